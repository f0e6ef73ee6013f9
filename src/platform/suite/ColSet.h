#pragma once
// Column layouts of list windows (ColSet with ColList and ColItem), kept per
// user and list key in the system database; a user without a layout of his
// own sees the default one (user ""), and saving widths gives him his own.
#include <QList>
#include <QString>
#include <memory>

namespace arap {

class Db;

struct ColItem {
    QString FieldName;
    int Pos = 0;  // grid column index
    QString Caption;
    int Width = 1000;  // twips
    bool Visible = true;
    int Align = 0;
    bool Sum = false;
    bool Select = true;
    // The list's sort on this column: "", "asc" or "desc".
    QString Sort;
};

// A sort setting as stored: "asc", "desc" or "" for anything else.
QString NormalSort(const QString& sort);

class ColList {
public:
    int Count() const { return int(m_items.size()); }
    // 1-based position in the layout; null outside.
    ColItem* Item(int index);
    // By field name, without regard to case; null when absent.
    ColItem* Item(const QString& fieldName);
    const QList<ColItem>& items() const { return m_items; }
    // Replaces the columns; their positions follow the new order.
    void setItems(QList<ColItem> items);

private:
    friend class ColSet;
    QList<ColItem> m_items;
};

class ColSet {
public:
    // Layouts of the user in the system database.
    bool Init(std::shared_ptr<Db> systemDb, const QString& userId);
    // The same on a connection of its own to the system database.
    bool Init(const QString& systemConnectString, const QString& userId);

    // Loads the layout of the list key (the mode is accepted for the callers'
    // sake). False when neither the user nor the default has one.
    bool Load(const QString& listKey, int mode = 0);
    bool IsLoaded() const { return m_loaded; }
    QString ListKey() const { return m_key; }
    ColList& Cols() { return m_cols; }
    int ColCount() const { return m_cols.Count(); }
    // Leading columns that stay in place when the grid scrolls.
    int FixedCols() const { return m_fixedCols; }
    // Captions over two header rows.
    bool TwoLevel() const { return m_twoLevel; }
    // The layout's own document; its root attribute "bLock" forbids
    // resizing the columns by hand. Empty when the layout has none.
    QString LayoutXml() const { return m_layoutXml; }
    int PageSize() const { return m_pageSize; }

    // The columns to select, "cVouchID, dVouchDate, ..." in grid order; only
    // plain column names pass.
    QString SelectList() const;
    // The ORDER BY text of the layout; empty unless it is a list of plain
    // column names each with an optional ASC or DESC.
    QString OrderText() const;
    // Replaces the order text (the settings dialog's sorts); kept by SaveWidths.
    void setOrderText(const QString& text) { m_orderText = text; }
    // The layout for the list control: an XML document of the columns.
    QString ListFormat() const;
    // Saves the current widths (and visibility) as the user's own layout.
    bool SaveWidths();

private:
    std::shared_ptr<Db> m_db;
    QString m_userId;
    QString m_key;
    QString m_orderText;
    int m_pageSize = 0;
    int m_fixedCols = 0;
    bool m_twoLevel = false;
    QString m_layoutXml;
    bool m_loaded = false;
    ColList m_cols;
};

}  // namespace arap
