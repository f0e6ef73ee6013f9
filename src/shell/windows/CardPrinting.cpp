/*
 * Turns a card's print template and one document's values into a report and sends it to a preview
 * or a printer. CardKeyInfo leaves the card number in the globals and PrintCard reads it there, so
 * a caller names the card first and prints second. The print audit stands apart: VouchPrintAudit
 * answers whether the operator may print, with CardPrintRight choosing the right to test, and a
 * caller asks it before printing. PrintCard reports trouble by throwing, while the audit shows its
 * message itself and returns false.
 */
#include "shell/windows/CardPrinting.h"

#include "platform/db/Error.h"
#include "platform/print/ClsVouchPrintAudit.h"
#include "platform/print/PreviewDialog.h"
#include "platform/suite/Login.h"
#include "platform/modal/ExecModal.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace arap {

namespace {

using print::Band;
using print::FontSpec;
using print::HAlign;
using print::PageInfo;
using print::ReportDocument;

// Caption-and-value fields, a given number per line.
Band fieldGrid(const QList<CardPrintField>& fields, const QHash<QString, QString>& values, int perLine, double width)
{
    const FontSpec font{QStringLiteral("宋体"), 10, false, false};
    const double line = print::lineHeight(font) * 1.5;
    // A template with no columns per line would divide by zero below, so the least is one.
    perLine = qMax(1, perLine);
    QStringList texts;
    for (const CardPrintField& f : fields) texts.append(f.caption + values.value(f.key));
    Band band;
    // Rounds the number of rows up: 7 fields at 3 per line give (7 + 2) / 3 = 3 rows. Without
    // fields the height is 0, which the callers take as no band to add.
    band.height = texts.isEmpty() ? 0 : line * ((texts.size() + perLine - 1) / perLine);
    // Captures by value because painting happens after these locals are gone. Field i stands in
    // column i % perLine of row i / perLine: at 3 per line, field 4 is in column 1 of row 1, all
    // counted from 0.
    band.paint = [texts, perLine, line, font, width](QPainter& p, const QRectF& r, const PageInfo&) {
        const double w = width / perLine;
        for (int i = 0; i < texts.size(); ++i)
            ReportDocument::drawText(p, QRectF(r.left() + (i % perLine) * w, r.top() + (i / perLine) * line, w, line),
                                     texts.at(i), font, HAlign::Left);
    };
    return band;
}

// Code 1 is right and 2 is centre; any other code falls back to left.
HAlign cardAlign(int code)
{
    if (code == 1) return HAlign::Right;
    if (code == 2) return HAlign::Center;
    return HAlign::Left;
}

}  // namespace

// The paper comes first because its printable width sizes the field grids. Texts are copied into
// the spec and its paint functions, so it no longer needs tpl or data once returned.
print::ReportSpec CardReportSpec(const CardPrintTemplate& tpl, const CardPrintData& data)
{
    print::ReportSpec spec;
    spec.layout = QPageLayout(print::pageSizeForCode(tpl.paperCode),
                              tpl.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                              QPageLayout::Millimeter);
    const double width = spec.layout.paintRect(QPageLayout::Millimeter).width() * print::kLuPerMm;

    const FontSpec titleFont{QStringLiteral("宋体"), 16, true, false};
    Band title;
    title.height = print::lineHeight(titleFont) * 2;
    const QString titleText = tpl.title;
    spec.title = titleText;
    title.paint = [titleText, titleFont](QPainter& p, const QRectF& r, const PageInfo&) {
        ReportDocument::drawText(p, r, titleText, titleFont, HAlign::Center);
    };
    spec.top.append(title);
    Band head = fieldGrid(tpl.head, data.head, tpl.headColumns, width);
    if (head.height > 0) spec.top.append(head);

    print::TableSpec& table = spec.table;
    table.headRows = tpl.body.isEmpty() ? 0 : 1;
    // The template's widths share the page; right-aligned figures never
    // break over lines.
    table.fillWidth = true;
    // Widths, alignments, whole flags and head cells are parallel lists with one entry per column,
    // so each pass must append to all of them.
    for (int c = 0; c < tpl.body.size(); ++c) {
        const CardPrintColumn& col = tpl.body.at(c);
        // A column without a positive width counts as 250 tenths of a millimetre, 25 mm, and so
        // still gets a share of the page.
        table.widths.append(print::tenthMmToLu(col.width > 0 ? col.width : 250));
        table.aligns.append(cardAlign(col.align));
        table.whole.append(col.align == 1);
        table.head.append({0, c, 1, 1, col.caption});
    }
    // Cells are looked up by column key; a key the line lacks gives an empty cell, which keeps the
    // later columns in place.
    for (const auto& line : data.body) {
        QStringList row;
        for (const CardPrintColumn& col : tpl.body) row.append(line.value(col.key));
        table.rows.append(row);
    }
    table.rowFont = {QStringLiteral("宋体"), 10, false, false};
    table.headFont = {QStringLiteral("宋体"), 10, true, false};

    // Tail fields take their values from the head data and share the head's number of columns.
    Band tail = fieldGrid(tpl.tail, data.head, tpl.headColumns, width);
    if (tail.height > 0) spec.bottom.append(tail);
    const FontSpec footFont{QStringLiteral("宋体"), 9, false, false};
    spec.footer.height = print::lineHeight(footFont) * 1.5;
    spec.footer.paint = [footFont](QPainter& p, const QRectF& r, const PageInfo& page) {
        ReportDocument::drawText(p, r, QStringLiteral("第 %1 页, 共 %2 页").arg(page.page).arg(page.pages), footFont,
                                 HAlign::Right);
    };
    return spec;
}

// The number is stored before the lookup, so it is remembered even when the key field comes back
// empty.
QString CardKeyInfo(const QString& cardNum)
{
    globals().gPrnCardNum = cardNum;
    return CardKeyColumn(cardNum);
}

void PrintCard(QString& key, QString& action, QWidget* owner)
{
    const Globals& g = globals();
    const QString cardNum = g.gPrnCardNum;
    if (!g.gCardPrint) throw Error(50220, QStringLiteral("PrintCard"), QStringLiteral("单据打印服务未启动"));
    const QString what = action.trimmed().toLower();
    // Designing needs no document, so it is answered before the template and the document are
    // looked up.
    if (what == QLatin1String("design")) {
        if (!g.gCardPrint->designTemplate(cardNum))
            throw Error(50221, QStringLiteral("PrintCard"), QStringLiteral("单据[%1]没有可设计的打印模版").arg(cardNum));
        return;
    }
    if (what != QLatin1String("print") && what != QLatin1String("preview"))
        throw Error(50222, QStringLiteral("PrintCard"), QStringLiteral("不能识别的打印动作[%1]").arg(action));
    const auto tpl = g.gCardPrint->printTemplate(cardNum);
    if (!tpl) throw Error(50223, QStringLiteral("PrintCard"), QStringLiteral("单据[%1]没有打印模版").arg(cardNum));
    const auto data = g.gCardPrint->cardData(cardNum, key);
    if (!data) throw Error(50224, QStringLiteral("PrintCard"), QStringLiteral("单据[%1]不存在").arg(key));
    const ReportDocument doc(CardReportSpec(*tpl, *data));

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(doc.spec().layout);
    if (what == QLatin1String("preview")) {
        // The preview draws through a reference to doc, so doc has to live until the dialog
        // closes.
        print::PreviewDialog preview(printer, [&doc](QPrinter& p) { doc.print(p, true); }, owner);
        ExecModal(preview);
        return;
    }
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("打印"));
    // Giving up the print dialog is no error: the call returns just as it does after a print.
    if (ExecModal(dialog) != QDialog::Accepted) return;
    doc.print(printer, true);
}

// The fixed opening numbers are tested first, then those built from the side. With sysId "AR",
// card "BS01" gives "AR050103", "AR_R" gives "AR22101", "AR03" gives "AR0504" and an unlisted card
// "AR21101".
QString CardPrintRight(const QString& sysId, const QString& cardNum)
{
    static const QStringList opening = {QStringLiteral("BS01"), QStringLiteral("BS02"), QStringLiteral("BP01"),
                                        QStringLiteral("BP02")};
    if (opening.contains(cardNum)) return sysId + QStringLiteral("050103");
    if (cardNum == sysId + QStringLiteral("_R") || cardNum == sysId + QStringLiteral("_P")) return sysId + QStringLiteral("22101");
    if (cardNum == sysId + QStringLiteral("03")) return sysId + QStringLiteral("0504");
    return sysId + QStringLiteral("21101");
}

bool VouchPrintAudit(const QString& cardNum, const QString& key)
{
    if (key.isEmpty()) return true;
    // The missing connection is thrown inside the try, so it ends in the same message and refusal
    // as a fault of the audit itself.
    try {
        const Globals& g = globals();
        if (!g.gDb.Conn) throw Error(50225, QStringLiteral("VouchPrintAudit"), QStringLiteral("数据库连接未打开"));
        const std::shared_ptr<Login> login = g.gLogin;
        const QString side = g.sysId;
        print::ClsVouchPrintAudit::RightCheck check;
        if (login)
            check = [login, side](const QString& userId, const QString& card) {
                // The order matters: the user and the right are asked only of a login that is
                // still logged in, and another user's id is refused.
                return login->isLoggedIn() && login->UserId() == userId && login->HasRight(CardPrintRight(side, card));
            };
        print::ClsVouchPrintAudit audit;
        audit.init(*g.gDb.Conn, side, check);
        audit.vouchNum = cardNum;
        if (!audit.printAudit(key, g.userId)) {
            SysMsgBox(audit.refusal(), mb::Exclamation);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("打印检查"), e);
        return false;
    }
}

}  // namespace arap
