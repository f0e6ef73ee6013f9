// The exchange-difference wizard on the demo company: the opening and its
// rate grid by currency and by account, the checks of "下一步" in order,
// the result page with its groupings, marks and totals, and "确定" posting,
// refused by a held system lock, and with nothing marked.
#include "exchange_baddebt/windows/FrmHdsy.h"
#include "platform/db/Db.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "posting/GeneratedBills.h"
#include "posting/SystemLock.h"
#include "shell/CurrentSession.h"
#include "shell/clsTask.h"
#include "shell/windows/SuperGrid.h"
#include "support/DemoSession.h"
#include "support/MessageShot.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace arap::test {
namespace {

const QString kUsd = QStringLiteral("美元");
const QString kEur = QStringLiteral("欧元");

class ExchangeWindowsTest : public DemoSessionFixture {
protected:
    void TearDown() override
    {
        if (m_w) {
            m_w->unload();
            delete m_w;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DemoSessionFixture::TearDown();
    }

    void login(const char* side, int style)
    {
        loginSupervisor(QLatin1String(side));
        db().exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = ? AND cName = 'ExchStyle'"),
                  {QString::number(style), QString::fromLatin1(side)});
        g.gSysInfo->Refresh();
    }

    // An audited other receivable or payable in dollars at 7.1.
    QString bill(const QString& who, const char* dollars, const char* date = "2025-01-10")
    {
        const Session s = CurrentSession();
        const double f = QString::fromLatin1(dollars).toDouble();
        const QString type = s.isAp() ? QStringLiteral("P0") : QStringLiteral("R0");
        QList<QPair<QString, QString>> head{{"cVouchType", type},
                                            {"dVouchDate", QLatin1String(date)},
                                            {"cDwCode", who},
                                            {"cexch_name", kUsd},
                                            {"iExchRate", "7.1"},
                                            {"bd_c", s.isAp() ? "False" : "True"},
                                            {"iAmount", QString::number(f * 7.1, 'f', 2)},
                                            {"iAmount_f", QString::number(f, 'f', 2)},
                                            {"cDigest", "外币货款"}};
        GeneratedBill b;
        QString err;
        Transaction t(db());
        EXPECT_TRUE(CreateBillByBO(s, kGeneratedOtherDocument, GeneratedHead(head), QDomDocument(), b, err, s.sysId()))
            << err.toStdString();
        ApVouchBO bo;
        bo.init(s);
        QString text;
        EXPECT_TRUE(bo.audit(auditCondition(b.cLink, QString(), type, b.cVouchID), text)) << text.toStdString();
        t.commit();
        return b.cVouchID;
    }

    FrmHdsy& open()
    {
        const QString claim = CurrentSession().sysId() + QStringLiteral("0507");
        m_w = new FrmHdsy;
        clsTask task;
        EXPECT_TRUE(task.TaskBegin(claim));
        m_w->Start(TaskClaim::adopt(claim));
        return *m_w;
    }
    static int rateRow(FrmHdsy& w, const QString& currency, const QString& account = QString())
    {
        for (int r = 1; r < w.rateGrid().Rows(); ++r)
            if (w.rateGrid().TextMatrix(r, 2) == currency && (account.isEmpty() || w.rateGrid().TextMatrix(r, 0) == account))
                return r;
        return 0;
    }
    static void mark(FrmHdsy& w, const QString& currency, const QString& rate = QString())
    {
        const int r = rateRow(w, currency);
        ASSERT_GT(r, 0) << currency.toStdString();
        w.GridExch_DblClick(r, 5);
        if (!rate.isNull()) w.rateGrid().setTextMatrix(r, 4, rate);
    }
    // The result grid's lines, the columns given, cells joined by '|'.
    static QStringList lines(FrmHdsy& w, const QList<int>& cols)
    {
        QStringList out;
        const SuperGrid& g = w.resultGrid();
        for (int r = 1; r < g.Rows(); ++r) {
            QStringList cells;
            for (int c : cols) cells << g.TextMatrix(r, c);
            out << cells.join(u'|');
        }
        return out;
    }
    void snap(QWidget& w, const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QDir(dir).filePath(QLatin1String(name))));
        w.hide();
    }

    FrmHdsy* m_w = nullptr;
};

// The opening on either side and style: the date of the first open month,
// the classes, the partner word, the rate grid by currency with its
// proposed month-end rates (the rate column hidden in style 1), by account
// with the account columns, and the rates proposed only on loading.
TEST_F(ExchangeWindowsTest, OpeningAndTheRateGrid)
{
    struct Case {
        const char* side;
        int style;
        const char* invoices;
        const char* partner;
        const char* account;  // the side's dollar account
    };
    for (const Case& c : {Case{"AR", 2, "销售发票", "客户", "112202"}, Case{"AP", 1, "采购发票", "供应商", "220202"}}) {
        SCOPED_TRACE(c.side);
        login(c.side, c.style);
        FrmHdsy& w = open();
        EXPECT_EQ(w.windowTitle(), "汇兑损益");
        EXPECT_EQ(w.page(), 0);
        EXPECT_FALSE(w.cmdOk->isEnabled());
        EXPECT_EQ(w.Edit1->text(), "2025/01/31");
        EXPECT_EQ(w.CboVouchName->count(), 5);
        EXPECT_EQ(w.CboVouchName->itemText(0), "");
        EXPECT_EQ(w.CboVouchName->itemText(1), QString::fromUtf8(c.invoices));
        EXPECT_EQ(w.lblDw->text(), QString::fromUtf8(c.partner));
        EXPECT_FALSE(w.Frame1->isVisibleTo(&w));
        EXPECT_EQ(w.heightTwips(), 4785);
        EXPECT_TRUE(w.Option1[0]->isChecked());
        EXPECT_EQ(w.style(), c.style);
        ASSERT_NE(w.engine(), nullptr);

        SuperGrid& g = w.rateGrid();
        EXPECT_EQ(g.colwidth(0), 0);
        EXPECT_EQ(g.colwidth(4), c.style == 2 ? 800 : 0);
        EXPECT_EQ(g.TextMatrix(0, 4), c.style == 2 ? "汇率" : "");
        const int usd = rateRow(w, kUsd);
        ASSERT_GT(usd, 0);
        EXPECT_EQ(g.TextMatrix(usd, 4), "7.115") << "January's month-end rate, also in style 1";
        EXPECT_EQ(g.TextMatrix(usd, 6), "1");
        EXPECT_EQ(g.TextMatrix(usd, 3), "");
        EXPECT_GT(rateRow(w, kEur), 0);
        EXPECT_EQ(rateRow(w, QStringLiteral("人民币")), 0);

        // A later date proposes nothing until the grid loads again.
        w.Edit1->setText("2025/02/28");
        EXPECT_EQ(g.TextMatrix(usd, 4), "7.115");
        w.Option1_Click(1);
        const int byAccount = rateRow(w, kUsd, QLatin1String(c.account));
        ASSERT_GT(byAccount, 0);
        EXPECT_EQ(g.colwidth(0), 1000);
        EXPECT_EQ(g.TextMatrix(byAccount, 1), kUsd);
        EXPECT_EQ(g.TextMatrix(byAccount, 4), "7.105");
        for (int r = 1; r < g.Rows(); ++r) EXPECT_FALSE(g.TextMatrix(r, 0).isEmpty());
        // A box without a date proposes no rate.
        w.Edit1->setText("2025/13/45");
        w.Option1_Click(0);
        EXPECT_EQ(g.TextMatrix(rateRow(w, kUsd), 4), "0");

        // 全选 and 全消 on the first page; the frame by "过滤".
        w.cmdAll_Click();
        for (int r = 1; r < g.Rows(); ++r) EXPECT_EQ(g.TextMatrix(r, 5), "Y");
        w.cmdNone_Click();
        for (int r = 1; r < g.Rows(); ++r) EXPECT_EQ(g.TextMatrix(r, 5), "");
        w.cmdFilter_Click();
        EXPECT_TRUE(w.Frame1->isVisibleTo(&w));
        EXPECT_GT(w.heightTwips(), 4785);
        w.Edit1->setText("2025/01/31");
        w.CboVouchName->setCurrentIndex(1);
        w.CboVouchName_Click();
        if (QLatin1String(c.side) == QLatin1String("AR")) snap(w, "exchange-wizard-first-page.png");
        w.cmdFilter_Click();
        EXPECT_EQ(w.heightTwips(), 4785);
        EXPECT_FALSE(w.Frame1->isVisibleTo(&w));

        w.unload();
        EXPECT_TRUE(claimsHeld().isEmpty());
        delete m_w;
        m_w = nullptr;
    }
}

// The type lists by class.
TEST_F(ExchangeWindowsTest, TypeListsByClass)
{
    login("AR", 2);
    FrmHdsy& w = open();
    const auto types = [&](int cls) {
        w.CboVouchName->setCurrentIndex(cls);
        w.CboVouchName_Click();
        QStringList out;
        for (int i = 0; i < w.CboVouchType->count(); ++i) out << w.CboVouchType->itemText(i);
        return out;
    };
    EXPECT_EQ(types(0), QStringList{"全部"});
    EXPECT_FALSE(w.CboVouchType->isEnabled());
    const QStringList invoices = types(1);
    ASSERT_EQ(invoices.size(), 5);
    EXPECT_TRUE(invoices.at(1).startsWith("26 ")) << invoices.at(1).toStdString();
    EXPECT_GT(invoices.at(1).size(), 3);
    EXPECT_TRUE(w.CboVouchType->isEnabled());
    EXPECT_GE(types(2).size(), 2);
    EXPECT_EQ(types(3), (QStringList{"全部", "收款单", "付款单"}));
    EXPECT_EQ(types(4), QStringList{"全部"});
}

// The checks of "下一步" in their order, each with its text, icon and
// where it leaves the date box; the rate checks only in style 2.
TEST_F(ExchangeWindowsTest, ChecksOfNextInOrder)
{
    login("AR", 2);
    FrmHdsy& w = open();
    struct DateCase {
        const char* text;
        int closed;
        const char* start;  // the module's start date, when set
        const char* refusal;
        bool selected;
    };
    const DateCase dates[] = {
        {"2025/02/30", 0, nullptr, "计算日期非法！", true},
        {"2024/12/31", 0, nullptr, "计算日期应在本会计年度内！", true},
        {"2025/01/31", 0, "2025-02-10", "计算日期应大于等于系统启用日期2025-02-01！", false},
        {"2025/01/20", 1, nullptr, "计算日期所在月已结账，请重新输入日期！", true},
        {"2025/03/10", 1, nullptr, "2月未结账,计算日期非法！", true},
        {"2025/03/20", 2, nullptr, "计算日期应小于等于当前业务日期！", true},
        {"", 0, nullptr, "1月未结账,计算日期非法！", true},
    };
    const QDate start = SystemStartDate(db(), QStringLiteral("AR"));
    for (const DateCase& d : dates) {
        SCOPED_TRACE(d.text);
        g.gSysInfo->setLastClosedPeriod("AR", d.closed);
        SetSystemStartDate(db(), QStringLiteral("AR"), d.start ? QDate::fromString(QLatin1String(d.start), Qt::ISODate) : start);
        sink().clear();
        w.Edit1->setText(QLatin1String(d.text));
        w.cmdNext_Click();
        ASSERT_EQ(sink().prompts(), QStringList{QString::fromUtf8(d.refusal)});
        EXPECT_EQ(sink().shown().back().flags, 48);
        EXPECT_EQ(w.Edit1->hasSelectedText(), d.selected);
        EXPECT_EQ(w.page(), 0);
    }
    EXPECT_EQ(w.Edit1->text(), "2025-03-15") << "an empty date takes the login date";
    g.gSysInfo->setLastClosedPeriod("AR", 0);
    SetSystemStartDate(db(), QStringLiteral("AR"), start);

    // A good date is normalised; then the rates and the condition boxes.
    w.Edit1->setText("2025-1-31");
    const auto next = [&] {
        sink().clear();
        w.cmdNext_Click();
        return sink().prompts().join(u';');
    };
    EXPECT_EQ(next(), "请至少选择一个币种！");
    EXPECT_EQ(w.Edit1->text(), "2025/01/31");
    mark(w, kUsd, "");
    EXPECT_EQ(next(), "汇率不能为空！");
    w.rateGrid().setTextMatrix(rateRow(w, kUsd), 4, "0");
    EXPECT_EQ(next(), "汇率应大于零！");
    EXPECT_EQ(sink().shown().back().flags, 48);
    w.rateGrid().setTextMatrix(rateRow(w, kUsd), 4, "7.2");

    const QString contractType = g.gPubSvc->ContractTypeNames().value(0).section(u' ', 0, 0);
    struct BoxCase {
        QLineEdit* box;
        const char* text;
        const char* refusal;
    };
    const BoxCase boxes[] = {
        {w.txtDwCode1, "X999", "客户非法！"},
        {w.txtDwCode2, "X999", "客户非法！"},
        {w.txtVouchDate1, "2025/02/30", "日期非法！"},
        {w.txtVouchDate2, "2025/13/01", "日期非法！"},
        {w.txtDep, "99", "部门非法！"},
        {w.txtPsn, "999", "业务员非法！"},
        {w.txtContractType, "没有的类型", "合同类型非法！"},
    };
    for (const BoxCase& b : boxes) {
        SCOPED_TRACE(b.text);
        b.box->setText(QString::fromUtf8(b.text));
        EXPECT_EQ(next(), QString::fromUtf8(b.refusal));
        EXPECT_EQ(sink().shown().back().flags, 64);
        b.box->clear();
    }
    // Codes are written back, dates normalised; a contract type without a
    // first number is checked and adds nothing.
    w.txtDwCode1->setText(db().scalar("SELECT cCusName FROM Customer WHERE cCusCode = 'C001'").toString());
    w.txtVouchDate1->setText("2025-1-1");
    w.txtContractType->setText(contractType);
    ASSERT_FALSE(contractType.isEmpty());
    // No dollar document in the range: the page says there is nothing to
    // revalue, why, and the way back; "确定" stays off.
    const QString said = next();
    EXPECT_TRUE(said.startsWith(QStringLiteral("没有需要计算汇兑损益的单据。\n"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("上一步")));
    if (!sink().shown().empty()) SnapMessage(sink().shown().back(), "exchange-nothing-to-revalue.png");
    EXPECT_EQ(w.page(), 1);
    EXPECT_EQ(w.txtDwCode1->text(), "C001");
    EXPECT_EQ(w.txtVouchDate1->text(), "2025/01/01");
    EXPECT_TRUE(w.lastCondition().contains("<dRegDate>2025/01/31</dRegDate>")) << w.lastCondition().toStdString();
    EXPECT_FALSE(w.lastCondition().contains("cContractType")) << w.lastCondition().toStdString();
    EXPECT_TRUE(w.lastCondition().contains("iexchrate=\"7.2\"")) << w.lastCondition().toStdString();
    EXPECT_FALSE(w.Edit1->isEnabled());
    EXPECT_FALSE(w.cmdNext->isEnabled());
    EXPECT_FALSE(w.cmdOk->isEnabled());

    // Back: the first page again, marks kept.
    w.cmdPrev_Click();
    EXPECT_EQ(w.page(), 0);
    EXPECT_TRUE(w.cmdNext->isEnabled());
    EXPECT_FALSE(w.cmdOk->isEnabled());
    EXPECT_TRUE(w.Edit1->isEnabled());
    EXPECT_TRUE(w.cmdFilter->isVisibleTo(&w));
    EXPECT_EQ(w.rateGrid().TextMatrix(rateRow(w, kUsd), 5), "Y");

    // Rates with more decimals than the currency keeps are refused.
    SuperGrid& rates = w.rateGrid();
    sink().clear();
    ASSERT_TRUE(rates.setCurrentCell(rateRow(w, kUsd), 4));
    ASSERT_TRUE(rates.StartEdit());
    rates.setEditText("7.12345");
    EXPECT_FALSE(rates.EndEdit());
    EXPECT_EQ(sink().prompts(), QStringList{"超出设定的汇率小数位"});
    EXPECT_EQ(sink().shown().back().flags, 16);
    rates.setEditText("7.1234");
    EXPECT_TRUE(rates.EndEdit());
    EXPECT_EQ(rates.TextMatrix(rateRow(w, kUsd), 4), "7.1234");
}

// Leaving the code boxes: refusals, codes written back, rights tested.
TEST_F(ExchangeWindowsTest, LeavingTheCodeBoxes)
{
    login("AP", 2);
    FrmHdsy& w = open();
    struct Leave {
        QLineEdit* box;
        const char* text;
        const char* refusal;
        const char* shown;
    };
    const Leave leaves[] = {
        {w.txtDwCode1, "X999", "单位非法", "X999"},
        {w.txtDwCode1, "V001", nullptr, "V001"},
        {w.txtDep, "99", "部门非法", "99"},
        {w.txtDep, "0301", nullptr, "0301"},
        {w.txtPsn, "999", "业务员非法", "999"},
        {w.txtPsn, "004", nullptr, "004"},
    };
    for (const Leave& l : leaves) {
        SCOPED_TRACE(l.text);
        sink().clear();
        l.box->setText(QString::fromUtf8(l.text));
        EXPECT_EQ(w.LeaveField(l.box, nullptr), l.refusal == nullptr);
        EXPECT_EQ(sink().prompts(), l.refusal ? QStringList{QString::fromUtf8(l.refusal)} : QStringList{});
        if (l.refusal) {
            EXPECT_EQ(sink().shown().back().flags, 64);
        }
        EXPECT_EQ(l.box->text(), QString::fromUtf8(l.shown));
    }
    // Toward 取消 or the box's own button nothing is checked.
    sink().clear();
    w.txtDwCode1->setText("X999");
    EXPECT_TRUE(w.LeaveField(w.txtDwCode1, w.cmdCancel));
    EXPECT_TRUE(w.LeaveField(w.txtDwCode1, w.cmdDw1));
    EXPECT_TRUE(sink().prompts().isEmpty());
    // On AP the partner check names the vendor.
    w.txtDwCode1->setText("X999");
    mark(w, kUsd);
    w.cmdNext_Click();
    EXPECT_EQ(sink().prompts(), QStringList{"供应商非法！"});
}

// The result page: document lines with totals by direction; marks toggled
// move their amount; each grouping reselects everything; "科目" only by
// account; a result without records; posting with the voucher question.
TEST_F(ExchangeWindowsTest, ResultPageGroupingsMarksAndPosting)
{
    login("AR", 2);
    const QString a = bill("C001", "1000");
    const QString b = bill("C002", "200");
    FrmHdsy& w = open();
    mark(w, kUsd, "7.2");
    w.cmdNext_Click();
    ASSERT_TRUE(sink().prompts().isEmpty()) << sink().prompts().join(u';').toStdString();
    ASSERT_EQ(w.page(), 1);
    EXPECT_EQ(w.Combo1->count(), 3) << "no 科目 by currency";
    EXPECT_EQ(w.Combo1->currentIndex(), 0);
    SuperGrid& g = w.resultGrid();
    EXPECT_EQ(g.TextMatrix(0, 4), "客户");
    const QString c1 = db().scalar("SELECT cCusName FROM Customer WHERE cCusCode = 'C001'").toString();
    EXPECT_EQ(g.TextMatrix(1, 4), c1);
    EXPECT_FALSE(g.TextMatrix(1, 1).isEmpty());
    EXPECT_EQ(lines(w, {2, 3, 9, 10, 11, 12, 13, 14, 15, 16}),
              (QStringList{a + "|C001|" + kUsd + "|1,000.00|7,100.00|7.2|7,200.00|借|100.00|Y",
                           b + "|C002|" + kUsd + "|200.00|1,420.00|7.2|1,440.00|借|20.00|Y", "||||8,520.00||8,640.00|借|120.00|",
                           "||||0.00||0.00|贷|0.00|"}));
    EXPECT_EQ(g.TextMatrix(3, 1), "借方合计");
    EXPECT_EQ(g.TextMatrix(4, 1), "贷方合计");
    snap(w, "exchange-wizard-result-page.png");

    // A double click moves the line's difference out of its total and back.
    w.Grid_DblClick(2, 5);
    EXPECT_EQ(g.TextMatrix(2, 16), "");
    EXPECT_EQ(g.TextMatrix(3, 15), "100.00");
    w.Grid_DblClick(3, 5);  // the total line: nothing
    EXPECT_EQ(g.TextMatrix(3, 15), "100.00");
    w.cmdNone_Click();
    EXPECT_EQ(g.TextMatrix(3, 15), "0.00");
    EXPECT_EQ(g.TextMatrix(1, 16), "");

    // Regrouping by partner and by currency reselects all; the selected
    // totals equal the full ones.
    for (int grouping : {1, 2, 0}) {
        SCOPED_TRACE(grouping);
        w.Combo1->setCurrentIndex(grouping);
        w.Combo1_Click();
        const int n = g.Rows() - 3;
        Money sum;
        for (int r = 1; r <= n; ++r) {
            EXPECT_EQ(g.TextMatrix(r, 16), "Y");
            sum += Money::parse(g.TextMatrix(r, 15).remove(u',')).value();
        }
        EXPECT_EQ(g.TextMatrix(n + 1, 15), sum.toGroupedString(2));
        EXPECT_EQ(g.TextMatrix(n + 1, grouping == 0 ? 1 : grouping == 1 ? 4 : 9), "借方合计");
        EXPECT_EQ(g.colwidth(1), grouping == 0 ? 1000 : 0);
        EXPECT_EQ(g.colwidth(4), grouping <= 1 ? 1500 : 0);
    }
    EXPECT_EQ(g.Rows(), 5);

    // Nothing marked: refused, the page stays.
    w.cmdNone_Click();
    sink().clear();
    w.cmdOk_Click();
    EXPECT_EQ(sink().prompts(), QStringList{"没有选择任何数据！"});
    EXPECT_EQ(sink().shown().back().flags, 48);

    // A held system lock refuses; the page and its marks stay. Only the
    // first line is then posted, not what the refused try marked.
    w.cmdAll_Click();
    {
        Session holder = CurrentSession();
        holder.login = otherLogin(demo::kSupervisor, QStringLiteral("AR"), QStringLiteral("PC-LOCK"));
        SystemLock held(holder);
        ASSERT_TRUE(held.held());
        sink().clear();
        w.cmdOk_Click();
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown().back().flags, 0);
        EXPECT_EQ(w.page(), 1);
        EXPECT_EQ(g.TextMatrix(1, 16), "Y");
        EXPECT_EQ(w.result(), 0);
    }
    w.Grid_DblClick(2, 5);
    sink().clear();
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    w.cmdOk_Click();
    EXPECT_EQ(sink().prompts(), QStringList{"是否立即制单"});
    EXPECT_EQ(sink().shown().back().flags, 36);
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_TRUE(claimsHeld().isEmpty());
    const RecordSet rows =
        db().query("SELECT cVouchID, iDAmount, dRegDate FROM Ap_Detail WHERE cProcStyle = '9M' AND cFlag = 'AR' ORDER BY cVouchID");
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.at(0, 0).toString(), a);
    EXPECT_EQ(rows.at(0, 1).toMoney().toString(2), "100.00");

    // The next run shows the last calculation and offers "科目" by account;
    // a currency without documents gives the header and one empty line.
    delete m_w;
    m_w = nullptr;
    FrmHdsy& again = open();
    EXPECT_EQ(again.rateGrid().TextMatrix(rateRow(again, kUsd), 3), "2025-01-31");
    again.Option1_Click(1);
    EXPECT_GT(rateRow(again, kUsd, "112202"), 0);
    mark(again, kEur, "7.8");
    again.cmdNext_Click();
    ASSERT_EQ(again.page(), 1);
    EXPECT_EQ(again.Combo1->count(), 4);
    EXPECT_EQ(again.Combo1->itemText(3), "科目");
    SuperGrid& empty = again.resultGrid();
    EXPECT_EQ(empty.Rows(), 2);
    again.cmdAll_Click();
    EXPECT_EQ(empty.TextMatrix(1, 16), "");
    again.cmdNone_Click();
    EXPECT_EQ(empty.Rows(), 2);
    sink().clear();
    again.cmdOk_Click();
    EXPECT_EQ(sink().prompts(), QStringList{"没有选择任何数据！"});
}

// Style 1 clears the residual local balance: no rate is checked, the
// layout of eleven columns sums the local balance.
TEST_F(ExchangeWindowsTest, StyleOneSkipsTheRatesAndSumsTheLocalBalance)
{
    login("AP", 1);
    const QString a = bill("V001", "100");
    // The foreign amount is settled, a local residue of 3.50 is left.
    db().exec("UPDATE Ap_Detail SET iCAmount_f = ?, iDAmount_f = ?, iCAmount = ?, iDAmount = ? WHERE cVouchID = ? AND cFlag = 'AP'",
              {Money(), Money(), Money::parse("3.50").value(), Money(), a});
    FrmHdsy& w = open();
    mark(w, kUsd, "");
    w.cmdNext_Click();
    ASSERT_TRUE(sink().prompts().isEmpty()) << sink().prompts().join(u';').toStdString();
    ASSERT_EQ(w.page(), 1);
    SuperGrid& g = w.resultGrid();
    EXPECT_EQ(g.Cols(), 11);
    EXPECT_EQ(g.TextMatrix(0, 4), "供应商");
    EXPECT_EQ(g.TextMatrix(0, 9), "本币余额");
    ASSERT_EQ(g.Rows(), 4) << lines(w, {1, 2, 3, 7, 8, 9}).join(u'\n').toStdString();
    EXPECT_EQ(g.TextMatrix(1, 10), "Y");
    const int total = g.TextMatrix(1, 8) == "借" ? 2 : 3;
    EXPECT_EQ(g.TextMatrix(total, 9), g.TextMatrix(1, 9));
}

}  // namespace
}  // namespace arap::test
