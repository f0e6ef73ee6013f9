/*
 * Takes what was typed into one field of a document card, checks it, and writes it to the head row
 * or a body line, often with the names that belong to it. applyHead and applyLine wrap the row,
 * the raw value and its trimmed copy in an Edit, and apply picks the rule from the table it is
 * given. A rule returns true to accept the edit, or false with the reason in errText. The archive
 * rules resolve the typed text before they touch the row, so a refused code leaves the old one in
 * place.
 */
#include "platform/docsvc/DocFieldRules.h"

#include "platform/docsvc/DocFields.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/suite/ItemClass.h"
#include "platform/text/ByteText.h"
#include "platform/text/DateText.h"

namespace arap::fieldrules {

// Keys are stored in lower case and apply looks them up the same way, so the case of a field name
// does not matter. A key added twice keeps the later rule.
void add(RuleTable& t, std::initializer_list<QString> keys, Rule rule)
{
    for (const QString& k : keys) t.insert(k.toLower(), rule);
}

bool apply(const RuleTable& rules, Edit& e)
{
    // A key without a rule yields a null function pointer, which fails this test and falls through
    // to the plain store.
    if (const Rule rule = rules.value(e.key.toLower())) return rule(e);
    // Any other field is kept as typed.
    e.row.set(e.key, e.value);
    return true;
}

bool applyHead(const RuleTable& rules, const Session& s, DocRows& d, const QString& key, const QString& value,
               QString& errText)
{
    Edit e{s, d, d.head, false, key, value, value.trimmed(), errText};
    return apply(rules, e);
}

bool applyLine(const RuleTable& rules, const Session& s, DocRows& d, int row, const QString& key, const QString& value,
               QString& errText)
{
    // This check must precede the loop below, which appends blank lines until the row exists: row
    // 5 of a two-line document adds three lines and edits index 4.
    if (row < 1 || row > 100000) {
        errText = QStringLiteral("行号[") + QString::number(row) + QStringLiteral("]不正确！");
        return false;
    }
    while (d.lines.size() < row) d.lines << RowValues();
    // The row reference is taken after the lines are added, since growing a list can move its
    // elements.
    Edit e{s, d, d.lines[row - 1], true, key, value, value.trimmed(), errText};
    return apply(rules, e);
}

std::optional<QString> archiveCode(Edit& e, Archive archive, const QString& what)
{
    return typedArchiveCode(e.db(), archive, e.t, what, e.errText);
}

std::optional<QDate> date(Edit& e, const QString& caption)
{
    const QDate d = readDate(e.t);
    if (!d.isValid()) {
        e.wrong(caption);
        return std::nullopt;
    }
    return d;
}

bool mayWriteDepartment(const Session& s, const QString& code) { return !s.rights || s.rights->department(code, true); }

void setDepartment(const Session& s, RowValues& h, const QString& code)
{
    h.set(QStringLiteral("cDeptCode"), code);
    h.set(QStringLiteral("cDepName"), archiveName(*s.db, Archive::Department, code));
}

std::optional<PartnerRecord> fillPartnerBasics(const Session& s, RowValues& h, const QString& code)
{
    Db& db = *s.db;
    const PartnerColumns p = partnerColumns(s.isAp());
    const auto partner = readPartner(db, s.isAp(), code);
    h.set(QStringLiteral("cDwCode"), code);
    // The code is already in the head here, so an unknown partner still leaves its code there,
    // with the names untouched.
    if (!partner) return partner;
    h.set(p.name, partner->name);
    h.set(p.abbr, partner->abbr);
    // The partner's department is only a default: without the right to write it, the head silently
    // keeps its own.
    if (!partner->department.isEmpty() && mayWriteDepartment(s, partner->department)) setDepartment(s, h, partner->department);
    if (!partner->person.isEmpty()) {
        h.set(QStringLiteral("cPerson"), partner->person);
        h.set(QStringLiteral("cPersonName"), archiveName(db, Archive::Person, partner->person));
    }
    return partner;
}

QString partnerWord(const Session& s) { return s.isAp() ? QStringLiteral("供应商") : QStringLiteral("客户"); }

std::optional<QString> headPartnerCode(Edit& e)
{
    const bool ap = e.s.isAp();
    const PartnerColumns p = partnerColumns(ap);
    const auto code = archiveCode(e, partnerArchive(ap), partnerWord(e.s));
    if (!code) return code;
    if (code->isEmpty()) {
        for (const QString& f : {QStringLiteral("cDwCode"), p.abbr, p.name}) e.row.set(f, QString());
        return code;
    }
    if (e.s.rights && !e.s.rights->partner(*code, true)) {
        e.refuse(partnerRightRefusal(e.db(), ap, *code, true));
        return std::nullopt;
    }
    // An accepted code is not yet in the row; the caller stores it, for instance through
    // fillPartnerBasics.
    return code;
}

bool headDepartment(Edit& e)
{
    const auto code = archiveCode(e, Archive::Department, QStringLiteral("部门"));
    // No value means refused with errText already set, while an empty code is a blank field that
    // clears both code and name.
    if (!code) return false;
    if (code->isEmpty()) {
        e.row.set(QStringLiteral("cDeptCode"), QString());
        e.row.set(QStringLiteral("cDepName"), QString());
        return true;
    }
    // A department typed by hand is refused with a reason, unlike one taken over from a partner or
    // person, which is just skipped.
    if (!mayWriteDepartment(e.s, *code)) return e.refuse(departmentRightRefusal(e.db(), *code, true));
    setDepartment(e.s, e.row, *code);
    return true;
}

bool headPerson(Edit& e)
{
    const auto code = archiveCode(e, Archive::Person, QStringLiteral("业务员"));
    if (!code) return false;
    if (code->isEmpty()) {
        e.row.set(QStringLiteral("cPerson"), QString());
        e.row.set(QStringLiteral("cPersonName"), QString());
        return true;
    }
    const RecordSet ps = e.db().query(QStringLiteral("SELECT cPersonName, cDepCode FROM Person WHERE cPersonCode = ?"), {*code});
    e.row.set(QStringLiteral("cPerson"), *code);
    e.row.set(QStringLiteral("cPersonName"), ps[QStringLiteral("cPersonName")].toString());
    // The person's department when the head names none yet.
    const QString dept = ps[QStringLiteral("cDepCode")].toString();
    // A head that names department 01 keeps it when a person of department 02 is typed.
    if (e.row.value(QStringLiteral("cDeptCode")).isEmpty() && !dept.isEmpty() && mayWriteDepartment(e.s, dept))
        setDepartment(e.s, e.row, dept);
    return true;
}

bool account(Edit& e)
{
    // A pick from the list is cut down to its code first, because the archive check and the column
    // take the code alone. A blank value skips the check and clears the column.
    const QString code = GetCodePart(e.value.trimmed());
    if (!code.isEmpty() && !archiveHas(e.db(), Archive::Account, code)) return e.notFound(QStringLiteral("科目"), code);
    e.row.set(QStringLiteral("cCode"), code);
    return true;
}

bool itemClass(Edit& e)
{
    // Item codes are looked up within a class, so another class empties the item; typing the same
    // class again keeps it.
    if (e.t != e.row.value(QStringLiteral("cItem_Class"))) {
        e.row.set(QStringLiteral("cItemCode"), QString());
        e.row.set(QStringLiteral("cItemName"), QString());
    }
    e.row.set(QStringLiteral("cItem_Class"), e.t);
    return true;
}

bool itemCode(Edit& e)
{
    // The class comes from the row, so it has to be set before the item. An item not found in that
    // class is not refused.
    const QString cls = e.row.value(QStringLiteral("cItem_Class")).trimmed();
    e.row.set(QStringLiteral("cItemCode"), e.t);
    if (!e.t.isEmpty())
        if (const std::optional<QString> name = ItemNameIn(e.db(), cls, e.t)) e.row.set(QStringLiteral("cItemName"), *name);
    return true;
}

// A Rule receives only the Edit, so a table entry needs a small function around this call to
// supply the archive, caption and column.
bool lineArchive(Edit& e, Archive archive, const QString& what, const QString& column)
{
    const auto code = archiveCode(e, archive, what);
    if (!code) return false;
    e.row.set(column, *code);
    return true;
}

}  // namespace arap::fieldrules
