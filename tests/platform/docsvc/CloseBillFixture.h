/*
 * Takes a CloseBillBO through the whole life of a bill on the account set that DocFixture seeds. A
 * BillIn becomes a Card through a blank load and one fieldChange for each value typed; check and
 * save then work on that Card, and later steps find the bill by its iID. Helpers that write
 * through the service open a Transaction on the session's connection and return before the commit
 * when the service refuses. Reading back goes through conn, which is also the connection of
 * session 1, while other session numbers get a connection of their own.
 */
#pragma once
// The receipt and payment service driven as the card drives it: a bill
// filled from what the caller types, saved, loaded, audited and deleted in
// the caller's transaction, and what was stored read back.
#include "DocTestKit.h"
#include "platform/db/RowsetXml.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/BatchSign.h"
#include "platform/suite/ListCondition.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "support/LedgerInvariants.h"

#include <QDomDocument>
#include <gtest/gtest.h>

// Names of their own: the invoice services' tests have fixtures of the
// same shape in the same program.
namespace arap::test::closebilltest {

// An empty field is not typed at all, so a default LineIn adds a line that keeps what newBodyLine
// put there.
struct LineIn {
    QString kind;  // "应收款", "预付款", ... ; empty: the first kind
    QString amountF;
    QString partner;
    QString contract;
};

// Amounts, rates and dates are text because they reach fieldChange as typed. In fill, side only
// picks the default partner, so the service passed along must have been opened for the same side.
struct BillIn {
    QString side = QStringLiteral("AR");
    QString type = QStringLiteral("48");
    QString partner;  // default: the side's first partner
    QString currency;
    QString rate;
    QString amountF = QStringLiteral("100.00");
    QString digest;
    QString date;
    QString number;
    QString contract;
    QList<LineIn> lines{LineIn{}};
};

class CloseBillTest : public DocFixture {
protected:
    // The base must run first because it sets conn. Style 1 leads to 1002 for 人民币 and to 100202
    // for 美元, both under cFlag AR; no AP row is added here.
    void SetUp() override
    {
        DocFixture::SetUp();
        conn->insertRow("SettleStyle", {{"cSSCode", "1"}, {"cSSName", "现金支票"}, {"bSSEnd", 1}});
        conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "1"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", "AR"}});
        conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "1"}, {"cExch_Name", "美元"}, {"cCode", "100202"}, {"cFlag", "AR"}});
    }

    // The opening flag is set before init, and blank and load read it back from the service to
    // build their load conditions.
    std::unique_ptr<CloseBillBO> bills(const QString& side, int sessionNo = 1, bool opening = false) const
    {
        auto bo = std::make_unique<CloseBillBO>();
        bo->setOpening(opening);
        bo->init(session(side, sessionNo));
        return bo;
    }

    // A refused change fails the test but does not stop it, so the changes after it still run and
    // may report errors that only follow from the first.
    void change(CloseBillBO& bo, Card& c, const QString& cell)
    {
        QString e;
        EXPECT_TRUE(bo.fieldChange(cell, c.head, c.body, e)) << cell << " " << e;
    }

    // Asks with 0 and an empty id, where load below passes 2 and the bill's id.
    Card blank(CloseBillBO& bo, const QString& type)
    {
        Card c;
        int vtId = 0;
        QString err;
        EXPECT_TRUE(bo.load(billLoadCondition(0, QString(), type, 0, bo.opening()), c.head, c.body, vtId, err)) << err;
        return c;
    }

    // Each change works on the card the previous one left, so the order counts: the amount comes
    // after currency and rate. A default BillIn gives partner C001, amount 100.00 and one line.
    Card fill(CloseBillBO& bo, const BillIn& in)
    {
        Card c = blank(bo, in.type);
        const QString partner = in.partner.isEmpty() ? (in.side == "AP" ? QStringLiteral("V001") : QStringLiteral("C001")) : in.partner;
        change(bo, c, headCell("cDwCode", partner));
        if (!in.date.isEmpty()) change(bo, c, headCell("dVouchDate", in.date));
        if (!in.currency.isEmpty()) change(bo, c, headCell("cexch_name", in.currency));
        if (!in.rate.isEmpty()) change(bo, c, headCell("iExchRate", in.rate));
        change(bo, c, headCell("iAmount_f", in.amountF));
        if (!in.digest.isEmpty()) change(bo, c, headCell("cDigest", in.digest));
        if (!in.number.isEmpty()) change(bo, c, headCell("cVouchID", in.number));
        if (!in.contract.isEmpty()) change(bo, c, headCell("cContractID", in.contract));
        int row = 0;
        for (const LineIn& l : in.lines) {
            // The call gets a copy, so row keeps numbering the cells below whatever newBodyLine
            // does with its argument. Rows count from 1.
            int line = ++row;
            bo.newBodyLine(c.head, c.body, line);
            if (!l.kind.isEmpty()) change(bo, c, bodyCell(row, "cType", l.kind));
            if (!l.partner.isEmpty()) change(bo, c, bodyCell(row, "cCusVen", l.partner));
            if (!l.amountF.isEmpty()) change(bo, c, bodyCell(row, "iAmt_f", l.amountF));
            if (!l.contract.isEmpty()) change(bo, c, bodyCell(row, "cConID", l.contract));
        }
        return c;
    }

    // Check and save in a transaction of the caller's, committed only when
    // saved; text is the alarm or the refusal.
    bool save(CloseBillBO& bo, Card& c, bool isNew, QString& text)
    {
        // Opened before check, so what check reads and what save writes belong to one transaction.
        Transaction t(*bo.session().db);
        if (!bo.check(c.head, c.body, text, isNew)) return false;
        if (!bo.save(c.head, c.body, text, isNew)) return false;
        t.commit();
        return true;
    }

    // The iID is taken from the card's head after the save, so it relies on save having written it
    // there. After a refused save the test is marked failed and the value returned should not be
    // used.
    QString create(CloseBillBO& bo, const BillIn& in, QString* alarm = nullptr)
    {
        Card c = fill(bo, in);
        QString text;
        EXPECT_TRUE(save(bo, c, true, text)) << text;
        if (alarm) *alarm = text;
        return c.value("iID");
    }

    // The result and the error text of the load are dropped, so a test must judge by the card
    // itself, for example by lineCount().
    Card load(CloseBillBO& bo, const QString& id, const QString& type = QStringLiteral("48"), int location = 0)
    {
        Card c;
        int vtId = 0;
        QString err;
        bo.load(billLoadCondition(2, id, type, location, bo.opening()), c.head, c.body, vtId, err);
        return c;
    }

    // The star means the version now stored, read before the transaction opens. Any other text
    // goes to the service unchanged, which lets a test delete with an outdated version.
    bool remove(CloseBillBO& bo, const QString& id, QString& err, bool note = false, const QString& version = "*")
    {
        const QString v = version == "*" ? stored(id, "Zorvts") : version;
        Transaction t(*bo.session().db);
        if (!bo.deleteBill(billDeleteCondition(id, note), err, v)) return false;
        t.commit();
        return true;
    }

    // A column name cannot be bound as a parameter, so it is put into the SQL text and must be a
    // literal from the test; the id is bound as a number.
    QString stored(const QString& id, const char* column)
    {
        return conn->scalar(QStringLiteral("SELECT %1 FROM Ap_CloseBill WHERE iID = ?").arg(QLatin1String(column)), {id.toLongLong()})
            .toString();
    }
    // Writes straight to the table, past the service's checks, to set up states for a test. A card
    // loaded earlier does not show the change.
    void setStored(const QString& id, const char* column, const SqlValue& v)
    {
        conn->exec(QStringLiteral("UPDATE Ap_CloseBill SET %1 = ? WHERE iID = ?").arg(QLatin1String(column)), {v, id.toLongLong()});
    }

    // Compare the text from before and after a call to see whether it touched a bill. Ordering by
    // key keeps the text stable, and <null> keeps a NULL apart from an empty string.
    QString bills()
    {
        QString out;
        for (const char* sql : {"SELECT * FROM Ap_CloseBill ORDER BY iID", "SELECT * FROM Ap_CloseBills ORDER BY ID"}) {
            const RecordSet rs = conn->query(QString::fromLatin1(sql));
            for (const QVariantList& row : rs.rows()) {
                QStringList cells;
                for (const QVariant& v : row) cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                out += cells.join('|') + '\n';
            }
        }
        return out;
    }

    // Audit and cancel audit in a transaction of the caller's, committed
    // only when done; the stored version unless one is given.
    bool audit(CloseBillBO& bo, const QString& id, QString& text, const QString& version = "*",
               const std::optional<QString>& opinion = std::nullopt)
    {
        Transaction t(*bo.session().db);
        if (!bo.audit(billAuditCondition(id, version == "*" ? stored(id, "Zorvts") : version, QString(), QString()), text,
                      opinion))
            return false;
        t.commit();
        return true;
    }
    // Takes no version, so it always presents the one now stored.
    bool cancelAudit(CloseBillBO& bo, const QString& id, QString& text)
    {
        Transaction t(*bo.session().db);
        if (!bo.cancelAudit(billAuditCondition(id, stored(id, "Zorvts"), QString(), QString()), text)) return false;
        t.commit();
        return true;
    }
    int ownRows(const QString& side)
    {
        return conn->scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND cCancelNo LIKE 'JZ%'", {side}).toInt();
    }

    // A batch, or one call by name, in a transaction of the session's,
    // committed only when it ran.
    BatchAnswer batch(const Session& s, const ListCondition& condition)
    {
        // The answer is returned whether or not the batch ran, so a test can still read what a
        // failed one reported.
        Transaction t(*s.db);
        BatchAnswer answer = BatchSign_CloseBill(s, condition.toXml());
        if (answer.ok) t.commit();
        return answer;
    }
    bool byName(const char* entry, const Session& s, const QString& condition, QString& text)
    {
        Transaction t(*s.db);
        if (!FindSignEntry(QLatin1String(entry))(s, condition, text)) return false;
        t.commit();
        return true;
    }
    // A rowset that does not parse gives an empty list, the same as one without rows. A row
    // lacking the attribute adds an empty string, so the list still has one entry for each row.
    static QStringList rowValues(const BatchAnswer& answer, const char* attribute = "cVouchID")
    {
        QDomDocument doc;
        QStringList out;
        if (!doc.setContent(answer.rowset)) return out;
        for (const QDomElement& r : RowsetRows(doc)) out << r.attribute(QString::fromLatin1(attribute));
        return out;
    }

    void expectInvariants()
    {
        const QString broken = brokenBillInvariants(*conn);
        EXPECT_TRUE(broken.isEmpty()) << broken;
    }
};

}  // namespace arap::test::closebilltest
