#include "analyses/windows/RcptAgingWindows.h"

#include "analyses/windows/ResultKeys.h"

#include "ledgers/LedgerLists.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/print/ReportPrinter.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/LedgerSheet.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/FieldGuards.h"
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
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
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

const QString kClaim = QStringLiteral("060302");
constexpr int kAgeTemplate = 9;
constexpr int kMonthTemplate = 10;
constexpr int kDocumentTemplate = 11;

QString sysIdNow() { return hasGlobals() && !globals().sysId.isEmpty() ? globals().sysId : QStringLiteral("AR"); }
Side sideOf(const QString& sysId) { return sysId == QLatin1String("AP") ? Side::AP : Side::AR; }
bool isAp(const QString& sysId) { return sysId == QLatin1String("AP"); }
QString titleOf(const QString& sysId) { return isAp(sysId) ? QStringLiteral("付款账龄分析") : QStringLiteral("收款账龄分析"); }
qint64 helpId(const QString& sysId) { return isAp(sysId) ? 350009006 : 34010005; }
QString partnerWord(const QString& sysId) { return isAp(sysId) ? QStringLiteral("供应商") : QStringLiteral("客户"); }

// A date box's text as the dialog keeps it: "yyyy-MM-dd"; empty when it is no date.
QString normalDate(const QString& text) { return QString(CheckDateText(text, false)).replace(u'/', u'-'); }

const ToolBarButton kButtons[] = {{"TB_Print", "打印"}, {"TB_View", "预览"}, {"TB_Out", "输出"},   {"TB_LD", "连打"},
                                  {"", ""},             {"TB_Query", "查询"}, {"TB_Detail", "单据"}, {"TB_XX", "详细"},
                                  {"TB_BL", "比率"},    {"", ""},             {"TB_Help", "帮助"},   {"TB_Exit", "退出"}};
const char* const kImages[][2] = {{"TB_Print", "Print"}, {"TB_View", "PrintView"}, {"TB_Out", "Out"}, {"TB_LD", "LD"},
                                  {"TB_Query", "Find"},  {"TB_Detail", "MX"},      {"TB_XX", "XX"},   {"TB_BL", "BL"},
                                  {"TB_Help", "Help"},   {"TB_Exit", "Quit"}};

constexpr int kLeft = 0;
constexpr int kRight = 1;

bool isSession() { return HasCurrentSession(); }

}  // namespace

// ------------------------------------------------------------ FrmYSSKFX1

FrmYSSKFX1::FrmYSSKFX1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmYSSKFX1"));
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
    TxtFXYS->setReadOnly(true);
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setFixedWidth(18);
    UpDown1->setRange(0, 36);
    UpDown1->setSingleStep(1);
    LabFXYS = new QLabel(QStringLiteral("分析月数"), this);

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
    for (auto [col, width] : {std::pair{0, 500}, {1, 900}, {2, 1000}}) grdQJ->setColumnWidth(col, width / 15);

    ComdQR = new QPushButton(QStringLiteral("确 认"), this);
    ComdQR->setObjectName(QStringLiteral("ComdQR"));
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
    QDate first(login.year(), 1, 1);
    if (isSession()) {
        const Session s = CurrentSession();
        if (s.pub && s.sysInfo) {
            const QDate d = s.pub->PeriodFirstDate(std::clamp(s.sysInfo->FirstPeriod(), 1, 12));
            if (d.isValid()) first = d;
        }
    }
    Txtstart->setText(first.toString(QStringLiteral("yyyy-MM-dd")));
    TxtEnd->setText(login.toString(QStringLiteral("yyyy-MM-dd")));
    TxtJZRQ->setText(login.toString(QStringLiteral("yyyy-MM-dd")));
    TxtItem1->setEnabled(false);
    Command1_1->setEnabled(false);
    // 3. the intervals, read-only; none: no confirmation (the loader warned).
    std::vector<AgingBucket> intervals;
    if (isSession()) Guarded(QStringLiteral("账龄区间"), [&] { intervals = LoadBillAge(CurrentSession()); });
    if (intervals.empty()) {
        SysMsgBox(kNoBillAgeText, mb::Exclamation);
        ComdQR->setEnabled(false);
    }
    for (size_t i = 1; i < intervals.size(); ++i) {
        const int row = grdQJ->rowCount();
        grdQJ->insertRow(row);
        grdQJ->setItem(row, 0, new QTableWidgetItem(intervals[i].key));
        grdQJ->setItem(row, 1, new QTableWidgetItem(QString::number(intervals[i].bound)));
        grdQJ->setItem(row, 2, new QTableWidgetItem(intervals[i].label));
    }
    // 4. the two object lists.
    const bool byLine = isSession() && CurrentSession().sysInfo && CurrentSession().sysInfo->ApHXStyle() == 3;
    for (int i = 0; i < (byLine ? kAgingObjectCount : kAgingObjectsWithoutInventory); ++i) {
        m_objects.push_back(AgingObjectOf(side, i));
        CombItem->addItem(m_objects.back().text);
    }
    m_details = AgingDetailsOf(side, byLine);
    for (const AgingDetail& d : m_details) CombItem1->addItem(d.text);
    CombItem->setCurrentIndex(0);
    CombItem1->setCurrentIndex(0);
    // 5. the currencies with "所有币种" first.
    Guarded(QStringLiteral("币种"), [this] { FillExchCombo(CombExch, 1); });
    if (CombExch->findText(QStringLiteral("所有币种")) < 0) CombExch->insertItem(0, QStringLiteral("所有币种"));
    CombExch->setCurrentIndex(0);

    UpDown1->setValue(6);
    UpDown1Change();
    OptTJ1->setChecked(true);
    OptQJ1->setChecked(true);
    OptFX3->setChecked(true);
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
    for (QLineEdit* e : {TxtItem, TxtItem1}) e->installEventFilter(this);
}

FrmYSSKFX1* FrmYSSKFX1::openInstance() { return qobject_cast<FrmYSSKFX1*>(FindForm(QStringLiteral("FrmYSSKFX1"))); }

FrmYSSKFX1* FrmYSSKFX1::instance()
{
    if (FrmYSSKFX1* open = openInstance()) return open;
    auto* d = new FrmYSSKFX1();
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(d);
    return d;
}

int FrmYSSKFX1::ShowDialog()
{
    QPointer<FrmYSSKFX1> d = instance();
    const int result = ShowModal(d);
    // It lives on, hidden, for the result window's runs.
    if (d && !d->m_unloading && FrmYSSKFX2::openInstance()) RegisterForm(d);
    return result;
}

void FrmYSSKFX1::unload()
{
    m_unloading = true;
    // Closed without a result window: the claim a confirmation took goes too.
    if (!FrmYSSKFX2::openInstance() && hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kClaim);
    UnloadForm(this);
}

AgingObject FrmYSSKFX1::object() const { return m_objects.at(size_t(std::max(0, CombItem->currentIndex()))); }
AgingDetail FrmYSSKFX1::detail() const { return m_details.at(size_t(std::max(0, CombItem1->currentIndex()))); }

QString FrmYSSKFX1::layoutText() const
{
    if (OptQJ2->isChecked()) return QStringLiteral("月份");
    if (OptQJ3->isChecked()) return QStringLiteral("单据");
    return QStringLiteral("账龄");
}

void FrmYSSKFX1::ChkRange1Click()
{
    const bool on = ChkRange1->isChecked();
    if (!on) TxtItem1->clear();
    TxtItem1->setEnabled(on);
    Command1_1->setEnabled(on);
}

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
    ReferArchiveBox(index == 0 ? TxtItem : TxtItem1, object().referKind);
}

void FrmYSSKFX1::ComdCZClick(int index)
{
    static const char* const captions[] = {"起始日期", "终止日期", "截止日期"};
    QLineEdit* boxes[] = {Txtstart, TxtEnd, TxtJZRQ};
    if (ReferDate(boxes[index], QString::fromUtf8(captions[index]))) {
        const QString normal = normalDate(boxes[index]->text());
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
        if (!required) return true;
        SysMsgBox(missing, mb::Information);
        box->setFocus();
        return false;
    }
    const QString normal = normalDate(box->text());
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
    unload();
    return false;
}

bool FrmYSSKFX1::ComdQRClick()
{
    if (!isSession()) return false;
    const Session s = CurrentSession();
    // 1. the claim, released and taken again.
    clsTask task;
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
    const auto codeOf = [&](const QLineEdit* box) {
        const QString text = obj.code == QLatin1String("cDwDCode") ? box->text() : box->text().trimmed();
        if (text.trimmed().isEmpty()) return QString();
        QString code;
        Guarded(QStringLiteral("查找"), [&] {
            const ItemEntries found = ReadItemEntries(s, obj.code, text);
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
        const QDate cut = dateFromText(TxtJZRQ->text());
        const QDate started = s.sysInfo ? s.sysInfo->StartDate() : QDate();
        if (started.isValid() && started.year() == s.loginDate.year()) {
            if (cut < s.pub->PeriodFirstDate(started.month())) {
                SysMsgBox(QStringLiteral("分析的截止日期必须大于等于系统启动日期！"), mb::Information);
                return false;
            }
        } else {
            bool ok = false;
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
    w->LblPeriod->setText(QString(TxtJZRQ->text()).replace(u'-', u'/'));
    if (OptQJ2->isChecked()) w->iCols = UpDown1->value() + 1;
    w->CombOut->clear();
    w->CombOut->addItem(layoutText());
    w->CombOut->setCurrentIndex(0);
    w->InitAgeHead();
    w->LblItem->setText(CombItem->currentText().trimmed());
    for (int c = 0; c < 3; ++c) w->sheet().setText(0, c, CombItem1->currentText().trimmed());
    w->strCX = ChkRange1->isChecked() ? from + QLatin1Char(' ') + to : from;
    w->bFirst = true;
    w->bMX = true;
    {
        const QSignalBlocker quiet(w->CombItem);
        Guarded(QStringLiteral("项目"), [&] { FillItemCombo(s, w->CombItem, obj.code, from, to, false); });
    }
    hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!w->isVisible()) {
        ShowModeless(w);
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    }
    w->raise();
    // 12. the first run, with the dialog's filter.
    if (w->CombItem->count() > 0 && w->CombItem->currentIndex() < 0) w->CombItem->setCurrentIndex(0);
    w->CombItemClick();
    ComdQR->setEnabled(true);
    return true;
}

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
    if (PressButtonOnF2(watched, event, {{TxtItem, Command1_0}, {TxtItem1, Command1_1}})) return true;
    return QDialog::eventFilter(watched, event);
}

void FrmYSSKFX1::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ComdQXClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ------------------------------------------------------------ FrmYSSKFX2

FrmYSSKFX2::FrmYSSKFX2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmYSSKFX2"));
    m_sysId = sysIdNow();
    // 1. icon, caption, help.
    setWindowIcon(ModuleIcon(m_sysId));
    setWindowTitle(titleOf(m_sysId));
    setProperty("HelpContextID", helpId(m_sysId));
    resize(9135 / 15, 6135 / 15);
    RTPrn1 = new print::ReportPrinter(this);
    RTPrn1->setObjectName(QStringLiteral("RTPrn1"));

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->installEventFilter(this);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette back = Picture1->palette();
    back.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));  // 15066597
    Picture1->setPalette(back);
    LabSum = new QLabel(titleOf(m_sysId), Picture1);
    LabSum->setObjectName(QStringLiteral("LabSum"));
    LabSum->setFont(QFont(QStringLiteral("宋体"), 14));
    LabSum->setAlignment(Qt::AlignCenter);
    LblItem = new QLabel(Picture1);
    LblItem->setObjectName(QStringLiteral("LblItem"));
    CombItem = new QComboBox(Picture1);
    CombItem->setObjectName(QStringLiteral("CombItem"));
    CombItem->setMinimumContentsLength(16);
    LabExch = new QLabel(QStringLiteral("币    种:"), Picture1);
    LblExch = new QLabel(Picture1);
    LblExch->setObjectName(QStringLiteral("LblExch"));
    LabPeriod = new QLabel(QStringLiteral("截止日期:"), Picture1);
    LblPeriod = new QLabel(Picture1);
    LblPeriod->setObjectName(QStringLiteral("LblPeriod"));
    CombOut = new QComboBox(this);
    CombOut->setObjectName(QStringLiteral("CombOut"));
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(LabSum);
    top->addStretch(1);
    top->addWidget(CombOut);
    auto* second = new QHBoxLayout;
    second->addWidget(LblItem);
    second->addWidget(CombItem);
    second->addSpacing(10);
    second->addWidget(LabExch);
    second->addWidget(LblExch);
    second->addStretch(1);
    second->addWidget(LabPeriod);
    second->addWidget(LblPeriod);
    auto* panel = new QVBoxLayout(Picture1);
    panel->setContentsMargins(6, 4, 10, 4);
    panel->addLayout(top);
    panel->addLayout(second);

    ZorvGrid1 = new ZorvGridSP(this);
    ZorvGrid1->setObjectName(QStringLiteral("ZorvGrid1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(Picture1);
    layout->addWidget(ZorvGrid1, 1);

    // 2. the margins of the three templates.
    Guarded(QStringLiteral("装入"), [this] {
        for (int t : {kAgeTemplate, kMonthTemplate, kDocumentTemplate}) PrnMargin().MarginInit(this, t);
    });
    // 3. the tool bar.
    initToolbar();
    // 4. the item list, the layout list and its header.
    LblItem->setText(QStringLiteral("查询项目"));
    CombItem->addItem(QStringLiteral("全部"));
    BBflag = false;
    CombOut->addItem(QStringLiteral("账龄"));
    CombOut->setCurrentIndex(0);
    InitAgeHead();

    connect(ZorvGrid1, &ZorvGridSP::columnQuery, this, &FrmYSSKFX2::ColumnQuery, Qt::DirectConnection);
    connect(ZorvGrid1, &ZorvGridSP::refresh, this, [this] { RunAging(); });
    connect(&sheet(), &LedgerSheet::currentRowChanged, this, [this](int) { currentRowChanged(); });
    connect(CombItem, &QComboBox::activated, this, [this](int) { CombItemClick(); });
    connect(CombOut, &QComboBox::activated, this, [this](int) { InitAgeHead(); });
    ZorvGrid1->installEventFilter(this);
    ZorvGrid1->layoutColumns();
}

FrmYSSKFX2::~FrmYSSKFX2() = default;

FrmYSSKFX2* FrmYSSKFX2::openInstance() { return qobject_cast<FrmYSSKFX2*>(FindForm(QStringLiteral("FrmYSSKFX2"))); }

FrmYSSKFX2* FrmYSSKFX2::instance()
{
    if (FrmYSSKFX2* open = openInstance()) return open;
    auto* w = new FrmYSSKFX2();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

LedgerSheet& FrmYSSKFX2::sheet() const { return ZorvGrid1->sheet(); }

int FrmYSSKFX2::dataRows() const { return std::max(0, sheet().rows() - 2); }

void FrmYSSKFX2::initToolbar()
{
    if (m_buttons.isEmpty()) {
        m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
        for (const auto& image : kImages) {
            QAction* a = button(QLatin1String(image[0]));
            if (!a) continue;
            a->setProperty("imageKey", QLatin1String(image[1]));
            const QIcon icon = BigButtonBar::picture(this, QLatin1String(image[1]));
            if (!icon.isNull()) a->setIcon(icon);
        }
        button(QStringLiteral("TB_LD"))->setVisible(false);
        button(QStringLiteral("TB_Detail"))->setEnabled(false);
        CTBCtrl1 = new BigButtonBar(Toolbar1, this);
        CTBCtrl1->installEventFilter(this);
    }
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    Guarded(QStringLiteral("按钮"), [this] {
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(isAp(m_sysId) ? QStringLiteral("oth_AP_FKFX") : QStringLiteral("oth_AR_SKFX"), *globals().gLogin,
                               Toolbar1);
        CTBCtrl1->Redraw();
    });
}

void FrmYSSKFX2::TBReDraw()
{
    for (const ToolBarButton& b : kButtons)
        if (*b.key) button(QLatin1String(b.key))->setText(QString::fromUtf8(b.caption));
}

void FrmYSSKFX2::Form_Resize()
{
    Guarded(QStringLiteral("布局"), [this] {
        CTBCtrl1->followBigButtonItem(BigButtonTicked());
        CTBCtrl1->arrange();
    });
}

int FrmYSSKFX2::templateNum() const
{
    const QString layout = CombOut->currentText();
    if (layout == QStringLiteral("月份")) return kMonthTemplate;
    if (layout == QStringLiteral("单据")) return kDocumentTemplate;
    return kAgeTemplate;
}

void FrmYSSKFX2::InitAgeHead()
{
    const QString layout = CombOut->currentText();
    const bool ap = isAp(m_sysId);
    // 1. the buckets.
    if (layout == QStringLiteral("月份")) {
        buckets = MonthBuckets(dateFromText(QString(LblPeriod->text()).replace(u'/', u'-')), iCols);
        iCols = int(buckets.size());
    } else {
        buckets.clear();
        if (isSession()) Guarded(QStringLiteral("账龄区间"), [this] { buckets = LoadBillAge(CurrentSession()); });
        iCols = int(buckets.size());
    }
    // 2. the header.
    LedgerSheet& s = sheet();
    s.setRedraw(false);
    const QString who = ap ? QStringLiteral("供 应 商") : QStringLiteral("客    户");
    if (layout == QStringLiteral("单据")) {
        s.setCols(7);
        s.reset(2, 2, 3);
        const QString row0[7] = {who, who, who, QStringLiteral("单据"), QStringLiteral("单据"), QStringLiteral("金额"),
                                 QStringLiteral("天数")};
        const QString row1[7] = {QStringLiteral("编  号"), QStringLiteral("名    称"), QStringLiteral("简    称"),
                                 QStringLiteral("类型"), QStringLiteral("编号"), QStringLiteral("金额"), QStringLiteral("天数")};
        const int widths[7] = {1500, 2500, 2500, 1500, 1500, 2000, 1000};
        for (int c = 0; c < 7; ++c) {
            s.setText(0, c, row0[c]);
            s.setText(1, c, row1[c]);
            s.setColWidth(c, widths[c]);
        }
        s.joinCells(0, 0, 0, 2, true);
        s.joinCells(0, 3, 0, 4, true);
        for (int c : {5, 6}) s.joinCells(0, c, 1, c, true);
    } else {
        const int cols = 6 + 2 * std::max(0, iCols);
        s.setCols(cols);
        s.reset(2, 2, 3);
        const QString advance = ap ? QStringLiteral("预付款") : QStringLiteral("预收款");
        const QString row0[6] = {who, who, who, QStringLiteral("金额"), advance, advance};
        const QString row1[6] = {QStringLiteral("编  号"), QStringLiteral("名    称"), QStringLiteral("简    称"),
                                 QStringLiteral("金额"), QStringLiteral("金额"), QStringLiteral("％")};
        const int widths[6] = {1500, 2500, 2500, 1500, 1500, 800};
        for (int c = 0; c < 6; ++c) {
            s.setText(0, c, row0[c]);
            s.setText(1, c, row1[c]);
            if (c == 0)
                s.setColWidth(c, widths[c]);
            else
                s.setColumnLayout(c, widths[c], c < 3 ? kLeft : kRight);
        }
        for (int k = 0; k < iCols; ++k) {
            const int c = 6 + 2 * k;
            s.setText(0, c, buckets[size_t(k)].label);
            s.setText(0, c + 1, buckets[size_t(k)].label);
            s.setText(1, c, QStringLiteral("金额"));
            s.setText(1, c + 1, QStringLiteral("％"));
            s.setColumnLayout(c, 1500, kRight);
            s.setColumnLayout(c + 1, 800, kRight);
            s.joinCells(0, c, 0, c + 1, true);
        }
        s.joinCells(0, 0, 0, 2, true);
        s.joinCells(0, 3, 1, 3, true);
        s.joinCells(0, 4, 0, 5, true);
    }
    s.setHeadFont(QStringLiteral("宋体"), 9, false);
    s.setFont(QStringLiteral("宋体"), 9, false);
    s.setRedraw(true);
    SetGridStyle(ZorvGrid1);
    ZorvGrid1->layoutColumns();
    // 3. 连打 with the other layouts.
    const FrmYSSKFX1* dialog = FrmYSSKFX1::openInstance();
    button(QStringLiteral("TB_LD"))->setEnabled(!(dialog && dialog->OptQJ3->isChecked()));
    // 4. no bucket.
    if (iCols <= 0) SysMsgBox(kNoBillAgeText, mb::Exclamation);
}

AgingRequest FrmYSSKFX2::request() const
{
    AgingRequest r;
    r.cxCode = StrCXXM;
    r.cxName = strCXName;
    r.mxCode = StrMXXM;
    r.mxName = strMXName;
    r.mxAbbName = strMXAbbName;
    r.strCX = strCX;
    r.bMX = bMX;
    const QString layout = CombOut->currentText();
    r.layout = layout == QStringLiteral("月份")   ? AgingLayout::Month
               : layout == QStringLiteral("单据") ? AgingLayout::Document
                                                 : AgingLayout::Interval;
    r.buckets = buckets;
    r.currency = LblExch->text();
    if (const FrmYSSKFX1* d = FrmYSSKFX1::openInstance()) {
        r.start = normalDate(d->Txtstart->text());
        r.end = normalDate(d->TxtEnd->text());
        r.cutOff = dateFromText(normalDate(d->TxtJZRQ->text()));
        r.range = d->ChkRange1->isChecked();
        r.dueByPartner = d->OptTJ2->isChecked();
        r.reference = d->OptFX1->isChecked()   ? AgingReference::Settlement
                      : d->OptFX2->isChecked() ? AgingReference::CutOff
                                               : AgingReference::Receipt;
    }
    return r;
}

void FrmYSSKFX2::CombItemClick()
{
    // 1. later runs take their filter from the list.
    if (!bFirst) {
        const QString entry = CombItem->currentText();
        strCX = CombItem->currentIndex() <= 0 || entry == QStringLiteral("全部") ? QString() : GetItemCode(entry);
    }
    // 2. the run.
    RunAging();
    bFirst = false;
}

void FrmYSSKFX2::RunAging()
{
    if (iCols < 1 || !isSession()) return;
    QAction* detail = button(QStringLiteral("TB_XX"));
    CombItem->setEnabled(false);
    detail->setEnabled(false);
    const Session session = CurrentSession();
    BBflag = AgingForeign(session, LblExch->text());
    LedgerSheet& s = sheet();
    s.setRedraw(false);
    s.setRows(2);
    s.setColWidth(2, StrMXXM == QLatin1String("cDwCode") ? 2500 : 0);
    int added = 0;
    const WaitRun wait(QStringLiteral("正在分析账龄，请稍候..."), this);
    const QString error = arap::RunAging(session, request(), [&](const QStringList& cells) {
        s.addItem(cells.join(QLatin1Char('\t')));
        if (++added % 200 == 0) {
            s.setRedraw(true);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            s.setRedraw(false);
        }
    }, wait.progress());
    s.setRedraw(true);
    ZorvGrid1->layoutColumns();
    CombItem->setEnabled(true);
    detail->setEnabled(true);
    currentRowChanged();
    if (!error.isEmpty()) SysMsgBox(error, mb::Exclamation);
    if (CTBCtrl1 && CTBCtrl1->isVisible()) Guarded(QStringLiteral("按钮"), [this] { CTBCtrl1->Redraw(); });
}

// 单据 opens a settled document: only on a document row of that layout.
void FrmYSSKFX2::currentRowChanged()
{
    const LedgerSheet& s = sheet();
    const int row = s.Row();
    const bool document = CombOut->currentText() == QStringLiteral("单据") && row >= 2 && row < s.rows()
                          && !s.text(row, 4).isEmpty() && !s.text(row, 3).isEmpty();
    button(QStringLiteral("TB_Detail"))->setEnabled(document);
    if (CTBCtrl1 && CTBCtrl1->isVisible()) Guarded(QStringLiteral("按钮"), [this] { CTBCtrl1->Redraw(); });
}

void FrmYSSKFX2::ColumnQuery(int col, bool& shown) const
{
    if (col >= 4 && col % 2 == 0 && sheet().cols() > 4 && sheet().colWidth(4) == 0) shown = false;
}

void FrmYSSKFX2::PrnSet(int iPrnType, LedgerSheet* grid, const QString& title)
{
    // 1. the caption.
    PrintCaption& head = globals().gPrnCaption;
    head.Caption = LabSum->text();
    head.ItemName1 = LblItem->text() + QStringLiteral("：");
    head.ItemStr1 = title.isEmpty() ? CombItem->currentText() : title;
    head.Exch = QStringLiteral("币种：") + LblExch->text();
    head.sDate = QStringLiteral("月份：") + LblPeriod->text();
    // 2. the template.
    const int tableNum = templateNum();
    const LedgerSheet& g = grid ? *grid : sheet();
    // 3. the fields of an output.
    if (iPrnType == 3) {
        auto failed = [](int rc) {
            if (rc == 0) return false;
            SysMsgBox(Error(rc, QStringLiteral("PrnSet"), QStringLiteral("输出格式设置错误（%1）").arg(rc)).description(),
                      mb::SystemModal);
            return true;
        };
        RTPrn1->objrtpBodyGrid = ToPrintTable(g);
        int shownCols = 0;
        for (int c = 0; c < g.cols(); ++c)
            if (g.colWidth(c) != 0) ++shownCols;
        if (failed(RTPrn1->rtpSetColFormat(-1, QString(), 10, shownCols))) return;
        const bool documents = tableNum == kDocumentTemplate;
        const int texts = documents ? 4 : 2;
        const int sizes[] = {20, 100, 20, 30};
        for (int c = 0; c < texts; ++c)
            if (failed(PrintGridCols(g, *RTPrn1, c, g.headText(0, c) + g.headText(1, c), 10, sizes[c]))) return;
        for (int c = texts; c < g.cols(); ++c)
            if (failed(PrintGridCols(g, *RTPrn1, c, documents ? QString() : PrintColTitle(g, c), 7, 0))) return;
    }
    // 4. print, preview or output.
    int rc = 0;
    PrintGridRt(this, g, tableNum, iPrnType, title.isEmpty(), rc);
}

void FrmYSSKFX2::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    const bool documents = CombOut->currentText() == QStringLiteral("单据");
    if (k == QLatin1String("tb_print")) {
        Guarded(QStringLiteral("打印"), [this] { PrnSet(1); });
    } else if (k == QLatin1String("tb_view")) {
        Guarded(QStringLiteral("预览"), [this] { PrnSet(2); });
    } else if (k == QLatin1String("tb_out")) {
        if (dataRows() > 0) Guarded(QStringLiteral("输出"), [this] { PrnSet(3); });
    } else if (k == QLatin1String("tb_query")) {
        FrmYSSKFX1::instance();
        FrmYSSKFX1::ShowDialog();
    } else if (k == QLatin1String("tb_detail")) {
        const LedgerSheet& s = sheet();
        const int row = s.Row();
        if (!documents || row < 2 || row >= s.rows() || s.text(row, 4).isEmpty() || !isSession()) return;
        Guarded(QStringLiteral("单据"), [&] {
            const Session session = CurrentSession();
            const QString type = session.pub ? session.pub->VouchType(s.text(row, 3), 1) : QString();
            DocumentViewer(session).ShowData(type, s.text(row, 4), m_sysId);
        });
    } else if (k == QLatin1String("tb_xx")) {
        if (StrMXXM == StrCXXM || documents) return;
        LedgerSheet& s = sheet();
        if (bMX) {
            for (int c : {0, 1}) s.setText(0, c, LblItem->text());
            bMX = false;
        } else {
            QString word = partnerWord(m_sysId);
            if (StrMXXM == QLatin1String("cInvCode")) word = QStringLiteral("产品");
            if (StrMXXM == QLatin1String("cPerson")) word = QStringLiteral("业务员");
            if (StrMXXM == QLatin1String("cDeptCode")) word = QStringLiteral("部门");
            for (int c : {0, 1}) s.setText(0, c, word);
            bMX = true;
        }
        CombItemClick();
    } else if (k == QLatin1String("tb_bl")) {
        if (documents) return;
        LedgerSheet& s = sheet();
        const bool shown = s.colWidth(5) != 0;
        for (int c = 5; c < s.cols(); c += 2) {
            s.setColWidth(c, shown ? 0 : 1000);
            s.setColWidth(c - 1, shown ? 2000 : 1000);
        }
        ZorvGrid1->layoutColumns();
    } else if (k == QLatin1String("tb_help")) {
        ShowHelp(this, property("HelpContextID").toLongLong());
    } else if (k == QLatin1String("tb_exit")) {
        close();
    }
}

void FrmYSSKFX2::keyPressEvent(QKeyEvent* event)
{
    if (!resultListKey(event, [this](const QString& k) { return button(k); }, [this](const QString& k) { ButtonClick(k); }, QStringLiteral("TB_Query")))
        QWidget::keyPressEvent(event);
}

bool FrmYSSKFX2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ZorvGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_P && key->modifiers() == Qt::ControlModifier) || key->key() == Qt::Key_F3) {
            keyPressEvent(key);
            return true;
        }
    }
    if ((watched == Toolbar1 || watched == CTBCtrl1) && event->type() == QEvent::MouseButtonPress) {
        BringFormToFront(this);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            if (frmMain* main = MainForm(); main && main->MnuTB) {
                const QList<QAction*> items = main->MnuTB->actions();
                const QList<QAction*> buttons = Toolbar1->actions();
                if (!items.isEmpty() && items.last()->isCheckable())
                    items.last()->setChecked(!buttons.isEmpty() && !buttons.first()->text().isEmpty()
                                             && Toolbar1->toolButtonStyle() != Qt::ToolButtonIconOnly);
                main->MnuTB->popup(mouse->globalPosition().toPoint());
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmYSSKFX2::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        Guarded(QStringLiteral("打印设置"), [this] {
            for (int t : {kAgeTemplate, kMonthTemplate, kDocumentTemplate}) PrnMargin().MarginSave(this, t);
        });
        if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kClaim);
        if (FrmYSSKFX1* dialog = FrmYSSKFX1::openInstance()) UnloadForm(dialog);
    }
    event->accept();
}

void RegisterRcptAgingWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("FrmYSSKFX1"), [](const WindowRequest& r) {
        FrmYSSKFX1* d = FrmYSSKFX1::instance();
        const QString target = r.members.value(QStringLiteral("SCXform")).toString();
        if (!target.isEmpty()) d->SCXform = target;
        return FrmYSSKFX1::ShowDialog();
    });
    registry.add(QStringLiteral("FrmYSSKFX2"), [](const WindowRequest& r) {
        ReleaseWindowClaim(r.claim);
        if (!FrmYSSKFX2::openInstance()) return 0;
        ActivateForm(QStringLiteral("FrmYSSKFX2"));
        return 1;
    });
}

}  // namespace arap
