// The document-type page of the settings window on both sides: the lines
// it lists, own types added, renamed and deleted by typing and with the
// tool bar, each change followed by the numbering rules, and the refusals.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "settings/DocumentTypes.h"
#include "shell/LoginSession.h"
#include "settings/windows/frmKmset.h"
#include "shell/windows/Forms.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "support/HostileInputs.h"
#include "support/LoginFixture.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QToolBar>

namespace arap::test {
namespace {

class DocTypesTest : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        g.modalRunner = std::make_shared<ScriptedModal>();
    }
    void TearDown() override
    {
        if (frmKmset* w = window()) {
            w->pendingEditValid = true;
            delete w;
        }
        delete m_main.data();
        sink().verifyPlanUsed();
        LoginFixture::TearDown();
    }
    frmKmset* window() { return qobject_cast<frmKmset*>(FindForm(QStringLiteral("frmKmset"))); }

    // The page of a user with every settings right; sales / purchasing in
    // use from the start of the year when asked.
    SuperGrid& open(const QString& side, bool systemInUse = false)
    {
        db().exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cName IN ('dSAStartDate', 'dPUStartDate')"),
                  {systemInUse ? QStringLiteral("2025-01-01") : QString()});
        loginAs(QStringLiteral("u%1").arg(++m_users), QStringLiteral("刘洋"), {side + QStringLiteral("10101")}, side);
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterSettingsWindow(*g.gWindows);
        if (!m_main) {
            m_main = new frmMain;
            g.gMainForm = m_main.data();
        }
        delete window();
        OpenWindow({QStringLiteral("frmKmset")});
        frmKmset* w = window();
        EXPECT_TRUE(w);
        w->NodeClick(QStringLiteral("SetDj"));
        EXPECT_EQ(w->activePage(), QStringLiteral("SetDj")) << sink().prompts().join('|').toStdString();
        sink().clear();
        return w->page(QStringLiteral("SetDj"))->grid->grid();
    }
    static QStringList lines(const SuperGrid& grid, int from = 1)
    {
        QStringList out;
        for (int r = from; r < grid.Rows(); ++r)
            out << QStringList{grid.TextMatrix(r, 0), grid.TextMatrix(r, 1), grid.TextMatrix(r, 2)}.join(QLatin1Char('|'));
        return out;
    }
    static int rowOf(const SuperGrid& grid, const QString& code)
    {
        for (int r = 1; r < grid.Rows(); ++r)
            if (grid.TextMatrix(r, 0) == code) return r;
        return -1;
    }
    // Types the name into the line and presses Enter; what was shown.
    QStringList type(SuperGrid& grid, int row, const QString& text)
    {
        sink().clear();
        grid.setCurrentCell(row, 2);
        if (grid.StartEdit()) {
            grid.setEditText(text);
            grid.keyAction(Qt::Key_Return);
        }
        return sink().prompts();
    }
    QStringList stored(const QString& letter)
    {
        QStringList out;
        for (RecordSet rs = db().query(QStringLiteral("SELECT t.cTypeCode, t.cTypeName, n.CardName FROM Ap_VouchType t "
                                                      "LEFT JOIN arap_NumberRule n ON n.CardNumber = t.cTypeCode "
                                                      "WHERE t.cTypeClass = '2' AND t.cFlag = ? ORDER BY t.cTypeCode"),
                                       {letter});
             !rs.eof(); rs.moveNext())
            out << QStringList{rs.field(0).toString(), rs.field(1).toString(), rs.field(2).toString()}.join(QLatin1Char('|'));
        return out;
    }
    int rules(const QString& code)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM arap_NumberRule WHERE CardNumber = ?"), {code}).toInt();
    }
    void tool(const char* key) { window()->Toolbar1_ButtonClick(QLatin1String(key)); }
    bool enabled(const char* key) { return window()->Toolbar1->findChild<QAction*>(QLatin1String(key))->isEnabled(); }

    QPointer<frmMain> m_main;

private:
    int m_users = 0;
};

TEST_F(DocTypesTest, TheListShowsTheInvoiceTypesOfTheSystemsInUseAndTheOwnTypes)
{
    struct Case {
        const char* side;
        bool inUse;
        QStringList lines;
    };
    const Case cases[] = {
        {"AR", false, {"26|发票|专用发票", "27|发票|普通发票", "R0|应收单|应收单", "||"}},
        {"AR", true, {"26|发票|专用发票", "27|发票|普通发票", "28|发票|销售调拨单", "29|发票|销售日报", "R0|应收单|应收单", "||"}},
        {"AP", false,
         {"01|发票|专用发票", "02|发票|普通发票", "11|发票|委外专用发票", "12|发票|委外普通发票", "13|发票|委外运费发票",
          "P0|应付单|应付单", "||"}},
        {"AP", true,
         {"01|发票|专用发票", "02|发票|普通发票", "03|发票|运费发票", "04|发票|废旧物资收购凭证", "05|发票|农副产品收购凭证",
          "06|发票|其他收据", "11|发票|委外专用发票", "12|发票|委外普通发票", "13|发票|委外运费发票", "P0|应付单|应付单", "||"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.side).arg(c.inUse).toStdString());
        SuperGrid& grid = open(QLatin1String(c.side), c.inUse);
        EXPECT_EQ(lines(grid), c.lines);
        EXPECT_EQ(grid.colwidth(0), 0);
        EXPECT_EQ(grid.Row(), grid.Rows() - 1);
        EXPECT_EQ(grid.Col(), 2);
        // Invoice lines and the built-in type are read only and not deleted.
        for (int row : {1, grid.Rows() - 2}) {
            grid.setCurrentCell(row, 2);
            EXPECT_FALSE(grid.StartEdit());
            EXPECT_FALSE(enabled("delete"));
            tool("delete");
            EXPECT_EQ(lines(grid), c.lines);
        }
        EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    }
}

TEST_F(DocTypesTest, OwnTypesTakeTheFirstFreeCodeAndTheNumberingFollowsEveryChange)
{
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        const QString l = side.right(1);
        SuperGrid& grid = open(side);
        for (const char* name : {"运输单", "代收单", "罚款单"}) {
            EXPECT_TRUE(type(grid, grid.Rows() - 1, QString::fromUtf8(name)).isEmpty());
            EXPECT_TRUE(window()->pendingEditValid);
        }
        EXPECT_EQ(stored(l).mid(1), (QStringList{l + "1|运输单|运输单", l + "2|代收单|代收单", l + "3|罚款单|罚款单"}));
        EXPECT_EQ(lines(grid).last(), QStringLiteral("||"));

        // The tool bar's add on a stored line goes to the spare line: R4.
        grid.setCurrentCell(rowOf(grid, l + "1"), 2);
        tool("add");
        EXPECT_TRUE(grid.editing());
        EXPECT_EQ(grid.Row(), grid.Rows() - 1);
        grid.setEditText(QStringLiteral("押金单"));
        grid.keyAction(Qt::Key_Return);
        EXPECT_EQ(grid.TextMatrix(rowOf(grid, l + "4"), 2), QStringLiteral("押金单"));

        // Renamed: the rule's name follows; an unchanged name is taken again.
        EXPECT_TRUE(type(grid, rowOf(grid, l + "1"), QStringLiteral("运费单")).isEmpty());
        EXPECT_TRUE(type(grid, rowOf(grid, l + "1"), QStringLiteral("运费单")).isEmpty());
        EXPECT_EQ(stored(l).at(1), l + "1|运费单|运费单");

        // Deleted with the tool bar: the rule goes, and the code is free again.
        grid.setCurrentCell(rowOf(grid, l + "2"), 2);
        sink().expect(QStringLiteral("确定删除当前记录吗"), 6);
        tool("delete");
        EXPECT_EQ(rowOf(grid, l + "2"), -1);
        EXPECT_EQ(rules(l + "2"), 0);
        EXPECT_TRUE(type(grid, grid.Rows() - 1, QStringLiteral("保证金单")).isEmpty());
        EXPECT_EQ(grid.TextMatrix(rowOf(grid, l + "2"), 2), QStringLiteral("保证金单"));
        EXPECT_EQ(rules(l + "2"), 1);

        // An emptied name asks to delete the type.
        sink().expect(QStringLiteral("类别名称不能为空，删除此行吗"), 6);
        type(grid, rowOf(grid, l + "3"), QString());
        EXPECT_EQ(rowOf(grid, l + "3"), -1);
        EXPECT_EQ(rules(l + "3"), 0);
        EXPECT_EQ(stored(l).size(), 4);
    }
}

// A name is at most the column's 20 bytes (a Chinese character counts two)
// and holds no control character, at the cell and at the service alike;
// what passes is stored as typed.
TEST_F(DocTypesTest, NamesBeyondTheColumnOrWithControlCharactersAreNeverStored)
{
    SuperGrid& grid = open(QStringLiteral("AR"));
    const QStringList before = stored(QStringLiteral("R"));
    const QString tooLong = QStringLiteral("类别名称不能超过20个字节（汉字算两个）。");
    const QString control = QStringLiteral("类别名称不能含有控制字符。");
    struct Case {
        QString typed;
        QString refusal;
    };
    const Case cases[] = {
        {QString(10000, QLatin1Char('x')), tooLong},
        {QStringLiteral("一二三四五六七八九十a"), tooLong},
        {QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), control},
        {QStringLiteral("ab\ncd"), control},
        {QStringLiteral("ab\tcd"), control},
    };
    Session s = SessionOf(g);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.left(30).toStdString());
        // The cell cuts what is typed to the column; the service, which
        // other callers reach too, refuses it.
        if (c.refusal == control) {
            EXPECT_EQ(type(grid, grid.Rows() - 1, c.typed), QStringList{c.refusal});
            EXPECT_FALSE(window()->pendingEditValid);
            grid.CancelEdit();
            window()->pendingEditValid = true;
        }
        try {
            AddOwnDocType(s, c.typed);
            ADD_FAILURE() << "stored";
        } catch (const Error& e) {
            EXPECT_EQ(e.description(), c.refusal);
        }
        EXPECT_EQ(stored(QStringLiteral("R")), before);
    }
    // Twenty bytes exactly, and quotes, are names like any other.
    for (const QString& name : {QStringLiteral("一二三四五六七八九十"), QStringLiteral("O'Brien\"x\" --")}) {
        EXPECT_TRUE(type(grid, grid.Rows() - 1, name).isEmpty());
        EXPECT_TRUE(stored(QStringLiteral("R")).join(QLatin1Char(' ')).contains(name));
    }
    const QString code = stored(QStringLiteral("R")).last().section(QLatin1Char('|'), 0, 0);
    EXPECT_THROW(RenameOwnDocType(s, code, QString(21, QLatin1Char('y'))), Error);
    EXPECT_EQ(stored(QStringLiteral("R")).last().section(QLatin1Char('|'), 1, 1), QStringLiteral("O'Brien\"x\" --"));
}

// The hostile list as names: each is stored as typed (without its outer
// blanks), or refused with nothing stored; blank names, NUL, control
// characters and what passes the column's bytes never reach it.
TEST_F(DocTypesTest, HostileNamesAreStoredAsTypedOrRefused)
{
    open(QStringLiteral("AR"));
    const Session s = SessionOf(g);
    const QStringList refused{QStringLiteral("statement injection"), QStringLiteral("NUL inside"),
                              QStringLiteral("tab and newline"), QStringLiteral("ten thousand characters"),
                              QStringLiteral("only spaces")};
    for (const HostileValue& v : HostileTexts()) {
        SCOPED_TRACE(v.label);
        const QStringList before = stored(QStringLiteral("R"));
        QString code;
        try {
            code = AddOwnDocType(s, v.text);
        } catch (const Error& e) {
            EXPECT_TRUE(refused.contains(QLatin1String(v.label))) << e.description().toStdString();
            EXPECT_EQ(stored(QStringLiteral("R")), before);
            continue;
        }
        EXPECT_FALSE(refused.contains(QLatin1String(v.label)));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode = ?"), {code}).toString(),
                  v.text.trimmed());
        DeleteOwnDocType(s, code, v.text);
        EXPECT_EQ(stored(QStringLiteral("R")), before);
    }
    // The injections were data: the table they name is still there.
    EXPECT_NO_THROW(db().scalar(QStringLiteral("SELECT count(*) FROM code")));
}

TEST_F(DocTypesTest, NamesTakenTenTypesAndTypesInUseAreRefused)
{
    SuperGrid& grid = open(QStringLiteral("AR"));
    struct Case {
        const char* name;
        const char* typed;
    };
    const Case taken[] = {{"an invoice type", "专用发票"}, {"the built-in type", "应收单"}, {"an existing code", "R0"},
                          {"a processing of the side", "计提坏账"}};
    for (const Case& c : taken) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(type(grid, grid.Rows() - 1, QString::fromUtf8(c.typed)), QStringList{QStringLiteral("单据类型名称重复")});
        EXPECT_TRUE(grid.editing());
        EXPECT_FALSE(window()->pendingEditValid);
        grid.CancelEdit();
    }
    window()->pendingEditValid = true;
    EXPECT_TRUE(type(grid, grid.Rows() - 1, QStringLiteral("一类")).isEmpty());
    EXPECT_EQ(type(grid, grid.Rows() - 1, QStringLiteral("一类")), QStringList{QStringLiteral("单据类型名称重复")});
    grid.CancelEdit();
    window()->pendingEditValid = true;

    // A type used by a document, and the advance-expense type.
    db().exec(QStringLiteral("INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode) "
                             "VALUES ('L1', 'AR', 'R1', '1', '2025-01-20', 'C1')"));
    grid.setCurrentCell(rowOf(grid, QStringLiteral("R1")), 2);
    sink().clear();
    tool("delete");
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("此单据类型已使用，不能删除")});
    EXPECT_NE(rowOf(grid, QStringLiteral("R1")), -1);
    EXPECT_TRUE(type(grid, grid.Rows() - 1, QStringLiteral("二类")).isEmpty());
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = 'R2' WHERE cSysID = 'AR' AND cName = 'ExpenseType'"));
    sink().clear();
    grid.setCurrentCell(rowOf(grid, QStringLiteral("R2")), 2);
    tool("delete");
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("此单据类型已被设置为代垫费用单，不能删除")});
    // Emptying its name: refused the same way, the edit undone.
    sink().expect(QStringLiteral("类别名称不能为空"), 6);
    type(grid, rowOf(grid, QStringLiteral("R2")), QString());
    EXPECT_EQ(grid.TextMatrix(rowOf(grid, QStringLiteral("R2")), 2), QStringLiteral("二类"));
    EXPECT_TRUE(window()->pendingEditValid);

    // Up to ten own types: then no spare line, and add refuses.
    for (int i = 3; i <= 9; ++i)
        EXPECT_TRUE(type(grid, grid.Rows() - 1, QStringLiteral("类型%1").arg(i)).isEmpty()) << i;
    EXPECT_NE(rowOf(grid, QStringLiteral("R9")), -1);
    EXPECT_EQ(lines(grid).last(), QStringLiteral("R9|应收单|类型9"));
    sink().clear();
    tool("add");
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("至多设置9种类型")});
    EXPECT_FALSE(grid.editing());
    // Read again: ten own types, no spare line.
    ASSERT_TRUE(window()->ClickNode(QStringLiteral("SetAlarm")));
    window()->page(QStringLiteral("SetDj"))->loaded = false;
    ASSERT_TRUE(window()->ClickNode(QStringLiteral("SetDj")));
    EXPECT_EQ(lines(grid).last(), QStringLiteral("R9|应收单|类型9"));
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        window()->resize(900, 620);
        window()->show();
        QApplication::processEvents();
        EXPECT_TRUE(window()->grab().toImage().save(QDir(dir).filePath(QStringLiteral("settings-document-types.png")), "PNG"));
    }
}

}  // namespace
}  // namespace arap::test
