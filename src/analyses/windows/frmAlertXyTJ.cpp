/*
 * Collects the conditions for the credit alert list and starts the query. The constructor fills
 * the boxes with defaults from the session; cmdOkClick checks them, builds a condition, hands it
 * to the list window, takes the claim and then has the list load itself. After a successful claim
 * the dialog is hidden and not closed, so its entries are still there when the list's filter
 * button opens it again. The list unloads it when it closes.
 */
#include "analyses/windows/frmAlertXyTJ.h"

#include "analyses/windows/AlertWindowKit.h"
#include "analyses/windows/frmAlertXy.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/gl/ZzPub.h"
#include "platform/print/PrintControl.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/clsTask.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/LedgerSheet.h"
#include "shell/MessageBox.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/ZorvGridSP.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

frmAlertXyTJ::frmAlertXyTJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAlertXyTJ"));
    setWindowTitle(QStringLiteral("信用预警条件"));
    m_sysId = sysIdNow();
    const bool ap = isAp(m_sysId);
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", ap ? 99300015 : 99350015);
    txtCreditRate = box(this, "txtCreditRate", 20);
    // Admits digits with at most one decimal point, so no sign can be typed. An empty box is
    // possible and is read as 0 on confirmation.
    txtCreditRate->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), txtCreditRate));
    chkZeroCredit = NewFilterCheck("chkZeroCredit", "包含信用额度为零", this);
    lblDwName = label(this, "lblDwName", partnerWord(m_sysId));
    txtDwCode1 = box(this, "txtDwCode1", 100, QStringLiteral("'\"|&*"));
    txtDwCode2 = box(this, "txtDwCode2", 100, QStringLiteral("'\"|&*"));
    cmdDw1 = NewReferButton("cmdDw1", this);
    cmdDw2 = NewReferButton("cmdDw2", this);
    CboExchName = NewFilterList("CboExchName", this);
    txtDate = box(this, "txtDate", 10);
    cmdDate = NewReferButton("cmdDate", this);
    chkUnAudited = NewFilterCheck("chkUnAudited", "包含未审核单据", this);
    chkYZD = NewFilterCheck("chkYZD", "已制单", this);
    chkWZD = NewFilterCheck("chkWZD", "未制单", this);
    cmdOk = new QPushButton(QStringLiteral("确定"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("提前比率"), this), 0, 0);
    grid->addWidget(txtCreditRate, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 0, 2);
    grid->addWidget(chkZeroCredit, 0, 4);
    grid->addWidget(lblDwName, 1, 0);
    grid->addWidget(txtDwCode1, 1, 1);
    grid->addWidget(cmdDw1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("—"), this), 1, 3);
    grid->addWidget(txtDwCode2, 1, 4);
    grid->addWidget(cmdDw2, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("币种"), this), 2, 0);
    grid->addWidget(CboExchName, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("截至日期"), this), 2, 3);
    grid->addWidget(txtDate, 2, 4);
    grid->addWidget(cmdDate, 2, 5);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkUnAudited);
    checks->addWidget(chkYZD);
    checks->addWidget(chkWZD);
    checks->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(checks);
    layout->addLayout(buttons);

    // Without a current session an empty one stands in, so the dialog still opens: rate 0, zero
    // credit ticked, no currency names and no date.
    const Session s = HasCurrentSession() ? CurrentSession() : Session();
    txtCreditRate->setText(s.sysInfo ? QString::number(s.sysInfo->CreditRate(), 'g', 15) : QStringLiteral("0"));
    // An even setting ticks the box: 2 does, 1 does not. Without system settings 2 is assumed.
    chkZeroCredit->setChecked((s.sysInfo ? s.sysInfo->CreditAlertRefer() : 2) % 2 == 0);
    if (s.pub) Guarded(QStringLiteral("币种"), [&] { CboExchName->addItems(s.pub->CurrencyNames()); });
    // The blank entry goes in front of the names, so index 0 and -1 both mean no currency chosen
    // and real currencies start at 1. cmdOkClick relies on this.
    CboExchName->insertItem(0, QString());
    CboExchName->setCurrentIndex(-1);
    txtDate->setText(s.loginDate.isValid() ? s.loginDate.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    chkWZD->setChecked(false);
    chkYZD->setChecked(true);

    const int partnerKind = ap ? kReferVendors : kReferCustomers;
    connect(cmdDw1, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode1, partnerKind); });
    connect(cmdDw2, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode2, partnerKind); });
    connect(cmdDate, &QToolButton::clicked, this, [this] { ReferDate(txtDate); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOkClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    // Needed for eventFilter to see F2 in these three boxes.
    for (QLineEdit* e : {txtDwCode1, txtDwCode2, txtDate}) e->installEventFilter(this);
}

frmAlertXyTJ* frmAlertXyTJ::openInstance() { return qobject_cast<frmAlertXyTJ*>(FindForm(QStringLiteral("frmAlertXyTJ"))); }

frmAlertXyTJ* frmAlertXyTJ::instance()
{
    // Finds a dialog that was merely hidden as well, which brings back the previous entries. After
    // a cancel the dialog has been deleted and a new one starts with the defaults.
    if (frmAlertXyTJ* open = openInstance()) return open;
    auto* d = new frmAlertXyTJ();
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(d);
    return d;
}

bool frmAlertXyTJ::eventFilter(QObject* watched, QEvent* event)
{
    if (PressButtonOnF2(watched, event, {{txtDwCode1, cmdDw1}, {txtDwCode2, cmdDw2}, {txtDate, cmdDate}})) return true;
    return QDialog::eventFilter(watched, event);
}

// Returns false, with the dialog left open, when a code, the date or the claim is refused.
// Otherwise it returns true, whatever the list's own loading returned.
bool frmAlertXyTJ::cmdOkClick()
{
    // Keeps a second click from starting another run while events are handled further down; every
    // exit goes through done, which enables the button again.
    cmdOk->setEnabled(false);
    const auto done = [this](bool result) {
        cmdOk->setEnabled(true);
        return result;
    };
    const Session s = CurrentSession();
    for (QLineEdit* b : {txtDwCode1, txtDwCode2})
        if (!CheckArchiveBox(b, PubSvc::Archive::Unit, partnerWord(m_sysId) + QStringLiteral("非法！"))) return done(false);
    // An empty date is allowed; the list then shows the login date as its cut-off.
    if (!txtDate->text().trimmed().isEmpty()) {
        const QString d = CheckDateText(txtDate->text(), false);
        if (d.isEmpty()) return done(refuse(QStringLiteral("日期非法！"), txtDate));
        // The box is rewritten in the uniform form, because its text goes into the condition
        // below.
        txtDate->setText(isoDate(d));
    }
    CreditAlertCondition c = CreditAlertCondition::forSession(s);
    c.cDwCode1 = txtDwCode1->text().trimmed();
    c.cDwCode2 = txtDwCode2->text().trimmed();
    // Swaps a range entered backwards, so "B02" to "A01" is queried as "A01" to "B02". A range
    // with one end empty stays open on that side and is not touched.
    if (!c.cDwCode1.isEmpty() && !c.cDwCode2.isEmpty() && c.cDwCode1 > c.cDwCode2) std::swap(c.cDwCode1, c.cDwCode2);
    if (CboExchName->currentIndex() > 0) c.cExchName = CboExchName->currentText();
    c.cFlag = m_sysId;
    c.dDate = txtDate->text().trimmed();
    // Passed on in percent, so 10 means ten percent; the list prints it with the sign added and
    // does no scaling.
    c.fCreditRate = txtCreditRate->text().trimmed().toDouble();
    // A bit for each box: 1 for vouchers made, 2 for not made, 3 for both and 0 for neither. The
    // defaults give 1.
    c.iBill = (chkYZD->isChecked() ? 1 : 0) + (chkWZD->isChecked() ? 2 : 0);
    // Bit 1 is set in any case, and unaudited documents add 2, so the value is 1 or 3.
    c.iCheck = 1 + 2 * (chkUnAudited->isChecked() ? 1 : 0);
    c.iZeroCredit = chkZeroCredit->isChecked() ? 1 : 0;
    // Recorded before the claim is tried, so it is kept even when the claim is refused.
    m_last = c;
    frmAlertXy* list = frmAlertXy::instance();
    list->oAlert = c;
    clsTask task;
    // The list may still hold the claim from an earlier confirmation; it is given back first so
    // that a repeated search does not run into it.
    task.TaskEnd(m_sysId + kCreditClaim);
    if (!task.TaskBegin(m_sysId + kCreditClaim)) return done(false);
    // Hidden and not closed, because closing would delete the dialog while this method is still
    // running. Handling events then clears it from the screen before the query starts.
    hide();
    QCoreApplication::processEvents();
    // True shows the list even when nothing was found, so the user sees an empty result and not
    // just a vanished dialog.
    list->ShowMe(true);
    return done(true);
}

}  // namespace arap
