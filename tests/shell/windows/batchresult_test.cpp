// The batch result windows: the counts of a batch, the failure list by
// kind, and the remote import's counts read from its exchange file.
#include "platform/db/Db.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"
#include "support/ModalScript.h"
#include "support/SessionFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace arap {
namespace {

// Runs the two result windows under a planned modal script. A test prepares frmNoImport, hands it
// to frmRmtMsg where counts are wanted, and reads labels and buttons by object name inside the
// handler, while the window is up.
class BatchResultTest : public test::SessionFixture {
protected:
    // The result of findChild is used unchecked, so the name must be the object name of a label in
    // the dialog; a null would crash the test here.
    static QString label(QDialog& d, const char* name) { return d.findChild<QLabel*>(QLatin1String(name))->text(); }
    static QPushButton* button(QDialog& d, const char* name) { return d.findChild<QPushButton*>(QLatin1String(name)); }
    // Takes the heading row too, so a list with two failures gives three entries. Cells are joined
    // by tabs, the same form in which addItem receives them.
    static QStringList rowsOf(GridSheet& grid)
    {
        QStringList rows;
        for (int r = 0; r < grid.rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid.cols(); ++c) cells << grid.text(r, c);
            rows << cells.join(QLatin1Char('\t'));
        }
        return rows;
    }
    QTemporaryDir dir;
};

TEST_F(BatchResultTest, EachKindOpensWithItsCaptionAndColumns)
{
    struct Case {
        QString side;
        int kind;
        QString caption;
        int columns;
        int fixedCols;
        // These are the columns to look at; headings, widths and aligns run parallel to this list
        // and must be at least as long. Columns not named here are not checked.
        QList<int> checkCols;
        QStringList headings;
        QList<int> widths;
        QList<int> aligns;
    } cases[] = {
        {QStringLiteral("AR"), 0, QStringLiteral("导入不成功单据"), 18, 0, {0, 4, 8, 9, 10, 17},
         {QStringLiteral("导入不成功原因"), QStringLiteral("客户"), QStringLiteral("汇率"), QStringLiteral("原币金额"),
          QStringLiteral("本币金额"), QStringLiteral("备注")},
         {2000, 1600, 1200, 1400, 1400, 1000}, {0, 0, 1, 1, 1, 0}},
        {QStringLiteral("AP"), 0, QStringLiteral("导入不成功单据"), 18, 0, {4}, {QStringLiteral("供应商")}, {1600}, {0}},
        {QStringLiteral("AR"), 1, QStringLiteral("审核不成功单据"), 3, 0, {0, 1, 2},
         {QStringLiteral("单据类型"), QStringLiteral("单据编号"), QStringLiteral("审核不成功原因")}, {1500, 1200, 5000}, {0, 0, 0}},
        {QStringLiteral("AR"), 2, QStringLiteral("弃审不成功单据"), 3, 0, {2}, {QStringLiteral("弃审不成功原因")}, {5000}, {0}},
        {QStringLiteral("AR"), 3, QStringLiteral("转账信息"), 3, 0, {0, 2},
         {QStringLiteral("单位编码"), QStringLiteral("转账成功金额或转账不成功原因")}, {1500, 5000}, {0, 0}},
        {QStringLiteral("AP"), 4, QStringLiteral("单据审核报告"), 9, 1, {0, 1, 3, 4, 6, 7, 8},
         {QString(), QStringLiteral("单据类型"), QStringLiteral("供应商编号"), QStringLiteral("供应商名称"), QStringLiteral("汇率"),
          QStringLiteral("原币金额"), QStringLiteral("本币金额")},
         {400, -1, 1200, 3200, 1500, 1600, 1600}, {0, 0, 0, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side.toStdString() + " kind " + std::to_string(c.kind));
        // Kind 0 depends on the side: column 4 is headed 客户 for AR and 供应商 for AP. Side and kind
        // are therefore both set before the grid is asked for.
        g.sysId = c.side;
        frmNoImport list;
        list.iType = c.kind;
        GridSheet& grid = list.ZORVGrid1();
        EXPECT_EQ(list.windowTitle(), c.caption);
        EXPECT_EQ(grid.cols(), c.columns);
        EXPECT_EQ(grid.rows(), 1);
        EXPECT_EQ(grid.fixedCols(), c.fixedCols);
        for (int i = 0; i < c.checkCols.size(); ++i) {
            const int col = c.checkCols.at(i);
            EXPECT_EQ(grid.text(0, col), c.headings.at(i)) << col;
            EXPECT_EQ(grid.colWidth(col), c.widths.at(i)) << col;
            EXPECT_EQ(grid.colAlignment(col), c.aligns.at(i)) << col;
        }
    }
}

TEST_F(BatchResultTest, ABatchWithoutFailuresLeavesTheListClosed)
{
    frmNoImport failures;
    failures.iType = 1;
    failures.ZORVGrid1();
    frmRmtMsg msg(failures);
    msg.iType = 1;
    // Five selected and no failure rows must give five successes: the expected success count is
    // the selection less the rows under the heading.
    msg.g_iSelectedCount = 5;
    test::ModalScript modal;
    // The handler runs while Show is waiting, so it has to be planned before Show is called;
    // returning from it ends the modal run.
    modal.expect(QStringLiteral("frmRmtMsg"), [](QDialog& d) {
        EXPECT_EQ(label(d, "lblSelected"), QStringLiteral("本次审核选中单据[5]张"));
        EXPECT_EQ(label(d, "lblSuccess"), QStringLiteral("本次审核成功单据[5]张"));
        EXPECT_EQ(label(d, "lblFailed"), QStringLiteral("本次审核未成功单据[0]张"));
        EXPECT_FALSE(button(d, "cmdFailed")->isEnabled());
        EXPECT_TRUE(button(d, "cmdOK")->isDefault());
        EXPECT_EQ(button(d, "cmdOK")->text(), QStringLiteral("确 认"));
        return int(QDialog::Accepted);
    });
    msg.Show();
    EXPECT_EQ(msg.windowTitle(), QStringLiteral("提示"));
    EXPECT_EQ(msg.property("helpContextId").toInt(), 34012001);
}

TEST_F(BatchResultTest, TheFailureListHidesAndShowsTheSameRowsAgain)
{
    frmNoImport failures;
    failures.iType = 2;
    failures.ZORVGrid1().addItem(QStringLiteral("其他应收单\t0000000003\t单据已制单，不能弃审"));
    failures.ZORVGrid1().addItem(QStringLiteral("其他应收单\t0000000007\t单据已核销，不能弃审"));
    const QStringList expected = rowsOf(failures.ZORVGrid1());
    // The heading and two failures. Without this check the comparisons below could pass on an
    // empty list.
    ASSERT_EQ(expected.size(), 3);

    frmRmtMsg msg(failures);
    msg.iType = 2;
    msg.g_iSelectedCount = 6;
    test::ModalScript modal;
    modal.expect(QStringLiteral("frmRmtMsg"), [&](QDialog& d) {
        EXPECT_EQ(label(d, "lblSelected"), QStringLiteral("本次弃审选中单据[6]张"));
        EXPECT_EQ(label(d, "lblSuccess"), QStringLiteral("本次弃审成功单据[4]张"));
        EXPECT_EQ(label(d, "lblFailed"), QStringLiteral("本次弃审未成功单据[2]张"));
        EXPECT_TRUE(button(d, "cmdFailed")->isEnabled());
        // Each round plans the list window just before the click that opens it, because the click
        // does not return until the nested modal run is over. The second round proves that closing
        // the list in between only hid it and kept its rows.
        for (int round = 0; round < 2; ++round) {
            modal.expect(QStringLiteral("frmNoImport"), [&](QDialog& list) {
                auto& l = static_cast<frmNoImport&>(list);
                EXPECT_EQ(l.windowTitle(), QStringLiteral("弃审不成功单据"));
                EXPECT_EQ(rowsOf(l.ZORVGrid1()), expected);
                list.close();  // from the window's control menu
                return int(QDialog::Rejected);
            });
            button(d, "cmdFailed")->click();
        }
        // The click sets the dialog's own result, which the handler passes on and Show must give
        // back as Accepted.
        button(d, "cmdOK")->click();
        return d.result();
    });
    EXPECT_EQ(msg.Show(), int(QDialog::Accepted));
    EXPECT_EQ(modal.seen(), (QStringList{QStringLiteral("frmRmtMsg"), QStringLiteral("frmNoImport"), QStringLiteral("frmNoImport")}));
    // Confirming the counts closes the list with it.
    EXPECT_FALSE(failures.isLoaded());
}

TEST_F(BatchResultTest, AListClosedOutsideABatchForgetsItsRows)
{
    frmNoImport report;
    report.iType = 3;
    // The grid is asked for once before the caption and a heading are changed, so that the
    // defaults of kind 3 come first and the changed texts are the ones that must survive Show.
    report.ZORVGrid1();
    report.setWindowTitle(QStringLiteral("自动核销报告"));
    report.ZORVGrid1().setText(0, 2, QStringLiteral("核销金额"));
    report.ZORVGrid1().addItem(QStringLiteral("C001\t北京华联商厦\t1,000.00"));
    test::ModalScript modal;
    modal.expect(QStringLiteral("frmNoImport"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("自动核销报告"));
        EXPECT_EQ(static_cast<frmNoImport&>(d).ZORVGrid1().text(0, 2), QStringLiteral("核销金额"));
        d.close();
        return int(QDialog::Rejected);
    });
    report.Show();
    EXPECT_FALSE(report.isLoaded());
    // The grid asked for after the close has its headings only, unlike the list of a running
    // batch, which keeps its rows between openings.
    EXPECT_EQ(report.ZORVGrid1().rows(), 1);

    frmNoImport audit;
    audit.iType = 4;
    // Kind 4 must open maximized. The state is read inside the handler, while the window is up.
    modal.expect(QStringLiteral("frmNoImport"), [](QDialog& d) {
        EXPECT_TRUE(d.windowState() & Qt::WindowMaximized);
        return int(QDialog::Accepted);
    });
    audit.Show();
}

// Adds a real SQLite file with five bills that cover the import states: never tried, imported and
// refused.
class ExchangeFileTest : public BatchResultTest {
protected:
    QString exchangeFile()
    {
        // The file lies in the fixture's temporary directory and is removed with it. The database
        // handle is local to this method, so it is gone before the caller gives the path to the
        // window.
        const QString path = dir.filePath(QStringLiteral("received.db"));
        auto db = Db::open(QStringLiteral("sqlite:") + path);
        db->exec(QStringLiteral(
            "CREATE TABLE Ap_CloseBill (iid INTEGER, cVouchType TEXT, cVouchID TEXT, dVouchDate TEXT, cDwName TEXT, "
            "cSSName TEXT, cCode TEXT, cexch_name TEXT, iExchRate DOUBLE PRECISION, iAmount BIGINT, iAmount_f BIGINT, "
            "cBankAccount TEXT, cNoteNo TEXT, cItemName TEXT, csItemCode TEXT, cDepName TEXT, cPersonName TEXT, "
            "cOperator TEXT, cDigest TEXT, iImported INTEGER, cMsg TEXT)"));
        struct Bill {
            int iid;
            QString type;
            // Null means never tried, 1 imported and 0 refused; a plain int could not hold the
            // first of these.
            QVariant imported;
            QVariant code, itemCode;
            // Counted in ten-thousandths: 123456000 is 12,345.60 and -5000 is -0.50.
            qint64 amount;
            QString msg;
        };
        // The two refused bills differ in type, sign and account, so the rows listed cover a
        // negative amount and a missing account code as well.
        const Bill bills[] = {
            {1, QStringLiteral("48"), QVariant(), QStringLiteral("1122"), QStringLiteral("01"), 10000, QString()},
            {2, QStringLiteral("48"), 1, QStringLiteral("1122"), QVariant(), 20000, QStringLiteral("追加")},
            {3, QStringLiteral("49"), 1, QVariant(), QVariant(), 30000, QStringLiteral("覆盖")},
            {4, QStringLiteral("48"), 0, QStringLiteral("1122"), QStringLiteral("01"), 123456000, QStringLiteral("客户不存在")},
            {5, QStringLiteral("49"), 0, QVariant(), QStringLiteral("02"), -5000, QStringLiteral("单据已审核")},
        };
        // The local amount is stored as seven times the foreign one while the rate says 7.1. Bill
        // 4 must therefore list the stored 86,419.20 and not 87,653.76 worked out from the rate.
        // The date puts the id after a fixed 0, so ids have to stay between 1 and 9.
        for (const Bill& b : bills)
            db->insertRow(QStringLiteral("Ap_CloseBill"),
                          {{QStringLiteral("iid"), b.iid},
                           {QStringLiteral("cVouchType"), b.type},
                           {QStringLiteral("cVouchID"), QStringLiteral("SK%1").arg(b.iid)},
                           {QStringLiteral("dVouchDate"), QStringLiteral("2024-03-0%1").arg(b.iid)},
                           {QStringLiteral("cDwName"), QStringLiteral("北京华联商厦")},
                           {QStringLiteral("cSSName"), QStringLiteral("电汇")},
                           {QStringLiteral("cCode"), b.code},
                           {QStringLiteral("cexch_name"), QStringLiteral("美元")},
                           {QStringLiteral("iExchRate"), 7.1},
                           {QStringLiteral("iAmount"), Money::fromUnits(b.amount * 7)},
                           {QStringLiteral("iAmount_f"), Money::fromUnits(b.amount)},
                           {QStringLiteral("cBankAccount"), kNull},
                           {QStringLiteral("cNoteNo"), QStringLiteral("N%1").arg(b.iid)},
                           {QStringLiteral("cItemName"), QStringLiteral("华东项目")},
                           {QStringLiteral("csItemCode"), b.itemCode},
                           {QStringLiteral("cDepName"), QStringLiteral("销售部")},
                           {QStringLiteral("cPersonName"), QStringLiteral("张伟")},
                           {QStringLiteral("cOperator"), QStringLiteral("李娜")},
                           {QStringLiteral("cDigest"), QStringLiteral("货款")},
                           {QStringLiteral("iImported"), b.imported},
                           {QStringLiteral("cMsg"), b.msg}});
        return path;
    }
};

TEST_F(ExchangeFileTest, RemoteImportCountsTheFileAndListsItsRefusedBills)
{
    frmNoImport failures;
    frmRmtMsg msg(failures);
    // Kind 0 gets a file name and no selected count, so the numbers must come from the file. The
    // test leaves the kind of the failure list alone, yet that list must open with the import
    // caption.
    msg.iType = 0;
    msg.cDBName = exchangeFile();
    test::ModalScript modal;
    QStringList listed;
    modal.expect(QStringLiteral("frmRmtMsg"), [&](QDialog& d) {
        // The bill never tried counts in none of the numbers.
        EXPECT_EQ(label(d, "lblSelected"), QStringLiteral("本次导入选中单据[4]张"));
        EXPECT_EQ(label(d, "lblSuccess"), QStringLiteral("本次导入成功单据[2]张"));
        EXPECT_EQ(label(d, "lblFailed"), QStringLiteral("本次导入未成功单据[2]张"));
        modal.expect(QStringLiteral("frmNoImport"), [&](QDialog& list) {
            auto& l = static_cast<frmNoImport&>(list);
            EXPECT_EQ(l.windowTitle(), QStringLiteral("导入不成功单据"));
            // The heading row is dropped so that only refused bills remain. The rows are copied
            // out because they are compared after both windows have closed.
            listed = rowsOf(l.ZORVGrid1()).mid(1);
            return int(QDialog::Rejected);
        });
        button(d, "cmdFailed")->click();
        button(d, "cmdOK")->click();
        return d.result();
    });
    msg.Show();
    // Types 48 and 49 read as 收款单 and 付款单, the rate is written with eight decimals, and the empty
    // cell after the local amount is the null bank account.
    EXPECT_EQ(listed,
              (QStringList{QStringLiteral("客户不存在\t收款单\tSK4\t2024-03-04\t北京华联商厦\t电汇\t1122\t美元\t7.10000000\t"
                                          "12,345.60\t86,419.20\t\tN4\t华东项目\t销售部\t张伟\t李娜\t货款"),
                           // no account: the item stays empty although the bill names one
                           QStringLiteral("单据已审核\t付款单\tSK5\t2024-03-05\t北京华联商厦\t电汇\t\t美元\t7.10000000\t"
                                          "-0.50\t-3.50\t\tN5\t\t销售部\t张伟\t李娜\t货款")}));
}

TEST_F(ExchangeFileTest, AMissingExchangeFileIsReported)
{
    frmNoImport failures;
    frmRmtMsg msg(failures);
    msg.iType = 0;
    // The directory exists and the file does not, so the missing file alone can cause the message.
    msg.cDBName = dir.filePath(QStringLiteral("gone.db"));
    test::ModalScript modal;
    modal.expect(QStringLiteral("frmRmtMsg"), [](QDialog& d) {
        EXPECT_FALSE(button(d, "cmdFailed")->isEnabled());
        return int(QDialog::Accepted);
    });
    msg.Show();
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("找不到导入文件")));
    // SQLite by default creates a database when it opens a path that is not there, so this proves
    // that showing the counts left no empty file behind.
    EXPECT_FALSE(QFile::exists(msg.cDBName));
}

}  // namespace
}  // namespace arap
