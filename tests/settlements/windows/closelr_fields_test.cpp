// The head and line fields of the receipt and payment card as they are
// typed: the note number, the partner and its due amount, the date, the
// currency and its rate, department and salesman on the lines.
#include "CloseLrFixture.h"
#include "shell/MessageBox.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace arap::test::closelr {
namespace {

// A note number another bill holds under the same settlement style: asked
// once; Yes keeps it, No restores the number before. A style change under
// which the number is used asks the same.
TEST_F(CloseLrTest, DuplicateNoteNumberIsAskedAboutOnce)
{
    loginSupervisor();
    open(2);
    ASSERT_TRUE(typeHead("cSSName", QStringLiteral("转账支票"))) << sink().prompts().join('|').toStdString();
    ASSERT_TRUE(typeHead("cNoteNo", QStringLiteral("O'ZP<7>")));
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(stored("cNoteNo", id), QStringLiteral("O'ZP<7>"));
    const QString question = QStringLiteral("结算方式为[转账支票]的票据号[O'ZP<7>]重复，是否继续？");
    EXPECT_EQ(asked(question), 0) << "the bill's own number";

    // Modifying the bill does not make its own number a duplicate.
    click("Modify");
    EXPECT_TRUE(typeHead("cNoteNo", QStringLiteral("O'ZP<7>")));
    EXPECT_EQ(asked(question), 0);
    sink().expect(QStringLiteral("是否放弃该单据的录入？"), mb::IdYes);
    click("Cancel");

    click("Add");
    ASSERT_TRUE(typeHead("cSSName", QStringLiteral("转账支票")));
    ASSERT_TRUE(typeHead("cNoteNo", QStringLiteral("ZP-8")));
    sink().clear();
    sink().expect(question, mb::IdNo);
    EXPECT_FALSE(typeHead("cNoteNo", QStringLiteral("O'ZP<7>")));
    EXPECT_EQ(w->card()->headText("cNoteNo"), "ZP-8") << "No restores";
    sink().expect(question, mb::IdYes);
    EXPECT_TRUE(typeHead("cNoteNo", QStringLiteral("O'ZP<7>")));
    EXPECT_EQ(w->card()->headText("cNoteNo"), "O'ZP<7>") << "Yes keeps";
    EXPECT_EQ(asked(question), 2) << "once per edit";
    for (const ShownMessage& m : sink().shown())
        if (m.prompt == question) {
            EXPECT_EQ(m.flags, 36);
        }

    // Another style: no duplicate; back to the style that holds it asks.
    sink().clear();
    ASSERT_TRUE(typeHead("cSSName", QStringLiteral("现金支票")));
    EXPECT_EQ(asked(question), 0);
    sink().expect(question, mb::IdNo);
    EXPECT_FALSE(typeHead("cSSName", QStringLiteral("转账支票")));
    EXPECT_EQ(w->card()->headText("cSSName"), "现金支票");
    sink().expect(question, mb::IdYes);
    EXPECT_TRUE(typeHead("cSSName", QStringLiteral("转账支票")));
    EXPECT_EQ(w->card()->headText("cSSName"), "转账支票");
}

// A partner chosen by name that differs from a line's partner is told of
// and stands; a summary with an apostrophe and brackets goes to the
// service and back as typed.
TEST_F(CloseLrTest, HeadPartnerOtherThanALinesIsToldAndKept)
{
    loginSupervisor();
    open(2);
    editHead("cDwCode", "C001");
    editBody(1, "iAmt_f", "10");
    const QString warning = QStringLiteral("表头与表体客户不一致，请注意。");
    sink().clear();
    ASSERT_TRUE(typeHead("cCusAbbName", QStringLiteral("浦江自动化")));
    EXPECT_EQ(w->card()->bodyText(1, "cCusVen"), "C002") << "the line follows the head";
    EXPECT_EQ(asked(warning), 0) << "the lines hold the same partner";
    editBody(1, "cCusVen", "C011");
    ASSERT_EQ(w->card()->bodyText(1, "cCusVen"), "C011");
    ASSERT_TRUE(typeHead("cCusAbbName", QStringLiteral("东方机电")));
    ASSERT_EQ(asked(warning), 1) << sink().prompts().join('|').toStdString();
    for (const ShownMessage& m : sink().shown())
        if (m.prompt == warning) {
            EXPECT_EQ(m.flags, mb::Information);
        }
    EXPECT_EQ(w->card()->headText("cDwCode"), "C001") << "the edit stands";

    const QString digest = QStringLiteral("O'Neil <押金> & \"定金\"");
    ASSERT_TRUE(typeHead("cDigest", digest));
    EXPECT_EQ(w->card()->headText("cDigest"), digest);
}

// Choosing the partner proposes what the partner owes (or is owed),
// replacing an amount typed before.
TEST_F(CloseLrTest, PartnerChoiceProposesItsDueAmount)
{
    struct Case {
        const char* side;
        const char* partner;
        const char* key;
    };
    for (const Case& c : {Case{"AR", "C001", "cDwCode"}, Case{"AP", "V001", "cDwCode"}}) {
        SCOPED_TRACE(c.side);
        loginSupervisor(QLatin1String(c.side));
        w.reset();
        open(2);
        const Session& session = w->service().session();
        const Money due = QLatin1String(c.side) == QLatin1String("AR") ? GetArDueAmount(session, QLatin1String(c.partner))
                                                                       : GetApDueAmount(session, QLatin1String(c.partner));
        EXPECT_NE(due, Money::parse(QStringLiteral("1.23")).value_or(Money()));
        ASSERT_TRUE(typeHead("iAmount_f", QStringLiteral("1.23")));
        ASSERT_TRUE(typeHead(c.key, QLatin1String(c.partner)));
        EXPECT_EQ(Money::parse(w->card()->headText("iAmount")).value_or(Money()), due) << w->card()->headText("iAmount").toStdString();
    }
}

// A date in a closed month is refused as it is typed, with the words the
// save would use; an open month is taken.
TEST_F(CloseLrTest, ADateInAClosedMonthIsRefusedWhereItIsTyped)
{
    loginSupervisor();
    SysInfo& info = *g.gSysInfo;
    const int period = info.LoginPeriod();
    ASSERT_GT(period, 1);
    const int closed = info.LastClosedPeriod();
    info.setLastClosedPeriod(g.sysId, period - 1);
    open(2);
    const QDate login = w->service().session().loginDate;
    const QString before = w->card()->headText("dVouchDate");
    const struct {
        QDate date;
        bool taken;
    } cases[] = {{login.addMonths(-1), false}, {login, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        sink().clear();
        EXPECT_EQ(typeHead("dVouchDate", c.date.toString(Qt::ISODate)), c.taken);
        if (c.taken) {
            EXPECT_TRUE(sink().prompts().isEmpty()) << sink().prompts().join('|').toStdString();
            EXPECT_EQ(w->card()->headText("dVouchDate"), c.date.toString(Qt::ISODate));
        } else {
            EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("单据日期所在月已结账，请重新输入日期")});
            EXPECT_EQ(w->card()->headText("dVouchDate"), before);
        }
    }
    info.setLastClosedPeriod(g.sysId, closed);
}

// Typing a second partner's code proposes that partner's due amount, not
// the amount of the partner the field held before.
TEST_F(CloseLrTest, RetypedPartnerCodeProposesTheNewPartnersDue)
{
    struct Case {
        const char* side;
        const char* first;
        const char* second;
    };
    for (const Case& c : {Case{"AR", "C001", "C002"}, Case{"AP", "V001", "V002"}}) {
        SCOPED_TRACE(c.side);
        loginSupervisor(QLatin1String(c.side));
        w.reset();
        open(2);
        const Session& session = w->service().session();
        const bool ar = QLatin1String(c.side) == QLatin1String("AR");
        const auto dueOf = [&](const char* partner) {
            return ar ? GetArDueAmount(session, QLatin1String(partner)) : GetApDueAmount(session, QLatin1String(partner));
        };
        // An unaudited document makes the second partner owe more.
        db().insertRow(QStringLiteral("Ap_Vouch"), {{QStringLiteral("cLink"), QStringLiteral("DUE") + QLatin1String(c.side)},
                                                    {QStringLiteral("cFlag"), QLatin1String(c.side)},
                                                    {QStringLiteral("cVouchType"), ar ? "R0" : "P0"},
                                                    {QStringLiteral("cVouchID"), QStringLiteral("DUE-1")},
                                                    {QStringLiteral("dVouchDate"), session.loginDate},
                                                    {QStringLiteral("cDwCode"), QLatin1String(c.second)},
                                                    {QStringLiteral("cexch_name"), QStringLiteral("人民币")},
                                                    {QStringLiteral("iExchRate"), 1.0},
                                                    {QStringLiteral("iAmount"), Money::fromWhole(777)},
                                                    {QStringLiteral("iAmount_f"), Money::fromWhole(777)},
                                                    {QStringLiteral("iRAmount"), Money::fromWhole(777)},
                                                    {QStringLiteral("iRAmount_f"), Money::fromWhole(777)},
                                                    {QStringLiteral("bd_c"), ar ? 1 : 0}});
        ASSERT_TRUE(typeHead("cDwCode", QLatin1String(c.first)));
        ASSERT_EQ(Money::parse(w->card()->headText("iAmount")).value_or(Money()), dueOf(c.first));
        ASSERT_TRUE(typeHead("cDwCode", QLatin1String(c.second)));
        EXPECT_EQ(w->card()->headText("cDwCode"), QLatin1String(c.second));
        ASSERT_NE(dueOf(c.first), dueOf(c.second)) << "the fixture needs partners owing different amounts";
        EXPECT_EQ(Money::parse(w->card()->headText("iAmount")).value_or(Money()), dueOf(c.second))
            << w->card()->headText("iAmount").toStdString();
    }
}

// The partner's due amount fills 金额 too (the local currency), and the
// line goes with it, so the bill saves without retyping the amount.
TEST_F(CloseLrTest, ThePartnersDueFillsTheAmountAndItsLineSoTheBillSaves)
{
    for (const char* side : {"AR", "AP"}) {
        SCOPED_TRACE(side);
        // An unaudited document gives the partner a due amount of its own.
        const Money due = newBillWithDue(side, QStringLiteral("DUEF"));
        ASSERT_FALSE(HasFailure());
        const auto amount = [&](const QString& text) { return Money::parse(text).value_or(Money()); };
        EXPECT_EQ(amount(w->card()->headText("iAmount")), due);
        EXPECT_EQ(amount(w->card()->headText("iAmount_f")), due) << w->card()->headText("iAmount_f").toStdString();
        if (w->card()->rowCount() == 0) click("AddLine");
        ASSERT_GE(w->card()->rowCount(), 1);
        EXPECT_EQ(amount(w->card()->bodyText(1, QStringLiteral("iAmt_f"))), due);
        EXPECT_EQ(amount(w->card()->bodyText(1, QStringLiteral("iAmt"))), due);
        sink().clear();
        click("Save");
        ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
        EXPECT_EQ(Money::fromUnits(stored("iAmount_f", w->LinkID).toLongLong()), due);
    }
}

// A new currency chosen after the due amount was proposed keeps what the
// partner owes, a local amount, and restates the foreign amount at the new
// currency's rate; back in the local currency the two are one again, and
// the bill saves with its line.
TEST_F(CloseLrTest, ANewCurrencyRestatesTheDueAmountInIt)
{
    for (const char* side : {"AR", "AP"}) {
        SCOPED_TRACE(side);
        const Money due = newBillWithDue(side, QStringLiteral("DUEC"));
        ASSERT_FALSE(HasFailure());
        if (w->card()->rowCount() == 0) click("AddLine");
        const auto amount = [&](const QString& text) { return Money::parse(text).value_or(Money()); };
        const auto head = [&](const char* key) { return amount(w->card()->headText(QLatin1String(key))); };
        const auto line = [&](const char* key) { return amount(w->card()->bodyText(1, QLatin1String(key))); };

        ASSERT_TRUE(typeHead("cexch_name", QStringLiteral("美元")));
        const double rate = w->card()->headText("iExchRate").toDouble();
        ASSERT_GT(rate, 1.0);
        EXPECT_EQ(head("iAmount"), due);
        EXPECT_EQ(head("iAmount_f"), due.dividedBy(rate, 2));
        EXPECT_EQ(line("iAmt"), due);
        EXPECT_EQ(line("iAmt_f"), head("iAmount_f"));

        ASSERT_TRUE(typeHead("cexch_name", QStringLiteral("人民币")));
        EXPECT_EQ(head("iAmount"), due);
        EXPECT_EQ(head("iAmount_f"), due);
        ASSERT_TRUE(typeHead("cexch_name", QStringLiteral("美元")));
        sink().clear();
        click("Save");
        ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
        EXPECT_EQ(Money::fromUnits(stored("iAmount", w->LinkID).toLongLong()), due);
        EXPECT_EQ(Money::fromUnits(stored("iAmount_f", w->LinkID).toLongLong()), due.dividedBy(rate, 2));
    }
}

// 汇率 on a bill just saved reads as on the same bill loaded again, with the
// currency's rate decimals, the local currency's "1" too, on both sides.
TEST_F(CloseLrTest, TheRateOfANewBillReadsWithItsDecimalsOnceSaved)
{
    const struct {
        const char* side;
        const char* currency;
    } cases[] = {{"AR", "人民币"}, {"AP", "人民币"}, {"AR", "美元"}, {"AP", "美元"}};
    const auto rateShown = [this] {
        QWidget* editor = w->card()->headEditor(QStringLiteral("iExchRate"));
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line && editor) line = editor->findChild<QLineEdit*>();
        return line ? line->text() : QStringLiteral("(no rate box)");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.currency);
        loginSupervisor(QLatin1String(c.side));
        w.reset();
        open(2);
        const bool ar = QLatin1String(c.side) == QLatin1String("AR");
        ASSERT_TRUE(typeHead("cDwCode", ar ? QStringLiteral("C001") : QStringLiteral("V001")));
        ASSERT_TRUE(typeHead("cexch_name", QString::fromUtf8(c.currency)));
        editHead("iAmount_f", QStringLiteral("100"));
        if (w->card()->rowCount() == 0) click("AddLine");
        editBody(1, "iAmt_f", QStringLiteral("100"));
        sink().clear();
        click("Save");
        ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
        const QString link = w->LinkID;
        const QString afterSave = rateShown();
        w.reset();
        open(0, link);
        ASSERT_EQ(w->LinkID, link);
        EXPECT_EQ(afterSave, rateShown());
        if (QLatin1String(c.currency) == QLatin1String("人民币")) EXPECT_EQ(afterSave, QStringLiteral("1.0000"));
        else EXPECT_TRUE(afterSave.contains(QRegularExpression(QStringLiteral("^[1-9]\\d*\\.\\d{4}$")))) << afterSave.toStdString();
    }
}

// The lines show department and salesman by name, as the head: taken from
// the head with the partner, typed as code or name, and read back with a
// stored bill; the codes stay on the lines, hidden.
TEST_F(CloseLrTest, LinesShowTheDepartmentAndSalesmanByName)
{
    for (const char* side : {"AR", "AP"}) {
        SCOPED_TRACE(side);
        loginSupervisor(QLatin1String(side));
        w.reset();
        open(2);
        ctlVoucher& card = *w->card();
        const auto column = [&](const char* key) { return card.bodyField(card.model().bodyColumn(QLatin1String(key))); };
        for (const char* key : {"cDepName", "cPersonName"}) {
            EXPECT_TRUE(column(key).visible) << key;
            EXPECT_TRUE(column(key).reference) << key;
        }
        // Hidden columns are not the grid's.
        for (const char* key : {"cDepCode", "cPersonCode"}) EXPECT_EQ(card.model().bodyColumn(QLatin1String(key)), -1) << key;

        editHead("cDwCode", QLatin1String(QLatin1String(side) == QLatin1String("AR") ? "C001" : "V001"));
        editHead("iAmount_f", QStringLiteral("100"));
        ASSERT_FALSE(card.headText("cDepName").isEmpty()) << "the fixture's partner has a department";
        ASSERT_FALSE(card.headText("cPersonName").isEmpty()) << "and a salesman";
        if (card.rowCount() == 0) click("AddLine");
        for (const char* key : {"cDepName", "cPersonName"})
            EXPECT_EQ(card.bodyText(1, QLatin1String(key)), card.headText(QLatin1String(key))) << key;

        // A code typed in the name's column, and a name.
        editBody(1, "cDepName", QStringLiteral("0302"));
        EXPECT_EQ(card.bodyText(1, QStringLiteral("cDepName")), QStringLiteral("销售二部"));
        EXPECT_EQ(card.bodyText(1, QStringLiteral("cDepCode")), QStringLiteral("0302"));
        editBody(1, "cPersonName", QStringLiteral("赵磊"));
        EXPECT_EQ(card.bodyText(1, QStringLiteral("cPersonName")), QStringLiteral("赵磊"));
        EXPECT_EQ(card.bodyText(1, QStringLiteral("cPersonCode")), QStringLiteral("007"));
        QString refusal;
        EXPECT_FALSE(card.model().editBody(1, card.model().bodyColumn(QStringLiteral("cDepName")), QStringLiteral("无此部门"),
                                           &refusal));
        EXPECT_EQ(card.bodyText(1, QStringLiteral("cDepName")), QStringLiteral("销售二部"));

        sink().clear();
        click("Save");
        ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
        const QString id = w->LinkID;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT cDepCode FROM Ap_CloseBills WHERE iID = ?"), {id.toLongLong()}).toString(),
                  QStringLiteral("0302"));
        w.reset();
        open(0, id);
        EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cDepName")), QStringLiteral("销售二部"));
        EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cPersonName")), QStringLiteral("赵磊"));
    }
}

}  // namespace
}  // namespace arap::test::closelr
