/*
 * Lets the user spread an endorsement's amount over the endorsee's open payables and posts the
 * endorsement with those offsets. The constructor fills the grid from the hand-over shared with
 * the endorsement window; each committed amount or double-click nets the returned lines of the
 * same document and refreshes the total row. OkClick() reads the grid back, compares the sum with
 * the endorsed amount, posts, and leaves the result in the hand-over's outcome. The lock and claim
 * in the hand-over are given back when the window ends, so the hand-over must outlive the window.
 */
#include "notes/windows/frmBackAP.h"

#include "notes/windows/NoteRegister.h"
#include "notes/windows/frmPJBack.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Session.h"
#include "shell/CurrentSession.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/Vouchers.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace arap {

namespace {

// The values are also the indexes into the heading, width and alignment arrays in fill(), so a new
// column needs an entry at the same position in all three.
enum : int { kColMain, kColSub, kColType, kColNumber, kColDate, kColProduct, kColBalance, kColAmount, kCols };
constexpr int kLeft = 1;
constexpr int kCentre = 4;
constexpr int kRight = 7;
const QString kDay = QStringLiteral("yyyy-MM-dd");
const QString kTotalCaption = QStringLiteral("合    计");

// Text that cannot be read as an amount counts as zero. Where blank and zero differ, callers test
// blank() first, and checkEntry() calls NoteAmountText() itself so that it can refuse such text.
Money money(const QString& text) { return NoteAmountText(text).value_or(Money()); }
bool blank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

frmBackAP::frmBackAP(EndorsementHandOver& handOver, NoteRegister* reg, QWidget* parent)
    : QDialog(parent), m_handOver(handOver), m_register(reg)
{
    setObjectName(QStringLiteral("frmBackAP"));
    setWindowTitle(QStringLiteral("冲销应付账款"));
    setWindowIcon(ModuleIcon(QStringLiteral("AR")));
    const bool ap = HasCurrentSession() && CurrentSession().isAp();
    setProperty("HelpContextID", ap ? 35004001 : 34004001);
    SuperGrid1 = new SuperGridView(this);
    SuperGrid1->setObjectName(QStringLiteral("SuperGrid1"));
    // An item view gets its mouse events on the viewport; a filter on the view itself would not
    // see the double-clicks.
    SuperGrid1->viewport()->installEventFilter(this);
    Label1 = new QLabel(QString::number(handOver.payables.level), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setVisible(false);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Push buttons in a dialog are auto-default, so Enter pressed while working in the grid could
    // otherwise click one of them.
    for (QPushButton* b : {cmdOK, cmdCancel}) b->setAutoDefault(false);
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(cmdOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SuperGrid1, 1);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    resize(640, 320);

    SuperGrid& g = grid();
    // checkEntry() answers through the cancel reference, so it has to run before the emitting call
    // returns; a queued connection would answer too late.
    connect(&g, &SuperGrid::validateCell, this,
            [this](const QString& text, bool& cancel, int row, int col) { checkEntry(text, cancel, row, col); },
            Qt::DirectConnection);
    connect(&g, &SuperGrid::cellCommitted, this, [this](int row, int col) {
        if (col != kColAmount || row < 1 || row > dataRows()) return;
        const QString t = cell(row, kColAmount);
        // A blank stays blank instead of becoming 0.00, because blank marks a row that takes no
        // part in the offset. Netting and the total follow in this order, since netDocument() may
        // change amounts that total() adds up.
        grid().setTextMatrix(row, kColAmount, blank(t) ? QString() : money(t).toGroupedString(2));
        netDocument(row);
        total();
    });
    fill();
    SetGridStyle(SuperGrid1);
}

// Covers a window destroyed without passing through done(); after done() there is nothing left to
// give back.
frmBackAP::~frmBackAP() { m_handOver.release(); }

SuperGrid& frmBackAP::grid() const { return SuperGrid1->grid(); }

QString frmBackAP::cell(int row, int col) const { return grid().TextMatrix(row, col); }

// The heading row and the total row are taken off, so data rows run from 1 to dataRows().
int frmBackAP::dataRows() const { return grid().Rows() - 2; }

void frmBackAP::fill()
{
    SuperGrid& g = grid();
    GridSheet& sheet = g.sheet();
    sheet.setTypeName(GridSheet::kSuperGrid);
    sheet.setFixedRows(1);
    sheet.setFixedCols(0);
    const bool byLine = m_handOver.payables.byLine();
    const QList<EndorseePayable>& rows = m_handOver.payables.rows;
    g.setCols(kCols);
    // Three payables give five rows: the heading in 0, data in 1 to 3 and the total in 4. Payable
    // i sits in row i + 1, and OkClick() goes back from row to record by that rule, so the rows
    // must not be reordered.
    g.setRows(int(rows.size()) + 2);
    const char* heads[kCols] = {"主号", "子号", "单据类型", "单据编号", "单据日期", "产品名称", "余    额", "冲销金额"};
    // Columns of width 0 still hold text: OkClick() reads the sub id from one of them. The product
    // column gets a width only when payables are kept by line.
    const int widths[kCols] = {0, 0, 1200, 1200, 1000, byLine ? 1000 : 0, 1600, 1600};
    const int aligns[kCols] = {kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kRight, kRight};
    for (int c = 0; c < kCols; ++c) {
        sheet.setText(0, c, QString::fromUtf8(heads[c]));
        g.setColwidth(c, widths[c]);
        sheet.setColAlignment(c, aligns[c]);
    }
    g.setColMaxLength(kColAmount, 16);
    Money sum;
    for (int i = 0; i < rows.size(); ++i) {
        const EndorseePayable& p = rows[i];
        const int r = i + 1;
        g.setTextMatrix(r, kColSub, byLine ? p.subId : QString());
        g.setTextMatrix(r, kColType, p.typeName);
        g.setTextMatrix(r, kColNumber, p.vouchId);
        g.setTextMatrix(r, kColDate, p.date.isValid() ? p.date.toString(kDay) : QString());
        g.setTextMatrix(r, kColProduct, byLine ? p.invName : QString());
        g.setTextMatrix(r, kColBalance, p.balance.toGroupedString(2));
        sum += p.balance;
    }
    const int last = g.Rows() - 1;
    g.setTextMatrix(last, kColType, kTotalCaption);
    g.setTextMatrix(last, kColBalance, sum.toGroupedString(2));
    g.setTextMatrix(last, kColAmount, QStringLiteral("0.00"));
    // Only the amount of a row with a balance not below zero takes input.
    for (int r = 1; r <= last; ++r)
        for (int c = 0; c < kCols; ++c)
            g.setReadOnly(r, c, c != kColAmount || r == last || money(cell(r, kColBalance)) < Money());
    Q_UNUSED(kCentre);
}

void frmBackAP::checkEntry(const QString& text, bool& cancel, int row, int col)
{
    // Blank is accepted because clearing the cell takes the row out of the offset. Text that is no
    // amount is refused without a message. An amount equal to the balance passes: against 100.00,
    // 100.00 is accepted and 100.01 is not.
    if (col != kColAmount || blank(text)) return;
    const std::optional<Money> amount = NoteAmountText(text);
    if (!amount) {
        cancel = true;
        return;
    }
    if (amount->isZero()) return;
    if (*amount > money(cell(row, kColBalance))) {
        SysMsgBox(QStringLiteral("对冲金额应小于等于单据余额"), mb::Exclamation);
        cancel = true;
    } else if (*amount < Money()) {
        SysMsgBox(QStringLiteral("对冲金额应大于0"), mb::Exclamation);
        cancel = true;
    }
}

// A returned line of the document is offset against the positive lines'
// amounts, never beyond them and never below its own balance.
void frmBackAP::netDocument(int row)
{
    SuperGrid& g = grid();
    const QString type = cell(row, kColType).trimmed();
    const QString number = cell(row, kColNumber).trimmed();
    QList<int> rows;
    for (int r = 1; r <= dataRows(); ++r)
        if (cell(r, kColType).trimmed() == type && cell(r, kColNumber).trimmed() == number) rows << r;
    // p is what the positive lines of this document offset so far, and therefore the most that its
    // returned lines may take back.
    Money p;
    for (int r : rows)
        if (money(cell(r, kColBalance)) > Money() && !blank(cell(r, kColAmount))) p += money(cell(r, kColAmount));
    for (int r : rows) {
        const Money balance = money(cell(r, kColBalance));
        if (!(balance < Money())) continue;
        if (p > Money()) {
            // Both values are negative, so the maximum is the one nearer zero. With p = 100, a
            // returned line of -30 takes -30 and leaves p = 70; a next one of -90 takes only -70
            // and leaves 0, and any further returned line is blanked.
            const Money a = std::max(balance, -p);
            g.setTextMatrix(r, kColAmount, a.toGroupedString(2));
            p += a;
        } else {
            g.setTextMatrix(r, kColAmount, QString());
        }
    }
    g.setCurrentCell(row, kColType);
}

void frmBackAP::total()
{
    Money sum;
    // Added up afresh each time, with netted returned lines counting as negative: 100.00 and
    // -30.00 show 70.00.
    for (int r = 1; r <= dataRows(); ++r)
        if (!blank(cell(r, kColAmount))) sum += money(cell(r, kColAmount));
    grid().setTextMatrix(grid().Rows() - 1, kColAmount, sum.toGroupedString(2));
}

// Goes through the grid's own editing steps instead of writing the cell directly, so a refusal can
// be reported. After a refusal the edit is cancelled, which keeps the grid from staying in edit
// mode.
bool frmBackAP::enterAmount(int row, const QString& text)
{
    SuperGrid& g = grid();
    if (!g.setCurrentCell(row, kColAmount) || !g.StartEdit()) return false;
    g.setEditText(text);
    if (g.EndEdit()) return true;
    g.CancelEdit();
    return false;
}

void frmBackAP::toggleRow(int row)
{
    if (row < 1 || row > dataRows()) return;
    SuperGrid& g = grid();
    const QString now = cell(row, kColAmount);
    // A filled amount is cleared and a blank one takes the full balance. On a returned line this
    // value does not last: netDocument() sets it again from the positive lines of the document.
    g.setTextMatrix(row, kColAmount, blank(now) ? cell(row, kColBalance) : QString());
    const QString t = cell(row, kColAmount);
    if (!blank(t)) g.setTextMatrix(row, kColAmount, money(t).toGroupedString(2));
    netDocument(row);
    total();
}

bool frmBackAP::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SuperGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex at = SuperGrid1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The amount column is left to the view's own double-click handling. Elsewhere the event
        // is consumed, and toggleRow() ignores the heading and total rows.
        if (at.isValid() && at.column() != kColAmount) {
            toggleRow(at.row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmBackAP::OkClick()
{
    if (!HasCurrentSession() || !cmdOK->isEnabled()) return;
    SuperGrid& g = grid();
    // An amount still in the editor is not in its cell yet. Ending the edit brings it into the
    // sum, and a refused entry stops OK here.
    if (g.editing() && !g.EndEdit()) return;
    Money sum;
    QList<EndorseOffset> offsets;
    const bool byLine = m_handOver.payables.byLine();
    for (int r = 1; r <= dataRows(); ++r) {
        const QString t = cell(r, kColAmount);
        if (blank(t)) continue;
        const Money amount = money(t);
        const Money balance = money(cell(r, kColBalance));
        // Applies to positive balances only; returned lines carry negative amounts that
        // netDocument() has already limited.
        if (balance > Money() && amount > balance) {
            SysMsgBox(QStringLiteral("冲销金额不能大于单据余额"), mb::Exclamation);
            return;
        }
        sum += amount;
        if (amount.isZero()) continue;
        // Holds because fill() put record r - 1 into row r. The record supplies the voucher's type
        // and number, the cell only the amount.
        const EndorseePayable& p = m_handOver.payables.rows[r - 1];
        EndorseOffset o;
        o.vouchType = p.vouchType;
        o.vouchId = p.vouchId;
        o.amount = amount;
        if (byLine) {
            o.subId = cell(r, kColSub);
            if (p.vouchType != QLatin1String("60"))
                Guarded(windowTitle(), [&] { o.invCode = GetInvCodeName(cell(r, kColProduct), 1); });
        }
        offsets << o;
    }
    // Both sides are rounded to two places before comparing. With 1000.00 endorsed and 800.00
    // offset, the user is asked whether the remaining 200.00 becomes an advance payment; 1000.01
    // offset is refused.
    const Money a = m_handOver.fields.amount.rounded(2);
    sum = sum.rounded(2);
    if (sum < a) {
        if (SysMsgBox(QStringLiteral("是否将剩余金额作为预付款处理"), mb::Question | mb::YesNo) != mb::IdYes) return;
    } else if (sum > a) {
        SysMsgBox(QStringLiteral("冲销金额应小于等于背书金额"), mb::Exclamation);
        return;
    }
    // Together with the test at the top this keeps a second click from posting twice. It is not
    // enabled again because each path from here closes the window.
    cmdOK->setEnabled(false);
    const Session s = CurrentSession();
    NotePostAnswer answer;
    const bool ran = Guarded(windowTitle(), [&] {
        clsNoteCL request(s);
        request.cNote = NoteOperationFrame::noteReference(s, *m_register, m_register->currentRow());
        // A copy takes the bill's code and digest, so the shared fields stay as the endorsement
        // window filled them. The register's current row must still be the note being endorsed.
        EndorsementFields f = m_handOver.fields;
        const NoteBillStyle bill = NoteBillStyleOf(s, request.cNote->cVouchID, request.cNote->cVouchType);
        f.ssCode = bill.ssCode;
        f.digest = bill.digest;
        FillEndorseRequest(s, request, f, true, offsets);
        answer = PostNoteOperation(s, kNoteEndorseCode, request);
    });
    // Released before the message boxes, so the vendor lock and the claim are not held while the
    // user reads or decides.
    m_handOver.release();
    if (!ran || !answer.posted()) {
        SysMsgBox(answer.reason.isEmpty() ? QStringLiteral("记账失败!") : QStringLiteral("记账失败!\n") + answer.reason);
        reject();
        return;
    }
    // The note is already posted here. Declining the voucher, or a failure while making it, leaves
    // the outcome a success.
    if (SysMsgBox(QStringLiteral("是否立即制单"), mb::Question | mb::YesNo) == mb::IdYes)
        Guarded(windowTitle(), [&] { MakeProcPZ(kNoteEndorseCode, answer.number, QString()); });
    m_handOver.outcome = QStringLiteral("成功");
    accept();
}

// accept(), reject() and closing the window all end here, which makes it the common place to give
// back the lock and the claim.
void frmBackAP::done(int r)
{
    m_handOver.release();
    QDialog::done(r);
}

}  // namespace arap
