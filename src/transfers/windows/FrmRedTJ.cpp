/*
 * Collects and checks the conditions of a red-letter offset, then either runs the automatic offset
 * itself or passes the conditions to the manual window. The caller sets IsAuto and CancelMode and
 * then calls Start, which fills the lists and hides the fields the mode doesn't use. CmdOK drives
 * the rest in a fixed order: check the fields, take the task claim, build the red and blue
 * filters, then run or hand over. Paired fields are arrays in which index 0 is the red side and
 * index 1 the blue one. The claim outlives a mere hide of the dialog and is given back when it
 * closes or when OK is pressed again.
 */
#include "transfers/windows/FrmRedTJ.h"

#include "platform/contract/CRef.h"
#include "platform/db/Error.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/text/ByteText.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/ErrorLog.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/RsHelpers.h"
#include "shell/windows/FieldGuards.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/Vouchers.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"
#include "transfers/RedAutoOffset.h"
#include "transfers/TransferHelpers.h"
#include "transfers/windows/FrmRed.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 34006003;
constexpr qint64 kHelpAp = 35005003;
// The form in which dates are put into txtDate. Reading goes through CheckDateText, which gives
// slashes, so dateOf parses with another format than this one.
const QString kDay = QStringLiteral("yyyy-MM-dd");
const QString kAllTypes = QStringLiteral("全部");
const QString kContractSettlement = QStringLiteral("合同结算单");

QString boxText(const QLineEdit* e) { return e->text().trimmed(); }
bool blank(const QLineEdit* e) { return boxText(e).isEmpty(); }

// Null while the globals aren't set up. lookup then answers with an empty text, and
// CheckConditions stops before it gets to any field.
std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }

// An empty result stands for an unknown entry as well as for a missing service, so callers can
// only treat it as "not valid".
QString lookup(PubSvc::Archive archive, const QString& text, int mode)
{
    const std::shared_ptr<PubSvc> pub = pubSvc();
    return pub ? pub->CodeName(archive, text, mode) : QString();
}

// A typed date ("yyyy/MM/dd" after the check) as a date.
QDate dateOf(const QString& text)
{
    // CheckDateText empties a text it refuses. That becomes an invalid QDate here, which
    // CheckConditions tests with isValid().
    const QString checked = CheckDateText(text, false);
    return checked.isEmpty() ? QDate() : QDate::fromString(checked, QStringLiteral("yyyy/MM/dd"));
}

// Falls back to the computer's date when there is no SysInfo, so the fields get a usable date in
// either case.
QDate loginDate()
{
    return hasGlobals() && globals().gSysInfo ? globals().gSysInfo->LoginDate() : QDate::currentDate();
}

// One hook for the whole process, kept in a function-local static so that it exists from its first
// use, whatever the order of static initialisation. setAutoRedOffset replaces it; AutoRedOffset
// runs it instead of the built-in offset when it isn't empty.
FrmRedTJ::AutoHook& autoHook()
{
    static FrmRedTJ::AutoHook hook;
    return hook;
}

// Finds an open window by its object name without regard to case, and gives null if there is none.
// handOver and CmdCancel use the answer to decide whether a manual window is there to return to.
QWidget* openForm(const QString& name)
{
    for (QWidget* w : Forms())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

}  // namespace

// Creates the fields and connects them, but leaves what depends on IsAuto and CancelMode to Start,
// as both are set only after construction.
FrmRedTJ::FrmRedTJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmRedTJ"));
    setWindowTitle(QStringLiteral("红票对冲条件"));
    // Has to come before the first use of ap(), which reads m_sysId: further down it decides
    // whether the partner buttons refer to vendors or customers.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");

    auto* top = new QWidget(this);
    txtDwCode1 = NewFilterBox("txtDwCode1", top);
    txtDwCode2 = NewFilterBox("txtDwCode2", top);
    cmdDw1 = NewReferButton("cmdDw1", top);
    cmdDw2 = NewReferButton("cmdDw2", top);
    txtDep1 = NewFilterBox("txtDep1", top);
    txtDep2 = NewFilterBox("txtDep2", top);
    cmdDep1 = NewReferButton("cmdDep1", top);
    cmdDep2 = NewReferButton("cmdDep2", top);
    txtPsn1 = NewFilterBox("txtPsn1", top);
    txtPsn2 = NewFilterBox("txtPsn2", top);
    cmdPsn1 = NewReferButton("cmdPsn1", top);
    cmdPsn2 = NewReferButton("cmdPsn2", top);
    CboExchName = NewFilterList("CboExchName", top);
    TxtRate = NewFilterBox("TxtRate", top);
    CboDirection = NewFilterList("CboDirection", top);
    txtDate = NewFilterBox("txtDate", top);
    cmdDate = NewReferButton("cmdDate", top);
    {
        // Columns 0 to 2 hold label, first field and its button, columns 3 to 5 the same for the
        // second field; the stretch on 1 and 4 gives spare width to the fields. The partner row is
        // placed by hand because Start needs its labels: it rewords lblDw and hides lblDwTo.
        auto* g = new QGridLayout(top);
        g->setContentsMargins(0, 0, 0, 0);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(4, 1);
        lblDw = new QLabel(QStringLiteral("客户"), top);
        lblDw->setObjectName(QStringLiteral("lblDw"));
        lblDwTo = new QLabel(QStringLiteral("-"), top);
        lblDwTo->setObjectName(QStringLiteral("lblDwTo"));
        g->addWidget(lblDw, 0, 0);
        g->addWidget(txtDwCode1, 0, 1);
        g->addWidget(cmdDw1, 0, 2);
        g->addWidget(lblDwTo, 0, 3);
        g->addWidget(txtDwCode2, 0, 4);
        g->addWidget(cmdDw2, 0, 5);
        AddFilterRow(g, QStringLiteral("部门"), txtDep1, cmdDep1, txtDep2, cmdDep2);
        AddFilterRow(g, QStringLiteral("业务员"), txtPsn1, cmdPsn1, txtPsn2, cmdPsn2);
        AddFilterRow(g, QStringLiteral("币种"), CboExchName, nullptr, TxtRate, nullptr, QStringLiteral("汇率"));
        AddFilterRow(g, QStringLiteral("方向"), CboDirection, nullptr, txtDate, cmdDate, QStringLiteral("计算日期"));
    }

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Builds the same page twice. The side number is also the suffix of the object names, so the
    // first document number is "txtVouchID1_0" on the red page and "txtVouchID1_1" on the blue
    // one.
    for (int i = 0; i < 2; ++i) {
        const QByteArray n = QByteArray::number(i);
        auto* p = new QWidget(SSTab1);
        CboVouchName[i] = NewFilterList("CboVouchName_" + n, p);
        CboVouchType[i] = NewFilterList("CboVouchType_" + n, p);
        txtVouchDate1[i] = NewFilterBox("txtVouchDate1_" + n, p);
        txtVouchDate2[i] = NewFilterBox("txtVouchDate2_" + n, p);
        cmdDate1[i] = NewReferButton("cmdDate1_" + n, p);
        cmdDate2[i] = NewReferButton("cmdDate2_" + n, p);
        txtVouchID1[i] = NewFilterBox("txtVouchID1_" + n, p);
        txtVouchID2[i] = NewFilterBox("txtVouchID2_" + n, p);
        txtAmount_f1[i] = NewFilterBox("txtAmount_f1_" + n, p);
        txtAmount_f2[i] = NewFilterBox("txtAmount_f2_" + n, p);
        txtContractID1[i] = NewFilterBox("txtContractID1_" + n, p);
        txtContractID2[i] = NewFilterBox("txtContractID2_" + n, p);
        cmdContractID1[i] = NewReferButton("cmdContractID1_" + n, p);
        cmdContractID2[i] = NewReferButton("cmdContractID2_" + n, p);
        cboItemClass[i] = NewFilterList("cboItemClass_" + n, p);
        TxtItem[i] = NewFilterBox("TxtItem_" + n, p);
        cmdItem[i] = NewReferButton("cmdItem_" + n, p);
        auto* g = new QGridLayout(p);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(4, 1);
        AddFilterRow(g, QStringLiteral("单据名称"), CboVouchName[i], nullptr, CboVouchType[i], nullptr, QStringLiteral("单据类型"));
        AddFilterRow(g, QStringLiteral("单据日期"), txtVouchDate1[i], cmdDate1[i], txtVouchDate2[i], cmdDate2[i]);
        AddFilterRow(g, QStringLiteral("单据编号"), txtVouchID1[i], nullptr, txtVouchID2[i]);
        // The amount row is placed by hand in the next free row, with its labels kept as members,
        // because Start hides the whole row in automatic mode.
        const int r = g->rowCount();
        lblAmount[i] = new QLabel(QStringLiteral("原币金额"), p);
        lblAmount[i]->setObjectName(QStringLiteral("lblAmount_") + QString::number(i));
        lblAmountTo[i] = new QLabel(QStringLiteral("-"), p);
        lblAmountTo[i]->setObjectName(QStringLiteral("lblAmountTo_") + QString::number(i));
        g->addWidget(lblAmount[i], r, 0);
        g->addWidget(txtAmount_f1[i], r, 1);
        g->addWidget(lblAmountTo[i], r, 3);
        g->addWidget(txtAmount_f2[i], r, 4);
        AddFilterRow(g, QStringLiteral("合 同 号"), txtContractID1[i], cmdContractID1[i], txtContractID2[i], cmdContractID2[i]);
        AddFilterRow(g, QStringLiteral("项目大类"), cboItemClass[i], nullptr, TxtItem[i], cmdItem[i], QStringLiteral("项    目"));
        // The empty row after the last one takes the spare height, which keeps the fields together
        // at the top of the page.
        g->setRowStretch(g->rowCount(), 1);
        SSTab1->addTab(p, i == 0 ? QStringLiteral("红字单据") : QStringLiteral("蓝字单据"));
    }

    cmdOK = new QPushButton(QStringLiteral("确 认"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取 消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Partners done of all of them, as the wait window counts.
    ProgressBar1->setFormat(QStringLiteral("%v/%m"));
    LblProgress = new QLabel(this);
    LblProgress->setObjectName(QStringLiteral("LblProgress"));
    ProgressBar1->hide();
    LblProgress->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LblProgress, 1);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(SSTab1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);

    const int partnerKind = ap() ? kReferVendors : kReferCustomers;
    // Focus returns to the box after the picker. LeaveField skips its check when the focus goes to
    // the box's own button, so without this a picked or half-typed text would go unchecked until
    // CheckConditions.
    const auto referBox = [this](QToolButton* b, QLineEdit* box, int kind) {
        connect(b, &QToolButton::clicked, this, [box, kind] {
            ReferArchiveBox(box, kind);
            box->setFocus();
        });
    };
    referBox(cmdDw1, txtDwCode1, partnerKind);
    referBox(cmdDw2, txtDwCode2, partnerKind);
    referBox(cmdDep1, txtDep1, kReferDepartments);
    referBox(cmdDep2, txtDep2, kReferDepartments);
    referBox(cmdPsn1, txtPsn1, kReferPersons);
    referBox(cmdPsn2, txtPsn2, kReferPersons);
    const auto dateBox = [this](QToolButton* b, QLineEdit* box) {
        connect(b, &QToolButton::clicked, this, [box] { ReferDate(box); });
    };
    dateBox(cmdDate, txtDate);
    for (int i = 0; i < 2; ++i) {
        dateBox(cmdDate1[i], txtVouchDate1[i]);
        dateBox(cmdDate2[i], txtVouchDate2[i]);
        connect(cmdItem[i], &QToolButton::clicked, this, [this, i] { ReferItemOf(i); });
        // activated is sent for a choice by the user, not for a change from code. ItemClassChosen
        // can therefore set the other side's list without being called again for it.
        connect(cboItemClass[i], &QComboBox::activated, this, [this, i] { ItemClassChosen(i); });
        connect(CboVouchName[i], &QComboBox::currentIndexChanged, this, [this, i] { fillVouchTypes(i); });
        // Both contract boxes share one handler body; the button is chosen by comparing the box
        // with the first of the pair.
        for (QLineEdit* box : {txtContractID1[i], txtContractID2[i]}) {
            QToolButton* b = box == txtContractID1[i] ? cmdContractID1[i] : cmdContractID2[i];
            connect(b, &QToolButton::clicked, this, [this, box] {
                Guarded(windowTitle(), [&] {
                    ContractFilterArgs args;
                    args.kinds = ContractKinds(sideOf(m_sysId), true);
                    QString value = box->text();
                    // The box is overwritten only after a confirmed pick that isn't empty, so
                    // leaving the picker keeps what was typed.
                    if (CRef(CurrentReferContext()).RefRet(kRefContracts, ContractFilter(args), value) && !value.isEmpty())
                        box->setText(value);
                });
                box->setFocus();
            });
        }
    }
    connect(CboDirection, &QComboBox::currentIndexChanged, this, [this] { fillVouchNames(); });
    connect(CboExchName, &QComboBox::currentIndexChanged, this, [this] { currencyChosen(); });
    // Has to follow the creation of the boxes: findChildren also reaches into the tab pages, but a
    // box added later would miss F2, Enter and the check on leaving.
    for (QLineEdit* box : findChildren<QLineEdit*>()) box->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, [this] { CmdOK(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CmdCancel(); });
}

FrmRedTJ::~FrmRedTJ() = default;

bool FrmRedTJ::ap() const { return sideOf(m_sysId) == Side::AP; }

QString FrmRedTJ::partnerWord() const { return ap() ? QStringLiteral("供应商") : QStringLiteral("客户"); }

// Passing an empty hook brings the built-in automatic offset back.
void FrmRedTJ::setAutoRedOffset(AutoHook hook) { autoHook() = std::move(hook); }

// Needs IsAuto and CancelMode set beforehand. Lists are filled with their signals blocked, so the
// steps that normally follow a change, fillVouchNames and currencyChosen, are called by hand
// afterwards.
void FrmRedTJ::Start()
{
    setProperty("HelpContextID", ap() ? kHelpAp : kHelpAr);
    setWindowIcon(ModuleIcon(m_sysId));
    txtDate->setText(loginDate().toString(kDay));
    lblDw->setText(partnerWord());
    // The manual offset works on a single partner, so the upper end of the partner range shows
    // only in automatic mode.
    for (QWidget* w : std::initializer_list<QWidget*>{txtDwCode2, cmdDw2, lblDwTo}) w->setVisible(IsAuto);
    // Amount limits belong to the manual offset alone; sideTerms skips these boxes in automatic
    // mode to match.
    for (int i = 0; i < 2; ++i)
        for (QWidget* w : std::initializer_list<QWidget*>{txtAmount_f1[i], txtAmount_f2[i], lblAmount[i], lblAmountTo[i]})
            w->setVisible(!IsAuto);
    {
        // Without the block, clearing and refilling would run fillVouchNames on half-filled lists.
        const QSignalBlocker block(CboDirection);
        CboDirection->clear();
        // The entries are swapped for payables so that index 0 stands for invoices and similar
        // documents and index 1 for receipts and payments in both modules. Later code tests the
        // index and not the text, so this order must stay.
        CboDirection->addItems(ap() ? QStringList{QStringLiteral("贷方"), QStringLiteral("借方")}
                                    : QStringList{QStringLiteral("借方"), QStringLiteral("贷方")});
        CboDirection->setCurrentIndex(0);
    }
    fillVouchNames();
    // The type lists start with the "all" entry alone and disabled; fillVouchTypes opens them once
    // a document name is chosen.
    for (int i = 0; i < 2; ++i) {
        CboVouchType[i]->clear();
        CboVouchType[i]->addItem(kAllTypes);
        CboVouchType[i]->setCurrentIndex(0);
        CboVouchType[i]->setEnabled(false);
    }
    Guarded(windowTitle(), [&] {
        const QSignalBlocker block(CboExchName);
        CboExchName->clear();
        // The empty entry goes in before the currencies. While it is selected, currencyChosen
        // clears and disables the rate, and CheckConditions refuses to go on until a currency is
        // chosen.
        if (CancelMode == 1) CboExchName->addItem(QString());
        FillExchCombo(CboExchName, 0);
        CboExchName->setCurrentIndex(CboExchName->count() > 0 ? 0 : -1);
        for (QComboBox* c : cboItemClass) FillItemClassCombo(c, QString(), true);
    });
    // The signal was blocked during filling, so the rate box is brought into line with the
    // selected currency here.
    currencyChosen();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The size must be settled before centring, since hidden fields change it. With 1920 x
        // 1040 usable pixels and a dialog of 600 x 400, the centres (959,519) and (299,199) put
        // the top left corner at (660,320).
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

// Offers the document names that fit the direction. Every refill ends with nothing selected, so a
// name chosen for the former direction isn't carried over.
void FrmRedTJ::fillVouchNames()
{
    // An index of -1, no selection, counts as the first direction here; BuildConditions does the
    // same with qMax.
    const bool documents = CboDirection->currentIndex() <= 0;
    for (int i = 0; i < 2; ++i) {
        QStringList names;
        if (documents) {
            // The position in this list is what sideTerms passes on as the name: 1 for the
            // invoice, 2 for the receivable or payable document, 3 for the contract settlement,
            // with 0 for the empty entry. Reordering the entries would change the filter.
            names = {QString(), ap() ? QStringLiteral("采购发票") : QStringLiteral("销售发票"),
                     ap() ? QStringLiteral("应付单") : QStringLiteral("应收单"), kContractSettlement};
        } else {
            // The red item of receivables is a payment, of payables a receipt.
            const bool payment = (i == 0) != ap();
            // For receivables the blue side gives false != false, a receipt; for payables it gives
            // false != true, a payment. The two sides thus always get opposite kinds.
            names = {payment ? QStringLiteral("付款单") : QStringLiteral("收款单")};
        }
        const QSignalBlocker block(CboVouchName[i]);
        CboVouchName[i]->clear();
        CboVouchName[i]->addItems(names);
        CboVouchName[i]->setCurrentIndex(-1);
    }
}

// Rebuilds the type list from the chosen name. Index 0, the empty name or the single receipt or
// payment entry, leaves the "all" entry alone and the list disabled, and so does -1.
void FrmRedTJ::fillVouchTypes(int side)
{
    QComboBox* types = CboVouchType[side];
    const QString name = CboVouchName[side]->currentText();
    types->clear();
    types->addItem(kAllTypes);
    if (CboVouchName[side]->currentIndex() > 0) {
        Guarded(windowTitle(), [&] {
            QStringList codes;
            if (name == QStringLiteral("销售发票")) codes = {"26", "27", "28", "29"};
            else if (name == QStringLiteral("采购发票")) codes = {"01", "02", "03", "04", "05", "06", "11", "12", "13"};
            // Code first, then a space and the name: sideTerms gets the code back from the shown
            // text with GetCodePart, so the entry must keep this form.
            for (const QString& code : codes) types->addItem(code + u' ' + GetVouchTypeName(code, 0));
            if (name == QStringLiteral("应收单") || name == QStringLiteral("应付单")) {
                // The pattern is the last letter of the module: "AR" looks for codes like "R%",
                // "AP" for codes like "P%".
                const RecordSet rs = OpenRs(QStringLiteral("SELECT cTypeCode, cTypeName FROM Ap_VouchType WHERE cTypeCode LIKE ?"),
                                            {m_sysId.right(1) + u'%'});
                for (int r = 0; r < rs.recordCount(); ++r)
                    types->addItem(rs.at(r, QStringLiteral("cTypeCode")).toString() + u' '
                                   + rs.at(r, QStringLiteral("cTypeName")).toString());
            }
        });
    }
    types->setCurrentIndex(0);
    types->setEnabled(CboVouchName[side]->currentIndex() > 0);
}

// Keeps the rate in step with the currency. The local currency fixes it at 1 and locks the box, no
// currency empties and locks it, and a foreign one opens it with a proposed rate that the user may
// overtype.
void FrmRedTJ::currencyChosen()
{
    const QString currency = CboExchName->currentText().trimmed();
    const QString local = hasGlobals() && globals().gSysInfo ? globals().gSysInfo->LocalCurrency() : QStringLiteral("人民币");
    if (currency.isEmpty() || currency == local) {
        TxtRate->setText(currency.isEmpty() ? QString() : QStringLiteral("1"));
        TxtRate->setEnabled(false);
        return;
    }
    TxtRate->setEnabled(true);
    Guarded(windowTitle(), [&] {
        // The proposal is looked up for the login date, not for the date typed in txtDate.
        const TransferRate r = RateOfCurrency(CurrentSession(), currency, loginDate());
        if (r.rate) TxtRate->setText(r.text);
    });
}

void FrmRedTJ::ItemClassChosen(int side)
{
    try {
        QComboBox* other = cboItemClass[1 - side];
        // Only an empty list follows the other side, so a class already chosen there stays.
        // findText gives -1 for a text the other list lacks, which leaves it without a selection.
        if (other->currentText().trimmed().isEmpty()) other->setCurrentIndex(other->findText(cboItemClass[side]->currentText()));
    } catch (const std::exception& e) {
        WriteErrLog(QStringLiteral("FrmRedTJ.CboItemClass_Click"), true, e);
    }
}

// Opens the item picker within the chosen class; without a class there is nothing to pick from and
// the click does nothing. The result also goes to the other side if its item is still empty, in
// line with ItemClassChosen.
void FrmRedTJ::ReferItemOf(int side)
{
    const QString itemClass = GetCodePart(cboItemClass[side]->currentText());
    if (itemClass.isEmpty()) return;
    try {
        QString text = TxtItem[side]->text();
        if (ReferItem(itemClass, text)) TxtItem[side]->setText(text);
        if (blank(TxtItem[1 - side])) TxtItem[1 - side]->setText(TxtItem[side]->text());
    } catch (const std::exception& e) {
        WriteErrLog(QStringLiteral("FrmRedTJ.cmdItem_Click"), true, e);
    }
    TxtItem[side]->setFocus();
}

// Pairs a box with its picker button, for F2 and for the exception in LeaveField. Boxes without a
// picker, such as numbers, amounts and the rate, give null.
QToolButton* FrmRedTJ::buttonOf(const QLineEdit* box) const
{
    const QList<QPair<const QLineEdit*, QToolButton*>> pairs{
        {txtDate, cmdDate}, {txtDwCode1, cmdDw1}, {txtDwCode2, cmdDw2}, {txtDep1, cmdDep1},
        {txtDep2, cmdDep2}, {txtPsn1, cmdPsn1},   {txtPsn2, cmdPsn2}};
    for (const auto& [b, button] : pairs)
        if (b == box) return button;
    for (int i = 0; i < 2; ++i) {
        if (box == txtVouchDate1[i]) return cmdDate1[i];
        if (box == txtVouchDate2[i]) return cmdDate2[i];
        if (box == txtContractID1[i]) return cmdContractID1[i];
        if (box == txtContractID2[i]) return cmdContractID2[i];
        if (box == TxtItem[i]) return cmdItem[i];
    }
    return nullptr;
}

// Checks a field when the focus leaves it. This is only early help for the user; CheckConditions
// repeats the validity checks for partner, department and person on OK.
void FrmRedTJ::LeaveField(QLineEdit* box, QWidget* next)
{
    // A check may show a message and move the focus, which sends another FocusOut; the flag keeps
    // that from starting a second check inside the first.
    if (m_leaving || !box) return;
    // Cancelling must not be held up by an invalid entry, and opening the picker is the way to
    // correct one, so neither triggers the check.
    if (next && (next == cmdCancel || next == buttonOf(box))) return;
    m_leaving = true;
    if (box == txtDwCode1 || box == txtDwCode2) {
        // Rights are looked at only for a partner that exists, so an unknown one brings up a
        // single complaint.
        if (CheckArchiveBox(box, PubSvc::Archive::Unit, QStringLiteral("单位非法"))) CheckDwAuth(box, m_sysId, QStringLiteral("R"));
    } else if (box == txtDep1 || box == txtDep2) {
        if (CheckArchiveBox(box, PubSvc::Archive::Department, QStringLiteral("部门非法"))) CheckDeptAuth(box, QStringLiteral("R"));
    } else if (box == txtPsn1 || box == txtPsn2) {
        CheckArchiveBox(box, PubSvc::Archive::Person, QStringLiteral("业务员非法"));
    } else if (box == TxtItem[0] || box == TxtItem[1]) {
        QLineEdit* other = TxtItem[box == TxtItem[0] ? 1 : 0];
        if (blank(other)) other->setText(box->text());
    }
    m_leaving = false;
}

bool FrmRedTJ::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusOut) {
        // Qt has already moved the focus when FocusOut arrives, so focusWidget() is the widget
        // that gains it, or null if the focus leaves the application. The event itself still goes
        // on to the box.
        LeaveField(box, QApplication::focusWidget());
    } else if (box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F2) {
            if (QToolButton* b = buttonOf(box)) b->click();
            // F2 is used up even in a box without a picker.
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on to the next field and goes no further; otherwise the dialog would
            // take it as a press of the default button, cmdOK.
            FocusNext(box, this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Always returns false, so a check can show its message and fail in one statement. The focus is
// set after the message has closed; a null field leaves it where it was.
bool FrmRedTJ::refuse(QWidget* field, const QString& text, int flags)
{
    SysMsgBox(text, flags);
    if (field) field->setFocus();
    return false;
}

// Stops at the first condition that fails. It also changes fields on the way: an empty date
// becomes the login date, and departments and persons are replaced by their codes. Partner texts
// are only verified, and BuildConditions turns them into codes.
bool FrmRedTJ::CheckConditions()
{
    const std::shared_ptr<SysInfo> info = hasGlobals() ? globals().gSysInfo : nullptr;
    if (!info || !pubSvc()) return false;
    if (blank(txtDate)) txtDate->setText(info->LoginDate().toString(kDay));
    const QDate date = dateOf(boxText(txtDate));
    if (!date.isValid()) return refuse(txtDate, QStringLiteral("转账日期不合法"), mb::Exclamation);
    TransferDateWords words;
    // Supplying the wording here lets the code below recognise this particular refusal by
    // comparing texts.
    words.afterLogin = QStringLiteral("转账日期大于本会计日");
    const TransferAnswer a = CheckTransferDate(CurrentSession(), date, words, QStringLiteral("txtDate"));
    if (!a.ok) {
        // After the login date the focus stays where it is.
        return refuse(a.text == words.afterLogin ? nullptr : txtDate, a.text, mb::Exclamation);
    }
    for (QLineEdit* box : {txtDwCode1, txtDwCode2})
        if (!blank(box) && lookup(PubSvc::Archive::Unit, boxText(box), PubSvc::kCodeToName).isEmpty())
            return refuse(box, partnerWord() + QStringLiteral("非法！"), mb::Information);
    if (!CheckDwAuth(txtDwCode1, m_sysId, QStringLiteral("R")) || !CheckDwAuth(txtDwCode2, m_sysId, QStringLiteral("R")))
        return false;
    // An empty box passes as "no limit". Otherwise the text is replaced by its code; a failed
    // lookup empties the box, which is how the last line detects it.
    const auto toCode = [&](QLineEdit* box, PubSvc::Archive archive, const QString& refusal) {
        if (blank(box)) return true;
        box->setText(lookup(archive, boxText(box), PubSvc::kToCode));
        return !blank(box) || refuse(box, refusal, mb::Information);
    };
    for (QLineEdit* box : {txtDep1, txtDep2})
        if (!toCode(box, PubSvc::Archive::Department, QStringLiteral("部门非法！"))) return false;
    if (!CheckDeptAuth(txtDep1, QStringLiteral("R")) || !CheckDeptAuth(txtDep2, QStringLiteral("R"))) return false;
    for (QLineEdit* box : {txtPsn1, txtPsn2})
        if (!toCode(box, PubSvc::Archive::Person, QStringLiteral("业务员非法！"))) return false;
    const QString currency = CboExchName->currentText().trimmed();
    if (CboExchName->currentIndex() < 0 || currency.isEmpty())
        return refuse(CboExchName, QStringLiteral("币种必须输入！"), mb::Information);
    // The local currency needs no check, as currencyChosen has put 1 into the locked rate box.
    if (currency != info->LocalCurrency()) {
        if (blank(TxtRate)) return refuse(TxtRate, QStringLiteral("汇率必须输入！"), mb::Information);
        bool ok = false;
        const double rate = plainNumberText(boxText(TxtRate)).toDouble(&ok);
        // Text that isn't a number, zero and negative rates share one message.
        if (!ok || rate <= 0) return refuse(TxtRate, QStringLiteral("汇率输入大于0！"), mb::Information);
    }
    if (!CheckSideConditions(0)) return false;
    return CheckSideConditions(1);
}

// Checks one page of conditions. Empty dates and amounts pass as "no limit"; item class and item
// must be given together or not at all.
bool FrmRedTJ::CheckSideConditions(int side)
{
    for (QLineEdit* box : {txtVouchDate1[side], txtVouchDate2[side]}) {
        if (blank(box)) continue;
        // The date goes back into the box in its checked form. A refused one comes back empty, so
        // the second blank() test catches it.
        box->setText(CheckDateText(boxText(box), false));
        if (blank(box)) return refuse(box, QStringLiteral("日期非法！"), mb::Information);
    }
    for (QLineEdit* box : {txtAmount_f1[side], txtAmount_f2[side]})
        if (!blank(box) && !IsAmount(boxText(box))) return refuse(box, QStringLiteral("金额不合法！"), mb::Information);
    const QString itemClass = GetCodePart(cboItemClass[side]->currentText());
    const QString item = boxText(TxtItem[side]);
    // With both empty the item plays no part. With just one filled, the next two lines send the
    // user to the missing one.
    if (itemClass.isEmpty() && item.isEmpty()) return true;
    if (itemClass.isEmpty()) return refuse(cboItemClass[side], QStringLiteral("项目大类必须输入！"), mb::Critical);
    if (item.isEmpty()) return refuse(TxtItem[side], QStringLiteral("项目必须输入！"), mb::Critical);
    if (GetItemClassName(itemClass, 1).isEmpty())
        return refuse(cboItemClass[side], QStringLiteral("项目大类不合法！"), mb::Critical);
    const std::shared_ptr<PubSvc> pub = pubSvc();
    if (!pub || !pub->ItemOf(itemClass, item)) return refuse(TxtItem[side], QStringLiteral("项目不合法！"), mb::Critical);
    return true;
}

// Reads one page into plain terms for BuildRedConditions. It expects CheckSideConditions to have
// passed, since it reports no errors itself; fields left empty stay unset.
RedSideTerms FrmRedTJ::sideTerms(int side) const
{
    RedSideTerms t;
    t.numberFrom = boxText(txtVouchID1[side]);
    t.numberTo = boxText(txtVouchID2[side]);
    t.dateFrom = blank(txtVouchDate1[side]) ? QDate() : dateOf(boxText(txtVouchDate1[side]));
    t.dateTo = blank(txtVouchDate2[side]) ? QDate() : dateOf(boxText(txtVouchDate2[side]));
    // In automatic mode the amount boxes are hidden, so the user could not see a limit taken from
    // them.
    if (!IsAuto) {
        if (!blank(txtAmount_f1[side])) t.amountFrom = readAmount(plainNumberText(boxText(txtAmount_f1[side])));
        if (!blank(txtAmount_f2[side])) t.amountTo = readAmount(plainNumberText(boxText(txtAmount_f2[side])));
    }
    t.contractFrom = boxText(txtContractID1[side]);
    t.contractTo = boxText(txtContractID2[side]);
    const QString itemClass = GetCodePart(cboItemClass[side]->currentText());
    if (!itemClass.isEmpty() && !blank(TxtItem[side])) {
        const std::shared_ptr<PubSvc> pub = pubSvc();
        const auto item = pub ? pub->ItemOf(itemClass, boxText(TxtItem[side])) : std::nullopt;
        t.itemClass = itemClass;
        // The first value of the found item replaces the typed text; the text is used as it is
        // only if the lookup finds nothing.
        t.item = item ? item->first : boxText(TxtItem[side]);
    }
    // Receipts and payments: their list's only entry names no kind.
    t.name = CboDirection->currentIndex() == 0 ? qMax(CboVouchName[side]->currentIndex(), 0) : kRedNameAll;
    // Index 0 is the "all" entry and leaves the type unset.
    if (CboVouchType[side]->currentIndex() > 0) t.type = GetCodePart(CboVouchType[side]->currentText());
    return t;
}

// Turns the checked fields into the red and blue filters. Partner, department and person texts
// become codes here, and a failure is shown to the user before false is returned.
bool FrmRedTJ::BuildConditions()
{
    try {
        const auto code = [](PubSvc::Archive a, const QLineEdit* box) {
            return blank(box) ? QString() : lookup(a, boxText(box), PubSvc::kToCode);
        };
        RedConditionTerms t;
        t.automatic = IsAuto;
        t.date = dateOf(boxText(txtDate));
        t.partner = code(PubSvc::Archive::Unit, txtDwCode1);
        // The upper partner box is hidden in manual mode, so its text is left out there.
        if (IsAuto) t.partnerTo = code(PubSvc::Archive::Unit, txtDwCode2);
        t.deptFrom = code(PubSvc::Archive::Department, txtDep1);
        t.deptTo = code(PubSvc::Archive::Department, txtDep2);
        t.personFrom = code(PubSvc::Archive::Person, txtPsn1);
        t.personTo = code(PubSvc::Archive::Person, txtPsn2);
        if (CboExchName->currentIndex() >= 0) t.currency = CboExchName->currentText().trimmed();
        t.direction = qMax(CboDirection->currentIndex(), 0);
        t.red = sideTerms(0);
        t.blue = sideTerms(1);
        const RedConditionPair pair = BuildRedConditions(CurrentSession(), t);
        // Stored only after the filters were built, so an exception leaves the former terms and
        // filters together as a matching set.
        m_terms = t;
        m_red = pair.red;
        m_blue = pair.blue;
        return true;
    } catch (const std::exception& e) {
        ShowException(windowTitle(), e, mb::Critical);
        return false;
    }
}

// Runs the offset over the filters in m_red and m_blue, so BuildConditions must have succeeded
// first. Progress is shown in the dialog itself, and the outcome in messages and a report window.
void FrmRedTJ::AutoRedOffset()
{
    if (const AutoHook& hook = autoHook()) {
        hook(*this);
        return;
    }
    const Session s = CurrentSession();
    RedAutoConditions c;
    c.red = m_red;
    c.blue = m_blue;
    c.currency = CboExchName->currentText().trimmed();
    c.rate = plainNumberText(boxText(TxtRate)).toDouble();
    c.date = dateOf(boxText(txtDate));
    c.direction = qMax(CboDirection->currentIndex(), 0);
    // A range of 0 to 0 would turn the bar into Qt's busy display, hence a maximum of at least 1
    // here and in the progress callback.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    LblProgress->clear();
    LblProgress->show();
    // Lets the bar and label appear before the long run occupies this thread.
    QCoreApplication::processEvents();
    RedAutoResult result;
    try {
        result = arap::AutoRedOffset(s, c, [this](int done, int total, const QString& label) {
            ProgressBar1->setRange(0, qMax(total, 1));
            ProgressBar1->setValue(done);
            LblProgress->setText(label);
            // repaint() draws at once; update() would wait for the event loop, which doesn't run
            // between these calls.
            ProgressBar1->repaint();
            LblProgress->repaint();
        });
    } catch (const std::exception& e) {
        // After an exception nothing was assigned to result, so its rows are empty and the report
        // below is left out. An Error gives its own description in place of the general text.
        result.error = QString::fromUtf8(e.what());
        if (const auto* err = dynamic_cast<const Error*>(&e)) result.error = err->description();
    }
    if (!result.error.isEmpty()) SysMsgBox(result.error, mb::Critical);
    // "Nothing to do" gets only a message. Otherwise the report appears after a run without error,
    // and also after a failed one that has rows, so the user sees what was reported before the
    // error.
    if (result.nothing) {
        SysMsgBox(kRedAutoNothing, mb::Critical);
    } else if (result.error.isEmpty() || !result.rows.empty()) {
        // The question about making vouchers is asked only if the setting wants it and the run
        // left at least one; it comes before the report.
        if (s.sysInfo && s.sysInfo->RedStrikeNeedZd() && result.vouchers->count() > 0 &&
            SysMsgBox(QStringLiteral("是否立即制单"), mb::YesNo | mb::Question) == mb::IdYes)
            Guarded(windowTitle(), [&] { MakePZ(*result.vouchers); });
        frmNoImport report(this);
        report.iType = 3;
        GridSheet& grid = report.ZORVGrid1();
        report.setWindowTitle(kRedAutoCaption);
        grid.setText(0, 2, kRedAutoHeading);
        for (const RedAutoRow& r : result.rows) grid.addItem(r.code + u'\t' + r.name + u'\t' + r.text);
        ShowModal(&report);
    }
    ProgressBar1->hide();
    LblProgress->hide();
}

void FrmRedTJ::CmdOK()
{
    try {
        if (!CheckConditions()) return;
    } catch (const std::exception& e) {
        ShowException(windowTitle(), e, mb::Critical);
        return;
    }
    // Asked only in manual mode, where a partner is needed; in automatic mode an empty box means
    // no limit.
    if (!IsAuto && blank(txtDwCode1)) {
        refuse(txtDwCode1, partnerWord() + QStringLiteral("必须输入！"), mb::Information);
        return;
    }
    // Given back and taken again: another user may have taken it meanwhile.
    m_claim.release();
    // The key begins with the module, so receivables and payables claim different tasks. The claim
    // is kept when this method returns, until the next OK or the closing of the dialog.
    m_claim = TaskClaim::take(m_sysId + kRedClaimSuffix);
    if (!m_claim.held()) return;
    if (!BuildConditions()) return;
    if (IsAuto) {
        // Qt stacks override cursors, so each set needs its restore. The dialog stays open after
        // an automatic run, ready for other conditions.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        AutoRedOffset();
        QApplication::restoreOverrideCursor();
        return;
    }
    Guarded(windowTitle(), [this] { handOver(); });
}

// Passes the conditions to the manual window, one that is already open or a new one. The dialog is
// hidden and not closed, so closeEvent doesn't run and the task claim stays held while the user
// works there.
void FrmRedTJ::handOver()
{
    m_ok = true;
    hide();
    // The keys are property names of the manual window. Those it doesn't declare with Q_PROPERTY,
    // such as "RedCondition", become dynamic properties through setProperty.
    QVariantMap members{{QStringLiteral("FrmRedTJ"), QVariant::fromValue<QObject*>(this)},
                        {QStringLiteral("cDwCode"), lookup(PubSvc::Archive::Unit, boxText(txtDwCode1), PubSvc::kToCode)},
                        {QStringLiteral("cExchName"), CboExchName->currentText().trimmed()},
                        {QStringLiteral("iExchRate"), plainNumberText(boxText(TxtRate)).toDouble()},
                        {QStringLiteral("dDate"), dateOf(boxText(txtDate))},
                        {QStringLiteral("RedCondition"), QVariant::fromValue(m_red)},
                        {QStringLiteral("BlueCondition"), QVariant::fromValue(m_blue)}};
    if (QWidget* red = openForm(kRedWindow)) {
        BringFormToFront(red);
        for (auto it = members.cbegin(); it != members.cend(); ++it) red->setProperty(it.key().toUtf8().constData(), it.value());
        // Called after the loop has set every property, because Filter works from them. Going by
        // name reaches the overload without arguments, which is the invokable one.
        QMetaObject::invokeMethod(red, "Filter");
        return;
    }
    WindowRequest r;
    r.name = kRedWindow;
    r.members = members;
    OpenWindow(r);
}

// With a manual window open, cancelling returns to it and only hides the dialog, which keeps the
// task claim. Without one the dialog closes, and closeEvent gives the claim back.
void FrmRedTJ::CmdCancel()
{
    m_ok = false;
    if (QWidget* red = openForm(kRedWindow)) {
        BringFormToFront(red);
        hide();
        return;
    }
    close();
}

void FrmRedTJ::closeEvent(QCloseEvent* event)
{
    m_claim.release();
    QDialog::closeEvent(event);
}

void RegisterRedOffsetWindows(WindowRegistry& registry)
{
    RegisterFrmRed(registry);
    registry.add(QStringLiteral("FrmRedTJ"), [](const WindowRequest& r) {
        // The claim that came with the request is released right away; the one for the offset
        // itself is taken in CmdOK.
        ReleaseWindowClaim(r.claim);
        auto* w = new FrmRedTJ;
        w->IsAuto = r.members.value(QStringLiteral("IsAuto")).toBool();
        w->CancelMode = r.members.value(QStringLiteral("CancelMode"), 0).toInt();
        // Must follow the two assignments above, since Start chooses fields and list entries by
        // them.
        w->Start();
        // The dialog has no parent and could be destroyed while it is shown, so it is watched
        // through a QPointer. If it is gone, only the result is returned and nothing is deleted
        // twice.
        QPointer<FrmRedTJ> p(w);
        const int result = ShowModal(w);
        if (!p) return result;
        // Handed over, the conditions stay with the manual window for its
        // filter and go with it.
        if (QWidget* red = p->OK() ? openForm(kRedWindow) : nullptr)
            QObject::connect(red, &QObject::destroyed, p.data(), &QObject::deleteLater);
        else
            delete p.data();
        return result;
    });
}

}  // namespace arap
