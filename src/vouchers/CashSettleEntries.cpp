/*
 * Builds the voucher for an invoice settled in cash in two stages: one function reads the ledger
 * rows and the invoice's lines, the other turns them into entries. The entries come in three
 * blocks, partner rows, money rows and invoice lines, numbered in one sequence from 1. The first
 * money row links the blocks, because it names the invoice and supplies the shared details of the
 * invoice line entries. The result tells whether the last block was reached; entries appended
 * before a false result stay in the list.
 */
#include "vouchers/CashSettleEntries.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/session/Session.h"
#include "vouchers/EntryRules.h"

#include <memory>

namespace arap {

namespace {

// Put into the flags after GetEditFlags has filled them, for the money rows and the invoice lines;
// partner rows use the session's own side instead.
const QString kFreeOfBoth = QStringLiteral("! AR AP #");

void append(clsFLList& entries, const clsFL& e) { entries.AddFL(std::make_shared<clsFL>(e)); }

QString text(const RecordSet& rows, const char* column) { return rows[QLatin1String(column)].toString(); }

bool isOutsourcing(const QString& type)
{
    // These types have their lines in the OM_ tables, the other purchase types in the PurBill
    // ones. Lookup and link of an entry both rely on this test, so they name the same table.
    return type == QLatin1String("11") || type == QLatin1String("12") || type == QLatin1String("13");
}

RecordSet rowsOfFlag(EntryLookups& k, const clsZD& request, int flag)
{
    // The condition on cFlag restricts the result to the session's own side, even when the other
    // side has rows with the same style and number.
    return k.db().query(QStringLiteral("SELECT * FROM Ap_Detail WHERE iFlag = ? AND cFlag = ? AND cProcStyle = ? "
                                       "AND cCancelNo = ? ORDER BY Auto_ID"),
                        {flag, k.session().sysId(), request.cProcStyle, request.cCancelNo});
}

// The invoice's lines under one set of names: local and foreign amount
// without tax, local and foreign tax, quantity.
RecordSet invoiceLines(EntryLookups& k, int kind, const QString& type, const QString& number)
{
    // The shared names hide a difference between the tables: iMoney is the foreign amount in the
    // sales lines but the local amount in the purchase lines. The aliases put each in its proper
    // place, so the entry code need not know the family.
    if (kind == 1)
        return k.db().query(
            QStringLiteral("SELECT l.AutoID AS ibvid, l.cInvCode AS cInv, l.iNatMoney AS nat, l.iNatTax AS sj, "
                           "l.iMoney AS ori, l.iTax AS sj_f, l.iQuantity AS qty, l.cItem_Class AS sXmClass, "
                           "l.cItemCode AS sXmCode FROM SaleBillVouch h JOIN SaleBillVouchs l ON h.SBVID = l.SBVID "
                           "WHERE h.cSBVCode = ? AND h.cVouchType = ? ORDER BY l.AutoID"),
            {number, type});
    // For another kind of document the empty set makes MakeCashSettleEntries return false after
    // the partner and money entries.
    if (kind != 2 && kind != 9) return RecordSet();
    // The two families' fixed table names.
    const bool om = kind == 9;
    // Only the two constant table names are put into the text; number and type are passed as bound
    // parameters.
    return k.db().query(
        QStringLiteral("SELECT l.ID AS ibvid, l.cInvCode AS cInv, l.iMoney AS nat, l.iTaxPrice AS sj, "
                       "l.iOriMoney AS ori, l.iOriTaxPrice AS sj_f, l.iPBVQuantity AS qty, l.cItem_Class AS sXmClass, "
                       "l.cItemCode AS sXmCode FROM %1 h JOIN %2 l ON h.PBVID = l.PBVID "
                       "WHERE h.cPBVCode = ? AND h.cPBVBillType = ? ORDER BY l.ID")
            .arg(om ? QStringLiteral("OM_PurBillVouch") : QStringLiteral("PurBillVouch"),
                 om ? QStringLiteral("OM_PurBillVouchs") : QStringLiteral("PurBillVouchs")),
        {number, type});
}

// What every entry of the settlement shares.
clsFL cashEntry(const clsZD& request, int inid)
{
    clsFL e = NewEntry(request);
    e.inid = inid;
    // All entries carry the request's bill date, not the dates of their ledger rows.
    e.doutdate = request.dBillDate;
    return e;
}

}  // namespace

CashSettleRows ReadCashSettleRows(EntryLookups& k, const clsZD& request)
{
    CashSettleRows rows;
    rows.partner = rowsOfFlag(k, request, 0);
    rows.money = rowsOfFlag(k, request, 5);
    // Without a money row the invoice is unknown, so the lines stay empty and the kind stays 0.
    if (rows.money.isEmpty()) return rows;
    rows.money.moveFirst();
    const QString type = text(rows.money, "cCoVouchType");
    rows.invoiceKind = GetVouchKind(type);
    rows.lines = invoiceLines(k, rows.invoiceKind, type, text(rows.money, "cCoVouchID"));
    return rows;
}

// False does not mean that nothing was added. Without money rows the partner entries are already
// in the list, and without invoice lines the money entries are as well.
bool MakeCashSettleEntries(EntryLookups& k, const clsZD& request, CashSettleRows rows, clsFLList& entries)
{
    const Session& s = k.session();
    const bool ap = s.isAp();
    const QString sys = s.sysId();
    int inid = 1;

    // Partner-side rows: bound, on the account the invoice line was booked
    // to, else the partner's.
    EditFlags flags;
    GetEditFlags(s, QString(), sys, flags);
    // Set once before the loop, since neither the flags nor the control value depends on the row.
    flags.ccodecontrol = sys;
    RecordSet& partner = rows.partner;
    for (partner.moveFirst(); !partner.eof(); partner.moveNext()) {
        const QString coType = text(partner, "cCoVouchType");
        const QString dw = text(partner, "cDwCode");
        const QString currency = text(partner, "cExch_Name");
        clsFL e = cashEntry(request, inid++);
        e.coutbillsign = coType;
        e.coutid = text(partner, "cCoVouchID");
        e.cDigest = text(partner, "cDigest");
        e.csettle = text(partner, "cSSCode");
        // Partner rows keep debit and credit as posted, whereas the money rows below are brought
        // to one side.
        e.md = partner[QStringLiteral("iDAmount")].toMoney();
        e.mc = partner[QStringLiteral("iCAmount")].toMoney();
        e.md_f = partner[QStringLiteral("iDAmount_f")].toMoney();
        e.mc_f = partner[QStringLiteral("iCAmount_f")].toMoney();
        e.nd_s = partner[QStringLiteral("iDAmount_s")].toDouble();
        e.nc_s = partner[QStringLiteral("iCAmount_s")].toDouble();
        e.nfrat = EntryRate(s, currency, partner[QStringLiteral("iExchRate")].toDouble());
        e.cdept_id = text(partner, "cDeptCode");
        e.cPerson_id = text(partner, "cPerson");
        SetPartner(e, sys, dw);

        const qint64 lineId = partner[QStringLiteral("iBVid")].toInt64();
        // Whichever table is asked, the columns come in the same order: account, item class, item
        // code. The code below reads them by position, so the three queries must keep that order.
        const RecordSet line =
            !ap ? k.db().query(QStringLiteral("SELECT cIncomeSub, cItem_Class, cItemCode FROM SaleBillVouchs WHERE AutoID = ?"), {lineId})
                : k.db().query(QStringLiteral("SELECT cDebitHead, cItem_Class, cItemCode FROM %1 WHERE ID = ?")
                                   .arg(isOutsourcing(coType) ? QStringLiteral("OM_PurBillVouchs") : QStringLiteral("PurBillVouchs")),
                               {lineId});
        if (!line.isEmpty()) {
            e.cCode = line.at(0, 0).toString().trimmed();
            // The fallback comes before the item is set, because the item is mapped into the class
            // of the account in use. Without an invoice line the partner's account is taken and no
            // item is set.
            if (e.cCode.isEmpty()) e.cCode = k.PartnerAccount(dw, currency);
            SetEntryItem(e, e.cCode.isEmpty() ? QString() : k.AccountAttribute(e.cCode, 9), line.at(0, 1).toString(),
                         line.at(0, 2).toString(), text(partner, "cInvCode"));
        } else {
            e.cCode = k.PartnerAccount(dw, currency);
        }
        ApplyEditFlags(e, flags);
        // A type beginning with 4 gets only a table name; field and key stay as NewEntry left
        // them. Other types point to the invoice line that was read for the account.
        if (coType.startsWith(u'4')) {
            e.cTableName = QStringLiteral("Ap_CloseBill");
        } else {
            e.cTableName = coType.startsWith(u'2') ? QStringLiteral("SaleBillVouchs")
                         : isOutsourcing(coType)   ? QStringLiteral("OM_PurBillVouchs")
                                                   : QStringLiteral("PurBillVouchs");
            e.cFieldName = coType.startsWith(u'2') ? QStringLiteral("AutoID") : QStringLiteral("ID");
            e.iBillno_id = text(partner, "iBVid");
        }
        e.cProcStyle = text(partner, "cProcStyle");
        e.cCancelNo = text(partner, "cCancelNo");
        e.iLink = partner[QStringLiteral("iFlag")].toInt();
        CopyDefines(e, partner);
        append(entries, e);
    }

    // Money rows: on the settlement style's account, always on the side's
    // one side (both columns added), free.
    RecordSet& money = rows.money;
    if (money.isEmpty()) return false;
    for (money.moveFirst(); !money.eof(); money.moveNext()) {
        const QString type = text(money, "cVouchType");
        const QString number = text(money, "cVouchID");
        clsFL e = cashEntry(request, inid++);
        e.cCode = k.SettleStyleAccount(text(money, "cSSCode"), text(money, "cExch_Name"));
        // The account's own class comes first and the bill's class fills in when that is blank;
        // the item code comes from the bill in either case.
        QString itemClass = e.cCode.isEmpty() ? QString() : k.KmCodeToProperty(e.cCode, 19);
        QString itemCode;
        const RecordSet bill =
            k.db().query(QStringLiteral("SELECT cItem_Class, cItemCode, cNoteNo FROM Ap_CloseBill WHERE cVouchType = ? "
                                        "AND cVouchID = ? AND cFlag = ? ORDER BY iID"),
                         {type, number, sys});
        if (!bill.isEmpty()) {
            if (itemClass.isEmpty()) itemClass = bill.at(0, 0).toString();
            itemCode = bill.at(0, 1).toString();
        }
        // Reloaded for each row because the document type can differ, so the control value has to
        // be set again after it.
        GetEditFlags(s, type, sys, flags);
        flags.ccodecontrol = kFreeOfBoth;
        e.coutbillsign = type;
        e.coutid = number;
        e.cDigest = text(money, "cDigest");
        e.csettle = text(money, "cSSCode");
        // The rows are this side's: the bill read above is the row's own.
        e.cn_id = bill.isEmpty() ? QString() : bill.at(0, 2).toString();
        e.dt_date = money[QStringLiteral("dVouchDate")].toDate();
        // In a row with debit 0 and credit 120 the sum is 120, and the entry shows it as a debit
        // for receivables or as a credit for payables.
        const Money local = money[QStringLiteral("iDAmount")].toMoney() + money[QStringLiteral("iCAmount")].toMoney();
        const Money foreign = money[QStringLiteral("iDAmount_f")].toMoney() + money[QStringLiteral("iCAmount_f")].toMoney();
        if (ap) {
            e.mc = local;
            e.mc_f = foreign;
        } else {
            e.md = local;
            e.md_f = foreign;
        }
        // The quantities, unlike the amounts, stay in the columns in which the ledger has them.
        e.nd_s = money[QStringLiteral("iDAmount_s")].toDouble();
        e.nc_s = money[QStringLiteral("iCAmount_s")].toDouble();
        e.nfrat = EntryRate(s, text(money, "cExch_Name"), money[QStringLiteral("iExchRate")].toDouble());
        e.cdept_id = text(money, "cDeptCode");
        e.cPerson_id = text(money, "cPerson");
        SetPartner(e, sys, text(money, "cDwCode"));
        e.cItem_Class = itemClass;
        e.citem_id = itemCode;
        ApplyEditFlags(e, flags);
        e.cTableName = QStringLiteral("Ap_CloseBill");
        // The field slot holds the partner code here, next to the bill's number as key.
        e.cFieldName = text(money, "cDwCode");
        e.iBillno_id = number;
        e.iLink = money[QStringLiteral("iFlag")].toInt();
        CopyDefines(e, money);
        append(entries, e);
    }

    // The invoice's lines: a main and a tax entry each, by the first money
    // row.
    money.moveFirst();
    // The money cursor has just been put back on the first row, where it stays: the entries below
    // read currency, rate, department and partner from it while only the lines cursor moves.
    RecordSet& lines = rows.lines;
    if (lines.isEmpty()) return false;
    const int kind = rows.invoiceKind;
    const QString invoiceType = text(money, "cCoVouchType");
    const QString invoiceNumber = text(money, "cCoVouchID");
    // Tells a sale from a return by the first money row: a credit amount of 500 is revenue, 0 or a
    // negative amount is not. The choice of the main account uses it on the receivable side only.
    const bool revenue = money[QStringLiteral("iCAmount")].toMoney() > Money();
    GetEditFlags(s, invoiceType, QString(), flags);
    flags.ccodecontrol = kFreeOfBoth;
    for (lines.moveFirst(); !lines.eof(); lines.moveNext()) {
        // Declared inside the loop, so a line starts without accounts left over from the line
        // before.
        ProductAccounts accounts;
        const QString inventory = text(lines, "cInv");
        GetInvKmCodes(k, inventory, accounts);
        const double quantity = lines[QStringLiteral("qty")].toDouble();
        // Makes one entry for the current line and takes the next number, so the main entry must
        // be requested before the tax entry. Both are given the line's quantity and sit on the
        // same side, debit for payables and credit for receivables.
        auto lineEntry = [&](const QString& account, Money local, Money foreign, bool taxFlag) {
            clsFL e = cashEntry(request, inid++);
            e.cCode = account;
            if (ap) {
                SetDebit(e, local, foreign, quantity);
            } else {
                SetCredit(e, local, foreign, quantity);
            }
            e.bTaxFlag = taxFlag;
            e.coutbillsign = invoiceType;
            e.coutid = invoiceNumber;
            e.csettle = text(money, "cSSCode");
            e.cDigest = text(money, "cDigest");
            e.nfrat = EntryRate(s, text(money, "cExch_Name"), money[QStringLiteral("iExchRate")].toDouble());
            e.cdept_id = text(money, "cDeptCode");
            e.cPerson_id = text(money, "cPerson");
            SetPartner(e, sys, text(money, "cDwCode"));
            // The item belongs to the line, not to the money row, and is mapped separately for the
            // main and the tax account since their classes can differ.
            SetEntryItem(e, account.isEmpty() ? QString() : k.KmCodeToProperty(account, 19), text(lines, "sXmClass"),
                         text(lines, "sXmCode"), inventory);
            ApplyEditFlags(e, flags);
            e.cTableName = kind == 1 ? QStringLiteral("SaleBillVouchs")
                         : kind == 9 ? QStringLiteral("OM_PurBillVouchs")
                                     : QStringLiteral("PurBillVouchs");
            // Matches the ibvid alias in invoiceLines, which is AutoID for sales lines and ID for
            // both purchase families.
            e.cFieldName = kind == 1 ? QStringLiteral("AutoId") : QStringLiteral("ID");
            e.iBillno_id = text(lines, "ibvid");
            e.iLink = money[QStringLiteral("iFlag")].toInt();
            append(entries, e);
        };
        // Payables use the first account in every case; receivables use it for revenue and the
        // third one for a return.
        const QString main = ap || revenue ? accounts.first : accounts.third;
        // Here the main entry carries the tax flag and the tax entry not,
        // the reverse of the other builders; nothing later reads the flag.
        lineEntry(main, lines[QStringLiteral("nat")].toMoney(), lines[QStringLiteral("ori")].toMoney(), true);
        // A line of 100 with tax 13 gives a main entry of 100 and, under the next number, a tax
        // entry of 13 on the second account.
        lineEntry(accounts.second, lines[QStringLiteral("sj")].toMoney(), lines[QStringLiteral("sj_f")].toMoney(), false);
    }
    return true;
}

bool BuildCashSettleFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    return MakeCashSettleEntries(k, request, ReadCashSettleRows(k, request), entries);
}

}  // namespace arap
