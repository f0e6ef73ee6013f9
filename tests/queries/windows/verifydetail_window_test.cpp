// The verification detail report's window on the demo company: the host
// command through the filter, the lines of documents written off by the
// engine on both sides and in both spread styles, the totals, the drills to
// the document and the voucher, the column settings, the widths kept when
// it closes; and the line rules over small record sets.
#include "../../verification/windows/HxWindowKit.h"

#include "platform/gl/windows/frmPz.h"
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/reportmgr/windows/RptListFilter.h"
#include "platform/ui/ColSetDialog.h"
#include "platform/ui/FrozenColumns.h"
#include "queries/VerifyDetailServer.h"
#include "queries/windows/FrmDetailHx.h"
#include "queries/windows/FrmFindList.h"
#include "queries/windows/ModQuery.h"
#include "reports/ReportCallBack.h"
#include "support/ModalScript.h"
#include "verification/WriteOffBatch.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QLabel>
#include <QTableWidget>

namespace arap::test {
namespace {

class VerifyDetailWindowTest : public HxWindowTest {
protected:
    void start(Side side)
    {
        login(side);
        RegisterDocumentQueryWindows(*g.gWindows);
        for (const char* name : {"frmVouchLr", "frmCloseLr"})
            g.gWindows->add(QLatin1String(name), [this](const WindowRequest& r) {
                opened << r.name + QLatin1Char(' ') + r.members.value(QStringLiteral("cVouchType")).toString();
                ReleaseWindowClaim(r.claim);
                return 1;
            });
        desk = std::make_shared<RptDesk>([] { return CurrentSession(); });
        InstallStandardReports(desk->manager());
        g.gRptMgr = desk;
    }
    void TearDown() override
    {
        if (FrmDetailHx* w = FrmDetailHx::openInstance()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HxWindowTest::TearDown();
    }

    QString settleType() const { return m_side == Side::AP ? QStringLiteral("49") : QStringLiteral("48"); }
    QString docType() const { return m_side == Side::AP ? QStringLiteral("P0") : QStringLiteral("R0"); }
    QString typeName(const QString& code) { return db().scalar("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode = ?", {code}).toString(); }

    // Writes the receipt (payment) off against the document through the engine.
    void writeOff(const GeneratedBill& k, const QString& number, const char* amount)
    {
        const Money m = Money::parse(QLatin1String(amount), QLocale::c()).value();
        cLsCancel e;
        e.bSameHx = true;
        e.dHxDate = QDate(2025, 3, 10);
        e.cRPFlag = settleType();
        auto c = e.oCloses->Add();
        c->ID = k.firstLineId;
        c->cRPFlag = settleType();
        c->cJSDNum = k.cVouchID;
        c->cDwCode = partner();
        c->cExchName = kRmb;
        c->iExchRate = 1;
        c->iJsdHxAmount_f = m;
        c->iJsdHxAmount = m;
        auto v = c->vouchs().Add();
        v->cVouchType = docType();
        v->cVouchCode = number;
        v->dVouchDate = QDate(2025, 3, 1);
        v->cAccountPDate = QDate(2025, 3, 31);
        v->cExchName = kRmb;
        v->iExchRate = 1;
        v->iCancelAmount_f = m;
        v->iCancelAmount = m;
        QString err;
        ASSERT_TRUE(e.AP_JZ_HX(CurrentSession(), err, true)) << err.toStdString();
    }

    // The filter of the command or of "查询": unverified documents included,
    // the spread style chosen; or cancelled.
    void planFilter(ModalScript& modal, bool byReceipts, bool confirm = true)
    {
        modal.expect(QStringLiteral("ListFilter"), [=, this](QDialog& dialog) {
            auto& d = static_cast<RptListFilter&>(dialog);
            if (!confirm) {
                d.reject();
                return int(QDialog::Rejected);
            }
            d.optionBox(QStringLiteral("UnVerify"))->setCurrentText(QStringLiteral("包含"));
            d.optionBox(QStringLiteral("spreadstyle"))->setCurrentIndex(byReceipts ? 2 : 1);
            EXPECT_EQ(d.optionBox(QStringLiteral("spreadstyle"))->currentText() == VerifyDetailSpreadByReceipts(m_side),
                      byReceipts);
            d.accept();
            return d.result();
        });
    }

    // The lines below the header rows as the given columns' texts.
    static QStringList lines(FrmDetailHx& w, const QStringList& fields)
    {
        QStringList out;
        for (int r = w.sheet().fixedRows(); r < w.sheet().rows(); ++r) {
            QStringList cells;
            for (const QString& f : fields) cells << (w.colOf(f) < 0 ? QStringLiteral("?") : w.sheet().text(r, w.colOf(f)));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static int lineOf(FrmDetailHx& w, const QString& field, const QString& text)
    {
        for (int r = w.sheet().fixedRows(); r < w.sheet().rows(); ++r)
            if (w.sheet().text(r, w.colOf(field)) == text) return r;
        return 0;
    }

    std::shared_ptr<RptDesk> desk;
    QStringList opened;
};

// A document written off by two receipts (payments) and one without any,
// by document and by receipt, on both sides; "查询" cancelled keeps the lines.
TEST_F(VerifyDetailWindowTest, TheCommandShowsTheWrittenOffDocumentsBySideAndSpreadStyle)
{
    for (const Side side : {Side::AR, Side::AP}) {
        SCOPED_TRACE(sideText(side).toStdString());
        if (FrmDetailHx* w = FrmDetailHx::openInstance()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        start(side);
        const QString a = bill(partner(), "400");
        const QString b = bill(partner(), "250");
        const GeneratedBill k1 = settlement({{0, partner(), "150"}});
        const GeneratedBill k2 = settlement({{0, partner(), "100"}});
        writeOff(k1, a, "150");
        writeOff(k2, a, "100");
        ASSERT_FALSE(HasFailure());
        const QString settler = typeName(settleType());
        const QString document = typeName(docType());

        ModalScript modal;
        planFilter(modal, false);
        WindowRequest r;
        r.name = QStringLiteral("ShowCancelDetail");
        EXPECT_EQ(OpenWindow(r), 1);
        modal.verifyPlanUsed();
        FrmDetailHx* w = FrmDetailHx::openInstance();
        ASSERT_TRUE(w);
        const QString title = side == Side::AP ? QStringLiteral("应付核销明细表") : QStringLiteral("应收核销明细表");
        EXPECT_EQ(w->windowTitle(), title);
        EXPECT_EQ(w->labSum()->text(), title);
        EXPECT_EQ(w->helpId(), side == Side::AP ? 98300001 : 98350003);
        EXPECT_EQ(w->printKey(), sideText(side) + QStringLiteral("_DetailHx_") + CurrentSession().operatorId);
        EXPECT_FALSE(ModQuery().gSpreadStyle);
        const QStringList fields{"cVouchID1", "iAmount1", "cTypeName2", "cVouchID2", "iAmount2", "iRAmount"};
        // The settled document carries no balance of its own; the one never
        // settled does; the totals take each document once and its last balance.
        EXPECT_EQ(lines(*w, fields), (QStringList{a + "|400.00||||", "||" + settler + "|" + k1.cVouchID + "|150.00|250.00",
                                                  "||" + settler + "|" + k2.cVouchID + "|100.00|150.00",
                                                  b + "|250.00||||250.00", "|650.00|||250.00|400.00"}));
        EXPECT_EQ(w->sheet().text(w->sheet().rows() - 1, 0), QStringLiteral("合计"));
        // The processing shows on the verification line.
        const int docLine = lineOf(*w, "cVouchID1", a);
        EXPECT_TRUE(w->sheet().text(docLine, w->colOf("cProcName")).isEmpty());
        EXPECT_FALSE(w->sheet().text(docLine + 1, w->colOf("cProcName")).isEmpty());
        EXPECT_TRUE(w->button("Find")->isEnabled());
        EXPECT_TRUE(w->button("Quit")->isEnabled());

        // By receipts: each receipt with the document it settled.
        planFilter(modal, true);
        w->ButtonClick(QStringLiteral("Find"));
        modal.verifyPlanUsed();
        ASSERT_EQ(FrmDetailHx::openInstance(), w);
        EXPECT_TRUE(w->bSpreadStyle);
        EXPECT_TRUE(ModQuery().gSpreadStyle);
        EXPECT_EQ(w->oColset->ListKey(), VerifyDetailLayoutKey(side, true));
        const QStringList spread{k1.cVouchID + "|150.00||||", "||" + document + "|" + a + "|150.00|0.00",
                                 k2.cVouchID + "|100.00||||", "||" + document + "|" + a + "|100.00|0.00",
                                 "|250.00|||250.00|0.00"};
        EXPECT_EQ(lines(*w, fields), spread);
        const int receiptLine = lineOf(*w, "cVouchID1", k1.cVouchID);
        EXPECT_FALSE(w->sheet().text(receiptLine, w->colOf("cProcName")).isEmpty());
        EXPECT_TRUE(w->sheet().text(receiptLine + 1, w->colOf("cProcName")).isEmpty());

        // A cancelled filter from "查询" leaves the report as it is.
        planFilter(modal, false, false);
        w->ButtonClick(QStringLiteral("Find"));
        modal.verifyPlanUsed();
        EXPECT_EQ(lines(*w, fields), spread);
    }
}

// The operators of each line: who entered and audited the document, who
// posted the write-off, who audited the receipt. The document's date, type
// and number stay in view when the report is scrolled to its last column,
// and keep a width widened on them.
TEST_F(VerifyDetailWindowTest, OperatorsOfEachLineAndTheFixedColumnsWhileScrolling)
{
    start(Side::AR);
    const QString a = bill(partner(), "400");
    const GeneratedBill k = settlement({{0, partner(), "150"}});
    writeOff(k, a, "150");
    db().exec("UPDATE Ap_Vouch SET cOperator = '录入甲', cCheckMan = '审核乙' WHERE cVouchID = ?", {a});
    db().exec("UPDATE Ap_CloseBill SET cCheckMan = '出纳丙' WHERE cVouchID = ?", {k.cVouchID});
    const QString poster = CurrentSession().operatorName;
    ASSERT_FALSE(poster.isEmpty());
    ModalScript modal;
    planFilter(modal, false);
    ShowCancelDetail();
    modal.verifyPlanUsed();
    FrmDetailHx* w = FrmDetailHx::openInstance();
    ASSERT_TRUE(w);
    const QStringList who{"cVouchID1", "cOperator1", "cCheckMan1", "cVouchID2", "cOperator2", "cCancelMan", "cCheckMan2"};
    const int docLine = lineOf(*w, "cVouchID1", a);
    ASSERT_GT(docLine, 0);
    const QStringList shown = lines(*w, who);
    EXPECT_EQ(shown.value(docLine - w->sheet().fixedRows()), a + "|录入甲|审核乙||||");
    EXPECT_EQ(shown.value(docLine - w->sheet().fixedRows() + 1),
              "|||" + k.cVouchID + "|" + poster + "|" + poster + "|出纳丙");

    w->showNormal();
    w->resize(1280, 800);
    QApplication::processEvents();
    QTableView* grid = w->grid();
    ASSERT_EQ(w->frozen()->count(), 3);
    QTableView* kept = w->frozen()->frozenView();
    const int last = w->sheet().cols() - 1;
    grid->scrollTo(w->sheet().index(docLine, last));
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_GT(grid->horizontalScrollBar()->value(), 0) << "the report is wider than the window";
    EXPECT_LT(grid->columnViewportPosition(0), 0) << "the grid itself has scrolled its first column away";
    ASSERT_TRUE(kept->isVisible());
    EXPECT_EQ(kept->geometry().left(), grid->viewport()->geometry().left());
    for (int c = 0; c < w->sheet().cols(); ++c) EXPECT_EQ(kept->isColumnHidden(c), c >= 3) << c;
    for (const char* f : {"dVouchDate1", "cTypeName1", "cVouchID1"}) {
        const QRect cell = kept->visualRect(w->sheet().index(docLine, w->colOf(QLatin1String(f))));
        EXPECT_TRUE(kept->viewport()->rect().contains(cell.center())) << f;
    }
    EXPECT_EQ(kept->model()->data(w->sheet().index(docLine, w->colOf("cVouchID1"))).toString(), a);
    EXPECT_TRUE(kept->isRowHidden(0)) << "the header rows stay out of the lines";
    EXPECT_EQ(kept->horizontalHeader()->height(), grid->horizontalHeader()->height());
    snap(*w, "verify_detail_frozen_scrolled.png", QSize());
    // A fixed column widened on the kept part widens the report's column,
    // which the close check then sees.
    const int number = w->colOf("cVouchID1");
    const int before = grid->columnWidth(number);
    kept->horizontalHeader()->resizeSection(number, before + 40);
    EXPECT_EQ(grid->columnWidth(number), before + 40);
    EXPECT_EQ(w->sheet().colWidth(number), (before + 40) * 15);
    EXPECT_EQ(kept->width(), w->frozen()->frozenWidth());
    sink().expect(QStringLiteral("是否保存列宽设置?"), mb::IdNo);
    w->close();
}

// A cancelled filter of the command opens nothing.
TEST_F(VerifyDetailWindowTest, ACancelledFilterOpensNothing)
{
    start(Side::AR);
    ModalScript modal;
    planFilter(modal, false, false);
    WindowRequest r;
    r.name = QStringLiteral("ShowCancelDetail");
    EXPECT_EQ(OpenWindow(r), 0);
    modal.verifyPlanUsed();
    EXPECT_FALSE(FrmDetailHx::openInstance());
}

// "单据" and "凭证" on a document line, a verification line and the header
// row; then the column settings with a condition the server refuses.
TEST_F(VerifyDetailWindowTest, DrillsAndColumnSettings)
{
    start(Side::AR);
    const QString a = bill(partner(), "400");
    const GeneratedBill k = settlement({{0, partner(), "150"}});
    writeOff(k, a, "150");
    // Vouchers of the document and of the write-off.
    db().exec("UPDATE Ap_Detail SET cPZID = 'ZD1' WHERE cVouchID = ? AND cProcStyle = cVouchType", {a});
    db().exec("UPDATE Ap_Detail SET cPZID = 'ZD2' WHERE cCoVouchID = ? AND cProcStyle <> cVouchType", {a});
    for (const auto& [id, number] : {std::pair{"ZD1", 7}, std::pair{"ZD2", 8}})
        db().insertRow("GL_accvouch", {{"coutno_id", id}, {"coutsysname", "AR"}, {"coutsign", "AR"}, {"csign", "记"},
                                       {"inid", 1}, {"ino_id", number}, {"iperiod", 3}, {"dbill_date", "2025-03-10"},
                                       {"doutbilldate", "2025-03-10"}, {"ccode", "1122"}});
    ModalScript modal;
    planFilter(modal, false);
    ShowCancelDetail();
    FrmDetailHx* w = FrmDetailHx::openInstance();
    ASSERT_TRUE(w);
    const int docLine = lineOf(*w, "cVouchID1", a);
    ASSERT_GT(docLine, 0);
    EXPECT_EQ(w->sheet().text(docLine + 1, w->colOf("cPZID2")), QStringLiteral("ZD2"));

    int viewed = 0;
    const auto planVoucher = [&] {
        modal.expect(QStringLiteral("frmPz"), [&](QDialog& d) {
            if (auto* pz = qobject_cast<frmPz*>(&d)) viewed = pz->current().number;
            return int(QDialog::Rejected);
        });
    };
    struct Case {
        int row;
        QString document;
        int voucher;
    };
    const Case cases[] = {{docLine, "frmVouchLr R0", 7}, {docLine + 1, "frmCloseLr 48", 8}, {0, QString(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        w->setCurrentRow(c.row);
        opened.clear();
        w->ButtonClick(QStringLiteral("Dj"));
        EXPECT_EQ(opened, c.document.isEmpty() ? QStringList() : QStringList{c.document});
        viewed = 0;
        if (c.voucher) planVoucher();
        w->ButtonClick(QStringLiteral("TB_PZ"));
        EXPECT_EQ(viewed, c.voucher);
        modal.verifyPlanUsed();
    }
    // A voucher id the ledger no longer holds shows nothing.
    db().exec("DELETE FROM GL_accvouch WHERE coutno_id = 'ZD1'");
    w->setCurrentRow(docLine);
    w->ButtonClick(QStringLiteral("TB_PZ"));
    EXPECT_TRUE(sink().shown().empty());

    // "栏目": a new caption; the server refuses the condition, the window
    // keeps its new columns and says why.
    w->XmlCondition = QStringLiteral("<condition/>");
    modal.expect(QStringLiteral("ColSetDialog"), [](QDialog& d) {
        auto& dialog = static_cast<ColSetDialog&>(d);
        dialog.grid()->item(0, 1)->setText(QStringLiteral("日期"));
        dialog.accept();
        return dialog.result();
    });
    w->ButtonClick(QStringLiteral("TB_Set"));
    modal.verifyPlanUsed();
    EXPECT_EQ(w->sheet().text(0, 0), QStringLiteral("日期"));
    EXPECT_EQ(w->grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("日期"));
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("核销明细表条件错误：")));
}

// The kept currency and spread style belong to the login that ran the
// report: another login starts with none.
TEST_F(VerifyDetailWindowTest, TheKeptConditionValuesBelongToTheLogin)
{
    start(Side::AR);
    ModQuery().gRptExch = QStringLiteral("美元");
    ModQuery().gSpreadStyle = true;
    EXPECT_EQ(ModQuery().gRptExch, QStringLiteral("美元"));
    start(Side::AR);
    EXPECT_TRUE(ModQuery().gRptExch.isEmpty());
    EXPECT_FALSE(ModQuery().gSpreadStyle);
}

// Closing asks about widths moved by more than 5 twips, and Yes keeps them
// as the operator's own layout.
TEST_F(VerifyDetailWindowTest, ClosingAsksOnlyAboutWidthsMovedBeyondFiveTwips)
{
    start(Side::AR);
    ModalScript modal;
    planFilter(modal, false);
    ShowCancelDetail();
    FrmDetailHx* w = FrmDetailHx::openInstance();
    ASSERT_TRUE(w);
    const int col = w->colOf("cDwName");
    const int width = w->oColset->Cols().Item(QStringLiteral("cDwName"))->Width;
    EXPECT_EQ(w->sheet().colWidth(col), width);
    w->sheet().setColWidth(col, width + 5);
    w->beforeClose();
    EXPECT_TRUE(sink().shown().empty());
    w->sheet().setColWidth(col, width + 11);
    sink().expect(QStringLiteral("是否保存列宽设置?"), mb::IdYes);
    w->close();
    ColSet saved;
    saved.Init(g.gLogin->systemDb(), g.userId);
    ASSERT_TRUE(saved.Load(VerifyDetailLayoutKey(Side::AR, false)));
    EXPECT_EQ(saved.Cols().Item(QStringLiteral("cDwName"))->Width, width + 11);
}

// The line rules over small record sets of the fields the window reads.
class VerifyDetailLinesTest : public VerifyDetailWindowTest {
protected:
    void SetUp() override
    {
        VerifyDetailWindowTest::SetUp();
        start(Side::AR);
        g.gSysInfo->setOption(QStringLiteral("ApHXStyle"), QStringLiteral("2"));
        window = FrmDetailHx::instance();
        window->oColset = std::make_shared<ColSet>();
        QList<ColItem> items;
        for (const auto& [field, sum] : std::initializer_list<std::pair<const char*, bool>>{
                 {"cVouchID1", false}, {"cInvCode", false}, {"iAmount1", true}, {"cTypeName2", false},
                 {"cVouchID2", false}, {"iAmount2", true}, {"iRAmount", true}}) {
            ColItem c;
            c.FieldName = QLatin1String(field);
            c.Caption = c.FieldName;
            c.Sum = sum;
            items << c;
        }
        window->oColset->Cols().setItems(items);
        window->loadhead();
    }

    // One record: document, inventory, its amount, settling type and number,
    // the amount settled (a null text: Null).
    static QVariantList rec(const char* doc, const char* inv, const QVariant& amount, const char* type2, const char* no2,
                            const QVariant& settled)
    {
        const auto text = [](const char* t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); };
        const auto units = [](const QVariant& v) { return v.isNull() ? v : QVariant(qlonglong(Money::fromWhole(v.toInt()).units())); };
        return {QStringLiteral("华东机电"), QStringLiteral("应收单"), text(doc), text(inv), units(amount), units(amount),
                text(type2), text(no2), units(settled), units(settled)};
    }
    static RecordSet records(const QList<QVariantList>& rows)
    {
        return RecordSet(QStringList{"cDwName", "ctypename1", "cVouchID1", "cInvCode", "iAmount_f1", "iAmount1",
                                     "cTypeName2", "cVouchID2", "iAmount_f2", "iAmount2"},
                         rows);
    }
    QStringList load(const RecordSet* rs)
    {
        window->loadbody(rs);
        return lines(*window, {"cVouchID1", "cInvCode", "iAmount1", "cTypeName2", "cVouchID2", "iAmount2", "iRAmount"});
    }

    FrmDetailHx* window = nullptr;
};

TEST_F(VerifyDetailLinesTest, NoRecordSetOrNoRecords)
{
    EXPECT_EQ(load(nullptr), QStringList{"||||||"});
    const RecordSet none = records({});
    EXPECT_EQ(load(&none), QStringList{"合计||0.00|||0.00|0.00"});
    EXPECT_TRUE(sink().shown().empty());
}

// Each document's amount and last balance count once in the totals; a line
// settled by the document itself leaves the settling columns empty; Null
// names and amounts read as empty and 0.
TEST_F(VerifyDetailLinesTest, DocumentsVerificationsAndTotals)
{
    const RecordSet rs = records({rec("D1", "A1", 100, "收款单", "K1", 30), rec("D1", "A1", 100, "收款单", "K2", 20),
                                  rec("D2", nullptr, 50, nullptr, nullptr, QVariant()),
                                  rec("D3", nullptr, 80, "应收单", "D3", 80), rec(nullptr, nullptr, QVariant(), "收款单", "K3", 5)});
    EXPECT_EQ(load(&rs), (QStringList{"D1|A1|100.00||||", "|||收款单|K1|30.00|70.00", "|||收款单|K2|20.00|50.00",
                                      "D2||50.00||||50.00", "D3||80.00||||", "|||||80.00|0.00", "||||||",
                                      "|||收款单|K3|5.00|-5.00", "合计||230.00|||135.00|95.00"}));
    EXPECT_TRUE(sink().shown().empty());
}

// With verification by document line and an inventory column, another
// inventory starts another document line; not in spread style, nor by document.
TEST_F(VerifyDetailLinesTest, AnotherInventoryStartsALineOnlyByDocumentLine)
{
    const RecordSet rs = records({rec("D1", "A1", 100, "收款单", "K1", 30), rec("D1", "A2", 100, "收款单", "K1", 20)});
    struct Case {
        const char* style;
        bool spread;
        QStringList lines;
    };
    const Case cases[] = {
        {"3", false, {"D1|A1|100.00||||", "|||收款单|K1|30.00|70.00", "D1|A2|100.00||||", "|||收款单|K1|20.00|80.00",
                      "合计||200.00|||50.00|150.00"}},
        {"3", true, {"D1||100.00||||", "|A1||收款单|K1|30.00|70.00", "|A2||收款单|K1|20.00|50.00", "合计||100.00|||50.00|50.00"}},
        {"2", false, {"D1|A1|100.00||||", "|||收款单|K1|30.00|70.00", "|||收款单|K1|20.00|50.00", "合计||100.00|||50.00|50.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style) + (c.spread ? " spread" : ""));
        g.gSysInfo->setOption(QStringLiteral("ApHXStyle"), QLatin1String(c.style));
        window->bSpreadStyle = c.spread;
        EXPECT_EQ(load(&rs), c.lines);
    }
}

// A field the records lack ends the load with the lines so far, says why
// and gives the buttons back; no totals line claims a whole report.
TEST_F(VerifyDetailLinesTest, AFailingRecordEndsTheLoadAndSaysSo)
{
    const RecordSet rs(QStringList{"cDwName", "ctypename1", "cVouchID1", "iAmount_f1", "iAmount1", "iAmount_f2", "iAmount2"},
                       {{QStringLiteral("华东"), QStringLiteral("应收单"), QStringLiteral("D1"), 0, 0, 0, 0}});
    const QStringList got = load(&rs);
    EXPECT_EQ(got, QStringList{"||||||"});
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_TRUE(sink().shown().front().prompt.startsWith(QStringLiteral("核销明细表加载出现异常，原因为[")));
    EXPECT_EQ(sink().shown().front().flags, mb::Critical);
    EXPECT_TRUE(window->button("Find")->isEnabled());
    EXPECT_TRUE(window->button("Quit")->isEnabled());
}

// Two caption levels keep both header rows; the lines follow below them.
TEST_F(VerifyDetailLinesTest, TwoHeaderRowsStay)
{
    g.gLogin->systemDb()->exec("UPDATE arap_ColLayout SET bTwoLevel = 1, iFixedCols = 2 WHERE cListKey = 'ar_DetailCancel'");
    auto layout = std::make_shared<ColSet>();
    layout->Init(g.gLogin->systemDb(), g.userId);
    ASSERT_TRUE(layout->Load(VerifyDetailLayoutKey(Side::AR, false), 1));
    window->oColset = layout;
    window->loadhead();
    EXPECT_EQ(window->sheet().fixedRows(), 2);
    EXPECT_EQ(window->sheet().fixedCols(), 2);
    const RecordSet rs(QStringList{"cDwName", "ctypename1", "cVouchID1", "iAmount_f1", "iAmount1", "cTypeName2", "cVouchID2",
                                   "iAmount_f2", "iAmount2"},
                       {{QStringLiteral("华东"), QStringLiteral("应收单"), QStringLiteral("D1"), 0, 0, QVariant(), QVariant(), 0, 0}});
    window->loadbody(&rs);
    EXPECT_EQ(window->sheet().fixedRows(), 2);
    EXPECT_EQ(window->sheet().text(0, window->colOf("cVouchID1")), QStringLiteral("单据编号"));
    EXPECT_EQ(window->sheet().text(2, window->colOf("cVouchID1")), QStringLiteral("D1"));
    EXPECT_EQ(window->sheet().text(3, 0), QStringLiteral("合计"));
}

}  // namespace
}  // namespace arap::test
