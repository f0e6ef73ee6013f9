#pragma once
// The lists of the ledger conditions and windows, filled from the readers
// of ledgers/LedgerLists.h; the analyses, the alerts and the
// reconciliation fill theirs the same way.
#include "platform/session/Session.h"

#include <QString>

class QComboBox;

namespace arap {

class ZzPub;

// Empties the list, adds "全部", then "code  name" of every object of the
// column's dimension. Without the range flag the last entry whose code or
// name equals the first code is selected (its handlers run); otherwise, or
// when none matches, nothing is.
void FillItemCombo(const Session& s, QComboBox* list, const QString& column, const QString& firstCode,
                   const QString& secondCode = QString(), bool range = false);
// The months of the login year, the login period's selected; the end
// list's filler leaves the start list as it is.
void FillMonthCombo(const Session& s, QComboBox* list);
void FillEndMonthCombo(const Session& s, QComboBox* startList, QComboBox* endList);
// Adds "code name" of the side's accounts (leaf accounts only when asked)
// after what the list holds, and selects the first entry.
void FillArApKmCombo(const Session& s, QComboBox* list, bool leafOnly);
// Empties the target and adds "code name" of the distinct parents of the
// source's accounts; selects the first when there is one.
void FillParentKmCombo(const Session& s, QComboBox* source, QComboBox* target);
// The general ledger's lists: the accounts with customer (15) or vendor
// (16) accounting, and the output formats of an account's book.
void FillKmAssCombo(const ZzPub& zz, QComboBox* list, int kind);
void FillBookTypeCombo(const ZzPub& zz, QComboBox* list, const QString& accountCode = QString());

}  // namespace arap
