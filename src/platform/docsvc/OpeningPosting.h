#pragma once
// What every family's opening documents share: they are stored signed, as
// rows of period 0 posting their open amount; they are changed or removed
// only while no month of the side is closed and nothing has settled them;
// and their sign is taken back by side, type and number, also when the
// document row is already gone (the list deletes it first).
#include "platform/docsvc/DocAnswer.h"
#include "platform/docsvc/DocXml.h"
#include "platform/session/Session.h"

#include <QString>
#include <optional>

namespace arap {

// An opening document whose open amount moved since it was entered.
inline const QString kOpeningProcessed = QStringLiteral("该单据本年或上年已做过核销或其他处理。");
// A note that a note processing has named.
inline const QString kNoteProcessed = QStringLiteral("该单据已做过后续处理，不能删改。");

// The refusal of any write on opening balances: a month of the side closed.
QString openingClosedRefusal(const Session& s);

// A sign or cancel-sign condition: type 0, the key under its own name
// (cLink, iID or SBVID), cVouchType, cVouchID, Zorvts when sent and bFirst
// (true: an opening document).
struct SignCondition {
    QString key;
    QString type;
    QString number;
    QString version;
    bool opening = false;
};
std::optional<SignCondition> readSignCondition(const QString& condition, const QString& keyName);
// The condition's text, written through the DOM; bFirst only when opening.
QString signConditionText(const QString& keyName, const SignCondition& c);

// Takes back the period-0 own rows of (side, type, number) of a document
// that is no longer stored, through the common cancel-audit routine (a
// later posting, a voucher or a closed month refuse it). Done when there
// is nothing to take back.
DocAnswer cancelOpeningRows(const Session& s, const QString& type, const QString& number, const QString& documentName);

}  // namespace arap
