/*
 * Extends the shared head query dialog with note, order and contract ranges, an auditor and three
 * kind boxes, and turns the filled-in fields into the conditions for the result list. The
 * constructor builds and wires the controls; Start then applies the captions and defaults of the
 * current side, so it belongs between construction and use. A click on a wired check box goes
 * through BoxClicked, which may change other boxes through setByRule and so re-enter itself.
 * OkClick stops at the first refused field, writes converted texts back into the boxes, and only
 * then lets conditions() read them.
 */
#include "queries/windows/FrmFindJSD.h"

#include "platform/suite/PubSvc.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/RsHelpers.h"
#include "platform/text/AmountText.h"
#include "shell/windows/FilterBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>

namespace arap {

namespace {

// Builds a pattern of the form [^...]* that has to match the whole text, so one refused character
// anywhere makes the input invalid. The characters are escaped because some have a meaning in a
// pattern. The box is the validator's parent and deletes it.
void limit(QLineEdit* box, int maxLength, const QString& refused)
{
    box->setMaxLength(maxLength);
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^") + QRegularExpression::escape(refused) + QStringLiteral("]*")), box));
}

// Gives an invalid QDate for an empty box or a text in another layout, so callers test isValid()
// before comparing.
QDate boxDate(const QLineEdit* box)
{
    return QDate::fromString(box->text().trimmed(), QStringLiteral("yyyy/MM/dd"));
}

}  // namespace

FrmFindJSD::FrmFindJSD(QWidget* parent) : HeadQueryDialog(QStringLiteral("CmdQR"), QStringLiteral("CmdQX"), parent)
{
    setObjectName(QStringLiteral("FrmFindJSD"));
    m_checkCodesOnLeave = false;
    m_settleStyles = true;
    // The added controls get the same parent as the inherited ones, because they go into the same
    // grid.
    QWidget* main = Combtype->parentWidget();
    txtNoteNo1 = NewFilterBox("txtNoteNo1", main);
    txtNoteNo2 = NewFilterBox("txtNoteNo2", main);
    txtOrderCode1 = NewFilterBox("txtOrderCode1", main);
    txtOrderCode2 = NewFilterBox("txtOrderCode2", main);
    txtContractType = NewFilterBox("txtContractType", main);
    txtContractID1 = NewFilterBox("txtContractID1", main);
    txtContractID2 = NewFilterBox("txtContractID2", main);
    cmdContractType = NewReferButton("cmdContractType", main);
    cmdContractID1 = NewReferButton("cmdContractID1", main);
    cmdContractID2 = NewReferButton("cmdContractID2", main);
    CboCheckMan = NewFilterList("CboCheckMan", main);
    // These four characters are refused in all seven boxes. Note numbers also refuse blanks, order
    // numbers blanks and the star, and the contract type the star alone; contract numbers accept
    // both.
    const QString a = QStringLiteral("'\"|&");
    limit(txtNoteNo1, 30, a + QLatin1Char(' '));
    limit(txtNoteNo2, 30, a + QLatin1Char(' '));
    limit(txtOrderCode1, 30, a + QStringLiteral("* "));
    limit(txtOrderCode2, 30, a + QStringLiteral("* "));
    limit(txtContractType, 100, a + QLatin1Char('*'));
    limit(txtContractID1, 100, a);
    limit(txtContractID2, 100, a);
    // Without a validator a half-written date can stay in the box; OkClick checks it through
    // CheckDateText.
    for (QLineEdit* e : {edtDate1, edtDate2}) e->setValidator(nullptr);
    AddFilterRow(m_grid, QStringLiteral("票 据 号"), txtNoteNo1, nullptr, txtNoteNo2);
    AddFilterRow(m_grid, QStringLiteral("订 单 号"), txtOrderCode1, nullptr, txtOrderCode2);
    AddFilterRow(m_grid, QStringLiteral("合同类型"), txtContractType, cmdContractType, CboCheckMan, nullptr, QStringLiteral("审 核 人"));
    AddFilterRow(m_grid, QStringLiteral("合 同 号"), txtContractID1, cmdContractID1, txtContractID2, cmdContractID2);
    for (QLabel* l : main->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("付款条件")) l->setText(QStringLiteral("结算方式"));
    // The verifier sits where the document query has its auditor.
    for (int i = 0; i < m_grid->count(); ++i) {
        // After the rows above were added, the auditor caption can occur twice: beside EdtSHR and
        // beside CboCheckMan. The text alone can't tell them apart, so the label is renamed only
        // when the cell to its right holds EdtSHR.
        auto* l = qobject_cast<QLabel*>(m_grid->itemAt(i)->widget());
        int row = 0, col = 0, rs = 0, cs = 0;
        m_grid->getItemPosition(i, &row, &col, &rs, &cs);
        if (l && l->text() == QStringLiteral("审 核 人") && m_grid->itemAtPosition(row, col + 1) &&
            m_grid->itemAtPosition(row, col + 1)->widget() == EdtSHR)
            l->setText(QStringLiteral("核 销 人"));
    }
    chkiMount->setText(QStringLiteral("包含余   额=0"));
    chkChecked->setText(QStringLiteral("已审核"));
    chkNoCheck->setText(QStringLiteral("未审核"));
    chkYing = NewFilterCheck("chkYing", "应收款", this);
    ChkYSH = NewFilterCheck("ChkYSH", "预收款", this);
    chkFei = NewFilterCheck("chkFei", "费用", this);
    // Each box goes in directly behind chkiMount and pushes the earlier ones right. With chkiMount
    // at index 2, all three are inserted at 3, and the final order is chkFei, ChkYSH, chkYing.
    if (auto* checks = findChild<QHBoxLayout*>(QStringLiteral("checks")))
        for (QCheckBox* c : {chkYing, ChkYSH, chkFei}) checks->insertWidget(1 + checks->indexOf(chkiMount), c);

    connect(cmdContractType, &QToolButton::clicked, this, [this] { ReferClick(QStringLiteral("ContractType")); });
    connect(cmdContractID1, &QToolButton::clicked, this, [this] { ReferClick(QStringLiteral("ContractID1")); });
    connect(cmdContractID2, &QToolButton::clicked, this, [this] { ReferClick(QStringLiteral("ContractID2")); });
    // Qt emits clicked for a user's click but not for setChecked, so the rules don't run by
    // themselves when code changes a box.
    for (QCheckBox* c : {ChkWshh, ChkShH, chkYing, ChkYSH, chkFei, chkNoCheck, chkChecked})
        connect(c, &QCheckBox::clicked, this, [this, c] { BoxClicked(c); });
}

// Only the payables side changes the captions of chkYing and ChkYSH; the other side keeps those
// given by the constructor. Setting the three kind boxes here runs no rule, as setChecked emits no
// clicked.
void FrmFindJSD::Start()
{
    const bool ap = onAp();
    setWindowTitle(QStringLiteral("收付款单查询"));
    startCommon(ap ? 99300012 : 99350012, QStringLiteral("3"), QStringLiteral("RP"), {CboCheckMan});
    if (ap) {
        chkYing->setText(QStringLiteral("应付款"));
        ChkYSH->setText(QStringLiteral("预付款"));
    }
    for (QCheckBox* c : {chkYing, ChkYSH, chkFei}) c->setChecked(true);
    for (QLineEdit* e : {txtNoteNo1, txtNoteNo2, txtOrderCode1, txtOrderCode2, txtContractType, txtContractID1, txtContractID2})
        e->installEventFilter(this);
    // BoxClicked keeps this pairing later on, but the starting state has to be set by hand.
    CboCheckMan->setEnabled(chkChecked->isChecked());
    HideRefButtons();
    m_chain = {Combtype, CombExch, EdtDj1, EdtDj2, EdtJe1, EdtJe2, EdtYe1, EdtYe2, edtDate1, edtDate2, edtDw,
               EdtBM,    EdtFK,    EdtYWY, EdtCZY, EdtSHR};
    // The heads are numbered from 1 to 16 here; index 0 is not used.
    for (int n = 1; n <= 16; ++n) m_chain << EdtHead[n];
    m_chain << ChkShH;
    m_enterHome = {ChkYSH};
    adjustSize();
    setFixedSize(sizeHint());
    if (screen()) fitHeight(screen()->availableGeometry().height());
}

void FrmFindJSD::HideRefButtons()
{
    HeadQueryDialog::HideRefButtons();
    for (QToolButton* b : {cmdContractType, cmdContractID1, cmdContractID2}) b->setVisible(false);
}

// Null means the field is not a contract field; focusIn and f2 then return false, and focusOut
// does nothing.
QToolButton* FrmFindJSD::contractButtonOf(const QWidget* field) const
{
    if (field == txtContractType) return cmdContractType;
    if (field == txtContractID1) return cmdContractID1;
    if (field == txtContractID2) return cmdContractID2;
    return nullptr;
}

bool FrmFindJSD::focusIn(QWidget* field)
{
    // A contract field shows its own button and leaves the others be.
    QToolButton* b = contractButtonOf(field);
    if (!b) return false;
    b->setVisible(true);
    return true;
}

void FrmFindJSD::focusOut(QWidget* field, QWidget* next)
{
    // The button stays when the focus moves to it; hidden at that moment, it could not receive the
    // click that took the focus.
    if (QToolButton* b = contractButtonOf(field); b && next != b) b->setVisible(false);
}

bool FrmFindJSD::f2(QWidget* field)
{
    QToolButton* b = contractButtonOf(field);
    if (!b) return false;
    // click() emits the same signal as the mouse, so both ways end in ReferClick with the field's
    // key.
    b->click();
    return true;
}

// Both contract number boxes are passed together with the contract type box, while the type is
// looked up by side alone. Keys not known here go to the base class.
void FrmFindJSD::ReferClick(const QString& key)
{
    const Side side = sideOf(m_sysId);
    if (key == QLatin1String("ContractType")) ReferContractTypeBox(txtContractType, side);
    else if (key == QLatin1String("ContractID1")) ReferContractBox(txtContractID1, side, txtContractType);
    else if (key == QLatin1String("ContractID2")) ReferContractBox(txtContractID2, side, txtContractType);
    else HeadQueryDialog::ReferClick(key);
}

// Stands in for a user's click: it changes the box and then runs its rules. The early return for a
// box already in the wanted state is what ends the chain of rules calling each other.
void FrmFindJSD::setByRule(QCheckBox* box, bool on)
{
    if (box->isChecked() == on) return;
    box->setChecked(on);
    BoxClicked(box);
}

// Keeps at least one box of a group ticked by setting a partner when the last one is cleared.
// Rules can cascade: clearing ChkShH while ChkWshh is off ticks ChkWshh, that clears ChkYSH, and
// if chkFei is off too, chkYing is ticked.
void FrmFindJSD::BoxClicked(QCheckBox* box)
{
    if (box == ChkWshh) {
        if (ChkWshh->isChecked()) setByRule(ChkYSH, false);
        else setByRule(ChkShH, true);
    } else if (box == ChkShH) {
        if (!ChkShH->isChecked()) setByRule(ChkWshh, true);
    } else if (box == chkYing || box == ChkYSH || box == chkFei) {
        // chkYing can't be cleared while the other two are off; the rule ticks it again at once.
        if (!ChkYSH->isChecked() && !chkFei->isChecked()) setByRule(chkYing, true);
    } else if (box == chkNoCheck) {
        if (!chkNoCheck->isChecked()) setByRule(chkChecked, true);
    } else if (box == chkChecked) {
        if (!chkChecked->isChecked()) setByRule(chkNoCheck, true);
        CboCheckMan->setEnabled(chkChecked->isChecked());
        // Entry 0 counts as no choice in conditions(), so an auditor picked earlier does not
        // linger in the disabled list.
        if (!chkChecked->isChecked()) CboCheckMan->setCurrentIndex(0);
    }
}

// Reads the boxes as they stand and checks nothing. The data rights are not part of it; OkClick
// adds them afterwards. Index 0 of either person list leaves that condition unset, and a disabled
// CboCheckMan is ignored whatever it shows.
ReceiptConditions FrmFindJSD::conditions() const
{
    ReceiptConditions c;
    readCommon(c);
    c.settleStyle = EdtFK->text().trimmed();
    if (EdtSHR->currentIndex() > 0) c.verifier = EdtSHR->currentText().trimmed();
    if (CboCheckMan->isEnabled() && CboCheckMan->currentIndex() > 0) c.auditor = CboCheckMan->currentText().trimmed();
    c.ownKind = chkYing->isChecked();
    c.advance = ChkYSH->isChecked();
    c.expense = chkFei->isChecked();
    c.noteFrom = txtNoteNo1->text();
    c.noteTo = txtNoteNo2->text();
    c.orderFrom = txtOrderCode1->text();
    c.orderTo = txtOrderCode2->text();
    c.contractType = txtContractType->text().trimmed();
    c.contractFrom = txtContractID1->text();
    c.contractTo = txtContractID2->text();
    return c;
}

void FrmFindJSD::OkClick()
{
    // 1. the data rights; OK disabled until the end.
    QString rights;
    if (hasGlobals() && globals().gPubSvc)
        Guarded(windowTitle(), [&] {
            rights = globals().gPubSvc->AuthCondition(onAp() ? QStringLiteral("Vendor.iid") : QStringLiteral("Customer.iid"),
                                                      QStringLiteral("Ap_CloseBill.cDeptCode"));
        });
    OkButton->setEnabled(false);
    // 2. the dates.
    for (QLineEdit* box : {edtDate1, edtDate2}) {
        const QString typed = box->text().trimmed();
        if (typed.isEmpty()) continue;
        // The converted text replaces the typed one, because the comparison below and conditions()
        // read the box again. An empty result means the date was refused.
        box->setText(CheckDateText(typed, false));
        if (box->text().isEmpty()) {
            refuse(box, QStringLiteral("日期非法！"), mb::Information);
            return;
        }
    }
    // 3. the end before the start.
    if (boxDate(edtDate1).isValid() && boxDate(edtDate2).isValid() && boxDate(edtDate2) < boxDate(edtDate1)) {
        PlainMsgBox(QStringLiteral("截止日期不能早于起始日期！"), QStringLiteral("提示"), mb::Information);
        OkButton->setEnabled(true);
        edtDate2->setFocus();
        return;
    }
    // 4. unit, department, person.
    for (QLineEdit* box : {edtDw, EdtBM, EdtYWY})
        if (!checkCode(box)) return;
    // 5. the ranges; the numeric items as on leaving.
    for (QLineEdit* box : {EdtJe1, EdtJe2, EdtYe1, EdtYe2}) {
        const QString typed = box->text().trimmed();
        // Only the plain form of the number is tested; the box keeps what was typed. An empty
        // amount is no condition and passes.
        if (!typed.isEmpty() && !IsAmount(plainNumberText(typed))) {
            refuse(box, QStringLiteral("金额非法！"), mb::Information);
            return;
        }
    }
    for (QLineEdit* box : {EdtHead[4], EdtHead[5], EdtHead[6], EdtHead[7], EdtHead[15], EdtHead[16]})
        if (!checkOnLeaving(box, nullptr)) return;
    // 6. the settle style; 7. the contract type.
    if (!checkCode(EdtFK)) return;
    if (const QString typed = txtContractType->text().trimmed(); !typed.isEmpty()) {
        QString code;
        if (hasGlobals() && globals().gPubSvc)
            Guarded(windowTitle(), [&] { code = globals().gPubSvc->CodeName(PubSvc::Archive::ContractType, typed, PubSvc::kToCode); });
        // The code replaces the typed text, as conditions() takes the type from the box. If the
        // lookup finds nothing, fails or has no service to ask, code stays empty, the box is
        // cleared and the query is refused.
        txtContractType->setText(code);
        if (code.isEmpty()) {
            refuse(txtContractType, QStringLiteral("合同类型非法！"), mb::Information);
            return;
        }
    }
    // 8. the voucher pair.
    if ((combPzType->currentIndex() > 0 && !combPzType->currentText().trimmed().isEmpty()) != !EdtPZ1->text().trimmed().isEmpty()) {
        refuse(combPzType, QStringLiteral("凭证号和凭证类别字必须同时选择！"), mb::Information);
        return;
    }
    // 9. – 11.
    ReceiptConditions c = conditions();
    c.rights = rights;
    handToList(int(QueryKind::Receipts), receiptQueryCondition(c, sideOf(m_sysId)));
}

}  // namespace arap
