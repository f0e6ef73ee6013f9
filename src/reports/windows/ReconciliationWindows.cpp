#include "reports/windows/ReconciliationWindows.h"

#include "ledgers/BalanceDir.h"
#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/db/Error.h"
#include "platform/db/SqlValue.h"
#include "platform/gl/ZzPub.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/print/PrintControl.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/Reconciliation.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/text/ByteText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/clsTask.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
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
#include <QSet>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <span>

namespace arap {

namespace {

const QString kClaim = QStringLiteral("060205");
const QString kAll = QStringLiteral("全部");
const QString kFormats[] = {QStringLiteral("金额式"), QStringLiteral("外币金额式"), QStringLiteral("数量金额式"),
                            QStringLiteral("数量外币式")};

QString sysIdNow() { return hasGlobals() && !globals().sysId.isEmpty() ? globals().sysId : QStringLiteral("AR"); }
QString partnerWord(const QString& sysId) { return sysId == QLatin1String("AP") ? QStringLiteral("供应商") : QStringLiteral("客户"); }
qint64 helpId(const QString& sysId) { return sysId == QLatin1String("AP") ? 98300002 : 98350002; }

// Which classes a format shows: local, foreign, quantity; none for an
// unknown format.
std::optional<std::array<bool, 3>> formatClasses(const QString& format)
{
    if (format == kFormats[0]) return std::array<bool, 3>{true, false, false};
    if (format == kFormats[1]) return std::array<bool, 3>{true, true, false};
    if (format == kFormats[2]) return std::array<bool, 3>{true, false, true};
    if (format == kFormats[3]) return std::array<bool, 3>{true, true, true};
    return std::nullopt;
}

// The class of a value column by its distance from the right edge: 0
// local, 1 foreign, 2 quantity.
int classOfDistance(int d) { return d % 3 == 1 ? 0 : d % 3 == 2 ? 1 : 2; }

bool sameQuantity(double a, double b, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::llround(a * scale) == std::llround(b * scale);
}

double rounded(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return double(std::llround(v * scale)) / scale;
}

int quantityDecimals() { return HasCurrentSession() ? CurrentSession().quantityDecimals : 2; }

QString quantityCell(double v)
{
    const int dec = quantityDecimals();
    return sameQuantity(v, 0, dec) ? QString() : FormatNum(v, dec, true);
}

// The pictures of the buttons.
const char* const kImages[][2] = {{"Print", "Print"}, {"Preview", "PrintView"}, {"Output", "Out"}, {"Find", "Find"},
                                  {"Detail", "XX"},   {"Bill", "Pz"},           {"Vouch", "Dj"},  {"Help", "Help"},
                                  {"Quit", "Quit"}};

void addButtons(QWidget* window, QToolBar*& bar, QHash<QString, QAction*>& buttons, std::span<const ToolBarButton> table,
                const std::function<void(const QString&)>& click)
{
    bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    buttons = AddToolBarButtons(bar, table, click);
    for (const auto& image : kImages) {
        QAction* a = buttons.value(QString::fromLatin1(image[0]).toLower());
        if (!a) continue;
        a->setProperty("imageKey", QLatin1String(image[1]));
        const QIcon icon = BigButtonBar::picture(window, QLatin1String(image[1]));
        if (!icon.isNull()) a->setIcon(icon);
    }
}

QLabel* newLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QComboBox* newList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumContentsLength(10);
    return c;
}

void fillFormats(QComboBox* out, bool foreign)
{
    out->clear();
    out->addItem(kFormats[0]);
    if (foreign) out->addItem(kFormats[1]);
    out->addItem(kFormats[2]);
    if (foreign) out->addItem(kFormats[3]);
    out->setCurrentIndex(0);
}

void fillBookFormats(QComboBox* out, const QString& account)
{
    const std::shared_ptr<ZzPub> zz = hasGlobals() ? globals().gZzPub : nullptr;
    out->clear();
    if (zz) FillBookTypeCombo(*zz, out, account);
    else out->addItem(kFormats[0]);
    out->setCurrentIndex(0);
}

QString localCurrency() { return HasCurrentSession() ? CurrentSession().localCurrency : QStringLiteral("人民币"); }

}  // namespace

void ClearDzTotals(DzTotals& t) { t = DzTotals(); }

void ApplyDzLayout(LedgerSheet& s, const DzGridLayout& l)
{
    s.setCols(l.cols);
    s.reset(2, 2, l.fixedCols);
    for (const DzGridLayout::Head& h : l.heads) {
        for (int r = h.row1; r <= h.row2; ++r)
            for (int c = h.col1; c <= h.col2; ++c) s.setText(r, c, h.text);
        if (h.row1 != h.row2 || h.col1 != h.col2) s.joinCells(h.row1, h.col1, h.row2, h.col2, true);
    }
    for (int c = 0; c < l.cols; ++c) s.setColumnLayout(c, l.widths.value(c), l.aligns.value(c));
}

// ---------------------------------------------------------------- frmDZTJ

frmDZTJ::frmDZTJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDZTJ"));
    setWindowTitle(QStringLiteral("对账条件"));
    m_sysId = sysIdNow();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", helpId(m_sysId));
    const QString word = partnerWord(m_sysId);

    auto* styleBox = new QGroupBox(QStringLiteral("对账方式"), this);
    optStyle1 = new QRadioButton(QStringLiteral("按") + word + QStringLiteral("+币种"), styleBox);
    optStyle1->setObjectName(QStringLiteral("optStyle1"));
    optStyle2 = new QRadioButton(QStringLiteral("按科目+") + word, styleBox);
    optStyle2->setObjectName(QStringLiteral("optStyle2"));
    auto* styleLayout = new QHBoxLayout(styleBox);
    styleLayout->addWidget(optStyle1);
    styleLayout->addWidget(optStyle2);

    auto* modeBox = new QGroupBox(this);
    optMon = new QRadioButton(QStringLiteral("月份"), modeBox);
    optMon->setObjectName(QStringLiteral("optMon"));
    optRq = new QRadioButton(QStringLiteral("日期"), modeBox);
    optRq->setObjectName(QStringLiteral("optRq"));
    cboMon1 = newList(modeBox, "cboMon1");
    cboMon2 = newList(modeBox, "cboMon2");
    txtDate1 = NewFilterBox("txtDate1", modeBox);
    txtDate2 = NewFilterBox("txtDate2", modeBox);
    cmdDate1 = NewReferButton("cmdDate1", modeBox);
    cmdDate2 = NewReferButton("cmdDate2", modeBox);
    auto* modeLayout = new QGridLayout(modeBox);
    modeLayout->addWidget(optMon, 0, 0);
    modeLayout->addWidget(cboMon1, 0, 1);
    modeLayout->addWidget(new QLabel(QStringLiteral("至"), modeBox), 0, 3);
    modeLayout->addWidget(cboMon2, 0, 4);
    modeLayout->addWidget(optRq, 1, 0);
    modeLayout->addWidget(txtDate1, 1, 1);
    modeLayout->addWidget(cmdDate1, 1, 2);
    modeLayout->addWidget(new QLabel(QStringLiteral("至"), modeBox), 1, 3);
    modeLayout->addWidget(txtDate2, 1, 4);
    modeLayout->addWidget(cmdDate2, 1, 5);

    auto* fields = new QGridLayout;
    Lblkm = newLabel(this, "Lblkm", QStringLiteral("对账科目"));
    cboKm = newList(this, "cboKm");
    lblDw = newLabel(this, "lblDw", word);
    txtDwCode1 = NewFilterBox("txtDwCode1", this);
    txtDwCode2 = NewFilterBox("txtDwCode2", this);
    cmdDw1 = NewReferButton("cmdDw1", this);
    cmdDw2 = NewReferButton("cmdDw2", this);
    cboExch = newList(this, "cboExch");
    fields->addWidget(Lblkm, 0, 0);
    fields->addWidget(cboKm, 0, 1, 1, 5);
    fields->addWidget(lblDw, 1, 0);
    fields->addWidget(txtDwCode1, 1, 1);
    fields->addWidget(cmdDw1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("至"), this), 1, 3);
    fields->addWidget(txtDwCode2, 1, 4);
    fields->addWidget(cmdDw2, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("币种"), this), 2, 0);
    fields->addWidget(cboExch, 2, 1);
    chkWzd = NewFilterCheck("chkWzd", "包含未制单记录", this);
    chkSum = NewFilterCheck("chkSum", "显示小计行", this);
    chkNoBalance = NewFilterCheck("chkNoBalance", "只显示不平的记录", this);
    cmdOK = new QPushButton(QStringLiteral("确 认"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取 消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* checks = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{chkWzd, chkSum, chkNoBalance}) checks->addWidget(w);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(styleBox);
    layout->addWidget(modeBox);
    layout->addLayout(fields);
    layout->addLayout(checks);
    layout->addLayout(buttons);

    // Lists.
    Session s;
    const bool session = HasCurrentSession();
    if (session) s = CurrentSession();
    int first = 1;
    int loginPeriod = 1;
    QDate glStart;
    if (session && s.sysInfo) {
        first = std::max(1, s.sysInfo->FirstPeriod());
        glStart = s.sysInfo->StartDate(QStringLiteral("GL"));
        loginPeriod = s.sysInfo->LoginPeriod();
    } else if (session) {
        loginPeriod = s.calendar.periodOf(s.loginDate);
    }
    if (session && glStart.isValid() && glStart.year() == s.calendar.year()) {
        const int glMonth = s.calendar.periodOf(glStart);
        if (glMonth > first) first = glMonth;
    }
    m_firstMonth = std::min(first, 12);
    const int year = session ? s.calendar.year() : QDate::currentDate().year();
    for (int m = m_firstMonth; m <= 12; ++m) {
        const QString text = QStringLiteral("%1.%2").arg(year).arg(m, 2, 10, QLatin1Char('0'));
        cboMon1->addItem(text);
        cboMon2->addItem(text);
    }
    const int at = loginPeriod < m_firstMonth ? 0 : loginPeriod - m_firstMonth;
    cboMon1->setCurrentIndex(std::min(at, cboMon1->count() - 1));
    cboMon2->setCurrentIndex(cboMon1->currentIndex());
    if (session) {
        Guarded(QStringLiteral("科目"), [&] { FillArApKmCombo(s, cboKm, true); });
        cboExch->addItem(kAll);
        if (s.pub) Guarded(QStringLiteral("币种"), [&] { cboExch->addItems(s.pub->CurrencyNames()); });
    } else {
        cboExch->addItem(kAll);
    }
    cboExch->setCurrentIndex(0);

    connect(cboMon1, &QComboBox::activated, this, [this](int) { cboMon1Click(); });
    connect(cboMon2, &QComboBox::activated, this, [this](int) { cboMon2Click(); });
    connect(optMon, &QRadioButton::clicked, this, [this] { optMonClick(); });
    connect(optRq, &QRadioButton::clicked, this, [this] { optRqClick(); });
    connect(optStyle1, &QRadioButton::clicked, this, [this] { optStyle1Click(); });
    connect(optStyle2, &QRadioButton::clicked, this, [this] { optStyle2Click(); });
    connect(cboKm, &QComboBox::activated, this, [this](int) { cboKmClick(); });
    connect(cboExch, &QComboBox::activated, this, [this](int) { cboExchClick(); });
    connect(cmdDate1, &QToolButton::clicked, this, [this] { ReferDate(txtDate1); });
    connect(cmdDate2, &QToolButton::clicked, this, [this] { ReferDate(txtDate2); });
    const int referKind = m_sysId == QLatin1String("AP") ? kReferVendors : kReferCustomers;
    connect(cmdDw1, &QToolButton::clicked, this, [this, referKind] { ReferArchiveBox(txtDwCode1, referKind); });
    connect(cmdDw2, &QToolButton::clicked, this, [this, referKind] { ReferArchiveBox(txtDwCode2, referKind); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    for (QLineEdit* e : {txtDate1, txtDate2, txtDwCode1, txtDwCode2}) e->installEventFilter(this);

    optStyle1->setChecked(true);
    optStyle1Click();
    optMon->setChecked(true);
    optMonClick();
}

frmDZTJ* frmDZTJ::openInstance() { return qobject_cast<frmDZTJ*>(FindForm(QStringLiteral("frmDZTJ"))); }

frmDZTJ* frmDZTJ::instance()
{
    if (frmDZTJ* open = openInstance()) return open;
    auto* d = new frmDZTJ();
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(d);
    return d;
}

bool frmDZTJ::eventFilter(QObject* watched, QEvent* event)
{
    if (PressButtonOnF2(watched, event, {{txtDate1, cmdDate1}, {txtDate2, cmdDate2}, {txtDwCode1, cmdDw1}, {txtDwCode2, cmdDw2}}))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmDZTJ::cboMon1Click()
{
    if (!HasCurrentSession() || cboMon1->currentIndex() < 0) return;
    const Session s = CurrentSession();
    if (!s.pub) return;
    QDate d = s.pub->PeriodFirstDate(periodOf(cboMon1->currentIndex()));
    const QDate enable = s.sysInfo ? s.sysInfo->StartDate(QStringLiteral("GL")) : QDate();
    if (enable.isValid() && enable > d) d = enable;
    txtDate1->setText(d.toString(QStringLiteral("yyyy-MM-dd")));
    if (cboMon2->currentIndex() < cboMon1->currentIndex()) {
        cboMon2->setCurrentIndex(cboMon1->currentIndex());
        cboMon2Click();
    }
}

void frmDZTJ::cboMon2Click()
{
    if (!HasCurrentSession() || cboMon2->currentIndex() < 0) return;
    const Session s = CurrentSession();
    if (!s.pub) return;
    txtDate2->setText(s.pub->PeriodLastDate(periodOf(cboMon2->currentIndex())).toString(QStringLiteral("yyyy-MM-dd")));
    if (cboMon2->currentIndex() < cboMon1->currentIndex()) {
        cboMon1->setCurrentIndex(cboMon2->currentIndex());
        cboMon1Click();
    }
}

void frmDZTJ::optMonClick()
{
    try {
        cboMon1Click();
        cboMon2Click();
    } catch (const std::exception&) {
    }
    cboMon1->setEnabled(true);
    cboMon2->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{txtDate1, txtDate2, cmdDate1, cmdDate2}) w->setEnabled(false);
}

void frmDZTJ::optRqClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{txtDate1, txtDate2, cmdDate1, cmdDate2}) w->setEnabled(true);
}

void frmDZTJ::optStyle1Click()
{
    Lblkm->setVisible(false);
    cboKm->setVisible(false);
    cboExch->setEnabled(true);
    chkSum->setEnabled(true);
}

void frmDZTJ::optStyle2Click()
{
    Lblkm->setVisible(true);
    cboKm->setVisible(true);
    cboExch->setEnabled(false);
    chkSum->setChecked(false);
    chkSum->setEnabled(false);
    cboKmClick();
}

void frmDZTJ::cboKmClick()
{
    if (!optStyle2->isChecked() || !HasCurrentSession()) return;
    const Session s = CurrentSession();
    if (!s.pub) return;
    const QString currency = AccountProperty(s.pub->conn(), GetCodePart(cboKm->currentText()), 3).trimmed();
    const int at = cboExch->findText(currency.isEmpty() ? s.localCurrency : currency);
    // An account whose currency is not listed shows "全部".
    cboExch->setCurrentIndex(at >= 0 ? at : 0);
}

void frmDZTJ::cboExchClick()
{
    if (!optStyle1->isChecked()) return;
    if (cboExch->currentIndex() > 0) {
        chkSum->setChecked(false);
        chkSum->setEnabled(false);
    } else {
        chkSum->setEnabled(true);
    }
}

bool frmDZTJ::refuse(const QString& text, QWidget* focus)
{
    SysMsgBox(text, mb::Information);
    if (focus && focus->isEnabled()) focus->setFocus();
    return false;
}

bool frmDZTJ::cmdOKClick()
{
    const Session s = CurrentSession();
    const QDate enable = s.sysInfo ? s.sysInfo->StartDate(QStringLiteral("GL")) : QDate();
    auto inYear = [&](const QDate& d) { return s.pub ? s.pub->DateToPeriod(d) > 0 : s.calendar.periodOf(d) > 0; };
    // 1. - 4. the start date.
    if (txtDate1->text().trimmed().isEmpty()) return refuse(QStringLiteral("请输入对账开始日期！"), txtDate1);
    const QString start = CheckDateText(txtDate1->text(), false);
    if (start.isEmpty()) return refuse(QStringLiteral("日期非法！"), txtDate1);
    txtDate1->setText(start);
    const QDate d1 = dateFromText(QString(start).replace(QLatin1Char('/'), QLatin1Char('-')));
    if (enable.isValid() && d1 < enable)
        return refuse(QStringLiteral("对账开始日期必须大于等于总账系统启用日期[") + enable.toString(QStringLiteral("yyyy-MM-dd"))
                          + QStringLiteral("]！"),
                      txtDate1);
    if (!inYear(d1)) return refuse(QStringLiteral("对账开始日期必须在本会计年度内！"), txtDate1);
    // 5. - 7. the end date.
    if (txtDate2->text().trimmed().isEmpty()) return refuse(QStringLiteral("请输入对账截止日期！"), txtDate2);
    const QString end = CheckDateText(txtDate2->text(), false);
    if (end.isEmpty()) return refuse(QStringLiteral("日期非法！"), txtDate2);
    txtDate2->setText(end);
    const QDate d2 = dateFromText(QString(end).replace(QLatin1Char('/'), QLatin1Char('-')));
    if (optRq->isChecked()) {
        if (d2 < d1) return refuse(QStringLiteral("日期范围不正确！"), txtDate2);
        if (!inYear(d2)) return refuse(QStringLiteral("对账截止日期必须在本会计年度内！"), txtDate2);
    }
    // 8. the partners.
    for (QLineEdit* box : {txtDwCode1, txtDwCode2}) {
        if (box->text().trimmed().isEmpty()) continue;
        const QString code = s.pub ? s.pub->CodeName(PubSvc::Archive::Unit, box->text().trimmed(), PubSvc::kToCode) : QString();
        if (code.isEmpty()) return refuse(partnerWord(m_sysId) + QStringLiteral("非法！"), box);
        box->setText(code);
    }
    // 9. the claim, released and taken again.
    clsTask task;
    task.TaskEnd(m_sysId + kClaim);
    if (!task.TaskBegin(m_sysId + kClaim)) return false;
    // 10. the request.
    hide();
    const bool byAccount = optStyle2->isChecked();
    m_request = SetDzAttributes(QString(), {{QStringLiteral("style"), byAccount ? QStringLiteral("1") : QStringLiteral("0")},
                                            {QStringLiteral("ccode"), byAccount ? GetCodePart(cboKm->currentText()) : QString()},
                                            {QStringLiteral("cexch_name"), cboExch->currentIndex() > 0 ? cboExch->currentText() : QString()},
                                            {QStringLiteral("startdate"), start},
                                            {QStringLiteral("enddate"), end},
                                            {QStringLiteral("cdwcode1"), txtDwCode1->text().trimmed()},
                                            {QStringLiteral("cdwcode2"), txtDwCode2->text().trimmed()},
                                            {QStringLiteral("bnobal"), chkNoBalance->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
                                            {QStringLiteral("binc"), chkWzd->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}});
    frmDZ* result = frmDZ::instance();
    result->sXml = m_request;
    // 13. before the run, so the shown window carries its dates.
    result->LblPeriod->setText(start + QStringLiteral("至") + end);
    if (byAccount) {
        // 11. the account list; its change runs the reconciliation.
        result->CombItem->clear();
        for (int i = 0; i < cboKm->count(); ++i) result->CombItem->addItem(cboKm->itemText(i));
        result->LabItem->setVisible(true);
        result->CombItem->setVisible(true);
        ClickEntry(result->CombItem, cboKm->currentIndex());
    } else {
        // 12. the formats and the run.
        result->LabItem->setVisible(false);
        result->CombItem->setVisible(false);
        fillFormats(result->CombOut, cboExch->currentText() != s.localCurrency);
        result->Run();
    }
    return true;
}

void frmDZTJ::cmdCancelClick()
{
    if (ActivateForm(QStringLiteral("frmDZ"))) hide();
    else close();
}

// ------------------------------------------------------------------ frmDZ

namespace {

const ToolBarButton kDzButtons[] = {{"Print", "打印"}, {"Preview", "预览"}, {"Output", "输出"}, {"", ""},
                                    {"Find", "查询"},  {"Detail", "详细"},  {"", ""},       {"Help", "帮助"},
                                    {"Quit", "退出"}};

}  // namespace

frmDZ::frmDZ(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDZ"));
    setWindowTitle(QStringLiteral("对账结果"));
    m_sysId = sysIdNow();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", helpId(m_sysId));
    addButtons(this, Toolbar1, m_buttons, kDzButtons, [this](const QString& key) { ButtonClick(key); });

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    LabSum = newLabel(panel, "LabSum", QStringLiteral("与总账对账结果"));
    LabSum->setFont(QFont(QStringLiteral("宋体"), 14));
    LabSum->setAlignment(Qt::AlignCenter);
    LblCaption = newLabel(panel, "LblCaption", QString());
    LabItem = newLabel(panel, "LabItem", QStringLiteral("科目"));
    CombItem = newList(panel, "CombItem");
    CombItem->setMinimumContentsLength(16);
    CombOut = newList(panel, "CombOut");
    lblColor = newLabel(panel, "lblColor", QString());
    lblColor->setFixedSize(24, 14);
    lblColor->setAutoFillBackground(true);
    QPalette legend = lblColor->palette();
    legend.setColor(QPalette::Window, QColor::fromRgb(kDzUnbalanced));
    lblColor->setPalette(legend);
    lblColor->setFrameShape(QFrame::Box);
    lblSign = newLabel(panel, "lblSign", QStringLiteral("对账不平"));
    LabPeriod = newLabel(panel, "LabPeriod", QStringLiteral("日期:"));
    LblPeriod = newLabel(panel, "LblPeriod", QString());
    auto* top = new QHBoxLayout;
    top->addWidget(LblCaption);
    top->addStretch(1);
    top->addWidget(LabSum);
    top->addStretch(1);
    top->addWidget(lblColor);
    top->addWidget(lblSign);
    top->addWidget(CombOut);
    auto* second = new QHBoxLayout;
    second->addWidget(LabItem);
    second->addWidget(CombItem);
    second->addStretch(1);
    second->addWidget(LabPeriod);
    second->addWidget(LblPeriod);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->addLayout(top);
    panelLayout->addLayout(second);

    ZorvGrid1 = new ZorvGridSP(this);
    ZorvGrid1->setObjectName(QStringLiteral("ZorvGrid1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(panel);
    layout->addWidget(ZorvGrid1, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    TBReDraw();
    connect(ZorvGrid1, &ZorvGridSP::dblClick, this, [this](int row) { Drill(row); });
    connect(ZorvGrid1, &ZorvGridSP::columnWidthQuery, this,
            [this](int col, bool& allowed) { allowed = ColWidthAllowed(col); }, Qt::DirectConnection);
    connect(CombItem, &QComboBox::activated, this, [this](int) { CombItem_Click(); });
    connect(CombOut, &QComboBox::activated, this, [this](int) { CombOut_Click(); });
    Guarded(QStringLiteral("装入"), [this] {
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(m_sysId == QLatin1String("AP") ? QStringLiteral("rpt_AP_DZWithGL") : QStringLiteral("rpt_AR_DZWithGL"),
                               *globals().gLogin, Toolbar1);
        CTBCtrl1->Redraw();
    });
}

frmDZ::~frmDZ() = default;

frmDZ* frmDZ::openInstance() { return qobject_cast<frmDZ*>(FindForm(QStringLiteral("frmDZ"))); }

frmDZ* frmDZ::instance()
{
    if (frmDZ* open = openInstance()) return open;
    auto* w = new frmDZ();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

LedgerSheet& frmDZ::sheet() const { return ZorvGrid1->sheet(); }

void frmDZ::TBReDraw()
{
    for (const ToolBarButton& b : kDzButtons)
        if (*b.caption) button(QLatin1String(b.key))->setToolTip(QString::fromUtf8(b.caption));
}

void frmDZ::Form_Resize()
{
    Guarded(QStringLiteral("布局"), [this] {
        CTBCtrl1->followBigButtonItem(BigButtonTicked());
        CTBCtrl1->arrange();
    });
}

print::PrintControl& frmDZ::PrintControl1()
{
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_Dz_")));
    }
    return *m_print;
}

bool frmDZ::isHiddenInOpening(int col) const
{
    // The opening, debit and credit triples of the side, the general
    // ledger and the differences: the closing figures alone stay.
    if (!m_opening || col < m_lead) return false;
    return ((col - m_lead) / 3) % 4 != 3;
}

int frmDZ::formatShows(int col) const
{
    const auto classes = formatClasses(CombOut->currentText());
    if (!classes) return -1;
    return (*classes)[classOfDistance(sheet().cols() - col)] ? 1 : 0;
}

void frmDZ::CombOut_Click()
{
    LedgerSheet& s = sheet();
    s.setRedraw(false);
    const auto classes = formatClasses(CombOut->currentText());
    for (int c = m_lead; c < s.cols(); ++c) {
        if (classes) s.setColwidth(c, (*classes)[classOfDistance(s.cols() - c)] ? 1500 : 0);
        if (isHiddenInOpening(c)) s.setColwidth(c, 0);
    }
    s.setRedraw(true);
    ZorvGrid1->layoutColumns();
    // The general ledger's closing balance and the closing difference are
    // what the accountant reads first: the grid opens scrolled to its
    // right end, the difference's closing balance the last in view.
    if (!m_opening) ZorvGrid1->scrollToColumn(s.cols() - 1);
}

bool frmDZ::ColWidthAllowed(int col) const
{
    const frmDZTJ* dialog = frmDZTJ::openInstance();
    const bool byPartner = !dialog || dialog->optStyle1->isChecked();
    if (col < (byPartner ? 3 : 2)) return true;
    if (isHiddenInOpening(col)) return false;
    if (col < m_lead) return true;
    return formatShows(col) != 0;
}

bool frmDZ::unbalanced(const DzTotals& t, bool byAccount) const
{
    const int dec = quantityDecimals();
    auto differs = [&](int a, int b, bool foreign, bool quantity) {
        if (t.l[a] != t.l[b]) return true;
        if (foreign && t.f[a] != t.f[b]) return true;
        if (quantity && !sameQuantity(t.s[a], t.s[b], dec)) return true;
        return false;
    };
    const bool quantity = byAccount && m_quantity;
    if (!m_opening && (differs(DzTotals::DA, DzTotals::jf, m_foreign, quantity) || differs(DzTotals::CA, DzTotals::df, m_foreign, quantity)))
        return true;
    return differs(DzTotals::EA, DzTotals::qm, m_foreign, quantity);
}

QString frmDZ::rowText(const QStringList& leading, const DzTotals& t) const
{
    QStringList cells = leading;
    auto triple = [&](double q, Money f, Money l) {
        cells << quantityCell(q) << AmountCell(f) << AmountCell(l);
    };
    for (int g : {int(DzTotals::BA), int(DzTotals::DA), int(DzTotals::CA), int(DzTotals::EA)}) triple(t.s[g], t.f[g], t.l[g]);
    for (int g : {int(DzTotals::qc), int(DzTotals::jf), int(DzTotals::df), int(DzTotals::qm)}) triple(t.s[g], t.f[g], t.l[g]);
    const std::pair<int, int> pairs[] = {{DzTotals::BA, DzTotals::qc}, {DzTotals::DA, DzTotals::jf}, {DzTotals::CA, DzTotals::df},
                                         {DzTotals::EA, DzTotals::qm}};
    for (const auto& [a, b] : pairs) triple(t.s[a] - t.s[b], t.f[a] - t.f[b], t.l[a] - t.l[b]);
    return cells.join(QLatin1Char('\t'));
}

bool frmDZ::Run()
{
    QCoreApplication::processEvents();
    const Session s = CurrentSession();
    RecordSet rs;
    QString request = sXml;
    const QString error = DzQuery(s, request, rs);
    if (!error.isEmpty()) {
        SysMsgBox(error, mb::Critical);
        // A failed run gives the claim back at once.
        clsTask().TaskEnd(m_sysId + kClaim);
        return false;
    }
    sXml = request;
    // 2. the flags.
    m_style = DzAttribute(sXml, QStringLiteral("style")) == QLatin1String("1") ? 1 : 0;
    m_foreign = s.localCurrency != DzAttribute(sXml, QStringLiteral("cexch_name"));
    if (m_style == 1) m_quantity = !DzAttribute(sXml, QStringLiteral("cmeasure")).isEmpty();
    m_dept = DzAttribute(sXml, QStringLiteral("bdept")) == QLatin1String("1");
    m_item = DzAttribute(sXml, QStringLiteral("bitem")) == QLatin1String("1");
    m_opening = DzAttribute(sXml, QStringLiteral("bfirst")) == QLatin1String("1");
    const bool noBalanced = DzAttribute(sXml, QStringLiteral("bnobal")) == QLatin1String("1");
    // 3. opening mode.
    if (m_opening) {
        for (const char* key : {"Find", "Detail"})
            if (QAction* a = button(QLatin1String(key))) a->setVisible(false);
        if (!BigButtonTicked()) CTBCtrl1->Redraw();
    }
    // 4. the layout.
    const DzGridLayout layout = DzLayout(s, sXml);
    m_lead = layout.cols - 36;
    LedgerSheet& grid = sheet();
    grid.setRedraw(false);
    ApplyDzLayout(grid, layout);
    CombOut_Click();
    grid.setRedraw(false);
    Toolbar1->setEnabled(false);

    const frmDZTJ* dialog = frmDZTJ::openInstance();
    const bool byAccount = dialog && dialog->optStyle2->isChecked();
    const bool subtotals = dialog && dialog->chkSum->isChecked();
    const bool allCurrencies = !dialog || dialog->cboExch->currentIndex() <= 0;
    const bool showSubtotal = subtotals && ((m_style == 0 && allCurrencies) || (m_style == 1 && (m_dept || m_item)));
    const int dec = s.quantityDecimals;

    // A sum over rows of several currencies has no foreign amount.
    auto add = [&](const QStringList& leading, const DzTotals& t, bool mixed = false) {
        const bool off = unbalanced(t, byAccount);
        QStringList cells = rowText(leading, t).split(QLatin1Char('\t'));
        if (mixed)
            for (int c = m_lead + 1; c < cells.size(); c += 3) cells[c].clear();
        grid.addItem(cells.join(QLatin1Char('\t')), off ? kDzUnbalanced : kDzBalanced);
    };
    QSet<QString> partnerCurrencies, totalCurrencies;
    auto addInto = [](DzTotals& to, const DzTotals& from) {
        for (int i = 0; i < 8; ++i) {
            to.s[i] += from.s[i];
            to.f[i] += from.f[i];
            to.l[i] += from.l[i];
        }
    };
    DzTotals current, partner, total;
    QString openCode, openName, openAbbr;
    bool any = false;
    auto closePartner = [&] {
        LblCaption->setText(QStringLiteral("正在处理[") + openName + QStringLiteral("]的数据"));
        QCoreApplication::processEvents();
        addInto(total, partner);
        QStringList leading{openCode, openName, openAbbr};
        if (m_dept || m_item) leading << QString() << QStringLiteral("  小计");
        if (m_style == 0) leading << QStringLiteral("  小计");
        if ((!noBalanced || unbalanced(partner, byAccount)) && showSubtotal) add(leading, partner, partnerCurrencies.size() > 1);
        ClearDzTotals(partner);
        partnerCurrencies.clear();
    };
    static const char* const groups[] = {"BA", "DA", "CA", "qc", "jf", "df", "EA", "qm"};
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString code = rs[QStringLiteral("WLCode")].toString();
        if (any && code != openCode) closePartner();
        any = true;
        openCode = code;
        openName = rs[QStringLiteral("WLName")].toString();
        openAbbr = rs[QStringLiteral("WLAbbName")].toString();
        for (int g = 0; g < 8; ++g) {
            const QString name = QLatin1String(groups[g]);
            const double q = rs[name + QStringLiteral("_s")].toDouble();
            current.s[g] = (g == DzTotals::EA || g == DzTotals::qm) ? q : rounded(q, dec);
            current.f[g] = rs[name + QStringLiteral("_f")].toMoney();
            current.l[g] = rs[name].toMoney();
        }
        QStringList leading{openCode, openName, openAbbr};
        if (m_dept || m_item) leading << rs[QStringLiteral("FZcode")].toString() << rs[QStringLiteral("FZName")].toString();
        if (m_style == 0) leading << rs[QStringLiteral("cExch_Name")].toString();
        if (!noBalanced || unbalanced(current, byAccount)) {
            add(leading, current);
            addInto(partner, current);
            if (m_style == 0) {
                partnerCurrencies.insert(rs[QStringLiteral("cExch_Name")].toString());
                totalCurrencies.insert(rs[QStringLiteral("cExch_Name")].toString());
            }
        }
    }
    if (any) closePartner();
    if (any) {
        QStringList leading{QString(), QStringLiteral("  合计"), QString()};
        if (m_dept || m_item) leading << QString() << QString();
        if (m_style == 0) leading << QString();
        add(leading, total, totalCurrencies.size() > 1);
    }
    LblCaption->clear();
    grid.setRedraw(true);
    if (grid.rows() > 2) grid.setRow(2);
    Toolbar1->setEnabled(true);
    ZorvGrid1->layoutColumns();
    if (!isVisible()) {
        ShowModeless(this);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    raise();
    return false;
}

void frmDZ::CombItem_Click()
{
    const QString code = GetItemCode(CombItem->currentText()).isEmpty() ? GetCodePart(CombItem->currentText())
                                                                        : GetItemCode(CombItem->currentText());
    fillBookFormats(CombOut, code);
    sXml = SetDzAttributes(sXml, {{QStringLiteral("ccode"), code}});
    CombItem->setEnabled(false);
    Run();
    CombItem->setEnabled(true);
}

void frmDZ::Drill(int row)
{
    LedgerSheet& grid = sheet();
    if (row < 0) row = grid.Row();
    // 1. nothing in opening mode, on a header row or on the total row.
    if (m_opening || row < 2 || row >= grid.rows()) return;
    const QStringList cells = grid.rowCells(row);
    if (cells.value(0).isEmpty()) return;
    // 2. the request of the row.
    QString copy = SetDzAttributes(sXml, {{QStringLiteral("cwlcode"), cells.value(0)}, {QStringLiteral("cwlname"), cells.value(1)}});
    auto detail = std::make_unique<frmDzDetail>();
    QString currency;
    // 3. the account or the currency.
    if (m_style == 1) {
        detail->Lblkm->setText(QStringLiteral("科目：") + DzAttribute(sXml, QStringLiteral("ccode")));
        currency = DzAttribute(sXml, QStringLiteral("cexch_name"));
    } else {
        detail->Lblkm->clear();
        const QString cell = cells.value(m_lead - 1).trimmed();
        const Session s = CurrentSession();
        currency = cell == s.localCurrency ? cell
                   : s.pub                 ? s.pub->CodeName(PubSvc::Archive::Currency, cell, PubSvc::kCodeToName)
                                           : QString();
        if (currency.isEmpty()) return;
        copy = SetDzAttributes(copy, {{QStringLiteral("cexch_name"), currency}});
    }
    detail->lblFz->setText(QStringLiteral("币种：") + currency);
    // 4. - 5. the partner and the run.
    detail->lblWL->setText(partnerWord(m_sysId) + QStringLiteral("：") + cells.value(1));
    detail->sXml = copy;
    detail->Run();
    // 6. its formats.
    if (m_style == 1) fillBookFormats(detail->CombOut, DzAttribute(sXml, QStringLiteral("ccode")));
    else fillFormats(detail->CombOut, currency != localCurrency());
    detail->CombOut_Click();
    // 7. an empty detail closes; the row's colour says why.
    if (detail->dataRows() == 0) {
        if (grid.rowBackColour(row) == kDzUnbalanced)
            SysMsgBox(QStringLiteral("由于录入的期初数据或制单时改变了分录方向等造成对账不平，无法展开成详细。"), mb::Information);
        return;
    }
    ShowModal(detail.get());
}

void frmDZ::printGrid(int mode)
{
    const QString header = QStringLiteral("<表头><字段 名字='科目：' 关键字='科目：' 对齐方式='左' 左顶点='0,200' 宽='800' 高='100'>")
                           + (m_style == 1 ? CombItem->currentText().toHtmlEscaped() : QString())
                           + QStringLiteral("</字段><字段 名字='日期：' 对齐方式='左' 左顶点='800,200' 宽='800' 高='100'>")
                           + LblPeriod->text().toHtmlEscaped() + QStringLiteral("</字段></表头>");
    PrintGrid(mode, sheet(), PrintControl1(), LabSum->text(), this, QVariant(), QVariant(),
              LoadPrnFormat(PrnModuleId(QStringLiteral("_Dz_"))), header);
}

void frmDZ::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("print")) Guarded(QStringLiteral("打印"), [this] { printGrid(0); });
    else if (k == QLatin1String("preview")) Guarded(QStringLiteral("预览"), [this] { printGrid(1); });
    else if (k == QLatin1String("output")) Guarded(QStringLiteral("输出"), [this] { printGrid(2); });
    else if (k == QLatin1String("find")) ShowModal(frmDZTJ::instance());
    else if (k == QLatin1String("detail")) Drill();
    else if (k == QLatin1String("help")) ShowHelp(this, property("HelpContextID").toLongLong());
    else if (k == QLatin1String("quit")) close();
}

void frmDZ::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kClaim);
        if (frmDZTJ* dialog = frmDZTJ::openInstance()) UnloadForm(dialog);
    }
    QWidget::closeEvent(event);
}

// ------------------------------------------------------------ frmDzDetail

namespace {

const ToolBarButton kDetailButtons[] = {{"Print", "打印"}, {"Preview", "预览"}, {"Output", "输出"}, {"", ""},
                                        {"Bill", "凭证"},  {"Vouch", "单据"},   {"", ""},       {"Help", "帮助"},
                                        {"Quit", "退出"}};

}  // namespace

frmDzDetail::frmDzDetail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDzDetail"));
    setWindowTitle(QStringLiteral("对账明细"));
    m_sysId = sysIdNow();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", helpId(m_sysId));
    addButtons(this, Toolbar1, m_buttons, kDetailButtons, [this](const QString& key) { ButtonClick(key); });
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    LabSum = newLabel(panel, "LabSum", QStringLiteral("对账不平的明细记录"));
    LabSum->setFont(QFont(QStringLiteral("宋体"), 14));
    LabSum->setAlignment(Qt::AlignCenter);
    lblWL = newLabel(panel, "lblWL", partnerWord(m_sysId) + QStringLiteral("："));
    lblFz = newLabel(panel, "lblFz", QStringLiteral("币种："));
    Lblkm = newLabel(panel, "Lblkm", QStringLiteral("科目:"));
    LblCaption = newLabel(panel, "LblCaption", QString());
    CombOut = newList(panel, "CombOut");
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(LabSum);
    top->addStretch(1);
    top->addWidget(CombOut);
    auto* second = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{lblWL, lblFz, Lblkm, LblCaption}) second->addWidget(w);
    second->addStretch(1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(top);
    panelLayout->addLayout(second);
    ZorvGrid1 = new ZorvGridSP(this);
    ZorvGrid1->setObjectName(QStringLiteral("ZorvGrid1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(panel);
    layout->addWidget(ZorvGrid1, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    TBReDraw();
    connect(ZorvGrid1, &ZorvGridSP::dblClick, this, [this](int row) {
        if (sheet().text(row, 3).isEmpty()) DocumentDrill(row);
        else VoucherDrill(row);
    });
    connect(ZorvGrid1, &ZorvGridSP::columnWidthQuery, this,
            [this](int col, bool& allowed) { allowed = ColWidthAllowed(col, allowed); }, Qt::DirectConnection);
    connect(CombOut, &QComboBox::activated, this, [this](int) { CombOut_Click(); });
    resize(900, 560);
}

frmDzDetail::~frmDzDetail() = default;

LedgerSheet& frmDzDetail::sheet() const { return ZorvGrid1->sheet(); }
int frmDzDetail::dataRows() const { return std::max(0, sheet().rows() - 2); }

void frmDzDetail::TBReDraw()
{
    const std::pair<const char*, const char*> tips[] = {{"Print", "打印"},     {"Preview", "预览"}, {"Output", "输出"},
                                                        {"Bill", "联查凭证"}, {"Vouch", "联查单据"}, {"Help", "帮助"},
                                                        {"Quit", "退出"}};
    for (const auto& [key, tip] : tips)
        if (QAction* a = button(QLatin1String(key))) a->setToolTip(QString::fromUtf8(tip));
}

print::PrintControl& frmDzDetail::PrintControl1()
{
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_Dzmx_")));
    }
    return *m_print;
}

bool frmDzDetail::Run()
{
    const Session s = CurrentSession();
    RecordSet rs;
    const QString error = DzDetailQuery(s, sXml, rs);
    if (!error.isEmpty()) {
        SysMsgBox(error, mb::Critical);
        return false;
    }
    m_style = DzAttribute(sXml, QStringLiteral("style")) == QLatin1String("1") ? 1 : 0;
    LedgerSheet& grid = sheet();
    grid.setRedraw(false);
    ApplyDzLayout(grid, DzDetailLayout(s, sXml));
    setWindowState(windowState() | Qt::WindowMaximized);
    CombOut_Click();
    grid.setRedraw(false);
    const int dec = s.quantityDecimals;
    const int cols = grid.cols();
    DzTotals run;
    auto sumRow = [&](const QString& label) {
        QStringList cells{QStringLiteral("合计")};
        for (int i = 0; i < (m_style == 0 ? 5 : 4); ++i) cells << QString();
        cells << quantityCell(run.s[DzTotals::jf]) << AmountCell(run.f[DzTotals::jf]) << AmountCell(run.l[DzTotals::jf])
              << quantityCell(run.s[DzTotals::df]) << AmountCell(run.f[DzTotals::df]) << AmountCell(run.l[DzTotals::df])
              << label << QString();
        grid.addItem(cells.join(QLatin1Char('\t')));
    };
    bool hadVoucher = false;
    bool any = false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const int no = rs[QStringLiteral("ino_id")].toInt();
        if (grid.rows() > 2 && no != 0 && !hadVoucher) {
            sumRow(QStringLiteral("未制凭证"));
            ClearDzTotals(run);
            grid.addItem(QStringList(cols, QString()).join(QLatin1Char('\t')), kDzRunBreak);
        }
        hadVoucher = no != 0;
        any = true;
        const QString date = rs[QStringLiteral("dbill_date")].toString().left(10);
        QStringList cells{date, rs[QStringLiteral("coutbillsign")].toString(), rs[QStringLiteral("coutid")].toString(),
                          no == 0 ? QString()
                                  : rs[QStringLiteral("cSign")].toString() + QLatin1Char('-') + QStringLiteral("%1").arg(no, 4, 10, QLatin1Char('0'))};
        if (m_style == 0) cells << rs[QStringLiteral("cCode")].toString();
        cells << rs[QStringLiteral("cDigest")].toString();
        const double nd = rounded(rs[QStringLiteral("nd_s")].toDouble(), dec);
        const double nc = rounded(rs[QStringLiteral("nc_s")].toDouble(), dec);
        const Money mdf = rs[QStringLiteral("md_f")].toMoney(), md = rs[QStringLiteral("md")].toMoney();
        const Money mcf = rs[QStringLiteral("mc_f")].toMoney(), mc = rs[QStringLiteral("mc")].toMoney();
        run.s[DzTotals::jf] += nd;
        run.f[DzTotals::jf] += mdf;
        run.l[DzTotals::jf] += md;
        run.s[DzTotals::df] += nc;
        run.f[DzTotals::df] += mcf;
        run.l[DzTotals::df] += mc;
        cells << quantityCell(nd) << AmountCell(mdf) << AmountCell(md) << quantityCell(nc) << AmountCell(mcf) << AmountCell(mc);
        const QString outSys = rs[QStringLiteral("coutsysname")].toString().trimmed();
        cells << (no == 0 ? QStringLiteral("未制凭证") : DzSystemName(outSys) + QStringLiteral("系统制作的凭证"));
        const int period = s.pub ? s.pub->DateToPeriod(dateFromText(date)) : s.calendar.periodOf(dateFromText(date));
        QList<std::pair<QString, QString>> drill;
        if (!outSys.isEmpty() && outSys != QLatin1String("GL")) {
            drill = {{QStringLiteral("csysid"), outSys},
                     {QStringLiteral("k1"), outSys},
                     {QStringLiteral("k2"), QString::number(period)},
                     {QStringLiteral("k3"), rs[QStringLiteral("coutsign")].toString()},
                     {QStringLiteral("k4"), rs[QStringLiteral("coutno_id")].toString()}};
        } else {
            drill = {{QStringLiteral("csysid"), QStringLiteral("GL")},
                     {QStringLiteral("k1"), rs[QStringLiteral("ibook")].toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0")},
                     {QStringLiteral("k2"), QString::number(period)},
                     {QStringLiteral("k3"), rs[QStringLiteral("cSign")].toString()},
                     {QStringLiteral("k4"), QString::number(no)}};
        }
        cells << SetDzAttributes(QString(), drill);
        // A drill text is one cell: no TAB or line break inside.
        for (QString& c : cells) c.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        grid.addItem(cells.join(QLatin1Char('\t')));
    }
    if (any) sumRow(hadVoucher ? QStringLiteral("其他系统制作的凭证") : QStringLiteral("未制凭证"));
    grid.setRedraw(true);
    if (grid.rows() > 2) grid.setRow(2);
    ZorvGrid1->layoutColumns();
    return false;
}

void frmDzDetail::CombOut_Click()
{
    LedgerSheet& s = sheet();
    const auto classes = formatClasses(CombOut->currentText());
    if (!classes || s.cols() < 8) return;
    for (int d = 3; d <= 8; ++d) {
        const int cls = (d == 3 || d == 6) ? 0 : (d == 4 || d == 7) ? 1 : 2;
        s.setColwidth(s.cols() - d, (*classes)[cls] ? 1600 : 0);
    }
    ZorvGrid1->layoutColumns();
}

bool frmDzDetail::ColWidthAllowed(int col, bool gridAnswer) const
{
    const int d = sheet().cols() - col;
    if (d == 1) return false;
    const QString f = CombOut->currentText();
    if (d == 3 || d == 6) return true;
    if (d == 4 || d == 7) return f == kFormats[1] || f == kFormats[3];
    if (d == 5 || d == 8) return f == kFormats[2] || f == kFormats[3];
    return gridAnswer;
}

QString frmDzDetail::drillText(int row) const { return sheet().text(row, sheet().cols() - 1); }

void frmDzDetail::VoucherDrill(int row)
{
    if (row < 0) row = sheet().Row();
    if (row < 2 || row >= sheet().rows()) return;
    const QString text = drillText(row);
    if (text.isEmpty()) return;
    const QString k4 = DzAttribute(text, QStringLiteral("k4")).trimmed();
    if (k4.isEmpty() || k4 == QLatin1String("0")) return;
    GlVoucherViewer viewer;
    viewer.zzLogin = CurrentSession();
    viewer.zzSys = hasGlobals() ? globals().gZzPub : nullptr;
    viewer.StartUpPz(DzAttribute(text, QStringLiteral("csysid")), QStringLiteral("*"), 3, QStringLiteral("CN"),
                     DzAttribute(text, QStringLiteral("k1")), DzAttribute(text, QStringLiteral("k2")),
                     DzAttribute(text, QStringLiteral("k3")), k4);
}

void frmDzDetail::DocumentDrill(int row)
{
    if (row < 0) row = sheet().Row();
    if (row < 2 || row >= sheet().rows()) return;
    const Session s = CurrentSession();
    if (!s.pub) return;
    const QString code = s.pub->VouchType(sheet().text(row, 1), 1);
    if (code.isEmpty()) return;
    DocumentListViewer(s).DjList2(m_sysId, code, sheet().text(row, 2));
}

void frmDzDetail::printGrid(int mode)
{
    const QString header = QStringLiteral("<表头><字段 名字='") + partnerWord(m_sysId)
                           + QStringLiteral("：' 对齐方式='左' 左顶点='0,200' 宽='800' 高='100'>")
                           + DzAttribute(sXml, QStringLiteral("cwlname")).toHtmlEscaped()
                           + QStringLiteral("</字段><字段 名字='币种：' 关键字='币种：' 对齐方式='左' 左顶点='800,200' 宽='800' 高='100'>")
                           + DzAttribute(sXml, QStringLiteral("cexch_name")).toHtmlEscaped()
                           + QStringLiteral("</字段><字段 名字='科目：' 关键字='科目：' 对齐方式='左' 左顶点='1200,200' 宽='800' 高='100'>")
                           + DzAttribute(sXml, QStringLiteral("ccode")).toHtmlEscaped() + QStringLiteral("</字段></表头>");
    PrintGrid(mode, sheet(), PrintControl1(), LabSum->text(), this, QVariant(), QVariant(),
              LoadPrnFormat(PrnModuleId(QStringLiteral("_Dzmx_"))), header);
}

void frmDzDetail::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("print")) Guarded(QStringLiteral("打印"), [this] { printGrid(0); });
    else if (k == QLatin1String("preview")) Guarded(QStringLiteral("预览"), [this] { printGrid(1); });
    else if (k == QLatin1String("output")) Guarded(QStringLiteral("输出"), [this] { printGrid(2); });
    else if (k == QLatin1String("bill")) Guarded(QStringLiteral("凭证"), [this] { VoucherDrill(); });
    else if (k == QLatin1String("vouch")) Guarded(QStringLiteral("单据"), [this] { DocumentDrill(); });
    else if (k == QLatin1String("help")) ShowHelp(this, property("HelpContextID").toLongLong());
    else if (k == QLatin1String("quit")) close();
}

// ---------------------------------------------------------- registration

void RegisterReconciliationWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmDZTJ"), [](const WindowRequest&) { return ShowModal(frmDZTJ::instance()); });
    // The opening reconciliation: a new result window in opening mode on
    // the account of the request.
    registry.add(QStringLiteral("frmDZ"), [](const WindowRequest& r) {
        if (frmDZ* open = frmDZ::openInstance()) UnloadForm(open);
        frmDZ* w = frmDZ::instance();
        w->sXml = r.members.value(QStringLiteral("sXml")).toString();
        w->CombItem->clear();
        w->CombItem->addItems(r.members.value(QStringLiteral("CombItem")).toStringList());
        w->LabItem->setVisible(true);
        w->CombItem->setVisible(true);
        const QString account = DzAttribute(w->sXml, QStringLiteral("ccode"));
        int at = 0;
        for (int i = 0; i < w->CombItem->count(); ++i)
            if (GetCodePart(w->CombItem->itemText(i)) == account) at = i;
        ClickEntry(w->CombItem, at);
        w->LabPeriod->clear();
        w->LblPeriod->clear();
        return 1;
    });
}

}  // namespace arap
