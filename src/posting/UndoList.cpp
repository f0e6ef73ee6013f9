/*
 * Builds the list of processings that can still be undone and undoes one marked row of it.
 * UndoListRows runs one query per kind, over the note history or over the ledger grouped by
 * processing, then turns each record into a display row with its amount and names looked up in
 * code. The row carries the type's name, which undoCodeOfTypeName turns back into the processing
 * code. UndoMarkedRow takes that code and the processing number, locks the partners, calls
 * UndoAccrual or CancelProc, and answers with an outcome instead of raising Error.
 */
#include "posting/UndoList.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Guards.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "posting/PostingQueries.h"
#include "posting/UndoEngine.h"

#include <QHash>
#include <vector>

namespace arap {

namespace {

// The document numbers of a processing as read, sorted and joined by ", ".
QString documentNumbers(const QString& joined)
{
    // Trimming comes before the blank and duplicate removal because the database compares the
    // untrimmed values: "0007 ,0003,0007" has three distinct parts but becomes "0003, 0007".
    // Sorting here also gives a fixed order where GROUP_CONCAT is used, which is called without
    // one.
    QStringList numbers = joined.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& n : numbers) n = n.trimmed();
    numbers.removeAll(QString());
    numbers.sort();
    numbers.removeDuplicates();
    return numbers.join(QStringLiteral(", "));
}

struct KindText {
    UndoKind kind;
    const char* text;
};
// The array order is the order in which undoKindTexts offers the kinds, and undoKindOf searches
// the same table, so a text offered there is found again. The texts are UTF-8 and have to be read
// with fromUtf8.
const KindText kKinds[] = {
    {UndoKind::WriteOff, "核销"}, {UndoKind::BadDebt, "坏账处理"}, {UndoKind::Transfer, "转账"},
    {UndoKind::Exchange, "汇兑损益"}, {UndoKind::Note, "票据处理"}, {UndoKind::Merge, "并账"},
};

// The name of a code, read once per list.
class Names {
public:
    // Keeps a reference to the session, so an instance must not outlive it. The statement takes
    // the code as its single bound value.
    Names(const Session& s, QString sql) : m_s(s), m_sql(std::move(sql)) {}
    QString of(const QString& code)
    {
        if (code.isEmpty()) return QString();
        auto it = m_known.constFind(code);
        if (it != m_known.constEnd()) return *it;
        const QVariant v = m_s.db->scalar(m_sql, {code});
        // An unknown code or a null name is stored as an empty string too, so a code without a
        // name also costs one query per list.
        return *m_known.insert(code, v.isValid() && !v.isNull() ? v.toString() : QString());
    }

private:
    const Session& m_s;
    QString m_sql;
    QHash<QString, QString> m_known;
};

// The %1 inside the LIKE pattern is filled by arg with a letter, so 'R' gives '%R%' and matches a
// cFlag that contains R. The code itself stays a bound value.
QString typeNameSql() { return QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode = ? AND cFlag LIKE '%%1%' LIMIT 1"); }

}  // namespace

QStringList undoKindTexts(const Session& s)
{
    QStringList out;
    for (const KindText& k : kKinds)
        if (k.kind != UndoKind::BadDebt || !s.isAp()) out << QString::fromUtf8(k.text);
    return out;
}

std::optional<UndoKind> undoKindOf(const QString& text)
{
    for (const KindText& k : kKinds)
        if (text.trimmed() == QString::fromUtf8(k.text)) return k.kind;
    return std::nullopt;
}

// Both queries return their first ten columns in the same order (code, number, date, two amounts,
// type, document, partner, department, person), so the loop below reads either by the same index.
// A column added to one must keep these positions in the other.
RecordSet UndoListRows(const Session& s, const UndoListCondition& c)
{
    const QString side = s.sysId();
    const bool ap = s.isAp();
    const int closed = closedPeriodOf(s, side);
    const bool note = c.kind == UndoKind::Note;
    // Columns of the rows the condition names: the ledger's, or the note's.
    const QString row = note ? QStringLiteral("n.") : QStringLiteral("d.");
    QString where;
    SqlParams params;
    // Adds a condition and its value together. The placeholders are bound by position, so calls
    // must follow the order of the text, and the values of the fixed WHERE part (side, closed
    // period) must be pushed before the first call.
    const auto add = [&](const QString& term, const SqlValue& v) {
        where += term;
        params.push_back(v);
    };
    // The operator's data rights, on the partner's iid: the partner table is
    // joined only when they limit anything.
    const QString rights = s.pub ? s.pub->AuthCondition(ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                                        QStringLiteral("p.iid"), row + QStringLiteral("cDeptCode"))
                                 : QString();
    const QString partnerTable =
        rights.isEmpty() ? QString()
                         : (ap ? QStringLiteral(" LEFT JOIN Vendor p ON %1cDwCode = p.cVenCode")
                               : QStringLiteral(" LEFT JOIN Customer p ON %1cDwCode = p.cCusCode"))
                               .arg(row);
    QString sql;
    if (note) {
        sql = QStringLiteral("SELECT s.cProcStyle, s.cCancelNo, s.dDate, s.iAmount, s.iIntrest, n.cVouchType, n.cVouchID, "
                             "n.cDwCode, n.cDeptCode, n.cPerson FROM Ap_Note_Sub s INNER JOIN Ap_Note n ON n.cLink = s.cLink") +
              partnerTable + QStringLiteral(" WHERE s.cPZID IS NULL AND n.cFlag = ?");
        params.push_back(side);
        // From the first day of the last closed period.
        if (closed > 0) add(QStringLiteral(" AND s.dDate >= ?"), s.calendar.firstDay(closed).toString(Qt::ISODate));
    } else {
        QString codes;
        QString amounts = QStringLiteral("NULL, NULL");
        QString bound = QStringLiteral(" AND d.iPeriod > ?");
        QString group = QStringLiteral(" GROUP BY d.cProcStyle, d.cCancelNo");
        QString agg = QStringLiteral("MAX");
        // Each case picks the processing codes, the one or two sums that the amount is later made
        // from, and further row conditions. A kind with a single sum fills the second column with
        // NULL to keep the column positions.
        switch (c.kind) {
        case UndoKind::WriteOff:
            codes = QStringLiteral("'9P'");
            amounts = ap ? QStringLiteral("CAST(SUM(d.iDAmount) AS BIGINT), NULL") : QStringLiteral("CAST(SUM(d.iCAmount) AS BIGINT), NULL");
            // Rows whose two document types are equal are left out, and so are rows with a null
            // cCoVouchType, because the SQL comparison is then not true. The sum therefore covers
            // the remaining rows only.
            bound += QStringLiteral(" AND d.cVouchType <> d.cCoVouchType AND d.cVouchType <> '9O'");
            break;
        case UndoKind::BadDebt:
            codes = QStringLiteral("'9F', '9G', '9H'");
            amounts = QStringLiteral("CAST(SUM(d.iCAmount) AS BIGINT), CAST(SUM(d.iDAmount) AS BIGINT)");
            // Any period: the checks refuse what lies in a closed one.
            break;
        case UndoKind::Transfer:
            codes = ap ? QStringLiteral("'9J', '9L', '9N'") : QStringLiteral("'9I', '9K', '9N'");
            amounts = transferAmountAggregate() + QStringLiteral(", NULL");
            break;
        case UndoKind::Exchange:
            codes = QStringLiteral("'9M'");
            amounts = QStringLiteral("CAST(SUM(d.iDAmount) AS BIGINT), CAST(SUM(d.iCAmount) AS BIGINT)");
            break;
        case UndoKind::Merge:
            codes = QStringLiteral("'BZ'");
            // A merge shows the smallest date, type, partner, department and person of its group;
            // the other kinds show the largest. It has no sum in the query, so its amount is
            // fetched row by row below.
            agg = QStringLiteral("MIN");
            break;
        case UndoKind::Note: break;
        }
        // Every document the processing touched, as the list shows them.
        const QString numbers = s.db->dialect().isPostgres()
                                    ? QStringLiteral("STRING_AGG(DISTINCT d.cVouchID, ',' ORDER BY d.cVouchID)")
                                    : QStringLiteral("GROUP_CONCAT(DISTINCT d.cVouchID)");
        sql = QStringLiteral("SELECT MAX(d.cProcStyle), d.cCancelNo, %1(d.dRegDate), %2, %1(d.cVouchType), %3, "
                             "%1(d.cDwCode), %1(d.cDeptCode), %1(d.cPerson), MAX(d.Auto_ID) FROM Ap_Detail d")
                  .arg(agg, amounts, numbers) +
              partnerTable + QStringLiteral(" WHERE d.cProcStyle IN (%1) AND d.cFlag = ? AND d.cPZID IS NULL").arg(codes) +
              bound;
        params.push_back(side);
        // The bad debts keep the period placeholder but bind 0, so periods from 1 upwards pass,
        // closed or not. Dropping the value instead would shift the later ones by one place.
        params.push_back(c.kind == UndoKind::BadDebt ? 0 : closed);
        // The group comes after the condition.
        sql += QStringLiteral("%WHERE%") + group;
    }
    if (!c.partner.trimmed().isEmpty()) add(QStringLiteral(" AND %1cDwCode = ?").arg(row), c.partner.trimmed());
    if (!c.department.trimmed().isEmpty()) add(QStringLiteral(" AND %1cDeptCode = ?").arg(row), c.department.trimmed());
    if (!c.person.trimmed().isEmpty()) add(QStringLiteral(" AND %1cPerson = ?").arg(row), c.person.trimmed());
    const QString dateColumn = note ? QStringLiteral("s.dDate") : QStringLiteral("d.dRegDate");
    if (c.from.isValid()) add(QStringLiteral(" AND %1 >= ?").arg(dateColumn), c.from.toString(Qt::ISODate));
    if (c.to.isValid()) add(QStringLiteral(" AND %1 <= ?").arg(dateColumn), c.to.toString(Qt::ISODate));
    // The rights condition is appended as finished text and brings no bound value, so it may stand
    // after the other terms without disturbing their order.
    if (!rights.isEmpty()) where += QStringLiteral(" AND ") + rights;
    if (note) {
        sql += where + QStringLiteral(" ORDER BY s.ID DESC");
    } else {
        // The filters have to stand before GROUP BY, yet they are collected after the statement
        // was built, hence the marker. It is filled with replace and not arg, so percent signs
        // inside the conditions are left alone.
        sql.replace(QStringLiteral("%WHERE%"), where);
        sql += QStringLiteral(" ORDER BY MAX(d.Auto_ID) DESC");
    }
    const RecordSet rs = s.db->query(sql, params);

    Names partnerName(s, ap ? QStringLiteral("SELECT cVenName FROM Vendor WHERE cVenCode = ?")
                            : QStringLiteral("SELECT cCusName FROM Customer WHERE cCusCode = ?"));
    Names deptName(s, QStringLiteral("SELECT cDepName FROM Department WHERE cDepCode = ?"));
    Names personName(s, QStringLiteral("SELECT cPersonName FROM Person WHERE cPersonCode = ?"));
    Names typeName(s, typeNameSql().arg(s.letter()));
    // The endorsement is a receivables processing on both sides.
    Names receivablesTypeName(s, typeNameSql().arg(QLatin1Char('R')));
    QList<QVariantList> rows;
    for (int i = 0; i < rs.recordCount(); ++i) {
        const QString code = rs.at(i, 0).toString().trimmed();
        const QString number = rs.at(i, 1).toString();
        Money amount;
        switch (c.kind) {
        case UndoKind::WriteOff: amount = rs.at(i, 3).toMoney(); break;
        case UndoKind::Exchange:
            // The balance of the two sums, taken in the direction of the ledger. Payables with a
            // debit of 30 and a credit of 100 give 70, and receivables with a debit of 100 and a
            // credit of 30 give 70 as well. The result can be negative.
            amount = ap ? rs.at(i, 4).toMoney() - rs.at(i, 3).toMoney() : rs.at(i, 3).toMoney() - rs.at(i, 4).toMoney();
            break;
        case UndoKind::Transfer: amount = rs.at(i, 3).toMoney(); break;
        case UndoKind::Merge: amount = GetCancelAmount(s, code, number); break;
        case UndoKind::BadDebt:
        case UndoKind::Note:
            // "9H" takes the debit sum and "9B" the interest, which both stand in the second
            // amount column; the other codes of these two kinds take the first.
            amount = code == QLatin1String("9H") || code == QLatin1String("9B") ? rs.at(i, 4).toMoney() : rs.at(i, 3).toMoney();
            break;
        }
        // The amount is known only after the step above, so its limits are tested here and not in
        // SQL. Both limits are inclusive: with 100 to 500, an amount of 500 stays and 99.99 is
        // dropped.
        if ((c.low && amount < *c.low) || (c.high && amount > *c.high)) continue;
        const int at = 5;  // the row's type; partner, department and person follow
        const QString partner = partnerName.of(rs.at(i, at + 2).toString());
        // "9E" is looked up under R whatever the side. A code without a name shows the code
        // itself.
        const QString name = code == QLatin1String("9E") ? receivablesTypeName.of(code) : typeName.of(code);
        // The values follow the field names of the returned record set. The comparison below
        // relies on the positions 0 (number), 3 (document), 5 (partner name) and 9 (code).
        QVariantList r{number, QString(), name.isEmpty() ? code : name, documentNumbers(rs.at(i, 6).toString()),
                       rs.at(i, 2).toString().left(10), partner, amount.toVariant(),
                       deptName.of(rs.at(i, at + 3).toString()), personName.of(rs.at(i, at + 4).toString()), code};
        // One row per processing, note and partner. Each code numbers its
        // processings apart, so the code belongs to the processing's key.
        if (note && !rows.isEmpty() && rows.last().at(0) == r.at(0) && rows.last().at(9) == r.at(9)
            && rows.last().at(3) == r.at(3) && rows.last().at(5) == r.at(5))
            rows.last() = r;
        else
            rows << r;
    }
    if (c.kind == UndoKind::BadDebt) {
        const RecordSet p = s.db->query(QStringLiteral("SELECT cCancelNo, dJtDate, iJtAmount, cPZID FROM Ar_BadPara ORDER BY ID LIMIT 1"));
        // The provision booking is kept in the parameters table and not in the ledger, so it is
        // added as a row of its own, after the others. It is offered only while it has no voucher
        // and its amount is not zero.
        if (!p.isEmpty() && p.field(3).isNull() && !p.field(2).toMoney().isZero())
            rows << QVariantList{p.field(0).toString(), QString(), kProvisionTypeName, QString(), p.field(1).toString().left(10),
                                 QString(), p.field(2).toMoney().toVariant(), QString(), QString(), QStringLiteral("9F")};
    }
    return RecordSet(QStringList{QStringLiteral("cCancelNo"), QStringLiteral("cMark"), QStringLiteral("cTypeName"),
                                 QStringLiteral("cVouchID"), QStringLiteral("dDate"), QStringLiteral("cDwName"),
                                 QStringLiteral("iAmount"), QStringLiteral("cDeptName"), QStringLiteral("cPersonName"),
                                 QStringLiteral("cProcStyle")},
                     rows);
}

QString undoCodeOfTypeName(const Session& s, const QString& typeName)
{
    const QString name = typeName.trimmed();
    if (name == kProvisionTypeName) return QStringLiteral("9F");
    // The reverse of the name lookup in UndoListRows. "9E" is accepted on either side because its
    // name there comes from the receivables types. When several codes share a name, the lowest one
    // is taken.
    const QVariant v = s.db->scalar(QStringLiteral("SELECT cTypeCode FROM Ap_VouchType WHERE cTypeName = ? AND (cFlag LIKE ? "
                                                   "OR cTypeCode = '9E') ORDER BY cTypeCode LIMIT 1"),
                                    {name, u'%' + s.letter() + u'%'});
    return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
}

UndoRunAnswer UndoMarkedRow(const Session& s, const QString& code, const QString& cancelNo, const QString& operation)
{
    UndoRunAnswer out;
    std::vector<std::pair<QString, QString>> taken;
    // Gives the locks back in reverse order and empties the list, so a second call does nothing.
    // Without a lock service the list stays empty and s.locks is not touched.
    const auto release = [&] {
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) s.locks->unlock(it->first, it->second);
        taken.clear();
    };
    try {
        // The side is read and not filtered, since a processing can have customers and suppliers
        // among its rows. The fixed order makes two runs with common partners take their locks in
        // the same sequence.
        const RecordSet partners = s.db->query(QStringLiteral("SELECT DISTINCT cDwCode, cFlag FROM Ap_Detail WHERE "
                                                              "cProcStyle = ? AND cCancelNo = ? AND cDwCode IS NOT NULL "
                                                              "ORDER BY cFlag, cDwCode"),
                                               {code, cancelNo});
        for (int i = 0; i < partners.recordCount() && s.locks; ++i) {
            const QString partner = partners.at(i, 0).toString();
            const bool customer = partners.at(i, 1).toString().trimmed() == QLatin1String("AR");
            const QString type = customer ? QStringLiteral("90") : QStringLiteral("91");
            // The first partner that cannot be locked ends the attempt before anything is undone,
            // and the locks taken so far are given back.
            if (!s.locks->lock(type, operation, s.operatorName, s.machineName, partner)) {
                release();
                out.outcome = UndoRunAnswer::Locked;
                out.answer = UndoAnswer::refused((customer ? QStringLiteral("客户[") : QStringLiteral("供应商[")) + partner +
                                                     QStringLiteral("]已被锁定！"),
                                                 64);
                return out;
            }
            taken.emplace_back(type, partner);
        }
        out.answer = code == QLatin1String("9F") ? UndoAccrual(s) : CancelProc(s, code, cancelNo);
        // A refusal by the checks is NotUndone, while an Error raised on the way becomes Failed
        // below. The caller goes on to the next row after the first and stops after the second.
        out.outcome = out.answer.ok ? UndoRunAnswer::Undone : UndoRunAnswer::NotUndone;
        release();
    } catch (const Error& e) {
        release();
        out.outcome = UndoRunAnswer::Failed;
        out.answer = UndoAnswer::refused(e.description(), 64);
    }
    return out;
}

}  // namespace arap
