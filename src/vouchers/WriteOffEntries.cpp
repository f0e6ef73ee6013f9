/*
 * Turns the ledger rows of one write-off processing into voucher entries. The rows are read first,
 * then walked once, and a row settles its edit flags, its account and item, its amounts and the
 * table key that leads back to its source. Discount and difference rows take a basic account,
 * while rows of iFlag 3 or less ask the counter document for the account it was booked with.
 * Account lookups and queries go through the one EntryLookups object, which also supplies the
 * session. Rows handed in from elsewhere must carry the columns that ProcessingLedgerColumns
 * lists.
 */
#include "vouchers/WriteOffEntries.h"

#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "vouchers/EntryRules.h"

#include <memory>

namespace arap {

namespace {

QString text(const RecordSet& rows, const char* column) { return rows[QLatin1String(column)].toString(); }

// Decides between two line tables on the payable side: types 11, 12 and 13 are looked up in
// OM_PurBillVouchs, other invoice types in PurBillVouchs.
bool isOutsourcing(const QString& type)
{
    return type == QLatin1String("11") || type == QLatin1String("12") || type == QLatin1String("13");
}

// The account of a row's counter document, with the item where the
// document carries one. `found` is false when the source row is not there:
// then the partner's account does not stand in.
struct Source {
    bool found = false;
    QString account;
    bool storedItem = false;  // the document's item as stored, else the project-item steps
    // Filled only together with storedItem, and then copied to the entry as it stands, even when
    // empty.
    QString itemClass;
    QString itemCode;
};

// One row of a source table by its key, or none (a Null key finds none).
RecordSet sourceRow(EntryLookups& k, const QString& sql, const Field& key)
{
    // Returning an empty set lets the caller treat a missing key and a missing row with the same
    // isEmpty() test.
    if (key.isNull()) return RecordSet();
    return k.db().query(sql, {key.toInt64()});
}

// Picks the source table by cCoVouchType: a leading 4 means a line of Ap_CloseBills, a leading R
// or P a document of Ap_Vouch, exactly "60" an opening balance view, anything else an invoice
// line. A source row that is not there returns at once with found false and an empty account.
Source counterSource(EntryLookups& k, const RecordSet& row)
{
    const QString flag = text(row, "cFlag");
    const QString counter = text(row, "cCoVouchType");
    const QString partner = text(row, "cDwCode");
    const QString currency = text(row, "cExch_Name");
    const Side side = sideOf(flag);
    Source out;
    if (counter.startsWith(u'4')) {
        const RecordSet line = sourceRow(
            k, QStringLiteral("SELECT cKm, cXmClass, cXm, iType FROM Ap_CloseBills WHERE ID = ?"), row[QStringLiteral("iCoClosesID")]);
        if (line.isEmpty()) return out;  // not found: type 0, nothing stands in
        out.found = true;
        out.storedItem = true;
        // Trimmed before the test, so a code of blanks counts as no account and the fallback
        // applies.
        out.account = text(line, "cKm").trimmed();
        if (out.account.isEmpty())
            out.account = line[QStringLiteral("iType")].toInt() != 0 ? k.AdvanceAccountOn(side, partner, currency)
                                                                     : k.PartnerAccountOn(side, partner, currency);
        out.itemClass = text(line, "cXmClass");
        out.itemCode = text(line, "cXm");
        return out;
    }
    if (counter.startsWith(u'R') || counter.startsWith(u'P')) {
        const RecordSet doc = k.db().query(
            QStringLiteral("SELECT cCode, cItem_Class, cItemCode FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ?"),
            {counter, text(row, "cCoVouchID")});
        if (doc.isEmpty()) return out;
        out.found = true;
        out.storedItem = true;
        out.account = text(doc, "cCode").trimmed();
        out.itemClass = text(doc, "cItem_Class");
        out.itemCode = text(doc, "cItemCode");
    } else if (counter == QLatin1String("60")) {
        // The view of the row's side, named by the side, never by a value.
        const RecordSet balance =
            k.db().query(QStringLiteral("SELECT cCode FROM %1_V_Balance WHERE BalancesGUID = ?").arg(sideText(side)),
                         {text(row, "BalancesGUID")});
        if (balance.isEmpty()) return out;
        out.found = true;
        out.account = text(balance, "cCode").trimmed();
    } else {
        const bool sales = side == Side::AR;
        // The three queries share the alias cCode, so the account is read the same way whichever
        // table was chosen. iBVid is matched to AutoID on the sales side and to ID on the purchase
        // side.
        const QString sql = sales ? QStringLiteral("SELECT cIncomeSub AS cCode FROM SaleBillVouchs WHERE AutoID = ?")
                            : isOutsourcing(counter)
                                ? QStringLiteral("SELECT cDebitHead AS cCode FROM OM_PurBillVouchs WHERE ID = ?")
                                : QStringLiteral("SELECT cDebitHead AS cCode FROM PurBillVouchs WHERE ID = ?");
        const RecordSet line = sourceRow(k, sql, row[QStringLiteral("iBVid")]);
        if (line.isEmpty()) return out;
        out.found = true;
        out.account = text(line, "cCode").trimmed();
    }
    // Reached only when the source row was found; the early returns above keep the partner's
    // account from covering for a missing document.
    if (out.account.isEmpty()) out.account = k.PartnerAccountOn(side, partner, currency);
    return out;
}

}  // namespace

// A Null iFlag sorts as 0. Rows with flags 0, 7, Null and 4 come out as 7, 4, then the 0 and the
// Null row by Auto_ID.
RecordSet ReadWriteOffRows(EntryLookups& k, const clsZD& request)
{
    return k.db().query(QStringLiteral("SELECT %1 FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ? AND cFlag = ? "
                                       "ORDER BY COALESCE(iFlag, 0) DESC, Auto_ID")
                            .arg(ProcessingLedgerColumns()),
                        {request.cProcStyle, request.cCancelNo, k.session().sysId()});
}

// Appends to whatever the list already holds, while inid starts at 1 on each call and follows the
// order of the rows.
void MakeWriteOffEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries)
{
    const Session& s = k.session();
    int inid = 1;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const int iFlag = rows[QStringLiteral("iFlag")].toInt();
        const QString flag = text(rows, "cFlag");
        const QString counter = text(rows, "cCoVouchType");

        // The document type that decides the edit flags differs by row: iFlag 7 uses the row's own
        // type, iFlag 4 the counter type, both with "KZ"; other rows use their own type without
        // it.
        EditFlags flags;
        if (iFlag == 7)
            GetEditFlags(s, text(rows, "cVouchType"), QStringLiteral("KZ"), flags);
        else if (iFlag == 4)
            GetEditFlags(s, counter, QStringLiteral("KZ"), flags);
        else
            GetEditFlags(s, text(rows, "cVouchType"), QString(), flags);

        clsFL e = NewEntry(request);
        e.inid = inid++;
        e.doutdate = rows[QStringLiteral("dVouchDate")].toDate();
        e.coutbillsign = counter;
        e.coutid = text(rows, "cCoVouchID");
        e.idoc = 1;
        e.cDigest = text(rows, "cDigest");

        // Account and item: the basic accounts of the discount and the
        // difference, else the counter document's account.
        if (iFlag == 7 || iFlag == 4) {
            e.cCode = k.InputCode(iFlag == 7 ? QStringLiteral("01") : QStringLiteral("49")).trimmed();
        } else if (iFlag <= 3) {
            // Rows with a flag above 3 other than 4 and 7 pass both branches and keep the account
            // and item that NewEntry gave them.
            const Source src = counterSource(k, rows);
            e.cCode = src.account;
            if (src.storedItem) {
                e.cItem_Class = src.itemClass;
                e.citem_id = src.itemCode;
            } else if (src.found) {
                // The item is worked out from the account's attribute and the row's own item and
                // inventory codes. An empty account is not looked up, and a source that was not
                // found skips this step, leaving the item untouched.
                SetEntryItem(e, e.cCode.isEmpty() ? QString() : k.AccountAttribute(e.cCode, 9), text(rows, "cItem_Class"),
                             text(rows, "cItemCode"), text(rows, "cInvCode"));
            }
        }

        // Debit stays debit and credit stays credit, in local amount, foreign amount and quantity
        // alike; nothing is netted or swapped here.
        e.md = rows[QStringLiteral("iDAmount")].toMoney();
        e.mc = rows[QStringLiteral("iCAmount")].toMoney();
        e.md_f = rows[QStringLiteral("iDAmount_f")].toMoney();
        e.mc_f = rows[QStringLiteral("iCAmount_f")].toMoney();
        e.nd_s = rows[QStringLiteral("iDAmount_s")].toDouble();
        e.nc_s = rows[QStringLiteral("iCAmount_s")].toDouble();
        e.nfrat = EntryRate(s, text(rows, "cExch_Name"), rows[QStringLiteral("iExchRate")].toDouble());
        e.csettle = text(rows, "cSSCode");
        e.cn_id = text(rows, "cOrderNo");
        e.dt_date = e.doutdate;
        e.cdept_id = text(rows, "cDeptCode");
        e.cPerson_id = text(rows, "cPerson");
        SetPartner(e, flag, text(rows, "cDwCode"));
        e.bPrePay = rows[QStringLiteral("bPrePay")].toBool();
        ApplyEditFlags(e, flags);

        // Table, key column and key value must be chosen together, since they name the source row
        // as a set. A counter type of "26" gives SaleBillVouchs by iBVid, "01" gives PurBillVouchs
        // by iBVid, and "R0" or "11" falls through to the ledger row itself by Auto_ID.
        if (counter.startsWith(u'4')) {
            e.cTableName = QStringLiteral("Ap_CloseBills");
            e.cFieldName = QStringLiteral("ID");
            e.iBillno_id = text(rows, "iCoClosesID");
        } else if (counter.startsWith(u'2')) {
            e.cTableName = QStringLiteral("SaleBillVouchs");
            e.cFieldName = QStringLiteral("AutoID");
            e.iBillno_id = text(rows, "iBVid");
        } else if (counter.startsWith(u'0')) {
            e.cTableName = QStringLiteral("PurBillVouchs");
            e.cFieldName = QStringLiteral("ID");
            e.iBillno_id = text(rows, "iBVid");
        } else if (counter != QLatin1String("60")) {
            e.cTableName = QStringLiteral("AP_detail");
            e.cFieldName = QStringLiteral("Auto_id");
            e.iBillno_id = text(rows, "Auto_ID");
        } else {
            // ReadWriteOffRows keeps only rows whose cFlag equals sysId, so the session's prefix
            // fits the row's side.
            e.cTableName = s.sysId() + QStringLiteral("_V_Balance");
            e.cFieldName = QStringLiteral("balancesguid");
            // The key is stored in braces: a BalancesGUID of AB12 becomes {AB12}.
            e.iBillno_id = QLatin1Char('{') + text(rows, "BalancesGUID") + QLatin1Char('}');
        }
        e.iLink = iFlag;
        CopyDefines(e, rows);
        entries.AddFL(std::make_shared<clsFL>(e));
    }
}

void BuildWriteOffFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    MakeWriteOffEntries(k, request, ReadWriteOffRows(k, request), entries);
}

}  // namespace arap
