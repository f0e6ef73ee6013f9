#pragma once
// Voucher making's test kit: the processings' small account set with a
// revenue account and the merge options, entries as the builders build
// them for audited sales invoices, assembly with those entries, the save
// of a waiting voucher with the write-back, and the links' invariants.
#include "../posting/ProcessingKit.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/gl/GlVouchers.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/suite/SysInfo.h"
#include "vouchers/VoucherAssembly.h"
#include "vouchers/VoucherWriteBack.h"

#include <map>

namespace arap::test {

inline const QString T1 = QStringLiteral("TmpZD1");
inline const QString T2 = QStringLiteral("TmpZD2");

class VoucherFixture : public ProcessingFixture {
protected:
    VoucherFixture()
    {
        conn->insertRow("code", {{"ccode", "6001"}, {"ccode_name", "主营业务收入"}, {"bend", 1}});
        conn->insertRow("code", {{"ccode", "1123"}, {"ccode_name", "应收账款二"}, {"cother", "AR"}, {"bend", 1}, {"bcus", 1}});
        conn->exec("UPDATE code SET bcus = 1 WHERE ccode = '1122'");
        info->setSysID(QStringLiteral("AR"));
        info->setOption(QStringLiteral("MakeShtFs"), QStringLiteral("1"));
        info->setOption(QStringLiteral("CtlMakeShtFs"), QStringLiteral("1"));
        // The summaries are the entries' own texts.
        conn->exec("UPDATE Ap_DigSet SET bSelect = CASE WHEN cId = 'cdigest' THEN 1 ELSE 0 END");
    }

    Session s() const
    {
        Session x = session(Side::AR);
        x.sysInfo = info;
        return x;
    }

    // A basic account row with the account of each side.
    void basicAccount(const char* row, const char* ar, const char* ap)
    {
        conn->exec("UPDATE Ap_InputCode SET cArCode = ?, cApCode = ? WHERE cNum = ?",
                   {QString::fromUtf8(ar), QString::fromUtf8(ap), QString::fromUtf8(row)});
    }

    static clsFL base(const QString& type, const QString& number, const QString& cancelNo)
    {
        clsFL e;
        e.coutsign = QStringLiteral("SA");
        e.coutbillsign = type;
        e.coutid = number;
        e.cSign = QStringLiteral("记");
        e.cDigest = QStringLiteral("销售 O'Neil");
        e.cProcStyle = type;
        e.cCancelNo = cancelNo;
        e.ccus_id = QStringLiteral("C001");
        e.bvouchedit = e.bvouchAddordele = true;
        return e;
    }

    // The entries of a two-sided sales invoice: a receivable entry bound to
    // the controlled account per line (linked to the line), a revenue
    // entry per line.
    std::vector<clsFL> invoiceEntries(const QString& number, const std::vector<qint64>& lines)
    {
        std::vector<clsFL> out;
        for (qint64 id : lines) {
            const Money amount = Money::fromVariant(conn->scalar("SELECT iNatSum FROM SaleBillVouchs WHERE AutoID = ?", {id}));
            clsFL ar = base(QStringLiteral("26"), number, QStringLiteral("JZ26") + number);
            ar.cCode = QStringLiteral("1122");
            ar.md = ar.md_f = amount;
            ar.ccodecontrol = QStringLiteral("AR");
            ar.cTableName = QStringLiteral("SaleBillVouchs");
            ar.cFieldName = QStringLiteral("AutoID");
            ar.iBillno_id = QString::number(id);
            clsFL revenue = base(QStringLiteral("26"), number, QStringLiteral("JZ26") + number);
            revenue.cCode = QStringLiteral("6001");
            revenue.mc = revenue.mc_f = amount;
            revenue.bvalueedit = revenue.bcodeedit = true;
            revenue.ccodecontrol = QStringLiteral("! AR AP #");
            revenue.cTableName = ar.cTableName;
            revenue.cFieldName = ar.cFieldName;
            revenue.iBillno_id = ar.iBillno_id;
            out.push_back(ar);
            out.push_back(revenue);
        }
        return out;
    }

    // Assembles the requests (batch, entries) into waiting vouchers.
    void assemble(const std::vector<std::pair<QString, std::vector<clsFL>>>& batches)
    {
        clsZDList list;
        std::map<long, std::vector<clsFL>> byRequest;
        for (const auto& [batch, entries] : batches) {
            auto r = std::make_shared<clsZD>();
            r->cPH = batch;
            r->cProcSign = QStringLiteral("SA");
            r->dBillDate = day(6, 25);
            byRequest[list.count() + 1] = entries;
            r->cVouchID = QString::number(list.count() + 1);
            list.Add(r);
        }
        CreateZDTmp(s(), T1);
        const AssemblyAnswer a = AssemblePZ(s(), list, T1, T2, [&](const Session&, const clsZD& request, clsFLList& out) {
            int inid = 0;
            for (clsFL e : byRequest[request.cVouchID.toLong()]) {
                e.coutno_id = request.cPH.toInt();
                e.cProcNo = request.cPH;
                e.inid = ++inid;
                out.AddFL(std::make_shared<clsFL>(e));
            }
            return true;
        });
        if (!a.ok) throw std::runtime_error(a.refusal.toStdString());
    }

    // The new-voucher save's write-back, as the editor host runs it.
    static GlVoucherStore::SaveCallback writeBack(const Session& x)
    {
        return [x](const RecordSet& lines) {
            const QString v = lines.at(0, QStringLiteral("coutno_id")).toString();
            return WriteBackZDTmp(x, lines, T1) && UpdateDetailByPz(x, T1, v) && WriteBackBills(x, T1, v);
        };
    }

    // Saves the first waiting voucher after the edit; its voucher id.
    QString saveFirst(const std::function<void(GlVoucher&)>& edit = {}, const Session* with = nullptr)
    {
        const Session x = with ? *with : s();
        GlVoucherStore store(x);
        std::vector<GlVoucher> waiting = store.loadWaiting();
        if (waiting.empty()) throw std::runtime_error("no waiting voucher");
        GlVoucher v = waiting.front();
        if (edit) edit(v);
        const DocAnswer a = store.saveNew(v, writeBack(x));
        if (!a.ok) throw std::runtime_error(a.reason.toStdString());
        return v.outNoId;
    }

    // I9 of the documents and rows touched here, and I8 of the ledger.
    QString brokenLinks() const
    {
        QStringList out;
        if (const QString b = broken(); !b.isEmpty()) out << b;
        if (count("SELECT COUNT(*) FROM Ap_Detail WHERE iFlag = 3 AND cPZID IS NULL") > 0) out << "I9 flag-3 row without voucher";
        // The line's own rows (its invoice's posting or cash settlement);
        // a processing's rows on the line carry the processing's voucher.
        if (count("SELECT COUNT(*) FROM SaleBillVouchs l JOIN Ap_Detail d ON d.iBVid = l.AutoID AND d.cFlag = 'AR' "
                  "AND d.cCoVouchType IN ('26', '27', '28', '29') AND d.iFlag = 0 "
                  "AND d.cProcStyle IN ('26', '27', '28', '29', 'XJ') "
                  "WHERE COALESCE(l.cClue, '') <> COALESCE(d.cPZID, '')")
            > 0)
            out << "I9 invoice line and its row disagree";
        if (count("SELECT COUNT(*) FROM Ap_CloseBill b WHERE b.cPZID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM Ap_Detail d "
                  "WHERE d.cPZID = b.cPZID)")
            > 0)
            out << "I9 receipt linked to a voucher no row has";
        // Other documents, receipts and payments, contract settlements: the
        // mark is the voucher of the own rows, and only an audited one has
        // it.
        for (const auto& [name, sql] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"other document", "SELECT COUNT(*) FROM Ap_Vouch h JOIN Ap_Detail d ON d.cFlag = h.cFlag "
                                    "AND d.cProcStyle = h.cVouchType AND d.cCancelNo = 'JZ' || h.cVouchType || h.cVouchID "
                                    "WHERE COALESCE(h.cPZID, '') <> COALESCE(d.cPZID, '') "
                                    "OR (h.cPZID IS NOT NULL AND COALESCE(h.cCheckMan, '') = '')"},
                 {"receipt", "SELECT COUNT(*) FROM Ap_CloseBill h JOIN Ap_Detail d ON d.cFlag = h.cFlag "
                             "AND d.cProcStyle = h.cVouchType AND d.cCancelNo = 'JZ' || h.cVouchType || h.cVouchID "
                             "WHERE COALESCE(h.cPZID, '') <> COALESCE(d.cPZID, '') "
                             "OR (h.cPZID IS NOT NULL AND COALESCE(h.cCheckMan, '') = '')"},
                 {"contract settlement", "SELECT COUNT(*) FROM CM_Balance h JOIN Ap_Detail d ON d.cFlag = h.cFlag "
                                         "AND d.cProcStyle = '60' AND d.cCancelNo = 'JZ60' || h.cBalanceID "
                                         "WHERE COALESCE(h.cPZID, '') <> COALESCE(d.cPZID, '') "
                                         "OR (h.cPZID IS NOT NULL AND COALESCE(h.cAdmin, '') = '')"}})
            if (count(QString::fromLatin1(sql)) > 0) out << QStringLiteral("I9 %1 and its own rows disagree").arg(QLatin1String(name));
        return out.join(QLatin1Char('\n'));
    }

    // Rows of the invoice's own posting: cPZID, cCode, ino_id, cDigest.
    QString invoiceRows(const QString& number) const
    {
        const RecordSet r = conn->query(
            "SELECT cPZID, cCode, ino_id, cDigest, iGLno_id, cGLSign, dPZDate FROM Ap_Detail WHERE cCancelNo = ? "
            "ORDER BY Auto_ID",
            {QStringLiteral("JZ26") + number});
        QStringList out;
        for (int i = 0; i < r.recordCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < r.fieldCount(); ++c) cells << r.at(i, c).toString();
            out << cells.join(QLatin1Char(','));
        }
        return out.join(QLatin1Char(';'));
    }

    // The module's tables and the work table as text.
    QString state() const
    {
        QString out = snapshot();
        for (const char* sql : {"SELECT AutoID, cClue, dSignDate, cIncomeSub, cItemCode FROM SaleBillVouchs ORDER BY AutoID",
                                "SELECT * FROM Ap_Note_Sub ORDER BY ID", "SELECT * FROM Ar_BadPara",
                                "SELECT * FROM TmpZD1 ORDER BY iPos", "SELECT COUNT(*) FROM GL_accvouch"}) {
            const RecordSet rs = conn->query(QString::fromLatin1(sql));
            for (int r = 0; r < rs.recordCount(); ++r)
                for (int c = 0; c < rs.fieldCount(); ++c) out += rs.at(r, c).toString() + QLatin1Char('|');
            out += QStringLiteral("--\n");
        }
        return out;
    }

    std::shared_ptr<SysInfo> info = std::make_shared<SysInfo>();
};

}  // namespace arap::test
