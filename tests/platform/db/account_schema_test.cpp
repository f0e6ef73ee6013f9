// A fresh account database: the archive, settings and general-ledger tables
// with their keys, the account-set options of both sides and the document
// and processing types.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Migrations.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using namespace arap;

namespace {

// Checks what a newly created account database holds before any business data is entered. SetUp
// creates a database and a connection for each test, so rows inserted by one test do not reach
// another. The tests work through plain SQL on Db, mostly by walking a table of cases: some probe
// tables and columns, some insert rows to try column types and keys, and the rest compare the
// seeded types, options and month flags with expected values. A new seed row or a changed default
// has to be matched in these case tables.
class AccountSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account = std::make_unique<test::TestDatabase>(SchemaKind::Account);
        db = account->connect();
    }

    // Looks an option up by system and name, the way the cases below identify it, and returns its
    // text. The first row is taken, which is enough because the pair is a key, as
    // KeysRefuseDuplicates shows.
    QString option(const QString& sysId, const QString& name)
    {
        RecordSet rs = db->query(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = ? AND cName = ?"),
                                 {sysId, name});
        // The marker keeps an absent option apart from one that is present with an empty value.
        // RemoteID is seeded empty, so returning an empty string here would let a missing row pass
        // for it.
        if (rs.eof()) return QStringLiteral("<missing>");
        return rs[QStringLiteral("cValue")].toString();
    }

    // Declared before db on purpose of order: members are destroyed in reverse, so the connection
    // closes before the database it belongs to goes away.
    std::unique_ptr<test::TestDatabase> account;
    std::unique_ptr<Db> db;
};

// Each table with the columns the other parts read by name: a missing
// table or a misspelt column makes the select fail.
TEST_F(AccountSchemaTest, EveryArchiveSettingAndLedgerTableIsThere)
{
    struct Case {
        const char* table;
        // A ready-made select list that is pasted into the query as it stands, so a column added
        // here is checked without further code.
        const char* columns;
    };
    const Case cases[] = {
        {"Customer", "cCusCode, cCusName, cCusAbbName, cCCCode, cDCCode, cCusDepart, cCusPPerson, cCusPayCond, "
                     "cCusCreGrade, iCusCreLine, iCusCreDate, cCusHeadCode, cRelVendor, dEndDate, iid, cCusOType, "
                     "iofferRate, cCusDefine1, cCusDefine11, cCusDefine13, cCusDefine16"},
        {"Vendor", "cVenCode, cVenName, cVenAbbName, cVCCode, cDCCode, cVenDepart, cVenPPerson, cVenPayCond, "
                   "iVenCreGrade, iVenCreLine, iVenCreDate, cVenHeadCode, cRelCustomer, dEndDate, iid, bVenTax, "
                   "cBarCode, cVenDefine3, cVenDefine16"},
        {"CustomerClass", "cCCCode, cCCName, iCCGrade, bCCEnd"},
        {"VendorClass", "cVCCode, cVCName, iVCGrade, bVCEnd"},
        {"DistrictClass", "cDCCode, cDCName, iDCGrade, bDCEnd"},
        {"Department", "cDepCode, cDepName, iDepGrade, bDepEnd, cDepPerson, cDepProp, cDepPhone, cDepAddress, cDepMemo"},
        {"Person", "cPersonCode, cPersonName, cDepCode, cPersonProp"},
        {"Inventory", "cInvCode, cInvName, cInvAddCode, cInvStd, cInvCCode, dEDate, iInvSCost, iInvSPrice, bsale, "
                      "bfree1, bfree10"},
        {"InventoryClass", "cInvCCode, cInvCName, iInvCGrade, bInvCEnd"},
        {"fitem", "citem_class, citem_name, citem_text, crule, ctable, cClasstable"},
        {"fitemstructure", "citem_class, citem_sqr, cfield_name, ctext, imode, itype, ilength, iscale, blist, bsum, "
                           "bRef, bPrimaryKey, iSubItem, iDefine, iSource, cTableName, cFieldName"},
        {"foreigncurrency", "cexch_name, cexch_code, bcal, idec, nerror, iotherused"},
        {"exch", "cexch_name, iType, cdate, nflat"},
        {"SettleStyle", "cSSCode, cSSName, bSSFlag, iSSGrade, bSSEnd"},
        {"PayCondition", "cPayCode, cPayName, iPayCreDays, iPayFaDays1, iPayFaDays4, iPayFaRate1, iPayFaRate4, "
                         "cAccountPID"},
        {"AccountPeriod", "cAccountPID, cAccountPName, iDays"},
        {"Bank", "cBCode, cBName, cBAccount"},
        {"SaleType", "cSTCode, cSTName"},
        {"PurchaseType", "cPTCode, cPTName"},
        {"userdef", "cClass, cItem, CitemName"},
        {"UserDefine", "cID, cValue, cAlias"},
        {"AccInformation", "cSysID, cID, cName, cCaption, cValue"},
        {"Ap_VouchType", "cTypeCode, cTypeName, cTypeClass, cFlag, cSign"},
        {"code", "ccode, ccode_name, igrade, bend, cother, cexch_name, cmeasure, bperson, bcus, bsup, bdept, bitem, "
                 "cass_item, bproperty, bd_c, cclass, cclassany, cbook_type, chelp, cgather, cclass_engl, "
                 "cclassany_engl, ccode_engl, cbook_type_engl, br, be, bexchange, bcash, bbank, bused, bclose, "
                 "dbegin, dend, itrans, iotherused, bcDefine1, bcDefine10"},
        {"arap_Period", "iPeriod, dBegin, dEnd"},
        {"GL_mend", "iPeriod, bFlag_AR, bFlag_AP, bFlag_GL, bFlag_SA, bFlag_PU"},
        {"GL_bDigest", "cid, ctext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Reported separately from the select, so that a failure tells a missing table from a
        // missing column.
        EXPECT_TRUE(db->tableExists(QString::fromLatin1(c.table)));
        // The condition 1 = 0 returns no rows, yet the database still has to resolve the table and
        // every column name, which is all this check needs.
        EXPECT_NO_THROW(db->query(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0")
                                      .arg(QString::fromLatin1(c.columns), QString::fromLatin1(c.table))));
    }
}

TEST_F(AccountSchemaTest, AmountsHoldMoreThanThirtyTwoBitsAndRatesKeepFractions)
{
    // At 10,000 units to a whole, this is far above the 32-bit limit of about 2.1 billion. Even
    // the whole amount, 9 billion, would not fit.
    const Money line = Money::fromWhole(9'000'000'000LL);  // 9e13 units
    db->insertRow(QStringLiteral("Customer"), {{QStringLiteral("cCusCode"), "C1"},
                                               {QStringLiteral("iCusCreLine"), line},
                                               {QStringLiteral("iCusDisRate"), 2.5}});
    db->insertRow(QStringLiteral("exch"), {{QStringLiteral("cexch_name"), "美元"},
                                           {QStringLiteral("iType"), 2},
                                           {QStringLiteral("cdate"), "1"},
                                           {QStringLiteral("nflat"), 7.123456}});
    // No WHERE is needed: a fresh database has no customers, so the row inserted above is the only
    // one.
    RecordSet rs = db->query(QStringLiteral("SELECT iCusCreLine, iCusDisRate FROM Customer"));
    EXPECT_EQ(rs[QStringLiteral("iCusCreLine")].toMoney(), line);
    // An integer column would turn 2.5 into a whole number, and this comparison would fail.
    EXPECT_DOUBLE_EQ(rs[QStringLiteral("iCusDisRate")].toDouble(), 2.5);
    // The comparison allows only a few steps of double rounding. A single-precision column keeps
    // about seven digits and would miss 7.123456 by more than that.
    EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT nflat FROM exch")).toDouble(), 7.123456);
}

TEST_F(AccountSchemaTest, KeysRefuseDuplicates)
{
    struct Case {
        const char* name;
        QString table;
        ColumnValues row;
    };
    // One insert per case is enough, because the schema already seeds a row with the same key.
    // Other values may differ: the seeded ApHXStyle of AR is 2 and the row here says 3, so it is
    // the key that refuses it and not the equality of the whole row.
    const Case cases[] = {
        {"option of one system twice", QStringLiteral("AccInformation"),
         {{QStringLiteral("cSysID"), "AR"}, {QStringLiteral("cName"), "ApHXStyle"}, {QStringLiteral("cValue"), "3"}}},
        {"document type twice", QStringLiteral("Ap_VouchType"),
         {{QStringLiteral("cTypeCode"), "R0"}, {QStringLiteral("cTypeName"), "x"}}},
        {"period flags twice", QStringLiteral("GL_mend"), {{QStringLiteral("iPeriod"), 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refused insert must leave the connection usable, since the following cases and the
        // composite keys below go on with the same one.
        EXPECT_THROW(db->insertRow(c.table, c.row), DbError);
    }
    // Composite keys: the same rate day twice, the same item column twice.
    const ColumnValues rate{{QStringLiteral("cexch_name"), "美元"}, {QStringLiteral("iType"), 1},
                            {QStringLiteral("cdate"), "2026-01-05"}, {QStringLiteral("nflat"), 7.1}};
    // Nothing is seeded for these keys, so the first insert has to succeed and only the repeat is
    // refused. It stands outside any expectation; an exception here fails the test by itself.
    db->insertRow(QStringLiteral("exch"), rate);
    EXPECT_THROW(db->insertRow(QStringLiteral("exch"), rate), DbError);
    const ColumnValues col{{QStringLiteral("citem_class"), "01"}, {QStringLiteral("citem_sqr"), 1}};
    // The key is the item class together with the sequence number, so class 01 may have further
    // columns under other numbers.
    db->insertRow(QStringLiteral("fitemstructure"), col);
    EXPECT_THROW(db->insertRow(QStringLiteral("fitemstructure"), col), DbError);
    db->insertRow(QStringLiteral("Customer"), {{QStringLiteral("cCusCode"), "C1"}, {QStringLiteral("iid"), 1}});
    // The codes C1 and C2 differ and only iid repeats, which shows that iid is unique on its own
    // besides the customer code.
    EXPECT_THROW(db->insertRow(QStringLiteral("Customer"), {{QStringLiteral("cCusCode"), "C2"}, {QStringLiteral("iid"), 1}}),
                 DbError);
}

TEST_F(AccountSchemaTest, DocumentAndProcessingTypesAreSeededWithTheirNames)
{
    struct Case {
        const char* code;
        const char* name;
        const char* typeClass;  // "" = none
        // Letters of the sides that use the type: R for receivables, P for payables, RP for both.
        // The text must match cFlag exactly, including the order of the letters.
        const char* sides;
    };
    // The code identifies a type, the name does not: 01 and 26 share one name, as do 02 and 27,
    // each pair split between the two sides. A new type must keep its name unique within a side,
    // or a lookup by name becomes ambiguous.
    const Case cases[] = {
        {"01", "专用发票", "1", "P"},        {"02", "普通发票", "1", "P"},
        {"03", "运费发票", "1", "P"},        {"04", "废旧物资收购凭证", "1", "P"},
        {"05", "农副产品收购凭证", "1", "P"}, {"06", "其他收据", "1", "P"},
        {"11", "委外专用发票", "1", "P"},    {"12", "委外普通发票", "1", "P"},
        {"13", "委外运费发票", "1", "P"},    {"26", "专用发票", "1", "R"},
        {"27", "普通发票", "1", "R"},        {"28", "销售调拨单", "1", "R"},
        {"29", "销售日报", "1", "R"},        {"48", "收款单", "3", "RP"},
        {"49", "付款单", "3", "RP"},         {"50", "银行承兑汇票", "", "RP"},
        {"51", "商业承兑汇票", "", "RP"},    {"60", "合同结算单", "4", "RP"},
        {"R0", "应收单", "2", "R"},          {"P0", "应付单", "2", "P"},
        {"9A", "票据结算", "", "RP"},        {"9B", "票据计息", "", "RP"},
        {"9C", "票据转出", "", "RP"},        {"9D", "票据贴现", "", "RP"},
        {"9E", "票据背书", "", "RP"},        {"9F", "计提坏账", "", "R"},
        {"9G", "坏账发生", "", "R"},         {"9H", "坏账收回", "", "R"},
        {"9I", "应收冲应付", "", "RP"},      {"9J", "应付冲应收", "", "RP"},
        {"9K", "预收冲应收", "", "R"},       {"9L", "预付冲应付", "", "P"},
        {"9M", "汇兑损益", "", "RP"},        {"9N", "红票对冲", "", "RP"},
        {"9O", "现金折扣", "", "RP"},        {"9P", "核销", "", "RP"},
        {"9Q", "汇率差异", "", "RP"},        {"TP", "票据退回", "", "RP"},
        {"XJ", "现结", "", "RP"},            {"BZ", "并账", "", "RP"},
        {"ZZ", "代垫费用", "", "R"},
    };
    // The loop only proves that the listed types exist. Comparing the count with the length of the
    // list also catches a seeded type that is not listed.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Ap_VouchType")).toInt(), int(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        RecordSet rs = db->query(QStringLiteral("SELECT cTypeName, cTypeClass, cFlag, cSign FROM Ap_VouchType "
                                                "WHERE cTypeCode = ?"),
                                 {QString::fromLatin1(c.code)});
        // Fatal, because the fields below cannot be read when the code has no row.
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs[QStringLiteral("cTypeName")].toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(rs[QStringLiteral("cTypeClass")].toString(), QString::fromLatin1(c.typeClass));
        // A type without a class must hold NULL and not an empty text. The string comparison above
        // cannot tell the two apart, since both read as "".
        EXPECT_EQ(rs[QStringLiteral("cTypeClass")].isNull(), *c.typeClass == '\0');
        EXPECT_EQ(rs[QStringLiteral("cFlag")].toString(), QString::fromLatin1(c.sides));
        EXPECT_TRUE(rs[QStringLiteral("cSign")].isNull());
    }
    // A side's name lookup finds one code: "专用发票" is 26 on AR and 01 on AP.
    for (const char* side : {"R", "P"}) {
        SCOPED_TRACE(side);
        // The pattern becomes %R% or %P%, so a type flagged RP is found from either side. The name
        // alone would match both 01 and 26.
        RecordSet rs = db->query(QStringLiteral("SELECT cTypeCode FROM Ap_VouchType WHERE cTypeName = ? AND cFlag LIKE ?"),
                                 {QStringLiteral("专用发票"), QStringLiteral("%%1%").arg(QLatin1String(side))});
        // Exactly one row is required, because a reader taking the first of several would get a
        // code that depends on row order.
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs[QStringLiteral("cTypeCode")].toString(), QLatin1String(*side == 'R' ? "26" : "01"));
    }
}

// Every module option of both sides: check boxes "True"/"False", choices
// and numbers as digits, texts as named.
TEST_F(AccountSchemaTest, ModuleOptionsOfBothSidesHaveDefaults)
{
    // The form an option's value must have. Most defaults are checked only for this form; the few
    // whose exact value matters are compared after the loop.
    enum class Kind { Check, Number, Text };
    struct Case {
        const char* ar;
        // The payables name is given separately because it can differ from the receivables one, as
        // with CustAuthCtrl and VendAuthCtrl.
        const char* ap;  // nullptr: receivables only
        Kind kind;
    };
    const Case cases[] = {
        {"ApHXStyle", "ApHXStyle", Kind::Number},
        {"CtlKMRefer", "CtlKMRefer", Kind::Number},
        {"SaPuKMRefer", "SaPuKMRefer", Kind::Number},
        {"MakeShtFs", "MakeShtFs", Kind::Number},
        {"CtlMakeShtFs", "CtlMakeShtFs", Kind::Number},
        {"ExchStyle", "ExchStyle", Kind::Number},
        {"RegDateRefer", "RegDateRefer", Kind::Number},
        {"BadAccStyle", "BadAccStyle", Kind::Number},
        {"ExpenseType", nullptr, Kind::Text},
        {"SysAppStyle", "SysAppStyle", Kind::Number},
        {"DispCurAgio", "DispCurAgio", Kind::Check},
        {"IsRemote", "IsRemote", Kind::Check},
        {"RemoteID", "RemoteID", Kind::Text},
        {"AllZDMonthEnd", "AllZDMonthEnd", Kind::Check},
        {"UniteDiffDirection", "UniteDiffDirection", Kind::Check},
        {"HXNeedZd", "HXNeedZd", Kind::Check},
        {"YscysNeedZd", "YscysNeedZd", Kind::Check},
        {"RedStrikeNeedZd", "RedStrikeNeedZd", Kind::Check},
        {"CustAuthCtrl", "VendAuthCtrl", Kind::Check},
        {"DeptAuthCtrl", "DeptAuthCtrl", Kind::Check},
        {"DispInfoONBill", "DispInfoONBill", Kind::Check},
        {"CreditCtrl", "CreditCtrl", Kind::Check},
        {"AlertType", "AlertType", Kind::Number},
        {"AlertDays", "AlertDays", Kind::Number},
        {"CreditAlertRefer", "CreditAlertRefer", Kind::Number},
        {"CreditRate", "CreditRate", Kind::Number},
        {"bCheckRegister", "bCheckRegister", Kind::Check},
        {"bChangTaxRate", "bControlTax", Kind::Check},
        {"cTaxBanlance", "iSingleTax", Kind::Number},
        {"cTotalTaxBan", "iSumTax", Kind::Number},
    };
    // Accepts digits with an optional decimal part, such as 2 or 0.5. A sign, an empty value and
    // the <missing> marker do not match, so an absent number option fails here too.
    static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)?$"));
    for (const Case& c : cases) {
        // Each case is checked once per side, under the name that side uses.
        for (const auto& [sysId, name] : {std::pair{"AR", c.ar}, std::pair{"AP", c.ap}}) {
            // A null name marks an option that payables do not have. It is skipped before the name
            // is turned into text for the trace and the lookup.
            if (!name) continue;
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(sysId), QLatin1String(name)).toStdString());
            const QString v = option(QLatin1String(sysId), QLatin1String(name));
            switch (c.kind) {
            case Kind::Check:
                // The spelling is compared exactly, so "true" or "1" would fail, and so would the
                // marker of an absent option.
                EXPECT_TRUE(v == QLatin1String("True") || v == QLatin1String("False")) << v.toStdString();
                break;
            case Kind::Number:
                EXPECT_TRUE(number.match(v).hasMatch()) << v.toStdString();
                break;
            case Kind::Text:
                // A text option may be empty, as RemoteID is, so only its presence is required.
                EXPECT_NE(v, QLatin1String("<missing>"));
                break;
            }
        }
    }
    // Side-specific names do not leak to the other side.
    EXPECT_EQ(option(QStringLiteral("AP"), QStringLiteral("ExpenseType")), QLatin1String("<missing>"));
    EXPECT_EQ(option(QStringLiteral("AR"), QStringLiteral("VendAuthCtrl")), QLatin1String("<missing>"));
    EXPECT_EQ(option(QStringLiteral("AP"), QStringLiteral("CustAuthCtrl")), QLatin1String("<missing>"));
    // Defaults that other code relies on: verification by document, detailed
    // model, no remote site (numbers carry no site prefix), expense type R0.
    EXPECT_EQ(option(QStringLiteral("AR"), QStringLiteral("ApHXStyle")), QLatin1String("2"));
    EXPECT_EQ(option(QStringLiteral("AP"), QStringLiteral("SysAppStyle")), QLatin1String("0"));
    // An empty result means that the row exists with an empty value; an absent row would give the
    // marker and fail.
    EXPECT_EQ(option(QStringLiteral("AR"), QStringLiteral("RemoteID")), QString());
    EXPECT_EQ(option(QStringLiteral("AR"), QStringLiteral("ExpenseType")), QLatin1String("R0"));
}

TEST_F(AccountSchemaTest, AccountSetRowsAndStartDatesAreReadByTheirIds)
{
    struct Case {
        const char* sysId;
        // The id is unique only within its system: 00 is used by GL, SA, PU and CM alike. System
        // and id therefore belong together in a lookup.
        const char* id;
        const char* name;
        const char* value;
    };
    // The start dates at the end are seeded empty, so a reader has to expect a row that is present
    // but holds no date yet.
    const Case cases[] = {
        {"AA", "19", "iStrsQuanDecDgt", "2"}, {"AA", "20", "iStrsPriDecDgt", "2"},
        {"AA", "21", "iBillPrice", "2"},       {"AA", "42", "iNumDecDgt", "2"},
        {"AA", "43", "iExchRateDecDgt", "4"},  {"AA", "48", "iRateDecDgt", "2"},
        {"AA", "23", "bFixedExch", "True"},    {"AA", "24", "iCtlStlCust", "False"},
        {"AA", "25", "iCtlStlProvid", "False"}, {"AA", "01", "cBaseExch", "人民币"},
        {"AA", "02", "cGradeLevel", "4222"},   {"AA", "03", "cCustClass", "22"},
        {"AA", "04", "cProvClass", "22"},      {"AA", "05", "cAreaClass", "22"},
        {"AA", "06", "cDepLevel", "22"},       {"AA", "07", "cSettleLevel", "12"},
        {"AR", "11", "dARStartDate", ""},      {"AP", "09", "dAPStartDate", ""},
        {"GL", "00", "dGLStartDate", ""},      {"SA", "00", "dSAStartDate", ""},
        {"PU", "00", "dPUStartDate", ""},      {"CM", "00", "dCMStartDate", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asking for system, id and name at once proves that they belong to the same row. A name
        // seeded under another id gives no row and fails the count.
        RecordSet rs = db->query(QStringLiteral("SELECT cValue, cCaption FROM AccInformation "
                                                "WHERE cSysID = ? AND cID = ? AND cName = ?"),
                                 {QLatin1String(c.sysId), QLatin1String(c.id), QLatin1String(c.name)});
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs[QStringLiteral("cValue")].toString(), QString::fromUtf8(c.value));
        EXPECT_FALSE(rs[QStringLiteral("cCaption")].toString().isEmpty());
    }
    // Readers that go by id alone (the other side's verification level, the
    // rate basis) must find exactly one row.
    RecordSet dup = db->query(QStringLiteral("SELECT cSysID, cID FROM AccInformation GROUP BY cSysID, cID "
                                             "HAVING count(*) > 1"));
    // The query returns a row only for a pair that occurs more than once, so reaching the end at
    // once means there is none. The fields in the message are read only when the check fails, when
    // there is a row to read.
    EXPECT_TRUE(dup.eof()) << dup[QStringLiteral("cSysID")].toString().toStdString() << " "
                           << dup[QStringLiteral("cID")].toString().toStdString();
    // Read without the name, as a reader going by id alone would do it; the uniqueness just
    // checked makes the single value reliable.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AP' AND cID = '01'")).toString(),
              QLatin1String("2"));
}

TEST_F(AccountSchemaTest, MonthFlagsStartOpenAndTheCalendarIsLeftToTheAccountSet)
{
    RecordSet rs = db->query(QStringLiteral("SELECT iPeriod, bFlag_AR, bFlag_AP, bFlag_GL, bFlag_SA, bFlag_PU "
                                            "FROM GL_mend ORDER BY iPeriod"));
    ASSERT_EQ(rs.recordCount(), 12);
    // p counts along with the ordered rows, so the periods must run from 1 without gaps. Rows 1,
    // 2, 4 would fail at the third, where p is 3.
    for (int p = 1; !rs.eof(); rs.moveNext(), ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(rs[QStringLiteral("iPeriod")].toInt(), p);
        // Each module closes a month by its own flag, so all five are checked for every period.
        for (const char* col : {"bFlag_AR", "bFlag_AP", "bFlag_GL", "bFlag_SA", "bFlag_PU"})
            EXPECT_EQ(rs[QLatin1String(col)].toInt(), 0) << col;
    }
    // The period calendar and the table code start empty, unlike the month flags: their rows
    // depend on the account set and must be supplied before anything reads them.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM arap_Period")).toInt(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM code")).toInt(), 0);
}

}  // namespace
