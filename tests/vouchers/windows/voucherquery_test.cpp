// The voucher query on the demo company: the condition dialog's loading,
// its field and range refusals and the list it fills (provisions after the
// other vouchers on the receivables side, a partner typed by name, no
// match), the claim the list holds, and the list's commands with and
// without a current row, down to "0 张" after the last row is deleted.
#include "platform/db/Db.h"
#include "platform/db/Money.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"
#include "platform/session/Messages.h"
#include "platform/ui/VouchList.h"
#include "shell/CurrentSession.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"
#include "shell/windows/frmDjList.h"
#include "shell/windows/Viewers.h"
#include "vouchers/windows/frmPZ.h"
#include "vouchers/windows/frmPZCX1.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace arap::test {
namespace {

// Fixture for the query's windows on a demo session. voucher(), provision() and glLine() write
// rows straight into the tables, query() drives the condition dialog through the registered
// command, and list() and rows() read the window it leaves open. A test therefore inserts its
// vouchers first and queries afterwards.
class VoucherQueryWindowTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterVoucherQueryWindows(*g.gWindows);
        loginSupervisor();
        // Read after loginSupervisor(), because the date belongs to the session that login sets
        // up. The helpers date their rows with it, so they fall on the day the dialog starts with.
        date = CurrentSession().loginDate;
    }
    void TearDown() override
    {
        if (QWidget* w = FindForm(QStringLiteral("frmPZCX1"))) w->close();
        // Deferred deletions are not run by a plain pass over posted events, so they are asked for
        // by type. A closed list is then destroyed while the session and database still exist,
        // before the base fixture takes them down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // A voucher of this side over the ledger row of an other document of
    // the first customer; its business number.
    QString voucher(const QString& id, int number, const QString& maker = QStringLiteral("李秀英"))
    {
        const QString customer = db().scalar("SELECT cCusCode FROM Customer ORDER BY cCusCode LIMIT 1").toString();
        const QString document = QStringLiteral("T%1").arg(number);
        // The ledger row and the general ledger line are joined by the voucher id: cPZID here,
        // coutno_id in glLine(). The ino_id of 1 is not the number the tests expect to see:
        // voucher("PZW1", 3) is listed as 记-0003, from the line's ino_id.
        db().insertRow("Ap_Detail", {{"cFlag", "AR"}, {"cProcStyle", "R0"}, {"cCancelNo", "JZR0" + document}, {"cVouchType", "R0"},
                                     {"cVouchID", document}, {"cCoVouchType", "R0"}, {"cCoVouchID", document},
                                     {"cDwCode", customer}, {"iDAmount", Money::fromWhole(10)}, {"iPeriod", date.month()},
                                     {"dRegDate", date.toString(Qt::ISODate)}, {"iFlag", 0}, {"cCode", "1122"},
                                     {"cPZID", id}, {"ino_id", 1}});
        glLine(id, number, maker);
        return document;
    }
    void glLine(const QString& id, int number, const QString& maker)
    {
        db().insertRow("GL_accvouch", {{"coutno_id", id}, {"coutsysname", "AR"}, {"coutsign", "AR"}, {"csign", "记"}, {"inid", 1},
                                       {"ino_id", number}, {"iperiod", date.month()}, {"dbill_date", date.toString(Qt::ISODate)},
                                       {"doutbilldate", date.toString(Qt::ISODate)}, {"cbill", maker}, {"ccode", "1122"},
                                       {"coutid", "X"}});
    }
    void provision(const QString& id, int number)
    {
        // The insert below uses the fixed ID 1, so the table is emptied first. A second call would
        // thus replace the first provision's row, though its general ledger line would stay. A
        // provision gets no Ap_Detail row; Ar_BadPara carries its cPZID.
        db().exec("DELETE FROM Ar_BadPara");
        db().exec("INSERT INTO Ar_BadPara (ID, cCancelNo, cProcStyle, dJtDate, cPZID) VALUES (1, 'JT0001', '9F', ?, ?)",
                  {date.toString(Qt::ISODate), id});
        glLine(id, number, QStringLiteral("李秀英"));
    }

    // The dialog through the command, filled by `fill`, then OK.
    void query(const std::function<void(frmPZ&)>& fill, const std::function<void(frmPZ&)>& after = {})
    {
        // The handler is planned before OpenWindow() runs the dialog. It captures `fill` and
        // `after` by reference, so it has to be used up within this call.
        m_modals->expect(QStringLiteral("frmPZ"), [&](QWidget& window) {
            auto& d = static_cast<frmPZ&>(window);
            fill(d);
            d.cmdOk->click();
            // Runs between the click on OK and any closing by the test, so it sees the fields and
            // buttons just as OK left them, after a refusal too.
            if (after) after(d);
            // A refused OK leaves the dialog visible with result 0; it is rejected here so that
            // the handler can return. An accepted dialog keeps its own result.
            if (d.isVisible() && d.result() == 0) d.reject();
            return d.result();
        });
        WindowRequest r;
        r.name = QStringLiteral("frmPZ");
        r.modal = true;
        OpenWindow(r);
    }
    frmPZCX1* list() const { return qobject_cast<frmPZCX1*>(FindForm(QStringLiteral("frmPZCX1"))); }
    QStringList rows() const
    {
        QStringList out;
        // A list that is not open gives the same empty result as an open one without vouchers, so
        // callers that expect no rows check list() separately.
        if (!list()) return out;
        const VouchListModel& m = list()->SpGrid().model();
        // Row 0 holds no voucher, and the totals row lies outside Rows(). One voucher therefore
        // means Rows() is 2 and a single pass with r = 1.
        for (int r = 1; r < m.Rows(); ++r) out << m.text(r, "cPZNo") + u' ' + m.text(r, "cTypeName");
        return out;
    }

    std::shared_ptr<ScriptedModal> m_modals;
    QDate date;
};

TEST_F(VoucherQueryWindowTest, AnEmptyVoucherTypeTableDisablesOk)
{
    db().exec("DELETE FROM dsign");
    // Starts as true so that the test fails if the dialog never opens and the handler never runs.
    bool okEnabled = true;
    m_modals->expect(QStringLiteral("frmPZ"), [&](QWidget& window) {
        okEnabled = static_cast<frmPZ&>(window).cmdOk->isEnabled();
        return 0;
    });
    WindowRequest r;
    r.name = QStringLiteral("frmPZ");
    OpenWindow(r);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("请先输入凭证类别")});
    EXPECT_EQ(sink().shown().front().flags, mb::Exclamation);
    EXPECT_TRUE(claimsHeld().isEmpty());
}

TEST_F(VoucherQueryWindowTest, TheDialogOffersTheSidesTypesAndStartsOnTheLoginDate)
{
    // These checks take the place of filling in fields, so they see the dialog as it loaded. OK is
    // then clicked with the conditions untouched, and the list opens even though no voucher
    // matches.
    query([&](frmPZ& d) {
        EXPECT_EQ(d.cmbCType->count(), 12);
        EXPECT_EQ(d.cmbCType->itemText(2), QStringLiteral("应收单制单"));
        EXPECT_EQ(d.cmbCType->itemText(11), QStringLiteral("坏账处理制单"));
        EXPECT_EQ(d.cmbPType->itemText(0), QStringLiteral("全部"));
        EXPECT_EQ(d.cmbPType->itemText(1), QStringLiteral("记账凭证"));
        EXPECT_EQ(d.cmbPz->itemText(0), QString());
        EXPECT_EQ(d.edtDate2->text(), date.toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("凭证查询条件"));
    });
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->lblNum->text(), QStringLiteral("凭证总数：0 张"));
}

// The receivables side lists the provision vouchers after the others; the
// conditions narrow the list; refusals keep the dialog open.
TEST_F(VoucherQueryWindowTest, ConditionsRefusalsAndTheCount)
{
    const QString number = voucher(QStringLiteral("PZW1"), 3);
    // The provision has the lower number, 1 against 3, and is still expected last. An order by
    // voucher number alone would put it first.
    provision(QStringLiteral("PZW2"), 1);
    const QString customerCode =
        db().scalar("SELECT cDwCode FROM Ap_Detail WHERE cPZID = 'PZW1' LIMIT 1").toString();
    const QString customerName = db().scalar("SELECT cCusName FROM Customer WHERE cCusCode = ?", {customerCode}).toString();
    // One query: `fill` sets the conditions before OK. With a refusal given, `listed` is not
    // compared, since the loop goes on to the next case.
    struct Case {
        const char* name;
        std::function<void(frmPZ&)> fill;
        QString refusal;  // empty: the list is filled
        QStringList listed;
    };
    // The text rows() gives for PZW1 alone, not for every voucher. The type name is read from the
    // database through the ledger row's cProcStyle, so the test does not fix its wording.
    const QString all = QStringLiteral("记-0003 ") + db().scalar(
        "SELECT c.cTypeName FROM Ap_Detail a LEFT JOIN Ap_VouchType c ON c.cTypeCode = a.cProcStyle WHERE a.cPZID = 'PZW1' LIMIT 1").toString();
    // The list window is not closed between cases, so each accepted query must show its own result
    // in place of the previous one. Among the number ranges, 2 to 5 keeps voucher 3 and drops
    // provision 1.
    const Case cases[] = {
        {"everything: the provision last", [](frmPZ&) {}, {}, {all, "记-0001 计提坏账"}},
        {"a to date alone", [&](frmPZ& d) { d.edtDate2->setText(date.toString(Qt::ISODate)); }, {}, {all, "记-0001 计提坏账"}},
        {"a to date before the from date",
         [&](frmPZ& d) {
             d.edtDate1->setText(date.toString(Qt::ISODate));
             d.edtDate2->setText(date.addDays(-1).toString(Qt::ISODate));
         },
         QStringLiteral("凭证日期范围输入错误"), {}},
        {"no date", [](frmPZ& d) { d.edtDate1->setText(QStringLiteral("2025-13-40")); }, QStringLiteral("日期非法"), {}},
        {"business numbers 9 to 10 pass the check and match nothing",
         [](frmPZ& d) {
             // Compared as plain text, "10" sorts before "9" and this range would be refused as
             // reversed. It must pass, and the opposite case, 10 to 9, must be refused. The only
             // business number is T3, so nothing is listed.
             d.edtcNum1->setText(QStringLiteral("9"));
             d.edtcNum2->setText(QStringLiteral("10"));
         },
         {}, {}},
        {"business numbers 10 to 9", [](frmPZ& d) { d.edtcNum1->setText("10"); d.edtcNum2->setText("9"); },
         QStringLiteral("业务号范围输入错误"), {}},
        {"voucher numbers 5 to 2", [](frmPZ& d) { d.edtPnum1->setText("5"); d.edtPnum2->setText("2"); },
         QStringLiteral("凭证号范围输入错误"), {}},
        {"voucher numbers 2 to 5", [](frmPZ& d) { d.edtPnum1->setText("2"); d.edtPnum2->setText("5"); }, {}, {all}},
        {"the business number", [&](frmPZ& d) { d.edtcNum1->setText(number); d.edtcNum2->setText(number); }, {}, {all}},
        {"a partner by name", [&](frmPZ& d) { d.edtDw->setText(customerName); }, {}, {all}},
        {"no such partner", [](frmPZ& d) { d.edtDw->setText(QStringLiteral("没有这个客户")); }, QStringLiteral("客户非法"), {}},
        {"bad debts: provisions only", [](frmPZ& d) { d.cmbCType->setCurrentIndex(11); }, {}, {"记-0001 计提坏账"}},
        {"the maker", [](frmPZ& d) { d.cmbPz->setEditable(true); d.cmbPz->setEditText(QStringLiteral("别人")); }, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink().clear();
        QString partnerShown;
        bool okAfter = false;
        query(c.fill, [&](frmPZ& d) {
            partnerShown = d.edtDw->text();
            okAfter = d.cmdOk->isEnabled();
        });
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(sink().prompts(), QStringList{c.refusal});
            EXPECT_TRUE(okAfter) << "OK stays for another try";
            continue;
        }
        EXPECT_TRUE(sink().prompts().isEmpty()) << sink().prompts().join(u'|').toStdString();
        ASSERT_TRUE(list());
        EXPECT_EQ(rows(), c.listed);
        EXPECT_EQ(list()->lblNum->text(), QStringLiteral("凭证总数：%1 张").arg(c.listed.size()));
        if (QString::fromUtf8(c.name) == QLatin1String("a partner by name")) {
            // The name typed into the partner field has been replaced by the customer's code once
            // OK is done.
            EXPECT_EQ(partnerShown, customerCode);
        }
        // Exactly one claim after each accepted query: filling the list again must not add a
        // second one.
        EXPECT_EQ(claimsHeld(), QStringList{"AR060104"});
    }
    list()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(claimsHeld().isEmpty()) << "the list gives the claim back";
}

TEST_F(VoucherQueryWindowTest, CommandsNeedACurrentRowAndTheLastDeletionLeavesNone)
{
    voucher(QStringLiteral("PZW1"), 3);
    query([](frmPZ&) {});
    frmPZCX1* w = list();
    ASSERT_TRUE(w);
    ASSERT_EQ(rows().size(), 1);
    // Row 0 stands for no current row, since vouchers start at row 1.
    w->SpGrid().setCurrentRow(0);
    sink().clear();
    QStringList opened;
    {
        // Records and rejects any dialog a command might open, so a command that wrongly goes
        // ahead shows up in `opened`. The braces end the handler before the commands are tried on
        // a real row.
        const ModalHandlerScope none([&](QDialog& window) {
            opened << window.objectName();
            return int(QDialog::Rejected);
        });
        for (const char* key : {"update", "delete", "hc", "dj", "pz"}) w->ButtonClick(QLatin1String(key));
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(sink().shown().empty());
    EXPECT_EQ(m_modals->shown(), QStringList{QStringLiteral("frmPZ")}) << "only the dialog that filled the list";

    // The documents of the voucher; the voucher itself in the viewer.
    w->SpGrid().setCurrentRow(1);
    QStringList listedDocuments;
    m_modals->expect(QStringLiteral("frmDjList"), [&](QWidget& window) {
        for (const ViewedDocument& d : static_cast<frmDjList&>(window).documents()) listedDocuments << d.type + u' ' + d.number;
        return 0;
    });
    w->ButtonClick(QStringLiteral("dj"));
    EXPECT_EQ(listedDocuments, QStringList{QStringLiteral("R0 T3")});
    {
        QStringList viewed;
        const ModalHandlerScope viewer([&](QDialog& window) {
            if (auto* pz = qobject_cast<frmPz*>(&window))
                for (const GlLine& l : pz->current().lines) viewed << l.text(QStringLiteral("coutno_id"));
            return int(QDialog::Rejected);
        });
        w->ButtonClick(QStringLiteral("pz"));
        EXPECT_EQ(viewed, QStringList{QStringLiteral("PZW1")});
    }

    // A booked voucher is not deleted; an unbooked one is not reversed.
    db().exec("UPDATE GL_accvouch SET cbook = '记账人' WHERE coutno_id = 'PZW1'");
    // The question comes before the check for booking, so a Yes is planned even for the deletion
    // that is refused; the refusal is then the last prompt.
    sink().expect(QStringLiteral("确定要删除此凭证吗"), mb::IdYes);
    w->ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(sink().prompts().last(), QStringLiteral("此凭证已记账,不能删除"));
    db().exec("UPDATE GL_accvouch SET cbook = NULL WHERE coutno_id = 'PZW1'");
    sink().clear();
    w->ButtonClick(QStringLiteral("hc"));
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("未记账凭证不能执行冲销功能！")});
    EXPECT_EQ(rows().size(), 1);

    sink().clear();
    sink().expect(QStringLiteral("确定要删除此凭证吗"), mb::IdYes);
    w->ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("确定要删除此凭证吗")});
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(w->lblNum->text(), QStringLiteral("0 张"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cPZID = 'PZW1'").toInt(), 0);
    // The general ledger line is kept and flagged with iflag 1, while no ledger row points to the
    // voucher any more. A removed line would read as 0 here.
    EXPECT_EQ(db().scalar("SELECT iflag FROM GL_accvouch WHERE coutno_id = 'PZW1'").toInt(), 1);
    EXPECT_EQ(claimsHeld(), QStringList{"AR060104"}) << "the deletion's claim given back";
}

// Each listed voucher shows its amount (the sum of its debits over every
// line), the totals row adds them to the cent, and the list is output with
// its total through the print layer.
TEST_F(VoucherQueryWindowTest, TheListShowsEachVouchersAmountAndItsTotalAndOutputsThem)
{
    voucher(QStringLiteral("PZW1"), 3);
    voucher(QStringLiteral("PZW2"), 4);
    // Line 1 debits, two more lines: a second debit and the credit.
    const auto amounts = [&](const QString& id, qint64 first, qint64 second) {
        db().exec("UPDATE GL_accvouch SET md = ? WHERE coutno_id = ?", {Money::fromCents(first).toVariant(), id});
        const QVariant row = db().scalar("SELECT ino_id FROM GL_accvouch WHERE coutno_id = ?", {id});
        for (const auto& [inid, md, mc] : {std::tuple{2, second, qint64(0)}, std::tuple{3, qint64(0), first + second}})
            db().insertRow("GL_accvouch", {{"coutno_id", id}, {"coutsysname", "AR"}, {"coutsign", "AR"}, {"csign", "记"},
                                           {"inid", inid}, {"ino_id", row}, {"iperiod", date.month()},
                                           {"dbill_date", date.toString(Qt::ISODate)}, {"doutbilldate", date.toString(Qt::ISODate)},
                                           {"cbill", "李秀英"}, {"ccode", "6001"}, {"coutid", "X"},
                                           {"md", Money::fromCents(md).toVariant()}, {"mc", Money::fromCents(mc).toVariant()}});
    };
    amounts(QStringLiteral("PZW1"), 1000001, 29);   // 10,000.30
    amounts(QStringLiteral("PZW2"), 2938000, 0);    // 29,380.00
    query([](frmPZ&) {});
    frmPZCX1* w = list();
    ASSERT_TRUE(w);
    const VouchListModel& m = w->SpGrid().model();
    ASSERT_EQ(m.Rows(), 3);
    QStringList shown;
    // Goes one row past Rows() to take in the totals: rows 1 and 2 are the vouchers and row 3 is
    // their sum, 1000030 + 2938000 = 3938030 cents.
    for (int r = 1; r <= m.TotalsRow(); ++r) shown << m.displayText(r, QStringLiteral("mMoney"));
    EXPECT_EQ(shown, (QStringList{"10,000.30", "29,380.00", "39,380.30"}));

    if (const QString shots = qEnvironmentVariable("ARAP_SCREENSHOT_DIR"); !shots.isEmpty()) {
        w->showNormal();
        w->resize(1280, 800);
        // Lets the new size take effect and be laid out before the window is grabbed.
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(shots).filePath(QStringLiteral("voucher-query.png"))));
    }

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("vouchers.csv"));
    {
        // Answers the file dialog with the path in the temporary folder and rejects any other
        // dialog.
        const ModalHandlerScope files([&](QDialog& d) {
            auto* f = qobject_cast<QFileDialog*>(&d);
            if (!f) return int(QDialog::Rejected);
            f->selectFile(csv);
            return int(QDialog::Accepted);
        });
        w->button(QStringLiteral("output"))->trigger();
    }
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A heading, two vouchers and the totals. Amounts are written without the thousands separator
    // the grid shows, 10000.30 for 10,000.30, since the comma parts the fields.
    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("凭证号,金额,标志")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("记-0003,10000.30"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("合计"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral(",39380.30"))) << lines[3].toStdString();

    // An empty list outputs nothing and says so.
    w->Fill(RecordSet({QStringLiteral("cKey")}, {}));
    sink().clear();
    w->ButtonClick(QStringLiteral("print"));
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("没有可以输出的数据")});
}

}  // namespace
}  // namespace arap::test
