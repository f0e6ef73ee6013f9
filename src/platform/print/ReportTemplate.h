#pragma once
// Title and tail templates of the report printer: XML files of texts
// placed in a band, with {field} placeholders filled from the one-row
// title table and {页码}/{页数} from the page. The format is described in
// docs/print-templates.md.
#include "platform/print/ReportDocument.h"

#include <QHash>
#include <QString>
#include <optional>

namespace arap::print {

struct TemplateText {
    QString text;
    double x = 0, y = 0, width = 0, height = 0;  // LU; width 0 = to the band's right edge
    HAlign align = HAlign::Left;
    FontSpec font;
    bool skipWhenEmpty = false;
};

struct ReportTemplate {
    double height = 0;  // LU
    QList<TemplateText> texts;

    // Reads a template file; nothing when it is missing or not a template.
    static std::optional<ReportTemplate> load(const QString& path);
    static std::optional<ReportTemplate> parse(const QByteArray& xml);
    // The band of the template with its placeholders filled from the fields
    // (names compared without case).
    Band band(const QHash<QString, QString>& fields) const;
};

// The text with its placeholders filled; allEmpty tells whether every
// placeholder came out empty (false when there are none).
QString expandPlaceholders(const QString& text, const QHash<QString, QString>& fields, const PageInfo& page,
                           bool* allEmpty = nullptr);

}  // namespace arap::print
