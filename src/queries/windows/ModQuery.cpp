/*
 * Runs the verification detail report, from asking for its conditions to filling the window, and
 * keeps the report's session settings. ShowCancelDetail gets the condition as XML from
 * GetCancelCondition, where an empty string ends the run. It then gives the layout, condition and
 * style to the single report window before any rows are fetched.
 */
#include "queries/windows/ModQuery.h"

#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/reportmgr/windows/RptListFilter.h"
#include "platform/suite/ColSet.h"
#include "platform/suite/Login.h"
#include "queries/VerifyDetailServer.h"
#include "queries/windows/FrmDetailHx.h"
#include "shell/Globals.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>

namespace arap {

namespace {

// Whether the weak reference names the object (an expired one names none
// of the objects alive now, null included).
template <typename T>
bool sameObject(const std::weak_ptr<T>& kept, const std::shared_ptr<T>& now)
{
    return !kept.owner_before(now) && !now.owner_before(kept);
}

}  // namespace

// The settings last as long as the login and the connection stay the same objects; a change of
// either resets them. Weak references are kept so that this check does not keep an old session
// alive.
ModQueryState& ModQuery()
{
    static ModQueryState state;
    static std::weak_ptr<Login> login;
    static std::weak_ptr<Db> connection;
    const std::shared_ptr<Login> nowLogin = hasGlobals() ? globals().gLogin : nullptr;
    const std::shared_ptr<Db> nowConnection = hasGlobals() ? globals().gDb.Conn : nullptr;
    if (!sameObject(login, nowLogin) || !sameObject(connection, nowConnection)) {
        state = ModQueryState();
        login = nowLogin;
        connection = nowConnection;
    }
    return state;
}

// Empty when there are no globals, the report manager is of another kind, or the filter was not
// confirmed.
QString GetCancelCondition()
{
    if (!hasGlobals()) return QString();
    Globals& g = globals();
    auto* desk = dynamic_cast<RptDesk*>(g.gRptMgr.get());
    if (!desk) return QString();
    const Side side = g.side();
    const QString name = VerifyDetailReportName(side);
    // 1. – 2.
    RptListFilter filter(*desk, QApplication::activeWindow());
    filter.Init(0);
    std::shared_ptr<Db> connection = g.gDb.Conn;
    std::shared_ptr<Login> login = g.gLogin;
    QString condition;
    if (filter.ShowFilter(name, g.sysId, connection, {}, true, true, g.userId, login) > 0) {
        // 3. – 6.
        if (const std::shared_ptr<RptFilter> items = filter.FilterByName(name)) {
            items->prepare(true);
            ModQueryState& state = ModQuery();
            condition = CancelConditionOf(side, *items, state.gRptExch, state.gSpreadStyle).toXml();
        }
    }
    // Reached after both confirming and cancelling, so the filter is released either way.
    filter.Release(QString(), true);
    return condition;
}

void ShowCancelDetail()
{
    // 1.
    const QString condition = GetCancelCondition();
    if (condition.isEmpty()) return;
    // 2. A fresh layout per run: another operator's changes show.
    Globals& g = globals();
    const bool spread = ModQuery().gSpreadStyle;
    auto colSet = std::make_shared<ColSet>();
    if (g.gLogin && g.gLogin->systemDb()) colSet->Init(g.gLogin->systemDb(), g.userId);
    colSet->Load(VerifyDetailLayoutKey(g.side(), spread), 1);
    // 3.
    FrmDetailHx* window = FrmDetailHx::instance();
    // The layout and style must be in place before loadhead builds the headings.
    window->oColset = colSet;
    window->XmlCondition = condition;
    window->bSpreadStyle = spread;
    window->loadhead();
    window->ShowReport();
    // Lets the window paint before the rows are fetched.
    QApplication::processEvents();
    // 4. – 6.
    window->fetchRows();
}

void RegisterVerifyDetailWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("ShowCancelDetail"), [](const WindowRequest& r) {
        ReleaseWindowClaim(r.claim);
        ShowCancelDetail();
        // Tells whether a report window is open, which may be one from an earlier run.
        return FrmDetailHx::openInstance() ? 1 : 0;
    });
}

}  // namespace arap
