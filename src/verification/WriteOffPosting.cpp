// Posting a write-off batch: per settlement line its entries, their ledger
// rows, the open amounts they settle and the split of an unmatched rest,
// all under the system lock.
#include "platform/contract/CBusJSD.h"
#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/ledger/OpenAmountMessages.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "posting/OpenAmounts.h"
#include "posting/SystemLock.h"
#include "posting/TransferPosting.h"
#include "verification/WriteOffBatch.h"

#include <QLoggingCategory>
#include <optional>

// Works through the batch one settlement line at a time: the entry list built for a line is saved
// as ledger rows, the same list then becomes the reductions of the documents' open amounts, and
// last the unmatched rest is split off. With bTrans each line has a transaction of its own, so
// lines committed earlier stay when a later one fails. A line that cannot be built or saved, or a
// thrown Error, ends the batch; a refused adjustment marks the batch failed and the loop goes on.
Q_LOGGING_CATEGORY(lcWriteOff, "arap.verification")

namespace arap {

namespace {

Money magnitude(Money v) { return v < Money() ? -v : v; }

// The unmatched rest of the line becomes a new advance line of its bill,
// with its own ledger row; the head's open amount and advance mark follow.
void splitRest(const Session& s, const cLsCancel& engine, const clsClose& item)
{
    // The rest may carry a sign, but the statements below subtract it and compare it with the open
    // amount, so both currencies are taken as magnitudes.
    const Money restF = magnitude(item.ipreamount_f);
    const Money rest = magnitude(item.ipreamount);
    // The new line starts fully open: amount and open amount both get the rest. A line of 100 with
    // 30 still open and a rest of 30 gives a new line of 30 with 30 open, and the old line goes to
    // 70 with 0 open.
    const QVariant newId = docWriteScalar(
        s,
        QStringLiteral("INSERT INTO Ap_CloseBills (iID, iType, bPrePay, cCusVen, iAmt_f, iAmt, iRAmt_f, iRAmt, cKm, "
                       "cXmClass, cXm, cItemName, cDepCode, cPersonCode) SELECT iID, 1, 1, cCusVen, ?, ?, ?, ?, cKm, "
                       "cXmClass, cXm, cItemName, cDepCode, cPersonCode FROM Ap_CloseBills WHERE ID = ? RETURNING ID"),
        {restF, rest, restF, rest, item.ID});
    // The INSERT selects from the old line, so a line that is gone inserts nothing and returns no
    // ID. Without this check the split below would be booked with a new line ID of 0.
    if (!newId.isValid() || newId.isNull())
        throw Error(kWriteOffError, QStringLiteral("AP_JZ_HX"),
                    QStringLiteral("结算单") + item.cJSDNum + QStringLiteral("不存在！"));
    // The rest must still be open on the line.
    if (docWrite(s,
                 QStringLiteral("UPDATE Ap_CloseBills SET iAmt_f = iAmt_f - ?, iAmt = iAmt - ?, iRAmt_f = iRAmt_f - ?, "
                                "iRAmt = iRAmt - ? WHERE ID = ? AND iRAmt_f >= ?"),
                 {restF, rest, restF, rest, item.ID, restF})
        != 1)
        throw Error(kWriteOffError, QStringLiteral("AP_JZ_HX"), kBillHxShort);

    LineSplit split;
    split.type = item.cRPFlag;
    split.number = item.cJSDNum;
    split.lineId = item.ID;
    split.newLineId = newId.toLongLong();
    split.rest = rest;
    split.restF = restF;
    split.cancelNo = item.cCancelNo;
    // Period and registration date both come from the write-off date, not from the current day, so
    // the two agree.
    split.period = s.calendar.periodOf(engine.dHxDate);
    split.regDate = engine.dHxDate;
    SplitLineRow(s, split);

    // Recomputed from the lines instead of adjusted by the rest, so the head equals the sum of its
    // lines including the one just inserted with iType 1. A null iType counts as 0 and is
    // included; types from 2 up stay out.
    docWrite(s,
             QStringLiteral("UPDATE Ap_CloseBill SET "
                            "iRAmount = (SELECT CAST(COALESCE(SUM(l.iRAmt), 0) AS BIGINT) FROM Ap_CloseBills l "
                            "WHERE l.iID = Ap_CloseBill.iID AND COALESCE(l.iType, 0) < 2), "
                            "iRAmount_f = (SELECT CAST(COALESCE(SUM(l.iRAmt_f), 0) AS BIGINT) FROM Ap_CloseBills l "
                            "WHERE l.iID = Ap_CloseBill.iID AND COALESCE(l.iType, 0) < 2), "
                            "bPrePay = 1, Zorvts = Zorvts + 1 WHERE iID = (SELECT iID FROM Ap_CloseBills WHERE ID = ?)"),
             {item.ID});
}

}  // namespace

// True only when every line went through. With bTrans, false does not mean that nothing was
// written: lines committed before or after a refused one stay posted.
bool cLsCancel::AP_JZ_HX(const Session& s, QString& errMsg, const bool& bTrans)
{
    try {
        SystemLock lock(s);
        if (!lock.held()) {
            if (errMsg.isEmpty()) errMsg = lock.refusal();
            return false;
        }
        const long items = oCloses->count();
        // An empty batch ends here, before a batch number is drawn.
        if (items == 0) {
            errMsg = QStringLiteral("未选择单据");
            return false;
        }
        // Runs before the first line's transaction is begun below, so rolling a line back does not
        // undo this step.
        if (bSameHx) RemoveRest(s);
        else drawBatchNumber(s);

        bool failed = false;
        for (long i = 1; i <= items; ++i) {
            clsClose& item = *oCloses->item(i);
            // Begun before the entries are built, so the documents they
            // read are the ones written.
            std::optional<Transaction> tx;
            // Without bTrans the optional stays empty and this method neither commits nor rolls
            // back; what happens to the writes is then up to the caller.
            if (bTrans) tx.emplace(*s.db);
            std::shared_ptr<clsBillList> list;
            QString built;
            if (!BuildCloseEntries(s, built, item, list)) {
                // A failed build without a text of its own is reported as a line that has no bills
                // to write off. The assignment replaces a message left by an earlier line, unlike
                // the branches below.
                errMsg = !built.isEmpty() ? built
                                          : QStringLiteral("结算单") + item.cJSDNum + QStringLiteral("没有可核销的单据。");
                qCInfo(lcWriteOff).noquote() << "line" << item.ID << "of" << item.cJSDNum << "not built:" << errMsg;
                return false;
            }
            QString written;
            if (!SaveBillListDetail(s, *list, written)) {
                if (errMsg.isEmpty()) errMsg = written;
                return false;
            }
            QString adjustment;
            const bool adjusted = HX_AdjustBillNew(s, *list, adjustment);
            // Inside the line's transaction, so the split is committed or rolled back together
            // with the entries it belongs to. A rest of zero leaves the settlement line as it is.
            if (!item.ipreamount_f.isZero()) splitRest(s, *this, item);
            if (tx) {
                if (adjusted) tx->commit();
                else tx->rollback();
            }
            // The first refusal is kept for the caller, later ones reach just the log, and the
            // next line is still tried.
            if (!adjusted) {
                failed = true;
                if (errMsg.isEmpty()) errMsg = adjustment;
                qCInfo(lcWriteOff).noquote() << "line" << item.ID << "of" << item.cJSDNum << "not adjusted:" << adjustment;
            }
        }
        return !failed;
    } catch (const Error& e) {
        if (errMsg.isEmpty()) errMsg = e.description();
        qCWarning(lcWriteOff).noquote() << "write-off batch failed:" << e.description();
        return false;
    }
}

// Sorts the entries by the family of their document: invoices, other documents and receipts or
// payments become requests for one UpdateBillHx call, contract settlements go to CBusJSD. An Error
// is turned into false here, so the caller can roll back this line and carry on.
bool cLsCancel::HX_AdjustBillNew(const Session& s, const clsBillList& list, QString& errMsg) const
{
    try {
        QList<BillHxRequest> requests;
        QList<QPair<QString, QString>> written;  // bills whose lines were written off
        clsBillList contract;
        for (long k = 1; k <= list.count(); ++k) {
            const std::shared_ptr<clsBill> e = list.item(k);
            if (e->iFlag >= 3) continue;
            // The counter document is the one whose open amount moves; an entry without one stands
            // for itself. Type and number depend on the same test, so they cannot come from
            // different documents.
            const QString type = e->cCoVouchType.isEmpty() ? e->cVouchType : e->cCoVouchType;
            const QString number = e->cCoVouchType.isEmpty() ? e->cVouchID : e->cCoVouchID;
            const DocKind* kind = docKind(type);
            if (!kind) continue;
            // The local amounts stay as posted at the write-off's rate.
            const double rate = e->iExchRate == 0 ? 1 : e->iExchRate;
            BillHxRequest r;
            r.info.cVouchType = type;
            r.info.cVouchID = number;
            r.info.cFlag = s.sysId();
            // A rate of 0 on the entry has been replaced by 1 above.
            r.rate = rate;
            switch (kind->family) {
            case DocFamily::SalesInvoice:
            case DocFamily::PurchaseInvoice:
            case DocFamily::OutsourcingInvoice:
                // Line by line with the signed amounts of the spread.
                for (long i = 1; i <= e->InvList->count(); ++i) {
                    const clsBillInv& line = *e->InvList->item(i);
                    // Skipped only when both amounts are zero; a line with an amount in just one
                    // currency still needs its request.
                    if (line.iAmount.isZero() && line.iAmount_f.isZero()) continue;
                    BillHxRequest l = r;
                    l.info.cInvCode = line.cInvCode;
                    l.info.iInvID = line.iInvID;
                    l.info.bOneLine = true;
                    l.info.iAmount = line.iAmount;
                    l.info.iAmount_f = line.iAmount_f;
                    // Set together with the signed amounts, so a line of -20 is passed on as -20,
                    // while the branch below turns -20 into 20.
                    l.signMode = 1;
                    requests << l;
                }
                break;
            case DocFamily::OtherDocument:
            case DocFamily::ReceiptPayment:
                if (e->iAmount.isZero() && e->iAmount_f.isZero()) break;
                r.info.iAmount = magnitude(e->iAmount);
                r.info.iAmount_f = magnitude(e->iAmount_f);
                if (kind->family == DocFamily::ReceiptPayment) {
                    r.info.bHx = true;
                    // For a receipt or payment the field for the invoice line carries the ID of
                    // the settlement line.
                    r.info.iInvID = e->iCoClosesID;
                    // Several entries can name the same bill; listing it once keeps the update
                    // below to one run per bill.
                    if (!written.contains(QPair<QString, QString>(type, number))) written << QPair<QString, QString>(type, number);
                }
                requests << r;
                break;
            case DocFamily::ContractSettlement: contract.Add(e); break;
            case DocFamily::Note: break;
            }
        }
        QString text;
        if (!UpdateBillHx(s, requests, text)) {
            if (errMsg.isEmpty()) errMsg = text;
            return false;
        }
        const QString who = s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
        // Only bills with no cCancelMan yet are touched, so the first operator's name stays and
        // Zorvts is not raised again.
        for (const auto& [type, number] : written)
            docWrite(s,
                     QStringLiteral("UPDATE Ap_CloseBill SET cCancelMan = ?, Zorvts = Zorvts + 1 WHERE cFlag = ? "
                                    "AND cVouchType = ? AND cVouchID = ? AND COALESCE(cCancelMan, '') = ''"),
                     {who, s.sysId(), type, number});
        // Contract moves come after the bills. A refusal here returns false, and the caller's
        // rollback, when it holds a transaction, also takes back the bill updates above.
        const QString rows = ContractMovesXml(contract, dHxDate);
        if (!rows.isEmpty()) {
            CBusJSD component;
            component.ConfigA(s);
            QString refused;
            if (!component.SetBalanceDetails(rows, true, refused)) {
                if (errMsg.isEmpty()) errMsg = refused.isEmpty() ? kBillHxShort : refused;
                return false;
            }
        }
        return true;
    } catch (const Error& e) {
        if (errMsg.isEmpty()) errMsg = e.description();
        return false;
    }
}

}  // namespace arap
