#include "vouchers/VoucherMaking.h"

#include "platform/db/Db.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"

namespace arap {

bool CheckZDDate(const QString& voucherDate, const QString& documentDate, QString& message)
{
    message.clear();
    // "yyyy/MM/dd" texts compare in date order.
    const QString voucher = CheckDateText(voucherDate, false);
    const QString document = CheckDateText(documentDate, false);
    if (voucher.isEmpty() || document.isEmpty()) return true;
    if (voucher < document) {
        message = QStringLiteral("制单日期不能小于单据日期！");
        return false;
    }
    return true;
}

bool MakeProcPZ(const QString& cProcStyle, const QString& cCancelNo, const QString& cVouchID)
{
    (void)cVouchID;
    Globals& g = globals();
    if (!g.gDb.Conn) return false;
    const QVariant made = g.gDb.Conn->scalar(
        QStringLiteral("SELECT cPZID FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ? "
                       "AND cPZID IS NOT NULL LIMIT 1"),
        {g.sysId, cProcStyle, cCancelNo});
    if (made.isValid()) {
        SysMsgBox(QStringLiteral("凭证已生成,不能重复制单。"), mb::Information);
        return false;
    }
    // The voucher entries and the general ledger's editor come with voucher
    // making itself.
    PlainMsgBox(QStringLiteral("此功能暂未提供。"));
    return false;
}

}  // namespace arap
