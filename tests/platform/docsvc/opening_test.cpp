// The opening documents of the four families as their cards and the
// opening list drive the services: save-and-sign and delete as one write
// each, the rows of period 0 they leave, modify under a new number, the
// cancel of a sign whose document row is already gone, the refusals of
// opening writes, navigation among opening documents, and a failure at
// each write leaving the database as before.
#include "DocTestKit.h"

#include "platform/db/Error.h"
#include "platform/docsvc/OpeningPosting.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/batch/BatchSign.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/note/ApNoteBO.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/docsvc/sale/SaleBillBO.h"
#include "platform/docsvc/sale/SaleRules.h"
#include "support/LedgerInvariants.h"

#include <functional>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Puts the kinds of opening document through the same checks. The table from families() has
// functions that build a service for a given session, fill a card and save, modify or delete it;
// most tests loop over the table and look for the result in Ap_Detail, the database snapshot and
// the lock book. An Entered carries key and number from one call to the next, so enter has to run
// before modify and remove. Table rows can share database tables, which is why several tests
// remove their documents at the end of a turn.
const QString kOpeningDate = QStringLiteral("2023-12-31");

// A document as the opening list names it.
struct Entered {
    // Holds cLink for other documents and notes, and iID or SBVID written as text for receipts and
    // invoices; keyValue turns the latter back into integers.
    QString key;
    QString number;
};

// Rebuilds the whole rowset from its values, so nodes of the old document that a caller still
// holds do not see the change. Only the first row is set, and an empty rowset gets that row first.
void setHead(QDomDocument& doc, const QStringList& fields, const QString& name, const QString& value)
{
    QList<RowValues> rows = rowsetValues(doc);
    if (rows.isEmpty()) rows << RowValues();
    rows.first().set(name, value);
    doc = makeRowset(fields, rows);
}

// The using lines make these fixture members public, because the functions in the Family table are
// not members and reach them through an OpeningTest reference.
class OpeningTest : public DocFixture {
public:
    using DocFixture::conn;
    using DocFixture::lockBook;
    using DocFixture::setLastClosed;
    using DocFixture::snapshot;
    using DocFixture::load;
    using DocFixture::storedVersion;

    // The base SetUp comes first because the statements after it go to conn. I001 and I002 are the
    // two items that invoiceCard sells.
    void SetUp() override
    {
        DocFixture::SetUp();
        setPartnerAccounts();
        conn->exec(QStringLiteral("INSERT INTO Inventory (cInvCode, cInvName, bsale) VALUES ('I001', '电机', 1), ('I002', '齿轮', 1)"));
        conn->exec(QStringLiteral("UPDATE Ap_InputCode SET cArCode = '1121', cApCode = '2201' WHERE cNum = '06'"));
        conn->exec(QStringLiteral("UPDATE Ap_InputCode SET cArCode = '112102', cApCode = '220102' WHERE cNum = '07'"));
    }

    // Gives a new session for one operation. Without an argument the hook is an empty function and
    // no failure is injected; the fault test passes one that throws.
    Session fresh(const QString& side, std::function<void(const QString&)> beforeWrite = {}) const
    {
        Session s = session(side);
        s.beforeWrite = std::move(beforeWrite);
        return s;
    }

    // ---- other documents
    std::unique_ptr<ApVouchBO> vouches(const Session& s) const
    {
        auto bo = std::make_unique<ApVouchBO>();
        // Opening mode is set before init here and in bills, but after init in sales; notes has no
        // such call and leaves the choice to saveOpening and deleteOpening.
        bo->setOpening(true);
        bo->init(s);
        return bo;
    }
    // Amount and lines stay at the defaults of DocSpec, which the Family table expects to post as
    // 100.00. The number may be empty; the service then supplies one, and enter reads it from the
    // saved card.
    Card vouchCard(ApVouchBO& bo, const QString& side, bool blue, const QString& number, const QString& digest = {})
    {
        DocSpec spec;
        spec.side = side;
        spec.blue = blue;
        spec.date = kOpeningDate;
        spec.number = number;
        spec.digest = digest;
        return fill(bo, spec);
    }

    // ---- receipts and payments
    std::unique_ptr<CloseBillBO> bills(const Session& s) const
    {
        auto bo = std::make_unique<CloseBillBO>();
        bo->setOpening(true);
        bo->init(s);
        return bo;
    }
    // Starts from the card that a load with 0 and an empty key returns, and then types into it
    // cell by cell as a user would. The result has a head of 100.00 and two lines of 60.00 and
    // 40.00, hence the two ledger rows and 10000 cents in the Family table.
    Card billCard(CloseBillBO& bo, const QString& side, const QString& type, const QString& number)
    {
        Card c;
        int vtId = 0;
        QString err;
        EXPECT_TRUE(bo.load(billLoadCondition(0, QString(), type, 0, true), c.head, c.body, vtId, err)) << err;
        // The service receives the whole card with each change and may alter other cells of it. A
        // refused change fails the test here, before a wrong card reaches the save.
        const auto change = [&](const QString& cell) {
            QString e;
            EXPECT_TRUE(bo.fieldChange(cell, c.head, c.body, e)) << cell << " " << e;
        };
        // The partner has to fit the side: a V code for payables, a C code for receivables.
        change(headCell(QStringLiteral("cDwCode"), side == QLatin1String("AP") ? QStringLiteral("V001") : QStringLiteral("C001")));
        change(headCell(QStringLiteral("dVouchDate"), kOpeningDate));
        change(headCell(QStringLiteral("iAmount_f"), QStringLiteral("100.00")));
        if (!number.isEmpty()) change(headCell(QStringLiteral("cVouchID"), number));
        // Line numbers count from 1, and the line has to exist before bodyCell can address it.
        int line = 1;
        bo.newBodyLine(c.head, c.body, line);
        change(bodyCell(1, QStringLiteral("iAmt_f"), QStringLiteral("60.00")));
        line = 2;
        bo.newBodyLine(c.head, c.body, line);
        change(bodyCell(2, QStringLiteral("iAmt_f"), QStringLiteral("40.00")));
        return c;
    }

    // ---- sales invoices
    std::unique_ptr<SaleBillBO> sales(const Session& s, int kind) const
    {
        auto bo = std::make_unique<SaleBillBO>();
        EXPECT_TRUE(bo->init(kind, s));
        bo->setOpening(true);
        return bo;
    }
    // The date can be given because the navigation test also needs a daily invoice, dated after
    // the opening date.
    Card invoiceCard(SaleBillBO& bo, const QString& number, const QString& date = kOpeningDate)
    {
        Card c;
        bo.prepareCard(c.head, false, &c.body);
        // Writes the value first and then lets the service check the field, since the check works
        // on the card as it stands. An empty text means that the value was accepted.
        const auto head = [&](const QString& name, const QString& value) {
            setHead(c.head, salebill::headFields(), name, value);
            EXPECT_EQ(bo.headFieldCheck(name, c.head, c.body), QString()) << name;
        };
        head(QStringLiteral("cCusCode"), QStringLiteral("C001"));
        head(QStringLiteral("dDate"), date);
        // The number goes straight into the head, without a field check.
        if (!number.isEmpty()) setHead(c.head, salebill::headFields(), QStringLiteral("cSBVCode"), number);
        // The direction comes from the kind given to init, not from a parameter, so the card
        // cannot disagree with its service.
        const bool blue = bo.isBlue();
        // At a price of 100 and a tax rate of 13 a piece comes to 113, so the lines are worth 226
        // and 339. Their sum of 565.00 is the 56500 cents of the Family table.
        const struct {
            const char* inv;
            const char* qty;
        } lines[] = {{"I001", "2"}, {"I002", "3"}};
        QList<RowValues> rows;
        for (const auto& l : lines) {
            RowValues line;
            // The field check takes a rowset, so the line travels in one of its own with a single
            // row. The line is not yet in rows, hence the + 1 for its number.
            const auto cell = [&](const QString& name, const QString& value) {
                line.set(name, value);
                QDomDocument one = makeRowset(salebill::bodyFields(), {line});
                EXPECT_EQ(bo.bodyFieldCheck(name, one, c.head, int(rows.size()) + 1), QString()) << name;
                // Reads the line back, so that whatever the check filled in is there for the next
                // cell and for the finished body.
                line = rowsetValues(one).value(0);
            };
            cell(QStringLiteral("cInvCode"), QLatin1String(l.inv));
            cell(QStringLiteral("iTaxRate"), QStringLiteral("13"));
            // A red invoice carries the minus sign in the quantity and keeps the price positive:
            // -2 and -3 pieces give -565.00.
            cell(QStringLiteral("iQuantity"), blue ? QLatin1String(l.qty) : QStringLiteral("-") + QLatin1String(l.qty));
            cell(QStringLiteral("iUnitPrice"), QStringLiteral("100"));
            rows << line;
        }
        c.body = makeRowset(salebill::bodyFields(), rows);
        return c;
    }

    // ---- notes
    std::unique_ptr<ApNoteBO> notes(const Session& s) const
    {
        auto bo = std::make_unique<ApNoteBO>();
        bo->init(s);
        return bo;
    }
    // A note has a head and no lines. The number is typed even when it is empty, and that change
    // is accepted; the refusal of a note without a number comes from saveOpening.
    Card noteCard(ApNoteBO& bo, const QString& side, const QString& type, const QString& number, const QString& bank = {})
    {
        Card c;
        int vtId = 0;
        QString err;
        EXPECT_TRUE(bo.load(loadCondition(0, QString(), std::nullopt, type, 0), c.head, vtId, err)) << err;
        const auto change = [&](const QString& key, const QString& value) {
            QString e;
            EXPECT_TRUE(bo.fieldChange(headCell(key, value), c.head, e)) << key << " " << e;
        };
        change(QStringLiteral("cVouchID"), number);
        change(QStringLiteral("cDwCode"), side == QLatin1String("AP") ? QStringLiteral("V001") : QStringLiteral("C001"));
        change(QStringLiteral("iAmount"), QStringLiteral("100.00"));
        // The note was received before the opening date and falls due after it, so it is still
        // open at the start.
        change(QStringLiteral("dReceiptDate"), QStringLiteral("2023-12-20"));
        change(QStringLiteral("dExpireDate"), QStringLiteral("2024-03-20"));
        if (!bank.isEmpty()) change(QStringLiteral("cBank"), bank);
        return c;
    }

    QVariant scalar(const QString& sql, const SqlParams& params = {}) { return conn->scalar(sql, params); }
    int count(const QString& sql, const SqlParams& params = {}) { return scalar(sql, params).toInt(); }
};

// One family of opening documents as a table row: how a card enters,
// modifies and deletes one, how the list takes back its sign by name after
// deleting its rows, and what its sign writes.
struct Family {
    const char* name;
    QString side;
    QString type;
    int rows;        // period-0 rows of its sign
    int iFlag;       // of each row
    qint64 signedCents;  // side-signed sum of the rows
    // Saves and signs a new document (the number typed when given).
    std::function<bool(OpeningTest&, const Session&, const QString& number, Entered&, QString& err)> enter;
    // Loads, types the new number (when the family lets it change) and saves.
    std::function<bool(OpeningTest&, const Session&, const Entered&, const QString& number, Entered&, QString& err)> modify;
    // Reads the stored version itself just before deleting, so it also works after another write
    // has raised the version. For the same reason it cannot be used to test a stale one.
    std::function<bool(OpeningTest&, const Session&, const Entered&, QString& err)> remove;
    QString signEntry;  // the list's cancel-sign entry
    // The name under which the key is written into the sign condition text, as opposed to
    // keyColumn, which is used in SQL.
    QString keyName;
    bool bFirst;
    // These names are put into the SQL text with arg, since a parameter cannot stand for a table
    // or column. Notes leave lineTable and lineKey empty, and the tests skip the line statements
    // for them.
    QString headTable, numberColumn, keyColumn, lineTable, lineKey;
    // Moves the open amount of the stored document, and back ("%1": the
    // sign of the move).
    QString settle;
};

// Binds the key as text for cLink and as an integer for the other key columns, following the same
// rule as keyValue.
QString versionOf(OpeningTest& t, const Family& f, const Entered& e)
{
    return t.conn->scalar(QStringLiteral("SELECT Zorvts FROM %1 WHERE %2 = ?").arg(f.headTable, f.keyColumn),
                          {f.keyColumn == QLatin1String("cLink") ? SqlValue(e.key) : SqlValue(e.key.toLongLong())})
        .toString();
}

// Builds fourteen rows: for each side two other documents, two receipts or payments and two notes,
// and then two invoices for AR alone. The functions capture side, blue, type and kind by value,
// because they run long after these loop variables are gone.
std::vector<Family> families()
{
    std::vector<Family> all;
    for (const QString side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        for (const bool blue : {true, false}) {
            // The initializer covers name, side, type, rows, iFlag and signedCents, in the order
            // of the declaration; inserting a field among them would shift the values. The
            // remaining fields are assigned one by one below.
            Family f{blue ? "other document, blue" : "other document, red", side, side == "AR" ? "R0" : "P0", 1, 0,
                     blue ? 10000 : -10000};
            f.enter = [side, blue](OpeningTest& t, const Session& s, const QString& number, Entered& e, QString& err) {
                auto bo = t.vouches(s);
                Card c = t.vouchCard(*bo, side, blue, number);
                if (!bo->saveOpening(c.head, c.body, false, QString(), err)) return false;
                // Read after the save, because the key and a number that was not typed are known
                // only then.
                e = {c.value("cLink"), c.value("cVouchID")};
                return true;
            };
            f.modify = [](OpeningTest& t, const Session& s, const Entered& e, const QString& number, Entered& out,
                          QString& err) {
                auto bo = t.vouches(s);
                Card c = t.load(*bo, e.key);
                QString ignored;
                // The message of the field change goes to a separate string, so err holds nothing
                // but the answer of the save. If the new number were refused here, the test would
                // notice it by comparing m.number.
                if (!number.isEmpty()) bo->fieldChange(headCell("cVouchID", number), c.head, c.body, ignored);
                // The number the document was stored under goes along separately, since the card
                // may already hold the new one. Ledger rows are keyed by number, and those of the
                // old number have to disappear.
                if (!bo->saveOpening(c.head, c.body, true, e.number, err)) return false;
                out = {c.value("cLink"), c.value("cVouchID")};
                return true;
            };
            f.remove = [](OpeningTest& t, const Session& s, const Entered& e, QString& err) {
                auto bo = t.vouches(s);
                return bo->deleteOpening(e.key, t.storedVersion(e.key), err);
            };
            f.signEntry = "CancelSign_ApVouch";
            f.keyName = "cLink";
            f.bFirst = true;
            f.headTable = "Ap_Vouch";
            f.numberColumn = "cVouchID";
            f.keyColumn = "cLink";
            f.lineTable = "Ap_Vouchs";
            f.lineKey = "cLink";
            // A shift of one stored unit is enough to make the open amount differ, and the same
            // statement with a minus takes it back exactly.
            f.settle = "UPDATE Ap_Vouch SET iRAmount = iRAmount %1 1 WHERE cLink = ?";
            all.push_back(f);
        }
        // A receipt and a payment of each side, two lines each.
        for (const QString type : {QStringLiteral("48"), QStringLiteral("49")}) {
            // Type 48 belongs to AR and type 49 to AP; the other pairing is the reverse case. An
            // own document lowers the balance of its side, so its side-signed sum is -100.00, and
            // a reverse one raises it by 100.00.
            const bool own = type == (side == "AR" ? "48" : "49");
            Family f{own ? "own receipt or payment" : "reverse receipt or payment", side, type, 2, 0, own ? -10000 : 10000};
            f.enter = [side, type](OpeningTest& t, const Session& s, const QString& number, Entered& e, QString& err) {
                auto bo = t.bills(s);
                Card c = t.billCard(*bo, side, type, number);
                if (!bo->saveOpening(c.head, c.body, false, QString(), err)) return false;
                e = {c.value("iID"), c.value("cVouchID")};
                return true;
            };
            f.modify = [type](OpeningTest& t, const Session& s, const Entered& e, const QString& number, Entered& out,
                              QString& err) {
                auto bo = t.bills(s);
                Card c;
                int vtId = 0;
                // The key is given together with the value 2 here, while the note condition
                // further down uses 1 for the same purpose; the two functions do not share their
                // numbers.
                bo->load(billLoadCondition(2, e.key, type, 0, true), c.head, c.body, vtId, err);
                QString ignored;
                if (!number.isEmpty()) bo->fieldChange(headCell("cVouchID", number), c.head, c.body, ignored);
                if (!bo->saveOpening(c.head, c.body, true, e.number, err)) return false;
                out = {c.value("iID"), c.value("cVouchID")};
                return true;
            };
            f.remove = [](OpeningTest& t, const Session& s, const Entered& e, QString& err) {
                auto bo = t.bills(s);
                const QString v = t.conn->scalar("SELECT Zorvts FROM Ap_CloseBill WHERE iID = ?", {e.key.toLongLong()}).toString();
                return bo->deleteOpening(e.key, v, err);
            };
            f.signEntry = "CancelSign_CloseBill";
            f.keyName = "iID";
            f.bFirst = true;
            f.headTable = "Ap_CloseBill";
            f.numberColumn = "cVouchID";
            f.keyColumn = "iID";
            f.lineTable = "Ap_CloseBills";
            f.lineKey = "iID";
            // The open amount of a receipt sits on its lines. Only the line with the lowest ID is
            // moved, so one touched line has to be enough for a refusal.
            f.settle = "UPDATE Ap_CloseBills SET iRAmt = iRAmt %1 1 WHERE ID = (SELECT MIN(ID) FROM Ap_CloseBills WHERE iID = ?)";
            all.push_back(f);
        }
        // A bank and a commercial note: one row on the note account.
        for (const QString type : {QStringLiteral("50"), QStringLiteral("51")}) {
            Family f{type == "50" ? "bank acceptance note" : "commercial acceptance note", side, type, 1, 6, 10000};
            f.enter = [side, type](OpeningTest& t, const Session& s, const QString& number, Entered& e, QString& err) {
                auto bo = t.notes(s);
                // A note must have a number, so one is made up when the caller gives none: N-50 or
                // N-51. The same number on both sides does no harm, as the side is part of the
                // key.
                Card c = t.noteCard(*bo, side, type, number.isEmpty() ? QStringLiteral("N-%1").arg(type) : number);
                if (!bo->saveOpening(c.head, false, err)) return false;
                e = {c.value("cLink"), c.value("cVouchID")};
                return true;
            };
            // The note card keeps the number on modify.
            f.modify = [type](OpeningTest& t, const Session& s, const Entered& e, const QString&, Entered& out, QString& err) {
                auto bo = t.notes(s);
                Card c;
                int vtId = 0;
                bo->load(loadCondition(1, e.key, std::nullopt, type, 0), c.head, vtId, err);
                QString ignored;
                // With the number fixed, a changed digest gives the save something to write.
                bo->fieldChange(headCell("cDigest", "改"), c.head, ignored);
                if (!bo->saveOpening(c.head, true, err)) return false;
                out = {c.value("cLink"), c.value("cVouchID")};
                return true;
            };
            f.remove = [](OpeningTest& t, const Session& s, const Entered& e, QString& err) {
                auto bo = t.notes(s);
                const QString v = t.conn->scalar("SELECT Zorvts FROM Ap_Note WHERE cLink = ?", {e.key}).toString();
                return bo->deleteOpening(e.key, v, err);
            };
            f.signEntry = "CancelSign_ApNote";
            f.keyName = "cLink";
            f.bFirst = false;
            f.headTable = "Ap_Note";
            f.numberColumn = "cVouchID";
            f.keyColumn = "cLink";
            // An empty text sends the refusal test to its other branch, which marks the note as
            // processed through Ap_Note_Sub.
            f.settle = "";
            all.push_back(f);
        }
    }
    // Sales invoices of the receivables side: a blue special and a red
    // ordinary one, two lines each (2 × 113 + 3 × 113).
    for (const int kind : {0, 3}) {
        Family f{kind == 0 ? "sales invoice 26, blue" : "sales invoice 27, red", "AR", kind == 0 ? "26" : "27", 2, 0,
                 kind == 0 ? 56500 : -56500};
        f.enter = [kind](OpeningTest& t, const Session& s, const QString& number, Entered& e, QString& err) {
            auto bo = t.sales(s, kind);
            Card c = t.invoiceCard(*bo, number);
            QString key;
            if (!bo->saveOpening(c.head, c.body, false, QString(), key, err)) return false;
            e = {key, c.value("cSBVCode")};
            return true;
        };
        f.modify = [kind](OpeningTest& t, const Session& s, const Entered& e, const QString& number, Entered& out,
                          QString& err) {
            auto bo = t.sales(s, kind);
            Card c;
            bo->loadByKey(c.head, c.body, e.key);
            // Set directly in the head as in invoiceCard, so the save is the first to see the new
            // number.
            if (!number.isEmpty()) setHead(c.head, salebill::headFields(), "cSBVCode", number);
            // Goes in as the key of the stored invoice and comes back as the key after the save,
            // hence the local copy of the const Entered.
            QString key = e.key;
            if (!bo->saveOpening(c.head, c.body, true, e.number, key, err)) return false;
            out = {key, c.value("cSBVCode")};
            return true;
        };
        f.remove = [](OpeningTest& t, const Session& s, const Entered& e, QString& err) {
            // A service of kind 0 also deletes the red invoice of kind 3, as the delete goes by
            // key and version.
            auto bo = t.sales(s, 0);
            const QString v = t.conn->scalar("SELECT Zorvts FROM SaleBillVouch WHERE SBVID = ?", {e.key.toLongLong()}).toString();
            return bo->deleteOpening(e.key, v, err);
        };
        f.signEntry = "CancelSign_SaleBill";
        f.keyName = "SBVID";
        f.bFirst = true;
        f.headTable = "SaleBillVouch";
        f.numberColumn = "cSBVCode";
        f.keyColumn = "SBVID";
        f.lineTable = "SaleBillVouchs";
        f.lineKey = "SBVID";
        f.settle = "UPDATE SaleBillVouchs SET iMoneySum = iMoneySum %1 1 WHERE AutoID = (SELECT MIN(AutoID) FROM SaleBillVouchs WHERE SBVID = ?)";
        all.push_back(f);
    }
    return all;
}

// A text bound against an integer column may not compare as equal on each database, so iID and
// SBVID are bound as numbers.
SqlValue keyValue(const Family& f, const Entered& e)
{
    return f.keyColumn == QLatin1String("cLink") ? SqlValue(e.key) : SqlValue(e.key.toLongLong());
}

// Shows each row as period, iFlag and type, so a receipt of two lines gives "0/0/48 0/0/48" and a
// bank note "0/6/50". No rows give an empty text, which the tests use to prove that a posting is
// gone.
QString rowsText(OpeningTest& t, const Family& f, const QString& number)
{
    // The posting key does not contain the side, so cFlag has to be part of the search: AR and AP
    // notes of one type and number share a key.
    const RecordSet rs = t.conn->query(
        QStringLiteral("SELECT iPeriod, iFlag, cProcStyle, iDAmount, iCAmount FROM Ap_Detail WHERE cFlag = ? AND cCancelNo = ? ORDER BY Auto_ID"),
        {f.side, "JZ" + f.type + number});
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r)
        out << QStringLiteral("%1/%2/%3").arg(rs.at(r, "iPeriod").toInt()).arg(rs.at(r, "iFlag").toInt()).arg(rs.at(r, "cProcStyle").toString());
    return out.join(QLatin1Char(' '));
}

// Side-signed sum of the posting's rows, in cents.
qint64 signedCents(OpeningTest& t, const Family& f, const QString& number)
{
    const RecordSet rs = t.conn->query(
        QStringLiteral("SELECT iDAmount, iCAmount FROM Ap_Detail WHERE cFlag = ? AND cCancelNo = ?"), {f.side, "JZ" + f.type + number});
    Money sum;
    for (int r = 0; r < rs.recordCount(); ++r) {
        const Money d = rs.at(r, "iDAmount").toMoney();
        const Money c = rs.at(r, "iCAmount").toMoney();
        // AR counts debit minus credit and AP the opposite, so one expected value in the table
        // serves both sides.
        sum += f.side == QLatin1String("AR") ? d - c : c - d;
    }
    // A unit is a hundredth of a cent: 100.00 is 1000000 units and comes out as 10000.
    return sum.units() / 100;
}

TEST_F(OpeningTest, SaveAndSignWritesThePeriodZeroRowsOfEachFamilyAndTheListShowsThem)
{
    // A daily document of each side that no opening operation may touch.
    auto daily = service("AR");
    const QString dailyLink = create(*daily, DocSpec{});
    const auto dailyState = [&] {
        // Version, auditor and open amount together would betray a save, a sign or a settlement of
        // the daily document.
        return conn->query("SELECT Zorvts, cCheckMan, iRAmount FROM Ap_Vouch WHERE cLink = ?", {dailyLink}).rows();
    };
    const auto before = dailyState();

    for (const Family& f : families()) {
        SCOPED_TRACE(std::string(f.name) + " " + f.side.toStdString());
        Entered e;
        QString err;
        // The number is left empty, so the services choose it, and the checks below go by the
        // number that comes back.
        ASSERT_TRUE(f.enter(*this, fresh(f.side), QString(), e, err)) << err;
        EXPECT_FALSE(e.key.isEmpty());
        QStringList expected;
        for (int i = 0; i < f.rows; ++i) expected << QStringLiteral("0/%1/%2").arg(f.iFlag).arg(f.type);
        EXPECT_EQ(rowsText(*this, f, e.number), expected.join(' '));
        EXPECT_EQ(signedCents(*this, f, e.number), f.signedCents);
        // The opening list groups the side's period-0 rows of its view.
        const QString view = f.side == QLatin1String("AR") ? "Ap_DetailCust" : "Ap_DetailVend";
        // Counts groups and not rows, so a receipt with two ledger rows still has to appear as one
        // entry of the list.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT cVouchType, cVouchID FROM %1 WHERE cFlag = ? AND iPeriod = 0 "
                                       "AND cVouchType = ? AND cVouchID = ? GROUP BY cVouchType, cVouchID) g")
                            .arg(view),
                        {f.side, f.type, e.number}),
                  1);
        // The documents of earlier turns are still stored, so a clash between families would show
        // here too.
        EXPECT_EQ(brokenInvariants(*conn), QString());
    }
    EXPECT_EQ(dailyState(), before);
    EXPECT_EQ(lockBook->held(), 0);
}

TEST_F(OpeningTest, AModifiedNumberLeavesRowsOnlyUnderTheNewNumber)
{
    for (const Family& f : families()) {
        SCOPED_TRACE(std::string(f.name) + " " + f.side.toStdString());
        Entered e, m;
        QString err;
        ASSERT_TRUE(f.enter(*this, fresh(f.side), QStringLiteral("OLD-1"), e, err)) << err;
        // Notes keep their number; the others take the one typed.
        const bool renumbered = f.headTable != QLatin1String("Ap_Note");
        ASSERT_TRUE(f.modify(*this, fresh(f.side), e, QStringLiteral("NEW-1"), m, err)) << err;
        EXPECT_EQ(m.number, renumbered ? QStringLiteral("NEW-1") : e.number);
        // An empty text means that the old posting key has no rows left.
        if (renumbered) EXPECT_EQ(rowsText(*this, f, "OLD-1"), QString());
        EXPECT_EQ(signedCents(*this, f, m.number), f.signedCents);
        // Searches by side and type without the number, so a row left under a number nobody
        // expected would raise the count.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND iPeriod = 0"),
                        {f.side, f.type}),
                  f.rows);
        EXPECT_EQ(brokenInvariants(*conn), QString());
        // Removes by m and not by e, since an other document got a new key together with its new
        // number.
        ASSERT_TRUE(f.remove(*this, fresh(f.side), m, err)) << err;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ?"), {f.side, f.type}), 0);
        // The whole table must be empty, which works because this test makes no daily documents
        // and each turn ends with its own document removed.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(f.headTable)), 0);
        if (!f.lineTable.isEmpty()) EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(f.lineTable)), 0);
    }
    EXPECT_EQ(lockBook->held(), 0);
}

TEST_F(OpeningTest, TheListsCancelSignByNameRemovesTheRowsOfADocumentAlreadyDeleted)
{
    for (const Family& f : families()) {
        SCOPED_TRACE(std::string(f.name) + " " + f.side.toStdString());
        Entered e;
        QString err;
        ASSERT_TRUE(f.enter(*this, fresh(f.side), QString(), e, err)) << err;
        // The list deletes the stored rows first, then takes back the sign.
        {
            // The deletes and the cancel share one transaction, so the sign entry runs while the
            // document is already gone but nothing is committed yet.
            Transaction t(*conn);
            if (!f.lineTable.isEmpty())
                conn->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(f.lineTable, f.lineKey), {keyValue(f, e)});
            conn->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(f.headTable, f.keyColumn), {keyValue(f, e)});
            const SignEntry entry = FindSignEntry(f.signEntry);
            ASSERT_NE(entry, nullptr);
            // Type and number travel in the condition because they make up the posting key and can
            // no longer be read from the deleted document.
            const QString condition = signConditionText(f.keyName, SignCondition{e.key, f.type, e.number, QString(), f.bFirst});
            ASSERT_TRUE(entry(fresh(f.side), condition, err)) << err;
            t.commit();
        }
        EXPECT_EQ(rowsText(*this, f, e.number), QString());
        EXPECT_EQ(brokenInvariants(*conn), QString());
    }
    EXPECT_EQ(lockBook->held(), 0);
}

TEST_F(OpeningTest, EveryOpeningWriteIsRefusedWithItsTextAndChangesNothing)
{
    // Compared character for character, so the leading blanks and the two carriage returns are
    // part of the expected text.
    const QString closed = QStringLiteral("    系统第一个月份已经结账，\r\r不能对期初余额进行增删改!");
    for (const Family& f : families()) {
        SCOPED_TRACE(std::string(f.name) + " " + f.side.toStdString());
        Entered e;
        QString err;
        ASSERT_TRUE(f.enter(*this, fresh(f.side), QString(), e, err)) << err;
        // The state with just the entered document; each undo has to lead back to it before the
        // next refusal is tried.
        const QString before = snapshot();
        // One obstacle: arrange puts it up, run must fail with text, and undo takes it down. The
        // functions refer to variables of the current turn and must not outlive it.
        struct Refusal {
            const char* what;
            std::function<void()> arrange;
            std::function<bool(QString&)> run;
            QString text;
            std::function<void()> undo;
        };
        std::vector<Refusal> refusals{
            {"save in a closed month", [&] { setLastClosed(1); },
             [&](QString& text) {
                 Entered x;
                 return f.enter(*this, fresh(f.side), QStringLiteral("C-1"), x, text);
             },
             closed, [&] { setLastClosed(0); }},
            {"modify in a closed month", [&] { setLastClosed(1); },
             [&](QString& text) {
                 Entered x;
                 // An empty number leaves the number as loaded, so the closed month alone has to
                 // cause the refusal.
                 return f.modify(*this, fresh(f.side), e, QString(), x, text);
             },
             closed, [&] { setLastClosed(0); }},
            {"delete in a closed month", [&] { setLastClosed(1); }, [&](QString& text) { return f.remove(*this, fresh(f.side), e, text); },
             closed, [&] { setLastClosed(0); }},
        };
        if (!f.settle.isEmpty()) {
            // The open amount moved: the document is no longer the one entered.
            const auto settle = [&] { conn->exec(f.settle.arg("+"), {keyValue(f, e)}); };
            // Takes back exactly what settle added, so that the snapshot matches again.
            const auto unsettle = [&] { conn->exec(f.settle.arg("-"), {keyValue(f, e)}); };
            refusals.push_back({"modify of a settled document", settle,
                                [&](QString& text) {
                                    Entered x;
                                    return f.modify(*this, fresh(f.side), e, QString(), x, text);
                                },
                                kOpeningProcessed, unsettle});
            refusals.push_back({"delete of a settled document", settle,
                                [&](QString& text) { return f.remove(*this, fresh(f.side), e, text); }, kOpeningProcessed, unsettle});
        } else {
            // A note a processing named stays as it is.
            const auto named = [&] {
                // One row that names the note by its cLink is enough to count as processed.
                conn->exec("INSERT INTO Ap_Note_Sub (cLink, cProcStyle, cCancelNo, cFlag) VALUES (?, '9A', 'PJJ1', ?)", {e.key, f.side});
            };
            const auto unnamed = [&] { conn->exec("DELETE FROM Ap_Note_Sub WHERE cLink = ?", {e.key}); };
            refusals.push_back({"modify of a processed note", named,
                                [&](QString& text) {
                                    Entered x;
                                    return f.modify(*this, fresh(f.side), e, QString(), x, text);
                                },
                                kNoteProcessed, unnamed});
            refusals.push_back({"delete of a processed note", named,
                                [&](QString& text) { return f.remove(*this, fresh(f.side), e, text); }, kNoteProcessed, unnamed});
        }
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.what);
            // The comma operator runs arrange first and then takes the snapshot, so arranged
            // contains the obstacle. Comparing with before instead would report the obstacle
            // itself as a change.
            const QString arranged = (r.arrange(), snapshot());
            QString text;
            EXPECT_FALSE(r.run(text));
            EXPECT_EQ(text, r.text);
            EXPECT_EQ(snapshot(), arranged);
            r.undo();
            EXPECT_EQ(snapshot(), before);
        }
        // A version read before another write.
        conn->exec(QStringLiteral("UPDATE %1 SET Zorvts = Zorvts + 1 WHERE %2 = ?").arg(f.headTable, f.keyColumn), {keyValue(f, e)});
        {
            auto s = fresh(f.side);
            const QString now = snapshot();
            QString text;
            // The version was raised by one just above, so one less is what a list read earlier
            // would still hold.
            const QString old = QString::number(versionOf(*this, f, e).toLongLong() - 1);
            bool done = false;
            // Calls the services directly, because f.remove would fetch the current version and
            // the delete would succeed.
            if (f.headTable == QLatin1String("Ap_Vouch")) done = vouches(s)->deleteOpening(e.key, old, text);
            else if (f.headTable == QLatin1String("Ap_CloseBill")) done = bills(s)->deleteOpening(e.key, old, text);
            else if (f.headTable == QLatin1String("Ap_Note")) done = notes(s)->deleteOpening(e.key, old, text);
            else done = sales(s, 0)->deleteOpening(e.key, old, text);
            EXPECT_FALSE(done);
            EXPECT_EQ(text, kStale);
            EXPECT_EQ(snapshot(), now);
        }
        EXPECT_EQ(lockBook->held(), 0);
        // Clean up for the next family of the same table.
        ASSERT_TRUE(f.remove(*this, fresh(f.side), e, err)) << err;
    }
}

TEST_F(OpeningTest, AFailureAfterAnyWriteOfSaveOrDeleteLeavesTheDatabaseAsBefore)
{
    for (const Family& f : families()) {
        SCOPED_TRACE(std::string(f.name) + " " + f.side.toStdString());
        Entered e;
        QString err;
        // F-1 is the document that the modify and delete runs work on; the save run enters F-2
        // beside it.
        ASSERT_TRUE(f.enter(*this, fresh(f.side), QStringLiteral("F-1"), e, err)) << err;
        using Run = std::function<bool(const Session&, QString&)>;
        // The order of the runs matters. Modify renumbers F-1 to F-3 and updates e, which the
        // functions share by reference, and delete then removes the document under its new key.
        const std::vector<std::pair<const char*, Run>> runs{
            {"save and sign",
             [&](const Session& s, QString& text) {
                 Entered x;
                 // The same number can be used in each turn because a failed save must leave
                 // nothing behind; a leftover F-2 could make the next attempt fail for another
                 // reason.
                 return f.enter(*this, s, QStringLiteral("F-2"), x, text);
             }},
            {"modify",
             [&](const Session& s, QString& text) {
                 Entered x;
                 // Returns before e is replaced, so after a failed turn e still names the stored
                 // document.
                 if (!f.modify(*this, s, e, QStringLiteral("F-3"), x, text)) return false;
                 e = x;  // renumbered: an other document's key goes with its number
                 return true;
             }},
            {"delete", [&](const Session& s, QString& text) { return f.remove(*this, s, e, text); }},
        };
        for (const auto& [what, run] : runs) {
            SCOPED_TRACE(what);
            int failAt = 1;
            for (;; ++failAt) {
                SCOPED_TRACE(failAt);
                ASSERT_LT(failAt, 60) << "the operation never completed";
                const QString before = snapshot();
                int writes = 0;
                const Session s = fresh(f.side, [&writes, failAt](const QString& sql) {
                    if (++writes == failAt) throw DbError(sql, QStringLiteral("injected failure"), QStringLiteral("XX000"));
                });
                QString text;
                const bool done = run(s, text);
                EXPECT_EQ(lockBook->held(), 0);
                // The hook did not fire, so the run made failAt - 1 writes and finished. Its
                // effect stays in the database for the next run.
                if (writes < failAt) {
                    EXPECT_TRUE(done) << text;
                    break;
                }
                EXPECT_FALSE(done);
                EXPECT_EQ(text, "injected failure");
                EXPECT_EQ(snapshot(), before);
            }
            // An operation of two writes fails at 1 and 2 and completes at 3, so anything above 2
            // proves at least two separate writes that have to be undone together.
            EXPECT_GT(failAt, 2) << "the operation writes in one step";
            EXPECT_EQ(brokenInvariants(*conn), QString());
        }
        // What the first run entered goes too.
        conn->exec("DELETE FROM Ap_Detail");
        // Emptied with plain SQL instead of the services, as F-2 is still there under a key that
        // was not kept. Notes have no line table, hence the test for an empty name.
        for (const QString& t : {f.headTable, f.lineTable})
            if (!t.isEmpty()) conn->exec(QStringLiteral("DELETE FROM %1").arg(t));
    }
}

TEST_F(OpeningTest, NavigationKeepsToOpeningDocumentsOfTheDirectionAndKind)
{
    // Daily and opening documents side by side.
    auto daily = service("AR");
    // A blue and a red daily document are there as wrong answers for navigation in either
    // direction.
    create(*daily, DocSpec{});
    DocSpec red;
    red.blue = false;
    create(*daily, red);
    Entered blue1, blue2, red1;
    QString err;
    // An ASSERT inside a lambda leaves the lambda and not the test; the test goes on with an empty
    // Entered.
    const auto enterVouch = [&](bool blue, const QString& number, Entered& e) {
        auto bo = vouches(fresh("AR"));
        Card c = vouchCard(*bo, "AR", blue, number);
        ASSERT_TRUE(bo->saveOpening(c.head, c.body, false, QString(), err)) << err;
        e = {c.value("cLink"), c.value("cVouchID")};
    };
    // The red Q2 is entered between the two blue ones, so a step from Q1 to Q3 has to pass over
    // it.
    enterVouch(true, "Q1", blue1);
    enterVouch(false, "Q2", red1);
    enterVouch(true, "Q3", blue2);
    auto bo = vouches(fresh("AR"));
    // From the red one, first and last stay red; from a blue one, blue.
    const struct {
        QString from;
        bool blue;
        // The values are 1 for first, 2 for previous, 3 for next and 4 for last, as the expected
        // keys show.
        int location;
        QString expected;
    } moves[] = {
        {red1.key, false, 1, red1.key}, {red1.key, false, 4, red1.key}, {blue1.key, true, 3, blue2.key},
        {blue2.key, true, 2, blue1.key}, {blue1.key, true, 4, blue2.key},
    };
    for (const auto& m : moves) {
        // The direction is passed along with the key, and the move has to stay within it: last
        // from Q2 is Q2 itself, although Q3 was entered later.
        Card c = load(*bo, m.from, m.location, m.blue);
        EXPECT_EQ(c.value("cLink"), m.expected) << m.from << " " << m.location;
        EXPECT_EQ(c.value("bStartFlag"), "1");
    }
    // A daily document is not found by an opening service, nor the other way.
    EXPECT_EQ(load(*bo, "R0" + conn->scalar("SELECT MIN(cVouchID) FROM Ap_Vouch WHERE bStartFlag = 0").toString()).value("cLink"),
              QString());
    // A document that is not found gives a card without a cLink, so the comparison is with an
    // empty text.
    EXPECT_EQ(load(*daily, blue1.key).value("cLink"), QString());

    // Sales invoices: opening ones of the service's kind only.
    auto dailySales = std::make_unique<SaleBillBO>();
    // Without setOpening the service keeps to daily invoices.
    ASSERT_TRUE(dailySales->init(0, fresh("AR")));
    Card dailyInvoice = invoiceCard(*dailySales, QString(), "2024-03-01");
    QString key;
    // The daily save returns its error text, empty on success, while saveOpening returns a bool
    // and fills err.
    ASSERT_EQ(dailySales->save(dailyInvoice.head, dailyInvoice.body, false, key), QString());
    Entered i1, i2, other;
    const auto enterInvoice = [&](int kind, const QString& number, Entered& e) {
        auto s = sales(fresh("AR"), kind);
        Card c = invoiceCard(*s, number);
        QString k;
        ASSERT_TRUE(s->saveOpening(c.head, c.body, false, QString(), k, err)) << err;
        e = {k, c.value("cSBVCode")};
    };
    // The invoice of kind 2 lies between the two of kind 0 and has to be skipped by Next.
    enterInvoice(0, "S1", i1);
    enterInvoice(2, "S2", other);
    enterInvoice(0, "S3", i2);
    auto s = sales(fresh("AR"), 0);
    Card c;
    s->loadAt(SaleBillBO::Location::First, c.head, c.body);
    EXPECT_EQ(c.value("SBVID"), i1.key);
    s->loadAt(SaleBillBO::Location::Next, c.head, c.body);
    EXPECT_EQ(c.value("SBVID"), i2.key);
    // S3 counts as the end although other invoices are stored, since neither the daily one nor the
    // one of kind 2 belongs to this service's set.
    EXPECT_TRUE(s->atEnd());
    s->loadAt(SaleBillBO::Location::Last, c.head, c.body);
    EXPECT_EQ(c.value("SBVID"), i2.key);
    EXPECT_EQ(c.value("bFirst"), "1");
}

TEST_F(OpeningTest, NoteNumbersAreTypedOnceAndValuesTravelAsTyped)
{
    // The quote has a meaning in SQL and the other two signs have one in XML, so a value that is
    // not escaped on its way would break or change.
    const QString odd = QStringLiteral("A'<&1");
    auto bo = notes(fresh("AR"));
    Card c = noteCard(*bo, "AR", "50", odd, QStringLiteral("O'Neil <Bank> & Co"));
    QString err;
    ASSERT_TRUE(bo->saveOpening(c.head, false, err)) << err;
    // The key is built from side, type and number as typed, here AR, 50 and the odd text, without
    // any escaping left in it.
    EXPECT_EQ(c.value("cLink"), "AR50" + odd);
    EXPECT_EQ(c.value("cBank"), QStringLiteral("O'Neil <Bank> & Co"));
    // The same number again, on the same side and type, is refused; on
    // the other side or type it is another note.
    Card again = noteCard(*bo, "AR", "50", odd);
    EXPECT_FALSE(bo->saveOpening(again.head, false, err));
    EXPECT_EQ(err, QStringLiteral("票据编号重复"));
    // Type 51 gives a different key with the same number, so this is not a duplicate; nor is the
    // AP note below.
    Card trade = noteCard(*bo, "AR", "51", odd);
    EXPECT_TRUE(bo->saveOpening(trade.head, false, err)) << err;
    auto ap = notes(fresh("AP"));
    Card payable = noteCard(*ap, "AP", "50", odd);
    EXPECT_TRUE(ap->saveOpening(payable.head, false, err)) << err;
    // A note without a number is none.
    Card blank = noteCard(*bo, "AR", "50", QString());
    EXPECT_FALSE(bo->saveOpening(blank.head, false, err));
    EXPECT_EQ(err, QStringLiteral("票据编号不能为空！"));
    // Found again by its key as typed.
    Card loaded;
    int vtId = 0;
    ASSERT_TRUE(bo->load(loadCondition(1, "AR50" + odd, std::nullopt, "50", 0), loaded.head, vtId, err)) << err;
    EXPECT_EQ(loaded.value("cVouchID"), odd);
    EXPECT_EQ(loaded.value("cBank"), QStringLiteral("O'Neil <Bank> & Co"));
    // The search leaves out the side, so it finds the AR and the AP note of type 50. The refused
    // note added no row, and the one of type 51 has its own key.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ?", {"JZ50" + odd}), 2);

    // An other document and a receipt numbered and described alike.
    auto vouch = vouches(fresh("AR"));
    Card v = vouchCard(*vouch, "AR", true, odd, QStringLiteral("O'Neil <x> & y"));
    ASSERT_TRUE(vouch->saveOpening(v.head, v.body, false, QString(), err)) << err;
    // The key of an other document is type plus number, without the side that a note key starts
    // with.
    Card back = load(*vouch, "R0" + odd);
    EXPECT_EQ(back.value("cVouchID"), odd);
    EXPECT_EQ(back.value("cDigest"), QStringLiteral("O'Neil <x> & y"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND iPeriod = 0", {"JZR0" + odd}), 1);
    EXPECT_EQ(brokenInvariants(*conn), QString());
}

}  // namespace
}  // namespace arap::test
