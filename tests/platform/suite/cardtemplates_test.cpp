// Card templates and the card-side components on the demo company: the
// seeded other-document templates, who may use a template, the public
// service's template operations, the template server, the bill format,
// auto-fill, print settings and button rights.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/AutoFill.h"
#include "platform/suite/BillComponent.h"
#include "platform/suite/ButtonRights.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/PrintSet.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/VoucherTemplate.h"
#include "platform/ui/ButtonRight.h"
#include "shell/CardHelpers.h"
#include "support/LoginFixture.h"

#include <QAction>
#include <QToolBar>

using namespace arap;

namespace {

// Exercises card templates and their neighbours against the demo company, first through
// CardTemplates objects made for a chosen operator and then through the public service, where the
// logged-in operator decides. Templates and their operator lists live in the database, so a change
// made through one object is seen by the next one created. Template numbers are looked up or
// returned by copyTemplate, and this helper turns a template list into those numbers, in list
// order, for comparison. The later tests follow the same pattern for the template server,
// numbering rules, auto-fill and print settings: write, read back, then check that a refused call
// changed nothing. Button rights are checked on a real toolbar after switching logins.
QStringList ids(const RecordSet& list)
{
    QStringList out;
    for (int r = 0; r < list.recordCount(); ++r) out << list.at(r, QStringLiteral("VT_ID")).toString();
    return out;
}

class CardTemplatesTest : public test::LoginFixture {
protected:
    // Asks the fixture for the demo company. The tests below rely on its templates, partners,
    // departments and accounts.
    bool demoCompany() const override { return true; }

    // Makes a new object on the shared connection at each call, so nothing is remembered between
    // calls except what is in the database.
    CardTemplates as(const QString& user, bool supervisor = false) { return CardTemplates(db(), user, supervisor); }
    // Asks as a supervisor without a name, so operator lists set by a test do not get in the way.
    // A result of 0 means that the card has no such template, which is why the first test asserts
    // against 0.
    int display(const QString& card) { return as(QString(), true).defaultTemplate(card, kDisplayTemplate); }
    int printing(const QString& card) { return as(QString(), true).defaultTemplate(card, kPrintTemplate); }
};

TEST_F(CardTemplatesTest, BothSidesHaveTheirOtherDocumentTemplates)
{
    struct Case {
        const char* card;
        const char* title;
        // Partner abbreviation field that the visible head has to contain: the customer's for
        // AR04, the vendor's for AP04.
        const char* partnerAbbr;
    };
    for (const Case& c : {Case{"AR04", "应收单", "cCusAbbName"}, Case{"AP04", "应付单", "cVenAbbName"}}) {
        SCOPED_TRACE(c.card);
        const QString card = QString::fromUtf8(c.card);
        ASSERT_NE(display(card), 0);
        ASSERT_NE(printing(card), 0);
        // The layout has one row for each item of the template. The title is read from row 0, so
        // the row count is asserted first.
        const RecordSet layout = as(QString(), true).cardTemplate(card, display(card));
        ASSERT_GT(layout.recordCount(), 40);
        EXPECT_EQ(layout.at(0, QStringLiteral("cTitle")).toString(), QString::fromUtf8(c.title));
        EXPECT_TRUE(layout.fieldNames().contains(QStringLiteral("IsNull")));
        QStringList shownHead, bodyUserDefined;
        for (int r = 0; r < layout.recordCount(); ++r) {
            // Section 0 is the head and section 1 the body. Head fields are collected only when
            // visible and in layout order, because the first two positions are checked below. The
            // user-defined body fields are counted whether visible or not.
            const CardTemplateItem i = CardTemplates::itemFromLayout(layout, r);
            if (i.section == 0 && i.visible) shownHead << i.fieldName;
            if (i.section == 1 && i.itemName.startsWith(QStringLiteral("表体自定义项"))) bodyUserDefined << i.fieldName;
        }
        EXPECT_TRUE(shownHead.contains(QString::fromUtf8(c.partnerAbbr)));
        // The document type's name first, read only, then the number.
        ASSERT_GE(shownHead.size(), 2);
        EXPECT_EQ(shownHead.first(), QStringLiteral("cTypeName"));
        EXPECT_EQ(shownHead.at(1), QStringLiteral("cVouchID"));
        EXPECT_EQ(bodyUserDefined.size(), 16);  // cDefine22-37
        // A template is the layout of its own card number only.
        EXPECT_EQ(as(QString(), true).cardTemplate(QStringLiteral("AR_R"), display(card)).recordCount(), 0);
    }
}

// Template rights: a template without listed operators is everyone's.
TEST_F(CardTemplatesTest, OperatorsUseTheTemplatesTheyAreListedFor)
{
    CardTemplates admin = as(QStringLiteral("lixy"), true);
    const int seeded = display(QStringLiteral("AR04"));
    // The copy gets a number of its own and is listed for wang throughout the loop. Only the lists
    // of the seeded display template and the print template change from case to case.
    const int second = admin.copyTemplate(seeded, QStringLiteral("应收单简易模版"));
    const int print = printing(QStringLiteral("AR04"));
    admin.setUsers(second, {QStringLiteral("wang")});

    struct Case {
        const char* name;
        QStringList seededUsers;  // operators listed for the seeded display template
        QStringList printUsers;
        const char* user;
        bool supervisor;
        // Holds the words seeded and second, because the real numbers are known only at run time.
        // They are translated inside the loop.
        QStringList displays;  // the user's display list
        int newCard;           // 0 none, 1 seeded, 2 second
        bool hasPrint;
    };
    // The second and third cases show how the default is chosen. While the seeded template is
    // open, wang gets it for a new card although the second one is listed for him. Once it is
    // listed for li only, wang falls to the second one, and zhao, listed nowhere, gets 0.
    const Case cases[] = {
        {"open templates", {}, {}, "zhao", false, {"seeded"}, 1, true},
        {"listed for the second", {}, {}, "wang", false, {"seeded", "second"}, 1, true},
        {"the default closed to him", {"li"}, {}, "wang", false, {"second"}, 2, true},
        {"nothing for him", {"li"}, {"li"}, "zhao", false, {}, 0, false},
        {"a supervisor uses all", {"li"}, {"li"}, "lixy", true, {"seeded", "second"}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are written for each case, even when empty, so that no case depends on the
        // one before it. An empty list opens the template to everyone.
        admin.setUsers(seeded, c.seededUsers);
        admin.setUsers(print, c.printUsers);
        CardTemplates t = as(QString::fromUtf8(c.user), c.supervisor);
        QStringList expected;
        for (const QString& d : c.displays) expected << QString::number(d == QLatin1String("seeded") ? seeded : second);
        // The comparison is ordered: where both templates are usable, the seeded one has to come
        // before its copy.
        EXPECT_EQ(ids(t.templateList(QStringLiteral("AR04"), 0)), expected);
        EXPECT_EQ(t.newCardTemplate(QStringLiteral("AR04")), c.newCard == 0 ? 0 : c.newCard == 1 ? seeded : second);
        // Kind -1 asks for the print templates, where 0 above asks for the display ones.
        EXPECT_EQ(t.templateList(QStringLiteral("AR04"), -1).isEmpty(), !c.hasPrint);
        // Viewing a stored document falls back to the default whoever asks.
        EXPECT_EQ(t.defaultTemplate(QStringLiteral("AR04")), seeded);
    }
}

TEST_F(CardTemplatesTest, ThePublicServiceAnswersForTheLoggedInOperator)
{
    const int seeded = display(QStringLiteral("AR04"));
    // Lists the display template for one operator who is not logged in yet, which closes it to the
    // current one. The print template stays open.
    as(QString(), true).setUsers(seeded, {QStringLiteral("somebody")});
    ASSERT_TRUE(g.gPubSvc);
    // Starting or copying a card needs the right to use a template, so both answer 0. The default
    // template and its layout are still given out, since a stored document must remain viewable.
    EXPECT_EQ(g.gPubSvc->GetNewCardTemplate(QStringLiteral("AR04")), 0);
    EXPECT_EQ(g.gPubSvc->GetCopyTemplate(QStringLiteral("AR04")), 0);
    EXPECT_EQ(g.gPubSvc->GetDefaultTemplate(QStringLiteral("AR04")), seeded);
    EXPECT_TRUE(g.gPubSvc->GetTemplateList(QStringLiteral("AR04"), 0).isEmpty());
    EXPECT_EQ(g.gPubSvc->GetTemplateList(QStringLiteral("AR04"), -1).recordCount(), 1);
    EXPECT_GT(g.gPubSvc->GetCardTemplate(QStringLiteral("AR04"), seeded).recordCount(), 0);

    // The service has to follow the change of login: the same calls now give the template to the
    // operator listed for it.
    loginAs(QStringLiteral("somebody"), QStringLiteral("某人"));
    EXPECT_EQ(g.gPubSvc->GetNewCardTemplate(QStringLiteral("AR04")), seeded);
    EXPECT_EQ(ids(g.gPubSvc->GetTemplateList(QStringLiteral("AR04"), 0)), QStringList{QString::number(seeded)});
}

TEST_F(CardTemplatesTest, TheDesignRewritesATemplateOrRefusesWhole)
{
    CardTemplates t = as(QStringLiteral("lixy"), true);
    const int seeded = display(QStringLiteral("AP04"));
    // A copy takes over all items but not the default mark, so the card keeps its old default
    // until setDefault is called.
    const int copy = t.copyTemplate(seeded, QStringLiteral("应付单（简）"));
    EXPECT_EQ(t.items(copy).size(), t.items(seeded).size());
    EXPECT_FALSE(t.info(copy)->isDefault);

    QList<CardTemplateItem> items = t.items(copy);
    // The section is part of the test so that only the body's currency item is removed. A head
    // item with the same field name would stay.
    items.removeIf([](const CardTemplateItem& i) { return i.section == 1 && i.fieldName == QLatin1String("cExch_Name"); });
    // Item 1 is read back by position after the save, so saving has to keep the order of the list
    // it is given.
    items[1].caption = QStringLiteral("日期");
    items[1].required = false;
    // A local copy of the template's data. Nothing is stored until save is called with it and the
    // items together.
    CardTemplateInfo info = *t.info(copy);
    info.title = QStringLiteral("其他应付单");
    t.save(info, items);
    EXPECT_EQ(t.items(copy).size(), items.size());
    EXPECT_EQ(t.items(copy).at(1).shownCaption(), QStringLiteral("日期"));
    EXPECT_EQ(t.info(copy)->title, QStringLiteral("其他应付单"));

    // The default mark moves from one template to the other and is not held by both. The AR04
    // check shows that the move stays within one card number.
    t.setDefault(copy);
    EXPECT_EQ(display(QStringLiteral("AP04")), copy);
    EXPECT_FALSE(t.info(seeded)->isDefault);
    EXPECT_EQ(display(QStringLiteral("AR04")), as(QString(), true).templateList(QStringLiteral("AR04"), 0).at(0, 0).toInt());

    // A field twice, or no name, changes nothing.
    QList<CardTemplateItem> twice = items;
    // Repeats the first item, so one field occurs twice in the same section.
    twice << items.first();
    EXPECT_THROW(t.save(info, twice), Error);
    // A name made only of spaces counts as no name. The checks that follow need the item count and
    // the name from the last good save, which shows that neither refused call wrote anything.
    info.name = QStringLiteral("  ");
    EXPECT_THROW(t.save(info, items), Error);
    EXPECT_EQ(t.items(copy).size(), items.size());
    EXPECT_EQ(t.info(copy)->name, QStringLiteral("应付单（简）"));
}

TEST_F(CardTemplatesTest, TheTemplateServerKeepsColoursPagesAndPrinters)
{
    clsVoucherTemplate server;
    // Zeros make it visible that GetRuleColor really writes both values. Before any colours are
    // saved it has to deliver the defaults.
    quint32 c1 = 0, c2 = 0;
    server.GetRuleColor(db(), c1, c2);
    EXPECT_EQ(c1, kDefaultRuleColor1);
    EXPECT_EQ(c2, kDefaultRuleColor2);
    server.SetRuleColor(db(), 0x1F4E79, 0xD0D7E5);
    server.GetRuleColor(db(), c1, c2);
    EXPECT_EQ(c1, 0x1F4E79u);
    EXPECT_EQ(c2, 0xD0D7E5u);

    const int print = printing(QStringLiteral("AR04"));
    // The server and CardTemplates have to agree on the size of the same print template's layout.
    EXPECT_EQ(server.GetTemplateData2(db(), QStringLiteral("AR04"), print).recordCount(),
              as(QString(), true).cardTemplate(QStringLiteral("AR04"), print).recordCount());
    RecordSet fixed = server.GetFixedData(db(), print);
    // Page settings come as one row per template. The values below are those in force before any
    // printer has been saved.
    ASSERT_EQ(fixed.recordCount(), 1);
    EXPECT_EQ(fixed[QStringLiteral("iPaper")].toInt(), 9);
    EXPECT_FALSE(fixed[QStringLiteral("bLandscape")].toBool());
    EXPECT_EQ(fixed[QStringLiteral("iHeadColumns")].toInt(), 3);
    EXPECT_EQ(fixed[QStringLiteral("cTitle")].toString(), QStringLiteral("应收单"));

    // The paper and landscape attributes end up in iPaper and bLandscape, and the printer name
    // stays readable in cDevice. The head column count is not part of the device text and has to
    // remain 3.
    EXPECT_TRUE(server.SaveDeviceCapabilities(db(), print, QStringLiteral("<device printer='财务部 A3' paper='8' landscape='1'/>")));
    fixed = server.GetFixedData(db(), print);
    EXPECT_EQ(fixed[QStringLiteral("iPaper")].toInt(), 8);
    EXPECT_TRUE(fixed[QStringLiteral("bLandscape")].toBool());
    EXPECT_TRUE(fixed[QStringLiteral("cDevice")].toString().contains(QStringLiteral("财务部 A3")));
    EXPECT_EQ(fixed[QStringLiteral("iHeadColumns")].toInt(), 3);

    // A different root element, text that is not XML and an unknown template number are all
    // answered with false and not with an exception.
    EXPECT_FALSE(server.SaveDeviceCapabilities(db(), print, QStringLiteral("<printer/>")));
    EXPECT_FALSE(server.SaveDeviceCapabilities(db(), print, QStringLiteral("not xml")));
    EXPECT_FALSE(server.SaveDeviceCapabilities(db(), 99999, QStringLiteral("<device paper='9'/>")));
    EXPECT_TRUE(server.GetFixedData(db(), 99999).isEmpty());
}

TEST_F(CardTemplatesTest, TheBillFormatCarriesTheNumberingRule)
{
    clsBillComponent bill;
    // InitBill has to come before GetBillFormat, as it picks the document type. This first call
    // runs before the test has stored any numbering rule and must still give a format with the
    // number field.
    ASSERT_TRUE(bill.InitBill(db(), QStringLiteral("R0")));
    QDomDocument format;
    ASSERT_TRUE(format.setContent(bill.GetBillFormat()));
    EXPECT_EQ(format.documentElement().attribute(QStringLiteral("编号字段")), QStringLiteral("cVouchID"));

    // The numbering rules of the document service.
    db().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS arap_NumberRule (CardNumber TEXT NOT NULL PRIMARY KEY, CardName TEXT, "
                             "bManual INTEGER NOT NULL DEFAULT 0, bRetake INTEGER NOT NULL DEFAULT 0, cPrefix TEXT NOT NULL DEFAULT '', "
                             "iSerialLen INTEGER NOT NULL DEFAULT 8)"));
    // Pairs the two stored flags with what the card helpers read from the format. Manual numbers
    // are allowed when either flag is set: R2 has manual 0 and retake 1 and still expects true.
    // R3, with neither flag, expects false for both.
    struct Case {
        const char* type;
        int manual, retake;
        bool allowManual, retakeNo;
    };
    for (const Case& c : {Case{"R1", 1, 0, true, false}, Case{"R2", 0, 1, true, true}, Case{"R3", 0, 0, false, false}}) {
        SCOPED_TRACE(c.type);
        // Overwrites a rule that already exists for the type, so the case holds whatever the table
        // contained before.
        db().exec(QStringLiteral("INSERT INTO arap_NumberRule (CardNumber, CardName, bManual, bRetake, cPrefix, iSerialLen) "
                                 "VALUES (?, '应收单', ?, ?, 'YS', 6) ON CONFLICT (CardNumber) DO UPDATE SET bManual = excluded.bManual, "
                                 "bRetake = excluded.bRetake, cPrefix = excluded.cPrefix, iSerialLen = excluded.iSerialLen"),
                  {QString::fromUtf8(c.type), c.manual, c.retake});
        // The format belongs to the last InitBill call, so the component has to be initialised
        // again after each rule change. Setting the content replaces the previous format in the
        // same document object.
        ASSERT_TRUE(bill.InitBill(db(), QString::fromUtf8(c.type)));
        ASSERT_TRUE(format.setContent(bill.GetBillFormat()));
        EXPECT_EQ(IsAllowManualNo(format), c.allowManual);
        EXPECT_EQ(IsRetakeNo(format), c.retakeNo);
        EXPECT_EQ(format.documentElement().attribute(QStringLiteral("前缀")), QStringLiteral("YS"));
        EXPECT_EQ(format.documentElement().attribute(QStringLiteral("流水号长度")), QStringLiteral("6"));
    }
    // The number field depends on the document type and can be asked for without an initialised
    // component. Types 26 and 02 have their own field, while RR uses the same one as R0 above.
    EXPECT_EQ(clsBillComponent::NumberField(QStringLiteral("26")), QStringLiteral("cSBVCode"));
    EXPECT_EQ(clsBillComponent::NumberField(QStringLiteral("02")), QStringLiteral("cPBVCode"));
    EXPECT_EQ(clsBillComponent::NumberField(QStringLiteral("RR")), QStringLiteral("cVouchID"));
}

// A card's head as the auto-fill sees it.
class FakeCard : public IAutoFillTarget {
public:
    explicit FakeCard(RecordSet relations) : m_relations(std::move(relations)) {}
    // Keys are lowered on reading and on writing, so cDeptCode and cdeptcode are one field. A
    // field that was not set reads as empty.
    QString headText(const QString& key) const override { return values.value(key.toLower()); }
    void setHeadText(const QString& key, const QString& value) override { values.insert(key.toLower(), value); }
    RecordSet autoFillRelations() const override { return m_relations; }
    // Public so that tests can fill and compare the whole head. Code that bypasses setHeadText has
    // to use lower case keys, or headText will not find them.
    QHash<QString, QString> values;

private:
    RecordSet m_relations;
};

TEST_F(CardTemplatesTest, AutoFillBringsThePartnersDefaults)
{
    clsAutoFill fill;
    struct Case {
        const char* card;
        const char* table;
        // Start of the partner table's column names: cCus with Depart gives cCusDepart, and cVen
        // gives cVenDepart.
        const char* code;
        const char* partner;
    };
    for (const Case& c : {Case{"AR04", "Customer", "cCus", "C003"}, Case{"AP04", "Vendor", "cVen", "V002"}}) {
        SCOPED_TRACE(c.card);
        const QString partner = QString::fromUtf8(c.partner);
        const QString prefix = QString::fromUtf8(c.code);
        // The expected values are read from the partner's own row, so the test does not depend on
        // particular demo data beyond the partner code.
        const RecordSet p = db().query(QStringLiteral("SELECT %1Depart AS dep, %1PPerson AS person, %1PayCond AS pay FROM %2 WHERE %1Code = ?")
                                           .arg(prefix, QString::fromUtf8(c.table)),
                                       {partner});
        ASSERT_EQ(p.recordCount(), 1);
        // With an empty department the comparisons below could pass without anything having been
        // filled in.
        ASSERT_FALSE(p[QStringLiteral("dep")].toString().isEmpty());
        FakeCard card(fill.GetCustomRelationRecord(db(), QString::fromUtf8(c.card)));
        // A department already on the card, which the partner's own department has to replace.
        card.values.insert(QStringLiteral("cdeptcode"), QStringLiteral("99"));
        QString err;
        ASSERT_TRUE(fill.AutoFillRelations(db(), card, QStringLiteral("cDwCode"), partner, err)) << err.toStdString();
        EXPECT_EQ(card.headText(QStringLiteral("cDeptCode")), p[QStringLiteral("dep")].toString());
        EXPECT_EQ(card.headText(QStringLiteral("cPerson")), p[QStringLiteral("person")].toString());
        // Names take a second step: the partner gives the code, and the department or person
        // archive gives the name for that code.
        EXPECT_EQ(card.headText(QStringLiteral("cDepName")),
                  db().scalar(QStringLiteral("SELECT cDepName FROM Department WHERE cDepCode = ?"), {p[QStringLiteral("dep")].toString()})
                      .toString());
        EXPECT_EQ(card.headText(QStringLiteral("cPersonName")),
                  db().scalar(QStringLiteral("SELECT cPersonName FROM Person WHERE cPersonCode = ?"),
                              {p[QStringLiteral("person")].toString()})
                      .toString());
        EXPECT_EQ(card.headText(QStringLiteral("cPayCode")), p[QStringLiteral("pay")].toString());
        // A partner may have no payment condition. The name has to be empty exactly when the code
        // is.
        EXPECT_EQ(card.headText(QStringLiteral("cPayName")).isEmpty(), p[QStringLiteral("pay")].toString().isEmpty());

        // A partner that does not exist leaves the card as it is.
        const QHash<QString, QString> before = card.values;
        // An unknown partner is not an error: the call returns true, and the whole head is
        // compared to show that no field was emptied. The preset 99 has been replaced by now, so
        // the snapshot is taken after the first fill.
        ASSERT_TRUE(fill.AutoFillRelations(db(), card, QStringLiteral("cDwCode"), QStringLiteral("NOBODY"), err));
        EXPECT_EQ(card.values, before);
    }
    // An account kept in a foreign currency brings its currency.
    const RecordSet usd = db().query(QStringLiteral("SELECT ccode, cexch_name FROM code WHERE cexch_name <> '' ORDER BY ccode LIMIT 1"));
    ASSERT_EQ(usd.recordCount(), 1);
    {
        FakeCard card(fill.GetCustomRelationRecord(db(), QStringLiteral("AR04")));
        QString err;
        ASSERT_TRUE(fill.AutoFillRelations(db(), card, QStringLiteral("cCode"), usd[QStringLiteral("ccode")].toString(), err));
        EXPECT_EQ(card.headText(QStringLiteral("cexch_name")), usd[QStringLiteral("cexch_name")].toString());
    }
    // A rule outside the archives the service reads is refused.
    FakeCard bad(RecordSet({"cardnum", "cSourceField", "cTargetField", "cRule"},
                           {{"AR04", "cDwCode", "cDigest", "UA_User.cPassHash"}}));
    QString err;
    EXPECT_FALSE(fill.AutoFillRelations(db(), bad, QStringLiteral("cDwCode"), QStringLiteral("C001"), err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_TRUE(bad.values.isEmpty());
}

TEST_F(CardTemplatesTest, PrintEnginesAreKeptPerOperatorAndCard)
{
    PrintSet mine;
    // An empty operator is refused, since the settings are kept by operator. The same object can
    // still be initialised afterwards.
    EXPECT_FALSE(mine.init(g.gDb.Conn, QString()));
    ASSERT_TRUE(mine.init(g.gDb.Conn, QStringLiteral("demo")));
    // Selects the card that the engine calls below refer to.
    mine.setCardNum(QStringLiteral("AR04"));
    EXPECT_EQ(mine.printEngine(), PrintSet::kOld);
    EXPECT_EQ(mine.previewEngine(), PrintSet::kOld);
    // Takes effect at once, without a separate save, and leaves the preview engine as it was: the
    // two are set independently.
    mine.setPrintEngine(PrintSet::kNew);
    EXPECT_EQ(mine.printEngine(), PrintSet::kNew);
    EXPECT_EQ(mine.previewEngine(), PrintSet::kOld);

    // A second object shows that the choice was stored and not just held in the first one.
    // Changing its card number switches to that card's setting, which is still the old engine for
    // AP04.
    PrintSet again;
    ASSERT_TRUE(again.init(g.gDb.Conn, QStringLiteral("demo")));
    again.setCardNum(QStringLiteral("AR04"));
    EXPECT_EQ(again.printEngine(), PrintSet::kNew);
    again.setCardNum(QStringLiteral("AP04"));
    EXPECT_EQ(again.printEngine(), PrintSet::kOld);
    PrintSet other;
    ASSERT_TRUE(other.init(g.gDb.Conn, QStringLiteral("wang")));
    other.setCardNum(QStringLiteral("AR04"));
    EXPECT_EQ(other.printEngine(), PrintSet::kOld);

    PrintSet none;
    // Setting an engine on an object that was never initialised has to throw, because there is no
    // operator to keep it for.
    EXPECT_THROW(none.setPrintEngine(PrintSet::kNew), Error);
}

TEST_F(CardTemplatesTest, ButtonsNeedTheirFunctionRights)
{
    QToolBar bar;
    // The key serves as both text and object name. The checks below read the object name.
    for (const char* key : {"Add", "Modify", "Sign", "CancelSign", "Print", "Quit"})
        bar.addAction(QString::fromUtf8(key))->setObjectName(QString::fromUtf8(key));
    // Captures the toolbar by reference and reads it at each call, so it reports the state after
    // the latest apply, in toolbar order.
    const auto visible = [&bar] {
        QStringList out;
        for (QAction* a : bar.actions())
            if (a->isVisible()) out << a->objectName();
        return out;
    };

    // The demo operator has no function rights.
    EXPECT_EQ(ButtonRight::apply(QStringLiteral("Vou_AR_AR04"), *g.gLogin, &bar), 4);
    EXPECT_EQ(visible(), (QStringList{"Print", "Quit"}));

    // Shows everything again, so that the next count comes from the new login alone and not from
    // buttons hidden earlier.
    for (QAction* a : bar.actions()) a->setVisible(true);
    loginAs(QStringLiteral("clerk"), QStringLiteral("出纳"), {QStringLiteral("AR0501")});
    // AR0501 covers Add and Modify, which leaves the two signing buttons hidden. The list is
    // compared in order, with CancelSign first, although the toolbar has Sign first.
    EXPECT_EQ(HiddenButtons(*g.gLogin, QStringLiteral("Vou_AR_AR04")), (QStringList{"CancelSign", "Sign"}));
    EXPECT_EQ(ButtonRight::apply(QStringLiteral("Vou_AR_AR04"), *g.gLogin, &bar), 2);
    EXPECT_EQ(visible(), (QStringList{"Add", "Modify", "Print", "Quit"}));

    // This login lists no function rights, yet its last argument makes nothing hidden. The unknown
    // key is asked for under the same login and also gives an empty list.
    loginAs(QStringLiteral("boss"), QStringLiteral("主管"), {}, QStringLiteral("AP"), true);
    EXPECT_TRUE(HiddenButtons(*g.gLogin, QStringLiteral("Vou_AP_AP04")).isEmpty());
    EXPECT_TRUE(HiddenButtons(*g.gLogin, QStringLiteral("no such key")).isEmpty());
}

}  // namespace
