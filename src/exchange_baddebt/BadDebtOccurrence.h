#pragma once
// A bad-debt occurrence of the receivables side: the open documents of one
// customer listed with the amount written off per document (the sheet the
// loss list shows), the request built from it and its booking. The
// booking posts the documents' "9G" rows through the occurrence posting
// and lowers the bad-debt reserve (Ar_BadPara.iRemainAmount) by the local
// total in the same transaction, so the undo of the processing, which
// raises the reserve by what it removes, restores it to the cent.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/refer/ReferFilter.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace arap {

struct Session;

// The method of the reserve: 4, direct write-off, keeps none.
inline constexpr int kDirectWriteOff = 4;

// The conditions of the occurrence dialog, as codes and values.
struct OccurrenceTerms {
    QString customer;  // code
    QString department;  // code, or empty
    QString person;      // code, or empty
    QString currency;
    QString kind;      // "", "销售发票", "应收单" or "合同结算单"
    QString typeCode;  // a type within the kind, or empty for all
    QString numberFrom, numberTo;
    std::optional<QDate> dateFrom, dateTo;
    std::optional<Money> balanceFrom, balanceTo;
};

// The condition over the open documents' view: the customer, department,
// person, currency, the sign 'Z', the kind, the type, the number, date and
// balance ranges, every value bound.
ReferFilter OccurrenceCondition(const OccurrenceTerms& t);

// The kinds the occurrence lists: sales invoices, other receivables and
// contract settlements, by document.
inline constexpr int kOccurrenceKinds = 11;
inline constexpr int kOccurrenceLevel = 2;

// The open documents of the condition (GetOpenVouchRst, side "AR").
RecordSet OpenOccurrenceDocuments(const Session& s, const ReferFilter& condition);

struct OccurrenceRow {
    QString typeName;
    QString typeCode;
    QString vouchId;
    QDate date;
    QDate due;
    Money balance;  // in the document's currency
    QString department;
    QString person;
    std::optional<Money> amount;  // written off now; none: not part of the booking
};

// A refusal of the sheet: its text and the message box's flags.
struct OccurrenceAnswer {
    bool ok = true;
    QString text;
    int flags = 0;
    int row = -1;  // the document row refused
};

inline const QString kOccurrencePositiveOnly = QStringLiteral("请您选择正单据");
inline const QString kOccurrenceAboveZero = QStringLiteral("本次发生坏账金额应大于0");
inline const QString kOccurrenceWithinBalance = QStringLiteral("本次发生坏账金额应小于等于余额");
inline const QString kOccurrenceNothingChosen = QStringLiteral("请您先选择坏账发生的单据");

// The head of the occurrence the booking takes from the dialog.
struct OccurrenceHead {
    QString customer;  // code
    QString department;  // code
    QString person;      // code
    QString currency;
    double rate = 1;  // 1 for the local currency
    QDate date;
};

class OccurrenceSheet {
public:
    // The documents of the record set in its order, those whose due date
    // (dueOf: the document date and its payment term) lies outside the
    // given range left out.
    void load(const RecordSet& rs, const std::function<QDate(const QDate&, const QString&)>& dueOf,
              std::optional<QDate> dueFrom, std::optional<QDate> dueTo);
    void clear();

    const std::vector<OccurrenceRow>& rows() const { return m_rows; }
    int documentCount() const { return int(m_rows.size()); }
    Money totalBalance() const;
    Money totalAmount() const;
    // The total amount as the list shows it: blank after a booking, else the
    // sum of the amounts ("0.00" when none).
    QString totalAmountText() const;

    // Double click on a document: its amount becomes the balance, or blank
    // when it was the balance; a negative balance is refused.
    OccurrenceAnswer toggle(int row);
    // A typed amount ("" blanks it): taken only when every amount of the
    // sheet, top to bottom, is above 0 and not above its balance.
    OccurrenceAnswer enter(int row, const QString& text);
    void selectAll();
    void clearAll();
    // The entry checks over every amount, top to bottom.
    OccurrenceAnswer check() const;

    // One document per row with an amount, in row order: the local amount
    // by the head's rate in a foreign currency.
    clsHzfs request(const Session& s, const OccurrenceHead& head) const;
    // After a booking: balances lowered by the amounts, amounts blanked,
    // documents left at 0 removed, the total amount blanked.
    void booked();

private:
    std::vector<OccurrenceRow> m_rows;
    bool m_totalBlank = false;
};

// The result of a booking: the processing number, or the reason.
struct OccurrenceBooking {
    QString number;
    QString error;
    Money localTotal;
    bool reserveLowered = false;
};

// The method of the reserve (BadAccStyle of the receivables side).
int BadDebtMethod(const Session& s);

// Posts the request and, unless the method is direct write-off or there is
// no parameter row, lowers the reserve by the local total, all in one
// transaction: a refusal or failure of either leaves both as they were.
OccurrenceBooking BookOccurrence(const Session& s, clsHzfs& request);

}  // namespace arap
