// The general ledger's public object on the demo company: account checks
// and properties, the layer's tables and code-remark definitions, the
// voucher interface table of each login and the voucher locks between two
// work stations.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/gl/CodeRemarks.h"
#include "platform/gl/ZzPub.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "shell/LoginSession.h"
#include "shell/MessageBox.h"
#include "support/DemoSession.h"
#include "support/SessionFixture.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Another work station's module session, logged in beside the installed one.
struct OtherStation {
    Globals g;
    std::shared_ptr<ScriptedSink> sink = std::make_shared<ScriptedSink>();
    // The destructor body runs before the members are destroyed, so the login is released while
    // the globals and the sink still exist. The logged-out case below has released the same login
    // by then, so ReleaseLogin has to bear a second call on the same globals.
    ~OtherStation() { ReleaseLogin(g); }
    ZzPub& zz() { return *g.gZzPub; }
    Session session() const { return SessionOf(g); }
};

// Fixture whose tests start with the supervisor logged in at the first work station. Tests that
// need two sessions add a second one with station(), which has its own globals and its own message
// sink but works on the same data directory.
class GlLayerTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes before the login. The tests' zz() and SessionOf(g) depend on the
        // login made here, so a new step that uses either belongs after loginSupervisor().
        DemoSessionFixture::SetUp();
        loginSupervisor();
    }

    ZzPub& zz() { return *g.gZzPub; }

    // Logs a further user in from the given machine and returns the station, whose destructor logs
    // it out again. Its directories are the fixture's own, so both logins meet in the same data; a
    // separate directory would leave the lock tests with nothing to collide on.
    std::unique_ptr<OtherStation> station(const QString& userId, const QString& machine)
    {
        auto o = std::make_unique<OtherStation>();
        o->g.dataDir = dataDir.path();
        o->g.settingsDir = dataDir.path();
        // The sink is set before the login and differs from the fixture's, so a test can tell at
        // which station a message was shown.
        o->g.messageSink = o->sink;
        QString reason;
        // An ASSERT cannot be used in a function that returns a value, so a failed login is
        // recorded here with its reason and the station is still returned.
        EXPECT_TRUE(InstallLogin(o->g, otherLogin(userId, QStringLiteral("AR"), machine), &reason))
            << reason.toStdString();
        return o;
    }

    // Inserts a first-grade leaf account straight into the code table. An empty item class is
    // stored as NULL rather than as an empty string, so an account without project items carries
    // no class at all.
    void addAccount(const QString& code, const QString& name, int itemFlag = 0, const QString& itemClass = QString())
    {
        db().insertRow(QStringLiteral("code"), {{QStringLiteral("ccode"), code},
                                                {QStringLiteral("ccode_name"), name},
                                                {QStringLiteral("igrade"), 1},
                                                {QStringLiteral("bend"), 1},
                                                {QStringLiteral("bitem"), itemFlag},
                                                {QStringLiteral("cass_item"), itemClass.isEmpty() ? SqlValue(kNull)
                                                                                                  : SqlValue(itemClass)}});
    }

    // SQL column names ignore case but a QSet of strings does not, so both sides of a column
    // comparison are lowered first; cDigest and cdigest then count as one column.
    static QSet<QString> lowerNames(const QStringList& names)
    {
        QSet<QString> out;
        for (const QString& n : names) out.insert(n.toLower());
        return out;
    }
};

TEST_F(GlLayerTest, KmCheckTakesACodeOrTheNameOfOneAccountOnly)
{
    // The text 1001 now fits two accounts, 1001 by its code and 6604 by its name. The case below
    // expects 1001, so the code has to be tried before the name.
    addAccount(QStringLiteral("6604"), QStringLiteral("1001"));       // a name that is another account's code
    // The apostrophe would end a quoted SQL literal early if the lookup pasted the text into its
    // statement.
    addAccount(QStringLiteral("6605"), QStringLiteral("O'Neil费用"));  // a name with an apostrophe
    struct Case {
        const char* name;
        QString text;
        QString code;
    };
    // The text is trimmed, then taken as a code or as a whole name. 应收 is just the start of 应收账款
    // and finds nothing, and 人民币 names accounts under two parents, so the answer is empty rather
    // than the first match.
    const Case cases[] = {
        {"a leaf's code", QStringLiteral("112201"), QStringLiteral("112201")},
        {"a parent's code with blanks around", QStringLiteral("  1122 "), QStringLiteral("1122")},
        {"a unique name", QStringLiteral("应收账款"), QStringLiteral("1122")},
        {"a unique name with blanks around", QStringLiteral(" 库存现金  "), QStringLiteral("1001")},
        {"a name with an apostrophe", QStringLiteral("O'Neil费用"), QStringLiteral("6605")},
        {"a code before another account's name", QStringLiteral("1001"), QStringLiteral("1001")},
        {"a name under 1122 and 2202", QStringLiteral("人民币"), QString()},
        {"a name under three parents", QStringLiteral("欧元"), QString()},
        {"an unknown code", QStringLiteral("9999"), QString()},
        {"part of a name", QStringLiteral("应收"), QString()},
        {"blanks only", QStringLiteral("   "), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null and an empty QString compare equal, so either one passes where no account is
        // expected.
        EXPECT_EQ(zz().kmCheck(c.text, 2), c.code);
    }
}

TEST_F(GlLayerTest, KmCodeToPropertiesReadsTheAccountAndClearsForAnUnknownOne)
{
    // The one account here with project items: flag 1 and class 01, which the cases and the public
    // service check below read back.
    addAccount(QStringLiteral("5101"), QStringLiteral("制造费用"), 1, QStringLiteral("01"));
    struct Case {
        const char* name;
        QString code;
        bool found, end;
        QString other;
        bool customer, vendor, dept, person;
        QString currency, itemClass;
    };
    // The expected values follow the order of the Case fields. The code 220202 stands between
    // blanks to show that the lookup trims it, and the last two rows expect every property to be
    // cleared.
    const Case cases[] = {
        {"leaf, local, receivables", QStringLiteral("112201"), true, true, QStringLiteral("AR"), true, false, false, false,
         QString(), QString()},
        {"not a leaf", QStringLiteral("1122"), true, false, QString(), false, false, false, false, QString(), QString()},
        {"foreign currency, receivables", QStringLiteral("112202"), true, true, QStringLiteral("AR"), true, false, false,
         false, QStringLiteral("美元"), QString()},
        {"foreign currency, payables", QStringLiteral(" 220202 "), true, true, QStringLiteral("AP"), false, true, false,
         false, QStringLiteral("美元"), QString()},
        {"departments and persons", QStringLiteral("1221"), true, true, QString(), false, false, true, true, QString(),
         QString()},
        {"project items", QStringLiteral("5101"), true, true, QString(), false, false, false, false, QString(),
         QStringLiteral("01")},
        {"unknown", QStringLiteral("9999"), false, false, QString(), false, false, false, false, QString(), QString()},
        {"empty", QString(), false, false, QString(), false, false, false, false, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left from an earlier account: nothing of it may stay.
        KmProperties p;
        // Each property starts with a value that is wrong for most cases. For 1122, a parent
        // account, only found may remain true; a reader that filled in just what it found would
        // leave AP, 欧元 and 99 behind.
        p.found = p.bEnd = p.AssCustomer = p.AssVendor = p.AssDept = p.AssPerson = true;
        p.cOther = QStringLiteral("AP");
        p.cExch_Name = QStringLiteral("欧元");
        p.cAss_Item = QStringLiteral("99");
        // The return value and p.found must give the same answer, so a caller may test either.
        EXPECT_EQ(zz().kmCodeToProperties(c.code, p), c.found);
        EXPECT_EQ(p.found, c.found);
        EXPECT_EQ(p.bEnd, c.end);
        EXPECT_EQ(p.cOther, c.other);
        EXPECT_EQ(p.AssCustomer, c.customer);
        EXPECT_EQ(p.AssVendor, c.vendor);
        EXPECT_EQ(p.AssDept, c.dept);
        EXPECT_EQ(p.AssPerson, c.person);
        EXPECT_EQ(p.cExch_Name, c.currency);
        EXPECT_EQ(p.cAss_Item, c.itemClass);
        // Property number 19 is the item class, the value that the full read puts in cAss_Item.
        // For an unknown account it must convert to an empty string.
        EXPECT_EQ(zz().kmCodeToProperty(c.code, 19).toString(), c.itemClass);
    }
    // The public service reads the same account through the same reader.
    EXPECT_EQ(AccountProperty(g.gPubSvc->conn(), QStringLiteral("5101"), 9), QStringLiteral("01"));
    // GenLen counts a Chinese character as two and others as one: three characters make 6, and the
    // blank, A and 1 make 9. QString::length() would give 6 for the same text.
    EXPECT_EQ(zz().GenLen(QStringLiteral("人民币 A1")), 9);
}

TEST_F(GlLayerTest, LayerTablesHoldTheirSeedsAndCodeRemarksComeFromTheFixedListOnly)
{
    // The seed is a single voucher type, 记, with sequence number 1.
    const RecordSet sign = db().query(QStringLiteral("SELECT cSign, ctext, i_id, iSignSeq FROM dsign"));
    ASSERT_EQ(sign.recordCount(), 1);
    EXPECT_EQ(sign[QStringLiteral("cSign")].toString(), QStringLiteral("记"));
    EXPECT_EQ(sign[QStringLiteral("ctext")].toString(), QStringLiteral("记账凭证"));
    EXPECT_EQ(sign[QStringLiteral("i_id")].toInt(), 1);
    EXPECT_EQ(sign[QStringLiteral("iSignSeq")].toInt(), 1);
    // The tables the voucher list and assembly read, with every column they name.
    db().query(QStringLiteral("SELECT i_id, iPeriod, cSign, ino_id, inid, %1 FROM GL_CodeRemark")
                   .arg(CodeRemarkColumns().join(QStringLiteral(", "))));
    // The results are dropped on purpose of the check: a missing table or column makes the query
    // throw, and that fails the test.
    db().query(QStringLiteral("SELECT i_id, ccode, remarkitem FROM gl_coderemarkitem"));
    db().query(QStringLiteral("SELECT iperiod, isignseq, ino_id, cMaster FROM gl_ltdata1"));

    // Sorting by AutoID makes the row number usable as an index into CodeRemarkColumns(), so row 0
    // must be captioned 备注项1 and row 9 备注项10.
    RecordSet defs = db().query(QStringLiteral("SELECT cfieldename, cfieldcname, isDefined FROM AutoSetFieldInf "
                                               "WHERE cTableCode = 'CodeRemark' ORDER BY AutoID"));
    // The loop below indexes the column list by row, so a wrong row count has to stop the test
    // here.
    ASSERT_EQ(defs.recordCount(), 10);
    for (int i = 0; !defs.eof(); defs.moveNext(), ++i) {
        EXPECT_EQ(defs[QStringLiteral("cfieldename")].toString(), CodeRemarkColumns().at(i));
        EXPECT_EQ(defs[QStringLiteral("cfieldcname")].toString(), QStringLiteral("备注项%1").arg(i + 1));
        // The flag runs against its name: 1 marks a field that is not in use and 0 one that is.
        // With every seed at 1, CodeRemarkFields returns nothing below.
        EXPECT_EQ(defs[QStringLiteral("isDefined")].toInt(), 1);
    }
    EXPECT_TRUE(CodeRemarkFields(db()).empty());  // none in use yet

    // Two fields taken into use, then rows naming columns outside the list,
    // a repeat in other letters and a field of another table.
    db().exec(QStringLiteral("UPDATE AutoSetFieldInf SET isDefined = 0, carchivename = 'department' "
                             "WHERE cfieldename IN ('cCodeRemark07', 'cCodeRemark02')"));
    // Rows added with this statement are in use at once, since isDefined is 0, and carry no
    // archive name.
    const QString insert = QStringLiteral(
        "INSERT INTO AutoSetFieldInf (cTableCode, cfieldename, cfieldcname, isDefined) VALUES (?, ?, ?, 0)");
    // ccode is a real column elsewhere but not one of the code-remark columns, so the row must be
    // skipped.
    db().exec(insert, {QStringLiteral("CodeRemark"), QStringLiteral("ccode"), QStringLiteral("科目")});
    // This text begins with a listed column and goes on with SQL. A match on the beginning alone
    // would let the rest through, so the whole name must match.
    db().exec(insert, {QStringLiteral("CodeRemark"), QStringLiteral("cCodeRemark01; DROP TABLE code"), QStringLiteral("x")});
    // Column 07 is already in use from its seeded row. The later row is dropped, and the caption
    // stays 备注项7 instead of 重复.
    db().exec(insert, {QStringLiteral("CodeRemark"), QStringLiteral("CCODEREMARK07"), QStringLiteral("重复")});
    // Blanks and case are ignored in the match, and the result carries the list's own spelling,
    // cCodeRemark09. The seeded row for 09 still has isDefined 1, so this one is no repeat.
    db().exec(insert, {QStringLiteral("CodeRemark"), QStringLiteral(" ccoderemark09 "), QStringLiteral("备注九")});
    db().exec(insert, {QStringLiteral("Other"), QStringLiteral("cCodeRemark04"), QStringLiteral("别的表")});

    const std::vector<CodeRemarkField> fields = CodeRemarkFields(db());
    // Columns 02 and 07 from the update and 09 from the inserts make three. The other four
    // inserted rows must leave no trace.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].column, QStringLiteral("cCodeRemark02"));
    EXPECT_EQ(fields[0].caption, QStringLiteral("备注项2"));
    EXPECT_EQ(fields[0].archive, QStringLiteral("department"));
    EXPECT_EQ(fields[1].column, QStringLiteral("cCodeRemark07"));
    EXPECT_EQ(fields[1].caption, QStringLiteral("备注项7"));
    EXPECT_EQ(fields[2].column, QStringLiteral("cCodeRemark09"));
    EXPECT_EQ(fields[2].caption, QStringLiteral("备注九"));
}

TEST_F(GlLayerTest, InterfaceTableIsEachLoginsOwnAndKeepsItsRows)
{
    // The name is the same for each login; what keeps the rows apart is the connection, as the
    // second station shows below.
    EXPECT_EQ(zz().WbTableName(), QStringLiteral("arap_VouchWb"));
    // The columns assembly writes and the reversal copies, by name.
    db().query(QStringLiteral(
        "SELECT i_id, coutaccset, ioutyear, coutsysname, coutsysver, doutbilldate, ioutperiod, CBill, coutsign, "
        "coutno_id, inid, ino_id, doutdate, coutbillsign, coutid, cSign, idoc, ctext1, ctext2, cDigest, cCode, md, mc, "
        "md_f, mc_f, nfrat, nd_s, nc_s, csettle, cn_id, dt_date, cdept_id, cPerson_id, ccus_id, csup_id, citem_id, "
        "cItem_Class, cname, ccode_equal, cexch_name, ccashier, iflag, bvouchedit, bvouchAddordele, bvouchmoneyhold, "
        "bvalueedit, bcodeedit, bPCSedit, bDeptedit, bItemedit, bCusSupInput, ccodecontrol, cDefine1, cDefine5, "
        "cDefine7, cDefine16 FROM arap_VouchWb"));
    // Exactly the voucher lines' columns but the general ledger's own, and
    // the code-remark columns.
    QSet<QString> expected = lowerNames(db().query(QStringLiteral("SELECT * FROM GL_accvouch WHERE 1 = 0")).fieldNames());
    // QSet::remove tells whether the name was there, so a column in this list that GL_accvouch no
    // longer has fails the test too.
    for (const char* own : {"iperiod", "isignseq", "dbill_date", "ccheck", "cbook", "ibook"})
        EXPECT_TRUE(expected.remove(QString::fromLatin1(own))) << own;
    expected.unite(lowerNames(CodeRemarkColumns()));
    // WHERE 1 = 0 returns no rows but still gives the field names. Comparing whole sets catches an
    // extra column as well as a missing one, so a column added to GL_accvouch must be added here
    // too.
    EXPECT_EQ(lowerNames(db().query(QStringLiteral("SELECT * FROM arap_VouchWb WHERE 1 = 0")).fieldNames()), expected);

    // Pasted into a statement, this text would close its literal and empty the table. Bound as a
    // parameter it has to come back unchanged.
    const QString digest = QStringLiteral("O'Brien's 收款'; DELETE FROM arap_VouchWb; --");
    EXPECT_EQ(zz().DataMdb().Execute(QStringLiteral("INSERT INTO arap_VouchWb (coutno_id, inid, cdigest, md, "
                                                    "cCodeRemark10) VALUES (?, ?, ?, ?, ?)"),
                                     {QStringLiteral("0000000001"), 1, digest, 1234500LL, QStringLiteral("甲'乙")}),
              1);
    // The row is already in the table at this point, so the count of 1 below shows that the call
    // keeps waiting rows.
    zz().InitPzTempTbl();  // as the editor host does before the editor starts
    // Takes the connection as a parameter so that the same read can be run at both stations.
    const auto rowsOf = [](Db& d) {
        return d.query(QStringLiteral("SELECT i_id, coutno_id, cdigest, md, cCodeRemark10 FROM arap_VouchWb ORDER BY i_id"));
    };
    RecordSet mine = rowsOf(db());
    ASSERT_EQ(mine.recordCount(), 1);
    // The insert gave no i_id, so the table must supply one itself.
    EXPECT_FALSE(mine[QStringLiteral("i_id")].isNull());
    EXPECT_EQ(mine[QStringLiteral("cdigest")].toString(), digest);
    EXPECT_EQ(mine[QStringLiteral("md")].toInt64(), 1234500);
    EXPECT_EQ(mine[QStringLiteral("cCodeRemark10")].toString(), QStringLiteral("甲'乙"));

    // Another work station has a table of its own: emptying it, as its
    // editor host does, leaves this login's waiting row.
    auto other = station(demo::kUser, QStringLiteral("PC-B"));
    Db& otherDb = *other->g.gDb.Conn;
    // The first station's row is waiting at this moment, yet the second station sees an empty
    // table.
    EXPECT_EQ(rowsOf(otherDb).recordCount(), 0);
    other->zz().DataMdb().Execute(QStringLiteral("INSERT INTO arap_VouchWb (coutno_id, inid) VALUES (?, ?)"),
                                  {QStringLiteral("0000000002"), 1});
    // One row deleted, not two: the statement reaches the second station's own row alone. A table
    // name cannot be bound as a parameter, so it is joined into the text.
    EXPECT_EQ(other->zz().DataMdb().Execute(QStringLiteral("DELETE FROM ") + other->zz().WbTableName()), 1);
    mine = rowsOf(db());
    ASSERT_EQ(mine.recordCount(), 1);
    EXPECT_EQ(mine[QStringLiteral("coutno_id")].toString(), QStringLiteral("0000000001"));

    // Nothing of it is in the account database itself.
    const std::unique_ptr<Db> plain = account->connect();
    EXPECT_THROW(plain->query(QStringLiteral("SELECT count(*) FROM arap_VouchWb")), DbError);
}

TEST_F(GlLayerTest, AVoucherLockedForOneStationIsRefusedToAnotherWithItsHolder)
{
    auto other = station(demo::kUser, QStringLiteral("PC-B"));
    const Session mine = SessionOf(g);
    const Session theirs = other->session();
    const QString sign = QStringLiteral("记");

    // The lock belongs to a session and covers one voucher, named by period, type and number. The
    // operation text is kept with it and shown to whoever is refused.
    ASSERT_TRUE(zz().LockOldVouch(mine, 3, sign, 12, QStringLiteral("凭证删除")));
    EXPECT_TRUE(zz().LockOldVouch(mine, 3, sign, 12, QStringLiteral("凭证删除")));  // held already

    EXPECT_FALSE(other->zz().LockOldVouch(theirs, 3, sign, 12, QStringLiteral("凭证红冲")));
    // The refusal appears at the station that asked; the holder's sink is checked to be empty
    // further down.
    ASSERT_EQ(other->sink->shown().size(), 1u);
    const ShownMessage& shown = other->sink->shown().front();
    EXPECT_EQ(shown.flags, mb::Exclamation);
    EXPECT_FALSE(shown.plain);
    // The message must name the holder's user, machine and operation. 凭证删除 is what the first
    // station is doing, while the refused request was for 凭证红冲.
    for (const QString& part : {QStringLiteral("李秀英"), QStringLiteral("PC-TEST"), QStringLiteral("凭证删除")})
        EXPECT_TRUE(shown.prompt.contains(part)) << shown.prompt.toStdString();
    EXPECT_TRUE(sink().shown().empty());

    // Another number, period or type is another voucher.
    EXPECT_TRUE(other->zz().LockOldVouch(theirs, 3, sign, 13, QStringLiteral("凭证红冲")));
    EXPECT_TRUE(other->zz().LockOldVouch(theirs, 4, sign, 12, QStringLiteral("凭证红冲")));
    EXPECT_TRUE(other->zz().LockOldVouch(theirs, 3, QStringLiteral("收"), 12, QStringLiteral("凭证红冲")));

    // The loser cannot free it; a lock never taken frees harmlessly.
    EXPECT_FALSE(other->zz().UnLockVouch(theirs, 3, sign, 12));
    // Number 99 was never locked and its release still reports success. A false result means that
    // another session holds the lock.
    EXPECT_TRUE(zz().UnLockVouch(mine, 3, sign, 99));
    // Asks the lock service directly, since the refused release above must have left both the
    // holder and its operation as they were.
    const auto holder = g.gDocLockSvc->holder(ZzPub::VoucherLockType(), ZzPub::VoucherLockKey(3, sign, 12));
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->session, g.gLogin->SessionId());
    EXPECT_EQ(holder->operation, QStringLiteral("凭证删除"));

    // The lock was taken twice by this session but one release frees it, so repeated locking is
    // not counted.
    EXPECT_TRUE(zz().UnLockVouch(mine, 3, sign, 12));
    // Without this the earlier refusal would still be in the sink and the last check would fail.
    other->sink->clear();
    EXPECT_TRUE(other->zz().LockOldVouch(theirs, 3, sign, 12, QStringLiteral("凭证红冲")));
    EXPECT_TRUE(other->sink->shown().empty());
}

TEST_F(GlLayerTest, AVoucherLockEndsWithItsReleaseItsSessionOrADeadSession)
{
    struct Case {
        const char* name;
        // Ends the holder's lock in one particular way; the loop then checks that the first
        // station can take the voucher.
        std::function<void(OtherStation&)> end;
    };
    const Case cases[] = {
        {"released", [](OtherStation& s) { EXPECT_TRUE(s.zz().UnLockVouch(s.session(), 5, QStringLiteral("记"), 7)); }},
        {"logged out", [](OtherStation& s) { ReleaseLogin(s.g); }},
        {"no heartbeat for longer than the time-out",
         [](OtherStation& s) {
             // Just the stored time of last contact is set back. The station itself does not log
             // out or unlock, so the lock can be passed on only by judging its session dead from
             // that time.
             s.g.gLogin->systemDb()->exec(
                 QStringLiteral("UPDATE arap_Session SET dLastSeen = '2000-01-01 00:00:00' WHERE iSession = ?"),
                 {s.g.gLogin->SessionId()});
         }},
    };
    const Session mine = SessionOf(g);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine name in each round, PC-1 to PC-3, ties the refusal message to the current
        // holder.
        auto holder = station(demo::kUser, QStringLiteral("PC-%1").arg(++n));
        ASSERT_TRUE(holder->zz().LockOldVouch(holder->session(), 5, QStringLiteral("记"), 7, QStringLiteral("凭证删除")));
        sink().clear();
        // The voucher must be refused before the lock is ended; otherwise the success below would
        // prove nothing about that ending.
        EXPECT_FALSE(zz().LockOldVouch(mine, 5, QStringLiteral("记"), 7, QStringLiteral("凭证删除")));
        EXPECT_TRUE(sink().sawPrompt(QStringLiteral("PC-%1").arg(n)));

        c.end(*holder);
        EXPECT_TRUE(zz().LockOldVouch(mine, 5, QStringLiteral("记"), 7, QStringLiteral("凭证删除")));
        // Frees the voucher for the next round, whose new station has to lock the same one first.
        EXPECT_TRUE(zz().UnLockVouch(mine, 5, QStringLiteral("记"), 7));
    }
}

}  // namespace
}  // namespace arap::test
