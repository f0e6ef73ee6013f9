#include "shell/PrnFormat.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/SysInfo.h"
#include "shell/CurrentSession.h"
#include "shell/GridSheet.h"

#include <QDomDocument>
#include <QStringList>

namespace arap {

namespace {

Db& conn()
{
    const std::shared_ptr<Db> c = CurrentSession().db;
    if (!c) throw Error(50000, QStringLiteral("PrnFormat"), QStringLiteral("数据库连接未打开"));
    return *c;
}

// twips -> tenths of a millimetre, halves to even.
int twipsToTenthMm(int twips)
{
    const qint64 n = qint64(twips) * 254;
    qint64 q = n / 1440;
    const qint64 r = n % 1440;
    if (r * 2 > 1440 || (r * 2 == 1440 && (q % 2) != 0)) ++q;
    return int(q);
}

QString sizeText(double size) { return QString::number(size, 'g', 6); }

QDomElement element(QDomDocument& doc, const QString& name, std::initializer_list<std::pair<QString, QString>> attrs)
{
    QDomElement e = doc.createElement(name);
    for (const auto& [k, v] : attrs) e.setAttribute(k, v);
    return e;
}

void collectFields(const QDomNode& node, QList<QDomElement>& out)
{
    for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement()) continue;
        const QDomElement e = n.toElement();
        if (e.tagName() == QStringLiteral("字段")) out.append(e);
        collectFields(e, out);
    }
}

QString xmlDeclaration() { return QStringLiteral("version='1.0' standalone='yes'"); }

}  // namespace

QString PrintUnitName()
{
    const auto info = CurrentSession().sysInfo;
    return info ? info->CompanyName() : QString();
}

QDate PrintLoginDate()
{
    const auto info = CurrentSession().sysInfo;
    return info ? info->LoginDate() : QDate();
}

QString LoadPrnFormat(const QString& moduleId)
{
    const QVariant v = conn().scalar(QStringLiteral("SELECT FormatXML FROM prn_Format WHERE ModuleID = ?"), {moduleId});
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

void SavePrnFormat(const QString& moduleId, const QString& formatText)
{
    conn().exec(QStringLiteral("INSERT INTO prn_Format (ModuleID, FormatXML) VALUES (?, ?) "
                               "ON CONFLICT (ModuleID) DO UPDATE SET FormatXML = excluded.FormatXML"),
                {moduleId, formatText});
}

QString PrnModuleId(const QString& windowKey)
{
    const Session s = CurrentSession();
    return s.sysId() + windowKey + s.operatorId;
}

QString ColWidthList(const GridSheet& grid)
{
    QStringList widths;
    for (int c = 0; c < grid.cols(); ++c) {
        int w = grid.colWidth(c);
        if (w == 0) continue;
        if (w < 0) w = 1500;
        widths.append(QString::number(twipsToTenthMm(w)));
    }
    return widths.join(QLatin1Char(','));
}

QString ColAlignList(const GridSheet& grid)
{
    QStringList words;
    for (int c = 0; c < grid.cols(); ++c)
        if (grid.colWidth(c) != 0) words.append(AlignmentWord(grid.typeName(), grid.colAlignment(c)));
    return words.join(QLatin1Char(','));
}

void DefaultPrnFormat(QString& formatText, const GridSheet& grid, const QString& headerFieldsXml)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), xmlDeclaration()));
    QDomElement root = doc.createElement(QStringLiteral("格式"));
    doc.appendChild(root);

    root.appendChild(element(doc, QStringLiteral("打印设置"),
                             {{QStringLiteral("打印范围"), QStringLiteral("部分")},
                              {QStringLiteral("页码范围"), QString()},
                              {QStringLiteral("打印份数"), QStringLiteral("1")},
                              {QStringLiteral("压缩"), QStringLiteral("否")},
                              {QStringLiteral("多任务重计页码"), QStringLiteral("是")},
                              {QStringLiteral("多任务强制分页"), QStringLiteral("否")},
                              {QStringLiteral("分页继承表头"), QStringLiteral("是")}}));
    root.appendChild(element(doc, QStringLiteral("纸张设置"),
                             {{QStringLiteral("纸张类型"), QStringLiteral("9")},
                              {QStringLiteral("纸张大小"), QStringLiteral("2100,2970")},
                              {QStringLiteral("打印方向"), QStringLiteral("纵向")},
                              {QStringLiteral("页边距"), QStringLiteral("200,180,180,180")}}));
    root.appendChild(element(doc, QStringLiteral("页眉"),
                             {{QStringLiteral("对齐方式"), QStringLiteral("左")},
                              {QStringLiteral("左顶点"), QStringLiteral("0,0")},
                              {QStringLiteral("宽"), QStringLiteral("0")},
                              {QStringLiteral("高"), QStringLiteral("100")},
                              {QStringLiteral("字体名"), QStringLiteral("楷体_GB2312")},
                              {QStringLiteral("字体大小"), QStringLiteral("小五号")}}));
    root.appendChild(element(doc, QStringLiteral("标题"),
                             {{QStringLiteral("打印"), QStringLiteral("是")},
                              {QStringLiteral("对齐方式"), QStringLiteral("中")},
                              {QStringLiteral("左顶点"), QStringLiteral("0,0")},
                              {QStringLiteral("宽"), QStringLiteral("0")},
                              {QStringLiteral("高"), QStringLiteral("300")},
                              {QStringLiteral("字体名"), QStringLiteral("宋体")},
                              {QStringLiteral("字体大小"), QStringLiteral("16")},
                              {QStringLiteral("粗体"), QStringLiteral("是")},
                              {QStringLiteral("下划线"), QStringLiteral("否")}}));

    QDomElement head = element(doc, QStringLiteral("表头"),
                               {{QStringLiteral("字体名"), QStringLiteral("宋体")}, {QStringLiteral("字体大小"), QStringLiteral("10")}});
    QDomDocument fields;
    if (!headerFieldsXml.isEmpty() && fields.setContent(headerFieldsXml)) {
        QList<QDomElement> found;
        collectFields(fields, found);
        for (const QDomElement& f : found) head.appendChild(doc.importNode(f, true));
    }
    root.appendChild(head);

    QDomElement body = element(doc, QStringLiteral("表体"),
                               {{QStringLiteral("左顶点"), QStringLiteral("0,250")},
                                {QStringLiteral("宽"), QStringLiteral("0")},
                                {QStringLiteral("高"), QStringLiteral("0")},
                                {QStringLiteral("固定行数"), QStringLiteral("0")},
                                {QStringLiteral("列宽"), ColWidthList(grid)},
                                {QStringLiteral("页合计"), QStringLiteral("小计,4,6")}});
    body.appendChild(element(doc, QStringLiteral("表体头"),
                             {{QStringLiteral("对齐方式"), QStringLiteral("中")},
                              {QStringLiteral("边框风格"), QStringLiteral("783")},
                              {QStringLiteral("边框宽度"), QStringLiteral("1")},
                              {QStringLiteral("行高"), QStringLiteral("80")},
                              {QStringLiteral("字体名"), QStringLiteral("宋体")},
                              {QStringLiteral("字体大小"), QStringLiteral("10.5")},
                              {QStringLiteral("粗体"), QStringLiteral("是")}}));
    body.appendChild(element(doc, QStringLiteral("表体行"),
                             {{QStringLiteral("对齐方式"), ColAlignList(grid)},
                              {QStringLiteral("边框风格"), QStringLiteral("783")},
                              {QStringLiteral("边框宽度"), QStringLiteral("1")},
                              {QStringLiteral("行高"), QStringLiteral("60")},
                              {QStringLiteral("字体名"), grid.fontName()},
                              {QStringLiteral("字体大小"), sizeText(grid.fontSize())}}));
    body.appendChild(element(doc, QStringLiteral("表体尾"),
                             {{QStringLiteral("对齐方式"), QStringLiteral("中")},
                              {QStringLiteral("边框风格"), QStringLiteral("0")},
                              {QStringLiteral("边框宽度"), QStringLiteral("1")},
                              {QStringLiteral("行高"), QStringLiteral("140")},
                              {QStringLiteral("字体名"), QStringLiteral("宋体")},
                              {QStringLiteral("字体大小"), QStringLiteral("10.5")}}));
    root.appendChild(body);

    QDomElement tail = element(doc, QStringLiteral("表尾"),
                               {{QStringLiteral("字体名"), QStringLiteral("宋体")},
                                {QStringLiteral("字体大小"), QStringLiteral("10")},
                                {QStringLiteral("高"), QStringLiteral("100")}});
    tail.appendChild(element(doc, QStringLiteral("字段"),
                             {{QStringLiteral("名字"), QStringLiteral("单位：")},
                              {QStringLiteral("对齐方式"), QStringLiteral("左")},
                              {QStringLiteral("左顶点"), QStringLiteral("0")},
                              {QStringLiteral("宽"), QStringLiteral("1600")}}));
    tail.appendChild(element(doc, QStringLiteral("字段"),
                             {{QStringLiteral("名字"), QStringLiteral("制表：")},
                              {QStringLiteral("对齐方式"), QStringLiteral("左")},
                              {QStringLiteral("左顶点"), QStringLiteral("800")},
                              {QStringLiteral("宽"), QStringLiteral("800")}}));
    tail.appendChild(element(doc, QStringLiteral("字段"),
                             {{QStringLiteral("名字"), QStringLiteral("打印日期：")},
                              {QStringLiteral("对齐方式"), QStringLiteral("左")},
                              {QStringLiteral("左顶点"), QStringLiteral("1200")},
                              {QStringLiteral("宽"), QStringLiteral("1200")}}));
    tail.appendChild(element(doc, QStringLiteral("字段"),
                             {{QStringLiteral("名字"), QString()},
                              {QStringLiteral("对齐方式"), QStringLiteral("右")},
                              {QStringLiteral("左顶点"), QStringLiteral("1200,100")},
                              {QStringLiteral("字体名"), QStringLiteral("楷体_GB2312")},
                              {QStringLiteral("字体大小"), QStringLiteral("小五号")},
                              {QStringLiteral("宽"), QStringLiteral("400")},
                              {QStringLiteral("高"), QStringLiteral("170")}}));
    root.appendChild(tail);

    root.appendChild(element(doc, QStringLiteral("页脚"),
                             {{QStringLiteral("对齐方式"), QStringLiteral("右")},
                              {QStringLiteral("左顶点"), QStringLiteral("0,2400")},
                              {QStringLiteral("宽"), QStringLiteral("0")},
                              {QStringLiteral("高"), QStringLiteral("170")},
                              {QStringLiteral("字体名"), QStringLiteral("楷体_GB2312")},
                              {QStringLiteral("字体大小"), QStringLiteral("小五号")}}));
    formatText = doc.toString(-1);
}

bool FormatFromWidths(const QString& storedText, const GridSheet& grid, QString& formatText)
{
    // The stored text is the root's content; wrap it back into a document.
    const QString wrapped = QStringLiteral("<?xml version='1.0' standalone='yes' ?>") + QStringLiteral("<格式>")
        + storedText + QStringLiteral("</格式>");
    formatText = wrapped;
    QDomDocument doc;
    if (!doc.setContent(wrapped)) return false;
    QDomElement body = doc.documentElement().firstChildElement(QStringLiteral("表体"));
    if (body.isNull()) return false;
    body.setAttribute(QStringLiteral("列宽"), ColWidthList(grid));
    formatText = doc.toString(-1);
    return false;
}

QString BuildPrnTail()
{
    const Session s = CurrentSession();
    QDomDocument doc;
    QDomElement tail = doc.createElement(QStringLiteral("表尾"));
    doc.appendChild(tail);
    const QString texts[] = {QStringLiteral("单位：") + PrintUnitName(), QStringLiteral("制表：") + s.operatorName,
                             QStringLiteral("打印日期：") + dateText(PrintLoginDate())};
    for (const QString& t : texts) {
        QDomElement f = doc.createElement(QStringLiteral("字段"));
        f.appendChild(doc.createTextNode(t));
        tail.appendChild(f);
    }
    return doc.toString(-1).trimmed();
}

QString CardKeyColumn(const QString& cardNum)
{
    if (cardNum == QLatin1String("AR04") || cardNum == QLatin1String("AP04")) return QStringLiteral("cLink");
    if (cardNum == QLatin1String("AR_R") || cardNum == QLatin1String("AR_P") || cardNum == QLatin1String("AP_R")
        || cardNum == QLatin1String("AP_P"))
        return QStringLiteral("iid");
    return QString();
}

namespace {

std::optional<int> optInt(const Field& f)
{
    if (f.isNull()) return std::nullopt;
    return f.toInt();
}

}  // namespace

std::optional<PrintExRow> ReadPrintEx(int tableNum)
{
    RecordSet rs = conn().query(QStringLiteral("SELECT ntablenum, ititleres, crespathhead, crespathtail, cpapertype, "
                                               "iselfdefwidth, iselfdefheight, borientation, ileftmargin, irightmargin "
                                               "FROM PrintEx WHERE csystemname = ? AND ntablenum = ?"),
                                {CurrentSession().sysId(), tableNum});
    if (rs.eof()) return std::nullopt;
    PrintExRow row;
    row.ntablenum = rs["ntablenum"].toInt();
    row.ititleres = rs["ititleres"].toInt();
    row.crespathhead = rs["crespathhead"].toString();
    row.crespathtail = rs["crespathtail"].toString();
    row.cpapertype = rs["cpapertype"].toString();
    row.iselfdefwidth = optInt(rs["iselfdefwidth"]);
    row.iselfdefheight = optInt(rs["iselfdefheight"]);
    row.borientation = rs["borientation"].toInt();
    row.ileftmargin = optInt(rs["ileftmargin"]);
    row.irightmargin = optInt(rs["irightmargin"]);
    return row;
}

void SavePrintExMargins(int tableNum, int left, int right)
{
    conn().exec(QStringLiteral("UPDATE PrintEx SET ileftmargin = ?, irightmargin = ? WHERE csystemname = ? AND ntablenum = ?"),
                {left, right, CurrentSession().sysId(), tableNum});
}

bool StorePrintExPage(const PrintExRow& row, int answer, int customWidth, int customHeight)
{
    const int paper = answer % 65536;
    const int orientation = qRound(answer / 65536.0);
    bool written = false;
    Transaction tx(conn());
    bool ok = false;
    const int stored = row.cpapertype.trimmed().toInt(&ok);
    if (!ok || stored != paper) {
        const bool custom = paper == 256;
        conn().exec(QStringLiteral("UPDATE PrintEx SET cpapertype = ?, iselfdefwidth = ?, iselfdefheight = ? "
                                   "WHERE csystemname = ? AND ntablenum = ?"),
                    {QString::number(paper), custom ? SqlValue(customWidth) : SqlValue(kNull),
                     custom ? SqlValue(customHeight) : SqlValue(kNull), CurrentSession().sysId(), row.ntablenum});
        written = true;
    }
    if (orientation != (row.borientation != 0 ? 1 : 0)) {
        conn().exec(QStringLiteral("UPDATE PrintEx SET borientation = ? WHERE csystemname = ? AND ntablenum = ?"),
                    {orientation, CurrentSession().sysId(), row.ntablenum});
        written = true;
    }
    tx.commit();
    return written;
}

}  // namespace arap
