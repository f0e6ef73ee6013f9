/*
 * Asks for the conditions of a voucher run and fills the list window with what they find. Start
 * builds the tick list of kinds and the drop-down lists; while the user types, eventFilter shows
 * picker buttons and checks fields on leaving through LeaveField. OkClick sends the input through
 * checkFields, which turns it into a ZdCondition and an amount range, and then load takes the
 * claims, reads each ticked kind into the list and shows it. The rows of List1 and the entries of
 * m_types run in parallel, and RegisterZdWindows makes the dialog reachable by name.
 */
#include "vouchers/windows/frmZdCX.h"

#include "platform/db/Db.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/windows/frmZD1.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// kInvoices is compared with a kind's listEntry, the others with row numbers of List1, so the
// order in which kindList gives the kinds must keep these places.
constexpr int kInvoices = 0, kWriteOffs = 3, kNotes = 4, kBadDebts = 9;

bool onAp(const QString& sysId) { return sysId == QLatin1String("AP"); }
QString boxText(const QLineEdit* e) { return e->text().trimmed(); }
std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }
QString subsystemName(const QString& sysId)
{
    if (hasGlobals() && globals().gLogin) return globals().gLogin->SubSysName();
    return onAp(sysId) ? QStringLiteral("应付") : QStringLiteral("应收");
}

// The numeric value of a text as far as it reads as a number ("A1" is 0).
double leadingValue(const QString& text)
{
    // Takes the longest start made of digits, points and one leading sign: "12A" gives 12, "-5"
    // gives -5. A run such as "1.2.3" is taken whole, does not convert and gives 0.
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && (t[n].isDigit() || t[n] == u'.' || (n == 0 && (t[n] == u'-' || t[n] == u'+')))) ++n;
    bool ok = false;
    const double v = t.left(n).toDouble(&ok);
    return ok ? v : 0;
}

// Refused: the text with its flags, the focus into the box.
bool refuse(QWidget* box, const QString& text, int flags)
{
    SysMsgBox(text, flags);
    box->setFocus();
    return false;
}

// The first is appended to the system id, the second is complete as it stands. frmZD1::closeEvent
// ends the same claims with its own copies of these texts, so both places must change together.
const QString kClaim = QStringLiteral("0402");
const QString kPurchaseClaim = QStringLiteral("AP0403");

}  // namespace

frmZdCX::frmZdCX(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZdCX"));
    setWindowTitle(QStringLiteral("制单查询"));
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    const bool ap = onAp(m_sysId);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    edtDw = NewFilterBox("edtDw", frame);
    cmdDw = NewReferButton("cmdDw", frame);
    edtDept = NewFilterBox("edtDept", frame);
    cmdDept = NewReferButton("cmdDept", frame);
    edtPsn = NewFilterBox("edtPsn", frame);
    cmdPsn = NewReferButton("cmdPsn", frame);
    EdtSStyle = NewFilterBox("EdtSStyle", frame);
    CmdSStyle = NewReferButton("CmdSStyle", frame);
    edtNum1 = NewFilterBox("edtNum1", frame);
    edtNum2 = NewFilterBox("edtNum2", frame);
    edtDate1 = NewFilterBox("edtDate1", frame);
    cmdDate1 = NewReferButton("cmdDate1", frame);
    edtDate2 = NewFilterBox("edtDate2", frame);
    cmdDate2 = NewReferButton("cmdDate2", frame);
    edtAmount1 = NewFilterBox("edtAmount1", frame);
    edtAmount2 = NewFilterBox("edtAmount2", frame);
    cmbBZ = NewFilterList("cmbBZ", frame);
    cboCheckMan = NewFilterList("cboCheckMan", frame);
    cboOperator = NewFilterList("cboOperator", frame);
    cboSaleType = NewFilterList("cboSaleType", frame);
    txtOrderCode1 = NewFilterBox("txtOrderCode1", frame);
    txtOrderCode2 = NewFilterBox("txtOrderCode2", frame);
    txtContractType = NewFilterBox("txtContractType", frame);
    cmdContractType = NewReferButton("cmdContractType", frame);
    txtContractID1 = NewFilterBox("txtContractID1", frame);
    cmdContractID1 = NewReferButton("cmdContractID1", frame);
    txtContractID2 = NewFilterBox("txtContractID2", frame);
    cmdContractID2 = NewReferButton("cmdContractID2", frame);
    cmdOk = new QPushButton(QStringLiteral("确定"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* g = new QGridLayout(frame);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    const QString between = QStringLiteral("———");
    AddFilterRow(g, ap ? QStringLiteral("供 应 商") : QStringLiteral("客    户"), edtDw, cmdDw);
    // The label is looked up in the last row of the grid, so this must come straight after the row
    // was added and before the next one.
    lblDw = qobject_cast<QLabel*>(g->itemAtPosition(g->rowCount() - 1, 0)->widget());
    AddFilterRow(g, QStringLiteral("部    门"), edtDept, cmdDept);
    AddFilterRow(g, QStringLiteral("业 务 员"), edtPsn, cmdPsn);
    AddFilterRow(g, QStringLiteral("结算方式"), EdtSStyle, CmdSStyle);
    AddFilterRow(g, QStringLiteral("单 据 号"), edtNum1, nullptr, edtNum2, nullptr, between);
    AddFilterRow(g, QStringLiteral("记账日期"), edtDate1, cmdDate1, edtDate2, cmdDate2, between);
    AddFilterRow(g, QStringLiteral("金    额"), edtAmount1, nullptr, edtAmount2, nullptr, between);
    AddFilterRow(g, QStringLiteral("币    种"), cmbBZ, nullptr);
    AddFilterRow(g, QStringLiteral("审 核 人"), cboCheckMan, nullptr);
    AddFilterRow(g, QStringLiteral("制 单 人"), cboOperator, nullptr);
    AddFilterRow(g, ap ? QStringLiteral("采购类型") : QStringLiteral("销售类型"), cboSaleType, nullptr);
    lblSaleType = qobject_cast<QLabel*>(g->itemAtPosition(g->rowCount() - 1, 0)->widget());
    AddFilterRow(g, QStringLiteral("订 单 号"), txtOrderCode1, nullptr, txtOrderCode2, nullptr, between);
    AddFilterRow(g, QStringLiteral("合同类型"), txtContractType, cmdContractType);
    AddFilterRow(g, QStringLiteral("合同号"), txtContractID1, cmdContractID1, txtContractID2, cmdContractID2, between);
    auto* body = new QHBoxLayout;
    body->addWidget(List1);
    body->addWidget(frame, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);

    const int partnerKind = ap ? kReferVendors : kReferCustomers;
    connect(cmdDw, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(edtDw, partnerKind); });
    connect(cmdDept, &QToolButton::clicked, this, [this] { ReferArchiveBox(edtDept, kReferDepartments); });
    connect(cmdPsn, &QToolButton::clicked, this, [this] { ReferArchiveBox(edtPsn, kReferPersons); });
    connect(CmdSStyle, &QToolButton::clicked, this, [this] { ReferArchiveBox(EdtSStyle, kReferSettleStyles); });
    connect(cmdDate1, &QToolButton::clicked, this, [this] { ReferDate(edtDate1, QStringLiteral("记账日期")); });
    connect(cmdDate2, &QToolButton::clicked, this, [this] { ReferDate(edtDate2, QStringLiteral("记账日期")); });
    connect(cmdContractType, &QToolButton::clicked, this, [this] { ReferContractTypeBox(txtContractType, sideOf(m_sysId)); });
    connect(cmdContractID1, &QToolButton::clicked, this,
            [this] { ReferContractBox(txtContractID1, sideOf(m_sysId), txtContractType); });
    connect(cmdContractID2, &QToolButton::clicked, this,
            [this] { ReferContractBox(txtContractID2, sideOf(m_sysId), txtContractType); });
    // findChildren sees just the boxes that exist by now, so a box created later would miss the
    // button display, the checks on leaving and the F2 key.
    for (QLineEdit* box : findChildren<QLineEdit*>()) box->installEventFilter(this);
    cmbBZ->installEventFilter(this);
    connect(List1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { tickChanged(item); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmZdCX::Start()
{
    const bool ap = onAp(m_sysId);
    setProperty("HelpContextID", ap ? frmZD1::kHelpAp : frmZD1::kHelpAr);
    setWindowIcon(ModuleIcon(m_sysId));
    // Errors while loading leave the lists as far as they came.
    try {
        m_types.clear();
        // Adding and ticking entries would send itemChanged and run tickChanged on a half-built
        // list. The catch block lifts the blocking too, as an error may come before the line that
        // does.
        List1->blockSignals(true);
        List1->clear();
        for (const VoucherKind* k : kindList(sideOf(m_sysId))) {
            const bool own = k->listEntry == 1;
            // Row i of List1 and m_types[i] belong together; load turns ticked rows into types
            // through this. Entry 1 is the side's own document: its type is the system id, and its
            // text is put together, for example 应收 + 单制单 when no login gives a name on the
            // receivables side.
            m_types << (own ? m_sysId : k->type);
            auto* item = new QListWidgetItem(own ? subsystemName(m_sysId) + QStringLiteral("单制单") : k->entryText, List1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(k->listEntry == kInvoices ? Qt::Checked : Qt::Unchecked);
        }
        List1->blockSignals(false);
        cmbBZ->clear();
        FillExchCombo(cmbBZ, 1);
        cmbBZ->setCurrentIndex(0);
        QStringList operators, saleTypes;
        if (const std::shared_ptr<PubSvc> pub = pubSvc()) operators = pub->OperatorNames();
        if (hasGlobals() && globals().gDb.Conn) {
            const RecordSet rs = globals().gDb.Conn->query(ap ? QStringLiteral("SELECT cPTCode, cPTName FROM PurchaseType ORDER BY cPTCode")
                                                              : QStringLiteral("SELECT cSTCode, cSTName FROM SaleType ORDER BY cSTCode"));
            // Code and name share one text, as in "01 Retail"; checkFields takes the code back out
            // with GetCodePart, so the code must stay in front.
            for (int r = 0; r < rs.recordCount(); ++r) saleTypes << rs.at(r, 0).toString() + QLatin1Char(' ') + rs.at(r, 1).toString();
        }
        FillWithBlank(cboCheckMan, operators);
        FillWithBlank(cboOperator, operators);
        FillWithBlank(cboSaleType, saleTypes);
        if (HasCurrentSession()) edtDate2->setText(CurrentSession().loginDate.toString(QStringLiteral("yyyy-MM-dd")));
    } catch (const std::exception&) {
        List1->blockSignals(false);
    }
    showButtonOf(nullptr);
}

bool frmZdCX::isTicked(int entry) const
{
    const QListWidgetItem* item = List1->item(entry);
    return item && item->checkState() == Qt::Checked;
}

void frmZdCX::setTicked(int entry, bool on)
{
    if (QListWidgetItem* item = List1->item(entry)) item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void frmZdCX::tickChanged(QListWidgetItem* item)
{
    if (m_ticking || !item) return;
    // setTicked and setCheckState below send itemChanged again. The flag makes those nested calls
    // return at once, and Reset clears it on each way out.
    m_ticking = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_ticking};
    const int k = List1->row(item);
    const bool on = item->checkState() == Qt::Checked;
    bool hxNeedZd = false;
    if (hasGlobals() && globals().gSysInfo) hxNeedZd = globals().gSysInfo->HXNeedZd();
    if (k == kWriteOffs && on && !hxNeedZd) {
        item->setCheckState(Qt::Unchecked);
    } else if (!onAp(m_sysId) && on) {
        // Bad debts are made alone.
        if (k == kBadDebts) {
            // Ticking bad debts clears rows 0 to 8, and ticking another row clears row 9. The
            // payables side has no such rule.
            for (int i = 0; i < kBadDebts; ++i) setTicked(i, false);
        } else {
            setTicked(kBadDebts, false);
        }
    }
    // The notes' kind carries the local currency, whatever else changed.
    const bool notes = isTicked(kNotes);
    cmbBZ->setCurrentIndex(notes && cmbBZ->count() > 1 ? 1 : 0);
    cmbBZ->setEnabled(!notes);
}

QToolButton* frmZdCX::buttonOf(const QLineEdit* box) const
{
    // A null result means the box has no picker. A new picker also needs an entry in showButtonOf
    // and in the F2 pairs of eventFilter, as each keeps its own list.
    if (box == edtDw) return cmdDw;
    if (box == edtDept) return cmdDept;
    if (box == edtPsn) return cmdPsn;
    if (box == EdtSStyle) return CmdSStyle;
    if (box == edtDate1) return cmdDate1;
    if (box == edtDate2) return cmdDate2;
    if (box == txtContractType) return cmdContractType;
    if (box == txtContractID1) return cmdContractID1;
    if (box == txtContractID2) return cmdContractID2;
    return nullptr;
}

void frmZdCX::showButtonOf(const QLineEdit* box)
{
    for (QToolButton* b : {cmdDw, cmdDept, cmdPsn, CmdSStyle, cmdDate1, cmdDate2, cmdContractType, cmdContractID1, cmdContractID2})
        b->setVisible(b == buttonOf(box));
}

bool frmZdCX::LeaveField(QLineEdit* box, QWidget* next)
{
    QToolButton* own = buttonOf(box);
    // The check is skipped when focus goes to the box's own picker, which may be about to fill it,
    // or to Cancel, so that a wrong entry does not hold the user. m_leaving stops the message box
    // in refuse, which moves the focus itself, from starting a second check.
    if (!own || next == own || next == cmdCancel || m_leaving || boxText(box).isEmpty()) return true;
    m_leaving = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_leaving};
    // Dates and the person are checked here and replaced by their normal form; the other boxes
    // pass at this point and wait for checkFields.
    if (box == edtDate1 || box == edtDate2) {
        const QString date = CheckDateText(boxText(box), false);
        if (date.isEmpty()) return refuse(box, QStringLiteral("日期非法"), mb::Exclamation);
        box->setText(date);
    } else if (box == edtPsn) {
        const std::shared_ptr<PubSvc> pub = pubSvc();
        const QString code = pub ? pub->CodeName(PubSvc::Archive::Person, boxText(box), PubSvc::kToCode) : QString();
        if (code.isEmpty()) return refuse(box, QStringLiteral("业务员非法"), mb::Exclamation);
        box->setText(code);
    }
    return true;
}

bool frmZdCX::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn && box) {
        showButtonOf(box);
    } else if (event->type() == QEvent::FocusOut && box) {
        // focusWidget already names the new holder of the focus at this point. If that is the
        // box's own button, the button stays visible, as hiding it would take it away before the
        // click lands.
        QWidget* next = QApplication::focusWidget();
        if (LeaveField(box, next) && next != buttonOf(box)) showButtonOf(nullptr);
    } else if (event->type() == QEvent::KeyPress) {
        if (PressButtonOnF2(watched, event,
                            {{edtDw, cmdDw}, {edtDept, cmdDept}, {edtPsn, cmdPsn}, {EdtSStyle, CmdSStyle}, {edtDate1, cmdDate1},
                             {edtDate2, cmdDate2}, {txtContractType, cmdContractType}, {txtContractID1, cmdContractID1},
                             {txtContractID2, cmdContractID2}}))
            return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter moves on from these fields instead of pressing the default button. In the order
        // and contract boxes left out here it goes on to the dialog, where it triggers 确定.
        const bool enterMoves = watched == cmbBZ || (box && box != txtOrderCode1 && box != txtOrderCode2 && box != txtContractType
                                                     && box != txtContractID1 && box != txtContractID2);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && enterMoves) {
            FocusNext(static_cast<QWidget*>(watched), this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frmZdCX::checkFields(ZdCondition& c, std::optional<Money>& lower, std::optional<Money>& upper)
{
    const std::shared_ptr<PubSvc> pub = pubSvc();
    // An empty box passes and leaves out untouched, meaning no condition. A filled one must
    // resolve to a code, so without the lookup service it is refused.
    const auto code = [&](QLineEdit* box, PubSvc::Archive archive, const QString& refusal, QString& out) {
        if (boxText(box).isEmpty()) return true;
        out = pub ? pub->CodeName(archive, boxText(box), PubSvc::kToCode) : QString();
        return !out.isEmpty() || refuse(box, refusal, mb::Information);
    };
    const QString partner = onAp(m_sysId) ? QStringLiteral("供应商") : QStringLiteral("客户");
    if (!code(edtDw, PubSvc::Archive::Unit, partner + QStringLiteral("非法。"), c.partner)) return false;
    if (!code(edtDept, PubSvc::Archive::Department, QStringLiteral("部门非法。"), c.department)) return false;
    if (!code(edtPsn, PubSvc::Archive::Person, QStringLiteral("业务员非法。"), c.person)) return false;
    if (!code(EdtSStyle, PubSvc::Archive::SettleStyle, QStringLiteral("结算方式非法。"), c.settleStyle)) return false;
    c.number1 = boxText(edtNum1);
    c.number2 = boxText(edtNum2);
    // Numbers compare by value, so 9 to 10 passes though it is reversed as text. A1 to A2 passes
    // as well, both reading as 0; the test needs both ends filled.
    if (!c.number1.isEmpty() && !c.number2.isEmpty() && leadingValue(c.number1) > leadingValue(c.number2))
        return refuse(edtNum1, QStringLiteral("编号范围输入错误！"), mb::Exclamation);
    // Runs the leaving check again, since it is skipped when focus goes to a picker or to Cancel,
    // and puts both dates into the checked form. The null next matches neither button, so nothing
    // is skipped for that reason here.
    for (QLineEdit* box : {edtDate1, edtDate2})
        if (!LeaveField(box, nullptr)) return false;
    // The checked text has slashes, while the condition carries the date with dashes. An empty box
    // gives an invalid date, which becomes an empty text, and the order of the two dates is tested
    // when both are there.
    const auto date = [](const QLineEdit* e) { return QDate::fromString(CheckDateText(boxText(e), false), QStringLiteral("yyyy/MM/dd")); };
    const QDate d1 = date(edtDate1), d2 = date(edtDate2);
    if (d1.isValid() && d2.isValid() && d1 > d2) return refuse(edtDate1, QStringLiteral("日期范围输入错误！"), mb::Exclamation);
    c.date1 = d1.isValid() ? d1.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    c.date2 = d2.isValid() ? d2.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    // An amount that is no number is refused like a reversed range.
    const auto amount = [](const QLineEdit* e, std::optional<Money>& out) {
        if (boxText(e).isEmpty()) return true;
        out = Money::parse(QString(boxText(e)).remove(u','));
        return out.has_value();
    };
    lower.reset();
    upper.reset();
    if (!amount(edtAmount1, lower) || !amount(edtAmount2, upper) || (lower && upper && *lower > *upper))
        return refuse(edtAmount1, QStringLiteral("金额范围输入错误！"), mb::Exclamation);
    if (!boxText(txtContractType).isEmpty()) {
        const QString type = pub ? pub->CodeName(PubSvc::Archive::ContractType, boxText(txtContractType), PubSvc::kToCode) : QString();
        txtContractType->setText(type);
        if (type.isEmpty()) return refuse(txtContractType, QStringLiteral("合同类型非法！"), mb::Information);
        c.contractType = type;
    }
    if (cmbBZ->currentIndex() > 0) c.currency = cmbBZ->currentText();
    c.auditor = cboCheckMan->currentText().trimmed();
    c.maker = cboOperator->currentText().trimmed();
    c.typeCode = GetCodePart(cboSaleType->currentText());
    c.order1 = boxText(txtOrderCode1);
    c.order2 = boxText(txtOrderCode2);
    c.contract1 = boxText(txtContractID1);
    c.contract2 = boxText(txtContractID2);
    return true;
}

void frmZdCX::OkClick()
{
    ZdCondition c;
    std::optional<Money> lower, upper;
    if (!checkFields(c, lower, upper)) return;
    try {
        if (!load(c, lower, upper)) return;
    } catch (const std::exception&) {
        SysMsgBox(QStringLiteral("查询过程出现异常，请您重新输入条件"), mb::Exclamation);
        if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kClaim);
        return;
    }
}

bool frmZdCX::load(const ZdCondition& typed, std::optional<Money> lower, std::optional<Money> upper)
{
    const Session s = CurrentSession();
    ZdCondition c = typed;
    ZdRightsOf(s, c);
    QStringList ticked;
    for (int i = 0; i < List1->count(); ++i)
        if (isTicked(i)) ticked << m_types.value(i);
    c = ZdConditionFor(ticked, c);

    frmZD1* list = ZdListWindow();
    list->ClearList();
    clsTask task;
    const bool ap = onAp(m_sysId);
    // A list that is still open holds these claims from its last load, so they are given back
    // before being asked for again. On the payables side AP0403 is then taken anew just when PU or
    // XJ comes up.
    task.TaskEnd(m_sysId + kClaim);
    if (ap) task.TaskEnd(kPurchaseClaim);
    if (!task.TaskBegin(m_sysId + kClaim)) return false;

    QString last;
    for (int i = 0; i < ticked.size(); ++i) {
        const QString& type = ticked[i];
        const QList<ZdStatement> statements = ZdStatements(s, type, c);
        if (ap && (type == QLatin1String("PU") || type == QLatin1String("XJ"))) {
            // With PU and XJ both ticked this is reached twice, so the claim from the first pass
            // is ended before it is asked for again. A refusal hands back the main claim as well
            // and closes the list, even if earlier kinds are already in it.
            task.TaskEnd(kPurchaseClaim);
            if (!task.TaskBegin(kPurchaseClaim)) {
                task.TaskEnd(m_sysId + kClaim);
                list->close();
                return false;
            }
        }
        hide();
        // Clearing pStyle1 on each pass leaves it with the last type. PU then XJ ends as pStyle PU
        // and pStyle1 XJ; a lone PU leaves pStyle1 empty; HZ in the run empties pStyle, so the
        // list's digest button falls back to pStyle1.
        list->pStyle1.clear();
        if (i == 0 && type != QLatin1String("HZ")) list->pStyle = type;
        else {
            list->pStyle1 = type;
            if (type == QLatin1String("HZ")) list->pStyle.clear();
        }
        for (const ZdStatement& st : statements) list->LoadZdList(type, st, lower, upper);
        last = type;
    }
    QString title;
    // Two or more kinds share the subsystem's title, a single one brings its own, and with none
    // ticked the title is blank.
    if (ticked.size() >= 2) title = subsystemName(m_sysId) + QStringLiteral("制单");
    else if (const VoucherKind* only = ticked.isEmpty() ? nullptr : voucherKind(ticked.first())) title = only->title;
    list->lblTitle->setText(title);
    list->SetVoucherType(list->cboSign->currentText());
    // The last type loaded decides: after XJ both counter columns get a width, otherwise both are
    // hidden. They change together, because TidyWidths folds a counter column that is left with a
    // width on its own.
    const bool xj = last == QLatin1String("XJ");
    list->SetColWidth(QStringLiteral("cCoVouchType"), xj ? 1500 : 0);
    list->SetColWidth(QStringLiteral("cCoVouchID"), xj ? 1200 : 0);
    accept();
    // A list already on screen, as when 查询 on it opened this dialog, is just raised and keeps its
    // size.
    if (!list->isVisible()) {
        ShowModeless(list);
        list->showMaximized();
    }
    list->raise();
    return true;
}

void RegisterZdWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmZdCX"), [](const WindowRequest& r) {
        // The claim passed with the request is released first, before the session test, so it is
        // given back even when no dialog opens. load takes its own claims on OK.
        ReleaseWindowClaim(r.claim);
        if (!HasCurrentSession()) return 0;
        frmZdCX w;
        w.Start();
        return ShowModal(&w);
    });
}

}  // namespace arap
