#pragma once
// The one reader of the chart of accounts (`code`) by account: the general
// ledger's public object and the public service both ask it. It sits below
// both, since the public service may not include the general ledger.
#include <QString>
#include <QStringList>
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
};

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

private:
    Db& m_db;
};

}  // namespace arap
