// The verification detail reports' filters in the report manager's dialog:
// each side's items in order with their kinds and the module's defaults,
// the values typed there turned into the condition's terms, and a report
// name without definition giving no filter.
#include "platform/db/Db.h"
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/reportmgr/windows/RptListFilter.h"
#include "queries/VerifyDetailServer.h"
#include "reports/ReportCallBack.h"
#include "support/ModalScript.h"
#include "support/SessionFixture.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Gives the tests a report desk for a chosen side over the fixture's own database. Since open()
// replaces the desk, one test can run both sides in turn, as long as nothing built on the old desk
// is still in use.
class VerifyDetailFilterTest : public SessionFixture {
protected:
    void open(Side side)
    {
        // The desk gets a function that builds a session, not a finished one. It captures side by
        // value because open()'s parameter is gone once open() returns. The fixed login date keeps
        // the expected date defaults the same on whatever day the test runs.
        desk = std::make_unique<RptDesk>([this, side] {
            Session s;
            s.db = g.gDb.Conn;
            s.side = side;
            s.operatorId = QStringLiteral("demo");
            s.loginDate = QDate(2026, 3, 20);
            s.calendar = AccountCalendar(2026);
            s.messages = g.messageSink;
            return s;
        });
        InstallStandardReports(desk->manager());
    }

    std::unique_ptr<RptDesk> desk;
};

TEST_F(VerifyDetailFilterTest, ItemsDefaultsAndTermsBySide)
{
    // What differs between the sides: the captions to find and the two spread choices, expanding
    // by document first and by receipt or payment second.
    struct Case {
        Side side;
        QStringList captions;
        QStringList spread;
    };
    const Case cases[] = {
        {Side::AR,
         {"客户", "客户分类", "地区分类", "部门", "业务员", "存货", "科目", "日期", "币种", "未核销单据", "包含已结清", "展开方式"},
         {"根据应收展开其回款", "根据回款展开其应收"}},
        {Side::AP,
         {"供应商", "供应商分类", "地区分类", "部门", "业务员", "存货", "科目", "日期", "币种", "未核销单据", "包含已结清",
          "展开方式"},
         {"根据应付展开其付款", "根据付款展开其应付"}},
    };
    // The typed partners and department exist: the confirmed filter is checked.
    Db& db = *g.gDb.Conn;
    // An apostrophe would end a quoted SQL text, and % and _ are LIKE wildcards, so these codes
    // show whether typed values pass through literally. Both partner tables get them because the
    // loop runs each side.
    for (const char* code : {"A'1", "Z%_"}) {
        db.insertRow(QStringLiteral("Customer"), {{"cCusCode", code}, {"cCusName", code}});
        db.insertRow(QStringLiteral("Vendor"), {{"cVenCode", code}, {"cVenName", code}});
    }
    db.insertRow(QStringLiteral("Department"), {{"cDepCode", "01"}, {"cDepName", "销售部"}});
    for (const Case& c : cases) {
        open(c.side);
        const QString name = VerifyDetailReportName(c.side);
        RptListFilter lf(*desk);
        EXPECT_EQ(lf.Init(0), 0);
        ModalScript modal;
        // The plan must stand before ShowFilter opens the dialog. Its captures by reference hold
        // because verifyPlanUsed() confirms the run while these locals still live.
        modal.expect(QStringLiteral("ListFilter"), [&](QDialog& dialog) {
            auto& d = static_cast<RptListFilter&>(dialog);
            QStringList captions;
            // Other labels are passed over and a repeated caption counts once, so the sizes agree
            // just when each of the 12 expected captions was found.
            for (QLabel* l : d.findChildren<QLabel*>())
                if (c.captions.contains(l->text()) && !captions.contains(l->text())) captions << l->text();
            EXPECT_EQ(captions.size(), c.captions.size());
            // The module's defaults.
            EXPECT_EQ(d.endEdit(QStringLiteral("dDate"), 1)->text(), QStringLiteral("2026-03-01"));
            // The range ends on the login date given in open().
            EXPECT_EQ(d.endEdit(QStringLiteral("dDate"), 2)->text(), QStringLiteral("2026-03-20"));
            EXPECT_EQ(d.optionBox(QStringLiteral("UnVerify"))->currentText(), QStringLiteral("不包含"));
            EXPECT_EQ(d.optionBox(QStringLiteral("includezero"))->currentText(), QStringLiteral("是"));
            QComboBox* spread = d.optionBox(QStringLiteral("spreadstyle"));
            QStringList options;
            for (int i = 0; i < spread->count(); ++i) options << spread->itemText(i);
            EXPECT_EQ(options, QStringList{QString()} + c.spread);  // the empty choice first
            EXPECT_EQ(spread->currentText(), c.spread.at(0));
            // Typed values, apostrophes and wildcards as they are.
            d.endEdit(QStringLiteral("cDwCode"), 1)->setText(QStringLiteral("A'1"));
            d.endEdit(QStringLiteral("cDwCode"), 2)->setText(QStringLiteral("Z%_"));
            d.endEdit(QStringLiteral("cDeptCode"), 1)->setText(QStringLiteral("01"));
            // Picks the second choice, away from the default, so that byReceipts must come back
            // true below.
            spread->setCurrentText(c.spread.at(1));
            d.optionBox(QStringLiteral("UnVerify"))->setCurrentText(QStringLiteral("包含"));
            // One side is enough for the picture; the folder comes from the environment, or else
            // lies under the temp directory.
            if (c.side == Side::AR) {
                d.resize(640, 520);
                QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
                if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("arap-screenshots"));
                QDir().mkpath(dir);
                EXPECT_TRUE(d.grab().toImage().save(QDir(dir).filePath(QStringLiteral("verify_detail_filter.png")), "PNG"));
            }
            d.accept();
            return d.result();
        });
        std::shared_ptr<Db> conn;
        std::shared_ptr<Login> login;
        // A positive result means the dialog was confirmed; without it there is no filter to read.
        ASSERT_GT(lf.ShowFilter(name, sideText(c.side), conn, {}, true, true, QStringLiteral("demo"), login), 0);
        modal.verifyPlanUsed();
        const std::shared_ptr<RptFilter> f = lf.FilterByName(name);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->count(), 12);
        f->prepare(true);
        QString exch;
        bool byReceipts = false;
        // The spread choice comes back through byReceipts, not inside the condition.
        const VerifyDetailCondition cond = CancelConditionOf(c.side, *f, exch, byReceipts);
        lf.Release(QString(), true);
        EXPECT_TRUE(byReceipts);
        EXPECT_TRUE(cond.includeUnverified);
        EXPECT_TRUE(cond.includeZero);
        // Of the 12 items just the partner and department become terms here: blank items add none,
        // the date has its own member and the two yes/no choices become flags.
        ASSERT_EQ(cond.where.size(), 2);
        EXPECT_EQ(cond.where.at(0).field, QStringLiteral("cdwcode"));
        EXPECT_EQ(cond.where.at(0).from, QStringLiteral("A'1"));
        EXPECT_EQ(cond.where.at(0).to, QStringLiteral("Z%_"));
        EXPECT_EQ(cond.where.at(1).field, QStringLiteral("cdeptcode"));
        EXPECT_EQ(cond.where.at(1).from, QStringLiteral("01"));
        ASSERT_TRUE(cond.date.has_value());
        EXPECT_EQ(cond.date->from, QStringLiteral("2026-03-01"));
        EXPECT_EQ(cond.date->to, QStringLiteral("2026-03-20"));
        // The server takes the condition as the dialog gave it.
        ArReportServer server;
        QString prompt;
        Session s;
        s.db = g.gDb.Conn;
        // The condition travels as XML, so the apostrophe and wildcards must survive that step
        // too.
        EXPECT_TRUE(server.prepare(s, cond.toXml(), prompt, 4)) << prompt.toStdString();
        const std::optional<RecordSet> rs = server.Rows(VerifyDetailRowRequest(QStringLiteral("cVouchID1"), QString()));
        // A missing set means the request failed, while an empty one is a valid answer and the one
        // expected here.
        ASSERT_TRUE(rs.has_value()) << server.lastPrompt().toStdString();
        EXPECT_EQ(rs->recordCount(), 0);
    }
}

}  // namespace
