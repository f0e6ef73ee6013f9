/*
 * Drives PurBillBO through an invoice's life for both its families, purchase and outsourcing. The
 * card is not typed cell by cell: fill lays the caller's values over AddNew's defaults and builds
 * both rowsets at once. Saving yields a key, and load, head, sign and remove find the invoice by
 * it. Saving and deleting answer with a refusal text that is empty on success, while signing
 * returns a bool and fills a text. The helpers save, sign and remove commit their own transaction
 * on success; openingSign leaves that to its caller.
 */
#pragma once
// The purchase and outsourcing invoice service driven as its card drives
// it, on a small account set: an invoice filled from what the caller
// types, saved, loaded, audited and deleted, and what was stored read back.
#include "DocTestKit.h"
#include "platform/docsvc/pur/PurBillBO.h"

#include <QDomDocument>

// Names of their own: the other invoice services' tests have fixtures of
// the same shape in the same program.
namespace arap::test::purbilltest {

// I001 is one of the two items SetUp adds to Inventory; a test that uses a code other than I001 or
// I002 has to insert it first.
struct LineIn {
    QString inv = QStringLiteral("I001");
    QString qty = QStringLiteral("2");
    QString cost = QStringLiteral("100");
    QString taxRate = QStringLiteral("17");
};

// The kind, word and blue flag are used by service() and the rest by fill, so give both the same
// InvoiceIn. The default lines are 2 at 100 and 3 at 50.5, that is 200 and 151.5, which brings in
// an amount with decimals.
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

// Changes only the first row, adding one if the document has none, and then builds the whole
// rowset anew. The caller supplies the field list, so it should be the one the document was made
// with, such as purbill::headFields() for a head.
inline void setField(QDomDocument& doc, const QStringList& fields, const QString& name, const QString& value)
{
    QList<RowValues> rows = rowsetValues(doc);
    if (rows.isEmpty()) rows << RowValues();
    rows.first().set(name, value);
    doc = makeRowset(fields, rows);
}

// Building the element through the DOM escapes quotes and angle brackets in the values. The -1
// writes the XML without added line breaks or indentation.
inline QString conditionXml(const QString& id, const QString& version, const QString& type, const QString& number)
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

// The using declarations make these protected members public, so functions outside the class can
// work with a fixture they are handed.
class PurBillTest : public DocFixture {
public:
    using DocFixture::conn;
    using DocFixture::lockBook;
    using DocFixture::snapshot;

    // The vouchers on the own rows of the invoice numbered `number` (both
    // rows expected).
    void expectOwnRowsOn(const QString& number, const QString& voucher)
    {
        // The own rows are found by JZ01 followed by the invoice number, so number "0000000001"
        // looks for "JZ010000000001".
        const RecordSet own = conn->query(QStringLiteral("SELECT cPZID FROM Ap_Detail WHERE cCancelNo = ?"), {"JZ01" + number});
        // Stops before the loop when the count is wrong, but leaves only this function; the
        // calling test goes on.
        ASSERT_EQ(own.recordCount(), 2);
        for (int r = 0; r < own.recordCount(); ++r) EXPECT_EQ(own.at(r, QStringLiteral("cPZID")).toString(), voucher) << r;
    }

protected:
    // The insert needs the conn that the base sets up, so the base comes first.
    void SetUp() override
    {
        DocFixture::SetUp();
        conn->exec(QStringLiteral("INSERT INTO Inventory (cInvCode, cInvName, bsale) VALUES ('I001', '电机', 1), ('I002', '齿轮', 1)"));
    }

public:
    // The session is on the AP side for both kinds. A refused init fails the test, yet the service
    // is still returned.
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
        // Each child element of the defaults carries one field as a key and a value. They are
        // copied first so that the settings below replace them.
        for (QDomElement e = defaults.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            h.set(e.attribute(QStringLiteral("key")), e.attribute(QStringLiteral("value")));
        if (!in.typeName.isEmpty()) h.set(QStringLiteral("cPBVBillType"), in.typeName);
        h.set(QStringLiteral("cVenCode"), in.vendor);
        // This department and the account 2202 below are among the rows DocFixture seeds, and
        // every invoice gets them whatever InvoiceIn says.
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

    // VoucherSave2 takes 1 for a changed invoice and 2 for a new one. Only an empty refusal leads
    // to the commit.
    QString save(PurBillBO& bo, Card& c, bool modify, QString& key)
    {
        Transaction t(*bo.session().db);
        const QString refusal = bo.VoucherSave2(c.head, c.body, modify ? 1 : 2, key);
        if (refusal.isEmpty()) t.commit();
        return refusal;
    }

    // Comparing with an empty string makes a failing test print the refusal itself.
    QString create(PurBillBO& bo, const InvoiceIn& in)
    {
        Card c = fill(bo, in);
        QString key;
        EXPECT_EQ(save(bo, c, false, key), QString());
        return key;
    }

    // The flag has to suit the stored invoice; remove takes it from bFirst for this reason.
    Card load(PurBillBO& bo, const QString& key, bool opening = false)
    {
        Card c;
        bo.GetVoucherData(c.head, c.body, PurMoveCondition{opening}, key);
        return c;
    }

    // The stored head in the service's family's table.
    RecordSet head(const PurBillBO& bo, const QString& key) const
    {
        // The family decides between the two tables, so ask with a service of the kind that saved
        // the key.
        const QString table = bo.family() == purbill::Family::Purchase ? QStringLiteral("PurBillVouch")
                                                                        : QStringLiteral("OM_PurBillVouch");
        return conn->query(QStringLiteral("SELECT * FROM %1 WHERE PBVID = ?").arg(table), {key.toLongLong()});
    }

    // The type, number and version come from the stored head, read before the transaction opens.
    // The sign functions take a session, not a service, so bo only supplies its session and
    // family.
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

    // Delete works on a loaded card rather than a key, so the card is fetched first, as an opening
    // one when the stored bFirst says so.
    QString remove(PurBillBO& bo, const QString& key)
    {
        Card c = load(bo, key, xmlFlag(head(bo, key)[QStringLiteral("bFirst")].toString()));
        Transaction t(*bo.session().db);
        const QString refusal = bo.Delete(c.head, c.body);
        if (refusal.isEmpty()) t.commit();
        return refusal;
    }

    // Read as UTF-8, so a query may contain Chinese text; values cannot be bound here and must
    // stand in the SQL.
    int count(const char* sql) const { return conn->scalar(QString::fromUtf8(sql)).toInt(); }

    // The opening sign (or its cancel) of the stored invoice, by its type
    // and number, in the caller's transaction.
    bool openingSign(PurBillBO& bo, const QString& key, bool cancel, QString& text)
    {
        const RecordSet h = head(bo, key);
        QDomDocument doc;
        doc.setContent(conditionXml(key, h[QStringLiteral("Zorvts")].toString(), h[QStringLiteral("cPBVBillType")].toString(),
                                    h[QStringLiteral("cPBVCode")].toString()));
        // Turns the ordinary condition into the opening one: cCancelNo is taken out and bFirst is
        // set to true.
        doc.documentElement().removeAttribute(QStringLiteral("cCancelNo"));
        doc.documentElement().setAttribute(QStringLiteral("bFirst"), QStringLiteral("true"));
        const QString cond = doc.toString(-1);
        return cancel ? CancelSign_PurBill(bo.session(), cond, text) : Sign_PurBill(bo.session(), cond, text);
    }
};

}  // namespace arap::test::purbilltest
