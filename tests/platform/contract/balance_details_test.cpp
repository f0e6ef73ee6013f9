// Movements the settlement component records on contract lines: the
// posting and undo forms, their refusals, the open amounts the views show
// and a failure at any write.
#include "platform/contract/CBusJSD.h"
#include "platform/contract/ContractSettlements.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/ledger/OpenAmountMessages.h"
#include "platform/suite/SysInfo.h"
#include "support/DemoEnv.h"

#include <gtest/gtest.h>
#include <random>

using namespace arap;

namespace {

// One movement of the posting form.
struct Move {
    // Goes out as balancesguid. The rest of the struct has defaults, so a test that posts one
    // processing names just the line and its two amounts.
    QString guid;
    // Signed amounts: a positive one lowers the open amount of a blue line, a negative one raises
    // it again. A red line is settled with negative amounts.
    Money local, foreign;
    QString proc = QStringLiteral("HX");
    QString number = QStringLiteral("0001");
};

// Builds the posting form, one row per move, all with lower case attribute names. The values that
// don't come from the move are fixed, and StoredMovementAndUnreadableRows reads several of them
// back, so a change here has to be made there too.
QString postXml(const QList<Move>& moves)
{
    QDomDocument doc;
    QDomElement root = doc.createElement("root");
    doc.appendChild(root);
    for (const Move& m : moves) {
        QDomElement row = doc.createElement("row");
        row.setAttribute("balancesguid", m.guid);
        row.setAttribute("decmoney", m.foreign.toString());
        row.setAttribute("cbill", "SK0007");
        row.setAttribute("citem", "1");
        row.setAttribute("cbalance", "01");
        // The last day of June is used on purpose: another test turns it into the 31st to get a
        // date that doesn't exist.
        row.setAttribute("dtbalancedate", QStringLiteral("%1-06-30").arg(test::kDemoYear));
        row.setAttribute("cbillclass", "48");
        row.setAttribute("iquantity", "2.5");
        row.setAttribute("cbalanceid", "JS0002");
        // The local amount travels as decrmb and the foreign one as decmoney. The exchange rate
        // below stays 1 even when the two differ, as with 7100 against 1000, and such a posting is
        // still accepted.
        row.setAttribute("decrmb", m.local.toString());
        row.setAttribute("cprocstyle", m.proc);
        row.setAttribute("ccancelno", m.number);
        row.setAttribute("decexchangerate", "1");
        root.appendChild(row);
    }
    return doc.toString(-1);
}

// Names a processing by code and number and carries no contract line. The values go into the
// markup unescaped, so pass plain codes without quotes or angle brackets.
QString undoXml(const QString& proc, const QString& number)
{
    return QStringLiteral("<root><row cProcStyle='%1' cCancelNo='%2'></row></root>").arg(proc, number);
}

// A contract line as the view shows it.
struct Line {
    QString guid;
    // Full and open amounts, each in local and then foreign currency (F). On a red line they are
    // negative.
    Money amount, amountF, open, openF;
};

// Each test gets its own demo environment with settlements added and one session per side. The
// member jsd works for the AR side; a test that needs the AP side, another hook or no session at
// all makes its own CBusJSD.
class BalanceDetailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = env.account.connect();
        AddDemoSettlements(*db, test::kDemoYear);
        ar = sessionOf("AR");
        ap = sessionOf("AP");
        jsd.ConfigA(ar);
    }

    // The login is stored in the fixture, not in a local, so it lives as long as the tests use the
    // session. A failed login is reported without stopping here, and the caller then gets an empty
    // Session.
    Session sessionOf(const QString& sysId)
    {
        logins.push_back(env.login(demo::kUser, sysId));
        std::shared_ptr<Db> conn;
        std::shared_ptr<SysInfo> info;
        QString err;
        std::optional<Session> s = ServiceSessionOfLogin(*logins.back(), conn, info, err);
        EXPECT_TRUE(s) << err.toStdString();
        return s ? *s : Session();
    }

    // The side's lines in settlement and line order.
    QList<Line> lines(const Session& s) const
    {
        // Within one voucher the larger amounts come first, so blue lines precede red ones. The
        // order also decides which line kinds() picks and which one first() returns.
        QList<Line> out;
        RecordSet r = s.db->query(QStringLiteral("SELECT BalancesGUID, iAmount, iAmount_f, iRAmount, iRAmount_f FROM %1 "
                                                 "ORDER BY cVouchID, iAmount DESC")
                                      .arg(s.isAp() ? "AP_V_Balance" : "AR_V_Balance"));
        for (; !r.eof(); r.moveNext())
            out << Line{r.field(0).toString(), r.field(1).toMoney(), r.field(2).toMoney(), r.field(3).toMoney(),
                        r.field(4).toMoney()};
        return out;
    }
    // Both sides' open amounts as one text, so a single comparison shows a change on any line. It
    // can't tell apart movements that cancel each other out; movements() is there for that.
    QString view() const
    {
        QStringList out;
        for (const Session* s : {&ar, &ap})
            for (const Line& l : lines(*s))
                out << QStringLiteral("%1 %2/%3").arg(l.guid, l.open.toString(), l.openF.toString());
        return out.join('\n');
    }
    // Each field of each stored movement in ID order, for both sides. Equal text before and after
    // a call means that no row was added, removed or altered.
    QString movements() const
    {
        QString out;
        RecordSet r = ar.db->query("SELECT * FROM arap_ContractMove ORDER BY ID");
        for (; !r.eof(); r.moveNext()) {
            for (int i = 0; i < r.fieldCount(); ++i) out += r.field(i).toString() + "|";
            out += "\n";
        }
        return out;
    }
    // The side's first line of each kind: blue in local currency, blue in
    // a foreign one, red.
    struct Kinds {
        Line blue, foreign, red;
    };
    Kinds kinds() const
    {
        Kinds k;
        for (const Line& x : lines(ar)) {
            // A red line is taken whatever its currency, as the two amounts aren't compared here.
            if (x.amount < Money() && k.red.guid.isEmpty()) k.red = x;
            // Equal local and foreign amounts stand for a line in local currency. A foreign line
            // at a rate of exactly 1 would be taken for one as well.
            if (x.amount > Money() && x.amount == x.amountF && k.blue.guid.isEmpty()) k.blue = x;
            if (x.amount > Money() && x.amount != x.amountF && k.foreign.guid.isEmpty()) k.foreign = x;
        }
        // Reports demo data that lacks one of the kinds but lets the test go on, with an empty
        // guid in the missing one.
        EXPECT_FALSE(k.blue.guid.isEmpty() || k.foreign.guid.isEmpty() || k.red.guid.isEmpty());
        return k;
    }
    // Counts the movements of both sides, not just those of AR.
    int moveCount() const { return ar.db->scalar("SELECT count(*) FROM arap_ContractMove").toInt(); }

    // The order of these members matters: they are destroyed from last to first, so the sessions
    // go before the logins, and the environment goes last.
    test::DemoEnv env;
    std::vector<std::shared_ptr<Login>> logins;
    Session ar, ap;
    CBusJSD jsd;
};

// The open amount must lie between zero and the full amount, in the line's own sign. For 100 that
// is 0 to 100, for -100 it is -100 to 0, and for a zero amount just 0.
bool within(Money open, Money amount)
{
    return amount >= Money() ? open >= Money() && open <= amount : open <= Money() && open >= amount;
}

TEST_F(BalanceDetailsTest, PostingFormAcceptsWhatFitsTheLineAndRefusesTheRest)
{
    const QList<Line> l = lines(ar);
    const auto [blue, usd, red] = kinds();
    const Money cent = Money::fromCents(1);
    const QString apLine = lines(ap).first().guid;
    struct Case {
        const char* name;
        QList<Move> moves;
        QString err;  // empty: accepted
    };
    // The limits assume that the chosen lines start fully open. With 500 open of 500, posting
    // 500.01 would leave -0.01 and posting -0.01 would leave 500.01, and both are refused.
    const Case cases[] = {
        {"whole blue line", {{blue.guid, blue.amount, blue.amountF}}, {}},
        {"part of the foreign line", {{usd.guid, Money::fromWhole(7100), Money::fromWhole(1000)}}, {}},
        {"whole red line in its own sign", {{red.guid, red.amount, red.amountF}}, {}},
        {"two rows of one line that fit together",
         {{blue.guid, blue.amount - cent, blue.amountF - cent}, {blue.guid, cent, cent}}, {}},
        {"a cent beyond the blue line", {{blue.guid, blue.amount + cent, blue.amountF + cent}}, kBillHxShort},
        {"foreign beyond, local within", {{usd.guid, usd.amount, usd.amountF + cent}}, kBillHxShort},
        {"blue line restored above its amount", {{blue.guid, -cent, -cent}}, kBillHxShort},
        {"red line settled in the blue sign", {{red.guid, -red.amount, -red.amountF}}, kBillHxShort},
        {"two rows that fit alone but not together",
         {{blue.guid, blue.amount, blue.amountF}, {blue.guid, cent, cent}}, kBillHxShort},
        {"unknown line after a good one", {{usd.guid, cent, cent}, {"no-such-line", cent, cent}}, kContractLineMissing},
        {"a line of the other side", {{apLine, cent, cent}}, kContractLineMissing},
    };
    const QString before = view();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Open amounts after the posting, worked out independently of the views. Plain subtraction
        // serves both signs: a red line at -80 settled with -80 gives -80 - (-80) = 0. In refused
        // cases the map isn't read.
        QMap<QString, Money> expected;
        for (const Line& x : l) expected[x.guid] = x.open;
        for (const Move& m : c.moves) expected[m.guid] -= m.local;
        {
            // Runs on the connection the component writes to, so the checks inside the block see
            // the uncommitted rows, and each case starts again from an empty movement table.
            Transaction t(*ar.db);  // the caller's; ends without commit
            QString err;
            EXPECT_EQ(jsd.SetBalanceDetails(postXml(c.moves), true, err), c.err.isEmpty());
            EXPECT_EQ(err, c.err);
            if (c.err.isEmpty()) {
                EXPECT_EQ(moveCount(), c.moves.size());
                for (const Line& x : lines(ar)) EXPECT_EQ(x.open, expected[x.guid]) << x.guid.toStdString();
            } else {
                // Holds for the case with an unknown second line too: the good first row must not
                // stay behind, even while the caller's transaction is still open.
                EXPECT_EQ(moveCount(), 0);
            }
        }
        EXPECT_EQ(view(), before) << "the caller's rollback takes it all back";
    }
}

TEST_F(BalanceDetailsTest, StoredMovementAndUnreadableRows)
{
    const Line usd = kinds().foreign;
    QString err;
    // Different local and foreign amounts, so that the checks below would notice if the two were
    // swapped in storage. There is no caller's transaction here, so the movement stays for the
    // rest of the test.
    ASSERT_TRUE(jsd.SetBalanceDetails(postXml({{usd.guid, Money::fromWhole(710), Money::fromWhole(100)}}), true, err));
    const RecordSet r = ar.db->query("SELECT * FROM arap_ContractMove");
    ASSERT_EQ(r.recordCount(), 1);
    EXPECT_EQ(r.at(0, "decrmb").toMoney(), Money::fromWhole(710));
    EXPECT_EQ(r.at(0, "decmoney").toMoney(), Money::fromWhole(100));
    EXPECT_EQ(r.at(0, "citem").toInt(), 1);
    EXPECT_DOUBLE_EQ(r.at(0, "iquantity").toDouble(), 2.5);
    EXPECT_EQ(r.at(0, "dtbalancedate").toDate(), QDate(test::kDemoYear, 6, 30));
    EXPECT_EQ(r.at(0, "cbill").toString(), "SK0007");
    EXPECT_EQ(r.at(0, "cbalanceid").toString(), "JS0002");
    EXPECT_EQ(r.at(0, "ccancelno").toString(), "0001");

    // Starting from a form that fits the line, each variant below breaks one thing, so the refusal
    // can be put down to that one thing.
    const QString good = postXml({{usd.guid, Money::fromWhole(1), Money::fromWhole(1)}});
    QString badDate = good, badAmount = good, badFlag = good, noLine = good;
    badDate.replace(QStringLiteral("-06-30"), QStringLiteral("-06-31"));
    badAmount.replace(QStringLiteral("decrmb=\"1.00\""), QStringLiteral("decrmb=\"1,00x\""));
    badFlag.replace(QStringLiteral("citem=\"1\""), QStringLiteral("citem=\"yes\""));
    // Leaves the balancesguid attribute in place but empty.
    noLine.replace(usd.guid, QString());
    // The replacement relies on Money printing 1 as "1.00". With another format it would silently
    // change nothing and the row would be a good one.
    ASSERT_NE(badAmount, good);
    // After the four spoiled values come XML that breaks off, a wrong root element and a wrong row
    // element.
    const QString bad[] = {badDate, badAmount, badFlag, noLine, "<root><row", "<rows><row/></rows>",
                           "<root><line balancesguid='x'/></root>"};
    for (const QString& xml : bad) {
        SCOPED_TRACE(xml.toStdString());
        EXPECT_FALSE(jsd.SetBalanceDetails(xml, true, err));
        EXPECT_EQ(err, kContractRowsBad);
    }
    // An undo row without a number doesn't name a processing, so it is refused as unreadable and
    // not taken as "none found".
    EXPECT_FALSE(jsd.SetBalanceDetails(undoXml("HX", ""), false, err));
    EXPECT_EQ(err, kContractRowsBad);
    EXPECT_EQ(moveCount(), 1);
    // An empty posting changes nothing and is fine.
    EXPECT_TRUE(jsd.SetBalanceDetails("<root/>", true, err)) << err.toStdString();
    // ConfigA has not been called, so there is no session to post with. The call must report this
    // by its result and a message.
    CBusJSD unconfigured;
    EXPECT_FALSE(unconfigured.SetBalanceDetails(good, true, err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(moveCount(), 1);
}

TEST_F(BalanceDetailsTest, UndoFormRemovesOneProcessingOfItsSide)
{
    const auto [blue, usd, red] = kinds();
    const Line apLine = lines(ap).first();
    CBusJSD apJsd;
    apJsd.ConfigA(ap);
    const QString initial = view();
    QString err;
    const Money hundred = Money::fromWhole(100);
    ASSERT_TRUE(jsd.SetBalanceDetails(postXml({{blue.guid, hundred, hundred}, {usd.guid, hundred, hundred}}), true, err));
    // The other side's processing with the same code and number.
    ASSERT_TRUE(apJsd.SetBalanceDetails(postXml({{apLine.guid, hundred, hundred}}), true, err)) << err.toStdString();
    const QString afterFirst = view();
    ASSERT_TRUE(jsd.SetBalanceDetails(postXml({{blue.guid, hundred, hundred, "HX", "0002"}}), true, err));

    EXPECT_TRUE(jsd.SetBalanceDetails(undoXml("HX", "0009"), false, err)) << "none is fine";
    // Two rows of HX 0001 on AR, one of HX 0001 on AP and one of HX 0002 on AR.
    EXPECT_EQ(moveCount(), 4);
    // A processing named twice is taken back once.
    const QString twice = "<root><row cProcStyle='HX' cCancelNo='0002'/><row cprocstyle='HX' ccancelno='0002'/></root>";
    // The two rows spell the attribute names in different case, and both spellings must be
    // understood as the same processing.
    EXPECT_TRUE(jsd.SetBalanceDetails(twice, false, err)) << err.toStdString();
    EXPECT_EQ(view(), afterFirst);
    EXPECT_TRUE(jsd.SetBalanceDetails(undoXml("HX", "0001"), false, err)) << err.toStdString();
    // Of the four movements, HX 0002 took one and HX 0001 on AR two.
    EXPECT_EQ(moveCount(), 1) << "the other side's movement stays";
    EXPECT_EQ(lines(ap).first().open, apLine.open - hundred);
    EXPECT_TRUE(apJsd.SetBalanceDetails(undoXml("HX", "0001"), false, err)) << err.toStdString();
    EXPECT_EQ(view(), initial);

    // A later restore leans on the earlier settlement: taking the
    // settlement back first would lift the line above its amount.
    ASSERT_TRUE(jsd.SetBalanceDetails(postXml({{blue.guid, blue.amount, blue.amountF, "HX", "0003"}}), true, err));
    // With a blue line of 1000, the settlement brings the open amount to 0 and this restore to
    // 100. Taking back HX 0003 now would give 1100, so UH 0004 has to go first.
    ASSERT_TRUE(jsd.SetBalanceDetails(postXml({{blue.guid, -hundred, -hundred, "UH", "0004"}}), true, err)) << err.toStdString();
    const QString before = movements();
    EXPECT_FALSE(jsd.SetBalanceDetails(undoXml("HX", "0003"), false, err));
    EXPECT_EQ(err, kBillHxShort);
    EXPECT_EQ(movements(), before);
    EXPECT_TRUE(jsd.SetBalanceDetails(undoXml("UH", "0004"), false, err)) << err.toStdString();
    EXPECT_TRUE(jsd.SetBalanceDetails(undoXml("HX", "0003"), false, err)) << err.toStdString();
    EXPECT_EQ(view(), initial);
}

TEST_F(BalanceDetailsTest, RandomPostingsKeepLinesInRangeAndUndoRestoresTheView)
{
    // The fixed seed repeats the same run with a given standard library; the distributions may
    // give other numbers with another one.
    std::mt19937 rng(20261214);
    const QList<Line> l = lines(ar);
    const QString initial = view();
    // Gives 0 to n - 1 and needs n of at least 1, which is why the undo branch first checks that
    // something has been posted.
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Posted processings with the view before each; the view is forgotten
    // (empty) once an earlier processing has been taken back.
    QList<std::pair<QString, QString>> posted;
    int accepted = 0, refused = 0, undone = 0, number = 0;
    for (int step = 0; step < 150; ++step) {
        QString err;
        const QString before = view();
        const QString moves = movements();
        if (!posted.isEmpty() && pick(4) == 0) {
            // Half of the undos aim at the newest processing, where the exact result is known; the
            // others take any one, which may be refused.
            const int i = pick(2) == 0 ? int(posted.size()) - 1 : pick(int(posted.size()));
            // Only the newest processing with its view still known has a certain outcome: undoing
            // it returns to a state the lines have already been in, so it must succeed.
            const bool latest = i == int(posted.size()) - 1 && !posted[i].second.isEmpty();
            const bool ok = jsd.SetBalanceDetails(undoXml("HX", posted[i].first), false, err);
            if (latest) {
                EXPECT_TRUE(ok) << err.toStdString();
                EXPECT_EQ(view(), posted[i].second) << "undo restores the view";
            }
            if (ok) {
                ++undone;
                // The views saved after this processing still contain its effect and no longer
                // match. Those saved before it stay valid, so the loop starts at i + 1.
                for (int j = i + 1; j < posted.size(); ++j) posted[j].second.clear();
                posted.removeAt(i);
            } else {
                EXPECT_EQ(err, kBillHxShort);
                EXPECT_EQ(movements(), moves);
            }
        } else {
            QList<Move> batch;
            // Refused batches use up a number as well, so an undo form always names a single
            // batch.
            const QString no = QString::number(++number);
            for (int k = 1 + pick(3); k > 0; --k) {
                const Line& x = l[pick(int(l.size()))];
                // Mostly a share of the line in its sign, sometimes a restore.
                const int permille = std::uniform_int_distribution<int>(-300, 1000)(rng);
                // Multiplies before dividing, as permille / 1000 alone would be 0 in whole numbers
                // for nearly every draw. 10000 units at 250 give 2500, and at -300 they give
                // -3000, a restore. Both currencies use the same share.
                batch << Move{x.guid, Money::fromUnits(x.amount.units() * permille / 1000),
                              Money::fromUnits(x.amountF.units() * permille / 1000), "HX", no};
            }
            if (jsd.SetBalanceDetails(postXml(batch), true, err)) {
                ++accepted;
                posted << std::pair{no, before};
            } else {
                ++refused;
                // The rows are well formed and name existing lines, so exceeding a line's range is
                // the one acceptable reason for a refusal.
                EXPECT_EQ(err, kBillHxShort);
                EXPECT_EQ(movements(), moves) << "a refusal writes nothing";
            }
        }
        for (const Line& x : lines(ar)) {
            EXPECT_TRUE(within(x.open, x.amount)) << x.guid.toStdString() << " " << x.open.toString().toStdString();
            EXPECT_TRUE(within(x.openF, x.amountF)) << x.guid.toStdString() << " " << x.openF.toString().toStdString();
        }
    }
    // Makes sure the run really exercised all three outcomes; without this, a run that refused
    // nearly everything could pass unnoticed.
    EXPECT_GT(accepted, 20);
    EXPECT_GT(refused, 10);
    EXPECT_GT(undone, 5);
    // One undo form naming every processing left takes the lines back to
    // where they started.
    QString all = QStringLiteral("<root>");
    // Oldest first, an order that could be refused if each processing were undone by its own call.
    // In one form the sum counts, and it brings the lines back to the start.
    for (const auto& p : posted) all += QStringLiteral("<row cProcStyle='HX' cCancelNo='%1'/>").arg(p.first);
    all += QStringLiteral("</root>");
    QString err;
    EXPECT_TRUE(jsd.SetBalanceDetails(all, false, err)) << err.toStdString();
    EXPECT_EQ(moveCount(), 0);
    EXPECT_EQ(view(), initial);
}

TEST_F(BalanceDetailsTest, AFailureAtAnyWriteLeavesAllAsBefore)
{
    const auto [blue, usd, red] = kinds();
    const Money ten = Money::fromWhole(10);
    QString err;
    // Gives the undo case something to remove and puts rows into the table that a failed posting
    // must leave alone.
    ASSERT_TRUE(jsd.SetBalanceDetails(postXml({{blue.guid, ten, ten, "HX", "0001"}, {usd.guid, ten, ten, "HX", "0001"}}),
                                      true, err));
    const QString post = postXml({{blue.guid, ten, ten, "HX", "0002"}, {usd.guid, ten, ten, "HX", "0002"},
                                  {red.guid, -ten, -ten, "HX", "0002"}});
    struct Case {
        const char* name;
        QString xml;
        bool add;
        // How often beforeWrite is called in a full run: once per row for the posting, but just
        // once for the undo, although it removes two movements.
        int writes;
    };
    const Case cases[] = {{"posting", post, true, 3}, {"undo", undoXml("HX", "0001"), false, 1}};
    const QString before = movements();
    for (const Case& c : cases) {
        // In the caller's transaction the rollback comes from t; alone, the component has to clean
        // up after itself before the error reaches the test.
        for (bool callerTransaction : {true, false}) {
            for (int failAt = 1; failAt <= c.writes; ++failAt) {
                SCOPED_TRACE(QStringLiteral("%1 write %2 %3")
                                 .arg(c.name)
                                 .arg(failAt)
                                 .arg(callerTransaction ? "in the caller's transaction" : "alone")
                                 .toStdString());
                int n = 0;
                // The hook goes on a copy, so the fixture's own session keeps writing undisturbed.
                // Both use the same connection.
                Session s = ar;
                s.beforeWrite = [&](const QString&) {
                    // Lets the first failAt - 1 writes through, so that the later rounds have real
                    // partial work to take back.
                    if (++n == failAt) throw Error(1, "test", "injected");
                };
                CBusJSD failing;
                failing.ConfigA(s);
                {
                    // Optional, so that both variants share one block: if t was set, it rolls back
                    // at the closing brace, before the checks that follow.
                    std::optional<Transaction> t;
                    if (callerTransaction) t.emplace(*ar.db);
                    EXPECT_THROW(failing.SetBalanceDetails(c.xml, c.add, err), Error);
                }
                // A transaction left open would hide the damage here and swallow the work of the
                // next round.
                EXPECT_FALSE(ar.db->inTransaction());
                EXPECT_EQ(movements(), before);
            }
        }
        // Without a failure the same call writes as many times as counted.
        int writes = 0;
        Session s = ar;
        s.beforeWrite = [&](const QString&) { ++writes; };
        CBusJSD counting;
        counting.ConfigA(s);
        {
            // Rolled back as well, so the movements of HX 0001 are there again for the next case.
            Transaction t(*ar.db);
            EXPECT_TRUE(counting.SetBalanceDetails(c.xml, c.add, err)) << err.toStdString();
        }
        // Guards the loop above: if the component came to write more often, the added writes would
        // otherwise never be made to fail.
        EXPECT_EQ(writes, c.writes) << c.name;
    }
}

}  // namespace
