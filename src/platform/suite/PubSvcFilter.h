#pragma once
// The public service's translation of a report filter item into the term a
// query server understands: the field it restricts (from a fixed list), a
// range's ends or one value. Never SQL text: the server binds every value
// and takes the field's column from its own list.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace arap {

struct FilterTerm {
    QString field;  // lower-cased, one of FilterTermFields()
    bool range = false;
    QString from;   // a range's ends; an empty end leaves that side open
    QString to;
    QString value;  // a one-value item
};

// The fields a filter item may restrict: codes and names of partners,
// their classes and districts, head offices, departments, persons,
// inventories and their classes, accounts, contract types and contracts;
// the date and the currency.
const QStringList& FilterTermFields();

// The term of an item by its name and ends: dates as yyyy-MM-dd, numbers
// as plain numbers, texts as typed. Nothing for a name outside the list
// or an item without a value.
std::optional<FilterTerm> PubSvcFilterTerm(const QString& itemName, bool range, const QVariant& first,
                                           const QVariant& second);

}  // namespace arap
