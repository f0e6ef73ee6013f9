/*
 * Shows vouchers one at a time in an editable grid, and prints and saves them. The vouchers live
 * in m_vouchers; showVoucher binds the one at m_index to the grid, checkCell judges what the user
 * types, and takeGrid writes the changed cells back into the voucher's lines. m_bound holds the
 * texts the grid last agreed on with the lines, which is how takeGrid finds the changes. Since
 * showVoucher rebuilds the grid from the voucher, code that moves on or changes lines first ends
 * the open edit, then calls takeGrid, then showVoucher. applyRights sets locks and buttons after
 * each binding.
 */
#include "platform/gl/windows/frmPz.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/gl/CodeRemarks.h"
#include "platform/gl/KmRef.h"
#include "platform/gl/ZzPub.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/modal/ExecModal.h"
#include "platform/print/PrintControl.h"
#include "platform/session/MessageSink.h"
#include "platform/suite/AccountSetLine.h"
#include "platform/ui/DateRef.h"
#include "platform/ui/VouchList.h"

#include <QAction>
#include <QDomDocument>
#include <QKeySequence>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

const QString kSelCol = VouchListModel::kSelCol;
const QString kName = QStringLiteral("ccode_name");
// takeGrid stores these fields as whole money units, and buildColumns gives them a sum and right
// alignment.
const QStringList kMoney = {QStringLiteral("md"), QStringLiteral("mc"), QStringLiteral("md_f"), QStringLiteral("mc_f")};
// takeGrid stores these as plain doubles, or as null when the cell is blank.
const QStringList kNumbers = {QStringLiteral("nfrat"), QStringLiteral("nd_s"), QStringLiteral("nc_s")};
// The columns the amount switches hold.
const QStringList kAmountColumns = {QStringLiteral("md"),   QStringLiteral("mc"),   QStringLiteral("md_f"),
                                    QStringLiteral("mc_f"), QStringLiteral("nd_s"), QStringLiteral("nc_s"),
                                    QStringLiteral("nfrat"), QStringLiteral("cexch_name")};

struct Column {
    const char* field;
    const char* caption;
    int width;  // twips
};

// The summary is wide enough for the 60 bytes the summary settings may
// compose; the account shows its whole name path.
const Column kColumns[] = {
    {"cdigest", "摘要", 6000},     {"ccode", "科目编码", 1200},   {"ccode_name", "科目名称", 3000},
    {"md", "借方金额", 1500},      {"mc", "贷方金额", 1500},      {"cexch_name", "币种", 800},
    {"nfrat", "汇率", 1300},       {"md_f", "外币借方", 1300},    {"mc_f", "外币贷方", 1300},
    {"nd_s", "借方数量", 1000},    {"nc_s", "贷方数量", 1000},    {"cdept_name", "部门", 1500},
    {"cperson_name", "个人", 1200}, {"ccus_name", "客户", 2600},   {"csup_name", "供应商", 2600},
    {"citem_id", "项目", 900},     {"csettle", "结算方式", 900},  {"cn_id", "票号", 1000},
};

// A line's auxiliary shown by name: the name column the user reads and
// types into, the hidden code column the line keeps, and the archive.
struct Auxiliary {
    const char* nameField;
    const char* codeField;
    Archive archive;
    const char* caption;
};

const Auxiliary kAuxiliaries[] = {
    {"cdept_name", "cdept_id", Archive::Department, "部门"},
    {"cperson_name", "cperson_id", Archive::Person, "个人"},
    {"ccus_name", "ccus_id", Archive::Customer, "客户"},
    {"csup_name", "csup_id", Archive::Vendor, "供应商"},
};

// Finds the auxiliary by its name column or by its code column, ignoring case. Null means that the
// field is no such column, and callers use that as the test; the pointer leads into the static
// table and stays valid.
const Auxiliary* auxiliaryOf(const QString& field, bool byName)
{
    for (const Auxiliary& a : kAuxiliaries)
        if (field.compare(QLatin1String(byName ? a.nameField : a.codeField), Qt::CaseInsensitive) == 0) return &a;
    return nullptr;
}

// The archive's name of a code; empty when unknown.
QString auxiliaryName(Db& db, const Auxiliary& a, const QString& code)
{
    if (code.trimmed().isEmpty()) return QString();
    return archiveName(db, a.archive, code.trimmed());
}

// The code of a typed code, else of the only entry with that name; empty
// when none or a name two entries share.
QString auxiliaryCode(Db& db, const Auxiliary& a, const QString& text)
{
    const QString t = text.trimmed();
    // A code match wins over a name match, so a text that is one entry's code and another entry's
    // name gives the first.
    return archiveHas(db, a.archive, t) ? t : archiveCodeByName(db, a.archive, t);
}

// Whether the printed voucher shows the field: the summary, the account
// and the amounts always; the currency and rate with foreign amounts; any
// other column when some line fills it.
bool printedField(const VouchListModel& m, const QString& field)
{
    // Data rows of the grid run from 1 to Rows() - 1, here and in the loops below; line r - 1 of
    // the voucher stands in row r.
    const auto filled = [&m](const QString& f) {
        for (int r = 1; r < m.Rows(); ++r)
            if (!m.displayText(r, f).trimmed().isEmpty()) return true;
        return false;
    };
    if (field == QLatin1String("cdigest") || field == QLatin1String("ccode") || field == kName || field == QLatin1String("md")
        || field == QLatin1String("mc"))
        return true;
    // These two follow the foreign amounts rather than their own content, so a rate on a line
    // without a foreign amount does not bring its column into print.
    if (field == QLatin1String("cexch_name") || field == QLatin1String("nfrat"))
        return filled(QStringLiteral("md_f")) || filled(QStringLiteral("mc_f"));
    return filled(field);
}

QString plainNumber(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    return t.trimmed();
}

}  // namespace

// The order of construction matters. The toolbar comes first because action() searches it, the
// columns are built before the cell check is attached, and showVoucher comes last because it
// writes to the labels, the fields and the grid made above it.
frmPz::frmPz(const Session& s, std::shared_ptr<ZzPub> zz, const QString& controlText, Use use,
             std::vector<GlVoucher> vouchers, QWidget* parent)
    : QDialog(parent), m_s(s), m_zz(std::move(zz)), m_store(s), m_control(controlText), m_use(use),
      m_vouchers(std::move(vouchers))
{
    setObjectName(QStringLiteral("frmPz"));
    resize(1100, 620);

    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("Toolbar1"));
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const QList<std::pair<QString, std::function<void()>>> buttons = {
        {QStringLiteral("保存"), [this] { save(); }},
        {QStringLiteral("增行"), [this] { addLine(); }},
        {QStringLiteral("删行"), [this] { deleteLine(m_grid->currentRow()); }},
        {QStringLiteral("首张"), [this] { first(); }},
        {QStringLiteral("上张"), [this] { previous(); }},
        {QStringLiteral("下张"), [this] { next(); }},
        {QStringLiteral("末张"), [this] { last(); }},
        {QStringLiteral("打印"), [this] { printVoucher(0); }},
        {QStringLiteral("预览"), [this] { printVoucher(1); }},
        {QStringLiteral("输出"), [this] { printVoucher(2); }},
        {QStringLiteral("退出"), [this] { close(); }},
    };
    // The caption doubles as the object name, and action() finds the button by it. A caption
    // changed here must be changed in each action() call that uses it.
    for (const auto& [caption, run] : buttons) {
        QAction* a = m_bar->addAction(caption);
        a->setObjectName(caption);
        connect(a, &QAction::triggered, this, run);
    }
    // The cards' keys: F6 saves, the page keys browse.
    for (const auto& [caption, key] : {std::pair{QStringLiteral("保存"), QKeySequence(Qt::Key_F6)},
                                       std::pair{QStringLiteral("上张"), QKeySequence(Qt::Key_PageUp)},
                                       std::pair{QStringLiteral("下张"), QKeySequence(Qt::Key_PageDown)},
                                       std::pair{QStringLiteral("首张"), QKeySequence(Qt::ALT | Qt::Key_PageUp)},
                                       std::pair{QStringLiteral("末张"), QKeySequence(Qt::ALT | Qt::Key_PageDown)}})
        action(caption)->setShortcut(key);

    m_title = new QLabel(this);
    QFont big = m_title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    m_title->setFont(big);
    m_title->setAlignment(Qt::AlignCenter);
    m_void = new QLabel(QStringLiteral("作废"), this);
    m_void->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 16pt"));

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cboSign"));
    // Filled before the signal is connected: adding items to an empty combo box selects the first
    // one, which would otherwise call setVoucherType while the grid and the labels do not exist
    // yet.
    m_type->addItems(GlVoucherTypes(*m_s.db));
    connect(m_type, &QComboBox::currentTextChanged, this, [this](const QString& t) { setVoucherType(t); });
    m_number = new QLabel(this);
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("lblPosition"));
    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("txtDate"));
    m_date->setMaximumWidth(110);
    connect(m_date, &QLineEdit::editingFinished, this, [this] { setDateText(m_date->text()); });
    m_dateButton = new QPushButton(QStringLiteral("…"), this);
    m_dateButton->setMaximumWidth(28);
    // The button takes no focus, so a click on it does not end the date field's edit, and the
    // dialog opens with the text as typed.
    m_dateButton->setFocusPolicy(Qt::NoFocus);
    connect(m_dateButton, &QPushButton::clicked, this, [this] {
        if (!m_date->isEnabled()) return;
        DateRef ref(this);
        ref.setWindowTitle(QStringLiteral("日期"));
        ref.setInitialText(m_date->text());
        ref.placeAt(m_date);
        if (ExecModal(ref) == QDialog::Accepted && !ref.dateText().isEmpty()) setDateText(ref.dateText());
    });
    m_attached = new QLineEdit(this);
    m_attached->setObjectName(QStringLiteral("txtIdoc"));
    // The validator keeps the field between 0 and 9999; setAttached itself refuses just negative
    // counts, so a direct call may go higher.
    m_attached->setValidator(new QIntValidator(0, 9999, m_attached));
    m_attached->setMaximumWidth(60);
    connect(m_attached, &QLineEdit::editingFinished, this, [this] { setAttached(m_attached->text().toInt()); });

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("凭证类别"), this));
    head->addWidget(m_type);
    head->addSpacing(12);
    head->addWidget(m_number);
    head->addSpacing(12);
    head->addWidget(new QLabel(QStringLiteral("制单日期"), this));
    head->addWidget(m_date);
    head->addWidget(m_dateButton);
    head->addSpacing(12);
    head->addWidget(m_position);
    head->addStretch();
    head->addWidget(m_void);
    head->addStretch();
    head->addWidget(new QLabel(QStringLiteral("附单据数"), this));
    head->addWidget(m_attached);

    m_grid = new VouchList(this);
    m_grid->setObjectName(QStringLiteral("grdLines"));
    buildColumns();
    // checkCell may replace the text it is given, which is how a typed name becomes a code, or a
    // typed code a name.
    m_grid->model().setCellCheck([this](int row, const QString& field, QString& text) { return checkCell(row, field, text); });
    connect(m_grid, &VouchList::referenceClicked, this, [this](int row, const QString& field) {
        if (field.compare(QStringLiteral("ccode"), Qt::CaseInsensitive) == 0) referAccount(row);
    });

    m_maker = new QLabel(this);
    m_checker = new QLabel(this);
    m_booker = new QLabel(this);
    auto* foot = new QHBoxLayout;
    foot->addWidget(m_booker);
    foot->addStretch();
    foot->addWidget(m_checker);
    foot->addStretch();
    foot->addWidget(m_maker);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setFrameShape(QFrame::StyledPanel);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 0, 6, 4);
    lay->addWidget(m_bar);
    lay->addWidget(m_title);
    lay->addLayout(head);
    lay->addWidget(m_grid, 1);
    lay->addLayout(foot);
    lay->addWidget(m_status);

    // Fills the window for the first voucher and, through applyRights, sets the starting state of
    // the buttons.
    showVoucher();
}

frmPz::~frmPz() = default;

// Lays out the hidden tick column, the visible columns of kColumns, the hidden auxiliary codes and
// the user-defined remark columns, in that order, and then gives the columns their editors.
// Editors are set after setColumns, when the model knows the fields.
void frmPz::buildColumns()
{
    QList<ColItem> layout;
    ColItem tick;
    tick.FieldName = kSelCol;
    tick.Visible = false;
    tick.Width = 0;
    layout << tick;
    // The position is the number of columns already in the list, so behind the tick column at 0
    // the summary gets 1 and the account code 2.
    auto add = [&layout](const QString& field, const QString& caption, int width, bool sum) {
        ColItem c;
        c.FieldName = field;
        c.Caption = caption;
        c.Width = width;
        c.Pos = int(layout.size());
        c.Sum = sum;
        c.Align = sum ? 1 : 0;  // amounts to the right
        layout << c;
    };
    for (const Column& c : kColumns)
        add(QString::fromUtf8(c.field), QString::fromUtf8(c.caption), c.width, kMoney.contains(QString::fromUtf8(c.field)));
    // The codes behind the names, kept with the line and not shown.
    for (const Auxiliary& a : kAuxiliaries) {
        add(QString::fromUtf8(a.codeField), QString::fromUtf8(a.caption), 0, false);
        // Hidden, yet still real columns: checkCell writes the code into them, and takeGrid
        // carries it to the line.
        layout.last().Visible = false;
    }
    // The names are lowered once and remembered, so that the editors below use the same field
    // names as the columns.
    for (const CodeRemarkField& f : CodeRemarkFields(*m_s.db)) {
        add(f.column.toLower(), f.caption, 1000, false);
        m_remarkColumns << f.column.toLower();
    }
    m_grid->setColumns(layout);
    VouchListModel& m = m_grid->model();
    m.setMoneyFields(kMoney);
    // The display shows two decimals, while the editor takes as many as the session's setting for
    // amounts.
    for (const QString& f : kMoney) {
        m.setColFormat(f, QStringLiteral("#,##0.00"));
        m.setColumnEditor(f, VouchListModel::ColumnEditor::number(m_s.amountDecimals));
    }
    m.setBlankZeros(true);
    m.setColumnEditor(QStringLiteral("nfrat"), VouchListModel::ColumnEditor::number(6, false));
    m.setColumnEditor(QStringLiteral("nd_s"), VouchListModel::ColumnEditor::number(m_s.quantityDecimals));
    m.setColumnEditor(QStringLiteral("nc_s"), VouchListModel::ColumnEditor::number(m_s.quantityDecimals));
    m.setColumnEditor(QStringLiteral("cdigest"), VouchListModel::ColumnEditor::text(120));
    m.setColumnEditor(QStringLiteral("ccode"), VouchListModel::ColumnEditor::reference(40));
    for (const char* f : {"cexch_name", "cdept_id", "cperson_id", "ccus_id", "csup_id", "citem_id", "csettle", "cn_id"})
        m.setColumnEditor(QString::fromUtf8(f), VouchListModel::ColumnEditor::text(40));
    // The user types into the name columns, which accept a code or a name, hence more room than
    // the 40 characters of the code columns.
    for (const Auxiliary& a : kAuxiliaries) m.setColumnEditor(QString::fromUtf8(a.nameField), VouchListModel::ColumnEditor::text(100));
    for (const QString& f : m_remarkColumns) m.setColumnEditor(f, VouchListModel::ColumnEditor::text(60));
}

// Gives the whole path of names, not the account's own name alone; a blank code is answered
// without a query.
QString frmPz::accountName(const QString& code) const
{
    return code.isEmpty() ? QString() : GlAccounts(*m_s.db).fullName(code);
}

// Decides whether the shown voucher may be edited at all; applyRights then narrows this line by
// line. Browsing and viewing, a finished waiting list, and a voucher that is void, booked or
// checked all count as read-only. The empty list is tested first because current() needs a
// voucher.
bool frmPz::readOnly() const
{
    if (m_vouchers.empty() || m_done) return true;
    if (m_use == Use::View || m_use == Use::Browse) return true;
    const GlVoucher& v = current();
    return v.readOnly() || v.isVoid() || v.booked() || !v.checker.isEmpty();
}

// Redraws the whole window from the voucher at m_index. Grid edits that takeGrid has not yet
// collected are lost here, so a caller that wants them must collect them first.
void frmPz::showVoucher()
{
    const bool any = !m_vouchers.empty();
    // Stands in when there is no voucher, so the labels below can be filled without a test at each
    // one.
    const GlVoucher empty;
    const GlVoucher& v = any ? current() : empty;
    QString title = GlVoucherTypeName(*m_s.db, v.csign);
    if (title.isEmpty()) title = QStringLiteral("记账凭证");
    setWindowTitle(title);
    m_title->setText(title);
    {
        // Setting the index would otherwise raise currentTextChanged and call setVoucherType,
        // which calls showVoucher again. A type that is not in the list gives index -1 and leaves
        // the box without a selection.
        const QSignalBlocker block(m_type);
        m_type->setCurrentIndex(m_type->findText(v.csign));
    }
    m_number->setText(QStringLiteral("凭证号：") + numberText());
    m_position->setText(positionText());
    m_date->setText(dateText());
    m_attached->setText(QString::number(v.idoc));
    m_void->setVisible(v.isVoid());
    // A voucher not yet stored and without a maker shows the current operator; a stored one keeps
    // its own maker, even a blank one.
    m_maker->setText(QStringLiteral("制单：") + (v.stored() || !v.maker.isEmpty() ? v.maker : m_s.operatorName));
    m_checker->setText(QStringLiteral("审核：") + v.checker);
    m_booker->setText(QStringLiteral("记账：") + v.booker);

    QStringList fields;
    // The row values are built in this same order, so they match the grid's columns whatever the
    // layout is at the moment, including the reduced one used for printing.
    for (const ColItem& c : m_grid->model().columns()) fields << c.FieldName;
    QList<QVariantList> rows;
    for (const GlLine& l : v.lines) {
        QVariantList row;
        for (const QString& f : fields) {
            // The account path and the auxiliary names are worked out from the codes at each
            // binding; the line itself holds the codes.
            if (f == kName) row << accountName(l.text(QStringLiteral("ccode")));
            else if (const Auxiliary* a = auxiliaryOf(f, true))
                row << auxiliaryName(*m_s.db, *a, l.text(QString::fromUtf8(a->codeField)));
            else row << l.value(f);
        }
        rows << row;
    }
    m_grid->model().bind(RecordSet(fields, rows));
    // The texts are read back from the grid rather than from the lines, so a difference in how the
    // grid writes a value does not look like a user's change. Entry r - 1 belongs to grid row r.
    m_bound.clear();
    for (int r = 1; r < m_grid->model().Rows(); ++r) {
        QHash<QString, QString> texts;
        for (const QString& f : fields) texts.insert(f, m_grid->model().text(r, f));
        m_bound.push_back(texts);
    }
    applyRights();
}

// Combines the right to edit the voucher with the rights of each line, then sets the fields and
// buttons to match. The buttons' enabled state is also the permission that save, addLine,
// deleteLine and the browsing methods test, so a rule changed here changes those methods too.
void frmPz::applyRights()
{
    VouchListModel& m = m_grid->model();
    const bool ro = readOnly();
    m.setEditMode(!ro);
    for (int r = 1; r < m.Rows(); ++r) {
        // Row r is matched to line r - 1, which holds because showVoucher has just bound the grid
        // from the same lines.
        const GlLineRights rights = GlLineRights::of(current().lines.at(size_t(r - 1)));
        m.setCellLocked(r, QStringLiteral("ccode"), !rights.account);
        for (const QString& f : kAmountColumns) m.setCellLocked(r, f, !rights.amounts);
        m.setCellLocked(r, QStringLiteral("ccus_id"), !rights.partner);
        m.setCellLocked(r, QStringLiteral("csup_id"), !rights.partner);
        m.setCellLocked(r, QStringLiteral("cperson_id"), !rights.person);
        m.setCellLocked(r, QStringLiteral("cdept_id"), !rights.department);
        m.setCellLocked(r, QStringLiteral("citem_id"), !rights.item);
        // A name column takes over the lock of its code column, so this loop has to come after the
        // code locks are set.
        for (const Auxiliary& a : kAuxiliaries)
            m.setCellLocked(r, QString::fromUtf8(a.nameField), m.isCellLocked(r, QString::fromUtf8(a.codeField)));
    }
    const bool any = !m_vouchers.empty();
    const bool stored = any && current().stored();
    // The type can be changed just until the voucher is stored; setVoucherType holds to the same
    // rule.
    m_type->setEnabled(!ro && !stored);
    m_date->setEnabled(!ro);
    m_dateButton->setEnabled(!ro);
    m_attached->setEnabled(!ro);
    // This differs from !ro on purpose of use: a voucher whose own readOnly() is true cannot be
    // edited, but it can still be saved as it stands. Void, booked or checked vouchers cannot.
    const bool saving = any && !m_done && (m_use == Use::Waiting || m_use == Use::Modify) && !current().isVoid() &&
                        !current().booked() && current().checker.isEmpty();
    action(QStringLiteral("保存"))->setEnabled(saving);
    // With no voucher ro is true, so current() is not reached.
    const bool lines = !ro && current().mayAddOrDelete();
    action(QStringLiteral("增行"))->setEnabled(lines);
    action(QStringLiteral("删行"))->setEnabled(lines);
    // Once the waiting list is finished, the one voucher left is just a view of what was stored,
    // and browsing stays off.
    const bool many = count() > 1 && !m_done;
    for (const QString& c : {QStringLiteral("首张"), QStringLiteral("上张"), QStringLiteral("下张"), QStringLiteral("末张")})
        action(c)->setEnabled(many);
}

// Writes back just the cells whose text differs from m_bound. An untouched cell leaves the line's
// value exactly as loaded, even where the grid shows it rounded: an amount shown with two decimals
// is not cut to them.
void frmPz::takeGrid()
{
    if (m_vouchers.empty()) return;
    VouchListModel& m = m_grid->model();
    GlVoucher& v = m_vouchers[size_t(m_index)];
    for (int r = 1; r < m.Rows() && size_t(r - 1) < v.lines.size(); ++r) {
        GlLine& line = v.lines[size_t(r - 1)];
        QHash<QString, QString>& bound = m_bound[size_t(r - 1)];
        for (const ColItem& c : m.columns()) {
            const QString& f = c.FieldName;
            // The tick and the worked-out names are not data of the line; a changed auxiliary
            // arrives through its hidden code column.
            if (f == kSelCol || f == kName || auxiliaryOf(f, true)) continue;
            const QString now = m.text(r, f);
            if (now == bound.value(f)) continue;
            // The new text becomes the agreed one, so a second call without a new binding finds
            // nothing to write.
            bound.insert(f, now);
            // Money goes in as whole units, while a quantity or rate goes in as a double. A blank
            // quantity, rate or text becomes null, not 0 or an empty text: "1,250.5" in nd_s gives
            // 1250.5, and a cleared cell gives null.
            if (kMoney.contains(f)) line.set(f, qlonglong(Money::fromVariant(m.value(r, f)).units()));
            else if (kNumbers.contains(f)) line.set(f, plainNumber(now).isEmpty() ? QVariant() : QVariant(plainNumber(now).toDouble()));
            else line.set(f, now.trimmed().isEmpty() ? QVariant() : QVariant(now.trimmed()));
        }
    }
}

// Judges a cell before the grid accepts it, and may rewrite the text. False refuses the entry
// after telling the user why. Three kinds are told apart in turn: an auxiliary's name column, its
// code column, and the account; other fields pass, trimmed unless they are numbers.
bool frmPz::checkCell(int row, const QString& field, QString& text)
{
    if (const Auxiliary* a = auxiliaryOf(field, true)) {
        // A code or a name typed where the name stands: the line keeps the code.
        const QString typed = text.trimmed();
        // Blank text is allowed and clears the auxiliary, since both the name shown and the hidden
        // code then become empty.
        const QString code = typed.isEmpty() ? QString() : auxiliaryCode(*m_s.db, *a, typed);
        if (!typed.isEmpty() && code.isEmpty()) {
            if (m_s.messages)
                m_s.messages->show(QStringLiteral("第%1行%2[%3]不存在！").arg(row).arg(QString::fromUtf8(a->caption), typed),
                                   48, m_s.appTitle, false);
            return false;
        }
        // Whether a code or a name was typed, the cell shows the archive's name and the hidden
        // column gets the code, from where takeGrid picks it up.
        text = auxiliaryName(*m_s.db, *a, code);
        m_grid->model().setText(row, QString::fromUtf8(a->codeField), code);
        return true;
    }
    // When the code column itself is set, the name beside it is refreshed so that the two stay
    // together.
    if (const Auxiliary* a = auxiliaryOf(field, false)) {
        text = text.trimmed();
        const QString name = auxiliaryName(*m_s.db, *a, text);
        m_grid->model().setText(row, QString::fromUtf8(a->nameField), name);
        m_bound[size_t(row - 1)].insert(QString::fromUtf8(a->nameField), name);
        return true;
    }
    if (field.compare(QStringLiteral("ccode"), Qt::CaseInsensitive) != 0) {
        if (!kMoney.contains(field) && !kNumbers.contains(field)) text = text.trimmed();
        return true;
    }
    const QString typed = text.trimmed();
    // The host's public object decides what the typed text stands for when there is one; otherwise
    // the chart is asked directly, by code and then by name.
    const QString code = m_zz ? m_zz->kmCheck(typed, 2) : GlAccounts(*m_s.db).check(typed);
    const KmProperties p = GlAccounts(*m_s.db).properties(code);
    QString refusal;
    // An empty code finds no account and leaves bEnd false, so unknown, ambiguous and upper-level
    // accounts are refused with the same message.
    if (code.isEmpty() || !p.bEnd) refusal = QStringLiteral("第%1行科目[%2]不存在或不是末级科目！").arg(row).arg(typed);
    else if (!GlControlAllows(current().lines.at(size_t(row - 1)).text(QStringLiteral("ccodecontrol")), p.cOther))
        refusal = QStringLiteral("第%1行科目[%2]不符合本行的受控要求！").arg(row).arg(code);
    if (!refusal.isEmpty()) {
        if (m_s.messages) m_s.messages->show(refusal, 48, m_s.appTitle, false);
        return false;
    }
    // The cell keeps the code even if a name was typed, and the path beside it is redrawn at once
    // because the line is not bound again after an edit.
    text = code;
    const QString path = accountName(code);
    m_grid->model().setText(row, kName, path);
    m_bound[size_t(row - 1)].insert(kName, path);
    return true;
}

bool frmPz::cellEditable(int row, const QString& field) const { return m_grid->model().isCellEditable(row, field); }

// Checks the cell's lock first, so a caller in code meets the same limits as the user at the grid.
bool frmPz::editCell(int row, const QString& field, const QString& text)
{
    if (!cellEditable(row, field)) return false;
    return m_grid->model().editCell(row, field, text);
}

// The button's state serves as the permission, so a call from code obeys the same rule as a click.
// A refused open edit stops the method before the voucher is touched.
bool frmPz::addLine()
{
    if (!action(QStringLiteral("增行"))->isEnabled()) return false;
    if (!m_grid->endEdit()) return false;
    // Needed before the new line is added: it keeps edits that the rebinding would drop, and lets
    // a summary typed just now be copied to the new line.
    takeGrid();
    GlVoucher& v = m_vouchers[size_t(m_index)];
    // The new line carries the host's account-control text, against which checkCell and
    // referAccount later judge its account.
    GlLine line = GlLine::added(m_control);
    line.set(QStringLiteral("cdigest"), v.lines.empty() ? QVariant() : v.lines.back().value(QStringLiteral("cdigest")));
    v.lines.push_back(line);
    showVoucher();
    m_grid->setCurrentCell(m_grid->model().Rows() - 1, QStringLiteral("ccode"));
    return true;
}

bool frmPz::deleteLine(int row)
{
    if (!action(QStringLiteral("删行"))->isEnabled() || !m_grid->model().isDataRow(row)) return false;
    if (!m_grid->endEdit()) return false;
    takeGrid();
    GlVoucher& v = m_vouchers[size_t(m_index)];
    v.lines.erase(v.lines.begin() + (row - 1));
    showVoucher();
    return true;
}

// Takes a date typed, picked or passed by a caller. Text that is no date puts the voucher's own
// date back in the field and returns false.
bool frmPz::setDateText(const QString& text)
{
    if (m_vouchers.empty() || readOnly()) return false;
    const QDate d = dateFromText(text.trimmed());
    GlVoucher& v = m_vouchers[size_t(m_index)];
    if (!d.isValid()) {
        m_date->setText(dateText());
        return false;
    }
    // The change goes through the store rather than straight into the field, and is left out when
    // the date stays the same. Either way the field is rewritten in the standard form.
    if (d != v.date) m_store.setDate(v, d);
    m_date->setText(dateText());
    return true;
}

bool frmPz::setVoucherType(const QString& csign)
{
    if (m_vouchers.empty() || readOnly() || current().stored()) {
        // Redrawing puts the combo box back to the voucher's own type.
        showVoucher();
        return false;
    }
    // The new type also changes the title and so needs a full redraw; the pending cells are
    // collected first.
    takeGrid();
    m_vouchers[size_t(m_index)].csign = csign;
    showVoucher();
    return true;
}

bool frmPz::setAttached(int count)
{
    if (m_vouchers.empty() || readOnly() || count < 0) return false;
    m_vouchers[size_t(m_index)].idoc = count;
    return true;
}

// Lets the user pick an account from the reference dialog for a row whose account cell is not
// locked. The result passes through the grid as an edit, so it is not written to the line
// directly.
bool frmPz::referAccount(int row)
{
    if (!cellEditable(row, QStringLiteral("ccode"))) return false;
    const QString control = current().lines.at(size_t(row - 1)).text(QStringLiteral("ccodecontrol"));
    clsKmRef ref(ReferContext{m_s.db.get(), {}, m_referRunner});
    clsViewAbout view;
    // The dialog starts from the code in the cell, or from nothing while the cell's editor is
    // open.
    view.Viewpara1 = m_grid->isEditing() ? QString() : m_grid->model().text(row, QStringLiteral("ccode"));
    // The flag is true just when the line's control text allows neither AR nor AP accounts.
    ref.DRSetLineAccounts(!GlControlAllows(control, QStringLiteral("AR")) && !GlControlAllows(control, QStringLiteral("AP")));
    ref.DRSetAttrib(view);
    try {
        if (!ref.DRReference()) return false;
    } catch (const Error& e) {
        if (m_s.messages) m_s.messages->show(e.description(), 16, m_s.appTitle, false);
        return false;
    }
    ref.DRGetAttrib(view);
    if (!view.Isreturn) return false;
    // With an open editor the choice goes into it and the edit is ended there; otherwise it is
    // entered as a fresh edit of the cell.
    if (m_grid->isEditing()) return m_grid->setEditorText(view.Viewreturn1) && m_grid->endEdit();
    return editCell(row, QStringLiteral("ccode"), view.Viewreturn1);
}

// Collects what is on screen, hands the voucher to the store and reports the outcome. After a
// failure the window keeps the voucher with its edits, so the user can correct it and save again.
// In the waiting list a saved voucher leaves the list; a modified one stays open.
bool frmPz::save()
{
    if (!action(QStringLiteral("保存"))->isEnabled()) return false;
    if (!m_grid->endEdit()) return false;
    // F6 saves without moving the focus, so a date still being typed has not yet raised
    // editingFinished and is taken here.
    setDateText(m_date->text());
    takeGrid();
    GlVoucher& v = m_vouchers[size_t(m_index)];
    // Without a handler the save is accepted; otherwise the handler's answer decides whether it
    // stands.
    const auto callback = [this](const RecordSet& lines) { return m_onSave ? m_onSave(lines) : true; };
    DocAnswer a;
    try {
        a = m_use == Use::Modify ? m_store.saveModified(v, callback) : m_store.saveNew(v, callback);
    } catch (const Error& e) {
        showMessage(e.description());
        if (m_s.messages) m_s.messages->show(e.description(), 16, m_s.appTitle, false);
        return false;
    }
    if (!a.ok) {
        // The reason goes both to the status line and to the message sink, so it can still be read
        // when the session has no sink. A failed write-back is shown with the same 16 as an
        // exception, other refusals with 48.
        showMessage(a.reason);
        if (m_s.messages)
            m_s.messages->show(a.reason, a.reason == GlVoucherStore::kWriteBackFailed ? 16 : 48, m_s.appTitle, false);
        return false;
    }
    // Built before the voucher leaves the list, because v is a reference into the vector and is no
    // longer valid after the erase. Type 记 with number 7 reads 凭证记-0007已保存。
    const QString shown = QStringLiteral("凭证%1-%2已保存。").arg(v.csign).arg(v.number, 4, 10, QLatin1Char('0'));
    if (m_use == Use::Waiting) {
        // Copied before the erase, since an emptied list shows this voucher again.
        GlVoucher saved = v;
        m_vouchers.erase(m_vouchers.begin() + m_index);
        if (m_vouchers.empty()) {
            // The last one stays in sight as stored.
            m_vouchers.push_back(std::move(saved));
            // From here on readOnly() is true and saving and browsing are disabled, so the same
            // voucher cannot be stored a second time.
            m_done = true;
        }
        // The next voucher moves into the freed place, so the index mostly stays. After saving the
        // third of three, index 2 is brought back to 1.
        m_index = qMin(m_index, count() - 1);
    }
    showVoucher();
    showMessage(shown);
    return true;
}

// The four browsing methods work alike: they stop when the button is disabled or the open edit is
// refused, and collect the grid before moving. Edits to a voucher therefore stay in memory when
// the user leaves it and are there on return, though not stored until saved.
void frmPz::first()
{
    if (!action(QStringLiteral("首张"))->isEnabled() || !m_grid->endEdit()) return;
    takeGrid();
    m_index = 0;
    showVoucher();
}

void frmPz::previous()
{
    if (!action(QStringLiteral("上张"))->isEnabled() || !m_grid->endEdit()) return;
    takeGrid();
    // Stops at the first voucher instead of wrapping round to the last.
    m_index = qMax(0, m_index - 1);
    showVoucher();
}

void frmPz::next()
{
    if (!action(QStringLiteral("下张"))->isEnabled() || !m_grid->endEdit()) return;
    takeGrid();
    // Stops at the last voucher: with three vouchers, index 2 stays 2.
    m_index = qMin(count() - 1, m_index + 1);
    showVoucher();
}

void frmPz::last()
{
    if (!action(QStringLiteral("末张"))->isEnabled() || !m_grid->endEdit()) return;
    takeGrid();
    m_index = count() - 1;
    showVoucher();
}

void frmPz::showMessage(const QString& text) { m_status->setText(text); }

QString frmPz::statusText() const { return m_status->text(); }

// Empty until the voucher is stored. A stored number is padded to four digits, 7 giving 0007,
// while 12345 is shown in full.
QString frmPz::numberText() const
{
    if (m_vouchers.empty() || !current().stored()) return QString();
    return QStringLiteral("%1").arg(current().number, 4, 10, QLatin1Char('0'));
}

QString frmPz::positionText() const
{
    // A finished waiting list shows no position, because the voucher on screen is no longer one of
    // those waiting.
    if (m_vouchers.empty() || m_done) return QString();
    return QStringLiteral("第 %1 张 / 共 %2 张").arg(m_index + 1).arg(count());
}

// Builds the foot of the printed page as a small XML element with one child per text. It needs a
// voucher, which printVoucher makes sure of.
QString frmPz::printTail() const
{
    const GlVoucher& v = current();
    // A stored voucher prints its type and number, such as 记-0007; an unstored one leaves the
    // place blank.
    const QString number = numberText().isEmpty() ? QString() : v.csign + QLatin1Char('-') + numberText();
    const QStringList texts = {QStringLiteral("凭证号：") + number, QStringLiteral("制单日期：") + dateText(),
                               QStringLiteral("附单据数：%1").arg(v.idoc), QStringLiteral("记账：") + v.booker,
                               QStringLiteral("审核：") + v.checker,
                               QStringLiteral("制单：") + (v.stored() || !v.maker.isEmpty() ? v.maker : m_s.operatorName)};
    QDomDocument doc;
    QDomElement tail = doc.createElement(QStringLiteral("表尾"));
    doc.appendChild(tail);
    for (const QString& t : texts) {
        QDomElement f = doc.createElement(QStringLiteral("字段"));
        // Text nodes let the DOM escape characters such as & and < in names.
        f.appendChild(doc.createTextNode(t));
        tail.appendChild(f);
    }
    // An indent of -1 writes the XML without added line breaks or spaces.
    return doc.toString(-1).trimmed();
}

// Mode 0 prints, 1 previews, and other values export to a file. The grid itself is the source of
// the print, so it is changed for the job and put back afterwards.
void frmPz::printVoucher(int mode)
{
    if (m_vouchers.empty() || !m_grid->endEdit()) return;
    // The redraws below rebuild the grid from the voucher, so edits must be in the voucher by now.
    takeGrid();
    // A voucher book prints the summary, the account and its amounts, and
    // only the other columns some line fills (the currency with the
    // foreign amounts), the settlement style by its name. The grid shows
    // the voucher so for the print alone and then as before.
    QList<ColItem> shown = m_grid->model().columns();
    // The present widths are read from the grid, so columns the user has resized print that way
    // and keep their width after the restore.
    for (ColItem& c : shown)
        if (c.Visible) c.Width = m_grid->colWidth(c.FieldName);
    QList<ColItem> printed = shown;
    // Decided while the full grid is still bound. A column that was hidden stays hidden, so the
    // auxiliary codes do not print.
    for (ColItem& c : printed) c.Visible = c.Visible && printedField(m_grid->model(), c.FieldName);
    m_grid->setColumns(printed);
    showVoucher();
    VouchListModel& m = m_grid->model();
    // The names replace the codes in the grid alone and after the last binding, which would
    // overwrite them. takeGrid must not run until the grid is restored, or the names would be
    // stored as settlement codes.
    for (int r = 1; r < m.Rows(); ++r) {
        const QString code = m.text(r, QStringLiteral("csettle")).trimmed();
        const QString name = code.isEmpty() ? QString() : archiveName(*m_s.db, Archive::SettleStyle, code);
        if (!name.isEmpty()) m.setText(r, QStringLiteral("csettle"), name);
    }
    // Puts the columns and codes back on each way out, also when printing throws. The guard is
    // declared outside the try block, so an error message appears before the grid is restored.
    const auto restore = qScopeGuard([&] {
        m_grid->setColumns(shown);
        showVoucher();
    });
    try {
        // Each page opens with the account set the voucher is kept in, as
        // the ledgers and lists print.
        QDomDocument data;
        data.setContent(m.printData(m_title->text(), printTail()));
        // The line is added to the page head inside the print data, so the XML is parsed, extended
        // and written out again.
        QDomElement pageHead = data.documentElement().firstChildElement(QStringLiteral("任务")).firstChildElement(QStringLiteral("页眉"));
        pageHead.appendChild(data.createTextNode(PrintedAccountSetLine(m_s.sysInfo.get())));
        print::PrintControl& print = m_grid->printControl();
        if (!print.SetDataStyleXML(data.toString(-1), false, m.printFormat(m_grid->printFormatText()), false,
                                   QStringLiteral("Default")))
            throw Error(50211, QStringLiteral("frmPz"), QStringLiteral("打印格式不是有效的XML"));
        int answer = 0;
        if (mode == 0) print.DoPrint();
        else if (mode == 1) print.PrintPreview();
        else {
            print.ExportToFile(answer);
            // A negative answer from the export is reported in the status line, without a message
            // box.
            if (answer < 0) showMessage(QStringLiteral("输出失败"));
        }
    } catch (const Error& e) {
        if (m_s.messages) m_s.messages->show(e.description(), 16, m_s.appTitle, false);
    }
}

// The qualified name is needed because this member hides the free function of the same name.
QString frmPz::dateText() const { return m_vouchers.empty() ? QString() : arap::dateText(current().date); }

// Asks whether the label was hidden explicitly, so the answer also holds before the window is on
// screen, when isVisible() would be false.
bool frmPz::voidShown() const { return !m_void->isHidden(); }

// Gives null for a caption no button has, and the callers use the result without a test, so they
// must pass captions from the constructor's list.
QAction* frmPz::action(const QString& caption) const { return m_bar->findChild<QAction*>(caption); }

}  // namespace arap
