#pragma once
// "栏目设置": the columns of a list layout: shown, caption, order, width
// (twips) and sort. OK saves the layout as the user's own and reports the
// change; Cancel leaves the layout as it was.
#include "platform/suite/ColSet.h"

#include <QDialog>
#include <QHash>

class QTableWidget;
class QPushButton;

namespace arap {

class ColSetDialog : public QDialog {
    Q_OBJECT
public:
    explicit ColSetDialog(ColSet& colSet, QWidget* parent = nullptr);

    // The grid's rows are the layout's columns in order; the cells are
    // 0 shown (a check), 1 caption, 2 width, 3 sort ("", "asc", "desc").
    QTableWidget* grid() const { return m_grid; }
    // Moves the current row one place up or down.
    void moveUp() { move(-1); }
    void moveDown() { move(1); }
    // The columns as edited.
    QList<ColItem> editedItems() const;
    bool changed() const { return m_changed; }

    void accept() override;

    // Shows the dialog modally; true when the user saved a changed layout.
    static bool Edit(ColSet& colSet, QWidget* parent = nullptr);

signals:
    void layoutChanged();

private:
    void fill(const QList<ColItem>& items);
    void move(int step);

    ColSet& m_colSet;
    QList<ColItem> m_items;  // the unedited parts of each row's column
    // The sort each column showed when the dialog opened, by field name: its
    // own, else the one the layout's order text gives it.
    QHash<QString, QString> m_shownSort;
    QTableWidget* m_grid;
    bool m_changed = false;
};

}  // namespace arap
