#pragma once
// The voucher query: the general-ledger vouchers this side's voucher making
// made, one row per voucher, under the conditions of the query dialog; the
// business types it offers and the key of a listed voucher.
#include "platform/db/RecordSet.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

struct Session;

// The business types of the dialog in order (entry 0 "全部" ...): the
// receivables offer 0-11, the payables 0-10 with "应付单制单".
QStringList VoucherQueryTypes(const Session& s);
inline constexpr int kQueryAllTypes = 0;
inline constexpr int kQueryBadDebts = 11;

struct VoucherQueryConditions {
    int businessType = kQueryAllTypes;
    QString voucherType;  // cSign; empty: every type
    QString numberFrom, numberTo;  // business numbers, compared as text
    QDate dateFrom, dateTo;        // voucher dates
    std::optional<int> voucherFrom, voucherTo;  // voucher numbers
    QString partner;  // the partner's code
    QString maker;
};

// The vouchers, as the list shows them: dRegDate, cTypeName, cVouchID,
// cBill, doutbilldate ("YYYY-MM-DD"), cPZNo ("记-0012"), cMark ("已记账",
// "已审核" or empty), cKey (the voucher's key), mMoney (the voucher's amount,
// the sum of its debits, in Money units). On the receivables side
// the provision vouchers ("计提坏账") follow for "全部" and "坏账处理制单".
// Every value is bound. Raises the database's error.
RecordSet QueryVouchers(const Session& s, const VoucherQueryConditions& c);

// The key of a listed voucher: system id, period, coutsign, voucher id.
QString VoucherKey(const QString& sysId, int period, const QString& outSign, const QString& voucherId);
// Its parts, split at the commas (four when whole).
QStringList VoucherKeyParts(const QString& key);
// The voucher id: the text after the key's last comma.
QString VoucherIdOfKey(const QString& key);

// The names (ctext) of the general-ledger voucher types in table order.
// Raises the database's error.
QStringList VoucherTypeTexts(const Session& s);

// The sign of the general-ledger voucher type named; "" when none, or when
// the read fails.
QString GetVoucherTypeCode(const Session& s, const QString& text);

// The voucher number as listed and quoted: type, "-", at least four
// digits ("记-0012").
QString VoucherNumberText(const QString& sign, int number);

}  // namespace arap
