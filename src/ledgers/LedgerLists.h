#pragma once
// The entries of the lists the ledger conditions, the ledger windows, the
// analyses, the alerts and the reconciliation offer: the objects of a
// dimension, the months, the side's accounts and their parents. Each
// reader answers entries on the session; the combo fillers
// (ledgers/windows/LedgerCombos.h) put them into lists.
#include "platform/session/Session.h"
#include "platform/suite/ListCondition.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace arap {

struct ListEntry {
    QString code;
    QString name;
    // The code, the blanks, the name: GetItemCode takes the code back out.
    QString text(int blanks) const { return code + QString(blanks, QLatin1Char(' ')) + name; }
};

// The objects of the dimension whose voucher-line column is given, in code
// order (without the leading "全部"), and the one to select.
struct ItemEntries {
    QList<ListEntry> entries;
    int selected = -1;  // index into entries; -1: none
};

// Partners (with the user's partner rights), partner classes, districts,
// departments (with the department rights), persons, inventory classes or
// inventories, by the column; none for any other column (accounts among
// them). With the range flag the codes from the first to the second code
// (either may be empty); without it the first code is a code or name to
// select: the last entry whose code or name equals it. A query that cannot
// be read gives no entries.
ItemEntries ReadItemEntries(const Session& s, const QString& column, const QString& firstCode,
                            const QString& secondCode = QString(), bool range = false);

// The items of an item class from its own table (ItemMaster), in code
// order, codes and names trimmed; with either code given, only the codes
// from the first to the second. None for a class without a table. Throws
// the database's error.
QList<ListEntry> ReadClassItems(const Session& s, const QString& itemClass, const QString& firstCode = QString(),
                                const QString& secondCode = QString());

// "<column> >= ?" and/or "<column> <= ?" joined by AND, with the codes
// bound; empty when both codes are empty. Throws Error for a column that
// is no plain name.
SqlCondition CodeRangeClause(const QString& column, const QString& firstCode, const QString& secondCode);

// The accounting months of the login year ("yyyy.MM"), entry i period i + 1,
// and the index of the login period's entry.
QStringList MonthEntries(const Session& s);
int LoginMonthIndex(const Session& s);

// The accounts the side controls, in code order; leaf accounts only when
// asked.
QList<ListEntry> ReadSideAccounts(const Session& s, bool leafOnly);

// The distinct parents of the accounts of the entries (each "code name",
// in code order): for each account below grade 1 its code one grade up,
// kept when it sorts after the last one kept; each with its name.
QList<ListEntry> ReadParentAccounts(const Session& s, const QStringList& sourceEntries);

}  // namespace arap
