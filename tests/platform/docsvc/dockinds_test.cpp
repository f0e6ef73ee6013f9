// The table of document kinds: every look-up the callers make of it, and
// every table and column it names present in the account schema.
#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "support/TestDatabase.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Asks the document-kind look-ups for known answers, then tries the table's own names on a
// database. The first three tests open no database: they look up a family or a row by code, a
// sales kind by voucher type and an invoice kind by name and side, and compare the results with
// literal values. The last one walks docKinds() and builds from each row's names a SELECT that
// returns no rows. The tests share no state, so their order does not matter.
TEST(DocKinds, EveryCodeHasOneRowAndItsFamily)
{
    // No family is an expected answer too: 07, 25, the empty code, ZZ and 9F must give nullopt.
    struct Case { const char* type; std::optional<DocFamily> family; };
    const Case cases[] = {
        {"R0", DocFamily::OtherDocument},      {"P9", DocFamily::OtherDocument},
        {"26", DocFamily::SalesInvoice},       {"29", DocFamily::SalesInvoice},
        {"01", DocFamily::PurchaseInvoice},    {"06", DocFamily::PurchaseInvoice},
        {"11", DocFamily::OutsourcingInvoice}, {"13", DocFamily::OutsourcingInvoice},
        {"48", DocFamily::ReceiptPayment},     {"49", DocFamily::ReceiptPayment},
        {"50", DocFamily::Note},               {"TP", DocFamily::Note},
        {"60", DocFamily::ContractSettlement}, {"07", std::nullopt},
        {"25", std::nullopt},                  {"", std::nullopt},
        {"ZZ", std::nullopt},                  {"9F", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(familyOf(QString::fromLatin1(c.type)), c.family);
    }
    QSet<QString> codes;
    for (const DocKind& k : docKinds()) {
        // Looked up before it is inserted, because the set would take a second row with the same
        // code without a word.
        EXPECT_FALSE(codes.contains(k.code)) << qPrintable(k.code);
        codes.insert(k.code);
    }
}

TEST(DocKinds, CardsOfEachKind)
{
    struct Case { const char* type; const char* window; const char* card; const char* opening; };
    const Case cases[] = {
        {"R1", "frmVouchLr", "AR04", "AR04"}, {"P0", "frmVouchLr", "AR04", "AR04"},
        {"26", "frmBill", "07", "BS02"},      {"27", "frmBill", "13", "BS01"},
        {"28", "frmBill", "15", "BS01"},      {"29", "frmBill", "14", "BS01"},
        {"01", "frmBillPur", "25", "BP02"},   {"02", "frmBillPur", "2501", "BP01"},
        {"03", "frmBillPur", "2502", "BP01"}, {"05", "frmBillPur", "2501", "BP01"},
        {"11", "frmBillPur", "OM04", "BP02"}, {"12", "frmBillPur", "OM03", "BP01"},
        {"13", "frmBillPur", "OM10", "BP01"}, {"48", "frmCloseLr", "AR_R", "AR_R"},
        {"49", "frmCloseLr", "AR_P", "AR_P"}, {"51", "", "AR03", "AR03"},
        {"60", "", "AR60", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const DocKind* k = docKind(QString::fromLatin1(c.type));
        // docKind() answers an unknown code with null, so the test stops here before the row is
        // read.
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->card.window, QString::fromLatin1(c.window));
        // Payables kinds are asked with "AR" as well: P0 must then give AR04.
        EXPECT_EQ(k->card.number(QStringLiteral("AR")), QString::fromLatin1(c.card));
        // An empty opening card in the table means it is not compared; only type 60 has one.
        if (*c.opening) EXPECT_EQ(k->card.openingNumber(QStringLiteral("AR")), QString::fromLatin1(c.opening));
    }
}

TEST(DocKinds, ServiceKindsAndNamesGoBothWays)
{
    // The sales cards' voucher types: blue even, red odd, each one kind.
    struct Sale { int voucherType; const char* type; bool blue; };
    for (const Sale& c : {Sale{0, "26", true}, Sale{1, "26", false}, Sale{2, "27", true}, Sale{3, "27", false},
                          Sale{5, "29", true}, Sale{6, "29", false}, Sale{7, "28", true}, Sale{8, "28", false}}) {
        SCOPED_TRACE(c.voucherType);
        // Starts as the opposite of the expected colour, so a look-up that finds the row but
        // leaves the flag unwritten fails.
        bool blue = !c.blue;
        const DocKind* k = kindOfSalesVoucherType(c.voucherType, &blue);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->code, QString::fromLatin1(c.type));
        EXPECT_EQ(blue, c.blue);
        // The way back: type 5 gave 29 and blue, so the blue voucher type of 29 must be 5; type 6
        // gave red, so its red one must be 6.
        EXPECT_EQ(c.blue ? k->blueVoucherType : k->redVoucherType, c.voucherType);
    }
    // 4 is the gap between 3 and 5, and 9 lies just past the last type, 8.
    EXPECT_EQ(kindOfSalesVoucherType(4), nullptr);
    EXPECT_EQ(kindOfSalesVoucherType(9), nullptr);

    struct Name { const char* name; Side side; const char* type; };
    // The side decides only where a name exists on both: 专用发票 is 26 for AR and 01 for AP, while
    // 运费发票 asked for AR still gives 03.
    for (const Name& c : {Name{"专用发票", Side::AR, "26"}, Name{"专用发票", Side::AP, "01"},
                          Name{"普通发票", Side::AP, "02"}, Name{"运费发票", Side::AR, "03"},
                          Name{"其他票据", Side::AP, "06"}, Name{"销售日报", Side::AP, "29"},
                          Name{"委外运费发票", Side::AP, "13"}}) {
        SCOPED_TRACE(c.name);
        const DocKind* k = invoiceKindOfName(QString::fromUtf8(c.name), c.side);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->code, QString::fromLatin1(c.type));
    }
    // A receipt's name is no invoice name, so it finds nothing.
    EXPECT_EQ(invoiceKindOfName(QStringLiteral("收款单"), Side::AR), nullptr);

    EXPECT_EQ(ownReceiptType(Side::AR), QStringLiteral("48"));
    EXPECT_EQ(ownReceiptType(Side::AP), QStringLiteral("49"));
    EXPECT_EQ(otherReceiptType(QStringLiteral("48")), QStringLiteral("49"));
    // The lists are compared in order, so the codes must come out in this sequence too.
    EXPECT_EQ(typeCodes({DocFamily::SalesInvoice}), (QStringList{"26", "27", "28", "29"}));
    EXPECT_EQ(typeCodes({DocFamily::OutsourcingInvoice, DocFamily::ReceiptPayment}),
              (QStringList{"11", "12", "13", "48", "49"}));
}

// Every table and column a row names is in the schema, so a statement
// built from the table cannot name what is not there.
TEST(DocKinds, NamedColumnsExistInTheSchema)
{
    TestDatabase account(SchemaKind::Account);
    const std::unique_ptr<Db> db = account.connect();
    for (const DocKind& k : docKinds()) {
        // A kind without a head table has nothing to select from.
        if (!k.head) continue;
        SCOPED_TRACE(k.code.toStdString());
        const QStringList headColumns{k.headKey, k.typeColumn, k.numberColumn, k.versionColumn, k.checkerColumn,
                                      k.sideColumn, k.redColumn, k.currencyColumn, k.payCodeColumn, k.dateColumn,
                                      k.dueColumn, k.partnerColumn, k.departmentColumn, k.personColumn};
        QStringList named;
        // A column the kind does not have is an empty name; left in, it would put a bare comma
        // into the SELECT and break it.
        for (const QString& c : headColumns)
            if (!c.isEmpty()) named << c;
        // The database must resolve each name to run this, though the condition lets no row
        // through.
        EXPECT_NO_THROW(db->query(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0")
                                      .arg(named.join(QStringLiteral(", ")), k.headTableName())));
        QStringList lineColumns{k.headKey, k.lineKey};
        // Open amounts sit on the lines or on the head, depending on the kind; here they join the
        // line columns, and the head case has its own query below.
        if (k.open.level == OpenLevel::Line) {
            lineColumns << k.open.amount << k.open.amountF << k.open.open << k.open.openF;
            if (k.open.inDate) lineColumns << QStringLiteral("dInDate");
        }
        if (k.lines && k.family != DocFamily::OtherDocument)
            EXPECT_NO_THROW(db->query(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0")
                                          .arg(lineColumns.join(QStringLiteral(", ")), k.lineTableName())));
        if (k.open.level == OpenLevel::Head)
            EXPECT_NO_THROW(db->query(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE 1 = 0")
                                          .arg(k.open.amount, k.open.amountF, k.open.open, k.open.openF,
                                               k.headTableName())));
    }
}

}  // namespace
