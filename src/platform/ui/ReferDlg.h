#pragma once
// The reference dialog: the rows of a reference session in a grid of codes
// and names (beside their classes in display style 2), narrowed as the
// user types. Keyboard first: typing goes into the search field wherever
// the focus is, the arrow and page keys move through the rows, Enter takes
// the current (or selected) rows, Escape cancels.
#include "platform/refer/ReferSession.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace arap {

class ReferDlg : public QDialog {
    Q_OBJECT
public:
    // The session is loaded already; it receives the choice.
    explicit ReferDlg(ReferSession& session, QWidget* parent = nullptr);

    QLineEdit* findEdit() const { return m_find; }
    QTableView* grid() const { return m_grid; }
    QTableView* classList() const { return m_classes; }

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectFirstRow();
    void updateCount();
    void showNarrowing();
    void classChanged();

    ReferSession& m_session;
    QLineEdit* m_find = nullptr;
    QTableView* m_grid = nullptr;
    QTableView* m_classes = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_narrowed = nullptr;
    QPushButton* m_ok = nullptr;
};

// Runs each session in a ReferDlg over the active window.
class ReferDlgRunner : public IReferRunner {
public:
    bool run(ReferSession& session) override;
};

}  // namespace arap
