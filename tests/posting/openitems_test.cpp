// Open items as sets: the reader over every kind of a side, the writer's
// checks and its one-by-one and set-wise writes, the undo of a processing
// number, and a failure at each statement leaving everything as it was.
#include "PostingTestKit.h"

#include "platform/db/Error.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/DocRows.h"
#include "platform/ledger/OpenAmountMessages.h"
#include "platform/openitems/OpenItems.h"
#include "posting/OpenAmounts.h"

#include <algorithm>

using namespace arap;
using namespace arap::test;

namespace {

class OpenItemsTest : public PostingFixture {
protected:
    // "type number/line open/openF" per item, sorted.
    QStringList read(const OpenItemSelection& sel)
    {
        const int n = gatherOpenItems(session(sel.side), sel);
        const QList<OpenItem> items = gatheredOpenItems(session(sel.side));
        EXPECT_EQ(n, items.size());
        QStringList out;
        for (const OpenItem& i : items)
            out << QStringLiteral("%1 %2/%3 %4/%5")
                       .arg(i.type, i.number, QString::number(lineIndex(i)), i.open.toString(), i.openF.toString());
        out.sort();
        return out;
    }
    QStringList read(Side side)
    {
        OpenItemSelection sel;
        sel.side = side;
        return read(sel);
    }
    // Lines are named by their place in the test's own lists.
    int lineIndex(const OpenItem& i) const
    {
        if (docKind(i.type)->open.level == OpenLevel::Head) return 0;
        const std::vector<qint64> ids = lineIds.value(i.type + i.number);
        return int(std::find(ids.begin(), ids.end(), i.lineKey) - ids.begin()) + 1;
    }
    std::vector<qint64> keep(const QString& type, const QString& number, const std::vector<qint64>& ids)
    {
        lineIds[type + number] = ids;
        return ids;
    }

    // Documents of both sides with open amounts of every shape.
    void fill()
    {
        currency(QStringLiteral("美元"), true);
        otherDoc("R0", "A1", Side::AR, true, "300", "120", 3, "30", "12");   // foreign
        otherDoc("R1", "A2", Side::AR, true, "-200", "-200");                  // red
        otherDoc("R0", "A3", Side::AR, true, "100", "0");                      // closed: no item
        otherDoc("P0", "B1", Side::AP, false, "500", "500");                   // the other side
        expense = keep("48", "K1", closeBill("48", "K1", Side::AR, {{0, "400", "150"}, {1, "100", "100"}, {2, "50", "50"}}))[2];
        keep("49", "K2", closeBill("49", "K2", Side::AP, {{0, "80", "80"}}));
        keep("26", "S1", invoice(InvoiceKind::Sales, "26", "S1", {{"100", "100", "40", "40"}, {"50", "50", "50", "50"}}));
        keep("27", "S2", invoice(InvoiceKind::Sales, "27", "S2", {{"-60", "-60", "-10", "-10"}}, true));
        keep("01", "P1", invoice(InvoiceKind::Purchase, "01", "P1", {{"210", "30", "0", "0"}}, false, QStringLiteral("美元")));
        keep("11", "O1", invoice(InvoiceKind::Outsourcing, "11", "O1", {{"90", "90", "30", "30"}}));
    }

    QHash<QString, std::vector<qint64>> lineIds;
    qint64 expense = 0;
};

TEST_F(OpenItemsTest, EveryKindOfASideReadsAsItsDocumentsHoldIt)
{
    fill();
    // Receivables: other documents (blue, red, foreign), the receipt's own
    // and advance lines (not its expense line), sales invoices line by
    // line (the settled line gives none, the red one stays negative).
    EXPECT_EQ(read(Side::AR), (QStringList{
                                  "26 S1/1 60.00/60.00",
                                  "27 S2/1 -50.00/-50.00",
                                  "48 K1/1 150.00/150.00",
                                  "48 K1/2 100.00/100.00",
                                  "R0 A1/0 120.00/12.00",
                                  "R1 A2/0 -200.00/-200.00",
                              }));
    // Payables: its other document, payment, purchase and outsourcing invoices.
    QStringList ap = read(Side::AP);
    EXPECT_EQ(ap.size(), 4);
    EXPECT_TRUE(ap.contains("01 P1/1 210.00/30.00")) << ap.join(u';');
    EXPECT_TRUE(ap.contains("11 O1/1 60.00/60.00")) << ap.join(u';');
    EXPECT_TRUE(ap.contains("49 K2/1 80.00/80.00")) << ap.join(u';');

    // Selections: a family, a currency, a partner nobody has.
    OpenItemSelection sel;
    sel.side = Side::AR;
    sel.families = {DocFamily::SalesInvoice};
    EXPECT_EQ(read(sel).size(), 2);
    sel.families.clear();
    sel.currency = QStringLiteral("美元");
    sel.side = Side::AP;
    EXPECT_EQ(read(sel), (QStringList{"01 P1/1 210.00/30.00"}));
    sel = {};
    sel.partners = {QStringLiteral("C001'; DROP TABLE Ap_Vouch; --")};
    EXPECT_EQ(read(sel), QStringList());
    EXPECT_TRUE(conn->tableExists(QStringLiteral("Ap_Vouch")));
}

TEST_F(OpenItemsTest, TheReaderAgreesWithTheOneDocumentWriter)
{
    fill();
    // Closing each item through UpdateBillHx leaves nothing to read.
    const QList<OpenItem> before = [&] {
        gatherOpenItems(session(), {});
        return gatheredOpenItems(session());
    }();
    ASSERT_FALSE(before.isEmpty());
    QList<OpenChange> changes;
    for (const OpenItem& i : before) changes << OpenChange{i.type, i.lineKey, i.open, i.openF, i.version, false};
    {
        Transaction t(*conn);
        const DocAnswer a = applyOpenChanges(session(), changes);
        ASSERT_TRUE(a.ok) << a.reason;
        t.commit();
    }
    EXPECT_EQ(read(Side::AR), QStringList());
    // The receipt's head follows its counted lines; its expense line stays.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT iRAmount FROM Ap_CloseBill WHERE cVouchID = 'K1'")).toLongLong(), 0);
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT iRAmt FROM Ap_CloseBills WHERE ID = ?"), {expense}).toLongLong(),
              m("50").units());
}

TEST_F(OpenItemsTest, RefusalsWriteNothing)
{
    fill();
    const QString before = snapshot();
    gatherOpenItems(session(), {});
    const QList<OpenItem> items = gatheredOpenItems(session());
    const auto item = [&](const char* number) {
        for (const OpenItem& i : items)
            if (i.number == QLatin1String(number)) return i;
        return OpenItem{};
    };
    const OpenItem r0 = item("A1"), s2 = item("S2"), k1 = item("K1");
    struct Case { const char* name; QList<OpenChange> changes; QString reason; };
    const Case cases[] = {
        {"more than is open", {{"R0", r0.lineKey, m("120.01"), m("12"), -1, false}}, kBillHxShort},
        {"foreign past zero", {{"R0", r0.lineKey, m("1"), m("12.01"), -1, false}}, kBillHxShort},
        {"restored past the amount", {{"R0", r0.lineKey, m("-180.01"), m("0"), -1, false}}, kBillHxShort},
        {"red line crossing zero", {{"27", s2.lineKey, m("-50.01"), m("-50"), -1, false}}, kBillHxShort},
        {"stale version", {{"48", k1.lineKey, m("1"), m("1"), k1.version + 1, false}}, kStale},
        {"no such line", {{"26", 999999, m("1"), m("1"), -1, false}}, kOpenItemMissing},
        {"a good change before a bad one",
         {{"48", k1.lineKey, m("1"), m("1"), -1, false}, {"R0", r0.lineKey, m("500"), m("1"), -1, false}},
         kBillHxShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction t(*conn);
        const DocAnswer a = applyOpenChanges(session(), c.changes);
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.reason, c.reason);
        t.commit();
        EXPECT_EQ(snapshot(), before);
    }
    // Outside a transaction the writer does not start.
    EXPECT_THROW(applyOpenChanges(session(), {{"R0", r0.lineKey, m("1"), m("0"), -1, false}}), Error);
    EXPECT_THROW(undoOpenItems(session(), QStringLiteral("X")), Error);
}

// Many documents take the set-wise path; their undo by processing number
// gives every open amount back and removes the processing's rows.
TEST_F(OpenItemsTest, ChangesThenTheirUndoLeaveEverythingAsBefore)
{
    for (int i = 0; i < 15; ++i) {
        const QString n = QString::number(i);
        otherDoc("R0", "D" + n, Side::AR, true, "100", "100");
        invoice(InvoiceKind::Sales, "26", "V" + n, {{"30", "30"}, {"20", "20", "5", "5"}});
        closeBill("48", "C" + n, Side::AR, {{0, "70", "70"}});
    }
    const QStringList before = read(Side::AR);
    const QList<OpenItem> items = gatheredOpenItems(session());
    QList<OpenChange> changes;
    {
        Transaction t(*conn);
        for (const OpenItem& i : items) {
            // Part of every open amount, written down as the posting would.
            const Money part = i.open.dividedBy(2.0, 2);
            changes << OpenChange{i.type, i.lineKey, part, part, i.version, false};
            const DocFamily family = docKind(i.type)->family;
            conn->insertRow(QStringLiteral("Ap_Detail"),
                            {{"cFlag", "AR"}, {"cVouchType", "9P"}, {"cVouchID", "W1"}, {"cProcStyle", "9P"},
                             {"cCancelNo", "N1"}, {"iFlag", 0}, {"cCoVouchType", i.type}, {"cCoVouchID", i.number},
                             {"iCAmount", part}, {"iCAmount_f", part},
                             {"iBVid", family == DocFamily::SalesInvoice ? QVariant(i.lineKey) : QVariant()},
                             {"iCoClosesID", family == DocFamily::ReceiptPayment ? QVariant(i.lineKey) : QVariant()}});
        }
        const DocAnswer a = applyOpenChanges(session(), changes);
        ASSERT_TRUE(a.ok) << a.reason;
        t.commit();
    }
    EXPECT_NE(read(Side::AR), before);
    // A row of the other side and one that changed no document stay.
    conn->insertRow(QStringLiteral("Ap_Detail"), {{"cFlag", "AP"}, {"cCancelNo", "N1"}, {"iFlag", 0}});
    conn->insertRow(QStringLiteral("Ap_Detail"), {{"cFlag", "AR"}, {"cCancelNo", "N1"}, {"iFlag", 3}});
    {
        Transaction t(*conn);
        EXPECT_EQ(undoOpenItems(session(), QStringLiteral("N1")), items.size() + 1);
        t.commit();
    }
    EXPECT_EQ(read(Side::AR), before);
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail")).toInt(), 1);
}

// A failure at each statement of a set-wise write and of its undo rolls
// all of it back.
TEST_F(OpenItemsTest, AFailureAtEachStatementRollsEverythingBack)
{
    for (int i = 0; i < 12; ++i) {
        const QString n = QString::number(i);
        otherDoc("R0", "D" + n, Side::AR, true, "100", "100");
        invoice(InvoiceKind::Sales, "26", "V" + n, {{"30", "30"}});
        closeBill("48", "C" + n, Side::AR, {{0, "70", "70"}});
    }
    const QString before = snapshot();
    gatherOpenItems(session(), {});
    QList<OpenChange> changes;
    for (const OpenItem& i : gatheredOpenItems(session()))
        changes << OpenChange{i.type, i.lineKey, m("1"), m("1"), i.version, false};

    int writes = 0;
    Session s = session();
    s.beforeWrite = [&](const QString&) { ++writes; };
    {
        Transaction t(*conn);
        ASSERT_TRUE(applyOpenChanges(s, changes).ok);
        t.rollback();
    }
    ASSERT_GE(writes, 4);
    for (int failAt = 1; failAt <= writes; ++failAt) {
        SCOPED_TRACE(failAt);
        int n = 0;
        s.beforeWrite = [&](const QString&) {
            if (++n == failAt) throw Error(1, "test", "injected");
        };
        {
            Transaction t(*conn);
            EXPECT_THROW(applyOpenChanges(s, changes), Error);
        }
        EXPECT_EQ(snapshot(), before);
    }
}

// A caller that read the lines with the writer's columns hands them over:
// the writer reads nothing again, and a row read before another write is
// still refused as stale, with nothing written.
TEST_F(OpenItemsTest, RowsTheCallerReadAreNotReadAgain)
{
    fill();
    const DocKind& k = *docKind(QStringLiteral("26"));
    const RecordSet rs = conn->query(QStringLiteral("SELECT %1 FROM SaleBillVouch h INNER JOIN SaleBillVouchs l "
                                                    "ON l.SBVID = h.SBVID WHERE h.cSBVCode = 'S1' ORDER BY l.AutoID")
                                         .arg(openStoredColumns(k)));
    ASSERT_EQ(rs.recordCount(), 2);
    OpenChange c{QStringLiteral("26"), 0, m("10"), m("10"), -1, false, openStoredAt(k, rs, 0, 0)};
    c.lineKey = c.stored->lineKey;
    {
        Transaction t(*conn);
        const qint64 runs = conn->statementCounts().runs;
        const DocAnswer a = applyOpenChanges(session(), {c});
        ASSERT_TRUE(a.ok) << a.reason;
        // The head's version and the line's amounts, nothing read.
        EXPECT_EQ(conn->statementCounts().runs - runs, 2);
        t.commit();
    }
    EXPECT_TRUE(read(Side::AR).contains(QStringLiteral("26 S1/1 50.00/50.00"))) << read(Side::AR).join(u';');
    const QString after = snapshot();
    Transaction t(*conn);
    const DocAnswer stale = applyOpenChanges(session(), {c});
    EXPECT_FALSE(stale.ok);
    EXPECT_EQ(stale.reason, kStale);
    t.commit();
    EXPECT_EQ(snapshot(), after);
}

// UpdateBillHx goes through the writer and, called alone, makes its one
// request atomic.
TEST_F(OpenItemsTest, TheOneDocumentRequestStillWorksAlone)
{
    const std::vector<qint64> ids = invoice(InvoiceKind::Sales, "26", "S1", {{"100", "100"}, {"-20", "-20"}});
    BillHxInfo info;
    info.cVouchType = QStringLiteral("26");
    info.cVouchID = QStringLiteral("S1");
    info.iAmount = info.iAmount_f = m("50");
    QString err;
    ASSERT_TRUE(UpdateBillHx(session(), info, err)) << err;
    EXPECT_EQ(settledOf(InvoiceKind::Sales, "26", "S1"), (QStringList{"70.00/70.00", "-20.00/-20.00"}));
    EXPECT_EQ(versionOf("SaleBillVouch", "SBVID", conn->scalar("SELECT SBVID FROM SaleBillVouch").toLongLong()), 1);
    Q_UNUSED(ids);
}

}  // namespace
