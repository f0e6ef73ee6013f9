/*
 * Seeds a small account with customers, vendors, settlement styles and accounts, then makes
 * audited documents in it for tests to process. Other documents and receipts are created and
 * audited by the services in one transaction; invoices are inserted as plain rows and then audited
 * by the service of their type. The builders work on the shared connection through sessions from
 * session(), and turn a refusal into an exception carrying the service's text. The dump of the
 * tables, the invariant check and the open amounts then show what a processing changed.
 */
#include "ProcessingKit.h"

#include "platform/contract/ContractSettlements.h"
#include "platform/db/AccountCalendar.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "posting/SystemLock.h"
#include "support/LedgerInvariants.h"

#include <QDomDocument>
#include <stdexcept>

namespace arap::test {

// Text that does not parse throws with the text itself, so a mistyped amount in a test stops it at
// once instead of being carried on as some other value.
Money money(const char* text)
{
    const auto v = Money::parse(QString::fromLatin1(text));
    if (!v) throw std::invalid_argument(text);
    return *v;
}

ProcessingFixture::ProcessingFixture()
{
    // The connection must be set before the inserts below, and the builders and the sessions reuse
    // this same one, so a test and the services it calls see each other's rows.
    conn = std::shared_ptr<Db>(env.account());
    Db& d = *conn;
    d.insertRow("Customer", {{"cCusCode", "C001"}, {"cCusName", "华东机电"}, {"cCusAbbName", "华东"}});
    d.insertRow("Customer", {{"cCusCode", "C002"}, {"cCusName", "北方重工"}, {"cCusAbbName", "北方"}});
    d.insertRow("Vendor", {{"cVenCode", "V001"}, {"cVenName", "宝山钢材"}, {"cVenAbbName", "宝钢"}});
    d.insertRow("Vendor", {{"cVenCode", "V002"}, {"cVenName", "江南电机"}, {"cVenAbbName", "江南"}});
    d.insertRow("Department", {{"cDepCode", "01"}, {"cDepName", "销售部"}, {"iDepGrade", 1}, {"bDepEnd", 1}});
    d.insertRow("Person", {{"cPersonCode", "P01"}, {"cPersonName", "李销售"}, {"cDepCode", "01"}});
    d.insertRow("SettleStyle", {{"cSSCode", "3"}, {"cSSName", "电汇"}, {"bSSEnd", 1}});
    d.insertRow("SettleStyle", {{"cSSCode", "2"}, {"cSSName", "支票"}, {"bSSEnd", 1}});
    // The only style with bSSEnd 0; the two above it carry 1.
    d.insertRow("SettleStyle", {{"cSSCode", "1"}, {"cSSName", "现金类"}, {"bSSEnd", 0}});
    // Ties style 2 in local currency to account 1002, with the flag AP. closeBill() puts this
    // style on its bills, and 1002 is among the accounts inserted below.
    d.insertRow("Ap_SStyleCode", {{"cSettleStyle", "2"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", "AP"}});
    d.insertRow("foreigncurrency", {{"cexch_name", "美元"}, {"cexch_code", "USD"}, {"bcal", 1}, {"idec", 2}});
    // The third value goes into cother: AR for 1122, AP for 2202, and empty for the accounts that
    // belong to neither side.
    for (const auto& [code, name, side] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"1122", "应收账款", "AR"}, {"2202", "应付账款", "AP"}, {"1121", "应收票据", ""},
             {"2201", "应付票据", ""},   {"6603", "财务费用", ""},    {"1002", "银行存款", ""}})
        d.insertRow("code", {{"ccode", code}, {"ccode_name", name}, {"cother", side}, {"bend", 1}});
}

// Both users must get in, or the test stops with the environment's last error. Sessions made
// before this call keep an empty login, because session() copies the pointer as it is at that
// moment.
void ProcessingFixture::logIn()
{
    env.addUser(QStringLiteral("wang"), operatorName);
    env.addUser(QStringLiteral("li"), QStringLiteral("李会计"));
    login = env.login(QStringLiteral("wang"));
    other = env.login(QStringLiteral("li"));
    if (!login || !other) throw std::runtime_error(env.lastError().toStdString());
}

// Builds a new session on each call, but with the same connection, message sink and login, so two
// sessions of different sides act on one account. The operator is wang whether or not logIn() was
// called.
Session ProcessingFixture::session(Side side) const
{
    Session s;
    s.db = conn;
    s.side = side;
    s.operatorId = QStringLiteral("wang");
    // The name contains an apostrophe, so a statement that pasted it into its text unescaped would
    // break.
    s.operatorName = operatorName;
    s.machineName = QStringLiteral("PC-wang");
    s.loginDate = day(6, 30);
    // Read from the database on each call: a change to the calendar reaches the next session, not
    // one already made. The year is fixed at 2025, as in day().
    s.calendar = AccountCalendar::load(*conn, 2025);
    s.quantityDecimals = 2;
    s.messages = sink;
    // These locks grant whatever is asked, so document locks do not make a processing fail here.
    s.locks = std::make_shared<FreeLocks>();
    s.login = login;
    return s;
}

// The amount is in the document's currency and the local one is derived from it: "100" at rate 7
// gives iAmount 700.00 and iAmount_f 100. The result is the document number, not the cLink that
// openOf() looks up.
QString ProcessingFixture::otherDoc(Side side, const QString& type, const QString& partner, const char* amount, bool debit,
                                    const QDate& date, const QString& currency, int rate, const QDomDocument& lines)
{
    const Session s = session(side);
    const QString a = QString::fromLatin1(amount);
    const QString local = money(amount).multipliedBy(rate).toString(2);
    const QString cur = currency.isEmpty() ? QStringLiteral("人民币") : currency;
    GeneratedBill bill;
    QString err;
    // Creation and audit share this transaction. A refusal of either throws before the commit, so
    // no half-made document is committed.
    Transaction t(*conn);
    if (!CreateBillByBO(s, kGeneratedOtherDocument,
                        GeneratedHead({{"cVouchType", type}, {"dVouchDate", date.toString(Qt::ISODate)}, {"cDwCode", partner},
                                {"cexch_name", cur}, {"iExchRate", QString::number(rate)}, {"bd_c", debit ? "True" : "False"},
                                {"iAmount", local}, {"iAmount_f", a}, {"cDigest", "期初"}}),
                        lines, bill, err, sideText(side)))
        throw std::runtime_error(("other document: " + err).toStdString());
    ApVouchBO bo;
    bo.init(s);
    QString text;
    // The condition is built from the link and number that creation filled into the bill, so the
    // audit has to come second.
    if (!bo.audit(auditCondition(bill.cLink, QString(), type, bill.cVouchID), text))
        throw std::runtime_error(("audit: " + text).toStdString());
    t.commit();
    return bill.cVouchID;
}

// Makes one row per pair, with the partner repeated on each, and totals them for the head. With
// "100" and "50" at rate 7 the rows hold 700.00 and 350.00 local, and the head 1050.00 local and
// 150.00 foreign. The whole bill is returned, because later steps need its iID and first line id
// as well as its number.
GeneratedBill ProcessingFixture::closeBill(Side side, const QString& type, const QString& partner,
                                           const std::vector<std::pair<int, const char*>>& lines, const QDate& date,
                                           const QString& currency, int rate)
{
    const Session s = session(side);
    Money total;
    Money totalF;
    QDomDocument body;
    QDomElement data = body.createElement(QStringLiteral("data"));
    body.appendChild(data);
    for (const auto& [kind, amount] : lines) {
        QDomElement r = body.createElement(QStringLiteral("row"));
        r.setAttribute(QStringLiteral("iType"), QString::number(kind));
        r.setAttribute(QStringLiteral("cCusVen"), partner);
        r.setAttribute(QStringLiteral("iAmt"), money(amount).multipliedBy(rate).toString(2));
        r.setAttribute(QStringLiteral("iAmt_f"), QString::fromLatin1(amount));
        data.appendChild(r);
        // The head is the sum of every line, fees included.
        total += money(amount).multipliedBy(rate);
        totalF += money(amount);
    }
    GeneratedBill bill;
    QString err;
    Transaction t(*conn);
    const QString cur = currency.isEmpty() ? QStringLiteral("人民币") : currency;
    if (!CreateBillByBO(s, kGeneratedCloseBill,
                        GeneratedHead({{"cVouchType", type}, {"dVouchDate", date.toString(Qt::ISODate)}, {"cDwCode", partner},
                                {"cexch_name", cur}, {"iExchRate", QString::number(rate)}, {"iAmount", total.toString(2)},
                                {"iAmount_f", totalF.toString(2)},
                                {"cSSCode", "2"}}),
                        body, bill, err, sideText(side)))
        throw std::runtime_error(("bill: " + err).toStdString());
    // The audit runs on the session that created the bill and inside the same transaction; init()
    // has to hand over that session first.
    CloseBillBO bo;
    bo.init(s);
    QString text;
    if (!bo.audit(billAuditCondition(bill.cLink, QString(), type, bill.cVouchID), text))
        throw std::runtime_error(("audit: " + text).toStdString());
    t.commit();
    return bill;
}

// Only the audit runs in a transaction; the head and lines are inserted before it. Local and
// original sums are equal, as the invoice is in local currency at rate 1.
std::pair<QString, std::vector<qint64>> ProcessingFixture::salesInvoice(const std::vector<int>& amounts, const QDate& date)
{
    // The item is shared by both invoice builders and the contract builder, so whichever runs
    // first inserts it and the others find it.
    if (count("SELECT COUNT(*) FROM Inventory WHERE cInvCode = 'I001'") == 0)
        conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"bsale", 1}});
    // Numbered from the count of heads: the first is XS0001, and with two present the next is
    // XS0003. This gives a new number as long as no test deletes an invoice.
    const QString no = QStringLiteral("XS%1").arg(count("SELECT COUNT(*) FROM SaleBillVouch") + 1, 4, 10, QLatin1Char('0'));
    conn->insertRow("SaleBillVouch", {{"cSBVCode", no}, {"cVouchType", "26"}, {"dDate", date}, {"cCusCode", "C001"},
                                      {"cDepCode", "01"}, {"cexch_name", "人民币"}, {"iExchRate", 1.0},
                                      {"bReturnFlag", false}, {"cChecker", "复核人"}, {"cMaker", "开票人"}});
    const qint64 id = conn->scalar("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?", {no}).toLongLong();
    std::vector<qint64> lines;
    for (int a : amounts) {
        const Money m = Money::fromWhole(a);
        // The quantity is 1, so the unit price equals the line's sum.
        conn->insertRow("SaleBillVouchs", {{"SBVID", id}, {"cInvCode", "I001"}, {"iQuantity", 1.0}, {"iTaxUnitPrice", double(a)},
                                           {"iSum", m}, {"iNatSum", m}});
        // Read straight after each insert, while the newest line has the highest id; this keeps
        // the returned ids in the order of the amounts.
        lines.push_back(conn->scalar("SELECT MAX(AutoID) FROM SaleBillVouchs WHERE SBVID = ?", {id}).toLongLong());
    }
    const auto ops = documentOps(QStringLiteral("26"), session(Side::AR));
    QString text;
    Transaction t(*conn);
    const DocAnswer a = ops->audit(DocRef{QString::number(id), no, QString(), QString()}, text);
    if (!a.ok) throw std::runtime_error(("invoice: " + a.reason + " " + text).toStdString());
    t.commit();
    return {no, lines};
}

// One body serves both kinds, since their tables have the same columns: the flag picks the head
// table, the type and the number prefix, and the line table is the head's name plus "s".
std::pair<QString, std::vector<qint64>> ProcessingFixture::purchaseInvoice(const std::vector<int>& amounts, const QDate& date,
                                                                           bool outsourcing)
{
    if (count("SELECT COUNT(*) FROM Inventory WHERE cInvCode = 'I001'") == 0)
        conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"bsale", 1}});
    const QString head = outsourcing ? QStringLiteral("OM_PurBillVouch") : QStringLiteral("PurBillVouch");
    const QString type = outsourcing ? QStringLiteral("11") : QStringLiteral("01");
    // Each kind counts its own table, so the first ones are CG0001 and WW0001 independently of
    // each other.
    const QString no = QStringLiteral("%1%2")
                           .arg(outsourcing ? QStringLiteral("WW") : QStringLiteral("CG"))
                           .arg(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(head)) + 1, 4, 10, QLatin1Char('0'));
    conn->insertRow(head, {{"cPBVCode", no}, {"cPBVBillType", type}, {"dPBVDate", date}, {"cVenCode", "V001"},
                           {"cDepCode", "01"}, {"cExch_Name", "人民币"}, {"cExchRate", 1.0}, {"bNegative", false},
                           {"cPBVMaker", "采购员"}, {"iNetLock", 0}, {"bFirst", 0}});
    const qint64 id = conn->scalar(QStringLiteral("SELECT PBVID FROM %1 WHERE cPBVCode = ?").arg(head), {no}).toLongLong();
    std::vector<qint64> lines;
    for (int a : amounts) {
        const Money m = Money::fromWhole(a);
        conn->insertRow(head + u's', {{"PBVID", id}, {"cInvCode", "I001"}, {"iPBVQuantity", 1.0}, {"iOriSum", m}, {"iSum", m}});
        lines.push_back(conn->scalar(QStringLiteral("SELECT MAX(ID) FROM %1s WHERE PBVID = ?").arg(head), {id}).toLongLong());
    }
    // The service is chosen by the same type that was written on the head.
    const auto ops = documentOps(type, session(Side::AP));
    QString text;
    Transaction t(*conn);
    const DocAnswer a = ops->audit(DocRef{QString::number(id), no, QString(), QString()}, text);
    if (!a.ok) throw std::runtime_error(("purchase invoice: " + a.reason + " " + text).toStdString());
    t.commit();
    return {no, lines};
}

// The contract HT-1 and its type are inserted on the first call and reused later. The settlement
// itself is added and audited in one transaction.
QString ProcessingFixture::contractSettlement(const std::vector<const char*>& amounts, const QDate& date)
{
    if (count("SELECT COUNT(*) FROM arap_Contract WHERE strContractID = 'HT-1'") == 0) {
        if (count("SELECT COUNT(*) FROM Inventory WHERE cInvCode = 'I001'") == 0)
            conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"bsale", 1}});
        conn->insertRow("cm_type", {{"cTypeCode", "01"}, {"cTypeName", "销售"}, {"cCharacter", "销售类合同"}});
        conn->insertRow("arap_Contract", {{"strContractID", "HT-1"}, {"strContractName", "整机合同"}, {"strContractType", "01"},
                                          {"strContractKind", "销售类合同"}, {"strBisectionUnit", "C001"}});
    }
    SettlementSpec spec;
    spec.side = Side::AR;
    // The number comes from contracts plus ledger rows: HJ1 with one contract and an empty ledger,
    // HJ4 once three ledger rows exist.
    spec.number = QStringLiteral("HJ%1").arg(count("SELECT COUNT(*) FROM arap_Contract") + count("SELECT COUNT(*) FROM Ap_Detail"));
    spec.date = date;
    spec.partner = QStringLiteral("C001");
    spec.contract = QStringLiteral("HT-1");
    spec.department = QStringLiteral("01");
    spec.maker = QStringLiteral("合同管理员");
    for (const char* a : amounts) spec.lines << SettlementLine{money(a), Money(), "I001", "1122", 1, {}};
    Transaction t(*conn);
    AddContractSettlement(*conn, spec);
    QString reply;
    const DocAnswer a = ContractBalanceBO(session(Side::AR)).audit({spec.number, false, std::nullopt}, reply);
    if (!a.ok) throw std::runtime_error(("contract: " + a.reason + " " + reply).toStdString());
    t.commit();
    return spec.number;
}

// Rows are sorted by key, so equal contents give equal text. The closing dashes are written for an
// empty table too, which keeps a row from passing for one of the next table. Invoice tables are
// not part of this dump.
QString ProcessingFixture::snapshot() const
{
    QString out;
    for (const char* sql :
         {"SELECT * FROM Ap_Detail ORDER BY Auto_ID", "SELECT * FROM Ap_Vouch ORDER BY Auto_ID",
          "SELECT * FROM Ap_Vouchs ORDER BY Auto_id", "SELECT * FROM Ap_CloseBill ORDER BY iID",
          "SELECT * FROM Ap_CloseBills ORDER BY ID", "SELECT * FROM arap_ContractMove ORDER BY balancesguid"}) {
        const RecordSet rs = conn->query(QString::fromLatin1(sql));
        for (int r = 0; r < rs.recordCount(); ++r) {
            for (int c = 0; c < rs.fieldCount(); ++c) out += rs.at(r, c).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
        out += QStringLiteral("--\n");
    }
    return out;
}

// Checks with the scope for processings; a test expects an empty text.
QString ProcessingFixture::broken() const { return brokenInvariants(*conn, InvariantScope::Processings); }

Money ProcessingFixture::openOf(const QString& link) const
{
    return Money::fromVariant(conn->scalar("SELECT iRAmount FROM Ap_Vouch WHERE cLink = ?", {link}));
}

// Takes the id of a line, not of the bill's head.
Money ProcessingFixture::lineOpen(qint64 id) const
{
    return Money::fromVariant(conn->scalar("SELECT iRAmt FROM Ap_CloseBills WHERE ID = ?", {id}));
}

int ProcessingFixture::systemLockClaims()
{
    // Claims are kept in the system database, not in the account, so this does not go through
    // conn.
    return env.sys().scalar("SELECT COUNT(*) FROM arap_Claim WHERE cClaim = ?", {kSystemLockName}).toInt();
}

// Takes the first value as a whole number, so it suits statements that yield a single count.
int ProcessingFixture::count(const QString& sql, const SqlParams& params) const { return conn->scalar(sql, params).toInt(); }

}  // namespace arap::test
