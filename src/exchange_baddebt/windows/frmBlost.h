#pragma once
#include "exchange_baddebt/BadDebtOccurrence.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QToolBar;

namespace arap {

class BigButtonBar;
class SuperGrid;
class SuperGridView;
class frmBoccur;

// The loss list "发生坏账损失": the documents the dialog found, the amount
// written off per document, and the booking.
class frmBlost : public QWidget {
    Q_OBJECT
public:
    explicit frmBlost(frmBoccur* conditions, QWidget* parent = nullptr);
    ~frmBlost() override;

    // The documents found, shown again from the sheet.
    OccurrenceSheet& sheet() { return m_sheet; }
    void Refill();

    Q_INVOKABLE void Toolbar1_ButtonClick(const QString& key);
    // A double click on a cell outside the entry column toggles the row.
    void Grid_DblClick(int row, int col);
    void TBReDraw();

    SuperGrid& grid() const;
    QString cell(int row, int col) const;
    QAction* button(const QString& key) const;
    frmBoccur* conditions() const { return m_conditions; }

    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    SuperGridView* SuperGrid1 = nullptr;
    QLabel* LabTitle = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void checkEntry(const QString& text, bool& cancel, int row, int col);
    void showTotals();
    void book();

    QPointer<frmBoccur> m_conditions;
    OccurrenceSheet m_sheet;
};

}  // namespace arap
