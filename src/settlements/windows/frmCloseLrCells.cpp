// The receipt and payment card's events about its fields: an edited head
// field or body cell goes through the bill service, note numbers are asked
// about, references offer partners, contracts and orders.
#include "settlements/windows/frmCloseLr.h"
#include "platform/bank/ChequeRegister.h"
#include "platform/contract/CRef.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "documents/windows/CardWindowParts.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/docsvc/PartnerCredit.h"
#include "platform/docsvc/StoredCardTemplates.h"
#include "platform/docsvc/close/CloseRules.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/suite/AutoFill.h"
#include "platform/suite/BillComponent.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/PrintSet.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"
#include "platform/ui/ctlVoucher.h"
#include "settlements/windows/CloseCardParts.h"
#include "settlements/windows/HxLaunch.h"
#include "settlements/windows/frmApproval.h"
#include "settlements/windows/frmCMPayResult.h"
#include "settlements/windows/frmCloseLoc.h"
#include "settlements/windows/frmVoucherList.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/CardAudit.h"
#include "shell/windows/CardController.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/VoucherHelpers.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/clsTask.h"
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>

namespace arap {

namespace {

// The description a failed step is shown with.
QString errorDescription(const std::exception& e)
{
    // The pointer form of the cast yields null for an exception of another type instead of
    // throwing. An Error is therefore shown with its own description, and any other exception with
    // its what() text read as UTF-8.
    if (const auto* error = dynamic_cast<const Error*>(&e)) return error->description();
    return QString::fromUtf8(e.what());
}

}  // namespace

// State 2 covers a copy as well as a new card. Both pass an empty id, whatever iID the head holds,
// while a viewed or modified bill passes its own iID.
bool frmCloseLr::noteNumberAccepted(const QString& key, const QString& text)
{
    return NoteNumberAccepted(*m_card, key, text, iVoucherState == 2 ? QString() : headValue(QStringLiteral("iID")));
}

void frmCloseLr::headCellCheck(const QString& key, QString& value, int& cancel)
{
    try {
        checkHeadCell(key, value, cancel);
    } catch (const std::exception& e) {
        // Whatever fails in a check refuses the edit, never the window.
        SysMsgBox(errorDescription(e), mb::Information);
        cancel = 1;
    }
}

// Runs from the cheapest check to the dearest: the note number question, user-defined fields, the
// closed month, then the bill service. A refusal sets cancel and returns before the service's
// answer is put on the card. On success value is replaced by what the service made of it, so it is
// both input and output. The literals compared with k must be lower case.
void frmCloseLr::checkHeadCell(const QString& key, QString& value, int& cancel)
{
    const QString k = key.toLower();
    if (k == QLatin1String("cnoteno") || k == QLatin1String("csscode") || k == QLatin1String("cssname")) {
        if (!noteNumberAccepted(key, value)) {
            cancel = 1;
            return;
        }
        // The note number ends here and never reaches the bill service. csscode and cssname are
        // put through the same question but go on, because the service has to work out what else
        // they change.
        if (k == QLatin1String("cnoteno")) return;
    }
    // User-defined fields are settled by CheckUserDefItem alone, which can change value and set
    // cancel itself. The service is not asked and m_head and m_body are not refreshed.
    if (k.startsWith(QLatin1String("cdefine"))) {
        CheckUserDefItem(*m_card, key, value, cancel, 0);
        return;
    }
    if (k == QLatin1String("dvouchdate")) {
        // A bill posts in its own month: refused where it is typed, as the
        // save would refuse it.
        const Session& s = m_bo->session();
        const int period = s.calendar.periodOf(readDate(value));
        // With period 3 as the last closed one, a date in period 3 is refused and one in period 4
        // goes on. A period of 0 or below is not refused here either but left to the service.
        if (period > 0 && period <= s.lastClosedPeriod) {
            SysMsgBox(closebill::kDateMonthClosed, mb::Information);
            cancel = 1;
            return;
        }
    }
    // The card still holds the old value of the edited field at this point, so the new one travels
    // separately in headCell. The service changes head and body in place, and everything below
    // reads its answer from them.
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    QString err;
    if (!m_bo->fieldChange(headCell(key, value), head, body, err)) {
        SysMsgBox(err, mb::Information);
        cancel = 1;
        return;
    }
    // Taking value(0) gives an empty row when the head has no rows, where indexing would fail.
    const RowValues row = rowsetValues(head).value(0);
    ShowBillChange(*m_card, key, head, body, m_bo->headFields());
    const QString rate = row.value(QStringLiteral("iExchRate"));
    const QList<RowValues> lines = rowsetValues(body);
    bool otherPartner = false;
    // Bounded by both counts, since the service's rowset and the card's grid need not be equally
    // long. If the typed name is "Alpha" and its code "001", a line holding either one matches,
    // while a line holding "002" raises the flag.
    for (int i = 0; i < lines.size() && i < m_card->rowCount(); ++i) {
        // A line's partner other than the head's, by code or as typed.
        const QString partner = lines[i].value(QStringLiteral("cCusVen"));
        otherPartner = otherPartner || (partner != value && partner != row.value(QStringLiteral("cDwCode")));
    }
    const bool partnerName = k == QLatin1String("ccusabbname") || k == QLatin1String("cvenabbname");
    // Only a notice: cancel stays untouched and the edit goes on. Editing the partner by cDwCode
    // does not bring it up.
    if (partnerName && otherPartner)
        PlainMsgBox(QStringLiteral("表头与表体") + (side() == Side::AR ? QStringLiteral("客户") : QStringLiteral("供应商"))
                        + QStringLiteral("不一致，请注意。"),
                    QString(), mb::Information);
    const QString currency = row.value(QStringLiteral("cexch_name"));
    const bool foreign = !isLocalCurrency(currency);
    // Set again after each edit that the service took, because the currency is read from its
    // answer and not from the edited field. The rate is open only for a foreign currency and never
    // while the bill is just viewed.
    m_card->enableField(QStringLiteral("iExchRate"), foreign && iVoucherState != 0);
    if (foreign && (k == QLatin1String("cexch_name") || k == QLatin1String("ccode"))) {
        // Decimals first, then the text: the service's rate is written again once the field has
        // the precision of the new currency.
        m_card->setFieldDecimals(0, QStringLiteral("iExchRate"), vouchcard::rateDecimalsOf(currency));
        m_card->setHeadText(QStringLiteral("iExchRate"), rate);
    }
    const bool ar = side() == Side::AR;
    if (k == QLatin1String("cdwcode") || k == (ar ? QLatin1String("ccusabbname") : QLatin1String("cvenabbname"))) {
        // The control takes the edited value only after this check: read the
        // partner the service returned, not the one the field still shows.
        const QString partner = row.has(QStringLiteral("cDwCode")) ? row.value(QStringLiteral("cDwCode"))
                                                                   : m_card->headText(QStringLiteral("cDwCode"));
        // Choosing a partner proposes that partner's due amount as the bill amount, replacing an
        // amount entered before.
        const Money due = ar ? GetArDueAmount(m_bo->session(), partner) : GetApDueAmount(m_bo->session(), partner);
        // In as a typed local amount goes: in the local currency 金额 follows.
        QDomDocument dueHead, dueBody;
        // Fetched afresh, so this second change starts from the card as ShowBillChange left it.
        m_card->getVoucherData(dueHead, dueBody);
        const QString dueCell = headCell(QStringLiteral("iAmount"), due.toString());
        const bool taken = m_bo->fieldChange(dueCell, dueHead, dueBody, err);
        // A refused due amount does not refuse the partner. The figure is put into iAmount alone,
        // err is not shown, and the lines stay as they are because dueLines is then empty.
        if (!taken) m_card->setHeadText(QStringLiteral("iAmount"), due.toString());
        const RowValues amounts = rowsetValues(dueHead).value(0);
        for (const QString& name : {QStringLiteral("iAmount"), QStringLiteral("iAmount_f")})
            if (taken && amounts.has(name)) m_card->setHeadText(name, amounts.value(name));
        const QList<RowValues> dueLines = taken ? rowsetValues(dueBody) : QList<RowValues>();
        for (int i = 0; i < dueLines.size() && i < m_card->rowCount(); ++i)
            for (const QString& name : {QStringLiteral("iAmt"), QStringLiteral("iAmt_f")})
                m_card->setBodyText(i + 1, name, dueLines[i].value(name));
    }
    // Taken from the first answer, the one about the edited field, not from the due amount's. The
    // bill is then read back last, so that m_head and m_body include the amounts just written.
    value = row.value(key);
    m_card->getVoucherData(m_head, m_body);
}

void frmCloseLr::bodyCellCheck(QString& value, int& cancel, int line, int column)
{
    try {
        QDomDocument head, body;
        // changeBodyCell drives the check and gets the service call as a callback, so lines go
        // through the same fieldChange as the head. When it returns false, m_head and m_body keep
        // their last state.
        if (!changeBodyCell(line, column, value, cancel, m_bo->bodyFields(),
                            [this](const QString& cell, QDomDocument& h, QDomDocument& b, QString& err) {
                                return m_bo->fieldChange(cell, h, b, err);
                            },
                            head, body))
            return;
        m_card->getVoucherData(m_head, m_body);
    } catch (const std::exception& e) {
        SysMsgBox(errorDescription(e), mb::Information);
        cancel = 1;
    }
}

void frmCloseLr::headReference(const QString& key, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referHead(key, text); });
}

void frmCloseLr::bodyReference(int line, int column, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referBody(line, column, text); });
}

// Chooses the reference by field key. A key without a branch leaves text as it was.
void frmCloseLr::referHead(const QString& key, QString& text)
{
    const QString k = key.toLower();
    const bool ar = side() == Side::AR;
    ReferFilter none;
    if (k == QLatin1String("cdwcode") || k == QLatin1String("ccusabbname") || k == QLatin1String("cvencode")
        || k == QLatin1String("cvenabbname")) {
        // The side decides the archive, not the key: on a payables card even ccusabbname opens 12.
        ReferCore(ar ? 11 : 12, none, QString(), text);
    } else if (k == QLatin1String("cdeptcode") || k == QLatin1String("cdepname")) {
        ReferCore(1, none, QString(), text);
    } else if (k == QLatin1String("ccode")) {
        ReferAccount(text);
    } else if (k == QLatin1String("cexch_name")) {
        ReferCore(18, none, QString(), text);
    } else if (k == QLatin1String("csscode") || k == QLatin1String("cssname")) {
        ReferCore(23, none, QString(), text);
    } else if (k == QLatin1String("cperson") || k == QLatin1String("cpersonname")) {
        vouchcard::referHeadKind(*m_card, 2, QStringLiteral("cDeptCode"), text);
    } else if (k == QLatin1String("cdigest")) {
        ReferCore(17, none, QString(), text);
    } else if (k == QLatin1String("citemcode") || k == QLatin1String("citemname")) {
        // The item is looked up within the class the head already shows, so cItem_Class has to be
        // filled before it.
        ReferItem(m_card->headText(QStringLiteral("cItem_Class")), text);
    } else if (k == QLatin1String("cnatbank")) {
        // The account follows the bank from the same chosen row. Without a result cNatBankAccount
        // is left alone.
        if (const auto rows = ReferCore(24, none, QStringLiteral("cBName"), text))
            m_card->setHeadText(QStringLiteral("cNatBankAccount"), rows->at(0, QStringLiteral("cBAccount")).toString());
    } else if (k.startsWith(QLatin1String("cdefine"))) {
        // The prefix is 7 characters long, so "cdefine12" gives 12. A suffix that is no number
        // gives 0 and falls outside the range, and no reference opens.
        const int n = k.mid(7).toInt();
        if (n >= 1 && n <= 16) ReferUserDefItem(*m_card, key, text, 0);
    } else if (k == QLatin1String("ccontractid") || k == QLatin1String("ccontractname")) {
        referContract(m_card->headText(QStringLiteral("cContractType")), m_card->headText(QStringLiteral("cDwCode")), text);
    } else if (k == QLatin1String("ccontracttype") || k == QLatin1String("ccontracttypename")) {
        referContractType(text);
    } else if (k == QLatin1String("corderno")) {
        referOrder(text);
    }
}

void frmCloseLr::referBody(int line, int column, QString& text)
{
    const QString key = m_card->bodyField(column).key;
    const QString k = key.toLower();
    ReferFilter none;
    if (k == QLatin1String("ccusven") || k == QLatin1String("ccusabbname") || k == QLatin1String("cvenabbname")) {
        ReferCore(side() == Side::AR ? 11 : 12, none, QString(), text);
    } else if (k == QLatin1String("cdepcode") || k == QLatin1String("cdepname")) {
        ReferCore(1, none, QString(), text);
    } else if (k == QLatin1String("ckm")) {
        ReferAccount(text);
    } else if (k == QLatin1String("cpersoncode") || k == QLatin1String("cpersonname")) {
        ReferCore(2, none, QString(), text);
    } else if (k == QLatin1String("cxm") || k == QLatin1String("citemname")) {
        ReferItem(m_card->bodyText(line, QStringLiteral("cXmClass")), text);
    } else if (k.startsWith(QLatin1String("cdefine"))) {
        const int n = k.mid(7).toInt();
        // Lines own the numbers 22 to 37 and the head 1 to 16, so "cdefine16" opens nothing here.
        if (n >= 22 && n <= 37) ReferUserDefItem(*m_card, key, text, 1);
    } else if (k == QLatin1String("cconid") || k == QLatin1String("ccontractname")) {
        // The line's own type and partner, not the head's.
        referContract(m_card->bodyText(line, QStringLiteral("cConType")), m_card->bodyText(line, QStringLiteral("cCusVen")),
                      text);
    } else if (k == QLatin1String("ccontype") || k == QLatin1String("ccontracttypename")) {
        referContractType(text);
    } else if (k == QLatin1String("corderid")) {
        // The cell is written here as well as through text, but only when the picker was not
        // refused. After a refusal the typed order number stays.
        if (referOrder(text)) m_card->setBodyText(line, QStringLiteral("cOrderID"), text);
    }
}

void frmCloseLr::referContract(const QString& type, const QString& partner, QString& text)
{
    ReferBillContract(side(), type, partner, text);
}

void frmCloseLr::referContractType(QString& text) { ReferBillContractType(side(), text); }

bool frmCloseLr::referOrder(QString& text)
{
    // The picker hands its choice back through this global. Without clearing it, closing the
    // picker with no choice would return the order picked last time.
    gPickedOrderNo.clear();
    // Payables cards pick purchase orders, also for a refund receipt.
    const bool purchase = sCardNum.compare(QLatin1String("AP_P"), Qt::CaseInsensitive) == 0
                          || sCardNum.compare(QLatin1String("AP_R"), Qt::CaseInsensitive) == 0;
    const QString refusal = orderPickerRefusal(purchase);
    if (!refusal.isEmpty()) {
        PlainMsgBox(refusal, QStringLiteral("错误"), mb::Critical);
        return false;
    }
    frmVoucherList picker;
    if (picker.Filter(purchase ? QStringLiteral("88") : QStringLiteral("17"))) ShowModal(&picker);
    text = gPickedOrderNo;
    return true;
}

QString frmCloseLr::orderPickerRefusal(bool purchase) const
{
    const Globals& g = globals();
    const QString sys = purchase ? QStringLiteral("PU") : QStringLiteral("SA");
    // The start date is tested before the right, so a system not in use is reported as such even
    // to a user who also lacks the right. Missing system information counts as not started, and a
    // missing login below as not granted.
    if (!g.gSysInfo || !g.gSysInfo->StartDate(sys).isValid())
        return purchase ? QStringLiteral("采购管理未启用,请手工填写订单号!") : QStringLiteral("销售管理未启用,请手工填写订单号!");
    const QString right = purchase ? QStringLiteral("PU0309") : QStringLiteral("SA030102");
    const bool granted = g.gLogin && g.gLogin->FunctionClaim(right, kClaimTest);
    // Cleared whatever the outcome, so that a failed test of the right leaves no error behind on
    // the shared login.
    if (g.gLogin) g.gLogin->ClearError();
    return granted ? QString() : QStringLiteral("没有权限,请手工填写!");
}

bool frmCloseLr::CheckBodyDefineForValid(int column, int line, QString& value)
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return arap::CheckBodyDefineForValid(*m_card, column, line, value);
}

void frmCloseLr::bodyList(int, int column, QStringList& items)
{
    // Only the cType column has a fixed list; for other columns items stays as passed in.
    if (m_card->bodyField(column).key.compare(QLatin1String("cType"), Qt::CaseInsensitive) != 0) return;
    items.clear();
    // Walks the kinds by number, both ends included, so they must stay consecutive. The entries
    // appear in that order, worded for the card's side.
    for (int kind = closebill::kOwnKind; kind <= closebill::kExpenseKind; ++kind) items << closebill::kindName(side(), kind);
}

void frmCloseLr::newBodyLine(int line) { FillNewBillLine(*m_card, *m_bo, line); }

}  // namespace arap
