/*
 * Tests what still stands against closing a month, lists the documents behind each failed test,
 * and closes or reopens the month. CheckMonthEnd runs one existence query per checklist row and
 * ClosingRuleHolds turns the answers into canClose; LoadEndDetail fetches the rows for one kind.
 * CloseMonth and ReopenLastMonth first align the login's month with the flags in GL_mend, then
 * judge, then commit the flag and only after that record the month in the login. The session
 * supplies the side, which picks tables, columns and processing codes, and the system information,
 * which is read again after a write is tried.
 */
#include "opening/MonthEnd.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "vouchers/VoucherKinds.h"

#include <QLoggingCategory>

namespace arap {

Q_LOGGING_CATEGORY(lcMonthEnd, "arap.opening.monthend")

namespace {

// Throws when the session has no system information, so the functions below use the reference
// unchecked. CloseMonth and ReopenLastMonth test s.sysInfo themselves first and answer with a
// refusal instead of the exception.
const SysInfo& infoOf(const Session& s)
{
    if (!s.sysInfo) throw Error(50108, QStringLiteral("MonthEnd"), QStringLiteral("系统信息尚未初始化。"));
    return *s.sysInfo;
}

// Fixed by side: the side's column of GL_mend.
QString flagColumn(const Session& s) { return s.isAp() ? QStringLiteral("bFlag_AP") : QStringLiteral("bFlag_AR"); }

// "应收" / "应付".
QString subsystemName(const Session& s)
{
    // The last character of this name is cut off by ChecklistCaptions and DetailEntries to build
    // 收款单据 or 付款单据, so whatever name is returned has to end in 收 or 付.
    if (s.login) return s.login->SubSysName();
    return s.isAp() ? QStringLiteral("应付") : QStringLiteral("应收");
}

// The partner tables of a side.
struct Partners {
    QString table, code, name, abbName;
};
// Table and columns must stay a matching set: partnerJoin joins on the code column while
// partnerText reads the names, both through the same alias.
Partners partnersOf(const Session& s)
{
    if (s.isAp()) return {QStringLiteral("Vendor"), QStringLiteral("cVenCode"), QStringLiteral("cVenName"),
                          QStringLiteral("cVenAbbName")};
    return {QStringLiteral("Customer"), QStringLiteral("cCusCode"), QStringLiteral("cCusName"),
            QStringLiteral("cCusAbbName")};
}

// "code name" of the partner joined as `alias`: the full name when not
// empty, else the abbreviation.
QString partnerText(const Session& s, const QString& codeCol, const QString& alias)
{
    // Joining with || gives null as soon as one operand is null, hence the COALESCE around each
    // part. A code 001 without a partner row still reads as "001 " rather than turning the whole
    // text null.
    const Partners p = partnersOf(s);
    return QStringLiteral("COALESCE(%1, '') || ' ' || COALESCE(CASE WHEN COALESCE(%2.%3, '') <> '' THEN %2.%3 "
                          "ELSE %2.%4 END, '')")
        .arg(codeCol, alias, p.name, p.abbName);
}

QString partnerJoin(const Session& s, const QString& alias, const QString& codeCol)
{
    // A left join keeps a document in the list when its partner code is empty or matches no row;
    // an inner join would hide it although the checklist counts it.
    const Partners p = partnersOf(s);
    return QStringLiteral(" LEFT JOIN %1 %2 ON %2.%3 = %4").arg(p.table, alias, p.code, codeCol);
}

// The date window on a column: within m, or up to the end of m.
QString dateWindow(const MonthWindow& w, const QString& column, SqlParams& params)
{
    // Appends its dates to params in the order of its own markers, so the clause must stand after
    // every marker whose value is already in params. For a month from 1 to 31 March it binds both
    // dates with fromFirst, and only 31 March without it, which lets in unfinished documents of
    // earlier months.
    if (w.fromFirst) {
        params.emplace_back(dateText(w.first));
        params.emplace_back(dateText(w.last));
        return QStringLiteral(" AND %1 >= ? AND %1 <= ?").arg(column);
    }
    params.emplace_back(dateText(w.last));
    return QStringLiteral(" AND %1 <= ?").arg(column);
}

bool exists(const Session& s, const QString& sql, const SqlParams& params)
{
    // The statement must select a constant and carry no LIMIT of its own. One row is enough for
    // the answer, and SELECT 1 can't yield a null that might be mistaken for no row.
    return s.db->scalar(sql + QStringLiteral(" LIMIT 1"), params).isValid();
}

// The processings of the other side posted here (transfers) never block;
// those the options govern are tested by CheckNeedZdDone.
QString otherProcessingExclusions(const Session& s)
{
    // 9P, 9N and 9L (payables) or 9K (receivables) come back through optionGovernedCodes when
    // their option is set. With the option off such a code is tested nowhere and can't hold up the
    // month.
    return s.isAp() ? QStringLiteral(" AND cProcStyle NOT IN ('9P', '9L', '9N', '9I')")
                    : QStringLiteral(" AND cProcStyle NOT IN ('9P', '9K', '9N', '9J')");
}

// The codes the voucher options make voucher-bearing; empty when none is set.
QStringList optionGovernedCodes(const Session& s)
{
    // The order of the codes doesn't matter to the queries, which use them in an IN list and sort
    // for themselves. A code added here also belongs in otherProcessingExclusions and in the
    // excluded list of LoadEndDetail, or it would be treated as needing a voucher regardless of
    // its option.
    const SysInfo& info = infoOf(s);
    QStringList codes;
    if (info.HXNeedZd()) codes << QStringLiteral("9P");
    if (info.YscysNeedZd()) codes << (s.isAp() ? QStringLiteral("9L") : QStringLiteral("9K"));
    if (info.RedStrikeNeedZd()) codes << QStringLiteral("9N");
    return codes;
}

QString placeholders(qsizetype n)
{
    // Three codes give "?, ?, ?". An empty list would leave IN () in the statement, so both
    // callers test the list for emptiness first.
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

bool testUnaudited(const Session& s, const MonthWindow& w)
{
    // The side's own documents are looked at first, and a hit there saves the query on the linked
    // system's invoices. The side id is in p before dateWindow adds its dates, matching the order
    // of the markers.
    SqlParams p{s.sysId()};
    QString sql = QStringLiteral("SELECT 1 FROM Ap_Vouch WHERE cFlag = ?") + dateWindow(w, QStringLiteral("dVouchDate"), p)
        + QStringLiteral(" AND COALESCE(cCheckMan, '') = ''");
    if (exists(s, sql, p)) return true;
    // The linked system's invoices handed over but not audited here.
    SqlParams q;
    if (s.isAp()) {
        // An invoice counts only when it has at least one line; a header alone doesn't hold up the
        // month. The table belongs to one side, so no cFlag condition is needed, and q starts
        // empty for the dates.
        sql = QStringLiteral("SELECT 1 FROM PurBillVouch a WHERE a.iNetLock = 0 AND COALESCE(a.cPBVVerifier, '') = ''")
            + dateWindow(w, QStringLiteral("a.dPBVDate"), q)
            + QStringLiteral(" AND EXISTS (SELECT 1 FROM PurBillVouchs b WHERE b.PBVID = a.PBVID)");
    } else {
        // Three states are combined: checked in the sales system, not invalidated, and not yet
        // verified here. An invoice that nobody has checked yet is therefore not reported.
        sql = QStringLiteral("SELECT 1 FROM SaleBillVouch a WHERE COALESCE(a.cVerifier, '') = '' "
                             "AND COALESCE(a.cInvalider, '') = '' AND COALESCE(a.cChecker, '') <> ''")
            + dateWindow(w, QStringLiteral("a.dDate"), q)
            + QStringLiteral(" AND EXISTS (SELECT 1 FROM SaleBillVouchs b WHERE b.SBVID = a.SBVID)");
    }
    return exists(s, sql, q);
}

QString balanceView(const Session& s) { return s.isAp() ? QStringLiteral("AP_V_Balance") : QStringLiteral("AR_V_Balance"); }

bool testContracts(const Session& s, const MonthWindow& w)
{
    // The side is settled by the choice of view, so no side id is bound. The result is shown in
    // the checklist but has no part in ClosingRuleHolds.
    SqlParams p;
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE cCheckMan IS NULL AND intPre = 0").arg(balanceView(s))
        + dateWindow(w, QStringLiteral("dVouchDate"), p);
    return exists(s, sql, p);
}

bool testUnauditedReceipts(const Session& s, int m)
{
    // Goes by period, not by document date, so the date window and RegDateRefer have no influence:
    // a receipt left unaudited in period 2 still counts when period 5 is closed. Rows with a
    // cancel number are left out.
    return exists(s,
                  QStringLiteral("SELECT 1 FROM Ap_CloseBill WHERE cFlag = ? AND iPeriod <= ? "
                                 "AND COALESCE(cCheckMan, '') = '' AND COALESCE(cCancelNo, '') = ''"),
                  {s.sysId(), m});
}

bool testDocumentsNoVoucher(const Session& s, int m)
{
    // Period 0 is left out, and so are rows whose two amounts add up to zero, as they leave
    // nothing to post. LoadEndDetail repeats both conditions; change them together, or the row and
    // its list disagree.
    return exists(s,
                  QStringLiteral("SELECT 1 FROM Ap_Detail WHERE cFlag = ? AND iPeriod <= ? AND iPeriod > 0 "
                                 "AND COALESCE(cPZID, '') = '' AND (cProcStyle LIKE '0%' OR cProcStyle LIKE '2%' "
                                 "OR cProcStyle LIKE 'R%' OR cProcStyle LIKE 'P%' OR cProcStyle = '60') "
                                 "AND iDAmount + iCAmount <> 0"),
                  {s.sysId(), m});
}

bool testReceiptsNoVoucher(const Session& s, int m)
{
    // Unlike the documents above, a row here counts whatever its amounts are.
    return exists(s,
                  QStringLiteral("SELECT 1 FROM Ap_Detail WHERE cFlag = ? AND iPeriod <= ? AND iPeriod > 0 "
                                 "AND COALESCE(cPZID, '') = '' AND cProcStyle LIKE '4%'"),
                  {s.sysId(), m});
}

bool testNotesNoVoucher(const Session& s, const MonthWindow& w)
{
    // The date tested is that of the processing in Ap_Note_Sub, not that of the note, and only the
    // end of the month limits it. A note received in January and processed in March thus doesn't
    // hold up February.
    return exists(s,
                  QStringLiteral("SELECT 1 FROM Ap_Note a JOIN Ap_Note_Sub b ON b.cLink = a.cLink WHERE a.cFlag = ? "
                                 "AND b.dDate <= ? AND COALESCE(b.cPZID, '') = ''"),
                  {s.sysId(), dateText(w.last)});
}

bool testOthersNoVoucher(const Session& s, int m, const MonthWindow& w)
{
    // Three sources are tried in turn and the first hit ends the test: processings that need a
    // voucher in any case, those the options govern, and on the receivables side the rows of
    // Ar_BadPara. The code range compares as text, so '9F' to '9P' covers 9G, 9H and so on.
    if (exists(s,
               QStringLiteral("SELECT 1 FROM Ap_Detail WHERE cFlag = ? AND iPeriod <= ? AND COALESCE(cPZID, '') = '' "
                              "AND ((cProcStyle >= '9F' AND cProcStyle <= '9P') OR cProcStyle IN ('XJ', 'BZ'))")
                   + otherProcessingExclusions(s),
               {s.sysId(), m}))
        return true;
    // CheckNeedZdDone answers true when nothing is left to do, the reverse of the test functions
    // here, hence the negation.
    if (!CheckNeedZdDone(s, m)) return true;
    if (s.isAp()) return false;
    return exists(s,
                  QStringLiteral("SELECT 1 FROM Ar_BadPara WHERE COALESCE(dJtDate, '') <> '' AND dJtDate <= ? "
                                 "AND COALESCE(cPZID, '') = ''"),
                  {dateText(w.last)});
}

}  // namespace

// The month after the last closed one, but not before the first period in use. With month 3 closed
// and first period 1 it gives 4; with nothing closed (0) and first period 5 it gives 5. Once the
// year is finished the result stays at kAllMonthsClosed, which CloseMonth refuses.
int MonthToClose(const SysInfo& info)
{
    return qMin(kAllMonthsClosed, qMax(info.LastClosedPeriod() + 1, info.FirstPeriod()));
}

// A valid start date is the sign that the contract system is in use; it decides whether the
// contract row exists in the checklist and shifts the entries after it.
bool UsesContracts(const SysInfo& info) { return info.StartDate(QStringLiteral("CM")).isValid(); }

// This order is the common index of the rows, the captions and the detail entries. Captions and
// entries loop over this list, and DetailKindOfEntry turns a position back into a kind, so a new
// kind is to be placed here and nowhere else.
QList<EndKind> ChecklistKinds(bool withContracts)
{
    QList<EndKind> kinds{EndKind::Unaudited};
    if (withContracts) kinds << EndKind::Contracts;
    kinds << EndKind::UnauditedReceipts << EndKind::DocumentsNoVoucher << EndKind::ReceiptsNoVoucher
          << EndKind::NotesNoVoucher << EndKind::OthersNoVoucher;
    return kinds;
}

QString ChecklistPrefix(const SysInfo& info)
{
    // With month 11 closed the month due is 12, so the texts speak of the whole year instead of
    // the time up to this month.
    return info.LastClosedPeriod() == 11 ? QStringLiteral("本年") : QStringLiteral("截止到本月");
}

QStringList ChecklistCaptions(const Session& s)
{
    const SysInfo& info = infoOf(s);
    const QString p = ChecklistPrefix(info);
    const QString name = subsystemName(s);
    const QString c = name.right(1);
    QStringList out;
    // Each kind must add exactly one caption, because CheckMonthEnd pairs kinds and captions by
    // index. A kind without a case here would shorten the list and move the later captions onto
    // wrong rows. For receivables the first one reads 截止到本月应收单据全部记账.
    for (const EndKind k : ChecklistKinds(UsesContracts(info))) {
        switch (k) {
        case EndKind::Unaudited: out << p + name + QStringLiteral("单据全部记账"); break;
        case EndKind::Contracts: out << p + QStringLiteral("合同结算单全部记账"); break;
        case EndKind::UnauditedReceipts: out << p + c + QStringLiteral("款单据全部记账"); break;
        case EndKind::DocumentsNoVoucher: out << p + name + QStringLiteral("单据全部制单"); break;
        case EndKind::ReceiptsNoVoucher: out << p + c + QStringLiteral("款单据全部制单"); break;
        case EndKind::NotesNoVoucher: out << p + QStringLiteral("票据处理全部制单"); break;
        case EndKind::OthersNoVoucher: out << p + QStringLiteral("其他处理全部制单"); break;
        }
    }
    return out;
}

QStringList DetailEntries(const Session& s)
{
    const SysInfo& info = infoOf(s);
    const QString p = ChecklistPrefix(info);
    const QString name = subsystemName(s);
    const QString c = name.right(1);
    QStringList out;
    // One entry per kind in checklist order, as DetailKindOfEntry relies on the position. The
    // contract setting passed there must be the one used here.
    for (const EndKind k : ChecklistKinds(UsesContracts(info))) {
        switch (k) {
        case EndKind::Unaudited: out << p + QStringLiteral("未记账") + name + QStringLiteral("单据"); break;
        case EndKind::Contracts: out << p + QStringLiteral("未记账合同结算单"); break;
        case EndKind::UnauditedReceipts: out << p + QStringLiteral("未记账") + c + QStringLiteral("款单据"); break;
        case EndKind::DocumentsNoVoucher: out << p + QStringLiteral("未制单") + name + QStringLiteral("单据"); break;
        case EndKind::ReceiptsNoVoucher: out << p + QStringLiteral("未制单") + c + QStringLiteral("款单据"); break;
        case EndKind::NotesNoVoucher: out << p + QStringLiteral("未制单票据处理"); break;
        case EndKind::OthersNoVoucher: out << p + QStringLiteral("未制单其他处理"); break;
        }
    }
    return out;
}

// Entry 1 is Contracts when contracts are in use and UnauditedReceipts when they aren't. A
// negative index, such as a list without a selection gives, or one past the end yields no kind.
std::optional<EndKind> DetailKindOfEntry(bool withContracts, int entry)
{
    const QList<EndKind> kinds = ChecklistKinds(withContracts);
    if (entry < 0 || entry >= kinds.size()) return std::nullopt;
    return kinds.at(entry);
}

MonthWindow MonthWindowOf(const Session& s, int m)
{
    const SysInfo& info = infoOf(s);
    MonthWindow w;
    w.first = s.calendar.firstDay(m);
    w.last = s.calendar.lastDay(m);
    // When RegDateRefer is 0 the window covers month m alone; with other values it is open at the
    // start. The same value decides in ClosingRuleHolds whether unaudited documents block at all.
    w.fromFirst = info.RegDateRefer() == 0;
    return w;
}

std::optional<bool> MonthEndChecklist::yes(EndKind kind) const
{
    // No value means that the checklist has no such row, which differs from a row answered with
    // no. ClosingRuleHolds reads a missing row as fulfilled.
    for (const ChecklistRow& r : rows)
        if (r.kind == kind) return r.yes;
    return std::nullopt;
}

// True when no processing governed by the voucher options and dated up to period m still waits for
// a voucher. The query only finds candidates without a voucher number; IsPZNeeded then decides for
// each one whether it needs a voucher.
bool CheckNeedZdDone(const Session& s, int m)
{
    const QStringList codes = optionGovernedCodes(s);
    if (codes.isEmpty()) return true;
    // Page by page in (code, number) order: the first processing that
    // still needs a voucher ends the test, usually on the first page.
    constexpr int kPage = 64;
    // Each page continues behind the last pair read rather than at an offset. After a page ending
    // in code 9N, number 0007, the next one takes the 9N numbers above 0007 and then the codes
    // above 9N. This needs the ORDER BY to use the same two columns in the same order as the
    // comparison.
    const QString sql = QStringLiteral("SELECT DISTINCT cProcStyle, cCancelNo FROM Ap_Detail WHERE cProcStyle IN (%1) "
                                       "AND iPeriod <= ? AND cFlag = ? AND COALESCE(cPZID, '') = '' "
                                       "AND (cProcStyle > ? OR (cProcStyle = ? AND cCancelNo > ?)) "
                                       "ORDER BY cProcStyle, cCancelNo LIMIT %2")
                            .arg(placeholders(codes.size()))
                            .arg(kPage);
    QString lastCode, lastNumber;
    for (;;) {
        SqlParams p;
        // The values follow the markers from left to right: the codes, period, side, then the last
        // code twice and the last number. The code is bound twice because the comparison names it
        // twice.
        for (const QString& c : codes) p.emplace_back(c);
        p.emplace_back(m);
        p.emplace_back(s.sysId());
        p.emplace_back(lastCode);
        p.emplace_back(lastCode);
        p.emplace_back(lastNumber);
        RecordSet rs = s.db->query(sql, p);
        for (; !rs.eof(); rs.moveNext()) {
            lastCode = rs[QStringLiteral("cProcStyle")].toString();
            lastNumber = rs[QStringLiteral("cCancelNo")].toString();
            if (IsPZNeeded(s, lastCode, lastNumber)) return false;
        }
        // A page that isn't full was the last. When exactly 64 candidates exist, a second query
        // returns none and ends the loop here.
        if (rs.recordCount() < kPage) return true;
    }
}

bool ClosingRuleHolds(const MonthEndChecklist& c, bool allZdMonthEnd, int regDateRefer)
{
    // Unaudited documents block only while regDateRefer is 0; with another value the row may say
    // no and the month can still close. Unaudited receipts, tested next, block under either
    // setting.
    const bool documents = c.yes(EndKind::Unaudited).value_or(true) || regDateRefer != 0;
    if (!documents) return false;
    if (!c.yes(EndKind::UnauditedReceipts).value_or(true)) return false;
    // Without the option, missing vouchers are only shown. For example, a checklist with
    // DocumentsNoVoucher answered no and both audit rows answered yes closes when allZdMonthEnd is
    // false and is refused when it is true.
    if (!allZdMonthEnd) return true;
    // Every voucher row counts; the contract row never blocks.
    for (const EndKind k : {EndKind::DocumentsNoVoucher, EndKind::ReceiptsNoVoucher, EndKind::NotesNoVoucher,
                            EndKind::OthersNoVoucher})
        if (!c.yes(k).value_or(true)) return false;
    return true;
}

// Only reads, so it can be run as often as wanted; CloseMonth runs it again just before writing.
// The rows are built completely first, then each is answered by its own test.
MonthEndChecklist CheckMonthEnd(const Session& s, int m, const MonthEndProgress& progress)
{
    const SysInfo& info = infoOf(s);
    MonthEndChecklist c;
    c.month = m;
    const QStringList captions = ChecklistCaptions(s);
    const QList<EndKind> kinds = ChecklistKinds(UsesContracts(info));
    for (qsizetype i = 0; i < kinds.size(); ++i) c.rows.append({kinds.at(i), captions.at(i), true});
    // Outside 1 to 12, as when the whole year is closed, the rows come back all answered yes but
    // untested, and canClose keeps its initial value. The calendar is not asked for such a month.
    if (m < 1 || m > 12) return c;

    const MonthWindow w = MonthWindowOf(s, m);
    int done = 0;
    for (ChecklistRow& r : c.rows) {
        // Reported before the test runs, so the caption shown is that of the query in progress.
        // Six rows give 0 to 5 of 6 here, and the call after the loop gives 6 of 6 with an empty
        // text.
        if (progress) progress(done++, int(c.rows.size()), r.caption);
        bool found = false;
        switch (r.kind) {
        case EndKind::Unaudited: found = testUnaudited(s, w); break;
        case EndKind::Contracts: found = testContracts(s, w); break;
        case EndKind::UnauditedReceipts: found = testUnauditedReceipts(s, m); break;
        case EndKind::DocumentsNoVoucher: found = testDocumentsNoVoucher(s, m); break;
        case EndKind::ReceiptsNoVoucher: found = testReceiptsNoVoucher(s, m); break;
        case EndKind::NotesNoVoucher: found = testNotesNoVoucher(s, w); break;
        case EndKind::OthersNoVoucher: found = testOthersNoVoucher(s, m, w); break;
        }
        r.yes = !found;
    }
    if (progress) progress(done, done, QString());
    c.canClose = ClosingRuleHolds(c, info.AllZDMonthEnd(), info.RegDateRefer());
    return c;
}

// The documents behind one checklist row. Its conditions mirror those of the matching test
// function; a change to one of them has to be made in both, or a row answered no could open an
// empty list.
QList<EndDetailRow> LoadEndDetail(const Session& s, int m, EndKind kind)
{
    QList<EndDetailRow> out;
    if (m < 1 || m > 12) return out;
    const MonthWindow w = MonthWindowOf(s, m);
    const QString side = s.sysId();
    // Columns are read by position: type name, number, date, partner, and every statement passed
    // in must select them in that order. The date is cut to its first ten characters, which drops
    // a time part. params is a reference, so dates that dateWindow appends while the sql argument
    // is being built are seen whatever order the arguments are evaluated in.
    auto add = [&](const QString& sql, const SqlParams& params) {
        RecordSet rs = s.db->query(sql, params);
        for (; !rs.eof(); rs.moveNext())
            out.append({rs.at(rs.position(), 0).toString(), rs.at(rs.position(), 1).toString(),
                        rs.at(rs.position(), 2).toString().left(10), rs.at(rs.position(), 3).toString(), QString()});
    };
    // Ends open: each statement appends the column holding the type code, which is the voucher
    // type for documents and the processing code for other processings.
    const QString typeJoin = QStringLiteral(" LEFT JOIN Ap_VouchType t ON t.cTypeCode = ");
    const QString partner = partnerText(s, QStringLiteral("a.cDwCode"), QStringLiteral("c"));
    const QString partners = partnerJoin(s, QStringLiteral("c"), QStringLiteral("a.cDwCode"));

    switch (kind) {
    case EndKind::Unaudited: {
        // Two lists one after the other, each sorted by date and number in itself; the result as a
        // whole isn't sorted across them.
        SqlParams p{side};
        add(QStringLiteral("SELECT t.cTypeName, a.cVouchID, a.dVouchDate, %1 FROM Ap_Vouch a").arg(partner)
                + typeJoin + QStringLiteral("a.cVouchType") + partners
                + QStringLiteral(" WHERE a.cFlag = ?") + dateWindow(w, QStringLiteral("a.dVouchDate"), p)
                + QStringLiteral(" AND COALESCE(a.cCheckMan, '') = '' ORDER BY a.dVouchDate, a.cVouchID"),
            p);
        // The linked system's invoices, listed under the partner's abbreviation.
        SqlParams q;
        if (s.isAp()) {
            add(QStringLiteral("SELECT t.cTypeName, a.cPBVCode, a.dPBVDate, COALESCE(a.cVenCode, '') || ' ' || "
                               "COALESCE(d.cVenAbbName, '') FROM PurBillVouch a")
                    + typeJoin + QStringLiteral("a.cPBVBillType LEFT JOIN Vendor d ON d.cVenCode = a.cVenCode")
                    + QStringLiteral(" WHERE a.iNetLock = 0 AND COALESCE(a.cPBVVerifier, '') = ''")
                    + dateWindow(w, QStringLiteral("a.dPBVDate"), q)
                    + QStringLiteral(" AND EXISTS (SELECT 1 FROM PurBillVouchs b WHERE b.PBVID = a.PBVID) "
                                     "ORDER BY a.dPBVDate, a.cPBVCode"),
                q);
        } else {
            add(QStringLiteral("SELECT t.cTypeName, a.cSBVCode, a.dDate, COALESCE(a.cCusCode, '') || ' ' || "
                               "COALESCE(d.cCusAbbName, '') FROM SaleBillVouch a")
                    + typeJoin + QStringLiteral("a.cVouchType LEFT JOIN Customer d ON d.cCusCode = a.cCusCode")
                    + QStringLiteral(" WHERE COALESCE(a.cVerifier, '') = '' AND COALESCE(a.cInvalider, '') = '' "
                                     "AND COALESCE(a.cChecker, '') <> ''")
                    + dateWindow(w, QStringLiteral("a.dDate"), q)
                    + QStringLiteral(" AND EXISTS (SELECT 1 FROM SaleBillVouchs b WHERE b.SBVID = a.SBVID) "
                                     "ORDER BY a.dDate, a.cSBVCode"),
                q);
        }
        break;
    }
    case EndKind::UnauditedReceipts:
        // Every period up to m, as the checklist row tests.
        add(QStringLiteral("SELECT t.cTypeName, a.cVouchID, a.dVouchDate, %1 FROM Ap_CloseBill a").arg(partner)
                + typeJoin + QStringLiteral("a.cVouchType") + partners
                + QStringLiteral(" WHERE a.cFlag = ? AND a.iPeriod <= ? AND COALESCE(a.cCheckMan, '') = '' "
                                 "AND COALESCE(a.cCancelNo, '') = '' ORDER BY a.dVouchDate, a.cVouchID"),
            {side, m});
        break;
    case EndKind::DocumentsNoVoucher:
    case EndKind::ReceiptsNoVoucher: {
        // The code patterns follow the side here, and the amount condition applies to documents
        // only, as in the tests. The brackets around the OR are needed because the text is
        // appended after an AND.
        const QString codes = kind == EndKind::ReceiptsNoVoucher ? QStringLiteral("a.cProcStyle LIKE '4%'")
            : s.isAp() ? QStringLiteral("(a.cProcStyle LIKE '0%' OR a.cProcStyle LIKE 'P%' OR a.cProcStyle = '60') "
                                        "AND a.iDAmount + a.iCAmount <> 0")
                       : QStringLiteral("(a.cProcStyle LIKE '2%' OR a.cProcStyle LIKE 'R%' OR a.cProcStyle = '60') "
                                        "AND a.iDAmount + a.iCAmount <> 0");
        // One document can have several rows in Ap_Detail; DISTINCT reduces those with the same
        // type, number, date and partner to one line. The sort therefore names output columns:
        // date, then number.
        add(QStringLiteral("SELECT DISTINCT t.cTypeName, a.cVouchID, a.dVouchDate, %1 FROM Ap_Detail a").arg(partner)
                + typeJoin + QStringLiteral("a.cVouchType") + partners
                + QStringLiteral(" WHERE a.cFlag = ? AND a.iPeriod <= ? AND a.iPeriod > 0 AND COALESCE(a.cPZID, '') = '' AND ")
                + codes + QStringLiteral(" ORDER BY 3, 2"),
            {side, m});
        break;
    }
    case EndKind::NotesNoVoucher:
        // No DISTINCT here: a note with two processings lacking a voucher appears twice, one line
        // for each, in the order of b.ID.
        add(QStringLiteral("SELECT t.cTypeName, a.cVouchID, a.dReceiptDate, %1 FROM Ap_Note a "
                           "JOIN Ap_Note_Sub b ON b.cLink = a.cLink")
                    .arg(partner)
                + typeJoin + QStringLiteral("a.cVouchType") + partners
                + QStringLiteral(" WHERE a.cFlag = ? AND b.dDate <= ? AND COALESCE(b.cPZID, '') = '' "
                                 "ORDER BY a.dReceiptDate, a.cVouchID, b.ID"),
            {side, dateText(w.last)});
        break;
    case EndKind::OthersNoVoucher: {
        // Processings that always need a voucher.
        const QString excluded = s.isAp() ? QStringLiteral("'BZ', '9N', '9I', '9L'") : QStringLiteral("'BZ', '9N', '9J', '9K'");
        add(QStringLiteral("SELECT DISTINCT t.cTypeName, a.cCancelNo, a.dRegDate, %1 FROM Ap_Detail a").arg(partner)
                + typeJoin + QStringLiteral("a.cProcStyle") + partners
                + QStringLiteral(" WHERE ((a.cProcStyle >= '9F' AND a.cProcStyle < '9P') OR a.cProcStyle = 'XJ') "
                                 "AND a.cProcStyle NOT IN (%1) AND a.iPeriod <= ? AND a.cFlag = ? "
                                 "AND COALESCE(a.cPZID, '') = '' ORDER BY 2, 3, 4")
                      .arg(excluded),
            {m, side});
        // Those the voucher options govern, while they still need one.
        const QStringList codes = optionGovernedCodes(s);
        if (!codes.isEmpty()) {
            SqlParams p;
            for (const QString& c : codes) p.emplace_back(c);
            p.emplace_back(m);
            p.emplace_back(side);
            // Not done through add, since each row has to pass IsPZNeeded first and the query has
            // a different column order: the code stands second and the number fifth. The filter is
            // the one CheckNeedZdDone applies, but here all rows are read instead of stopping at
            // the first.
            RecordSet rs = s.db->query(
                QStringLiteral("SELECT DISTINCT t.cTypeName, a.cProcStyle, a.dVouchDate, %1, a.cCancelNo FROM Ap_Detail a")
                        .arg(partner)
                    + typeJoin + QStringLiteral("a.cProcStyle") + partners
                    + QStringLiteral(" WHERE a.cProcStyle IN (%1) AND a.iPeriod <= ? AND a.cFlag = ? "
                                     "AND COALESCE(a.cPZID, '') = '' ORDER BY 5, 3, 4")
                          .arg(placeholders(codes.size())),
                p);
            for (; !rs.eof(); rs.moveNext()) {
                const int r = rs.position();
                const QString number = rs.at(r, 4).toString();
                if (!IsPZNeeded(s, rs.at(r, 1).toString(), number)) continue;
                out.append({rs.at(r, 0).toString(), number, rs.at(r, 2).toString().left(10), rs.at(r, 3).toString(),
                            QString()});
            }
        }
        // Merges, with the partner's name by code.
        const Partners pt = partnersOf(s);
        // A merge spans several rows of Ap_Detail under one cancel number, so they are grouped
        // into one line with the latest date. Where the rows carry different partners, the code
        // that sorts last is shown, and the name is joined to that code after grouping.
        add(QStringLiteral("SELECT '并账', g.cCancelNo, g.dLast, COALESCE(g.cDw, '') || ' ' || COALESCE(n.%1, '') FROM "
                           "(SELECT cCancelNo, max(dVouchDate) AS dLast, max(cDwCode) AS cDw FROM Ap_Detail "
                           "WHERE cProcStyle = 'BZ' AND iPeriod <= ? AND cFlag = ? AND COALESCE(cPZID, '') = '' "
                           "GROUP BY cCancelNo) g LEFT JOIN %2 n ON n.%3 = g.cDw ORDER BY g.cCancelNo")
                .arg(pt.name, pt.table, pt.code),
            {m, side});
        if (!s.isAp())
            add(QStringLiteral("SELECT '坏账计提', cCancelNo, dJtDate, '' FROM Ar_BadPara WHERE COALESCE(dJtDate, '') <> '' "
                               "AND dJtDate <= ? AND COALESCE(cPZID, '') = ''"),
                {dateText(w.last)});
        break;
    }
    case EndKind::Contracts: {
        SqlParams p;
        // The view supplies the partner's name itself, so the partner join isn't used.
        add(QStringLiteral("SELECT DISTINCT '合同结算单', cVouchID, dVouchDate, COALESCE(cDwCode, '') || ' ' || "
                           "COALESCE(cDwName, '') FROM %1 WHERE cCheckMan IS NULL AND intPre = 0")
                    .arg(balanceView(s))
                + dateWindow(w, QStringLiteral("dVouchDate"), p) + QStringLiteral(" ORDER BY 3, 2"),
            p);
        break;
    }
    }
    return out;
}

namespace {

MonthEndAnswer refusal(const QString& text, int flags) { return {false, text, flags, std::nullopt}; }

// Sets the login's maximum closed month; false with the login's text. The
// write hook sees it as one more write (a test stops the run there).
bool recordMonth(const Session& s, int month)
{
    // Goes through the login rather than a statement of this unit, so the hook gets a fixed marker
    // text instead of SQL. The return value tells whether the login accepted the month; the
    // callers put the flag back when it didn't.
    if (s.beforeWrite) s.beforeWrite(kRecordClosedMonth);
    QVariant v = month;
    return s.login->GetAccInfo(202, v);
}

// The login's month follows the GL_mend flags before anything is judged,
// and the system information is read again: a closing stopped half-way
// or made by another session since this one read it counts.
bool alignBeforeWriting(const Session& s, QString& why)
{
    // The order matters: the system information is to be read after the login's month was
    // corrected, or it would hold the old last closed month. On false, why holds the text for the
    // refusal and nothing has been judged yet.
    if (!s.login->AlignClosedMonth()) {
        why = s.login->LastErrorText();
        return false;
    }
    if (!s.sysInfo->Refresh()) {
        why = s.sysInfo->LastError();
        return false;
    }
    return true;
}

// Sets the side's flag of one month from `from` to `to`; false when it no
// longer reads `from` (another session got there first). The flag is the
// truth of the closing: it commits before the login records the month.
bool switchFlag(const Session& s, int period, int from, int to)
{
    // The old value in the WHERE clause makes test and change one step. Of two sessions closing
    // the same month, both going from 0 to 1, the second updates no row and gets false. A null
    // flag counts as 0. A month without a row in GL_mend gives false as well.
    const QString sql =
        QStringLiteral("UPDATE GL_mend SET %1 = ? WHERE iPeriod = ? AND COALESCE(%1, 0) = ?").arg(flagColumn(s));
    if (s.beforeWrite) s.beforeWrite(sql);
    Transaction t(*s.db);
    if (s.db->exec(sql, {to, period, from}) == 0) return false;
    if (s.beforeWrite) s.beforeWrite(QStringLiteral("COMMIT"));
    t.commit();
    return true;
}

// Puts a flag back after the login refused the month; a failure leaves
// the flag, which the next alignment then follows.
void restoreFlag(const Session& s, int period, int from, int to)
{
    // Runs after a refusal is already certain, so a database error is only logged and mustn't
    // replace the message the caller is about to return.
    try {
        switchFlag(s, period, from, to);
    } catch (const Error& e) {
        qCCritical(lcMonthEnd).noquote() << "flag of month" << period << "not set back:" << e.description();
    }
}

}  // namespace

QString MonthName(int month)
{
    static const char* const names[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                        "七月", "八月", "九月", "十月", "十一月", "十二月"};
    // Months outside 1 to 12 give an empty text instead of reading past the array.
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

// Refuses in a fixed order: missing session parts, failed alignment, month already closed, month
// not due, linked system still open, checklist no longer fulfilled. Nothing but the alignment has
// been changed up to that point.
MonthEndAnswer CloseMonth(const Session& s, int m, const MonthEndProgress& progress)
{
    if (!s.sysInfo || !s.login || !s.db) return refusal(QStringLiteral("系统信息尚未初始化。"), mb::Information);
    SysInfo& info = *s.sysInfo;
    QString why;
    if (!alignBeforeWriting(s, why)) return refusal(QStringLiteral("结账失败,原因为[") + why + QStringLiteral("]"), mb::Information);
    // Tested before the general check so that a closed month gets its own message. With first
    // period 1 and month 4 closed, month 3 is reported as already closed and month 6 as invalid,
    // since only 5 is due. info refers to the session's object, so it shows what the alignment has
    // just read.
    if (m >= info.FirstPeriod() && m <= info.LastClosedPeriod())
        return refusal(MonthName(m) + QStringLiteral("已结账"), mb::Exclamation);
    if (m < 1 || m > 12 || m != MonthToClose(info))
        return refusal(QStringLiteral("结账月[%1]无效。").arg(m), mb::Exclamation);

    // The linked system must have closed m once it works in this year.
    const QString linked = s.isAp() ? QStringLiteral("PU") : QStringLiteral("SA");
    const QDate linkedStart = info.StartDate(linked);
    if (linkedStart.isValid()) {
        const int startMonth = s.calendar.periodOf(linkedStart);
        // Months before the linked system started don't depend on it. If it began in month 3,
        // closing month 2 passes, while month 3 needs its last closed period to be at least 3.
        if (m >= startMonth && info.LastClosedPeriod(linked) < m)
            return refusal(s.isAp() ? QStringLiteral("采购系统未结账,应付不能结账")
                                    : QStringLiteral("销售系统未结账,应收不能结账"),
                           mb::Exclamation);
    }

    try {
        // What was entered since the checklist ran counts.
        MonthEndChecklist again = CheckMonthEnd(s, m, progress);
        if (!again.canClose) {
            MonthEndAnswer a = refusal(kChecklistChanged, mb::Exclamation);
            // Hands the fresh checklist to the caller, so it can show the rows that changed along
            // with the message.
            a.checklist = std::move(again);
            return a;
        }
        // Flag first, then the login: stopped in between, the next login
        // (or closing) takes the login's month from the flag.
        if (!switchFlag(s, m, 0, 1)) {
            info.Refresh();
            return refusal(MonthName(m) + QStringLiteral("已结账"), mb::Exclamation);
        }
        if (!recordMonth(s, m)) {
            qCWarning(lcMonthEnd).noquote() << "month" << m << "not recorded:" << s.login->LastErrorText();
            // The flag is already committed by now, so it takes a second transaction to undo it.
            // Without this the next alignment would treat the refused month as closed.
            restoreFlag(s, m, 1, 0);
            info.Refresh();
            return refusal(QStringLiteral("设置最大结账月失败,错误原因为[Login对象的GetAccInfo(202,vValue)方法返回False。]"),
                           mb::Information);
        }
    } catch (const Error& e) {
        info.Refresh();
        return refusal(QStringLiteral("结账失败,原因为[") + e.description() + QStringLiteral("]"), mb::Information);
    }
    // Brings the session's last closed month up to date, so the next MonthToClose already names
    // the following month.
    info.Refresh();
    return {true, QString::number(m) + QStringLiteral("月份结账成功"), mb::Information, std::nullopt};
}

// Reopens only the last closed month; the month isn't a parameter, so closed months stay without
// gaps. To get back to an earlier one, it has to be called once for each month.
MonthEndAnswer ReopenLastMonth(const Session& s)
{
    if (!s.sysInfo || !s.login || !s.db) return refusal(QStringLiteral("系统信息尚未初始化。"), mb::Information);
    SysInfo& info = *s.sysInfo;
    QString why;
    if (!alignBeforeWriting(s, why))
        return refusal(QStringLiteral("取消结账失败,原因为[") + why + QStringLiteral("]"), mb::Information);
    const int k = info.LastClosedPeriod();
    // Covers both nothing closed at all and a last closed month that lies before the first period
    // in use.
    if (k < info.FirstPeriod() || k < 1) return refusal(QStringLiteral("本年度没有结账"), mb::Exclamation);

    // The general ledger has closed k (a ledger started this year counts
    // only once it closed a month of its own).
    const QDate glStart = info.StartDate(QStringLiteral("GL"));
    if (glStart.isValid()) {
        const int glMonth = s.calendar.periodOf(glStart);
        const int glClosed = info.LastClosedPeriod(QStringLiteral("GL"));
        // With start month 0 the closed period counts as it is: ledger closed up to 4 blocks month
        // 4, closed up to 3 doesn't. With start month 5 and closed period 4, the 4 isn't a closing
        // of its own and month 4 can be reopened.
        if ((glMonth == 0 || glClosed >= glMonth) && glClosed >= k)
            return refusal(s.isAp() ? QStringLiteral("总账已结账,应付系统不能取消结账")
                                    : QStringLiteral("总账已结账,应收系统不能取消结账"),
                           mb::Information);
    }
    bool carried = false;
    // Two different answers: the return value says whether the query worked, carried says whether
    // the year was carried forward. A failed query refuses too, since the state of the year is
    // then unknown.
    if (!s.login->YearCarriedForward(s.sysId(), info.Year(), carried)) {
        qCWarning(lcMonthEnd).noquote() << "carried-forward query:" << s.login->LastErrorText();
        return refusal(QStringLiteral("取消结账失败"), mb::Information);
    }
    if (carried) return refusal(QStringLiteral("本年数据已经结转，不能取消结账。"), mb::Information);

    try {
        // Flag first, then the login, as closing does.
        if (!switchFlag(s, k, 1, 0)) {
            info.Refresh();
            return refusal(MonthName(k) + QStringLiteral("未结账"), mb::Exclamation);
        }
        // The month before becomes the last closed one; after reopening month 1 that is 0, which
        // stands for none. If the login refuses, the flag goes back from 0 to 1.
        if (!recordMonth(s, k - 1)) {
            qCWarning(lcMonthEnd).noquote() << "month" << k - 1 << "not recorded:" << s.login->LastErrorText();
            restoreFlag(s, k, 0, 1);
            info.Refresh();
            return refusal(QStringLiteral("取消结账失败"), mb::Information);
        }
    } catch (const Error& e) {
        info.Refresh();
        return refusal(QStringLiteral("取消结账失败,原因为[") + e.description() + QStringLiteral("]"), mb::Information);
    }
    info.Refresh();
    return {true, QStringLiteral("取消结账成功"), mb::Information, std::nullopt};
}

}  // namespace arap
