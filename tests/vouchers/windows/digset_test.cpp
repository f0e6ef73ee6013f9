// The summary settings window on both sides: its tree and the node a type
// opens on, the grid and its label, marks and order changed with the tool
// bar and saved, what a saved choice makes of the next summary, a node
// switch dropping changes and a failed save keeping the stored order.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Messages.h"
#include "shell/windows/WindowRegistry.h"
#include "support/SessionFixture.h"
#include "vouchers/EntryLookups.h"
#include "vouchers/windows/frmDigset.h"

#include <QDir>
#include <algorithm>
#include <QLabel>
#include <QTableWidget>
#include <QTreeWidget>

namespace arap::test {
namespace {

// Opens the settings window on a chosen side and type and compares what it shows with what is
// stored. The helpers fall into two groups: grid and rowOf read the open window, so open must come
// first, while summaryItems and stored go to the database and see only saved changes. Sessions
// made here share one write counter, which lets a test prove that nothing was written or make a
// chosen write fail.
class DigsetTest : public SessionFixture {
protected:
    Session session(Side side) const
    {
        Session s;
        s.db = g.gDb.Conn;
        s.side = side;
        s.messages = g.messageSink;
        // The hook counts writes and throws when the count reaches failAt; zero turns the failure
        // off. It captures the fixture, and the counter is mutable because session is const.
        s.beforeWrite = [this](const QString&) {
            ++writes;
            if (failAt > 0 && writes == failAt) throw Error(-1, QStringLiteral("db"), QStringLiteral("磁盘已满"));
        };
        return s;
    }
    frmDigset& open(Side side, const QString& type)
    {
        w = std::make_unique<frmDigset>(session(side));
        // The type has to be set before Start, which picks the opening node from it. The returned
        // reference holds until the next open, which replaces the window.
        w->cZdType = type;
        w->Start();
        return *w;
    }
    QStringList grid() const
    {
        QStringList out;
        // A marked row gets a star after its caption, so one list comparison covers both order and
        // marks.
        for (const DigestItem& i : w->rows()) out << i.caption + (i.selected ? "*" : "");
        return out;
    }
    int rowOf(const QString& caption) const
    {
        for (int r = 0; r < w->Grid->rowCount(); ++r)
            if (w->Grid->item(r, 0)->text() == caption) return r;
        // The result is -1 when no row has the caption; with equal captions the first row wins.
        return -1;
    }
    QStringList summaryItems(Side side, const QString& type) const
    {
        // Reads the selected items in the order the summary uses them, by item name and not by
        // caption.
        const RecordSet r = GetDigSet(session(side), type);
        QStringList out;
        for (int i = 0; i < r.recordCount(); ++i) out << r.at(i, 0).toString();
        return out;
    }
    QString stored(const char* flag, int type) const
    {
        // Sorted by item and not by Id, so a changed order shows up as a different Id within an
        // entry, in the form item:bSelect:Id.
        const RecordSet r = db().query("SELECT cItem, bSelect, Id FROM Ap_DigSet WHERE cFlag = ? AND iZdType = ? ORDER BY cItem",
                                       {QString::fromLatin1(flag), type});
        QStringList out;
        for (int i = 0; i < r.recordCount(); ++i)
            out << QStringLiteral("%1:%2:%3").arg(r.at(i, 0).toString(), r.at(i, 1).toString(), r.at(i, 2).toString());
        return out.join(',');
    }
    void screenshot(const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        w->show();
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QLatin1String(name))));
    }
    Db& db() const { return *g.gDb.Conn; }

    std::unique_ptr<frmDigset> w;
    // Counts over the whole test, across all the windows it opens, and is not reset by open.
    mutable int writes = 0;
    int failAt = 0;
};

TEST_F(DigsetTest, TreeAndTheNodeEachTypeOpensOn)
{
    open(Side::AR, "SA");
    EXPECT_EQ(w->nodeKeys(), (QStringList{"z", "fpsz", "yssz", "htjsdsz", "jsdsz", "hxsz", "zzsz", "bzsz", "pjsz", "xjsz",
                                          "sysz", "hzsz"}));
    EXPECT_EQ(w->windowTitle(), "摘要设置");
    EXPECT_EQ(w->property("HelpContextID").toLongLong(), 34007002);
    EXPECT_TRUE(w->TreeView1->topLevelItem(0)->isExpanded());
    EXPECT_EQ(w->TreeView1->topLevelItem(0)->child(1)->text(0), "应收单制单");

    struct Case {
        Side side;
        const char* type;
        const char* node;
    };
    // Most types have a node of their own. HZ has one only on the AR side, so on AP it falls back
    // to the root "z", as do JT and an empty type.
    const std::vector<Case> cases{
        {Side::AR, "SA", "fpsz"},   {Side::AP, "PU", "fpsz"}, {Side::AR, "AR", "yssz"}, {Side::AP, "AP", "yssz"},
        {Side::AR, "HT", "htjsdsz"}, {Side::AR, "RP", "jsdsz"}, {Side::AR, "HX", "hxsz"}, {Side::AP, "PJ", "pjsz"},
        {Side::AR, "SY", "sysz"},   {Side::AR, "ZZ", "zzsz"}, {Side::AR, "BZ", "bzsz"}, {Side::AP, "XJ", "xjsz"},
        {Side::AR, "HZ", "hzsz"},   {Side::AP, "HZ", "z"},    {Side::AR, "JT", "z"},    {Side::AR, "", "z"},
    };
    for (const Case& c : cases) {
        open(c.side, c.type);
        EXPECT_EQ(w->selectedNode(), c.node) << c.type;
    }

    open(Side::AP, "AP");
    EXPECT_FALSE(w->nodeKeys().contains("hzsz"));
    EXPECT_EQ(w->property("HelpContextID").toLongLong(), 35006002);
    EXPECT_EQ(w->Label1->text(), "应付单制单：摘要-单据类型-单据号-供应商简称");
}

TEST_F(DigsetTest, RootShowsNothingAndSavesNothing)
{
    const QString before = stored("AR", 8);
    open(Side::AR, "JT");
    EXPECT_EQ(w->selectedNode(), "z");
    EXPECT_EQ(w->Grid->rowCount(), 0);
    EXPECT_EQ(w->Label1->text(), "凭证摘要设置：");
    // The root has no rows, so each of these buttons must cope with an empty grid, and Save must
    // neither write nor show a message.
    for (const char* key : {"AllSelect", "Up", "Down", "Save"}) w->Toolbar1_ButtonClick(key);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(stored("AR", 8), before);
    EXPECT_TRUE(sink().shown().empty());
}

TEST_F(DigsetTest, GridMarksOrderAndLabel)
{
    open(Side::AR, "SA");
    EXPECT_EQ(w->Grid->horizontalHeaderItem(0)->text(), "设置内容");
    EXPECT_EQ(w->Grid->horizontalHeaderItem(1)->text(), "选中");
    EXPECT_EQ(w->Grid->rowCount(), 33);
    EXPECT_EQ(grid().mid(0, 5), (QStringList{"摘要*", "单据类型*", "单据号*", "客户简称*", "单据日期"}));
    EXPECT_EQ(w->Grid->item(0, 1)->text(), "Y");
    // The label is the node's name and then the captions of the marked rows, in grid order, joined
    // with hyphens. The four starred rows above give its four parts.
    EXPECT_EQ(w->Label1->text(), "发票制单：摘要-单据类型-单据号-客户简称");
    screenshot("digest-settings.png");

    // A double click toggles the mark; the label follows.
    w->Grid_DblClick(0);
    // The row is looked up by caption because its position is not fixed in the test. Its caption
    // joins the label at the end, since the row lies below the other marked ones.
    w->Grid_DblClick(rowOf("客户名称"));
    EXPECT_EQ(w->Label1->text(), "发票制单：单据类型-单据号-客户简称-客户名称");
    w->Grid_DblClick(rowOf("客户名称"));
    EXPECT_EQ(w->Label1->text(), "发票制单：单据类型-单据号-客户简称");

    // Up and down carry the current row; nothing moves past the ends.
    w->Grid->setCurrentCell(0, 0);
    w->Toolbar1_ButtonClick("Up");
    EXPECT_EQ(grid().first(), "摘要");
    // The first two rows change places and the current row goes along to 1, so pressing Down again
    // would carry the same item on. The label stays as it was because the moved row is no longer
    // marked.
    w->Toolbar1_ButtonClick("Down");
    EXPECT_EQ(grid().mid(0, 2), (QStringList{"单据类型*", "摘要"}));
    EXPECT_EQ(w->Grid->currentRow(), 1);
    EXPECT_EQ(w->Label1->text(), "发票制单：单据类型-单据号-客户简称");
    const int last = w->Grid->rowCount() - 1;
    w->Grid->setCurrentCell(last, 0);
    const QStringList before = grid();
    w->Toolbar1_ButtonClick("Down");
    EXPECT_EQ(grid(), before);

    w->Toolbar1_ButtonClick("AllSelect");
    const auto all = w->rows();
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](const DigestItem& i) { return i.selected; }));
    w->Toolbar1_ButtonClick("AllCancel");
    EXPECT_EQ(w->Label1->text(), "发票制单：");
    // Marks and moves live only in the window until Save, so the counter is still zero after all
    // the steps above.
    EXPECT_EQ(writes, 0) << "nothing stored before 保存";
}

TEST_F(DigsetTest, SavedChoiceMakesTheNextSummary)
{
    clsFL e;
    e.coutbillsign = QStringLiteral("26");
    e.coutid = QStringLiteral("0000000007");
    e.cProcStyle = QStringLiteral("26");
    e.ccus_id = QStringLiteral("C001");
    e.doutdate = QDate(2025, 3, 10);
    e.cDigest = QStringLiteral("销售");
    // Captures the entry by reference, so later changes to it count. The settings and lookups are
    // read anew on each call, which is what lets it see a choice saved in between.
    auto summary = [&](Side side) {
        const Session s = session(side);
        EntryLookups lookups(s);
        DigestReads reads(lookups);
        return MakeDigest(e, GetDigSet(s, side == Side::AR ? "SA" : "PU"), reads);
    };
    // Four items are selected by default, but the summary has three parts: the customer's short
    // name adds nothing for this entry, and no separator is left for it. Parts are joined with
    // underscores here, not with the label's hyphens.
    EXPECT_EQ(summary(Side::AR), "销售_专用发票_0000000007");

    // The date moved to the top and marked leads; the other side keeps its own.
    open(Side::AR, "SA");
    // Each Up moves the row and the current cell by one, so the loop ends with the date in row 0,
    // where the double click marks it.
    w->Grid->setCurrentCell(rowOf("单据日期"), 0);
    while (w->Grid->currentRow() > 0) w->Toolbar1_ButtonClick("Up");
    w->Grid_DblClick(0);
    w->Toolbar1_ButtonClick("Save");
    EXPECT_TRUE(sink().shown().empty());
    // Save numbers the rows from 1 in grid order, marked or not: the date at the top gets 1, and
    // the highest Id equals the 33 rows of the grid.
    EXPECT_EQ(db().scalar("SELECT Id FROM Ap_DigSet WHERE cFlag = 'AR' AND iZdType = 0 AND cId = 'doutdate'").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT MAX(Id) FROM Ap_DigSet WHERE cFlag = 'AR' AND iZdType = 0").toInt(), 33);
    EXPECT_EQ(summaryItems(Side::AR, "SA"), (QStringList{"doutdate", "cdigest", "coutbillsign", "coutid", "cCusAbbName"}));
    EXPECT_EQ(summary(Side::AR), "2025.03.10_销售_专用发票_0000000007");
    EXPECT_EQ(summaryItems(Side::AP, "PU"), (QStringList{"cdigest", "coutbillsign", "coutid", "cVenAbbName"}));

    // Every mark cleared: the business code's name.
    open(Side::AP, "PU");
    w->Toolbar1_ButtonClick("AllCancel");
    w->Toolbar1_ButtonClick("Save");
    // With no row selected the summary is made from cProcStyle alone; the entry's cDigest is still
    // filled but no longer appears.
    EXPECT_TRUE(summaryItems(Side::AP, "PU").isEmpty());
    e.cProcStyle = QStringLiteral("01");
    EXPECT_EQ(summary(Side::AP), "专用发票");
}

TEST_F(DigsetTest, NodeSwitchDropsChanges)
{
    const QString before = stored("AR", 1);
    open(Side::AR, "AR");
    const QStringList shown = grid();
    // Changes both the marks and the order, so that coming back to the node proves that neither
    // kind of change survives the switch.
    w->Toolbar1_ButtonClick("AllCancel");
    w->Grid->setCurrentCell(3, 0);
    w->Toolbar1_ButtonClick("Up");
    w->NodeClick("hxsz");
    EXPECT_EQ(w->Label1->text(), "核销制单：摘要-单据类型-单据号-客户简称");
    w->NodeClick("yssz");
    EXPECT_EQ(grid(), shown);
    EXPECT_TRUE(sink().shown().empty()) << "no question";
    EXPECT_EQ(stored("AR", 1), before);
    EXPECT_EQ(writes, 0);
}

TEST_F(DigsetTest, FailedSaveKeepsTheStoredOrder)
{
    const QString before = stored("AP", 9);
    open(Side::AP, "RP");
    // Order and marks are both changed, so the save has something of each to write and, on
    // failure, to undo.
    w->Grid->setCurrentCell(rowOf("票据号"), 0);
    w->Toolbar1_ButtonClick("Up");
    w->Toolbar1_ButtonClick("AllSelect");
    // The fifth write throws, part of the way through the save. Comparing with the earlier
    // snapshot then shows that the writes before it did not stay.
    failAt = 5;
    w->Toolbar1_ButtonClick("Save");
    ASSERT_EQ(sink().shown().size(), 1u);
    // The error's own text is put between the brackets, and the failure is reported in one
    // critical message, not thrown on to the caller.
    EXPECT_EQ(sink().shown()[0].prompt, "摘要设置保存失败，原因为[磁盘已满]");
    EXPECT_EQ(sink().shown()[0].flags, mb::Critical);
    EXPECT_EQ(stored("AP", 9), before) << "the rows written before the failure are undone";
    EXPECT_EQ(w->rows().front().caption, "摘要") << "the grid keeps what was shown";
    // rowOf searches the table widget while rows gives the window's own list; the same index must
    // lead to the same item in both.
    EXPECT_EQ(w->rows()[size_t(rowOf("票据号"))].caption, "票据号");
    const auto shown = w->rows();
    // The unsaved marks stay in the window after the failure, although the database has gone back
    // to the old ones.
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](const DigestItem& i) { return i.selected; }));
}

TEST_F(DigsetTest, RegisteredByName)
{
    // A registry of the test's own starts without the window, so the name can only come from the
    // call below.
    WindowRegistry registry;
    RegisterDigsetWindow(registry);
    EXPECT_TRUE(registry.has("frmDigset"));
}

}  // namespace
}  // namespace arap::test
