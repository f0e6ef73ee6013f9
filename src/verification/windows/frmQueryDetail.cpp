/*
 * Shows one kind of export result, the payments exported or the ones refused, as a flat list with
 * one row per payment. The caller sets bSuccess first, because Start and AddData both read it to
 * decide whether there is a reason column. Start then lays out the headings, AddData appends the
 * rows, and FitToRows comes last because it measures the texts already in the list.
 */
#include "verification/windows/frmQueryDetail.h"

#include "platform/modal/ScreenRoom.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace arap {

namespace {

// Twips of the report's columns, as the layouts count them.
int pixels(int twips) { return twips / 15; }

}  // namespace

// The constructor builds only the empty list; it has no columns until Start.
frmQueryDetail::frmQueryDetail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQueryDetail"));
    setWindowTitle(QStringLiteral("导出报告"));
    lsvResult = new QTreeWidget(this);
    lsvResult->setObjectName(QStringLiteral("lsvResult"));
    lsvResult->setRootIsDecorated(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->addWidget(lsvResult);
    resize(720, 360);
}

void frmQueryDetail::Start()
{
    QStringList captions{QStringLiteral("单据编号"), QStringLiteral("单据类型"), QStringLiteral("交易方"), QStringLiteral("银行帐号"),
                         QStringLiteral("币种"),     QStringLiteral("金额")};
    // Widths pair with captions by position, so both lists grow together. At 15 twips a pixel,
    // 1200 becomes 80 pixels and the 2400 of the reason column 160.
    QList<int> widths{1200, 800, 2000, 1000, 800, 1600};
    if (!bSuccess) {
        captions << QStringLiteral("不成功原因");
        widths << 2400;
    }
    lsvResult->setColumnCount(int(captions.size()));
    lsvResult->setHeaderLabels(captions);
    for (int c = 0; c < widths.size(); ++c) lsvResult->setColumnWidth(c, pixels(widths[c]));
    lsvResult->headerItem()->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
}

void frmQueryDetail::AddData(const QString& number, const QString& type, const QString& who, const QString& account,
                             const QString& currency, Money amount, const QString& reason)
{
    QStringList cells{number, type, who, account, currency, amount.toGroupedString(2)};
    if (!bSuccess) cells << reason;
    auto* item = new QTreeWidgetItem(lsvResult, cells);
    // Column 5 is the amount, right-aligned here and in the header.
    item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    // Items are keyed by their place, from 1.
    item->setData(0, Qt::UserRole, lsvResult->topLevelItemCount());
}

void frmQueryDetail::ClearContent() { lsvResult->clear(); }

void frmQueryDetail::FitToRows()
{
    QHeaderView* header = lsvResult->header();
    int total = 0;
    for (int c = 0; c < lsvResult->columnCount(); ++c) {
        const int given = lsvResult->columnWidth(c);
        lsvResult->resizeColumnToContents(c);
        // A column only grows: the width from Start is the minimum, and a longer text replaces it.
        lsvResult->setColumnWidth(c, qMax(given, lsvResult->columnWidth(c)));
        total += header->sectionSize(c);
    }
    const QMargins m = layout()->contentsMargins();
    // The scroll bar's width is reserved even when none is shown, so that its appearance does not
    // cover the last column.
    const int frame = 2 * lsvResult->frameWidth() + lsvResult->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    ResizeWithinScreen(*this, QSize(qMax(width(), total + frame + m.left() + m.right()), height()));
}

}  // namespace arap
