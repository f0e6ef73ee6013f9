/*
 * Shows the documents that fall under an alert condition as a grid with a total row, and lets the
 * user filter, print and open them. frmAlertTJ puts the condition into oAlert, takes the claim and
 * calls ShowMe, which queries, fills the grid and shows the window. Picking a partner in CombItem
 * narrows the same condition and runs ShowMe again. The disabled tool bar marks a load in progress
 * and blocks closing. Closing drops the condition, unloads the dialog and releases the claim.
 */
#include "analyses/windows/frmAlert.h"

#include "analyses/windows/AlertWindowKit.h"
#include "analyses/windows/frmAlertTJ.h"
#include "analyses/windows/ResultKeys.h"
#include "ledgers/BalanceDir.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/db/Money.h"
#include "platform/docsvc/PartnerCredit.h"
#include "platform/gl/ZzPub.h"
#include "platform/print/PrintControl.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/clsTask.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/GridPrint.h"
#include "shell/LedgerSheet.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/RateText.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/ZorvGridSP.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

namespace arap {

namespace {

const ToolBarButton kAlertButtons[] = {{"TB_Print", "打印"}, {"TB_View", "预览"}, {"TB_Out", "输出"}, {"", ""},
                                       {"TB_Find", "过滤"},  {"TB_Vouch", "单据"}, {"", ""},          {"TB_Help", "帮助"},
                                       {"TB_Exit", "退出"}};

// One grid column: the receivables caption, the payables caption (null where both sides use the
// same one), and the width and alignment handed to setColumnLayout.
struct Column {
    const char* ar;
    const char* ap;
    int width;
    int align;
};

// The order is a contract: ShowMe joins its cells in this order, puts the totals in columns 10 to
// 13, and OpenDocument reads the type from column 0 and the number from column 1. A new column
// means changing all of these.
const Column kAlertColumns[] = {
    {"单据类型", nullptr, 1000, 0}, {"单据编号", nullptr, 1200, 0}, {"单据日期", nullptr, 1000, 0},
    {"客户", "供应商", 1600, 0},    {"客户简称", "供应商简称", 1000, 0}, {"部门", nullptr, 1000, 0},
    {"业务员", nullptr, 800, 0},    {"项目", nullptr, 800, 0},       {"币种", nullptr, 800, 0},
    {"汇率", nullptr, 1200, 1},     {"原币金额", nullptr, 1400, 1},  {"原币余额", nullptr, 1400, 1},
    {"本币金额", nullptr, 1400, 1}, {"本币余额", nullptr, 1400, 1},  {"付款条件", nullptr, 1200, 0},
    {"到期日", nullptr, 1000, 0},   {"备注", nullptr, 1000, 0},      {"报警级别", nullptr, 800, 0},
};

// Keeps the first ten characters, so a value reading 2024-03-05T00:00:00 shows as 2024-03-05; null
// gives an empty cell.
QString dateCell(const QVariant& v) { return v.isNull() ? QString() : v.toString().left(10); }
}  // namespace

frmAlert::frmAlert(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAlert"));
    setWindowTitle(QStringLiteral("报警单"));
    // Read once here: captions, button rights and the claim name all come from this copy, so the
    // claim released at closing has the same name even if the global system id has changed
    // meanwhile.
    m_sysId = sysIdNow();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", isAp(m_sysId) ? 99300014 : 99350014);
    Toolbar1 = addButtons(this, m_buttons, kAlertButtons, [this](const QString& k) { ButtonClick(k); });
    LblCaption = label(this, "LblCaption", QString());
    lblTitle = label(this, "lblTitle", QString());
    LblItem = label(this, "LblItem", partnerWord(m_sysId));
    CombItem = NewFilterList("CombItem", this);
    CombItem->setMinimumContentsLength(20);
    LblExch = label(this, "LblExch", QStringLiteral("提前天数:"));
    txtexch = label(this, "txtexch", QString());
    LblRQ = label(this, "LblRQ", QStringLiteral("报警日期:"));
    txtjzrq = label(this, "txtjzrq", QString());
    QWidget* panel = headerPanel(this, LblCaption, lblTitle, {LblItem, CombItem, nullptr, LblExch, txtexch, LblRQ, txtjzrq});
    ZorvGrid1 = new ZorvGridSP(this);
    ZorvGrid1->setObjectName(QStringLiteral("ZorvGrid1"));
    layoutWindow(this, Toolbar1, panel, ZorvGrid1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    InitAlertColumns();
    connect(ZorvGrid1, &ZorvGridSP::dblClick, this, [this](int row) { OpenDocument(row); });
    connect(CombItem, &QComboBox::activated, this, [this](int) { CombItemClick(); });
    Guarded(QStringLiteral("装入"), [this] {
        // The login object is dereferenced below, so both tests are needed; without a login the
        // buttons keep the state they were built with.
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(isAp(m_sysId) ? QStringLiteral("Vou_AP_WAR") : QStringLiteral("Vou_AR_WAR"),
                               *globals().gLogin, Toolbar1);
        CTBCtrl1->Redraw();
    });
}

frmAlert::~frmAlert() = default;

frmAlert* frmAlert::openInstance() { return qobject_cast<frmAlert*>(FindForm(QStringLiteral("frmAlert"))); }

// Reuses the registered window, so there is one list at a time. Qt deletes it on close, so callers
// should fetch it again through here or openInstance instead of keeping the pointer.
frmAlert* frmAlert::instance()
{
    if (frmAlert* open = openInstance()) return open;
    auto* w = new frmAlert();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

LedgerSheet& frmAlert::sheet() const { return ZorvGrid1->sheet(); }

// There is no separate flag: ShowMe disables the tool bar while it fills the grid. Disabling the
// bar for another reason would also make closeEvent refuse to close.
bool frmAlert::loading() const { return !Toolbar1->isEnabled(); }

void frmAlert::InitAlertColumns()
{
    LedgerSheet& s = sheet();
    const int n = int(std::size(kAlertColumns));
    s.setCols(n);
    s.reset(1, 1, 2);
    for (int c = 0; c < n; ++c) {
        const Column& k = kAlertColumns[c];
        // The payables caption is used only where the table has one; the other columns fall back
        // to the shared text.
        s.setText(0, c, QString::fromUtf8(isAp(m_sysId) && k.ap ? k.ap : k.ar));
        s.setColumnLayout(c, k.width, k.align);
    }
    s.setGridFonts(QStringLiteral("宋体"), 9, QStringLiteral("宋体"), 9, 300);
    ZorvGrid1->layoutColumns();
}

// Runs the query for oAlert and rebuilds the whole grid. With bShowNull an empty result still
// shows the window; without it, an empty result returns false quietly. The failing returns go
// through fail, which restores the cursor and releases the claim that the dialog took.
bool frmAlert::ShowMe(bool bShowNull)
{
    const Session s = CurrentSession();
    const auto fail = [&] {
        QApplication::restoreOverrideCursor();
        clsTask().TaskEnd(m_sysId + kAlertClaim);
        return false;
    };
    if (!oAlert) return fail();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (bShowNull) {
        LblCaption->setText(QStringLiteral("正在装入报警单据信息，请稍侯..."));
        LblExch->setText(QStringLiteral("提前天数："));
    }
    // Lets the caption and cursor changes reach the screen before the query blocks the event loop.
    QCoreApplication::processEvents();
    const WaitRun wait(QStringLiteral("正在查询报警单据，请稍候..."), this);
    std::optional<RecordSet> rs = QueryAlerts(s, *oAlert);
    if (!rs) {
        SysMsgBox(QStringLiteral("报警查询出现异常，请与当地代理商或开发商联系！"), mb::Critical);
        if (bShowNull) LblCaption->clear();
        return fail();
    }
    if (rs->recordCount() == 0 && !bShowNull) return fail();
    txtexch->setText(QString::number(oAlert->iAlertDays));
    txtjzrq->setText(s.loginDate.toString(QStringLiteral("yyyy-MM-dd")));
    // From here until the bar is enabled again loading() is true, so events handled during the
    // fill cannot close the window under this method.
    Toolbar1->setEnabled(false);
    // CombItemClick returns at once while this is false, so filling the partner list cannot start
    // a second query.
    bReQuery = false;
    // Filled only while empty, so a run started from the list itself keeps the partner the user
    // has just picked.
    if (CombItem->count() == 0) Guarded(windowTitle(), [&] { FillItemCombo(s, CombItem, QStringLiteral("cDwCode"), QString()); });
    if (CombItem->currentIndex() < 0 && CombItem->count() > 0) CombItem->setCurrentIndex(0);
    bReQuery = true;
    lblTitle->setText(oAlert->iAlertType == 0 ? QStringLiteral("信用期报警单") : QStringLiteral("折扣期报警单"));

    LedgerSheet& g = sheet();
    g.setRedraw(false);
    g.reset(1, 1, 2);
    // Columns 9 to 13 are the rate and the four amounts; they get alignment 1 again after the
    // reset, at their present widths.
    for (int c = 9; c <= 13; ++c) g.setColumnLayout(c, g.colWidth(c), 1);
    Money sums[4];
    QSet<QString> currencies;
    const std::shared_ptr<PubSvc> pub = s.pub;
    // Both maps live for one run and save repeated look-ups: many rows share a partner or a
    // currency.
    QHash<QString, QString> levels;  // per partner
    QHash<QString, int> ratePlaces;  // per currency
    const auto rateText = [&ratePlaces](const QString& currency, double rate) {
        if (!ratePlaces.contains(currency)) ratePlaces.insert(currency, ExchRateDecimals(currency));
        return ExchRateText(rate, ratePlaces.value(currency));
    };
    for (int r = 0; r < rs->recordCount(); ++r) {
        const auto v = [&](const char* name) { return rs->at(r, QLatin1String(name)).value(); };
        const auto m = [&](const char* name) { return Money::fromVariant(v(name)); };
        QString item;
        // A document without an item code, or a session without pub, leaves the item cell blank.
        if (!v("cItemCode").isNull() && pub) item = pub->ItemName(v("cItem_Class").toString(), v("cItemCode").toString());
        QString level;
        // Without a credit line there is no alert level, and the test also keeps the division
        // below from dividing by zero.
        const Money line = m("iCreLine");
        if (!line.isZero()) {
            const QString partner = v("cDwCode").toString();
            if (!levels.contains(partner)) {
                QString text;
                Guarded(windowTitle(), [&] {
                    // The balance in the side's direction: payables count credit less debit.
                    Money balance = GetCusBalance(s, partner);
                    if (s.isAp()) balance = Money() - balance;
                    // The units cancel out, so the rate is the used share of the line: a balance
                    // of 8000 on a line of 10000 gives 0.8. A payables balance of -8000 has been
                    // turned to 8000 first.
                    text = GetAlarmRate(s, float(double(balance.units()) / double(line.units())));
                });
                // Stored even when the text stayed empty, so a partner is looked up once in a run.
                levels.insert(partner, text);
            }
            level = levels.value(partner);
        }
        // Foreign amount, foreign balance, local amount, local balance: the order of columns 10 to
        // 13, which the total row relies on.
        const Money amounts[4] = {m("iAmount_f"), m("iRAmount_f"), m("iAmount"), m("iRAmount")};
        for (int i = 0; i < 4; ++i) sums[i] = sums[i] + amounts[i];
        currencies.insert(v("cExch_Name").toString());
        const QStringList cells{v("cTypeName").toString(), v("cVouchID").toString(), dateCell(v("dVouchDate")),
                                v("cDwName").toString(), v("cDwAbbName").toString(), v("cDepName").toString(),
                                v("cPersonName").toString(), item, v("cExch_Name").toString(),
                                rateText(v("cExch_Name").toString(), v("iExchRate").toDouble()), AmountCell(amounts[0]),
                                AmountCell(amounts[1]), AmountCell(amounts[2]), AmountCell(amounts[3]),
                                v("cPayName").toString(), dateCell(v("dExpireDate")), v("cDigest").toString(), level};
        g.addItem(cells.join(QLatin1Char('\t')));
        // After each hundred rows the progress moves on; switching redraw on and off again lets
        // the rows added so far be painted.
        if ((r + 1) % 100 == 0) {
            // One statement reads them all: the rows are counted as they are shown.
            wait.progress()(r + 1, rs->recordCount(), QStringLiteral("正在装入报警单据"));
            g.setRedraw(true);
            g.setRedraw(false);
            QCoreApplication::processEvents();
        }
    }
    // Row 0 is the header, so an empty result gets no total row.
    if (g.rows() > 1) {
        QStringList total(18);
        total[0] = QStringLiteral("合计");
        // Foreign amounts add up only within one currency.
        for (int i = currencies.size() > 1 ? 2 : 0; i < 4; ++i) total[10 + i] = AmountCell(sums[i]);
        g.addItem(total.join(QLatin1Char('\t')));
    }
    g.setRedraw(true);
    ZorvGrid1->layoutColumns();
    LblCaption->clear();
    Toolbar1->setEnabled(true);
    // Only a window not yet visible is shown and maximized; a repeated query leaves the size the
    // user has chosen.
    if (!isVisible()) {
        ShowModeless(this);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    raise();
    QApplication::restoreOverrideCursor();
    return true;
}

// Sets both ends of the partner range to the picked code, which replaces the range from the dialog
// and leaves the other conditions alone. An empty result is shown too, so the user can pick
// another partner.
void frmAlert::CombItemClick()
{
    if (!bReQuery || !oAlert) return;
    const QString entry = CombItem->currentText();
    const QString code = entry == kAll ? QString() : GetCodePart(entry);
    oAlert->cDwCode1 = oAlert->cDwCode2 = AlertLiteral(code);
    ShowMe(true);
}

void frmAlert::OpenDocument(int row)
{
    const LedgerSheet& g = sheet();
    if (row < 0) row = g.Row();
    // Row 0 is the header and rows() lies past the end. The total row passes this test but has no
    // document number, so the next check stops it.
    if (row < 1 || row >= g.rows()) return;
    const QString number = g.text(row, 1).trimmed();
    if (number.isEmpty()) return;
    Guarded(QStringLiteral("单据"), [&] {
        // Column 0 shows the type's name, so it is translated before the viewer is asked for the
        // document.
        const QString type = GetVouchTypeName(g.text(row, 0), 1);
        OpenViewedDocument(m_sysId, type, number);
    });
}

QString frmAlert::headerXml() const
{
    // Uses the labels and values on screen, so the print names the partner filter in force. The
    // colon is added only to LblItem, because the other two captions already end in one.
    return PrintHeaderXml({{LblItem->text() + QStringLiteral("："), QStringLiteral("0,200"), QStringLiteral("800"), CombItem->currentText()},
                           {LblExch->text(), QStringLiteral("800,200"), QStringLiteral("400"), txtexch->text()},
                           {LblRQ->text(), QStringLiteral("1200,200"), QStringLiteral("400"), txtjzrq->text()}});
}

// Created on first use and kept for the window's life. Format changes are stored under the same
// module id that printGrid loads from, so the two ids must stay equal.
print::PrintControl& frmAlert::PrintControl1()
{
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_Alert_")));
    }
    return *m_print;
}

void frmAlert::printGrid(int mode)
{
    if (sheet().rows() <= 1) return;
    PrintGrid(mode, sheet(), PrintControl1(), lblTitle->text(), this, QVariant(), QVariant(),
              LoadPrnFormat(PrnModuleId(QStringLiteral("_Alert_"))), headerXml());
}

void frmAlert::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    // The print keys are tried first; a negative mode means the key is none of them and the chain
    // goes on.
    if (const int mode = printMode(k); mode >= 0) Guarded(QStringLiteral("打印"), [&] { printGrid(mode); });
    else if (k == QLatin1String("tb_find")) ShowModal(frmAlertTJ::instance());
    else if (k == QLatin1String("tb_vouch")) OpenDocument();
    else if (k == QLatin1String("tb_help")) ShowHelp(this, property("HelpContextID").toLongLong());
    else if (k == QLatin1String("tb_exit")) close();
}

void frmAlert::keyPressEvent(QKeyEvent* event)
{
    if (!resultListKey(event, [this](const QString& k) { return button(k); }, [this](const QString& k) { ButtonClick(k); }))
        QWidget::keyPressEvent(event);
}

void frmAlert::closeEvent(QCloseEvent* event)
{
    if (loading()) {
        event->ignore();
        return;
    }
    // The condition must go before the dialog is unloaded: frmAlertTJ::closeEvent refuses to
    // close, and just hides, while a visible list still holds one.
    oAlert.reset();
    if (frmAlertTJ* d = frmAlertTJ::openInstance()) UnloadForm(d);
    if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kAlertClaim);
    QWidget::closeEvent(event);
}

}  // namespace arap
