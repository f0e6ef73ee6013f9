#pragma once
// Dates as text: typed into a date box, carried by cards and rowsets, read
// back from the database. A reader gives an invalid date for a text that
// names no day.
#include <QDate>
#include <QString>

namespace arap {

// The earliest date the database's date columns take.
inline constexpr int kFirstYear = 1753;

// What a reader takes besides "yyyy-M-d" (year, month and day separated by
// '-', '/' or '.', blanks around it dropped).
struct DateForms {
    // "yyyyMMdd" without separators, as a date box may hand it over.
    bool compact = false;
    // Years before this one are no date; 0 takes every year.
    int firstYear = kFirstYear;
    // A time after "T" or a blank is left out (rowsets carry one).
    bool time = true;
    // One separator throughout, '.' read as '/' (what the date boxes take).
    bool oneSeparator = false;
};

// The one date reader: a date as cards and rowsets carry it by default,
// or as a date box or a condition takes it with other forms.
QDate readDate(const QString& text, DateForms forms = {});

// The date of a "yyyy-mm-dd" text, read by position: year from the first
// four characters, month from the two at the sixth, day from the last two;
// the separators are not looked at. An invalid date when they form none.
QDate TextToDate(const QString& text);

}  // namespace arap
