/*
 * Turns the ledger rows of one exchange-difference processing into voucher entries.
 * BuildExchangeFL reads the open rows of the session's side and hands them to MakeExchangeEntries,
 * which makes one entry per row, finds its account, sums the local debits and credits, and closes
 * with up to two gain/loss entries that balance them. An account comes from the ledger row, else
 * from the source document, else for several kinds from the partner. The line readers, the counter
 * links and the copy from row to entry hold no state, so other builders can call them on their
 * own.
 */
#include "vouchers/ExchangeEntries.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/session/Session.h"
#include "posting/PostingQueries.h"
#include "vouchers/EntryRules.h"

#include <memory>

namespace arap {

namespace {

// Stores a copy, so the entry must be complete at the call; later changes to e do not reach the
// list.
void append(clsFLList& entries, const clsFL& e) { entries.AddFL(std::make_shared<clsFL>(e)); }

QString text(const RecordSet& rows, const char* column) { return rows[QLatin1String(column)].toString(); }

// Columns are read by position, so each SELECT must name account, item class and item code in that
// order, and the first row alone counts. A line whose account is Null still has found true with an
// empty account, which lets callers use its item while they take the account from elsewhere.
RecordedLine readLine(EntryLookups& k, const QString& sql, const SqlParams& params)
{
    RecordedLine line;
    const RecordSet rs = k.db().query(sql, params);
    if (rs.isEmpty()) return line;
    line.found = true;
    line.account = rs.at(0, 0).toString();
    line.itemClass = rs.at(0, 1).toString();
    line.itemCode = rs.at(0, 2).toString();
    return line;
}

}  // namespace

RecordedLine InvoiceLineAccount(EntryLookups& k, int kind, qint64 lineId)
{
    // The key column differs by table: AutoID for sales lines, ID for the two purchase tables. Any
    // other kind gives found false without a query.
    switch (kind) {
    case 1:
        return readLine(k, QStringLiteral("SELECT cIncomeSub, cItem_Class, cItemCode FROM SaleBillVouchs WHERE AutoID = ?"), {lineId});
    case 2:
        return readLine(k, QStringLiteral("SELECT cDebitHead, cItem_Class, cItemCode FROM PurBillVouchs WHERE ID = ?"), {lineId});
    case 9:
        return readLine(k, QStringLiteral("SELECT cDebitHead, cItem_Class, cItemCode FROM OM_PurBillVouchs WHERE ID = ?"), {lineId});
    default:
        return RecordedLine();
    }
}

RecordedLine ContractLineAccount(EntryLookups& k, const QString& flag, const QString& guid)
{
    // The view's name comes from the fixed pair, never from the row.
    const QString view = BalanceViewOf(flag);
    // Without this check an unknown flag would leave the SELECT with no table name.
    if (view.isEmpty()) return RecordedLine();
    return readLine(k, QStringLiteral("SELECT cCode, cItem_Class, cItemCode FROM %1 WHERE BalancesGUID = ?").arg(view), {guid});
}

void SetAccountItem(EntryLookups& k, clsFL& e, const QString& ownClass, const QString& ownCode, const QString& inventory)
{
    // The class comes from cCode, so the account must be set before the call. An empty account is
    // not looked up; its class counts as empty and SetEntryItem keeps the source's own class and
    // code.
    SetEntryItem(e, e.cCode.isEmpty() ? QString() : k.AccountAttribute(e.cCode, 9), ownClass, ownCode, inventory);
}

QString GetLineKmItem(EntryLookups& k, const QString& type, const QString& number, QString& itemClass,
                      QString& itemCode, qint64 lineId)
{
    RecordedLine line;
    switch (const int kind = GetVouchKind(type)) {
    case 1:
    case 2:
        line = InvoiceLineAccount(k, kind, lineId);
        break;
    case 3:
    case 4:
        line = readLine(k, QStringLiteral("SELECT cCode, cItem_Class, cItemCode FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ?"),
                        {type, number});
        break;
    case 5:
    case 6:
        line = readLine(k, QStringLiteral("SELECT cKm, cXmClass, cXm FROM Ap_CloseBills WHERE ID = ?"), {lineId});
        break;
    default:
        break;
    }
    // Returning before the references are written lets a caller preload them: MakeExchangeEntries
    // passes the entry's own item fields, which then keep the ledger row's item.
    if (!line.found) return QString();
    itemClass = line.itemClass;
    itemCode = line.itemCode;
    return line.account;
}

QString BalanceViewOf(const QString& flag)
{
    if (flag == QLatin1String("AR")) return QStringLiteral("AR_V_Balance");
    if (flag == QLatin1String("AP")) return QStringLiteral("AP_V_Balance");
    return QString();
}

void SetCounterLinks(clsFL& e, const RecordSet& row)
{
    const QString type = text(row, "cCoVouchType");
    // The link value joins type and number here, so type "R0" with number "0012" gives "R00012";
    // the branches below take a single key column as it stands.
    if (type.startsWith(u'R') || type.startsWith(u'P')) {
        e.cTableName = QStringLiteral("AP_Vouch");
        e.cFieldName = QStringLiteral("cLink");
        e.iBillno_id = type + text(row, "cCoVouchID");
    } else if (type.startsWith(u'0')) {
        e.cTableName = QStringLiteral("PurBillVouchs");
        e.cFieldName = QStringLiteral("ID");
        e.iBillno_id = text(row, "iBVid");
    } else if (type.startsWith(u'2')) {
        e.cTableName = QStringLiteral("SaleBillVouchs");
        e.cFieldName = QStringLiteral("AutoID");
        e.iBillno_id = text(row, "iBVid");
    } else if (type.startsWith(u'4')) {
        e.cTableName = QStringLiteral("Ap_CloseBills");
        e.cFieldName = QStringLiteral("ID");
        e.iBillno_id = text(row, "iCoClosesID");
    } else if (type == QLatin1String("60")) {
        // For a row with cFlag "AR" this gives "AR_V_Balance", the same name BalanceViewOf
        // returns.
        e.cTableName = text(row, "cFlag") + QStringLiteral("_V_Balance");
        e.cFieldName = QStringLiteral("balancesguid");
        e.iBillno_id = text(row, "BalancesGUID");
    } else {
        // An empty type also ends here. Clearing removes links the entry may already hold.
        e.cTableName.clear();
        e.cFieldName.clear();
        e.iBillno_id.clear();
    }
}

clsFL ProcessingRowEntry(EntryLookups& k, const clsZD& request, const RecordSet& row)
{
    clsFL e = NewEntry(request);
    // From here the values NewEntry took from the request are replaced: bill sign and number now
    // name the row's document, while cProcStyle and cCancelNo still point to the processing. The
    // entry number, date, rate and account are left to the caller.
    e.idoc = 0;
    e.coutbillsign = text(row, "cVouchType");
    e.coutid = text(row, "cVouchID");
    e.cDigest = text(row, "cDigest");
    e.md = row[QStringLiteral("iDAmount")].toMoney();
    e.mc = row[QStringLiteral("iCAmount")].toMoney();
    e.md_f = row[QStringLiteral("iDAmount_f")].toMoney();
    e.mc_f = row[QStringLiteral("iCAmount_f")].toMoney();
    e.cdept_id = text(row, "cDeptCode");
    e.cPerson_id = text(row, "cPerson");
    // The partner's side follows the session and not the row's cFlag. ReadUnvoucheredRows filters
    // on the same system id, so for its rows the two agree.
    SetPartner(e, k.session().sysId(), text(row, "cDwCode"));
    e.iLink = row[QStringLiteral("iFlag")].toInt();
    SetCounterLinks(e, row);
    CopyDefines(e, row);
    return e;
}

RecordSet ReadUnvoucheredRows(EntryLookups& k, const clsZD& request)
{
    // A row that already carries a cPZID is left out, so it is not entered twice. The order by
    // Auto_ID fixes the entry numbers and decides which row counts as the last one for the
    // gain/loss entries.
    return k.db().query(QStringLiteral("SELECT * FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ? AND cPZID IS NULL "
                                       "AND cFlag = ? ORDER BY Auto_ID"),
                        {request.cProcStyle, request.cCancelNo, k.session().sysId()});
}

void MakeExchangeEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries)
{
    const Session& s = k.session();
    InputCodeSet codes;
    GetInputCodes(s, codes);
    const QString gainLoss = codes.cInput02;

    EditFlags flags;
    // One set of switches serves all row entries. The selector "AR" marks them as bound on
    // payables too, because the permitted accounts come from the session's system id.
    GetEditFlags(s, QStringLiteral("9M"), QStringLiteral("AR"), flags);
    Money debits;
    Money credits;
    int inid = 1;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const QString partner = text(rows, "cDwCode");
        const QString currency = text(rows, "cExch_Name");
        const QString inventory = text(rows, "cInvCode");
        clsFL e = ProcessingRowEntry(k, request, rows);
        e.inid = inid++;
        e.doutdate = rows[QStringLiteral("dRegDate")].toDate();
        e.nfrat = rows[QStringLiteral("iExchRate")].toDouble();

        // The row's own account first; the document's only without one.
        e.cCode = text(rows, "cCode");
        e.cItem_Class = text(rows, "cItem_Class");
        e.citem_id = text(rows, "cItemCode");
        if (!e.cCode.isEmpty()) {
            SetAccountItem(k, e, e.cItem_Class, e.citem_id, inventory);
        } else {
            const QString type = text(rows, "cVouchType");
            switch (const int kind = GetVouchKind(type)) {
            case 1:
            case 2: {
                const RecordedLine line = InvoiceLineAccount(k, kind, rows[QStringLiteral("iBVid")].toInt64());
                e.cCode = line.account;
                if (e.cCode.isEmpty()) e.cCode = k.PartnerAccount(partner, currency);
                // When the document line is missing, the item fields keep the ledger row's values
                // set above.
                if (line.found) SetAccountItem(k, e, line.itemClass, line.itemCode, inventory);
                break;
            }
            case 3:
            case 4:
            case 5:
            case 6:
                e.cCode = GetLineKmItem(k, type, text(rows, "cVouchID"), e.cItem_Class, e.citem_id,
                                        rows[QStringLiteral("iCoClosesID")].toInt64());
                // Within this branch, 5 and above means receipts and payments. They alone fall
                // back to the partner, with bPrePay choosing the advance account over the ordinary
                // one.
                if (kind >= 5 && e.cCode.isEmpty())
                    e.cCode = rows[QStringLiteral("bPrePay")].toBool() ? k.AdvanceAccount(partner, currency)
                                                                        : k.PartnerAccount(partner, currency);
                break;
            case 8: {
                const RecordedLine line = ContractLineAccount(k, text(rows, "cFlag"), text(rows, "BalancesGUID"));
                e.cCode = line.account;
                if (e.cCode.isEmpty()) e.cCode = k.PartnerAccount(partner, currency);
                if (line.found) SetAccountItem(k, e, line.itemClass, line.itemCode, inventory);
                break;
            }
            default:
                break;
            }
        }
        ApplyEditFlags(e, flags);
        append(entries, e);
        // The local amounts alone are summed, since the gain/loss entries below are given no
        // foreign amounts.
        debits += e.md;
        credits += e.mc;
    }
    // Without rows there is nothing to balance, and no last row for the closing entries to read
    // from.
    if (rows.isEmpty()) return;

    // The gain/loss account takes the counter side, free of both sides'
    // controlled accounts, dated and marked like the last row.
    rows.moveLast();
    // The row entries already hold their copies of the switches, so flags can be overwritten for
    // the gain/loss entries.
    GetEditFlags(s, QStringLiteral("9M"), QStringLiteral("KZ"), flags);
    // Continues the numbering of the row entries and reads the record set where it stands, so it
    // must be called after the move to the last row.
    auto gainLossEntry = [&](Money debit, Money credit) {
        clsFL g = NewEntry(request);
        g.inid = inid++;
        g.idoc = 0;
        g.doutdate = rows[QStringLiteral("dRegDate")].toDate();
        g.coutbillsign = text(rows, "cVouchType");
        g.coutid = text(rows, "cVouchID");
        g.cDigest = QStringLiteral("汇兑损益");
        g.cCode = gainLoss;
        g.md = debit;
        g.mc = credit;
        g.nfrat = 0;
        g.cdept_id = text(rows, "cDeptCode");
        g.cPerson_id = text(rows, "cPerson");
        SetPartner(g, s.sysId(), text(rows, "cDwCode"));
        ApplyEditFlags(g, flags);
        g.iBillno_id = QStringLiteral("0");
        g.iLink = rows[QStringLiteral("iFlag")].toInt();
        CopyDefines(g, rows);
        append(entries, g);
    };
    // The two sums are not netted: debited differences of 120 and 30 and a credited one of 40 give
    // a gain/loss credit of 150 and a debit of 40, so both sides total 190. A sum of zero is
    // balanced already and gets no entry.
    if (!debits.isZero()) gainLossEntry(Money(), debits);
    if (!credits.isZero()) gainLossEntry(credits, Money());
}

void BuildExchangeFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    MakeExchangeEntries(k, request, ReadUnvoucheredRows(k, request), entries);
}

}  // namespace arap
