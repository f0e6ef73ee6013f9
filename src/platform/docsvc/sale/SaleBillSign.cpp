#include "platform/docsvc/sale/SaleBillSign.h"

#include "platform/docsvc/sale/SaleBillBO.h"

namespace arap {

namespace {

// The audit finds the invoice by its key whatever the kind, so any kind
// serves to start the service.
constexpr int kAnyKind = 0;

bool forward(const Session& session, const QString& condition, QString& text, bool cancel)
{
    SaleBillBO bo;
    bo.init(kAnyKind, session);
    return cancel ? bo.cancelAudit(condition, text) : bo.audit(condition, text);
}

}  // namespace

bool Sign_SaleBill(const Session& session, const QString& condition, QString& text)
{
    return forward(session, condition, text, false);
}

bool CancelSign_SaleBill(const Session& session, const QString& condition, QString& text)
{
    return forward(session, condition, text, true);
}

}  // namespace arap
