#include "reports/StandardReports.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "reports/ReportDrill.h"
#include "reports/StdReportSums.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <map>

namespace arap {

using stdreports::Sql;

namespace {

const QString kSource = QStringLiteral("StandardReports");

QString kindWord(StdReportKind kind)
{
    switch (kind) {
    case StdReportKind::Total: return QStringLiteral("总账表");
    case StdReportKind::Balance: return QStringLiteral("余额表");
    case StdReportKind::Detail: return QStringLiteral("明细账");
    case StdReportKind::Statement: return QStringLiteral("对账单");
    }
    return {};
}

QString authDigits(StdReportKind kind)
{
    switch (kind) {
    case StdReportKind::Total: return QStringLiteral("060201");
    case StdReportKind::Balance: return QStringLiteral("060204");
    case StdReportKind::Detail: return QStringLiteral("060202");
    case StdReportKind::Statement: return QStringLiteral("060203");
    }
    return {};
}

// The code and name columns, the detail columns and the three amount
// blocks with their second block.
const QStringList& dataColumns()
{
    static const QStringList cols = [] {
        QStringList c{QStringLiteral("cDwCode"), QStringLiteral("cDwName"), QStringLiteral("cDwAbbName"),
                      QStringLiteral("cDeptCode"), QStringLiteral("cDepName"), QStringLiteral("cPerson"),
                      QStringLiteral("cPersonName"), QStringLiteral("cInvCode"), QStringLiteral("cInvName"),
                      QStringLiteral("cDwCCode"), QStringLiteral("cDwCName"), QStringLiteral("cDwDCode"),
                      QStringLiteral("cDCName"), QStringLiteral("cHDwCode"), QStringLiteral("cHDwName"),
                      QStringLiteral("cHDptCode"), QStringLiteral("cHDepName"), QStringLiteral("cHPsnCode"),
                      QStringLiteral("cHPersonName"), QStringLiteral("cInvCCode"), QStringLiteral("cInvCName"),
                      QStringLiteral("cCode"), QStringLiteral("cCode_Name"), QStringLiteral("cCancelNo"),
                      QStringLiteral("cItem_Class"), QStringLiteral("cItem_Name"), QStringLiteral("cItemCode"),
                      QStringLiteral("cItemName"), QStringLiteral("cContractType"), QStringLiteral("cContractTypeName"),
                      QStringLiteral("iMonth"), QStringLiteral("dDate"), QStringLiteral("vType"), QStringLiteral("vid"),
                      QStringLiteral("dgst"), QStringLiteral("cSysId"), QStringLiteral("cPzid"),
                      QStringLiteral("cContractID"), QStringLiteral("rate"), QStringLiteral("price")};
        for (const char* b : {"qc", "jf", "df", "ye"})
            for (const char* p : {"", "_f", "_s"}) c << QLatin1String(b) + QLatin1String(p);
        for (const char* b : {"jf", "df", "ye"})
            for (const char* p : {"", "_f", "_s"}) c << QLatin1String(b) + QLatin1String(p) + u'2';
        return c;
    }();
    return cols;
}

int colIndex(const QString& name)
{
    static const QHash<QString, int> at = [] {
        QHash<QString, int> h;
        const QStringList& c = dataColumns();
        for (int i = 0; i < c.size(); ++i) h.insert(c.at(i).toLower(), i);
        return h;
    }();
    return at.value(name.toLower(), -1);
}

// What a grouping column groups by: the view's code, name and short-name
// expressions and the columns they are shown in. A fixed list: the
// definition's group column never reaches the statement as text.
struct GroupBy {
    const char* key;
    const char* codeExpr;
    const char* nameExpr;
    const char* abbExpr;
    const char* codeCol;
    const char* nameCol;
    const char* abbCol;
};

constexpr GroupBy kGroups[] = {
    {"cdwcode", "v.cDwCode", "v.cDwName", "v.cDwAbbName", "cDwCode", "cDwName", "cDwAbbName"},
    {"cdeptcode", "v.cDeptCode", "v.cDepName", nullptr, "cDeptCode", "cDepName", nullptr},
    {"cperson", "v.cPerson", "v.cPersonName", nullptr, "cPerson", "cPersonName", nullptr},
    {"cinvcode", "v.cInvCode", "v.cInvName", nullptr, "cInvCode", "cInvName", nullptr},
    {"cdwccode", "v.cDwCCode", "v.cDwCName", nullptr, "cDwCCode", "cDwCName", nullptr},
    {"cdwdcode", "v.cDwDCode", "v.cDCName", nullptr, "cDwDCode", "cDCName", nullptr},
    {"chdwcode", "v.cHDwCode", "v.cHDwName", nullptr, "cHDwCode", "cHDwName", nullptr},
    {"chdptcode", "v.cHDptCode", "v.cHDepName", nullptr, "cHDptCode", "cHDepName", nullptr},
    {"chpsncode", "v.cHPsnCode", "v.cHPersonName", nullptr, "cHPsnCode", "cHPersonName", nullptr},
    {"cinvccode", "v.cInvCCode", "v.cInvCName", nullptr, "cInvCCode", "cInvCName", nullptr},
    {"ccode", "v.cCode", "(SELECT MAX(k.ccode_name) FROM code k WHERE k.ccode = v.cCode)", nullptr, "cCode",
     "cCode_Name", nullptr},
};

const GroupBy& groupOf(const RptFormat& format)
{
    for (const RptColumn& c : format.cols) {
        if (c.TpyGroup != 2) continue;
        for (const GroupBy& g : kGroups)
            if (c.Name.compare(QLatin1String(g.key), Qt::CaseInsensitive) == 0) return g;
    }
    return kGroups[0];
}

// The filter items that narrow the rows, and the view column each reads;
// classes and accounts take the codes below them too.
struct ItemColumn {
    const char* item;
    const char* column;
    bool below;
};

constexpr ItemColumn kItems[] = {
    {"cdwcode", "v.cDwCode", false},     {"chdwcode", "v.cHDwCode", false},   {"cdwccode", "v.cDwCCode", true},
    {"cdwdcode", "v.cDwDCode", true},    {"cdeptcode", "v.cDeptCode", false}, {"chdptcode", "v.cHDptCode", false},
    {"cperson", "v.cPerson", false},     {"chpsncode", "v.cHPsnCode", false}, {"cinvcode", "v.cInvCode", false},
    {"cinvccode", "v.cInvCCode", true},  {"ccode", "v.cCode", true},          {"cexch_name", "v.cExch_Name", false},
    {"citem_class", "v.cItem_Class", false}, {"citemcode", "v.cItemCode", false},
    {"ccontracttype", "v.cContractType", false},
};

QString endText(const QVariant& v)
{
    if (RptFilterItem::isEmpty(v)) return {};
    if (v.metaType().id() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString().trimmed();
}

QString optionOf(const RptFilter& f, const char* name)
{
    const RptFilterItem* i = f.itemByName(QLatin1String(name));
    return i ? endText(i->varValue) : QString();
}

// The months or dates the report covers.
struct Span {
    bool byDate = false;
    int m1 = 1;
    int m2 = 12;
    QDate d1;
    QDate d2;
};

int monthOf(const QVariant& v, int fallback)
{
    if (RptFilterItem::isEmpty(v)) return fallback;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? int(d) : fallback;
}

QDate dateOf(const QVariant& v)
{
    if (RptFilterItem::isEmpty(v)) return {};
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().trimmed(), Qt::ISODate);
}

Span spanOf(const Session& s, const RptFilter& f, StdReportKind kind)
{
    Span span;
    const int login = s.calendar.periodOf(s.loginDate);
    span.m1 = span.m2 = login > 0 ? login : 1;
    if (const RptFilterItem* m = f.itemByName(QStringLiteral("iMonth"))) {
        span.m1 = monthOf(m->varValue, span.m1);
        span.m2 = monthOf(m->varValue2, span.m1);
    }
    const int lowest = kind == StdReportKind::Statement ? 0 : 1;
    span.m1 = qBound(lowest, span.m1, 12);
    span.m2 = qBound(span.m1, span.m2, 12);
    if (kind == StdReportKind::Detail || kind == StdReportKind::Statement) {
        if (const RptFilterItem* d = f.itemByName(QStringLiteral("dDate"))) {
            const QDate a = dateOf(d->varValue);
            const QDate b = dateOf(d->varValue2);
            if (a.isValid() && b.isValid()) {
                span.byDate = true;
                span.d1 = a;
                span.d2 = b;
            }
        }
    }
    return span;
}

QString dateText(const QDate& d) { return d.toString(Qt::ISODate); }

// What the options add to the posted rows: the unaudited invoices and
// other documents, the unaudited receipts or payments, and the rows of the
// partner's related partner on the other side (shown in the second block
// when the layout is split).
struct Extras {
    bool unaudited = false;
    bool unchecked = false;
    bool goods = false;  // goods sent (AR) or received (AP), not invoiced
    bool related = false;
    bool split = false;
    bool any() const { return unaudited || unchecked || goods || related; }
};

Extras extrasOf(const RptFilter& f, bool ap)
{
    Extras e;
    e.goods = optionOf(f, ap ? "zangu" : "Out") == QStringLiteral("包含");
    e.unaudited = optionOf(f, "UnVerify") == QStringLiteral("包含");
    e.unchecked = optionOf(f, "uncheck") == QStringLiteral("包含");
    e.related = optionOf(f, "codw") == QStringLiteral("包含");
    // The same flag the column formats read, so the figures stand where
    // the format shows them.
    e.split = e.related && StdReportLayoutFlags(f).split;
    return e;
}


// The columns the reports read from a row, in the order every source of
// rows lists them; the first fourteen are the partner's.
constexpr const char* kRowCols[] = {
    "cDwCode",   "cDwName",    "cDwAbbName",   "cDwCCode",   "cDwCName",      "cHDwCode",   "cHDwName",
    "cDwDCode",  "cDCName",    "cHDptCode",    "cHDepName",  "cHPsnCode",     "cHPersonName", "cAuthID",
    "cDeptCode", "cDepName",   "cPerson",      "cPersonName", "cInvCode",     "cInvName",   "cInvCCode",
    "cInvCName", "cCode",      "cExch_Name",   "cItem_Class", "cItemCode",    "cContractType", "cProcStyle",
    "iFlag",     "iPeriod",    "dRegDate",     "Auto_ID",    "cVouchType",    "cVouchID",   "cTypeName",
    "cDigest",   "cFlag",      "cPZID",        "cContractID", "iExchRate",    "cCoVouchType", "cCoVouchID",
    "iDAmount",  "iDAmount_f", "iDAmount_s",   "iCAmount",   "iCAmount_f",    "iCAmount_s", "rel"};
constexpr int kPartnerCols = 14;

// The row columns (lower-cased) the ledger table holds itself.
const QSet<QString> kLedgerCols{
    QStringLiteral("cdwcode"),     QStringLiteral("cdeptcode"),   QStringLiteral("cperson"),    QStringLiteral("cinvcode"),
    QStringLiteral("ccode"),       QStringLiteral("cexch_name"),  QStringLiteral("citem_class"), QStringLiteral("citemcode"),
    QStringLiteral("ccontracttype"), QStringLiteral("cprocstyle"), QStringLiteral("iflag"),     QStringLiteral("iperiod"),
    QStringLiteral("dregdate"),    QStringLiteral("auto_id"),     QStringLiteral("cvouchtype"),  QStringLiteral("cvouchid"),
    QStringLiteral("cdigest"),     QStringLiteral("cflag"),       QStringLiteral("cpzid"),      QStringLiteral("ccontractid"),
    QStringLiteral("iexchrate"),   QStringLiteral("ccovouchtype"), QStringLiteral("ccovouchid"), QStringLiteral("idamount"),
    QStringLiteral("idamount_f"),  QStringLiteral("idamount_s"),  QStringLiteral("icamount"),   QStringLiteral("icamount_f"),
    QStringLiteral("icamount_s")};

// The row column of a lower-cased name.
QString columnOf(const QString& lower)
{
    for (const char* c : kRowCols)
        if (QString::fromLatin1(c).toLower() == lower) return QString::fromLatin1(c);
    return lower;
}

// "expr AS column, ..." over the row columns the report reads (names
// lower-cased in `read`; every column when it is empty); a column the map
// leaves out is read as it stands from the alias.
QString selectList(const QString& alias, const QHash<QString, QString>& exprs, const QSet<QString>& read = {})
{
    QStringList out;
    for (const char* c : kRowCols) {
        const QString name = QLatin1String(c);
        if (!read.isEmpty() && !read.contains(name.toLower())) continue;
        const auto it = exprs.constFind(name);
        out << (it != exprs.constEnd() ? *it : alias + u'.' + name) + QStringLiteral(" AS ") + name;
    }
    return out.join(QStringLiteral(", "));
}

const QString kNullText = QStringLiteral("CAST(NULL AS TEXT)");

// The period of a date by the session's calendar: 0 before the year, one
// past the last period after it.
Sql periodOf(const Session& s, const QString& column)
{
    const AccountCalendar cal = s.calendar.isEmpty() ? AccountCalendar(s.loginDate.year()) : s.calendar;
    Sql out{QStringLiteral("CASE")};
    for (int p = 1; p <= cal.periodCount(); ++p) {
        out.text += QStringLiteral(" WHEN %1 < ? THEN %2").arg(column).arg(p - 1);
        out.params.push_back(dateText(cal.firstDay(p)));
    }
    out.text += QStringLiteral(" WHEN %1 < ? THEN %2 ELSE %3 END").arg(column).arg(cal.periodCount()).arg(cal.periodCount() + 1);
    out.params.push_back(dateText(cal.yearEnd().addDays(1)));
    return out;
}

// One plain select of rows: the row columns as expressions over "d", the
// table or view it reads and its condition. Kept flat (no window, no
// nested union) so the report's conditions reach each table's indexes.
struct Arm {
    QHash<QString, QString> exprs;
    QString from;
    QString where;
};

// The posted rows and the unaudited documents of a side: invoices debit on
// AR and credit on AP, other documents by their direction, receipts or
// payments in the counter column (the other kind negated), each dated and
// put in a period by its document date; on our own side also the open
// part of the goods sent or received and not invoiced yet, as an invoice
// would stand.
QList<Arm> sideArms(bool ap, const Extras& e, bool own, bool table)
{
    // The ledger table itself where no column of the view's joins is read:
    // the view's joins keep its rows as they are, and PostgreSQL plans the
    // table alone far sooner.
    QList<Arm> arms{{{{QStringLiteral("rel"), QStringLiteral("0")}},
                     table ? QStringLiteral("Ap_Detail d")
                           : (ap ? QStringLiteral("Ap_DetailVend d") : QStringLiteral("Ap_DetailCust d")),
                     table ? QStringLiteral("d.cFlag = %1").arg(ap ? QStringLiteral("'AP'") : QStringLiteral("'AR'"))
                           : QString()}};
    const QString side = ap ? QStringLiteral("'AP'") : QStringLiteral("'AR'");
    const auto doc = [&](const QString& debit, const QString& credit) {
        QHash<QString, QString> m;
        for (const char* c : {"cCode", "cItem_Class", "cItemCode", "cContractType", "cProcStyle", "cDigest", "cPZID",
                              "cContractID"})
            m.insert(QLatin1String(c), kNullText);
        m.insert(QStringLiteral("cExch_Name"), QStringLiteral("d.cexch_name"));
        m.insert(QStringLiteral("iFlag"), QStringLiteral("0"));
        m.insert(QStringLiteral("iPeriod"), QStringLiteral("?period"));
        m.insert(QStringLiteral("Auto_ID"), QStringLiteral("0"));
        m.insert(QStringLiteral("dRegDate"), QStringLiteral("d.dVouchDate"));
        m.insert(QStringLiteral("cFlag"), side);
        m.insert(QStringLiteral("iExchRate"), QStringLiteral("CAST(NULL AS DOUBLE PRECISION)"));
        m.insert(QStringLiteral("cCoVouchType"), QStringLiteral("d.cVouchType"));
        m.insert(QStringLiteral("cCoVouchID"), QStringLiteral("d.cVouchID"));
        m.insert(QStringLiteral("rel"), QStringLiteral("0"));
        for (const char* suffix : {"", "_f", "_s"}) {
            const QString sfx = QLatin1String(suffix);
            m.insert(QStringLiteral("iDAmount") + sfx, debit.isEmpty() ? QStringLiteral("0") : debit.arg(sfx));
            m.insert(QStringLiteral("iCAmount") + sfx, credit.isEmpty() ? QStringLiteral("0") : credit.arg(sfx));
        }
        return m;
    };
    const QString unaudited = QStringLiteral("COALESCE(d.cCheckMan, '') = ''");
    if (e.unaudited) {
        const QString plain = QStringLiteral("d.iAmount%1");
        arms << Arm{ap ? doc({}, plain) : doc(plain, {}),
                    ap ? QStringLiteral("Ap_PurBillVend d") : QStringLiteral("Ap_SalBillCust d"),
                    unaudited + (ap ? QStringLiteral(" AND COALESCE(d.iNetLock, 0) = 0")
                                    : QStringLiteral(" AND COALESCE(d.cInvalider, '') = ''"))};
        arms << Arm{doc(QStringLiteral("CASE WHEN d.bD_c = 1 THEN d.iAmount%1 ELSE 0 END"),
                        QStringLiteral("CASE WHEN d.bD_c = 1 THEN 0 ELSE d.iAmount%1 END")),
                    ap ? QStringLiteral("Ap_VouchVend d") : QStringLiteral("Ap_VouchCust d"), unaudited};
    }
    if (own && e.goods) {
        const QString plain = QStringLiteral("d.iAmount%1");
        arms << Arm{ap ? doc({}, plain) : doc(plain, {}),
                    ap ? QStringLiteral("V_InNotBalance d") : QStringLiteral("V_OutNotBalance d"), QString()};
    }
    if (e.unchecked) {
        const QString bill = QStringLiteral("CASE WHEN d.cVouchType = '%1' THEN d.iAmount%2 ELSE 0 - d.iAmount%2 END")
                                 .arg(ap ? QStringLiteral("49") : QStringLiteral("48"), QStringLiteral("%1"));
        arms << Arm{ap ? doc(bill, {}) : doc({}, bill),
                    ap ? QStringLiteral("Ap_CloseVend d") : QStringLiteral("Ap_CloseCust d"), unaudited};
    }
    return arms;
}

// The rows the report reads: the side's, and with the related partners
// the other side's rows of the partner each of ours names, under ours.
QList<Sql> sourceOf(const Session& s, const Extras& e, const QSet<QString>& read)
{
    const bool ap = s.isAp();
    const QString p = ap ? QStringLiteral("Ven") : QStringLiteral("Cus");
    const QString cls = ap ? QStringLiteral("VC") : QStringLiteral("CC");
    const QString table = ap ? QStringLiteral("Vendor") : QStringLiteral("Customer");
    const QHash<QString, QString> partner{
        {QStringLiteral("cDwCode"), QStringLiteral("p.c%1Code").arg(p)},
        {QStringLiteral("cDwName"), QStringLiteral("p.c%1Name").arg(p)},
        {QStringLiteral("cDwAbbName"), QStringLiteral("p.c%1AbbName").arg(p)},
        {QStringLiteral("cDwCCode"), QStringLiteral("p.c%1Code").arg(cls)},
        {QStringLiteral("cDwCName"), QStringLiteral("pc.c%1Name").arg(cls)},
        {QStringLiteral("cHDwCode"), QStringLiteral("p.c%1HeadCode").arg(p)},
        {QStringLiteral("cHDwName"), QStringLiteral("ph.c%1Name").arg(p)},
        {QStringLiteral("cDwDCode"), QStringLiteral("p.cDCCode")},
        {QStringLiteral("cDCName"), QStringLiteral("pd.cDCName")},
        {QStringLiteral("cHDptCode"), QStringLiteral("p.c%1Depart").arg(p)},
        {QStringLiteral("cHDepName"), QStringLiteral("pdp.cDepName")},
        {QStringLiteral("cHPsnCode"), QStringLiteral("p.c%1PPerson").arg(p)},
        {QStringLiteral("cHPersonName"), QStringLiteral("pps.cPersonName")},
        {QStringLiteral("cAuthID"), QStringLiteral("p.iid")},
        {QStringLiteral("rel"), QStringLiteral("1")}};
    Q_ASSERT(partner.size() == kPartnerCols + 1);
    const QString joins = QStringLiteral(
                              " INNER JOIN %1 p ON p.%2 = d.cDwCode LEFT JOIN %1Class pc ON pc.c%3Code = p.c%3Code "
                              "LEFT JOIN %1 ph ON ph.c%4Code = p.c%4HeadCode LEFT JOIN DistrictClass pd ON pd.cDCCode = p.cDCCode "
                              "LEFT JOIN Department pdp ON pdp.cDepCode = p.c%4Depart "
                              "LEFT JOIN Person pps ON pps.cPersonCode = p.c%4PPerson")
                              .arg(table, ap ? QStringLiteral("cRelCustomer") : QStringLiteral("cRelVendor"), cls, p);
    // Whether the rows read need no column the ledger table lacks (on a
    // related partner's row the partner's columns are the partner table's).
    const auto tableOnly = [&](bool related) {
        if (s.db->isSqlite()) return false;
        for (const QString& c : read)
            if (c != QLatin1String("rel") && !kLedgerCols.contains(c) && !(related && partner.contains(columnOf(c))))
                return false;
        return true;
    };
    QList<Arm> arms = sideArms(ap, e, true, tableOnly(false));
    if (e.related)
        for (Arm a : sideArms(!ap, e, false, tableOnly(true))) {
            for (auto it = partner.constBegin(); it != partner.constEnd(); ++it) a.exprs.insert(it.key(), it.value());
            a.from += joins;
            arms << a;
        }
    QList<Sql> out;
    for (const Arm& a : arms) {
        Sql one;
        QString list = selectList(QStringLiteral("d"), a.exprs, read);
        if (list.contains(QStringLiteral("?period"))) {
            const Sql period = periodOf(s, QStringLiteral("d.dVouchDate"));
            list.replace(QStringLiteral("?period"), period.text);
            one.params = period.params;
        }
        one.text = QStringLiteral("SELECT %1 FROM %2").arg(list, a.from);
        if (!a.where.isEmpty()) one.text += QStringLiteral(" WHERE ") + a.where;
        out << one;
    }
    return out;
}

// The rows of the report under the filter: a common table "b" of the
// rows with their group, the opening flag and the signed amounts (and,
// with the options, "rel": 1 on a related partner's row).
struct Base {
    QString sql;
    SqlParams params;
    // With the options, the same select over each source of rows apart
    // (no "b AS"): the totals group each by itself first.
    QList<Sql> arms;
    // Where the totals take the partners' names when the sources leave
    // them out.
    stdreports::Names names;
};

Base baseOf(const Session& s, const RptFilter& f, const GroupBy& g, const Span& span, const Extras& extras,
            bool rows)
{
    const bool ap = s.isAp();
    const auto signedOf = [ap](const char* suffix) {
        const QString d = QStringLiteral("COALESCE(v.iDAmount%1, 0)").arg(QLatin1String(suffix));
        const QString c = QStringLiteral("COALESCE(v.iCAmount%1, 0)").arg(QLatin1String(suffix));
        return ap ? c + QStringLiteral(" - ") + d : d + QStringLiteral(" - ") + c;
    };
    Base b;
    QString open;
    SqlParams openParams;
    SqlParams whereParams;
    QStringList where{QStringLiteral("v.iFlag < 3")};
    if (span.byDate) {
        open = QStringLiteral("CASE WHEN v.iPeriod = 0 OR v.dRegDate < ? THEN 1 ELSE 0 END");
        openParams.push_back(dateText(span.d1));
        where << QStringLiteral("(v.iPeriod = 0 OR v.dRegDate <= ?)");
        whereParams.push_back(dateText(span.d2));
    } else {
        open = QStringLiteral("CASE WHEN v.iPeriod < ? THEN 1 ELSE 0 END");
        openParams.push_back(span.m1);
        where << QStringLiteral("v.iPeriod <= ?");
        whereParams.push_back(span.m2);
    }
    for (const ItemColumn& ic : kItems) {
        const RptFilterItem* item = f.itemByName(QLatin1String(ic.item));
        if (!item) continue;
        const QString a = endText(item->varValue);
        const QString z = item->range ? endText(item->varValue2) : QString();
        const QString col = QLatin1String(ic.column);
        if (!a.isEmpty() && a == z && !ic.below) {
            // One code: an equality the planner estimates as such.
            where << col + QStringLiteral(" = ?");
            whereParams.push_back(a);
        } else if (!a.isEmpty() && !z.isEmpty()) {
            where << col + QStringLiteral(" >= ?");
            whereParams.push_back(a);
            where << (ic.below ? QStringLiteral("SUBSTR(%1, 1, LENGTH(?)) <= ?").arg(col) : col + QStringLiteral(" <= ?"));
            if (ic.below) whereParams.push_back(z);
            whereParams.push_back(z);
        } else if (!a.isEmpty()) {
            where << (ic.below ? QStringLiteral("SUBSTR(%1, 1, LENGTH(?)) = ?").arg(col) : col + QStringLiteral(" = ?"));
            if (ic.below) whereParams.push_back(a);
            whereParams.push_back(a);
        } else if (!z.isEmpty()) {
            where << (ic.below ? QStringLiteral("SUBSTR(%1, 1, LENGTH(?)) <= ?").arg(col) : col + QStringLiteral(" <= ?"));
            if (ic.below) whereParams.push_back(z);
            whereParams.push_back(z);
        }
    }
    // Red-letter offsets left out on request.
    if (optionOf(f, "cIncHPDC") == QStringLiteral("不包含"))
        where << QStringLiteral("COALESCE(v.cProcStyle, '') <> '9N'");
    if (s.pub) {
        const QString rights = s.pub->AuthCondition(ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                                    QStringLiteral("v.cAuthID"), QStringLiteral("v.cDeptCode"));
        if (!rights.isEmpty()) where << QLatin1Char('(') + rights + QLatin1Char(')');
    }
    // Each source apart on PostgreSQL groups its rows by the partner alone
    // and the totals name each partner once: the names are the partner
    // table's in every source.
    const bool namesAfter = extras.any() && !rows && !s.db->isSqlite() && g.codeCol == QLatin1String("cDwCode");
    if (namesAfter)
        b.names = ap ? stdreports::Names{QStringLiteral("LEFT JOIN Vendor n ON n.cVenCode = x.g"), QStringLiteral("n.cVenName"),
                                         QStringLiteral("n.cVenAbbName")}
                     : stdreports::Names{QStringLiteral("LEFT JOIN Customer n ON n.cCusCode = x.g"),
                                         QStringLiteral("n.cCusName"), QStringLiteral("n.cCusAbbName")};
    // Without the options the view itself, which the planner knows best.
    QList<Sql> sources{Sql{ap ? QStringLiteral("Ap_DetailVend") : QStringLiteral("Ap_DetailCust")}};
    if (extras.any()) {
        // Only the columns read: each one more is a look-up per row.
        QSet<QString> read{QStringLiteral("iflag"), QStringLiteral("iperiod"), QStringLiteral("rel")};
        if (rows)
            for (const char* c : {"dregdate", "auto_id", "cvouchtype", "cvouchid", "ctypename", "cdigest", "cflag", "cpzid",
                                  "ccontractid", "iexchrate", "ccovouchtype", "ccovouchid", "cprocstyle"})
                read << QLatin1String(c);
        if (optionOf(f, "cIncHPDC") == QStringLiteral("不包含")) read << QStringLiteral("cprocstyle");
        if (s.pub) read << QStringLiteral("cauthid") << QStringLiteral("cdeptcode");
        for (const char* amount : {"iDAmount", "iCAmount"})
            for (const char* suffix : {"", "_f", "_s"}) read << (QLatin1String(amount) + QLatin1String(suffix)).toLower();
        for (const char* col : {g.codeCol, namesAfter ? nullptr : g.nameCol, namesAfter ? nullptr : g.abbCol})
            if (col && QLatin1String(col) != QLatin1String("cCode_Name")) read << QString::fromLatin1(col).toLower();
        for (const ItemColumn& ic : kItems)
            if (const RptFilterItem* item = f.itemByName(QLatin1String(ic.item)))
                if (!endText(item->varValue).isEmpty() || (item->range && !endText(item->varValue2).isEmpty()))
                    read << QString::fromLatin1(ic.column).mid(2).toLower();
        sources = sourceOf(s, extras, read);
    }
    // Every partner row has its partner: the plain column keeps the
    // planner's estimate of the groups; other groups may be empty.
    const QString code = g.codeCol == QLatin1String("cDwCode")
                             ? QLatin1String(g.codeExpr)
                             : QStringLiteral("COALESCE(%1, '')").arg(QLatin1String(g.codeExpr));
    const QString name = namesAfter ? kNullText : QLatin1String(g.nameExpr);
    const QString abb = g.abbExpr && !namesAfter ? QLatin1String(g.abbExpr) : kNullText;
    const auto over = [&](const Sql& source) {
        Sql one{QStringLiteral(
                    "SELECT %1 AS g, %2 AS gn, %3 AS ga, %4 AS bo, v.iPeriod, %10"
                    "COALESCE(v.iDAmount, 0) AS d, COALESCE(v.iDAmount_f, 0) AS d_f, COALESCE(v.iDAmount_s, 0) AS d_s, "
                    "COALESCE(v.iCAmount, 0) AS c, COALESCE(v.iCAmount_f, 0) AS c_f, COALESCE(v.iCAmount_s, 0) AS c_s, "
                    "%5 AS a, %6 AS a_f, %7 AS a_s FROM %8 v WHERE %9")
                    .arg(code, name, abb, open, signedOf(""), signedOf("_f"), signedOf("_s"),
                         source.text, where.join(QStringLiteral(" AND ")),
                         // The row columns only where rows are listed.
                         (rows ? QStringLiteral("v.Auto_ID, v.dRegDate, v.cVouchType, v.cVouchID, v.cTypeName, v.cDigest, "
                                                "v.cFlag, v.cPZID, v.cContractID, v.iExchRate, v.cCoVouchType, v.cCoVouchID, "
                                                "v.cProcStyle, ")
                               : QString())
                             + (extras.any() ? QStringLiteral("v.rel AS rel, ") : QString())),
                openParams};
        one.params.insert(one.params.end(), source.params.begin(), source.params.end());
        one.params.insert(one.params.end(), whereParams.begin(), whereParams.end());
        return one;
    };
    Sql all{QStringLiteral("(")};
    for (const Sql& source : sources) {
        if (all.text.size() > 1) all.text += QStringLiteral(" UNION ALL ");
        all += source;
    }
    all.text += u')';
    const Sql body = over(extras.any() ? all : sources.first());
    b.sql = QStringLiteral("b AS (") + body.text + u')';
    b.params = body.params;
    if (extras.any())
        for (const Sql& source : sources) b.arms << over(Sql{u'(' + source.text + u')', source.params});
    return b;
}

// Amount figures of a block: local, foreign, quantity.
struct Fig {
    Money m;
    Money f;
    double q = 0;
    Fig& operator+=(const Fig& o)
    {
        m += o.m;
        f += o.f;
        q += o.q;
        return *this;
    }
    Fig operator-(const Fig& o) const { return {m - o.m, f - o.f, q - o.q}; }
    bool isZero() const { return m.isZero() && f.isZero() && std::fabs(q) < 1e-9; }
};

Fig figOf(const RecordSet& rs, int r, int local)
{
    return {rs.at(r, local).toMoney(), rs.at(r, local + 1).toMoney(), rs.at(r, local + 2).toDouble()};
}

// Debit, credit (of the related partners apart in a split layout) and the
// signed movement of a set of rows.
struct Sums {
    Fig d;
    Fig c;
    Fig a;
    Fig d2;
    Fig c2;
    // A row's figures, in the second block when it is a related
    // partner's row of a split layout.
    static Sums of(const Fig& d, const Fig& c, const Fig& a, bool second)
    {
        return second ? Sums{{}, {}, a, d, c} : Sums{d, c, a, {}, {}};
    }
    Sums& operator+=(const Sums& o)
    {
        d += o.d;
        c += o.c;
        a += o.a;
        d2 += o.d2;
        c2 += o.c2;
        return *this;
    }
    bool isZero() const { return d.isZero() && c.isZero() && a.isZero() && d2.isZero() && c2.isZero(); }
    // The debit and credit blocks (the second block with the split layout).
    void put(RptRow& r, bool split) const;
};

class RowMaker {
public:
    RowMaker(const GroupBy& g, const std::function<void(RptRow&&)>& sink) : m_group(g), m_sink(sink) {}

    RptRow start(RptRowKind kind, const QString& code, const QString& name, const QString& abb) const
    {
        RptRow r;
        r.kind = kind;
        r.values.resize(size_t(dataColumns().size()));
        set(r, QLatin1String(m_group.codeCol), code);
        set(r, QLatin1String(m_group.nameCol), name);
        if (m_group.abbCol) set(r, QLatin1String(m_group.abbCol), abb);
        return r;
    }
    static void set(RptRow& r, const QString& col, RptValue v)
    {
        const int i = colIndex(col);
        if (i >= 0) r.values[size_t(i)] = std::move(v);
    }
    static void text(RptRow& r, const QString& col, const QString& t)
    {
        if (!t.isEmpty()) set(r, col, t);
    }
    // A block: "jf", "jf_f", "jf_s" (the second block: suffix "2").
    static void block(RptRow& r, const char* prefix, const Fig& v, const char* suffix = "")
    {
        const QString p = QLatin1String(prefix);
        const QString s = QLatin1String(suffix);
        set(r, p + s, v.m);
        set(r, p + QStringLiteral("_f") + s, v.f);
        if (std::fabs(v.q) > 1e-9) set(r, p + QStringLiteral("_s") + s, v.q);
    }
    static void price(RptRow& r, Money amount, double quantity)
    {
        if (std::fabs(quantity) > 1e-9) set(r, QStringLiteral("price"), double(amount.units()) / Money::kScale / quantity);
    }
    void put(RptRow&& r) const { m_sink(std::move(r)); }

private:
    const GroupBy& m_group;
    const std::function<void(RptRow&&)>& m_sink;
};

void Sums::put(RptRow& r, bool split) const
{
    RowMaker::block(r, "jf", d);
    RowMaker::block(r, "df", c);
    if (!split) return;
    RowMaker::block(r, "jf", d2, "2");
    RowMaker::block(r, "df", c2, "2");
}

// The grouped statement of the balance table and the total table over
// "b", by group and month (month 0 holds the opening rows), with the base
// it reads.
std::pair<Base, QString> summarySql(const Session& s, const RptFilter& f, const GroupBy& g, const Span& span,
                                    StdReportKind kind)
{
    const Extras extras = extrasOf(f, s.isAp());
    Base b = baseOf(s, f, g, span, extras, false);
    // A split layout keeps the related partners' rows apart.
    const QString rel = extras.split ? QStringLiteral("rel") : QStringLiteral("0");
    const QString byRel = extras.split ? QStringLiteral(", rel") : QString();
    const bool total = kind == StdReportKind::Total;
    // The total table by group and month (month 0 the opening); the
    // balance table by group alone, the movement and the signed opening side
    // by side.
    const QString sql =
        total ? QStringLiteral("WITH %1 SELECT g, MAX(gn), MAX(ga), CASE WHEN bo = 1 THEN 0 ELSE iPeriod END AS p, "
                               "CAST(SUM(d) AS BIGINT), CAST(SUM(d_f) AS BIGINT), SUM(d_s), "
                               "CAST(SUM(c) AS BIGINT), CAST(SUM(c_f) AS BIGINT), SUM(c_s), %2 "
                               "FROM b GROUP BY g, CASE WHEN bo = 1 THEN 0 ELSE iPeriod END%3 ORDER BY 1, 4")
                    .arg(b.sql, rel, byRel)
              : QStringLiteral("WITH %1 SELECT g, MAX(gn), MAX(ga), 0 AS p, "
                               "CAST(SUM(CASE WHEN bo = 0 THEN d END) AS BIGINT), "
                               "CAST(SUM(CASE WHEN bo = 0 THEN d_f END) AS BIGINT), SUM(CASE WHEN bo = 0 THEN d_s END), "
                               "CAST(SUM(CASE WHEN bo = 0 THEN c END) AS BIGINT), "
                               "CAST(SUM(CASE WHEN bo = 0 THEN c_f END) AS BIGINT), SUM(CASE WHEN bo = 0 THEN c_s END), "
                               "CAST(SUM(CASE WHEN bo = 1 THEN a END) AS BIGINT), "
                               "CAST(SUM(CASE WHEN bo = 1 THEN a_f END) AS BIGINT), SUM(CASE WHEN bo = 1 THEN a_s END), %2 "
                               "FROM b GROUP BY g%3 ORDER BY g")
                    .arg(b.sql, rel, byRel);
    return {std::move(b), sql};
}

// The balance table and the total table from that statement.
void computeSummary(const Session& s, const RptFilter& f, const GroupBy& g, const Span& span, StdReportKind kind,
                    const RowMaker& out)
{
    const Extras extras = extrasOf(f, s.isAp());
    const bool total = kind == StdReportKind::Total;
    const bool ap = s.isAp();
    const auto [b, sql] = summarySql(s, f, g, span, kind);
    const RecordSet rs = extras.any() ? stdreports::SumsOverSources(*s.db, b.sql, b.arms, sql, b.names) : s.db->query(sql, b.params);
    const bool dropZero = optionOf(f, "includezero") == QStringLiteral("否");
    Fig grandOpen;
    Sums grand;
    bool any = false;
    int r = 0;
    while (r < rs.recordCount()) {
        const QString code = rs.at(r, 0).toString();
        QString name;
        QString abb;
        Fig open;
        std::map<int, Sums> months;  // movement by month (the balance table: 1)
        for (; r < rs.recordCount() && rs.at(r, 0).toString() == code; ++r) {
            if (name.isEmpty()) name = rs.at(r, 1).toString();
            if (abb.isEmpty()) abb = rs.at(r, 2).toString();
            const int p = rs.at(r, 3).toInt();
            const Fig d = figOf(rs, r, 4);
            const Fig c = figOf(rs, r, 7);
            // The balance's sign is the side's.
            const Fig a = ap ? c - d : d - c;
            const bool second = rs.at(r, total ? 10 : 13).toInt() == 1;
            if (!total) {
                open += figOf(rs, r, 10);  // signed as the side's balance
                months[1] += Sums::of(d, c, a, second);
            } else if (p == 0) {
                open += a;
            } else {
                months[p] += Sums::of(d, c, a, second);
            }
        }
        Sums all;
        for (const auto& [m, sums] : months) all += sums;
        if (dropZero && open.isZero() && all.isZero()) continue;
        any = true;
        Fig ye = open;
        ye += all.a;
        if (total) {
            Fig running = open;
            for (int m = span.m1; m <= span.m2; ++m) {
                const Sums mv = months.count(m) ? months.at(m) : Sums{};
                RptRow row = out.start(RptRowKind::Data, code, name, abb);
                RowMaker::set(row, QStringLiteral("iMonth"), double(m));
                RowMaker::block(row, "qc", running);
                running += mv.a;
                mv.put(row, extras.split);
                RowMaker::block(row, "ye", running);
                RowMaker::price(row, running.m, running.q);
                out.put(std::move(row));
            }
            RptRow sub = out.start(RptRowKind::Subtotal, code, QStringLiteral("小计"), QString());
            RowMaker::block(sub, "qc", open);
            all.put(sub, extras.split);
            RowMaker::block(sub, "ye", ye);
            out.put(std::move(sub));
        } else {
            RptRow row = out.start(RptRowKind::Data, code, name, abb);
            RowMaker::block(row, "qc", open);
            all.put(row, extras.split);
            RowMaker::block(row, "ye", ye);
            RowMaker::price(row, ye.m, ye.q);
            out.put(std::move(row));
        }
        grandOpen += open;
        grand += all;
    }
    if (kind == StdReportKind::Balance && any) {
        Fig ye = grandOpen;
        ye += grand.a;
        RptRow row = out.start(RptRowKind::Total, QStringLiteral("合计"), QString(), QString());
        RowMaker::block(row, "qc", grandOpen);
        grand.put(row, extras.split);
        RowMaker::block(row, "ye", ye);
        out.put(std::move(row));
    }
}

// The type and number a row of the detail ledger or statement is listed
// under: a document's own row by the document; a processing's row (a
// write-off, a transfer, an offset ...) by the processing's kind and the
// document it settles, a cash discount as "现金折扣". The side letter is
// the code's own, never a user's text.
QString namedRow(const QString& letter)
{
    return QStringLiteral(
               "CASE WHEN COALESCE(cProcStyle, cVouchType) = cVouchType THEN cTypeName "
               "ELSE COALESCE((SELECT y.cTypeName FROM Ap_VouchType y WHERE y.cTypeCode = "
               "CASE WHEN cVouchType = '9O' THEN cVouchType ELSE cProcStyle END AND y.cFlag LIKE '%%1%' LIMIT 1), cTypeName) END, "
               "CASE WHEN COALESCE(cProcStyle, cVouchType) = cVouchType THEN cVouchID ELSE COALESCE(cCoVouchID, cVouchID) END")
        .arg(letter);
}

// The detail ledger and the statement: per group the opening row, then the
// rows with their running balance (a window sum over the group), then the
// group's total. The statement's settlement view lists each document with
// its open balance followed by the rows that settled it.
void computeDetail(const Session& s, const RptFilter& f, const GroupBy& g, const Span& span, StdReportKind kind,
                   const RowMaker& out)
{
    const Extras extras = extrasOf(f, s.isAp());
    const Base b = baseOf(s, f, g, span, extras, true);
    const bool statement = kind == StdReportKind::Statement;
    const QString mode = optionOf(f, "dzmode");
    const bool settle = statement && (mode == QStringLiteral("回款") || mode == QStringLiteral("付款"));
    const bool dropZero = optionOf(f, "includezero") == QStringLiteral("否");
    // Opening rows first (k 0), then the period's rows; a settlement lists
    // by the document each row settles, the document's own row first.
    const QString docKey = QStringLiteral("COALESCE(cCoVouchType, cVouchType)");
    const QString docId = QStringLiteral("COALESCE(cCoVouchID, cVouchID)");
    // Added rows share numbers (documents have none in the ledger): they
    // are numbered once, by day, ledger number, related rows last, type
    // and number, so the running balance and the rows keep one order.
    const QString seq = extras.any() ? QStringLiteral("seq") : QStringLiteral("Auto_ID");
    const QString order = settle ? QStringLiteral("g, k, dk, ck, ci, own DESC, dRegDate, %1").arg(seq)
                                 : QStringLiteral("g, k, dRegDate, %1").arg(seq);
    const QString rel = extras.any() ? QStringLiteral("rel") : QStringLiteral("0");
    const QString seqCols =
        extras.any() ? QStringLiteral(", ROW_NUMBER() OVER (ORDER BY dRegDate, Auto_ID, rel, cVouchType, cVouchID, d, c) AS seq")
                     : QString();
    const QString sql =
        QStringLiteral(
            "WITH %1, u AS ("
            "SELECT g, MAX(gn) AS gn, MAX(ga) AS ga, 0 AS k, CAST(NULL AS TEXT) AS dRegDate, 0 AS Auto_ID, "
            "CAST(NULL AS TEXT) AS cTypeName, CAST(NULL AS TEXT) AS cVouchID, CAST(NULL AS TEXT) AS cDigest, "
            "CAST(NULL AS TEXT) AS cFlag, CAST(NULL AS TEXT) AS cPZID, CAST(NULL AS TEXT) AS cContractID, "
            "CAST(NULL AS DOUBLE PRECISION) AS iExchRate, '' AS ck, '' AS ci, 0 AS own, 0 AS rel, "
            "CAST(0 AS BIGINT) AS d, CAST(0 AS BIGINT) AS d_f, CAST(0 AS DOUBLE PRECISION) AS d_s, "
            "CAST(0 AS BIGINT) AS c, CAST(0 AS BIGINT) AS c_f, CAST(0 AS DOUBLE PRECISION) AS c_s, "
            "CAST(SUM(a) AS BIGINT) AS a, CAST(SUM(a_f) AS BIGINT) AS a_f, CAST(SUM(a_s) AS DOUBLE PRECISION) AS a_s%7 "
            "FROM b WHERE bo = 1 GROUP BY g "
            "UNION ALL "
            "SELECT g, gn, ga, 1, dRegDate, Auto_ID, %12, cDigest, cFlag, cPZID, cContractID, "
            "iExchRate, COALESCE(%2, ''), COALESCE(%3, ''), "
            "CASE WHEN cVouchType = cCoVouchType AND cVouchID = cCoVouchID THEN 1 ELSE 0 END, %6, "
            "d, d_f, CAST(d_s AS DOUBLE PRECISION), c, c_f, CAST(c_s AS DOUBLE PRECISION), a, a_f, "
            "CAST(a_s AS DOUBLE PRECISION)%8 FROM b WHERE bo = 0), "
            "u2 AS (SELECT u.*, %9 AS dk FROM u), "
            "w AS (SELECT u2.*, "
            "SUM(a) OVER (PARTITION BY g ORDER BY %4 ROWS UNBOUNDED PRECEDING) AS r, "
            "SUM(a_f) OVER (PARTITION BY g ORDER BY %4 ROWS UNBOUNDED PRECEDING) AS r_f, "
            "SUM(a_s) OVER (PARTITION BY g ORDER BY %4 ROWS UNBOUNDED PRECEDING) AS r_s, %10, "
            "%11 AS nz FROM u2) "
            "SELECT g, gn, ga, k, dRegDate, cTypeName, cVouchID, cDigest, cFlag, cPZID, cContractID, iExchRate, own, "
            "d, d_f, d_s, c, c_f, c_s, a, a_f, a_s, CAST(r AS BIGINT), CAST(r_f AS BIGINT), r_s, "
            "CAST(o AS BIGINT), CAST(o_f AS BIGINT), o_s, rel FROM w %5 ORDER BY %4")
            .arg(b.sql, docKey, docId, order, dropZero ? QStringLiteral("WHERE nz <> 0") : QString(), rel,
                 extras.any() ? QStringLiteral(", 0 AS seq") : QString(), seqCols,
                 // Each window only where it is read: the document's first
                 // day and open balance for the settlement, the group's
                 // size for dropping zero groups.
                 settle ? QStringLiteral("MIN(dRegDate) OVER (PARTITION BY g, k, ck, ci)") : QStringLiteral("CAST(NULL AS TEXT)"),
                 settle ? QStringLiteral("SUM(a) OVER (PARTITION BY g, k, ck, ci) AS o, SUM(a_f) OVER (PARTITION BY g, k, "
                                         "ck, ci) AS o_f, SUM(a_s) OVER (PARTITION BY g, k, ck, ci) AS o_s")
                        : QStringLiteral("0 AS o, 0 AS o_f, 0 AS o_s"),
                 dropZero ? QStringLiteral("SUM(ABS(a) + ABS(a_f) + ABS(d) + ABS(c)) OVER (PARTITION BY g)") : QStringLiteral("1"),
                 namedRow(s.letter()));
    const RecordSet rs = s.db->query(sql, b.params);
    // The running balance of the detail ledger stands in the first block,
    // the statement's in the second.
    const char* yeSuffix = statement ? "2" : "";
    int r = 0;
    while (r < rs.recordCount()) {
        const QString code = rs.at(r, 0).toString();
        const QString name = rs.at(r, 1).toString();
        const QString abb = rs.at(r, 2).toString();
        Fig open;
        if (rs.at(r, 3).toInt() == 0) {
            open = figOf(rs, r, 19);
            ++r;
        }
        RptRow first = out.start(RptRowKind::Data, code, name, abb);
        RowMaker::text(first, QStringLiteral("dgst"), QStringLiteral("期初余额"));
        RowMaker::block(first, "ye", open, yeSuffix);
        out.put(std::move(first));
        Sums all;
        Fig ye = open;
        for (; r < rs.recordCount() && rs.at(r, 0).toString() == code; ++r) {
            const Sums m =
                Sums::of(figOf(rs, r, 13), figOf(rs, r, 16), figOf(rs, r, 19), extras.split && rs.at(r, 28).toInt() == 1);
            all += m;
            ye = figOf(rs, r, 22);
            RptRow row = out.start(RptRowKind::Data, code, name, abb);
            RowMaker::set(row, QStringLiteral("dDate"), QDate::fromString(rs.at(r, 4).toString().left(10), Qt::ISODate));
            RowMaker::text(row, QStringLiteral("vType"), rs.at(r, 5).toString());
            RowMaker::text(row, QStringLiteral("vid"), rs.at(r, 6).toString());
            RowMaker::text(row, QStringLiteral("dgst"), rs.at(r, 7).toString());
            RowMaker::text(row, QStringLiteral("cSysId"), rs.at(r, 8).toString());
            RowMaker::text(row, QStringLiteral("cPzid"), rs.at(r, 9).toString());
            RowMaker::text(row, QStringLiteral("cContractID"), rs.at(r, 10).toString());
            if (!rs.at(r, 11).isNull()) RowMaker::set(row, QStringLiteral("rate"), rs.at(r, 11).toDouble());
            m.put(row, extras.split);
            RowMaker::price(row, m.d.m + m.c.m + m.d2.m + m.c2.m, m.d.q + m.c.q + m.d2.q + m.c2.q);
            if (!settle) {
                RowMaker::block(row, "ye", ye, yeSuffix);
            } else if (rs.at(r, 12).toInt() == 1) {
                // The document's own row: its open balance.
                RowMaker::block(row, "ye", figOf(rs, r, 25), yeSuffix);
            }
            out.put(std::move(row));
        }
        Fig closing = open;
        closing += all.a;
        RptRow sub = out.start(RptRowKind::Subtotal, code, name, abb);
        RowMaker::text(sub, QStringLiteral("dgst"), QStringLiteral("小计"));
        all.put(sub, extras.split);
        RowMaker::block(sub, "ye", closing, yeSuffix);
        out.put(std::move(sub));
    }
}

}  // namespace

QString StdReportName(Side side, StdReportKind kind)
{
    return QStringLiteral("应") + (side == Side::AP ? QStringLiteral("付") : QStringLiteral("收")) + kindWord(kind);
}

QString StdReportAuthId(Side side, StdReportKind kind) { return sideText(side) + authDigits(kind); }

std::optional<StdReport> StdReportOf(const QString& name)
{
    for (Side side : {Side::AR, Side::AP})
        for (StdReportKind kind :
             {StdReportKind::Total, StdReportKind::Balance, StdReportKind::Detail, StdReportKind::Statement})
            if (name.trimmed().compare(StdReportName(side, kind), Qt::CaseInsensitive) == 0) return StdReport{side, kind};
    return std::nullopt;
}

QList<stdreports::Sql> StdSummaryStatements(const Session& session, StdReport report, const RptFilter& filter,
                                            const RptFormat& format)
{
    Session s = session;
    s.side = report.side;
    const auto [b, sql] = summarySql(s, filter, groupOf(format), spanOf(s, filter, report.kind), report.kind);
    if (!extrasOf(filter, s.isAp()).any()) return {Sql{sql, b.params}};
    return stdreports::SumsStatements(*s.db, b.sql, b.arms, sql, b.names);
}

QStringList StdLedgerData::columns() const { return dataColumns(); }

void StdLedgerData::compute(const Session& session, const RptFilter& filter, const RptFormat& format,
                            const std::function<void(RptRow&&)>& sink)
{
    if (!session.db) throw Error(5, kSource, QStringLiteral("没有打开的账套。"));
    // The side is the report's, whatever side the login runs.
    Session s = session;
    s.side = m_report.side;
    const GroupBy& g = groupOf(format);
    const Span span = spanOf(s, filter, m_report.kind);
    const RowMaker out(g, sink);
    if (m_report.kind == StdReportKind::Total || m_report.kind == StdReportKind::Balance)
        computeSummary(s, filter, g, span, m_report.kind, out);
    else
        computeDetail(s, filter, g, span, m_report.kind, out);
}

void RegisterStandardReportSources(RptSources& sources)
{
    for (Side side : {Side::AR, Side::AP})
        for (StdReportKind kind :
             {StdReportKind::Total, StdReportKind::Balance, StdReportKind::Detail, StdReportKind::Statement})
            sources.add(StdReportName(side, kind), [side, kind] { return std::make_shared<StdLedgerData>(side, kind); });
}

}  // namespace arap
