/*
 * Turns the ordered stream of forecast rows into grid rows of text cells, inserting detail
 * subtotals, object subtotals and a closing total through one sink. Each row goes to add, which
 * compares its codes with those kept from the previous row and closes finished groups before
 * writing the new row; finish then closes the last groups. Rows must therefore arrive grouped by
 * object and, in document mode, by detail within it, with finish called once at the end.
 */
#include "analyses/ForecastGrid.h"

#include "ledgers/BalanceDir.h"

namespace arap {

namespace {

QString quantityCell(double v, int decimals) { return v == 0 ? QString() : FormatNumber(v, GetNumFormat(decimals)); }

}  // namespace

void ForecastGridFiller::Sums::add(const Sums& o)
{
    Total_s += o.Total_s;
    Hk_s += o.Hk_s;
    Ys_s += o.Ys_s;
    Total_f += o.Total_f;
    Total += o.Total;
    Hk_f += o.Hk_f;
    Hk += o.Hk;
    Ys_f += o.Ys_f;
    Ys += o.Ys;
    Pre_f += o.Pre_f;
    Pre += o.Pre;
}

// Quantities are summed as they come, not as the two decimals a data row
// shows, so a subtotal is exact.
void ForecastGridFiller::Sums::add(const ForecastRow& r)
{
    Total_s += r.Total_s;
    Hk_s += r.Hk_s;
    Ys_s += r.Ys_s;
    Total_f += r.Total_f;
    Total += r.Total;
    Hk_f += r.Hk_f;
    Hk += r.Hk;
    Ys_f += r.Ys_f;
    Ys += r.Ys;
    Pre_f += r.Pre_f;
    Pre += r.Pre;
}

// Two spaces per grade below the first one shown, where a first level of 0 counts as 1: with first
// level 2, grade 4 gets four spaces.
QString ForecastGridFiller::indent(int grade) const
{
    if (!m_layout.classForm) return QString();
    const int first = m_layout.firstLevel == 0 ? 1 : m_layout.firstLevel;
    return QString(2 * std::max(0, grade - first), QLatin1Char(' '));
}

// Label and bucket cells stay empty; the callers fill in the labels they need.
QStringList ForecastGridFiller::sumRow(const Sums& s) const
{
    QStringList cells(kForecastColumns);
    const int q = m_layout.quantityDecimals;
    cells[13] = quantityCell(s.Total_s, q);
    cells[14] = AmountCell(s.Total_f);
    cells[15] = AmountCell(s.Total);
    cells[16] = quantityCell(s.Hk_s, q);
    cells[17] = AmountCell(s.Hk_f);
    cells[18] = AmountCell(s.Hk);
    cells[19] = quantityCell(s.Ys_s, q);
    cells[20] = AmountCell(s.Ys_f);
    cells[21] = AmountCell(s.Ys);
    cells[22] = AmountCell(s.Pre_f);
    cells[23] = AmountCell(s.Pre);
    return cells;
}

// Labels come from the previous row's codes, so this must run before add overwrites them. The
// caller clears m_detail.
void ForecastGridFiller::detailSubtotal()
{
    QStringList cells = sumRow(m_detail);
    cells[0] = m_fl;
    cells[1] = indent(m_grade) + (m_layout.objectName ? m_flName : QStringLiteral("小计"));
    cells[3] = m_mx;
    cells[4] = QStringLiteral("小计");
    m_sink(ForecastGridRowKind::DetailSubtotal, cells);
}

void ForecastGridFiller::add(const ForecastRow& r)
{
    const bool detailBreak = m_layout.document && !m_mx.isEmpty() && m_mx != r.MXCode;
    // An object change also closes the detail in document mode, even if the detail code repeats:
    // after A/X and A/Y, a row B/Y writes the subtotal of Y, then that of A.
    const bool objectBreak = !m_mx.isEmpty() && !m_fl.isEmpty() && m_fl != r.FLCode && m_layout.objectName;
    if (detailBreak || objectBreak) {
        if (m_layout.document) {
            // Rolls the detail up while it still holds its sums; they are reset below.
            m_object.add(m_detail);
            detailSubtotal();
        }
        if (objectBreak) {
            QStringList cells = sumRow(m_object);
            cells[0] = m_fl;
            cells[1] = indent(m_grade) + QStringLiteral("小计");
            m_sink(ForecastGridRowKind::ObjectSubtotal, cells);
            m_object = Sums();
        }
        m_detail = Sums();
    }
    m_fl = r.FLCode;
    m_flName = r.FLName;
    m_mx = r.MXCode;
    if (m_layout.classForm) m_grade = r.iGrd;
    // A row without a detail code is shown but enters no sum, and the row after it triggers no
    // subtotal.
    if (!r.MXCode.isEmpty()) {
        m_grand.add(r);
        (m_layout.document ? m_detail : m_object).add(r);
    }
    m_any = true;

    QStringList cells(kForecastColumns);
    cells[0] = r.FLCode;
    cells[1] = indent(r.iGrd) + r.FLName;
    cells[2] = r.FLAbbName;
    cells[3] = r.MXCode;
    cells[4] = r.MXName;
    cells[5] = r.MXAbbName;
    if (m_layout.document && !r.MXCode.isEmpty()) {
        cells[6] = r.cVouchType;
        cells[7] = r.cVouchID;
        cells[8] = r.dVouchDate.toString(QStringLiteral("yyyy-MM-dd"));
        cells[9] = r.dExpireDate.toString(QStringLiteral("yyyy-MM-dd"));
        cells[10] = quantityCell(r.iAmount_s, m_layout.quantityDecimals);
        cells[11] = AmountCell(r.iAmount_f);
        cells[12] = AmountCell(r.iAmount);
    }
    cells[13] = quantityCell(r.Total_s, 2);
    cells[14] = AmountCell(r.Total_f);
    cells[15] = AmountCell(r.Total);
    cells[16] = quantityCell(r.Hk_s, 2);
    cells[17] = AmountCell(r.Hk_f);
    cells[18] = AmountCell(r.Hk);
    cells[19] = quantityCell(r.Ys_s, 2);
    cells[20] = AmountCell(r.Ys_f);
    cells[21] = AmountCell(r.Ys);
    cells[22] = AmountCell(r.Pre_f);
    cells[23] = AmountCell(r.Pre);
    // Buckets interleave goods, other documents and advances: k = 0 fills cells 24 to 26, k = 4
    // fills 36 to 38.
    for (int k = 0; k < 5; ++k) {
        cells[24 + 3 * k] = AmountCell(r.HkP[k]);
        cells[25 + 3 * k] = AmountCell(r.YsP[k]);
        cells[26 + 3 * k] = AmountCell(r.PreP[k]);
    }
    m_sink(ForecastGridRowKind::Data, cells);
}

void ForecastGridFiller::finish()
{
    // Outside document mode m_detail is never filled, so this adds zero.
    m_object.add(m_detail);
    if (m_layout.document && !m_mx.isEmpty()) detailSubtotal();
    if (m_layout.objectName && !m_fl.isEmpty() && !m_mx.isEmpty()) {
        QStringList cells = sumRow(m_object);
        cells[0] = m_fl;
        cells[1] = indent(m_grade) + QStringLiteral("小计");
        m_sink(ForecastGridRowKind::ObjectSubtotal, cells);
    }
    // No rows at all means no total line.
    if (m_any) {
        QStringList cells = sumRow(m_grand);
        cells[0] = QStringLiteral("合计");
        m_sink(ForecastGridRowKind::Total, cells);
    }
}

}  // namespace arap
