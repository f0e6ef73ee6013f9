#pragma once
// What the module asks of the host that started it, besides its windows.
#include <QString>
#include <QStringList>

namespace arap {

// The host's report manager: the reports it has open, in the order they
// were opened, and closing one by its name.
class IReportMgr {
public:
    virtual ~IReportMgr() = default;
    virtual QStringList openReports() const = 0;
    virtual void closeReport(const QString& reportName) = 0;
};

// Free system resources above the threshold in per cent. Only the old
// 16-bit-based systems ran short of them; here there is always enough.
bool HasFreeResources(int thresholdPercent);

}  // namespace arap
