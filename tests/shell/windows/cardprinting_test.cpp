// Card printing through a print template and the print audit before it.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/print/PreviewDialog.h"
#include "shell/PrnFormat.h"
#include "shell/windows/CardPrinting.h"
#include "support/ModalScript.h"
#include "support/PdfTools.h"
#include "support/LoginFixture.h"

#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

namespace arap {
namespace {

// A card source with one other-receivable document.
class FixtureCards : public CardPrintSource {
public:
    // Only AR04 has a template; any other card gives nullopt, which the error test relies on. The
    // field keys here must match the keys in cardData, because a caption is printed next to the
    // value with the same key.
    std::optional<CardPrintTemplate> printTemplate(const QString& cardNum) override
    {
        if (cardNum != QLatin1String("AR04")) return std::nullopt;
        CardPrintTemplate t;
        t.title = QStringLiteral("其他应收单");
        t.head = {{QStringLiteral("cVouchID"), QStringLiteral("单据编号：")},
                  {QStringLiteral("dVouchDate"), QStringLiteral("单据日期：")},
                  {QStringLiteral("cDwName"), QStringLiteral("客户：")},
                  {QStringLiteral("iAmount"), QStringLiteral("金额：")}};
        t.body = {{QStringLiteral("cCode"), QStringLiteral("科目"), 300, 0},
                  {QStringLiteral("cDigest"), QStringLiteral("摘要"), 600, 0},
                  {QStringLiteral("iAmount"), QStringLiteral("金额"), 300, 1}};
        // The operator's value is supplied among the head values in cardData, so a tail field
        // draws on the same key and value pairs as the head.
        t.tail = {{QStringLiteral("cOperator"), QStringLiteral("制单人：")}};
        return t;
    }
    // Both the card and the key must match, so AR04 with key 99 has a template but no document.
    std::optional<CardPrintData> cardData(const QString& cardNum, const QString& key) override
    {
        if (cardNum != QLatin1String("AR04") || key != QLatin1String("17")) return std::nullopt;
        CardPrintData d;
        d.head = {{QStringLiteral("cVouchID"), QStringLiteral("0000000017")},
                  {QStringLiteral("dVouchDate"), QStringLiteral("2024-03-05")},
                  {QStringLiteral("cDwName"), QStringLiteral("北京华联商厦")},
                  {QStringLiteral("iAmount"), QStringLiteral("1,234.50")},
                  {QStringLiteral("cOperator"), QStringLiteral("王会计")}};
        // The two lines add up to the head amount: 1,000.00 + 234.50 = 1,234.50. All values are
        // ready-formatted text, separators included.
        d.body = {{{QStringLiteral("cCode"), QStringLiteral("1122")},
                   {QStringLiteral("cDigest"), QStringLiteral("代垫运费")},
                   {QStringLiteral("iAmount"), QStringLiteral("1,000.00")}},
                  {{QStringLiteral("cCode"), QStringLiteral("1122")},
                   {QStringLiteral("cDigest"), QStringLiteral("包装费")},
                   {QStringLiteral("iAmount"), QStringLiteral("234.50")}}};
        return d;
    }
    bool designTemplate(const QString& cardNum) override
    {
        // Recorded before the answer is worked out, so a card that gets false is listed too.
        designed.append(cardNum);
        return cardNum == QLatin1String("AR04");
    }
    QStringList designed;
};

class CardPrintingTest : public test::LoginFixture {
protected:
    void SetUp() override
    {
        // This override replaces the base SetUp, so the base has to be called explicitly, and
        // first.
        LoginFixture::SetUp();
        cards = std::make_shared<FixtureCards>();
        // The fixture keeps its own reference: tests can read designed afterwards, and resetting
        // g.gCardPrint does not destroy the source.
        g.gCardPrint = cards;
    }
    // Counts rows of the AR system only, so it suits tests logged in on that side. Callers compare
    // counts before and after instead of expecting a fixed total.
    int printed(const QString& card, const QString& key)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM arap_PrintLog WHERE cSysID = 'AR' AND cCardNum = ? AND cKey = ?"),
                           {card, key})
            .toInt();
    }
    std::shared_ptr<FixtureCards> cards;
    QTemporaryDir dir;
};

TEST_F(CardPrintingTest, PrintsTheCardThroughItsTemplate)
{
    // PrintCard receives only a key and an action; the card comes from this call, which therefore
    // has to precede it.
    CardKeyInfo(QStringLiteral("AR04"));
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    test::ModalScript modal;
    // The script answers the print dialog by turning its printer to a PDF file, so no real printer
    // is needed and the output can be read back as text. The cast relies on the script matching
    // the dialog by the name QPrintDialog.
    modal.expect(QStringLiteral("QPrintDialog"), [pdf](QDialog& d) {
        QPrinter* p = static_cast<QPrintDialog&>(d).printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    QString key = QStringLiteral("17");
    QString action = QStringLiteral("print");
    PrintCard(key, action);
    // The key must come through the print unchanged.
    EXPECT_EQ(key, QStringLiteral("17"));
    const QString text = test::pdfText(pdf);
    // One sample from each part of the page: title, head captions joined to their values, a column
    // heading, cells of both lines, the tail and the page count.
    for (const QString& s : {QStringLiteral("其他应收单"), QStringLiteral("单据编号：0000000017"), QStringLiteral("客户：北京华联商厦"),
                             QStringLiteral("摘要"), QStringLiteral("代垫运费"), QStringLiteral("234.50"),
                             QStringLiteral("制单人：王会计"), QStringLiteral("第 1 页, 共 1 页")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
}

TEST_F(CardPrintingTest, PreviewsAndDesignsTheRememberedCard)
{
    CardKeyInfo(QStringLiteral("AR04"));
    test::ModalScript modal;
    int pages = 0;
    modal.expect(QStringLiteral("frmPrintPreview"), [&pages](QDialog& d) {
        auto* w = static_cast<print::PreviewDialog&>(d).previewWidget();
        // The page count belongs to the last generated preview, so the preview is generated before
        // pageCount is read.
        w->updatePreview();
        pages = w->pageCount();
        return int(QDialog::Accepted);
    });
    QString key = QStringLiteral("17");
    QString action = QStringLiteral("preview");
    PrintCard(key, action);
    EXPECT_EQ(pages, 1);

    // CardKeyInfo is not called again: the design action has to find AR04 still remembered after
    // the preview.
    action = QStringLiteral("design");
    PrintCard(key, action);
    // Exactly one entry also shows that the preview did not go to the designer.
    EXPECT_EQ(cards->designed, QStringList{QStringLiteral("AR04")});
}

TEST_F(CardPrintingTest, CardsWithoutTemplateOrDocumentRaiseErrors)
{
    test::ModalScript modal;
    QString key = QStringLiteral("17");
    QString action = QStringLiteral("print");
    // First failure: AR_R has no template, whatever the key.
    CardKeyInfo(QStringLiteral("AR_R"));
    EXPECT_THROW(PrintCard(key, action), Error);
    CardKeyInfo(QStringLiteral("AR04"));
    // Second failure: the template is found, but cardData has no document 99.
    key = QStringLiteral("99");
    EXPECT_THROW(PrintCard(key, action), Error);
    // Third failure: card and key stay as they were, and now there is no source to ask at all.
    g.gCardPrint.reset();
    EXPECT_THROW(PrintCard(key, action), Error);
}

TEST(CardPrintRight, EachCardHasTheRightOfItsWindow)
{
    // Several cards share one right: AR04 and 07 both need AR21101. The side selects the prefix,
    // so AP04 needs AP21101.
    struct Case {
        QString side, card, right;
    } cases[] = {
        {QStringLiteral("AR"), QStringLiteral("AR04"), QStringLiteral("AR21101")},
        {QStringLiteral("AP"), QStringLiteral("AP04"), QStringLiteral("AP21101")},
        {QStringLiteral("AR"), QStringLiteral("07"), QStringLiteral("AR21101")},
        {QStringLiteral("AP"), QStringLiteral("2501"), QStringLiteral("AP21101")},
        {QStringLiteral("AR"), QStringLiteral("AR_R"), QStringLiteral("AR22101")},
        {QStringLiteral("AP"), QStringLiteral("AP_P"), QStringLiteral("AP22101")},
        {QStringLiteral("AR"), QStringLiteral("BS02"), QStringLiteral("AR050103")},
        {QStringLiteral("AP"), QStringLiteral("BP01"), QStringLiteral("AP050103")},
        {QStringLiteral("AR"), QStringLiteral("AR03"), QStringLiteral("AR0504")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card.toStdString());
        EXPECT_EQ(CardPrintRight(c.side, c.card), c.right);
    }
}

TEST_F(CardPrintingTest, PrintAuditAllowsAndRecordsOnlyWithTheCardsRight)
{
    struct Case {
        const char* name;
        QString user;
        QStringList rights;
        bool supervisor;
        QString card;
        QString key;
        bool allowed;
    } cases[] = {
        {"no document shown", QStringLiteral("demo"), {}, false, QStringLiteral("AR04"), QString(), true},
        {"no right", QStringLiteral("demo"), {}, false, QStringLiteral("AR04"), QStringLiteral("17"), false},
        {"document card right", QStringLiteral("clerk"), {QStringLiteral("AR21101")}, false, QStringLiteral("AR04"),
         QStringLiteral("17"), true},
        {"a right above it", QStringLiteral("lead"), {QStringLiteral("AR10201")}, false, QStringLiteral("AR04"),
         QStringLiteral("18"), true},
        {"not the receipt card", QStringLiteral("clerk"), {}, false, QStringLiteral("AR_R"), QStringLiteral("5"), false},
        {"opening invoices", QStringLiteral("opening"), {QStringLiteral("AR050103")}, false, QStringLiteral("BS02"),
         QStringLiteral("9"), true},
        {"opening right is no card right", QStringLiteral("opening"), {}, false, QStringLiteral("AR04"), QStringLiteral("17"),
         false},
        {"supervisor", QStringLiteral("boss"), {}, true, QStringLiteral("AR_P"), QStringLiteral("6"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loginAs(c.user, c.user, c.rights, QStringLiteral("AR"), c.supervisor);
        CardKeyInfo(c.card);
        // Cleared after the login and card setup, so the prompts checked below come from the audit
        // alone.
        sink().clear();
        // Earlier cases may have logged the same card and key, so each case measures only its own
        // increase.
        const int before = printed(c.card, c.key);
        EXPECT_EQ(VouchPrintAudit(c.card, c.key), c.allowed);
        // A row is written only for an allowed print of an actual document. The first case is
        // allowed with an empty key and adds 0 rows; the clerk with AR21101 adds 1; a refusal adds
        // 0.
        EXPECT_EQ(printed(c.card, c.key) - before, c.allowed && !c.key.isEmpty() ? 1 : 0);
        EXPECT_EQ(sink().sawPrompt(QStringLiteral("您没有打印该单据的权限！")), !c.allowed);
    }
    // Only one case is allowed for BS02, so the query needs no key to find that user's row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cUser_Id FROM arap_PrintLog WHERE cCardNum = 'BS02'")).toString(),
              QStringLiteral("opening"));
}

TEST_F(CardPrintingTest, APrintAuditThatCannotCheckRefusesThePrint)
{
    loginAs(QStringLiteral("clerk"), QStringLiteral("李娜"), {QStringLiteral("AR21101")});
    // The starting point: this clerk may print this document, so the refusals below come from what
    // is taken away and not from a lacking right.
    ASSERT_TRUE(VouchPrintAudit(QStringLiteral("AR04"), QStringLiteral("17")));

    // No login to ask: refused.
    auto login = g.gLogin;
    g.gLogin.reset();
    sink().clear();
    EXPECT_FALSE(VouchPrintAudit(QStringLiteral("AR04"), QStringLiteral("17")));
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("您没有打印该单据的权限！")));
    // Put back before the next step, or the missing login would refuse first and the missing table
    // would never be reached.
    g.gLogin = login;

    // The print cannot be recorded: refused with the reason.
    db().exec(QStringLiteral("DROP TABLE arap_PrintLog"));
    sink().clear();
    EXPECT_FALSE(VouchPrintAudit(QStringLiteral("AR04"), QStringLiteral("17")));
    // Fatal on failure, because front() on an empty list is undefined. Exactly one message means
    // the reason is not followed by the no-right prompt.
    ASSERT_EQ(sink().shown().size(), 1u);
    // Only the start is compared; the reason after the bracket is left open.
    EXPECT_TRUE(sink().shown().front().prompt.startsWith(QStringLiteral("打印检查出现异常，原因为[")));
}

}  // namespace
}  // namespace arap
