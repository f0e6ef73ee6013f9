#pragma once
// What a writing action tells the user when it is done: a head line naming
// the action and its count, then one line per processing or document
// written ("核销 HX0000012：收款单 0000005 → 销售专用发票 0000031，金额
// 1,200.00"), a long list cut after kWrittenLinesShown lines with the rest
// counted, and an optional closing line (the next step, a question).
#include "platform/db/Money.h"

#include <QString>
#include <QStringList>

namespace arap {

inline constexpr int kWrittenLinesShown = 12;

// "<kind> <number>：<documents>，金额 <amount>"; parts left empty are left out.
QString WrittenLine(const QString& kind, const QString& number, const QString& documents, const Money& amount);
QString WrittenLine(const QString& kind, const QString& number, const QString& documents);

// The head, the lines (cut as said above) and the tail, one per line.
QString WrittenReport(const QString& head, const QStringList& lines, const QString& tail = QString());

}  // namespace arap
