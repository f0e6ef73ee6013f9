/*
 * Collects the limits of a payment export in a dialog and turns them into an XML condition for a
 * list window. The constructor builds the boxes for the side in m_sysId; Start fills the currency
 * list and first date and hides the lookup buttons, so it belongs before the dialog is shown.
 * While the user moves about, eventFilter shows the focused box's button and passes a left box to
 * LeaveField, which looks up codes early. Export has BuildExportCondition check the boxes again,
 * since a box can get there unchecked, and calls HandToList once the condition is complete.
 */
#include "verification/windows/FrmExportData.h"

#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 99350009;
constexpr qint64 kHelpAp = 99300009;
const QString kExportClaim = QStringLiteral("231");

// Null while there are no globals. Start tests for that, so the window still opens, with no
// currencies to choose and no first date.
std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }

// Trimmed, so a box holding nothing but blanks counts as empty in the tests of
// BuildExportCondition.
QString boxText(const QLineEdit* e) { return e->text().trimmed(); }

// An element with the bounds given as attributes start and end.
void addRange(QDomDocument& doc, const QString& name, const QString& start, const QString& end)
{
    // An empty bound leaves its attribute out: "001" with an empty end gives start="001" and no
    // end. With both empty the element is still appended, bare, so a caller that wants no element
    // tests the bounds first. The root must already be in doc, or documentElement() is null and
    // the new element is lost.
    QDomElement e = doc.createElement(name);
    if (!start.isEmpty()) e.setAttribute(QStringLiteral("start"), start);
    if (!end.isEmpty()) e.setAttribute(QStringLiteral("end"), end);
    doc.documentElement().appendChild(e);
}

void addText(QDomDocument& doc, const QString& name, const QString& text)
{
    QDomElement e = doc.createElement(name);
    // An empty text gives an empty element, not a missing one; bChecked enters the condition this
    // way.
    if (!text.isEmpty()) e.appendChild(doc.createTextNode(text));
    doc.documentElement().appendChild(e);
}

}  // namespace

FrmExportData::FrmExportData(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmExportData"));
    setWindowTitle(QStringLiteral("付款单导出"));
    // Set before any caption is built, because ap() reads it for the partner label and the lookup
    // kind below. Without globals the window takes the AR side.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    txtDwCode1 = NewFilterBox("txtDwCode1", frame);
    txtDwCode2 = NewFilterBox("txtDwCode2", frame);
    cmdDw1 = NewReferButton("cmdDw1", frame);
    cmdDw2 = NewReferButton("cmdDw2", frame);
    txtVouchDate1 = NewFilterBox("txtVouchDate1", frame);
    txtVouchDate2 = NewFilterBox("txtVouchDate2", frame);
    cmdDate1 = NewReferButton("cmdDate1", frame);
    cmdDate2 = NewReferButton("cmdDate2", frame);
    txtVouchID1 = NewFilterBox("txtVouchID1", frame);
    txtVouchID2 = NewFilterBox("txtVouchID2", frame);
    txtAmount_f1 = NewFilterBox("txtAmount_f1", frame);
    txtAmount_f2 = NewFilterBox("txtAmount_f2", frame);
    txtAmount1 = NewFilterBox("txtAmount1", frame);
    txtAmount2 = NewFilterBox("txtAmount2", frame);
    txtDep = NewFilterBox("txtDep", frame);
    cmdDep = NewReferButton("cmdDep", frame);
    txtPsn = NewFilterBox("txtPsn", frame);
    cmdPsn = NewReferButton("cmdPsn", frame);
    txtSettleStyle = NewFilterBox("txtSettleStyle", frame);
    cmdSettleStyle = NewReferButton("cmdSettleStyle", frame);
    txtNoteNo1 = NewFilterBox("txtNoteNo1", frame);
    txtNoteNo2 = NewFilterBox("txtNoteNo2", frame);
    txtCode = NewFilterBox("txtCode", frame);
    cmdCode = NewReferButton("cmdCode", frame);
    txtBankAccount = NewFilterBox("txtBankAccount", frame);
    CboExchName = NewFilterList("CboExchName", frame);
    cmdOK = new QPushButton(QStringLiteral("导出"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* g = new QGridLayout(frame);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    AddFilterRow(g, ap() ? QStringLiteral("供应商") : QStringLiteral("客户"), txtDwCode1, cmdDw1, txtDwCode2, cmdDw2);
    AddFilterRow(g, QStringLiteral("单据日期"), txtVouchDate1, cmdDate1, txtVouchDate2, cmdDate2);
    AddFilterRow(g, QStringLiteral("单据编号"), txtVouchID1, nullptr, txtVouchID2);
    AddFilterRow(g, QStringLiteral("原币金额"), txtAmount_f1, nullptr, txtAmount_f2);
    AddFilterRow(g, QStringLiteral("本币金额"), txtAmount1, nullptr, txtAmount2);
    AddFilterRow(g, QStringLiteral("部门"), txtDep, cmdDep, txtPsn, cmdPsn, QStringLiteral("业务员"));
    AddFilterRow(g, QStringLiteral("结算方式"), txtSettleStyle, cmdSettleStyle, txtCode, cmdCode, QStringLiteral("结算科目"));
    AddFilterRow(g, QStringLiteral("票据号"), txtNoteNo1, nullptr, txtNoteNo2);
    AddFilterRow(g, QStringLiteral("银行账号"), txtBankAccount, nullptr, CboExchName, nullptr, QStringLiteral("币种"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    // Captured by value in both partner buttons, so they look in the archive that matches the
    // caption, which was chosen by the same ap().
    const int partnerKind = ap() ? kReferVendors : kReferCustomers;
    connect(cmdDw1, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode1, partnerKind); });
    connect(cmdDw2, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode2, partnerKind); });
    connect(cmdDate1, &QToolButton::clicked, this, [this] { ReferDate(txtVouchDate1); });
    connect(cmdDate2, &QToolButton::clicked, this, [this] { ReferDate(txtVouchDate2); });
    connect(cmdDep, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtDep, kReferDepartments); });
    connect(cmdPsn, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtPsn, kReferPersons); });
    connect(cmdSettleStyle, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtSettleStyle, kReferSettleStyles); });
    connect(cmdCode, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtCode, kReferAccounts); });
    // Has to come after the boxes are created, since findChildren returns what exists at this
    // moment; a box added later would get neither its button on focus nor the Enter handling. The
    // currency list is included for its keys alone, as the focus branches of eventFilter act on
    // line edits.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || w == CboExchName) w->installEventFilter(this);

    connect(cmdOK, &QPushButton::clicked, this, [this] { Export(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

FrmExportData::~FrmExportData() = default;

bool FrmExportData::ap() const { return sideOf(m_sysId) == Side::AP; }

QString FrmExportData::partnerRefusal() const
{
    return (ap() ? QStringLiteral("供应商") : QStringLiteral("客户")) + QStringLiteral("非法！");
}

void FrmExportData::Start()
{
    setProperty("HelpContextID", ap() ? kHelpAp : kHelpAr);
    setWindowIcon(ModuleIcon(m_sysId));
    // Declared outside the lambda so the boxes can be filled afterwards with whatever was read.
    // Without a PubSvc both keep their defaults: no names for the list, and an invalid date that
    // clears txtVouchDate1.
    QStringList currencies;
    QDate firstDate;
    Guarded(QStringLiteral("付款单导出"), [&] {
        if (const std::shared_ptr<PubSvc> pub = pubSvc()) {
            currencies = pub->CurrencyNames();
            if (hasGlobals() && globals().gSysInfo) firstDate = pub->PeriodFirstDate(globals().gSysInfo->LoginPeriod());
        }
    });
    FillWithBlank(CboExchName, currencies);
    txtVouchDate1->setText(firstDate.isValid() ? firstDate.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    HideReferButtons();
}

// Returns null for a plain box such as txtNoteNo1, which LeaveField takes as nothing to look up. A
// new lookup box also has to be entered in keyOf, HideReferButtons, ShowReferButton and the F2
// pairs of eventFilter, and its button connected in the constructor.
QToolButton* FrmExportData::buttonOf(const QLineEdit* box) const
{
    const QList<QPair<const QLineEdit*, QToolButton*>> pairs{
        {txtDwCode1, cmdDw1}, {txtDwCode2, cmdDw2}, {txtDep, cmdDep},   {txtPsn, cmdPsn},
        {txtVouchDate1, cmdDate1}, {txtVouchDate2, cmdDate2}, {txtCode, cmdCode}, {txtSettleStyle, cmdSettleStyle}};
    for (const auto& [b, button] : pairs)
        if (b == box) return button;
    return nullptr;
}

// A plain box gets an empty key. That matches none of the boxes in ShowReferButton, which all have
// one, so focus on a plain box just hides the previous button.
QString FrmExportData::keyOf(const QLineEdit* box) const
{
    const QList<QPair<const QLineEdit*, const char*>> keys{{txtDwCode1, "DW1"},    {txtDwCode2, "DW2"},    {txtDep, "DEP"},
                                                           {txtPsn, "PSN"},        {txtVouchDate1, "DATE1"}, {txtVouchDate2, "DATE2"},
                                                           {txtCode, "Code"},      {txtSettleStyle, "SS"}};
    for (const auto& [b, key] : keys)
        if (b == box) return QLatin1String(key);
    return QString();
}

void FrmExportData::HideReferButtons()
{
    for (QToolButton* b : {cmdDw1, cmdDw2, cmdDep, cmdPsn, cmdDate1, cmdDate2, cmdCode, cmdSettleStyle}) b->setVisible(false);
}

void FrmExportData::ShowReferButton(const QString& key)
{
    // Hiding first keeps at most one button on show. Boxes listed in the loop must be known to
    // buttonOf, whose result is used without a null test.
    HideReferButtons();
    for (QLineEdit* box : {txtDwCode1, txtDwCode2, txtDep, txtPsn, txtVouchDate1, txtVouchDate2, txtCode, txtSettleStyle})
        if (keyOf(box) == key) buttonOf(box)->setVisible(true);
}

void FrmExportData::LeaveField(QLineEdit* box, QWidget* next)
{
    QToolButton* own = buttonOf(box);
    // Focus moving to the box's own button must not hide it, or the click would lose its target.
    // m_leaving stops re-entry: a refusal's message or the focus put back can send another
    // FocusOut during the lookup, which would start a second one.
    if (!own || (next && next == own) || m_leaving) return;
    // Dates are not checked on leaving; CheckDateBox sees them in BuildExportCondition.
    if (box == txtVouchDate1 || box == txtVouchDate2) {
        HideReferButtons();
        return;
    }
    // Leaving these two boxes for cmdCancel skips the lookup, so a wrong code raises no message on
    // the way out.
    if ((box == txtCode || box == txtSettleStyle) && next == cmdCancel) return;
    m_leaving = true;
    bool ok = true;
    if (box == txtDwCode1 || box == txtDwCode2) ok = CheckArchiveBox(box, PubSvc::Archive::Unit, partnerRefusal());
    else if (box == txtDep) ok = CheckArchiveBox(box, PubSvc::Archive::Department, QStringLiteral("部门非法！"));
    else if (box == txtPsn) ok = CheckArchiveBox(box, PubSvc::Archive::Person, QStringLiteral("业务员非法！"));
    else if (box == txtSettleStyle) ok = CheckArchiveBox(box, PubSvc::Archive::SettleStyle, QStringLiteral("结算方式非法！"));
    else if (box == txtCode) ok = CheckAccountBox(box, QStringLiteral("科目非法！"));
    m_leaving = false;
    // After a refusal the button stays visible, ready for picking a valid code for the same box.
    if (ok) HideReferButtons();
}

bool FrmExportData::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn && box) {
        ShowReferButton(keyOf(box));
    } else if (event->type() == QEvent::FocusOut && box) {
        // Qt records the new focus widget before it sends FocusOut, so focusWidget() is already
        // the target. It is null when the focus leaves the application, and LeaveField then runs
        // the lookup as well.
        LeaveField(box, QApplication::focusWidget());
    } else if (event->type() == QEvent::KeyPress) {
        if (PressButtonOnF2(watched, event,
                            {{txtDwCode1, cmdDw1},
                             {txtDwCode2, cmdDw2},
                             {txtVouchDate1, cmdDate1},
                             {txtVouchDate2, cmdDate2},
                             {txtDep, cmdDep},
                             {txtPsn, cmdPsn},
                             {txtSettleStyle, cmdSettleStyle},
                             {txtCode, cmdCode}}))
            return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is consumed here. Passed on from a line edit, it would reach QDialog, which
        // presses the default button cmdOK and so starts the export from the middle of the form.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FocusNext(static_cast<QWidget*>(watched), this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks and appends in one pass and stops at the first refusal. xml is assigned at the very end,
// so a false result leaves the caller's string untouched. Boxes are read after their check,
// because the check may rewrite the code or date in them.
bool FrmExportData::BuildExportCondition(QString& xml)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("condition"));
    root.setAttribute(QStringLiteral("cFlag"), m_sysId);
    doc.appendChild(root);

    if (!CheckArchiveBox(txtDwCode1, PubSvc::Archive::Unit, partnerRefusal())
        || !CheckArchiveBox(txtDwCode2, PubSvc::Archive::Unit, partnerRefusal()))
        return false;
    addRange(doc, QStringLiteral("cDwCode"), boxText(txtDwCode1), boxText(txtDwCode2));

    if (!CheckDateBox(txtVouchDate1) || !CheckDateBox(txtVouchDate2)) return false;
    // The comparison below needs both dates; with one missing the range stays open at that end.
    // Equal dates pass, so a single day can be exported.
    const QString from = boxText(txtVouchDate1);
    const QString to = boxText(txtVouchDate2);
    // The box holds the date as "yyyy/MM/dd", which sorts as it reads.
    if (!from.isEmpty() && !to.isEmpty() && to < from) {
        PlainMsgBox(QStringLiteral("截止日期不能小于起始日期"), QStringLiteral("提示"), mb::Information);
        txtVouchDate2->setFocus();
        return false;
    }
    // Unlike cDwCode and cNoteNo, which are appended even when bare, the date element is left out
    // if both bounds are empty.
    if (!from.isEmpty() || !to.isEmpty()) addRange(doc, QStringLiteral("dVouchDate"), from, to);
    addRange(doc, QStringLiteral("cNoteNo"), boxText(txtNoteNo1), boxText(txtNoteNo2));

    // Runs once per amount pair. Both boxes must pass before either is read, and the element
    // depends on the texts from ConditionAmount, not on the raw boxes.
    for (const auto& [name, low, high] : {std::tuple{"iAmount_f", txtAmount_f1, txtAmount_f2}, std::tuple{"iAmount", txtAmount1, txtAmount2}}) {
        if (!CheckAmountBox(low) || !CheckAmountBox(high)) return false;
        const QString start = ConditionAmount(low);
        const QString end = ConditionAmount(high);
        if (!start.isEmpty() || !end.isEmpty()) addRange(doc, QLatin1String(name), start, end);
    }

    if (!CheckArchiveBox(txtDep, PubSvc::Archive::Department, QStringLiteral("部门非法！"))) return false;
    if (!boxText(txtDep).isEmpty()) addText(doc, QStringLiteral("cDeptCode"), boxText(txtDep));
    if (!CheckArchiveBox(txtPsn, PubSvc::Archive::Person, QStringLiteral("业务员非法！"))) return false;
    if (!boxText(txtPsn).isEmpty()) addText(doc, QStringLiteral("cPerson"), boxText(txtPsn));
    if (!CheckArchiveBox(txtSettleStyle, PubSvc::Archive::SettleStyle, QStringLiteral("结算方式非法！"))) return false;
    if (!boxText(txtSettleStyle).isEmpty()) addText(doc, QStringLiteral("cSSCode"), boxText(txtSettleStyle));
    // Index 0 is treated as the blank choice and -1 means no entry is selected; neither adds a
    // currency to the condition.
    if (CboExchName->currentIndex() > 0) addText(doc, QStringLiteral("cExch_Name"), CboExchName->currentText());
    if (!CheckAccountBox(txtCode, QStringLiteral("科目非法！"))) return false;
    if (!boxText(txtCode).isEmpty()) addText(doc, QStringLiteral("cCode"), boxText(txtCode));

    addRange(doc, QStringLiteral("cVouchID"), boxText(txtVouchID1), boxText(txtVouchID2));
    if (!boxText(txtBankAccount).isEmpty()) addText(doc, QStringLiteral("cBankAccount"), boxText(txtBankAccount));
    // The last four elements are the same for every export, whatever the boxes hold.
    addText(doc, QStringLiteral("cVouchType"), QStringLiteral("49"));
    addText(doc, QStringLiteral("bChecked"), QString());
    addText(doc, QStringLiteral("bToBank"), QStringLiteral("False"));
    addText(doc, QStringLiteral("bFromBank"), QStringLiteral("False"));
    // An indent of -1 makes QDomDocument add no whitespace between the elements.
    xml = doc.toString(-1);
    return true;
}

void FrmExportData::Export()
{
    QString xml;
    if (!BuildExportCondition(xml)) return;
    // The claim name is joined as text, so side AR gives "AR231". A refused entry has returned
    // before this, with no claim asked for and the window still open.
    HandToList(this, m_sysId + kExportClaim, QStringLiteral("frmExport"), xml, listOpener);
}

void FrmExportData::CancelClick() { reject(); }

}  // namespace arap
