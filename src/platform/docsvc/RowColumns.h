#pragma once
// The column table of a document table and what the services do with it:
// each column's name (as the table and the rowsets spell it), its kind,
// whether the card edits it, and whether it may be left blank; a value's
// rowset text and stored form, and the canonical form two values compare
// in. A service lists its columns once; reading, checking, writing and the
// "did anything change" test all follow the list.
#include "platform/db/Db.h"
#include "platform/db/RecordSet.h"
#include "platform/db/AccountCalendar.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace arap {

class RowValues;

enum class ColumnKind { Code, Text, Date, Amount, Real, Int, Flag };

struct Column {
    QString name;
    ColumnKind kind = ColumnKind::Text;
    // The card fills it; otherwise only the service writes it.
    bool editable = true;
    // A blank value is refused with caption + "不能为空！".
    bool required = false;
    // The card's name of the field, in every refusal of its value.
    QString caption;
    // The longest text the column takes, in bytes (ByteText); 0: no limit.
    int maxBytes = 0;
};

using Columns = std::vector<Column>;

// A column the card fills; one it must fill (named by the caption in the
// refusal); one only the service writes.
Column plainColumn(const char* name, ColumnKind kind);
Column requiredColumn(const char* name, ColumnKind kind, const QString& caption);
Column serviceColumn(const char* name, ColumnKind kind);
// The columns, each captioned (by captionOf when it has no caption yet) and
// held to the byte size of the table's column (FieldRules).
Columns describedColumns(Columns columns, const QString& table, const std::function<QString(const QString&)>& captionOf);

// "1" / "0", as the rowsets carry a flag.
QString flagText(bool on);

// The rowset text of a stored value: amounts with two to four decimals,
// dates "yyyy-MM-dd", flags "1"/"0"; Null is "".
QString columnText(const Field& stored, ColumnKind kind);
// The value to store for a rowset text; nullopt when the text is no value
// of the kind. Codes are trimmed, free text is kept as typed, an empty
// text is Null (an amount 0).
std::optional<SqlValue> storedValue(const QString& text, ColumnKind kind);
// The form two values of the kind are compared in (Null and "" alike).
QString canonical(const QVariant& value, ColumnKind kind);

// The column of the name (any case); null when the table has none.
const Column* findColumn(const Columns& columns, const QString& name);
// The kind of the named column of the first table that has it; Text when
// none has.
ColumnKind kindOf(std::initializer_list<const Columns*> tables, const QString& name);

// Sets each column of the table from stored row r.
void readColumns(RowValues& row, const RecordSet& stored, int r, const Columns& columns);
// The stored values of the editable columns, in table order; a text that
// is no value of its kind is stored as Null (check first).
ColumnValues editableValues(const RowValues& row, const Columns& columns);
// Rounds the text of every amount column of the row (half away from zero)
// to the decimals, as the ledger posts it; a text that is no amount stays
// for the checks to refuse.
void roundAmounts(RowValues& row, const Columns& columns, int decimals);
// The refusal of an invoice line's figures as the line's texts carry them:
// a quantity or price whose magnitude, or product, leaves the amount range,
// a tax rate below zero; each named by the column's caption; "" when none.
QString lineFiguresRefusal(const RowValues& line, const Columns& columns, const QString& quantity, const QString& price,
                           const QString& taxRate);
// Replaces the value of the column, or adds it.
void setColumnValue(ColumnValues& values, const QString& name, const SqlValue& value);

// The first editable column whose text the services refuse, by its
// caption (the name when it has none): caption + "[text]不正确！" for a
// text that is no value of its kind (a number must be finite, a date lie
// in four-digit years from kFirstYear), the field rules' refusal for a
// text beyond the column's bytes or holding NUL and for an amount beyond
// the range; "" when all pass.
QString valueRefusal(const RowValues& row, const Columns& columns);
// The latest document date a session takes: the end of the year after its
// calendar's (documents of the next year wait for that year to be
// audited). Later dates are none the account set knows.
QDate lastDocumentDate(const AccountCalendar& calendar);
// caption + "不能为空！" for the first required column left blank; "".
QString missingRefusal(const RowValues& row, const Columns& columns);

// Whether every value equals the stored row's (kinds from the tables).
bool sameAsStored(const ColumnValues& values, const RecordSet& stored, int r,
                  std::initializer_list<const Columns*> tables);

}  // namespace arap
