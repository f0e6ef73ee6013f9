/*
 * Turns the ledger rows of a merge or a red-letter offset into voucher entries, one per row,
 * numbered from 1 in row order. The Build functions read the rows and hand them to the Make
 * functions, which can also be given rows read elsewhere. For each row, rowEntry supplies the
 * common part, then the Make function settles the account, applies the edit flags, sets date and
 * rate and appends the entry. An entry without an amount is appended like the others.
 */
#include "vouchers/MergeEntries.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/session/Session.h"
#include "vouchers/EntryRules.h"
#include "vouchers/ExchangeEntries.h"

#include <memory>

namespace arap {

namespace {

// Stores a heap copy, so changing the caller's entry afterwards does not touch the list.
void append(clsFLList& entries, const clsFL& e) { entries.AddFL(std::make_shared<clsFL>(e)); }

QString text(const RecordSet& rows, const char* column) { return rows[QLatin1String(column)].toString(); }

// Whatever is not exactly "AP", an empty flag included, counts as receivable.
Side sideOf(const QString& flag) { return flag == QLatin1String("AP") ? Side::AP : Side::AR; }

// The entry of a row with its quantities, numbered in row order.
clsFL rowEntry(EntryLookups& k, const clsZD& request, const RecordSet& rows, int inid)
{
    clsFL e = ProcessingRowEntry(k, request, rows);
    e.inid = inid;
    // Both quantities are copied, whichever side carries the row's amount.
    e.nd_s = rows[QStringLiteral("iDAmount_s")].toDouble();
    e.nc_s = rows[QStringLiteral("iCAmount_s")].toDouble();
    return e;
}

}  // namespace

// ---- merges ---------------------------------------------------------------

void MakeMergeEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries)
{
    const Session& s = k.session();
    EditFlags flags;
    // One set of flags serves the whole merge, because the type asked for is fixed. The control is
    // overwritten after the call, since the call fills the same structure.
    GetEditFlags(s, QStringLiteral("BZ"), QStringLiteral("AR"), flags);
    flags.ccodecontrol = s.sysId();
    int inid = 1;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        clsFL e = rowEntry(k, request, rows, inid++);
        const QString partner = text(rows, "cDwCode");
        const QString currency = text(rows, "cExch_Name");
        e.cCode = text(rows, "cCode");
        // A row without its own account falls back by document type: "48" starts with 4 and takes
        // the partner's advance account, other types the partner's account.
        if (e.cCode.isEmpty())
            e.cCode = text(rows, "cVouchType").startsWith(u'4') ? k.AdvanceAccount(partner, currency)
                                                                 : k.PartnerAccount(partner, currency);
        // Stored and fallback accounts both pass through this check, so it has to follow the
        // fallback.
        e.cCode = k.GetCtrlKm(e.cCode);
        e.cItem_Class = text(rows, "cItem_Class");
        e.citem_id = text(rows, "cItemCode");
        ApplyEditFlags(e, flags);
        e.doutdate = rows[QStringLiteral("dRegDate")].toDate();

        // Without a stored rate a foreign row's rate follows from its
        // amounts, by the way its currency converts.
        double rate = rows[QStringLiteral("iExchRate")].toDouble();
        if (rate == 0 && currency != s.localCurrency) {
            // The debit amount is preferred and the credit stands in when it is zero. If the local
            // or the foreign amount is still zero, the rate stays 0 and no division takes place.
            const Money local = !e.md.isZero() ? e.md : e.mc;
            const Money foreign = !e.md_f.isZero() ? e.md_f : e.mc_f;
            if (!local.isZero() && !foreign.isZero()) {
                const double l = double(local.units());
                const double f = double(foreign.units());
                // Both amounts are in Money units, so the scale cancels out. With 700 local and
                // 100 foreign the rate is 700 / 100 = 7 when GetExchCal is true, and 100 / 700 =
                // 0.142857 when it is false.
                rate = k.GetExchCal(currency) ? l / f : f / l;
            }
        }
        e.nfrat = EntryRate(s, currency, rate);
        append(entries, e);
    }
}

void BuildMergeFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    MakeMergeEntries(k, request, ReadUnvoucheredRows(k, request), entries);
}

// ---- red-letter offsets ---------------------------------------------------

RecordSet ReadOffsetRows(EntryLookups& k, const clsZD& request)
{
    // The Auto_ID order decides the entry numbers that MakeOffsetEntries gives out.
    return k.db().query(QStringLiteral("SELECT * FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ? AND cFlag = ? "
                                       "ORDER BY Auto_ID"),
                        {request.cProcStyle, request.cCancelNo, k.session().sysId()});
}

void MakeOffsetEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries)
{
    const Session& s = k.session();
    EditFlags flags;
    int inid = 1;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        clsFL e = rowEntry(k, request, rows, inid++);
        const QString type = text(rows, "cVouchType");
        const QString partner = text(rows, "cDwCode");
        const QString currency = text(rows, "cExch_Name");
        const QString inventory = text(rows, "cInvCode");
        // Asked again for each row, because the document type can change from row to row.
        GetEditFlags(s, type, s.sysId(), flags);
        switch (const int kind = GetVouchKind(type)) {
        case 1:
        case 2:
        case 9: {
            // Outsourcing invoices take the purchase rule on their own
            // lines.
            const Side side = kind == 1 ? Side::AR : Side::AP;
            const RecordedLine line = InvoiceLineAccount(k, kind, rows[QStringLiteral("iBVid")].toInt64());
            e.cCode = line.account;
            // The fallback comes before SetAccountItem, so that call receives the entry with its
            // final account.
            if (e.cCode.isEmpty()) e.cCode = k.PartnerAccountOn(side, partner, currency);
            if (line.found) SetAccountItem(k, e, line.itemClass, line.itemCode, inventory);
            break;
        }
        case 3:
        case 4: {
            const RecordSet doc = k.db().query(
                QStringLiteral("SELECT cCode, cItem_Class, cItemCode FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ?"),
                {type, text(rows, "cVouchID")});
            if (!doc.isEmpty() && !doc.at(0, 0).isNull()) {
                // A stored account counts, even an empty one.
                e.cCode = doc.at(0, 0).toString();
                e.cItem_Class = doc.at(0, 1).toString();
                e.citem_id = doc.at(0, 2).toString();
            } else {
                // The document type picks the ledger here, not the session: a type starting with P
                // goes to payables, any other to receivables.
                e.cCode = k.PartnerAccountOn(type.startsWith(u'P') ? Side::AP : Side::AR, partner, currency);
            }
            e.cCode = k.GetCtrlKm(e.cCode);
            break;
        }
        case 5:
        case 6:
            // Replaces the flags fetched above for this side; receipts and payments are asked for
            // under "KZ" instead.
            GetEditFlags(s, type, QStringLiteral("KZ"), flags);
            // Returns the account and fills the entry's item class and item through the reference
            // arguments.
            e.cCode = GetLineKmItem(k, type, text(rows, "cVouchID"), e.cItem_Class, e.citem_id,
                                    rows[QStringLiteral("iCoClosesID")].toInt64());
            if (e.cCode.isEmpty())
                e.cCode = rows[QStringLiteral("bPrePay")].toBool() ? k.AdvanceAccount(partner, currency)
                                                                    : k.PartnerAccount(partner, currency);
            break;
        case 8: {
            const QString flag = text(rows, "cFlag");
            const RecordedLine line = ContractLineAccount(k, flag, text(rows, "BalancesGUID"));
            e.cCode = line.account;
            // The ledger follows the row's own flag, as in the contract line lookup above.
            if (e.cCode.isEmpty()) e.cCode = k.PartnerAccountOn(sideOf(flag), partner, currency);
            if (line.found) SetAccountItem(k, e, line.itemClass, line.itemCode, inventory);
            break;
        }
        default:
            // Other kinds keep the account and item that rowEntry gave them.
            break;
        }
        ApplyEditFlags(e, flags);
        e.doutdate = rows[QStringLiteral("dVouchDate")].toDate();
        // Unlike in a merge, a missing rate is not derived from the amounts.
        e.nfrat = EntryRate(s, currency, rows[QStringLiteral("iExchRate")].toDouble());
        append(entries, e);
    }
}

void BuildOffsetFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    MakeOffsetEntries(k, request, ReadOffsetRows(k, request), entries);
}

}  // namespace arap
