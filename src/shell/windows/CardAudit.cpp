/*
 * Runs a card's write under a claim, frames a refusal for the user and offers to make the voucher
 * afterwards. Claim, gate and service call follow in that order, and only a refusal by the service
 * gets the framed message here. The offer first checks the login date against the document's, then
 * asks, and only a Yes starts the voucher making.
 */
#include "shell/windows/CardAudit.h"

#include "platform/db/Db.h"
#include "platform/db/SqlValue.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/Vouchers.h"

#include <QDomDocument>

namespace arap {

QString CardAuditRefusal(bool audit, const QString& reason)
{
    return CardActionRefusal(audit ? QStringLiteral("审核") : QStringLiteral("弃审"), reason);
}

QString CardActionRefusal(const QString& action, const QString& reason)
{
    // A reason of nothing but spaces counts as empty too.
    const QString why = reason.trimmed().isEmpty() ? QStringLiteral("该单据已进行过其他处理或当月已结账,请执行刷新功能后再试。") : reason;
    return action + QStringLiteral("未成功,原因为[") + why + QStringLiteral("]");
}

bool SignShownCard(bool audit, const QString& claimCode, const std::function<bool(QString& text)>& run,
                   const std::function<bool()>& gate)
{
    return SignShownCard(audit ? QStringLiteral("审核") : QStringLiteral("弃审"), claimCode, run, gate);
}

bool SignShownCard(const QString& action, const QString& claimCode, const std::function<bool(QString& text)>& run,
                   const std::function<bool()>& gate)
{
    bool done = false;
    QString text;
    {
        const QString side = hasGlobals() ? globals().sysId : QStringLiteral("AR");
        // The claim's name carries the side: side "AR" with code "X1" claims "ARX1".
        const TaskClaim claim = TaskClaim::take(side + claimCode);
        if (!claim.held()) return false;
        if (gate && !gate()) return false;
        // Each service's audit is one write of its own.
        done = run(text);
    }
    // The block above has ended, so the claim is already given back and is not held while the
    // message waits for the user.
    if (!done) SysMsgBox(CardActionRefusal(action, text), mb::Information);
    return done;
}

bool VoucherWanted(const QString& documentDate)
{
    const Globals& g = globals();
    // The system information's login date comes first, then the login's own; with neither, an
    // invalid date goes into the check.
    const QDate loginDate = g.gSysInfo ? g.gSysInfo->LoginDate() : g.gLogin ? g.gLogin->LoginDate() : QDate();
    QString message;
    // The text in message is not shown here; a date that fails the check simply means no offer.
    if (!CheckZDDate(dateText(loginDate), documentDate, message)) return false;
    return SysMsgBox(QStringLiteral("是否立即制单？"), mb::YesNo | mb::Question) == mb::IdYes;
}

void OfferOwnVoucher(const QString& type, const QString& number, const QString& documentDate)
{
    // Type "AB" with number "0000005" gives the cancel number "JZAB0000005".
    if (VoucherWanted(documentDate)) MakeProcPZ(type, QStringLiteral("JZ") + type + number, number);
}

void OfferProcessVoucher(const QString& reply, const QString& documentDate, const QString& number)
{
    if (!VoucherWanted(documentDate)) return;
    QDomDocument answer;
    answer.setContent(reply);
    // An attribute the reply does not carry is passed on as empty text.
    const QDomElement root = answer.documentElement();
    MakeProcPZ(root.attribute(QStringLiteral("cProcStyle")), root.attribute(QStringLiteral("cCancelNo")), number);
}

}  // namespace arap
