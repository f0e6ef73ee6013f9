/*
 * Collects the conditions of a receipts or payments forecast and hands them to the result window
 * FrmYsSkYc2. The constructor fills the lists and defaults, and small handlers keep dependent
 * boxes in step. ComdQRClick checks the input, takes the claim, writes the window's condition and
 * starts loading. ShowDialog then keeps the dialog hidden or deletes it, by m_unloading and by
 * whether the result window is open. Qt's activated and clicked signals do not fire when code sets
 * an index or a check mark, so code that changes such a box calls its handler itself.
 */
#include "analyses/windows/frmSkyc.h"

#include "analyses/windows/ForecastWindowKit.h"
#include "analyses/windows/FrmYsSkYc2.h"
#include "ledgers/LedgerLists.h"
#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/gl/ZzPub.h"
#include "platform/print/ReportPrinter.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/clsTask.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/ZorvGridSP.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// The dimension column of an object: the item list's and the text-to-code
// lookup's.
QString dimensionOf(const QString& object)
{
    // Several objects share one column, so a customer and its head office use the same item list,
    // lookup and reference kind. The keys must match the combo texts exactly, because those texts
    // are passed in unchanged.
    static const QHash<QString, QString> fields = {
        {QStringLiteral("客户"), QStringLiteral("cDwCode")},         {QStringLiteral("供应商"), QStringLiteral("cDwCode")},
        {QStringLiteral("客户总公司"), QStringLiteral("cDwCode")},   {QStringLiteral("供应商总公司"), QStringLiteral("cDwCode")},
        {QStringLiteral("客户分类"), QStringLiteral("cDwCCode")},    {QStringLiteral("供应商分类"), QStringLiteral("cDwCCode")},
        {QStringLiteral("地区分类"), QStringLiteral("cDwDCode")},    {QStringLiteral("部门"), QStringLiteral("cDeptCode")},
        {QStringLiteral("主管部门"), QStringLiteral("cDeptCode")},   {QStringLiteral("业务员"), QStringLiteral("cPerson")},
        {QStringLiteral("主管业务员"), QStringLiteral("cPerson")},   {QStringLiteral("存货"), QStringLiteral("cInvCode")},
        {QStringLiteral("存货分类"), QStringLiteral("cInvCCode")}};
    // A text without an entry yields an empty column name, which referKindOf turns into its last
    // kind.
    return fields.value(object);
}

// The reference kind of an object's range boxes.
int referKindOf(bool ap, const QString& object)
{
    const QString d = dimensionOf(object);
    if (d == QLatin1String("cDwCode")) return ap ? 12 : 11;
    if (d == QLatin1String("cDwCCode")) return ap ? 27 : 26;
    if (d == QLatin1String("cDwDCode")) return 28;
    if (d == QLatin1String("cDeptCode")) return 1;
    if (d == QLatin1String("cPerson")) return 2;
    if (d == QLatin1String("cInvCode")) return 14;
    // Reached by cInvCCode and by an object that dimensionOf does not know.
    return 29;
}

// The code a typed code or name stands for; "" when it names nothing.
QString codeOf(const QString& object, const QString& text)
{
    // Without a session there is nothing to look the text up in, so a filled box then counts as
    // naming nothing and ComdQRClick refuses it.
    if (text.isEmpty() || !HasCurrentSession()) return QString();
    const ItemEntries found = ReadItemEntries(CurrentSession(), dimensionOf(object), text);
    return found.selected >= 0 ? found.entries.at(found.selected).code : QString();
}

// Brings a typed date into the dashed form the date boxes show. Callers leave the box as typed
// when the result is empty.
QString dateBoxText(const QString& text) { return QString(CheckDateText(text, false)).replace(QLatin1Char('/'), QLatin1Char('-')); }
}  // namespace

frmSkyc::frmSkyc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSkyc"));
    // Read once and kept, so the title, the side, the reference kinds and the claim stay with the
    // system the dialog was opened for, even if the current one changes while it is hidden.
    m_sysId = sysIdNow();
    const Side side = sideOf(m_sysId);
    const bool ap = isAp(m_sysId);
    setWindowIcon(ModuleIcon(m_sysId));
    setWindowTitle(titleOf(m_sysId));
    setProperty("HelpContextID", helpId(m_sysId));

    auto check = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto spin = [this](const char* name, int top) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        // The tops passed in equal the limits tested in txtDaysLostFocus and txtNumLostFocus. A
        // larger value would be cut silently by the spin box, which is why those methods refuse it
        // first.
        s->setRange(0, top);
        // Kept narrow because the number is shown in the text box beside it; the spin box only has
        // to offer its arrows.
        s->setFixedWidth(18);
        return s;
    };
    cboFL = NewFilterList("cboFL", this);
    txtFL1 = NewFilterBox("txtFL1", this);
    txtFL2 = NewFilterBox("txtFL2", this);
    cmdCX0 = NewReferButton("cmdCX0", this);
    cmdCX1 = NewReferButton("cmdCX1", this);
    chkRange1 = check("chkRange1", QStringLiteral("范围"));
    cboLevel1 = NewFilterList("cboLevel1", this);
    cboLevel2 = NewFilterList("cboLevel2", this);
    cboMX = NewFilterList("cboMX", this);
    txtMX1 = NewFilterBox("txtMX1", this);
    txtMX2 = NewFilterBox("txtMX2", this);
    cmdMX0 = NewReferButton("cmdMX0", this);
    cmdMX1 = NewReferButton("cmdMX1", this);
    chkRange2 = check("chkRange2", QStringLiteral("范围"));
    cboExch = NewFilterList("cboExch", this);
    txtDate1 = NewFilterBox("txtDate1", this);
    txtDate2 = NewFilterBox("txtDate2", this);
    cmdDate1 = NewReferButton("cmdDate1", this);
    cmdDate2 = NewReferButton("cmdDate2", this);
    chkHk = check("chkHk", QStringLiteral("货款"));
    chkYsk = check("chkYsk", ap ? QStringLiteral("应付款") : QStringLiteral("应收款"));
    chkPre = check("chkPre", ap ? QStringLiteral("预付款") : QStringLiteral("预收款"));
    chkIncludeZangu = check("chkIncludeZangu", ap ? QStringLiteral("已入库未结算") : QStringLiteral("已出库未结算"));
    chkInc = check("chkInc", QStringLiteral("包含未审核"));
    chkPast = check("chkPast", QStringLiteral("包含过期欠款"));
    txtDays = NewFilterBox("txtDays", this);
    UpDown1 = spin("UpDown1", 9999);
    cboQueryType = NewFilterList("cboQueryType", this);
    cboSort = NewFilterList("cboSort", this);
    auto* orderBox = new QGroupBox(QStringLiteral("排序方式"), this);
    Optshx = new QRadioButton(QStringLiteral("升序"), orderBox);
    Optshx->setObjectName(QStringLiteral("Optshx"));
    OptJx = new QRadioButton(QStringLiteral("降序"), orderBox);
    OptJx->setObjectName(QStringLiteral("OptJx"));
    auto* orderLayout = new QHBoxLayout(orderBox);
    orderLayout->addWidget(Optshx);
    orderLayout->addWidget(OptJx);
    txtNum = NewFilterBox("txtNum", this);
    UpDown2 = spin("UpDown2", 10000);
    lblLevel = new QLabel(QStringLiteral("明细级次"), this);
    lblDays = new QLabel(QStringLiteral("过期天数"), this);
    lblNum = new QLabel(QStringLiteral("对象个数"), this);
    ComdQR = new QPushButton(QStringLiteral("确 认"), this);
    ComdQR->setObjectName(QStringLiteral("ComdQR"));
    ComdQR->setDefault(true);
    ComdQX = new QPushButton(QStringLiteral("取 消"), this);
    ComdQX->setObjectName(QStringLiteral("ComdQX"));

    // Input limits: codes or names without quotes or wildcards, dates of
    // ten characters, counts of five digits.
    const auto* codeText = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^'\"*#|%]*")), this);
    for (QLineEdit* e : {txtFL1, txtFL2, txtMX1, txtMX2}) {
        e->setMaxLength(100);
        e->setValidator(codeText);
    }
    for (QLineEdit* e : {txtDate1, txtDate2}) e->setMaxLength(10);
    txtNum->setMaxLength(5);
    txtNum->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this));
    txtDays->setMaxLength(5);
    txtDays->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), this));

    auto* fields = new QGridLayout;
    int row = 0;
    auto pair = [&](const QString& caption, QWidget* a, QWidget* aButton, QWidget* b, QWidget* bButton, QWidget* tail) {
        fields->addWidget(new QLabel(caption, this), row, 0);
        fields->addWidget(a, row, 1);
        if (aButton) fields->addWidget(aButton, row, 2);
        if (b) fields->addWidget(b, row, 3);
        if (bButton) fields->addWidget(bButton, row, 4);
        if (tail) fields->addWidget(tail, row, 5);
        ++row;
    };
    pair(QStringLiteral("预测对象"), cboFL, nullptr, nullptr, nullptr, nullptr);
    pair(QString(), txtFL1, cmdCX0, txtFL2, cmdCX1, chkRange1);
    fields->addWidget(lblLevel, row, 0);
    fields->addWidget(cboLevel1, row, 1);
    fields->addWidget(cboLevel2, row, 3);
    ++row;
    pair(QStringLiteral("明细对象"), cboMX, nullptr, nullptr, nullptr, nullptr);
    pair(QString(), txtMX1, cmdMX0, txtMX2, cmdMX1, chkRange2);
    pair(QStringLiteral("币    种"), cboExch, nullptr, nullptr, nullptr, nullptr);
    pair(QStringLiteral("预测日期"), txtDate1, cmdDate1, txtDate2, cmdDate2, nullptr);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(new QLabel(QStringLiteral("款项构成："), this));
    for (QCheckBox* c : {chkHk, chkYsk, chkPre, chkIncludeZangu}) kinds->addWidget(c);
    kinds->addStretch(1);
    auto* past = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{chkInc, chkPast, lblDays, txtDays, UpDown1}) past->addWidget(w);
    past->addStretch(1);
    auto* sort = new QGridLayout;
    sort->addWidget(new QLabel(QStringLiteral("查询方式"), this), 0, 0);
    sort->addWidget(cboQueryType, 0, 1);
    sort->addWidget(new QLabel(QStringLiteral("排序对象"), this), 1, 0);
    sort->addWidget(cboSort, 1, 1);
    sort->addWidget(orderBox, 1, 2);
    sort->addWidget(lblNum, 2, 0);
    auto* count = new QHBoxLayout;
    count->addWidget(txtNum);
    count->addWidget(UpDown2);
    sort->addLayout(count, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ComdQR);
    buttons->addWidget(ComdQX);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(kinds);
    layout->addLayout(past);
    layout->addLayout(sort);
    layout->addLayout(buttons);

    // 1. the lists, the defaults.
    cboFL->addItems(ForecastObjectTexts(side));
    cboMX->addItems(ForecastDetailTexts(side));
    // Two blank entries must exist before cboFLClick runs, since it only renames entries 0 and 1,
    // and setting the text of an absent entry does nothing.
    cboSort->addItems({QString(), QString()});
    for (QCheckBox* c : {chkHk, chkYsk, chkPre, chkPast}) c->setChecked(true);
    chkRange1->setChecked(false);
    chkRange2->setChecked(false);
    // The signals are connected further down, so the handlers are called by hand here to bring the
    // end boxes and their buttons in line with the unchecked range marks.
    chkRangeClick(1);
    chkRangeClick(2);
    cboFL->setCurrentIndex(0);
    cboMX->setCurrentIndex(0);
    cboFLClick();
    cboMXClick();
    cboQueryType->addItems({QString(), QStringLiteral("按周"), QStringLiteral("按月")});
    cboQueryType->setCurrentIndex(0);
    // Must stay the first entry: ComdQRClick reads index 0 as no particular currency and hands
    // over an empty name.
    cboExch->addItem(QStringLiteral("所有币种"));
    Guarded(QStringLiteral("币种"), [this] {
        FillExchCombo(cboExch, 0);
    });
    cboExch->setCurrentIndex(0);
    const QDate login = HasCurrentSession() ? CurrentSession().loginDate : QDate::currentDate();
    txtDate1->setText(login.toString(QStringLiteral("yyyy-MM-dd")));
    // The end of the login period by the general ledger's calendar; the
    // month's end without one.
    QDate end;
    if (hasGlobals() && globals().gZzPub) {
        const ZzPub& gl = *globals().gZzPub;
        const int period = gl.DateToPeriod(login);
        // Periods count from 1 but AccDate takes the period from 0, so a login date in period 3
        // asks for index 2. A period of 0 or less leaves the date invalid and the fallback below
        // applies.
        if (period > 0) end = gl.AccountYMD().AccDate(period - 1, 1);
    }
    // For example, a login on 2024-02-10 gives 2024-02-29.
    if (!end.isValid()) end = QDate(login.year(), login.month(), login.daysInMonth());
    txtDate2->setText(end.toString(QStringLiteral("yyyy-MM-dd")));
    chkPastClick();
    chkIncludeZangu->setEnabled(chkHk->isChecked());
    cboSort->setCurrentIndex(0);
    Optshx->setChecked(true);

    // Connected after the defaults are set, so filling the lists and boxes above does not run
    // handlers on a half-built dialog.
    connect(cboFL, &QComboBox::activated, this, [this](int) { cboFLClick(); });
    connect(cboMX, &QComboBox::activated, this, [this](int) { cboMXClick(); });
    connect(cboLevel1, &QComboBox::activated, this, [this](int) { cboLevelClick(1); });
    connect(cboLevel2, &QComboBox::activated, this, [this](int) { cboLevelClick(2); });
    connect(cboSort, &QComboBox::activated, this, [this](int) { cboSortClick(); });
    connect(chkRange1, &QCheckBox::clicked, this, [this] { chkRangeClick(1); });
    connect(chkRange2, &QCheckBox::clicked, this, [this] { chkRangeClick(2); });
    connect(chkPast, &QCheckBox::clicked, this, [this] { chkPastClick(); });
    for (QCheckBox* c : {chkHk, chkYsk, chkPre}) connect(c, &QCheckBox::clicked, this, [this, c] { kindClick(c); });
    // The arrows write into the text box, with 0 shown as blank. While m_syncing is set the change
    // came from the text box itself, and writing back would overwrite what the user typed.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_syncing) txtDays->setText(v == 0 ? QString() : QString::number(v));
    });
    connect(UpDown2, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_syncing) txtNum->setText(v == 0 ? QString() : QString::number(v));
    });
    connect(cmdCX0, &QToolButton::clicked, this, [this] { cmdCXClick(0); });
    connect(cmdCX1, &QToolButton::clicked, this, [this] { cmdCXClick(1); });
    connect(cmdMX0, &QToolButton::clicked, this, [this] { cmdMXClick(0); });
    connect(cmdMX1, &QToolButton::clicked, this, [this] { cmdMXClick(1); });
    connect(cmdDate1, &QToolButton::clicked, this, [this] { cmdDateClick(1); });
    connect(cmdDate2, &QToolButton::clicked, this, [this] { cmdDateClick(2); });
    connect(ComdQR, &QPushButton::clicked, this, [this] { ComdQRClick(); });
    connect(ComdQX, &QPushButton::clicked, this, [this] { ComdQXClick(); });
    // The filter serves two purposes: F2 on the four code boxes and the range check on leaving the
    // count or days box.
    for (QLineEdit* e : {txtFL1, txtFL2, txtMX1, txtMX2, txtNum, txtDays}) e->installEventFilter(this);
}

frmSkyc* frmSkyc::openInstance() { return qobject_cast<frmSkyc*>(FindForm(QStringLiteral("frmSkyc"))); }

// Returns the registered dialog if there is one, with its last choices intact, and otherwise
// creates and registers a new one. Registering is what lets openInstance find it by name later.
frmSkyc* frmSkyc::instance()
{
    if (frmSkyc* open = openInstance()) return open;
    auto* d = new frmSkyc();
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(d);
    return d;
}

int frmSkyc::ShowDialog()
{
    // A guarded pointer, because the dialog may be destroyed while it is shown; it is tested
    // before it is touched again.
    QPointer<frmSkyc> d = instance();
    // A dialog's own modal loop deletes a delete-on-close dialog when it
    // returns; this one must outlive it, hidden.
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    const int result = ShowModal(d);
    if (!d) return result;
    // Put back as soon as the modal loop is over, so a later real close still frees the dialog.
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    // Hidden, it stays loaded for the result window's "查询".
    if (!d->m_unloading && FrmYsSkYc2::openInstance())
        RegisterForm(d);
    else
        d->deleteLater();
    return result;
}

void frmSkyc::refreshDetailRange()
{
    // With the same object on both sides the detail range would only repeat the first range, so it
    // is emptied and locked. When the objects differ, the end box stays under the control of
    // chkRange2.
    const bool differ = cboMX->currentText() != cboFL->currentText();
    txtMX1->setEnabled(differ);
    cmdMX0->setEnabled(differ);
    chkRange2->setEnabled(differ);
    if (!differ) {
        chkRange2->setChecked(false);
        // Clears and disables txtMX2 and its button, because setChecked alone does not emit
        // clicked.
        chkRangeClick(2);
        txtMX1->clear();
    }
}

void frmSkyc::refreshSort()
{
    // Sorting and the object count are offered only when the detail object and both levels match
    // the forecast object. Two unchosen levels have equal empty texts, so an object without levels
    // passes this test.
    const bool on = cboMX->currentText() == cboFL->currentText() && cboLevel1->currentText() == cboLevel2->currentText();
    for (QWidget* w : std::initializer_list<QWidget*>{lblNum, txtNum, UpDown2, cboSort}) w->setEnabled(on);
    if (!on) {
        // Setting the spin box to 0 blanks the text only if its value changes. The text box is
        // therefore cleared as well, in case it holds something not yet taken over.
        UpDown2->setValue(0);
        txtNum->clear();
        cboSort->setCurrentIndex(0);
        // Brings the direction back to ascending along with the first sort entry.
        cboSortClick();
    }
}

void frmSkyc::cboFLClick()
{
    const Side side = sideOf(m_sysId);
    const QString object = cboFL->currentText();
    // The blank entry takes index 0, so the first level listed gets index 1, the second index 2.
    // ComdQRClick hands these indexes over as level numbers, so the blank must stay in front.
    for (QComboBox* c : {cboLevel1, cboLevel2}) {
        c->clear();
        c->addItem(QString());
        // Filling an empty list can make Qt select its first entry, so the selection is taken away
        // again.
        c->setCurrentIndex(-1);
    }
    refreshDetailRange();
    const QString total = isAp(m_sysId) ? QStringLiteral("付款总计") : QStringLiteral("收款总计");
    cboSort->setItemText(0, object + QStringLiteral("编号"));
    cboSort->setItemText(1, object + total);
    QList<ForecastLevel> levels;
    if (HasCurrentSession())
        Guarded(QStringLiteral("级次"), [&] { levels = ForecastLevels(CurrentSession(), ForecastObjectOf(side, object)); });
    for (const ForecastLevel& l : levels)
        for (QComboBox* c : {cboLevel1, cboLevel2}) c->addItem(l.text);
    // An object for which no levels were read, also for want of a session, gets its level boxes
    // locked.
    const bool classes = !levels.isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{cboLevel1, cboLevel2, lblLevel}) w->setEnabled(classes);
    for (QComboBox* c : {cboLevel1, cboLevel2}) c->setCurrentIndex(-1);
    // Comes last because it compares the level texts, which are settled only now.
    refreshSort();
}

void frmSkyc::cboMXClick()
{
    refreshDetailRange();
    refreshSort();
}

void frmSkyc::cboLevelClick(int which)
{
    // Keeps the first level from lying below the second in the list: the box just used wins and
    // the other follows. With 1 and 2 chosen, picking 3 in the first moves the second to 3;
    // picking 1 in the second when both stand at 3 moves the first to 1.
    const int a = cboLevel1->currentIndex();
    const int b = cboLevel2->currentIndex();
    if (which == 1 && a > b) cboLevel2->setCurrentIndex(a);
    if (which == 2 && b < a) cboLevel1->setCurrentIndex(b);
    refreshSort();
}

void frmSkyc::cboSortClick()
{
    // Sorting by the total starts out descending and sorting by code ascending. The user can still
    // change the direction afterwards, and ComdQRClick reads the radio buttons, not this default.
    if (cboSort->currentIndex() == 1)
        OptJx->setChecked(true);
    else
        Optshx->setChecked(true);
}

void frmSkyc::chkRangeClick(int which)
{
    QCheckBox* box = which == 1 ? chkRange1 : chkRange2;
    QLineEdit* to = which == 1 ? txtFL2 : txtMX2;
    QToolButton* button = which == 1 ? cmdCX1 : cmdMX1;
    const bool on = box->isChecked();
    // The end value is dropped along with the mark, so ComdQRClick, which reads the box even when
    // it is disabled, cannot pick up a forgotten code.
    if (!on) to->clear();
    to->setEnabled(on);
    button->setEnabled(on);
}

void frmSkyc::chkPastClick()
{
    const bool on = chkPast->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblDays, txtDays, UpDown1}) w->setEnabled(on);
    if (!on) {
        // Both are reset because the spin box passes on only a change of value, and the text may
        // differ from it, as with a negative entry.
        UpDown1->setValue(0);
        txtDays->clear();
    }
}

void frmSkyc::kindClick(QCheckBox* clicked)
{
    // At least one of the three kinds must stay chosen. The box just clicked is the one that
    // emptied the choice, so it is checked again.
    if (!chkHk->isChecked() && !chkYsk->isChecked() && !chkPre->isChecked()) {
        SysMsgBox(QStringLiteral("款项构成中至少应选择一项"), mb::Information);
        clicked->setChecked(true);
    }
    // Runs after the correction above: if chkHk was the last kind and has just been restored,
    // chkIncludeZangu keeps its mark instead of being cleared.
    if (!chkHk->isChecked()) chkIncludeZangu->setChecked(false);
    chkIncludeZangu->setEnabled(chkHk->isChecked());
}

bool frmSkyc::txtNumLostFocus()
{
    // Blank or unreadable text counts as 0 and passes. The validator allows five digits, so 10001
    // to 99999 can be typed and must be refused here.
    const int value = txtNum->text().trimmed().toInt();
    if (value > 10000) {
        SysMsgBox(QStringLiteral("对象个数范围为[1-10000]，请重新输入。"), mb::Information);
        txtNum->setFocus();
        return false;
    }
    // Holds back the spin box's handler, which would otherwise rewrite the text, for instance
    // turning a typed 007 into 7.
    m_syncing = true;
    UpDown2->setValue(std::max(0, value));
    m_syncing = false;
    return true;
}

bool frmSkyc::txtDaysLostFocus()
{
    // Blank text gives 0 and passes, and so does a negative number, which the validator lets
    // through.
    const int value = txtDays->text().trimmed().toInt();
    if (value > 9999) {
        SysMsgBox(QStringLiteral("过期天数范围为[1-9999]，请重新输入。"), mb::Information);
        txtDays->setFocus();
        return false;
    }
    // With -5 typed while the spin box stands at 3, the spin box drops to 0. Without the flag its
    // handler would blank the typed text.
    m_syncing = true;
    UpDown1->setValue(std::max(0, value));
    m_syncing = false;
    return true;
}

// The reference list follows the object chosen at the moment of the click, so a change of cboFL
// needs no update of the buttons.
void frmSkyc::cmdCXClick(int i) { ReferArchiveBox(i == 0 ? txtFL1 : txtFL2, referKindOf(isAp(m_sysId), cboFL->currentText())); }

void frmSkyc::cmdMXClick(int i) { ReferArchiveBox(i == 0 ? txtMX1 : txtMX2, referKindOf(isAp(m_sysId), cboMX->currentText())); }

void frmSkyc::cmdDateClick(int i)
{
    QLineEdit* box = i == 1 ? txtDate1 : txtDate2;
    ReferDate(box, QStringLiteral("日历参照"));
    const QString normal = dateBoxText(box->text());
    if (!normal.isEmpty()) box->setText(normal);
    box->setFocus();
}

bool frmSkyc::ComdQRClick()
{
    // 1. the count.
    if (!txtNumLostFocus()) return false;
    // 2. - 4. the codes and the checks.
    ComdQR->setEnabled(false);
    // Ends each refused check the same way: message, focus on the faulty box, and the button
    // enabled again. A new exit after this point must also enable ComdQR, or the dialog could no
    // longer be confirmed.
    auto refuse = [this](const QString& text, QLineEdit* box) {
        SysMsgBox(text, mb::Information);
        box->setFocus();
        ComdQR->setEnabled(true);
        return false;
    };
    const QString object = cboFL->currentText();
    const QString detail = cboMX->currentText();
    // Start and end code of the forecast object, then start and end code of the detail object. The
    // order must match the boxes below and the hand-over to the condition.
    QString codes[4];
    const std::tuple<QLineEdit*, QString> boxes[] = {{txtFL1, object}, {txtFL2, object}, {txtMX1, detail}, {txtMX2, detail}};
    for (int i = 0; i < 4; ++i) {
        const auto& [box, name] = boxes[i];
        const QString text = box->text().trimmed();
        // A blank box sets no limit; its code stays empty and is handed over like that.
        if (text.isEmpty()) continue;
        Guarded(QStringLiteral("查找"), [&] { codes[i] = codeOf(name, text); });
        // An empty code after the lookup is treated as unknown, whether the text matched nothing
        // or there was no session to ask.
        if (codes[i].isEmpty()) return refuse(name + QStringLiteral("[") + text + QStringLiteral("]不存在，请重新输入。"), box);
    }
    QDate dates[2];
    const std::tuple<QLineEdit*, const char*> dateBoxes[] = {{txtDate1, "请输入预测起始日期。"}, {txtDate2, "请输入预测终止日期。"}};
    for (int i = 0; i < 2; ++i) {
        const auto& [box, empty] = dateBoxes[i];
        if (box->text().trimmed().isEmpty()) return refuse(QString::fromUtf8(empty), box);
        const QString normal = dateBoxText(box->text());
        // The normal form goes back into the box before the validity test, because the result
        // window's date label is later built from the box texts.
        if (!normal.isEmpty()) box->setText(normal);
        dates[i] = dateFromText(normal);
        // The earliest date accepted is 1753-01-01; the day before it is refused like an
        // unreadable one.
        if (!dates[i].isValid() || dates[i] < QDate(1753, 1, 1)) return refuse(QStringLiteral("日期非法，请重新输入。"), box);
    }
    // Equal dates pass, so a forecast over a single day is possible.
    if (dates[0] > dates[1]) return refuse(QStringLiteral("终止日期不应小于起始日期。"), txtDate2);
    // 5. the claim, released and taken again.
    clsTask task;
    // Comes after all the checks, so refused input leaves a claim already held untouched.
    task.TaskEnd(m_sysId + kClaim);
    if (!task.TaskBegin(m_sysId + kClaim)) {
        ComdQR->setEnabled(true);
        return false;
    }
    // 6. the condition.
    FrmYsSkYc2* w = FrmYsSkYc2::instance();
    // A reference into the window, not a copy: each assignment below changes the window's own
    // condition. It has to be complete before the item list is handled at the end, since that
    // starts the loading.
    ForecastCondition& c = w->condition;
    c.cYcObject = object;
    c.bCXFW = chkRange1->isChecked();
    c.FLCode1 = codes[0];
    c.FLCode2 = codes[1];
    // No selection (-1) and the blank entry (0) both become level 0.
    c.iLvl1 = std::max(0, cboLevel1->currentIndex());
    c.iLvl2 = std::max(0, cboLevel2->currentIndex());
    c.cMxObject = detail;
    c.bMXFW = chkRange2->isChecked();
    c.MXCode1 = codes[2];
    c.MXCode2 = codes[3];
    c.cExchName = cboExch->currentIndex() <= 0 ? QString() : cboExch->currentText();
    c.dYcDate1 = dates[0];
    c.dYcDate2 = dates[1];
    c.bPast = chkPast->isChecked();
    // A negative number of days is handed over as 0.
    c.iDays = std::max(0, txtDays->text().trimmed().toInt());
    c.bHk = chkHk->isChecked();
    c.bYsk = chkYsk->isChecked();
    c.bPre = chkPre->isChecked();
    c.bInc = chkInc->isChecked();
    c.bIncludeZangu = chkIncludeZangu->isChecked();
    c.cQueryType = cboQueryType->currentText();
    // The window may be reused from an earlier confirmation, so the item chosen there is dropped.
    c.item.clear();
    // 7. the window.
    hide();
    // A window already on screen keeps its size and state. Hiding the dialog ends its modal loop,
    // but ShowDialog goes on only after this method returns, and by then the result window exists
    // and the dialog is kept.
    if (!w->isVisible()) {
        ShowModeless(w);
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    }
    w->raise();
    // Lets the window paint before the loading starts. User input is held back, so no click can
    // reach the half-prepared window.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // 8. labels, toggles, sort and count.
    w->LblItem->setText(object);
    w->txtexch->setText(cboExch->currentText());
    w->txtjzrq->setText(txtDate1->text() + QStringLiteral("至") + txtDate2->text());
    w->button(QStringLiteral("TB_Detail"))->setChecked(true);
    w->button(QStringLiteral("TB_Open"))->setChecked(false);
    c.iSort = std::max(0, cboSort->currentIndex());
    c.cSort = OptJx->isChecked() ? QStringLiteral("DESC") : QStringLiteral("ASC");
    c.iNum = std::max(0, txtNum->text().trimmed().toInt());
    // 9. the output formats: the foreign ones for a foreign currency only.
    const QString local = HasCurrentSession() ? CurrentSession().localCurrency : QStringLiteral("人民币");
    // All currencies hands over an empty name and counts as not foreign, leaving two formats; a
    // foreign currency gives four. The position of the quantity format therefore shifts from 1 to
    // 2, so an index alone does not identify a format.
    const bool foreign = !c.cExchName.isEmpty() && c.cExchName != local;
    w->CombOut->clear();
    w->CombOut->addItem(QStringLiteral("金额式"));
    if (foreign) w->CombOut->addItem(QStringLiteral("外币金额式"));
    w->CombOut->addItem(QStringLiteral("数量金额式"));
    if (foreign) w->CombOut->addItem(QStringLiteral("数量外币式"));
    w->CombOut->setCurrentIndex(0);
    // 10. the item list; its selection loads.
    w->CombItem->clear();
    if (HasCurrentSession())
        Guarded(QStringLiteral("项目"), [&] {
            FillItemCombo(CurrentSession(), w->CombItem, dimensionOf(object), c.FLCode1, c.FLCode2, c.bCXFW);
        });
    // Three cases: the list already has a current entry, so its handler is called directly; it has
    // entries but none is current, so the first is clicked; or it is empty, also for want of a
    // session, and the data is loaded without an item.
    if (w->CombItem->currentIndex() >= 0)
        w->CombItemClick();
    else if (w->CombItem->count() > 0)
        ClickEntry(w->CombItem, 0);
    else
        w->LoadData();
    // 11.
    ComdQR->setEnabled(true);
    return true;
}

void frmSkyc::ComdQXClick()
{
    // With a visible result window, cancelling only goes back to it, and the dialog stays loaded
    // with its choices.
    FrmYsSkYc2* w = FrmYsSkYc2::openInstance();
    if (w && w->isVisible()) {
        ActivateForm(QStringLiteral("FrmYsSkYc2"));
        hide();
        return;
    }
    // Must be set before unloading: ShowDialog reads it once the modal loop ends and then deletes
    // the dialog instead of keeping it, even if a hidden result window still exists.
    m_unloading = true;
    UnloadForm(this);
}

bool frmSkyc::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not consumed, so the box still does its own work on losing the focus.
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtNum) txtNumLostFocus();
        if (watched == txtDays) txtDaysLostFocus();
    }
    // A key press used up here must not reach the box as well, hence the early return.
    if (PressButtonOnF2(watched, event, {{txtFL1, cmdCX0}, {txtFL2, cmdCX1}, {txtMX1, cmdMX0}, {txtMX2, cmdMX1}})) return true;
    return QDialog::eventFilter(watched, event);
}

void frmSkyc::keyPressEvent(QKeyEvent* event)
{
    // QDialog would merely reject and hide on Escape, without setting m_unloading. Going through
    // ComdQXClick makes the key act exactly like the cancel button.
    if (event->key() == Qt::Key_Escape) {
        ComdQXClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace arap
