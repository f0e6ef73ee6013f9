#pragma once
// The statement pieces the ledger engines share: the request's columns in
// voucher-line terms, the level tables of the kind table, the joins of
// the lines `g` with them, the filter of a request, "#TmpQc" and the
// guard that cleans up after a failure. Only for the engines of this
// folder.
#include "ledgers/BalanceTable.h"
#include "ledgers/LedgerKinds.h"
#include "platform/db/Db.h"

#include <QString>
#include <QStringList>
#include <utility>

namespace arap::ledgersql {

bool same(const QString& a, const char* b);
// The LIKE pattern (ESCAPE '!') of the codes that begin with the prefix.
QString prefixPattern(const QString& code);

// A request's column in voucher-line terms ("cDwCode" the side's partner
// column, "cPerson" the name, …); other names stay.
QString mapColumn(const QString& c, Side side);
// The voucher-line column of that name; throws Error for any other.
QString lineColumn(const QString& c);
bool isClassColumn(const QString& c);
// The master table of the kind table with these columns; throws Error.
DimensionMaster checkedMaster(const QString& table, const QString& code, const QString& name);
bool isAccountTable(const DimensionMaster& m);
bool isPartnerByAbbreviation(const DimensionMaster& m);
// The partner's full name, its short name when the full one is empty.
QString partnerName(const DimensionMaster& m, const QString& alias);
// The alias a level table is joined under: "code" for the accounts.
QString aliasOf(const DimensionMaster& m, const char* alias);
// "<src> g" joined with the accounts and both levels ("fl", "mx").
QString levelFrom(const QString& src, const DimensionMaster& fl, const DimensionMaster& mx, const QString& flxm,
                  const QString& mxxm);
// The two name expressions, plain columns under levelGroupBy.
std::pair<QString, QString> levelNames(const DimensionMaster& fl, const DimensionMaster& mx);
// The GROUP BY of both levels that keeps those names grouped columns.
QString levelGroupBy(const DimensionMaster& fl, const DimensionMaster& mx);

void dropQuietly(Db& db, const QString& table);
void say(const LedgerRun& run, const QString& text);

// Drops "#TmpQc" and builds it: the side's opening rows as period-0
// lines and the general-ledger lines of the first period of use to E
// (partner lines only when asked), with the partner's class and district
// when asked.
void buildTmpQc(const LedgerRun& run, int E, bool partnerLinesOnly, bool classColumns);

// The request's terms on the lines `g` (accounts of the side and the
// kind's account condition, rights, query item, account, selection),
// " AND …" with bound values; the account's leaf and direction flags.
struct Filter {
    QString sql;
    SqlParams params;
    bool leaf = false;
    int directionFlag = 0;
};
Filter composeFilter(const LedgerRun& run, const LedgerRequest& r, QString& itemValue, const QString& account,
                     const QString& cx, bool withSelection);

// Runs the body; on any error drops the tables, turns the drawing on and
// passes the error on.
template <typename F>
void guarded(const LedgerRun& run, const QStringList& tables, F&& body)
{
    try {
        body();
    } catch (...) {
        for (const QString& t : tables) dropQuietly(*run.s.db, t);
        run.grid.setRedraw(true);
        throw;
    }
}

}  // namespace arap::ledgersql
