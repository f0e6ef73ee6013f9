#pragma once
// What the receipt and payment cards (the daily one and the opening one)
// share about their fields: the question of a note number another bill
// holds, the bill the service handed back after a field change put on the
// card, a new line's defaults, and the contract references.
#include "platform/session/Side.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>

namespace arap {

class CloseBillBO;
class ctlVoucher;

// Asked for the note number (cNoteNo) or the settlement style (cSSCode,
// cSSName) typed as text: "结算方式为[style]的票据号[number]重复，是否继续？"
// when another bill of the side (not ownKey, the shown bill's iID; "" while
// adding) holds the number under the style. False when the user keeps out
// of it.
bool NoteNumberAccepted(const ctlVoucher& card, const QString& key, const QString& text, const QString& ownKey);

// The head and lines as the service handed them back after a change of
// field `editing`: every head field but that one (a field the service
// emptied too) and every attribute of every line.
void ShowBillChange(ctlVoucher& card, const QString& editing, const QDomDocument& head, const QDomDocument& body,
                    const QStringList& headFields);

// The defaults of new line `line` from the service, unless the line has a
// kind already.
void FillNewBillLine(ctlVoucher& card, CloseBillBO& bo, int line);

// The contract reference of the side (of the type and partner when given)
// and the contract type reference; the chosen value replaces the text.
void ReferBillContract(Side side, const QString& type, const QString& partner, QString& text);
void ReferBillContractType(Side side, QString& text);

}  // namespace arap
