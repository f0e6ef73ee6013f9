// Voucher making of a batch of audited invoices of three lines, one batch
// (one voucher) each, in one run of the driver as the desktop makes them:
// each invoice checked and locked, the work tables built, the entries built
// and summarised (the summary settings as seeded), assembled into waiting
// vouchers, every voucher saved through the general ledger's store with the
// write-back, the locks released. The editor is a script that saves each
// voucher as it waits; a run is one transaction, as the baseline writes.
// The baseline does the least the same needs on the same connection in one
// transaction: one kept SELECT per invoice of its lines and accounts, then
// kept statements drawing the voucher numbers and writing the work-table,
// interface and voucher rows and the links of the invoice lines and ledger
// rows. The record locks are the session's own: the lock service keeps its
// rows in the system database, which a benchmark of the account set has
// not, so neither side writes lock rows. The two take turns in blocks;
// both results are compared invoice by invoice.
//
//   bench_vouchbatch [--size N] [--db URL] [--side AR|AP]   (default 10000 invoices, AR, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchInvoices.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/gl/GlVouchers.h"
#include "platform/gl/ZzPub.h"
#include "platform/session/MessageSink.h"
#include "platform/suite/ProgramStart.h"
#include "platform/text/DateText.h"
#include "vouchers/VoucherEditorHost.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherMaking.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Kept;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;
using bench::kInvoiceLines;

namespace {

constexpr int kYear = 2024;
// Invoices per turn when ours and the baseline take turns.
constexpr int kBlock = 500;
// Every voucher is dated on this day and so falls in period 12, whatever the date of its invoice.
// The baseline writes it as text through dateText, and outcome compares those dates.
const QDate kLoginDate(kYear, 12, 31);
const QString kSign = QStringLiteral("记");

// The accounts of the bench's chart: receivable (payable), revenue
// (purchase), tax and return.
struct SideSetup {
    // The side decides the direction of the entries: the control account is debited for AR and
    // credited for AP, with the first and tax accounts opposite.
    Side side;
    QString flag;
    // third is filled for AR alone, where it equals first; for AP it stays empty and seed does not
    // read it.
    QString control, first, tax, third;
    bench::InvoiceParties parties;
};

// Gives the codes that seed writes as master data and that InvoiceDesk then puts on the invoices,
// so both must work from the same setup.
SideSetup setupOf(Side side)
{
    SideSetup s;
    s.side = side;
    s.flag = sideText(side);
    s.parties.year = kYear;
    if (side == Side::AR) {
        s.control = QStringLiteral("1122");
        s.first = QStringLiteral("6001");
        s.tax = QStringLiteral("22210102");
        s.third = QStringLiteral("6001");
        s.parties.partners = {QStringLiteral("VC01"), QStringLiteral("VC02"), QStringLiteral("VC03"), QStringLiteral("VC04")};
        s.parties.department = QStringLiteral("VB");
        s.parties.memo = QStringLiteral("货款");
    } else {
        s.control = QStringLiteral("2202");
        s.first = QStringLiteral("1402");
        s.tax = QStringLiteral("22210101");
        s.parties.partners = {QStringLiteral("VV01"), QStringLiteral("VV02"), QStringLiteral("VV03"), QStringLiteral("VV04")};
        s.parties.department = QStringLiteral("VB");
        s.parties.memo = QStringLiteral("材料款");
    }
    s.parties.inventories = {QStringLiteral("VBI1"), QStringLiteral("VBI2"), QStringLiteral("VBI3")};
    return s;
}

// Master data is inserted with ON CONFLICT DO NOTHING, so rows already there stay as they are. The
// basic accounts are overwritten by UPDATE instead, which means their Ap_InputCode rows must
// already exist after the migration.
void seed(Db& db, const SideSetup& x)
{
    Transaction t(db);
    // The end of a period is the first day of the next month less one day, which gets leap years
    // right: period 2 of 2024 ends on 02-29.
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(kYear, m, 1), QDate(kYear, m, 1).addMonths(1).addDays(-1)});
    db.exec(QStringLiteral("INSERT INTO Department (cDepCode, cDepName, bDepEnd) VALUES ('VB', '业务部', 1) ON CONFLICT DO NOTHING"));
    // The counter is raised before each use, so the four partners ask for 930001 to 930004.
    int iid = 930000;
    for (const QString& p : x.parties.partners) {
        if (x.side == Side::AR)
            db.exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, cCusDepart, iid) "
                                   "VALUES (?, ?, ?, 'VB', ?) ON CONFLICT DO NOTHING"),
                    {p, QStringLiteral("客户") + p, QStringLiteral("简") + p, ++iid});
        else
            db.exec(QStringLiteral("INSERT INTO Vendor (cVenCode, cVenName, cVenAbbName, cVenDepart, iid) "
                                   "VALUES (?, ?, ?, 'VB', ?) ON CONFLICT DO NOTHING"),
                    {p, QStringLiteral("供应商") + p, QStringLiteral("简") + p, ++iid});
    }
    for (const QString& inv : x.parties.inventories)
        db.exec(QStringLiteral("INSERT INTO Inventory (cInvCode, cInvName, bsale) VALUES (?, ?, 1) ON CONFLICT DO NOTHING"),
                {inv, QStringLiteral("存货") + inv});
    const bool ar = x.side == Side::AR;
    // The control account alone carries the side's flag in cother and the customer or supplier
    // mark; the revenue, purchase and tax accounts are inserted below without them.
    db.exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, bend, cother, bcus, bsup) VALUES (?, ?, 1, ?, ?, ?) "
                           "ON CONFLICT DO NOTHING"),
            {x.control, ar ? QStringLiteral("应收账款") : QStringLiteral("应付账款"), x.flag, ar ? 1 : 0, ar ? 0 : 1});
    // third needs no insert of its own: for AR it is the same account as first, and for AP it is
    // empty.
    for (const QString& a : {x.first, x.tax})
        db.exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, bend) VALUES (?, ?, 1) ON CONFLICT DO NOTHING"),
                {a, QStringLiteral("科目") + a});
    // The basic accounts of the side: product rows and the partners' row.
    const QString column = ar ? QStringLiteral("cArCode") : QStringLiteral("cApCode");
    // Numbers 11, 12 and 31 (AR) or 21, 22 and 31 (AP) are the ones the baseline's select reads
    // back as first, tax and control account. Changing a number here means changing it there too.
    const QList<QPair<QString, QString>> rows =
        ar ? QList<QPair<QString, QString>>{{"11", x.first}, {"12", x.tax}, {"13", x.third}, {"31", x.control}}
           : QList<QPair<QString, QString>>{{"21", x.first}, {"22", x.tax}, {"31", x.control}};
    for (const auto& [num, code] : rows)
        db.exec(QStringLiteral("UPDATE Ap_InputCode SET %1 = ? WHERE cNum = ?").arg(column), {code, num});
    t.commit();
}

// An audited invoice waiting for its voucher.
struct Invoice {
    // key finds the invoice's head row, while number together with type finds it by its business
    // code. cancelNo with type finds its ledger rows, which is how both the driver's requests and
    // the baseline's link update reach them.
    QString key;
    QString number;
    QString type;
    QString cancelNo;
};

// Saves and audits the invoices of cards 0 … size − 1 through the
// services, a block a transaction.
std::vector<Invoice> makeInvoices(const std::shared_ptr<Db>& conn, const SideSetup& x, int size)
{
    // Works in two passes: the first saves and audits, the second reads back what the services
    // posted. type and cancelNo are empty until the second pass has run.
    Db& db = *conn;
    Session s = bench::benchSession(conn, x.side, kLoginDate);
    bench::InvoiceDesk desk(s, x.parties);
    std::vector<Invoice> out;
    out.reserve(size_t(size));
    for (int first = 0; first < size; first += kBlock) {
        Transaction t(db);
        // The last block may be short: a size of 1200 gives blocks of 500, 500 and 200.
        for (int i = first; i < qMin(size, first + kBlock); ++i) {
            const bench::SavedInvoice saved = desk.saveAudited(i);
            out.push_back({saved.key, saved.number, {}, {}});
        }
        t.commit();
    }
    // The business code and processing number of each invoice's own rows.
    const QString typeOf = x.side == Side::AR ? QStringLiteral("SELECT cVouchType FROM SaleBillVouch WHERE SBVID = ?")
                                              : QStringLiteral("SELECT cPBVBillType FROM PurBillVouch WHERE PBVID = ?");
    // Takes the type from the document and the processing number from the earliest ledger row with
    // that type and number.
    for (Invoice& inv : out) {
        inv.type = db.scalar(typeOf, {inv.key.toLongLong()}).toString();
        const RecordSet r = db.query(QStringLiteral("SELECT cProcStyle, cCancelNo FROM Ap_Detail WHERE cFlag = ? "
                                                    "AND cVouchType = ? AND cVouchID = ? ORDER BY Auto_ID LIMIT 1"),
                                     {x.flag, inv.type, inv.number});
        if (r.isEmpty()) die(QStringLiteral("invoice %1 has no ledger row").arg(inv.number));
        inv.cancelNo = r.at(0, 1).toString();
        // From here on the type is also used as the cProcStyle of the ledger rows, in the
        // requests, the link update and the comparison, so a different style would make all three
        // miss the rows.
        if (r.at(0, 0).toString() != inv.type) die(QStringLiteral("invoice %1 posted as %2").arg(inv.number, r.at(0, 0).toString()));
    }
    return out;
}

// Any message of the run ends the benchmark: nothing is to be asked.
class NoMessages : public MessageSink {
public:
    // There is no return value here, so this relies on die not returning.
    int show(const QString& prompt, int, const QString&, bool) override { die(QStringLiteral("message: ") + prompt); }
};

// The general ledger's editor as a script: every voucher waiting is saved
// as it waits, through the voucher store with the host's handler.
class SavingEditor : public VoucherEditor {
public:
    int saved = 0;

    // Keeps the session that StartUpPz opens its store with, so this has to run before it, as must
    // setSaveHandler.
    void prepare(const Session& s, const QString&) override
    {
        m_s = s;
        CreateVoucherInterfaceTable(*s.db);
    }
    void setSaveHandler(SaveHandler handler) override { m_handler = std::move(handler); }
    // Ignores which voucher it is asked for and saves whatever loadWaiting returns. The handler
    // goes along with each save, because it brings the write-back to the invoice. One refused save
    // ends the benchmark, so a true result means that all loaded vouchers were saved.
    bool StartUpPz(const QString&, const QString&, int, const QString&, const QString&, int, const QString&,
                   const QString&) override
    {
        GlVoucherStore store(m_s);
        for (GlVoucher& v : store.loadWaiting()) {
            const DocAnswer a = store.saveNew(v, m_handler);
            if (!a.ok) die(QStringLiteral("save of voucher %1: %2").arg(v.outNoId, a.reason));
            ++saved;
        }
        return true;
    }
    void ShowMsg(const QString&) override {}

private:
    Session m_s;
    SaveHandler m_handler;
};

class SavingHost : public VoucherMakingHost {
public:
    int saved = 0;
    double editing = 0;
    // Adds to saved and editing instead of setting them, so the figures stay right if the driver
    // opens the editor more than once in a run.
    void runEditorHost(const Session& s) override
    {
        Stopwatch w;
        // The guard adds the elapsed time when the function ends, by whichever way it leaves. It
        // is declared after the stopwatch, which it still reads, and before host and editor, so
        // their destruction is counted as well.
        struct Took { Stopwatch& w; double& into; ~Took() { into += w.wall(); } } took{w, editing};
        VoucherEditorHost host(s);
        // The desktop tells the voucher-making list of each batch saved.
        host.batchSaved = [](const QString&) {};
        SavingEditor editor;
        host.LoadZZPz(editor);
        saved += editor.saved;
    }
};

// Invoices first … first + count − 1 made into vouchers by one run of the
// driver, in one transaction as the baseline writes (the editor's saves
// would add a commit per voucher to both).
// The part of ours spent in the editor's saves.
double editorSeconds = 0;

// Builds one request per invoice, hands the list to MakePZ and checks that the host saved exactly
// count vouchers. Building the requests and the commit both fall within the measured time.
Timing runOurs(const Session& s, const std::vector<Invoice>& invoices, int first, int count)
{
    Db& db = *s.db;
    const StatementCounts before = countsOf(db);
    Stopwatch watch;
    clsZDList requests;
    for (int i = first; i < first + count; ++i) {
        const Invoice& inv = invoices[size_t(i)];
        auto r = std::make_shared<clsZD>();
        // A batch number of its own for each invoice keeps the requests from sharing one: the
        // block starting at 500 uses 501 to 1000.
        r->cPH = QString::number(i + 1);
        r->cProcStyle = inv.type;
        r->cCancelNo = inv.cancelNo;
        r->cVouchID = inv.number;
        r->cPzlb = kSign;
        r->cProcSign = GetZDSign(inv.type);
        requests.Add(r);
    }
    SavingHost host;
    Transaction t(db);
    // The transaction opens before the driver runs, so the editor's saves take part in it, and one
    // commit closes the whole block.
    if (!MakePZ(s, requests, host)) die(QStringLiteral("the driver made nothing"));
    t.commit();
    if (host.saved != count) die(QStringLiteral("saved %1 vouchers of %2").arg(host.saved).arg(count));
    // A part of the wall time returned below, not an addition to it.
    editorSeconds += host.editing;
    return {watch.wall(), watch.cpu(), countsOf(db) - before};
}

// The least the same vouchers need, by statements prepared once.
class Baseline {
public:
    // Prepares everything that run needs, once. Only run has a stopwatch, so this setup is outside
    // the measured time. x is kept by reference and has to outlive the object.
    Baseline(Db& db, const SideSetup& x)
        : m_x(x), m_ar(x.side == Side::AR), m_tx(db)
    {
        QSqlDatabase& c = db.connection();
        const QString partnerName = m_ar ? QStringLiteral("(SELECT cCusAbbName FROM Customer WHERE cCusCode = h.cCusCode)")
                                         : QStringLiteral("(SELECT cVenAbbName FROM Vendor WHERE cVenCode = h.cVenCode)");
        // The three subselects come back as columns 8, 9 and 10 of each line, in the order first,
        // tax, control. This spares a separate query for the accounts.
        const QString accounts = QStringLiteral(
                                     "(SELECT %1 FROM Ap_InputCode WHERE cNum = '%2'), (SELECT %1 FROM Ap_InputCode "
                                     "WHERE cNum = '%3'), (SELECT %1 FROM Ap_InputCode WHERE cNum = '31')")
                                     .arg(m_ar ? QStringLiteral("cArCode") : QStringLiteral("cApCode"),
                                          m_ar ? QStringLiteral("11") : QStringLiteral("21"),
                                          m_ar ? QStringLiteral("12") : QStringLiteral("22"));
        // Head id, partner, memo, partner's short name, line id, local
        // amount, tax and sum, and the three accounts.
        m_select.emplace(c, m_ar ? QStringLiteral("SELECT h.SBVID, h.cCusCode, h.cMemo, %1, l.AutoID, l.iNatMoney, l.iNatTax, "
                                                  "l.iNatSum, %2 FROM SaleBillVouch h JOIN SaleBillVouchs l "
                                                  "ON l.SBVID = h.SBVID WHERE h.cVouchType = ? AND h.cSBVCode = ? ORDER BY l.AutoID")
                                       .arg(partnerName, accounts)
                                 : QStringLiteral("SELECT h.PBVID, h.cVenCode, h.cPBVMemo, %1, l.ID, l.iMoney, l.iTaxPrice, "
                                                  "l.iSum, %2 FROM PurBillVouch h JOIN PurBillVouchs l "
                                                  "ON l.PBVID = h.PBVID WHERE h.cPBVBillType = ? AND h.cPBVCode = ? ORDER BY l.ID")
                                       .arg(partnerName, accounts));
        // This counter is drawn on the connection that counterConnection gives, while the other
        // kept statements use the main one. The upsert starts at 1 and then adds one, and
        // RETURNING hands back the number drawn without a second query.
        m_number.emplace(db.counterConnection().connection(),
                         QStringLiteral("INSERT INTO Ap_CancelNo (cType, cFlag, cID, iCancelNo) VALUES ('PZ', ?, '', 1) "
                                        "ON CONFLICT (cType, cFlag, cID) DO UPDATE SET iCancelNo = Ap_CancelNo.iCancelNo + 1 "
                                        "RETURNING iCancelNo"));
        // The first draw for a period and sign starts after the highest number already in
        // GL_accvouch, later draws just count on: with 500 there, it returns 501 and then 502.
        // Period and sign are bound twice, once for the counter row and once for the subselect.
        m_glNumber.emplace(c, QStringLiteral("INSERT INTO arap_GlVouchNo (iPeriod, csign, iLast) VALUES (?, ?, "
                                             "(SELECT COALESCE(MAX(ino_id), 0) FROM GL_accvouch WHERE iPeriod = ? AND csign = ?) + 1) "
                                             "ON CONFLICT (iPeriod, csign) DO UPDATE SET iLast = arap_GlVouchNo.iLast + 1 "
                                             "RETURNING iLast"));
        // The work table has to exist before the insert statement that names it is set up. It is
        // temporary, and dropping it first allows for one left on the same connection.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS bench_vb_work"));
        db.exec(QStringLiteral("CREATE TEMP TABLE bench_vb_work (coutno_id TEXT, inid INTEGER, ccode TEXT, md BIGINT, "
                               "mc BIGINT, cdigest TEXT, ccus_id TEXT, csup_id TEXT, coutbillsign TEXT, coutid TEXT, "
                               "cTableName TEXT, iBillno_id TEXT, cprocstyle TEXT, ccancelno TEXT, ccodecontrol TEXT, "
                               "ino_id INTEGER)"));
        // All work rows of an invoice go in by one statement: three lines give 9 rows of 16
        // columns, that is 144 values. The column list must keep the order in which entry returns
        // its values.
        m_work.emplace(c, QStringLiteral("INSERT INTO bench_vb_work (coutno_id, inid, ccode, md, mc, cdigest, ccus_id, csup_id, "
                                         "coutbillsign, coutid, cTableName, iBillno_id, cprocstyle, ccancelno, "
                                         "ccodecontrol, ino_id) VALUES ")
                              + tuples(16, 3 * kInvoiceLines));
        m_interface.emplace(c, QStringLiteral("INSERT INTO arap_VouchWb (%1) VALUES ").arg(lineColumns().join(','))
                                   + tuples(int(lineColumns().size()), 3));
        m_gl.emplace(c, QStringLiteral("INSERT INTO GL_accvouch (%1) VALUES ").arg(glColumns().join(','))
                            + tuples(int(glColumns().size()), 3));
        m_unwait.emplace(c, QStringLiteral("DELETE FROM arap_VouchWb WHERE coutno_id = ?"));
        // One update by head id links every line of the invoice at once; the third value bound is
        // the control account.
        m_lineLinks.emplace(c, m_ar ? QStringLiteral("UPDATE SaleBillVouchs SET cClue = ?, dSignDate = ?, cIncomeSub = ? "
                                                     "WHERE SBVID = ?")
                                    : QStringLiteral("UPDATE PurBillVouchs SET cClue = ?, dSignDate = ?, cDebitHead = ? "
                                                     "WHERE PBVID = ?"));
        m_rowLinks.emplace(c, QStringLiteral("UPDATE Ap_Detail SET cPZID = ?, iSignSeq = ?, cGLSign = ?, iGLno_id = ?, "
                                             "cCode = ?, cDigest = ?, ino_id = ?, dPZDate = ? "
                                             "WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ?"));
        // The type name is part of every digest and the same for the whole run, so it is read once
        // here and not per invoice.
        m_typeName = db.scalar(QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode = ? AND cFlag LIKE ?"),
                               {m_ar ? QStringLiteral("26") : QStringLiteral("01"),
                                QStringLiteral("%") + sideLetter(x.side) + QStringLiteral("%")})
                         .toString();
    }

    // Invoices first … first + count − 1 in one transaction.
    Timing run(const std::vector<Invoice>& invoices, int first, int count)
    {
        // For each invoice this draws the two numbers, reads the lines, writes the work rows, the
        // interface rows and the voucher, removes the interface rows again and sets the links. The
        // statements are shared by all invoices, so each result is finished before the next use.
        Stopwatch watch;
        const QString date = dateText(kLoginDate);
        const int period = kLoginDate.month();
        m_tx.begin();
        for (int i = first; i < first + count; ++i) {
            const Invoice& inv = invoices[size_t(i)];
            // Padded to ten places, so 7 becomes 0000000007. This text ties the voucher, the
            // interface rows and the links together; the ledger's own number is drawn separately
            // below.
            const QString voucher = QString::number(m_number->scalar({m_x.flag}).toLongLong()).rightJustified(10, u'0');
            const int number = m_glNumber->scalar({period, kSign, period, kSign}).toInt();
            QSqlQuery& q = m_select->run({inv.type, inv.number});
            QString partner, memo, shortName, control, firstAccount, taxAccount;
            qlonglong head = 0;
            QVariant ids[kInvoiceLines];
            Money amounts[kInvoiceLines][3], total[3];
            int found = 0;
            // Head values such as partner and accounts repeat on each line and are simply read
            // again. Columns 5, 6 and 7 are the net amount, tax and sum, added up by column into
            // total.
            for (; q.next() && found < kInvoiceLines; ++found) {
                head = q.value(0).toLongLong();
                partner = q.value(1).toString();
                memo = q.value(2).toString();
                shortName = q.value(3).toString();
                ids[found] = q.value(4);
                for (int a = 0; a < 3; ++a) {
                    amounts[found][a] = Money::fromVariant(q.value(5 + a));
                    total[a] += amounts[found][a];
                }
                firstAccount = q.value(8).toString();
                taxAccount = q.value(9).toString();
                control = q.value(10).toString();
            }
            q.finish();
            // The work statement has a fixed number of placeholders, so an invoice with fewer
            // lines could not fill it.
            if (found != kInvoiceLines) die(QStringLiteral("invoice %1 has %2 lines").arg(inv.number).arg(found));
            // The digest contains the invoice number, which is why outcome has to mask that number
            // before it compares.
            const QString digest = QStringList{memo, m_typeName, inv.number, shortName}.join(QLatin1Char('_'));
            // The work table's rows of each line: product, tax, partner.
            QVariantList work;
            for (int l = 0; l < kInvoiceLines; ++l)
                work << entry(inv, voucher, l * 3 + 1, firstAccount, amounts[l][0], digest, partner, ids[l], false)
                     << entry(inv, voucher, l * 3 + 2, taxAccount, amounts[l][1], digest, partner, ids[l], false)
                     << entry(inv, voucher, l * 3 + 3, control, amounts[l][2], digest, partner, ids[l], true);
            m_work->run(work).finish();

            // The voucher's three lines: the partner's first when it is the
            // debit (receivables), else after the two debits.
            struct Line {
                QString account;
                Money md, mc;
                bool control;
            };
            // The three totals are summed separately, so the voucher balances just when the
            // invoice's sums equal net plus tax. The sides match those entry gives the work rows.
            std::vector<Line> lines;
            if (m_ar)
                lines = {{control, total[2], {}, true}, {firstAccount, {}, total[0], false}, {taxAccount, {}, total[1], false}};
            else
                lines = {{firstAccount, total[0], {}, false}, {taxAccount, total[1], {}, false}, {control, {}, total[2], true}};
            QVariantList wb, gl;
            // Becomes 1 for AR and 3 for AP, the place of the control account among the voucher's
            // lines; the ledger rows are linked to that line.
            int controlLine = 0;
            for (int l = 0; l < 3; ++l) {
                const Line& line = lines[size_t(l)];
                if (line.control) controlLine = l + 1;
                // These 19 values must stand in the order of lineColumns, because they are bound
                // by position. Foreign amounts are zero, and the partner goes to the customer or
                // the supplier column, with null in the other.
                const QVariantList common{
                    l + 1, line.account, line.md.toVariant(), line.mc.toVariant(), 0, 0, digest,
                    m_ar ? QVariant(partner) : QVariant(), m_ar ? QVariant() : QVariant(partner), inv.type, inv.number,
                    kSign, period, date, m_x.flag, voucher, 1, QStringLiteral("基准"),
                    line.control ? m_x.flag : QStringLiteral("! AR AP #")};
                wb << common;
                // Appending a list to a list adds its elements, so gl holds 23 values per line.
                // The four extra ones follow the order of the columns that glColumns adds.
                gl << common << number << period << date << 1;
            }
            m_interface->run(wb).finish();
            m_gl->run(gl).finish();
            // The interface rows just written are removed again, since a saved voucher no longer
            // waits; main checks at the end that the table is empty.
            m_unwait->run({voucher}).finish();
            m_lineLinks->run({voucher, date, control, head}).finish();
            // In Ap_Detail the drawn voucher number goes to iGLno_id, while ino_id takes the line
            // position and iSignSeq the period. In GL_accvouch ino_id holds the voucher number
            // itself, so the two columns must not be mixed up.
            m_rowLinks->run({voucher, period, kSign, number, control, digest, controlLine, date, m_x.flag, inv.type,
                             inv.cancelNo})
                .finish();
        }
        m_tx.commit();
        // Per invoice: the select, the two numbers, the work-table rows, the
        // interface rows and their removal, the voucher lines, two link
        // updates; BEGIN and COMMIT per block.
        return {watch.wall(), watch.cpu(), {qint64(count) * 9 + 2, std::exchange(m_unreported, 0), 0}};
    }

private:
    // Builds the VALUES part of a statement for several rows: tuples(2, 3) gives
    // (?,?),(?,?),(?,?).
    static QString tuples(int columns, int rows)
    {
        const QString one = QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(',') + QLatin1Char(')');
        return QStringList(rows, one).join(',');
    }
    // Serves both the interface insert and, through glColumns, the voucher insert. A column added
    // here needs a value at the same place in run's common list.
    static const QStringList& lineColumns()
    {
        static const QStringList c{"inid",   "ccode",      "md",     "mc",         "md_f",        "mc_f",
                                   "cdigest", "ccus_id",   "csup_id", "coutbillsign", "coutid",    "csign",
                                   "ioutperiod", "doutbilldate", "coutsysname", "coutno_id", "idoc", "cbill",
                                   "ccodecontrol"};
        return c;
    }
    static const QStringList& glColumns()
    {
        static const QStringList c = lineColumns() + QStringList{"ino_id", "iperiod", "dbill_date", "isignseq"};
        return c;
    }
    // Returns one work row in the column order of the m_work insert. The last value, ino_id, stays
    // null.
    QVariantList entry(const Invoice& inv, const QString& voucher, int inid, const QString& account, const Money& amount,
                       const QString& digest, const QString& partner,
                       const QVariant& line, bool control) const
    {
        // True for the control account of AR and for the other accounts of AP. An AR tax entry
        // gives true == false, so it is a credit; an AP tax entry gives false == false, so it is a
        // debit.
        const bool debit = m_ar == control;
        return {voucher,
                inid,
                account,
                (debit ? amount : Money()).toVariant(),
                (debit ? Money() : amount).toVariant(),
                digest,
                m_ar ? QVariant(partner) : QVariant(),
                m_ar ? QVariant() : QVariant(partner),
                inv.type,
                inv.number,
                m_ar ? QStringLiteral("SaleBillVouchs") : QStringLiteral("PurBillVouchs"),
                line.toString(),
                inv.type,
                inv.cancelNo,
                control ? m_x.flag : QStringLiteral("! AR AP #"),
                QVariant()};
    }

    const SideSetup& m_x;
    bool m_ar;
    bench::TransactionStatements m_tx;
    // Optional because the statements can only be set up in the constructor's body, after their
    // SQL text has been put together for the side.
    std::optional<Kept> m_select, m_number, m_glNumber, m_work, m_interface, m_gl, m_unwait, m_lineLinks, m_rowLinks;
    QString m_typeName;
    // One for each of the nine kept statements above. The first run reports them and sets this to
    // zero, so later blocks do not count them again. A further statement changes this figure, and
    // the nine per invoice in run if it is executed there.
    qint64 m_unreported = 9;
};

// What the vouchers of the invoices came to, voucher and ledger numbers
// and the invoice's own number written as marks so the two sets compare:
// per invoice its voucher's lines and the links of its lines and rows.
QStringList outcome(Db& db, const SideSetup& x, const std::vector<Invoice>& invoices, int from, int count)
{
    const bool ar = x.side == Side::AR;
    // DISTINCT folds the lines' links into one row when they all name the same voucher; an invoice
    // whose lines disagree gives several rows and is reported as having no one voucher.
    const QString voucherOf = ar ? QStringLiteral("SELECT DISTINCT l.cClue FROM SaleBillVouchs l JOIN SaleBillVouch h "
                                                  "ON h.SBVID = l.SBVID WHERE h.cVouchType = ? AND h.cSBVCode = ?")
                                 : QStringLiteral("SELECT DISTINCT l.cClue FROM PurBillVouchs l JOIN PurBillVouch h "
                                                  "ON h.PBVID = l.PBVID WHERE h.cPBVBillType = ? AND h.cPBVCode = ?");
    const QString lineLinks = ar ? QStringLiteral("SELECT l.dSignDate, l.cIncomeSub FROM SaleBillVouchs l JOIN SaleBillVouch h "
                                                  "ON h.SBVID = l.SBVID WHERE h.cVouchType = ? AND h.cSBVCode = ? ORDER BY l.AutoID")
                                 : QStringLiteral("SELECT l.dSignDate, l.cDebitHead FROM PurBillVouchs l JOIN PurBillVouch h "
                                                  "ON h.PBVID = l.PBVID WHERE h.cPBVBillType = ? AND h.cPBVCode = ? ORDER BY l.ID");
    QStringList out;
    for (int i = from; i < from + count; ++i) {
        const Invoice& inv = invoices[size_t(i)];
        const RecordSet v = db.query(voucherOf, {inv.type, inv.number});
        if (v.recordCount() != 1 || v.at(0, 0).toString().isEmpty()) {
            out << QStringLiteral("%1: no one voucher").arg(i - from);
            continue;
        }
        const QString voucher = v.at(0, 0).toString();
        QString text;
        // Ends each field, row and result with its own mark, so a missing row or an empty result
        // still changes the text and values cannot run together.
        auto add = [&](const RecordSet& rs) {
            for (int r = 0; r < rs.recordCount(); ++r) {
                for (int c = 0; c < rs.fieldCount(); ++c) text += rs.at(r, c).toString() + QLatin1Char('|');
                text += QLatin1Char(';');
            }
            text += QLatin1Char('\n');
        };
        const RecordSet lines = db.query(
            QStringLiteral("SELECT iperiod, csign, inid, ccode, md, mc, md_f, mc_f, cdigest, ccus_id, csup_id, coutbillsign, "
                           "coutid, coutsysname, cbill, idoc, doutbilldate, dbill_date, ccodecontrol FROM GL_accvouch "
                           "WHERE coutno_id = ? ORDER BY inid"),
            {voucher});
        add(lines);
        // The ledger number differs between the two sets, so it is not written out. It is looked
        // up here to be checked against the links below.
        const QString glNumber =
            db.scalar(QStringLiteral("SELECT MIN(ino_id) FROM GL_accvouch WHERE coutno_id = ?"), {voucher}).toString();
        add(db.query(lineLinks, {inv.type, inv.number}));
        // The first two columns are comparisons, not values: they say whether the row points at
        // this voucher and at its ledger number. The rest has to be equal on both sides and is
        // written as it is.
        add(db.query(QStringLiteral("SELECT cPZID = ?, iGLno_id = ?, cGLSign, iSignSeq, ino_id, cCode, cDigest, dPZDate "
                                    "FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ? ORDER BY Auto_ID"),
                     {voucher, glNumber.toInt(), x.flag, inv.type, inv.cancelNo}));
        // The number appears in the voucher's document column and inside the digests, and the two
        // sets have different numbers for the same card. Replacing it everywhere lets equal
        // vouchers give equal text.
        out << text.replace(inv.number, QStringLiteral("#"));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args =
        bench::readArgs(app.arguments(), QStringLiteral("vouchbatch"), 10000, dir, {QStringLiteral("--side")});
    // Upper-casing first means that ap and AP are both accepted.
    const QString sideName = args.options.value(QStringLiteral("--side"), QStringLiteral("AR")).toUpper();
    if (sideName != QLatin1String("AR") && sideName != QLatin1String("AP")) die(QStringLiteral("--side is AR or AP"));
    const SideSetup x = setupOf(sideName == QLatin1String("AP") ? Side::AP : Side::AR);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db, x);
    QTextStream out(stdout);

    // The same cards twice: the invoices of ours, then those of the baseline.
    const std::vector<Invoice> ours = makeInvoices(conn, x, args.size);
    // Invoice i of both lists comes from the same card, which makes the comparison by index below
    // meaningful. Each side needs its own set, because making a voucher writes links into the
    // invoice.
    const std::vector<Invoice> plain = makeInvoices(conn, x, args.size);
    Session s = bench::benchSession(conn, x.side, kLoginDate);
    s.locks = std::make_shared<bench::SoleLocks>();
    s.messages = std::make_shared<NoMessages>();
    // The baseline's constructor sets up statements on arap_VouchWb, so the table must exist
    // before it; the editor's prepare makes the same call on ours.
    CreateVoucherInterfaceTable(db);
    Baseline baseline(db, x);
    Timing oursTotal, baselineTotal;
    bench::takeTurns(
        args.size, kBlock, [&](int first, int n) { return runOurs(s, ours, first, n); },
        [&](int first, int n) { return baseline.run(plain, first, n); }, oursTotal, baselineTotal);

    // Both outcomes are read after the last turn, so these queries do not enter either side's
    // time.
    const QStringList made = outcome(db, x, ours, 0, args.size);
    const QStringList wanted = outcome(db, x, plain, 0, args.size);
    for (int i = 0; i < args.size; ++i)
        if (made[i] != wanted[i])
            die(QStringLiteral("invoice %1 differs:\nours:\n%2\nbaseline:\n%3").arg(i).arg(made[i], wanted[i]));
    // Each side writes rows here and has to clear them once its vouchers are saved; a leftover row
    // means a voucher was assembled but not taken over.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM arap_VouchWb")).toInt() != 0)
        die(QStringLiteral("vouchers left waiting"));

    const bool postgres = !db.isSqlite();
    out << "invoices: " << args.size << " of " << kInvoiceLines << " lines, side " << x.flag
        << ", one voucher each, database: " << conn->displayUrl() << "\n";
    bench::report(out, QStringLiteral("ours"), oursTotal, args.size, postgres, QStringLiteral("invoice"));
    bench::report(out, QStringLiteral("baseline"), baselineTotal, args.size, postgres, QStringLiteral("invoice"));
    // Wall time alone, summed over all blocks, and already contained in the total reported for
    // ours.
    out << QStringLiteral("of ours in the editor's saves: %1 s\n").arg(editorSeconds, 0, 'f', 3);
    out << bench::summaryLine(QStringLiteral("vouchbatch"), oursTotal.wall, baselineTotal.wall) << "\n";
    return 0;
}
