/*
 * Gives the manager its windows: one form per report name, plus the filter dialog. The manager
 * calls in through runFilter, showReport and closeReport, and the forms are tracked by guarded
 * pointers that turn null when a window is destroyed elsewhere. Each form is built with a
 * reference to this desk, so none may outlive it.
 */
#include "platform/reportmgr/windows/RptDesk.h"

#include "platform/reportmgr/windows/RptListFilter.h"
#include "platform/reportmgr/windows/RptReportForm.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace arap {

RptDesk::RptDesk(std::function<Session()> session) : m_mgr(std::make_unique<RptManager>(std::move(session)))
{
    m_mgr->setViews(this);
}

RptDesk::~RptDesk()
{
    // The manager is detached first so it cannot call back into a desk being torn down. The forms
    // are then deleted at once, not later, because they refer to this desk.
    m_mgr->setViews(nullptr);
    for (const QPointer<RptReportForm>& f : m_forms)
        if (f) {
            f->closeFromManager();
            delete f.data();
        }
}

void RptDesk::help()
{
    if (m_help) m_help(m_mgr->hostSys().helpPath());
}

RptReportForm* RptDesk::form(const QString& reportName) const
{
    for (const QPointer<RptReportForm>& f : m_forms)
        if (f && f->reportName() == reportName) return f.data();
    return nullptr;
}

bool RptDesk::runFilter(const QString& reportName, RptFilter& filter, const std::shared_ptr<RptRefInterface>& refer)
{
    RptListFilter dialog(*this, QApplication::activeWindow());
    return dialog.edit(reportName, filter, refer);
}

void RptDesk::showReport(RptOpenReport& report)
{
    RptReportForm* f = form(report.def.name);
    const bool fresh = !f;
    if (fresh) {
        // With a shower set the form starts without a parent, as the shower places it. Otherwise
        // Qt::Window keeps a form with a parent a window of its own.
        f = new RptReportForm(*this, report.def.name, m_shower ? nullptr : m_parent.data());
        if (m_parent && !m_shower) f->setWindowFlag(Qt::Window);
        m_forms.append(f);
    }
    // Filled before it is first shown. The shower must run before the parent is examined below,
    // since it may have put the form into a sub-window.
    f->fill(report);
    if (fresh && m_shower) m_shower(f);
    // In the work area its frame is the window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget())) {
        sub->showMaximized();
        sub->mdiArea()->setActiveSubWindow(sub);
    } else {
        f->showMaximized();
        f->raise();
        f->activateWindow();
    }
}

void RptDesk::closeReport(RptOpenReport& report)
{
    for (qsizetype i = 0; i < m_forms.size(); ++i) {
        RptReportForm* f = m_forms.at(i);
        if (!f || f->reportName() != report.def.name) continue;
        // Taken off the list first, so a call that comes back during close() finds no form.
        // deleteLater lets event handlers of the form still running finish.
        m_forms.removeAt(i);
        f->closeFromManager();
        f->close();
        f->deleteLater();
        return;
    }
}

}  // namespace arap
