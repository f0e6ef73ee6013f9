/*
 * Turns one sales or purchase invoice into voucher entries: revenue and tax credited against the
 * receivable, or cost and tax debited against the payable. Each builder reads the invoice with one
 * joined query, so the head columns repeat on each row, then finds the partner's account once and
 * the product accounts per line. Sales entries are stored line by line, the receivable closing
 * each line; purchases go over the rows twice, first for the debits and then for one payable per
 * line. Entry numbers run on through the whole invoice, and an invoice without lines adds nothing.
 */
#include "vouchers/InvoiceEntries.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/session/Session.h"
#include "vouchers/EntryRules.h"

#include <memory>

namespace arap {

namespace {

// The prefix picks the head's columns, yet the result columns are named cDefine1 to cDefine16,
// which is what CopyDefines looks for.
const QString kDefines = QStringLiteral(
    "h.cDefine1, h.cDefine2, h.cDefine3, h.cDefine4, h.cDefine5, h.cDefine6, h.cDefine7, h.cDefine8, h.cDefine9, "
    "h.cDefine10, h.cDefine11, h.cDefine12, h.cDefine13, h.cDefine14, h.cDefine15, h.cDefine16");

// The invoice's lines with the head columns the entries take, in line order.
RecordSet saleRows(EntryLookups& k, const clsZD& request)
{
    // The inner join gives no rows for an invoice without lines. The parameters follow the
    // question marks, number before type, which is the reverse of purchaseRows.
    return k.db().query(
        QStringLiteral("SELECT h.cCusCode, h.cHeadCode, h.cexch_name, h.iExchRate, h.dDate, h.cDepCode, h.cPersonCode, "
                       "h.cMemo AS cMemoHead, l.AutoID, l.cInvCode, l.cItem_Class AS sXmClass, l.cItemCode AS sXmCode, "
                       "l.iQuantity, l.iNatMoney, l.iMoney, l.iNatTax, l.iTax, l.iNatSum, l.iSum, ")
            + kDefines
            + QStringLiteral(" FROM SaleBillVouch h JOIN SaleBillVouchs l ON h.SBVID = l.SBVID "
                             "WHERE h.cSBVCode = ? AND h.cVouchType = ? ORDER BY l.AutoID"),
        {request.cVouchID, request.cProcStyle});
}

// Table names cannot be bound as parameters, so they go in as text while type and number are
// bound. The arg() call applies to the last literal alone, so a placeholder added to the column
// list or to kDefines would stay unfilled.
RecordSet purchaseRows(EntryLookups& k, const clsZD& request, const QString& head, const QString& lines)
{
    // The tables are the kinds' fixed names.
    return k.db().query(
        QStringLiteral("SELECT h.cUnitCode, h.cHeadCode, h.cExch_Name, h.cExchRate, h.dPBVDate, h.cPBVMemo, h.cDepCode, "
                       "h.cPersonCode, l.ID, l.cInvCode, l.cItem_Class AS sXmClass, l.cItemCode AS sXmCode, "
                       "l.iPBVQuantity, l.iMoney, l.iOriMoney, l.iTaxPrice, l.iOriTaxPrice, l.iSum, l.iOriSum, ")
            + kDefines
            + QStringLiteral(" FROM %1 h JOIN %2 l ON h.PBVID = l.PBVID WHERE h.cPBVBillType = ? AND h.cPBVCode = ? "
                             "ORDER BY h.PBVID, l.ID")
                  .arg(head, lines),
        {request.cProcStyle, request.cVouchID});
}

// The partner's account of the invoice: the head's, else the partner's in
// the invoice's currency.
QString headAccount(EntryLookups& k, const RecordSet& rows, const QString& partner, const QString& currency)
{
    // Reads the row the record set stands on, so the caller must have checked that there is one. A
    // code of blanks counts as none.
    const QString stored = rows[QStringLiteral("cHeadCode")].toString().trimmed();
    return stored.isEmpty() ? k.PartnerAccount(partner, currency) : stored;
}

void append(clsFLList& entries, const clsFL& e) { entries.AddFL(std::make_shared<clsFL>(e)); }

}  // namespace

QString GetInvStd(EntryLookups& k, const QString& inventory) { return k.InvStd(inventory); }

void BuildSaleFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    const Session& s = k.session();
    RecordSet rows = saleRows(k, request);
    if (rows.isEmpty()) return;

    const QString customer = rows[QStringLiteral("cCusCode")].toString();
    const QString currency = rows[QStringLiteral("cexch_name")].toString();
    const QString receivable = headAccount(k, rows, customer, currency);
    // Looked up once, as all lines share the receivable account; an empty account has no class to
    // look up.
    const QString receivableClass = receivable.isEmpty() ? QString() : k.AccountAttribute(receivable, 9);

    // Holds the number of the line's first entry. A taxed line uses three numbers and an untaxed
    // one two, so lines that are taxed, untaxed and taxed get 1 to 3, 4 to 5 and 6 to 8.
    int n = 1;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        auto text = [&rows](const char* column) { return rows[QLatin1String(column)].toString(); };
        const QString inventory = text("cInvCode");
        const QString memo = text("cMemoHead");
        const QString rowClass = text("sXmClass");
        const QString rowCode = text("sXmCode");
        const double quantity = rows[QStringLiteral("iQuantity")].toDouble();
        const Money natMoney = rows[QStringLiteral("iNatMoney")].toMoney();

        // What every entry of the line shares.
        clsFL line = NewEntry(request);
        // Overrides the value NewEntry took from the request.
        line.coutsign = QStringLiteral("AR");
        line.doutdate = rows[QStringLiteral("dDate")].toDate();
        line.cDigest = memo;
        line.nfrat = EntryRate(s, currency, rows[QStringLiteral("iExchRate")].toDouble());
        line.cdept_id = text("cDepCode");
        line.cPerson_id = text("cPersonCode");
        line.ccus_id = customer;
        line.cTableName = QStringLiteral("SaleBillVouchs");
        line.cFieldName = QStringLiteral("AutoID");
        line.iBillno_id = text("AutoID");
        line.iLink = 0;
        CopyDefines(line, rows);

        EditFlags flags;
        // The empty selector gives the switches of a free entry. They are fetched again for each
        // line because the receivable further down overwrites them.
        GetEditFlags(s, request.cProcStyle, QString(), flags);
        ProductAccounts accounts;
        GetInvKmCode(k, inventory, accounts);
        // Codes found for the inventory or its class stay, since this fills just the empty ones;
        // the outcome is that of GetInvKmCodes.
        FillBasicProductAccounts(k, accounts);

        // Revenue, or sales return for a line of no or negative amount.
        const bool revenue = natMoney > Money();
        clsFL e = line;
        e.inid = n;
        e.cCode = revenue ? accounts.first : accounts.third;
        const QString revenueClass = e.cCode.isEmpty() ? QString() : k.KmCodeToProperty(e.cCode, 19);
        // The account is set first because both its class and the item mapping depend on it.
        SetEntryItem(e, revenueClass, rowClass, rowCode, inventory);
        // A return keeps its sign and its side: iNatMoney -100.00, iNatTax -13.00 and iNatSum
        // -113.00 give credits of -100.00 and -13.00 and a debit of -113.00, so the line balances.
        SetCredit(e, natMoney, rows[QStringLiteral("iMoney")].toMoney(), quantity);
        // With memo "June" and a GetInvStd text of "10kg" the digest becomes "June_10kg". The tax
        // and receivable entries are copied from line and keep the plain memo.
        if (revenue && revenueClass == QLatin1String("ch")) e.cDigest = memo + QLatin1Char('_') + GetInvStd(k, inventory);
        ApplyEditFlags(e, flags);
        append(entries, e);

        // Moves on only if a tax entry is made, so an untaxed line leaves no gap before its
        // receivable.
        int next = n + 1;
        if (!rows[QStringLiteral("iTax")].toMoney().isZero()) {
            clsFL t = line;
            t.inid = next++;
            t.cCode = accounts.second;
            SetEntryItem(t, t.cCode.isEmpty() ? QString() : k.KmCodeToProperty(t.cCode, 19), rowClass, rowCode, inventory);
            // No quantity is passed, so the tax entry carries 0 while the revenue and receivable
            // entries carry the line's quantity.
            SetCredit(t, rows[QStringLiteral("iNatTax")].toMoney(), rows[QStringLiteral("iTax")].toMoney());
            t.bTaxFlag = true;
            ApplyEditFlags(t, flags);
            append(entries, t);
        }

        // The receivable, bound to the accounts this side controls.
        GetEditFlags(s, request.cProcStyle, s.sysId(), flags);
        clsFL r = line;
        r.inid = next;
        r.cCode = receivable;
        SetEntryItem(r, receivableClass, rowClass, rowCode, inventory);
        SetDebit(r, rows[QStringLiteral("iNatSum")].toMoney(), rows[QStringLiteral("iSum")].toMoney(), quantity);
        ApplyEditFlags(r, flags);
        append(entries, r);
        n = next + 1;
    }
}

void BuildPurchaseFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    const Session& s = k.session();
    const DocKind* kind = docKind(request.cProcStyle);
    // The kind supplies the table names for the query, so a type that lacks a head or lines table
    // ends here without entries.
    if (!kind || !kind->head || !kind->lines) return;
    const QString lineTable = kind->lineTableName();
    RecordSet rows = purchaseRows(k, request, kind->headTableName(), lineTable);
    if (rows.isEmpty()) return;

    const QString vendor = rows[QStringLiteral("cUnitCode")].toString();
    const QString currency = rows[QStringLiteral("cExch_Name")].toString();
    const QString payable = headAccount(k, rows, vendor, currency);

    // What every entry of a line shares.
    auto lineEntry = [&] {
        // The rows are held by reference and read at the moment of the call, so each call
        // describes the row the loop stands on. Entry number, date, account and amounts are left
        // to the caller.
        auto text = [&rows](const char* column) { return rows[QLatin1String(column)].toString(); };
        clsFL e = NewEntry(request);
        e.coutsign = QStringLiteral("AP");
        e.cDigest = text("cPBVMemo");
        e.nfrat = EntryRate(s, currency, rows[QStringLiteral("cExchRate")].toDouble());
        e.cdept_id = text("cDepCode");
        e.cPerson_id = text("cPersonCode");
        e.csup_id = vendor;
        e.cTableName = lineTable;
        e.cFieldName = QStringLiteral("ID");
        e.iBillno_id = text("ID");
        CopyDefines(e, rows);
        return e;
    };
    auto item = [&](clsFL& e, const QString& accountClass) {
        // SetEntryItem also uses the entry's cCode, so the account must be set before this is
        // called.
        SetEntryItem(e, accountClass, rows[QStringLiteral("sXmClass")].toString(), rows[QStringLiteral("sXmCode")].toString(),
                     rows[QStringLiteral("cInvCode")].toString());
    };

    EditFlags flags;
    // One set of free-entry switches serves the cost and tax entries; it is replaced after the
    // first loop, when the last of them has been stored.
    GetEditFlags(s, request.cProcStyle, QString(), flags);
    int inid = 1;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        ProductAccounts accounts;
        GetInvKmCodes(k, rows[QStringLiteral("cInvCode")].toString(), accounts);
        const double quantity = rows[QStringLiteral("iPBVQuantity")].toDouble();

        clsFL e = lineEntry();
        e.inid = inid++;
        e.doutdate = rows[QStringLiteral("dPBVDate")].toDate();
        e.cCode = accounts.first;
        item(e, k.AccountAttribute(e.cCode, 9));
        SetDebit(e, rows[QStringLiteral("iMoney")].toMoney(), rows[QStringLiteral("iOriMoney")].toMoney(), quantity);
        ApplyEditFlags(e, flags);
        append(entries, e);

        const Money tax = rows[QStringLiteral("iTaxPrice")].toMoney();
        if (!tax.isZero()) {
            clsFL t = lineEntry();
            t.inid = inid++;
            // Cost and tax of a line share the invoice date, which lineEntry does not set.
            t.doutdate = e.doutdate;
            t.cCode = accounts.second;
            item(t, k.AccountAttribute(t.cCode, 9));
            // Both tax amounts are entered with two decimals, e.g. 12.3412 as 12.34.
            SetDebit(t, tax.rounded(2), rows[QStringLiteral("iOriTaxPrice")].toMoney().rounded(2));
            t.bTaxFlag = true;
            ApplyEditFlags(t, flags);
            append(entries, t);
        }
    }

    // The payables, bound to the accounts this side controls, after every
    // debit.
    GetEditFlags(s, request.cProcStyle, s.sysId(), flags);
    const QString payableClass = payable.isEmpty() ? QString() : k.AccountAttribute(payable, 9);
    // The first loop left the record set at its end, so it is rewound. Numbering goes on: two
    // lines, the first of them taxed, give debits 1, 2 and 3 and payables 4 and 5.
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        clsFL e = lineEntry();
        e.inid = inid++;
        // The payable is dated by the request's bill date, not by dPBVDate as the debits are, and
        // carries idoc 2 where they keep the 1 from NewEntry.
        e.doutdate = request.dBillDate;
        e.idoc = 2;
        e.cCode = payable;
        SetCredit(e, rows[QStringLiteral("iSum")].toMoney(), rows[QStringLiteral("iOriSum")].toMoney(),
                  rows[QStringLiteral("iPBVQuantity")].toDouble());
        item(e, payableClass);
        ApplyEditFlags(e, flags);
        e.iLink = 0;
        append(entries, e);
    }
}

}  // namespace arap
