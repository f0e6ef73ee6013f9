#pragma once
// The table of ledger kinds as data: for each kind its names, the
// dimension of its first and second level (with the alternatives the
// conditions offer), the dimension of its query object and its account
// condition; the master table of every dimension and its voucher-line
// column by accounting model. The conditions fill a request from it and
// the engines read nothing else to name a column or a table.
#include "ledgers/LedgerRequest.h"
#include "platform/session/Side.h"

#include <QList>
#include <QString>
#include <optional>

namespace arap {

class Db;

enum class LedgerDimension : std::uint8_t { Account, Partner, Department, Person, Item, PartnerClass, DistrictClass };

// A master table with its code and name columns.
struct DimensionMaster {
    QString table;
    QString code;
    QString name;
};

struct LedgerKind {
    int icx = 0;
    QString balanceName;  // empty: no balance table of this kind
    QString detailName;
    LedgerDimension first = LedgerDimension::Partner;
    // The query object's dimension (StrCXXM); the object's code is StrYyy
    // unless the kind has no object.
    LedgerDimension query = LedgerDimension::Partner;
    bool hasObject = true;
    // The second levels offered, the default first.
    QList<LedgerDimension> seconds;
    // "部门为统计项" / "项目为统计项": the first and the second level trade
    // places.
    bool statisticSwaps = false;
    AccountCondition condition = AccountCondition::None;
};

// The kinds of the side, 0 to 8 in order (kind 8, the multi-column
// ledger, has a detail ledger only).
QList<LedgerKind> LedgerKinds(Side side);
// The kind of the index; nullopt outside 0..8.
std::optional<LedgerKind> LedgerKindOf(Side side, int icx);

// The voucher-line column of a dimension: simple model (true) or detailed.
QString DimensionColumn(LedgerDimension d, Side side, bool simpleModel);
// The master table of a dimension other than the item.
DimensionMaster DimensionMasterOf(LedgerDimension d, Side side);
// The items of an item class: its table "fitemss" + class, or the
// inventories for "ch". Nullopt for a class that names no item table of
// the account set (nor a valid class at all).
std::optional<DimensionMaster> ItemMaster(Db& account, const QString& itemClass);

// What the conditions chose for a kind.
struct LedgerKindChoice {
    int icx = 0;
    bool statistic = false;   // the first and second level trade places
    int secondChoice = 0;     // index into the kind's seconds
    // The item table when a level is the item; nullopt: no item class.
    std::optional<DimensionMaster> item;
};

// Writes the kind, the dimension columns and tables and the account
// condition of the choice into the request; false (request unchanged)
// for an unknown kind, a second choice out of range, or an item level
// without its item table.
bool ApplyLedgerKind(LedgerRequest& request, Side side, bool simpleModel, const LedgerKindChoice& choice);

}  // namespace arap
