#pragma once
// The public service's sales invoice audit and cancel audit under the names
// the processing list calls them by: the condition text in (type 0, SBVID,
// Zorvts, cVouchType, cVouchID, cCancelNo), the done flag back and the
// answer in text (the reply XML with cProcStyle and cCancelNo after an
// audit, the reason of a refusal otherwise). They forward to the sales
// invoice service, which alone knows the rules.
#include "platform/session/Session.h"

#include <QString>

namespace arap {

bool Sign_SaleBill(const Session& session, const QString& condition, QString& text);
bool CancelSign_SaleBill(const Session& session, const QString& condition, QString& text);

}  // namespace arap
