// The purchase and outsourcing invoice service driven as its card drives
// it: a new card, save in a transaction, reload, paging within the move
// condition, delete, audit and cancel audit, on a small account set.
#include "DocTestKit.h"

#include "platform/db/Error.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/pur/PurBillBO.h"
#include "platform/text/AmountText.h"
#include "support/LedgerInvariants.h"

#include <QDomDocument>
#include <functional>

namespace arap::test {
namespace {

struct LineIn {
    QString inv = QStringLiteral("I001");
    QString qty = QStringLiteral("2");
    QString cost = QStringLiteral("100");
    QString taxRate = QStringLiteral("17");
};

struct InvoiceIn {
    int kind = 4;  // 4 purchase, 6 outsourcing
    QString word = QStringLiteral("appurz");
    bool blue = true;
    QString typeName;  // empty: the kind's first type
    QString vendor = QStringLiteral("V001");
    QString currency;
    QString rate;
    QString date;
    QList<LineIn> lines{LineIn{}, LineIn{QStringLiteral("I002"), QStringLiteral("3"), QStringLiteral("50.5"), QStringLiteral("17")}};
};

void setField(QDomDocument& doc, const QStringList& fields, const QString& name, const QString& value)
{
    QList<RowValues> rows = rowsetValues(doc);
    if (rows.isEmpty()) rows << RowValues();
    rows.first().set(name, value);
    doc = makeRowset(fields, rows);
}

QString conditionXml(const QString& id, const QString& version, const QString& type, const QString& number)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("condition"));
    e.setAttribute(QStringLiteral("type"), 0);
    e.setAttribute(QStringLiteral("PBVID"), id);
    e.setAttribute(QStringLiteral("Zorvts"), version);
    e.setAttribute(QStringLiteral("cVouchType"), type);
    e.setAttribute(QStringLiteral("cVouchID"), number);
    e.setAttribute(QStringLiteral("cCancelNo"), 0);
    doc.appendChild(e);
    return doc.toString(-1);
}

class PurBillTest : public DocFixture {
public:
    using DocFixture::conn;
    using DocFixture::lockBook;
    using DocFixture::snapshot;

    // The vouchers on the own rows of the invoice numbered `number` (both
    // rows expected).
    void expectOwnRowsOn(const QString& number, const QString& voucher)
    {
        const RecordSet own = conn->query(QStringLiteral("SELECT cPZID FROM Ap_Detail WHERE cCancelNo = ?"), {"JZ01" + number});
        ASSERT_EQ(own.recordCount(), 2);
        for (int r = 0; r < own.recordCount(); ++r) EXPECT_EQ(own.at(r, QStringLiteral("cPZID")).toString(), voucher) << r;
    }

protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        conn->exec(QStringLiteral("INSERT INTO Inventory (cInvCode, cInvName, bsale) VALUES ('I001', '电机', 1), ('I002', '齿轮', 1)"));
    }

public:
    std::unique_ptr<PurBillBO> service(const InvoiceIn& in, int sessionNo = 1) const
    {
        auto bo = std::make_unique<PurBillBO>();
        EXPECT_TRUE(bo->init(in.kind, session("AP", sessionNo), in.blue, in.word));
        return bo;
    }

    // The card as the user fills it over AddNew's defaults.
    Card fill(PurBillBO& bo, const InvoiceIn& in)
    {
        QDomDocument defaults;
        bo.AddNew(defaults);
        RowValues h;
        for (QDomElement e = defaults.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            h.set(e.attribute(QStringLiteral("key")), e.attribute(QStringLiteral("value")));
        if (!in.typeName.isEmpty()) h.set(QStringLiteral("cPBVBillType"), in.typeName);
        h.set(QStringLiteral("cVenCode"), in.vendor);
        h.set(QStringLiteral("cDepCode"), QStringLiteral("02"));
        h.set(QStringLiteral("cHeadCode"), QStringLiteral("2202"));
        h.set(QStringLiteral("cPBVMemo"), QStringLiteral("材料款"));
        if (!in.date.isEmpty()) h.set(QStringLiteral("dPBVDate"), in.date);
        if (!in.currency.isEmpty()) h.set(QStringLiteral("cExch_Name"), in.currency);
        if (!in.rate.isEmpty()) h.set(QStringLiteral("cExchRate"), in.rate);
        QList<RowValues> lines;
        for (const LineIn& l : in.lines) {
            RowValues r;
            r.set(QStringLiteral("cInvCode"), l.inv);
            r.set(QStringLiteral("iPBVQuantity"), l.qty);
            r.set(QStringLiteral("iOriCost"), l.cost);
            r.set(QStringLiteral("iTaxRate"), l.taxRate);
            lines << r;
        }
        Card c;
        c.head = makeRowset(purbill::headFields(), {h});
        c.body = makeRowset(purbill::bodyFields(), lines);
        return c;
    }

    QString save(PurBillBO& bo, Card& c, bool modify, QString& key)
    {
        Transaction t(*bo.session().db);
        const QString refusal = bo.VoucherSave2(c.head, c.body, modify ? 1 : 2, key);
        if (refusal.isEmpty()) t.commit();
        return refusal;
    }

    QString create(PurBillBO& bo, const InvoiceIn& in)
    {
        Card c = fill(bo, in);
        QString key;
        EXPECT_EQ(save(bo, c, false, key), QString());
        return key;
    }

    Card load(PurBillBO& bo, const QString& key, bool opening = false)
    {
        Card c;
        bo.GetVoucherData(c.head, c.body, PurMoveCondition{opening}, key);
        return c;
    }

    // The stored head in the service's family's table.
    RecordSet head(const PurBillBO& bo, const QString& key) const
    {
        const QString table = bo.family() == purbill::Family::Purchase ? QStringLiteral("PurBillVouch")
                                                                        : QStringLiteral("OM_PurBillVouch");
        return conn->query(QStringLiteral("SELECT * FROM %1 WHERE PBVID = ?").arg(table), {key.toLongLong()});
    }

    bool sign(PurBillBO& bo, const QString& key, bool cancel, QString& text, const QString& version = QStringLiteral("*"))
    {
        const RecordSet h = head(bo, key);
        const QString v = version == QLatin1String("*") ? h[QStringLiteral("Zorvts")].toString() : version;
        const QString cond =
            conditionXml(key, v, h[QStringLiteral("cPBVBillType")].toString(), h[QStringLiteral("cPBVCode")].toString());
        Transaction t(*bo.session().db);
        const bool ok = cancel ? CancelSign_PurBill(bo.session(), cond, text) : Sign_PurBill(bo.session(), cond, text);
        if (ok) t.commit();
        return ok;
    }

    QString remove(PurBillBO& bo, const QString& key)
    {
        Card c = load(bo, key, xmlFlag(head(bo, key)[QStringLiteral("bFirst")].toString()));
        Transaction t(*bo.session().db);
        const QString refusal = bo.Delete(c.head, c.body);
        if (refusal.isEmpty()) t.commit();
        return refusal;
    }

    int count(const char* sql) const { return conn->scalar(QString::fromUtf8(sql)).toInt(); }

    // The opening sign (or its cancel) of the stored invoice, by its type
    // and number, in the caller's transaction.
    bool openingSign(PurBillBO& bo, const QString& key, bool cancel, QString& text)
    {
        const RecordSet h = head(bo, key);
        QDomDocument doc;
        doc.setContent(conditionXml(key, h[QStringLiteral("Zorvts")].toString(), h[QStringLiteral("cPBVBillType")].toString(),
                                    h[QStringLiteral("cPBVCode")].toString()));
        doc.documentElement().removeAttribute(QStringLiteral("cCancelNo"));
        doc.documentElement().setAttribute(QStringLiteral("bFirst"), QStringLiteral("true"));
        const QString cond = doc.toString(-1);
        return cancel ? CancelSign_PurBill(bo.session(), cond, text) : Sign_PurBill(bo.session(), cond, text);
    }
};

TEST_F(PurBillTest, PriceHistoryListsTheTenNewestPricesOfTheVendorWithoutTax)
{
    conn->exec(QStringLiteral("INSERT INTO Inventory (cInvCode, cInvName, bsale) VALUES (?, '垫片', 1)"), {QStringLiteral("I'03")});
    InvoiceIn special;
    auto bo = service(special);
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
    invoice(QStringLiteral("appurz"), QStringLiteral("V002"), QStringLiteral("I001"), 25, QStringLiteral("999"));
    invoice(QStringLiteral("appurz"), QStringLiteral("V001"), QStringLiteral("I002"), 26, QStringLiteral("888"));
    invoice(QStringLiteral("appurz"), QStringLiteral("V001"), QStringLiteral("I'03"), 27, QStringLiteral("5"));

    const RecordSet rows = bo->priceHistory(QStringLiteral("V001"), QStringLiteral("I001"));
    ASSERT_EQ(rows.recordCount(), 10);
    std::vector<double> prices;
    QStringList dates;
    for (int r = 0; r < rows.recordCount(); ++r) {
        prices.push_back(rows.at(r, QStringLiteral("原币单价")).toDouble());
        dates << rows.at(r, QStringLiteral("开票日期")).toString().left(10);
    }
    EXPECT_NEAR(prices.front(), 100.0, 1e-9) << "the ordinary invoice's price without its tax";
    for (int r = 1; r < 10; ++r) EXPECT_NEAR(prices.at(r), 112.0 - r, 1e-9) << "special prices as stored, newest first";
    EXPECT_EQ(dates.front(), "2024-02-20");
    EXPECT_EQ(dates.back(), "2024-02-03");
    EXPECT_EQ(rows.at(0, QStringLiteral("供货单位")).toString(), conn->scalar(QStringLiteral("SELECT cVenName FROM Vendor WHERE cVenCode = 'V001'")).toString());
    EXPECT_EQ(rows.at(0, QStringLiteral("存货名称")).toString(), "电机");

    // Codes are values: an apostrophe is found as typed, a wildcard is only text.
    const RecordSet quoted = bo->priceHistory(QStringLiteral("V001"), QStringLiteral("I'03"));
    ASSERT_EQ(quoted.recordCount(), 1);
    EXPECT_NEAR(quoted.at(0, QStringLiteral("原币单价")).toDouble(), 5.0, 1e-9);
    EXPECT_EQ(bo->priceHistory(QStringLiteral("V001"), QStringLiteral("I%")).recordCount(), 0);
    EXPECT_EQ(bo->priceHistory(QStringLiteral("V001' OR '1'='1"), QStringLiteral("I001")).recordCount(), 0);
}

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
    ordinaryRed.typeName = QStringLiteral("农副产品收购凭证");
    ordinaryRed.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-2")}};
    InvoiceIn outsourcing;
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
        EXPECT_EQ(h[QStringLiteral("bNegative")].toInt(), c.in.blue ? 0 : 1);
        EXPECT_EQ(h[QStringLiteral("cUnitCode")].toString(), "V001");  // follows the vendor
        EXPECT_EQ(h[QStringLiteral("cSource")].toString(), "应付");
        EXPECT_EQ(h[QStringLiteral("cBusType")].toString(), "普通采购");
        EXPECT_EQ(h[QStringLiteral("bFirst")].toInt(), 0);
        EXPECT_EQ(card.value(QStringLiteral("cPBVBillType")), c.typeName);
        EXPECT_EQ(card.value(QStringLiteral("PBVID")), key);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail"), 0);

        const Card again = load(*bo, key);
        EXPECT_EQ(again.value(QStringLiteral("cPBVCode")), h[QStringLiteral("cPBVCode")].toString());
        EXPECT_EQ(again.value(QStringLiteral("cVenAbbName")), "宝钢");
        EXPECT_EQ(again.lineCount(), c.in.lines.size());
        EXPECT_EQ(again.line(1, QStringLiteral("iTotal")).toDouble(), 0.0);

        EXPECT_EQ(remove(*bo, key), QString());
        EXPECT_EQ(head(*bo, key).recordCount(), 0);
        EXPECT_EQ(load(*bo, key).value(QStringLiteral("PBVID")), QString());
    }
}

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
        EXPECT_EQ(readAmount(card.line(1, QStringLiteral("iOriMoney"))), readAmount(QString::fromLatin1(c.money)));
        EXPECT_EQ(readAmount(card.line(1, QStringLiteral("iOriTaxPrice"))), readAmount(QString::fromLatin1(c.tax)));
        EXPECT_EQ(*readAmount(card.line(1, QStringLiteral("iOriMoney"))) + *readAmount(card.line(1, QStringLiteral("iOriTaxPrice"))),
                  *readAmount(card.line(1, QStringLiteral("iOriSum"))));
        EXPECT_EQ(readAmount(card.line(1, QStringLiteral("iSum"))), readAmount(QString::fromLatin1(c.localSum)));
    }
}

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
        return QStringLiteral("<unchanged>");
    };

    // The vendor typed by name brings its code, names and the ledger partner.
    setField(c.head, purbill::headFields(), QStringLiteral("cVenCode"), QStringLiteral("江南电机"));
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
    EXPECT_EQ(readAmount(changed(row, QStringLiteral("iOriSum"))), readAmount(QStringLiteral("351")));
    c.body = makeRowset(purbill::bodyFields(), {rowsetValues(row).value(0)});
    setField(c.head, purbill::headFields(), QStringLiteral("cVenCode"), QStringLiteral("V001"));
    setField(c.head, purbill::headFields(), QStringLiteral("cExch_Name"), QStringLiteral("美元"));
    ASSERT_EQ(bo->HeadCheck(QStringLiteral("cexch_name"), c.head, c.body), QString());
    EXPECT_EQ(changed(c.head, QStringLiteral("cExchRate")).toDouble(), 7.1);
    EXPECT_EQ(readAmount(c.line(1, QStringLiteral("iSum"))), readAmount(QStringLiteral("2492.1")));

    one[0].set(QStringLiteral("cInvCode"), QStringLiteral("X9"));
    row = makeRowset(purbill::bodyFields(), one);
    EXPECT_EQ(bo->BodyCheck(QStringLiteral("cInvCode"), row, c.head, 1), QStringLiteral("存货[X9]不存在！"));
}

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
        const QString before = snapshot();
        Card card = fill(*bo, in);
        QString key;
        EXPECT_EQ(save(*bo, card, false, key), c.refusal);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(PurBillTest, AuditWritesOneCreditRowPerLineAsStored)
{
    struct Case {
        const char* name;
        InvoiceIn in;
        const char* sign;
        bool priceWithTax;  // iPrice = cost x (1 + rate) for the special kinds
    };
    InvoiceIn special;
    InvoiceIn red;
    red.word = QStringLiteral("appurp");
    red.blue = false;
    red.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-2"), QStringLiteral("117")},
                 LineIn{QStringLiteral("I002"), QStringLiteral("-1"), QStringLiteral("10"), QStringLiteral("0")}};
    InvoiceIn foreign = special;
    foreign.currency = QStringLiteral("美元");
    foreign.rate = QStringLiteral("7.1");
    InvoiceIn outsourcing;
    outsourcing.kind = 6;
    outsourcing.word = QStringLiteral("wwappurp");
    const std::vector<Case> cases{{"special blue", special, "Z", true},
                                  {"ordinary red", red, "F", false},
                                  {"special foreign", foreign, "Z", true},
                                  {"outsourcing ordinary", outsourcing, "Z", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bo = service(c.in);
        const QString key = create(*bo, c.in);
        const QString lineTable = bo->family() == purbill::Family::Purchase ? QStringLiteral("PurBillVouchs")
                                                                             : QStringLiteral("OM_PurBillVouchs");
        conn->exec(QStringLiteral("UPDATE %1 SET cClue = NULL WHERE PBVID = ?").arg(lineTable), {key.toLongLong()});
        QString text;
        ASSERT_TRUE(sign(*bo, key, false, text)) << text;
        const RecordSet h = head(*bo, key);
        const QString type = h[QStringLiteral("cPBVBillType")].toString();
        const QString number = h[QStringLiteral("cPBVCode")].toString();
        QDomDocument reply;
        ASSERT_TRUE(reply.setContent(text)) << text;
        EXPECT_EQ(reply.documentElement().attribute(QStringLiteral("cProcStyle")), type);
        EXPECT_EQ(reply.documentElement().attribute(QStringLiteral("cCancelNo")), "JZ" + type + number);
        EXPECT_EQ(h[QStringLiteral("cPBVVerifier")].toString(), "张会计");
        const RecordSet lines =
            conn->query(QStringLiteral("SELECT * FROM %1 WHERE PBVID = ? ORDER BY ID").arg(lineTable), {key.toLongLong()});
        const RecordSet rows = conn->query(QStringLiteral("SELECT * FROM Ap_Detail WHERE cCancelNo = ? ORDER BY Auto_ID"),
                                           {"JZ" + type + number});
        ASSERT_EQ(rows.recordCount(), lines.recordCount());
        for (int r = 0; r < rows.recordCount(); ++r) {
            SCOPED_TRACE(r);
            const auto row = [&](const char* f) { return rows.at(r, QString::fromLatin1(f)); };
            const auto line = [&](const char* f) { return lines.at(r, QString::fromLatin1(f)); };
            EXPECT_EQ(row("cFlag").toString(), "AP");
            EXPECT_EQ(row("cVouchType").toString(), type);
            EXPECT_EQ(row("cVouchID").toString(), number);
            EXPECT_EQ(row("cDwCode").toString(), "V001");
            EXPECT_EQ(row("cSign").toString(), c.sign);
            EXPECT_EQ(row("iCAmount").toMoney(), line("iSum").toMoney());
            EXPECT_EQ(row("iCAmount_f").toMoney(), line("iOriSum").toMoney());
            EXPECT_EQ(row("iCAmount_s").toDouble(), line("iPBVQuantity").toDouble());
            EXPECT_EQ(row("iDAmount").toMoney(), Money());
            EXPECT_EQ(row("iBVid").toInt64(), line("ID").toInt64());
            const double cost = line("iOriCost").toDouble();
            EXPECT_NEAR(row("iPrice").toDouble(), c.priceWithTax ? cost * (1 + line("iTaxRate").toDouble() / 100) : cost, 1e-9);
            EXPECT_EQ(row("cCode").toString(), "2202");
            EXPECT_EQ(row("cDigest").toString(), "材料款");
            EXPECT_TRUE(row("cPZID").isNull());
        }

        // Cancelling takes the rows back and clears the auditor.
        ASSERT_TRUE(sign(*bo, key, true, text)) << text;
        EXPECT_TRUE(head(*bo, key)[QStringLiteral("cPBVVerifier")].isNull());
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ?"), {"JZ" + type + number}).toInt(), 0);
        EXPECT_EQ(lockBook->held(), 0);
    }
}

TEST_F(PurBillTest, AVoucherLinkOnTheLinesLinksTheOwnRows)
{
    InvoiceIn in;
    auto bo = service(in);
    const QString key = create(*bo, in);
    conn->exec(QStringLiteral("UPDATE PurBillVouchs SET cClue = 'PZ-0007' WHERE PBVID = ?"), {key.toLongLong()});
    QString text;
    ASSERT_TRUE(sign(*bo, key, false, text)) << text;
    const QString number = head(*bo, key)[QStringLiteral("cPBVCode")].toString();
    expectOwnRowsOn(number, QStringLiteral("PZ-0007"));
    // Vouchered: the audit stays.
    EXPECT_FALSE(sign(*bo, key, true, text));
    EXPECT_EQ(text, QStringLiteral("该单据已经制凭证，不能弃审。"));
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ?"), {"JZ01" + number}).toInt(), 2);
    EXPECT_EQ(lockBook->held(), 0);
}

// The card's audit right after its save takes the invoice as the save
// stored it and reads nothing again, but only while it is still stored so:
// what a second session did in between is refused or posted as the audit
// of the stored invoice does.
TEST_F(PurBillTest, AuditRightAfterSaveReadsNothingAgainAndSeesWhatASecondSessionChanged)
{
    struct Case {
        const char* name;
        const char* between;  // run by the second session on the invoice's key; null: its own save
        bool audited;
        QString voucher;  // the own rows' cPZID when audited
    };
    const std::vector<Case> cases{
        {"nothing", "", true, QString()},
        {"modified through its service", nullptr, false, QString()},
        {"net locked", "UPDATE PurBillVouch SET iNetLock = 1 WHERE PBVID = ?", false, QString()},
        {"audited there", "UPDATE PurBillVouch SET cPBVVerifier = '李' WHERE PBVID = ?", false, QString()},
        {"deleted", "DELETE FROM PurBillVouch WHERE PBVID = ?", false, QString()},
        {"a voucher's link on the lines", "UPDATE PurBillVouchs SET cClue = 'PZ-7' WHERE PBVID = ?", true,
         QStringLiteral("PZ-7")},
    };
    const auto runs = [this] { return conn->statementCounts().runs; };
    qint64 fastest = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceIn in;
        auto bo = service(in, 1);
        auto second = service(in, 2);
        Card card = fill(*bo, in);
        QString key;
        ASSERT_EQ(save(*bo, card, false, key), QString());
        if (!c.between) {
            Card theirs = load(*second, key);
            setField(theirs.head, purbill::headFields(), QStringLiteral("cPBVMemo"), QStringLiteral("别人改过"));
            QString out;
            ASSERT_EQ(save(*second, theirs, true, out), QString());
        } else if (*c.between) {
            second->session().db->exec(QString::fromUtf8(c.between), {key.toLongLong()});
        }
        const QString before = snapshot();
        const QString condition = conditionXml(key, card.value(QStringLiteral("Zorvts")), card.value(QStringLiteral("cPBVBillType")),
                                               card.value(QStringLiteral("cPBVCode")));
        QString text = QStringLiteral("x");
        const qint64 at = runs();
        bool ok = false;
        {
            Transaction t(*conn);
            ok = bo->Sign(condition, text);
            if (ok) t.commit();
        }
        const qint64 spent = runs() - at;
        EXPECT_EQ(ok, c.audited) << text.toStdString();
        if (!c.audited) {
            EXPECT_EQ(text, QString());
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        expectOwnRowsOn(card.value(QStringLiteral("cPBVCode")), c.voucher);
        if (QLatin1String(c.name) == QLatin1String("nothing")) fastest = spent;
        else EXPECT_GT(spent, fastest);
    }
    // Untouched, the audit reads neither head nor lines, which the audit
    // through the entry that holds no save reads.
    InvoiceIn in;
    auto bo = service(in);
    const QString key = create(*bo, in);
    const RecordSet h = head(*bo, key);
    const QString asStored = conditionXml(key, h[QStringLiteral("Zorvts")].toString(), h[QStringLiteral("cPBVBillType")].toString(),
                                          h[QStringLiteral("cPBVCode")].toString());
    const qint64 at = runs();
    Transaction t(*conn);
    QString text;
    ASSERT_TRUE(Sign_PurBill(bo->session(), asStored, text)) << text.toStdString();
    t.commit();
    EXPECT_EQ(fastest, runs() - at - 2);
}

// Saved and audited in one transaction, the audit trusts the save's rows
// only while nothing ran through the connection between the two.
TEST_F(PurBillTest, AuditInTheSaveTransactionSeesWhatRanBetween)
{
    struct Case {
        const char* name;
        const char* between;  // run on the same connection; "" nothing
        bool audited;
        QString voucher;  // the own rows' cPZID when audited
    };
    const std::vector<Case> cases{
        {"nothing", "", true, QString()},
        {"net locked", "UPDATE PurBillVouch SET iNetLock = 1 WHERE PBVID = ?", false, QString()},
        {"audited", "UPDATE PurBillVouch SET cPBVVerifier = '李' WHERE PBVID = ?", false, QString()},
        {"a voucher's link on the lines", "UPDATE PurBillVouchs SET cClue = 'PZ-7' WHERE PBVID = ?", true,
         QStringLiteral("PZ-7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceIn in;
        auto bo = service(in, 1);
        Card card = fill(*bo, in);
        Transaction t(*conn);
        QString key;
        ASSERT_EQ(bo->VoucherSave2(card.head, card.body, 2, key), QString());
        if (*c.between) conn->exec(QString::fromUtf8(c.between), {key.toLongLong()});
        const QString before = snapshot();
        QString text = QStringLiteral("x");
        const bool ok = bo->Sign(conditionXml(key, card.value(QStringLiteral("Zorvts")), card.value(QStringLiteral("cPBVBillType")),
                                              card.value(QStringLiteral("cPBVCode"))),
                                 text);
        EXPECT_EQ(ok, c.audited) << text.toStdString();
        if (!c.audited) {
            EXPECT_EQ(text, QString());
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        expectOwnRowsOn(card.value(QStringLiteral("cPBVCode")), c.voucher);
        t.commit();
    }
}

TEST_F(PurBillTest, AuditRefusalsWithoutAReasonOfTheirOwnAreBlank)
{
    struct Case {
        const char* name;
        std::function<void(PurBillTest&, const QString& key)> arrange;
        QString version;  // "*": as stored
        bool cancel;
        QString refusal;
    };
    const std::vector<Case> cases{
        {"stale", [](PurBillTest&, const QString&) {}, QStringLiteral("7"), false, QString()},
        {"net locked",
         [](PurBillTest& t, const QString& k) {
             t.conn->exec(QStringLiteral("UPDATE PurBillVouch SET iNetLock = 1 WHERE PBVID = ?"), {k.toLongLong()});
         },
         QStringLiteral("*"), false, QString()},
        {"audited",
         [](PurBillTest& t, const QString& k) {
             t.conn->exec(QStringLiteral("UPDATE PurBillVouch SET cPBVVerifier = '李' WHERE PBVID = ?"), {k.toLongLong()});
         },
         QStringLiteral("*"), false, QString()},
        {"cancel of an unaudited one", [](PurBillTest&, const QString&) {}, QStringLiteral("*"), true,
         QStringLiteral("该单据尚未审核，不能弃审。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceIn in;
        auto bo = service(in);
        const QString key = create(*bo, in);
        c.arrange(*this, key);
        const QString before = snapshot();
        QString text = QStringLiteral("x");
        EXPECT_FALSE(sign(*bo, key, c.cancel, text, c.version));
        EXPECT_EQ(text, c.refusal);
        EXPECT_EQ(snapshot(), before);
    }
}

// An invoice settled on the spot is refused at audit, whether the stored
// flag or the card's condition says so, and nothing is written.
TEST_F(PurBillTest, AnInvoiceSettledOnTheSpotIsRefusedAtAudit)
{
    struct Case {
        const char* name;
        bool stored;     // bpayment on the head
        bool condition;  // cCancelNo of the card's condition
    };
    for (const Case& c : {Case{"stored", true, false}, Case{"condition", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        InvoiceIn in;
        auto bo = service(in);
        const QString key = create(*bo, in);
        conn->exec(QStringLiteral("UPDATE PurBillVouch SET bpayment = ? WHERE PBVID = ?"), {c.stored ? 1 : 0, key.toLongLong()});
        const RecordSet h = head(*bo, key);
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(conditionXml(key, h[QStringLiteral("Zorvts")].toString(),
                                                h[QStringLiteral("cPBVBillType")].toString(), h[QStringLiteral("cPBVCode")].toString())));
        doc.documentElement().setAttribute(QStringLiteral("cCancelNo"), c.condition ? 1 : 0);
        const QString before = snapshot();
        QString text;
        {
            Transaction t(*conn);
            EXPECT_FALSE(Sign_PurBill(bo->session(), doc.toString(-1), text));
        }
        EXPECT_EQ(text, QStringLiteral("现结发票暂不能审核。"));
        EXPECT_EQ(snapshot(), before);
    }
    // Not settled on the spot: the same invoice audits.
    InvoiceIn in;
    auto bo = service(in);
    const QString key = create(*bo, in);
    QString text;
    EXPECT_TRUE(sign(*bo, key, false, text)) << text.toStdString();
}

TEST_F(PurBillTest, PagingFollowsTheKindWordColourAndOpeningFlag)
{
    // Invoices in key order: 02 blue, 01 blue, 04 blue, 02 red, 03 blue.
    const auto make = [this](const QString& word, bool blue, const QString& typeName) {
        InvoiceIn in;
        in.word = word;
        in.blue = blue;
        in.typeName = typeName;
        if (!blue) in.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-1")}};
        auto bo = service(in);
        return create(*bo, in);
    };
    const QString ord = make(QStringLiteral("appurp"), true, QStringLiteral("普通发票"));
    const QString spec = make(QStringLiteral("appurz"), true, QString());
    const QString waste = make(QStringLiteral("appurp"), true, QStringLiteral("废旧物资收购凭证"));
    const QString ordRed = make(QStringLiteral("appurp"), false, QStringLiteral("普通发票"));
    const QString freight = make(QStringLiteral("ypurbill"), true, QString());

    struct Case {
        const char* name;
        QString word;
        bool blue;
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
        EXPECT_EQ(card.value(QStringLiteral("PBVID")), c.order.last());
        EXPECT_TRUE(bo->Eof());
        bo->MoveFirst(card.head, card.body);
        QStringList seen{card.value(QStringLiteral("PBVID"))};
        EXPECT_TRUE(bo->Bof());
        while (!bo->Eof()) {
            bo->MoveNext(card.head, card.body);
            seen << card.value(QStringLiteral("PBVID"));
        }
        EXPECT_EQ(seen, c.order);
        // Opening invoices are another set.
        ASSERT_TRUE(bo->GetVoucherData(card.head, card.body, PurMoveCondition{true}));
        EXPECT_EQ(card.value(QStringLiteral("PBVID")), QString());
    }
}

TEST_F(PurBillTest, OpeningInvoicesPostInPeriodZeroAndCancelByNumberEvenWhenGone)
{
    // Save and sign in one transaction, as the opening card does.
    InvoiceIn in;
    in.date = QStringLiteral("2023-12-31");
    auto bo = service(in);
    Card none;
    bo->GetVoucherData(none.head, none.body, PurMoveCondition{true});
    const QString key = create(*bo, in);
    const RecordSet h = head(*bo, key);
    ASSERT_EQ(h[QStringLiteral("bFirst")].toInt(), 1);
    const QString number = h[QStringLiteral("cPBVCode")].toString();
    const auto opening = [&](const QString& version) {
        QDomDocument doc;
        doc.setContent(conditionXml(key, version, QStringLiteral("01"), number));
        doc.documentElement().removeAttribute(QStringLiteral("cCancelNo"));
        doc.documentElement().setAttribute(QStringLiteral("bFirst"), QStringLiteral("true"));
        return doc.toString(-1);
    };
    const auto run = [&](bool cancel, QString& text) {
        Transaction t(*bo->session().db);
        const bool ok = cancel ? CancelSign_PurBill(bo->session(), opening(head(*bo, key)[QStringLiteral("Zorvts")].toString()), text)
                               : Sign_PurBill(bo->session(), opening(head(*bo, key)[QStringLiteral("Zorvts")].toString()), text);
        if (ok) t.commit();
        return ok;
    };
    const auto rows = [&] {
        return conn->query(QStringLiteral("SELECT iPeriod, iCAmount FROM Ap_Detail WHERE cCancelNo = ?"), {"JZ01" + number});
    };

    // Once a month is closed the opening balance stays as it is.
    setLastClosed(1);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    QString text;
    EXPECT_FALSE(run(false, text));
    EXPECT_EQ(text, QStringLiteral("    系统第一个月份已经结账，\r\r不能对期初余额进行增删改!"));
    EXPECT_EQ(rows().recordCount(), 0);

    setLastClosed(0);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    ASSERT_TRUE(run(false, text)) << text;
    const RecordSet posted = rows();
    ASSERT_EQ(posted.recordCount(), 2);
    for (int r = 0; r < 2; ++r) EXPECT_EQ(posted.at(r, QStringLiteral("iPeriod")).toInt(), 0);
    EXPECT_EQ(brokenInvariants(*conn), QString());

    setLastClosed(1);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    EXPECT_FALSE(run(true, text));
    EXPECT_EQ(rows().recordCount(), 2);

    // The list deletes the invoice first, then cancels the sign by number.
    setLastClosed(0);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    conn->exec(QStringLiteral("DELETE FROM PurBillVouchs WHERE PBVID = ?"), {key.toLongLong()});
    conn->exec(QStringLiteral("DELETE FROM PurBillVouch WHERE PBVID = ?"), {key.toLongLong()});
    {
        Transaction t(*conn);
        ASSERT_TRUE(CancelSign_PurBill(bo->session(), opening(QStringLiteral("1")), text)) << text;
        t.commit();
    }
    EXPECT_EQ(rows().recordCount(), 0);
    EXPECT_EQ(lockBook->held(), 0);
}

TEST_F(PurBillTest, InvariantsHoldAfterEverySequence)
{
    using Step = std::function<void(PurBillTest&, PurBillBO&, QString& key, const InvoiceIn&)>;
    const Step save = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn& in) { k = t.create(bo, in); };
    const Step modify = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn&) {
        Card c = t.load(bo, k);
        QList<RowValues> rows = rowsetValues(c.body);
        rows[0].set(QStringLiteral("iOriCost"), QStringLiteral("150"));
        c.body = makeRowset(purbill::bodyFields(), rows);
        QString out;
        ASSERT_EQ(t.save(bo, c, true, out), QString());
    };
    const Step audit = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn&) {
        QString text;
        ASSERT_TRUE(t.sign(bo, k, false, text)) << text;
    };
    const Step cancel = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn&) {
        QString text;
        ASSERT_TRUE(t.sign(bo, k, true, text)) << text;
    };
    const Step remove = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn&) { ASSERT_EQ(t.remove(bo, k), QString()); };
    // The opening card's work: each in one transaction, the invoice signed
    // again before it commits.
    const Step openSave = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn& in) {
        Transaction tx(*bo.session().db);
        bo.SetMoveCondition(PurMoveCondition{true});
        Card c = t.fill(bo, in);
        ASSERT_EQ(bo.VoucherSave2(c.head, c.body, 2, k), QString());
        QString text;
        ASSERT_TRUE(t.openingSign(bo, k, false, text)) << text;
        tx.commit();
    };
    const Step openModify = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn&) {
        Transaction tx(*bo.session().db);
        QString text;
        ASSERT_TRUE(t.openingSign(bo, k, true, text)) << text;
        Card c = t.load(bo, k, true);
        QList<RowValues> rows = rowsetValues(c.body);
        rows[0].set(QStringLiteral("iOriCost"), QStringLiteral("150"));
        c.body = makeRowset(purbill::bodyFields(), rows);
        ASSERT_EQ(bo.VoucherSave2(c.head, c.body, 1, k), QString());
        ASSERT_TRUE(t.openingSign(bo, k, false, text)) << text;
        tx.commit();
    };
    const Step openDelete = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn&) {
        Transaction tx(*bo.session().db);
        QString text;
        ASSERT_TRUE(t.openingSign(bo, k, true, text)) << text;
        Card c = t.load(bo, k, true);
        ASSERT_EQ(bo.Delete(c.head, c.body), QString());
        tx.commit();
    };

    InvoiceIn blue;
    InvoiceIn foreign;
    foreign.currency = QStringLiteral("美元");
    foreign.rate = QStringLiteral("7.1");
    InvoiceIn red;
    red.word = QStringLiteral("appurp");
    red.blue = false;
    red.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-2")}};
    InvoiceIn outsourcing;
    outsourcing.kind = 6;
    outsourcing.word = QStringLiteral("wwypurbill");
    InvoiceIn opening;
    opening.date = QStringLiteral("2023-12-31");
    InvoiceIn openingOutsourcing = opening;
    openingOutsourcing.kind = 6;
    openingOutsourcing.word = QStringLiteral("wwappurz");
    // I1 audited exactly when posted, I2 one row per line of the amount as
    // stored, period 0 exactly for opening invoices, I15 opening invoices
    // signed and no period-0 row without one; I11 versions, I12 round trips.
    struct Sequence {
        const char* name;
        InvoiceIn in;
        std::vector<Step> steps;
        bool roundTrip;
    };
    const std::vector<Sequence> sequences{
        {"save modify audit cancel", blue, {save, modify, audit, cancel}, false},
        {"foreign save audit cancel audit", foreign, {save, audit, cancel, audit}, false},
        {"round trip", blue, {save, audit, cancel, remove}, true},
        {"red round trip", red, {save, audit, cancel, remove}, true},
        {"outsourcing round trip", outsourcing, {save, audit, cancel, remove}, true},
        {"opening save modify delete", opening, {openSave, openModify, openModify, openDelete}, true},
        {"opening outsourcing save delete", openingOutsourcing, {openSave, openDelete}, true},
    };
    for (const Sequence& seq : sequences) {
        SCOPED_TRACE(seq.name);
        for (const char* table : {"Ap_Detail", "PurBillVouchs", "PurBillVouch", "OM_PurBillVouchs", "OM_PurBillVouch"})
            conn->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        const QString empty = snapshot();
        auto bo = service(seq.in);
        QString key;
        qint64 lastVersion = -1;
        int step = 0;
        for (const Step& run : seq.steps) {
            SCOPED_TRACE(++step);
            run(*this, *bo, key, seq.in);
            const QString broken = brokenInvariants(*conn);
            EXPECT_TRUE(broken.isEmpty()) << broken;
            EXPECT_EQ(brokenInvoiceSums(*conn), QString());
            const RecordSet h = head(*bo, key);
            if (!h.isEmpty()) {
                EXPECT_GT(h[QStringLiteral("Zorvts")].toInt64(), lastVersion);  // I11
                lastVersion = h[QStringLiteral("Zorvts")].toInt64();
            }
        }
        if (seq.roundTrip) {
            EXPECT_EQ(snapshot(), empty);  // I12
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT cPBVCode FROM PurBillVouch GROUP BY cPBVBillType, cPBVCode "
                        "HAVING COUNT(*) > 1) x"),
                  0);
        EXPECT_EQ(lockBook->held(), 0);
    }
}

TEST_F(PurBillTest, AFailureAtAnyWriteLeavesTheDatabaseAsBefore)
{
    using Arrange = std::function<QString(PurBillTest&, PurBillBO&)>;
    using Run = std::function<bool(PurBillTest&, PurBillBO&, const QString& key, QString& err)>;
    struct FaultCase {
        const char* name;
        Arrange arrange;
        Run run;
    };
    const auto ok = [](const QString& refusal, QString& err) {
        err = refusal;
        return refusal.isEmpty();
    };
    const auto created = [](PurBillTest& t, PurBillBO& bo) { return t.create(bo, InvoiceIn{}); };
    const std::vector<FaultCase> cases{
        {"save", [](PurBillTest&, PurBillBO&) { return QString(); },
         [ok](PurBillTest& t, PurBillBO& bo, const QString&, QString& err) {
             Card c = t.fill(bo, InvoiceIn{});
             QString key;
             return ok(t.save(bo, c, false, key), err);
         }},
        {"modify", created,
         [ok](PurBillTest& t, PurBillBO& bo, const QString& k, QString& err) {
             Card c = t.load(bo, k);
             QList<RowValues> rows = rowsetValues(c.body);
             rows[0].set(QStringLiteral("editprop"), QStringLiteral("D"));
             c.body = makeRowset(purbill::bodyFields(), rows);
             QString out;
             return ok(t.save(bo, c, true, out), err);
         }},
        {"audit", created, [](PurBillTest& t, PurBillBO& bo, const QString& k, QString& err) { return t.sign(bo, k, false, err); }},
        {"cancel audit",
         [created](PurBillTest& t, PurBillBO& bo) {
             const QString k = created(t, bo);
             QString text;
             EXPECT_TRUE(t.sign(bo, k, false, text)) << text;
             return k;
         },
         [](PurBillTest& t, PurBillBO& bo, const QString& k, QString& err) { return t.sign(bo, k, true, err); }},
        {"delete", created, [ok](PurBillTest& t, PurBillBO& bo, const QString& k, QString& err) { return ok(t.remove(bo, k), err); }},
        // The opening card saves and signs (or unsigns and deletes) in one transaction.
        {"opening save and sign", [](PurBillTest&, PurBillBO&) { return QString(); },
         [](PurBillTest& t, PurBillBO& bo, const QString&, QString& err) {
             Transaction tx(*bo.session().db);
             bo.SetMoveCondition(PurMoveCondition{true});
             InvoiceIn in;
             in.date = QStringLiteral("2023-12-31");
             Card c = t.fill(bo, in);
             QString key;
             err = bo.VoucherSave2(c.head, c.body, 2, key);
             if (!err.isEmpty() || !t.openingSign(bo, key, false, err)) return false;
             tx.commit();
             return true;
         }},
        {"opening unsign and delete",
         [](PurBillTest& t, PurBillBO& bo) {
             Transaction tx(*bo.session().db);
             bo.SetMoveCondition(PurMoveCondition{true});
             InvoiceIn in;
             in.date = QStringLiteral("2023-12-31");
             Card c = t.fill(bo, in);
             QString key;
             QString text;
             EXPECT_EQ(bo.VoucherSave2(c.head, c.body, 2, key), QString());
             EXPECT_TRUE(t.openingSign(bo, key, false, text)) << text;
             tx.commit();
             return key;
         },
         [](PurBillTest& t, PurBillBO& bo, const QString& k, QString& err) {
             Transaction tx(*bo.session().db);
             if (!t.openingSign(bo, k, true, err)) return false;
             Card c = t.load(bo, k, true);
             err = bo.Delete(c.head, c.body);
             if (!err.isEmpty()) return false;
             tx.commit();
             return true;
         }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto bo = service(InvoiceIn{});
        const QString key = c.arrange(*this, *bo);
        int failAt = 1;
        for (;; ++failAt) {
            SCOPED_TRACE(failAt);
            ASSERT_LT(failAt, 50) << "the operation never completed";
            const QString before = snapshot();
            int writes = 0;
            Session s = session("AP");
            s.beforeWrite = [&writes, failAt](const QString& sql) {
                if (++writes == failAt) throw DbError(sql, QStringLiteral("injected failure"), QStringLiteral("XX000"));
            };
            bo->init(4, s, true, QStringLiteral("appurz"));
            QString err;
            const bool done = c.run(*this, *bo, key, err);
            EXPECT_EQ(lockBook->held(), 0);
            if (writes < failAt) {
                EXPECT_TRUE(done) << err;
                break;
            }
            EXPECT_FALSE(done);
            EXPECT_EQ(err, "injected failure");
            EXPECT_EQ(snapshot(), before);
        }
        EXPECT_GT(failAt, 1) << "the operation writes nothing";
        const QString broken = brokenInvariants(*conn);
        EXPECT_TRUE(broken.isEmpty()) << broken;
    }
}

TEST_F(PurBillTest, AnOpeningSaveOrDeleteIsOneWriteAfterTheLineChecks)
{
    InvoiceIn in;
    in.date = QStringLiteral("2023-12-31");
    auto bo = service(in);
    Card none;
    bo->GetVoucherData(none.head, none.body, PurMoveCondition{true});
    const auto invoices = [&] { return count("SELECT COUNT(*) FROM PurBillVouch"); };
    const auto posted = [&] { return count("SELECT COUNT(*) FROM Ap_Detail"); };

    // The lines are checked before anything is written; the last line
    // refused is named.
    conn->exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, cother, bend, cexch_name) VALUES ('220201', '美元应付', 'AP', 1, '美元')"));
    const struct {
        const char* itemClass;
        const char* item;
        const char* account;
        const char* refusal;
    } lines[] = {
        {"01", "", "", "第2行科目为项目核算，请输入项目。"},
        {"", "", "220201", "第2行科目相关的币种与表头的币种不符！"},
        {"", "", "2202", ""},
    };
    for (const auto& l : lines) {
        Card c = fill(*bo, in);
        QList<RowValues> rows = rowsetValues(c.body);
        rows[1].set(QStringLiteral("citem_class"), QLatin1String(l.itemClass));
        rows[1].set(QStringLiteral("citemcode"), QLatin1String(l.item));
        rows[1].set(QStringLiteral("cdebithead"), QLatin1String(l.account));
        c.body = makeRowset(purbill::bodyFields(), rows);
        EXPECT_EQ(bo->OpeningLinesRefusal(c.head, c.body), QString::fromUtf8(l.refusal)) << l.account;
        QString key, text;
        if (*l.refusal) {
            EXPECT_FALSE(bo->SaveOpening(c.head, c.body, false, QString(), 0, key, text));
            EXPECT_EQ(text, QString::fromUtf8(l.refusal));
            EXPECT_EQ(invoices(), 0);
        }
    }

    // A closed month refuses the audit: the save goes with it.
    setLastClosed(1);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    Card c = fill(*bo, in);
    QString key, text;
    EXPECT_FALSE(bo->SaveOpening(c.head, c.body, false, QString(), 7, key, text));
    EXPECT_EQ(text, QStringLiteral("    系统第一个月份已经结账，\r\r不能对期初余额进行增删改!"));
    EXPECT_EQ(invoices(), 0);
    EXPECT_EQ(posted(), 0);

    setLastClosed(0);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    c = fill(*bo, in);
    ASSERT_TRUE(bo->SaveOpening(c.head, c.body, false, QString(), 7, key, text)) << text;
    const RecordSet h = head(*bo, key);
    EXPECT_EQ(h[QStringLiteral("ivtid")].toInt(), 7);
    EXPECT_FALSE(h[QStringLiteral("cPBVVerifier")].toString().isEmpty());
    EXPECT_EQ(h[QStringLiteral("dSDate")].toDate(), QDate(2023, 12, 31));
    EXPECT_EQ(posted(), 2);
    const QString number = h[QStringLiteral("cPBVCode")].toString();

    // A modify cancels the audit, saves and audits again, in one write.
    Card m = load(*bo, key, true);
    ASSERT_TRUE(bo->SaveOpening(m.head, m.body, true, number, 7, key, text)) << text;
    EXPECT_EQ(posted(), 2);
    EXPECT_EQ(bo->StoredVersion(key), head(*bo, key)[QStringLiteral("Zorvts")].toString());

    // The delete is refused by the closed month's cancel and changes nothing.
    setLastClosed(1);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    Card d = load(*bo, key, true);
    bool auditRefused = false;
    EXPECT_FALSE(bo->DeleteOpening(d.head, d.body, number, text, auditRefused));
    EXPECT_TRUE(auditRefused);
    EXPECT_EQ(invoices(), 1);
    EXPECT_EQ(posted(), 2);

    setLastClosed(0);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    d = load(*bo, key, true);
    ASSERT_TRUE(bo->DeleteOpening(d.head, d.body, number, text, auditRefused)) << text;
    EXPECT_EQ(invoices(), 0);
    EXPECT_EQ(posted(), 0);
    EXPECT_EQ(brokenInvariants(*conn), QString());
    EXPECT_EQ(lockBook->held(), 0);
}

}  // namespace
}  // namespace arap::test
