/*
 * Reads the bad-debt provision parameters from Ar_BadPara for display, and checks and stores them
 * again when the user confirms. Rates are stored as fractions but shown and typed as percentages,
 * so the small helpers at the top convert both ways and limit the decimals. Account boxes are
 * tested against the chart of accounts, singly when one is left and both together on confirmation.
 * Confirmation runs every check before it opens its transaction, and the first failure ends it
 * with a message and the box to return to.
 */
#include "settings/BadDebtSettings.h"

#include "platform/db/Db.h"
#include "platform/db/Money.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "platform/text/FieldRules.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace arap {

namespace {

// Fraction to percentage text: 0.005 gives "0.500", 0.05 gives "5". Twelve significant digits hide
// binary noise, so 0.07 * 100 shows as "7".
QString rateText(double fraction)
{
    const double percent = fraction * 100;
    if (percent < 1) return QString::number(percent, 'f', 3);
    return QString::number(percent, 'g', 12);
}

// The percentage shows with three decimals below 1 %, so it keeps three.
constexpr int kRateDecimals = 3;

// A typed percentage: a plain decimal, nothing else ("abc", "NaN", "1e2").
std::optional<double> percentOf(const QString& text)
{
    const QString t = text.trimmed();
    // A sign is let through so that "-5" reaches the range check and gets its own message; "5."
    // and ".5" pass too.
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!plain.match(t).hasMatch()) return std::nullopt;
    return t.toDouble();
}

// Trailing zeros don't count: "0.500" has one decimal and "5.000" none, so the padded text from
// rateText passes the limit.
int decimalsOf(const QString& text)
{
    QString t = text.trimmed();
    const qsizetype dot = t.indexOf(u'.');
    if (dot < 0) return 0;
    while (t.endsWith(u'0')) t.chop(1);
    return int(t.size() - dot - 1);
}

// The percentage as the fraction stored, rounded to the decimals kept.
double boxValue(const QString& text) { return std::round(percentOf(text).value_or(0) * 1000) / 100000; }

}  // namespace

BadDebtParams LoadBadDebtParams(const Session& s, int method)
{
    BadDebtParams out;
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT nJtRate, nQcYe, cHzCode, cDyCode, dJtDate FROM Ar_BadPara WHERE iJtStyle = ?"), {method});
    // A method without a row returns here, before any lock is looked for.
    if (rs.isEmpty()) return out;
    out.found = true;
    // Both locks can apply at once; each adds its own reason to the list.
    if (!rs[QStringLiteral("dJtDate")].toString().trimmed().isEmpty())
        out.locks << QStringLiteral("本年度已计提过坏账,您将不能修改参数");
    if (s.db->scalar(QStringLiteral("SELECT 1 FROM Ap_Detail WHERE cProcStyle IN ('9G', '9H') LIMIT 1")).isValid())
        out.locks << QStringLiteral("本年度已发生过坏账,您将不能修改参数");
    out.rate = rateText(rs[QStringLiteral("nJtRate")].toDouble());
    out.balance = rs[QStringLiteral("nQcYe")].toMoney().toString(2);
    out.account = rs[QStringLiteral("cHzCode")].toString();
    out.contra = rs[QStringLiteral("cDyCode")].toString();
    return out;
}

// An empty box is accepted. Controlled accounts are not tested here, only in ConfirmBadDebt.
QString BadDebtAccountLeaveRefusal(const Session& s, const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) return QString();
    const GlAccounts chart(*s.db);
    const QString code = chart.check(typed);
    if (code.isEmpty()) return QStringLiteral("科目") + typed + QStringLiteral("不存在");
    if (!chart.properties(code).bEnd) return QStringLiteral("本科目应为末级科目");
    return QString();
}

BadDebtConfirm ConfirmBadDebt(const Session& s, const BadDebtInput& in)
{
    BadDebtConfirm out;
    out.flags = mb::Exclamation;
    // The focus numbers are 0 rate, 1 balance, 2 account, 3 contra account and -1 for no box;
    // clear asks for the box to be emptied.
    const auto refuse = [&](const QString& message, int focus, bool clear = false) {
        out.message = message;
        out.focus = focus;
        out.clearBox = clear;
        return out;
    };
    if (in.rateShown) {
        if (in.rate.trimmed().isEmpty()) return refuse(QStringLiteral("请您输入提取比率"), 0);
        const std::optional<double> rate = percentOf(in.rate);
        if (!rate) return refuse(QStringLiteral("计提比率[%1]不正确！").arg(in.rate.trimmed().left(20)), 0);
        if (*rate < 0) return refuse(QStringLiteral("计提比率应大于等于0"), 0);
        if (*rate > 100) return refuse(QStringLiteral("计提比率应小于等于100"), 0);
        if (decimalsOf(in.rate) > kRateDecimals) return refuse(QStringLiteral("计提比率最多三位小数！"), 0);
    }
    if (in.balance.trimmed().isEmpty()) return refuse(QStringLiteral("请您输入期初余额"), 1);
    Money balance;
    if (const QString why = centsAmountRefusal(QStringLiteral("期初余额"), in.balance, false, &balance); !why.isEmpty())
        return refuse(why, 1);

    const GlAccounts chart(*s.db);
    QString codes[2];
    const QString boxes[2] = {in.account.trimmed(), in.contra.trimmed()};
    for (int i = 0; i < 2; ++i) {
        // Both accounts are optional; an empty one leaves its code empty and is stored as NULL.
        if (boxes[i].isEmpty()) continue;
        codes[i] = chart.check(boxes[i]);
        if (codes[i].isEmpty()) return refuse(QStringLiteral("科目") + boxes[i] + QStringLiteral("不存在"), 2 + i, true);
        const KmProperties p = chart.properties(codes[i]);
        if (!p.bEnd) return refuse(QStringLiteral("科目应为末级科目"), 2 + i, true);
        if (p.cOther == QLatin1String("AR")) return refuse(QStringLiteral("科目不应是应收受控科目"), 2 + i, true);
        if (p.cOther == QLatin1String("AP")) return refuse(QStringLiteral("科目不应是应付受控科目"), 2 + i, true);
    }

    if (in.method == 3 && in.ageLines <= 1) return refuse(QStringLiteral("请您先进行账龄区间设置"), -1);
    if (in.method < 1 || in.method > 3) {
        // The returned copy is dropped because the flags still have to change in out itself.
        refuse(QStringLiteral("账套参数设置了吗"), -1);
        out.flags = mb::Question;
        return out;
    }

    const SqlValue account = codes[0].isEmpty() ? SqlValue(kNull) : SqlValue(codes[0]);
    const SqlValue contra = codes[1].isEmpty() ? SqlValue(kNull) : SqlValue(codes[1]);
    Transaction t(*s.db);
    // The lowest ID is taken whatever its method, so changing the method rewrites that row instead
    // of adding a second one.
    const RecordSet rs = s.db->query(QStringLiteral("SELECT ID, cCancelNo FROM Ar_BadPara ORDER BY ID"));
    if (rs.isEmpty()) {
        // A cancel number is drawn only for the first row; later saves keep the stored one.
        out.cancelNo = GetCancelNo(s, QStringLiteral("HZ"));
        docWrite(s,
                 QStringLiteral("INSERT INTO Ar_BadPara (iJtStyle, nJtRate, nQcYe, cHzCode, cDyCode, iRemainAmount, "
                                "cCancelNo, cProcStyle) VALUES (?, ?, ?, ?, ?, ?, ?, '9F')"),
                 {in.method, in.rateShown ? SqlValue(boxValue(in.rate)) : SqlValue(kNull), balance, account, contra,
                  balance, out.cancelNo});
    } else {
        out.cancelNo = rs[QStringLiteral("cCancelNo")].toString();
        const QVariant id = rs[QStringLiteral("ID")].value();
        // With the rate box hidden the stored rate stays as it was, whereas a new row gets NULL.
        if (in.rateShown)
            docWrite(s, QStringLiteral("UPDATE Ar_BadPara SET nJtRate = ? WHERE ID = ?"), {boxValue(in.rate), id});
        // The remaining amount is set back to the opening balance on every save.
        docWrite(s,
                 QStringLiteral("UPDATE Ar_BadPara SET iJtStyle = ?, nQcYe = ?, cHzCode = ?, cDyCode = ?, "
                                "iRemainAmount = ?, cProcStyle = '9F' WHERE ID = ?"),
                 {in.method, balance, account, contra, balance, id});
    }
    t.commit();
    out.stored = true;
    out.message = QStringLiteral("储存完毕");
    return out;
}

}  // namespace arap
