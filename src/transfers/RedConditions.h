#pragma once
// The conditions of a red-letter offset: which red and which blue
// documents the manual offset lists (open-document views) and the
// automatic one posts (detail ledger). They are filters whose values stay
// bound; the same filter reads the views through OpenVouchColumn and the
// ledger through RedLedgerColumn, which takes a document's type and
// number from the counter columns.
#include "platform/db/Money.h"
#include "platform/refer/ReferFilter.h"

#include <QDate>
#include <QString>
#include <optional>

namespace arap {

struct Session;

// The document names of a side's list (by their place in it).
inline constexpr int kRedNameAll = 0;         // the empty entry, or a receipt/payment list's only entry
inline constexpr int kRedNameInvoices = 1;    // "销售发票" / "采购发票"
inline constexpr int kRedNameOthers = 2;      // "应收单" / "应付单"
inline constexpr int kRedNameContracts = 3;   // "合同结算单"

// The terms of one side (red or blue); texts are codes, blank means no
// term.
struct RedSideTerms {
    QString numberFrom, numberTo;
    QDate dateFrom, dateTo;
    std::optional<Money> amountFrom, amountTo;  // manual road only
    QString contractFrom, contractTo;
    QString itemClass, item;  // both or none
    int name = kRedNameAll;
    QString type;  // a document type beyond "全部"
};

struct RedConditionTerms {
    bool automatic = false;
    QDate date;                     // documents dated up to it
    QString partner, partnerTo;     // manual road: partner alone
    QString deptFrom, deptTo;
    QString personFrom, personTo;
    QString currency;
    int direction = 0;  // 0 documents, 1 receipts and payments
    RedSideTerms red, blue;
};

struct RedConditionPair {
    ReferFilter red, blue;
};

// The two filters of the terms on the session's side.
RedConditionPair BuildRedConditions(const Session& s, const RedConditionTerms& terms);

// The ledger column a name of the filters means ("d.<column>"); empty
// when the ledger has none (amount bounds are the views' alone).
QString RedLedgerColumn(const QString& name);

}  // namespace arap
