// The standard reports' formats and drill-downs: the format actions, the
// detail ledger a row opens, and the chooser of a detail-ledger row.
#include "StdReportsFixture.h"
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;
using namespace arap::test::stdreports;

namespace {

// A format with the columns the formats switch, all hidden or all shown.
RptFormat amountColumns(bool visible)
{
    RptFormat f;
    for (const char* c : {"rate", "price", "qc_f", "qc_s", "qc", "jf_f", "jf_s", "jf", "df_f", "df_s", "df", "ye_f",
                          "ye_s", "ye", "jf_f2", "jf_s2", "jf2", "df_f2", "df_s2", "df2", "ye_f2", "ye_s2", "ye2"}) {
        RptColumn col;
        col.Name = QLatin1String(c);
        col.visible = visible;
        f.cols.append(col);
    }
    return f;
}

QString shown(const RptFormat& f)
{
    QStringList out;
    for (const RptColumn& c : f.cols)
        if (c.visible) out << c.Name;
    return out.join(u' ');
}

TEST(StdReportFormats, ApplyRepFormatAsTheTableSays)
{
    struct Case {
        const char* action;
        const char* report;
        bool split;
        bool detail;
        bool startShown;
        const char* shown;
    };
    const Case cases[] = {
        {"金额式", "应收余额表", false, false, false, "qc jf df ye"},
        {"外币金额式", "应收余额表", false, false, false, "rate qc_f qc jf_f jf df_f df ye_f ye"},
        {"数量外币式", "应付总账表", true, false, false,
         "rate price qc_f qc_s qc jf_f jf_s jf df_f df_s df ye_f ye_s ye jf_f2 jf_s2 jf2 df_f2 df_s2 df2"},
        {"数量金额式", "应收明细账", true, false, false, "price qc_s qc jf_s jf df_s df ye_s ye jf_s2 jf2 df_s2 df2"},
        // Without the split flag the second block keeps what it had.
        {"金额式", "应收总账表", false, false, true, "qc jf df ye jf_f2 jf_s2 jf2 df_f2 df_s2 df2 ye_f2 ye_s2 ye2"},
        // The statements: the first block's balance by the detail flag, the second's by the format.
        {"外币金额式", "应收对账单", false, true, false, "rate qc_f qc jf_f jf df_f df ye_f2 ye2"},
        {"外币金额式", "应付对账单", false, false, false, "rate qc_f qc jf_f jf df_f df ye_f ye ye_f2 ye2"},
        {"数量金额式", "应收对账单", false, true, true, "price qc_s qc jf_s jf df_s df jf_f2 jf_s2 jf2 df_f2 df_s2 df2 ye_s2 ye2"},
        {"金额式", "应收对账单", false, false, false, "qc jf df ye ye2"},
        // Anything else changes nothing.
        {"...", "应收对账单", true, true, true, nullptr},
        {"金额式 ", "应收余额表", true, false, false, ""},
    };
    for (const Case& c : cases) {
        RptFormat f = amountColumns(c.startShown);
        const QString before = shown(f);
        ApplyRepFormat(QString::fromUtf8(c.action), QString::fromUtf8(c.report), c.split, c.detail, f);
        EXPECT_EQ(shown(f), c.shown ? QString::fromUtf8(c.shown) : before) << c.action << " " << c.report;
    }
}

TEST(StdReportFormats, LayoutFlagsReadTheItemsInTheirOrder)
{
    struct Case {
        QList<QPair<const char*, const char*>> items;
        bool split;
        bool detail;
    };
    const QList<Case> cases{
        {{{"codw", "包含"}, {"ShowMode", "应收应付分列"}, {"dzmode", "明细"}}, true, true},
        {{{"codw", "包含"}, {"ShowMode", "应收应付同列"}}, false, false},
        {{{"CODW", "包含"}}, true, false},
        // ShowMode before codw: codw alone decides.
        {{{"ShowMode", "应收应付同列"}, {"codw", "包含"}}, true, false},
        {{{"codw", "不包含"}, {"showmode", "应收应付分列"}, {"dzmode", "回款"}}, false, false},
        {{{"codw", " 包含"}, {"dzmode", ""}}, false, false},
    };
    for (const Case& c : cases) {
        RptFilter f;
        for (const auto& [name, value] : c.items) {
            RptFilterItem i;
            i.Name = QLatin1String(name);
            i.setValue1(QString::fromUtf8(value));
            f.add(i);
        }
        const StdLayoutFlags flags = StdReportLayoutFlags(f);
        EXPECT_EQ(flags.split, c.split) << c.items.first().first;
        EXPECT_EQ(flags.detail, c.detail) << c.items.first().first;
    }
}

// The viewers of the drill-downs, recording what they were asked.
class RecordingViewers : public IStdDrillViewers {
public:
    QString choose(const QStringList& lines) override
    {
        calls << QStringLiteral("choose:") + lines.join(u',');
        return answer;
    }
    void showDocuments(const QString& sysId, const QString& typeCode, const QString& documentNo) override
    {
        calls << QStringLiteral("documents:%1|%2|%3").arg(sysId, typeCode, documentNo);
    }
    void showVoucher(const QString& sysId, const QString& outSysName, int period, const QString& outSign,
                     const QString& outId) override
    {
        calls << QStringLiteral("voucher:%1|%2|%3|%4|%5").arg(sysId, outSysName).arg(period).arg(outSign, outId);
    }
    bool claim(const QString& function) override
    {
        calls << QStringLiteral("claim:") + function;
        return claimAnswer;
    }
    void release(const QString& function) override { calls << QStringLiteral("release:") + function; }
    std::shared_ptr<StdContractView> showContract(const QString& contractId) override
    {
        calls << QStringLiteral("contract:") + contractId;
        struct View : StdContractView {
            explicit View(QStringList& c) : calls(c) {}
            void ShutDown() override { calls << QStringLiteral("shutdown"); }
            QStringList& calls;
        };
        return std::make_shared<View>(calls);
    }
    QString answer;
    bool claimAnswer = true;
    QStringList calls;
};

// The views of the manager: every filter confirmed as it comes.
class ConfirmingViews : public IRptViews {
public:
    bool runFilter(const QString&, RptFilter&, const std::shared_ptr<RptRefInterface>&) override { return true; }
    void showReport(RptOpenReport& report) override { shown << report.def.name; }
    void closeReport(RptOpenReport&) override {}
    QStringList shown;
};

class StdDrillTest : public StdReportsTest {
protected:
    void SetUp() override
    {
        StdReportsTest::SetUp();
        mgr = std::make_unique<RptManager>([this] { return s; });
        mgr->setViews(&views);
        mgr->setRightCheck([](const QString&) { return true; });
        StdDrillContext ctx;
        ctx.actions = [this]() -> StdReportActions& { return actions; };
        ctx.viewers = viewers;
        InstallStandardReports(*mgr, ctx);
    }
    void TearDown() override { mgr.reset(); }

    RptOpenReport& open(StdReportKind kind, const QStringList& partner = {})
    {
        ShowStandardReport(*mgr, s, kind, actions, QString());
        RptOpenReport* r = mgr->openReport(StdReportName(s.side, kind));
        EXPECT_NE(r, nullptr);
        if (!partner.isEmpty()) {
            r->filter->itemByName(QStringLiteral("cDwCode"))->setValue1(partner.first());
            r->filter->itemByName(QStringLiteral("cDwCode"))->setValue2(partner.last());
            r->filter->itemByName(QStringLiteral("iMonth"))->setValue1(1);
            mgr->compute(*r, {});
        }
        return *r;
    }
    // The data row whose cell of the column reads the text.
    static int rowOf(const RptOpenReport& r, const char* column, const QString& text)
    {
        const int c = r.format.GetColByname(QLatin1String(column));
        const RptGrid& g = r.ObjReportListForm.MSHFlexGrid1;
        for (int row = 0; row < g.rows(); ++row)
            if (g.TextMatrix(row, c) == text) return row;
        return -1;
    }
    static QString cell(const RptOpenReport& r, int row, const char* column)
    {
        return r.ObjReportListForm.MSHFlexGrid1.TextMatrix(row, r.format.GetColByname(QLatin1String(column)));
    }

    ConfirmingViews views;
    std::shared_ptr<RecordingViewers> viewers = std::make_shared<RecordingViewers>();
    StdReportActions actions;
    std::unique_ptr<RptManager> mgr;
};

// A double click on a balance-table row opens the detail ledger of that
// partner, without the chooser; the balance table's action is kept.
TEST_F(StdDrillTest, BalanceTableRowOpensThatPartnersDetailLedger)
{
    RptOpenReport& balance = open(StdReportKind::Balance);
    const int row = rowOf(balance, "cDwCode", QStringLiteral("C02"));
    ASSERT_GE(row, 0);
    mgr->runAction(balance, QStringLiteral("..."), row);
    RptOpenReport* detail = mgr->openReport(QStringLiteral("应收明细账"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->filter->itemByName(QStringLiteral("cDwCode"))->varValue.toString(), QStringLiteral("C02"));
    EXPECT_EQ(detail->filter->itemByName(QStringLiteral("cDwCode"))->varValue2.toString(), QStringLiteral("C02"));
    const RptGrid& rows = detail->ObjReportListForm.MSHFlexGrid1;
    ASSERT_GT(rows.rows(), 0);
    for (int r = 0; r < rows.rows(); ++r) EXPECT_EQ(cell(*detail, r, "cDwCode"), QStringLiteral("C02"));
    EXPECT_TRUE(viewers->calls.isEmpty());
    EXPECT_EQ(actions.gBalanceAction, QStringLiteral("..."));
    EXPECT_TRUE(actions.gDetailAction.isEmpty());
    // The two reports' filters are apart from here on.
    EXPECT_NE(detail->filter, balance.filter);

    // No header column names the partner: the item is emptied.
    RptGrid& head = balance.ObjReportListForm.GridTitle;
    const int cols = head.cols();
    head.clear();
    head.addRow(QStringList(cols, QStringLiteral("x")));
    head.addRow(QStringList(cols, QStringLiteral("y")));
    mgr->runAction(balance, QStringLiteral("金额式"), row);
    EXPECT_EQ(balance.filter->itemByName(QStringLiteral("cDwCode"))->varValue.toString(), QString());
    EXPECT_EQ(actions.gBalanceAction, QStringLiteral("金额式"));
}

// A format action hides the grouping columns but those of the group
// column, and formats the amounts.
TEST_F(StdDrillTest, FormatActionShowsTheGroupAndTheFormatsColumns)
{
    RptOpenReport& balance = open(StdReportKind::Balance);
    RptFormat& f = balance.format;
    f.colVisible(f.GetColByname(QStringLiteral("cDeptCode")), true);
    f.colVisible(f.GetColByname(QStringLiteral("cDwAbbName")), false);
    mgr->runAction(balance, QStringLiteral("外币金额式"), -1);
    EXPECT_FALSE(f.isVisible(f.GetColByname(QStringLiteral("cDeptCode"))));
    for (const char* c : {"cDwCode", "cDwName", "cDwAbbName", "qc_f", "ye_f", "rate", "ye"})
        EXPECT_TRUE(f.isVisible(f.GetColByname(QLatin1String(c)))) << c;
    for (const char* c : {"qc_s", "price"}) EXPECT_FALSE(f.isVisible(f.GetColByname(QLatin1String(c)))) << c;
    EXPECT_EQ(actions.gBalanceAction, QStringLiteral("外币金额式"));
    EXPECT_TRUE(viewers->calls.isEmpty());
}

// A receipt of 2,000.00 written off against a document of 2,131.31 with a
// cash discount of 131.31, as the write-off engine leaves its rows: the
// detail ledger lists the write-off's rows by the processing's kind and the
// document each settles, never as receipts; 联查单据 on such a row opens
// the settled document.
TEST_F(StdDrillTest, AWriteOffIsListedByItsKindAndTheDocumentItSettles)
{
    Transaction tx(*s.db);
    struct Row {
        const char* date;
        const char* type;
        const char* id;
        double debit, credit;
        const char* coType;
        const char* coId;
        const char* proc;
        int iFlag;
    };
    const Row rows[] = {
        {"2026-02-01", "R0", "X1", 2131.31, 0, "R0", "X1", "R0", 0},
        {"2026-02-05", "48", "K1", 0, 2000, "48", "K1", "48", 0},
        {"2026-02-06", "48", "K1", 0, 2000, "R0", "X1", "9P", 0},
        {"2026-02-06", "9O", "ZK01", 0, 131.31, "R0", "X1", "9P", 0},
        {"2026-02-06", "9O", "ZK01", 131.31, 0, "R0", "X1", "9P", 7},
        {"2026-02-06", "48", "K1", 0, -2000, "48", "K1", "9P", 0},
    };
    for (const Row& r : rows)
        s.db->insertRow(QStringLiteral("Ap_Detail"),
                        {{"cFlag", "AR"}, {"cDwCode", "C09"}, {"iPeriod", 2}, {"dRegDate", r.date}, {"dVouchDate", r.date},
                         {"cVouchType", r.type}, {"cVouchID", r.id}, {"iDAmount", yuan(r.debit)}, {"iCAmount", yuan(r.credit)},
                         {"iDAmount_f", yuan(r.debit)}, {"iCAmount_f", yuan(r.credit)}, {"iFlag", r.iFlag},
                         {"cExch_Name", "人民币"}, {"iExchRate", 1.0}, {"cCoVouchType", r.coType}, {"cCoVouchID", r.coId},
                         {"cProcStyle", r.proc}, {"cCancelNo", QStringLiteral("HX01")}});
    RptOpenReport& detail = open(StdReportKind::Detail, {"C09", "C09"});
    QStringList shown;
    const RptGrid& g = detail.ObjReportListForm.MSHFlexGrid1;
    for (int row = 0; row < g.rows(); ++row)
        shown << QStringList{cell(detail, row, "vType"), cell(detail, row, "vid"), cell(detail, row, "jf"),
                             cell(detail, row, "df")}
                     .join(u'|');
    EXPECT_EQ(shown, (QStringList{"|||", "应收单|X1|2,131.31|", "收款单|K1||2,000.00", "核销|X1||2,000.00",
                                  "现金折扣|X1||131.31", "核销|K1||-2,000.00", "||2,131.31|2,131.31"}));

    const int settling = rowOf(detail, "vType", QStringLiteral("现金折扣"));
    ASSERT_GE(settling, 0);
    viewers->answer = QStringLiteral("联查单据");
    for (const int row : {settling, settling - 1}) {
        viewers->calls.clear();
        mgr->runAction(detail, QStringLiteral("..."), row);
        EXPECT_EQ(viewers->calls.value(1), QStringLiteral("documents:AR|R0|X1"));
    }
}

// The chooser of a detail-ledger row and each of its lines.
TEST_F(StdDrillTest, ChooserOnADetailLedgerRow)
{
    Transaction tx(*s.db);
    s.db->exec(QStringLiteral("UPDATE Ap_Detail SET cContractID = 'HT-9' WHERE cVouchID = 'I1' AND iFlag = 0"));
    s.db->insertRow(QStringLiteral("GL_accvouch"), {{"iPeriod", 1}, {"csign", "记"}, {"ino_id", 7}, {"inid", 1},
                                                   {"coutsysname", "AR"}, {"ioutperiod", 1}, {"coutsign", "AR"},
                                                   {"coutno_id", "PZ-I1"}});
    RptOpenReport& detail = open(StdReportKind::Detail, {"C01", "C01"});
    const int opening = rowOf(detail, "dgst", QStringLiteral("期初余额"));
    const int invoice = rowOf(detail, "vid", QStringLiteral("I1"));
    const int receipt = rowOf(detail, "vid", QStringLiteral("R1"));
    ASSERT_GE(opening, 0);
    ASSERT_GE(invoice, 0);
    ASSERT_GE(receipt, 0);
    const QString chooser = QStringLiteral("choose:联查余额表,联查单据,联查凭证,联查合同");
    const auto pick = [&](const char* line, int row) {
        viewers->calls.clear();
        viewers->answer = QString::fromUtf8(line);
        mgr->runAction(detail, QStringLiteral("..."), row);
        return viewers->calls;
    };

    // Closed without a click: nothing; "..." stays the stored action, so a
    // confirmed filter later applies no format.
    EXPECT_EQ(pick("", invoice), QStringList{chooser});
    EXPECT_EQ(actions.gDetailAction, QStringLiteral("..."));

    EXPECT_EQ(pick("联查单据", opening), QStringList{chooser});
    // The row's type name back to the code of the invoice it came from.
    EXPECT_FALSE(cell(detail, invoice, "vType").isEmpty());
    EXPECT_EQ(pick("联查单据", invoice), (QStringList{chooser, QStringLiteral("documents:AR|26|I1")}));

    EXPECT_EQ(pick("联查凭证", invoice), (QStringList{chooser, QStringLiteral("voucher:AR|AR|1|AR|PZ-I1")}));
    // A voucher id no voucher line carries, and a row without one: nothing.
    EXPECT_EQ(pick("联查凭证", receipt), QStringList{chooser});
    EXPECT_EQ(pick("联查凭证", opening), QStringList{chooser});

    EXPECT_EQ(pick("联查合同", invoice),
              (QStringList{chooser, QStringLiteral("claim:AR060108"), QStringLiteral("contract:HT-9"), QStringLiteral("release:AR060108")}));
    EXPECT_EQ(pick("联查合同", receipt), (QStringList{chooser, QStringLiteral("claim:AR060108"), QStringLiteral("release:AR060108")}));
    viewers->claimAnswer = false;
    EXPECT_EQ(pick("联查合同", invoice), (QStringList{chooser, QStringLiteral("claim:AR060108")}));

    // A format without cSysId opens the module's own documents.
    detail.format.cols[detail.format.GetColByname(QStringLiteral("cSysId"))].Name = QStringLiteral("xSysId");
    s.side = Side::AP;
    const QStringList own = pick("联查单据", invoice);
    ASSERT_EQ(own.size(), 2);
    EXPECT_TRUE(own.at(1).startsWith(QStringLiteral("documents:AP|"))) << own.at(1).toStdString();
    s.side = Side::AR;

    // "联查余额表" opens the balance table under the ledger's filter.
    EXPECT_EQ(pick("联查余额表", invoice), QStringList{chooser});
    RptOpenReport* balance = mgr->openReport(QStringLiteral("应收余额表"));
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->filter->itemByName(QStringLiteral("cDwCode"))->varValue.toString(), QStringLiteral("C01"));
    EXPECT_EQ(rowOf(*balance, "cDwCode", QStringLiteral("C02")), -1);

    // The contract viewer the drill-down kept ends with it.
    viewers->calls.clear();
    mgr->closeReport(QStringLiteral("应收明细账"));
    EXPECT_EQ(viewers->calls, QStringList{QStringLiteral("shutdown")});
    tx.rollback();
}

// On a statement with "明细" the chosen format leaves the first block's
// balance hidden; a total table offers no chooser.
TEST_F(StdDrillTest, StatementFormatAndTotalTableDrill)
{
    RptOpenReport& statement = open(StdReportKind::Statement);
    statement.filter->itemByName(QStringLiteral("dzmode"))->setValue1(QStringLiteral("明细"));
    mgr->runAction(statement, QStringLiteral("外币金额式"), -1);
    const RptFormat& f = statement.format;
    for (const char* c : {"ye", "ye_f", "ye_s2"}) EXPECT_FALSE(f.isVisible(f.GetColByname(QLatin1String(c)))) << c;
    for (const char* c : {"ye2", "ye_f2"}) EXPECT_TRUE(f.isVisible(f.GetColByname(QLatin1String(c)))) << c;
    EXPECT_EQ(actions.gStatementAction, QStringLiteral("外币金额式"));

    RptOpenReport& total = open(StdReportKind::Total);
    mgr->runAction(total, QStringLiteral("..."), 0);
    EXPECT_TRUE(viewers->calls.isEmpty());
    EXPECT_EQ(mgr->openReports(), (QStringList{QStringLiteral("应收对账单"), QStringLiteral("应收总账表")}));
    EXPECT_EQ(actions.gTotalAction, QStringLiteral("..."));
}

}  // namespace
