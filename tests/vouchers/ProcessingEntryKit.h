/*
 * Takes a write-off or transfer from posting to readable entries. The constructor sets up accounts
 * on top of the voucher fixture's; a test then posts a processing, gets its number back, wraps
 * that number in a request and has the entries built and put into text for comparison. Documents,
 * ledger rows and basic accounts are shared through one connection, so the posting has to come
 * before the build. Setup steps that fail throw and end the test, whereas a failed build is
 * recorded as a failed expectation.
 */
#pragma once
// What the tests of write-off and transfer entries share: the small account
// set with the basic accounts of both sides (distinct per side, so a wrong
// column shows), write-offs and transfers posted by their own engines, and
// the entries the builders make of them.
#include "../verification/WriteOffPostingKit.h"
#include "EntryKit.h"
#include "VoucherKit.h"

#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "posting/TransferPosting.h"
#include "support/EntryBalance.h"
#include "vouchers/EntryBuilding.h"

namespace arap::test {

class ProcessingEntryFixture : public VoucherFixture {
protected:
    ProcessingEntryFixture()
    {
        // An empty side leaves cother Null, and a null partner column leaves both partner marks
        // untouched. Thus 660301 is a plain account, while 2203 is controlled by AR and kept by
        // customer.
        for (const auto& [code, name, side, partner] : std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>>{
                 {"660301", "现金折扣", "", nullptr},      {"660311", "现金折扣（付）", "", nullptr},
                 {"660302", "汇兑损益", "", nullptr},      {"660312", "汇兑损益（付）", "", nullptr},
                 {"2203", "预收账款", "AR", "bcus"},       {"112301", "预付账款", "AP", "bsup"},
                 {"112202", "应收美元", "AR", "bcus"},     {"220202", "应付美元", "AP", "bsup"},
                 {"112209", "应收合同款", "AR", "bcus"},   {"220209", "应付委外款", "AP", "bsup"}}) {
            conn->insertRow("code", {{"ccode", code}, {"ccode_name", name}, {"bend", 1},
                                     {"cother", *side ? SqlValue(QString::fromUtf8(side)) : SqlValue(kNull)}});
            // The column name is put into the statement because a bound parameter can stand for a
            // value but not for a column.
            if (partner) conn->exec(QStringLiteral("UPDATE code SET %1 = 1 WHERE ccode = ?").arg(QLatin1String(partner)), {code});
        }
        conn->exec("UPDATE code SET bsup = 1 WHERE ccode = '2202'");
        // These are updates, so the numbered rows must already exist; a missing one would be
        // passed over silently. The last value is a currency, although it goes into the two name
        // columns: row "32" ties 112202 and 220202 to the dollar, and the others leave it empty.
        for (const auto& [row, ar, ap, currency] : std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>>{
                 {"01", "660301", "660311", ""}, {"49", "660302", "660312", ""}, {"31", "1122", "2202", ""},
                 {"32", "112202", "220202", "美元"}, {"41", "2203", "112301", ""}})
            conn->exec("UPDATE Ap_InputCode SET cArCode = ?, cApCode = ?, cArCodeName = ?, cApCodeName = ? WHERE cNum = ?",
                       {QString::fromUtf8(ar), QString::fromUtf8(ap), QString::fromUtf8(currency), QString::fromUtf8(currency),
                        QString::fromUtf8(row)});
    }

    // Hands the builders the fixture's own options, such as MakeShtFs, for either side; the
    // inherited s() does so for AR alone. The posting helpers below use session(side) directly.
    Session of(Side side) const
    {
        Session x = session(side);
        x.sysInfo = info;
        return x;
    }

    static QString partnerOf(Side side) { return side == Side::AP ? QStringLiteral("V001") : QStringLiteral("C001"); }

    // An audited outsourcing invoice "11" of V001, one line of the amount
    // booked on the account; its number and line id.
    std::pair<QString, qint64> outsourcing(int amount, const char* account)
    {
        // Lets a test call this more than once: the item is added the first time and found
        // afterwards.
        if (count("SELECT COUNT(*) FROM Inventory WHERE cInvCode = 'I001'") == 0)
            conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"bsale", 1}});
        // Numbers follow the count of existing invoices: WW1 in an empty table, then WW2. Deleting
        // one in between could make a number come up twice.
        const QString no = QStringLiteral("WW%1").arg(count("SELECT COUNT(*) FROM OM_PurBillVouch") + 1);
        conn->insertRow("OM_PurBillVouch", {{"cPBVCode", no}, {"cPBVBillType", "11"}, {"dPBVDate", day(3, 10)},
                                            {"cVenCode", "V001"}, {"cUnitCode", "V001"}, {"cDepCode", "01"},
                                            {"cExch_Name", "人民币"}, {"cExchRate", 1.0}, {"bNegative", false},
                                            {"cPBVMaker", "采购员"}, {"iNetLock", 0}, {"bFirst", 0}});
        const qint64 id = conn->scalar("SELECT PBVID FROM OM_PurBillVouch WHERE cPBVCode = ?", {no}).toLongLong();
        const Money m = Money::fromWhole(amount);
        conn->insertRow("OM_PurBillVouchs", {{"PBVID", id}, {"cInvCode", "I001"}, {"iPBVQuantity", 1.0}, {"iOriSum", m},
                                             {"iSum", m}, {"cDebitHead", account}});
        const qint64 line = conn->scalar("SELECT MAX(ID) FROM OM_PurBillVouchs WHERE PBVID = ?", {id}).toLongLong();
        const auto ops = documentOps(QStringLiteral("11"), session(Side::AP));
        QString text;
        // The commit is reached only if the audit accepts the invoice; a refusal throws first,
        // with the reason and the audit's text.
        Transaction t(*conn);
        const DocAnswer a = ops->audit(DocRef{QString::number(id), no, QString(), QString()}, text);
        if (!a.ok) throw std::runtime_error(("outsourcing invoice: " + a.reason + " " + text).toStdString());
        t.commit();
        return {no, line};
    }

    // ---- write-offs ------------------------------------------------------

    static cLsCancel hxEngine(bool sameCurrency = true)
    {
        // Holds just the settings and the date; the caller has to add the lines to oCloses before
        // passing it to writeOff.
        cLsCancel e;
        e.bSameHx = sameCurrency;
        e.dHxDate = day(6, 30);
        return e;
    }

    // Posts the batch on the side; the processing number of its first line.
    QString writeOff(Side side, cLsCancel& e)
    {
        QString err;
        if (!e.AP_JZ_HX(session(side), err, true)) throw std::runtime_error(("write-off: " + err).toStdString());
        // The number is read from the engine after posting. Lines count from 1, so the batch needs
        // at least one, and if its lines have different numbers the caller must read the rest from
        // oCloses.
        return e.oCloses->item(1)->cCancelNo;
    }

    // ---- transfers ------------------------------------------------------

    std::shared_ptr<clsDJ> pick(Side side, const QString& type, const QString& number, const char* amount, qint64 line = 0) const
    {
        auto p = std::make_shared<clsDJ>(session(side));
        p->cFlag = sideText(side);
        p->cVouchType = type;
        p->cVouchID = number;
        p->cDwCode = partnerOf(side);
        // Local and foreign amount get the same figure, which fits a rate of 1. For a dollar
        // document the test has to set them apart afterwards.
        p->iAmount = p->iAmount_f = money(amount);
        p->iInvID = line;
        return p;
    }

    // A transfer on the side: its own partner first (on payables the
    // vendor stands in the customer's field).
    static clsZZ transfer(Side side = Side::AR)
    {
        clsZZ r;
        // On AR this gives C001 as customer and V001 as vendor; on AP it gives V001 as customer
        // and C001 as vendor.
        r.cCustCode = partnerOf(side);
        r.cVendCode = partnerOf(side == Side::AP ? Side::AR : Side::AP);
        r.cDeptCode = QStringLiteral("01");
        r.cPerson = QStringLiteral("P01");
        r.cExch_Name = QStringLiteral("人民币");
        r.iExchRate = 1;
        r.dDate = day(6, 20);
        return r;
    }

    // Posts the transfer of the code on the side; its processing number.
    QString post(Side side, const char* code, clsZZ& r)
    {
        QString err;
        // An empty number is the sign of failure, with the reason in err.
        const QString no = JZ_ZZ(session(side), QString::fromLatin1(code), r, false, err);
        if (no.isEmpty()) throw std::runtime_error(("transfer: " + err).toStdString());
        return no;
    }

    // ---- entries ---------------------------------------------------------

    static clsZD processing(const char* code, const QString& number)
    {
        // The helper first composes a number from "JZ" and the code, so the real processing number
        // must be set after the call. It serves as document number too.
        clsZD r = entryRequest(code, "", "3");
        r.cCancelNo = number;
        r.cVouchID = number;
        return r;
    }

    clsFLList build(Side side, const clsZD& r)
    {
        clsFLList out;
        // The expectation does not stop the test: after a failed build the caller still gets
        // whatever entries were added, possibly none.
        EXPECT_TRUE(BuildFL(of(side), r, out));
        return out;
    }

    // The entries with switches, then "ccus/csup" and the counter document
    // type when `counter` is set.
    static QStringList briefs(const clsFLList& list, bool counter = false)
    {
        QStringList out;
        for (long i = 1; i <= list.count(); ++i) {
            const clsFL& e = *list.item(i);
            // With the counter part, an entry can read "1 1122 C113.00/113.00 q0 r1 AR L0 26
            // c:C001". If both partners are set they follow each other without a blank, and with
            // neither the text ends in a blank.
            QString b = entryBrief(e, true);
            if (counter) b += QStringLiteral(" %1 %2%3").arg(e.coutbillsign, e.ccus_id.isEmpty() ? QString() : QStringLiteral("c:") + e.ccus_id,
                                                             e.csup_id.isEmpty() ? QString() : QStringLiteral("s:") + e.csup_id);
            out << b;
        }
        return out;
    }

    // A ledger row of the processing, by its counter type and flag.
    qint64 rowOf(const QString& number, const char* counter, int iFlag = 0, const char* side = nullptr) const
    {
        // Takes the lowest id when several rows match. Without a side the first half of the OR
        // holds, so rows of both sides count. No match makes MIN return Null, which reads as 0.
        return conn
            ->scalar("SELECT MIN(Auto_ID) FROM Ap_Detail WHERE cCancelNo = ? AND cCoVouchType = ? AND iFlag = ? "
                     "AND (? = '' OR cFlag = ?)",
                     {number, QString::fromLatin1(counter), iFlag, QString::fromLatin1(side ? side : ""),
                      QString::fromLatin1(side ? side : "")})
            .toLongLong();
    }
};

}  // namespace arap::test
