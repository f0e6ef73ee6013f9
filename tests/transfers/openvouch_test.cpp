// The open documents of a side: which side and view a call reads, the
// kinds a mask lists (the caller's condition holding on every kind), rows
// without an open amount left out, data rights, bound values, and the
// order every list repeats.
#include "../posting/ProcessingKit.h"

#include "platform/db/Error.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "transfers/OpenVouchQuery.h"

#include <algorithm>

using namespace arap;
using namespace arap::test;

namespace {

class OpenVouchTest : public ProcessingFixture {
protected:
    void SetUp() override
    {
        inv = salesInvoice({300, 200});
        r0 = otherDoc(Side::AR, "R0", "C001", "100", true);
        red = otherDoc(Side::AR, "R0", "C001", "30", false);
        otherDoc(Side::AR, "R0", "C002", "10", true);
        sk = closeBill(Side::AR, "48", "C001", {{1, "50"}, {0, "40"}});
        fk = closeBill(Side::AR, "49", "C001", {{0, "25"}});
        ht = contractSettlement({"70"});
        purchaseInvoice({80});
        // The kit's invoice names its vendor; the view reads the unit.
        conn->exec("UPDATE PurBillVouch SET cUnitCode = cVenCode WHERE cUnitCode IS NULL");
        otherDoc(Side::AP, "P0", "V001", "60", false);
    }

    void level(const QString& side, const char* value)
    {
        conn->exec("DELETE FROM AccInformation WHERE cSysID = ? AND cID = '01'", {side});
        if (value)
            conn->insertRow("AccInformation", {{"cSysID", side}, {"cID", "01"}, {"cName", "ApHXStyle"}, {"cValue", value}});
    }

    static QStringList types(RecordSet rs)
    {
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) out << rs["cVouchType"].toString();
        std::sort(out.begin(), out.end());
        return out;
    }

    static ReferFilter partner(const QString& code) { return ReferFilter::equal(QStringLiteral("cDwCode"), code); }

    std::pair<QString, std::vector<qint64>> inv;
    QString r0, red, ht;
    GeneratedBill sk, fk;
};

// Side and kinds: anything but "AR"/"AP" is the session's side; the bits
// list their kinds, 0 receipts and payments of both types, 4 advances
// whatever their type, an unknown bit every kind; the partner holds on
// every kind of the mask.
TEST_F(OpenVouchTest, SideAndKindsOfTheMask)
{
    level("AR", "2");
    level("AP", "2");
    struct Case {
        const char* sysId;
        const char* dw;
        int mask;
        QStringList expected;
    } cases[] = {
        {"", "C001", 11, {"26", "60", "R0", "R0"}},
        {"XX", "C001", 11, {"26", "60", "R0", "R0"}},
        {"AR", "C001", 1, {"26"}},
        {"AR", "C001", 2, {"R0", "R0"}},
        {"AR", "C001", 8, {"60"}},
        {"AR", "C001", 0, {"48", "48", "49"}},
        {"AR", "C001", 4, {"48"}},
        {"AR", "C001", 16, {"26", "48", "48", "49", "60", "R0", "R0"}},
        {"AR", "C002", 11, {"R0"}},
        {"AP", "V001", 11, {"01", "P0"}},
    };
    for (const Case& c : cases) {
        const RecordSet rs = GetOpenVouchRst(session(), partner(c.dw), c.sysId, c.mask);
        EXPECT_EQ(types(rs), c.expected) << c.sysId << " " << c.dw << " " << c.mask;
        const OpenVouchStatement st = GetOpenVouchSql(session(), partner(c.dw), c.sysId, c.mask);
        EXPECT_EQ(types(st.open(session(), "cVouchType")), c.expected) << "statement " << c.mask;
    }
    // The advance is the receipt's advance line alone.
    const RecordSet adv = GetOpenVouchRst(session(), partner("C001"), "AR", 4);
    ASSERT_EQ(adv.recordCount(), 1);
    EXPECT_EQ(adv.at(0, "iRAmount_f").toMoney(), money("50"));
    EXPECT_EQ(adv.at(0, "ID").toInt64(), sk.firstLineId);
}

// The level: an explicit 2 beats the option 3; the option 3 alone reads
// by line. The statement form reads the other side's '01' row, by
// document without one.
TEST_F(OpenVouchTest, LevelChoosesTheView)
{
    const ReferFilter invoice = partner("C001").andEqual("cVouchType", "26");
    struct Case {
        const char* option;
        std::optional<int> given;
        int rows;
    } cases[] = {{"3", std::nullopt, 2}, {"3", 2, 1}, {"2", std::nullopt, 1}, {"2", 3, 2}};
    for (const Case& c : cases) {
        level("AR", c.option);
        EXPECT_EQ(GetOpenVouchRst(session(), invoice, "AR", 11, c.given).recordCount(), c.rows) << c.option;
    }
    // Without merge rows the plain open views serve.
    level("AR", "3");
    EXPECT_EQ(GetOpenVouchSql(session(), invoice, "", 11).view, "AR_cancel3");
    level("AP", nullptr);
    EXPECT_EQ(GetOpenVouchSql(session(), partner("V001"), "AP", 11).view, "AP_cancel1");
    level("AP", "3");
    EXPECT_EQ(GetOpenVouchSql(session(), partner("V001"), "AP", 11).view, "AP_cancel3");
    // From the payables side the receivables are the other side.
    level("AR", nullptr);
    EXPECT_EQ(GetOpenVouchSql(session(Side::AP), partner("C001"), "AR", 11).view, "AR_cancel1");
}

// A list asking for no receipts or advances reads the by-document rows
// without receipts: every row and cell the whole view gives for those
// kinds, in the same order, on either side.
TEST_F(OpenVouchTest, DocumentsWithoutReceiptsAreTheWholeViewsRows)
{
    level("AR", "2");
    level("AP", "2");
    const auto rows = [](const RecordSet& rs) {
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c) cells << rs.fieldNames()[c] + "=" + rs.at(r, c).value().toString();
            out << cells.join('|');
        }
        return out;
    };
    const struct {
        const char* sysId;
        const char* dw;
        int mask;
        int rows;
    } cases[] = {{"AR", "C001", 11, 4}, {"AR", "C001", 1, 1}, {"AR", "C001", 2 | 8, 3}, {"AP", "V001", 11, 2}};
    for (const auto& c : cases) {
        const OpenVouchStatement st = GetOpenVouchSql(session(), partner(c.dw), c.sysId, c.mask);
        ASSERT_TRUE(st.from.contains(st.view + "_documents ")) << qPrintable(st.from);
        QString whole = st.from;
        whole.replace(st.view + "_documents ", st.view + " ");
        const QString order = " ORDER BY v.dVouchDate, v.cVouchType, v.cVouchID";
        const QStringList listed = rows(conn->query("SELECT v.*" + st.from + order, st.params));
        EXPECT_EQ(listed.size(), c.rows) << c.sysId << " " << c.mask;
        EXPECT_EQ(listed, rows(conn->query("SELECT v.*" + whole + order, st.params))) << c.sysId << " " << c.mask;
    }
    // Receipts, advances and an unknown bit read the whole view.
    for (const int mask : {0, 4, 4 | 1, 16})
        EXPECT_FALSE(GetOpenVouchSql(session(), partner("C001"), "AR", mask).from.contains("_documents")) << mask;
}

// The plain open views stand in for the views with merged parts only while
// the side has no live merge row: the rows are the same to the cent, in
// the same order; a live merge row of the side (not a cancelled one, not
// one of the other side) brings the merged parts back.
TEST_F(OpenVouchTest, MergedPartsAreReadWhileTheSideHasMergeRows)
{
    const auto rows = [](const RecordSet& rs) {
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c) cells << rs.fieldNames()[c] + "=" + rs.at(r, c).value().toString();
            out << cells.join('|');
        }
        return out;
    };
    const auto merge = [&](const char* flag, const char* dw, int iFlag) {
        conn->exec("INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cProcStyle, cCoVouchType, "
                   "cCoVouchID, iDAmount, iDAmount_f, iFlag) VALUES (?, 'BZ', 'BZ0001', '2025-01-31', ?, 'BZ', 'R0', ?, "
                   "?, ?, ?)",
                   {flag, dw, r0, money("40"), money("40"), iFlag});
    };
    for (const char* byLine : {"2", "3"}) {
        level("AR", byLine);
        const QString suffix = byLine == QLatin1String("3") ? QStringLiteral("3") : QStringLiteral("1");
        const QString moved = QStringLiteral("AR_open") + suffix;
        const QString sql = "SELECT * FROM " + moved + " v WHERE v.cDwCode = ? AND v.iRAmount_f <> 0 ORDER BY "
                            "v.dVouchDate, v.cVouchType, v.cVouchID, v.ID, v.BalancesGUID";
        const RecordSet plain = GetOpenVouchRst(session(), partner("C001"), "AR", 16);
        EXPECT_EQ(GetOpenVouchSql(session(), partner("C001"), "AR", 16).view, QStringLiteral("AR_cancel") + suffix);
        EXPECT_EQ(rows(plain), rows(conn->query(sql, {QStringLiteral("C001")}))) << byLine;
        EXPECT_EQ(plain.recordCount(), byLine == QLatin1String("3") ? 8 : 7);

        // Cancelled merges and the other side's leave the plain views.
        merge("AR", "C002", 3);
        merge("AP", "C002", 0);
        EXPECT_EQ(GetOpenVouchSql(session(), partner("C002"), "AR", 11).view, QStringLiteral("AR_cancel") + suffix);
        merge("AR", "C002", 0);
        EXPECT_EQ(GetOpenVouchSql(session(), partner("C002"), "AR", 11).view, moved);
        const RecordSet c2 = GetOpenVouchRst(session(), partner("C002"), "AR", 11);
        QStringList got;
        for (int r = 0; r < c2.recordCount(); ++r)
            got << c2.at(r, "cVouchID").toString() + " " + c2.at(r, "iRAmount_f").toMoney().toString(2);
        std::sort(got.begin(), got.end());
        EXPECT_TRUE(got.contains(r0 + " 40.00")) << got.join(", ").toStdString();
        EXPECT_EQ(rows(GetOpenVouchRst(session(), partner("C001"), "AR", 16)).size(), plain.recordCount());
        conn->exec("DELETE FROM Ap_Detail WHERE cProcStyle = 'BZ'");
    }
}

// Nothing open: a settled line leaves the by-line view (its document stays
// with the rest), a settled document both views.
TEST_F(OpenVouchTest, NothingOpenIsNeverListed)
{
    conn->exec("UPDATE SaleBillVouchs SET iExchSum = iSum, iMoneySum = iNatSum WHERE AutoID = ?", {inv.second[0]});
    conn->exec("UPDATE Ap_Vouch SET iRAmount = 0, iRAmount_f = 0 WHERE cLink = ?", {"R0" + r0});
    for (const char* byLine : {"2", "3"}) {
        level("AR", byLine);
        const RecordSet rs = GetOpenVouchRst(session(), partner("C001"), "AR", 3);
        QStringList open;
        for (int r = 0; r < rs.recordCount(); ++r)
            open << rs.at(r, "cVouchID").toString() + " " + rs.at(r, "iRAmount_f").toMoney().toString(2);
        std::sort(open.begin(), open.end());
        EXPECT_EQ(open, (QStringList{red + " 30.00", inv.first + " 200.00"})) << byLine;
    }
}

// Values are bound: a contract number with an apostrophe is found as
// typed; names are checked before any SQL; an empty condition is refused.
TEST_F(OpenVouchTest, ConditionsAreBoundAndChecked)
{
    conn->exec("UPDATE Ap_CloseBills SET cConID = ? WHERE ID = ?", {"HT'7", sk.firstLineId});
    const RecordSet rs = GetOpenVouchRst(session(), partner("C001").andEqual("cContractID", "HT'7"), "", 0);
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.at(0, "ID").toInt64(), sk.firstLineId);

    const auto refusal = [](auto&& f) {
        try {
            f();
        } catch (const Error& e) {
            return e.description();
        }
        return QString();
    };
    EXPECT_EQ(refusal([&] { GetOpenVouchRst(session(), ReferFilter(), "AR", 11); }),
              "GetOpenVouchRst: 查询条件不能为空");
    EXPECT_EQ(refusal([&] { GetOpenVouchSql(session(), ReferFilter(), "AR", 11); }),
              "GetOpenVouchSql: 查询条件不能为空");
    EXPECT_TRUE(refusal([&] { GetOpenVouchRst(session(), ReferFilter::equal("cDwCode = 'C001' --", "x"), "AR", 11); })
                    .endsWith("没有列[cDwCode = 'C001' --]"));
    const OpenVouchStatement st = GetOpenVouchSql(session(), partner("C001"), "AR", 11);
    EXPECT_TRUE(refusal([&] { st.open(session(), "cVouchID; DELETE FROM Ap_Detail"); }).contains("没有列"));
    EXPECT_TRUE(refusal([&] { st.open(session(), "cVouchID", "iRAmount_f desc, 1"); }).contains("没有列[1]"));
    EXPECT_EQ(st.open(session(), "cVouchID, iRAmount_f", "iRAmount_f desc").at(0, "iRAmount_f").toMoney(), money("500"));
}

// Rows come by date, type, number and line, the same on every run and
// database.
TEST_F(OpenVouchTest, RowsComeInARepeatableOrder)
{
    level("AR", "3");
    conn->exec("UPDATE Ap_Vouch SET dVouchDate = '2025-02-01' WHERE cLink = ?", {"R0" + red});
    const RecordSet rs = GetOpenVouchRst(session(), partner("C001"), "AR", 16);
    QStringList got;
    for (int r = 0; r < rs.recordCount(); ++r)
        got << rs.at(r, "dVouchDate").toDate().toString(Qt::ISODate) + " " + rs.at(r, "cVouchType").toString() + " " +
                   rs.at(r, "cVouchID").toString() + " " + QString::number(rs.at(r, "ID").toInt64());
    ASSERT_EQ(got.size(), 8);
    EXPECT_TRUE(got.first().startsWith("2025-02-01 R0 " + red));
    QStringList sorted = got.mid(1);
    // The rest share one date; ids are numbers, so compare them as such.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const QStringList x = a.split(' '), y = b.split(' ');
        if (x[1] != y[1]) return x[1] < y[1];
        if (x[2] != y[2]) return x[2] < y[2];
        return x[3].toLongLong() < y[3].toLongLong();
    });
    EXPECT_EQ(got.mid(1), sorted);
}

// A user limited to one customer sees that customer's documents alone,
// the caller's condition holding beside the rights.
TEST_F(OpenVouchTest, AUserLimitedToOneCustomer)
{
    logIn();
    conn->exec("UPDATE Customer SET iid = CASE WHEN cCusCode = 'C001' THEN 1 ELSE 2 END");
    login->SetDataRightSwitches(QStringLiteral("customer=True"));
    auto pub = std::make_shared<PubSvc>();
    std::shared_ptr<SysInfo> info;
    ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError().toStdString();
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '1', 0)");
    Session s = session();
    s.pub = pub;
    const ReferFilter all = ReferFilter().andAtMost("dVouchDate", "2025-12-31");
    EXPECT_EQ(types(GetOpenVouchRst(s, all, "AR", 2)), (QStringList{"R0", "R0"}));
    EXPECT_EQ(GetOpenVouchRst(s, partner("C002"), "AR", 2).recordCount(), 0);
    EXPECT_EQ(types(GetOpenVouchRst(session(), all, "AR", 2)), (QStringList{"R0", "R0", "R0"})) << "unrestricted";
}

}  // namespace

// By document an invoice is its lines summed: every column of its row
// equals the by-line rows' head columns and the sums of their amounts,
// for a sales invoice of two lines, one of them partly settled, the same
// invoice turned into a return, a purchase invoice of two lines, one of
// them partly settled, and an outsourcing invoice.
TEST_F(OpenVouchTest, AnInvoiceByDocumentIsItsLinesSummed)
{
    const auto p = purchaseInvoice({80, 45});
    const auto w = purchaseInvoice({30, 15}, day(3, 12), true);
    conn->exec("UPDATE PurBillVouch SET cUnitCode = cVenCode WHERE cUnitCode IS NULL");
    conn->exec("UPDATE OM_PurBillVouch SET cUnitCode = cVenCode WHERE cUnitCode IS NULL");
    conn->exec("UPDATE SaleBillVouchs SET iExchSum = ?, cItemCode = 'X1' WHERE AutoID = ?", {money("70"), inv.second.front()});
    conn->exec("UPDATE PurBillVouchs SET iOriTotal = ?, iTotal = ? WHERE ID = ?", {money("20"), money("20"), p.second.back()});
    const QStringList amounts{"iAmount", "iAmount_f", "iRAmount", "iRAmount_f"};
    const QStringList heads{"dVouchDate", "cAccountPDate", "dExpireDate", "cDwCode", "cDwName", "cDeptCode", "cPerson",
                            "cExch_Name", "iExchRate", "cSign", "cDigest", "cOrderNo", "cPayCode", "cCode", "cTypeName"};
    const auto check = [&](const QString& side, const QString& number, const char* what) {
        const RecordSet doc = conn->query(QStringLiteral("SELECT * FROM %1_cancel1 WHERE cVouchID = ?").arg(side), {number});
        const RecordSet lines = conn->query(QStringLiteral("SELECT * FROM %1_cancel3 WHERE cVouchID = ? ORDER BY ID").arg(side), {number});
        ASSERT_EQ(doc.recordCount(), 1) << what;
        ASSERT_EQ(lines.recordCount(), 2) << what;
        for (const QString& c : amounts)
            EXPECT_EQ(doc.at(0, c).toMoney(), lines.at(0, c).toMoney() + lines.at(1, c).toMoney()) << what << " " << qPrintable(c);
        for (const QString& c : heads) EXPECT_EQ(doc.at(0, c).value(), lines.at(0, c).value()) << what << " " << qPrintable(c);
        EXPECT_EQ(doc.at(0, "cVouchType").toString(), lines.at(0, "cVouchType").toString()) << what;
        EXPECT_EQ(doc.at(0, "ID").toInt64(), 0) << what;
        EXPECT_TRUE(doc.at(0, "cInvCode").isNull()) << what;
        // The line columns by document: the greatest of the lines'.
        const QString item = std::max(lines.at(0, "cItemCode").toString(), lines.at(1, "cItemCode").toString());
        EXPECT_EQ(doc.at(0, "cItemCode").toString(), item) << what;
    };
    check("AR", inv.first, "sales invoice");
    EXPECT_EQ(conn->query("SELECT iRAmount_f FROM AR_cancel1 WHERE cVouchID = ?", {inv.first}).at(0, 0).toMoney(), money("430"));
    conn->exec("UPDATE SaleBillVouch SET bReturnFlag = 1 WHERE cSBVCode = ?", {inv.first});
    check("AR", inv.first, "return");
    EXPECT_EQ(conn->query("SELECT iRAmount_f FROM AR_cancel1 WHERE cVouchID = ?", {inv.first}).at(0, 0).toMoney(), money("-430"));
    check("AP", p.first, "purchase invoice");
    EXPECT_EQ(conn->query("SELECT iRAmount_f FROM AP_cancel1 WHERE cVouchID = ?", {p.first}).at(0, 0).toMoney(), money("105"));
    check("AP", w.first, "outsourcing invoice");
}
