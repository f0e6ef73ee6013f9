#pragma once
// What the cards need of voucher making: the date check before the
// "是否立即制单？" question and the hand-over of one processing or document.
// Voucher making itself (entries, the voucher editor, linking back) is not
// here yet; the hand-over refuses a repeat and otherwise says so.
#include <QString>

namespace arap {

struct Session;

// False with "制单日期不能小于单据日期！" in message when the voucher date
// lies before the document date; otherwise true with an empty message.
// Both texts are read as typed dates ("yyyy-MM-dd", "yyyy/MM/dd" or
// "yyyy.MM.dd"); a text that is no date gives nothing to compare, so the
// answer is true. Shows nothing.
bool CheckZDDate(const QString& voucherDate, const QString& documentDate, QString& message);

// Makes the general-ledger voucher of one processing (code, processing
// number) of the session's side for the document number. When a
// detail-ledger row of the processing already carries a voucher it shows
// "凭证已生成,不能重复制单。" (information) and ends. Always answers false;
// the callers use no result. Throws the database's error. The windows'
// form on the installed session is in shell/Vouchers.h.
bool MakeProcPZ(const Session& s, const QString& cProcStyle, const QString& cCancelNo, const QString& cVouchID);

}  // namespace arap
