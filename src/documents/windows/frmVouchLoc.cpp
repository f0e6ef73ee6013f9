/*
 * Gathers search entries for one stored document and turns them into a ListCondition for the suite
 * service. Start fills the lists once; cVouchType and bplus come from the owning card before each
 * use. Confirm hands CheckInput and the search to the base class's locate. The check has to come
 * first, because it replaces typed texts with the codes found and BuildCondition reads the boxes
 * as they then stand. The side, receivables or payables, decides the partner caption, the partner
 * archive and the help number.
 */
#include "documents/windows/frmVouchLoc.h"

#include "platform/db/Money.h"
#include "platform/suite/PubSvc.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/RsHelpers.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 34002001;
constexpr qint64 kHelpAp = 35002001;

// An amount as the condition carries it: a plain number, no grouping and
// no trailing zeros.
QString plainAmount(const QString& typed)
{
    // Parsed by the user's locale, since the amount was typed with its separators. With four
    // places written out, 1,200.50 becomes 1200.5000 and leaves as 1200.5.
    const std::optional<Money> m = Money::parse(typed.trimmed(), QLocale());
    // Text that is no amount passes through trimmed; CheckInput has tested both amount boxes
    // before a search gets here.
    if (!m) return typed.trimmed();
    QString t = m->toString(4);
    while (t.endsWith(u'0')) t.chop(1);
    // The point ends the zero loop, so 300.0000 shrinks to 300. and then to 300; the zeros of the
    // whole number are kept.
    if (t.endsWith(u'.')) t.chop(1);
    return t;
}

}  // namespace

frmVouchLoc::frmVouchLoc(QWidget* parent) : LocateDialog(parent)
{
    setObjectName(QStringLiteral("frmVouchLoc"));
    setWindowTitle(QStringLiteral("单据定位条件"));
    // Without globals the dialog takes the receivables side, which also sets the partner caption
    // and archive.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");

    txtVouchID = NewFilterBox("txtVouchID", this);
    txtVouchDate = NewFilterBox("txtVouchDate", this);
    cmdDate = NewReferButton("cmdDate", this);
    lblDwName = new QLabel(this);
    lblDwName->setObjectName(QStringLiteral("lblDwName"));
    txtDwCode = NewFilterBox("txtDwCode", this);
    cmdDw = NewReferButton("cmdDw", this);
    txtDep = NewFilterBox("txtDep", this);
    cmdDep = NewReferButton("cmdDep", this);
    txtPsn = NewFilterBox("txtPsn", this);
    cmdPsn = NewReferButton("cmdPsn", this);
    CboExchName = NewFilterList("CboExchName", this);
    txtAmount_f = NewFilterBox("txtAmount_f", this);
    txtAmount = NewFilterBox("txtAmount", this);
    cboOperator = NewFilterList("cboOperator", this);
    chkNoCheck = new QCheckBox(QStringLiteral("未审核"), this);
    chkNoCheck->setObjectName(QStringLiteral("chkNoCheck"));
    chkChecked = new QCheckBox(QStringLiteral("已审核"), this);
    chkChecked->setObjectName(QStringLiteral("chkChecked"));
    CboCheckMan = NewFilterList("CboCheckMan", this);
    cmdOK = new QPushButton(QStringLiteral("确认"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cmdCancel->setAutoDefault(false);

    // Two columns of captioned boxes, a reference button beside the boxes
    // that have one.
    auto* fields = new QGridLayout;
    // Each logical column takes three grid columns for caption, field and button: column 1 uses
    // grid columns 3, 4 and 5. The button place stays empty where a field has none.
    const auto put = [&](int row, int column, QLabel* label, QWidget* field, QWidget* button = nullptr) {
        label->setBuddy(field);
        fields->addWidget(label, row, column * 3);
        fields->addWidget(field, row, column * 3 + 1);
        if (button) fields->addWidget(button, row, column * 3 + 2);
    };
    const auto caption = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    put(0, 0, caption("单据编号"), txtVouchID);
    put(0, 1, caption("单据日期"), txtVouchDate, cmdDate);
    put(1, 0, lblDwName, txtDwCode, cmdDw);
    put(1, 1, caption("部门"), txtDep, cmdDep);
    put(2, 0, caption("业务员"), txtPsn, cmdPsn);
    put(2, 1, caption("币种"), CboExchName);
    put(3, 0, caption("原币金额"), txtAmount_f);
    put(3, 1, caption("本币金额"), txtAmount);
    put(4, 0, caption("制单人"), cboOperator);
    auto* audit = new QHBoxLayout;
    audit->addWidget(chkNoCheck);
    audit->addSpacing(12);
    audit->addWidget(chkChecked);
    audit->addWidget(CboCheckMan, 1);
    // Spans all six grid columns, so the audit boxes and the auditor list share one row outside
    // the caption pattern.
    fields->addLayout(audit, 5, 0, 1, 6);
    // Grid columns 1 and 4 hold the fields, so extra width goes to them and not to captions or
    // buttons.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // One audit state is always wanted; the auditor only with "已审核".
    CoupleAuditBoxes(chkNoCheck, chkChecked, CboCheckMan);

    connect(cmdDate, &QToolButton::clicked, this, [this] { ReferDate(txtVouchDate); });
    // The archive is picked at the click from the side: vendors for payables, otherwise customers.
    connect(cmdDw, &QToolButton::clicked, this,
            [this] { referArchive(txtDwCode, sideOf(m_sysId) == Side::AP ? kReferVendors : kReferCustomers); });
    connect(cmdDep, &QToolButton::clicked, this, [this] { referArchive(txtDep, kReferDepartments); });
    connect(cmdPsn, &QToolButton::clicked, this, [this] { referArchive(txtPsn, kReferPersons); });
    // These four boxes have a reference button; the filter lets eventFilter see their keys before
    // the boxes do.
    for (QLineEdit* e : {txtVouchDate, txtDwCode, txtDep, txtPsn}) e->installEventFilter(this);

    connect(cmdOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

// Used for both the caption and the refusal text in CheckInput, so the user sees the same word in
// both.
QString frmVouchLoc::partnerWord() const
{
    return sideOf(m_sysId) == Side::AP ? QStringLiteral("供应商") : QStringLiteral("客户");
}

// Prepares side, lists and audit state. The owning card calls it once after construction, so
// entries survive between uses; calling it again would refill the lists and reset the audit boxes.
void frmVouchLoc::Start()
{
    const bool ap = sideOf(m_sysId) == Side::AP;
    setProperty("HelpContextID", ap ? kHelpAp : kHelpAr);
    setWindowIcon(ModuleIcon(m_sysId));
    lblDwName->setText(partnerWord());
    QStringList currencies;
    QStringList operators;
    // A failed lookup does not stop the dialog: the lists are filled below with whatever names
    // arrived, perhaps none.
    Guarded(QStringLiteral("单据定位"), [&] {
        if (const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr) {
            currencies = pub->CurrencyNames();
            operators = pub->OperatorNames();
        }
    });
    // The blank entry holds index 0, and BuildCondition reads an index above 0 as a real choice.
    FillWithBlank(CboExchName, currencies);
    FillWithBlank(cboOperator, operators);
    FillWithBlank(CboCheckMan, operators);
    // Starts with unaudited documents wanted; the auditor list is off because it belongs to the
    // audited state.
    chkChecked->setChecked(false);
    chkNoCheck->setChecked(true);
    CboCheckMan->setEnabled(false);
}

// F2 in a box with a reference presses its button. Returning true ends the event there; other
// events go on to the base class. A new reference box needs a pair here as well as the filter in
// the constructor.
bool frmVouchLoc::eventFilter(QObject* watched, QEvent* event)
{
    if (PressButtonOnF2(watched, event, {{txtVouchDate, cmdDate}, {txtDwCode, cmdDw}, {txtDep, cmdDep}, {txtPsn, cmdPsn}}))
        return true;
    return LocateDialog::eventFilter(watched, event);
}

void frmVouchLoc::referArchive(QLineEdit* box, int kind) { ReferArchiveBox(box, kind); }

bool frmVouchLoc::CheckInput()
{
    // The chain stops at the first refusal, so the user gets one message at a time. The order is
    // partner, date, the two amounts, department, person; boxes after the refused one are not
    // checked in that pass.
    return CheckArchiveBox(txtDwCode, PubSvc::Archive::Unit, partnerWord() + QStringLiteral("非法！"))
           && CheckDateBox(txtVouchDate) && CheckAmountBox(txtAmount_f) && CheckAmountBox(txtAmount)
           && CheckArchiveBox(txtDep, PubSvc::Archive::Department, QStringLiteral("部门非法！"))
           && CheckArchiveBox(txtPsn, PubSvc::Archive::Person, QStringLiteral("业务员非法！"));
}

// Translates the boxes into named elements. Partner, number, date and amounts go in as ranges even
// when empty, while an empty department, person, currency or auditor is left out entirely. The
// entries are taken unchecked, so CheckInput belongs before it.
ListCondition frmVouchLoc::BuildCondition() const
{
    // A given box is both bounds of its range; an empty one gives a bare
    // range element.
    const auto exactly = [](ListCondition& c, const QString& name, const QString& value) {
        c.addRange(name, value, value);
    };
    const QString amountF = txtAmount_f->text().trimmed();
    const QString amount = txtAmount->text().trimmed();
    ListCondition c;
    c.addValue(QStringLiteral("cVouchType"), cVouchType);
    exactly(c, QStringLiteral("cDwCode"), txtDwCode->text().trimmed());
    if (!txtDep->text().trimmed().isEmpty()) c.addValue(QStringLiteral("cDeptCode"), txtDep->text().trimmed());
    if (!txtPsn->text().trimmed().isEmpty()) c.addValue(QStringLiteral("cPerson"), txtPsn->text().trimmed());
    exactly(c, QStringLiteral("cVouchID"), txtVouchID->text().trimmed());
    exactly(c, QStringLiteral("dVouchDate"), txtVouchDate->text().trimmed());
    if (CboExchName->currentIndex() > 0) c.addValue(QStringLiteral("cExch_Name"), CboExchName->currentText());
    // The direction goes as the text True or False and narrows the search to documents of the
    // card's current direction.
    c.addValue(QStringLiteral("bplus"), bplus ? QStringLiteral("True") : QStringLiteral("False"));
    // An empty amount skips plainAmount and gives the bare range, so an empty box does not search
    // for zero.
    exactly(c, QStringLiteral("iAmount_f"), amountF.isEmpty() ? QString() : plainAmount(amountF));
    exactly(c, QStringLiteral("iAmount"), amount.isEmpty() ? QString() : plainAmount(amount));
    // Added even without a choice, then with an empty value, unlike the currency and the auditor.
    c.addValue(QStringLiteral("cOperator"), cboOperator->currentIndex() > 0 ? cboOperator->currentText() : QString());
    c.addFlag(QStringLiteral("bChecked"), chkChecked->isChecked());
    c.addFlag(QStringLiteral("bNoChecked"), chkNoCheck->isChecked());
    if (CboCheckMan->currentIndex() > 0) c.addValue(QStringLiteral("cCheckMan"), CboCheckMan->currentText());
    return c;
}

void frmVouchLoc::Confirm()
{
    // Both steps are passed as functions so that locate can run the search after the check.
    // Without the suite service the search answers an empty key, the value the card reports as
    // nothing found.
    locate(QStringLiteral("单据定位"), [this] { return CheckInput(); }, [this] {
        const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
        return pub ? pub->LocateVouch(BuildCondition()) : QString();
    });
}

void frmVouchLoc::CancelClick() { reject(); }

}  // namespace arap
