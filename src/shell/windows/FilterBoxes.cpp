#include "shell/windows/FilterBoxes.h"

#include "platform/text/AmountText.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/RsHelpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace arap {

namespace {

bool refuse(QLineEdit* box, const QString& text)
{
    SysMsgBox(text, mb::Information);
    box->setFocus();
    return false;
}

}  // namespace

bool CheckArchiveBox(QLineEdit* box, PubSvc::Archive archive, const QString& refusal)
{
    const QString typed = box->text().trimmed();
    if (typed.isEmpty()) return true;
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    const QString code = pub ? pub->CodeName(archive, typed, PubSvc::kToCode) : QString();
    if (code.isEmpty()) return refuse(box, refusal);
    box->setText(code);
    return true;
}

bool CheckDateBox(QLineEdit* box)
{
    const QString typed = box->text().trimmed();
    if (typed.isEmpty()) return true;
    const QString date = CheckDateText(typed, false);
    if (date.isEmpty()) return refuse(box, QStringLiteral("日期非法！"));
    box->setText(date);
    return true;
}

bool CheckAmountBox(QLineEdit* box)
{
    const QString typed = box->text().trimmed();
    if (typed.isEmpty() || IsAmount(typed)) return true;
    return refuse(box, QStringLiteral("金额不合法！"));
}

void ReferArchiveBox(QLineEdit* box, int kind)
{
    QString text = box->text();
    if (ReferCore(kind, text) && !text.isEmpty()) box->setText(text);
    box->setFocus();
}

QString ConditionAmount(const QLineEdit* box)
{
    const QString typed = box->text().trimmed();
    if (typed.isEmpty()) return QString();
    const std::optional<Money> m = readAmount(plainNumberText(typed));
    return m ? FormatNum(*m, 4, false) : typed;
}

bool PressButtonOnF2(QObject* watched, QEvent* event, const QList<QPair<QLineEdit*, QToolButton*>>& boxes)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F2) return false;
    for (const auto& [box, button] : boxes) {
        if (watched == box) {
            button->click();
            return true;
        }
    }
    return false;
}

}  // namespace arap
