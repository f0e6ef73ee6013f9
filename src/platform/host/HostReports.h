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

// The desktop's report manager until the report layer takes its place:
// the reports opened through it, by name.
class DesktopReportMgr : public IReportMgr {
public:
    QStringList openReports() const override { return m_open; }
    void closeReport(const QString& reportName) override { m_open.removeOne(reportName); }
    void reportOpened(const QString& reportName) { m_open << reportName; }

private:
    QStringList m_open;
};

}  // namespace arap
