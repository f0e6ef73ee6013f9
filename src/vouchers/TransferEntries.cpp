/*
 * Turns the ledger rows of a transfer into voucher entries, one per row except those with iFlag 6.
 * BuildTransferFL reads the rows of both ledgers and passes them to MakeTransferEntries. There
 * each row's counter document decides three things in turn: the account and item, through
 * setAccount; the ledger whose control binds the entry; and the source record the entry points to.
 * Amounts, partner and rate come from the row itself.
 */
#include "vouchers/TransferEntries.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/session/Session.h"
#include "vouchers/EntryRules.h"

#include <memory>

namespace arap {

namespace {

QString text(const RecordSet& rows, const char* column) { return rows[QLatin1String(column)].toString(); }

// One row of a source table by its key, or none (a Null key finds none).
RecordSet sourceRow(EntryLookups& k, const QString& sql, const Field& key)
{
    if (key.isNull()) return RecordSet();
    return k.db().query(sql, {key.toInt64()});
}

// Account, item class and item of a row by the kind of its counter
// document. `side` is the side text: the ledger of advance accounts and of
// contract balances' partner accounts.
void setAccount(EntryLookups& k, clsFL& e, const RecordSet& row, int kind, Side side)
{
    const QString counter = text(row, "cCoVouchType");
    const QString partner = text(row, "cDwCode");
    const QString currency = text(row, "cExch_Name");
    // Two sides are in play: this one is the ledger the row belongs to, while the side parameter
    // is chosen by the caller and may differ from it.
    const Side rowSide = sideOf(text(row, "cFlag"));
    switch (kind) {
    case 1:
    case 2:
    case 9: {
        const bool sales = kind == 1;
        // Each of the three queries names its account column cCode, so the code below need not
        // know which table was read.
        const QString sql = sales ? QStringLiteral("SELECT cItem_Class, cItemCode, cIncomeSub AS cCode FROM SaleBillVouchs "
                                                   "WHERE AutoID = ?")
                            : kind == 2 ? QStringLiteral("SELECT cItem_Class, cItemCode, cDebitHead AS cCode FROM PurBillVouchs "
                                                         "WHERE ID = ?")
                                        : QStringLiteral("SELECT cItem_Class, cItemCode, cDebitHead AS cCode FROM "
                                                         "OM_PurBillVouchs WHERE ID = ?");
        const RecordSet line = sourceRow(k, sql, row[QStringLiteral("iBVid")]);
        e.cCode = line.isEmpty() ? QString() : text(line, "cCode").trimmed();
        // The invoice's own ledger decides, not the row's: receivables for a sales invoice,
        // payables for a purchase or outsourcing one.
        if (e.cCode.isEmpty()) e.cCode = k.PartnerAccountOn(sales ? Side::AR : Side::AP, partner, currency);
        if (line.isEmpty()) return;  // no item
        // Works on the final account, fallback included, so it must come after it. With no account
        // at all the attribute is passed as empty instead of being looked up.
        SetEntryItem(e, e.cCode.isEmpty() ? QString() : k.AccountAttribute(e.cCode, 9), text(line, "cItem_Class"),
                     text(line, "cItemCode"), text(row, "cInvCode"));
        return;
    }
    case 3:
    case 4: {
        const RecordSet doc = k.db().query(
            QStringLiteral("SELECT cItem_Class, cItemCode, cCode FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ?"),
            {counter, text(row, "cCoVouchID")});
        e.cCode = doc.isEmpty() ? QString() : text(doc, "cCode").trimmed();
        if (e.cCode.isEmpty()) {
            // A document without account: the partner's, and no item.
            e.cCode = k.PartnerAccountOn(counter.startsWith(u'P') ? Side::AP : Side::AR, partner, currency);
            return;
        }
        e.cItem_Class = text(doc, "cItem_Class");
        e.citem_id = text(doc, "cItemCode");
        return;
    }
    case 5:
    case 6: {
        const RecordSet line = sourceRow(k, QStringLiteral("SELECT cKm, cXmClass, cXm FROM Ap_CloseBills WHERE ID = ?"),
                                         row[QStringLiteral("iCoClosesID")]);
        e.cCode = line.isEmpty() ? QString() : text(line, "cKm").trimmed();
        // Receipts and payments fall back to the advance account. Unlike a document of kind 3 or
        // 4, a line without an account still passes on its item below.
        if (e.cCode.isEmpty()) e.cCode = k.AdvanceAccountOn(side, partner, currency);
        if (line.isEmpty()) return;
        e.cItem_Class = text(line, "cXmClass");
        e.citem_id = text(line, "cXm");
        return;
    }
    case 8: {
        // The view of the row's ledger, named by the side, never by a value.
        const RecordSet balance = k.db().query(
            QStringLiteral("SELECT cCode, cItem_Class, cItemCode, cInvCode FROM %1_V_Balance WHERE BalancesGUID = ?")
                .arg(sideText(rowSide)),
            {text(row, "BalancesGUID")});
        e.cCode = balance.isEmpty() ? QString() : text(balance, "cCode").trimmed();
        if (e.cCode.isEmpty()) e.cCode = k.PartnerAccountOn(rowSide, partner, currency);
        if (balance.isEmpty()) return;
        e.cItem_Class = text(balance, "cItem_Class");
        // For class "ch" the item is the inventory code, for another class the item code. With an
        // empty class the item is left untouched.
        if (e.cItem_Class == QLatin1String("ch"))
            e.citem_id = text(balance, "cInvCode");
        else if (!e.cItem_Class.isEmpty())
            e.citem_id = text(balance, "cItemCode");
        return;
    }
    default:
        // Other kinds keep the account and item that NewEntry gave.
        return;
    }
}

}  // namespace

RecordSet ReadTransferRows(EntryLookups& k, const clsZD& request)
{
    // No filter on cFlag here: a transfer can touch both ledgers, and MakeTransferEntries reads
    // the flag row by row. The Auto_ID order fixes the entry numbers.
    return k.db().query(
        QStringLiteral("SELECT %1 FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ? ORDER BY Auto_ID").arg(ProcessingLedgerColumns()),
        {request.cProcStyle, request.cCancelNo});
}

void MakeTransferEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries)
{
    const Session& s = k.session();
    const QString own = s.sysId();
    const bool acrossLedgers = request.cProcStyle == QLatin1String("9I") || request.cProcStyle == QLatin1String("9J");
    int inid = 1;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        // Skipped before a number is taken, so the entry numbers stay consecutive.
        if (rows[QStringLiteral("iFlag")].toInt() == 6) continue;
        const QString flag = text(rows, "cFlag");
        const QString counter = text(rows, "cCoVouchType");
        const int kind = GetVouchKind(counter);
        // Advance accounts and the code control of receipts, payments and
        // contracts: the row's ledger where the transfer crosses ledgers,
        // else this side.
        const QString sideText = acrossLedgers ? flag : own;

        clsFL e = NewEntry(request);
        e.inid = inid++;
        setAccount(k, e, rows, kind, sideOf(sideText));

        // Bound, amount locked, to the ledger the counter document belongs
        // to.
        EditFlags flags;
        GetEditFlags(s, counter, own, flags);
        // A counter document of the other ledger moves the control there: with the session on
        // receivables, a purchase invoice (kind 2) is bound to "AP". Documents of the session's
        // own ledger keep what GetEditFlags set.
        if (own == QLatin1String("AR") && (kind == 2 || kind == 9 || kind == 4)) flags.ccodecontrol = QStringLiteral("AP");
        if (own == QLatin1String("AP") && (kind == 1 || kind == 3)) flags.ccodecontrol = QStringLiteral("AR");
        // Comes after the two lines above, so for these types the side chosen for the row has the
        // last word.
        if (counter == QLatin1String("48") || counter == QLatin1String("49") || counter == QLatin1String("60"))
            flags.ccodecontrol = sideText;
        // Tests the final control, so it has to stay after the changes above. With any other
        // control value the amount stays as editable as GetEditFlags made it.
        if (flags.ccodecontrol == QLatin1String("AR") || flags.ccodecontrol == QLatin1String("AP")) flags.bvalueedit = false;

        e.doutdate = rows[QStringLiteral("dVouchDate")].toDate();
        e.coutbillsign = counter;
        e.coutid = text(rows, "cCoVouchID");
        e.idoc = 0;
        e.cDigest = text(rows, "cDigest");
        const Money debit = rows[QStringLiteral("iDAmount")].toMoney();
        // The debit is used whenever it is not zero, so a negative debit stays a negative debit
        // and does not become a credit. The credit is read only when the debit is zero.
        if (!debit.isZero()) {
            e.md = debit;
            e.md_f = rows[QStringLiteral("iDAmount_f")].toMoney();
        } else {
            e.mc = rows[QStringLiteral("iCAmount")].toMoney();
            e.mc_f = rows[QStringLiteral("iCAmount_f")].toMoney();
        }
        e.nd_s = rows[QStringLiteral("iDAmount_s")].toDouble();
        e.nc_s = rows[QStringLiteral("iCAmount_s")].toDouble();
        e.nfrat = EntryRate(s, text(rows, "cExch_Name"), rows[QStringLiteral("iExchRate")].toDouble());
        e.cdept_id = text(rows, "cDeptCode");
        e.cPerson_id = text(rows, "cPerson");
        // The partner is set by the row's ledger flag and not by the session's side, as one
        // transfer may hold rows of both.
        SetPartner(e, flag, text(rows, "cDwCode"));
        ApplyEditFlags(e, flags);

        // The source record is chosen by the type's first character, apart from "60", which is
        // compared whole. The branches exclude one another, so their order does not matter, and a
        // type that fits none leaves the source fields as they were.
        if (counter.startsWith(u'4')) {
            e.cTableName = QStringLiteral("AP_CloseBills");
            e.cFieldName = QStringLiteral("ID");
            e.iBillno_id = text(rows, "iCoClosesID");
        } else if (counter.startsWith(u'R') || counter.startsWith(u'P')) {
            e.cTableName = QStringLiteral("AP_Vouch");
            e.cFieldName = QStringLiteral("cLink");
            // The key joins type and number without a separator: "R0" and "0001" give "R00001".
            e.iBillno_id = counter + text(rows, "cCoVouchID");
        } else if (counter.startsWith(u'0')) {
            e.cTableName = QStringLiteral("PurBillVouchs");
            e.cFieldName = QStringLiteral("ID");
            e.iBillno_id = text(rows, "iBVid");
        } else if (counter.startsWith(u'2')) {
            e.cTableName = QStringLiteral("SaleBillVouchs");
            e.cFieldName = QStringLiteral("AutoID");
            e.iBillno_id = text(rows, "iBVid");
        } else if (counter == QLatin1String("60")) {
            e.cTableName = flag + QStringLiteral("_V_Balance");
            e.cFieldName = QStringLiteral("balancesguid");
            // The key is the GUID wrapped in braces, while setAccount queries the same view with
            // the bare value from the row.
            e.iBillno_id = QLatin1Char('{') + text(rows, "BalancesGUID") + QLatin1Char('}');
        } else if (counter.startsWith(u'1')) {
            e.cTableName = QStringLiteral("OM_PurBillVouchs");
            e.cFieldName = QStringLiteral("PBVID");
            e.iBillno_id = text(rows, "iBVid");
        }
        e.bPrePay = rows[QStringLiteral("bPrePay")].toBool();
        e.iLink = rows[QStringLiteral("iFlag")].toInt();
        CopyDefines(e, rows);
        // Appends a copy without checking the amount, so a row with neither debit nor credit still
        // gives an entry.
        entries.AddFL(std::make_shared<clsFL>(e));
    }
}

void BuildTransferFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    MakeTransferEntries(k, request, ReadTransferRows(k, request), entries);
}

}  // namespace arap
