// The queries of what is open for a write-off: from the views of open
// documents (the verification window's grids) and from the ledger itself
// (the automatic write-off). Conditions are filters whose values are
// bound; every logical name goes through the query's own column map, so a
// value is never read as SQL. Every order ends on type, number and line.
#include "platform/db/Db.h"
#include "platform/db/Dialect.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "verification/AutoWriteOff.h"
#include "verification/WriteOffBatch.h"

#include <QHash>
#include <QRegularExpression>

namespace arap {

namespace {

// Lists what is open on both sides of a write-off. getCloseRst and getCancelRst read views and
// check names against the two lists below, while getCloseRst2 and getCancelRst2 sum rows of
// Ap_Detail per document or line and translate names with ledgerColumn. AutoHxPartners totals both
// sides per partner in temporary tables and returns the partners open on both. In each query the
// SQL text and its bound values grow side by side, so a value has to be appended in the same order
// as its question mark appears in the text.
const QStringList kCloseColumns{
    "iID",       "cVouchType",  "cTypeName",   "cVouchID",    "ID",           "cDwCode",     "cDwName",     "cAuthID",
    "dVouchDate", "cExch_Name", "iExchRate",   "iType",        "bPrePay",     "iAmount",     "iAmount_f",
    "iRAmount",  "iRAmount_f",  "cDeptCode",   "cPerson",      "cSSCode",     "cSSName",     "cNoteNo",
    "cBank",     "cBankAccount", "cOrderNo",   "cContractID",  "cCode",       "cCCode",      "ccitem_class",
    "ccitemcode", "cDigest",    "cOperator",   "cCheckMan",    "cCancelMan",  "bStartFlag"};

// Limits what conditions and orders may name, not what comes back: getCancelRst selects v.* and so
// returns the view's columns whether or not they are listed here.
const QStringList kCancelColumns{
    "cVouchType", "cVouchID",  "ID",         "cInvCode",    "BalancesGUID", "dVouchDate", "cAccountPDate",
    "cDwCode",    "cDeptCode", "cPerson",    "cExch_Name",  "iExchRate",    "cSign",      "bPrePay",
    "iAmount",    "iAmount_f", "iRAmount",   "iRAmount_f",  "cDigest",      "cOrderNo",   "cPayCode",
    "cSSCode",    "cCode",     "cItem_Class", "cItemCode",  "cContractType", "cContractID", "dExpireDate",
    "cTypeName",  "cDwName",   "cAuthID",    "cDepName",    "cPersonName",  "cInvName",   "cSSName",
    "cContractName"};

// The column of the list of that name (compared without case), as the
// list spells it; empty when there is none.
QString known(const QStringList& columns, const QString& name)
{
    // What goes on into the SQL is the list's own string, so no part of the caller's spelling
    // reaches the statement.
    for (const QString& c : columns)
        if (c.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return c;
    return QString();
}

// Declared noreturn because the callers go on after it as if the column were found.
[[noreturn]] void noColumn(const QString& owner, const QString& name)
{
    throw Error(kReferError, owner, QStringLiteral("%1没有列[%2]").arg(owner, name));
}

// A layout's select list ("a, b, c"), each a column of the view.
QString selectList(const QString& owner, const QString& select, const std::function<QString(const QString&)>& column)
{
    // With the map of getCloseRst, "iid, CVOUCHID" becomes "v.iID, v.cVouchID". A part made of
    // blanks is not skipped by the split and is refused like an unknown name.
    QStringList out;
    for (const QString& part : select.split(u',', Qt::SkipEmptyParts)) {
        const QString c = column(part);
        if (c.isEmpty()) noColumn(owner, part.trimmed());
        out << c;
    }
    // An empty list, or one of commas alone, would leave a SELECT without columns; an empty order,
    // by contrast, is allowed in orderList.
    if (out.isEmpty()) noColumn(owner, select);
    return out.join(QStringLiteral(", "));
}

// A layout's order ("a, b desc"), each a column of the view with an
// optional direction; the tie-breakers follow. Nulls sort as the smallest
// value on both databases.
QString orderList(const QString& owner, const QString& order, const std::function<QString(const QString&)>& column,
                  const QStringList& last)
{
    // One name without blanks and at most one direction: "a desc" matches, "a b desc" does not.
    static const QRegularExpression item(QStringLiteral(R"(^\s*(\S+)(?:\s+(asc|desc))?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& part : order.split(u',', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = item.match(part);
        // A part that does not match is treated as an unknown column, so both cases end in the
        // same error.
        const QString c = m.hasMatch() ? column(m.captured(1)) : QString();
        if (c.isEmpty()) noColumn(owner, part.trimmed());
        const bool down = m.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        // "dVouchDate desc, iAmount" becomes "v.dVouchDate DESC NULLS LAST, v.iAmount ASC NULLS
        // FIRST"; a part without a direction sorts ascending.
        out << c + (down ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST"));
    }
    // Added even when the order already names the same column, where the repetition changes
    // nothing. With an empty order these are the whole ORDER BY, so the caller's list must not be
    // empty.
    for (const QString& c : last) out << c + QStringLiteral(" NULLS FIRST");
    return out.join(QStringLiteral(", "));
}

// The user's data rights on the side's partners and departments; "" none.
QString rights(const Session& s, const QString& idField, const QString& deptField)
{
    // Without s.pub the result is empty and andTerm adds nothing. The partner field differs by
    // source: the views carry cAuthID, the ledger queries take p.iid from partnerJoin.
    if (!s.pub) return QString();
    return s.pub->AuthCondition(s.isAp() ? QStringLiteral("Vendor") : QStringLiteral("Customer"), idField, deptField);
}

// The statement must already have a WHERE or HAVING condition to continue, which is why queries
// without a fixed one begin with WHERE 1 = 1. The term gets no brackets here, so one with an OR at
// its top level has to bring its own.
void andTerm(QString& sql, const QString& term)
{
    if (!term.isEmpty()) sql += QStringLiteral(" AND ") + term;
}

// The ledger's column a condition names: the counter document is the
// unit (a settlement bill or a bill), the view's names of the line's item
// and account are the row's own. Empty for a name the ledger lacks.
QString ledgerColumn(const QString& name)
{
    // Keys must be written in lower case, because the lookup lowers the name first. Several names
    // may lead to one column, as cVouchType and cCoVouchType do.
    static const QHash<QString, QString> columns{
        {"cvouchtype", "d.cCoVouchType"},  {"ccovouchtype", "d.cCoVouchType"}, {"cvouchid", "d.cCoVouchID"},
        {"ccovouchid", "d.cCoVouchID"},    {"dvouchdate", "d.dVouchDate"},     {"caccountpdate", "d.cAccountPDate"},
        {"cexch_name", "d.cExch_Name"},    {"cflag", "d.cFlag"},               {"cdwcode", "d.cDwCode"},
        {"cdeptcode", "d.cDeptCode"},      {"cperson", "d.cPerson"},           {"bprepay", "d.bPrePay"},
        {"corderno", "d.cOrderNo"},        {"ccontractid", "d.cContractID"},   {"cinvcode", "d.cInvCode"},
        {"citem_class", "d.cItem_Class"},  {"citemcode", "d.cItemCode"},       {"ccitem_class", "d.cItem_Class"},
        {"ccitemcode", "d.cItemCode"},     {"cdigest", "d.cDigest"},           {"cpaycode", "d.cPayCode"},
        {"csscode", "d.cSSCode"},          {"ccode", "d.cCode"},               {"cccode", "d.cCode"},
        {"iexchrate", "d.iExchRate"},      {"csign", "d.cSign"}};
    return columns.value(name.trimmed().toLower());
}

// Tells whether bills are settled line by line, which is the setting value 3. It is taken from
// sysInfo when the session has one, otherwise from AccInformation; an empty or any other value
// means by whole bill.
bool byLine(const Session& s)
{
    if (s.sysInfo) return s.sysInfo->ApHXStyle() == 3;
    const QVariant v = s.db->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = ? AND cName = ?"),
                                    {s.sysId(), QStringLiteral("ApHXStyle")});
    return v.toString().trimmed() == QLatin1String("3");
}

// The open amount of a ledger row in magnitudes: settlement lines by their
// kind, other units by their own direction, red rows reversed.
QString lineOpen(const Session& s, const QString& d)
{
    // The argument d is the alias with its dot, put before each column. The result is meant to be
    // summed: on the payables side, '49' rows with a debit of 100 and a credit of 70 leave 30
    // open. Receivables mirror this with '48', and the remaining types count the other way round.
    return s.isAp() ? QStringLiteral("CASE WHEN %1cCoVouchType = '49' THEN %1iDAmount_f - %1iCAmount_f "
                                     "ELSE %1iCAmount_f - %1iDAmount_f END").arg(d)
                    : QStringLiteral("CASE WHEN %1cCoVouchType = '48' THEN %1iCAmount_f - %1iDAmount_f "
                                     "ELSE %1iDAmount_f - %1iCAmount_f END").arg(d);
}

QString unitOpen(const Session& s)
{
    // A row with cSign 'F' is turned round so that its open amount comes out positive: on the
    // payables side a credit of -50 and no debit gives 0 - (-50) = 50.
    const QString other = s.isAp() ? QStringLiteral("CASE WHEN d.cSign = 'F' THEN d.iDAmount_f - d.iCAmount_f "
                                                     "ELSE d.iCAmount_f - d.iDAmount_f END")
                                   : QStringLiteral("CASE WHEN d.cSign = 'F' THEN d.iCAmount_f - d.iDAmount_f "
                                                     "ELSE d.iDAmount_f - d.iCAmount_f END");
    // Both texts go into one arg call, so neither is searched for place markers after it has been
    // inserted. The '4%' of the LIKE is left alone because no digit follows the percent sign.
    return QStringLiteral("CASE WHEN d.cCoVouchType LIKE '4%' THEN %1 ELSE %2 END").arg(lineOpen(s, QStringLiteral("d.")), other);
}

// What a settlement line posted as its own (the receipt's or payment's
// amount, or what a merge moved onto it).
QString linePosted(const Session& s)
{
    // Rows that merely settle the line count as 0. For payables a '49' row with a debit of 100
    // counts 100 and a '48' row with a debit of -40 counts 40. A 'BZ' row counts whatever its
    // sign, so -30 on a '49' line lowers the posted amount by 30.
    return s.isAp() ? QStringLiteral("CASE WHEN (d.cCoVouchType = '49' AND d.iDAmount_f > 0) OR (d.cCoVouchType = '48' "
                                     "AND d.iDAmount_f < 0) OR d.cProcStyle = 'BZ' THEN CASE WHEN d.cCoVouchType = '49' "
                                     "THEN d.iDAmount_f ELSE -d.iDAmount_f END ELSE 0 END")
                    : QStringLiteral("CASE WHEN (d.cCoVouchType = '48' AND d.iCAmount_f > 0) OR (d.cCoVouchType = '49' "
                                     "AND d.iCAmount_f < 0) OR d.cProcStyle = 'BZ' THEN CASE WHEN d.cCoVouchType = '48' "
                                     "THEN d.iCAmount_f ELSE -d.iCAmount_f END ELSE 0 END");
}

// What a bill posted as its own: its own rows and the processings that
// create or move open amounts.
QString unitPosted(const Session& s)
{
    const QString own = s.isAp() ? QStringLiteral("CASE WHEN d.cSign = 'F' THEN -d.iCAmount_f ELSE d.iCAmount_f END")
                                 : QStringLiteral("CASE WHEN d.cSign = 'F' THEN -d.iDAmount_f ELSE d.iDAmount_f END");
    // Keeps the posted amount apart from the open one. A payable with a credit of 200 and a later
    // write-off row with a debit of 50 has 150 open but 200 posted, and an amount condition is
    // tested against the 200.
    return QStringLiteral("CASE WHEN d.cCoVouchType LIKE '4%' THEN %1 ELSE CASE WHEN d.cProcStyle = d.cCoVouchType "
                          "OR d.cProcStyle IN ('BZ', 'XJ', '9I', '9J', '9C', 'TP') THEN %2 ELSE 0 END END")
        .arg(linePosted(s), own);
}

QString partnerJoin(const Session& s)
{
    // A left join, so ledger rows whose partner is missing stay in the sums. The partner code has
    // to be unique in its table, since a second match would count each ledger row twice.
    return s.isAp() ? QStringLiteral(" LEFT JOIN Vendor p ON p.cVenCode = d.cDwCode")
                    : QStringLiteral(" LEFT JOIN Customer p ON p.cCusCode = d.cDwCode");
}

// An amount condition on iAmount_f, the unit's posted amount, in the
// HAVING clause.
QString amountTerms(const Session& s, const ReferFilter& amount, const QString& posted, SqlParams& params,
                    const QString& owner)
{
    // The posted amount exists only per group, hence the SUM. The values are appended to params
    // here, so the call must follow the terms of the WHERE clause.
    const QString sum = QStringLiteral("SUM(%1)").arg(posted);
    return ReferFilterSql(
        amount, [&](const QString& name) { return name.compare(QLatin1String("iAmount_f"), Qt::CaseInsensitive) == 0 ? sum : QString(); },
        s.db->dialect(), params, owner);
}

}  // namespace

RecordSet cLsCancel::getCloseRst(const Session& s, const QString& select, const ReferFilter& condition,
                                 const QString& order) const
{
    const QString owner = QStringLiteral("getCloseRst");
    // An unknown name is passed back empty, without the "v." prefix, because emptiness is how the
    // callers recognise it.
    const auto column = [](const QString& name) {
        const QString c = known(kCloseColumns, name);
        return c.isEmpty() ? c : QStringLiteral("v.") + c;
    };
    const QString view = s.isAp() ? QStringLiteral("Ap_Hxjsd") : QStringLiteral("Ar_Hxjsd");
    SqlParams params;
    QString sql = QStringLiteral("SELECT %1 FROM %2 v WHERE 1 = 1").arg(selectList(owner, select, column), view);
    andTerm(sql, ReferFilterSql(condition, column, s.db->dialect(), params, owner));
    andTerm(sql, rights(s, QStringLiteral("v.cAuthID"), QStringLiteral("v.cDeptCode")));
    sql += QStringLiteral(" ORDER BY ") +
           orderList(owner, order, column, {QStringLiteral("v.cVouchType"), QStringLiteral("v.cVouchID"), QStringLiteral("v.ID")});
    return s.db->query(sql, params);
}

RecordSet cLsCancel::getCancelRst(const Session& s, const ReferFilter& condition, const QString& order) const
{
    const QString owner = QStringLiteral("getCancelRst");
    const bool line = byLine(s);
    // By line the view ending in _cancel3 is read, otherwise the one ending in _cancel1.
    const QString view = QStringLiteral("%1_cancel%2").arg(s.sysId(), line ? QStringLiteral("3") : QStringLiteral("1"));
    const auto column = [&](const QString& name) {
        // cDLCode comes from the joined sales documents and not from the view, and the payables
        // query has no such join, so there the name stays unknown.
        if (!s.isAp() && name.trimmed().compare(QLatin1String("cDLCode"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("A.cDLCode");
        const QString c = known(kCancelColumns, name);
        return c.isEmpty() ? c : QStringLiteral("v.") + c;
    };
    QString sql;
    if (s.isAp()) {
        sql = QStringLiteral("SELECT v.* FROM %1 v").arg(view);
    } else if (!line) {
        sql = QStringLiteral("SELECT v.*, A.cDLCode FROM %1 v LEFT JOIN (SELECT h.cSBVCode AS cSBVCode1, "
                             "h.cVouchType AS cVouchType1, h.cDLCode FROM SaleBillVouch h) A "
                             "ON A.cSBVCode1 = v.cVouchID AND A.cVouchType1 = v.cVouchType")
                  .arg(view);
    } else {
        // DISTINCT keeps equal rows of the subquery from repeating a bill line. A sales line
        // without a dispatch line has a null cInvCode1, matches nothing in the join and is still
        // returned, with cDLCode null.
        sql = QStringLiteral("SELECT v.*, A.cDLCode FROM %1 v LEFT JOIN (SELECT DISTINCT l.AutoID AS cSBVCode1, "
                             "h.cVouchType AS cVouchType1, dl.cDLCode, dls.cInvCode AS cInvCode1 FROM SaleBillVouch h "
                             "INNER JOIN SaleBillVouchs l ON l.SBVID = h.SBVID "
                             "LEFT JOIN dispatchlists dls ON dls.iDLsID = l.iDLsID "
                             "LEFT JOIN dispatchlist dl ON dl.DLID = dls.DLID) A "
                             "ON A.cSBVCode1 = v.ID AND A.cVouchType1 = v.cVouchType AND v.cInvCode = A.cInvCode1")
                  .arg(view);
    }
    SqlParams params;
    sql += QStringLiteral(" WHERE 1 = 1");
    andTerm(sql, ReferFilterSql(condition, column, s.db->dialect(), params, owner));
    // The settlement document's own type is never offered as a bill.
    sql += QStringLiteral(" AND v.cVouchType <> ? AND v.iRAmount_f > 0");
    // Its question mark stands behind those of the condition, so it is appended after
    // ReferFilterSql has added its values. The rights term that follows brings no values.
    params.emplace_back(cRPFlag);
    andTerm(sql, rights(s, QStringLiteral("v.cAuthID"), QStringLiteral("v.cDeptCode")));
    sql += QStringLiteral(" ORDER BY ") +
           orderList(owner, order, column,
                     {QStringLiteral("v.cVouchType"), QStringLiteral("v.cVouchID"), QStringLiteral("v.ID"),
                      QStringLiteral("v.BalancesGUID")});
    return s.db->query(sql, params);
}

RecordSet cLsCancel::getCloseRst2(const Session& s, const ReferFilter& condition, bool join,
                                  const ReferFilter& amount) const
{
    const QString owner = QStringLiteral("getCloseRst2");
    // With the join the date and the head account are the bill head's.
    const auto column = [join](const QString& name) {
        // The names that belong to the bill head have to be caught before ledgerColumn, which
        // would map the date and cCode to the ledger row. Without the join, cNoteNo, cBank and
        // cBankAccount are unknown.
        const QString key = name.trimmed().toLower();
        if (join && key == QLatin1String("dvouchdate")) return QStringLiteral("h.dVouchDate");
        if (join && key == QLatin1String("ccode")) return QStringLiteral("h.cCode");
        // Note number and bank data live on the head only.
        if (join && key == QLatin1String("cnoteno")) return QStringLiteral("h.cNoteNo");
        if (join && key == QLatin1String("cbank")) return QStringLiteral("h.cBank");
        if (join && key == QLatin1String("cbankaccount")) return QStringLiteral("h.cBankAccount");
        return ledgerColumn(key);
    };
    const Dialect& dialect = s.db->dialect();
    // The same source as in the column map, so the date shown, filtered and sorted by is one and
    // the same.
    const QString date = join ? QStringLiteral("h.dVouchDate") : QStringLiteral("d.dVouchDate");
    SqlParams params;
    // One row per partner, document and settlement line. Columns outside the grouping are reduced
    // by MAX, and only the open amount is summed.
    QString sql = QStringLiteral("SELECT d.cDwCode, d.cCoVouchType, d.cCoVouchID, MAX(%1) AS dVouchDate, "
                                 "MAX(d.cExch_Name) AS cExch_Name, MAX(d.iExchRate) AS iexchrate, "
                                 "MAX(COALESCE(d.bPrePay, 0)) AS bPrePay, CAST(SUM(%2) AS BIGINT) AS iRAmount_f, "
                                 "d.iCoClosesID AS ID FROM Ap_Detail d")
                      .arg(date, lineOpen(s, QStringLiteral("d.")));
    sql += partnerJoin(s);
    // The head through the line, so bills sharing a number are not mixed.
    if (join)
        sql += QStringLiteral(" LEFT JOIN Ap_CloseBills l ON l.ID = d.iCoClosesID LEFT JOIN Ap_CloseBill h ON h.iID = l.iID");
    sql += QStringLiteral(" WHERE d.cCoVouchType LIKE '4%' AND d.iFlag < 3 AND d.cFlag = ?");
    params.emplace_back(s.sysId());
    andTerm(sql, ReferFilterSql(condition, column, dialect, params, owner));
    andTerm(sql, rights(s, QStringLiteral("p.iid"), QStringLiteral("d.cDeptCode")));
    // A line settled in full sums to 0 and drops out here. The expression is repeated because
    // PostgreSQL does not accept a select alias in HAVING.
    sql += QStringLiteral(" GROUP BY d.cDwCode, d.cCoVouchType, d.cCoVouchID, d.iCoClosesID HAVING SUM(%1) > 0")
               .arg(lineOpen(s, QStringLiteral("d.")));
    andTerm(sql, amountTerms(s, amount, linePosted(s), params, owner));
    // Oldest first; on one date advances before the rest.
    sql += QStringLiteral(" ORDER BY MAX(%1) NULLS FIRST, MAX(COALESCE(d.bPrePay, 0)) DESC, d.cCoVouchType, "
                          "d.cCoVouchID, d.iCoClosesID NULLS FIRST, d.cDwCode NULLS FIRST")
               .arg(date);
    return s.db->query(sql, params);
}

RecordSet cLsCancel::getCancelRst2(const Session& s, const ReferFilter& condition, const ReferFilter& code,
                                   const ReferFilter& amount) const
{
    const QString owner = QStringLiteral("getCancelRst2");
    const auto column = ledgerColumn;
    const Dialect& dialect = s.db->dialect();
    const bool line = byLine(s);
    const QString open = unitOpen(s);
    SqlParams params;
    QString sql = QStringLiteral("SELECT d.cDwCode, d.cCoVouchType, d.cCoVouchID, MAX(d.dVouchDate) AS dVouchDate, ");
    // Both forms return the same columns, with typed nulls where a whole bill has no single line.
    // A bill whose lines have 60 and 40 open, with the same iCoClosesID, gives two rows by line
    // and otherwise one row of 100 with ID 0. Documents of the '4' types keep their settlement
    // line as ID in both.
    sql += line ? QStringLiteral("MAX(d.cInvCode) AS cInvCode, CASE WHEN d.cCoVouchType LIKE '4%' THEN d.iCoClosesID "
                                 "ELSE d.iBVid END AS ID, d.BalancesGUID AS balancesguid, ")
                : QStringLiteral("CAST(NULL AS TEXT) AS cInvCode, CASE WHEN d.cCoVouchType LIKE '4%' THEN d.iCoClosesID "
                                 "ELSE 0 END AS ID, CAST(NULL AS TEXT) AS balancesguid, ");
    sql += QStringLiteral("MAX(COALESCE(d.bPrePay, 0)) AS bPrePay, MAX(d.cExch_Name) AS cExch_Name, "
                          "MAX(d.cDeptCode) AS cDeptCode, MAX(d.cPerson) AS cPerson, MAX(d.cDigest) AS cDigest, "
                          "MAX(d.iExchRate) AS iexchrate, CAST(SUM(%1) AS BIGINT) AS iRAmount_f FROM Ap_Detail d")
               .arg(open);
    sql += partnerJoin(s);
    // Joined for the sort by due date; missing credit days count as 0. A bill of day 10 with 30
    // credit days sorts as day 40, behind one of day 35 without terms.
    sql += QStringLiteral(" LEFT JOIN PayCondition pc ON pc.cPayCode = d.cPayCode");
    sql += QStringLiteral(" WHERE d.iFlag < 3 AND d.cFlag = ?");
    params.emplace_back(s.sysId());
    andTerm(sql, ReferFilterSql(condition, column, dialect, params, owner));
    andTerm(sql, rights(s, QStringLiteral("p.iid"), QStringLiteral("d.cDeptCode")));
    // Every column used in the ID expression above has to be in the grouping, so the two must be
    // changed together.
    const QString groups = line ? QStringLiteral("d.cDwCode, d.cCoVouchType, d.cCoVouchID, d.iBVid, d.iCoClosesID, d.BalancesGUID")
                                : QStringLiteral("d.cDwCode, d.cCoVouchType, d.cCoVouchID, d.iCoClosesID");
    sql += QStringLiteral(" GROUP BY %1 HAVING SUM(%2) > 0").arg(groups, open);
    // Tested on the whole group and not in the WHERE clause, where it would remove single rows and
    // distort the open amount: with 200 under one account and -50 under another, filtering rows by
    // the first would show 200 instead of 150.
    andTerm(sql, ReferFilterSql(
                     code,
                     [](const QString& name) {
                         return name.trimmed().compare(QLatin1String("cCode"), Qt::CaseInsensitive) == 0
                                    ? QStringLiteral("MAX(d.cCode)")
                                    : QString();
                     },
                     dialect, params, owner));
    andTerm(sql, amountTerms(s, amount, unitPosted(s), params, owner));
    // Earliest due first (date plus the terms' credit days); on one due
    // date ordinary bills before receipts used as bills.
    sql += QStringLiteral(" ORDER BY %1 NULLS FIRST, CASE WHEN d.cCoVouchType LIKE '4%' THEN 1 ELSE 0 END, "
                          "d.cCoVouchType, d.cCoVouchID, %2, d.cDwCode NULLS FIRST")
               .arg(dialect.addDays(QStringLiteral("MAX(d.dVouchDate)"), QStringLiteral("COALESCE(MAX(pc.iPayCreDays), 0)")),
                    line ? QStringLiteral("d.iBVid NULLS FIRST, d.iCoClosesID NULLS FIRST, d.BalancesGUID NULLS FIRST")
                         : QStringLiteral("d.iCoClosesID NULLS FIRST"));
    return s.db->query(sql, params);
}

// Returns each partner with its open settlement total and its open bill total. The temporary
// tables stay on the connection after the call and are dropped at the start of the next run.
RecordSet AutoHxPartners(const Session& s, const AutoHxConditions& c)
{
    const QString owner = QStringLiteral("AutoWriteOff");
    const Dialect& dialect = s.db->dialect();
    const auto closeColumn = [](const QString& name) {
        const QString col = known(kCloseColumns, name);
        return col.isEmpty() ? col : QStringLiteral("v.") + col;
    };
    const auto cancelColumn = [](const QString& name) {
        const QString col = known(kCancelColumns, name);
        return col.isEmpty() ? col : QStringLiteral("v.") + col;
    };
    // One text serves both statements, since both views are given the alias v.
    const QString rightsTerm = rights(s, QStringLiteral("v.cAuthID"), QStringLiteral("v.cDeptCode"));
    // Left from the last run on this connection. The tables are made
    // empty and filled by one grouped statement each: PostgreSQL prepares
    // no CREATE ... AS with bound values.
    s.db->exec(QStringLiteral("DROP TABLE IF EXISTS HxTmp1"));
    s.db->exec(QStringLiteral("DROP TABLE IF EXISTS HxTmp2"));
    s.db->exec(QStringLiteral("CREATE TEMP TABLE HxTmp1 (cDwCode1 TEXT, iRAmount_f1 BIGINT)"));
    s.db->exec(QStringLiteral("CREATE TEMP TABLE HxTmp2 (cDwCode2 TEXT, iRAmount_f2 BIGINT)"));

    SqlParams p1;
    QString sql = QStringLiteral("INSERT INTO HxTmp1 (cDwCode1, iRAmount_f1) SELECT v.cDwCode, SUM(v.iRAmount_f) "
                                 "FROM %1_Hxjsd v WHERE 1 = 1")
                      .arg(s.isAp() ? QStringLiteral("Ap") : QStringLiteral("Ar"));
    andTerm(sql, ReferFilterSql(c.settle, closeColumn, dialect, p1, owner));
    andTerm(sql, rightsTerm);
    // Tested on the partner's total: open amounts of 100 and -100 cancel out and the partner is
    // left out.
    sql += QStringLiteral(" GROUP BY v.cDwCode HAVING SUM(v.iRAmount_f) > 0");
    s.db->exec(sql, p1);

    // A parameter list of its own for the second statement. The by-line view is read whatever
    // byLine would say, and just the totals per partner are taken from it.
    SqlParams p2;
    sql = QStringLiteral("INSERT INTO HxTmp2 (cDwCode2, iRAmount_f2) SELECT v.cDwCode, SUM(v.iRAmount_f) "
                         "FROM %1_cancel3 v WHERE 1 = 1")
              .arg(s.sysId());
    andTerm(sql, ReferFilterSql(c.bills, cancelColumn, dialect, p2, owner));
    sql += QStringLiteral(" AND v.cVouchType <> ?");
    // Stands between the values of the two filters, exactly as its question mark stands between
    // their terms.
    p2.emplace_back(c.settleType);
    andTerm(sql, ReferFilterSql(c.billCode, cancelColumn, dialect, p2, owner));
    andTerm(sql, rightsTerm);
    sql += QStringLiteral(" GROUP BY v.cDwCode HAVING SUM(v.iRAmount_f) > 0");
    s.db->exec(sql, p2);

    // The inner join keeps partners found in both tables: with A at 100 and 80, and B at 50 with
    // no open bills, only A is returned. Rows with a null partner code match nothing and drop out.
    return s.db->query(QStringLiteral("SELECT a.cDwCode1, a.iRAmount_f1, b.iRAmount_f2 FROM HxTmp1 a "
                                      "INNER JOIN HxTmp2 b ON a.cDwCode1 = b.cDwCode2 ORDER BY a.cDwCode1"));
}

}  // namespace arap
