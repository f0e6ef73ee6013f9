#include "shell/windows/RptPrinting.h"

#include "platform/print/PrintControl.h"
#include "shell/GridSheet.h"
#include "shell/PrnFormat.h"
#include "shell/windows/GridPrinting.h"

#include <QDomDocument>
#include <QWidget>

namespace arap {

namespace {

int alignCode(print::HAlign a)
{
    switch (a) {
    case print::HAlign::Right: return 1;
    case print::HAlign::Center: return 2;
    default: return 0;
    }
}

// The window's print control, made once; its changed formats are stored
// under the key.
print::PrintControl& controlOf(QWidget* owner, const QString& key)
{
    const QString name = QStringLiteral("RptPrintControl");
    if (auto* c = owner->findChild<print::PrintControl*>(name, Qt::FindDirectChildrenOnly)) return *c;
    auto* c = new print::PrintControl(owner);
    c->setObjectName(name);
    StorePrnFormatOnChange(*c, key);
    return *c;
}

}  // namespace

void PrintReportTable(int mode, const print::PrintTable& table, const QString& title, const QString& key, QWidget* owner)
{
    GridSheet grid;
    grid.setTypeName(GridSheet::kZorvGrid);
    grid.setCols(table.cols());
    grid.setRows(table.rows());
    grid.setFixedRows(table.fixedRows);
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.cols(); ++c) grid.setText(r, c, table.text(r, c));
    for (int c = 0; c < table.cols(); ++c) {
        grid.setColWidth(c, table.colWidth(c));
        grid.setColAlignment(c, alignCode(table.colAligns.value(c)));
    }
    for (const print::PrintTable::Join& j : table.joins) grid.joinCells(j.row, j.first, j.last);
    // The title's first line is the title; the lines after it (the period
    // and the conditions) print as header fields under it on every page.
    const QStringList lines = title.split(u'\n');
    QString fields;
    if (lines.size() > 1) {
        QDomDocument doc;
        QDomElement head = doc.createElement(QStringLiteral("表头"));
        doc.appendChild(head);
        // One field per condition, so a long line flows onto the next.
        for (const QString& line : lines.mid(1))
            for (const QString& part : line.split(QStringLiteral("　"), Qt::SkipEmptyParts)) {
                QDomElement f = doc.createElement(QStringLiteral("字段"));
                f.appendChild(doc.createTextNode(part));
                head.appendChild(f);
            }
        fields = doc.toString(-1);
    }
    PrintGrid(mode, grid, controlOf(owner, key), lines.first(), owner, {}, {}, LoadPrnFormat(key), fields);
}

}  // namespace arap
