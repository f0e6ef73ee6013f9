#pragma once
// "制单" (frmZD1): the documents and processings without voucher that the
// conditions window (frmZdCX) listed, one line each. Lines marked with the
// same batch number make one voucher; "制单" hands the marked lines to the
// voucher-making driver, and each saved voucher's lines leave the list
// (RemoveBatch, called by the editor's host). The window holds the claims
// the conditions took (system id + "0402", on the payables side also
// "AP0403") and releases them when it closes.
#include "vouchers/ZdStatements.h"

#include <QHash>
#include <QWidget>
#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTimer;
class QToolBar;
class QToolButton;

namespace arap {

class BigButtonBar;
class VouchList;
class WindowRegistry;

class frmZD1 : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kHelpAr = 34007001;
    static constexpr qint64 kHelpAp = 35006001;
    // The grid's fields, in column order.
    static const QStringList& fields();

    explicit frmZD1(QWidget* parent = nullptr);
    ~frmZD1() override;

    // The kinds loaded: the first kind's type, and a later kind's (or "HZ").
    QString pStyle;
    QString pStyle1;

    // Window load: help, date, voucher types, empty list.
    void Start();
    // Empties the list: "共 0 条", no lines.
    void ClearList();
    // Appends the rows of a statement of the type whose amount lies in the
    // range and keeps the count caption.
    void LoadZdList(const QString& type, const ZdStatement& statement, std::optional<Money> lower = std::nullopt,
                    std::optional<Money> upper = std::nullopt);
    // The tool bar's commands by key ("All", "None", "Add", "Find", "ZD",
    // "DJ", "digest", "Help", "Exit").
    void ButtonClick(const QString& key);
    // A double click on a data line (1 the first): marks or unmarks it.
    void Grid_DblClick(int row);
    // A mark typed into a line: a whole number of up to four digits, "-",
    // or empty; anything else is not taken. True when taken.
    bool TypeMark(int row, const QString& text);
    // The lines of a saved voucher's batch leave the list.
    Q_INVOKABLE void RemoveBatch(const QString& batch);
    // Writes the voucher type's name into every line.
    void SetVoucherType(const QString& name);
    // Sorts by a column, ascending, and the other way on the next click.
    void SortBy(const QString& field);
    // Folds hidden helper columns back into the amount column.
    void TidyWidths();
    // A column's width in twips; 0 hides it.
    void SetColWidth(const QString& field, int twips);
    // The voucher requests "制单" would hand on (after clearing "-").
    int LineCount() const;
    QString cell(int row, const QString& field) const;

    QLabel* lblTitle = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cboSign = nullptr;
    QLineEdit* txtDate = nullptr;
    QToolButton* cmdViewCal = nullptr;
    QTimer* Timer1 = nullptr;
    VouchList& Grid() const { return *m_grid; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeVouchers();
    void showDocument();
    void setCount(int n);
    int count() const;

    VouchList* m_grid = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QFrame* Picture1 = nullptr;
    QHash<QString, QAction*> m_buttons;
    QString m_sysId;
    QString m_sortField;
    bool m_sortDescending = false;
};

// The list window open now, else a new one (loaded, not shown).
frmZD1* ZdListWindow();

}  // namespace arap
