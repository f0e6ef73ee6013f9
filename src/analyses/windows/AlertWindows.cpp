#include "analyses/windows/AlertWindows.h"

#include "analyses/windows/ResultKeys.h"

#include "ledgers/BalanceDir.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/db/Money.h"
#include "platform/docsvc/PartnerCredit.h"
#include "platform/gl/ZzPub.h"
#include "platform/print/PrintControl.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/text/ByteText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ToolBarButtons.h"
#include "queries/VerifyDetailServer.h"
#include "shell/windows/RateText.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/GridPrint.h"
#include "shell/LedgerSheet.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/Refer.h"
#include "shell/RsHelpers.h"
#include "shell/clsTask.h"
#include "shell/windows/FilterBoxes.h"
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
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

const QString kAlertClaim = QStringLiteral("060105");
const QString kCreditClaim = QStringLiteral("060106");
const QString kAll = QStringLiteral("全部");

QString sysIdNow() { return hasGlobals() && !globals().sysId.isEmpty() ? globals().sysId : QStringLiteral("AR"); }
bool isAp(const QString& sysId) { return sysId == QLatin1String("AP"); }
QString partnerWord(const QString& sysId) { return isAp(sysId) ? QStringLiteral("供应商") : QStringLiteral("客户"); }

// A box of at most `length` characters refusing the characters given.
QLineEdit* box(QWidget* parent, const char* name, int length, const QString& refused = QString())
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    if (!refused.isEmpty())
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[^%1]*").arg(QRegularExpression::escape(refused))), e));
    return e;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QToolBar* addButtons(QWidget* window, QHash<QString, QAction*>& buttons, std::span<const ToolBarButton> table,
                     const std::function<void(const QString&)>& click)
{
    auto* bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    buttons = AddToolBarButtons(bar, table, click);
    return bar;
}

// The header panel's layout shared by the two lists.
QWidget* headerPanel(QWidget* window, QLabel* caption, QLabel* title, const QList<QWidget*>& second)
{
    auto* panel = new QWidget(window);
    panel->setObjectName(QStringLiteral("Picture1"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(0xE5E5E5));  // 15066597
    panel->setPalette(pal);
    title->setFont(QFont(QStringLiteral("宋体"), 14));
    title->setAlignment(Qt::AlignCenter);
    QPalette blue = caption->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    caption->setPalette(blue);
    auto* top = new QHBoxLayout;
    top->addWidget(caption);
    top->addStretch(1);
    top->addWidget(title);
    top->addStretch(1);
    auto* row = new QHBoxLayout;
    for (QWidget* w : second) {
        if (w) row->addWidget(w);
        else row->addStretch(1);
    }
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(top);
    layout->addLayout(row);
    return panel;
}

void layoutWindow(QWidget* window, QToolBar* bar, QWidget* panel, QWidget* grid)
{
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(panel);
    layout->addWidget(grid, 1);
}

bool refuse(const QString& text, QWidget* focus)
{
    SysMsgBox(text, mb::Information);
    if (focus && focus->isEnabled()) focus->setFocus();
    return false;
}

std::shared_ptr<ZzPub> zzPub() { return hasGlobals() ? globals().gZzPub : nullptr; }

// A date box's text as the condition's literal date ("yyyy-MM-dd").
QString isoDate(const QString& checked) { return QString(checked).replace(QLatin1Char('/'), QLatin1Char('-')); }

// Runs a print, preview or output key; true when the key was one.
int printMode(const QString& k)
{
    if (k == QLatin1String("tb_print")) return 0;
    if (k == QLatin1String("tb_view")) return 1;
    if (k == QLatin1String("tb_out")) return 2;
    return -1;
}


}  // namespace

// ------------------------------------------------------------- frmAlertTJ

frmAlertTJ::frmAlertTJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAlertTJ"));
    setWindowTitle(QStringLiteral("报警查询条件"));
    m_sysId = sysIdNow();
    const bool ap = isAp(m_sysId);
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", ap ? 99300014 : 99350014);
    const QString partnerRefused = QStringLiteral("'\"|&*%");
    optXy = new QRadioButton(QStringLiteral("信用期"), this);
    optXy->setObjectName(QStringLiteral("optXy"));
    opyZk = new QRadioButton(QStringLiteral("折扣期"), this);
    opyZk->setObjectName(QStringLiteral("opyZk"));
    txtAlertDays = box(this, "txtAlertDays", 5);
    txtAlertDays->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtAlertDays));
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(0, 32767);
    txtDwCode1 = box(this, "txtDwCode1", 60, partnerRefused);
    txtDwCode2 = box(this, "txtDwCode2", 60, partnerRefused);
    cmdDw1 = NewReferButton("cmdDw1", this);
    cmdDw2 = NewReferButton("cmdDw2", this);
    CboVouchName = NewFilterList("CboVouchName", this);
    cboVouchType = NewFilterList("cboVouchType", this);
    txtVouchID1 = box(this, "txtVouchID1", 20, QStringLiteral("'\"|& "));
    txtVouchID2 = box(this, "txtVouchID2", 20, QStringLiteral("'\"|& "));
    txtVouchDate1 = box(this, "txtVouchDate1", 10);
    txtVouchDate2 = box(this, "txtVouchDate2", 10);
    cmdVDate1 = NewReferButton("cmdVDate1", this);
    cmdVDate2 = NewReferButton("cmdVDate2", this);
    txtRegDate1 = box(this, "txtRegDate1", 10);
    txtRegDate2 = box(this, "txtRegDate2", 10);
    cmdRDate1 = NewReferButton("cmdRDate1", this);
    cmdRDate2 = NewReferButton("cmdRDate2", this);
    txtJE1 = box(this, "txtJE1", 20);
    txtJE2 = box(this, "txtJE2", 20);
    txtYE1 = box(this, "txtYE1", 20);
    txtYE2 = box(this, "txtYE2", 20);
    txtDep = box(this, "txtDep", 30, partnerRefused);
    cmdDep = NewReferButton("cmdDep", this);
    txtPsn = box(this, "txtPsn", 30, partnerRefused);
    cmdPsn = NewReferButton("cmdPsn", this);
    txtCode = box(this, "txtCode", 15, partnerRefused);
    cmdKm = NewReferButton("cmdKm", this);
    txtItem = box(this, "txtItem", 60, QStringLiteral("'\"|&*"));
    cmdXm = NewReferButton("cmdXm", this);
    cboExchName = NewFilterList("cboExchName", this);
    chkChecked = NewFilterCheck("chkChecked", "已审核", this);
    chkNoCheck = NewFilterCheck("chkNoCheck", "未审核", this);
    chkYZD = NewFilterCheck("chkYZD", "已制单", this);
    chkWZD = NewFilterCheck("chkWZD", "未制单", this);
    cmdOK = new QPushButton(QStringLiteral("确 认"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取 消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Label3 = label(this, "Label3", ap ? QStringLiteral("供 应 商") : QStringLiteral("客    户"));

    auto* grid = new QGridLayout;
    auto* kind = new QHBoxLayout;
    kind->addWidget(optXy);
    kind->addWidget(opyZk);
    kind->addStretch(1);
    kind->addWidget(new QLabel(QStringLiteral("提 前 期"), this));
    kind->addWidget(txtAlertDays);
    kind->addWidget(UpDown1);
    int row = 0;
    const auto pair = [&](QWidget* caption, QWidget* a, QWidget* ab, QWidget* b, QWidget* bb) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(a, row, 1);
        if (ab) grid->addWidget(ab, row, 2);
        if (b) {
            grid->addWidget(new QLabel(QStringLiteral("—"), this), row, 3);
            grid->addWidget(b, row, 4);
            if (bb) grid->addWidget(bb, row, 5);
        }
        ++row;
    };
    const auto cap = [&](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    pair(Label3, txtDwCode1, cmdDw1, txtDwCode2, cmdDw2);
    pair(cap("单据名称"), CboVouchName, nullptr, nullptr, nullptr);
    grid->addWidget(cap("单据类型"), row - 1, 3);
    grid->addWidget(cboVouchType, row - 1, 4);
    pair(cap("单据编号"), txtVouchID1, nullptr, txtVouchID2, nullptr);
    pair(cap("单据日期"), txtVouchDate1, cmdVDate1, txtVouchDate2, cmdVDate2);
    pair(cap("审核日期"), txtRegDate1, cmdRDate1, txtRegDate2, cmdRDate2);
    pair(cap("金    额"), txtJE1, nullptr, txtJE2, nullptr);
    pair(cap("余    额"), txtYE1, nullptr, txtYE2, nullptr);
    pair(cap("部    门"), txtDep, cmdDep, nullptr, nullptr);
    grid->addWidget(cap("业 务 员"), row - 1, 3);
    grid->addWidget(txtPsn, row - 1, 4);
    grid->addWidget(cmdPsn, row - 1, 5);
    pair(cap("科    目"), txtCode, cmdKm, nullptr, nullptr);
    grid->addWidget(cap("项    目"), row - 1, 3);
    grid->addWidget(txtItem, row - 1, 4);
    grid->addWidget(cmdXm, row - 1, 5);
    pair(cap("币    种"), cboExchName, nullptr, nullptr, nullptr);
    auto* checks = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(chkChecked), static_cast<QWidget*>(chkNoCheck),
                       static_cast<QWidget*>(chkYZD), static_cast<QWidget*>(chkWZD)})
        checks->addWidget(w);
    checks->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(kind);
    layout->addLayout(grid);
    layout->addLayout(checks);
    layout->addLayout(buttons);

    // Load.
    const Session s = HasCurrentSession() ? CurrentSession() : Session();
    const int alertType = s.sysInfo ? s.sysInfo->AlertType() : 2;
    (alertType % 2 == 0 ? optXy : opyZk)->setChecked(true);
    const int days = s.sysInfo ? s.sysInfo->AlertDays() : 0;
    UpDown1->setValue(days);
    txtAlertDays->setText(days ? QString::number(days) : QString());
    chkChecked->setChecked(true);
    chkNoCheck->setChecked(false);
    chkYZD->setChecked(true);
    chkWZD->setChecked(true);
    CboVouchName->addItems({kAll, ap ? QStringLiteral("采购发票") : QStringLiteral("销售发票"),
                            ap ? QStringLiteral("应付单") : QStringLiteral("应收单"), QStringLiteral("合同结算单")});
    CboVouchName->setCurrentIndex(0);
    CboVouchNameClick();
    cboExchName->addItem(kAll);
    if (s.pub) Guarded(QStringLiteral("币种"), [&] { cboExchName->addItems(s.pub->CurrencyNames()); });
    cboExchName->setCurrentIndex(0);
    txtItem->setEnabled(false);
    cmdXm->setEnabled(false);

    connect(UpDown1, &QSpinBox::valueChanged, this,
            [this](int v) { txtAlertDays->setText(v ? QString::number(v) : QString()); });
    connect(txtAlertDays, &QLineEdit::textEdited, this, [this](const QString& t) { UpDown1->setValue(t.toInt()); });
    connect(CboVouchName, &QComboBox::activated, this, [this](int) { CboVouchNameClick(); });
    const int partnerKind = ap ? kReferVendors : kReferCustomers;
    connect(cmdDw1, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode1, partnerKind); });
    connect(cmdDw2, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode2, partnerKind); });
    connect(cmdDep, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtDep, kReferDepartments); });
    connect(cmdPsn, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtPsn, kReferPersons); });
    connect(cmdKm, &QToolButton::clicked, this, [this] {
        ReferArchiveBox(txtCode, kReferAccounts);
        txtCodeLostFocus();
    });
    connect(cmdXm, &QToolButton::clicked, this, [this] {
        const QString cls = itemClass();
        if (cls.isEmpty()) return;
        Guarded(windowTitle(), [&] {
            QString text = txtItem->text();
            if (ReferItem(cls, text)) txtItem->setText(text);
        });
        txtItem->setFocus();
    });
    for (auto [b, e] : {std::pair{cmdVDate1, txtVouchDate1}, std::pair{cmdVDate2, txtVouchDate2},
                        std::pair{cmdRDate1, txtRegDate1}, std::pair{cmdRDate2, txtRegDate2}})
        connect(b, &QToolButton::clicked, this, [e] { ReferDate(e); });
    for (QCheckBox* c : {chkChecked, chkNoCheck, chkYZD, chkWZD})
        connect(c, &QCheckBox::clicked, this, [this, c] { statusClicked(c); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
}

frmAlertTJ* frmAlertTJ::openInstance() { return qobject_cast<frmAlertTJ*>(FindForm(QStringLiteral("frmAlertTJ"))); }

frmAlertTJ* frmAlertTJ::instance()
{
    if (frmAlertTJ* open = openInstance()) return open;
    auto* d = new frmAlertTJ();
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(d);
    return d;
}

bool frmAlertTJ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == txtCode) txtCodeLostFocus();
    if (PressButtonOnF2(watched, event,
                        {{txtDwCode1, cmdDw1}, {txtDwCode2, cmdDw2}, {txtVouchDate1, cmdVDate1}, {txtVouchDate2, cmdVDate2},
                         {txtRegDate1, cmdRDate1}, {txtRegDate2, cmdRDate2}, {txtDep, cmdDep}, {txtPsn, cmdPsn},
                         {txtCode, cmdKm}, {txtItem, cmdXm}}))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmAlertTJ::CboVouchNameClick()
{
    cboVouchType->clear();
    cboVouchType->addItem(kAll);
    cboVouchType->setEnabled(true);
    const QString name = CboVouchName->currentText();
    const QString letter = m_sysId.right(1);
    const auto add = [&](std::initializer_list<const char*> codes) {
        for (const char* c : codes) {
            const QString code = QLatin1String(c);
            QString typeName;
            Guarded(windowTitle(), [&] { typeName = GetVouchTypeName(code, 0); });
            cboVouchType->addItem(code + QLatin1Char(' ') + typeName);
        }
    };
    if (name == kAll) {
        cboVouchType->setEnabled(false);
    } else if (name == QStringLiteral("销售发票")) {
        add({"26", "27", "28", "29"});
    } else if (name == QStringLiteral("采购发票")) {
        add({"01", "02", "03", "04", "05", "06"});
    } else if (name == QStringLiteral("应收单") || name == QStringLiteral("应付单")) {
        if (HasCurrentSession() && CurrentSession().db) {
            Guarded(windowTitle(), [&] {
                const RecordSet rs = CurrentSession().db->query(
                    QStringLiteral("SELECT cTypeCode, cTypeName FROM Ap_VouchType WHERE cTypeCode LIKE ? ORDER BY cTypeCode"),
                    {letter + QLatin1Char('%')});
                for (int r = 0; r < rs.recordCount(); ++r)
                    cboVouchType->addItem(rs.at(r, 0).toString() + QLatin1Char(' ') + rs.at(r, 1).toString());
            });
        }
    }
    cboVouchType->setCurrentIndex(0);
}

QString frmAlertTJ::itemClass() const
{
    const QString code = txtCode->text().trimmed();
    const std::shared_ptr<ZzPub> zz = zzPub();
    if (code.isEmpty() || !zz) return {};
    QString cls;
    Guarded(QStringLiteral("科目"), [&] { cls = zz->kmCodeToProperty(code, 19).toString().trimmed(); });
    return cls;
}

void frmAlertTJ::txtCodeLostFocus()
{
    const bool classed = !itemClass().isEmpty();
    txtItem->setEnabled(classed);
    cmdXm->setEnabled(classed);
    if (!classed) txtItem->clear();
}

// At least one box of each pair stays ticked, and a voucher is never
// asked of unaudited documents alone.
void frmAlertTJ::statusClicked(QCheckBox* c)
{
    if (m_coupling) return;
    m_coupling = true;
    const bool on = c->isChecked();
    if (c == chkNoCheck && !on) chkChecked->setChecked(true);
    if (c == chkChecked && !on) {
        chkNoCheck->setChecked(true);
        chkYZD->setChecked(false);
        chkWZD->setChecked(true);
    }
    if (c == chkYZD && on) chkChecked->setChecked(true);
    if (c == chkYZD && !on) chkWZD->setChecked(true);
    if (c == chkWZD && !on) {
        chkYZD->setChecked(true);
        chkChecked->setChecked(true);
        chkNoCheck->setChecked(false);
    }
    m_coupling = false;
}

bool frmAlertTJ::cmdOKClick()
{
    cmdOK->setEnabled(false);
    const auto done = [this](bool result) {
        cmdOK->setEnabled(true);
        return result;
    };
    const Session s = CurrentSession();
    const QString word = partnerWord(m_sysId);
    // Checks and translations, each box in turn.
    for (QLineEdit* b : {txtDwCode1, txtDwCode2})
        if (!CheckArchiveBox(b, PubSvc::Archive::Unit, word + QStringLiteral("非法！"))) return done(false);
    for (QLineEdit* b : {txtVouchDate1, txtVouchDate2, txtRegDate1, txtRegDate2}) {
        if (b->text().trimmed().isEmpty()) continue;
        const QString d = CheckDateText(b->text(), false);
        if (d.isEmpty()) return done(refuse(QStringLiteral("日期非法！"), b));
        b->setText(d);
    }
    for (QLineEdit* b : {txtJE1, txtJE2, txtYE1, txtYE2})
        if (!b->text().trimmed().isEmpty() && !IsAmount(b->text().trimmed())) return done(refuse(QStringLiteral("金额不合法！"), b));
    if (!CheckArchiveBox(txtDep, PubSvc::Archive::Department, QStringLiteral("部门非法！"))) return done(false);
    const std::shared_ptr<ZzPub> zz = zzPub();
    const auto translate = [&](QLineEdit* b, const std::function<QString(const QString&)>& f, const char* message) {
        const QString typed = b->text().trimmed();
        if (typed.isEmpty()) return true;
        QString code;
        Guarded(windowTitle(), [&] { code = f(typed); });
        if (code.isEmpty()) return refuse(QString::fromUtf8(message), b);
        b->setText(code);
        return true;
    };
    if (!translate(txtPsn, [&](const QString& t) { return zz ? zz->ZyCheck(t) : QString(); }, "业务员非法！")) return done(false);
    if (!translate(txtCode, [&](const QString& t) { return zz ? zz->kmCheck(t, 2) : QString(); }, "科目非法！")) return done(false);
    const QString cls = itemClass();
    if (!translate(txtItem, [&](const QString& t) {
            if (cls.isEmpty() || !s.pub) return QString();
            const auto item = s.pub->ItemOf(cls, t);
            return item ? item->first : QString();
        }, "项目非法！"))
        return done(false);

    // The record.
    AlertCondition c = AlertCondition::forSession(s);
    c.iAlertType = optXy->isChecked() ? 0 : 1;
    c.iAlertDays = UpDown1->value();
    if (cboExchName->currentIndex() > 0) c.cExchName = AlertLiteral(cboExchName->currentText());
    const auto lit = [](QLineEdit* b, QString& into) {
        if (!b->text().trimmed().isEmpty()) into = AlertLiteral(b->text().trimmed());
    };
    lit(txtDwCode1, c.cDwCode1);
    lit(txtDwCode2, c.cDwCode2);
    if (!txtDwCode1->text().trimmed().isEmpty() && !txtDwCode2->text().trimmed().isEmpty()
        && txtDwCode1->text().trimmed() > txtDwCode2->text().trimmed())
        std::swap(c.cDwCode1, c.cDwCode2);
    const int name = CboVouchName->currentIndex();
    if (name == 1) c.cVouchClass = isAp(m_sysId) ? QStringLiteral("'0'") : QStringLiteral("'2'");
    if (name == 2) c.cVouchClass = isAp(m_sysId) ? QStringLiteral("'P'") : QStringLiteral("'R'");
    if (cboVouchType->currentIndex() > 0) c.cVouchType = AlertLiteral(GetCodePart(cboVouchType->currentText()));
    if (name == 3) c.cVouchType = QStringLiteral("'60'");
    lit(txtVouchID1, c.cVouchID1);
    lit(txtVouchID2, c.cVouchID2);
    for (auto [b, into] : {std::pair{txtVouchDate1, &c.dVouchDate1}, std::pair{txtVouchDate2, &c.dVouchDate2},
                           std::pair{txtRegDate1, &c.dRegDate1}, std::pair{txtRegDate2, &c.dRegDate2}})
        if (!b->text().trimmed().isEmpty()) *into = AlertLiteral(isoDate(b->text().trimmed()));
    lit(txtDep, c.cDepCode);
    lit(txtPsn, c.cPersonCode);
    lit(txtCode, c.cCode);
    lit(txtItem, c.cItemCode);
    for (auto [b, into] : {std::pair{txtJE1, &c.iAmount1}, std::pair{txtJE2, &c.iAmount2}, std::pair{txtYE1, &c.iRAmount1},
                           std::pair{txtYE2, &c.iRAmount2}})
        if (!b->text().trimmed().isEmpty())
            if (const std::optional<Money> m = readAmount(b->text().trimmed())) *into = m->toString(4).remove(QLatin1Char(','));
    c.iBill = (chkYZD->isChecked() ? 1 : 0) + (chkWZD->isChecked() ? 2 : 0);
    c.iCheck = (chkChecked->isChecked() ? 1 : 0) + (chkNoCheck->isChecked() ? 2 : 0);
    m_last = c;
    frmAlert* list = frmAlert::instance();
    list->oAlert = c;

    clsTask task;
    task.TaskEnd(m_sysId + kAlertClaim);
    if (!task.TaskBegin(m_sysId + kAlertClaim)) return done(false);
    hide();
    QCoreApplication::processEvents();
    list->ShowMe(true);
    return done(true);
}

void frmAlertTJ::cmdCancelClick() { close(); }

void frmAlertTJ::closeEvent(QCloseEvent* event)
{
    const bool open = ActivateForm(QStringLiteral("frmAlert"));
    const frmAlert* list = frmAlert::openInstance();
    // A list that never showed (a failed load) keeps no condition alive.
    if (open && list && list->isVisible() && list->oAlert) {
        event->ignore();
        hide();
        return;
    }
    if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kAlertClaim);
    if (list && !list->isVisible()) UnloadForm(const_cast<frmAlert*>(list));
    QDialog::closeEvent(event);
}

// --------------------------------------------------------------- frmAlert

namespace {

const ToolBarButton kAlertButtons[] = {{"TB_Print", "打印"}, {"TB_View", "预览"}, {"TB_Out", "输出"}, {"", ""},
                                       {"TB_Find", "过滤"},  {"TB_Vouch", "单据"}, {"", ""},          {"TB_Help", "帮助"},
                                       {"TB_Exit", "退出"}};

struct Column {
    const char* ar;
    const char* ap;
    int width;
    int align;
};
const Column kAlertColumns[] = {
    {"单据类型", nullptr, 1000, 0}, {"单据编号", nullptr, 1200, 0}, {"单据日期", nullptr, 1000, 0},
    {"客户", "供应商", 1600, 0},    {"客户简称", "供应商简称", 1000, 0}, {"部门", nullptr, 1000, 0},
    {"业务员", nullptr, 800, 0},    {"项目", nullptr, 800, 0},       {"币种", nullptr, 800, 0},
    {"汇率", nullptr, 1200, 1},     {"原币金额", nullptr, 1400, 1},  {"原币余额", nullptr, 1400, 1},
    {"本币金额", nullptr, 1400, 1}, {"本币余额", nullptr, 1400, 1},  {"付款条件", nullptr, 1200, 0},
    {"到期日", nullptr, 1000, 0},   {"备注", nullptr, 1000, 0},      {"报警级别", nullptr, 800, 0},
};

QString dateCell(const QVariant& v) { return v.isNull() ? QString() : v.toString().left(10); }

}  // namespace

frmAlert::frmAlert(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAlert"));
    setWindowTitle(QStringLiteral("报警单"));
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
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(isAp(m_sysId) ? QStringLiteral("Vou_AP_WAR") : QStringLiteral("Vou_AR_WAR"),
                               *globals().gLogin, Toolbar1);
        CTBCtrl1->Redraw();
    });
}

frmAlert::~frmAlert() = default;

frmAlert* frmAlert::openInstance() { return qobject_cast<frmAlert*>(FindForm(QStringLiteral("frmAlert"))); }

frmAlert* frmAlert::instance()
{
    if (frmAlert* open = openInstance()) return open;
    auto* w = new frmAlert();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

LedgerSheet& frmAlert::sheet() const { return ZorvGrid1->sheet(); }

bool frmAlert::loading() const { return !Toolbar1->isEnabled(); }

void frmAlert::InitAlertColumns()
{
    LedgerSheet& s = sheet();
    const int n = int(std::size(kAlertColumns));
    s.setCols(n);
    s.reset(1, 1, 2);
    for (int c = 0; c < n; ++c) {
        const Column& k = kAlertColumns[c];
        s.setText(0, c, QString::fromUtf8(isAp(m_sysId) && k.ap ? k.ap : k.ar));
        s.setColumnLayout(c, k.width, k.align);
    }
    s.setGridFonts(QStringLiteral("宋体"), 9, QStringLiteral("宋体"), 9, 300);
    ZorvGrid1->layoutColumns();
}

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
    Toolbar1->setEnabled(false);
    bReQuery = false;
    if (CombItem->count() == 0) Guarded(windowTitle(), [&] { FillItemCombo(s, CombItem, QStringLiteral("cDwCode"), QString()); });
    if (CombItem->currentIndex() < 0 && CombItem->count() > 0) CombItem->setCurrentIndex(0);
    bReQuery = true;
    lblTitle->setText(oAlert->iAlertType == 0 ? QStringLiteral("信用期报警单") : QStringLiteral("折扣期报警单"));

    LedgerSheet& g = sheet();
    g.setRedraw(false);
    g.reset(1, 1, 2);
    for (int c = 9; c <= 13; ++c) g.setColumnLayout(c, g.colWidth(c), 1);
    Money sums[4];
    QSet<QString> currencies;
    const std::shared_ptr<PubSvc> pub = s.pub;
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
        if (!v("cItemCode").isNull() && pub) item = pub->ItemName(v("cItem_Class").toString(), v("cItemCode").toString());
        QString level;
        const Money line = m("iCreLine");
        if (!line.isZero()) {
            const QString partner = v("cDwCode").toString();
            if (!levels.contains(partner)) {
                QString text;
                Guarded(windowTitle(), [&] {
                    // The balance in the side's direction: payables count credit less debit.
                    Money balance = GetCusBalance(s, partner);
                    if (s.isAp()) balance = Money() - balance;
                    text = GetAlarmRate(s, float(double(balance.units()) / double(line.units())));
                });
                levels.insert(partner, text);
            }
            level = levels.value(partner);
        }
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
        if ((r + 1) % 100 == 0) {
            // One statement reads them all: the rows are counted as they are shown.
            wait.progress()(r + 1, rs->recordCount(), QStringLiteral("正在装入报警单据"));
            g.setRedraw(true);
            g.setRedraw(false);
            QCoreApplication::processEvents();
        }
    }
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
    if (!isVisible()) {
        ShowModeless(this);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    raise();
    QApplication::restoreOverrideCursor();
    return true;
}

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
    if (row < 1 || row >= g.rows()) return;
    const QString number = g.text(row, 1).trimmed();
    if (number.isEmpty()) return;
    Guarded(QStringLiteral("单据"), [&] {
        const QString type = GetVouchTypeName(g.text(row, 0), 1);
        OpenViewedDocument(m_sysId, type, number);
    });
}

QString frmAlert::headerXml() const
{
    return PrintHeaderXml({{LblItem->text() + QStringLiteral("："), QStringLiteral("0,200"), QStringLiteral("800"), CombItem->currentText()},
                           {LblExch->text(), QStringLiteral("800,200"), QStringLiteral("400"), txtexch->text()},
                           {LblRQ->text(), QStringLiteral("1200,200"), QStringLiteral("400"), txtjzrq->text()}});
}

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
    oAlert.reset();
    if (frmAlertTJ* d = frmAlertTJ::openInstance()) UnloadForm(d);
    if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kAlertClaim);
    QWidget::closeEvent(event);
}

// ----------------------------------------------------------- frmAlertXyTJ

frmAlertXyTJ::frmAlertXyTJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAlertXyTJ"));
    setWindowTitle(QStringLiteral("信用预警条件"));
    m_sysId = sysIdNow();
    const bool ap = isAp(m_sysId);
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", ap ? 99300015 : 99350015);
    txtCreditRate = box(this, "txtCreditRate", 20);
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

    const Session s = HasCurrentSession() ? CurrentSession() : Session();
    txtCreditRate->setText(s.sysInfo ? QString::number(s.sysInfo->CreditRate(), 'g', 15) : QStringLiteral("0"));
    chkZeroCredit->setChecked((s.sysInfo ? s.sysInfo->CreditAlertRefer() : 2) % 2 == 0);
    if (s.pub) Guarded(QStringLiteral("币种"), [&] { CboExchName->addItems(s.pub->CurrencyNames()); });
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
    for (QLineEdit* e : {txtDwCode1, txtDwCode2, txtDate}) e->installEventFilter(this);
}

frmAlertXyTJ* frmAlertXyTJ::openInstance() { return qobject_cast<frmAlertXyTJ*>(FindForm(QStringLiteral("frmAlertXyTJ"))); }

frmAlertXyTJ* frmAlertXyTJ::instance()
{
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

bool frmAlertXyTJ::cmdOkClick()
{
    cmdOk->setEnabled(false);
    const auto done = [this](bool result) {
        cmdOk->setEnabled(true);
        return result;
    };
    const Session s = CurrentSession();
    for (QLineEdit* b : {txtDwCode1, txtDwCode2})
        if (!CheckArchiveBox(b, PubSvc::Archive::Unit, partnerWord(m_sysId) + QStringLiteral("非法！"))) return done(false);
    if (!txtDate->text().trimmed().isEmpty()) {
        const QString d = CheckDateText(txtDate->text(), false);
        if (d.isEmpty()) return done(refuse(QStringLiteral("日期非法！"), txtDate));
        txtDate->setText(isoDate(d));
    }
    CreditAlertCondition c = CreditAlertCondition::forSession(s);
    c.cDwCode1 = txtDwCode1->text().trimmed();
    c.cDwCode2 = txtDwCode2->text().trimmed();
    if (!c.cDwCode1.isEmpty() && !c.cDwCode2.isEmpty() && c.cDwCode1 > c.cDwCode2) std::swap(c.cDwCode1, c.cDwCode2);
    if (CboExchName->currentIndex() > 0) c.cExchName = CboExchName->currentText();
    c.cFlag = m_sysId;
    c.dDate = txtDate->text().trimmed();
    c.fCreditRate = txtCreditRate->text().trimmed().toDouble();
    c.iBill = (chkYZD->isChecked() ? 1 : 0) + (chkWZD->isChecked() ? 2 : 0);
    c.iCheck = 1 + 2 * (chkUnAudited->isChecked() ? 1 : 0);
    c.iZeroCredit = chkZeroCredit->isChecked() ? 1 : 0;
    m_last = c;
    frmAlertXy* list = frmAlertXy::instance();
    list->oAlert = c;
    clsTask task;
    task.TaskEnd(m_sysId + kCreditClaim);
    if (!task.TaskBegin(m_sysId + kCreditClaim)) return done(false);
    hide();
    QCoreApplication::processEvents();
    list->ShowMe(true);
    return done(true);
}

// ------------------------------------------------------------- frmAlertXy

namespace {

const ToolBarButton kCreditButtons[] = {{"TB_Print", "打印"}, {"TB_View", "预览"}, {"TB_Out", "输出"}, {"", ""},
                                        {"TB_Find", "过滤"},  {"", ""},          {"TB_Help", "帮助"}, {"TB_Exit", "退出"}};

}  // namespace

frmAlertXy::frmAlertXy(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAlertXy"));
    setWindowTitle(QStringLiteral("信用报警单"));
    m_sysId = sysIdNow();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", isAp(m_sysId) ? 99300015 : 99350015);
    Toolbar1 = addButtons(this, m_buttons, kCreditButtons, [this](const QString& k) { ButtonClick(k); });
    LblCaption = label(this, "LblCaption", QString());
    lblTitle = label(this, "lblTitle", QStringLiteral("信用报警单"));
    LblExch = label(this, "LblExch", QStringLiteral("提前比率:"));
    txtexch = label(this, "txtexch", QString());
    LblRQ = label(this, "LblRQ", QStringLiteral("报警日期:"));
    txtjzrq = label(this, "txtjzrq", QString());
    QWidget* panel = headerPanel(this, LblCaption, lblTitle, {nullptr, LblExch, txtexch, LblRQ, txtjzrq});
    ZorvGrid1 = new ZorvGridSP(this);
    ZorvGrid1->setObjectName(QStringLiteral("ZorvGrid1"));
    layoutWindow(this, Toolbar1, panel, ZorvGrid1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    sheet().setCols(7);
    sheet().reset(1, 1, 1);
    sheet().setGridFonts(QStringLiteral("宋体"), 9, QStringLiteral("宋体"), 9, 300);
    InitColWidth();
    Guarded(QStringLiteral("装入"), [this] {
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(isAp(m_sysId) ? QStringLiteral("Vou_AP_XY") : QStringLiteral("Vou_AR_XY"), *globals().gLogin,
                               Toolbar1);
        CTBCtrl1->Redraw();
    });
}

frmAlertXy::~frmAlertXy() = default;

frmAlertXy* frmAlertXy::openInstance() { return qobject_cast<frmAlertXy*>(FindForm(QStringLiteral("frmAlertXy"))); }

frmAlertXy* frmAlertXy::instance()
{
    if (frmAlertXy* open = openInstance()) return open;
    auto* w = new frmAlertXy();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

LedgerSheet& frmAlertXy::sheet() const { return ZorvGrid1->sheet(); }

void frmAlertXy::InitColWidth()
{
    const bool ap = isAp(m_sysId);
    const char* heads[7] = {ap ? "供应商编码" : "客户编码", ap ? "供应商名称" : "客户名称", ap ? "供应商简称" : "客户简称",
                            "信用额度", ap ? "应付账款" : "应收账款", "信用余额", "比率(%)"};
    const int tenths[7] = {2, 2, 2, 1, 1, 1, 1};
    // The grid's width in twips (15 a pixel).
    const int width = ZorvGrid1->width() * 15;
    LedgerSheet& s = sheet();
    for (int c = 0; c < 7; ++c) {
        s.setText(0, c, QString::fromUtf8(heads[c]));
        s.setColumnLayout(c, width * tenths[c] / 10, 0);
    }
    ZorvGrid1->layoutColumns();
}

void frmAlertXy::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Guarded(QStringLiteral("布局"), [this] {
        CTBCtrl1->followBigButtonItem(BigButtonTicked());
        InitColWidth();
    });
}

bool frmAlertXy::ShowMe(bool bShowNull)
{
    const Session s = CurrentSession();
    const auto fail = [&] {
        QApplication::restoreOverrideCursor();
        clsTask().TaskEnd(m_sysId + kCreditClaim);
        return false;
    };
    if (!oAlert) return fail();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (bShowNull) LblCaption->setText(QStringLiteral("正在装入信用报警信息，请稍侯..."));
    QCoreApplication::processEvents();
    ArReportServer server;
    std::optional<RecordSet> rs = server.CreditAlert(s, oAlert->toXml());
    if (!rs) {
        SysMsgBox(QStringLiteral("报警查询过程出现异常，请与当地代理商或开发商联系！"), mb::Critical);
        if (bShowNull) LblCaption->clear();
        return fail();
    }
    if (rs->recordCount() == 0 && !bShowNull) return fail();
    txtexch->setText(QString::number(oAlert->fCreditRate, 'g', 15) + QLatin1Char('%'));
    // The cut-off date the list was made to, the login date without one.
    const QDate cut = QDate::fromString(oAlert->dDate, QStringLiteral("yyyy-M-d"));
    txtjzrq->setText((cut.isValid() ? cut : s.loginDate).toString(QStringLiteral("yyyy-MM-dd")));
    Toolbar1->setEnabled(false);
    LedgerSheet& g = sheet();
    g.setRedraw(false);
    g.reset(1, 1, 1);
    for (int c = 3; c <= 6; ++c) g.setColumnLayout(c, g.colWidth(c), 1);
    Money owed, left;
    for (int r = 0; r < rs->recordCount(); ++r) {
        const auto v = [&](const char* name) { return rs->at(r, QLatin1String(name)).value(); };
        const Money line = Money::fromVariant(v("iCreLine")), amount = Money::fromVariant(v("iRAmount")),
                    rest = Money::fromVariant(v("iRCredit"));
        owed = owed + amount;
        left = left + rest;
        g.addItem(QStringList{v("cDwCode").toString(), v("cDwName").toString(), v("cDwAbbName").toString(),
                              AmountCell(line), AmountCell(amount), AmountCell(rest),
                              QString::number(100 * v("iCreRate").toDouble(), 'g', 15)}
                      .join(QLatin1Char('\t')));
        if ((r + 1) % 100 == 0) {
            g.setRedraw(true);
            g.setRedraw(false);
            QCoreApplication::processEvents();
        }
    }
    if (g.rows() > 1)
        g.addItem(QStringList{QStringLiteral("合计"), QString(), QString(), QString(), AmountCell(owed), AmountCell(left), QString()}
                      .join(QLatin1Char('\t')));
    g.setRedraw(true);
    ZorvGrid1->layoutColumns();
    LblCaption->clear();
    Toolbar1->setEnabled(true);
    if (!isVisible()) {
        ShowModeless(this);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    raise();
    QApplication::restoreOverrideCursor();
    return true;
}

QString frmAlertXy::headerXml() const
{
    return PrintHeaderXml({{QString(), QStringLiteral("0,200"), QStringLiteral("800"), QString()},
                           {LblExch->text(), QStringLiteral("800,200"), QStringLiteral("400"), txtexch->text()},
                           {LblRQ->text(), QStringLiteral("1200,200"), QStringLiteral("400"), txtjzrq->text()}});
}

print::PrintControl& frmAlertXy::PrintControl1()
{
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_AlertXY_")));
    }
    return *m_print;
}

void frmAlertXy::printGrid(int mode)
{
    if (sheet().rows() <= 1) return;
    PrintGrid(mode, sheet(), PrintControl1(), lblTitle->text(), this, QVariant(), QVariant(),
              LoadPrnFormat(PrnModuleId(QStringLiteral("_AlertXY_"))), headerXml());
}

void frmAlertXy::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (const int mode = printMode(k); mode >= 0) Guarded(QStringLiteral("打印"), [&] { printGrid(mode); });
    else if (k == QLatin1String("tb_find")) ShowModal(frmAlertXyTJ::instance());
    else if (k == QLatin1String("tb_help")) ShowHelp(this, property("HelpContextID").toLongLong());
    else if (k == QLatin1String("tb_exit")) close();
}

void frmAlertXy::keyPressEvent(QKeyEvent* event)
{
    if (!resultListKey(event, [this](const QString& k) { return button(k); }, [this](const QString& k) { ButtonClick(k); }))
        QWidget::keyPressEvent(event);
}

void frmAlertXy::closeEvent(QCloseEvent* event)
{
    if (!Toolbar1->isEnabled()) {
        event->ignore();
        return;
    }
    oAlert.reset();
    if (frmAlertXyTJ* d = frmAlertXyTJ::openInstance()) UnloadForm(d);
    if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kCreditClaim);
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------- registration

void RegisterAlertWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmAlertTJ"), [](const WindowRequest&) { return ShowModal(frmAlertTJ::instance()); });
    registry.add(QStringLiteral("frmAlertXyTJ"), [](const WindowRequest&) { return ShowModal(frmAlertXyTJ::instance()); });
}

}  // namespace arap
