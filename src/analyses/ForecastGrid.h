#pragma once
// The rows of the forecast grid (39 columns) from the forecast rows in
// their order: the data rows, the "小计" rows of a detail (document mode)
// and of an object (while the object name column is shown) and the closing
// "合计" row. Rows without a detail code (the class form's summary rows)
// are shown but not summed, so a class and its sub-classes are not
// counted twice. Zero values show as empty cells.
#include "analyses/Forecast.h"

#include <QStringList>
#include <functional>

namespace arap {

inline constexpr int kForecastColumns = 39;

struct ForecastGridLayout {
    bool document = false;    // TB_Open pressed
    bool objectName = true;   // grid column 4 shown
    bool classForm = false;
    int firstLevel = 0;       // iLvl1; 0 counts as 1
    int quantityDecimals = 2;
};

enum class ForecastGridRowKind { Data, DetailSubtotal, ObjectSubtotal, Total };

class ForecastGridFiller {
public:
    using Sink = std::function<void(ForecastGridRowKind, const QStringList&)>;
    ForecastGridFiller(const ForecastGridLayout& layout, Sink sink) : m_layout(layout), m_sink(std::move(sink)) {}

    void add(const ForecastRow& row);
    // The last subtotals and the total row (none when no row came).
    void finish();

private:
    struct Sums {
        double Total_s = 0, Hk_s = 0, Ys_s = 0;
        Money Total_f, Total, Hk_f, Hk, Ys_f, Ys, Pre_f, Pre;
        void add(const Sums& o);
        void add(const ForecastRow& r);
    };
    QString indent(int grade) const;
    QStringList sumRow(const Sums& s) const;
    void detailSubtotal();

    ForecastGridLayout m_layout;
    Sink m_sink;
    QString m_fl, m_flName, m_mx;
    int m_grade = 0;
    bool m_any = false;
    Sums m_grand, m_object, m_detail;
};

}  // namespace arap
