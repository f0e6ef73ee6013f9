#include "posting/LoadBill.h"

#include "platform/docsvc/DocKinds.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Session.h"
#include "posting/LoadInvoice.h"
#include "posting/LoadOthers.h"

namespace arap {

bool LoadBill(const Session& s, const QString& cancelNo, const clsDJ& pick, clsBill& side, double rate,
              const QString& procStyle, QString& message)
{
    const LoadRequest r{cancelNo, procStyle, rate};
    const DocKind* kind = docKind(pick.cVouchType);
    switch (kind ? kind->loader : PostingLoader::None) {
    case PostingLoader::Invoice: return LoadInvoiceBill(s, r, pick, side, message);
    case PostingLoader::OtherDocument: return LoadOtherDocBill(s, r, pick, side, message);
    case PostingLoader::CloseLine: return LoadCloseLineBill(s, r, pick, side, message);
    case PostingLoader::ContractRows: return LoadContractRows(s, r, pick, side, message);
    case PostingLoader::None: break;  // notes, note processings, anything else
    }
    return false;
}

bool LoadBill(const Session& s, const QString& cancelNo, const clsDJ& pick, clsBill& side, QString& message)
{
    return LoadBill(s, cancelNo, pick, side, 0, QString(), message);
}

}  // namespace arap
