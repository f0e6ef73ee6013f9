#pragma once
// What every card says around the service's audit and cancel audit: the
// framed refusal, and the voucher offered after an audit when voucher
// making may date it.
#include <QString>

namespace arap {

// "审核未成功,原因为[...]" or "弃审未成功,原因为[...]"; an empty reason
// becomes the card's default (the bill changed, or its month is closed).
QString CardAuditRefusal(bool audit, const QString& reason);

// Asks "是否立即制单？" when the login date may carry the voucher of a
// document of that date, and on Yes hands voucher making the own posting
// ("JZ" + type + number).
void OfferOwnVoucher(const QString& type, const QString& number, const QString& documentDate);

}  // namespace arap
