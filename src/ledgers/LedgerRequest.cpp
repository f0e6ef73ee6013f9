/*
 * Turns the parts of a ledger request into SQL terms and small flag values. A selection is cleaned
 * when it is built, so its term can rely on trimmed, distinct codes and write one placeholder for
 * each. Column names are checked and written as text, values are bound. The remaining functions
 * carry a request over to a drill target and pack check boxes into numbers.
 */
#include "ledgers/LedgerRequest.h"

#include "platform/db/Error.h"

#include <QRegularExpression>

namespace arap {

namespace {

constexpr int kLedgerRequestError = 50760;

// A plain column name, optionally after a table alias.
QString checkedColumn(const QString& column)
{
    // One alias is allowed: "g.ccode" passes, "a.b.c" or a name with a blank inside does not. The
    // pattern is static so that it is built only once.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    const QString c = column.trimmed();
    if (!re.match(c).hasMatch())
        throw Error(kLedgerRequestError, QStringLiteral("LedgerSelection"), QStringLiteral("非法的列名[%1]。").arg(column));
    return c;
}

// A count of 3 gives "?, ?, ?".
QString placeholders(qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); }

QStringList trimmedCodes(const QStringList& codes)
{
    QStringList out;
    for (const QString& c : codes) {
        const QString t = c.trimmed();
        // The first occurrence of a code keeps its place; blanks and repeats would only add
        // useless placeholders.
        if (!t.isEmpty() && !out.contains(t)) out << t;
    }
    return out;
}

}  // namespace

QString AccountConditionSql(AccountCondition c, const QString& alias)
{
    switch (c) {
    case AccountCondition::None: return QString();
    case AccountCondition::DepartmentAccounts: return checkedColumn(alias + QStringLiteral(".bdept")) + QStringLiteral(" <> 0");
    case AccountCondition::ItemAccounts: return checkedColumn(alias + QStringLiteral(".bitem")) + QStringLiteral(" <> 0");
    }
    return QString();
}

LedgerSelection LedgerSelection::items(const QString& itemClass, const QStringList& itemCodes)
{
    LedgerSelection s;
    s.codes = trimmedCodes(itemCodes);
    // Returns a new selection instead of the half-filled one, so no codes remain under kind None.
    if (s.codes.isEmpty() || itemClass.trimmed().isEmpty()) return LedgerSelection();
    s.kind = Kind::Items;
    s.itemClass = itemClass.trimmed();
    return s;
}

LedgerSelection LedgerSelection::accounts(const QStringList& accountCodes)
{
    LedgerSelection s;
    s.codes = trimmedCodes(accountCodes);
    if (s.codes.isEmpty()) return LedgerSelection();
    s.kind = Kind::Accounts;
    return s;
}

SqlCondition LedgerSelection::term(const QString& itemClassColumn, const QString& itemColumn,
                                   const QString& accountColumn) const
{
    SqlCondition c;
    switch (kind) {
    case Kind::None: break;
    case Kind::Items:
        // The class placeholder comes before those of the codes, and the parameters must be added
        // in that order. Two item codes make three parameters.
        c.where = checkedColumn(itemClassColumn) + QStringLiteral(" = ? AND ") + checkedColumn(itemColumn)
                  + QStringLiteral(" IN (") + placeholders(codes.size()) + QLatin1Char(')');
        c.params.emplace_back(itemClass);
        for (const QString& code : codes) c.params.emplace_back(code);
        break;
    case Kind::Accounts:
        c.where = checkedColumn(accountColumn) + QStringLiteral(" IN (") + placeholders(codes.size()) + QLatin1Char(')');
        for (const QString& code : codes) c.params.emplace_back(code);
        break;
    }
    return c;
}

void CopyForDrill(const LedgerRequest& from, LedgerRequest& to)
{
    // The copy is completed aside, so the target's own three values are still there to be read
    // before it is overwritten.
    LedgerRequest r = from;
    r.StrYE1 = to.StrYE1;
    r.StrYE2 = to.StrYE2;
    r.bJeYe = to.bJeYe;
    to = std::move(r);
}

std::uint8_t IncludeFlags(bool unposted, bool creditLine)
{
    // The two switches are separate bits: both together give 3, which includesUnposted and
    // showsCreditLine each read as true.
    return std::uint8_t((unposted ? 1 : 0) + (creditLine ? 2 : 0));
}

std::uint8_t DirectionFlag(bool debit, bool credit)
{
    if (debit == credit) return 0;
    return debit ? 1 : 2;
}

}  // namespace arap
