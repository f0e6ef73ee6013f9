#pragma once
// Dates as text: typed into a date box, carried by cards and rowsets, read
// back from the database. A reader gives an invalid date for a text that
// names no day.
#include <QDate>
#include <QString>

namespace arap {

// The earliest date the database's date columns take.
inline constexpr int kFirstYear = 1753;

// What a reader takes besides "yyyy-M-d".
struct DateForms {
    // "yyyyMMdd" without separators, as a date box may hand it over.
    bool compact = false;
    // Years before this one are no date; 0 takes every year.
    int firstYear = kFirstYear;
};

// A date as cards and rowsets carry it: year, month and day separated by
// '-', '/' or '.', a time after "T" or a blank left out.
QDate readDate(const QString& text, DateForms forms = {});

// A date as the user types it: "yyyy/M/d" or "yyyy-M-d" with one separator
// throughout ('.' reads as '/'), blanks around it dropped, from kFirstYear
// on.
QDate typedDate(const QString& text);

// The date of a "yyyy-mm-dd" text, read by position: year from the first
// four characters, month from the two at the sixth, day from the last two;
// the separators are not looked at. An invalid date when they form none.
QDate TextToDate(const QString& text);

}  // namespace arap
