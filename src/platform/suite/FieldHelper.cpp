/*
 * Turns database values into text and back, reads and writes attributes on the first row of an XML
 * rowset, and supplies option texts. Both row methods find their element through the same search,
 * so a value set on a document is read back from the same row.
 */
#include "platform/suite/FieldHelper.h"
#include "platform/session/Side.h"

#include <QDomElement>

namespace arap {

namespace {

// Searches depth first in document order, so elements ahead of the data, such as a schema, are
// looked through and passed over. The tag name is compared as well because localName() is empty in
// a document parsed without namespace processing.
QDomElement firstRow(const QDomNode& node)
{
    for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement()) continue;
        const QDomElement e = n.toElement();
        if (e.tagName() == QLatin1String("z:row") || e.localName() == QLatin1String("row")) return e;
        const QDomElement inner = firstRow(e);
        if (!inner.isNull()) return inner;
    }
    return {};
}

}  // namespace

QString FieldHelper::Text(const QVariant& value) const
{
    if (!value.isValid() || value.isNull()) return QString(QLatin1String(""));
    return value.toString();
}

QVariant FieldHelper::NullIfEmpty(const QString& text) const
{
    // Trimming serves the test only: "  " becomes a null of type text, while " A1 " is returned
    // with its blanks.
    if (text.trimmed().isEmpty()) return QVariant(QMetaType::fromType<QString>());
    return text;
}

QString FieldHelper::GetRowAttr(const QDomDocument& rowset, const QString& name) const
{
    const QDomElement row = firstRow(rowset);
    return row.isNull() ? QString() : row.attribute(name);
}

bool FieldHelper::SetRowAttr(QDomDocument& rowset, const QString& name, const QString& value) const
{
    // A QDomElement is a handle to the shared node, so changing this local variable changes the
    // caller's rowset.
    QDomElement row = firstRow(rowset);
    if (row.isNull()) return false;
    row.setAttribute(name, value);
    return true;
}

QStringList FieldHelper::OptionList(int kind, const QString& sysId) const
{
    // Only list 1 differs by side. Since stored values follow from positions, inserting or
    // reordering entries in a list would change the meaning of options already saved.
    const bool ap = sideOf(sysId) == Side::AP;
    switch (kind) {
    case 0: return {QStringLiteral("按单据"), QStringLiteral("按产品")};
    case 1:
        return ap ? QStringList{QStringLiteral("按供应商分类"), QStringLiteral("按供应商"), QStringLiteral("按地区分类")}
                  : QStringList{QStringLiteral("按客户分类"), QStringLiteral("按客户"), QStringLiteral("按地区分类")};
    case 2: return {QStringLiteral("按存货分类"), QStringLiteral("按存货")};
    case 3:
        return {QStringLiteral("不同单据的分录合并"), QStringLiteral("不同单据的分录不合并"),
                QStringLiteral("清除非往来科目的单位后合并")};
    case 4: return {QStringLiteral("不同单据的分录合并"), QStringLiteral("不同单据的分录不合并")};
    case 5: return {QStringLiteral("外币余额结清时计算"), QStringLiteral("月末计算")};
    case 6: return {QStringLiteral("单据日期"), QStringLiteral("业务日期")};
    case 7:
        return {QStringLiteral("应收余额百分比法"), QStringLiteral("销售收入百分比法"), QStringLiteral("账龄分析法"),
                QStringLiteral("直接转销法")};
    default: return {};
    }
}

}  // namespace arap
