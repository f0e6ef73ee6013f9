// The archive editor as an accountant uses it on the demo company: add a
// customer, change its name, try a code that is taken, try to delete a
// customer a document names; and pictures of two archives.
#include "platform/db/Db.h"
#include "platform/print/PreviewDialog.h"
#include "platform/suite/DemoCompany.h"
#include "settings/windows/frmArchive.h"
#include "support/ModalScript.h"
#include "support/SessionFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QPrintPreviewWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace arap::test {
namespace {

// Runs the archive window against a demo company built anew for each test, drives it through its
// named actions and fields as an operator would, and compares what the window shows, what the sink
// recorded as prompts and what the tables hold. open() comes first in a test, because click, type,
// choose, listedCodes and picture all reach the window through m_window. Answers to expected
// questions are planned in the sink before the click that raises them.
class ArchiveEditorTest : public SessionFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because the demo data is written through the db() it provides.
        SessionFixture::SetUp();
        BuildDemoAccountData(db(), 2025);
    }
    void TearDown() override
    {
        // The window was built on db(), so it is destroyed before the base takes the session down.
        m_window.reset();
        SessionFixture::TearDown();
    }

    // Replaces the current window, so a reference from an earlier open() dangles once this
    // returns. The component must be one FindArchive knows, as the result is dereferenced at once.
    frmArchive& open(const char* component)
    {
        // The new window is fully built before the assignment destroys the old one; for a moment
        // both exist.
        m_window = std::make_unique<frmArchive>(db(), *FindArchive(QLatin1String(component)));
        m_window->show();
        // Lets the pending show and layout events run before a test looks at the window.
        QApplication::processEvents();
        return *m_window;
    }
    // trigger() runs the connected code before it returns, so the outcome can be checked on the
    // next line. A failed assertion leaves just this helper: the test is marked failed, but its
    // following lines still run.
    void click(const char* action)
    {
        QAction* a = m_window->findChild<QAction*>(QLatin1String(action));
        ASSERT_TRUE(a) << action;
        // Triggering a disabled action does nothing, so without this check a missing step would
        // surface later as a puzzling difference.
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }
    void type(const char* column, const QString& text)
    {
        auto* e = m_window->findChild<QLineEdit*>(QStringLiteral("txt") + QLatin1String(column));
        ASSERT_TRUE(e) << column;
        // setText also works on a read-only field, so the test has to check for itself that a user
        // could type here.
        ASSERT_FALSE(e->isReadOnly()) << column;
        e->setText(text);
    }
    // Selects by the code kept as item data, not by the visible text, so the wording of the
    // entries does not matter.
    void choose(const char* column, const QString& code)
    {
        auto* c = m_window->findChild<QComboBox*>(QStringLiteral("cbo") + QLatin1String(column));
        ASSERT_TRUE(c) << column;
        const int i = c->findData(code);
        // findData gives -1 for an unknown code, and setting that index would quietly empty the
        // box.
        ASSERT_GE(i, 0) << column << " " << code.toStdString();
        c->setCurrentIndex(i);
    }
    QString stored(const char* sql) { return db().scalar(QLatin1String(sql)).toString(); }
    // Reads column 0 of the grid, not the table in the database, so it tells whether the list was
    // refreshed after a save or delete.
    QStringList listedCodes()
    {
        QStringList out;
        auto* grid = m_window->findChild<QTableWidget*>(QStringLiteral("grdList"));
        for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, 0)->text();
        return out;
    }
    // Renders the window itself, not the screen, so other windows cannot cover it. The file goes
    // to ARAP_SCREENSHOT_DIR or, when that is unset or empty, to a folder under the temporary
    // directory.
    void picture(const QString& name)
    {
        QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("arap-screenshots"));
        QDir().mkpath(dir);
        const QImage img = m_window->grab().toImage();
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(QDir(dir).filePath(name), "PNG"));
    }

    std::unique_ptr<frmArchive> m_window;
};

// One continuous story: C031 is added, renamed and finally deleted, while C001 serves for the
// refusals. Each part relies on the state the one before it left.
TEST_F(ArchiveEditorTest, ANewUserAddsChangesAndTriesToDeleteACustomer)
{
    frmArchive& w = open("Customer.clsCustomer");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("客户档案"));
    EXPECT_EQ(w.recordCount(), 30);

    // Add a customer in a leaf class and district.
    click("tbAdd");
    EXPECT_EQ(w.mode(), frmArchive::Mode::Adding);
    type("cCusCode", QStringLiteral("C031"));
    type("cCusName", QStringLiteral("杭州西湖数控设备有限公司"));
    type("cCusAbbName", QStringLiteral("西湖数控"));
    choose("cCCCode", QStringLiteral("0101"));
    choose("cDCCode", QStringLiteral("0103"));
    type("iCusCreLine", QStringLiteral("500,000"));
    click("tbSave");
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.mode(), frmArchive::Mode::Browse);
    EXPECT_EQ(w.currentCode(), QStringLiteral("C031"));
    EXPECT_TRUE(listedCodes().contains(QStringLiteral("C031")));
    EXPECT_EQ(stored("SELECT cCCCode FROM Customer WHERE cCusCode = 'C031'"), QStringLiteral("0101"));
    // Amounts are stored as whole ten-thousandths: 500,000 typed with its separator becomes
    // 500,000 x 10,000 = 5,000,000,000.
    EXPECT_EQ(stored("SELECT iCusCreLine FROM Customer WHERE cCusCode = 'C031'"), QStringLiteral("5000000000"));

    // Change its name; the code stays as it is.
    click("tbModify");
    EXPECT_TRUE(w.findChild<QLineEdit*>(QStringLiteral("txtcCusCode"))->isReadOnly());
    type("cCusName", QStringLiteral("杭州西湖数控科技有限公司"));
    click("tbSave");
    EXPECT_TRUE(sink().shown().empty());
    EXPECT_EQ(stored("SELECT cCusName FROM Customer WHERE cCusCode = 'C031'"), QStringLiteral("杭州西湖数控科技有限公司"));

    // A code already taken is refused and the card stays open for a fix.
    click("tbAdd");
    type("cCusCode", QStringLiteral("C001"));
    type("cCusName", QStringLiteral("重复的客户"));
    type("cCusAbbName", QStringLiteral("重复"));
    click("tbSave");
    // An assertion that stops the test, because front() below needs an entry. The count of one
    // also relies on the two earlier saves having shown nothing.
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown().front().prompt, QStringLiteral("客户编码[C001]已存在！"));
    // The mask drops the other flag bits, so just the part that holds mb::Exclamation is compared.
    EXPECT_EQ(sink().shown().front().flags & 0x70, mb::Exclamation);
    EXPECT_EQ(w.mode(), frmArchive::Mode::Adding);
    click("tbCancel");
    // The refused card carried another name for C001; the old name shows that the save did not
    // overwrite the existing row.
    EXPECT_EQ(stored("SELECT cCusName FROM Customer WHERE cCusCode = 'C001'"),
              QStringLiteral("上海东方机电设备有限公司"));
    sink().clear();

    // A customer a receivable document names cannot be deleted.
    db().exec(QStringLiteral("INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, iAmount) "
                             "VALUES ('ARR00000001', 'AR', 'R0', '0000000001', '2025-03-05', 'C001', 1000000)"));
    ASSERT_TRUE(w.selectCode(QStringLiteral("C001")));
    sink().expect(QStringLiteral("确实要删除[C001 上海东方机电设备有限公司]吗？"), mb::IdYes);
    click("tbDelete");
    // The confirmation comes first and is answered yes; the refusal follows it, hence the last
    // prompt.
    EXPECT_EQ(sink().prompts().last(), QStringLiteral("客户编码[C001]已被应收单使用，不能删除！"));
    EXPECT_TRUE(listedCodes().contains(QStringLiteral("C001")));

    // The new one, named by nothing, goes; "No" first keeps it.
    ASSERT_TRUE(w.selectCode(QStringLiteral("C031")));
    sink().expect(QStringLiteral("确实要删除[C031"), mb::IdNo);
    click("tbDelete");
    EXPECT_TRUE(listedCodes().contains(QStringLiteral("C031")));
    sink().expect(QStringLiteral("确实要删除[C031"), mb::IdYes);
    click("tbDelete");
    EXPECT_FALSE(listedCodes().contains(QStringLiteral("C031")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Customer WHERE cCusCode = 'C031'")).toInt(), 0);
}

// The same quit is tried twice: answering no keeps the window open, answering yes closes it and
// drops the typed department.
TEST_F(ArchiveEditorTest, LeavingWhileEditingAsksFirst)
{
    frmArchive& w = open("Depart.IDepart");
    click("tbAdd");
    type("cDepCode", QStringLiteral("09"));
    sink().expect(QStringLiteral("当前记录尚未保存"), mb::IdNo);
    click("tbQuit");
    EXPECT_TRUE(w.isVisible());
    sink().expect(QStringLiteral("当前记录尚未保存"), mb::IdYes);
    click("tbQuit");
    // Quitting hides the window but m_window still owns it, so w may be read here.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Department WHERE cDepCode = '09'")).toInt(), 0);
}

// Scheme 2-2 means two levels of two digits: 08 is a first-level code, 0801 lies below it, and 9
// fits neither level.
TEST_F(ArchiveEditorTest, DepartmentsFollowTheCodingSchemeAndTheirParents)
{
    frmArchive& w = open("Depart.IDepart");
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblScheme"))->text(), QStringLiteral("编码规则：2-2"));
    const auto add = [&](const QString& code, const QString& name) {
        // Cleared first, so the prompts returned belong to this attempt alone.
        sink().clear();
        click("tbAdd");
        type("cDepCode", code);
        type("cDepName", name);
        click("tbSave");
        // A refused save leaves the card in adding mode; cancelling brings the window back to
        // browsing for the next attempt.
        if (w.mode() != frmArchive::Mode::Browse) click("tbCancel");
        return sink().prompts();
    };
    const auto leaf = [&](const char* code) {
        return db().scalar(QStringLiteral("SELECT bDepEnd FROM Department WHERE cDepCode = ?"), {QLatin1String(code)}).toInt();
    };
    EXPECT_EQ(add(QStringLiteral("9"), QStringLiteral("x")), QStringList{QStringLiteral("部门编码[9]不符合编码规则[2-2]！")});
    // The general office has a person of its own: no department below it.
    EXPECT_EQ(add(QStringLiteral("0105"), QStringLiteral("审计部")),
              QStringList{QStringLiteral("上级编码[01]已被职员档案使用，不能增加下级！")});
    EXPECT_EQ(add(QStringLiteral("08"), QStringLiteral("质量部")), QStringList());
    EXPECT_EQ(leaf("08"), 1);
    EXPECT_EQ(add(QStringLiteral("0801"), QStringLiteral("检验科")), QStringList());
    // bDepEnd marks a department with none below it, so saving 0801 must also update the row of
    // its parent 08.
    EXPECT_EQ(leaf("08"), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT iDepGrade FROM Department WHERE cDepCode = '0801'")).toInt(), 2);
    ASSERT_TRUE(w.selectCode(QStringLiteral("0801")));
    sink().clear();
    sink().expect(QStringLiteral("确实要删除[0801"), mb::IdYes);
    click("tbDelete");
    // With its one child gone, 08 becomes a leaf again.
    EXPECT_EQ(leaf("08"), 1);
}

TEST_F(ArchiveEditorTest, CurrencyRatesAreEditedWithTheCurrency)
{
    frmArchive& w = open("WbSet.clsWbSet");
    ASSERT_TRUE(w.selectCode(QStringLiteral("美元")));
    auto* rates = w.findChild<QTableWidget*>(QStringLiteral("grdRates"));
    ASSERT_TRUE(rates);
    // A rate is already there, so the edit below replaces a value and does not fill an empty cell.
    EXPECT_FALSE(rates->item(2, 1)->text().isEmpty());
    click("tbModify");
    rates->item(2, 1)->setText(QStringLiteral("7.1234"));
    click("tbSave");
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();
    // Grid rows count from 0 and cdate from 1: row 2 is stored under cdate '3'.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT nflat FROM exch WHERE cexch_name = '美元' AND iType = 2 "
                                                "AND cdate = '3'"))
                         .toDouble(),
                     7.1234);
    // The daily rates survive the save untouched.
    EXPECT_GT(db().scalar(QStringLiteral("SELECT count(*) FROM exch WHERE cexch_name = '美元' AND iType = 1")).toInt(),
              300);
}

TEST_F(ArchiveEditorTest, PicturesOfTheCustomerAndAccountArchives)
{
    frmArchive& customers = open("Customer.clsCustomer");
    customers.resize(1180, 640);
    ASSERT_TRUE(customers.selectCode(QStringLiteral("C003")));
    QApplication::processEvents();
    picture(QStringLiteral("archive-customers.png"));

    // From here on the customers reference is dead, as open() has replaced that window.
    frmArchive& accounts = open("KmSet.clsKMSet");
    accounts.resize(1100, 640);
    ASSERT_TRUE(accounts.selectCode(QStringLiteral("1122")));
    QApplication::processEvents();
    picture(QStringLiteral("archive-accounts.png"));
}

// Finds the column by its caption and the row by the code in column 0, so tests do not depend on
// the column order. Returns null when either is missing.
QTableWidgetItem* listCell(frmArchive& w, const QString& code, const QString& caption)
{
    auto* grid = w.findChild<QTableWidget*>(QStringLiteral("grdList"));
    int col = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c)->text() == caption) col = c;
    // An unknown caption leaves col at -1, and the loop then does not start.
    for (int r = 0; r < grid->rowCount() && col >= 0; ++r)
        if (grid->item(r, 0)->text() == code) return grid->item(r, col);
    return nullptr;
}

TEST_F(ArchiveEditorTest, NumbersShowRightAlignedWithTheirDecimalsAndSeparators)
{
    frmArchive& customers = open("Customer.clsCustomer");
    QTableWidgetItem* credit = listCell(customers, QStringLiteral("C001"), QStringLiteral("信用额度"));
    ASSERT_TRUE(credit);
    // The stored 20,000,000,000 ten-thousandths, shown as 2,000,000 with two decimals.
    EXPECT_EQ(credit->text(), QStringLiteral("2,000,000.00"));
    EXPECT_TRUE(credit->textAlignment() & Qt::AlignRight);
    ASSERT_TRUE(customers.selectCode(QStringLiteral("C001")));
    auto* card = customers.findChild<QLineEdit*>(QStringLiteral("txtiCusCreLine"));
    EXPECT_EQ(card->text(), QStringLiteral("2,000,000.00"));
    EXPECT_TRUE(card->alignment() & Qt::AlignRight);
    // The text as shown saves back unchanged.
    click("tbModify");
    click("tbSave");
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();
    // Saving has to read the separators and decimals back; misreading 2,000,000.00 would change
    // this figure.
    EXPECT_EQ(stored("SELECT iCusCreLine FROM Customer WHERE cCusCode = 'C001'"), QStringLiteral("20000000000"));
    // The last column keeps its width instead of taking the rest.
    EXPECT_FALSE(customers.findChild<QTableWidget*>(QStringLiteral("grdList"))->horizontalHeader()->stretchLastSection());

    // Rates carry the currency's own decimals.
    frmArchive& currencies = open("WbSet.clsWbSet");
    ASSERT_TRUE(currencies.selectCode(QStringLiteral("美元")));
    auto* rates = currencies.findChild<QTableWidget*>(QStringLiteral("grdRates"));
    EXPECT_EQ(rates->item(0, 1)->text(), QStringLiteral("7.1000"));
    EXPECT_TRUE(rates->item(0, 1)->textAlignment() & Qt::AlignRight);
}

TEST_F(ArchiveEditorTest, TheFindBoxMovesToTheNextRowHoldingTheText)
{
    frmArchive& w = open("Customer.clsCustomer");
    auto* find = w.findChild<QLineEdit*>(QStringLiteral("txtFind"));
    ASSERT_TRUE(find);
    ASSERT_TRUE(w.selectCode(QStringLiteral("C001")));
    // "上海" is in several names: each Enter goes one further, then round.
    find->setText(QStringLiteral("上海"));
    QStringList found;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(find, Qt::Key_Return);
        found << w.currentCode();
    }
    // C001 also has the text in its name, so landing on C002 shows that the search starts after
    // the current row.
    EXPECT_EQ(found.at(0), QStringLiteral("C002"));
    EXPECT_NE(found.at(1), found.at(0));
    // The codes have equal length, so comparing them as text follows their numeric order.
    EXPECT_GT(found.at(1), found.at(0));
    find->setText(QStringLiteral("苏州精机"));
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(w.currentCode(), QStringLiteral("C003"));
    if (!qEnvironmentVariable("ARAP_SCREENSHOT_DIR").isEmpty()) {
        w.resize(1180, 640);
        QApplication::processEvents();
        picture(QStringLiteral("archive-find.png"));
    }
    EXPECT_TRUE(sink().shown().empty());
    find->setText(QStringLiteral("不存在的单位"));
    sink().expect(QStringLiteral("没有找到含有[不存在的单位]的记录。"), mb::IdOk);
    QTest::keyClick(find, Qt::Key_Return);
    // A search without a hit leaves the current row where it was.
    EXPECT_EQ(w.currentCode(), QStringLiteral("C003"));
}

TEST_F(ArchiveEditorTest, SizeAndColumnWidthsAreRememberedPerOperator)
{
    g.userId = QStringLiteral("demo");
    {
        frmArchive& w = open("Depart.IDepart");
        w.resize(900, 610);
        w.findChild<QTableWidget*>(QStringLiteral("grdList"))->setColumnWidth(1, 333);
        // Quits before the next open(), which builds the new window before destroying the old: a
        // layout written at destruction would come too late to be read.
        click("tbQuit");
    }
    frmArchive& again = open("Depart.IDepart");
    EXPECT_EQ(again.size(), QSize(900, 610));
    EXPECT_EQ(again.findChild<QTableWidget*>(QStringLiteral("grdList"))->columnWidth(1), 333);
    // Quits while demo is still the operator, so this window's layout cannot be saved under the
    // next one.
    click("tbQuit");
    // Another operator starts from the window's own layout.
    g.userId = QStringLiteral("boss");
    frmArchive& other = open("Depart.IDepart");
    EXPECT_NE(other.findChild<QTableWidget*>(QStringLiteral("grdList"))->columnWidth(1), 333);
}

TEST_F(ArchiveEditorTest, TheListPrintsPreviewsAndGoesOutThroughTheGridPrinting)
{
    open("Customer.clsCustomer");
    QTemporaryDir out;
    const QString csv = out.filePath(QStringLiteral("customers.csv"));
    test::ModalScript modal;
    // Planned before the click, because the dialog is modal and click() does not return until it
    // has closed.
    modal.expect(QStringLiteral("dlgOutput"), [csv](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(csv);
        return int(QDialog::Accepted);
    });
    click("tbOutput");
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so the CRLF line ends are still there to split
    // on; skipping empty parts drops the piece after the last one.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 31);  // the header and thirty customers
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("客户编码"))) << lines.at(0).toStdString();
    // The list shows 2,000,000.00, but the export leaves out the thousands separators, since a
    // comma also divides the fields.
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral(",2000000.00,"))) << lines.at(1).toStdString();

    int pages = 0;
    bool printOffered = false;
    // Capturing by reference works because the handler runs inside the click below, while pages
    // and printOffered are alive.
    modal.expect(QStringLiteral("frmPrintPreview"), [&](QDialog& d) {
        auto* preview = static_cast<print::PreviewDialog&>(d).previewWidget();
        // Generates the pages now, so that the count does not depend on the preview having been
        // painted.
        preview->updatePreview();
        pages = preview->pageCount();
        const QAction* print = d.findChild<QAction*>(QStringLiteral("Print"));
        printOffered = print && print->text() == QStringLiteral("打印");
        return int(QDialog::Accepted);
    });
    click("tbPreview");
    EXPECT_GE(pages, 1);
    EXPECT_TRUE(printOffered);
    // Fails the test if a planned dialog did not appear.
    modal.verifyPlanUsed();
}

}  // namespace
}  // namespace arap::test
