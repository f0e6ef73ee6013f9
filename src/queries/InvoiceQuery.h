#pragma once
// The conditions of the invoice query ("发票查询") as its window collects
// them, and the terms they make, in the order the query states them.
#include "platform/db/Money.h"
#include "platform/session/Side.h"
#include "queries/DocQuery.h"

#include <QDate>
#include <QString>
#include <optional>

namespace arap {

struct InvoiceConditions {
    QString typeCode;  // "" all types
    QString currency;  // "" all
    QString numberFrom, numberTo;  // trimmed
    QDate dateFrom, dateTo;
    QString partner, department, person, maker;  // codes as the lookups returned; maker the operator's name
    QString purchaseType;  // the code of the sales or purchase type entry (its first two characters)
    QString inventory, orderNo, payCode;
    QString voucherSign, voucherNo;
    QString busType;  // the entry chosen
    QString account;
    std::optional<bool> negative;  // "负 发 票": 是 / 否
    std::optional<Money> amountFrom, amountTo, openFrom, openTo;
    bool includeZero = false;  // "包含余额=0"
    bool verified = true, unverified = true;  // "已核销", "未核销"
    bool wholeReimbursed = true, partReimbursed = true;  // AP: "已整单报销", "未完全报销"
    bool audited = true, unaudited = true;
    QString auditor;
    QString reviewer;  // AR: "复核人"
    // The data-rights condition (PubSvc::AuthCondition over "cAuthID" and
    // "cDeptCode"), "" when none applies.
    QString rights;
};

// The terms of the conditions on the side's invoice view.
QueryCondition invoiceQueryCondition(const InvoiceConditions& c, Side side);

// A typed voucher number as the views write it: digits padded to four.
QString voucherNumberOfTyped(const QString& sign, const QString& number);

}  // namespace arap
