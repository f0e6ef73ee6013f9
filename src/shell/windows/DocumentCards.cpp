/*
 * Turns a document's type and number into a request for its card window and opens that window
 * under a claim. DocumentCardRequest looks the type up in the table of kinds; two families are
 * settled from the number alone, while invoices and receipts need one query for the head row's key
 * and, for invoices, its red flag. OpenDocumentCard takes the claim first, then asks for the
 * request, shows the refusal if there is one, and passes the claim along inside the request.
 */
#include "shell/windows/DocumentCards.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"

namespace arap {

std::optional<WindowRequest> DocumentCardRequest(const QString& sysId, const QString& type, const QString& number,
                                                 QString& refusal)
{
    refusal.clear();
    const DocKind* kind = docKind(type);
    // An unknown type or an empty number returns null with the refusal still empty, so
    // OpenDocumentCard ends without a message.
    if (!kind || type.isEmpty() || number.isEmpty()) return std::nullopt;
    WindowRequest r;
    r.members.insert(QStringLiteral("iVoucherState"), 0);
    r.members.insert(QStringLiteral("cVouchType"), type);
    r.members.insert(QStringLiteral("sCardNum"), kind->card.number(sysId));
    switch (kind->family) {
    case DocFamily::OtherDocument:
        r.name = kind->card.window;
        r.members.insert(QStringLiteral("LinkID"), type + number);
        r.members.insert(QStringLiteral("bDir"), true);
        return r;
    case DocFamily::ContractSettlement:
        r.name = QStringLiteral("frmBalance");
        r.members.insert(QStringLiteral("bFirst"), false);
        r.members.insert(QStringLiteral("cVouchID"), number);
        return r;
    case DocFamily::SalesInvoice:
    case DocFamily::PurchaseInvoice:
    case DocFamily::OutsourcingInvoice:
    case DocFamily::ReceiptPayment:
        break;
    default:
        return std::nullopt;
    }
    // The table and columns come from the table of kinds.
    const bool receipt = kind->family == DocFamily::ReceiptPayment;
    // Table and column names are spliced in because placeholders bind only values. A receipt's red
    // flag is not needed, so its key is selected twice to keep the row at two columns.
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %5 = ?")
                      .arg(kind->headKey, receipt ? kind->headKey : kind->redColumn, kind->headTableName(),
                           kind->typeColumn, kind->numberColumn);
    SqlParams params{type, number};
    // This placeholder comes third in the text, so sysId has to be pushed after type and number.
    if (!kind->sideColumn.isEmpty()) {
        sql += QStringLiteral(" AND %1 = ?").arg(kind->sideColumn);
        params.push_back(sysId);
    }
    const RecordSet rs = globals().gDb.Conn->query(sql, params);
    if (rs.isEmpty()) {
        // The document is gone: no card to show it in.
        refusal = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
        return std::nullopt;
    }
    r.name = kind->card.window;
    r.members.insert(QStringLiteral("LinkID"), rs.at(0, 0).toString());
    if (receipt) return r;
    const bool red = rs.at(0, 1).toBool();
    if (kind->family == DocFamily::SalesInvoice) {
        r.members.insert(QStringLiteral("VoucherType"), red ? kind->redVoucherType : kind->blueVoucherType);
        r.members.insert(QStringLiteral("bDir"), !red);
    } else {
        r.members.insert(QStringLiteral("sBillType"), kind->billWord);
        r.members.insert(QStringLiteral("bPositive"), !red);
    }
    return r;
}

bool OpenDocumentCard(const QString& sysId, const QString& type, const QString& number)
{
    const bool receipt = isFamily(type, DocFamily::ReceiptPayment);
    // With sysId "AR" a receipt claims "AR22101" and an invoice "AR21101". A refused claim ends
    // here, before the database is read.
    TaskClaim claim = TaskClaim::take(sysId + (receipt ? QStringLiteral("22101") : QStringLiteral("21101")));
    if (!claim.held()) return false;
    QString refusal;
    std::optional<WindowRequest> r = DocumentCardRequest(sysId, type, number, refusal);
    if (!r) {
        if (!refusal.isEmpty()) SysMsgBox(refusal, mb::Information);
        return false;
    }
    // The card releases the claim when it closes.
    r->claim = claim.handOver();
    return OpenWindow(*r) > 0;
}

}  // namespace arap
