// The voucher window driven as the user drives it, through the voucher
// component as the module's host starts it: the waiting vouchers saved one
// by one with the Save callback, the edit switches, the account control of
// an added line, modification under the voucher lock, view and browse.
#include "GlFixture.h"

#include "platform/gl/windows/clsPz.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/VouchList.h"
#include "support/PdfTools.h"
#include "support/ScriptedRefer.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// The window is modal, so a test hands run() a function that acts on it while it is open. What the
// window left in the database, the callbacks and the prompts is checked after run() returns.
class VoucherWindowTest : public GlFixture {
protected:
    // A balanced voucher: sale(100) debits 112201 with 100, bound to AR and carrying the customer,
    // and credits 6051 with 100, without a customer. Tests change the first line to set up their
    // case.
    static std::vector<WbLine> sale(double amount, const QString& customer = QStringLiteral("C001"))
    {
        return {{QStringLiteral("112201"), amount, 0, QStringLiteral("AR"), customer, QStringLiteral("销售商品")},
                {QStringLiteral("6051"), 0, amount, QStringLiteral("! AR AP #"), QString(), QStringLiteral("销售商品")}};
    }

    // The component as the host makes it.
    void prepare(clsPz& pz)
    {
        // The component takes its own copy of the refer runner here, so a test that replaces
        // g.gReferRunner has to do so before calling this.
        pz.zzLogin = session();
        pz.zzSys = g.gZzPub;
        pz.AccountControl = QStringLiteral("! AR AP #");
        pz.referRunner = g.gReferRunner;
    }

    // Runs StartUpPz with the window handed to `use`; true when it opened.
    bool run(clsPz& pz, const std::function<void(frmPz&)>& use, int mode = 0, const QString& sys = QStringLiteral("AR"),
             const QString& function = QStringLiteral("AR0508"), const QString& outSys = QString(), int period = 0,
             const QString& outSign = QString(), const QString& id = QString())
    {
        // Stays false when StartUpPz refuses and no dialog reaches the handler, which is how a
        // voucher that was not found shows up.
        bool opened = false;
        // The handler has to be in place before StartUpPz, which returns only after the window is
        // done with.
        ModalHandlerScope scope([&](QDialog& d) {
            auto* w = qobject_cast<frmPz*>(&d);
            EXPECT_NE(w, nullptr);
            opened = true;
            // The expectation above does not stop the test, so another kind of dialog must not
            // reach the test's function as a null pointer.
            if (w) {
                w->show();
                use(*w);
            }
            return 0;
        });
        // The defaults open the waiting vouchers. Below, mode 2 with a source voucher modifies it,
        // mode 3 with one shows it read-only, and mode 2 from GL with GL0205 browses the stored
        // ones.
        pz.StartUpPz(sys, function, mode, QStringLiteral("CN"), outSys, period, outSign, id);
        return opened;
    }

    static void picture(frmPz& w, const QString& name)
    {
        // Without the variable no picture is taken, so no other check may depend on this call.
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        // Let the layout follow the texts shown, as the desktop's event loop does.
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QDir(dir).filePath(name)));
    }
};

TEST_F(VoucherWindowTest, SavingTheFirstOfTwoWaitingVouchersCallsBackOnceAndShowsTheSecond)
{
    wait(QStringLiteral("PZ0001"), sale(100));
    wait(QStringLiteral("PZ0002"), sale(200, QStringLiteral("C002")));
    clsPz pz;
    prepare(pz);
    QList<QStringList> calls;
    // The callback gets the voucher's lines as stored and answers through `ok`; the voucher is
    // kept only when it sets true.
    QObject::connect(&pz, &clsPz::Save, [&](const RecordSet& lines, bool& ok) {
        QStringList seen;
        for (int r = 0; r < lines.recordCount(); ++r)
            seen << lines.at(r, QStringLiteral("coutno_id")).toString() + QLatin1Char('/') +
                        lines.at(r, QStringLiteral("inid")).toString() + QLatin1Char('/') +
                        lines.at(r, QStringLiteral("ccode")).toString();
        calls << seen;
        // A message sent during the callback must not turn into a prompt: the sink is still empty
        // at the end, and the status line shows the saved text instead.
        pz.ShowMsg(QStringLiteral("正在更新应收应付科目账,请稍候..."));
        ok = true;
    });
    const bool opened = run(pz, [&](frmPz& w) {
        EXPECT_EQ(w.count(), 2);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("记账凭证"));
        // Rows of lines count from 1, and the totals have a row of their own.
        EXPECT_EQ(w.grid()->model().text(1, QStringLiteral("ccode_name")), QStringLiteral("应收账款/人民币"));
        EXPECT_EQ(w.grid()->model().displayText(w.grid()->model().TotalsRow(), QStringLiteral("md")),
                  QStringLiteral("100.00"));
        // A waiting voucher has no number yet; saving gives it one, as the status text 记-0001
        // below shows.
        EXPECT_EQ(w.numberText(), QString());
        EXPECT_TRUE(w.save());
        // The saved voucher leaves the batch, two become one, and the window moves on to the next
        // without being opened again.
        EXPECT_EQ(w.count(), 1);
        EXPECT_EQ(w.current().outNoId, QStringLiteral("PZ0002"));
        EXPECT_EQ(w.statusText(), QStringLiteral("凭证记-0001已保存。"));
        w.action(QStringLiteral("退出"))->trigger();
    });
    EXPECT_TRUE(opened);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], (QStringList{QStringLiteral("PZ0001/1/112201"), QStringLiteral("PZ0001/2/6051")}));
    EXPECT_EQ(count(QStringLiteral("GL_accvouch"), QStringLiteral("coutno_id = 'PZ0001'")), 2);
    // Saving the first must leave the second alone: none of its lines in the ledger, both still in
    // the interface table.
    EXPECT_EQ(count(QStringLiteral("GL_accvouch"), QStringLiteral("coutno_id = 'PZ0002'")), 0);
    EXPECT_EQ(count(QStringLiteral("arap_VouchWb"), QStringLiteral("coutno_id = 'PZ0002'")), 2);
    EXPECT_TRUE(sink().shown().empty());
}

// The cards' keys in the editor: the page keys move between the waiting
// vouchers (Alt with them to the ends), F6 saves the one shown.
TEST_F(VoucherWindowTest, ThePageKeysBrowseAndF6SavesTheVoucherShown)
{
    for (const char* no : {"PZ0001", "PZ0002", "PZ0003"}) wait(QString::fromLatin1(no), sale(100));
    clsPz pz;
    prepare(pz);
    QStringList saved;
    QObject::connect(&pz, &clsPz::Save, [&](const RecordSet& lines, bool& ok) {
        saved << lines.at(0, QStringLiteral("coutno_id")).toString();
        ok = true;
    });
    EXPECT_TRUE(run(pz, [&](frmPz& w) {
        w.activateWindow();
        // Key shortcuts reach only the active window, so without this the key presses below could
        // go nowhere.
        QApplication::setActiveWindow(&w);
        // Each step starts where the last one ended, beginning at PZ0001. The third page down
        // finds no further voucher and stays on PZ0003 instead of wrapping round to the first.
        const struct {
            QKeyCombination key;
            const char* shown;
        } steps[] = {{Qt::Key_PageDown, "PZ0002"},
                     {Qt::Key_PageDown, "PZ0003"},
                     {Qt::Key_PageDown, "PZ0003"},
                     {Qt::Key_PageUp, "PZ0002"},
                     {Qt::ALT | Qt::Key_PageUp, "PZ0001"},
                     {Qt::ALT | Qt::Key_PageDown, "PZ0003"},
                     {Qt::Key_PageUp, "PZ0002"}};
        for (const auto& step : steps) {
            // The keys go to the grid, where a user's focus would be, so the grid must not swallow
            // them for its own scrolling.
            QTest::keyClick(w.grid(), step.key.key(), step.key.keyboardModifiers());
            EXPECT_EQ(w.current().outNoId, QString::fromLatin1(step.shown)) << QKeySequence(step.key).toString().toStdString();
        }
        // The steps end on PZ0002, so F6 has to save the middle voucher and not the first; three
        // waiting become two.
        QTest::keyClick(w.grid(), Qt::Key_F6);
        EXPECT_EQ(w.count(), 2);
        w.action(QStringLiteral("退出"))->trigger();
    }));
    EXPECT_EQ(saved, QStringList{QStringLiteral("PZ0002")});
}

// The voucher reads like a voucher book: where it stands in the batch, the
// account by its name path, the partner and department by name (typed by
// code or name, the line keeping the code), a summary column holding the
// longest summary the settings compose, and its output through the print
// layer with the lines, the total and the signatures.
TEST_F(VoucherWindowTest, TheVoucherReadsLikeAVoucherBook)
{
    // Names are read from the demo data, so the checks hold whatever the partners are called
    // there.
    const auto customer = [this](const char* code) {
        return db().scalar("SELECT cCusName FROM Customer WHERE cCusCode = ?", {QString::fromLatin1(code)}).toString();
    };
    const QString department = db().scalar("SELECT cDepName FROM Department WHERE cDepCode = '01'").toString();
    ASSERT_FALSE(customer("C002").isEmpty());
    ASSERT_FALSE(department.isEmpty());
    // PZ0002 is put in last but is expected in second place, so the batch goes by voucher id and
    // not by the order of insertion.
    for (const char* no : {"PZ0001", "PZ0003"}) wait(QString::fromLatin1(no), sale(29380));
    // The second voucher's receivable line names its settlement style.
    std::vector<WbLine> settled = sale(29380);
    settled[0].extra = {{QStringLiteral("csettle"), QStringLiteral("3")}};
    wait(QStringLiteral("PZ0002"), settled);
    clsPz pz;
    prepare(pz);
    QObject::connect(&pz, &clsPz::Save, [](const RecordSet&, bool& ok) { ok = true; });
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("voucher.csv"));
    const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
    EXPECT_TRUE(run(pz, [&](frmPz& w) {
        const VouchListModel& m = w.grid()->model();
        EXPECT_EQ(w.positionText(), QStringLiteral("第 1 张 / 共 3 张"));
        w.next();
        EXPECT_EQ(w.positionText(), QStringLiteral("第 2 张 / 共 3 张"));
        EXPECT_EQ(m.text(1, QStringLiteral("ccode_name")), QStringLiteral("应收账款/人民币"));
        EXPECT_EQ(m.text(2, QStringLiteral("ccode_name")), QStringLiteral("其他业务收入"));
        EXPECT_EQ(m.text(1, QStringLiteral("ccus_name")), customer("C001"));
        EXPECT_EQ(m.text(2, QStringLiteral("ccus_name")), QString());

        // 60 bytes of summary: thirty characters of two bytes each.
        const QString longest(30, QChar(0x6536));
        // The grid keeps widths in twips, the font measures in pixels, hence the division before
        // the two are compared.
        EXPECT_GE(w.grid()->colWidth(QStringLiteral("cdigest")) / VouchListModel::kTwipsPerPixel,
                  QFontMetrics(w.grid()->font()).horizontalAdvance(longest));

        // The edits build on each other: the unknown name in the third row has to leave C003 from
        // the second, and the last row fills the department that the row before emptied. A name
        // and a code must both end as the code on the line and the name on the screen.
        const struct {
            const char* field;
            QString typed;
            bool taken;
            const char* code;  // the line's code after it
            QString shown;
        } edits[] = {
            {"ccus_name", customer("C002"), true, "C002", customer("C002")},
            {"ccus_name", QStringLiteral("C003"), true, "C003", customer("C003")},
            {"ccus_name", QStringLiteral("没有这个客户"), false, "C003", customer("C003")},
            {"cdept_name", department, true, "01", department},
            {"cdept_name", QString(), true, "", QString()},
            {"cdept_name", QStringLiteral("01"), true, "01", department},
        };
        // The user types into the name column, while the line keeps the value in the code column
        // beside it.
        const QHash<QString, QString> codeOf{{QStringLiteral("ccus_name"), QStringLiteral("ccus_id")},
                                             {QStringLiteral("cdept_name"), QStringLiteral("cdept_id")}};
        for (const auto& e : edits) {
            SCOPED_TRACE(std::string(e.field) + " " + e.typed.toStdString());
            // Prompts of the edit before would otherwise count against this one.
            sink().clear();
            EXPECT_EQ(w.editCell(1, QString::fromLatin1(e.field), e.typed), e.taken);
            // A prompt appears exactly when the edit is refused; an accepted one is silent.
            EXPECT_EQ(sink().prompts().isEmpty(), e.taken);
            EXPECT_EQ(m.text(1, QString::fromLatin1(e.field)), e.shown);
            EXPECT_EQ(m.text(1, codeOf.value(QString::fromLatin1(e.field))), QString::fromLatin1(e.code));
            if (!e.taken) {
                EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("第1行客户[%1]不存在！").arg(e.typed)});
            }
        }

        {
            // This handler stands in for the window's own while the block lasts. It accepts the
            // file dialog with the chosen path and rejects any other dialog, so an unexpected
            // question cannot hang the test.
            const ModalHandlerScope files([&](QDialog& d) {
                auto* f = qobject_cast<QFileDialog*>(&d);
                if (!f) return int(QDialog::Rejected);
                f->selectFile(csv);
                return int(QDialog::Accepted);
            });
            w.action(QStringLiteral("输出"))->trigger();
        }
        {
            const ModalHandlerScope files([&](QDialog& d) {
                auto* f = qobject_cast<QFileDialog*>(&d);
                if (!f) return int(QDialog::Rejected);
                f->selectFile(pdf);
                return int(QDialog::Accepted);
            });
            // The same command is used twice, and the name picked decides the form: .csv gives the
            // table, .pdf the printed voucher.
            w.action(QStringLiteral("输出"))->trigger();
        }
        EXPECT_TRUE(w.save());
        // The second of three has left the batch, so the third moves up into its place: 2 of 2.
        EXPECT_EQ(w.positionText(), QStringLiteral("第 2 张 / 共 2 张"));
        w.resize(1280, 800);
        picture(w, QStringLiteral("voucher-editor-batch.png"));
        w.action(QStringLiteral("退出"))->trigger();
    }));
    // The stored line has to carry the codes from the last accepted edits, C003 and 01, not the
    // names typed.
    EXPECT_EQ(count(QStringLiteral("GL_accvouch"), QStringLiteral("coutno_id = 'PZ0002' AND inid = 1 AND ccus_id = 'C003' "
                                                                   "AND cdept_id = '01'")),
              1);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One heading, two voucher lines and the total make four; the empty piece after the last line
    // break is skipped.
    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    // Only the columns the voucher fills, the settlement style by name and
    // the amounts as figures.
    EXPECT_EQ(lines[0], QStringLiteral("摘要,科目编码,科目名称,借方金额,贷方金额,部门,客户,结算方式"));
    // Amounts are written without thousands separators, 29380.00, so that a comma always parts two
    // fields; the printed page below shows 29,380.00. The credit field of this debit line stays
    // empty.
    EXPECT_EQ(lines[1], QStringLiteral("销售商品,112201,应收账款/人民币,29380.00,,%1,%2,电汇").arg(department, customer("C003")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("销售商品,6051,其他业务收入,,29380.00"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("合计,,,29380.00,29380.00"))) << lines[3].toStdString();

    // On paper: the account set the voucher is kept in above its title, the
    // columns the lines fill and none of the empty ones, the settlement
    // style by its name.
    const QString text = pdfText(pdf).simplified();
    ASSERT_TRUE(g.gSysInfo);
    // The heading shows the account set's name or, when that is blank, the company's, so the
    // expected text is chosen the same way.
    const QString setName = g.gSysInfo->AccName().trimmed().isEmpty() ? g.gSysInfo->CompanyName() : g.gSysInfo->AccName();
    ASSERT_FALSE(setName.trimmed().isEmpty());
    // Expected texts pass through foldCjk before they are looked up in the text taken from the
    // PDF.
    const QString accountSet = foldCjk(QStringLiteral("账套：[001]") + setName.trimmed());
    EXPECT_TRUE(text.contains(accountSet)) << text.toStdString();
    // The account set stands above the table, so its text has to come before the first column
    // heading.
    EXPECT_LT(text.indexOf(accountSet), text.indexOf(foldCjk(QStringLiteral("摘要")))) << text.toStdString();
    for (const QString& shown : {QStringLiteral("摘要"),
                                 QStringLiteral("结算方式"), QStringLiteral("电汇"), QStringLiteral("29,380.00")})
        EXPECT_TRUE(text.contains(foldCjk(shown))) << shown.toStdString() << " in " << text.toStdString();
    // Columns that neither line fills must be missing altogether, not printed empty.
    for (const QString& empty : {QStringLiteral("外币借方"), QStringLiteral("借方数量"), QStringLiteral("票号"), QStringLiteral("项目")})
        EXPECT_FALSE(text.contains(foldCjk(empty))) << empty.toStdString() << " in " << text.toStdString();
    EXPECT_EQ(pdfPageCount(pdf), 1);
    const QString shots = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        // The result is not checked: the picture is for people to look at and is made only when a
        // directory for it is set.
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                                       QStringLiteral("-singlefile"), pdf,
                                                       QDir(shots).filePath(QStringLiteral("voucher-printed"))});
    }
}

TEST_F(VoucherWindowTest, AFailedWriteBackKeepsTheVoucherOpenAndUnstored)
{
    wait(QStringLiteral("PZ0001"), sale(100));
    clsPz pz;
    prepare(pz);
    // The host reports that its own update failed. The ledger entry must then be undone, so that
    // neither side has a voucher the other lacks.
    QObject::connect(&pz, &clsPz::Save, [](const RecordSet&, bool& ok) { ok = false; });
    run(pz, [&](frmPz& w) {
        EXPECT_FALSE(w.save());
        EXPECT_EQ(w.count(), 1);
        EXPECT_FALSE(w.current().stored());
    });
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("凭证回写失败，凭证未保存。"));
    EXPECT_EQ(sink().shown()[0].flags, 16);
    EXPECT_EQ(count(QStringLiteral("GL_accvouch")), 0);
    // Both interface lines are still waiting, so the voucher can be saved again later.
    EXPECT_EQ(count(QStringLiteral("arap_VouchWb")), 2);
}

TEST_F(VoucherWindowTest, EachEditSwitchRefusesItsEdit)
{
    struct Case {
        const char* name;
        QStringList off;
        std::function<bool(frmPz&)> attempt;  // the edit the switch refuses
        std::function<bool(frmPz&)> allowed;  // what it leaves (may be null)
    };
    // Returns an edit of the first line to be run later. It copies the two pointers, not the
    // texts, so it must be given string literals, which outlive it.
    auto cell = [](const char* field, const char* text) {
        return [=](frmPz& w) { return w.editCell(1, QString::fromUtf8(field), QString::fromUtf8(text)); };
    };
    // Each case pairs the refused edit with one that must still work, which shows that the switch
    // blocks its own field and not the whole line.
    const Case cases[] = {
        {"bcodeedit", {QStringLiteral("bcodeedit")}, cell("ccode", "112202"), cell("md", "100")},
        {"bvalueedit", {QStringLiteral("bvalueedit")}, cell("md", "150"), cell("ccode", "112201")},
        {"bvouchmoneyhold", {QStringLiteral("!bvouchmoneyhold")}, cell("md", "150"), cell("cdigest", "改")},
        {"bPCSedit with a customer", {QStringLiteral("bPCSedit")}, cell("ccus_id", "C002"), cell("cdept_id", "01")},
        {"bDeptedit", {QStringLiteral("bDeptedit")}, cell("cdept_id", "01"), cell("ccus_id", "C002")},
        {"bItemedit", {QStringLiteral("bItemedit")}, cell("citem_id", "01"), cell("cdept_id", "01")},
        {"bvouchAddordele", {QStringLiteral("bvouchAddordele")}, [](frmPz& w) { return w.addLine(); },
         [](frmPz& w) { return w.editCell(1, QStringLiteral("cdigest"), QStringLiteral("改")); }},
        {"bvouchAddordele on delete", {QStringLiteral("bvouchAddordele")}, [](frmPz& w) { return w.deleteLine(2); }, {}},
        {"bvouchedit", {QStringLiteral("bvouchedit")}, cell("cdigest", "改"), [](frmPz& w) {
             // Even with every edit closed, the voucher can still be saved as it came.
             return w.action(QStringLiteral("保存"))->isEnabled();
         }},
        {"bvouchedit on the date", {QStringLiteral("bvouchedit")},
         [](frmPz& w) { return w.setDateText(QStringLiteral("2025-03-18")); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the id PZ0001, so lines of the case before have to go first.
        db().exec(QStringLiteral("DELETE FROM arap_VouchWb"));
        std::vector<WbLine> lines = sale(100);
        lines[0].off = c.off;
        wait(QStringLiteral("PZ0001"), lines);
        clsPz pz;
        prepare(pz);
        run(pz, [&](frmPz& w) {
            const int rows = w.grid()->model().Rows();
            EXPECT_FALSE(c.attempt(w));
            // A refused edit must not leave a line added or removed behind it.
            EXPECT_EQ(w.grid()->model().Rows(), rows);
            if (c.allowed) {
                EXPECT_TRUE(c.allowed(w));
            }
        });
    }
    // Without bPCSedit an empty customer may still be filled in (bCusSupInput).
    db().exec(QStringLiteral("DELETE FROM arap_VouchWb"));
    // The line has no customer and bPCSedit is off, but bCusSupInput keeps its 1 from
    // lineValues(), so a first entry is allowed where a change would not be.
    std::vector<WbLine> lines = sale(100, QString());
    lines[0].off = {QStringLiteral("bPCSedit")};
    wait(QStringLiteral("PZ0001"), lines);
    clsPz pz;
    prepare(pz);
    run(pz, [&](frmPz& w) { EXPECT_TRUE(w.editCell(1, QStringLiteral("ccus_id"), QStringLiteral("C003"))); });
    // None of the refusals above raised a prompt; the edits closed by a switch are turned down
    // silently.
    EXPECT_TRUE(sink().shown().empty());
}

TEST_F(VoucherWindowTest, AnAddedLineTakesNoReceivableOrPayableAccount)
{
    wait(QStringLiteral("PZ0001"), sale(100));
    clsPz pz;
    prepare(pz);
    QObject::connect(&pz, &clsPz::Save, [](const RecordSet&, bool& ok) { ok = true; });
    run(pz, [&](frmPz& w) {
        ASSERT_TRUE(w.addLine());
        // Rows() counts one more than there are lines, so the last line is at Rows() - 1: two from
        // the interface and the added one give row 3.
        const int row = w.grid()->model().Rows() - 1;
        EXPECT_EQ(row, 3);
        // The added line takes its control from the component's AccountControl, as there is no
        // interface line to bring one.
        EXPECT_EQ(w.current().lines.back().text(QStringLiteral("ccodecontrol")), QStringLiteral("! AR AP #"));
        // Three refusals for two reasons: 112201 and 220201 break the line's control, while 1122
        // is not an account at the lowest level.
        for (const char* code : {"112201", "220201", "1122"}) {
            SCOPED_TRACE(code);
            EXPECT_FALSE(w.editCell(row, QStringLiteral("ccode"), QString::fromUtf8(code)));
        }
        EXPECT_EQ(sink().prompts(),
                  (QStringList{QStringLiteral("第3行科目[112201]不符合本行的受控要求！"),
                               QStringLiteral("第3行科目[220201]不符合本行的受控要求！"),
                               QStringLiteral("第3行科目[1122]不存在或不是末级科目！")}));
        // The three prompts are checked; clearing them lets the last check see only the one for
        // the unbalanced voucher.
        sink().clear();
        // An account typed by name is taken by its code; the sides balance again.
        EXPECT_TRUE(w.editCell(row, QStringLiteral("ccode"), QStringLiteral("销售费用")));
        EXPECT_EQ(w.grid()->model().text(row, QStringLiteral("ccode")), QStringLiteral("6601"));
        EXPECT_EQ(w.grid()->model().text(row, QStringLiteral("ccode_name")), QStringLiteral("销售费用"));
        EXPECT_TRUE(w.editCell(row, QStringLiteral("md"), QStringLiteral("30")));
        EXPECT_TRUE(w.editCell(row, QStringLiteral("cdept_id"), QStringLiteral("01")));
        EXPECT_TRUE(w.editCell(2, QStringLiteral("mc"), QStringLiteral("130")));
        EXPECT_TRUE(w.editCell(row, QStringLiteral("cdigest"), QStringLiteral("运费 'A'")));
        picture(w, QStringLiteral("gl-voucher-editing.png"));
        // Unbalanced first: refused and still open.
        EXPECT_TRUE(w.editCell(row, QStringLiteral("md"), QStringLiteral("31")));
        EXPECT_FALSE(w.save());
        EXPECT_EQ(w.statusText(), QStringLiteral("借贷不平衡，不能保存！"));
        picture(w, QStringLiteral("gl-voucher-refused.png"));
        EXPECT_TRUE(w.editCell(row, QStringLiteral("md"), QStringLiteral("30")));
        EXPECT_TRUE(w.save());
        EXPECT_EQ(w.numberText(), QStringLiteral("0001"));
        // With no other voucher waiting, the saved one stays on the screen with its number and can
        // no longer be edited.
        EXPECT_TRUE(w.readOnly());
        picture(w, QStringLiteral("gl-voucher-saved.png"));
    });
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("借贷不平衡，不能保存！")});
    // The quotes in the summary have to arrive unchanged, which would fail if the text were pasted
    // into a statement.
    EXPECT_EQ(count(QStringLiteral("GL_accvouch"), QStringLiteral("inid = 3 AND ccode = '6601' AND cdept_id = '01' "
                                                                   "AND cdigest = ? AND ccodecontrol = ?"),
                    {QStringLiteral("运费 'A'"), QStringLiteral("! AR AP #")}),
              1);
    // The database holds amounts as whole units, so the sum is compared with the units of 130 and
    // no rounding comes in.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(mc) FROM GL_accvouch")).toLongLong(), Money::fromWhole(130).units());
}

TEST_F(VoucherWindowTest, TheAccountReferenceOfAnAddedLineListsOnlyFreeLeafAccounts)
{
    wait(QStringLiteral("PZ0001"), sale(100));
    auto refer = std::make_shared<ScriptedReferRunner>();
    // Has to come before prepare(), which hands the runner on to the component.
    g.gReferRunner = refer;
    clsPz pz;
    prepare(pz);
    run(pz, [&](frmPz& w) {
        ASSERT_TRUE(w.addLine());
        refer->choose(QStringLiteral("6603"));
        EXPECT_TRUE(w.referAccount(3));
        // 6603 is picked but has accounts below it and is missing from the list, as checked
        // further down, so the line ends with 660301, a lowest-level account under it.
        EXPECT_EQ(w.grid()->model().text(3, QStringLiteral("ccode")), QStringLiteral("660301"));
        EXPECT_EQ(w.grid()->model().text(3, QStringLiteral("ccode_name")), QStringLiteral("财务费用/利息支出"));
        // The interface line bound to AR lists every account.
        refer->cancel();
        // Cancelling reports false and leaves the account as it was.
        EXPECT_FALSE(w.referAccount(1));
        EXPECT_EQ(w.grid()->model().text(1, QStringLiteral("ccode")), QStringLiteral("112201"));
    });
    // One entry for each reference opened, in order: the added line first, the interface line
    // second. The stop here guards the indexing below.
    ASSERT_EQ(refer->seen().size(), 2u);
    const QStringList free = Column(refer->seen()[0].listed, QStringLiteral("ccode"));
    EXPECT_TRUE(free.contains(QStringLiteral("6051")));
    // The first two are bound to receivables or payables, the last two have accounts below them;
    // an added line may take neither kind.
    for (const char* code : {"112201", "220201", "1122", "6603"}) EXPECT_FALSE(free.contains(QString::fromUtf8(code))) << code;
    EXPECT_TRUE(Column(refer->seen()[1].listed, QStringLiteral("ccode")).contains(QStringLiteral("112201")));
    EXPECT_TRUE(sink().shown().empty());
}

TEST_F(VoucherWindowTest, ModifyingHoldsTheVoucherLockWhileOpen)
{
    const GlVoucher v = stored(sale(100));
    // The lock is named by period, voucher type and number, so the test builds the same key from
    // the stored voucher to look it up.
    const QString key = ZzPub::VoucherLockKey(3, QStringLiteral("记"), v.number);
    clsPz pz;
    prepare(pz);
    int saves = 0;
    QObject::connect(&pz, &clsPz::Save, [&](const RecordSet& lines, bool& ok) {
        ++saves;
        EXPECT_EQ(lines.at(0, QStringLiteral("ino_id")).toInt(), v.number);
        ok = true;
    });
    const bool opened = run(
        pz,
        [&](frmPz& w) {
            // Looked up while the window is open, since the lock lasts only that long.
            const auto holder = g.gDocLockSvc->holder(ZzPub::VoucherLockType(), key);
            ASSERT_TRUE(holder.has_value());
            EXPECT_EQ(holder->operation, QStringLiteral("凭证修改"));
            // Refused even for the type it already has: the type is part of the key the lock is
            // held under.
            EXPECT_FALSE(w.setVoucherType(QStringLiteral("记")));
            EXPECT_TRUE(w.editCell(1, QStringLiteral("cdigest"), QStringLiteral("改过的摘要")));
            // The April date is taken into the field, but saving refuses it because the voucher
            // belongs to period 3. Back in March, on the 5th, the save goes through under the same
            // number.
            EXPECT_TRUE(w.setDateText(QStringLiteral("2025-04-01")));
            EXPECT_FALSE(w.save());
            EXPECT_TRUE(w.setDateText(QStringLiteral("2025-03-05")));
            EXPECT_TRUE(w.save());
            EXPECT_EQ(w.numberText(), QStringLiteral("0001"));
        },
        2, QStringLiteral("AR"), QStringLiteral("AR31101"), QStringLiteral("AR"), 3, QStringLiteral("26"),
        QStringLiteral("V"));
    // The source arguments repeat what lineValues() wrote: system AR, period 3, sign 26 and id V.
    EXPECT_TRUE(opened);
    // Two saves were tried and one reached the callback, so the period check comes before the host
    // is told.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("修改凭证不能改变会计期间！")});
    // Closing the window has to give the lock back, or nobody could modify this voucher
    // afterwards.
    EXPECT_FALSE(g.gDocLockSvc->holder(ZzPub::VoucherLockType(), key).has_value());
    EXPECT_EQ(count(QStringLiteral("GL_accvouch"), QStringLiteral("ino_id = 1 AND dbill_date = '2025-03-05' AND "
                                                                   "cdigest = '改过的摘要' AND inid = 1")),
              1);

    // A voucher that is not there opens nothing.
    sink().clear();
    EXPECT_FALSE(run(pz, [](frmPz&) {}, 2, QStringLiteral("AR"), QStringLiteral("AR31101"), QStringLiteral("AR"), 3,
                     QStringLiteral("26"), QStringLiteral("nope")));
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("凭证未发现！")});
}

TEST_F(VoucherWindowTest, ViewingAndBrowsingChangeNothing)
{
    stored(sale(100));
    // Both vouchers carry the source id V and differ by period, 3 and 4, so the view below has to
    // use the period as well to find exactly one.
    stored(sale(50), QStringLiteral("2025-04-03"));
    // The flag marks the April voucher as void, and the next call books the March one, so browsing
    // meets both states.
    db().exec(QStringLiteral("UPDATE GL_accvouch SET iflag = 1 WHERE iPeriod = 4"));
    BookGlVouchers(db(), 3, QStringLiteral("李秀英"));
    // Taken after the two changes above, so that a later difference can only come from the
    // windows.
    const QStringList before = rows(QStringLiteral("GL_accvouch"));
    clsPz pz;
    prepare(pz);
    int saves = 0;
    // Counts the call and then agrees, so that a save that slipped through would succeed and be
    // noticed.
    QObject::connect(&pz, &clsPz::Save, [&](const RecordSet&, bool& ok) { ok = (++saves, true); });
    // Each way of changing a voucher is tried and has to be turned down by itself; a disabled
    // button would not be enough.
    auto tryEverything = [](frmPz& w) {
        EXPECT_TRUE(w.readOnly());
        EXPECT_FALSE(w.editCell(1, QStringLiteral("cdigest"), QStringLiteral("改")));
        EXPECT_FALSE(w.addLine());
        EXPECT_FALSE(w.deleteLine(1));
        EXPECT_FALSE(w.setDateText(QStringLiteral("2025-03-20")));
        EXPECT_FALSE(w.save());
    };
    EXPECT_TRUE(run(
        pz,
        [&](frmPz& w) {
            EXPECT_EQ(w.count(), 1);
            EXPECT_EQ(w.numberText(), QStringLiteral("0001"));
            tryEverything(w);
        },
        3, QStringLiteral("AR"), QStringLiteral("*"), QStringLiteral("AR"), 3, QStringLiteral("26"), QStringLiteral("V")));
    EXPECT_TRUE(run(
        pz,
        [&](frmPz& w) {
            // Stops here unless both are listed, since the steps below move between them.
            ASSERT_EQ(w.count(), 2);
            tryEverything(w);
            w.last();
            EXPECT_EQ(w.current().period, 4);
            EXPECT_TRUE(w.voidShown());
            tryEverything(w);
            // The void mark must go away again on moving back, not stay from the voucher shown
            // before.
            w.first();
            EXPECT_FALSE(w.voidShown());
            EXPECT_EQ(w.current().booker, QStringLiteral("李秀英"));
            picture(w, QStringLiteral("gl-voucher-browse.png"));
        },
        2, QStringLiteral("GL"), QStringLiteral("GL0205")));
    // The refused saves never reached the host, and the whole table still reads as before, column
    // by column.
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(rows(QStringLiteral("GL_accvouch")), before);
    EXPECT_TRUE(sink().shown().empty());
}

}  // namespace
}  // namespace arap::test
