#pragma once
// The documents processings leave behind (an advance or an other document
// for the difference of a transfer or an endorsement, the document a note
// becomes when transferred out or returned, the payments of payment
// selection), created through the document services ApVouchBO and
// CloseBillBO inside the caller's transaction; none opens its own.
//
// A head that names a checker ("cCheckMan") is saved through the services'
// saveGenerated: audited by the operator at once, without own ledger rows,
// so its cancel audit is refused and only the processing's undo removes it.
// A receipt or payment head that names its source ("cSrcFlag") but no
// checker is saved there too, keeping the source, and stays unaudited for
// its caller. Any other head is saved as a card saves it and stays
// unaudited for its caller. A refusal leaves the caller's transaction doomed: roll it back.
#include "platform/db/Money.h"
#include "platform/ledger/PostingRecords.h"

#include <QDomDocument>
#include <QString>

namespace arap {

struct Session;

// What a created document is known by afterwards.
struct GeneratedBill {
    QString cVouchID;  // the number the service gave
    QString cLink;     // the document's key (a receipt's or payment's: its iID)
    qint64 iID = 0;    // receipts and payments: the bill id
    qint64 firstLineId = 0;  // receipts and payments: the lowest line ID
};

// The kinds CreateBillByBO creates.
inline constexpr int kGeneratedOtherDocument = 0;
inline constexpr int kGeneratedCloseBill = 1;

inline const QString kReturnPeriodClosed = QStringLiteral("应付系统已结账,不能执行退票功能。");

// The documents CreateBillByBO takes: a head whose root "row" carries the
// attributes, and a body ("data") with one "row" per line.
QDomDocument GeneratedHead(const QList<QPair<QString, QString>>& attributes);
void AddGeneratedLine(QDomDocument& body, const QList<QPair<QString, QString>>& attributes);

// Creates a document of `kind` on `side` ("AR"/"AP"; empty: the session's)
// from a blank card of the head's "cVouchType": the head root element's
// attributes copied by name, one body line per "row" element of the body's
// root (a body without root adds none), the partner check of a receipt or
// payment (its answer not used), then the save. False with the service's
// text when it refuses or the database fails.
bool CreateBillByBO(const Session& s, int kind, const QDomDocument& head, const QDomDocument& body, GeneratedBill& bill,
                    QString& errText, const QString& side = QString());

// A transferred-out note as an other document of the request's CJsd type:
// head of the whole amount, lines "票据转出" of amount - interest + expense
// (on the note account), of the interest and of the expense (the expense on
// the head's column), those of 0 left out. The new number goes into
// CJsd.cVouchID.
bool CreateTransferOutBill(const Session& s, QString& errText, clsNoteCL& request, const QString& endorser,
                           const QString& partner, const QString& department, const QString& person,
                           const QString& noteNumber, Money amount, Money interest, Money expense,
                           const QString& noteAccount, const QString& interestAccount, const QString& expenseAccount);

// The advance payment ("49", payables) for what an endorsement leaves over:
// amount - offset, to two decimals, to the first payable's vendor, on the
// settlement style's account. The first payable's cVouchID becomes the new
// number and the request's iCoClosesID its first line.
bool CreateEndorsePrepay(const Session& s, QString& errText, clsNoteCL& request, int period, Money amount, Money offset);

// The payable document of a returned note, of the first payable's type,
// vendor and amount, with its ledger row ("TP", processing number
// cancelNo). Refused with kReturnPeriodClosed, before any service is made,
// when the payables side has closed the operation date's period. "" when
// done, else the reason.
QString CreateReturnBill(const Session& s, const QString& cancelNo, clsNoteCL& request);

}  // namespace arap
