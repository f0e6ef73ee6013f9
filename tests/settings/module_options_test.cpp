// What the options dialog relies on beneath it: whether a side holds
// business data, the check before the posting date basis goes back to the
// document date, the partner attributes, and the options read again.
#include "platform/db/Db.h"
#include "platform/db/Procedures.h"
#include "platform/session/Session.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "settings/ModuleOptions.h"
#include "shell/LoginSession.h"
#include "support/LoginFixture.h"

namespace arap::test {
namespace {

// The tests share one pattern: rows are written by plain SQL through db(), then the procedures,
// PubSvc or the options of the logged-in session g are asked what they make of them. The cases of
// a test run in one database, so clearData has to come before the next row is written; a row left
// from the previous case would still count as data.
class ModuleOptionsTest : public LoginFixture {
protected:
    // One row that makes a side hold data: a table, the side and the values.
    void insert(const char* table, const QString& side)
    {
        // A table name that matches no branch writes nothing and reports nothing, so a table added
        // to the cases needs its branch here. The three invoice tables ignore the side: their rows
        // carry no side flag, and the table itself decides whose data they are.
        const QString t = QLatin1String(table);
        if (t == QLatin1String("Ap_Detail"))
            db().exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, cDwCode) VALUES (?, 'R0', '1', 'C1')"),
                      {side});
        else if (t == QLatin1String("Ap_Vouch"))
            db().exec(QStringLiteral("INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode) "
                                     "VALUES (?, ?, ?, '1', '2025-01-20', 'C1')"),
                      {side + QStringLiteral("1"), side, side == QLatin1String("AP") ? QStringLiteral("P0") : QStringLiteral("R0")});
        else if (t == QLatin1String("Ap_CloseBill"))
            db().exec(QStringLiteral("INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, dVouchDate, cDwCode) "
                                     "VALUES (?, ?, '1', '2025-01-20', 'C1')"),
                      {side, side == QLatin1String("AP") ? QStringLiteral("49") : QStringLiteral("48")});
        else if (t == QLatin1String("Ap_Note"))
            db().exec(QStringLiteral("INSERT INTO Ap_Note (cLink, cVouchType, cVouchID, cFlag) VALUES ('N1', '50', '1', ?)"),
                      {side});
        else if (t == QLatin1String("SaleBillVouch"))
            db().exec(QStringLiteral("INSERT INTO SaleBillVouch (cSBVCode, cVouchType, dDate) VALUES ('1', '26', '2025-01-20')"));
        else if (t == QLatin1String("PurBillVouch"))
            db().exec(QStringLiteral("INSERT INTO PurBillVouch (cPBVCode, cPBVBillType, dPBVDate) VALUES ('1', '01', '2025-01-20')"));
        else if (t == QLatin1String("OM_PurBillVouch"))
            db().exec(QStringLiteral("INSERT INTO OM_PurBillVouch (cPBVCode, cPBVBillType, dPBVDate) VALUES ('1', '11', '2025-01-20')"));
    }
    // Empties the same seven tables that insert can fill. A table added to insert belongs in this
    // list too, or its row would leak into the following cases.
    void clearData()
    {
        for (const char* t : {"Ap_Detail", "Ap_Vouch", "Ap_CloseBill", "Ap_Note", "SaleBillVouch", "PurBillVouch",
                              "OM_PurBillVouch"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    // Closes the side's months up to the period, as month-end records it.
    void closeUpTo(int period)
    {
        // The month is recorded through the login first and gSysInfo is refreshed after it,
        // because ClosedUpTo takes its date from gSysInfo. A failing ASSERT leaves just this
        // helper; the calling test goes on.
        QVariant month(period);
        ASSERT_TRUE(g.gLogin->GetAccInfo(202, month)) << g.gLogin->LastErrorText().toStdString();
        ASSERT_TRUE(g.gSysInfo->Refresh());
    }
};

TEST_F(ModuleOptionsTest, EachTableOfASideCountsAsItsDataAndNothingOfTheOtherSide)
{
    // One row is written per case, and both sides are then asked, so a row that counts for the
    // wrong side fails as well as one that is not seen.
    struct Case {
        const char* table;
        const char* rowSide;  // the side whose row is written
        bool ar;              // then AR holds data
        bool ap;
    };
    // Four tables carry a side flag and appear once per side. Sales invoices count for AR alone,
    // the two purchase invoice tables for AP alone.
    const Case cases[] = {
        {"Ap_Detail", "AR", true, false},      {"Ap_Detail", "AP", false, true},
        {"Ap_Vouch", "AR", true, false},       {"Ap_Vouch", "AP", false, true},
        {"Ap_CloseBill", "AR", true, false},   {"Ap_CloseBill", "AP", false, true},
        {"Ap_Note", "AR", true, false},        {"Ap_Note", "AP", false, true},
        {"SaleBillVouch", "AR", true, false},  {"PurBillVouch", "AP", false, true},
        {"OM_PurBillVouch", "AP", false, true},
    };
    // Both sides start without data, so a true answer in the loop comes from the row just
    // inserted.
    EXPECT_FALSE(sp_sysStart_haddata(db(), QStringLiteral("AR")));
    EXPECT_FALSE(sp_sysStart_haddata(db(), QStringLiteral("AP")));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.rowSide);
        clearData();
        // For {"Ap_Vouch", "AP"} this writes link AP1, flag AP and type P0; AR must then answer
        // false and AP true.
        insert(c.table, QLatin1String(c.rowSide));
        EXPECT_EQ(sp_sysStart_haddata(db(), QStringLiteral("AR")), c.ar);
        // The side is given in lower case on purpose: it has to be matched without regard to case.
        EXPECT_EQ(sp_sysStart_haddata(db(), QStringLiteral("ap")), c.ap);
        // A side that is neither AR nor AP holds no data, even while a row of one of them exists.
        EXPECT_FALSE(sp_sysStart_haddata(db(), QStringLiteral("GL")));
        // HasStartData asks for the session's own side by default.
        EXPECT_EQ(HasStartData(SessionOf(g)), c.ar);
        // The session is on the receivables side here, so naming AP must override its own side.
        EXPECT_EQ(HasStartData(SessionOf(g), QStringLiteral("AP")), c.ap);
    }
}

// A refusal needs three things at once: a document of the session's own side, dated no later than
// the closing date, and still unaudited. Each allowed case below takes away one of them. The same
// why is passed throughout, so an allowed check must also clear the text of an earlier refusal.
TEST_F(ModuleOptionsTest, GoingBackToTheDocumentDateIsRefusedWhileAClosedMonthHoldsAnUnauditedDocument)
{
    const QString refusal = QStringLiteral("已结账月份存在未审核的单据，不能将单据审核日期依据改为单据日期。");
    PubSvc& pub = *g.gPubSvc;
    QString why;
    // Nothing closed: the day before the first period.
    EXPECT_EQ(ClosedUpTo(*g.gSysInfo, pub), QDate(2024, 12, 31));
    // Closing period 1 moves the date from 2024-12-31 to 2025-01-31, the last day of the closed
    // month.
    closeUpTo(1);
    EXPECT_EQ(ClosedUpTo(*g.gSysInfo, pub), QDate(2025, 1, 31));

    struct Case {
        const char* sql;
        bool allowed;
    };
    // The dates 2025-01-31 and 2025-02-01 fix the boundary: the closing day itself still counts as
    // closed. The receipt with an empty cCheckMan shows that an empty auditor is treated like one
    // that was not given.
    const Case cases[] = {
        {"", true},
        // Unaudited in the closed month.
        {"INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode) VALUES ('R1', 'AR', 'R0', '1', '2025-01-31', 'C1')", false},
        // Audited there, or unaudited after it, or of the other side.
        {"INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cCheckMan) VALUES ('R1', 'AR', 'R0', '1', '2025-01-10', 'C1', '王')", true},
        {"INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode) VALUES ('R1', 'AR', 'R0', '1', '2025-02-01', 'C1')", true},
        {"INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode) VALUES ('P1', 'AP', 'P0', '1', '2025-01-10', 'V1')", true},
        {"INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cCheckMan) VALUES ('AR', '48', '1', '2025-01-05', 'C1', '')", false},
        {"INSERT INTO SaleBillVouch (cSBVCode, cVouchType, dDate) VALUES ('1', '26', '2025-01-05')", false},
        // A voided sales invoice is never audited.
        {"INSERT INTO SaleBillVouch (cSBVCode, cVouchType, dDate, cInvalider) VALUES ('1', '26', '2025-01-05', '王')", true},
        {"INSERT INTO SaleBillVouch (cSBVCode, cVouchType, dDate, cVerifier) VALUES ('1', '26', '2025-01-05', '王')", true},
        // Purchase invoices belong to the payables side.
        {"INSERT INTO PurBillVouch (cPBVCode, cPBVBillType, dPBVDate) VALUES ('1', '01', '2025-01-05')", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        clearData();
        // The first case has an empty statement and leaves the tables empty. The others contain
        // Chinese text, so they are decoded as UTF-8.
        if (*c.sql) db().exec(QString::fromUtf8(c.sql));
        EXPECT_EQ(pub.CheckRegDateRefer(ClosedUpTo(*g.gSysInfo, pub), why), c.allowed);
        EXPECT_EQ(why, c.allowed ? QString() : refusal);
    }

    // The payables side looks at its own invoices.
    loginAs(QStringLiteral("apuser"), QStringLiteral("赵会计"), {}, QStringLiteral("AP"));
    // From here on the service is reached through g.gPubSvc again, not through pub, which was
    // bound before the second login.
    clearData();
    insert("OM_PurBillVouch", QStringLiteral("AP"));
    // The row is dated 2025-01-20. Closed up to 2024-12-31 it lies in an open month and is
    // allowed; closed up to 2025-01-31 the same row causes the refusal.
    EXPECT_TRUE(g.gPubSvc->CheckRegDateRefer(QDate(2024, 12, 31), why));
    EXPECT_FALSE(g.gPubSvc->CheckRegDateRefer(QDate(2025, 1, 31), why));
    EXPECT_EQ(why, refusal);
}

// An attribute that cannot be given comes back as an empty string, not as an error. That holds for
// an unknown partner, a field of the other archive, a field that exists but is not offered, such
// as cCusName, and an archive without partners.
TEST_F(ModuleOptionsTest, PartnerAttributesByFieldNameAndEmptyForWhatIsNotThere)
{
    db().exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, cCCCode, cDCCode) "
                             "VALUES ('C1', '华东机电', '华东', '01', '0201')"));
    db().exec(QStringLiteral("INSERT INTO Vendor (cVenCode, cVenName, cVenAbbName, cVCCode, cDCCode) "
                             "VALUES ('V1', '北方钢铁', '北钢', '03', '0101')"));
    using A = PubSvc::Archive;
    struct Case {
        A archive;
        const char* code;
        const char* field;
        const char* value;
    };
    // The customer's district is 0201 and the vendor's 0101, so a lookup in the wrong archive
    // would show. Unit finds the customer C1 but not the vendor V1, and ccccode shows that field
    // names ignore case.
    const Case cases[] = {
        {A::Customer, "C1", "cCCCode", "01"}, {A::Customer, "C1", "ccccode", "01"}, {A::Customer, "C1", "cDCCode", "0201"},
        {A::Unit, "C1", "cDCCode", "0201"},   {A::Vendor, "V1", "cVCCode", "03"},   {A::Vendor, "V1", "cDCCode", "0101"},
        {A::Customer, "C9", "cCCCode", ""},   {A::Customer, "C1", "cVCCode", ""},   {A::Vendor, "V1", "cCCCode", ""},
        {A::Customer, "C1", "cCusName", ""},  {A::Department, "C1", "cDCCode", ""}, {A::Unit, "V1", "cDCCode", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.field);
        EXPECT_EQ(g.gPubSvc->PartnerAttribute(c.archive, QLatin1String(c.code), QLatin1String(c.field)),
                  QString::fromUtf8(c.value));
    }
}

// Two sessions work on one database. The other one saves changed options, and ours must keep its
// old values until RefreshOptions, which may cost one statement.
TEST_F(ModuleOptionsTest, OptionsSavedByAnotherSessionAreReadAgainInOneStatement)
{
    auto other = env->login(QStringLiteral("demo"), QStringLiteral("AR"));
    ASSERT_TRUE(other);
    Globals theirs;
    {
        GlobalsScope scope(theirs);
        QString reason;
        ASSERT_TRUE(InstallLogin(theirs, other, &reason)) << reason.toStdString();
    }
    EXPECT_EQ(g.gSysInfo->RegDateRefer(), 0);
    EXPECT_EQ(g.gSysInfo->DataRightSwitchText(), QStringLiteral("customer=False,department=False"));

    const Session s = SessionOf(theirs);
    // The form starts from the stored options, so the two fields changed below are the ones that
    // differ when it is saved.
    OptionForm f = OptionFormOf(*theirs.gSysInfo, theirs.gPubSvc.get());
    EXPECT_EQ(f.expenseTypeName, QStringLiteral("应收单"));
    f.regDateRefer = 1;
    f.partnerAuth = true;
    QString why;
    // Preset to true, so the false expected below proves that BuildOptionXml has set it.
    bool modelChanged = true;
    const QString xml = BuildOptionXml(s, f, why, modelChanged);
    // An empty text means the form was refused, with the reason in why.
    ASSERT_FALSE(xml.isEmpty()) << why.toStdString();
    EXPECT_FALSE(modelChanged);
    ASSERT_TRUE(SaveOptionXml(s, xml)) << theirs.gSysInfo->LastError().toStdString();
    ReleaseLogin(theirs);
    // The form held the name 应收单, while the stored value is the code R0: saving has to turn the
    // name back into its code.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AR' AND cName = 'ExpenseType'"))
                  .toString(),
              QStringLiteral("R0"));

    // Ours still holds what it read, until it reads again.
    EXPECT_EQ(g.gSysInfo->RegDateRefer(), 0);
    // The count is taken after the query above and right before the refresh. Any statement put
    // between them would spoil the difference of 1.
    const qint64 before = db().statementCounts().runs;
    ASSERT_TRUE(g.gSysInfo->RefreshOptions());
    EXPECT_EQ(db().statementCounts().runs - before, 1);
    EXPECT_EQ(g.gSysInfo->RegDateRefer(), 1);
    EXPECT_EQ(g.gSysInfo->DataRightSwitchText(), QStringLiteral("customer=True,department=False"));
    // A Session built now carries the new value too, since it is made from the refreshed globals.
    EXPECT_EQ(SessionOf(g).regDateRefer, 1);
}

}  // namespace
}  // namespace arap::test
