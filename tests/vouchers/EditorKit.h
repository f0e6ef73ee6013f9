#pragma once
// What the tests of voucher making and of the voucher list share: record
// locks and claims that log what was asked, the general ledger's editor as
// a script that saves through the voucher store with the host's handler,
// and a voucher-making host around it.
#include "VoucherKit.h"

#include "platform/gl/ZzPub.h"
#include "platform/suite/Login.h"
#include "vouchers/VoucherEditorHost.h"
#include "vouchers/VoucherMaking.h"

#include <set>

namespace arap::test {

// Record locks of this session in a set, keys another session holds, and a
// log of what was asked; a hook runs after each lock granted.
class RecordingLocks : public DocLocks {
public:
    std::set<QString> mine;
    std::set<QString> others;
    QStringList log;
    std::function<void(const QString& key)> afterLock;
    QString failOn;  // a key whose lock fails as the service would

    bool lock(const QString& type, const QString& operation, const QString&, const QString&, const QString& key) override
    {
        log << QStringLiteral("lock %1 %2 %3").arg(type, operation, key);
        if (key == failOn) throw DbError(QStringLiteral("INSERT INTO arap_Locks"), QStringLiteral("锁表损坏"), QStringLiteral("XX001"));
        if (others.count(key)) return false;
        mine.insert(key);
        if (afterLock) afterLock(key);
        return true;
    }
    bool unlock(const QString& type, const QString& key) override
    {
        log << QStringLiteral("unlock %1 %2").arg(type, key);
        mine.erase(key);
        return true;
    }
};

// Claims of a login that grants all but the refused names; a log of calls.
class ClaimLog : public Login {
public:
    ClaimLog() : Login(QStringLiteral("sqlite::memory:")) {}
    std::set<QString> refused;
    std::set<QString> held;
    QStringList taken;

    bool FunctionClaim(const QString& name, int mode, int) override
    {
        if (mode == kClaimRelease) return held.erase(name) > 0;
        if (refused.count(name)) return fail(loginerr::ClaimConflict, QStringLiteral("功能冲突: ") + name);
        if (mode == kClaimTake) {
            held.insert(name);
            taken << name;
        }
        return true;
    }
};

// The general ledger's editor as a script: what the user does runs while
// it is open, saving through the voucher store with the host's handler.
class ScriptedEditor : public VoucherEditor {
public:
    std::function<void(ScriptedEditor&)> user;
    QStringList opened;
    QStringList shown;
    QString control;

    void prepare(const Session& s, const QString& accountControl) override
    {
        m_s = s;
        control = accountControl;
        CreateVoucherInterfaceTable(*s.db);
    }
    void setSaveHandler(SaveHandler handler) override { m_handler = std::move(handler); }
    bool StartUpPz(const QString& sysId, const QString& functionId, int mode, const QString&, const QString&, int period,
                   const QString&, const QString& id) override
    {
        opened << QStringLiteral("%1 %2 %3 %4 %5").arg(sysId, functionId).arg(mode).arg(period).arg(id);
        if (user) user(*this);
        return true;
    }
    void ShowMsg(const QString& text) override { shown << text; }

    std::vector<GlVoucher> waiting() { return GlVoucherStore(m_s).loadWaiting(); }
    // Saves the waiting voucher that carries the document number.
    DocAnswer saveWaiting(const QString& documentNumber, const std::function<void(GlVoucher&)>& edit = {})
    {
        for (GlVoucher v : waiting())
            for (const GlLine& l : v.lines)
                if (l.text("coutid").startsWith(documentNumber)) {
                    if (edit) edit(v);
                    return GlVoucherStore(m_s).saveNew(v, m_handler);
                }
        return DocAnswer::refused(QStringLiteral("no such voucher"));
    }

private:
    Session m_s;
    SaveHandler m_handler;
};

class ScriptedHost : public VoucherMakingHost {
public:
    ScriptedEditor editor;
    QStringList waits;
    QStringList batches;
    bool lastSave = false;
    QStringList saved;

    void showWait(const QString& text, int steps) override { waits << QStringLiteral("%1 %2").arg(text).arg(steps); }
    void runEditorHost(const Session& s) override
    {
        VoucherEditorHost host(s);
        host.batchSaved = [this](const QString& batch) { batches << batch; };
        host.LoadZZPz(editor);
        lastSave = host.bSave;
        saved = host.savedVouchers();
    }
};

}  // namespace arap::test
