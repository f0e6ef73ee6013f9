/*
 * Fills the combo boxes of the ledger windows: each function gets its rows from a reader or from
 * ZzPub, writes them as text and, except in the last two, sets the selection. Index arithmetic
 * here depends on the order in which rows are added.
 */
#include "ledgers/windows/LedgerCombos.h"

#include "ledgers/LedgerLists.h"
#include "platform/gl/ZzPub.h"

#include <QComboBox>

namespace arap {

void FillItemCombo(const Session& s, QComboBox* list, const QString& column, const QString& firstCode,
                   const QString& secondCode, bool range)
{
    const ItemEntries items = ReadItemEntries(s, column, firstCode, secondCode, range);
    list->clear();
    list->addItem(QStringLiteral("全部"));
    for (const ListEntry& e : items.entries) list->addItem(e.text(2));
    // The reader's index counts entries only, while row 0 holds "全部", so entry 0 is row 1. The
    // explicit -1 is needed because Qt selects the first row added to an empty combo.
    list->setCurrentIndex(items.selected >= 0 ? items.selected + 1 : -1);
}

void FillMonthCombo(const Session& s, QComboBox* list)
{
    list->clear();
    list->addItems(MonthEntries(s));
    list->setCurrentIndex(LoginMonthIndex(s));
}

void FillEndMonthCombo(const Session& s, QComboBox* startList, QComboBox* endList)
{
    Q_UNUSED(startList);
    FillMonthCombo(s, endList);
}

void FillArApKmCombo(const Session& s, QComboBox* list, bool leafOnly)
{
    for (const ListEntry& e : ReadSideAccounts(s, leafOnly)) list->addItem(e.text(1));
    if (list->count() > 0) list->setCurrentIndex(0);
}

void FillParentKmCombo(const Session& s, QComboBox* source, QComboBox* target)
{
    QStringList entries;
    // The source's texts are copied before the target is cleared, so passing one combo as both
    // still works.
    for (int i = 0; i < source->count(); ++i) entries << source->itemText(i);
    target->clear();
    for (const ListEntry& e : ReadParentAccounts(s, entries)) target->addItem(e.text(1));
    if (target->count() > 0) target->setCurrentIndex(0);
}

void FillKmAssCombo(const ZzPub& zz, QComboBox* list, int kind) { list->addItems(zz.kmAssToCombo(kind)); }

void FillBookTypeCombo(const ZzPub& zz, QComboBox* list, const QString& accountCode)
{
    list->clear();
    list->addItems(zz.kmBooktypeToBombo(accountCode));
}

}  // namespace arap
