// The aging analysis on the demo company with a small book of its own:
// the filter through the report manager's dialog, the titles and labels
// of a run, the one window a second run reuses, a cancelled filter, a
// refused computation, the re-queries of the query-item list and 详细, the
// ratio switch, and the head and body documents the window reads.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Money.h"
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/reportmgr/windows/RptListFilter.h"
#include "reports/ReportCallBack.h"
#include "reports/windows/FrmYSZLFX2.h"
#include "shell/CurrentSession.h"
#include "shell/LedgerSheet.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/DocumentCards.h"
#include "shell/windows/ZorvGridSP.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Amounts go into the book as whole ten-thousandths, so 300 is stored as 3000000. Rounding rather
// than cutting keeps a binary fraction just below the true value from losing one unit.
qlonglong units(double v) { return qlonglong(std::llround(v * 10000)); }

// Every test starts from the same three documents and the same bands. The helpers share state
// outside the class: the report desk in g.gRptMgr, the current age request and the one open
// window, which is why TearDown has to clear all three.
class AgingWindowTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        login(QStringLiteral("AR"));
        db().exec(QStringLiteral("DELETE FROM Ap_Detail"));
        db().exec(QStringLiteral("DELETE FROM Ap_BillAge"));
        // The bands are written for both flags because PayablesTitles logs in to AP on the same
        // book. The last band has a count of 0 and takes what lies beyond 60 days.
        for (const char* flag : {"AR", "AP"}) {
            db().insertRow(QStringLiteral("Ap_BillAge"), {{"cFlag", flag}, {"cNum", "01"}, {"iCount", 30}, {"cDays", "1-30天"}});
            db().insertRow(QStringLiteral("Ap_BillAge"), {{"cFlag", flag}, {"cNum", "02"}, {"iCount", 60}, {"cDays", "31-60天"}});
            db().insertRow(QStringLiteral("Ap_BillAge"), {{"cFlag", flag}, {"cNum", "03"}, {"iCount", 0}, {"cDays", "60天以上"}});
        }
        // Both customers share class Z9, so a run by class gives two customer rows under a single
        // subtotal.
        db().insertRow(QStringLiteral("CustomerClass"), {{"cCCCode", "Z9"}, {"cCCName", "账龄类"}});
        db().insertRow(QStringLiteral("Customer"), {{"cCusCode", "ZL1"}, {"cCusName", "账龄一"}, {"cCCCode", "Z9"}, {"iid", 9001}});
        db().insertRow(QStringLiteral("Customer"), {{"cCusCode", "ZL2"}, {"cCusName", "账龄二"}, {"cCCCode", "Z9"}, {"iid", 9002}});
        // On 2025-03-15: Z1 due that day, Z2 33 days overdue, Z3 10 days.
        row("ZL1", "Z1", "2025-03-01", "2025-03-15", 100);
        row("ZL1", "Z2", "2025-01-10", "2025-02-10", 200);
        row("ZL2", "Z3", "2025-02-20", "2025-03-05", 300);
    }

    // The window goes first, then the request and the desk it worked with, and the base fixture
    // last.
    void TearDown() override
    {
        if (FrmYSZLFX2* w = FrmYSZLFX2::openInstance()) w->close();
        // No event loop runs between tests, so a deferred delete would stay pending. Sending these
        // events by hand removes a closed window before the next test asks for the open instance.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CurrentAgeRequest() = AgeRequestState();
        g.gRptMgr.reset();
        DemoSessionFixture::TearDown();
    }

    // Can be called again within a test to change the system: each call builds a new desk,
    // installs the reports in it and only then replaces the one in g.gRptMgr.
    void login(const QString& sysId)
    {
        loginSupervisor(sysId);
        // The desk gets a function instead of a session, so it reads the session current at the
        // time of each call.
        auto desk = std::make_shared<RptDesk>([] { return CurrentSession(); });
        InstallStandardReports(desk->manager());
        g.gRptMgr = desk;
    }

    // Adds one receivable, always with flag AR. The date serves as both voucher and register date,
    // while the due date, which the overdue days count from, is separate. Local and foreign
    // amounts are equal because the currency is the yuan.
    void row(const char* partner, const char* id, const char* date, const char* due, double amount)
    {
        db().insertRow(QStringLiteral("Ap_Detail"),
                       {{"cFlag", "AR"}, {"cDwCode", partner}, {"cVouchType", "26"}, {"cVouchID", id},
                        {"cProcStyle", "26"}, {"dVouchDate", date}, {"dRegDate", date}, {"cAccountPDate", due},
                        {"iDAmount", units(amount)}, {"iDAmount_f", units(amount)}, {"cExch_Name", "人民币"}});
    }

    // One run with the filter's options set as given ("" leaves the default);
    // cancel rejects the filter.
    FrmYSZLFX2* run(const QList<QPair<QString, QString>>& options = {}, bool cancel = false)
    {
        // The dialog opens inside RunAgeAnalysis, so its handler must be in the plan before that
        // call.
        ModalScript modal;
        modal.expect(QStringLiteral("ListFilter"), [&](QDialog& dialog) {
            auto& d = static_cast<RptListFilter&>(dialog);
            if (cancel) {
                d.reject();
                return d.result();
            }
            // The default end date is 2025-01-31, before any of the three documents. Fixing 15
            // March makes the overdue days of the book come out as 0, 33 and 10.
            d.endEdit(QStringLiteral("Enddate"), 1)->setText(QStringLiteral("2025-03-15"));
            // On a combo box that can't be edited, setCurrentText ignores a text that is not in
            // the list, so a misspelt option would quietly run with the default.
            for (const auto& [item, value] : options) d.optionBox(item)->setCurrentText(value);
            d.accept();
            return d.result();
        });
        RunAgeAnalysis();
        modal.verifyPlanUsed();
        // This may be null, or the window of an earlier run when the filter was cancelled. Callers
        // check it before use.
        return FrmYSZLFX2::openInstance();
    }

    // Rows 0 and 1 are the two caption rows, so data starts at row 2. Subtotal and total rows are
    // included, and a sheet with captions only gives an empty list.
    static QStringList firstCells(const LedgerSheet& g)
    {
        QStringList out;
        for (int r = 2; r < g.rows(); ++r) out << g.TextMatrix(r, 0);
        return out;
    }

    // The terms of the last re-query as field=value (or field for "not empty").
    static QStringList requeryTerms(const FrmYSZLFX2& w)
    {
        QDomDocument doc;
        // ASSERT can't be used in a function that returns a value. If the text does not parse, the
        // failure is recorded and the null elements below simply give an empty list.
        EXPECT_TRUE(doc.setContent(w.lastRequery()));
        QStringList out;
        const QDomNodeList terms = doc.documentElement().firstChildElement("where").elementsByTagName("term");
        for (int i = 0; i < terms.size(); ++i) {
            const QDomElement t = terms.at(i).toElement();
            const QDomElement v = t.firstChildElement("value");
            // A missing value element gives the bare field name, while an empty one would give the
            // field with a trailing equals sign, so the two stay distinct.
            out << t.firstChildElement("field").text() + (v.isNull() ? QString() : '=' + v.text());
        }
        return out;
    }
};

TEST_F(AgingWindowTest, TheDocumentButtonActsOnDocumentRowsOnly)
{
    FrmYSZLFX2 window;  // loaded, never shown
    FrmYSZLFX2* w = &window;
    w->ishowtype = 2;
    // Five columns under three captions: 客户 spans two, 区间 stands alone and 单据 spans two. The
    // document's type is therefore cell 3 and its number cell 4.
    w->loadhead(QStringLiteral(
        "<Head QueryItem='客户'><Data><ColSet cCaptionPar='客户' iMergeCols='2' cCaption='编码' bDisp='-1' iColWidth='900'/>"
        "<ColSet cCaptionPar='客户' cCaption='名称' bDisp='-1' iColWidth='900'/><ColSet cCaptionPar='区间' bDisp='-1' iColWidth='900'/>"
        "<ColSet cCaptionPar='单据' iMergeCols='2' cCaption='类型' bDisp='-1' iColWidth='900'/>"
        "<ColSet cCaptionPar='单据' cCaption='单据号' bDisp='-1' iColWidth='900'/></Data></Head>"));
    // The sheet shows the type by name, while the card is asked for by code. Reading the name from
    // the table lets the test check the way back from the name to 26.
    const QString typeName =
        db().scalar(QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode = '26' AND cFlag LIKE '%R%'")).toString();
    ASSERT_FALSE(typeName.isEmpty());
    // Cells in attribute order: written by the stream writer, which keeps it.
    QString body;
    QXmlStreamWriter out(&body);
    out.writeStartElement(QStringLiteral("Body"));
    // After the two caption rows these become row 2 (band heading), row 3 (the document), row 4
    // (band subtotal) and row 5 (total). Only row 3 fills all five cells.
    for (const QStringList& cells : {QStringList{"区间0", "账期内"}, QStringList{"ZL1", "账龄一", "账期内", typeName, "ZLDJ1"},
                                     QStringList{"本区间合计:"}, QStringList{"合计"}}) {
        out.writeStartElement(QStringLiteral("row"));
        for (int i = 0; i < cells.size(); ++i) out.writeAttribute(QStringLiteral("c%1").arg(i), cells.at(i));
        out.writeEndElement();
    }
    out.writeEndElement();
    w->loadbody2(body);
    // Two caption rows and four body rows. The clicks below use fixed row numbers, so the test
    // stops here if the count is off.
    ASSERT_EQ(w->sheet().rows(), 6);
    // The document's card, as the viewer asks the registry for it.
    db().insertRow(QStringLiteral("SaleBillVouch"),
                   {{"cSBVCode", "ZLDJ1"}, {"cVouchType", "26"}, {"dDate", "2025-03-01"}, {"cCusCode", "ZL1"}});
    QString refusal;
    const std::optional<WindowRequest> card =
        DocumentCardRequest(QStringLiteral("AR"), QStringLiteral("26"), QStringLiteral("ZLDJ1"), refusal);
    ASSERT_TRUE(card.has_value()) << refusal.toStdString();
    QStringList opened;
    g.gWindows = std::make_shared<WindowRegistry>();
    g.gWindows->add(card->name, [&opened](const WindowRequest& r) {
        opened << r.members.value(QStringLiteral("cVouchType")).toString();
        ReleaseWindowClaim(r.claim);
        return 1;
    });
    // The band heading, the subtotal and the total must open nothing. They are tried before the
    // document row, so the list is still empty when checked.
    for (int row : {2, 4, 5}) {
        w->sheet().setRow(row);
        w->ButtonClick(QStringLiteral("Dj"));
    }
    EXPECT_TRUE(opened.isEmpty());
    w->sheet().setRow(3);
    w->ButtonClick(QStringLiteral("Dj"));
    // Exactly one opening, with the code 26 found from the type name. On failure the prompts tell
    // why the card was refused.
    EXPECT_EQ(opened, QStringList{QStringLiteral("26")}) << sink().prompts().join(u';').toStdString();
}

TEST_F(AgingWindowTest, RunsFillTheOneWindowWithTitlesAndLabels)
{
    FrmYSZLFX2* w = run();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // The date the ages count to stands in the title line.
    EXPECT_EQ(w->LabSum->text(), QStringLiteral("应收账龄分析（截止日期：2025-03-15）"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("应收账龄分析"));
    EXPECT_EQ(w->LblExch->text(), QStringLiteral("全部"));
    EXPECT_EQ(w->LblPeriod->text(), QStringLiteral("2025-03-15"));
    EXPECT_EQ(w->LblItem->text(), QStringLiteral("客户"));
    EXPECT_TRUE(w->XmlCondition.contains(QStringLiteral("<bar>1</bar>")));
    EXPECT_EQ(firstCells(w->sheet()), (QStringList{"ZL1", "ZL2", "合计"}));
    // ZL1 owes 100 on Z1 and 200 on Z2, which make 300.00 in one row.
    EXPECT_EQ(w->sheet().TextMatrix(2, 3), QStringLiteral("300.00"));
    EXPECT_EQ(w->sheet().TextMatrix(0, 4), QStringLiteral("账期内"));
    QStringList entries;
    for (int i = 0; i < w->CombItem->count(); ++i) entries << w->CombItem->itemText(i);
    EXPECT_EQ(entries, (QStringList{"全部", "ZL1 账龄一", "ZL2 账龄二"}));
    EXPECT_TRUE(w->lastRequery().isEmpty());  // the refill starts no re-query
    // isVisible is also false for a child of a hidden window. The check means something here only
    // because the window was found visible above.
    EXPECT_FALSE(w->button(QStringLiteral("Ld"))->isVisible());
    {
        QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("arap-screenshots"));
        QDir().mkpath(dir);
        w->resize(1280, 800);
        EXPECT_TRUE(w->grab().toImage().save(QDir(dir).filePath(QStringLiteral("aging_result.png")), "PNG"));
    }

    // The balance from the same window: another title, the same caption,
    // the tool bar not built again.
    FrmYSZLFX2* again = run({{QStringLiteral("fxtype"), QStringLiteral("余额")}});
    EXPECT_EQ(again, w);
    EXPECT_EQ(w->toolbarBuilds(), 1);
    EXPECT_EQ(w->LabSum->text(), QStringLiteral("余额账龄分析（截止日期：2025-03-15）"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("应收账龄分析"));

    // A cancelled filter changes nothing.
    const QString shown = w->XmlCondition;
    // run returns whatever window is open, so the same pointer shows that the cancelled filter
    // neither closed nor replaced it.
    EXPECT_EQ(run({}, true), w);
    EXPECT_EQ(w->XmlCondition, shown);
    EXPECT_TRUE(sink().shown().empty());
}

// The condition window opens with the end date the ages are counted to,
// above every other item, holding the default: the end of the first month
// not closed.
TEST_F(AgingWindowTest, TheEndDateOpensTheConditionWindow)
{
    ModalScript modal;
    modal.expect(QStringLiteral("ListFilter"), [&](QDialog& dialog) {
        auto& d = static_cast<RptListFilter&>(dialog);
        // Positions are settled only once the dialog is shown and laid out, and the comparison of
        // heights below depends on them.
        d.show();
        QLineEdit* end = d.endEdit(QStringLiteral("Enddate"), 1);
        QLineEdit* partner = d.endEdit(QStringLiteral("cDwCode"), 1);
        EXPECT_TRUE(end && partner);
        if (end && partner) {
            EXPECT_EQ(end->text(), QStringLiteral("2025-01-31"));
            // Both points are mapped to the dialog because the fields may have different parents.
            // A smaller y lies higher.
            EXPECT_LT(end->mapTo(&d, QPoint()).y(), partner->mapTo(&d, QPoint()).y());
        }
        d.reject();
        return d.result();
    });
    RunAgeAnalysis();
    modal.verifyPlanUsed();
}

TEST_F(AgingWindowTest, PayablesTitles)
{
    // SetUp has logged in to AR. A window left open would be reused by the next run, so it goes
    // before the desk is replaced for AP.
    if (FrmYSZLFX2* w = FrmYSZLFX2::openInstance()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    login(QStringLiteral("AP"));
    const struct {
        const char* type;
        const char* title;
    } cases[] = {{"", "应付账龄分析"}, {"预付款", "预付账龄分析"}, {"余额", "余额账龄分析"}};
    // The three runs follow each other without closing the window. The title line changes with
    // fxtype, while the window caption, the bar value and the partner label stay those of
    // payables.
    for (const auto& k : cases) {
        FrmYSZLFX2* w = run(*k.type ? QList<QPair<QString, QString>>{{QStringLiteral("fxtype"), QString::fromUtf8(k.type)}}
                                    : QList<QPair<QString, QString>>{});
        ASSERT_NE(w, nullptr) << k.type;
        EXPECT_TRUE(w->LabSum->text().startsWith(QString::fromUtf8(k.title) + QStringLiteral("（截止日期：")))
            << w->LabSum->text().toStdString();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("应付账龄分析"));
        EXPECT_TRUE(w->XmlCondition.contains(QStringLiteral("<bar>0</bar>")));
        EXPECT_EQ(w->LblItem->text(), QStringLiteral("供应商"));
    }
}

TEST_F(AgingWindowTest, ARefusedComputationClosesTheWindow)
{
    FrmYSZLFX2* w = run();
    ASSERT_NE(w, nullptr);
    // The bands disappear after a good first run, so the refusal meets a window that is already
    // open and filled.
    db().exec(QStringLiteral("DELETE FROM Ap_BillAge WHERE cFlag = 'AR'"));
    ModalScript modal;  // 查询 shows the filter again
    modal.expect(QStringLiteral("ListFilter"), [](QDialog& d) {
        d.accept();
        return d.result();
    });
    w->ButtonClick(QStringLiteral("Find"));
    modal.verifyPlanUsed();
    // After this w points to a deleted window and must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmYSZLFX2::openInstance(), nullptr);
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_TRUE(sink().shown().front().plain);
    EXPECT_EQ(sink().shown().front().prompt, QStringLiteral("账龄区间尚未设置(或设置有误)，请先输入账龄区间！"));
}

TEST_F(AgingWindowTest, RequeriesFromTheListAndDetail)
{
    FrmYSZLFX2* w = run({{QStringLiteral("cxtype"), QStringLiteral("客户分类")}});
    ASSERT_NE(w, nullptr);
    // The subtotal follows the customers of its class, and the total closes the sheet.
    EXPECT_EQ(firstCells(w->sheet()), (QStringList{"ZL1", "ZL2", "小计：Z9", "合计"}));
    const QString stored = w->XmlCondition;
    w->CombItem->setCurrentIndex(1);  // "Z9 账龄类"
    EXPECT_EQ(requeryTerms(*w), (QStringList{"cdwccode=Z9", "cdwcode"}));
    w->CombItem->setCurrentIndex(0);  // "全部": the detail field's term alone
    EXPECT_EQ(requeryTerms(*w), (QStringList{"cdwcode"}));
    // Each re-query starts from the stored condition, which stays as it was. That is why the Z9
    // term is gone after the return to the first entry instead of piling up.
    EXPECT_EQ(w->XmlCondition, stored);

    // 详细 off: one row per class, the class caption over the codes.
    w->ButtonClick(QStringLiteral("Xx"));
    EXPECT_FALSE(w->detailMode());
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(w->lastRequery()));
    EXPECT_EQ(doc.documentElement().firstChildElement("imxtype").text(), QStringLiteral("100"));
    EXPECT_EQ(w->sheet().headText(0, 0), QStringLiteral("客户分类"));
    EXPECT_EQ(firstCells(w->sheet()), (QStringList{"Z9", "合计"}));
    w->ButtonClick(QStringLiteral("Xx"));
    EXPECT_TRUE(w->detailMode());
    EXPECT_EQ(w->sheet().headText(0, 0), QStringLiteral("客户"));

    // A stored condition that does not read: source, number and reason.
    w->XmlCondition = QStringLiteral("<condition>");
    // The button shares the list's re-query, so the message names CombItem_Click although the list
    // was not touched.
    w->ButtonClick(QStringLiteral("Xx"));
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_TRUE(sink().shown().back().prompt.startsWith(QStringLiteral("CombItem_Click54300"))) << sink().shown().back().prompt.toStdString();
}

// From column 4 on, the columns come in pairs. The first click hides the second of each pair and
// widens the first to 2000; the next one sets both to 1000, not back to the 1500 and 1000 of a
// fresh run.
TEST_F(AgingWindowTest, RatiosTwiceGiveEvenWidths)
{
    FrmYSZLFX2* w = run();
    ASSERT_NE(w, nullptr);
    const LedgerSheet& g = w->sheet();
    EXPECT_EQ(g.colwidth(4), 1500);
    EXPECT_EQ(g.colwidth(5), 1000);
    w->ButtonClick(QStringLiteral("Bl"));
    for (int c = 5; c < g.cols(); c += 2) {
        EXPECT_EQ(g.colwidth(c), 0) << c;
        EXPECT_EQ(g.colwidth(c - 1), 2000) << c;
    }
    w->ButtonClick(QStringLiteral("Bl"));
    for (int c = 4; c < g.cols(); ++c) EXPECT_EQ(g.colwidth(c), 1000) << c;
}

TEST_F(AgingWindowTest, HeadAndBodyAsTheWindowReadsThem)
{
    FrmYSZLFX2 window;  // loaded, never shown
    FrmYSZLFX2* w = &window;
    // Only the bDisp values -1 and True show a column. The value 0 and a missing attribute both
    // give width 0, whatever iColWidth says, so the last two columns are hidden despite their
    // 1500.
    w->loadhead(QStringLiteral(
        "<Head QueryItem='部门'><Data>"
        "<ColSet cCaptionPar='部门' iMergeCols='2' cCaption='编码' bDisp='-1' iColWidth='900' iAlign='0'/>"
        "<ColSet cCaptionPar='部门' cCaption='名称' bDisp='True' iColWidth='1800'/>"
        "<ColSet cCaptionPar='信用' iMergeCols='1' cCaption='信用' bDisp='0' iColWidth='1500'/>"
        "<ColSet cCaptionPar='合计' cCaption='合计' iColWidth='1500' iAlign='1'/>"
        "</Data></Head>"));
    const LedgerSheet& g = w->sheet();
    EXPECT_EQ(w->LblItem->text(), QStringLiteral("部门"));
    ASSERT_EQ(g.cols(), 4);
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ((QList<int>{g.colwidth(0), g.colwidth(1), g.colwidth(2), g.colwidth(3)}), (QList<int>{900, 1800, 0, 0}));
    EXPECT_EQ(g.joinedRange(0, 1), qMakePair(0, 1));
    EXPECT_EQ(g.headText(1, 2), QStringLiteral("信用"));
    // Alignment is kept for a hidden column too.
    EXPECT_EQ(g.ColAlignment(3), 1);
    // Cells are filled by the order of the attributes, not by their names. In the first row a is
    // the second cell; in the second row it is the only attribute and lands in column 0, leaving
    // the rest empty.
    w->loadbody2(QStringLiteral("<Body><row z='01' a='销售部' m='' b='1,000.00'/><row a='02'/></Body>"));
    ASSERT_EQ(g.rows(), 4);
    EXPECT_EQ(g.rowCells(2), (QStringList{"01", "销售部", "", "1,000.00"}));
    EXPECT_EQ(g.TextMatrix(3, 0), QStringLiteral("02"));
    EXPECT_EQ(g.TextMatrix(3, 1), QString());

    // Both texts are cut off and can't be parsed. The error must carry the routine's name, spelt
    // loadBody2 for the body, and the number 54300.
    for (const auto& [routine, call] : {std::pair<QString, std::function<void()>>{QStringLiteral("loadhead"), [w] { w->loadhead(QStringLiteral("<Head>")); }},
                                        {QStringLiteral("loadBody2"), [w] { w->loadbody2(QStringLiteral("<Body><row")); }}}) {
        try {
            call();
            // Reached only when the call did not throw.
            ADD_FAILURE() << routine.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.source(), routine);
            EXPECT_EQ(e.number(), 54300);
        }
    }
    // This holds only if a document is parsed before the grid is cleared. Clearing first would
    // lose the rows on a bad text.
    EXPECT_EQ(g.rows(), 4);  // the grid keeps what it had
}

}  // namespace
}  // namespace arap::test
