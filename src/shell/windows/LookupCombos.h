#pragma once
// Combo boxes filled from the archives (entries from shell/Lookups.h).
#include <QString>

class QComboBox;
class QListWidget;

namespace arap {

// Adds "所有币种" when all is 1, the local currency, then every currency
// shown in lists.
void FillExchCombo(QComboBox* combo, int all);
// Clears the combo; adds an empty entry when asked, then "class  name" of
// one item class or of all; selects the first entry.
void FillItemClassCombo(QComboBox* combo, const QString& itemClass = QString(), bool withBlank = false);
// Adds "00  所有类型", then "code  name" of the list kind's types: "CGFP"
// purchase invoices, "XSFP" sales invoices, "YSD"/"YFD" other documents,
// "JSD" receipts and payments, anything else every type.
void FillVouchTypeCombo(QComboBox* combo, const QString& listKind);
// Adds the names of the settlement styles in code order.
void FillSSNameCombo(QComboBox* combo);
// Adds "code  name" of this side's leaf accounts, puts "所有科目" first and
// selects it.
void FillArApAccountCombo(QComboBox* combo);
// Adds the name of every account set the login offers.
void FillAccInfoList(QListWidget* list);

}  // namespace arap
