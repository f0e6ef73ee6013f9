#pragma once
// What the occurrence's dialog and loss list share.
#include "platform/db/Money.h"

#include <QString>

namespace arap {

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");
constexpr int kTwipsPerPixel = 15;

inline QString grouped(Money m) { return m.toGroupedString(2); }

}  // namespace

}  // namespace arap
