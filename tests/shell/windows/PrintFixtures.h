/*
 * Makes up customer and balance rows so that a printing test can ask for a grid of whatever length
 * it needs. Both grid builders set the type, columns and heading rows first and then append one
 * tab-separated line per row. They share the code format and the name generator, so row i stands
 * for the same customer in either grid. Values come from the row index alone, which keeps the
 * printed text the same from run to run.
 */
#pragma once
// Grids for the printing tests.
#include "shell/GridSheet.h"

#include <QString>
#include <QStringList>

namespace arap::test {

// Customers of a small trading company: code, name, region, contact,
// credit line. The names are the first column a reader checks.
inline QStringList partnerNames()
{
    return {QStringLiteral("北京华联商厦"),   QStringLiteral("上海百联集团"),   QStringLiteral("广州友谊商店"),
            QStringLiteral("深圳天虹商场"),   QStringLiteral("杭州解百集团"),   QStringLiteral("南京新街口百货"),
            QStringLiteral("成都红旗连锁"),   QStringLiteral("武汉中商集团"),   QStringLiteral("西安开元商城"),
            QStringLiteral("重庆百货大楼"),   QStringLiteral("天津劝业场"),     QStringLiteral("沈阳中兴商业"),
            QStringLiteral("长沙友阿股份"),   QStringLiteral("郑州丹尼斯"),     QStringLiteral("济南银座商城"),
            QStringLiteral("青岛利群集团"),   QStringLiteral("厦门华联商厦"),   QStringLiteral("福州东百集团"),
            QStringLiteral("合肥百货大楼"),   QStringLiteral("昆明百货大楼")};
}

inline QString partnerName(int i)
{
    // Past the 20 names the list starts again with a branch number, so names stay distinct: 0
    // gives the first name plain, 20 the same name with 2分店, and 45 the sixth name with 3分店. The
    // index must not be negative.
    const QStringList names = partnerNames();
    return names.at(i % names.size()) + (i >= names.size() ? QString::number(i / names.size() + 1) + QStringLiteral("分店") : QString());
}

inline void partnerGrid(GridSheet& grid, int rows)
{
    const QStringList regions = {QStringLiteral("华北"), QStringLiteral("华东"), QStringLiteral("华南"), QStringLiteral("西南")};
    const QStringList contacts = {QStringLiteral("张伟"), QStringLiteral("李娜"), QStringLiteral("王芳"), QStringLiteral("刘洋")};
    grid.setTypeName(GridSheet::kZorvGrid);
    grid.setCols(5);
    grid.setRows(1);
    grid.setFixedRows(1);
    const QStringList head = {QStringLiteral("客户编码"), QStringLiteral("客户名称"), QStringLiteral("地区"), QStringLiteral("联系人"),
                              QStringLiteral("信用额度")};
    const int widths[] = {1100, 3000, 900, 1000, 1600};
    for (int c = 0; c < 5; ++c) {
        grid.setText(0, c, head.at(c));
        grid.setColWidth(c, widths[c]);
    }
    grid.setColAlignment(4, 1);
    // Regions and contacts repeat after four rows. Row i = 3 becomes C004 in 西南 with 65,000.00,
    // since 50 + 3 * 5 = 65 fills the thousands.
    for (int i = 0; i < rows; ++i)
        grid.addItem(QStringLiteral("C%1\t%2\t%3\t%4\t%5")
                         .arg(i + 1, 3, 10, QLatin1Char('0'))
                         .arg(partnerName(i), regions.at(i % 4), contacts.at(i % 4))
                         .arg(QStringLiteral("%1,000.00").arg(50 + i * 5)));
}

// A balance table with two-level headers over the opening and period
// amounts.
inline void balanceGrid(GridSheet& grid, int rows)
{
    grid.setTypeName(GridSheet::kZorvGrid);
    grid.setCols(8);
    grid.setFixedRows(2);
    grid.setRows(2);
    const QStringList top = {QStringLiteral("客户编码"), QStringLiteral("客户名称"), QStringLiteral("期初余额"), QStringLiteral("期初余额"),
                             QStringLiteral("本期发生"), QStringLiteral("本期发生"), QStringLiteral("期末余额"), QStringLiteral("期末余额")};
    const QStringList sub = {QStringLiteral("客户编码"), QStringLiteral("客户名称"), QStringLiteral("借方"), QStringLiteral("贷方"),
                             QStringLiteral("借方"),     QStringLiteral("贷方"),     QStringLiteral("借方"), QStringLiteral("贷方")};
    for (int c = 0; c < 8; ++c) {
        grid.setText(0, c, top.at(c));
        grid.setText(1, c, sub.at(c));
        grid.setColWidth(c, c == 1 ? 2600 : 1300);
        if (c >= 2) grid.setColAlignment(c, 1);
    }
    // The top row repeats its caption in both cells of a pair, and each pair is joined into one
    // heading over its debit and credit columns.
    grid.joinCells(0, 2, 3);
    grid.joinCells(0, 4, 5);
    grid.joinCells(0, 6, 7);
    for (int i = 0; i < rows; ++i) {
        const int open = 10000 + i * 731;
        const int debit = 2000 + i * 97;
        const int credit = 1500 + i * 53;
        // Closing is opening plus debit less credit: row 0 has 10000 + 2000 - 1500 = 10500. The
        // cells left empty by the tabs are the credit sides of the opening and closing balances.
        grid.addItem(QStringLiteral("C%1\t%2\t%3.00\t\t%4.00\t%5.00\t%6.00\t")
                         .arg(i + 1, 3, 10, QLatin1Char('0'))
                         .arg(partnerName(i))
                         .arg(open)
                         .arg(debit)
                         .arg(credit)
                         .arg(open + debit - credit));
    }
}

}  // namespace arap::test
