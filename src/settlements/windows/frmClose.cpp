/*
 * Runs the commands of the receipt and payment list on the rows of its grid. The filter's callback
 * stores a condition and reloads, feed turns a condition into rows, and the commands read type,
 * key and number back from the grid's columns. OpenReceiptCard hands its task claim to the card it
 * opens, while Delete and BatchSign take a claim, work and release it themselves. Delete first
 * asks CheckModifyRight about the stored bill, and BatchSign sends rows to SignBill, after the
 * approval window where a payment needs one. Successful work is written into the grid in place,
 * without a reload.
 */
#include "settlements/windows/frmClose.h"

#include "platform/docsvc/DocKinds.h"
#include "platform/db/Db.h"
#include "platform/docsvc/DocList.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/BatchSign.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/suite/PubSvc.h"
#include "platform/ui/VouchList.h"
#include "platform/workflow/ApprovalFlow.h"
#include "settlements/windows/frmApproval.h"
#include "settlements/windows/frmCloseTJ.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"

namespace arap {

namespace {

const QString kCardClaim = QStringLiteral("22101");
const QString kDeleteClaim = QStringLiteral("0502");
// The AP side's own type stands for a payment in the checks below, whichever side is open.
const QString kPayment = ownReceiptType(Side::AP);
const QString kOpinionQuestion = QStringLiteral(
    "以下单据均按此意见审核？\r\n选择是，则根据当前单据的意见审核后续所有单据\r\n选择否，则继续填写下一张的审批意见\r\n"
    "选择取消，则放弃后续单据的审核");

// Runs while the base class is being constructed, so it can use nothing of the window. Without
// globals it falls back to the AR keys.
ListWindow::Keys receiptListKeys()
{
    const bool ap = hasGlobals() && globals().sysId == QStringLiteral("AP");
    return {ap ? QStringLiteral("AP_Payment") : QStringLiteral("AP_Receive"), ap ? QStringLiteral("lst_AP_APP") : QStringLiteral("lst_AR_ARR"),
            ap ? 99300006 : 99350006, QStringLiteral("收付款单列表")};
}

// A nonzero number is on. An empty record set answers false, so a bill that was not found has no
// flag set.
bool flagOn(const RecordSet& rs, const char* column)
{
    return !rs.isEmpty() && rs.at(0, QLatin1String(column)).toInt() != 0;
}

}  // namespace

frmClose::frmClose(QWidget* parent) : ListWindow(QStringLiteral("frmClose"), QStringLiteral("收付款单列表"), receiptListKeys(), parent) {}

frmClose::~frmClose() = default;

RowFeed frmClose::feed(const QString& conditionXml)
{
    return DocListQuery(*globals().gPubSvc, ListFamily::Receipts).Feed(conditionXml);
}

void frmClose::showFilter()
{
    // The filter lives on the stack and its callback captures this window; both hold because the
    // modal call returns before the function does.
    frmCloseTJ filter(this);
    filter.listOpener = [this](const QString& condition) {
        XmlCondition = condition;
        LoadVDate();
    };
    filter.Start();
    ShowModal(&filter);
}

void frmClose::openCard(int state, const QString& type, const QString& linkId) { OpenReceiptCard(sysId(), state, type, linkId); }

// Takes the claim before looking at the arguments; on an early return the local claim object gives
// it back. State 2 comes with an empty key, state 0 with the key of a stored bill.
void OpenReceiptCard(const QString& sysId, int state, const QString& type, const QString& linkId)
{
    TaskClaim claim = TaskClaim::take(sysId + kCardClaim);
    if (!claim.held()) return;
    if (type.isEmpty()) return;  // the claim goes back with it
    WindowRequest r;
    r.name = QStringLiteral("frmCloseLr");
    const DocKind* kind = docKind(type);
    // A type without a DocKind yields an empty card number instead of a null access.
    r.members.insert(QStringLiteral("sCardNum"), kind ? kind->card.number(sysId) : QString());
    r.members.insert(QStringLiteral("LinkID"), linkId);
    r.members.insert(QStringLiteral("iVoucherState"), state);
    r.members.insert(QStringLiteral("cVouchType"), type);
    // The card releases the claim when it closes.
    r.claim = claim.handOver();
    // By now the claim has moved into the request, so leaving this function no longer releases it.
    OpenWindow(r);
}

void frmClose::addBill() { openCard(2, ap() ? kPayment : ownReceiptType(Side::AR), QString()); }

void frmClose::OpenVouchCard()
{
    const VouchListModel& m = m_grid->model();
    const int row = m_grid->currentRow();
    // The current row may be no data row, or there may be none; such rows carry no bill to open.
    if (!m.isDataRow(row)) return;
    openCard(0, m.text(row, QStringLiteral("cVouchType")).trimmed(), m.text(row, QStringLiteral("LinkID")).trimmed());
}

// Tests bank flags, origin, partner right and department right in that order, and the first
// refusal is the one shown. It judges the stored bill, read afresh, and not the grid row, which
// may be older.
bool frmClose::CheckModifyRight(const QString& linkId, const QString& type)
{
    const PubSvc& pub = *globals().gPubSvc;
    const RecordSet bill = pub.GetRows(QStringLiteral("Ap_CloseBill"), {{QStringLiteral("iID"), linkId.toLongLong()}});
    const auto refuse = [](const QString& text) {
        SysMsgBox(text, mb::Information);
        return false;
    };
    // An empty type is treated as a payment, so the bank checks still run when the grid gave no
    // type.
    if ((type.isEmpty() ? kPayment : type) == kPayment) {
        if (flagOn(bill, "bFromBank")) return refuse(QStringLiteral("网上银行的付款单不能删改。"));
        if (flagOn(bill, "bToBank")) return refuse(QStringLiteral("已导出到网上银行付款单不能删改。"));
    }
    const QString source = bill.isEmpty() ? QString() : bill.at(0, QStringLiteral("cCoVouchType")).toString().trimmed();
    // The first character alone decides: a source type beginning with 5 means the bill came from a
    // note.
    if (source.startsWith(QLatin1Char('5'))) return refuse(QStringLiteral("票据生成的收付款单不能删除。"));
    if (source.compare(QLatin1String("WH"), Qt::CaseInsensitive) == 0) return refuse(QStringLiteral("报账中心生成的结算单不能删改。"));
    const QString partner = bill.isEmpty() ? QString() : bill.at(0, QStringLiteral("cDwCode")).toString();
    if (pub.PartnerRight(partner, QStringLiteral("W")) == 0)
        return refuse((ap() ? QStringLiteral("您没有使用供应商[") : QStringLiteral("您没有使用客户[")) + partner + QLatin1Char(' ')
                      + pub.CodeName(PubSvc::Archive::Unit, partner, PubSvc::kCodeToName) + QStringLiteral("]的权限。"));
    const QString dept = bill.isEmpty() ? QString() : bill.at(0, QStringLiteral("cDeptCode")).toString().trimmed();
    // The department is optional on a bill, so an empty one passes without a rights check.
    if (dept.isEmpty() || pub.DeptRight(dept, QStringLiteral("W")) != 0) return true;
    return refuse(QStringLiteral("您没有使用部门[") + dept + QLatin1Char(' ')
                  + pub.CodeName(PubSvc::Archive::Department, dept, PubSvc::kCodeToName) + QStringLiteral("]的权限。"));
}

// Asks the user before taking the claim, so the claim is not held while the question waits. The
// row index read at the start is used again at the end, to remove the row.
void frmClose::Delete()
{
    VouchListModel& m = m_grid->model();
    const int row = m_grid->currentRow();
    if (!m.isDataRow(row)) return;
    if (!m.text(row, QStringLiteral("cCheckMan")).trimmed().isEmpty()) {
        SysMsgBox(QStringLiteral("不能删除已审核单据。"), mb::Information);
        return;
    }
    const QString link = m.text(row, QStringLiteral("LinkID")).trimmed();
    if (link.isEmpty()) return;
    if (!CheckModifyRight(link, m.text(row, QStringLiteral("cVouchType")).trimmed())) return;
    if (SysMsgBox(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::YesNo | mb::Question) != mb::IdYes) return;
    TaskClaim claim = TaskClaim::take(sysId() + kDeleteClaim);
    if (!claim.held()) return;

    Globals& g = globals();
    CloseBillBO bo;
    QString err;
    // Stays false when there is no login, when init fails or when the delete fails, and then the
    // row stays in the grid.
    bool ok = false;
    Guarded(QStringLiteral("收付款单列表"), [&] {
        if (!g.gLogin || !bo.init(*g.gLogin, g.gDb.Conn, g.gSysInfo, err)) return;
        ok = bo.DeleteVouch(billDeleteCondition(link, false), err);
    });
    // Released before the outcome is reported, so an open message box does not keep the claim.
    claim.release();
    if (!ok) {
        if (!err.isEmpty()) SysMsgBox(err, mb::Information);
        return;
    }
    m.removeDataRow(row);
}

// Applies the bank rules for payments, then calls the audit or cancel entry found by name. The
// message works both ways: it carries the opinion in and the answer or refusal out.
bool frmClose::SignBill(const QString& id, const QString& type, const QString& number, QString& message, bool cancel,
                        bool underApproval, const QString& opinion)
{
    const PubSvc& pub = *globals().gPubSvc;
    if (type == kPayment && !cancel) {
        const RecordSet bill = pub.GetRows(QStringLiteral("Ap_CloseBill"),
                                           {{QStringLiteral("cVouchType"), type}, {QStringLiteral("iID"), id.toLongLong()}});
        // A payment already exported to the bank waits for the bank's confirmation: bToBank set
        // with bSure unset is refused, both set goes on.
        if (flagOn(bill, "bToBank") && !flagOn(bill, "bSure")) {
            message = QStringLiteral("网上银行尚未支付确认的付款单不能审核。");
            return false;
        }
    }
    if (type == kPayment && cancel) {
        // Cancelling looks the payment up by number and side, where the audit above uses the key.
        const RecordSet bill = pub.GetRows(QStringLiteral("Ap_CloseBill"), {{QStringLiteral("cVouchType"), type},
                                                                            {QStringLiteral("cVouchID"), number},
                                                                            {QStringLiteral("cFlag"), sysId()}});
        if (flagOn(bill, "bFromBank")) {
            message = QStringLiteral("网上银行的付款单不能弃审。");
            return false;
        }
    }
    // The id as key and the number beside it: the service finds the bill
    // by either.
    const QString condition = billAuditCondition(id, QString(), type, number);
    // Overwrites what the caller left in the message, so the opinion reaches the service only for
    // an audit under approval.
    message = underApproval && !cancel ? opinion : QString();
    const SignEntry entry = FindSignEntry(cancel ? QStringLiteral("CancelSign_CloseBill") : QStringLiteral("Sign_CloseBill"));
    return entry(CurrentSession(), condition, message);
}

// Handles the ticked rows one after another under a single claim. A refused row is recorded and
// the run goes on; the results are shown once at the end.
void frmClose::BatchSign(bool cancel)
{
    TaskClaim claim = TaskClaim::take(sysId() + (cancel ? QStringLiteral("22104") : QStringLiteral("22103")));
    if (!claim.held()) return;
    VouchListModel& m = m_grid->model();
    const QString operatorName = globals().userName;
    clsJorbExamine flow;
    flow.init(CurrentSession());
    // Empty until the user agrees to use one opinion for the rest; from then on later payments
    // skip the approval window.
    std::optional<QString> remembered;
    int selected = 0;
    // Returning true moves to the next row and false ends the run, which happens when the user
    // cancels at the opinion question.
    runBatch(cancel, [&](int row) {
        if (!m.isTicked(row)) return true;
        ++selected;
        const QString type = m.text(row, QStringLiteral("cVouchType")).trimmed();
        const QString id = m.text(row, QStringLiteral("LinkID")).trimmed();
        const QString number = m.text(row, QStringLiteral("cVouchID")).trimmed();
        bool approving = false;
        // The flag keeps its false start value if the call fails, and the row is then treated as
        // one without approval.
        Guarded(QStringLiteral("收付款单列表"), [&] { approving = type == kPayment && flow.NeedEAFControl(kPaymentBillKind, id); });
        QString opinion = approving && remembered ? *remembered : QString();
        // A receipt is signed at once. A payment under approval with no remembered opinion starts
        // as false and is signed below only if the approval window completes it.
        bool sign = !approving || cancel || remembered;
        bool hadOpinion = false;
        if (approving && !cancel && !remembered) {
            // The approver decides in the approval window; the last
            // agreement completes the approval, so the audit then needs
            // no opinion.
            const QString bill = m.text(row, QStringLiteral("cTypeName")) + QLatin1Char(' ') + number;
            const bool complete = LoadEAUI(flow, kPaymentBillKind, id, bill, opinion, this);
            // Errnum 2 counts as a decision that did not complete the approval: the row is neither
            // signed nor listed as a failure, yet its opinion can still be offered for the rest.
            hadOpinion = (complete || flow.Errnum == 2) && !opinion.trimmed().isEmpty();
            if (complete) {
                approving = false;
                sign = true;
            } else if (flow.Errnum != 2) {
                addFailure(cancel, row, flow.Errnum != 0 ? flow.ErrDescript : QStringLiteral("审核被取消"));
            }
        }
        if (sign) {
            QString message;
            bool ok = false;
            Guarded(QStringLiteral("收付款单列表"),
                    [&] { ok = SignBill(id, type, number, message, cancel, approving, opinion); });
            // Under approval a successful call does not by itself mean audited; the answer must
            // also be TRUE. With ok and the answer FALSE the auditor column stays as it is and no
            // failure is added.
            if (ok && (cancel || !approving || message.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0))
                m.setText(row, QStringLiteral("cCheckMan"), cancel ? QString() : operatorName);
            else if (!ok)
                addFailure(cancel, row, message);
        }
        // One flow object serves the whole run, so its error must go before the next row reads
        // Errnum.
        flow.ClearError();
        // The tick goes whether the row succeeded or failed, so a second run does not repeat it
        // unasked.
        m.setTicked(row, false);
        if (!remembered && hadOpinion) {
            // Asked after the current row is finished, so Cancel drops the following rows but not
            // this one. After No, the next opinion given brings the question again.
            const int answer = SysMsgBox(kOpinionQuestion, mb::YesNoCancel | mb::Question);
            if (answer == mb::IdYes) remembered = opinion;
            else if (answer == mb::IdCancel) return false;
        }
        return true;
    });
    claim.release();
    showBatchResult(cancel, selected);
}

void RegisterReceiptListWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmClose"), [](const WindowRequest& r) {
        return OpenListWindow(r, [](QWidget* owner) { return std::make_unique<frmClose>(owner); });
    });
}

}  // namespace arap
