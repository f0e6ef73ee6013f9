/*
 * Answers an import request with a fixed notice to the user and false, leaving the bills unread.
 */
#include "remote/RemoteTransfer.h"

#include "platform/session/Messages.h"
#include "platform/session/Session.h"

namespace arap {

namespace {

const QString kNotProvided = QStringLiteral("此功能暂未提供。");

}  // namespace

bool ImportBills(const Session& s, Db&, const QList<MarkedBill>&)
{
    PlainMsgBox(s, kNotProvided);
    return false;
}

}  // namespace arap
