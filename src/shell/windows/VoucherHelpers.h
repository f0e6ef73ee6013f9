#pragma once
// The card helpers that work on a card control: the reference and the
// validation of a user-defined item of the head (section 0) or the lines
// (section 1) by the item's state on the card, and the data source every
// card control is given when its window loads.
#include <QString>

namespace arap {

class clsDefPro;
class ctlVoucher;
struct ItemState;

// The values of the item's source offered for choice; a chosen value
// replaces the value, a cancelled reference leaves it. False only when the
// user-defined item component cannot start ("Init Failed in
// (JorbDefPro.clsDefPro)").
bool ReferUserDefItem(ctlVoucher& card, const QString& key, QString& value, int section);

// Whether the value may stand in the item: an empty value always may.
// Items without validity check pass (an archive item's code is looked up
// on the way). Otherwise a value outside the source is refused with
// caption + "非法，请重新输入。", or, when it was to be added to the archive
// and could not be, caption + "非法，且建档失败。"; cancel is then 1.
bool CheckUserDefItem(ctlVoucher& card, const QString& key, const QString& value, int& cancel, int section);

// The user-defined item component's answer on a value by the item's data
// source (0 its archive values, 1 "table,column", 2 "archive,column"):
// clsDefPro::kValid, kAdded, kIllegal or kAddFailed. Errors (a source the
// account set does not have) pass to the caller.
int ValidateUserDefValue(clsDefPro& pro, const ItemState& item, const QString& value);

// Whether the value typed into body cell (line, column) may stand: a
// user-defined item by its source (a code of an archive item becomes its
// value), the numeric and date items by their form. A refusal is shown
// ("第n行" + caption + "录入错误，请检查！", plain box) and answers false.
bool CheckBodyDefineForValid(ctlVoucher& card, int column, int line, QString& value);

// Gives the card the session's data source (made on first use, then
// handed the current login at every call).
void SetVoucherDataSource(ctlVoucher& card, const QString& unused = QString());

}  // namespace arap
