// The summary of voucher entries (the items selected per voucher-making
// type, their values, the byte cut and the fallback) and the code-remark
// columns filled from the entry, the archives and the source documents.
#include "../posting/ProcessingKit.h"

#include "platform/db/Db.h"
#include "platform/suite/ItemClass.h"
#include "platform/text/ByteText.h"
#include "vouchers/Digest.h"
#include "vouchers/EntryLookups.h"

#include <optional>

using namespace arap;
using namespace arap::test;

namespace {

// One row per id under the single column cId. The rows stand in list order, which is the order
// MakeDigest joins its pieces in, and an empty list gives a set with the column but no rows.
RecordSet items(const QStringList& ids)
{
    QList<QVariantList> rows;
    for (const QString& id : ids) rows << QVariantList{id};
    return RecordSet(QStringList{QStringLiteral("cId")}, rows);
}

// Shared ground for the summary tests: a baseline entry, a one-call summary, the item selection as
// a plain list and the statement counter.
class DigestTest : public ProcessingFixture {
protected:
    // Department, person and note number stay unset here on purpose of the tests below: items that
    // read them contribute nothing until a case fills them in.
    static clsFL invoiceEntry()
    {
        clsFL e;
        e.coutbillsign = QStringLiteral("26");
        e.coutid = QStringLiteral("0000000001");
        e.cProcStyle = QStringLiteral("26");
        e.ccus_id = QStringLiteral("C001");
        e.cDigest = QStringLiteral("销售");
        e.doutdate = QDate(2025, 3, 10);
        e.cCode = QStringLiteral("1122");
        return e;
    }

    // Session, lookups and reads are built anew for each call, each from the one before it, so
    // nothing read for one case can answer the next. Tests that count statements build these
    // objects themselves and keep them across calls.
    QString digest(const clsFL& e, const QStringList& ids, Side side = Side::AR)
    {
        const Session x = session(side);
        EntryLookups lookups(x);
        DigestReads reads(lookups);
        return MakeDigest(e, items(ids), reads);
    }

    // The counter runs on over the connection's life, so a test takes a value first and compares
    // differences.
    qint64 runs() const { return conn->statementCounts().runs; }

    // Returns the first column in the order GetDigSet delivers it, so comparing the list checks
    // the order as well as the choice of items.
    QStringList selected(Side side, const QString& type)
    {
        const RecordSet r = GetDigSet(session(side), type);
        QStringList out;
        for (int i = 0; i < r.recordCount(); ++i) out << r.at(i, 0).toString();
        return out;
    }
};

TEST_F(DigestTest, SelectedItemsByTypeAndSide)
{
    // The two lists differ only in the last item, the customer's short name on receivables and the
    // vendor's on payables.
    const QStringList firstAr{"cdigest", "coutbillsign", "coutid", "cCusAbbName"};
    const QStringList firstAp{"cdigest", "coutbillsign", "coutid", "cVenAbbName"};
    struct Case {
        Side side;
        const char* type;
        QStringList expected;
    };
    // An empty list is expected in two situations: HZ asked on payables, where it has no items,
    // and a type that selects nothing, such as HP, 9P or the empty text.
    const std::vector<Case> cases{
        {Side::AR, "SA", firstAr}, {Side::AP, "PU", firstAp}, {Side::AR, "HZ", firstAr},
        {Side::AR, "JT", firstAr}, {Side::AP, "HZ", {}},      {Side::AR, "HT", firstAr},
        {Side::AR, "HP", {}},      {Side::AR, "9P", {}},      {Side::AR, "", {}},
    };
    // The side is printed behind the type because HZ occurs twice, once for each side, and the
    // type alone would not tell which one failed.
    for (const Case& c : cases) EXPECT_EQ(selected(c.side, c.type), c.expected) << c.type << int(c.side);

    // Every type offers the same 33 items, contract settlements also the
    // contract's; bad debts only on receivables.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_DigSet WHERE cFlag = 'AR' AND iZdType = 0"), 33);
    // 40 is the common 33 plus seven items of the contract.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_DigSet WHERE cFlag = 'AP' AND iZdType = 10"), 40);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_DigSet WHERE cFlag = 'AP' AND iZdType = 8"), 0);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT iZdType) FROM Ap_DigSet WHERE cFlag = 'AR'"), 11);

    // The order is the stored position, the marks the stored ones.
    conn->exec("UPDATE Ap_DigSet SET Id = 0 WHERE cFlag = 'AR' AND iZdType = 0 AND cId = 'coutid'");
    conn->exec("UPDATE Ap_DigSet SET bSelect = 0 WHERE cFlag = 'AR' AND iZdType = 0 AND cId = 'cdigest'");
    // Position 0 puts coutid ahead of the rest, and without its mark cdigest drops out, so the
    // four default items become these three.
    EXPECT_EQ(selected(Side::AR, "SA"), (QStringList{"coutid", "coutbillsign", "cCusAbbName"}));
    EXPECT_EQ(selected(Side::AR, "AR"), firstAr) << "another type keeps its own";
}

TEST_F(DigestTest, ItemValuesAndFallback)
{
    // Changes a fresh copy of the baseline, so a case differs from it only in what its lambda
    // sets.
    auto with = [](std::function<void(clsFL&)> change) {
        clsFL e = invoiceEntry();
        change(e);
        return e;
    };
    // n counts from 1 like the item names while the array counts from 0: define(5, "0") writes
    // cDefine[4], which the item cDefine5 reads.
    auto define = [&](int n, const char* value) {
        return with([=](clsFL& e) { e.cDefine[size_t(n - 1)] = QString::fromUtf8(value); });
    };
    // With the customer cleared and a vendor set, the customer items have to be answered from the
    // vendor, as the cases below expect.
    const clsFL vendorOnly = with([](clsFL& e) {
        e.ccus_id.clear();
        e.csup_id = QStringLiteral("V001");
    });
    const clsFL full = with([](clsFL& e) {
        e.cdept_id = QStringLiteral("01");
        e.cPerson_id = QStringLiteral("P01");
        e.cname = QStringLiteral("李销售");
        e.cn_id = QStringLiteral("ZP-7");
    });
    struct Case {
        const char* name;
        clsFL entry;
        QStringList ids;
        const char* expected;
    };
    // Pieces are joined with "_", and an item without a value adds neither text nor separator. If
    // no item contributes, the name of cProcStyle stands in, here 专用发票 for 26. A document type
    // without a known name is different: it adds an empty piece, so ZX with number 0000000001
    // gives "_0000000001". Zero numbers, text that is no number and zero dates count as no value
    // for the user-defined items.
    const std::vector<Case> cases{
        {"no item: the business code's name", invoiceEntry(), {}, "专用发票"},
        {"nothing contributes: the same", invoiceEntry(), {"cn_id", "cdept_id", "cDepName", "cItemName", "nonsense"}, "专用发票"},
        {"type, number, customer", invoiceEntry(), {"coutbillsign", "coutid", "cCusName"}, "专用发票_0000000001_华东机电"},
        {"ids without case", invoiceEntry(), {"COUTID", "ccusabbname", "CDIGEST"}, "0000000001_华东_销售"},
        {"date dotted", invoiceEntry(), {"doutdate"}, "2025.03.10"},
        {"customer items of a vendor entry", vendorOnly, {"ccus_id", "cCusName", "cCusAbbName"}, "V001_宝山钢材_宝钢"},
        {"vendor items of a customer entry", invoiceEntry(), {"csup_id", "cVenName", "cVenAbbName"}, "C001_华东机电_华东"},
        {"department, person, note", full, {"cdept_id", "cDepName", "cPersonCode", "cname", "cn_id"},
         "01_销售部_P01_李销售_ZP-7"},
        {"unknown document type: empty then _", with([](clsFL& e) { e.coutbillsign = "ZX"; }), {"coutbillsign", "coutid"},
         "_0000000001"},
        // A receivables-against-payables voucher on AR carries the vendor's
        // purchase invoice, a type receivables do not have.
        {"the other ledger's type by the entry's vendor", with([](clsFL& e) {
             // Both changes matter: the type 01 is named only when the entry has a vendor and no
             // customer. With the customer left in place, a later case with the same 01 gets an
             // empty name.
             e.ccus_id.clear();
             e.csup_id = QStringLiteral("V001");
             e.coutbillsign = QStringLiteral("01");
         }),
         {"coutbillsign", "coutid"}, "专用发票_0000000001"},
        {"a type both sides have keeps this side's name", with([](clsFL& e) {
             // 48 is known on both sides, and the session here is receivables, so its own name 收款单
             // wins although the entry carries a vendor.
             e.ccus_id.clear();
             e.csup_id = QStringLiteral("V001");
             e.coutbillsign = QStringLiteral("48");
         }),
         {"coutbillsign"}, "收款单"},
        {"the other ledger's type needs the partner", with([](clsFL& e) { e.coutbillsign = QStringLiteral("01"); }),
         {"coutbillsign", "coutid"}, "_0000000001"},
        {"define 5 zero", define(5, "0"), {"cDefine5"}, "专用发票"},
        {"define 5 number", define(5, "12.5"), {"cDefine5"}, "12.5"},
        {"define 7 not a number", define(7, "abc"), {"cDefine7"}, "专用发票"},
        {"define 4 date", define(4, "2025-03-10"), {"cDefine4"}, "2025.03.10"},
        {"define 6 zero date", define(6, "0.00.00"), {"cDefine6"}, "专用发票"},
        {"define 12 text", define(12, "批次A"), {"cDefine12"}, "批次A"},
        {"contract items outside 60", invoiceEntry(), {"cContractID", "cContractName"}, "专用发票"},
    };
    // digest() is called without a side, so the whole table runs on receivables.
    for (const Case& c : cases) EXPECT_EQ(digest(c.entry, c.ids), QString::fromUtf8(c.expected)) << c.name;

    // The fallback names the type of this side's code.
    clsFL payment = invoiceEntry();
    // Only cProcStyle changes and coutbillsign stays 26, which shows that the fallback is taken
    // from the business code and not from the document type.
    payment.cProcStyle = QStringLiteral("49");
    EXPECT_EQ(digest(payment, {}, Side::AP), "付款单");
}

TEST_F(DigestTest, CutTo60BytesKeepsWholeCharacters)
{
    struct Case {
        QString text;
        int bytes;
    };
    // 58 single-byte letters put the cut right at the next character: a 中 directly behind them
    // fills bytes 59 and 60, while one more letter pushes it to bytes 60 and 61.
    const QString a58(58, QLatin1Char('a'));
    // LenByte counts a Chinese character as two bytes. A character that would be split is dropped
    // whole, so 59 letters and 中, 61 bytes, shrink to 59 and not to 60. The last case is 140 bytes
    // long and keeps 30 characters.
    const std::vector<Case> cases{
        {a58 + "中", 60},                          // exactly 60 stays
        {a58 + "a中", 59},                         // 61: the 60th byte begins 中
        {a58 + "中b", 60},                         // 61: the 60th byte ends 中
        {QString(70, QChar(0x4E2D)), 60},          // all double-byte
    };
    for (const Case& c : cases) {
        clsFL e = invoiceEntry();
        e.cDigest = c.text;
        // With cdigest as the only item the summary is the text itself, without separators that
        // would add to the length.
        const QString d = digest(e, {"cdigest"});
        EXPECT_EQ(LenByte(d), c.bytes) << c.text;
        // The length alone would also be right for altered text; the prefix check shows that the
        // cut only removes characters from the end.
        EXPECT_TRUE(c.text.startsWith(d)) << c.text;
    }
}

TEST_F(DigestTest, ContractItemsReadTheViewOncePerEntry)
{
    const QString number = contractSettlement({"100", "50"});
    conn->exec("UPDATE arap_Contract SET dSignDate = ? WHERE strContractID = 'HT-1'", {QDate(2025, 1, 5)});
    clsFL e = invoiceEntry();
    // The contract items are answered only for document type 60; the cases above with type 26 get
    // nothing from them.
    e.coutbillsign = QStringLiteral("60");
    e.coutid = number;
    const Session x = session(Side::AR);
    EntryLookups lookups(x);
    DigestReads reads(lookups);
    // Five ids give four pieces, because the last one repeats the first in lower case and adds
    // nothing. The signing date comes out with dashes, unlike the dotted doutdate.
    const RecordSet ids = items({"cContractID", "cContractName", "dSignDate", "cContractTypeName", "ccontractid"});
    // Taken after the contract is set up and the objects are built, so that only the statements of
    // MakeDigest are counted.
    const qint64 before = runs();
    EXPECT_EQ(MakeDigest(e, ids, reads), "HT-1_整机合同_2025-01-05_销售");
    // One statement answers the contract items together; reading per item would raise this with
    // each id in the list.
    EXPECT_EQ(runs() - before, 1);
    EXPECT_EQ(MakeDigest(e, ids, reads), "HT-1_整机合同_2025-01-05_销售");
    EXPECT_EQ(runs() - before, 2) << "each entry reads its own";

    e.coutid = QStringLiteral("none");
    // The text "none" is the document number from coutid. The contract item finds no row and
    // leaves not even a separator in front of it.
    EXPECT_EQ(MakeDigest(e, items({"cContractID", "coutid"}), reads), "none") << "no row: nothing";
}

class RemarkTest : public DigestTest {
protected:
    // Gives each archive value its own recognisable text, so a result tells where it was read: H11
    // is the invoice's head, L22 and L16 its line, R11 the receipt, CC1 and DC1 the customer, VC1
    // and DV1 the vendor.
    RemarkTest()
    {
        const auto [no, lines] = salesInvoice({100});
        invoice = no;
        // One amount makes one line, so front() exists and is the line that invoiceRow points at.
        line = lines.front();
        conn->insertRow("InventoryClass", {{"cInvCCode", "01"}, {"cInvCName", "电机类"}});
        conn->insertRow("Inventory", {{"cInvCode", "I900"}, {"cInvName", "伺服"}, {"cInvCCode", "01"}});
        conn->exec("UPDATE SaleBillVouch SET cSTCode = 'ST1', cPayCode = 'PC1', cDefine5 = 55, cDefine11 = 'H11' "
                   "WHERE cSBVCode = ?",
                   {invoice});
        conn->exec("UPDATE SaleBillVouchs SET cWhCode = 'WH1', cInvCode = 'I900', cDefine22 = 'L22', cDefine16 = 'L16' "
                   "WHERE AutoID = ?",
                   {line});
        conn->exec("UPDATE Customer SET cCCCode = 'CC1', cDCCode = 'DC1' WHERE cCusCode = 'C001'");
        conn->exec("UPDATE Vendor SET cVCCode = 'VC1', cDCCode = 'DV1' WHERE cVenCode = 'V001'");
        const GeneratedBill receipt = closeBill(Side::AR, QStringLiteral("48"), QStringLiteral("C001"), {{0, "80"}});
        receiptNo = receipt.cVouchID;
        // The stored settlement style is 3, while a test row can carry 2 in csettle, so the two
        // sources cannot be confused.
        conn->exec("UPDATE Ap_CloseBill SET cSSCode = '3', cNatBankAccount = '6222-01', cDefine11 = 'R11' "
                   "WHERE cVouchID = ? AND cFlag = 'AR'",
                   {receiptNo});
        AddItemClass(*conn, QStringLiteral("01"), QStringLiteral("工程"), QStringLiteral("2"));
        conn->insertRow("fitemss01", {{"citemcode", "X1"}, {"citemname", "一号工程"}, {"citemccode", "K1"}});
        // Only accounts listed here receive remarks. The rows below use 1122, and a test that
        // switches to 6001 gets none.
        conn->insertRow("gl_coderemarkitem", {{"ccode", "1122"}, {"remarkitem", "cCodeRemark01"}});
    }

    // coutid leads to the invoice's head and iBillno_id to its line; both are needed, as some
    // archives read one and some the other.
    clsFL invoiceRow() const
    {
        clsFL e = invoiceEntry();
        e.coutid = invoice;
        e.iBillno_id = QString::number(line);
        e.ccodecontrol = QStringLiteral("AR");
        return e;
    }
    // iBillno_id stays unset, and the archives that read an invoice line, such as inventory, yield
    // nothing for this row.
    clsFL receiptRow() const
    {
        clsFL e = invoiceEntry();
        e.coutbillsign = QStringLiteral("48");
        e.coutid = receiptNo;
        e.ccodecontrol = QStringLiteral("AR");
        return e;
    }

    // The first remark column of the row with its definition set to the
    // archive (and default).
    std::optional<QString> remark(const clsFL& row, const QString& archive, const QString& byDefault = QString())
    {
        // Archive and default are both overwritten, so a call without a default also removes the
        // one an earlier call left behind.
        conn->exec("UPDATE AutoSetFieldInf SET isDefined = 0, carchivename = ?, cfielddefault = ? "
                   "WHERE cfieldename = 'cCodeRemark01'",
                   {archive, byDefault});
        // The setup has to be read after the update above, otherwise the row would be filled by
        // the previous definition.
        const Session x = session(Side::AR);
        EntryLookups lookups(x);
        DigestReads reads(lookups);
        QHash<QString, QVariant> out;
        FillRemark(row, out, ReadCodeRemarkSetup(x), reads);
        // A missing key means that FillRemark wrote nothing. It is kept apart from an empty text,
        // which would be a written value.
        if (!out.contains(QStringLiteral("cCodeRemark01"))) return std::nullopt;
        return out.value(QStringLiteral("cCodeRemark01")).toString();
    }

    QString invoice;
    qint64 line = 0;
    QString receiptNo;
};

TEST_F(RemarkTest, EachArchiveName)
{
    clsFL project = invoiceRow();
    project.cItem_Class = QStringLiteral("01");
    project.citem_id = QStringLiteral("X1");
    // Item class "ch" stands for inventory items: the item's class then comes from the Inventory
    // row of I900, giving 01, and not from the project table, which gives K1 for X1.
    clsFL inventoryItem = invoiceRow();
    inventoryItem.cItem_Class = QStringLiteral("ch");
    inventoryItem.citem_id = QStringLiteral("I900");
    clsFL staff = invoiceRow();
    staff.cdept_id = QStringLiteral("01");
    staff.cPerson_id = QStringLiteral("P01");
    clsFL vendor = invoiceRow();
    vendor.ccus_id.clear();
    vendor.csup_id = QStringLiteral("V001");
    // csettle on the entry goes before the receipt's stored style, so 2 is expected here and 3 for
    // the plain receipt.
    clsFL settled = receiptRow();
    settled.csettle = QStringLiteral("2");
    clsFL other = invoiceRow();
    other.coutbillsign = QStringLiteral("R0");
    other.coutid = otherDoc(Side::AR, QStringLiteral("R0"), QStringLiteral("C001"), "30", true);
    conn->exec("UPDATE Ap_Vouch SET cPayCode = 'PC9', cDefine1 = 'O1' WHERE cVouchID = ?", {other.coutid});

    struct Case {
        const char* archive;
        clsFL row;
        std::optional<QString> expected;
    };
    // The number in a userdefinea name is not always that of the field: 05 reads cDefine5, but 26
    // reads cDefine1 and 36 reads cDefine11. The district follows whichever partner the row has,
    // DC1 for the customer and DV1 for the vendor.
    const std::vector<Case> cases{
        {"fitem", project, "01"},
        {"fitemss", project, "X1"},
        {"fitemssclass", project, "K1"},
        {"FitemssClass", inventoryItem, "01"},
        {"fitemssclass", invoiceRow(), std::nullopt},
        {"department", staff, "01"},
        {"person", staff, "P01"},
        {"person", invoiceRow(), std::nullopt},
        {"customer", invoiceRow(), "C001"},
        {"customerclass", invoiceRow(), "CC1"},
        {"vendor", vendor, "V001"},
        {"vendorclass", vendor, "VC1"},
        {"vendorclass", invoiceRow(), std::nullopt},
        {"districtclass", invoiceRow(), "DC1"},
        {"districtclass", vendor, "DV1"},
        {"inventory", invoiceRow(), "I900"},
        {"inventoryclass", invoiceRow(), "01"},
        {"inventory", receiptRow(), std::nullopt},
        {"saletype", invoiceRow(), "ST1"},
        {"purchasetype", invoiceRow(), std::nullopt},
        {"warehouse", invoiceRow(), "WH1"},
        {"settlestyle", receiptRow(), "3"},
        {"settlestyle", settled, "2"},
        {"settlestyle", invoiceRow(), std::nullopt},
        {"bank", receiptRow(), "6222-01"},
        {"paycondition", invoiceRow(), "PC1"},
        {"paycondition", other, "PC9"},
        {"paycondition", receiptRow(), std::nullopt},
        {"code", invoiceRow(), "1122"},
        {"userdefinea05", invoiceRow(), "55"},
        {"userdefinea36", invoiceRow(), "H11"},
        {"userdefinea36", receiptRow(), "R11"},
        {"userdefinea26", other, "O1"},
        {"userdefinea15", invoiceRow(), std::nullopt},
        {"userdefineb22", invoiceRow(), "L22"},
        {"userdefineb30", invoiceRow(), "L16"},
        {"userdefineb30", receiptRow(), std::nullopt},
        {"nonsense", invoiceRow(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(remark(c.row, QString::fromUtf8(c.archive)), c.expected) << c.archive;
}

TEST_F(RemarkTest, DefaultsOtherAccountsAndForeignColumns)
{
    // A default stands unless the archive gives a value.
    EXPECT_EQ(remark(invoiceRow(), "customer", "默认"), "C001");
    // The invoice row has no vendor, so the archive gives nothing and the default remains.
    EXPECT_EQ(remark(invoiceRow(), "vendor", "默认"), "默认");
    EXPECT_EQ(remark(receiptRow(), "settlestyle", "默认"), "3");

    // An account without remark items is left as it was.
    clsFL revenue = invoiceRow();
    revenue.cCode = QStringLiteral("6001");
    // Not even the default is written, since the account is checked before the definitions have
    // any effect.
    EXPECT_EQ(remark(revenue, "customer", "默认"), std::nullopt);

    // A receipt of the other side is not found under this side's flag.
    clsFL fromAp = receiptRow();
    // The receipt is stored under the flag AR. ccodecontrol decides which flag is searched, and a
    // value naming neither side alone falls back to the session's side.
    fromAp.ccodecontrol = QStringLiteral("AP");
    EXPECT_EQ(remark(fromAp, "settlestyle"), std::nullopt);
    fromAp.ccodecontrol = QStringLiteral("! AR AP #");
    EXPECT_EQ(remark(fromAp, "settlestyle"), "3") << "this side's flag";

    // Remark items and definitions naming other columns write nothing.
    conn->exec("UPDATE gl_coderemarkitem SET remarkitem = 'cCode'");
    EXPECT_EQ(remark(invoiceRow(), "customer", "默认"), std::nullopt);
    conn->exec("UPDATE gl_coderemarkitem SET remarkitem = 'ccoderemark01 '");
    EXPECT_EQ(remark(invoiceRow(), "customer"), "C001") << "the list's column, case and blanks aside";
    // The archive is set first because the next statement renames the row and it could no longer
    // be found as cCodeRemark02. Definition and remark item then agree on cCode, which still must
    // not be filled.
    conn->exec("UPDATE AutoSetFieldInf SET isDefined = 0, carchivename = 'customer' WHERE cfieldename = 'cCodeRemark02'");
    conn->exec("UPDATE AutoSetFieldInf SET cfieldename = 'cCode' WHERE cfieldename = 'cCodeRemark02'");
    conn->exec("UPDATE gl_coderemarkitem SET remarkitem = 'cCode'");
    const Session x = session(Side::AR);
    EntryLookups lookups(x);
    DigestReads reads(lookups);
    QHash<QString, QVariant> out;
    FillRemark(invoiceRow(), out, ReadCodeRemarkSetup(x), reads);
    // remark() looks only at cCodeRemark01, so the whole map is checked here to catch a value
    // written under another name.
    EXPECT_TRUE(out.isEmpty()) << out.keys().join(',').toStdString();
}

TEST_F(RemarkTest, ABatchReadsEachDocumentOnce)
{
    conn->exec("UPDATE AutoSetFieldInf SET isDefined = 0, carchivename = 'saletype' WHERE cfieldename = 'cCodeRemark01'");
    conn->exec("UPDATE AutoSetFieldInf SET isDefined = 0, carchivename = 'userdefinea05' WHERE cfieldename = 'cCodeRemark02'");
    conn->exec("UPDATE AutoSetFieldInf SET isDefined = 0, carchivename = 'inventory' WHERE cfieldename = 'cCodeRemark03'");
    conn->exec("UPDATE AutoSetFieldInf SET isDefined = 0, carchivename = 'inventoryclass' WHERE cfieldename = 'cCodeRemark04'");
    // cCodeRemark01 is missing from this list because the constructor has already attached it to
    // 1122.
    for (const char* c : {"cCodeRemark02", "cCodeRemark03", "cCodeRemark04"})
        conn->insertRow("gl_coderemarkitem", {{"ccode", "1122"}, {"remarkitem", c}});
    const Session x = session(Side::AR);
    const CodeRemarkSetup setup = ReadCodeRemarkSetup(x);
    EntryLookups lookups(x);
    DigestReads reads(lookups);
    // Counting starts after the setup is read, so its statements do not enter the expected number.
    const qint64 before = runs();
    QHash<QString, QVariant> out;
    FillRemark(invoiceRow(), out, setup, reads);
    EXPECT_EQ(out.value("cCodeRemark01").toString(), "ST1");
    EXPECT_EQ(out.value("cCodeRemark02").toString(), "55");
    EXPECT_EQ(out.value("cCodeRemark03").toString(), "I900");
    EXPECT_EQ(out.value("cCodeRemark04").toString(), "01");
    // Four columns cost three statements: sale type and user-defined item share the invoice head,
    // inventory reads the line, and the class reads the inventory row.
    EXPECT_EQ(runs() - before, 3) << "head, line and inventory once each";
    // Further entries of the same document cost nothing as long as the same reads object is used;
    // a new one for each entry would lose this.
    for (int i = 0; i < 5; ++i) FillRemark(invoiceRow(), out, setup, reads);
    EXPECT_EQ(runs() - before, 3);
}

}  // namespace
