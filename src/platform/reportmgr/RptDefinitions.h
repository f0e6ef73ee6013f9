#pragma once
// Stored report definitions (RPT_GlbDEF, RPT_FldDEF, RPT_FltDEF): a report
// of a system by name, its data source by the key of a registered data
// object, its columns chosen from that object's columns and its filter
// items. Nothing stored is ever run as SQL.
#include "platform/reportmgr/RptTypes.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace arap {

class Db;

struct RptFieldDef {
    QString name;
    QString captionPar;
    QString caption;
    int width = -1;
    QString format;
    int tpyGroup = 0;
    bool codeName = false;
    bool visible = true;
    int align = 0;
};

struct RptFilterDef {
    QString name;
    QString caption;
    RptItemKind kind = RptItemKind::Text;
    QStringList options;
    bool range = false;
    int mode = 0;
    // A code item's reference: an archive kind's number, or "refer interface".
    QString expression;
};

struct RptDefinition {
    int id = 0;  // 0 until stored
    QString sysId;
    QString name;
    QString group;
    QString title;
    QString source;
    QString authId;
    bool system = false;
    bool filterOnly = false;
    QList<RptFieldDef> fields;    // in display order
    QList<RptFilterDef> filters;  // in display order

    // The report's column format and a filter of empty items.
    RptFormat format() const;
    RptFilter filter() const;
};

namespace rptdefs {

// The definition of (system, name); nothing when there is none.
std::optional<RptDefinition> Find(Db& db, const QString& sysId, const QString& name);
// The reports of a system the report list shows (filter-only ones left out),
// by group and name.
QList<RptDefinition> List(Db& db, const QString& sysId);
// Stores the definition in one transaction (a new one when its id is 0,
// else replacing the rows of its id) and returns its id. Throws Error when
// the source is not registered, a column is not one of the source's, a
// name is taken, or a code item's reference is not a known kind.
int Save(Db& db, const RptDefinition& def, const RptSources& sources);
// Deletes the report's rows in one transaction; beforeWrite sees each
// statement first (a test fails one there). Throws Error for a report of
// the system's own (bSystem), which is never removed.
void Remove(Db& db, int id, const std::function<void(const QString& sql)>& beforeWrite = {});
// Copies the report of (system, from) under a new ID and name into a group;
// the copy is the user's. Throws Error when the name is empty or taken or
// there is no such report. Returns the new ID.
int Copy(Db& db, const QString& sysId, const QString& from, const QString& name, const QString& group);
// Writes caption, order (the list's order), width, visibility and the
// group mark of the given columns of a report in one transaction. Throws
// Error for a column the report does not have.
void SaveFields(Db& db, int id, const QList<RptFieldDef>& fields);

// A group of the report list: its number (0 when only a report names it)
// and its name.
struct RptGroup {
    int number = 0;
    QString name;
};
// The system's groups by name, those only reports name included.
QList<RptGroup> Groups(Db& db, const QString& sysId);
// Adds, renames (its reports follow) and removes a group; each throws
// Error with the reason: an empty or taken name, no such group, a group
// that still holds reports.
int AddGroup(Db& db, const QString& sysId, const QString& name);
void RenameGroup(Db& db, const QString& sysId, int number, const QString& name);
void RemoveGroup(Db& db, const QString& sysId, int number);

}  // namespace rptdefs

}  // namespace arap
