/*
 * Shows the queried vouchers in a grid and runs the toolbar's commands on them. frmPZ calls
 * setClaim and then Fill, and may do so again on the same window when the user filters anew.
 * Toolbar, keyboard and double click lead to ButtonClick or ViewVoucher; commands on a voucher
 * take the current row, and listedAt turns its cells into the voucher's identity. Row 0 of the
 * grid model is the heading, so 0 also serves as "no row". The claim is held until closeEvent, or
 * until frmPZ releases it for a new query.
 */
#include "vouchers/windows/frmPZCX1.h"

#include "vouchers/windows/VoucherQueryKit.h"
#include "vouchers/windows/frmPZ.h"
#include "platform/gl/windows/clsPz.h"
#include "platform/suite/PubSvc.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "platform/ui/TitleBand.h"
#include "platform/ui/VouchList.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ListBatch.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/Viewers.h"
#include "vouchers/windows/FrmZDKJ.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// ButtonClick compares the keys in lower case, so "Locate" is matched there as "locate". A new
// button needs a branch in that method, or its click does nothing.
const ToolBarButton kButtons[] = {{"print", "打印"},  {"preview", "预览"}, {"output", "输出"}, {"", ""},
                                  {"find", "查询"},   {"Locate", "过滤"},  {"", ""},           {"update", "修改"},
                                  {"delete", "删除"}, {"hc", "冲销"},      {"", ""},           {"dj", "单据"},
                                  {"pz", "凭证"},     {"", ""},            {"help", "帮助"},   {"exit", "退出"}};

// The list's print format, per operator.
QString printKey() { return PrnModuleId(QStringLiteral("_PZCX_")); }

// The general ledger's voucher component on the login.
void startPz(const QString& sysId, const QString& functionId, int mode, const QStringList& key = {})
{
    clsPz pz;
    pz.zzLogin = CurrentSession();
    // Without the globals the component gets the login alone.
    if (hasGlobals()) {
        pz.zzSys = globals().gZzPub;
        pz.referRunner = globals().gReferRunner;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor also when StartUpPz throws.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Only a key of exactly four parts opens one voucher; the second part is passed as a number.
    // Without a key the component starts on the function alone, as "find" does.
    if (key.size() == 4)
        pz.StartUpPz(sysId, functionId, mode, QStringLiteral("CN"), key[0], key[1].toInt(), key[2], key[3]);
    else
        pz.StartUpPz(sysId, functionId, mode, QStringLiteral("CN"));
}

}  // namespace

frmPZCX1::frmPZCX1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPZCX1"));
    setWindowTitle(QStringLiteral("凭证查询"));
    m_sysId = sysIdNow();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", onAp(m_sysId) ? frmPZ::kHelpAp : frmPZ::kHelpAr);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The returned actions are kept for button() and for the keyboard handling in keyPressEvent.
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    m_panel = NewTitleBand(this, QStringLiteral("凭证查询"), lblTitle);
    QFont f = lblTitle->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    lblTitle->setFont(f);
    lblNum = new QLabel(m_panel);
    lblNum->setObjectName(QStringLiteral("lblNum"));
    auto* pg = new QGridLayout(m_panel);
    pg->addWidget(lblTitle, 0, 0, 1, 2);
    pg->setColumnStretch(0, 1);
    pg->addWidget(lblNum, 1, 1);

    m_grid = new VouchList(this);
    m_grid->setObjectName(QStringLiteral("SpGrid"));
    QList<ColItem> cols;
    const auto col = [&cols](const char* field, const QString& caption, int width, int align = 0) {
        ColItem c;
        c.FieldName = QLatin1String(field);
        c.Caption = caption;
        c.Width = width;
        // A width of 0 hides the column but keeps its data: listedAt and ViewVoucher read the
        // hidden cKey.
        c.Visible = width > 0;
        c.Align = align;
        // Taken before the column is appended, so positions count from 0: SelCol gets 0, dRegDate
        // gets 1.
        c.Pos = int(cols.size());
        cols << c;
    };
    col("SelCol", QString(), 0);
    col("dRegDate", QStringLiteral("业务日期"), 1200, 2);
    col("cTypeName", QStringLiteral("业务类型"), 1800);
    col("cVouchID", QStringLiteral("业务号"), 1600);
    col("cBill", QStringLiteral("制单人"), 1200);
    col("doutbilldate", QStringLiteral("凭证日期"), 1200, 2);
    col("cPZNo", QStringLiteral("凭证号"), 1200);
    col("mMoney", QStringLiteral("金额"), 1800, 1);
    // Applies to the column added last, so it has to follow the mMoney call directly. A column
    // inserted between them would get the sum instead.
    cols.last().Sum = true;
    col("cMark", QStringLiteral("标志"), 900, 2);
    col("cKey", QStringLiteral("线索号"), 0);
    m_grid->setColumns(cols);
    m_grid->model().setMoneyFields({QStringLiteral("mMoney")});
    m_grid->model().setColFormat(QStringLiteral("mMoney"), QStringLiteral("#,##0.00"));
    m_grid->setTitle(QStringLiteral("凭证查询"));
    m_grid->setPrintTail(BuildPrnTail());
    // Stored under the same key that PrintList loads from, so a changed format is used at the next
    // output.
    connect(m_grid, &VouchList::printFormatChanged, this, [](const QString& format) { SavePrnFormat(printKey(), format); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Toolbar1);
    layout->addWidget(m_panel);
    layout->addWidget(m_grid, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->Redraw();
    connect(m_grid, &VouchList::rowDoubleClicked, this, [this](int row, const QString&) { ViewVoucher(row); });
    // Clicks that carry no field name are ignored; the others sort the rows by the column's text.
    connect(m_grid, &VouchList::headerClicked, this, [this](const QString& field) {
        if (!field.isEmpty()) m_grid->model().sortRows(field, VouchListModel::SortAs::Text);
    });
}

frmPZCX1::~frmPZCX1() = default;

// Ownership moves in: TaskClaim is passed by value and moved on, so the caller no longer holds it.
void frmPZCX1::setClaim(TaskClaim claim) { m_claim = std::move(claim); }

void frmPZCX1::Fill(const RecordSet& rows)
{
    // Append mode is turned off before binding because a new query fills the same grid again, and
    // its rows are meant to replace the old ones.
    m_grid->model().setAppendMode(false);
    m_grid->model().bind(rows);
    lblNum->setText(QStringLiteral("凭证总数：%1 张").arg(rows.recordCount()));
}

// A heading row or no selection gives 0, which callers can test because row 0 is never a voucher.
int frmPZCX1::current() const
{
    const int row = m_grid->currentRow();
    return m_grid->model().isDataRow(row) ? row : 0;
}

// Builds the voucher's identity from the displayed cells. The id comes out of the hidden key, and
// a date cell that is not in ISO form gives an invalid date. The row must be a data row, which
// ButtonClick ensures through current().
ListedVoucher frmPZCX1::listedAt(int row) const
{
    const VouchListModel& m = m_grid->model();
    ListedVoucher v;
    v.id = VoucherIdOfKey(m.text(row, QStringLiteral("cKey")));
    v.date = QDate::fromString(m.text(row, QStringLiteral("doutbilldate")), Qt::ISODate);
    v.number = m.text(row, QStringLiteral("cPZNo"));
    return v;
}

void frmPZCX1::dropRow(int row)
{
    VouchListModel& m = m_grid->model();
    m.removeDataRow(row);
    // Rows() includes the heading, so 1 is subtracted: with 5 rows left after the removal the
    // label shows 4.
    lblNum->setText(QStringLiteral("%1 张").arg(m.Rows() - 1));
}

void frmPZCX1::ViewVoucher(int row)
{
    // A double click can also land outside the data rows.
    if (!m_grid->model().isDataRow(row)) return;
    const QStringList key = VoucherKeyParts(m_grid->model().text(row, QStringLiteral("cKey")));
    // A key that does not split into four parts is ignored, since startPz would otherwise open the
    // component without a voucher.
    if (key.size() != 4) return;
    startPz(key[0], QStringLiteral("*"), 3, key);
}

void frmPZCX1::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("find")) {
        startPz(QStringLiteral("GL"), QStringLiteral("GL0205"), 2);
        return;
    }
    if (k == QLatin1String("locate")) {
        frmPZ dialog;
        // Set so that OK refills this window instead of opening another, and takes over the claim
        // this window holds.
        dialog.list = this;
        dialog.Start();
        ShowModal(&dialog);
        return;
    }
    if (k == QLatin1String("help")) {
        ShowHelp(this, property("HelpContextID").toLongLong());
        return;
    }
    if (k == QLatin1String("print") || k == QLatin1String("preview") || k == QLatin1String("output")) {
        // Translates the key into the mode of PrintList: print 0, preview 1, output 2.
        PrintList(k == QLatin1String("print") ? 0 : k == QLatin1String("preview") ? 1 : 2);
        return;
    }
    if (k == QLatin1String("exit")) {
        // Ends in closeEvent, which gives the claim back.
        close();
        return;
    }
    // The commands of a voucher need a current row.
    const int row = current();
    // Checked once here for all the commands below, so they can read the row's cells without
    // testing again.
    if (row == 0) return;
    if (k == QLatin1String("update")) {
        // The editor belongs to this branch and lives until the call returns. The row is not
        // refreshed afterwards.
        const std::unique_ptr<VoucherEditor> editor = MakeGlVoucherEditor();
        CheckVoucherModifiable(CurrentSession(), listedAt(row), *editor);
    } else if (k == QLatin1String("delete")) {
        // The row goes only when the deletion reports success; otherwise the list stays as it was.
        // No new query is run.
        if (DeleteVoucher(CurrentSession(), listedAt(row))) dropRow(row);
    } else if (k == QLatin1String("hc")) {
        const std::unique_ptr<VoucherEditor> editor = MakeGlVoucherEditor();
        // A reversal that succeeds also takes the voucher off the list, as a deletion does.
        if (ReverseVoucher(CurrentSession(), listedAt(row), *editor)) dropRow(row);
    } else if (k == QLatin1String("dj")) {
        DocumentListViewer(CurrentSession()).DjList(m_sysId, listedAt(row).id);
    } else if (k == QLatin1String("pz")) {
        ViewVoucher(row);
    }
}

void frmPZCX1::PrintList(int mode)
{
    // Fewer than 2 rows means that only the heading is there.
    if (m_grid->model().Rows() < 2) {
        SysMsgBox(QStringLiteral("没有可以输出的数据"), mb::Critical);
        return;
    }
    // Loaded for each output and set before it starts, so the operator's last saved format
    // applies.
    m_grid->setPrintFormat(LoadPrnFormat(printKey()));
    Guarded(QStringLiteral("打印"), [&] {
        if (mode == 0) m_grid->print();
        else if (mode == 1) m_grid->preview();
        else m_grid->output();
    });
}

void frmPZCX1::keyPressEvent(QKeyEvent* event)
{
    // F1 counts only without modifiers. Other keys go to PressListKey, which can run a toolbar
    // command through ButtonClick; what it does not handle goes on to QWidget.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, property("HelpContextID").toLongLong());
        event->accept();
        return;
    }
    if (!PressListKey(event, m_buttons, [this](const QString& key) { ButtonClick(key); })) QWidget::keyPressEvent(event);
}

void frmPZCX1::closeEvent(QCloseEvent* event)
{
    // Released here and not left to the destructor, because Qt deletes a window with
    // WA_DeleteOnClose only later, and the claim should be free as soon as the list is closed.
    m_claim.release();
    event->accept();
}

}  // namespace arap
