/*
 * Turns one operation on a commercial note into voucher entries. Both builders start from the
 * operation joined with its note and add nothing when there is none. BuildNoteFL fills four slots
 * (counter account, note, interest, charges) according to the operation code, and one loop then
 * turns the slots into entries, leaving out zero amounts. For an endorsement without an account,
 * appendEndorsement writes entries from the ledger rows first and passes on the next entry number.
 * BuildNoteReturnFL uses no slots: it credits the restored payable and debits the note.
 */
#include "vouchers/NoteEntries.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/session/Session.h"
#include "posting/PostingQueries.h"
#include "vouchers/EntryRules.h"

#include <memory>

namespace arap {

namespace {

void append(clsFLList& entries, const clsFL& e) { entries.AddFL(std::make_shared<clsFL>(e)); }

QString text(const RecordSet& rows, const char* column) { return rows[QLatin1String(column)].toString(); }
Money amount(const RecordSet& rows, const char* column) { return rows[QLatin1String(column)].toMoney(); }
// The slots carry signed amounts, but an entry shows the sign by its side, so the sign is dropped
// once the side is chosen.
Money absolute(Money m) { return m < Money() ? -m : m; }

// The operation joined with its note. Both tables have cLink, cFlag,
// iAmount, cBank, cCode and cPZID: the operation gives amount, interest,
// charges, account and voucher, the note its own facts.
RecordSet noteRow(EntryLookups& k, const clsZD& request, bool withoutVoucher)
{
    // At most one row comes back: the first by note and then by operation, for a note of the
    // session's side. With withoutVoucher set, an operation that already has a voucher is not
    // found.
    return k.db().query(
        QStringLiteral("SELECT n.cLink, n.cVouchType, n.cVouchID, n.cDwCode, n.cEndorser, n.dSignDate, n.cFlag, n.cDeptCode, "
                       "n.cPerson, n.cItem_Class, n.cItemCode, u.cProcStyle, u.cCancelNo, u.cCoVouchType, u.cCoVouchID, "
                       "u.iAmount, u.iIntrest, u.iExpense, u.cCode, u.cPZID "
                       "FROM Ap_Note n INNER JOIN Ap_Note_Sub u ON n.cLink = u.cLink "
                       "WHERE u.cProcStyle = ? AND u.cCancelNo = ? AND n.cFlag = ?%1 ORDER BY n.Auto_ID, u.ID LIMIT 1")
            .arg(withoutVoucher ? QStringLiteral(" AND u.cPZID IS NULL") : QString()),
        {request.cProcStyle, request.cCancelNo, k.session().sysId()});
}

RecordSet ledgerRows(EntryLookups& k, const RecordSet& note)
{
    // There is no filter on cFlag, so rows of both ledgers are returned.
    return k.db().query(QStringLiteral("SELECT * FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ? ORDER BY Auto_ID"),
                        {text(note, "cProcStyle"), text(note, "cCancelNo")});
}

// "06" for bank acceptance notes, "07" for any other type.
QString noteAccount(const InputCodeSet& codes, const QString& type)
{
    return type == QLatin1String("50") ? codes.cInput06 : codes.cInput07;
}

// A new entry of a note request: no documents attached, local amounts.
clsFL newEntry(const clsZD& request, int inid)
{
    // Overrides what NewEntry set for the attached documents and the rate. The slot entries in
    // BuildNoteFL call NewEntry directly and reset just the rate.
    clsFL e = NewEntry(request);
    e.inid = inid;
    e.idoc = 0;
    e.nfrat = 0;
    return e;
}

// The account and item of a payable an endorsement offset.
struct Offset {
    QString account;
    QString itemClass;
    QString itemCode;
};

// Finds the account by the kind of the offset document: kind 2 looks at the purchase line, kind 4
// at the other payable, kind 6 gives the supplier's advance account. Any other kind returns an
// empty account and no item. For kinds 2 and 4 the order is the merged ledger row, the document
// itself, then the partner's payable account.
Offset offsetAccount(EntryLookups& k, const RecordSet& row)
{
    Offset o;
    const QString type = text(row, "cVouchType");
    const QString number = text(row, "cVouchID");
    auto payable = [&](const QString& partner, const QString& currency) {
        // Fixed to payables whatever the session's side is, because the rows looked up here are
        // what the endorsement settled with a supplier.
        return k.PartnerAccountOn(Side::AP, partner, currency);
    };
    const int kind = GetVouchKind(type);
    if (kind != 2 && kind != 4) {
        if (kind == 6) o.account = k.AdvanceAccountOn(Side::AP, text(row, "cDwCode"), text(row, "cExch_Name"));
        return o;
    }
    // A merge moved the unit to its partner with an account: that first.
    RecordSet found = k.db().query(
        QStringLiteral("SELECT cCode, cDwCode, cExch_Name, cItem_Class, cItemCode FROM Ap_Detail WHERE cProcStyle = 'BZ' "
                       "AND cVouchType = ? AND cVouchID = ? AND cDwCode = ? AND cCode IS NOT NULL ORDER BY Auto_ID LIMIT 1"),
        {type, number, text(row, "cDwCode")});
    if (kind == 2) {
        if (found.isEmpty())
            found = k.db().query(
                QStringLiteral("SELECT cItem_Class, cItemCode, cDebitHead AS cCode FROM PurBillVouchs WHERE ID = ?"),
                {row[QStringLiteral("iBVid")].toInt64()});
        // Both queries deliver the account under the name cCode, the purchase line through an
        // alias, so either result can be read here. An account that is blank after trimming counts
        // as none.
        if (!found.isEmpty()) o.account = text(found, "cCode").trimmed();
        if (o.account.isEmpty()) o.account = payable(text(row, "cDwCode"), text(row, "cExch_Name"));
        if (!found.isEmpty()) {
            // A scratch entry: SetEntryItem writes its result into a clsFL, and just the item
            // class and item are taken from it. It needs the final account, so it runs after the
            // fallback.
            clsFL e;
            e.cCode = o.account;
            SetEntryItem(e, o.account.isEmpty() ? QString() : k.AccountAttribute(o.account, 9), text(found, "cItem_Class"),
                         text(found, "cItemCode"), text(row, "cInvCode"));
            o.itemClass = e.cItem_Class;
            o.itemCode = e.citem_id;
        }
        return o;
    }
    if (found.isEmpty())
        found = k.db().query(
            QStringLiteral("SELECT cCode, cDwCode, cExch_Name, cItem_Class, cItemCode FROM Ap_Vouch WHERE cVouchType = ? "
                           "AND cVouchID = ? ORDER BY Auto_ID"),
            {type, number});
    // Without a document the partner and currency come from the ledger row. When a document is
    // found but has no account, they come from that document, and in both cases no item is
    // returned.
    if (found.isEmpty()) {
        o.account = payable(text(row, "cDwCode"), text(row, "cExch_Name"));
        return o;
    }
    o.account = text(found, "cCode").trimmed();
    if (o.account.isEmpty()) {
        o.account = payable(text(found, "cDwCode"), text(found, "cExch_Name"));
        return o;
    }
    o.itemClass = text(found, "cItem_Class");
    o.itemCode = text(found, "cItemCode");
    return o;
}

// The debits of an endorsement without account on the payables it
// offset and the advance it left, for the supplier of its first row; the
// next entry number.
int appendEndorsement(EntryLookups& k, const clsZD& request, const RecordSet& note, clsFLList& entries, int inid)
{
    const Session& s = k.session();
    RecordSet rows = ledgerRows(k, note);
    // An unchanged number tells BuildNoteFL that nothing was added, so it keeps its own counter
    // entry.
    if (rows.isEmpty()) return inid;
    const QString supplier = text(rows, "cDwCode");
    EditFlags flags;
    GetEditFlags(s, QString(), QStringLiteral("AR"), flags);
    // Set after GetEditFlags, which fills the same structure. The entries stand on payable
    // accounts even when the session is on the receivable side.
    flags.ccodecontrol = QStringLiteral("AP");
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const int flag = rows[QStringLiteral("iFlag")].toInt();
        // Skipped before a number is taken, so these rows leave no gap. If every row is skipped,
        // the result is the same as with no rows.
        if (flag == 6) continue;
        const Offset o = offsetAccount(k, rows);
        clsFL e = newEntry(request, inid++);
        e.doutdate = rows[QStringLiteral("dVouchDate")].toDate();
        e.coutbillsign = text(rows, "cVouchType");
        e.coutid = text(rows, "cVouchID");
        e.cDigest = text(rows, "cDigest");
        if (e.cDigest.isEmpty()) e.cDigest = QStringLiteral("票据背书");
        e.cCode = o.account;
        SetDebit(e, amount(rows, "iDAmount"), amount(rows, "iDAmount_f"), rows[QStringLiteral("iDAmount_s")].toDouble());
        e.nc_s = rows[QStringLiteral("iCAmount_s")].toDouble();
        e.cdept_id = text(rows, "cDeptCode");
        e.cPerson_id = text(rows, "cPerson");
        // The supplier of the first row goes on each entry, while offsetAccount looked up the
        // account with the row's own partner.
        e.csup_id = supplier;
        e.cItem_Class = o.itemClass;
        e.citem_id = o.itemCode;
        ApplyEditFlags(e, flags);
        const QString coType = text(rows, "cCoVouchType");
        // Table, field and key name the record the entry came from. Types "48" and "49" point to
        // the receipt or payment line, types starting with 0 to the purchase invoice line, and the
        // rest to the ledger row itself.
        if (coType == QLatin1String("48") || coType == QLatin1String("49")) {
            e.cTableName = QStringLiteral("AP_CloseBills");
            e.cFieldName = QStringLiteral("ID");
            e.iBillno_id = text(rows, "iCoClosesID");
        } else if (coType.startsWith(u'0')) {
            e.cTableName = QStringLiteral("PurBillVouchs");
            e.cFieldName = QStringLiteral("ID");
            e.iBillno_id = text(rows, "iBVid");
        } else {
            e.cTableName = QStringLiteral("AP_Detail");
            e.cFieldName = QStringLiteral("Auto_ID");
            e.iBillno_id = text(rows, "Auto_ID");
        }
        e.bPrePay = rows[QStringLiteral("bPrePay")].toBool();
        e.iLink = flag;
        append(entries, e);
    }
    return inid;
}

// One of the four fixed entries of an operation.
struct Slot {
    // A slot that is not present is passed over and uses up no entry number.
    bool present = true;
    QString account;
    Money amount;
    bool debit = false;
    QString digest;
};

}  // namespace

void BuildNoteFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    const Session& s = k.session();
    // Passing false also finds an operation that already has a voucher.
    const RecordSet note = noteRow(k, request, false);
    if (note.isEmpty()) return;
    InputCodeSet codes;
    GetInputCodes(s, codes);

    const QString code = text(note, "cProcStyle");
    const QString noteType = text(note, "cVouchType");
    const bool ap = s.isAp();
    const Money operation = amount(note, "iAmount");
    const Money interest = amount(note, "iIntrest");
    const Money expense = amount(note, "iExpense");
    Slot fixed[4];
    fixed[0].account = text(note, "cCode").trimmed();
    fixed[1].account = noteAccount(codes, noteType);
    fixed[2].account = codes.cInput03;
    fixed[3].account = codes.cInput04;
    fixed[0].amount = operation;
    // The note amount is what makes the four slots balance. For a settlement on receivables with
    // operation 1020, interest 20 and charges 5 the note is credited 1020 - 20 + 5 = 1005. Debits
    // are 1020 + 5 = 1025 and credits 1005 + 20 = 1025.
    fixed[1].amount = operation - interest + expense;
    fixed[2].amount = interest;
    fixed[3].amount = expense;
    // Sides of a settlement on receivables, and of discounts and
    // endorsements on both sides.
    auto receivableSides = [&] {
        fixed[0].debit = true;
        fixed[1].debit = false;
        // Interest changes side with its sign. With operation 980, interest -20 and charges 5 the
        // note is credited 980 + 20 + 5 = 1005, against debits of 980, 20 and 5.
        fixed[2].debit = interest < Money();
        fixed[3].debit = expense > Money();
    };
    auto digests = [&](const char* operationText) {
        fixed[0].digest = fixed[1].digest = QString::fromUtf8(operationText);
        fixed[2].digest = QStringLiteral("票据利息");
        fixed[3].digest = QStringLiteral("票据费用");
    };

    int inid = 1;
    const bool transfer = code == QLatin1String("9C");
    if (code == QLatin1String("9A") || transfer) {
        if (ap) {
            // The mirror image of the receivable sides: the operation is credited and the note
            // debited, positive interest is debited and positive charges are credited.
            fixed[0].debit = false;
            fixed[1].debit = true;
            fixed[2].debit = interest > Money();
            fixed[3].debit = expense < Money();
        } else {
            receivableSides();
        }
        digests(transfer ? "票据转出" : "票据结算");
        if (transfer) {
            // A transfer replaces the operation's account with that of the document the note went
            // into, and falls back to the partner's account in local currency.
            fixed[0].account = k.GetVouchKm(text(note, "cCoVouchType"), text(note, "cCoVouchID"));
            if (fixed[0].account.isEmpty()) fixed[0].account = k.PartnerAccount(text(note, "cDwCode"), s.localCurrency);
        }
    } else if (code == QLatin1String("9B")) {
        // Only the note and interest slots remain, both with the interest amount. Interest of 30
        // on a receivable note debits the note account 30 and credits the interest account 30; on
        // a payable note the sides are swapped.
        fixed[0].present = fixed[3].present = false;
        fixed[1].amount = fixed[2].amount = interest;
        fixed[1].debit = !ap;
        fixed[2].debit = ap;
        fixed[1].digest = fixed[2].digest = ap ? QStringLiteral("付票据利息") : QStringLiteral("收票据利息");
    } else if (code == QLatin1String("9D")) {
        receivableSides();
        digests("票据贴现");
    } else if (code == QLatin1String("9E")) {
        receivableSides();
        for (Slot& slot : fixed) slot.digest = QStringLiteral("票据背书");
        // Without an account the payables it offset stand for slot 1.
        if (fixed[0].account.isEmpty()) {
            inid = appendEndorsement(k, request, note, entries, inid);
            // The number went in as 1, so it is still 1 only if no ledger row gave an entry.
            // Otherwise those entries replace slot 0 and numbering goes on after them: two
            // payables take 1 and 2, and the note account gets 3.
            fixed[0].present = inid == 1;
        }
    } else {
        // An unknown operation code adds no entries.
        return;
    }

    const QString endorser = text(note, "cEndorser").trimmed();
    EditFlags flags;
    for (int i = 0; i < 4; ++i) {
        const Slot& slot = fixed[i];
        if (!slot.present) continue;
        const bool counter = i == 0 && transfer;
        // The note account, and the document a note went into, are bound
        // to this side's controlled accounts.
        GetEditFlags(s, noteType, i == 1 || counter ? s.sysId() : QStringLiteral("KZ"), flags);
        clsFL e = NewEntry(request);
        // The number is taken before the zero check at the end of the loop, so numbers can have
        // gaps: with no interest but some charges, a settlement's entries are 1, 2 and 4.
        e.inid = inid++;
        e.doutdate = note[QStringLiteral("dSignDate")].toDate();
        e.coutbillsign = counter ? text(note, "cCoVouchType") : noteType;
        e.coutid = counter ? text(note, "cCoVouchID") : text(note, "cVouchID");
        e.cDigest = slot.digest;
        e.cCode = slot.account;
        e.cItem_Class = text(note, "cItem_Class");
        e.citem_id = text(note, "cItemCode");
        e.nfrat = 0;
        if (slot.debit)
            SetDebit(e, absolute(slot.amount), Money());
        else
            SetCredit(e, absolute(slot.amount), Money());
        e.cdept_id = text(note, "cDeptCode");
        e.cPerson_id = text(note, "cPerson");
        // A named endorser replaces the note's partner. On the receivable side this holds for each
        // slot, on the payable side for slot 0 alone.
        const QString partner = !endorser.isEmpty() && (!ap || i == 0) ? endorser : text(note, "cDwCode");
        if (ap)
            e.csup_id = partner;
        else
            e.ccus_id = partner;
        ApplyEditFlags(e, flags);
        e.cTableName = QStringLiteral("AP_Note_Sub");
        e.cFieldName = QStringLiteral("cLink");
        e.iBillno_id = text(note, "cLink");
        e.iLink = counter ? 0 : 3;
        if (!e.md.isZero() || !e.mc.isZero()) append(entries, e);
    }
}

void BuildNoteReturnFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    const Session& s = k.session();
    // Passing true means that a return which already has a voucher gives no entries.
    const RecordSet note = noteRow(k, request, true);
    if (note.isEmpty()) return;
    InputCodeSet codes;
    GetInputCodes(s, codes);
    const QString noteType = text(note, "cVouchType");
    const RecordSet row = ledgerRows(k, note);
    // Both the note and a ledger row are required before anything is appended, so a return is
    // never left with the note entry alone. Only the first ledger row is used below.
    if (row.isEmpty()) return;

    // The payable the return restores.
    const QString type = text(row, "cVouchType");
    const QString number = text(row, "cVouchID");
    const RecordSet doc = k.db().query(
        QStringLiteral("SELECT cCode FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ? ORDER BY Auto_ID"), {type, number});
    QString account = doc.isEmpty() ? QString() : text(doc, "cCode").trimmed();
    // A missing document and a document with a blank account are treated alike: the partner's
    // payable account in the row's currency is used.
    if (account.isEmpty()) account = k.PartnerAccountOn(Side::AP, text(row, "cDwCode"), text(row, "cExch_Name"));

    EditFlags flags;
    GetEditFlags(s, QString(), QStringLiteral("AR"), flags);
    flags.ccodecontrol = QStringLiteral("AP");
    clsFL p = newEntry(request, 1);
    p.doutdate = row[QStringLiteral("dVouchDate")].toDate();
    p.coutbillsign = type;
    p.coutid = number;
    p.cDigest = text(row, "cDigest");
    if (p.cDigest.isEmpty()) p.cDigest = QStringLiteral("票据退票");
    p.cCode = account;
    SetCredit(p, amount(row, "iCAmount"), amount(row, "iCAmount_f"), row[QStringLiteral("iCAmount_s")].toDouble());
    p.nd_s = row[QStringLiteral("iDAmount_s")].toDouble();
    p.cdept_id = text(note, "cDeptCode");
    p.cPerson_id = text(note, "cPerson");
    p.csup_id = text(row, "cDwCode");
    ApplyEditFlags(p, flags);
    p.cTableName = QStringLiteral("AP_Vouch");
    p.cFieldName = QStringLiteral("cLink");
    // The key is the type followed directly by the number, so type "P0" and number "0001" give
    // "P00001".
    p.iBillno_id = type + number;
    p.iLink = row[QStringLiteral("iFlag")].toInt();
    append(entries, p);

    // The note coming back, amount editable.
    GetEditFlags(s, noteType, QStringLiteral("KZ"), flags);
    // The flags are reused, so they are filled afresh for the note, and the control is then set to
    // receivables whatever the session's side is.
    flags.ccodecontrol = QStringLiteral("AR");
    clsFL n = newEntry(request, 2);
    n.doutdate = note[QStringLiteral("dSignDate")].toDate();
    n.coutbillsign = noteType;
    n.coutid = text(note, "cVouchID");
    n.cDigest = QStringLiteral("退票 ") + text(note, "cVouchID");
    n.cCode = noteAccount(codes, noteType);
    // Just the operation amount comes back; interest and charges play no part in a return.
    SetDebit(n, amount(note, "iAmount"), Money());
    n.cdept_id = text(note, "cDeptCode");
    n.cPerson_id = text(note, "cPerson");
    n.ccus_id = text(note, "cDwCode");
    ApplyEditFlags(n, flags);
    n.cTableName = QStringLiteral("AP_Note_Sub");
    n.cFieldName = QStringLiteral("cLink");
    n.iBillno_id = text(note, "cLink");
    n.iLink = 3;
    // The note entry is left out when its amount is zero, whereas the payable above is appended
    // without such a check.
    if (!n.md.isZero()) append(entries, n);
}

}  // namespace arap
