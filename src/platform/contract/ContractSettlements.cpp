/*
 * Checks and stores contract settlements, a head in CM_Balance and its lines in CM_Balances, and
 * can fill an account with demonstration ones. AddContractSettlement works out the rounded amounts
 * of all lines first, keeps them in lists parallel to spec.lines, and inserts only after the last
 * refusal has been passed. It opens no transaction itself, so a caller that needs head and lines
 * to stand or fall together must hold one, as AddDemoSettlements does. That function also imports
 * the opening settlements as balances before it commits.
 */
#include "platform/docsvc/DocKinds.h"
#include "platform/contract/ContractSettlements.h"

#include "platform/db/AccountCalendar.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocFields.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Session.h"
#include "platform/text/FieldRules.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace arap {

namespace {

constexpr int kSettlementError = 50460;

// Marked noreturn, so code after a call can rely on the condition having been met.
[[noreturn]] void refuse(const QString& text) { throw Error(kSettlementError, QStringLiteral("AddContractSettlement"), text); }

// The default template wins, and among equals the lowest VT_ID. The kind is 0 for the display
// layout and 1 for the print layout.
QVariant templateOf(Db& db, const QString& cardNum, int kind)
{
    return db.scalar(QStringLiteral("SELECT VT_ID FROM arap_CardTemplate WHERE cardnum = ? AND iKind = ? "
                                    "ORDER BY bDefault DESC, VT_ID LIMIT 1"),
                     {cardNum, kind});
}

// Blank text becomes an invalid QVariant, so the column holds NULL rather than an empty string;
// other text is stored trimmed.
QVariant textOrNull(const QString& s) { return s.trimmed().isEmpty() ? QVariant() : QVariant(s.trimmed()); }

}  // namespace

void AddContractSettlement(Db& account, const SettlementSpec& spec)
{
    const QString number = spec.number.trimmed();
    if (number.isEmpty()) refuse(QStringLiteral("结算单号不能为空。"));
    if (!spec.date.isValid()) refuse(QStringLiteral("结算单[%1]没有日期。").arg(number));
    if (spec.lines.isEmpty()) refuse(QStringLiteral("结算单[%1]没有结算明细。").arg(number));
    // Every line is checked before anything is stored.
    QList<Money> locals;
    QList<Money> foreigns;
    // Amounts as every other document keeps them: the foreign one to its
    // currency's decimals (two at most, as the columns), the local one to
    // two, so the ledger rows of the audit and the open amounts agree.
    const int foreignDecimals =
        spec.currency.trimmed().isEmpty() ? 2 : std::min(2, currencyDecimals(account, spec.currency.trimmed()).value_or(2));
    // Members are set by position, so the order here must follow SettlementValues. The closing {}
    // is the line list, which the loop fills.
    SettlementValues values{number, spec.date, spec.partner, spec.contract, spec.currency, spec.rate,
                            spec.department, spec.person, spec.digest, spec.maker, spec.opening, {}};
    for (const SettlementLine& typed : spec.lines) {
        // Beyond the range, or at no rate, the local amount is not worked
        // out at all (the rate is refused below).
        if (const QString r = amountRefusal(QStringLiteral("原币金额"), typed.amount_f); !r.isEmpty()) refuse(r);
        const Money amount_f = typed.amount_f.rounded(foreignDecimals);
        // Keeps zero, negative, infinite and NaN rates out of the conversion.
        const bool rated = std::isfinite(spec.rate) && spec.rate > 0;
        // A typed local amount takes precedence and zero means none was given: 10000 at a rate of
        // 7.1 then becomes 71000. Without a usable rate it stays zero until the check after the
        // loop.
        const Money local = !typed.amount.isZero() ? typed.amount.rounded(2)
                            : rated ? convertedToLocal(amount_f, true, spec.rate, 2, QStringLiteral("本币金额"))
                                    : Money();
        values.lines << SettlementValues::Line{amount_f, local, typed.invCode, typed.account, typed.digest};
        // One negative amount makes the line red, and the other may then not be positive: -100
        // with 710 is refused, while 0 with -5 passes.
        const bool red = amount_f < Money() || local < Money();
        if (red && (amount_f > Money() || local > Money()))
            refuse(QStringLiteral("结算单[%1]的一行金额方向不一致。").arg(number));
        locals << local;
        foreigns << amount_f;
    }
    // Runs after the loop because it needs the complete lines, and it sees the rounded amounts,
    // the same ones that are stored.
    if (const QString r = SettlementRefusal(account, spec.side, values, SettlementDateSpan(account)); !r.isEmpty())
        refuse(r);
    // The query does not ask for the side, so a number used by a receivable settlement is taken
    // for the payable side too.
    if (account.scalar(QStringLiteral("SELECT 1 FROM CM_Balance WHERE cBalanceID = ?"), {number}).isValid())
        refuse(QStringLiteral("结算单号[%1]已存在。").arg(number));
    const QString cardNum = familyKind(DocFamily::ContractSettlement).card.number(sideText(spec.side));
    account.insertRow(QStringLiteral("CM_Balance"),
                      {{QStringLiteral("cBalanceID"), number},
                       {QStringLiteral("cFlag"), sideText(spec.side)},
                       {QStringLiteral("dtProduceDate"), spec.date},
                       {QStringLiteral("cDwCode"), textOrNull(spec.partner)},
                       {QStringLiteral("strContractID"), textOrNull(spec.contract)},
                       {QStringLiteral("cExch_Name"), textOrNull(spec.currency)},
                       {QStringLiteral("iExchRate"), spec.rate},
                       {QStringLiteral("intPre"), spec.opening ? 1 : 0},
                       {QStringLiteral("cDeptCode"), textOrNull(spec.department)},
                       {QStringLiteral("cPerson"), textOrNull(spec.person)},
                       {QStringLiteral("cDigest"), textOrNull(spec.digest)},
                       {QStringLiteral("cOperator"), textOrNull(spec.maker)},
                       {QStringLiteral("intTemplateShowID"), templateOf(account, cardNum, 0)},
                       {QStringLiteral("intTemplatePrintID"), templateOf(account, cardNum, 1)}});
    // The index ties each typed line to its amounts in locals and foreigns; skipping a line in the
    // first loop would shift them.
    for (int i = 0; i < spec.lines.size(); ++i) {
        const SettlementLine& l = spec.lines[i];
        // Each line gets a fresh GUID, which movements later use to refer to it. bd_c is 0 for a
        // red line and 1 otherwise, a line of two zero amounts included.
        account.insertRow(QStringLiteral("CM_Balances"),
                          {{QStringLiteral("balancesguid"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {QStringLiteral("cBalanceID"), number},
                           {QStringLiteral("bd_c"), locals[i] < Money() || foreigns[i] < Money() ? 0 : 1},
                           {QStringLiteral("cInvCode"), textOrNull(l.invCode)},
                           {QStringLiteral("cKmCode"), textOrNull(l.account)},
                           {QStringLiteral("iMoney"), foreigns[i]},
                           {QStringLiteral("iNatMoney"), locals[i]},
                           {QStringLiteral("iQuantity"), l.quantity},
                           {QStringLiteral("cDigest"), textOrNull(l.digest)}});
    }
}

void AddDemoSettlements(Db& account, int year)
{
    struct Demo {
        Side side;
        const char* number;
        int month, day;  // month 0: the previous December (opening)
        const char* partner;
        const char* contract;
        const char* currency;
        double rate;
        QList<int> lines;  // whole foreign amounts; negative: red
    };
    const QList<Demo> demos{
        {Side::AR, "JS0001", 2, 10, "C001", "XS-001", "", 1, {50000, 30000}},
        {Side::AR, "JS0002", 3, 5, "C003", "XS-002", "美元", 7.1, {10000}},
        {Side::AR, "JS0003", 3, 20, "C002", "YS-001", "", 1, {20000, -5000}},
        {Side::AR, "QC0001", 0, 20, "C001", "XS-001", "", 1, {40000}},
        {Side::AR, "QC0002", 0, 28, "C002", "YS-001", "", 1, {15000}},
        {Side::AP, "FJ0001", 2, 12, "V001", "CG-001", "", 1, {60000}},
        {Side::AP, "FJ0002", 3, 8, "V002", "YF-001", "", 1, {18000, -3000}},
        {Side::AP, "QF0001", 0, 15, "V002", "YF-001", "", 1, {25000}},
    };
    // Covers all settlements and the imports below, so an exception on the way leaves before the
    // commit.
    Transaction t(account);
    QList<QPair<Side, QString>> openings;
    for (const Demo& d : demos) {
        SettlementSpec s;
        s.side = d.side;
        s.number = QString::fromUtf8(d.number);
        s.opening = d.month == 0;
        // With the year 2024, month 0 and day 20 give 2023-12-20, and month 2 and day 10 give
        // 2024-02-10.
        s.date = s.opening ? QDate(year - 1, 12, d.day) : QDate(year, d.month, d.day);
        s.partner = QString::fromUtf8(d.partner);
        s.contract = QStringLiteral("HT%1-").arg(year) + QString::fromUtf8(d.contract);
        s.currency = QString::fromUtf8(d.currency);
        s.rate = d.rate;
        s.maker = QStringLiteral("合同管理");
        s.digest = QStringLiteral("合同结算");
        // The local amount is left at zero so that AddContractSettlement derives it from the rate.
        for (int amount : d.lines) s.lines << SettlementLine{Money::fromWhole(amount), Money(), {}, {}, 0, {}};
        AddContractSettlement(account, s);
        if (s.opening) openings << qMakePair(d.side, s.number);
    }
    // The opening ones become opening balances of their side.
    for (const auto& [side, number] : openings) {
        Session s;
        // The deleter does nothing because the caller owns the account; an ordinary shared_ptr
        // would destroy it when the session goes. The session must therefore not outlive the
        // account.
        s.db = std::shared_ptr<Db>(&account, [](Db*) {});
        s.side = side;
        s.operatorId = QStringLiteral("demo");
        s.operatorName = QStringLiteral("李秀英");
        s.calendar = AccountCalendar::load(account, year);
        s.loginDate = QDate(year, 1, 1);
        const DocAnswer a = ContractBalanceBO(s).importOpening(number);
        // One failed import throws and gives up the whole demonstration set, not just this
        // settlement.
        if (!a.ok) refuse(QStringLiteral("期初结算单[%1]引入失败：%2").arg(number, a.reason));
    }
    t.commit();
}

}  // namespace arap
