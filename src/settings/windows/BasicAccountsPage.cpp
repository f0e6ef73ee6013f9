/*
 * Edits the basic accounts, storing each one as its box is left; there is no confirm step. A box
 * number is the shared index of the edit, button, label and name arrays, and also the key under
 * which the account is loaded and stored. Prepare decides by side and bad-debt method which boxes
 * are shown, and LeaveBox and Reference ignore the others, so it belongs before Load. The event
 * filter turns focus and key events into calls to LeaveBox, Reference, EnterKey and UpKey.
 * LeaveBox checks the text against the other boxes before storing it.
 */
#include "settings/windows/BasicAccountsPage.h"

#include "platform/db/Error.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "settings/BasicAccounts.h"
#include "shell/CurrentSession.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/WindowHelpers.h"

#include <QApplication>
#include <algorithm>
#include <iterator>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace arap {

namespace {

// Top to bottom as the page shows them: the receivable and advance rows,
// then the single boxes. The keyboard order is the same.
constexpr int kPartnerRows[2][4] = {{6, 7, 8, 9}, {10, 11, 12, 13}};
// Together with the partner rows and the list below, this holds each number from 0 to 28 exactly
// once. A box left out of the three would get no holder of its own, and Prepare would then show or
// hide the whole page through parentWidget().
constexpr int kSingles[] = {14, 15, 16, 18, 5, 0, 2, 3, 1, 4, 26, 27, 28};
// Filled from the table but never shown: the tax rows.
constexpr int kNeverShown[] = {17, 19, 20, 21, 22, 23, 24, 25};

// Boxes without a caption give an empty text, which makes Prepare hide their label. Boxes 6 to 13
// are among them, since the row labels name them.
QString singleCaption(int box, Side side)
{
    const bool ap = side == Side::AP;
    switch (box) {
    case 0: return QStringLiteral("现金折扣科目");
    case 1: return QStringLiteral("汇兑损益科目");
    case 2: return QStringLiteral("票据利息科目");
    case 3: return QStringLiteral("票据费用科目");
    case 4: return QStringLiteral("坏账入账科目");
    case 5: return QStringLiteral("商业承兑科目");
    case 14: return ap ? QStringLiteral("采购科目") : QStringLiteral("销售收入科目");
    case 15: return QStringLiteral("税金科目");
    case 16: return QStringLiteral("销售退回科目");
    case 17: return QStringLiteral("应收税款科目");
    case 18: return QStringLiteral("银行承兑科目");
    case 22: return QStringLiteral("预收税款科目");
    case 26: return QStringLiteral("币种兑换差异科目");
    case 27: return QStringLiteral("收支费用");
    case 28: return ap ? QStringLiteral("合同支付科目") : QStringLiteral("合同收入科目");
    default: return QString();
    }
}

}  // namespace

BasicAccountsPage::BasicAccountsPage(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);

    const QIcon referPicture = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    for (int i = 0; i < kBoxes; ++i) {
        Edit1[i] = new QLineEdit(this);
        Edit1[i]->setObjectName(QStringLiteral("Edit1_%1").arg(i));
        Edit1[i]->setFixedWidth(110);
        Edit1[i]->installEventFilter(this);
        Command5[i] = new QToolButton(this);
        Command5[i]->setObjectName(QStringLiteral("Command5_%1").arg(i));
        Command5[i]->setIcon(referPicture);
        // Clicking the button must not take the focus from the box: that would check and store the
        // old text, and hide the button, before the click arrives.
        Command5[i]->setFocusPolicy(Qt::NoFocus);
        QSizePolicy keep = Command5[i]->sizePolicy();
        // Keeps the button's space while it is hidden, so the columns do not move with the focus.
        keep.setRetainSizeWhenHidden(true);
        Command5[i]->setSizePolicy(keep);
        Command5[i]->hide();
        connect(Command5[i], &QToolButton::clicked, this, [this, i] { Reference(i); });
        Label[i] = new QLabel(this);
        Label[i]->setObjectName(QStringLiteral("Label_%1").arg(i));
        NameLabel[i] = new QLabel(this);
        NameLabel[i]->setObjectName(QStringLiteral("lblName_%1").arg(i));
        NameLabel[i]->setForegroundRole(QPalette::PlaceholderText);
    }
    // Puts box and button into a holder widget, which becomes their parent. Prepare relies on this
    // to show or hide the two together.
    const auto cell = [this](int i) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(Edit1[i]);
        h->addWidget(Command5[i]);
        return w;
    };

    int row = 0;
    auto* local = new QLabel(QStringLiteral("本币"), this);
    auto* foreign = new QLabel(QStringLiteral("外币"), this);
    local->setAlignment(Qt::AlignCenter);
    foreign->setAlignment(Qt::AlignCenter);
    grid->addWidget(local, row, 1);
    grid->addWidget(foreign, row, 2, 1, 3);
    ++row;
    // Each foreign column its own caption: the three foreign currencies.
    for (int c = 1; c <= 3; ++c) {
        auto* caption = new QLabel(QStringLiteral("外币%1").arg(c), this);
        caption->setObjectName(QStringLiteral("lblForeign_%1").arg(c));
        caption->setAlignment(Qt::AlignCenter);
        grid->addWidget(caption, row, 1 + c);
    }
    ++row;
    lblReceivable = new QLabel(this);
    lblAdvance = new QLabel(this);
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(r == 0 ? lblReceivable : lblAdvance, row, 0, Qt::AlignRight);
        for (int c = 0; c < 4; ++c) {
            const int i = kPartnerRows[r][c];
            grid->addWidget(cell(i), row, 1 + c);
            // The name stands below its box here, so a partner row takes two grid rows; a single
            // box has its name to the right instead.
            grid->addWidget(NameLabel[i], row + 1, 1 + c, Qt::AlignTop);
            Label[i]->hide();
        }
        row += 2;
    }
    for (int i : kSingles) {
        grid->addWidget(Label[i], row, 0, Qt::AlignRight);
        grid->addWidget(cell(i), row, 1);
        grid->addWidget(NameLabel[i], row, 2, 1, 4);
        ++row;
    }
    // These boxes still get a holder, to be hidden as one. They stay in use as data: Load fills
    // them and texts() passes them to the check.
    for (int i : kNeverShown) {
        cell(i)->hide();
        Label[i]->hide();
        NameLabel[i]->hide();
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(5, 1);

    // Tab order: the keyboard order.
    QWidget* previous = nullptr;
    const auto chain = [&](int i) {
        // setTabOrder links two boxes at a time, so the first one is merely remembered.
        if (previous) setTabOrder(previous, Edit1[i]);
        previous = Edit1[i];
    };
    for (const auto& r : kPartnerRows)
        for (int i : r) chain(i);
    for (int i : kSingles) chain(i);
}

void BasicAccountsPage::Prepare(Side side, int badAccStyle, bool simpleModel)
{
    m_side = side;
    m_simple = simpleModel;
    // Box 4 appears for receivables with method 4 only; EnterKey depends on the same flag.
    m_badDebtBox = side == Side::AR && badAccStyle == 4;
    const bool ap = side == Side::AP;
    lblReceivable->setText(ap ? QStringLiteral("应付科目") : QStringLiteral("应收科目"));
    lblAdvance->setText(ap ? QStringLiteral("预付科目") : QStringLiteral("预收科目"));
    for (int i = 0; i < kBoxes; ++i) {
        Label[i]->setText(singleCaption(i, side));
        bool show = true;
        if (std::find(std::begin(kNeverShown), std::end(kNeverShown), i) != std::end(kNeverShown)) show = false;
        if (i == 16 && ap) show = false;
        if (i == 4 && !m_badDebtBox) show = false;
        m_shown[i] = show;
        // Hides the holder and not just the edit, so the button goes with it.
        Edit1[i]->parentWidget()->setVisible(show);
        NameLabel[i]->setVisible(show);
        if (Label[i]->text().isEmpty()) Label[i]->hide();
        else Label[i]->setVisible(show);
    }
}

bool BasicAccountsPage::Load()
{
    const auto stored = LoadBasicAccounts(CurrentSession());
    // No result at all is a failure, and the boxes keep what they had. An empty result is not one.
    if (!stored) {
        SysMsgBox(QStringLiteral("数据库异常，请更新"), mb::Exclamation);
        return false;
    }
    for (auto it = stored->cbegin(); it != stored->cend(); ++it)
        if (it.key() >= 0 && it.key() < kBoxes) Edit1[it.key()]->setText(it.value());
    // The names are looked up once the boxes are filled, including the ones just left unchanged.
    for (int i = 0; i < kBoxes; ++i) showName(i);
    return true;
}

void BasicAccountsPage::showName(int i)
{
    const QString code = Edit1[i]->text().trimmed();
    const Session s = CurrentSession();
    // An empty box or a session without a database clears the name.
    NameLabel[i]->setText(code.isEmpty() || !s.db ? QString() : GlAccounts(*s.db).fullName(code));
}

QMap<int, QString> BasicAccountsPage::texts() const
{
    QMap<int, QString> out;
    for (int i = 0; i < kBoxes; ++i) out.insert(i, Edit1[i]->text());
    return out;
}

void BasicAccountsPage::refuse(int i, const QString& message)
{
    // The box is emptied but nothing is written, so the stored account remains until a later text
    // is accepted.
    SysMsgBox(message, mb::Exclamation);
    Edit1[i]->setFocus();
    Edit1[i]->clear();
}

bool BasicAccountsPage::LeaveBox(int i)
{
    // The flag guards against re-entry, because the messages and setFocus below raise focus events
    // of their own. A nested call returns false, as does one for a box that is not shown.
    if (i < 0 || i >= kBoxes || !m_shown[i] || m_leaving) return false;
    m_leaving = true;
    bool stored = false;
    const Session s = CurrentSession();
    const QString text = Edit1[i]->text();
    const BasicAccountCheck check = CheckBasicAccount(s, m_simple, i, text, texts());
    if (!check.refusal.isEmpty()) {
        refuse(i, check.refusal);
    } else {
        try {
            // What is stored is the code and currency found by the check, not the text as typed.
            StoreBasicAccount(s, i, check.code, check.currency);
            stored = true;
        } catch (const std::exception& e) {
            // The box shows what is stored, not what failed to be.
            ShowException(QStringLiteral("保存设置"), e, mb::Critical);
            const auto now = LoadBasicAccounts(s);
            // If the accounts cannot be read either, the box is emptied.
            Edit1[i]->setText(now ? now->value(i) : QString());
        }
    }
    Command5[i]->hide();
    // Runs after a refusal too, where the emptied box also clears the old name.
    showName(i);
    m_leaving = false;
    return stored;
}

void BasicAccountsPage::Reference(int i)
{
    if (i < 0 || i >= kBoxes || !m_shown[i]) return;
    QString text = Edit1[i]->text();
    Refer(3, text);
    Edit1[i]->setText(text);
    Edit1[i]->setFocus();
    // Checks and stores at once, without waiting for the focus to leave the box.
    LeaveBox(i);
}

void BasicAccountsPage::EnterKey(int i)
{
    // The last box before 26 is 4 when the bad-debt box is shown and 1 otherwise, so the jump
    // skips a hidden box 4. The other boxes follow the normal focus order.
    if (i == (m_badDebtBox ? 4 : 1)) {
        Edit1[26]->setFocus();
        return;
    }
    FocusNext(Edit1[i], window());
}

int BasicAccountsPage::PreviousBox(int i) const
{
    // Boxes 26 to 28 are shown but take no part in moving up, so the key does nothing there.
    if (i == 17 || (i >= 19 && i <= 28)) return -1;
    QList<int> order;
    for (const auto& r : kPartnerRows)
        for (int b : r) order << b;
    for (int b : kSingles)
        if (b < 26 && m_shown[b]) order << b;
    const int at = order.indexOf(i);
    if (at < 0) return -1;
    // Adding the size before subtracting keeps the index from going negative, so the first box
    // wraps to the last. With 16 boxes in the order, box 6 at index 0 gives (0 + 15) % 16 = 15,
    // which is box 1 when box 4 is hidden.
    return order.at((at + order.size() - 1) % order.size());
}

void BasicAccountsPage::UpKey(int i)
{
    // Elsewhere in the text the key does not change boxes. The event filter tests the same before
    // calling; this covers other callers.
    if (Edit1[i]->cursorPosition() != 0) return;
    const int previous = PreviousBox(i);
    if (previous >= 0) Edit1[previous]->setFocus();
}

int BasicAccountsPage::indexOf(QObject* box) const
{
    for (int i = 0; i < kBoxes; ++i)
        if (Edit1[i] == box) return i;
    return -1;
}

bool BasicAccountsPage::eventFilter(QObject* watched, QEvent* event)
{
    const int i = indexOf(watched);
    if (i < 0) return QGroupBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        Command5[i]->show();
        break;
    case QEvent::FocusOut: {
        // A window losing the focus (a message, a reference) is not a box
        // being left.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        // The button goes even when a window takes the focus; FocusIn shows it again on return.
        Command5[i]->hide();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) LeaveBox(i);
        break;
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        // F2 with a modifier key is left to the default handling.
        if (k->key() == Qt::Key_F2 && k->modifiers() == Qt::NoModifier) {
            Reference(i);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            EnterKey(i);
            return true;
        }
        // At the start of the text the key is consumed even if there is no previous box to go to.
        if (k->key() == Qt::Key_Up && Edit1[i]->cursorPosition() == 0) {
            UpKey(i);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace arap
