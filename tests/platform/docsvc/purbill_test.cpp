// The purchase and outsourcing invoice service driven as its card drives
// it: the price history, a new card, field checks, save in a transaction,
// reload, delete, and paging within the move condition, on a small account
// set.
#include "PurBillFixture.h"
#include "platform/text/AmountText.h"

#include <functional>

namespace arap::test::purbilltest {
namespace {

// These tests use the invoice service as a card does: they fill a card, save it, and compare the
// database or a freshly loaded card with figures worked out by hand. They cover the price history,
// the round trip of each invoice family, line amounts, field checks, refused saves and paging.
// Each invoice is made through a service opened for its own kind, word and colour, and the key
// returned by the save leads to the later load or delete. Refusals come back as text, with an
// empty text for success.
TEST_F(PurBillTest, PriceHistoryListsTheTenNewestPricesOfTheVendorWithoutTax)
{
    // The code with the apostrophe is bound as a parameter, so it is stored exactly as written.
    conn->exec(QStringLiteral("INSERT INTO Inventory (cInvCode, cInvName, bsale) VALUES (?, '垫片', 1)"), {QStringLiteral("I'03")});
    InvoiceIn special;
    auto bo = service(special);
    // Saves an invoice of one line, quantity 1 at 17% tax, through a service of its own. The day
    // is padded to two digits, so day 3 gives 2024-02-03.
    const auto invoice = [&](const QString& word, const QString& vendor, const QString& inv, int day, const QString& cost) {
        InvoiceIn in;
        in.word = word;
        in.vendor = vendor;
        in.date = QStringLiteral("2024-02-%1").arg(day, 2, 10, QLatin1Char('0'));
        in.lines = {LineIn{inv, QStringLiteral("1"), cost, QStringLiteral("17")}};
        auto b = service(in);
        create(*b, in);
    };
    // Eleven special invoices at 101 ... 111, the newest an ordinary one at
    // 117 with tax; another vendor's and another inventory's newer still.
    for (int day = 1; day <= 11; ++day) invoice(QStringLiteral("appurz"), QStringLiteral("V001"), QStringLiteral("I001"), day, QString::number(100 + day));
    invoice(QStringLiteral("appurp"), QStringLiteral("V001"), QStringLiteral("I001"), 20, QStringLiteral("117"));
    // This invoice and the next two are newer than all those wanted. If the vendor or the
    // inventory were not compared, they would take the first places in the list.
    invoice(QStringLiteral("appurz"), QStringLiteral("V002"), QStringLiteral("I001"), 25, QStringLiteral("999"));
    invoice(QStringLiteral("appurz"), QStringLiteral("V001"), QStringLiteral("I002"), 26, QStringLiteral("888"));
    invoice(QStringLiteral("appurz"), QStringLiteral("V001"), QStringLiteral("I'03"), 27, QStringLiteral("5"));

    const RecordSet rows = bo->priceHistory(QStringLiteral("V001"), QStringLiteral("I001"));
    // Twelve invoices match the vendor and the inventory; the prices of 1 and 2 February, 101 and
    // 102, fall outside the ten.
    ASSERT_EQ(rows.recordCount(), 10);
    std::vector<double> prices;
    QStringList dates;
    for (int r = 0; r < rows.recordCount(); ++r) {
        prices.push_back(rows.at(r, QStringLiteral("原币单价")).toDouble());
        dates << rows.at(r, QStringLiteral("开票日期")).toString().left(10);
    }
    // The ordinary invoice's cost includes tax: 117 / 1.17 = 100.
    EXPECT_NEAR(prices.front(), 100.0, 1e-9) << "the ordinary invoice's price without its tax";
    // Row 1 is 11 February at 111 and row 9 is 3 February at 103, hence 112 - r.
    for (int r = 1; r < 10; ++r) EXPECT_NEAR(prices.at(r), 112.0 - r, 1e-9) << "special prices as stored, newest first";
    EXPECT_EQ(dates.front(), "2024-02-20");
    EXPECT_EQ(dates.back(), "2024-02-03");
    EXPECT_EQ(rows.at(0, QStringLiteral("供货单位")).toString(), conn->scalar(QStringLiteral("SELECT cVenName FROM Vendor WHERE cVenCode = 'V001'")).toString());
    EXPECT_EQ(rows.at(0, QStringLiteral("存货名称")).toString(), "电机");

    // Codes are values: an apostrophe is found as typed, a wildcard is only text.
    const RecordSet quoted = bo->priceHistory(QStringLiteral("V001"), QStringLiteral("I'03"));
    ASSERT_EQ(quoted.recordCount(), 1);
    EXPECT_NEAR(quoted.at(0, QStringLiteral("原币单价")).toDouble(), 5.0, 1e-9);
    // Read as a pattern, I% would match I001, I002 and I'03; compared as a value, it matches no
    // inventory.
    EXPECT_EQ(bo->priceHistory(QStringLiteral("V001"), QStringLiteral("I%")).recordCount(), 0);
    EXPECT_EQ(bo->priceHistory(QStringLiteral("V001' OR '1'='1"), QStringLiteral("I001")).recordCount(), 0);
}

// For each family the saved row is read straight from its table, then through a fresh load, and is
// deleted at the end. This catches a value that is right in the card but stored wrongly, or the
// other way round.
TEST_F(PurBillTest, EachFamilySavesReloadsAndDeletesWithoutTouchingTheLedger)
{
    struct Case {
        const char* name;
        InvoiceIn in;
        const char* table;
        const char* type;
        const char* typeName;
    };
    InvoiceIn special;
    InvoiceIn ordinaryRed;
    ordinaryRed.word = QStringLiteral("appurp");
    ordinaryRed.blue = false;
    // The word alone does not settle the type: the type name chosen here makes it 05, where 普通发票
    // under the same word is stored as 02.
    ordinaryRed.typeName = QStringLiteral("农副产品收购凭证");
    ordinaryRed.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-2")}};
    InvoiceIn outsourcing;
    // Kind 6 stores its invoices in the outsourcing tables, so the case names another table to
    // read.
    outsourcing.kind = 6;
    outsourcing.word = QStringLiteral("wwappurp");
    const std::vector<Case> cases{{"special", special, "PurBillVouch", "01", "专用发票"},
                                  {"red ordinary of type 05", ordinaryRed, "PurBillVouch", "05", "农副产品收购凭证"},
                                  {"outsourcing", outsourcing, "OM_PurBillVouch", "12", "委外普通发票"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bo = service(c.in);
        Card card = fill(*bo, c.in);
        QString key;
        ASSERT_EQ(save(*bo, card, false, key), QString());
        ASSERT_FALSE(key.isEmpty());
        // The table keeps the code, the rowsets the name.
        const RecordSet h = conn->query(QStringLiteral("SELECT * FROM %1 WHERE PBVID = ?").arg(QLatin1String(c.table)),
                                        {key.toLongLong()});
        ASSERT_EQ(h.recordCount(), 1);
        EXPECT_EQ(h[QStringLiteral("cPBVBillType")].toString(), c.type);
        // The flag is the reverse of the card's colour: 0 for blue, 1 for red.
        EXPECT_EQ(h[QStringLiteral("bNegative")].toInt(), c.in.blue ? 0 : 1);
        EXPECT_EQ(h[QStringLiteral("cUnitCode")].toString(), "V001");  // follows the vendor
        EXPECT_EQ(h[QStringLiteral("cSource")].toString(), "应付");
        EXPECT_EQ(h[QStringLiteral("cBusType")].toString(), "普通采购");
        EXPECT_EQ(h[QStringLiteral("bFirst")].toInt(), 0);
        // Read from the card that was saved, without a reload: the save writes the type name and
        // the new key back into it.
        EXPECT_EQ(card.value(QStringLiteral("cPBVBillType")), c.typeName);
        EXPECT_EQ(card.value(QStringLiteral("PBVID")), key);
        // Saving alone posts nothing; ledger rows come with the audit.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail"), 0);

        const Card again = load(*bo, key);
        EXPECT_EQ(again.value(QStringLiteral("cPBVCode")), h[QStringLiteral("cPBVCode")].toString());
        EXPECT_EQ(again.value(QStringLiteral("cVenAbbName")), "宝钢");
        EXPECT_EQ(again.lineCount(), c.in.lines.size());
        EXPECT_EQ(again.line(1, QStringLiteral("iTotal")).toDouble(), 0.0);

        EXPECT_EQ(remove(*bo, key), QString());
        EXPECT_EQ(head(*bo, key).recordCount(), 0);
        // Loading a deleted key gives a card without a key.
        EXPECT_EQ(load(*bo, key).value(QStringLiteral("PBVID")), QString());
    }
}

// Uses the same line, 2 x 100 at 17%, in every case, so that the differences come only from the
// word, the kind and the currency.
TEST_F(PurBillTest, LineAmountsAddUpWithCostWithoutTaxOnlyForSpecialKinds)
{
    struct Case {
        const char* name;
        QString word;
        int kind;
        QString currency;
        QString rate;
        const char* money;
        const char* tax;
        const char* localSum;
    };
    // 2 x 100 at 17%: without tax 200 + 34; with tax 234 = 200 + 34 as well
    // when the cost is 117.
    const std::vector<Case> cases{
        {"special", QStringLiteral("appurz"), 4, {}, {}, "200", "34", "234"},
        {"ordinary", QStringLiteral("appurp"), 4, {}, {}, "170.94", "29.06", "200"},
        {"outsourcing special", QStringLiteral("wwappurz"), 6, {}, {}, "200", "34", "234"},
        {"special in dollars", QStringLiteral("appurz"), 4, QStringLiteral("美元"), QStringLiteral("7.1"), "200", "34", "1661.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceIn in;
        in.word = c.word;
        in.kind = c.kind;
        in.currency = c.currency;
        in.rate = c.rate;
        in.lines = {LineIn{}};
        auto bo = service(in);
        const QString key = create(*bo, in);
        const Card card = load(*bo, key);
        // Both sides are read as amounts, so the number of decimals in the stored text does not
        // matter.
        EXPECT_EQ(readAmount(card.line(1, QStringLiteral("iOriMoney"))), readAmount(QString::fromLatin1(c.money)));
        EXPECT_EQ(readAmount(card.line(1, QStringLiteral("iOriTaxPrice"))), readAmount(QString::fromLatin1(c.tax)));
        // The two rounded parts must give the sum exactly, as 170.94 + 29.06 = 200 does; the tax
        // has to take up the rounding difference.
        EXPECT_EQ(*readAmount(card.line(1, QStringLiteral("iOriMoney"))) + *readAmount(card.line(1, QStringLiteral("iOriTaxPrice"))),
                  *readAmount(card.line(1, QStringLiteral("iOriSum"))));
        EXPECT_EQ(readAmount(card.line(1, QStringLiteral("iSum"))), readAmount(QString::fromLatin1(c.localSum)));
    }
}

// Each check changes the head or line document it is given and adds an R element for every value
// it derived. The steps build on each other: the line worked out by the quantity check becomes the
// body for the currency check.
TEST_F(PurBillTest, FieldChecksAnswerWhatTheyDeriveAsRElements)
{
    InvoiceIn in;
    in.lines = {LineIn{}};
    auto bo = service(in);
    Card c = fill(*bo, in);
    const auto changed = [](const QDomDocument& doc, const QString& name) {
        for (QDomElement r = doc.documentElement().firstChildElement(QStringLiteral("R")); !r.isNull();
             r = r.nextSiblingElement(QStringLiteral("R")))
            if (r.attribute(QStringLiteral("name")) == name) return r.attribute(QStringLiteral("value"));
        // Tells a field that the check did not answer apart from one that it answered with an
        // empty value.
        return QStringLiteral("<unchanged>");
    };

    // The vendor typed by name brings its code, names and the ledger partner.
    setField(c.head, purbill::headFields(), QStringLiteral("cVenCode"), QStringLiteral("江南电机"));
    // Emptied first, so the V002 expected below can only come from the check.
    setField(c.head, purbill::headFields(), QStringLiteral("cUnitCode"), QString());
    ASSERT_EQ(bo->HeadCheck(QStringLiteral("cvencode"), c.head, c.body), QString());
    EXPECT_EQ(changed(c.head, QStringLiteral("cUnitCode")), "V002");
    EXPECT_EQ(c.value(QStringLiteral("cVenAbbName")), "江南");
    setField(c.head, purbill::headFields(), QStringLiteral("cVenCode"), QStringLiteral("V999"));
    EXPECT_EQ(bo->HeadCheck(QStringLiteral("cvencode"), c.head, c.body), QStringLiteral("供应商[V999]不存在！"));

    // A line's quantity makes its amounts; a new currency its rate and the
    // lines' local amounts.
    QDomDocument row = makeRowset(purbill::bodyFields(), {rowsetValues(c.body).value(0)});
    QList<RowValues> one = rowsetValues(row);
    one[0].set(QStringLiteral("iPBVQuantity"), QStringLiteral("3"));
    row = makeRowset(purbill::bodyFields(), one);
    ASSERT_EQ(bo->BodyCheck(QStringLiteral("iPBVQuantity"), row, c.head, 1), QString());
    // 3 x 100 without tax is 300, and 17% on it makes 351.
    EXPECT_EQ(readAmount(changed(row, QStringLiteral("iOriSum"))), readAmount(QStringLiteral("351")));
    // The checked line becomes the card's only line, so the currency check has the sum of 351 to
    // convert.
    c.body = makeRowset(purbill::bodyFields(), {rowsetValues(row).value(0)});
    // The refused V999 is still in the head, so a known vendor is put back before the next head
    // check.
    setField(c.head, purbill::headFields(), QStringLiteral("cVenCode"), QStringLiteral("V001"));
    setField(c.head, purbill::headFields(), QStringLiteral("cExch_Name"), QStringLiteral("美元"));
    ASSERT_EQ(bo->HeadCheck(QStringLiteral("cexch_name"), c.head, c.body), QString());
    EXPECT_EQ(changed(c.head, QStringLiteral("cExchRate")).toDouble(), 7.1);
    // 351 x 7.1 = 2492.1, worked out by the check of the head's currency and not by a check of the
    // line.
    EXPECT_EQ(readAmount(c.line(1, QStringLiteral("iSum"))), readAmount(QStringLiteral("2492.1")));

    one[0].set(QStringLiteral("cInvCode"), QStringLiteral("X9"));
    row = makeRowset(purbill::bodyFields(), one);
    EXPECT_EQ(bo->BodyCheck(QStringLiteral("cInvCode"), row, c.head, 1), QStringLiteral("存货[X9]不存在！"));
}

// Each case spoils one thing in an invoice that could otherwise be saved, so the text that comes
// back belongs to that one rule.
TEST_F(PurBillTest, SaveRefusesWhatCannotBeStoredAndStoresNothing)
{
    struct Case {
        const char* name;
        std::function<void(InvoiceIn&)> change;
        QString refusal;
    };
    const std::vector<Case> cases{
        {"no line", [](InvoiceIn& in) { in.lines.clear(); }, QStringLiteral("表体必须至少录入一行存货，请检查！")},
        {"negative blue", [](InvoiceIn& in) { in.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-1")}}; },
         QStringLiteral("蓝字发票金额不能为负数！")},
        {"positive red", [](InvoiceIn& in) { in.blue = false; }, QStringLiteral("红字发票金额不能为正数！")},
        {"unknown vendor", [](InvoiceIn& in) { in.vendor = QStringLiteral("V999"); }, QStringLiteral("供应商[V999]不存在！")},
        {"foreign without rate",
         [](InvoiceIn& in) {
             in.currency = QStringLiteral("美元");
             // A rate of zero counts as no rate.
             in.rate = QStringLiteral("0");
         },
         QStringLiteral("外币发票必须输入汇率！")},
        {"type outside the kind", [](InvoiceIn& in) { in.typeName = QStringLiteral("运费发票"); },
         QStringLiteral("发票类型不正确。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceIn in;
        c.change(in);
        auto bo = service(in);
        // Taken before the card is filled, so the comparison covers the filling as well as the
        // refused save.
        const QString before = snapshot();
        Card card = fill(*bo, in);
        QString key;
        EXPECT_EQ(save(*bo, card, false, key), c.refusal);
        EXPECT_EQ(snapshot(), before);
    }
}

// Five invoices of mixed type and colour are stored once. Then a service for each word and colour
// pages through them and must meet exactly its own, in key order.
TEST_F(PurBillTest, PagingFollowsTheKindWordColourAndOpeningFlag)
{
    // Invoices in key order: 02 blue, 01 blue, 04 blue, 02 red, 03 blue.
    const auto make = [this](const QString& word, bool blue, const QString& typeName) {
        InvoiceIn in;
        in.word = word;
        in.blue = blue;
        in.typeName = typeName;
        // A red invoice with the default positive line would be refused, so it gets a negative
        // quantity.
        if (!blue) in.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-1")}};
        auto bo = service(in);
        return create(*bo, in);
    };
    const QString ord = make(QStringLiteral("appurp"), true, QStringLiteral("普通发票"));
    // An empty type name leaves the type to the word.
    const QString spec = make(QStringLiteral("appurz"), true, QString());
    const QString waste = make(QStringLiteral("appurp"), true, QStringLiteral("废旧物资收购凭证"));
    const QString ordRed = make(QStringLiteral("appurp"), false, QStringLiteral("普通发票"));
    const QString freight = make(QStringLiteral("ypurbill"), true, QString());

    struct Case {
        const char* name;
        QString word;
        bool blue;
        // The keys expected from first to last. The freight word ignores type and colour alike, so
        // its list holds the red invoice even though the case asks for blue.
        QStringList order;
    };
    const std::vector<Case> cases{
        {"ordinary blue: 02 and 04", QStringLiteral("appurp"), true, {ord, waste}},
        {"ordinary red", QStringLiteral("appurp"), false, {ordRed}},
        {"special blue", QStringLiteral("appurz"), true, {spec}},
        {"freight: every invoice", QStringLiteral("ypurbill"), true, {ord, spec, waste, ordRed, freight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceIn in;
        in.word = c.word;
        in.blue = c.blue;
        auto bo = service(in);
        Card card;
        ASSERT_TRUE(bo->GetVoucherData(card.head, card.body, PurMoveCondition{}));
        // Opening the set puts the card on its last invoice, not on the first.
        EXPECT_EQ(card.value(QStringLiteral("PBVID")), c.order.last());
        EXPECT_TRUE(bo->Eof());
        bo->MoveFirst(card.head, card.body);
        QStringList seen{card.value(QStringLiteral("PBVID"))};
        EXPECT_TRUE(bo->Bof());
        // Eof is already true on the last invoice, not beyond it, so the loop takes each invoice
        // once. In a set of one, Bof and Eof are both true and the loop does not run.
        while (!bo->Eof()) {
            bo->MoveNext(card.head, card.body);
            seen << card.value(QStringLiteral("PBVID"));
        }
        EXPECT_EQ(seen, c.order);
        // Opening invoices are another set.
        ASSERT_TRUE(bo->GetVoucherData(card.head, card.body, PurMoveCondition{true}));
        // None of the five is an opening invoice: the call still succeeds, and the card comes back
        // without a key.
        EXPECT_EQ(card.value(QStringLiteral("PBVID")), QString());
    }
}

}  // namespace
}  // namespace arap::test::purbilltest
