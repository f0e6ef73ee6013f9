// The date check before the voucher question and the hand-over of a
// document's own posting to voucher making.
#include "vouchers/VoucherMaking.h"
#include "shell/Vouchers.h"

#include "platform/db/Db.h"
#include "support/SessionFixture.h"

namespace arap::test {
namespace {

TEST(CheckZDDateTest, VoucherDateBeforeTheDocumentDateIsRefused)
{
    // The voucher date may equal the document date or follow it; only an earlier one is refused.
    struct Case {
        const char* name;
        QString voucher;
        QString document;
        bool passes;
    };
    const Case cases[] = {
        {"same day", QStringLiteral("2025-03-15"), QStringLiteral("2025-03-15"), true},
        {"voucher a day later", QStringLiteral("2025-03-16"), QStringLiteral("2025-03-15"), true},
        {"voucher a day earlier", QStringLiteral("2025-03-14"), QStringLiteral("2025-03-15"), false},
        {"earlier across the year", QStringLiteral("2024-12-31"), QStringLiteral("2025-01-01"), false},
        {"later month, earlier day", QStringLiteral("2025-04-01"), QStringLiteral("2025-03-31"), true},
        {"short forms compare as dates", QStringLiteral("2025/3/9"), QStringLiteral("2025-03-10"), false},
        {"dotted form", QStringLiteral("2025.10.02"), QStringLiteral("2025-09-30"), true},
        {"document date missing", QStringLiteral("2025-03-15"), QString(), true},
        {"voucher date no date", QStringLiteral("2025-02-30"), QStringLiteral("2025-03-15"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message starts with leftover text, so a passing check has to clear it and not merely
        // leave it alone.
        QString message = QStringLiteral("left over");
        // Both values are read as dates. As text, 2025/3/9 would sort after 2025-03-10 because '/'
        // follows '-', and would pass; as a date it is a day earlier and is refused. Where one
        // side is no date, such as an empty document date or 2025-02-30, there is nothing to
        // compare and the check passes.
        EXPECT_EQ(CheckZDDate(c.voucher, c.document, message), c.passes);
        EXPECT_EQ(message, c.passes ? QString() : QStringLiteral("制单日期不能小于单据日期！"));
    }
}

class MakeProcPZTest : public SessionFixture {
protected:
    // Rows differ only in side, code, number and voucher; the document behind them stays the same.
    // An invalid QVariant stores a Null cPZID, which is a row still without a voucher.
    void detailRow(const QString& flag, const QString& code, const QString& number, const QVariant& voucher)
    {
        db().insertRow(QStringLiteral("Ap_Detail"),
                       {{QStringLiteral("cFlag"), flag},
                        {QStringLiteral("cVouchType"), QStringLiteral("R0")},
                        {QStringLiteral("cVouchID"), QStringLiteral("0000000001")},
                        {QStringLiteral("cProcStyle"), code},
                        {QStringLiteral("cCancelNo"), number},
                        {QStringLiteral("cPZID"), voucher.isValid() ? SqlValue(voucher.toString()) : SqlValue(kNull)}});
    }
};

TEST_F(MakeProcPZTest, RefusesARepeatAndWithoutLockServiceMakesNothing)
{
    const QString number = QStringLiteral("JZR00000000001");
    detailRow(QStringLiteral("AR"), QStringLiteral("R0"), number, QVariant());
    // A voucher of the other side, or of another processing, does not count.
    detailRow(QStringLiteral("AP"), QStringLiteral("R0"), number, QStringLiteral("记-0007"));
    detailRow(QStringLiteral("AR"), QStringLiteral("R0"), QStringLiteral("JZR00000000002"), QStringLiteral("记-0008"));

    // Nothing would keep two makers apart: refused as a lock held.
    EXPECT_FALSE(MakeProcPZ(QStringLiteral("R0"), number, QStringLiteral("0000000001")));
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("该客户已被锁定！"));

    // Messages pile up in the sink, so it is emptied before the second call for the count of one
    // to mean that call alone.
    sink().clear();
    // Now the receivables row itself has a voucher. There is still no lock service, yet the repeat
    // is reported and not the lock, so the search for an existing voucher comes before the
    // locking.
    db().exec(QStringLiteral("UPDATE Ap_Detail SET cPZID = ? WHERE cFlag = ? AND cCancelNo = ?"),
              {QStringLiteral("记-0009"), QStringLiteral("AR"), number});
    EXPECT_FALSE(MakeProcPZ(QStringLiteral("R0"), number, QStringLiteral("0000000001")));
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("凭证已生成,不能重复制单。"));
    EXPECT_EQ(sink().shown()[0].flags, 64);
    EXPECT_FALSE(sink().shown()[0].plain);
}

TEST_F(MakeProcPZTest, ValuesWithApostrophesAreMatchedAsTyped)
{
    const QString number = QStringLiteral("JZR0'1 OR '1'='1");
    // This row already has a voucher. If the quotes in number became part of the SQL condition, it
    // would match and the repeat message would come instead of the one for a processing without
    // rows.
    detailRow(QStringLiteral("AR"), QStringLiteral("R0"), QStringLiteral("JZR0other"), QStringLiteral("记-0001"));
    // Only the other processing has rows: this one is gone.
    EXPECT_FALSE(MakeProcPZ(QStringLiteral("R0"), number, QStringLiteral("'1")));
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("已被其他人生成凭证或取消操作"));

    sink().clear();
    // With a row under exactly this number the same call finds its voucher, so the apostrophes
    // neither widen the match nor prevent it.
    detailRow(QStringLiteral("AR"), QStringLiteral("R0"), number, QStringLiteral("记-0002"));
    MakeProcPZ(QStringLiteral("R0"), number, QStringLiteral("'1"));
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("凭证已生成,不能重复制单。"));
}

}  // namespace
}  // namespace arap::test
