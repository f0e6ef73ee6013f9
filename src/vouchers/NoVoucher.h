#pragma once
// Processings whose entries net to nothing on every account: voucher
// making passes them over, marks their rows as needing no voucher and says
// which and why.
#include <QString>
#include <QStringList>

namespace arap {

struct Session;

// The report of the processings a run passed over: which ones and why.
QString PassedOverReport(const QStringList& passedOver);

// Whether voucher making marked the processing's rows of the session's
// side as needing no voucher.
bool MarkedNoVoucher(const Session& s, const QString& cProcStyle, const QString& cCancelNo);

}  // namespace arap
