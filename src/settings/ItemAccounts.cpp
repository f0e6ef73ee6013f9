/*
 * Fills the item account pages, checks typed accounts and writes the item rows for both kinds of
 * accounts. A page load picks a master table by mode and joins the side's account rows to it; that
 * same mode number is the itag under which the rows are kept, so loads, checks of the header and
 * stores must agree on it. Typed accounts pass through one leaf check, to which each kind adds its
 * own rule. The store functions do not repeat these checks, so a caller runs the check first. The
 * session supplies the database, the side and the local currency.
 */
#include "settings/ItemAccounts.h"

#include "platform/db/Db.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "settings/BasicAccounts.h"

namespace arap {

namespace {

// Refusal for a mode outside the page's range, shown with the question flag; an empty master table
// is refused with an exclamation instead.
const QString kNoOption = QStringLiteral("账套参数设置了吗？");

// Where a page's items live: a fixed list, never outside text.
struct ItemSource {
    // Table and column names cannot be bound as parameters, so loadItems puts them into the SQL
    // text; they must stay literals.
    const char* table;
    const char* code;
    const char* name;
    const char* missing;  // the warning of an empty table
};

// Modes 1 and 2 depend on the side, while the district classes are common to both. The default
// branch stands for mode 3, as LoadControlAccounts lets no other number through.
ItemSource controlSource(int mode, bool ap)
{
    switch (mode) {
    case 1: return ap ? ItemSource{"VendorClass", "cVCCode", "cVCName", "请您先设置供应商分类"}
                      : ItemSource{"CustomerClass", "cCCCode", "cCCName", "请您先设置客户分类"};
    case 2: return ap ? ItemSource{"Vendor", "cVenCode", "cVenAbbName", "请您先设置供应商档案"}
                      : ItemSource{"Customer", "cCusCode", "cCusAbbName", "请您先设置客户档案"};
    default: return ItemSource{"DistrictClass", "cDCCode", "cDCName", "请您先设置地区分类"};
    }
}

// Any mode but 1 yields the inventory table, so the range must be checked before the call.
ItemSource productSource(int mode)
{
    return mode == 1 ? ItemSource{"InventoryClass", "cInvCCode", "cInvCName", "请您先设置存货分类"}
                     : ItemSource{"Inventory", "cInvCode", "cInvName", "请您先设置存货档案"};
}

// The items of the source with the side's row of the kind, in code order.
ItemAccountPage loadItems(const Session& s, const ItemSource& src, const QString& accountTable,
                          const QStringList& accountColumns, int itag)
{
    ItemAccountPage page;
    const QString table = QLatin1String(src.table);
    // Probes the master table alone, so that a table without items is told apart from items that
    // merely have no accounts yet. The latter still load, with empty cells.
    if (s.db->query(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table)).isEmpty()) {
        page.refusal = QString::fromUtf8(src.missing);
        page.flags = mb::Exclamation;
        return page;
    }
    QStringList selected;
    for (const QString& c : accountColumns) selected << QStringLiteral("a.") + c;
    // The itag and side conditions belong in the ON clause. In a WHERE clause they would drop
    // every item without an account row, as its a.itag is NULL.
    const QString sql = QStringLiteral("SELECT i.%1, i.%2, %3 FROM %4 i LEFT JOIN %5 a ON a.cKeyCode = i.%1 "
                                       "AND a.itag = ? AND a.cFlag = ? ORDER BY i.%1")
                            .arg(QLatin1String(src.code), QLatin1String(src.name), selected.join(QStringLiteral(", ")),
                                 table, accountTable);
    // The values are bound in the order of the question marks: itag, then cFlag.
    const RecordSet rs = s.db->query(sql, {itag, s.sysId()});
    for (int r = 0; r < rs.recordCount(); ++r) {
        ItemAccountLine line{rs.at(r, 0).toString(), rs.at(r, 1).toString(), {}};
        // Columns 0 and 1 are code and name, so account column c sits at 2 + c: four account
        // columns are read from 2 to 5. Each line thus gets exactly as many cells as
        // accountColumns has names.
        for (int c = 0; c < accountColumns.size(); ++c) line.cells << rs.at(r, 2 + c).toString();
        page.lines << line;
    }
    return page;
}

// The account of a typed text, or why it is refused: unknown, not a leaf.
ItemAccountCheck leafAccount(const Session& s, const QString& text, KmProperties& p)
{
    ItemAccountCheck out;
    const GlAccounts chart(*s.db);
    // The chart turns the trimmed text into its own code, and an empty result means unknown. In
    // that case p is left untouched, so callers may read it only when there is no refusal. A
    // non-leaf account is refused too, but with code, currency and p filled.
    out.code = chart.check(text.trimmed());
    if (out.code.isEmpty()) {
        out.refusal = QStringLiteral("科目") + text + QStringLiteral("不存在");
        return out;
    }
    p = chart.properties(out.code);
    if (!p.bEnd) out.refusal = QStringLiteral("本科目应为末级科目");
    out.currency = p.cExch_Name;
    return out;
}

// Blank text is bound as NULL and other text trimmed: "  " gives NULL, " 1001 " gives "1001".
QVariant orNull(const QString& v) { return v.trimmed().isEmpty() ? QVariant() : QVariant(v.trimmed()); }

// The statement must take its parameters in the order itag, item code, side, and select at least
// `count` columns. The result has `count` cells even without a row, which lets callers index it
// directly.
QStringList storedCells(const Session& s, const QString& sql, int itag, const QString& code, int count)
{
    const RecordSet rs = s.db->query(sql, {itag, code.trimmed(), s.sysId()});
    QStringList cells;
    for (int c = 0; c < count; ++c) cells << (rs.isEmpty() ? QString() : rs.at(0, c).toString());
    return cells;
}

}  // namespace

ItemAccountPage LoadControlAccounts(const Session& s, int mode)
{
    // Mode 0 or 4 must stop here, since controlSource would read either as the district classes.
    if (mode < 1 || mode > 3) return {kNoOption, mb::Question, {}};
    return loadItems(s, controlSource(mode, s.isAp()), QStringLiteral("Ap_CtrlCode"),
                     {QStringLiteral("cCtrlCode"), QStringLiteral("cCtrlCode_f"), QStringLiteral("cPreCode"),
                      QStringLiteral("cprecode_f")},
                     mode);
}

// The numbers returned must match the cases of controlSource, because loads look for rows under
// the mode as itag.
int ControlItemKind(const QString& firstHeader)
{
    const QString h = firstHeader.trimmed();
    if (h == QStringLiteral("类别编码")) return 1;
    if (h == QStringLiteral("地区编码")) return 3;
    return 2;
}

ItemAccountCheck CheckControlAccount(const Session& s, bool simpleModel, const QString& text)
{
    if (text.trimmed().isEmpty()) return {};
    KmProperties p;
    ItemAccountCheck out = leafAccount(s, text, p);
    // The partner rule reads p, which is filled only for a known account, and an earlier refusal
    // keeps its own text.
    if (out.refusal.isEmpty()) out.refusal = PartnerControlRefusal(s, simpleModel, p);
    return out;
}

void StoreControlAccounts(const Session& s, int itag, const QString& code, const QString& account,
                          const QString& currency, const QString& advance, const QString& advanceCurrency)
{
    // The currency falls back independently of its account: with both left empty, the row holds a
    // NULL account beside the local currency's name.
    const auto nameOf = [&s](const QString& c) { return c.trimmed().isEmpty() ? s.localCurrency : c.trimmed(); };
    // The upsert relies on (itag, cKeyCode, cFlag) being unique. It overwrites all four cells, so
    // the caller must pass the unchanged ones as well.
    docWrite(s,
             QStringLiteral("INSERT INTO Ap_CtrlCode (itag, cKeyCode, cFlag, cCtrlCode, cCtrlCode_f, cPreCode, cprecode_f) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (itag, cKeyCode, cFlag) DO UPDATE SET "
                            "cCtrlCode = excluded.cCtrlCode, cCtrlCode_f = excluded.cCtrlCode_f, "
                            "cPreCode = excluded.cPreCode, cprecode_f = excluded.cprecode_f"),
             {itag, code.trimmed(), s.sysId(), orNull(account), nameOf(currency), orNull(advance), nameOf(advanceCurrency)});
}

QStringList StoredControlAccounts(const Session& s, int itag, const QString& code)
{
    return storedCells(s,
                       QStringLiteral("SELECT cCtrlCode, cCtrlCode_f, cPreCode, cprecode_f FROM Ap_CtrlCode "
                                      "WHERE itag = ? AND cKeyCode = ? AND cFlag = ?"),
                       itag, code, 4);
}

ItemAccountPage LoadProductAccounts(const Session& s, int mode)
{
    if (mode < 1 || mode > 2) return {kNoOption, mb::Question, {}};
    // Both sides read three columns, so cells[2] exists on payables too and is blanked there
    // rather than removed.
    ItemAccountPage page =
        loadItems(s, productSource(mode), QStringLiteral("Ap_InvCode"),
                  {QStringLiteral("cInpCode1"), QStringLiteral("cInpCode2"), QStringLiteral("cInpCode3")}, mode);
    // The sales return account is the receivables side's alone.
    if (s.isAp())
        for (ItemAccountLine& line : page.lines) line.cells[2].clear();
    return page;
}

int ProductItemKind(const QString& firstHeader) { return firstHeader.trimmed() == QStringLiteral("类别编码") ? 1 : 2; }

ItemAccountCheck CheckProductAccount(const Session& s, const QString& text)
{
    if (text.trimmed().isEmpty()) return {};
    KmProperties p;
    ItemAccountCheck out = leafAccount(s, text, p);
    if (!out.refusal.isEmpty()) return out;
    // Runs only for an existing leaf account, as the refusals above return first.
    if (p.cOther == QLatin1String("AR")) out.refusal = QStringLiteral("本科目不应是应收受控类型");
    else if (p.cOther == QLatin1String("AP")) out.refusal = QStringLiteral("本科目不应是应付受控类型");
    return out;
}

ProductStore StoreProductAccounts(const Session& s, int itag, const QString& code, const QString& account1,
                                  const QString& account2, const QString& account3)
{
    const bool ap = s.isAp();
    const QString key = code.trimmed();
    // On payables account3 does not count: with the first two empty, the row is treated as empty
    // whatever account3 holds.
    const bool empty = account1.trimmed().isEmpty() && account2.trimmed().isEmpty()
                       && (ap || account3.trimmed().isEmpty());
    if (empty) {
        // The number of deleted rows decides the result. Above zero the item had a row and is
        // done; at zero no row has this key, so the insert below needs no conflict clause. Storing
        // empty accounts twice for an item with a row therefore deletes it first and then adds an
        // all-NULL one.
        if (docWrite(s, QStringLiteral("DELETE FROM Ap_InvCode WHERE itag = ? AND cKeyCode = ? AND cFlag = ?"),
                     {itag, key, s.sysId()})
            > 0)
            return ProductStore::Deleted;
        // An item without a row gets one, all of it NULL.
        docWrite(s, QStringLiteral("INSERT INTO Ap_InvCode (itag, cKeyCode, cFlag) VALUES (?, ?, ?)"), {itag, key, s.sysId()});
        return ProductStore::Written;
    }
    // The payables statement leaves cInpCode3 out, so a value already in the row survives the
    // update; the load and read functions blank it on that side.
    if (ap)
        docWrite(s,
                 QStringLiteral("INSERT INTO Ap_InvCode (itag, cKeyCode, cFlag, cInpCode1, cInpCode2) VALUES (?, ?, ?, ?, ?) "
                                "ON CONFLICT (itag, cKeyCode, cFlag) DO UPDATE SET cInpCode1 = excluded.cInpCode1, "
                                "cInpCode2 = excluded.cInpCode2"),
                 {itag, key, s.sysId(), orNull(account1), orNull(account2)});
    else
        docWrite(s,
                 QStringLiteral("INSERT INTO Ap_InvCode (itag, cKeyCode, cFlag, cInpCode1, cInpCode2, cInpCode3) "
                                "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (itag, cKeyCode, cFlag) DO UPDATE SET "
                                "cInpCode1 = excluded.cInpCode1, cInpCode2 = excluded.cInpCode2, "
                                "cInpCode3 = excluded.cInpCode3"),
                 {itag, key, s.sysId(), orNull(account1), orNull(account2), orNull(account3)});
    return ProductStore::Written;
}

QStringList StoredProductAccounts(const Session& s, int itag, const QString& code)
{
    QStringList cells = storedCells(
        s, QStringLiteral("SELECT cInpCode1, cInpCode2, cInpCode3 FROM Ap_InvCode WHERE itag = ? AND cKeyCode = ? AND cFlag = ?"),
        itag, code, 3);
    // Matches the blanking in LoadProductAccounts, so a cell read back after a store agrees with
    // the loaded page.
    if (s.isAp()) cells[2].clear();
    return cells;
}

}  // namespace arap
