#pragma once
// Function claims and named system locks held in the system database, and
// the function rights a claim needs.
//
// The conflict rule lives in arap_ClaimRule: a claim name is held at most
// once per session; between sessions of one account set, year and side a
// shared ('S') claim may be held by several, an exclusive ('X') one by one,
// and an 'A' claim (month-end, cancel closing) also excludes every other
// claim of the side. A name without a rule is exclusive.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace arap {

class Db;

struct ClaimScope {
    QString accId;
    int year = 0;
    QString sysId;
    qint64 session = 0;
    QString userId;
    bool supervisor = false;
};

struct ClaimAnswer {
    bool granted = false;
    int error = 0;  // a loginerr number when refused
    QString text;   // the refusal, naming the function, the holder and the machine
};

class ClaimBook {
public:
    explicit ClaimBook(Db& sys) : m_sys(sys) {}

    // Whether the claim could be taken now; takes nothing.
    ClaimAnswer test(const ClaimScope& scope, const QString& name);
    // Takes the claim when the rights and the rule allow it.
    ClaimAnswer take(const ClaimScope& scope, const QString& name);
    // Releases the claim; refused when this session does not hold it.
    ClaimAnswer release(const ClaimScope& scope, const QString& name);

    // The rule's kind of a name for a side: 'S', 'X' or 'A'.
    QChar kindOf(const QString& sysId, const QString& name);
    // True when the user holds the right on the function or on a node above
    // it; a supervisor holds every right; a name outside the function list
    // needs none.
    bool hasRight(const ClaimScope& scope, const QString& authId);
    // Those of authIds the user holds by hasRight's rule, read in one
    // statement: a tool bar asks for all its buttons at once.
    QSet<QString> heldRights(const ClaimScope& scope, const QStringList& authIds);
    // The function's name from the function list; the name itself when it is
    // not listed.
    QString functionName(const QString& authId);

private:
    ClaimAnswer judge(const ClaimScope& scope, const QString& name);
    void loadCatalogue();
    // A supervisor needs no right, nor does a name outside the function list.
    bool needsNoRight(const ClaimScope& scope, const QString& authId);
    // The function and the nodes above it, upper case.
    QStringList chainOf(const QString& authId);

    Db& m_sys;
    bool m_loaded = false;
    QHash<QString, QChar> m_rules;
    QHash<QString, QString> m_parent;
    QHash<QString, QString> m_names;
};

}  // namespace arap
