/*
 * Turns the items ticked in the payment selection list into payments, after the user has given
 * each row a settlement style and, if wanted, a note number and an account. Start fetches the
 * items and shows their totals by vendor, checkCell tests entries as they are made, and
 * GeneratePayments reads the rows back and passes them on with the same items. Row 0 of the grid
 * is the heading, so loops over the data start at 1. The registration at the end handles the
 * condition dialog and the lifetime of the list behind it.
 */
#include "verification/windows/frmPayBill.h"

#include "verification/windows/frmFilter.h"
#include "verification/windows/frmSelectPay.h"
#include "platform/db/RecordSet.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/suite/PubSvc.h"
#include "platform/text/ByteText.h"
#include "platform/ui/VouchList.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/WrittenReport.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace arap {

namespace {

const QString kVendor = QStringLiteral("cDw");
const QString kTotal = QStringLiteral("iTotal");
const QString kStyle = QStringLiteral("cSSCode");
const QString kNote = QStringLiteral("cNoteNo");
const QString kAccount = QStringLiteral("cCode");


}  // namespace

frmPayBill::frmPayBill(frmSelectPay* list, QWidget* parent) : QDialog(parent ? parent : list), m_list(list)
{
    setObjectName(QStringLiteral("frmPayBill"));
    setWindowTitle(QStringLiteral("选择付款--付款单"));
    sGrid = new VouchList(this);
    sGrid->setObjectName(QStringLiteral("sGrid"));
    struct Column {
        QString field;
        const char* caption;
        int width;
        int align;
    };
    // A width of 0 hides a column; cSortKey is there only for SortBy to fill. The tick column goes
    // in front of these, so entry n of this table is column n + 1 of the grid, and SortBy and the
    // header handler count on that.
    const Column columns[] = {{kVendor, "供应商", 2000, 0},      {kTotal, "付款金额", 1200, 1}, {"cSortKey", "排序数据", 0, 0},
                              {kStyle, "结算方式", 1600, 2},     {kNote, "票据号", 1200, 0},    {kAccount, "科目", 1600, 0}};
    QList<ColItem> layout;
    ColItem tick;
    tick.FieldName = VouchListModel::kSelCol;
    tick.Visible = false;
    tick.Width = 0;
    layout << tick;
    int pos = 1;
    for (const Column& c : columns) {
        ColItem item;
        item.FieldName = c.field;
        item.Caption = QString::fromUtf8(c.caption);
        item.Width = c.width;
        item.Visible = c.width > 0;
        item.Align = c.align;
        item.Pos = pos++;
        layout << item;
    }
    sGrid->setColumns(layout);
    VouchListModel& m = sGrid->model();
    m.setColumnEditor(kStyle, VouchListModel::ColumnEditor::dropDown(PaySettleStyles(CurrentSession()), 20));
    m.setColumnEditor(kNote, VouchListModel::ColumnEditor::text(10));
    m.setColumnEditor(kAccount, VouchListModel::ColumnEditor::reference(40));
    m.setEditMode(true);
    // The text is passed by reference, so checkCell can replace what was typed as well as refuse
    // it.
    m.setCellCheck([this](int row, const QString& f, QString& text) { return checkCell(row, f, text); });
    SetGridStyle(sGrid);
    connect(sGrid, &VouchList::referenceClicked, this, [this](int, const QString& f) {
        if (f.compare(kAccount, Qt::CaseInsensitive) != 0) return;
        QString text;
        Refer(3, text);
        // An empty result leaves the open editor as it is.
        if (!text.isEmpty()) sGrid->setEditorText(text);
    });
    connect(sGrid, &VouchList::headerClicked, this, [this](const QString& f) {
        // The numbers index the column table above. Number 2, the hidden sort key, is left out.
        for (int c : {0, 1, 3, 4, 5})
            if (sGrid->model().columns().value(c + 1).FieldName.compare(f, Qt::CaseInsensitive) == 0) SortBy(c);
    });
    cmdSure = new QPushButton(QStringLiteral("生成"), this);
    cmdSure->setObjectName(QStringLiteral("cmdSure"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdSure, &QPushButton::clicked, this, [this] { GeneratePayments(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSure);
    buttons->addWidget(cmdCancel);
    auto* box = new QVBoxLayout(this);
    box->addWidget(sGrid, 1);
    box->addLayout(buttons);
    resize(720, 360);
}

// The items are kept in m_items because GeneratePayments has to pass on the very items these
// totals were made from.
void frmPayBill::Start()
{
    m_items = m_list ? m_list->ChosenItems() : std::vector<PayItem>();
    QString message;
    const std::vector<PayBillRow> bills = PayBillRows(m_items, message);
    QList<QVariantList> rows;
    // The values follow the column order of the constructor: tick, vendor, total, sort key, style,
    // note number, account. A new column needs its value at the same place here.
    for (const PayBillRow& b : bills)
        rows << QVariantList{QString(), b.cDwCode + QStringLiteral("  ") + b.cDwName, b.total.toGroupedString(2), QString(),
                             QString(), QString(), QString()};
    QStringList fields;
    for (const ColItem& c : sGrid->model().columns()) fields << c.FieldName;
    sGrid->model().bind(RecordSet(fields, rows));
    if (!message.isEmpty()) SysMsgBox(message, 48);
}

void frmPayBill::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Nothing to pay: the window goes at once.
    if (sGrid->model().Rows() <= 1) QTimer::singleShot(0, this, &QDialog::reject);
}

// A settlement style is accepted as it is and writes its account for the payment currency into the
// row, replacing one entered before. An account may stay empty; otherwise it must exist, be of the
// lowest level, not belong to AR or AP, and match the currency.
bool frmPayBill::checkCell(int row, const QString& f, QString& text)
{
    text = text.trimmed();
    VouchListModel& m = sGrid->model();
    const QString currency = m_list ? m_list->MyCond().cExchName : CurrentSession().localCurrency;
    if (f.compare(kStyle, Qt::CaseInsensitive) == 0) {
        m.setText(row, kAccount, GetSStyleKm(GetCodePart(text), currency));
        return true;
    }
    if (f.compare(kAccount, Qt::CaseInsensitive) != 0 || text.isEmpty()) return true;
    const auto pub = hasGlobals() ? globals().gPubSvc : nullptr;
    const QString code = pub ? AccountProperty(pub->conn(), GetCodePart(text), 0) : QString();
    const auto refuse = [](const QString& message) {
        SysMsgBox(message, 48);
        return false;
    };
    // This also covers a missing service object, which leaves the code empty; the calls below can
    // therefore use pub.
    if (code.isEmpty()) return refuse(QStringLiteral("科目非法！"));
    text = code;
    if (AccountProperty(pub->conn(), code, 4) != QLatin1String("True")) return refuse(QStringLiteral("非末级科目！"));
    const QString system = AccountProperty(pub->conn(), code, 12).trimmed();
    if (system == QLatin1String("AR") || system == QLatin1String("AP")) return refuse(QStringLiteral("非法科目！"));
    QString own = AccountProperty(pub->conn(), code, 3).trimmed();
    // An account without a currency of its own counts as local: it passes for a payment in local
    // currency and is refused for a foreign one.
    if (own.isEmpty()) own = LocalCurrencyName();
    if (own != currency) return refuse(QStringLiteral("科目与币种不符！"));
    return true;
}

void frmPayBill::SortBy(int col)
{
    VouchListModel& m = sGrid->model();
    // Totals are shown with group commas, so a copy without them goes into the hidden column and
    // is sorted as a number. "900.00" then comes before "1,234.50", which a comparison as text
    // would turn round.
    if (col == 1) {
        for (int r = 1; r < m.Rows(); ++r) {
            QString t = m.text(r, kTotal);
            t.remove(u',');
            m.setText(r, QStringLiteral("cSortKey"), t);
        }
        m.sortRows(QStringLiteral("cSortKey"), VouchListModel::SortAs::Number);
        if (m.Rows() > 1) sGrid->setCurrentCell(1, kTotal);
        return;
    }
    const QString f = m.columns().value(col + 1).FieldName;
    m.sortRows(f, VouchListModel::SortAs::Text);
}

// Reads and checks every row before anything is generated, so a missing settlement style stops the
// whole run and opens the editor at that cell. The window closes only after success.
bool frmPayBill::GeneratePayments()
{
    // Closes an open editor first, so that its entry is in the model before the rows are read; if
    // that fails, nothing is generated.
    if (!sGrid->endEdit()) {
        sGrid->setFocus();
        return false;
    }
    VouchListModel& m = sGrid->model();
    std::vector<PayBillRow> bills;
    for (int r = 1; r < m.Rows(); ++r) {
        if (m.text(r, kStyle).trimmed().isEmpty()) {
            SysMsgBox(QStringLiteral("结算方式不能为空！"), 48);
            sGrid->openEditor(r, kStyle);
            return false;
        }
        PayBillRow b;
        b.cDwCode = GetCodePart(m.text(r, kVendor));
        QString total = m.text(r, kTotal);
        // Undoes the grouping from Start: "1,234.50" becomes "1234.50" before parsing. Text that
        // cannot be parsed counts as zero.
        total.remove(u',');
        b.total = Money::parse(total).value_or(Money());
        b.cSSCode = GetCodePart(m.text(r, kStyle));
        b.cNoteNo = m.text(r, kNote);
        b.cCode = GetCodePart(m.text(r, kAccount));
        bills.push_back(b);
    }
    int made = 0;
    bool approval = false;
    QString err;
    std::vector<MadePayment> payments;
    // The namespace is spelled out because this method hides the function of the same name.
    if (!arap::GeneratePayments(CurrentSession(), m_list->MyCond(), bills, m_items, made, approval, err, &payments)) {
        SysMsgBox(err, 16);
        return false;
    }
    // With approval required, the payments only exist so far, and the message sends the user to
    // approve them before settling. Otherwise they are already approved and settled, and the
    // report lists each one.
    if (approval) {
        SysMsgBox(QStringLiteral("当前生成") + QString::number(made) +
                      QStringLiteral("张付款单，请到付款单审核界面中审核后再做核销处理。"),
                  64);
    } else {
        // The list empties itself next: what was paid is said first.
        QStringList lines;
        Money sum;
        for (const MadePayment& p : payments) {
            // The code alone serves as the name unless a grid row with the same vendor code
            // supplies its text; simplified turns "001  Name" into "001 Name".
            QString vendor = p.cDwCode;
            for (int r = 1; r < m.Rows(); ++r)
                if (GetCodePart(m.text(r, kVendor)) == p.cDwCode) vendor = m.text(r, kVendor).simplified();
            const QString documents = QStringLiteral("供应商 ") + vendor +
                                      (p.cCancelNo.isEmpty() ? QString() : QStringLiteral("，核销 ") + p.cCancelNo);
            lines << WrittenLine(QStringLiteral("付款单"), p.cVouchID, documents, p.total);
            sum += p.total;
        }
        SysMsgBox(WrittenReport(QStringLiteral("已生成 %1 张付款单并已审核、核销，付款金额合计 %2")
                                    .arg(payments.size())
                                    .arg(sum.toGroupedString(2)),
                                lines),
                  64);
    }
    accept();
    // The items just paid still stand in the list, so it is filled again.
    if (m_list) m_list->FillVouch();
    return true;
}

// Keeps at most one list through the static pointer. The list deletes itself on closing, which
// sets the pointer to null, and the next request creates a new one; while it lives, the dialog
// opens on its current condition.
void RegisterPaySelectWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmFilter"), [](const WindowRequest& r) {
        static QPointer<frmSelectPay> list;
        bool made = false;
        if (!list) {
            QWidget* owner = nullptr;
            if (!CardOwner(r, owner)) return 0;
            list = new frmSelectPay(owner);
            list->setAttribute(Qt::WA_DeleteOnClose, true);
            made = true;
        }
        frmFilter dialog(list);
        dialog.Start();
        const int result = ShowModal(&dialog);
        // A list never filled goes with its condition.
        if (made && list && !list->isVisible()) {
            list->close();
            delete list.data();
        }
        return result;
    });
}

}  // namespace arap
