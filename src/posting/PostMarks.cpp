/*
 * Writes the marks a posting leaves on rows outside its own ledger entries: the last accrual run,
 * the auditor of a document, and the voucher link of a purchase invoice. The functions do not call
 * on one another's results, except that JZ_JT wraps recordAccrual and adds the messages. Updates
 * go through docWrite, and no function here opens a transaction, so a caller who needs several
 * marks to stand or fall together has to provide one.
 */
#include "posting/PostMarks.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"

namespace arap {

namespace {

// Empty text is stored as a typed null, so an unset item column holds NULL and not an empty
// string.
QVariant textOrNull(const QString& v)
{
    return v.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v);
}

}  // namespace

void ShowPostResult(const Session& s, bool ok)
{
    if (ok)
        SysMsgBox(s, kPostDone, mb::Information);
    else
        SysMsgBox(s, kPostFailed, mb::Critical);
}

DocAnswer recordAccrual(const Session& s, Money amount)
{
    // The row with the lowest ID is the one that carries the mark; without any row the accrual is
    // refused and nothing is written.
    const QVariant id = s.db->scalar(QStringLiteral("SELECT ID FROM Ar_BadPara ORDER BY ID"));
    if (!id.isValid() || id.isNull()) return DocAnswer::refused(kAccrualNotRun);
    docWrite(s, QStringLiteral("UPDATE Ar_BadPara SET dJtDate = ?, iJtAmount = ?, cProcStyle = ? WHERE ID = ?"),
             {s.loginDate.toString(Qt::ISODate), amount.toVariant(), QStringLiteral("9F"), id});
    return DocAnswer::done();
}

// Success is answered with the fixed text "1", which is no processing number, and refusal with an
// empty string. The reason is put in message even when show is false.
QString JZ_JT(const Session& s, Money amount, bool show, QString& message)
{
    const DocAnswer a = recordAccrual(s, amount);
    message = a.reason;
    if (!a.ok) {
        if (show) SysMsgBox(s, a.reason, mb::Critical);
        return QString();
    }
    if (show) ShowPostResult(s, true);
    return QStringLiteral("1");
}

bool SetDocChecker(const Session& s, const clsDJ& doc, bool set)
{
    // Invoices and other documents carry an auditor; receipts and payments
    // are marked elsewhere. Names come from the table of kinds only.
    const DocKind* kind = docKind(doc.cVouchType);
    // A type that carries no auditor here counts as done, so callers can pass any document without
    // testing its kind first.
    if (!kind || !kind->head || !(kind->isInvoice() || kind->family == DocFamily::OtherDocument)) return true;
    // Clearing the mark writes NULL, not an empty name. The version goes up by one in both
    // directions.
    const QVariant value = set ? QVariant(s.operatorName) : QVariant(QMetaType(QMetaType::QString));
    docWrite(s,
             QStringLiteral("UPDATE %1 SET %2 = ?, %3 = %3 + 1 WHERE %4 = ? AND %5 = ?")
                 .arg(kind->headTableName(), kind->checkerColumn, kind->versionColumn, kind->typeColumn,
                      kind->numberColumn),
             {value, doc.cVouchType, doc.cVouchID});
    return true;
}

QString LinkPurInvoiceVoucher(const Session& s, const QString& type, const QString& number)
{
    const QString link = s.db
                             ->scalar(QStringLiteral("SELECT b.cClue FROM PurBillVouch a INNER JOIN PurBillVouchs b "
                                                     "ON a.PBVID = b.PBVID WHERE a.cPBVBillType = ? AND a.cPBVCode = ? "
                                                     "ORDER BY b.ID"),
                                      {type, number})
                             .toString();
    // Only the first line's cClue is looked at. An empty string tells the caller there is no link;
    // a single blank means one was found, even if the steps below find nothing to update.
    if (link.isEmpty()) return QString();
    const QString result = QStringLiteral(" ");

    // The invoice's own posting, or its cash settlement, on this side only:
    // the other side numbers its processings on its own.
    const RecordSet own = s.db->query(
        QStringLiteral("SELECT cProcStyle, cCancelNo FROM Ap_Detail WHERE (cProcStyle = cVouchType OR cProcStyle = "
                       "'XJ') AND cCoVouchType = ? AND cCoVouchID = ? AND cFlag = ? ORDER BY Auto_ID"),
        {type, number, s.sysId()});
    if (own.isEmpty()) return result;
    // The earliest matching row names the processing, and the update then reaches all rows on this
    // side that share its cProcStyle and cCancelNo.
    const QString proc = own.at(0, QStringLiteral("cProcStyle")).toString();
    const QString cancelNo = own.at(0, QStringLiteral("cCancelNo")).toString();
    docWrite(s, QStringLiteral("UPDATE Ap_Detail SET cPZID = ? WHERE cProcStyle = ? AND cCancelNo = ? AND cFlag = ?"),
             {link, proc, cancelNo, s.sysId()});

    // Looks in the linked voucher for its first entry on an account marked "AP". Without one, the
    // link written above stays and the account fields are left alone.
    const RecordSet line = s.db->query(
        QStringLiteral("SELECT a.ccode, a.ioutperiod, a.citem_class, a.citem_id FROM GL_accvouch a INNER JOIN code b "
                       "ON a.ccode = b.ccode WHERE b.cother = ? AND a.coutno_id = ? ORDER BY a.i_id"),
        {QStringLiteral("AP"), link});
    if (line.isEmpty()) return result;
    // Narrower than the link update: only rows with iFlag = 0 take the account, sequence and item
    // of that entry.
    docWrite(s,
             QStringLiteral("UPDATE Ap_Detail SET cCode = ?, iSignSeq = ?, cItem_Class = ?, cItemCode = ? WHERE "
                            "cProcStyle = ? AND cCancelNo = ? AND cFlag = ? AND iFlag = 0"),
             {line.at(0, QStringLiteral("ccode")).value(), line.at(0, QStringLiteral("ioutperiod")).value(),
              textOrNull(line.at(0, QStringLiteral("citem_class")).toString()),
              textOrNull(line.at(0, QStringLiteral("citem_id")).toString()), proc, cancelNo, s.sysId()});
    return result;
}

}  // namespace arap
