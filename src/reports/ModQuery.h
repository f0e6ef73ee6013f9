#pragma once
// The aging analysis request: the choices of the confirmed filter of
// "应收账龄分析" / "应付账龄分析" turned into the aging condition, and the
// titles the result window takes from it. The query-object, detail-object
// and display codes outlive a run: a filter value outside their tables
// keeps the previous run's code.
#include "platform/session/Side.h"
#include "reports/AgeServer.h"

#include <QDate>
#include <QString>

namespace arap {

class RptFilter;
struct Session;

struct AgeRequestState {
    int icxtype = 0;
    int imxtype = 0;
    int showtype = 0;
    int fxtype = 0;
    QDate endDate;
    QString currency;

    // What every run starts from: no end date, no currency, type 0.
    void resetRun();
};

// The filter's report name of the side.
QString AgeReportName(Side side);

// Reads the prepared filter's items in order into the state and the
// condition: the code tables, the options, the code and name items and the
// currency through the filter-item translation, the item class and the
// item by look-up (the item only after a class was found).
AgeCondition AgeConditionOf(const Session& session, const RptFilter& filter, AgeRequestState& state);

// The title label: "应"/"预" + "收"/"付" + "账龄分析", "余额账龄分析" for
// the balance; the window caption "应收账龄分析"/"应付账龄分析" whatever
// the type.
QString AgeTitle(Side side, int fxtype);
QString AgeCaption(Side side);

}  // namespace arap
