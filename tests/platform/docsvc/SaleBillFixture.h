/*
 * Drives a SaleBillBO as the card would and hands the tests what the service answered. A Card
 * holds two XML rowsets, head and body, and fill builds it by passing typed values through the
 * service's field checks. Saving, auditing, cancelling an audit and deleting each run in a
 * transaction that is committed only when the service accepts. Writes use the connection of the
 * service's session, while version, condition and count read back through the fixture's conn. An
 * audit needs a saved invoice first, because its condition is built from the stored row.
 */
#pragma once
// The sales invoice service driven as its card drives it, on a small
// account set: an invoice filled from what the caller types, saved,
// loaded, audited and deleted, and what was stored read back.
#include "DocTestKit.h"
#include "platform/docsvc/sale/SaleBillBO.h"

#include <QDomDocument>

// Names of their own: the other invoice services' tests have fixtures of
// the same shape in the same program.
namespace arap::test::salebilltest {

struct LineIn {
    QString inv = QStringLiteral("I001");
    QString qty = QStringLiteral("2");
    QString price = QStringLiteral("100");
    QString taxRate = QStringLiteral("13");
};

struct InvoiceInput {
    int kind = 0;  // VoucherType: 0 blue "26", 1 red "26", 2 blue "27"
    QString customer = QStringLiteral("C001");
    // Left empty, this and the three fields after it are skipped by fill, so the card keeps
    // whatever the service put there.
    QString currency;
    QString rate;
    QString date;
    QString number;
    QList<LineIn> lines{LineIn{}, LineIn{QStringLiteral("I002"), QStringLiteral("3"), QStringLiteral("50.5"), QStringLiteral("13")}};
};

inline void setField(QDomDocument& doc, const QStringList& fields, const QString& name, const QString& value)
{
    QList<RowValues> rows = rowsetValues(doc);
    // An empty rowset gets a row here, because first() may not be called on an empty list.
    if (rows.isEmpty()) rows << RowValues();
    rows.first().set(name, value);
    doc = makeRowset(fields, rows);
}

inline QString auditXml(const QString& id, const QString& version, const QString& type, const QString& number, bool cash = false)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("condition"));
    e.setAttribute(QStringLiteral("type"), 0);
    e.setAttribute(QStringLiteral("SBVID"), id);
    e.setAttribute(QStringLiteral("Zorvts"), version);
    e.setAttribute(QStringLiteral("cVouchType"), type);
    e.setAttribute(QStringLiteral("cVouchID"), number);
    // cCancelNo carries the cash flag as 1 or 0. The indent of -1 below writes the XML without
    // added whitespace.
    e.setAttribute(QStringLiteral("cCancelNo"), cash ? 1 : 0);
    doc.appendChild(e);
    return doc.toString(-1);
}

class SaleBillTest : public DocFixture {
public:
    // The cases below are tables of lambdas that reach the fixture.
    using DocFixture::conn;
    using DocFixture::lockBook;
    using DocFixture::rights;
    using DocFixture::setLastClosed;
    using DocFixture::snapshot;

protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        // The default lines of InvoiceInput name I001 and I002, so both must exist before fill is
        // called.
        conn->exec(QStringLiteral("INSERT INTO Inventory (cInvCode, cInvName, bsale) VALUES ('I001', '电机', 1), ('I002', '齿轮', 1)"));
    }

public:
    std::unique_ptr<SaleBillBO> sales(int kind = 0, int sessionNo = 1) const
    {
        auto bo = std::make_unique<SaleBillBO>();
        // A function that returns a value can't use ASSERT, so a failed init is reported but the
        // service is still returned.
        EXPECT_TRUE(bo->init(kind, session("AR", sessionNo)));
        return bo;
    }

    // A head field typed and checked; fails the test when refused.
    void head(SaleBillBO& bo, Card& c, const QString& name, const QString& value)
    {
        // The value is written before it is checked, so a refused one stays in the head.
        setField(c.head, salebill::headFields(), name, value);
        EXPECT_EQ(bo.headFieldCheck(name, c.head, c.body), QString()) << name;
    }

    // A line cell typed and checked, as the card sends one row.
    QString cell(SaleBillBO& bo, Card& c, int row, const QString& name, const QString& value)
    {
        // Rows count from 1: on an empty body, row 2 first adds two blank rows and then works on
        // index 1. The check gets a one-row copy, so a refused value never reaches c.body, and an
        // accepted one brings along what the check changed in the row.
        QList<RowValues> rows = rowsetValues(c.body);
        while (rows.size() < row) rows << RowValues();
        RowValues line = rows.at(row - 1);
        line.set(name, value);
        QDomDocument one = makeRowset(salebill::bodyFields(), {line});
        const QString refusal = bo.bodyFieldCheck(name, one, c.head, row);
        if (refusal.isEmpty()) rows[row - 1] = rowsetValues(one).value(0);
        c.body = makeRowset(salebill::bodyFields(), rows);
        return refusal;
    }

    Card fill(SaleBillBO& bo, const InvoiceInput& invoice)
    {
        Card c;
        bo.prepareCard(c.head, false, &c.body);
        // The order matters to the checks, as each sees only what was entered before it: the
        // customer before the currency and rate, and in a line the item before its quantity and
        // price.
        head(bo, c, QStringLiteral("cCusCode"), invoice.customer);
        if (!invoice.date.isEmpty()) head(bo, c, QStringLiteral("dDate"), invoice.date);
        if (!invoice.currency.isEmpty()) head(bo, c, QStringLiteral("cexch_name"), invoice.currency);
        if (!invoice.rate.isEmpty()) head(bo, c, QStringLiteral("iExchRate"), invoice.rate);
        // The number is set directly and meets no field check, so a bad one shows up at save.
        if (!invoice.number.isEmpty()) setField(c.head, salebill::headFields(), QStringLiteral("cSBVCode"), invoice.number);
        int row = 0;
        for (const LineIn& l : invoice.lines) {
            ++row;
            EXPECT_EQ(cell(bo, c, row, QStringLiteral("cInvCode"), l.inv), QString());
            EXPECT_EQ(cell(bo, c, row, QStringLiteral("iTaxRate"), l.taxRate), QString());
            EXPECT_EQ(cell(bo, c, row, QStringLiteral("iQuantity"), l.qty), QString());
            EXPECT_EQ(cell(bo, c, row, QStringLiteral("iUnitPrice"), l.price), QString());
        }
        return c;
    }

    // Saves as the card does: in a transaction committed only when saved.
    QString save(SaleBillBO& bo, Card& c, bool modify, QString& link)
    {
        Transaction t(*bo.session().db);
        const QString refusal = bo.save(c.head, c.body, modify, link);
        if (refusal.isEmpty()) t.commit();
        return refusal;
    }

    QString create(SaleBillBO& bo, const InvoiceInput& invoice = {})
    {
        Card c = fill(bo, invoice);
        QString link;
        // A refusal fails the test but doesn't stop it; the caller then gets the link as save left
        // it.
        EXPECT_EQ(save(bo, c, false, link), QString());
        return link;
    }

    Card load(SaleBillBO& bo, const QString& link)
    {
        Card c;
        bo.loadByKey(c.head, c.body, link);
        return c;
    }

    QString version(const QString& link)
    {
        return conn->scalar(QStringLiteral("SELECT Zorvts FROM SaleBillVouch WHERE SBVID = ?"), {link.toLongLong()}).toString();
    }

    QString condition(const QString& link, const QString& v = QStringLiteral("*"), bool cash = false)
    {
        const RecordSet h = conn->query(QStringLiteral("SELECT cVouchType, cSBVCode FROM SaleBillVouch WHERE SBVID = ?"),
                                        {link.toLongLong()});
        // "*" stands for the stored version. Other text, even an empty string, is sent as it is,
        // which lets a test present a stale version.
        return auditXml(link, v == QLatin1String("*") ? version(link) : v, h[QStringLiteral("cVouchType")].toString(),
                        h[QStringLiteral("cSBVCode")].toString(), cash);
    }

    bool audit(SaleBillBO& bo, const QString& link, QString& text, const QString& v = QStringLiteral("*"), bool cash = false)
    {
        const QString c = condition(link, v, cash);
        Transaction t(*bo.session().db);
        // Returning here leaves the transaction uncommitted.
        if (!bo.audit(c, text)) return false;
        t.commit();
        return true;
    }

    bool cancelAudit(SaleBillBO& bo, const QString& link, QString& text, const QString& v = QStringLiteral("*"))
    {
        const QString c = condition(link, v);
        Transaction t(*bo.session().db);
        if (!bo.cancelAudit(c, text)) return false;
        t.commit();
        return true;
    }

    QString remove(SaleBillBO& bo, const QString& link)
    {
        // The head is loaded afresh, so deleteBill is given the current version and not one the
        // test saw earlier.
        Card c = load(bo, link);
        Transaction t(*bo.session().db);
        const QString refusal = bo.deleteBill(c.head);
        if (refusal.isEmpty()) t.commit();
        return refusal;
    }

    // The text is read as Latin-1, so Chinese values must be passed as parameters and not written
    // into the SQL.
    int count(const char* sql, const SqlParams& params = {}) { return conn->scalar(QString::fromLatin1(sql), params).toInt(); }
};

}  // namespace arap::test::salebilltest
