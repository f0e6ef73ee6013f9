#pragma once
// Dates typed by the user and date texts read back from the database; the
// readers themselves live below the services (platform/text/DateText.h).
#include "platform/text/DateText.h"

#include <QDate>
#include <QString>

namespace arap {

// The typed date as "yyyy/MM/dd", or "" when it is empty or no date from
// 1753-01-01 on. '.' may stand for '/'; '-' is taken as well. With
// showMessage a refusal says why: "日期不能为空!" or "日期非法!" (16).
QString CheckDateText(const QString& text, bool showMessage);

}  // namespace arap
