// The document viewer: a document code opens the card its type opens, a
// processing lists the documents its ledger rows name (each once, this
// side's rows only), a voucher those of the rows carrying it; a note opens
// the note card; a double click on the list opens the line's card.
#include "platform/db/Db.h"
#include "shell/CurrentSession.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"
#include "shell/windows/frmDjList.h"
#include "shell/windows/Viewers.h"
#include "platform/gl/GlVouchers.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"

#include <QTableWidget>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

class DjListTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        modals = std::make_shared<ScriptedModal>();
        g.modalRunner = modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        for (const char* name : {"frmVouchLr", "frmCloseLr", "frmBill", "frmBalance", "frmPJadd"})
            g.gWindows->add(QLatin1String(name), [this](const WindowRequest& r) {
                opened << r.name + QLatin1Char(':') + r.members.value(QStringLiteral("cVouchType")).toString() + QLatin1Char(':')
                              + r.members.value(QStringLiteral("LinkID"), r.members.value(QStringLiteral("cVouchID"))).toString();
                ReleaseWindowClaim(r.claim);
                return 1;
            });
        loginSupervisor();
    }
    void TearDown() override
    {
        modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }
    void row(const char* side, const char* proc, const char* cancelNo, const char* type, const char* number,
             const char* coType, const char* coNumber, const char* voucher = nullptr)
    {
        db().insertRow(QStringLiteral("Ap_Detail"),
                       {{QStringLiteral("cFlag"), QLatin1String(side)}, {QStringLiteral("iPeriod"), 6},
                        {QStringLiteral("cProcStyle"), QLatin1String(proc)}, {QStringLiteral("cCancelNo"), QLatin1String(cancelNo)},
                        {QStringLiteral("cVouchType"), QLatin1String(type)}, {QStringLiteral("cVouchID"), QLatin1String(number)},
                        {QStringLiteral("cCoVouchType"), QLatin1String(coType)},
                        {QStringLiteral("cCoVouchID"), QLatin1String(coNumber)},
                        {QStringLiteral("cPZID"), voucher ? QVariant(QLatin1String(voucher)) : QVariant()}});
    }
    // The lines of the list "单据" shown next, as "type name:number".
    QStringList listed(const std::function<void()>& show, int openRow = -1)
    {
        QStringList out;
        modals->expect(QStringLiteral("frmDjList"), [&](QWidget& w) {
            auto& list = static_cast<frmDjList&>(w);
            EXPECT_EQ(list.windowTitle(), QStringLiteral("单据"));
            for (int r = 0; r < list.Grid->rowCount(); ++r)
                out << list.Grid->item(r, 0)->text() + QLatin1Char(':') + list.Grid->item(r, 1)->text();
            if (openRow >= 0) emit list.Grid->cellDoubleClicked(openRow, 1);
            return 0;
        });
        show();
        return out;
    }

    DocumentListViewer viewer() const { return DocumentListViewer(CurrentSession()); }

    std::shared_ptr<ScriptedModal> modals;
    QStringList opened;
};

TEST_F(DjListTest, ADocumentCodeOpensItsCardAndANoteTheNoteCard)
{
    viewer().DjList2(QStringLiteral("AR"), QStringLiteral("R0"), QStringLiteral("O'1"));
    viewer().DjList2(QStringLiteral("AR"), QStringLiteral("50"), QStringLiteral("N1"));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("frmVouchLr:R0:R0O'1"), QStringLiteral("frmPJadd:50:N1")}));
    // The card's claim went back with it.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR21101")));

    // A receipt that is not there opens nothing and says so.
    viewer().DjList2(QStringLiteral("AR"), QStringLiteral("48"), QStringLiteral("NOSUCH"));
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。")));
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(DjListTest, AProcessingListsTheDocumentsItsSidesRowsNameOnce)
{
    // A write-off of two receipt lines against one document, and a row of
    // the other side under the same number.
    row("AR", "9P", "HX0001", "48", "SK1", "R0", "D1");
    row("AR", "9P", "HX0001", "48", "SK1", "R0", "D1");
    row("AR", "9P", "HX0001", "R0", "D1", "9P", "HX0001");
    row("AR", "9P", "HX0001", "50", "N1", "R0", "D2");
    row("AP", "9P", "HX0001", "P0", "X1", "49", "FK1");
    row("AR", "9P", "HX0002", "R0", "D9", "48", "SK9");

    const QStringList lines = listed([this] { viewer().DjList2(QStringLiteral("AR"), QStringLiteral("9P"), QStringLiteral("HX0001")); }, 1);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(":SK1"));
    EXPECT_TRUE(lines[1].endsWith(":D1"));
    EXPECT_TRUE(lines[2].endsWith(":N1"));
    EXPECT_TRUE(lines[3].endsWith(":D2"));
    // The double click on the second line opened the document's card.
    EXPECT_EQ(opened, QStringList{QStringLiteral("frmVouchLr:R0:R0D1")});
}

TEST_F(DjListTest, AVoucherListsTheDocumentsOfTheRowsCarryingIt)
{
    row("AR", "R0", "JZR0D1", "R0", "D1", "R0", "D1", "PZ1");
    row("AR", "9P", "HX0001", "48", "SK1", "R0", "D1", "PZ1");
    row("AR", "R0", "JZR0D2", "R0", "D2", "R0", "D2", "PZ2");
    row("AP", "P0", "JZP0X1", "P0", "X1", "P0", "X1", "PZ1");
    EXPECT_EQ(listed([this] { viewer().DjList(QStringLiteral("AR"), QStringLiteral("PZ1")); }).size(), 2);
    EXPECT_TRUE(listed([this] { viewer().DjList(QStringLiteral("AR"), QStringLiteral("NONE")); }).isEmpty());
}

// The voucher viewer: the general ledger names its voucher by posted flag,
// period, sign and number; the other systems by the source columns of its
// lines. A voucher not found is said by the viewer, never to its caller.
TEST_F(DjListTest, TheVoucherViewerFindsAVoucherByLedgerKeysOrBySourceColumns)
{
    for (int l = 1; l <= 2; ++l)
        db().insertRow(QStringLiteral("GL_accvouch"),
                       {{QStringLiteral("iPeriod"), 3}, {QStringLiteral("csign"), QStringLiteral("记")}, {QStringLiteral("ino_id"), 7},
                        {QStringLiteral("inid"), l}, {QStringLiteral("coutno_id"), QStringLiteral("ZD1")},
                        {QStringLiteral("coutsysname"), QStringLiteral("AR")}, {QStringLiteral("coutsign"), QStringLiteral("AR")},
                        {QStringLiteral("dbill_date"), QStringLiteral("2025-03-05")}, {QStringLiteral("ccode"), QStringLiteral("1122")}});
    struct Case {
        const char* name;
        const char* caller;
        const char* book;
        QStringList keys;
        bool shown;
    };
    const Case cases[] = {
        {"ledger keys", "GL", "CN", {"1", "3", "记", "7"}, true},
        {"ledger keys of no voucher", "GL", "CN", {"1", "3", "记", "8"}, false},
        {"source columns", "AR", "", {"AR", "3", "AR", "ZD1"}, true},
        {"source columns of no voucher", "AR", "", {"AR", "3", "AR", "ZD2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink().clear();
        int number = 0;
        const ModalHandlerScope shown([&](QDialog& w) {
            if (auto* pz = qobject_cast<frmPz*>(&w)) number = pz->current().number;
            return int(QDialog::Rejected);
        });
        GlVoucherViewer viewer;
        viewer.zzLogin = CurrentSession();
        viewer.StartUpPz(QLatin1String(c.caller), QStringLiteral("AR060104"), 3, QLatin1String(c.book), c.keys[0], c.keys[1],
                         c.keys[2], c.keys[3]);
        modals->verifyPlanUsed();
        EXPECT_EQ(number, c.shown ? 7 : 0);
        EXPECT_EQ(sink().sawPrompt(QStringLiteral("凭证未发现！")), !c.shown);
    }
}

}  // namespace
}  // namespace arap::test
