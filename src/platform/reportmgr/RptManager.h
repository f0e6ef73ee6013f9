#pragma once
// The report manager: opens a stored report by name, builds its filter and
// has the module fill and check it, runs the report's data object, keeps
// the open reports (their format, filter and list texts) in opening order
// and hands the module's drill-down object the actions the user picks.
// Windows show what it keeps (IRptViews); it owns no window.
#include "platform/reportmgr/RptDefinitions.h"
#include "platform/reportmgr/RptTypes.h"
#include "platform/session/Session.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace arap {

// A report open in the manager.
struct RptOpenReport {
    RptDefinition def;
    RptFormat format;
    std::shared_ptr<RptFilter> filter;
    std::shared_ptr<IRptDataObject> data;
    std::shared_ptr<IRptGetSub> getSub;
    std::shared_ptr<RptActionList> actions;
    std::shared_ptr<RptRefInterface> refer;
    QString operatorId;
    RptListForm ObjReportListForm;
    QList<RptRowKind> rowKinds;  // per data row

    QString strReportName() const { return def.name; }
    // The key of the report's print format: system + "_Rpt_" + ID + "_" + operator.
    QString printKey() const;
};

// The windows of the manager: the filter dialog and the report windows.
class IRptViews {
public:
    virtual ~IRptViews() = default;
    // The filter dialog of a report; true when the user confirmed it (the
    // module's check passed), with the values in the filter.
    virtual bool runFilter(const QString& reportName, RptFilter& filter,
                           const std::shared_ptr<RptRefInterface>& refer) = 0;
    // Shows the report's window, or brings it to the front with its new rows.
    virtual void showReport(RptOpenReport& report) = 0;
    virtual void closeReport(RptOpenReport& report) = 0;
};

class RptManager {
public:
    // The session of the current login, asked at every use: another login
    // closes every open report and forgets the remembered filter values.
    explicit RptManager(std::function<Session()> session);
    ~RptManager();
    RptManager(const RptManager&) = delete;
    RptManager& operator=(const RptManager&) = delete;

    HostSys& hostSys() { return m_host; }
    RptSources& sources() { return m_sources; }
    void setCallBack(std::shared_ptr<IRptCallBack> c) { m_callBack = std::move(c); }
    void setDataLibrary(std::shared_ptr<IRptDataLibrary> l) { m_library = std::move(l); }
    void setViews(IRptViews* views) { m_views = views; }
    // Whether the operator holds a function right; the login's rights unless set.
    void setRightCheck(std::function<bool(const QString& authId)> check) { m_hasRight = std::move(check); }

    // Opens (or brings to the front, recomputed) the report. The objects the
    // host passes on unread are kept as QVariant. False when the report does
    // not exist, the right is missing, the filter was cancelled or the
    // computation failed (the user was told).
    bool OpenReport(const QString& reportName, const QString& sysId, const QString& authId, QString& operatorId,
                    std::shared_ptr<Db>& connection, const QVariant& obj1 = {}, const QVariant& obj2 = {},
                    std::shared_ptr<RptRefInterface> refInterface = {}, std::shared_ptr<RptFilter> filter = {},
                    const QVariant& obj3 = {}, bool flag1 = false, bool flag2 = false,
                    std::shared_ptr<RptActionList> actions = {}, int number = 0);

    // Of an open report; null when it is not open.
    RptFormat* ReportFormatByName(const QString& reportName);
    std::shared_ptr<RptFilter> ReportFilterByName(const QString& reportName);
    // The open reports in the order they were opened.
    const std::vector<std::unique_ptr<RptOpenReport>>& Reports() const { return m_open; }
    // True when the report exists for the system (and is no filter of the
    // module's own) and the operator may open it.
    bool CheckReport(const QString& sysId, const QString& reportName, const QString& unused = QString());
    // Closes the report if open and drops what is remembered of it.
    void ForgetReport(const QString& reportName);
    QStringList openReports() const;
    void closeReport(const QString& reportName);
    // Closes every report and forgets every remembered filter.
    void newLogin();

    // --- for the filter dialogs and report windows
    Session session();
    std::optional<RptDefinition> definition(const QString& sysId, const QString& reportName);
    // The filter of a definition with the values last confirmed in this login.
    RptFilter filterWithLastValues(const RptDefinition& def);
    void rememberValues(const RptDefinition& def, const RptFilter& filter);
    void initFilter(const QString& reportName, RptFilter& filter, RptFormat* format);
    // The module's check of a confirmed filter; true when it passed.
    bool filterOk(const QString& reportName, RptFilter& filter);
    // Runs the data object again; progress is called every 100 rows.
    void recompute(RptOpenReport& report, const std::function<void(int rows)>& progress = {});
    // The filter dialog again; true when confirmed and recomputed.
    bool refilter(RptOpenReport& report);
    // An action picked in the window ("格式" or "联查"), on a data row or -1.
    void runAction(RptOpenReport& report, const QString& action, int dataRow);
    RptOpenReport* openReport(const QString& reportName);
    // recompute, telling the user of a failure instead of throwing.
    bool compute(RptOpenReport& report, const std::function<void(int)>& progress);

private:
    void tell(const QString& text, int flags);
    bool hasRight(const Session& s, const QString& authId);
    void watchLogin(const Session& s);

    std::function<Session()> m_sessionOf;
    HostSys m_host;
    RptSources m_sources;
    std::shared_ptr<IRptCallBack> m_callBack;
    std::shared_ptr<IRptDataLibrary> m_library;
    IRptViews* m_views = nullptr;
    std::function<bool(const QString&)> m_hasRight;
    std::vector<std::unique_ptr<RptOpenReport>> m_open;
    QHash<QString, RptFilter> m_lastValues;  // by system + name
    const void* m_loginMark = nullptr;
    QString m_operatorMark;
};

}  // namespace arap
