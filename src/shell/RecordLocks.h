#pragma once
// Record locks of the module over the login's lock service: partners
// ("90" customers, "91" vendors), processings ("ZD"), notes and bills (their
// type) and purchase invoices (types "01"-"06", held as "25").
#include <QString>
#include <QStringList>

namespace arap {

// The type a lock is held under: "01" to "06" (compared as text) are "25".
QString LockTypeOf(const QString& type);

// True when the key is now locked for this session; an empty key needs no
// lock and gives true. False when another user holds it (LastLockRefusal
// says who and where). Service failures pass to the caller.
bool LockDoc(const QString& type, const QString& operation, const QString& operatorName, const QString& machine,
             const QString& key);
// True when this session no longer holds the key.
bool UnlockDoc(const QString& type, const QString& key);
// Locks the keys one by one, skipping empty ones; at the first refusal the
// keys locked so far are released in reverse order and false returned.
bool LockDocList(const QString& type, const QString& operation, const QString& operatorName,
                 const QString& machine, const QStringList& keys);
// Releases the keys in order; stops at the first failure (an error counts
// as one) and returns false.
bool UnlockDocList(const QString& type, const QStringList& keys);
// The last refusal of the lock service: the key, its holder and machine.
QString LastLockRefusal();

}  // namespace arap
