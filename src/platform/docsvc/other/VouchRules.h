#pragma once
// The rules of other receivable and payable documents (Ap_Vouch and its
// lines Ap_Vouchs) over the common row layer: their columns, the fields a
// card edits and what each derives, the checks before a save, and what an
// audit writes. ApVouchBO is the service that runs them; nothing else
// should call them.
#include "platform/docsvc/DocAnswer.h"
#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/RowColumns.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace arap::otherdoc {

// ---- columns (VouchColumns.cpp)

// The head's columns: those the card fills, then those only the service
// writes. The partner's caption depends on the side.
const Columns& headColumns(Side side);
const Columns& lineColumns();
// The fields of the rowsets the card holds.
QStringList headFields(Side side);
QStringList bodyFields();

inline const HeadTable kHead{DocTable::OtherHead, QStringLiteral("Auto_ID"), QStringLiteral("Zorvts"),
                             QStringLiteral("cCheckMan")};
LineTable lineTable();

// Whether the type is one of the side's own ("R0"-"R9", "P0"-"P9").
bool isOwnType(const QString& type, const QString& sideLetter);

// ---- fields (VouchFields.cpp)

// A new card's head: the side, type and direction of the load condition,
// the login date, the operator and the local currency.
RowValues blankHead(const Session& s, const RowValues& condition);
// Applies one edited head field, or field of body line `row` (1-based,
// added when missing), and what it derives; false with the reason when the
// value is refused (the rows are then as they were for that field).
bool applyHeadField(const Session& s, DocRows& d, const QString& key, const QString& value, QString& errText);
bool applyBodyField(const Session& s, DocRows& d, int row, const QString& key, const QString& value, QString& errText);
// Fills the defaults of body line `row` from the head, with the amount
// that balances the lines against the head.
void fillLineDefaults(DocRows& d, int row);
// The due date of the head from its date, account period and payment
// condition.
void refreshDueDate(const Session& s, RowValues& head);
// The amount of the field, debit positive, credit negative.
Money signedByDirection(const RowValues& row, const QString& field);

// ---- checks (VouchChecks.cpp)

inline const QString kDuplicateNumber = QStringLiteral("单据编号重复");
// A document dated in a closed month, while postings follow the document date.
inline const QString kDocumentMonthClosed = QStringLiteral("单据日期所在月已结账，请重新输入日期");

// The first reason the document may not be saved, "" when it may; the
// lines may be tidied (direction, currency). A number in use is left to
// duplicateNumberRefusal, or to the insert's unique key.
QString checkDoc(const Session& s, DocRows& d);
// kDuplicateNumber when a new document's typed number is in use and the
// rule keeps typed numbers without retaking them; "" otherwise.
// `provisional` is the number the service last offered for the type (a
// head that still carries it was not typed).
QString duplicateNumberRefusal(const Session& s, const RowValues& head, const QString& provisional);

// ---- audit (VouchAudit.cpp)

// A stored document as a condition located it.
struct Located {
    RecordSet row;
    qint64 autoId = 0;
    QString cLink;
    QString type;
    QString number;
    qint64 version = 0;
    QString checker;
    QString partner;
    QString department;
};

// Audits the located document: marks the checker and writes its own
// detail-ledger row on the date RegDateRefer chooses.
DocAnswer auditDoc(const Session& s, const Located& loc);
// Signs the located opening document: marks the checker and writes its
// own row of period 0 on its date, posting its open amount; refused while
// a month of the side is closed.
DocAnswer auditOpeningDoc(const Session& s, const Located& loc);
// Audits located unaudited documents as a set in the caller's
// transaction: one UPDATE marks the heads at their versions, the ledger
// writer's batch form writes their own rows. A document auditDoc would
// refuse (closed month, changed meanwhile, own rows there already) is
// passed over untouched. The Auto_IDs audited.
QList<qint64> auditDocSet(const Session& s, const QList<Located>& docs);
// Cancels the audit through the common cancel-audit routine.
DocAnswer cancelAuditDoc(const Session& s, const Located& loc);

}  // namespace arap::otherdoc
