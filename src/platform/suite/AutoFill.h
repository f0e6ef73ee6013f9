#pragma once
// The auto-fill service of the cards: when a head field that other fields
// hang on changes (a partner, a department, a payment condition, an
// account), the fields it determines are filled from the archives, as the
// card number's relations (arap_AutoFill) say. A relation names the
// archive column to read ("Customer.cCusDepart") by the source field's
// value; only the archives below are read, by their code column.
#include "platform/db/RecordSet.h"

#include <QString>

namespace arap {

class Db;

// The head fields a card lets the service read and fill, and the
// relations it was given at load.
class IAutoFillTarget {
public:
    virtual ~IAutoFillTarget() = default;
    virtual QString headText(const QString& key) const = 0;
    virtual void setHeadText(const QString& key, const QString& value) = 0;
    virtual RecordSet autoFillRelations() const = 0;
};

class clsAutoFill {
public:
    // The relations of the card number: cardnum, cSourceField,
    // cTargetField, cRule.
    RecordSet GetCustomRelationRecord(Db& conn, const QString& cardNum);

    // Fills the fields that hang on the field (key) whose value changed,
    // and in turn the fields that hang on those. An archive value that is
    // empty, or a code not found, leaves the target as it is. False with
    // the reason when a relation names an archive or column outside the
    // list.
    bool AutoFillRelations(Db& conn, IAutoFillTarget& card, const QString& key, const QString& value, QString& errText);
};

}  // namespace arap
