/*
 * Shows other documents and invoices in one grid and lets the user open, delete, audit or un-audit
 * them. The base window drives it: feed turns the condition XML into rows, afterRows completes
 * them, and the toolbar actions work on the current or the ticked rows. The filter comes back
 * through a callback that sets XmlCondition and reloads. Changes to documents go through the
 * DocumentOps of the row's type, so the grid supplies the type and key and the document service
 * makes the change.
 */
#include "settlements/windows/frmVouch.h"

#include "documents/windows/VouchCardParts.h"
#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/DocList.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/docsvc/batch/BatchSign.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/docsvc/pur/PurBillBO.h"
#include "platform/docsvc/sale/SaleBillBO.h"
#include "platform/suite/ListCondition.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ColSetDialog.h"
#include "platform/ui/VouchList.h"
#include "settlements/windows/frmVouchTJ.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/DocumentCards.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"

#include <QAction>
#include <QCloseEvent>
#include <QDomDocument>
#include <QKeyEvent>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

using vouchcard::headValue;

// Claim ids are the side's id followed by these digits, so side "AR" claims "AR21101" for a card
// and "AR0501" for a deletion.
const QString kCardClaim = QStringLiteral("21101");
const QString kDeleteClaim = QStringLiteral("0501");

bool isOtherDocument(const QString& type) { return isFamily(type, DocFamily::OtherDocument); }

bool isOutsourcing(const QString& type) { return isFamily(type, DocFamily::OutsourcingInvoice); }

// A valid start date is what counts as "in use". Without gSysInfo the answer is false, so Delete
// then goes on with purchase and sales invoices here.
bool systemInUse(const char* sys)
{
    const Globals& g = globals();
    return g.gSysInfo && g.gSysInfo->StartDate(QLatin1String(sys)).isValid();
}

// Runs while the constructor passes its arguments to the base, so the side is fixed when the
// window is created. Without globals the receivables keys are used.
ListWindow::Keys documentListKeys()
{
    const bool ap = hasGlobals() && globals().sysId == QStringLiteral("AP");
    return {ap ? QStringLiteral("AP_DJCL") : QStringLiteral("AR_DJCL"), ap ? QStringLiteral("lst_AP_AP04") : QStringLiteral("lst_AR_AR04"),
            ap ? 99300004 : 99350004, QStringLiteral("单据处理")};
}

}  // namespace

frmVouch::frmVouch(QWidget* parent) : ListWindow(QStringLiteral("frmVouch"), QStringLiteral("单据处理"), documentListKeys(), parent) {}

frmVouch::~frmVouch() = default;

// A non-zero SysAppStyle hides the three buttons; a missing gSysInfo counts as the detailed model
// and leaves them visible.
void frmVouch::prepare()
{
    const Globals& g = globals();
    // The simple accounting model enters no documents here.
    const bool detailed = !(g.gSysInfo && g.gSysInfo->SysAppStyle());
    for (const char* key : {"Add", "Delete", "S1"}) button(QLatin1String(key))->setVisible(detailed);
}

RowFeed frmVouch::feed(const QString& conditionXml) { return DocListQuery(*globals().gPubSvc).Feed(conditionXml); }

// Names are looked up for the rows just delivered, not for the whole list, which keeps the work in
// step with the feed.
void frmVouch::afterRows(int first, int last) { fillItemNames(first, last); }

// Writes cItemName from the item class and code. Row 0 is skipped and the end is cut to the model:
// first 0 and last 50 on a model of 20 rows visits rows 1 to 19. A list without the class column
// is left alone.
void frmVouch::fillItemNames(int first, int last)
{
    VouchListModel& m = m_grid->model();
    if (m.columnOf(QStringLiteral("cItem_Class")) < 0) return;
    const Globals& g = globals();
    for (int row = std::max(first, 1); row <= last && row < m.Rows(); ++row) {
        const QString cls = m.text(row, QStringLiteral("cItem_Class"));
        if (cls.isEmpty()) continue;
        const QString name = g.gPubSvc->ItemName(cls, m.text(row, QStringLiteral("cItemCode")));
        // A code the service has no name for loses its class and code too, so the row shows no
        // item at all rather than a bare code.
        if (name.isEmpty()) {
            m.setText(row, QStringLiteral("cItem_Class"), QString());
            m.setText(row, QStringLiteral("cItemCode"), QString());
        }
        m.setText(row, QStringLiteral("cItemName"), name);
    }
}

// The list's own column wins; the fallbacks apply when it has none. "SBVID" then answers the
// position of LinkID, and "cVenName" that of cDwName. The result is still -1 when the fallback
// column is absent as well.
int frmVouch::ColumnOf(const QString& field) const
{
    const VouchListModel& m = m_grid->model();
    int col = m.columnOf(field);
    if (col >= 0) return col;
    for (const char* k : {"Auto_ID", "SBVID", "PBVID"})
        if (field.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return m.columnOf(QStringLiteral("LinkID"));
    for (const char* k : {"cCusName", "cCusAbbName", "cVenName", "cVenAbbName"})
        if (field.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return m.columnOf(QStringLiteral("cDwName"));
    return -1;
}

// The type selection runs modally and its result is not used here, so the list is not reloaded by
// this method.
void frmVouch::addBill()
{
    WindowRequest r;
    r.name = QStringLiteral("frmTypeSel");
    r.modal = true;
    OpenWindow(r);
}

void frmVouch::showFilter()
{
    // The opener must be set before the filter is shown, because Confirm passes it on when the
    // user accepts. It captures this window, which outlives the filter on the stack.
    frmVouchTJ filter(this);
    filter.listOpener = [this](const QString& condition) {
        XmlCondition = condition;
        LoadVDate();
    };
    filter.Start();
    ShowModal(&filter);
}

void frmVouch::OpenVouchCard()
{
    const VouchListModel& m = m_grid->model();
    const int row = m_grid->currentRow();
    if (!m.isDataRow(row)) return;
    const QString type = m.text(row, QStringLiteral("cVouchType")).trimmed();
    const QString number = m.text(row, QStringLiteral("cVouchID")).trimmed();
    // The list holds invoices and other documents only.
    const DocKind* kind = docKind(type);
    if (type.isEmpty() || !kind || !(kind->isInvoice() || kind->family == DocFamily::OtherDocument)) {
        // The claim is still tested, as the card would.
        TaskClaim::take(sysId() + kCardClaim);
        return;
    }
    OpenDocumentCard(sysId(), type, number);
}

// Works through its refusals from cheap to costly: grid values first, then the question, the claim
// and the database. The row leaves the grid once the document has been removed, without reloading
// the list.
void frmVouch::Delete()
{
    VouchListModel& m = m_grid->model();
    const int row = m_grid->currentRow();
    if (!m.isDataRow(row)) return;
    const QString checker = m.text(row, QStringLiteral("cCheckMan")).trimmed();
    const QString type = m.text(row, QStringLiteral("cVouchType")).trimmed();
    const QString link = m.text(row, QStringLiteral("LinkID")).trimmed();
    // Invoices of a system in use are deleted there.
    if (isFamily(type, DocFamily::PurchaseInvoice) && systemInUse("PU")) return;
    if (isFamily(type, DocFamily::SalesInvoice) && systemInUse("SA")) return;
    // The link id is the key for the lookup and for the removal below, so a row without one cannot
    // be deleted.
    if (link.isEmpty()) return;
    // This tests the auditor as the grid shows it, which may be out of date; deleteInvoice tests
    // it again on the freshly loaded invoice.
    if (!checker.isEmpty()) {
        SysMsgBox(QStringLiteral("不能删除已审核单据。"), mb::Information);
        return;
    }
    // The question comes before the claim, so that a user who declines does not take it.
    if (SysMsgBox(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::YesNo | mb::Question) != mb::IdYes) return;
    TaskClaim claim = TaskClaim::take(sysId() + kDeleteClaim);
    if (!claim.held()) return;

    Globals& g = globals();
    if (isOtherDocument(type)) {
        // The source type is not taken from the grid but read from Ap_Vouch by the link id. "ZZ"
        // marks a receivable generated from advanced expenses, and such a document is refused
        // here.
        const RecordSet rs = g.gPubSvc->GetRows(QStringLiteral("Ap_Vouch"), {{QStringLiteral("cLink"), link}});
        if (!rs.isEmpty() && rs.at(0, QStringLiteral("cCoVouchType")).toString().trimmed().compare(QLatin1String("ZZ"), Qt::CaseInsensitive) == 0) {
            SysMsgBox(QStringLiteral("代垫费用生成的应收单不能删除。"), mb::Information);
            return;
        }
        const std::unique_ptr<DocumentOps> ops = documentOps(type, CurrentSession());
        const DocAnswer a = ops->remove(link);
        if (!a.ok) {
            SysMsgBox(a.reason, mb::Information);
            return;
        }
    } else if (isOutsourcing(type)) {
        SysMsgBox(QStringLiteral("委外发票请到委外系统中处理。"), mb::Information);
        return;
    } else if (!deleteInvoice(type, link)) {
        return;
    }
    claim.release();
    m.removeDataRow(row);
}

// Loads the invoice again before removing it, since another user may have changed it after the
// list was read. A failed load is reported as already deleted, an auditor found in the head as
// already processed. Returns true when the removal succeeded; each refusal has shown its message
// by then.
bool frmVouch::deleteInvoice(const QString& type, const QString& linkId)
{
    const QString processed = QStringLiteral("该单据已进行过其他处理,,请执行刷新功能后再试。");
    const QString gone = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
    const std::unique_ptr<DocumentOps> ops = documentOps(type, CurrentSession());
    QDomDocument head, body;
    if (!ops || !ops->load(linkId, head, body).ok) {
        SysMsgBox(gone, mb::Information);
        return false;
    }
    // The auditor's column differs by document type, so its name comes from the kind.
    if (!headValue(head, ops->kind().checkerColumn).trimmed().isEmpty()) {
        SysMsgBox(processed, mb::Information);
        return false;
    }
    const DocAnswer a = ops->remove(linkId);
    if (!a.ok) {
        SysMsgBox(QStringLiteral("删除未成功,原因为[") + a.reason + QStringLiteral("]"), mb::Information);
        return false;
    }
    return true;
}

// Audits or un-audits one document and shows nothing itself: the reason for a failure goes back in
// message. A type without operations answers false and leaves message as it was.
bool frmVouch::SignOneVouch(const QString& type, const QString& key, bool isInvoice, QString& message, bool cancel)
{
    Q_UNUSED(isInvoice);  // the kind's row says
    const std::unique_ptr<DocumentOps> ops = documentOps(type, CurrentSession());
    if (!ops) return false;
    // The same key goes into the first two fields, because callers pass a link id for an audit and
    // a document number for a cancellation.
    const DocRef doc{key, key, QString(), QString()};
    const DocAnswer a = cancel ? ops->cancelAudit(doc, message) : ops->audit(doc, message);
    if (!a.ok) message = a.reason;
    return a.ok;
}

// The base walks the ticked rows and calls back for each. The key depends on the direction:
// auditing takes LinkID, cancelling takes the document number in cVouchID. Swapping them would
// hand the operation the wrong kind of key.
void frmVouch::BatchSign(bool cancel)
{
    const VouchListModel& m = m_grid->model();
    signTicked(cancel, [&](int row, QString& message) {
        const QString type = m.text(row, QStringLiteral("cVouchType")).trimmed();
        const QString key = m.text(row, cancel ? QStringLiteral("cVouchID") : QStringLiteral("LinkID")).trimmed();
        return SignOneVouch(type, key, !isOtherDocument(type), message, cancel);
    });
}

void RegisterDocumentListWindow(WindowRegistry& registry)
{
    // The name must match the one frmVouchTJ::Confirm hands over, or the filter would not reach
    // this window.
    registry.add(QStringLiteral("frmVouch"), [](const WindowRequest& r) {
        return OpenListWindow(r, [](QWidget* owner) { return std::make_unique<frmVouch>(owner); });
    });
}

}  // namespace arap
