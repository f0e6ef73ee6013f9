#pragma once
// The field converter (one shared instance, no state): field values as
// text with a database null as an empty text, an empty text as a null, an
// attribute of the first row of an XML rowset, and the texts of the
// module's option lists.
#include "platform/db/RecordSet.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace arap {

class FieldHelper {
public:
    QString Text(const QVariant& value) const;
    QString Text(const Field& field) const { return Text(field.value()); }
    // A null value for an empty (or blank) text, else the text.
    QVariant NullIfEmpty(const QString& text) const;
    // The attribute of the rowset's first row ("z:row"); empty without a row
    // or attribute.
    QString GetRowAttr(const QDomDocument& rowset, const QString& name) const;
    // Sets the attribute of the first row; false when there is no row.
    bool SetRowAttr(QDomDocument& rowset, const QString& name, const QString& value) const;
    // The entries of option list 0-7 of the options dialog for the side, in
    // list order (the stored value follows from the position); empty for
    // any other list.
    QStringList OptionList(int kind, const QString& sysId) const;
};

}  // namespace arap
