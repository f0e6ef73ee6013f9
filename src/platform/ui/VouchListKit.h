#pragma once
// What the files of the list control share: the totals row's caption and
// the alignment of a column's code.
#include <QString>
#include <Qt>

namespace arap {

namespace {

const QString kTotalsCaption = QStringLiteral("合计");

inline Qt::Alignment alignmentOf(int code)
{
    switch (code) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

}  // namespace arap
