#pragma once
// The plumbing of the field rules of the document services: one edited
// field (the row it is in and its value), a table of rules by field key,
// and the rules every family's card edits alike (department, person,
// project item, account, a date). Each family adds its own rules.
#include "platform/docsvc/DocRows.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <initializer_list>
#include <optional>

namespace arap::fieldrules {

// One edited field: the row it is in (the head or a line) and the value.
struct Edit {
    const Session& s;
    DocRows& d;
    RowValues& row;
    bool line;
    const QString& key;
    const QString& value;
    QString t;  // the value without blanks around it
    QString& errText;

    Db& db() const { return *s.db; }
    bool refuse(const QString& text)
    {
        errText = text;
        return false;
    }
    bool notFound(const QString& what, const QString& text) { return refuse(what + u'[' + text + QStringLiteral("]不存在！")); }
    bool wrong(const QString& what) { return refuse(what + u'[' + t + QStringLiteral("]不正确！")); }
};

using Rule = bool (*)(Edit&);
using RuleTable = QHash<QString, Rule>;

void add(RuleTable& t, std::initializer_list<QString> keys, Rule rule);
// Runs the rule of an edited head field, or field of body line `row`
// (1-based, added when missing; refused beyond 100000 lines).
bool applyHead(const RuleTable& rules, const Session& s, DocRows& d, const QString& key, const QString& value,
               QString& errText);
bool applyLine(const RuleTable& rules, const Session& s, DocRows& d, int row, const QString& key, const QString& value,
               QString& errText);
// Runs the field's rule; a field without one is kept as typed.
bool apply(const RuleTable& rules, Edit& e);

// An archive code typed as code or name; "" for a blank value, none (with
// the refusal) when nothing matches.
std::optional<QString> archiveCode(Edit& e, Archive archive, const QString& what);
// A date the field takes; the refusal names the field by its caption.
std::optional<QDate> date(Edit& e, const QString& caption);

bool mayWriteDepartment(const Session& s, const QString& code);
// The department (and its name) of a head, by the given columns.
void setDepartment(const Session& s, RowValues& row, const QString& code);
// The partner's names, department and person, as a head takes them over;
// none when the side has no partner of the code.
std::optional<PartnerRecord> fillPartnerBasics(const Session& s, RowValues& head, const QString& code);

// "客户" on receivables, "供应商" on payables.
QString partnerWord(const Session& s);
// The partner typed into a head: its code when the operator may write it,
// "" for a blank one (code, short name and name then cleared), none with
// the refusal.
std::optional<QString> headPartnerCode(Edit& e);

// Head rules: department, person (and the person's department when the
// head names none), project class and item, an account (also picked from
// the "code name" list).
bool headDepartment(Edit& e);
bool headPerson(Edit& e);
bool itemClass(Edit& e);
bool itemCode(Edit& e);
bool account(Edit& e);
// A line's archive code (partner, department, person) into the column:
// the code only.
bool lineArchive(Edit& e, Archive archive, const QString& what, const QString& column);

}  // namespace arap::fieldrules
