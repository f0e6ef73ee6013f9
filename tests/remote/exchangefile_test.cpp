// The exchange file: its tables and their limits as the sender creates
// them, the item tables with their checked names, and the refusals of a
// received file that is damaged, altered, foreign or from this very site.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "remote/ExchangeFile.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Both copies are built once for the suite and shared by its tests, so a test must leave their
// rows as it found them. The sites have to differ, because a file whose sender equals the receiver
// is refused.
std::unique_ptr<TestDatabase> s_receiver;  // this site, "01"
std::unique_ptr<TestDatabase> s_sender;    // the other, "02"

// Copies the account test database and gives it a site id. The UPDATE has no filter on cSysID, so
// RemoteID takes the new value for whichever side a session later uses.
std::unique_ptr<TestDatabase> siteCopy(const QString& site)
{
    return TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("exchange-file-site-") + site, [site](Db& db) {
        db.exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cName = 'RemoteID'"), {site});
        // A setting planted under AR that has no business in an exchange file. The exact settings
        // list in the first test fails if creation copies whole AccInformation rows of the side.
        db.insertRow(QStringLiteral("AccInformation"), {{QStringLiteral("cSysID"), QStringLiteral("AR")},
                                                        {QStringLiteral("cName"), QStringLiteral("cSecretish")},
                                                        {QStringLiteral("cValue"), QStringLiteral("not for the file")}});
    });
}

std::string str(const QString& s) { return s.toStdString(); }

class ExchangeFileTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so copying the two databases is not repeated
    // for each test.
    static void SetUpTestSuite()
    {
        s_receiver = siteCopy(QStringLiteral("01"));
        s_sender = siteCopy(QStringLiteral("02"));
    }
    // The pointers have static storage, so they are released here rather than during program exit.
    static void TearDownTestSuite()
    {
        s_receiver.reset();
        s_sender.reset();
    }

    // Builds the least that creating and opening a file is given here: a connection, a side and
    // the base currency. The result owns its connection, so a temporary Session passed to a call
    // keeps it open until that full expression ends.
    static Session session(const TestDatabase& db, Side side)
    {
        Session s;
        s.db = std::shared_ptr<Db>(db.connect());
        s.side = side;
        s.localCurrency = QStringLiteral("人民币");
        return s;
    }

    // GoogleTest makes a new fixture object per test, and with it a new directory, so names need
    // to be unique only within one test.
    QString path(const QString& name) const { return dir.filePath(name); }

    // A new file made by the sender of the side.
    std::unique_ptr<Db> created(const QString& name, Side side = Side::AR)
    {
        // SQLite creates the database when the path does not exist yet. A name already used in the
        // same test would reopen that file, and creating the tables in it again throws.
        auto file = Db::open(QStringLiteral("sqlite:") + path(name));
        CreateExchangeTables(session(*s_sender, side), *file);
        return file;
    }

    // Adds one bill with the same amount in both amount columns, which agrees with its rate of
    // 1.0. For example 250050 cents is 2500.50 in each. The iid must be new within the file, since
    // the table refuses a second row with the same one.
    static void addBill(Db& file, const QString& type, const QString& no, const QString& flag, int iid, qint64 cents)
    {
        file.insertRow(QStringLiteral("Ap_CloseBill"),
                       {{QStringLiteral("cVouchType"), type},
                        {QStringLiteral("cVouchID"), no},
                        {QStringLiteral("dVouchDate"), QStringLiteral("2026-03-05")},
                        {QStringLiteral("cDwName"), QStringLiteral("华东机电")},
                        {QStringLiteral("cFlag"), flag},
                        {QStringLiteral("iid"), iid},
                        {QStringLiteral("iExchRate"), 1.0},
                        {QStringLiteral("iAmount"), Money::fromCents(cents)},
                        {QStringLiteral("iAmount_f"), Money::fromCents(cents)}});
    }

    // A received AR file of three bills; the mutation changes it on a
    // connection of its own before it is handed over.
    QString received(const QString& name, const std::function<void(Db&)>& change = {})
    {
        {
            // The inner block destroys this connection before the path is returned. The cases that
            // edit the raw bytes, and the receiver that opens the file, then find a finished file
            // that no sender connection still holds.
            auto file = created(name);
            // The first two bills share type 48 and differ only by number among the fields that
            // name a bill. Giving the second the number SK001 is therefore enough to make a
            // double, while their iid values 1 and 2 still satisfy the table's key.
            addBill(*file, QStringLiteral("48"), QStringLiteral("SK001"), QStringLiteral("AR"), 1, 10000);
            addBill(*file, QStringLiteral("48"), QStringLiteral("SK002"), QStringLiteral("AR"), 2, 250050);
            addBill(*file, QStringLiteral("49"), QStringLiteral("FK001"), QStringLiteral("AR"), 3, -3000);
            // Runs after the bills are in, so a mutation can address them by iid 1 to 3.
            if (change) change(*file);
        }
        return path(name);
    }

    // The refusal's text, or "" when the file opened.
    QString refusal(const QString& file, Side side = Side::AR)
    {
        // A file that opens is closed again at once, as the returned connection is dropped. Only
        // Error is turned into text; an exception of another type leaves the method and fails the
        // test.
        try {
            OpenExchangeFile(session(*s_receiver, side), file);
            return QString();
        } catch (const Error& e) {
            return e.description();
        }
    }

    static QStringList columns(Db& file, const QString& table)
    {
        QStringList out;
        for (RecordSet rs = file.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table}); !rs.eof();
             rs.moveNext())
            out << rs[QStringLiteral("name")].toString() + QLatin1Char(' ') + rs[QStringLiteral("type")].toString();
        return out;
    }

    // Counts the rows of the whole schema, indexes included, so a leftover of any kind from a
    // failed creation changes the number.
    static int tableCount(Db& file) { return file.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema")).toInt(); }

    // Removed with its contents when the fixture object is destroyed at the end of the test.
    QTemporaryDir dir;
};

TEST_F(ExchangeFileTest, TheFifteenTablesInOrderWithTheirColumnsOnBothSides)
{
    for (Side side : {Side::AR, Side::AP}) {
        SCOPED_TRACE(str(sideText(side)));
        auto file = created(sideText(side) + QStringLiteral(".db"), side);
        QStringList tables;
        // Rows enter the schema table as objects are created, so rowid order shows the order of
        // creation, which sorting by name would hide.
        for (RecordSet rs = file->query(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY rowid")); !rs.eof();
             rs.moveNext())
            tables << rs[QStringLiteral("name")].toString();
        EXPECT_EQ(tables, QStringList({"Ap_CloseBill", "Ap_CloseBills", "Customer", "Vendor", "CustomerClass", "VendorClass",
                                       "Department", "Person", "Code", "SettleStyle", "fitem", "fitemstructure",
                                       "foreigncurrency", "DistrictClass", "AccInformation"}));
        // Runs parallel to the table names above: 55 belongs to Ap_CloseBill, 15 to Ap_CloseBills,
        // and so on to 4 for AccInformation. A table added or moved must be changed in both lists.
        const QList<int> counts = {55, 15, 60, 60, 4, 4, 9, 4, 45, 5, 6, 17, 6, 4, 4};
        for (int i = 0; i < tables.size(); ++i) EXPECT_EQ(columns(*file, tables[i]).size(), counts[i]) << str(tables[i]);

        const QStringList bill = columns(*file, QStringLiteral("Ap_CloseBill"));
        // Positions count from 0, so index 54 is the last of the 55 columns. Checking single
        // positions catches a swapped or retyped column that the plain count would miss.
        EXPECT_EQ(bill[0], "cVouchType TEXT");
        EXPECT_EQ(bill[20], "iExchRate DOUBLE PRECISION");  // the rate keeps every digit
        EXPECT_EQ(bill[21], "iAmount BIGINT");
        EXPECT_EQ(bill[31], "iid INTEGER");
        EXPECT_EQ(bill[54], "cContractID TEXT");
        EXPECT_EQ(columns(*file, QStringLiteral("Vendor"))[21], "iVenCreGrade TEXT");
        EXPECT_EQ(columns(*file, QStringLiteral("Customer"))[22], "iCusCreLine BIGINT");
        EXPECT_EQ(columns(*file, QStringLiteral("foreigncurrency"))[4], "nerror DOUBLE PRECISION");

        // Only the compared coding settings, the sender's site and the base currency.
        QStringList settings;
        for (RecordSet rs = file->query(QStringLiteral("SELECT cSysID, cName, cValue FROM AccInformation ORDER BY cSysID, cName"));
             !rs.eof(); rs.moveNext())
            settings << rs[QStringLiteral("cSysID")].toString() + QLatin1Char('.') + rs[QStringLiteral("cName")].toString() +
                            QLatin1Char('=') + rs[QStringLiteral("cValue")].toString();
        // The site row carries the side's own cSysID, so an AR file has AR.RemoteID and no
        // AP.RemoteID, and the reverse. It holds 02 because the sender's copy was given that id.
        EXPECT_EQ(settings, QStringList({"AA.cAreaClass=22", "AA.cBaseExch=人民币", "AA.cCustClass=22", "AA.cDepLevel=22",
                                         "AA.cGradeLevel=4222", "AA.cProvClass=22", "AA.cSettleLevel=12",
                                         sideText(side) + QStringLiteral(".RemoteID=02")}));
    }
}

TEST_F(ExchangeFileTest, TheFileRefusesWhatDoesNotFit)
{
    auto file = created(QStringLiteral("limits.db"));
    struct Case {
        const char* what;
        const char* table;
        ColumnValues row;
        bool stored;
    };
    // The character takes three bytes in UTF-8, so this text is 300 bytes long. Its acceptance
    // shows that the limit counts characters, not bytes.
    const QString c100(100, QChar(u'名'));
    const QString c101(101, QChar(u'名'));
    // The order matters, since all rows go into one file: "key twice" is refused only because the
    // first case has stored iid 1. The value 2147483648 is one above the largest signed 32-bit
    // number. SQLite's INTEGER affinity alone would keep "12a" as text, so that refusal needs a
    // constraint of the table.
    const std::vector<Case> cases = {
        {"name of 100", "Ap_CloseBill", {{"cDwName", c100}, {"iid", 1}}, true},
        {"name of 101", "Ap_CloseBill", {{"cDwName", c101}, {"iid", 2}}, false},
        {"setting of 100", "AccInformation", {{"cSysID", "GL"}, {"cName", "a"}, {"cValue", c100}}, true},
        {"setting of 101", "AccInformation", {{"cSysID", "GL"}, {"cName", "b"}, {"cValue", c101}}, false},
        {"byte of 255", "Ap_CloseBill", {{"iPeriod", 255}, {"iid", 3}}, true},
        {"byte of 256", "Ap_CloseBill", {{"iPeriod", 256}, {"iid", 4}}, false},
        {"byte below 0", "Ap_CloseBill", {{"iPeriod", -1}, {"iid", 5}}, false},
        {"long over 32 bits", "Ap_CloseBill", {{"iid", 2147483648LL}}, false},
        {"key twice", "Ap_CloseBill", {{"iid", 1}}, false},
        {"line without amount", "Ap_CloseBills",
         {{"iID", 1}, {"ID", 1}, {"iType", 0}, {"bPrePay", 0}, {"cCusVen", "C01"}, {"iAmt_f", 1}}, false},
        {"text in a long", "Ap_CloseBill", {{"iid", "12a"}}, false},
    };
    for (const Case& c : cases) {
        bool stored = true;
        // Only DbError counts as a refusal by the file. Anything else thrown ends the test instead
        // of passing for an expected refusal.
        try {
            file->insertRow(QString::fromLatin1(c.table), c.row);
        } catch (const DbError&) {
            stored = false;
        }
        EXPECT_EQ(stored, c.stored) << c.what;
    }
    // A rate of more than seven digits arrives whole.
    file->exec(QStringLiteral("UPDATE Ap_CloseBill SET iExchRate = 7.123456789 WHERE iid = 1"));
    // Single precision would already differ near the seventh digit, while this comparison allows
    // no more than the last few bits of a double. The row with iid 1 comes from the first case.
    EXPECT_DOUBLE_EQ(file->scalar(QStringLiteral("SELECT iExchRate FROM Ap_CloseBill WHERE iid = 1")).toDouble(), 7.123456789);
}

TEST_F(ExchangeFileTest, CreationOnACreatedFileFailsAndChangesNothing)
{
    auto file = created(QStringLiteral("twice.db"));
    // Both the schema and the settings are counted, because a second run could fail on the tables
    // and still have added its AccInformation rows.
    const int before = tableCount(*file);
    const int rows = file->scalar(QStringLiteral("SELECT count(*) FROM AccInformation")).toInt();
    EXPECT_THROW(CreateExchangeTables(session(*s_sender, Side::AR), *file), Error);
    EXPECT_EQ(tableCount(*file), before);
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM AccInformation")).toInt(), rows);
}

TEST_F(ExchangeFileTest, ItemTablesWithOneAddedColumnPerType)
{
    auto file = created(QStringLiteral("items.db"));
    // The second value of each field selects the column: 1 and 5 give INTEGER, 3 gives TEXT
    // limited by the third value, 4 gives TEXT, and 2 gives no column. So xNone is absent from the
    // list expected below, where the added columns follow five fixed ones.
    CreateItemTables(*file, QStringLiteral("01"),
                     {{"nLong", 1, 0}, {"cNote", 3, 5}, {"dWhen", 4, 0}, {"bDone", 5, 0}, {"xNone", 2, 0}});
    CreateItemSubTable(*file);
    EXPECT_EQ(columns(*file, QStringLiteral("fitemss01class")),
              QStringList({"cItemCcode TEXT", "cItemCname TEXT", "iItemCgrade INTEGER", "bItemCend INTEGER"}));
    EXPECT_EQ(columns(*file, QStringLiteral("fitemss01")),
              QStringList({"citemcode TEXT", "citemname TEXT", "bclose INTEGER", "citemccode TEXT", "iotherused INTEGER",
                           "nLong INTEGER", "cNote TEXT", "dWhen TEXT", "bDone INTEGER"}));
    EXPECT_EQ(columns(*file, QStringLiteral("fitemss97sub")).size(), 4);
    // The text column holds its length.
    EXPECT_NO_THROW(file->insertRow(QStringLiteral("fitemss01"), {{"citemcode", "I1"}, {"cNote", "12345"}}));
    EXPECT_THROW(file->insertRow(QStringLiteral("fitemss01"), {{"citemcode", "I2"}, {"cNote", "123456"}}), DbError);

    // Names that could change a statement are refused before any runs.
    const int before = tableCount(*file);
    struct Bad {
        QString cls;
        QString field;
    };
    // One bad class code, then field names with a space, with a semicolon, equal to a fixed
    // column, with a leading underscore, and of 31 characters. Class 02 has no tables yet, so its
    // refusals come from the field and not from a name already taken.
    for (const Bad& b : std::vector<Bad>{{"9'", "nOk"},
                                         {"02", "a b"},
                                         {"02", "x;drop"},
                                         {"02", "citemname"},
                                         {"02", "_x"},
                                         {"02", QString(31, QLatin1Char('a'))}}) {
        // The valid nOk comes first, so a check made field by field while creating would be found
        // out: the unchanged count shows that no table was left behind.
        EXPECT_THROW(CreateItemTables(*file, b.cls, {{"nOk", 1, 0}, {b.field, 1, 0}}), Error) << str(b.cls + " " + b.field);
        EXPECT_EQ(tableCount(*file), before) << str(b.field);
    }
}

TEST_F(ExchangeFileTest, AGoodFileOpensOnItsOwnConnection)
{
    const QString file = received(QStringLiteral("good.db"), [](Db& f) {
        // The item table and its fitemstructure row must agree for the file to open: type 3 with
        // length 5 in both. The refusal test changes this length to 9 and expects the table to be
        // rejected.
        CreateItemTables(f, QStringLiteral("01"), {{"cNote", 3, 5}});
        f.insertRow(QStringLiteral("fitem"), {{"citem_class", "01"}, {"ctable", "fitemss01"}});
        f.insertRow(QStringLiteral("fitemstructure"),
                    {{"citem_class", "01"}, {"citem_sqr", 6}, {"cfield_name", "cNote"}, {"imode", 6}, {"itype", 3},
                     {"ilength", 5}, {"iSubItem", 0}});
        // The engine's own statistics are no object of the sender's.
        f.exec(QStringLiteral("ANALYZE"));
    });
    auto receiver = session(*s_receiver, Side::AR);
    std::unique_ptr<Db> db;
    // ASSERT stops the test here on a refusal, as the lines below use the connection.
    ASSERT_NO_THROW(db = OpenExchangeFile(receiver, file));
    ASSERT_TRUE(db);
    EXPECT_NE(db.get(), receiver.db.get());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Ap_CloseBill")).toInt(), 3);
    // SQLite has this setting on by default and keeps it per connection, so 0 shows that opening
    // turned it off. Functions not marked innocuous then cannot run from within the file's schema.
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA trusted_schema")).toInt(), 0);
    // Nothing attached to it.
    RecordSet dbs = db->query(QStringLiteral("PRAGMA database_list"));
    int attached = 0;
    for (; !dbs.eof(); dbs.moveNext()) ++attached;
    // The one entry is the main database itself; an attached account would appear as a second row.
    EXPECT_EQ(attached, 1);
}

TEST_F(ExchangeFileTest, ReceivedFilesThatAreRefused)
{
    auto account = session(*s_receiver, Side::AR);
    // Row counts of three account tables, joined with slashes. Compared again at the end, they
    // show that neither the refused files nor the accepted one added or removed rows there.
    auto fingerprint = [&] {
        return account.db->scalar(QStringLiteral("SELECT count(*) FROM AccInformation")).toString() + QLatin1Char('/') +
               account.db->scalar(QStringLiteral("SELECT count(*) FROM Ap_CloseBill")).toString() + QLatin1Char('/') +
               account.db->scalar(QStringLiteral("SELECT count(*) FROM Customer")).toString();
    };
    const QString before = fingerprint();

    // Edits a closed database file as plain bytes. Truncating on the second open matters for a
    // shortened result, which would otherwise keep its old tail. ASSERT_TRUE needs a function
    // returning void, and a failure leaves only this lambda.
    auto rewrite = [](const QString& p, const std::function<void(QByteArray&)>& edit) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        edit(bytes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // Wraps one statement as a mutation for received(). It keeps the bare pointer, which is fine
    // for string literals because they live as long as the program.
    auto exec = [](const char* sql) { return [sql](Db& f) { f.exec(QString::fromUtf8(sql)); }; };
    const QString damaged = ExchangeDamagedText();
    const QString notOurs = ExchangeNotOursText();

    struct Case {
        const char* what;
        std::function<QString(const QString& name)> make;
        QString expected;
    };
    // Each entry makes its file only when the loop calls it. Apart from the first, they start from
    // the good three-bill file and change one thing, so the expected text can be traced to that
    // change.
    const std::vector<Case> cases = {
        {"not SQLite",
         [&](const QString& n) {
             QFile f(path(n));
             f.open(QIODevice::WriteOnly);
             f.write("Create Table Ap_CloseBill (cVouchType text(2))");
             return path(n);
         },
         damaged},
        {"cut in half",
         [&](const QString& n) {
             const QString p = received(n);
             // The header at the front survives, so the file still looks like SQLite and the loss
             // has to be noticed in the pages behind it.
             rewrite(p, [](QByteArray& b) { b.truncate(b.size() / 2); });
             return p;
         },
         damaged},
        {"a page zeroed",
         [&](const QString& n) {
             const QString p = received(n);
             rewrite(p, [](QByteArray& b) {
                 // The SQLite header stores the page size in bytes 16 and 17, high byte first:
                 // 0x10 and 0x00 give 4096. The casts keep a byte of 0x80 or more from turning
                 // negative where char is signed.
                 const int page = (quint8(b[16]) << 8) | quint8(b[17]);
                 const int pages = int(b.size() / page);
                 // Clears the middle page and leaves the header page alone. With 40 pages of 4096
                 // bytes, the zeros start at offset 81920 and the file keeps its length.
                 b.replace(page * (pages / 2), page, QByteArray(page, '\0'));
             });
             return p;
         },
         damaged},
        {"a value past its check",
         [&](const QString& n) {
             return received(n, [](Db& f) {
                 f.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
                 f.exec(QStringLiteral("UPDATE Ap_CloseBill SET iPeriod = 999"));
             });
         },
         damaged},
        {"a trigger",
         [&](const QString& n) {
             return received(n, exec("CREATE TRIGGER trgMark AFTER UPDATE ON Ap_CloseBill BEGIN DELETE FROM Customer; END"));
         },
         ExchangeForeignObjectText("trgMark")},
        {"a view", [&](const QString& n) { return received(n, exec("CREATE VIEW vBills AS SELECT * FROM Ap_CloseBill")); },
         ExchangeForeignObjectText("vBills")},
        {"an index", [&](const QString& n) { return received(n, exec("CREATE INDEX ixBill ON Ap_CloseBill (cVouchID)")); },
         ExchangeForeignObjectText("ixBill")},
        {"an extra table", [&](const QString& n) { return received(n, exec("CREATE TABLE Extra (a TEXT)")); },
         ExchangeForeignObjectText("Extra")},
        {"an extra column", [&](const QString& n) { return received(n, exec("ALTER TABLE Customer ADD COLUMN cMore TEXT")); },
         ExchangeForeignObjectText("Customer")},
        {"a missing column",
         [&](const QString& n) {
             return received(n, [](Db& f) {
                 f.exec(QStringLiteral("DROP TABLE Person"));
                 // Person normally has four columns. The three kept here carry their checks and
                 // the key, leaving the dropped column as the difference to be found.
                 f.exec(QStringLiteral("CREATE TABLE Person (cPersonCode TEXT CHECK (length(cPersonCode) <= 8), "
                                       "cPersonName TEXT CHECK (length(cPersonName) <= 20), "
                                       "cDepCode TEXT CHECK (length(cDepCode) <= 12), UNIQUE (cPersonCode))"));
             });
         },
         ExchangeForeignObjectText("Person")},
        {"a check removed",
         [&](const QString& n) {
             return received(n, [](Db& f) {
                 QString sql = ExchangeTableSql(QStringLiteral("SettleStyle"));
                 // Column names and types stay the same, so the receiver must compare the
                 // constraints too. Should the check be worded differently one day, this
                 // replacement would find nothing, the table would be accepted and the case would
                 // fail.
                 sql.replace(QStringLiteral(" CHECK (length(cSSName) <= 12)"), QString());
                 f.exec(QStringLiteral("DROP TABLE SettleStyle"));
                 f.exec(sql);
             });
         },
         ExchangeForeignObjectText("SettleStyle")},
        {"a missing table", [&](const QString& n) { return received(n, exec("DROP TABLE DistrictClass")); },
         ExchangeMissingText("DistrictClass")},
        {"an item table unlike its structure",
         [&](const QString& n) {
             return received(n, [](Db& f) {
                 CreateItemTables(f, QStringLiteral("01"), {{"cNote", 3, 5}});
                 // The table was created with length 5 for cNote and the structure row claims 9,
                 // so the two descriptions within the same file contradict each other.
                 f.insertRow(QStringLiteral("fitemstructure"),
                             {{"citem_class", "01"}, {"citem_sqr", 6}, {"cfield_name", "cNote"}, {"imode", 6}, {"itype", 3},
                              {"ilength", 9}, {"iSubItem", 0}});
             });
         },
         ExchangeForeignObjectText("fitemss01")},
        {"an item structure naming a statement",
         [&](const QString& n) {
             return received(n, [](Db& f) {
                 CreateItemTables(f, QStringLiteral("01"), {});
                 // The table itself is well formed. The bad name stands only in the data from
                 // which the receiver learns the item columns, and the refusal still names the
                 // table.
                 f.insertRow(QStringLiteral("fitemstructure"),
                             {{"citem_class", "01"}, {"citem_sqr", 6}, {"cfield_name", "x;drop"}, {"imode", 6}, {"itype", 1},
                              {"iSubItem", 0}});
             });
         },
         ExchangeForeignObjectText("fitemss01")},
        {"cFlag AP in an AR file", [&](const QString& n) { return received(n, exec("UPDATE Ap_CloseBill SET cFlag = 'AP' WHERE iid = 2")); },
         notOurs},
        {"type 99", [&](const QString& n) { return received(n, exec("UPDATE Ap_CloseBill SET cVouchType = '99' WHERE iid = 3")); },
         notOurs},
        {"a bill without number", [&](const QString& n) { return received(n, exec("UPDATE Ap_CloseBill SET cVouchID = ' ' WHERE iid = 3")); },
         notOurs},
        {"one bill twice", [&](const QString& n) { return received(n, exec("UPDATE Ap_CloseBill SET cVouchID = 'SK001' WHERE iid = 2")); },
         notOurs},
        {"the receiver's own site",
         [&](const QString& n) { return received(n, exec("UPDATE AccInformation SET cValue = '01' WHERE cName = 'RemoteID'")); },
         ExchangeSenderText()},
        // A sender that is no site id never names a folder or a mail address.
        {"a sender that is no site id",
         [&](const QString& n) { return received(n, exec("UPDATE AccInformation SET cValue = '../x' WHERE cName = 'RemoteID'")); },
         ExchangeSenderText()},
        {"a sender of three digits",
         [&](const QString& n) { return received(n, exec("UPDATE AccInformation SET cValue = '123' WHERE cName = 'RemoteID'")); },
         ExchangeSenderText()},
        {"no sender", [&](const QString& n) { return received(n, exec("DELETE FROM AccInformation WHERE cName = 'RemoteID'")); },
         ExchangeSenderText()},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The counter gives case1.db, case2.db and so on, so no case meets the tables of an
        // earlier one.
        const QString p = c.make(QStringLiteral("case%1.db").arg(++i));
        EXPECT_EQ(refusal(p), c.expected) << c.what;
    }
    // The same good file is not one of the other side's.
    EXPECT_EQ(refusal(received(QStringLiteral("side.db")), Side::AP), notOurs);
    // The unchanged file must open. Without this, a receiver that refuses everything could pass
    // many of the cases above.
    EXPECT_EQ(refusal(received(QStringLiteral("fine.db"))), QString());
    EXPECT_EQ(fingerprint(), before);
}

}  // namespace
