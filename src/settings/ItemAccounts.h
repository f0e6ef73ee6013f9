#pragma once
// The accounts the settings keep per master-data item: the control
// accounts of a partner class, partner or district class (Ap_CtrlCode:
// receivable or payable account and advance account, each with its
// currency name) and the product accounts of an inventory class or
// inventory (Ap_InvCode: revenue or purchase, tax and, on receivables,
// sales return). The pages list every item of the kind their option
// chooses, with or without a row; each committed cell is checked against
// the chart of accounts and the item's row written at once with one bound
// statement (the settings pages work without a transaction).
#include <QList>
#include <QString>
#include <QStringList>

namespace arap {

struct Session;

// One item of a page: its code and name and its account cells as stored
// (Null as "").
struct ItemAccountLine {
    QString code;
    QString name;
    QStringList cells;
};

struct ItemAccountPage {
    QString refusal;  // empty: loaded
    int flags = 0;    // the refusal's box
    QList<ItemAccountLine> lines;
};

// --- Control accounts -------------------------------------------------
// Every item of the mode (CtlKMRefer: 1 partner classes, 2 partners, 3
// district classes) in code order, cells cCtrlCode, cCtrlCode_f, cPreCode,
// cprecode_f of the side's row of that kind. Refused without the option
// ("账套参数设置了吗？") or without items.
ItemAccountPage LoadControlAccounts(const Session& s, int mode);
// The kind (itag) the page's first header names: "类别编码" 1, "地区编码"
// 3, anything else 2.
int ControlItemKind(const QString& firstHeader);

struct ItemAccountCheck {
    QString refusal;   // empty: accepted
    QString code;      // the chart's code of the account ("" for an empty text)
    QString currency;  // its foreign currency, "" for a local account
};
// An account typed into a control cell: a leaf account the side controls
// (detailed model) or carrying the side's partner auxiliary (simple
// model). An empty text is accepted.
ItemAccountCheck CheckControlAccount(const Session& s, bool simpleModel, const QString& text);

// Writes the item's row of the side with one upsert: each account trimmed,
// NULL when empty, its currency name, the local currency's when empty.
// Throws the database's error.
void StoreControlAccounts(const Session& s, int itag, const QString& code, const QString& account,
                          const QString& currency, const QString& advance, const QString& advanceCurrency);
// The four cells as stored; empty cells when the item has no row.
QStringList StoredControlAccounts(const Session& s, int itag, const QString& code);

// --- Product accounts -------------------------------------------------
// Every item of the mode (SaPuKMRefer: 1 inventory classes, 2
// inventories) in code order, cells cInpCode1, cInpCode2 and, on the
// receivables side, cInpCode3 (always "" on payables).
ItemAccountPage LoadProductAccounts(const Session& s, int mode);
// "类别编码" 1, anything else 2.
int ProductItemKind(const QString& firstHeader);
// A leaf account controlled by neither side; an empty text is accepted.
ItemAccountCheck CheckProductAccount(const Session& s, const QString& text);

enum class ProductStore { Written, Deleted };
// Writes the item's row: all accounts empty deletes it, or adds an all-NULL
// row for an item that has none; otherwise one upsert. cInpCode3 is
// written on the receivables side only. Throws the database's error.
ProductStore StoreProductAccounts(const Session& s, int itag, const QString& code, const QString& account1,
                                  const QString& account2, const QString& account3);
// The three cells as stored; empty cells when the item has no row.
QStringList StoredProductAccounts(const Session& s, int itag, const QString& code);

}  // namespace arap
