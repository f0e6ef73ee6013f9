/*
 * Fills combo boxes and a list widget with entries computed in shell/Lookups.h; except for the
 * item class combo, which is cleared first, the fillers append and so expect an empty widget.
 */
#include "shell/windows/LookupCombos.h"

#include "shell/Lookups.h"

#include <QComboBox>
#include <QListWidget>

namespace arap {

void FillExchCombo(QComboBox* combo, int all) { combo->addItems(ExchComboEntries(all == 1)); }

void FillItemClassCombo(QComboBox* combo, const QString& itemClass, bool withBlank)
{
    const QStringList entries = ItemClassComboEntries(itemClass, withBlank);
    combo->clear();
    combo->addItems(entries);
    if (combo->count() > 0) combo->setCurrentIndex(0);
}

void FillVouchTypeCombo(QComboBox* combo, const QString& listKind)
{
    combo->addItems(VouchTypeComboEntries(listKind));
}

void FillSSNameCombo(QComboBox* combo) { combo->addItems(SSNameComboEntries()); }

void FillArApAccountCombo(QComboBox* combo)
{
    combo->addItems(ArApAccountComboEntries());
    // Inserting above an already selected account moves the selection to index 1, hence the
    // explicit return to 0.
    combo->insertItem(0, QStringLiteral("所有科目"));
    combo->setCurrentIndex(0);
}

void FillAccInfoList(QListWidget* list) { list->addItems(AccInfoListEntries()); }

}  // namespace arap
