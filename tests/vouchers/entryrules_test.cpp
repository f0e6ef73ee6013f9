// The rules every entry builder shares: which builder a business code goes
// to, the edit switches, the currency rule, the project item, the product
// and note accounts of the settings, and the run's reader that looks each
// of them up once.
#include "VoucherKit.h"

#include "vouchers/EntryBuilding.h"
#include "vouchers/EntryLookups.h"
#include "vouchers/EntryRules.h"

using namespace arap;
using namespace arap::test;

namespace {

// Checks the shared entry rules against a small database that holds two inventories and a set of
// basic accounts. GoogleTest builds the fixture anew for each test, so these rows are written
// before each test body runs. The tests then add or change rows, make a session with of(), and
// hand it to the rule functions directly or through an EntryLookups reader. A reader keeps what it
// has read, so rows have to be in place before the reader first looks them up.
class EntryRulesTest : public VoucherFixture {
protected:
    EntryRulesTest()
    {
        // Inventory I001 of class 0102, I002 without class.
        conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"cInvCCode", "0102"}, {"cInvStd", "Y2-90"}});
        conn->insertRow("Inventory", {{"cInvCode", "I002"}, {"cInvName", "杂件"}});
        // Rows 11, 12 and 13 carry only a receivables account and rows 21 and 22 only a payables
        // account, so a lookup on the wrong side shows up as an empty code. Rows 06 and 07 carry
        // one for each side.
        basic("11", "6001", "");
        basic("12", "222101", "");
        basic("13", "600102", "");
        basic("21", "", "1402");
        basic("22", "", "222102");
        basic("06", "1121", "2201");
        basic("07", "112102", "220102");
    }

    // This is an UPDATE, so the row has to exist in Ap_InputCode already; for an unknown cNum it
    // changes nothing and reports nothing.
    void basic(const char* row, const char* ar, const char* ap)
    {
        conn->exec("UPDATE Ap_InputCode SET cArCode = ?, cApCode = ? WHERE cNum = ?",
                   {QString::fromUtf8(ar), QString::fromUtf8(ap), QString::fromUtf8(row)});
    }
    void product(int tag, const char* key, const char* side, const char* a, const char* b, const char* c)
    {
        // An empty text is stored as NULL, so the cases of the product accounts that leave a code
        // empty test a NULL column and not an empty string.
        auto nullable = [](const char* t) { return *t ? SqlValue(QString::fromUtf8(t)) : SqlValue(kNull); };
        conn->insertRow("Ap_InvCode", {{"itag", tag}, {"cKeyCode", key}, {"cFlag", side}, {"cInpCode1", nullable(a)},
                                       {"cInpCode2", nullable(b)}, {"cInpCode3", nullable(c)}});
    }

    // The option chooses the Ap_InvCode rows for product accounts: 1 goes by the inventory's class
    // (itag 1), 2 by the inventory code itself (itag 2).
    Session of(Side side, int saPuKmRefer = 1) const
    {
        Session x = session(side);
        x.sysInfo = info;
        x.SaPuKMRefer = saPuKmRefer;
        return x;
    }

    // The bars keep empty codes visible: "1402|222102|" has no third account, while "||" has none
    // at all.
    static QString text(const ProductAccounts& a) { return a.first + QLatin1Char('|') + a.second + QLatin1Char('|') + a.third; }
};

TEST_F(EntryRulesTest, EachBusinessCodeGoesToItsBuilder)
{
    // The None rows at the end include near misses of real codes, such as 07 beside 06, 14 beside
    // 13 and 9O beside 9N, so a rule widened to a range of codes would fail here.
    const std::vector<std::pair<const char*, EntryKind>> cases = {
        {"26", EntryKind::SalesInvoice},        {"27", EntryKind::SalesInvoice},
        {"28", EntryKind::SalesInvoice},        {"29", EntryKind::SalesInvoice},
        {"01", EntryKind::PurchaseInvoice},     {"06", EntryKind::PurchaseInvoice},
        {"11", EntryKind::PurchaseInvoice},     {"13", EntryKind::PurchaseInvoice},
        {"60", EntryKind::ContractSettlement},  {"R0", EntryKind::Document},
        {"P9", EntryKind::Document},            {"48", EntryKind::ReceiptPayment},
        {"49", EntryKind::ReceiptPayment},      {"9P", EntryKind::WriteOff},
        {"TP", EntryKind::NoteReturn},          {"9A", EntryKind::NoteOperation},
        {"9E", EntryKind::NoteOperation},       {"9F", EntryKind::BadDebtProvision},
        {"9G", EntryKind::BadDebtOccurrence},   {"9H", EntryKind::BadDebtRecovery},
        {"9I", EntryKind::Transfer},            {"9L", EntryKind::Transfer},
        {"9M", EntryKind::ExchangeDifference},  {"XJ", EntryKind::CashSettlement},
        {"BZ", EntryKind::Merge},               {"9N", EntryKind::RedOffset},
        {"50", EntryKind::None},                {"51", EntryKind::None},
        {"", EntryKind::None},                  {"9O", EntryKind::None},
        {"07", EntryKind::None},                {"14", EntryKind::None},
        {"ZZ", EntryKind::None},
    };
    for (const auto& [code, kind] : cases)
        EXPECT_EQ(int(EntryKindOf(QString::fromUtf8(code))), int(kind)) << code;
}

TEST_F(EntryRulesTest, CodesWithoutBuilderGiveNoEntryAndGoOn)
{
    // Notes and unknown codes for good; the others until their builders
    // are there.
    const Session x = of(Side::AR);
    EntryBuilder builder;
    // Having a kind is not enough to give an entry: 60, BZ and 9N map to a kind in the test above,
    // yet they are expected to yield nothing here. A code has to leave this list once its builder
    // writes entries.
    for (const char* code : {"50", "51", "", "ZZ", "60", "R0", "P0", "48", "49", "9P", "TP", "9A", "9E", "9F", "9G", "9H",
                             "9I", "9L", "9M", "XJ", "BZ", "9N"}) {
        clsZD r;
        r.cProcStyle = QString::fromUtf8(code);
        // The identifying fields are filled, so an empty result cannot come from a blank record.
        r.cCancelNo = QStringLiteral("1");
        r.cVouchID = QStringLiteral("1");
        r.cPH = QStringLiteral("1");
        clsFLList out;
        // Success together with an empty list is the contract: the caller can tell "nothing to
        // write" from a failure and carry on with the next record.
        EXPECT_TRUE(builder(x, r, out)) << code;
        EXPECT_EQ(out.count(), 0) << code;
    }
}

TEST_F(EntryRulesTest, EditSwitchesByKindAndSelector)
{
    // Expected (amount editable, code control) for the selectors "AR",
    // "JS", "KZ" and "" in turn; "own" is the session's system id, "free"
    // "! AR AP #", "notOwn" "! <id> #".
    struct Case {
        const char* code;
        // The position in this array is the position in selectors below; the two have to be kept
        // in the same order.
        const char* expected[4];
    };
    const std::vector<Case> cases = {
        {"26", {"bound", "free", "free", "free"}},   {"01", {"bound", "free", "free", "free"}},
        {"11", {"bound", "free", "free", "free"}},   {"R0", {"bound", "notOwn", "notOwn", "notOwn"}},
        {"P0", {"bound", "notOwn", "notOwn", "notOwn"}}, {"60", {"bound", "notOwn", "notOwn", "notOwn"}},
        {"48", {"free", "free", "bound", "bound"}},  {"49", {"free", "free", "bound", "bound"}},
        {"9P", {"bound", "bound", "free", "bound"}}, {"9A", {"bound", "bound", "free", "bound"}},
        {"XJ", {"bound", "bound", "free", "bound"}},
    };
    const char* selectors[4] = {"AR", "JS", "KZ", ""};
    for (Side side : {Side::AR, Side::AP}) {
        const Session x = of(side);
        const QString own = x.sysId();
        for (const Case& c : cases)
            for (int i = 0; i < 4; ++i) {
                EditFlags f;
                // Both switches start as true although false is expected, so a call that left them
                // untouched would fail below.
                f.bvouchmoneyhold = true;  // every call sets all ten
                f.bCusSupInput = true;
                GetEditFlags(x, QString::fromUtf8(c.code), QString::fromUtf8(selectors[i]), f);
                const QString want = QString::fromUtf8(c.expected[i]);
                // Turns the short word into the control text. With "AR" as own id, code 26 gives
                // "AR" for selector "AR" and "! AR AP #" for "JS", while R0 with "JS" gives "! AR
                // #".
                const QString control = want == QLatin1String("bound") ? own
                                        : want == QLatin1String("free") ? QStringLiteral("! AR AP #")
                                                                        : QStringLiteral("! ") + own + QStringLiteral(" #");
                const auto where = QStringLiteral("%1 %2 '%3'").arg(own, QString::fromUtf8(c.code), QString::fromUtf8(selectors[i]));
                EXPECT_EQ(f.ccodecontrol, control) << where;
                // The amount is locked exactly when the account is bound to the session's own
                // system; both other control texts leave it editable.
                EXPECT_EQ(f.bvalueedit, want != QLatin1String("bound")) << where;
                EXPECT_TRUE(f.bvouchedit && f.bvouchAddordele && f.bcodeedit && f.bDeptedit && f.bItemedit) << where;
                EXPECT_FALSE(f.bvouchmoneyhold || f.bPCSedit || f.bCusSupInput) << where;

                clsFL e;
                // The partner switch is not copied from the flags: f.bPCSedit is false in each
                // case, yet the entry gets true when the control text is "! AR AP #". It is worked
                // out from ccodecontrol while the flags are applied.
                ApplyEditFlags(e, f);
                EXPECT_EQ(e.ccodecontrol, control);
                EXPECT_EQ(e.bvalueedit, f.bvalueedit);
                // Partner and person are free only beside both sides' accounts.
                EXPECT_EQ(e.bPCSedit, control == QLatin1String("! AR AP #")) << where;
            }
    }
}

TEST_F(EntryRulesTest, CurrencyRuleAndPartnerSide)
{
    const Session x = of(Side::AR);
    // For 人民币 the given rate 1.5 is dropped and 0 comes back. An empty currency name does not
    // count as that currency and keeps its rate.
    EXPECT_EQ(EntryRate(x, QStringLiteral("人民币"), 1.5), 0.0);
    EXPECT_EQ(EntryRate(x, QString(), 1.5), 1.5);
    EXPECT_EQ(EntryRate(x, QStringLiteral("美元"), 7.1), 7.1);

    clsFL ar, ap;
    // The side comes from the text passed in, not from a session; the id of the other side stays
    // empty.
    SetPartner(ar, QStringLiteral("AR"), QStringLiteral("C001"));
    SetPartner(ap, QStringLiteral("AP"), QStringLiteral("V001"));
    EXPECT_EQ(ar.ccus_id + QLatin1Char('/') + ar.csup_id, QStringLiteral("C001/"));
    EXPECT_EQ(ap.ccus_id + QLatin1Char('/') + ap.csup_id, QStringLiteral("/V001"));

    clsFL e;
    SetDebit(e, money("10"), money("2"), 3);
    // Setting the credit side clears the debit amounts and quantity set just before, so an entry
    // has one side only. Negative amounts stay where they are put: -4 remains a credit of -4 and
    // does not turn into a debit of 4.
    SetCredit(e, money("-4"), money("-1"), 5);
    // The expected text is three zeros joined without a separator: "0.00", "0.00" and "0".
    EXPECT_EQ(e.md.toString(2) + e.md_f.toString(2) + QString::number(e.nd_s), QStringLiteral("0.000.000"));
    EXPECT_EQ(e.mc.toString(2) + QLatin1Char('/') + e.mc_f.toString(2) + QLatin1Char('/') + QString::number(e.nc_s),
              QStringLiteral("-4.00/-1.00/5"));
}

TEST_F(EntryRulesTest, ProjectItemOfTheAccountAndTheRow)
{
    struct Case {
        // The expected value is item class and item id joined by a slash. The account's class wins
        // over the row's; the row's class counts only when the account has none.
        const char *accountClass, *rowClass, *rowCode, *inventory, *expected;
    };
    const std::vector<Case> cases = {
        {"ch", "97", "X1", "I001", "ch/I001"},  // inventory as item, not mapped
        {"ch", "", "", "I001", "ch/I001"},
        {"", "97", "X1", "I001", "97/X1"},      // the row's own class
        {"00", "97", "X1", "I001", "00/X1"},    // no mapper: code unchanged
        {"00", "", "X1", "I001", "00/X1"},
        {"97", "97", "X1", "I001", "97/X1"},
        {"", "", "", "", "/"},
    };
    for (const Case& c : cases) {
        clsFL e;
        // The account code is the same in each case, so the results differ only through the four
        // arguments.
        e.cCode = QStringLiteral("6001");
        SetEntryItem(e, QString::fromUtf8(c.accountClass), QString::fromUtf8(c.rowClass), QString::fromUtf8(c.rowCode),
                     QString::fromUtf8(c.inventory));
        EXPECT_EQ(e.cItem_Class + QLatin1Char('/') + e.citem_id, QString::fromUtf8(c.expected))
            << c.accountClass << " " << c.rowClass;
    }
}

TEST_F(EntryRulesTest, ProductAccountsByClassPrefixInventoryAndBasicAccounts)
{
    struct Case {
        const char* name;
        Side side;
        int option;
        // Each tuple is one Ap_InvCode row: itag, key, side and the three account codes, in the
        // argument order of product().
        std::vector<std::tuple<int, const char*, const char*, const char*, const char*, const char*>> rows;
        const char* inventory;
        const char* withoutBasic;  // GetInvKmCode
        const char* withBasic;     // GetInvKmCodes
    };
    // I001 has class 0102. In the second case the row 0102 gives 6021, then 01 fills the two empty
    // codes with 2211 and 6012, but its 6011 does not replace 6021. All three are then filled, so
    // the row 0 adds nothing. Payables stop once the first two codes are there, which is why the x
    // of row 01 is not taken even as third code. Where basic accounts step in, they fill just the
    // gaps: 6031|| becomes 6031|222101|600102.
    const std::vector<Case> cases = {
        {"class without row, prefix with one", Side::AR, 1, {{1, "01", "AR", "6011", "2211", "6012"}}, "I001",
         "6011|2211|6012", "6011|2211|6012"},
        {"a shorter prefix fills only empty codes", Side::AR, 1,
         {{1, "0102", "AR", "6021", "", ""}, {1, "01", "AR", "6011", "2211", "6012"}, {1, "0", "AR", "x", "x", "x"}}, "I001",
         "6021|2211|6012", "6021|2211|6012"},
        {"receivables go on for the return account", Side::AR, 1,
         {{1, "0102", "AR", "6021", "2221", ""}, {1, "010", "AR", "", "", "6013"}}, "I001", "6021|2221|6013",
         "6021|2221|6013"},
        {"payables are complete without return account", Side::AP, 1,
         {{1, "0102", "AP", "1403", "2223", ""}, {1, "01", "AP", "x", "x", "x"}}, "I001", "1403|2223|", "1403|2223|"},
        {"the other side's rows do not count", Side::AR, 1, {{1, "0102", "AP", "1403", "2223", "x"}}, "I001", "||",
         "6001|222101|600102"},
        {"option 2 reads the inventory's row", Side::AR, 2,
         {{2, "I001", "AR", "6031", "", ""}, {1, "0102", "AR", "6021", "2221", "6023"}}, "I001", "6031||",
         "6031|222101|600102"},
        {"option 2 without row", Side::AP, 2, {{1, "0102", "AP", "1403", "2223", ""}}, "I001", "||", "1402|222102|"},
        {"inventory without class", Side::AR, 1, {{1, "0102", "AR", "6021", "2221", "6023"}}, "I002", "||",
         "6001|222101|600102"},
        {"unknown inventory", Side::AP, 1, {}, "NONE", "||", "1402|222102|"},
    };
    for (const Case& c : cases) {
        // Rows left from the case before would take part in the prefix search, so the table is
        // emptied first.
        conn->exec("DELETE FROM Ap_InvCode");
        for (const auto& [tag, key, side, a, b, third] : c.rows) product(tag, key, side, a, b, third);
        // The reader is made per case and after the inserts; one shared by the cases would answer
        // from what it read earlier.
        EntryLookups k(of(c.side, c.option));
        ProductAccounts without, with;
        without.third = QStringLiteral("stale");  // both start from empty codes
        GetInvKmCode(k, QString::fromUtf8(c.inventory), without);
        GetInvKmCodes(k, QString::fromUtf8(c.inventory), with);
        EXPECT_EQ(text(without), QString::fromUtf8(c.withoutBasic)) << c.name;
        EXPECT_EQ(text(with), QString::fromUtf8(c.withBasic)) << c.name;
    }
}

TEST_F(EntryRulesTest, NoteAccountsOfBothSides)
{
    for (Side side : {Side::AR, Side::AP}) {
        EntryLookups k(of(side));
        const bool ap = side == Side::AP;
        // Type 50 reads row 06 and type 51 row 07; the session's side then picks the column, so
        // the same row gives 1121 for receivables and 2201 for payables.
        EXPECT_EQ(GetInputKm(k, QStringLiteral("50")), ap ? QStringLiteral("2201") : QStringLiteral("1121"));
        EXPECT_EQ(GetInputKm(k, QStringLiteral("51")), ap ? QStringLiteral("220102") : QStringLiteral("112102"));
        // The older lookup gave row "07" for any other type.
        EXPECT_EQ(GetInputKm(k, QStringLiteral("52")), QString());
        EXPECT_EQ(GetInputKm(k, QStringLiteral("9A")), QString());
    }
    conn->exec("DELETE FROM Ap_InputCode WHERE cNum = '07'");
    // A new reader is needed after the delete. A missing row gives an empty account and not an
    // error.
    EntryLookups k(of(Side::AR));
    EXPECT_EQ(GetInputKm(k, QStringLiteral("51")), QString());
}

TEST_F(EntryRulesTest, HeaderFieldsAndUserDefinedItems)
{
    clsZD r;
    r.cProcStyle = QStringLiteral("26");
    r.cCancelNo = QStringLiteral("JZ26XS01");
    r.cVouchID = QStringLiteral("XS01");
    r.cPH = QStringLiteral("7");
    r.cPzlb = QStringLiteral("记");
    r.cProcSign = QStringLiteral("SA");
    // The batch number 7 lands in two fields, as the number coutno_id and as the text cProcNo. The
    // business code 26 likewise fills both coutbillsign and cProcStyle.
    const clsFL e = NewEntry(r);
    EXPECT_EQ(QStringList({e.coutsign, QString::number(e.coutno_id), e.coutbillsign, e.coutid, e.cSign,
                           QString::number(e.idoc), e.cProcNo, e.cProcStyle, e.cCancelNo})
                  .join(QLatin1Char(',')),
              QStringLiteral("SA,7,26,XS01,记,1,7,26,JZ26XS01"));

    // The column names differ in case on purpose of the check: cdefine1, CDEFINE5 and cDefine16
    // are all found and go to slots 0, 4 and 15, one below their number. The NULL of CDEFINE5
    // becomes an empty text and the number 2.5 the text "2.5".
    const RecordSet row({QStringLiteral("cdefine1"), QStringLiteral("CDEFINE5"), QStringLiteral("cDefine16"),
                         QStringLiteral("other")},
                        {{QStringLiteral("甲"), QVariant(), 2.5, QStringLiteral("x")}});
    clsFL d;
    d.cDefine[1] = QStringLiteral("stale");
    CopyDefines(d, row);
    // The "?" stands in for a slot without a value, so the test can tell an unset slot from one
    // that holds an empty text.
    EXPECT_EQ(d.cDefine[0].value_or(QStringLiteral("?")), QStringLiteral("甲"));
    EXPECT_EQ(d.cDefine[4].value_or(QStringLiteral("?")), QString());
    EXPECT_EQ(d.cDefine[15].value_or(QStringLiteral("?")), QStringLiteral("2.5"));
    // A column the row does not have gives an empty text too.
    EXPECT_EQ(d.cDefine[1].value_or(QStringLiteral("?")), QString());
}

TEST_F(EntryRulesTest, TheRunsReaderLooksEachThingUpOnce)
{
    conn->insertRow("Ap_CtrlCode", {{"itag", 2}, {"cKeyCode", "C001"}, {"cFlag", "AR"}, {"cCtrlCode", "1123"}});
    conn->exec("UPDATE AccInformation SET cValue = '2' WHERE cSysID = 'AR' AND cName = 'CtlKMRefer'");
    conn->exec("UPDATE code SET cass_item = '00' WHERE ccode = '1123'");
    product(1, "01", "AR", "6011", "2211", "6012");
    EntryLookups k(of(Side::AR));
    // The round also asks for things that do not exist, such as the account of C002 and the class
    // of NONE, so that empty answers have to be remembered as well.
    auto everything = [&] {
        QStringList out;
        out << k.PartnerAccount(QStringLiteral("C001"), QString()) << k.PartnerAccount(QStringLiteral("C002"), QString())
            << k.AccountAttribute(QStringLiteral("1123"), 9) << k.AccountAttribute(QStringLiteral("1122"), 12)
            << k.KmCodeToProperty(QStringLiteral("1123"), 19) << k.AccountAttribute(QStringLiteral("1123"), 3)
            << k.InputCode(QStringLiteral("11")) << k.InvClass(QStringLiteral("I001")) << k.InvStd(QStringLiteral("I001"))
            << k.InvClass(QStringLiteral("NONE"));
        ProductAccounts p;
        GetInvKmCodes(k, QStringLiteral("I001"), p);
        out << text(p);
        return out.join(QLatin1Char(','));
    };
    // The count is taken after the setup statements, so the difference covers only the reader's
    // own statements.
    const qint64 before = conn->statementCounts().runs;
    const QString first = everything();
    const qint64 firstRuns = conn->statementCounts().runs - before;
    // The values stand in the order asked. The second, sixth and tenth are empty: no control row
    // for C002, nothing in attribute 3 of account 1123, and no inventory NONE.
    EXPECT_EQ(first, QStringLiteral("1123,,00,AR,00,,6001,0102,Y2-90,,6011|2211|6012"));
    EXPECT_EQ(everything(), first);
    // The difference still starts from the first round, so equality means that the second round
    // ran no statement at all.
    EXPECT_EQ(conn->statementCounts().runs - before, firstRuns) << "the second round read again";

    // A change after the reader read is not seen in the run; the next run
    // sees it.
    conn->exec("UPDATE Inventory SET cInvStd = 'Y3' WHERE cInvCode = 'I001'");
    EXPECT_EQ(k.InvStd(QStringLiteral("I001")), QStringLiteral("Y2-90"));
    EntryBuilder builder;
    // This builder makes its reader after the update, so it reads Y3 while k still answers with
    // the old value.
    EXPECT_EQ(builder.lookups(of(Side::AR)).InvStd(QStringLiteral("I001")), QStringLiteral("Y3"));
    // One builder keeps its reader for the session's side; another side
    // gets its own.
    EntryLookups* ar = &builder.lookups(of(Side::AR));
    // of() returns a new session object each time, so the same address shows that the reader is
    // reused by side and not by session object.
    EXPECT_EQ(&builder.lookups(of(Side::AR)), ar);
    EXPECT_TRUE(builder.lookups(of(Side::AP)).session().isAp());
}

TEST_F(EntryRulesTest, ADatabaseErrorLeavesTheLookup)
{
    conn->exec("DROP TABLE Ap_InvCode");
    EntryLookups k(of(Side::AR));
    ProductAccounts p;
    // The failed query has to reach the caller as an Error. Treating it as "no row found" would
    // quietly put the basic accounts, such as 6001, into the entry.
    EXPECT_THROW(GetInvKmCodes(k, QStringLiteral("I001"), p), Error);
}

}  // namespace
