// The control-account, product-account and settlement-style pages of the
// settings window as a user works them on the demo company: what each page
// lists by its option and side, each cell checked and its row written at
// once, the reference button, failing writes, and the settlement-style
// lines with their lists, checks, questions, add and delete.
#include "platform/db/Db.h"
#include "settings/windows/frmKmset.h"
#include "shell/windows/SuperGrid.h"
#include "support/LoginFixture.h"
#include "support/ModalScript.h"
#include "support/ScriptedRefer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QToolBar>

namespace arap::test {
namespace {

// Stands for a database NULL in the expected rows. Converted to text, NULL and an empty string
// would look alike, and several cases depend on telling them apart.
const QString kNull = QStringLiteral("<null>");

// A test opens the window on a page with open, edits cells with type, and then compares three
// things: the messages in sink(), the row in the database and the text in the grid. A single
// window exists at a time; open replaces it, so page and grid references taken before are dead
// afterwards.
class AccountPagesTest : public LoginFixture {
protected:
    // The codes used below, such as class 01, inventory R001 and account 112201, come from the
    // demo company's data.
    bool demoCompany() const override { return true; }

    // The window goes before the fixture's own teardown, so that it does not outlive the login and
    // database it works on.
    void TearDown() override
    {
        close();
        LoginFixture::TearDown();
    }

    void close()
    {
        // May be called with no window open, as TearDown does after a test that has closed its
        // own. A refused cell leaves pendingEditValid false, so it is set back before the window
        // is destroyed.
        if (!m_window) return;
        m_window->pendingEditValid = true;
        delete m_window;
        m_window = nullptr;
    }

    // The settings window of a user of the side with every settings right,
    // the side's options set first, switched to the page.
    frmKmset& open(const QString& side, const QString& key, const QMap<QString, QString>& options = {})
    {
        // The order matters: the old window goes first, the options are written next, and the
        // login follows, because a session holds the options it has read. The UPDATE changes
        // existing option rows; it does not add a missing one.
        close();
        for (auto it = options.cbegin(); it != options.cend(); ++it)
            db().exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = ? AND cName = ?"),
                      {it.value(), side, it.key()});
        // Each opening logs in a new user, u1, u2 and so on, with a right made of the side and
        // 10101, for example AR10101.
        loginAs(QStringLiteral("u%1").arg(++m_users), QStringLiteral("刘洋"), {side + QStringLiteral("10101")}, side);
        m_window = new frmKmset;
        m_window->Start();
        // Messages from starting the window are dropped here, so whatever the sink holds on return
        // was said while switching to the page.
        sink().clear();
        m_window->NodeClick(key);
        return *m_window;
    }
    // Needs an open window and a key of one of its grid pages. The reference lives no longer than
    // the window.
    SuperGrid& grid(const QString& key) { return m_window->page(key)->grid->grid(); }

    // The grid row of an item code.
    static int rowOf(const SuperGrid& g, const QString& code)
    {
        // Row 0 holds the headers, so the search starts at 1. The result is -1 for a code that is
        // not listed; callers test it where that can happen.
        for (int r = 1; r < g.Rows(); ++r)
            if (g.TextMatrix(r, 0) == code) return r;
        return -1;
    }
    // Types the text into the cell and takes it; the messages shown.
    QString type(SuperGrid& g, int row, int col, const QString& text)
    {
        // Cleared first, so the returned text belongs to this edit alone. Several messages are
        // joined with a bar; an empty result means the text was taken silently.
        sink().clear();
        EXPECT_TRUE(g.setCurrentCell(row, col));
        EXPECT_TRUE(g.StartEdit()) << row << "," << col;
        g.setEditText(text);
        // Ending the edit runs the page's check and, when it passes, the write. A refused cell
        // stays in its edit, so the caller has to cancel it and set pendingEditValid back.
        g.EndEdit();
        return sink().prompts().join(QLatin1Char('|'));
    }
    // The stored columns of a row, Null as "<null>"; empty when no row.
    QStringList stored(const QString& sql, const SqlParams& key)
    {
        // Reads the first row found. No row gives an empty list, which differs from a row whose
        // columns are all NULL: that gives "<null>" once per column.
        const RecordSet rs = db().query(sql, key);
        QStringList out;
        if (rs.isEmpty()) return out;
        for (int c = 0; c < rs.fieldCount(); ++c) out << (rs.at(0, c).isNull() ? kNull : rs.at(0, c).toString());
        return out;
    }
    // The four values stand in the order of grid columns 2 to 5: account, its currency, advance
    // account, its currency. Grid column c is therefore at index c - 2.
    QStringList control(int itag, const QString& key, const QString& side)
    {
        return stored(QStringLiteral("SELECT cCtrlCode, cCtrlCode_f, cPreCode, cprecode_f FROM Ap_CtrlCode "
                                     "WHERE itag = ? AND cKeyCode = ? AND cFlag = ?"),
                      {itag, key, side});
    }
    // The three accounts match grid columns 2, 3 and 4. The third one is the sales return, which
    // payables do not use.
    QStringList product(int itag, const QString& key, const QString& side)
    {
        return stored(QStringLiteral("SELECT cInpCode1, cInpCode2, cInpCode3 FROM Ap_InvCode "
                                     "WHERE itag = ? AND cKeyCode = ? AND cFlag = ?"),
                      {itag, key, side});
    }
    QStringList codes(const QString& sql)
    {
        QStringList out;
        const RecordSet rs = db().query(sql);
        for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, 0).toString();
        return out;
    }
    // Leaves out the header but includes the spare line of the settlement page, which shows up as
    // a trailing empty text.
    static QStringList column(const SuperGrid& g, int col)
    {
        QStringList out;
        for (int r = 1; r < g.Rows(); ++r) out << g.TextMatrix(r, col);
        return out;
    }
    // The name shown beside an account cell: the column the grid shows
    // right after it, captioned as a name; "<none>" when there is none.
    static QString nameBeside(const SuperGrid& g, int row, int col)
    {
        // Columns are numbered one way and shown in another order: the control page has its names
        // in columns 6 and 7, yet shows them right after the accounts in 2 and 4. The neighbour is
        // therefore looked up in colOrder, while TextMatrix takes the column number.
        const QList<int> order = g.colOrder();
        const int at = int(order.indexOf(col)) + 1;
        if (at <= 0 || at >= order.size() || g.TextMatrix(0, order.at(at)).trimmed() != QStringLiteral("科目名称"))
            return QStringLiteral("<none>");
        return g.TextMatrix(row, order.at(at));
    }
    void picture(const QString& name)
    {
        // Without ARAP_SCREENSHOT_DIR this does nothing, so ordinary runs neither show the window
        // nor write files.
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty() || !m_window) return;
        QDir().mkpath(dir);
        m_window->resize(1000, 620);
        m_window->show();
        // The events of showing and resizing are handled before the grab, so the picture has the
        // final layout.
        QApplication::processEvents();
        EXPECT_TRUE(m_window->grab().toImage().save(QDir(dir).filePath(name), "PNG"));
    }

    // Owned by the test: created in open, deleted in close, null in between.
    frmKmset* m_window = nullptr;

private:
    // Counts the openings within a test, to give each login a user name of its own.
    int m_users = 0;
};

// The keys of the three pages, as NodeClick takes them and activePage returns them.
const QString kControl = QStringLiteral("kzkm");
const QString kProduct = QStringLiteral("cpkm");
const QString kSettle = QStringLiteral("jsfskm");

// ------------------------------------------------------------ loading

TEST_F(AccountPagesTest, TheControlPageListsEveryItemOfItsModeUnderTheSidesHeaders)
{
    struct Case {
        const char* side;
        const char* mode;
        const char* table;  // the items, in code order
        QStringList headers;
    };
    // The two name columns come last by number, although the page shows them beside their
    // accounts. The currency columns 3 and 5 exist in the grid but are hidden.
    const Case cases[] = {
        {"AR", "1", "SELECT cCCCode FROM CustomerClass ORDER BY cCCCode", {"类别编码", "编码名称", "应收科目", "币种", "预收科目", "币种", "科目名称", "科目名称"}},
        {"AP", "1", "SELECT cVCCode FROM VendorClass ORDER BY cVCCode", {"类别编码", "编码名称", "应付科目", "币种", "预付科目", "币种", "科目名称", "科目名称"}},
        {"AR", "2", "SELECT cCusCode FROM Customer ORDER BY cCusCode", {"客户编码", "客户简称", "应收科目", "币种", "预收科目", "币种", "科目名称", "科目名称"}},
        {"AP", "2", "SELECT cVenCode FROM Vendor ORDER BY cVenCode", {"供应商编码", "供应商简称", "应付科目", "币种", "预付科目", "币种", "科目名称", "科目名称"}},
        {"AR", "3", "SELECT cDCCode FROM DistrictClass ORDER BY cDCCode", {"地区编码", "地区名称", "应收科目", "币种", "预收科目", "币种", "科目名称", "科目名称"}},
        {"AP", "3", "SELECT cDCCode FROM DistrictClass ORDER BY cDCCode", {"地区编码", "地区名称", "应付科目", "币种", "预付科目", "币种", "科目名称", "科目名称"}},
    };
    // A row of the other side or of another kind shows nowhere.
    db().exec(QStringLiteral("INSERT INTO Ap_CtrlCode (itag, cKeyCode, cFlag, cCtrlCode, cCtrlCode_f) VALUES (1, '01', 'AP', '220201', '人民币')"));
    // Both stored rows have the key 01, one for the vendor classes and one for the customers'
    // districts. A page that read by key without the side or the kind would show them where they
    // do not belong.
    db().exec(QStringLiteral("INSERT INTO Ap_CtrlCode (itag, cKeyCode, cFlag, cCtrlCode, cCtrlCode_f) VALUES (3, '01', 'AR', '112202', '美元')"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " mode " + c.mode);
        frmKmset& w = open(QLatin1String(c.side), kControl, {{QStringLiteral("CtlKMRefer"), QLatin1String(c.mode)}});
        // The page is compared first: had the switch been refused, the grid checks would fail for
        // the wrong reason. The message is printed to tell why.
        ASSERT_EQ(w.activePage(), kControl) << sink().prompts().join('|').toStdString();
        const SuperGrid& g = grid(kControl);
        QStringList heads;
        for (int col = 0; col < g.Cols(); ++col) heads << g.TextMatrix(0, col).trimmed();
        EXPECT_EQ(heads, c.headers);
        EXPECT_EQ(column(g, 0), codes(QLatin1String(c.table)));
        EXPECT_EQ(g.colwidth(3), 0);
        EXPECT_EQ(g.colwidth(5), 0);
        EXPECT_NE(g.colwidth(4), 0);
        // Modes whose items have no code 01 give -1 and skip this part.
        const int first = rowOf(g, QStringLiteral("01"));
        if (first > 0) {
            // 220201 belongs to payables by class and 112202 to receivables by district. For the
            // remaining combinations the account and currency of item 01 must be blank.
            const bool shown = QLatin1String(c.side) == QLatin1String("AP") && QLatin1String(c.mode) == QLatin1String("1");
            const bool district = QLatin1String(c.side) == QLatin1String("AR") && QLatin1String(c.mode) == QLatin1String("3");
            EXPECT_EQ(g.TextMatrix(first, 2), shown ? QStringLiteral("220201") : district ? QStringLiteral("112202") : QString());
            EXPECT_EQ(g.TextMatrix(first, 3), shown ? QStringLiteral("人民币") : district ? QStringLiteral("美元") : QString());
        }
    }
}

// Two kinds of refusal are covered: an option value that is no mode of the page, and an archive
// without items. In both the window must stay on the page it was showing.
TEST_F(AccountPagesTest, APageWithoutItsOptionOrItsItemsIsRefusedAndThePreviousPageStays)
{
    struct Case {
        const char* side;
        const char* key;
        const char* option;
        const char* value;
        const char* emptied;  // a table emptied first, or null
        const char* message;
        int flags;
    };
    // The flags tell the kinds apart: 32 goes with the question about the options, 48 with the
    // request to set up an archive first.
    const Case cases[] = {
        {"AR", "kzkm", "CtlKMRefer", "0", nullptr, "账套参数设置了吗？", 32},
        {"AP", "cpkm", "SaPuKMRefer", "3", nullptr, "账套参数设置了吗？", 32},
        {"AR", "kzkm", "CtlKMRefer", "1", "CustomerClass", "请您先设置客户分类", 48},
        {"AP", "kzkm", "CtlKMRefer", "2", "Vendor", "请您先设置供应商档案", 48},
        {"AP", "kzkm", "CtlKMRefer", "3", "DistrictClass", "请您先设置地区分类", 48},
        {"AR", "cpkm", "SaPuKMRefer", "1", "InventoryClass", "请您先设置存货分类", 48},
        {"AR", "cpkm", "SaPuKMRefer", "2", "Inventory", "请您先设置存货档案", 48},
        {"AR", "jsfskm", "CtlKMRefer", "1", "SettleStyle", "请您先设置结算方式", 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.option + "=" + c.value + " " + (c.emptied ? c.emptied : ""));
        // Later cases need none of the tables emptied before them.
        if (c.emptied) db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(c.emptied));
        // Opened on another page first, so that there is a previous page to stay on. Option and
        // archive are changed before the login.
        frmKmset& w = open(QLatin1String(c.side), QStringLiteral("ywkm"), {{QLatin1String(c.option), QLatin1String(c.value)}});
        w.NodeClick(QLatin1String(c.key));
        // Exactly one message: the first failing condition ends the switch. It also shows that the
        // page opened before had nothing to say.
        ASSERT_EQ(sink().shown().size(), 1u) << sink().prompts().join('|').toStdString();
        EXPECT_EQ(sink().shown().front().prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(sink().shown().front().flags, c.flags);
        // The key and the visible widget are kept apart, so both are checked; a half-done switch
        // would change one of them.
        EXPECT_EQ(w.activePage(), QStringLiteral("ywkm"));
        EXPECT_EQ(w.Pages->currentWidget(), w.page(QStringLiteral("ywkm"))->control);
        close();
    }
}

// ------------------------------------------------------------ control accounts

TEST_F(AccountPagesTest, ControlCellsAreCheckedAndTheirRowWrittenAtOnce)
{
    struct Case {
        const char* name;
        const char* side;
        const char* mode;
        bool simple;
        const char* item;
        int col;
        const char* text;
        const char* refusal;  // null: taken
        int itag;
        QStringList row;  // the item's row afterwards; empty: none
    };
    const QString L = QStringLiteral("人民币");
    // The cases build on one another and their order matters. Item 01 goes from 112201 to 112202
    // with 美元, gains the advance 2203, then loses its receivable: NULL with 人民币, while 2203 stays.
    // An empty account is stored with the local currency. Refused edits on 02 leave no row at all.
    const std::vector<Case> cases = {
        {"a class without a row gets one", "AR", "1", false, "01", 2, "112201", nullptr, 1, {"112201", L, kNull, L}},
        {"a foreign receivable keeps its currency", "AR", "1", false, "01", 2, "112202", nullptr, 1, {"112202", "美元", kNull, L}},
        {"the advance beside it", "AR", "1", false, "01", 4, "2203", nullptr, 1, {"112202", "美元", "2203", L}},
        {"emptied: NULL and the local currency, the row stays", "AR", "1", false, "01", 2, "", nullptr, 1, {kNull, L, "2203", L}},
        {"an account typed by its name is kept by its code", "AR", "1", false, "0101", 4, "预收账款", nullptr, 1, {kNull, L, "2203", L}},
        {"unknown", "AR", "1", false, "02", 2, "9999", "科目9999不存在", 1, {}},
        {"not a leaf", "AR", "1", false, "02", 2, "1122", "本科目应为末级科目", 1, {}},
        {"controlled by payables", "AR", "1", false, "02", 2, "220201", "本科目应为应收受控科目", 1, {}},
        {"not controlled", "AR", "1", false, "02", 4, "660302", "本科目应为应收受控科目", 1, {}},
        {"simple model: a vendors' account", "AR", "1", true, "03", 2, "1123", "科目应为客户往来科目", 1, {}},
        {"simple model: a customers' account", "AR", "1", true, "03", 2, "2203", nullptr, 1, {"2203", L, kNull, L}},
        {"payables by district", "AP", "3", false, "0101", 2, "220202", nullptr, 3, {"220202", "美元", kNull, L}},
        {"payables refuse the receivables' account", "AP", "3", false, "0101", 4, "112201", "本科目应为应付受控科目", 3,
         {"220202", "美元", kNull, L}},
        {"payables' advance", "AP", "3", false, "0101", 4, "1123", nullptr, 3, {"220202", "美元", "1123", L}},
        {"receivables by district", "AR", "3", false, "0101", 4, "2203", nullptr, 3, {kNull, L, "2203", L}},
        {"payables by vendor", "AP", "2", false, "V001", 2, "220201", nullptr, 2, {"220201", L, kNull, L}},
        {"simple model on payables", "AP", "2", true, "V002", 2, "2203", "科目应为供应商往来科目", 2, {}},
    };
    QString opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Side, mode and model make one text, for example AR10 for receivables, mode 1, ordinary
        // model. The window is reopened when it changes, so neighbouring cases edit the same live
        // grid.
        const QString setup = QStringLiteral("%1%2%3").arg(QLatin1String(c.side), QLatin1String(c.mode)).arg(c.simple);
        if (setup != opened) {
            open(QLatin1String(c.side), kControl,
                 {{QStringLiteral("CtlKMRefer"), QLatin1String(c.mode)},
                  {QStringLiteral("SysAppStyle"), c.simple ? QStringLiteral("1") : QStringLiteral("0")}});
            opened = setup;
        }
        // This local g is the grid and hides the fixture's g with the session globals.
        SuperGrid& g = grid(kControl);
        const int row = rowOf(g, QLatin1String(c.item));
        ASSERT_GT(row, 0);
        // Kept to show that a refused text does not reach the cell: while the edit is still open,
        // the grid holds the former value.
        const QString before = g.TextMatrix(row, c.col);
        EXPECT_EQ(type(g, row, c.col, QString::fromUtf8(c.text)), c.refusal ? QString::fromUtf8(c.refusal) : QString());
        EXPECT_EQ(control(c.itag, QLatin1String(c.item), QLatin1String(c.side)), c.row);
        if (c.refusal) {
            EXPECT_EQ(sink().shown().front().flags, 48);
            EXPECT_TRUE(g.editing()) << "the refused cell stays in its edit";
            // The window itself remembers the refusal too. Both the open edit and this mark have
            // to be cleared below, or the next case would start on top of them.
            EXPECT_FALSE(m_window->pendingEditValid);
            EXPECT_EQ(g.TextMatrix(row, c.col), before);
            g.CancelEdit();
            m_window->pendingEditValid = true;
        } else {
            // For column 2 the expected values are at index 0 and 1, for column 4 at 2 and 3. A
            // NULL account shows as an empty cell.
            EXPECT_EQ(g.TextMatrix(row, c.col), c.row.value(c.col - 2) == kNull ? QString() : c.row.value(c.col - 2));
            // Right after an edit the currency cell is blank for the local currency, although 人民币
            // is stored; a foreign one such as 美元 is shown. Read again from the table, 人民币
            // appears, as the end of the test checks.
            EXPECT_EQ(g.TextMatrix(row, c.col + 1), QString(c.row.value(c.col - 1)) == L ? QString() : c.row.value(c.col - 1));
        }
    }
    // Read again, the page shows what is stored.
    open(QStringLiteral("AR"), kControl, {{QStringLiteral("CtlKMRefer"), QStringLiteral("1")}});
    // Item 01 comes back as the fourth case left it: no receivable account, 人民币, 2203, 人民币.
    const SuperGrid& g = grid(kControl);
    const int row = rowOf(g, QStringLiteral("01"));
    EXPECT_EQ((QStringList{g.TextMatrix(row, 2), g.TextMatrix(row, 3), g.TextMatrix(row, 4), g.TextMatrix(row, 5)}),
              (QStringList{QString(), L, QStringLiteral("2203"), L}));
}

// A chosen account is committed without leaving the cell by hand. Text that comes back from a
// cancelled reference gets no such shortcut and must pass the usual check.
TEST_F(AccountPagesTest, OnlyTheAccountCellsOpenAndTheReferenceTakesTheChosenAccountAtOnce)
{
    open(QStringLiteral("AR"), kControl, {{QStringLiteral("CtlKMRefer"), QStringLiteral("1")}});
    SuperGrid& g = grid(kControl);
    const int row = rowOf(g, QStringLiteral("02"));
    // The item's code and name are fixed; of the four visible columns tried here just the two
    // account columns may open.
    for (int col : {0, 1, 2, 4}) {
        SCOPED_TRACE(col);
        ASSERT_TRUE(g.setCurrentCell(row, col));
        EXPECT_EQ(g.StartEdit(), col == 2 || col == 4);
        g.CancelEdit();
    }
    auto refer = std::make_shared<ScriptedReferRunner>();
    // Written with this-> because the local g is the grid. The runner answers in place of the
    // reference window, so no dialog opens.
    this->g.gReferRunner = refer;
    ASSERT_TRUE(g.setCurrentCell(row, 2));
    refer->choose(QStringLiteral("112202"), {0});
    // No edit was started by hand: the button works on the current cell, takes the account and
    // fills in its currency.
    g.clickButton();
    EXPECT_EQ(refer->last().kind, 3);
    EXPECT_FALSE(g.editing());
    EXPECT_EQ(g.TextMatrix(row, 2), QStringLiteral("112202"));
    EXPECT_EQ(g.TextMatrix(row, 3), QStringLiteral("美元"));
    // Committed, and on to the next cell one sees: the advance account.
    EXPECT_EQ(g.Row(), row);
    // The next column by number is the hidden currency in 3, so the cursor goes on to 4.
    EXPECT_EQ(g.Col(), 4);
    EXPECT_EQ(control(1, QStringLiteral("02"), QStringLiteral("AR")),
              (QStringList{QStringLiteral("112202"), QStringLiteral("美元"), kNull, QStringLiteral("人民币")}));

    // A cancelled reference takes the typed text through the same check.
    sink().clear();
    // The cursor stands on the advance account after the move above, so this edit is in column 4.
    ASSERT_TRUE(g.StartEdit());
    g.setEditText(QStringLiteral("1122"));
    refer->cancel(QStringLiteral("1122"));
    g.clickButton();
    // 1122 has accounts below it and is refused, even though it came back through the reference,
    // and the cell stays open for correction.
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("本科目应为末级科目")});
    EXPECT_TRUE(g.editing());
    g.CancelEdit();
    m_window->pendingEditValid = true;
}

// After a failed write the line must not keep the typed account, or the user would take it for
// saved.
TEST_F(AccountPagesTest, AFailingWriteIsShownAndTheLineShowsWhatIsStored)
{
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        const bool ar = side == QLatin1String("AR");
        open(side, kControl, {{QStringLiteral("CtlKMRefer"), QStringLiteral("1")}});
        SuperGrid& g = grid(kControl);
        const int row = rowOf(g, QStringLiteral("01"));
        // This first write succeeds and gives the line a stored state to fall back to.
        ASSERT_EQ(type(g, row, 2, ar ? QStringLiteral("112201") : QStringLiteral("220201")), QString());
        // The table loses its key: the upsert has nothing to meet.
        Transaction t(db());
        db().exec(QStringLiteral("ALTER TABLE Ap_CtrlCode RENAME TO Ap_CtrlCode_x"));
        // A table created from a query has the rows and columns but not the key. Reading it still
        // works, so the page can fetch the stored line again, while the upsert finds no constraint
        // to match and fails.
        db().exec(QStringLiteral("CREATE TABLE Ap_CtrlCode AS SELECT * FROM Ap_CtrlCode_x"));
        t.commit();
        // The returned messages are not compared here, because the text goes on with the
        // database's own reason; the checks below look at its beginning.
        type(g, row, 2, ar ? QStringLiteral("112202") : QStringLiteral("220202"));
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_TRUE(sink().shown().front().prompt.startsWith(QStringLiteral("保存设置出现异常，原因为[")))
            << sink().shown().front().prompt.toStdString();
        EXPECT_EQ(sink().shown().front().flags, 16);
        // Account, currency and name all have to go back together: 112201, 人民币 and its name for
        // receivables, not the typed 112202 with 美元.
        EXPECT_EQ(g.TextMatrix(row, 2), ar ? QStringLiteral("112201") : QStringLiteral("220201"));
        EXPECT_EQ(g.TextMatrix(row, 3), QStringLiteral("人民币"));
        EXPECT_EQ(nameBeside(g, row, 2), ar ? QStringLiteral("应收账款/人民币") : QStringLiteral("应付账款/人民币"));
        Transaction back(db());
        // The copy is dropped first, since the original can take its name back just when it is
        // free. This restores the key for the other side's turn.
        db().exec(QStringLiteral("DROP TABLE Ap_CtrlCode"));
        db().exec(QStringLiteral("ALTER TABLE Ap_CtrlCode_x RENAME TO Ap_CtrlCode"));
        back.commit();
    }
}

// ------------------------------------------------------------ product accounts

TEST_F(AccountPagesTest, ProductCellsWriteDeleteAndAddRowsByTheSide)
{
    struct Case {
        const char* name;
        const char* side;
        const char* mode;
        const char* item;
        int col;
        const char* text;
        const char* refusal;
        int itag;
        QStringList row;  // empty: no row
    };
    // The cases run in sequence. Class 01 collects 6001, 22210102 and 6051, then loses them one by
    // one, and with the last its row is deleted. Emptying a cell of class 02, which has no row,
    // writes one with three NULLs instead.
    const std::vector<Case> cases = {
        {"revenue of a class without a row", "AR", "1", "01", 2, "6001", nullptr, 1, {"6001", kNull, kNull}},
        {"its tax", "AR", "1", "01", 3, "22210102", nullptr, 1, {"6001", "22210102", kNull}},
        {"its sales return", "AR", "1", "01", 4, "6051", nullptr, 1, {"6001", "22210102", "6051"}},
        {"one emptied", "AR", "1", "01", 2, "", nullptr, 1, {kNull, "22210102", "6051"}},
        {"another emptied", "AR", "1", "01", 3, "", nullptr, 1, {kNull, kNull, "6051"}},
        {"all three empty: the row goes", "AR", "1", "01", 4, "", nullptr, 1, {}},
        {"emptied without a row: an all-NULL row", "AR", "1", "02", 2, "", nullptr, 1, {kNull, kNull, kNull}},
        {"receivables' controlled account", "AR", "1", "0101", 2, "112201", "本科目不应是应收受控类型", 1, {}},
        {"payables' controlled account", "AR", "1", "0101", 3, "220201", "本科目不应是应付受控类型", 1, {}},
        {"not a leaf", "AR", "1", "0101", 3, "2221", "本科目应为末级科目", 1, {}},
        {"unknown", "AR", "1", "0101", 3, "xx", "科目xx不存在", 1, {}},
        {"purchase of an inventory", "AP", "2", "R001", 2, "1403", nullptr, 2, {"1403", kNull, kNull}},
        {"its purchase tax", "AP", "2", "R001", 3, "22210101", nullptr, 2, {"1403", "22210101", kNull}},
        {"payables refuse their own controlled account", "AP", "2", "R001", 3, "1123", "本科目不应是应付受控类型", 2,
         {"1403", "22210101", kNull}},
        {"the purchase emptied", "AP", "2", "R001", 2, "", nullptr, 2, {kNull, "22210101", kNull}},
        {"both emptied: the row goes", "AP", "2", "R001", 3, "", nullptr, 2, {}},
    };
    QString opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Side and mode together, such as AR1. The page is opened and its headers and items are
        // checked once per setup; the cases after it work on the same grid.
        const QString setup = QLatin1String(c.side) + QLatin1String(c.mode);
        if (setup != opened) {
            frmKmset& w = open(QLatin1String(c.side), kProduct, {{QStringLiteral("SaPuKMRefer"), QLatin1String(c.mode)}});
            ASSERT_EQ(w.activePage(), kProduct) << sink().prompts().join('|').toStdString();
            opened = setup;
            SuperGrid& g = grid(kProduct);
            QStringList heads;
            for (int col = 0; col < g.Cols(); ++col) heads << g.TextMatrix(0, col).trimmed();
            const bool ap = QLatin1String(c.side) == QLatin1String("AP");
            EXPECT_EQ(heads, (ap ? QStringList{"存货编码", "存货名称", "采购科目", "产品采购税金科目", "", "科目名称", "科目名称", "科目名称"}
                                 : QStringList{"类别编码", "编码名称", "销售收入科目", "应交增值税科目", "销售退回科目", "科目名称", "科目名称", "科目名称"}));
            // Payables keep the sales return as a column with width 0 and no caption, so the
            // column numbers are the same on both sides.
            EXPECT_EQ(g.colwidth(4) == 0, ap);
            EXPECT_EQ(column(g, 0), codes(ap ? QStringLiteral("SELECT cInvCode FROM Inventory ORDER BY cInvCode")
                                             : QStringLiteral("SELECT cInvCCode FROM InventoryClass ORDER BY cInvCCode")));
            // Payables never write the sales return, whatever its cell holds.
            if (ap) g.setTextMatrix(rowOf(g, QStringLiteral("R001")), 4, QStringLiteral("6051"));
        }
        SuperGrid& g = grid(kProduct);
        const int row = rowOf(g, QLatin1String(c.item));
        ASSERT_GT(row, 0);
        EXPECT_EQ(type(g, row, c.col, QString::fromUtf8(c.text)), c.refusal ? QString::fromUtf8(c.refusal) : QString());
        // For R001 the third value stays NULL although 6051 was put into its hidden cell. When
        // both visible accounts are empty the row goes, so the hidden one does not keep it alive
        // either.
        EXPECT_EQ(product(c.itag, QLatin1String(c.item), QLatin1String(c.side)), c.row);
        if (c.refusal) {
            // A refused cell would block the next case, so its edit is given up here.
            g.CancelEdit();
            m_window->pendingEditValid = true;
        }
    }
    // Read again once per opening of the window: stored rows show.
    db().exec(QStringLiteral("INSERT INTO Ap_InvCode (itag, cKeyCode, cFlag, cInpCode1, cInpCode3) VALUES (2, 'R002', 'AP', '1403', '6051')"));
    frmKmset& w = open(QStringLiteral("AP"), kProduct, {{QStringLiteral("SaPuKMRefer"), QStringLiteral("2")}});
    SuperGrid& g = grid(kProduct);
    const int row = rowOf(g, QStringLiteral("R002"));
    EXPECT_EQ(g.TextMatrix(row, 2), QStringLiteral("1403"));
    // The stored 6051 in the third column is not loaded for payables: the cell stays empty, while
    // 1403 from the same row is shown.
    EXPECT_EQ(g.TextMatrix(row, 4), QString());
    Q_UNUSED(w);
}

// ------------------------------------------------------------ names beside the accounts

TEST_F(AccountPagesTest, EachAccountShowsItsNamePathBesideItAsItIsLoadedTypedRefusedAndCleared)
{
    // These rows are stored before the pages open, so the first case of each page tests names
    // filled in on loading, without any edit.
    db().exec(QStringLiteral("INSERT INTO Ap_CtrlCode (itag, cKeyCode, cFlag, cCtrlCode, cCtrlCode_f) VALUES (1, '02', 'AR', '112202', '美元')"));
    db().exec(QStringLiteral("INSERT INTO Ap_InvCode (itag, cKeyCode, cFlag, cInpCode2) VALUES (2, 'R002', 'AP', '22210101')"));
    db().exec(QStringLiteral("INSERT INTO Ap_SStyleCode (cSettleStyle, cExch_Name, cCode, cFlag) VALUES ('1', '人民币', '1001', 'AR')"));
    struct Case {
        const char* name;
        const char* side;
        const char* key;
        const char* item;  // the item's code, or the settlement line's number
        int col;
        const char* typed;  // null: as loaded
        const char* refusal;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"control: a stored account", "AR", "kzkm", "02", 2, nullptr, "", "应收账款/美元"},
        {"control: an item without a row", "AR", "kzkm", "01", 2, nullptr, "", ""},
        {"control: typed", "AR", "kzkm", "01", 2, "112201", "", "应收账款/人民币"},
        {"control: typed by its name", "AR", "kzkm", "01", 4, "预收账款", "", "预收账款"},
        {"control: an unknown account keeps the name", "AR", "kzkm", "01", 2, "9999", "科目9999不存在", "应收账款/人民币"},
        {"control: cleared", "AR", "kzkm", "01", 2, "", "", ""},
        {"product: a stored account", "AP", "cpkm", "R002", 3, nullptr, "", "应交税费/应交增值税/进项税额"},
        {"product: typed", "AP", "cpkm", "R001", 2, "1403", "", "原材料"},
        {"product: a refused account keeps the name", "AP", "cpkm", "R001", 2, "1123", "本科目不应是应付受控类型", "原材料"},
        {"product: cleared", "AP", "cpkm", "R001", 2, "", "", ""},
        {"settlement: a stored line", "AR", "jsfskm", "1", 3, nullptr, "", "库存现金"},
        {"settlement: typed on a new line", "AR", "jsfskm", "2", 3, "100202", "", "银行存款/中国银行美元户"},
        {"settlement: an unknown account keeps the name", "AR", "jsfskm", "2", 3, "9999", "科目9999不存在",
         "银行存款/中国银行美元户"},
        {"settlement: cleared", "AR", "jsfskm", "2", 3, "", "", ""},
    };
    QString opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QLatin1String(c.key);
        if (opened != QLatin1String(c.side) + key) {
            // Both options are set for each page, which saves a distinction here: the control page
            // then lists classes, the product page single inventories.
            open(QLatin1String(c.side), key,
                 {{QStringLiteral("CtlKMRefer"), QStringLiteral("1")}, {QStringLiteral("SaPuKMRefer"), QStringLiteral("2")}});
            ASSERT_EQ(m_window->activePage(), key) << sink().prompts().join('|').toStdString();
            opened = QLatin1String(c.side) + key;
        }
        SuperGrid& g = grid(key);
        const int row = key == kSettle ? QString::fromLatin1(c.item).toInt() : rowOf(g, QLatin1String(c.item));
        ASSERT_GT(row, 0);
        // Null means look at the cell as it is, whereas an empty text is typed and clears it. The
        // refusal works differently in this table: there an empty text means none is expected.
        if (c.typed) {
            EXPECT_EQ(type(g, row, c.col, QString::fromUtf8(c.typed)), QString::fromUtf8(c.refusal));
            if (*c.refusal) {
                g.CancelEdit();
                m_window->pendingEditValid = true;
            }
        }
        EXPECT_EQ(nameBeside(g, row, c.col), QString::fromUtf8(c.shown));
    }
    // The names show only: no edit opens on them, and read again they stay.
    open(QStringLiteral("AR"), kControl, {{QStringLiteral("CtlKMRefer"), QStringLiteral("1")}});
    SuperGrid& g = grid(kControl);
    const int row = rowOf(g, QStringLiteral("01"));
    // 2203 was stored by the case that typed 预收账款, so the name now comes from loading it again.
    EXPECT_EQ(nameBeside(g, row, 4), QStringLiteral("预收账款"));
    const QList<int> order = g.colOrder();
    // The name's column number is taken from the shown order, since setCurrentCell works with
    // numbers.
    const int name = order.at(order.indexOf(4) + 1);
    ASSERT_TRUE(g.setCurrentCell(row, name));
    EXPECT_FALSE(g.StartEdit());
    // Output to a file as shown: each name after its account.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("control.csv"));
    test::ModalScript modal;
    // Planned before the button is clicked, because the file dialog is modal and the click does
    // not return until it is answered.
    modal.expect(QStringLiteral("QFileDialog"), [csv](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(csv);
        return int(QDialog::Accepted);
    });
    m_window->Toolbar1_ButtonClick(QStringLiteral("out"));
    modal.verifyPlanUsed();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The hidden currency columns are left out of the file, and each name follows its account as
    // on screen.
    EXPECT_TRUE(text.contains(QStringLiteral("应收科目  ,  科目名称  ,  预收科目  ,  科目名称"))) << text.toStdString();
    // Item 01 has lost its receivable account, so account and name are both empty, which gives
    // three commas before 2203.
    EXPECT_TRUE(text.contains(QStringLiteral(",,,2203,预收账款"))) << text.toStdString();
    // The payables' hidden sales return hides its name too.
    open(QStringLiteral("AP"), kProduct, {{QStringLiteral("SaPuKMRefer"), QStringLiteral("2")}});
    const SuperGrid& p = grid(kProduct);
    const QList<int> shown = p.colOrder();
    // The name of the sales return is hidden along with its account, while the tax account in
    // column 3 still has a visible name.
    EXPECT_EQ(p.colwidth(shown.at(shown.indexOf(4) + 1)), 0);
    EXPECT_NE(p.colwidth(shown.at(shown.indexOf(3) + 1)), 0);
}

// ------------------------------------------------------------ settlement-style accounts

TEST_F(AccountPagesTest, SettlementStyleLinesAreCheckedAndStoredAsTheyAreLeft)
{
    frmKmset& w = open(QStringLiteral("AR"), kSettle);
    ASSERT_EQ(w.activePage(), kSettle) << sink().prompts().join('|').toStdString();
    SuperGrid& g = grid(kSettle);
    EXPECT_EQ(g.Rows(), 2) << "the header and the spare line";
    // Column 0 holds the Auto_ID of the stored row and is not meant to be seen.
    EXPECT_EQ(g.colwidth(0), 0);
    EXPECT_TRUE(w.Toolbar1->findChild<QAction*>(QStringLiteral("add"))->isEnabled());

    // Delete on the spare line of an empty side.
    g.setCurrentCell(1, 1);
    // The spare line has nothing stored, so the command says so and asks no question.
    w.Toolbar1_ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("此行不能删除")});

    // The lists: leaf styles; the local currency first; each adds a spare line.
    const QStringList styles = g.requestList();
    EXPECT_EQ(styles, codes(QStringLiteral("SELECT cSSName FROM SettleStyle WHERE bSSEnd = 1 ORDER BY cSSCode")));
    // 支票结算 has styles below it, and a line may use just the leaf styles.
    EXPECT_FALSE(styles.contains(QStringLiteral("支票结算")));
    EXPECT_EQ(g.Rows(), 3);
    g.setCurrentCell(1, 2);
    const QStringList currencies = g.requestList();
    EXPECT_EQ(currencies.value(0), QStringLiteral("人民币"));
    EXPECT_TRUE(currencies.contains(QStringLiteral("美元")));
    EXPECT_EQ(g.Rows(), 3);

    // Brings a line to the wanted contents and returns the messages of its cells. It does not
    // leave the line, so the line's own checks have not run yet.
    const auto fill = [&](int row, const QString& style, const QString& currency, const QString& account) {
        QStringList shown;
        // Opening a list on the last line adds a spare line below it.
        if (row == g.Rows() - 1 && g.setCurrentCell(row, 1)) g.requestList();
        for (const auto& [col, text] : {std::pair{1, style}, std::pair{2, currency}, std::pair{3, account}}) {
            if (g.TextMatrix(row, col) == text) continue;
            const QString p = type(g, row, col, text);
            if (!p.isEmpty()) shown << p;
        }
        return shown.join(QLatin1Char('|'));
    };
    // Leaving a line runs its checks; the prompts shown.
    const auto leave = [&](int to) {
        sink().clear();
        g.setCurrentCell(to, 1);
        return sink().prompts().join(QLatin1Char('|'));
    };
    // Sorted by Auto_ID, the lines come in the order they were stored. The style appears as its
    // code: 现金结算 is stored as 1.
    const auto rows = [&](const QString& side) {
        QStringList out;
        const RecordSet rs = db().query(QStringLiteral("SELECT cSettleStyle, cExch_Name, cCode FROM Ap_SStyleCode WHERE cFlag = ? "
                                                       "ORDER BY Auto_ID"),
                                        {side});
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.at(r, 0).toString() + u'/' + rs.at(r, 1).toString() + u'/' + rs.at(r, 2).toString();
        return out;
    };

    EXPECT_EQ(fill(1, QStringLiteral("现金结算"), QStringLiteral("人民币"), QStringLiteral("1001")), QString());
    EXPECT_EQ(leave(2), QString());
    EXPECT_EQ(rows(QStringLiteral("AR")), QStringList{QStringLiteral("1/人民币/1001")});
    // The new row's id is put into the hidden column, which ties the line to its row for later
    // changes.
    EXPECT_EQ(g.TextMatrix(1, 0), db().scalar(QStringLiteral("SELECT Auto_ID FROM Ap_SStyleCode")).toString());

    struct Step {
        const char* name;
        const char* style;
        const char* currency;
        const char* account;
        const char* atCell;   // shown when the account cell is left
        const char* atLine;   // shown when the line is left
        int stayCol;          // where the cursor stays when refused
    };
    // The first four are refused at the account cell, the other three when the line is left. A
    // duplicate sends the cursor to the style in column 1, a wrong currency to the account in
    // column 3.
    const Step steps[] = {
        {"an unknown account, at once", "现金结算", "美元", "9999", "科目9999不存在", "", 3},
        {"not a leaf", "现金结算", "美元", "1002", "科目应为末级科目", "", 3},
        {"controlled by receivables", "现金结算", "美元", "112201", "科目不应是应收受控科目", "", 3},
        {"controlled by payables", "现金结算", "美元", "220201", "科目不应是应付受控科目", "", 3},
        {"the same style and currency", "现金结算", "人民币", "1001", "", "结算方式+币种重复", 1},
        {"a local account in dollars", "现金结算", "美元", "100201", "", "科目币种不相同", 3},
        {"a dollar account in the local currency", "电汇", "人民币", "100202", "", "科目币种不相同", 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(fill(2, QString::fromUtf8(s.style), QString::fromUtf8(s.currency), QString::fromUtf8(s.account)),
                  QString::fromUtf8(s.atCell));
        // The cell's refusal ends the step: the edit is cancelled, which brings back the former
        // account, and stayCol is not looked at.
        if (*s.atCell) {
            g.CancelEdit();
            w.pendingEditValid = true;
            continue;
        }
        EXPECT_EQ(leave(3), QString::fromUtf8(s.atLine));
        EXPECT_EQ(g.Row(), 2);
        EXPECT_EQ(g.Col(), s.stayCol);
        EXPECT_FALSE(w.pendingEditValid);
        EXPECT_EQ(rows(QStringLiteral("AR")).size(), 1);
    }
    // The last step left 100202 in the cell, which fill would skip as already there. Emptied
    // directly, without an edit, the account is typed and checked anew.
    g.setTextMatrix(2, 3, QString());
    EXPECT_EQ(fill(2, QStringLiteral("电汇"), QStringLiteral("美元"), QStringLiteral("100202")), QString());
    EXPECT_EQ(leave(3), QString());
    EXPECT_TRUE(w.pendingEditValid);
    EXPECT_EQ(rows(QStringLiteral("AR")), (QStringList{QStringLiteral("1/人民币/1001"), QStringLiteral("3/美元/100202")}));

    // A stored line changed: its row is updated, no new one.
    EXPECT_EQ(type(g, 2, 3, QStringLiteral("100203")), QString());
    // 100203 does not fit a line in 美元. Changing the currency to 欧元 makes the pair match, and
    // leaving then updates the same row: the table still has two.
    EXPECT_EQ(leave(1), QStringLiteral("科目币种不相同"));
    EXPECT_EQ(type(g, 2, 2, QStringLiteral("欧元")), QString());
    EXPECT_EQ(leave(1), QString());
    EXPECT_EQ(rows(QStringLiteral("AR")), (QStringList{QStringLiteral("1/人民币/1001"), QStringLiteral("3/欧元/100203")}));

    // The same pair on the payables side is a line of its own.
    frmKmset& ap = open(QStringLiteral("AP"), kSettle);
    SuperGrid& pg = grid(kSettle);
    // The lines of receivables do not show on payables; the page starts again with the header and
    // a spare line.
    EXPECT_EQ(pg.Rows(), 2);
    pg.setCurrentCell(1, 1);
    pg.requestList();
    EXPECT_EQ(type(pg, 1, 1, QStringLiteral("现金结算")) + type(pg, 1, 2, QStringLiteral("人民币"))
                  + type(pg, 1, 3, QStringLiteral("1001")),
              QString());
    sink().clear();
    // The same style and currency are stored for AR already, yet no duplicate is reported: pairs
    // are compared within their own side.
    pg.setCurrentCell(2, 1);
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(rows(QStringLiteral("AP")), QStringList{QStringLiteral("1/人民币/1001")});
    Q_UNUSED(ap);
}

// A line that lacks a part cannot be left. The user either deletes it or goes back to the missing
// cell, and whether deletion needs the database depends on the line having a stored row.
TEST_F(AccountPagesTest, IncompleteLinesAskToBeDeletedAndTheDeleteCommandAsksFirst)
{
    // The doubled apostrophe is SQL for a single one, so the style is called O'Neil汇款. Its code 7
    // must still be found from that name when the line is stored.
    db().exec(QStringLiteral("INSERT INTO SettleStyle (cSSCode, cSSName, bSSEnd) VALUES ('7', 'O''Neil汇款', 1)"));
    db().exec(QStringLiteral("INSERT INTO Ap_SStyleCode (cSettleStyle, cExch_Name, cCode, cFlag) VALUES ('1', '人民币', '1001', 'AR')"));
    db().exec(QStringLiteral("INSERT INTO Ap_SStyleCode (cSettleStyle, cExch_Name, cCode, cFlag) VALUES ('ZZ', '人民币', '100201', 'AR')"));
    frmKmset& w = open(QStringLiteral("AR"), kSettle);
    SuperGrid& g = grid(kSettle);
    // The header, the two stored lines and the spare one.
    ASSERT_EQ(g.Rows(), 4);
    // A settlement style no longer in the archive shows no name.
    EXPECT_EQ(column(g, 1), (QStringList{QStringLiteral("现金结算"), QString(), QString()}));

    // A new line with a style named with an apostrophe is stored and found.
    g.setCurrentCell(3, 1);
    EXPECT_TRUE(g.requestList().contains(QStringLiteral("O'Neil汇款")));
    type(g, 3, 1, QStringLiteral("O'Neil汇款"));
    type(g, 3, 2, QStringLiteral("人民币"));
    sink().clear();
    // The reference of an account on a whole line commits it.
    auto refer = std::make_shared<ScriptedReferRunner>();
    this->g.gReferRunner = refer;
    g.setCurrentCell(3, 3);
    refer->choose(QStringLiteral("100201"), {0});
    g.clickButton();
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cCode FROM Ap_SStyleCode WHERE cSettleStyle = '7' AND cFlag = 'AR'")).toString(),
              QStringLiteral("100201"));
    EXPECT_EQ(g.Row(), 4);

    // A line without its account: No keeps it and goes to the empty cell.
    g.setCurrentCell(4, 1);
    g.requestList();
    type(g, 4, 1, QStringLiteral("电汇"));
    type(g, 4, 2, QStringLiteral("美元"));
    // Counted before both answers, to show that neither No nor Yes sends a statement for a line
    // that was not stored yet.
    const qint64 runs = db().statementCounts().runs;
    // The answer is planned before the move that asks the question. The clear after it drops the
    // messages shown so far and leaves the plan in place.
    sink().expect(QStringLiteral("科目不能为空，删除当前行吗"), mb::IdNo);
    sink().clear();
    // With No the move fails, and the cursor lands in column 3, where the account is missing.
    EXPECT_FALSE(g.setCurrentCell(1, 1));
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_FALSE(w.pendingEditValid);
    // Yes takes the unstored line out of the grid without a statement.
    sink().expect(QStringLiteral("科目不能为空，删除当前行吗"), mb::IdYes);
    g.setCurrentCell(1, 1);
    EXPECT_EQ(db().statementCounts().runs, runs);
    EXPECT_TRUE(w.pendingEditValid);
    // The line with 电汇 is gone; the spare line below it has moved up and ends the list.
    EXPECT_EQ(column(g, 1), (QStringList{QStringLiteral("现金结算"), QString(), QStringLiteral("O'Neil汇款"), QString()}));

    // A stored line without its style: Yes deletes its row.
    g.setCurrentCell(2, 1);
    sink().expect(QStringLiteral("结算方式不能为空，删除当前行吗"), mb::IdYes);
    g.setCurrentCell(1, 1);
    // This line had a row, the one with the unknown style ZZ, so Yes has to delete it from the
    // table as well as from the grid.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_SStyleCode WHERE cSettleStyle = 'ZZ'")).toInt(), 0);
    EXPECT_EQ(column(g, 1), (QStringList{QStringLiteral("现金结算"), QStringLiteral("O'Neil汇款"), QString()}));

    // Its row gone meanwhile: said, and the line stays.
    db().exec(QStringLiteral("DELETE FROM Ap_SStyleCode WHERE cSettleStyle = '1'"));
    // The text is emptied directly, so no cell check runs. The line now lacks its currency and
    // will ask when it is left, while its row no longer exists.
    g.setTextMatrix(1, 2, QString());
    g.setCurrentCell(1, 1);
    sink().expect(QStringLiteral("币种不能为空，删除当前行吗"), mb::IdYes);
    sink().clear();
    g.setCurrentCell(2, 1);
    // The question itself is among the messages too, so the list is searched and not compared as a
    // whole. A delete that hits no row must not take the line out of the grid.
    EXPECT_TRUE(sink().prompts().contains(QStringLiteral("数据库中无此记录")));
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("现金结算"));

    // The delete command asks, then deletes the stored row of the line.
    g.setTextMatrix(1, 2, QStringLiteral("人民币"));
    g.setCurrentCell(2, 1);
    sink().expect(QStringLiteral("确定删除当前记录吗"), mb::IdNo);
    w.Toolbar1_ButtonClick(QStringLiteral("delete"));
    // No keeps the stored row; the same command answered with Yes below removes it and the line.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_SStyleCode WHERE cSettleStyle = '7'")).toInt(), 1);
    sink().expect(QStringLiteral("确定删除当前记录吗"), mb::IdYes);
    w.Toolbar1_ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_SStyleCode WHERE cSettleStyle = '7'")).toInt(), 0);
    EXPECT_EQ(column(g, 1), (QStringList{QStringLiteral("现金结算"), QString()}));

    // Add goes to the spare line's style, editing.
    const int spare = g.Rows() - 1;
    w.Toolbar1_ButtonClick(QStringLiteral("add"));
    EXPECT_EQ(g.Row(), spare);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_TRUE(g.editing());
    // While a cell is edited, add and delete wait.
    EXPECT_FALSE(w.Toolbar1->findChild<QAction*>(QStringLiteral("add"))->isEnabled());
    g.CancelEdit();
    // Fails if a planned answer was not asked for, so a question that silently stopped appearing
    // is noticed.
    sink().verifyPlanUsed();
}

// A page already loaded is normally shown without reading it again, so the check for an empty
// archive has to stand apart from loading.
TEST_F(AccountPagesTest, TheSettlementStylesAreAskedForOnEverySelection)
{
    frmKmset& w = open(QStringLiteral("AR"), kSettle);
    ASSERT_EQ(w.activePage(), kSettle);
    // The document types clear no mark: the page stays loaded, and still
    // the styles are asked for when it is selected again.
    w.NodeClick(QStringLiteral("SetDj"));
    // Makes sure the case is the intended one: if the page were not loaded any more, the message
    // below could come from an ordinary first load.
    ASSERT_TRUE(w.page(kSettle)->loaded);
    db().exec(QStringLiteral("DELETE FROM SettleStyle"));
    sink().clear();
    w.NodeClick(kSettle);
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("请您先设置结算方式")});
    // The refusal does not clear the mark; the page still counts as loaded.
    EXPECT_TRUE(w.page(kSettle)->loaded);
}

// ------------------------------------------------------------ the three pages

// The demo company's accounts as a user sets them, page after page: by
// customer class, by inventory class, and settlement styles in the local
// currency and in dollars.
TEST_F(AccountPagesTest, TheDemoCompanysAccountsPageAfterPage)
{
    frmKmset& w = open(QStringLiteral("AR"), kControl, {{QStringLiteral("CtlKMRefer"), QStringLiteral("1")}});
    SuperGrid& cg = grid(kControl);
    // The accounts are stored for three classes; 03 gets the account in 美元, whose currency must be
    // stored with it.
    for (const auto& [item, col, text] : {std::tuple{"01", 2, "112201"}, std::tuple{"01", 4, "2203"},
                                          std::tuple{"02", 2, "112201"}, std::tuple{"03", 2, "112202"}})
        EXPECT_EQ(type(cg, rowOf(cg, QLatin1String(item)), col, QLatin1String(text)), QString());
    EXPECT_EQ(control(1, QStringLiteral("03"), QStringLiteral("AR")).value(1), QStringLiteral("美元"));
    // The cursor goes to an empty cell of the last edited line before the picture is taken.
    cg.setCurrentCell(rowOf(cg, QStringLiteral("03")), 4);
    picture(QStringLiteral("settings-control-accounts.png"));

    // The pages are switched inside one window here, unlike in the tests above, which open a
    // window for each page.
    ASSERT_TRUE(w.ClickNode(kProduct));
    SuperGrid& pg = grid(kProduct);
    // Three classes with three accounts each: nine cells, each written when its edit ends.
    for (const char* item : {"0201", "0202", "0203"})
        for (const auto& [col, text] : {std::pair{2, "6001"}, std::pair{3, "22210102"}, std::pair{4, "6051"}})
            EXPECT_EQ(type(pg, rowOf(pg, QLatin1String(item)), col, QLatin1String(text)), QString());
    EXPECT_EQ(product(1, QStringLiteral("0203"), QStringLiteral("AR")),
              (QStringList{QStringLiteral("6001"), QStringLiteral("22210102"), QStringLiteral("6051")}));
    picture(QStringLiteral("settings-product-accounts.png"));

    ASSERT_TRUE(w.ClickNode(kSettle));
    SuperGrid& sg = grid(kSettle);
    const QStringList lines[] = {{QStringLiteral("现金结算"), QStringLiteral("人民币"), QStringLiteral("1001")},
                                 {QStringLiteral("转账支票"), QStringLiteral("人民币"), QStringLiteral("100201")},
                                 {QStringLiteral("电汇"), QStringLiteral("美元"), QStringLiteral("100202")}};
    int row = 1;
    for (const QStringList& line : lines) {
        sg.setCurrentCell(row, 1);
        // Opening the list on the last line adds the spare line below, which the move at the end
        // of the loop needs as its target.
        sg.requestList();
        for (int col = 1; col <= 3; ++col) EXPECT_EQ(type(sg, row, col, line.at(col - 1)), QString());
        sink().clear();
        // Leaving the finished line stores it. Silence means it passed the checks for missing
        // parts, duplicates and currency.
        sg.setCurrentCell(++row, 1);
        EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    }
    // Each line becomes one text, in the order stored. The names typed are kept as codes: 转账支票 is
    // 202 and 电汇 is 3.
    EXPECT_EQ(codes(QStringLiteral("SELECT cSettleStyle || '/' || cExch_Name || '/' || cCode FROM Ap_SStyleCode "
                                   "WHERE cFlag = 'AR' ORDER BY Auto_ID")),
              (QStringList{QStringLiteral("1/人民币/1001"), QStringLiteral("202/人民币/100201"), QStringLiteral("3/美元/100202")}));
    picture(QStringLiteral("settings-settlement-style-accounts.png"));
}

}  // namespace
}  // namespace arap::test
