/*
 * The condition dialog for the partner ledgers: it collects a ledger kind, account, object,
 * months, range and selections, and turns them into a LedgerRequest for the balance window or the
 * detail window. SCXform names that target and must be set before Start, which fills the lists and
 * selects the first kind; SelectKind then reshapes the fields for the chosen row. OkClick takes
 * the window claim, checks the input, builds the request and hands it to writeRequest, which fills
 * the target's selectors and triggers its query. Whether a field counts is mostly decided by
 * isHidden, so visibility is part of the dialog's state. Closing clears SCXform, so work that
 * depends on the target has to come first.
 */
#include "ledgers/windows/FrmYETJKH.h"

#include "ledgers/BalanceTable.h"
#include "ledgers/LedgerKinds.h"
#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/FrmYEKMMXZ.h"
#include "ledgers/windows/LedgerCombos.h"
#include "ledgers/windows/XmCombos.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/gl/ZzPub.h"
#include "platform/suite/PubSvc.h"
#include "platform/text/ByteText.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace arap {

namespace {

// Heights are kept in twips and divided by this to get pixels: 4080 gives 272, and 6500 gives 433
// because the division is integral.
constexpr int kTwips = 15;
constexpr int kLow = 4080;
constexpr int kHigh = 6500;
// Doubles as a marker: AccountClick and OkClick compare the account text with it to recognise that
// no single account was chosen.
const QString kAll = QStringLiteral("全部");

// Rows of the condition frame.
enum Row { RowAccount = 0, RowObjectFirst = 1, RowObjectSecond = 2, RowMonths, RowRange, RowDirection, RowStatistic,
           // Numbering runs on from RowObjectSecond = 2, so the months are row 3, the detail
           // objects row 7 and the item class row 8.
           RowDetail, RowItemClass };

// What a kind shows.
struct KindView {
    bool account;
    int objectRow;  // 0 hidden, 1 first row, 2 second row
    // Only the balance window can lose the months; for the detail window they are shown whatever
    // this says.
    bool monthsBalance;  // months shown for the balance window too
    bool range;          // range and direction, balance window only
    // Shows the pair OptKH and OptCXXM, which decides whether the partner or the second object is
    // the statistic.
    bool statistic;
    // Controls the class list and its label together with the button that opens the item panel.
    bool itemClass;
    bool accountRange;
};

// Indexed by the kind, which is the row number in List1. The order must therefore agree with the
// kind numbers tested in SelectKind, ReferClick, objectCode and OkClick.
const KindView kViews[] = {
    {true, 0, true, true, false, false, false},  {false, 1, true, true, false, false, true},
    {true, 2, false, false, false, false, false}, {true, 2, true, true, true, false, false},
    {true, 2, true, true, true, true, false},     {true, 2, true, true, false, false, false},
    {true, 2, true, true, false, false, false},  {true, 2, true, true, false, false, false},
    {true, 2, false, false, false, false, false},
};

// The number at the start of a text, as a typed bound reads: 0 when none.
double leadingNumber(const QString& text)
{
    // Accepts leading blanks, a sign, decimals and an exponent, and ignores what follows:
    // "12.5abc" reads as 12.5, "-.5" as -0.5 and "abc" as 0.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

// Keeps up to 15 significant digits and drops trailing zeros, so 100.50 becomes "100.5"; from 1e15
// upwards the text turns to exponent form.
QString numberText(double v) { return QString::number(v, 'g', 15); }

// Null while the globals do not exist, so callers test the pointer before use; the same holds for
// zzPub.
std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }
std::shared_ptr<ZzPub> zzPub() { return hasGlobals() ? globals().gZzPub : nullptr; }

// Sets the widget's own hidden flag. Code here reads it back with isHidden rather than isVisible,
// because isVisible is also false while the dialog itself is not on screen, as during Start.
void shown(QWidget* w, bool on) { w->setVisible(on); }

}  // namespace

FrmYETJKH::FrmYETJKH(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmYETJKH"));
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto list = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto box = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // Typing or pasting quotes, a vertical bar, an ampersand, a hash or an asterisk is refused
        // in the object field and in both bounds.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^'\"|&#*]*")), e));
        return e;
    };
    auto check = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    // The statistic options and the analysis options are groups of their own.
    auto* statistic = new QWidget(this);
    auto* analysis = new QWidget(this);
    // The group widget is the button's parent, which makes the buttons in it exclusive. It is also
    // the unit that SelectKind shows or hides and that OkClick tests through parentWidget().
    auto option = [](const char* name, const QString& text, QWidget* group) {
        auto* o = new QRadioButton(text, group);
        o->setObjectName(QLatin1String(name));
        return o;
    };
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Without this QDialog would make one of the buttons the default, and Enter in a text
        // field would press it.
        b->setAutoDefault(false);
        return b;
    };
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    Combkm = list("Combkm");
    TxtItem = box("TxtItem");
    TxtItem->setMaxLength(40);
    ComdCZ = new QToolButton(this);
    ComdCZ->setObjectName(QStringLiteral("ComdCZ"));
    ComdCZ->setText(QStringLiteral("…"));
    Combyf1 = list("Combyf1");
    Combyf2 = list("Combyf2");
    Txtye1 = box("Txtye1");
    Txtye2 = box("Txtye2");
    Chkfx1 = check("Chkfx1", QStringLiteral("借方余额"));
    Chkfx2 = check("Chkfx2", QStringLiteral("贷方余额"));
    OptKH = option("OptKH", QStringLiteral("客户为统计项"), statistic);
    OptCXXM = option("OptCXXM", QStringLiteral("项目为统计项"), statistic);
    OptKH->setChecked(true);
    CombItem1 = list("CombItem1");
    CombXM = list("CombXM");
    ChkXYED = check("ChkXYED", QStringLiteral("显示信用额度"));
    ChkJZPZ = check("ChkJZPZ", QStringLiteral("含未记账凭证"));
    OptJe = option("OptJe", QStringLiteral("金额分析"), analysis);
    OptYe = option("OptYe", QStringLiteral("余额分析"), analysis);
    Comdkm = button("Comdkm", QStringLiteral("科目范围"));
    ComdXM = button("ComdXM", QStringLiteral("项目范围"));
    // Never shown: a work list that kind 8 fills first and passes on to the fill of the account
    // list.
    Combo1 = list("Combo1");
    Combo1->setVisible(false);
    ComdQR = button("ComdQR", QStringLiteral("确认"));
    ComdQX = button("ComdQX", QStringLiteral("取消"));
    LblKm = label("LblKm", QStringLiteral("科    目"));
    LblItem = label("LblItem", QStringLiteral("客    户"));
    LblMonth = label("LblMonth", QStringLiteral("月    份"));
    LblYe = label("LblYe", QStringLiteral("余    额"));
    LblFx = label("LblFx", QStringLiteral("余额方向"));
    LblDetail = label("LblDetail", QStringLiteral("明细对象"));
    LblXM = label("LblXM", QStringLiteral("项目大类"));
    for (int i = 0; i < 2; ++i) separators << label(i == 0 ? "SepMonth" : "SepYe", QStringLiteral("━━━"));

    auto* sl = new QHBoxLayout(statistic);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(OptKH);
    sl->addWidget(OptCXXM);
    auto* al = new QHBoxLayout(analysis);
    al->setContentsMargins(0, 0, 0, 0);
    al->addWidget(OptJe);
    al->addWidget(OptYe);

    auto* frame = new QGroupBox(QStringLiteral("查询条件"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    m_grid = new QGridLayout(frame);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(3, 1);
    m_grid->addWidget(LblKm, RowAccount, 0);
    m_grid->addWidget(Combkm, RowAccount, 1, 1, 3);
    m_grid->addWidget(LblMonth, RowMonths, 0);
    m_grid->addWidget(Combyf1, RowMonths, 1);
    m_grid->addWidget(separators[0], RowMonths, 2);
    m_grid->addWidget(Combyf2, RowMonths, 3);
    m_grid->addWidget(LblYe, RowRange, 0);
    m_grid->addWidget(Txtye1, RowRange, 1);
    m_grid->addWidget(separators[1], RowRange, 2);
    m_grid->addWidget(Txtye2, RowRange, 3);
    m_grid->addWidget(LblFx, RowDirection, 0);
    m_grid->addWidget(Chkfx1, RowDirection, 1);
    m_grid->addWidget(Chkfx2, RowDirection, 3);
    m_grid->addWidget(statistic, RowStatistic, 1, 1, 3);
    m_grid->addWidget(LblDetail, RowDetail, 0);
    m_grid->addWidget(CombItem1, RowDetail, 1, 1, 3);
    m_grid->addWidget(LblXM, RowItemClass, 0);
    m_grid->addWidget(CombXM, RowItemClass, 1, 1, 3);
    // Gives the object widgets a place before a kind is selected; SelectKind moves them when the
    // kind needs the other row.
    placeObjectRow(false);

    Frame4 = new QFrame(this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Frame4->setFrameShape(QFrame::StyledPanel);
    auto* f4 = new QVBoxLayout(Frame4);
    f4->addWidget(new QLabel(QStringLiteral("科目范围"), Frame4));
    SelList = new QListWidget(Frame4);
    SelList->setObjectName(QStringLiteral("SelList"));
    f4->addWidget(SelList);
    Frame4->setVisible(false);
    XmCombos1 = new XmCombos(this);
    XmCombos1->setVisible(false);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("选择查询表"), this));
    left->addWidget(List1, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(ChkXYED);
    checks->addWidget(ChkJZPZ);
    checks->addWidget(analysis);
    checks->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Comdkm);
    buttons->addWidget(ComdXM);
    buttons->addStretch(1);
    buttons->addWidget(ComdQR);
    buttons->addWidget(ComdQX);
    auto* right = new QVBoxLayout;
    right->addWidget(frame);
    right->addLayout(checks);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(Frame4, 1);
    layout->addWidget(XmCombos1);

    // Row -1 arrives when the selection is cleared and is ignored, so emptying or resetting the
    // list does not reshape the dialog.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) SelectKind(row);
    });
    // The activated and clicked signals come from the user only. Code that sets an index or a
    // check mark must call the matching handler itself where its effect is wanted.
    connect(CombItem1, &QComboBox::activated, this, [this](int) { DetailObjectClick(); });
    connect(OptKH, &QRadioButton::clicked, this, [this] { StatisticClick(true); });
    connect(OptCXXM, &QRadioButton::clicked, this, [this] { StatisticClick(false); });
    connect(Combyf1, &QComboBox::activated, this, [this](int) { StartMonthClick(); });
    connect(Combyf2, &QComboBox::activated, this, [this](int) { EndMonthClick(); });
    connect(Combkm, &QComboBox::activated, this, [this](int) { AccountClick(); });
    connect(CombXM, &QComboBox::activated, this, [this](int) { ItemClassClick(); });
    connect(Comdkm, &QPushButton::clicked, this, [this] { ToggleAccountRange(); });
    connect(ComdXM, &QPushButton::clicked, this, [this] { ToggleItemRange(); });
    connect(ComdCZ, &QToolButton::clicked, this, [this] { ReferClick(); });
    connect(ComdQR, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(ComdQX, &QPushButton::clicked, this, [this] { CancelClick(); });
    // Routes the field's key presses through eventFilter, which is where F2 opens the reference
    // window.
    TxtItem->installEventFilter(this);
}

FrmYETJKH::~FrmYETJKH() = default;

// Depends on SCXform, so it answers false once done has cleared the name.
bool FrmYETJKH::balanceTarget() const { return SCXform.compare(QLatin1String("FrmYEKMCX"), Qt::CaseInsensitive) == 0; }

QString FrmYETJKH::partner() const { return onAp() ? QStringLiteral("供应商") : QStringLiteral("客户"); }

QString FrmYETJKH::claimName() const
{
    // With module AR this gives "AR060402" for the balance window and "AR060401" for the detail
    // window. Taking and releasing must both happen while SCXform still holds the target, or the
    // names would differ.
    return m_sysId + (balanceTarget() ? QStringLiteral("060402") : QStringLiteral("060401"));
}

void FrmYETJKH::setHeightTwips(int twips)
{
    m_heightTwips = twips;
    // The width is never reduced: it stays as the user left it, or grows to 560 pixels.
    resize(qMax(width(), 560), twips / kTwips);
}

QList<int> FrmYETJKH::objectRowTops() const
{
    if (m_objectFirstRow) return {330, 300, 320};
    return {1110, 1080, 1100};
}

void FrmYETJKH::placeObjectRow(bool firstRow)
{
    // Remembered for objectRowTops, whose answer follows the row chosen here.
    m_objectFirstRow = firstRow;
    for (QWidget* w : std::initializer_list<QWidget*>{LblItem, TxtItem, ComdCZ}) m_grid->removeWidget(w);
    const int row = firstRow ? RowObjectFirst : RowObjectSecond;
    m_grid->addWidget(LblItem, row, 0);
    m_grid->addWidget(TxtItem, row, 1, 1, 2);
    m_grid->addWidget(ComdCZ, row, 3, Qt::AlignLeft);
}

// Needs SCXform to be set already, because the title, the help number and the list of kinds depend
// on the target. It ends by selecting the first kind, which fills the remaining fields through
// SelectKind.
void FrmYETJKH::Start()
{
    // 1. icon, height, object label.
    setWindowIcon(ModuleIcon(m_sysId));
    setHeightTwips(kLow);
    LblItem->setText(onAp() ? QStringLiteral("供 应 商") : QStringLiteral("客    户"));
    if (onAp()) OptKH->setText(QStringLiteral("供应商") + QStringLiteral("为统计项"));
    // 2. caption, help and kinds by target.
    const bool balance = balanceTarget();
    setWindowTitle(partner() + (balance ? QStringLiteral("往来科目余额表") : QStringLiteral("往来科目明细账")));
    setProperty("HelpContextID", balance ? (onAp() ? qint64(35010001) : qint64(34011001))
                                         : (onAp() ? qint64(35010002) : qint64(34011002)));
    List1->clear();
    for (const LedgerKind& k : LedgerKinds(sideOf(m_sysId))) {
        // The two targets have separate names for a kind; one with an empty name for this target
        // gets no row.
        const QString name = balance ? k.balanceName : k.detailName;
        if (!name.isEmpty()) List1->addItem(name);
    }
    // 3. the unposted box only in the simple model.
    const bool simple = HasCurrentSession() && CurrentSession().SysAppStyle;
    // While hidden the box counts as unticked in OkClick, so unposted vouchers can be requested
    // only in the simple model.
    ChkJZPZ->setVisible(simple);
    // 4. the months at the login period.
    if (HasCurrentSession()) {
        const Session s = CurrentSession();
        Guarded(windowTitle(), [&] {
            // The start list is filled first because the fill of the end list takes it as an
            // argument.
            FillMonthCombo(s, Combyf1);
            FillEndMonthCombo(s, Combyf1, Combyf2);
        });
    }
    // 5. kind 0.
    List1->setCurrentRow(-1);
    // Moving from -1 to 0 is a real change of row, so the signal fires and SelectKind runs even if
    // row 0 was current before.
    List1->setCurrentRow(0);
}

// Compares the visible text, so entries naming the partner must come from partner(). The spaced
// form used for the label, such as "客    户", would not match.
bool FrmYETJKH::detailShowsPartner() const { return CombItem1->currentText() == partner(); }

void FrmYETJKH::setDetailEntries(const QStringList& entries)
{
    // Setting the index emits no activated signal, so callers run DetailObjectClick afterwards to
    // bring the credit box into line.
    CombItem1->clear();
    CombItem1->addItems(entries);
    CombItem1->setCurrentIndex(entries.isEmpty() ? -1 : 0);
}

// Reshapes the dialog for one kind: visibility from kViews, then detail objects, panels and
// account list. It also clears the object text, since a name typed for one kind may belong to a
// different archive in the next. If the account list stays empty it stops early with the confirm
// button disabled.
void FrmYETJKH::SelectKind(int kind)
{
    if (kind < 0 || kind >= int(std::size(kViews))) return;
    const KindView& v = kViews[kind];
    const bool balance = balanceTarget();
    shown(LblKm, v.account);
    shown(Combkm, v.account);
    for (QWidget* w : std::initializer_list<QWidget*>{LblItem, TxtItem, ComdCZ}) shown(w, v.objectRow != 0);
    // Kind 0 has no object, so its hidden widgets simply stay in the row they last had.
    if (v.objectRow != 0) placeObjectRow(v.objectRow == 1);
    const QString word = onAp() ? QStringLiteral("供 应 商") : QStringLiteral("客    户");
    switch (kind) {
    case 3: LblItem->setText(QStringLiteral("部    门")); break;
    case 5: LblItem->setText(QStringLiteral("业 务 员")); break;
    case 6: LblItem->setText(QStringLiteral("分    类")); break;
    case 7: LblItem->setText(QStringLiteral("地区分类")); break;
    default: LblItem->setText(word); break;
    }
    // Only kinds 2 and 8 for the balance window have no months; OkClick then takes the periods
    // from the ledger book.
    const bool months = v.monthsBalance || !balance;
    for (QWidget* w : std::initializer_list<QWidget*>{LblMonth, Combyf1, separators[0], Combyf2}) shown(w, months);
    const bool range = v.range && balance;
    for (QWidget* w : std::initializer_list<QWidget*>{LblYe, Txtye1, separators[1], Txtye2, LblFx, Chkfx1, Chkfx2})
        shown(w, range);
    shown(OptKH->parentWidget(), v.statistic);
    // Kinds 3 and 4 share this one button and only its text changes. Its check mark survives a
    // change of kind, so the detail entries below are derived from its current state.
    if (kind == 3) OptCXXM->setText(QStringLiteral("部门为统计项"));
    if (kind == 4) OptCXXM->setText(QStringLiteral("项目为统计项"));
    shown(LblXM, v.itemClass);
    shown(CombXM, v.itemClass);
    shown(ComdXM, v.itemClass);
    shown(Comdkm, v.accountRange);
    // The detail objects.
    const QString p = partner();
    // Kinds 2 and 8 have the partner as their only detail object, and the list is locked to it.
    CombItem1->setEnabled(kind != 2 && kind != 8);
    switch (kind) {
    case 1: setDetailEntries({QStringLiteral("科目")}); break;
    // The detail is whichever side is not the statistic: with the department as statistic the
    // partner is listed, otherwise the department.
    case 3: setDetailEntries({OptCXXM->isChecked() ? p : QStringLiteral("部门")}); break;
    case 4: setDetailEntries({OptCXXM->isChecked() ? p : QStringLiteral("项目")}); break;
    case 6:
    // The one case with two entries. Their order matters, because OkClick passes the index on as
    // secondChoice: 0 for the account, 1 for the partner.
    case 7: setDetailEntries({QStringLiteral("科目"), p}); break;
    default: setDetailEntries({p}); break;
    }
    DetailObjectClick();
    // 1. – 2.
    shown(OptJe->parentWidget(), kind == 8);
    // Kind 8 starts with the balance analysis each time it is selected; a choice of OptJe is not
    // carried over.
    if (kind == 8) OptYe->setChecked(true);
    shown(ChkXYED, balance && kind != 2);
    // 3. a panel whose button went hides with it.
    if (Comdkm->isHidden() && !Frame4->isHidden()) {
        // OkClick reads the ticked accounts whenever this panel is open, so leaving it open would
        // narrow a kind that has no account range.
        Frame4->setVisible(false);
        setHeightTwips(kLow);
    }
    if (ComdXM->isHidden() && !XmCombos1->isHidden()) {
        XmCombos1->setVisible(false);
        setHeightTwips(kLow);
    }
    // 4. – 6. the accounts.
    Combkm->clear();
    // Kinds 2 and 8 get no such entry, so a fill that finds nothing leaves their list empty and
    // leads to the message below.
    if (kind != 2 && kind != 8) Combkm->addItem(kAll);
    if (HasCurrentSession()) {
        const Session s = CurrentSession();
        Guarded(windowTitle(), [&] {
            if (kind == 8) {
                Combo1->clear();
                // Two steps: the helper list is filled here and the next call takes it together
                // with the account list. Without ZzPub the helper list stays empty, but the second
                // step still runs.
                if (const std::shared_ptr<ZzPub> zz = zzPub()) FillKmAssCombo(*zz, Combo1, onAp() ? 16 : 15);
                FillParentKmCombo(s, Combo1, Combkm);
            } else {
                FillArApKmCombo(s, Combkm, false);
            }
        });
    }
    if (Combkm->count() == 0) {
        // Nothing could be queried without an account, so confirming is blocked until another kind
        // is selected that has one.
        ComdQR->setEnabled(false);
        SysMsgBox(QStringLiteral("请先设置该往来科目，然后才能查询该科目账表！"), mb::Exclamation);
        return;
    }
    Combkm->setCurrentIndex(0);
    if (kind == 1) {
        SelList->clear();
        const std::shared_ptr<ZzPub> zz = zzPub();
        // Starts at 1 to leave out the "全部" entry at index 0.
        for (int i = 1; i < Combkm->count(); ++i) {
            const QString entry = Combkm->itemText(i);
            // Accounts whose property 29 is not set are left out of the range panel; without ZzPub
            // the test is skipped and they are listed.
            if (zz && !zz->kmCodeToProperty(GetItemCode(entry), 29).toBool()) continue;
            auto* item = new QListWidgetItem(entry, SelList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    // The class list depends on the account, and setting the index above did not run the handler.
    // List1 already reports row 4 here, which AccountClick checks.
    if (kind == 4) AccountClick();
    ComdQR->setEnabled(true);
    TxtItem->clear();
}

void FrmYETJKH::DetailObjectClick()
{
    const bool partnerShown = detailShowsPartner();
    ChkXYED->setEnabled(partnerShown);
    // The tick is removed as well as disabled, so a setting made for the partner detail does not
    // reach a request whose detail is something else.
    if (!partnerShown) ChkXYED->setChecked(false);
}

// Keeps statistic and detail on opposite sides. For kind 3, choosing "部门为统计项" turns the detail
// from "部门" to the partner, and choosing the partner option turns it back.
void FrmYETJKH::StatisticClick(bool partnerOption)
{
    const int kind = List1->currentRow();
    if (!partnerOption) {
        if (!detailShowsPartner()) setDetailEntries({partner()});
    } else if (detailShowsPartner()) {
        if (kind == 3) setDetailEntries({QStringLiteral("部门")});
        if (kind == 4) setDetailEntries({QStringLiteral("项目")});
    }
    DetailObjectClick();
}

void FrmYETJKH::StartMonthClick()
{
    // The later choice wins: a start at index 4 with the end at index 2 moves the end to 4.
    // EndMonthClick does the reverse, and since setCurrentIndex emits no activated signal the two
    // do not call each other.
    if (Combyf2->currentIndex() < Combyf1->currentIndex()) Combyf2->setCurrentIndex(Combyf1->currentIndex());
}

void FrmYETJKH::EndMonthClick()
{
    if (Combyf1->currentIndex() > Combyf2->currentIndex()) Combyf1->setCurrentIndex(Combyf2->currentIndex());
}

void FrmYETJKH::AccountClick()
{
    // Only the item kind has classes; for the others choosing an account changes nothing else in
    // the dialog.
    if (List1->currentRow() != 4) return;
    try {
        const QString text = Combkm->currentText();
        if (text != kAll) {
            const std::shared_ptr<ZzPub> zz = zzPub();
            // Property 19 of the account is handed to the class fill as the class; without ZzPub
            // it is empty.
            const QString cls = zz ? zz->kmCodeToProperty(GetItemCode(text), 19).toString().trimmed() : QString();
            FillItemClassCombo(CombXM, cls);
        } else {
            FillItemClassCombo(CombXM);
        }
        if (HasCurrentSession()) XmCombos1->refresh(CurrentSession());
        if (CombXM->count() > 0) ItemClassClick();
    } catch (const std::exception&) {
        // Errors from reading the property, filling the classes or refreshing the panel end up
        // here as one message about the item setup. Errors while the items load are handled by the
        // guard in ItemClassClick.
        SysMsgBox(QStringLiteral(" 项目或项目大类的设置不全，请检查！"), mb::Exclamation);
    }
}

void FrmYETJKH::ItemClassClick()
{
    const QString cls = GetItemCode(CombXM->currentText());
    // With no class or no session the panel keeps its previous content.
    if (cls.isEmpty() || !HasCurrentSession()) return;
    // The class must be set before the load, which takes only the session.
    XmCombos1->setItemClass(cls);
    Guarded(windowTitle(), [&] { XmCombos1->load(CurrentSession()); });
}

void FrmYETJKH::ToggleAccountRange()
{
    // isHidden is the toggle's state, so the button needs no flag of its own, and the height
    // follows the panel.
    const bool show = Frame4->isHidden();
    Frame4->setVisible(show);
    setHeightTwips(show ? kHigh : kLow);
    // Centres the window on the free area of its screen again, because the change of height would
    // leave it off centre.
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

void FrmYETJKH::ToggleItemRange()
{
    const bool show = XmCombos1->isHidden();
    XmCombos1->setVisible(show);
    setHeightTwips(show ? kHigh : kLow);
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

// Opens the reference window that fits the kind: the partner for kinds 1, 2, 4 and 8, then
// department, person, partner class and district. Kind 0 has no object and returns at once. The
// text after the call replaces the field's content.
void FrmYETJKH::ReferClick()
{
    const int kind = List1->currentRow();
    QString text = TxtItem->text();
    switch (kind) {
    case 1:
    case 2:
    case 4:
    case 8: Refer(onAp() ? 12 : 11, onAp() ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode"), text); break;
    case 3: Refer(1, QStringLiteral("cDepCode"), text); break;
    case 5: Refer(2, QStringLiteral("cPersonCode"), text); break;
    case 6: Refer(onAp() ? 27 : 26, onAp() ? QStringLiteral("cVCCode") : QStringLiteral("cCCCode"), text); break;
    case 7: Refer(28, QStringLiteral("cDCCode"), text); break;
    default: return;
    }
    TxtItem->setText(text);
}

bool FrmYETJKH::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TxtItem && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        ReferClick();
        // Reports the key as handled, so the text field does not receive F2 as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmYETJKH::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels; with Shift held it goes on to the base class like other keys.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & Qt::ShiftModifier)) {
        CancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmYETJKH::CancelClick() { reject(); }

void FrmYETJKH::done(int result)
{
    // Unloading forgets the target.
    SCXform.clear();
    QDialog::done(result);
}

bool FrmYETJKH::targetOpen() const { return FindForm(SCXform) != nullptr; }

void FrmYETJKH::stopAfterClaim()
{
    // An open target window goes by the same claim name, so the claim is released only when no
    // such window exists. The confirm button, disabled at the start of OkClick, is then made
    // usable again.
    if (!targetOpen()) clsTask().TaskEnd(claimName());
    ComdQR->setEnabled(true);
}

// Translates the typed text into the code of the archive the kind works with. An empty result
// means no text, no service, a kind without an object or no match; OkClick tells these apart by
// looking at the text.
QString FrmYETJKH::objectCode(int kind, const QString& text) const
{
    if (text.isEmpty()) return QString();
    const std::shared_ptr<PubSvc> pub = pubSvc();
    switch (kind) {
    case 1:
    case 2:
    case 4:
    case 8: return pub ? pub->CodeName(PubSvc::Archive::Unit, text, PubSvc::kToCode) : QString();
    case 3: return pub ? pub->CodeName(PubSvc::Archive::Department, text, PubSvc::kToCode) : QString();
    case 5:
        // In the simple model the person's text is used as its own code, without a lookup.
        if (HasCurrentSession() && CurrentSession().SysAppStyle) return text;
        return pub ? pub->CodeName(PubSvc::Archive::Person, text, PubSvc::kToCode) : QString();
    case 6: return GetDwClass(text, 1);
    case 7: return GetDistrictClass(text, 1);
    default: return QString();
    }
}

void FrmYETJKH::OkClick()
{
    // Blocks a second press while this one is running; the exits that keep the dialog open enable
    // the button again.
    ComdQR->setEnabled(false);
    // 1. the claim, taken again.
    clsTask task;
    task.TaskEnd(claimName());
    // If the claim is refused there is nothing to release, so this exit does not go through
    // stopAfterClaim.
    if (!task.TaskBegin(claimName(), nullptr, true)) {
        ComdQR->setEnabled(true);
        return;
    }
    // 2.
    const int kind = List1->currentRow();
    if (kind < 0 || List1->currentItem()->text().trimmed().isEmpty()) {
        stopAfterClaim();
        return;
    }
    // 3.
    if (kind == 4 && Combkm->count() == 1 && Combkm->itemText(0) == kAll) {
        // Only the "全部" entry is in the list, which means the fill found no account for the item
        // ledger.
        SysMsgBox(QStringLiteral("没有项目核算的科目!"), mb::Information);
        stopAfterClaim();
        return;
    }
    if (!HasCurrentSession()) {
        stopAfterClaim();
        return;
    }
    const Session s = CurrentSession();
    const bool simple = s.SysAppStyle;
    const bool statisticShown = !OptKH->parentWidget()->isHidden();
    // 4. – 5. the levels, by the kind table.
    LedgerRequest r;
    LedgerKindChoice choice;
    choice.icx = kind;
    // The check mark can be left over from another kind, so it counts only while the option pair
    // is shown.
    choice.statistic = statisticShown && OptCXXM->isChecked();
    // Only kinds 6 and 7 offer a second entry. qMax turns the index -1 of an empty selection into
    // 0.
    choice.secondChoice = (kind == 6 || kind == 7) ? qMax(0, CombItem1->currentIndex()) : 0;
    if (kind == 4) {
        const QString cls = GetItemCode(CombXM->currentText());
        if (CombXM->count() == 0 || cls.isEmpty()) {
            SysMsgBox(QStringLiteral("由于项目大类和项目尚未正确定义，目前无法查询项目账表！"), mb::Exclamation);
            stopAfterClaim();
            return;
        }
        // A failure leaves choice.item empty, so the test below catches both a failed read and an
        // item class that could not be used.
        Guarded(windowTitle(), [&] { choice.item = ItemMaster(*s.db, cls); });
        if (!choice.item) {
            SysMsgBox(QStringLiteral("由于项目大类和项目尚未正确定义，目前无法查询项目账表！"), mb::Exclamation);
            stopAfterClaim();
            return;
        }
    }
    if (!ApplyLedgerKind(r, s.side, simple, choice)) {
        stopAfterClaim();
        return;
    }
    const QString text = TxtItem->text().trimmed();
    QString code;
    // If the lookup fails the code stays empty, and typed text is then treated as not found.
    Guarded(windowTitle(), [&] { code = objectCode(kind, text); });
    r.StrYyy = code;
    // 6. the object.
    if ((kind == 2 || kind == 8) && text.isEmpty() && kind == 8) {
        SysMsgBox(QStringLiteral("必须输入") + partner() + QStringLiteral("条件才能查询！"), mb::Exclamation);
        TxtItem->setFocus();
        stopAfterClaim();
        return;
    }
    const bool objectShown = !TxtItem->isHidden();
    if (objectShown && !text.isEmpty() && code.trimmed().isEmpty() && !(kind == 5 && simple)) {
        // Reached when text was typed but no code came of it. Yes returns to the object field for
        // another entry; No gives up the query and closes the target window along with this one.
        const int answer = SysMsgBox(QStringLiteral("未找到名称为'") + text + QStringLiteral("'的查询对象，输入其它条件查询吗？"),
                                     mb::YesNo | mb::Exclamation);
        if (answer == mb::IdYes) {
            TxtItem->setFocus();
            stopAfterClaim();
            return;
        }
        // No: the target closes (its claim with it) and so does this window.
        if (QWidget* open = FindForm(SCXform)) {
            BringFormToFront(open);
            UnloadForm(open);
        }
        // Must come before reject(): closing clears SCXform, and claimName would then return the
        // detail window's name even for the balance window.
        task.TaskEnd(claimName());
        reject();
        return;
    }
    // 7. the bounds as numbers.
    const bool rangeShown = !Txtye1->isHidden();
    if (rangeShown) {
        // Rewrites the bounds as plain numbers, so "12abc" becomes "12" and "abc" becomes "0". An
        // empty bound stays empty and is not turned into 0.
        for (QLineEdit* e : {Txtye1, Txtye2})
            if (!e->text().trimmed().isEmpty()) e->setText(numberText(leadingNumber(e->text())));
        // The order is checked only when both bounds are given. Equal bounds pass: 100 to 100 is
        // accepted, 100 to 99 is refused.
        if (!Txtye1->text().isEmpty() && !Txtye2->text().isEmpty()
            && Txtye2->text().toDouble() < Txtye1->text().toDouble()) {
            SysMsgBox(QStringLiteral("余额区间输入错误，后者必须大于前者！"), mb::Exclamation);
            stopAfterClaim();
            return;
        }
    }
    // 8. the rest of the request.
    if (!OptYe->parentWidget()->isHidden()) r.bJeYe = !OptYe->isChecked();
    QString period;
    if (!Combyf1->isHidden()) {
        // The list position gives the period, so the third entry becomes month 3. This relies on
        // the month lists starting at period 1 without gaps.
        r.IntMonth1 = std::uint8_t(Combyf1->currentIndex() + 1);
        r.IntMonth2 = std::uint8_t(Combyf2->currentIndex() + 1);
        period = Combyf1->currentText().trimmed() + QLatin1Char('-') + Combyf2->currentText().trimmed();
    } else {
        const int first = LedgerBookOf(s).firstPeriod;
        // The calendar's year is preferred; the login date supplies it when the calendar has none.
        const int year = s.calendar.year() > 0 ? s.calendar.year() : s.loginDate.year();
        r.IntMonth1 = std::uint8_t(first);
        r.IntMonth2 = 12;
        // For year 2024 and first period 3 the text reads "2024.03-2024.12"; the %1 placeholder is
        // replaced in both places.
        period = QStringLiteral("%1.%2-%1.%3").arg(year, 4, 10, QLatin1Char('0')).arg(first, 2, 10, QLatin1Char('0')).arg(12);
    }
    if (rangeShown) {
        r.StrYE1 = Txtye1->text();
        r.StrYE2 = Txtye2->text();
        r.IntDir = DirectionFlag(Chkfx1->isChecked(), Chkfx2->isChecked());
    }
    // A hidden box counts as unticked whatever its state, so options that do not apply to this
    // kind or target are not requested.
    r.IntInclude = IncludeFlags(!ChkJZPZ->isHidden() && ChkJZPZ->isChecked(), !ChkXYED->isHidden() && ChkXYED->isChecked());
    // 9. the selection.
    bool selected = true;
    if (!CombXM->isHidden() && !CombXM->currentText().isEmpty()) {
        // Chosen items count even when their panel is closed, because the condition is the class
        // list's visibility; ticked accounts count only while their panel is open. An error here
        // clears selected and stops the query.
        selected = Guarded(windowTitle(), [&] {
            XmCombos1->refresh(s);
            const QString cls = GetItemCode(CombXM->currentText());
            XmCombos1->setItemClass(cls);
            // With nothing chosen StrIn is left alone, so an empty selection does not become a
            // filter that matches nothing.
            const QStringList codes = XmCombos1->chosenCodes(s);
            if (!codes.isEmpty()) r.StrIn = LedgerSelection::items(cls, codes);
        });
    } else if (!Frame4->isHidden()) {
        QStringList codes;
        for (int i = 0; i < SelList->count(); ++i)
            if (SelList->item(i)->checkState() == Qt::Checked) codes << GetItemCode(SelList->item(i)->text());
        if (!codes.isEmpty()) r.StrIn = LedgerSelection::accounts(codes);
    }
    if (!selected) {
        stopAfterClaim();
        return;
    }
    // Both windows carry members of the same names, so one template serves them. It has to finish
    // before accept(), which clears the target.
    if (balanceTarget()) writeRequest(FrmYEKMCX::instance(), r, kind, period);
    else writeRequest(FrmYEKMMXZ::instance(), r, kind, period);
    // 14.
    accept();
}

// Hands the request to the target window and starts its query. The order matters: request and
// captions first, then the window is shown, then the object is selected and the account last. Both
// instantiations come from OkClick, so the body can stay in this source file.
template <class Target>
void FrmYETJKH::writeRequest(Target* target, const LedgerRequest& request, int kind, const QString& period)
{
    // 8. – 10.
    const std::uint8_t oldDir = target->request.IntDir;
    const QString oldYe1 = target->request.StrYE1;
    const QString oldYe2 = target->request.StrYE2;
    target->request = request;
    if (Txtye1->isHidden()) {
        // Written only while shown: the previous request's stay.
        target->request.IntDir = oldDir;
        target->request.StrYE1 = oldYe1;
        target->request.StrYE2 = oldYe2;
    }
    target->LblPeriod->setText(period);
    target->LabSum->setText(List1->item(kind)->text());
    // Entries of an earlier query are removed before the window appears, so it does not show them
    // beside the new request.
    target->CombItem->clear();
    target->CombItem1->clear();
    // Kind 1 lists its ledger by object, so the account selector and its label are hidden and step
    // 13 is skipped.
    target->CombItem->setVisible(kind != 1);
    target->LabItem->setVisible(kind != 1);
    // 11.
    hide();
    target->ShowWindow();
    // 12. the object list.
    const bool objects = kind != 0 && kind != 4;
    // Kinds 0 and 4 have no second selector; it was cleared above and stays empty.
    target->CombItem1->setVisible(objects);
    target->LabItem1->setVisible(objects);
    if (objects && HasCurrentSession()) {
        const Session s = CurrentSession();
        Guarded(windowTitle(), [&] {
            {
                // Keeps the target's handlers quiet while entries are added. The inner block ends
                // the blocker before ClickEntry, whose purpose is to let the handler run once for
                // the chosen entry.
                const QSignalBlocker quiet(target->CombItem1);
                FillItemCombo(s, target->CombItem1, request.StrCXXM, request.StrYyy, QString(), false);
                if (kind == 8 && target->CombItem1->count() > 0) target->CombItem1->removeItem(0);
            }
            if (target->CombItem1->count() > 0)
                ClickEntry(target->CombItem1, qMax(0, target->CombItem1->currentIndex()));
        });
    }
    // 13. the accounts: selecting one runs the query.
    if (kind != 1) {
        {
            const QSignalBlocker quiet(target->CombItem);
            // The entries are copied in the dialog's order, so the account chosen here can be
            // found in the target by its text.
            for (int i = 0; i < Combkm->count(); ++i) target->CombItem->addItem(Combkm->itemText(i));
        }
        // Lets pending paint and layout events through before the query starts, while mouse and
        // key input stays queued and cannot interfere.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ClickEntry(target->CombItem, target->CombItem->findText(Combkm->currentText()));
    }
}

// Opens the dialog for a window request: "SCXform" names the target and the optional "List1"
// preselects a kind. The result is the dialog's modal result, or the answer for a window that is
// not provided.
int OpenLedgerConditions(const WindowRequest& request)
{
    const QString target = request.members.value(QStringLiteral("SCXform")).toString();
    // The request's claim is given up first; OkClick takes its own under the name of the target
    // window.
    ReleaseWindowClaim(request.claim);
    const bool balance = target.compare(QLatin1String("FrmYEKMCX"), Qt::CaseInsensitive) == 0;
    // The check applies to targets other than the balance window, so the user does not fill in
    // conditions for a window that cannot open.
    if (!balance && (!hasGlobals() || !globals().gWindows || !globals().gWindows->has(target))) {
        // A ledger window not provided answers before its conditions open.
        WindowRequest missing;
        missing.name = target;
        // The window registry gives the answer when there is one; without it the fixed result
        // below is returned.
        if (hasGlobals() && globals().gWindows) return globals().gWindows->open(missing);
        return kWindowNotProvided;
    }
    FrmYETJKH dialog;
    // Has to precede Start, which builds the title and the list of kinds from the target.
    dialog.SCXform = target;
    dialog.Start();
    const QVariant kind = request.members.value(QStringLiteral("List1"));
    // Start has already selected row 0, so another row runs SelectKind a second time. A number
    // outside the list is ignored and row 0 stays.
    if (kind.isValid() && kind.toInt() >= 0 && kind.toInt() < dialog.List1->count()) dialog.List1->setCurrentRow(kind.toInt());
    return ShowModal(&dialog);
}

}  // namespace arap
