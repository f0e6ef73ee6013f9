#pragma once
// The debt analysis (欠款分析): how much each partner, or each other
// dimension of the partners' business, owes as of an end date, split into
// goods debt (货款), other receivables or payables and advances, optionally
// with the unaudited documents, the credit line, the alarm level, the last
// business and the earliest open debt. Everything is summed by the
// database in a few set-based statements over the connection-local work
// table TmpQkFx; the rows stream to the caller and the work table is
// dropped after every run, also after a failure.
#include "platform/db/Money.h"
#include "platform/db/SqlValue.h"
#include "platform/session/Progress.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace arap {

// The analysis objects of the condition dialog, in list order.
inline constexpr int kDebtObjectCount = 10;
enum DebtObject {
    kDebtPartner = 0,
    kDebtPartnerClass = 1,
    kDebtHeadPartner = 2,
    kDebtDistrict = 3,
    kDebtDepartment = 4,
    kDebtHeadDepartment = 5,
    kDebtPerson = 6,
    kDebtHeadPerson = 7,
    kDebtInventory = 8,
    kDebtInventoryClass = 9
};
struct DebtObjectInfo {
    QString text;  // the list text of the side ("客户", "供应商分类" ...)
    int referKind = 0;
    QString code, name, abbreviation;  // columns of the partner detail view
};
// An object of the side; index out of range gives the partner.
DebtObjectInfo DebtObjectOf(Side side, int index);

// The analysis request the condition dialog hands the result window.
struct DebtRequest {
    QString FLTable, MXTable;
    QString FLCode, FLName, FLAbbName;
    QString CXXM, CXAbbXM;
    bool mx = false;
    bool QH = false;
};
// The request of an object as a confirmation completes it.
DebtRequest DebtRequestFor(Side side, int object);

struct DebtColumns {
    QString code, name, abbreviation;
};
// The detail columns of a run: the object's own without detail, else the
// partner, or the inventory when QH is set and the object is not 存货.
DebtColumns DebtDetailColumns(const DebtRequest& r);

enum class DebtCreditFilter { All, Over, Within };

// The condition dialog's settings that every run reads.
struct DebtSettings {
    QString currency;  // empty: local amounts of every currency
    QDate endDate;
    std::optional<Money> lower, upper;
    int count = 0;       // 0: every group
    bool high = true;    // 高: largest debts first
    bool unaudited = false;
    bool shares = false;
    bool credit = true;
    DebtCreditFilter creditFilter = DebtCreditFilter::All;
    bool alarm = false;
    bool lastBusiness = false;
    bool earliest = false;
    bool goods = true;     // 货款
    bool other = true;     // 应收款 / 应付款
    bool advances = true;  // 预收款 / 预付款
};

// One group of the result.
struct DebtRow {
    QString fl, fl1, fl2, mx, mx1, mx2;
    Money qk, hk, ysk, skd;
    std::optional<Money> creditLine;
    QDate lastSaleDate;
    std::optional<Money> lastSaleAmount;
    QDate lastReceiptDate;
    std::optional<Money> lastReceiptAmount;
    QDate earlyDate;
    std::optional<Money> earlyAmount;
};

// The name of the work table; it exists only during a run.
inline constexpr const char* kDebtWorkTable = "TmpQkFx";

// One run: the groups of the selected item (empty: every item), in the
// order of the debt, handed one by one to the sink. Throws the database's
// error; the work tables are gone when it returns or throws. progress
// counts the run's statements.
void QueryDebt(const Session& s, const DebtRequest& request, const DebtSettings& settings, const QString& item,
               const DebtColumns& detail, const std::function<void(const DebtRow&)>& sink,
               const Progress& progress = {});

// The earliest debt's read of the detail ledger in a run of these
// settings, over the partners of the work table (kDebtWorkTable, column
// FL): what the plan tests read.
struct DebtStatement {
    QString sql;
    SqlParams params;
};
DebtStatement DebtEarliestLedgerStatement(const Session& s, const DebtRequest& request, const DebtSettings& settings,
                                          const QString& item);

// The 26 grid cells of a group (the alarm level read through GetAlarmRate).
QStringList DebtCells(const Session& s, const DebtSettings& settings, const DebtRow& row);

// The running totals and the "总计" row they make.
struct DebtTotals {
    Money qk, hk, ysk, skd;
    int rows = 0;
    void add(const DebtRow& r)
    {
        qk += r.qk;
        hk += r.hk;
        ysk += r.ysk;
        skd += r.skd;
        ++rows;
    }
};
QStringList DebtTotalCells(const DebtTotals& t);

// A share in per cent, "0.00"; empty when the part or the whole is 0.
QString DebtShare(Money part, Money whole);

}  // namespace arap
