/*
 * The numeric flag only picks the default for an empty attribute; text present stays a string.
 */
#include "platform/text/XmlAttr.h"

namespace arap {

QVariant GetXmlAttr(const QDomElement& element, const QString& name, bool numeric)
{
    if (element.isNull()) return QVariant();
    const QString v = element.attribute(name);
    if (v.isEmpty()) return numeric ? QVariant(0) : QVariant(QString());
    return v;
}

}  // namespace arap
