#pragma once
// The shared caption record a window fills before it prints a grid through
// the report printer; the printer empties it when it is done.
#include <QString>
#include <array>

namespace arap {

struct PrintCaption {
    QString Caption;    // title
    QString ItemName1;  // first selection label ("科目：") and its value
    QString ItemStr1;
    QString ItemName2;  // second label and value
    QString ItemStr2;
    QString sDate;      // date or period text
    QString Exch;       // currency text
    QString str1;
    QString str2;
    QString str3;
    // Texts windows may keep here; the printer reads none of them.
    std::array<QString, 8> further;
    // Layout flag: one of the kPrnTop* texts or empty.
    QString strtop;
};

// Layout flags of strtop.
inline const QString kPrnTopColumns = QStringLiteral("应收应付列标志");
inline const QString kPrnTopRows = QStringLiteral("应收应付行标志");
inline const QString kPrnTopHideRows = QStringLiteral("应收应付隐藏行标志");
inline const QString kPrnTopLedger = QStringLiteral("往来账簿打印");

}  // namespace arap
