#pragma once
// The report manager in the desktop: the manager's views (the filter dialog
// and one window per open report) and the host's report list the module
// closes reports through. Printing goes through the program's grid
// printing, which the desktop installs.
#include "platform/host/HostReports.h"
#include "platform/print/PrintTable.h"
#include "platform/reportmgr/RptManager.h"

#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

namespace arap {

class IReferRunner;
class RptReportForm;

class RptDesk : public IReportMgr, public IRptViews {
public:
    // mode 0 print, 1 preview, 2 output to a file; key: the stored format's key.
    using GridPrinter = std::function<void(int mode, const print::PrintTable& table, const QString& title,
                                           const QString& key, QWidget* owner)>;

    explicit RptDesk(std::function<Session()> session);
    ~RptDesk() override;

    RptManager& manager() { return *m_mgr; }
    void setReferRunner(std::shared_ptr<IReferRunner> r) { m_refer = std::move(r); }
    const std::shared_ptr<IReferRunner>& referRunner() const { return m_refer; }
    void setPrinter(GridPrinter p) { m_printer = std::move(p); }
    const GridPrinter& printer() const { return m_printer; }
    // The parent of the report windows (the desktop's work area); none: top level.
    void setWindowParent(QWidget* parent) { m_parent = parent; }
    // Shows a new report window where the module's own windows go (the
    // desktop's work area); none: as a window of its own.
    void setWindowShower(std::function<void(QWidget*)> shower) { m_shower = std::move(shower); }
    // Opens the help file at the report's topic; none installed: nothing.
    void setHelp(std::function<void(const QString& helpPath)> h) { m_help = std::move(h); }
    void help();

    // The open report's window; null when none.
    RptReportForm* form(const QString& reportName) const;

    // IReportMgr
    QStringList openReports() const override { return m_mgr->openReports(); }
    void closeReport(const QString& reportName) override { m_mgr->closeReport(reportName); }

    // IRptViews
    bool runFilter(const QString& reportName, RptFilter& filter, const std::shared_ptr<RptRefInterface>& refer) override;
    void showReport(RptOpenReport& report) override;
    void closeReport(RptOpenReport& report) override;

private:
    std::unique_ptr<RptManager> m_mgr;
    std::shared_ptr<IReferRunner> m_refer;
    GridPrinter m_printer;
    QPointer<QWidget> m_parent;
    std::function<void(const QString&)> m_help;
    std::function<void(QWidget*)> m_shower;
    QList<QPointer<RptReportForm>> m_forms;
};

}  // namespace arap
