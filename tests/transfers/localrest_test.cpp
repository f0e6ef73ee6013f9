// The local rounding rest of a foreign-currency netting: at rate 1.4 three
// entries of 0.01 convert to 0.01 each while their total of 0.03 converts
// to 0.04. Where the second document's local open amount (0.02, entered at
// rate 2) can take the rest, every netting posting, manual and automatic,
// posts it there and lowers no open amount past 0 .. its amount. Where no
// document can (each holds 0.01), the first takes it all the same: its
// foreign open amount goes to 0 and its local one passes its range by the
// cent, still what the ledger holds for it. Either way the undo leaves no
// trace.
#include "../posting/UndoKit.h"

#include "platform/lookups/CurrencyLookups.h"
#include "posting/UndoEngine.h"
#include "transfers/OpenVouchQuery.h"
#include "transfers/RedAutoOffset.h"
#include "transfers/RedConditions.h"
#include "transfers/RedOffset.h"
#include "transfers/TransferHelpers.h"
#include "transfers/YscyfTransfer.h"
#include "transfers/YscysTransfer.h"

#include <functional>

using namespace arap;
using namespace arap::test;

namespace {

const QString kUsd = QStringLiteral("美元");
constexpr double kRate = 1.4;

class LocalRestTest : public UndoFixture {
public:
    // Three small documents of 0.01 (local 0.01, 0.02, 0.01) and the one
    // they are set against; their numbers, small ones first.
    struct Docs {
        QString smallType;
        QStringList small;
        QString counter;
    };
    // The rates of the small documents: the second at 2 has room for the
    // rest; all at 1 leaves none.
    std::vector<int> smallRates = {1, 2, 1};

    // The local and foreign open amounts of a small document, made positive.
    std::pair<Money, Money> openOfSmall(const Docs& d, const QString& number) const
    {
        const RecordSet rs = conn->query(
            "SELECT iRAmount, iRAmount_f, iAmount FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ? "
            "UNION ALL SELECT l.iRAmt, l.iRAmt_f, l.iAmt FROM Ap_CloseBills l JOIN Ap_CloseBill b ON l.iID = b.iID "
            "WHERE b.cVouchType = ? AND b.cVouchID = ?",
            {d.smallType, number, d.smallType, number});
        EXPECT_EQ(rs.recordCount(), 1);
        if (rs.recordCount() != 1) return {};
        // Made positive by the sign of the document's amount, so a local open
        // amount past 0 reads below 0.
        const bool negative = rs.at(0, 2).toMoney() < Money();
        const auto pos = [&](Money m) { return negative ? -m : m; };
        return {pos(rs.at(0, 0).toMoney()), pos(rs.at(0, 1).toMoney())};
    }

    // The processing's local amount on a document, made positive.
    Money localOn(const QString& code, const QString& number, const QString& doc) const
    {
        const Money m = Money::fromVariant(conn->scalar("SELECT CAST(SUM(iDAmount - iCAmount) AS BIGINT) FROM Ap_Detail "
                                                        "WHERE cProcStyle = ? AND cCancelNo = ? AND cCoVouchID = ?",
                                                        {code, number, doc}));
        return m < Money() ? -m : m;
    }
    // Open amounts outside 0 .. the amount, local or foreign.
    int outOfRange() const
    {
        const auto beyond = [](const char* amount, const char* open) {
            return QStringLiteral("((%1 >= 0 AND (%2 < 0 OR %2 > %1)) OR (%1 < 0 AND (%2 > 0 OR %2 < %1)))")
                .arg(QLatin1String(amount), QLatin1String(open));
        };
        return count(QStringLiteral("SELECT COUNT(*) FROM Ap_Vouch WHERE %1 OR %2")
                         .arg(beyond("iAmount", "iRAmount"), beyond("iAmount_f", "iRAmount_f")))
               + count(QStringLiteral("SELECT COUNT(*) FROM Ap_CloseBills WHERE %1 OR %2")
                           .arg(beyond("iAmt", "iRAmt"), beyond("iAmt_f", "iRAmt_f")));
    }

    // Red-letter documents of C001 (credit) against a blue one of 0.05.
    Docs redAndBlue()
    {
        Docs d{QStringLiteral("R0"), {}, {}};
        int day4 = 0;
        for (int rate : smallRates) d.small << otherDoc(Side::AR, "R0", "C001", "0.01", false, day(4, ++day4), kUsd, rate);
        d.counter = otherDoc(Side::AR, "R0", "C001", "0.05", true, day(4, 10), kUsd, 1);
        return d;
    }
    // Advance receipts of C001 against a document of 0.03 (local 0.06).
    Docs advancesAndDocument()
    {
        Docs d{QStringLiteral("48"), {}, {}};
        int day4 = 0;
        for (int rate : smallRates)
            d.small << closeBill(Side::AR, "48", "C001", {{1, "0.01"}}, day(4, ++day4), kUsd, rate).cVouchID;
        d.counter = otherDoc(Side::AR, "R0", "C001", "0.03", true, day(4, 10), kUsd, 2);
        return d;
    }
    // Receivables of C001 against a payable of V001 of 0.03 (local 0.06).
    Docs receivablesAndPayable()
    {
        Docs d{QStringLiteral("R0"), {}, {}};
        int day4 = 0;
        for (int rate : smallRates) d.small << otherDoc(Side::AR, "R0", "C001", "0.01", true, day(4, ++day4), kUsd, rate);
        d.counter = otherDoc(Side::AP, "P0", "V001", "0.03", false, day(4, 10), kUsd, 2);
        return d;
    }

    // ---- the postings ----------------------------------------------------

    QString redAuto(const Session& s, const Docs&)
    {
        RedConditionTerms t;
        t.automatic = true;
        t.date = day(6, 30);
        t.currency = kUsd;
        const RedConditionPair pair = BuildRedConditions(s, t);
        RedAutoConditions c;
        c.red = pair.red;
        c.blue = pair.blue;
        c.currency = kUsd;
        c.rate = kRate;
        c.date = day(6, 20);
        const RedAutoResult r = AutoRedOffset(s, c);
        if (r.rows.size() != 1 || !r.rows[0].posted) {
            ADD_FAILURE() << (r.rows.empty() ? r.error : r.rows[0].text).toStdString();
            return QString();
        }
        EXPECT_EQ(r.rows[0].text, ".03");
        return r.rows[0].number;
    }

    QString redManual(const Session& s, const Docs& d)
    {
        clsHpdc h;
        h.iExchRate = kRate;
        h.dDate = day(6, 20);
        const auto entry = [&](clsDJList& list, const QString& number) {
            auto e = std::make_shared<clsDJ>(s);
            e->cDwCode = QStringLiteral("C001");
            e->cVouchType = QStringLiteral("R0");
            e->cVouchID = number;
            e->cExch_Name = kUsd;
            e->iAmount_f = money("0.01");
            e->iAmount = ToNatAmount(s, e->iAmount_f, kUsd, kRate, 2);
            list.Add(e);
        };
        for (const QString& n : d.small) entry(h.CRedVouchs(), n);
        entry(h.CBlueVouchs(), d.counter);
        h.CBlueVouchs().item(1)->iAmount_f = money("0.03");
        h.CBlueVouchs().item(1)->iAmount = ToNatAmount(s, money("0.03"), kUsd, kRate, 2);
        PlaceLocalRest(s, h.CRedVouchs(), money("0.03"), kUsd, kRate);
        PlaceLocalRest(s, h.CBlueVouchs(), money("0.03"), kUsd, kRate);
        QString err;
        const QString number = h.AP_JZ_HPDC(s, err, false);
        EXPECT_FALSE(number.isEmpty()) << err.toStdString();
        return number;
    }

    YscysHead advanceHead() const
    {
        YscysHead h;
        h.side = Side::AR;
        h.partner = QStringLiteral("C001");
        h.currency = kUsd;
        h.rate = kRate;
        h.date = day(6, 30);
        return h;
    }
    YscysFilter advanceFilter(const Session& s) const
    {
        YscysFilter f;
        f.side = s.side;
        f.partner = QStringLiteral("C001");
        f.currency = kUsd;
        f.date = day(6, 30);
        return f;
    }

    QString advancesManual(const Session& s, const Docs&)
    {
        const YscysFilter f = advanceFilter(s);
        const int level = OpenVouchLevel(s, s.sysId(), 2);
        YscysGrid pre, docs;
        pre.load(GetOpenVouchRst(s, YscysAdvanceCondition(f), s.sysId(), kYscysAdvanceMask), YscysList::Advances, level);
        docs.load(GetOpenVouchRst(s, YscysDocumentCondition(f), s.sysId(), kYscysDocumentMask), YscysList::Documents, level);
        EXPECT_EQ(pre.rows.size(), 3u);
        for (YscysRow& r : pre.rows) r.amount = r.balance;
        for (YscysRow& r : docs.rows) r.amount = r.balance;
        clsZZ z = YscysRequest(s, advanceHead(), pre, docs);
        QString reason;
        const QString number = PostTransfer(s, YscysCode(Side::AR), z, reason);
        EXPECT_FALSE(number.isEmpty()) << reason.toStdString();
        return number;
    }

    QString advancesAuto(const Session& s, const Docs&)
    {
        YscysAutoConditions c;
        c.pre = advanceFilter(s);
        c.pre.partner.clear();
        c.docs = c.pre;
        c.rate = kRate;
        const YscysAutoResult r = AutoYscys(s, c, YscysPartnerBalances(s, c));
        if (r.rows.size() != 1 || !r.rows[0].posted) {
            ADD_FAILURE() << (r.rows.empty() ? r.error : r.rows[0].text).toStdString();
            return QString();
        }
        return r.rows[0].number;
    }

    YscyfHead pairHead() const
    {
        YscyfHead h;
        h.custCode = QStringLiteral("C001");
        h.vendCode = QStringLiteral("V001");
        h.currency = kUsd;
        h.rate = kRate;
        h.date = day(6, 30);
        return h;
    }
    RecordSet pairRows(const Session& s, Side side) const
    {
        YscyfFilter f;
        f.side = side;
        f.partner = side == Side::AR ? QStringLiteral("C001") : QStringLiteral("V001");
        f.currency = kUsd;
        f.date = day(6, 30);
        return GetOpenVouchRst(s, YscyfCondition(f), sideText(side), YscyfKindMask(false));
    }

    QString pairManual(const Session& s, const Docs&)
    {
        YscyfGrid own, other;
        own.load(pairRows(s, Side::AR), Side::AR, OpenVouchLevel(s, "AR", 2), false);
        other.load(pairRows(s, Side::AP), Side::AP, OpenVouchLevel(s, "AP", 2), false);
        EXPECT_EQ(own.rows.size(), 3u);
        for (YscyfRow& r : own.rows) r.amount = r.balance;
        for (YscyfRow& r : other.rows) r.amount = r.balance;
        clsZZ z = YscyfRequest(s, pairHead(), own, other);
        QString reason;
        const QString number = PostYscyf(s, z, reason);
        EXPECT_FALSE(number.isEmpty()) << reason.toStdString();
        return number;
    }

    QString pairAuto(const Session& s, const Docs&)
    {
        YscyfAutoPlan p = YscyfAllocate(s, pairHead(), money("0.03"), pairRows(s, Side::AR), OpenVouchLevel(s, "AR", 2),
                                        pairRows(s, Side::AP), OpenVouchLevel(s, "AP", 2));
        EXPECT_EQ(p.request.CDJlist1->count(), 3);
        QString reason;
        const QString number = PostYscyf(s, p.request, reason);
        EXPECT_FALSE(number.isEmpty()) << reason.toStdString();
        return number;
    }
};

// One row per netting posting, each with and without a document that has
// room: the sides carry 0.04 each, the rest of 0.01 lands on the second
// small document when it can take it and on the first when none can (its
// local open amount then passes 0 by the cent, nothing further), and the
// undo gives everything back.
TEST_F(LocalRestTest, TheRestLandsWhereTheDocumentCanTakeIt)
{
    logIn();
    using Post = QString (LocalRestTest::*)(const Session&, const Docs&);
    using Make = Docs (LocalRestTest::*)();
    const struct Case {
        const char* name;
        const char* code;
        Make make;
        Post post;
    } cases[] = {
        {"red-letter offset, automatic", "9N", &LocalRestTest::redAndBlue, &LocalRestTest::redAuto},
        {"red-letter offset, manual", "9N", &LocalRestTest::redAndBlue, &LocalRestTest::redManual},
        {"advances, manual", "9K", &LocalRestTest::advancesAndDocument, &LocalRestTest::advancesManual},
        {"advances, automatic", "9K", &LocalRestTest::advancesAndDocument, &LocalRestTest::advancesAuto},
        {"receivables against payables, manual", "9I", &LocalRestTest::receivablesAndPayable, &LocalRestTest::pairManual},
        {"receivables against payables, automatic", "9I", &LocalRestTest::receivablesAndPayable, &LocalRestTest::pairAuto},
    };
    for (const bool room : {true, false}) {
        smallRates = room ? std::vector<int>{1, 2, 1} : std::vector<int>{1, 1, 1};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (room ? ", a document with room" : ", no document with room"));
            const Docs d = (this->*c.make)();
            const QString before = state();
            const Session s = session(Side::AR);
            const QString number = (this->*c.post)(s, d);
            if (number.isEmpty()) {
                EXPECT_EQ(state(), before) << "a refused netting writes nothing";
            } else {
                const QString code = QString::fromLatin1(c.code);
                QStringList locals;
                for (const QString& n : d.small) locals << localOn(code, number, n).toString(2);
                EXPECT_EQ(locals, room ? (QStringList{"0.01", "0.02", "0.01"}) : (QStringList{"0.02", "0.01", "0.01"}));
                EXPECT_EQ(localOn(code, number, d.counter).toString(2), "0.04");
                QStringList opens;
                for (const QString& n : d.small) {
                    const auto [local, foreign] = openOfSmall(d, n);
                    opens << local.toString(2) + u'/' + foreign.toString(2);
                }
                EXPECT_EQ(opens, room ? (QStringList{"0.00/0.00", "0.00/0.00", "0.00/0.00"})
                                      : (QStringList{"-0.01/0.00", "0.00/0.00", "0.00/0.00"}));
                EXPECT_EQ(outOfRange(), room ? 0 : 1);
                EXPECT_EQ(broken(), QString()) << "every open amount is what the ledger holds for it";
                const UndoAnswer a = CancelProc(s, code, number);
                EXPECT_TRUE(a.ok) << a.text.toStdString();
                EXPECT_EQ(state(), before);
            }
            // The next case starts from a book without these documents.
            for (const char* table : {"Ap_Detail", "Ap_Vouch", "Ap_Vouchs", "Ap_CloseBill", "Ap_CloseBills"})
                conn->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        }
    }
}

// Where no document can take the rest, the first entry takes it and is
// marked as having had no room for it (its posting lets the open amount
// pass by that much); an entry that had room is not marked.
TEST_F(LocalRestTest, NoRoomLeavesTheRestOnTheFirstEntry)
{
    const Session s = session(Side::AR);
    clsDJList list;
    for (int i = 0; i < 3; ++i) {
        auto e = std::make_shared<clsDJ>(s);
        e->cVouchType = QStringLiteral("R0");
        e->cVouchID = otherDoc(Side::AR, "R0", "C001", "0.01", false, day(4, 1 + i), kUsd, 1);
        e->cExch_Name = kUsd;
        e->iAmount_f = money("0.01");
        e->iAmount = money("0.01");
        list.Add(e);
    }
    PlaceLocalRest(s, list, money("0.03"), kUsd, kRate);
    EXPECT_EQ((QStringList{list.item(1)->iAmount.toString(2), list.item(2)->iAmount.toString(2),
                           list.item(3)->iAmount.toString(2)}),
              (QStringList{"0.02", "0.01", "0.01"}));
    EXPECT_EQ((QStringList{list.item(1)->iLocalRest.toString(2), list.item(2)->iLocalRest.toString(2),
                           list.item(3)->iLocalRest.toString(2)}),
              (QStringList{"0.01", "0.00", "0.00"}));
    // A rest that lowers: the first entry that keeps its sign takes it.
    clsDJList down;
    for (const char* local : {"0.00", "0.07"}) {
        auto e = std::make_shared<clsDJ>(s);
        e->iAmount_f = money("0.01");
        e->iAmount = money(local);
        down.Add(e);
    }
    PlaceLocalRest(s, down, money("0.02"), kUsd, 3);
    EXPECT_EQ(down.item(1)->iAmount.toString(2), "0.00");
    EXPECT_EQ(down.item(2)->iAmount.toString(2), "0.06");
    EXPECT_TRUE(down.item(2)->iLocalRest.isZero());
}

}  // namespace
