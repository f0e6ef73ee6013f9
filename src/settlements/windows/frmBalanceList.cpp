/*
 * Feeds the contract settlement list and acts on its rows: it turns the condition XML into a row
 * feed, opens the card or the contract of the current row, and audits ticked rows. OpenBalanceList
 * keeps one list in g_list; the first call creates it, hands it the claim and starts it before the
 * condition is set and queried, while later calls just replace the condition and query again. The
 * list's own filter button takes a shorter way, through a callback lent to the shared filter
 * dialog. Unloading the list shuts its contract viewer and drops that dialog too.
 */
#include "settlements/windows/frmBalanceList.h"

#include "platform/contract/windows/PVisit.h"
#include "platform/db/Error.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/suite/ListCondition.h"
#include "platform/suite/PubSvc.h"
#include "platform/ui/VouchList.h"
#include "settlements/windows/frmBalanceQuery.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"

namespace arap {

namespace {

const ListWindow::Button kButtons[] = {
    {"Print", "打印"},      {"Preview", "预览"},     {"Output", "输出"},  {"", ""},
    {"SelectAll", "全选"},  {"CancelAll", "全消"},   {"Sign", "审核"},    {"CancelSign", "弃审"},
    {"", ""},               {"Filter", "过滤"},      {"Locate", "定位"},  {"", ""},
    {"Balance", "单据"},    {"Contract", "合同"},    {"Column", "栏目"},  {"Refresh", "刷新"},
    {"", ""},               {"Help", "帮助"},        {"Quit", "退出"},
};

const QString kCardClaim = QStringLiteral("21101");
const QString kContractRight = QStringLiteral("060108");

QPointer<frmBalanceList> g_list;

// Picks the key and number for the payable side when sysId is "AP". Another side, or no globals at
// all, gets the AR pair.
ListWindow::Keys balanceListKeys()
{
    const bool ap = hasGlobals() && globals().sysId == QStringLiteral("AP");
    return {ap ? QStringLiteral("AP_BanlanceCheck") : QStringLiteral("AR_BanlanceCheck"), QString(), ap ? 98300003 : 98350004,
            QStringLiteral("合同结算单列表"), kButtons};
}

}  // namespace

frmBalanceList::frmBalanceList(QWidget* parent)
    : ListWindow(QStringLiteral("frmBalanceList"), QStringLiteral("合同结算单列表"), balanceListKeys(), parent)
{
    // Settlements stay listed after an audit: the viewer and the cancel
    // audit work on the rows in place.
    rowsLeaveByAuditState = false;
}

// The QPointer is null once the viewer has deleted itself or unloaded() has cleared it, so a
// shutdown is asked for just when a viewer is still there.
frmBalanceList::~frmBalanceList()
{
    if (m_viewer) m_viewer->ShutDown();
}

// The user's rights, expressed over cAuthID and cDeptCode, go to the query beside the condition.
// XML that does not parse raises error 50222 before the settlements are queried.
RowFeed frmBalanceList::feed(const QString& conditionXml)
{
    Globals& g = globals();
    const QString rights = g.gPubSvc ? g.gPubSvc->AuthCondition(QStringLiteral("cAuthID"), QStringLiteral("cDeptCode")) : QString();
    const std::optional<ListCondition> condition = ListCondition::fromXml(conditionXml);
    if (!condition) throw Error(50222, QStringLiteral("frmBalanceList"), QStringLiteral("过滤条件非法！"));
    return ContractBalanceBO(CurrentSession()).listFeed(*condition, rights);
}

void frmBalanceList::otherButton(const QString& key)
{
    if (key == QStringLiteral("balance")) OpenVouchCard();
    else if (key == QStringLiteral("contract")) OpenContract();
}

void frmBalanceList::showFilter()
{
    frmBalanceQuery* filter = BalanceFilter();
    // While this callback is set, Confirm sends its condition here instead of calling
    // OpenBalanceList. It captures this list, so it must not stay in the shared dialog after the
    // showing.
    filter->listOpener = [this](const QString& condition) {
        XmlCondition = condition;
        LoadVDate();
    };
    ShowModal(filter);
    // A cancel clears the shared pointer and queues the dialog for deletion. BalanceFilter() then
    // makes a new one, the comparison fails, and the old pointer is not touched.
    if (filter == BalanceFilter()) filter->listOpener = nullptr;
}

void frmBalanceList::OpenVouchCard()
{
    const VouchListModel& m = m_grid->model();
    const int row = m_grid->currentRow();
    if (!m.isDataRow(row)) return;
    TaskClaim claim = TaskClaim::take(sysId() + kCardClaim);
    if (!claim.held()) return;
    const QString number = m.text(row, QStringLiteral("cVouchID")).trimmed();
    if (number.isEmpty()) return;  // the claim goes with the guard
    WindowRequest r;
    r.name = QStringLiteral("frmBalance");
    r.members.insert(QStringLiteral("bFirst"), false);
    r.members.insert(QStringLiteral("cVouchID"), number);
    // Until here an early return lets the guard give the claim back; from here the request carries
    // it to the card.
    r.claim = claim.handOver();
    OpenWindow(r);
}

void frmBalanceList::OpenContract()
{
    const VouchListModel& m = m_grid->model();
    const int row = m_grid->currentRow();
    if (!m.isDataRow(row)) return;
    {
        // The right to view contracts, tested and given back at once.
        TaskClaim right = TaskClaim::take(sysId() + kContractRight);
        if (!right.held()) return;
    }
    const QString contract = m.text(row, QStringLiteral("cContractID")).trimmed();
    if (contract.isEmpty()) return;
    // An earlier viewer is let go without being shut down.
    m_viewer = new PVisit(nullptr);
    // A viewer closed by the user deletes itself, which sets m_viewer to null. The later ShutDown
    // calls therefore test the pointer first.
    m_viewer->setAttribute(Qt::WA_DeleteOnClose, true);
    m_viewer->Login(CurrentSession());
    m_viewer->IsReadOnly(true);
    m_viewer->LoadContract(contract);
}

bool frmBalanceList::SignBalance(const QString& number, QString& message, bool cancel)
{
    const QString condition = BalanceRequest{number, false, std::nullopt}.toCondition();
    ContractBalanceBO bo(CurrentSession());
    return cancel ? bo.CancelAudit(condition, message) : bo.Audit(condition, message);
}

// The lambda refers to the model and to cancel by reference, so signTicked must finish with it
// before this method returns.
void frmBalanceList::BatchSign(bool cancel)
{
    const VouchListModel& m = m_grid->model();
    signTicked(cancel, [&](int row, QString& message) {
        return SignBalance(m.text(row, QStringLiteral("cVouchID")).trimmed(), message, cancel);
    });
}

QString frmBalanceList::failureHead(int row) const
{
    return QStringLiteral("合同结算单\t") + m_grid->model().text(row, QStringLiteral("cVouchID")).trimmed();
}

// Clearing m_viewer after the shutdown keeps the destructor from shutting the same viewer down
// again.
void frmBalanceList::unloaded()
{
    if (m_viewer) m_viewer->ShutDown();
    m_viewer.clear();
    UnloadBalanceFilter();
}

void OpenBalanceList(const QString& condition, const QString& claim)
{
    if (!g_list) {
        g_list = new frmBalanceList(nullptr);
        // Closing deletes the list and so empties g_list, which makes the next call build a new
        // one.
        g_list->setAttribute(Qt::WA_DeleteOnClose, true);
        g_list->windowClaim = claim;
        g_list->Start();
    }
    // An open list keeps the claim of the same name it holds already.
    g_list->XmlCondition = condition;
    g_list->LoadVDate();
}

void RegisterBalanceListWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmBalanceList"), [](const WindowRequest& r) {
        OpenBalanceList(r.members.value(QStringLiteral("XmlCondition")).toString(), r.claim);
        return 1;
    });
}

}  // namespace arap
