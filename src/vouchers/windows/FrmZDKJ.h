#pragma once
// The hidden host window of the general ledger's voucher editor ("制单临时"):
// the editor host with the general ledger's voucher component, and the
// desktop's host of a voucher-making run (the wait window, this window).
#include "vouchers/VoucherEditorHost.h"
#include "vouchers/VoucherMaking.h"

#include <QWidget>
#include <memory>

namespace arap {

class WindowRegistry;
class clsPz;

class FrmZDKJ : public QWidget, public VoucherEditorHost {
    Q_OBJECT
public:
    explicit FrmZDKJ(const Session& s, QWidget* parent = nullptr);
    ~FrmZDKJ() override;

    // Runs the general ledger's editor in the mode set on the window.
    bool LoadZZPz();
    // The editor while LoadZZPz runs (null otherwise).
    clsPz* ARPZ() const { return m_pz; }

private:
    clsPz* m_pz = nullptr;
};

// The general ledger's voucher editor for the host of a modification or a
// reversal (the voucher list's commands).
std::unique_ptr<VoucherEditor> MakeGlVoucherEditor();

// The desktop's host of a voucher-making run: the shared wait window, the
// busy pointer, FrmZDKJ on the vouchers made, and the voucher-making list
// window ("frmZD1") told of each batch saved.
std::unique_ptr<VoucherMakingHost> MakeDesktopVoucherHost();

// Installs the desktop's host for the windows' voucher making.
void RegisterVoucherWindows(WindowRegistry& registry);

}  // namespace arap
