// The opening list's "删除", "引入", "定位" and "对账" on the demo company
// with its opening documents: each refusal of a deletion with its flag and
// the claim given back; the rows hidden in place and the row that becomes
// current; the import's count and reload; the locate dialog's cases; the
// reconciliation's colours, total row and drill.
#include "../MonthEndKit.h"

#include "opening/OpeningOps.h"
#include "opening/windows/frmBegin.h"
#include "opening/windows/frmJDQuery.h"
#include "opening/windows/frmQCDZ.h"
#include "opening/windows/frmbFilter.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/suite/PubSvc.h"
#include "platform/text/ByteText.h"
#include "reports/windows/ReconciliationWindows.h"
#include "reports/windows/frmDZ.h"
#include "shell/LedgerSheet.h"
#include "shell/LoginSession.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QToolBar>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace arap::test {
namespace {

class OpeningOpsWindowTest : public MonthEndFixture {
protected:
    void SetUp() override
    {
        withDocuments = true;
        MonthEndFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterOpeningBalanceWindows(*g.gWindows);
        g.gWindows->add(QStringLiteral("frmDZ"), [this](const WindowRequest& r) {
            drills.push_back(r.members);
            return 1;
        });
    }
    void TearDown() override
    {
        if (QWidget* dz = FindForm(QStringLiteral("frmQCDZ"))) dz->close();
        if (frmBegin* l = OpeningList()) l->close();
        UnloadOpeningFilter();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_modals->verifyPlanUsed();
        MonthEndFixture::TearDown();
    }
    frmBegin& open(const QString& side)
    {
        login(side);
        ShowOpeningList({}, {});
        return *OpeningList();
    }
    QString typeName(const QString& code) { return g.gPubSvc->VouchType(code, 0); }
    // The grid row of the document; 0 when none.
    int rowOf(frmBegin& l, const QString& code, const QString& number)
    {
        for (int r = 1; r <= l.dataRows(); ++r)
            if (l.sheet().text(r, BeginCol::TypeName) == typeName(code) && l.sheet().text(r, BeginCol::Number) == number)
                return r;
        return 0;
    }
    // The row's cells as the list adds them.
    static QString rowText(frmBegin& l, int row)
    {
        QStringList cells;
        for (int c = 0; c < BeginCol::Count; ++c) cells << l.sheet().text(row, c);
        return cells.join('\t');
    }
    // The first opening document of the side whose code starts so.
    QPair<QString, QString> first(const QString& prefix)
    {
        RecordSet rs = db().query("SELECT cVouchType, cVouchID FROM Ap_Detail WHERE iPeriod = 0 AND cFlag = ? AND cVouchType LIKE ? "
                                  "ORDER BY cVouchType, cVouchID LIMIT 1",
                                  {sysId, prefix + "%"});
        return {rs.at(0, 0).toString(), rs.at(0, 1).toString()};
    }
    bool stored(const QString& code, const QString& number)
    {
        return db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE iPeriod = 0 AND cFlag = ? AND cVouchType = ? AND cVouchID = ?",
                           {sysId, code, number})
                   .toInt()
               > 0;
    }
    QString deleteClaim() const { return sysId + kQcDeleteClaim; }
    void failDeletes()
    {
        if (usingPostgres()) {
            db().exec("CREATE OR REPLACE FUNCTION arap_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                      "LANGUAGE plpgsql");
            db().exec("CREATE TRIGGER arap_refuse BEFORE DELETE ON Ap_Detail FOR EACH ROW EXECUTE FUNCTION arap_refuse()");
        } else {
            db().exec("CREATE TRIGGER arap_refuse BEFORE DELETE ON Ap_Detail BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
    }
    void allowDeletes() { db().exec(usingPostgres() ? "DROP TRIGGER arap_refuse ON Ap_Detail" : "DROP TRIGGER arap_refuse"); }

    std::shared_ptr<ScriptedModal> m_modals;
    std::vector<QVariantMap> drills;
};

// Each refusal: its text and flag, the claim given back, the document and
// its row still there.
TEST_F(OpeningOpsWindowTest, DeletionRefusals)
{
    for (const QString side : {"AR", "AP"}) {
        SCOPED_TRACE(side.toStdString());
        frmBegin& l = open(side);
        const auto doc = first(side == "AP" ? "P" : "R");
        const QString note = side + "50" + first("50").second;
        // A contract settlement carried over from last year: no import is offered.
        detail("60", "HT-QC", 0, QString(), "60", "HT-QC");
        db().exec("UPDATE Ap_Detail SET cCoVouchType = NULL, cCoVouchID = NULL, cProcStyle = '60' WHERE cVouchID = 'HT-QC'");
        l.LoadVData();
        struct Case {
            QString name;
            QPair<QString, QString> doc;
            std::function<void()> arrange;
            QString message;
            int flags;
            bool asked;
            std::function<void()> undo;
        };
        const Case cases[] = {
            {"processed", doc,
             [&] { detail("HX", "X1", 3, QString(), doc.first, doc.second); }, kQcProcessed, 64, false,
             [&] { db().exec("DELETE FROM Ap_Detail WHERE cProcStyle = 'HX'"); }},
            {"note processed", first("50"), [&] { db().insertRow("Ap_Note_Sub", {{"cLink", note}, {"cFlag", sysId}}); },
             kQcNoteProcessed, 64, false, [&] { db().exec("DELETE FROM Ap_Note_Sub WHERE cLink = ?", {note}); }},
            {"carried over", {"60", "HT-QC"}, [] {}, QStringLiteral("不能删除上年结转的合同结算单。"), 64, false, [] {}},
            {"answered no", doc, [] {}, QString(), 0, true, [] {}},
            {"fault", doc, [&] { failDeletes(); }, kQcDeleteFailed, 48, true, [&] { allowDeletes(); }},
            {"month closed", doc, [&] { closedThrough(1); }, kOpeningClosed, 48, false, [&] { closedThrough(0); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name.toStdString());
            c.arrange();
            const int row = rowOf(l, c.doc.first, c.doc.second);
            ASSERT_GT(row, 0);
            l.setCurrentRow(row);
            sink().clear();
            if (c.asked) sink().expect(kQcDeleteAsk, c.message.isEmpty() ? mb::IdNo : mb::IdYes);
            EXPECT_FALSE(l.DeleteOpeningVouch());
            const auto& shown = sink().shown();
            ASSERT_EQ(shown.size(), size_t(c.asked ? 1 : 0) + (c.message.isEmpty() ? 0 : 1));
            if (!c.message.isEmpty()) {
                EXPECT_EQ(shown.back().prompt, c.message);
                EXPECT_EQ(shown.back().flags, c.flags);
            }
            EXPECT_FALSE(claimsHeld().contains(deleteClaim()));
            EXPECT_TRUE(stored(c.doc.first, c.doc.second));
            EXPECT_EQ(l.currentRow(), row);
            c.undo();
        }
        l.close();
        ReleaseLogin(g);
    }
}

// A document another session deleted while its period-0 rows stayed:
// "删除" takes the rows back and reads the list again, without the row;
// no refusal is shown and the claim goes back.
TEST_F(OpeningOpsWindowTest, ADocumentDeletedElsewhereLeavesTheList)
{
    for (const QString side : {"AR", "AP"}) {
        SCOPED_TRACE(side.toStdString());
        frmBegin& l = open(side);
        const auto doc = first(side == "AP" ? "P" : "R");
        const int rows = l.dataRows();
        db().exec("DELETE FROM Ap_Vouchs WHERE cLink = ?", {doc.first + doc.second});
        db().exec("DELETE FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ?", {doc.first, doc.second});
        l.setCurrentRow(rowOf(l, doc.first, doc.second));
        sink().clear();
        sink().expect(kQcDeleteAsk, mb::IdYes);
        ASSERT_TRUE(l.DeleteOpeningVouch()) << sink().prompts().join('|').toStdString();
        EXPECT_EQ(sink().prompts(), QStringList{kQcDeleteAsk});
        EXPECT_FALSE(stored(doc.first, doc.second));
        EXPECT_EQ(rowOf(l, doc.first, doc.second), 0);
        EXPECT_EQ(l.dataRows(), rows - 1);
        EXPECT_FALSE(claimsHeld().contains(deleteClaim()));
        l.close();
        ReleaseLogin(g);
    }
}

// A deletion hides the rows of the document in place: adjacent rows of a
// receipt together, a row of it further down stays; the next visible row
// becomes current, after the last one the nearest above; the total follows.
TEST_F(OpeningOpsWindowTest, DeletedRowsHideInPlace)
{
    for (const QString side : {"AR", "AP"}) {
        SCOPED_TRACE(side.toStdString());
        frmBegin& l = open(side);
        const auto bill = first(side == "AP" ? "49" : "48");
        const auto other = first(side == "AP" ? "P" : "R");
        const auto note = first("5");
        const QString billRow = rowText(l, rowOf(l, bill.first, bill.second));
        const QString otherRow = rowText(l, rowOf(l, other.first, other.second));
        const QString noteRow = rowText(l, rowOf(l, note.first, note.second));
        // The grid as a list showing the receipt on several rows would.
        l.sheet().setRows(1);
        for (const QString& r : {otherRow, billRow, billRow, noteRow, billRow}) l.sheet().addItem(r);
        l.SetHJ();
        l.setCurrentRow(2);
        sink().expect(kQcDeleteAsk, mb::IdYes);
        ASSERT_TRUE(l.DeleteOpeningVouch()) << sink().prompts().join('|').toStdString();
        EXPECT_FALSE(stored(bill.first, bill.second));
        EXPECT_EQ(l.sheet().rowHeight(2), 0);
        EXPECT_EQ(l.sheet().rowHeight(3), 0);
        EXPECT_NE(l.sheet().rowHeight(5), 0);
        EXPECT_EQ(l.currentRow(), 4);
        EXPECT_FALSE(claimsHeld().contains(deleteClaim()));
        // The last visible row: the selection moves up past hidden rows.
        l.sheet().setRowHeight(5, 0);
        l.setCurrentRow(4);
        sink().expect(kQcDeleteAsk, mb::IdYes);
        ASSERT_TRUE(l.DeleteOpeningVouch()) << sink().prompts().join('|').toStdString();
        EXPECT_EQ(l.currentRow(), 1);
        // Only the other document's row counts now.
        l.sheet().setRowHeight(5, 0);
        l.SetHJ();
        const QString onlyOther = l.txtNatSum->text();
        l.sheet().setRows(1);
        l.sheet().addItem(otherRow);
        l.SetHJ();
        EXPECT_EQ(onlyOther, l.txtNatSum->text());
        l.close();
        ReleaseLogin(g);
    }
}

// Three settlements, the second refused: two come in, the list reloads,
// the refusal goes to the error log; a second import finds none to take:
// "0张!" and no reload.
TEST_F(OpeningOpsWindowTest, ImportCountsAndReloads)
{
    frmBegin& l = open("AR");
    for (const char* n : {"JS-1", "JS-2", "JS-3"}) {
        db().insertRow("CM_Balance", {{"cBalanceID", n}, {"cFlag", "AR"}, {"dtProduceDate", "2024-11-30"},
                                      {"cDwCode", QString(n) == "JS-2" ? "ZZZ" : "C001"}, {"intPre", 1}});
        db().insertRow("CM_Balances", {{"balancesguid", QString("G-") + n}, {"cBalanceID", n}, {"cKmCode", "112201"},
                                       {"iMoney", Money::fromWhole(10)}, {"iNatMoney", Money::fromWhole(10)}});
    }
    const int before = l.dataRows();
    sink().expect("月份之前的合同结算单\r\n未收金额全部生成应收系统的期初余额？", mb::IdYes);
    l.ImportContractBalance();
    EXPECT_EQ(sink().shown().back().prompt, QStringLiteral("共成功引入结算单2张!"));
    EXPECT_EQ(sink().shown().back().flags, 64);
    EXPECT_EQ(l.dataRows(), before + 2);
    QFile log(dataDir.path() + "/error.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("JS-2"));

    l.sheet().addItem(QStringLiteral("marker"));
    sink().expect("合同结算单", mb::IdYes);
    db().exec("DELETE FROM CM_Balance WHERE cBalanceID = 'JS-2'");
    l.ImportContractBalance();
    EXPECT_EQ(sink().shown().back().prompt, QStringLiteral("共成功引入结算单0张!"));
    EXPECT_EQ(l.sheet().text(l.dataRows(), 0), QStringLiteral("marker"));
}

// The locate dialog: nothing given closes it; two matches give the one
// with the smaller last row, again on a second try; a document the list's
// conditions exclude, a number that only begins like one, and a document
// without a grid row keep it open with the message.
TEST_F(OpeningOpsWindowTest, LocateCases)
{
    frmBegin& l = open("AR");
    const auto doc = first("R");
    const int row = rowOf(l, doc.first, doc.second);
    ASSERT_GT(row, 0);
    l.setCurrentRow(row);
    const auto dialog = [&] {
        auto q = std::make_unique<frmJDQuery>(&l);
        q->Start();
        return q;
    };
    {
        auto q = dialog();
        EXPECT_EQ(q->windowTitle(), QStringLiteral("期初余额--定位"));
        EXPECT_EQ(q->CboVouchName->itemText(0), QString());
        EXPECT_FALSE(q->CboVouchType->isEnabled());
        EXPECT_EQ(q->txtWbAmount->maxLength(), 30);
        q->Confirm();
        EXPECT_EQ(q->result(), int(QDialog::Accepted));
        EXPECT_EQ(l.currentRow(), row);
        EXPECT_TRUE(sink().shown().empty());
    }
    // Advances with type "49" fix the direction and say so.
    {
        auto q = dialog();
        q->CboVouchName->setCurrentText(AdvanceKind(false));
        q->KindChanged();
        q->CboVouchType->setCurrentIndex(2);
        q->TypeChanged();
        EXPECT_EQ(q->CboDirection->currentText(), kNegative);
        EXPECT_EQ(RenderCondition(q->BuildLocateCriterion()),
                  "cVouchType >='48' And cVouchType <='49' And cVouchType ='49' And iAmount_f <0");
    }
    // Two documents of one local amount: the smaller last row, twice.
    const QString amount = l.sheet().text(row, BeginCol::Local);
    int expected = 0;
    for (int r = 1; r <= l.dataRows() && !expected; ++r)
        if (l.sheet().text(r, BeginCol::Local) == amount) expected = r;
    for (int i = 0; i < 2; ++i) {
        l.setCurrentRow(l.dataRows());
        auto q = dialog();
        q->txtBaseAmount->setText(amount);
        q->Confirm();
        EXPECT_EQ(q->result(), int(QDialog::Accepted));
        EXPECT_EQ(l.currentRow(), expected);
    }
    struct Miss {
        QString name;
        std::function<void(frmJDQuery&)> fill;
        std::function<void()> arrange, undo;
    };
    const Miss misses[] = {
        {"prefix only", [&](frmJDQuery& q) { q.txtVouchCode->setText(doc.second.left(doc.second.size() - 1)); }, [] {}, [] {}},
        {"filtered out", [&](frmJDQuery& q) { q.txtVouchCode->setText(doc.second); },
         [&] { l.cVouchWhere = {QStringLiteral("cVouchType =?"), {QStringLiteral("50")}}; },
         [&] { l.cVouchWhere = {}; }},
        {"no grid row", [&](frmJDQuery& q) { q.txtVouchCode->setText(doc.second); },
         [&] { l.sheet().setText(row, BeginCol::Number, QStringLiteral("other")); },
         [&] { l.sheet().setText(row, BeginCol::Number, doc.second); }},
    };
    for (const Miss& m : misses) {
        SCOPED_TRACE(m.name.toStdString());
        m.arrange();
        auto q = dialog();
        m.fill(*q);
        sink().clear();
        q->Confirm();
        m.undo();
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown().back().prompt, kLocateNotFound);
        EXPECT_EQ(sink().shown().back().flags, 48);
        EXPECT_EQ(q->result(), 0);
        EXPECT_FALSE(q->txtVouchCode->text().isEmpty());
    }
    // The exact number finds its row.
    l.setCurrentRow(l.dataRows());
    auto q = dialog();
    q->txtVouchCode->setText(doc.second);
    q->Confirm();
    EXPECT_EQ(l.currentRow(), row);
}

// AP offers the purchase invoices alone; with contract management the
// settlement's type is chosen and may be changed.
TEST_F(OpeningOpsWindowTest, LocateKindsBySide)
{
    login("AP");
    startDate("CM", QDate(kYear - 1, 1, 1));
    frmJDQuery q;
    q.Start();
    q.CboVouchName->setCurrentText(InvoiceKind(true));
    q.KindChanged();
    QStringList codes;
    for (int i = 1; i < q.CboVouchType->count(); ++i) codes << QcTypeCode(q.CboVouchType->itemText(i));
    EXPECT_EQ(codes, (QStringList{"01", "02", "03", "04", "05", "06"}));
    q.CboVouchName->setCurrentText(kContractKind);
    q.KindChanged();
    EXPECT_TRUE(q.CboVouchType->isEnabled());
    EXPECT_EQ(RenderCondition(q.BuildLocateCriterion()), "cVouchType ='60'");
}

// The account and the contract type show their names beside the codes;
// both balances have their figures whole.
TEST_F(OpeningOpsWindowTest, AccountsShowTheirNamesAndBalancesTheirFigures)
{
    frmBegin& l = open("AR");
    ASSERT_GT(l.dataRows(), 0);
    // The documents on an account and a contract type of their own.
    const QString account = db().scalar("SELECT cCode FROM Code WHERE cOther = 'AR' AND bEnd <> 0 ORDER BY cCode").toString();
    ASSERT_FALSE(account.isEmpty());
    db().exec("DELETE FROM cm_type WHERE cTypeCode = 'T9'");
    db().insertRow("cm_type", {{"cTypeCode", "T9"}, {"cTypeName", "试制合同"}});
    db().exec("UPDATE Ap_Detail SET cCode = ?, cContractType = 'T9' WHERE iPeriod = 0 AND cFlag = 'AR'", {account});
    l.ButtonClick("update");
    EXPECT_EQ(l.sheet().text(1, BeginCol::ContractType), QStringLiteral("T9 试制合同"));
    int named = 0;
    for (int r = 1; r <= l.dataRows(); ++r) {
        const QString cell = l.sheet().text(r, BeginCol::Account);
        if (cell.isEmpty()) continue;
        const QString code = cell.section(QLatin1Char(' '), 0, 0);
        const QString name = db().scalar("SELECT cCode_Name FROM Code WHERE cCode = ?", {code}).toString();
        ASSERT_FALSE(name.isEmpty()) << cell.toStdString();
        EXPECT_EQ(cell, code + QLatin1Char(' ') + name);
        ++named;
    }
    EXPECT_EQ(named, l.dataRows());
    // The balances' columns hold their widest figures.
    QTableView* grid = l.Grid;
    for (int c : {int(BeginCol::Foreign), int(BeginCol::Local)})
        for (int r = 1; r <= l.dataRows(); ++r)
            EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(l.sheet().text(r, c)))
                << l.sheet().text(r, c).toStdString();
}

// "对账": one row per account of the side with the general ledger's
// openings, the demo's differing account coloured, the total of the local
// amounts; the total row opens nothing, an account row the result window
// with its request; the claim held until the window goes.
TEST_F(OpeningOpsWindowTest, ReconciliationWindow)
{
    for (const QString side : {"AR", "AP"}) {
        SCOPED_TRACE(side.toStdString());
        frmBegin& l = open(side);
        drills.clear();
        l.ButtonClick("compare");
        auto* w = qobject_cast<frmQCDZ*>(FindForm(QStringLiteral("frmQCDZ")));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(claimsHeld().contains(side + kQcCompareClaim));
        const LedgerSheet& s = w->sheet();
        const auto& accounts = w->accounts();
        ASSERT_FALSE(accounts.isEmpty());
        ASSERT_EQ(s.rows(), 2 + accounts.size() + 1);
        EXPECT_EQ(s.text(0, 4), (side == "AP" ? QStringLiteral("应付") : QStringLiteral("应收")) + "期初");
        EXPECT_EQ(s.text(1, 9), QStringLiteral("本币"));
        EXPECT_EQ(w->lblTitle->text(), QStringLiteral("期初对账"));
        EXPECT_TRUE(w->lblPeriod->text().startsWith(QStringLiteral("期初日期："))) << w->lblPeriod->text().toStdString();
        QStringList buttons;
        for (QAction* a : w->Toolbar1->actions())
            if (!a->isSeparator()) buttons << a->text();
        EXPECT_EQ(buttons, (QStringList{"打印", "退出"}));
        Money module, ledger, module_f;
        int coloured = 0;
        for (int i = 0; i < accounts.size(); ++i) {
            const OpeningCompareRow& a = accounts[i];
            EXPECT_EQ(s.text(2 + i, 0), a.code);
            EXPECT_EQ(s.text(2 + i, 9), (a.module - a.ledger).toGroupedString(2));
            const bool colouredRow = s.rowBackColour(2 + i) == kQcDiffers;
            EXPECT_EQ(colouredRow, a.differs()) << a.code.toStdString();
            coloured += colouredRow ? 1 : 0;
            module += a.module;
            ledger += a.ledger;
            module_f += a.module_f;
        }
        EXPECT_EQ(coloured, 1) << "the demo's one differing account";
        const int total = s.rows() - 1;
        EXPECT_EQ(s.text(total, 1), QStringLiteral("合计"));
        EXPECT_EQ(s.text(total, 5), module.toGroupedString(2));
        EXPECT_EQ(s.text(total, 7), ledger.toGroupedString(2));
        // The foreign total only while the openings are in one currency.
        const int currencies = OpeningCurrencyCount(CurrentSession());
        EXPECT_GE(currencies, 1);
        EXPECT_EQ(s.text(total, 4), currencies == 1 ? module_f.toGroupedString(2) : QString());
        w->Drill(total);
        EXPECT_TRUE(drills.empty());
        w->Drill(3);
        ASSERT_EQ(drills.size(), 1u);
        const QString xml = drills.front().value("sXml").toString();
        EXPECT_TRUE(xml.contains("ccode=\"" + accounts[1].code + "\"")) << xml.toStdString();
        EXPECT_TRUE(xml.contains("startdate=\"2025-01-01\" enddate=\"2025-01-01\"")) << xml.toStdString();
        EXPECT_EQ(drills.front().value("CombItem").toStringList().size(), accounts.size());
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(claimsHeld().contains(side + kQcCompareClaim));
        l.close();
        ReleaseLogin(g);
    }
}

// The clerk's road: 期初余额 from its command, a receipt deleted with the
// Delete key, a document located with Ctrl+F3, 对账 and a double-click on
// an account into the real result window.
TEST_F(OpeningOpsWindowTest, ClerkDeletesLocatesAndReconciles)
{
    RegisterReconciliationWindows(*g.gWindows);
    login("AR");
    m_modals->expect("frmbFilter", [](QWidget& w) {
        static_cast<frmbFilter&>(w).Confirm();
        return 1;
    });
    WindowRequest byCommand;
    byCommand.name = QStringLiteral("frmbFilter");
    OpenWindow(byCommand);
    frmBegin* l = OpeningList();
    ASSERT_NE(l, nullptr);
    const auto bill = first("48");
    const int row = rowOf(*l, bill.first, bill.second);
    ASSERT_GT(row, 0);
    l->setCurrentRow(row);
    l->SetToolbarState();
    sink().expect(kQcDeleteAsk, mb::IdYes);
    QTest::keyClick(l, Qt::Key_Delete);
    EXPECT_FALSE(stored(bill.first, bill.second));
    EXPECT_EQ(l->sheet().rowHeight(row), 0);

    const auto note = first("51");
    m_modals->expect("frmJDQuery", [&](QWidget& w) {
        auto& q = static_cast<frmJDQuery&>(w);
        q.txtVouchCode->setText(note.second);
        q.Confirm();
        return q.result();
    });
    QTest::keyClick(l, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(l->currentRow(), rowOf(*l, note.first, note.second));

    l->ButtonClick("compare");
    auto* dz = qobject_cast<frmQCDZ*>(FindForm(QStringLiteral("frmQCDZ")));
    ASSERT_NE(dz, nullptr);
    // The first differing account, coloured, is drilled into.
    int at = 0;
    for (int i = 0; i < dz->accounts().size() && !at; ++i)
        if (dz->accounts()[i].differs()) at = 2 + i;
    ASSERT_GT(at, 0);
    EXPECT_EQ(dz->sheet().rowBackColour(at), kQcDiffers);
    const QString account = dz->sheet().text(at, 0);
    emit dz->ZorvGrid1->dblClick(at);
    frmDZ* result = frmDZ::openInstance();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetCodePart(result->CombItem->currentText()), account);
    EXPECT_TRUE(result->openingMode());
    result->close();
}

}  // namespace
}  // namespace arap::test
