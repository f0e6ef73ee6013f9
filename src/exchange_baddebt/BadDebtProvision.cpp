/*
 * Works out the amounts a bad-debt provision can start from and books the chosen one into the
 * first row of Ar_BadPara by ID. The aged balances share one path: rangeTerm turns a range of days
 * into a condition on the due date that dueRows computes, and binds its dates in the order the SQL
 * text needs them. BookProvision stands apart from these reads and lets the UPDATE itself decide
 * whether a provision is still open, so callers need no check of their own against booking twice.
 */
#include "exchange_baddebt/BadDebtProvision.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"

#include <QLoggingCategory>

namespace arap {

Q_LOGGING_CATEGORY(lcProvision, "arap.baddebt.provision")

namespace {

// The due date as a day number the database compares without making a
// text of it per row: SQLite's Julian day, PostgreSQL's date.
QString dayOf(const Session& s, const QString& expr)
{
    return s.db->dialect().isSqlite() ? QStringLiteral("julianday(%1)").arg(expr) : QStringLiteral("CAST(%1 AS date)").arg(expr);
}

// The side's receivable rows with their due date and net amount.
QString dueRows(const Session& s)
{
    // A row without a payment condition counts zero credit days, so it is due on its registration
    // date. NULLIF is there because PostgreSQL cannot cast an empty text to a date; the due date
    // is then null and no range condition takes the row.
    return QStringLiteral("SELECT %1 + COALESCE(p.iPayCreDays, 0) AS dDue, COALESCE(d.iDAmount, 0) - COALESCE(d.iCAmount, 0) AS iNet "
                          "FROM Ap_Detail d LEFT JOIN PayCondition p ON d.cPayCode = p.cPayCode "
                          "WHERE d.cFlag = ? AND d.iFlag < 3")
        .arg(dayOf(s, s.db->dialect().isSqlite() ? QStringLiteral("d.dRegDate") : QStringLiteral("NULLIF(d.dRegDate, '')")));
}

// The due-date condition of a range of days before the login date, its
// dates bound. The upper end is the day after, so a registration time
// within the last day still counts.
QString rangeTerm(const Session& s, int from, int to, SqlParams& params)
{
    const QString day = dayOf(s, QStringLiteral("?"));
    const auto back = [&](int days) { return dateText(s.loginDate.addDays(-days)); };
    QStringList terms;
    // With from 31 and to 60 the term is dDue >= login - 60 AND dDue < login - 30. With from 61
    // and to 0 only the upper end is left, and with both 0 only dDue >= login. Each date is bound
    // as its term is added, so params follows the text.
    if (from == 0 || to != 0) {
        params.emplace_back(back(to));
        terms << QStringLiteral("dDue >= ") + day;
    }
    if (from != 0) {
        params.emplace_back(back(from - 1));
        terms << QStringLiteral("dDue < ") + day;
    }
    return terms.join(QStringLiteral(" AND "));
}

}  // namespace

std::optional<ProvisionPara> ReadProvisionPara(const Session& s)
{
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT nJtRate, iRemainAmount, dJtDate, cCancelNo FROM Ar_BadPara ORDER BY ID LIMIT 1"));
    if (rs.isEmpty()) return std::nullopt;
    ProvisionPara p;
    // A null or blank rate stays none, which keeps it apart from a stored rate of zero.
    const Field rate = rs[QStringLiteral("nJtRate")];
    if (!rate.isNull() && !rate.toString().trimmed().isEmpty()) p.rate = rate.toDouble();
    p.remain = rs[QStringLiteral("iRemainAmount")].toMoney();
    p.jtDate = rs[QStringLiteral("dJtDate")].toString().trimmed();
    p.cancelNo = rs[QStringLiteral("cCancelNo")].toString();
    return p;
}

Money SalesProvisionBase(const Session& s)
{
    // The comparison with '' also drops a null cVerifier, since it then yields null rather than
    // true.
    return Money::fromVariant(
        s.db->scalar(QStringLiteral("SELECT SUM(a.iNatMoney) FROM SaleBillVouchs a INNER JOIN SaleBillVouch b ON a.SBVID = b.SBVID "
                                    "WHERE COALESCE(b.bFirst, 0) = 0 AND b.cInvalider IS NULL AND b.cVerifier <> ''")));
}

Money GetArBalance(const Session& s)
{
    return Money::fromVariant(s.db->scalar(
        QStringLiteral("SELECT SUM(COALESCE(iDAmount, 0) - COALESCE(iCAmount, 0)) FROM Ap_Detail WHERE cFlag = ? AND iFlag < 3"),
        {s.sysId()}));
}

Money GetAgeBalance(const Session& s, int from, int to)
{
    // The side is bound first because its placeholder sits in the inner query, ahead of the dates
    // in the outer WHERE.
    SqlParams params{s.sysId()};
    const QString term = rangeTerm(s, from, to, params);
    return Money::fromVariant(
        s.db->scalar(QStringLiteral("SELECT SUM(iNet) FROM (%1) x WHERE %2").arg(dueRows(s), term), params));
}

std::vector<AgeInterval> LoadAgeIntervals(const Session& s)
{
    std::vector<AgeInterval> out;
    for (RecordSet rs = s.db->query(QStringLiteral("SELECT cNum, iCount, cDays, iRate FROM Ar_BadAge ORDER BY cNum"));
         !rs.eof(); rs.moveNext()) {
        AgeInterval a;
        a.num = rs[QStringLiteral("cNum")].toString();
        a.bound = rs[QStringLiteral("iCount")].toInt();
        a.days = rs[QStringLiteral("cDays")].toString();
        a.rate = rs[QStringLiteral("iRate")].toDouble();
        out.push_back(a);
    }
    if (out.empty()) return out;

    // One sum per interval over a single pass of the ledger; the terms'
    // dates come before the side in the statement's text.
    SqlParams params;
    QStringList sums;
    // A lone interval with bound 0 would give the range 0 to 0, which takes just what is due on or
    // after the login date, so it is summed without a condition.
    const bool wholeBalance = out.size() == 1 && out.front().bound == 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (wholeBalance) {
            sums << QStringLiteral("SUM(iNet)");
            continue;
        }
        // Bounds 30, 60 and 0 give the ranges 0 to 30, 31 to 60 and 61 without end; they bind one,
        // two and one dates.
        const int from = i == 0 ? 0 : out[i - 1].bound + 1;
        const QString term = rangeTerm(s, from, out[i].bound, params);
        sums << QStringLiteral("SUM(CASE WHEN %1 THEN iNet ELSE 0 END)").arg(term);
    }
    params.emplace_back(s.sysId());
    const RecordSet rs = s.db->query(QStringLiteral("SELECT %1 FROM (%2) x").arg(sums.join(QStringLiteral(", ")), dueRows(s)), params);
    for (size_t i = 0; i < out.size(); ++i) out[i].balance = rs.isEmpty() ? Money() : rs.field(int(i)).toMoney();
    return out;
}

// Takes per cent, as AgeInterval holds it, not a fraction: 12345.67 at 0.5 gives 61.73.
Money ProvisionOf(Money balance, double percent) { return balance.multipliedBy(percent / 100.0, 2); }

ProvisionBooking BookProvision(const Session& s, Money amount)
{
    ProvisionBooking out;
    out.flags = mb::Exclamation;
    // One rounded value goes into both columns, so the reserve moves by exactly the amount
    // recorded.
    const Money booked = amount.rounded(2);
    try {
        Transaction t(*s.db);
        const RecordSet para = s.db->query(QStringLiteral("SELECT ID FROM Ar_BadPara ORDER BY ID LIMIT 1"));
        if (para.isEmpty()) {
            out.message = kProvisionNoPara;
            return out;
        }
        // Only a row without this year's provision takes it: a booking of
        // another session in between leaves nothing to update.
        const RecordSet rs = docWriteQuery(
            s,
            QStringLiteral("UPDATE Ar_BadPara SET dJtDate = ?, iJtAmount = ?, iRemainAmount = COALESCE(iRemainAmount, 0) + ? "
                           "WHERE ID = ? AND COALESCE(dJtDate, '') = '' RETURNING cCancelNo"),
            {dateText(s.loginDate), booked, booked, para.field(0).value()});
        // No returned row means the UPDATE found dJtDate already filled; the function leaves
        // without a commit.
        if (rs.isEmpty()) {
            out.message = kProvisionAlreadyBooked;
            return out;
        }
        t.commit();
        out.booked = true;
        out.cancelNo = rs.field(0).toString();
        out.flags = 0;
        qCInfo(lcProvision).noquote() << "provision booked" << booked.toString(2) << out.cancelNo;
        return out;
    } catch (const Error& e) {
        qCWarning(lcProvision).noquote() << "provision failed:" << e.description();
        out.message = e.description();
        out.flags = mb::Critical;
        return out;
    }
}

}  // namespace arap
