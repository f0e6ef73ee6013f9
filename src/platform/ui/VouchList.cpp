#include "platform/ui/VouchList.h"

#include "platform/db/Error.h"
#include "platform/print/PrintControl.h"
#include "platform/text/DateText.h"

#include <QDomDocument>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <cmath>

namespace arap {

namespace {

const QString kTicked = QStringLiteral("Y");
const QString kTotalsCaption = QStringLiteral("合计");

QString key(const QString& field) { return field.toLower(); }

// Decimals and grouping of a number format such as "#,##0.00".
struct NumberFormat {
    bool number = false;
    bool grouped = false;
    int decimals = 0;
};

NumberFormat numberFormat(const QString& format)
{
    NumberFormat f;
    if (format.isEmpty() || !(format.startsWith(QLatin1Char('#')) || format.startsWith(QLatin1Char('0'))))
        return f;
    f.number = true;
    f.grouped = format.contains(QLatin1Char(','));
    const int point = format.indexOf(QLatin1Char('.'));
    f.decimals = point < 0 ? 0 : int(format.size() - point - 1);
    return f;
}

bool isDateFormat(const QString& format) { return format.contains(QLatin1String("yy"), Qt::CaseInsensitive); }

// "yyyy-mm-dd" as the list formats write it, in Qt's letters.
QString qtDateFormat(const QString& format)
{
    QString f = format;
    f.replace(QLatin1String("mm"), QLatin1String("MM"));
    f.replace(QLatin1String("MM:"), QLatin1String("mm:"));  // minutes after an hour
    return f;
}

Qt::Alignment alignmentOf(int code)
{
    switch (code) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString alignWord(int code)
{
    switch (code) {
    case 1: return QStringLiteral("右");
    case 2: return QStringLiteral("中");
    default: return QStringLiteral("左");
    }
}

QDomElement textElement(QDomDocument& doc, const QString& name, const QString& text)
{
    QDomElement e = doc.createElement(name);
    e.appendChild(doc.createTextNode(text));
    return e;
}

}  // namespace

// --- the model

VouchListModel::VouchListModel(QObject* parent) : QAbstractTableModel(parent) {}

void VouchListModel::setColumns(const QList<ColItem>& layout)
{
    beginResetModel();
    m_cols = layout;
    std::stable_sort(m_cols.begin(), m_cols.end(), [](const ColItem& a, const ColItem& b) { return a.Pos < b.Pos; });
    const bool hasTick = std::any_of(m_cols.begin(), m_cols.end(), [](const ColItem& c) {
        return c.FieldName.compare(kSelCol, Qt::CaseInsensitive) == 0;
    });
    if (!hasTick) {
        ColItem tick;
        tick.FieldName = kSelCol;
        tick.Caption = QStringLiteral("选择");
        tick.Width = 450;
        tick.Align = 2;
        m_cols.prepend(tick);
    }
    m_colIndex.clear();
    for (int c = 0; c < m_cols.size(); ++c) {
        m_cols[c].Pos = c;
        m_colIndex.insert(key(m_cols[c].FieldName), c);
    }
    m_rows.clear();
    endResetModel();
}

int VouchListModel::columnOf(const QString& field) const { return m_colIndex.value(key(field), -1); }

void VouchListModel::setMoneyFields(const QStringList& fields)
{
    m_moneyFields.clear();
    for (const QString& f : fields) m_moneyFields << key(f);
    if (!m_rows.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void VouchListModel::setColFormat(const QString& field, const QString& format)
{
    m_formats.insert(key(field), format);
    const int c = columnOf(field);
    if (c >= 0 && rowCount() > 0) emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

QString VouchListModel::colFormat(const QString& field) const { return m_formats.value(key(field)); }

int VouchListModel::firstShownColumn() const
{
    for (int c = 0; c < m_cols.size(); ++c)
        if (m_cols[c].Visible && c != columnOf(kSelCol)) return c;
    return -1;
}

bool VouchListModel::isMoney(int col) const
{
    return col >= 0 && col < m_cols.size() && m_moneyFields.contains(key(m_cols[col].FieldName));
}

void VouchListModel::bind(const RecordSet& rs)
{
    QList<int> source;  // record-set field of each column, -1 none
    for (const ColItem& c : m_cols) source << rs.fieldIndex(c.FieldName);
    QList<QVariantList> rows;
    rows.reserve(rs.recordCount());
    for (const QVariantList& in : rs.rows()) {
        QVariantList out;
        out.reserve(m_cols.size());
        for (int c = 0; c < m_cols.size(); ++c) {
            // The tick column starts empty whatever a query put there.
            if (source[c] < 0 || c == columnOf(kSelCol)) out << QVariant();
            else out << in.value(source[c]);
        }
        rows << out;
    }
    beginResetModel();
    if (m_append) m_rows.append(rows);
    else m_rows = std::move(rows);
    endResetModel();
    emit ticksChanged();
}

void VouchListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
    emit ticksChanged();
}

QVariant VouchListModel::value(int row, const QString& field) const
{
    const int c = columnOf(field);
    if (c < 0) return {};
    if (row == TotalsRow()) {
        if (!m_cols[c].Sum) return {};
        return isMoney(c) ? moneySum(field).toVariant() : QVariant(numberSum(field));
    }
    if (!isDataRow(row)) return {};
    return m_rows[row - 1].value(c);
}

QString VouchListModel::text(int row, const QString& field) const
{
    const QVariant v = value(row, field);
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

QString VouchListModel::displayText(int row, const QString& field) const
{
    const int c = columnOf(field);
    return c < 0 ? QString() : formatted(c, value(row, field));
}

void VouchListModel::setBlankZeros(bool on)
{
    if (m_blankZeros == on) return;
    m_blankZeros = on;
    if (!m_cols.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool VouchListModel::isZeroText(const QString& text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("0")) return true;
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0 || (dot == 1 && t[0] != QLatin1Char('0')) || dot > 1) return false;
    const qsizetype decimals = t.size() - dot - 1;
    if (decimals < 1 || decimals > 6) return false;
    for (qsizetype i = dot + 1; i < t.size(); ++i)
        if (t[i] != QLatin1Char('0')) return false;
    return true;
}

QString VouchListModel::formatted(int col, const QVariant& v) const
{
    QString text = formattedValue(col, v);
    if (m_blankZeros && col > 0 && isZeroText(text)) return {};
    return text;
}

QString VouchListModel::formattedValue(int col, const QVariant& v) const
{
    if (v.isNull() || !v.isValid()) return {};
    const QString format = m_formats.value(key(m_cols[col].FieldName));
    if (isDateFormat(format)) {
        const QDate d = readDate(v.toString().left(10));
        return d.isValid() ? d.toString(qtDateFormat(format)) : v.toString();
    }
    const NumberFormat nf = numberFormat(format);
    if (isMoney(col)) {
        const Money m = Money::fromVariant(v);
        const int decimals = nf.number ? std::min(nf.decimals, 4) : 2;
        return nf.grouped ? m.toGroupedString(decimals) : m.toString(decimals);
    }
    if (!nf.number) return v.toString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString();
    QLocale c = QLocale::c();
    if (!nf.grouped) c.setNumberOptions(QLocale::OmitGroupSeparator);
    else c.setNumberOptions({});
    return c.toString(d, 'f', nf.decimals);
}

bool VouchListModel::setText(int row, const QString& field, const QString& text)
{
    const int c = columnOf(field);
    if (c < 0 || !isDataRow(row)) return false;
    m_rows[row - 1][c] = isMoney(c) ? Money::parse(text).value_or(Money()).toVariant() : QVariant(text);
    emitRowChanged(row);
    if (m_cols[c].Sum) emitTotalsChanged();
    if (c == columnOf(kSelCol)) emit ticksChanged();
    return true;
}

bool VouchListModel::removeDataRow(int row)
{
    if (!isDataRow(row)) return false;
    beginRemoveRows({}, row - 1, row - 1);
    m_rows.removeAt(row - 1);
    endRemoveRows();
    emitTotalsChanged();
    emit ticksChanged();
    return true;
}

void VouchListModel::emitRowChanged(int row)
{
    emit dataChanged(index(row - 1, 0), index(row - 1, columnCount() - 1));
}

void VouchListModel::emitTotalsChanged()
{
    const int r = rowCount() - 1;
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

// --- ticks

void VouchListModel::setTickMode(TickMode mode)
{
    m_tickMode = mode;
    if (mode == TickMode::One) {
        const QList<int> ticked = tickedRows();
        for (int i = 1; i < ticked.size(); ++i) setTicked(ticked[i], false);
    }
}

bool VouchListModel::isTicked(int row) const { return !text(row, kSelCol).isEmpty(); }

void VouchListModel::setTicked(int row, bool on)
{
    if (!isDataRow(row)) return;
    if (on && m_tickMode == TickMode::One)
        for (int r : tickedRows())
            if (r != row) setText(r, kSelCol, QString());
    setText(row, kSelCol, on ? kTicked : QString());
}

void VouchListModel::tickAll()
{
    if (m_tickMode == TickMode::One) return;
    const int c = columnOf(kSelCol);
    for (QVariantList& r : m_rows) r[c] = kTicked;
    if (!m_rows.isEmpty()) emit dataChanged(index(0, c), index(rowCount() - 1, c));
    emit ticksChanged();
}

void VouchListModel::clearTicks()
{
    const int c = columnOf(kSelCol);
    for (QVariantList& r : m_rows) r[c] = QVariant();
    if (!m_rows.isEmpty()) emit dataChanged(index(0, c), index(rowCount() - 1, c));
    emit ticksChanged();
}

QList<int> VouchListModel::tickedRows() const
{
    QList<int> out;
    for (int r = 1; r < Rows(); ++r)
        if (isTicked(r)) out << r;
    return out;
}

Money VouchListModel::moneySum(const QString& field) const
{
    const int c = columnOf(field);
    Money sum;
    if (c < 0) return sum;
    for (const QVariantList& r : m_rows) sum += Money::fromVariant(r.value(c));
    return sum;
}

double VouchListModel::numberSum(const QString& field) const
{
    const int c = columnOf(field);
    double sum = 0;
    if (c < 0) return sum;
    for (const QVariantList& r : m_rows) sum += r.value(c).toDouble();
    return sum;
}

int VouchListModel::locate(const QString& text, int after) const
{
    const QString wanted = text.trimmed();
    const int n = int(m_rows.size());
    if (wanted.isEmpty() || n == 0) return 0;
    const int start = std::clamp(after, 0, n);
    for (int step = 1; step <= n; ++step) {
        const int row = (start + step - 1) % n + 1;
        for (int c = 0; c < m_cols.size(); ++c) {
            if (!m_cols[c].Visible || c == columnOf(kSelCol)) continue;
            if (formatted(c, m_rows[row - 1].value(c)).contains(wanted, Qt::CaseInsensitive)) return row;
        }
    }
    return 0;
}

// --- printing

QString VouchListModel::printData(const QString& title, const QString& tailXml) const
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' standalone='yes'")));
    QDomElement root = doc.createElement(QStringLiteral("数据"));
    doc.appendChild(root);
    QDomElement task = doc.createElement(QStringLiteral("任务"));
    root.appendChild(task);
    task.appendChild(doc.createElement(QStringLiteral("页眉")));
    task.appendChild(textElement(doc, QStringLiteral("标题"), title));
    task.appendChild(doc.createElement(QStringLiteral("表头")));

    QList<int> shown;
    for (int c = 0; c < m_cols.size(); ++c)
        if (m_cols[c].Visible && c != columnOf(kSelCol)) shown << c;
    QDomElement body = doc.createElement(QStringLiteral("表体"));
    QDomElement head = doc.createElement(QStringLiteral("表体头"));
    for (int c : shown) head.appendChild(textElement(doc, QStringLiteral("单元"), m_cols[c].Caption));
    body.appendChild(head);
    for (int r = 1; r <= TotalsRow(); ++r) {
        QDomElement row = doc.createElement(QStringLiteral("表体行"));
        for (int c : shown) {
            QString t = formatted(c, value(r, m_cols[c].FieldName));
            if (r == TotalsRow() && c == firstShownColumn() && t.isEmpty()) t = kTotalsCaption;
            row.appendChild(textElement(doc, QStringLiteral("单元"), t));
        }
        body.appendChild(row);
    }
    task.appendChild(body);

    QDomDocument tail;
    if (!tailXml.isEmpty() && tail.setContent(tailXml) && tail.documentElement().tagName() == QStringLiteral("表尾"))
        task.appendChild(doc.importNode(tail.documentElement(), true));
    else
        task.appendChild(doc.createElement(QStringLiteral("表尾")));
    task.appendChild(textElement(doc, QStringLiteral("页脚"), QStringLiteral("第 %p 页, 共 %P 页")));
    return doc.toString(-1);
}

QString VouchListModel::printFormat(const QString& stored) const
{
    const QString trimmed = stored.trimmed();
    if (!trimmed.isEmpty()) {
        if (trimmed.startsWith(QLatin1String("<?xml")) || trimmed.startsWith(QStringLiteral("<格式")))
            return trimmed;
        return QStringLiteral("<格式>") + trimmed + QStringLiteral("</格式>");
    }
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("格式"));
    doc.appendChild(root);
    QStringList widths;
    QStringList aligns;
    for (int c = 0; c < m_cols.size(); ++c) {
        if (!m_cols[c].Visible || c == columnOf(kSelCol)) continue;
        // twips to tenths of a millimetre
        widths << QString::number(std::lround(m_cols[c].Width * 254.0 / 1440.0));
        aligns << alignWord(m_cols[c].Align);
    }
    QDomElement body = doc.createElement(QStringLiteral("表体"));
    body.setAttribute(QStringLiteral("列宽"), widths.join(QLatin1Char(',')));
    QDomElement row = doc.createElement(QStringLiteral("表体行"));
    row.setAttribute(QStringLiteral("对齐方式"), aligns.join(QLatin1Char(',')));
    body.appendChild(doc.createElement(QStringLiteral("表体头")));
    body.appendChild(row);
    root.appendChild(body);
    return doc.toString(-1);
}

// --- the Qt model: data rows first, the totals row last

int VouchListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()) + 1; }

int VouchListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_cols.size()); }

QVariant VouchListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int row = listRow(index.row());
    const int c = index.column();
    const bool tickCol = c == columnOf(kSelCol);
    switch (role) {
    case Qt::DisplayRole:
        if (tickCol) return {};
        if (row == TotalsRow() && c == firstShownColumn() && !m_cols[c].Sum) return kTotalsCaption;
        return formatted(c, value(row, m_cols[c].FieldName));
    case Qt::EditRole: return value(row, m_cols[c].FieldName);
    case Qt::CheckStateRole:
        if (!tickCol || row == TotalsRow()) return {};
        return isTicked(row) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(m_cols[c].Align));
    default: return {};
    }
}

bool VouchListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != columnOf(kSelCol)) return false;
    const int row = listRow(index.row());
    if (!isDataRow(row)) return false;
    setTicked(row, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags VouchListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == columnOf(kSelCol) && isDataRow(listRow(index.row()))) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant VouchListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_cols.size()) return {};
    if (role == Qt::DisplayRole) return m_cols[section].Caption;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    return {};
}

// --- the view

VouchList::VouchList(QWidget* parent) : QWidget(parent), m_model(new VouchListModel(this)), m_view(new QTableView(this))
{
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->horizontalHeader()->setSectionsMovable(false);

    m_locateBar = new QWidget(this);
    auto* lb = new QHBoxLayout(m_locateBar);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->addWidget(new QLabel(QStringLiteral("查找内容"), m_locateBar));
    m_locateText = new QLineEdit(m_locateBar);
    lb->addWidget(m_locateText, 1);
    auto* next = new QPushButton(QStringLiteral("下一个"), m_locateBar);
    lb->addWidget(next);
    m_locateBar->hide();
    connect(next, &QPushButton::clicked, this, [this] { locateNext(m_locateText->text()); });
    connect(m_locateText, &QLineEdit::returnPressed, this, [this] { locateNext(m_locateText->text()); });

    m_pageStrip = new QWidget(this);
    auto* ps = new QHBoxLayout(m_pageStrip);
    ps->setContentsMargins(0, 0, 0, 0);
    m_pageLabel = new QLabel(m_pageStrip);
    m_pageLabel->setObjectName(QStringLiteral("labPage"));
    ps->addWidget(m_pageLabel);
    ps->addWidget(new QLabel(QStringLiteral("页大小"), m_pageStrip));
    m_pageSize = new QLineEdit(m_pageStrip);
    m_pageSize->setObjectName(QStringLiteral("txtPageSize"));
    m_pageSize->setMaximumWidth(70);
    ps->addWidget(m_pageSize);
    ps->addWidget(new QLabel(QStringLiteral("转到页"), m_pageStrip));
    m_goTo = new QLineEdit(m_pageStrip);
    m_goTo->setObjectName(QStringLiteral("txtGoto"));
    m_goTo->setMaximumWidth(60);
    ps->addWidget(m_goTo);
    const std::tuple<const char*, const char*, void (VouchList::*)()> buttons[] = {
        {"labOk", "确定", &VouchList::goToTypedPage},     {"labFirst", "首页", &VouchList::firstPage},
        {"labPrevious", "上一页", &VouchList::previousPage}, {"labNext", "下一页", &VouchList::nextPage},
        {"labLast", "末页", &VouchList::lastPage},
    };
    for (const auto& [name, caption, slot] : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(caption), m_pageStrip);
        b->setObjectName(QLatin1String(name));
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        // Links of the strip: blue under the mouse.
        b->setStyleSheet(QStringLiteral("QPushButton:hover:enabled { color: blue; }"));
        connect(b, &QPushButton::clicked, this, slot);
        ps->addWidget(b);
        m_pageButtons << b;
    }
    connect(m_goTo, &QLineEdit::returnPressed, this, &VouchList::goToTypedPage);
    connect(m_pageSize, &QLineEdit::returnPressed, this, &VouchList::goToTypedPage);
    connect(m_goTo, &QLineEdit::editingFinished, this, [this] { checkGoToBox(); });
    connect(m_pageSize, &QLineEdit::editingFinished, this, [this] { checkPageSizeBox(); });
    ps->addStretch(1);
    m_pageStrip->hide();
    setPageInfo(1, 1, m_pageSizeValue);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_locateBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_pageStrip);

    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const int c = index.column();
        emit rowDoubleClicked(VouchListModel::listRow(index.row()),
                              c >= 0 && c < m_model->columns().size() ? m_model->columns()[c].FieldName : QString());
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) emit rowSelected(VouchListModel::listRow(current.row()));
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, &VouchList::applyColumnLayout);
}

VouchList::~VouchList() = default;

namespace {

// The nearest whole pixel, so a stored width of whole fives of twips shows
// within 5 twips of itself and never reads back as moved.
int pixelsOf(int twips)
{
    return std::max(1, (twips + VouchListModel::kTwipsPerPixel / 2) / VouchListModel::kTwipsPerPixel);
}

}  // namespace

void VouchList::setColumns(const QList<ColItem>& layout)
{
    m_model->setColumns(layout);
    applyColumnLayout();
}

void VouchList::applyColumnLayout()
{
    const QList<ColItem>& cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        m_view->setColumnHidden(c, !cols[c].Visible);
        if (cols[c].Visible) m_view->setColumnWidth(c, pixelsOf(cols[c].Width));
    }
}

int VouchList::colWidth(const QString& field) const
{
    const int c = m_model->columnOf(field);
    if (c < 0 || m_view->isColumnHidden(c)) return 0;
    return m_view->columnWidth(c) * VouchListModel::kTwipsPerPixel;
}

void VouchList::setColWidth(const QString& field, int twips)
{
    const int c = m_model->columnOf(field);
    if (c >= 0) m_view->setColumnWidth(c, pixelsOf(twips));
}

bool VouchList::widthsChanged(const QList<ColItem>& layout) const
{
    for (const ColItem& c : layout)
        if (c.Visible && m_model->columnOf(c.FieldName) >= 0 && std::abs(colWidth(c.FieldName) - c.Width) > 5) return true;
    return false;
}

void VouchList::takeWidths(QList<ColItem>& layout) const
{
    for (ColItem& c : layout)
        if (c.Visible && m_model->columnOf(c.FieldName) >= 0) c.Width = colWidth(c.FieldName);
}

int VouchList::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? VouchListModel::listRow(i.row()) : 0;
}

void VouchList::setCurrentRow(int row)
{
    if (row < 1 || row > m_model->TotalsRow()) return;
    const QModelIndex cur = m_view->currentIndex();
    m_view->setCurrentIndex(m_model->index(row - 1, cur.isValid() ? cur.column() : 0));
}

QString VouchList::currentField() const
{
    const QModelIndex i = m_view->currentIndex();
    const QList<ColItem>& cols = m_model->columns();
    return i.isValid() && i.column() < cols.size() ? cols[i.column()].FieldName : QString();
}

bool VouchList::locateBarVisible() const { return !m_locateBar->isHidden(); }

void VouchList::setLocateBarVisible(bool on)
{
    m_locateBar->setVisible(on);
    if (on) m_locateText->setFocus();
}

bool VouchList::locateNext(const QString& text)
{
    const int row = m_model->locate(text, currentRow());
    if (row == 0) return false;
    setCurrentRow(row);
    return true;
}

void VouchList::setPaged(bool paged) { m_pageStrip->setVisible(paged); }

bool VouchList::isPaged() const { return !m_pageStrip->isHidden(); }

void VouchList::setPageInfo(int page, int pageCount, int pageSize)
{
    m_pageCount = std::max(1, pageCount);
    m_page = std::clamp(page, 1, m_pageCount);
    m_pageLabel->setText(pageText());
    m_pageSizeValue = std::max(1, pageSize);
    m_pageSize->setText(QString::number(m_pageSizeValue));
    m_goTo->setText(QString::number(m_page));
    m_goTo->setStyleSheet(QString());
    // No way back from the first page, none on from the last.
    m_pageButtons[1]->setEnabled(m_page > 1);
    m_pageButtons[2]->setEnabled(m_page > 1);
    m_pageButtons[3]->setEnabled(m_page < m_pageCount);
    m_pageButtons[4]->setEnabled(m_page < m_pageCount);
}

bool VouchList::validPageSize(const QString& text, int* size)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v <= 0 || v >= 2147483647LL) return false;
    if (size) *size = int(v);
    return true;
}

bool VouchList::checkGoToBox()
{
    const QString t = m_goTo->text().trimmed();
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    const bool refused = (ok && v <= 0) || (!t.isEmpty() && (!ok || v > m_pageCount));
    m_goTo->setStyleSheet(refused ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
    if (refused) m_goTo->setFocus();
    return !refused;
}

bool VouchList::checkPageSizeBox()
{
    int size = 0;
    if (!validPageSize(m_pageSize->text(), &size)) {
        m_pageSize->setFocus();
        return false;
    }
    if (size != m_pageSizeValue) {
        m_pageSizeValue = size;
        emit pageSizeEntered(size);
    }
    return true;
}

QString VouchList::pageText() const { return QStringLiteral("第%1/%2页").arg(m_page).arg(m_pageCount); }

void VouchList::requestPage(int page)
{
    emit pageRequested(std::clamp(page, 1, m_pageCount), m_pageSizeValue);
}

void VouchList::goToTypedPage()
{
    int size = 0;
    if (validPageSize(m_pageSize->text(), &size)) m_pageSizeValue = size;
    bool ok = false;
    const int page = m_goTo->text().trimmed().toInt(&ok);
    if (m_beyond == BeyondPage::First && (!ok || page > m_pageCount || page < 1)) {
        requestPage(1);
        return;
    }
    requestPage(ok ? page : m_page);
}

print::PrintControl& VouchList::printControl()
{
    if (!m_print) {
        m_print = new print::PrintControl(this);
        m_print->SetOwner(this);
        connect(m_print, &print::PrintControl::formatChanged, this, [this](const QString& a, const QString& b) {
            m_storedFormat = a + b;
            emit printFormatChanged(a + b);
        });
    }
    return *m_print;
}

bool VouchList::preparePrint()
{
    if (!printControl().SetDataStyleXML(m_model->printData(m_title, m_tail), false, m_model->printFormat(m_storedFormat),
                                        false, QStringLiteral("Default")))
        throw Error(50211, QStringLiteral("VouchList"), QStringLiteral("打印格式不是有效的XML"));
    return true;
}

void VouchList::print()
{
    preparePrint();
    m_print->DoPrint();
}

void VouchList::preview()
{
    preparePrint();
    m_print->PrintPreview();
}

int VouchList::output()
{
    preparePrint();
    int answer = 0;
    m_print->ExportToFile(answer);
    return answer;
}

}  // namespace arap
