/*
 * Collects the conditions of the alert list, checks them and starts the query. The constructor
 * lays out the boxes and takes the defaults from the session's settings; small handlers keep
 * dependent boxes in step, such as document types with the document name and the item with the
 * account. cmdOKClick turns typed text into codes, builds an AlertCondition, hands it to frmAlert,
 * takes the claim and calls ShowMe. The dialog then stays loaded but hidden, so its entries are
 * still there when the list asks for the filter again.
 */
#include "analyses/windows/frmAlertTJ.h"

#include "analyses/windows/AlertWindowKit.h"
#include "analyses/windows/frmAlert.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/db/Money.h"
#include "platform/gl/ZzPub.h"
#include "platform/print/PrintControl.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/text/ByteText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/clsTask.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/LedgerSheet.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/RsHelpers.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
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
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// Null until the globals exist, so callers test the result before using it.
std::shared_ptr<ZzPub> zzPub() { return hasGlobals() ? globals().gZzPub : nullptr; }
}  // namespace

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
    // Digits or nothing: the empty text is allowed because it stands for zero days.
    txtAlertDays->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtAlertDays));
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    // The upper end also bounds typed values: typing 40000 sets the spin box to 32767, and its
    // change signal writes 32767 back into the text box.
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
    // Lays out one line of the grid: caption, box and button, then optionally a dash with a second
    // box and button. It advances row at the end.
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
    // pair has already moved row on, so row - 1 puts these widgets in the right half of the line
    // just laid out. The same holds for the person and item boxes below.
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
    // Even types start on the credit period and odd ones on the discount period; without settings
    // the 2 selects credit.
    const int alertType = s.sysInfo ? s.sysInfo->AlertType() : 2;
    (alertType % 2 == 0 ? optXy : opyZk)->setChecked(true);
    const int days = s.sysInfo ? s.sysInfo->AlertDays() : 0;
    UpDown1->setValue(days);
    txtAlertDays->setText(days ? QString::number(days) : QString());
    // The starting ticks already obey the rules of statusClicked: audited documents, with or
    // without a voucher.
    chkChecked->setChecked(true);
    chkNoCheck->setChecked(false);
    chkYZD->setChecked(true);
    chkWZD->setChecked(true);
    // cmdOKClick tells the entries apart by index (1 invoice, 2 other receivable or payable, 3
    // contract settlement), so the order must not change.
    CboVouchName->addItems({kAll, ap ? QStringLiteral("采购发票") : QStringLiteral("销售发票"),
                            ap ? QStringLiteral("应付单") : QStringLiteral("应收单"), QStringLiteral("合同结算单")});
    CboVouchName->setCurrentIndex(0);
    // Setting the index from code does not emit activated, so the type list is filled by a direct
    // call.
    CboVouchNameClick();
    cboExchName->addItem(kAll);
    // If the names cannot be read the list still offers the entry for all currencies, which sets
    // no currency condition.
    if (s.pub) Guarded(QStringLiteral("币种"), [&] { cboExchName->addItems(s.pub->CurrencyNames()); });
    cboExchName->setCurrentIndex(0);
    // The item stays closed until txtCodeLostFocus finds an account that has an item class.
    txtItem->setEnabled(false);
    cmdXm->setEnabled(false);

    // The two boxes update each other without looping: textEdited fires for the user's typing
    // only, not for the setText made here.
    connect(UpDown1, &QSpinBox::valueChanged, this,
            [this](int v) { txtAlertDays->setText(v ? QString::number(v) : QString()); });
    connect(txtAlertDays, &QLineEdit::textEdited, this, [this](const QString& t) { UpDown1->setValue(t.toInt()); });
    connect(CboVouchName, &QComboBox::activated, this, [this](int) { CboVouchNameClick(); });
    const int partnerKind = ap ? kReferVendors : kReferCustomers;
    connect(cmdDw1, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode1, partnerKind); });
    connect(cmdDw2, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode2, partnerKind); });
    connect(cmdDep, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtDep, kReferDepartments); });
    connect(cmdPsn, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtPsn, kReferPersons); });
    // Picking an account sets the text from code, so the item box is brought up to date here
    // without waiting for a focus change.
    connect(cmdKm, &QToolButton::clicked, this, [this] {
        ReferArchiveBox(txtCode, kReferAccounts);
        txtCodeLostFocus();
    });
    connect(cmdXm, &QToolButton::clicked, this, [this] {
        // Items are chosen within a class, so without one there is nothing to offer.
        const QString cls = itemClass();
        if (cls.isEmpty()) return;
        Guarded(windowTitle(), [&] {
            QString text = txtItem->text();
            if (ReferItem(cls, text)) txtItem->setText(text);
        });
        txtItem->setFocus();
    });
    // The box is captured by value, because the loop variables are gone by the time a button is
    // clicked.
    for (auto [b, e] : {std::pair{cmdVDate1, txtVouchDate1}, std::pair{cmdVDate2, txtVouchDate2},
                        std::pair{cmdRDate1, txtRegDate1}, std::pair{cmdRDate2, txtRegDate2}})
        connect(b, &QToolButton::clicked, this, [e] { ReferDate(e); });
    for (QCheckBox* c : {chkChecked, chkNoCheck, chkYZD, chkWZD})
        connect(c, &QCheckBox::clicked, this, [this, c] { statusClicked(c); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    // Done last so that all the line edits exist. The inner edit of the spin box is caught as
    // well, but eventFilter compares with its own boxes and passes that one on.
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
}

frmAlertTJ* frmAlertTJ::openInstance() { return qobject_cast<frmAlertTJ*>(FindForm(QStringLiteral("frmAlertTJ"))); }

// Returns the loaded dialog, hidden or not, with its former entries; a new one is made only when
// none is registered.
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
    // The focus event is noted but not consumed: it must still reach the line edit, or the edit
    // would not see its own loss of focus.
    if (event->type() == QEvent::FocusOut && watched == txtCode) txtCodeLostFocus();
    if (PressButtonOnF2(watched, event,
                        {{txtDwCode1, cmdDw1}, {txtDwCode2, cmdDw2}, {txtVouchDate1, cmdVDate1}, {txtVouchDate2, cmdVDate2},
                         {txtRegDate1, cmdRDate1}, {txtRegDate2, cmdRDate2}, {txtDep, cmdDep}, {txtPsn, cmdPsn},
                         {txtCode, cmdKm}, {txtItem, cmdXm}}))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Rebuilds the type list for the chosen document name. Index 0 is the entry for all types and sets
// no condition. Contract settlement matches no branch, so its list holds that entry alone and
// cmdOKClick supplies the type code.
void frmAlertTJ::CboVouchNameClick()
{
    cboVouchType->clear();
    cboVouchType->addItem(kAll);
    cboVouchType->setEnabled(true);
    const QString name = CboVouchName->currentText();
    // The last letter of the system id selects the types of this side: AR gives R and the pattern
    // R%, AP gives P and P%.
    const QString letter = m_sysId.right(1);
    const auto add = [&](std::initializer_list<const char*> codes) {
        for (const char* c : codes) {
            const QString code = QLatin1String(c);
            QString typeName;
            Guarded(windowTitle(), [&] { typeName = GetVouchTypeName(code, 0); });
            // Code, a space, then the name: cmdOKClick gets the code back with GetCodePart, so the
            // code must come first. A failed name look-up still leaves a usable entry.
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

// Reads property 19 of the typed account as its item class. The result is empty when no account is
// entered, the helper is not there, or the look-up fails; callers treat all three as an account
// without items.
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
    // An item of a former account must not reach the condition, so it is cleared along with
    // closing the box.
    if (!classed) txtItem->clear();
}

// At least one box of each pair stays ticked, and a voucher is never
// asked of unaudited documents alone.
void frmAlertTJ::statusClicked(QCheckBox* c)
{
    // The ticks set below must not run these rules a second time from inside.
    if (m_coupling) return;
    m_coupling = true;
    const bool on = c->isChecked();
    if (c == chkNoCheck && !on) chkChecked->setChecked(true);
    // Without audited documents only unaudited ones remain, and these are asked for without
    // vouchers: unaudited and unvouchered go on, vouchered goes off.
    if (c == chkChecked && !on) {
        chkNoCheck->setChecked(true);
        chkYZD->setChecked(false);
        chkWZD->setChecked(true);
    }
    // Asking for vouchered documents brings the audited ones back in.
    if (c == chkYZD && on) chkChecked->setChecked(true);
    if (c == chkYZD && !on) chkWZD->setChecked(true);
    // Unticking the unvouchered box leaves vouchered documents alone, so audited goes on and
    // unaudited goes off.
    if (c == chkWZD && !on) {
        chkYZD->setChecked(true);
        chkChecked->setChecked(true);
        chkNoCheck->setChecked(false);
    }
    m_coupling = false;
}

// Checks the boxes in turn and stops at the first one refused, with the dialog still open. Then it
// builds the condition and starts the list. True means that the query was started, not that it
// found rows, because the result of ShowMe is not passed on.
bool frmAlertTJ::cmdOKClick()
{
    // Blocks a second confirmation while events are processed below; the returns from here on go
    // through done, which enables the button again.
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
    // An empty date sets no bound. A good one is written back in its checked form, which the
    // record reads later.
    for (QLineEdit* b : {txtVouchDate1, txtVouchDate2, txtRegDate1, txtRegDate2}) {
        if (b->text().trimmed().isEmpty()) continue;
        const QString d = CheckDateText(b->text(), false);
        if (d.isEmpty()) return done(refuse(QStringLiteral("日期非法！"), b));
        b->setText(d);
    }
    // Only the form is checked here; the values are read when the record is built.
    for (QLineEdit* b : {txtJE1, txtJE2, txtYE1, txtYE2})
        if (!b->text().trimmed().isEmpty() && !IsAmount(b->text().trimmed())) return done(refuse(QStringLiteral("金额不合法！"), b));
    if (!CheckArchiveBox(txtDep, PubSvc::Archive::Department, QStringLiteral("部门非法！"))) return done(false);
    const std::shared_ptr<ZzPub> zz = zzPub();
    // Replaces typed text by its code in the box itself, so the record further down reads codes.
    // Empty text passes as no condition; a look-up that fails or finds nothing leaves code empty
    // and the box is refused.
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
    // Must follow the translation of txtCode, since itemClass reads the account code from that
    // box.
    const QString cls = itemClass();
    if (!translate(txtItem, [&](const QString& t) {
            if (cls.isEmpty() || !s.pub) return QString();
            const auto item = s.pub->ItemOf(cls, t);
            return item ? item->first : QString();
        }, "项目非法！"))
        return done(false);

    // The record.
    AlertCondition c = AlertCondition::forSession(s);
    // 0 is the credit period and 1 the discount period; ShowMe picks the list's title by the same
    // values.
    c.iAlertType = optXy->isChecked() ? 0 : 1;
    c.iAlertDays = UpDown1->value();
    if (cboExchName->currentIndex() > 0) c.cExchName = AlertLiteral(cboExchName->currentText());
    // An empty box leaves the field as forSession set it.
    const auto lit = [](QLineEdit* b, QString& into) {
        if (!b->text().trimmed().isEmpty()) into = AlertLiteral(b->text().trimmed());
    };
    lit(txtDwCode1, c.cDwCode1);
    lit(txtDwCode2, c.cDwCode2);
    // A range typed backwards is turned round. The comparison is by text, so 0200 and 0100 are
    // swapped, and so are 9 and 10. With one end empty nothing is swapped.
    if (!txtDwCode1->text().trimmed().isEmpty() && !txtDwCode2->text().trimmed().isEmpty()
        && txtDwCode1->text().trimmed() > txtDwCode2->text().trimmed())
        std::swap(c.cDwCode1, c.cDwCode2);
    const int name = CboVouchName->currentIndex();
    // The two sides use different classes for the same list entry, so index and system id together
    // decide the value.
    if (name == 1) c.cVouchClass = isAp(m_sysId) ? QStringLiteral("'0'") : QStringLiteral("'2'");
    if (name == 2) c.cVouchClass = isAp(m_sysId) ? QStringLiteral("'P'") : QStringLiteral("'R'");
    if (cboVouchType->currentIndex() > 0) c.cVouchType = AlertLiteral(GetCodePart(cboVouchType->currentText()));
    // Contract settlement is asked for by type, not by class; its type list has no entry above
    // index 0, so the line before has set nothing.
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
    // Commas are taken out, so a typed 1,234.5 goes into the condition without a grouping comma.
    // Text that readAmount cannot read leaves the bound unset.
    for (auto [b, into] : {std::pair{txtJE1, &c.iAmount1}, std::pair{txtJE2, &c.iAmount2}, std::pair{txtYE1, &c.iRAmount1},
                           std::pair{txtYE2, &c.iRAmount2}})
        if (!b->text().trimmed().isEmpty())
            if (const std::optional<Money> m = readAmount(b->text().trimmed())) *into = m->toString(4).remove(QLatin1Char(','));
    // Two ticks in one number: 1 for the first box, 2 for the second, 3 for both. The starting
    // ticks give iBill 3 and iCheck 1.
    c.iBill = (chkYZD->isChecked() ? 1 : 0) + (chkWZD->isChecked() ? 2 : 0);
    c.iCheck = (chkChecked->isChecked() ? 1 : 0) + (chkNoCheck->isChecked() ? 2 : 0);
    m_last = c;
    frmAlert* list = frmAlert::instance();
    // The list gets its own copy; picking a partner there changes that copy and leaves m_last as
    // confirmed.
    list->oAlert = c;

    clsTask task;
    // With a list already open the claim is still held from the last confirmation, so it is
    // released before being taken anew. If it cannot be taken, the dialog stays open and no query
    // runs.
    task.TaskEnd(m_sysId + kAlertClaim);
    if (!task.TaskBegin(m_sysId + kAlertClaim)) return done(false);
    // Hidden, not closed: closing could delete the dialog and release the claim just taken.
    // Processing events takes it off the screen before the query starts.
    hide();
    QCoreApplication::processEvents();
    list->ShowMe(true);
    return done(true);
}

void frmAlertTJ::cmdCancelClick() { close(); }

// While a visible list has a condition, closing only hides the dialog and keeps the claim.
// Otherwise the dialog really closes and releases it.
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
    // instance() may have created a list that was never shown; it is unloaded here, since the user
    // has no window to close.
    if (list && !list->isVisible()) UnloadForm(const_cast<frmAlert*>(list));
    QDialog::closeEvent(event);
}

}  // namespace arap
