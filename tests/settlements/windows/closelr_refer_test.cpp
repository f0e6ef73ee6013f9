// The order and contract references of the receipt and payment card.
#include "CloseLrFixture.h"
#include "settlements/windows/frmVoucherList.h"
#include "shell/MessageBox.h"
#include "support/ScriptedRefer.h"
#include "shell/windows/ListFilter.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace arap::test::closelr {
namespace {

// The order reference of a card of the side and bill type: the picker's
// filter key and window key as seen, and the text handed back.
struct OrderPick {
    QString filterKey;
    QString pickerKey;
    QString text;
};

class CloseLrOrderTest : public CloseLrTest {
protected:
    // Opens a new card of the side and type with the sales and purchase
    // systems in use or not.
    void openCard(const char* sys, const char* type, bool salesInUse = true, bool purchaseInUse = true)
    {
        if (w) {
            w->iVoucherState = 0;
            w->close();
            w.reset();
        }
        loginSupervisor(QLatin1String(sys));
        const QDate start(kYear, 1, 1);
        g.gSysInfo->setStartDate(QStringLiteral("SA"), salesInUse ? start : QDate());
        g.gSysInfo->setStartDate(QStringLiteral("PU"), purchaseInUse ? start : QDate());
        open(2, QString(), QLatin1String(type));
    }
    // Presses the order reference (a line's when line > 0, the head field's
    // button when byButton); the filter is confirmed, or cancelled, and the
    // picker hands back `picked`.
    OrderPick pickOrder(int line, const QString& typed, bool confirm, const QString& picked, bool byButton = false)
    {
        OrderPick seen;
        ModalScript dialogs;
        dialogs.expect(QStringLiteral("ListFilter"), [&](QDialog& d) {
            seen.filterKey = static_cast<ListFilter&>(d).key();
            if (!confirm) return int(QDialog::Rejected);
            d.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            return d.result();
        });
        if (confirm)
            m_modals->expect(QStringLiteral("frmVoucherList"), [&](QWidget& picker) {
                seen.pickerKey = static_cast<frmVoucherList&>(picker).VouchKey;
                gPickedOrderNo = picked;
                return 1;
            });
        gPickedOrderNo = QStringLiteral("stale");
        VoucherModel& m = w->card()->model();
        if (byButton) {
            QAction* button = referButton("cOrderNo");
            EXPECT_TRUE(button);
            if (button) button->trigger();
            QApplication::processEvents();
            seen.text = w->card()->headText(QStringLiteral("cOrderNo"));
        } else {
            seen.text = line > 0 ? m.referBody(line, m.bodyColumn(QStringLiteral("cOrderID")), typed)
                                 : m.referHead(QStringLiteral("cOrderNo"), typed);
        }
        dialogs.verifyPlanUsed();
        return seen;
    }
};

TEST_F(CloseLrOrderTest, PayablesCardsPickPurchaseOrdersAndEveryOtherCardSalesOrders)
{
    struct Case {
        const char* sys;
        const char* type;
        const char* key;
    };
    const Case cases[] = {
        {"AR", "48", "17"}, {"AR", "49", "17"},  // a refund payment on receivables still picks sales orders
        {"AP", "49", "88"}, {"AP", "48", "88"},  // so does a refund receipt on payables purchase orders
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sys) + " " + c.type);
        openCard(c.sys, c.type);
        const QString picked = QStringLiteral("ORD-%1-%2").arg(QLatin1String(c.sys), QLatin1String(c.type));
        const OrderPick head = pickOrder(0, QStringLiteral("typed"), true, picked);
        EXPECT_EQ(head.filterKey, QLatin1String(c.key));
        EXPECT_EQ(head.pickerKey, QLatin1String(c.key));
        EXPECT_EQ(head.text, picked);
        EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    }
}

TEST_F(CloseLrOrderTest, ALinesOrderGoesIntoTheLineAndACancelledFilterPicksNothing)
{
    openCard("AP", "49");
    ASSERT_GE(w->card()->model().bodyColumn(QStringLiteral("cOrderID")), 0);
    const OrderPick line = pickOrder(1, QString(), true, QStringLiteral("PO0002"));
    EXPECT_EQ(line.text, QStringLiteral("PO0002"));
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cOrderID")), QStringLiteral("PO0002"));

    // The picked number is cleared first, so a cancelled filter hands back nothing.
    const OrderPick cancelled = pickOrder(0, QStringLiteral("typed"), false, QString());
    EXPECT_EQ(cancelled.filterKey, QStringLiteral("88"));
    EXPECT_TRUE(cancelled.pickerKey.isEmpty());
    EXPECT_TRUE(gPickedOrderNo.isEmpty());
    EXPECT_TRUE(cancelled.text.isEmpty());
}

TEST_F(CloseLrOrderTest, AnOrderSystemNotInUseSaysSoAndKeepsTheTypedText)
{
    struct Case {
        const char* sys;
        const char* type;
        bool sales;
        bool purchase;
        const char* message;
    };
    const Case cases[] = {
        {"AR", "48", false, true, "销售管理未启用,请手工填写订单号!"},
        {"AR", "49", false, true, "销售管理未启用,请手工填写订单号!"},
        {"AP", "49", true, false, "采购管理未启用,请手工填写订单号!"},
        {"AP", "48", true, false, "采购管理未启用,请手工填写订单号!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        openCard(c.sys, c.type, c.sales, c.purchase);
        sink().clear();
        gPickedOrderNo = QStringLiteral("stale");
        EXPECT_EQ(w->card()->model().referHead(QStringLiteral("cOrderNo"), QStringLiteral("SO-typed")), QStringLiteral("SO-typed"));
        ASSERT_EQ(sink().shown().size(), 1u);
        const ShownMessage& m = sink().shown()[0];
        EXPECT_EQ(m.prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(m.caption, QStringLiteral("错误"));
        EXPECT_EQ(m.flags, mb::Critical);
        EXPECT_TRUE(m.plain);
        EXPECT_TRUE(gPickedOrderNo.isEmpty());
    }
    // The other system's state does not matter.
    openCard("AR", "48", true, false);
    sink().clear();
    const OrderPick pick = pickOrder(0, QString(), false, QString());
    EXPECT_EQ(pick.filterKey, QStringLiteral("17"));
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
}

// Once the order functions are listed, an operator who does not hold
// them is told to type the number; the supervisor still picks.
TEST_F(CloseLrOrderTest, AnOperatorWithoutTheOrderRightTypesTheNumber)
{
    {
        const std::unique_ptr<Db> sys = system->connect();
        sys->exec("INSERT INTO UA_Auth (cAuth_ID, cAuth_Name, cSysID, iKind) VALUES "
                  "('SA030102', '销售订单', 'SA', 2), ('PU0309', '采购订单', 'PU', 2)");
    }
    for (const char* side : {"AR", "AP"}) {
        SCOPED_TRACE(side);
        if (w) {
            w->iVoucherState = 0;
            w->close();
            w.reset();
        }
        loginUser(QLatin1String(side));
        const QDate start(kYear, 1, 1);
        g.gSysInfo->setStartDate(QStringLiteral("SA"), start);
        g.gSysInfo->setStartDate(QStringLiteral("PU"), start);
        open(2, QString(), QStringLiteral("48"));
        sink().clear();
        test::ModalScript none;
        EXPECT_EQ(w->card()->model().referHead(QStringLiteral("cOrderNo"), QStringLiteral("SO-typed")), QStringLiteral("SO-typed"));
        none.verifyPlanUsed();
        ASSERT_EQ(sink().shown().size(), 1u) << sink().prompts().join('|').toStdString();
        const ShownMessage& m = sink().shown()[0];
        EXPECT_EQ(m.prompt, QStringLiteral("没有权限,请手工填写!"));
        EXPECT_EQ(m.caption, QStringLiteral("错误"));
        EXPECT_EQ(m.flags, mb::Critical);
        EXPECT_TRUE(m.plain);
    }
    openCard("AR", "48");
    sink().clear();
    EXPECT_EQ(pickOrder(0, QString(), true, QStringLiteral("SO0001")).text, QStringLiteral("SO0001"));
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
}

// The head has the contract type (its name beside it) before the contract
// number and the order number after it, each with its reference button. The
// type typed as code or name, or chosen, fills code and name; the head's
// contract reference then keeps to that type and the head's partner; the
// order comes from the picker; the bill keeps type and order.
TEST_F(CloseLrOrderTest, HeadContractTypeNarrowsTheHeadsContractAndTheOrderComesFromThePicker)
{
    openCard("AR", "48");
    const QString xs = QStringLiteral("HT%1-XS-").arg(kYear);
    // The head's partner has a contract of another type too.
    const QString service = QStringLiteral("HT%1-GC-001").arg(kYear);
    db().exec(QStringLiteral("INSERT INTO arap_Contract (strContractID, strContractName, strContractKind, strContractType, "
                             "strBisectionUnit, cCharacter, dSignDate, bClosed) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
              {service, QStringLiteral("驱动器调试服务合同"), QStringLiteral("应收类合同"), QStringLiteral("02"),
               QStringLiteral("C003"), QStringLiteral("应收类合同"), QDate(kYear, 2, 5).toString(Qt::ISODate)});
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    VoucherModel& m = w->card()->model();

    const auto headKeys = [this] {
        QStringList keys;
        for (const VoucherField& f : w->card()->model().headFields()) keys << f.key;
        return keys;
    };
    const QStringList placed{"cContractType", "cContractTypeName", "cContractID", "cOrderNo", "cDigest"};
    const QStringList keys = headKeys();
    EXPECT_EQ(keys.mid(keys.indexOf("cContractType"), placed.size()), placed) << keys.join(',').toStdString();
    for (const char* key : {"cNatBank", "cContractID", "cContractType", "cOrderNo"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(m.voucherField(QLatin1String(key)).reference);
        EXPECT_TRUE(referButton(key));
    }
    EXPECT_FALSE(referButton("cContractTypeName"));
    EXPECT_FALSE(m.canEdit(m.voucherField(QStringLiteral("cContractTypeName"))));
    for (const char* key : {"cConID", "cConType", "cOrderID"})
        EXPECT_TRUE(m.bodyFieldByKey(QLatin1String(key)).reference) << key;

    editHead("cDwCode", QStringLiteral("C003"));
    editHead("iAmount_f", QStringLiteral("100"));
    editBody(1, "iAmt_f", QStringLiteral("100"));

    struct Typed {
        const char* text;
        const char* code;
        const char* name;
        const char* refusal;
    };
    for (const Typed& t : {Typed{"工程服务", "02", "工程服务", nullptr}, Typed{"01", "01", "产品销售", nullptr},
                           Typed{"99", "01", "产品销售", "合同类型[99]不存在！"}, Typed{"", "", "", nullptr}}) {
        SCOPED_TRACE(t.text);
        sink().clear();
        EXPECT_EQ(m.editHead(QStringLiteral("cContractType"), QString::fromUtf8(t.text)), t.refusal == nullptr);
        EXPECT_EQ(sink().prompts().join('|'), t.refusal ? QString::fromUtf8(t.refusal) : QString());
        EXPECT_EQ(w->card()->headText(QStringLiteral("cContractType")), QString::fromUtf8(t.code));
        EXPECT_EQ(w->card()->headText(QStringLiteral("cContractTypeName")), QString::fromUtf8(t.name));
    }

    // The type's button: the types of the side's kinds; code and name.
    refer->choose(QString(), {0});
    referButton("cContractType")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(refer->seen().size(), 1u);
    EXPECT_EQ(refer->last().kind, 91);
    EXPECT_EQ(w->card()->headText(QStringLiteral("cContractType")), QStringLiteral("01"));
    EXPECT_EQ(w->card()->headText(QStringLiteral("cContractTypeName")), QStringLiteral("产品销售"));

    // The contract's button: the one contract of that type and partner.
    refer->choose(QString(), {0});
    referButton("cContractID")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(refer->seen().size(), 2u);
    EXPECT_EQ(refer->last().kind, 94);
    EXPECT_EQ(Column(refer->last().listed, "strContractID"), QStringList{xs + "002"});
    EXPECT_EQ(w->card()->headText(QStringLiteral("cContractID")), xs + "002");

    // The order's button opens the picker of sales orders.
    const OrderPick order = pickOrder(0, QString(), true, QStringLiteral("SO0001"), true);
    EXPECT_EQ(order.filterKey, QStringLiteral("17"));
    EXPECT_EQ(order.pickerKey, QStringLiteral("17"));
    EXPECT_EQ(order.text, QStringLiteral("SO0001"));

    // Saved and shown again: type, name, contract and order stay.
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    const QString link = w->LinkID;
    EXPECT_EQ(stored("cContractType", link), QStringLiteral("01"));
    EXPECT_EQ(stored("cOrderNo", link), QStringLiteral("SO0001"));
    w.reset();
    open(0, link);
    EXPECT_EQ(w->card()->headText(QStringLiteral("cContractType")), QStringLiteral("01"));
    EXPECT_EQ(w->card()->headText(QStringLiteral("cContractTypeName")), QStringLiteral("产品销售"));
    EXPECT_EQ(w->card()->headText(QStringLiteral("cContractID")), xs + "002");
    EXPECT_EQ(w->card()->headText(QStringLiteral("cOrderNo")), QStringLiteral("SO0001"));

    // The payables side's payment card has them in the same places.
    openCard("AP", "49");
    const QStringList apKeys = headKeys();
    EXPECT_EQ(apKeys.mid(apKeys.indexOf("cContractType"), placed.size()), placed) << apKeys.join(',').toStdString();
    EXPECT_TRUE(referButton("cOrderNo"));
}

TEST_F(CloseLrTest, ContractReferencesFilterByTheirOwnTypeAndPartner)
{
    loginSupervisor();
    open(2);
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    const QString xs = QStringLiteral("HT%1-XS-").arg(kYear);
    VoucherModel& m = w->card()->model();
    // The head names another type and partner than the line.
    w->card()->setHeadText(QStringLiteral("cContractType"), QStringLiteral("02"));
    w->card()->setHeadText(QStringLiteral("cDwCode"), QStringLiteral("C001"));
    w->card()->setBodyText(1, QStringLiteral("cConType"), QStringLiteral("01"));
    w->card()->setBodyText(1, QStringLiteral("cCusVen"), QStringLiteral("C003"));

    refer->choose(QString(), {0});
    EXPECT_EQ(m.referBody(1, m.bodyColumn(QStringLiteral("cConID")), QString()), xs + "002");
    EXPECT_EQ(refer->last().kind, 94);
    EXPECT_EQ(Column(refer->last().listed, "strContractID"), QStringList{xs + "002"});
    EXPECT_TRUE(refer->last().filterText.contains(QStringLiteral("strContractType='01'"))) << refer->last().filterText.toStdString();
    EXPECT_TRUE(refer->last().filterText.contains(QStringLiteral("strBisectionUnit='C003'")));

    // The head's reference keeps to the head's type and partner.
    refer->cancel();
    EXPECT_EQ(m.referHead(QStringLiteral("cContractID"), QStringLiteral("typed")), QStringLiteral("typed"));
    EXPECT_TRUE(refer->last().filterText.contains(QStringLiteral("strContractType='02'"))) << refer->last().filterText.toStdString();
    EXPECT_TRUE(refer->last().filterText.contains(QStringLiteral("strBisectionUnit='C001'")));
    EXPECT_FALSE(refer->last().filterText.contains(QStringLiteral("C003")));

    // Without a type or partner every contract of the receivables and sales kinds.
    w->card()->setHeadText(QStringLiteral("cContractType"), QString());
    w->card()->setHeadText(QStringLiteral("cDwCode"), QString());
    refer->cancel();
    m.referHead(QStringLiteral("cContractName"), QString());
    EXPECT_EQ(Column(refer->last().listed, "strContractID"),
              (QStringList{xs + "001", xs + "002", QStringLiteral("HT%1-YS-001").arg(kYear)}));

    // Types of the same kinds; the code is handed back.
    refer->choose(QString(), {1});
    EXPECT_EQ(m.referHead(QStringLiteral("cContractType"), QString()), QStringLiteral("02"));
    EXPECT_EQ(refer->last().kind, 91);
    EXPECT_EQ(Column(refer->last().listed, "cTypeCode"), (QStringList{"01", "02"}));
    EXPECT_EQ(refer->seen().size(), 4u);
}

// A line's contract type comes through its reference (F4 in the cell) or
// typed as code or name, with its name beside it; the line's contract
// reference then lists the contracts of that type and the line's partner,
// and the bill keeps both. The type's code holds an apostrophe: it reaches
// the lists and the tables as a value.
TEST_F(CloseLrTest, LineContractTypeNarrowsTheLinesContractReference)
{
    loginSupervisor();
    const QString odd = QStringLiteral("0'5");
    const QString oddName = QStringLiteral("维保'服务");
    const QString oddContract = QStringLiteral("HT%1-WB-001").arg(kYear);
    db().exec(QStringLiteral("INSERT INTO cm_type (cTypeCode, cTypeName, cCharacter) VALUES (?, ?, ?)"),
              {odd, oddName, QStringLiteral("应收类合同")});
    db().exec(QStringLiteral("INSERT INTO arap_Contract (strContractID, strContractName, strContractKind, strContractType, "
                             "strBisectionUnit, cCharacter, dSignDate, bClosed) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
              {oddContract, QStringLiteral("设备维保合同"), QStringLiteral("应收类合同"), odd, QStringLiteral("C003"),
               QStringLiteral("应收类合同"), QDate(kYear, 3, 5).toString(Qt::ISODate)});
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;

    open(2);
    VoucherModel& m = w->card()->model();
    const int type = m.bodyColumn(QStringLiteral("cConType"));
    ASSERT_GE(type, 0);
    EXPECT_EQ(m.bodyColumn(QStringLiteral("cContractTypeName")), type + 1);
    EXPECT_EQ(m.bodyColumn(QStringLiteral("cConID")), type + 2);
    editHead("cDwCode", QStringLiteral("C001"));
    editHead("iAmount_f", QStringLiteral("100"));
    editBody(1, "iAmt_f", QStringLiteral("100"));
    editBody(1, "cCusVen", QStringLiteral("C003"));

    // Typed: a code or a name gives code and name; an unknown type is refused.
    struct Typed {
        const char* text;
        const char* code;
        const char* name;
        const char* refusal;
    };
    for (const Typed& t : {Typed{"产品销售", "01", "产品销售", nullptr}, Typed{"02", "02", "工程服务", nullptr},
                           Typed{"99", "02", "工程服务", "合同类型[99]不存在！"}, Typed{"", "", "", nullptr}}) {
        SCOPED_TRACE(t.text);
        sink().clear();
        EXPECT_EQ(m.editBody(1, type, QString::fromUtf8(t.text)), t.refusal == nullptr);
        EXPECT_EQ(sink().prompts().join('|'), t.refusal ? QString::fromUtf8(t.refusal) : QString());
        EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cConType")), QString::fromUtf8(t.code));
        EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cContractTypeName")), QString::fromUtf8(t.name));
    }

    // F4 in the type cell: the types of the side's kinds; the chosen one
    // fills the code and its name.
    QTableView* grid = w->card()->grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, type));
    refer->choose(QStringLiteral("维保"), {0});
    QTest::keyClick(grid, Qt::Key_F4);
    ASSERT_EQ(refer->seen().size(), 1u);
    EXPECT_EQ(refer->last().kind, 91);
    QStringList types = Column(refer->last().listed, "cTypeCode");
    types.sort();  // the databases order the apostrophe apart
    EXPECT_EQ(types, (QStringList{odd, "01", "02"}));
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cConType")), odd);
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cContractTypeName")), oddName);

    // F4 in the contract cell: only the contract of the line's type and
    // partner (the head names another partner).
    grid->setCurrentIndex(grid->model()->index(0, type + 2));
    refer->choose(QString(), {0});
    QTest::keyClick(grid, Qt::Key_F4);
    ASSERT_EQ(refer->seen().size(), 2u);
    EXPECT_EQ(refer->last().kind, 94);
    EXPECT_EQ(Column(refer->last().listed, "strContractID"), QStringList{oddContract});
    EXPECT_TRUE(refer->last().filterText.contains(QStringLiteral("strBisectionUnit='C003'"))) << refer->last().filterText.toStdString();
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cConID")), oddContract);

    // Saved and shown again: the type, its name and the contract stay.
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    const QString link = w->LinkID;
    const RecordSet line =
        db().query(QStringLiteral("SELECT cConType, cConID FROM Ap_CloseBills WHERE iID = ?"), {link.toLongLong()});
    ASSERT_EQ(line.recordCount(), 1);
    EXPECT_EQ(line.at(0, QStringLiteral("cConType")).toString(), odd);
    EXPECT_EQ(line.at(0, QStringLiteral("cConID")).toString(), oddContract);
    w.reset();
    open(0, link);
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cConType")), odd);
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cContractTypeName")), oddName);

    // The payment card of the payables side has the two columns as well.
    w.reset();
    loginSupervisor(QStringLiteral("AP"));
    open(2);
    const int apType = w->card()->model().bodyColumn(QStringLiteral("cConType"));
    ASSERT_GE(apType, 0);
    EXPECT_EQ(w->card()->model().bodyColumn(QStringLiteral("cContractTypeName")), apType + 1);
    EXPECT_EQ(w->card()->model().bodyColumn(QStringLiteral("cConID")), apType + 2);
}

}  // namespace
}  // namespace arap::test::closelr
