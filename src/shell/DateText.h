#pragma once
// Dates typed by the user and date texts read back from the database.
#include <QDate>
#include <QString>

namespace arap {

// The earliest date the database's date columns take.
inline constexpr int kFirstYear = 1753;

// The typed date as "yyyy/MM/dd", or "" when it is empty or no date from
// 1753-01-01 on. '.' may stand for '/'; '-' is taken as well. With
// showMessage a refusal says why: "日期不能为空!" or "日期非法!" (16).
QString CheckDateText(const QString& text, bool showMessage);

// The date of a "yyyy-mm-dd" text, read by position: year from the first
// four characters, month from the two at the sixth, day from the last two;
// the separators are not looked at. An invalid date when they form none.
QDate TextToDate(const QString& text);

}  // namespace arap
