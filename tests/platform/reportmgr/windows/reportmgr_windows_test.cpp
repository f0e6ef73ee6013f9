// The report manager's windows: the filter dialog (ranges, options, code
// and date references, values kept per report within the login, cancel)
// and the report window (joined headers, hidden columns, empty zeros,
// actions and drill-down, filtering again, output, reopening).
#include "../RptKit.h"

#include "platform/db/Db.h"
#include "platform/print/PrintControl.h"
#include "platform/reportmgr/RptDefinitions.h"
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/reportmgr/windows/RptListFilter.h"
#include "platform/reportmgr/windows/RptReportForm.h"
#include "platform/ui/DateRef.h"
#include "shell/windows/RptPrinting.h"
#include "support/ModalScript.h"
#include "support/ScriptedRefer.h"
#include "support/SessionFixture.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTextLayout>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// The module's reference for the item "cItem".
class ItemRefer : public RptRefInterface {
public:
    // Answers the same code for whatever item is asked and notes the item's name, so a test can
    // tell which lines used the module's reference.
    bool RefInterface(const QString& itemName, QString& result, QString& message) override
    {
        asked << itemName;
        result = QStringLiteral("XM01");
        message.clear();
        return true;
    }
    QStringList asked;
};

class RptWindowsTest : public SessionFixture {
protected:
    void SetUp() override
    {
        // Comes first: the base class prepares the globals and the database that everything below
        // uses.
        SessionFixture::SetUp();
        // Builds the session anew at each call, so the desk works with whatever connection and
        // message sink the globals hold at that moment.
        desk = std::make_unique<RptDesk>([this] {
            Session s;
            s.db = g.gDb.Conn;
            s.operatorId = QStringLiteral("demo");
            s.messages = g.messageSink;
            return s;
        });
        RptManager& m = desk->manager();
        m.sources().add(QStringLiteral("test.partners"), [this] { return source; });
        m.setCallBack(callBack);
        m.setDataLibrary(library);
        desk->setReferRunner(refer);
        desk->setPrinter(PrintReportTable);
        // The same three codes that PartnerSource computes, so a code in the report is also a
        // customer of the database.
        db().exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid) VALUES "
                                 "('A01', '甲公司', '甲', 1), ('A02', '乙公司', '乙', 2), ('A03', '丙公司', '丙', 3)"));
        // The tests' own reports stand in for the module's shipped ones.
        for (const char* t : {"RPT_FltDEF", "RPT_FldDEF", "RPT_GlbDEF"}) db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Needs the source registered above, since saving checks the definition against the
        // manager's sources.
        rptdefs::Save(db(), PartnerReport(kBalance), m.sources());
    }
    void TearDown() override
    {
        // The desk goes before the base class takes the session down, because its session function
        // reads the globals.
        desk.reset();
        SessionFixture::TearDown();
    }

    // The connection starts out empty and the module's reference is passed along, so the item
    // "cItem" has something to ask.
    bool open(const QString& name)
    {
        QString op = QStringLiteral("demo");
        std::shared_ptr<Db> conn;
        return desk->manager().OpenReport(name, QStringLiteral("AR"), QString(), op, conn, {}, {}, itemRefer);
    }

    // Writes a picture of the window as PNG into the directory named by the environment variable,
    // or into a folder under the system's temporary directory. A failed ASSERT in here leaves only
    // this helper; the calling test goes on.
    static void picture(QWidget& w, const QString& name)
    {
        QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("arap-screenshots"));
        QDir().mkpath(dir);
        const QImage img = w.grab().toImage();
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(QDir(dir).filePath(name), "PNG"));
    }

    // Only for ends that exist: endEdit() gives null for the second end of an item that is no
    // range, and this reads through the pointer.
    static QString text(RptListFilter& d, const char* item, int end) { return d.endEdit(QString::fromUtf8(item), end)->text(); }

    const QString kBalance = QStringLiteral("应收余额表");
    std::unique_ptr<RptDesk> desk;
    std::shared_ptr<PartnerSource> source = std::make_shared<PartnerSource>();
    std::shared_ptr<RecordingCallBack> callBack = std::make_shared<RecordingCallBack>();
    std::shared_ptr<TestLibrary> library = std::make_shared<TestLibrary>();
    std::shared_ptr<ScriptedReferRunner> refer = std::make_shared<ScriptedReferRunner>();
    std::shared_ptr<ItemRefer> itemRefer = std::make_shared<ItemRefer>();
};

TEST_F(RptWindowsTest, TheDialogEditsEveryKindAndKeepsItsValuesWhenTheModuleRefuses)
{
    callBack->initPartner = QStringLiteral("A01");
    callBack->refuseTimes = 1;
    refer->choose(QStringLiteral("A03"));
    ModalScript modal;
    // The calendar opens from inside the filter dialog, so its answer has to be planned before
    // open() starts the outer one.
    modal.expect(QStringLiteral("DateRef"), [](QDialog& d) {
        static_cast<DateRef&>(d).calendar()->setSelectedDate(QDate(2026, 4, 30));
        d.accept();
        return d.result();
    });
    modal.expect(QStringLiteral("ListFilter"), [&](QDialog& dialog) {
        auto& d = static_cast<RptListFilter&>(dialog);
        d.show();
        // One line per item: ranges with both ends, the module's default in place.
        EXPECT_EQ(text(d, "cDwCode", 1), QStringLiteral("A01"));
        EXPECT_NE(d.endEdit(QStringLiteral("cDwCode"), 2), nullptr);
        // "me" is defined without a range, so it has no second field.
        EXPECT_EQ(d.endEdit(QStringLiteral("me"), 2), nullptr);
        EXPECT_NE(d.endEdit(QStringLiteral("dDate"), 2), nullptr);
        QComboBox* mode = d.optionBox(QStringLiteral("showmode"));
        // ADD_FAILURE with a return, because an ASSERT returns nothing and does not compile in a
        // lambda that returns the dialog's result.
        if (!mode) {
            ADD_FAILURE() << "no option box";
            return int(QDialog::Rejected);
        }
        // The definition's two options and one entry more.
        EXPECT_EQ(mode->count(), 3);
        mode->setCurrentText(QStringLiteral("汇总"));
        // F2 on a code opens the customer reference; the calendar fills a date;
        // the module's own reference fills its item.
        QLineEdit* to = d.endEdit(QStringLiteral("cDwCode"), 2);
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        // Sent directly and handled before the call returns, so the chosen code can be checked on
        // the next line.
        QCoreApplication::sendEvent(to, &f2);
        EXPECT_EQ(to->text(), QStringLiteral("A03"));
        d.refer(QStringLiteral("dDate"), 2);
        EXPECT_EQ(text(d, "dDate", 2), QStringLiteral("2026-04-30"));
        d.endEdit(QStringLiteral("dDate"), 1)->setText(QStringLiteral("2026-01-01"));
        d.refer(QStringLiteral("cItem"), 1);
        EXPECT_EQ(text(d, "cItem", 1), QStringLiteral("XM01"));
        d.endEdit(QStringLiteral("me"), 1)->setText(QStringLiteral("5"));
        picture(d, QStringLiteral("rpt_filter_dialog.png"));
        // Refused: the dialog stays with every value.
        d.accept();
        // The callback set Cancel, so accept() did not finish the dialog and the result is still
        // the initial one. The second accept() below finds refuseTimes at 0 and goes through.
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
        EXPECT_EQ(text(d, "cDwCode", 2), QStringLiteral("A03"));
        EXPECT_EQ(mode->currentText(), QStringLiteral("汇总"));
        d.accept();
        return d.result();
    });
    ASSERT_TRUE(open(kBalance));
    modal.verifyPlanUsed();
    // The kind comes from the text "11" in the definition of cDwCode.
    EXPECT_EQ(refer->last().kind, 11);
    EXPECT_EQ(itemRefer->asked, QStringList{QStringLiteral("cItem")});
    // One "init:" but two "ok:" entries: the refused confirmation asks the module again without
    // filling in the defaults again.
    EXPECT_EQ(callBack->calls, (QStringList{QStringLiteral("init:应收余额表"), QStringLiteral("ok:应收余额表"),
                                            QStringLiteral("ok:应收余额表")}));
    const auto f = desk->manager().ReportFilterByName(kBalance);
    ASSERT_TRUE(f);
    const RptFilterItem* code = f->itemByName(QStringLiteral("cDwCode"));
    EXPECT_EQ(code->varValue, QVariant(QStringLiteral("A01")));
    EXPECT_EQ(code->ListValue2, QVariant(QStringLiteral("A03")));
    EXPECT_EQ(f->itemByName(QStringLiteral("showmode"))->varValue, QVariant(QStringLiteral("汇总")));
    // The data object got the amount as a number and the dates as dates.
    EXPECT_EQ(source->seenValues.value(1), QVariant(5.0));
    EXPECT_EQ(source->seenValues.value(2), QVariant(QDate(2026, 1, 1)));
    EXPECT_TRUE(desk->form(kBalance)->filterText().contains(QStringLiteral("A01 —— A03")));
    // The line above the grid says the same, and however narrow it wraps
    // between the conditions only, never inside one.
    {
        const RptReportForm* form = desk->form(kBalance);
        const QString shown = form->filterLine()->text();
        // The line on screen holds characters that filterText() does not: U+2060 (word joiner) and
        // U+00A0 (no-break space) forbid a line break where they stand. Without the first and with
        // plain blanks for the second, both texts must be equal.
        EXPECT_EQ(QString(shown).remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' ')), form->filterText());
        // U+3000, the wide blank, stands between two conditions and is the one place where the
        // line may break.
        const QStringList items = form->filterText().split(QChar(0x3000));
        // With a single condition the wrapping below would prove nothing.
        ASSERT_GE(items.size(), 2);
        // Lays out the text as shown, special characters included, in the label's own font.
        QTextLayout layout(shown, form->filterLine()->font());
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(wrap);
        layout.beginLayout();
        QStringList lines;
        // createLine() works only between beginLayout() and endLayout(), and gives an invalid line
        // once the text is used up. Each line needs its width before its length is read.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(1);  // as narrow as can be: a line per condition
            // Brings the piece back to the form of filterText(). The trimming removes the wide
            // blank left at the end of a line, which split() has already dropped from the expected
            // items.
            lines << shown.mid(line.textStart(), line.textLength())
                         .remove(QChar(0x2060))
                         .replace(QChar(0x00A0), QLatin1Char(' '))
                         .trimmed();
        }
        layout.endLayout();
        EXPECT_EQ(lines, items);
    }

    // Closed and filtered again in this login: the confirmed values come back,
    // and the module's default does not overwrite them.
    desk->closeReport(kBalance);
    // A different default from the first time, so an A01 in the dialog can only be the remembered
    // value.
    callBack->initPartner = QStringLiteral("A02");
    modal.expect(QStringLiteral("ListFilter"), [&](QDialog& dialog) {
        auto& d = static_cast<RptListFilter&>(dialog);
        EXPECT_EQ(text(d, "cDwCode", 1), QStringLiteral("A01"));
        EXPECT_EQ(text(d, "dDate", 2), QStringLiteral("2026-04-30"));
        EXPECT_EQ(d.optionBox(QStringLiteral("showmode"))->currentText(), QStringLiteral("汇总"));
        // Cancelled, so open() returns false and no window is made, although the values had been
        // confirmed before.
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(open(kBalance));
    modal.verifyPlanUsed();
    EXPECT_EQ(desk->form(kBalance), nullptr);
}

TEST_F(RptWindowsTest, TheListFilterAnswersForTheModule)
{
    RptDefinition aging = PartnerReport(QStringLiteral("应收账龄分析"));
    // OpenReport() refuses such a report; its filter is reached through RptListFilter instead.
    aging.filterOnly = true;
    rptdefs::Save(db(), aging, desk->manager().sources());
    // One object for all showings of this test, so lines or filters left over from one showing
    // would be visible in the next.
    RptListFilter lf(*desk);
    EXPECT_EQ(lf.Init(0), 0);
    std::shared_ptr<Db> conn;
    std::shared_ptr<Login> login;
    ModalScript modal;
    modal.expect(QStringLiteral("ListFilter"), [](QDialog& d) {
        d.reject();  // "取消"
        return d.result();
    });
    // 0 stands for a cancelled dialog here, and no filter is kept under the name.
    EXPECT_EQ(lf.ShowFilter(QStringLiteral("应收账龄分析"), QStringLiteral("AR"), conn, {}, true, true,
                            QStringLiteral("demo"), login),
              0);
    EXPECT_EQ(lf.FilterByName(QStringLiteral("应收账龄分析")), nullptr);
    modal.expect(QStringLiteral("ListFilter"), [](QDialog& dialog) {
        auto& d = static_cast<RptListFilter&>(dialog);
        // The lines of the first showing are gone.
        EXPECT_EQ(d.findChildren<QLineEdit*>(QStringLiteral("cMemo_1")).size(), 1);
        d.endEdit(QStringLiteral("cMemo"), 1)->setText(QStringLiteral("账龄"));
        d.accept();
        return d.result();
    });
    // A confirmed dialog gives a number above 0, and its filter can then be fetched by name.
    EXPECT_GT(lf.ShowFilter(QStringLiteral("应收账龄分析"), QStringLiteral("AR"), conn, {}, true, true,
                            QStringLiteral("demo"), login),
              0);
    // The connection passed in was empty and comes back as the session's own.
    EXPECT_EQ(conn, g.gDb.Conn);
    const auto f = lf.FilterByName(QStringLiteral("应收账龄分析"));
    ASSERT_TRUE(f);
    // Run here so that the value is read after its conversion to the item's kind.
    f->prepare(true);
    EXPECT_EQ(f->item(6).varValue, QVariant(QStringLiteral("账龄")));
    modal.verifyPlanUsed();
    // No definition: nothing to show, no filter.
    sink().expect(QStringLiteral("报表[无此报表]不存在。"), 1);
    EXPECT_EQ(lf.ShowFilter(QStringLiteral("无此报表"), QStringLiteral("AR"), conn, {}, true, true,
                            QStringLiteral("demo"), login),
              0);
    EXPECT_EQ(lf.FilterByName(QStringLiteral("无此报表")), nullptr);
    // After this the confirmed filter cannot be fetched any more; whoever still holds the shared
    // pointer, as f does here, keeps the object.
    lf.Release(QString(), true);
    EXPECT_EQ(lf.FilterByName(QStringLiteral("应收账龄分析")), nullptr);
}

TEST_F(RptWindowsTest, TheReportWindowDrawsActsFiltersOutputsAndComesToTheFront)
{
    ModalScript modal;
    // Confirmed unchanged: no limits, so all three partners appear.
    modal.expect(QStringLiteral("ListFilter"), [](QDialog& d) {
        d.accept();
        return d.result();
    });
    ASSERT_TRUE(open(kBalance));
    RptReportForm* w = desk->form(kBalance);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isMaximized());
    QTableWidget& grid = *w->grid();
    // Headers: 金额 over 本币 and 数量; single captions over both rows.
    EXPECT_EQ(grid.item(0, 2)->text(), QStringLiteral("金额"));
    // The shared caption covers columns 2 and 3 of the upper row, while a single caption covers
    // both rows of its own column.
    EXPECT_EQ(grid.columnSpan(0, 2), 2);
    EXPECT_EQ(grid.rowSpan(0, 0), 2);
    EXPECT_EQ(grid.item(1, 3)->text(), QStringLiteral("数量"));
    // The memo column is hidden; A02's zero amount is empty; totals bold.
    EXPECT_TRUE(grid.isColumnHidden(5));
    EXPECT_FALSE(grid.isColumnHidden(4));
    // The two header rows are rows of the table itself, so report row r stands in table row r + 2.
    // The five others are three partners, the subtotal and the total.
    ASSERT_EQ(grid.rowCount(), 2 + 5);
    EXPECT_EQ(grid.item(3, 0)->text(), QStringLiteral("A02"));
    EXPECT_EQ(grid.item(3, 2)->text(), QString());
    EXPECT_EQ(grid.item(2, 2)->text(), QStringLiteral("1,234.50"));
    EXPECT_FALSE(grid.item(2, 1)->font().bold());
    EXPECT_TRUE(grid.item(6, 1)->font().bold());
    EXPECT_EQ(grid.item(6, 1)->text(), QStringLiteral("合计"));
    // The definition's width of 2000 divided by 15 in whole numbers: 133 pixels.
    EXPECT_EQ(grid.columnWidth(1), 2000 / 15);
    EXPECT_TRUE(grid.item(2, 2)->textAlignment() & Qt::AlignRight);
    picture(*w, QStringLiteral("rpt_report_window.png"));

    // An action picked on a row and a double click reach the drill-down object.
    grid.setCurrentCell(4, 0);
    QComboBox& formats = *w->formatBox();
    // The two actions from the library and one entry more.
    ASSERT_EQ(formats.count(), 3);
    // Emitted by hand, because Qt sends activated() only for a choice made by the user, not for
    // one set in code.
    emit formats.activated(formats.findText(QStringLiteral("金额式")));
    grid.setCurrentCell(2, 1);
    emit grid.cellDoubleClicked(2, 1);
    // A double click counts as the action "...". Table row 2 arrives as report row 0: the header
    // rows are taken off before the drill-down object is called.
    EXPECT_EQ(library->getSub->calls,
              (QStringList{QStringLiteral("应收余额表|金额式|2|2|A03"), QStringLiteral("应收余额表|...|0|0|A01")}));

    // "过滤" shows the dialog again and computes the rows anew.
    modal.expect(QStringLiteral("ListFilter"), [](QDialog& dialog) {
        auto& d = static_cast<RptListFilter&>(dialog);
        // Only the first end is set, yet A03 is the last code, so it alone remains with the
        // subtotal and the total.
        d.endEdit(QStringLiteral("cDwCode"), 1)->setText(QStringLiteral("A03"));
        d.accept();
        return d.result();
    });
    w->Toolbar1_ButtonClick(QStringLiteral("filter"));
    // One run for the opening and one for the new filter; the drill-downs computed nothing here.
    EXPECT_EQ(source->runs, 2);
    ASSERT_EQ(grid.rowCount(), 2 + 3);
    EXPECT_EQ(grid.item(2, 0)->text(), QStringLiteral("A03"));

    // Output: CSV and PDF by the file's ending.
    QTemporaryDir out;
    for (const QString& name : {QStringLiteral("report.csv"), QStringLiteral("report.pdf")}) {
        const QString path = out.filePath(name);
        // The file does not exist yet; the dialog only supplies the path, whose ending decides the
        // format.
        modal.expect(QStringLiteral("dlgOutput"), [path](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
        w->Toolbar1_ButtonClick(QStringLiteral("output"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        if (name.endsWith(QStringLiteral(".csv"))) {
            const QString csv = QString::fromUtf8(bytes);
            EXPECT_TRUE(csv.contains(QStringLiteral("丙公司"))) << csv.toStdString();
            EXPECT_TRUE(csv.contains(QStringLiteral("本币"))) << csv.toStdString();
            // Each data row carries the text "memo" in the hidden column, so its absence shows
            // that hidden columns stay out of the file.
            EXPECT_FALSE(csv.contains(QStringLiteral("memo"))) << csv.toStdString();
        } else {
            // A PDF file starts with this mark; the pages themselves are not examined.
            EXPECT_TRUE(bytes.startsWith("%PDF"));
        }
    }
    // Printing (Ctrl+P) goes through the print dialog; a format the user
    // changes is kept under the report's key for this operator.
    const QString pdf = out.filePath(QStringLiteral("printed.pdf"));
    // Answers the print dialog with this file as the target, so no printer is needed.
    modal.expectPrintToPdf(pdf);
    w->Toolbar1_ButtonClick(QStringLiteral("print"));
    EXPECT_TRUE(QFile::exists(pdf));
    auto* control = w->findChild<print::PrintControl*>(QStringLiteral("RptPrintControl"));
    ASSERT_NE(control, nullptr);
    // Stands in for a user's change of the format; the two texts need not be a real format to be
    // stored.
    emit control->formatChanged(QStringLiteral("<a>"), QStringLiteral("</a>"));
    const QString key = desk->manager().openReport(kBalance)->printKey();
    EXPECT_TRUE(key.startsWith(QStringLiteral("AR_Rpt_")) && key.endsWith(QStringLiteral("_demo"))) << key.toStdString();
    // Exactly one row under the key, which ends with the operator and so keeps this format apart
    // from those of others.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM prn_Format WHERE ModuleID = ?"), {key}).toInt(), 1);
    modal.verifyPlanUsed();

    // Opened again: the same window, in front, recomputed, no dialog.
    ASSERT_TRUE(open(kBalance));
    EXPECT_EQ(desk->form(kBalance), w);
    // The third run comes from the reopening: output and printing used the rows already there.
    EXPECT_EQ(source->runs, 3);
    EXPECT_EQ(desk->openReports(), QStringList{kBalance});

    // Closed by the user: the manager forgets it.
    w->Toolbar1_ButtonClick(QStringLiteral("exit"));
    EXPECT_TRUE(desk->openReports().isEmpty());
}

}  // namespace
