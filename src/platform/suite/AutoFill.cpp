/*
 * Fills the head fields that depend on a changed one by following the card's relations through the
 * archives. AutoFillRelations takes the relations from the card once and hands them to fill, which
 * reads one archive value per matching relation, writes it to the card and calls itself for the
 * field just written. Fields filled before a failure keep their new values.
 */
#include "platform/suite/AutoFill.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaInfo.h"

namespace arap {

namespace {

// The archives a relation may read, by their code column.
struct Archive {
    const char* table;
    const char* code;
};
constexpr Archive kArchives[] = {
    {"Customer", "cCusCode"},      {"Vendor", "cVenCode"},          {"Department", "cDepCode"},
    {"Person", "cPersonCode"},     {"PayCondition", "cPayCode"},    {"code", "ccode"},
    {"foreigncurrency", "cexch_name"}, {"AccountPeriod", "cAccountPID"}, {"SettleStyle", "cSSCode"},
};

// Returns the list's own entry, so the table name that reaches the SQL comes from the code and not
// from the relation's text.
const Archive* findArchive(const QString& table)
{
    for (const Archive& a : kArchives)
        if (table.compare(QLatin1String(a.table), Qt::CaseInsensitive) == 0) return &a;
    return nullptr;
}

// Relations chain at most this deep (a loop in them ends here).
constexpr int kMaxDepth = 4;

bool fill(Db& conn, IAutoFillTarget& card, const RecordSet& relations, const QString& key, const QString& value,
          QString& errText, int depth)
{
    // Depth starts at 0, so five levels run, 0 to 4. Going deeper ends quietly as success, not as
    // an error.
    if (depth > kMaxDepth) return true;
    const QString code = value.trimmed();
    for (int r = 0; r < relations.recordCount(); ++r) {
        if (relations.at(r, QStringLiteral("cSourceField")).toString().compare(key, Qt::CaseInsensitive) != 0) continue;
        const QString target = relations.at(r, QStringLiteral("cTargetField")).toString().trimmed();
        const QString rule = relations.at(r, QStringLiteral("cRule")).toString().trimmed();
        const int dot = rule.indexOf(QLatin1Char('.'));
        // "Customer.cCusDepart" splits at 8 into table and column. Requiring a dot above 0 rejects
        // both a rule without one (-1) and one with no table name.
        const Archive* archive = dot > 0 ? findArchive(rule.left(dot)) : nullptr;
        const QString column = archive ? SchemaColumn(conn, QLatin1String(archive->table), rule.mid(dot + 1)) : QString();
        if (!archive || column.isEmpty()) {
            errText = QStringLiteral("自动带入规则[%1]不正确").arg(rule);
            return false;
        }
        // Comes after the rule check, so a wrong rule is reported even when the field was emptied.
        // Clearing a field does not clear its dependants.
        if (code.isEmpty() || target.isEmpty()) continue;
        const QString found = conn.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                              .arg(column, QLatin1String(archive->table), QLatin1String(archive->code)),
                                          {code})
                                  .toString()
                                  .trimmed();
        // An unchanged value also ends the chain here, so two fields that determine each other
        // stop once they agree.
        if (found.isEmpty() || found == card.headText(target)) continue;
        card.setHeadText(target, found);
        // The new value acts as if typed into the target: a customer's department, once filled,
        // can in turn fill what hangs on the department.
        if (!fill(conn, card, relations, target, found, errText, depth + 1)) return false;
    }
    return true;
}

}  // namespace

RecordSet clsAutoFill::GetCustomRelationRecord(Db& conn, const QString& cardNum)
{
    return conn.query(QStringLiteral("SELECT cardnum, cSourceField, cTargetField, cRule FROM arap_AutoFill WHERE cardnum = ? "
                                     "ORDER BY cSourceField, cTargetField"),
                      {cardNum});
}

bool clsAutoFill::AutoFillRelations(Db& conn, IAutoFillTarget& card, const QString& key, const QString& value, QString& errText)
{
    errText.clear();
    try {
        // A database Error raised at any depth becomes the False result with its description, so
        // callers handle it like a wrong rule.
        return fill(conn, card, card.autoFillRelations(), key, value, errText, 0);
    } catch (const Error& e) {
        errText = e.description();
        return false;
    }
}

}  // namespace arap
