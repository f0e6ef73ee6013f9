#pragma once
// The demo company logged in on the receivables side, with vouchers put
// into the interface table as voucher making leaves them.
#include "platform/db/Db.h"
#include "platform/gl/GlVouchers.h"
#include "platform/gl/ZzPub.h"
#include "shell/LoginSession.h"
#include "support/DemoSession.h"

#include <QString>
#include <vector>

namespace arap::test {

// One interface line; amounts in yuan.
struct WbLine {
    QString code;
    double md = 0;
    double mc = 0;
    QString control;  // ccodecontrol
    QString customer;
    QString digest = QStringLiteral("销售商品");
    // Switch columns set to 0 on this line.
    QStringList off = {};
    // Further columns as they are.
    ColumnValues extra = {};
};

class GlFixture : public DemoSessionFixture {
protected:
    void SetUp() override;

    Session session() const { return SessionOf(g); }
    ZzPub& zz() { return *g.gZzPub; }
    // Puts a voucher into the interface table: voucher id, date, lines
    // numbered 1 … n; each line's document number is "D" + id.
    void wait(const QString& outNoId, const std::vector<WbLine>& lines,
              const QString& date = QStringLiteral("2025-03-15"));
    // A voucher of the lines, not from the interface table.
    GlVoucher voucher(const std::vector<WbLine>& lines, const QString& date = QStringLiteral("2025-03-15"));
    // Stores it; fails the test when refused.
    GlVoucher stored(const std::vector<WbLine>& lines, const QString& date = QStringLiteral("2025-03-15"));

    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"), const SqlParams& p = {});
    // Every row of the table as text, in a stable order.
    QStringList rows(const QString& table);
};

}  // namespace arap::test
