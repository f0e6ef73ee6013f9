/*
 * Runs the exchange difference calculation as a two-page modal dialog. Page 0 takes the date, the
 * marked currencies with their rates and the optional document filter; cmdNext_Click checks them,
 * packs them into an XML condition and has clsHdsy prepare the data. Page 1 shows that data by the
 * grouping in Combo1, and cmdOk_Click sends the marked rows back and posts them. Start must run
 * before the window is shown, since it takes the task claim, creates clsHdsy and reads the style
 * that decides the columns of both grids. m_lines mirrors the result rows and underlies their
 * totals and marks.
 */
#include "exchange_baddebt/windows/FrmHdsy.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/print/PrintControl.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/text/FieldRules.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/Vouchers.h"
#include "shell/windows/FieldGuards.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

Q_LOGGING_CATEGORY(lcHdsyWindow, "arap.exchange.window")

namespace {

const QString kTitle = QStringLiteral("汇兑损益");
const QString kAll = QStringLiteral("全部");
const QString kYes = QStringLiteral("Y");
const QString kDebitTotal = QStringLiteral("借方合计");
const QString kCreditTotal = QStringLiteral("贷方合计");
const QString kDebit = QStringLiteral("借");
const QString kCredit = QStringLiteral("贷");
// Converts between the twips of the height constants and Qt's pixels: 500 twips become 33 pixels
// in integer division.
constexpr int kTwipsPerPixel = 15;
// The super grid's alignment codes.
constexpr int kLeft = 1;
constexpr int kCentre = 4;
constexpr int kRight = 7;
// The rate grid's columns.
constexpr int kRateCols = 7;
// Columns 0 to 3 hold the account code, account name, currency and last calculation date.
constexpr int kColRate = 4;
constexpr int kColMark = 5;
// A zero-width column that carries the row's bcal flag as "1" or "0" from loadRates to
// BuildCondition.
constexpr int kColCal = 6;

QString boxText(const QLineEdit* e) { return e->text().trimmed(); }

// Turns what the user typed into an archive code. Blank text, an unknown entry and an absent
// PubSvc all give an empty string, so callers test for a blank box first and treat an empty answer
// as a refusal.
QString lookup(PubSvc::Archive archive, const QString& text)
{
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    return pub && !text.trimmed().isEmpty() ? pub->CodeName(archive, text.trimmed(), PubSvc::kToCode) : QString();
}

// Text that CheckDateText answers with an empty string becomes an invalid QDate, which callers
// pass on as "no date".
QDate dateOf(const QString& text)
{
    const QString checked = CheckDateText(text, false);
    return checked.isEmpty() ? QDate() : QDate::fromString(checked, QStringLiteral("yyyy/MM/dd"));
}

// A rate as plain decimal text, without trailing zeros.
QString plainRate(double v)
{
    // Eight decimals are written and then cut back: 7.1 goes from "7.10000000" to "7.1", and 7
    // loses its point as well. The test for a point stops the loop there, so 100 keeps its zeros.
    QString t = QString::number(v, 'f', 8);
    while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.'))) t.chop(1);
    return t;
}

QString grouped(Money m) { return m.toGroupedString(2); }

// An error of the wizard's steps: its description alone.
void showError(const std::exception& e, int flags)
{
    // Only the module's own Error carries a separate description; other exceptions fall back to
    // what().
    const auto* err = dynamic_cast<const Error*>(&e);
    const QString text = err ? err->description() : QString::fromUtf8(e.what());
    qCWarning(lcHdsyWindow).noquote() << "exchange difference:" << text;
    SysMsgBox(text, flags);
}

// Runs one step, shows its exception to the user and reports false. Work done before the throw is
// not undone, so callers either reset their data or stop on false.
template <typename F>
bool trapped(int flags, F&& f)
{
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        showError(e, flags);
        return false;
    }
}

}  // namespace

// Builds the widgets and connections but loads no data; Start does that. The session should
// already be current here, because the ledger side used by the reference buttons is fixed during
// construction.
FrmHdsy::FrmHdsy(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmHdsy"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("计算日期"), this));
    Edit1 = NewFilterBox("Edit1", this);
    cmdDate = NewReferButton("cmdDate", this);
    top->addWidget(Edit1);
    top->addWidget(cmdDate);
    top->addSpacing(24);
    top->addWidget(new QLabel(QStringLiteral("汇兑损益依据："), this));
    Option1[0] = new QRadioButton(QStringLiteral("按币种"), this);
    Option1[1] = new QRadioButton(QStringLiteral("按科目"), this);
    Option1[0]->setObjectName(QStringLiteral("Option1_0"));
    Option1[1]->setObjectName(QStringLiteral("Option1_1"));
    top->addWidget(Option1[0]);
    top->addWidget(Option1[1]);
    Combo1 = NewFilterList("Combo1", this);
    top->addWidget(Combo1);
    top->addStretch();

    GridExch = new SuperGridView(this);
    GridExch->setObjectName(QStringLiteral("GridExch"));
    Grid = new SuperGridView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    for (SuperGridView* v : {GridExch, Grid}) {
        GridSheet& sheet = v->grid().sheet();
        sheet.setTypeName(GridSheet::kSuperGrid);
        sheet.setFont(QStringLiteral("宋体"), 9);
        sheet.setFixedRows(1);
        sheet.setFixedCols(0);
        // Mouse events of an item view arrive at its viewport, so eventFilter has to watch that
        // and not the view itself.
        v->viewport()->installEventFilter(this);
        v->setMinimumHeight(180);
    }

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // In a QDialog an auto-default button is pressed by Enter; turning this off keeps Enter in
        // a text box from starting a step.
        b->setAutoDefault(false);
        return b;
    };
    cmdAll = button("cmdAll", "全选");
    cmdNone = button("cmdNone", "全消");
    cmdPrint = button("cmdPrint", "打印");
    cmdFilter = button("cmdFilter", "过滤");
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {cmdAll, cmdNone, cmdPrint, cmdFilter}) side->addWidget(b);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(GridExch, 1);
    middle->addWidget(Grid, 1);
    middle->addLayout(side);

    // The filter panel starts out hidden by applyHeight and is opened by cmdFilter_Click.
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    CboVouchName = NewFilterList("CboVouchName", Frame1);
    CboVouchType = NewFilterList("CboVouchType", Frame1);
    txtDwCode1 = NewFilterBox("txtDwCode1", Frame1);
    txtDwCode2 = NewFilterBox("txtDwCode2", Frame1);
    cmdDw1 = NewReferButton("cmdDw1", Frame1);
    cmdDw2 = NewReferButton("cmdDw2", Frame1);
    txtVouchDate1 = NewFilterBox("txtVouchDate1", Frame1);
    txtVouchDate2 = NewFilterBox("txtVouchDate2", Frame1);
    cmdDate1 = NewReferButton("cmdDate1", Frame1);
    cmdDate2 = NewReferButton("cmdDate2", Frame1);
    txtVouchID1 = NewFilterBox("txtVouchID1", Frame1);
    txtVouchID2 = NewFilterBox("txtVouchID2", Frame1);
    txtDep = NewFilterBox("txtDep", Frame1);
    cmdDep = NewReferButton("cmdDep", Frame1);
    txtPsn = NewFilterBox("txtPsn", Frame1);
    cmdPsn = NewReferButton("cmdPsn", Frame1);
    txtContractType = NewFilterBox("txtContractType", Frame1);
    cmdContractType = NewReferButton("cmdContractType", Frame1);
    txtContractID1 = NewFilterBox("txtContractID1", Frame1);
    txtContractID2 = NewFilterBox("txtContractID2", Frame1);
    cmdContractID1 = NewReferButton("cmdContractID1", Frame1);
    cmdContractID2 = NewReferButton("cmdContractID2", Frame1);
    auto* conds = new QGridLayout(Frame1);
    conds->setColumnStretch(1, 1);
    conds->setColumnStretch(4, 1);
    AddFilterRow(conds, QStringLiteral("单据名称"), CboVouchName, nullptr, CboVouchType, nullptr, QStringLiteral("单据类型"));
    AddFilterRow(conds, QStringLiteral("客户"), txtDwCode1, cmdDw1, txtDwCode2, cmdDw2);
    // The caption AddFilterRow made for the partner row.
    for (int i = 0; i < conds->count(); ++i)
        if (auto* l = qobject_cast<QLabel*>(conds->itemAt(i)->widget()); l && l->text() == QStringLiteral("客户")) lblDw = l;
    AddFilterRow(conds, QStringLiteral("单据日期"), txtVouchDate1, cmdDate1, txtVouchDate2, cmdDate2);
    AddFilterRow(conds, QStringLiteral("单据编号"), txtVouchID1, nullptr, txtVouchID2, nullptr);
    AddFilterRow(conds, QStringLiteral("部门"), txtDep, cmdDep, txtPsn, cmdPsn, QStringLiteral("业务员"));
    AddFilterRow(conds, QStringLiteral("合同类型"), txtContractType, cmdContractType);
    AddFilterRow(conds, QStringLiteral("合 同 号"), txtContractID1, cmdContractID1, txtContractID2, cmdContractID2);

    cmdPrev = button("cmdPrev", "上一步");
    cmdNext = button("cmdNext", "下一步");
    cmdOk = button("cmdOk", "确定");
    cmdCancel = button("cmdCancel", "取消");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QPushButton* b : {cmdPrev, cmdNext, cmdOk, cmdCancel}) bottom->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(Frame1);
    layout->addLayout(bottom);

    // Captured by value in the lambdas below, so the partner and contract choosers keep the side
    // that was current at construction.
    const bool ap = HasCurrentSession() && CurrentSession().isAp();
    connect(cmdDate, &QToolButton::clicked, this, [this] { referDate(Edit1); });
    connect(cmdDate1, &QToolButton::clicked, this, [this] { referDate(txtVouchDate1); });
    connect(cmdDate2, &QToolButton::clicked, this, [this] { referDate(txtVouchDate2); });
    connect(cmdDw1, &QToolButton::clicked, this, [this, ap] { ReferArchiveBox(txtDwCode1, ap ? kReferVendors : kReferCustomers); });
    connect(cmdDw2, &QToolButton::clicked, this, [this, ap] { ReferArchiveBox(txtDwCode2, ap ? kReferVendors : kReferCustomers); });
    connect(cmdDep, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtDep, kReferDepartments); });
    connect(cmdPsn, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtPsn, kReferPersons); });
    connect(cmdContractType, &QToolButton::clicked, this, [this, ap] {
        ReferContractTypeBox(txtContractType, ap ? Side::AP : Side::AR);
        txtContractType->setFocus();
    });
    connect(cmdContractID1, &QToolButton::clicked, this, [this, ap] {
        ReferContractBox(txtContractID1, ap ? Side::AP : Side::AR, txtContractType);
        txtContractID1->setFocus();
    });
    connect(cmdContractID2, &QToolButton::clicked, this, [this, ap] {
        ReferContractBox(txtContractID2, ap ? Side::AP : Side::AR, txtContractType);
        txtContractID2->setFocus();
    });
    // clicked does not fire for setChecked, so Start calls Option1_Click itself to load the first
    // rates.
    connect(Option1[0], &QRadioButton::clicked, this, [this] { Option1_Click(0); });
    connect(Option1[1], &QRadioButton::clicked, this, [this] { Option1_Click(1); });
    // activated fires for a user's choice and not for setCurrentIndex, so code that sets an index
    // also calls the handler when it wants the effect.
    connect(CboVouchName, &QComboBox::activated, this, [this](int) { CboVouchName_Click(); });
    connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });
    connect(cmdAll, &QPushButton::clicked, this, [this] { cmdAll_Click(); });
    connect(cmdNone, &QPushButton::clicked, this, [this] { cmdNone_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdFilter, &QPushButton::clicked, this, [this] { cmdFilter_Click(); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { cmdPrev_Click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The slot writes its verdict into the sender's cancel variable by reference, so it must run
    // before the signal returns; hence the direct connection.
    connect(&rateGrid(), &SuperGrid::validateCell, this,
            [this](const QString& text, bool& cancel, int row, int col) { checkRate(text, cancel, row, col); },
            Qt::DirectConnection);
    // These boxes are watched for two things: F2, which presses the button beside the box, and
    // loss of focus, which runs LeaveField.
    for (QLineEdit* box : {Edit1, txtDwCode1, txtDwCode2, txtVouchDate1, txtVouchDate2, txtVouchID1, txtVouchID2, txtDep,
                           txtPsn, txtContractType, txtContractID1, txtContractID2})
        box->installEventFilter(this);
}

// Covers a window destroyed without OK, Cancel or close; after any of those unload does nothing.
FrmHdsy::~FrmHdsy() { unload(); }

SuperGrid& FrmHdsy::rateGrid() const { return GridExch->grid(); }
SuperGrid& FrmHdsy::resultGrid() const { return Grid->grid(); }

bool FrmHdsy::byAccount() const { return Option1[1]->isChecked(); }

// The open panel's size hint is in pixels and is converted before adding: a hint of 200 pixels
// adds 3000 twips.
int FrmHdsy::heightTwips() const
{
    return m_tall ? kHdsyHeightTwips + Frame1->sizeHint().height() * kTwipsPerPixel : kHdsyHeightTwips;
}

// Without a session the customer wording is used.
QString FrmHdsy::partnerWord() const
{
    return HasCurrentSession() && CurrentSession().isAp() ? QStringLiteral("供应商") : QStringLiteral("客户");
}

// Takes ownership of the claim and brings the dialog to page 0. The order matters: the style is
// read before layOutRates, which depends on it, and the columns exist before Option1_Click fills
// them.
void FrmHdsy::Start(TaskClaim claim)
{
    m_claim = std::move(claim);
    const Session s = CurrentSession();
    const bool ap = s.isAp();
    setWindowIcon(ModuleIcon(s.sysId()));
    setProperty("HelpContextID", ap ? qint64(35007001) : qint64(34008001));
    cmdOk->setEnabled(false);
    CboVouchName->clear();
    // The position of an entry is its meaning: CboVouchName_Click and BuildCondition both work
    // with the index, so entries must not be reordered alone.
    CboVouchName->addItems({QString(), ap ? QStringLiteral("采购发票") : QStringLiteral("销售发票"),
                            ap ? QStringLiteral("应付单") : QStringLiteral("应收单"), QStringLiteral("收付款单"),
                            QStringLiteral("合同结算单")});
    CboVouchName->setCurrentIndex(0);
    CboVouchName_Click();
    if (lblDw) lblDw->setText(partnerWord());

    // The login date stands in when HdsyDefaultDate throws; that failure is only logged, as the
    // user can still type a date.
    QDate date = s.loginDate;
    try {
        date = HdsyDefaultDate(s);
    } catch (const std::exception& e) {
        qCWarning(lcHdsyWindow).noquote() << "calculation date not proposed:" << e.what();
    }
    Edit1->setText(CheckDateText(date.toString(QStringLiteral("yyyy-MM-dd")), false));

    // Style 1 is the fallback. If clsHdsy cannot be created the error is shown, the dialog still
    // opens, and cmdNext_Click goes no further than its checks because m_hdsy is null.
    m_style = 1;
    trapped(mb::Critical, [&] {
        m_hdsy = std::make_unique<clsHdsy>(s);
        m_style = m_hdsy->exchStyle();
    });
    m_tall = false;
    layOutRates();
    Grid->setVisible(false);
    Combo1->setVisible(false);
    Option1[0]->setChecked(true);
    Option1_Click(0);
    // Sets the buttons and the visible grid for the first page, overriding the provisional states
    // above.
    setPage(0);
    applyHeight();
}

// Sizes and places the dialog for the present m_tall and m_page. The panel shows only when it was
// asked for and page 0 is up.
void FrmHdsy::applyHeight()
{
    Frame1->setVisible(m_tall && m_page == 0);
    // The layout must take in the panel's new visibility first, or minimumSizeHint below would
    // still describe the old state.
    layout()->activate();
    const int h = qMax(heightTwips() / kTwipsPerPixel, minimumSizeHint().height());
    // The width is at least 1200 pixels and a wider window keeps its width.
    resize(qMax(width(), 1200), h);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred on the primary screen, then raised by 33 pixels, but not above the top of the
        // available area.
        move(area.center().x() - width() / 2, qMax(area.top(), area.center().y() - h / 2 - 500 / kTwipsPerPixel));
    }
}

// Sets up the header and columns without any rows. Both account columns start at width zero;
// loadRates opens them when the calculation goes by account.
void FrmHdsy::layOutRates()
{
    SuperGrid& g = rateGrid();
    g.setCols(kRateCols);
    g.setRows(1);
    GridSheet& sheet = g.sheet();
    const char* heads[kRateCols] = {"科目编码", "科  目", "币    种", "上次计算时间", "汇率", "选择", ""};
    const int aligns[kRateCols] = {kLeft, kLeft, kLeft, kLeft, kRight, kCentre, kLeft};
    for (int c = 0; c < kRateCols; ++c) {
        sheet.setText(0, c, QString::fromUtf8(heads[c]));
        sheet.setColAlignment(c, aligns[c]);
    }
    // Style 1 clears the residue and takes no rate.
    if (m_style != 2) sheet.setText(0, kColRate, QString());
    g.setColwidth(0, 0);
    g.setColwidth(1, 0);
    g.setColwidth(2, 1200);
    g.setColwidth(3, 1600);
    // The rate column stays in the grid at width zero for other styles, so column numbers are the
    // same in either case.
    g.setColwidth(kColRate, m_style == 2 ? 800 : 0);
    g.setColwidth(kColMark, 600);
    g.setColwidth(kColCal, 0);
    g.setColMaxLength(kColRate, 20);
    SetGridStyle(GridExch);
}

// Sets the button explicitly because Start also calls this without a click. Reloading replaces the
// rows, so marks and typed rates are lost.
void FrmHdsy::Option1_Click(int index)
{
    Option1[size_t(index)]->setChecked(true);
    loadRates();
}

// Refills the rate grid for the chosen basis, with rates for the date that Edit1 holds at this
// moment. When the read fails the error is shown and just the header row remains.
void FrmHdsy::loadRates()
{
    SuperGrid& g = rateGrid();
    // An open cell editor belongs to a row that is about to be replaced, so its edit is dropped
    // first.
    g.CancelEdit();
    const bool account = byAccount();
    g.setColwidth(0, account ? 1000 : 0);
    g.setColwidth(1, account ? 1000 : 0);
    // The style takes hidden columns' captions away: they come back with
    // their columns.
    g.sheet().setText(0, 0, QStringLiteral("科目编码"));
    g.sheet().setText(0, 1, QStringLiteral("科  目"));
    SetGridStyle(GridExch);
    QList<HdsyRateRow> rows;
    // A date box without a date proposes no rate.
    if (!trapped(mb::Critical, [&] { rows = HdsyRateRows(CurrentSession(), account, dateOf(boxText(Edit1))); })) rows.clear();
    // Row 0 is the header, so list item i goes to grid row i + 1.
    g.setRows(1 + int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const HdsyRateRow& r = rows.at(i);
        const int row = i + 1;
        const QString cells[kRateCols] = {r.account,
                                          r.accountName,
                                          r.currency,
                                          r.lastDate.isValid() ? r.lastDate.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
                                          plainRate(r.rate),
                                          QString(),
                                          r.bcal ? QStringLiteral("1") : QStringLiteral("0")};
        for (int c = 0; c < kRateCols; ++c) {
            g.setTextMatrix(row, c, cells[c]);
            // Only the rate can be typed, and only in style 2. The mark column is read-only too;
            // it changes through double-click, cmdAll and cmdNone.
            g.setReadOnly(row, c, !(c == kColRate && m_style == 2));
        }
    }
}

// Refuses a rate with more decimals than GetExchDec allows for the row's currency. Only the count
// is judged here; sign, emptiness and number form wait for CheckConditions.
void FrmHdsy::checkRate(const QString& text, bool& cancel, int row, int col)
{
    if (col != kColRate || row < 1) return;
    const QString t = text.trimmed();
    const int dot = int(t.indexOf(u'.'));
    if (dot < 0) return;
    // For "7.1234" the size is 6 and the point is at 1, so 6 - 1 - 1 = 4 decimals are compared.
    // Trailing zeros count as decimals.
    if (t.size() - dot - 1 > GetExchDec(rateGrid().TextMatrix(row, 2))) {
        SysMsgBox(QStringLiteral("超出设定的汇率小数位"), mb::Critical);
        cancel = true;
        GridExch->setFocus();
    }
}

// Refills the type list to suit the chosen document name. The first entry stands for every type,
// and BuildCondition relies on that by ignoring index 0.
void FrmHdsy::CboVouchName_Click()
{
    const int kind = CboVouchName->currentIndex();
    const Session s = CurrentSession();
    const bool ap = s.isAp();
    CboVouchType->clear();
    CboVouchType->addItem(kAll);
    // If a name lookup or the query fails, the error is shown and the list keeps what it has so
    // far, at least the entry for all types.
    trapped(mb::Critical, [&] {
        if (kind == 1) {
            // Invoice types come from a fixed list of codes for each side. The entry is built as
            // code, space, name, and BuildCondition cuts the code off at that space.
            const QStringList codes = ap ? QStringList{"01", "02", "03", "04", "05", "06", "11", "12", "13"}
                                         : QStringList{"26", "27", "28", "29"};
            for (const QString& code : codes)
                CboVouchType->addItem(code + u' ' + GetVouchTypeName(code, 0, ap ? QStringLiteral("P") : QStringLiteral("R")));
        } else if (kind == 2) {
            // The leading letter of the type code separates the sides: P for payables, R for
            // receivables. Only names are listed, so BuildCondition has to turn the name back into
            // a code.
            const RecordSet rs = s.db->query(QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode LIKE ? "
                                                            "ORDER BY cTypeCode"),
                                             {ap ? QStringLiteral("P%") : QStringLiteral("R%")});
            for (int r = 0; r < rs.recordCount(); ++r) CboVouchType->addItem(rs.at(r, 0).toString());
        } else if (kind == 3) {
            CboVouchType->addItems({QStringLiteral("收款单"), QStringLiteral("付款单")});
        }
    });
    CboVouchType->setCurrentIndex(0);
    // With no document name chosen there is nothing to narrow down. The last name, index 4,
    // enables the list but offers just the entry for all types.
    CboVouchType->setEnabled(kind != 0);
}

void FrmHdsy::cmdFilter_Click()
{
    m_tall = !m_tall;
    applyHeight();
}

// The one place that switches pages. It keeps buttons, grids and m_page in step, and must run
// before showGrouping, because cmdAll_Click picks its grid by m_page.
void FrmHdsy::setPage(int page)
{
    m_page = page;
    const bool first = page == 0;
    cmdNext->setEnabled(first);
    // Provisional on page 1: showGrouping sets it again according to whether there are lines.
    cmdOk->setEnabled(!first);
    cmdPrev->setEnabled(!first);
    Combo1->setVisible(!first);
    GridExch->setVisible(first);
    Grid->setVisible(!first);
    cmdFilter->setVisible(first);
    // The basis and date are locked on page 1, since the result grid, its columns and the later
    // posting all assume the values that cmdNext_Click used.
    for (QWidget* w : {static_cast<QWidget*>(Option1[0]), static_cast<QWidget*>(Option1[1]), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(cmdDate)})
        w->setEnabled(first);
    // Leaving page 0 folds the filter panel; it stays folded on return until cmdFilter is pressed,
    // though its boxes keep their text.
    if (!first) m_tall = false;
    applyHeight();
}

// Works on the grid of the current page. On page 1 the loop runs over m_lines and not over the
// grid's rows, so the two total rows get no mark.
void FrmHdsy::cmdAll_Click()
{
    if (m_page == 0) {
        SuperGrid& g = rateGrid();
        for (int r = 1; r < g.Rows(); ++r) g.setTextMatrix(r, kColMark, kYes);
        return;
    }
    SuperGrid& g = resultGrid();
    for (int i = 0; i < m_lines.size(); ++i) g.setTextMatrix(i + 1, selectCol(), kYes);
    // The difference totals count marked rows, so a change of marks must be followed by this call.
    showTotals();
}

void FrmHdsy::cmdNone_Click()
{
    if (m_page == 0) {
        SuperGrid& g = rateGrid();
        for (int r = 1; r < g.Rows(); ++r) g.setTextMatrix(r, kColMark, QString());
        return;
    }
    SuperGrid& g = resultGrid();
    for (int i = 0; i < m_lines.size(); ++i) g.setTextMatrix(i + 1, selectCol(), QString());
    // With no marks left both totals become zero.
    showTotals();
}

void FrmHdsy::GridExch_DblClick(int row, int col)
{
    SuperGrid& g = rateGrid();
    if (col != kColMark || row < 1 || row >= g.Rows()) return;
    g.setTextMatrix(row, kColMark, g.TextMatrix(row, kColMark) == kYes ? QString() : kYes);
}

// A double-click in any column toggles the row. The bound on m_lines keeps the total rows out, and
// a row whose first cell is empty is ignored.
void FrmHdsy::Grid_DblClick(int row, int col)
{
    Q_UNUSED(col);
    SuperGrid& g = resultGrid();
    if (row < 1 || row > m_lines.size() || g.TextMatrix(row, 0).isEmpty()) return;
    g.setTextMatrix(row, selectCol(), g.TextMatrix(row, selectCol()) == kYes ? QString() : kYes);
    showTotals();
}

// Shows the message and returns false, so that a check can end with "return refuse(...)". A null
// box leaves the focus alone, which suits the grid checks that set the current cell themselves.
bool FrmHdsy::refuse(QLineEdit* box, const QString& text, int flags, bool select)
{
    SysMsgBox(text, flags);
    if (box) {
        box->setFocus();
        if (select) box->selectAll();
    }
    return false;
}

// Checks page 0 from the date through the rates to the filter boxes and stops at the first
// refusal. Besides checking it rewrites boxes: dates in normal form, names as codes.
// BuildCondition depends on that and on m_date.
bool FrmHdsy::CheckConditions()
{
    const Session s = CurrentSession();
    // Commits a rate still being typed, so the loops below read it from the cell; a refused edit
    // stops the step.
    if (!rateGrid().EndEdit()) return false;
    if (boxText(Edit1).isEmpty()) Edit1->setText(s.loginDate.toString(QStringLiteral("yyyy-MM-dd")));
    const QDate date = dateOf(boxText(Edit1));
    HdsyDateAnswer a;
    if (!trapped(mb::Critical, [&] { a = CheckHdsyDate(s, date); })) return false;
    if (!a.ok) return refuse(Edit1, a.text, mb::Exclamation, a.selectText);
    Edit1->setText(CheckDateText(boxText(Edit1), false));
    // Kept for both the condition and Save, so the posting uses the same date as the calculation.
    m_date = date;

    SuperGrid& g = rateGrid();
    bool any = false;
    for (int r = 1; r < g.Rows(); ++r) any = any || g.TextMatrix(r, kColMark) == kYes;
    if (!any) return refuse(nullptr, QStringLiteral("请至少选择一个币种！"), mb::Exclamation);
    // Rates matter in style 2 only, and only on marked rows; an unmarked row may hold anything.
    if (m_style == 2) {
        for (int r = 1; r < g.Rows(); ++r) {
            if (g.TextMatrix(r, kColMark) != kYes) continue;
            const QString t = g.TextMatrix(r, kColRate).trimmed();
            if (t.isEmpty()) {
                g.setCurrentCell(r, kColRate);
                return refuse(nullptr, QStringLiteral("汇率不能为空！"), mb::Exclamation);
            }
            bool ok = false;
            const double v = t.toDouble(&ok);
            // "0" or "-1" is a number and is refused here. Text such as "abc" fails the
            // conversion, skips this test and is left to rateTextRefusal.
            if (ok && v <= 0) {
                g.setCurrentCell(r, kColRate);
                return refuse(nullptr, QStringLiteral("汇率应大于零！"), mb::Exclamation);
            }
            // The text in column 0 leads the field name that is handed over for the message.
            if (const QString why = rateTextRefusal(g.TextMatrix(r, 0) + QStringLiteral("汇率"), t, nullptr); !why.isEmpty()) {
                g.setCurrentCell(r, kColRate);
                return refuse(nullptr, why, mb::Exclamation);
            }
        }
    }
    const PubSvc::Archive partners = s.isAp() ? PubSvc::Archive::Vendor : PubSvc::Archive::Customer;
    // Blank boxes set no limit and are skipped. A found code replaces the typed text, so a name
    // entered by the user reaches the condition as a code.
    for (QLineEdit* box : {txtDwCode1, txtDwCode2}) {
        if (boxText(box).isEmpty()) continue;
        const QString c = lookup(partners, boxText(box));
        if (c.isEmpty()) return refuse(box, partnerWord() + QStringLiteral("非法！"), mb::Information);
        box->setText(c);
    }
    for (QLineEdit* box : {txtVouchDate1, txtVouchDate2}) {
        if (boxText(box).isEmpty()) continue;
        const QString d = CheckDateText(boxText(box), false);
        if (d.isEmpty()) return refuse(box, QStringLiteral("日期非法！"), mb::Information);
        box->setText(d);
    }
    // Each box with its archive and its refusal text; a further coded filter box can be checked by
    // adding a row.
    const std::pair<QLineEdit*, std::pair<PubSvc::Archive, const char*>> codes[] = {
        {txtDep, {PubSvc::Archive::Department, "部门非法！"}},
        {txtPsn, {PubSvc::Archive::Person, "业务员非法！"}},
        {txtContractType, {PubSvc::Archive::ContractType, "合同类型非法！"}},
    };
    for (const auto& [box, what] : codes) {
        if (boxText(box).isEmpty()) continue;
        const QString c = lookup(what.first, boxText(box));
        if (c.isEmpty()) return refuse(box, QString::fromUtf8(what.second), mb::Information);
        box->setText(c);
    }
    return true;
}

// Gathers page 0 into the condition. It checks nothing itself, so it must follow a successful
// CheckConditions.
HdsyCondition FrmHdsy::BuildCondition() const
{
    HdsyCondition c;
    c.regDate = m_date;
    // A combo box without a selection reports -1, which is taken as 0, the blank name.
    c.typeClass = CboVouchName->currentIndex() < 0 ? 0 : CboVouchName->currentIndex();
    // Index 0 is the entry for all types and leaves vouchType empty.
    if (CboVouchType->currentIndex() > 0) {
        const QString entry = CboVouchType->currentText();
        // An invoice entry leads with its code; other entries are names.
        const QString code = entry.section(u' ', 0, 0);
        // For an invoice entry starting "26 " the code is "26". Other entries are looked up by
        // name for the current side.
        if (c.typeClass == 1 && entry.contains(u' ')) c.vouchType = code;
        else c.vouchType = GetVouchTypeName(entry, 1, CurrentSession().isAp() ? QStringLiteral("P") : QStringLiteral("R"));
        // When the lookup finds no code for a receipt or payment entry, the fixed codes are used:
        // 48 for 收款单 and 49 for the other one.
        if (c.vouchType.isEmpty() && c.typeClass == 3)
            c.vouchType = entry == QStringLiteral("收款单") ? QStringLiteral("48") : QStringLiteral("49");
    }
    c.partnerFrom = boxText(txtDwCode1);
    c.partnerTo = boxText(txtDwCode2);
    c.department = boxText(txtDep);
    c.person = boxText(txtPsn);
    c.numberFrom = boxText(txtVouchID1);
    c.numberTo = boxText(txtVouchID2);
    c.dateFrom = dateOf(boxText(txtVouchDate1));
    c.dateTo = dateOf(boxText(txtVouchDate2));
    // A type counts only with a first contract number.
    if (!boxText(txtContractID1).isEmpty()) c.contractType = boxText(txtContractType);
    c.contractFrom = boxText(txtContractID1);
    c.contractTo = boxText(txtContractID2);
    const SuperGrid& g = rateGrid();
    for (int r = 1; r < g.Rows(); ++r) {
        if (g.TextMatrix(r, kColMark) != kYes) continue;
        // The rate cell is filled in every style, so with the column hidden the loaded rate still
        // travels along. Column 6 restores the bcal flag.
        c.rates << HdsyRate{g.TextMatrix(r, 0), g.TextMatrix(r, 2), g.TextMatrix(r, kColRate).trimmed().toDouble(),
                            g.TextMatrix(r, kColCal) == QLatin1String("1")};
    }
    return c;
}

// Moves to page 1 and has the data prepared there. Order is important: the condition is built from
// page 0, then the page is switched and the result grid emptied, and the first grouping is shown
// only after PrepareTmpData succeeds.
void FrmHdsy::cmdNext_Click()
{
    if (!CheckConditions()) return;
    if (!m_hdsy) return;
    m_condition = hdsyConditionXml(BuildCondition());
    setPage(1);
    Combo1->clear();
    Combo1->addItems({QStringLiteral("单据"), partnerWord(), QStringLiteral("币种")});
    // Grouping by account is index 3 and exists only when the calculation goes by account.
    if (byAccount()) Combo1->addItem(QStringLiteral("科目"));
    // No grouping is selected while the data is not ready; Combo1_Click ignores a negative index.
    Combo1->setCurrentIndex(-1);
    layOutResult();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ready = false;
    const bool ok = trapped(mb::Critical, [&] { ready = m_hdsy->PrepareTmpData(m_condition); });
    // trapped has already caught a failure of the preparation, so the wait cursor is taken off
    // before either outcome is handled.
    QApplication::restoreOverrideCursor();
    // After a failure the empty page 1 stays up, and cmdPrev leads back to the conditions.
    if (!ok || !ready) return;
    Combo1->setCurrentIndex(0);
    Combo1_Click();
    if (m_lines.isEmpty())
        SysMsgBox(QStringLiteral("没有需要计算汇兑损益的单据。\n条件范围内所选外币的单据没有余额，或按所填调整汇率计算的差额都为零。"
                                 "请点“上一步”检查所选币种、调整汇率和过滤条件。"),
                  mb::Information);
}

// Gives the result grid its columns: 17 in style 2, with contract, foreign balance, rate and
// difference, and 11 otherwise. Heads, widths and the fixed column numbers elsewhere describe the
// same order, so a column added here must be followed through in all of them.
void FrmHdsy::layOutResult()
{
    SuperGrid& g = resultGrid();
    const QString partner = partnerWord();
    const QStringList heads =
        m_style == 2 ? QStringList{"单据类型编码", "单据类型", "单据号", partner + "编码", partner, "合同号", "合同名称", "科目编码",
                                   "科目", "币种", "外币余额", "本币余额", "汇率", "调整后余额", "方向", "差额", "选择"}
                     : QStringList{"单据类型编码", "单据类型", "单据号", partner + "编码", partner, "科目编码", "科目", "币种",
                                   "方向", "本币余额", "选择"};
    // Code columns have width zero but must exist, because cmdOk_Click reads the codes from their
    // cells.
    const QList<int> widths = m_style == 2 ? QList<int>{0, 1000, 1000, 0, 1500, 1000, 1200, 0, 1000, 1000, 1200, 1200, 800,
                                                         1200, 500, 1200, 500}
                                           : QList<int>{0, 1000, 1000, 0, 1500, 0, 1000, 1000, 500, 1200, 500};
    g.setCols(int(heads.size()));
    // One blank row stays under the header while there is no data.
    g.setRows(2);
    GridSheet& sheet = g.sheet();
    for (int c = 0; c < heads.size(); ++c) {
        sheet.setText(0, c, heads.at(c));
        g.setColwidth(c, widths.at(c));
        // Right-aligned number columns: 10 to 13 and 15 in style 2, the local balance in column 9
        // otherwise.
        const bool amount = m_style == 2 ? (c >= 10 && c <= 13) || c == 15 : c == 9;
        sheet.setColAlignment(c, amount ? kRight : (c == directionCol() || c == selectCol()) ? kCentre : kLeft);
        for (int r = 1; r < 2; ++r) g.setReadOnly(r, c, true);
        g.setTextMatrix(1, c, QString());
    }
    m_lines.clear();
    SetGridStyle(Grid);
}

// Shows the columns that mean something for the grouping (0 document, 1 partner, 2 currency, 3
// account) and reloads the rows.
void FrmHdsy::Combo1_Click()
{
    const int grouping = Combo1->currentIndex();
    if (grouping < 0 || !m_hdsy) return;
    SuperGrid& g = resultGrid();
    // The widths of the grouping, by the columns' meaning in either style.
    const bool account = byAccount();
    const int nameCol = m_style == 2 ? 8 : 6;
    g.setColwidth(1, grouping == 0 ? 1000 : 0);
    g.setColwidth(2, grouping == 0 ? 1000 : 0);
    g.setColwidth(4, grouping <= 1 ? 1500 : 0);
    // The account name shows when grouping by account, and for documents and partners if the
    // calculation goes by account. Grouping by currency hides it.
    g.setColwidth(nameCol, grouping == 3 || (grouping <= 1 && account) ? 1000 : 0);
    g.setColwidth(currencyCol(), 1000);
    showGrouping();
}

// Rebuilds the result rows from clsHdsy, adds two total rows and marks all lines. Marks set under
// an earlier grouping are not carried over. The rule to keep is that m_lines[i] belongs to grid
// row i + 1.
void FrmHdsy::showGrouping()
{
    SuperGrid& g = resultGrid();
    const int grouping = Combo1->currentIndex();
    m_lines.clear();
    g.setRows(2);
    for (int c = 0; c < g.Cols(); ++c) g.setTextMatrix(1, c, QString());
    // Painting is off during the fill; both the normal end and the catch block must switch it on
    // again.
    g.setRedraw(false);
    try {
        const RecordSet rs = m_hdsy->GetHdsyRst(grouping, byAccount() ? 1 : 0);
        const int n = rs.recordCount();
        // At least two rows, so an empty result still shows a blank line under the header.
        g.setRows(qMax(2, 1 + n));
        const int fields = rs.fieldCount();
        for (int r = 0; r < n; ++r) {
            const int row = r + 1;
            int col = 0;
            bool debit = true;
            Money summed;
            // Field f goes to column f, so the query's field order must match the heads in
            // layOutResult. The loop ends before the mark column, which is filled by hand.
            for (int f = 0; f < fields && col < selectCol(); ++f, ++col) {
                const QString name = rs.fieldNames().at(f).toLower();
                const Field v = rs.at(r, f);
                QString text;
                // A bd_c of 1 is the debit side and any other value credit; the cell gets the
                // word, and cmdOk_Click compares that word again.
                if (name == QLatin1String("bd_c")) {
                    debit = v.toInt() == 1;
                    text = debit ? kDebit : kCredit;
                } else if (name == QLatin1String("iramount_f") || name == QLatin1String("iramount") ||
                           name == QLatin1String("iajustamount") || name == QLatin1String("idiffamount")) {
                    text = grouped(v.toMoney());
                } else {
                    text = v.toString();
                }
                // Keeps the field's amount itself and not its two-decimal text, so showTotals adds
                // the unformatted values.
                if (col == sumCol()) summed = v.toMoney();
                g.setTextMatrix(row, col, text);
            }
            g.setTextMatrix(row, selectCol(), QString());
            for (int c = 0; c < g.Cols(); ++c) g.setReadOnly(row, c, true);
            m_lines << Line{summed, debit};
            // After every hundredth row the grid is painted and pending events are handled, so a
            // long result shows progress.
            if (row % 100 == 0) {
                g.setRedraw(true);
                QApplication::processEvents();
                g.setRedraw(false);
            }
        }
        g.setRedraw(true);
    } catch (const std::exception& e) {
        g.setRedraw(true);
        const auto* err = dynamic_cast<const Error*>(&e);
        PlainMsgBox(err ? err->description() : QString::fromUtf8(e.what()));
        return;
    }
    // Nothing to revalue: nothing to confirm.
    cmdOk->setEnabled(m_page == 1 && !m_lines.isEmpty());
    if (!m_lines.isEmpty()) {
        // With three lines the data is in rows 1 to 3, the debit total in row 4 and the credit
        // total in row 5, which makes six rows with the header.
        const int first = int(m_lines.size()) + 1;
        g.setRows(first + 2);
        // The total captions go into the column that names the group, as it is visible under that
        // grouping.
        const int label = grouping == 0 ? 1 : grouping == 1 ? 4 : grouping == 2 ? currencyCol() : (m_style == 2 ? 8 : 6);
        for (int row : {first, first + 1}) {
            for (int c = 0; c < g.Cols(); ++c) {
                g.setTextMatrix(row, c, QString());
                g.setReadOnly(row, c, true);
            }
        }
        g.setTextMatrix(first, label, kDebitTotal);
        g.setTextMatrix(first + 1, label, kCreditTotal);
        if (m_style == 2) {
            // The full local and adjusted balances of each direction.
            Money local[2], adjusted[2];
            for (int i = 0; i < m_lines.size(); ++i) {
                const int side = m_lines.at(i).debit ? 0 : 1;
                // These sums come from the cell text: "1,234.50" loses its comma before parsing,
                // and text that does not parse counts as zero.
                local[side] += Money::parse(g.TextMatrix(i + 1, 11).remove(u',')).value_or(Money());
                adjusted[side] += Money::parse(g.TextMatrix(i + 1, 13).remove(u',')).value_or(Money());
            }
            // These totals cover every line, marked or not, and stay as they are when marks
            // change. The sumCol() cells are left to showTotals.
            for (int side = 0; side < 2; ++side) {
                g.setTextMatrix(first + side, 11, grouped(local[side]));
                g.setTextMatrix(first + side, 13, grouped(adjusted[side]));
                g.setTextMatrix(first + side, 14, side == 0 ? kDebit : kCredit);
            }
        }
    }
    // Every line starts out marked, and this also writes the first totals. With no lines it
    // changes nothing on page 1.
    cmdAll_Click();
}

// Adds the amounts of the marked lines by direction and writes them into the two total rows. Those
// rows exist only when there are lines, hence the early return.
void FrmHdsy::showTotals()
{
    if (m_lines.isEmpty()) return;
    SuperGrid& g = resultGrid();
    Money sums[2];
    for (int i = 0; i < m_lines.size(); ++i)
        if (g.TextMatrix(i + 1, selectCol()) == kYes) sums[m_lines.at(i).debit ? 0 : 1] += m_lines.at(i).amount;
    const int first = int(m_lines.size()) + 1;
    g.setTextMatrix(first, sumCol(), grouped(sums[0]));
    g.setTextMatrix(first + 1, sumCol(), grouped(sums[1]));
}

// Posts the marked rows. The dialog closes only after Save returns without a refusal; an
// exception, a refusal or an empty selection leaves page 1 open.
void FrmHdsy::cmdOk_Click()
{
    if (m_page != 1 || !m_hdsy) return;
    SuperGrid& g = resultGrid();
    QList<HdsySelected> rows;
    const bool account = byAccount();
    for (int i = 0; i < m_lines.size(); ++i) {
        const int row = i + 1;
        if (g.TextMatrix(row, selectCol()) != kYes) continue;
        // The codes are read from hidden cells. The account is sent only when the calculation goes
        // by account and is empty otherwise.
        rows << HdsySelected{g.TextMatrix(row, 0), g.TextMatrix(row, 2), g.TextMatrix(row, 3),
                             account ? g.TextMatrix(row, accountCol()) : QString(), g.TextMatrix(row, currencyCol()),
                             g.TextMatrix(row, directionCol()) == kDebit};
    }
    if (rows.isEmpty()) {
        SysMsgBox(QStringLiteral("没有选择任何数据！"), mb::Exclamation);
        return;
    }
    HdsySaveResult result;
    const bool ok = trapped(mb::Critical, [&] {
        // Marks left from a refused posting do not count.
        m_hdsy->ClearSelection();
        // The combo index is cast straight to HdsyGrouping, so the order of entries in
        // cmdNext_Click must match that enumeration.
        m_hdsy->UpdateSelection(hdsySelectionXml(static_cast<HdsyGrouping>(Combo1->currentIndex()), rows));
        result = m_hdsy->Save(m_date);
    });
    if (!ok) return;
    if (!result.refusal.isEmpty()) {
        // Refused or failed: the page and its marks stay for another try.
        SysMsgBox(result.refusal, mb::OkOnly);
        return;
    }
    // requests is looked at only after a posting, and the question is asked only when there is
    // something to make vouchers from.
    if (result.posted && result.requests->count() > 0 &&
        SysMsgBox(QStringLiteral("是否立即制单"), mb::Question | mb::YesNo) == mb::IdYes)
        trapped(mb::Critical, [&] { MakePZ(*result.requests); });
    unload();
    accept();
}

// Goes back without reloading, so the marks, typed rates and filter boxes of page 0 are as the
// user left them.
void FrmHdsy::cmdPrev_Click()
{
    if (m_page != 1) return;
    Combo1->setCurrentIndex(-1);
    setPage(0);
}

void FrmHdsy::cmdCancel_Click()
{
    unload();
    reject();
}

// Created at the first print and reused afterwards. Format changes are stored under the same key
// that cmdPrint_Click loads from.
print::PrintControl& FrmHdsy::printControl()
{
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_Hdsy_")));
    }
    return *m_print;
}

void FrmHdsy::cmdPrint_Click()
{
    // Prints the grid of the page that is up.
    const GridSheet& sheet = (m_page == 0 ? rateGrid() : resultGrid()).sheet();
    const QString key = PrnModuleId(QStringLiteral("_Hdsy_"));
    Guarded(QStringLiteral("打印"), [&] { PrintGrid(0, sheet, printControl(), kTitle, this, QVariant(), QVariant(), LoadPrnFormat(key)); });
}

// Gives the task claim back once. OK, Cancel, the close event, the opener and the destructor all
// call it, in overlapping order, so the flag makes later calls harmless.
void FrmHdsy::unload()
{
    if (m_unloaded) return;
    m_unloaded = true;
    m_claim.release();
}

// Returns the focus to the box, so that leaving it later runs the usual check on the chosen value.
void FrmHdsy::referDate(QLineEdit* box)
{
    ReferDate(box);
    box->setFocus();
}

// The reference button beside a box, or nullptr for a box without one, such as the document
// numbers.
QToolButton* FrmHdsy::buttonOf(const QObject* field) const
{
    const std::pair<const QObject*, QToolButton*> pairs[] = {
        {Edit1, cmdDate},     {txtDwCode1, cmdDw1}, {txtDwCode2, cmdDw2}, {txtVouchDate1, cmdDate1},
        {txtVouchDate2, cmdDate2}, {txtDep, cmdDep}, {txtPsn, cmdPsn},  {txtContractType, cmdContractType},
        {txtContractID1, cmdContractID1}, {txtContractID2, cmdContractID2}};
    for (const auto& [box, b] : pairs)
        if (box == field) return b;
    return nullptr;
}

// Checks a partner, department or person box on leaving it and replaces the text by its code;
// other boxes pass. False means refused, with refuse or the authority check having dealt with the
// user.
bool FrmHdsy::LeaveField(QWidget* field, QWidget* next)
{
    // Going to Cancel or to the box's own reference button is let through, so a wrong entry can be
    // abandoned or chosen anew. m_leaving stops a second check when the message box itself moves
    // the focus.
    if (m_leaving || next == cmdCancel || (next && next == buttonOf(field))) return true;
    auto* box = qobject_cast<QLineEdit*>(field);
    if (!box || boxText(box).isEmpty()) return true;
    m_leaving = true;
    // Clears m_leaving on every way out of the method, including the early returns.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_leaving};
    const QString text = boxText(box);
    if (box == txtDwCode1 || box == txtDwCode2) {
        const QString c = lookup(CurrentSession().isAp() ? PubSvc::Archive::Vendor : PubSvc::Archive::Customer, text);
        if (c.isEmpty()) return refuse(box, QStringLiteral("单位非法"), mb::Information);
        box->setText(c);
        // The authority check comes after the replacement, so it sees the code and not the typed
        // name.
        return CheckDwAuth(box, QString(), QStringLiteral("R"));
    }
    if (box == txtDep) {
        const QString c = lookup(PubSvc::Archive::Department, text);
        if (c.isEmpty()) return refuse(box, QStringLiteral("部门非法"), mb::Information);
        box->setText(c);
        return CheckDeptAuth(box, QStringLiteral("R"));
    }
    if (box == txtPsn) {
        const QString c = lookup(PubSvc::Archive::Person, text);
        if (c.isEmpty()) return refuse(box, QStringLiteral("业务员非法"), mb::Information);
        box->setText(c);
    }
    return true;
}

// Receives events of both grid viewports and the text boxes. Returning true keeps the event from
// the widget; whatever is not handled goes on to QDialog.
bool FrmHdsy::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (SuperGridView* v : {GridExch, Grid}) {
            if (watched != v->viewport()) continue;
            const auto* m = static_cast<QMouseEvent*>(event);
            const QModelIndex at = v->indexAt(m->position().toPoint());
            // A double-click beside the cells is swallowed.
            if (!at.isValid()) return true;
            if (v == GridExch) {
                // Double-clicks outside the mark column are passed on, so the grid can handle them
                // itself, for example on a rate cell.
                if (at.column() != kColMark) break;
                GridExch_DblClick(at.row(), at.column());
            } else {
                Grid_DblClick(at.row(), at.column());
            }
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(watched)) {
        // The widget holding the focus now is taken as the destination. The answer is not used,
        // since a focus-out cannot be stopped; refuse sets the focus back instead.
        LeaveField(static_cast<QWidget*>(watched), QApplication::focusWidget());
    } else if (event->type() == QEvent::KeyPress) {
        if (PressButtonOnF2(watched, event,
                            {{txtDwCode1, cmdDw1}, {txtDwCode2, cmdDw2}, {txtDep, cmdDep}, {txtPsn, cmdPsn},
                             {txtVouchDate1, cmdDate1}, {txtVouchDate2, cmdDate2}, {txtContractType, cmdContractType},
                             {txtContractID1, cmdContractID1}, {txtContractID2, cmdContractID2}}))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Closing by the title bar has to release the claim as the buttons do.
void FrmHdsy::closeEvent(QCloseEvent* event)
{
    unload();
    QDialog::closeEvent(event);
}

// Registers the opener under the name FrmHdsy. It adopts the claim from the request, runs the
// dialog modally and returns its answer.
void RegisterExchangeWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("FrmHdsy"), [](const WindowRequest& r) {
        auto* w = new FrmHdsy;
        w->Start(TaskClaim::adopt(r.claim));
        const int answer = ShowModal(w);
        // Releases the claim at once, as deleteLater postpones the destructor until control is
        // back in the event loop.
        w->unload();
        w->deleteLater();
        return answer;
    });
}

}  // namespace arap
