#pragma once
// The other-document card opened on the demo company as the supervisor,
// with the clicks and edits a clerk makes on it.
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
    void click(const char* key)
    {
        QAction* a = button(key);
        ASSERT_TRUE(a) << key;
        ASSERT_TRUE(a->isEnabled()) << key;
        a->trigger();
        QApplication::processEvents();
    }
    bool editHead(const char* key, const QString& text)
    {
        QString refusal;
        const bool ok = w->card()->model().editHead(QLatin1String(key), text, &refusal);
        EXPECT_TRUE(ok) << key << ": " << refusal.toStdString();
        return ok;
    }
    bool editBody(int line, const char* key, const QString& text)
    {
        const int column = w->card()->model().bodyColumn(QLatin1String(key));
        EXPECT_GE(column, 0) << key;
        QString refusal;
        return w->card()->model().editBody(line, column, text, &refusal);
    }
    int documentCount() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Vouch")).toInt(); }

    std::unique_ptr<frmVouchLr> w;

private:
    std::shared_ptr<ScriptedModal> m_modals;
};

}  // namespace arap::test
