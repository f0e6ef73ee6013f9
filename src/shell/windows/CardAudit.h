#pragma once
// What every card does around its service's audit and cancel audit: the
// claim held for the service's work, the framed refusal, and the voucher offered after an audit
// when voucher making may date it.
#include <QString>
#include <functional>

namespace arap {

// "审核未成功,原因为[...]" or "弃审未成功,原因为[...]"; an empty reason
// becomes the card's default (the bill changed, or its month is closed).
QString CardAuditRefusal(bool audit, const QString& reason);
// The same with the action word given ("删除" for an opening settlement).
QString CardActionRefusal(const QString& action, const QString& reason);

// Audit (or cancel audit) of the shown card: takes the claim side + code
// (refusal shown by the claim) for the service's work only. gate, when
// given, runs under the claim before the write (a question the user
// answers, an approval); false stops quietly. run calls the service's
// audit, one write of its own; a refusal is shown framed. False when refused, gated or not claimed.
bool SignShownCard(bool audit, const QString& claimCode, const std::function<bool(QString& text)>& run,
                   const std::function<bool()>& gate = {});
// The same, the refusal framed with the action word given.
bool SignShownCard(const QString& action, const QString& claimCode, const std::function<bool(QString& text)>& run,
                   const std::function<bool()>& gate = {});

// After an audit: when a voucher may carry the login date for the
// document date, asks "是否立即制单？"; true on Yes.
bool VoucherWanted(const QString& documentDate);

// VoucherWanted, then on Yes hands voucher making the own posting
// ("JZ" + type + number).
void OfferOwnVoucher(const QString& type, const QString& number, const QString& documentDate);

// After an invoice's audit: VoucherWanted, then on Yes hands voucher
// making the posting the service answered (<root cProcStyle cCancelNo/>)
// and the invoice's number.
void OfferProcessVoucher(const QString& reply, const QString& documentDate, const QString& number);

}  // namespace arap
