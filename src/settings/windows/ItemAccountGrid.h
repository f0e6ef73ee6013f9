#pragma once
// What the control-account and product-account pages of the settings
// window share: a grid listing every item of the kind an option chooses,
// only the account columns editable, each account checked when its cell
// is taken and the item's row written as soon as the cell is committed;
// the reference button of an account cell chooses an account and commits
// it at once. A failing write is shown and the line shows what is stored.
// Each account's name path stands beside it in a column of its own, kept
// after the page's columns so the pages' column numbers stay as they are.
#include "settings/ItemAccounts.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace arap {

class frmKmset;
class SuperGrid;
struct Session;

class ItemAccountGrid : public QObject {
    Q_OBJECT
public:
    // Takes over the page of the key: its load and its grid's events.
    ItemAccountGrid(frmKmset& window, const QString& key);

    SuperGrid& grid() { return m_grid; }
    // The column showing the name of an account column's account; -1 for
    // any other column.
    int nameColumn(int col) const;
    // Reads the grid; false (after the refusal is shown) when the option
    // is not set or there are no items.
    bool Load();

protected:
    // The option choosing the items, the items with their accounts, the
    // column headers of the mode and their widths (twips, 0 hidden).
    virtual int mode() const = 0;
    virtual ItemAccountPage read(const Session& s, int mode) const = 0;
    virtual QStringList headers(int mode) const = 0;
    virtual QList<int> widths() const = 0;
    // The account columns (editable, with a reference button).
    virtual QList<int> accountColumns() const = 0;
    virtual ItemAccountCheck check(const Session& s, const QString& text) const = 0;
    // An accepted account of the cell (empty text included).
    virtual void accepted(int row, int col, const ItemAccountCheck& c) { Q_UNUSED(row); Q_UNUSED(col); Q_UNUSED(c); }
    // Writes the line; throws the database's error.
    virtual void store(const Session& s, int row) = 0;
    // The account cells of the line as stored (first account column on).
    virtual QStringList stored(const Session& s, int row) const = 0;

    // The window works on the payables side.
    static bool payables();

    frmKmset& m_window;
    SuperGrid& m_grid;
    // The page's own columns; the name columns follow them.
    int m_pageCols = 0;

private:
    void showName(int row, int col, const QString& code);
    // Widens a name column (never narrows it) to show the name whole.
    void fitName(int col, const QString& name);
    void currentCellChanged(int col);
    void validateCell(const QString& text, bool& cancel, int row, int col);
    void cellCommitted(int row, int col);
    void referButton(QString& text, int row, int col);
};

// Pads a header with blanks, as the grid's format holds it.
QString GridHeader(const QString& text);

}  // namespace arap
