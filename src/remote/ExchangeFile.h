#pragma once
// The exchange file of the remote transfer: an SQLite file carrying the
// receipts or payments of one site, their lines and the master data they
// name to another site. The sender creates its tables (CreateExchangeTables,
// and the item tables as items of a class are met); the receiver opens it
// with OpenExchangeFile, which refuses anything but a file made so.
//
// Types of the file: codes and texts TEXT with their length as a CHECK,
// amounts BIGINT in 1/10000 (as the account database), dates TEXT
// "yyyy-MM-dd", flags and bytes INTEGER, rates DOUBLE PRECISION. The limits
// are CHECK constraints, so the file refuses a value that does not fit, and
// each table's key is UNIQUE.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace arap {

class Db;
struct Session;

// The fifteen tables in creation order.
const QStringList& ExchangeTableNames();
// The creation statement of one of them; empty for any other name.
QString ExchangeTableSql(const QString& table);

// The type letter of a column of the fifteen tables: 't' text, 'd' date,
// 'b' byte, 'i' 32-bit integer, 'f' flag, 'm' amount, 'r' double; a null
// QChar for a column (or table) the file does not define.
QChar ExchangeColumnType(const QString& table, const QString& column);

// The settings rows the file carries: the 'AA' coding rows the receiver
// compares, besides the base currency and the sender's site.
const QStringList& ExchangeSettingNames();

// Creates the fifteen tables in a new file and fills AccInformation with
// the settings above, the row ("AA", "cBaseExch", "本位币", local currency)
// and the sender's (system id, "RemoteID") row. Runs in the file's open
// transaction when there is one. Throws Error on a file that holds any
// table already, or when a value does not fit.
void CreateExchangeTables(const Session& s, Db& file);

// An added column of an item class (a fitemstructure row with iSubItem 0
// and imode of 6 or more).
struct ItemColumn {
    QString field;    // cfield_name
    int itype = 0;    // 1 long, 3 text, 4 date, 5 flag, other: no column
    int ilength = 0;  // the text's length (itype 3)
};

// The statements of an item class's tables: the category table
// "fitemss" + class + "class", the item table "fitemss" + class and one
// ALTER per added column that has a type. Throws Error, before anything
// runs, for a class code that is not valid or an added column whose name
// is not a plain name of up to 30 characters or is a standard column.
QStringList ItemTablesSql(const QString& itemClass, const QList<ItemColumn>& added);
// "fitemss97sub", the sub-items of class "97".
QString ItemSubTableSql();
// Runs them on the file.
void CreateItemTables(Db& file, const QString& itemClass, const QList<ItemColumn>& added);
void CreateItemSubTable(Db& file);
// The added columns of the class as a database's fitemstructure describes
// them, in citem_sqr order.
QList<ItemColumn> AddedItemColumns(Db& db, const QString& itemClass);

// Opens a received file for reading and marking its bills, after checking,
// on a connection of its own that trusts nothing in the file, that it is an
// undamaged SQLite file with exactly the tables the export makes (the item
// tables as its own fitemstructure describes them) and nothing else, sent
// by another site, its bills all of this side. The returned connection is
// the file's own; it is never attached to the account database. Throws
// Error with the refusal's text.
std::unique_ptr<Db> OpenExchangeFile(const Session& s, const QString& path);

// Refusal texts of a received file.
QString ExchangeDamagedText();                          // "交换文件已损坏"
QString ExchangeMissingText(const QString& table);      // "交换文件缺少[" + table + "]"
QString ExchangeForeignObjectText(const QString& name); // "交换文件含有不允许的对象[" + name + "]"
QString ExchangeNotOursText();                          // "交换文件不是本系统的单据"
QString ExchangeSenderText();                           // "交换文件发送方不合法"

}  // namespace arap
