/*
 * Runs the receivables or payables age analysis and shows it in a grid window that can be
 * re-queried, switched and printed. RunAgeAnalysis asks for the filter, has AgeServer compute it,
 * then hands the window the condition and the type numbers before loading headings, rows and query
 * items, in that order. Later choices in the combo box and the detail switch build a new request
 * from the kept condition and replace only the rows. Printing reads the same grid, with its
 * captions passed through the global print caption.
 */
#include "reports/windows/FrmYSZLFX2.h"

#include "platform/db/Error.h"
#include "platform/print/ReportPrinter.h"
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/reportmgr/windows/RptListFilter.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/LedgerSheet.h"
#include "shell/MessageBox.h"
#include "shell/PrintCaption.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace arap {

namespace {

// Documents that do not read: the routine is the error's source.
constexpr int kXmlParseError = 54300;
// Any other failure inside a button's action.
constexpr int kButtonError = 54301;

// First entry of the query combo. requery compares the chosen text with it to leave out the
// restriction, so both places must use this one string.
const QString kAll = QStringLiteral("全部");

// Falls back to the receivables side when there are no globals or no system id, so the window can
// still be built then.
QString sysIdNow() { return hasGlobals() && !globals().sysId.isEmpty() ? globals().sysId : QStringLiteral("AR"); }
Side sideOf(const QString& sysId) { return sysId == QLatin1String("AP") ? Side::AP : Side::AR; }

const ToolBarButton kButtons[] = {{"Print", "打印"}, {"Preview", "预览"}, {"Out", "输出"}, {"Ld", "连打"},
                                  {"", ""},          {"Find", "查询"},    {"Dj", "单据"},  {"Xx", "详细"},
                                  {"Bl", "比率"},    {"", ""},            {"Help", "帮助"}, {"Quit", "退出"}};
// Button key and picture name, which may differ: "Dj" takes the picture "MX". initToolbar lowers
// the key before looking the button up.
const char* const kImages[][2] = {{"Print", "Print"}, {"Preview", "PrintView"}, {"Out", "Out"}, {"Ld", "LD"},
                                  {"Find", "Find"},   {"Dj", "MX"},             {"Xx", "XX"},   {"Bl", "BL"},
                                  {"Help", "Help"},   {"Quit", "Quit"}};

QLabel* newLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Throws instead of returning an empty document. The caller's routine name becomes the error's
// source, and the text ends with the line and column where reading stopped.
QDomDocument parsed(const QString& xml, const QString& source)
{
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    if (!doc.setContent(xml, &message, &line, &column))
        throw Error(kXmlParseError, source, QStringLiteral("%1 (%2:%3)").arg(message).arg(line).arg(column));
    return doc;
}

// Source, number and description without separators, in the plain box.
void showError(const Error& e) { PlainMsgBox(e.source() + QString::number(e.number()) + e.description()); }

// The code of a list entry: the text before its first blank.
QString GetItemCode(const QString& entry)
{
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    return blank < 0 ? entry : entry.left(blank);
}

// Only "-1" and "True" in any case count as shown. Everything else, "1" and an empty attribute
// included, gives the column width 0 in loadhead.
bool shownFlag(const QString& v)
{
    const QString t = v.trimmed();
    return t == QLatin1String("-1") || t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// The imxtype that requery writes into the request while the window is switched away from detail,
// so rows are grouped by the query item. An icxtype of 7 gives 2, for instance, and a number not
// listed gives 100.
int imxtypeAfterSwitch(int icxtype)
{
    switch (icxtype) {
    case 0: return 0;
    case 6: return 3;
    case 7: return 2;
    case 8: return 1;
    case 10: return 4;
    case 11: return 5;
    case 12: return 6;
    case 13: return 7;
    case 14: return 8;
    default: return 100;
    }
}

}  // namespace

// Builds everything except the toolbar, which initToolbar adds afterwards. The grid has no columns
// of its own until loadhead sets them.
FrmYSZLFX2::FrmYSZLFX2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmYSZLFX2"));
    m_sysId = sysIdNow();
    setWindowTitle(AgeCaption(sideOf(m_sysId)));
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", m_sysId == QLatin1String("AP") ? 35009004 : 34010004);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    panel->setAutoFillBackground(true);
    QPalette back = panel->palette();
    back.setColor(QPalette::Window, QColor::fromRgb(0xE5E5E5));  // 15066597
    panel->setPalette(back);
    LblItem = newLabel(panel, "LblItem", QStringLiteral("查询项目"));
    CombItem = new QComboBox(panel);
    CombItem->setObjectName(QStringLiteral("CombItem"));
    CombItem->setMinimumContentsLength(18);
    LabSum = newLabel(panel, "LabSum", QString());
    LabSum->setFont(QFont(QStringLiteral("宋体"), 14));
    LabSum->setAlignment(Qt::AlignCenter);
    LabExch = newLabel(panel, "LabExch", QStringLiteral("币    种:"));
    LblExch = newLabel(panel, "LblExch", QString());
    LabPeriod = newLabel(panel, "LabPeriod", QStringLiteral("截止日期:"));
    LblPeriod = newLabel(panel, "LblPeriod", QString());
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(LabSum);
    top->addStretch(1);
    auto* second = new QHBoxLayout;
    second->addWidget(LblItem);
    second->addWidget(CombItem);
    second->addStretch(1);
    second->addWidget(LabExch);
    second->addWidget(LblExch);
    second->addSpacing(16);
    second->addWidget(LabPeriod);
    second->addWidget(LblPeriod);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->addLayout(top);
    panelLayout->addLayout(second);

    ZorvGrid1 = new ZorvGridSP(this);
    ZorvGrid1->setObjectName(QStringLiteral("ZorvGrid1"));
    ZorvGrid2 = new ZorvGridSP(this);
    ZorvGrid2->setObjectName(QStringLiteral("ZorvGrid2"));
    // Never laid out or shown here: this grid only takes the copy that groupPrint prepares for
    // printing.
    ZorvGrid2->hide();
    for (ZorvGridSP* g : {ZorvGrid1, ZorvGrid2}) {
        g->sheet().setTypeName(GridSheet::kZorvGridSp);
        g->sheet().setFont(QStringLiteral("宋体"), 9, false);
        g->sheet().setHeadFont(QStringLiteral("宋体"), 9, false);
    }
    SetGridStyle(ZorvGrid1);
    RTPrn1 = new print::ReportPrinter(this);
    RTPrn1->setObjectName(QStringLiteral("RTPrn1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Kept so that initToolbar can later insert the toolbar at index 0, above the panel and the
    // grid.
    m_panelLayout = layout;
    layout->addWidget(panel);
    layout->addWidget(ZorvGrid1, 1);
    connect(CombItem, &QComboBox::currentIndexChanged, this, [this](int) { CombItem_Click(); });
    // Margin sets 6, 7 and 8 are the three format ids PrnSet chooses by ishowtype. closeEvent
    // saves the same three, so a new format needs its number in all of these places.
    Guarded(QStringLiteral("打印设置"), [this] {
        PrnMargin().MarginInit(this, 6);
        PrnMargin().MarginInit(this, 7);
        PrnMargin().MarginInit(this, 8);
    });
}

FrmYSZLFX2::~FrmYSZLFX2() = default;

FrmYSZLFX2* FrmYSZLFX2::openInstance() { return qobject_cast<FrmYSZLFX2*>(FindForm(QStringLiteral("FrmYSZLFX2"))); }

// Returns the window already open, or makes and registers a new one. The window deletes itself on
// closing, so callers should look it up again rather than keep the pointer. A new one has no
// toolbar yet.
FrmYSZLFX2* FrmYSZLFX2::instance()
{
    if (FrmYSZLFX2* open = openInstance()) return open;
    auto* w = new FrmYSZLFX2();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

LedgerSheet& FrmYSZLFX2::sheet() const { return ZorvGrid1->sheet(); }
LedgerSheet& FrmYSZLFX2::printSheet() const { return ZorvGrid2->sheet(); }

void FrmYSZLFX2::initToolbar()
{
    // A second call changes nothing. m_toolbarBuilds therefore counts real builds, not calls.
    if (Toolbar1) return;
    ++m_toolbarBuilds;
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    for (const auto& image : kImages) {
        // The button map is read with lower-case keys, so "Print" in the table is looked up as
        // "print".
        QAction* a = m_buttons.value(QString::fromLatin1(image[0]).toLower());
        if (!a) continue;
        a->setProperty("imageKey", QLatin1String(image[1]));
        const QIcon icon = BigButtonBar::picture(this, QLatin1String(image[1]));
        if (!icon.isNull()) a->setIcon(icon);
    }
    button(QStringLiteral("Ld"))->setVisible(false);
    m_panelLayout->insertWidget(0, Toolbar1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    Guarded(QStringLiteral("装入"), [this] {
        // The rights entry depends on the side. Without a login no rights are applied and the
        // buttons stay as they were built. The bar is redrawn afterwards in either case.
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(m_sysId == QLatin1String("AP") ? QStringLiteral("oth_AP_ZLFX") : QStringLiteral("oth_AR_ZLFX"),
                               *globals().gLogin, Toolbar1);
        CTBCtrl1->Redraw();
    });
}

// Turns the type numbers into the field names requery filters by and the caption switchDetail
// shows. Call it after icxtype and imxtype are set. An imxtype outside 0 to 8 leaves m_detailField
// as it was.
void FrmYSZLFX2::SetQueryXM()
{
    const Side side = sideOf(m_sysId);
    m_queryField = AgeQueryField(icxtype);
    m_queryCaption = AgeQueryCaption(icxtype, side);
    if (imxtype >= 0 && imxtype <= 8) m_detailField = AgeDetailField(imxtype);
}

// Rebuilds the columns from the head document, one ColSet a column, with cCaptionPar in the first
// heading row and cCaption in the second. A fresh head also puts the window back in detail mode,
// matching the unswitched condition it was computed from.
void FrmYSZLFX2::loadhead(const QString& head)
{
    m_detail = true;
    const QDomDocument doc = parsed(head, QStringLiteral("loadhead"));
    const QDomElement root = doc.documentElement();
    LblItem->setText(root.attribute(QStringLiteral("QueryItem")));
    QList<QDomElement> cols;
    for (QDomElement e = root.firstChildElement(QStringLiteral("Data")).firstChildElement(QStringLiteral("ColSet"));
         !e.isNull(); e = e.nextSiblingElement(QStringLiteral("ColSet")))
        cols << e;
    LedgerSheet& g = sheet();
    g.setRedraw(false);
    g.clearJoins();
    // Two rows, both of them headings, and no fixed columns: the grid holds no body rows until
    // loadbody2 adds them.
    g.reset(2, 2, 0);
    g.setCols(int(cols.size()));
    const auto number = [](const QDomElement& e, const char* name) { return e.attribute(QLatin1String(name)).trimmed().toInt(); };
    for (int c = 0; c < cols.size(); ++c) {
        const QDomElement& e = cols.at(c);
        g.setTextMatrix(0, c, e.attribute(QStringLiteral("cCaptionPar")));
        // A value of 1 joins the column's two heading rows into one cell. A larger one joins that
        // many cells across the first row, cut at the last column: column 2 with 3 covers 2 to 4,
        // but only 2 to 3 in a grid of four columns.
        const int merge = number(e, "iMergeCols");
        if (merge == 1) g.JoinCells(0, c, 1, c, true);
        else if (merge > 1) g.JoinCells(0, c, 0, std::min(c + merge - 1, int(cols.size()) - 1), true);
        g.setTextMatrix(1, c, e.attribute(QStringLiteral("cCaption")));
        // A hidden column keeps its place with width 0, because the body's cells are assigned by
        // position and would otherwise shift to the left.
        g.setColwidth(c, shownFlag(e.attribute(QStringLiteral("bDisp"))) ? number(e, "iColWidth") : 0);
        g.setColAlignment(c, number(e, "iAlign"));
    }
    g.setRedraw(true);
    g.setFont(QStringLiteral("宋体"), 9, false);
    ZorvGrid1->layoutColumns();
}

// Replaces the body rows with the row elements of the document, each turned into one line of
// tab-ended cells. The headings are not rebuilt here, so the attributes must come in the column
// order loadhead set up.
void FrmYSZLFX2::loadbody2(const QString& body)
{
    // Cells in the order the attributes stand in the document.
    QXmlStreamReader r(body);
    QList<QString> rows;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("row")) {
            QString line;
            for (const QXmlStreamAttribute& a : r.attributes()) line += a.value().toString() + QLatin1Char('\t');
            rows << line;
        }
    }
    // Checked before the grid is touched, so a body that does not parse leaves the earlier rows in
    // place.
    if (r.hasError()) throw Error(kXmlParseError, QStringLiteral("loadBody2"), r.errorString());
    LedgerSheet& g = sheet();
    g.setRedraw(false);
    g.reset(2, 2, 0);
    int n = 0;
    for (const QString& line : rows) {
        g.AddItem(line);
        // Long results appear in steps of 100 rows, with events handled in between so the window
        // can paint. Of 250 rows, the last 50 show when redrawing is turned on after the loop.
        if (++n % 100 == 0) {
            g.setRedraw(true);
            QCoreApplication::processEvents();
            g.setRedraw(false);
        }
    }
    g.setRedraw(true);
}

// Takes nothing from its argument: it only cuts the grid back to the two heading rows and keeps
// the fixed columns.
void FrmYSZLFX2::loadbody(const RecordSet& unused)
{
    Q_UNUSED(unused);
    sheet().reset(2, 2, sheet().fixedCols());
}

// Fills the combo with the all-entry, then "code name" lines whose code GetItemCode cuts out
// again. Clearing the box and adding its first entry change the current index and so signal
// CombItem_Click, which returns while m_refilling is set.
void FrmYSZLFX2::loadCXXM(const RecordSet& items)
{
    m_refilling = true;
    CombItem->clear();
    CombItem->addItem(kAll);
    for (const QVariantList& row : items.rows())
        CombItem->addItem(row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString());
    // The refill's own selection starts no re-query.
    if (CombItem->currentIndex() != 0) CombItem->setCurrentIndex(0);
    m_refilling = false;
}

void FrmYSZLFX2::CombItem_Click()
{
    if (m_refilling) return;
    const QString entry = CombItem->currentText();
    if (entry.trimmed().isEmpty()) return;
    // This runs from a signal, and an exception must not pass through Qt's event handling, so the
    // error is shown here.
    try {
        requery(entry);
    } catch (const Error& e) {
        showError(e);
    }
}

// Each request starts from a fresh parse of XmlCondition, which itself stays unchanged, so terms
// of earlier choices do not pile up. Choosing "001 Name" adds a term for the query field with the
// value 001; the all-entry adds none. The returned head is not used, so the headings stay as they
// are.
void FrmYSZLFX2::requery(const QString& entry)
{
    QDomDocument doc = parsed(XmlCondition, QStringLiteral("CombItem_Click"));
    QDomElement root = doc.documentElement();
    QDomElement where = root.firstChildElement(QStringLiteral("where"));
    if (where.isNull()) where = root.appendChild(doc.createElement(QStringLiteral("where"))).toElement();
    const auto term = [&doc](const QString& field) {
        QDomElement t = doc.createElement(QStringLiteral("term"));
        QDomElement f = doc.createElement(QStringLiteral("field"));
        f.appendChild(doc.createTextNode(field.toLower()));
        t.appendChild(f);
        return t;
    };
    if (entry.trimmed() != kAll) {
        QDomElement t = term(m_queryField);
        QDomElement v = doc.createElement(QStringLiteral("value"));
        v.appendChild(doc.createTextNode(GetItemCode(entry)));
        t.appendChild(v);
        where.appendChild(t);
    }
    // Added for every choice, the all-entry included: rows whose detail field is empty are left
    // out, in both modes.
    QDomElement notEmpty = term(m_detailField);
    notEmpty.appendChild(doc.createElement(QStringLiteral("notempty")));
    where.appendChild(notEmpty);
    // Out of detail mode the request's old imxtype text is removed first, so that the new number
    // replaces it instead of being joined to it.
    if (!m_detail) {
        QDomElement mx = root.firstChildElement(QStringLiteral("imxtype"));
        while (mx.hasChildNodes()) mx.removeChild(mx.firstChild());
        mx.appendChild(doc.createTextNode(QString::number(imxtypeAfterSwitch(icxtype))));
    }
    // An indent of -1 writes the document without added line breaks or blanks. The text is kept as
    // the last request sent.
    m_lastRequery = doc.toString(-1);
    AgeServer server;
    QString body, head, prompt;
    // When the computation fails, only its message is shown and the grid keeps the rows it had.
    if (server.compute(CurrentSession(), m_lastRequery, body, head, prompt, 0)) loadbody2(body);
    else PlainMsgBox(prompt);
}

// Common entry for toolbar clicks and shortcut keys, compared in lower case. Errors from the
// actions end here as a message. Other exceptions are first wrapped in an Error that names the
// button's caption, or the key itself when there is no such button.
void FrmYSZLFX2::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    QAction* a = button(k);
    try {
        if (k == QLatin1String("print")) PrnSet(1);
        else if (k == QLatin1String("preview")) PrnSet(2);
        else if (k == QLatin1String("out")) {
            // Two rows are headings, so output needs at least one body row.
            if (sheet().rows() >= 3) PrnSet(3);
        } else if (k == QLatin1String("ld")) groupPrint();
        else if (k == QLatin1String("find")) RunAgeAnalysis();
        else if (k == QLatin1String("dj")) openDocument();
        else if (k == QLatin1String("xx")) switchDetail();
        else if (k == QLatin1String("bl")) switchRatios();
        else if (k == QLatin1String("help")) ShowHelp(this, property("HelpContextID").toLongLong());
        else if (k == QLatin1String("quit")) close();
    } catch (const Error& e) {
        showError(e);
    } catch (const std::exception& e) {
        showError(Error(kButtonError, a ? a->text() : key, QString::fromUtf8(e.what())));
    }
}

// Opens the document of the current row. It works only where the fifth column is headed 单据, and it
// passes over heading rows, the total row and rows whose first cell names an interval. Column 3
// gives the type and column 4 the number to open.
void FrmYSZLFX2::openDocument()
{
    const LedgerSheet& g = sheet();
    if (g.cols() < 5 || g.headText(0, 4) != QStringLiteral("单据")) return;
    const int row = g.Row();
    if (row < 2 || row >= g.rows()) return;
    const QString first = g.TextMatrix(row, 0);
    if (first == QStringLiteral("合计") || first.contains(QStringLiteral("区间"))) return;
    const Session s = CurrentSession();
    const QString type = s.pub ? s.pub->VouchType(g.TextMatrix(row, 3), 1) : QString();
    DocumentViewer(s).ShowData(type, g.TextMatrix(row, 4), m_sysId);
}

// Switches the rows between the detail item and the query item. Nothing happens when both are the
// same field or when ishowtype is 2. The caption goes into the first two heading cells here
// because requery loads rows only.
void FrmYSZLFX2::switchDetail()
{
    if (m_detailField == m_queryField || ishowtype == 2) return;
    LedgerSheet& g = sheet();
    const QString caption = m_detail ? m_queryCaption : AgeDetailCaption(imxtype, sideOf(m_sysId));
    g.setTextMatrix(0, 0, caption);
    g.setTextMatrix(0, 1, caption);
    // Flipped before requery, which reads it to decide whether to replace the imxtype.
    m_detail = !m_detail;
    requery(CombItem->currentText());
}

// Hides or shows every second column from 5 on, judging the present state by the width of column
// 5. The column before takes up the room: 1000 + 1000 becomes 2000 + 0 and back, so each pair
// keeps its total width.
void FrmYSZLFX2::switchRatios()
{
    if (ishowtype == 2) return;
    LedgerSheet& g = sheet();
    const bool hide = g.cols() > 5 && g.colwidth(5) != 0;
    for (int c = 5; c < g.cols(); c += 2) {
        g.setColwidth(c, hide ? 0 : 1000);
        g.setColwidth(c - 1, hide ? 2000 : 1000);
    }
    ZorvGrid1->layoutColumns();
}

// Prepares the hidden grid with the visible one's size, headings, alignments and widths, then
// passes both to GridToPrint. Body cells are not copied here. The heading joins are set anew
// because clearJoins drops those of an earlier print.
void FrmYSZLFX2::groupPrint()
{
    const LedgerSheet& from = sheet();
    LedgerSheet& to = printSheet();
    to.clearJoins();
    to.reset(from.rows(), from.fixedRows(), from.fixedCols());
    to.setCols(from.cols());
    to.setFont(QStringLiteral("宋体"), 9, false);
    const int last = from.cols() - 1;
    to.JoinCells(0, 0, 0, 1, true);
    if (ishowtype == 2) {
        to.JoinCells(0, 2, 0, 3, true);
        to.JoinCells(0, 4, 1, 4, true);
        to.JoinCells(0, 5, 1, 5, true);
    } else {
        // Column 2 stands alone over both heading rows, then pairs follow from column 3. With 8
        // columns the pairs are 3-4 and 5-6, and the last column, 7, is again joined downwards.
        to.JoinCells(0, 2, 1, 2, true);
        // Merges past the last column are cut to it.
        for (int c = 3; c + 1 <= last && c <= 2 * from.cols(); c += 2) to.JoinCells(0, c, 0, c + 1, true);
        to.JoinCells(0, last, 1, last, true);
    }
    for (int c = 0; c < from.cols(); ++c) {
        to.setTextMatrix(0, c, from.TextMatrix(0, c));
        to.setTextMatrix(1, c, from.TextMatrix(1, c));
        to.setColAlignment(c, from.ColAlignment(c));
        to.setColwidth(c, from.colwidth(c));
    }
    GridToPrint(*this, from, to, 0, QVariant(), LabSum->text());
}

// Type 1 prints, 2 previews and 3 writes out, as ButtonClick passes them. Without a grid the
// window's own sheet is used; with one, the title can replace the combo's text in the heading. The
// caption fields are filled first, before the print call at the end.
void FrmYSZLFX2::PrnSet(int type, GridSheet* grid, const QString& title)
{
    const bool own = grid == nullptr;
    GridSheet& g = own ? static_cast<GridSheet&>(sheet()) : *grid;
    if (hasGlobals()) {
        PrintCaption& head = globals().gPrnCaption;
        head.Caption = LabSum->text();
        head.ItemName1 = LblItem->text() + QStringLiteral("：");
        head.ItemStr1 = title.isEmpty() ? CombItem->currentText() : title;
        head.Exch = QStringLiteral("币种：") + LblExch->text();
        head.sDate = QStringLiteral("截止日期：") + LblPeriod->text();
    }
    // One print format for each layout: 6 for ishowtype 0, 7 for 1, and 8 for the rest.
    const int formatId = ishowtype == 0 ? 6 : ishowtype == 1 ? 7 : 8;
    if (type == 3) {
        // Shows a non-zero return code and answers true, so every caller stops before the output
        // is started with incomplete column settings.
        const auto failed = [](int rc) {
            if (rc == 0) return false;
            SysMsgBox(QStringLiteral("Error") + QString::number(rc), mb::SystemModal);
            return true;
        };
        RTPrn1->objrtpBodyGrid = ToPrintTable(g);
        // Columns of width 0 are hidden, so they are left out of the count given for the whole
        // table.
        int shown = 0;
        for (int c = 0; c < g.cols(); ++c)
            if (g.colWidth(c) != 0) ++shown;
        if (failed(RTPrn1->rtpSetColFormat(-1, QString(), 10, shown))) return;
        const auto both = [&g](int c) { return g.headText(0, c) + g.headText(1, c); };
        if (ishowtype == 2) {
            // The first four columns of this layout get a size of their own and a title made of
            // both heading rows. The columns after them get an empty title and size 0.
            const int sizes[] = {20, 100, 20, 30};
            for (int c = 0; c < 4 && c < g.cols(); ++c)
                if (failed(PrintGridCols(g, *RTPrn1, c, both(c), 10, sizes[c]))) return;
            for (int c = 4; c < g.cols(); ++c)
                if (failed(PrintGridCols(g, *RTPrn1, c, QString(), 7, 0))) return;
        } else {
            // Here only the first two columns have sizes of their own. The others take their
            // titles from PrintColTitle, since their first heading row may be joined over several
            // columns.
            const int sizes[] = {20, 100};
            for (int c = 0; c < 2 && c < g.cols(); ++c)
                if (failed(PrintGridCols(g, *RTPrn1, c, both(c), 10, sizes[c]))) return;
            for (int c = 2; c < g.cols(); ++c)
                if (failed(PrintGridCols(g, *RTPrn1, c, PrintColTitle(g, c), 7, 0))) return;
        }
    }
    int rc = 0;
    PrintGridRt(this, g, formatId, type, own, rc);
}

// F3 without Ctrl starts a new query and Ctrl+P prints. Both go through the toolbar button and do
// nothing if it is absent, disabled or hidden, so the keys give no way round a button that is
// switched off.
void FrmYSZLFX2::keyPressEvent(QKeyEvent* event)
{
    const auto click = [this](const char* key) {
        QAction* a = button(QLatin1String(key));
        if (a && a->isEnabled() && a->isVisible()) ButtonClick(QLatin1String(key));
    };
    if (event->key() == Qt::Key_F3 && !(event->modifiers() & Qt::ControlModifier)) {
        click("Find");
        return;
    }
    if (event->key() == Qt::Key_P && (event->modifiers() & Qt::ControlModifier)) {
        click("Print");
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmYSZLFX2::closeEvent(QCloseEvent* event)
{
    // A window can get more than one close event; the flag makes sure the margins are saved only
    // on the first.
    if (!m_closing) {
        m_closing = true;
        Guarded(QStringLiteral("打印设置"), [this] {
            PrnMargin().MarginSave(this, 6);
            PrnMargin().MarginSave(this, 7);
            PrnMargin().MarginSave(this, 8);
        });
    }
    event->accept();
}

// One state shared by the whole program, made on first use and returned by reference.
// RunAgeAnalysis clears its run values, passes it on through GetAgeCondition and reads the types,
// date and currency from it afterwards.
AgeRequestState& CurrentAgeRequest()
{
    static AgeRequestState state;
    return state;
}

// Shows the report's filter window and returns the condition as XML. An empty string means there
// is nothing to run: no globals, no report desk, a cancelled window or no filter of that name.
QString GetAgeCondition()
{
    if (!hasGlobals()) return QString();
    auto* desk = dynamic_cast<RptDesk*>(globals().gRptMgr.get());
    if (!desk) return QString();
    const Session s = CurrentSession();
    const QString name = AgeReportName(s.side);
    RptListFilter lf(*desk);
    lf.Init(0);
    std::shared_ptr<Db> conn = s.db;
    std::shared_ptr<Login> login = globals().gLogin;
    if (lf.ShowFilter(name, sideText(s.side), conn, {}, true, true, s.operatorId, login) <= 0) return QString();
    const std::shared_ptr<RptFilter> filter = lf.FilterByName(name);
    if (!filter) return QString();
    filter->prepare(true);
    // The condition is turned into plain text before the filter list is released, so the result
    // does not depend on the filter any more.
    const QString condition = AgeConditionOf(s, *filter, CurrentAgeRequest()).toXml();
    lf.Release(QString(), true);
    return condition;
}

// Asks for a condition, computes it and fills the window, reusing one that is open. A cancelled
// filter leaves an open window as it was, while a failed computation shows the message and closes
// the window, even one that held an earlier result.
void RunAgeAnalysis()
{
    AgeRequestState& st = CurrentAgeRequest();
    st.resetRun();
    const QString condition = GetAgeCondition();
    if (condition.isEmpty()) return;
    FrmYSZLFX2* w = FrmYSZLFX2::openInstance();
    if (w) {
        ActivateForm(QStringLiteral("FrmYSZLFX2"));
    } else {
        w = FrmYSZLFX2::instance();
        w->initToolbar();
    }
    QCoreApplication::processEvents();
    AgeServer server;
    QString body, head, prompt;
    bool computed = false;
    {
        // The block ends the wait window's life as soon as the computation is over, so it is gone
        // before a failure message appears.
        const WaitRun wait(QStringLiteral("正在分析账龄，请稍候..."), w);
        computed = server.compute(CurrentSession(), condition, body, head, prompt, 0, wait.progress());
    }
    if (!computed) {
        PlainMsgBox(prompt);
        w->close();
        return;
    }
    const Side side = CurrentSession().side;
    // These must be set before SetQueryXM, which derives the field names from the type numbers,
    // and before any requery, which starts from XmlCondition.
    w->XmlCondition = condition;
    w->icxtype = st.icxtype;
    w->imxtype = st.imxtype;
    w->ishowtype = st.showtype;
    // The date the ages are counted to stands in the title line, where the
    // eye falls, and so on every printed page.
    w->LabSum->setText(st.endDate.isValid()
                           ? AgeTitle(side, st.fxtype) + QStringLiteral("（截止日期：%1）").arg(st.endDate.toString(Qt::ISODate))
                           : AgeTitle(side, st.fxtype));
    w->setWindowTitle(AgeCaption(side));
    w->LblPeriod->setText(st.endDate.toString(Qt::ISODate));
    w->LblExch->setText(st.currency.isEmpty() ? QStringLiteral("全部") : st.currency);
    try {
        // The field names come first, then the columns, then the rows that fill them. The combo
        // items come last, from the same server object that did the computation. An error on the
        // way is shown, and the window still opens with what was loaded.
        w->SetQueryXM();
        w->loadhead(head);
        w->loadbody2(body);
        w->loadCXXM(server.queryItems());
    } catch (const Error& e) {
        showError(e);
    }
    // Only a window not yet on screen is shown and maximised; one already open keeps the size the
    // user gave it.
    if (!w->isVisible()) {
        ShowModeless(w);
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    }
    w->raise();
}

void RegisterAgingWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("RunAgeAnalysis"), [](const WindowRequest& request) {
        // The claim is given back before the run, since RunAgeAnalysis finds or makes its window
        // by itself and may end without one when the filter is cancelled.
        ReleaseWindowClaim(request.claim);
        RunAgeAnalysis();
        return 1;
    });
}

}  // namespace arap
