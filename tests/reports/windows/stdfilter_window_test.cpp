// A standard report's filter confirmed in the report manager's dialog: a
// refusal is told in the plain box and keeps the dialog open with every
// value; corrected, the report opens.
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/reportmgr/windows/RptListFilter.h"
#include "reports/ReportCallBack.h"
#include "support/ModalScript.h"
#include "support/SessionFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Runs the filter exchange without a user: the desk builds a receivables session from its lambda,
// a scripted step plays the person at the modal dialog, and OpenReport drives both. The step
// confirms with the start date alone, then adds the end date and confirms again. It has to be
// queued before OpenReport, because the dialog comes up inside that call. Afterwards the filter is
// read back from the report manager.
class StdFilterWindowTest : public SessionFixture {};

TEST_F(StdFilterWindowTest, ADetailLedgerWithAStartDateAloneIsRefusedThenOpens)
{
    RptDesk desk([this] {
        Session s;
        s.db = g.gDb.Conn;
        s.side = Side::AR;
        s.operatorId = QStringLiteral("demo");
        s.loginDate = QDate(2026, 3, 20);
        s.calendar = AccountCalendar(2026);
        s.messages = g.messageSink;
        s.appTitle = QStringLiteral("应收款管理");
        return s;
    });
    InstallStandardReports(desk.manager());
    const QString name = QStringLiteral("应收明细账");
    ModalScript modal;
    modal.expect(QStringLiteral("ListFilter"), [&](QDialog& dialog) {
        auto& d = static_cast<RptListFilter&>(dialog);
        int beeps = 0;
        // The beep is swapped for a counter, so the test can tell one sound at the refusal from
        // none at the corrected confirmation.
        d.beep = [&beeps] { ++beeps; };
        d.show();
        QLineEdit* from = d.endEdit(QStringLiteral("dDate"), 1);
        QLineEdit* to = d.endEdit(QStringLiteral("dDate"), 2);
        // ADD_FAILURE with a return is used because gtest's ASSERT macros do not compile in a
        // lambda that returns a value; going on would dereference a null edit.
        if (!from || !to) {
            ADD_FAILURE() << "no date line";
            return int(QDialog::Rejected);
        }
        from->setText(QStringLiteral("2026-03-01"));
        to->clear();
        QPushButton* ok = d.findChild<QPushButton*>(QStringLiteral("cmdOK"));
        ok->click();
        // Refused: told once in the plain box; the dialog stays with its values.
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("起始日期和终止日期都要输入")});
        EXPECT_EQ(beeps, 1);
        // front() on an empty list is undefined, and the prompt check above does not stop the test
        // when it fails.
        if (!sink().shown().empty()) {
            EXPECT_TRUE(sink().shown().front().plain);
            EXPECT_EQ(sink().shown().front().flags, 0);
        }
        EXPECT_EQ(from->text(), QStringLiteral("2026-03-01"));
        to->setText(QStringLiteral("2026-03-20"));
        ok->click();
        EXPECT_EQ(beeps, 1) << "a confirmed filter sounds nothing";
        return d.result();
    });
    QString op = QStringLiteral("demo");
    std::shared_ptr<Db> conn;
    EXPECT_TRUE(desk.manager().OpenReport(name, QStringLiteral("AR"), QString(), op, conn));
    modal.verifyPlanUsed();
    EXPECT_EQ(sink().prompts().size(), 1);
    const std::shared_ptr<RptFilter> f = desk.manager().ReportFilterByName(name);
    ASSERT_TRUE(f);
    // The end date typed on the second try has to reach the filter the manager keeps, not just the
    // edit box.
    EXPECT_FALSE(RptFilterItem::isEmpty(f->itemByName(QStringLiteral("dDate"))->varValue2));
}

}  // namespace
