// Typing into a card from the keyboard, on the demo company: each card
// opened for a new document as its command opens it, the head filled, then
// a line typed with Tab and Enter as an accountant types it, and every
// cell of the line checked. The daily cards and their opening cards take
// the same keys into the same cells.
#include "arap-desk/ModuleWindows.h"
#include "notes/windows/frmPJadd.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/MessageBox.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QDir>
#include <QTest>

namespace arap::test {
namespace {

using Cells = QList<std::pair<const char*, const char*>>;

struct TypedCard {
    const char* label;
    const char* side;
    const char* window;
    QVariantMap members;
    Cells head;         // entered first, as typed into the head
    const char* keys;   // typed into the first line: '\t' Tab, '\n' Enter
    Cells cells;        // the line's cells afterwards (every other one empty)
    Cells headAfter = {};  // entered into the head once the line is typed
};

QVariantMap adding(std::initializer_list<std::pair<const char*, QVariant>> members)
{
    QVariantMap m{{QStringLiteral("iVoucherState"), 2}, {QStringLiteral("bDir"), true}};
    for (const auto& [k, v] : members) m.insert(QLatin1String(k), v);
    return m;
}

// The sales invoice line the keys give: P001, 2 at 1,000.00 and 13 %.
const Cells kSalesLine{{"cInvCode", "P001"},    {"cInvName", "三相异步电动机"}, {"iQuantity", "2"},
                       {"iUnitPrice", "1000"},  {"iTaxUnitPrice", "1130"},     {"iMoney", "2000"},
                       {"iTaxRate", "13"},      {"iTax", "260"},               {"iSum", "2260"},
                       {"iNatUnitPrice", "1000"}, {"iNatMoney", "2000"},       {"iNatTax", "260"},
                       {"iNatSum", "2260"}};

// The purchase line: R001, 10 at 4.80 and the special kind's 17 %.
const Cells kPurchaseLine{{"cInvCode", "R001"}, {"cInvName", "冷轧钢板"}, {"iPBVQuantity", "10"},
                          {"iOriCost", "4.8"},   {"iOriMoney", "48"},     {"iTaxRate", "17"},
                          {"iOriTaxPrice", "8.16"}, {"iOriSum", "56.16"},  {"iCost", "4.8"},
                          {"iMoney", "48"},      {"iTaxPrice", "8.16"},   {"iSum", "56.16"}};

// The receipt line: C001's receivable of 500.00, its department and person.
const Cells kReceiptLine{{"cType", "应收款"}, {"cCusVen", "C001"},      {"cCusAbbName", "东方机电"}, {"iAmt_f", "500"},
                         {"iAmt", "500"},    {"cDepName", "销售一部"}, {"cPersonName", "刘洋"}};

const std::vector<TypedCard>& cards()
{
    static const std::vector<TypedCard> rows = {
        {"专用发票", "AR", "frmBill",
         adding({{"cVouchType", "26"}, {"sCardNum", "07"}, {"VoucherType", 0}}),
         {{"cCusCode", "C001"}, {"iTaxRate", "13"}}, "P001\t\t2\t1000\t", kSalesLine},
        {"期初专用发票", "AR", "frmQcBill",
         adding({{"cVouchType", "26"}, {"sCardNum", "BS02"}, {"VoucherType", 0}}),
         {{"cCusCode", "C001"}, {"iTaxRate", "13"}}, "P001\t\t2\t1000\t", kSalesLine},
        {"专用发票 by Enter", "AR", "frmBill",
         adding({{"cVouchType", "26"}, {"sCardNum", "07"}, {"VoucherType", 0}}),
         {{"cCusCode", "C001"}, {"iTaxRate", "13"}}, "P001\n2\n1000\n", kSalesLine},
        {"期初专用发票 by Enter", "AR", "frmQcBill",
         adding({{"cVouchType", "26"}, {"sCardNum", "BS02"}, {"VoucherType", 0}}),
         {{"cCusCode", "C001"}, {"iTaxRate", "13"}}, "P001\n2\n1000\n", kSalesLine},
        // The head's rate typed only after the line: the line takes it.
        {"专用发票, the head's rate last", "AR", "frmBill",
         adding({{"cVouchType", "26"}, {"sCardNum", "07"}, {"VoucherType", 0}}),
         {{"cCusCode", "C001"}}, "P001\t\t2\t1000\t", kSalesLine, {{"iTaxRate", "13"}}},
        {"期初专用发票, the head's rate last", "AR", "frmQcBill",
         adding({{"cVouchType", "26"}, {"sCardNum", "BS02"}, {"VoucherType", 0}}),
         {{"cCusCode", "C001"}}, "P001\t\t2\t1000\t", kSalesLine, {{"iTaxRate", "13"}}},
        {"采购专用发票", "AP", "frmBillPur",
         adding({{"cVouchType", "01"}, {"sCardNum", "25"}, {"sBillType", "appurz"}, {"bPositive", true}}),
         {{"cVenCode", "V001"}}, "R001\t\t10\t4.8\t", kPurchaseLine},
        {"其他应收单", "AR", "frmVouchLr", adding({{"cVouchType", "R0"}, {"sCardNum", "AR04"}}),
         {{"cDwCode", "C001"}, {"iAmount_f", "300"}}, "\t\tfee\t\t\t300\t",
         {{"cDirection", "贷"}, {"cDigest", "fee"}, {"cExch_Name", "人民币"}, {"iExchRate", "1"}, {"iAmount_f", "300"},
          {"iAmount", "300"}, {"cDeptCode", "0301"}, {"cPerson", "004"}}},
        {"期初其他应收单", "AR", "frmQcVouch", adding({{"cVouchType", "R0"}, {"sCardNum", "AR04"}}),
         {{"cDwCode", "C001"}, {"iAmount_f", "300"}}, "\t\tfee\t\t\t300\t",
         {{"cDirection", "贷"}, {"cDigest", "fee"}, {"cExch_Name", "人民币"}, {"iExchRate", "1"}, {"iAmount_f", "300"},
          {"iAmount", "300"}, {"cDeptCode", "0301"}, {"cPerson", "004"}}},
        {"收款单", "AR", "frmCloseLr", adding({{"cVouchType", "48"}, {"sCardNum", "AR_R"}}),
         {{"cDwCode", "C001"}}, "\tC001\t\t500\t", kReceiptLine},
        {"期初收款单", "AR", "frmQcClose", adding({{"cVouchType", "48"}, {"sCardNum", "AR_R"}}),
         {{"cDwCode", "C001"}}, "\tC001\t\t500\t", kReceiptLine},
    };
    return rows;
}

// A card of head fields only: the keys typed from where the card puts the
// keyboard when it opens.
struct TypedHead {
    const char* label;
    const char* side;
    const char* window;  // a card opened by its name; "" the note entry window
    QVariantMap members;
    const char* start;   // the field the keyboard starts in
    const char* keys;    // '\t' Tab, '\n' Enter, '\v' Down
    Cells fields;        // the fields afterwards (every other one as before)
};

// The note received from C001 for 5,000.00 at 3 %, and the same note
// issued to V001. The entry window normalises dates and amounts as it
// leaves them and names the unit; the person brings the department.
const Cells kNoteEntryAr{{"Edit1", "2025/03/01"}, {"Edit2", "N001"},        {"Edit3", "上海东方机电设备有限公司"},
                         {"Edit6", "5,000.00"},   {"Edit7", "3"},           {"Edit8", "2025/02/01"},
                         {"Edit9", "2025/08/01"}, {"Edit10", "销售一部"},    {"Edit11", "004"},
                         {"edtDigest", "note"}};
const Cells kNoteEntryAp{{"Edit2", "N002"},        {"Edit3", "上海宝联钢材贸易有限公司"},      {"Edit6", "5,000.00"},
                         {"Edit7", "3"},           {"Edit8", "2025/02/01"},  {"Edit9", "2025/08/01"},
                         {"Edit10", "销售一部"},    {"Edit11", "004"},         {"edtDigest", "note"}};

const std::vector<TypedHead>& heads()
{
    static const std::vector<TypedHead> rows = {
        {"应收票据 by Enter", "AR", "", {}, "Edit1",
         "2025-03-01\n\n\nN001\nC001\n\n\n\n5000\n3\n2025-02-01\n2025-08-01\n\n004\nnote\n", kNoteEntryAr},
        {"应收票据 by Tab", "AR", "", {}, "Edit1",
         "2025-03-01\t\t\tN001\tC001\t\t\t\t5000\t3\t2025-02-01\t2025-08-01\t\t004\tnote\t", kNoteEntryAr},
        {"应付票据 by Enter", "AP", "", {}, "Combo3",
         "\n\nN002\nV001\n\n5000\n3\n2025-02-01\n2025-08-01\n\n004\nnote\n", kNoteEntryAp},
        {"期初应收票据", "AR", "frmQcNote", adding({{"cVouchType", "51"}, {"sCardNum", "AR03"}}), "cVouchID",
         "N003\t2024-11-01\t2024-11-05\t2025-05-01\tC001\t\t5000\t3\t\t0301\t004\t\t\t\tnote\t",
         {{"cVouchID", "N003"},       {"dSignDate", "2024-11-01"}, {"dReceiptDate", "2024-11-05"},
          {"dExpireDate", "2025-05-01"}, {"cDwCode", "C001"},       {"cCusName", "上海东方机电设备有限公司"},
          {"iAmount", "5000"},          {"iRate", "3"},             {"cDeptCode", "0301"},
          {"cDepName", "销售一部"},      {"cPerson", "004"},         {"cPersonName", "刘洋"},
          {"cDigest", "note"}}},
    };
    return rows;
}

// A cell as compared: numbers as numbers, whatever their decimals.
QString cellValue(const QString& text)
{
    const QString t = text.trimmed();
    if (const std::optional<double> n = readNumber(QString(t).remove(u','))) return QString::number(*n, 'f', 4);
    return t;
}

class CardTypingTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterModuleWindows(*g.gWindows);
        modals = std::make_shared<ScriptedModal>();
        g.modalRunner = modals;
    }
    void TearDown() override
    {
        closeCards();
        DemoSessionFixture::TearDown();
    }
    // Each card gives up its entry (放弃, answered yes) and closes.
    void closeCards()
    {
        for (QWidget* w : Forms()) {
            for (QAction* a : w->findChildren<QAction*>()) {
                if (a->objectName().compare(QLatin1String("Cancel"), Qt::CaseInsensitive) != 0 || !a->isEnabled()) continue;
                sink().expect(QStringLiteral("放弃"), mb::IdYes);
                a->trigger();
                break;
            }
            UnloadForm(w);
        }
        QApplication::processEvents();
    }

    // The card opened for a new document; its card control.
    ctlVoucher* open(const TypedCard& c)
    {
        loginSupervisor(QLatin1String(c.side));
        WindowRequest r;
        r.name = QLatin1String(c.window);
        r.members = c.members;
        EXPECT_EQ(OpenWindow(r), 1) << sink().prompts().join(u'|').toStdString();
        QWidget* w = FindForm(r.name);
        if (!w) return nullptr;
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w->findChild<ctlVoucher*>();
    }

    // Types the keys where the keyboard is.
    static void type(const char* keys)
    {
        for (const QChar ch : QString::fromUtf8(keys)) {
            QWidget* at = QApplication::focusWidget();
            ASSERT_TRUE(at);
            if (ch == u'\t') QTest::keyClick(at, Qt::Key_Tab);
            else if (ch == u'\n') QTest::keyClick(at, Qt::Key_Return);
            else if (ch == u'\v') QTest::keyClick(at, Qt::Key_Down);
            else QTest::keyClick(at, ch.toLatin1());
            QApplication::processEvents();
        }
    }

    std::shared_ptr<ScriptedModal> modals;
};

TEST_F(CardTypingTest, TheSameKeysInTheFirstLineGiveTheSameCellsOnEveryCard)
{
    for (const TypedCard& c : cards()) {
        SCOPED_TRACE(c.label);
        ctlVoucher* card = open(c);
        ASSERT_TRUE(card);
        for (const auto& [key, value] : c.head) {
            QString refusal;
            EXPECT_TRUE(card->model().editHead(QLatin1String(key), QString::fromUtf8(value), &refusal))
                << key << ": " << refusal.toStdString();
        }
        // A new line as Ctrl+I gives it: the keyboard goes with it.
        if (card->rowCount() == 0) {
            QTest::keyClick(card->window(), Qt::Key_I, Qt::ControlModifier);
            QApplication::processEvents();
        } else {
            // A card that starts with a line: the cursor put into it.
            card->grid()->setFocus();
            card->setCurrentLine(1);
            card->grid()->setCurrentIndex(card->grid()->model()->index(0, 0));
        }
        if (card->rowCount() == 0) {
            // A card without the line keys: Enter in the last head field
            // goes on to a first line.
            QWidget* last = nullptr;
            for (const VoucherField& f : card->model().headFields())
                if (card->model().canEdit(f) && card->headEditor(f.key)) last = card->headEditor(f.key);
            ASSERT_TRUE(last);
            last->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
        }
        ASSERT_EQ(card->rowCount(), 1);
        type(c.keys);
        EXPECT_EQ(card->refusedKeys(), 0);
        for (const auto& [key, value] : c.headAfter) {
            // Before the head has a rate the line claims none.
            EXPECT_EQ(card->bodyText(1, QStringLiteral("iTaxRate")).trimmed(), QString());
            QString refusal;
            EXPECT_TRUE(card->model().editHead(QLatin1String(key), QString::fromUtf8(value), &refusal))
                << key << ": " << refusal.toStdString();
        }
        QStringList want, got;
        for (const VoucherField& f : card->model().bodyFields()) {
            QString expected;
            for (const auto& [key, value] : c.cells)
                if (f.key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) expected = QString::fromUtf8(value);
            want << f.key + u'=' + cellValue(expected);
            got << f.key + u'=' + cellValue(card->bodyText(1, f.key));
        }
        EXPECT_EQ(got.join(u'\n').toStdString(), want.join(u'\n').toStdString());
        EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(u'|').toStdString();
        if (qEnvironmentVariableIsSet("ARAP_SCREENSHOTS")) {
            QWidget* w = card->window();
            w->setWindowState(Qt::WindowNoState);
            w->resize(1280, 800);
            QApplication::processEvents();
            w->grab().save(QDir(qEnvironmentVariable("ARAP_SCREENSHOTS"))
                               .filePath(QStringLiteral("typed-line-%1.png").arg(QLatin1String(c.window))));
        }
        closeCards();
        sink().clear();
    }
}

TEST_F(CardTypingTest, TheSameKeysInTheHeadGiveTheSameFieldsOnEveryNoteCard)
{
    for (const TypedHead& c : heads()) {
        SCOPED_TRACE(c.label);
        loginSupervisor(QLatin1String(c.side));
        std::unique_ptr<frmPJadd> entry;
        ctlVoucher* card = nullptr;
        QWidget* window = nullptr;
        if (*c.window == 0) {
            entry = std::make_unique<frmPJadd>();
            entry->setWindowTitle(kNoteAddCaption);
            entry->Start();
            window = entry.get();
            window->show();
        } else {
            card = open({c.label, c.side, c.window, c.members, {}, "", {}});
            ASSERT_TRUE(card);
            window = card->window();
        }
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QApplication::processEvents();
        // The fields by name: the card's head keys, the window's boxes.
        const auto fields = [&] {
            QMap<QString, QString> out;
            if (card) {
                for (const VoucherField& f : card->model().headFields()) out.insert(f.key, card->headText(f.key));
            } else {
                for (const QLineEdit* e : window->findChildren<QLineEdit*>())
                    if (!e->objectName().isEmpty()) out.insert(e->objectName(), e->text());
                for (const QComboBox* b : window->findChildren<QComboBox*>()) out.insert(b->objectName(), b->currentText());
            }
            return out;
        };
        const auto at = [&]() -> QString {
            QWidget* w = QApplication::focusWidget();
            if (card) {
                for (const VoucherField& f : card->model().headFields()) {
                    QWidget* e = card->headEditor(f.key);
                    if (e && (e == w || e->isAncestorOf(w))) return f.key;
                }
            }
            while (w && w->objectName().isEmpty()) w = w->parentWidget();
            return w ? w->objectName() : QString();
        };
        EXPECT_EQ(at().toStdString(), c.start);
        QMap<QString, QString> want = fields();
        for (const auto& [key, value] : c.fields) want.insert(QLatin1String(key), QString::fromUtf8(value));
        type(c.keys);
        if (card) EXPECT_EQ(card->refusedKeys(), 0);
        const QMap<QString, QString> got = fields();
        QStringList wanted, shown;
        // The card's numbers as numbers; the window's boxes as shown.
        const auto norm = [&](const QString& v) { return card ? cellValue(v) : v.trimmed(); };
        for (auto it = want.cbegin(); it != want.cend(); ++it) {
            wanted << it.key() + u'=' + norm(it.value());
            shown << it.key() + u'=' + norm(got.value(it.key()));
        }
        EXPECT_EQ(shown.join(u'\n').toStdString(), wanted.join(u'\n').toStdString());
        EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(u'|').toStdString();
        if (qEnvironmentVariableIsSet("ARAP_SCREENSHOTS")) {
            if (card) {
                window->setWindowState(Qt::WindowNoState);
                window->resize(1280, 800);
            }
            QApplication::processEvents();
            window->grab().save(QDir(qEnvironmentVariable("ARAP_SCREENSHOTS"))
                                    .filePath(QStringLiteral("typed-head-%1-%2.png")
                                                  .arg(QLatin1String(*c.window ? c.window : "frmPJadd"), QLatin1String(c.side))));
        }
        if (entry) entry->reject();
        closeCards();
        sink().clear();
    }
}

}  // namespace
}  // namespace arap::test
