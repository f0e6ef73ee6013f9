/*
 * Loads, checks and stores report definitions, each a head row in RPT_GlbDEF with column and
 * filter rows under the same ID, and keeps the groups the reports are listed by. Find builds a
 * whole definition, from which format() and filter() make the objects a report works with. Save
 * and Copy both write through writeRows inside a transaction they open themselves. Reports refer
 * to a group by its name, not its number, so the group functions have to keep RPT_Group and
 * RPT_GlbDEF in step. Refusals are thrown as Error, and inside a transaction that happens before
 * commit is reached.
 */
#include "platform/reportmgr/RptDefinitions.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/refer/ReferArchives.h"

namespace arap {

namespace {

const QString kSource = QStringLiteral("RptDefinitions");
// Find and writeRows must use the same separator: the options A and B are stored as "A|B" and
// split back into two.
const QChar kOptionSeparator = u'|';

void refuse(const QString& text) { throw Error(5, kSource, text); }

// The reference of a code item: an archive kind or the report's interface.
void readReference(const RptFilterDef& f, RptFilterItem& item)
{
    if (item.kind != RptItemKind::Code) return;
    if (f.expression.trimmed().compare(kRptReferInterface, Qt::CaseInsensitive) == 0) {
        item.referInterface = true;
        return;
    }
    // An expression such as "12" sets referKind to 12 if that archive kind is known. Text that is
    // no number, or an unknown kind, leaves referKind at its default without an error, since
    // refusing it is the task of check when the report is saved.
    bool ok = false;
    const int kind = f.expression.trimmed().toInt(&ok);
    if (ok && FindReferArchive(kind)) item.referKind = kind;
}

// Refuses a definition before anything is written, stopping at the first problem found. It needs
// the registered source, because the allowed column names come from the data object itself and not
// from the database.
void check(const RptDefinition& def, const RptSources& sources)
{
    if (def.sysId.trimmed().isEmpty() || def.name.trimmed().isEmpty()) refuse(QStringLiteral("报表名称不能为空。"));
    const std::shared_ptr<IRptDataObject> source = sources.make(def.source);
    if (!source) refuse(QStringLiteral("数据源[%1]不存在。").arg(def.source));
    const QStringList columns = source->columns();
    QStringList seen;
    for (const RptFieldDef& f : def.fields) {
        if (!columns.contains(f.name, Qt::CaseInsensitive))
            refuse(QStringLiteral("数据源[%1]没有栏目[%2]。").arg(def.source, f.name));
        // Names are compared without case, so "cCode" and "CCODE" count as the same column.
        if (seen.contains(f.name, Qt::CaseInsensitive)) refuse(QStringLiteral("栏目[%1]重复。").arg(f.name));
        seen << f.name;
    }
    // Columns and filter items are separate lists, so a filter item may bear the name of a column.
    seen.clear();
    for (const RptFilterDef& f : def.filters) {
        if (f.name.trimmed().isEmpty()) refuse(QStringLiteral("过滤项名称不能为空。"));
        if (seen.contains(f.name, Qt::CaseInsensitive)) refuse(QStringLiteral("过滤项[%1]重复。").arg(f.name));
        seen << f.name;
        if (f.kind != RptItemKind::Code) continue;
        const QString e = f.expression.trimmed();
        bool ok = false;
        const int kind = e.toInt(&ok);
        // Accepts the same two forms as readReference, so a code item that passes here gets its
        // reference when filter() is built. A new form has to be added in both places.
        if (e.compare(kRptReferInterface, Qt::CaseInsensitive) != 0 && !(ok && FindReferArchive(kind)))
            refuse(QStringLiteral("过滤项[%1]的参照[%2]不存在。").arg(f.name, e));
    }
}

}  // namespace

RptFormat RptDefinition::format() const
{
    RptFormat fmt;
    for (const RptFieldDef& f : fields) {
        RptColumn c;
        c.Name = f.name;
        c.caption = f.caption;
        c.captionPar = f.captionPar;
        c.TpyGroup = f.tpyGroup;
        c.CodeName = f.codeName;
        c.width = f.width;
        c.align = f.align;
        c.format = f.format;
        c.visible = f.visible;
        fmt.cols.append(c);
    }
    return fmt;
}

RptFilter RptDefinition::filter() const
{
    RptFilter flt;
    for (const RptFilterDef& f : filters) {
        RptFilterItem i;
        i.Name = f.name;
        // The caption shown falls back to the name; the stored definition keeps its empty caption.
        i.strcaption = f.caption.isEmpty() ? f.name : f.caption;
        i.kind = f.kind;
        i.range = f.range;
        i.options = f.options;
        readReference(f, i);
        flt.add(std::move(i));
    }
    return flt;
}

namespace rptdefs {

namespace {

// Fills the head only and leaves fields and filters empty; Find adds them afterwards, List does
// not.
RptDefinition headOf(const RecordSet& rs, int row)
{
    RptDefinition d;
    d.id = rs.at(row, QStringLiteral("ID")).toInt();
    d.sysId = rs.at(row, QStringLiteral("cSysID")).toString();
    d.name = rs.at(row, QStringLiteral("cName")).toString();
    d.group = rs.at(row, QStringLiteral("cGroup")).toString();
    d.title = rs.at(row, QStringLiteral("cTitle")).toString();
    d.source = rs.at(row, QStringLiteral("cSource")).toString();
    d.authId = rs.at(row, QStringLiteral("cAuthID")).toString();
    d.system = rs.at(row, QStringLiteral("bSystem")).toBool();
    d.filterOnly = rs.at(row, QStringLiteral("bFilterOnly")).toBool();
    return d;
}

// The trailing space matters, as the callers append their WHERE directly.
const QString kHead = QStringLiteral(
    "SELECT ID, cSysID, cName, cGroup, cTitle, cSource, cAuthID, bSystem, bFilterOnly FROM RPT_GlbDEF ");

}  // namespace

std::optional<RptDefinition> Find(Db& db, const QString& sysId, const QString& name)
{
    const RecordSet head = db.query(kHead + QStringLiteral("WHERE cSysID = ? AND cName = ?"), {sysId, name});
    if (head.isEmpty()) return std::nullopt;
    RptDefinition d = headOf(head, 0);
    // The name as second sort key gives a stable order when two rows share a position.
    const RecordSet fields = db.query(
        QStringLiteral("SELECT cFieldName, cCaptionPar, cCaption, iWidth, cFormat, iTpyGroup, bCodeName, bVisible, iAlign "
                       "FROM RPT_FldDEF WHERE ID = ? ORDER BY iPos, cFieldName"),
        {d.id});
    for (int r = 0; r < fields.recordCount(); ++r) {
        RptFieldDef f;
        f.name = fields.at(r, QStringLiteral("cFieldName")).toString();
        f.captionPar = fields.at(r, QStringLiteral("cCaptionPar")).toString();
        f.caption = fields.at(r, QStringLiteral("cCaption")).toString();
        f.width = fields.at(r, QStringLiteral("iWidth")).toInt();
        f.format = fields.at(r, QStringLiteral("cFormat")).toString();
        f.tpyGroup = fields.at(r, QStringLiteral("iTpyGroup")).toInt();
        f.codeName = fields.at(r, QStringLiteral("bCodeName")).toBool();
        f.visible = fields.at(r, QStringLiteral("bVisible")).toBool();
        f.align = fields.at(r, QStringLiteral("iAlign")).toInt();
        d.fields.append(f);
    }
    const RecordSet filters = db.query(
        QStringLiteral("SELECT name, cCaption, cKind, cOptions, bRange, ModeEx, expression "
                       "FROM RPT_FltDEF WHERE ID = ? ORDER BY iPos, name"),
        {d.id});
    for (int r = 0; r < filters.recordCount(); ++r) {
        RptFilterDef f;
        f.name = filters.at(r, QStringLiteral("name")).toString();
        f.caption = filters.at(r, QStringLiteral("cCaption")).toString();
        f.kind = RptItemKindOf(filters.at(r, QStringLiteral("cKind")).toString());
        const QString options = filters.at(r, QStringLiteral("cOptions")).toString();
        // Splitting an empty string would give a list with one empty option, so the list is left
        // empty instead.
        if (!options.isEmpty()) f.options = options.split(kOptionSeparator);
        f.range = filters.at(r, QStringLiteral("bRange")).toBool();
        f.mode = filters.at(r, QStringLiteral("ModeEx")).toInt();
        f.expression = filters.at(r, QStringLiteral("expression")).toString();
        d.filters.append(f);
    }
    return d;
}

// The definitions returned have no columns or filter items. Passing one to Save would delete the
// stored rows of that report and put none back, so load it with Find before changing it.
QList<RptDefinition> List(Db& db, const QString& sysId)
{
    const RecordSet rs =
        db.query(kHead + QStringLiteral("WHERE cSysID = ? AND bFilterOnly = 0 ORDER BY cGroup, cName"), {sysId});
    QList<RptDefinition> out;
    for (int r = 0; r < rs.recordCount(); ++r) out.append(headOf(rs, r));
    return out;
}

namespace {

// The group row of a name the system does not list yet.
void ensureGroup(Db& db, const QString& sysId, const QString& group)
{
    // A report may have a blank group; no group row is made for it.
    if (group.trimmed().isEmpty()) return;
    const QVariant known =
        db.scalar(QStringLiteral("SELECT iGroup FROM RPT_Group WHERE cSysID = ? AND cGroup = ?"), {sysId, group});
    if (!known.isValid() || known.isNull())
        db.insertRow(QStringLiteral("RPT_Group"), {{QStringLiteral("cSysID"), sysId}, {QStringLiteral("cGroup"), group}});
}

// The report's own row does not count: saving report 7 under its present name finds ID 7 and
// passes, while a new report, with id 0, is stopped by a stored report of that name.
bool nameTaken(Db& db, const QString& sysId, const QString& name, int id)
{
    const QVariant taken =
        db.scalar(QStringLiteral("SELECT ID FROM RPT_GlbDEF WHERE cSysID = ? AND cName = ?"), {sysId, name});
    return taken.isValid() && !taken.isNull() && taken.toInt() != id;
}

// The head (new when the id is 0), columns and filter items of a report,
// inside the caller's transaction; its id.
int writeRows(Db& db, const RptDefinition& def)
{
    // The name is checked first, also because the new ID is later read back by system and name,
    // which must then point to one report.
    if (nameTaken(db, def.sysId, def.name, def.id)) refuse(QStringLiteral("报表[%1]已存在。").arg(def.name));
    const ColumnValues head{{QStringLiteral("cSysID"), def.sysId},   {QStringLiteral("cName"), def.name},
                            {QStringLiteral("cGroup"), def.group},   {QStringLiteral("cTitle"), def.title},
                            {QStringLiteral("cSource"), def.source}, {QStringLiteral("cAuthID"), def.authId},
                            {QStringLiteral("bSystem"), int(def.system)},
                            {QStringLiteral("bFilterOnly"), int(def.filterOnly)}};
    int id = def.id;
    if (id == 0) {
        db.insertRow(QStringLiteral("RPT_GlbDEF"), head);
        // The insert is given no ID, so the number the new row received is looked up by its unique
        // pair of system and name.
        id = db.scalar(QStringLiteral("SELECT ID FROM RPT_GlbDEF WHERE cSysID = ? AND cName = ?"), {def.sysId, def.name})
                 .toInt();
    } else {
        // Anything but one updated row means the id is not stored. Refusing here, ahead of the
        // deletes and inserts, avoids column and filter rows without a head.
        if (db.updateRows(QStringLiteral("RPT_GlbDEF"), head, {{QStringLiteral("ID"), id}}) != 1)
            refuse(QStringLiteral("报表[%1]不存在。").arg(def.name));
        // The old rows are removed and the whole list is written again, so a column or filter item
        // missing from def disappears from the report.
        db.exec(QStringLiteral("DELETE FROM RPT_FldDEF WHERE ID = ?"), {id});
        db.exec(QStringLiteral("DELETE FROM RPT_FltDEF WHERE ID = ?"), {id});
    }
    // The report list leaves filter-only definitions out, so they do not bring a group into being.
    if (!def.filterOnly) ensureGroup(db, def.sysId, def.group);
    // Positions run from 1 in list order and are what Find sorts by; the order of def.fields is
    // thus kept, and the count starts again for the filter items.
    int pos = 0;
    for (const RptFieldDef& f : def.fields)
        db.insertRow(QStringLiteral("RPT_FldDEF"),
                     {{QStringLiteral("ID"), id},
                      {QStringLiteral("cFieldName"), f.name},
                      {QStringLiteral("cCaptionPar"), f.captionPar},
                      {QStringLiteral("cCaption"), f.caption},
                      {QStringLiteral("iPos"), ++pos},
                      {QStringLiteral("iWidth"), f.width},
                      {QStringLiteral("cFormat"), f.format},
                      {QStringLiteral("iTpyGroup"), f.tpyGroup},
                      {QStringLiteral("bCodeName"), int(f.codeName)},
                      {QStringLiteral("bVisible"), int(f.visible)},
                      {QStringLiteral("iAlign"), f.align}});
    pos = 0;
    for (const RptFilterDef& f : def.filters)
        db.insertRow(QStringLiteral("RPT_FltDEF"), {{QStringLiteral("ID"), id},
                                                    {QStringLiteral("name"), f.name},
                                                    {QStringLiteral("cCaption"), f.caption},
                                                    {QStringLiteral("iPos"), ++pos},
                                                    {QStringLiteral("cKind"), RptItemKindText(f.kind)},
                                                    {QStringLiteral("cOptions"), f.options.join(kOptionSeparator)},
                                                    {QStringLiteral("bRange"), int(f.range)},
                                                    {QStringLiteral("ModeEx"), f.mode},
                                                    {QStringLiteral("expression"), f.expression}});
    return id;
}

// Looks up number and system together, so a number belonging to another system is refused. Its
// callers can then write to RPT_Group by iGroup alone.
QString groupName(Db& db, const QString& sysId, int number)
{
    const QVariant name = db.scalar(QStringLiteral("SELECT cGroup FROM RPT_Group WHERE cSysID = ? AND iGroup = ?"),
                                    {sysId, number});
    if (!name.isValid() || name.isNull()) refuse(QStringLiteral("分组不存在。"));
    return name.toString();
}

// Expects a name already trimmed, as its callers pass it. Only RPT_Group is searched, so a name
// that merely appears in reports is still free and can be added as a proper group.
void checkGroupName(Db& db, const QString& sysId, const QString& name)
{
    if (name.trimmed().isEmpty()) refuse(QStringLiteral("分组名称不能为空。"));
    const QVariant taken =
        db.scalar(QStringLiteral("SELECT iGroup FROM RPT_Group WHERE cSysID = ? AND cGroup = ?"), {sysId, name});
    if (taken.isValid() && !taken.isNull()) refuse(QStringLiteral("分组[%1]已存在。").arg(name));
}

}  // namespace

int Save(Db& db, const RptDefinition& def, const RptSources& sources)
{
    // Checked before the transaction opens, so a faulty definition costs no write. The name clash
    // and the missing id are found later, inside writeRows.
    check(def, sources);
    Transaction tx(db);
    const int id = writeRows(db, def);
    tx.commit();
    return id;
}

void Remove(Db& db, int id, const std::function<void(const QString& sql)>& beforeWrite)
{
    // The flag is read from the stored row, not taken from the caller. An id without a row, or
    // with a null flag, passes.
    const QVariant system = db.scalar(QStringLiteral("SELECT bSystem FROM RPT_GlbDEF WHERE ID = ?"), {id});
    if (system.isValid() && !system.isNull() && system.toInt() != 0)
        refuse(QStringLiteral("系统固定报表不能删除。"));
    Transaction tx(db);
    for (const char* table : {"RPT_GlbDEF", "RPT_FldDEF", "RPT_FltDEF"}) {
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(QLatin1String(table));
        // Called inside the transaction, so an exception from the callback leaves before commit,
        // even when earlier tables have already been handled.
        if (beforeWrite) beforeWrite(sql);
        db.exec(sql, {id});
    }
    tx.commit();
}

int Copy(Db& db, const QString& sysId, const QString& from, const QString& name, const QString& group)
{
    if (name.trimmed().isEmpty()) refuse(QStringLiteral("报表名称不能为空。"));
    std::optional<RptDefinition> def = Find(db, sysId, from);
    // A filter-only definition is treated as if it did not exist.
    if (!def || def->filterOnly) refuse(QStringLiteral("报表[%1]不存在。").arg(from));
    // Id 0 makes writeRows insert a new head, and with it new column and filter rows, instead of
    // replacing those of the original.
    def->id = 0;
    def->name = name.trimmed();
    def->title = def->name;
    def->group = group;
    // Without this the copy of a system report would itself be refused by Remove.
    def->system = false;
    Transaction tx(db);
    const int id = writeRows(db, *def);
    tx.commit();
    return id;
}

// Updates rows in place and neither adds nor deletes any. A column left out keeps its old
// position, so pass the full list when the order matters: with A, B, C at 1, 2, 3, passing only C
// gives it 1, and Find then returns A, C, B.
void SaveFields(Db& db, int id, const QList<RptFieldDef>& fields)
{
    Transaction tx(db);
    int pos = 0;
    for (const RptFieldDef& f : fields) {
        const int n = db.updateRows(QStringLiteral("RPT_FldDEF"),
                                    {{QStringLiteral("cCaption"), f.caption},
                                     {QStringLiteral("iPos"), ++pos},
                                     {QStringLiteral("iWidth"), f.width},
                                     {QStringLiteral("bVisible"), int(f.visible)},
                                     {QStringLiteral("iTpyGroup"), f.tpyGroup}},
                                    {{QStringLiteral("ID"), id}, {QStringLiteral("cFieldName"), f.name}});
        // One unknown column ends the whole call before commit, including the updates already made
        // for the columns ahead of it.
        if (n != 1) refuse(QStringLiteral("栏目[%1]不存在。").arg(f.name));
    }
    tx.commit();
}

QList<RptGroup> Groups(Db& db, const QString& sysId)
{
    // The first half gives the registered groups with their numbers, the second the names found
    // only in listed reports, with 0. NOT EXISTS keeps a registered name from appearing again with
    // 0. The system is bound twice, once for each half.
    const RecordSet rs = db.query(
        QStringLiteral("SELECT iGroup, cGroup FROM RPT_Group WHERE cSysID = ? "
                       "UNION SELECT DISTINCT 0, cGroup FROM RPT_GlbDEF r WHERE cSysID = ? AND bFilterOnly = 0 "
                       "AND cGroup IS NOT NULL AND cGroup <> '' "
                       "AND NOT EXISTS (SELECT 1 FROM RPT_Group g WHERE g.cSysID = r.cSysID AND g.cGroup = r.cGroup) "
                       "ORDER BY 2"),
        {sysId, sysId});
    QList<RptGroup> out;
    for (int r = 0; r < rs.recordCount(); ++r) out.append({rs.at(r, 0).toInt(), rs.at(r, 1).toString()});
    return out;
}

int AddGroup(Db& db, const QString& sysId, const QString& name)
{
    Transaction tx(db);
    checkGroupName(db, sysId, name.trimmed());
    db.insertRow(QStringLiteral("RPT_Group"), {{QStringLiteral("cSysID"), sysId}, {QStringLiteral("cGroup"), name.trimmed()}});
    // The number is not part of the insert, so it is read back by the name just stored, before the
    // commit.
    const int number =
        db.scalar(QStringLiteral("SELECT iGroup FROM RPT_Group WHERE cSysID = ? AND cGroup = ?"), {sysId, name.trimmed()})
            .toInt();
    tx.commit();
    return number;
}

void RenameGroup(Db& db, const QString& sysId, int number, const QString& name)
{
    Transaction tx(db);
    // The old name is needed after the group row has changed, to find the reports that carry it.
    const QString old = groupName(db, sysId, number);
    // Leaves without a commit, as nothing has been written. Going on would have checkGroupName
    // refuse the name as taken by this very group.
    if (old == name.trimmed()) return;
    checkGroupName(db, sysId, name.trimmed());
    db.updateRows(QStringLiteral("RPT_Group"), {{QStringLiteral("cGroup"), name.trimmed()}},
                  {{QStringLiteral("iGroup"), number}});
    // Reports hold the group's name, so they are changed in the same transaction; otherwise they
    // would stay under the old name, which Groups would list with number 0.
    db.updateRows(QStringLiteral("RPT_GlbDEF"), {{QStringLiteral("cGroup"), name.trimmed()}},
                  {{QStringLiteral("cSysID"), sysId}, {QStringLiteral("cGroup"), old}});
    tx.commit();
}

void RemoveGroup(Db& db, const QString& sysId, int number)
{
    Transaction tx(db);
    const QString name = groupName(db, sysId, number);
    // Filter-only definitions are counted too, so a group can be refused although the report list
    // shows nothing in it.
    const QVariant held = db.scalar(QStringLiteral("SELECT COUNT(*) FROM RPT_GlbDEF WHERE cSysID = ? AND cGroup = ?"),
                                    {sysId, name});
    if (held.toInt() > 0) refuse(QStringLiteral("分组[%1]中还有报表，不能删除。").arg(name));
    db.exec(QStringLiteral("DELETE FROM RPT_Group WHERE iGroup = ?"), {number});
    tx.commit();
}

}  // namespace rptdefs

}  // namespace arap
