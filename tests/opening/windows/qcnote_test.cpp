// The opening note card on the demo company, both sides: a note added,
// saved and signed, changed under its number, deleted down to an empty
// card; the writes that fail halfway; a person filling the department;
// the bank field by note type; a processed note kept from change.
#include "opening/windows/frmQcNote.h"
#include "opening/windows/frmQcVouch.h"
#include "opening/windows/frmbFilter.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Money.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/MessageBox.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/ScriptedRefer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>

namespace arap::test {
namespace {

const QString kOpeningDay = QStringLiteral("2024-12-31");
const QString kDeleteQuestion = QStringLiteral("单据删除后不能恢复，是否继续？");

class QcNoteTest : public DemoSessionFixture {
protected:
    void TearDown() override
    {
        closeCard();
        DemoSessionFixture::TearDown();
    }
    void closeCard()
    {
        if (!w) return;
        w->iVoucherState = 0;  // no question
        w->close();
        w.reset();
    }
    void login(const QString& side)
    {
        closeCard();
        loginSupervisor(side);
        sideId = side;
    }
    QString partner() const { return sideId == QLatin1String("AP") ? QStringLiteral("V001") : QStringLiteral("C001"); }

    frmQcNote& open(int state, const QString& type = QStringLiteral("50"), const QString& number = QString())
    {
        closeCard();
        w = std::make_unique<frmQcNote>();
        w->sCardNum = sideId + QStringLiteral("03");
        w->cVouchType = type;
        w->iVoucherState = state;
        if (!number.isEmpty()) {
            w->cVouchID = number;
            w->LinkID = sideId + type + number;
        }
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
        const bool ok = w->card()->model().editHead(QLatin1String(key), text, &refusal);
        EXPECT_TRUE(ok) << key << ": " << refusal.toStdString();
        return ok;
    }
    bool editable(const char* key) { return w->card()->model().canEdit(w->card()->voucherField(QLatin1String(key))); }
    QString head(const char* key) { return w->card()->headText(QLatin1String(key)); }
    QString said() { return sink().prompts().join('|'); }
    void picture(const QString& name)
    {
        if (!qEnvironmentVariableIsSet("ARAP_SCREENSHOTS")) return;
        w->resize(1280, 720);
        QApplication::processEvents();
        w->grab().save(QDir(qEnvironmentVariable("ARAP_SCREENSHOTS")).filePath(name));
    }
    // A note of the number entered on the card opened for adding, saved.
    QString enterAndSave(const QString& number, const QString& amount)
    {
        if (w->iVoucherState != 2) click("Add");
        edit("cVouchID", number);
        edit("dReceiptDate", kOpeningDay);
        edit("cDwCode", partner());
        edit("iAmount", amount);
        click("Save");
        EXPECT_EQ(w->iVoucherState, 0) << said().toStdString();
        return w->LinkID;
    }
    int notes() { return db().scalar("SELECT COUNT(*) FROM Ap_Note WHERE cFlag = ?", {sideId}).toInt(); }
    // The note's opening ledger rows (period 0) and their amount.
    int signRows(const QString& number)
    {
        return db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE iPeriod = 0 AND cFlag = ? AND cVouchID = ?", {sideId, number}).toInt();
    }
    Money signedAmount(const QString& number)
    {
        const RecordSet rs = db().query("SELECT COALESCE(iDAmount, 0) + COALESCE(iCAmount, 0) AS amount FROM Ap_Detail "
                                        "WHERE iPeriod = 0 AND cFlag = ? AND cVouchID = ?",
                                        {sideId, number});
        return rs.isEmpty() ? Money() : rs[QStringLiteral("amount")].toMoney();
    }
    // Every write of the card's service whose text holds `what` fails.
    void failWrites(const QString& what)
    {
        Session s = w->service().session();
        s.beforeWrite = [what](const QString& sql) {
            if (sql.contains(what, Qt::CaseInsensitive)) throw DbError(sql, QStringLiteral("磁盘已满"), QStringLiteral("XX000"));
        };
        w->service().init(s);
    }

    QString sideId = QStringLiteral("AR");
    std::unique_ptr<frmQcNote> w;
};

const QStringList kSides{QStringLiteral("AR"), QStringLiteral("AP")};

// Added, saved and signed; on Modify the number stays read-only, so the
// save takes back and signs again under the same number; deleted as the
// only note: an empty card, which 刷新 leaves empty.
TEST_F(QcNoteTest, AddModifyUnderTheSameNumberAndDeleteTheOnlyNote)
{
    for (const QString& side : kSides) {
        SCOPED_TRACE(side.toStdString());
        login(side);
        open(2);
        ASSERT_EQ(w->iVoucherState, 2);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("期初单据录入"));
        EXPECT_TRUE(claimsHeld().contains(side + "0306"));
        EXPECT_TRUE(head("cVouchID").isEmpty()) << "no provisional number";
        EXPECT_TRUE(editable("cVouchID"));
        EXPECT_FALSE(button("Hx")) << "no verification on notes";
        picture("opening-note-adding-" + side.toLower() + ".png");
        const QString link = enterAndSave(QStringLiteral("NOTE-1"), QStringLiteral("3000"));
        EXPECT_EQ(link, side + "50NOTE-1");
        EXPECT_EQ(w->cVouchID, QStringLiteral("NOTE-1"));
        EXPECT_EQ(signRows(QStringLiteral("NOTE-1")), 1);
        EXPECT_FALSE(claimsHeld().contains(side + "0306"));
        EXPECT_FALSE(w->titleLabel()->text().contains(QStringLiteral("红字")));
        picture("opening-note-viewing-" + side.toLower() + ".png");

        // A copy takes a number of its own, typed.
        click("Copy");
        ASSERT_EQ(w->iVoucherState, 2);
        EXPECT_TRUE(head("cVouchID").isEmpty());
        EXPECT_TRUE(editable("cVouchID"));
        EXPECT_EQ(head("iAmount").toDouble(), 3000.0);
        sink().expect(QStringLiteral("是否放弃该单据的录入？"), mb::IdYes);
        click("Cancel");
        ASSERT_EQ(w->LinkID, link);

        click("Modify");
        ASSERT_EQ(w->iVoucherState, 1);
        EXPECT_FALSE(editable("cVouchID")) << "the number stays as saved";
        edit("iAmount", QStringLiteral("3500"));
        click("Save");
        ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
        EXPECT_EQ(w->LinkID, link);
        EXPECT_EQ(signRows(QStringLiteral("NOTE-1")), 1);
        EXPECT_EQ(signedAmount(QStringLiteral("NOTE-1")), Money::fromWhole(3500));

        const int before = notes();
        sink().expect(kDeleteQuestion, mb::IdYes);
        click("Delete");
        EXPECT_EQ(notes(), before - 1);
        EXPECT_EQ(signRows(QStringLiteral("NOTE-1")), 0);
        EXPECT_TRUE(w->LinkID.isEmpty());
        for (const char* key : {"Print", "Modify", "Delete", "Copy"}) EXPECT_FALSE(enabled(key)) << key;
        EXPECT_TRUE(enabled("Add"));
        sink().clear();
        click("Update");
        EXPECT_TRUE(w->LinkID.isEmpty());
        EXPECT_TRUE(sink().shown().empty()) << said().toStdString();
        EXPECT_TRUE(head("cVouchID").isEmpty());
    }
}

// A delete is one write: a cancel sign that fails deletes nothing; a
// delete refused after the cancel sign leaves the note signed; a note a
// processing has named is neither changed nor deleted.
TEST_F(QcNoteTest, ADeleteThatFailsHalfwayLeavesTheNoteSigned)
{
    login("AP");
    open(2);
    const QString link = enterAndSave(QStringLiteral("N-9"), QStringLiteral("900"));
    const struct {
        const char* name;
        QString failing;  // the write that fails; "" for a processed note
        QString text;
    } cases[] = {
        {"cancel sign", QStringLiteral("Ap_Detail"), QStringLiteral("磁盘已满")},
        {"delete", QStringLiteral("DELETE FROM Ap_Note "), QStringLiteral("磁盘已满")},
        {"processed", QString(), QStringLiteral("该单据已做过后续处理，不能删改。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(0, QStringLiteral("50"), QStringLiteral("N-9"));
        ASSERT_EQ(w->LinkID, link);
        if (c.failing.isEmpty())
            db().exec("INSERT INTO Ap_Note_Sub (cLink, cProcStyle, cCancelNo, cFlag) VALUES (?, '9A', 'PJJ1', 'AP')", {link});
        else
            failWrites(c.failing);
        sink().expect(kDeleteQuestion, mb::IdYes);
        click("Delete");
        EXPECT_TRUE(sink().sawPrompt(c.text)) << said().toStdString();
        EXPECT_EQ(w->LinkID, link);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note WHERE cLink = ?", {link}).toInt(), 1);
        EXPECT_EQ(signRows(QStringLiteral("N-9")), 1) << "still signed";
        EXPECT_FALSE(claimsHeld().contains("AP0306"));
        if (c.failing.isEmpty()) {
            // Nor changed: the save is refused with the same text.
            click("Modify");
            edit("iAmount", QStringLiteral("100"));
            sink().clear();
            click("Save");
            EXPECT_EQ(w->iVoucherState, 1);
            EXPECT_TRUE(sink().sawPrompt(c.text)) << said().toStdString();
            EXPECT_EQ(signedAmount(QStringLiteral("N-9")), Money::fromWhole(900));
        }
    }
}

// A person entered fills in the department (the note service's field
// change of the department); the bank field takes entries on a bank
// acceptance note only; the bank reference returns the bank's name.
TEST_F(QcNoteTest, APersonFillsTheDepartmentAndTheBankFollowsTheNoteType)
{
    for (const QString& side : kSides) {
        SCOPED_TRACE(side.toStdString());
        login(side);
        open(2, QStringLiteral("51"));
        EXPECT_FALSE(editable("cBank")) << "a commercial acceptance note";
        open(2, QStringLiteral("50"));
        EXPECT_TRUE(editable("cBank"));
        edit("cPerson", QStringLiteral("004"));
        EXPECT_EQ(head("cDeptCode"), QStringLiteral("0301"));
        EXPECT_EQ(head("cDepName"), QStringLiteral("销售一部"));
        EXPECT_EQ(head("cPersonName"), QStringLiteral("刘洋"));
        // A person the service refuses changes nothing.
        QString value = QStringLiteral("NO-ONE");
        int cancel = 0;
        sink().clear();
        w->headCellCheck(QStringLiteral("cPerson"), value, cancel);
        EXPECT_EQ(cancel, 1);
        EXPECT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(head("cDeptCode"), QStringLiteral("0301"));

        auto refer = std::make_shared<ScriptedReferRunner>();
        g.gReferRunner = refer;
        refer->cancel();
        QString dept;
        w->headReference(QStringLiteral("cDeptCode"), dept);
        ASSERT_FALSE(refer->seen().empty());
        EXPECT_EQ(refer->last().kind, 1);
        EXPECT_TRUE(refer->last().filterText.contains(QStringLiteral("bDepEnd"))) << refer->last().filterText.toStdString();
        refer->cancel();
        QString person;
        w->headReference(QStringLiteral("cPerson"), person);
        EXPECT_EQ(refer->last().kind, 2);
        EXPECT_TRUE(refer->last().filterText.contains(QStringLiteral("0301"))) << "persons of the head's department";
        refer->cancel();
        QString bank;
        w->headReference(QStringLiteral("cBank"), bank);
        EXPECT_EQ(refer->last().kind, 24);
        g.gReferRunner.reset();
    }
}

// The registry opens the note of the list's row, maximised, by its key;
// one gone meanwhile is said.
TEST_F(QcNoteTest, TheRegistryOpensTheNoteOfTheListsRow)
{
    login("AR");
    open(2, QStringLiteral("51"));
    const QString link = enterAndSave(QStringLiteral("SY-7"), QStringLiteral("700"));
    closeCard();
    WindowRegistry registry;
    RegisterOpeningBalanceWindows(registry);
    ASSERT_TRUE(registry.has(QStringLiteral("frmQcNote")));
    WindowRequest r;
    r.name = QStringLiteral("frmQcNote");
    r.members = {{"sCardNum", "AR03"}, {"cVouchType", "51"}, {"cVouchID", "SY-7"}, {"LinkID", link}};
    EXPECT_EQ(registry.open(r), 1);
    frmQcNote* card = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<frmQcNote*>(top)) card = c;
    ASSERT_TRUE(card);
    EXPECT_EQ(card->LinkID, link);
    EXPECT_EQ(card->card()->headText(QStringLiteral("cVouchID")), QStringLiteral("SY-7"));
    EXPECT_TRUE(card->isMaximized());
    card->close();

    db().exec("DELETE FROM Ap_Detail WHERE cVouchID = 'SY-7'");
    db().exec("DELETE FROM Ap_Note WHERE cLink = ?", {link});
    sink().clear();
    EXPECT_EQ(registry.open(r), 1);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。"))) << said().toStdString();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<frmQcNote*>(top)) {
            EXPECT_TRUE(c->LinkID.isEmpty());
            c->close();
        }
}

}  // namespace
}  // namespace arap::test
