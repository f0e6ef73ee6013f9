/*
 * Builds the shared part of a query condition window, checks what is typed into it and passes the
 * result to the list window. The constructor makes the widgets. startCommon then fills the lists,
 * sets the default choices and installs the event filter, through which focus changes, F2 and
 * Enter reach the dialog. Reference buttons are kept under string keys, and refKeyOf leads from a
 * field to its key, so one handler, ReferClick, serves both the click and F2. On confirming,
 * readCommon collects the conditions and handToList secures the query's claim before the list is
 * loaded.
 */
#include "queries/windows/HeadQueryDialog.h"

#include "platform/suite/PubSvc.h"
#include "platform/text/AmountText.h"
#include "queries/windows/FrmFindDJ.h"
#include "queries/windows/FrmFindJSD.h"
#include "queries/windows/FrmFindList.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/RsHelpers.h"
#include "shell/clsTask.h"
#include "shell/windows/FilterBoxes.h"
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
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// Null as long as the globals are not set up, so callers test the pointer before using it.
std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }

// The refused characters: A the quotes, '|' and '&'; B also '#' and '*'.
void limit(QLineEdit* box, int maxLength, const QString& refused = QString())
{
    // The length applies to every box, the validator only where characters are refused. The
    // pattern matches a whole text free of those characters, so the box rejects a keystroke or
    // paste that contains one.
    box->setMaxLength(maxLength);
    if (!refused.isEmpty())
        box->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[^") + QRegularExpression::escape(refused) + QStringLiteral("]*")), box));
}
const QString kRefusesA = QStringLiteral("'\"|&");
const QString kRefusesB = QStringLiteral("'\"|&#*");

// Index 0 is the blank or "all" entry in the lists of this window, so it counts as no choice, as
// does an entry of blanks only.
bool chosen(const QComboBox* c) { return c->currentIndex() > 0 && !c->currentText().trimmed().isEmpty(); }

// A typed amount: its number, group separators allowed.
std::optional<Money> typedAmount(const QString& text)
{
    // An empty box gives no value rather than zero, so an open end of a range stays distinct from
    // a typed 0.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return readAmount(plainNumberText(t));
}

QDate typedDate(const QString& text)
{
    // Both 2024/03/05 and 2024-03-05 give the same day. Empty or unreadable text gives an invalid
    // QDate, so users of the result must test isValid().
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return d;
}

}  // namespace

HeadQueryDialog::HeadQueryDialog(const QString& okName, const QString& cancelName, QWidget* parent) : QDialog(parent)
{
    // Without globals the window works as the AR side, and onAp() then selects the customer
    // wording and lookups.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    // Fixed single border, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* main = new QFrame(this);
    main->setFrameShape(QFrame::StyledPanel);
    const auto list = [main](const char* name) { return NewFilterList(name, main); };
    const auto box = [main](const char* name) { return NewFilterBox(name, main); };
    // Creates a reference button and enters it in RefButtons, which HideRefButtons and
    // ShowRefButton work from. The key is captured by value because the click comes long after
    // this call has returned.
    const auto button = [this, main](const char* name, const QString& key) {
        QToolButton* b = NewReferButton(name, main);
        RefButtons.insert(key, b);
        connect(b, &QToolButton::clicked, this, [this, key] { ReferClick(key); });
        return b;
    };
    Combtype = list("Combtype");
    CombExch = list("CombExch");
    EdtDj1 = box("EdtDj1");
    EdtDj2 = box("EdtDj2");
    EdtJe1 = box("EdtJe1");
    EdtJe2 = box("EdtJe2");
    EdtYe1 = box("EdtYe1");
    EdtYe2 = box("EdtYe2");
    edtDate1 = box("edtDate1");
    edtDate2 = box("edtDate2");
    combPzType = list("combPzType");
    EdtPZ1 = box("EdtPZ1");
    edtDw = box("edtDw");
    EdtBM = box("EdtBM");
    EdtYWY = box("EdtYWY");
    EdtFK = box("EdtFK");
    // The two operator fields are lists in spite of their prefix, so they get no length limit and
    // have no reference button.
    EdtCZY = list("EdtCZY");
    EdtSHR = list("EdtSHR");
    QToolButton* cmdDate1 = button("cmdDate1", QStringLiteral("Date1"));
    QToolButton* cmdDate2 = button("cmdDate2", QStringLiteral("Date2"));
    QToolButton* cmdDw = button("cmdDw", QStringLiteral("DW"));
    QToolButton* CmdBM = button("CmdBM", QStringLiteral("BM"));
    QToolButton* CmdYWY = button("CmdYWY", QStringLiteral("YWY"));
    QToolButton* CmdFK = button("CmdFK", QStringLiteral("FK"));

    limit(EdtDj1, 30, kRefusesA);
    limit(EdtDj2, 30, kRefusesA);
    for (QLineEdit* e : {EdtJe1, EdtJe2, EdtYe1, EdtYe2}) limit(e, 14, kRefusesB);
    for (QLineEdit* e : {edtDate1, edtDate2}) limit(e, 10, kRefusesB);
    limit(EdtPZ1, 10, kRefusesB);
    limit(edtDw, 150, kRefusesB);
    for (QLineEdit* e : {EdtBM, EdtYWY, EdtFK}) limit(e, 30, kRefusesB);

    m_grid = new QGridLayout(main);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(4, 1);
    AddFilterRow(m_grid, QStringLiteral("单据类型"), Combtype, nullptr, CombExch, nullptr, QStringLiteral("币    种"));
    AddFilterRow(m_grid, QStringLiteral("单据编号"), EdtDj1, nullptr, EdtDj2);
    AddFilterRow(m_grid, QStringLiteral("金额范围"), EdtJe1, nullptr, EdtJe2);
    AddFilterRow(m_grid, QStringLiteral("余额范围"), EdtYe1, nullptr, EdtYe2);
    AddFilterRow(m_grid, QStringLiteral("单据日期"), edtDate1, cmdDate1, edtDate2, cmdDate2);
    AddFilterRow(m_grid, QStringLiteral("凭证类别"), combPzType, nullptr, EdtPZ1, nullptr, QStringLiteral("凭证编号"));
    AddFilterRow(m_grid, QStringLiteral("客   户"), edtDw, cmdDw, EdtFK, CmdFK, QStringLiteral("付款条件"));
    AddFilterRow(m_grid, QStringLiteral("部    门"), EdtBM, CmdBM, EdtYWY, CmdYWY, QStringLiteral("业 务 员"));
    AddFilterRow(m_grid, QStringLiteral("制 单 人"), EdtCZY, nullptr, EdtSHR, nullptr, QStringLiteral("审 核 人"));
    // The partner label is found by its caption, which must match the text given to AddFilterRow
    // above, blanks included. startCommon changes the caption later through this pointer.
    for (QLabel* l : main->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("客   户")) lblDw = l;

    // The user-defined head items, two to a row.
    auto* items = new QFrame(this);
    items->setObjectName(QStringLiteral("FrameHead"));
    items->setFrameShape(QFrame::StyledPanel);
    m_items = new QGridLayout(items);
    m_items->setColumnStretch(1, 1);
    m_items->setColumnStretch(4, 1);
    for (int n = 1; n <= 16; ++n) {
        QLineEdit* e = NewFilterBox(qPrintable(QStringLiteral("EdtHead%1").arg(n)), items);
        auto* l = new QLabel(QStringLiteral("表头自定义项%1").arg(n), items);
        l->setObjectName(QStringLiteral("labHead%1").arg(n));
        EdtHead.insert(n, e);
        labHead.insert(n, l);
        // The limits follow the kind of item: 4 and 6 are dates, 5, 7, 15 and 16 are amounts, and
        // the others are text of different lengths. Items 7 and 16 reach the last branch, which
        // refuses a blank as well.
        if (n <= 3 || n == 8 || n == 9) limit(e, 30);
        else if (n == 10) limit(e, 90);
        else if (n == 11 || n == 12) limit(e, 150);
        else if (n == 13 || n == 14) limit(e, 130);
        else if (n == 4 || n == 6) limit(e, 10, kRefusesB);
        else if (n == 5 || n == 15) limit(e, 10, kRefusesA);
        else limit(e, 20, QStringLiteral("'\"|&#* "));
        const int row = (n - 1) / 2;
        // Each item takes three columns: label, field, button. Item 4 gives row 1 and column 3, so
        // its label is in column 3, its field in 4 and its button in 5.
        const int col = (n - 1) % 2 * 3;
        m_items->addWidget(l, row, col);
        m_items->addWidget(e, row, col + 1);
        // The amount items 5, 7, 15 and 16 have no lookup. They have no entry in RefButtons
        // either, and refKeyOf relies on that.
        if (n != 5 && n != 7 && n < 15) {
            const QString key = QStringLiteral("Head%1").arg(n);
            QToolButton* b = NewReferButton(qPrintable(QStringLiteral("CmdHead%1").arg(n)), items);
            RefButtons.insert(key, b);
            connect(b, &QToolButton::clicked, this, [this, key] { ReferClick(key); });
            m_items->addWidget(b, row, col + 2);
        }
    }

    chkiMount = NewFilterCheck("chkiMount", "包含余    额=0", this);
    ChkShH = NewFilterCheck("ChkShH", "已 核 销", this);
    ChkWshh = NewFilterCheck("ChkWshh", "未 核 销", this);
    chkNoCheck = NewFilterCheck("chkNoCheck", "未 审 核", this);
    chkChecked = NewFilterCheck("chkChecked", "已 审 核", this);
    OkButton = new QPushButton(QStringLiteral("确 认"), this);
    OkButton->setObjectName(okName);
    CancelButton = new QPushButton(QStringLiteral("取 消"), this);
    CancelButton->setObjectName(cancelName);
    // With auto-default on, Enter in a field would press a button of the dialog. Here Enter has to
    // move along m_chain instead.
    for (QPushButton* b : {OkButton, CancelButton}) b->setAutoDefault(false);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelClick(); });

    auto* checks = new QHBoxLayout;
    checks->setObjectName(QStringLiteral("checks"));
    for (QCheckBox* c : {chkiMount, ChkShH, ChkWshh, chkNoCheck, chkChecked}) checks->addWidget(c);
    checks->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(main);
    layout->addWidget(items);
    layout->addLayout(checks);
    layout->addLayout(buttons);
}

QString HeadQueryDialog::partnerWord() const { return onAp() ? QStringLiteral("供应商") : QStringLiteral("客户"); }

// Call this once the window has created its own fields, because the event filter is installed only
// on the children that exist by then. A failing query leaves its list short but does not stop the
// window from opening.
void HeadQueryDialog::startCommon(qint64 helpId, const QString& typeClass, const QString& typeFlag,
                                  const QList<QComboBox*>& moreOperators)
{
    const bool ap = onAp();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", helpId);
    if (lblDw) lblDw->setText(ap ? QStringLiteral("供 应 商") : QStringLiteral("客   户"));
    // Each step goes on past a failing one.
    QStringList types, signs, operators;
    Guarded(windowTitle(), [&] {
        if (!HasCurrentSession()) return;
        const Session s = CurrentSession();
        const RecordSet rs = s.db->query(
            QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cTypeClass = ? AND cFlag = ? ORDER BY cTypeCode"),
            {typeClass, typeFlag});
        for (int r = 0; r < rs.recordCount(); ++r)
            if (!rs.at(r, 0).isNull()) types << rs.at(r, 0).toString();
    });
    // Filled outside the guarded step, so the entry for all types is there even when the query
    // failed. It must stay at index 0, which chosen() reads as no restriction.
    Combtype->clear();
    Combtype->addItem(QStringLiteral("所有类型"));
    Combtype->addItems(types);
    Guarded(windowTitle(), [&] {
        CombExch->clear();
        // The blank entry goes in first for the same reason: index 0 means any currency.
        CombExch->addItem(QString());
        FillExchCombo(CombExch, 2);
        CombExch->setCurrentIndex(0);
    });
    Guarded(windowTitle(), [&] {
        if (!HasCurrentSession()) return;
        const RecordSet rs =
            CurrentSession().db->query(QStringLiteral("SELECT csign FROM dsign WHERE csign IS NOT NULL ORDER BY isignseq"));
        for (int r = 0; r < rs.recordCount(); ++r) signs << rs.at(r, 0).toString();
    });
    FillWithBlank(combPzType, signs);
    Guarded(windowTitle(), [&] {
        if (const std::shared_ptr<PubSvc> pub = pubSvc()) operators = pub->OperatorNames();
    });
    FillWithBlank(EdtCZY, operators);
    FillWithBlank(EdtSHR, operators);
    for (QComboBox* c : moreOperators) FillWithBlank(c, operators);
    // Each caption has its own guard, so one failing lookup costs only that caption. A missing or
    // empty name falls back to the numbered default, which also replaces a caption left from an
    // earlier start.
    for (int n = 1; n <= 16; ++n) {
        std::optional<QString> name;
        Guarded(windowTitle(), [&] { name = GetUserDefName(QStringLiteral("单据头"), QStringLiteral("自定义项%1").arg(n)); });
        labHead[n]->setText(name && !name->isEmpty() ? *name : QStringLiteral("表头自定义项%1").arg(n));
    }
    // The starting choice leaves out zero balances and takes in both verified and unverified,
    // audited and unaudited documents.
    chkiMount->setChecked(false);
    for (QCheckBox* c : {ChkShH, ChkWshh, chkNoCheck, chkChecked}) c->setChecked(true);
    Combtype->setCurrentIndex(0);
    // Qt does not install the same filter object twice on one widget, so starting the window again
    // does not double the handling.
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
    for (QComboBox* c : findChildren<QComboBox*>()) c->installEventFilter(this);
    for (QCheckBox* c : findChildren<QCheckBox*>()) c->installEventFilter(this);
    HideRefButtons();
    adjustSize();
    setFixedSize(sizeHint());
    // This comes last because fitHeight measures the finished size hint, with the final captions
    // and list contents in it.
    if (screen()) fitHeight(screen()->availableGeometry().height());
}

// Does nothing when the height is unknown (0 or less) or the window already fits. Otherwise the
// sixteen items shrink from eight rows to four and the margins get tighter.
void HeadQueryDialog::fitHeight(int available)
{
    if (available <= 0 || sizeHint().height() <= available) return;
    // The user-defined items four to a row instead of two, the rows closer.
    for (int n = 1; n <= 16; ++n) {
        // Item 7 gives row 1 and column 6: its label is in column 6, its field in 7 and its button
        // in 8.
        const int row = (n - 1) / 4;
        const int col = (n - 1) % 4 * 3;
        // Null for the items without a lookup, hence the tests on b below.
        QToolButton* b = RefButtons.value(QStringLiteral("Head%1").arg(n));
        for (QWidget* w : {static_cast<QWidget*>(labHead[n]), static_cast<QWidget*>(EdtHead[n]), static_cast<QWidget*>(b)})
            if (w) m_items->removeWidget(w);
        m_items->addWidget(labHead[n], row, col);
        m_items->addWidget(EdtHead[n], row, col + 1);
        if (b) m_items->addWidget(b, row, col + 2);
    }
    // Of the twelve columns only 1, 4, 7 and 10, which hold the fields, take up spare width. This
    // also clears the stretch the two-column arrangement had set.
    for (int c = 0; c < 12; ++c) m_items->setColumnStretch(c, c % 3 == 1 ? 1 : 0);
    for (QGridLayout* g : {m_grid, m_items}) {
        g->setVerticalSpacing(1);
        g->setContentsMargins(6, 3, 6, 3);
    }
    if (layout()) {
        layout()->setSpacing(3);
        layout()->setContentsMargins(6, 3, 6, 3);
    }
    // Drops the cached sizes of the item grid and tells the outer layout about it. Otherwise the
    // size hint read below could still be that of the eight rows.
    m_items->invalidate();
    if (QWidget* frame = m_items->parentWidget()) frame->updateGeometry();
    // startCommon has already fixed the size. Those limits must be lifted first, or adjustSize
    // could not shrink the window.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
    adjustSize();
    setFixedSize(sizeHint());
    if (layout()) layout()->activate();
}

// Gives the empty string for a field without a reference button, so callers can use the result as
// a test. Head items are checked against RefButtons, so item 5 gives "" and item 4 gives "Head4".
QString HeadQueryDialog::refKeyOf(const QWidget* field) const
{
    if (field == edtDate1) return QStringLiteral("Date1");
    if (field == edtDate2) return QStringLiteral("Date2");
    if (field == edtDw) return QStringLiteral("DW");
    if (field == EdtFK) return QStringLiteral("FK");
    if (field == EdtBM) return QStringLiteral("BM");
    if (field == EdtYWY) return QStringLiteral("YWY");
    for (auto it = EdtHead.cbegin(); it != EdtHead.cend(); ++it)
        if (it.value() == field && RefButtons.contains(QStringLiteral("Head%1").arg(it.key())))
            return QStringLiteral("Head%1").arg(it.key());
    return QString();
}

void HeadQueryDialog::HideRefButtons()
{
    for (QToolButton* b : RefButtons) b->setVisible(false);
}

// Hides all of them first, so the button of the field left before does not stay beside the new
// one. An unknown key just leaves them all hidden.
void HeadQueryDialog::ShowRefButton(const QString& key)
{
    HideRefButtons();
    if (QToolButton* b = RefButtons.value(key)) b->setVisible(true);
}

// Runs the lookup for a key, writes the answer into its field and puts the focus back there, so
// that typing can go on. An unknown key changes nothing.
void HeadQueryDialog::ReferClick(const QString& key)
{
    QLineEdit* field = nullptr;
    if (key == QLatin1String("Date1") || key == QLatin1String("Date2")) {
        field = key.endsWith(QLatin1Char('1')) ? edtDate1 : edtDate2;
        ReferDate(field, key.endsWith(QLatin1Char('1')) ? QStringLiteral("起始日期") : QStringLiteral("截止日期"));
        field->setFocus();
        return;
    }
    if (key.startsWith(QLatin1String("Head"))) {
        // The item number follows the four letters of the prefix: "Head12" gives 12.
        const int n = key.mid(4).toInt();
        field = EdtHead.value(n);
        if (!field) return;
        if (HeadDefines::isDate(n)) {
            ReferDate(field, QStringLiteral("日期"));
        } else {
            // Starts from the text in the field, so the field keeps it unless the lookup changes
            // the value.
            QString value = field->text();
            Guarded(windowTitle(), [&] { GetUserDefRefVal(QStringLiteral("cDefine%1").arg(n), value); });
            field->setText(value);
        }
        field->setFocus();
        return;
    }
    QString text;
    if (key == QLatin1String("DW")) {
        text = edtDw->text();
        Refer(onAp() ? kReferVendors : kReferCustomers, onAp() ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode"), text);
        field = edtDw;
    } else if (key == QLatin1String("BM")) {
        text = EdtBM->text();
        Refer(kReferDepartments, QStringLiteral("cDepCode"), text);
        field = EdtBM;
    } else if (key == QLatin1String("YWY")) {
        text = EdtYWY->text();
        Refer(kReferPersons, QStringLiteral("cPersonCode"), text);
        field = EdtYWY;
    } else if (key == QLatin1String("FK")) {
        text = EdtFK->text();
        // m_settleStyles makes the same choice here as in checkCode. The two must agree, or a code
        // picked from the lookup would be checked against a different archive.
        if (m_settleStyles) Refer(kReferSettleStyles, QStringLiteral("cSSCode"), text);
        else Refer(22, QStringLiteral("cPayCode"), text);
        field = EdtFK;
    } else {
        return;
    }
    field->setText(text);
    field->setFocus();
}

// Returns false in every case, so a check can end with it in one statement. OK is enabled again
// because a confirmation under way may have disabled it.
bool HeadQueryDialog::refuse(QWidget* box, const QString& text, int flags)
{
    SysMsgBox(text, flags);
    OkButton->setEnabled(true);
    box->setFocus();
    return false;
}

// Replaces the typed text by the code that the lookup finds for it. Boxes other than the four code
// fields pass unchecked.
bool HeadQueryDialog::checkCode(QLineEdit* box)
{
    const QString typed = box->text().trimmed();
    if (typed.isEmpty()) return true;
    const std::shared_ptr<PubSvc> pub = pubSvc();
    // Unit is the archive for the partner field; the other branches replace it.
    PubSvc::Archive archive = PubSvc::Archive::Unit;
    QString refusal;
    if (box == edtDw) {
        refusal = partnerWord() + QStringLiteral("非法！");
    } else if (box == EdtBM) {
        archive = PubSvc::Archive::Department;
        refusal = QStringLiteral("部门非法！");
    } else if (box == EdtYWY) {
        archive = PubSvc::Archive::Person;
        refusal = QStringLiteral("业务员非法！");
    } else if (box == EdtFK) {
        archive = m_settleStyles ? PubSvc::Archive::SettleStyle : PubSvc::Archive::PayCondition;
        refusal = m_settleStyles ? QStringLiteral("结算方式非法！") : QStringLiteral("付款条件非法！");
    } else {
        return true;
    }
    QString code;
    // Without the service, or when the lookup fails, the code stays empty. A filled field is then
    // refused, not accepted unchecked.
    Guarded(windowTitle(), [&] { code = pub ? pub->CodeName(archive, typed, PubSvc::kToCode) : QString(); });
    // The field keeps the lookup's answer, empty when there is none.
    box->setText(code);
    if (code.isEmpty()) return refuse(box, refusal, mb::Information);
    return true;
}

bool HeadQueryDialog::LeaveField(QLineEdit* box, QWidget* next)
{
    // Toward OK (which checks again) or cancel (which drops it all) the
    // check waits.
    if (next && (next == OkButton || next == CancelButton)) return true;
    return checkOnLeaving(box, next);
}

// Sorts the field into date, amount, code or other and applies the check of that kind. A refused
// date is cleared, while a refused amount stays in the box to be corrected.
bool HeadQueryDialog::checkOnLeaving(QLineEdit* box, QWidget* next)
{
    // The message box and the setFocus in refuse() move the focus again, which would bring another
    // focus-out here. The flag lets such nested calls pass, so a refusal is shown once.
    if (m_leaving) return true;
    m_leaving = true;
    // Clears the flag on every way out, including the early returns below.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_leaving};
    const QString text = box->text().trimmed();
    const QString key = refKeyOf(box);
    QToolButton* own = RefButtons.value(key);
    // When the focus goes to the field's own reference button, that button must stay visible or
    // its click would be lost.
    const bool toOwnButton = own && next == own;
    const bool date = box == edtDate1 || box == edtDate2 || box == EdtHead.value(4) || box == EdtHead.value(6);
    if (date) {
        if (!text.isEmpty()) {
            const QString d = CheckDateText(text, false);
            if (d.isEmpty()) {
                box->clear();
                return refuse(box, QStringLiteral("请输入正确的日期！"), mb::Exclamation);
            }
            // Writes back the date in the form CheckDateText returns, which need not be the form
            // typed.
            box->setText(d);
        }
        if (!toOwnButton) HideRefButtons();
        return true;
    }
    const bool itemAmount = box == EdtHead.value(5) || box == EdtHead.value(7) || box == EdtHead.value(15) || box == EdtHead.value(16);
    const bool rangeAmount = box == EdtJe1 || box == EdtJe2 || box == EdtYe1 || box == EdtYe2;
    // The item amounts are checked in any case, the range amounts only in windows that check on
    // leaving. Elsewhere a range amount falls through to the end, where its empty key makes
    // nothing happen.
    if (itemAmount || (rangeAmount && m_checkCodesOnLeave)) {
        if (!text.isEmpty() && !IsAmount(plainNumberText(text))) return refuse(box, QStringLiteral("金额非法！"), mb::Information);
        return true;
    }
    if (box == edtDw || box == EdtBM || box == EdtYWY || box == EdtFK) {
        // The code check waits, since the lookup about to open may replace the text anyway.
        if (toOwnButton) return true;
        if (m_checkCodesOnLeave && !checkCode(box)) return false;
        HideRefButtons();
        return true;
    }
    if (!key.isEmpty() && !toOwnButton) HideRefButtons();
    return true;
}

// Only reads and does not check: the fields must have been checked before. Lists left at their
// first entry do not touch the condition, which keeps its default.
void HeadQueryDialog::readCommon(HeadConditions& c) const
{
    if (chosen(Combtype)) {
        c.typeChosen = true;
        c.typeCode = GetVouchTypeName(Combtype->currentText(), 1);
    }
    if (chosen(CombExch)) c.currency = CombExch->currentText().trimmed();
    c.numberFrom = EdtDj1->text().trimmed();
    c.numberTo = EdtDj2->text().trimmed();
    c.dateFrom = typedDate(edtDate1->text());
    c.dateTo = typedDate(edtDate2->text());
    c.partner = edtDw->text().trimmed();
    c.department = EdtBM->text().trimmed();
    c.person = EdtYWY->text().trimmed();
    if (chosen(EdtCZY)) c.maker = EdtCZY->currentText().trimmed();
    if (chosen(combPzType)) c.voucherSign = combPzType->currentText().trimmed();
    c.voucherNo = EdtPZ1->text().trimmed();
    c.amountFrom = typedAmount(EdtJe1->text());
    c.amountTo = typedAmount(EdtJe2->text());
    c.openFrom = typedAmount(EdtYe1->text());
    c.openTo = typedAmount(EdtYe2->text());
    c.includeZero = chkiMount->isChecked();
    c.verified = ChkShH->isChecked();
    c.unverified = ChkWshh->isChecked();
    c.audited = chkChecked->isChecked();
    c.unaudited = chkNoCheck->isChecked();
    // The items are taken as typed, without the trimming the other texts get.
    for (int n = 1; n <= 16; ++n) c.defines[n] = EdtHead[n]->text();
}

// indxfrm serves both as an index into queryClaimCodes() and as a QueryKind, so it must be valid
// for both.
bool HeadQueryDialog::handToList(int indxfrm, const QueryCondition& condition)
{
    OkButton->setEnabled(false);
    // One list serves the three queries and holds the claim of the one it
    // shows. This query's claim is secured before the others are given
    // back, so a refusal leaves the open list running under its own.
    FrmFindList* open = FrmFindList::openInstance();
    const QString name = m_sysId + queryClaimCodes().at(indxfrm);
    const bool listHoldsIt = open && open->holdsClaim() && open->indxfrm == indxfrm;
    clsTask task;
    TaskClaim claim;
    if (listHoldsIt) {
        // The open list already has the claim for this query, so it is handed over under the same
        // name instead of being taken anew. This way cannot be refused.
        open->dropClaim();
        claim = TaskClaim::adopt(name);
    } else {
        task.TaskEnd(name);
        claim = TaskClaim::take(name);
        if (!claim.held()) {
            // The dialog stays open with its entries, and the user can try again.
            OkButton->setEnabled(true);
            return false;
        }
        if (open) open->dropClaim();
    }
    // Skips this query's own name, or the claim just secured would be ended with the others.
    for (const QString& code : queryClaimCodes())
        if (m_sysId + code != name) task.TaskEnd(m_sysId + code);
    hide();
    FrmFindList* list = FrmFindList::instance();
    // Condition, kind and claim are set before LoadVData, so that the list loads for the new query
    // under its own claim.
    list->Condition = condition;
    list->DisplayType = displayTypeOf(QueryKind(indxfrm));
    list->indxfrm = indxfrm;
    list->setClaim(std::move(claim));
    list->LoadVData();
    list->ShowList();
    accept();
    return true;
}

// The window's own hooks focusIn and f2 are asked first and can take over the event. What is not
// consumed here goes on to QDialog.
bool HeadQueryDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn && widget) {
        if (!focusIn(widget)) {
            const QString key = box ? refKeyOf(box) : QString();
            if (!key.isEmpty()) ShowRefButton(key);
        }
    } else if (event->type() == QEvent::FocusOut && box && isVisible()) {
        // Qt has already moved the focus when this event arrives, so focusWidget() names the
        // control being entered. It is null when the focus leaves the application.
        focusOut(box, QApplication::focusWidget());
        LeaveField(box, QApplication::focusWidget());
    } else if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_F2 && widget) {
            if (f2(widget)) return true;
            if (box == edtDw || box == EdtBM || box == EdtYWY || box == edtDate1 || box == EdtFK || box == edtDate2) {
                ReferClick(refKeyOf(box));
                return true;
            }
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && widget) {
            // Tested before the chain, so a control that is in both goes back to the first field.
            if (m_enterHome.contains(widget) && !m_chain.isEmpty()) {
                m_chain.first()->setFocus();
                return true;
            }
            const qsizetype at = m_chain.indexOf(widget);
            if (at >= 0) {
                // Goes round the chain past disabled and hidden controls. With five controls and
                // the focus on index 3, it tries 4, 0, 1, 2 and at last 3 itself.
                for (qsizetype step = 1; step <= m_chain.size(); ++step) {
                    QWidget* next = m_chain.at((at + step) % m_chain.size());
                    if (next->isEnabled() && next->isVisibleTo(this)) {
                        next->setFocus();
                        break;
                    }
                }
                // Consumed even when no other control can take the focus, so that Enter does not
                // reach the dialog.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The dialog lives on the stack of the opener, so each opening starts with fresh fields. The claim
// that came with the request is released first; handToList takes the query's own one on
// confirming.
void RegisterConditionWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("FrmFindDJ"), [](const WindowRequest& r) {
        ReleaseWindowClaim(r.claim);
        FrmFindDJ dialog;
        dialog.Start();
        return ShowModal(&dialog);
    });
    registry.add(QStringLiteral("FrmFindJSD"), [](const WindowRequest& r) {
        ReleaseWindowClaim(r.claim);
        FrmFindJSD dialog;
        dialog.Start();
        return ShowModal(&dialog);
    });
}

}  // namespace arap
