#pragma once
// The twelve months of the account year with their closing state, as the
// month-end and cancel-closing windows show them: column 0 the month name,
// column 1 "系统未启用" before the side's first period, "已结账" in red up
// to the last closed period, "Y" on the month marked for closing, empty
// while open. Rows are numbered as the windows speak of them: row 0 is the
// header ("月    份" / "结账标志"), rows 1-12 the months.
#include <QTableWidget>

namespace arap {

inline const QString kMonthClosed = QStringLiteral("已结账");
inline const QString kMonthNotStarted = QStringLiteral("系统未启用");
inline const QString kMonthMarked = QStringLiteral("Y");

class MonthGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit MonthGrid(QWidget* parent = nullptr);

    // Names, states and colours; the month the window acts on (the first
    // open one, or with reopen the last closed one) is the current row and
    // in view.
    void load(int firstPeriod, int lastClosed, bool reopen = false);
    // All twelve months and the header, without scrolling.
    QSize sizeHint() const override;
    // Row 0 answers the header texts.
    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    // The month name of a row ("一月" ... "十二月").
    static QString monthName(int month);
    // The row at the top of the visible part (1-12).
    int topRow() const;

signals:
    // A double-click on month row r (1-12).
    void monthDoubleClicked(int row);
};

}  // namespace arap
