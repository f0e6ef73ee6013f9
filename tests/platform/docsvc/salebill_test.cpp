// The sales invoice service driven as its card drives it: a new card, head
// and line field checks, save in a transaction, reload, copy, delete, and
// paging, on a small account set.
#include "SaleBillFixture.h"
#include <functional>

namespace arap::test::salebilltest {
namespace {

TEST_F(SaleBillTest, LineAmountsFollowQuantityPriceAndRateOrWorkBackFromATypedTotal)
{
    struct Case {
        const char* name;
        QString currency;
        // The order is part of the case: the check runs after each value with what the line holds
        // by then, and the last one typed decides what is worked back.
        QList<std::pair<QString, QString>> typed;  // in typing order
        const char* money;
        const char* tax;
        const char* sum;
        // The total in local currency. It differs from sum in the two currency cases alone, where
        // the tax rate is 0 so that just the conversion can cause the difference.
        const char* natSum;
        const char* price;
    };
    // The rounding case: 3 * 0.333 = 0.999 becomes 1.00, its tax at 13 percent 0.13 and the total
    // 1.13, so the total still equals the two amounts shown. The price keeps its third decimal.
    const std::vector<Case> cases{
        {"quantity times price, tax on top", {}, {{"iTaxRate", "13"}, {"iQuantity", "3"}, {"iUnitPrice", "100"}},
         "300.00", "39.00", "339.00", "339.00", "100"},
        {"rounded once per amount", {}, {{"iTaxRate", "13"}, {"iQuantity", "3"}, {"iUnitPrice", "0.333"}},
         "1.00", "0.13", "1.13", "1.13", "0.333"},
        {"a typed total works back", {}, {{"iTaxRate", "13"}, {"iQuantity", "2"}, {"iSum", "226"}},
         "200.00", "26.00", "226.00", "226.00", "100"},
        {"a price with tax works back", {}, {{"iTaxRate", "13"}, {"iQuantity", "10"}, {"iTaxUnitPrice", "11.3"}},
         "100.00", "13.00", "113.00", "113.00", "10"},
        {"a typed amount without tax", {}, {{"iTaxRate", "10"}, {"iQuantity", "4"}, {"iMoney", "50"}},
         "50.00", "5.00", "55.00", "55.00", "12.5"},
        {"a multiplying currency", QStringLiteral("美元"), {{"iTaxRate", "0"}, {"iQuantity", "1"}, {"iUnitPrice", "100"}},
         "100.00", "0.00", "100.00", "710.00", "100"},
        {"a dividing currency", QStringLiteral("日元"), {{"iTaxRate", "0"}, {"iQuantity", "1"}, {"iUnitPrice", "1000"}},
         "1000.00", "0.00", "1000.00", "50.00", "1000"},
    };
    auto bo = sales();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Card card;
        bo->prepareCard(card.head, false, &card.body);
        // Chosen ahead of the line, so the conversion happens as the line is typed; the head test
        // below covers the opposite order.
        if (!c.currency.isEmpty()) head(*bo, card, QStringLiteral("cexch_name"), c.currency);
        // The inventory comes first and also brings its name, which the last check of the loop
        // reads.
        ASSERT_EQ(cell(*bo, card, 1, QStringLiteral("cInvCode"), QStringLiteral("I001")), QString());
        for (const auto& [k, v] : c.typed) ASSERT_EQ(cell(*bo, card, 1, k, v), QString()) << k;
        EXPECT_EQ(card.line(1, "iMoney"), c.money);
        EXPECT_EQ(card.line(1, "iTax"), c.tax);
        EXPECT_EQ(card.line(1, "iSum"), c.sum);
        EXPECT_EQ(card.line(1, "iNatSum"), c.natSum);
        EXPECT_EQ(card.line(1, "iUnitPrice"), c.price);
        EXPECT_EQ(card.line(1, "cInvName"), "电机");
    }
    Card card;
    bo->prepareCard(card.head, false, &card.body);
    // An unknown inventory and a quantity that is no number are refused by the check of their own
    // cell, long before a save.
    EXPECT_EQ(cell(*bo, card, 1, QStringLiteral("cInvCode"), QStringLiteral("NOPE")), "存货[NOPE]不存在！");
    EXPECT_EQ(cell(*bo, card, 1, QStringLiteral("iQuantity"), QStringLiteral("abc")), "数量[abc]不正确！");
}

// Follows one card through its head checks: defaults first, then a customer that fills other
// fields, a refused customer, and at last a currency that reaches down into the lines. The steps
// share the card, so their order matters.
TEST_F(SaleBillTest, HeadChecksAnswerTheFieldsTheyDeriveAsRElements)
{
    auto bo = sales();
    Card c;
    bo->prepareCard(c.head, false, &c.body);
    EXPECT_EQ(c.value("cBusType"), "普通销售");
    EXPECT_EQ(c.value("cVouchType"), "26");
    EXPECT_EQ(c.value("bReturnFlag"), "0");
    EXPECT_EQ(c.value("dDate"), "2024-03-15");
    EXPECT_EQ(c.value("iExchRate"), "1");

    // The check reads the value from the head, so it is set there first. A full name is accepted
    // and replaced by its code.
    setField(c.head, salebill::headFields(), QStringLiteral("cCusCode"), QStringLiteral("华东机电有限公司"));
    ASSERT_EQ(bo->headFieldCheck(QStringLiteral("cCusCode"), c.head, c.body), QString());
    EXPECT_EQ(c.value("cCusCode"), "C001");
    EXPECT_EQ(c.value("cCusAbbName"), "华东机电");
    EXPECT_EQ(c.value("cDepName"), "销售部");
    EXPECT_EQ(c.value("cPersonCode"), "P01");
    EXPECT_EQ(c.value("cPayName"), "月结30天");
    // The card's date 2024-03-15 plus the 30 days of the payment terms.
    EXPECT_EQ(c.value("cAccountPDate"), "2024-04-14");
    // Gathers the R elements by name, because the test asks which fields were reported and not in
    // what order.
    QMap<QString, QString> changes;
    for (QDomElement r = c.head.documentElement().firstChildElement(QStringLiteral("R")); !r.isNull();
         r = r.nextSiblingElement(QStringLiteral("R")))
        changes.insert(r.attribute(QStringLiteral("name")), r.attribute(QStringLiteral("value")));
    EXPECT_EQ(changes.value(QStringLiteral("cCusCode")), "C001");
    EXPECT_EQ(changes.value(QStringLiteral("cDepCode")), "01");
    EXPECT_EQ(changes.value(QStringLiteral("cAccountPDate")), "2024-04-14");
    // A field the customer check did not derive stays out of the answer, although it has a value
    // on the card.
    EXPECT_FALSE(changes.contains(QStringLiteral("cVouchType")));

    // A refused value leaves the card as it was.
    setField(c.head, salebill::headFields(), QStringLiteral("cCusCode"), QStringLiteral("NOBODY"));
    EXPECT_EQ(bo->headFieldCheck(QStringLiteral("cCusCode"), c.head, c.body), "客户[NOBODY]不存在！");
    // The department derived from the accepted customer must survive the refusal.
    EXPECT_EQ(c.value("cDepCode"), "01");

    // A foreign currency takes its rate and the lines their local amounts.
    ASSERT_EQ(cell(*bo, c, 1, QStringLiteral("cInvCode"), QStringLiteral("I001")), QString());
    ASSERT_EQ(cell(*bo, c, 1, QStringLiteral("iQuantity"), QStringLiteral("1")), QString());
    ASSERT_EQ(cell(*bo, c, 1, QStringLiteral("iUnitPrice"), QStringLiteral("10")), QString());
    // The line was typed at rate 1. Changing the currency sets 7.1 and converts it again: 10 * 7.1
    // = 71.00; the typed rate 7 then gives 70.00.
    head(*bo, c, QStringLiteral("cexch_name"), QStringLiteral("美元"));
    EXPECT_EQ(c.value("iExchRate"), "7.1");
    EXPECT_EQ(c.line(1, "iNatSum"), "71.00");
    head(*bo, c, QStringLiteral("iExchRate"), QStringLiteral("7"));
    EXPECT_EQ(c.line(1, "iNatSum"), "70.00");
}

// Takes an invoice from save through reload and copy to deletion. The expected amounts are those
// of the default input, read back from the store rather than from the card that was typed.
TEST_F(SaleBillTest, SavedInvoiceReloadsCopiesAndDeletesWithoutTouchingTheLedger)
{
    auto bo = sales();
    const QString link = create(*bo);
    ASSERT_FALSE(link.isEmpty());
    Card c = load(*bo, link);
    EXPECT_EQ(c.value("SBVID"), link);
    EXPECT_EQ(c.value("cSBVCode"), "00000001");
    EXPECT_EQ(c.value("cCusAbbName"), "华东机电");
    EXPECT_EQ(c.value("cMaker"), "张会计");
    EXPECT_EQ(c.value("cChecker"), "张会计");  // counts as reviewed while sales keeps no invoices
    EXPECT_EQ(c.value("cVerifier"), "");
    // Versions start at 0; a save that changes something adds 1.
    EXPECT_EQ(c.value("Zorvts"), "0");
    ASSERT_EQ(c.lineCount(), 2);
    EXPECT_EQ(c.line(1, "iSum"), "226.00");
    EXPECT_EQ(c.line(2, "iMoney"), "151.50");
    // Half a cent is rounded up: 151.50 * 0.13 = 19.695 becomes 19.70, and the total 151.50 +
    // 19.70 = 171.20.
    EXPECT_EQ(c.line(2, "iTax"), "19.70");
    EXPECT_EQ(c.line(2, "iNatSum"), "171.20");
    // Saving posts nothing to Ap_Detail; the customer's balance moves at audit.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail"), 0);

    // A copy is a new invoice of the same lines.
    conn->exec(QStringLiteral("UPDATE SaleBillVouchs SET iMoneySum = 5, cClue = 'V1' WHERE SBVID = ?"), {link.toLongLong()});
    // Loaded again so the card carries the settled amount and the clue; otherwise the copy would
    // have nothing to clear.
    c = load(*bo, link);
    // With true, prepareCard turns the loaded card into a new one: it blanks what belongs to the
    // stored invoice and keeps what was typed.
    bo->prepareCard(c.head, true, &c.body);
    for (const char* f : {"SBVID", "cSBVCode", "Zorvts", "cVerifier"}) EXPECT_EQ(c.value(f), "") << f;
    // AutoID and SBVID must go, since they would tie the copy's lines to the original. iMoneySum
    // and cClue describe what happened to the original afterwards.
    for (const char* f : {"AutoID", "SBVID", "iMoneySum", "cClue"}) EXPECT_EQ(c.line(1, f), "") << f;
    EXPECT_EQ(c.line(1, "iSum"), "226.00");
    QString copy;
    ASSERT_EQ(save(*bo, c, false, copy), QString());
    EXPECT_NE(copy, link);
    EXPECT_EQ(c.value("cSBVCode"), "00000002");
    // Null counts the same as an empty clue or a zero amount here. Both lines of the copy must
    // match.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouchs WHERE SBVID = ? AND COALESCE(cClue, '') = '' AND COALESCE(iMoneySum, 0) = 0",
                    {copy.toLongLong()}),
              2);

    // The copy is stored by now, so the counts below can show that deleting the original takes its
    // head and both lines but leaves the copy's two.
    EXPECT_EQ(remove(*bo, link), QString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouch WHERE SBVID = ?", {link.toLongLong()}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouchs WHERE SBVID = ?", {link.toLongLong()}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouchs"), 2);
    // Loading a link that no longer exists gives a card without SBVID, not an error, while
    // removing it again is refused.
    EXPECT_EQ(load(*bo, link).value("SBVID"), "");
    EXPECT_EQ(remove(*bo, link), kGone);
}

// The save must repeat the checks itself. Each case fills a card, changes it or its surroundings
// behind the field checks, and expects the save to refuse with nothing stored.
TEST_F(SaleBillTest, SaveRefusesWhatCannotBeStoredAndStoresNothing)
{
    struct Case {
        const char* name;
        InvoiceInput invoice;
        // Runs between filling and saving. It may alter the card, or the fixture when the cause
        // lies outside the card, such as a closed month or missing rights.
        std::function<void(SaleBillTest&, Card&)> tamper;
        QString refusal;
    };
    // Keeps the default positive lines, which is exactly what a red invoice may not have.
    InvoiceInput red;
    red.kind = 1;
    InvoiceInput foreign;
    foreign.currency = QStringLiteral("美元");
    // Writes the value into the first row and rebuilds the body without calling the line check.
    // The pointers captured by the lambda stay valid because the callers pass string literals.
    const auto lineField = [](const char* name, const char* value) {
        return [=](SaleBillTest&, Card& c) {
            QList<RowValues> rows = rowsetValues(c.body);
            rows[0].set(QString::fromLatin1(name), QString::fromUtf8(value));
            c.body = makeRowset(salebill::bodyFields(), rows);
        };
    };
    // The same for the head: setField alone, with no headFieldCheck after it, so derived fields
    // are not adjusted.
    const auto headField = [](const char* name, const char* value) {
        return [=](SaleBillTest&, Card& c) {
            setField(c.head, salebill::headFields(), QString::fromLatin1(name), QString::fromUtf8(value));
        };
    };
    // The memo has 31 characters, well under 60, so its refusal shows that the limit counts bytes.
    // The date case closes the months up to March, the month of the card's default date.
    const std::vector<Case> cases{
        {"blue with a negative line", {}, lineField("iSum", "-1"), salebill::kBlueNegative},
        {"blue with a negative quantity", {}, lineField("iQuantity", "-2"), salebill::kBlueNegative},
        {"red with a positive line", red, [](SaleBillTest&, Card&) {}, salebill::kRedPositive},
        {"no line with an inventory", {}, lineField("cInvCode", ""), salebill::kNoLines},
        {"every line deleted", {},
         [](SaleBillTest&, Card& c) {
             QList<RowValues> rows = rowsetValues(c.body);
             // Rows marked D are still in the rowset, yet they must not count as lines.
             for (RowValues& r : rows) r.set(QStringLiteral("editprop"), QStringLiteral("D"));
             c.body = makeRowset(salebill::bodyFields(), rows);
         },
         salebill::kNoLines},
        {"unknown inventory", {}, lineField("cInvCode", "I999"), QStringLiteral("第1行存货[I999]不存在！")},
        {"foreign without a rate", foreign, headField("iExchRate", "0"), QStringLiteral("外币发票必须输入汇率！")},
        {"unknown customer", {}, headField("cCusCode", "C999"), QStringLiteral("客户[C999]不存在！")},
        {"no customer", {}, headField("cCusCode", ""), QStringLiteral("客户不能为空！")},
        {"a date in a closed month",
         {},
         [](SaleBillTest& t, Card&) { t.setLastClosed(3); },
         QStringLiteral("单据日期所在月已结账，请重新输入日期")},
        {"a memo beyond its bytes", {}, headField("cMemo", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"),
         QStringLiteral("备注不能超过60个字节")},
        {"a customer the operator may not write",
         {},
         [](SaleBillTest& t, Card&) {
             // The customer may be read but not written, so the refusal has to come from the write
             // right alone.
             t.rights = std::make_shared<TableRights>();
             t.rights->partnersRestricted = true;
             t.rights->readPartners = {QStringLiteral("C001")};
         },
         QStringLiteral("您没有使用客户[C001 华东机电有限公司]写的权限。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what an earlier case's tamper left in the fixture, before the card is filled.
        rights.reset();
        setLastClosed(0);
        auto bo = sales(c.invoice.kind);
        Card card = fill(*bo, c.invoice);
        c.tamper(*this, card);
        // Made again because tamper may have changed the rights or the closed month; the save has
        // to run on a service created after that.
        bo = sales(c.invoice.kind);
        QString link;
        const QString refusal = save(*bo, card, false, link);
        // Compared by its beginning, so a message may go on with details after the expected text.
        EXPECT_TRUE(refusal.startsWith(c.refusal)) << refusal;
        EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouch"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouchs"), 0);
    }
}

// Covers three sources of a number: typed and free, typed but taken, and shown by the service at
// Add. bRetake decides what happens to the second.
TEST_F(SaleBillTest, TypedNumbersAndDuplicatesFollowTheRule)
{
    auto bo = sales();
    InvoiceInput typed;
    typed.number = QStringLiteral("X-1");
    EXPECT_FALSE(create(*bo, typed).isEmpty());
    // The rule replaces a duplicate by a fresh number...
    Card c = fill(*bo, typed);
    QString link;
    // X-1 is taken, so the save succeeds under a drawn number. It is the first one, 00000001: the
    // typed X-1 used none up.
    ASSERT_EQ(save(*bo, c, false, link), QString());
    EXPECT_EQ(c.value("cSBVCode"), "00000001");
    // ...unless it keeps typed numbers only.
    conn->exec(QStringLiteral("UPDATE arap_NumberRule SET bRetake = 0 WHERE CardNumber = '26'"));
    c = fill(*bo, typed);
    // With bRetake at 0 the same input is refused instead of renumbered.
    EXPECT_EQ(save(*bo, c, false, link), salebill::kDuplicateNumber);
    // The number shown at Add is not a typed one: it is drawn at save.
    QDomDocument rule;
    // number answers the text to show and fills rule with what the card may do with it. The second
    // flag already reflects the changed bRetake.
    const QString shown = bo->number(c.head, rule);
    EXPECT_EQ(rule.documentElement().attribute(QStringLiteral("允许手工修改")), "True");
    EXPECT_EQ(rule.documentElement().attribute(QStringLiteral("重号自动重取")), "False");
    c = fill(*bo, {});
    // Puts the shown number on the card just as typing would, so the service has to tell the two
    // apart.
    setField(c.head, salebill::headFields(), QStringLiteral("cSBVCode"), shown);
    // Another service saves in between and draws a number, so the one shown is no longer free.
    // Treated as typed, it would now be refused as a duplicate, because bRetake is still 0.
    auto other = sales(0, 2);
    ASSERT_FALSE(create(*other).isEmpty());
    ASSERT_EQ(save(*bo, c, false, link), QString());
    EXPECT_NE(c.value("cSBVCode"), shown);
}

// Two services read the same invoice at version 0. The first saves and moves the version on, which
// makes the second's card stale; later the first meets the states in which an invoice may not be
// changed at all.
TEST_F(SaleBillTest, ModifyAndDeleteOnlyWhatIsStoredUnauditedAtTheVersionRead)
{
    auto first = sales(0, 1);
    auto second = sales(0, 2);
    const QString link = create(*first);
    Card mine = load(*first, link);
    Card theirs = load(*second, link);

    // A save that changes nothing keeps the version.
    QString out;
    ASSERT_EQ(save(*first, mine, true, out), QString());
    EXPECT_EQ(version(link), "0");

    setField(mine.head, salebill::headFields(), QStringLiteral("cMemo"), QStringLiteral("改过"));
    ASSERT_EQ(save(*first, mine, true, out), QString());
    EXPECT_EQ(out, link);
    EXPECT_EQ(version(link), "1");
    // The save writes the new version back to the card, so the same card can be saved again
    // without loading it.
    EXPECT_EQ(mine.value("Zorvts"), "1");

    setField(theirs.head, salebill::headFields(), QStringLiteral("cMemo"), QStringLiteral("也改"));
    // This card still says 0 while the store says 1. Writing it would silently undo the first
    // one's memo.
    EXPECT_EQ(save(*second, theirs, true, out), kStale);
    {
        // deleteBill is called directly with the old card, so the version read at 0 is what gets
        // compared. The test opens the transaction itself for that call.
        Transaction t(*second->session().db);
        EXPECT_EQ(second->deleteBill(theirs.head), kStale);
    }

    // A line removed on the card goes from the store.
    QList<RowValues> rows = rowsetValues(mine.body);
    // Index 1 is the card's second line; marking it D leaves one line in the store and raises the
    // version from 1 to 2.
    rows[1].set(QStringLiteral("editprop"), QStringLiteral("D"));
    mine.body = makeRowset(salebill::bodyFields(), rows);
    ASSERT_EQ(save(*first, mine, true, out), QString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouchs WHERE SBVID = ?", {link.toLongLong()}), 1);
    EXPECT_EQ(version(link), "2");

    QString text;
    ASSERT_TRUE(audit(*first, link, text)) << text;
    // Auditing raised the version, so the card is loaded again. With the old one the save could be
    // refused as stale and the audit check would not be reached.
    mine = load(*first, link);
    EXPECT_EQ(save(*first, mine, true, out), "该单据已审核，不能修改。");
    EXPECT_EQ(remove(*first, link), "该单据已审核，不能删除。");

    const QString opening = create(*first);
    // Sets the flag straight in the store, then loads the card, so the refusals come from the
    // stored mark.
    conn->exec(QStringLiteral("UPDATE SaleBillVouch SET bIAFirst = 1 WHERE SBVID = ?"), {opening.toLongLong()});
    Card o = load(*first, opening);
    EXPECT_EQ(save(*first, o, true, out), "此发票为存货系统期初，不能删改。");
    EXPECT_EQ(remove(*first, opening), "此发票为存货系统期初，不能删改。");
}

// Sets up one invoice for each reason to be skipped: b by the reading right, d by the missing
// review, r by its kind and one more by its type. What remains for the first walk is a and c.
TEST_F(SaleBillTest, NavigationGoesByNumberAmongReadableReviewedInvoicesOfTheKind)
{
    auto bo = sales();
    InvoiceInput other;
    other.customer = QStringLiteral("C002");
    // Created one after another, so their numbers rise from a to d, and that is the order of the
    // walk.
    const QString a = create(*bo);
    const QString b = create(*bo, other);
    const QString c = create(*bo);
    const QString d = create(*bo);
    InvoiceInput red;
    red.kind = 1;
    red.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-1")}};
    auto redBo = sales(1);
    const QString r = create(*redBo, red);
    create(*sales(2));  // another type
    // A saved invoice gets its cChecker at once, so it has to be taken away to have one that is
    // not reviewed.
    conn->exec(QStringLiteral("UPDATE SaleBillVouch SET cChecker = NULL WHERE SBVID = ?"), {d.toLongLong()});

    rights = std::make_shared<TableRights>();
    rights->partnersRestricted = true;
    rights->readPartners = {QStringLiteral("C001")};
    // Made again after the rights were set, so the walk runs under them.
    bo = sales();
    bo->setReviewedOnly(true);
    Card card;
    // Moves, then answers the link of the invoice now on the card; bo keeps the position from call
    // to call, so the calls below depend on their order.
    const auto at = [&](SaleBillBO::Location where) {
        bo->loadAt(where, card.head, card.body);
        return card.value("SBVID");
    };
    EXPECT_EQ(at(SaleBillBO::Location::First), a);
    EXPECT_TRUE(bo->atBegin());
    EXPECT_FALSE(bo->atEnd());
    EXPECT_EQ(at(SaleBillBO::Location::Next), c);  // b's customer may not be read
    EXPECT_TRUE(bo->atEnd());                      // d is not reviewed
    // Next at the end stays on c rather than emptying the card.
    EXPECT_EQ(at(SaleBillBO::Location::Next), c);
    EXPECT_EQ(at(SaleBillBO::Location::Previous), a);
    EXPECT_EQ(at(SaleBillBO::Location::Last), c);
    // Asking for b by its key is no way around the reading right: the card comes back empty.
    bo->loadByKey(card.head, card.body, b);
    EXPECT_EQ(card.value("SBVID"), "");

    // Deleting the last one: the card then asks for the previous one.
    rights.reset();
    bo = sales();
    bo->setReviewedOnly(true);
    bo->loadByKey(card.head, card.body, c);
    // The position must outlive the invoice: c is gone, yet Previous still goes to the one before
    // its number. That is b, which can be read now that the rights are reset.
    EXPECT_EQ(remove(*bo, c), QString());
    EXPECT_EQ(at(SaleBillBO::Location::Previous), b);

    redBo->setReviewedOnly(true);
    redBo->loadAt(SaleBillBO::Location::First, card.head, card.body);
    EXPECT_EQ(card.value("SBVID"), r);
    // With one red invoice, first and last are the same, so both ends are reported together; the
    // blue ones do not count.
    EXPECT_TRUE(redBo->atBegin() && redBo->atEnd());
}

}  // namespace
}  // namespace arap::test::salebilltest
