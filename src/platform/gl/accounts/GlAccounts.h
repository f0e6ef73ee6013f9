#pragma once
// The one reader of the chart of accounts (`code`) by account: the general
// ledger's public object and the public service both ask it. It sits below
// both, since the public service may not include the general ledger.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace arap {

class Db;

// An account as the callers read it; an unknown code gives found false,
// empty texts and false flags.
struct KmProperties {
    bool found = false;
    QString ccode;
    QString ccode_name;
    int igrade = 0;
    bool bEnd = false;         // last-level account
    QString cOther;            // controlling system ("AR", "AP"), empty when none
    bool AssCustomer = false;  // bcus
    bool AssVendor = false;    // bsup
    bool AssDept = false;
    bool AssPerson = false;
    QString cExch_Name;        // the account's currency, empty for local
    QString cAss_Item;         // item class, empty when none
    bool AssItem = false;      // bitem
    bool bProperty = false;    // balance direction: true debit
    QString cMeasure;          // unit of quantities, empty when none
    // Whether a ledger line's summary shows user-defined item k + 1.
    std::array<bool, 10> bcDefine{};
};

// A currency of the account set (foreigncurrency); found false for an
// unknown name.
struct WbProperties {
    bool found = false;
    QString cexch_name;
    QString cexch_code;
    int idec = 2;           // decimals of its amounts
    bool bcal = false;      // rate divides instead of multiplying
    double nerror = 0;      // tolerated rate error
};

// A code and its name, as the account lists show them.
struct KmEntry {
    QString code;
    QString name;
};

// The cumulative code lengths of the account coding scheme: "4-2-2" (or
// the digits "422") gives 4, 6, 8. Anything else gives none.
QList<int> GradeLengths(const QString& scheme);

class GlAccounts {
public:
    explicit GlAccounts(Db& db) : m_db(db) {}

    // The code of the account whose code is the trimmed text; else the code
    // of the only account with that name; else empty. A name two accounts
    // share answers empty.
    QString check(const QString& text) const;
    // The account of the code (trimmed).
    KmProperties properties(const QString& code) const;
    // The accounts of the codes, in their order, read in one statement.
    std::vector<KmProperties> properties(const QStringList& codes) const;
    // The account's name; empty for an unknown code.
    QString name(const QString& code) const;
    // The names of the account and of the accounts above it by the coding
    // scheme, from the top, joined by "/" ("应收账款/人民币"); a level
    // missing from the chart is left out. Empty for an unknown code.
    QString fullName(const QString& code) const;
    // The currency of the name (trimmed).
    WbProperties currency(const QString& name) const;
    // The cumulative code lengths of the scheme ('AA' cGradeLevel).
    QList<int> gradeLengths() const;
    // The accounts kept for customers (bcus) or vendors (bsup), in code order.
    QList<KmEntry> partnerAccounts(bool vendors) const;
    // The accounts a system controls (cother), leaf accounts only when
    // asked, in code order.
    QList<KmEntry> controlledAccounts(const QString& sysId, bool leafOnly) const;

private:
    Db& m_db;
};

// A property of an account by number, as the windows ask for it: 0 the code
// when the account exists, 1 name, 2 grade, 3 currency, 4 last level
// ("True"/"False"), 9 item class, 12 controlling system; empty otherwise.
QString AccountProperty(Db& db, const QString& code, int property);

}  // namespace arap
