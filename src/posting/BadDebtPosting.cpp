/*
 * Posts bad-debt occurrences and recoveries to the ledger details and adjusts the open amounts
 * they touch. Each public entry runs its work inside posted, which turns a thrown Refusal or Error
 * into an empty number and a text. Within it a number is drawn, a transaction opened, the posting
 * made, the caller's own write run and the whole committed. The posting steps therefore report
 * failure by throwing, which leaves the transaction without its commit.
 */
#include "posting/BadDebtPosting.h"

#include "platform/contract/CBusJSD.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/openitems/OpenItems.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "posting/LoadBill.h"
#include "posting/OpenAmounts.h"
#include "posting/SystemLock.h"
#include "posting/TransferPosting.h"

#include <QLoggingCategory>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcLoad)

namespace arap {

namespace {

const QString kOccurrence = QStringLiteral("9G");
const QString kRecovery = QStringLiteral("9H");
const QString kBadDebtKind = QStringLiteral("HZ");

// Thrown to leave a posting from any depth with a text for the user. posted treats it apart from
// Error: its text replaces whatever errText held, and it is logged as information rather than as a
// warning.
struct Refusal {
    QString text;
};

// Loads every picked document as a side, writes its credit copy and lowers
// its open amounts; then the contract lines go to their service.
void postOccurrence(const Session& s, const clsHzfs& r, const QString& number)
{
    const int period = s.calendar.periodOf(r.dDate);
    clsBillList posting;
    clsBillList settling;
    // The lists count from 1, here and in the loops below. All documents are loaded before the
    // first detail is written, so one that cannot be loaded refuses the posting early.
    for (long i = 1; i <= r.CDJs->count(); ++i) {
        auto side = std::make_shared<clsBill>();
        QString message;
        if (!LoadBill(s, number, *r.CDJs->item(i), *side, r.iExchRate, kOccurrence, message))
            throw Refusal{message.isEmpty() ? kBillHxNotFound : message};
        // The request's customer, date and rate replace what was loaded, and this happens before
        // CopyBill so that the copy is made from the finished side.
        side->cDwCode = r.cCustCode;
        if (side->cDigest.isEmpty()) side->cDigest = QStringLiteral("坏账发生");
        side->cProcStyle = kOccurrence;
        side->dRegDate = r.dDate;
        side->iPeriod = period;
        side->iExchRate = r.iExchRate;
        // The ledger gets this copy, turned to credit by bd_c = false. The side itself is kept for
        // its amounts and lines, which drive the lowering of the open amounts.
        auto credit = std::make_shared<clsBill>();
        CopyBill(s, *side, *credit);
        credit->bd_c = false;
        posting.Add(credit);
        settling.Add(side);
    }
    for (long i = 1; i <= posting.count(); ++i) WriteBillDetail(s, *posting.item(i));
    for (long i = 1; i <= settling.count(); ++i) {
        const clsBill& side = *settling.item(i);
        // Lowers one open amount of the current document. A failure throws, which also gives up
        // the details and the lowerings already made for earlier documents.
        const auto lower = [&](BillHxInfo info, int signMode) {
            info.cVouchType = side.cVouchType;
            info.cVouchID = side.cVouchID;
            QString text;
            if (!UpdateBillHx(s, info, signMode, r.iExchRate, text)) throw Refusal{text.isEmpty() ? kBillHxNotFound : text};
        };
        // A document without inventory lines is lowered once by its total; otherwise each line is
        // lowered by its own amount. Lines of 60 and 40 make two calls, not one of 100.
        if (side.InvList->count() == 0) {
            BillHxInfo info;
            info.iAmount = side.iAmount;
            info.iAmount_f = side.iAmount_f;
            lower(info, 0);
            continue;
        }
        for (long j = 1; j <= side.InvList->count(); ++j) {
            const clsBillInv& line = *side.InvList->item(j);
            BillHxInfo info;
            info.cInvCode = line.cInvCode;
            info.iInvID = line.iInvID;
            info.iAmount = line.iAmount;
            info.iAmount_f = line.iAmount_f;
            lower(info, 1);
        }
    }
    // The moves are built from the credit copies. An empty text means there is nothing for the
    // contract service to do, and it is not called.
    if (const QString xml = ContractMovesXml(posting, r.dDate); !xml.isEmpty()) {
        CBusJSD component;
        component.ConfigA(s);
        QString text;
        if (!component.SetBalanceDetails(xml, true, text)) throw Refusal{text};
    }
}

QString textOf(const RecordSet& rs, int row, const char* column) { return rs.at(row, QLatin1String(column)).toString(); }

// The recovery's sides of one receipt line.
std::shared_ptr<clsBill> recoverySide(const Session& s, const clsHzsh& r, const RecordSet& rs, int row, const QString& number,
                                      int period, bool debit)
{
    auto b = std::make_shared<clsBill>();
    const int kind = rs.at(row, QStringLiteral("iType")).toInt();
    b->iPeriod = period;
    b->cVouchType = r.CJsd->cVouchType;
    b->cVouchID = r.CJsd->cVouchID;
    b->dVouchDate = s.loginDate;
    b->dRegDate = r.dDate;
    b->cDigest = QStringLiteral("坏账收回");
    // The debit goes to the request's customer and the credit to the one on the receipt line.
    // postRecovery asks for a debit only where the two are the same.
    b->cDwCode = debit ? r.cCustCode : textOf(rs, row, "cCusVen");
    b->cDeptCode = textOf(rs, row, "cDepCode");
    b->cPerson = textOf(rs, row, "cPersonCode");
    b->cExch_Name = r.cExch_Name;
    b->iExchRate = r.iExchRate;
    b->bd_c = debit;
    b->iAmount = rs.at(row, QStringLiteral("iAmount")).toMoney();
    b->iAmount_f = rs.at(row, QStringLiteral("iAmount_f")).toMoney();
    b->cFlag = QStringLiteral("AR");
    b->bCashSale = false;
    b->cProcStyle = kRecovery;
    b->cCancelNo = number;
    b->cOrderNo = textOf(rs, row, "cOrderID");
    b->cSSCode = textOf(rs, row, "cSSCode");
    // Only the credit side carries the line's iType: 1 sets bPrePay and 2 sets iFlag to 10. On the
    // debit side both stay at 0 and false.
    b->iFlag = !debit && kind == 2 ? 10 : 0;
    b->bPrePay = !debit && kind == 1;
    // A database null becomes an invalid QVariant, so it stays distinct from an empty text.
    const auto orNull = [&](const char* column) {
        const Field f = rs.at(row, QLatin1String(column));
        return f.isNull() ? QVariant() : f.value();
    };
    b->cItem_Class = orNull("cXmClass");
    b->cItemCode = orNull("cXm");
    b->cItemName = orNull("cItemName");
    b->iClosesID = b->iCoClosesID = rs.at(row, QStringLiteral("ID")).toInt64();
    // The array counts from 0 and the columns from 1: d = 0 reads cDefine1 and d = 15 reads
    // cDefine16.
    for (int d = 0; d < 16; ++d) {
        const Field f = rs.at(row, QStringLiteral("cDefine%1").arg(d + 1));
        b->cDefine[d] = f.isNull() ? QVariant() : f.value();
    }
    return b;
}

// Builds the ledger rows from the receipt first, then audits the receipt, writes the rows and
// reinstates the receivable lines. A throw at any step ends the posting before its commit.
void postRecovery(const Session& s, const clsHzsh& r, const QString& number)
{
    const int period = s.calendar.periodOf(r.dDate);
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT a.iID, b.cCusVen, b.cDepCode, b.cPersonCode, a.cSSCode, a.cNoteNo, b.cOrderID, b.ID, b.iType, "
                       "b.iAmt_f AS iAmount_f, b.iAmt AS iAmount, a.cDefine1, a.cDefine2, a.cDefine3, a.cDefine4, a.cDefine5, "
                       "a.cDefine6, a.cDefine7, a.cDefine8, a.cDefine9, a.cDefine10, a.cDefine11, a.cDefine12, a.cDefine13, "
                       "a.cDefine14, a.cDefine15, a.cDefine16, b.cXmClass, b.cXm, b.cItemName "
                       "FROM Ap_CloseBill a LEFT JOIN Ap_CloseBills b ON a.iID = b.iID "
                       "WHERE a.cVouchType = ? AND a.cVouchID = ? AND a.cFlag = 'AR' ORDER BY a.iID, b.ID"),
        {r.CJsd->cVouchType, r.CJsd->cVouchID});
    // The left join returns a row even for a receipt without lines, so an empty result means that
    // the receipt itself is not there.
    if (rs.isEmpty()) throw Refusal{kRecoveryReceiptGone};
    // The rows are ordered by iID, so should several receipts share type and number, the lowest
    // iID is the one posted. The loops below skip the rows of the others.
    const qint64 receipt = rs.at(0, QStringLiteral("iID")).toInt64();

    clsBillList sides;
    clsBillList copies;
    const auto add = [&](const std::shared_ptr<clsBill>& side) {
        sides.Add(side);
        auto copy = std::make_shared<clsBill>();
        CopyBill(s, *side, *copy);
        copies.Add(copy);
    };
    QList<OpenChange> reinstated;
    // Every row of the receipt gives a credit, and these are added ahead of the debits.
    for (int row = 0; row < rs.recordCount(); ++row)
        if (rs.at(row, QStringLiteral("iID")).toInt64() == receipt) add(recoverySide(s, r, rs, row, number, period, false));
    for (int row = 0; row < rs.recordCount(); ++row) {
        // A null ID comes from the left join when the receipt has no lines, so there is no line to
        // reinstate.
        if (rs.at(row, QStringLiteral("iID")).toInt64() != receipt || rs.at(row, QStringLiteral("ID")).isNull()) continue;
        // Only lines of iType 0 that belong to the request's customer are debited and reinstated;
        // other lines keep just their credit.
        if (rs.at(row, QStringLiteral("iType")).toInt() != 0 || textOf(rs, row, "cCusVen") != r.cCustCode) continue;
        add(recoverySide(s, r, rs, row, number, period, true));
        OpenChange c;
        c.type = r.CJsd->cVouchType;
        c.lineKey = rs.at(row, QStringLiteral("ID")).toInt64();
        // The change carries no amount: whole is set instead, together with the line's key.
        c.whole = true;
        reinstated << c;
    }

    // The version as the window read it, compared as a number.
    bool numeric = false;
    const qint64 version = r.Zorvts.trimmed().toLongLong(&numeric);
    if (!numeric) throw Refusal{kRecoveryReceiptGone};
    CloseBillBO bo;
    bo.init(s);
    // The audit precedes the detail rows, so a receipt that fails the version check is refused
    // before any of them is written.
    if (const DocAnswer a = bo.auditByProcessing(receipt, version); !a.ok)
        throw Refusal{a.reason.isEmpty() ? kRecoveryReceiptGone : a.reason};
    for (long i = 1; i <= copies.count(); ++i) WriteBillDetail(s, *copies.item(i));
    // Without a line to reinstate, the receipt is still audited and its credits stand.
    if (!reinstated.isEmpty())
        if (const DocAnswer a = applyOpenChanges(s, reinstated); !a.ok) throw Refusal{a.reason};
    // The amount booked, not the receipt's rows, is what the reserve moves
    // by; the undo reads it back from here.
    docWrite(s, QStringLiteral("INSERT INTO Ar_BadRecovery (cCancelNo, iAmount, iAmount_f) VALUES (?, ?, ?)"),
             {number, r.iAmount, r.iAmount_f});
}

}  // namespace

namespace {

// Runs a posting: its number, or "" with the reason in errText (a fault's
// description only when no reason is there yet).
QString posted(const char* what, QString& errText, const std::function<QString()>& post)
{
    QString number;
    try {
        number = post();
    } catch (const Refusal& r) {
        errText = r.text;
        qCInfo(lcLoad).noquote() << what << "not posted:" << r.text;
        return QString();
    } catch (const Error& e) {
        // A text that the posting left in errText before the fault is kept; the log gets the
        // fault's own description either way.
        if (errText.isEmpty()) errText = e.description();
        qCWarning(lcLoad).noquote() << what << "failed:" << e.description();
        return QString();
    }
    return number;
}

}  // namespace

QString JZ_HZFS(const Session& s, clsHzfs& request, bool, QString& errText)
{
    // The empty braces make an empty std::function, which the test before the call skips.
    return JZ_HZFS(s, request, errText, {});
}

QString JZ_HZFS(const Session& s, clsHzfs& request, QString& errText, const std::function<void(const QString&)>& alsoWrite)
{
    // Returns ahead of posted and leaves errText as it was, so a caller should clear it beforehand
    // to tell an empty request from a refusal.
    if (!request.CDJs || request.CDJs->count() == 0) return QString();
    return posted("bad-debt occurrence", errText, [&] {
        // Declared before the transaction, so it is destroyed after it: the lock still stands
        // while the transaction commits or is given up.
        SystemLock lock(s);
        if (!lock.held()) throw Refusal{lock.refusal()};
        // Drawn before the transaction begins, which is why a rollback does not give the number
        // back.
        const QString number = GetCancelNo(s, kBadDebtKind);
        Transaction tx(*s.db);
        postOccurrence(s, request, number);
        if (alsoWrite) alsoWrite(number);
        tx.commit();
        return number;
    });
}

QString JZ_HZSH(const Session& s, clsHzsh& request, QString& errText)
{
    return JZ_HZSH(s, request, errText, {});
}

QString JZ_HZSH(const Session& s, clsHzsh& request, QString& errText, const std::function<void(const QString&)>& alsoWrite)
{
    return posted("bad-debt recovery", errText, [&] {
        // Tested inside posted so that a request without a receipt gets a text in errText, and
        // before a number is drawn for it.
        if (!request.CJsd) throw Refusal{kRecoveryReceiptGone};
        const QString number = GetCancelNo(s, kBadDebtKind);
        Transaction tx(*s.db);
        postRecovery(s, request, number);
        if (alsoWrite) alsoWrite(number);
        tx.commit();
        return number;
    });
}

}  // namespace arap
