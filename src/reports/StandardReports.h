#pragma once
// The side's four standard reports (总账表, 余额表, 明细账, 对账单, each of
// the receivables and the payables side): their names, commands and
// authority ids, and the data object that computes them from the partner
// detail views, set-based, under the user's data rights.
#include "platform/reportmgr/RptTypes.h"
#include "platform/session/Side.h"
#include "reports/StdReportSums.h"

#include <QString>
#include <optional>

namespace arap {

enum class StdReportKind { Total, Balance, Detail, Statement };

struct StdReport {
    Side side = Side::AR;
    StdReportKind kind = StdReportKind::Total;
};

// "应" + "收"/"付" + the kind word.
QString StdReportName(Side side, StdReportKind kind);
// The system id followed by the kind's six digits ("AR060202").
QString StdReportAuthId(Side side, StdReportKind kind);
// The report of a name, compared without regard to case; none for any
// other name.
std::optional<StdReport> StdReportOf(const QString& name);

// The statements the total or balance table runs under the filter, in
// their order (the plan checks read them).
QList<stdreports::Sql> StdSummaryStatements(const Session& session, StdReport report, const RptFilter& filter,
                                            const RptFormat& format);

// The data object of one standard report. Balances are debit − credit on
// the receivables side and credit − debit on the payables side.
class StdLedgerData : public IRptDataObject {
public:
    StdLedgerData(Side side, StdReportKind kind) : m_report{side, kind} {}
    QStringList columns() const override;
    void compute(const Session& session, const RptFilter& filter, const RptFormat& format,
                 const std::function<void(RptRow&&)>& sink) override;

private:
    StdReport m_report;
};

// Registers the eight data objects under the report names.
void RegisterStandardReportSources(RptSources& sources);

}  // namespace arap
