#pragma once
// Reading an attribute of a condition or selection document.
#include <QDomElement>
#include <QString>
#include <QVariant>

namespace arap {

// The attribute's value; when it is missing or empty: 0 with the numeric
// flag, else the empty text; without an element: an unset (invalid) value.
QVariant GetXmlAttr(const QDomElement& element, const QString& name, bool numeric = false);

}  // namespace arap
