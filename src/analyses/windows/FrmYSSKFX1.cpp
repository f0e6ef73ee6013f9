/*
 * Collects the conditions of a receivable or payable ageing analysis, checks them and hands them
 * to the FrmYSSKFX2 result window. The constructor fills the lists and defaults from the session,
 * and m_sysId then fixes the side, the wording and the name of the claim. A confirmation takes the
 * claim, turns the typed objects into codes, tests rights and dates, writes the result window's
 * fields and starts its first run. The dialog afterwards hides instead of closing while that
 * window is open. Whichever of the two goes last has to release the claim, so closing runs through
 * unload or through the result window.
 */
#include "analyses/windows/FrmYSSKFX1.h"

#include "analyses/windows/FrmYSSKFX2.h"
#include "analyses/windows/RcptAgingWindowKit.h"
#include "ledgers/LedgerLists.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/print/ReportPrinter.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/clsTask.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/LedgerSheet.h"
#include "shell/MessageBox.h"
#include "shell/windows/FieldGuards.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// Only the exact text "AP" gives the payable side; any other id, an empty one included, counts as
// receivable.
Side sideOf(const QString& sysId) { return sysId == QLatin1String("AP") ? Side::AP : Side::AR; }
}  // namespace

// Builds the controls, then loads the dates, intervals, objects and currencies, then sets the
// defaults, and connects the signals last. Because no handler is connected while the defaults are
// set, those that must react to them are called by hand.
FrmYSSKFX1::FrmYSSKFX1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmYSSKFX1"));
    // Taken once and kept, so that the claim released later has the same name as the claim taken,
    // even if the current module has changed by then.
    m_sysId = sysIdNow();
    const Side side = sideOf(m_sysId);
    // 1. icon, caption, help; the pictures of the buttons come with them.
    setWindowIcon(ModuleIcon(m_sysId));
    setWindowTitle(titleOf(m_sysId));
    setProperty("HelpContextID", helpId(m_sysId));

    CombItem = NewFilterList("CombItem", this);
    TxtItem = NewFilterBox("TxtItem", this);
    Command1_0 = NewReferButton("Command1_0", this);
    ChkRange1 = new QCheckBox(QStringLiteral("范围"), this);
    ChkRange1->setObjectName(QStringLiteral("ChkRange1"));
    TxtItem1 = NewFilterBox("TxtItem1", this);
    Command1_1 = NewReferButton("Command1_1", this);
    CombItem1 = NewFilterList("CombItem1", this);
    CombExch = NewFilterList("CombExch", this);
    Txtstart = NewFilterBox("Txtstart", this);
    ComdCZ1 = NewReferButton("ComdCZ1", this);
    TxtEnd = NewFilterBox("TxtEnd", this);
    ComdCZ2 = NewReferButton("ComdCZ2", this);
    TxtJZRQ = NewFilterBox("TxtJZRQ", this);
    ComdCZ3 = NewReferButton("ComdCZ3", this);
    TxtFXYS = NewFilterBox("TxtFXYS", this);
    // The month count changes only through UpDown1, so the text needs no check of its own at
    // confirmation.
    TxtFXYS->setReadOnly(true);
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    // Narrow enough to leave little more than the arrows; the number itself is read in TxtFXYS
    // beside it.
    UpDown1->setFixedWidth(18);
    UpDown1->setRange(0, 36);
    UpDown1->setSingleStep(1);
    LabFXYS = new QLabel(QStringLiteral("分析月数"), this);

    // Radio buttons exclude each other within one parent widget. The group box passed as parent
    // therefore keeps terms, layout and date as three independent choices.
    auto radio = [](const char* name, const QString& text, QWidget* box) {
        auto* r = new QRadioButton(text, box);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    auto* termsBox = new QGroupBox(QStringLiteral("付款条件"), this);
    OptTJ1 = radio("OptTJ1", QStringLiteral("单据"), termsBox);
    OptTJ2 = radio("OptTJ2", partnerWord(m_sysId), termsBox);
    auto* termsLayout = new QHBoxLayout(termsBox);
    termsLayout->addWidget(OptTJ1);
    termsLayout->addWidget(OptTJ2);
    auto* layoutBox = new QGroupBox(QStringLiteral("分析方式"), this);
    OptQJ1 = radio("OptQJ1", QStringLiteral("账龄"), layoutBox);
    OptQJ2 = radio("OptQJ2", QStringLiteral("月份"), layoutBox);
    OptQJ3 = radio("OptQJ3", QStringLiteral("单据"), layoutBox);
    auto* layoutLayout = new QHBoxLayout(layoutBox);
    for (QRadioButton* r : {OptQJ1, OptQJ2, OptQJ3}) layoutLayout->addWidget(r);
    auto* dateBox = new QGroupBox(QStringLiteral("分析日期"), this);
    OptFX1 = radio("OptFX1", QStringLiteral("分析核销日期"), dateBox);
    OptFX2 = radio("OptFX2", QStringLiteral("分析截止日期"), dateBox);
    OptFX3 = radio("OptFX3", QStringLiteral("分析单据日期"), dateBox);
    auto* dateLayout = new QVBoxLayout(dateBox);
    for (QRadioButton* r : {OptFX1, OptFX2, OptFX3}) dateLayout->addWidget(r);

    grdQJ = new QTableWidget(this);
    grdQJ->setObjectName(QStringLiteral("grdQJ"));
    grdQJ->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdQJ->verticalHeader()->hide();
    grdQJ->setColumnCount(3);
    grdQJ->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("账龄天数"), QStringLiteral("账龄区间")});
    grdQJ->horizontalHeader()->setFixedHeight(360 / 15);
    // Integer division: 500 / 15 gives 33 pixels, 900 / 15 gives 60 and 1000 / 15 gives 66.
    for (auto [col, width] : {std::pair{0, 500}, {1, 900}, {2, 1000}}) grdQJ->setColumnWidth(col, width / 15);

    ComdQR = new QPushButton(QStringLiteral("确 认"), this);
    ComdQR->setObjectName(QStringLiteral("ComdQR"));
    // The default button answers Enter, so Enter in a text box confirms the dialog.
    ComdQR->setDefault(true);
    ComdQX = new QPushButton(QStringLiteral("取 消"), this);
    ComdQX->setObjectName(QStringLiteral("ComdQX"));
    ComdZL = new QPushButton(QStringLiteral("设置账龄区间"), this);
    ComdZL->setObjectName(QStringLiteral("ComdZL"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("分析对象"), this), 0, 0);
    fields->addWidget(CombItem, 0, 1, 1, 2);
    fields->addWidget(ChkRange1, 0, 3);
    fields->addWidget(TxtItem, 1, 1, 1, 2);
    fields->addWidget(Command1_0, 1, 3);
    fields->addWidget(TxtItem1, 2, 1, 1, 2);
    fields->addWidget(Command1_1, 2, 3);
    fields->addWidget(new QLabel(QStringLiteral("明细对象"), this), 3, 0);
    fields->addWidget(CombItem1, 3, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("币    种"), this), 4, 0);
    fields->addWidget(CombExch, 4, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("时间范围"), this), 5, 0);
    fields->addWidget(Txtstart, 5, 1, 1, 2);
    fields->addWidget(ComdCZ1, 5, 3);
    fields->addWidget(TxtEnd, 6, 1, 1, 2);
    fields->addWidget(ComdCZ2, 6, 3);
    fields->addWidget(new QLabel(QStringLiteral("截止日期"), this), 7, 0);
    fields->addWidget(TxtJZRQ, 7, 1, 1, 2);
    fields->addWidget(ComdCZ3, 7, 3);
    fields->addWidget(LabFXYS, 8, 0);
    auto* months = new QHBoxLayout;
    months->addWidget(TxtFXYS);
    months->addWidget(UpDown1);
    fields->addLayout(months, 8, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(termsBox);
    right->addWidget(layoutBox);
    right->addWidget(dateBox);
    right->addWidget(grdQJ, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(fields);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ComdZL);
    buttons->addStretch(1);
    buttons->addWidget(ComdQR);
    buttons->addWidget(ComdQX);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // 2. the dates; the second object box off.
    const QDate login = isSession() ? CurrentSession().loginDate : QDate::currentDate();
    // Fallback start of the period, 1 January of the login year. It stays when there is no
    // session, no period data or no valid first date.
    QDate first(login.year(), 1, 1);
    if (isSession()) {
        const Session s = CurrentSession();
        if (s.pub && s.sysInfo) {
            // The first period is forced into 1 to 12 before it is used: 0 would be read as 1, and
            // 13 as 12.
            const QDate d = s.pub->PeriodFirstDate(std::clamp(s.sysInfo->FirstPeriod(), 1, 12));
            if (d.isValid()) first = d;
        }
    }
    Txtstart->setText(first.toString(QStringLiteral("yyyy-MM-dd")));
    TxtEnd->setText(login.toString(QStringLiteral("yyyy-MM-dd")));
    TxtJZRQ->setText(login.toString(QStringLiteral("yyyy-MM-dd")));
    // Matches ChkRange1, which starts unchecked; ChkRange1Click keeps the two in step from here
    // on.
    TxtItem1->setEnabled(false);
    Command1_1->setEnabled(false);
    // 3. the intervals, read-only; none: no confirmation (the loader warned).
    std::vector<AgingBucket> intervals;
    if (isSession()) Guarded(QStringLiteral("账龄区间"), [&] { intervals = LoadBillAge(CurrentSession()); });
    // intervals is also still empty when there is no session, so the dialog opens in that case
    // too, but cannot be confirmed.
    if (intervals.empty()) {
        SysMsgBox(kNoBillAgeText, mb::Exclamation);
        ComdQR->setEnabled(false);
    }
    // Starts at 1, so the first interval is not listed: five loaded intervals give four rows. A
    // single one gives an empty grid with the confirm button still enabled, which is why
    // ComdQRClick tests the row count again.
    for (size_t i = 1; i < intervals.size(); ++i) {
        const int row = grdQJ->rowCount();
        grdQJ->insertRow(row);
        grdQJ->setItem(row, 0, new QTableWidgetItem(intervals[i].key));
        grdQJ->setItem(row, 1, new QTableWidgetItem(QString::number(intervals[i].bound)));
        grdQJ->setItem(row, 2, new QTableWidgetItem(intervals[i].label));
    }
    // 4. the two object lists.
    const bool byLine = isSession() && CurrentSession().sysInfo && CurrentSession().sysInfo->ApHXStyle() == 3;
    // m_objects and CombItem are filled in the same pass and must keep the same order, because
    // object() uses the list's row as the index. The longer set of objects is offered only when
    // ApHXStyle() is 3.
    for (int i = 0; i < (byLine ? kAgingObjectCount : kAgingObjectsWithoutInventory); ++i) {
        m_objects.push_back(AgingObjectOf(side, i));
        CombItem->addItem(m_objects.back().text);
    }
    // The same pairing as above: detail() looks up m_details by the row of CombItem1.
    m_details = AgingDetailsOf(side, byLine);
    for (const AgingDetail& d : m_details) CombItem1->addItem(d.text);
    CombItem->setCurrentIndex(0);
    CombItem1->setCurrentIndex(0);
    // 5. the currencies with "所有币种" first.
    Guarded(QStringLiteral("币种"), [this] { FillExchCombo(CombExch, 1); });
    // Inserted only when the fill did not supply it, so the entry is not doubled and is there even
    // if the fill failed.
    if (CombExch->findText(QStringLiteral("所有币种")) < 0) CombExch->insertItem(0, QStringLiteral("所有币种"));
    CombExch->setCurrentIndex(0);

    UpDown1->setValue(6);
    // valueChanged is not connected yet, so the text box gets its 6 from this call.
    UpDown1Change();
    OptTJ1->setChecked(true);
    OptQJ1->setChecked(true);
    OptFX3->setChecked(true);
    // setChecked does not emit clicked, so the enabled and visible states for the default layout
    // have to be set here.
    OptQJClick();

    connect(ChkRange1, &QCheckBox::clicked, this, [this] { ChkRange1Click(); });
    for (QRadioButton* r : {OptQJ1, OptQJ2, OptQJ3})
        connect(r, &QRadioButton::clicked, this, [this] { OptQJClick(); });
    connect(Command1_0, &QToolButton::clicked, this, [this] { Command1Click(0); });
    connect(Command1_1, &QToolButton::clicked, this, [this] { Command1Click(1); });
    connect(ComdCZ1, &QToolButton::clicked, this, [this] { ComdCZClick(0); });
    connect(ComdCZ2, &QToolButton::clicked, this, [this] { ComdCZClick(1); });
    connect(ComdCZ3, &QToolButton::clicked, this, [this] { ComdCZClick(2); });
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int) { UpDown1Change(); });
    connect(ComdQR, &QPushButton::clicked, this, [this] { ComdQRClick(); });
    connect(ComdQX, &QPushButton::clicked, this, [this] { ComdQXClick(); });
    connect(ComdZL, &QPushButton::clicked, this, [this] { ComdZLClick(); });
    // Lets eventFilter see the keys typed in the two object boxes.
    for (QLineEdit* e : {TxtItem, TxtItem1}) e->installEventFilter(this);
}

// Null when no such form is registered or when the form found is of another class; callers test
// for it.
FrmYSSKFX1* FrmYSSKFX1::openInstance() { return qobject_cast<FrmYSSKFX1*>(FindForm(QStringLiteral("FrmYSSKFX1"))); }

// Returns the registered dialog or creates and registers a new one, so one dialog at a time serves
// all callers and keeps its settings between runs.
FrmYSSKFX1* FrmYSSKFX1::instance()
{
    if (FrmYSSKFX1* open = openInstance()) return open;
    auto* d = new FrmYSSKFX1();
    // Closing deletes the object, so a plain pointer kept across a close would dangle.
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(d);
    return d;
}

// Runs the dialog modally. It is held through a QPointer because a button may unload it, and so
// delete it, before ShowModal returns; the members are read only after that pointer is tested.
int FrmYSSKFX1::ShowDialog()
{
    QPointer<FrmYSSKFX1> d = instance();
    const int result = ShowModal(d);
    // It lives on, hidden, for the result window's runs.
    if (d && !d->m_unloading && FrmYSSKFX2::openInstance()) RegisterForm(d);
    return result;
}

// Marks the dialog as going, releases the claim unless a result window still needs it, and closes
// the form. The mark comes first so that ShowDialog does not register a dialog that is on its way
// out.
void FrmYSSKFX1::unload()
{
    m_unloading = true;
    // Closed without a result window: the claim a confirmation took goes too.
    if (!FrmYSSKFX2::openInstance() && hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kClaim);
    // The dialog may be deleted by this call, so neither this method nor its callers should touch
    // a member afterwards.
    UnloadForm(this);
}

// No selection (-1) is read as row 0. An empty list would make at() throw, so the constructor has
// to fill both lists first.
AgingObject FrmYSSKFX1::object() const { return m_objects.at(size_t(std::max(0, CombItem->currentIndex()))); }
AgingDetail FrmYSSKFX1::detail() const { return m_details.at(size_t(std::max(0, CombItem1->currentIndex()))); }

// The text of the chosen layout, which becomes the single entry of the result window's CombOut;
// ageing is the answer when neither of the other two is checked.
QString FrmYSSKFX1::layoutText() const
{
    if (OptQJ2->isChecked()) return QStringLiteral("月份");
    if (OptQJ3->isChecked()) return QStringLiteral("单据");
    return QStringLiteral("账龄");
}

// Switching the range off also empties the second box; otherwise ComdQRClick would still look up
// its old text and could refuse the run over it.
void FrmYSSKFX1::ChkRange1Click()
{
    const bool on = ChkRange1->isChecked();
    if (!on) TxtItem1->clear();
    TxtItem1->setEnabled(on);
    Command1_1->setEnabled(on);
}

// Adapts the controls to the layout. The document layout puts both object lists back to their
// first row before locking them, since a confirmation reads the rows of disabled lists as well.
// The month controls show only for the month layout.
void FrmYSSKFX1::OptQJClick()
{
    const bool documents = OptQJ3->isChecked();
    if (documents) {
        CombItem->setCurrentIndex(0);
        CombItem1->setCurrentIndex(0);
    }
    CombItem->setEnabled(!documents);
    CombItem1->setEnabled(!documents);
    const bool months = OptQJ2->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{UpDown1, TxtFXYS, LabFXYS}) w->setVisible(months);
}

void FrmYSSKFX1::Command1Click(int index)
{
    // The kind of archive follows the object selected at this moment, for both boxes.
    ReferArchiveBox(index == 0 ? TxtItem : TxtItem1, object().referKind);
}

// Lets the user pick a date for one box. The index must be 0 to 2, and captions and boxes must
// keep the same order.
void FrmYSSKFX1::ComdCZClick(int index)
{
    static const char* const captions[] = {"起始日期", "终止日期", "截止日期"};
    QLineEdit* boxes[] = {Txtstart, TxtEnd, TxtJZRQ};
    if (ReferDate(boxes[index], QString::fromUtf8(captions[index]))) {
        const QString normal = normalDate(boxes[index]->text());
        // A text that normalDate cannot turn into a date stays as it was; dateBox judges it at
        // confirmation.
        if (!normal.isEmpty()) boxes[index]->setText(normal);
    }
}

void FrmYSSKFX1::UpDown1Change() { TxtFXYS->setText(QString::number(UpDown1->value())); }

void FrmYSSKFX1::settingsWindow()
{
    WindowRequest r;
    r.name = QStringLiteral("frmKmset");
    r.members = {{QStringLiteral("ZLFX"), true}};
    OpenWindow(r);
}

// Leaves for the interval settings. unload comes first, which releases the claim if no result
// window is open; settingsWindow uses no member and can therefore run after it.
void FrmYSSKFX1::ComdZLClick()
{
    unload();
    settingsWindow();
}

// A date box: blank refused when required, else rewritten as a date;
// false (and the focus in it) when refused.
bool FrmYSSKFX1::dateBox(QLineEdit* box, bool required, const QString& missing, const QString& invalid)
{
    if (box->text().trimmed().isEmpty()) {
        // An optional blank box passes, so later code may meet an empty date text here.
        if (!required) return true;
        SysMsgBox(missing, mb::Information);
        box->setFocus();
        return false;
    }
    const QString normal = normalDate(box->text());
    // The box is rewritten before the test, so a text without a readable date leaves it blank. A
    // readable date earlier than 1753 is refused too, but stays visible in the box.
    box->setText(normal);
    if (normal.isEmpty() || dateFromText(normal) < QDate(1753, 1, 1)) {
        SysMsgBox(invalid, mb::Information);
        box->setFocus();
        return false;
    }
    return true;
}

// A typed object that names nothing: Yes returns to the box, No closes
// the result window and the dialog. Always false.
bool FrmYSSKFX1::question(const QString& text, QLineEdit* box, const QString& objectText)
{
    const int answer = SysMsgBox(QStringLiteral("未找到名称为'") + text + QStringLiteral("'的'") + objectText
                                     + QStringLiteral("'，输入其它条件查询吗？"),
                                 mb::YesNo | mb::Information);
    // Yes keeps the dialog and its claim, with the focus in the box that failed; any other answer
    // ends the analysis.
    if (answer == mb::IdYes) {
        box->setFocus();
        return false;
    }
    if (FrmYSSKFX2* w = FrmYSSKFX2::openInstance()) {
        ActivateForm(QStringLiteral("FrmYSSKFX2"));
        // Its closing releases the claim and unloads this dialog.
        m_unloading = true;
        w->close();
        return false;
    }
    // With no result window to do it, unload itself releases the claim that ComdQRClick had
    // already taken.
    unload();
    return false;
}

// Runs the numbered checks in order and returns true only after the result window's run was
// called. A refusal after step 1 keeps the claim, except where the dialog unloads; the next
// confirmation or the closing gives it back.
bool FrmYSSKFX1::ComdQRClick()
{
    if (!isSession()) return false;
    const Session s = CurrentSession();
    // 1. the claim, released and taken again.
    clsTask task;
    // An earlier confirmation from this dialog may still hold the claim, either because a later
    // check refused or because the result window is open.
    task.TaskEnd(m_sysId + kClaim);
    if (!task.TaskBegin(m_sysId + kClaim)) return false;
    // 2. no interval.
    if (grdQJ->rowCount() == 0) {
        SysMsgBox(QStringLiteral("请先输入账龄区间！"), mb::Information);
        unload();
        settingsWindow();
        return false;
    }
    // 3. the objects and the typed codes.
    const AgingObject obj = object();
    const AgingDetail det = detail();
    // Turns a typed text into the code of the entry found. It returns an empty string both for a
    // blank box and for a text without a match, so step 4 looks at the box again to tell the two
    // apart.
    const auto codeOf = [&](const QLineEdit* box) {
        // For cDwDCode the text is looked up with its outer spaces, for the other objects without
        // them: " 01" stays " 01" in the first case and becomes "01" in the second.
        const QString text = obj.code == QLatin1String("cDwDCode") ? box->text() : box->text().trimmed();
        if (text.trimmed().isEmpty()) return QString();
        QString code;
        Guarded(QStringLiteral("查找"), [&] {
            const ItemEntries found = ReadItemEntries(s, obj.code, text);
            // A negative selected means no match, and code then stays empty.
            if (found.selected >= 0) code = found.entries.at(found.selected).code;
        });
        return code;
    };
    const QString from = codeOf(TxtItem);
    const QString to = codeOf(TxtItem1);
    // 4. a text that names nothing.
    if (!TxtItem->text().trimmed().isEmpty() && from.isEmpty())
        return question(TxtItem->text().trimmed(), TxtItem, obj.text);
    if (!TxtItem1->text().trimmed().isEmpty() && to.isEmpty())
        return question(TxtItem1->text().trimmed(), TxtItem1, obj.text);
    // 5. read rights on the partner or department typed.
    if (obj.code == QLatin1String("cDwCode")) {
        if (!CheckDwAuth(TxtItem, m_sysId, QStringLiteral("R")) || !CheckDwAuth(TxtItem1, m_sysId, QStringLiteral("R")))
            return false;
    } else if (obj.code == QLatin1String("cDeptCode")) {
        if (!CheckDeptAuth(TxtItem, QStringLiteral("R")) || !CheckDeptAuth(TxtItem1, QStringLiteral("R"))) return false;
    }
    // 6. - 8. the dates.
    if (!dateBox(Txtstart, true, QStringLiteral("请输入开始日期！"), QStringLiteral("开始日期非法，请重新输入！"))) return false;
    if (!dateBox(TxtEnd, true, QStringLiteral("请输入结束日期！"), QStringLiteral("结束日期非法，请重新输入！"))) return false;
    // The cut-off date is required when it is the date analysed or when the layout is by month.
    // Otherwise it may be blank, though a text typed there must still be a valid date.
    const bool cutOffNeeded = OptFX2->isChecked() || OptQJ2->isChecked();
    if (!dateBox(TxtJZRQ, cutOffNeeded, QStringLiteral("请输入截止日期！"), QStringLiteral("截止日期非法，请重新输入！")))
        return false;
    // 9. the order of the period.
    if (dateFromText(Txtstart->text()) > dateFromText(TxtEnd->text())) {
        SysMsgBox(QStringLiteral("分析的开始日期必须小于结束日期！"), mb::Information);
        TxtEnd->setFocus();
        return false;
    }
    // 10. a cut-off date analysed lies within this year, not before the start.
    if (OptFX2->isChecked() && s.pub) {
        // Not blank at this point: OptFX2 made the date required in the check above.
        const QDate cut = dateFromText(TxtJZRQ->text());
        const QDate started = s.sysInfo ? s.sysInfo->StartDate() : QDate();
        if (started.isValid() && started.year() == s.loginDate.year()) {
            // The limit is the first day of the starting period, not the starting day itself. A
            // system started in the middle of March is compared with PeriodFirstDate(3).
            if (cut < s.pub->PeriodFirstDate(started.month())) {
                SysMsgBox(QStringLiteral("分析的截止日期必须大于等于系统启动日期！"), mb::Information);
                return false;
            }
        } else {
            bool ok = false;
            // When the start date is unknown or in another year, the cut-off must fall in a period
            // that DateToPeriod can find.
            s.pub->DateToPeriod(cut, &ok);
            if (!ok) {
                SysMsgBox(QStringLiteral("分析的截止日期必须在本年度范围内！"), mb::Information);
                return false;
            }
        }
    }
    // 11. the hand-over.
    ComdQR->setEnabled(false);
    FrmYSSKFX2* w = FrmYSSKFX2::instance();
    w->StrCXXM = obj.code;
    w->StrMXXM = det.code;
    w->strCXName = obj.name;
    w->strCXAbbName.clear();
    w->strMXName = det.name;
    w->strMXAbbName = det.abbreviation;
    const QString currency = CombExch->currentText().trimmed();
    w->LblExch->setText(currency.isEmpty() ? QStringLiteral("所有币种") : currency);
    // Works on a copy of the text, because replace changes the string in place and the box has to
    // keep its dashes.
    w->LblPeriod->setText(QString(TxtJZRQ->text()).replace(u'-', u'/'));
    // One column more than the months chosen: 6 months give 7, and 0 months give 1. The other
    // layouts leave iCols alone.
    if (OptQJ2->isChecked()) w->iCols = UpDown1->value() + 1;
    w->CombOut->clear();
    w->CombOut->addItem(layoutText());
    w->CombOut->setCurrentIndex(0);
    w->InitAgeHead();
    w->LblItem->setText(CombItem->currentText().trimmed());
    // The detail object's name goes into the first three columns of row 0 alike.
    for (int c = 0; c < 3; ++c) w->sheet().setText(0, c, CombItem1->currentText().trimmed());
    // With the range on, both codes are joined by one space, "01" and "05" giving "01 05"; a blank
    // end still leaves the space. Without the range it is the first code alone.
    w->strCX = ChkRange1->isChecked() ? from + QLatin1Char(' ') + to : from;
    w->bFirst = true;
    w->bMX = true;
    {
        // Filling the list changes its selection. With its signals blocked no handler starts a run
        // halfway, and the single run is the explicit call at the end.
        const QSignalBlocker quiet(w->CombItem);
        Guarded(QStringLiteral("项目"), [&] { FillItemCombo(s, w->CombItem, obj.code, from, to, false); });
    }
    hide();
    // Lets pending repaints through before the run, but holds back keys and clicks so that the
    // user cannot start anything in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A result window already on screen keeps its size; only one being shown is maximized.
    if (!w->isVisible()) {
        ShowModeless(w);
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    }
    w->raise();
    // 12. the first run, with the dialog's filter.
    if (w->CombItem->count() > 0 && w->CombItem->currentIndex() < 0) w->CombItem->setCurrentIndex(0);
    // Called directly, since the selection made under the blocked signals triggered nothing.
    w->CombItemClick();
    // The dialog stays loaded, so the button must work again for the next confirmation.
    ComdQR->setEnabled(true);
    return true;
}

// Cancel has three outcomes: with a visible result window the dialog only hides and its settings
// stay available; a result window that is loaded but hidden is closed; with none the dialog
// unloads itself.
void FrmYSSKFX1::ComdQXClick()
{
    FrmYSSKFX2* w = FrmYSSKFX2::openInstance();
    if (w && w->isVisible()) {
        hide();
        ActivateForm(QStringLiteral("FrmYSSKFX2"));
        return;
    }
    if (w) {
        UnloadForm(w);  // its closing releases the claim and unloads this dialog
        return;
    }
    unload();
}

bool FrmYSSKFX1::eventFilter(QObject* watched, QEvent* event)
{
    // F2 in an object box acts as a click on the lookup button beside it, and the key goes no
    // further.
    if (PressButtonOnF2(watched, event, {{TxtItem, Command1_0}, {TxtItem1, Command1_1}})) return true;
    return QDialog::eventFilter(watched, event);
}

void FrmYSSKFX1::keyPressEvent(QKeyEvent* event)
{
    // Plain Escape takes the route of the cancel button. QDialog's own handling would reject the
    // dialog without choosing between hiding and unloading, and so without releasing the claim.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ComdQXClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace arap
