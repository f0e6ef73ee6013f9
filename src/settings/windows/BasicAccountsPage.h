#pragma once
// The basic-accounts page of the settings window ("基本科目设置"): a frame
// of labelled account boxes Edit1(i), each with its reference button
// Command5(i). A box checks its account and stores it the moment it is
// left (settings/BasicAccounts.h); a refused account is shown, the box
// emptied and given the focus again, and nothing is written.
#include "platform/session/Side.h"

#include <QGroupBox>
#include <QMap>
#include <array>

class QLabel;
class QLineEdit;
class QToolButton;

namespace arap {

class BasicAccountsPage : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int kBoxes = 29;

    explicit BasicAccountsPage(QWidget* parent = nullptr);

    // Captions and shown boxes of the side (the bad-debt write-off box only
    // on the receivables side under method 4).
    void Prepare(Side side, int badAccStyle, bool simpleModel);
    // Every box from the table; false (after "数据库异常，请更新") when
    // the table has no row, the boxes keeping what they show.
    bool Load();
    // Leaving box i: check, store or refuse. True when stored.
    bool LeaveBox(int i);
    // The account reference of box i (its button or F2).
    void Reference(int i);
    // Enter and Up in box i.
    void EnterKey(int i);
    void UpKey(int i);
    // The box before i in the keyboard order; -1 when it has none.
    int PreviousBox(int i) const;

    bool shown(int i) const { return m_shown.at(i); }

    std::array<QLineEdit*, kBoxes> Edit1{};
    std::array<QToolButton*, kBoxes> Command5{};
    std::array<QLabel*, kBoxes> Label{};
    // The name of the box's account beside (or under) it.
    std::array<QLabel*, kBoxes> NameLabel{};
    QLabel* lblReceivable = nullptr;
    QLabel* lblAdvance = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int indexOf(QObject* box) const;
    void refuse(int i, const QString& message);
    void showName(int i);
    QMap<int, QString> texts() const;

    Side m_side = Side::AR;
    bool m_simple = false;
    bool m_badDebtBox = false;
    std::array<bool, kBoxes> m_shown{};
    // A leave runs at a time: the focus moves it causes leave nothing.
    bool m_leaving = false;
};

}  // namespace arap
