#pragma once
// The bad-debt provision page of the settings window ("坏账准备设置",
// Frame2; the receivables side only, unless bad debts are written off
// directly): the rate (methods 1 and 2) or the rates by age in the grid
// SuperGrid6 (method 3), the opening balance, the provision account and
// its contra account, stored by the confirm button; the rates by age are
// stored as they are accepted. Once this year's provision is made or a bad
// debt occurred, the page is read only.
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class IntervalGridPage;
class SuperGridView;

class BadDebtPage : public QWidget {
    Q_OBJECT
public:
    BadDebtPage(SuperGridView* rates, QWidget* parent = nullptr);

    // The method's parameters (and rates by age); the locks are told. Add
    // and delete serve the rate grid only (method 3).
    bool Load();
    bool addDelete() const { return m_method == 3; }
    bool locked() const { return m_locked; }
    int method() const { return m_method; }

    // Leaving box 2 or 3: an unknown account or one that is not a leaf is
    // refused and the box emptied. True when the text passes.
    bool LeaveBox(int i);
    // The account reference of box 2 or 3.
    void Reference(int i);
    // "确定": checks and stores the parameters. True when stored.
    bool Confirm();

    IntervalGridPage& rates() { return *m_rates; }

    std::array<QLineEdit*, 4> Edit2{};
    QLabel* lblRate = nullptr;
    QLabel* lblPercent = nullptr;
    QToolButton* Command1 = nullptr;
    QToolButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    SuperGridView* SuperGrid6 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setLockedState(bool locked);
    QToolButton* button(int i) const { return i == 2 ? Command1 : i == 3 ? Command2 : nullptr; }

    IntervalGridPage* m_rates = nullptr;
    int m_method = 0;
    bool m_locked = false;
    bool m_leaving = false;
};

}  // namespace arap
