#pragma once
// The general ledger's voucher component: the host sets the login, the
// public object and the account-control text, then StartUpPz opens the
// voucher window and returns when the user closes it. Each voucher the
// user saves raises Save with its stored lines inside the save's
// transaction; the voucher stays only when the handler answers true.
#include "platform/db/RecordSet.h"
#include "platform/session/Session.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace arap {

class ZzPub;
class frmPz;
class IReferRunner;

class clsPz : public QObject {
    Q_OBJECT
public:
    explicit clsPz(QObject* parent = nullptr);
    ~clsPz() override;

    // The login's session (operator, calendar, locks, messages).
    std::optional<Session> zzLogin;
    // The general ledger's public object of the login.
    std::shared_ptr<ZzPub> zzSys;
    // Given to every line the user adds: "! AR AP #" from the module's host.
    QString AccountControl;
    // The host's reference dialog, run by F2 on an account.
    std::shared_ptr<IReferRunner> referRunner;

    // Modes: 0 the vouchers waiting in the interface table; 2 one stored
    // voucher to modify (held under the voucher lock "凭证修改" while
    // open), or with system "GL" and function "GL0205" every voucher of the
    // year to browse; 3 one stored voucher to view. The last four
    // arguments name the stored voucher: source system, period, source
    // sign and source id, or with system "GL" in mode 3 its posted flag,
    // period, sign and number. False when the window could not
    // open (no login, no voucher, the lock refused).
    bool StartUpPz(const QString& sysId, const QString& functionId, int mode, const QString& language,
                   const QString& coutsysname = QString(), int period = 0, const QString& coutsign = QString(),
                   const QString& id = QString());
    // A progress text in the window's status line.
    void ShowMsg(const QString& text);

    // The window while StartUpPz runs (null otherwise).
    frmPz* window() const { return m_window; }

signals:
    void Save(const RecordSet& rstCurrentVouch, bool& IsSuccess);

private:
    frmPz* m_window = nullptr;
};

}  // namespace arap
