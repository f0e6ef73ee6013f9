/*
 * Ties the boxes of the settings page to the rows of Ap_InputCode and decides which account a box
 * may take. One static table drives the mapping in both directions and names the rule group of
 * each box. Loading yields a map from box to stored code; the check takes a map of the same shape,
 * so that the foreign boxes can be compared with each other. The code and currency an accepted
 * check returns are what the store function writes. That function checks nothing itself, so the
 * check has to come first.
 */
#include "settings/BasicAccounts.h"

#include "platform/db/Db.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"

#include <QList>

namespace arap {

namespace {

struct BoxRow {
    int box;
    const char* ar;  // null: not used on that side
    const char* ap;
    BasicAccountGroup group;
};

using G = BasicAccountGroup;

// Box numbers do not follow the row order: row "06" belongs to box 18, for example. The two sides
// usually share a row number, but boxes 14 and 15 keep rows "11" and "12" on the receivables side
// and "21" and "22" on the payables side.
constexpr BoxRow kBoxes[] = {
    {0, "01", "01", G::Other},           {1, "02", "02", G::Other},          {2, "03", "03", G::Other},
    {3, "04", "04", G::Other},           {4, "05", "05", G::Other},          {18, "06", "06", G::Note},
    {5, "07", "07", G::Note},            {14, "11", "21", G::Other},         {15, "12", "22", G::Other},
    {16, "13", nullptr, G::Other},       {6, "31", "31", G::LocalPartner},   {7, "32", "32", G::ForeignPartner},
    {8, "33", "33", G::ForeignPartner},  {9, "34", "34", G::ForeignPartner}, {17, "35", "35", G::LocalPartner},
    {19, "36", "36", G::ForeignPartner}, {20, "37", "37", G::ForeignPartner}, {21, "38", "38", G::ForeignPartner},
    {10, "41", "41", G::LocalPartner},   {11, "42", "42", G::ForeignPartner}, {12, "43", "43", G::ForeignPartner},
    {13, "44", "44", G::ForeignPartner}, {22, "45", "45", G::LocalPartner},   {23, "46", "46", G::ForeignPartner},
    {24, "47", "47", G::ForeignPartner}, {25, "48", "48", G::ForeignPartner}, {26, "49", "49", G::Other},
    {27, "50", "50", G::Other},          {28, "51", "51", G::Other},
};

const BoxRow* rowOfBox(int box)
{
    for (const BoxRow& r : kBoxes)
        if (r.box == box) return &r;
    return nullptr;
}

// The three foreign boxes a foreign box is compared with.
QList<int> foreignTrio(int box)
{
    if (box >= 7 && box <= 9) return {7, 8, 9};
    if (box >= 11 && box <= 13) return {11, 12, 13};
    return {};
}

// Called for foreign boxes only, so the comparison with 9 is enough to tell the group 7-9 from the
// group 11-13.
QString foreignWord(Side side, int box)
{
    if (box <= 9) return side == Side::AP ? QStringLiteral("应付") : QStringLiteral("应收");
    return side == Side::AP ? QStringLiteral("预付") : QStringLiteral("预收");
}

// The first refusal of the control rule of partner and note boxes.
QString controlRefusal(const Session& s, bool simpleModel, const KmProperties& p)
{
    // With simpleModel just the auxiliary accounting flag of the partner counts, and the
    // controlling system is not looked at. Otherwise the account has to be controlled by the very
    // system of the session.
    const bool ap = s.isAp();
    if (simpleModel) {
        if (ap ? !p.AssVendor : !p.AssCustomer)
            return ap ? QStringLiteral("科目应为供应商往来科目") : QStringLiteral("科目应为客户往来科目");
        return QString();
    }
    if (p.cOther != s.sysId()) return ap ? QStringLiteral("本科目应为应付受控科目") : QStringLiteral("本科目应为应收受控科目");
    return QString();
}

}  // namespace

QString BasicAccountRow(Side side, int box)
{
    const BoxRow* r = rowOfBox(box);
    if (!r) return QString();
    const char* row = side == Side::AP ? r->ap : r->ar;
    // A null entry must not reach QLatin1String as a row number; it means the box has no row on
    // this side.
    return row ? QLatin1String(row) : QString();
}

// The lookup goes through the column of the given side, so the same number can give different
// results: "11" is box 14 for receivables and -1 for payables.
int BasicAccountBox(Side side, const QString& cNum)
{
    const QString n = cNum.trimmed();
    for (const BoxRow& r : kBoxes) {
        const char* row = side == Side::AP ? r.ap : r.ar;
        if (row && n == QLatin1String(row)) return r.box;
    }
    return -1;
}

BasicAccountGroup BasicAccountGroupOf(int box)
{
    const BoxRow* r = rowOfBox(box);
    // A box missing from the table falls under Other, the group that demands a local-currency
    // account controlled by neither side.
    return r ? r->group : G::Other;
}

bool IsForeignBox(int box) { return !foreignTrio(box).isEmpty(); }

std::optional<QMap<int, QString>> LoadBasicAccounts(const Session& s)
{
    const QString column = s.isAp() ? QStringLiteral("cApCode") : QStringLiteral("cArCode");
    RecordSet rs = s.db->query(QStringLiteral("SELECT cNum, %1 AS account FROM Ap_InputCode").arg(column));
    // A table without rows is told apart from rows without accounts: the first gives nothing, the
    // second a map of empty texts.
    if (rs.isEmpty()) return std::nullopt;
    QMap<int, QString> boxes;
    for (; !rs.eof(); rs.moveNext()) {
        const int box = BasicAccountBox(s.side, rs[QStringLiteral("cNum")].toString());
        // Rows of the other side come back as -1 and are left out of the map.
        if (box >= 0) boxes.insert(box, rs[QStringLiteral("account")].toString());
    }
    return boxes;
}

// The checks run from the general to the particular: the account exists, is a leaf, differs from
// its foreign neighbours, and fits the group of the box. The first failure ends the check. The
// code may already be filled in when a refusal is returned, so look at the refusal first.
BasicAccountCheck CheckBasicAccount(const Session& s, bool simpleModel, int box, const QString& text,
                                    const QMap<int, QString>& boxes)
{
    BasicAccountCheck out;
    const QString typed = text.trimmed();
    if (typed.isEmpty()) return out;
    const GlAccounts chart(*s.db);
    out.code = chart.check(typed);
    if (out.code.isEmpty()) {
        out.refusal = QStringLiteral("科目") + text + QStringLiteral("不存在");
        return out;
    }
    const KmProperties p = chart.properties(out.code);
    if (!p.bEnd) {
        out.refusal = QStringLiteral("本科目应为末级科目");
        return out;
    }

    if (const QList<int> trio = foreignTrio(box); !trio.isEmpty()) {
        const QString word = foreignWord(s.side, box);
        // Texts are compared as typed, not as resolved codes. Two spellings that resolve to one
        // foreign account get past this test but then meet in the currency comparison below.
        for (int other : trio)
            if (other != box && boxes.value(other).trimmed() == typed) {
                out.refusal = word + QStringLiteral("外币科目不能相同");
                return out;
            }
        // An empty box, or one whose account is unknown, has a currency of
        // its own that equals no other.
        QList<QString> currencies;
        for (int b : trio) {
            // The box being checked takes its currency from the account just typed, because the
            // map may still hold the earlier text.
            if (b == box) {
                currencies << p.cExch_Name;
                continue;
            }
            const QString t = boxes.value(b).trimmed();
            const KmProperties q = t.isEmpty() ? KmProperties() : chart.properties(chart.check(t));
            currencies << (q.found && !q.cExch_Name.isEmpty() ? q.cExch_Name : QString());
        }
        // Each pair of the trio is compared, not just the pairs with the checked box. If boxes 8
        // and 9 already share a currency, box 7 is refused too, whatever its own currency is.
        for (int i = 0; i < currencies.size(); ++i)
            for (int j = i + 1; j < currencies.size(); ++j)
                if (!currencies[i].isEmpty() && currencies[i] == currencies[j]) {
                    out.refusal = word + QStringLiteral("外币科目币种不应相同");
                    return out;
                }
    }

    switch (BasicAccountGroupOf(box)) {
    case G::Note:
    case G::LocalPartner:
        out.refusal = controlRefusal(s, simpleModel, p);
        if (out.refusal.isEmpty() && !p.cExch_Name.isEmpty()) out.refusal = QStringLiteral("本科目应为本币科目");
        break;
    case G::ForeignPartner:
        out.refusal = controlRefusal(s, simpleModel, p);
        if (out.refusal.isEmpty() && p.cExch_Name.isEmpty()) out.refusal = QStringLiteral("本科目应为外币科目");
        break;
    case G::Other: {
        if (!p.cExch_Name.isEmpty()) {
            out.refusal = QStringLiteral("本科目应为本币科目");
            break;
        }
        const QString own = s.isAp() ? QStringLiteral("AP") : QStringLiteral("AR");
        const QString other = s.isAp() ? QStringLiteral("AR") : QStringLiteral("AP");
        for (const QString& sys : {own, other})
            if (p.cOther == sys) {
                out.refusal = sys == QLatin1String("AR") ? QStringLiteral("本科目不应是应收受控科目")
                                                         : QStringLiteral("本科目不应是应付受控科目");
                break;
            }
        break;
    }
    }
    if (!out.refusal.isEmpty()) return out;
    out.currency = IsForeignBox(box) ? p.cExch_Name : s.localCurrency;
    return out;
}

void StoreBasicAccount(const Session& s, int box, const QString& code, const QString& currency)
{
    const QString row = BasicAccountRow(s.side, box);
    // A box without a row on this side, such as box 16 for payables, is passed over silently.
    if (row.isEmpty()) return;
    const QString sql = s.isAp() ? QStringLiteral("UPDATE Ap_InputCode SET cApCode = ?, cApCodeName = ? WHERE cNum = ?")
                                 : QStringLiteral("UPDATE Ap_InputCode SET cArCode = ?, cArCodeName = ? WHERE cNum = ?");
    // An empty code clears both columns, even if a currency was handed in.
    if (code.isEmpty()) docWrite(s, sql, {kNull, kNull, row});
    else docWrite(s, sql, {code, currency, row});
}

}  // namespace arap
