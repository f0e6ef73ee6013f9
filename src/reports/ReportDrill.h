#pragma once
// What the module does with the actions the user picks in a standard
// report: the column formats ("金额式", "外币金额式", "数量外币式",
// "数量金额式"), the grouping columns, and the drill-downs from a balance
// table to the picked partner's detail ledger and from a detail ledger or
// statement row, through the chooser, to the balance table, the documents,
// the voucher or the contract behind the row.
#include "platform/reportmgr/RptTypes.h"
#include "platform/session/Session.h"
#include "reports/StandardReports.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace arap {

struct StdReportActions;

// The layout a standard report's filter asks for, read as the filter check
// reads it: items in their order, names without case, values as stored.
struct StdLayoutFlags {
    bool split = false;   // codw "包含" and then ShowMode "应收应付分列"
    bool detail = false;  // dzmode "明细"
};
StdLayoutFlags StdReportLayoutFlags(const RptFilter& filter);

// Shows and hides the amount columns of a format by the action; on the two
// statements also the balance columns by the detail flag. Any other action
// changes nothing.
void ApplyRepFormat(const QString& action, const QString& reportName, bool split, bool detail, RptFormat& format);

// A contract viewer the drill-down opened; shut down when the drill-down
// object ends.
class StdContractView {
public:
    virtual ~StdContractView() = default;
    virtual void ShutDown() = 0;
};

// The windows the drill-downs open outside the report manager.
class IStdDrillViewers {
public:
    virtual ~IStdDrillViewers() = default;
    // The chooser with these lines; the line clicked, empty when it was
    // closed without a click.
    virtual QString choose(const QStringList& lines) = 0;
    // The documents of a type and number of a system.
    virtual void showDocuments(const QString& sysId, const QString& typeCode, const QString& documentNo) = 0;
    // The general ledger's voucher of another system's source keys, read only.
    virtual void showVoucher(const QString& sysId, const QString& outSysName, int period, const QString& outSign,
                             const QString& outId) = 0;
    // A function claim, its refusal shown; and its release.
    virtual bool claim(const QString& function) = 0;
    virtual void release(const QString& function) = 0;
    // A read-only viewer on the contract; null when none opened.
    virtual std::shared_ptr<StdContractView> showContract(const QString& contractId) = 0;
};

// What the drill-down objects work with: the login's session, the stored
// format actions and the viewers (null: the drill-downs outside the report
// manager do nothing).
struct StdDrillContext {
    std::function<Session()> session;
    std::function<StdReportActions&()> actions;
    std::shared_ptr<IStdDrillViewers> viewers;
};

// The drill-down object of one opened standard report.
class clsGetSub : public IRptGetSub {
public:
    explicit clsGetSub(StdDrillContext context);
    ~clsGetSub() override;
    void GetSubReport(QString& cDbcRowIndex) override;

    const std::shared_ptr<StdContractView>& contractViewer() const { return m_contract; }

private:
    void takePartner(RptManager& mgr, RptFilter* filter, const QString& rowIndex);
    void DrillToDetail();
    void DrillToBalance();
    void openWith(StdReportKind kind);
    void choose(const RptFormat& format);
    QString cell(const RptFormat& format, const char* column) const;

    StdDrillContext m_ctx;
    std::shared_ptr<StdContractView> m_contract;
};

}  // namespace arap
