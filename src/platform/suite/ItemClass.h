#pragma once
// Item classes (project items): the class row in fitem, the description of
// its standard columns in fitemstructure, and its two tables, "fitemss" + c
// (items) and "fitemss" + c + "class" (categories).
#include <QString>
#include <optional>

namespace arap {

class Db;

// A class code names tables, so only one or two letters or digits pass.
bool isValidItemClass(const QString& itemClass);
QString itemTableName(const QString& itemClass);       // "fitemss" + c
QString itemCategoryTable(const QString& itemClass);   // "fitemss" + c + "class"

// The items of a class as rows of citemcode and citemname: its items
// table, or the inventories for the class "ch"; empty when the class is
// not valid or has no items table. Only fixed names go into the text.
QString ItemRowsSql(Db& account, const QString& itemClass);
// The name of the item of the code in the class's items; nullopt when the
// class is not valid or has no items table.
std::optional<QString> ItemNameIn(Db& account, const QString& itemClass, const QString& itemCode);

// Adds the class and creates its tables (in the caller's transaction when
// there is one). categoryRule is the coding scheme of its categories, one
// digit per level ("22"). Throws Error for an invalid or existing class.
void AddItemClass(Db& account, const QString& itemClass, const QString& name, const QString& categoryRule);
// Creates only the class's two tables, empty (in the caller's transaction
// when there is one). Throws Error for an invalid class.
void CreateItemClassTables(Db& account, const QString& itemClass);

}  // namespace arap
