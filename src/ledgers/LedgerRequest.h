#pragma once
// The request of one ledger query: what the ledger conditions write into
// a ledger window and what the window hands its engine. Its dimension
// columns and tables come from the kind table (LedgerKinds.h), so only
// fixed names ever reach a statement; the account condition and the
// selection are structured and bound by the engines.
#include "platform/suite/ListCondition.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace arap {

// The extra condition on the account table of a kind.
enum class AccountCondition : std::uint8_t {
    None,
    DepartmentAccounts,  // accounts with department accounting
    ItemAccounts,        // accounts with item accounting
};

// The SQL term of the condition on the account table `alias` ("code"):
// empty for None.
QString AccountConditionSql(AccountCondition c, const QString& alias = QStringLiteral("code"));

// A selection the lines must fall in: the items of one item class, or a
// list of accounts. No codes: no restriction, not by item class either.
struct LedgerSelection {
    enum class Kind : std::uint8_t { None, Items, Accounts };
    Kind kind = Kind::None;
    QString itemClass;  // Items
    QStringList codes;  // item codes or account codes

    static LedgerSelection items(const QString& itemClass, const QStringList& itemCodes);
    static LedgerSelection accounts(const QStringList& accountCodes);
    bool isEmpty() const { return kind == Kind::None; }

    // The term on the lines with its values bound: Items "<classColumn> =
    // ? AND <itemColumn> IN (?, ...)", Accounts "<accountColumn> IN (?,
    // ...)"; empty for None. Columns are plain names, optionally after a
    // table alias; throws Error for any other text.
    SqlCondition term(const QString& itemClassColumn, const QString& itemColumn, const QString& accountColumn) const;
};

struct LedgerRequest {
    std::uint8_t icx = 0;  // the ledger kind (LedgerKinds.h)
    // Master tables of the first and second dimension, code and name columns.
    QString FLTable, FLCode, FLName;
    QString MXTable, MXCode, MXName;
    // Voucher-line columns of the first level, the query object and the
    // second level.
    QString StrFLXM;
    QString StrCXXM;
    QString StrMXXM;
    AccountCondition strcode = AccountCondition::None;
    QString StrYyy;  // the query object's code; empty: all objects
    std::uint8_t IntMonth1 = 1;
    std::uint8_t IntMonth2 = 1;
    // Bounds of the end balance as numbers in text; empty: no bound.
    QString StrYE1, StrYE2;
    std::uint8_t IntDir = 0;      // 0 any, 1 debit balances, 2 credit balances
    std::uint8_t IntInclude = 0;  // 1 unposted vouchers, 2 credit line; summed
    LedgerSelection StrIn;
    bool bJeYe = false;  // multi-column ledger: amounts (true) or balances

    bool includesUnposted() const { return (IntInclude & 1) != 0; }
    bool showsCreditLine() const { return IntInclude > 1; }
};

// A drill to the detail ledger: the target takes every field but the
// balance bounds and the analysis switch, which keep its own values.
void CopyForDrill(const LedgerRequest& from, LedgerRequest& to);

// The include switches as the conditions compose them.
std::uint8_t IncludeFlags(bool unposted, bool creditLine);
// The direction filter of the two boxes: both or neither is 0.
std::uint8_t DirectionFlag(bool debit, bool credit);

}  // namespace arap
