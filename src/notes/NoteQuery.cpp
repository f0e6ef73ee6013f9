/*
 * Builds the note register's query and reads its result window by window. BuildNoteQuery grows a
 * WHERE text and a list of bound values side by side, so a placeholder and its value must be
 * appended in the same order. The statement it hands back keeps select, order and values apart;
 * nextSql copies them and adds a seek condition taken from the last row read, then the ORDER BY
 * and the LIMIT. Both halves rely on the order dReceiptDate, Auto_ID, ID, so a change to that
 * order needs the seek condition changed with it.
 */
#include "notes/NoteQuery.h"

#include "platform/db/Db.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"

#include <algorithm>

namespace arap {

namespace {

struct StatusWord {
    const char* word;
    const char* code;
    bool payables;  // also listed on the payables side
};
// Both lookups read this table: its order is the order of the listed words, and its codes are what
// the query compares with cProcStyle. The payables side lists only 转出, 结算 and 计息 from it.
const StatusWord kWords[] = {
    {"贴现", "9D", false}, {"背书", "9E", false}, {"转出", "9C", true},
    {"结算", "9A", true},  {"计息", "9B", true},  {"退票", "TP", false},
};

// The answer's ok keeps its default of false and its statement stays empty, so ok has to be tested
// before the statement is used.
NoteQueryAnswer refused(const QString& message, NoteQueryField focus, int flags = mb::Exclamation,
                        const QString& caption = QString())
{
    NoteQueryAnswer a;
    a.message = message;
    a.flags = flags;
    a.caption = caption;
    a.focus = focus;
    return a;
}

// A range over one column: both ends inclusive, an upper end alone strict
// when the column says so.
class Ranges {
public:
    // Holds references to the caller's text and values, so both must outlive this object.
    Ranges(QString& where, SqlParams& params) : m_where(where), m_params(params) {}
    template <typename T>
    void add(const QString& column, const std::optional<T>& from, const std::optional<T>& to, bool strictUpperAlone)
    {
        // With 100 and 200 this gives >= 100 and <= 200; with 200 alone and strictUpperAlone set,
        // it gives < 200.
        if (from) bound(column + QStringLiteral(" >= ?"), *from);
        if (to) bound(column + (strictUpperAlone && !from ? QStringLiteral(" < ?") : QStringLiteral(" <= ?")), *to);
    }

private:
    template <typename T>
    void bound(const QString& term, const T& value)
    {
        // The leading AND requires a condition to stand in the text already; BuildNoteQuery starts
        // it with cFlag.
        m_where += QStringLiteral(" AND ") + term;
        m_params.push_back(SqlValue(value));
    }
    QString& m_where;
    SqlParams& m_params;
};

std::optional<QString> textOf(const QString& t)
{
    return t.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(t.trimmed());
}
// Text in the form yyyy-MM-dd sorts as the dates do, so reversed() can compare two of these
// strings directly.
std::optional<QString> dateOf(const QDate& d)
{
    return d.isValid() ? std::optional<QString>(d.toString(Qt::ISODate)) : std::nullopt;
}
// An open end is never reversed, and equal ends pass, which allows a range of one value.
template <typename T>
bool reversed(const std::optional<T>& from, const std::optional<T>& to)
{
    return from && to && *from > *to;
}

}  // namespace

// nextSql reads dReceiptDate, Auto_ID and ID by name from the previous window, so these three must
// stay in the list.
const QString kNoteRegisterColumns = QStringLiteral(
    "Auto_ID, dReceiptDate, cTypeName, cVouchID, cDwName, cBank1, cEndName, iEndorAmount, iAmount1, iRate, iRAmount, "
    "dSignDate, dExpireDate, cDepName, cPersonName, ID, cProcStyle, cProcName, dDate, cBank2, cBankName, iDisctIntrest, "
    "iIntrest, iExpense, iAmount2, coperator2, Zorvts");

RecordSet NoteStatement::next(Db& db, const RecordSet& previous, int limit) const
{
    const auto [sql, p] = nextSql(db.isSqlite(), previous, limit);
    return db.query(sql, p);
}

std::pair<QString, SqlParams> NoteStatement::nextSql(bool sqlite, const RecordSet& previous, int limit) const
{
    QString sql = select;
    SqlParams p = params;
    // An empty window means the first one. A caller must stop at an empty result: passing it back
    // would start the reading over.
    if (!previous.isEmpty()) {
        // The rows after the last one read in the order dReceiptDate,
        // Auto_ID, ID: the rest of its note, the later notes of its date,
        // the later dates. A note without processings has one row (ID
        // NULL). A NULL date sorts first on SQLite and last on PostgreSQL.
        const int last = previous.recordCount() - 1;
        const Field date = previous.at(last, QStringLiteral("dReceiptDate"));
        const qint64 note = previous.at(last, QStringLiteral("Auto_ID")).toInt64();
        const Field sub = previous.at(last, QStringLiteral("ID"));
        const bool nullsFirst = sqlite;
        // The terms and their values are collected apart first, because these values must follow
        // those of the conditions already in the text.
        QStringList after;
        SqlParams afterParams;
        if (!sub.isNull()) {
            after << QStringLiteral("(Auto_ID = ? AND ID > ?)");
            afterParams.insert(afterParams.end(), {note, sub.toInt64()});
        }
        // Among undated notes only Auto_ID can continue the order. Where NULL sorts first, all
        // dated notes are still to come; where it sorts last, nothing else follows.
        if (date.isNull()) {
            after << QStringLiteral("(dReceiptDate IS NULL AND Auto_ID > ?)");
            afterParams.push_back(note);
            if (nullsFirst) after << QStringLiteral("dReceiptDate IS NOT NULL");
        } else {
            const QString day = date.toString();
            // After a last row of 2024-03-05, note 12, processing 7, the bracket holds (Auto_ID =
            // 12 AND ID > 7) OR (dReceiptDate = 2024-03-05 AND Auto_ID > 12) OR dReceiptDate >
            // 2024-03-05.
            after << QStringLiteral("(dReceiptDate = ? AND Auto_ID > ?)") << QStringLiteral("dReceiptDate > ?");
            afterParams.insert(afterParams.end(), {day, note, day});
            if (nullsFirst) {
                // A bound the index can start its walk at.
                sql += QStringLiteral(" AND dReceiptDate >= ?");
                // This placeholder stands before the bracket, so its value goes in before
                // afterParams. The bound drops NULL dates, which is right only where they have
                // been read already.
                p.push_back(day);
            } else {
                // A comparison with a day never matches NULL, so the undated notes still ahead
                // need a term of their own.
                after << QStringLiteral("dReceiptDate IS NULL");
            }
        }
        // The brackets keep the ORs from bypassing the conditions before them.
        sql += QStringLiteral(" AND (") + after.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        p.insert(p.end(), afterParams.begin(), afterParams.end());
    }
    sql += QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ?");
    // A negative limit becomes 0 and yields no rows; SQLite would read a negative LIMIT as no
    // limit.
    p.emplace_back(qint64(std::max(0, limit)));
    return {sql, p};
}

QStringList noteStatusWords(const Session& s)
{
    QStringList out{QStringLiteral(" ")};
    for (const StatusWord& w : kWords)
        if (!s.isAp() || w.payables) out << QString::fromUtf8(w.word);
    out << kNotProcessedWord;
    return out;
}

QString noteStatusCode(const QString& word)
{
    for (const StatusWord& w : kWords)
        if (word.trimmed() == QString::fromUtf8(w.word)) return QLatin1String(w.code);
    return QString();
}

// Checks run while the text is being built, so the first one that fails, in this order, decides
// the message and the focus.
NoteQueryAnswer BuildNoteQuery(const Session& s, const NoteQueryCondition& c)
{
    const QString status = c.status.trimmed();
    const bool unprocessed = status == kNotProcessedWord;
    const QString view = s.isAp() ? QStringLiteral("Ap_NoteVend") : QStringLiteral("Ap_NoteCust");
    QString where = QStringLiteral("cFlag = ?");
    SqlParams params{s.sysId()};
    if (unprocessed) {
        where += QStringLiteral(" AND cProcStyle IS NULL");
    } else if (!status.isEmpty()) {
        where += QStringLiteral(" AND cProcStyle = ?");
        params.push_back(noteStatusCode(status));
    }
    if (s.pub) {
        const QString r1 = s.pub->AuthCondition(QStringLiteral("cAuthID"), QStringLiteral("cDeptCode"));
        if (!r1.isEmpty()) where += QStringLiteral(" AND ") + r1;
        if (!s.isAp()) {
            const QString r2 = s.pub->AuthCondition(QStringLiteral("cAuthID2"), QStringLiteral("cDeptCode"));
            // Notes without an endorser pass this check. The inner brackets keep the rights
            // condition whole beside the OR, the outer ones keep the OR from loosening the rest.
            if (!r2.isEmpty()) where += QStringLiteral(" AND ((") + r2 + QStringLiteral(") OR cEndorser IS NULL)");
        }
    }
    const auto equal = [&](const char* column, const QString& value) {
        if (value.trimmed().isEmpty()) return;
        where += QStringLiteral(" AND ") + QLatin1String(column) + QStringLiteral(" = ?");
        params.push_back(value.trimmed());
    };
    equal("cVouchType", c.typeCode);
    equal("cDwCode", c.unit);
    if (!s.isAp()) equal("cEndorser", c.endorser);
    equal("cBank1", c.bank);
    if (!c.department.trimmed().isEmpty()) {
        const QVariant end = s.db->scalar(QStringLiteral("SELECT bDepEnd FROM Department WHERE cDepCode = ?"), {c.department.trimmed()});
        // An unknown department is refused just like one whose flag is NULL or 0.
        if (end.isNull() || !end.isValid() || end.toLongLong() == 0)
            return refused(QStringLiteral("部门应为末级部门"), NoteQueryField::Department);
        equal("cDeptCode", c.department);
    }
    equal("cPerson", c.person);

    Ranges ranges(where, params);
    // Compared character by character: 9 to 10 is refused because 9 sorts after 1, while 09 to 10
    // passes.
    const auto numberFrom = textOf(c.numberFrom), numberTo = textOf(c.numberTo);
    if (reversed(numberFrom, numberTo))
        return refused(QStringLiteral("票据编号起始值应小于等于终止值"), NoteQueryField::NumberFrom);
    ranges.add(QStringLiteral("cVouchID"), numberFrom, numberTo, false);
    if (reversed(c.faceFrom, c.faceTo)) return refused(QStringLiteral("票据面值起始值应小于等于终止值"), NoteQueryField::None);
    ranges.add(QStringLiteral("iAmount1"), c.faceFrom, c.faceTo, false);
    if (!s.isAp()) {
        if (reversed(c.endorseFrom, c.endorseTo))
            return refused(QStringLiteral("背书金额起始值应小于等于终止值"), NoteQueryField::None);
        ranges.add(QStringLiteral("iEndorAmount"), c.endorseFrom, c.endorseTo, false);
    }
    struct DateRange {
        const char* column;
        const QDate& from;
        const QDate& to;
        const char* message;
        NoteQueryField focus;
        bool receivablesOnly;
    };
    const DateRange dates[] = {
        {"dSignDate", c.signFrom, c.signTo, "签发日期起始值应小于等于终止值", NoteQueryField::SignFrom, false},
        {"dExpireDate", c.expireFrom, c.expireTo, "到期日起始值应小于等于终止值", NoteQueryField::ExpireFrom, false},
        {"dReceiptDate", c.receivedFrom, c.receivedTo, "收到日期起始值应小于等于终止值", NoteQueryField::ReceivedTo, true},
        {"dDate", c.processedFrom, c.processedTo, "处理日期起始值应小于等于终止值", NoteQueryField::ProcessedTo, false},
    };
    for (const DateRange& d : dates) {
        // The payables side ignores this range even when it is reversed; SaveNote stores the sign
        // date in dReceiptDate there.
        if (d.receivablesOnly && s.isAp()) continue;
        const auto from = dateOf(d.from), to = dateOf(d.to);
        if (reversed(from, to)) return refused(QString::fromUtf8(d.message), d.focus);
        ranges.add(QLatin1String(d.column), from, to, false);
    }
    if (reversed(c.rateFrom, c.rateTo)) return refused(QStringLiteral("票据利率起始值应小于等于终止值"), NoteQueryField::None);
    ranges.add(QStringLiteral("iRate"), c.rateFrom, c.rateTo, true);
    // Without processing a reversed fee or interest range is not refused either, since it is never
    // looked at.
    if (!unprocessed) {
        if (reversed(c.feeFrom, c.feeTo)) return refused(QStringLiteral("费用起始值应小于等于终止值"), NoteQueryField::FeeFrom);
        ranges.add(QStringLiteral("iExpense"), c.feeFrom, c.feeTo, true);
        if (reversed(c.interestFrom, c.interestTo))
            return refused(QStringLiteral("利息起始值应小于等于终止值"), NoteQueryField::None);
        ranges.add(QStringLiteral("iIntrest"), c.interestFrom, c.interestTo, true);
    }
    if (c.alert) {
        if (!c.alertDays || *c.alertDays < 0)
            return refused(QStringLiteral("报警提前天数不能为负！"), NoteQueryField::AlertDays, mb::Information,
                           QStringLiteral("错误提示"));
        where += QStringLiteral(" AND dExpireDate <= ?");
        // A login on 2024-03-28 with 5 days gives 2024-04-02, that day included. There is no lower
        // bound, so notes already expired match too.
        params.push_back(s.loginDate.addDays(*c.alertDays).toString(Qt::ISODate));
    }
    NoteQueryAnswer a;
    a.ok = true;
    a.statement.select = QStringLiteral("SELECT ") + kNoteRegisterColumns + QStringLiteral(" FROM ") + view + QStringLiteral(" WHERE ") + where;
    a.statement.order = QStringLiteral("dReceiptDate, Auto_ID, ID");
    a.statement.params = std::move(params);
    return a;
}

}  // namespace arap
