/*
 * Reports a batch's result and leads on to the list of failed documents. Show runs Form_Load,
 * which fills the three counts according to iType, then runs the dialog modally and cleans up
 * through queryUnload. Kinds 1 to 3 derive the counts from the failure grid and g_iSelectedCount,
 * so both must be set before Show. Kind 0 queries the exchange database, which stays open while
 * the dialog is up so that ">>" can read the failed bills from it.
 */
#include "shell/windows/frmRmtMsg.h"

#include "platform/docsvc/DocKinds.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/modal/ExecModal.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/frmNoImport.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// The wording around each count: a label is its opening text, the number and the shared suffix, as
// in "本次审核成功单据[6]张".
struct Texts {
    QString selected;
    QString succeeded;
    QString failed;
    QString suffix;
};

Texts textsOf(int kind)
{
    switch (kind) {
    case 0:
        return {QStringLiteral("本次导入选中单据["), QStringLiteral("本次导入成功单据["), QStringLiteral("本次导入未成功单据["),
                QStringLiteral("]张")};
    case 1:
        return {QStringLiteral("本次审核选中单据["), QStringLiteral("本次审核成功单据["), QStringLiteral("本次审核未成功单据["),
                QStringLiteral("]张")};
    case 2:
        return {QStringLiteral("本次弃审选中单据["), QStringLiteral("本次弃审成功单据["), QStringLiteral("本次弃审未成功单据["),
                QStringLiteral("]张")};
    case 3:
        return {QStringLiteral("本次转账单位有["), QStringLiteral("本次转账成功单位["), QStringLiteral("本次转账未成功单位["),
                QStringLiteral("]个")};
    // The empty suffix tells setLabels that the kind has no texts of its own.
    default: return {};
    }
}

// "#,##0.00"
QString amountText(const Money& m)
{
    QString s = m.toString(2);
    const bool negative = s.startsWith(QLatin1Char('-'));
    // The sign is taken off before grouping, or "-123.00" would become "-,123.00".
    if (negative) s.remove(0, 1);
    int point = s.indexOf(QLatin1Char('.'));
    if (point < 0) point = s.size();
    // Works leftwards from the decimal point, so an insertion does not shift the positions still
    // to come. For "1234567.50" the point is at 7: commas go in at 4 and then at 1, giving
    // "1,234,567.50".
    for (int i = point - 3; i > 0; i -= 3) s.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + s : s;
}

QString text(const RecordSet& rs, const char* name) { return rs[QLatin1String(name)].toString(); }

}  // namespace

// Null rates and amounts become empty cells rather than 0, so an absent figure can be told from a
// real zero. The cell order is fixed by the list that receives the row. A voucher type other than
// the AR side's own receipt type is shown as "付款单".
QString ImportFailureRow(const RecordSet& rs)
{
    auto field = [&](const char* name) { return rs[QLatin1String(name)]; };
    const QString rate = field("iExchRate").isNull() ? QString() : QString::number(field("iExchRate").toDouble(), 'f', 8);
    const QString amountF = field("iAmount_f").isNull() ? QString() : amountText(field("iAmount_f").toMoney());
    const QString amount = field("iAmount").isNull() ? QString() : amountText(field("iAmount").toMoney());
    // The item is only meaningful for an account that carries item accounting.
    const QString item = !field("cCode").isNull() && !field("csItemCode").isNull() ? text(rs, "cItemName") : QString();
    const QStringList cells = {text(rs, "cMsg"),
                               text(rs, "cVouchType") == ownReceiptType(Side::AR) ? QStringLiteral("收款单") : QStringLiteral("付款单"),
                               text(rs, "cVouchID"),
                               text(rs, "dVouchDate"),
                               text(rs, "cDwName"),
                               text(rs, "cSSName"),
                               text(rs, "cCode"),
                               text(rs, "cExch_Name"),
                               rate,
                               amountF,
                               amount,
                               text(rs, "cBankAccount"),
                               text(rs, "cNoteNo"),
                               item,
                               text(rs, "cDepName"),
                               text(rs, "cPersonName"),
                               text(rs, "cOperator"),
                               text(rs, "cDigest")};
    return cells.join(QLatin1Char('\t'));
}

frmRmtMsg::frmRmtMsg(frmNoImport& failures, QWidget* parent) : QDialog(parent), m_failures(failures)
{
    setObjectName(QStringLiteral("frmRmtMsg"));
    setWindowTitle(QStringLiteral("提示"));
    // No control box: the window closes through its button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setProperty("helpContextId", hasGlobals() && globals().side() == Side::AP ? 35012001 : 34012001);

    m_lblSelected = new QLabel(QStringLiteral("本次选中单据"), this);
    m_lblSelected->setObjectName(QStringLiteral("lblSelected"));
    m_lblSuccess = new QLabel(QStringLiteral("本次成功单据"), this);
    m_lblSuccess->setObjectName(QStringLiteral("lblSuccess"));
    m_lblFailed = new QLabel(QStringLiteral("本次未成功单据"), this);
    m_lblFailed->setObjectName(QStringLiteral("lblFailed"));
    m_cmdFailed = new QPushButton(QStringLiteral(">>"), this);
    m_cmdFailed->setObjectName(QStringLiteral("cmdFailed"));
    // Push buttons in a QDialog are auto-default, so ">>" would take the Enter key from the OK
    // button whenever it had the focus.
    m_cmdFailed->setAutoDefault(false);
    m_cmdOK = new QPushButton(QStringLiteral("确 认"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblSelected);
    layout->addWidget(m_lblSuccess);
    auto* failedLine = new QHBoxLayout;
    failedLine->addWidget(m_lblFailed, 1);
    failedLine->addWidget(m_cmdFailed);
    layout->addLayout(failedLine);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    layout->addLayout(buttons);

    connect(m_cmdFailed, &QPushButton::clicked, this, [this] { cmdFailed_Click(); });
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

// Db is only forward-declared in the header; m_exchange needs the complete type to be destroyed.
frmRmtMsg::~frmRmtMsg() = default;

// Takes ownership of the connection. Call it before Show, since Form_Load opens cDBName only when
// no connection is held.
void frmRmtMsg::setExchange(std::unique_ptr<Db> file) { m_exchange = std::move(file); }

void frmRmtMsg::setLabels()
{
    const Texts t = textsOf(iType);
    if (t.suffix.isEmpty()) return;  // other kinds keep the design texts
    m_lblSelected->setText(t.selected + QString::number(m_selected) + t.suffix);
    m_lblSuccess->setText(t.succeeded + QString::number(m_succeeded) + t.suffix);
    m_lblFailed->setText(t.failed + QString::number(m_failed) + t.suffix);
}

void frmRmtMsg::Form_Load()
{
    // Reset first, so that a kind outside 0 to 3 shows no failures, and counts not reached because
    // a read failed stay 0.
    m_selected = m_succeeded = m_failed = 0;
    if (iType >= 1 && iType <= 3) {
        // One grid row is not counted as a failure, and an empty grid must not give -1. With 5
        // rows and 10 documents selected, 4 failed and 6 succeeded.
        m_failed = qMax(0, m_failures.ZORVGrid1().rows() - 1);
        m_selected = g_iSelectedCount;
        m_succeeded = g_iSelectedCount - m_failed;
    } else if (iType == 0) {
        Guarded(QStringLiteral("读取导入结果"), [this] {
            if (!m_exchange) {
                if (!QFileInfo(cDBName).isFile())
                    throw Error(50230, QStringLiteral("frmRmtMsg"), QStringLiteral("找不到导入文件[%1]").arg(cDBName));
                m_exchange = Db::open(QStringLiteral("sqlite:") + cDBName);
            }
            auto count = [this](const QString& where) {
                const QVariant v = m_exchange->scalar(QStringLiteral("SELECT count(*) FROM Ap_CloseBill WHERE ") + where);
                return v.isNull() || !v.isValid() ? 0 : v.toInt();
            };
            // Bills with a null iImported stay out of all three counts; 1 marks a success and 0 a
            // failure.
            m_selected = count(QStringLiteral("iImported IS NOT NULL"));
            m_succeeded = count(QStringLiteral("iImported = 1"));
            m_failed = count(QStringLiteral("iImported = 0"));
        });
    }
    setLabels();
    m_cmdFailed->setEnabled(m_failed > 0);
}

int frmRmtMsg::Show()
{
    Form_Load();
    m_open = true;
    const int result = ExecModal(*this);
    m_open = false;
    // The OK button and reject have already done this clean-up; here it covers any other way out
    // of the modal loop. Resetting an empty m_exchange does nothing.
    queryUnload();
    return result;
}

// For kind 0 the failure list is filled here, from the bills with iImported = 0; for the other
// kinds the batch has already filled it. Without a connection, after a failed read or with no
// matching bill, the list is not opened.
void frmRmtMsg::cmdFailed_Click()
{
    m_cmdOK->setFocus();
    if (iType == 0) {
        if (!m_exchange) return;
        RecordSet rs;
        if (!Guarded(QStringLiteral("读取导入结果"), [&] {
                rs = m_exchange->query(QStringLiteral("SELECT * FROM Ap_CloseBill WHERE iImported = 0"));
            }))
            return;
        if (rs.isEmpty()) return;
        m_failures.iType = 0;
        GridSheet& grid = m_failures.ZORVGrid1();
        for (; !rs.eof(); rs.moveNext()) grid.addItem(ImportFailureRow(rs));
    }
    m_failures.iType = iType;
    m_failures.setResultWindow(this);
    m_failures.Show();
}

// Kinds 1 to 3 unload the failure list; kind 0 closes the exchange file, after which ">>" can no
// longer read it.
void frmRmtMsg::queryUnload()
{
    if (iType >= 1 && iType <= 3) m_failures.Unload();
    if (iType == 0) m_exchange.reset();
}

void frmRmtMsg::cmdOK_Click()
{
    queryUnload();
    QDialog::done(QDialog::Accepted);
}

// Escape arrives here and not at cmdOK_Click, so the same clean-up has to run before the dialog
// closes.
void frmRmtMsg::reject()
{
    queryUnload();
    QDialog::reject();
}

}  // namespace arap
