// The write-back of saved vouchers over audited documents: entries built
// here as the builders build them, assembled, saved through the general
// ledger's voucher store, whose save runs the write-back in its
// transaction.
#include "VoucherKit.h"

using namespace arap;
using namespace arap::test;

namespace {

class WriteBackTest : public VoucherFixture {
protected:
    // One processing of `code` posted on `side` under the number "CX" + code.
    void postProcessing(const Session& x, const QString& code, const QString& side, const QString& partner)
    {
        // Posts a single row. The document type follows the side, 48 for receivables and 49 for
        // payables, while the processing number depends on the code alone. Both sides can thus
        // share a number and differ only in cFlag.
        clsBillList bills;
        auto b = std::make_shared<clsBill>();
        b->iPeriod = 6;
        b->cVouchType = side == QLatin1String("AR") ? QStringLiteral("48") : QStringLiteral("49");
        b->cVouchID = QStringLiteral("SK-") + code;
        b->dVouchDate = b->dRegDate = day(6, 20);
        b->cDwCode = partner;
        b->cExch_Name = QStringLiteral("人民币");
        b->iExchRate = 1;
        b->cFlag = side;
        b->iAmount = b->iAmount_f = money("10");
        b->cProcStyle = code;
        b->cCancelNo = QStringLiteral("CX") + code;
        // The document is its own counter-document, so the row needs no second one.
        b->cCoVouchType = b->cVouchType;
        b->cCoVouchID = b->cVouchID;
        bills.Add(b);
        // Committed here because the tests open transactions of their own later and must find the
        // row in place.
        Transaction t(*conn);
        writeBillList(x, bills);
        t.commit();
    }
};

TEST_F(WriteBackTest, MergedInvoiceLinesBothLinkedRevenueNot)
{
    // One invoice of two lines. The entries give a receivable and a revenue for each, four in all,
    // and the batch number "1" puts them into one voucher.
    const auto [number, lines] = salesInvoice({100, 200});
    assemble({{"1", invoiceEntries(number, lines)}});
    // Receivables merged into one line, revenue into the other.
    ASSERT_EQ(count("SELECT COUNT(*) FROM arap_VouchWb"), 2);
    const QString v = saveFirst();

    const RecordSet inv = conn->query("SELECT cClue, dSignDate, cIncomeSub FROM SaleBillVouchs ORDER BY AutoID");
    ASSERT_EQ(inv.recordCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(inv.at(i, 0).toString(), v);
        // Only the first ten characters count, so a time after the date does not matter.
        EXPECT_EQ(inv.at(i, 1).toString().left(10), QStringLiteral("2025-06-25"));
        // Both invoice lines get the receivable account, although their entries were merged into
        // one voucher line.
        EXPECT_EQ(inv.at(i, 2).toString(), QStringLiteral("1122"));  // the revenue account never arrives
    }
    // The voucher's own number in the ledger is read back instead of assumed, and then put into
    // the expected row as its fifth field.
    const int number1 = conn->scalar("SELECT ino_id FROM GL_accvouch WHERE coutno_id = ? LIMIT 1", {v}).toInt();
    // Both rows: the voucher, the receivable line (1, debit first), the
    // line's summary with its apostrophe.
    const QString row = QStringLiteral("%1,1122,1,销售 O'Neil,%2,记,2025-06-25").arg(v).arg(number1);
    // Both invoice rows end up identical, joined by a semicolon, since one voucher line stands for
    // both.
    EXPECT_EQ(invoiceRows(number), row + QLatin1Char(';') + row);
    // Flag 3 marks rows added for entries that have no ledger row of their own. Here every
    // controlled entry finds its row, so there must be none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE iFlag = 3"), 0);
    EXPECT_EQ(brokenLinks(), QString());
}

TEST_F(WriteBackTest, EditsInTheEditorReachEveryRowAndAddedLinesNothing)
{
    const auto [number, lines] = salesInvoice({100, 200});
    // Code and name both hold an apostrophe, so a value pasted into a statement without quoting
    // would break it.
    conn->insertRow("Inventory", {{"cInvCode", "I'01"}, {"cInvName", "螺丝'钉"}});
    assemble({{"1", invoiceEntries(number, lines)}});
    // The edit runs on the waiting voucher before it is saved, as a clerk would change it in the
    // editor.
    const QString v = saveFirst([](GlVoucher& voucher) {
        // Changes account, summary, item and department of the receivable line only. The item's
        // name is not set here, so the write-back has to look it up in Inventory.
        for (GlLine& l : voucher.lines)
            if (l.text("ccode") == QLatin1String("1122")) {
                l.set(QStringLiteral("ccode"), QStringLiteral("1123"));
                l.set(QStringLiteral("cdigest"), QStringLiteral("改过的摘要"));
                l.set(QStringLiteral("citem_class"), QStringLiteral("ch"));
                l.set(QStringLiteral("citem_id"), QStringLiteral("I'01"));
                l.set(QStringLiteral("cdept_id"), QStringLiteral("01"));
            }
        // A pair of added lines, 5 debit and 5 credit, so the voucher still balances. They are
        // marked as not controlled and belong to no document.
        GlLine a = GlLine::added(QStringLiteral("! AR AP #"));
        a.set(QStringLiteral("ccode"), QStringLiteral("6001"));
        a.set(QStringLiteral("md"), qlonglong(money("5").units()));
        a.set(QStringLiteral("cdigest"), QStringLiteral("加行"));
        // Copying first keeps account and summary alike. Then the amount moves from debit to
        // credit, and clearing md matters because the copy brought the 5 along.
        GlLine b = a;
        b.set(QStringLiteral("md"), qlonglong(0));
        b.set(QStringLiteral("mc"), qlonglong(money("5").units()));
        voucher.lines.push_back(a);
        voucher.lines.push_back(b);
    });
    // Two rows are expected because the edited line was merged from two invoice lines, and each
    // ledger row has to take all the changes.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cPZID = ? AND cCode = '1123' AND cDigest = '改过的摘要' "
                    "AND cItem_Class = 'ch' AND cItemCode = 'I''01' AND cItemName = '螺丝''钉' AND cDeptCode = '01'",
                    {v}),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouchs WHERE cIncomeSub = '1123'"), 2);
    // The added lines: no row, no flag-3 row, nothing in the work table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCode = '6001' OR iFlag = 3"), 0);
    // Two entries for each of the two invoice lines make four. The added lines must not raise the
    // number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TmpZD1"), 4);
    EXPECT_EQ(brokenLinks(), QString());
}

TEST_F(WriteBackTest, ABatchOfSeveralDocumentsKeepsTheRowsOwnSummaries)
{
    const auto [first, lines1] = salesInvoice({100});
    const auto [second, lines2] = salesInvoice({50});
    // The first row has a summary of its own, the second none. Together they show that the
    // voucher's summary only fills a gap when several documents share a voucher.
    conn->exec("UPDATE Ap_Detail SET cDigest = '行自己的摘要' WHERE cCancelNo = ?", {QStringLiteral("JZ26") + first});
    conn->exec("UPDATE Ap_Detail SET cDigest = NULL WHERE cCancelNo = ?", {QStringLiteral("JZ26") + second});
    // The same batch number on both sets puts the two invoices into one voucher.
    assemble({{"1", invoiceEntries(first, lines1)}, {"1", invoiceEntries(second, lines2)}});
    const QString v = saveFirst();
    EXPECT_EQ(conn->scalar("SELECT cDigest FROM Ap_Detail WHERE cCancelNo = ?", {QStringLiteral("JZ26") + first}).toString(),
              QStringLiteral("行自己的摘要"));
    // A row without summary takes the line's.
    EXPECT_EQ(conn->scalar("SELECT cDigest FROM Ap_Detail WHERE cCancelNo = ?", {QStringLiteral("JZ26") + second}).toString(),
              QStringLiteral("销售 O'Neil"));
    // One voucher number stands on the rows of both invoices, whatever happened to their
    // summaries.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cPZID = ?", {v}), 2);
    EXPECT_EQ(brokenLinks(), QString());
}

TEST_F(WriteBackTest, ProcessingsOfBothSidesAndAdvancesAlreadyLinked)
{
    // "9I" and "9P" processings under one number on both sides.
    const Session x = s();
    // Four processings in all. Each code exists on both sides under the same number, so only the
    // code decides whether the payable row is reached as well.
    for (const char* code : {"9I", "9P"}) {
        postProcessing(x, QString::fromLatin1(code), QStringLiteral("AR"), QStringLiteral("C001"));
        postProcessing(x, QString::fromLatin1(code), QStringLiteral("AP"), QStringLiteral("V001"));
    }
    // Two advance receipts; the second is already linked to a voucher.
    const GeneratedBill advance = closeBill(Side::AR, QStringLiteral("48"), QStringLiteral("C001"), {{1, "30"}});
    const GeneratedBill linked = closeBill(Side::AR, QStringLiteral("48"), QStringLiteral("C001"), {{1, "40"}});
    // A link made beforehand, which the write-back has to leave alone.
    conn->exec("UPDATE Ap_CloseBill SET cPZID = 'OLD' WHERE cVouchID = ?", {linked.cVouchID});

    std::vector<clsFL> entries;
    // Both entries name the receivable document only. The payable rows have no entry of their own.
    for (const char* code : {"9I", "9P"}) {
        clsFL e = base(QStringLiteral("48"), QStringLiteral("SK-") + code, QStringLiteral("CX") + code);
        e.cProcStyle = QString::fromLatin1(code);
        e.cCode = QStringLiteral("1122");
        e.md = e.md_f = money("10");
        e.ccodecontrol = QStringLiteral("AR");
        entries.push_back(e);
    }
    for (const GeneratedBill* bill : {&advance, &linked}) {
        clsFL e = base(QStringLiteral("48"), bill->cVouchID, QStringLiteral("JZ48") + bill->cVouchID);
        e.cProcStyle = QStringLiteral("48");
        e.cCode = QStringLiteral("1123");
        // The amount is read back from the receipt, so entry and document agree: 30 and 40.
        e.mc = e.mc_f = Money::fromVariant(conn->scalar("SELECT iAmount FROM Ap_CloseBill WHERE cVouchID = ?", {bill->cVouchID}));
        e.ccodecontrol = QStringLiteral("AR");
        // Marks the entry as an advance, and table, field and key lead to the head of the receipt.
        e.bPrePay = true;
        e.cTableName = QStringLiteral("AP_CloseBill");
        e.cFieldName = QStringLiteral("iID");
        e.iBillno_id = QString::number(bill->iID);
        entries.push_back(e);
    }
    // Closes the voucher: the processings give 10 + 10 = 20 debit and the advances 30 + 40 = 70
    // credit, so 50 debit is missing.
    clsFL other = base(QStringLiteral("48"), QStringLiteral("X"), QStringLiteral("X"));
    other.cCode = QStringLiteral("6001");
    other.mc = other.mc_f = money("0");
    other.md = other.md_f = money("50");
    other.ccodecontrol = QStringLiteral("! AR AP #");
    other.bvalueedit = other.bcodeedit = true;
    entries.push_back(other);
    assemble({{"1", entries}});
    const QString v = saveFirst();

    // For "9I" the stamp goes to the rows of both sides, for "9P" to the receivable row alone. The
    // payable "9P" row must stay without a voucher.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9I' AND cPZID = ?", {v}), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9P' AND cPZID = ?", {v}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9P' AND cFlag = 'AP' AND cPZID IS NULL"), 1);
    EXPECT_EQ(conn->scalar("SELECT cPZID FROM Ap_CloseBill WHERE iID = ?", {advance.iID}).toString(), v);
    // An advance takes its account into cPreCode together with the voucher number.
    EXPECT_EQ(conn->scalar("SELECT cPreCode FROM Ap_CloseBill WHERE iID = ?", {advance.iID}).toString(), QStringLiteral("1123"));
    // The linked receipt keeps its old voucher and gets no account either, so the existing link
    // guards both fields.
    EXPECT_EQ(conn->scalar("SELECT cPZID FROM Ap_CloseBill WHERE iID = ?", {linked.iID}).toString(), QStringLiteral("OLD"));
    EXPECT_TRUE(conn->scalar("SELECT cPreCode FROM Ap_CloseBill WHERE iID = ?", {linked.iID}).toString().isEmpty());
}

TEST_F(WriteBackTest, TheStampByTheVoucherProcessingsIsTheStampByTheWorkTable)
{
    // "9I" posts both sides under one number, "9P" one: the entries find
    // the receivable rows; the payable row of "9I" only the stamp reaches.
    const Session x = s();
    // Two codes on two sides give four rows, three of which the stamp should reach.
    for (const char* code : {"9I", "9P"})
        for (const char* side : {"AR", "AP"})
            postProcessing(x, QString::fromLatin1(code), QString::fromLatin1(side),
                           QLatin1String(side) == QLatin1String("AR") ? QStringLiteral("C001") : QStringLiteral("V001"));
    std::vector<clsFL> entries;
    for (const char* code : {"9I", "9P"}) {
        clsFL e = base(QStringLiteral("48"), QStringLiteral("SK-") + QLatin1String(code), QStringLiteral("CX") + QLatin1String(code));
        e.cProcStyle = QLatin1String(code);
        e.cCode = QStringLiteral("1122");
        e.md = e.md_f = money("10");
        e.ccodecontrol = QStringLiteral("AR");
        entries.push_back(e);
    }
    // The two debits of 10 need 20 on the credit side for the voucher to balance.
    clsFL other = base(QStringLiteral("48"), QStringLiteral("X"), QStringLiteral("X"));
    other.cCode = QStringLiteral("6001");
    other.mc = other.mc_f = money("20");
    other.ccodecontrol = QStringLiteral("! AR AP #");
    entries.push_back(other);
    assemble({{"1", entries}});
    // Both saves below are rolled back, and this copy proves at the end that neither left a trace.
    const QString before = state();

    // The save with the processings and head read from work table 1, or
    // given as the editor host gives them; the state it leaves.
    auto saved = [&](bool given) {
        GlVoucherStore store(x);
        std::vector<GlVoucher> waiting = store.loadWaiting();
        if (waiting.empty()) return QStringLiteral("no waiting voucher");
        // Stays -1 if the callback stops before counting, so the text at the end shows how far the
        // save came.
        int stamped = -1;
        // The store calls this with the saved lines. Returning false refuses the write-back.
        const auto callback = [&](const RecordSet& lines) {
            const QString v = lines.at(0, QStringLiteral("coutno_id")).toString();
            // The work table has to take the saved lines first, because the steps after it read
            // account, date and number from there.
            if (!WriteBackZDTmp(x, lines, T1)) return false;
            // Left empty, it makes UpdateDetailByPz find head and processings in the work table.
            // Filled, it must lead to the same result.
            VoucherKnown known;
            if (given) {
                known.head = VoucherHead{lines.at(0, QStringLiteral("ioutperiod")).toInt(),
                                         lines.at(0, QStringLiteral("csign")).toString(),
                                         lines.at(0, QStringLiteral("ino_id")).toInt()};
                std::vector<VoucherProcessing> processings;
                // DISTINCT because several entries may belong to one processing, and rows without
                // style or number name no processing at all.
                const RecordSet p = conn->query(
                    "SELECT DISTINCT cprocstyle, ccancelno FROM TmpZD1 WHERE coutno_id = ? AND cprocstyle IS NOT NULL "
                    "AND ccancelno IS NOT NULL ORDER BY 1, 2",
                    {v});
                for (int r = 0; r < p.recordCount(); ++r)
                    processings.push_back({p.at(r, 0).toString(), p.at(r, 1).toString()});
                known.processings = processings;
            }
            // The ledger rows are stamped first and the documents after them. A failure in the
            // first step skips the second.
            if (!UpdateDetailByPz(x, T1, v, known) || !WriteBackBills(x, T1, v)) return false;
            // Counted here, inside the transaction, since the rollback below removes the stamps
            // again.
            stamped = count("SELECT COUNT(*) FROM Ap_Detail WHERE cPZID = ?", {v});
            return true;
        };
        // An outer transaction around the save, so that the second run starts from exactly the
        // same data as the first.
        Transaction t(*conn);
        const DocAnswer a = store.saveNew(waiting.front(), callback);
        // On a refusal the reason takes the place of the state. Two equal refusals would still
        // compare equal, which is why the ending "stamped 3" is checked as well.
        const QString after = a.ok ? state() + QStringLiteral("stamped %1").arg(stamped) : a.reason;
        t.rollback();
        return after;
    };
    const QString byTable = saved(false);
    // Both "9I" rows and the receivable "9P" row.
    EXPECT_TRUE(byTable.endsWith(QStringLiteral("stamped 3"))) << byTable.right(40).toStdString();
    // Compares the whole state and not just the count, so a difference in any field it covers
    // shows up too.
    EXPECT_EQ(saved(true), byTable);
    EXPECT_EQ(state(), before);
}

TEST_F(WriteBackTest, AFailureAfterAnyStatementLeavesEverythingAsBefore)
{
    const auto [number, lines] = salesInvoice({100, 200});
    std::vector<clsFL> entries = invoiceEntries(number, lines);
    // A controlled line of no row of its own gets a flag-3 row.
    clsFL extra = entries.front();
    // The cleared table name and key leave the entry without a source row, so it cannot be matched
    // to a ledger row that exists.
    extra.iLink = 3;
    extra.md = extra.md_f = money("1");
    extra.cTableName.clear();
    extra.iBillno_id.clear();
    // Balances the extra entry: 1 debit above, 1 credit here. Without it the voucher would be out
    // by 1.
    clsFL counter = entries[1];
    counter.mc = counter.mc_f = money("1");
    entries.push_back(extra);
    entries.push_back(counter);
    assemble({{"1", entries}});
    const QString before = state();

    // The statements the write-back writes: each is a point of failure below.
    QStringList written;
    Session counting = s();
    // The hook sees each statement before it runs. This first pass only notes them, so the number
    // of failure points follows the code and need not be kept by hand.
    counting.beforeWrite = [&](const QString& sql) { written << sql; };
    {
        Transaction t(*conn);
        GlVoucherStore store(counting);
        std::vector<GlVoucher> waiting = store.loadWaiting();
        ASSERT_FALSE(waiting.empty());
        // Drops whatever loading may have written, so that only the statements of the save count.
        written.clear();
        const DocAnswer a = store.saveNew(waiting.front(), writeBack(counting));
        ASSERT_TRUE(a.ok) << a.reason;
        // The counting run must not consume the voucher, as every round below needs it still
        // waiting.
        t.rollback();
    }
    // Every step of the write-back is among them: the work table, the
    // ledger rows the entries find, the flag-3 rows, the notes, the
    // processings' stamp, the bad-debt settings, the invoice lines.
    for (const char* step : {"UPDATE TmpZD1 SET", "UPDATE Ap_Detail SET cCode", "InsertVoucherRows", "UPDATE Ap_Note_Sub",
                             "UPDATE Ap_Detail SET cPZID", "UPDATE Ar_BadPara", "UPDATE SALEBILLVOUCHS"})
        EXPECT_EQ(written.filter(QLatin1String(step)).size(), 1) << step << "\n" << written.join(QLatin1Char('\n')).toStdString();
    const int writes = int(written.size());
    // At least the seven steps named above have to be there. Other statements may come on top, and
    // they become failure points as well.
    ASSERT_GE(writes, 7);
    EXPECT_EQ(state(), before);

    // Round k stops just before the k-th write, with k - 1 writes already done. Round 1 fails with
    // nothing written, the last round with everything but one statement.
    for (int k = 1; k <= writes; ++k) {
        SCOPED_TRACE(k);
        // Starts at zero in each round, together with a new session and a new store, so one round
        // cannot shift the count of the next.
        int n = 0;
        Session failing = s();
        failing.beforeWrite = [&](const QString&) {
            if (++n == k) throw Error(-1, QStringLiteral("test"), QStringLiteral("injected"));
        };
        GlVoucherStore store(failing);
        std::vector<GlVoucher> waiting = store.loadWaiting();
        ASSERT_FALSE(waiting.empty());
        // The error has to come out to the caller. Swallowing it would let a half-written voucher
        // pass as saved.
        EXPECT_THROW(store.saveNew(waiting.front(), writeBack(failing)), Error);
        // An open transaction would hold the partial writes and spoil the next round.
        EXPECT_FALSE(conn->inTransaction());
        EXPECT_EQ(state(), before);
    }

    // After all the failures the same voucher can still be saved, so none of them lost it or left
    // anything in its way.
    const QString v = saveFirst();
    // The extra entry of 1 debit now has its own ledger row, marked with flag 3 and carrying the
    // voucher.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE iFlag = 3 AND cPZID = ? AND iDAmount = ?",
                    {v, money("1")}),
              1);
    EXPECT_EQ(brokenLinks(), QString());
}

TEST_F(WriteBackTest, AModifiedVoucherWithSwappedLines)
{
    const auto [first, lines1] = salesInvoice({100});
    const auto [second, lines2] = salesInvoice({50});
    std::vector<clsFL> entries = invoiceEntries(first, lines1);
    std::vector<clsFL> more = invoiceEntries(second, lines2);
    entries.insert(entries.end(), more.begin(), more.end());
    // Documents apart: the receivables of the two invoices on lines 1, 2.
    info->setOption(QStringLiteral("CtlMakeShtFs"), QStringLiteral("2"));
    assemble({{"1", entries}});
    const QString v = saveFirst();
    // The ledger row's ino_id is the line within the voucher. Both have to be known here, since
    // the swap below is told by these numbers.
    ASSERT_EQ(conn->scalar("SELECT ino_id FROM Ap_Detail WHERE cCancelNo = ?", {QStringLiteral("JZ26") + first}).toInt(), 1);
    ASSERT_EQ(conn->scalar("SELECT ino_id FROM Ap_Detail WHERE cCancelNo = ?", {QStringLiteral("JZ26") + second}).toInt(), 2);

    // The modified voucher's lines: old line 2 now first, old line 1 second.
    const RecordSet saved(QStringList{"coutid", "inid", "ccode", "citem_class", "citem_id", "cdept_id", "csign", "ino_id",
                                      "doutbilldate", "cdigest"},
                          {{QStringLiteral("X 2"), 1, QStringLiteral("1123"), QVariant(), QVariant(), QVariant(),
                            QStringLiteral("记"), 7, QStringLiteral("2025-06-26"), QStringLiteral("新's")},
                           {QStringLiteral("X 1"), 2, QStringLiteral("1122"), QVariant(), QVariant(), QStringLiteral("01"),
                            QStringLiteral("记"), 7, QStringLiteral("2025-06-26"), QStringLiteral("旧")},
                           {QVariant(), 3, QStringLiteral("6001"), QVariant(), QVariant(), QVariant(), QStringLiteral("记"), 7,
                            QStringLiteral("2025-06-26"), QStringLiteral("加")}});
    Transaction t(*conn);
    ASSERT_TRUE(WriteBackPz(s(), saved, v));
    t.commit();
    const RecordSet r1 = conn->query("SELECT ino_id, cCode, cDigest, dPZDate, cDeptCode FROM Ap_Detail WHERE cCancelNo = ?",
                                     {QStringLiteral("JZ26") + first});
    const RecordSet r2 = conn->query("SELECT ino_id, cCode, cDigest, dPZDate FROM Ap_Detail WHERE cCancelNo = ?",
                                     {QStringLiteral("JZ26") + second});
    // The row takes the line's new position 2, not the 7 that the record set holds as the
    // voucher's ino_id.
    EXPECT_EQ(r1.at(0, 0).toInt(), 2);
    EXPECT_EQ(r1.at(0, 1).toString(), QStringLiteral("1122"));
    EXPECT_EQ(r1.at(0, 2).toString(), QStringLiteral("旧"));
    // The department comes from the same line as account and summary, so all of a row's values
    // follow its old line number.
    EXPECT_EQ(r1.at(0, 4).toString(), QStringLiteral("01"));
    EXPECT_EQ(r2.at(0, 0).toInt(), 1);
    EXPECT_EQ(r2.at(0, 1).toString(), QStringLiteral("1123"));
    // The summary holds an apostrophe and has to arrive unchanged.
    EXPECT_EQ(r2.at(0, 2).toString(), QStringLiteral("新's"));
    EXPECT_EQ(r2.at(0, 3).toString(), QStringLiteral("2025-06-26"));
    // The third line has no old number, being added in the editor. It belongs to no row and must
    // not disturb the links of the two others.
    EXPECT_EQ(brokenLinks(), QString());
}

TEST_F(WriteBackTest, EveryKindOfSourceTakesItsAccountAndVoucher)
{
    // The work rows carry only the class code 00. The class name, again with an apostrophe, has to
    // be looked up here.
    conn->insertRow("fitem", {{"citem_class", "00"}, {"citem_name", "项目'类"}});
    const QString r0 = otherDoc(Side::AR, QStringLiteral("R0"), QStringLiteral("C001"), "100", true);
    const QString r1 = otherDoc(Side::AR, QStringLiteral("R0"), QStringLiteral("C001"), "60", true);
    const qint64 doc0 = conn->scalar("SELECT Auto_ID FROM Ap_Vouch WHERE cVouchID = ?", {r0}).toLongLong();
    const auto [invoice, lines] = salesInvoice({100});
    const GeneratedBill noteBill = closeBill(Side::AR, QStringLiteral("48"), QStringLiteral("C001"), {{0, "70"}});
    const GeneratedBill cashBill = closeBill(Side::AR, QStringLiteral("48"), QStringLiteral("C001"), {{0, "80"}});
    const GeneratedBill lineBill = closeBill(Side::AR, QStringLiteral("48"), QStringLiteral("C001"), {{0, "90"}});
    // The note is tied to its receipt through iCloseID, so an entry that names the receipt can
    // reach the note.
    conn->insertRow("Ap_Note", {{"cLink", "N1"}, {"cVouchType", "06"}, {"cVouchID", "PJ1"}, {"cFlag", "AR"},
                                {"iCloseID", noteBill.iID}});
    const QString balance = contractSettlement({"30"});
    const QString guid = conn->scalar("SELECT balancesguid FROM CM_Balances WHERE cBalanceID = ?", {balance}).toString();

    // The work table is made empty and filled by hand, so each kind of source can be set up
    // without going through the builders.
    CreateZDTmp(s(), T1);
    // The fields of a work row that differ from kind to kind. Voucher, account, item and date are
    // the same for all and stand in the INSERT.
    struct Row {
        const char* style;
        const char* billSign;
        QString billId;
        int link;
        bool prepay;
        const char* control;
        const char* table;
        const char* field;
        QString key;
    };
    // One row for each way to reach a source: by type and number when table and key are empty,
    // otherwise by the key. For receipts the link number also decides where the account goes.
    const std::vector<Row> rows{
        {"9C", "R0", r1, 0, false, "AR", "", "", ""},
        {"R0", "R0", r0, 0, false, "AR", "AP_Vouch", "Auto_id", QString::number(doc0)},
        {"26", "26", invoice, 0, false, "AR", "SaleBillVouchs", "AutoID", QString::number(lines.front())},
        {"48", "48", noteBill.cVouchID, 6, false, "AR", "AP_CloseBill", "iID", QString::number(noteBill.iID)},
        {"48", "48", cashBill.cVouchID, 5, false, "AR", "AP_CloseBill", "iID", QString::number(cashBill.iID)},
        {"48", "48", lineBill.cVouchID, 1, false, "AR", "AP_CloseBills", "ID", QString::number(lineBill.firstLineId)},
        {"60", "60", balance, 0, false, "AR", "AR_V_Balance", "balancesguid", guid},
        // Not controlled: a receipt line of a document keeps its account.
        {"R0", "48", lineBill.cVouchID, 0, false, "! AR AP #", "AP_CloseBills", "ID", QString::number(lineBill.firstLineId)},
    };
    // Gives the rows the positions 1, 2, 3 and so on, in the order of the list above.
    int pos = 0;
    for (const Row& r : rows)
        conn->exec(QStringLiteral("INSERT INTO TmpZD1 (coutno_id, ino_id, inid, doutbilldate, ccode, citem_class, citem_id, "
                                  "cItemName, coutbillsign, coutid, ccus_id, ccodecontrol, cprocstyle, ccancelno, iLink, "
                                  "bprepay, cTableName, cFieldName, iBillno_id, iPos) VALUES ('V1', 3, 1, '2025-06-25', "
                                  "'1123', '00', 'X1', 'O''Item', ?, ?, 'C001', ?, ?, 'N', ?, ?, ?, ?, ?, ?)"),
                   {r.billSign, r.billId, r.control, r.style, r.link, r.prepay, r.table, r.field, r.key, ++pos});
    Transaction t(*conn);
    ASSERT_TRUE(WriteBackBills(s(), T1, QStringLiteral("V1")));
    t.commit();

    // Joins the first row found into one text. A missing row gives "?" in every cell, so it cannot
    // be mistaken for empty fields.
    auto row = [&](const char* sql, const SqlParams& p) {
        const RecordSet r = conn->query(QString::fromUtf8(sql), p);
        QStringList cells;
        for (int c = 0; c < r.fieldCount(); ++c) cells << (r.isEmpty() ? QStringLiteral("?") : r.at(0, c).toString());
        return cells.join(QLatin1Char(','));
    };
    // This document had neither table nor key in its work row and was found by type and number
    // alone.
    EXPECT_EQ(row("SELECT cPZID, cCode, cItem_Class, cItemCode, cItemName FROM Ap_Vouch WHERE cVouchID = ?", {r1}),
              QStringLiteral("V1,1123,00,X1,O'Item"));
    EXPECT_EQ(row("SELECT cPZID, cCode, cItemCode FROM Ap_Vouch WHERE Auto_ID = ?", {doc0}), QStringLiteral("V1,1123,X1"));
    // An invoice line also takes the voucher's date and the name of the item class, which the
    // other documents do not show here.
    EXPECT_EQ(row("SELECT cClue, dSignDate, cIncomeSub, cItem_Class, cItem_CName, cItemCode, cItemName FROM SaleBillVouchs "
                  "WHERE AutoID = ?",
                  {lines.front()}),
              QStringLiteral("V1,2025-06-25,1123,00,项目'类,X1,O'Item"));
    // The note has no work row of its own. It gets account and item through the receipt with link
    // 6.
    EXPECT_EQ(row("SELECT cCode, cItemCode FROM Ap_Note WHERE cLink = 'N1'", {}), QStringLiteral("1123,X1"));
    // With links 6 and 5 the account goes to the head of the receipt.
    for (const GeneratedBill* b : {&noteBill, &cashBill})
        EXPECT_EQ(row("SELECT cPZID, cCode, cItemCode FROM Ap_CloseBill WHERE iID = ?", {b->iID}), QStringLiteral("V1,1123,X1"));
    // With link 1 the account and item go to the receipt's line, while the voucher number goes to
    // its head.
    EXPECT_EQ(row("SELECT cKm, cXmClass, cXm, cItemName FROM Ap_CloseBills WHERE ID = ?", {lineBill.firstLineId}),
              QStringLiteral("1123,00,X1,O'Item"));
    EXPECT_EQ(row("SELECT cPZID FROM Ap_CloseBill WHERE iID = ?", {lineBill.iID}), QStringLiteral("V1"));
    // A contract settlement is split in the same way: the voucher stands on the head, the account
    // on the line found by its guid.
    EXPECT_EQ(row("SELECT cPZID FROM CM_Balance WHERE cBalanceID = ?", {balance}), QStringLiteral("V1"));
    EXPECT_EQ(row("SELECT cKmCode FROM CM_Balances WHERE balancesguid = ?", {guid}), QStringLiteral("1123"));
}

}  // namespace
