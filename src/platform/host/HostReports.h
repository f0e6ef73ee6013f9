#pragma once
// The host's report manager as the module sees it: the reports it has
// open, in the order they were opened, and closing one by its name.
#include <QString>
#include <QStringList>

namespace arap {

class IReportMgr {
public:
    virtual ~IReportMgr() = default;
    virtual QStringList openReports() const = 0;
    virtual void closeReport(const QString& reportName) = 0;
};

}  // namespace arap
