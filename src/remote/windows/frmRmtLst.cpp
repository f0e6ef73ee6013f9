/*
 * Shows the bills of a transfer in a grid with marks and carries the transfer out while closing.
 * The members are set first, Form_Load then prepares the grid and opens the exchange file, and
 * FillSend (sending) or FillGrid (receiving) adds the bills and a totals row. The transfer button
 * just sets bOk and closes; closeEvent asks QueryUnload, which runs ExportBills or ImportBills and
 * can refuse the close. Row 0 is the heading and the last row the totals, so bills occupy rows 1
 * to rows() - 2. iNum follows the number of marks and enables the transfer button.
 */
#include "remote/windows/frmRmtLst.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/mail/MailComponent.h"
#include "platform/print/ReportPrinter.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "remote/ExchangeFile.h"
#include "remote/RemoteTransfer.h"
#include "remote/windows/frmRemoteTJ.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr int kTemplate = 20;
const QString kTotal = QStringLiteral("合计");
// Written for a marked bill; the code that reads marks asks only whether column 0 is empty.
const QString kMark = QStringLiteral("Y");

const ToolBarButton kButtons[] = {
    {"TB_Print", "打印"}, {"TB_View", "预览"},  {"TB_Out", "输出"},   {"", ""},
    {"TB_All", "全选"},   {"TB_None", "全消"},  {"TB_InOut", "导出"}, {"TB_Vouch", "单据"},
    {"", ""},             {"TB_Help", "帮助"},  {"TB_Exit", "退出"},
};

// One grid column. The width is divided by 15 for the view, and the alignment goes to the grid as
// it is.
struct Column {
    const char* heading;
    int width;  // twips
    int align;  // 0 left, 1 right, 2 centre
};

// The order must match the cell lists in FillGrid and FillSend. Column 4 has no heading here
// because Form_Load puts supplier or customer there.
const Column kColumns[] = {
    {"选择标志", 1000, 2}, {"单据类型", 1000, 0}, {"单据编号", 1200, 0}, {"单据日期", 1000, 0}, {"", 1600, 0},
    {"结算方式", 1000, 0}, {"科目", 1200, 0},     {"币种", 800, 0},      {"汇率", 1200, 1},     {"原币金额", 1400, 1},
    {"本币金额", 1400, 1}, {"银行账号", 1600, 0}, {"票据号", 1600, 0},   {"项目", 800, 0},      {"部门", 1000, 0},
    {"业务员", 800, 0},    {"制单人", 800, 0},    {"备注", 1000, 0},
};
constexpr int kColumnCount = int(std::size(kColumns));
// These two are positions in kColumns, used for totals and for print formats; moving a column
// means changing them as well.
constexpr int kForeignCol = 9;
constexpr int kLocalCol = 10;

// The header row is white; the rest as the grid draws it.
class RmtGrid : public GridSheet {
public:
    using GridSheet::GridSheet;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid index has row -1 and is treated like the heading.
        if (role == Qt::BackgroundRole && index.row() <= 0) return QColor(Qt::white);
        return GridSheet::data(index, role);
    }
};

// Own errors give their description; for others what() is taken as text in the local encoding.
QString errorText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Error*>(&e)) return own->description();
    return QString::fromLocal8Bit(e.what());
}

// One step of the close road: its failure changes nothing else.
template <typename F>
void step(F&& f)
{
    // The caller learns nothing of a failure. Where the result matters it is kept in a variable
    // outside that starts as failed, as QueryUnload does with claimed and done.
    try {
        f();
    } catch (...) {
    }
}

QString field(const RecordSet& rs, const char* name) { return rs[QLatin1String(name)].toString(); }

}  // namespace

frmRmtLst::frmRmtLst(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // theListWindow finds an open window by this name.
    setObjectName(QStringLiteral("frmRmtLst"));
    setWindowTitle(QStringLiteral("远程应用"));
    RTPrn1 = new print::ReportPrinter(this);
    RTPrn1->setObjectName(QStringLiteral("RTPrn1"));

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The buttons share one handler, which tells them apart by key.
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    auto* head = new QVBoxLayout(Picture1);
    lblTitle = new QLabel(Picture1);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont big = lblTitle->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lblTitle->setFont(big);
    LblCaption = new QLabel(Picture1);
    LblCaption->setObjectName(QStringLiteral("LblCaption"));
    ProgressBar1 = new QProgressBar(Picture1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Bills sent or received of all of them, as the wait window counts.
    ProgressBar1->setFormat(QStringLiteral("%v/%m"));
    ProgressBar1->setVisible(false);
    head->addWidget(lblTitle);
    head->addWidget(LblCaption);
    head->addWidget(ProgressBar1);

    m_grid = new RmtGrid(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("ZORVGrid1"));
    m_view->setModel(m_grid);
    // The heading is row 0 of the model, so the view's own headers would only repeat it or add
    // numbers.
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are not edited in place; a mark changes through ClickCell or the two mark buttons.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& i) { ClickCell(i.row(), i.column()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(Picture1);
    layout->addWidget(m_view, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
}

frmRmtLst::~frmRmtLst() = default;

QString frmRmtLst::sysId() const { return hasGlobals() ? globals().sysId : QStringLiteral("AR"); }

int frmRmtLst::helpContextId() const { return sysId() == QLatin1String("AP") ? 35012001 : 34012001; }

// Runs once; a later call returns at once. bImport, cDBName and farMail must be set before,
// because the captions, the way the file is opened and the hiding of the mail list depend on them.
void frmRmtLst::Form_Load()
{
    if (m_loaded) return;
    m_loaded = true;
    step([&] { PrnMargin().MarginInit(this, kTemplate); });
    step([&] {
        setWindowIcon(ModuleIcon(sysId()));
        setProperty("HelpContextID", helpContextId());
    });
    step([&] {
        // Marking by button and opening a bill are offered for sending only.
        for (const char* key : {"TB_All", "TB_None", "TB_Vouch"}) button(QLatin1String(key))->setVisible(!bImport);
        QAction* inOut = button(QStringLiteral("TB_InOut"));
        const QString caption = bImport ? QStringLiteral("导入") : QStringLiteral("导出");
        inOut->setText(caption);
        inOut->setToolTip(caption);
    });
    lblTitle->setText(bImport ? QStringLiteral("待接收单据列表") : QStringLiteral("待发送单据列表"));

    m_grid->setTypeName(GridSheet::kZorvGrid);
    m_grid->setFont(QStringLiteral("宋体"), 9, false);
    m_grid->setCols(kColumnCount);
    m_grid->setFixedRows(1);
    // One row, the heading, is the empty state that the fills start from and the transfers test
    // for.
    m_grid->setRows(1);
    const QString partner = sysId() == QLatin1String("AP") ? QStringLiteral("供应商") : QStringLiteral("客户");
    for (int c = 0; c < kColumnCount; ++c) {
        m_grid->setText(0, c, c == 4 ? partner : QString::fromUtf8(kColumns[c].heading));
        m_grid->setColWidth(c, kColumns[c].width);
        m_grid->setColAlignment(c, kColumns[c].align);
        // At 96 dpi a pixel is 15 twips: a width of 1200 becomes 80 pixels.
        m_view->setColumnWidth(c, kColumns[c].width / 15);
    }

    step([&] {
        CTBCtrl1->Redraw();
        CTBCtrl1->followBigButtonItem(BigButtonTicked());
    });
    // A file that does not open is told by the fill that follows.
    m_openError.clear();
    try {
        // On failure m_exchange stays null and the text waits in m_openError. FillGrid reports it
        // at once; FillSend needs no file, so for sending it appears when ExportBills runs.
        m_exchange = bImport ? OpenExchangeFile(CurrentSession(), cDBName) : Db::open(QStringLiteral("sqlite:") + cDBName);
    } catch (const std::exception& e) {
        m_openError = errorText(e);
    }
    step([&] {
        // The mail list stays hidden while this window is open; QueryUnload shows it again.
        if (farMail) farMail->HideMailList();
    });
    step([&] {
        ShowModeless(this);
        showMaximized();
    });
    step([&] {
        QPalette p = Picture1->palette();
        p.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));
        Picture1->setPalette(p);
    });
    setInOut();
}

// Call this after each change of iNum, or the button keeps its old state. Zero and the -1 of an
// empty grid both disable it.
void frmRmtLst::setInOut()
{
    if (QAction* a = button(QStringLiteral("TB_InOut"))) a->setEnabled(iNum > 0);
}

// Fills the list for receiving from the exchange file. A failure is shown to the user, and the
// window then closes by itself and gives the received mail up.
void frmRmtLst::FillGrid()
{
    if (!m_loaded) Form_Load();
    m_grid->setRows(1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LblCaption->setText(QStringLiteral("正在装入单据信息，请稍侯..."));
    QCoreApplication::processEvents();
    try {
        // Thrown inside the try so that a file that could not be opened ends on the same road as a
        // failed query.
        if (!m_exchange) throw Error(51203, QStringLiteral("FillGrid"), m_openError.isEmpty() ? ExchangeDamagedText() : m_openError);
        Money foreign;
        Money local;
        RecordSet rs = m_exchange->query(QStringLiteral("SELECT * FROM Ap_CloseBill ORDER BY rowid"));
        for (; !rs.eof(); rs.moveNext()) {
            const Field rate = rs[QStringLiteral("iExchRate")];
            const Field amountF = rs[QStringLiteral("iAmount_f")];
            const Field amount = rs[QStringLiteral("iAmount")];
            // Amounts are added as stored; there is no change of sign by bill type as in
            // SendQuery.
            foreign = foreign + amountF.toMoney();
            local = local + amount.toMoney();
            // An item name is shown only where account and item code are both present, the same
            // rule as for sending.
            const bool item = !rs[QStringLiteral("cCode")].isNull() && !rs[QStringLiteral("cItemCode")].isNull();
            // ImportBills reads the mark, the type and the number back from the first three cells,
            // so those texts are data and not just display.
            const QStringList cells = {kMark,
                                       field(rs, "cVouchType") == QLatin1String("48") ? QStringLiteral("收款单") : QStringLiteral("付款单"),
                                       field(rs, "cVouchID"),
                                       field(rs, "dVouchDate"),
                                       field(rs, "cDwName"),
                                       field(rs, "cSSName"),
                                       field(rs, "cCode"),
                                       field(rs, "cExch_Name"),
                                       rate.isNull() ? QString() : QString::number(rate.toDouble(), 'f', 8),
                                       amountF.isNull() ? QString() : amountF.toMoney().toGroupedString(2),
                                       amount.isNull() ? QString() : amount.toMoney().toGroupedString(2),
                                       field(rs, "cBankAccount"),
                                       field(rs, "cNoteNo"),
                                       item ? field(rs, "cItemName") : QString(),
                                       field(rs, "cDepName"),
                                       field(rs, "cPersonName"),
                                       field(rs, "cOperator"),
                                       field(rs, "cDigest")};
            // The row goes in as one tab-separated text, so the list must hold one entry per
            // column, blank ones included.
            m_grid->addItem(cells.join(QLatin1Char('\t')));
        }
        // The totals row exists only with at least one bill. The grid therefore has one row or
        // bills + 2, never two.
        if (m_grid->rows() > 1) {
            QStringList totals(kColumnCount);
            totals[0] = kTotal;
            totals[kForeignCol] = foreign.toGroupedString(2);
            totals[kLocalCol] = local.toGroupedString(2);
            m_grid->addItem(totals.join(QLatin1Char('\t')));
        }
        LblCaption->clear();
        // Each bill starts marked: 3 bills make 5 rows and iNum 3. An empty grid gives 1 - 2 = -1,
        // which counts as no marks.
        iNum = m_grid->rows() - 2;
        setInOut();
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        LblCaption->clear();
        // The wait cursor is taken off before the message box asks for a click.
        QApplication::restoreOverrideCursor();
        SysMsgBox(QStringLiteral("接收未成功,原因是[") + errorText(e) + QLatin1Char(']'), mb::Information);
        // With bOk false the close takes the abandoning road and imports nothing.
        bOk = false;
        close();
    }
}

// Toggles the mark of one bill and keeps iNum in step with it. Clicks outside column 0 change
// nothing.
void frmRmtLst::ClickCell(int row, int col)
{
    // The header and the totals row are never marks.
    if (col != 0 || row < 1 || row >= m_grid->rows() - 1) return;
    // With 3 bills rows() is 5, so just rows 1 to 3 get this far.
    if (m_grid->text(row, 0).isEmpty()) {
        m_grid->setText(row, 0, kMark);
        ++iNum;
    } else {
        m_grid->setText(row, 0, QString());
        --iNum;
    }
    setInOut();
}

// Fills the list for sending. The amounts arrive already signed from SendQuery, and errors are
// left to the caller.
void frmRmtLst::FillSend(const SendList& list)
{
    if (!m_loaded) Form_Load();
    m_grid->setRows(1);
    const auto amount = [](Money m) { return m.toGroupedString(2); };
    for (const SendBill& b : list.bills) {
        // The same column order as in FillGrid. ExportBills reads cells 0 to 2 back, and the bill
        // viewer uses the type and the number.
        const QStringList cells = {kMark,
                                   b.typeName,
                                   b.vouchId,
                                   b.date,
                                   b.partnerName,
                                   b.settleName,
                                   b.code,
                                   b.currency,
                                   b.rate ? QString::number(*b.rate, 'f', 8) : QString(),
                                   amount(b.amountF),
                                   amount(b.amount),
                                   b.bankAccount,
                                   b.noteNo,
                                   b.itemName,
                                   b.depName,
                                   b.personName,
                                   b.operatorName,
                                   b.digest};
        m_grid->addItem(cells.join(QLatin1Char('\t')));
    }
    // The totals are the sums SendQuery formed over the same bills, so nothing is read back from
    // formatted cells.
    if (!list.bills.empty()) {
        QStringList totals(kColumnCount);
        totals[0] = kTotal;
        totals[kForeignCol] = amount(list.sumF);
        totals[kLocalCol] = amount(list.sum);
        m_grid->addItem(totals.join(QLatin1Char('\t')));
    }
    iNum = m_grid->rows() - 2;
    setInOut();
}

// Returns true only if the export reports that it is done. On false QueryUnload keeps the window
// open with its marks.
bool frmRmtLst::ExportBills()
{
    if (m_grid->rows() <= 1) return false;
    QList<SendRow> rows;
    // Unmarked bills are passed as well, with their flag false. The totals row is left out: 2
    // bills make 4 rows, and r takes 1 and 2.
    for (int r = 1; r < m_grid->rows() - 1; ++r) rows.push_back({!m_grid->text(r, 0).isEmpty(), m_grid->text(r, 1), m_grid->text(r, 2)});
    // The ticks of the condition dialog were copied into the window's members when it was opened
    // and are gathered again here.
    SendChoice choice;
    choice.bCustomer = bCustomer;
    choice.bVendor = bVendor;
    choice.bCustomerClass = bCustomerClass;
    choice.bVendorClass = bVendorClass;
    choice.bDepartment = bDepartment;
    choice.bPerson = bPerson;
    choice.bCode = bCode;
    choice.bSettleStyle = bSettleStyle;
    choice.bItem = bItem;
    choice.bForeigncurrency = bForeigncurrency;
    choice.bDistrictClass = bDistrictClass;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    LblCaption->setText(QStringLiteral("正在导出数据，请稍侯..."));
    ProgressBar1->setRange(0, qMax(0, int(rows.size())));
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    QCoreApplication::processEvents();
    // Called on success and in both handlers, ahead of a message box, so that the bar, the text
    // and the wait cursor do not outlast the export.
    const auto finish = [&] {
        ProgressBar1->setVisible(false);
        LblCaption->clear();
        QApplication::restoreOverrideCursor();
    };
    try {
        if (!m_exchange) throw Error(51203, QStringLiteral("ExportBills"), m_openError.isEmpty() ? ExchangeDamagedText() : m_openError);
        // The qualification is needed: inside the class the plain name would mean this member
        // function.
        const bool done = arap::ExportBills(CurrentSession(), *m_exchange, rows, choice, [this](int n) { ProgressBar1->setValue(n); });
        finish();
        return done;
    } catch (const Error& e) {
        // Error has to be caught ahead of std::exception, since the choice of message depends on
        // its number.
        finish();
        // A bill's lines: the plain box of the lines step only.
        if (e.number() == kExportLinesError) PlainMsgBox(e.description() + QStringLiteral("---导出子表时出错!"));
        else SysMsgBox(QStringLiteral("数据导出未成功,原因是[") + e.description() + QLatin1Char(']'), mb::Information);
    } catch (const std::exception& e) {
        finish();
        SysMsgBox(QStringLiteral("数据导出未成功,原因是[") + errorText(e) + QLatin1Char(']'), mb::Information);
    }
    return false;
}

// Print, preview and output go to PrnSet as 1, 2 and 3. The transfer and exit buttons both just
// close and differ in bOk.
void frmRmtLst::ButtonClick(const QString& key)
{
    // Keys are compared in lower case, so the spelling in the button table may vary in case.
    const QString k = key.toLower();
    if (k == QLatin1String("tb_print")) PrnSet(1);
    else if (k == QLatin1String("tb_view")) PrnSet(2);
    else if (k == QLatin1String("tb_out")) PrnSet(3);
    else if (k == QLatin1String("tb_all") || k == QLatin1String("tb_none")) {
        const bool mark = k == QLatin1String("tb_all");
        const int last = m_grid->rows() - 1;  // the totals row
        for (int r = 1; r < last; ++r) m_grid->setText(r, 0, mark ? kMark : QString());
        // With 5 rows last is 4 and 3 bills are marked. With the heading alone last is 0, and qMax
        // turns -1 into 0.
        iNum = mark ? qMax(0, last - 1) : 0;
        setInOut();
    } else if (k == QLatin1String("tb_inout")) {
        if (m_grid->rows() <= 1) return;
        // Tells QueryUnload to transfer and not abandon. The close may still be refused, and the
        // window then stays as it was.
        bOk = true;
        close();
    } else if (k == QLatin1String("tb_vouch")) {
        const QModelIndex current = m_view->currentIndex();
        // Without a current cell the row is -1, which the test below rejects along with the
        // heading and the totals.
        const int row = current.isValid() ? current.row() : -1;
        if (row < 1 || row >= m_grid->rows() - 1) return;
        // A type text other than that of the receipt is taken as "49".
        const QString type = m_grid->text(row, 1) == QStringLiteral("收款单") ? QStringLiteral("48") : QStringLiteral("49");
        Guarded(QStringLiteral("单据"), [&] { DocumentListViewer(CurrentSession()).DjList2(sysId(), type, m_grid->text(row, 2)); });
    } else if (k == QLatin1String("tb_help")) {
        ShowHelp(this, helpContextId());
    } else if (k == QLatin1String("tb_exit")) {
        bOk = false;
        close();
    }
}

// Step 0 sets the general format with the count of visible columns, step 1 the foreign amount,
// step 2 the local one. PrnSet takes 0 as success and anything else as an error number.
int frmRmtLst::ColumnSetUp(int step)
{
    if (step == 0) {
        int visible = 0;
        for (int c = 0; c < m_grid->cols(); ++c)
            if (m_grid->isColVisible(c)) ++visible;
        return RTPrn1->rtpSetColFormat(-1, QString(), 10, visible);
    }
    return PrintGridCols(*m_grid, *RTPrn1, step == 1 ? kForeignCol : kLocalCol, QString(), 5, 0);
}

// Takes 1, 2 or 3 from ButtonClick. For 3 the report body and the column formats are prepared
// first; the first step that fails shows its number and nothing is put out.
void frmRmtLst::PrnSet(int n)
{
    // The print caption follows the title, so it names the list as one for sending or for
    // receiving.
    if (hasGlobals()) globals().gPrnCaption.Caption = lblTitle->text();
    if (n == 3) {
        RTPrn1->objrtpBodyGrid = ToPrintTable(*m_grid);
        for (int s = 0; s < 3; ++s) {
            const int answer = ColumnSetUp(s);
            if (answer != 0) {
                SysMsgBox(QString::number(answer), mb::SystemModal);
                return;
            }
        }
    }
    Guarded(QStringLiteral("打印"), [&] {
        int result = 0;
        PrintGridRt(this, *m_grid, kTemplate, n, true, result);
    });
}

void frmRmtLst::Form_Resize()
{
    step([&] { CTBCtrl1->followBigButtonItem(BigButtonTicked()); });
}

void frmRmtLst::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmRmtLst::keyPressEvent(QKeyEvent* event)
{
    // F1 counts only without modifiers; other keys go on to QWidget. Accepting the event stops it
    // from reaching the parent as well.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, helpContextId());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Dropping the pointer closes the connection; with none held this does nothing.
void frmRmtLst::closeFile()
{
    step([&] { m_exchange.reset(); });
}

// Returns false without a file or without bills, and otherwise what the import reports. It shows
// progress through callbacks that refer to local variables, so they are valid only during this
// call.
bool frmRmtLst::ImportBills()
{
    if (!m_exchange || m_grid->rows() <= 1) return false;
    QList<SendRow> rows;
    for (int r = 1; r < m_grid->rows() - 1; ++r) rows.push_back({!m_grid->text(r, 0).isEmpty(), m_grid->text(r, 1), m_grid->text(r, 2)});
    // Records whether a wait cursor of this function is in place, so that it is set once and taken
    // off once.
    bool waiting = false;
    ImportFeedback feedback;
    feedback.status = [&](const QString& text) {
        LblCaption->setText(text);
        // An empty status text marks the end of the waiting, and the cursor goes back to normal
        // before the import ends.
        if (text.isEmpty() && waiting) {
            QApplication::restoreOverrideCursor();
            waiting = false;
        }
        QCoreApplication::processEvents();
    };
    feedback.begin = [&](int count) {
        // begin may come again while waiting; a second cursor on the stack would survive the
        // single restore.
        if (!waiting) QApplication::setOverrideCursor(Qt::WaitCursor);
        waiting = true;
        ProgressBar1->setRange(0, qMax(0, count));
        ProgressBar1->setValue(0);
        ProgressBar1->setVisible(true);
        QCoreApplication::processEvents();
    };
    feedback.progress = [&](int n) { ProgressBar1->setValue(n); };
    feedback.end = [&] { ProgressBar1->setVisible(false); };
    // Without a mail component the import gets no origin.
    const std::optional<MailOrigin> origin = farMail ? farMail->receivedOrigin() : std::nullopt;
    const ImportOutcome outcome = arap::ImportBills(CurrentSession(), *m_exchange, rows, feedback, origin);
    // Covers an import that ends without an empty status text; after one, waiting is already
    // false.
    if (waiting) QApplication::restoreOverrideCursor();
    // A failure with an empty message is not announced but still returns false.
    if (!outcome.ok && !outcome.message.isEmpty()) SysMsgBox(outcome.message, outcome.flags);
    return outcome.ok;
}

// Decides whether the window may close and does the work that belongs to it. False keeps it open:
// the task was not granted or the transfer did not succeed. True means the transfer is done or
// abandoned, and the mail component has been told which, if there is one.
bool frmRmtLst::QueryUnload()
{
    if (bOk) {
        // Cleared at once, so that after a failed transfer the next close abandons unless the
        // transfer button is pressed again.
        bOk = false;
        // Import and export claim different tasks, for example "AR010302" and "AR010301".
        const QString claim = sysId() + (bImport ? QStringLiteral("010302") : QStringLiteral("010301"));
        clsTask task;
        bool claimed = false;
        step([&] { claimed = task.TaskBegin(claim); });
        // Without the claim nothing has been touched yet, and the window stays open.
        if (!claimed) return false;
        bool done = false;
        step([&] {
            // done stays false here and after an exception, so both keep the window open.
            if (!m_exchange) return;
            done = bImport ? ImportBills() : ExportBills();
        });
        // Reached even if the transfer threw, because step holds the exception back; otherwise the
        // task would stay claimed.
        step([&] { task.TaskEnd(claim); });
        if (!done) return false;
        // The result window reads the marks through the connection that
        // was checked when the file was opened.
        std::unique_ptr<Db> received = bImport ? std::move(m_exchange) : nullptr;
        // After an import the connection has already moved to received. For an export this closes
        // the file before the mail component is told that it is ready.
        closeFile();
        if (bImport) {
            step([&] {
                if (farMail) farMail->EndGetFrom(false);
            });
            step([&] {
                // Declared before the result window, which is given a reference to it: locals are
                // destroyed in reverse order, so failures outlives result.
                frmNoImport failures;
                frmRmtMsg result(failures, this);
                result.iType = 0;
                result.cDBName = cDBName;
                // Hands the open connection over; received is empty afterwards.
                result.setExchange(std::move(received));
                result.Show();
            });
        } else {
            step([&] {
                if (farMail) farMail->EndNewMail(false);
            });
        }
    } else {
        // The abandoning road: the file is closed first, then the mail is ended with true, where
        // the finished roads pass false.
        closeFile();
        step([&] {
            if (!farMail) return;
            if (bImport) farMail->EndGetFrom(true);
            else farMail->EndNewMail(true);
        });
    }
    // Cleared only now, because the result window above still takes the name.
    cDBName.clear();
    step([&] {
        if (farMail) farMail->ShowMailList();
    });
    return true;
}

// Saves the print margins that Form_Load read for the same template, once per window.
void frmRmtLst::Form_Unload()
{
    if (m_unloaded) return;
    m_unloaded = true;
    step([&] { PrnMargin().MarginSave(this, kTemplate); });
}

void frmRmtLst::closeEvent(QCloseEvent* event)
{
    // A further close event after the window has been unloaded is accepted without running the
    // transfer again.
    if (m_unloaded) {
        event->accept();
        return;
    }
    if (!QueryUnload()) {
        // The window stays visible and is not deleted, so the user can try again or leave.
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

// Returns the one list window, creating it if none is open. It deletes itself on closing, so a
// caller that keeps the pointer should hold it in a QPointer, as frmRemoteTJ does.
static frmRmtLst* theListWindow()
{
    auto* w = qobject_cast<frmRmtLst*>(FindForm(QStringLiteral("frmRmtLst")));
    if (!w) {
        QWidget* owner = MainForm();
        w = new frmRmtLst(owner);
        w->setAttribute(Qt::WA_DeleteOnClose, true);
    }
    return w;
}

// Opens the window for sending without filling it; the caller follows with FillSend. The window
// belongs to its parent and not to the caller.
frmRmtLst* OpenRemoteSendList(const QString& file, const SendChoice& choice, MailComponent* mail)
{
    frmRmtLst* w = theListWindow();
    w->cDBName = file;
    w->bImport = false;
    w->bCustomer = choice.bCustomer;
    w->bVendor = choice.bVendor;
    w->bCustomerClass = choice.bCustomerClass;
    w->bVendorClass = choice.bVendorClass;
    w->bDepartment = choice.bDepartment;
    w->bPerson = choice.bPerson;
    w->bCode = choice.bCode;
    w->bSettleStyle = choice.bSettleStyle;
    w->bItem = choice.bItem;
    w->bForeigncurrency = choice.bForeigncurrency;
    w->bDistrictClass = choice.bDistrictClass;
    w->farMail = mail;
    // Comes after the assignments because it opens cDBName and reads bImport and farMail.
    w->Form_Load();
    return w;
}

void RegisterRemoteWindows(WindowRegistry& registry)
{
    RegisterRemoteSendWindow(registry);
    registry.add(QStringLiteral("frmRmtLst"), [](const WindowRequest& r) {
        frmRmtLst* w = theListWindow();
        const QVariantMap& m = r.members;
        // Only members present in the request are written; the others keep the value the window
        // has.
        if (m.contains(QStringLiteral("cDBName"))) w->cDBName = m.value(QStringLiteral("cDBName")).toString();
        if (m.contains(QStringLiteral("bImport"))) w->bImport = m.value(QStringLiteral("bImport")).toBool();
        // Pairs each request name with the member it sets, so that one loop handles the whole
        // group.
        const std::pair<const char*, bool frmRmtLst::*> flags[] = {
            {"bCustomer", &frmRmtLst::bCustomer},         {"bVendor", &frmRmtLst::bVendor},
            {"bCustomerClass", &frmRmtLst::bCustomerClass}, {"bVendorClass", &frmRmtLst::bVendorClass},
            {"bDepartment", &frmRmtLst::bDepartment},     {"bPerson", &frmRmtLst::bPerson},
            {"bCode", &frmRmtLst::bCode},                 {"bSettleStyle", &frmRmtLst::bSettleStyle},
            {"bItem", &frmRmtLst::bItem},                 {"bForeigncurrency", &frmRmtLst::bForeigncurrency},
            {"bDistrictClass", &frmRmtLst::bDistrictClass},
        };
        for (const auto& [name, member] : flags)
            if (m.contains(QLatin1String(name))) w->*member = m.value(QLatin1String(name)).toBool();
        if (frmMain* main = MainForm()) w->farMail = main->farMail;
        w->Form_Load();
        // If the file cannot be read, FillGrid closes the window itself, so w is not used after
        // this call.
        if (m.value(QStringLiteral("FillGrid")).toBool()) w->FillGrid();
        return 1;
    });
}

}  // namespace arap
