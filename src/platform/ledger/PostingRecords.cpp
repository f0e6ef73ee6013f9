/*
 * Raises the lists' key errors and starts document records with the session's system id.
 */
#include "platform/ledger/PostingRecords.h"

#include "platform/session/Session.h"

namespace arap {

namespace detail {

void listKeyError(const char* list, const char* operation, const QString& description)
{
    // List and operation form the error's source, such as "clsBillList.Add".
    throw Error(kLedgerError, QString::fromLatin1(list) + QLatin1Char('.') + QString::fromLatin1(operation), description);
}

}  // namespace detail

clsDJ::clsDJ(const Session& s) : cFlag(s.sysId()) {}

clsNoteCL::clsNoteCL(const Session& s) : CJsd(std::make_shared<clsDJ>(s)) {}

}  // namespace arap
