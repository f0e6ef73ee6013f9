#pragma once
// What the tests of the manual write-off sheet share: settlement lines and
// bills as the grids show them, a table of middle-currency rates (1 美元 =
// 2 人民币 = 0.8 欧元, middle 美元), and the sheet's cells as text.
#include "platform/db/Money.h"
#include "platform/session/Session.h"
#include "verification/HxSheet.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace arap::test {

inline Money amt(const char* text)
{
    const auto v = Money::parse(QString::fromLatin1(text), QLocale::c());
    if (!v) throw std::invalid_argument(text);
    return *v;
}

// Middle 美元 (not the local 人民币); tolerance as given.
inline std::shared_ptr<MidRateTable> usdRates(const char* tolerance = "0")
{
    return std::make_shared<MidRateTable>(QStringLiteral("美元"), QStringLiteral("人民币"), amt(tolerance),
                                          std::vector<MidRateTable::Entry>{
                                              {QStringLiteral("美元"), 1.0, 2.0, true},
                                              {QStringLiteral("人民币"), 0.5, 1.0, true},
                                              {QStringLiteral("欧元"), 1.25, 2.5, true},
                                          });
}

// A settlement line of 48 "SK<n>" line n with its open amount.
inline HxRow settleLine(int n, const char* balance, const QString& currency = QStringLiteral("人民币"),
                        const char* rate = "1", const QString& kind = QStringLiteral("应收款"))
{
    HxRow r;
    r.setCell("cVouchType", "48");
    r.setCell("cVouchID", QStringLiteral("SK%1").arg(n));
    r.setCell("ID", QString::number(n));
    r.setCell("cDwCode", "C001");
    r.setCell("cExch_Name", currency);
    r.setCell("iExchRate", QString::fromLatin1(rate));
    r.setCell("dVouchDate", "2025-06-01");
    r.setCell("bPrePay", "0");
    r.setCell("iType", kind);
    r.setCell("iRAmount_f", amt(balance).toGroupedString(2));
    return r;
}

// A bill row "R0" number "B<n>", id n, its open amount and discount rate.
inline HxRow billRow(int n, const char* balance, double rate = 0, const QString& currency = QStringLiteral("人民币"))
{
    HxRow r;
    r.setCell("cVouchType", "R0");
    r.setCell("cVouchID", QStringLiteral("B%1").arg(n));
    r.setCell("ID", QString::number(n));
    r.setCell("cInvCode", "");
    r.setCell("dVouchDate", "2025-05-01");
    r.setCell("cAccountPDate", "2025-06-01");
    r.setCell("cExch_Name", currency);
    r.setCell("iRAmount_f", amt(balance).toGroupedString(2));
    r.setCell("iZkRate", QString::number(rate));
    r.setCell("iCanZk", rate > 0 ? amt(balance).multipliedBy(rate / 100.0, 4).toGroupedString(2) : QStringLiteral("0.00"));
    return r;
}

inline HxSheet sameSheet(std::vector<HxRow> lines, std::vector<HxRow> bills, int mode = 1)
{
    HxSheet s;
    s.bSameHx = true;
    s.CancelMode = mode;
    s.cRPFlag = QStringLiteral("48");
    s.cDwCode = QStringLiteral("C001");
    s.dHxDate = QDate(2025, 6, 30);
    s.settle.rows = std::move(lines);
    s.bills.rows = std::move(bills);
    return s;
}

inline HxSheet midSheet(std::vector<HxRow> lines, std::vector<HxRow> bills, const char* tolerance = "0")
{
    HxSheet s = sameSheet(std::move(lines), std::move(bills), 0);
    s.bSameHx = false;
    s.mid = usdRates(tolerance);
    return s;
}

// The amount cells of a bill row: "settled/discount/middle".
inline QString billCells(const HxSheet& s, int row)
{
    const HxRow& r = row == HxSheet::kTotalsRow ? s.bills.totals : s.bills.rows[size_t(row)];
    return r.cell("iSettle") + "/" + r.cell("iZk") + "/" + r.cell("iSettleMid");
}

// A session without a database: local amounts of the local currency only.
inline Session bareSession(Side side = Side::AR)
{
    Session s;
    s.side = side;
    return s;
}

}  // namespace arap::test
