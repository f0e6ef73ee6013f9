#pragma once
// What the tests of posting a write-off batch share: audited documents made
// through their services (the processing kit), batches on 2025-06-30
// (period 6), the open units the views and the ledger give, and who holds
// the system lock.
#include "../posting/ProcessingKit.h"

#include "platform/db/Db.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/suite/Login.h"
#include "posting/SystemLock.h"
#include "verification/WriteOffBatch.h"

#include <algorithm>

namespace arap::test {

// A settlement item for the first line of a bill.
inline std::shared_ptr<clsClose> hxLine(cLsCancel& e, const QString& type, const GeneratedBill& bill,
                                      const QString& partner, const char* amount,
                                      const QString& currency = QStringLiteral("人民币"), double rate = 1,
                                      const char* local = nullptr)
{
    auto c = e.oCloses->Add();
    c->ID = bill.firstLineId;
    c->cRPFlag = type;
    c->cJSDNum = bill.cVouchID;
    c->cDwCode = partner;
    c->cExchName = currency;
    c->iExchRate = rate;
    c->iJsdHxAmount_f = money(amount);
    c->iJsdHxAmount = money(local ? local : amount);
    e.cRPFlag = type;
    return c;
}

// A bill item: a whole document, or one invoice line (lineId, code).
inline std::shared_ptr<Vouch> hxBill(clsClose& c, const QString& type, const QString& number, const char* amount,
                                   qint64 lineId = 0, const QString& invCode = QString(),
                                   const QString& currency = QStringLiteral("人民币"), double rate = 1,
                                   const char* local = nullptr)
{
    auto v = c.vouchs().Add();
    v->cVouchType = type;
    v->cVouchCode = number;
    v->iInvID = lineId;
    v->cInvCode = invCode;
    v->dVouchDate = QDate(2025, 3, 10);
    v->cAccountPDate = QDate(2025, 4, 10);
    v->cExchName = currency;
    v->iExchRate = rate;
    v->iCancelAmount_f = money(amount);
    v->iCancelAmount = money(local ? local : amount);
    return v;
}

class WriteOffPostingFixture : public ProcessingFixture {
protected:
    static QDate hxDate() { return day(6, 30); }

    static cLsCancel engine(bool sameCurrency = true)
    {
        cLsCancel e;
        e.bSameHx = sameCurrency;
        e.dHxDate = hxDate();
        return e;
    }

    static std::shared_ptr<clsClose> line(cLsCancel& e, const QString& type, const GeneratedBill& bill,
                                          const QString& partner, const char* amount,
                                          const QString& currency = QStringLiteral("人民币"), double rate = 1,
                                          const char* local = nullptr)
    {
        return hxLine(e, type, bill, partner, amount, currency, rate, local);
    }

    static std::shared_ptr<Vouch> bill(clsClose& c, const QString& type, const QString& number, const char* amount,
                                       qint64 lineId = 0, const QString& invCode = QString(),
                                       const QString& currency = QStringLiteral("人民币"), double rate = 1,
                                       const char* local = nullptr)
    {
        return hxBill(c, type, number, amount, lineId, invCode, currency, rate, local);
    }

    // Audits a document entered by hand through its own service.
    void audit(Side side, const QString& type, qint64 key, const QString& number)
    {
        const auto ops = documentOps(type, session(side));
        QString text;
        Transaction t(*conn);
        const DocAnswer a = ops->audit(DocRef{QString::number(key), number, QString(), QString()}, text);
        if (!a.ok) throw std::runtime_error((type + number + ": " + a.reason + " " + text).toStdString());
        t.commit();
    }

    // A session of its own connection and login for a second thread, as a
    // second user has; the reason when it could not be made.
    Session ownSession(const Session& base, const QString& user, QString& failure) const
    {
        Session s = base;
        try {
            s.db = std::shared_ptr<Db>(env.account());
            s.login = std::make_shared<Login>(env.systemUrl());
            LoginFields f{env.accId, env.year(), user, LoginEnv::password(user), day(6, 30)};
            if (!s.login->LogInWith(QStringLiteral("AR"), f)) failure = QStringLiteral("login refused");
        } catch (const std::exception& x) {
            failure = QString::fromLocal8Bit(x.what());
        }
        return s;
    }

    int lockHolders() { return env.sys().scalar("SELECT COUNT(*) FROM arap_Claim WHERE cClaim = ?", {kSystemLockName}).toInt(); }

    Money scalarMoney(const QString& sql, const SqlParams& params = {}) const
    {
        return Money::fromVariant(conn->scalar(sql, params));
    }

    Money lineOpen(qint64 id) const { return scalarMoney("SELECT iRAmt_f FROM Ap_CloseBills WHERE ID = ?", {id}); }
    Money docOpen(const QString& link) const { return scalarMoney("SELECT iRAmount_f FROM Ap_Vouch WHERE cLink = ?", {link}); }

    // The open units of a record set as "type number ID open", sorted.
    static QStringList units(RecordSet rs)
    {
        QStringList out;
        const bool ledger = rs.hasField(QStringLiteral("cCoVouchType"));
        const QString type = ledger ? QStringLiteral("cCoVouchType") : QStringLiteral("cVouchType");
        const QString number = ledger ? QStringLiteral("cCoVouchID") : QStringLiteral("cVouchID");
        for (; !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(rs[type].toString(), rs[number].toString(), QString::number(rs[QStringLiteral("ID")].toInt64()),
                            rs[QStringLiteral("iRAmount_f")].toMoney().toString(2));
        std::sort(out.begin(), out.end());
        return out;
    }

    // What the views and the ledger say is open on the side must agree.
    void expectViewsMatchLedger(Side side)
    {
        const Session s = session(side);
        cLsCancel e;
        e.cRPFlag = QStringLiteral("--");  // no type left out
        const QStringList views = units(e.getCancelRst(s, ReferFilter(), QString()));
        const QStringList ledger = units(e.getCancelRst2(s, ReferFilter(), ReferFilter(), ReferFilter()));
        EXPECT_EQ(views, ledger) << sideText(side).toStdString();
        const QStringList lines = units(e.getCloseRst(s, QStringLiteral("cVouchType, cVouchID, ID, iRAmount_f"),
                                                      ReferFilter().andAtLeast(QStringLiteral("iRAmount_f"), 1), QString()));
        const QStringList ledgerLines = units(e.getCloseRst2(s, ReferFilter(), false, ReferFilter()));
        EXPECT_EQ(lines, ledgerLines) << sideText(side).toStdString();
    }
};

}  // namespace arap::test
