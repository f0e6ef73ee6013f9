// handfixture: posts on the demo company the processings the demo has no
// command for, so that voucher making can be checked by hand in the
// desktop: a note settled ("9A"), a bad debt written off ("9G") with a
// provision ("9F") in the bad-debt parameters, and a document merged to
// another customer ("BZ"). For hand checks only; never installed.
//
//     handfixture SYSTEM.db [--date yyyy-MM-dd]
//
// Logs in as the demo supervisor with a one-time ticket, as the desktop's
// portal start does, and posts through the engines.
#include "platform/db/Db.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/MessageSink.h"
#include "platform/session/Session.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/Login.h"
#include "platform/suite/ProgramStart.h"
#include "platform/suite/SysInfo.h"
#include "posting/BadDebtPosting.h"
#include "posting/MergePosting.h"
#include "posting/NotePosting.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <stdexcept>

using namespace arap;

namespace {

// Messages go to standard error; a question is answered yes.
class ErrSink : public MessageSink {
public:
    int show(const QString& prompt, int, const QString&, bool) override
    {
        std::fprintf(stderr, "message: %s\n", prompt.toUtf8().constData());
        return 6;  // IdYes
    }
};

void need(bool ok, const QString& what)
{
    if (!ok) throw std::runtime_error(what.toStdString());
}

struct Side_ {
    Login login;
    SysInfo info;
    std::optional<Session> s;
    explicit Side_(const QString& url) : login(url) {}
};

void logIn(Side_& x, Db& sys, const char* side, int year, const QDate& date)
{
    const QString ticket = admin::issueTicket(sys, QStringLiteral("lixy"), QStringLiteral("001"), year, date);
    x.login.setMachineName(QStringLiteral("handfixture"));
    need(x.login.LogIn(QLatin1String(side), QStringLiteral("001"), QString::number(year), QStringLiteral("lixy"),
                       date.toString(Qt::ISODate), ticket, {}, {}),
         QStringLiteral("login: ") + x.login.LastErrorText());
    need(x.info.Init(x.login), QStringLiteral("system information"));
    QString why;
    x.s = SessionOfLogin(x.login, nullptr, x.info, why);
    need(bool(x.s), QStringLiteral("session: ") + why);
    x.s->messages = std::make_shared<ErrSink>();
}

std::shared_ptr<clsDJ> pick(const Session& s, const QString& type, const QString& number, const QString& partner, int amount)
{
    auto p = std::make_shared<clsDJ>(s);
    p->cFlag = QStringLiteral("AR");
    p->cVouchType = type;
    p->cVouchID = number;
    p->cDwCode = partner;
    p->iAmount = p->iAmount_f = Money::fromWhole(amount);
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: handfixture SYSTEM.db [--date yyyy-MM-dd]\n");
        return 2;
    }
    const int at = int(args.indexOf(QStringLiteral("--date")));
    const QDate date = at >= 0 && at + 1 < args.size() ? QDate::fromString(args[at + 1], Qt::ISODate) : QDate::currentDate();
    try {
        const QString url = args[0];
        auto sys = Db::openExisting(url, SchemaKind::System);
        Side_ ar(url);
        logIn(ar, *sys, "AR", date.year(), date);
        const Session& s = *ar.s;
        Db& db = *s.db;
        const QDate day = date.addDays(-2);

        // A bank acceptance note of C001 for 5000, settled for 4980 with 20 of charges.
        db.insertRow(QStringLiteral("Ap_Note"),
                     {{"cLink", "AR50HF0001"}, {"cVouchType", "50"}, {"cVouchID", "HF0001"}, {"cFlag", "AR"}, {"cDwCode", "C001"},
                      {"iAmount", Money::fromWhole(5000)}, {"iRAmount", Money::fromWhole(5000)}, {"cDeptCode", "0301"},
                      {"dSignDate", date.addDays(-12)}, {"cexch_name", "人民币"}, {"iExchRate", 1.0}});
        clsNoteCL n(s);
        n.cNote = std::make_shared<clsDJ>(s);
        n.cNote->cVouchType = QStringLiteral("50");
        n.cNote->cVouchID = QStringLiteral("HF0001");
        n.dDate = day;
        n.iJE = Money::fromWhole(4980);
        n.iFY = Money::fromWhole(20);
        n.cCode = QStringLiteral("100201");
        n.cDeptCode = QStringLiteral("0301");
        n.cPerson = QStringLiteral("004");
        QString err;
        const QString note = JZ_PJ(s, QStringLiteral("9A"), n, false, err);
        need(!note.isEmpty(), QStringLiteral("note settlement: ") + err);
        std::printf("note settlement 9A: %s\n", note.toUtf8().constData());

        // The provision, as the bad-debt parameters hold it after a run.
        db.exec(QStringLiteral("DELETE FROM Ar_BadPara"));
        db.insertRow(QStringLiteral("Ar_BadPara"),
                     {{"iJtStyle", 1}, {"nJtRate", 0.5}, {"cHzCode", "1231"}, {"cDyCode", "6701"}, {"cCancelNo", "HZ0001"},
                      {"cProcStyle", "9F"}, {"dJtDate", day.toString(Qt::ISODate)}, {"iJtAmount", Money::fromWhole(1200)}});
        std::printf("provision 9F: HZ0001\n");

        // A bad debt: part of C002's audited sales invoice.
        const RecordSet inv = db.query(QStringLiteral("SELECT cVouchType, cSBVCode FROM SaleBillVouch WHERE cCusCode = 'C002' "
                                                      "AND cVerifier IS NOT NULL ORDER BY SBVID LIMIT 1"));
        need(inv.recordCount() == 1, QStringLiteral("no audited invoice of C002"));
        clsHzfs h;
        h.CDJs = std::make_shared<clsDJList>();
        h.CDJs->Add(pick(s, inv.at(0, "cVouchType").toString(), inv.at(0, "cSBVCode").toString(), QStringLiteral("C002"), 1000));
        h.cCustCode = QStringLiteral("C002");
        h.cExch_Name = QStringLiteral("人民币");
        h.iExchRate = 1;
        h.dDate = day;
        const QString bad = JZ_HZFS(s, h, err);
        need(!bad.isEmpty(), QStringLiteral("bad debt: ") + err);
        std::printf("bad debt 9G: %s\n", bad.toUtf8().constData());

        // A merge: C001's audited other document moved to C003.
        const RecordSet doc = db.query(QStringLiteral("SELECT cVouchID, iAmount, dVouchDate FROM Ap_Vouch WHERE cFlag = 'AR' AND "
                                                      "cVouchType = 'R0' AND cDwCode = 'C001' AND cCheckMan IS NOT NULL"));
        need(doc.recordCount() == 1, QStringLiteral("no audited other document of C001"));
        auto r = std::make_shared<ClsNewDJ>();
        r->cVouchType = QStringLiteral("R0");
        r->cVouchID = doc.at(0, "cVouchID").toString();
        r->cDwCode = QStringLiteral("C001");
        r->cExch_Name = QStringLiteral("人民币");
        r->iExchRate = 1;
        r->iAmount = r->iAmount_f = Money::fromWhole(3600);
        r->dVouchDate = doc.at(0, "dVouchDate").toDate();
        r->dRegDate = day;
        clsNewDJList rows;
        rows.Add(r);
        bool flag = false;
        const QString merged = JZ_BZ(s, rows, QStringLiteral("C003"), flag);
        need(!merged.isEmpty(), QStringLiteral("merge"));
        std::printf("merge BZ: %s\n", merged.toUtf8().constData());
        ar.login.LogOut();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "handfixture: %s\n", e.what());
        return 1;
    }
    return 0;
}
