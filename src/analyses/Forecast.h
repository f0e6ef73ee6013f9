#pragma once
// The collection (收款预测) and payment forecast (付款预测): how much of the
// side's open balance falls due in five weeks or months, per forecast
// object and optional detail object (or document), split into goods
// (货款), other documents and advances. One statement over the side's
// detail ledger sums everything; with unaudited documents or goods not
// invoiced yet it fills the connection-local table tempSkyc, which the
// supplements extend before one final selection sums, ranks and limits.
#include "platform/db/Money.h"
#include "platform/session/Progress.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace arap {

// The forecast condition the dialog sets and the window's own switches.
struct ForecastCondition {
    QString cYcObject;  // "客户" ... "存货分类" (the side's words)
    bool bCXFW = false;
    QString FLCode1, FLCode2;
    int iLvl1 = 0, iLvl2 = 0;  // class grades from/to, 0: no limit
    QString cMxObject;
    bool bMXFW = false;
    QString MXCode1, MXCode2;
    QString cExchName;  // empty: every currency
    QDate dYcDate1, dYcDate2;
    bool bPast = false;
    int iDays = 0;
    bool bHk = true, bYsk = true, bPre = true;
    bool bInc = false;
    bool bIncludeZangu = false;
    QString cQueryType;  // "", "按周", "按月"
    int iSort = 0;       // 0 by code, 1 by total
    QString cSort = QStringLiteral("ASC");
    int iNum = 0;  // top n, 0: all

    // The window's state.
    QString item;           // the item list's code, empty for 全部
    bool detail = true;     // TB_Detail pressed
    bool document = false;  // TB_Open pressed
};

// The columns of a forecast or detail object in the side's views.
struct ForecastObject {
    QString code, name, abbreviation;
    // Class kinds only: the class table and its grade, end flag, code and
    // name columns; empty for the others.
    QString table, grade, end, classCode, className;
    bool byPrefix = false;  // codes matched as prefixes
    bool inventory = false;
    bool isClass() const { return !table.isEmpty(); }
};
// Throws when the text is not an object of the side.
ForecastObject ForecastObjectOf(Side side, const QString& text);
ForecastObject ForecastDetailOf(Side side, const QString& text);
// The forecast objects and detail objects of the side in list order.
QStringList ForecastObjectTexts(Side side);
QStringList ForecastDetailTexts(Side side);

// The levels of a class kind's table, by grade and code length, each as
// "第" + grade in Chinese numerals + "级[" + length + "位]"; none for the
// other objects.
struct ForecastLevel {
    int grade = 0;
    int length = 0;
    QString text;
};
QList<ForecastLevel> ForecastLevels(const Session& s, const ForecastObject& object);

// Bounds b1..b5: the next four Mondays by week ("按周"), else the first
// days of the next four months; b5 is 9999-12-31. Bucket k holds the due
// dates after b(k-1) up to and including b(k).
std::array<QDate, 5> ForecastBounds(const QDate& start, const QString& queryType);

struct ForecastRow {
    QString FLCode, FLName, FLAbbName;
    int iGrd = 0;
    QString MXCode, MXName, MXAbbName;
    QString cVouchType, cVouchID;  // document mode: type name and number
    QDate dVouchDate, dExpireDate;
    Money iAmount_f, iAmount;
    double iAmount_s = 0;
    Money Total_f, Total;
    double Total_s = 0;
    Money Hk_f, Hk;
    double Hk_s = 0;
    Money Ys_f, Ys;
    double Ys_s = 0;
    Money Pre_f, Pre;
    std::array<Money, 5> HkP, YsP, PreP;  // local amounts per bucket
};

// The connection-local table of a load with supplements; it stays until
// the next such load drops it.
inline constexpr const char* kForecastTable = "tempSkyc";

// One load: the rows in their order, handed one by one to the sink.
// Throws the database's error.
void QueryForecast(const Session& s, const ForecastCondition& c, const std::function<void(const ForecastRow&)>& sink,
                   const Progress& progress = {});

}  // namespace arap
