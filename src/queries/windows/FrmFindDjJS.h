#pragma once
// "该单据详细结算情况：": how the result list's current document was
// settled, one line per settlement with the balance left after it. The
// result list fills the public fields and shows it modally; the lines are
// read while it loads. It closes on Esc, "Quit" and when another window
// of the module takes the focus (not its own print, preview or export
// dialogs).
#include "platform/db/Money.h"
#include "shell/GridSheet.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <memory>

class QAction;
class QTableView;
class QToolBar;

namespace arap {

class BigButtonBar;
class WindowRegistry;
namespace print {
class PrintControl;
}

class FrmFindDjJS : public QDialog {
    Q_OBJECT
public:
    explicit FrmFindDjJS(QWidget* parent = nullptr);
    ~FrmFindDjJS() override;

    // 1 invoice, 2 other document, 3 receipt or payment.
    int indx = 1;
    QString cVouchType;
    QString cVouchID;
    QString cDwCode;
    Money iZJe;
    Money iZJe_f;

    // Lays out the grid of the kind and fills its lines.
    void Start();
    void ButtonClick(const QString& key);
    // Closes unless the window taking the focus is one of its own.
    void focusMovedTo(QWidget* window);

    GridSheet& sheet() { return m_sheet; }
    QTableView* grid() const { return MGrid1; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    qint64 helpId() const;
    // "<type name>[<number>]详细结算情况" from the result list's current row.
    QString printTitle() const;
    // System id + "_FindDetail_" + operator id.
    QString printKey() const;
    print::PrintControl& RTPrn1();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setLayoutOfKind();
    void Form_Resize();
    void print(int mode);

    class Sheet : public GridSheet {
    public:
        QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    };

    Sheet m_sheet;
    QTableView* MGrid1 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QHash<QString, QAction*> m_buttons;
    std::unique_ptr<print::PrintControl> m_print;
    QString m_sysId;
};

void RegisterSettlementHistoryWindow(WindowRegistry& registry);

}  // namespace arap
