/*
 * Connects the standard reports' drill-downs to the desktop's windows.
 * InstallStandardReportWindows passes the report manager a context holding the current report
 * actions and a DeskDrillViewers object, whose methods open the choice list, documents, vouchers
 * and contracts under the current session and take or release task claims. A separate reference
 * class runs the age editor and hands its result back through a callback interface.
 */
#include "reports/windows/StdDrillWindows.h"

#include "platform/contract/windows/PVisit.h"
#include "platform/modal/ExecModal.h"
#include "platform/reportmgr/RptManager.h"
#include "reports/ReportCallBack.h"
#include "reports/windows/FrmMsg.h"
#include "reports/windows/StdReportWindows.h"
#include "settings/windows/frmAge.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/clsTask.h"
#include "shell/windows/Viewers.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>

namespace arap {

namespace {

// Lets the caller shut a contract window down without owning it. The window deletes itself on
// close, at which point the QPointer turns null and ShutDown does nothing.
class DeskContractView : public StdContractView {
public:
    explicit DeskContractView(PVisit* viewer) : m_viewer(viewer) {}
    void ShutDown() override
    {
        if (m_viewer) m_viewer->ShutDown();
    }

private:
    QPointer<PVisit> m_viewer;
};

}  // namespace

QString DeskDrillViewers::choose(const QStringList& lines)
{
    FrmMsg dlg(QApplication::activeWindow());
    dlg.List1->clear();
    dlg.List1->addItems(lines);
    ExecModal(dlg);
    // The dialog lives on the stack, so the choice has to be read here, after the modal run ends
    // and before the dialog is destroyed.
    return dlg.chosen();
}

void DeskDrillViewers::showDocuments(const QString& sysId, const QString& typeCode, const QString& documentNo)
{
    DocumentListViewer(CurrentSession()).DjList2(sysId, typeCode, documentNo);
}

void DeskDrillViewers::showVoucher(const QString& sysId, const QString& outSysName, int period, const QString& outSign,
                                   const QString& outId)
{
    GlVoucherViewer viewer;
    viewer.zzLogin = CurrentSession();
    // The viewer keeps its own default for zzSys when there are no globals.
    if (hasGlobals()) viewer.zzSys = globals().gZzPub;
    viewer.StartUpPz(sysId, QStringLiteral("*"), 3, QStringLiteral("CN"), outSysName, QString::number(period), outSign,
                     outId);
}

bool DeskDrillViewers::claim(const QString& function) { return clsTask().TaskBegin(function); }

void DeskDrillViewers::release(const QString& function) { clsTask().TaskEnd(function); }

std::shared_ptr<StdContractView> DeskDrillViewers::showContract(const QString& contractId)
{
    auto* viewer = new PVisit(nullptr);
    // No parent and no smart pointer owns the viewer; closing it frees it. Dropping the returned
    // view therefore leaves the window open.
    viewer->setAttribute(Qt::WA_DeleteOnClose, true);
    viewer->Login(CurrentSession());
    viewer->IsReadOnly(true);
    viewer->LoadContract(contractId);
    return std::make_shared<DeskContractView>(viewer);
}

void InstallStandardReportWindows(RptManager& manager)
{
    StdDrillContext context;
    // The actions are looked up whenever the lambda is called, not fixed at installation, so the
    // reports follow the actions current at that moment.
    context.actions = []() -> StdReportActions& { return CurrentStdReportActions(); };
    context.viewers = std::make_shared<DeskDrillViewers>();
    InstallStandardReports(manager, context);
}

// Only the filter name and the callback are used. The editor gets the session's database before
// Run, and strResult is read once Run returns. Without a callback the editor still runs, but its
// result goes nowhere.
void clsRef::OpenRefresh(const QString& StrFilterName, int lngtxtWidth, int top, int left, int width, int height,
                         const QString& strValue, RptRefInterface* objRefinterface)
{
    Q_UNUSED(lngtxtWidth);
    Q_UNUSED(top);
    Q_UNUSED(left);
    Q_UNUSED(width);
    Q_UNUSED(height);
    Q_UNUSED(strValue);
    frmAge editor(QApplication::activeWindow());
    editor.mconn = CurrentSession().db;
    editor.Run();
    QString result = editor.strResult;
    QString message;
    if (objRefinterface) objRefinterface->RefInterface(StrFilterName, result, message);
}

}  // namespace arap
