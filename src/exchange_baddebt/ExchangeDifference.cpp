/*
 * Revalues the documents of one side in the currencies given and posts the differences to the
 * ledger. The caller writes a condition document with hdsyConditionXml, PrepareTmpData fills a
 * temporary table from it, GetHdsyRst shows the table grouped, UpdateSelection marks the rows
 * behind the chosen groups and Save posts the marked ones. The work table is the state these steps
 * share, and an empty m_table means there is no run, so PrepareTmpData must come first. The
 * functions at the end propose rates and a date and check the date before a run.
 */
#include "exchange_baddebt/ExchangeDifference.h"

#include "platform/contract/CBusJSD.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/openitems/OpenItems.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/DateText.h"
#include "platform/text/FieldRules.h"
#include "platform/text/XmlAttr.h"
#include "posting/SystemLock.h"
#include "vouchers/VoucherKinds.h"

#include <QDomDocument>
#include <QLoggingCategory>
#include <QUuid>
#include <map>

Q_LOGGING_CATEGORY(lcHdsy, "arap.exchange")

namespace arap {

namespace {

constexpr int kHdsyError = 50500;        // a document that does not parse, a bad date, a missing run
constexpr int kContractRefusal = 50003;  // the contract-balance component refused
const QString kCode = QStringLiteral("9M");
const QString kDigest = QStringLiteral("汇兑损益");

[[noreturn]] void fail(const char* source, const QString& text)
{
    throw Error(kHdsyError, QString::fromLatin1(source), text);
}

QDomDocument parsed(const QString& xml, const char* source)
{
    QDomDocument doc;
    QString reason;
    int line = 0;
    int column = 0;
    if (!doc.setContent(xml, &reason, &line, &column))
        fail(source, QStringLiteral("%1 (%2:%3)").arg(reason).arg(line).arg(column));
    return doc;
}

// A date of the condition document, as the database stores dates.
QString isoOf(const QString& text, const char* source)
{
    const QDate d = readDate(text);
    if (!d.isValid()) fail(source, QStringLiteral("日期[%1]不合法。").arg(text));
    return d.toString(Qt::ISODate);
}

// An amount in units rounded half away from zero to cents, in SQL.
QString cents(const QString& x)
{
    // The operand must be an integer expression, as the rounding rests on integer division. 12349
    // gives 12399 / 100 * 100 = 12300 and 12350 gives 12400; -12350 is turned positive first and
    // gives -12400. A hundred units are one cent.
    return QStringLiteral("(CASE WHEN %1 >= 0 THEN (%1 + 50) / 100 * 100 ELSE -((50 - %1) / 100 * 100) END)").arg(x);
}

bool receiptType(const QString& type) { return type.startsWith(u'4'); }

// The columns of the work table, one row per document line. The BIGINT amounts are in units of a
// hundredth of a cent. Rate, iAjustAmount, iDiffAmount and cContractName are filled after the
// insert and under style 2 only; SelectFlag stays null until a selection sets it.
const char* const kColumns =
    "vtype TEXT, vtName TEXT, vid TEXT, dDate TEXT, cDwCode TEXT, cDwName TEXT, cCode TEXT, cCode_Name TEXT, "
    "cexch_name TEXT, ID BIGINT, cInvCode TEXT, iRAmount_f BIGINT, iRAmount BIGINT, Rate DOUBLE PRECISION, "
    "iAjustAmount BIGINT, bd_c INTEGER, iDiffAmount BIGINT, SelectFlag INTEGER, cDeptCode TEXT, cPerson TEXT, "
    "cItem_Class TEXT, cItemCode TEXT, cItemName TEXT, csign TEXT, cDigest TEXT, iPrice DOUBLE PRECISION, "
    "cOrderNo TEXT, cSSCode TEXT, cPayCode TEXT, bPrepay INTEGER, cContractType TEXT, cContractTypeName TEXT, "
    "cContractID TEXT, cContractName TEXT, GUID TEXT, cDefine1 TEXT, cDefine2 TEXT, cDefine3 TEXT, cDefine4 TEXT, "
    "cDefine5 INTEGER, cDefine6 TEXT, cDefine7 DOUBLE PRECISION, cDefine8 TEXT, cDefine9 TEXT, cDefine10 TEXT, "
    "cDefine11 TEXT, cDefine12 TEXT, cDefine13 TEXT, cDefine14 TEXT, cDefine15 INTEGER, cDefine16 DOUBLE PRECISION";

// One generator serves the column list, the grouped select and the read in post, so the sixteen
// fields stay in the same order. The prefix d. with MAX(%1) gives MAX(d.cDefine1) up to
// MAX(d.cDefine16).
QString defines(const QString& prefix, const QString& wrap)
{
    QStringList out;
    for (int i = 1; i <= 16; ++i) out << wrap.arg(prefix + QStringLiteral("cDefine%1").arg(i));
    return out.join(QStringLiteral(", "));
}

void appendElement(QDomDocument& doc, QDomElement& root, const QString& name, const QString& text)
{
    // An empty value writes no element, which insertRows reads as no filter.
    if (text.isEmpty()) return;
    QDomElement e = doc.createElement(name);
    e.appendChild(doc.createTextNode(text));
    root.appendChild(e);
}

void appendRange(QDomDocument& doc, QDomElement& root, const QString& name, const QString& from, const QString& to)
{
    if (from.isEmpty() && to.isEmpty()) return;
    QDomElement e = doc.createElement(name);
    if (!from.isEmpty()) e.setAttribute(QStringLiteral("start"), from);
    if (!to.isEmpty()) e.setAttribute(QStringLiteral("end"), to);
    root.appendChild(e);
}

QString slashDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

}  // namespace

QString hdsyConditionXml(const HdsyCondition& c)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("condition"));
    doc.appendChild(root);
    appendElement(doc, root, QStringLiteral("dRegDate"), slashDate(c.regDate));
    appendElement(doc, root, QStringLiteral("cTypeClass"), QString::number(c.typeClass));
    appendElement(doc, root, QStringLiteral("cVouchType"), c.vouchType);
    appendRange(doc, root, QStringLiteral("cDwCode"), c.partnerFrom, c.partnerTo);
    appendElement(doc, root, QStringLiteral("cDeptCode"), c.department);
    appendElement(doc, root, QStringLiteral("cPerson"), c.person);
    appendRange(doc, root, QStringLiteral("cCoVouchID"), c.numberFrom, c.numberTo);
    appendRange(doc, root, QStringLiteral("dVouchDate"), slashDate(c.dateFrom), slashDate(c.dateTo));
    appendElement(doc, root, QStringLiteral("cContractType"), c.contractType);
    appendRange(doc, root, QStringLiteral("cContractID"), c.contractFrom, c.contractTo);
    for (const HdsyRate& r : c.rates) {
        QDomElement e = doc.createElement(QStringLiteral("Exch"));
        e.setAttribute(QStringLiteral("ccode"), r.account);
        e.setAttribute(QStringLiteral("cexch_name"), r.currency);
        e.setAttribute(QStringLiteral("iexchrate"), QString::number(r.rate, 'g', 15));
        e.setAttribute(QStringLiteral("bcal"), r.bcal ? QStringLiteral("1") : QStringLiteral("0"));
        root.appendChild(e);
    }
    return doc.toString(-1);
}

QString hdsySelectionXml(HdsyGrouping grouping, const QList<HdsySelected>& rows)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("selection"));
    // The type tells UpdateSelection which attributes of a row form its key, so it must be the
    // grouping the rows were shown in.
    root.setAttribute(QStringLiteral("type"), QString::number(int(grouping)));
    doc.appendChild(root);
    for (const HdsySelected& r : rows) {
        QDomElement e = doc.createElement(QStringLiteral("row"));
        e.setAttribute(QStringLiteral("vtype"), r.vtype);
        e.setAttribute(QStringLiteral("vid"), r.vid);
        e.setAttribute(QStringLiteral("cdwcode"), r.partner);
        // The presence of ccode is itself a condition in UpdateSelection, so it is written just
        // for rows that carry an account.
        if (!r.account.isEmpty()) e.setAttribute(QStringLiteral("ccode"), r.account);
        e.setAttribute(QStringLiteral("cexch_name"), r.currency);
        e.setAttribute(QStringLiteral("bd_c"), r.debit ? QStringLiteral("1") : QStringLiteral("0"));
        root.appendChild(e);
    }
    return doc.toString(1);
}

clsHdsy::clsHdsy(Session s) : m_s(std::move(s)) {}

clsHdsy::~clsHdsy() { dropTables(); }

// Style 2 revalues open balances at the given rates. Style 1, which also holds without system
// information, takes document lines whose foreign balance is zero and clears the local amount left
// on them.
int clsHdsy::exchStyle() const { return m_s.sysInfo && m_s.sysInfo->ExchStyle() == 2 ? 2 : 1; }

// Must not throw, because the destructor runs it. The names are cleared even after a failed drop,
// so the object returns to having no run.
void clsHdsy::dropTables() noexcept
{
    if (m_table.isEmpty()) return;
    try {
        m_s.db->exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_rates);
        m_s.db->exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_table);
    } catch (const std::exception& e) {
        // The connection's end takes a temporary table with it.
        qCWarning(lcHdsy) << "work table" << m_table << "not dropped:" << e.what();
    }
    m_table.clear();
    m_rates.clear();
}

void clsHdsy::createTable()
{
    // A name of its own per run: two engines on one connection never meet.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(16);
    // The names are set before the tables exist, so after a failed CREATE dropTables still knows
    // what to remove, and its IF EXISTS copes with a table that was not made.
    m_table = QStringLiteral("tmp_hdsy_") + tag;
    m_rates = QStringLiteral("tmp_hdsyrate_") + tag;
    Db& db = *m_s.db;
    db.exec(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(m_table, QString::fromLatin1(kColumns)));
    db.exec(QStringLiteral("CREATE INDEX ix_%1 ON %1 (cDwCode, vtype, vid)").arg(m_table));
    db.exec(QStringLiteral("CREATE TEMP TABLE %1 (ckey TEXT, rate DOUBLE PRECISION, bcal INTEGER)").arg(m_rates));
}

// Each call discards the previous run first, selection included. A condition that fails to parse
// or to validate throws and leaves an empty work table, not the old result.
bool clsHdsy::PrepareTmpData(const QString& conditionXml)
{
    dropTables();
    createTable();
    insertRows(parsed(conditionXml, "InsertToTmp"));
    return true;
}

void clsHdsy::insertRows(const QDomDocument& doc)
{
    const QDomElement root = doc.documentElement();
    const bool ap = m_s.isAp();

    // The rate grid: currencies, accounts, and one rate per key (the first
    // row of a key wins, as the first branch of a case does).
    QStringList currencies;
    QStringList accounts;
    std::map<QString, std::pair<double, bool>> rates;
    QList<QString> rateOrder;
    bool byAccount = false;
    for (QDomElement e = root.firstChildElement(QStringLiteral("Exch")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Exch"))) {
        // The last row decides for the whole grid, so its rows must all carry an account or all go
        // without.
        byAccount = !GetXmlAttr(e, QStringLiteral("ccode")).toString().isEmpty();
        const QString currency = GetXmlAttr(e, QStringLiteral("cexch_name")).toString();
        if (currency.isEmpty()) continue;
        // An empty or zero rate is 1, as before; anything else must be a
        // plain rate within range: "abc" or -5 would revalue every document.
        const QString rateText = GetXmlAttr(e, QStringLiteral("iexchrate"), true).toString().trimmed();
        double rate = 1;
        if (!rateText.isEmpty()) {
            bool read = false;
            const double v = rateText.toDouble(&read);
            if (!read) fail("InsertToTmp", currency + QStringLiteral(" 汇率[%1]不正确！").arg(rateText.left(20)));
            if (v != 0) {
                if (const QString why = rateRefusal(QStringLiteral("汇率"), v); !why.isEmpty())
                    fail("InsertToTmp", currency + QLatin1Char(' ') + why);
                rate = v;
            }
        }
        const bool bcal = GetXmlAttr(e, QStringLiteral("bcal"), true).toString().toDouble() != 0;
        const QString account = GetXmlAttr(e, QStringLiteral("ccode")).toString();
        if (!currencies.contains(currency)) currencies << currency;
        if (!account.isEmpty() && !accounts.contains(account)) accounts << account;
        const QString key = account.isEmpty() ? currency : account;
        // emplace keeps the existing entry, so with two rows for USD at 7.1 and 7.2 the rate is
        // 7.1 and the key is listed once.
        if (rates.emplace(key, std::pair{rate, bcal}).second) rateOrder << key;
    }
    // PostgreSQL does not accept an IN list without members; with no currency the run ends here
    // with an empty table.
    if (currencies.isEmpty()) return;

    Db& db = *m_s.db;
    // Placeholders are bound by position. The list therefore grows in the order of the text: side,
    // currencies, filters, then the accounts of the HAVING clause. A term added to where must bind
    // its value at the same moment.
    SqlParams params{m_s.sysId()};
    QString where = QStringLiteral(" WHERE d.iFlag < 3 AND d.cFlag = ? AND d.cExch_Name IN (%1)")
                        .arg(QStringList(currencies.size(), QStringLiteral("?")).join(u','));
    for (const QString& c : currencies) params.emplace_back(c);

    // The operator's data rights on the partner and the row's department.
    if (m_s.pub) {
        const QString rights = m_s.pub->AuthCondition(ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                                      QStringLiteral("p.iid"), QStringLiteral("d.cDeptCode"));
        if (!rights.isEmpty()) where += QStringLiteral(" AND ") + rights;
    }
    int typeClass = 0;
    QString vouchType;
    const auto bind = [&](const QString& term, const QString& value) {
        where += term;
        params.emplace_back(value);
    };
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        const QString text = e.text();
        const QString from = GetXmlAttr(e, QStringLiteral("start")).toString();
        const QString to = GetXmlAttr(e, QStringLiteral("end")).toString();
        // Both ends are inclusive. Dates are turned into ISO text first, whose text order is the
        // order in time.
        const auto range = [&](const QString& column, bool dates) {
            if (!from.isEmpty()) bind(QStringLiteral(" AND %1 >= ?").arg(column), dates ? isoOf(from, "BuildWhere") : from);
            if (!to.isEmpty()) bind(QStringLiteral(" AND %1 <= ?").arg(column), dates ? isoOf(to, "BuildWhere") : to);
        };
        if (name == QLatin1String("dRegDate")) {
            if (!text.isEmpty()) bind(QStringLiteral(" AND d.dRegDate <= ?"), isoOf(text, "BuildWhere"));
        } else if (name == QLatin1String("cDeptCode")) {
            // A prefix match: 01 also takes 0101 and 0102.
            if (!text.isEmpty()) bind(QStringLiteral(" AND d.cDeptCode LIKE ?"), text + u'%');
        } else if (name == QLatin1String("cPerson") || name == QLatin1String("cContractType")) {
            // The tag name doubles as the column name, which works because the branch admits fixed
            // names alone.
            if (!text.isEmpty()) bind(QStringLiteral(" AND d.%1 = ?").arg(name), text);
        } else if (name == QLatin1String("cDwCode") || name == QLatin1String("cCoVouchID")
                   || name == QLatin1String("cContractID")) {
            range(QStringLiteral("d.") + name, false);
        } else if (name == QLatin1String("dVouchDate")) {
            range(QStringLiteral("d.dVouchDate"), true);
        } else if (name == QLatin1String("cTypeClass")) {
            typeClass = text.trimmed().toInt();
        } else if (name == QLatin1String("cVouchType")) {
            vouchType = text;
        }
    }
    // A given voucher type replaces the class filter instead of adding to it, and a class outside
    // 1 to 4 filters nothing.
    if (!vouchType.isEmpty()) {
        bind(QStringLiteral(" AND d.cCoVouchType = ?"), vouchType);
    } else if (typeClass == 1) {
        where += ap ? QStringLiteral(" AND (d.cCoVouchType LIKE '0%' OR d.cCoVouchType LIKE '1%')")
                    : QStringLiteral(" AND d.cCoVouchType LIKE '2%'");
    } else if (typeClass == 2) {
        where += ap ? QStringLiteral(" AND d.cCoVouchType LIKE 'P%'") : QStringLiteral(" AND d.cCoVouchType LIKE 'R%'");
    } else if (typeClass == 3) {
        where += QStringLiteral(" AND d.cCoVouchType LIKE '4%'");
    } else if (typeClass == 4) {
        where += QStringLiteral(" AND d.cCoVouchType = '60'");
    }

    // Receipts and payments against the other documents: the side's sign
    // table.
    const QString sign = ap ? QStringLiteral("(CASE WHEN d.cCoVouchType LIKE '4%' THEN 1 ELSE -1 END)")
                            : QStringLiteral("(CASE WHEN d.cCoVouchType LIKE '4%' THEN -1 ELSE 1 END)");
    // Together with sign this makes the usual balances positive and remembers their column. On the
    // receivable side an invoice with debit 1000 and credit 400 is stored as 600 with bd_c 1, and
    // a receipt with credit 500 as 500 with bd_c 0. On the payable side an invoice with credit 800
    // is stored as 800 with bd_c 0.
    const QString debit = ap ? QStringLiteral("(CASE WHEN d.cCoVouchType LIKE '4%' THEN 1 ELSE 0 END)")
                             : QStringLiteral("(CASE WHEN d.cCoVouchType LIKE '4%' THEN 0 ELSE 1 END)");
    // The line key differs by type and is part of the grouping, so each line of a document is
    // revalued on its own. post reuses it as the line key of the ledger row.
    const QString line = QStringLiteral("(CASE WHEN d.cCoVouchType LIKE '4%' THEN d.iCoClosesID ELSE d.iBVid END)");
    const QString foreign = QStringLiteral("SUM(COALESCE(d.iDAmount_f, 0) - COALESCE(d.iCAmount_f, 0))");
    const QString local = QStringLiteral("SUM(COALESCE(d.iDAmount, 0) - COALESCE(d.iCAmount, 0))");
    const bool style2 = exchStyle() == 2;
    // Style 2 keeps a line while either balance is open, even one with foreign 0 and a local
    // remainder. Style 1 wants exactly that remainder.
    QString having = style2 ? QStringLiteral(" HAVING (%1 <> 0 OR %2 <> 0)").arg(foreign, local)
                            : QStringLiteral(" HAVING (%1 = 0 AND %2 <> 0)").arg(foreign, local);
    if (!accounts.isEmpty()) {
        having += QStringLiteral(" AND MAX(d.cCode) IN (%1)").arg(QStringList(accounts.size(), QStringLiteral("?")).join(u','));
        for (const QString& a : accounts) params.emplace_back(a);
    }
    const QString partner = ap ? QStringLiteral(" INNER JOIN Vendor p ON d.cDwCode = p.cVenCode")
                               : QStringLiteral(" INNER JOIN Customer p ON d.cDwCode = p.cCusCode");
    const QString partnerName = ap ? QStringLiteral("p.cVenName") : QStringLiteral("p.cCusName");
    // The inner join to the partner drops ledger rows whose partner is unknown, while the left
    // joins keep rows without a matching type name, account or contract type. Columns outside the
    // grouping go through MAX to give one value per group. The select list has to follow the
    // column list position by position, and it holds no placeholder, so the parameters start in
    // WHERE.
    const QString sql =
        QStringLiteral("INSERT INTO %1 (vtype, vtName, vid, dDate, cDwCode, cDwName, cCode, cCode_Name, ID, cInvCode, "
                       "cexch_name, iRAmount_f, iRAmount, bd_c, cDeptCode, cPerson, cItem_Class, cItemCode, cItemName, "
                       "csign, cContractType, cContractTypeName, cContractID, GUID, cDigest, iPrice, cOrderNo, cSSCode, "
                       "cPayCode, bPrepay, %2) ")
            .arg(m_table, defines(QString(), QStringLiteral("%1"))) +
        QStringLiteral("SELECT d.cCoVouchType, MAX(t.cTypeName), d.cCoVouchID, MAX(d.dVouchDate), d.cDwCode, MAX(%1), "
                       "MAX(d.cCode), MAX(c.ccode_name), %2, d.cInvCode, d.cExch_Name, ")
            .arg(partnerName, line) +
        QStringLiteral("%1 * CAST(%2 AS BIGINT), %1 * CAST(%3 AS BIGINT), %4, ").arg(sign, foreign, local, debit) +
        QStringLiteral("MAX(d.cDeptCode), MAX(d.cPerson), MAX(d.cItem_Class), MAX(d.cItemCode), MAX(d.cItemName), "
                       "MAX(d.cSign), MAX(d.cContractType), MAX(m.cTypeName), MAX(d.cContractID), d.BalancesGUID, "
                       "MAX(d.cDigest), MAX(d.iPrice), MAX(d.cOrderNo), MAX(d.cSSCode), MAX(d.cPayCode), "
                       "MAX(COALESCE(d.bPrePay, 0)), ") +
        defines(QStringLiteral("d."), QStringLiteral("MAX(%1)")) + QStringLiteral(" FROM Ap_Detail d") + partner +
        QStringLiteral(" LEFT JOIN Ap_VouchType t ON d.cCoVouchType = t.cTypeCode LEFT JOIN code c ON d.cCode = c.ccode "
                       "LEFT JOIN cm_type m ON d.cContractType = m.cTypeCode") +
        where +
        QStringLiteral(" GROUP BY d.cDwCode, d.cCoVouchType, d.cCoVouchID, d.cExch_Name, %1, d.cInvCode, d.BalancesGUID")
            .arg(line) +
        having;
    db.exec(sql, params);

    // Style 1 needs no rates: what is left is rounded to cents and becomes the amount to clear.
    if (!style2) {
        db.exec(QStringLiteral("UPDATE %1 SET iRAmount = %2").arg(m_table, cents(QStringLiteral("iRAmount"))));
        return;
    }
    for (const QString& key : rateOrder) {
        const auto& [rate, bcal] = rates.at(key);
        db.exec(QStringLiteral("INSERT INTO %1 (ckey, rate, bcal) VALUES (?, ?, ?)").arg(m_rates), {key, rate, bcal ? 1 : 0});
    }
    const QString keyColumn = m_table + (byAccount ? QStringLiteral(".cCode") : QStringLiteral(".cexch_name"));
    // PostgreSQL rounds ties of a NUMERIC away from zero, which it does not promise for DOUBLE
    // PRECISION.
    const QString rate = db.isSqlite() ? QStringLiteral("r.rate") : QStringLiteral("CAST(r.rate AS NUMERIC)");
    // PostgreSQL's INTEGER has 32 bits, which in these units would overflow above about 214748 in
    // currency.
    const QString whole = db.isSqlite() ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    db.exec(QStringLiteral("UPDATE %1 SET Rate = (SELECT r.rate FROM %2 r WHERE r.ckey = %3)").arg(m_table, m_rates, keyColumn));
    // bcal 1 multiplies by the rate, otherwise the foreign balance is divided by it. 1000000
    // units, or 100.00, at 7.1 give 7100000; against a booked 7000000 the difference below is
    // 100000, which is 10.00.
    db.exec(QStringLiteral("UPDATE %1 SET iAjustAmount = (SELECT CASE WHEN r.bcal = 1 THEN CAST(ROUND(%1.iRAmount_f * %4) AS %5) "
                           "ELSE CAST(ROUND(%1.iRAmount_f / %4) AS %5) END FROM %2 r WHERE r.ckey = %3)")
                .arg(m_table, m_rates, keyColumn, rate, whole));
    // Each side is rounded before the subtraction, which makes the difference whole cents: 12350
    // against 12349 gives 12400 - 12300 = 100, not 1.
    db.exec(QStringLiteral("UPDATE %1 SET iDiffAmount = %2 - %3")
                .arg(m_table, cents(QStringLiteral("iAjustAmount")), cents(QStringLiteral("iRAmount"))));
    db.exec(QStringLiteral("UPDATE %1 SET cContractName = (SELECT MAX(v.strContractName) FROM v_CM_ContractForAPAR v "
                           "WHERE v.strContractID = %1.cContractID) WHERE cContractID IS NOT NULL AND cContractID <> ''")
                .arg(m_table));
}

// Reads the work table without changing it, so one run can be shown in several groupings. In the
// wider groupings the document, partner and contract columns show the largest value of the group,
// not something all its rows share.
RecordSet clsHdsy::GetHdsyRst(HdsyGrouping grouping, bool byAccount) const
{
    if (m_table.isEmpty()) fail("GetHdsyRst", QStringLiteral("没有计算结果。"));
    QString group;
    switch (grouping) {
    case HdsyGrouping::Document: group = QStringLiteral("cDwCode, vtype, vid"); break;
    case HdsyGrouping::PartnerCurrency: group = QStringLiteral("cDwCode, cexch_name"); break;
    case HdsyGrouping::Currency: group = QStringLiteral("cexch_name"); break;
    case HdsyGrouping::Account: group = QStringLiteral("cCode"); break;
    }
    if (byAccount && grouping != HdsyGrouping::Account) group += QStringLiteral(", cCode");
    // Debit and credit rows never share a group, so a difference on one side does not cancel one
    // on the other, and UpdateSelection can match the side.
    group += QStringLiteral(", bd_c");
    const QString names = QStringLiteral("MAX(vtype) AS VType, MAX(vtName) AS vtName, MAX(vid) AS VID, MAX(cDwCode) AS cDwCode, "
                                         "MAX(cDwName) AS cDwName, ");
    QString sql;
    if (exchStyle() == 2) {
        // The casts bring the sums back to BIGINT, since PostgreSQL sums BIGINT as NUMERIC. Groups
        // whose differences cancel out are left out of the result, though their rows remain in the
        // table.
        sql = QStringLiteral("SELECT ") + names +
              QStringLiteral("MAX(cContractID) AS cContractID, MAX(cContractName) AS cContractName, MAX(cCode) AS cCode, "
                             "MAX(cCode_Name) AS cCode_Name, MAX(cexch_name) AS cExch_Name, CAST(SUM(iRAmount_f) AS BIGINT) "
                             "AS iRAmount_f, CAST(SUM(iRAmount) AS BIGINT) AS iRAmount, MAX(Rate) AS rate, "
                             "CAST(SUM(iAjustAmount) AS BIGINT) AS iAjustAmount, bd_c, CAST(SUM(iDiffAmount) AS BIGINT) "
                             "AS iDiffAmount FROM ") +
              m_table + QStringLiteral(" GROUP BY ") + group + QStringLiteral(" HAVING SUM(iDiffAmount) <> 0");
    } else {
        sql = QStringLiteral("SELECT ") + names +
              QStringLiteral("MAX(cCode) AS cCode, MAX(cCode_Name) AS cCode_Name, MAX(cexch_name) AS cExch_Name, bd_c, "
                             "CAST(SUM(iRAmount) AS BIGINT) AS iRAmount FROM ") +
              m_table + QStringLiteral(" GROUP BY ") + group + QStringLiteral(" HAVING SUM(iRAmount) <> 0");
    }
    return m_s.db->query(sql + QStringLiteral(" ORDER BY ") + group);
}

// Marks add up over several calls; ClearSelection has to come first where a new choice replaces
// the old one. One element stands for a group shown by GetHdsyRst and marks every work row behind
// it.
void clsHdsy::UpdateSelection(const QString& selectionXml)
{
    const QDomDocument doc = parsed(selectionXml, "UpdateSelection");
    if (m_table.isEmpty()) fail("UpdateSelection", QStringLiteral("没有计算结果。"));
    const QDomElement root = doc.documentElement();
    const int type = GetXmlAttr(root, QStringLiteral("type"), true).toString().toInt();
    Db& db = *m_s.db;
    for (QDomElement r = root.firstChildElement(QStringLiteral("row")); !r.isNull();
         r = r.nextSiblingElement(QStringLiteral("row"))) {
        const auto attr = [&](const char* name) { return GetXmlAttr(r, QLatin1String(name)).toString(); };
        QString sql = QStringLiteral("UPDATE %1 SET SelectFlag = 1 WHERE ").arg(m_table);
        SqlParams params;
        // Type 0 matches partner, type and number, 1 partner and currency, and other values the
        // currency alone.
        if (type == 0) {
            sql += QStringLiteral("cDwCode = ? AND vtype = ? AND vid = ?");
            params = {attr("cdwcode"), attr("vtype"), attr("vid")};
        } else if (type == 1) {
            sql += QStringLiteral("cDwCode = ? AND cexch_name = ?");
            params = {attr("cdwcode"), attr("cexch_name")};
        } else {
            sql += QStringLiteral("cexch_name = ?");
            params = {attr("cexch_name")};
        }
        if (r.hasAttribute(QStringLiteral("ccode"))) {
            sql += QStringLiteral(" AND cCode = ?");
            params.emplace_back(attr("ccode"));
        }
        // Without the side, choosing the debit group would also mark the credit rows of the same
        // key.
        sql += QStringLiteral(" AND bd_c = ?");
        params.emplace_back(attr("bd_c").toInt());
        db.exec(sql, params);
    }
}

void clsHdsy::ClearSelection()
{
    if (m_table.isEmpty()) return;
    m_s.db->exec(QStringLiteral("UPDATE %1 SET SelectFlag = 0").arg(m_table));
}

// The lock object lives until the function returns, past the commit in post. Without a run the
// result has neither a posting nor a refusal, and the same holds when no row is selected.
HdsySaveResult clsHdsy::Save(const QDate& date)
{
    HdsySaveResult result;
    if (m_table.isEmpty()) return result;
    SystemLock lock(m_s);
    if (!lock.held()) {
        result.refusal = lock.refusal();
        return result;
    }
    try {
        post(date, result);
    } catch (const Error& e) {
        qCWarning(lcHdsy).noquote() << "exchange difference not posted:" << e.description();
        // post may have filled numbers and requests before it threw, and they belong to a posting
        // that was rolled back.
        result = HdsySaveResult();
        result.refusal = QStringLiteral("记账失败，原因是[") + e.description() + u']';
        return result;
    }
    // After posting, the table's balances are out of date, and dropping it keeps a second Save
    // from posting them again. A run without a posting keeps its table for another selection.
    if (result.posted) dropTables();
    return result;
}

void clsHdsy::post(const QDate& date, HdsySaveResult& result)
{
    const Session& s = m_s;
    const bool ap = s.isAp();
    const bool style2 = exchStyle() == 2;
    // Ledger rows, open amounts and contract balances change within this transaction; an Error
    // from one of them leaves through Save with the commit not reached.
    Transaction tx(*s.db);
    // The order brings the rows of a document together, which the numbering below relies on.
    // Ap_Vouch is joined for the key and direction of the OtherDocument family, the one place
    // where its two columns are used.
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT w.vtype, w.vid, w.dDate, w.cDwCode, w.cCode, w.cexch_name, w.ID, w.cInvCode, w.iRAmount, "
                       "w.iDiffAmount, w.cDeptCode, w.cPerson, w.cItem_Class, w.cItemCode, w.cItemName, w.csign, w.iPrice, "
                       "w.cOrderNo, w.cSSCode, w.cPayCode, w.bPrepay, w.cContractType, w.cContractID, w.GUID, ") +
            defines(QStringLiteral("w."), QStringLiteral("%1")) +
            QStringLiteral(", v.Auto_ID AS hdsy_doc, v.bd_c AS hdsy_doc_debit FROM %1 w LEFT JOIN Ap_Vouch v ON "
                           "v.cVouchType = w.vtype AND v.cVouchID = w.vid AND v.cFlag = ? WHERE w.SelectFlag = 1 "
                           "ORDER BY w.cDwCode, w.vtype, w.vid, w.ID, w.GUID")
                .arg(m_table),
        {s.sysId()});
    if (rs.isEmpty()) return;

    const int period = s.calendar.periodOf(date);
    const QString kind = ap ? QStringLiteral("SYP") : QStringLiteral("SYR");
    ClsDetailList rows;
    QList<OpenChange> changes;
    QDomDocument contracts;
    QDomElement contractRoot = contracts.createElement(QStringLiteral("root"));
    contracts.appendChild(contractRoot);
    bool anyContract = false;
    // Documents in posting order (partner, type, number); their numbers
    // are drawn at once when the rows are known.
    QStringList partners;
    QString partner, type, vid;
    QList<int> documentOf;    // each row's document
    QList<int> contractDocs;  // each contract row's document
    const auto text = [&](int row, const char* column) { return rs.at(row, QLatin1String(column)).toString(); };
    const auto value = [&](int row, const char* column) {
        const Field f = rs.at(row, QLatin1String(column));
        return f.isNull() ? QVariant() : f.value();
    };

    for (int row = 0; row < rs.recordCount(); ++row) {
        const QString rType = text(row, "vtype");
        // Style 2 posts the difference. Style 1 posts the remainder with the opposite sign: 0.03
        // left on a receivable invoice becomes -0.03 on debit and brings the local balance to
        // zero.
        Money a = style2 ? rs.at(row, QStringLiteral("iDiffAmount")).toMoney().rounded(2)
                         : -rs.at(row, QStringLiteral("iRAmount")).toMoney().rounded(2);
        // A selected row can still have no difference, as a group is marked whole; it adds no
        // ledger row and starts no document.
        if (a.isZero()) continue;
        // These two types stand on the column opposite to the one the sign table assumed. A
        // receivable 49 with debit 300 was stored as -300; if it is revalued to -310, the
        // difference of -10 turns into 10 more on debit.
        if ((!ap && rType == QLatin1String("49")) || (ap && rType == QLatin1String("48"))) a = -a;
        const QString rPartner = text(row, "cDwCode");
        const QString rVid = text(row, "vid");
        if (partners.isEmpty() || rPartner != partner || rType != type || rVid != vid) {
            partners << rPartner;
            partner = rPartner;
            type = rType;
            vid = rVid;
        }
        // The index of the current document in partners, and later that of its number in numbers.
        const int doc = int(partners.size()) - 1;
        const qint64 id = rs.at(row, QStringLiteral("ID")).toInt64();
        const bool contract = rType == QLatin1String("60");

        auto d = std::make_shared<ClsDetail>();
        d->iPeriod = period;
        // Both pairs name the revalued document. insertRows groups by the cCo pair, so a later run
        // finds this difference in the document's balance.
        d->cVouchType = d->cCoVouchType = rType;
        d->cVouchID = d->cCoVouchID = rVid;
        d->dVouchDate = readDate(text(row, "dDate"));
        d->dRegDate = date;
        d->cDigest = kDigest;
        d->cDwCode = rPartner;
        d->cDeptCode = text(row, "cDeptCode");
        d->cPerson = text(row, "cPerson");
        d->cInvCode = text(row, "cInvCode");
        d->cCode = text(row, "cCode");
        d->cItem_Class = text(row, "cItem_Class");
        d->cItemCode = text(row, "cItemCode");
        d->cItemName = value(row, "cItemName");
        d->cContractType = text(row, "cContractType");
        d->cContractID = text(row, "cContractID");
        d->cSign = text(row, "csign");
        d->iPrice = rs.at(row, QStringLiteral("iPrice")).toDouble();
        d->cOrderNo = text(row, "cOrderNo");
        d->cSSCode = text(row, "cSSCode");
        d->cPayCode = text(row, "cPayCode");
        d->bPrePay = rs.at(row, QStringLiteral("bPrepay")).toInt() != 0;
        for (int i = 0; i < 16; ++i) d->cDefine[i] = value(row, QStringLiteral("cDefine%1").arg(i + 1).toLatin1().constData());
        d->cExch_Name = text(row, "cexch_name");
        d->iExchRate = 0;
        if (receiptType(rType)) d->iClosesID = id;
        else if (contract) d->GUID = value(row, "GUID");
        else d->iBVid = id;
        // Receipts stand on credit and payments on debit on both sides;
        // everything else on the side's own column.
        const bool debit = rType == QLatin1String("49") || (rType != QLatin1String("48") && !ap);
        (debit ? d->iDAmount : d->iCAmount) = a;
        // HdsyRateRows finds the last run by this code.
        d->cProcStyle = kCode;
        documentOf << doc;
        d->cFlag = s.sysId();
        d->iFlag = 0;
        rows.Add(d);

        // The documents' own open amounts follow the difference.
        if (contract) {
            // The local amount goes out with the opposite sign and the foreign amount as 0. The
            // number is missing until all documents are known and is set further down;
            // contractDocs keeps the document of each element in order.
            QDomElement c = contracts.createElement(QStringLiteral("row"));
            c.setAttribute(QStringLiteral("balancesguid"), text(row, "GUID"));
            c.setAttribute(QStringLiteral("decmoney"), QStringLiteral("0"));
            c.setAttribute(QStringLiteral("cbill"), rVid);
            c.setAttribute(QStringLiteral("citem"), QStringLiteral("0"));
            c.setAttribute(QStringLiteral("cbalance"), text(row, "cSSCode"));
            c.setAttribute(QStringLiteral("dtbalancedate"), date.toString(Qt::ISODate));
            c.setAttribute(QStringLiteral("cbillclass"), rType);
            c.setAttribute(QStringLiteral("iquantity"), QStringLiteral("0"));
            c.setAttribute(QStringLiteral("cbalanceid"), rVid);
            c.setAttribute(QStringLiteral("decrmb"), (-a).toString(2));
            c.setAttribute(QStringLiteral("cprocstyle"), kCode);
            contractDocs << doc;
            c.setAttribute(QStringLiteral("decexchangerate"), QStringLiteral("1"));
            contractRoot.appendChild(c);
            anyContract = true;
            continue;
        }
        const DocKind* k = docKind(rType);
        // The ledger row was already added, so a type without a known kind is posted but moves no
        // open amount.
        if (!k) continue;
        OpenChange change;
        change.type = rType;
        if (k->family == DocFamily::OtherDocument) {
            // Without the document there is no open amount to move; the throw undoes the whole
            // posting.
            if (rs.at(row, QStringLiteral("hdsy_doc")).isNull()) throw Error(kHdsyError, QStringLiteral("Save"), kOpenItemMissing);
            change.lineKey = rs.at(row, QStringLiteral("hdsy_doc")).toInt64();
            // Raised by A on a document of the side's own direction, by -A
            // on one of the other.
            const bool docDebit = rs.at(row, QStringLiteral("hdsy_doc_debit")).toInt() != 0;
            // The amount is what gets settled, so -a raises what is open. On the receivable side
            // 10 on a debit document gives -10, and on a credit document 10.
            change.amount = docDebit == !ap ? -a : a;
        } else if (k->isInvoice() || k->family == DocFamily::ReceiptPayment) {
            // Invoices keep settled amounts (lowered by A), receipt lines
            // open ones (raised by A): both settle -A.
            change.lineKey = id;
            change.amount = -a;
        } else {
            continue;
        }
        changes << change;
    }
    // One number per document, all drawn in one go (numbers are never
    // given back, so a rollback leaves them used).
    const QStringList numbers = GetCancelNos(s, kind, int(partners.size()));
    for (long i = 1; i <= rows.count(); ++i) rows.item(i)->cCancelNo = numbers.at(documentOf.at(int(i - 1)));
    // Elements are visited in the order they were appended, so the running index fits
    // contractDocs.
    QDomElement c = contractRoot.firstChildElement(QStringLiteral("row"));
    for (int i = 0; !c.isNull(); c = c.nextSiblingElement(QStringLiteral("row")), ++i)
        c.setAttribute(QStringLiteral("ccancelno"), numbers.at(contractDocs.at(i)));
    if (!numbers.isEmpty()) {
        for (int i = 0; i < numbers.size(); ++i)
            result.requests->Add(ProcessingVoucherRequest(s, kCode, numbers.at(i), partners.at(i)));
        result.numbers = numbers;
    }
    WriteDetails(s, rows, true);
    if (!changes.isEmpty()) {
        OpenWriteOptions options;
        options.checkLocal = false;
        if (const DocAnswer answer = applyOpenChanges(s, changes, options); !answer.ok)
            throw Error(kHdsyError, QStringLiteral("Save"), answer.reason);
    }
    // The contract side comes last before the commit, where a refusal can still undo the rest.
    if (anyContract) {
        CBusJSD component;
        component.ConfigA(s);
        QString refusal;
        if (!component.SetBalanceDetails(contracts.toString(-1), true, refusal))
            throw Error(kContractRefusal, QStringLiteral("合同"), refusal);
    }
    tx.commit();
    result.posted = true;
}

namespace {

int lastClosedOf(const Session& s)
{
    // A negative period from the system information counts as 0, none closed; without that
    // information the session's figure serves.
    return s.sysInfo ? qMax(0, s.sysInfo->LastClosedPeriod()) : s.lastClosedPeriod;
}

}  // namespace

std::optional<double> HdsyProposedRate(const Session& s, const QString& currency, const QDate& date)
{
    // Rates are stored per period, with the period number as text in cdate, so each date of a
    // period gets the same rate. A date outside the calendar has period 0 and no rate.
    const int period = date.isValid() ? s.calendar.periodOf(date) : 0;
    if (period == 0) return std::nullopt;
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT nflat FROM exch WHERE cexch_name = ? AND iType = 3 AND cdate = ?"),
        {currency, QString::number(period)});
    if (rs.isEmpty()) return std::nullopt;
    return rs.at(0, 0).toDouble();
}

QList<HdsyRateRow> HdsyRateRows(const Session& s, bool byAccount, const QDate& date)
{
    QList<HdsyRateRow> rows;
    // Both queries return account, name, currency and bcal in the same four places, so one loop
    // reads either; the currency grid has null accounts.
    const RecordSet rs =
        byAccount ? s.db->query(QStringLiteral("SELECT c.ccode, c.ccode_name, c.cexch_name, f.bcal FROM code c "
                                               "LEFT JOIN foreigncurrency f ON f.cexch_name = c.cexch_name "
                                               "WHERE c.cOther = ? AND c.cexch_name IS NOT NULL AND c.cexch_name <> '' "
                                               "ORDER BY c.ccode"),
                                {s.sysId()})
                  : s.db->query(QStringLiteral("SELECT NULL AS ccode, NULL AS ccode_name, cexch_name, bcal FROM "
                                               "foreigncurrency WHERE COALESCE(iotherused, 0) <> -1 ORDER BY cexch_name"));
    // The last runs, one grouped read for the whole grid.
    std::map<std::pair<QString, QString>, QDate> last;
    const RecordSet runs = s.db->query(
        QStringLiteral("SELECT %1 AS ccode, cExch_Name, MAX(dRegDate) AS dLast FROM Ap_Detail WHERE cProcStyle = '9M' "
                       "AND cFlag = ? GROUP BY %2cExch_Name")
            .arg(byAccount ? QStringLiteral("cCode") : QStringLiteral("NULL"),
                 byAccount ? QStringLiteral("cCode, ") : QString()),
        {s.sysId()});
    for (int r = 0; r < runs.recordCount(); ++r)
        last[{runs.at(r, 0).toString(), runs.at(r, 1).toString()}] = readDate(runs.at(r, 2).toString());
    std::map<QString, std::optional<double>> proposed;
    for (int r = 0; r < rs.recordCount(); ++r) {
        HdsyRateRow row;
        row.account = rs.at(r, 0).toString();
        row.accountName = rs.at(r, 1).toString();
        row.currency = rs.at(r, 2).toString();
        row.bcal = rs.at(r, 3).toBool();
        // The rate is looked up once per currency even if several accounts share it; a missing
        // rate is remembered too.
        auto p = proposed.find(row.currency);
        if (p == proposed.end()) p = proposed.emplace(row.currency, HdsyProposedRate(s, row.currency, date)).first;
        // A currency without a stored rate shows 0, which insertRows takes as 1 if it comes back
        // unchanged.
        row.rate = p->second.value_or(0);
        if (const auto it = last.find({row.account, row.currency}); it != last.end()) row.lastDate = it->second;
        rows << row;
    }
    return rows;
}

QDate HdsyDefaultDate(const Session& s)
{
    // The last day of the first open period, but not past the login date. With 5 closed that is
    // the end of period 6, or the login date if it lies earlier. The login date also serves if the
    // calendar has no such day.
    const QDate end = s.calendar.lastDay(lastClosedOf(s) + 1);
    return !end.isValid() || end > s.loginDate ? s.loginDate : end;
}

// The tests go from the date itself to the calendar, the start of the system, the closed periods
// and the login date, and the first that fails gives the text. The order matters: the period is
// compared with the closed ones only once it is known not to be 0.
HdsyDateAnswer CheckHdsyDate(const Session& s, const QDate& date)
{
    const auto refuse = [](const QString& text, bool select = true) { return HdsyDateAnswer{false, text, select}; };
    if (!date.isValid()) return refuse(QStringLiteral("计算日期非法！"));
    const int period = s.calendar.periodOf(date);
    if (period == 0) return refuse(QStringLiteral("计算日期应在本会计年度内！"));
    const QDate start = SystemStartDate(*s.db, s.sysId());
    // A start in another year sets no limit within this one.
    if (start.isValid() && start.year() == s.calendar.year()) {
        const QDate first = s.calendar.firstDay(start.month());
        if (first.isValid() && first > date)
            return refuse(QStringLiteral("计算日期应大于等于系统启用日期") + first.toString(QStringLiteral("yyyy-MM-dd")) +
                              QStringLiteral("！"),
                          false);
    }
    const int closed = lastClosedOf(s);
    if (period <= closed) return refuse(QStringLiteral("计算日期所在月已结账，请重新输入日期！"));
    // With 5 closed, 5 was refused above and 7 is refused here, so period 6 alone can be used.
    if (period != closed + 1) return refuse(QString::number(closed + 1) + QStringLiteral("月未结账,计算日期非法！"));
    if (date > s.loginDate) return refuse(QStringLiteral("计算日期应小于等于当前业务日期！"));
    return {};
}

}  // namespace arap
