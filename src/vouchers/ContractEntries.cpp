/*
 * Makes the voucher entries of a contract settlement from the rows of the balance view for the
 * session's side. A first pass over the rows writes the contract and tax entries, a second pass
 * the partner entries on the opposite side. Both passes use one record set and move its cursor,
 * and the shared entry function reads the row it stands on. The numbering runs on from the first
 * pass to the second.
 */
#include "vouchers/ContractEntries.h"

#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "vouchers/EntryRules.h"

#include <memory>

namespace arap {

namespace {

void append(clsFLList& entries, const clsFL& e) { entries.AddFL(std::make_shared<clsFL>(e)); }

QString text(const RecordSet& rows, const char* column) { return rows[QLatin1String(column)].toString(); }

// The item of an entry on an account of the class: the inventory for an
// account kept by inventory, a project item of class "97" mapped into the
// account's class. An account without class keeps the code without class.
void setItem(clsFL& e, const QString& accountClass, const RecordSet& row, const QString& code)
{
    // Needs the entry's account to be set already, because the mapping of a class 97 item takes
    // e.cCode. The inventory case is tested first, so an account of class "ch" ignores the row's
    // item code altogether.
    QString cls = accountClass;
    QString item = code;
    if (cls == QLatin1String("ch"))
        item = text(row, "cInvCode");
    else if (text(row, "cItem_Class") == QLatin1String("97") && !cls.isEmpty() && cls != QLatin1String("97"))
        GetInvItem(code, cls, item, true, e.cCode);
    e.cItem_Class = cls;
    e.citem_id = item;
}

}  // namespace

QString GetContractKm(EntryLookups& k) { return k.InputCode(QStringLiteral("51")); }

RecordSet ReadContractRows(EntryLookups& k, const clsZD& request)
{
    QStringList columns{QStringLiteral("cVouchID"),   QStringLiteral("BalancesGUID"), QStringLiteral("cDwCode"),
                        QStringLiteral("cCode"),      QStringLiteral("cExch_Name"),   QStringLiteral("iExchRate"),
                        QStringLiteral("dVouchDate"), QStringLiteral("cDigest"),      QStringLiteral("cDeptCode"),
                        QStringLiteral("cPerson"),    QStringLiteral("cItem_Class"),  QStringLiteral("cItemCode"),
                        QStringLiteral("cInvCode"),   QStringLiteral("iNatMoney"),    QStringLiteral("iMoney"),
                        QStringLiteral("iAmount"),    QStringLiteral("iAmount_f"),    QStringLiteral("iAmount_s")};
    // The column list is explicit, so a column that MakeContractEntries starts to read has to be
    // added here too.
    for (int i = 1; i <= 16; ++i) columns << QStringLiteral("cDefine%1").arg(i);
    // The view is the side's, by the session's own id.
    return k.db().query(QStringLiteral("SELECT %1 FROM %2_V_Balance WHERE cVouchID = ? ORDER BY BalancesGUID")
                            .arg(columns.join(QStringLiteral(", ")), k.session().isAp() ? QStringLiteral("AP")
                                                                                          : QStringLiteral("AR")),
                        {request.cVouchID});
}

void MakeContractEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries)
{
    if (rows.isEmpty()) return;
    const Session& s = k.session();
    const bool ap = s.isAp();

    rows.moveFirst();
    // The account stored with the first row wins over the lookup by its partner and currency.
    QString partnerAccount = text(rows, "cCode").trimmed();
    if (partnerAccount.isEmpty())
        partnerAccount = k.PartnerAccount(text(rows, "cDwCode"), text(rows, "cExch_Name"));
    const QString contract = GetContractKm(k);
    // Looked up once, as every contract entry is on the same account.
    const QString contractClass = contract.isEmpty() ? QString() : k.KmCodeToProperty(contract, 19);

    // What every entry of a line shares.
    auto lineEntry = [&] {
        // Sets only what the three kinds of entry have in common; number, account, item and
        // amounts are left to the caller.
        clsFL e = NewEntry(request);
        e.coutsign = QStringLiteral("HT");
        e.coutbillsign = QStringLiteral("60");
        e.doutdate = rows[QStringLiteral("dVouchDate")].toDate();
        e.cDigest = text(rows, "cDigest");
        // A settlement without currency is in the local one, as the
        // settlement's service reads it.
        const QString currency = text(rows, "cExch_Name").trimmed();
        e.nfrat = EntryRate(s, currency.isEmpty() ? s.localCurrency : currency, rows[QStringLiteral("iExchRate")].toDouble());
        e.cdept_id = text(rows, "cDeptCode");
        e.cPerson_id = text(rows, "cPerson");
        if (ap)
            e.csup_id = text(rows, "cDwCode");
        else
            e.ccus_id = text(rows, "cDwCode");
        e.cTableName = s.sysId() + QStringLiteral("_V_Balance");
        e.cFieldName = QStringLiteral("balancesguid");
        e.iBillno_id = QLatin1Char('{') + text(rows, "BalancesGUID") + QLatin1Char('}');
        e.iLink = 0;
        CopyDefines(e, rows);
        return e;
    };

    // Contract and tax entries: account and amount editable, free of both
    // sides' controlled accounts, the partner kept.
    EditFlags flags;
    GetEditFlags(s, QStringLiteral("60"), QString(), flags);
    int inid = 1;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const Field rowClass = rows[QStringLiteral("cItem_Class")];
        const QString itemCode = text(rows, "cItemCode");
        const Money natMoney = rows[QStringLiteral("iNatMoney")].toMoney();
        // A row without a net amount gets neither a contract nor a tax entry and uses up no
        // number, but the second pass still makes its partner entry.
        if (natMoney.isZero()) continue;
        // A line without item class stands for an inventory.
        ProductAccounts accounts;
        GetInvKmCodes(k, rowClass.isNull() ? itemCode : QString(), accounts);
        const Money money = rows[QStringLiteral("iMoney")].toMoney();
        const double quantity = rows[QStringLiteral("iAmount_s")].toDouble();

        clsFL c = lineEntry();
        c.inid = inid++;
        c.cCode = contract;
        // The code is kept when the item class is null, where it stands for an inventory, or
        // filled. It is dropped when the class is present but empty.
        setItem(c, contractClass, rows, rowClass.isNull() || !rowClass.toString().isEmpty() ? itemCode : QString());
        if (ap)
            SetDebit(c, natMoney, money, quantity);
        else
            SetCredit(c, natMoney, money, quantity);
        ApplyEditFlags(c, flags);
        // Written to the entry after ApplyEditFlags, so that it replaces the control value from
        // the flags.
        c.ccodecontrol = QStringLiteral("! AR AP #");
        append(entries, c);

        const Money amount = rows[QStringLiteral("iAmount")].toMoney();
        // The tax is the gross less the net amount: 113 against 100 leaves 13. When the two local
        // amounts are equal there is no tax entry, whatever the foreign amounts are.
        if (amount == natMoney) continue;
        clsFL t = lineEntry();
        t.inid = inid++;
        t.cCode = accounts.second;
        setItem(t, t.cCode.isEmpty() ? QString() : k.KmCodeToProperty(t.cCode, 19), rows, itemCode);
        const Money taxForeign = rows[QStringLiteral("iAmount_f")].toMoney() - money;
        // Same side as the contract entry, but without a quantity, which is already on that entry.
        if (ap)
            SetDebit(t, amount - natMoney, taxForeign);
        else
            SetCredit(t, amount - natMoney, taxForeign);
        t.bTaxFlag = true;
        ApplyEditFlags(t, flags);
        t.ccodecontrol = QStringLiteral("! AR AP #");
        append(entries, t);
    }

    // Partner entries, every one on the first line's account, bound to
    // the accounts this side controls.
    GetEditFlags(s, QStringLiteral("60"), s.sysId(), flags);
    const QString partnerClass = partnerAccount.isEmpty() ? QString() : k.AccountAttribute(partnerAccount, 9);
    // A separate pass puts the partner entries last: two rows with tax give contract and tax
    // entries 1 to 4, then partner entries 5 and 6.
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        clsFL p = lineEntry();
        p.inid = inid++;
        p.cCode = partnerAccount;
        setItem(p, partnerClass, rows, text(rows, "cItemCode"));
        const Money amount = rows[QStringLiteral("iAmount")].toMoney();
        const Money foreign = rows[QStringLiteral("iAmount_f")].toMoney();
        const double quantity = rows[QStringLiteral("iAmount_s")].toDouble();
        // The gross amount goes on the side opposite to the first pass, so for receivables a debit
        // of 113 meets credits of 100 and 13.
        if (ap)
            SetCredit(p, amount, foreign, quantity);
        else
            SetDebit(p, amount, foreign, quantity);
        ApplyEditFlags(p, flags);
        append(entries, p);
    }
}

void BuildContractFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    // Without rows for the voucher id the list is left as it was.
    MakeContractEntries(k, request, ReadContractRows(k, request), entries);
}

}  // namespace arap
