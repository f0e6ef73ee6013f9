/*
 * Ties the text fields of transfer windows to the partner lock, the amount parser, the archive
 * lookup and the date reader. The window owns the lock and the last locked text and passes both in
 * by reference, so nothing is remembered here between calls. Amounts go through plainNumberText
 * before readAmount, so a total shown with group separators can be read again.
 */
#include "transfers/windows/TransferWindowKit.h"

#include "platform/text/AmountText.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/WindowHelpers.h"
#include "transfers/TransferHelpers.h"

#include <QLineEdit>

namespace arap {

bool LockListedPartner(PartnerLock& lock, QString& lockedText, QLineEdit* box, const QString& code,
                       const QString& title, int flags)
{
    const QString text = box->text().trimmed();
    // A text equal to the last locked one keeps its lock without asking again. If the attempt
    // itself fails, field and lockedText both stay as they are.
    if (text != lockedText || lockedText.isEmpty()) {
        bool granted = false;
        if (!Guarded(title, [&] { granted = lock.take(CurrentSession(), code); })) return false;
        if (!granted) {
            SysMsgBox(text + QStringLiteral("被其他用户锁定"), flags);
            box->setText(lockedText);
            return false;
        }
    }
    lockedText = text;
    return true;
}

void CheckTypedTotal(QLineEdit* total)
{
    const QString text = total->text().trimmed();
    // A lone minus passes, since it may be the start of a number still being typed.
    if (!text.isEmpty() && text != QLatin1String("-") && !readAmount(plainNumberText(text))) {
        SysMsgBox(QStringLiteral("转账总金额超出范围"), 0);
        total->clear();
    }
}

void CheckLeftTotal(QLineEdit* total)
{
    const QString text = total->text().trimmed();
    if (text.isEmpty()) return;
    const std::optional<Money> m = readAmount(plainNumberText(text));
    if (!m) {
        SysMsgBox(QStringLiteral("转账总金额超出范围"), 0);
        total->clear();
    } else if (*m < Money()) {
        SysMsgBox(QStringLiteral("转账总金额不能小于0"), 0);
        total->clear();
    } else {
        // For example, 1234.5 is shown as 1,234.50.
        total->setText(m->toGroupedString(2));
    }
}

Money TypedTotal(const QLineEdit* total) { return readAmount(plainNumberText(total->text())).value_or(Money()); }

QString ArchiveCodeOf(PubSvc::Archive archive, const QString& text)
{
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    if (!pub || text.trimmed().isEmpty()) return QString();
    return pub->CodeName(archive, text.trimmed(), PubSvc::kToCode);
}

std::optional<QDate> DateOfBox(const QLineEdit* box)
{
    const QString text = CheckDateText(box->text().trimmed(), false);
    if (text.isEmpty()) return std::nullopt;
    return QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
}

}  // namespace arap
