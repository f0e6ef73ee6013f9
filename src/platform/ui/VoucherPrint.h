#pragma once
// The card control's own printing ("old" engine): the shown document laid
// out by a print template — the title, the head fields a given number to a
// printed line, the lines with a totals row, the fields below them — with
// the page of the template's fixed data.
#include "platform/db/RecordSet.h"
#include "platform/print/ReportDocument.h"

#include <QString>

namespace arap {

class VoucherModel;

// The page and title of a print template's fixed data
// (clsVoucherTemplate::GetFixedData).
struct VoucherPrintPage {
    QString title;
    int paperCode = 9;
    bool landscape = false;
    int headColumns = 3;
    static VoucherPrintPage fromFixedData(const RecordSet& fixedData);
};

print::ReportSpec VoucherPrintSpec(const VoucherModel& card, const RecordSet& templateData, const VoucherPrintPage& page);

// The printed texts of the card by a print template: head and tail values
// by key, and one row of texts per line (the totals row last when the
// template sums a column).
struct VoucherPrintTexts {
    QList<QPair<QString, QString>> head;  // caption, value
    QStringList columns;
    QList<QStringList> rows;
    QList<QPair<QString, QString>> tail;
};
VoucherPrintTexts VoucherPrintContent(const VoucherModel& card, const RecordSet& templateData);

}  // namespace arap
