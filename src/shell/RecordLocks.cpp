/*
 * Takes and releases record locks through the lock service of the current login. Lock and unlock
 * both map the type first, so a lock taken as "03" and held as "25" is found again on release. The
 * list functions build on the single ones; nothing is stored here, as the service is looked up
 * anew on each call.
 */
#include "shell/RecordLocks.h"

#include "platform/db/Error.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/suite/DocLockSvc.h"
#include "shell/CurrentSession.h"

namespace arap {

namespace {

// The reference holds only while the login keeps its lock service, so use it at once and don't
// store it.
DocLockSvc& service()
{
    const std::shared_ptr<DocLockSvc> locks = CurrentSession().lockService;
    if (!locks) throw Error(kLockSessionLost, QStringLiteral("LockDoc"), QStringLiteral("记录锁服务未启动"));
    return *locks;
}

}  // namespace

QString LockTypeOf(const QString& type)
{
    if (isFamily(type, DocFamily::PurchaseInvoice)) return QStringLiteral("25");
    return type;
}

bool LockDoc(const QString& type, const QString& operation, const QString& operatorName, const QString& machine,
             const QString& key)
{
    const QString t = LockTypeOf(type);
    // Returning before service() means an empty key succeeds even without a login.
    if (key.isEmpty()) return true;  // callers lock optional partners this way
    return service().lock(t, operation, operatorName, machine, {key});
}

bool UnlockDoc(const QString& type, const QString& key) { return service().unlock(LockTypeOf(type), {key}); }

bool LockDocList(const QString& type, const QString& operation, const QString& operatorName,
                 const QString& machine, const QStringList& keys)
{
    QStringList locked;
    for (const QString& key : keys) {
        if (key.isEmpty()) continue;
        if (!LockDoc(type, operation, operatorName, machine, key)) {
            // For keys A, "", B, C with C refused, locked holds A and B, so B is released first,
            // then A.
            for (auto it = locked.crbegin(); it != locked.crend(); ++it) UnlockDoc(type, *it);
            return false;
        }
        locked << key;
    }
    return true;
}

bool UnlockDocList(const QString& type, const QStringList& keys)
{
    for (const QString& key : keys) {
        try {
            if (!UnlockDoc(type, key)) return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

QString LastLockRefusal()
{
    // Asks the session directly instead of through service(), so that without a lock service the
    // answer is an empty text, not an error.
    const std::shared_ptr<DocLockSvc> locks = CurrentSession().lockService;
    return locks ? locks->lastRefusal() : QString();
}

}  // namespace arap
