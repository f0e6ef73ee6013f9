#include "vouchers/VoucherMaking.h"

#include "platform/db/Db.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/text/DateText.h"

namespace arap {

bool CheckZDDate(const QString& voucherDate, const QString& documentDate, QString& message)
{
    message.clear();
    // Read as the date boxes take them; a text that is no date compares
    // with nothing.
    const DateForms typed{.time = false, .oneSeparator = true};
    const QDate voucher = readDate(voucherDate, typed);
    const QDate document = readDate(documentDate, typed);
    if (!voucher.isValid() || !document.isValid()) return true;
    if (voucher < document) {
        message = QStringLiteral("制单日期不能小于单据日期！");
        return false;
    }
    return true;
}

bool MakeProcPZ(const Session& s, const QString& cProcStyle, const QString& cCancelNo, const QString& cVouchID)
{
    (void)cVouchID;
    if (!s.db) return false;
    const QVariant made = s.db->scalar(
        QStringLiteral("SELECT cPZID FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ? "
                       "AND cPZID IS NOT NULL LIMIT 1"),
        {s.sysId(), cProcStyle, cCancelNo});
    if (made.isValid()) {
        SysMsgBox(s, QStringLiteral("凭证已生成,不能重复制单。"), mb::Information);
        return false;
    }
    // The voucher entries and the general ledger's editor come with voucher
    // making itself.
    PlainMsgBox(s, QStringLiteral("此功能暂未提供。"));
    return false;
}

}  // namespace arap
