#pragma once
// The archives a reference can list, by archive kind, and the sources of
// the references that are not archives of their own (items of one item
// class, values of a user-defined item, a column of a table).
#include "platform/refer/ReferSource.h"

#include <QString>
#include <QStringList>

namespace arap {

class Db;

// An archive kind: its table, the field a chosen row hands back by
// default, the columns the typed text is looked for in, whether only leaf
// codes may be chosen, the option that switches its data rights on and the
// display style (1 a list, 2 a list beside its classes).
struct ReferArchive {
    int kind = 0;
    QString table;
    QString returnField;
    QStringList textColumns;
    bool leafOnly = false;
    QString leafColumn;
    QString rightsOption;
    int style = 0;
};

inline constexpr int kReferItems = 4;
inline constexpr int kReferAccounts = 3;
inline constexpr int kReferNoDialog = 999;

// The archive of the kind; null for kinds without one (999, 0, ...).
const ReferArchive* FindReferArchive(int kind);

// The source listing the kind's archive; db supplies what the source needs
// besides its table (the local currency of the currency list). Throws
// Error for kinds without an archive and for items (see ItemSource).
ReferSource ArchiveSource(Db& db, int kind);

// The item classes ("fitem") and the items of one class: the class's item
// table, or the inventories for the class "ch". Rows carry citem_class,
// citemcode and citemname. Throws Error for a class that does not exist.
ReferSource ItemClassSource();
ReferSource ItemSource(Db& db, const QString& itemClass);
// The columns of every item source.
QList<ReferColumn> ItemColumns();

// The values of a user-defined item (UserDefine rows of one archive id).
ReferSource UserDefineSource(const QString& archiveId);

// The archive id (UserDefine.cID) of a card field by its name, without
// regard to case: cfree1-2 "20"-"21", cfree3-10 "28"-"35", cdefine1-10
// "01"-"10", cdefine11-16 "36"-"41", cdefine22-27 "22"-"27", cdefine28-37
// "42"-"51"; an empty text for any other name.
QString UserDefineId(const QString& fieldName);

// The source of a user-defined item's values and the column a chosen row
// hands back, by the item's data source: 0 its UserDefine values, 1 the
// distinct values of a table's column, 2 another archive (sourceName, a
// table of the archive kinds, or any table) handing back its column.
// Names are checked against the schema; throws Error when they do not
// exist or the data source is unknown.
struct UserDefItemSource {
    ReferSource source;
    QString returnColumn;
};
UserDefItemSource MakeUserDefItemSource(Db& db, int dataSource, const QString& fieldName, const QString& table,
                                        const QString& column, const QString& sourceName);

// The distinct values of a column of a table, both checked against the
// schema; throws Error when either does not exist.
ReferSource TableColumnSource(Db& db, const QString& table, const QString& column);

// The archive whose table is named (compared without regard to case);
// null when none.
const ReferArchive* FindReferArchiveByTable(const QString& table);

}  // namespace arap
