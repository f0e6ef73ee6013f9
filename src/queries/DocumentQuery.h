#pragma once
// The conditions of the document query ("应收单查询"/"应付单查询") and of the
// receipt and payment query ("收付款单查询") as their windows collect them,
// and the terms they make, in the order the queries state them.
#include "platform/db/Money.h"
#include "platform/session/Side.h"
#include "queries/DocQuery.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace arap {

// The sixteen user-defined head items as typed ("" when empty). Items 4
// and 6 are dates, 5, 7, 15 and 16 numbers, the others text.
struct HeadDefines {
    std::array<QString, 16> items;
    QString& operator[](int n) { return items[size_t(n - 1)]; }
    const QString& operator[](int n) const { return items[size_t(n - 1)]; }
    static bool isDate(int n) { return n == 4 || n == 6; }
    static bool isNumber(int n) { return n == 5 || n == 7 || n == 15 || n == 16; }
};

// Terms common to the two windows' conditions.
struct HeadConditions {
    QString typeCode;  // "" all types; the code of the chosen name (none found: a code that matches nothing)
    bool typeChosen = false;
    QString currency;  // "" all
    QString numberFrom, numberTo;  // trimmed
    QDate dateFrom, dateTo;
    QString partner, department, person, maker;  // codes as the lookups returned; maker the operator's name
    QString voucherSign, voucherNo;
    std::optional<Money> amountFrom, amountTo, openFrom, openTo;
    bool includeZero = false;  // "包含余额=0"
    bool verified = true, unverified = true;  // "已 核 销", "未 核 销"
    bool audited = true, unaudited = true;
    QString auditor;
    HeadDefines defines;
    // The data-rights condition of PubSvc::AuthCondition, "" when none.
    QString rights;
};

struct DocumentConditions : HeadConditions {
    QString payCode;
};

// The terms of the conditions on the side's document view.
QueryCondition documentQueryCondition(const DocumentConditions& c, Side side);

struct ReceiptConditions : HeadConditions {
    bool ownKind = true, advance = true, expense = true;  // "应收款"/"应付款", "预收款"/"预付款", "费用"
    QString noteFrom, noteTo;
    QString orderFrom, orderTo;
    QString contractType;  // the code the lookup returned
    QString contractFrom, contractTo;
    QString verifier;  // "核销人"
    QString settleStyle;  // a code prefix
};

// The WHERE terms and the HAVING terms of the grouped receipt statement.
QueryCondition receiptQueryCondition(const ReceiptConditions& c, Side side);

}  // namespace arap
