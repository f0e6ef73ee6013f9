/*
 * Builds and runs the dialog that collects the conditions for the opening-balance list, in a
 * filter form with from-to ranges and a locate form with single values. Construction lays out the
 * fields and wires the signals, and Start then fills the lists and has to run before the dialog is
 * shown. Choosing a kind refills the types, and choosing a type may fix the direction. Confirming
 * runs CheckFields, which resolves typed text to codes kept in members, then Input gathers fields
 * and codes for the two SQL conditions handed to the list. One instance is held in g_filter
 * between showings, and an event filter steers focus, reference buttons and amount formatting.
 */
#include "opening/windows/frmbFilter.h"
#include "opening/windows/frmQcBill.h"
#include "opening/windows/frmQcVouch.h"

#include "opening/windows/frmBegin.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/text/ByteText.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/clsTask.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 34001007;
constexpr qint64 kHelpAp = 35001006;
const QString kListClaim = QStringLiteral("36");
// Stands at index 0 of the type list. Input reads a type code from index 1 upwards, so this text
// is not taken for a code.
const QString kAllTypes = QStringLiteral("所有类型");

template <class W>
W* named(const char* name, QWidget* parent)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The edit control's settings: the length and the characters refused.
void limit(QLineEdit* box, int length, bool refuseAsterisk)
{
    // The pattern has to match the whole text, so one refused character anywhere blocks the
    // keystroke. The validator is a child of the box and is freed with it. Text set from code
    // through setText is cut to the length but not held back by the validator.
    box->setMaxLength(length);
    const QString refused = refuseAsterisk ? QStringLiteral("[^',\"|*&]*") : QStringLiteral("[^',\"|&]*");
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(refused), box));
}

// A QPointer turns null by itself when the dialog is destroyed, so a stale pointer is not handed
// out and OpeningFilter can tell that it must build a new one.
QPointer<frmbFilter> g_filter;

}  // namespace

frmbFilter::frmbFilter(QWidget* parent) : frmbFilter(false, parent) {}

// Creates the same widgets for both forms, so code reading an upper-bound field finds a valid
// pointer in the locate form too. The lists stay empty and lblDw has no text until Start runs.
frmbFilter::frmbFilter(bool locate, QWidget* parent) : QDialog(parent), m_locate(locate)
{
    setObjectName(locate ? QStringLiteral("frmJDQuery") : QStringLiteral("frmbFilter"));
    setWindowTitle(locate ? QStringLiteral("期初余额--定位") : QStringLiteral("期初余额--查询"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Read once and kept for the life of the dialog: labels, kinds, reference archives and the
    // claim all follow it. Without globals the receivable side is assumed.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");

    auto* Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    CboVouchName = named<QComboBox>("CboVouchName", Frame1);
    CboVouchType = named<QComboBox>("CboVouchType", Frame1);
    CboTypeCode = named<QComboBox>("CboTypeCode", this);
    CboTypeCode->hide();
    CboDirection = named<QComboBox>("CboDirection", Frame1);
    txtKm = named<QLineEdit>("txtKm", Frame1);
    cmdKm = NewReferButton("cmdKm", Frame1);
    cboExchName = named<QComboBox>("cboExchName", Frame1);
    txtDwName = named<QLineEdit>("txtDwName", Frame1);
    cmdDwName = NewReferButton("cmdDwName", Frame1);
    txtDept = named<QLineEdit>("txtDept", Frame1);
    cmdDept = NewReferButton("cmdDept", Frame1);
    txtPsn = named<QLineEdit>("txtPsn", Frame1);
    cmdPsn = NewReferButton("cmdPsn", Frame1);
    txtItem = named<QLineEdit>("txtItem", Frame1);
    cmdItem = NewReferButton("cmdItem", Frame1);
    txtVouchCode = named<QLineEdit>("txtVouchCode", Frame1);
    txtVouchCode1 = named<QLineEdit>("txtVouchCode1", Frame1);
    txtVouchDate = named<QLineEdit>("txtVouchDate", Frame1);
    cmdVouchDate = NewReferButton("cmdVouchDate", Frame1);
    txtVouchDate1 = named<QLineEdit>("txtVouchDate1", Frame1);
    cmdVouchDate1 = NewReferButton("cmdVouchDate1", Frame1);
    txtWbAmount = named<QLineEdit>("txtWbAmount", Frame1);
    txtWbAmount1 = named<QLineEdit>("txtWbAmount1", Frame1);
    txtBaseAmount = named<QLineEdit>("txtBaseAmount", Frame1);
    txtBaseAmount1 = named<QLineEdit>("txtBaseAmount1", Frame1);
    txtContractType = named<QLineEdit>("txtContractType", Frame1);
    cmdContractType = NewReferButton("cmdContractType", Frame1);
    txtContractID1 = named<QLineEdit>("txtContractID1", Frame1);
    cmdContractID1 = NewReferButton("cmdContractID1", Frame1);
    txtContractID2 = named<QLineEdit>("txtContractID2", Frame1);
    cmdContractID2 = NewReferButton("cmdContractID2", Frame1);
    cmdSure = named<QPushButton>("cmdSure", this);
    cmdSure->setText(QStringLiteral("确认"));
    cmdSure->setAutoDefault(false);
    // Enter on the dialog (not in a field, which moves on) confirms.
    cmdSure->setDefault(true);
    cmdCancel = named<QPushButton>("cmdCancel", this);
    cmdCancel->setText(QStringLiteral("取消"));
    cmdCancel->setAutoDefault(false);

    for (QLineEdit* e : {txtKm, txtItem}) limit(e, 30, true);
    limit(txtDwName, 150, true);
    limit(txtDept, 20, true);
    limit(txtPsn, 10, true);
    // Document numbers, and the contract numbers below, accept an asterisk, which the other fields
    // refuse.
    for (QLineEdit* e : {txtVouchCode, txtVouchCode1}) limit(e, 20, false);
    for (QLineEdit* e : {txtVouchDate, txtVouchDate1}) limit(e, 10, true);
    for (QLineEdit* e : {txtWbAmount, txtWbAmount1, txtBaseAmount, txtBaseAmount1}) {
        limit(e, locate ? 30 : 14, true);
        e->setAlignment(Qt::AlignRight);
    }
    limit(txtContractType, 100, true);
    for (QLineEdit* e : {txtContractID1, txtContractID2}) limit(e, 100, false);

    auto* grid = new QGridLayout(Frame1);
    lblDw = new QLabel(Frame1);
    lblDw->setObjectName(QStringLiteral("lblDw"));
    int row = 0;
    const QString dash = QStringLiteral("━━━━");
    // Both row helpers share the counter row by reference and advance it by one, so the order of
    // the calls below is the order on screen.
    const auto one = [&](QWidget* label, QWidget* a, QWidget* aButton) {
        grid->addWidget(label, row, 0);
        grid->addWidget(a, row, 1);
        if (aButton) grid->addWidget(aButton, row, 2);
        ++row;
    };
    const auto text = [&](const QString& t) { return new QLabel(t, Frame1); };
    // In the locate form the second field and its button are hidden and left out of the grid, and
    // no dash is drawn. Hiding them explicitly matters because they are still children of Frame1
    // and would otherwise appear with it, unplaced.
    const auto two = [&](const QString& t, QWidget* a, QWidget* aButton, QWidget* b, QWidget* bButton) {
        grid->addWidget(text(t), row, 0);
        grid->addWidget(a, row, 1);
        if (aButton) grid->addWidget(aButton, row, 2);
        if (locate) {
            // Single values: the upper bounds stay hidden.
            b->hide();
            if (bButton) bButton->hide();
            ++row;
            return;
        }
        grid->addWidget(text(dash), row, 3);
        grid->addWidget(b, row, 4);
        if (bButton) grid->addWidget(bButton, row, 5);
        ++row;
    };
    one(text(QStringLiteral("单据名称")), CboVouchName, nullptr);
    one(text(QStringLiteral("单据类型")), CboVouchType, nullptr);
    one(text(QStringLiteral("方    向")), CboDirection, nullptr);
    one(text(QStringLiteral("科    目")), txtKm, cmdKm);
    one(text(QStringLiteral("币    种")), cboExchName, nullptr);
    one(lblDw, txtDwName, cmdDwName);
    one(text(QStringLiteral("部    门")), txtDept, cmdDept);
    one(text(QStringLiteral("业 务 员")), txtPsn, cmdPsn);
    one(text(QStringLiteral("项    目")), txtItem, cmdItem);
    two(QStringLiteral("单据编号"), txtVouchCode, nullptr, txtVouchCode1, nullptr);
    two(QStringLiteral("单据日期"), txtVouchDate, cmdVouchDate, txtVouchDate1, cmdVouchDate1);
    two(QStringLiteral("原币余额"), txtWbAmount, nullptr, txtWbAmount1, nullptr);
    two(QStringLiteral("本币余额"), txtBaseAmount, nullptr, txtBaseAmount1, nullptr);
    one(text(QStringLiteral("合同类型")), txtContractType, cmdContractType);
    two(QStringLiteral("合同号"), txtContractID1, cmdContractID1, txtContractID2, cmdContractID2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSure);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);

    if (locate) {
        // Ties a field to its reference button. The pairs decide which button shows when a field
        // gets focus, which one F2 is offered, and when a button is hidden again, so a new field
        // with a button has to be entered here as well as in the grid. The second date and second
        // contract number are left out because this form hides them.
        m_pairs = {{txtKm, cmdKm},           {txtDwName, cmdDwName}, {txtDept, cmdDept},
                   {txtPsn, cmdPsn},         {txtItem, cmdItem},     {txtVouchDate, cmdVouchDate},
                   {txtContractType, cmdContractType}, {txtContractID1, cmdContractID1}};
        m_order = {CboVouchName, CboVouchType,  txtKm,         cboExchName,     txtDwName,      txtDept,
                   txtPsn,       txtItem,       CboDirection,  txtVouchCode,    txtVouchDate,   txtWbAmount,
                   txtBaseAmount, txtContractType, txtContractID1, cmdSure};
        // Leaving one of these buttons for another field hides it.
        for (QToolButton* b : {cmdDwName, cmdDept, cmdItem, cmdVouchDate}) b->installEventFilter(this);
    } else {
        m_pairs = {{txtKm, cmdKm},
                   {txtDwName, cmdDwName},
                   {txtDept, cmdDept},
                   {txtPsn, cmdPsn},
                   {txtItem, cmdItem},
                   {txtVouchDate, cmdVouchDate},
                   {txtVouchDate1, cmdVouchDate1},
                   {txtContractType, cmdContractType},
                   {txtContractID1, cmdContractID1},
                   {txtContractID2, cmdContractID2}};
        // The keyboard order, which differs from the layout: the direction list sits in the third
        // row but comes after the item. Tab, Enter and the arrow keys all follow this list.
        m_order = {CboVouchName,  CboVouchType,  txtKm,         cboExchName,    txtDwName,      txtDept,         txtPsn,
                   txtItem,       CboDirection,  txtVouchCode,  txtVouchCode1,  txtVouchDate,   txtVouchDate1,   txtWbAmount,
                   txtWbAmount1,  txtBaseAmount, txtBaseAmount1, txtContractType, txtContractID1, txtContractID2, cmdSure};
    }
    // Each call places the second widget right after the first, so the chain must be built from
    // the front. The cancel button is appended to the Tab chain but is not in m_order, so Enter
    // and the arrows do not lead to it.
    for (int i = 0; i + 1 < m_order.size(); ++i) setTabOrder(m_order.at(i), m_order.at(i + 1));
    setTabOrder(cmdSure, cmdCancel);
    // The confirm button is left out because the filter consumes Enter to move on; with the filter
    // installed, Enter on that button would no longer press it.
    for (QWidget* w : m_order)
        if (w != cmdSure) w->installEventFilter(this);

    const Side side = sideOf(m_sysId);
    // The activated signal comes from the operator's choice and not from setCurrentIndex. Code
    // that sets an index itself must therefore call the handler, as Start does, or set the
    // parallel list too, as KindChanged does.
    connect(CboVouchName, &QComboBox::activated, this, [this] { KindChanged(); });
    connect(CboVouchType, &QComboBox::activated, this, [this] { TypeChanged(); });
    connect(cmdKm, &QToolButton::clicked, this, [this] {
        QString t = txtKm->text();
        // An empty result means nothing was chosen and leaves the field as it was. Focus goes back
        // to the field in both cases, which also keeps its button showing.
        const QString chosen = Refer(kReferAccounts, QStringLiteral("cCode"), t);
        if (!chosen.isEmpty()) txtKm->setText(chosen);
        txtKm->setFocus();
    });
    connect(cmdDwName, &QToolButton::clicked, this, [this] {
        QString t = txtDwName->text();
        const QString chosen = ap() ? Refer(kReferVendors, QStringLiteral("cVenCode"), t)
                                    : Refer(kReferCustomers, QStringLiteral("cCusCode"), t);
        if (!chosen.isEmpty()) {
            // The code is held beside the text, but CheckFields resolves the text again on
            // confirming, so a later edit by hand replaces what was picked here.
            m_unit = chosen;
            txtDwName->setText(chosen);
        }
        txtDwName->setFocus();
    });
    connect(cmdDept, &QToolButton::clicked, this, [this] {
        QString t = txtDept->text();
        const QString chosen = Refer(kReferDepartments, QStringLiteral("cDepCode"), t);
        if (!chosen.isEmpty()) {
            m_dept = chosen;
            txtDept->setText(chosen);
        }
        txtDept->setFocus();
    });
    connect(cmdPsn, &QToolButton::clicked, this, [this] {
        QString t = txtPsn->text();
        const QString chosen = Refer(kReferPersons, QStringLiteral("cPersonCode"), t);
        if (!chosen.isEmpty()) {
            m_person = chosen;
            const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
            // The locate dialog shows the code itself.
            txtPsn->setText(pub && !m_locate ? pub->CodeName(PubSvc::Archive::Person, chosen, PubSvc::kToCode) : chosen);
        }
        txtPsn->setFocus();
    });
    connect(cmdItem, &QToolButton::clicked, this, [this] { ReferItemBox(); });
    connect(cmdVouchDate, &QToolButton::clicked, this, [this] { ReferDate(txtVouchDate); });
    connect(cmdVouchDate1, &QToolButton::clicked, this, [this] { ReferDate(txtVouchDate1); });
    connect(cmdContractType, &QToolButton::clicked, this, [this, side] { ReferContractTypeBox(txtContractType, side); });
    connect(cmdContractID1, &QToolButton::clicked, this,
            [this, side] { ReferContractBox(txtContractID1, side, txtContractType); });
    // Both contract numbers are looked up with the one contract type field, so a type entered
    // there reaches either reference.
    connect(cmdContractID2, &QToolButton::clicked, this,
            [this, side] { ReferContractBox(txtContractID2, side, txtContractType); });
    // Called through the virtual methods, so a derived dialog that overrides Confirm or
    // CancelClick gets the click without connecting anything.
    connect(cmdSure, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

frmbFilter::~frmbFilter() { ClearHeld(); }

bool frmbFilter::ap() const { return sideOf(m_sysId) == Side::AP; }

// Drops the codes but leaves the texts in the fields. A filled field then yields an empty code in
// Input until CheckFields resolves it again.
void frmbFilter::ClearHeld()
{
    m_unit.clear();
    m_dept.clear();
    m_item.clear();
    m_person.clear();
}

// Fills what depends on the side and the installed modules. The kinds have to be in place and the
// first one selected before KindChanged, which reads the current kind to build the types.
void frmbFilter::Start()
{
    setProperty("HelpContextID", ap() ? kHelpAp : kHelpAr);
    setWindowIcon(ModuleIcon(m_sysId));
    lblDw->setText(ap() ? QStringLiteral("供 应 商") : QStringLiteral("客    户"));
    bool contracts = false;
    QStringList currencies;
    Guarded(QStringLiteral("期初余额"), [&] {
        if (!hasGlobals()) return;
        // Contracts count as in use when the module "CM" has a valid start date. Without globals
        // the flag stays false and the currency list gets no names.
        if (globals().gSysInfo) contracts = globals().gSysInfo->StartDate(QStringLiteral("CM")).isValid();
        if (globals().gPubSvc) currencies = globals().gPubSvc->CurrencyNames();
    });
    CboVouchName->clear();
    QStringList kinds = OpeningKinds(ap(), contracts);
    // Replaces the first kind by a blank, which KindChanged tests for in this form instead of
    // kAllKinds. It relies on OpeningKinds returning at least one entry.
    if (m_locate) kinds[0] = QString();
    CboVouchName->addItems(kinds);
    // Input takes index 0 of this list as no currency condition, so the first entry must not be a
    // real currency.
    FillWithBlank(cboExchName, currencies);
    CboDirection->clear();
    CboDirection->addItems({QString(), kPositive, kNegative});
    for (const auto& [box, button] : m_pairs) button->setVisible(false);
    CboVouchName->setCurrentIndex(0);
    KindChanged();
}

// The colour depends on the enabled state at the moment of the call, so this has to come after the
// last setEnabled. KindChanged and TypeChanged both end with it.
void frmbFilter::colourLists()
{
    for (QComboBox* c : {CboVouchType, CboDirection}) {
        QPalette p = c->palette();
        p.setColor(QPalette::Base, c->isEnabled() ? palette().color(QPalette::Window) : palette().color(QPalette::ToolTipBase));
        c->setPalette(p);
    }
}

// Rebuilds the type list from the selected kind and sets type and direction back to their first
// entries, enabled. The hidden code list is cleared and filled in the same steps, because
// TypeChanged finds the code by index alone; an entry added to one list and not the other would
// shift the codes.
void frmbFilter::KindChanged()
{
    CboTypeCode->clear();
    CboVouchType->clear();
    CboTypeCode->addItem(QString());
    CboVouchType->addItem(m_locate ? QString() : kAllTypes);
    CboVouchType->setCurrentIndex(0);
    CboVouchType->setEnabled(true);
    CboDirection->setCurrentIndex(0);
    CboDirection->setEnabled(true);
    const QString kind = CboVouchName->currentText();
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    const auto add = [this](const QString& code, const QString& name) {
        // Input gets the code back by cutting this text at the first blank, so the code must come
        // first and contain no blank.
        CboVouchType->addItem(code + QStringLiteral("  ") + name);
        CboTypeCode->addItem(code);
    };
    Guarded(QStringLiteral("期初余额"), [&] {
        if (kind == VouchKind(ap())) {
            if (!pub) return;
            // For this kind the service supplies names and the code is looked up from the name.
            // The other kinds go the opposite way, from code to name, and without the service
            // still list their codes with an empty name.
            for (const QString& name : pub->OtherVouchTypeNames()) add(pub->VouchType(name, 1), name);
            return;
        }
        for (const QString& code : OpeningKindTypeCodes(ap(), kind)) {
            // The locate dialog offers the purchase invoices alone.
            if (m_locate && ap() && kind == InvoiceKind(true) && code > QLatin1String("06")) continue;
            add(code, pub ? pub->VouchType(code, 0) : QString());
        }
    });
    // No single kind means no type to choose. For notes the direction stays on its blank entry and
    // is locked. The contract kind preselects its first real type, index 1, in both lists; the
    // filter form locks it there, while the locate form lets the operator go back to the blank.
    if (m_locate ? kind.isEmpty() : kind == kAllKinds) {
        CboVouchType->setEnabled(false);
    } else if (kind == NoteKind(ap())) {
        CboDirection->setEnabled(false);
    } else if (kind == kContractKind) {
        CboVouchType->setCurrentIndex(1);
        CboTypeCode->setCurrentIndex(1);
        CboVouchType->setEnabled(m_locate);
    }
    colourLists();
}

void frmbFilter::TypeChanged()
{
    CboTypeCode->setCurrentIndex(CboVouchType->currentIndex());
    const QString code = CboTypeCode->currentText();
    if (code == QLatin1String("48") || code == QLatin1String("49")) {
        CboDirection->setEnabled(false);
        // The two codes mirror each other between the sides: on the receivable side "48" is
        // positive and "49" negative, on the payable side "49" is positive and "48" negative. The
        // direction is set from the type and locked, so the two conditions cannot contradict each
        // other.
        const bool positive = (!ap() && code == QLatin1String("48")) || (ap() && code == QLatin1String("49"));
        CboDirection->setCurrentText(positive ? kPositive : kNegative);
    }
    colourLists();
}

// Returns false in every case, so a check can show the message, put the focus on the field at
// fault and leave CheckFields in one statement.
bool frmbFilter::refuse(QLineEdit* box, const QString& text, bool empty)
{
    SysMsgBox(text, mb::Information);
    if (empty) box->clear();
    box->setFocus();
    return false;
}

// Stops at the first refusal; fields checked before it may already hold their resolved text.
// Account, dates and contract type are written back to their boxes, where Input reads them, while
// unit, department, person and item keep the typed text and go into the held codes. Run it before
// Input, or those codes may be empty or belong to an earlier text. Without the service every
// filled archive field is refused.
bool frmbFilter::CheckFields()
{
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    const auto typed = [](const QLineEdit* e) { return e->text().trimmed(); };
    const auto code = [&](PubSvc::Archive a, const QString& t) { return pub ? pub->CodeName(a, t, PubSvc::kToCode) : QString(); };
    if (!typed(txtKm).isEmpty()) {
        const QString account = pub ? AccountProperty(pub->conn(), typed(txtKm), 0) : QString();
        // Written back before the item is checked, because the item's class is looked up from the
        // account in this box. An unknown account empties the box.
        txtKm->setText(account);
        if (account.isEmpty()) return refuse(txtKm, QStringLiteral("科目非法。"));
    }
    if (!typed(txtDwName).isEmpty()) {
        m_unit = code(PubSvc::Archive::Unit, typed(txtDwName));
        if (m_unit.isEmpty())
            return refuse(txtDwName, (ap() ? QStringLiteral("供应商") : QStringLiteral("客户")) + QStringLiteral("非法。"));
    }
    if (!typed(txtDept).isEmpty()) {
        m_dept = code(PubSvc::Archive::Department, typed(txtDept));
        if (m_dept.isEmpty()) return refuse(txtDept, QStringLiteral("部门非法。"));
    }
    if (!typed(txtPsn).isEmpty()) {
        m_person = code(PubSvc::Archive::Person, typed(txtPsn));
        if (m_person.isEmpty()) return refuse(txtPsn, QStringLiteral("业务员非法。"));
    }
    if (!typed(txtItem).isEmpty()) {
        // An item only under an account that carries an item class.
        const QString itemClass = pub && !typed(txtKm).isEmpty() ? AccountProperty(pub->conn(), typed(txtKm), 9) : QString();
        const auto item = pub && !itemClass.isEmpty() ? pub->ItemOf(itemClass, typed(txtItem)) : std::nullopt;
        m_item = item ? item->first : QString();
        if (m_item.isEmpty()) return refuse(txtItem, QStringLiteral("项目非法。"));
    }
    for (QLineEdit* d : {txtVouchDate, txtVouchDate1}) {
        // The locate form hides the second date, so it is passed over and the operator is not sent
        // to a field that cannot be seen.
        if (typed(d).isEmpty() || (m_locate && d == txtVouchDate1)) continue;
        const QString date = CheckDateText(typed(d), false);
        d->setText(date);
        if (date.isEmpty()) return refuse(d, QStringLiteral("日期非法。"));
    }
    if (!typed(txtContractType).isEmpty()) {
        const QString type = code(PubSvc::Archive::ContractType, typed(txtContractType));
        txtContractType->setText(type);
        if (type.isEmpty()) return refuse(txtContractType, QStringLiteral("合同类型非法！"));
    }
    return true;
}

OpeningFilterInput frmbFilter::Input() const
{
    const auto typed = [](const QLineEdit* e) { return e->text().trimmed(); };
    // An empty field gives no bound at all, which differs from a bound of zero. Text that cannot
    // be read becomes a default Money, the same value leaveAmount puts in the box.
    const auto amount = [&](const QLineEdit* e) -> std::optional<Money> {
        if (typed(e).isEmpty()) return std::nullopt;
        return readAmount(typed(e)).value_or(Money());
    };
    const auto date = [&](const QLineEdit* e) {
        // The text goes through CheckDateText again, so the date is right even if CheckFields has
        // not rewritten the box. Text that does not come out as yyyy/MM/dd gives an invalid QDate.
        return typed(e).isEmpty() ? QDate() : QDate::fromString(CheckDateText(typed(e), false), QStringLiteral("yyyy/MM/dd"));
    };
    OpeningFilterInput in;
    in.kind = CboVouchName->currentText();
    // Takes the part before the first blank: "48  name" gives "48". Index 0 is the blank or
    // all-types entry and leaves the code empty.
    if (CboVouchType->currentIndex() > 0) in.typeCode = CboVouchType->currentText().section(QLatin1Char(' '), 0, 0);
    in.direction = CboDirection->currentText();
    in.vouchFrom = typed(txtVouchCode);
    in.vouchTo = typed(txtVouchCode1);
    in.dateFrom = date(txtVouchDate);
    in.dateTo = date(txtVouchDate1);
    in.account = typed(txtKm);
    if (cboExchName->currentIndex() > 0) in.currency = cboExchName->currentText();
    // A cleared field drops its condition, whatever code it held.
    if (!typed(txtDwName).isEmpty()) in.unit = m_unit;
    if (!typed(txtItem).isEmpty()) in.item = m_item;
    if (!typed(txtDept).isEmpty()) in.department = m_dept;
    if (!typed(txtPsn).isEmpty()) in.person = m_person;
    in.contractType = typed(txtContractType);
    in.contractFrom = typed(txtContractID1);
    in.contractTo = typed(txtContractID2);
    in.foreignFrom = amount(txtWbAmount);
    in.foreignTo = amount(txtWbAmount1);
    in.localFrom = amount(txtBaseAmount);
    in.localTo = amount(txtBaseAmount1);
    return in;
}

// The namespace is spelled out because the member of the same name hides the free function;
// without it the call would not compile.
SqlCondition frmbFilter::BuildVouchWhere() const { return arap::BuildVouchWhere(ap(), Input()); }
SqlCondition frmbFilter::BuildVouchFilter() const { return arap::BuildVouchFilter(Input()); }

// Checks come first, so a refused field leaves the claim untouched. The claim is then ended and
// begun anew, since an open list may already hold it. If it is not granted, the dialog stays open
// with its conditions.
void frmbFilter::Confirm()
{
    if (!CheckFields()) return;
    clsTask task;
    const QString claim = m_sysId + kListClaim;
    task.TaskEnd(claim);
    if (!task.TaskBegin(claim)) return;
    const SqlCondition where = BuildVouchWhere();
    const SqlCondition filter = BuildVouchFilter();
    hide();
    // Lets the screen repaint after the dialog disappears, before the list starts loading.
    QCoreApplication::processEvents();
    ShowOpeningList(where, filter);
}

// With the list open, the dialog is hidden but stays loaded, so its conditions are there at the
// next showing. Without a list nothing needs it any more, and it is unloaded; the next
// OpeningFilter call starts from blank fields.
void frmbFilter::CancelClick()
{
    if (frmBegin* list = OpeningList()) {
        BringFormToFront(list);
        hide();
        reject();
        return;
    }
    reject();
    UnloadOpeningFilter();
}

// Does nothing without an account that has an item class, since items are looked up within that
// class. The held item code is not set here; CheckFields derives it from the text.
void frmbFilter::ReferItemBox()
{
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    const QString account = txtKm->text().trimmed();
    const QString itemClass = pub && !account.isEmpty() ? AccountProperty(pub->conn(), account, 9) : QString();
    if (itemClass.isEmpty()) return;
    Guarded(QStringLiteral("项目参照"), [&] {
        QString t = txtItem->text();
        if (ReferItem(itemClass, t) && !t.isEmpty()) txtItem->setText(t);
    });
    if (!m_locate) txtItem->setFocus();
}

// Gives null for a field without a button, such as the document number, so callers must test the
// result.
QToolButton* frmbFilter::buttonOf(const QObject* box) const
{
    for (const auto& [b, button] : m_pairs)
        if (b == box) return button;
    return nullptr;
}

// Walks all pairs, so at most one button is visible afterwards, and none when the field has no
// button.
void frmbFilter::showButtonOf(const QObject* box)
{
    for (const auto& [b, button] : m_pairs) button->setVisible(b == box);
}

// Reformats the amount when the focus leaves the box, except on the way to the cancel button,
// where the text no longer matters. Input reads the result back through readAmount, so the grouped
// form has to stay readable to it.
void frmbFilter::leaveAmount(QLineEdit* box, QWidget* next)
{
    if (next == cmdCancel) return;
    const QString t = box->text().trimmed();
    if (t.isEmpty()) {
        box->clear();
        return;
    }
    box->setText(readAmount(t).value_or(Money()).toGroupedString(2));
}

// Does not wrap: at either end the focus stays where it is. With the type list disabled, a step of
// 1 from CboVouchName passes CboVouchType and lands on txtKm. Hidden fields are passed over too.
void frmbFilter::moveFocus(QWidget* from, int step)
{
    int i = m_order.indexOf(from);
    if (i < 0) return;
    for (i += step; i >= 0 && i < m_order.size(); i += step) {
        QWidget* w = m_order.at(i);
        if (w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus();
            return;
        }
    }
}

bool frmbFilter::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    const bool amount = box && (box == txtWbAmount || box == txtWbAmount1 || box == txtBaseAmount || box == txtBaseAmount1);
    if (m_locate && event->type() == QEvent::FocusOut && !box) {
        if (auto* own = qobject_cast<QToolButton*>(watched)) {
            // Qt has already switched the focus widget when FocusOut arrives, so this is the new
            // owner. Going from cmdDept back to txtDept keeps the button; going to txtPsn hides
            // it.
            QWidget* next = QApplication::focusWidget();
            bool ownField = false;
            for (const auto& [b, button] : m_pairs) ownField = ownField || (button == own && b == next);
            if (!ownField) own->setVisible(false);
        }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn && box) {
        // Selecting the whole text lets the first keystroke replace it. The document number in the
        // locate form is left unselected.
        if (!(m_locate && box == txtVouchCode)) box->setSelection(0, box->text().size());
        showButtonOf(box);
    } else if (event->type() == QEvent::FocusOut && box) {
        QWidget* next = QApplication::focusWidget();
        QToolButton* own = buttonOf(box);
        // The button must stay when the focus moves to it, or it would vanish while the operator
        // is using it.
        if (own && next != own) own->setVisible(false);
        if (amount) leaveAmount(box, next);
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Comes before the other keys, and a true result ends the handling here.
        if (PressButtonOnF2(watched, event, m_pairs)) return true;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto* w = static_cast<QWidget*>(watched);
        if (!box) {
            // In a list only Enter moves on; the arrows stay with the list, which uses them to
            // change its choice. Returning true also keeps Enter from reaching the dialog's
            // default button.
            if (enter) {
                moveFocus(w, 1);
                return true;
            }
        } else if (enter || key->key() == Qt::Key_Down) {
            moveFocus(w, 1);
            return true;
        } else if (key->key() == Qt::Key_Up) {
            moveFocus(w, -1);
            return true;
        } else if (key->key() == Qt::Key_Left && key->modifiers() == Qt::NoModifier && box->cursorPosition() == 0
                   && !box->hasSelectedText()) {
            // Left and Right leave the field only from its edge and with nothing selected. As
            // entering selects the text, the first press just drops the selection and a second one
            // at the edge moves on; in an empty field the first press already does.
            moveFocus(w, -1);
            return true;
        } else if (key->key() == Qt::Key_Right && key->modifiers() == Qt::NoModifier
                   && box->cursorPosition() == box->text().size() && !box->hasSelectedText()) {
            moveFocus(w, 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

frmbFilter* OpeningFilter()
{
    // Start runs once, when the dialog is made, so later calls return it with the conditions last
    // entered. It has no parent to delete it and survives closing, which leaves the release to
    // UnloadOpeningFilter.
    if (!g_filter) {
        g_filter = new frmbFilter(nullptr);
        g_filter->setAttribute(Qt::WA_DeleteOnClose, false);
        g_filter->Start();
    }
    return g_filter;
}

bool OpeningFilterLoaded() { return !g_filter.isNull(); }

void UnloadOpeningFilter()
{
    if (g_filter) {
        g_filter->ClearHeld();
        g_filter->hide();
        // Deletion is deferred because CancelClick calls this from within the dialog's own
        // handler. Clearing the pointer at once makes OpeningFilterLoaded answer false, and a new
        // dialog can be made before the old one is gone. With nothing loaded the call has no
        // effect.
        g_filter->deleteLater();
    }
    g_filter.clear();
}

// One call enters the filter and, through the three registrars below, the list and its cards.
void RegisterOpeningBalanceWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmbFilter"), [](const WindowRequest& r) {
        // No claim of its own: "确认" takes the list's.
        ReleaseWindowClaim(r.claim);
        return ShowModal(OpeningFilter());
    });
    RegisterOpeningListWindow(registry);
    RegisterOpeningCardWindows(registry);
    RegisterOpeningInvoiceCard(registry);
}

}  // namespace arap
