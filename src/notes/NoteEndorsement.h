#pragma once
// The rules of endorsing a received note ("9E") and of taking an endorsed
// note back ("TP"): when payables can be offset, the account checks of the
// two windows, the people and the settlement style a request carries, the
// endorsee's open payables the offset lists, the vendor the endorsement
// recorded, and the requests themselves. The windows keep the fields.
#include "notes/NoteOperations.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace arap {

struct Session;
struct clsNoteCL;

inline const QString kNoteEndorseCode = QStringLiteral("9E");
inline const QString kNoteEndorseWord = QStringLiteral("背书");
inline const QString kNoteReturnCode = QStringLiteral("TP");
inline const QString kNoteReturnWord = QStringLiteral("退票");
// The claim of receivables against payables: an offset endorsement and
// that function exclude each other.
inline const QString kEndorseOffsetClaim = QStringLiteral("AR050502");
// The vendor's record lock while its payables are offset.
inline const QString kEndorseVendorLock = QStringLiteral("91");
inline const QString kEndorseVendorLockText = QStringLiteral("票据背书冲应付");

// The payables side has a start date and does not run the simple model.
bool PayablesOffsetAvailable(const Session& s);

// The endorsement's account (blank passes): end level, local currency,
// not controlled by receivables, and, when payables can be offset, not by
// payables either.
NoteRefusal CheckEndorseAccount(const Session& s, const QString& code, bool payablesChecked);
// The return's account (blank passes): end level, controlled by payables,
// local currency.
NoteRefusal CheckReturnAccount(const Session& s, const QString& code);

// A vendor by code or name: its code and name, empty when there is none.
QString EndorseeCode(const Session& s, const QString& text);
QString EndorseeName(const Session& s, const QString& text);
// A customer by code, name or short name: its code; "" when none.
QString NoteUnitCustomerCode(const Session& s, const QString& text);

struct NotePeople {
    QString department;
    QString person;
};
// The note's own department and person (Null: empty).
NotePeople NoteOwnPeople(const Session& s, qint64 autoId);
// The people an offset endorsement posts under: the endorsee vendor's
// department and person (by name or short name) when either is set, else
// the note's own; none when no vendor has that name.
std::optional<NotePeople> EndorseePeople(const Session& s, const QString& endorseeName, qint64 noteId);

// The note's own bill: settlement style and summary; without a bill the
// first end-level settlement style and no summary.
struct NoteBillStyle {
    QString ssCode;
    QString digest;
    bool found = false;
};
NoteBillStyle NoteBillStyleOf(const Session& s, const QString& cVouchID, const QString& noteTypeCode);

// One open payable of the endorsee as the offset lists it.
struct EndorseePayable {
    QString subId;  // by line: the contract row's GUID for type "60", else the line id
    QString vouchType;
    QString typeName;
    QString vouchId;
    QDate date;
    QString invName;  // by line only
    Money balance;
};
struct EndorseePayables {
    int level = 2;  // the payables side's verification level (3: by line)
    QList<EndorseePayable> rows;
    bool byLine() const { return level == 3; }
};
// The vendor's normal open payables in local currency dated up to the
// date, invoices, other payables and contract settlements, in the open
// query's order.
EndorseePayables OpenPayablesOf(const Session& s, const QString& vendorCode, const QDate& date);

// The vendor code the note's latest endorsement recorded; "" when none.
QString GetEndorseeUnit(const Session& s, qint64 autoId);
// The payables' other-document types a return creates: code and name.
QList<QPair<QString, QString>> ReturnPayableTypes(const Session& s);

// The fields of an endorsement as the window holds them.
struct EndorsementFields {
    QDate date;
    Money amount;
    Money interest;
    Money expense;
    QString account;
    QString vendorCode;    // the endorsee
    QString customerCode;  // the note's unit
    NotePeople people;
    QString ssCode;
    QString digest;
};
// One payable offset by an endorsement.
struct EndorseOffset {
    QString vouchType;  // the type code
    QString vouchId;
    QString subId;      // by line: GUID for "60", else the line id
    QString invCode;
    Money amount;
};
// The request of an endorsement: "其    他" (recorded on the note, the
// endorsee in cDwCode), else offset against the payables given, or, with
// none, one zero entry making the whole amount an advance payment.
void FillEndorseRequest(const Session& s, clsNoteCL& request, const EndorsementFields& f, bool offset,
                        const QList<EndorseOffset>& payables);

}  // namespace arap
