/*
 * Builds the window that edits a grid's print format and turns its widgets back into a format
 * document. The constructor reads a private copy of the format into the widgets; result() starts
 * from that copy again and writes the widget values over it, so whatever the window does not show
 * is kept. Accepting only closes the dialog: the caller has to fetch result(). Lengths are tenths
 * of a millimetre in the document and millimetres on screen, so both directions must keep the
 * factor of 10.
 */
#include "platform/print/FormatDialog.h"

#include "platform/print/GridFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arap::print {

namespace {

// The document stores flags as these words; the constructor reads a missing flag as kYes.
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

struct PaperChoice {
    int code;
    const char* name;
};
// A4 must stay first: index 0 is what the constructor selects for a code the list lacks.
const PaperChoice kPapers[] = {{9, "A4"}, {8, "A3"}, {11, "A5"}, {12, "B4"}, {13, "B5"}, {1, "Letter"}, {5, "Legal"}};

QComboBox* fontCombo(QWidget* parent, const QString& objectName, const QString& current)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    // Editable, so a font of the format that is not in the list is still shown and comes back
    // unchanged through currentText().
    box->setEditable(true);
    box->addItems({QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体_GB2312"), QStringLiteral("仿宋_GB2312")});
    box->setCurrentText(current);
    return box;
}

QDoubleSpinBox* spin(QWidget* parent, const QString& objectName, double min, double max, double value, int decimals = 1)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(objectName);
    // Decimals and range go before the value, which the box rounds and clamps to them: a stored
    // title size of 80 shows as 72.
    s->setDecimals(decimals);
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

// Returns a handle on the node inside doc, so attributes set on it change the document; an element
// the parent lacks is created as its last child.
QDomElement child(QDomDocument& doc, QDomElement parent, const QString& name)
{
    QDomElement e = parent.firstChildElement(name);
    if (e.isNull()) {
        e = doc.createElement(name);
        parent.appendChild(e);
    }
    return e;
}

// Six significant digits without trailing zeros: 16 gives "16", 10.5 gives "10.5".
QString number(double v) { return QString::number(v, 'g', 6); }

}  // namespace

// Copies of a QDomDocument share their nodes; the deep clone keeps the window's work apart from
// the caller's format.
FormatDialog::FormatDialog(const QDomDocument& format, const QStringList& columnCaptions, QWidget* parent)
    : QDialog(parent), m_format(format.cloneNode(true).toDocument()), m_captions(columnCaptions)
{
    setObjectName(QStringLiteral("frmPrnFormat"));
    setWindowTitle(QStringLiteral("格式设置"));
    const QDomElement root = m_format.documentElement();
    const QPageLayout layout = formatPageLayout(m_format);
    const QDomElement title = root.firstChildElement(QStringLiteral("标题"));
    const QDomElement body = root.firstChildElement(QStringLiteral("表体"));
    const QDomElement bodyRow = body.firstChildElement(QStringLiteral("表体行"));
    const QDomElement settings = root.firstChildElement(QStringLiteral("打印设置"));

    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    main->addLayout(top);

    auto* paperBox = new QGroupBox(QStringLiteral("纸张"), this);
    auto* paperForm = new QFormLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("cboPaper"));
    for (const PaperChoice& p : kPapers) m_paper->addItem(QString::fromLatin1(p.name), p.code);
    const int code = codeForPageSize(layout.pageSize());
    // The custom entry exists only when the format already has such a size; result() keeps that
    // size while the entry stays selected.
    if (code == 256) m_paper->addItem(QStringLiteral("自定义"), 256);
    m_paper->setCurrentIndex(qMax(0, m_paper->findData(code)));
    paperForm->addRow(QStringLiteral("纸张类型"), m_paper);
    m_orientation = new QComboBox(paperBox);
    m_orientation->setObjectName(QStringLiteral("cboOrient"));
    m_orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    m_orientation->setCurrentIndex(layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    paperForm->addRow(QStringLiteral("打印方向"), m_orientation);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    // This order is also that of m_margins, on which result() relies.
    const double values[4] = {m.top(), m.bottom(), m.left(), m.right()};
    const char* names[4] = {"spnTop", "spnBottom", "spnLeft", "spnRight"};
    const QString labels[4] = {QStringLiteral("上边距(毫米)"), QStringLiteral("下边距(毫米)"), QStringLiteral("左边距(毫米)"),
                               QStringLiteral("右边距(毫米)")};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = spin(paperBox, QString::fromLatin1(names[i]), 0, 100, values[i]);
        paperForm->addRow(labels[i], m_margins[i]);
    }
    top->addWidget(paperBox);

    auto* textBox = new QGroupBox(QStringLiteral("文字"), this);
    auto* textForm = new QFormLayout(textBox);
    m_printTitle = new QCheckBox(QStringLiteral("打印标题"), textBox);
    m_printTitle->setObjectName(QStringLiteral("chkPrintTitle"));
    m_printTitle->setChecked(title.attribute(QStringLiteral("打印"), kYes) == kYes);
    textForm->addRow(m_printTitle);
    m_titleFont = fontCombo(textBox, QStringLiteral("cboTitleFont"), title.attribute(QStringLiteral("字体名"), QStringLiteral("宋体")));
    textForm->addRow(QStringLiteral("标题字体"), m_titleFont);
    m_titleSize = spin(textBox, QStringLiteral("spnTitleSize"), 5, 72,
                       fontSizeFromText(title.attribute(QStringLiteral("字体大小")), 16));
    textForm->addRow(QStringLiteral("标题字号"), m_titleSize);
    m_titleBold = new QCheckBox(QStringLiteral("标题粗体"), textBox);
    m_titleBold->setObjectName(QStringLiteral("chkTitleBold"));
    m_titleBold->setChecked(title.attribute(QStringLiteral("粗体"), kYes) == kYes);
    textForm->addRow(m_titleBold);
    m_bodyFont = fontCombo(textBox, QStringLiteral("cboBodyFont"), bodyRow.attribute(QStringLiteral("字体名"), QStringLiteral("宋体")));
    textForm->addRow(QStringLiteral("表体字体"), m_bodyFont);
    m_bodySize = spin(textBox, QStringLiteral("spnBodySize"), 5, 36,
                      fontSizeFromText(bodyRow.attribute(QStringLiteral("字体大小")), 9));
    textForm->addRow(QStringLiteral("表体字号"), m_bodySize);
    // A stored 60 shows as 6.0 mm; a format without a height gets the same 60 that gridReportSpec
    // assumes.
    m_rowHeight = spin(textBox, QStringLiteral("spnRowHeight"), 2, 50,
                       bodyRow.attribute(QStringLiteral("行高"), QStringLiteral("60")).toDouble() / 10.0);
    textForm->addRow(QStringLiteral("行高(毫米)"), m_rowHeight);
    m_repeatHead = new QCheckBox(QStringLiteral("分页继承表头"), textBox);
    m_repeatHead->setObjectName(QStringLiteral("chkRepeatHead"));
    m_repeatHead->setChecked(settings.attribute(QStringLiteral("分页继承表头"), kYes) == kYes);
    textForm->addRow(m_repeatHead);
    top->addWidget(textBox);

    // One row for each caption: result() writes as many widths and alignments as there are rows,
    // so entries of the format beyond the captions are dropped.
    m_columns = new QTableWidget(int(m_captions.size()), 3, this);
    m_columns->setObjectName(QStringLiteral("grdColumns"));
    m_columns->setHorizontalHeaderLabels({QStringLiteral("列名"), QStringLiteral("列宽(毫米)"), QStringLiteral("对齐方式")});
    m_columns->horizontalHeader()->setStretchLastSection(true);
    const QStringList widths = body.attribute(QStringLiteral("列宽")).split(QLatin1Char(','));
    const QStringList aligns = bodyRow.attribute(QStringLiteral("对齐方式")).split(QLatin1Char(','));
    for (int r = 0; r < m_captions.size(); ++r) {
        auto* name = new QTableWidgetItem(m_captions.at(r));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_columns->setItem(r, 0, name);
        // A missing, zero or unreadable width shows as 26.5 mm, the 265 tenths gridReportSpec
        // falls back on.
        const double w = widths.value(r).toDouble();
        m_columns->setItem(r, 1, new QTableWidgetItem(QString::number((w > 0 ? w : 265) / 10.0, 'f', 1)));
        auto* align = new QComboBox(m_columns);
        align->addItems({QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")});
        align->setCurrentText(wordFromAlign(alignFromWord(aligns.value(r), HAlign::Left)));
        m_columns->setCellWidget(r, 2, align);
    }
    main->addWidget(m_columns, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    main->addWidget(buttons);
}

// Hides QDialog::result(), so the accepted or rejected code has to come from exec() or the
// signals. The clone leaves m_format as it was opened, so a second call starts from the same
// state.
QDomDocument FormatDialog::result() const
{
    QDomDocument doc = m_format.cloneNode(true).toDocument();
    QDomElement root = doc.documentElement();

    QPageLayout layout = formatPageLayout(doc);
    const int code = m_paper->currentData().toInt();
    // For the custom entry the size read from the document stays, as the code alone does not carry
    // one.
    if (code != 256) layout.setPageSize(pageSizeForCode(code));
    layout.setOrientation(m_orientation->currentIndex() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // QMarginsF takes left, top, right, bottom, hence the indices 2, 0, 3, 1. The margins come
    // last because QPageLayout checks them against the page they are set on.
    layout.setMargins(QMarginsF(m_margins[2]->value(), m_margins[0]->value(), m_margins[3]->value(), m_margins[1]->value()));
    setFormatPageLayout(doc, layout);

    QDomElement settings = child(doc, root, QStringLiteral("打印设置"));
    settings.setAttribute(QStringLiteral("分页继承表头"), m_repeatHead->isChecked() ? kYes : kNo);

    QDomElement title = child(doc, root, QStringLiteral("标题"));
    title.setAttribute(QStringLiteral("打印"), m_printTitle->isChecked() ? kYes : kNo);
    title.setAttribute(QStringLiteral("字体名"), m_titleFont->currentText());
    title.setAttribute(QStringLiteral("字体大小"), number(m_titleSize->value()));
    title.setAttribute(QStringLiteral("粗体"), m_titleBold->isChecked() ? kYes : kNo);

    QDomElement body = child(doc, root, QStringLiteral("表体"));
    QDomElement bodyRow = child(doc, body, QStringLiteral("表体行"));
    bodyRow.setAttribute(QStringLiteral("字体名"), m_bodyFont->currentText());
    bodyRow.setAttribute(QStringLiteral("字体大小"), number(m_bodySize->value()));
    // Rounded, not cut off: a product such as 6.1 * 10 may fall just short of the whole number in
    // floating point.
    bodyRow.setAttribute(QStringLiteral("行高"), QString::number(qRound(m_rowHeight->value() * 10)));
    QStringList widths;
    QStringList aligns;
    for (int r = 0; r < m_columns->rowCount(); ++r) {
        // Text that is no number gives 0 and a negative figure is raised to 0; a stored 0 is read
        // back as the default 265. An entry of 30.2 is stored as 302.
        const double mm = m_columns->item(r, 1) ? m_columns->item(r, 1)->text().toDouble() : 26.5;
        widths.append(QString::number(qRound(qMax(0.0, mm) * 10)));
        auto* align = qobject_cast<QComboBox*>(m_columns->cellWidget(r, 2));
        aligns.append(align ? align->currentText() : QStringLiteral("左"));
    }
    // Widths go on the body and alignments on its row, position by position, where the constructor
    // and gridReportSpec look for them.
    body.setAttribute(QStringLiteral("列宽"), widths.join(QLatin1Char(',')));
    bodyRow.setAttribute(QStringLiteral("对齐方式"), aligns.join(QLatin1Char(',')));
    return doc;
}

}  // namespace arap::print
