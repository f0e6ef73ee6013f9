#pragma once
// The receipts (payments) aging: the money that receipts dated within a
// period settled against documents within the same period, spread per
// analysis object and detail object by the age of each settled document
// (aging interval or document month), or listed per interval. The
// settled amounts are summed by the database and streamed ordered by
// object, so a run holds one object's figures at a time.
#include "platform/db/Money.h"
#include "platform/session/Progress.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace arap {

// The analysis objects of the condition dialog, in list order; the two
// inventory objects come last and only with verification by line.
inline constexpr int kAgingObjectCount = 10;
inline constexpr int kAgingObjectsWithoutInventory = 8;
struct AgingObject {
    QString text;  // "客户", "供应商分类" ...
    int referKind = 0;
    QString code, name;  // columns of the partner detail view
};
AgingObject AgingObjectOf(Side side, int index);

// The detail objects, in list order; 存货 (second) only with verification
// by line.
struct AgingDetail {
    QString text;
    QString code, name, abbreviation;
};
std::vector<AgingDetail> AgingDetailsOf(Side side, bool byLine);

// One bucket: key (interval number or "yyyyMM"), bound in days, label.
struct AgingBucket {
    QString key;
    int bound = 0;
    QString label;
};

// "账期内" and the side's intervals by cNum; empty when the side has none.
std::vector<AgingBucket> LoadBillAge(const Session& s);
inline const QString kNoBillAgeText = QStringLiteral("账龄区间尚未设置(或设置有误)，请先输入账龄区间！");
// The month buckets counted back from the cut-off date; the last label
// ends in "以前".
std::vector<AgingBucket> MonthBuckets(const QDate& cutOff, int count);

enum class AgingLayout { Interval, Month, Document };  // 账龄, 月份, 单据
enum class AgingReference { Settlement, CutOff, Receipt };

struct AgingRequest {
    QString cxCode, cxName;                // analysis object's columns
    QString mxCode, mxName, mxAbbName;     // detail object's columns
    QString strCX;                         // one code, or from-code, blank, to-code
    bool range = false;                    // the dialog's 范围
    bool bMX = true;                       // rows per detail object
    AgingLayout layout = AgingLayout::Interval;
    std::vector<AgingBucket> buckets;
    QString currency;                      // the currency caption ("所有币种" or a name)
    QString start, end;                    // the period, "yyyy-MM-dd"
    QDate cutOff;
    bool dueByPartner = false;             // 付款条件 客户/供应商
    AgingReference reference = AgingReference::Receipt;
};

// True when the run shows foreign amounts (a currency other than the
// local one is chosen).
bool AgingForeign(const Session& s, const QString& currency);

// The object filter of strCX: from- and to-code.
struct AgingFilter {
    QString from, to;
};
AgingFilter AgingFilterOf(const QString& strCX, bool range);

// Bucket of a settled document, per layout; -1 when none takes it.
int IntervalBucket(const std::vector<AgingBucket>& b, qint64 days);
int DocumentBucket(const std::vector<AgingBucket>& b, qint64 days);
int MonthBucket(const std::vector<AgingBucket>& b, const QDate& documentDate);

inline const QString kAgingErrorText = QStringLiteral("数据库操作发生异常错误！错误原因为");

// One run: the grid's data rows, handed one by one to the sink. Answers
// the error text of a failure (the rows handed so far stay), else empty.
QString RunAging(const Session& s, const AgingRequest& r, const std::function<void(const QStringList&)>& row,
                 const Progress& progress = {});

// The connection-local work table of a run's receipt lines; left in place.
inline constexpr const char* kAgingWorkTable = "tempZL";

}  // namespace arap
