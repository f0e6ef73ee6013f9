#include "analyses/windows/ForecastWindows.h"

#include "analyses/windows/ResultKeys.h"

#include "analyses/ForecastGrid.h"
#include "ledgers/BalanceDir.h"
#include "ledgers/LedgerLists.h"
#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/gl/ZzPub.h"
#include "platform/print/ReportPrinter.h"
#include "platform/text/ByteText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"
#include "shell/windows/frmMain.h"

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

const QString kClaim = QStringLiteral("060305");
constexpr int kTemplate = 18;

QString sysIdNow() { return hasGlobals() && !globals().sysId.isEmpty() ? globals().sysId : QStringLiteral("AR"); }
Side sideOf(const QString& sysId) { return sysId == QLatin1String("AP") ? Side::AP : Side::AR; }
bool isAp(const QString& sysId) { return sysId == QLatin1String("AP"); }
qint64 helpId(const QString& sysId) { return isAp(sysId) ? 35009007 : 34010008; }
QString titleOf(const QString& sysId) { return isAp(sysId) ? QStringLiteral("付款预测") : QStringLiteral("收款预测"); }

// The dimension column of an object: the item list's and the text-to-code
// lookup's.
QString dimensionOf(const QString& object)
{
    static const QHash<QString, QString> fields = {
        {QStringLiteral("客户"), QStringLiteral("cDwCode")},         {QStringLiteral("供应商"), QStringLiteral("cDwCode")},
        {QStringLiteral("客户总公司"), QStringLiteral("cDwCode")},   {QStringLiteral("供应商总公司"), QStringLiteral("cDwCode")},
        {QStringLiteral("客户分类"), QStringLiteral("cDwCCode")},    {QStringLiteral("供应商分类"), QStringLiteral("cDwCCode")},
        {QStringLiteral("地区分类"), QStringLiteral("cDwDCode")},    {QStringLiteral("部门"), QStringLiteral("cDeptCode")},
        {QStringLiteral("主管部门"), QStringLiteral("cDeptCode")},   {QStringLiteral("业务员"), QStringLiteral("cPerson")},
        {QStringLiteral("主管业务员"), QStringLiteral("cPerson")},   {QStringLiteral("存货"), QStringLiteral("cInvCode")},
        {QStringLiteral("存货分类"), QStringLiteral("cInvCCode")}};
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
    return 29;
}

// The code a typed code or name stands for; "" when it names nothing.
QString codeOf(const QString& object, const QString& text)
{
    if (text.isEmpty() || !HasCurrentSession()) return QString();
    const ItemEntries found = ReadItemEntries(CurrentSession(), dimensionOf(object), text);
    return found.selected >= 0 ? found.entries.at(found.selected).code : QString();
}

QString dateBoxText(const QString& text) { return QString(CheckDateText(text, false)).replace(QLatin1Char('/'), QLatin1Char('-')); }

bool partnerObject(const QString& object)
{
    return object == QStringLiteral("客户") || object == QStringLiteral("供应商");
}

const ToolBarButton kButtons[] = {{"TB_Print", "打印"}, {"TB_View", "预览"}, {"TB_Out", "输出"},  {"", ""},
                                  {"TB_Find", "查询"},  {"TB_Detail", "详细"}, {"TB_Open", "展开"}, {"TB_Vouch", "单据"},
                                  {"", ""},             {"TB_HELP", "帮助"},   {"TB_Exit", "退出"}};
const char* const kImages[][2] = {{"TB_Print", "Print"}, {"TB_View", "PrintView"}, {"TB_Out", "Out"},
                                  {"TB_Find", "Find"},   {"TB_Detail", "Detail"},   {"TB_Open", "Open"},
                                  {"TB_Vouch", "Vouch"}, {"TB_HELP", "help"},       {"TB_Exit", "Quit"}};

constexpr int kLeft = 0;
constexpr int kRight = 1;

}  // namespace

// ------------------------------------------------------------ frmSkyc

frmSkyc::frmSkyc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSkyc"));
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
        s->setRange(0, top);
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
    cboSort->addItems({QString(), QString()});
    for (QCheckBox* c : {chkHk, chkYsk, chkPre, chkPast}) c->setChecked(true);
    chkRange1->setChecked(false);
    chkRange2->setChecked(false);
    chkRangeClick(1);
    chkRangeClick(2);
    cboFL->setCurrentIndex(0);
    cboMX->setCurrentIndex(0);
    cboFLClick();
    cboMXClick();
    cboQueryType->addItems({QString(), QStringLiteral("按周"), QStringLiteral("按月")});
    cboQueryType->setCurrentIndex(0);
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
        if (period > 0) end = gl.AccountYMD().AccDate(period - 1, 1);
    }
    if (!end.isValid()) end = QDate(login.year(), login.month(), login.daysInMonth());
    txtDate2->setText(end.toString(QStringLiteral("yyyy-MM-dd")));
    chkPastClick();
    chkIncludeZangu->setEnabled(chkHk->isChecked());
    cboSort->setCurrentIndex(0);
    Optshx->setChecked(true);

    connect(cboFL, &QComboBox::activated, this, [this](int) { cboFLClick(); });
    connect(cboMX, &QComboBox::activated, this, [this](int) { cboMXClick(); });
    connect(cboLevel1, &QComboBox::activated, this, [this](int) { cboLevelClick(1); });
    connect(cboLevel2, &QComboBox::activated, this, [this](int) { cboLevelClick(2); });
    connect(cboSort, &QComboBox::activated, this, [this](int) { cboSortClick(); });
    connect(chkRange1, &QCheckBox::clicked, this, [this] { chkRangeClick(1); });
    connect(chkRange2, &QCheckBox::clicked, this, [this] { chkRangeClick(2); });
    connect(chkPast, &QCheckBox::clicked, this, [this] { chkPastClick(); });
    for (QCheckBox* c : {chkHk, chkYsk, chkPre}) connect(c, &QCheckBox::clicked, this, [this, c] { kindClick(c); });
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
    for (QLineEdit* e : {txtFL1, txtFL2, txtMX1, txtMX2, txtNum, txtDays}) e->installEventFilter(this);
}

frmSkyc* frmSkyc::openInstance() { return qobject_cast<frmSkyc*>(FindForm(QStringLiteral("frmSkyc"))); }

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
    QPointer<frmSkyc> d = instance();
    // A dialog's own modal loop deletes a delete-on-close dialog when it
    // returns; this one must outlive it, hidden.
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    const int result = ShowModal(d);
    if (!d) return result;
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
    const bool differ = cboMX->currentText() != cboFL->currentText();
    txtMX1->setEnabled(differ);
    cmdMX0->setEnabled(differ);
    chkRange2->setEnabled(differ);
    if (!differ) {
        chkRange2->setChecked(false);
        chkRangeClick(2);
        txtMX1->clear();
    }
}

void frmSkyc::refreshSort()
{
    const bool on = cboMX->currentText() == cboFL->currentText() && cboLevel1->currentText() == cboLevel2->currentText();
    for (QWidget* w : std::initializer_list<QWidget*>{lblNum, txtNum, UpDown2, cboSort}) w->setEnabled(on);
    if (!on) {
        UpDown2->setValue(0);
        txtNum->clear();
        cboSort->setCurrentIndex(0);
        cboSortClick();
    }
}

void frmSkyc::cboFLClick()
{
    const Side side = sideOf(m_sysId);
    const QString object = cboFL->currentText();
    for (QComboBox* c : {cboLevel1, cboLevel2}) {
        c->clear();
        c->addItem(QString());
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
    const bool classes = !levels.isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{cboLevel1, cboLevel2, lblLevel}) w->setEnabled(classes);
    for (QComboBox* c : {cboLevel1, cboLevel2}) c->setCurrentIndex(-1);
    refreshSort();
}

void frmSkyc::cboMXClick()
{
    refreshDetailRange();
    refreshSort();
}

void frmSkyc::cboLevelClick(int which)
{
    const int a = cboLevel1->currentIndex();
    const int b = cboLevel2->currentIndex();
    if (which == 1 && a > b) cboLevel2->setCurrentIndex(a);
    if (which == 2 && b < a) cboLevel1->setCurrentIndex(b);
    refreshSort();
}

void frmSkyc::cboSortClick()
{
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
    if (!on) to->clear();
    to->setEnabled(on);
    button->setEnabled(on);
}

void frmSkyc::chkPastClick()
{
    const bool on = chkPast->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblDays, txtDays, UpDown1}) w->setEnabled(on);
    if (!on) {
        UpDown1->setValue(0);
        txtDays->clear();
    }
}

void frmSkyc::kindClick(QCheckBox* clicked)
{
    if (!chkHk->isChecked() && !chkYsk->isChecked() && !chkPre->isChecked()) {
        SysMsgBox(QStringLiteral("款项构成中至少应选择一项"), mb::Information);
        clicked->setChecked(true);
    }
    if (!chkHk->isChecked()) chkIncludeZangu->setChecked(false);
    chkIncludeZangu->setEnabled(chkHk->isChecked());
}

bool frmSkyc::txtNumLostFocus()
{
    const int value = txtNum->text().trimmed().toInt();
    if (value > 10000) {
        SysMsgBox(QStringLiteral("对象个数范围为[1-10000]，请重新输入。"), mb::Information);
        txtNum->setFocus();
        return false;
    }
    m_syncing = true;
    UpDown2->setValue(std::max(0, value));
    m_syncing = false;
    return true;
}

bool frmSkyc::txtDaysLostFocus()
{
    const int value = txtDays->text().trimmed().toInt();
    if (value > 9999) {
        SysMsgBox(QStringLiteral("过期天数范围为[1-9999]，请重新输入。"), mb::Information);
        txtDays->setFocus();
        return false;
    }
    m_syncing = true;
    UpDown1->setValue(std::max(0, value));
    m_syncing = false;
    return true;
}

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
    auto refuse = [this](const QString& text, QLineEdit* box) {
        SysMsgBox(text, mb::Information);
        box->setFocus();
        ComdQR->setEnabled(true);
        return false;
    };
    const QString object = cboFL->currentText();
    const QString detail = cboMX->currentText();
    QString codes[4];
    const std::tuple<QLineEdit*, QString> boxes[] = {{txtFL1, object}, {txtFL2, object}, {txtMX1, detail}, {txtMX2, detail}};
    for (int i = 0; i < 4; ++i) {
        const auto& [box, name] = boxes[i];
        const QString text = box->text().trimmed();
        if (text.isEmpty()) continue;
        Guarded(QStringLiteral("查找"), [&] { codes[i] = codeOf(name, text); });
        if (codes[i].isEmpty()) return refuse(name + QStringLiteral("[") + text + QStringLiteral("]不存在，请重新输入。"), box);
    }
    QDate dates[2];
    const std::tuple<QLineEdit*, const char*> dateBoxes[] = {{txtDate1, "请输入预测起始日期。"}, {txtDate2, "请输入预测终止日期。"}};
    for (int i = 0; i < 2; ++i) {
        const auto& [box, empty] = dateBoxes[i];
        if (box->text().trimmed().isEmpty()) return refuse(QString::fromUtf8(empty), box);
        const QString normal = dateBoxText(box->text());
        if (!normal.isEmpty()) box->setText(normal);
        dates[i] = dateFromText(normal);
        if (!dates[i].isValid() || dates[i] < QDate(1753, 1, 1)) return refuse(QStringLiteral("日期非法，请重新输入。"), box);
    }
    if (dates[0] > dates[1]) return refuse(QStringLiteral("终止日期不应小于起始日期。"), txtDate2);
    // 5. the claim, released and taken again.
    clsTask task;
    task.TaskEnd(m_sysId + kClaim);
    if (!task.TaskBegin(m_sysId + kClaim)) {
        ComdQR->setEnabled(true);
        return false;
    }
    // 6. the condition.
    FrmYsSkYc2* w = FrmYsSkYc2::instance();
    ForecastCondition& c = w->condition;
    c.cYcObject = object;
    c.bCXFW = chkRange1->isChecked();
    c.FLCode1 = codes[0];
    c.FLCode2 = codes[1];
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
    c.iDays = std::max(0, txtDays->text().trimmed().toInt());
    c.bHk = chkHk->isChecked();
    c.bYsk = chkYsk->isChecked();
    c.bPre = chkPre->isChecked();
    c.bInc = chkInc->isChecked();
    c.bIncludeZangu = chkIncludeZangu->isChecked();
    c.cQueryType = cboQueryType->currentText();
    c.item.clear();
    // 7. the window.
    hide();
    if (!w->isVisible()) {
        ShowModeless(w);
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    }
    w->raise();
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
    FrmYsSkYc2* w = FrmYsSkYc2::openInstance();
    if (w && w->isVisible()) {
        ActivateForm(QStringLiteral("FrmYsSkYc2"));
        hide();
        return;
    }
    m_unloading = true;
    UnloadForm(this);
}

bool frmSkyc::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtNum) txtNumLostFocus();
        if (watched == txtDays) txtDaysLostFocus();
    }
    if (PressButtonOnF2(watched, event, {{txtFL1, cmdCX0}, {txtFL2, cmdCX1}, {txtMX1, cmdMX0}, {txtMX2, cmdMX1}})) return true;
    return QDialog::eventFilter(watched, event);
}

void frmSkyc::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        ComdQXClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ------------------------------------------------------------ FrmYsSkYc2

FrmYsSkYc2::FrmYsSkYc2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmYsSkYc2"));
    m_sysId = sysIdNow();
    const bool ap = isAp(m_sysId);
    // 1. caption, help, icon, restored size.
    setWindowIcon(ModuleIcon(m_sysId));
    setWindowTitle(titleOf(m_sysId));
    resize(8685 / 15, 6135 / 15);
    setProperty("HelpContextID", helpId(m_sysId));
    RTPrn1 = new print::ReportPrinter(this);
    RTPrn1->setObjectName(QStringLiteral("RTPrn1"));

    // 2. the tool bar and its pictures; 详细 and 展开 toggle.
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    for (const auto& image : kImages) {
        QAction* a = button(QLatin1String(image[0]));
        if (!a) continue;
        a->setProperty("imageKey", QLatin1String(image[1]));
        const QIcon icon = BigButtonBar::picture(this, QLatin1String(image[1]));
        if (!icon.isNull()) a->setIcon(icon);
    }
    button(QStringLiteral("TB_Detail"))->setCheckable(true);
    button(QStringLiteral("TB_Open"))->setCheckable(true);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette back = Picture1->palette();
    back.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));  // 15066597
    Picture1->setPalette(back);
    Label5 = new QLabel(titleOf(m_sysId), Picture1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFont(QFont(QStringLiteral("宋体"), 14));
    Label5->setAlignment(Qt::AlignCenter);
    LblItem = new QLabel(Picture1);
    LblItem->setObjectName(QStringLiteral("LblItem"));
    CombItem = new QComboBox(Picture1);
    CombItem->setObjectName(QStringLiteral("CombItem"));
    CombItem->setMinimumContentsLength(16);
    LblExch = new QLabel(QStringLiteral("币    种:"), Picture1);
    LblExch->setObjectName(QStringLiteral("LblExch"));
    txtexch = new QLabel(Picture1);
    txtexch->setObjectName(QStringLiteral("txtexch"));
    LblRQ = new QLabel(QStringLiteral("预测日期:"), Picture1);
    LblRQ->setObjectName(QStringLiteral("LblRQ"));
    txtjzrq = new QLabel(Picture1);
    txtjzrq->setObjectName(QStringLiteral("txtjzrq"));
    LblCaption = new QLabel(Picture1);
    LblCaption->setObjectName(QStringLiteral("LblCaption"));
    CombOut = new QComboBox(this);
    CombOut->setObjectName(QStringLiteral("CombOut"));
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(Label5);
    top->addStretch(1);
    auto* second = new QHBoxLayout;
    second->addWidget(LblItem);
    second->addWidget(CombItem);
    second->addSpacing(10);
    second->addWidget(LblExch);
    second->addWidget(txtexch);
    second->addSpacing(10);
    second->addWidget(LblRQ);
    second->addWidget(txtjzrq);
    second->addStretch(1);
    second->addWidget(LblCaption);
    auto* panel = new QVBoxLayout(Picture1);
    panel->setContentsMargins(6, 4, 10, 4);
    panel->addLayout(top);
    panel->addLayout(second);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(Picture1, 1);
    head->addWidget(CombOut, 0, Qt::AlignBottom);

    zorvGrid1 = new ZorvGridSP(this);
    zorvGrid1->setObjectName(QStringLiteral("zorvGrid1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addLayout(head);
    layout->addWidget(zorvGrid1, 1);
    // 3. - 4. the header and the compact bar.
    HeadRedraw();
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    connect(zorvGrid1, &ZorvGridSP::columnQuery, this, &FrmYsSkYc2::ColumnQuery, Qt::DirectConnection);
    connect(CombItem, &QComboBox::activated, this, [this](int) { CombItemClick(); });
    connect(CombOut, &QComboBox::activated, this, [this](int) { CombOutClick(); });
    zorvGrid1->installEventFilter(this);
    // 5. - 8. margins, button rights, the compact bar; errors are ignored.
    Guarded(QStringLiteral("装入"), [this, ap] {
        PrnMargin().MarginInit(this, kTemplate);
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(ap ? QStringLiteral("oth_AP_FKYC") : QStringLiteral("oth_AR_SKYC"), *globals().gLogin, Toolbar1);
        CTBCtrl1->Redraw();
    });
    zorvGrid1->layoutColumns();
}

FrmYsSkYc2::~FrmYsSkYc2() = default;

FrmYsSkYc2* FrmYsSkYc2::openInstance() { return qobject_cast<FrmYsSkYc2*>(FindForm(QStringLiteral("FrmYsSkYc2"))); }

FrmYsSkYc2* FrmYsSkYc2::instance()
{
    if (FrmYsSkYc2* open = openInstance()) return open;
    auto* w = new FrmYsSkYc2();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

LedgerSheet& FrmYsSkYc2::sheet() const { return zorvGrid1->sheet(); }

int FrmYsSkYc2::dataRows() const { return std::max(0, sheet().rows() - 2); }

void FrmYsSkYc2::HeadRedraw()
{
    const bool ap = isAp(m_sysId);
    const ForecastCondition& c = condition;
    const QString other = ap ? QStringLiteral("其他应付款") : QStringLiteral("应收款");
    const QString advance = ap ? QStringLiteral("预付款") : QStringLiteral("预收款");
    LedgerSheet& s = sheet();
    s.setRedraw(false);
    // The rows stay: a new output format only changes header and widths.
    s.setCols(kForecastColumns);
    if (s.rows() < 2) s.setRows(2);
    s.setFixedRows(2);
    if (s.rows() == 2) s.setFixedCols(2);
    s.setHeadFont(QStringLiteral("宋体"), 9, false);
    s.setFont(QStringLiteral("宋体"), 9, false);
    QStringList row0, row1;
    row0 << c.cYcObject << c.cYcObject << c.cYcObject << c.cMxObject << c.cMxObject << c.cMxObject;
    row1 << QStringLiteral("编号") << QStringLiteral("名称") << QStringLiteral("简称") << QStringLiteral("编号")
         << QStringLiteral("名称") << QStringLiteral("简称");
    for (const char* t : {"单据类型", "单据号", "单据日期", "到期日"}) {
        row0 << QString::fromUtf8(t);
        row1 << QString::fromUtf8(t);
    }
    const QString quantities[] = {QStringLiteral("数量"), QStringLiteral("外币"), QStringLiteral("本币")};
    for (const QString& group : {QStringLiteral("金额"), ap ? QStringLiteral("付款总计") : QStringLiteral("收款总计"),
                                 QStringLiteral("货款"), other})
        for (const QString& q : quantities) {
            row0 << group;
            row1 << q;
        }
    row0 << advance << advance;
    row1 << QStringLiteral("外币") << QStringLiteral("本币");
    const QString unit = c.cQueryType == QStringLiteral("按周") ? QStringLiteral("周") : QStringLiteral("月");
    const char* const ordinals[] = {"第一", "第二", "第三", "第四", "第五"};
    for (int i = 0; i < 5; ++i) {
        const QString caption = QString::fromUtf8(ordinals[i]) + unit + (i == 4 ? QStringLiteral("以后") : QString());
        for (const QString& part : {QStringLiteral("货款"), other, advance}) {
            row0 << caption;
            row1 << part;
        }
    }
    for (int col = 0; col < kForecastColumns; ++col) {
        s.setText(0, col, row0.at(col));
        s.setText(1, col, row1.at(col));
    }
    const int fixed[10] = {1200, 1600, partnerObject(c.cYcObject) ? 1200 : 0, 1200, 1600,
                           partnerObject(c.cMxObject) ? 1200 : 0, 1500, 1500, 1200, 1200};
    for (int col = 0; col < kForecastColumns; ++col)
        s.setColumnLayout(col, col < 10 ? fixed[col] : 1600, col < 10 ? kLeft : kRight);
    for (int a = 0; a < kForecastColumns; a += 3) {
        if (a == 6) {
            for (int col = 6; col < 10; ++col) s.joinCells(0, col, 1, col, true);
            a = 7;  // continues at 10
            continue;
        }
        if (a == 22) {
            s.joinCells(0, 22, 0, 23, true);
            a = 21;  // continues at 24
            continue;
        }
        s.joinCells(0, a, 0, a + 2, true);
    }
    s.setRedraw(true);
    zorvGrid1->layoutColumns();
}

void FrmYsSkYc2::CombOutClick()
{
    HeadRedraw();
    const ForecastCondition& c = condition;
    const bool detail = button(QStringLiteral("TB_Detail"))->isChecked();
    const bool document = button(QStringLiteral("TB_Open"))->isChecked();
    LedgerSheet& s = sheet();
    s.setRedraw(false);
    // 2. the amount columns by the format.
    const QString format = CombOut->currentText();
    QList<int> shown;
    if (format == QStringLiteral("金额式"))
        shown = {12, 15, 18, 21, 23};
    else if (format == QStringLiteral("外币金额式"))
        shown = {11, 12, 14, 15, 17, 18, 20, 21, 22, 23};
    else if (format == QStringLiteral("数量金额式"))
        shown = {10, 12, 13, 15, 16, 18, 19, 21, 23};
    else if (format == QStringLiteral("数量外币式"))
        for (int col = 9; col < kForecastColumns; ++col) shown << col;
    if (!format.isEmpty() && !shown.isEmpty())
        for (int col = 9; col < kForecastColumns; ++col) s.setColWidth(col, shown.contains(col) ? 1600 : 0);
    // 3. - 4. the detail columns, the abbreviations.
    const bool details = detail && c.cMxObject != c.cYcObject;
    s.setColWidth(3, details ? 1500 : 0);
    s.setColWidth(4, details ? 2500 : 0);
    s.setColWidth(5, details ? 1500 : 0);
    if (!partnerObject(c.cYcObject)) s.setColWidth(2, 0);
    if (!partnerObject(c.cMxObject)) s.setColWidth(5, 0);
    // 5. the document columns.
    if (document) {
        s.setColWidth(6, 1500);
        for (int col : {7, 8, 9}) s.setColWidth(col, 1200);
    } else {
        for (int col = 6; col <= 12; ++col) s.setColWidth(col, 0);
    }
    // 6. the kinds not forecast.
    if (!c.bHk)
        for (int col : {16, 17, 18}) s.setColWidth(col, 0);
    if (!c.bYsk)
        for (int col : {19, 20, 21}) s.setColWidth(col, 0);
    if (!c.bPre)
        for (int col : {22, 23}) s.setColWidth(col, 0);
    // 7. the periods.
    const bool periods = !c.cQueryType.isEmpty() && !document;
    for (int col = 24; col < kForecastColumns; ++col) s.setColWidth(col, periods ? 1200 : 0);
    s.setRedraw(true);
    zorvGrid1->layoutColumns();
}

void FrmYsSkYc2::RefreshForecastButtons()
{
    const ForecastCondition& c = condition;
    auto inventory = [](const QString& o) { return o == QStringLiteral("存货") || o == QStringLiteral("存货分类"); };
    QAction* open = button(QStringLiteral("TB_Open"));
    button(QStringLiteral("TB_Detail"))->setVisible(c.cYcObject != c.cMxObject);
    open->setVisible(!inventory(c.cYcObject) && !inventory(c.cMxObject) && c.iNum == 0);
    button(QStringLiteral("TB_Vouch"))->setVisible(open->isVisible() && open->isChecked());
    if (CTBCtrl1 && CTBCtrl1->isVisible()) Guarded(QStringLiteral("按钮"), [this] { CTBCtrl1->Redraw(); });
}

void FrmYsSkYc2::CombItemClick()
{
    const int index = CombItem->currentIndex();
    condition.item = index <= 0 ? QString() : GetItemCode(CombItem->currentText());
    if (!condition.bCXFW) condition.FLCode1 = condition.item;
    LoadData();
}

void FrmYsSkYc2::LoadData()
{
    Toolbar1->setEnabled(false);
    RefreshForecastButtons();
    // A hidden toggle counts as released: its mode cannot be left.
    QAction* detail = button(QStringLiteral("TB_Detail"));
    QAction* open = button(QStringLiteral("TB_Open"));
    condition.detail = detail->isChecked();
    condition.document = open->isVisible() && open->isChecked();
    CombOutClick();
    // A failing load shows its description before the tool bar is
    // enabled again.
    FillForecastGrid();
    Toolbar1->setEnabled(true);
}

void FrmYsSkYc2::FillForecastGrid()
{
    if (!HasCurrentSession()) return;
    const Session session = CurrentSession();
    LblCaption->setText(QStringLiteral("正在准备数据信息,请稍候..."));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    LedgerSheet& s = sheet();
    s.setRedraw(false);
    s.setRows(2);
    s.reset(2, 2, 3);
    ForecastGridLayout layout;
    layout.document = condition.document;
    layout.objectName = s.colWidth(4) != 0;
    Guarded(titleOf(m_sysId), [&] { layout.classForm = ForecastObjectOf(sideOf(m_sysId), condition.cYcObject).isClass(); });
    layout.firstLevel = condition.iLvl1;
    layout.quantityDecimals = session.quantityDecimals;
    int rows = 0;
    ForecastGridFiller filler(layout, [&](ForecastGridRowKind, const QStringList& cells) {
        s.addItem(cells.join(QLatin1Char('\t')));
        if (++rows % 100 == 0) {
            s.setRedraw(true);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            s.setRedraw(false);
        }
    });
    bool first = true;
    Guarded(titleOf(m_sysId), [&] {
        const WaitRun wait(QStringLiteral("正在预测，请稍候..."), this);
        QueryForecast(session, condition, [&](const ForecastRow& row) {
            if (first) {
                LblCaption->setText(QStringLiteral("正在处理(") + row.FLCode + QLatin1Char(' ') + row.FLName + QStringLiteral(")的数据"));
                first = false;
            }
            filler.add(row);
        }, wait.progress());
        filler.finish();
    });
    LblCaption->clear();
    s.setRedraw(true);
    zorvGrid1->layoutColumns();
}

void FrmYsSkYc2::ColumnQuery(int col, bool& shown) const
{
    // The query's numbering leaves out the abbreviations (2, 5) and the
    // period columns (24 on); those keep the grid's own answer.
    if (col == 2 || col == 5 || col >= 24) return;
    const int n = col < 2 ? col : col < 5 ? col - 1 : col - 2;
    const ForecastCondition& c = condition;
    const QString format = CombOut->currentText();
    static const QHash<QString, QList<int>> hiddenByFormat = {{QStringLiteral("金额式"), {8, 9, 11, 12, 14, 15, 17, 18, 20}},
                                                             {QStringLiteral("外币金额式"), {8, 11, 14, 17}},
                                                             {QStringLiteral("数量金额式"), {9, 12, 15, 18, 20}},
                                                             {QStringLiteral("数量外币式"), {}}};
    bool on = !hiddenByFormat.value(format).contains(n);
    if ((n == 2 || n == 3) && !(c.detail && c.cMxObject != c.cYcObject)) on = false;
    if (n >= 4 && n <= 10 && !c.document) on = false;
    if (n >= 14 && n <= 16 && !c.bHk) on = false;
    if (n >= 17 && n <= 19 && !c.bYsk) on = false;
    if ((n == 20 || n == 21) && !c.bPre) on = false;
    // The answer only ever hides: a column the widths left at 0 stays so.
    shown = shown && on;
}

void FrmYsSkYc2::PrnSet(int prntype)
{
    PrintCaption& head = globals().gPrnCaption;
    head.Caption = Label5->text();
    head.ItemName1 = LblItem->text() + QStringLiteral("：");
    head.ItemStr1 = CombItem->currentText();
    head.Exch = QStringLiteral("币种：") + txtexch->text();
    head.sDate = LblRQ->text() + QLatin1Char(' ') + txtjzrq->text();
    const LedgerSheet& grid = sheet();
    if (prntype == 3) {
        auto failed = [](int rc) {
            if (rc == 0) return false;
            SysMsgBox(QStringLiteral("输出格式设置错误（%1）").arg(rc), mb::SystemModal);
            return true;
        };
        RTPrn1->objrtpBodyGrid = ToPrintTable(grid);
        int shownCols = 0;
        for (int col = 0; col < grid.cols(); ++col)
            if (grid.colWidth(col) != 0) ++shownCols;
        if (failed(RTPrn1->rtpSetColFormat(-1, QString(), 10, shownCols))) return;
        const int sizes[] = {20, 100, 50};
        for (int col = 0; col < grid.cols(); ++col) {
            const QString h0 = grid.headText(0, col);
            const QString h1 = grid.headText(1, col);
            int rc = 0;
            if (col < 3)
                rc = PrintGridCols(grid, *RTPrn1, col, h0 + h1, 10, sizes[col]);
            else if (col < 6)
                rc = PrintGridCols(grid, *RTPrn1, col, QStringLiteral("#") + h0 + h1 + QStringLiteral("#"), 10, sizes[col - 3]);
            else if (col < 8)
                rc = PrintGridCols(grid, *RTPrn1, col, h0, 10, 30);
            else if (h0 == h1)
                rc = PrintGridCols(grid, *RTPrn1, col, h0 == QStringLiteral("单据日期") || h0 == QStringLiteral("到期日") ? h0 : QString(),
                                   h0 == QStringLiteral("单据日期") || h0 == QStringLiteral("到期日") ? 8 : 5, 0);
            else
                rc = PrintGridCols(grid, *RTPrn1, col, QStringLiteral("(") + h0 + QStringLiteral(")") + h1,
                                   h1 == QStringLiteral("数量") ? 7 : 5, 0);
            if (failed(rc)) return;
        }
    }
    int rc = 0;
    PrintGridRt(this, grid, kTemplate, prntype, true, rc);
}

void FrmYsSkYc2::ButtonClick(const QString& key)
{
    if (!Toolbar1->isEnabled()) return;
    const QString k = key.toLower();
    if (k == QLatin1String("tb_print")) {
        Guarded(QStringLiteral("打印"), [this] { PrnSet(1); });
    } else if (k == QLatin1String("tb_view")) {
        if (dataRows() > 0) Guarded(QStringLiteral("预览"), [this] { PrnSet(2); });
    } else if (k == QLatin1String("tb_out")) {
        if (dataRows() > 0) Guarded(QStringLiteral("输出"), [this] { PrnSet(3); });
    } else if (k == QLatin1String("tb_find")) {
        frmSkyc::ShowDialog();
        return;
    } else if (k == QLatin1String("tb_detail") || k == QLatin1String("tb_open")) {
        LoadData();
    } else if (k == QLatin1String("tb_vouch")) {
        const int row = sheet().Row();
        if (row < 2 || row >= sheet().rows()) return;
        const QString type = sheet().text(row, 6).trimmed();
        const QString number = sheet().text(row, 7).trimmed();
        if (number.isEmpty() || !HasCurrentSession()) return;
        QString code = GetVouchTypeName(type, 1);
        if (code.isEmpty()) code = type;
        Guarded(QStringLiteral("单据"), [&] { DocumentViewer(CurrentSession()).ShowData(code, number, m_sysId); });
        return;
    } else if (k == QLatin1String("tb_help")) {
        ShowHelp(this, property("HelpContextID").toLongLong());
    } else if (k == QLatin1String("tb_exit")) {
        close();
        return;
    }
    RefreshForecastButtons();
}

void FrmYsSkYc2::keyPressEvent(QKeyEvent* event)
{
    if (!resultListKey(event, [this](const QString& k) { return button(k); }, [this](const QString& k) { ButtonClick(k); }))
        QWidget::keyPressEvent(event);
}

bool FrmYsSkYc2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == zorvGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_P && key->modifiers() == Qt::ControlModifier) || key->key() == Qt::Key_F3) {
            keyPressEvent(const_cast<QKeyEvent*>(key));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmYsSkYc2::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        Guarded(QStringLiteral("打印设置"), [this] { PrnMargin().MarginSave(this, kTemplate); });
        if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kClaim);
        if (frmSkyc* dialog = frmSkyc::openInstance()) UnloadForm(dialog);
    }
    event->accept();
}

void RegisterForecastWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmSkyc"), [](const WindowRequest&) { return frmSkyc::ShowDialog(); });
    registry.add(QStringLiteral("FrmYsSkYc2"), [](const WindowRequest& r) {
        ReleaseWindowClaim(r.claim);
        if (!FrmYsSkYc2::openInstance()) return 0;
        ActivateForm(QStringLiteral("FrmYsSkYc2"));
        return 1;
    });
}

}  // namespace arap
