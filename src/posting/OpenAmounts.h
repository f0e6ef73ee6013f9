#pragma once
// The open amounts of the documents a processing settles, and the copy of
// a posting side into another.
//
// UpdateBillHx lowers (or restores) the open amounts of one document or
// one invoice line: other documents (Ap_Vouch), receipt and payment lines
// (Ap_CloseBills, with their head following), and the settled amounts of
// sales, purchase and outsourcing invoice lines. It runs inside the
// caller's transaction and opens none; every statement goes through the
// session's write door. It reads and checks everything before its first
// write, so a refusal leaves the database as it was; a failed write raises
// and the caller rolls back.
#include "platform/docsvc/DocAnswer.h"
#include "platform/ledger/OpenAmountMessages.h"
#include "platform/ledger/PostingRecords.h"

#include <QList>
#include <QString>
#include <optional>

namespace arap {

struct Session;

// The answer for a document or line that is not there.
inline const QString kBillHxNotFound = QStringLiteral("内部错误：NO Find!");

// Lowers the open amounts of the request's document by its amounts (a
// local amount of 0: the whole open amount); on receipt and payment lines
// bHx lowers and cInvCode "UnHx" restores. signMode 1 negates the amounts
// of an other document lying on the reverse side of its ledger and keeps a
// red invoice's amounts as given; any other non-zero mode restores receipt
// lines by absolute amounts. A rate other than 0 recomputes the local part
// of each invoice line from its foreign part (by the currency's bCal) and
// leaves local open amounts unchecked.
//
// Done when the document was changed or needs no change (contract
// settlements, receipt lines asked for neither). Refused for a missing
// document or line (kBillHxNotFound) and for an amount that cannot be
// placed in full or would leave an open amount below zero or beyond the
// document's amount (kBillHxShort); refused without a text for notes and
// any other type. A changed document's Zorvts goes up by one.
DocAnswer updateOpenAmounts(const Session& s, BillHxInfo& info, int signMode = 0, double rate = 0);
// The same as true, or false with the refusal's text in errText.
bool UpdateBillHx(const Session& s, BillHxInfo& info, int signMode, double rate, QString& errText);
inline bool UpdateBillHx(const Session& s, BillHxInfo& info, QString& errText)
{
    return UpdateBillHx(s, info, 0, 0, errText);
}

// One request of a list, with its sign mode and rate.
struct BillHxRequest {
    BillHxInfo info;
    int signMode = 0;
    double rate = 0;
    // False: the local open amount may pass the document's amount, as a
    // revaluation leaves it (the foreign one is still checked).
    bool checkLocal = true;
};
// Every request of the list as one change list of the open-items writer:
// all placed or, refused with the first refusal's text, none. Local open
// amounts are unchecked when any request carries a rate or asks so.
bool UpdateBillHx(const Session& s, const QList<BillHxRequest>& requests, QString& errText);

// The local open amount of a document (lineId 0) or of one of its lines
// (an invoice line, a receipt or payment line), as the open-items writer
// holds it, made positive; nothing for a contract settlement, a note or
// a document or line that is not there (no limit is known).
std::optional<Money> LocalOpenAmount(const Session& s, const QString& type, const QString& number, qint64 lineId);

// Copies the source side into the target field by field. An empty counter
// document becomes the source's own; empty payment terms are read from the
// counter document unless it is a receipt or payment ("48"/"49"). The line
// list is shared, not copied.
void CopyBill(const Session& s, const clsBill& source, clsBill& target);

// The payment terms (cPayCode) of a counter document: an invoice ("01"-"06",
// "26"-"29") or an other document ("R0"-"R9", "P0"-"P9"); "" for any other
// type or a document that is not there.
QString GetPayCond(const Session& s, const QString& coVouchType, const QString& coVouchID);

}  // namespace arap
