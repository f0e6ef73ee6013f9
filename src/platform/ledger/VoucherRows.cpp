/*
 * Copies the controlled entries of a voucher from its work table into Ap_Detail with a single
 * INSERT ... SELECT, once the table name has passed its check.
 */
#include "platform/ledger/VoucherRows.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

namespace arap {

int InsertVoucherRows(Db& db, const QString& workTable, const QString& voucherId, const QString& localCurrency)
{
    // A table name cannot be bound like a value and goes into the statement as text, so it must be
    // checked before the statement is built.
    if (!Db::isPlainIdentifier(workTable))
        throw Error(kDbErrorNumber, QStringLiteral("InsertVoucherRows"), QStringLiteral("非法的工作表名: %1").arg(workTable));
    // The values are bound in the order of the question marks: the local currency in the select
    // list, then the voucher id in the WHERE clause. The join drops an entry whose ccode is not in
    // code.
    return db.exec(
        QStringLiteral(
            "INSERT INTO Ap_Detail (iFlag, iPeriod, iSignSeq, cVouchSType, cVouchType, cVouchID, cCoVouchType, "
            "cCoVouchID, dVouchDate, dRegDate, cPZID, cCode, cDigest, cDwCode, cDeptCode, cPerson, cItem_Class, "
            "cItemCode, cItemName, cExch_Name, iDAmount, iCAmount, iDAmount_f, iCAmount_f, cFlag, cProcStyle, "
            "cCancelNo, ino_id, cGLSign, iGLno_id, dPZDate) "
            "SELECT 3, a.ioutperiod, a.ioutperiod, a.coutbillsign, a.coutbillsign, a.coutid, a.coutbillsign, "
            "a.coutid, a.doutdate, a.doutbilldate, a.coutno_id, a.ccode, a.cdigest, "
            "CASE WHEN a.ccus_id IS NULL THEN a.csup_id ELSE a.ccus_id END, a.cdept_id, a.cperson_id, "
            "a.citem_class, a.citem_id, a.cItemName, ?, a.md, a.mc, a.md, a.mc, a.coutsysname, a.cprocstyle, "
            "a.ccancelno, a.inid, a.csign, a.ino_id, a.doutbilldate "
            "FROM %1 a JOIN code b ON a.ccode = b.ccode "
            "WHERE (a.iLink = 3 OR a.iLink = 6) AND (a.ccodecontrol = 'AR' OR a.ccodecontrol = 'AP') "
            "AND a.ino_id IS NOT NULL AND a.coutno_id = ?")
            .arg(workTable),
        {localCurrency, voucherId});
}

}  // namespace arap
