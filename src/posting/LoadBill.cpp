/*
 * Dispatches a picked document, by the kind registered for its type, to the one loader that can
 * read it. Both LoadBill overloads end in loadPostingSide, which turns the loader's bare false and
 * message into a DocAnswer; LoadBill turns that back into a bool. Nothing here writes to the side,
 * so its state after a refusal rests on the loaders.
 */
#include "posting/LoadBill.h"

#include "platform/docsvc/DocKinds.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Session.h"
#include "posting/LoadInvoice.h"
#include "posting/LoadOthers.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLoad, "arap.posting")

namespace arap {

namespace {

bool load(const Session& s, const LoadRequest& r, const clsDJ& pick, clsBill& side, QString& message)
{
    const DocKind* kind = docKind(pick.cVouchType);
    // A type without a kind entry counts as None and ends in the refusal with an empty message.
    switch (kind ? kind->loader : PostingLoader::None) {
    case PostingLoader::Invoice: return LoadInvoiceBill(s, r, pick, side, message);
    case PostingLoader::OtherDocument: return LoadOtherDocBill(s, r, pick, side, message);
    case PostingLoader::CloseLine: return LoadCloseLineBill(s, r, pick, side, message);
    case PostingLoader::ContractRows: return LoadContractRows(s, r, pick, side, message);
    case PostingLoader::None: break;  // notes, note processings, anything else
    }
    return false;
}

}  // namespace

DocAnswer loadPostingSide(const Session& s, const QString& cancelNo, const clsDJ& pick, clsBill& side, double rate,
                          const QString& procStyle)
{
    QString message;
    if (load(s, LoadRequest{cancelNo, procStyle, rate}, pick, side, message)) return DocAnswer::done();
    qCInfo(lcLoad).noquote() << "not loaded for posting:" << pick.cVouchType << pick.cVouchID << message;
    return DocAnswer::refused(message);
}

bool LoadBill(const Session& s, const QString& cancelNo, const clsDJ& pick, clsBill& side, double rate,
              const QString& procStyle, QString& message)
{
    const DocAnswer a = loadPostingSide(s, cancelNo, pick, side, rate, procStyle);
    if (!a.ok && !a.reason.isEmpty()) message = a.reason;
    return a.ok;
}

bool LoadBill(const Session& s, const QString& cancelNo, const clsDJ& pick, clsBill& side, QString& message)
{
    // Rate 0 keeps the stored local amounts. An empty code equals no document type, so the loaders
    // do not take this for the document's own posting and demand an audited document.
    return LoadBill(s, cancelNo, pick, side, 0, QString(), message);
}

}  // namespace arap
