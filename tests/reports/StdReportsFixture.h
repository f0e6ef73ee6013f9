#pragma once
// The standard reports over a small book, and each report computed from its
// stored definition as the report manager runs it.
#include "platform/db/Db.h"
#include "platform/reportmgr/RptDefinitions.h"
#include "platform/reportmgr/RptManager.h"
#include "reports/ReportCallBack.h"
#include "reports/ReportDrill.h"
#include "reports/StandardReports.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "support/LoginEnv.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

// Texts shown as texts in the failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Names of their own, apart from the other report tests of the program.
namespace arap::test::stdreports {

inline SqlValue yuan(double v) { return Money::fromCents(qRound64(v * 100)); }

struct Line {
    const char* flag;
    const char* partner;
    int period;
    const char* date;
    const char* type;
    const char* id;
    double debit;
    double credit;
    const char* coType = nullptr;
    const char* coId = nullptr;
    const char* proc = nullptr;
    int iFlag = 0;
    double foreign = 0;  // on the debit or credit, whichever is not 0
    double quantity = 0;
    const char* currency = "人民币";
    const char* dept = nullptr;
};

// C01: an opening balance, an invoice in dollars with a quantity, a receipt
// that settles part of it, another document, a red-letter offset against
// that document, and a voucher copy that no report reads. C02: an invoice
// settled in full. C03: an opening debit and credit that cancel. V01 on
// the payables side: an opening credit, an invoice and a payment. C01 and
// V01 name each other as related partners. Unaudited documents stand
// beside the ledger (see fillUnaudited).
inline void fillUnaudited(Db& db);

inline void fillBook(Db& db)
{
    db.insertRow("Customer", {{"cCusCode", "C01"}, {"cCusName", "一号客户"}, {"cCusAbbName", "一号"}, {"iid", 1},
                              {"cRelVendor", "V01"}});
    db.insertRow("Customer", {{"cCusCode", "C02"}, {"cCusName", "二号客户"}, {"cCusAbbName", "二号"}, {"iid", 2}});
    db.insertRow("Customer", {{"cCusCode", "C03"}, {"cCusName", "三号客户"}, {"cCusAbbName", "三号"}, {"iid", 3}});
    db.insertRow("Vendor", {{"cVenCode", "V01"}, {"cVenName", "一号供应商"}, {"cVenAbbName", "供一"}, {"iid", 1},
                            {"cRelCustomer", "C01"}});
    const Line lines[] = {
        {"AR", "C01", 0, "2026-01-01", "R0", "Q1", 1000, 0, "R0", "Q1"},
        {"AR", "C01", 1, "2026-01-10", "26", "I1", 500, 0, "26", "I1", "26", 0, 70, 10, "美元", "01"},
        {"AR", "C01", 2, "2026-02-05", "48", "R1", 0, 300, "26", "I1", "48", 0, 0, 0, "人民币", "01"},
        {"AR", "C01", 3, "2026-03-03", "R0", "O1", 200, 0, "R0", "O1", "R0", 0, 0, 0, "人民币", "01"},
        {"AR", "C01", 3, "2026-03-04", "9N", "H1", 0, 50, "R0", "O1", "9N", 0, 0, 0, "人民币", "01"},
        {"AR", "C01", 3, "2026-03-05", "26", "I1", 999, 0, "26", "I1", "26", 3},
        {"AR", "C02", 2, "2026-02-10", "26", "I2", 800, 0, "26", "I2", "26", 0, 0, 0, "人民币", "02"},
        {"AR", "C02", 2, "2026-02-20", "48", "R2", 0, 800, "26", "I2", "48", 0, 0, 0, "人民币", "02"},
        {"AR", "C03", 0, "2026-01-01", "R0", "Q3", 100, 0, "R0", "Q3"},
        {"AR", "C03", 0, "2026-01-01", "R0", "Q4", 0, 100, "R0", "Q4"},
        {"AR", "C01", 5, "2026-05-05", "R0", "O5", 123, 0, "R0", "O5"},
        {"AP", "V01", 0, "2026-01-01", "P0", "Q9", 0, 400, "P0", "Q9"},
        {"AP", "V01", 2, "2026-02-11", "27", "P1", 0, 600, "27", "P1", "27"},
        {"AP", "V01", 3, "2026-03-12", "49", "F1", 250, 0, "27", "P1", "49"},
    };
    for (const Line& l : lines) {
        ColumnValues v{{"cFlag", l.flag},          {"cDwCode", l.partner},   {"iPeriod", l.period},
                       {"dRegDate", l.date},       {"dVouchDate", l.date},   {"cVouchType", l.type},
                       {"cVouchID", l.id},         {"cDigest", QStringLiteral("摘要") + QLatin1String(l.id)},
                       {"iDAmount", yuan(l.debit)}, {"iCAmount", yuan(l.credit)}, {"iFlag", l.iFlag},
                       {"cExch_Name", QString::fromUtf8(l.currency)},
                       {"iExchRate", l.foreign != 0 ? 7.0 : 1.0},
                       {"iDAmount_f", yuan(l.debit != 0 ? (l.foreign != 0 ? l.foreign : l.debit) : 0)},
                       {"iCAmount_f", yuan(l.credit != 0 ? l.credit : 0)},
                       {"iDAmount_s", l.debit != 0 ? l.quantity : 0.0},
                       {"iCAmount_s", l.credit != 0 ? l.quantity : 0.0},
                       {"cPZID", QStringLiteral("PZ-") + QLatin1String(l.id)}};
        if (l.coType) v.push_back({"cCoVouchType", l.coType});
        if (l.coId) v.push_back({"cCoVouchID", l.coId});
        v.push_back({"cProcStyle", l.proc ? SqlValue(l.proc) : SqlValue(l.type)});
        if (l.dept) v.push_back({"cDeptCode", l.dept});
        db.insertRow("Ap_Detail", v);
    }
    fillUnaudited(db);
}

// Documents not audited yet, each beside one that is audited (or voided)
// and so is no addition. C01: a sales invoice of two lines (150 in
// February), a receipt of 60 and a refund of 10 in March. C02: other
// documents, a debit of 70 dated last year, a credit of 15 in January, a
// debit of 40 in March and one in April. V01: a purchase invoice of 30 in
// February and a payment of 20 in March.
inline void fillUnaudited(Db& db)
{
    const auto invoice = [&db](int id, const char* no, const char* date, const char* verifier, const char* voided,
                               std::initializer_list<std::pair<const char*, double>> lines) {
        db.insertRow("SaleBillVouch", {{"SBVID", id}, {"cSBVCode", no}, {"cVouchType", "26"}, {"dDate", date},
                                       {"cCusCode", "C01"}, {"cexch_name", "人民币"},
                                       {"cVerifier", verifier ? SqlValue(verifier) : SqlValue(kNull)},
                                       {"cInvalider", voided ? SqlValue(voided) : SqlValue(kNull)}});
        for (const auto& [inventory, amount] : lines)
            db.insertRow("SaleBillVouchs", {{"SBVID", id}, {"cInvCode", inventory}, {"iNatSum", yuan(amount)},
                                            {"iSum", yuan(amount)}, {"iQuantity", amount / 50}});
    };
    invoice(1, "S9", "2026-02-12", nullptr, nullptr, {{"A1", 100}, {"A2", 50}});
    invoice(2, "S8", "2026-02-13", "审核人", nullptr, {{"A1", 1000}});
    invoice(3, "S7", "2026-02-14", nullptr, "作废人", {{"A1", 2000}});
    struct Doc {
        const char* table;
        const char* flag;
        const char* partner;
        const char* type;
        const char* no;
        const char* date;
        int debit;  // Ap_Vouch's direction
        double amount;
        const char* checker;
    };
    const Doc docs[] = {
        {"Ap_Vouch", "AR", "C02", "R0", "U3", "2025-12-20", 1, 70, nullptr},
        {"Ap_Vouch", "AR", "C02", "R0", "U2", "2026-01-20", 0, 15, nullptr},
        {"Ap_Vouch", "AR", "C02", "R0", "U1", "2026-03-01", 1, 40, nullptr},
        {"Ap_Vouch", "AR", "C02", "R0", "U4", "2026-04-02", 1, 90, nullptr},
        {"Ap_Vouch", "AR", "C02", "R0", "U5", "2026-03-02", 1, 5000, "审核人"},
        {"Ap_CloseBill", "AR", "C01", "48", "K1", "2026-03-10", 0, 60, nullptr},
        {"Ap_CloseBill", "AR", "C01", "49", "K2", "2026-03-11", 0, 10, nullptr},
        {"Ap_CloseBill", "AR", "C01", "48", "K3", "2026-03-11", 0, 5000, "审核人"},
        {"Ap_CloseBill", "AP", "V01", "49", "F9", "2026-03-13", 0, 20, nullptr},
    };
    for (const Doc& d : docs) {
        ColumnValues v{{"cFlag", d.flag},          {"cVouchType", d.type},     {"cVouchID", d.no},
                       {"dVouchDate", d.date},     {"cDwCode", d.partner},     {"cexch_name", "人民币"},
                       {"iAmount", yuan(d.amount)}, {"iAmount_f", yuan(d.amount)},
                       {"cCheckMan", d.checker ? SqlValue(d.checker) : SqlValue(kNull)}};
        if (QLatin1String(d.table) == QLatin1String("Ap_Vouch")) v.push_back({"bd_c", d.debit});
        db.insertRow(d.table, v);
    }
    db.insertRow("PurBillVouch", {{"PBVID", 1}, {"cPBVCode", "PB9"}, {"cPBVBillType", "01"}, {"dPBVDate", "2026-02-15"},
                                  {"cVenCode", "V01"}, {"cUnitCode", "V01"}, {"cExch_Name", "人民币"},
                                  {"cPBVVerifier", kNull}, {"bNegative", 0}, {"iNetLock", 0}});
    db.insertRow("PurBillVouchs", {{"PBVID", 1}, {"iSum", yuan(30)}, {"iOriSum", yuan(30)}});

    // Goods sent to C01 and not invoiced: 100 open of an audited note in
    // March, a return of 30 in February; an unaudited note and a settled
    // one are none. Goods received from V01: 80 in February.
    struct Note {
        int id;
        const char* no;
        const char* date;
        const char* verifier;
        int returned;
        double amount;
        double settled;
    };
    const Note notes[] = {{1, "D1", "2026-03-06", "审核人", 0, 120, 20},
                          {2, "D2", "2026-02-07", "审核人", 1, 30, 0},
                          {3, "D3", "2026-03-07", nullptr, 0, 500, 0},
                          {4, "D4", "2026-03-08", "审核人", 0, 70, 70}};
    for (const Note& n : notes) {
        db.insertRow("dispatchlist", {{"DLID", n.id}, {"cDLCode", n.no}, {"cVouchType", "05"}, {"dDate", n.date},
                                      {"cCusCode", "C01"}, {"cexch_name", "人民币"},
                                      {"cVerifier", n.verifier ? SqlValue(n.verifier) : SqlValue(kNull)},
                                      {"bReturnFlag", n.returned}});
        db.insertRow("dispatchlists", {{"DLID", n.id}, {"cInvCode", "A1"}, {"iQuantity", 1.0}, {"iSum", yuan(n.amount)},
                                       {"iNatSum", yuan(n.amount)}, {"iSettleSum", yuan(n.settled)},
                                       {"iNatSettleSum", yuan(n.settled)}});
    }
    db.insertRow("arap_GoodsIn", {{"ID", 1}, {"cCode", "G1"}, {"dDate", "2026-02-20"}, {"cVenCode", "V01"},
                                  {"cexch_name", "人民币"}, {"cHandler", "经手人"}, {"bRedVouch", 0}});
    db.insertRow("arap_GoodsIns", {{"ID", 1}, {"iQuantity", 4.0}, {"iSum", yuan(80)}, {"iOriSum", yuan(80)}});
}

// A computed report: its rows as texts by column name.
struct Sheet {
    QStringList columns;
    QList<QList<RptValue>> rows;
    QList<RptRowKind> kinds;

    QString at(int row, const char* col) const
    {
        const int c = int(columns.indexOf(QLatin1String(col)));
        return c < 0 ? QStringLiteral("?") : RptCellText(rows.at(row).at(c));
    }
    // The rows' texts of a few columns, joined by "|".
    QStringList lines(std::initializer_list<const char*> cols) const
    {
        QStringList out;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (const char* c : cols) cells << at(r, c);
            out << cells.join(u'|');
        }
        return out;
    }
};

class StdReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("std-reports-book-3"), fillBook); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        s.db = std::shared_ptr<Db>(s_db->connect());
        s.side = Side::AR;
        s.operatorId = QStringLiteral("demo");
        s.loginDate = QDate(2026, 3, 15);
        s.calendar = AccountCalendar(2026);
    }

    // The report's stored definition, its defaults, then the given values.
    Sheet run(Side side, StdReportKind kind, const QList<QPair<QString, QStringList>>& values = {},
              const QString& groupColumn = QString())
    {
        s.side = side;
        const QString name = StdReportName(side, kind);
        const std::optional<RptDefinition> def = rptdefs::Find(*s.db, sideText(side), name);
        EXPECT_TRUE(def.has_value()) << name.toStdString();
        if (!def) return {};
        RptFormat format = def->format();
        if (!groupColumn.isEmpty())
            for (RptColumn& c : format.cols) c.TpyGroup = c.Name.compare(groupColumn, Qt::CaseInsensitive) == 0 ? 2 : 0;
        RptFilter filter = def->filter();
        InitReportFilter(s, name, filter, &format);
        for (const auto& [item, ends] : values) {
            RptFilterItem* i = filter.itemByName(item);
            EXPECT_NE(i, nullptr) << item.toStdString();
            if (!i) continue;
            i->setValue1(ends.value(0));
            i->setValue2(ends.value(1));
        }
        filter.prepare(true);
        StdLedgerData data(side, kind);
        Sheet sheet;
        sheet.columns = data.columns();
        data.compute(s, filter, format, [&](RptRow&& r) {
            sheet.rows.append(QList<RptValue>(r.values.begin(), r.values.end()));
            sheet.kinds.append(r.kind);
        });
        return sheet;
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    Session s;
};

inline const QList<QPair<QString, QStringList>> kQ1{{"iMonth", {"1", "3"}}};

}  // namespace arap::test::stdreports
