#pragma once
// The receipt and payment card on the demo company, opened as a clerk opens
// it, with the clicks, edits and checks the card's tests share.
#include "platform/db/Db.h"
#include "platform/ui/ctlVoucher.h"
#include "settlements/windows/frmCloseLr.h"
#include "platform/suite/SysInfo.h"
#include "platform/docsvc/PartnerCredit.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"
#include "support/PdfTools.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QToolBar>
#include <QDir>
#include <gtest/gtest.h>

// Names of their own, apart from the other cards' tests of the program.
namespace arap::test::closelr {

inline const QString kCancelQuestion = QStringLiteral("是否放弃该单据的录入？");
inline const QString kDeleteQuestion = QStringLiteral("单据删除后不能恢复，是否继续？");
inline const QString kUnloadQuestion = QStringLiteral("保存单据修改吗？");
inline const QString kGone = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");

class CloseLrTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
    }
    void TearDown() override
    {
        if (w) {
            w->iVoucherState = 0;  // no question at teardown
            w->close();
            w.reset();
        }
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    frmCloseLr& open(int state, const QString& link = QString(), const QString& type = QString())
    {
        w = std::make_unique<frmCloseLr>();
        const bool ap = g.sysId == QLatin1String("AP");
        w->cVouchType = type.isEmpty() ? (ap ? QStringLiteral("49") : QStringLiteral("48")) : type;
        w->sCardNum = g.sysId + (w->cVouchType == QLatin1String("48") ? QStringLiteral("_R") : QStringLiteral("_P"));
        w->iVoucherState = state;
        w->LinkID = link;
        w->Start();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    QAction* button(const char* key) { return w->button(QLatin1String(key)); }
    void click(const char* key)
    {
        QAction* a = button(key);
        ASSERT_TRUE(a) << key;
        ASSERT_TRUE(a->isEnabled()) << key;
        a->trigger();
        QApplication::processEvents();
    }
    void editHead(const char* key, const QString& text)
    {
        QString refusal;
        EXPECT_TRUE(w->card()->model().editHead(QLatin1String(key), text, &refusal)) << key << ": " << refusal.toStdString();
    }
    void editBody(int line, const char* key, const QString& text)
    {
        const int column = w->card()->model().bodyColumn(QLatin1String(key));
        ASSERT_GE(column, 0) << key;
        QString refusal;
        EXPECT_TRUE(w->card()->model().editBody(line, column, text, &refusal)) << key << ": " << refusal.toStdString();
    }
    // Enters a bill of two lines on the open card (or a new one) and saves.
    QString enterBill(const QString& partner, const QString& first, const QString& second, const QString& contract = QString())
    {
        if (!w) open(2);
        else if (w->iVoucherState != 2) click("Add");
        EXPECT_EQ(w->iVoucherState, 2) << sink().prompts().join('|').toStdString();
        editHead("cDwCode", partner);
        if (!contract.isEmpty()) editHead("cContractID", contract);
        const QString total = (Money::parse(first).value_or(Money()) + Money::parse(second).value_or(Money())).toString();
        editHead("iAmount_f", total);
        editBody(1, "iAmt_f", first);
        click("AddLine");
        editBody(2, "cType", g.sysId == QLatin1String("AP") ? QStringLiteral("预付款") : QStringLiteral("预收款"));
        EXPECT_EQ(w->card()->bodyText(2, QStringLiteral("iAmt_f")), Money::parse(second)->toString()) << "the rest of the head";
        if (m_editShots++ == 0) screenshot(g.sysId == QLatin1String("AP") ? "payment-card-edit.png" : "receipt-card-edit.png");
        click("Save");
        EXPECT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
        return w->LinkID;
    }
    QString stored(const char* column, const QString& id)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Ap_CloseBill WHERE iID = ?").arg(QLatin1String(column)), {id.toLongLong()})
            .toString();
    }
    int bills() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_CloseBill")).toInt(); }
    // An unaudited document of the side that gives the partner a due amount.
    void addDue(const QString& side, const QString& partner, const QString& link, const QDate& date, qint64 whole)
    {
        const bool ar = side == QLatin1String("AR");
        const Money amount = Money::fromWhole(whole);
        db().insertRow(QStringLiteral("Ap_Vouch"), {{QStringLiteral("cLink"), link},
                                                    {QStringLiteral("cFlag"), side},
                                                    {QStringLiteral("cVouchType"), ar ? "R0" : "P0"},
                                                    {QStringLiteral("cVouchID"), link + QStringLiteral("-1")},
                                                    {QStringLiteral("dVouchDate"), date},
                                                    {QStringLiteral("cDwCode"), partner},
                                                    {QStringLiteral("cexch_name"), QStringLiteral("人民币")},
                                                    {QStringLiteral("iExchRate"), 1.0},
                                                    {QStringLiteral("iAmount"), amount},
                                                    {QStringLiteral("iAmount_f"), amount},
                                                    {QStringLiteral("iRAmount"), amount},
                                                    {QStringLiteral("iRAmount_f"), amount},
                                                    {QStringLiteral("bd_c"), ar ? 1 : 0}});
    }
    // A new bill of the side, logged in afresh, with its partner typed, who
    // owes what a document of the side's own makes; that due amount.
    Money newBillWithDue(const char* side, const QString& link)
    {
        loginSupervisor(QLatin1String(side));
        const bool ar = QLatin1String(side) == QLatin1String("AR");
        const QString partner = ar ? QStringLiteral("C001") : QStringLiteral("V001");
        addDue(QLatin1String(side), partner, link + QLatin1String(side), g.gSysInfo->LoginDate(), 4321);
        w.reset();
        open(2);
        const Session& session = w->service().session();
        const Money due = ar ? GetArDueAmount(session, partner) : GetApDueAmount(session, partner);
        EXPECT_GT(due, Money());
        EXPECT_TRUE(typeHead("cDwCode", partner));
        return due;
    }
    // The reference button of a head field; null when the field shows none.
    QAction* referButton(const char* key)
    {
        QWidget* editor = w->card()->headEditor(QLatin1String(key));
        return editor ? editor->findChild<QAction*>(QStringLiteral("refer_") + QLatin1String(key)) : nullptr;
    }
    bool redTitle() { return w->titleLabel()->property("red").toBool(); }
    // A picture for the documentation, taken only when asked for.
    void screenshot(const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        w->resize(1320, 720);
        // Editors of a template replaced go as the event loop would take them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QLatin1String(name))));
    }

    // The tool bar as shown: button keys, "|" for a separator.
    QStringList shownBar()
    {
        QStringList keys;
        for (QAction* a : w->toolBar()->actions())
            if (a->isVisible()) keys << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        return keys;
    }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w.get(), &e);
        QApplication::processEvents();
    }
    // The head edit as typed, with its refusal.
    bool typeHead(const char* key, const QString& text)
    {
        QString refusal;
        return w->card()->model().editHead(QLatin1String(key), text, &refusal);
    }
    int asked(const QString& prompt)
    {
        int n = 0;
        for (const ShownMessage& m : sink().shown()) n += m.prompt == prompt ? 1 : 0;
        return n;
    }
    // Prints to a PDF through the print dialog the print opens; its text.
    QString printedText(const std::function<void()>& print)
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
        test::ModalScript modal;
        modal.expectPrintToPdf(pdf);
        print();
        QApplication::processEvents();
        modal.verifyPlanUsed();
        return test::pdfText(pdf);
    }

    std::unique_ptr<frmCloseLr> w;
    std::shared_ptr<ScriptedModal> m_modals;
    int m_editShots = 0;
};

}  // namespace arap::test::closelr
