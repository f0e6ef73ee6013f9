/*
 * Opens the voucher window for a host and blocks until it closes. StartUpPz turns the mode into a
 * use, loads the matching vouchers from the store, takes the voucher lock for a modification and
 * runs the window modally. Saves made in the window come back to the host through the Save signal.
 * ShowMsg reaches the window through m_window, which is set just while the modal loop runs.
 */
#include "platform/gl/windows/clsPz.h"

#include "platform/gl/GlVouchers.h"
#include "platform/gl/ZzPub.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"
#include "platform/session/MessageSink.h"

#include <QCoreApplication>

namespace arap {

clsPz::clsPz(QObject* parent) : QObject(parent) {}

clsPz::~clsPz() = default;

bool clsPz::StartUpPz(const QString& sysId, const QString& functionId, int mode, const QString& language,
                      const QString& coutsysname, int period, const QString& coutsign, const QString& id)
{
    Q_UNUSED(language);
    if (!zzLogin || !zzLogin->db) return false;
    const Session& s = *zzLogin;
    GlVoucherStore store(s);
    std::vector<GlVoucher> vouchers;
    frmPz::Use use;
    if (mode == 0) {
        use = frmPz::Use::Waiting;
        vouchers = store.loadWaiting();
    } else if (mode == 2 && sysId == QStringLiteral("GL") && functionId == QStringLiteral("GL0205")) {
        use = frmPz::Use::Browse;
        vouchers = store.loadYear();
    } else if (mode == 2 || mode == 3) {
        use = mode == 2 ? frmPz::Use::Modify : frmPz::Use::View;
        // The general ledger names its own vouchers to view by posted flag,
        // period, sign and number; every other caller by the source columns.
        std::optional<GlVoucher> v = mode == 3 && sysId == QLatin1String("GL")
                                         ? store.load(period, coutsign.trimmed(), id.trimmed().toInt())
                                         : store.load(coutsysname, period, coutsign, id);
        if (!v) {
            if (s.messages) s.messages->show(QStringLiteral("凭证未发现！"), 16, s.appTitle, false);
            return false;
        }
        vouchers.push_back(std::move(*v));
    } else {
        return false;
    }

    // A modified voucher is held against every other change while open.
    const bool locked = use == frmPz::Use::Modify;
    // The lock comes before the window is built, and a refusal ends the call. front() is there
    // because this use loads exactly one voucher.
    if (locked) {
        if (!zzSys) return false;
        const GlVoucher& v = vouchers.front();
        if (!zzSys->LockOldVouch(s, v.period, v.csign, v.number, QStringLiteral("凭证修改"))) return false;
    }
    // Copied before the vector moves into the window, so the unlock names the period, sign and
    // number that were locked, whatever the window does to its own voucher.
    const GlVoucher held = locked ? vouchers.front() : GlVoucher{};

    frmPz window(s, zzSys, AccountControl, use, std::move(vouchers));
    window.setReferRunner(referRunner);
    // ok starts true, so a save stands when no slot is connected; a directly connected slot can
    // set it to false before emit returns.
    window.setSaveHandler([this](const RecordSet& lines) {
        bool ok = true;
        emit Save(lines, ok);
        return ok;
    });
    m_window = &window;
    ExecModal(window);
    m_window = nullptr;
    if (locked) zzSys->UnLockVouch(s, held.period, held.csign, held.number);
    // True tells that the window ran, not that a voucher was saved.
    return true;
}

void clsPz::ShowMsg(const QString& text)
{
    if (!m_window) return;
    m_window->showMessage(text);
    // Pending events run here so that the text is painted while the host's handler is still
    // working.
    QCoreApplication::processEvents();
}

}  // namespace arap
