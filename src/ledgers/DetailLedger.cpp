/*
 * Writes a ledger of single voucher lines into the grid: an opening balance, the lines of the
 * periods asked for, period and cumulative totals, and totals over the first level. Composing
 * yields two halves, openings and lines, with the same columns; the fill joins them with UNION ALL
 * and reads the rows forward once, in the statement's order. Totals are written when a code or the
 * period changes from one row to the next, so the sort order and the break test depend on each
 * other. Balances are kept signed, debit positive, and turned only when a row is formatted. The
 * two public loads differ in one flag, which picks the joins and the closing totals.
 */
#include "ledgers/DetailLedger.h"

#include "ledgers/BalanceDir.h"
#include "ledgers/LedgerKinds.h"
#include "ledgers/LedgerSql.h"
#include "platform/db/Db.h"
#include "platform/db/ForwardReader.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/lookups/CurrencyLookups.h"

#include <QDate>
#include <QStringList>
#include <memory>
#include <tuple>
#include <vector>

namespace arap {

using namespace ledgersql;

namespace {

// The message loop turns at least this often inside one long block.
constexpr int kTurnEvery = 2000;

Money absMoney(Money m) { return m < Money() ? -m : m; }

// Pads to two digits, so 3 becomes "03"; used for the month and day cells.
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A zero gives an empty cell rather than "0", which also keeps rate and price blank on rows that
// have none.
QString numberCell(double v, int decimals)
{
    return v == 0 ? QString() : FormatNumber(v, GetNumFormat(decimals, true));
}

// The opening part's value columns over `g`; the line part's. Both end
// with the opening marker, so a line whose outside number is empty text
// is still a line.
QString openingValues()
{
    // Money sums are cast back to BIGINT so that the opening half returns whole numbers; quantity
    // sums keep the type SUM gives them.
    auto sum = [](const QString& e, const char* alias, bool money) {
        const QString s = QStringLiteral("SUM(%1)").arg(e);
        return (money ? QStringLiteral("CAST(%1 AS BIGINT)").arg(s) : s) + QStringLiteral(" AS ") + QLatin1String(alias);
    };
    // Period 0 rows are balances, not movements: they go into Qc and count 0 in md and mc. With a
    // period 0 debit of 100 and a period 1 debit of 30, an opening for period 2 has Qc 100 and md
    // 30, and the fill adds them to a balance of 130.
    const QString earlier = QStringLiteral("CASE WHEN g.iPeriod = 0 THEN 0 ELSE g.%1 END");
    // A line without a currency name has no foreign amount, so its foreign columns count as 0
    // here, in Qc_f below and in the line half alike.
    const QString earlierForeign = QStringLiteral("CASE WHEN g.iPeriod = 0 OR g.cexch_name IS NULL THEN 0 ELSE g.%1 END");
    // The constant text and the date 1900-01-01 stand where a line has its voucher data. The date
    // sorts the opening row before the lines of the same period.
    return QStringList{QStringLiteral("'期初余额' AS Dgst, '' AS csign, '' AS PZID, 0 AS ino_id, '1900-01-01' AS dbill_date, "
                                      "1 AS ibook, '' AS Exch"),
                       sum(earlier.arg(QStringLiteral("md")), "md", true),
                       sum(earlier.arg(QStringLiteral("mc")), "mc", true),
                       sum(earlierForeign.arg(QStringLiteral("md_f")), "md_f", true),
                       sum(earlierForeign.arg(QStringLiteral("mc_f")), "mc_f", true),
                       QStringLiteral("1 AS nfrat, 0 AS Price"),
                       sum(earlier.arg(QStringLiteral("nd_s")), "nd_s", false),
                       sum(earlier.arg(QStringLiteral("nc_s")), "nc_s", false),
                       sum(QStringLiteral("CASE WHEN g.iPeriod = 0 THEN g.md - g.mc ELSE 0 END"), "Qc", true),
                       sum(QStringLiteral("CASE WHEN g.iPeriod = 0 AND g.cexch_name IS NOT NULL THEN g.md_f - g.mc_f ELSE 0 END"),
                           "Qc_f", true),
                       sum(QStringLiteral("CASE WHEN g.iPeriod = 0 THEN g.nd_s - g.nc_s ELSE 0 END"), "Qc_s", false),
                       QStringLiteral("'' AS coutsign, 1 AS bQc")}
        .join(QStringLiteral(", "));
}

// UNION ALL matches columns by position, so this list must keep the order and number of columns of
// openingValues(). The Qc columns are 0 because a line brings no opening of its own, and bQc 0
// marks it as a line.
const QString kLineValues = QStringLiteral(
    "g.cdigest AS Dgst, g.csign, g.coutno_id AS PZID, g.ino_id, g.dbill_date, g.ibook, g.cexch_name AS Exch, g.md, g.mc, "
    "CASE WHEN g.cexch_name IS NULL THEN 0 ELSE g.md_f END AS md_f, "
    "CASE WHEN g.cexch_name IS NULL THEN 0 ELSE g.mc_f END AS mc_f, g.nfrat, 0 AS Price, g.nd_s, g.nc_s, 0 AS Qc, "
    "0 AS Qc_f, 0 AS Qc_s, g.coutsign, 0 AS bQc");

// Both halves use this condition, so a line left out of the ledger is also left out of the opening
// balance of a later start period.
const QString kBooked = QStringLiteral("(g.iflag IS NULL OR g.iflag = 2)");

// Values are bound by position, so the calls must follow the order of the question marks in the
// text.
void append(SqlParams& to, const SqlParams& from)
{
    for (const SqlValue& v : from) to.push_back(v);
}

}  // namespace

// ---- Amount records ----

void AddTotals(LedgerAmount& t, const LedgerAmount& s)
{
    // Adds movements only. Balance, direction, rate and price of the target stay as they were, so
    // callers must carry the balance themselves.
    t.debit += s.debit;
    t.debitForeign += s.debitForeign;
    t.debitQuantity += s.debitQuantity;
    t.credit += s.credit;
    t.creditForeign += s.creditForeign;
    t.creditQuantity += s.creditQuantity;
}

// A balance is copied when both records follow the same item through time, and added when they
// belong to different items. A period closing at 130 gives its year record 130; two details
// closing at 130 and -50 give their group 80.
void AddTotals(LedgerAmount& t, const LedgerAmount& s, bool copyBalance)
{
    AddTotals(t, s);
    if (copyBalance) {
        t.direction = s.direction;
        t.balance = s.balance;
        t.balanceForeign = s.balanceForeign;
        t.balanceQuantity = s.balanceQuantity;
    } else {
        t.balance += s.balance;
        t.balanceForeign += s.balanceForeign;
        t.balanceQuantity += s.balanceQuantity;
    }
}

// Clears balances only and leaves the direction word, which is set again before a total is
// formatted. A full reset needs ClearMovements as well.
void ClearTotals(LedgerAmount& a)
{
    a.balance = Money();
    a.balanceForeign = Money();
    a.balanceQuantity = 0;
}

// Clears what belongs to a single row or period and keeps balance and direction, so a running
// record can go on from its last balance.
void ClearMovements(LedgerAmount& a)
{
    a.price = 0;
    a.rate = 0;
    a.debit = Money();
    a.debitForeign = Money();
    a.debitQuantity = 0;
    a.credit = Money();
    a.creditForeign = Money();
    a.creditQuantity = 0;
}

// Returns twelve TAB-joined cells, from rate to local balance. Their order must match the columns
// that follow the nine leading cells in the fill.
QString FormatLedgerAmounts(const LedgerAmount& a, const LedgerDigits& d)
{
    // The stored signs are debit positive. On a credit balance quantity and foreign are negated
    // rather than made absolute, so one that runs against the local balance still shows its minus:
    // local -50 with foreign 8 prints 贷, -8 and 50.
    const bool credit = a.direction == QStringLiteral("贷");
    const QString direction = a.direction.isEmpty() ? QStringLiteral("平") : a.direction;
    // One text built in place: the ledgers write hundreds of thousands of rows.
    QString out;
    out.reserve(128);
    const auto cell = [&out](const QString& text, bool last = false) {
        out += text;
        if (!last) out += QLatin1Char('\t');
    };
    cell(numberCell(a.rate, d.rate));
    cell(numberCell(a.price, d.price));
    cell(numberCell(a.debitQuantity, d.quantity));
    cell(AmountCell(a.debitForeign));
    cell(AmountCell(a.debit));
    cell(numberCell(a.creditQuantity, d.quantity));
    cell(AmountCell(a.creditForeign));
    cell(AmountCell(a.credit));
    cell(direction);
    cell(numberCell(credit ? -a.balanceQuantity : a.balanceQuantity, d.quantity));
    cell(AmountCell(credit ? -a.balanceForeign : a.balanceForeign));
    cell(AmountCell(absMoney(a.balance)), true);
    return out;
}

// ---- Statement ----

DetailStatement ComposeDetailStatement(const LedgerRun& run, LedgerRequest& r, QString& itemCode, const QString& account,
                                       bool threeColumn)
{
    const Session& s = run.s;
    // These names are put into the statement text, where they cannot be bound as values, so they
    // pass through the check first.
    const DimensionMaster mx = checkedMaster(r.MXTable, r.MXCode, r.MXName);
    // The three-column ledger has the partner on both levels.
    const DimensionMaster fl = threeColumn ? mx : checkedMaster(r.FLTable, r.FLCode, r.FLName);
    // The mapped names are written back into the caller's request, and composeFilter below
    // receives the request in that state.
    r.StrMXXM = mapColumn(r.StrMXXM, s.side);
    r.StrCXXM = mapColumn(r.StrCXXM, s.side);
    r.StrFLXM = mapColumn(r.StrFLXM, s.side);
    const QString mxxm = lineColumn(r.StrMXXM);
    const QString flxm = threeColumn ? mxxm : lineColumn(r.StrFLXM);
    // Without a query column this stays empty, and it is passed on to composeFilter as such.
    const QString cxxm = r.StrCXXM.trimmed().isEmpty() ? QString() : lineColumn(r.StrCXXM);
    const int S = r.IntMonth1;
    const int E = r.IntMonth2;
    const int F = run.book.firstPeriod;

    // A class is not read from the voucher table itself but from the view of the session's side.
    // The three-column ledger has the partner on both levels and so never takes this path.
    const bool byClass = !threeColumn && isClassColumn(flxm);
    const QString src = byClass ? (s.isAp() ? QStringLiteral("Ap_GlDetailVend") : QStringLiteral("Ap_GlDetailCust"))
                                : QStringLiteral("GL_accvouch");
    QString osrc = src;
    // The work table lives as long as the connection, so one left by an earlier run has to go
    // before this run builds its own or reads without it.
    dropQuietly(*s.db, BalanceSourceTable());
    const bool work = !run.book.glHoldsOpenings;
    if (work) {
        // The side's opening rows and the lines before the start period.
        buildTmpQc(run, S - 1, false, byClass);
        // Only the opening half changes its source; the lines are still read from src.
        osrc = BalanceSourceTable();
    }

    const Filter f = composeFilter(run, r, itemCode, account, cxxm, !threeColumn);
    const QString ma = aliasOf(mx, "mx");
    const QString fa = threeColumn ? ma : aliasOf(fl, "fl");
    QString from, ofrom;
    QString name1, name2, oname1, oname2;
    if (threeColumn) {
        // Both levels are the same partner here, so a single join under the alias mx serves for
        // both pairs of code and name columns.
        const QString join = QStringLiteral(" g INNER JOIN code ON code.ccode = g.ccode INNER JOIN %1 mx ON mx.%2 = g.%3")
                                 .arg(mx.table, mx.code, mxxm);
        from = src + join;
        ofrom = osrc + join;
        name1 = oname1 = name2 = oname2 = QStringLiteral("mx.") + mx.name;
    } else {
        from = levelFrom(src, fl, mx, flxm, mxxm);
        ofrom = levelFrom(osrc, fl, mx, flxm, mxxm);
        std::tie(name1, name2) = levelNames(fl, mx);
        std::tie(oname1, oname2) = std::tie(name1, name2);
    }
    const QString levels = QStringLiteral("%1.%2 AS NaCo1, %3 AS Name1, %4.%5 AS NaCo2, %6 AS Name2, ");
    // A line lacking one of the level codes cannot be placed in the ledger, so both halves leave
    // it out and the openings agree with the lines.
    const QString present = threeColumn ? QStringLiteral(" AND g.%1 IS NOT NULL").arg(mxxm)
                                        : QStringLiteral(" AND g.%1 IS NOT NULL AND g.%2 IS NOT NULL").arg(flxm, mxxm);

    DetailStatement st;
    // The first placeholder gives the opening row the start period as its own period, the second
    // takes what lies before it. With S = 4 the sums cover periods 0 to 3, and the row falls into
    // the same block as the lines of period 4.
    const QString openingHead = QStringLiteral("SELECT CAST(? AS INTEGER) AS iperiod, ")
                                + levels.arg(fa, fl.code, oname1, ma, mx.code, oname2) + openingValues()
                                + QStringLiteral(" FROM ") + ofrom + QStringLiteral(" WHERE g.iPeriod < ? AND ") + kBooked
                                + present + f.sql + QStringLiteral(" AND g.ccode IS NOT NULL");
    // Kept apart from the head because a range condition has to go between WHERE and GROUP BY. The
    // two-level ledger also keeps an opening whose balance is 0 but which had movements: 100 debit
    // and 100 credit before the start show no opening row, yet belong in the cumulative totals.
    const QString openingTail = QStringLiteral(" GROUP BY ")
                     + (threeColumn ? QStringLiteral("mx.%1, mx.%2").arg(mx.code, mx.name)
                                    : levelGroupBy(fl, mx))
                     + (threeColumn ? QStringLiteral(" HAVING SUM(g.md - g.mc) <> 0")
                                    : QStringLiteral(" HAVING SUM(g.md - g.mc) <> 0 OR SUM(CASE WHEN g.iPeriod = 0 THEN 0 ELSE "
                                                     "g.md END) <> 0 OR SUM(CASE WHEN g.iPeriod = 0 THEN 0 ELSE g.mc END) <> 0"));
    st.opening.sql = openingHead + openingTail;
    st.opening.params = {S, S};
    append(st.opening.params, f.params);

    st.lines.sql = QStringLiteral("SELECT g.iPeriod AS iperiod, ") + levels.arg(fa, fl.code, name1, ma, mx.code, name2)
                   + kLineValues + QStringLiteral(" FROM ") + from + QStringLiteral(" WHERE g.iPeriod >= ? AND g.iPeriod <= ? AND ")
                   + kBooked + present + f.sql + QStringLiteral(" AND g.ccode IS NOT NULL");
    st.lines.params = {S, E};
    append(st.lines.params, f.params);
    // When the openings come from the work table, lines before the first period of use are not
    // read: with S = 1 and F = 3 the lines begin at period 3. The value is appended last because
    // its placeholder is last.
    if (work) {
        st.lines.sql += QStringLiteral(" AND g.iPeriod >= ?");
        st.lines.params.emplace_back(F);
    }
    // The fill detects groups by comparing neighbouring rows, so rows of one code pair and period
    // must arrive together. The names are output columns because the clause closes the whole
    // union, not just the line half.
    const QString order = QStringLiteral(" ORDER BY NaCo1, NaCo2, iperiod, dbill_date, csign, ino_id");
    // Ranges only over a first level joined by its code on a line column
    // with an index (a person is joined by name, a class through the view:
    // their order is not the column's, or each range would read all lines).
    const QString key = flxm.toLower();
    const bool ranged = src == QLatin1String("GL_accvouch") && !same(fl.table, "Person")
                        && (key == QLatin1String("ccus_id") || key == QLatin1String("csup_id")
                            || key == QLatin1String("ccode") || key == QLatin1String("cdept_id"));
    if (ranged) {
        st.rangeCodes = QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %1").arg(fl.code, fl.table);
        // The ranges are closed below and open above, so the code at the boundary is read by the
        // second part only. Their placeholders come after all others in each half, which addPart
        // in the fill relies on.
        const QString fromCode = QStringLiteral(" AND g.%1 >= ?").arg(flxm);
        const QString between = fromCode + QStringLiteral(" AND g.%1 < ?").arg(flxm);
        st.openingFrom = openingHead + fromCode + openingTail;
        st.openingBetween = openingHead + between + openingTail;
        st.linesFrom = st.lines.sql + fromCode + order;
        st.linesBetween = st.lines.sql + between + order;
    }
    // Appended only after the range texts are built, since those put further conditions behind the
    // WHERE clause.
    st.lines.sql += order;
    return st;
}

// ---- Runs ----

namespace {

void loadDetail(const LedgerRun& run, LedgerRequest& r, QString& itemCode, const QString& account, const bool& stop,
                bool threeColumn)
{
    guarded(run, {BalanceSourceTable()}, [&] {
        const DetailStatement st = ComposeDetailStatement(run, r, itemCode, account, threeColumn);
        // Reset comes after composing, so a request that cannot be composed throws before this
        // point.
        run.grid.reset(2, 2, 4);
        FillDetailLedger(run, st, r.IntMonth1, account, threeColumn, stop);
        // Dropped only once the fill has returned, because the opening half of each part may read
        // from it. A run ended by the stop flag passes here too.
        dropQuietly(*run.s.db, BalanceSourceTable());
    });
}

}  // namespace

void LoadDetailLedger(const LedgerRun& run, LedgerRequest& r, QString& itemCode, const QString& account, const bool& stop)
{
    // The flag is false for both of its uses: two separate levels, and closing totals at the end.
    loadDetail(run, r, itemCode, account, stop, false);
}

void LoadThreeColumnDetail(const LedgerRun& run, LedgerRequest& r, QString& itemCode, const QString& account,
                           const bool& stop)
{
    // The same path with the partner on both levels and without the closing totals at the end of
    // the run.
    loadDetail(run, r, itemCode, account, stop, true);
}

// ---- Fill ----

void FillDetailLedger(const LedgerRun& run, const DetailStatement& statement, int startPeriod, const QString& account,
                      bool noClosingTotals, const bool& stop)
{
    const Session& s = run.s;
    Db& db = *s.db;
    LedgerRowSink& grid = run.grid;
    guarded(run, {}, [&] {
        LedgerDigits digits;
        digits.price = run.book.priceDecimals;
        digits.quantity = s.quantityDecimals;
        const QString currency =
            account.trimmed().isEmpty() ? QString() : GlAccounts(db).properties(account.trimmed()).cExch_Name;
        // The rate takes the decimals of the account's currency; without an account, or where none
        // are known, two.
        digits.rate = currencyDecimals(db, currency).value_or(2);
        // Totals get no rate decimals because AddTotals never passes a rate on, which leaves that
        // cell empty.
        const LedgerDigits totalDigits{0, digits.price, digits.quantity};
        const int L = s.lastClosedPeriod;
        // The opening counts as brought forward from last year only if the ledger starts at the
        // first period of use and the login year is not the side's start year; otherwise it is a
        // plain opening balance.
        const QString openingCaption = startPeriod == run.book.firstPeriod && run.book.loginYear != run.book.startYear
                                           ? QStringLiteral("上年结转")
                                           : QStringLiteral("期初余额");

        say(run, QStringLiteral("正在组织数据，请稍侯..."));
        grid.setRedraw(false);
        // The parts read one after the other: the whole ledger, or the
        // book's first range of first-level codes and then the rest. Each
        // part reads the lines again, so one part for the rest costs the
        // least; the first screen comes with the first part.
        std::vector<LedgerStatement> parts;
        // The order follows the placeholders of the joined text: opening values, bounds, line
        // values, bounds. For a closed range from a to b that is S, S, filter, a, b, then S, E,
        // filter, the first period if used, a, b.
        auto addPart = [&](const QString& opening, const QString& lines, const SqlParams& bounds) {
            LedgerStatement p{opening + QStringLiteral(" UNION ALL ") + lines, statement.opening.params};
            append(p.params, bounds);
            append(p.params, statement.lines.params);
            append(p.params, bounds);
            parts.push_back(std::move(p));
        };
        if (!statement.rangeCodes.isEmpty()) {
            const RecordSet codes = db.query(statement.rangeCodes);
            // At least one code, since a first range of 0 would have equal bounds and read
            // nothing.
            const int first = qMax(1, run.book.detailFirstRange);
            // With 100 codes and a first range of 64, the first part reads from code 0 up to but
            // not including code 64, and the second reads from code 64 on. With 64 codes or fewer
            // a single part starts at the first code.
            if (first < codes.recordCount()) {
                const QString bound = codes.at(first, 0).toString();
                addPart(statement.openingBetween, statement.linesBetween, {codes.at(0, 0).toString(), bound});
                addPart(statement.openingFrom, statement.linesFrom, {bound});
            } else if (!codes.isEmpty()) {
                addPart(statement.openingFrom, statement.linesFrom, {codes.at(0, 0).toString()});
            }
        }
        // Covers a ledger without ranges as well as an empty code list, so parts[0] exists below.
        if (parts.empty()) addPart(statement.opening.sql, statement.lines.sql, {});
        size_t part = 0;
        auto rs = std::make_unique<ForwardReader>(db, parts[0].sql, parts[0].params);
        // Moves to the next part without the caller noticing, so a group total can run across the
        // seam. The old reader is released before the new one is made; otherwise both would be
        // open on the connection at once.
        auto nextRow = [&] {
            while (!rs->next()) {
                if (++part >= parts.size()) return false;
                rs.reset();
                rs = std::make_unique<ForwardReader>(db, parts[part].sql, parts[part].params);
            }
            return true;
        };
        // Looked up once on the first reader; the indexes hold for the later parts because each
        // part has the same select list.
        const int cPeriod = rs->fieldIndex(QStringLiteral("iperiod")), cNaco1 = rs->fieldIndex(QStringLiteral("NaCo1")),
                  cName1 = rs->fieldIndex(QStringLiteral("Name1")), cNaco2 = rs->fieldIndex(QStringLiteral("NaCo2")),
                  cName2 = rs->fieldIndex(QStringLiteral("Name2")), cDgst = rs->fieldIndex(QStringLiteral("Dgst")),
                  cSign = rs->fieldIndex(QStringLiteral("csign")), cNo = rs->fieldIndex(QStringLiteral("ino_id")),
                  cDate = rs->fieldIndex(QStringLiteral("dbill_date")), cBook = rs->fieldIndex(QStringLiteral("ibook")),
                  cExch = rs->fieldIndex(QStringLiteral("Exch")), cMd = rs->fieldIndex(QStringLiteral("md")),
                  cMc = rs->fieldIndex(QStringLiteral("mc")), cMdF = rs->fieldIndex(QStringLiteral("md_f")),
                  cMcF = rs->fieldIndex(QStringLiteral("mc_f")), cRate = rs->fieldIndex(QStringLiteral("nfrat")),
                  cPrice = rs->fieldIndex(QStringLiteral("Price")), cNd = rs->fieldIndex(QStringLiteral("nd_s")),
                  cNc = rs->fieldIndex(QStringLiteral("nc_s")), cQc = rs->fieldIndex(QStringLiteral("Qc")),
                  cQcF = rs->fieldIndex(QStringLiteral("Qc_f")), cQcS = rs->fieldIndex(QStringLiteral("Qc_s")),
                  cOpening = rs->fieldIndex(QStringLiteral("bQc"));

        // R is the current row with its running balance, M the period, Y the cumulative sums of
        // one code pair. G and GC sum M and Y over a first-level code, T and TC sum those over the
        // whole ledger.
        LedgerAmount R, M, Y, G, GC, T, TC;
        QString P1, N1, P2, N2;
        int PP = 0;
        // Month of the last line's voucher date, printed on the period totals; PP holds the period
        // number and decides the breaks.
        int MM = 0;
        // Counts the lines of the current block without the opening row, so a block made of an
        // opening alone gets no period totals.
        int n = 0;
        int sinceTurn = 0;
        QString caption;
        auto cells = [](std::initializer_list<QString> head, const QString& amounts) {
            QString row;
            row.reserve(amounts.size() + 96);
            for (const QString& h : head) {
                row += h;
                row += QLatin1Char('\t');
            }
            row += amounts;
            return row;
        };
        auto blockRows = [&] {
            if (n < 1) return;
            // With the last closed period at 3, period 3 reads 本月合计 and 本年累计, while period 4,
            // still open, reads 当前合计 and 当前累计.
            const bool closed = PP <= L;
            grid.addRow(cells({two(MM), QString(), QString(), P1, N1, P2, N2, QString(),
                               closed ? QStringLiteral("本月合计") : QStringLiteral("当前合计")},
                              FormatLedgerAmounts(M, totalDigits)));
            grid.addRow(cells({two(MM), QString(), QString(), P1, N1, P2, N2, QString(),
                               closed ? QStringLiteral("本年累计") : QStringLiteral("当前累计")},
                              FormatLedgerAmounts(Y, totalDigits)));
        };
        auto itemRows = [&] {
            // One direction serves both rows: Y carries the closing balance of M, so G and GC add
            // up the same balances and differ only in their movements.
            G.direction = GetBalanceDir(G.balance);
            GC.direction = G.direction;
            grid.addRow(cells({QString(), QString(), QString(), P1, N1, QString(), QString(), QString(),
                               QStringLiteral("合    计")},
                              FormatLedgerAmounts(G, totalDigits)));
            grid.addRow(cells({QString(), QString(), QString(), P1, N1, QString(), QString(), QString(),
                               QStringLiteral("累    计")},
                              FormatLedgerAmounts(GC, totalDigits)));
        };

        while (nextRow()) {
            const QString naco1 = rs->value(cNaco1).toString(), name1 = rs->value(cName1).toString();
            const QString naco2 = rs->value(cNaco2).toString(), name2 = rs->value(cName2).toString();
            const int period = rs->value(cPeriod).toInt();
            // An empty P1 means no row has been read yet, so the first row closes nothing. The
            // totals are written with the remembered codes and names, since the reader already
            // stands on the next block.
            if (!P1.isEmpty() && (naco1 != P1 || naco2 != P2 || period != PP)) {
                // Must come before blockRows, which prints Y. The balance is copied because M
                // already holds the running one.
                AddTotals(Y, M, true);
                blockRows();
                // Movements only, as this runs for every period. Adding the balance here would
                // count it repeatedly: closings of 100 and 130 in two periods must give the group
                // 130, not 230.
                AddTotals(G, M);
                ClearMovements(M);
                if (naco1 != P1 || naco2 != P2) {
                    // Y has already gathered all periods of this code pair, so it is added once,
                    // when the pair ends, together with the last closing balance of M.
                    AddTotals(GC, Y, false);
                    G.balance += M.balance;
                    G.balanceForeign += M.balanceForeign;
                    G.balanceQuantity += M.balanceQuantity;
                    if (naco1 != P1) {
                        itemRows();
                        // Taken over after the group's rows are written and before G and GC are
                        // cleared for the next first-level code.
                        AddTotals(T, G, false);
                        AddTotals(TC, GC, false);
                        ClearMovements(G);
                        ClearTotals(G);
                        ClearMovements(GC);
                        ClearTotals(GC);
                    }
                    // Y needs no balance reset, as the next copy from M overwrites it. R does, or
                    // the next pair would go on from this one's balance.
                    ClearMovements(Y);
                    ClearTotals(R);
                }
                caption = QStringLiteral("正在处理") + name1 + QStringLiteral("及") + name2 + QStringLiteral("的数据!");
                say(run, caption);
                sinceTurn = 0;
                // The flag is a reference that can change while the caption callback runs. It is
                // tested only at a change of block; rows already written stay and no closing
                // totals follow.
                if (stop) {
                    grid.setRedraw(true);
                    return;
                }
                n = 0;
            } else if (++sinceTurn >= kTurnEvery) {
                // A long block still lets the window draw and answer.
                say(run, caption.isEmpty() ? QStringLiteral("正在组织数据，请稍侯...") : caption);
                sinceTurn = 0;
            }

            R.debit = rs->value(cMd).toMoney();
            R.debitForeign = rs->value(cMdF).toMoney();
            R.debitQuantity = rs->value(cNd).toDouble();
            R.credit = rs->value(cMc).toMoney();
            R.creditForeign = rs->value(cMcF).toMoney();
            R.creditQuantity = rs->value(cNc).toDouble();
            // An opening row with Qc 100 and debit 30 gives 130; a following line with credit 50
            // gives 80. The old balance of R is part of the sum, so it must be 0 when a pair
            // begins.
            R.balance = rs->value(cQc).toMoney() + R.balance + R.debit - R.credit;
            R.balanceForeign = rs->value(cQcF).toMoney() + R.balanceForeign + R.debitForeign - R.creditForeign;
            R.balanceQuantity = rs->value(cQcS).toDouble() + R.balanceQuantity + R.debitQuantity - R.creditQuantity;
            R.rate = rs->value(cRate).toDouble();
            R.price = rs->value(cPrice).toDouble();
            R.direction = GetBalanceDir(R.balance);

            const bool opening = rs->value(cOpening).toInt() != 0;
            // Movements before the start period belong to the cumulative figures but not to the
            // first period's total, so they go straight into Y.
            if (opening) AddTotals(Y, R);
            else AddTotals(M, R);
            // M takes the running balance from openings too, so a pair without any lines still
            // brings its balance into the group.
            M.direction = R.direction;
            M.balance = R.balance;
            M.balanceForeign = R.balanceForeign;
            M.balanceQuantity = R.balanceQuantity;

            // The local currency needs no rate, and a 0 prints as an empty cell.
            if (rs->value(cExch).toString() == s.localCurrency) R.rate = 0;
            // Remembered before the opening branch leaves the loop body, so that an opening row
            // counts as the previous row in the next break test.
            P1 = naco1;
            N1 = name1;
            P2 = naco2;
            N2 = name2;
            PP = period;
            const QString summary = rs->value(cDgst).toString();

            if (opening) {
                // A zero opening gets no row, but its movements are already in Y.
                if (R.balance.isZero()) continue;
                // The row shows the balance alone. R keeps that balance for the lines that follow.
                ClearMovements(R);
                grid.addRow(cells({QString(), QString(), QString(), P1, N1, P2, N2, QString(), openingCaption},
                                  FormatLedgerAmounts(R, digits)));
                continue;
            }
            const QDate date = rs->value(cDate).toDate();
            MM = date.isValid() ? date.month() : 0;
            const QString sign = rs->value(cSign).toString();
            const int no = rs->value(cNo).toInt();
            // The number is padded for display, so voucher 7 ends in "-0007"; the key below keeps
            // the plain number.
            const QString number = sign + QLatin1Char('-') + QStringLiteral("%1").arg(no, 4, 10, QLatin1Char('0'));
            // Book flag, period, voucher sign and number joined by commas, such as 1,3,X,7 for
            // sign X.
            const QString key = (rs->value(cBook).toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0"))
                                + QLatin1Char(',') + QString::number(period) + QLatin1Char(',') + sign + QLatin1Char(',')
                                + QString::number(no);
            // The statement delivers price as 0, so it is worked out here: a debit of 100 over a
            // quantity of 4 gives 25. Without a quantity it stays 0 and prints empty, which also
            // avoids a division by zero. Should both sides have quantities, the credit side
            // decides.
            if (R.debitQuantity != 0) R.price = double(R.debit.units()) / double(Money::kScale) / R.debitQuantity;
            if (R.creditQuantity != 0) R.price = double(R.credit.units()) / double(Money::kScale) / R.creditQuantity;
            grid.addRow(cells({date.isValid() ? two(date.month()) : QString(), date.isValid() ? two(date.day()) : QString(),
                               number, P1, N1, P2, N2, key, summary},
                              FormatLedgerAmounts(R, digits)));
            ++n;
        }
        rs->close();

        // No further row triggers the break for the last block, so its steps are repeated here in
        // the same order. Without any rows n is 0 and blockRows writes nothing.
        AddTotals(Y, M, true);
        blockRows();
        // Movements and closing balance go over in one call, which is right only because the last
        // pair ends here.
        AddTotals(G, M, false);
        AddTotals(GC, Y, false);
        G.direction = GetBalanceDir(G.balance);
        GC.direction = G.direction;
        if (!noClosingTotals && grid.rowCount() > 3) itemRows();
        AddTotals(T, G, false);
        AddTotals(TC, GC, false);
        // The grid is counted again after itemRows, so the two rows it may just have added are
        // included.
        if (!noClosingTotals && grid.rowCount() > 3) {
            T.direction = GetBalanceDir(T.balance);
            TC.direction = T.direction;
            grid.addRow(cells({QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                               QStringLiteral("合    计")},
                              FormatLedgerAmounts(T, totalDigits)));
            grid.addRow(cells({QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                               QStringLiteral("累    计")},
                              FormatLedgerAmounts(TC, totalDigits)));
        }
        grid.setRedraw(true);
    });
}

}  // namespace arap
