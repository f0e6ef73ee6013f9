/*
 * Gives a window test one scripted company to work in. The side given to login decides the partner
 * codes, document types, lock type and claim used by the later helpers, so it comes first.
 * Documents are then created and audited through their services, and the latest settlement leaves
 * its head and lines in the fixture. openFromCard turns those into a window request, so a
 * settlement has to precede it. Modal windows are answered by planned handlers, and the teardown
 * checks that the plan was used up.
 */
#pragma once
// The demo company of the verification window tests: audited bills and
// receipts (payments) made through their services, a card's request
// opened with the claim the card takes, and the grids read back.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/text/AmountText.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/VouchList.h"
#include "posting/GeneratedBills.h"
#include "posting/SystemLock.h"
#include "settlements/windows/HxLaunch.h"
#include "platform/docsvc/DocFields.h"
#include "shell/CurrentSession.h"
#include "shell/Lookups.h"
#include "shell/clsTask.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"
#include "verification/MidExch.h"
#include "verification/windows/FrmHx.h"
#include "verification/windows/FrmHxTJ.h"
#include "verification/windows/frmExport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace arap::test {

inline const QString kUsd = QStringLiteral("美元");
inline const QString kRmb = QStringLiteral("人民币");

// A picture for the documentation, taken only when asked for.
inline void snap(QWidget& w, const char* name, QSize size = QSize(1320, 720))
{
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    // An invalid size leaves the window as it stands. Otherwise it goes back to the normal state
    // first, since a maximized window would not keep the new size.
    if (size.isValid()) {
        w.showNormal();
        w.resize(size);
    }
    // Pending layout and paint events run now, so the grab shows the resized window.
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QDir(dir).filePath(QLatin1String(name))));
}

inline RowValues row(std::initializer_list<std::pair<const char*, QString>> values)
{
    RowValues r;
    for (const auto& [k, v] : values) r.set(QLatin1String(k), v);
    return r;
}

class HxWindowTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        // A new runner and a new registry for each test, so no planned answer or window
        // registration carries over. The runner is shared with the session: the test plans on it
        // while the windows ask it.
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterVerificationWindows(*g.gWindows);
    }
    void TearDown() override
    {
        if (FrmHx* w = window()) w->close();
        // No event loop runs here, so widgets waiting for deleteLater are destroyed by hand,
        // before the base class takes the session down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    void login(Side side)
    {
        loginSupervisor(sideText(side));
        m_side = side;
        // The partners of these tests start without documents.
        for (const char* sql : {"DELETE FROM Ap_Detail WHERE cDwCode IN ('C009', 'C008', 'V009', 'V008')",
                                "DELETE FROM Ap_Vouch WHERE cDwCode IN ('C009', 'C008', 'V009', 'V008')",
                                "DELETE FROM Ap_CloseBills WHERE cCusVen IN ('C009', 'C008', 'V009', 'V008')"})
            db().exec(QString::fromLatin1(sql));
    }
    // On AP the codes start with V, on AR with C. login empties the documents of exactly these
    // four partners, so amounts and row counts for them come from the test alone.
    QString partner() const { return m_side == Side::AP ? QStringLiteral("V009") : QStringLiteral("C009"); }
    QString second() const { return m_side == Side::AP ? QStringLiteral("V008") : QStringLiteral("C008"); }
    QString lockType() const { return m_side == Side::AP ? QStringLiteral("91") : QStringLiteral("90"); }
    QString claim() const { return sideText(m_side) + QStringLiteral("050201"); }

    // An audited other document of the partner: a receivable on AR, a
    // payable on AP (or the reverse when reversed); its number.
    QString bill(const QString& who, const char* amount, const QString& currency = QStringLiteral("人民币"),
                 const char* rate = "1")
    {
        const Session s = CurrentSession();
        const bool ap = m_side == Side::AP;
        GeneratedBill b;
        QString err;
        // Creation and audit share one transaction, and the audit needs the link and number that
        // the creation puts into b.
        Transaction t(db());
        // The C locale reads "1234.50" alike on every machine. The amount must parse, as the value
        // is taken without a check.
        const Money f = Money::parse(QLatin1String(amount), QLocale::c()).value();
        // The local amount is the foreign one times the rate, kept to 2 decimals: "100" at rate
        // "7" is booked as 700.00.
        const Money local = f.multipliedBy(QString::fromLatin1(rate).toDouble(), 2);
        // Type and direction follow the side together: P0 with bd_c False on AP, R0 with bd_c True
        // on AR.
        EXPECT_TRUE(CreateBillByBO(s, kGeneratedOtherDocument,
                                   GeneratedHead({{"cVouchType", ap ? "P0" : "R0"}, {"dVouchDate", "2025-03-01"},
                                                  {"cDwCode", who}, {"cexch_name", currency}, {"iExchRate", QLatin1String(rate)},
                                                  {"bd_c", ap ? "False" : "True"}, {"iAmount", local.toString(2)},
                                                  {"iAmount_f", QLatin1String(amount)}, {"cDigest", "货款"}}),
                                   QDomDocument(), b, err, sideText(m_side)))
            << err.toStdString();
        ApVouchBO bo;
        bo.init(s);
        QString text;
        EXPECT_TRUE(bo.audit(auditCondition(b.cLink, QString(), ap ? "P0" : "R0", b.cVouchID), text)) << text.toStdString();
        t.commit();
        return b.cVouchID;
    }

    // An audited receipt (AR) or payment (AP) with lines (kind, partner, amount).
    GeneratedBill settlement(const std::vector<std::tuple<int, QString, const char*>>& lines,
                             const QString& currency = QStringLiteral("人民币"), const char* rate = "1")
    {
        const Session s = CurrentSession();
        const QString type = m_side == Side::AP ? QStringLiteral("49") : QStringLiteral("48");
        const double r = QString::fromLatin1(rate).toDouble();
        QDomDocument body;
        QDomElement data = body.createElement(QStringLiteral("data"));
        body.appendChild(data);
        Money total, totalF;
        for (const auto& [kind, who, amount] : lines) {
            const Money f = Money::parse(QLatin1String(amount), QLocale::c()).value();
            QDomElement e = body.createElement(QStringLiteral("row"));
            e.setAttribute(QStringLiteral("iType"), QString::number(kind));
            e.setAttribute(QStringLiteral("cCusVen"), who);
            e.setAttribute(QStringLiteral("iAmt"), f.multipliedBy(r, 2).toString(2));
            e.setAttribute(QStringLiteral("iAmt_f"), f.toString(2));
            data.appendChild(e);
            // Each line is rounded before it is added, so the head equals the sum of its lines.
            // Two lines of 0.01 at rate 1.4 give 0.01 + 0.01 = 0.02, while converting the total
            // 0.02 would give 0.03.
            total += f.multipliedBy(r, 2);
            totalF += f;
        }
        GeneratedBill b;
        QString err;
        Transaction t(db());
        // The head takes its partner from the first line, so the list must not be empty; later
        // lines may name other partners.
        EXPECT_TRUE(CreateBillByBO(s, kGeneratedCloseBill,
                                   GeneratedHead({{"cVouchType", type}, {"dVouchDate", "2025-03-05"},
                                                  {"cDwCode", std::get<1>(lines.front())}, {"cexch_name", currency},
                                                  {"iExchRate", QLatin1String(rate)}, {"iAmount", total.toString(2)},
                                                  {"iAmount_f", totalF.toString(2)}, {"cSSCode", "2"}}),
                                   body, b, err, sideText(m_side)))
            << err.toStdString();
        CloseBillBO bo;
        bo.init(s);
        QString text;
        EXPECT_TRUE(bo.audit(billAuditCondition(b.cLink, QString(), type, b.cVouchID), text)) << text.toStdString();
        t.commit();
        // What the card would hand over, replacing any earlier settlement. The short name is
        // stored under both the customer and the vendor field, so the rows serve either side.
        m_lines.clear();
        for (const auto& [kind, who, amount] : lines)
            m_lines << row({{"iType", QString::number(kind)}, {"cCusVen", who}, {"cCusAbbName", who + "简称"},
                            {"cVenAbbName", who + "简称"}});
        m_head = row({{"cVouchType", type}, {"cVouchID", b.cVouchID}, {"cexch_name", currency},
                      {"iExchRate", QLatin1String(rate)}});
        return b;
    }

    // The card's request for the last settlement, with the claim the card
    // takes; the window it opened.
    // The conditions the card shows next are confirmed as preset unless
    // the test plans them itself.
    FrmHx* openFromCard(bool sameCurrency = true, ScriptedModal::Handler conditions = {})
    {
        if (!conditions)
            conditions = [](QWidget& w) {
                static_cast<FrmHxTJ&>(w).CmdOK();
                return 1;
            };
        // Planned before OpenWindow, because the modal conditions run inside that call.
        m_modals->expect(QStringLiteral("FrmHxTJ"), conditions);
        const HxRequest request = BuildHxRequest(m_side, m_head, m_lines, g.gSysInfo->LoginDate(), sameCurrency);
        clsTask task;
        EXPECT_TRUE(task.TaskBegin(claim()));
        WindowRequest r;
        // The request names the conditions window, not the write-off window; the latter is looked
        // up once the conditions are confirmed.
        r.name = QStringLiteral("FrmHxTJ");
        r.modal = true;
        r.members = request.members();
        r.claim = claim();
        EXPECT_EQ(OpenWindow(r), 1);
        return window();
    }

    // The first pass skips hidden windows, so a closed one still awaiting deletion is not taken
    // for the open one. Only when none is showing does the second pass accept a hidden one; null
    // when there is none at all.
    static FrmHx* window()
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* hx = qobject_cast<FrmHx*>(w); hx && !hx->testAttribute(Qt::WA_WState_Hidden)) return hx;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* hx = qobject_cast<FrmHx*>(w)) return hx;
        return nullptr;
    }

    // The search starts at row 1, which leaves 0 free to mean "not found". With several rows of
    // one document the first is returned.
    static int rowOf(const VouchList& grid, const QString& number)
    {
        const VouchListModel& m = grid.model();
        for (int r = 1; r < m.Rows(); ++r)
            if (m.text(r, QStringLiteral("cVouchID")) == number) return r;
        return 0;
    }
    static QString shown(const VouchList& grid, int row, const QString& field)
    {
        return grid.model().displayText(row, field);
    }
    // The last row of the model holds the totals; its caption is the first non-empty text from the
    // left.
    static QString totalsCaption(const VouchList& grid)
    {
        const VouchListModel& m = grid.model();
        for (int c = 0; c < m.columnCount(); ++c) {
            const QString t = m.data(m.index(m.rowCount() - 1, c)).toString();
            if (!t.isEmpty()) return t;
        }
        return {};
    }
    bool lockedByUs(const QString& code) { return g.gDocLockSvc->holder(lockType(), code).has_value(); }
    // Counts the whole ledger, other partners included, so compare the counts before and after a
    // step.
    int ledgerRows() { return db().scalar("SELECT COUNT(*) FROM Ap_Detail").toInt(); }

    std::shared_ptr<ScriptedModal> m_modals;
    Side m_side = Side::AR;
    RowValues m_head;
    QList<RowValues> m_lines;
};

}  // namespace arap::test
