/*
 * Seeds month-end cases by writing table rows directly, so a case controls document state without
 * running any posting code. The writers hang on sysId: it picks the side flag, the partner, the
 * voucher types and the GL_mend column, so login comes before them. Options, start dates and
 * closing flags end in a refresh, because SysInfo is reloaded there; the row writers do not
 * refresh. Audit state is carried by a name in a checker column, left empty for an unaudited row.
 */
#pragma once
// The demo company without documents, logged in on one side, with writers
// of the rows the month-end checklist and its lists look at, and the
// closing state set directly (the login's month and the GL_mend flags).
#include "platform/db/Db.h"
#include "platform/db/Money.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "shell/CurrentSession.h"
#include "support/DemoSession.h"
#include "support/TestDatabase.h"

namespace arap::test {

class MonthEndFixture : public DemoSessionFixture {
public:
    // Public: the cases' row writers call them on the fixture.
    void login(const QString& side = QStringLiteral("AR"))
    {
        // Calling loginSupervisor alone would leave sysId at its default "AR", and the writers
        // would then fill the wrong side after an AP login.
        loginSupervisor(side);
        sysId = side;
    }
    SysInfo& info() { return *g.gSysInfo; }
    // ASSERT_TRUE returns from this helper only; a failed refresh is recorded, but the calling
    // case runs on.
    void refresh() { ASSERT_TRUE(info().Refresh()) << info().LastError().toStdString(); }

    // An impossible date such as day(2, 30) gives an empty string, not an error.
    static QString day(int month, int d) { return QDate(kYear, month, d).toString(QStringLiteral("yyyy-MM-dd")); }

    void option(const QString& name, const QString& value)
    {
        // This is an update, so a name with no row for this side changes nothing and raises no
        // failure. The caller must refresh afterwards, as options does once for its five.
        db().exec("UPDATE AccInformation SET cValue = ? WHERE cSysID = ? AND cName = ?", {value, sysId, name});
    }
    // All five settings are written on each call, so omitted arguments reset theirs: options(0,
    // true) also puts the last three to "False".
    void options(int regDateRefer, bool allZd, bool hx = false, bool yscys = false, bool red = false)
    {
        const auto tf = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
        option("RegDateRefer", QString::number(regDateRefer));
        option("AllZDMonthEnd", tf(allZd));
        option("HXNeedZd", tf(hx));
        option("YscysNeedZd", tf(yscys));
        option("RedStrikeNeedZd", tf(red));
        refresh();
    }
    void startDate(const QString& sys, const QDate& date)
    {
        SetSystemStartDate(db(), sys, date);
        refresh();
    }
    // This side closed through month k: the login's month and the flags.
    void closedThrough(int k)
    {
        QVariant v = k;
        ASSERT_TRUE(g.gLogin->GetAccInfo(202, v));
        // The CASE rewrites every period: closedThrough(3) sets 1 to 3 and clears the later ones,
        // so a smaller k reopens months. A column name cannot be bound as a parameter, hence the
        // arg() for the side.
        db().exec(QStringLiteral("UPDATE GL_mend SET bFlag_%1 = CASE WHEN iPeriod <= ? THEN 1 ELSE 0 END").arg(sysId), {k});
        refresh();
    }
    void systemClosedThrough(const QString& sys, int k)
    {
        // Only the flags move here; the login's month for that system stays as it was, unlike in
        // closedThrough.
        db().exec(QStringLiteral("UPDATE GL_mend SET bFlag_%1 = CASE WHEN iPeriod <= ? THEN 1 ELSE 0 END").arg(sys), {k});
        refresh();
    }
    int flag(int period)
    {
        return db().scalar(QStringLiteral("SELECT bFlag_%1 FROM GL_mend WHERE iPeriod = ?").arg(sysId), {period}).toInt();
    }
    // What the login keeps.
    int loginMonth()
    {
        // Read from the system database, not the company's, so a case sees the stored month and
        // not a value SysInfo holds.
        return g.gLogin->systemDb()
            ->scalar("SELECT iMaxCloseMonth FROM arap_SysState WHERE cAcc_Id = ? AND iYear = ? AND cSysID = ?",
                     {g.gLogin->AccId(), kYear, sysId})
            .toInt();
    }
    QString partner() const { return sysId == QLatin1String("AP") ? QStringLiteral("V001") : QStringLiteral("C001"); }
    // "AR" gives "R" and "AP" gives "P", the first character of the "R0" and "P0" voucher types.
    QString letter() const { return sysId.right(1); }

    // An other receivable/payable document ("R0"/"P0"), audited or not.
    void document(const QString& number, const QString& date, bool audited, const QString& account = QString())
    {
        db().insertRow("Ap_Vouch", {{"cFlag", sysId}, {"cVouchType", letter() + "0"}, {"cVouchID", number},
                                    {"cLink", letter() + "0" + number}, {"dVouchDate", date}, {"cDwCode", partner()},
                                    {"cCheckMan", audited ? QStringLiteral("李秀英") : QString()},
                                    {"cCode", account}, {"bd_c", 1}, {"iAmount", Money::fromWhole(100)}});
    }
    // A sales (AR) or purchase (AP) invoice with one line; reviewed marks a
    // sales invoice handed over by the sales review.
    void invoice(const QString& number, const QString& date, bool audited, bool reviewed = true)
    {
        // The sides use different tables, and reviewed has no effect on a purchase invoice.
        if (sysId == QLatin1String("AP")) {
            db().insertRow("PurBillVouch", {{"cPBVCode", number}, {"cPBVBillType", "01"}, {"dPBVDate", date},
                                            {"cVenCode", partner()}, {"cUnitCode", partner()}, {"iNetLock", 0},
                                            {"cPBVVerifier", audited ? QStringLiteral("李秀英") : QString()}});
            // The line needs the header's generated key, which is looked up by number; a repeated
            // number could attach the line to the earlier invoice.
            const QVariant id = db().scalar("SELECT PBVID FROM PurBillVouch WHERE cPBVCode = ?", {number});
            db().insertRow("PurBillVouchs", {{"PBVID", id.toLongLong()}});
        } else {
            db().insertRow("SaleBillVouch", {{"cSBVCode", number}, {"cVouchType", "26"}, {"dDate", date},
                                             {"cCusCode", partner()},
                                             {"cVerifier", audited ? QStringLiteral("李秀英") : QString()},
                                             {"cChecker", reviewed ? QStringLiteral("王芳") : QString()}});
            const QVariant id = db().scalar("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?", {number});
            db().insertRow("SaleBillVouchs", {{"SBVID", id.toLongLong()}});
        }
    }
    void receipt(const QString& number, int period, bool audited)
    {
        // The date is the 10th of the given period, so iPeriod and dVouchDate agree.
        db().insertRow("Ap_CloseBill", {{"cFlag", sysId}, {"cVouchType", sysId == "AP" ? "49" : "48"}, {"cVouchID", number},
                                        {"iPeriod", period}, {"dVouchDate", day(period, 10)}, {"cDwCode", partner()},
                                        {"cCheckMan", audited ? QStringLiteral("李秀英") : QString()}});
    }
    // A ledger row of a processing or a document's own posting.
    void detail(const QString& code, const QString& number, int period, const QString& voucher = QString(),
                const QString& coType = QString(), const QString& coNumber = QString(), const QString& side = QString())
    {
        // Without coType and coNumber the row refers to itself: detail("9A", "X1", 3) on AR gets
        // type "R0" and number "X1", with the co-voucher columns empty. The two fall back
        // separately. A given side changes only cFlag; partner and letter still follow sysId.
        db().insertRow("Ap_Detail", {{"cFlag", side.isEmpty() ? sysId : side}, {"cProcStyle", code}, {"cCancelNo", number},
                                     {"cVouchType", coType.isEmpty() ? letter() + "0" : coType},
                                     {"cVouchID", coNumber.isEmpty() ? number : coNumber},
                                     {"cCoVouchType", coType}, {"cCoVouchID", coNumber}, {"cDwCode", partner()},
                                     {"iPeriod", period}, {"dRegDate", day(period, 12)}, {"dVouchDate", day(period, 12)},
                                     {"iDAmount", Money::fromWhole(50)}, {"iCAmount", Money::fromWhole(0)},
                                     {"cPZID", voucher}, {"iFlag", 0}});
    }
    void noteProcessing(const QString& number, const QString& date, const QString& voucher = QString())
    {
        const QString type = sysId == QLatin1String("AP") ? QStringLiteral("51") : QStringLiteral("50");
        // The link ties the processing to its note and includes the side: number "N1" on AR gives
        // "AR50N1", and the processing is numbered "PJN1".
        const QString link = sysId + type + number;
        db().insertRow("Ap_Note", {{"cLink", link}, {"cVouchType", type}, {"cVouchID", number}, {"cFlag", sysId},
                                   {"cDwCode", partner()}, {"dReceiptDate", date}});
        db().insertRow("Ap_Note_Sub", {{"cLink", link}, {"cProcStyle", "54"}, {"cCancelNo", "PJ" + number}, {"cFlag", sysId},
                                       {"dDate", date}, {"cPZID", voucher}});
    }
    void provision(const QString& date, const QString& voucher = QString())
    {
        // Emptying the table first leaves a single provision, so a second call replaces the first.
        db().exec("DELETE FROM Ar_BadPara");
        db().insertRow("Ar_BadPara", {{"iJtStyle", 1}, {"cProcStyle", "9F"}, {"cCancelNo", "HZ0001"}, {"dJtDate", date},
                                      {"iJtAmount", Money::fromWhole(30)}, {"cPZID", voucher}});
    }
    void contract(const QString& number, const QString& date, bool audited)
    {
        // Header and line share cBalanceID, and here the audit name goes into cAdmin.
        db().insertRow("CM_Balance", {{"cBalanceID", number}, {"cFlag", sysId}, {"dtProduceDate", date}, {"cDwCode", partner()},
                                      {"cAdmin", audited ? QStringLiteral("李秀英") : QString()}, {"intPre", 0}});
        db().insertRow("CM_Balances", {{"balancesguid", "G-" + number}, {"cBalanceID", number},
                                       {"iMoney", Money::fromWhole(10)}, {"iNatMoney", Money::fromWhole(10)}});
    }

    QString sysId = QStringLiteral("AR");
};

}  // namespace arap::test
