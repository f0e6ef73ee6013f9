// The forecast grid's rows: data rows, the "小计" rows of details and
// objects, the "合计" row, class summary rows left out of the sums, the
// class indents, exact quantity subtotals and empty cells for zeros.
#include "analyses/ForecastGrid.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

// Runs hand-built forecast rows through ForecastGridFiller and compares the grid rows it hands
// back as text. A test sets the layout, row() builds the input, and fill() adds the rows in the
// given order, calls finish() and joins what the callback received into one string per grid row.
// The comparison covers a letter for the row kind and eight chosen columns.
ForecastRow row(const char* fl, const char* mx, double total, double qty = 0, int grade = 0, const char* doc = "")
{
    ForecastRow r;
    r.FLCode = QString::fromUtf8(fl);
    r.FLName = QStringLiteral("名") + r.FLCode;
    r.MXCode = QString::fromUtf8(mx);
    r.MXName = r.MXCode.isEmpty() ? QString() : QStringLiteral("名") + r.MXCode;
    r.iGrd = grade;
    r.cVouchID = QString::fromUtf8(doc);
    // Goes through whole cents, so 100 becomes 10000 cents; Total and Hk start out equal.
    r.Total = r.Hk = Money::fromCents(qRound64(total * 100));
    r.Total_s = qty;
    r.HkP[0] = r.Hk;
    return r;
}

// A kind outside the four cases comes back as "?", which shows up as a mismatch in the compared
// text.
const char* kindText(ForecastGridRowKind k)
{
    switch (k) {
    case ForecastGridRowKind::Data: return "D";
    case ForecastGridRowKind::DetailSubtotal: return "d";
    case ForecastGridRowKind::ObjectSubtotal: return "o";
    case ForecastGridRowKind::Total: return "T";
    }
    return "?";
}

// "kind|0|1|3|4|7|13|15|24" per grid row.
QStringList fill(const ForecastGridLayout& layout, const QList<ForecastRow>& rows)
{
    QStringList out;
    ForecastGridFiller f(layout, [&](ForecastGridRowKind kind, const QStringList& c) {
        EXPECT_EQ(c.size(), kForecastColumns);
        out << QStringList{QLatin1String(kindText(kind)), c[0], c[1], c[3], c[4], c[7], c[13], c[15], c[24]}.join(u'|');
    });
    for (const ForecastRow& r : rows) f.add(r);
    // The closing subtotals and the total can come only after the last row is added, so out is
    // complete from here on.
    f.finish();
    return out;
}

TEST(ForecastGridTest, ObjectSubtotalsSumQuantitiesExactly)
{
    ForecastGridLayout l;
    l.quantityDecimals = 3;
    // Shown with two decimals (1.23, 2.11), summed as 3.345.
    EXPECT_EQ(fill(l, {row("K01", "I1", 100, 1.234), row("K01", "I2", 50, 2.111), row("K02", "I1", 30)}),
              (QStringList{"D|K01|名K01|I1|名I1||1.23|100.00|100.00", "D|K01|名K01|I2|名I2||2.11|50.00|50.00",
                           "o|K01|小计||||3.345|150.00|", "D|K02|名K02|I1|名I1|||30.00|30.00", "o|K02|小计|||||30.00|",
                           "T|合计|||||3.345|180.00|"}));
}

TEST(ForecastGridTest, DocumentModeDetailAndObjectSubtotals)
{
    ForecastGridLayout l;
    l.document = true;
    // SF has amount 0: its amount cells are empty, yet K02 still gets both of its subtotal rows.
    EXPECT_EQ(fill(l, {row("K01", "K01", 100, 0, 0, "SA"), row("K01", "K01", 200, 0, 0, "SB"), row("K02", "K02", 0, 0, 0, "SF")}),
              (QStringList{"D|K01|名K01|K01|名K01|SA||100.00|100.00", "D|K01|名K01|K01|名K01|SB||200.00|200.00",
                           "d|K01|名K01|K01|小计|||300.00|", "o|K01|小计|||||300.00|", "D|K02|名K02|K02|名K02|SF|||",
                           "d|K02|名K02|K02|小计||||", "o|K02|小计||||||", "T|合计||||||300.00|"}));
    // Without the object name column: the detail subtotal names itself, no object subtotal.
    l.objectName = false;
    EXPECT_EQ(fill(l, {row("K01", "K01", 100, 0, 0, "SA"), row("K02", "K02", 5, 0, 0, "SF")}),
              (QStringList{"D|K01|名K01|K01|名K01|SA||100.00|100.00", "d|K01|小计|K01|小计|||100.00|",
                           "D|K02|名K02|K02|名K02|SF||5.00|5.00", "d|K02|小计|K02|小计|||5.00|", "T|合计||||||105.00|"}));
}

TEST(ForecastGridTest, ClassSummaryRowsAreShownIndentedButNotSummed)
{
    ForecastGridLayout l;
    l.classForm = true;
    l.firstLevel = 1;
    l.objectName = false;
    // The sum is 200 + 700 + 10 = 910, without the 900 of class 01, which has no object code.
    // Class 02 is also grade 1 but names K03 and counts. With firstLevel 1, grade 2 is indented by
    // two blanks.
    EXPECT_EQ(fill(l, {row("01", "", 900, 0, 1), row("0101", "K01", 200, 0, 2), row("0102", "K02", 700, 0, 2), row("02", "K03", 10, 0, 1)}),
              (QStringList{"D|01|名01|||||900.00|900.00", "D|0101|  名0101|K01|名K01|||200.00|200.00",
                           "D|0102|  名0102|K02|名K02|||700.00|700.00", "D|02|名02|K03|名K03|||10.00|10.00", "T|合计||||||910.00|"}));
}

TEST(ForecastGridTest, NoRowsNoTotal)
{
    // finish() is still called here, so it must add no total when nothing came before it.
    EXPECT_TRUE(fill(ForecastGridLayout(), {}).isEmpty());
}

}  // namespace
