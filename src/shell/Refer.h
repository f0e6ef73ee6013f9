#pragma once
// The reference of an archive code field and of user-defined fields. A
// reference shows the dialog of the archive kind (ReferArchives.h),
// pre-filtered by the text typed in the field and limited by the
// operator's data rights, and hands back the chosen row. Typed text only
// ever reaches SQL as a bound value.
#include "platform/db/RecordSet.h"
#include "platform/refer/ReferFilter.h"
#include "platform/refer/ReferSession.h"
#include "platform/refer/ReferSource.h"

#include <QString>
#include <optional>

namespace arap {

// The context of the session's references: its account connection, the
// data-rights condition of its public service and its dialog.
ReferContext CurrentReferContext();

// Shows the reference of the kind and returns the chosen rows, or nothing
// when the user chose none. The text is the search text on entry ("%" +
// text + "%" on the kind's text columns; "%" and "_" in it are wildcards)
// and, when a row is chosen, becomes that row's return field (by default
// the kind's; a field given as a number counts columns from 0). The
// kind's text condition (and for departments the leaf condition) is
// appended to extraFilter, which the dialog gets except for items (kind
// 4). Kind 3 shows the account reference and returns nothing; kind 999
// shows nothing, sets the text to returnField and returns nothing. A
// failing step is logged and skipped, so the caller then sees a reference
// that was cancelled.
std::optional<RecordSet> ReferCore(int kind, ReferFilter& extraFilter, const QString& returnField, QString& text);
std::optional<RecordSet> ReferCore(int kind, QString& text);

// The text after ReferCore without an extra filter: the chosen value, or
// the text unchanged when nothing was chosen.
QString Refer(int kind, const QString& returnField, QString& text);
QString Refer(int kind, QString& text);

// The general ledger's account reference on the typed text; a chosen
// account's code replaces it. lineAccounts lists only the leaf accounts
// kept for neither side's partners. Errors pass to the caller.
void ReferAccount(QString& text, bool lineAccounts = false);

// The items of one item class whose code or name starts with the text
// (the inventories for the class "ch"); a chosen item's code replaces the
// text. False when the class is empty or nothing was chosen; Error when
// the class does not exist.
bool ReferItem(const QString& itemClass, QString& text);
// The same, handing back the chosen item's row (citem_class, citemcode,
// citemname) and leaving the text to the caller.
std::optional<RecordSet> ReferItemRow(const QString& itemClass, const QString& text);
// The item classes ("fitem"); the chosen class's row (citem_class,
// citem_name), nothing when none was chosen.
std::optional<RecordSet> ReferItemClass();
// The rows of a prepared source in a plain list; the chosen rows, nothing
// when none was chosen.
std::optional<RecordSet> ReferStatement(ReferSource source);
// ... under conditions of the source's columns besides the dialog's own.
std::optional<RecordSet> ReferStatement(ReferSource source, const ReferFilter& filter);
// The chart of accounts (table "code") under the filter in a plain list;
// the chosen rows, nothing when none was chosen.
std::optional<RecordSet> ReferAccountTable(const ReferFilter& filter);

// The reference of a card's line user-defined field (cDefine22-37): the
// values of its data source (0 the user-defined archive, 1 "table,column",
// 2 "archive,column" as the source text), the chosen one replacing the
// value. Always false. Errors pass to the caller.
bool ReferDefine(const QString& fieldName, QString& value, int dataSource, const QString& sourceText);

// The reference of a user-defined item of the query filters (by its field
// name, "cDefine1" ...): a chosen value replaces the value. False, after
// "Init Failed in (JorbDefPro.clsDefPro)" (16), when the user-defined item
// component cannot start.
bool GetUserDefRefVal(const QString& itemName, QString& value);

}  // namespace arap
