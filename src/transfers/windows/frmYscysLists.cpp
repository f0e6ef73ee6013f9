// The two lists of the advance transfer: their layout, filling, selection
// and sort, and the find that fills each.
#include "transfers/windows/frmYscys.h"

#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/ui/VouchList.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/WindowHelpers.h"
#include "transfers/OpenVouchQuery.h"
#include "transfers/windows/TransferWindowKit.h"
#include "transfers/windows/YscysWindowKit.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace arap {

namespace {

// The stored header formats of the two lists.
const QString kPreFormat = QStringLiteral(
    "^  结算单号  |^ 日    期 |^ 结算方式 |^ 订单号 |^ 合同号 |^ 合同名称 |^  金    额 |^  余    额  |^  转账金额  |");
// Captions are split at the bars and matched by position to fieldsOf(Documents), 13 on both sides,
// so a column added here also needs its field and its width. The advances' format ends in a bar,
// which yields an empty tenth caption for the hidden ID.
const QString kDocFormat = QStringLiteral(
    "主号|子号|^ 单据类型 |^ 单据编号 |^ 单据日期  |^  到期日期  |^ 产品名称 |^ 订单号 |^ 合同号 |^ 合同名称 |^  金    额  |^  余    额  |^  转账金额 ");

}  // namespace

// Builds the columns from three parallel lists: captions, field names and widths. Widths are read
// by plain index, so there must be at least as many as fields; a caption that is lacking just
// comes out empty. The cell check and the row colour are hooked in here as callbacks into the
// window.
void frmYscys::layOutGrid(YscysList list)
{
    const bool pre = list == YscysList::Advances;
    const QStringList captions = (pre ? kPreFormat : kDocFormat).split(QLatin1Char('|'));
    const QStringList& fields = fieldsOf(list);
    // Widths in twips; 0 hides (the advance's ID, the documents' keys and,
    // by document, the product).
    const QList<int> widths = pre ? QList<int>{1300, 1500, 1100, 1100, 1100, 1400, 1300, 1300, 1300, 0}
                                  : QList<int>{0, 0, 1100, 1300, 1500, 1500, level() == 3 ? 1400 : 0, 1100, 1100,
                                               1400, 1300, 1300, 1300};
    QList<ColItem> cols;
    // The model's selection column comes first but stays hidden, as rows are chosen here by their
    // amount. It shifts the others by one: field c sits at position c + 1.
    ColItem tick;
    tick.FieldName = VouchListModel::kSelCol;
    tick.Visible = false;
    tick.Width = 0;
    cols << tick;
    for (int c = 0; c < fields.size(); ++c) {
        ColItem i;
        i.FieldName = fields[c];
        QString caption = captions.value(c);
        // The leading caret is a layout mark, not text: "^ 订单号 " becomes "订单号".
        if (caption.startsWith(QLatin1Char('^'))) caption = caption.mid(1);
        i.Caption = caption.trimmed();
        i.Width = widths[c];
        i.Visible = widths[c] > 0;
        i.Align = YscysGrid::isNumberColumn(list, c) ? 1 : 0;
        i.Pos = c + 1;
        cols << i;
    }
    VouchList& grid = Grid(list);
    grid.setColumns(cols);
    VouchListModel& m = grid.model();
    m.setEditMode(true);
    VouchListModel::ColumnEditor e = VouchListModel::ColumnEditor::number(2);
    e.maxBytes = 16;
    // Only the transfer amount gets an editor.
    m.setColumnEditor(fields[YscysGrid::amountColumn(list)], e);
    m.setCellCheck([this, list](int row, const QString& f, QString& text) { return checkCell(list, row, f, text); });
    // The flags are read at each call, so a find in the other direction recolours the list without
    // a new layout. The documents have a flag of their own and keep the colour of their own find
    // when the advances are listed again. The row number is ignored: a list is red as a whole or
    // not at all.
    m.setRowForeground([this, pre](int) -> QVariant {
        const bool red = pre ? !bNormalDir : m_docsRed;
        if (!red) return {};
        return QColor(255, 0, 0);
    });
}

// Rebuilds the whole list from the window's rows. Row i of the data becomes model row i + 1, and
// one extra record follows for the totals. With 3 rows, model rows 1 to 3 are data and row 4 holds
// the totals; checkCell, RowDoubleClick and showAmounts rely on this numbering.
void frmYscys::fillGrid(YscysList list)
{
    const YscysGrid& g = rows(list);
    const QStringList& fields = fieldsOf(list);
    const int n = int(fields.size());
    QList<QVariantList> data;
    for (int r = 0; r < int(g.rows.size()); ++r) {
        QVariantList cells;
        for (int c = 0; c < n; ++c) cells << g.cell(r, c);
        data << cells;
    }
    // Without rows this record stays blank, so an empty list still shows one line.
    QVariantList last;
    for (int c = 0; c < n; ++c) last << QString();
    if (g.hasRows()) {
        // The label goes into the first visible column: 0 for advances, 2 for documents, whose two
        // key columns are hidden.
        last[list == YscysList::Advances ? 0 : 2] = kYscysTotal;
        last[YscysGrid::balanceColumn(list)] = g.balanceTotal().toGroupedString(2);
        last[YscysGrid::amountColumn(list)] = g.amountTotal().toGroupedString(2);
    }
    data << last;
    VouchListModel& m = Grid(list).model();
    m.setAppendMode(false);
    m.bind(RecordSet(fields, data));
    const QString amount = fields[YscysGrid::amountColumn(list)];
    for (int row = 1; row < m.Rows(); ++row) {
        const int i = row - 1;
        const bool data = i < int(g.rows.size());
        // Documents: a negative balance takes no entry (its amount follows
        // the document's positive lines).
        const bool locked = !data || (list == YscysList::Documents && g.rows[size_t(i)].balance < Money());
        // Locks are set again after each bind, because a sort or a new find puts other rows at the
        // same positions. The totals line, or the blank line of an empty list, is locked too.
        m.setCellLocked(row, amount, locked);
    }
    // The list's own totals row is not shown: the window keeps its own.
    QTableView* view = Grid(list).view();
    // Every other row is shown again first; otherwise the row hidden for a shorter list could stay
    // hidden once the list has grown.
    for (int i = 0; i < m.rowCount() - 1; ++i) view->setRowHidden(i, false);
    view->setRowHidden(m.rowCount() - 1, true);
    view->viewport()->update();
}

// Rewrites only the amount cells and their total, without binding again. The model must already
// hold these same rows in this order, as fillGrid leaves them.
void frmYscys::showAmounts(YscysList list)
{
    const YscysGrid& g = rows(list);
    VouchListModel& m = Grid(list).model();
    const QString amount = fieldOf(list, YscysGrid::amountColumn(list));
    for (int i = 0; i < int(g.rows.size()); ++i) m.setText(i + 1, amount, AmountCellText(g.rows[size_t(i)].amount));
    if (g.hasRows()) m.setText(int(g.rows.size()) + 1, amount, g.amountTotal().toGroupedString(2));
}

void frmYscys::emptyGrid(YscysList list)
{
    (list == YscysList::Advances ? m_pre : m_docs).rows.clear();
    fillGrid(list);
    enableSelection(list, false);
}

void frmYscys::enableSelection(YscysList list, bool on)
{
    const bool pre = list == YscysList::Advances;
    (pre ? cmdAllPre : cmdAllAR)->setEnabled(on);
    (pre ? cmdNoPre : cmdNoAR)->setEnabled(on);
}

// Uses the level kept with the listed documents, not the current level(), so the offset fits the
// rows on screen. Advances are never offset.
bool frmYscys::offsetLines(YscysList list) const { return list == YscysList::Documents && m_docs.level == 3; }

// The model's check for a typed cell: true accepts the entry, and text then carries what the cell
// is to show. Other columns, the header and the totals line return false without a message.
bool frmYscys::checkCell(YscysList list, int row, const QString& field, QString& text)
{
    YscysGrid& g = list == YscysList::Advances ? m_pre : m_docs;
    const QString amount = fieldOf(list, YscysGrid::amountColumn(list));
    if (field.compare(amount, Qt::CaseInsensitive) != 0 || row < 1 || row > int(g.rows.size())) return false;
    const TransferAnswer a = EnterTransferAmount(g.rows, row - 1, text, offsetLines(list), 48);
    if (!a.ok) {
        Label13->setText(kFailure);
        if (!a.text.isEmpty()) SysMsgBox(a.text, a.flags);
        Grid(list).setFocus();
        return false;
    }
    // The cell shows the amount as stored in the row, not the text as typed.
    text = AmountCellText(g.rows[size_t(row - 1)].amount);
    // All amounts are written again, not just this one, since an entry can move the offset on a
    // document's negative lines and always affects the total.
    showAmounts(list);
    if (list == YscysList::Advances) Label13->setText(kSuccess);
    // The entry ends away from the amount column.
    const QString away = fieldOf(list, list == YscysList::Advances ? 1 : 2);
    // Moving the cell at once would interfere with the edit still being ended, so the move waits
    // for the event loop. With the window as context, the call is dropped if the window is gone by
    // then.
    QTimer::singleShot(0, this, [this, list, row, away] { Grid(list).setCurrentCell(row, away); });
    return true;
}

// A double-click in the amount column is left to the editor; elsewhere on a data row it toggles
// the transfer amount. The amounts are redrawn before a refusal is shown, so the list behind the
// message matches the rows.
void frmYscys::RowDoubleClick(YscysList list, int row, const QString& field)
{
    YscysGrid& g = list == YscysList::Advances ? m_pre : m_docs;
    const QString amount = fieldOf(list, YscysGrid::amountColumn(list));
    if (field.compare(amount, Qt::CaseInsensitive) == 0 || row < 1 || row > int(g.rows.size())) return;
    const TransferAnswer a = ToggleTransferAmount(g.rows, row - 1, offsetLines(list), 48);
    showAmounts(list);
    if (!a.ok && !a.text.isEmpty()) SysMsgBox(a.text, a.flags);
}

void frmYscys::AllClick(YscysList list)
{
    // An open entry is ended first, and if that fails nothing is selected, so a half-typed amount
    // cannot land on top of the new ones.
    if (!Grid(list).endEdit()) return;
    YscysGrid& g = list == YscysList::Advances ? m_pre : m_docs;
    // Every balance as it stands, negative ones too, without the offset.
    for (YscysRow& r : g.rows) r.amount = r.balance;
    showAmounts(list);
}

void frmYscys::NoClick(YscysList list)
{
    if (!Grid(list).endEdit()) return;
    ClearTransferAmounts((list == YscysList::Advances ? m_pre : m_docs).rows);
    showAmounts(list);
}

// The flag belongs to the list, not to the column: it starts false, and each click on a known
// column inverts it, even when the list is empty or another column was sorted before.
void frmYscys::HeaderClick(YscysList list, const QString& field)
{
    const int column = fieldsOf(list).indexOf(field);
    if (column < 0) return;
    bool& flag = list == YscysList::Advances ? m_sort1 : m_sort2;
    // Relies on Advances having the value 1, because sort takes any other index as the documents.
    sort(int(list), flag, column);
    flag = !flag;
}

void frmYscys::sort(int index, bool isUp, int column)
{
    const YscysList list = index == 1 ? YscysList::Advances : YscysList::Documents;
    YscysGrid& g = list == YscysList::Advances ? m_pre : m_docs;
    if (!g.hasRows()) return;
    // The stored rows themselves are reordered, so entered amounts move with their rows and list
    // positions still match the data; fillGrid then sets the locks for the new order.
    SortYscysRows(g, column, isUp);
    fillGrid(list);
}

QString frmYscys::partnerCode(const QString& text) const
{
    return ArchiveCodeOf(m_side == Side::AP ? PubSvc::Archive::Vendor : PubSvc::Archive::Customer, text);
}

// The date of a list: the login date when blank; inside the login year,
// not before the start month, not in a closed month, not after the login
// date. Every refusal comes before any lock.
bool frmYscys::checkListDate(QDate& date)
{
    const Session s = CurrentSession();
    // The default is written into the box, so the user sees the date the list was made with.
    if (boxText(Edit1).isEmpty()) Edit1->setText(CheckDateText(s.loginDate.toString(QStringLiteral("yyyy-MM-dd")), false));
    const std::optional<QDate> d = DateOfBox(Edit1);
    if (!d || !d->isValid()) return refuse(Edit1, QStringLiteral("日期非法"));
    date = *d;
    TransferDateWords words;
    words.afterLogin = QStringLiteral("转账日期大于本会计日");
    TransferAnswer a = CheckTransferDate(s, date, words, QStringLiteral("Edit1"));
    a.flags = 48;
    // The refusal is recognised by its wording, so the comparison must use the same words object
    // that was passed to the check. This one case names no box to focus.
    if (a.text == words.afterLogin) a.focus.clear();
    return showAnswer(a);
}

// Checks run from cheap to binding: date, partner, lock, and only then the query. The result goes
// into a local grid that replaces m_pre only when it has rows; an empty or failed query clears the
// list instead.
void frmYscys::FindPreClick()
{
    QDate date;
    if (!checkListDate(date)) return;
    const Session s = CurrentSession();
    const bool ap = m_side == Side::AP;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out. Qt stacks override cursors, so each set needs exactly
    // one restore.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (boxText(Edit2[0]).isEmpty()) {
        refuse(nullptr, ap ? QStringLiteral("请您选择输入供应商") : QStringLiteral("请您选择输入客户"));
        return;
    }
    const QString code = partnerCode(boxText(Edit2[0]));
    // The lock is taken before the query, so the balances are read while the partner is held. Both
    // finds share this one lock and its remembered text.
    if (!LockListedPartner(m_lock, sLockDw, Edit2[0], code, windowTitle(), 48)) return;
    if (Combo1->currentText().trimmed().isEmpty() && Combo1->count() > 0) {
        Combo1->setCurrentIndex(0);
        CurrencyClick(true);
    }
    YscysFilter f;
    f.side = m_side;
    // Only the second entry means the reverse direction; no choice at all counts as normal.
    f.normal = cmbType->currentIndex() != 1;
    f.partner = code;
    f.deptFrom = ArchiveCodeOf(PubSvc::Archive::Department, boxText(Edit2[1]));
    f.deptTo = ArchiveCodeOf(PubSvc::Archive::Department, boxText(EdtDeptPre));
    f.personFrom = ArchiveCodeOf(PubSvc::Archive::Person, boxText(Edit2[2]));
    f.personTo = ArchiveCodeOf(PubSvc::Archive::Person, boxText(EdtPsnPre));
    f.currency = Combo1->currentText().trimmed();
    f.date = date;
    f.orderNo = boxText(txtOrderNo1);
    f.contract = boxText(txtContractID1);
    RecordSet rs;
    // A query that fails yields no rows.
    YscysGrid found;
    if (Guarded(windowTitle(), [&] { rs = GetOpenVouchRst(s, YscysAdvanceCondition(f), QString(), kYscysAdvanceMask); }))
        found.load(rs, YscysList::Advances, level());
    const QString none = ap ? QStringLiteral("未找到符合要求的预付款") : QStringLiteral("未找到符合要求的预收款");
    if (!found.hasRows()) {
        emptyGrid(YscysList::Advances);
        // Receipts of the ordinary kind are no advances: name their road.
        bool ordinary = false;
        // If this lookup fails, ordinary stays false and the message ends after its first
        // sentence.
        Guarded(windowTitle(), [&] { ordinary = YscysOpenNonAdvanceReceipts(s, f); });
        const QString next =
            !ordinary ? QString()
            : ap ? QStringLiteral("\n该供应商未核销的付款单款项类型为“应付款”，不是预付款，不能在此冲销；"
                                  "请在 日常处理 ▸ 核销处理 ▸ 手工核销 中用这些付款单核销应付单据。")
                 : QStringLiteral("\n该客户未核销的收款单款项类型为“应收款”，不是预收款，不能在此冲销；"
                                  "请在 日常处理 ▸ 核销处理 ▸ 手工核销 中用这些收款单核销应收单据。");
        // The wait cursor is lifted while the message is open, then set again so that the guard's
        // restore still has its partner.
        QApplication::restoreOverrideCursor();
        SysMsgBox(none + next, 48);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    // Set before fillGrid, whose row colour reads it. It changes only when advances were found,
    // and FindArClick takes its direction from it.
    bNormalDir = f.normal;
    m_pre = std::move(found);
    fillGrid(YscysList::Advances);
    enableSelection(YscysList::Advances, true);
    // The labels keep the partner and currency of the listed rows, as the boxes can be edited
    // afterwards.
    lblCust1->setText(Edit2[0]->text());
    lblMoney1->setText(Combo1->currentText());
}

// Follows the same path as FindPreClick, but an empty result just clears the list, with no
// message.
void frmYscys::FindArClick()
{
    QDate date;
    if (!checkListDate(date)) return;
    const Session s = CurrentSession();
    const bool ap = m_side == Side::AP;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (boxText(edtCust2).isEmpty()) {
        refuse(nullptr, ap ? QStringLiteral("请您先选择输入供应商名称") : QStringLiteral("请您先选择输入客户名称"));
        return;
    }
    if (cmbMoney2->currentText().trimmed().isEmpty() && cmbMoney2->count() > 0) {
        cmbMoney2->setCurrentIndex(0);
        CurrencyClick(false);
    }
    YscysFilter f;
    f.side = m_side;
    // The direction comes from the last advances found, not from cmbType: if those were listed
    // with its second entry, bNormalDir is false and the documents are searched in reverse and
    // shown red.
    f.normal = bNormalDir;
    f.partner = partnerCode(boxText(edtCust2));
    f.deptFrom = ArchiveCodeOf(PubSvc::Archive::Department, boxText(Edit3[1]));
    f.deptTo = ArchiveCodeOf(PubSvc::Archive::Department, boxText(EdtDeptAr));
    f.personFrom = ArchiveCodeOf(PubSvc::Archive::Person, boxText(Edit3[2]));
    f.personTo = ArchiveCodeOf(PubSvc::Archive::Person, boxText(EdtPsnAr));
    f.currency = cmbMoney2->currentText().trimmed();
    f.date = date;
    f.orderNo = boxText(txtOrderNo2);
    f.contract = boxText(txtContractID2);
    if (!LockListedPartner(m_lock, sLockDw, edtCust2, f.partner, windowTitle(), 48)) return;
    m_docsRed = !bNormalDir;
    RecordSet rs;
    YscysGrid found;
    if (Guarded(windowTitle(), [&] { rs = GetOpenVouchRst(s, YscysDocumentCondition(f), m_sysId, kYscysDocumentMask); }))
        found.load(rs, YscysList::Documents, level());
    if (!found.hasRows()) {
        emptyGrid(YscysList::Documents);
        return;
    }
    // The whole grid is taken over, level included, before fillGrid and later entries use it.
    m_docs = std::move(found);
    fillGrid(YscysList::Documents);
    lblMoney2->setText(cmbMoney2->currentText());
    lblCust2->setText(edtCust2->text());
    enableSelection(YscysList::Documents, true);
}

}  // namespace arap
