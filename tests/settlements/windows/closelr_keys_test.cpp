// The receipt and payment card worked by the keyboard alone.
#include "CloseLrFixture.h"
#include "shell/MessageBox.h"
#include "support/ScriptedRefer.h"

#include <QTest>
#include <gtest/gtest.h>

namespace arap::test::closelr {
namespace {

// The keyboard alone, as a clerk works: F5, the head field by field with
// Enter, the lines, F6, Ctrl + P, Page Up/Down, F8 with Ctrl + I and
// Ctrl + D. The offscreen platform hands the activation back to no window
// when the load's wait window closes; the walk gives it back to the card,
// as the window manager does.
class CloseLrKeysTest : public CloseLrTest {
protected:
    void activate()
    {
        if (QApplication::activeWindow() != w.get()) {
            w->activateWindow();
            QApplication::setActiveWindow(w.get());
            QApplication::processEvents();
        }
    }
    QWidget* focused()
    {
        activate();
        QWidget* f = QApplication::focusWidget();
        return f ? f : w.get();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(focused(), Qt::Key(k), mods);
        QApplication::processEvents();
    }
    // Characters as the keyboard (or its input method) gives them.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* f = focused();
            if (c.unicode() < 128) {
                QTest::keyClick(f, c.toLatin1());
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(f, &press);
                QApplication::sendEvent(f, &release);
            }
        }
        QApplication::processEvents();
    }
    QString focusName() { return focused()->objectName(); }
    // Enter along the line until the cell ("line:key") is current.
    bool enterToCell(const QString& target)
    {
        const QString line = target.section(u':', 0, 0) + u':';
        while (cell() != target && cell().startsWith(line)) key(Qt::Key_Return);
        return cell() == target;
    }
    void fillCell(const QString& target, const QString& text)
    {
        ASSERT_TRUE(enterToCell(target)) << target.toStdString() << " (at " << cell().toStdString() << ")";
        type(text);
        key(Qt::Key_Return);
    }
    // Enter until the head field has the focus.
    bool enterTo(const char* field)
    {
        for (int i = 0; i < 30 && focusName() != QLatin1String(field); ++i) key(Qt::Key_Return);
        return focusName() == QLatin1String(field);
    }
    void fill(const char* field, const QString& text)
    {
        ASSERT_TRUE(enterTo(field)) << field << " (at " << focusName().toStdString() << ")";
        type(text);
        key(Qt::Key_Return);
    }
    // The grid's current cell as "line:key".
    QString cell()
    {
        const QModelIndex i = w->card()->grid()->currentIndex();
        return QStringLiteral("%1:%2").arg(i.row() + 1).arg(w->card()->model().bodyField(i.column()).key);
    }
    void where(const char* step)
    {
        qWarning("%s: state %d link %s focus %s cell %s", step, w->iVoucherState, qPrintable(w->LinkID), qPrintable(focusName()),
                 qPrintable(cell()));
    }
    void shot(const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QLatin1String(name))));
    }
};

TEST_F(CloseLrKeysTest, AReceiptAndAPaymentByTheKeyboardAlone)
{
    loginSupervisor();
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    open(0);
    w->resize(1320, 720);

    // A receipt: the head by Enter, the line's contract type and (F4) its
    // contract, a line added and taken away again, saved with F6.
    key(Qt::Key_F5);
    ASSERT_EQ(w->iVoucherState, 2);
    fill("cDwCode", QStringLiteral("C001"));
    EXPECT_EQ(w->card()->headText("cCusAbbName"), QStringLiteral("东方机电"));
    fill("cSSName", QStringLiteral("转账支票"));
    fill("iAmount_f", QStringLiteral("300"));
    fill("cNoteNo", QStringLiteral("ZP-1"));
    fill("cDigest", QStringLiteral("键盘录入"));
    EXPECT_EQ(cell(), QStringLiteral("1:cType")) << "past the head the first line";
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cCusVen")), QStringLiteral("C001"));
    fillCell(QStringLiteral("1:iAmt_f"), QStringLiteral("300"));
    fillCell(QStringLiteral("1:cConType"), QStringLiteral("01"));
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cContractTypeName")), QStringLiteral("产品销售"));
    EXPECT_EQ(cell(), QStringLiteral("1:cConID")) << "the name is not typed";
    refer->choose(QString(), {0});
    key(Qt::Key_F4);
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cConID")), QStringLiteral("HT%1-XS-001").arg(kYear));
    key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 2);
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 1);
    shot("receipt-card-keys-1-entry.png");
    key(Qt::Key_F6);
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    const QString first = w->LinkID;
    const QString number = w->card()->headText("cVouchID");
    shot("receipt-card-keys-2-saved.png");

    // Ctrl + P prints the shown bill.
    const QString printed = printedText([&] { key(Qt::Key_P, Qt::ControlModifier); });
    EXPECT_TRUE(printed.contains(number)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("东方机电"))) << printed.toStdString();

    // A second receipt with the cheque number of the first: asked, kept.
    key(Qt::Key_F5);
    fill("cDwCode", QStringLiteral("C002"));
    fill("cSSName", QStringLiteral("转账支票"));
    fill("iAmount_f", QStringLiteral("50"));
    sink().expect(QStringLiteral("结算方式为[转账支票]的票据号[ZP-1]重复，是否继续？"), mb::IdYes);
    fill("cNoteNo", QStringLiteral("ZP-1"));
    EXPECT_EQ(w->card()->headText("cNoteNo"), QStringLiteral("ZP-1"));
    ASSERT_TRUE(enterTo("cDigest"));
    key(Qt::Key_Return);
    fillCell(QStringLiteral("1:iAmt_f"), QStringLiteral("50"));
    key(Qt::Key_F6);
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    const QString second = w->LinkID;
    EXPECT_NE(second, first);

    // The pages from the card, where the focus stayed; then F8 with a line
    // added and deleted, and F6.
    EXPECT_TRUE(w->card()->isAncestorOf(focused()) || focused() == w->card()) << focusName().toStdString();
    key(Qt::Key_PageUp, Qt::AltModifier);
    EXPECT_EQ(w->LinkID, first);
    key(Qt::Key_PageDown);
    EXPECT_EQ(w->LinkID, second);
    key(Qt::Key_PageUp);
    EXPECT_EQ(w->LinkID, first);
    key(Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(w->LinkID, second);
    key(Qt::Key_F8);
    ASSERT_EQ(w->iVoucherState, 1);
    key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 2);
    shot("receipt-card-keys-3-modify.png");
    key(Qt::Key_D, Qt::ControlModifier);
    key(Qt::Key_F6);
    EXPECT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(w->card()->rowCount(), 1);

    // A payment on the payables side, its line's contract type typed by name.
    w.reset();
    loginSupervisor(QStringLiteral("AP"));
    open(0);
    w->resize(1320, 720);
    key(Qt::Key_F5);
    ASSERT_EQ(w->iVoucherState, 2);
    fill("cDwCode", QStringLiteral("V001"));
    fill("cSSName", QStringLiteral("现金支票"));
    fill("iAmount_f", QStringLiteral("120"));
    fill("cDigest", QStringLiteral("键盘付款"));
    fillCell(QStringLiteral("1:iAmt_f"), QStringLiteral("120"));
    fillCell(QStringLiteral("1:cConType"), QStringLiteral("原料采购"));
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cConType")), QStringLiteral("03"));
    shot("receipt-card-keys-4-payment-entry.png");
    key(Qt::Key_F6);
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cContractTypeName")), QStringLiteral("原料采购"));
    shot("receipt-card-keys-5-payment-saved.png");
}

}  // namespace
}  // namespace arap::test::closelr
