/*
 * Connects voucher making to the general ledger's editor component and to the desktop's widgets. A
 * run reports waits, progress and the busy pointer through DesktopVoucherHost, whose runEditorHost
 * puts a FrmZDKJ on the stack. That window creates a GlEditor and passes it to the base class's
 * LoadZZPz, and a save in the component comes back as a signal to the handler set with
 * setSaveHandler. The wait window is shared state in globals(), so the methods that show or
 * advance it do nothing without globals.
 */
#include "vouchers/windows/FrmZDKJ.h"

#include "platform/gl/ZzPub.h"
#include "platform/gl/windows/clsPz.h"
#include "shell/Globals.h"
#include "shell/Vouchers.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowRegistry.h"
#include "vouchers/windows/frmDigset.h"
#include "vouchers/windows/frmZdCX.h"
#include "vouchers/windows/frmPZ.h"

#include <QApplication>
#include <QMetaObject>

namespace arap {

namespace {

// The general ledger's voucher component as the host drives it.
class GlEditor : public VoucherEditor {
public:
    GlEditor()
    {
        // The outcome goes back through the IsSuccess reference, so the slot has to run directly
        // within the emit; a queued call could not return it. With no handler set, the save counts
        // as successful.
        QObject::connect(&m_pz, &clsPz::Save, &m_pz,
                         [this](const RecordSet& lines, bool& IsSuccess) { IsSuccess = m_handler ? m_handler(lines) : true; });
    }

    clsPz& pz() { return m_pz; }

    void prepare(const Session& s, const QString& accountControl) override
    {
        m_pz.zzLogin = s;
        if (hasGlobals()) {
            m_pz.zzSys = globals().gZzPub;
            m_pz.referRunner = globals().gReferRunner;
        }
        m_pz.AccountControl = accountControl;
        // With a zzSys its InitPzTempTbl prepares the table; without one the interface table is
        // created on the session's database, and with no database either this step is skipped.
        if (m_pz.zzSys) m_pz.zzSys->InitPzTempTbl();
        else if (s.db) CreateVoucherInterfaceTable(*s.db);
    }
    void setSaveHandler(SaveHandler handler) override { m_handler = std::move(handler); }
    bool StartUpPz(const QString& sysId, const QString& functionId, int mode, const QString& language,
                   const QString& coutsysname, int period, const QString& coutsign, const QString& id) override
    {
        return m_pz.StartUpPz(sysId, functionId, mode, language, coutsysname, period, coutsign, id);
    }
    void ShowMsg(const QString& text) override { m_pz.ShowMsg(text); }

private:
    clsPz m_pz;
    SaveHandler m_handler;
};

class DesktopVoucherHost : public VoucherMakingHost {
public:
    // Restores the pointer if the host goes while still busy; otherwise the call changes nothing.
    ~DesktopVoucherHost() override { busy(false); }

    void showWait(const QString& text, int steps) override
    {
        if (!hasGlobals()) return;
        // A step count of 0 shows the wait window without setting a maximum.
        ShowWait(text, steps > 0);
        if (steps > 0 && globals().gWait) globals().gWait->setMax(steps);
    }
    void stepWait() override
    {
        if (hasGlobals() && globals().gWait) globals().gWait->setPosition(globals().gWait->position() + 1);
    }
    void closeWait() override { CloseWait(); }
    void assemblyProgress(const QString& text, int done, int total) override
    {
        if (!hasGlobals()) return;
        const std::shared_ptr<IWaitWindow>& w = globals().gWait;
        // The window is shown anew only when none is up or the stage text changes, and only then
        // is the total applied. Calls ("A", 1, 10) and ("A", 2, 10) share one window and just move
        // the position; ("B", 1, 5) starts again with a maximum of 5.
        if (!w || m_stage != text) {
            m_stage = text;
            showWait(text, total);
        }
        if (globals().gWait) globals().gWait->setPosition(done);
    }
    void busy(bool on) override
    {
        // Qt keeps override cursors on a stack, so each set needs exactly one restore. Ignoring a
        // repeated state keeps them paired: busy(true) twice and busy(false) once leaves no wait
        // cursor behind. Without a QApplication, m_busy stays unchanged too.
        if (on == m_busy || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        m_busy = on;
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    }
    void runEditorHost(const Session& s) override
    {
        FrmZDKJ host(s);
        // RemoveBatch is called by name through the meta-object system, so it must remain a slot
        // or invokable taking one QString; renaming it compiles but breaks the call. With no
        // frmZD1 open, nothing is told.
        host.batchSaved = [](const QString& batch) {
            // The voucher-making list drops the rows of the batch saved; it
            // sits in the host's work area, not on its own.
            if (QWidget* w = FindForm(QStringLiteral("frmZD1"))) QMetaObject::invokeMethod(w, "RemoveBatch", Q_ARG(QString, batch));
        };
        host.LoadZZPz();
    }

private:
    QString m_stage;
    bool m_busy = false;
};

}  // namespace

FrmZDKJ::FrmZDKJ(const Session& s, QWidget* parent) : QWidget(parent), VoucherEditorHost(s)
{
    setObjectName(QStringLiteral("FrmZDKJ"));
    setWindowTitle(QStringLiteral("制单临时"));
    setWindowState(Qt::WindowMaximized);
}

FrmZDKJ::~FrmZDKJ() = default;

bool FrmZDKJ::LoadZZPz()
{
    GlEditor editor;
    // The editor lives on this stack frame, so ARPZ() points at it only for the length of the call
    // and must not be kept by callers.
    m_pz = &editor.pz();
    // The qualified name is needed because this method hides the base's overload that takes an
    // editor.
    const bool opened = VoucherEditorHost::LoadZZPz(editor);
    m_pz = nullptr;
    return opened;
}

std::unique_ptr<VoucherEditor> MakeGlVoucherEditor() { return std::make_unique<GlEditor>(); }

std::unique_ptr<VoucherMakingHost> MakeDesktopVoucherHost() { return std::make_unique<DesktopVoucherHost>(); }

void RegisterVoucherWindows(WindowRegistry& registry)
{
    RegisterDigsetWindow(registry);
    RegisterVoucherQueryWindows(registry);
    // Hands over the factory function itself, not a host already built.
    InstallVoucherMakingHost(MakeDesktopVoucherHost);
    RegisterZdWindows(registry);
}

}  // namespace arap
