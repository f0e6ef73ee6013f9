// The opening receipt and payment card on the demo company, both sides: a
// bill of two lines added, saved and signed, found by its number; the
// verification it starts (signed first, its partners, its direction, the
// two modes and the refusals); a line removed before saving; a partly
// verified bill kept from change; the note-number question; and the
// clerk's path from the opening list through the chooser to a
// verification against an opening document.
#include "documents/windows/frmTypeSel.h"
#include "opening/windows/frmBegin.h"
#include "opening/windows/frmQcClose.h"
#include "opening/windows/frmQcNote.h"
#include "opening/windows/frmbFilter.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Money.h"
#include "platform/docsvc/DocXml.h"
#include "platform/refer/ReferFilter.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/VouchList.h"
#include "platform/ui/ctlVoucher.h"
#include "settlements/windows/HxLaunch.h"
#include "shell/MessageBox.h"
#include "shell/windows/Forms.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"
#include "verification/windows/FrmHx.h"
#include "verification/windows/FrmHxTJ.h"
#include "verification/windows/frmExport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace arap::test {
namespace {

const QString kOpeningDay = QStringLiteral("2024-12-31");
const QString kDeleteQuestion = QStringLiteral("单据删除后不能恢复，是否继续？");
const QString kProcessed = QStringLiteral("该单据本年或上年已做过核销或其他处理。");

class QcCloseTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
    }
    void TearDown() override
    {
        closeCard();
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }
    void closeCard()
    {
        if (!w) return;
        w->iVoucherState = 0;  // no question
        w->close();
        w = nullptr;
        owned.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void login(const QString& side)
    {
        closeCard();
        loginSupervisor(side);
        sideId = side;
    }
    bool ap() const { return sideId == QLatin1String("AP"); }
    QString partner() const { return ap() ? QStringLiteral("V001") : QStringLiteral("C001"); }
    QString second() const { return ap() ? QStringLiteral("V002") : QStringLiteral("C002"); }
    QString ownType() const { return ap() ? QStringLiteral("49") : QStringLiteral("48"); }
    QString otherType() const { return ap() ? QStringLiteral("48") : QStringLiteral("49"); }

    frmQcClose& open(int state, const QString& type = QString(), const QString& number = QString())
    {
        closeCard();
        owned = std::make_unique<frmQcClose>();
        w = owned.get();
        w->cVouchType = type.isEmpty() ? ownType() : type;
        w->sCardNum = sideId + (w->cVouchType == QLatin1String("48") ? QStringLiteral("_R") : QStringLiteral("_P"));
        w->iVoucherState = state;
        w->cVouchID = number;
        EXPECT_TRUE(w->Start());
        w->show();
        QApplication::processEvents();
        return *w;
    }
    QAction* button(const char* key) { return w->button(QLatin1String(key)); }
    bool enabled(const char* key) { return button(key) && button(key)->isEnabled(); }
    void click(const char* key)
    {
        ASSERT_TRUE(enabled(key)) << key;
        button(key)->trigger();
        QApplication::processEvents();
    }
    bool edit(const char* key, const QString& text)
    {
        QString refusal;
        return w->card()->model().editHead(QLatin1String(key), text, &refusal);
    }
    void editBody(int line, const char* key, const QString& text)
    {
        const int column = w->card()->model().bodyColumn(QLatin1String(key));
        ASSERT_GE(column, 0) << key;
        QString refusal;
        EXPECT_TRUE(w->card()->model().editBody(line, column, text, &refusal)) << key << ": " << refusal.toStdString();
    }
    QString head(const char* key) { return w->card()->headText(QLatin1String(key)); }
    QString said() { return sink().prompts().join('|'); }
    void picture(const QString& name)
    {
        if (!qEnvironmentVariableIsSet("ARAP_SCREENSHOTS")) return;
        w->resize(1280, 720);
        QApplication::processEvents();
        w->grab().save(QDir(qEnvironmentVariable("ARAP_SCREENSHOTS")).filePath(name));
    }
    // Two lines entered on the card being added: the partner's owed amount
    // and the second partner's advance, the rest of the head.
    void enterTwoLines(const QString& first, const QString& total)
    {
        EXPECT_TRUE(edit("dVouchDate", kOpeningDay));
        EXPECT_TRUE(edit("cDwCode", partner()));
        EXPECT_TRUE(edit("iAmount_f", total));
        editBody(1, "iAmt_f", first);
        click("AddLine");
        editBody(2, "cType", ap() ? QStringLiteral("预付款") : QStringLiteral("预收款"));
        editBody(2, "cCusVen", second());
    }
    QString enterAndSave(const QString& first = QStringLiteral("60"), const QString& total = QStringLiteral("100"))
    {
        if (w->iVoucherState != 2) click("Add");
        enterTwoLines(first, total);
        click("Save");
        EXPECT_EQ(w->iVoucherState, 0) << said().toStdString();
        return w->LinkID;
    }
    QString stored(const char* column, const QString& id)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Ap_CloseBill WHERE iID = ?").arg(QLatin1String(column)), {id.toLongLong()})
            .toString();
    }
    int lines(const QString& id)
    {
        return db().scalar("SELECT COUNT(*) FROM Ap_CloseBills WHERE iID = ?", {id.toLongLong()}).toInt();
    }
    int signRows(const QString& number)
    {
        return db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE iPeriod = 0 AND cFlag = ? AND cVouchID = ?", {sideId, number}).toInt();
    }
    // The condition window stands in: what it was handed, the claims then.
    void catchVerification()
    {
        g.gWindows = std::make_shared<WindowRegistry>();
        g.gWindows->add(QStringLiteral("FrmHxTJ"), [this](const WindowRequest& r) {
            opened << r;
            claimsWhileOpen = claimsHeld();
            ReleaseWindowClaim(r.claim);
            return 1;
        });
    }

    QString sideId = QStringLiteral("AR");
    std::unique_ptr<frmQcClose> owned;
    frmQcClose* w = nullptr;  // the card the helpers drive
    std::shared_ptr<ScriptedModal> m_modals;
    QList<WindowRequest> opened;
    QStringList claimsWhileOpen;
};

const QStringList kSides{QStringLiteral("AR"), QStringLiteral("AP")};

// Added with two lines, saved signed as an opening balance (a row per
// line in period 0); the list's number finds its key; the line kinds are
// the two of the side.
TEST_F(QcCloseTest, ABillOfTwoLinesIsSavedSignedAndFoundByItsNumber)
{
    for (const QString& side : kSides) {
        SCOPED_TRACE(side.toStdString());
        login(side);
        open(2);
        ASSERT_EQ(w->iVoucherState, 2);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("期初单据录入"));
        EXPECT_TRUE(claimsHeld().contains(side + "0306"));
        EXPECT_FALSE(head("cVouchID").isEmpty()) << "a provisional number";
        EXPECT_TRUE(enabled("AddLine") && enabled("DelLine"));
        QStringList kinds;
        w->bodyList(1, w->card()->model().bodyColumn(QStringLiteral("cType")), kinds);
        EXPECT_EQ(kinds, ap() ? QStringList({"应付款", "预付款"}) : QStringList({"应收款", "预收款"}));
        enterTwoLines(QStringLiteral("60"), QStringLiteral("100"));
        EXPECT_EQ(w->card()->bodyText(2, QStringLiteral("iAmt_f")).toDouble(), 40.0) << "the new line's default: the rest";
        picture("opening-receipt-adding-" + side.toLower() + ".png");
        click("Save");
        ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
        const QString id = w->LinkID;
        const QString number = w->cVouchID;
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(id, head("iID"));
        EXPECT_EQ(lines(id), 2);
        EXPECT_FALSE(stored("cCheckMan", id).isEmpty()) << "signed";
        EXPECT_EQ(stored("bStartFlag", id).toInt(), 1);
        EXPECT_EQ(signRows(number), 2);
        EXPECT_FALSE(claimsHeld().contains(side + "0306"));
        EXPECT_FALSE(enabled("AddLine") || enabled("DelLine"));
        EXPECT_TRUE(enabled("Hx"));
        EXPECT_NE(w->titleLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0)) << "the side's own bill";
        picture("opening-receipt-viewing-" + side.toLower() + ".png");

        open(0, QString(), number);
        EXPECT_EQ(w->LinkID, id) << "the key found by type and number";
        EXPECT_EQ(w->card()->rowCount(), 2);
        EXPECT_TRUE(enabled("Modify") && enabled("Delete") && enabled("Copy"));

        // A copy is a new bill: no key, number, signature or note number.
        click("Copy");
        ASSERT_EQ(w->iVoucherState, 2);
        for (const char* key : {"iID", "cCheckMan", "cNoteNo"}) EXPECT_TRUE(head(key).isEmpty()) << key;
        EXPECT_FALSE(head("cVouchID").isEmpty());
        EXPECT_NE(head("cVouchID"), number);
        click("Save");
        ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
        EXPECT_NE(w->LinkID, id);
        EXPECT_EQ(lines(w->LinkID), 2);
        EXPECT_EQ(lines(id), 2) << "the original as it was";
    }
}

// 核销: the condition window gets this bill alone, the partners of its
// lines (two customers: the chooser shows, the first preset), the side's
// direction and the mode, which is kept; the claim is held while it is
// open. A bill not yet signed is signed first; a sign that fails is said.
TEST_F(QcCloseTest, VerificationHandsTheBillAndItsPartnersToTheConditionWindow)
{
    login("AR");
    open(2);
    const QString id = enterAndSave();
    const QString number = w->cVouchID;
    catchVerification();
    w->DropClick(QStringLiteral("SameHx"));
    ASSERT_EQ(opened.size(), 1) << said().toStdString();
    EXPECT_EQ(opened[0].claim, "AR050201");
    EXPECT_TRUE(opened[0].modal);
    EXPECT_TRUE(claimsWhileOpen.contains("AR050201"));
    EXPECT_FALSE(claimsHeld().contains("AR050201"));
    const QVariantMap tj = opened[0].members;
    EXPECT_TRUE(tj.value("bSameHx").toBool());
    EXPECT_EQ(tj.value("txtDwCode1").toString(), "C001");
    EXPECT_EQ(tj.value("CboType").toInt(), 0);
    EXPECT_EQ(tj.value("CboExchName").toString(), head("cexch_name"));
    const QVariantMap hx = tj.value("FrmHx").toMap();
    EXPECT_EQ(hx.value("cRPFlag").toString(), "48");
    const QStringList partners = hx.value("CombDw").toStringList();
    ASSERT_EQ(partners.size(), 2);
    EXPECT_TRUE(partners[0].startsWith("C001 "));
    EXPECT_TRUE(partners[1].startsWith("C002 "));
    EXPECT_EQ(hx.value("cDwCode").toString(), "C001");
    const QString settlement = hx.value("Filter1").value<ReferFilter>().toText();
    EXPECT_TRUE(settlement.contains("cVouchID='" + number + "'")) << settlement.toStdString();
    const QString bills = hx.value("Filter2").value<ReferFilter>().toText();
    EXPECT_TRUE(bills.contains("(cSign is Null or cSign='Z')")) << bills.toStdString();
    EXPECT_TRUE(bills.contains("cExch_Name=")) << "the bill's currency";
    EXPECT_EQ(OpenUserSettings()->value("Options/SameHx").toInt(), 1);

    w->DropClick(QStringLiteral("DiffHx"));
    ASSERT_EQ(opened.size(), 2);
    const QVariantMap diff = opened[1].members.value("FrmHx").toMap();
    EXPECT_FALSE(opened[1].members.value("bSameHx").toBool());
    EXPECT_EQ(diff.value("iJSDExchRate").toDouble(), head("iExchRate").toDouble());
    EXPECT_FALSE(diff.value("Filter2").value<ReferFilter>().toText().contains("cExch_Name"));
    EXPECT_EQ(OpenUserSettings()->value("Options/SameHx").toInt(), 0);
    // The button itself starts nothing.
    click("Hx");
    EXPECT_EQ(opened.size(), 2);

    // Not signed (as an import may leave it): signed first, then handed on.
    db().exec("UPDATE Ap_CloseBill SET cCheckMan = NULL WHERE iID = ?", {id.toLongLong()});
    db().exec("DELETE FROM Ap_Detail WHERE iPeriod = 0 AND cVouchID = ?", {number});
    click("Update");
    ASSERT_TRUE(head("cCheckMan").isEmpty());
    Session s = w->service().session();
    const Session kept = s;
    s.beforeWrite = [](const QString& sql) {
        if (sql.contains(QLatin1String("Ap_Detail"), Qt::CaseInsensitive)) throw DbError(sql, QStringLiteral("磁盘已满"), QStringLiteral("XX000"));
    };
    w->service().init(s);
    sink().clear();
    w->DropClick(QStringLiteral("SameHx"));
    EXPECT_EQ(opened.size(), 2) << "a failed sign stops";
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("磁盘已满"))) << said().toStdString();
    EXPECT_TRUE(stored("cCheckMan", id).isEmpty());
    w->service().init(kept);
    w->DropClick(QStringLiteral("SameHx"));
    ASSERT_EQ(opened.size(), 3) << said().toStdString();
    EXPECT_FALSE(stored("cCheckMan", id).isEmpty());
    EXPECT_EQ(signRows(number), 2);
}

// The side's reverse bill (a payment on AR, a receipt on AP): a red title,
// verified against red documents with the other type in the condition
// window; a bill of other expenses only is not verified and its partner
// is no candidate.
TEST_F(QcCloseTest, TheReverseBillIsRedAndOtherExpensesAreNotVerified)
{
    for (const QString& side : kSides) {
        SCOPED_TRACE(side.toStdString());
        login(side);
        open(2, otherType());
        const QString id = enterAndSave();
        EXPECT_EQ(w->titleLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_FALSE(w->titleLabel()->text().contains(QStringLiteral("红字")));
        catchVerification();
        w->DropClick(QStringLiteral("SameHx"));
        ASSERT_EQ(opened.size(), 1) << said().toStdString();
        EXPECT_EQ(opened[0].members.value("CboType").toInt(), 1);
        EXPECT_TRUE(opened[0].members.value("FrmHx").toMap().value("Filter2").value<ReferFilter>().toText().contains(
            "(cSign is Null or cSign='F')"));

        // The second line of other expenses: only the first partner is offered.
        db().exec("UPDATE Ap_CloseBills SET iType = 2 WHERE iID = ? AND cCusVen = ?", {id.toLongLong(), second()});
        click("Update");
        w->DropClick(QStringLiteral("SameHx"));
        ASSERT_EQ(opened.size(), 2);
        EXPECT_EQ(opened[1].members.value("FrmHx").toMap().value("CombDw").toStringList().size(), 1);

        db().exec("UPDATE Ap_CloseBills SET iType = 2 WHERE iID = ?", {id.toLongLong()});
        click("Update");
        sink().clear();
        w->DropClick(QStringLiteral("SameHx"));
        EXPECT_EQ(sink().prompts(), QStringList{"款项类型只有其他费用的单据不能核销"});
        EXPECT_EQ(sink().shown().back().flags, mb::Information);
        EXPECT_EQ(opened.size(), 2);
        EXPECT_FALSE(claimsHeld().contains(side + "050201"));
        opened.clear();
        g.gWindows.reset();
    }
}

// A line removed before saving reaches the service as deleted; a bill one
// line of which was partly verified is neither changed nor deleted.
TEST_F(QcCloseTest, ARemovedLineIsSavedAsDeletedAndAPartlyVerifiedBillStays)
{
    login("AP");
    open(2);
    const QString id = enterAndSave();
    const QString number = w->cVouchID;
    click("Modify");
    ASSERT_EQ(w->iVoucherState, 1);
    w->card()->setCurrentLine(2);
    click("DelLine");
    ASSERT_EQ(w->card()->rowCount(), 1);
    EXPECT_TRUE(edit("iAmount_f", QStringLiteral("60")));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
    EXPECT_EQ(lines(id), 1);
    EXPECT_EQ(signRows(number), 1);
    EXPECT_EQ(w->cVouchID, number);

    db().exec("UPDATE Ap_CloseBills SET iRAmt = iAmt - 10, iRAmt_f = iAmt_f - 10 WHERE iID = ?", {id.toLongLong()});
    click("Update");
    for (const char* key : {"Modify", "Delete"}) {
        SCOPED_TRACE(key);
        sink().clear();
        click(key);
        EXPECT_EQ(w->iVoucherState, 0);
        EXPECT_EQ(said(), kProcessed);
        EXPECT_FALSE(w->entryClaimed());
    }
    EXPECT_EQ(lines(id), 1);

    // Untouched again: deleted with its sign, the card left without a bill.
    db().exec("UPDATE Ap_CloseBills SET iRAmt = iAmt, iRAmt_f = iAmt_f WHERE iID = ?", {id.toLongLong()});
    click("Update");
    sink().expect(kDeleteQuestion, mb::IdYes);
    click("Delete");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_CloseBill WHERE iID = ?", {id.toLongLong()}).toInt(), 0);
    EXPECT_EQ(signRows(number), 0);
    EXPECT_TRUE(w->LinkID.isEmpty());
}

// The note number another bill holds under the settlement style is asked
// about when the number is typed and when the style changes afterwards;
// No keeps the field as it was.
TEST_F(QcCloseTest, TheNoteNumberQuestionBothWays)
{
    login("AR");
    open(2);
    ASSERT_TRUE(edit("cSSCode", QStringLiteral("4")));
    ASSERT_TRUE(edit("cNoteNo", QStringLiteral("PJ-1")));
    enterAndSave();
    const QString question = QStringLiteral("结算方式为[银行承兑汇票]的票据号[PJ-1]重复，是否继续？");

    click("Add");
    ASSERT_TRUE(edit("cSSCode", QStringLiteral("4")));
    sink().expect(question, mb::IdNo);
    EXPECT_FALSE(edit("cNoteNo", QStringLiteral("PJ-1")));
    EXPECT_TRUE(head("cNoteNo").isEmpty());
    EXPECT_EQ(sink().shown().back().flags, mb::YesNo | mb::Question);
    sink().expect(question, mb::IdYes);
    EXPECT_TRUE(edit("cNoteNo", QStringLiteral("PJ-1")));
    EXPECT_EQ(head("cNoteNo"), QStringLiteral("PJ-1"));

    // The style changed to the one the number is used with.
    ASSERT_TRUE(edit("cNoteNo", QString()));
    ASSERT_TRUE(edit("cSSCode", QStringLiteral("3")));
    ASSERT_TRUE(edit("cNoteNo", QStringLiteral("PJ-1")));
    sink().expect(question, mb::IdNo);
    EXPECT_FALSE(edit("cSSCode", QStringLiteral("4")));
    EXPECT_EQ(head("cSSCode"), QStringLiteral("3")) << "No keeps the style";
    EXPECT_EQ(head("cSSName"), QStringLiteral("电汇"));
    sink().expect(question, mb::IdYes);
    EXPECT_TRUE(edit("cSSCode", QStringLiteral("4")));
    EXPECT_EQ(head("cSSName"), QStringLiteral("银行承兑汇票"));
}

// The clerk's path: 期初余额, 增加, 收款单 in the chooser, two lines, save;
// 核销 同币种 against an opening document of the customer through the
// verification windows; then an opening note added the same way and
// deleted.
TEST_F(QcCloseTest, FromTheOpeningListAReceiptVerifiedAndANoteAddedAndDeleted)
{
    login("AR");
    g.gWindows = std::make_shared<WindowRegistry>();
    RegisterOpeningBalanceWindows(*g.gWindows);
    RegisterTypeChooser(*g.gWindows);
    RegisterVerificationWindows(*g.gWindows);
    OpeningFilter()->Confirm();
    frmBegin* list = OpeningList();
    ASSERT_TRUE(list);
    const auto pick = [](QComboBox* box, const QString& text) {
        const int at = box->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        box->setCurrentIndex(at);
    };
    const auto choose = [&](const QString& name, const QString& type) {
        m_modals->expect(QStringLiteral("frmTypeSel"), [&, name, type](QWidget& dialog) {
            auto& d = static_cast<frmTypeSel&>(dialog);
            pick(d.CboVouchName, name);
            pick(d.CboVouchType, type);
            dialog.findChild<QPushButton*>(QStringLiteral("cmdSure"))->click();
            return static_cast<QDialog&>(dialog).result();
        });
        list->ShowTypeSel();
    };

    // An opening receivable of C001 to verify against.
    choose(QStringLiteral("应收单"), QStringLiteral("应收单"));
    QWidget* doc = FindForm(QStringLiteral("frmQcVouch"));
    ASSERT_TRUE(doc);
    auto* vouch = static_cast<QcCard*>(doc);
    for (const auto& [key, value] : {std::pair{"dVouchDate", kOpeningDay}, {"cDwCode", QStringLiteral("C001")},
                                     {"iAmount_f", QStringLiteral("500")}}) {
        QString refusal;
        EXPECT_TRUE(vouch->card()->model().editHead(QLatin1String(key), value, &refusal)) << key << refusal.toStdString();
    }
    vouch->ButtonClick(QStringLiteral("Save"));
    ASSERT_EQ(vouch->iVoucherState, 0) << said().toStdString();
    const QString document = vouch->LinkID;
    vouch->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    choose(QStringLiteral("预收款"), QStringLiteral("收款单"));
    auto* card = qobject_cast<frmQcClose*>(FindForm(QStringLiteral("frmQcClose")));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->cVouchType, QStringLiteral("48"));
    EXPECT_EQ(card->sCardNum, QStringLiteral("AR_R"));
    ASSERT_EQ(card->iVoucherState, 2);
    w = card;  // the fixture's helpers drive it; it goes when closed
    enterTwoLines(QStringLiteral("300"), QStringLiteral("400"));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
    const QString number = w->cVouchID;

    m_modals->expect(QStringLiteral("FrmHxTJ"), [](QWidget& tj) {
        auto& conditions = static_cast<FrmHxTJ&>(tj);
        EXPECT_EQ(conditions.txtDwCode1->text(), QStringLiteral("C001"));
        if (qEnvironmentVariableIsSet("ARAP_SCREENSHOTS"))
            tj.grab().save(QDir(qEnvironmentVariable("ARAP_SCREENSHOTS")).filePath("opening-receipt-verification-conditions-ar.png"));
        conditions.CmdOK();
        return 1;
    });
    w->DropClick(QStringLiteral("SameHx"));
    FrmHx* hx = nullptr;
    for (QWidget* top : QApplication::allWidgets())
        if (auto* h = qobject_cast<FrmHx*>(top)) hx = h;
    ASSERT_TRUE(hx) << said().toStdString();
    ASSERT_EQ(hx->GridJsd().model().Rows(), 2) << "this receipt alone";
    ASSERT_GE(hx->GridVouch().model().Rows(), 2) << "the customer's documents";
    if (qEnvironmentVariableIsSet("ARAP_SCREENSHOTS")) {
        hx->resize(1320, 720);
        QApplication::processEvents();
        hx->grab().save(QDir(qEnvironmentVariable("ARAP_SCREENSHOTS")).filePath("opening-receipt-verification-ar.png"));
    }
    hx->ButtonClick(QStringLiteral("all"));
    hx->ButtonClick(QStringLiteral("fentan"));
    sink().clear();
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    hx->ButtonClick(QStringLiteral("save"));
    // The save says what it wrote and offers the voucher (declined here).
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("核销金额合计 300.00"))) << said().toStdString();
    hx->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const RecordSet owed = db().query("SELECT b.iRAmt FROM Ap_CloseBills b JOIN Ap_CloseBill h ON h.iID = b.iID "
                                      "WHERE h.cVouchID = ? AND h.bStartFlag = 1 AND b.cCusVen = 'C001'",
                                      {number});
    ASSERT_FALSE(owed.isEmpty());
    EXPECT_EQ(owed[QStringLiteral("iRAmt")].toMoney(), Money()) << "the owed line used up";
    const RecordSet settled = db().query("SELECT iRAmount FROM Ap_Vouch WHERE cLink = ?", {document});
    ASSERT_FALSE(settled.isEmpty());
    EXPECT_EQ(settled[QStringLiteral("iRAmount")].toMoney(), Money::fromWhole(200)) << "the document settled by 300";
    // Verified now: the bill is kept from change.
    w->ButtonClick(QStringLiteral("Update"));
    sink().clear();
    click("Modify");
    EXPECT_EQ(said(), kProcessed);
    closeCard();

    choose(QStringLiteral("应收票据"), QStringLiteral("银行承兑汇票"));
    auto* note = qobject_cast<frmQcNote*>(FindForm(QStringLiteral("frmQcNote")));
    ASSERT_TRUE(note);
    ASSERT_EQ(note->iVoucherState, 2);
    for (const auto& [key, value] : {std::pair{"cVouchID", QStringLiteral("YH-E2E")}, {"dReceiptDate", kOpeningDay},
                                     {"cDwCode", QStringLiteral("C001")}, {"iAmount", QStringLiteral("800")}}) {
        QString refusal;
        EXPECT_TRUE(note->card()->model().editHead(QLatin1String(key), value, &refusal)) << key << refusal.toStdString();
    }
    note->ButtonClick(QStringLiteral("Save"));
    ASSERT_EQ(note->iVoucherState, 0) << said().toStdString();
    list->ButtonClick(QStringLiteral("Update"));
    bool listed = false;
    for (int r = 1; r <= list->dataRows(); ++r) listed = listed || list->sheet().text(r, BeginCol::Number) == "YH-E2E";
    EXPECT_TRUE(listed) << "the list shows the note";
    sink().expect(kDeleteQuestion, mb::IdYes);
    note->ButtonClick(QStringLiteral("Delete"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note WHERE cVouchID = 'YH-E2E'").toInt(), 0);
    note->close();
    list->close();
    UnloadOpeningFilter();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace arap::test
