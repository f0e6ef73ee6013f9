/*
 * Turns a template XML into positioned texts and later paints them in a band of the report. load
 * reads the file and hands its bytes to parse, which converts positions and sizes to layout units
 * and settles fonts. band then captures the texts with the field values in a paint function.
 * Placeholders are filled only when that function runs, because the page number and page count
 * arrive with the page being painted.
 */
#include "platform/print/ReportTemplate.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

namespace arap::print {

namespace {

const QString kYes = QStringLiteral("是");

// A missing attribute and one that is not a number both give the fallback, so a malformed size
// does not reject the template.
double number(const QDomElement& e, const QString& name, double fallback)
{
    bool ok = false;
    const double v = e.attribute(name).toDouble(&ok);
    return ok ? v : fallback;
}

}  // namespace

// Names are looked up in lower case, so the keys of fields must already be lower case, as band
// makes them. An unknown name becomes empty text. The two page names are tested first and hide
// fields of the same name.
QString expandPlaceholders(const QString& text, const QHash<QString, QString>& fields, const PageInfo& page, bool* allEmpty)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{([^{}]+)\\}"));
    QString out;
    int last = 0;
    bool any = false;
    bool empty = true;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1).trimmed();
        QString value;
        if (name == QStringLiteral("页码")) value = QString::number(page.page);
        else if (name == QStringLiteral("页数")) value = QString::number(page.pages);
        else value = fields.value(name.toLower());
        // Literal text does not count: "Tel: {phone}" with an empty phone reports allEmpty
        // although "Tel: " remains in the result.
        any = true;
        if (!value.isEmpty()) empty = false;
        out += value;
        last = int(m.capturedEnd());
    }
    out += text.mid(last);
    if (allEmpty) *allEmpty = any && empty;
    return out;
}

std::optional<ReportTemplate> ReportTemplate::parse(const QByteArray& xml)
{
    QDomDocument doc;
    if (!doc.setContent(xml)) return std::nullopt;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QStringLiteral("模板")) return std::nullopt;
    ReportTemplate t;
    t.height = tenthMmToLu(number(root, QStringLiteral("高"), 0));
    // The root's font is the default for the texts; a text overrides family and size separately.
    FontSpec base;
    base.family = root.attribute(QStringLiteral("字体名"), QStringLiteral("宋体"));
    base.points = fontSizeFromText(root.attribute(QStringLiteral("字体大小")), 10);
    for (QDomElement e = root.firstChildElement(QStringLiteral("文本")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("文本"))) {
        TemplateText text;
        text.text = e.text();
        const QStringList at = e.attribute(QStringLiteral("左顶点")).split(QLatin1Char(','));
        // value() gives an empty string for a missing part, so an absent or incomplete position
        // counts as 0.
        text.x = tenthMmToLu(at.value(0).toDouble());
        text.y = tenthMmToLu(at.value(1).toDouble());
        text.width = tenthMmToLu(number(e, QStringLiteral("宽"), 0));
        text.font = base;
        if (e.hasAttribute(QStringLiteral("字体名"))) text.font.family = e.attribute(QStringLiteral("字体名"));
        text.font.points = fontSizeFromText(e.attribute(QStringLiteral("字体大小")), base.points);
        text.font.bold = e.attribute(QStringLiteral("粗体")) == kYes;
        text.font.underline = e.attribute(QStringLiteral("下划线")) == kYes;
        // Needs the finished font: a text is at least one line of it high, even when the template
        // states less or nothing.
        text.height = qMax(tenthMmToLu(number(e, QStringLiteral("高"), 0)), lineHeight(text.font));
        text.align = alignFromWord(e.attribute(QStringLiteral("对齐方式")), HAlign::Left);
        text.skipWhenEmpty = e.attribute(QStringLiteral("空时不打印")) == kYes;
        // The band grows to the bottom of its lowest text, so the stated height is only a minimum.
        t.height = qMax(t.height, text.y + text.height);
        t.texts.append(text);
    }
    return t;
}

std::optional<ReportTemplate> ReportTemplate::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return parse(f.readAll());
}

Band ReportTemplate::band(const QHash<QString, QString>& fields) const
{
    QHash<QString, QString> lower;
    for (auto it = fields.begin(); it != fields.end(); ++it) lower.insert(it.key().toLower(), it.value());
    Band b;
    b.height = height;
    // The paint function holds its own copies of texts and fields, so it may run after this
    // template is gone.
    const QList<TemplateText> items = texts;
    b.paint = [items, lower](QPainter& p, const QRectF& r, const PageInfo& page) {
        for (const TemplateText& t : items) {
            bool empty = false;
            const QString text = expandPlaceholders(t.text, lower, page, &empty);
            if (empty && t.skipWhenEmpty) continue;
            // A stated width is cut at the band's right edge: x 400 and width 200 in a band 500
            // wide leave 100.
            const double w = t.width > 0 ? qMin(t.width, r.width() - t.x) : r.width() - t.x;
            ReportDocument::drawText(p, QRectF(r.left() + t.x, r.top() + t.y, w, t.height), text, t.font, t.align);
        }
    };
    return b;
}

}  // namespace arap::print
