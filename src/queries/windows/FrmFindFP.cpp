/*
 * Collects the filter conditions for an invoice query on the receivable or payable side and starts
 * the result list with them. Start() must run before the dialog is shown, because it fills the
 * lists and sets the defaults for the side held in m_sysId. While the user edits, the event filter
 * sends focus changes and keys to LeaveField(), ReferClick() and showRefOf(), which check fields
 * and show the matching reference button. OkClick() repeats checks, turns the controls into an
 * InvoiceConditions through conditions(), exchanges the query claims and passes condition and
 * claim to FrmFindList. The registration function at the end makes the dialog and the list
 * reachable by window name.
 */
#include "queries/windows/FrmFindFP.h"
#include "queries/windows/ModQuery.h"

#include "platform/gl/accounts/GlAccounts.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "queries/windows/FrmFindDjJS.h"
#include "queries/windows/FrmFindList.h"
#include "queries/windows/HeadQueryDialog.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/clsTask.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// Null when no globals are set up, so callers test the pointer before using it.
std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }

// Divisor for the window heights kept in twips; 15 twips make one pixel at 96 dpi. The division is
// on integers: 4000 becomes 266 and 5415 becomes 361.
constexpr int kTwips = 15;

// Text fields refuse quotes, '|' and '&'; most also '#' and '*'.
void refuseCharacters(QLineEdit* box, bool hashAndStar, int maxLength)
{
    // The validator matches the whole text, so a keystroke or paste that would bring in a refused
    // character leaves the field as it was. The box is the validator's parent and deletes it.
    const QString pattern = hashAndStar ? QStringLiteral("[^'\"|&#*]*") : QStringLiteral("[^'\"|&]*");
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
    box->setMaxLength(maxLength);
}

// A typed amount: its number, group separators allowed.
std::optional<Money> typedAmount(const QString& text)
{
    // Group separators are dropped wherever they stand, so "1,250.00" is parsed as "1250.00". The
    // result has no value when the parser refuses the text, which LeaveField() relies on to detect
    // a bad amount.
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    return Money::parse(t);
}

// Reads the slash form first and then the dash form, both with two-digit month and day. Empty or
// other text gives an invalid QDate, not an error.
QDate typedDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Index 0 counts as "no choice" in the lists of this dialog, as does -1, which is set when the
// auditor is cleared. A condition is taken from a list only when this holds.
bool chosen(const QComboBox* c) { return c->currentIndex() > 0 && !c->currentText().trimmed().isEmpty(); }

}  // namespace

// Builds the controls, layout and connections only; list contents, defaults and the labels of the
// side come from Start(). Without globals the dialog works as the "AR" side.
FrmFindFP::FrmFindFP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFindFP"));
    setWindowTitle(QStringLiteral("发票查询"));
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    auto* main = new QFrame(this);
    main->setFrameShape(QFrame::StyledPanel);
    const auto list = [](const char* name, QWidget* p) { return NewFilterList(name, p); };
    const auto box = [](const char* name, QWidget* p) { return NewFilterBox(name, p); };
    CombType = list("CombType", main);
    CombExch = list("CombExch", main);
    EdtID1 = box("EdtID1", main);
    EdtID2 = box("EdtID2", main);
    edtDate1 = box("edtDate1", main);
    edtDate2 = box("edtDate2", main);
    edtDw = box("edtDw", main);
    EdtBM = box("EdtBM", main);
    EdtYWY = box("EdtYWY", main);
    EdtZD = list("EdtZD", main);
    EdtSH = list("EdtSH", main);
    EdtJE1 = box("EdtJE1", main);
    EdtJE2 = box("EdtJE2", main);
    EdtYE1 = box("EdtYE1", main);
    EdtYE2 = box("EdtYE2", main);
    Edit1 = box("Edit1", main);
    combPzType = list("combPzType", main);
    EdtPZ1 = box("EdtPZ1", main);
    cboChecker = list("cboChecker", main);
    // The keys of ComdRef are the reference numbers used by refIndexOf(), fieldOfRef() and
    // ReferClick(); a new button needs its number in all of them. 7 and 8 are added further down
    // because they belong to the auxiliary frame.
    for (int i : {0, 1, 2, 5, 6, 9}) ComdRef.insert(i, NewReferButton(qPrintable(QStringLiteral("ComdRef%1").arg(i)), main));

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::StyledPanel);
    Combo2 = list("Combo2", Frame2);
    Edit2 = box("Edit2", Frame2);
    Edit3 = box("Edit3", Frame2);
    Combo3 = list("Combo3", Frame2);
    Edit5 = box("Edit5", Frame2);
    Combo1 = list("Combo1", Frame2);
    for (int i : {7, 8}) ComdRef.insert(i, NewReferButton(qPrintable(QStringLiteral("ComdRef%1").arg(i)), Frame2));

    chkChecked = NewFilterCheck("chkChecked", "已 审 核", this);
    chkNoCheck = NewFilterCheck("chkNoCheck", "未 审 核", this);
    ChkWshh = NewFilterCheck("ChkWshh", "未 核 销", this);
    ChkShH = NewFilterCheck("ChkShH", "已 核 销", this);
    chkiMount = NewFilterCheck("chkiMount", "包含余   额=0", this);
    ChkTotal = NewFilterCheck("ChkTotal", "已整单报销", this);
    ChkPart = NewFilterCheck("ChkPart", "未完全报销", this);
    ComdOK = new QPushButton(QStringLiteral("确  认"), this);
    ComdOK->setObjectName(QStringLiteral("ComdOK"));
    ComdCancel = new QPushButton(QStringLiteral("取  消"), this);
    ComdCancel->setObjectName(QStringLiteral("ComdCancel"));
    ComdDef = new QPushButton(QStringLiteral("辅助条件"), this);
    ComdDef->setObjectName(QStringLiteral("ComdDef"));
    // Buttons in a QDialog are auto-default, so Enter in a field would press one of them. Here
    // Enter moves to the next field instead, see eventFilter().
    for (QPushButton* b : {ComdOK, ComdCancel, ComdDef}) b->setAutoDefault(false);

    // Limits and refused characters.
    refuseCharacters(EdtID1, false, 20);
    refuseCharacters(EdtID2, false, 20);
    for (QLineEdit* e : {edtDate1, edtDate2}) refuseCharacters(e, true, 10);
    refuseCharacters(edtDw, true, 150);
    for (QLineEdit* e : {EdtBM, EdtYWY, Edit2, Edit3, Edit5}) refuseCharacters(e, true, 20);
    for (QLineEdit* e : {EdtJE1, EdtJE2, EdtYE1, EdtYE2}) refuseCharacters(e, true, 14);
    refuseCharacters(Edit1, true, 30);
    refuseCharacters(EdtPZ1, true, 10);

    auto* g = new QGridLayout(main);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    AddFilterRow(g, QStringLiteral("发票类型"), CombType, nullptr, CombExch, nullptr, QStringLiteral("币    种"));
    AddFilterRow(g, QStringLiteral("发 票 号"), EdtID1, nullptr, EdtID2);
    AddFilterRow(g, QStringLiteral("单据日期"), edtDate1, ComdRef[5], edtDate2, ComdRef[6]);
    AddFilterRow(g, QStringLiteral("金额范围"), EdtJE1, nullptr, EdtJE2);
    AddFilterRow(g, QStringLiteral("余额范围"), EdtYE1, nullptr, EdtYE2);
    AddFilterRow(g, QStringLiteral("客    户"), edtDw, ComdRef[0], Edit1, ComdRef[9], QStringLiteral("存    货"));
    AddFilterRow(g, QStringLiteral("部    门"), EdtBM, ComdRef[1], EdtYWY, ComdRef[2], QStringLiteral("业 务 员"));
    AddFilterRow(g, QStringLiteral("制 单 人"), EdtZD, nullptr, EdtSH, nullptr, QStringLiteral("审 核 人"));
    AddFilterRow(g, QStringLiteral("凭证类别"), combPzType, nullptr, EdtPZ1, nullptr, QStringLiteral("凭证编号"));
    AddFilterRow(g, QStringLiteral("复 核 人"), cboChecker, nullptr);
    // The labels are found again by their exact text, inner spaces included. Changing a caption in
    // the rows above without changing it here leaves the pointer null, and Start() then skips that
    // label.
    for (QLabel* l : main->findChildren<QLabel*>()) {
        if (l->text() == QStringLiteral("客    户")) lblDw = l;
        if (l->text() == QStringLiteral("复 核 人")) lblChecker = l;
    }
    auto* checks = new QGridLayout;
    checks->addWidget(chkChecked, 0, 0);
    checks->addWidget(chkNoCheck, 0, 1);
    checks->addWidget(ChkShH, 0, 2);
    checks->addWidget(ChkWshh, 0, 3);
    checks->addWidget(chkiMount, 1, 0);
    checks->addWidget(ChkTotal, 1, 1);
    checks->addWidget(ChkPart, 1, 2);
    auto* f = new QGridLayout(Frame2);
    f->setColumnStretch(1, 1);
    f->setColumnStretch(4, 1);
    AddFilterRow(f, QStringLiteral("销售类型"), Combo2, nullptr, Edit2, nullptr, QStringLiteral("订 单 号"));
    AddFilterRow(f, QStringLiteral("付款条件"), Edit3, ComdRef[7], Combo3, nullptr, QStringLiteral("业务类型"));
    AddFilterRow(f, QStringLiteral("科目编码"), Edit5, ComdRef[8], Combo1, nullptr, QStringLiteral("负 发 票"));
    for (QLabel* l : Frame2->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("销售类型")) lblType = l;
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ComdDef);
    buttons->addStretch();
    buttons->addWidget(ComdOK);
    buttons->addWidget(ComdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(main);
    layout->addLayout(checks);
    layout->addWidget(Frame2);
    layout->addLayout(buttons);

    // Has to come after all fields are created, since only children existing at this moment get
    // the filter. Only line edits and combo boxes get it, which eventFilter() relies on when it
    // casts the watched object.
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
    for (QComboBox* c : findChildren<QComboBox*>()) c->installEventFilter(this);
    for (auto it = ComdRef.cbegin(); it != ComdRef.cend(); ++it) {
        const int index = it.key();
        connect(it.value(), &QToolButton::clicked, this, [this, index] { ReferClick(index); });
    }
    connect(ComdOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(ComdCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(ComdDef, &QPushButton::clicked, this, [this] { ToggleAuxiliary(); });

    // The tick rules.
    connect(ChkShH, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) ChkWshh->setChecked(true);
    });
    // Listens to clicked, which setChecked() doesn't emit, so Start() can tick both boxes. A
    // user's click makes ChkShH the opposite of ChkWshh; both are on together again once ChkShH is
    // ticked while ChkWshh is on.
    connect(ChkWshh, &QCheckBox::clicked, this, [this] { ChkShH->setChecked(!ChkWshh->isChecked()); });
    // The audited and unaudited boxes switch each other on when one is cleared. The mutual calls
    // end by themselves, because setChecked() with the present state emits no signal. The auditor
    // list can be used only while "audited" is ticked.
    connect(chkChecked, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) chkNoCheck->setChecked(true);
        EdtSH->setEnabled(chkChecked->isChecked());
    });
    connect(chkNoCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            chkChecked->setChecked(true);
            EdtSH->setCurrentIndex(-1);
        }
        if (!chkChecked->isChecked() && chkNoCheck->isChecked()) EdtSH->setEnabled(false);
    });
    // Clearing the last of the two ticks ChkTotal, also when it was ChkTotal itself that was
    // clicked, so at least one stays on after a click.
    for (QCheckBox* c : {ChkTotal, ChkPart})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (!ChkTotal->isChecked() && !ChkPart->isChecked()) ChkTotal->setChecked(true);
        });
}

// Any system id other than "AP" is treated as the receivable side.
bool FrmFindFP::onAp() const { return m_sysId == QLatin1String("AP"); }

void FrmFindFP::Start()
{
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", onAp() ? qint64(99300010) : qint64(99350010));
    const bool ap = onAp();
    // Declared outside the guarded block because the controls are filled from them after it.
    // Without globals or a session they stay empty, and the null start date then counts as "system
    // not in use".
    QStringList operators, saleTypes, signs;
    QDate ownStart;
    Guarded(QStringLiteral("发票查询"), [&] {
        if (const std::shared_ptr<PubSvc> pub = pubSvc()) operators = pub->OperatorNames();
        if (hasGlobals() && globals().gSysInfo)
            ownStart = globals().gSysInfo->StartDate(ap ? QStringLiteral("PU") : QStringLiteral("SA"));
        if (HasCurrentSession()) {
            const Session s = CurrentSession();
            const RecordSet types = s.db->query(ap ? QStringLiteral("SELECT cPTCode, cPTName FROM PurchaseType ORDER BY cPTCode")
                                                   : QStringLiteral("SELECT cSTCode, cSTName FROM SaleType ORDER BY cSTCode"));
            // Entries read "code name" with one space between; conditions() takes the code back
            // from the first two characters, so this format must not change on its own.
            for (int r = 0; r < types.recordCount(); ++r)
                saleTypes << types.at(r, 0).toString() + QLatin1Char(' ') + types.at(r, 1).toString();
            const RecordSet rs = s.db->query(QStringLiteral("SELECT csign FROM dsign WHERE csign IS NOT NULL ORDER BY isignseq"));
            for (int r = 0; r < rs.recordCount(); ++r) signs << rs.at(r, 0).toString();
        }
        // 1.2 the lists.
        CombExch->clear();
        CombExch->addItem(QString());
        FillExchCombo(CombExch, 2);
        CombExch->setCurrentIndex(0);
        CombType->clear();
        FillVouchTypeCombo(CombType, ap ? QStringLiteral("CGFP") : QStringLiteral("XSFP"));
        if (ap)
            for (const char* code : {"11", "12", "13"})
                CombType->addItem(QLatin1String(code) + QStringLiteral("  ") + GetVouchTypeName(QLatin1String(code), 0));
        CombType->setCurrentIndex(0);
    });
    if (lblDw) lblDw->setText(ap ? QStringLiteral("供 应 商") : QStringLiteral("客    户"));
    Combo1->clear();
    Combo1->addItems({QString(), QStringLiteral("是"), QStringLiteral("否")});
    Combo3->clear();
    if (ap) Combo3->addItems({QString(), QStringLiteral("普通采购"), QStringLiteral("受托代销"), QStringLiteral("直运采购")});
    else Combo3->addItems({QString(), QStringLiteral("普通销售"), QStringLiteral("委托代销"), QStringLiteral("直运销售"), QStringLiteral("分期收款")});
    // 1.3 – 1.4.
    cboChecker->setVisible(!ap);
    if (lblChecker) lblChecker->setVisible(!ap);
    // Ticking the boxes runs the toggled rules connected in the constructor, which may already
    // change the state of the auditor list; it is set once more below from the final ticks.
    for (QCheckBox* c : {chkChecked, chkNoCheck, ChkWshh, ChkShH}) c->setChecked(true);
    chkiMount->setChecked(false);
    // 1899-12-30 is day zero of OLE Automation dates, so a start date equal to it counts as no
    // date. Only a later one means that purchasing (payable side) or sales (receivable side) is in
    // use.
    const bool ownSystem = ownStart.isValid() && ownStart > QDate(1899, 12, 30);
    ChkTotal->setChecked(true);
    // On the receivable side both boxes are hidden further down but stay ticked, so conditions()
    // reports both as true there. On the payable side this one starts ticked only when purchasing
    // is in use.
    ChkPart->setChecked(!ap || ownSystem);
    // When disabled, the list stays on its blank first entry, so no business type enters the
    // condition.
    Combo3->setEnabled(ownSystem);
    // 1.5 – 1.6.
    FillWithBlank(Combo2, saleTypes);
    FillWithBlank(EdtZD, operators);
    FillWithBlank(EdtSH, operators);
    EdtSH->setEnabled(!(chkNoCheck->isChecked() && !chkChecked->isChecked()));
    if (lblType) lblType->setText(ap ? QStringLiteral("采购类型") : QStringLiteral("销售类型"));
    FillWithBlank(combPzType, signs);
    // 1.7 – 1.8.
    ChkTotal->setVisible(ap);
    ChkPart->setVisible(ap);
    ChkTotal->setEnabled(ap);
    ChkPart->setEnabled(ap);
    Frame2->setVisible(false);
    // Each button appears only while its field is in use; showRefOf() brings it up when the field
    // gets the focus.
    for (QToolButton* b : ComdRef) b->setVisible(false);
    if (!ap) FillWithBlank(cboChecker, operators);
    resize(width(), 4000 / kTwips);
}

// Inverse of fieldOfRef(). -1 means the field has no lookup, and callers use that to tell lookup
// fields from plain ones.
int FrmFindFP::refIndexOf(const QWidget* field) const
{
    if (field == edtDw) return 0;
    if (field == EdtBM) return 1;
    if (field == EdtYWY) return 2;
    if (field == edtDate1) return 5;
    if (field == edtDate2) return 6;
    if (field == Edit3) return 7;
    if (field == Edit5) return 8;
    if (field == Edit1) return 9;
    return -1;
}

QLineEdit* FrmFindFP::fieldOfRef(int index) const
{
    switch (index) {
    case 0: return edtDw;
    case 1: return EdtBM;
    case 2: return EdtYWY;
    case 5: return edtDate1;
    case 6: return edtDate2;
    case 7: return Edit3;
    case 8: return Edit5;
    case 9: return Edit1;
    default: return nullptr;
    }
}

// Shows the button of one field and hides the rest. A null field, or one without a lookup, gives
// -1, which is no key of ComdRef, so all of them are hidden.
void FrmFindFP::showRefOf(const QWidget* field)
{
    const int own = refIndexOf(field);
    for (auto it = ComdRef.cbegin(); it != ComdRef.cend(); ++it) it.value()->setVisible(it.key() == own);
}

void FrmFindFP::ReferClick(int index)
{
    QLineEdit* field = fieldOfRef(index);
    if (!field) return;
    QString text = field->text();
    switch (index) {
    case 0: Refer(onAp() ? kReferVendors : kReferCustomers, onAp() ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode"), text); break;
    case 1: Refer(kReferDepartments, QStringLiteral("cDepCode"), text); break;
    case 2: Refer(kReferPersons, QStringLiteral("cPersonCode"), text); break;
    // ReferDate() is given the field itself. The date cases return here because the write-back
    // below would put the text read before the lookup over the chosen date.
    case 5: ReferDate(edtDate1, QStringLiteral("起始日期")); return;
    case 6: ReferDate(edtDate2, QStringLiteral("截止日期")); return;
    case 7: Refer(22, QStringLiteral("cPayCode"), text); break;
    case 8: Refer(kReferAccounts, QStringLiteral("cCode"), text); break;
    case 9: Refer(13, QStringLiteral("cInvCode"), text); break;
    default: return;
    }
    field->setText(text);
    // The partner keeps the focus where it is; the others take it.
    if (index != 0) field->setFocus();
}

// The result is false in every case, so a check can show its message and fail in one statement.
// The focus is set after the message box has closed, which leaves the cursor in the refused field.
bool FrmFindFP::refuse(QLineEdit* box, const QString& text, int flags)
{
    SysMsgBox(text, flags);
    box->setFocus();
    return false;
}

// Looks the typed text up in the archive that belongs to the box and replaces it with the code
// found, so that conditions() reads codes. Empty text passes, as no condition is meant. Without
// the service the code stays empty, and whatever was typed is refused.
bool FrmFindFP::checkCode(QLineEdit* box, bool onOk)
{
    const QString typed = box->text().trimmed();
    if (typed.isEmpty()) return true;
    const std::shared_ptr<PubSvc> pub = pubSvc();
    QString code;
    QString refusal;
    if (box == edtDw) {
        code = pub ? pub->CodeName(PubSvc::Archive::Unit, typed, PubSvc::kToCode) : QString();
        refusal = (onAp() ? QStringLiteral("供应商") : QStringLiteral("客户")) + QStringLiteral("非法！");
    } else if (box == EdtBM) {
        code = pub ? pub->CodeName(PubSvc::Archive::Department, typed, PubSvc::kToCode) : QString();
        refusal = QStringLiteral("部门非法！");
    } else if (box == EdtYWY) {
        code = pub ? pub->CodeName(PubSvc::Archive::Person, typed, PubSvc::kToCode) : QString();
        refusal = QStringLiteral("业务员非法！");
    } else if (box == Edit1) {
        code = pub ? pub->CodeName(PubSvc::Archive::Inventory, typed, PubSvc::kToCode) : QString();
        refusal = QStringLiteral("存货非法！");
    } else if (box == Edit3) {
        code = pub ? pub->CodeName(PubSvc::Archive::PayCondition, typed, PubSvc::kToCode) : QString();
        refusal = QStringLiteral("付款条件非法！");
    } else if (box == Edit5) {
        code = pub ? AccountProperty(pub->conn(), typed, 0) : QString();
        refusal = QStringLiteral("科目非法！");
    } else {
        return true;
    }
    Q_UNUSED(onOk);
    if (code.isEmpty()) return refuse(box, refusal, mb::Information);
    box->setText(code);
    return true;
}

// Returns false only after a refusal, when the focus has been put back into the field. Dates are
// normalised, amounts are only tested, and lookup fields are resolved by checkCode(); other fields
// pass.
bool FrmFindFP::LeaveField(QLineEdit* box, QWidget* next)
{
    // A refusal opens a message box and moves the focus, which sends more FocusOut events here.
    // Nested calls return at once, so one mistake doesn't produce a chain of messages.
    if (m_leaving) return true;
    m_leaving = true;
    // Clears the flag on each way out of the function; a plain reset at the end would be missed by
    // the early returns and would switch off later checks.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_leaving};
    const QString text = box->text().trimmed();
    if (box == edtDate1 || box == edtDate2) {
        if (!text.isEmpty()) {
            const QString date = CheckDateText(text, false);
            if (date.isEmpty()) {
                box->clear();
                return refuse(box, QStringLiteral("请输入正确的日期！"), mb::Exclamation);
            }
            box->setText(date);
        }
        // The field's own button stays visible when the focus goes to it, since hiding it would
        // take it away before it can be used.
        if (next != ComdRef.value(refIndexOf(box))) showRefOf(nullptr);
        return true;
    }
    if (box == EdtJE1 || box == EdtJE2 || box == EdtYE1 || box == EdtYE2) {
        if (!text.isEmpty() && !typedAmount(text)) return refuse(box, QStringLiteral("金额非法！"), mb::Information);
        return true;
    }
    if (refIndexOf(box) < 0) return true;
    // Toward a button or an unticked box the check waits.
    if (qobject_cast<QAbstractButton*>(next) && !qobject_cast<QCheckBox*>(next)) return true;
    if (auto* check = qobject_cast<QCheckBox*>(next); check && !check->isChecked()) return true;
    if (!checkCode(box, false)) return false;
    showRefOf(nullptr);
    return true;
}

bool FrmFindFP::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn && box && refIndexOf(box) >= 0) {
        showRefOf(box);
    } else if (event->type() == QEvent::FocusOut && box && isVisible()) {
        LeaveField(box, QApplication::focusWidget());
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F2 && box && refIndexOf(box) >= 0) {
            ReferClick(refIndexOf(box));
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter walks these two rings separately; a field in neither list gets the default
            // handling. The order here is the order of travel, whatever the layout shows.
            const QList<QWidget*> chain{CombType, CombExch, EdtID1, EdtID2, edtDate1, edtDate2, EdtJE1, EdtJE2,
                                        EdtYE1,   EdtYE2,   edtDw,  Edit1,  EdtBM,    EdtYWY,   EdtZD,  EdtSH};
            const QList<QWidget*> aux{Combo2, Edit2, Edit3, Combo3, Edit5, Combo1};
            for (const QList<QWidget*>* c : {&chain, &aux}) {
                const qsizetype at = c->indexOf(static_cast<QWidget*>(watched));
                if (at < 0) continue;
                // The modulo wraps at the end: from EdtSH at position 15 of 16, step 1 gives 16 %
                // 16 = 0, which is CombType. Disabled or hidden fields are passed over, and the
                // last step is the field itself, so the loop ends even when no other can be used.
                for (qsizetype step = 1; step <= c->size(); ++step) {
                    QWidget* next = c->at((at + step) % c->size());
                    if (next->isEnabled() && next->isVisibleTo(this)) {
                        next->setFocus();
                        break;
                    }
                }
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Switches the height between 266 and 361 pixels and centres the window again. Hiding the frame
// doesn't clear it: conditions() still reads what was entered there.
void FrmFindFP::ToggleAuxiliary()
{
    const bool show = !Frame2->isVisible();
    Frame2->setVisible(show);
    resize(width(), (show ? 5415 : 4000) / kTwips);
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

// Stops at the first refusal, so the user sees one message and the focus is in the field it speaks
// of.
bool FrmFindFP::checkCodes()
{
    for (QLineEdit* box : {edtDw, EdtBM, EdtYWY, Edit1, Edit3})
        if (!checkCode(box, true)) return false;
    return true;
}

// Expects checked fields: a date or amount that can't be read would simply come out as no bound
// here, without a message. Lists add a condition only when an entry past the first is chosen.
InvoiceConditions FrmFindFP::conditions() const
{
    InvoiceConditions c;
    if (chosen(CombType)) c.typeCode = GetItemCode(CombType->currentText());
    if (chosen(CombExch)) c.currency = CombExch->currentText().trimmed();
    c.numberFrom = EdtID1->text().trimmed();
    c.numberTo = EdtID2->text().trimmed();
    c.dateFrom = typedDate(edtDate1->text());
    c.dateTo = typedDate(edtDate2->text());
    c.partner = edtDw->text().trimmed();
    c.department = EdtBM->text().trimmed();
    c.person = EdtYWY->text().trimmed();
    if (chosen(EdtZD)) c.maker = EdtZD->currentText().trimmed();
    // Takes the code from the "code name" entry made in Start(): "01 Name" gives "01", and a
    // one-character code "1 Name" gives "1 ", trimmed to "1".
    if (chosen(Combo2)) c.purchaseType = Combo2->currentText().left(2).trimmed();
    c.inventory = Edit1->text().trimmed();
    c.orderNo = Edit2->text().trimmed();
    c.payCode = Edit3->text().trimmed();
    if (chosen(combPzType)) c.voucherSign = combPzType->currentText().trimmed();
    c.voucherNo = EdtPZ1->text().trimmed();
    if (chosen(Combo3)) c.busType = Combo3->currentText().trimmed();
    c.account = Edit5->text().trimmed();
    // A blank choice leaves the default of InvoiceConditions in place; otherwise 是 gives true and
    // 否 gives false.
    if (chosen(Combo1)) c.negative = Combo1->currentText() == QStringLiteral("是");
    c.amountFrom = typedAmount(EdtJE1->text());
    c.amountTo = typedAmount(EdtJE2->text());
    c.openFrom = typedAmount(EdtYE1->text());
    c.openTo = typedAmount(EdtYE2->text());
    c.includeZero = chkiMount->isChecked();
    c.verified = ChkShH->isChecked();
    c.unverified = ChkWshh->isChecked();
    c.wholeReimbursed = ChkTotal->isChecked();
    c.partReimbursed = ChkPart->isChecked();
    c.audited = chkChecked->isChecked();
    c.unaudited = chkNoCheck->isChecked();
    // The list can be disabled with a name still selected, when only unaudited invoices are asked
    // for; that name must not restrict the query.
    if (EdtSH->isEnabled() && chosen(EdtSH)) c.auditor = EdtSH->currentText().trimmed();
    if (!onAp() && chosen(cboChecker)) c.reviewer = cboChecker->currentText().trimmed();
    return c;
}

// Everything that can be refused comes before the claims are touched, so a wrong field leaves an
// open result list undisturbed. Each early return keeps the dialog open with its entries.
void FrmFindFP::OkClick()
{
    // 1. the codes; 2. the voucher pair, before any claim.
    if (!checkCodes()) return;
    // Dates and amounts go through the same check as on leaving the field, which also covers one
    // that still has the focus.
    for (QLineEdit* e : {edtDate1, edtDate2, EdtJE1, EdtJE2, EdtYE1, EdtYE2})
        if (!LeaveField(e, ComdOK)) return;
    // True when exactly one of the two is given: a sign with an empty number or a number without a
    // sign. Both or neither pass.
    if (chosen(combPzType) != !EdtPZ1->text().trimmed().isEmpty()) {
        SysMsgBox(QStringLiteral("凭证号和凭证类别字必须同时选择！"), mb::Information);
        combPzType->setFocus();
        return;
    }
    // 3. the data rights.
    InvoiceConditions c = conditions();
    if (const std::shared_ptr<PubSvc> pub = pubSvc())
        Guarded(QStringLiteral("发票查询"), [&] { c.rights = pub->AuthCondition(QStringLiteral("cAuthID"), QStringLiteral("cDeptCode")); });
    // 4. the claims: the three queries' released, the invoice query's taken.
    ComdOK->setEnabled(false);
    // Null when no list is open, hence the tests. An open list gives up its claim before the new
    // one is taken and gets it back through reclaim() if that fails.
    FrmFindList* open = FrmFindList::openInstance();
    if (open) open->dropClaim();
    clsTask task;
    for (const QString& code : queryClaimCodes()) task.TaskEnd(m_sysId + code);
    const QString name = m_sysId + queryClaimCodes().at(0);
    TaskClaim claim = TaskClaim::take(name);
    if (!claim.held()) {
        // The open list keeps running under its own claim.
        if (open) open->reclaim();
        ComdOK->setEnabled(true);
        return;
    }
    // 5. – 6.
    hide();
    // Unlike openInstance() above, the result is used without a null test. Condition, kind and
    // claim are all set before LoadVData() runs.
    FrmFindList* list = FrmFindList::instance();
    list->Condition = invoiceQueryCondition(c, sideOf(m_sysId));
    list->indxfrm = 0;
    list->DisplayType = QStringLiteral("FP");
    // The claim is moved into the list, because the query goes on there after this dialog is gone;
    // the local variable must not be used afterwards.
    list->setClaim(std::move(claim));
    list->LoadVData();
    list->ShowList();
    accept();
}

void FrmFindFP::CancelClick() { reject(); }

// Each opener lets go of the claim that came with the request before it does anything else; the
// query claim itself is taken in OkClick().
void RegisterDocumentQueryWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("FrmFindFP"), [](const WindowRequest& r) {
        ReleaseWindowClaim(r.claim);
        // The dialog lives only for this call, so it starts fresh at each opening and keeps no
        // earlier entries. Start() has to come before ShowModal().
        FrmFindFP dialog;
        dialog.Start();
        return ShowModal(&dialog);
    });
    registry.add(QStringLiteral("FrmFindList"), [](const WindowRequest& r) {
        ReleaseWindowClaim(r.claim);
        // Only brings an existing list to the front: with none open it returns 0 and creates
        // nothing, since a list needs a condition first.
        FrmFindList* list = FrmFindList::openInstance();
        if (!list) return 0;
        list->ShowList();
        return 1;
    });
    RegisterConditionWindows(registry);
    RegisterSettlementHistoryWindow(registry);
    RegisterVerifyDetailWindow(registry);
}

}  // namespace arap
