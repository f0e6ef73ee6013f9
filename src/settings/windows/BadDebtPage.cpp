/*
 * Shows and edits the parameters of the bad-debt provision. Load reads the method from SysInfo,
 * chooses between the single rate and the grid of rates by age, fills the boxes and applies the
 * locks. An event filter on the boxes sends focus changes and keys to LeaveBox and Reference.
 * Confirm collects the boxes and leaves checking and storing to ConfirmBadDebt. It passes on the
 * method that Load remembered, so Load has to run first.
 */
#include "settings/windows/BadDebtPage.h"

#include "platform/suite/SysInfo.h"
#include "settings/BadDebtSettings.h"
#include "settings/windows/IntervalGridPage.h"
#include "shell/CurrentSession.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowHelpers.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

BadDebtPage::BadDebtPage(SuperGridView* rates, QWidget* parent) : QWidget(parent), SuperGrid6(rates)
{
    setObjectName(QStringLiteral("Frame2"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(8);
    const QIcon referPicture = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    // The index is the box's meaning throughout the class: 0 rate, 1 opening balance, 2 provision
    // account, 3 contra account.
    const char* captions[] = {"提取比率", "坏账准备期初余额", "坏账准备科目", "对方科目"};
    for (int i = 0; i < 4; ++i) {
        Edit2[i] = new QLineEdit(this);
        Edit2[i]->setObjectName(QStringLiteral("Edit2_%1").arg(i));
        Edit2[i]->setFixedWidth(150);
        Edit2[i]->installEventFilter(this);
        auto* label = new QLabel(QString::fromUtf8(captions[i]), this);
        if (i == 0) lblRate = label;
        form->addWidget(label, i, 0, Qt::AlignRight);
        auto* cell = new QWidget(this);
        auto* h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(Edit2[i]);
        if (i == 0) {
            lblPercent = new QLabel(QStringLiteral("%"), this);
            h->addWidget(lblPercent);
        } else if (i >= 2) {
            auto* b = new QToolButton(this);
            b->setObjectName(i == 2 ? QStringLiteral("Command1") : QStringLiteral("Command2"));
            b->setIcon(referPicture);
            // Without focus of its own, a click on the button does not take the focus from the
            // box, which would run the account check and hide the button in mid-click.
            b->setFocusPolicy(Qt::NoFocus);
            QSizePolicy keep = b->sizePolicy();
            // The hidden button keeps its space, so the row does not shift as the focus comes and
            // goes.
            keep.setRetainSizeWhenHidden(true);
            b->setSizePolicy(keep);
            b->hide();
            connect(b, &QToolButton::clicked, this, [this, i] { Reference(i); });
            (i == 2 ? Command1 : Command2) = b;
            h->addWidget(b);
        }
        h->addStretch(1);
        form->addWidget(cell, i, 1);
    }
    form->setColumnStretch(2, 1);
    outer->addLayout(form);
    Command3 = new QPushButton(QStringLiteral("确定"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    connect(Command3, &QPushButton::clicked, this, [this] { Confirm(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command3);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    // Adding the grid to the layout also makes this page its parent.
    outer->addWidget(SuperGrid6, 1);
    outer->addStretch(0);
    m_rates = new IntervalGridPage(IntervalKind::BadDebt, SuperGrid6->grid(), this);
}

void BadDebtPage::setLockedState(bool locked)
{
    m_locked = locked;
    for (QLineEdit* e : Edit2) e->setEnabled(!locked);
    Command3->setEnabled(!locked);
    m_rates->setLocked(locked);
}

bool BadDebtPage::Load()
{
    const Session s = CurrentSession();
    m_method = s.sysInfo ? s.sysInfo->BadAccStyle() : 0;
    // Unlocked first, so a lock from an earlier load does not linger; it is set again below if
    // there are still reasons for it.
    setLockedState(false);
    for (QLineEdit* e : Edit2) e->clear();
    const bool byAge = m_method == 3;
    lblRate->setVisible(!byAge);
    Edit2[0]->setVisible(!byAge);
    lblPercent->setVisible(!byAge);
    SuperGrid6->setVisible(byAge);
    // Without the grid the page has no rate lines the window could check.
    if (byAge) m_rates->Load();
    else m_rates->Show({});
    // Other methods have no parameters here: the boxes stay empty and unlocked, and this still
    // counts as loaded.
    if (m_method < 1 || m_method > 3) return true;

    const BadDebtParams p = LoadBadDebtParams(s, m_method);
    // Each reason is shown in its own message; the values are still filled in afterwards, so a
    // locked page can be read.
    for (const QString& why : p.locks) SysMsgBox(why, mb::Exclamation);
    if (!byAge) Edit2[0]->setText(p.rate);
    Edit2[1]->setText(p.balance);
    Edit2[2]->setText(p.account);
    Edit2[3]->setText(p.contra);
    if (!p.locks.isEmpty()) setLockedState(true);
    return true;
}

bool BadDebtPage::LeaveBox(int i)
{
    // The flag stops re-entry: the message and the setFocus below cause focus events that would
    // start the check again.
    if (i < 2 || i > 3 || m_leaving) return true;
    m_leaving = true;
    button(i)->hide();
    const QString refusal = BadDebtAccountLeaveRefusal(CurrentSession(), Edit2[i]->text());
    if (!refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Exclamation);
        // The returning focus also brings the reference button back through eventFilter.
        Edit2[i]->setFocus();
        Edit2[i]->clear();
    }
    m_leaving = false;
    return refusal.isEmpty();
}

void BadDebtPage::Reference(int i)
{
    if (i < 2 || i > 3 || m_locked) return;
    QString text = Edit2[i]->text();
    // Refer changes the text in place. The account is not checked here but when the box is left.
    Refer(3, text);
    Edit2[i]->setText(text);
    Edit2[i]->setFocus();
}

bool BadDebtPage::Confirm()
{
    if (m_locked) return false;
    BadDebtInput in;
    in.method = m_method;
    // isHidden tells whether the box itself was hidden by Load. isVisible would also be false
    // whenever a parent is not on screen.
    in.rateShown = !Edit2[0]->isHidden();
    in.rate = Edit2[0]->text();
    in.balance = Edit2[1]->text();
    in.account = Edit2[2]->text();
    in.contra = Edit2[3]->text();
    // One grid row is not counted as a line: 4 rows give 3 lines.
    in.ageLines = SuperGrid6->grid().Rows() - 1;
    try {
        const BadDebtConfirm out = ConfirmBadDebt(CurrentSession(), in);
        SysMsgBox(out.message, out.flags);
        // A negative focus means that no box is to be corrected.
        if (out.focus >= 0) {
            Edit2[out.focus]->setFocus();
            if (out.clearBox) Edit2[out.focus]->clear();
        }
        return out.stored;
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("保存设置"), e, mb::Critical);
        // Reads the page again, so that it shows what is stored instead of the input that failed.
        Load();
        return false;
    }
}

bool BadDebtPage::eventFilter(QObject* watched, QEvent* event)
{
    int i = -1;
    for (int k = 0; k < 4; ++k)
        if (Edit2[k] == watched) i = k;
    if (i < 0) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (button(i)) button(i)->show();
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        // When a popup or another window takes the focus the box is not being left, so its button
        // stays shown as well; LeaveBox is what hides it.
        if (button(i) && why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) LeaveBox(i);
        break;
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        // The rate and balance boxes have no button, so F2 passes through them to the default
        // handling.
        if (k->key() == Qt::Key_F2 && button(i)) {
            Reference(i);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            FocusNext(Edit2[i], window());
            // Consuming the key keeps Enter from also reaching the window, where it could press a
            // default button.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace arap
