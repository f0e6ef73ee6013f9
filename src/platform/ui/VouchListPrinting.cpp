// The printing of the list control: the data and format the print control
// takes, and print, preview and output.
#include "platform/ui/VouchList.h"

#include "platform/db/Error.h"
#include "platform/print/PrintControl.h"
#include "platform/ui/VouchListKit.h"

#include <QDomDocument>

#include <cmath>

namespace arap {

namespace {

// Codes 1 and 2 have words of their own. Any other code, 0 and negatives included, falls back to
// left, so an unset alignment still yields a valid word.
QString alignWord(int code)
{
    switch (code) {
    case 1: return QStringLiteral("右");
    case 2: return QStringLiteral("中");
    default: return QStringLiteral("左");
    }
}

// The text goes in as a DOM text node, so characters such as < or & in a cell are escaped when the
// document is written. The element is returned unattached and the caller has to append it.
QDomElement textElement(QDomDocument& doc, const QString& name, const QString& text)
{
    QDomElement e = doc.createElement(name);
    e.appendChild(doc.createTextNode(text));
    return e;
}

}  // namespace

// --- printing

QString VouchListModel::printData(const QString& title, const QString& tailXml) const
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' standalone='yes'")));
    QDomElement root = doc.createElement(QStringLiteral("数据"));
    doc.appendChild(root);
    QDomElement task = doc.createElement(QStringLiteral("任务"));
    root.appendChild(task);
    task.appendChild(doc.createElement(QStringLiteral("页眉")));
    task.appendChild(textElement(doc, QStringLiteral("标题"), title));
    task.appendChild(doc.createElement(QStringLiteral("表头")));

    // The column indexes are gathered once so that the header and each row put out the same cells
    // in the same order. printFormat() filters by the same test, because its widths and alignments
    // match these cells by position alone.
    QList<int> shown;
    for (int c = 0; c < m_cols.size(); ++c)
        if (m_cols[c].Visible && c != columnOf(kSelCol)) shown << c;
    QDomElement body = doc.createElement(QStringLiteral("表体"));
    QDomElement head = doc.createElement(QStringLiteral("表体头"));
    for (int c : shown) head.appendChild(textElement(doc, QStringLiteral("单元"), m_cols[c].Caption));
    body.appendChild(head);
    // Rows count from 1 and the bound is inclusive, so the totals row goes out as the last body
    // row.
    for (int r = 1; r <= TotalsRow(); ++r) {
        QDomElement row = doc.createElement(QStringLiteral("表体行"));
        for (int c : shown) {
            QString t = formatted(c, value(r, m_cols[c].FieldName));
            // The caption is used only when the first shown column has no total of its own to
            // print there.
            if (r == TotalsRow() && c == firstShownColumn() && t.isEmpty()) t = kTotalsCaption;
            row.appendChild(textElement(doc, QStringLiteral("单元"), t));
        }
        body.appendChild(row);
    }
    task.appendChild(body);

    // The tail is taken only if it parses and its root is 表尾. Otherwise an empty element stands
    // in, so the task has one either way. The node belongs to another document and must be
    // imported before it can be appended.
    QDomDocument tail;
    if (!tailXml.isEmpty() && tail.setContent(tailXml) && tail.documentElement().tagName() == QStringLiteral("表尾"))
        task.appendChild(doc.importNode(tail.documentElement(), true));
    else
        task.appendChild(doc.createElement(QStringLiteral("表尾")));
    task.appendChild(textElement(doc, QStringLiteral("页脚"), QStringLiteral("第 %p 页, 共 %P 页")));
    return doc.toString(-1);
}

// A stored format wins over the columns: a whole document or a 格式 element is handed back trimmed,
// and a bare fragment is wrapped in 格式. Only a blank one leads to a format built from the visible
// columns.
QString VouchListModel::printFormat(const QString& stored) const
{
    const QString trimmed = stored.trimmed();
    if (!trimmed.isEmpty()) {
        if (trimmed.startsWith(QLatin1String("<?xml")) || trimmed.startsWith(QStringLiteral("<格式")))
            return trimmed;
        return QStringLiteral("<格式>") + trimmed + QStringLiteral("</格式>");
    }
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("格式"));
    doc.appendChild(root);
    QStringList widths;
    QStringList aligns;
    for (int c = 0; c < m_cols.size(); ++c) {
        // A column 1440 wide comes out as 254, and one 1000 wide as 176, rounded from 176.39.
        if (!m_cols[c].Visible || c == columnOf(kSelCol)) continue;
        // twips to tenths of a millimetre
        widths << QString::number(std::lround(m_cols[c].Width * 254.0 / 1440.0));
        aligns << alignWord(m_cols[c].Align);
    }
    QDomElement body = doc.createElement(QStringLiteral("表体"));
    body.setAttribute(QStringLiteral("列宽"), widths.join(QLatin1Char(',')));
    QDomElement row = doc.createElement(QStringLiteral("表体行"));
    row.setAttribute(QStringLiteral("对齐方式"), aligns.join(QLatin1Char(',')));
    body.appendChild(doc.createElement(QStringLiteral("表体头")));
    body.appendChild(row);
    root.appendChild(body);
    return doc.toString(-1);
}

// The control is made on first use and is a child of the list, which therefore deletes it. Code
// that uses m_print directly has to come after a call to this method.
print::PrintControl& VouchList::printControl()
{
    if (!m_print) {
        m_print = new print::PrintControl(this);
        m_print->SetOwner(this);
        // The two parts are joined before they are stored, so the next preparePrint() passes the
        // changed format back through printFormat().
        connect(m_print, &print::PrintControl::formatChanged, this, [this](const QString& a, const QString& b) {
            m_storedFormat = a + b;
            emit printFormatChanged(a + b);
        });
    }
    return *m_print;
}

// Failure is reported by the exception, so a normal return is always true and the callers ignore
// the result.
bool VouchList::preparePrint()
{
    // The list of the condition is printed, not the rows read so far.
    m_model->fetchAll();
    if (!printControl().SetDataStyleXML(m_model->printData(m_title, m_tail), false, m_model->printFormat(m_storedFormat),
                                        false, QStringLiteral("Default")))
        throw Error(50211, QStringLiteral("VouchList"), QStringLiteral("打印格式不是有效的XML"));
    return true;
}

void VouchList::print()
{
    // This has to come first, since it creates the control as well as filling it; m_print may
    // still be null before it. preview() and output() rely on the same order.
    preparePrint();
    m_print->DoPrint();
}

void VouchList::preview()
{
    preparePrint();
    m_print->PrintPreview();
}

int VouchList::output()
{
    preparePrint();
    int answer = 0;
    m_print->ExportToFile(answer);
    return answer;
}

}  // namespace arap
