#pragma once
// What the loader tests share: a session in a year with five months
// closed, picks, a side the failed loads must leave alone, the loaded
// fields as one text, and contract settlements with balance rows.
#include "PostingTestKit.h"

#include "platform/db/AccountCalendar.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Direction.h"

#include <vector>

namespace arap::test {

// The fields a load fills, as one text to compare.
inline QString show(const clsBill& b)
{
    const auto v = [](const QVariant& x) { return x.isNull() ? QStringLiteral("~") : x.toString(); };
    return QStringList{QString::number(b.iPeriod), b.cVouchType, b.cVouchID, b.dVouchDate.toString(Qt::ISODate),
                       b.cAccountPDate.toString(Qt::ISODate), b.dRegDate.toString(Qt::ISODate), b.cDwCode,
                       b.cDeptCode, b.cPerson, v(b.cCode), b.bd_c ? "D" : "C", b.cSign, b.iAmount.toString(),
                       b.iAmount_f.toString(), QString::number(b.iAmount_s), b.cExch_Name,
                       QString::number(b.iExchRate), b.cFlag, b.bPrePay ? "pre" : "-", b.cSSCode, b.cPayCode,
                       b.cProcStyle, b.cCancelNo, v(b.cItemCode), QString::number(b.iClosesID),
                       QString::number(b.iCoClosesID), b.cOrderNo, b.cContractID, v(b.cDefine[0])}
        .join(u'|');
}

// The lines of a side as "key local/foreign quantity" texts, in order.
inline QStringList showLines(const clsBill& b)
{
    QStringList out;
    for (long k = 1; k <= b.InvList->count(); ++k) {
        const auto l = b.InvList->item(k);
        out << QStringLiteral("%1 %2/%3 %4")
                   .arg(l->GUID.toString(), l->iAmount.toString(), l->iAmount_f.toString(), QString::number(l->iAmount_s));
    }
    return out;
}

// One balance row of a contract settlement: foreign and local totals and
// open amounts (local: as foreign when not given); a negative total makes
// a red row.
struct BalanceRow {
    const char* guid;
    const char* amountF;
    const char* openF;
    double quantity = 0;
    const char* amount = nullptr;
    const char* open = nullptr;
};

class LoadFixture : public PostingFixture {
protected:
    Session at(Side side) const
    {
        Session s = session(side);
        s.calendar = AccountCalendar(2024);
        s.lastClosedPeriod = 5;
        return s;
    }
    clsDJ pick(const Session& s, const QString& type, const QString& number, const char* amount = "0",
               const char* amountF = "0") const
    {
        clsDJ p(s);
        p.cVouchType = type;
        p.cVouchID = number;
        p.iAmount = m(amount);
        p.iAmount_f = m(amountF);
        return p;
    }
    void docDate(const char* number, const char* date)
    {
        conn->exec(QStringLiteral("UPDATE Ap_Vouch SET dVouchDate = ?, cAccountPDate = ?, cDeptCode = 'D1', "
                                  "cCode = '1122', cDefine1 = 'x' WHERE cVouchID = ?"),
                   {date, date, number});
    }
    // A loaded side must equal what a failed load leaves: the marker and
    // its one line only.
    static clsBill marked()
    {
        clsBill b;
        b.cDwCode = QStringLiteral("keep");
        b.iAmount = Money::fromWhole(7);
        auto line = std::make_shared<clsBillInv>();
        line->GUID = QStringLiteral("kept");
        b.InvList->Add(line);
        return b;
    }
    static void expectMarked(const clsBill& b)
    {
        EXPECT_EQ(show(b), show(marked()));
        EXPECT_EQ(showLines(b), showLines(marked()));
    }
    // A load's outcome: refused with the text and the side as it was, or
    // done in the period and on the dates expected.
    static void expectOutcome(bool ok, const QString& message, const clsBill& b, bool okExpected,
                              const QString& messageExpected, int period, const char* regDate, const char* date)
    {
        EXPECT_EQ(ok, okExpected);
        EXPECT_EQ(message, messageExpected);
        if (!ok) {
            expectMarked(b);
            return;
        }
        EXPECT_EQ(b.iPeriod, period);
        EXPECT_EQ(b.dRegDate.toString(Qt::ISODate), QString::fromLatin1(regDate));
        EXPECT_EQ(b.dVouchDate.toString(Qt::ISODate), QString::fromLatin1(date));
    }

    // A contract settlement dated 2024-07-10 (due 2024-08-10) of partner
    // C001 under contract K1; what is settled of a row is recorded as a
    // movement against it.
    void settlement(Side side, const QString& number, const std::vector<BalanceRow>& rows, bool audited = true,
                    const QString& currency = QStringLiteral("人民币"), double rate = 1)
    {
        conn->insertRow(QStringLiteral("CM_Balance"), {{"cBalanceID", number},
                                                        {"cFlag", sideText(side)},
                                                        {"dtProduceDate", "2024-07-10"},
                                                        {"cDwCode", "C001"},
                                                        {"strContractID", "K1"},
                                                        {"cExch_Name", currency},
                                                        {"iExchRate", rate},
                                                        {"cAdmin", audited ? "乙" : ""},
                                                        {"cDeptCode", "D1"},
                                                        {"cPerson", "P1"},
                                                        {"cAccountPDate", "2024-08-10"},
                                                        {"cDigest", "结算"}});
        for (const BalanceRow& r : rows) {
            const Money amountF = m(r.amountF);
            const Money amount = r.amount ? m(r.amount) : amountF;
            const Money open = r.open ? m(r.open) : m(r.openF);
            conn->insertRow(QStringLiteral("CM_Balances"), {{"balancesguid", r.guid},
                                                             {"cBalanceID", number},
                                                             {"bd_c", amountF >= Money() ? 1 : 0},
                                                             {"cInvCode", "I1"},
                                                             {"cKmCode", "1122"},
                                                             {"iMoney", amountF},
                                                             {"iNatMoney", amount},
                                                             {"iQuantity", r.quantity},
                                                             {"cItem_Class", " 00 "},
                                                             {"cItemCode", "X1"},
                                                             {"cDefine1", "d1"}});
            if (amountF != m(r.openF) || amount != open)
                conn->insertRow(QStringLiteral("arap_ContractMove"), {{"balancesguid", r.guid},
                                                                       {"decmoney", amountF - m(r.openF)},
                                                                       {"decrmb", amount - open},
                                                                       {"cbalanceid", number},
                                                                       {"cprocstyle", "9P"},
                                                                       {"ccancelno", "HX1"}});
        }
    }
};

}  // namespace arap::test
