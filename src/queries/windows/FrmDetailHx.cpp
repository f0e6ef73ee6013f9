/*
 * Shows the settlement detail report of one side, receivables or payables, as a grid of document
 * lines, the settlement lines under them and a closing totals line. fetchRows sends XmlCondition
 * and the layout's select and order text to ArReportServer, and loadbody works out balances and
 * totals from the records that come back. loadhead has to run before fetchRows, because loadbody
 * and colOf go by the column list it copies from oColset. Tool bar clicks and double clicks meet
 * in ButtonClick, whose document and voucher lookups read the texts of the current grid line.
 * While rows load, m_loading keeps the window from closing; on closing, the grid's column widths
 * go back into the layout.
 */
#include "queries/windows/FrmDetailHx.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/print/PrintControl.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/XmlAttr.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ColSetDialog.h"
#include "platform/ui/FrozenColumns.h"
#include "platform/ui/ToolBarButtons.h"
#include "queries/VerifyDetailServer.h"
#include "queries/windows/ModQuery.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/frmMain.h"

#include <QSet>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDomDocument>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

// ButtonClick compares these keys in lower case, so a new button also needs a branch there.
const ToolBarButton kButtons[] = {{"Print", "打印"}, {"Preview", "预览"}, {"Out", "输出"},  {"", ""},
                                  {"Find", "查询"},  {"Dj", "单据"},      {"TB_PZ", "凭证"}, {"TB_Set", "栏目"},
                                  {"", ""},          {"Help", "帮助"},    {"Quit", "退出"}};
// Key, resource id of the picture, the picture shown here.
struct Picture {
    const char* key;
    int resource;
    const char* shown;
};
// The constructor looks up each key with button() and uses the result without a null test, so a
// key listed here must also stand in kButtons.
const Picture kPictures[] = {{"Print", 314, "print"}, {"Preview", 312, "preview"}, {"Out", 308, "out"},
                             {"Find", 331, "filter"}, {"Dj", 237, "vouch"},        {"TB_PZ", 199, "balance"},
                             {"TB_Set", 1132, "column"}, {"Help", 396, "help"},   {"Quit", 1118, "quit"}};

// The sheet and the layout keep widths in twips, the view in pixels. 1440 twips to the inch at 96
// pixels to the inch make 15.
constexpr int kTwipsPerPixel = 15;
// A width that moved by no more than this was not changed by the user.
constexpr int kWidthSlack = 5;
// The sheet's alignment code for centred cells; loadhead puts it in where a layout item has
// alignment 0.
constexpr int kCentred = 4;

// Which line of a record shows a column.
enum class Group { Document, DocumentMoving, VerificationMoving, Verification, Settling, Balance, None };

// Sorts a layout field into the group that decides which of a record's two lines shows it;
// loadbody applies the groups. The table holds lower-case names and is built once, at the first
// call. A field missing from it gets None and stays blank on both lines, so a new report field has
// to be entered here to be seen.
Group groupOf(const QString& field)
{
    static const QHash<QString, Group> groups = [] {
        QHash<QString, Group> h;
        for (const char* n : {"dvouchdate1", "ctypename1", "cvouchid1", "cdwcode", "cdwname", "cdwabbname", "cdeptcode",
                              "cdepname", "cperson", "cpersonname", "ccode", "ccode_name", "cdigest1", "exchname", "rate",
                              "citem_name", "citemname", "dbill_date1", "cpznum1", "cpzid1", "iamount_f1", "iamount1",
                              "coperator1", "ccheckman1"})
            h.insert(QLatin1String(n), Group::Document);
        for (const char* n : {"dregdate1", "cinvcode", "cinvname"}) h.insert(QLatin1String(n), Group::DocumentMoving);
        for (const char* n : {"cprocname", "cnoteno", "cbankaccount", "cbank"})
            h.insert(QLatin1String(n), Group::VerificationMoving);
        for (const char* n : {"dregdate2", "iamount_f2", "iamount2", "cdigest2", "dbill_date2", "cpznum2", "cpzid2",
                              "coperator2"})
            h.insert(QLatin1String(n), Group::Verification);
        for (const char* n : {"dvouchdate2", "ctypename2", "cvouchid2", "ccheckman2", "ccancelman", "exchname1", "rate1"})
            h.insert(QLatin1String(n), Group::Settling);
        for (const char* n : {"iramount_f", "iramount"}) h.insert(QLatin1String(n), Group::Balance);
        return h;
    }();
    return groups.value(field.toLower(), Group::None);
}

// Expects the name already in lower case, as cellText passes it; the same holds for isAmountField.
bool isDateField(const QString& f)
{
    static const QStringList dates{QStringLiteral("dvouchdate1"), QStringLiteral("dvouchdate2"),
                                   QStringLiteral("dregdate1"), QStringLiteral("dregdate2")};
    return dates.contains(f);
}

bool isAmountField(const QString& f)
{
    static const QStringList amounts{QStringLiteral("iamount_f1"), QStringLiteral("iamount1"),
                                     QStringLiteral("iamount_f2"), QStringLiteral("iamount2"),
                                     QStringLiteral("iramount_f"), QStringLiteral("iramount")};
    return amounts.contains(f);
}

QString amountText(Money m) { return m.toGroupedString(2); }

// The cell text of a field of the current record: empty for Null and when
// the field cannot be read.
QString cellText(const RecordSet& rs, const QString& fieldName)
{
    try {
        const Field f = rs.field(fieldName);
        if (f.isNull()) return QString();
        const QString name = fieldName.toLower();
        if (isDateField(name)) {
            const QDate d = f.toDate();
            // A value that does not read as a date is shown as its plain text, so the cell does
            // not go blank.
            return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : f.toString();
        }
        if (isAmountField(name)) return amountText(f.toMoney());
        return f.toString();
    } catch (const std::exception&) {
        // One unreadable column leaves its own cell blank and the load goes on. textOf and moneyOf
        // have no such catch: what they throw ends the whole load in loadbody.
        return QString();
    }
}

// A field the lines are told apart by: Null reads as empty text or 0.
QString textOf(const RecordSet& rs, const char* name) { return rs.field(QLatin1String(name)).toString(); }
Money moneyOf(const RecordSet& rs, const char* name) { return rs.field(QLatin1String(name)).toMoney(); }

// Without a session the window takes the receivables side. Elsewhere the code tests only for "AP",
// so any other id is treated as receivables too.
QString sysIdNow() { return HasCurrentSession() ? CurrentSession().sysId() : QStringLiteral("AR"); }

}  // namespace

QVariant FrmDetailHx::Sheet::data(const QModelIndex& index, int role) const
{
    // Header cells are centred.
    if (role == Qt::TextAlignmentRole && index.isValid() && index.row() < fixedRows())
        return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    return GridSheet::data(index, role);
}

QVariant FrmDetailHx::Sheet::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The header rows show in the view's own header, which stays in place
    // while the lines scroll and takes the user's resizing.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        QStringList parts;
        // The rows() bound matters while loadhead rebuilds the sheet: it sets the rows to 0 while
        // the fixed row count still has its earlier value. Blank levels are left out, so a column
        // with one caption gets no empty second line.
        for (int r = 0; r < fixedRows() && r < rows(); ++r)
            if (!text(r, section).isEmpty()) parts << text(r, section);
        return parts.join(QLatin1Char('\n'));
    }
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    return GridSheet::headerData(section, orientation, role);
}

FrmDetailHx::FrmDetailHx(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmDetailHx"));
    // Set before anything else, because helpId, the icon, the titles and the rights key below all
    // depend on the side.
    m_sysId = sysIdNow();
    const bool ap = m_sysId == QLatin1String("AP");
    m_sheet.setTypeName(GridSheet::kFlexGrid);
    m_sheet.setFixedRows(1);
    m_sheet.setRows(1);
    // 1. Help and icon of the side.
    setProperty("HelpContextID", helpId());
    setWindowIcon(ModuleIcon(m_sysId));
    // 2. The tool bar and its pictures.
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    for (const Picture& p : kPictures) {
        QAction* a = button(QLatin1String(p.key));
        a->setProperty("resourceId", p.resource);
        const QIcon icon = BigButtonBar::picture(this, QLatin1String(p.shown));
        if (!icon.isNull()) a->setIcon(icon);
    }
    // 3. Captions.
    const QString title = QStringLiteral("应") + (ap ? QStringLiteral("付") : QStringLiteral("收")) + QStringLiteral("核销明细表");
    setWindowTitle(title);
    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    LabSum = new QLabel(title, Picture1);
    LabSum->setObjectName(QStringLiteral("LabSum"));
    LabSum->setFont(QFont(QStringLiteral("宋体"), 15));
    LabSum->setAlignment(Qt::AlignCenter);
    auto* band = new QVBoxLayout(Picture1);
    band->addWidget(LabSum, 0, Qt::AlignCenter);

    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(&m_sheet);
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setWordWrap(false);
    connect(Grid, &QTableView::doubleClicked, this, [this](const QModelIndex&) { ButtonClick(QStringLiteral("Dj")); });
    m_frozen = new FrozenColumns(Grid);
    // A drag by the user arrives in pixels and is kept in twips, so 66 pixels become 990.
    // beforeClose later compares these stored widths with the layout's.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (!m_settingWidths) m_sheet.setColWidth(col, size * kTwipsPerPixel);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    // 4. The large bar as "显示大按钮" says.
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->setObjectName(QStringLiteral("CTBCtrl1"));
    layout->addWidget(CTBCtrl1);
    layout->addWidget(Picture1);
    layout->addWidget(Grid, 1);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    // 5. The operator's button rights.
    if (hasGlobals() && globals().gLogin)
        ButtonRight::apply(ap ? QStringLiteral("Vou_AP_HX") : QStringLiteral("Vou_AR_HX"), *globals().gLogin, Toolbar1);
    CTBCtrl1->Redraw();
    Form_Resize();
}

FrmDetailHx::~FrmDetailHx() = default;

FrmDetailHx* FrmDetailHx::openInstance() { return qobject_cast<FrmDetailHx*>(FindForm(QStringLiteral("FrmDetailHx"))); }

// Returns the open window or makes a new one, so there is one at a time. The lookup goes by the
// object name set in the constructor. The window deletes itself on closing, so a caller must not
// keep the pointer beyond that.
FrmDetailHx* FrmDetailHx::instance()
{
    if (FrmDetailHx* open = openInstance()) return open;
    auto* w = new FrmDetailHx();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

qint64 FrmDetailHx::helpId() const { return m_sysId == QLatin1String("AP") ? 98300001 : 98350003; }

// Formats are kept per side and per operator; without a session the operator part is empty.
QString FrmDetailHx::printKey() const
{
    return m_sysId + QStringLiteral("_DetailHx_") + (HasCurrentSession() ? CurrentSession().operatorId : QString());
}

// The control is made at the first print, preview or output and then reused for the life of the
// window.
print::PrintControl& FrmDetailHx::Print1()
{
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        // A format the user changes is kept at once.
        StorePrnFormatOnChange(*m_print, printKey());
    }
    return *m_print;
}

// Only a hidden window is shown and maximized; one already on screen keeps its size and is just
// brought to the front.
void FrmDetailHx::ShowReport()
{
    if (!isVisible()) {
        ShowModeless(this);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    raise();
    activateWindow();
}

void FrmDetailHx::loadhead()
{
    // 1. The columns; without a layout the grid keeps what it has.
    if (!oColset) return;
    // Sheet column c is item c of this list from here on. loadbody builds its lines in this order,
    // and beforeClose relies on the same order in oColset.
    mColList = oColset->Cols().items();
    const int count = int(mColList.size());
    const int fixedRows = oColset->TwoLevel() ? 2 : 1;
    // Setting widths below makes the header report resizes, and the handler in the constructor
    // would store them rounded to whole pixels. A width of 1000 twips shows as 66 pixels and would
    // come back as 990; those 10 twips exceed kWidthSlack, so beforeClose would ask to save widths
    // nobody had touched.
    m_settingWidths = true;
    // The lines of an earlier layout go: they would stand under other captions.
    m_sheet.setRows(0);
    m_sheet.setCols(count);
    // 2. Header rows.
    m_sheet.setRows(fixedRows);
    m_sheet.setFixedRows(fixedRows);
    // The captions already show in the view's own header through headerData, so the sheet's header
    // rows are hidden in the body.
    for (int r = 0; r < fixedRows; ++r) Grid->setRowHidden(r, true);
    // 3. Fixed columns.
    m_sheet.setFixedCols(oColset->FixedCols() < count ? oColset->FixedCols() : 0);
    // 4. Each item in its column.
    for (int c = 0; c < count; ++c) {
        const ColItem& item = mColList.at(c);
        m_sheet.setColAlignment(c, item.Align == 0 ? kCentred : item.Align);
        // A hidden item gets width 0 in the sheet and its column is hidden, but it keeps its
        // place, so column numbers still match the list and cell can read its text.
        const int width = item.Visible ? item.Width : 0;
        m_sheet.setColWidth(c, width);
        m_sheet.setText(0, c, item.Caption);
        Grid->setColumnHidden(c, width == 0);
        if (width > 0) Grid->setColumnWidth(c, qMax(1, width / kTwipsPerPixel));
    }
    m_settingWidths = false;
    // 5. Resizing by hand unless the layout locks it.
    QDomDocument doc;
    // Columns stay resizable when the layout has no XML or its XML does not parse.
    bool locked = false;
    if (!oColset->LayoutXml().isEmpty() && doc.setContent(oColset->LayoutXml()))
        locked = GetXmlAttr(doc.documentElement(), QStringLiteral("bLock"), true).toInt() != 0;
    Grid->horizontalHeader()->setSectionResizeMode(locked ? QHeaderView::Fixed : QHeaderView::Interactive);
    // 6.
    SetGridStyle(Grid);
    m_frozen->setCount(m_sheet.fixedCols());
}

// loadbody lets events through while it fills the sheet. Find and Quit are therefore disabled so
// that they cannot start a new query or close the window halfway, and closeEvent checks m_loading
// for the other ways of closing. Each call with true needs one with false, or the grid stays
// frozen.
void FrmDetailHx::setLoading(bool on)
{
    m_loading = on;
    for (const char* k : {"Find", "Quit"}) button(QLatin1String(k))->setEnabled(!on);
    Grid->setUpdatesEnabled(!on);
}

// Turns each record into a document line, a settlement line or both, keeping running balances. It
// depends on the records of one document following each other, since a record is compared only
// with the one before it. A null rs leaves the header rows and one blank line, without totals.
void FrmDetailHx::loadbody(const RecordSet* rs)
{
    // 1. – 3.
    setLoading(true);
    const int headRows = qMax(1, m_sheet.fixedRows());
    QList<int> summed;
    bool invColumn = false;
    for (int c = 0; c < mColList.size(); ++c) {
        if (mColList.at(c).Sum) summed << c;
        if (mColList.at(c).FieldName == QLatin1String("cInvCode")) invColumn = true;
    }
    QHash<int, Money> totals;
    QSet<QString> currencies;
    m_sheet.setRows(headRows);
    QString failure;
    try {
        if (rs) {
            // The records are walked on a copy, because rs is const and the walk moves the cursor.
            RecordSet r = *rs;
            r.moveFirst();
            // Documents are split by inventory code only when the layout shows cInvCode and the
            // ApHXStyle setting is 3; otherwise inv stays empty and has no effect on the
            // comparison.
            const bool byLine = invColumn && HasCurrentSession() && CurrentSession().sysInfo &&
                                CurrentSession().sysInfo->ApHXStyle() == 3;
            QString lastUnit, lastType, lastNumber, lastInv;
            Money balanceF, balance;
            bool any = false;
            for (; !r.eof(); r.moveNext()) {
                // 4.1 – 4.2 Which document the record belongs to.
                const QString inv = byLine ? textOf(r, "cInvCode") : QString();
                const QString unit = textOf(r, "cDwName");
                const QString type = textOf(r, "ctypename1");
                const QString number = textOf(r, "cVouchID1");
                // A record continues the document when partner name, type and number repeat. The
                // inventory code must repeat as well, except in spread style, where it is ignored.
                const bool continuing =
                    unit == lastUnit && type == lastType && number == lastNumber && (bSpreadStyle || inv == lastInv);
                // 4.3 Balances; the document's last ones go into the totals
                // when the next document starts.
                const Money prevF = balanceF;
                const Money prev = balance;
                // The first record of a document starts from its full amount, later ones only take
                // off their settlement. A document of 100.00 settled by 30.00 and 50.00 shows
                // 70.00, then 20.00, and only the 20.00 goes into the total.
                if (continuing) {
                    balanceF = balanceF - moneyOf(r, "iAmount_f2");
                    balance = balance - moneyOf(r, "iAmount2");
                } else {
                    balanceF = moneyOf(r, "iAmount_f1") - moneyOf(r, "iAmount_f2");
                    balance = moneyOf(r, "iAmount1") - moneyOf(r, "iAmount2");
                }
                // A null cTypeName2 marks a record without a settlement event. Such a document
                // gets only its document line, which then carries the balance itself.
                const bool settled = !r.field(QStringLiteral("cTypeName2")).isNull();
                // False when the settling document has the same number and type as the document
                // itself; the settling columns then stay blank, so the line does not name the same
                // document twice.
                const bool otherSettler = textOf(r, "cVouchID2") != number || textOf(r, "cTypeName2") != type;
                // 4.4 The two lines, column by column.
                QStringList docLine, hxLine;
                for (const ColItem& item : mColList) {
                    const QString name = item.FieldName.toLower();
                    const Group g = groupOf(name);
                    QString docCell, hxCell;
                    if (g == Group::Balance) {
                        const Money b = name == QLatin1String("iramount_f") ? balanceF : balance;
                        hxCell = amountText(b);
                        if (!settled) docCell = hxCell;
                    } else if (g != Group::None) {
                        const QString text = cellText(r, item.FieldName);
                        bool onDoc = false;
                        // Two groups change lines with the style: the registration date and
                        // inventory fields stand on the document line unless the report is in
                        // spread style, the settlement method and bank fields only when it is.
                        switch (g) {
                        case Group::Document: onDoc = true; break;
                        case Group::DocumentMoving: onDoc = !bSpreadStyle; break;
                        case Group::VerificationMoving: onDoc = bSpreadStyle; break;
                        default: onDoc = false; break;
                        }
                        if (onDoc) docCell = text;
                        else if (g != Group::Settling || otherSettler) hxCell = text;
                    }
                    docLine << docCell;
                    hxLine << hxCell;
                }
                // 4.5 Totals.
                if (r.fieldIndex(QStringLiteral("exchname")) >= 0) currencies.insert(textOf(r, "exchname"));
                // How a column adds up depends on its group. A document with three settlements
                // comes as three records that repeat its amount, so iAmount_f1 and iAmount1 count
                // only at the first, while settlement amounts count at each. A balance counts
                // once, when the next document starts.
                for (int c : summed) {
                    const QString name = mColList.at(c).FieldName.toLower();
                    if (groupOf(name) == Group::Balance) {
                        if (!continuing && any) totals[c] += name == QLatin1String("iramount_f") ? prevF : prev;
                    } else if (name == QLatin1String("iamount_f1") || name == QLatin1String("iamount1")) {
                        if (!continuing) totals[c] += r.field(mColList.at(c).FieldName).toMoney();
                    } else {
                        totals[c] += r.field(mColList.at(c).FieldName).toMoney();
                    }
                }
                // 4.6
                lastUnit = unit;
                lastType = type;
                lastNumber = number;
                lastInv = inv;
                any = true;
                // 4.7 – 4.8
                if (!continuing) m_sheet.addItem(docLine.join(QLatin1Char('\t')));
                if (continuing || settled) m_sheet.addItem(hxLine.join(QLatin1Char('\t')));
                // Painting is switched on just while events are handled, so a long load shows
                // progress without a repaint for each added line.
                if (m_sheet.rows() % 100 == 0) {
                    Grid->setUpdatesEnabled(true);
                    QApplication::processEvents();
                    Grid->setUpdatesEnabled(false);
                }
            }
            // 5. The last document's balances, then the totals line.
            for (int c : summed) {
                const QString name = mColList.at(c).FieldName.toLower();
                if (any && groupOf(name) == Group::Balance)
                    totals[c] += name == QLatin1String("iramount_f") ? balanceF : balance;
            }
            // Foreign amounts add up only within one currency.
            QStringList totalLine;
            // Columns with "_f" in their name are totalled only if fewer than two currencies
            // occurred. With two currencies they stay blank, while the other summed columns still
            // get their totals. An empty currency counts as a value of its own.
            for (int c = 0; c < mColList.size(); ++c)
                totalLine << (summed.contains(c) && (currencies.size() < 2 || !mColList.at(c).FieldName.contains(QLatin1String("_f"), Qt::CaseInsensitive))
                                  ? amountText(totals.value(c))
                                  : QString());
            // Keeps the assignment to the first cell valid when the layout has no columns. That
            // cell takes the caption even if its column is summed.
            if (totalLine.isEmpty()) totalLine << QString();
            totalLine[0] = QStringLiteral("合计");
            m_sheet.addItem(totalLine.join(QLatin1Char('\t')));
        }
    } catch (const Error& e) {
        // Lines added before the failure stay in the grid, but the totals line is missing; the
        // message follows once the window is usable again.
        failure = e.description();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    // 6. At least one line below the header rows.
    if (m_sheet.rows() < headRows + 1) m_sheet.setRows(headRows + 1);
    m_sheet.setFixedRows(headRows);
    // Hidden state is set again for all rows, since the rows were cut back to the header and
    // refilled.
    for (int r = 0; r < m_sheet.rows(); ++r) Grid->setRowHidden(r, r < headRows);
    m_frozen->sync();
    setLoading(false);
    // 7. A load that failed says so: its lines are not the whole report.
    if (!failure.isEmpty())
        SysMsgBox(QStringLiteral("核销明细表加载出现异常，原因为[") + failure + QStringLiteral("]"), mb::Critical);
}

// False means that no rows could be asked for or none came back. A failure inside loadbody is
// reported there and still gives true here.
bool FrmDetailHx::fetchRows()
{
    if (!oColset || !HasCurrentSession()) return false;
    ArReportServer server;
    QString prompt;
    if (!server.prepare(CurrentSession(), XmlCondition, prompt, 4)) {
        SysMsgBox(prompt, mb::OkOnly);
        return false;
    }
    std::optional<RecordSet> rows;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    rows = server.Rows(VerifyDetailRowRequest(oColset->SelectList(), oColset->OrderText()));
    QApplication::restoreOverrideCursor();
    if (!rows) {
        // Empties the grid first, so the lines of an earlier query do not stand behind the error
        // message.
        loadbody(nullptr);
        SysMsgBox(QStringLiteral("核销明细表加载出现异常，原因为[") + server.lastPrompt() + QStringLiteral("]"), mb::Critical);
        return false;
    }
    loadbody(&*rows);
    if (m_sheet.rows() > m_sheet.fixedRows()) setCurrentRow(m_sheet.fixedRows());
    return true;
}

int FrmDetailHx::colOf(const QString& fieldName) const
{
    for (int c = 0; c < mColList.size(); ++c)
        if (mColList.at(c).FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// Returns 0 for no usable line. That is unambiguous because row 0 is a header row, and cell gives
// empty text for it.
int FrmDetailHx::currentRow() const
{
    const int row = Grid->currentIndex().row();
    return row >= m_sheet.fixedRows() && row < m_sheet.rows() ? row : 0;
}

void FrmDetailHx::setCurrentRow(int row)
{
    if (row < m_sheet.fixedRows() || row >= m_sheet.rows()) {
        Grid->setCurrentIndex(QModelIndex());
        return;
    }
    Grid->setCurrentIndex(m_sheet.index(row, 0));
    Grid->selectRow(row);
}

// Reads the text shown in the grid, not the record. A field outside the layout gives empty text,
// so the lookups below work only with their columns in the layout.
QString FrmDetailHx::cell(int row, const QString& fieldName) const
{
    const int c = colOf(fieldName);
    return row > 0 && c >= 0 ? m_sheet.text(row, c).trimmed() : QString();
}

void FrmDetailHx::ShowDocument()
{
    const int row = currentRow();
    if (!row || !HasCurrentSession()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString code;
    QString number;
    Guarded(QStringLiteral("单据"), [&] {
        const QString type1 = cell(row, QStringLiteral("ctypename1"));
        if (!type1.isEmpty()) code = GetVouchTypeName(type1, 1);
        number = cell(row, QStringLiteral("cVouchid1"));
        // A settlement line has the document's own type blank, so the settling document is taken
        // instead. If those cells are blank as well, because the document settled itself, nothing
        // opens.
        if (code.isEmpty()) {
            const QString type2 = cell(row, QStringLiteral("ctypename2"));
            if (!type2.isEmpty()) code = GetVouchTypeName(type2, 1);
            number = cell(row, QStringLiteral("cVouchid2"));
        }
    });
    QApplication::restoreOverrideCursor();
    if (code.isEmpty() || number.isEmpty()) return;
    Guarded(QStringLiteral("单据"), [&] { DocumentListViewer(CurrentSession()).DjList2(m_sysId, code, number); });
}

void FrmDetailHx::ShowVoucher()
{
    GlVoucherViewer viewer;
    if (HasCurrentSession()) viewer.zzLogin = CurrentSession();
    if (hasGlobals()) viewer.zzSys = globals().gZzPub;
    const int row = currentRow();
    if (!row || !viewer.zzLogin) return;
    // The document line carries cpzid1 and the settlement line cpzid2, so the selected line
    // decides which voucher opens.
    QString id = cell(row, QStringLiteral("cpzid1"));
    if (id.isEmpty()) id = cell(row, QStringLiteral("cpzid2"));
    if (id.isEmpty()) return;
    std::optional<GlVoucherKeys> keys;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Guarded(QStringLiteral("凭证"), [&] { keys = VerifyDetailVoucher(*viewer.zzLogin->db, id); });
    QApplication::restoreOverrideCursor();
    if (!keys) return;
    viewer.StartUpPz(m_sysId, QStringLiteral("*"), 3, QString(), keys->coutsysname, QString::number(keys->period),
                     keys->coutsign, keys->coutno_id);
}

// The mode comes from ButtonClick: 0 prints, 1 previews, 2 outputs. The stored format is read anew
// each time, so a change kept by Print1 applies to the next call.
void FrmDetailHx::print(int mode)
{
    const QString format = LoadPrnFormat(printKey());
    Guarded(QStringLiteral("打印"), [&] { PrintGrid(mode, m_sheet, Print1(), LabSum->text(), this, QVariant(), QVariant(), format); });
}

void FrmDetailHx::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("print")) print(0);
    else if (k == QLatin1String("preview")) print(1);
    else if (k == QLatin1String("out")) print(2);
    else if (k == QLatin1String("find")) ShowCancelDetail();
    else if (k == QLatin1String("dj")) ShowDocument();
    else if (k == QLatin1String("tb_pz")) ShowVoucher();
    else if (k == QLatin1String("tb_set")) {
        if (!oColset || !ColSetDialog::Edit(*oColset, this)) return;
        // The edited layout may have other columns, so the header is rebuilt before the rows are
        // fetched to fit it.
        loadhead();
        fetchRows();
    } else if (k == QLatin1String("help")) ShowHelp(this, helpId());
    else if (k == QLatin1String("quit")) close();
}

void FrmDetailHx::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, helpId());
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmDetailHx::beforeClose()
{
    if (!oColset) return;
    // 1. – 2. Every visible item takes the grid's width of its column.
    bool changed = false;
    // Layout items count from 1 and sheet columns from 0, hence i - 1.
    for (int i = 1; i <= oColset->Cols().Count(); ++i) {
        ColItem* item = oColset->Cols().Item(i);
        // A hidden column has width 0 in the sheet; taking that over would wipe the width the
        // layout keeps for it.
        if (!item->Visible || i - 1 >= m_sheet.cols()) continue;
        const int now = m_sheet.colWidth(i - 1);
        if (qAbs(now - item->Width) > kWidthSlack) changed = true;
        // The layout object takes the width whatever the answer below; the answer only decides
        // whether SaveWidths is called.
        item->Width = now;
    }
    // 3.
    if (changed && SysMsgBox(QStringLiteral("是否保存列宽设置?"), mb::YesNo | mb::Question) == mb::IdYes)
        Guarded(QStringLiteral("保存列宽"), [&] { oColset->SaveWidths(); });
    // 4.
    mColList.clear();
}

void FrmDetailHx::closeEvent(QCloseEvent* event)
{
    // The rows are still coming in.
    if (m_loading) {
        event->ignore();
        return;
    }
    // A further close event goes straight through, so the question about widths comes up once at
    // most.
    if (!m_closing) {
        m_closing = true;
        beforeClose();
    }
    event->accept();
}

void FrmDetailHx::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Runs at the end of the constructor and after each resize, so a changed big button setting takes
// effect here at the next resize.
void FrmDetailHx::Form_Resize()
{
    // The box layout places the bars, the title panel (its label centred)
    // and the grid below; only which bar shows follows "显示大按钮".
    if (CTBCtrl1) {
        CTBCtrl1->followBigButtonItem(BigButtonTicked());
        CTBCtrl1->arrange();
    }
}

}  // namespace arap
