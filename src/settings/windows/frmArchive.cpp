/*
 * Maintains one archive, described by an ArchiveDef, as a list beside a card of fields, with pages
 * of currency rates where the definition asks for them. m_store reads and writes the records;
 * loadList keeps what it returns in m_rows, and grid row n has to stay record n of m_rows.
 * Selecting a row copies its record to the card, and Save takes the card's values back to the
 * store and reloads the list. m_mode separates browsing from adding and changing, and setMode
 * locks or opens the controls to match. Window size, position and column widths are remembered per
 * archive and operator.
 */
#include "settings/windows/frmArchive.h"

#include "platform/db/Db.h"
#include "platform/print/PrintControl.h"
#include "shell/Amounts.h"
#include "shell/Globals.h"
#include "shell/GridSheet.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

// Qt makes new table items editable, so the flag is taken away unless the caller asks to keep it,
// as the rate tables do.
QTableWidgetItem* cell(const QString& text, bool editable = false)
{
    auto* item = new QTableWidgetItem(text);
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Decides right alignment, both for list columns and for the card's line edits.
bool isNumeric(FieldKind kind)
{
    return kind == FieldKind::Money || kind == FieldKind::Number || kind == FieldKind::Integer;
}

constexpr Qt::Alignment kNumberAlign = Qt::AlignRight | Qt::AlignVCenter;

// The account set's rate basis: period rates unless it says "False".
bool periodRates(Db& db)
{
    // A missing or empty option is not the word "False", so it counts as period rates too.
    const QVariant v =
        db.scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AA' AND cName = 'bFixedExch'"));
    return v.toString().trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

}  // namespace

// Builds the window from the definition. The steps at the end depend on each other: the card's
// widgets must exist before buildCard fills them, and the list must be loaded before setMode can
// tell whether there is a record to change.
frmArchive::frmArchive(Db& db, const ArchiveDef& def, QWidget* parent) : QDialog(parent), m_store(db, def)
{
    setObjectName(QStringLiteral("frmArchive") + def.key);
    setWindowTitle(def.caption);
    setSizeGripEnabled(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto addAction = [this](const char* name, const char* text, void (frmArchive::*slot)()) {
        QAction* a = Toolbar1->addAction(QString::fromUtf8(text));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    tbAdd = addAction("tbAdd", "增加", &frmArchive::Add);
    tbModify = addAction("tbModify", "修改", &frmArchive::Modify);
    tbDelete = addAction("tbDelete", "删除", &frmArchive::Delete);
    Toolbar1->addSeparator();
    tbSave = Toolbar1->addAction(QStringLiteral("保存"));
    tbSave->setObjectName(QStringLiteral("tbSave"));
    // Save returns bool and does not fit the slot type that addAction takes, hence the lambda.
    connect(tbSave, &QAction::triggered, this, [this] { Save(); });
    tbCancel = addAction("tbCancel", "放弃", &frmArchive::Cancel);
    Toolbar1->addSeparator();
    tbRefresh = addAction("tbRefresh", "刷新", &frmArchive::Refresh);
    Toolbar1->addSeparator();
    // The mode number is handed on unchanged through PrintList to PrintGrid.
    const auto printAction = [this](const char* name, const char* text, int mode) {
        QAction* a = Toolbar1->addAction(QString::fromUtf8(text));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, mode] { PrintList(mode); });
        return a;
    };
    tbPrint = printAction("tbPrint", "打印", 0);
    tbPreview = printAction("tbPreview", "预览", 1);
    tbOutput = printAction("tbOutput", "输出", 2);
    Toolbar1->addSeparator();
    tbQuit = Toolbar1->addAction(QStringLiteral("退出"));
    tbQuit->setObjectName(QStringLiteral("tbQuit"));
    connect(tbQuit, &QAction::triggered, this, &QWidget::close);
    outer->addWidget(Toolbar1);

    auto* head = new QHBoxLayout;
    if (!def.groupColumn.isEmpty()) {
        auto* lbl = new QLabel(def.groupCaption + QStringLiteral("："), this);
        cboGroup = new QComboBox(this);
        cboGroup->setObjectName(QStringLiteral("cboGroup"));
        cboGroup->addItems(def.groups);
        // Connected after the items are added: the first item changes the current index, and
        // loadList would then run before grdList exists.
        connect(cboGroup, &QComboBox::currentIndexChanged, this, [this] { loadList(); });
        head->addWidget(lbl);
        head->addWidget(cboGroup);
    }
    lblScheme = new QLabel(this);
    lblScheme->setObjectName(QStringLiteral("lblScheme"));
    head->addWidget(lblScheme);
    head->addStretch(1);
    auto* lblFind = new QLabel(QStringLiteral("查找："), this);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setPlaceholderText(QStringLiteral("输入内容后回车，找下一条"));
    txtFind->setClearButtonEnabled(true);
    txtFind->setMinimumWidth(200);
    lblFind->setBuddy(txtFind);
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    head->addWidget(lblFind);
    head->addWidget(txtFind);
    head->addSpacing(12);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    head->addWidget(lblCount);
    outer->addLayout(head);

    auto* split = new QSplitter(Qt::Horizontal, this);
    grdList = new QTableWidget(split);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdList->setSelectionMode(QAbstractItemView::SingleSelection);
    grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdList->verticalHeader()->hide();
    grdList->setAlternatingRowColors(true);
    SetGridStyle(grdList);
    // Code and name take columns 0 and 1, followed by the fields marked inList in definition
    // order. loadList fills the cells by the same rule, so both places have to change together.
    QStringList headers{def.codeCaption, def.nameCaption};
    for (const ArchiveField& f : def.fields)
        if (f.inList) headers << f.caption;
    grdList->setColumnCount(int(headers.size()));
    grdList->setHorizontalHeaderLabels(headers);
    // The last column keeps its width: the space beyond stays empty.
    grdList->horizontalHeader()->setStretchLastSection(false);
    // While loadList refills the grid, the selection and the rows do not belong together, so
    // m_filling holds this back. The mode test keeps a selection change from overwriting a record
    // being edited.
    connect(grdList, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!m_filling && m_mode == Mode::Browse) showCurrent();
    });
    connect(grdList, &QTableWidget::cellDoubleClicked, this, [this] { Modify(); });

    auto* right = new QWidget(split);
    auto* rightLay = new QVBoxLayout(right);
    rightLay->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(right);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* card = new QGroupBox(def.caption, scroll);
    card->setObjectName(QStringLiteral("fraCard"));
    scroll->setWidget(card);
    rightLay->addWidget(scroll, 3);
    auto* form = new QFormLayout(card);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // Adds a line edit and files it under the lower-case column name, which is how editor() looks
    // it up. A column Abc gives the object name txtAbc and the key abc.
    const auto line = [this, card, form](const QString& column, const QString& caption, bool number = false) {
        auto* e = new QLineEdit(card);
        e->setObjectName(QStringLiteral("txt") + column);
        if (number) e->setAlignment(kNumberAlign);
        form->addRow(caption + QStringLiteral("："), e);
        m_editors.insert(column.toLower(), e);
    };
    line(def.codeColumn, def.codeCaption);
    line(def.nameColumn, def.nameCaption);
    for (const ArchiveField& f : def.fields) {
        // The kind of a field picks its widget: a check box for a flag, which carries its caption
        // itself, a combo box for references and choices, and a line edit for the rest. The combo
        // boxes stay empty until buildCard runs.
        switch (f.kind) {
        case FieldKind::Flag: {
            auto* c = new QCheckBox(f.caption, card);
            c->setObjectName(QStringLiteral("chk") + f.column);
            form->addRow(QString(), c);
            m_editors.insert(f.column.toLower(), c);
            break;
        }
        case FieldKind::Reference:
        case FieldKind::Choice: {
            auto* c = new QComboBox(card);
            c->setObjectName(QStringLiteral("cbo") + f.column);
            c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            form->addRow(f.caption + QStringLiteral("："), c);
            m_editors.insert(f.column.toLower(), c);
            break;
        }
        default:
            line(f.column, f.caption, isNumeric(f.kind));
            break;
        }
    }
    if (def.hasRates) {
        buildRates();
        rightLay->addWidget(tabRates, 4);
    }
    split->addWidget(grdList);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    outer->addWidget(split, 1);

    const CodingScheme scheme = m_store.scheme();
    // An archive without grades hides the label; a graded one whose scheme is empty says that the
    // codes are not graded.
    lblScheme->setVisible(def.graded());
    lblScheme->setText(QStringLiteral("编码规则：") + (scheme.isEmpty() ? QStringLiteral("不分级") : scheme.text()));

    // buildCard comes first because it also collects the reference names that loadList writes into
    // the list. restoreLayout comes last so that remembered widths replace the ones fitted by the
    // first fill.
    buildCard();
    loadList();
    setMode(Mode::Browse);
    resize(def.fields.size() > 8 ? 980 : 820, 560);
    restoreLayout();
}

frmArchive::~frmArchive() = default;

// Refilling a combo box loses its selected value, so a caller has to show a record or clear the
// card afterwards, as Add, Modify and Refresh do. Fields whose editor is not a combo box are
// passed over.
void frmArchive::buildCard()
{
    // The offered codes of reference fields: leaf codes of the archive
    // referred to; the choices of choice fields.
    m_refNames.clear();
    for (const ArchiveField& f : def().fields) {
        auto* c = qobject_cast<QComboBox*>(m_editors.value(f.column.toLower()));
        if (!c) continue;
        const QSignalBlocker quiet(c);
        c->clear();
        if (f.kind == FieldKind::Choice) {
            for (const QString& v : f.choices) c->addItem(v, v);
            continue;
        }
        // The empty entry stands for no reference. Choice fields get none of their own, so they
        // rest on their first choice when the card is cleared.
        c->addItem(QString(), QString());
        QHash<QString, QString> names;
        for (const auto& [code, name] : m_store.referenceChoices(f.column)) {
            // The text shows code and name, but the item data holds the bare code; fieldText and
            // setFieldText work with the data.
            c->addItem(code + QStringLiteral(" ") + name, code);
            names.insert(code, name);
        }
        // Kept for referenceText, which turns the codes of list cells into code and name without
        // asking the store again.
        m_refNames.insert(f.column.toLower(), names);
    }
}

// Prepares the two rate tables: twelve fixed rows for the periods of a year, and a day table that
// showRates lets grow. Column 1 of the period table holds rates of type 2 and column 2 those of
// type 3, as showRates and cardRates expect.
void frmArchive::buildRates()
{
    tabRates = new QTabWidget(this);
    tabRates->setObjectName(QStringLiteral("tabRates"));
    grdRates = new QTableWidget(12, 3, tabRates);
    grdRates->setObjectName(QStringLiteral("grdRates"));
    grdRates->setHorizontalHeaderLabels({QStringLiteral("期间"), QStringLiteral("记账汇率"), QStringLiteral("调整汇率")});
    grdRates->verticalHeader()->hide();
    grdRates->horizontalHeader()->setStretchLastSection(true);
    // Row 0 is period 1. The number is padded to two digits, so period 3 reads 03; this cell stays
    // read-only.
    for (int p = 1; p <= 12; ++p) grdRates->setItem(p - 1, 0, cell(QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'))));
    grdDayRates = new QTableWidget(0, 2, tabRates);
    grdDayRates->setObjectName(QStringLiteral("grdDayRates"));
    grdDayRates->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("记账汇率")});
    grdDayRates->verticalHeader()->hide();
    grdDayRates->horizontalHeader()->setStretchLastSection(true);
    tabRates->addTab(grdRates, QStringLiteral("固定汇率"));
    tabRates->addTab(grdDayRates, QStringLiteral("浮动汇率"));
    // The account set's rate basis chooses the page shown first.
    tabRates->setCurrentIndex(periodRates(m_store.database()) ? 0 : 1);
}

QString frmArchive::group() const { return cboGroup ? cboGroup->currentText() : QString(); }

// Gives the code with its name, for example 01 and Paris as "01 Paris". A code without a known
// name, or a column that is not a reference, comes back as it is.
QString frmArchive::referenceText(const QString& column, const QString& code) const
{
    const auto it = m_refNames.constFind(column.toLower());
    if (code.isEmpty() || it == m_refNames.constEnd()) return code;
    const QString name = it->value(code);
    return name.isEmpty() ? code : code + QStringLiteral(" ") + name;
}

// Reloads the list of the chosen group and tries to stay on the same record: the code passed in,
// else the current one. If that code is gone, the first row is selected, and an empty list clears
// the card.
void frmArchive::loadList(const QString& select)
{
    // Read before m_rows is replaced, because currentCode finds the code by taking the grid's row
    // in m_rows.
    const QString keep = select.isEmpty() ? currentCode() : select;
    m_rows = m_store.list(group());
    m_filling = true;
    grdList->clearContents();
    grdList->setRowCount(int(m_rows.size()));
    const ArchiveDef& s = def();
    for (int row = 0; row < m_rows.size(); ++row) {
        const ArchiveValues& v = m_rows.at(row);
        grdList->setItem(row, 0, cell(v.value(s.codeColumn)));
        // Lower grades are indented under their parent.
        const int grade = s.graded() ? qMax(1, v.value(s.gradeColumn).toInt()) : 1;
        // Each grade below the first adds one full-width space, so grade 3 gets two. A missing
        // grade reads as 0 and is raised to 1, which also keeps the count from going negative.
        grdList->setItem(row, 1, cell(QString(grade - 1, QChar(0x3000)) + v.value(s.nameColumn)));
        int col = 2;
        for (const ArchiveField& f : s.fields) {
            if (!f.inList) continue;
            QTableWidgetItem* item = cell(listText(f, v));
            if (isNumeric(f.kind)) item->setTextAlignment(kNumberAlign);
            grdList->setItem(row, col++, item);
        }
    }
    // Widths the user set (or remembered ones) stay; the first fill fits them.
    if (!m_layoutRestored) {
        // Done on the first fill alone. A refresh or a change of group thus leaves the widths as
        // the user set them.
        grdList->resizeColumnsToContents();
        m_layoutRestored = true;
    }
    m_filling = false;
    lblCount->setText(QStringLiteral("共 %1 条").arg(m_rows.size()));
    if (!keep.isEmpty() && selectCode(keep)) return;
    if (!m_rows.isEmpty()) grdList->selectRow(0);
    // Called directly because no selection signal comes when the list is empty or row 0 was
    // selected already; with no rows it empties the card.
    showCurrent();
}

// The code has to match exactly, including case. False means it is not among the loaded rows, for
// instance because it was deleted or belongs to another group.
bool frmArchive::selectCode(const QString& code)
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).value(def().codeColumn) == code) {
            grdList->selectRow(row);
            grdList->scrollToItem(grdList->item(row, 0));
            // Selecting a row that is already selected raises no signal, so the card is filled
            // here.
            showCurrent();
            return true;
        }
    }
    return false;
}

int frmArchive::recordCount() const { return int(m_rows.size()); }

// During an edit this is the code on the card, which for a new record may be empty or not yet
// saved. While browsing it is the code of the selected row, or of the current row when nothing is
// selected, and empty when that row lies outside m_rows.
QString frmArchive::currentCode() const
{
    if (m_mode != Mode::Browse) return fieldText(def().codeColumn);
    const int row = grdList ? grdList->currentRow() : -1;
    const QList<QTableWidgetItem*> sel = grdList ? grdList->selectedItems() : QList<QTableWidgetItem*>();
    const int r = sel.isEmpty() ? row : sel.first()->row();
    return r >= 0 && r < m_rows.size() ? m_rows.at(r).value(def().codeColumn) : QString();
}

// Copies the selected record to the card; with no selection the card is emptied, so it does not
// keep showing a record that has left the list.
void frmArchive::showCurrent()
{
    const QList<QTableWidgetItem*> sel = grdList->selectedItems();
    const int r = sel.isEmpty() ? -1 : sel.first()->row();
    if (r < 0 || r >= m_rows.size()) {
        clearCard();
        return;
    }
    showRecord(m_rows.at(r));
}

void frmArchive::showRecord(const ArchiveValues& values)
{
    setFieldText(def().codeColumn, values.value(def().codeColumn));
    setFieldText(def().nameColumn, values.value(def().nameColumn));
    // Amounts and numbers appear formatted as in the list, and cardValues later hands that text on
    // as it stands in the box. Other kinds need the raw value: a combo box is searched by its code
    // and a check box compares with 1.
    for (const ArchiveField& f : def().fields)
        setFieldText(f.column, f.kind == FieldKind::Money || f.kind == FieldKind::Number ? listText(f, values)
                                                                                          : values.value(f.column));
    if (def().hasRates) showRates(values.value(def().codeColumn));
}

// An empty text unticks flags and sets reference fields to their empty entry. Rates for an empty
// currency are twelve blank periods and one blank day row.
void frmArchive::clearCard()
{
    setFieldText(def().codeColumn, QString());
    setFieldText(def().nameColumn, QString());
    for (const ArchiveField& f : def().fields) setFieldText(f.column, QString());
    if (def().hasRates) showRates(QString());
}

QWidget* frmArchive::editor(const QString& column) const { return m_editors.value(column.toLower()); }

// A column without an editor is ignored here, and fieldText answers with an empty text for it.
void frmArchive::setFieldText(const QString& column, const QString& text)
{
    QWidget* w = editor(column);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
        // Just the text 1 ticks the box; 0, an empty text and anything else leave it clear.
        check->setChecked(text == QLatin1String("1"));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The search goes by item data, that is the code. An unknown code is appended with itself
        // as data, so it is returned unchanged on saving; the entry lasts until buildCard refills
        // the box.
        int i = combo->findData(text);
        if (i < 0 && !text.isEmpty()) {
            // A code the list does not offer (no longer a leaf) still shows.
            combo->addItem(text, text);
            i = combo->count() - 1;
        }
        // An empty text with no empty entry is not found and gives -1, which becomes index 0, the
        // first choice.
        combo->setCurrentIndex(qMax(0, i));
    }
}

QString frmArchive::fieldText(const QString& column) const
{
    QWidget* w = editor(column);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* check = qobject_cast<QCheckBox*>(w)) return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentData().toString();
    return QString();
}

// Collects the card under the definition's own column names. The group is not a field of the card:
// it comes from the box above the list, so a new record joins the group on display.
ArchiveValues frmArchive::cardValues() const
{
    ArchiveValues v;
    v.insert(def().codeColumn, fieldText(def().codeColumn));
    v.insert(def().nameColumn, fieldText(def().nameColumn));
    if (!def().groupColumn.isEmpty()) v.insert(def().groupColumn, group());
    for (const ArchiveField& f : def().fields) v.insert(f.column, fieldText(f.column));
    return v;
}

// Fills both rate tables for one currency. Type 1 is a day rate keyed by its date; types 2 and 3
// are period rates whose date holds the period number. The cells are created editable, but the
// edit triggers set by setMode decide whether typing is possible.
void frmArchive::showRates(const QString& currency)
{
    for (int p = 0; p < 12; ++p) {
        // All twelve periods are blanked first, so a period without a stored rate does not keep
        // the figure of the currency shown before.
        grdRates->setItem(p, 1, cell(QString(), true));
        grdRates->setItem(p, 2, cell(QString(), true));
    }
    grdDayRates->setRowCount(0);
    if (!currency.isEmpty()) {
        // Rates show the currency's own decimals.
        int decimals = -1;
        // The decimals come from the currency's own row in the loaded list. If the row is absent
        // or its idec is empty, -1 remains and the rates are formatted with 10 places instead.
        for (const ArchiveValues& v : std::as_const(m_rows))
            if (v.value(def().codeColumn) == currency && !v.value(QStringLiteral("idec")).isEmpty())
                decimals = v.value(QStringLiteral("idec")).toInt();
        for (const ExchRate& r : m_store.rates(currency)) {
            const QString text = decimals >= 0 ? FormatNum(r.rate, decimals, true) : FormatNum(r.rate, 10, false);
            if (r.type == 1) {
                const int row = grdDayRates->rowCount();
                grdDayRates->insertRow(row);
                grdDayRates->setItem(row, 0, cell(r.date, true));
                grdDayRates->setItem(row, 1, cell(text, true));
                grdDayRates->item(row, 1)->setTextAlignment(kNumberAlign);
            } else {
                const int p = r.date.toInt();
                // A text that is not a number converts to 0 and is skipped together with numbers
                // beyond 12, so the row index below stays within 0 to 11.
                if (p < 1 || p > 12) continue;
                const int col = r.type == 2 ? 1 : 2;
                grdRates->setItem(p - 1, col, cell(text, true));
                grdRates->item(p - 1, col)->setTextAlignment(kNumberAlign);
            }
        }
    }
    // One empty line to enter a further day.
    const int row = grdDayRates->rowCount();
    grdDayRates->insertRow(row);
    grdDayRates->setItem(row, 0, cell(QString(), true));
    grdDayRates->setItem(row, 1, cell(QString(), true));
}

// Turns both tables into the list that saveRates takes, using the same types as showRates. All 24
// period rates are included, with 0 for a blank cell.
QList<ExchRate> frmArchive::cardRates() const
{
    QList<ExchRate> out;
    const auto number = [](const QTableWidgetItem* item) {
        if (!item) return 0.0;
        bool ok = false;
        // The Chinese locale accepts grouped figures, so 1,234.5 is read as 1234.5. If that fails,
        // the plain conversion is tried, which gives 0 for text that is no number.
        const double v = QLocale(QLocale::Chinese, QLocale::China).toDouble(item->text().trimmed(), &ok);
        return ok ? v : item->text().trimmed().toDouble();
    };
    for (int p = 0; p < 12; ++p) {
        // The period goes out without padding, 1 and not the 01 of the first column.
        out.append({2, QString::number(p + 1), number(grdRates->item(p, 1))});
        out.append({3, QString::number(p + 1), number(grdRates->item(p, 2))});
    }
    // A day row left empty is none.
    for (int row = 0; row < grdDayRates->rowCount(); ++row) {
        const QString date = grdDayRates->item(row, 0) ? grdDayRates->item(row, 0)->text().trimmed() : QString();
        const double rate = number(grdDayRates->item(row, 1));
        // A row with just a date or just a rate is passed on, so the store gets to judge the
        // half-filled line.
        if (date.isEmpty() && rate == 0) continue;
        out.append({1, date, rate});
    }
    return out;
}

// The one place that sets what is enabled. Modify and Delete depend on m_rows being non-empty, so
// it has to be called again after the list is reloaded, even if the mode stays the same.
void frmArchive::setMode(Mode mode)
{
    m_mode = mode;
    const bool editing = mode != Mode::Browse;
    const bool hasRecord = !m_rows.isEmpty();
    tbAdd->setEnabled(!editing);
    tbModify->setEnabled(!editing && hasRecord);
    tbDelete->setEnabled(!editing && hasRecord);
    tbSave->setEnabled(editing);
    tbCancel->setEnabled(editing);
    tbRefresh->setEnabled(!editing);
    // List and group are locked during an edit; otherwise another record or group could be chosen
    // underneath the card.
    grdList->setEnabled(!editing);
    if (cboGroup) cboGroup->setEnabled(!editing);
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        // The keys of m_editors are lower-case, so the code column has to be lowered for the
        // comparison.
        const bool isCode = it.key() == def().codeColumn.toLower();
        // The code of a saved record stays as it is: documents name it.
        const bool open = editing && !(isCode && mode == Mode::Changing);
        // A read-only line edit still lets its text be selected and copied. Combo boxes and check
        // boxes have no such state and are disabled.
        if (auto* e = qobject_cast<QLineEdit*>(it.value())) e->setReadOnly(!open);
        else it.value()->setEnabled(open);
    }
    // The tables exist just for archives with rates; buildRates makes both, so testing one is
    // enough.
    if (grdRates) {
        const auto triggers = editing ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers;
        grdRates->setEditTriggers(triggers);
        grdDayRates->setEditTriggers(triggers);
    }
}

void frmArchive::Add()
{
    if (m_mode != Mode::Browse) return;
    // Codes of other sessions' new references show too.
    buildCard();
    // After buildCard, because refilling the combo boxes disturbs what they had selected.
    clearCard();
    setMode(Mode::Adding);
    if (QWidget* code = editor(def().codeColumn)) code->setFocus();
}

// Also reached by a double click in the list, so the mode and the presence of a record are tested
// here and not left to the button.
void frmArchive::Modify()
{
    if (m_mode != Mode::Browse || currentCode().isEmpty()) return;
    buildCard();
    // Puts the record's values back into the combo boxes that buildCard has just refilled.
    showCurrent();
    setMode(Mode::Changing);
    if (QWidget* name = editor(def().nameColumn)) name->setFocus();
}

// Saves the card and goes back to browsing. On a refusal or a failure the mode is left alone, so
// the typed values stay on the card and can be corrected.
bool frmArchive::Save()
{
    if (m_mode == Mode::Browse) return false;
    // Taken once, before the transaction: the same values serve the record, its rates and the
    // search for the saved row.
    const ArchiveValues values = cardValues();
    QString refusal;
    const bool ran = Guarded(QStringLiteral("保存"), [&] {
        // The record and its rates are saved together or not at all.
        Transaction t(m_store.database());
        // An empty refusal means success. The rates are written after the record and under its
        // trimmed code, and the commit is reached when neither step refused.
        refusal = m_mode == Mode::Adding ? m_store.add(values) : m_store.change(values);
        if (refusal.isEmpty() && def().hasRates)
            refusal = m_store.saveRates(values.value(def().codeColumn).trimmed(), {1, 2, 3}, cardRates());
        if (refusal.isEmpty()) t.commit();
    });
    if (!ran) return false;
    if (!refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Exclamation);
        return false;
    }
    const QString code = values.value(def().codeColumn).trimmed();
    // Browse has to be set before the reload, since currentCode reads the card in the other modes.
    // It is set again afterwards because the list may have gone from empty to one record, which
    // enables Modify and Delete.
    setMode(Mode::Browse);
    loadList(code);
    setMode(Mode::Browse);
    return true;
}

// The typed values are overwritten from m_rows. A cancelled new record gives way to the row that
// was selected before.
void frmArchive::Cancel()
{
    if (m_mode == Mode::Browse) return;
    setMode(Mode::Browse);
    showCurrent();
}

void frmArchive::Refresh()
{
    if (m_mode != Mode::Browse) return;
    // Before loadList, so the list is written with the newly read reference names.
    buildCard();
    loadList();
    setMode(Mode::Browse);
}

void frmArchive::Delete()
{
    if (m_mode != Mode::Browse) return;
    const QString code = currentCode();
    if (code.isEmpty()) return;
    // While browsing, the card shows the selected record, so its name can be taken from there for
    // the question.
    const QString name = fieldText(def().nameColumn);
    if (SysMsgBox(QStringLiteral("确实要删除[%1 %2]吗？").arg(code, name), mb::YesNo | mb::Question | mb::DefaultButton2)
        != mb::IdYes)
        return;
    QString refusal;
    // The group goes along with the code, as it does when the list is read. If the call fails, the
    // list is left as it was.
    if (!Guarded(QStringLiteral("删除"), [&] { refusal = m_store.remove(code, group()); })) return;
    if (!refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Exclamation);
        return;
    }
    // The code to keep is the one just deleted, so it is not found and the first remaining row is
    // selected.
    loadList();
    setMode(Mode::Browse);
}

void frmArchive::reject()
{
    // Closing (quit, Escape, the frame's close box) asks first while a
    // record is being edited; No keeps the window.
    if (m_mode != Mode::Browse
        && SysMsgBox(QStringLiteral("当前记录尚未保存，确实要退出吗？"), mb::YesNo | mb::Question | mb::DefaultButton2)
               != mb::IdYes)
        return;
    // With the mode back to Browse, a further call while the window closes does not ask the
    // question again.
    setMode(Mode::Browse);
    QDialog::reject();
}

// Reads an account option as a whole number; a missing row, an empty value or text that is no
// number gives the fallback.
int frmArchive::optionNumber(const QString& name, int fallback) const
{
    bool ok = false;
    const int n = m_store.database()
                      .scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AA' AND cName = ?"), {name})
                      .toString()
                      .trimmed()
                      .toInt(&ok);
    return ok ? n : fallback;
}

// Finds how many decimals a value shows, -1 meaning no fixed number. Amounts follow the account
// set, or 2 when there are no globals. Otherwise decimalsFrom is tried first as a field of this
// archive, whose value in the same row counts, and then as the name of an account option, with 2
// as the fallback.
int frmArchive::decimalsOf(const ArchiveField& f, const ArchiveValues& row) const
{
    if (f.kind == FieldKind::Money) return hasGlobals() ? globals().gDb.AmtDecimals : 2;
    if (f.decimalsFrom.isEmpty()) return -1;
    if (def().field(f.decimalsFrom)) {
        bool ok = false;
        const int n = row.value(f.decimalsFrom).toInt(&ok);
        return ok ? n : -1;
    }
    return optionNumber(f.decimalsFrom, 2);
}

// Makes the text of a list cell, which showRecord also uses for amounts and numbers. A value that
// cannot be read as a number is shown unchanged, so odd data stays visible.
QString frmArchive::listText(const ArchiveField& f, const ArchiveValues& row) const
{
    const QString text = row.value(f.column);
    switch (f.kind) {
    case FieldKind::Flag:
        return text == QLatin1String("1") ? QStringLiteral("是") : QString();
    case FieldKind::Reference:
        return referenceText(f.column, text);
    case FieldKind::Money: {
        const auto m = Money::parse(text);
        return m ? GroupThousands(FormatNum(*m, decimalsOf(f, row), true)) : text;
    }
    case FieldKind::Number: {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) return text;
        const int n = decimalsOf(f, row);
        // A result of -1 from decimalsOf selects the format with 10 places.
        return GroupThousands(n >= 0 ? FormatNum(v, n, true) : FormatNum(v, 10, false));
    }
    default:
        return text;
    }
}

// Searches the displayed text of all columns, ignoring case, from the row after the selected one
// and round to the start. With 5 rows and row 3 selected the order is 4, 0, 1, 2, 3, so a sole
// match finds itself again. Without a selection it begins at row 0.
bool frmArchive::FindNext()
{
    const QString wanted = txtFind->text().trimmed();
    const int rows = grdList->rowCount();
    if (wanted.isEmpty() || rows == 0 || m_mode != Mode::Browse) return false;
    const QList<QTableWidgetItem*> sel = grdList->selectedItems();
    const int from = sel.isEmpty() ? -1 : sel.first()->row();
    for (int step = 1; step <= rows; ++step) {
        const int row = (from + step) % rows;
        for (int c = 0; c < grdList->columnCount(); ++c) {
            const QTableWidgetItem* item = grdList->item(row, c);
            if (item && item->text().contains(wanted, Qt::CaseInsensitive)) {
                grdList->selectRow(row);
                grdList->scrollToItem(grdList->item(row, 0));
                showCurrent();
                return true;
            }
        }
    }
    SysMsgBox(QStringLiteral("没有找到含有[%1]的记录。").arg(wanted), mb::Information);
    return false;
}

QString frmArchive::listKey() const { return QStringLiteral("Archive") + def().key; }

// Names the group of layout settings and the stored print format, so operators do not share them.
// Without globals the part after the underscore is empty.
QString frmArchive::operatorKey() const
{
    return listKey() + QStringLiteral("_") + (hasGlobals() ? globals().userId : QString());
}

// Copies the grid as displayed into a GridSheet and prints that, so the printout has the formatted
// texts and the current column widths. Grid row r becomes sheet row r + 1 because row 0 holds the
// headings.
void frmArchive::PrintList(int mode)
{
    // The list as the grid printing takes it: a header row, the widths
    // and alignments of the columns on the screen.
    GridSheet sheet;
    sheet.setTypeName(GridSheet::kZorvGrid);
    const int cols = grdList->columnCount();
    sheet.setRows(grdList->rowCount() + 1);
    sheet.setCols(cols);
    sheet.setFixedRows(1);
    for (int c = 0; c < cols; ++c) {
        const QTableWidgetItem* head = grdList->horizontalHeaderItem(c);
        sheet.setText(0, c, head ? head->text() : QString());
        // A width of 100 pixels is passed as 1500; a hidden column gets 0.
        sheet.setColWidth(c, grdList->isColumnHidden(c) ? 0 : grdList->columnWidth(c) * 15);
        const QTableWidgetItem* first = grdList->item(0, c);
        // The first data row speaks for the whole column, since loadList aligns a column's cells
        // alike. An empty list gives 0 for all columns.
        sheet.setColAlignment(c, first && (first->textAlignment() & Qt::AlignRight) ? 1 : 0);
        for (int r = 0; r < grdList->rowCount(); ++r) {
            const QTableWidgetItem* item = grdList->item(r, c);
            // Trimming also removes the full-width spaces that indent lower grades on the screen.
            sheet.setText(r + 1, c, item ? item->text().trimmed() : QString());
        }
    }
    const QString moduleId = operatorKey();
    // The control is made at the first print and then kept, so the handler that stores a changed
    // format is attached once. The format itself is loaded anew for each print.
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        // A format the user changes is kept for the next print.
        StorePrnFormatOnChange(*m_print, moduleId);
    }
    Guarded(QStringLiteral("打印"), [&] {

        PrintGrid(mode, sheet, *m_print, def().caption, this, QVariant(), QVariant(), LoadPrnFormat(moduleId));
    });
}

// Restores size and column widths; the position waits for showEvent, when the window may have been
// put into an MDI frame.
void frmArchive::restoreLayout()
{
    auto s = OpenUserSettings();
    s->beginGroup(operatorKey());
    const QSize size = s->value(QStringLiteral("Size")).toSize();
    if (size.isValid()) resize(size);
    const QStringList widths = s->value(QStringLiteral("ColumnWidths")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Widths are used if their number fits the columns, so a list saved for a different set of
    // columns is ignored. Entries that are zero or no number leave their column alone.
    if (widths.size() == grdList->columnCount()) {
        for (int c = 0; c < widths.size(); ++c)
            if (const int w = widths.at(c).toInt(); w > 0) grdList->setColumnWidth(c, w);
    }
    s->endGroup();
}

void frmArchive::saveLayout() const
{
    // Inside an MDI subwindow the dialog's own position is relative to that frame, so the frame's
    // is stored. The size is the dialog's own, matching what restoreLayout resizes.
    const QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    auto s = OpenUserSettings();
    s->beginGroup(operatorKey());
    s->setValue(QStringLiteral("Size"), size());
    s->setValue(QStringLiteral("Position"), frame->pos());
    QStringList widths;
    for (int c = 0; c < grdList->columnCount(); ++c) widths << QString::number(grdList->columnWidth(c));
    s->setValue(QStringLiteral("ColumnWidths"), widths.join(QLatin1Char(',')));
    s->endGroup();
}

void frmArchive::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The stored position is applied at the first show; a later hide and show leaves the window
    // where the user moved it.
    if (m_placed) return;
    m_placed = true;
    auto s = OpenUserSettings();
    s->beginGroup(operatorKey());
    const QVariant pos = s->value(QStringLiteral("Position"));
    s->endGroup();
    if (!pos.isValid()) return;
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    frame->move(pos.toPoint());
}

// QDialog's accept and reject both end here, so the layout is stored however the dialog ends. A
// quit answered with No returns from reject earlier and stores nothing.
void frmArchive::done(int r)
{
    saveLayout();
    QDialog::done(r);
}

// Registers one opener per archive of the catalog under its component name. The opener captures
// the key by value and looks the definition up when it runs. It returns 0 when there is no
// definition or no database connection, 1 after opening a modeless window, and the dialog's result
// for a modal one.
void RegisterArchiveWindows(WindowRegistry& registry)
{
    for (const ArchiveDef& s : ArchiveCatalog()) {
        const QString key = s.key;
        registry.add(s.component, [key](const WindowRequest& r) {
            Globals& g = globals();
            const ArchiveDef* def = FindArchive(key);
            if (!def || !g.gDb.Conn) return 0;
            QWidget* owner = g.gFrmProxy ? g.gFrmProxy->frameWindow() : nullptr;
            if (!r.modal) {
                // A modeless window outlives this call and is therefore made with new; the modal
                // one below can live on the stack, since ShowModal returns after it has closed.
                ShowModeless(new frmArchive(*g.gDb.Conn, *def, owner));
                return 1;
            }
            frmArchive w(*g.gDb.Conn, *def, owner);
            return ShowModal(&w);
        });
    }
}

}  // namespace arap
