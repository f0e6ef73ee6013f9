/*
 * Builds the location dialog in code and turns its boxes into a condition that finds one bill.
 * Locate runs a whole use: it sets the type, lets Start fill the lists, shows the dialog and reads
 * bCancel and LinkID afterwards. Confirm gives the base class two callbacks, CheckInput and a
 * search that sends BuildCondition's XML to DocListQuery. The check has to come before the
 * condition is built, because it may replace typed text with the code found.
 */
#include "settlements/windows/frmCloseLoc.h"

#include "platform/docsvc/DocList.h"
#include "platform/suite/PubSvc.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

QFrame* group(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

}  // namespace

frmCloseLoc::frmCloseLoc(QWidget* parent) : LocateDialog(parent)
{
    setObjectName(QStringLiteral("frmCloseLoc"));
    setWindowTitle(QStringLiteral("收付款单定位条件"));
    // Decides the partner caption, the icon and which archives the reference buttons open. Without
    // globals the dialog behaves as on the AR side.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");

    // The three frames come first because they are the parents of the boxes. Qt's default tab
    // order follows creation, so moving a line below also moves its box in the tab sequence.
    QFrame* head = group(this);
    QFrame* settle = group(this);
    QFrame* state = group(this);
    lblDwName = new QLabel(head);
    lblDwName->setObjectName(QStringLiteral("lblDwName"));
    txtDwCode = NewFilterBox("txtDwCode", head);
    cmdDw = NewReferButton("cmdDw", head);
    txtVouchDate = NewFilterBox("txtVouchDate", head);
    cmdDate = NewReferButton("cmdDate", head);
    txtVouchID = NewFilterBox("txtVouchID", head);
    CboExchName = NewFilterList("CboExchName", head);
    txtAmount_f = NewFilterBox("txtAmount_f", head);
    txtAmount = NewFilterBox("txtAmount", head);
    txtDep = NewFilterBox("txtDep", head);
    cmdDep = NewReferButton("cmdDep", head);
    txtPsn = NewFilterBox("txtPsn", head);
    cmdPsn = NewReferButton("cmdPsn", head);
    txtSettleStyle = NewFilterBox("txtSettleStyle", settle);
    cmdSettleStyle = NewReferButton("cmdSettleStyle", settle);
    txtNoteNo = NewFilterBox("txtNoteNo", settle);
    txtCode = NewFilterBox("txtCode", settle);
    cmdCode = NewReferButton("cmdCode", settle);
    txtBankAccount = NewFilterBox("txtBankAccount", settle);
    txtContractType = NewFilterBox("txtContractType", settle);
    cmdContractType = NewReferButton("cmdContractType", settle);
    txtContractID = NewFilterBox("txtContractID", settle);
    cmdContractID = NewReferButton("cmdContractID", settle);
    txtOrderCode = NewFilterBox("txtOrderCode", settle);
    cboOperator = NewFilterList("cboOperator", state);
    chkChecked = NewFilterCheck("chkChecked", "已审核", state);
    chkNoCheck = NewFilterCheck("chkNoCheck", "未审核", state);
    CboCheckMan = NewFilterList("CboCheckMan", state);
    cmdOK = new QPushButton(QStringLiteral("确认"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Without auto default, Enter still presses "确认" while this button has the focus.
    cmdCancel->setAutoDefault(false);

    // Two columns of captioned boxes per group, a reference button beside
    // the boxes that have one.
    const auto grid = [](QFrame* frame) {
        auto* g = new QGridLayout(frame);
        // Grid columns 1 and 4 hold the boxes, so they take the spare width while captions and
        // buttons keep theirs.
        g->setColumnStretch(1, 1);
        g->setColumnStretch(4, 1);
        return g;
    };
    // One logical column covers three grid columns: caption, box and button. Logical column 1
    // therefore uses grid columns 3, 4 and 5; without a button the third stays empty.
    const auto put = [](QGridLayout* g, int row, int column, QLabel* label, QWidget* field, QWidget* button = nullptr) {
        label->setBuddy(field);
        g->addWidget(label, row, column * 3);
        g->addWidget(field, row, column * 3 + 1);
        if (button) g->addWidget(button, row, column * 3 + 2);
    };
    const auto caption = [](const char* text, QWidget* owner) { return new QLabel(QString::fromUtf8(text), owner); };
    QGridLayout* g1 = grid(head);
    put(g1, 0, 0, lblDwName, txtDwCode, cmdDw);
    put(g1, 0, 1, caption("单据日期", head), txtVouchDate, cmdDate);
    put(g1, 1, 0, caption("单据编号", head), txtVouchID);
    put(g1, 1, 1, caption("币种", head), CboExchName);
    put(g1, 2, 0, caption("原币金额", head), txtAmount_f);
    put(g1, 2, 1, caption("本币金额", head), txtAmount);
    put(g1, 3, 0, caption("部门", head), txtDep, cmdDep);
    put(g1, 3, 1, caption("业务员", head), txtPsn, cmdPsn);
    QGridLayout* g2 = grid(settle);
    put(g2, 0, 0, caption("结算方式", settle), txtSettleStyle, cmdSettleStyle);
    put(g2, 0, 1, caption("票据号", settle), txtNoteNo);
    put(g2, 1, 0, caption("结算科目", settle), txtCode, cmdCode);
    put(g2, 1, 1, caption("银行账号", settle), txtBankAccount);
    put(g2, 2, 0, caption("合同类型", settle), txtContractType, cmdContractType);
    put(g2, 2, 1, caption("合同号", settle), txtContractID, cmdContractID);
    put(g2, 3, 0, caption("订单号", settle), txtOrderCode);
    QGridLayout* g3 = grid(state);
    put(g3, 0, 0, caption("制单人", state), cboOperator);
    auto* audit = new QHBoxLayout;
    audit->addWidget(chkNoCheck);
    audit->addSpacing(12);
    audit->addWidget(chkChecked);
    audit->addWidget(CboCheckMan, 1);
    // Spans the six grid columns, that is both logical columns, since this row has no caption of
    // its own.
    g3->addLayout(audit, 1, 0, 1, 6);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(head);
    layout->addWidget(settle);
    layout->addWidget(state);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    CoupleAuditBoxes(chkNoCheck, chkChecked, CboCheckMan);

    // Worked out once and captured by value, so the partner reference keeps the side the dialog
    // was built for.
    const int partnerKind = sideOf(m_sysId) == Side::AP ? kReferVendors : kReferCustomers;
    connect(cmdDw, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode, partnerKind); });
    connect(cmdDate, &QToolButton::clicked, this, [this] { ReferDate(txtVouchDate); });
    connect(cmdDep, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtDep, kReferDepartments); });
    connect(cmdPsn, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtPsn, kReferPersons); });
    connect(cmdSettleStyle, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtSettleStyle, kReferSettleStyles); });
    connect(cmdCode, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtCode, kReferAccounts); });
    const Side side = sideOf(m_sysId);
    connect(cmdContractType, &QToolButton::clicked, this, [this, side] { ReferContractTypeBox(txtContractType, side); });
    // Receives the contract type box as well as its own, so the type entered at the moment of the
    // click is at hand.
    connect(cmdContractID, &QToolButton::clicked, this,
            [this, side] { ReferContractBox(txtContractID, side, txtContractType); });
    // Holds the boxes that have a reference button. It must match the pairs in eventFilter: a box
    // missing here does not send its key presses there.
    for (QLineEdit* e :
         {txtDwCode, txtVouchDate, txtDep, txtPsn, txtSettleStyle, txtCode, txtContractType, txtContractID})
        e->installEventFilter(this);

    connect(cmdOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

// Serves both the caption and the refusal text of CheckInput, so the two use the same word.
QString frmCloseLoc::partnerWord() const
{
    return sideOf(m_sysId) == Side::AP ? QStringLiteral("供应商") : QStringLiteral("客户");
}

// Has to run before the dialog is shown, because the partner caption and the three lists are empty
// until then.
void frmCloseLoc::Start()
{
    setWindowIcon(ModuleIcon(m_sysId));
    lblDwName->setText(partnerWord());
    QStringList currencies;
    QStringList operators;
    // The names are gathered in local lists first. If the service is absent or a read fails, the
    // boxes below are still filled with whatever arrived.
    Guarded(QStringLiteral("收付款单定位"), [&] {
        if (const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr) {
            currencies = pub->CurrencyNames();
            operators = pub->OperatorNames();
        }
    });
    // Puts a blank entry at index 0, which is why BuildCondition takes an index above 0 as a
    // choice.
    FillWithBlank(CboExchName, currencies);
    FillWithBlank(cboOperator, operators);
    FillWithBlank(CboCheckMan, operators);
    chkChecked->setChecked(false);
    // A fresh dialog looks for unaudited bills. The auditor list is closed to match, since such
    // bills have no auditor to choose.
    chkNoCheck->setChecked(true);
    CboCheckMan->setEnabled(false);
}

bool frmCloseLoc::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the key press from the box once its button was pressed; other events go
    // on to the base class.
    if (PressButtonOnF2(watched, event,
                        {{txtDwCode, cmdDw},
                         {txtVouchDate, cmdDate},
                         {txtDep, cmdDep},
                         {txtPsn, cmdPsn},
                         {txtSettleStyle, cmdSettleStyle},
                         {txtCode, cmdCode},
                         {txtContractType, cmdContractType},
                         {txtContractID, cmdContractID}}))
        return true;
    return LocateDialog::eventFilter(watched, event);
}

// The chain stops at the first refusal, so the user sees one message at a time and later boxes are
// not looked at. Bill number, note number, bank account, contract number and order number have no
// check here and enter the condition as typed, apart from trimming.
bool frmCloseLoc::CheckInput()
{
    return CheckArchiveBox(txtDwCode, PubSvc::Archive::Unit, partnerWord() + QStringLiteral("非法！"))
           && CheckDateBox(txtVouchDate) && CheckAmountBox(txtAmount_f) && CheckAmountBox(txtAmount)
           && CheckArchiveBox(txtDep, PubSvc::Archive::Department, QStringLiteral("部门非法！"))
           && CheckArchiveBox(txtPsn, PubSvc::Archive::Person, QStringLiteral("业务员非法！"))
           && CheckArchiveBox(txtSettleStyle, PubSvc::Archive::SettleStyle, QStringLiteral("结算方式非法！"))
           && CheckAccountBox(txtCode, QStringLiteral("科目非法！"))
           && CheckArchiveBox(txtContractType, PubSvc::Archive::ContractType, QStringLiteral("合同类型非法！"));
}

// Adds values in two ways. Ranges such as the partner code go in even when empty, while values
// such as the department are left out when their box is empty. Changing one way for the other
// changes the XML the query receives.
ListCondition frmCloseLoc::BuildCondition() const
{
    const auto text = [](const QLineEdit* e) { return e->text().trimmed(); };
    // A given box is both bounds of its range; an empty one a bare range.
    const auto exactly = [](ListCondition& c, const QString& name, const QString& value) { c.addRange(name, value, value); };
    // For a single value, where an empty box means no entry at all and not an entry with an empty
    // value.
    const auto optional = [&text](ListCondition& c, const QString& name, const QLineEdit* e) {
        if (!text(e).isEmpty()) c.addValue(name, text(e));
    };
    ListCondition c;
    c.setAttribute(QStringLiteral("bLocate"), QStringLiteral("True"));
    exactly(c, QStringLiteral("cDwCode"), text(txtDwCode));
    optional(c, QStringLiteral("cDeptCode"), txtDep);
    optional(c, QStringLiteral("cPerson"), txtPsn);
    exactly(c, QStringLiteral("cVouchID"), text(txtVouchID));
    exactly(c, QStringLiteral("dVouchDate"), text(txtVouchDate));
    // Index 0 is the blank entry and -1 an empty list; both leave the currency out.
    if (CboExchName->currentIndex() > 0) c.addValue(QStringLiteral("cExch_Name"), CboExchName->currentText());
    optional(c, QStringLiteral("cSSCode"), txtSettleStyle);
    optional(c, QStringLiteral("cCode"), txtCode);
    exactly(c, QStringLiteral("cNoteNo"), text(txtNoteNo));
    optional(c, QStringLiteral("cBankAccount"), txtBankAccount);
    // The amounts pass through ConditionAmount, so the condition carries its form of the number
    // and not the raw text of the box.
    exactly(c, QStringLiteral("iAmount_f"), ConditionAmount(txtAmount_f->text()));
    exactly(c, QStringLiteral("iAmount"), ConditionAmount(txtAmount->text()));
    // Unlike the currency and the auditor, the maker is added even when none is chosen, then with
    // an empty value.
    c.addValue(QStringLiteral("cOperator"), cboOperator->currentIndex() > 0 ? cboOperator->currentText() : QString());
    // Both flags go in whatever their state. After Start, bChecked is off and bNoChecked is on.
    c.addFlag(QStringLiteral("bChecked"), chkChecked->isChecked());
    c.addFlag(QStringLiteral("bNoChecked"), chkNoCheck->isChecked());
    if (CboCheckMan->currentIndex() > 0) c.addValue(QStringLiteral("cCheckMan"), CboCheckMan->currentText());
    // Comes from the card through Locate and keeps the search to the type the card is showing.
    c.addValue(QStringLiteral("cVouchType"), cVouchType);
    // The order number and the contract number are ranges too, but unlike the ranges above they
    // are left out when empty.
    if (!text(txtOrderCode).isEmpty()) exactly(c, QStringLiteral("cOrderNo"), text(txtOrderCode));
    optional(c, QStringLiteral("cContractType"), txtContractType);
    if (!text(txtContractID).isEmpty()) exactly(c, QStringLiteral("cContractID"), text(txtContractID));
    return c;
}

// Passes the check and the search as callbacks, so the order of the two is left to the base class.
void frmCloseLoc::Confirm()
{
    locate(QStringLiteral("收付款单定位"), [this] { return CheckInput(); }, [this] {
        const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
        // The condition is built inside the callback, at search time, so it holds the codes
        // CheckInput wrote into the boxes. Without a service the key is empty, the same answer as
        // no match.
        return pub ? DocListQuery(*pub, ListFamily::Receipts).First(BuildCondition().toXml()) : QString();
    });
}

void frmCloseLoc::CancelClick() { reject(); }

// Has three outcomes: no value after a cancel, an empty key when OK found no bill, and the key of
// the bill found. The card stays silent on the first and reports the second, so they must stay
// distinct.
std::optional<QString> frmCloseLoc::Locate(QWidget* card, const QString& vouchType)
{
    frmCloseLoc dialog(card);
    dialog.cVouchType = vouchType;
    dialog.Start();
    // A use that ends without OK is a cancel.
    dialog.bCancel = true;
    ShowModal(&dialog);
    if (dialog.bCancel) return std::nullopt;
    // Copied into the result before the dialog, a local object, is destroyed.
    return dialog.LinkID;
}

}  // namespace arap
