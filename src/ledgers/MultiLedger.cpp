/*
 * Builds the multi-column ledger of one partner: voucher lines with a running balance, and one
 * further column for each subordinate account. GetSubKms fills the account list, SetLedgerGrid
 * lays out the headings and writes each entry's column number back into the list, and
 * BuildMultiLedger relies on those numbers to place amounts, so the calls must come in that order.
 * Opening balances are read for each subordinate account, voucher lines for the leaf accounts
 * below them. FindSubKm leads a line's account back to its column, and month and year totals
 * follow each period's lines.
 */
#include "ledgers/MultiLedger.h"

#include "ledgers/BalanceDir.h"
#include "ledgers/LedgerSql.h"
#include "platform/db/Db.h"
#include "platform/db/ForwardReader.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/suite/PubSvc.h"

#include <QDate>
#include <QHash>
#include <array>

namespace arap {

using namespace ledgersql;

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kCentre = 2;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kUnposted = 0xC0FFC0;
// The caption (a message-loop turn) is rewritten at least this often.
constexpr int kCaptionEvery = 500;

// The side decides the partner column of the voucher lines and the matching flag of the accounts.
// Both are fixed names, so they can be put into statements as text.
QString partnerColumn(const Session& s) { return s.isAp() ? QStringLiteral("csup_id") : QStringLiteral("ccus_id"); }
QString partnerFlag(const Session& s) { return s.isAp() ? QStringLiteral("bsup") : QStringLiteral("bcus"); }

Money absMoney(Money m) { return m < Money() ? -m : m; }

// Balances are debit less credit throughout, so a positive amount is a debit balance and a
// negative one a credit balance.
QString directionOf(Money b)
{
    if (b > Money()) return QStringLiteral("借");
    if (b < Money()) return QStringLiteral("贷");
    return QStringLiteral("平");
}

// A subordinate total: empty between -0.01 and 0.01.
QString subTotalCell(Money v)
{
    // Exactly 0.01 is still shown; only smaller amounts leave the cell blank.
    return absMoney(v) < Money::fromCents(1) ? QString() : v.toGroupedString(2);
}

QString ledgerDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd")) : QString(); }

}  // namespace

// Takes only the direct children: codes that begin with the account's code, one grade below it,
// and flagged for the side's partners. False means that the code is empty or there are no such
// accounts; the list is then empty.
bool GetSubKms(const Session& s, SubKmList& list, const QString& account, bool amountAnalysis)
{
    list.clear();
    const QString code = account.trimmed();
    if (code.isEmpty()) return false;
    GlAccounts accounts(*s.db);
    const KmProperties p = accounts.properties(code);
    const RecordSet rs = s.db->query(QStringLiteral("SELECT ccode, ccode_name FROM code WHERE ccode LIKE ? ESCAPE '!' "
                                                    "AND igrade = ? AND %1 = 1 ORDER BY ccode")
                                         .arg(partnerFlag(s)),
                                     {prefixPattern(code), p.igrade + 1});
    // Each child takes the property of the parent account rather than its own, so all columns
    // analyse the same side. The column number stays 0 until SetLedgerGrid assigns it.
    for (int r = 0; r < rs.recordCount(); ++r)
        list.append({rs.at(r, 0).toString(), rs.at(r, 1).toString(), 0, p.bProperty, amountAnalysis});
    return !list.isEmpty();
}

void SetLedgerGrid(SubKmList& list, LedgerRowSink& grid, const GlGridDef& def)
{
    grid.setRedraw(false);
    // The old column count has to be read before the reset, because the joined heading cells of
    // the previous layout are released over that width.
    const int present = grid.columnCount();
    grid.reset(2, 2, 3);
    if (present > 0) {
        grid.joinHeaderCells(0, 0, 0, present - 1, false);
        grid.joinHeaderCells(1, 0, 1, present - 1, false);
        for (int c = 0; c < present; ++c) grid.joinHeaderCells(0, c, 1, c, false);
    }
    grid.setGridFonts(def.HeadFontName, def.HeadFontSize, def.RowFontName, def.RowFontSize, def.RowHeight);
    // Eight fixed columns come first, then one for each entry: three entries give 11 columns, with
    // the accounts in 8 to 10.
    const int cols = int(list.size()) + 8;
    grid.setColumnCount(cols);
    struct Head {
        const char* text;
        int width;
        int alignment;
    };
    // The first column has no width. The rows written later begin with an empty cell for it, so
    // dropping it here would shift their contents.
    const std::array<Head, 8> heads{{{"", 0, kLeft},
                                     {"日期", 1000, kLeft},
                                     {"凭证号数", 1000, kLeft},
                                     {"摘要", 2000, kLeft},
                                     {"借方", 1500, kRight},
                                     {"贷方", 1500, kRight},
                                     {"方向", 260, kCentre},
                                     {"余额", 1500, kRight}}};
    for (int c = 0; c < 8; ++c) {
        grid.joinHeaderCells(0, c, 1, c, true);
        grid.setCellText(0, c, QString::fromUtf8(heads[c].text));
        grid.setCellText(1, c, QString::fromUtf8(heads[c].text));
        grid.setColumnLayout(c, heads[c].width, heads[c].alignment);
    }
    // The upper heading row is kept unjoined across the accounts, so that each account can join
    // its own two heading cells below.
    if (cols > 8) grid.joinHeaderCells(0, 8, 0, cols - 1, false);
    for (int i = 0; i < list.size(); ++i) {
        // Held by reference because the column number is stored in the caller's list, where
        // FindSubKm reads it.
        SubKmEntry& e = list[i];
        const int c = 8 + i;
        grid.joinHeaderCells(0, c, 1, c, true);
        const QString text = e.name + QLatin1Char('(') + e.code + QLatin1Char(')');
        grid.setCellText(0, c, text);
        grid.setCellText(1, c, text);
        e.column = c;
        grid.setColumnLayout(c, 1500, kRight);
    }
    grid.setRedraw(true);
}

// The prefix pattern also matches the entry's own code, so a subordinate account that is itself a
// leaf is included. The result follows the order of the list, then the code.
QStringList GetLeafKms(const Session& s, const SubKmList& list)
{
    QStringList out;
    for (const SubKmEntry& e : list) {
        const RecordSet rs = s.db->query(
            QStringLiteral("SELECT ccode FROM code WHERE ccode LIKE ? ESCAPE '!' AND bend = 1 AND %1 = 1 ORDER BY ccode")
                .arg(partnerFlag(s)),
            {prefixPattern(e.code)});
        for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, 0).toString();
    }
    return out;
}

// Leads an account back to the nearest listed account above it, or to itself. With lengths 3, 5
// and 7 the code "1130201" has grade 3 and is tried as "1130201", "11302" and "113"; a list
// holding "11302" matches on the second try. A code whose length fits no grade is not found, and
// index and column then stay unchanged.
bool FindSubKm(const SubKmList& list, const QList<int>& lengths, const QString& code, bool debit, int& index, int& column)
{
    int grade = 0;
    for (int i = int(lengths.size()) - 1; i >= 0; --i)
        if (lengths.at(i) == code.size()) {
            grade = i + 1;
            break;
        }
    for (int l = grade - 1; l >= 0; --l) {
        const QString head = code.left(lengths.at(l));
        for (int i = 0; i < list.size(); ++i) {
            const SubKmEntry& e = list.at(i);
            if (head != e.code) continue;
            // In amount analysis an entry takes only lines of its own side; in balance analysis it
            // takes both.
            if (e.amountAnalysis && e.debitSide != debit) continue;
            index = i;
            column = e.column;
            return true;
        }
    }
    return false;
}

void GetSubKmBalance(const Session& s, const QString& code, int p, GlBalanceRecord& record, const QString& partner,
                     bool withYearToDate)
{
    // Cleared first, so an early return never leaves the values of an earlier account in the
    // record.
    record = GlBalanceRecord();
    QString c1, c2;
    if (s.pub) {
        c1 = s.pub->GlAuthCondition(QStringLiteral("g.") + partnerColumn(s), QString());
        c2 = s.pub->GlAuthCondition(QString(), QStringLiteral("g.cdept_id"));
        // Accounts without department accounting stay visible whatever the department rights say.
        // The brackets keep the OR from reaching beyond this term when it is joined with AND.
        if (!c2.trimmed().isEmpty()) c2 = QStringLiteral("(") + c2 + QStringLiteral(" OR code.bdept = 0)");
    }
    // The balance takes every period before p, including period 0, while the two year-to-date sums
    // leave period 0 out. For p = 4 the balance covers periods up to 3 and the sums only those
    // from 1 to 3.
    QString sql = QStringLiteral(
                      "SELECT CAST(SUM(g.md - g.mc) AS BIGINT), "
                      "CAST(SUM(CASE WHEN g.iPeriod > 0 THEN g.md ELSE 0 END) AS BIGINT), "
                      "CAST(SUM(CASE WHEN g.iPeriod > 0 THEN g.mc ELSE 0 END) AS BIGINT) "
                      "FROM code INNER JOIN GL_accvouch g ON code.ccode = g.ccode "
                      "WHERE g.iPeriod < ? AND (g.iflag = 2 OR g.iflag IS NULL) AND g.%1 = ? "
                      "AND code.ccode LIKE ? ESCAPE '!'")
                      .arg(partnerColumn(s));
    if (!c1.trimmed().isEmpty()) sql += QStringLiteral(" AND ") + c1;
    if (!c2.trimmed().isEmpty()) sql += QStringLiteral(" AND ") + c2;
    const RecordSet rs = s.db->query(sql, {p, partner.trimmed(), prefixPattern(code.trimmed())});
    if (rs.isEmpty()) return;
    const Money b = rs.at(0, 0).toMoney();
    // The balance before period p serves as both opening and ending, because the caller reads the
    // opening for a start in period 1 and the ending for a later start.
    record.openingDir = GetBalanceDir(b);
    record.opening = absMoney(b);
    record.endingDir = record.openingDir;
    record.ending = record.opening;
    if (withYearToDate) {
        record.ytdDebit = rs.at(0, 1).toMoney();
        record.ytdCredit = rs.at(0, 2).toMoney();
    }
}

// For a leaf account this is the highest period in which the partner has lines. An empty, unknown
// or non-leaf account falls back to the last closed period.
int LastGLPeriod(const Session& s, const QString& account, const QString& partner)
{
    const QString code = account.trimmed();
    if (!code.isEmpty()) {
        const KmProperties p = GlAccounts(*s.db).properties(code);
        if (p.found && p.bEnd) {
            QVariant v;
            // The switch chooses the source of the lines: the general ledger or the side's own
            // detail table.
            if (s.SysAppStyle)
                v = s.db->scalar(QStringLiteral("SELECT max(iPeriod) FROM GL_accvouch WHERE %1 IS NOT NULL AND ccode = ? "
                                                "AND %1 = ?")
                                     .arg(partnerColumn(s)),
                                 {code, partner.trimmed()});
            else
                v = s.db->scalar(QStringLiteral("SELECT max(iSignSeq) FROM Ap_Detail WHERE cCode IS NOT NULL AND iFlag < 3 "
                                                "AND cFlag = ? AND cDwCode IS NOT NULL AND cCode = ? AND cDwCode = ?"),
                                 {s.sysId(), code, partner.trimmed()});
            // The maximum over no lines is NULL, which answers 13 instead of a period 0.
            return v.isNull() ? 13 : v.toInt();
        }
    }
    return s.SysAppStyle ? GlLastClosedPeriod(*s.db) : s.lastClosedPeriod;
}

void BuildMultiLedger(const Session& s, const SubKmList& list, LedgerRowSink& grid, bool includeUnposted, int S, int E,
                      const LedgerCaption& caption, const QString& partnerCode)
{
    Db& db = *s.db;
    const QString partner = partnerCode.trimmed();
    auto say = [&](const QString& text) {
        if (caption) caption(text);
    };
    say(QStringLiteral("正在准备相关数据，请稍候 ..."));
    const int n = int(list.size());
    // Runs parallel to the list and holds the same words as the balance records' directions, so
    // the two can be compared directly.
    QStringList sideWord;
    for (const SubKmEntry& e : list) sideWord << (e.debitSide ? QStringLiteral("借") : QStringLiteral("贷"));
    // One value for each entry: the month's amounts are cleared at each month end, the year's run
    // on, and the openings stay as read.
    std::vector<Money> monthValue(n), yearValue(n), openingValue(n);
    const QStringList leaves = GetLeafKms(s, list);
    say(QStringLiteral("正在处理多栏账的期初余额 ..."));

    // Opening balances.
    Money B, yearDebit, yearCredit;
    bool anyOpening = false;
    for (int i = 0; i < n; ++i) {
        GlBalanceRecord rec;
        // The last flags ask for year-to-date amounts only when the start is later than period 1,
        // since nothing of the year precedes period 1.
        if (s.SysAppStyle)
            FillPartnerBalance(db, s.side, list.at(i).code, S, rec, partner, S != 1, includeUnposted);
        else
            GetSubKmBalance(s, list.at(i).code, S, rec, partner, S != 1);
        const QString dir = S == 1 ? rec.openingDir : rec.endingDir;
        const Money amount = S == 1 ? rec.opening : rec.ending;
        B += S == 1 ? rec.signedOpening() : rec.signedEnding();
        yearDebit += rec.ytdDebit;
        yearCredit += rec.ytdCredit;
        // The opening is signed from the entry's own side: a debit column with a credit balance of
        // 50 holds -50. A level balance leaves the zero in place.
        if (dir != QStringLiteral("平")) openingValue[i] = dir == sideWord.at(i) ? amount : -amount;
        // Notes single balances that cancel out in the sum. With 100 debit and 100 credit B is
        // zero, yet in balance analysis the opening row is still needed to show both.
        if (!amount.isZero()) anyOpening = true;
        const bool amountAnalysis = list.at(i).amountAnalysis;
        // The year column continues from the opening balance in balance analysis, and from the
        // year-to-date amount of the entry's side in amount analysis.
        yearValue[i] = !amountAnalysis ? openingValue[i] : (sideWord.at(i) == QStringLiteral("借") ? rec.ytdDebit : rec.ytdCredit);
    }
    // The first entry speaks for the whole list, as GetSubKms gives every entry the same switch.
    const bool balanceAnalysis = n > 0 && !list.first().amountAnalysis;
    grid.setRedraw(false);
    // Drawing is off from here on, so any failure has to turn it on again before the error goes to
    // the caller.
    try {
    if (!B.isZero() || (balanceAnalysis && anyOpening)) {
        // These eight cells match the fixed columns; the account cells follow only in balance
        // analysis.
        QStringList cells{QString(), QString(), QString(),
                          S == 1 ? QStringLiteral("上年结转") : QStringLiteral("期初余额"),
                          QString(), QString(), directionOf(B), AmountCell(absMoney(B))};
        if (balanceAnalysis)
            for (int i = 0; i < n; ++i) cells << AmountCell(openingValue[i]);
        grid.addRow(cells.join(QLatin1Char('\t')));
    }

    // Voucher lines: the leaves are bound; without a leaf no line is read.
    if (!leaves.isEmpty()) {
        const QList<int> lengths = GlAccounts(db).gradeLengths();
        const int lastClosedGl = GlLastClosedPeriod(db);
        const int year = s.calendar.isEmpty() ? s.loginDate.year() : s.calendar.year();
        QString partnerName;
        {
            const QVariant v = db.scalar(s.isAp() ? QStringLiteral("SELECT cVenAbbName FROM Vendor WHERE cVenCode = ?")
                                                  : QStringLiteral("SELECT cCusAbbName FROM Customer WHERE cCusCode = ?"),
                                         {partner});
            partnerName = v.toString();
        }
        const QString partnerWord = s.isAp() ? QStringLiteral(" 供应商:") : QStringLiteral(" 客户:");

        // The loop reads the fields by position: 10 is the account, 11 and 12 are debit and
        // credit, and 13 to 22 are the ten cDefine columns. A column inserted in the middle would
        // shift all that follow.
        QString sql = QStringLiteral(
                          "SELECT g.iPeriod, g.dbill_date, g.csign, g.ino_id, g.cdigest, g.csettle, g.cn_id, g.dt_date, "
                          "g.cname, g.ibook, g.ccode, g.md, g.mc, g.cDefine1, g.cDefine2, g.cDefine3, g.cDefine4, "
                          "g.cDefine5, g.cDefine6, g.cDefine7, g.cDefine8, g.cDefine9, g.cDefine10 FROM GL_accvouch g "
                          "WHERE g.iPeriod >= ? AND g.iPeriod <= ? AND (g.iflag = 2 OR g.iflag IS NULL) AND g.%1 = ?")
                          .arg(partnerColumn(s));
        // The parameters follow the order of the placeholders. The rights term adds text but no
        // values, so the leaf codes can be appended afterwards for the IN list.
        SqlParams params{S, E, partner};
        if (!includeUnposted) sql += QStringLiteral(" AND g.ibook = 1");
        if (s.pub) {
            const QString rights = s.pub->GlAuthCondition(QStringLiteral("g.") + partnerColumn(s), QStringLiteral("g.cdept_id"));
            if (!rights.trimmed().isEmpty()) sql += QStringLiteral(" AND ") + rights;
        }
        QStringList marks;
        for (const QString& leaf : leaves) {
            marks << QStringLiteral("?");
            params.emplace_back(leaf);
        }
        // The running balance depends on this order, and so do the totals: a month is closed
        // whenever the period differs from that of the line before.
        sql += QStringLiteral(" AND g.ccode IN (") + marks.join(QLatin1Char(',')) +
               QStringLiteral(") ORDER BY g.dbill_date, g.isignseq, g.ino_id, g.inid");

        // Account properties and last periods are kept by account code, so they are not queried
        // again for each line.
        QHash<QString, KmProperties> props;
        QHash<QString, int> lastPeriods;
        GlAccounts accounts(db);
        // The reference points into the hash and may become invalid when another account is
        // inserted. The loop therefore fetches it anew for each line.
        auto propsOf = [&](const QString& code) -> const KmProperties& {
            auto it = props.find(code);
            if (it == props.end()) it = props.insert(code, accounts.properties(code));
            return *it;
        };

        Money monthDebit, monthCredit;
        // -1 means that no line has been read, which prevents totals ahead of the first one.
        int period = -1;
        QString lastCode;
        // Starting at the limit makes the first line write a caption at once.
        int sinceCaption = kCaptionEvery;
        // Reads the period and the balance as they stand at the call, so it must run before either
        // moves on to the next line.
        auto totalRow = [&](const QString& caption3, Money debit, Money credit, const std::vector<Money>& values) {
            QStringList cells{QString(), AccMonthText(year, period), QString(), caption3, AmountCell(debit),
                              AmountCell(credit), directionOf(B), AmountCell(absMoney(B))};
            for (int i = 0; i < n; ++i) cells << subTotalCell(values[i]);
            grid.addRow(cells.join(QLatin1Char('\t')), kWhite);
        };
        // Adds the month to the year before writing the rows: a year debit of 300 and a month
        // debit of 100 give a month row with 100 and a year row with 400. The month's sums are
        // cleared only after both rows are written.
        auto monthEnd = [&] {
            yearDebit += monthDebit;
            yearCredit += monthCredit;
            for (int i = 0; i < n; ++i) yearValue[i] += monthValue[i];
            totalRow(MonthTotalText(period, lastClosedGl), monthDebit, monthCredit, monthValue);
            // The wording of the year total depends on the last period of the account on the
            // month's last line, so lastCode must still be that account.
            auto it = lastPeriods.find(lastCode);
            if (it == lastPeriods.end()) it = lastPeriods.insert(lastCode, LastGLPeriod(s, lastCode, partner));
            totalRow(YearTotalText(period, *it), yearDebit, yearCredit, yearValue);
            monthDebit = monthCredit = Money();
            std::fill(monthValue.begin(), monthValue.end(), Money());
        };

        ForwardReader rs(db, sql, params);
        while (rs.next()) {
            const int p = rs.value(0).toInt();
            // Closes the finished month before period, lastCode and B take up the new line; later,
            // the totals would carry the wrong month and balance.
            if (period >= 0 && p != period) monthEnd();
            period = p;
            const QString code = rs.value(10).toString();
            lastCode = code;
            const QString sign = rs.value(2).toString();
            const Field no = rs.value(3);
            if (++sinceCaption >= kCaptionEvery) {
                say(QStringLiteral("正在处理( 科目:") + code + partnerWord + partnerName + QStringLiteral(" )的第 ") + sign +
                    QLatin1Char('-') + no.toString() + QStringLiteral(" 号凭证"));
                sinceCaption = 0;
            }
            const KmProperties& kp = propsOf(code);
            const Money md = rs.value(11).toMoney(), mc = rs.value(12).toMoney();
            // Updated before the row is composed, so the balance shown already includes this line.
            B += md - mc;

            QString summary = rs.value(4).toString();
            // Optional parts are joined to the digest with an underscore; NULL adds nothing.
            auto addPart = [&](int col) {
                const Field f = rs.value(col);
                if (!f.isNull()) summary += QLatin1Char('_') + f.toString();
            };
            addPart(5);
            addPart(6);
            {
                const Field f = rs.value(7);
                const QString t = f.toString().trimmed();
                // A bare midnight time counts as no date. Other text is shown as yyyy.MM.dd when
                // its first ten characters form a date, and unchanged when they do not.
                if (!f.isNull() && !t.isEmpty() && t != QStringLiteral("0:00:00") && t != QStringLiteral("00:00:00")) {
                    const QDate d = GlStrToDate(t.left(10));
                    summary += QLatin1Char('_') + (d.isValid() ? ledgerDate(d) : t);
                }
            }
            addPart(8);
            // The account's own flags decide which of the ten fields are shown: k = 0 stands for
            // cDefine1 in field 13.
            for (int k = 0; k < 10; ++k)
                if (kp.bcDefine[k]) addPart(13 + k);
            const bool unposted = rs.value(9).toInt() != 1;
            // The star marks the unposted line for the reader and also selects the row colour
            // below.
            if (unposted) summary = QLatin1Char('*') + summary;

            QString number;
            if (no.isNull()) number = sign;
            else {
                // Number 12 with sign "A" becomes "A-0012"; without a sign it is "0012", and
                // without a number the sign stands alone.
                number = QStringLiteral("%1").arg(no.toInt(), 4, 10, QLatin1Char('0'));
                if (!sign.isEmpty()) number = sign + QLatin1Char('-') + number;
            }
            QStringList cells{QString(), ledgerDate(GlStrToDate(rs.value(1).toString().left(10))), number, summary,
                              AmountCell(md), AmountCell(mc), directionOf(B), AmountCell(absMoney(B))};
            // Creates an empty cell for each account, so the index found below exists in the row.
            for (int i = 0; i < n; ++i) cells << QString();
            int index = -1, column = -1;
            // The range test refuses an entry whose column was never assigned: its 0 would
            // otherwise write over the fixed cells.
            if (n > 0 && FindSubKm(list, lengths, code, !md.isZero(), index, column) && column >= 8 && column < 8 + n) {
                const bool debitWord = sideWord.at(index) == QStringLiteral("借");
                const bool ownSide = (!md.isZero() && debitWord) || (!mc.isZero() && !debitWord);
                std::optional<Money> value;
                if (ownSide) value = md.isZero() ? mc : md;
                else if (!list.at(index).amountAnalysis) value = md.isZero() ? -mc : -md;
                if (value && !value->isZero()) {
                    cells[column] = AmountCell(*value);
                    // The column totals add amounts rounded to two decimals, while the debit and
                    // credit totals below add them as read.
                    monthValue[index] += value->rounded(2);
                }
            }
            grid.addRow(cells.join(QLatin1Char('\t')), summary.startsWith(QLatin1Char('*')) ? kUnposted : kWhite);
            monthDebit += md;
            monthCredit += mc;
        }
        rs.close();
        // The loop closes a month only when another period appears, so the last one is closed
        // here. Without any line the period is still -1 and no total is written.
        if (period >= 0) monthEnd();
    }
    } catch (...) {
        grid.setRedraw(true);
        throw;
    }
    say(QString());
    // Row 2 is the first below the two heading rows, and it exists only when at least one row was
    // added.
    if (grid.rowCount() > 2) grid.setCurrentRow(2);
    grid.setRedraw(true);
}

}  // namespace arap
