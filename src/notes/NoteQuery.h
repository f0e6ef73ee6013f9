#pragma once
// The note query: the conditions of the query dialog as a record, turned
// into one statement over the side's note view (Ap_NoteCust on the
// receivables side, Ap_NoteVend on the payables side) with every value
// bound; the refusals name the message, its box and the field to focus.
#include "platform/db/Money.h"
#include "platform/db/RowFeed.h"
#include "platform/db/SqlValue.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace arap {

struct Session;

inline const QString kNotProcessedWord = QStringLiteral("未处理");

// The status words of the side as the dialog lists them, the blank first.
QStringList noteStatusWords(const Session& s);
// The processing code of a status word ("" for the blank and "未处理").
QString noteStatusCode(const QString& word);

struct NoteQueryCondition {
    QString status;      // a word of noteStatusWords
    QString typeCode;    // "50", "51" or "" for any
    QString unit;        // codes; "" for any
    QString endorser;
    QString bank;        // the accepting bank as typed
    QString department;
    QString person;
    QString numberFrom, numberTo;  // compared as text
    std::optional<Money> faceFrom, faceTo;
    std::optional<Money> endorseFrom, endorseTo;
    QDate signFrom, signTo;
    QDate expireFrom, expireTo;
    QDate receivedFrom, receivedTo;
    QDate processedFrom, processedTo;
    std::optional<double> rateFrom, rateTo;
    std::optional<Money> feeFrom, feeTo;
    std::optional<Money> interestFrom, interestTo;
    // Only notes expiring within alertDays after the login date; a days
    // text that is no whole number is nullopt.
    bool alert = false;
    std::optional<int> alertDays;
};

// The fields a refusal puts the focus into.
enum class NoteQueryField { None, Department, NumberFrom, SignFrom, ExpireFrom, ReceivedTo, ProcessedTo, FeeFrom, AlertDays };

// The rows the register reads at a time: a whole result in one statement
// as a rule, bounded for the largest.
inline constexpr int kNoteFeedWindow = 50000;

// The columns the register shows and counts, with the order's keys.
extern const QString kNoteRegisterColumns;

// The rows of a query: what the register keeps to run it again.
struct NoteStatement {
    QString select;  // "SELECT <the register's columns> FROM view WHERE …"
    QString order;
    SqlParams params;
    bool isEmpty() const { return select.isEmpty(); }
    // The rows in the statement's order, read a window at a time.
    RowFeed feed(Db& db) const { return RowFeed(db, select, order, params); }
    // The next `limit` rows of the order after the last row of `previous`
    // (the window read before; empty for the first window): sought from
    // that row's keys, so a later window costs no more than the first.
    RecordSet next(Db& db, const RecordSet& previous, int limit = kNoteFeedWindow) const;
    // That window's statement and values, for plan checks.
    std::pair<QString, SqlParams> nextSql(bool sqlite, const RecordSet& previous, int limit = kNoteFeedWindow) const;
};

struct NoteQueryAnswer {
    bool ok = false;
    NoteStatement statement;
    QString message;  // the refusal
    int flags = 0;
    QString caption;  // the refusal's own caption ("" the application's)
    NoteQueryField focus = NoteQueryField::None;
};

// The statement of the condition: the side's notes with the status's
// processings (any, none, or of the code), limited by the operator's data
// rights on the unit and, on the receivables side, on an endorser, then
// kind, unit, endorser, bank, department (an end-level one), person, the
// ranges and the alert, in the order dReceiptDate, Auto_ID, ID. Ranges
// whose start lies after their end are refused; the fee and interest
// ranges do not apply to notes without processing; rate, fee and interest
// compare strictly with an upper end alone.
NoteQueryAnswer BuildNoteQuery(const Session& s, const NoteQueryCondition& c);

}  // namespace arap
