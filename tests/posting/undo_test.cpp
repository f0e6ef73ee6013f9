// The undo of processings: real write-offs, transfers, merges, note
// operations and bad debts undone latest first give every table back as it
// was; each refusal says why and changes nothing; a failure after any write
// leaves the database as before; an own posting undone under the list's
// partner lock leaves that lock held.
#include "UndoKit.h"

#include "platform/db/Error.h"
#include "platform/ledger/OpenAmountMessages.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/session/Messages.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "posting/PostMarks.h"
#include "posting/PostingQueries.h"
#include "posting/UndoEngine.h"
#include "posting/UndoList.h"

#include <cstdlib>
#include <deque>
#include <random>
#include <set>

using namespace arap;
using namespace arap::test;

namespace {

// Posts processings of every kind the undo knows, takes them back through CancelProc, UndoProc,
// UndoAccrual or UndoMarkedRow, and compares the database with what it was. state() renders the
// tables as text, and broken() names any violated invariant. The larger tests collect their
// postings with post(), which keeps the state each one found, and hand them to undoAll(). The
// order matters there: a later processing may rest on what an earlier one left, so they go back
// from the last to the first. The remaining tests look at refusals, injected write failures,
// partner locks and the list of what can be undone.
class UndoTest : public UndoFixture {
protected:
    // Holds what is needed to undo one processing and to judge the result. The label is more than
    // a text for messages: sideOf() reads the side of the session from its first two letters.
    struct Done {
        QString label, code, number;
        QString before;  // the state the processing found
    };

    // Posts one processing, which must change something and keep the
    // invariants; remembers the state it found.
    void post(std::vector<Done>& done, const QString& label, const QString& code, const std::function<QString()>& make)
    {
        // The state is read while the record is built, before make() runs, so it is the one the
        // undo has to restore.
        Done d{label, code, QString(), state()};
        d.number = make();
        ASSERT_FALSE(d.number.isEmpty()) << label.toStdString();
        ASSERT_EQ(broken(), QString()) << label.toStdString();
        // A processing that changed nothing would let its undo pass without proving anything. A
        // failed assertion only leaves this function, so callers with more steps to run must look
        // at HasFatalFailure().
        ASSERT_NE(state(), d.before) << label.toStdString();
        // Reached only if all checks held, so undoAll() never meets a processing without a number.
        done.push_back(d);
    }

    // Undoes the processings latest first, each back to the state before it.
    void undoAll(std::vector<Done>& done)
    {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            SCOPED_TRACE(it->label.toStdString());
            // The undo runs in a session of the side that posted. "9J" is posted from the payables
            // whatever its label says; for the others the label decides.
            const Session s = session(it->code == QLatin1String("9J") ? Side::AP : sideOf(*it));
            const UndoAnswer a = CancelProc(s, it->code, it->number);
            ASSERT_TRUE(a.ok) << a.text;
            const QString d = differences(it->before, state());
            ASSERT_TRUE(d.isEmpty()) << d.toStdString();
            ASSERT_EQ(broken(), QString());
        }
    }
    // The lines only one of two states has, marked "-" (before) and "+".
    static QString differences(const QString& before, const QString& after)
    {
        // A row whose open amount went from 300 to 200 shows up twice: its old text with "-" and
        // its new text with "+". An empty result means neither state has a line the other lacks.
        const QStringList a = before.split(u'\n');
        const QStringList b = after.split(u'\n');
        QString out;
        for (const QString& l : a)
            if (!b.contains(l)) out += QStringLiteral("- ") + l + u'\n';
        for (const QString& l : b)
            if (!a.contains(l)) out += QStringLiteral("+ ") + l + u'\n';
        return out;
    }
    // A label that does not begin with "AP" counts as receivables, so every payables posting must
    // be labelled that way.
    static Side sideOf(const Done& d) { return d.label.startsWith(QLatin1String("AP")) ? Side::AP : Side::AR; }

    // Gives a session the last closed month of each ledger, 0 standing for none, and the bad-debt
    // method. closed(0, 6) closes the payables up to June and leaves the receivables open.
    std::shared_ptr<SysInfo> closed(int ar, int ap, int badAccStyle = 1)
    {
        auto info = std::make_shared<SysInfo>();
        info->setLastClosedPeriod("AR", ar);
        info->setLastClosedPeriod("AP", ap);
        info->setOption("BadAccStyle", QString::number(badAccStyle));
        return info;
    }
};

// One processing of every kind, each on documents of its own or on what
// the one before left, undone latest first: every table as before each,
// the invariants kept after every step.
TEST_F(UndoTest, ProcessingsUndoneLatestFirstRestoreEveryTable)
{
    std::vector<Done> done;
    const auto run = [&](const QString& label, const QString& code, const std::function<QString()>& make) {
        post(done, label, code, make);
    };

    // The amounts are laid out for the whole chain. r1 gives 100 twice and keeps 100; r2 gives
    // 120, 30, 40 and 10, exactly its 200; r3 is merged with its full 90.
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "300", true);
    const QString r2 = otherDoc(Side::AR, "R0", "C001", "200", true);
    const QString r3 = otherDoc(Side::AR, "R0", "C001", "90", true);
    const auto [inv, invLines] = salesInvoice({120, 80});
    // Receipts written off whole: a rest would be split off as an advance,
    // which the undo keeps.
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "150"}});
    const GeneratedBill sk2 = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    const GeneratedBill adv = closeBill(Side::AR, "48", "C001", {{1, "60"}});
    // p1 has to cover 170 in the first transfer and 200 in the endorsement, 370 of its 400.
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "400", false);
    const QString p2 = otherDoc(Side::AP, "P0", "V001", "500", false);
    const GeneratedBill fk = closeBill(Side::AP, "49", "V001", {{0, "100"}});
    const auto [pur, purLines] = purchaseInvoice({150});
    // N1 is used twice, settled and then given interest, so its two undos must run in reverse
    // order; the other notes serve one operation each.
    note(Side::AR, "N1", "1000");
    note(Side::AR, "N2", "800");
    note(Side::AR, "N3", "500");
    note(Side::AR, "N4", "600");
    const GeneratedBill back = recoveryReceipt({{0, "70"}, {1, "20"}, {2, "5"}});

    // The two targets, 100 and 50, add up to the whole receipt of 150, so no rest remains to be
    // split off.
    run("AR write-off of a document and an invoice line", "9P",
        [&] { return writeOff(Side::AR, "48", sk, "150", {{"R0", r1, "100"}, {"26", inv, "50", invLines[0]}}); });
    run("AR write-off of more", "9P", [&] { return writeOff(Side::AR, "48", sk2, "100", {{"R0", r1, "100"}}); });
    run("AP write-off of a purchase invoice", "9P",
        [&] { return writeOff(Side::AP, "49", fk, "100", {{"01", pur, "100", purLines[0]}}); });
    // 170 against 120 leaves 50 as an advance, which the undo must remove together with the
    // transfer. The payables transfer after it leaves 90 - 30 = 60 as a document.
    run("AR transfer leaving an advance", "9I", [&] {
        return transfer(Side::AR, "9I", {pick(Side::AR, "R0", r2, "C001", "120")}, {pick(Side::AP, "P0", p1, "V001", "170")});
    });
    run("AP transfer leaving a document", "9J", [&] {
        return transfer(Side::AP, "9J", {pick(Side::AP, "P0", p2, "V001", "90")}, {pick(Side::AR, "R0", r2, "C001", "30")});
    });
    run("AR advance against a document", "9K", [&] {
        return transfer(Side::AR, "9K", {pick(Side::AR, "R0", r2, "C001", "40")},
                        {pick(Side::AR, "48", adv.cVouchID, "C001", "40", adv.firstLineId)});
    });
    run("AR merge to another customer", "BZ", [&] { return merge("R0", r3, "90"); });
    run("AR note settled", "9A", [&] { return noteOperation(Side::AR, "9A", "N1", "400", "10", "5"); });
    run("AR note interest", "9B", [&] { return noteOperation(Side::AR, "9B", "N1", "0", "12"); });
    run("AR note discounted", "9D", [&] { return noteOperation(Side::AR, "9D", "N2", "0", "10", "5"); });
    run("AR note transferred out", "9C", [&] { return noteOperation(Side::AR, "9C", "N3", "0", "20", "5"); });
    run("AR note endorsed with an advance", "9E", [&] {
        // This pick has a partner but neither number nor amount: it stands for what the note has
        // left beyond the 200 picked on p1, to become an advance to the vendor.
        auto rest = std::make_shared<clsDJ>(session(Side::AR));
        rest->cDwCode = QStringLiteral("V001");
        return noteOperation(Side::AR, "9E", "N4", "0", "0", "0", {pick(Side::AP, "P0", p1, "V001", "200"), rest});
    });
    run("AR bad-debt occurrence", "9G", [&] {
        // The invoice is picked without a line id here, while the write-off above named its first
        // line.
        return occurrence({pick(Side::AR, "R0", r2, "C001", "10"), pick(Side::AR, "26", inv, "C001", "30")});
    });
    run("AR bad-debt recovery", "9H", [&] { return recovery(back); });

    // The bad-debt steps must have moved the reserve; otherwise finding 1000 again after the undo
    // would say nothing.
    EXPECT_NE(reserve(), money("1000"));
    undoAll(done);
    EXPECT_EQ(reserve(), money("1000"));
    EXPECT_EQ(noteOpen("N1"), money("1000"));
}

// Exchange differences and red-letter offsets among write-offs, each unit
// kind on both sides, undone latest first: every table as before each, the
// invariants after every step. Gains leave local open amounts beyond the
// documents' amounts; what is undone after them gives back to that state.
TEST_F(UndoTest, ExchangeDifferencesAndRedLetterOffsetsUndoneLatestFirst)
{
    // 100 in foreign currency at a rate of 7 is 700 in local money. The local amount is the one an
    // exchange difference changes.
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 10), QStringLiteral("美元"), 7);
    // The last flag is the opposite of the one ordinary receivables get, which makes this a red
    // document. For the payables it is the other way round: P0 documents pass false and the red
    // pRed passes true.
    const QString red = otherDoc(Side::AR, "R0", "C001", "50", false);
    const auto [inv, invLines] = salesInvoice({120, 80});
    // The line is worth 100 x 7 = 700 in local money. The gain of 12 brings it to the 712 checked
    // near the end, while its amount stays 700.
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "100"}}, day(3, 10), QStringLiteral("美元"), 7);
    const GeneratedBill sk2 = closeBill(Side::AR, "48", "C001", {{0, "50"}});
    const GeneratedBill sk3 = closeBill(Side::AR, "48", "C001", {{0, "40"}});
    const GeneratedBill pay = closeBill(Side::AR, "49", "C001", {{0, "40"}});
    const QString h = contractSettlement({"60", "30"});
    const QString guid = conn->scalar("SELECT MIN(BalancesGUID) FROM AR_V_Balance WHERE cVouchID = ?", {h}).toString();
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "300", false);
    const QString pRed = otherDoc(Side::AP, "P0", "V001", "60", true);
    const auto [pur, purLines] = purchaseInvoice({150});
    const GeneratedBill fk = closeBill(Side::AP, "49", "V001", {{0, "100"}});

    std::vector<Done> done;
    // The returned function runs after this call has ended, so side and u are copied into it,
    // while everything else is reached by reference. The partner follows from the side.
    const auto exchangeOn = [&](Side side, const Unit& u) {
        return [&, side, u] { return exchange(side, side == Side::AR ? "C001" : "V001", u); };
    };
    // The amount is signed: here 20 raises what the line has open, and on ordinary documents a
    // minus lowers it. On the red document below, -5 makes its open amount larger, from 50 to 55.
    post(done, "AR gain on an invoice line", "9M", exchangeOn(Side::AR, {"26", inv, "20", invLines[0]}));
    post(done, "AR second gain on that line", "9M", exchangeOn(Side::AR, {"26", inv, "10", invLines[0]}));
    post(done, "AR loss on a foreign document", "9M", exchangeOn(Side::AR, {"R0", r1, "-35"}));
    post(done, "AR gain on a red document", "9M", exchangeOn(Side::AR, {"R0", red, "-5"}));
    post(done, "AR gain on a foreign receipt line", "9M", exchangeOn(Side::AR, {"48", sk.cVouchID, "12", sk.firstLineId}));
    post(done, "AR loss on a contract line", "9M", exchangeOn(Side::AR, {"60", h, "-6", 0, guid}));
    post(done, "AP loss on a purchase line", "9M", exchangeOn(Side::AP, {"01", pur, "-15", purLines[0]}));
    post(done, "AP gain on a document", "9M", exchangeOn(Side::AP, {"P0", p1, "8"}));
    post(done, "AP gain on a payment line", "9M", exchangeOn(Side::AP, {"49", fk.cVouchID, "7", fk.firstLineId}));
    // After gains of 20 and 10 the first invoice line has 150 open, and 30 of it is settled here.
    // The second line gives the other 20, so the receipt of 50 is used up.
    post(done, "AR write-off of the revalued line and another", "9P", [&] {
        return writeOff(Side::AR, "48", sk2, "50", {{"26", inv, "30", invLines[0]}, {"26", inv, "20", invLines[1]}});
    });
    // The last member, true, marks the red half of an offset. Both halves carry the same amount,
    // here 30 against 30.
    post(done, "AR offset of a red document against an invoice line", "9N", [&] {
        return redOffset(Side::AR, "C001", {{"R0", red, "30", 0, {}, true}, {"26", inv, "30", invLines[1]}});
    });
    // Instead of a red document, a payment on the receivables side takes the red half, and both
    // units are bill lines and not documents.
    post(done, "AR offset of a payment against a receipt", "9N", [&] {
        return redOffset(Side::AR, "C001",
                         {{"49", pay.cVouchID, "40", pay.firstLineId, {}, true}, {"48", sk3.cVouchID, "40", sk3.firstLineId}});
    });
    post(done, "AR offset of a red document against a contract line", "9N", [&] {
        // The contract line has lost 6 by now. Whether MIN found the 60 or the 30, at least 24 is
        // left for these 10.
        return redOffset(Side::AR, "C001", {{"R0", red, "10", 0, {}, true}, {"60", h, "10", 0, guid}});
    });
    post(done, "AP offset of a red document against a purchase line", "9N", [&] {
        return redOffset(Side::AP, "V001", {{"P0", pRed, "60", 0, {}, true}, {"01", pur, "60", purLines[0]}});
    });
    // Lands on a line already partly settled by the write-off (20) and the offset (30), so its
    // undo has to take back the difference alone and keep both settlements.
    post(done, "AR gain on a settled line", "9M", exchangeOn(Side::AR, {"26", inv, "3", invLines[1]}));

    // 50 open, 5 more from the exchange difference, less the offsets of 30 and 10, leaves 15.
    EXPECT_EQ(openOf("R0" + red), money("15"));
    // The receipt line's gain left it open beyond its amount.
    EXPECT_EQ(lineOpen(sk.firstLineId), money("712"));
    undoAll(done);
    EXPECT_EQ(openOf("R0" + red), money("50"));
    // Undoing contract processings must delete their movements; counter-movements that only cancel
    // out would fail here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM arap_ContractMove"), 0);
}

// The contract service will not take back a transfer's movement that a
// later movement on the line leans on (its open amount would pass the
// line's amount): nothing is undone, the service's text is the answer
// (48) and the error carries its number and source. In order both go.
TEST_F(UndoTest, ContractRefusalUndoesNothing)
{
    // With a contract line of 60, the transfer takes 25 and leaves 35, and the gain of 10 brings
    // it to 45. Giving back the 25 first would make 70, more than the line's 60. With the line of
    // 30 it would be 40, so the refusal does not depend on which line is found.
    const GeneratedBill rec = closeBill(Side::AR, "48", "C001", {{1, "100"}});
    const QString h = contractSettlement({"60", "30"});
    const QString guid = conn->scalar("SELECT MIN(BalancesGUID) FROM AR_V_Balance WHERE cVouchID = ?", {h}).toString();
    auto line = pick(Side::AR, "60", h, "C001", "25");
    line->GUID = guid;
    const QString no = transfer(Side::AR, "9K", {line}, {pick(Side::AR, "48", rec.cVouchID, "C001", "25", rec.firstLineId)});
    const QString gain = exchange(Side::AR, "C001", {"60", h, "10", 0, guid});
    ASSERT_EQ(broken(), QString());
    const QString before = state();

    // CancelProc turns the failure into an answer with text and flags; the same undo through
    // UndoProc below lets the Error through, with its number and source.
    const UndoAnswer a = CancelProc(session(), "9K", no);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, kBillHxShort);
    EXPECT_EQ(a.flags, mb::Exclamation);
    EXPECT_EQ(state(), before);
    {
        // UndoProc is called directly here, so the test brings its own transaction, and the
        // rollback removes whatever was written before the error.
        Transaction t(*conn);
        try {
            UndoProc(session(), "9K", no);
            // Reached only if UndoProc came back without throwing.
            ADD_FAILURE() << "undone";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), kContractUndoError);
            EXPECT_EQ(e.source(), kContractUndoSource);
            EXPECT_EQ(e.description(), kBillHxShort);
        }
        t.rollback();
    }
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(sink->shown().empty());

    // With the gain gone the line is back at its amount less 25, so returning the 25 no longer
    // exceeds it.
    ASSERT_TRUE(CancelProc(session(), "9M", gain).ok);
    const UndoAnswer b = CancelProc(session(), "9K", no);
    ASSERT_TRUE(b.ok) << b.text;
    EXPECT_EQ(count("SELECT COUNT(*) FROM arap_ContractMove"), 0);
    EXPECT_EQ(lineOpen(rec.firstLineId), money("100"));
    EXPECT_EQ(broken(), QString());
}

// Processings of several kinds drawn at random over a few documents, each
// on what is still open, undone latest first: every table as before each,
// the invariants after every step, and back at the start for the next
// sequence. ARAP_UNDO_SEED replays one sequence; the seed is printed on
// failure.
TEST_F(UndoTest, RandomProcessingsUndoneLatestFirst)
{
    struct Doc {
        QString label, type, number;
        qint64 line = 0;
        bool ar = true, spent = false;  // spent: merged or revalued, left alone since
    };
    std::vector<Doc> docs = {
        {"R0 d1", "R0", otherDoc(Side::AR, "R0", "C001", "300", true)},
        {"R0 d2", "R0", otherDoc(Side::AR, "R0", "C001", "200", true)},
        {"P0 p1", "P0", otherDoc(Side::AP, "P0", "V001", "400", false), 0, false},
        {"P0 p2", "P0", otherDoc(Side::AP, "P0", "V001", "250", false), 0, false},
    };
    // Each sales invoice line is an entry of its own, since its open amount is kept and settled by
    // line.
    const auto [inv, invLines] = salesInvoice({120, 80});
    for (qint64 l : invLines) docs.push_back({"invoice line", "26", inv, l});
    const auto [pur, purLines] = purchaseInvoice({150});
    docs.push_back({"purchase line", "01", pur, purLines[0], false});
    // Stays out of docs, because only the offsets may use it; the other kinds expect an ordinary
    // receivable.
    const QString red = otherDoc(Side::AR, "R0", "C001", "80", false);
    // A bill together with what the choice of a step depends on: side, advance or plain, and
    // whether this sequence has already written it off.
    struct Bill {
        GeneratedBill bill;
        QString type;
        bool ar = true, advance = false, used = false;
    };
    std::vector<Bill> bills;
    // The plain bills are small next to the documents, since a step writes a bill off whole and
    // needs one unit with at least that much open.
    for (const char* a : {"20", "30", "40", "25", "35", "45"}) bills.push_back({closeBill(Side::AR, "48", "C001", {{0, a}}), "48"});
    for (const char* a : {"60", "50"}) bills.push_back({closeBill(Side::AR, "48", "C001", {{1, a}}), "48", true, true});
    for (const char* a : {"20", "30", "40", "25"}) bills.push_back({closeBill(Side::AP, "49", "V001", {{0, a}}), "49", false});
    note(Side::AR, "N1", "1000");
    note(Side::AR, "N2", "600");
    // Taken once, after all documents are in place. Every sequence has to end here again, so the
    // next one can reuse the same documents and bills.
    const QString start = state();

    // Invoice lines keep their total and their settled part in their own tables. COALESCE makes a
    // line never settled count as fully open, where null would spoil the subtraction: 120 less
    // nothing is 120, less 50 is 70.
    const auto openAmount = [&](const Doc& d) {
        if (d.type == QLatin1String("26"))
            return Money::fromVariant(conn->scalar(
                "SELECT iNatSum - COALESCE(iMoneySum, 0) FROM SaleBillVouchs WHERE AutoID = ?", {d.line}));
        if (d.type == QLatin1String("01"))
            return Money::fromVariant(conn->scalar("SELECT iSum - COALESCE(iTotal, 0) FROM PurBillVouchs WHERE ID = ?", {d.line}));
        return openOf(d.type + d.number);
    };
    // A deque leaves its elements where they are when it grows at the end, so pointers from
    // earlier c_str() calls stay valid. In a vector of strings a reallocation could leave them
    // dangling.
    std::deque<std::string> texts;  // amounts the kit reads as text
    const auto text = [&](int n) { return texts.emplace_back(std::to_string(n)).c_str(); };

    // The environment variable replaces the whole list with the one sequence to repeat. Without it
    // two fixed seeds run every time and a third is new in each run.
    std::vector<unsigned> seeds;
    if (const char* given = std::getenv("ARAP_UNDO_SEED")) seeds.push_back(unsigned(std::strtoul(given, nullptr, 10)));
    else seeds = {1u, 2u, std::random_device{}()};
    for (const unsigned seed : seeds) {
        SCOPED_TRACE("ARAP_UNDO_SEED=" + std::to_string(seed));
        std::mt19937 rng(seed);
        const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
        // The marks belong to one sequence. The undo has restored the documents and bills, so all
        // of them are free again.
        for (Doc& d : docs) d.spent = false;
        for (Bill& b : bills) b.used = false;
        std::vector<Done> done;
        // A draw that finds nothing suitable uses up its step through continue, so a sequence may
        // post fewer than twelve processings.
        for (int step = 0; step < 12; ++step) {
            // Open documents of a side still free for settling.
            std::vector<Doc*> open;
            // Refills the one shared vector, so a unit chosen from it must be taken out before the
            // next call. Units with less than 1 open are left out, as only whole amounts are
            // drawn. The pointers stay valid because docs no longer grows.
            const auto openOn = [&](bool ar, bool linesToo) {
                open.clear();
                for (Doc& d : docs)
                    if (d.ar == ar && !d.spent && (linesToo || d.line == 0) && openAmount(d) >= Money::fromWhole(1)) open.push_back(&d);
                return !open.empty();
            };
            // The list must not be empty; every use follows an openOn() that answered true.
            const auto any = [&](std::vector<Doc*>& from) { return from[size_t(draw(0, int(from.size()) - 1))]; };
            // Draws a whole amount from 1 up to the smaller of the cap and the open amount, where
            // 10000 units make 1. With 45 open and a cap of 60 it draws from 1 to 45. At least 1
            // has to be open for the range to exist.
            const auto upTo = [&](Money m, int cap) { return draw(1, int(std::min<qint64>(cap, m.units() / 10000))); };
            // Answers null when no bill of that side and type is left, and the step is then
            // skipped. It does not mark the bill; the step sets used once it is sure to post.
            const auto freeBill = [&](bool ar, bool advance) -> Bill* {
                std::vector<Bill*> spare;
                for (Bill& b : bills)
                    if (b.ar == ar && b.advance == advance && !b.used && lineOpen(b.bill.firstLineId) >= Money::fromWhole(1))
                        spare.push_back(&b);
                return spare.empty() ? nullptr : spare[size_t(draw(0, int(spare.size()) - 1))];
            };
            // Twelve values spread over fewer kinds, so some come up more often: receivables
            // write-offs have 0 and 11, offsets have 8 and 9, while 1 is the payables write-off.
            const int kind = draw(0, 11);
            const QString tag = QStringLiteral(" (step %1)").arg(step);
            if (kind <= 1 || kind == 11) {  // a write-off of a whole bill
                const bool ar = kind != 1;
                Bill* b = freeBill(ar, false);
                if (!b || !openOn(ar, true)) continue;
                Doc* d = any(open);
                const Money billOpen = lineOpen(b->bill.firstLineId);
                // A bill of 45 does not fit a unit with 30 open. Writing off only part of it would
                // split off an advance that the undo keeps, and the sequence would not return to
                // its start.
                if (openAmount(*d) < billOpen) continue;
                b->used = true;
                const char* a = text(int(billOpen.units() / 10000));
                post(done, (ar ? "AR write-off of " : "AP write-off of ") + d->label + tag, "9P", [&] {
                    return writeOff(ar ? Side::AR : Side::AP, b->type, b->bill, a, {{d->type, d->number, a, d->line}});
                });
            } else if (kind == 2 || kind == 3) {  // a transfer between the ledgers, from either
                // The receivable is chosen before the second openOn() clears the list. Invoice
                // lines are excluded, because the picks below name plain R0 and P0 documents
                // without a line.
                if (!openOn(true, false)) continue;
                Doc* r = any(open);
                if (!openOn(false, false)) continue;
                Doc* p = any(open);
                // Both sides get the same amount, bounded by the smaller open one, so the transfer
                // leaves no difference document.
                const char* a = text(upTo(std::min(openAmount(*r), openAmount(*p)), 60));
                if (kind == 2)
                    post(done, "AR transfer of " + r->label + tag, "9I", [&] {
                        return transfer(Side::AR, "9I", {pick(Side::AR, "R0", r->number, "C001", a)},
                                        {pick(Side::AP, "P0", p->number, "V001", a)});
                    });
                else
                    post(done, "AP transfer of " + p->label + tag, "9J", [&] {
                        return transfer(Side::AP, "9J", {pick(Side::AP, "P0", p->number, "V001", a)},
                                        {pick(Side::AR, "R0", r->number, "C001", a)});
                    });
            } else if (kind == 4) {  // an advance against a document
                Bill* b = freeBill(true, true);
                if (!b || !openOn(true, false)) continue;
                Doc* d = any(open);
                // Limited by the document as well as by the advance, since either may already be
                // partly used by an earlier step.
                const char* a = text(upTo(std::min(openAmount(*d), lineOpen(b->bill.firstLineId)), 40));
                post(done, "AR advance against " + d->label + tag, "9K", [&] {
                    return transfer(Side::AR, "9K", {pick(Side::AR, "R0", d->number, "C001", a)},
                                    {pick(Side::AR, "48", b->bill.cVouchID, "C001", a, b->bill.firstLineId)});
                });
            } else if (kind == 5) {  // a bad debt
                if (!openOn(true, false)) continue;
                Doc* d = any(open);
                const char* a = text(upTo(openAmount(*d), 30));
                post(done, "AR occurrence on " + d->label + tag, "9G",
                     [&] { return occurrence({pick(Side::AR, "R0", d->number, "C001", a)}); });
            } else if (kind == 6) {  // a note settled, or its interest
                const QString n = draw(0, 1) ? QStringLiteral("N1") : QStringLiteral("N2");
                const bool interest = draw(0, 2) == 0;
                const char* a = text(upTo(noteOpen(n), 100));
                post(done, "AR note " + n + (interest ? " interest" : " settled") + tag,
                     interest ? "9B" : "9A", [&] {
                         // The amount goes into a different argument for each operation: interest
                         // passes "0" first and the amount after it, a settlement passes the
                         // amount first.
                         return interest ? noteOperation(Side::AR, "9B", n, "0", a) : noteOperation(Side::AR, "9A", n, a);
                     });
            } else if (kind == 7) {  // an exchange difference, the unit left alone since
                const bool ar = draw(0, 2) > 0;
                if (!openOn(ar, true)) continue;
                Doc* d = any(open);
                d->spent = true;
                // Losses and gains are equally likely, from 1 to 20 either way, so the unit may
                // end up open beyond its own amount.
                const int a = draw(1, 20) * (draw(0, 1) ? 1 : -1);
                const char* amount = text(a);
                post(done, (ar ? "AR exchange on " : "AP exchange on ") + d->label + tag, "9M",
                     [&] { return exchange(ar ? Side::AR : Side::AP, ar ? "C001" : "V001", {d->type, d->number, amount, d->line}); });
            } else if (kind == 8 || kind == 9) {  // a red-letter offset
                // The red document is shared by all offsets of a sequence, so it may be used up;
                // the step is then skipped.
                if (openOf("R0" + red) < Money::fromWhole(1) || !openOn(true, true)) continue;
                Doc* d = any(open);
                const char* a = text(upTo(std::min(openAmount(*d), openOf("R0" + red)), 50));
                post(done, "AR offset against " + d->label + tag, "9N", [&] {
                    return redOffset(Side::AR, "C001", {{"R0", red, a, 0, {}, true}, {d->type, d->number, a, d->line}});
                });
            } else if (kind == 10) {  // a merge of a document's whole balance, left alone since
                if (!openOn(true, false)) continue;
                Doc* d = any(open);
                // After the merge the document belongs to another customer, while later steps
                // would still pick it under C001.
                d->spent = true;
                const char* a = text(int(openAmount(*d).units() / 10000));
                post(done, "AR merge of " + d->label + tag, "BZ", [&] { return merge("R0", d->number, a); });
            }
            // A fatal assertion inside post() only ends post(), so without this check the sequence
            // would go on from a broken state.
            if (HasFatalFailure()) return;
        }
        undoAll(done);
        if (HasFatalFailure()) return;
        // The undos above were each compared with the state before their own step; this compares
        // the whole round with the common start.
        ASSERT_EQ(state(), start);
    }
}

// A write-off that split its receipt's rest off as an advance: undone, the
// documents are open again and the receipt's lines too, the split stays;
// the receipt is no longer written off and keeps its advance flag.
TEST_F(UndoTest, WriteOffUndoneKeepsTheSplitOfItsRest)
{
    // The receipt of 100 settles 60, and the remaining 40 is split off as an advance, giving the
    // two lines checked right after the posting.
    const QString r = otherDoc(Side::AR, "R0", "C001", "100", true);
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    const QString no = writeOff(Side::AR, "48", sk, "60", {{"R0", r, "60"}}, QString(), "40");
    ASSERT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBills WHERE iID = ?", {sk.iID}), 2);
    ASSERT_FALSE(conn->scalar("SELECT cCancelMan FROM Ap_CloseBill WHERE iID = ?", {sk.iID}).toString().isEmpty());
    const UndoAnswer a = CancelProc(session(), "9P", no);
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_EQ(openOf("R0" + r), money("100"));
    const RecordSet lines = conn->query("SELECT iType, iAmt, iRAmt FROM Ap_CloseBills WHERE iID = ? ORDER BY ID", {sk.iID});
    ASSERT_EQ(lines.recordCount(), 2);
    // After the undo each line must be open by its own full amount. The split stays, so these are
    // two lines open in full and not one line of 100.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(lines.at(i, "iRAmt").toMoney(), lines.at(i, "iAmt").toMoney()) << i;
    const RecordSet head = conn->query("SELECT cCancelMan, bPrePay, iRAmount FROM Ap_CloseBill WHERE iID = ?", {sk.iID});
    EXPECT_TRUE(head["cCancelMan"].isNull());
    EXPECT_TRUE(head["bPrePay"].toBool()) << "an advance line is left";
    // The head counts both lines again, 60 and 40.
    EXPECT_EQ(head["iRAmount"].toMoney(), money("100"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND cProcStyle = '9P'", {no}), 0);
    EXPECT_EQ(broken(), QString());
}

// Returned note: the payable it made goes, the note's open amount with it.
TEST_F(UndoTest, ReturnedNoteAndItsEndorsementUndone)
{
    note(Side::AR, "T1", "1000");
    std::vector<Done> done;
    // With a partner only and no document beside it, this pick turns the whole note into an
    // advance.
    auto whole = std::make_shared<clsDJ>(session(Side::AR));
    whole->cDwCode = QStringLiteral("V001");
    // Recorded by hand and not with post(), so that the state is read before the operation; the
    // number is filled in once the operation has returned it.
    done.push_back({"AR endorsed whole as advance", "9E", QString(), state()});
    done.back().number = noteOperation(Side::AR, "9E", "T1", "0", "0", "0", {whole});
    done.push_back({"AR returned", "TP", QString(), state()});
    // The P0 pick has no number because the payable does not exist yet: the return creates it for
    // the 600.
    done.back().number = noteOperation(Side::AR, "TP", "T1", "600", "7", "3", {pick(Side::AP, "P0", QString(), "V001", "600")});
    EXPECT_EQ(noteOpen("T1"), money("600"));
    // The returned note's payable is a later use of the endorsement's.
    EXPECT_FALSE(CanCancelProc(session(Side::AR), "9E", done[0].number).ok);
    undoAll(done);
}

// Each refusal with its text and flags; nothing changes.
TEST_F(UndoTest, RefusalsSayWhyAndChangeNothing)
{
    // make() prepares the situation and gives the code and number to undo; session, where set,
    // then alters the session used for the attempt. Leaving it out means the plain receivables
    // session.
    struct Case {
        const char* label;
        std::function<std::pair<QString, QString>()> make;  // code, number
        QString text;
        int flags;
        std::function<void(Session&)> session = {};
    };
    const auto doc = [&](const char* amount) { return otherDoc(Side::AR, "R0", "C001", amount, true); };
    // All cases run one after the other on the same database, so each makes its own documents and
    // leaves them there for the next.
    const std::vector<Case> cases = {
        {"own posting followed by a write-off",
         [&] {
             // Settling a line afterwards blocks the undo of the invoice's own posting, whose
             // number is worked out by OwnPosting and not returned by a call.
             const auto [inv, lines] = salesInvoice({100, 60});
             const GeneratedBill b = closeBill(Side::AR, "48", "C001", {{0, "40"}});
             writeOff(Side::AR, "48", b, "40", {{"26", inv, "40", lines[0]}});
             return std::pair{QStringLiteral("26"), OwnPosting{Side::AR, "26", inv}.cancelNo()};
         },
         "已核销,不能恢复", mb::Critical},
        {"own posting followed by a merge",
         [&] {
             const QString r = doc("50");
             merge("R0", r, "50");
             return std::pair{QStringLiteral("R0"), OwnPosting{Side::AR, "R0", r}.cancelNo()};
         },
         "已做并账,不能恢复", mb::Information},
        {"own posting without rows",
         [&] { return std::pair{QStringLiteral("R0"), QStringLiteral("JZR0nothing")}; }, "", 0},
        {"advance of a transfer used since",
         [&] {
             // 160 against 100 makes an advance of 60, and writing off 30 of it must block the
             // undo of the transfer that made it.
             const QString r = doc("100");
             const QString p = otherDoc(Side::AP, "P0", "V001", "160", false);
             const QString no = transfer(Side::AR, "9I", {pick(Side::AR, "R0", r, "C001", "100")},
                                         {pick(Side::AP, "P0", p, "V001", "160")});
             // The transfer returns only its own number, so its receipt is looked up as the newest
             // one of the receivables, before anything else creates a bill.
             const RecordSet b = conn->query("SELECT cVouchID, iID FROM Ap_CloseBill WHERE cFlag = 'AR' ORDER BY iID DESC LIMIT 1");
             GeneratedBill bill;
             bill.cVouchID = b.field(0).toString();
             bill.iID = b.field(1).toInt64();
             bill.firstLineId = conn->scalar("SELECT MIN(ID) FROM Ap_CloseBills WHERE iID = ?", {bill.iID}).toLongLong();
             writeOff(Side::AR, "48", bill, "30", {{"R0", doc("30"), "30"}});
             return std::pair{QStringLiteral("9I"), no};
         },
         "已形成预收款并被使用,不能恢复", mb::Information},
        {"transfer in a closed payables month",
         [&] {
             // Posted from the receivables, but the payables are the closed ledger: a transfer
             // touches both, so either one can forbid its undo.
             const QString no = transfer(Side::AR, "9I", {pick(Side::AR, "R0", doc("50"), "C001", "50")},
                                         {pick(Side::AP, "P0", otherDoc(Side::AP, "P0", "V001", "50", false), "V001", "50")});
             return std::pair{QStringLiteral("9I"), no};
         },
         "应付系统已结账,不能恢复", mb::Information, [&](Session& s) { s.sysInfo = closed(0, 6); }},
        {"occurrence in a closed receivables month",
         [&] { return std::pair{QStringLiteral("9G"), occurrence({pick(Side::AR, "R0", doc("50"), "C001", "20")})}; },
         "应收系统已结账,不能恢复", mb::Information, [&](Session& s) { s.sysInfo = closed(6, 0); }},
        {"occurrence with a voucher",
         [&] {
             const QString no = occurrence({pick(Side::AR, "R0", doc("50"), "C001", "20")});
             // Set directly in the rows, since a voucher number on them is all this case needs.
             conn->exec("UPDATE Ap_Detail SET cPZID = 'PZ1' WHERE cCancelNo = ?", {no});
             return std::pair{QStringLiteral("9G"), no};
         },
         "已转账,不能恢复", mb::Critical},
        {"merge followed by a write-off",
         [&] {
             const QString r = doc("80");
             const QString no = merge("R0", r, "80");
             const GeneratedBill b = closeBill(Side::AR, "48", "C002", {{0, "20"}});
             // The write-off has to name C002, to whom the merge moved the document.
             writeOff(Side::AR, "48", b, "20", {{"R0", r, "20"}}, QStringLiteral("C002"));
             return std::pair{QStringLiteral("BZ"), no};
         },
         "并账后已做过其他处理,不能取消!", mb::Information},
        {"write-off undone meanwhile",
         [&] {
             // With its rows gone the number finds nothing, and the answer is a refusal without a
             // text. The note case after it gets a message for the same situation.
             const GeneratedBill b = closeBill(Side::AR, "48", "C001", {{0, "10"}});
             const QString no = writeOff(Side::AR, "48", b, "10", {{"R0", doc("10"), "10"}});
             EXPECT_TRUE(CancelProc(session(), "9P", no).ok);
             return std::pair{QStringLiteral("9P"), no};
         },
         "", 0},
        {"note settlement undone meanwhile",
         [&] {
             note(Side::AR, "G1", "100");
             const QString no = noteOperation(Side::AR, "9A", "G1", "40");
             EXPECT_TRUE(CancelProc(session(), "9A", no).ok);
             return std::pair{QStringLiteral("9A"), no};
         },
         "此处理未发现或已被其他人取消。", mb::Critical},
        {"note transferred out after a settlement",
         [&] {
             note(Side::AR, "G2", "100");
             // 40 of the 100 is settled and the note is then transferred out; the earlier
             // settlement cannot go while the later operation stands.
             const QString no = noteOperation(Side::AR, "9A", "G2", "40");
             noteOperation(Side::AR, "9C", "G2");
             return std::pair{QStringLiteral("9A"), no};
         },
         "此票据已做过其他处理，请先取消后续操作。", mb::Critical},
        {"write-off followed by an exchange difference",
         [&] {
             const QString r = doc("60");
             const GeneratedBill b = closeBill(Side::AR, "48", "C001", {{0, "30"}});
             const QString no = writeOff(Side::AR, "48", b, "30", {{"R0", r, "30"}});
             // Written as a bare row, so that only the check for a later "9M" on the same document
             // comes into play and its open amount stays untouched.
             conn->insertRow("Ap_Detail", {{"cFlag", "AR"}, {"cProcStyle", "9M"}, {"cCancelNo", "HD1"}, {"cVouchType", "R0"},
                                           {"cVouchID", r}, {"cCoVouchType", "R0"}, {"cCoVouchID", r}, {"cDwCode", "C001"},
                                           {"iPeriod", 6}, {"dRegDate", "2025-06-29"}, {"iDAmount", money("1")}, {"iFlag", 0}});
             return std::pair{QStringLiteral("9P"), no};
         },
         "已做过汇兑损益,不能取消!", mb::Information},
        {"an unknown code", [&] { return std::pair{QStringLiteral("9Z"), QStringLiteral("1")}; }, "error type", mb::Critical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Runs before the session is altered, so that a closed month hinders only the undo and not
        // the posting that prepares it.
        const auto [code, number] = c.make();
        Session s = session();
        if (c.session) c.session(s);
        // Read after the preparation: the refusal has to leave that situation unchanged, not the
        // empty database.
        const QString before = state();
        const UndoAnswer a = CancelProc(s, code, number);
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(a.flags, c.flags);
        EXPECT_EQ(state(), before);
    }
    EXPECT_TRUE(sink->shown().empty()) << "the engine shows nothing";
}

// A failure after any write of any branch: the database as before, and
// the error's description as the answer.
TEST_F(UndoTest, FailureAfterAnyWriteLeavesTheDatabaseAsBefore)
{
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "300", true);
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "400", false);
    const auto [inv, lines] = salesInvoice({120, 80});
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    note(Side::AR, "N1", "500");
    note(Side::AR, "N2", "500");
    // Nothing else settles this document, because undoing its own posting is refused once
    // something follows it.
    const QString own = otherDoc(Side::AR, "R0", "C001", "70", true);
    const QString red = otherDoc(Side::AR, "R0", "C001", "50", false);
    const QString h = contractSettlement({"60"});
    const QString guid = conn->scalar("SELECT MIN(BalancesGUID) FROM AR_V_Balance WHERE cVouchID = ?", {h}).toString();
    // Elements in braces are evaluated from left to right, so the postings happen in the order
    // listed. The loop below walks the list backwards and so undoes the latest first.
    std::vector<std::pair<QString, QString>> undo = {
        {"R0", OwnPosting{Side::AR, "R0", own}.cancelNo()},
        {"9P", writeOff(Side::AR, "48", sk, "100", {{"R0", r1, "60"}, {"26", inv, "40", lines[1]}})},
        {"9I", transfer(Side::AR, "9I", {pick(Side::AR, "R0", r1, "C001", "50")}, {pick(Side::AP, "P0", p1, "V001", "90")})},
        {"9C", noteOperation(Side::AR, "9C", "N1", "0", "10")},
        {"9E", [&] {
             auto rest = std::make_shared<clsDJ>(session(Side::AR));
             rest->cDwCode = QStringLiteral("V001");
             return noteOperation(Side::AR, "9E", "N2", "0", "0", "0", {pick(Side::AP, "P0", p1, "V001", "100"), rest});
         }()},
        {"9G", occurrence({pick(Side::AR, "26", inv, "C001", "20")})},
        {"9H", recovery(recoveryReceipt({{0, "30"}, {2, "5"}}))},
        {"9N", redOffset(Side::AR, "C001",
                         {{"R0", red, "30", 0, {}, true}, {"26", inv, "10", lines[0]}, {"60", h, "20", 0, guid}})},
        {"9M", exchange(Side::AR, "C001", {"60", h, "5", 0, guid})},
    };
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        SCOPED_TRACE(it->first.toStdString());
        const QString before = state();
        bool undone = false;
        // Each round lets one more write through before failing. An undo with n writes must fail n
        // times with the database untouched and go through in round n + 1.
        for (int k = 1; k < 60 && !undone; ++k) {
            Session s = session();
            int writes = 0;
            s.beforeWrite = [&writes, k](const QString&) {
                if (++writes == k) throw Error(1, QStringLiteral("test"), QStringLiteral("写入失败"));
            };
            const UndoAnswer a = CancelProc(s, it->first, it->second);
            // Fewer writes than k means the hook never threw, so this undo ran to its end and has
            // to have succeeded.
            if (writes < k) {
                ASSERT_TRUE(a.ok) << a.text;
                undone = true;
                break;
            }
            EXPECT_FALSE(a.ok) << k;
            EXPECT_EQ(a.text, QStringLiteral("写入失败")) << k;
            // The cancel audit's service answers its fault as a refusal.
            EXPECT_EQ(a.flags, it->first == QLatin1String("R0") ? mb::Information : mb::Exclamation) << k;
            ASSERT_EQ(state(), before) << k;
        }
        // Fails if no round up to 59 got through.
        EXPECT_TRUE(undone);
        EXPECT_EQ(broken(), QString());
    }
}

// Locks as a lock service keeps them: one owner per key.
class BookedLocks : public DocLocks {
public:
    // Refuses only what is booked elsewhere; asking again for a key this session holds is granted.
    // The key is the type joined to the document key, such as "90C001", and the three texts
    // between them play no part.
    bool lock(const QString& type, const QString&, const QString&, const QString&, const QString& key) override
    {
        if (elsewhere.count(type + key)) return false;
        taken.push_back(type + key);
        held.insert(type + key);
        return true;
    }
    // Answers true even for a key not held, so a needless release goes unnoticed here; the tests
    // look at held instead.
    bool unlock(const QString& type, const QString& key) override
    {
        held.erase(type + key);
        return true;
    }
    bool holds(const QString& type, const QString& key) override { return held.count(type + key) > 0; }
    std::set<QString> held;
    std::set<QString> elsewhere;  // held by another session
    // Every granted lock in order, kept after its release, so a test can see locks that came and
    // went within one call.
    QStringList taken;
};

// A document's own posting is undone by its family's cancel audit, which
// takes the voucher-making lock and gives it back, and leaves the
// partner's lock the undo list holds with the list.
TEST_F(UndoTest, OwnPostingUndoneUnderTheListsLockLeavesItHeld)
{
    const QString r = otherDoc(Side::AR, "R0", "C001", "70", true);
    auto locks = std::make_shared<BookedLocks>();
    Session s = session();
    s.locks = locks;
    // Stands for the lock the list takes on its partner before any undo starts.
    ASSERT_TRUE(locks->lock("90", "结算", "", "", "C001"));
    const UndoAnswer a = CancelProc(s, "R0", OwnPosting{Side::AR, "R0", r}.cancelNo());
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_EQ(locks->held, std::set<QString>{QStringLiteral("90C001")});
    // The "ZD" lock is under the posting's number. It appears in taken but no longer in held,
    // which shows it was given back.
    EXPECT_TRUE(locks->taken.contains("ZD" + OwnPosting{Side::AR, "R0", r}.cancelNo()));
    EXPECT_EQ(conn->scalar("SELECT cCheckMan FROM Ap_Vouch WHERE cLink = ?", {"R0" + r}).toString(), QString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail"), 0);
    EXPECT_EQ(broken(), QString());
}

// Under the direct write-off method the reserve is never touched; the
// provision booking is taken back once, lowering the reserve by it.
TEST_F(UndoTest, ReserveFollowsTheMethodAndTheProvisionIsTakenBackOnce)
{
    const QString r = otherDoc(Side::AR, "R0", "C001", "70", true);
    const QString no = occurrence({pick(Side::AR, "R0", r, "C001", "70")});
    // The reserve starts at 1000, and the occurrence takes its 70 from it.
    EXPECT_EQ(reserve(), money("930"));
    Session direct = session();
    // No month is closed in either ledger; only the method differs, 4 being the direct write-off.
    direct.sysInfo = closed(0, 0, 4);
    ASSERT_TRUE(CancelProc(direct, "9G", no).ok);
    // The document is open again by 70, yet the reserve stays at 930, since under this method the
    // undo does not give the 70 back.
    EXPECT_EQ(reserve(), money("930"));
    EXPECT_EQ(openOf("R0" + r), money("70"));

    {
        // recordAccrual() writes the booking inside a transaction that the caller provides and
        // commits.
        Transaction t(*conn);
        ASSERT_TRUE(recordAccrual(session(), money("300")).ok);
        t.commit();
    }
    // The test raises the reserve itself, to 1230, so that taking the booking back has 300 to
    // lower and must end at 930 again.
    conn->exec("UPDATE Ar_BadPara SET iRemainAmount = iRemainAmount + ?", {money("300")});
    Session s = session();
    s.sysInfo = closed(6, 0);
    EXPECT_EQ(UndoAccrual(s).text, kUndoArClosed) << "booked on the login date, in June";
    ASSERT_TRUE(UndoAccrual(session()).ok);
    EXPECT_EQ(reserve(), money("930"));
    // The second call finds no booking left: it refuses without a text, and the reserve must not
    // fall by another 300.
    const UndoAnswer again = UndoAccrual(session());
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.text, QString());
    EXPECT_EQ(reserve(), money("930"));
}

// The list of each kind: one row per processing, latest first, with the
// amount the kind shows; the amount range; the provision booking under
// the bad debts; the kinds of each side.
TEST_F(UndoTest, ListOffersEachKindLatestFirstWithItsAmounts)
{
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "300", true);
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "400", false);
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    // Two documents are settled in one go, 60 and 40, and the list must show a single row of 100.
    const QString hx = writeOff(Side::AR, "48", sk, "100", {{"R0", r1, "60"}, {"R0", otherDoc(Side::AR, "R0", "C001", "40", true), "40"}});
    const QString t1 = transfer(Side::AR, "9I", {pick(Side::AR, "R0", r1, "C001", "30")}, {pick(Side::AP, "P0", p1, "V001", "30")});
    const QString t2 = transfer(Side::AR, "9I", {pick(Side::AR, "R0", r1, "C001", "80")}, {pick(Side::AP, "P0", p1, "V001", "100")});
    const QString g = occurrence({pick(Side::AR, "R0", r1, "C001", "20")});
    {
        Transaction t(*conn);
        ASSERT_TRUE(recordAccrual(session(), money("300")).ok);
        t.commit();
    }
    const Session s = session();
    // Puts each row into one text of code, number, amount and partner name, so that a comparison
    // covers content and order at once.
    const auto list = [&](UndoKind kind, std::optional<Money> low = std::nullopt) {
        UndoListCondition c;
        c.kind = kind;
        c.low = low;
        QStringList out;
        const RecordSet rs = UndoListRows(s, c);
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.at(r, "cProcStyle").toString() + u' ' + rs.at(r, "cCancelNo").toString() + u' ' +
                       rs.at(r, "iAmount").toMoney().toString(2) + u' ' + rs.at(r, "cDwName").toString();
        return out;
    };
    EXPECT_EQ(list(UndoKind::WriteOff), QStringList{"9P " + hx + " 100.00 华东机电"});
    // The amount is asked from GetCancelAmount() and not written down, so this checks that the
    // list agrees with that function; t2 has 80 on one side and 100 on the other.
    const Money a2 = GetCancelAmount(s, "9I", t2);
    EXPECT_EQ(list(UndoKind::Transfer), (QStringList{"9I " + t2 + u' ' + a2.toString(2) + " 华东机电",
                                                     "9I " + t1 + u' ' + GetCancelAmount(s, "9I", t1).toString(2) + " 华东机电"}));
    // The lower limit of 50 drops t1, which moved 30, and keeps t2.
    EXPECT_EQ(list(UndoKind::Transfer, money("50")), QStringList{"9I " + t2 + u' ' + a2.toString(2) + " 华东机电"});
    // The provision booking has neither number nor partner, which leaves the double space and the
    // trailing one in its text.
    EXPECT_EQ(list(UndoKind::BadDebt), (QStringList{"9G " + g + " 20.00 华东机电", "9F  300.00 "}));
    EXPECT_EQ(undoCodeOfTypeName(s, kProvisionTypeName), QStringLiteral("9F"));
    EXPECT_TRUE(list(UndoKind::Merge).isEmpty());
    EXPECT_TRUE(undoKindTexts(s).contains(QStringLiteral("坏账处理")));
    EXPECT_FALSE(undoKindTexts(session(Side::AP)).contains(QStringLiteral("坏账处理")));
}

// An operator limited to one customer and one department is not offered
// the processings of another customer or booked for another department;
// without the rights in force every one is.
TEST_F(UndoTest, ListLeavesOutWhatTheRightsDoNotCover)
{
    // The rights are read through the login, so PubSvc needs a real one to start from.
    logIn();
    // The customer right further down names the customer by this id and not by its code, so C001
    // must be the one with 1. The department right uses the department code.
    conn->exec("UPDATE Customer SET iid = CASE WHEN cCusCode = 'C001' THEN 1 ELSE 2 END");
    conn->insertRow("Department", {{"cDepCode", "02"}, {"cDepName", "服务部"}, {"iDepGrade", 1}, {"bDepEnd", 1}});
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "300", true);
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "400", false);
    const QString mine = writeOff(Side::AR, "48", closeBill(Side::AR, "48", "C001", {{0, "20"}}), "20", {{"R0", r1, "20"}});
    const QString theirs = writeOff(Side::AR, "48", closeBill(Side::AR, "48", "C002", {{0, "30"}}), "30",
                                    {{"R0", otherDoc(Side::AR, "R0", "C002", "30", true), "30"}}, QStringLiteral("C002"));
    const QString t1 = transfer(Side::AR, "9I", {pick(Side::AR, "R0", r1, "C001", "30")}, {pick(Side::AP, "P0", p1, "V001", "30")});
    const QString t2 = transfer(Side::AR, "9I", {pick(Side::AR, "R0", r1, "C001", "40")}, {pick(Side::AP, "P0", p1, "V001", "40")});
    // The second transfer booked for the other department.
    conn->exec("UPDATE Ap_Detail SET cDeptCode = '02' WHERE cCancelNo = ?", {t2});

    const auto numbers = [&](const Session& s, UndoKind kind) {
        UndoListCondition c;
        c.kind = kind;
        QStringList out;
        const RecordSet rs = UndoListRows(s, c);
        for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, "cCancelNo").toString();
        return out;
    };
    auto pub = std::make_shared<PubSvc>();
    std::shared_ptr<SysInfo> info;
    ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError().toStdString();
    Session s = session();
    s.pub = pub;
    // Checked before the rights are switched on, so that the shorter lists below can be due only
    // to them.
    EXPECT_EQ(numbers(s, UndoKind::WriteOff), (QStringList{theirs, mine}));
    EXPECT_EQ(numbers(s, UndoKind::Transfer), (QStringList{t2, t1}));

    // The same session is used on: its PubSvc was started from this login, so the switches set
    // here take effect without building a new one.
    login->SetDataRightSwitches(QStringLiteral("customer=True,department=True"));
    // One customer and one department are granted. C002 has the id 2 and the second transfer is
    // booked for department 02, so neither is covered.
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '1', 0)");
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Department', '01', 0)");
    EXPECT_EQ(numbers(s, UndoKind::WriteOff), QStringList{mine});
    EXPECT_EQ(numbers(s, UndoKind::Transfer), QStringList{t1});
}

// One marked row: every partner locked for the undo and given back; a
// partner locked elsewhere refuses with its text and leaves no lock.
TEST_F(UndoTest, MarkedRowLocksItsPartnersAndGivesThemBack)
{
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "300", true);
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "400", false);
    const QString t1 = transfer(Side::AR, "9I", {pick(Side::AR, "R0", r1, "C001", "30")}, {pick(Side::AP, "P0", p1, "V001", "30")});
    auto locks = std::make_shared<BookedLocks>();
    Session s = session();
    s.locks = locks;
    // The vendor is locked first, then the customer is found locked.
    locks->elsewhere.insert("90C001");
    const UndoRunAnswer refused = UndoMarkedRow(s, "9I", t1, "转账");
    EXPECT_EQ(refused.outcome, UndoRunAnswer::Locked);
    EXPECT_EQ(refused.answer.text, QStringLiteral("客户[C001]已被锁定！"));
    EXPECT_EQ(refused.answer.flags, 64);
    // The vendor's lock, granted before the customer was refused, has to be released as well.
    EXPECT_TRUE(locks->held.empty());
    locks->elsewhere.clear();
    const UndoRunAnswer done = UndoMarkedRow(s, "9I", t1, "转账");
    EXPECT_EQ(done.outcome, UndoRunAnswer::Undone) << done.answer.text;
    // The first entry is from the refused run, which got only as far as the vendor; the other two
    // are from the run that succeeded, again vendor before customer.
    EXPECT_EQ(locks->taken, (QStringList{"91V001", "91V001", "90C001"}));
    EXPECT_TRUE(locks->held.empty());
    EXPECT_EQ(openOf("R0" + r1), money("300"));
}

}  // namespace
