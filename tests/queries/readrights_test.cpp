// Every read path of the ledgers, reports, analyses and alerts, read by a
// limited user the way the desktop reads them, over one account set where
// the administrator granted him one customer, one vendor and one
// department: nothing of the partners and department outside the grant
// may show, and the granted partner's rows must (an empty answer is no
// pass). The amounts outside the grant carry odd cents and five figures,
// so a total that takes one of them in gives itself away as well.
#include "../verification/WriteOffPostingKit.h"

#include "analyses/AlertQuery.h"
#include "analyses/CreditAlert.h"
#include "analyses/DebtAnalysis.h"
#include "analyses/Forecast.h"
#include "analyses/RcptAging.h"
#include "ledgers/BalanceTable.h"
#include "ledgers/DetailLedger.h"
#include "ledgers/LedgerKinds.h"
#include "ledgers/LedgerLists.h"
#include "ledgers/MultiLedger.h"
#include "opening/OpeningList.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/reportmgr/RptDefinitions.h"
#include "platform/reportmgr/RptManager.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "queries/DocumentQuery.h"
#include "queries/SettlementHistory.h"
#include "queries/VerifyDetailServer.h"
#include "reports/AgeServer.h"
#include "reports/ReportCallBack.h"
#include "reports/StandardReports.h"
#include "settings/ModuleOptions.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <functional>
#include <map>

namespace arap::test {
namespace {

// One side's partners: the granted one and the one outside the grant.
struct Parties {
    // The codes and names are the ones the checks search for in the cells read, so they must match
    // the partner cards of the account set. If they differed, an outside partner could not be
    // recognised.
    Side side;
    QString in, inName, inAbbr;
    QString out, outName, outAbbr;
    QString doc, bill;  // other-document and receipt (payment) types
    // Openings and ledger lines are booked on the sub-account; the multi-column ledger starts from
    // the control account and looks up what lies below it.
    QString parent, account;  // control account and its partner sub-account
};
// The abbreviation is also the beginning of the full name, as 北方 in 北方重工. That is why the checks
// compare abbreviations with a whole cell but look for codes and names inside one.
const Parties kAr{Side::AR, "C001", "华东机电", "华东", "C002", "北方重工", "北方", "R0", "48", "1122", "112201"};
const Parties kAp{Side::AP, "V001", "宝山钢材", "宝钢", "V002", "江南电机", "江南", "P0", "49", "2202", "220201"};
const Parties& parties(Side side) { return side == Side::AP ? kAp : kAr; }

// The same text names the department in the archive and is searched for in the reads, so the two
// can't drift apart.
const QString kOutDeptName = QStringLiteral("采购部");

using Rows = QList<QStringList>;

// An amount as the reads write it (a month "2025.03" is none).
bool isFigure(const QString& cell)
{
    // A decimal point with digits after it is required. Codes, counts and voucher numbers such as
    // 48 or 112201 are therefore no figures, while 50,000.37 is one.
    static const QRegularExpression amount(QStringLiteral("^-?[0-9][0-9,]*\\.[0-9]+$"));
    static const QRegularExpression month(QStringLiteral("^[0-9]{4}\\.[0-9]{2}$"));
    return amount.match(cell.trimmed()).hasMatch() && !month.match(cell.trimmed()).hasMatch();
}

// A figure of the grant is whole and small; one outside it (or a sum
// that takes one in) has cents or five figures.
bool outsideFigure(const QString& cell)
{
    if (!isFigure(cell)) return false;
    QString t = cell.trimmed();
    t.remove(QLatin1Char(','));
    // Thousands separators are taken out before parsing. A text that still can't be read as money
    // counts as no outside figure.
    const std::optional<Money> m = Money::parse(t);
    if (!m) return false;
    // The amount is compared with itself written without decimals. 50000.37 loses its cents and is
    // outside; 800.00, the sum of 100, 200 and 500, is whole and below 10000, so it belongs to the
    // grant.
    const Money whole = Money::fromWhole(m->toString(0).toLongLong());
    return !(whole == *m) || *m >= Money::fromWhole(10000) || *m <= Money::fromWhole(-10000);
}

// What a read shows of the grant: figures of it (partner and department
// rights both hold, and a figure of the granted partner must show), or
// partners alone (lists, and the credit alert, which weighs a partner's
// whole balance against his credit line).
enum class Shows { Figures, Partners };

// The rights hold for the rows read on the side: no partner or department
// outside the grant, no figure of theirs, and the granted partner shown.
void expectWithinGrant(const Rows& rows, Side side, Shows shows)
{
    const Parties& p = parties(side);
    // Both flags gather over all rows, as header and total rows need not name the partner. They
    // are judged only after the last row.
    bool granted = false;
    bool figure = false;
    for (const QStringList& row : rows) {
        const QString line = row.join(u'|');
        bool partner = false;
        for (const QString& cell : row) {
            const QString c = cell.trimmed();
            // A failure is recorded without stopping, so one run lists every offending row. The
            // figure check comes second and is skipped for reads that show partners only.
            if (c.contains(p.out) || c.contains(p.outName) || c == p.outAbbr || c.contains(kOutDeptName))
                ADD_FAILURE() << "outside the grant: " << line;
            else if (shows == Shows::Figures && outsideFigure(c))
                ADD_FAILURE() << "a figure outside the grant (" << c << "): " << line;
            if (c.contains(p.in) || c.contains(p.inName) || c == p.inAbbr) partner = true;
        }
        granted = granted || partner;
        // This needs a second pass over the row, because the partner may stand in a cell after the
        // figures. Only a figure in the partner's own row counts, and one made up of zeros, such
        // as 0.00, does not.
        for (const QString& cell : row)
            if (partner && isFigure(cell) && !cell.contains(QRegularExpression(QStringLiteral("^[-0.,]*$")))) figure = true;
    }
    // A read that returns no rows, or only a marker row for a refusal, names no granted partner
    // and fails here.
    EXPECT_TRUE(granted) << "the granted partner is missing from " << rows.size() << " rows";
    if (shows == Shows::Figures) {
        EXPECT_TRUE(figure) << "no figure of the granted partner in " << rows.size() << " rows";
    }
}

// A record set's rows; the named amount fields (stored in units) as
// money texts.
Rows recordRows(RecordSet rs, const QStringList& amounts)
{
    // Stored units become money texts, 1000000 turning into 100.00, because the figure checks work
    // on texts with decimals. A null amount adds no cell. A floating-point field that is not a
    // named amount is dropped too, so that a rate is not mistaken for money. Rows may therefore
    // differ in length, which the checks allow since they don't look at positions.
    Rows out;
    for (int r = 0; r < rs.recordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < rs.fieldCount(); ++f) {
            const QString name = rs.fieldNames().at(f);
            const QVariant v = rs.at(r, f).value();
            if (amounts.contains(name, Qt::CaseInsensitive) && !v.isNull())
                cells << Money::fromVariant(v).toString(2);
            else if (!amounts.contains(name, Qt::CaseInsensitive) && v.typeId() != QMetaType::Double)
                cells << v.toString();
        }
        out << cells;
    }
    return out;
}

// The rows of a read of one partner, who is named in the window's caption
// only: each row gets his code.
Rows ofPartner(Rows rows, const QString& partner)
{
    // A read without rows stays empty, so the added code can't hide a missing answer.
    for (QStringList& row : rows) row << partner;
    return rows;
}

// The fixed rows on top are headings and are skipped.
Rows gridRows(const LedgerRows& grid)
{
    Rows out;
    for (int r = grid.fixedRows(); r < grid.rowCount(); ++r) out << grid.row(r).cells;
    return out;
}

// Stored amounts count ten-thousandths: 40000 and 29 cents give 400002900. Rows inserted directly
// need this form, while the services take plain texts such as 100.
qlonglong storedUnits(qint64 whole, int cents = 0) { return (whole * 100 + cents) * 100; }

// The fixture fills the account set with the fixture's own sessions and reads it back with those
// of the limited user. The administrator's options and the grant must be in place before that user
// logs in, and fillSide must have run before the settlement history asks for inDoc.
class ReadRights : public WriteOffPostingFixture {
protected:
    ReadRights()
    {
        Db& d = *conn;
        // Department 02 exists only to lie outside the grant; the granted one is 01.
        d.insertRow("Department", {{"cDepCode", "02"}, {"cDepName", kOutDeptName}, {"iDepGrade", 1}, {"bDepEnd", 1}});
        // The side's partner accounts one grade below the control accounts.
        d.exec("UPDATE code SET bend = 0, igrade = 1, bproperty = CASE WHEN ccode = '1122' THEN 1 ELSE 0 END "
               "WHERE ccode IN ('1122', '2202')");
        // The sub-accounts carry the partner marks, bcus for customers and bsup for vendors, and
        // are final accounts. The control accounts above them have just lost that state.
        d.insertRow("code", {{"ccode", "112201"}, {"ccode_name", "货款"}, {"cother", "AR"}, {"bend", 1}, {"igrade", 2},
                             {"bproperty", 1}, {"bcus", 1}});
        d.insertRow("code", {{"ccode", "220201"}, {"ccode_name", "货款"}, {"cother", "AP"}, {"bend", 1}, {"igrade", 2},
                             {"bproperty", 0}, {"bsup", 1}});
        // The rights name partners by their internal id, which the archive
        // cards give them.
        d.exec("UPDATE Customer SET iid = CASE cCusCode WHEN 'C001' THEN 1 ELSE 2 END");
        // The first partner of each side gets 1 and the others 2. Customers and vendors thus share
        // the same ids, and a right must be read together with the archive it is given for.
        d.exec("UPDATE Vendor SET iid = CASE cVenCode WHEN 'V001' THEN 1 ELSE 2 END");
        // Credit lines every partner's balance exceeds.
        d.exec("UPDATE Customer SET iCusCreLine = ?", {storedUnits(50)});
        // The limit of 50 lies below the balances on purpose. The outside partner would be listed
        // as well if the rights did not hold him back, so his absence from the credit alert means
        // something.
        d.exec("UPDATE Vendor SET iVenCreLine = ?", {storedUnits(50)});
        // Three day ranges are stored for both sides; the receipts aging loads them as its
        // buckets.
        for (const auto& [num, days, text] : std::initializer_list<std::tuple<const char*, int, const char*>>{
                 {"01", 30, "1-30"}, {"02", 90, "31-90"}, {"03", 9999, "91以上"}})
            for (const char* flag : {"AR", "AP"})
                d.insertRow("Ap_BillAge", {{"cFlag", flag}, {"cNum", num}, {"iCount", days}, {"cDays", text}});
    }

    // An other document of the partner and department, audited unless
    // asked not to be.
    QString document(const Parties& p, const QString& partner, const QString& dept, const char* amount, const QDate& date,
                     bool audited = true)
    {
        // Creating and auditing run in one transaction. Either failure throws before the commit,
        // so a document that should be audited is never committed without its audit.
        const Session s = session(p.side);
        GeneratedBill bill;
        QString err;
        Transaction t(*conn);
        if (!CreateBillByBO(s, kGeneratedOtherDocument,
                            GeneratedHead({{"cVouchType", p.doc}, {"dVouchDate", date.toString(Qt::ISODate)},
                                           {"cDwCode", partner}, {"cDeptCode", dept}, {"cexch_name", "人民币"},
                                           {"iExchRate", "1"}, {"bd_c", p.side == Side::AR ? "True" : "False"},
                                           {"iAmount", amount}, {"iAmount_f", amount}, {"cDigest", "货款"}}),
                            QDomDocument(), bill, err, sideText(p.side)))
            throw std::runtime_error(("document: " + err).toStdString());
        // An unaudited document is committed straight after its creation, before the audit service
        // is involved.
        if (!audited) {
            t.commit();
            return bill.cVouchID;
        }
        ApVouchBO bo;
        bo.init(s);
        QString text;
        // The audit finds the document by the link and number that its creation returned.
        if (!bo.audit(auditCondition(bill.cLink, QString(), p.doc, bill.cVouchID), text))
            throw std::runtime_error(("audit: " + text).toStdString());
        t.commit();
        return bill.cVouchID;
    }

    // An audited receipt (payment) of one line.
    GeneratedBill receipt(const Parties& p, const QString& partner, const QString& dept, const char* amount)
    {
        const Session s = session(p.side);
        QDomDocument body;
        // The body is built by hand as a data element with one row. The line takes the partner and
        // the full amount of the head, so both agree.
        QDomElement data = body.createElement(QStringLiteral("data"));
        body.appendChild(data);
        QDomElement r = body.createElement(QStringLiteral("row"));
        r.setAttribute(QStringLiteral("iType"), QStringLiteral("0"));
        r.setAttribute(QStringLiteral("cCusVen"), partner);
        r.setAttribute(QStringLiteral("iAmt"), QString::fromLatin1(amount));
        r.setAttribute(QStringLiteral("iAmt_f"), QString::fromLatin1(amount));
        data.appendChild(r);
        GeneratedBill bill;
        QString err;
        Transaction t(*conn);
        if (!CreateBillByBO(s, kGeneratedCloseBill,
                            GeneratedHead({{"cVouchType", p.bill}, {"dVouchDate", "2025-03-15"}, {"cDwCode", partner},
                                           {"cDeptCode", dept}, {"cexch_name", "人民币"}, {"iExchRate", "1"},
                                           {"iAmount", amount}, {"iAmount_f", amount}, {"cSSCode", "2"}}),
                            body, bill, err, sideText(p.side)))
            throw std::runtime_error(("bill: " + err).toStdString());
        // The audit follows in the same transaction. The whole bill is returned, not just its
        // number, because the write-off needs it to name the paying line.
        CloseBillBO bo;
        bo.init(s);
        QString text;
        if (!bo.audit(billAuditCondition(bill.cLink, QString(), p.bill, bill.cVouchID), text))
            throw std::runtime_error(("audit: " + text).toStdString());
        t.commit();
        return bill;
    }

    // The pairing hands the document's department over with it.
    void writeOff(const Parties& p, const GeneratedBill& paid, const QString& partner, const QString& doc,
                  const QString& dept, const char* amount)
    {
        cLsCancel e = engine();
        // The same amount is entered on the paying line and on the document it settles, so the
        // pairing balances. The department is set on the document's entry before the engine posts.
        bill(*line(e, p.bill, paid, partner, amount), p.doc, doc, amount)->cDeptCode = dept;
        QString err;
        if (!e.AP_JZ_HX(session(p.side), err, true)) throw std::runtime_error(("write-off: " + err).toStdString());
    }

    // An opening row of the side (period 0), as the opening cards leave it.
    void opening(const Parties& p, const QString& number, const QString& partner, const QString& dept, qlonglong amount)
    {
        // Receivables open on the debit side and payables on the credit side, the other side being
        // 0. The row goes straight into the table, so the amount must already be in stored units.
        const bool ar = p.side == Side::AR;
        conn->insertRow("Ap_Detail", {{"cFlag", sideText(p.side)}, {"cVouchType", p.doc}, {"cVouchID", number},
                                      {"cDwCode", partner}, {"iPeriod", 0}, {"dVouchDate", "2024-12-31"},
                                      {"dRegDate", "2024-12-31"}, {"cCode", p.account}, {"cExch_Name", "人民币"},
                                      {"cDeptCode", dept}, {"iDAmount", ar ? amount : 0}, {"iDAmount_f", ar ? amount : 0},
                                      {"iCAmount", ar ? 0 : amount}, {"iCAmount_f", ar ? 0 : amount}, {"iFlag", 0}});
    }

    // A booked general-ledger line on the side's partner account.
    void glLine(const Parties& p, int no, int period, const QString& partner, const QString& dept, qlonglong amount)
    {
        // The side decides three things: debit or credit, the column that names the partner, and
        // the account. Period 0 marks an opening line and gets the first day of the year as its
        // date.
        const bool ar = p.side == Side::AR;
        ColumnValues v{{"iPeriod", period},
                       {"csign", "记"},
                       {"ino_id", no},
                       {"inid", 1},
                       {"dbill_date", period == 0 ? QStringLiteral("2025-01-01") : QStringLiteral("2025-03-20")},
                       {"ibook", 1},
                       {"cdigest", "货款"},
                       {"ccode", p.account},
                       {"md", ar ? amount : 0},
                       {"mc", ar ? 0 : amount},
                       {ar ? "ccus_id" : "csup_id", partner}};
        // Without a department the column is left out of the insert altogether and not filled with
        // an empty text.
        if (!dept.isEmpty()) v.push_back({"cdept_id", dept});
        conn->insertRow("GL_accvouch", v);
    }

    // The book of one side: inside the grant a document of the granted
    // department and one of none, a receipt written off against the first,
    // an opening and ledger lines; outside it the same for the other
    // partner, and for the granted partner in the other department.
    void fillSide(const Parties& p)
    {
        // Both sides write to the same ledger table with the same voucher sign, so their numbers
        // are kept apart: 1 to 6 for receivables, 101 to 106 for payables.
        const int base = p.side == Side::AR ? 0 : 100;
        inDoc[p.side] = document(p, p.in, "01", "100", day(3, 10));
        // A document without a department counts as inside the grant: its 200 is whole and small,
        // so showing it is no failure.
        document(p, p.in, QString(), "200", day(3, 12));
        // Each outside row breaks one right only. This one has the granted department, so the
        // partner right alone can hide it; the next has the granted partner, so the department
        // right alone can.
        const QString outDoc = document(p, p.out, "01", "50000.37", day(3, 10));
        const QString outDeptDoc = document(p, p.in, "02", "60000.41", day(3, 11));
        inBill[p.side] = receipt(p, p.in, "01", "30");
        const GeneratedBill outBill = receipt(p, p.out, "01", "20000.19");
        const GeneratedBill outDeptBill = receipt(p, p.in, "02", "9000.23");
        // Each write-off is partial, so settled and open parts both exist. What stays open outside
        // the grant keeps odd cents: 50000.37 less 20000.19 leaves 30000.18, and 60000.41 less
        // 9000.23 leaves 51000.18. Inside it, 70 of 100 stays open.
        writeOff(p, inBill[p.side], p.in, inDoc[p.side], "01", "30");
        writeOff(p, outBill, p.out, outDoc, "01", "20000.19");
        writeOff(p, outDeptBill, p.in, outDeptDoc, "02", "9000.23");
        // Documents not yet audited, which the analyses and alerts may add.
        document(p, p.in, "01", "40", day(3, 20), false);
        // These are below 10000, so only their cents give them away.
        document(p, p.out, "01", "3000.13", day(3, 20), false);
        document(p, p.in, "02", "7000.17", day(3, 20), false);
        opening(p, "Q1", p.in, "01", storedUnits(500));
        opening(p, "Q2", p.out, "01", storedUnits(40000, 29));
        opening(p, "Q3", p.in, "02", storedUnits(30000, 43));
        // The openings of the granted partner stand here as well as among the side's own rows
        // above, because the balance table and the detail ledger are read once with each source.
        glLine(p, base + 1, 0, p.in, "01", storedUnits(500));
        glLine(p, base + 2, 3, p.in, "01", storedUnits(100));
        glLine(p, base + 3, 3, p.in, QString(), storedUnits(200));
        glLine(p, base + 4, 3, p.out, "01", storedUnits(50000, 37));
        glLine(p, base + 5, 3, p.in, "02", storedUnits(60000, 41));
        glLine(p, base + 6, 0, p.out, QString(), storedUnits(40000, 29));
    }

    // A session of the desktop for the login: its own account connection,
    // SysInfo and public service, as the login's installation makes them.
    Session desktopSession(const std::shared_ptr<Login>& l)
    {
        // The order matters: the system information is set up from the login, the public service
        // needs it together with the account connection, and the session is made from them last.
        auto info = std::make_shared<SysInfo>();
        if (!info->Init(*l)) throw std::runtime_error(info->LastError().toStdString());
        std::shared_ptr<Db> c = l->accountDb();
        auto pub = std::make_shared<PubSvc>();
        if (!pub->Init(*l, c, info)) throw std::runtime_error(pub->LastError().toStdString());
        QString why;
        std::optional<Session> s = SessionOfLogin(*l, c, *info, why);
        if (!s) throw std::runtime_error(why.toStdString());
        // The session takes shared ownership of the connection, login, information and service, so
        // they outlive this function for as long as a copy of the session is in use.
        s->db = c;
        s->login = l;
        s->sysInfo = info;
        s->pub = pub;
        s->messages = sink;
        return *s;
    }

    // The administrator switches the side's partner and department rights
    // on in the options and grants the user C001, V001 and department 01.
    void grant()
    {
        env.addUser(QStringLiteral("boss"), QStringLiteral("管理员"), {}, true);
        env.addUser(QStringLiteral("zhao"), QStringLiteral("赵会计"));
        // The options are saved once per side, each under a login of that side, and the login is
        // closed before the next one starts.
        for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
            std::shared_ptr<Login> admin = env.login(QStringLiteral("boss"), side, day(6, 30));
            if (!admin) throw std::runtime_error(env.lastError().toStdString());
            Session s = desktopSession(admin);
            // The form starts from the stored options, so only the two rights switches change. An
            // empty XML means the options were refused, with the reason in why.
            OptionForm f = OptionFormOf(*s.sysInfo, s.pub.get());
            f.partnerAuth = true;
            f.deptAuth = true;
            QString why;
            bool modelChanged = false;
            const QString xml = BuildOptionXml(s, f, why, modelChanged);
            if (xml.isEmpty() || !SaveOptionXml(s, xml)) throw std::runtime_error(("options: " + why).toStdString());
            admin->LogOut();
        }
        // The partner ids are read from the cards instead of being repeated here. Departments have
        // no such id in the grant and are named by their code.
        const auto iid = [&](const char* sql, const QString& code) { return conn->scalar(sql, {code}).toString(); };
        admin::grantDataRight(env.sys(), "zhao", env.accId, "Customer", iid("SELECT iid FROM Customer WHERE cCusCode = ?", "C001"),
                              true, true);
        admin::grantDataRight(env.sys(), "zhao", env.accId, "Vendor", iid("SELECT iid FROM Vendor WHERE cVenCode = ?", "V001"),
                              true, true);
        admin::grantDataRight(env.sys(), "zhao", env.accId, "Department", "01", true, true);
    }

    Session limited(Side side)
    {
        // The login is bound by reference, so the first call stores it in the fixture and later
        // calls for the side reuse it. Each call still builds a new session on it.
        std::shared_ptr<Login>& l = side == Side::AP ? zhaoAp : zhaoAr;
        if (!l) l = env.login(QStringLiteral("zhao"), sideText(side), day(6, 30));
        if (!l) throw std::runtime_error(env.lastError().toStdString());
        return desktopSession(l);
    }

    // Filled by fillSide for each side. The settlement history needs the number of the granted
    // document, which is known only after it was saved.
    std::map<Side, QString> inDoc;
    std::map<Side, GeneratedBill> inBill;
    std::shared_ptr<Login> zhaoAr, zhaoAp;
};

// ---- the read paths, each as the engine answers the window ----

LedgerRequest ledgerRequest(const Session& s, int icx)
{
    LedgerRequest r;
    LedgerKindChoice c;
    c.icx = icx;
    // A kind that doesn't apply to the side is reported, but the request is still returned and the
    // read goes on.
    if (!ApplyLedgerKind(r, s.side, s.SysAppStyle, c)) ADD_FAILURE() << "ledger kind " << icx;
    // The months span the whole year, so openings as well as the March entries fall into the
    // request.
    r.IntMonth1 = 1;
    r.IntMonth2 = 12;
    r.IntInclude = 1;
    return r;
}

LedgerBook ledgerBook(const Session& s, bool glOpenings)
{
    LedgerBook b = LedgerBookOf(s);
    // The session's own setting is overridden, so one account set can be read with either source
    // of openings.
    b.glHoldsOpenings = glOpenings;
    return b;
}

Rows balanceTable(const Session& s, bool glOpenings)
{
    LedgerRows grid;
    LedgerRequest r = ledgerRequest(s, 1);
    // The item stays empty: nothing in the request itself narrows the read to the granted partner,
    // and leaving the other one out is up to the rights.
    QString item;
    LoadBalanceTable(LedgerRun{s, grid, {}, ledgerBook(s, glOpenings)}, r, item, QString(), true);
    return gridRows(grid);
}

Rows threeColumnBalance(const Session& s, const QString& partner)
{
    LedgerRows grid;
    LedgerRequest r = ledgerRequest(s, 2);
    QString code = partner;
    // The partner is named twice, in the request and as an argument, and both must be the same
    // code.
    r.StrYyy = code;
    LoadThreeColumnBalance(LedgerRun{s, grid, {}, ledgerBook(s, true)}, r, code, QString());
    return ofPartner(gridRows(grid), partner);
}

Rows detailLedger(const Session& s, bool glOpenings)
{
    LedgerRows grid;
    LedgerRequest r = ledgerRequest(s, 1);
    QString item;
    // The flag stays false for the whole load, so the ledger is read to its end.
    const bool stop = false;
    LoadDetailLedger(LedgerRun{s, grid, {}, ledgerBook(s, glOpenings)}, r, item, QString(), stop);
    return gridRows(grid);
}

Rows threeColumnDetail(const Session& s, const QString& partner)
{
    LedgerRows grid;
    LedgerRequest r = ledgerRequest(s, 2);
    QString code = partner;
    r.StrYyy = code;
    const bool stop = false;
    LoadThreeColumnDetail(LedgerRun{s, grid, {}, ledgerBook(s, true)}, r, code, QString(), stop);
    return ofPartner(gridRows(grid), partner);
}

Rows multiLedger(const Session& s, const QString& partner)
{
    LedgerRows grid;
    SubKmList list;
    // A read that can't run returns a single marker row. It names no partner, so the check fails,
    // and its text helps to tell which step gave up. Other reads below do the same.
    if (!GetSubKms(s, list, parties(s.side).parent, false)) return {{QStringLiteral("<no sub-accounts>")}};
    // The grid is laid out from the list of sub-accounts before it is filled, and both steps must
    // use the same list.
    SetLedgerGrid(list, grid);
    BuildMultiLedger(s, list, grid, true, 1, 12, {}, partner);
    return ofPartner(gridRows(grid), partner);
}

Rows partnerList(const Session& s)
{
    Rows out;
    // No search text is given, so the list is limited by the rights alone.
    for (const ListEntry& e : ReadItemEntries(s, QStringLiteral("cDwCode"), QString()).entries)
        out << QStringList{e.code, e.name};
    return out;
}

Rows departmentList(const Session& s)
{
    Rows out;
    for (const ListEntry& e : ReadItemEntries(s, QStringLiteral("cDeptCode"), QString()).entries)
        out << QStringList{e.code, e.name};
    // The list has no partner; the granted department stands for him.
    out << QStringList{parties(s.side).in};
    // The added code satisfies the check for the granted partner, so what this path tests is the
    // other half: the outside department's name must not turn up in the second cell.
    return out;
}

Rows standardReport(const Session& s, StdReportKind kind)
{
    const QString name = StdReportName(s.side, kind);
    const std::optional<RptDefinition> def = rptdefs::Find(*s.db, s.sysId(), name);
    if (!def) return {{QStringLiteral("<no report ") + name + QLatin1Char('>')}};
    RptFormat format = def->format();
    RptFilter filter = def->filter();
    InitReportFilter(s, name, filter, &format);
    // The months are set after the filter was initialised, so its defaults can't replace them, and
    // before it is prepared. A report without this item keeps its filter as it is.
    if (RptFilterItem* i = filter.itemByName(QStringLiteral("iMonth"))) {
        i->setValue1(QStringLiteral("1"));
        i->setValue2(QStringLiteral("6"));
    }
    filter.prepare(true);
    StdLedgerData data(s.side, kind);
    Rows out;
    // The report hands its rows to the callback one at a time; each value is turned into the text
    // a cell would show.
    data.compute(s, filter, format, [&](RptRow&& r) {
        QStringList cells;
        for (const RptValue& v : r.values) cells << RptCellText(v);
        out << cells;
    });
    return out;
}

// The aging's rows by interval (showtype 0) or by document (2); the
// shares of the intervals ("比率%") left out, they are no amounts.
Rows aging(const Session& s, int showtype)
{
    // The condition travels as XML and the answer comes back as two XML texts, one for the columns
    // and one for the rows.
    AgeCondition c;
    c.side = s.side;
    c.endDate = QDate(2025, 6, 30);
    c.months = 6;
    c.showtype = showtype;
    c.includeUnverified = true;
    AgeServer server;
    QString body, head, prompt;
    if (!server.compute(s, c.toXml(), body, head, prompt, 0)) return {{QStringLiteral("<refused> ") + prompt}};
    QDomDocument h;
    QDomDocument b;
    if (!h.setContent(head) || !b.setContent(body)) return {{QStringLiteral("<unreadable>")}};
    // The position of a caption is the number of its column: the third ColSet describes attribute
    // c2.
    QStringList captions;
    const QDomNodeList cols = h.elementsByTagName(QStringLiteral("ColSet"));
    for (int i = 0; i < cols.count(); ++i) captions << cols.at(i).toElement().attribute(QStringLiteral("cCaption"));
    Rows out;
    const QDomNodeList rows = b.elementsByTagName(QStringLiteral("row"));
    for (int r = 0; r < rows.count(); ++r) {
        const QDomElement e = rows.at(r).toElement();
        QStringList cells;
        // The cells of a row are the attributes c0, c1 and so on, read up to the first number
        // missing. Columns with a percent sign are skipped, because a share such as 33.33 has odd
        // cents and would be reported as a figure outside the grant.
        for (int i = 0; e.hasAttribute(QStringLiteral("c%1").arg(i)); ++i)
            if (!captions.value(i).contains(QLatin1Char('%'))) cells << e.attribute(QStringLiteral("c%1").arg(i));
        out << cells;
    }
    return out;
}

// The document and the receipt query, with the rights condition their
// condition windows take from the public service.
Rows documentQuery(const Session& s)
{
    DocumentConditions c;
    c.includeZero = true;
    // The service turns the user's rights into a condition on the two columns named here. They
    // must be columns the document statement knows, as the text goes into it like any other term.
    c.rights = s.pub->AuthCondition(QStringLiteral("cAuthID"), QStringLiteral("cDeptCode"));
    const DocQueryStatement st = composeDocQuery(QueryKind::Documents, s.side, QStringLiteral("cDwCode, cVouchID, iAmount, iRAmount"),
                                                 QString(), documentQueryCondition(c, s.side));
    return recordRows(s.db->query(st.text(), st.params), {"iAmount", "iRAmount"});
}

Rows receiptQuery(const Session& s)
{
    ReceiptConditions c;
    c.includeZero = true;
    // The receipt statement reads several tables, so the columns carry their table names, and the
    // partner table depends on the side.
    c.rights = s.pub->AuthCondition(s.isAp() ? QStringLiteral("Vendor.iid") : QStringLiteral("Customer.iid"),
                                    QStringLiteral("Ap_CloseBill.cDeptCode"));
    const DocQueryStatement st = composeDocQuery(QueryKind::Receipts, s.side, QStringLiteral("cDwCode, cVouchID, iAmount, iRAmount"),
                                                 QString(), receiptQueryCondition(c, s.side));
    return recordRows(s.db->query(st.text(), st.params), {"iAmount", "iRAmount"});
}

Rows verificationDetail(const Session& s)
{
    VerifyDetailCondition c;
    c.side = s.side;
    c.includeUnverified = true;
    c.includeZero = true;
    ArReportServer server;
    QString prompt;
    // The server keeps what prepare worked out, and Rows reads from it, so both calls must go to
    // the same object in this order.
    if (!server.prepare(s, c.toXml(), prompt, 4)) return {{QStringLiteral("<refused> ") + prompt}};
    const std::optional<RecordSet> rs =
        server.Rows(VerifyDetailRowRequest(QStringLiteral("cdwcode, cvouchid1, iamount1, cvouchid2, iamount2, iramount"),
                                           QStringLiteral("cdwcode, cvouchid1")));
    if (!rs) return {{QStringLiteral("<refused> ") + server.lastPrompt()}};
    return recordRows(*rs, {"iamount1", "iamount2", "iramount"});
}

Rows openingList(const Session& s)
{
    // The filter is left as it starts out, so nothing the test enters narrows the list.
    const OpeningFilterInput in;
    const OpeningListStatement st = OpeningListQuery(s, BuildVouchWhere(s.isAp(), in), BuildVouchFilter(in));
    return recordRows(st.feed(*s.db).all(), {"iAmount", "iAmount_f", "iRAmount", "iRAmount_f"});
}

// A missing amount becomes an empty cell, which is no figure and can neither fail nor satisfy a
// check.
QString amountOf(const std::optional<Money>& m) { return m ? m->toString(2) : QString(); }

Rows debtAnalysis(const Session& s)
{
    DebtRequest r = DebtRequestFor(s.side, kDebtPartner);
    DebtSettings o;
    o.endDate = QDate(2025, 6, 30);
    // These switches add unaudited documents and the last and earliest business of a partner. Such
    // single amounts are looked up beside the totals, so each goes into the row and is checked on
    // its own.
    o.unaudited = true;
    o.lastBusiness = true;
    o.earliest = true;
    Rows out;
    QueryDebt(s, r, o, QString(), DebtDetailColumns(r), [&](const DebtRow& row) {
        out << QStringList{row.fl,
                           row.fl1,
                           row.mx,
                           row.qk.toString(2),
                           row.hk.toString(2),
                           row.ysk.toString(2),
                           row.skd.toString(2),
                           amountOf(row.lastSaleAmount),
                           amountOf(row.lastReceiptAmount),
                           amountOf(row.earlyAmount)};
    });
    return out;
}

Rows forecast(const Session& s)
{
    ForecastCondition c;
    // The condition holds the object as the text shown to the user. The same object is used for
    // grouping and for detail, so code and name of the partner appear in both.
    const QString object = s.isAp() ? QStringLiteral("供应商") : QStringLiteral("客户");
    c.cYcObject = c.cMxObject = object;
    c.dYcDate1 = QDate(2025, 1, 1);
    c.dYcDate2 = QDate(2025, 12, 31);
    c.cQueryType = QStringLiteral("按月");
    c.bInc = true;
    Rows out;
    QueryForecast(s, c, [&](const ForecastRow& r) {
        out << QStringList{r.FLCode, r.FLName, r.MXCode, r.MXName, r.Total.toString(2), r.Hk.toString(2),
                           r.Ys.toString(2), r.Pre.toString(2)};
    });
    return out;
}

Rows receiptAging(const Session& s)
{
    AgingRequest r;
    const AgingObject o = AgingObjectOf(s.side, 0);
    r.cxCode = o.code;
    r.cxName = o.name;
    const AgingDetail d = AgingDetailsOf(s.side, true).at(0);
    r.mxCode = d.code;
    r.mxName = d.name;
    r.mxAbbName = d.abbreviation;
    r.start = QStringLiteral("2025-01-01");
    r.end = QStringLiteral("2025-06-30");
    r.cutOff = QDate(2025, 6, 30);
    r.currency = QStringLiteral("所有币种");
    // The buckets are the day ranges that the fixture stored for the side.
    r.buckets = LoadBillAge(s);
    Rows out;
    // An empty text means success. On an error the rows gathered so far are thrown away in favour
    // of the marker.
    const QString error = RunAging(s, r, [&](const QStringList& cells) { out << cells; });
    if (!error.isEmpty()) return {{QStringLiteral("<refused> ") + error}};
    return out;
}

Rows dueAlerts(const Session& s)
{
    AlertCondition c = AlertCondition::forSession(s);
    // The documents date from March and the login from the end of June; a span of 365 days is wide
    // enough to hold both.
    c.iAlertDays = 365;
    c.iCheck = 3;
    const std::optional<RecordSet> rs = QueryAlerts(s, c);
    if (!rs) return {{QStringLiteral("<refused>")}};
    return recordRows(*rs, {"iAmount", "iAmount_f", "iRAmount", "iRAmount_f"});
}

Rows creditAlerts(const Session& s)
{
    CreditAlertCondition c = CreditAlertCondition::forSession(s);
    c.iBill = 3;
    c.iCheck = 3;
    ArReportServer server;
    const std::optional<RecordSet> rs = server.CreditAlert(s, c.toXml());
    if (!rs) return {{QStringLiteral("<refused>")}};
    Rows out;
    // Four fields are picked by name. The balance may include outside amounts, as the alert weighs
    // the partner's whole balance, so this read is checked for partners only.
    for (int r = 0; r < rs->recordCount(); ++r)
        out << QStringList{rs->at(r, QStringLiteral("cDwCode")).toString(), rs->at(r, QStringLiteral("cDwName")).toString(),
                           rs->at(r, QStringLiteral("iCreLine")).toMoney().toString(2),
                           rs->at(r, QStringLiteral("iRAmount")).toMoney().toString(2)};
    return out;
}

TEST_F(ReadRights, NoReadShowsWhatLiesOutsideTheGrant)
{
    logIn();
    // The grant comes before the first call of limited, so the user's login already meets the
    // rights.
    grant();
    fillSide(kAr);
    fillSide(kAp);

    // A path counts as showing figures unless it says otherwise, so a new entry gets the stricter
    // check by default.
    struct Path {
        const char* name;
        std::function<Rows(const Session&)> read;
        Shows shows = Shows::Figures;
    };
    // The reconciliation with the general ledger (and its opening form) is
    // not among them: it sets the ledger's totals per partner beside the
    // general ledger's for whoever may run it, without data rights.
    const QList<Path> paths{
        {"balance table (ledger openings)", [](const Session& s) { return balanceTable(s, true); }},
        {"balance table (side's openings)", [](const Session& s) { return balanceTable(s, false); }},
        {"three-column balance", [](const Session& s) { return threeColumnBalance(s, parties(s.side).in); }},
        {"detail ledger (ledger openings)", [](const Session& s) { return detailLedger(s, true); }},
        {"detail ledger (side's openings)", [](const Session& s) { return detailLedger(s, false); }},
        {"three-column detail ledger", [](const Session& s) { return threeColumnDetail(s, parties(s.side).in); }},
        {"multi-column ledger", [](const Session& s) { return multiLedger(s, parties(s.side).in); }},
        {"partner list of the ledgers", [](const Session& s) { return partnerList(s); }, Shows::Partners},
        {"department list of the ledgers", [](const Session& s) { return departmentList(s); }, Shows::Partners},
        {"total report", [](const Session& s) { return standardReport(s, StdReportKind::Total); }},
        {"balance report", [](const Session& s) { return standardReport(s, StdReportKind::Balance); }},
        {"detail report", [](const Session& s) { return standardReport(s, StdReportKind::Detail); }},
        {"statement report", [](const Session& s) { return standardReport(s, StdReportKind::Statement); }},
        {"aging by interval", [](const Session& s) { return aging(s, 0); }},
        {"aging by document", [](const Session& s) { return aging(s, 2); }},
        {"document query", [](const Session& s) { return documentQuery(s); }},
        {"receipt query", [](const Session& s) { return receiptQuery(s); }},
        {"verification detail", [](const Session& s) { return verificationDetail(s); }},
        {"opening list", [](const Session& s) { return openingList(s); }},
        {"debt analysis", [](const Session& s) { return debtAnalysis(s); }},
        {"forecast", [](const Session& s) { return forecast(s); }},
        {"receipts aging", [](const Session& s) { return receiptAging(s); }},
        {"due-date alerts", [](const Session& s) { return dueAlerts(s); }},
        {"credit alerts", [](const Session& s) { return creditAlerts(s); }, Shows::Partners},
        {"settlement history of the granted document",
         [this](const Session& s) {
             // The request describes the document as it was saved for this side: its type, number,
             // partner and full amount of 100, of which 30 has been written off.
             SettlementRequest r;
             r.kind = SettledKind::Document;
             r.typeCode = parties(s.side).doc;
             r.number = inDoc[s.side];
             r.partner = parties(s.side).in;
             r.amount = r.amountF = money("100");
             Rows out;
             // The history gives the partner's name; his code is added to each line from the
             // request. If there are no lines, nothing is added and the check fails.
             for (const HistoryLine& l : SettlementHistory(s).lines(r).lines)
                 out << QStringList{l.partnerName, l.number, l.amount.toString(2), l.balance.toString(2), r.partner};
             return out;
         }},
    };
    for (const Side side : {Side::AR, Side::AP}) {
        // All paths of a side share one session.
        const Session s = limited(side);
        for (const Path& p : paths) {
            SCOPED_TRACE(std::string(p.name) + " on " + sideText(side).toStdString());
            // Errors are caught for each path, so a read that throws counts as one failure and the
            // remaining paths still run.
            try {
                expectWithinGrant(p.read(s), side, p.shows);
            } catch (const Error& e) {
                ADD_FAILURE() << e.description().toStdString();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
        // Asked by code for the partner outside the grant, the ledgers of
        // one partner show no figure of his.
        const QString out = parties(side).out;
        // These rows carry the outside partner's code, added by the helpers themselves, so the
        // full check would fail on it. Only the figures are tested here, and an empty answer is
        // acceptable.
        for (const auto& [name, rows] : std::initializer_list<std::pair<const char*, Rows>>{
                 {"three-column balance", threeColumnBalance(s, out)},
                 {"three-column detail ledger", threeColumnDetail(s, out)},
                 {"multi-column ledger", multiLedger(s, out)}})
            for (const QStringList& row : rows)
                for (const QString& cell : row)
                    EXPECT_FALSE(outsideFigure(cell)) << name << " of " << out << " on " << sideText(side) << ": "
                                                      << row.join(u'|');
    }
}

}  // namespace
}  // namespace arap::test
