// The card layer in a logged-in session of the demo company: user-defined
// items checked and chosen by their source, codes completed through the
// reference dialog, card printing from the stored templates and documents,
// and the bill design.
#include "arap-desk/ModuleWindows.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/DataSource.h"
#include "platform/suite/Login.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/PrnFormat.h"
#include "shell/Refer.h"
#include "shell/RsHelpers.h"
#include "shell/windows/CardPrinting.h"
#include "shell/windows/CardTemplatePrint.h"
#include "shell/windows/VoucherHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmBillDesign.h"
#include "support/LoginFixture.h"
#include "support/ModalScript.h"
#include "support/PdfTools.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedRefer.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace arap;

namespace {

// Answers the card's reference events with the module's references, as
// the other-document card does: customers for the partner code.
class ReferringCard : public VoucherEvents {
public:
    void headReference(const QString& key, QString& text) override
    {
        // Each key is logged, but only the partner code opens a reference; other keys leave the
        // text as it was. The text is passed by reference, so a chosen code goes straight back to
        // the card.
        asked << key;
        if (key.compare(QLatin1String("cDwCode"), Qt::CaseInsensitive) == 0) ReferCore(11, text);
    }
    QStringList asked;
};

// Puts scripted answers in place of the reference dialog and the modal windows of a demo login.
// Tests plan a choice first, then call a module function or send keys, and then compare the field,
// the messages and the database.
class CardLayerTest : public test::LoginFixture {
protected:
    bool demoCompany() const override { return true; }

    void SetUp() override
    {
        // The base goes first, because the template lookups below need its database and the
        // runners must not be replaced by its own set-up.
        LoginFixture::SetUp();
        runner = std::make_shared<test::ScriptedReferRunner>();
        g.gReferRunner = runner;
        modals = std::make_shared<test::ScriptedModal>();
        g.modalRunner = modals;
        CardTemplates store(db(), QString(), true);
        displayId = store.defaultTemplate(QStringLiteral("AR04"), kDisplayTemplate);
        printId = store.defaultTemplate(QStringLiteral("AR04"), kPrintTemplate);
    }

    void TearDown() override
    {
        // Checked before the base takes the session down; a planned window that never opened is
        // reported here.
        modals->verifyPlanUsed();
        LoginFixture::TearDown();
    }

    // The seeded card with the first head item and the first line item
    // given sources.
    RecordSet userDefinedTemplate()
    {
        CardTemplates store(db(), QString(), true);
        // The changes are made to a copy of the items. Nothing is written back, so the stored
        // template keeps its own fields and only a card given the returned layout sees the
        // sources.
        QList<CardTemplateItem> items = store.items(displayId);
        for (CardTemplateItem& i : items) {
            if (i.fieldName == QLatin1String("cDefine1")) {
                i.visible = true;
                i.caption = QStringLiteral("分部");
                i.sourceKind = QStringLiteral("1");
                i.source = QStringLiteral("Department,cDepName");
                i.validity = true;
            } else if (i.fieldName == QLatin1String("cDefine2")) {
                i.sourceKind = QStringLiteral("1");
                // This table does not exist, which makes the lookup itself fail instead of merely
                // finding nothing.
                i.source = QStringLiteral("NoSuchTable,cName");
                i.validity = true;
            } else if (i.fieldName == QLatin1String("cDefine22")) {
                i.visible = true;
                i.validity = true;
                // With an archive to build, an unknown value is accepted and added to UserDefine,
                // where the validity check alone would refuse it.
                i.buildArchive = true;
            }
        }
        return CardTemplates::layoutRecordSet(*store.info(displayId), items);
    }

    // A stored receivable with two lines.
    void storeDocument()
    {
        // Amounts are in ten-thousandths: 1250000 prints as 125.00 and equals the two lines,
        // 100.00 and 25.00. The head is on the debit side with bd_c 1 and the lines on the credit
        // side with 0; cLink ties the lines to the head.
        db().exec(QStringLiteral(
            "INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cDeptCode, cCode, cDigest, bd_c, "
            "cexch_name, iExchRate, iAmount, iAmount_f, cOperator) VALUES ('R00000000021', 'AR', 'R0', '0000000021', '2025-03-12', "
            "'C002', '0301', '1122', '设备调试费', 1, '人民币', 1, 1250000, 1250000, '李秀英')"));
        db().exec(QStringLiteral("INSERT INTO Ap_Vouchs (cLink, bd_c, cCode, cDigest, iAmount, iAmount_f, cDeptCode) VALUES "
                                 "('R00000000021', 0, '6051', '调试费', 1000000, 1000000, '0301'), "
                                 "('R00000000021', 0, '2221', '销项税额', 250000, 250000, '')"));
    }

    std::shared_ptr<test::ScriptedReferRunner> runner;
    std::shared_ptr<test::ScriptedModal> modals;
    int displayId = 0;
    int printId = 0;
};

TEST_F(CardLayerTest, UserDefinedItemsAreCheckedAgainstTheirSource)
{
    ctlVoucher card;
    card.setTemplate(userDefinedTemplate());
    const QString dept = db().scalar(QStringLiteral("SELECT cDepName FROM Department ORDER BY cDepCode LIMIT 1")).toString();
    struct Case {
        const char* name;
        const char* key;
        int section;
        QString value;
        bool accepted;
        const char* message;  // shown, when any
    };
    const Case cases[] = {
        {"empty passes at once", "cDefine1", 0, QString(), true, nullptr},
        {"a department's name", "cDefine1", 0, dept, true, nullptr},
        {"not in the source", "cDefine1", 0, QStringLiteral("火星分部"), false, "分部非法，请重新输入。"},
        {"no validity check", "cDefine3", 0, QStringLiteral("任意"), true, nullptr},
        {"new value added to the archive", "cDefine22", 1, QStringLiteral("新客户群"), true, nullptr},
        {"a source the account set lacks", "cDefine2", 0, QStringLiteral("x"), false, "出现异常"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink().clear();
        // An output of the check: it stays 0 when the value is taken and must be 1 when it is
        // refused, so a caller can stop the edit.
        int cancel = 0;
        EXPECT_EQ(CheckUserDefItem(card, QString::fromUtf8(c.key), c.value, cancel, c.section), c.accepted);
        EXPECT_EQ(cancel, c.accepted ? 0 : 1);
        if (c.message) {
            ASSERT_EQ(sink().shown().size(), 1u);
            EXPECT_TRUE(sink().shown().front().prompt.contains(QString::fromUtf8(c.message)))
                << sink().shown().front().prompt.toStdString();
        } else {
            EXPECT_TRUE(sink().shown().empty());
        }
    }
    // The value accepted for the archive left exactly one row, filed under 22, the number at the
    // end of its key.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM UserDefine WHERE cID = '22' AND cValue = '新客户群'")).toInt(), 1);

    // The reference offers the source's values; cancelling keeps the value.
    QString value = QStringLiteral("旧值");
    runner->choose(QString(), {0});
    ASSERT_TRUE(ReferUserDefItem(card, QStringLiteral("cDefine1"), value, 0));
    ASSERT_GT(runner->last().listed.recordCount(), 1);
    const QString first = runner->last().shown.at(0, 0).toString();
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT 1 FROM Department WHERE cDepName = ?"), {first}).isValid());
    EXPECT_EQ(value, first);
    runner->cancel();
    // The call returns true after a cancel too, so only the unchanged value tells that nothing was
    // chosen.
    ASSERT_TRUE(ReferUserDefItem(card, QStringLiteral("cDefine1"), value, 0));
    EXPECT_EQ(value, first);
    runner->choose(QString(), {0});
    value.clear();
    // The template gives cDefine22 no source table, so its reference lists the archive. Row 0 is
    // the value added by the loop above, and this step fails without it.
    ASSERT_TRUE(ReferUserDefItem(card, QStringLiteral("cDefine22"), value, 1));
    EXPECT_EQ(value, QStringLiteral("新客户群"));
}

TEST_F(CardLayerTest, ATypedCodeThatIsNoCodeGoesToTheReference)
{
    // Customer data rights are on for the demo: a supervisor sees every customer.
    loginAs(QStringLiteral("boss"), QStringLiteral("主管"), {}, QStringLiteral("AR"), true);
    ctlVoucher card;
    ReferringCard events;
    card.setEvents(&events);
    card.setTemplate(CardTemplates(db(), QString(), true).cardTemplate(QStringLiteral("AR04"), displayId));
    SetVoucherDataSource(card);
    ASSERT_TRUE(card.model().dataSource());
    EXPECT_EQ(card.model().dataSource(), g.gDataSource);
    SetVoucherDataSource(card);
    EXPECT_EQ(card.model().dataSource(), g.gDataSource);  // one per login
    EXPECT_EQ(g.gDataSource->login(), g.gLogin);

    // The card starts with an empty partner code and no lines, so whatever the field holds later
    // came from the keys or the reference.
    card.newVoucher(VoucherModel::kNewCard, RecordSetToXml(RecordSet({"cDwCode"}, {{""}})), RecordSetToXml(RecordSet({"cCode"}, {})));
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    auto* partner = qobject_cast<QLineEdit*>(card.headEditor(QStringLiteral("cDwCode")));
    ASSERT_TRUE(partner);

    // A code of the archive is taken as it is.
    partner->setFocus();
    QTest::keyClicks(partner, QStringLiteral("C002"));
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_EQ(card.headText(QStringLiteral("cDwCode")), QStringLiteral("C002"));
    EXPECT_TRUE(events.asked.isEmpty());

    // A name goes to the reference with the text typed; the chosen code stays.
    runner->choose(QString(), {0});
    // Row 0 of the customers found for the text is C001. It differs from the C002 entered before,
    // so a field left unchanged would be noticed.
    partner->setFocus();
    partner->setText(QStringLiteral("东方"));
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_EQ(events.asked, QStringList{QStringLiteral("cDwCode")});
    EXPECT_EQ(card.headText(QStringLiteral("cDwCode")), QStringLiteral("C001"));
    EXPECT_EQ(partner->text(), QStringLiteral("C001"));

    // F4 opens the reference on the field.
    runner->choose(QString(), {1});
    // Row 1 is planned this time and gives C002, again different from the code already there. The
    // field is cleared first, so the reference starts with no text.
    partner->setFocus();
    partner->clear();
    QTest::keyClick(partner, Qt::Key_F4);
    EXPECT_EQ(events.asked.size(), 2);
    EXPECT_EQ(card.headText(QStringLiteral("cDwCode")), QStringLiteral("C002"));
}

TEST_F(CardLayerTest, CardsPrintFromTheirPrintTemplate)
{
    storeDocument();
    g.gCardPrint = std::make_shared<CardTemplatePrint>();
    // PrintCard receives only the document key and the action; the card it works on is the one
    // named here. The test therefore names the card again whenever it changes sides.
    CardKeyInfo(QStringLiteral("AR04"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    test::ModalScript modal;
    // The dialog's own printer is redirected to a PDF file, so the normal print path runs without
    // a device and its text can be read back.
    modal.expect(QStringLiteral("QPrintDialog"), [pdf](QDialog& d) {
        QPrinter* p = static_cast<QPrintDialog&>(d).printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    QString key = QStringLiteral("R00000000021");
    QString action = QStringLiteral("print");
    PrintCard(key, action);
    const QString customer = db().scalar(QStringLiteral("SELECT cCusAbbName FROM Customer WHERE cCusCode = 'C002'")).toString();
    const QString text = test::pdfText(pdf);
    // 125.00 is the amount of the head, while 贷 and 100.00 come from a credit line. The document
    // stores only C002, so the customer's name proves that the code was looked up.
    for (const QString& s : {QStringLiteral("应收单"), QStringLiteral("单据编号：0000000021"), QStringLiteral("客户：") + customer,
                             QStringLiteral("金额：125.00"), QStringLiteral("调试费"), QStringLiteral("贷"), QStringLiteral("100.00"),
                             QStringLiteral("制单人：李秀英")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();

    // Another side's document is not this card's.
    key = QStringLiteral("R00000000021");
    CardKeyInfo(QStringLiteral("AP04"));
    EXPECT_THROW(PrintCard(key, action), Error);

    // An operator without a print template of the card prints nothing.
    CardKeyInfo(QStringLiteral("AR04"));
    // Giving the print template to another user takes it from the current operator: printTemplate
    // comes back empty, and printing throws instead of falling back on some other template.
    CardTemplates(db(), QString(), true).setUsers(printId, {QStringLiteral("lixy")});
    EXPECT_FALSE(g.gCardPrint->printTemplate(QStringLiteral("AR04")).has_value());
    EXPECT_THROW(PrintCard(key, action), Error);

    // Designing opens the bill design on the card's print template.
    int shownTemplate = 0;
    // The design window must open on that same print template, although printing with it was just
    // refused. The id is read inside the handler, while the window exists.
    modals->expect(QStringLiteral("frmBillDesign"), [&shownTemplate](QWidget& w) {
        shownTemplate = static_cast<frmBillDesign&>(w).templateId();
        return int(QDialog::Rejected);
    });
    action = QStringLiteral("design");
    PrintCard(key, action);
    EXPECT_EQ(shownTemplate, printId);
    modal.verifyPlanUsed();
}

TEST_F(CardLayerTest, TheBillDesignEditsFieldsCaptionsOrderWidthsAndRequiredFlags)
{
    frmBillDesign design;
    design.selectCard(QStringLiteral("AR04"), kDisplayTemplate);
    ASSERT_EQ(design.templateId(), displayId);
    BillDesignItems* items = design.items();
    // A field name alone does not settle the row, since the head and the lines have their own
    // items; the section must match too. A result of -1 means no such row.
    const auto rowOf = [items](const char* field, int section) {
        for (int r = 0; r < items->rowCount(); ++r)
            if (items->index(r, BillDesignItems::Field).data().toString() == QLatin1String(field) &&
                items->items().at(r).section == section)
                return r;
        return -1;
    };
    const int digest = rowOf("cDigest", 1);
    // The row is moved up below, which needs at least one row above it.
    ASSERT_GE(digest, 1);
    EXPECT_TRUE(items->setData(items->index(digest, BillDesignItems::Caption), QStringLiteral("说明")));
    EXPECT_TRUE(items->setData(items->index(digest, BillDesignItems::Width), QStringLiteral("260")));
    EXPECT_FALSE(items->setData(items->index(digest, BillDesignItems::Width), QStringLiteral("wide")));
    EXPECT_TRUE(items->setData(items->index(digest, BillDesignItems::Required), Qt::Checked, Qt::CheckStateRole));
    const int exchange = rowOf("cExch_Name", 1);
    EXPECT_TRUE(items->setData(items->index(exchange, BillDesignItems::Shown), Qt::Unchecked, Qt::CheckStateRole));
    const int direction = rowOf("cDirection", 1);
    EXPECT_EQ(items->move(direction, -1), -1);  // the head's last field is not the lines'
    EXPECT_EQ(items->move(digest, -1), digest - 1);
    EXPECT_TRUE(design.isDirty());

    // Leaving the template asks; No drops the changes, Yes keeps them.
    sink().expect(QStringLiteral("单据模版已修改，是否保存？"), mb::IdNo);
    // One answer is planned, for this switch away from the changed template. The switch back
    // leaves a template without changes and has nothing to ask.
    ASSERT_TRUE(design.selectTemplate(printId));
    EXPECT_EQ(design.templateId(), printId);
    ASSERT_TRUE(design.selectTemplate(displayId));
    EXPECT_FALSE(design.isDirty());
    for (const CardTemplateItem& i : CardTemplates(db(), QString(), true).items(displayId))
        if (i.section == 1 && i.fieldName == QLatin1String("cDigest")) {
            EXPECT_EQ(i.shownCaption(), QStringLiteral("摘要"));
        }

    // Dropping the changes also put the rows back in their old order, so digest is the row of
    // cDigest again. Only the caption and the position are changed this time, and these are what
    // the new card is checked for.
    EXPECT_TRUE(items->setData(items->index(digest, BillDesignItems::Caption), QStringLiteral("说明")));
    EXPECT_EQ(items->move(digest, -1), digest - 1);
    ASSERT_TRUE(design.save());
    EXPECT_FALSE(design.isDirty());
    ctlVoucher card;
    card.setTemplate(CardTemplates(db(), QString(), true).cardTemplate(QStringLiteral("AR04"), displayId));
    // Positions count from 0: cDigest moved up to the second line column, and cCode, which stood
    // there, is now the third.
    EXPECT_EQ(card.model().bodyField(1).title(), QStringLiteral("说明"));
    EXPECT_EQ(card.model().bodyField(2).key, QStringLiteral("cCode"));

    // Operators of a template: the checked users of the list.
    modals->expect(QStringLiteral("frmBillDesign"), 0);
    // The answer planned just above is for the registry's modal window at the end of the test. The
    // user list opened by the button is met by this handler, which ticks one user and turns away
    // dialogs of another name.
    ModalHandlerScope users([](QDialog& d) {
        if (d.objectName() != QLatin1String("frmTemplateUsers")) return int(QDialog::Rejected);
        auto* list = d.findChild<QListWidget*>(QStringLiteral("lstUsers"));
        for (int r = 0; r < list->count(); ++r)
            if (list->item(r)->data(Qt::UserRole).toString() == QLatin1String("demo")) list->item(r)->setCheckState(Qt::Checked);
        return int(QDialog::Accepted);
    });
    design.findChild<QPushButton*>(QStringLiteral("cmdUsers"))->click();
    EXPECT_EQ(CardTemplates(db(), QString(), true).users(displayId), QStringList{QStringLiteral("demo")});

    // The registry opens the same window for bill design and bill set-up.
    WindowRegistry registry;
    RegisterModuleWindows(registry);
    // The registry lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // default one would call delete on a local object.
    g.gWindows = std::shared_ptr<WindowRegistry>(&registry, [](WindowRegistry*) {});
    EXPECT_TRUE(registry.has(QStringLiteral("BillDesign.clsBillDesign")));
    EXPECT_TRUE(registry.has(QStringLiteral("ZorvBillComponent.clsBillComponent")));
    WindowRequest r;
    r.name = QStringLiteral("ZorvBillComponent.clsBillComponent");
    r.modal = true;
    // 0 is the result planned for frmBillDesign above, so the request by this name reached that
    // window.
    EXPECT_EQ(OpenWindow(r), 0);
    // Let go before the registry leaves scope, or the session would keep a pointer to a dead
    // object.
    g.gWindows.reset();
}

}  // namespace
