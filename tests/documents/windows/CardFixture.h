#pragma once
// The other-document card opened on the demo company as the supervisor,
// with the clicks and edits a clerk makes on it, and a sales invoice saved
// on its card.
#include "documents/windows/frmBill.h"
#include "documents/windows/frmVouchLr.h"
#include "platform/db/Db.h"
#include "platform/ui/ctlVoucher.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace arap::test {

// A click on a card's tool-bar button, which must be there and enabled.
inline void clickEnabled(QAction* a, const char* key)
{
    ASSERT_TRUE(a) << key;
    ASSERT_TRUE(a->isEnabled()) << key;
    a->trigger();
    QApplication::processEvents();
}
// A head field or body cell typed on the card; the head is expected taken.
inline bool editCardHead(ctlVoucher& card, const char* key, const QString& text)
{
    QString refusal;
    const bool ok = card.model().editHead(QLatin1String(key), text, &refusal);
    EXPECT_TRUE(ok) << key << ": " << refusal.toStdString();
    return ok;
}
inline bool editCardBody(ctlVoucher& card, int line, const char* key, const QString& text)
{
    const int column = card.model().bodyColumn(QLatin1String(key));
    EXPECT_GE(column, 0) << key;
    QString refusal;
    return card.model().editBody(line, column, text, &refusal);
}

// A sales invoice of C001 with one line (R001, 10 or the quantity given at
// 5.2, 13 % tax; the department when given) saved on a new card and reviewed by sales, the
// card refreshed on it and the messages so far cleared; its link.
inline QString saveReviewedSalesInvoice(std::unique_ptr<frmBill>& w, Db& db, ScriptedSink& sink,
                                        const QString& department = QString(),
                                        const QString& quantity = QStringLiteral("10"))
{
    w = std::make_unique<frmBill>();
    w->iVoucherState = 2;
    w->cVouchType = QStringLiteral("26");
    w->sCardNum = QStringLiteral("07");
    w->bDir = true;
    EXPECT_TRUE(w->Start());
    w->show();
    QApplication::processEvents();
    EXPECT_TRUE(editCardHead(*w->card(), "cCusCode", QStringLiteral("C001")));
    if (!department.isEmpty()) {
        EXPECT_TRUE(editCardHead(*w->card(), "cDepCode", department));
    }
    clickEnabled(w->button(QStringLiteral("AddLine")), "AddLine");
    EXPECT_TRUE(editCardBody(*w->card(), 1, "cInvCode", QStringLiteral("R001")));
    EXPECT_TRUE(editCardBody(*w->card(), 1, "iTaxRate", QStringLiteral("13")));
    EXPECT_TRUE(editCardBody(*w->card(), 1, "iQuantity", quantity));
    EXPECT_TRUE(editCardBody(*w->card(), 1, "iUnitPrice", QStringLiteral("5.2")));
    clickEnabled(w->button(QStringLiteral("Save")), "Save");
    db.exec(QStringLiteral("UPDATE SaleBillVouch SET cChecker = '销售' WHERE SBVID = ?"), {w->LinkID.toLongLong()});
    clickEnabled(w->button(QStringLiteral("Update")), "Update");
    sink.clear();
    return w->LinkID;
}

class CardFixture : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        loginSupervisor();
    }
    void TearDown() override
    {
        if (w) {
            w->LinkID.clear();
            w->iVoucherState = 0;  // no question at teardown
            w->close();
            w.reset();
        }
        if (m_modals) m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // Modal windows go to a scripted runner from the first call on; its
    // plan is checked at teardown.
    ScriptedModal& modals()
    {
        if (!m_modals) {
            m_modals = std::make_shared<ScriptedModal>();
            g.modalRunner = m_modals;
        }
        return *m_modals;
    }

    frmVouchLr& open(int state, const QString& link = QString(), bool dir = true)
    {
        w = std::make_unique<frmVouchLr>();
        w->sCardNum = QStringLiteral("AR04");
        w->cVouchType = QStringLiteral("R0");
        w->iVoucherState = state;
        w->LinkID = link;
        w->bDir = dir;
        w->Start();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    QAction* button(const char* key) { return w->button(QLatin1String(key)); }
    void click(const char* key) { clickEnabled(button(key), key); }
    bool editHead(const char* key, const QString& text) { return editCardHead(*w->card(), key, text); }
    bool editBody(int line, const char* key, const QString& text) { return editCardBody(*w->card(), line, key, text); }
    int documentCount() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Vouch")).toInt(); }

    std::unique_ptr<frmVouchLr> w;

private:
    std::shared_ptr<ScriptedModal> m_modals;
};

}  // namespace arap::test
