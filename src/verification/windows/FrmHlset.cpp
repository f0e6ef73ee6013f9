/*
 * Edits a table of exchange rates, one row per currency, with a rate to a chosen middle currency
 * and a rate to the local one. Start selects the remembered middle currency and LoadRateGrid
 * builds the rows, lays the stored rates over them and lets FillDefaultRates complete the rest.
 * checkCell corrects each typed rate and keeps the two columns in step; Sure checks all rows
 * again, saves them and sets bOk for the caller. cJSDExchName and iJSDExchRate are read while the
 * rows are filled, so they must be set before Start.
 */
#include "verification/windows/FrmHlset.h"

#include "platform/db/Error.h"
#include "platform/docsvc/DocFields.h"
#include "platform/text/AmountText.h"
#include "platform/ui/VouchList.h"
#include "shell/CurrentSession.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/WindowHelpers.h"
#include "verification/MidExch.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

namespace arap {

namespace {

const QString kCurrency = QStringLiteral("cExch_Name");
const QString kToMiddle = QStringLiteral("iMidExchRate");
const QString kToLocal = QStringLiteral("iExchRate");
const QString kMidExchKey = QStringLiteral("Options/cMidExch");

}  // namespace

// With nothing stored yet the local currency serves as the middle one, and both rate columns then
// carry the same values.
QString MidExchSetting(const QString& localCurrency)
{
    const QString middle = OpenUserSettings()->value(kMidExchKey).toString();
    return middle.isEmpty() ? localCurrency : middle;
}

void KeepMidExch(const QString& middle) { OpenUserSettings()->setValue(kMidExchKey, middle); }

FrmHlset::FrmHlset(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmHlset"));
    setWindowTitle(QStringLiteral("对应币种汇率"));
    setModal(true);
    auto* title = new QLabel(QStringLiteral("对应中间币种的汇率表"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    title->setFont(font);
    CombMid = new QComboBox(this);
    CombMid->setObjectName(QStringLiteral("CombMid"));
    txtError = new QLineEdit(this);
    txtError->setObjectName(QStringLiteral("txtError"));
    txtError->setAlignment(Qt::AlignRight);

    m_grid = new VouchList(this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    QList<ColItem> layout;
    const struct {
        const QString& field;
        const char* caption;
        int width;
    } cols[] = {{kCurrency, "币种", 1230}, {kToMiddle, "对应中间币种汇率", 1500}, {kToLocal, "对应本位币汇率", 1500}};
    // The plan's widths cut the captions in the grid's font: each column is
    // at least as wide as its caption.
    const QFontMetrics fm = m_grid->view()->horizontalHeader()->fontMetrics();
    int pos = 1;
    for (const auto& c : cols) {
        ColItem item;
        item.FieldName = c.field;
        item.Caption = QString::fromUtf8(c.caption);
        // Widths are in twips while the font is measured in pixels, hence the factor. The 16
        // pixels are room around the text: a caption 90 pixels wide asks for 106 pixels, and the
        // larger of that and the planned width wins.
        item.Width = std::max(c.width, (fm.horizontalAdvance(item.Caption) + 16) * VouchListModel::kTwipsPerPixel);
        item.Align = c.field == kCurrency ? 0 : 1;
        item.Pos = pos++;
        layout << item;
    }
    ColItem tick;
    tick.FieldName = VouchListModel::kSelCol;
    tick.Visible = false;
    tick.Width = 0;
    layout.prepend(tick);
    m_grid->setColumns(layout);
    VouchListModel& m = m_grid->model();
    for (const QString& f : {kToMiddle, kToLocal}) {
        m.setColumnEditor(f, VouchListModel::ColumnEditor::number(8, false));
        m.setColFormat(f, QStringLiteral("@"));  // shown as typed
    }
    m.setEditMode(true);
    // The text is passed by reference, so checkCell can replace what was typed as well as refuse
    // it.
    m.setCellCheck([this](int row, const QString& f, QString& text) { return checkCell(row, f, text); });
    SetGridStyle(m_grid);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, [this] { Sure(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        bOk = false;
        reject();
    });

    auto* box = new QGridLayout(this);
    box->addWidget(title, 0, 0, 1, 4, Qt::AlignHCenter);
    box->addWidget(new QLabel(QStringLiteral("中间币种："), this), 1, 0);
    box->addWidget(CombMid, 1, 1);
    box->addWidget(new QLabel(QStringLiteral("允许误差："), this), 1, 2);
    box->addWidget(txtError, 1, 3);
    box->addWidget(m_grid, 2, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    box->addLayout(buttons, 3, 0, 1, 4);
    setFixedSize(460, 340);
    // Connected last, when the grid has its columns and editors, because a change of the middle
    // currency reloads the grid at once.
    connect(CombMid, &QComboBox::currentIndexChanged, this, [this] { LoadRateGrid(); });
}

void FrmHlset::Start()
{
    const Session s = CurrentSession();
    m_local = s.localCurrency;
    const QString middle = MidExchSetting(m_local);
    QStringList names;
    for (const QString& n : ExchComboEntries(false))
        if (!names.contains(n)) names << n;
    // Blocks the signal for the whole of Start, so filling the list does not load the grid for
    // passing selections; LoadRateGrid is called once by hand instead.
    const QSignalBlocker quiet(CombMid);
    CombMid->clear();
    CombMid->addItems(names);
    // Adding items to an empty combo box selects the first one. Clearing that means a remembered
    // currency missing from the list leaves nothing selected and the grid unloaded until the user
    // picks one.
    CombMid->setCurrentIndex(-1);
    const int at = CombMid->findText(middle);
    if (at < 0) return;
    CombMid->setCurrentIndex(at);
    LoadRateGrid();
}

// Data rows start at 1, so 0 is free to mean not found.
int FrmHlset::rowOf(const QString& currency) const
{
    const VouchListModel& m = m_grid->model();
    for (int r = 1; r < m.Rows(); ++r)
        if (m.text(r, kCurrency) == currency) return r;
    return 0;
}

void FrmHlset::LoadRateGrid()
{
    const Session s = CurrentSession();
    const QString middle = CombMid->currentText();
    QStringList names;
    for (const QString& n : ExchComboEntries(false))
        if (!names.contains(n)) names << n;
    QList<QVariantList> data;
    for (const QString& n : names) data << QVariantList{n, QVariant(), QVariant()};
    VouchListModel& m = m_grid->model();
    // Binding fresh rows drops whatever was typed for the previous middle currency.
    m.bind(RecordSet({kCurrency, kToMiddle, kToLocal}, data));
    // One row per currency: the list's totals row means nothing here.
    m_grid->view()->setRowHidden(m.rowCount() - 1, true);
    // Stays empty if reading fails: after the message the loop does nothing and the grid still
    // gets its default rates.
    MidExchRows table;
    try {
        table = ReadMidExch(s, middle);
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Critical);
    }
    for (const MidExchRow& r : table.rows) {
        const int row = rowOf(r.currency);
        // A stored rate whose currency is no longer in the list has no row and is passed over.
        if (!row) continue;
        m.setText(row, kToMiddle, rateText(r.toMiddle));
        m.setText(row, kToLocal, rateText(r.toLocal));
        // Fills an empty box only, so a tolerance already there survives a change of the middle
        // currency.
        if (txtError->text().trimmed().isEmpty()) txtError->setText(table.tolerance.toGroupedString(2));
    }
    FillDefaultRates();
}

// The order of steps matters. The settlement rate replaces even a stored one, empty local rates
// are filled next, and only then is the local rate copied to the middle column. The middle
// currency's own rate of 1 comes last, so no copy can overwrite it.
void FrmHlset::FillDefaultRates()
{
    const Session s = CurrentSession();
    if (iJSDExchRate == 0) iJSDExchRate = 1;
    const QString middle = CombMid->currentText();
    const QString date = s.loginDate.toString(QStringLiteral("yyyy-MM-dd"));
    VouchListModel& m = m_grid->model();
    for (int r = 1; r < m.Rows(); ++r) {
        const QString currency = m.text(r, kCurrency);
        if (currency == cJSDExchName) m.setText(r, kToLocal, rateText(iJSDExchRate));
        if (m.text(r, kToLocal).isEmpty()) {
            double rate = 1;
            if (currency != m_local) {
                try {
                    rate = currentRate(s, currency, date);
                } catch (const Error&) {
                    // A failed lookup counts as 0, which is blanked below. The cell then shows as
                    // missing and the other currencies are still filled.
                    rate = 0;
                }
            }
            m.setText(r, kToLocal, rateText(rate));
        }
        if (readNumber(m.text(r, kToLocal)).value_or(0) == 0) m.setText(r, kToLocal, QString());
        // With the local currency as middle, both columns mean the same rate: 7.2 to local is also
        // 7.2 to middle.
        if (middle == m_local) m.setText(r, kToMiddle, m.text(r, kToLocal));
        if (currency == middle) m.setText(r, kToMiddle, QStringLiteral("1"));
    }
}

bool FrmHlset::checkCell(int row, const QString& field, QString& text)
{
    VouchListModel& m = m_grid->model();
    if (!m.isDataRow(row)) return false;
    const auto typed = readNumber(plainNumberText(text));
    if (!typed) return false;
    // A typed rate outside the rule stays in the cell, refused.
    if (!text.trimmed().isEmpty() && *typed != 0) {
        // Zero and blank text skip this rule; Sure turns a zero away when saving.
        if (const QString why = RateRefusal(*typed); !why.isEmpty()) {
            SysMsgBox(why, mb::Information);
            return false;
        }
    }
    if (!text.trimmed().isEmpty()) text = rateText(*typed);
    const QString currency = m.text(row, kCurrency);
    const QString middle = CombMid->currentText();
    const bool toLocal = field.compare(kToLocal, Qt::CaseInsensitive) == 0;
    // The settlement document's own rate stands for its currency.
    if (currency == cJSDExchName && (toLocal || middle == m_local)) text = rateText(iJSDExchRate == 0 ? 1 : iJSDExchRate);
    // A currency's rate to itself is 1 whatever was typed, even over the settlement rate set just
    // above. Otherwise, with the local currency as middle, the accepted text goes into the other
    // column too: 7.2 typed under kToMiddle also lands in kToLocal.
    if ((!toLocal && currency == middle) || (toLocal && currency == m_local)) text = QStringLiteral("1");
    else if (middle == m_local) m.setText(row, toLocal ? kToMiddle : kToLocal, text);
    return true;
}

bool FrmHlset::Sure()
{
    // Closes an open cell editor first, so the rows read below include the last entry; if that
    // fails, nothing is saved.
    if (!m_grid->endEdit()) return false;
    const VouchListModel& m = m_grid->model();
    std::vector<MidExchRow> rows;
    for (int r = 1; r < m.Rows(); ++r) {
        const QString mid = m.text(r, kToMiddle).trimmed();
        const QString local = m.text(r, kToLocal).trimmed();
        // Both rates blank means the currency is not used and is left out of the saved rows. One
        // blank alone is refused.
        if (mid.isEmpty() && local.isEmpty()) continue;
        if (local.isEmpty()) {
            SysMsgBox(QStringLiteral("对应本位币汇率没有设置!"), mb::Critical);
            return false;
        }
        if (mid.isEmpty()) {
            SysMsgBox(QStringLiteral("对应中间币种汇率没有设置!"), mb::Critical);
            return false;
        }
        // Text that cannot be read becomes 0 and is caught by the zero test below.
        const double toMiddle = readNumber(plainNumberText(mid)).value_or(0);
        const double toLocal = readNumber(plainNumberText(local)).value_or(0);
        if (toMiddle == 0 || toLocal == 0) {
            SysMsgBox(QStringLiteral("汇率不能为0!"), mb::Critical);
            return false;
        }
        // Repeats the rule of checkCell, because stored and default rates were put in the grid
        // without being typed.
        for (const double rate : {toMiddle, toLocal})
            if (const QString why = RateRefusal(rate); !why.isEmpty()) {
                SysMsgBox(why, mb::Information);
                return false;
            }
        rows.push_back({m.text(r, kCurrency), toMiddle, toLocal});
    }
    const QString middle = CombMid->currentText();
    // A blank or unreadable tolerance does not stop the save; a default Money is stored in its
    // place.
    const Money tolerance = readAmount(plainNumberText(txtError->text())).value_or(Money());
    try {
        SaveMidExch(CurrentSession(), middle, rows, tolerance);
    } catch (const std::exception& e) {
        // An Error supplies its own description, other exceptions their what() text. The window
        // stays open with the entries, so the user can try again.
        const auto* err = dynamic_cast<const Error*>(&e);
        SysMsgBox(err ? err->description() : QString::fromUtf8(e.what()), mb::Critical);
        return false;
    }
    // Remembered only after the save succeeded, so a failed one leaves the earlier choice for the
    // next Start. bOk is set before accept() closes the dialog, ready for the caller to read.
    KeepMidExch(middle);
    bOk = true;
    accept();
    return true;
}

}  // namespace arap
