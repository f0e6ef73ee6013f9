/*
 * Supplies the current session and a freshly made host to the session forms of voucher making. The
 * installed maker is asked first; a built-in host, whose editor declines to start, stands in for
 * it otherwise. A host lives for one call and is destroyed when the run returns.
 */
#include "shell/Vouchers.h"

#include "platform/session/Messages.h"
#include "shell/CurrentSession.h"
#include "vouchers/VoucherEditorHost.h"

#include <utility>

namespace arap {

namespace {

// Without the windows' host: the vouchers made wait for an editor that is
// not there, and go when the host finishes.
class NoEditorHost : public VoucherMakingHost {
    class NoEditor : public VoucherEditor {
    public:
        // StartUpPz shows its message on the session kept here.
        void prepare(const Session& s, const QString&) override { m_s = s; }
        void setSaveHandler(SaveHandler) override {}
        bool StartUpPz(const QString&, const QString&, int, const QString&, const QString&, int, const QString&,
                       const QString&) override
        {
            PlainMsgBox(m_s, QStringLiteral("此功能暂未提供。"));
            return false;
        }
        void ShowMsg(const QString&) override {}

    private:
        Session m_s;
    };

public:
    void runEditorHost(const Session& s) override
    {
        VoucherEditorHost host(s);
        NoEditor editor;
        host.LoadZZPz(editor);
    }
};

VoucherMakingHostMaker& installed()
{
    static VoucherMakingHostMaker maker;
    return maker;
}

std::unique_ptr<VoucherMakingHost> makeHost()
{
    // A maker may answer null; that falls through to the built-in host, so callers can dereference
    // the result unchecked.
    if (installed())
        if (std::unique_ptr<VoucherMakingHost> h = installed()()) return h;
    return std::make_unique<NoEditorHost>();
}

}  // namespace

VoucherMakingHostMaker InstallVoucherMakingHost(VoucherMakingHostMaker maker)
{
    // The former maker goes back to the caller, empty if there was none, so it can be installed
    // again later.
    return std::exchange(installed(), std::move(maker));
}

bool MakeProcPZ(const QString& cProcStyle, const QString& cCancelNo, const QString& cVouchID)
{
    const std::unique_ptr<VoucherMakingHost> host = makeHost();
    return MakeProcPZ(CurrentSession(), cProcStyle, cCancelNo, cVouchID, *host);
}

bool MakePZ(clsZDList& requests)
{
    const std::unique_ptr<VoucherMakingHost> host = makeHost();
    return MakePZ(CurrentSession(), requests, *host);
}

}  // namespace arap
