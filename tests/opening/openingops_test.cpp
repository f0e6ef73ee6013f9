// What the opening list does beyond showing rows, on the demo company:
// every opening document of both sides removed with its lines and its
// period-0 rows in one write, and left whole when any of its deletes
// fails; the processing tests; the contract-settlement import with a
// refusal in the middle; the locate criterion and query; and the
// comparison with the general ledger's openings.
#include "opening/OpeningOps.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "platform/suite/DemoSystem.h"
#include "shell/CurrentSession.h"
#include "shell/LoginSession.h"
#include "support/DemoSession.h"
#include "support/TestDatabase.h"

#include <QDomDocument>

namespace arap::test {
namespace {

// Where one family of documents is stored: the head table with its type and number columns, then
// the line table and the key column that head and lines share. The names go into SQL text as
// identifiers, so they must come from familyOf and not from data. Empty lines and key mean the
// family has no line table.
struct Family {
    QString head, type, number, lines, key;
};

// The ranges compare as text, which works because the codes have two characters: "27" lies between
// "26" and "29", while "R0" sorts after "29" and "60" after "06", so both fall through to
// Ap_Vouch. A new code inside a range is taken in without notice; one outside them lands in
// Ap_Vouch.
Family familyOf(const QString& code)
{
    if (code == "48" || code == "49") return {"Ap_CloseBill", "cVouchType", "cVouchID", "Ap_CloseBills", "iID"};
    if (code == "50" || code == "51") return {"Ap_Note", "cVouchType", "cVouchID", "", ""};
    if (code >= "26" && code <= "29") return {"SaleBillVouch", "cVouchType", "cSBVCode", "SaleBillVouchs", "SBVID"};
    if (code >= "01" && code <= "06") return {"PurBillVouch", "cPBVBillType", "cPBVCode", "PurBillVouchs", "PBVID"};
    return {"Ap_Vouch", "cVouchType", "cVouchID", "Ap_Vouchs", "cLink"};
}

// Queries here filter the ledger by sysId, so it has to name the side that is logged in. Tests
// that call login() get both set together; one that logs in another way must set sysId itself.
class OpeningOpsTest : public DemoSessionFixture {
protected:
    void login(const QString& side)
    {
        loginSupervisor(side);
        sysId = side;
    }
    Session session() { return CurrentSession(); }
    // The opening documents of the side as the ledger holds them.
    QList<QPair<QString, QString>> openings()
    {
        // A document may have several period-0 rows, hence DISTINCT. The result is a finished
        // list, so callers can delete documents while looping over it.
        QList<QPair<QString, QString>> out;
        RecordSet rs = db().query("SELECT DISTINCT cVouchType, cVouchID FROM Ap_Detail WHERE iPeriod = 0 AND cFlag = ? "
                                  "ORDER BY cVouchType, cVouchID",
                                  {sysId});
        for (int r = 0; r < rs.recordCount(); ++r) out.append({rs.at(r, 0).toString(), rs.at(r, 1).toString()});
        return out;
    }
    int count(const QString& sql, const SqlParams& params = {}) { return db().scalar(sql, params).toInt(); }
    // The lines are found through the head: the subquery fetches the key by type and number, then
    // the lines with that key are counted. Once the head is gone the answer is 0 whatever the line
    // table still holds; NoLineOutlivesItsDocument looks for such leftovers directly.
    int lineCount(const Family& f, const QString& code, const QString& number)
    {
        // Without this return a note would produce a query with an empty table name.
        if (f.lines.isEmpty()) return 0;
        // Table and column names cannot be bound as parameters, so they are put in with arg(); the
        // code and number stay bound values.
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IN (SELECT %2 FROM %3 WHERE %4 = ? AND %5 = ?)")
                         .arg(f.lines, f.key, f.head, f.type, f.number),
                     {code, number});
    }
    // Everything a deletion may touch, as counts and sums.
    QString fingerprint()
    {
        // Two fingerprints are compared as text, for instance nine row counts and then "12/3400"
        // for the ledger. A change that keeps both counts and totals would not show. COALESCE
        // keeps the last part readable when Ap_Detail is empty, where SUM gives null and would
        // turn the whole concatenation into null.
        QStringList parts;
        for (const char* t : {"Ap_Vouch", "Ap_Vouchs", "Ap_CloseBill", "Ap_CloseBills", "Ap_Note", "SaleBillVouch",
                              "SaleBillVouchs", "PurBillVouch", "PurBillVouchs"})
            parts << QString::number(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))));
        parts << db().scalar("SELECT COUNT(*) || '/' || COALESCE(SUM(iDAmount + iCAmount + iDAmount_f + iCAmount_f), 0) "
                             "FROM Ap_Detail")
                     .toString();
        return parts.join('|');
    }
    // Every delete on the table fails as the database would refuse it.
    void failDeletes(const QString& table)
    {
        // The trigger fires per row on both databases, so a delete that matches no row still
        // succeeds. A caller that expects a refusal must pick a table where the document has rows.
        if (usingPostgres()) {
            // PostgreSQL needs a function behind the trigger. OR REPLACE lets this run again for
            // the next table, since allowDeletes drops the trigger but leaves the function.
            db().exec("CREATE OR REPLACE FUNCTION arap_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                      "LANGUAGE plpgsql");
            db().exec(QStringLiteral("CREATE TRIGGER arap_refuse BEFORE DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION arap_refuse()")
                          .arg(table));
        } else {
            // In SQLite, ABORT undoes the failing statement but not the earlier ones of the same
            // transaction. Deletes already made therefore come back only if the removal rolls its
            // transaction back, which is what the fingerprint comparison checks.
            db().exec(QStringLiteral("CREATE TRIGGER arap_refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                          .arg(table));
        }
    }
    void allowDeletes(const QString& table)
    {
        // PostgreSQL names triggers per table and wants the table in the DROP; SQLite names them
        // per schema and takes no table. As the name is fixed, one trigger has to be dropped
        // before the next is created on SQLite.
        db().exec(usingPostgres() ? QStringLiteral("DROP TRIGGER arap_refuse ON %1").arg(table)
                                  : QStringLiteral("DROP TRIGGER arap_refuse"));
    }
    QString sysId = QStringLiteral("AR");
};

class OpeningDocumentsTest : public OpeningOpsTest {
protected:
    // The flag has to be set before the base SetUp runs, so that it is already in place while the
    // fixture is being built.
    void SetUp() override
    {
        withDocuments = true;
        OpeningOpsTest::SetUp();
    }
};

// Each opening document of each family: a delete of the ledger rows, the
// lines or the head that fails leaves everything as it was; then the
// removal takes document, lines and period-0 rows together.
TEST_F(OpeningDocumentsTest, RemovalIsOneWritePerFamily)
{
    for (const QString side : {"AR", "AP"}) {
        SCOPED_TRACE(side.toStdString());
        login(side);
        // Read once before anything is removed; both loops below walk this same list, the first to
        // check that the demo data covers enough, the second to delete.
        const auto docs = openings();
        QSet<QString> families;
        int withLines = 0;
        for (const auto& [code, number] : docs) {
            families << familyOf(code).head;
            if (lineCount(familyOf(code), code, number) > 0) ++withLines;
        }
        // familyOf knows five head tables, but a side is expected to show four of them, since the
        // sales and purchase invoices are separate families. Without this check a thinner demo
        // would let the test pass while skipping a family.
        EXPECT_EQ(families.size(), 4) << "every family has an opening document in the demo";
        EXPECT_GE(withLines, 2) << "documents with lines are among them";
        for (const auto& [code, number] : docs) {
            SCOPED_TRACE((code + " " + number).toStdString());
            const Family f = familyOf(code);
            // Taken anew for each document, because the documents before it are already gone by
            // now.
            const QString before = fingerprint();
            QStringList steps{"Ap_Detail", f.head};
            // The line table joins the steps only when this document has lines. With none, the row
            // trigger would never fire, the removal would succeed and the expected refusal would
            // not come.
            if (lineCount(f, code, number) > 0) steps << f.lines;
            for (const QString& table : steps) {
                failDeletes(table);
                // A fault raises, or (the purchase invoice's service) comes back as its refusal.
                bool refused = false;
                try {
                    // A removal that wrongly succeeds leaves refused false, so the test reports
                    // the table by name; an Error thrown instead counts as a refusal too.
                    refused = !RemoveOpeningDocument(session(), code, number).ok;
                } catch (const Error&) {
                    refused = true;
                }
                EXPECT_TRUE(refused) << table.toStdString();
                // Dropped before the next step creates a trigger of the same name, and before the
                // real removal further down, which must be free to delete from these tables.
                allowDeletes(table);
                EXPECT_EQ(fingerprint(), before) << table.toStdString();
            }
            // The same document that was refused two or three times is now removed for real, which
            // also shows that the failed attempts left nothing behind to block it.
            const DocAnswer a = RemoveOpeningDocument(session(), code, number);
            ASSERT_TRUE(a.ok) << a.reason.toStdString();
            EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE iPeriod = 0 AND cFlag = ? AND cVouchType = ? AND cVouchID = ?",
                            {sysId, code, number}),
                      0);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ?").arg(f.head, f.type, f.number),
                            {code, number}),
                      0);
            EXPECT_EQ(lineCount(f, code, number), 0);
        }
        // With every listed document removed one by one, no period-0 row of the side may be left
        // over, not even one the per-document checks did not match.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE iPeriod = 0 AND cFlag = ?", {sysId}), 0);
        ReleaseLogin(g);
    }
}

// A document another session deleted while its period-0 rows stayed: the
// removal takes the rows back in its one write and says the list is stale;
// asked again, nothing is left and the answer is that it is gone.
TEST_F(OpeningDocumentsTest, RowsOfADocumentDeletedElsewhereAreRemoved)
{
    for (const QString side : {"AR", "AP"}) {
        SCOPED_TRACE(side.toStdString());
        login(side);
        QSet<QString> seen;
        for (const auto& [code, number] : openings()) {
            const Family f = familyOf(code);
            // One document per family is enough here, the first in type and number order; the
            // others of that family stay untouched.
            if (seen.contains(f.head)) continue;
            seen << f.head;
            SCOPED_TRACE((code + " " + number).toStdString());
            // The lines go before the head, because their key is looked up through the head row.
            // The other way round the subquery would find nothing and the lines would stay.
            if (!f.lines.isEmpty())
                db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %3 WHERE %4 = ? AND %5 = ?)")
                              .arg(f.lines, f.key, f.head, f.type, f.number),
                          {code, number});
            db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(f.head, f.type, f.number), {code, number});
            const QString rows = QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE iPeriod = 0 AND cFlag = ? AND cVouchType = ? "
                                                "AND cVouchID = ?");
            // Guards the starting point: the head is gone while the ledger rows remain. With no
            // rows here the removal would have nothing to take back.
            ASSERT_GT(count(rows, {sysId, code, number}), 0);
            // The whole ledger's row count, not just this document's, so that the later comparison
            // shows rows really left the table.
            const int others = count("SELECT COUNT(*) FROM Ap_Detail");
            // Starts false, so a true after the first call must have been set by it. The second
            // call gets the same variable still holding true and has to set it back to false.
            bool orphan = false;
            const DocAnswer a = RemoveOpeningDocument(session(), code, number, &orphan);
            ASSERT_TRUE(a.ok) << a.reason.toStdString();
            EXPECT_TRUE(orphan);
            EXPECT_EQ(count(rows, {sysId, code, number}), 0);
            EXPECT_LT(count("SELECT COUNT(*) FROM Ap_Detail"), others);
            // Taken after the first removal, so the second call, which finds neither document nor
            // rows, is shown to change none of the counts and totals.
            const QString before = fingerprint();
            const DocAnswer again = RemoveOpeningDocument(session(), code, number, &orphan);
            EXPECT_FALSE(again.ok);
            EXPECT_EQ(again.reason, QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。"));
            EXPECT_FALSE(orphan);
            EXPECT_EQ(fingerprint(), before);
        }
        EXPECT_EQ(seen.size(), 4);
        ReleaseLogin(g);
    }
}

// Lines go with their head: the line tables hold no line of a removed
// document.
TEST_F(OpeningDocumentsTest, NoLineOutlivesItsDocument)
{
    login("AR");
    // openings() is evaluated once, before the first removal, so the loop is not disturbed by its
    // own deletes.
    for (const auto& [code, number] : openings()) ASSERT_TRUE(RemoveOpeningDocument(session(), code, number).ok) << code.toStdString();
    // These look from the line towards its head and so catch lines whose head is gone, which
    // lineCount cannot see. Each table has its own key: cLink, iID and SBVID.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Vouchs l WHERE NOT EXISTS (SELECT 1 FROM Ap_Vouch h WHERE h.cLink = l.cLink)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBills l WHERE NOT EXISTS (SELECT 1 FROM Ap_CloseBill h WHERE h.iID = l.iID)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouchs l WHERE NOT EXISTS (SELECT 1 FROM SaleBillVouch h WHERE h.SBVID = l.SBVID)"),
              0);
}

// Counter-document rows of its own type or "XJ" are no processing; any
// other is; a settled remainder on the stored document is; a note with a
// processing row is.
TEST_F(OpeningDocumentsTest, ProcessingTests)
{
    login("AR");
    const Session s = session();
    // A type starting with R belongs to the Ap_Vouch family, which the update of iRAmount_f
    // further down relies on to find its row.
    const RecordSet other = db().query("SELECT cVouchType, cVouchID FROM Ap_Detail WHERE iPeriod = 0 AND cFlag = 'AR' "
                                       "AND cVouchType LIKE 'R%' ORDER BY cVouchID LIMIT 1");
    ASSERT_FALSE(other.isEmpty());
    const QString type = other.at(0, 0).toString(), number = other.at(0, 1).toString();
    QString msg;
    // The type is passed with two spaces and a name behind the code here, and as the bare code in
    // the later calls; the untouched document counts as unprocessed.
    EXPECT_FALSE(CheckQcProcessed(s, type + "  名称", number, msg));
    struct Case {
        const char* procStyle;
        const char* rowType;
        bool processed;
    };
    // Each row points at the document through cCoVouchType and cCoVouchID. R9 on an R9 row matches
    // its own type and does not count; XJ on a 48 row differs from its type but is exempt; HX on a
    // 48 row is neither, so the document is processed.
    const Case cases[] = {{"R9", "R9", false}, {"XJ", "48", false}, {"HX", "48", true}};
    for (const Case& c : cases) {
        // Takes away the previous case's row, so that each answer rests on one probe row alone.
        db().exec("DELETE FROM Ap_Detail WHERE cDigest = 'probe'");
        db().insertRow("Ap_Detail", {{"cFlag", "AR"}, {"cVouchType", c.rowType}, {"cVouchID", "X1"}, {"iPeriod", 3},
                                     {"cProcStyle", c.procStyle}, {"cCoVouchType", type}, {"cCoVouchID", number},
                                     {"cDigest", "probe"}});
        EXPECT_EQ(CheckQcProcessed(s, type, number, msg), c.processed) << c.procStyle;
        EXPECT_EQ(msg, c.processed ? kQcProcessed : QString());
    }
    // The HX row of the last case must go first, or it would make the next check true whatever
    // side the new row belongs to.
    db().exec("DELETE FROM Ap_Detail WHERE cDigest = 'probe'");
    // The other side's rows are not this side's processing.
    db().insertRow("Ap_Detail", {{"cFlag", "AP"}, {"cVouchType", "49"}, {"cVouchID", "X1"}, {"iPeriod", 3},
                                 {"cProcStyle", "HX"}, {"cCoVouchType", type}, {"cCoVouchID", number}, {"cDigest", "probe"}});
    EXPECT_FALSE(CheckQcProcessed(s, type, number, msg));
    // In Ap_Vouch the link is type and number joined together. Taking 1 off the remainder is
    // enough to count as settled, and the message changes to kQcSettled although the AP probe row
    // is still in the ledger.
    db().exec("UPDATE Ap_Vouch SET iRAmount_f = iRAmount_f - 1 WHERE cLink = ?", {type + number});
    EXPECT_TRUE(CheckQcProcessed(s, type, number, msg));
    EXPECT_EQ(msg, kQcSettled);

    const QString link = "AR50QC-YH-001";
    EXPECT_FALSE(NoteLinkExists(s, link));
    db().insertRow("Ap_Note_Sub", {{"cLink", link}});
    EXPECT_TRUE(NoteLinkExists(s, link));
    EXPECT_NE(GetQcVouchID(s, type, number), 0);
    // Adding a digit gives a number the type is not expected to have; 0 is the answer for a
    // document that is not found.
    EXPECT_EQ(GetQcVouchID(s, type, number + "9"), 0);
}

// Three opening settlements, the second refused (a partner the archives
// do not hold): two come in, each in its own write, the refusal keeps its
// number; none is left to import but the refused one.
TEST_F(OpeningOpsTest, ImportGoesOnPastARefusal)
{
    for (const QString side : {"AR", "AP"}) {
        SCOPED_TRACE(side.toStdString());
        login(side);
        const QString partner = side == "AP" ? "V001" : "C001";
        const QString account = side == "AP" ? "220201" : "112201";
        // Three settlements that differ in number, and for JS-2 in the partner: ZZZ makes that one
        // fail. It sits in the middle so that JS-3 shows the import carrying on after the refusal.
        for (const char* n : {"JS-1", "JS-2", "JS-3"}) {
            const QString number = side + n;
            db().insertRow("CM_Balance", {{"cBalanceID", number}, {"cFlag", side}, {"dtProduceDate", "2024-11-30"},
                                          {"cDwCode", QString(n) == "JS-2" ? "ZZZ" : partner}, {"intPre", 1}});
            db().insertRow("CM_Balances", {{"balancesguid", "G-" + number}, {"cBalanceID", number}, {"cKmCode", account},
                                           {"iMoney", Money::fromWhole(10)}, {"iNatMoney", Money::fromWhole(10)}});
        }
        // A daily one and one dated in the year are not offered.
        db().insertRow("CM_Balance", {{"cBalanceID", side + "JS-4"}, {"cFlag", side}, {"dtProduceDate", "2024-11-30"},
                                      {"cDwCode", partner}, {"intPre", 0}});
        db().insertRow("CM_Balances", {{"balancesguid", "G-" + side + "JS-4"}, {"cBalanceID", side + "JS-4"},
                                       {"iMoney", Money::fromWhole(10)}, {"iNatMoney", Money::fromWhole(10)}});
        const Session s = session();
        // The cut-off is 1 January of kYear. JS-4 has the same date as the others but intPre 0,
        // and that alone keeps it off the list.
        const QStringList numbers = OpeningSettlementsToImport(s, QDate(kYear, 1, 1));
        EXPECT_EQ(numbers, (QStringList{side + "JS-1", side + "JS-2", side + "JS-3"}));
        QStringList heard;
        const SettlementImport done = ImportOpeningSettlements(s, numbers, [&](const QString& n) { heard << n; });
        // The callback is called for every number in order, the refused one included, so progress
        // shown from it reaches the full count.
        EXPECT_EQ(heard, numbers);
        EXPECT_EQ(done.imported, 2);
        ASSERT_EQ(done.refused.size(), 1);
        EXPECT_EQ(done.refused.first().first, side + "JS-2");
        EXPECT_FALSE(done.refused.first().second.isEmpty());
        // Each imported settlement leaves one period-0 row of type 60, so JS-1 and JS-3 make two
        // and the refused JS-2 none.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE iPeriod = 0 AND cVouchType = '60' AND cFlag = ?", {side}), 2);
        // Imported settlements drop off the list while a refused one stays on offer, so the import
        // can be run again once its cause is dealt with.
        EXPECT_EQ(OpeningSettlementsToImport(s, QDate(kYear, 1, 1)), QStringList{side + "JS-2"});
        // An imported one comes out again through the list's deletion.
        EXPECT_TRUE(RemoveOpeningDocument(s, "60", side + "JS-1").ok);
        // After JS-1 is removed, the row of JS-3 is what remains.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE iPeriod = 0 AND cVouchType = '60' AND cFlag = ?", {side}), 1);
        ReleaseLogin(g);
    }
    EXPECT_EQ(ImportSettlementsQuestion(true, 3, "应付"),
              QStringLiteral("是否将合同系统中3月份之前的合同结算单\r\n未付金额全部生成应付系统的期初余额？"));
}

// The criterion: fragments in their order, values bound, exact matches
// but for the prefix of account and department.
TEST_F(OpeningOpsTest, LocateCriterion)
{
    struct Case {
        bool ap;
        OpeningLocateInput in;
        QString rendered;
    };
    // The kind gives the range 48 to 49 and the type code narrows it to 49. A direction without
    // any amount still yields a condition, iAmount_f <0.
    OpeningLocateInput advance;
    advance.kind = AdvanceKind(false);
    advance.typeCode = "49";
    advance.direction = kNegative;
    OpeningLocateInput many;
    many.kind = VouchKind(true);
    many.number = "0001";
    many.date = QDate(2024, 12, 31);
    many.account = "2202";
    many.foreign = Money::fromWhole(5);
    many.department = "01";
    many.contractId = "HT-1";
    // The contract kind adds no fragment of its own here; the rendered text comes from the type
    // code alone.
    OpeningLocateInput contract;
    contract.kind = kContractKind;
    contract.typeCode = "60";
    OpeningLocateInput invoices;
    invoices.kind = InvoiceKind(true);
    const Case cases[] = {
        {false, {}, ""},
        {false, advance, "cVouchType >='48' And cVouchType <='49' And cVouchType ='49' And iAmount_f <0"},
        {true, many,
         "cVouchType Like 'P%' And cVouchID ='0001' And dVouchDate ='2024-12-31' And cCode LIKE '2202%' And iAmount_f =5 "
         "And cDeptCode LIKE '01%' And cContractID ='HT-1'"},
        {false, contract, "cVouchType ='60'"},
        {true, invoices, "cVouchType >='01' and cVouchType <='06'"},
    };
    // The comparison is by exact text, so the order of fragments and even the case of the joining
    // words count: the invoice range uses "and" where other fragments are joined with "And". An
    // empty input must render as an empty string.
    for (const Case& c : cases) EXPECT_EQ(RenderCondition(BuildLocateCriterion(c.ap, c.in)), c.rendered);
}

// The lookup under the list's conditions: the smaller last row first, the
// number matched exactly, a filtered-out document not found.
TEST_F(OpeningOpsTest, LocateFindsTheFirstInLedgerOrder)
{
    login("AR");
    db().exec("DELETE FROM Ap_Detail");
    // The order of the calls below matters: it decides which document's last row comes first in
    // the ledger, and so which one a search with several matches returns.
    const auto row = [&](const char* type, const char* number, int debit) {
        db().insertRow("Ap_Detail", {{"cFlag", "AR"}, {"cVouchType", type}, {"cVouchID", number}, {"cDwCode", "C001"},
                                     {"iPeriod", 0}, {"dVouchDate", "2024-12-31"}, {"cCode", "112201"},
                                     {"iDAmount", Money::fromWhole(debit)}, {"iDAmount_f", Money::fromWhole(debit)},
                                     {"iFlag", 0}});
    };
    // Three documents carry 70, and this one was entered first. It comes before 48/0003 although
    // type 48 sorts ahead of R0. Its number also begins with 0001, so a prefix search for 0001
    // would stop here instead of at the exact match.
    row("R0", "00012", 70);
    row("R0", "0002", 70);
    row("R0", "0001", 30);
    row("48", "0003", 70);
    const Session s = session();
    // An empty string stands for nothing found, which keeps the expectations below to plain
    // comparisons of type and number.
    const auto find = [&](const OpeningLocateInput& in, const SqlCondition& where = {}, const SqlCondition& filter = {}) {
        const auto f = LocateOpening(s, where, filter, BuildLocateCriterion(false, in));
        return f ? f->typeCode + "/" + f->number : QString();
    };
    OpeningLocateInput seventy;
    seventy.local = Money::fromWhole(70);
    EXPECT_EQ(find(seventy), "R0/00012");
    // Asked again, the search starts from the beginning and gives the same document; it does not
    // move on to the next match.
    EXPECT_EQ(find(seventy), "R0/00012");
    OpeningLocateInput exact;
    exact.number = "0001";
    EXPECT_EQ(find(exact), "R0/0001");
    OpeningFilterInput onlyReceipts;
    onlyReceipts.kind = AdvanceKind(false);
    // The list's own condition keeps types 48 to 49, so the two R0 documents with 70 are passed
    // over.
    EXPECT_EQ(find(seventy, BuildVouchWhere(false, onlyReceipts)), "48/0003");
    OpeningFilterInput small;
    small.localTo = Money::fromWhole(50);
    // The filter ends at 50 while the search wants 70, so no document can meet both.
    EXPECT_EQ(find(seventy, {}, BuildVouchFilter(small)), QString());
    OpeningLocateInput gone;
    gone.number = "0009";
    EXPECT_EQ(find(gone), QString());
}

// A user whose customer rights are limited locates only the documents of
// the customers he may see, whatever he asks for.
TEST_F(OpeningOpsTest, LocateKeepsToTheUsersCustomers)
{
    // This logs in the limited user and bypasses login(), so sysId is set by hand on the next
    // line.
    loginUser("AR");
    sysId = "AR";
    db().exec("DELETE FROM Ap_Detail");
    // Customers with an iid above demo::kUserCustomers are outside this user's rights; the
    // smallest such code is taken, and the assertion below stops the test if the demo has none.
    const QString hidden = db().scalar("SELECT MIN(cCusCode) FROM Customer WHERE iid > ?", {demo::kUserCustomers}).toString();
    ASSERT_FALSE(hidden.isEmpty());
    const auto row = [&](const char* number, const QString& customer) {
        db().insertRow("Ap_Detail", {{"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", number}, {"cDwCode", customer},
                                     {"iPeriod", 0}, {"dVouchDate", "2024-12-31"}, {"cCode", "112201"},
                                     {"iDAmount", Money::fromWhole(70)}, {"iDAmount_f", Money::fromWhole(70)}, {"iFlag", 0}});
    };
    // The hidden document's last row first: the first in ledger order.
    row("0002", hidden);
    row("0001", "C001");
    const Session s = session();
    const auto find = [&](const OpeningLocateInput& in) {
        const auto f = LocateOpening(s, {}, {}, BuildLocateCriterion(false, in));
        return f ? f->number : QString();
    };
    OpeningLocateInput mine, theirs, any;
    mine.number = "0001";
    theirs.number = "0002";
    any.local = Money::fromWhole(70);
    EXPECT_EQ(find(mine), "0001");
    EXPECT_EQ(find(theirs), QString());
    // Both documents carry 70 and the hidden one comes first. Getting 0001 shows that the rights
    // are part of the lookup; checking them only on the first hit would have found nothing.
    EXPECT_EQ(find(any), "0001");
}

// The comparison per account: equal local but differing foreign, one side
// only, a ledger row without currency; general-ledger copies do not count.
TEST_F(OpeningOpsTest, CompareWithTheGeneralLedger)
{
    // One ledger row to insert, in whole amounts: local debit and credit, then the foreign pair.
    // The iFlag of 3 in the first case marks a general-ledger copy that must be left out.
    struct Detail {
        const char* flag;
        const char* account;
        int debit, credit, debitF, creditF, iFlag;
    };
    struct Ledger {
        const char* account;
        const char* currency;
        const char* dir;
        int mb, mbF;
    };
    // The expected row, signed by side: on AR debit is positive, so a credit of 40 reads -40; on
    // AP credit is positive, so a credit of 500 reads 500.
    struct Expect {
        const char* account;
        int module_f, module, ledger_f, ledger;
        bool differs;
    };
    struct Case {
        const char* side;
        QList<Detail> details;
        QList<Ledger> ledger;
        QList<Expect> expect;
    };
    // 112202 agrees at 700 local but differs 100 to 90 in foreign. 112201 counts 300 and leaves
    // out the 999 copy. 1121 has a row flagged AP yet belongs to the AR comparison, and having no
    // currency its ledger foreign amount is taken from the local -40, not from the stored 0.
    // 112203 has no rows and is still listed with zeros.
    const QList<Case> cases = {
        {"AR",
         {{"AR", "112202", 700, 0, 100, 0, 0}, {"AR", "112201", 300, 0, 300, 0, 0}, {"AR", "112201", 999, 0, 999, 0, 3},
          {"AP", "1121", 0, 40, 0, 40, 0}},
         {{"112202", "美元", "借", 700, 90}, {"2203", nullptr, "贷", 50, 0}, {"1121", nullptr, "贷", 40, 0}},
         {{"1121", -40, -40, -40, -40, false},
          {"112201", 300, 300, 0, 0, true},
          {"112202", 100, 700, 90, 700, true},
          {"112203", 0, 0, 0, 0, false},
          {"2203", 0, 0, -50, -50, true}}},
        {"AP",
         {{"AP", "220201", 0, 500, 0, 500, 0}},
         {{"220201", nullptr, "贷", 500, 0}},
         {{"220201", 500, 500, 500, 500, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        login(c.side);
        // Both tables are emptied so that the demo's own balances do not mix into the sums below;
        // the accounts themselves stay.
        db().exec("DELETE FROM Ap_Detail");
        db().exec("DELETE FROM GL_accsum");
        for (const Detail& d : c.details)
            db().insertRow("Ap_Detail", {{"cFlag", d.flag}, {"cVouchType", "R0"}, {"cVouchID", "1"}, {"iPeriod", 0},
                                         {"cCode", d.account}, {"iDAmount", Money::fromWhole(d.debit)},
                                         {"iCAmount", Money::fromWhole(d.credit)}, {"iDAmount_f", Money::fromWhole(d.debitF)},
                                         {"iCAmount_f", Money::fromWhole(d.creditF)}, {"iFlag", d.iFlag}});
        for (const Ledger& l : c.ledger)
            db().insertRow("GL_accsum", {{"ccode", l.account}, {"iperiod", 1},
                                         {"cexch_name", l.currency ? SqlValue(l.currency) : SqlValue(kNull)},
                                         {"cbegind_c", l.dir}, {"mb", Money::fromWhole(l.mb)}, {"mb_f", Money::fromWhole(l.mbF)}});
        // Another period's openings are not this one's.
        db().insertRow("GL_accsum", {{"ccode", c.expect.first().account}, {"iperiod", 2}, {"cbegind_c", "借"},
                                     {"mb", Money::fromWhole(1000)}});
        // Keyed by account for lookup. The period 2 row just inserted would shift the first
        // expected account by 1000, turning the -40 of 1121 into 960, if the period were not
        // respected.
        QHash<QString, OpeningCompareRow> rows;
        for (const OpeningCompareRow& r : OpeningCompareRows(session(), 1)) rows.insert(r.code, r);
        for (const Expect& e : c.expect) {
            SCOPED_TRACE(e.account);
            // Must stop here when the account is missing, since the lookup below with [] would
            // insert an empty row and compare against that.
            ASSERT_TRUE(rows.contains(e.account));
            const OpeningCompareRow& r = rows[e.account];
            EXPECT_EQ(r.module_f, Money::fromWhole(e.module_f));
            EXPECT_EQ(r.module, Money::fromWhole(e.module));
            EXPECT_EQ(r.ledger_f, Money::fromWhole(e.ledger_f));
            EXPECT_EQ(r.ledger, Money::fromWhole(e.ledger));
            EXPECT_EQ(r.differs(), e.differs);
        }
        // Leaf accounts of the side only.
        EXPECT_FALSE(rows.contains("1122"));
        EXPECT_FALSE(rows.contains(c.side == QLatin1String("AR") ? "220201" : "112201"));
        ReleaseLogin(g);
    }
}

// Needs no database or login, hence a plain TEST without the fixture.
TEST(OpeningDrill, RequestNamesTheAccountAndDate)
{
    QDomDocument doc;
    // The apostrophe in the account checks that such a character survives being written as an
    // attribute and parsed back; reading the XML with a parser keeps the test independent of
    // quoting style and attribute order.
    ASSERT_TRUE(doc.setContent(OpeningDrillXml("1122'01", QDate(2025, 3, 1))));
    const QDomElement e = doc.documentElement();
    EXPECT_EQ(e.tagName(), "root");
    // Names and values are paired by position, so the two lists must be changed together. The
    // single date passed in serves as both start and end.
    const QStringList keys{"style", "ccode", "startdate", "enddate", "bnobal", "binc", "bfirst"};
    const QStringList values{"1", "1122'01", "2025-03-01", "2025-03-01", "0", "0", "1"};
    for (int i = 0; i < keys.size(); ++i) EXPECT_EQ(e.attribute(keys[i]), values[i]) << keys[i].toStdString();
}

}  // namespace
}  // namespace arap::test
