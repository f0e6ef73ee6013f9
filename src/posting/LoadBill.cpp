#include "posting/LoadBill.h"

#include "platform/ledger/PostingRecords.h"
#include "platform/session/Session.h"
#include "posting/LoadInvoice.h"
#include "posting/LoadOthers.h"
#include "shell/Lookups.h"

namespace arap {

bool LoadBill(const Session& s, const QString& cancelNo, const clsDJ& pick, clsBill& side, double rate,
              const QString& procStyle, QString& message)
{
    const LoadRequest r{cancelNo, procStyle, rate};
    switch (GetVouchKind(pick.cVouchType)) {
    case 1:  // sales invoice
    case 2:  // purchase invoice
    case 9:  // outsourcing invoice
        return LoadInvoiceBill(s, r, pick, side, message);
    case 3:  // other receivable document
    case 4:  // other payable document
        return LoadOtherDocBill(s, r, pick, side, message);
    case 5:  // receipt line
    case 6:  // payment line
        return LoadCloseLineBill(s, r, pick, side, message);
    case 8:  // contract settlement rows
        return LoadContractRows(s, r, pick, side, message);
    default:  // notes, note processings, anything else
        return false;
    }
}

bool LoadBill(const Session& s, const QString& cancelNo, const clsDJ& pick, clsBill& side, QString& message)
{
    return LoadBill(s, cancelNo, pick, side, 0, QString(), message);
}

}  // namespace arap
