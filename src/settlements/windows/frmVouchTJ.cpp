/*
 * Collects the conditions for the document list and either hands them to the list or audits the
 * matching documents in a batch. The constructor builds the boxes, Start fills them and sets the
 * defaults, and both must have run before the window is shown. CheckInput guards the two ways out,
 * Confirm and BatchSign, and both take their condition from BuildCondition. The position chosen in
 * CboVouchName (0 blank, 1 invoices, 2 other documents) steers the type list, the condition and
 * the choice of batches. A start linked from another system fills in the invoice it came from.
 */
#include "settlements/windows/frmVouchTJ.h"

#include "platform/docsvc/DocKinds.h"
#include "platform/db/Db.h"
#include "platform/docsvc/batch/BatchSign.h"
#include "platform/suite/CmdLink.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "settlements/windows/frmReport.h"
#include "settlements/windows/frmVouch.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace arap {

namespace {

// The same ids as the help ids of the document list, one per side.
constexpr qint64 kHelpAr = 99350004;
constexpr qint64 kHelpAp = 99300004;
const QString kAll = QStringLiteral("全部");
const QString kListClaim = QStringLiteral("21102");
const QString kBatchClaim = QStringLiteral("050101");

// The function ids of a linked start: the type name and the direction.
struct LinkedType {
    const char* function;
    const char* typeName;
    // True selects 正向 in the direction list, false 负向.
    bool blue;
};
// Ids that share a type name differ in direction: SAM030401 and SAM030403 both mean 销售专用发票, the
// first positive and the second negative. 运费发票 occurs for the PUM and the OM ids alike.
const LinkedType kLinkedTypes[] = {
    {"SAM030401", "销售专用发票", true},  {"SAM030402", "销售普通发票", true},  {"SAM030403", "销售专用发票", false},
    {"SAM030404", "销售普通发票", false}, {"PUM030601", "采购专用发票", true},  {"PUM030602", "采购普通发票", true},
    {"PUM030603", "运费发票", true},      {"PUM030604", "采购专用发票", false}, {"PUM030605", "采购普通发票", false},
    {"PUM030606", "运费发票", false},     {"OM20401", "委外普通发票", true},    {"OM20402", "委外普通发票", false},
    {"OM20403", "委外专用发票", true},    {"OM20404", "委外专用发票", false},   {"OM20405", "运费发票", true},
    {"OM20406", "运费发票", false},
};

// Null before the globals exist, so callers test the result before using it.
std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }

}  // namespace

// Builds and connects the boxes without reading the database. The side is taken once, here;
// captions such as the partner word and the purchase or sales type follow it and are not renewed
// by Start.
frmVouchTJ::frmVouchTJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVouchTJ"));
    setWindowTitle(QStringLiteral("单据过滤条件"));
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");

    CboVouchName = NewFilterList("CboVouchName", this);
    CboVouchType = NewFilterList("CboVouchType", this);
    CboDirection = NewFilterList("CboDirection", this);
    CboExchName = NewFilterList("CboExchName", this);
    txtDwCode1 = NewFilterBox("txtDwCode1", this);
    txtDwCode2 = NewFilterBox("txtDwCode2", this);
    cmdDw1 = NewReferButton("cmdDw1", this);
    cmdDw2 = NewReferButton("cmdDw2", this);
    txtVouchID1 = NewFilterBox("txtVouchID1", this);
    txtVouchID2 = NewFilterBox("txtVouchID2", this);
    txtVouchDate1 = NewFilterBox("txtVouchDate1", this);
    txtVouchDate2 = NewFilterBox("txtVouchDate2", this);
    cmdDate1 = NewReferButton("cmdDate1", this);
    cmdDate2 = NewReferButton("cmdDate2", this);
    txtAmount_f1 = NewFilterBox("txtAmount_f1", this);
    txtAmount_f2 = NewFilterBox("txtAmount_f2", this);
    txtAmount1 = NewFilterBox("txtAmount1", this);
    txtAmount2 = NewFilterBox("txtAmount2", this);
    txtDep = NewFilterBox("txtDep", this);
    cmdDep = NewReferButton("cmdDep", this);
    txtPsn = NewFilterBox("txtPsn", this);
    cmdPsn = NewReferButton("cmdPsn", this);
    cboSaleType = NewFilterList("cboSaleType", this);
    cboOperator = NewFilterList("cboOperator", this);
    chkChecked = NewFilterCheck("chkChecked", "已审核", this);
    chkNoCheck = NewFilterCheck("chkNoCheck", "未审核", this);
    CboCheckMan = NewFilterList("CboCheckMan", this);
    // The two frames group boxes that Start shows or hides together; their contents are children
    // of the frame so that they disappear with it.
    Frame3 = new QFrame(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    chkPayment = NewFilterCheck("chkPayment", "包含已现结发票", Frame3);
    Frame4 = new QFrame(this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    lblChecker = new QLabel(QStringLiteral("复核人"), Frame4);
    cboChecker = NewFilterList("cboChecker", Frame4);
    chkSettled = NewFilterCheck("chkSettled", "已整单报销", Frame4);
    chkNoSettle = NewFilterCheck("chkNoSettle", "未完全报销", Frame4);
    cmdSign = new QPushButton(QStringLiteral("批审"), this);
    cmdSign->setObjectName(QStringLiteral("cmdSign"));
    cmdOK = new QPushButton(QStringLiteral("确认"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    const bool payables = ap();
    auto* fields = new QGridLayout;
    int row = 0;
    const auto caption = [this](const QString& text) { return new QLabel(text, this); };
    // Lays out a from-to line over six grid columns: caption, box, button, 到, box, button. The
    // shared row counter moves on with each call, so the order of the calls is the order on
    // screen.
    const auto pair = [&](const QString& text, QWidget* a, QWidget* aButton, QWidget* b, QWidget* bButton) {
        fields->addWidget(caption(text), row, 0);
        fields->addWidget(a, row, 1);
        if (aButton) fields->addWidget(aButton, row, 2);
        fields->addWidget(caption(QStringLiteral("到")), row, 3);
        fields->addWidget(b, row, 4);
        if (bButton) fields->addWidget(bButton, row, 5);
        ++row;
    };
    // Same columns as pair, but with two independent conditions on the line, each with its own
    // caption.
    const auto two = [&](const QString& t1, QWidget* a, QWidget* aButton, const QString& t2, QWidget* b, QWidget* bButton) {
        fields->addWidget(caption(t1), row, 0);
        fields->addWidget(a, row, 1);
        if (aButton) fields->addWidget(aButton, row, 2);
        fields->addWidget(caption(t2), row, 3);
        fields->addWidget(b, row, 4);
        if (bButton) fields->addWidget(bButton, row, 5);
        ++row;
    };
    two(QStringLiteral("单据名称"), CboVouchName, nullptr, QStringLiteral("单据类型"), CboVouchType, nullptr);
    two(QStringLiteral("方向"), CboDirection, nullptr, QStringLiteral("币种"), CboExchName, nullptr);
    pair(partnerWord(), txtDwCode1, cmdDw1, txtDwCode2, cmdDw2);
    pair(QStringLiteral("单据编号"), txtVouchID1, nullptr, txtVouchID2, nullptr);
    pair(QStringLiteral("单据日期"), txtVouchDate1, cmdDate1, txtVouchDate2, cmdDate2);
    pair(QStringLiteral("原币金额"), txtAmount_f1, nullptr, txtAmount_f2, nullptr);
    pair(QStringLiteral("本币金额"), txtAmount1, nullptr, txtAmount2, nullptr);
    two(QStringLiteral("部门"), txtDep, cmdDep, QStringLiteral("业务员"), txtPsn, cmdPsn);
    two(payables ? QStringLiteral("采购类型") : QStringLiteral("销售类型"), cboSaleType, nullptr, QStringLiteral("制单人"),
        cboOperator, nullptr);
    auto* audit = new QHBoxLayout;
    audit->addWidget(chkNoCheck);
    audit->addWidget(chkChecked);
    audit->addWidget(CboCheckMan, 1);
    fields->addLayout(audit, row++, 0, 1, 6);
    auto* f3 = new QHBoxLayout(Frame3);
    f3->setContentsMargins(0, 0, 0, 0);
    f3->addWidget(chkPayment);
    fields->addWidget(Frame3, row++, 0, 1, 6);
    auto* f4 = new QHBoxLayout(Frame4);
    f4->setContentsMargins(0, 0, 0, 0);
    f4->addWidget(lblChecker);
    f4->addWidget(cboChecker, 1);
    f4->addWidget(chkSettled);
    f4->addWidget(chkNoSettle);
    fields->addWidget(Frame4, row++, 0, 1, 6);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSign);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // One box of each pair is always ticked; the auditor only with 已审核.
    CoupleAuditBoxes(chkNoCheck, chkChecked, CboCheckMan);
    CoupleBoxes(chkSettled, chkNoSettle);
    // The activated signal comes from the user's choice and not from setCurrentIndex. Code that
    // sets the index itself, as Start and linkedStart do, must therefore call fillTypes
    // afterwards.
    connect(CboVouchName, qOverload<int>(&QComboBox::activated), this, [this] { fillTypes(); });

    // Captured by value below, because the buttons are clicked long after this local has gone.
    const int partnerKind = payables ? kReferVendors : kReferCustomers;
    connect(cmdDw1, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode1, partnerKind); });
    connect(cmdDw2, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode2, partnerKind); });
    connect(cmdDate1, &QToolButton::clicked, this, [this] { ReferDate(txtVouchDate1); });
    connect(cmdDate2, &QToolButton::clicked, this, [this] { ReferDate(txtVouchDate2); });
    connect(cmdDep, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtDep, kReferDepartments); });
    connect(cmdPsn, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtPsn, kReferPersons); });
    // These are the boxes with a reference button. The list has to agree with the pairs in
    // eventFilter: a box missing here would not send its F2 there.
    for (QLineEdit* e : {txtDwCode1, txtDwCode2, txtVouchDate1, txtVouchDate2, txtDep, txtPsn}) e->installEventFilter(this);

    connect(cmdOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cmdSign, &QPushButton::clicked, this, [this] { BatchSign(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

frmVouchTJ::~frmVouchTJ() = default;

bool frmVouchTJ::ap() const { return sideOf(m_sysId) == Side::AP; }

QString frmVouchTJ::partnerWord() const { return ap() ? QStringLiteral("供应商") : QStringLiteral("客户"); }

// Plain F1 opens the help for the id that Start stored as a property; before Start the property is
// unset and reads as 0. Other keys, and F1 with a modifier, keep the dialog's normal behaviour.
void frmVouchTJ::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, property("HelpContextID").toLongLong());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Resets the filter to its defaults: lists first, then boxes and visibility, and the linked start
// last because it overwrites several of these values.
void frmVouchTJ::Start()
{
    const bool payables = ap();
    setProperty("HelpContextID", payables ? kHelpAp : kHelpAr);
    setWindowIcon(ModuleIcon(m_sysId));
    // The order of the entries matters: fillTypes, BuildCondition and BatchSign use the index as
    // the kind, 1 for invoices and 2 for the other documents.
    CboVouchName->clear();
    CboVouchName->addItems({QString(), payables ? QStringLiteral("采购发票") : QStringLiteral("销售发票"),
                            payables ? QStringLiteral("应付单") : QStringLiteral("应收单")});
    CboVouchName->setCurrentIndex(0);
    fillTypes();
    CboDirection->clear();
    CboDirection->addItems({QString(), QStringLiteral("正向"), QStringLiteral("负向")});
    CboDirection->setCurrentIndex(0);

    // The reads go into locals and the boxes are filled after the guarded block, so whatever was
    // not read simply stays empty, the first date invalid and ownSystem false.
    QStringList currencies, operators, saleTypes;
    QDate firstDate;
    bool ownSystem = false;
    Guarded(QStringLiteral("单据过滤"), [&] {
        if (const std::shared_ptr<PubSvc> pub = pubSvc()) {
            currencies = pub->CurrencyNames();
            operators = pub->OperatorNames();
        }
        if (hasGlobals() && globals().gSysInfo) {
            const SysInfo& info = *globals().gSysInfo;
            if (const std::shared_ptr<PubSvc> pub = pubSvc()) firstDate = pub->PeriodFirstDate(info.LoginPeriod());
            // The side's own invoicing system counts as in use when it has a valid start date.
            // This later decides about both frames and the default of chkNoSettle.
            ownSystem = info.StartDate(payables ? QStringLiteral("PU") : QStringLiteral("SA")).isValid();
        }
        if (hasGlobals() && globals().gDb.Conn) {
            const RecordSet rs = globals().gDb.Conn->query(
                payables ? QStringLiteral("SELECT cPTCode, cPTName FROM PurchaseType ORDER BY cPTCode")
                         : QStringLiteral("SELECT cSTCode, cSTName FROM SaleType ORDER BY cSTCode"));
            // Entries are code, blank, name, such as "01 Retail". BuildCondition cuts the code off
            // again at the first blank.
            for (int r = 0; r < rs.recordCount(); ++r)
                saleTypes << rs.at(r, 0).toString() + QLatin1Char(' ') + rs.at(r, 1).toString();
        }
    });
    // The blank entry sits at index 0, which is why BuildCondition takes an index above 0 as a
    // choice. The currency starts at -1, which leaves it out just as the blank does.
    FillWithBlank(CboExchName, currencies);
    CboExchName->setCurrentIndex(-1);
    FillWithBlank(cboSaleType, saleTypes);
    FillWithBlank(cboOperator, operators);
    FillWithBlank(CboCheckMan, operators);
    FillWithBlank(cboChecker, operators);
    // The range starts with the first day of the login period and has no end date.
    txtVouchDate1->setText(firstDate.isValid() ? firstDate.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    txtVouchDate2->clear();
    chkChecked->setChecked(false);
    chkNoCheck->setChecked(true);
    // Set explicitly, because setChecked sends no signal when the state does not change, and the
    // coupling of the boxes might then not have run.
    CboCheckMan->setEnabled(false);
    chkPayment->setChecked(false);
    Frame3->setVisible(ownSystem);
    lblChecker->setVisible(!payables);
    cboChecker->setVisible(!payables);
    chkSettled->setVisible(payables);
    chkNoSettle->setVisible(payables);
    // Receivables start with 已整单报销 alone ticked, payables with both boxes when the purchase system
    // is not in use and with the first alone when it is. The values matter even while the boxes
    // are hidden, since BuildCondition reads them regardless.
    chkSettled->setChecked(true);
    chkNoSettle->setChecked(payables && !ownSystem);
    // Receivables need the frame for the reviewer list. Payables have just the two settlement
    // boxes in it, which are offered when the purchase system is in use.
    Frame4->setVisible(!payables || ownSystem);
    if (hasGlobals() && globals().gCmdLink && globals().gCmdLink->IsLinked()) linkedStart();
}

// Rebuilds the type list for the chosen document name. Each entry below 全部 shows the type's name
// and carries its code as item data. With no document name chosen, 全部 is the sole entry and the
// list is disabled.
void frmVouchTJ::fillTypes()
{
    const int kind = CboVouchName->currentIndex();
    CboVouchType->clear();
    CboVouchType->addItem(kAll);
    const std::shared_ptr<PubSvc> pub = pubSvc();
    const bool payables = ap();
    Guarded(QStringLiteral("单据过滤"), [&] {
        if (kind == 1) {
            // Payables list the purchase and the outsourcing invoices together, receivables the
            // sales invoices.
            const QStringList codes = payables
                                          ? typeCodes({DocFamily::PurchaseInvoice, DocFamily::OutsourcingInvoice})
                                          : typeCodes({DocFamily::SalesInvoice});
            // The codes come from the table of kinds, which is why docKind can be used below
            // without a null test. VouchType turns a code into a name with 0 and, for the other
            // documents further down, a name into a code with 1.
            for (const QString& code : codes) {
                QString name = pub ? pub->VouchType(code, 0) : QString();
                // The purchase system's words for its two own invoices.
                if (payables && docKind(code)->offered) name.prepend(QStringLiteral("采购"));
                CboVouchType->addItem(name, code);
            }
        } else if (kind == 2 && pub) {
            for (const QString& name : pub->OtherVouchTypeNames()) CboVouchType->addItem(name, pub->VouchType(name, 1));
        }
    });
    CboVouchType->setCurrentIndex(0);
    CboVouchType->setEnabled(kind != 0);
}

// Narrows the filter to the one invoice another system started the program with. Relies on Start
// having filled the lists and having tested that a command link exists and is linked.
void frmVouchTJ::linkedStart()
{
    CmdLink& link = *globals().gCmdLink;
    CboVouchName->setCurrentIndex(1);
    fillTypes();
    // The same number at both ends makes the range a single invoice.
    txtVouchID1->setText(link.VouchNo());
    txtVouchID2->setText(link.VouchNo());
    // Start put the first day of the login period here, which would hide an invoice from an
    // earlier period.
    txtVouchDate1->clear();
    const QString from = link.FromFunction();
    QString typeName;
    // An id that is not in the table leaves the name empty and the direction blank, and the type
    // then stays at 全部.
    for (const LinkedType& t : kLinkedTypes) {
        if (from == QLatin1String(t.function)) {
            typeName = QString::fromUtf8(t.typeName);
            CboDirection->setCurrentIndex(t.blue ? 1 : 2);
        }
    }
    // Start has ticked chkSettled already, so the condition carries both settlement flags as set.
    chkNoSettle->setChecked(true);
    // Begins at 1 to pass over 全部. For SAM030402 the wanted name is 销售普通发票: an entry 普通发票 matches
    // once 销售 is put in front, while a payables entry such as 采购专用发票 matches as it stands.
    for (int i = 1; i < CboVouchType->count() && !typeName.isEmpty(); ++i) {
        const QString text = CboVouchType->itemText(i);
        // The sales system names its invoices with its own word in front.
        if (text == typeName || QStringLiteral("销售") + text == typeName) {
            CboVouchType->setCurrentIndex(i);
            break;
        }
    }
    // The command line is emptied at the end, after the number and the function id have been read
    // from the link.
    link.SetCmdLine(QString());
}

// F2 in a box presses the reference button paired with it; true then stops the key from reaching
// the box.
bool frmVouchTJ::eventFilter(QObject* watched, QEvent* event)
{
    if (PressButtonOnF2(watched, event,
                        {{txtDwCode1, cmdDw1}, {txtDwCode2, cmdDw2}, {txtVouchDate1, cmdDate1}, {txtVouchDate2, cmdDate2},
                         {txtDep, cmdDep}, {txtPsn, cmdPsn}}))
        return true;
    return QDialog::eventFilter(watched, event);
}

// The checks run from left to right and stop at the first one that fails, so the user deals with
// one box at a time. Document numbers are free text and are not checked.
bool frmVouchTJ::CheckInput()
{
    const QString partner = partnerWord() + QStringLiteral("非法！");
    return CheckArchiveBox(txtDwCode1, PubSvc::Archive::Unit, partner)
           && CheckArchiveBox(txtDwCode2, PubSvc::Archive::Unit, partner) && CheckDateBox(txtVouchDate1)
           && CheckDateBox(txtVouchDate2) && CheckAmountBox(txtAmount_f1) && CheckAmountBox(txtAmount_f2)
           && CheckAmountBox(txtAmount1) && CheckAmountBox(txtAmount2)
           && CheckArchiveBox(txtDep, PubSvc::Archive::Department, QStringLiteral("部门非法！"))
           && CheckArchiveBox(txtPsn, PubSvc::Archive::Person, QStringLiteral("业务员非法！"));
}

// Turns the boxes into the condition used by the list and the batches alike. It checks nothing
// itself, so callers run CheckInput first. Choices left at blank or 全部 add no value, while the
// check boxes are written in both states.
ListCondition frmVouchTJ::BuildCondition() const
{
    const bool payables = ap();
    // An empty list has index -1, which counts as no document name.
    const int kind = std::max(0, CboVouchName->currentIndex());
    const auto text = [](const QLineEdit* e) { return e->text().trimmed(); };
    const auto amount = [](const QLineEdit* e) { return ConditionAmount(e->text()); };
    ListCondition c;
    c.setAttribute(QStringLiteral("type"), QStringLiteral("1")).setAttribute(QStringLiteral("bReport"), QStringLiteral("TRUE"));
    c.addValue(QStringLiteral("cTypeClass"), QString::number(kind));
    if (CboVouchType->currentIndex() > 0) {
        // Takes off the 采购 that fillTypes put in front, as payables invoices are matched by their
        // plain name: 采购专用发票 becomes 专用发票. For receivables and other documents the text is
        // replaced by the code in the item data.
        QString type = CboVouchType->currentText();
        if (type == QStringLiteral("采购专用发票")) type = QStringLiteral("专用发票");
        else if (type == QStringLiteral("采购普通发票")) type = QStringLiteral("普通发票");
        // The payables' invoices go by name, everything else by code.
        if (!(payables && kind == 1)) type = CboVouchType->currentData().toString();
        c.addValue(QStringLiteral("cVouchType"), type);
    }
    c.addRange(QStringLiteral("cDwCode"), text(txtDwCode1), text(txtDwCode2));
    if (!text(txtDep).isEmpty()) c.addValue(QStringLiteral("cDeptCode"), text(txtDep));
    if (!text(txtPsn).isEmpty()) c.addValue(QStringLiteral("cPerson"), text(txtPsn));
    c.addRange(QStringLiteral("cVouchID"), text(txtVouchID1), text(txtVouchID2));
    c.addRange(QStringLiteral("dVouchDate"), text(txtVouchDate1), text(txtVouchDate2));
    if (CboExchName->currentIndex() > 0) c.addValue(QStringLiteral("cExch_Name"), CboExchName->currentText());
    // 正向 gives "1" and 负向 "0"; with the blank entry bplus is left out and both directions remain.
    if (CboDirection->currentIndex() > 0)
        c.addValue(QStringLiteral("bplus"), CboDirection->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    c.addRange(QStringLiteral("iAmount_f"), amount(txtAmount_f1), amount(txtAmount_f2));
    c.addRange(QStringLiteral("iAmount"), amount(txtAmount1), amount(txtAmount2));
    c.addFlag(QStringLiteral("bChecked"), chkChecked->isChecked());
    c.addFlag(QStringLiteral("bNoChecked"), chkNoCheck->isChecked());
    c.addFlag(QStringLiteral("bPayment"), chkPayment->isChecked());
    c.addFlag(QStringLiteral("bSettled"), chkSettled->isChecked());
    c.addFlag(QStringLiteral("bNoSettled"), chkNoSettle->isChecked());
    if (CboCheckMan->currentIndex() > 0) c.addValue(QStringLiteral("cCheckMan"), CboCheckMan->currentText());
    // The first section up to the blank is the code, so "01 Retail" gives "01". The field name
    // depends on the side.
    if (cboSaleType->currentIndex() > 0)
        c.addValue(payables ? QStringLiteral("cPTCode") : QStringLiteral("cSTCode"),
                   cboSaleType->currentText().section(QLatin1Char(' '), 0, 0));
    if (cboOperator->currentIndex() > 0)
        c.addValue(payables ? QStringLiteral("cPBVMaker") : QStringLiteral("cMaker"), cboOperator->currentText());
    // The reviewer list is hidden for payables, so its value is used for receivables alone.
    if (!payables && cboChecker->currentIndex() > 0) c.addValue(QStringLiteral("cChecker"), cboChecker->currentText());
    return c;
}

// Passes on the claim id, "AR21102" for side "AR", the window's name and the opener. The opener is
// set when the list itself showed this filter and empty when the registry did.
void frmVouchTJ::Confirm()
{
    if (!CheckInput()) return;
    HandToList(this, m_sysId + kListClaim, QStringLiteral("frmVouch"), BuildCondition().toXml(), listOpener);
}

// Audits what the condition matches, in the order check, claim, count and question, batches,
// report. Invoices run unless other documents were chosen, and other documents run unless invoices
// were chosen, so a blank name takes both.
void frmVouchTJ::BatchSign()
{
    if (!CheckInput()) return;
    TaskClaim claim = TaskClaim::take(m_sysId + kBatchClaim);
    if (!claim.held()) return;
    ListCondition condition = BuildCondition();
    const int kind = std::max(0, CboVouchName->currentIndex());
    const bool payables = ap();
    // Counts with the same split as the batches below, so the number in the question fits what
    // they take up. On payables with a blank name, 3 purchase invoices, 2 outsourcing invoices and
    // 4 documents make 9.
    const bool confirmed = ConfirmBatchAudit([&](const Session& s) {
        int n = 0;
        if (kind != 2) {
            if (!payables) {
                n += CountBatchSign_SaleBill(s, condition.toXml());
            } else {
                // Purchase and outsourcing invoices share one function and are told apart by
                // csubid.
                for (const char* sub : {"PU", "OM"}) {
                    // A copy of its own: the condition's document is shared.
                    std::optional<ListCondition> c = ListCondition::fromXml(condition.toXml());
                    c->setAttribute(QStringLiteral("csubid"), QLatin1String(sub));
                    n += CountBatchSign_PurBill(s, c->toXml());
                }
            }
        }
        if (kind != 1) n += CountBatchSign_ApVouch(s, condition.toXml());
        return n;
    });
    if (!confirmed) return;

    // The lambda captures locals by reference, the claim among them. That works because the report
    // calls it before ShowBatchReport returns.
    ShowBatchReport(this, m_report, [&](frmReport& report) {
        QString bill, vouch, om;
        QStringList failures[3];  // invoices, documents, outsourcing invoices
        // Runs one batch and sorts its answer: the result receives the rowset or the error text,
        // the failure list an entry if it failed. As each batch has its own transaction, one that
        // fails does not undo those before it.
        const auto run = [&](QString& result, QStringList& failure, const std::function<BatchAnswer(const Session&)>& batch) {
            const BatchAnswer a = RunBatchAudit(batch);
            result = a.ok ? a.rowset : a.error;
            if (!a.ok) failure << a.error;
        };
        if (kind != 2) {
            if (!payables) {
                run(bill, failures[0], [&](const Session& s) { return BatchSign_SaleBill(s, condition.toXml()); });
            } else {
                // The attribute is changed on the shared condition, so the first batch must have
                // finished before csubid moves on to "OM".
                condition.setAttribute(QStringLiteral("csubid"), QStringLiteral("PU"));
                run(bill, failures[0], [&](const Session& s) { return BatchSign_PurBill(s, condition.toXml()); });
                condition.setAttribute(QStringLiteral("csubid"), QStringLiteral("OM"));
                run(om, failures[2], [&](const Session& s) { return BatchSign_PurBill(s, condition.toXml()); });
            }
        }
        if (kind != 1) {
            // Built anew because condition may carry csubid by now, which belongs to the purchase
            // invoices. The hidden filter's boxes still hold the same input.
            const ListCondition plain = BuildCondition();
            run(vouch, failures[1], [&](const Session& s) { return BatchSign_ApVouch(s, plain.toXml()); });
        }
        // The claim is given back as soon as the batches are done, so it is not held while the
        // user reads the report.
        claim.release();
        report.getVchList(bill, vouch, om);
        // value(0) of an empty list is an empty string, which addFailures takes as a batch that
        // ran.
        report.addFailures(failures[0].value(0), failures[1].value(0), failures[2].value(0));
        report.cmdDetail->setVisible(true);
    });
}

void frmVouchTJ::CancelClick()
{
    reject();
}

void RegisterDocumentListWindows(WindowRegistry& registry)
{
    RegisterDocumentListWindow(registry);
    registry.add(QStringLiteral("frmVouchTJ"), [](const WindowRequest& r) {
        Q_UNUSED(r);
        // Opened this way the filter has no parent and no listOpener, so Confirm relies on the
        // window name. Start has to come before ShowModal, as the lists are still empty until
        // then.
        auto w = std::make_unique<frmVouchTJ>(nullptr);
        w->Start();
        return ShowModal(w.get());
    });
}

}  // namespace arap
