/*
 * Turns bad-debt requests into voucher entries through three builders that append to the caller's
 * list. The provision builder reads the parameter table, while the occurrence and recovery
 * builders walk the same Ap_Detail rows of the processing, in posting order. The small helpers
 * read whatever row the record set's cursor is on, so a builder has to place the cursor before
 * calling them. Each builder numbers its entries from 1 and sets an entry's account and amounts
 * before applying the edit flags. Database lookups of accounts go through EntryLookups, and the
 * builders write nothing back to the database themselves.
 */
#include "vouchers/BadDebtEntries.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "posting/PostingQueries.h"
#include "vouchers/EntryRules.h"

#include <memory>
#include <optional>

namespace arap {

namespace {

// The list gets its own copy of the entry, so changing the caller's object afterwards has no
// effect on what was appended.
void append(clsFLList& entries, const clsFL& e) { entries.AddFL(std::make_shared<clsFL>(e)); }

// Reads the row the cursor is on; after a loop has run to the end, the cursor must be moved back
// before this is used again.
QString text(const RecordSet& rows, const char* column) { return rows[QLatin1String(column)].toString(); }
Money amount(const RecordSet& rows, const char* column) { return rows[QLatin1String(column)].toMoney(); }

// Every row of the processing, in the order it was posted.
RecordSet processingRows(EntryLookups& k, const clsZD& request)
{
    // The order matters to both callers: the occurrence takes the debit's date and partner from
    // the first row, and the recovery looks for its receipt in the first two rows only.
    return k.db().query(QStringLiteral("SELECT * FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ? ORDER BY Auto_ID"),
                        {request.cProcStyle, request.cCancelNo});
}

// A new entry of a bad-debt request: no documents attached.
clsFL newEntry(const clsZD& request, int inid)
{
    clsFL e = NewEntry(request);
    e.inid = inid;
    e.idoc = 0;
    return e;
}

// The currency, department, person and partner of a ledger row.
void fromRow(const Session& s, clsFL& e, const RecordSet& row)
{
    // EntryRate gets the currency together with the stored rate, so the rate on the entry is its
    // result and not necessarily the row's figure.
    e.nfrat = EntryRate(s, text(row, "cExch_Name"), row[QStringLiteral("iExchRate")].toDouble());
    e.cdept_id = text(row, "cDeptCode");
    e.cPerson_id = text(row, "cPerson");
    // The ledger keeps one partner column for both sides; the session's system id decides whether
    // the code becomes the customer or the supplier. The other field stays as NewEntry left it.
    if (s.sysId() == QLatin1String("AR"))
        e.ccus_id = text(row, "cDwCode");
    else
        e.csup_id = text(row, "cDwCode");
}

void linkTo(clsFL& e, const QString& table, const QString& field, const QString& key)
{
    // The three values together name the source record. They are stored as given, and some callers
    // use the field slot for something other than a column name.
    e.cTableName = table;
    e.cFieldName = field;
    e.iBillno_id = key;
}

QString basicWriteOff(const Session& s)
{
    InputCodeSet codes;
    GetInputCodes(s, codes);
    return codes.cInput05;
}

// The account an occurrence's row was booked to, with its item, by the
// kind of the row's document.
struct Booked {
    // All three start empty and stay so for a document kind that bookedAccount has no case for.
    QString account;
    QString itemClass;
    QString itemCode;
};

// Finds the account by going back to the source document, whose kind decides the table: a sales
// invoice line by iBVid, an Ap_Vouch document by type and number, a contract balance by its GUID.
// The caller copies the account and the item to the credit entry, which takes the debt off the
// account it was booked to.
Booked bookedAccount(EntryLookups& k, const RecordSet& row)
{
    Booked b;
    const QString type = text(row, "cVouchType");
    const QString partner = text(row, "cDwCode");
    const QString currency = text(row, "cExch_Name");
    // Kept as a function so that the lookup runs only when a case really falls back to it. It asks
    // for the receivable side explicitly, whatever the session is.
    auto partnerAccount = [&] { return k.PartnerAccountOn(Side::AR, partner, currency); };
    // The item of a line booked to the account: the line's own class and
    // code mapped into the account's class.
    auto lineItem = [&](const QString& account, const QString& rowClass, const QString& rowCode) {
        // SetEntryItem works on an entry, so a scratch one carries the account in and the mapped
        // class and code out. Without an account the class is passed as empty and the attribute
        // lookup is skipped.
        clsFL e;
        e.cCode = account;
        SetEntryItem(e, account.isEmpty() ? QString() : k.AccountAttribute(account, 9), rowClass, rowCode,
                     text(row, "cInvCode"));
        b.itemClass = e.cItem_Class;
        b.itemCode = e.citem_id;
    };
    switch (GetVouchKind(type)) {
    case 1: {
        const RecordSet line = k.db().query(
            QStringLiteral("SELECT citem_class, citemcode, cIncomeSub FROM SaleBillVouchs WHERE AutoID = ?"),
            {row[QStringLiteral("iBVid")].toInt64()});
        // With no invoice line there is nothing to take an item from, so the partner's account is
        // returned with an empty item.
        if (line.isEmpty()) {
            b.account = partnerAccount();
            break;
        }
        b.account = text(line, "cIncomeSub").trimmed();
        // Here the line exists but names no account. The partner's account steps in before
        // lineItem runs, because the item has to be mapped into the class of the account finally
        // used.
        if (b.account.isEmpty()) b.account = partnerAccount();
        lineItem(b.account, text(line, "citem_class"), text(line, "citemcode"));
        break;
    }
    case 3:
    case 4: {
        const RecordSet doc = k.db().query(
            QStringLiteral("SELECT citem_class, citemcode, ccode FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ? "
                           "ORDER BY Auto_ID"),
            {type, text(row, "cVouchID")});
        // The first row by Auto_ID speaks for the document. The item is taken only together with
        // the account from that row; when GetVouchKm supplies the account, the item stays empty.
        if (!doc.isEmpty() && !doc[QStringLiteral("ccode")].isNull()) {
            b.account = text(doc, "ccode");
            b.itemClass = text(doc, "citem_class");
            b.itemCode = text(doc, "citemcode");
        } else {
            b.account = k.GetVouchKm(type, text(row, "cVouchID"));
        }
        break;
    }
    case 8: {
        const RecordSet line = k.db().query(
            QStringLiteral("SELECT citem_class, citemcode, cCode FROM AR_V_Balance WHERE BalancesGUID = ?"),
            {text(row, "BalancesGUID")});
        if (line.isEmpty()) {
            b.account = partnerAccount();
            break;
        }
        // Same fallbacks as for an invoice line: a blank account becomes the partner's with the
        // item mapped to it, a missing balance row gives the partner's account without item.
        b.account = text(line, "cCode").trimmed();
        if (b.account.isEmpty()) b.account = partnerAccount();
        lineItem(b.account, text(line, "citem_class"), text(line, "citemcode"));
        break;
    }
    default:
        break;
    }
    return b;
}

}  // namespace

QString RecoveryReceiptMissing(const QString& number)
{
    // The number may be empty, as when a recovery has no receipt row at all; the message then
    // simply has nothing between its two parts.
    return QStringLiteral("结算单") + number + QStringLiteral("不存在！");
}

void BuildBadDebtProvisionFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    const Session& s = k.session();
    const RecordSet para = k.db().query(QStringLiteral("SELECT iJtAmount, cHzCode, cDyCode FROM Ar_BadPara ORDER BY ID"));
    if (para.isEmpty()) {
        SysMsgBox(s, QStringLiteral("未执行坏账计提！"), mb::Information);
        return;
    }
    const Money provision = amount(para, "iJtAmount");
    EditFlags flags;
    GetEditFlags(s, request.cProcStyle, s.sysId(), flags);
    // Has to follow GetEditFlags, which fills the same structure; it replaces the control value
    // for both entries.
    flags.ccodecontrol = QStringLiteral("! AR AP #");

    // A negative provision keeps both entries on their sides.
    const std::pair<QString, bool> sides[] = {{text(para, "cHzCode"), false}, {text(para, "cDyCode"), true}};
    // The credit is first in the list and so gets number 1, the debit number 2. An amount of -200
    // gives a credit of -200 and a debit of -200: the sign stays in the amount and the sides do
    // not swap.
    int inid = 1;
    for (const auto& [account, debit] : sides) {
        clsFL e = newEntry(request, inid++);
        e.doutdate = s.loginDate;
        // A provision comes from no single document, so the source type and number are blanked.
        e.coutbillsign.clear();
        e.coutid.clear();
        e.cDigest = QStringLiteral("计提坏账准备");
        e.cCode = account;
        if (debit)
            SetDebit(e, provision, Money());
        else
            SetCredit(e, provision, Money());
        ApplyEditFlags(e, flags);
        // The key is the constant 1 and the field name is empty, whatever ID the parameter row
        // has.
        linkTo(e, QStringLiteral("AR_BadPara"), QString(), QStringLiteral("1"));
        append(entries, e);
    }
}

void BuildBadDebtOccurrenceFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    const Session& s = k.session();
    RecordSet rows = processingRows(k, request);
    if (rows.isEmpty()) return;
    QString provision = k.GetBadKm();
    // The basic account is consulted only when GetBadKm returns nothing. The recovery builder
    // chooses between the same two sources by the session's setting instead.
    if (provision.isEmpty()) provision = basicWriteOff(s);
    const QString closing = k.GetProcVouchId(request.cProcStyle, request.cCancelNo);

    EditFlags flags;
    // Running totals of the credits, in local and foreign currency, which become the closing
    // debit.
    Money local;
    Money foreign;
    int inid = 1;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const QString type = text(rows, "cVouchType");
        const Booked booked = bookedAccount(k, rows);
        // Read again for each row, because the flags depend on the type of the row's document.
        GetEditFlags(s, type, QStringLiteral("AR"), flags);
        clsFL e = newEntry(request, inid++);
        e.doutdate = rows[QStringLiteral("dVouchDate")].toDate();
        e.coutbillsign = type;
        e.coutid = text(rows, "cVouchID");
        e.cDigest = text(rows, "cDigest");
        e.cCode = booked.account;
        SetCredit(e, amount(rows, "iCAmount"), amount(rows, "iCAmount_f"), rows[QStringLiteral("iCAmount_s")].toDouble());
        // SetCredit is given only the credit figures, so the row's debit quantity is put in
        // separately.
        e.nd_s = rows[QStringLiteral("iDAmount_s")].toDouble();
        fromRow(s, e, rows);
        e.cItem_Class = booked.itemClass;
        e.citem_id = booked.itemCode;
        ApplyEditFlags(e, flags);
        // The link goes to the most specific record known: types beginning with 2 point to their
        // invoice line, type 60 to the contract balance, and the rest to the ledger row itself.
        if (type.startsWith(u'2'))
            linkTo(e, QStringLiteral("SaleBillVouchs"), QStringLiteral("AutoID"), text(rows, "iBVid"));
        else if (type == QLatin1String("60"))
            // In braces, as the contract settlements' own entries give it.
            linkTo(e, QStringLiteral("AR_V_Balance"), QStringLiteral("balancesguid"),
                   QLatin1Char('{') + text(rows, "BalancesGUID") + QLatin1Char('}'));
        else
            linkTo(e, QStringLiteral("AP_Detail"), QStringLiteral("Auto_ID"), text(rows, "Auto_ID"));
        e.iLink = rows[QStringLiteral("iFlag")].toInt();
        CopyDefines(e, rows);
        append(entries, e);
        // Summing the finished entries rather than the ledger rows keeps the debit equal to the
        // credits as entered: credits of 100 and 250 lead to one debit of 350.
        local += e.mc;
        foreign += e.mc_f;
    }

    // One debit of the sums, dated and attributed like the first row.
    rows.moveFirst();
    // The loop left the cursor past the last row, so the reads from here on depend on the
    // moveFirst just above.
    GetEditFlags(s, text(rows, "cVouchType"), QStringLiteral("KZ"), flags);
    // The counter already stands at the next free number: after three credits, numbered 1 to 3,
    // the debit is 4.
    clsFL d = newEntry(request, inid);
    d.doutdate = rows[QStringLiteral("dVouchDate")].toDate();
    d.coutbillsign = request.cProcStyle;
    // The debit names the processing as its source, by its style and its voucher id, whereas the
    // credits name the documents written off.
    d.coutid = closing;
    d.cDigest = QStringLiteral("坏账发生");
    d.cCode = provision;
    SetDebit(d, local, foreign);
    fromRow(s, d, rows);
    ApplyEditFlags(d, flags);
    linkTo(d, QStringLiteral("AP_Detail"), QStringLiteral("Auto_ID"), text(rows, "Auto_ID"));
    d.iLink = 0;
    CopyDefines(d, rows);
    append(entries, d);
}

void BuildBadDebtRecoveryFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    const Session& s = k.session();
    RecordSet rows = processingRows(k, request);
    if (rows.isEmpty()) return;
    // Style 4 uses the basic account directly; with other styles the result of GetBadKm is taken
    // as it is, without a second choice.
    const QString provision = s.BadAccStyle == 4 ? basicWriteOff(s) : k.GetBadKm();

    // The receipt's row: the first, or the second when the first is not
    // the receipt's.
    rows.moveFirst();
    const int receiptRow = text(rows, "cVouchType") == QLatin1String("48") ? 0 : 1;
    // A processing with a single row that is not of type 48 gives index 1 against a count of 1 and
    // stops here, before the cursor could be moved outside the rows.
    if (receiptRow >= rows.recordCount()) throw Error(-1, QStringLiteral("BuildFL"), RecoveryReceiptMissing(QString()));
    rows.moveTo(receiptRow);
    const QString receiptType = text(rows, "cVouchType");
    const QString receiptNo = text(rows, "cVouchID");
    const RecordSet head = k.db().query(
        QStringLiteral("SELECT * FROM Ap_CloseBill WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ? ORDER BY iID"),
        {receiptType, receiptNo, text(rows, "cFlag")});
    // Both errors are raised before the first append, so the caller's list is still unchanged when
    // they occur.
    if (head.isEmpty()) throw Error(-1, QStringLiteral("BuildFL"), RecoveryReceiptMissing(receiptNo));

    // This switch affects three things below: where a missing account is looked up, the control
    // value of the receipt entry, and which head column holds its partner.
    const bool fromNote = text(head, "cSrcFlag") == QLatin1String("C");
    // The account written on the receipt wins. Only when it is blank is it derived, from the
    // note's type for a receipt made from a note, otherwise from the settlement style and currency
    // of the ledger row.
    QString receiptAccount = text(head, "cCode").trimmed();
    if (receiptAccount.isEmpty())
        receiptAccount = fromNote ? GetInputKm(k, text(head, "cCoVouchType"))
                                  : k.SettleStyleAccount(text(rows, "cSSCode"), text(rows, "cExch_Name"));
    // Worked out once, from the receipt's row. The loop below reuses it for every row that is not
    // an advance and whose receipt line names no account.
    const QString partnerAccount = k.GetCtrlKm(k.PartnerAccount(text(rows, "cDwCode"), text(rows, "cExch_Name")));
    const QString noteNo = text(head, "cNoteNo");

    EditFlags flags;
    GetEditFlags(s, request.cProcStyle, QStringLiteral("KZ"), flags);
    if (fromNote) flags.ccodecontrol = QStringLiteral("AR");
    int inid = 1;
    clsFL r = newEntry(request, inid++);
    r.doutdate = head[QStringLiteral("dVouchDate")].toDate();
    r.coutbillsign = text(head, "cVouchType");
    r.coutid = text(head, "cVouchID");
    r.cDigest = text(rows, "cDigest") + QStringLiteral("(结算)");
    r.cCode = receiptAccount;
    r.cItem_Class = text(head, "cItem_Class");
    r.citem_id = text(head, "cItemCode");
    // The debit is the whole receipt, so it comes from the head; the ledger rows below split the
    // amount.
    SetDebit(r, amount(head, "iAmount"), amount(head, "iAmount_f"));
    // An entry in local currency carries rate 0. The currency is read from the head but the rate
    // from the ledger row.
    r.nfrat = text(head, "cExch_Name") == s.localCurrency ? 0.0 : rows[QStringLiteral("iExchRate")].toDouble();
    r.cn_id = noteNo;
    r.csettle = text(head, "cSSCode");
    r.dt_date = head[QStringLiteral("dVouchDate")].toDate();
    r.cdept_id = text(head, "cDeptCode");
    r.cPerson_id = text(head, "cPerson");
    r.ccus_id = fromNote ? text(head, "cRPMan") : text(head, "cDwCode");
    ApplyEditFlags(r, flags);
    const QString coType = text(rows, "cCoVouchType");
    const bool billLinked = coType == QLatin1String("48") || coType == QLatin1String("49");
    // For a linked bill the field slot holds the bill's type and the key its number, since the
    // number alone would not tell the types 48 and 49 apart.
    if (billLinked)
        linkTo(r, QStringLiteral("AP_CloseBill"), coType, text(rows, "cCoVouchID"));
    else
        linkTo(r, QStringLiteral("AP_Detail"), QStringLiteral("Auto_ID"), text(rows, "Auto_ID"));
    r.iLink = 6;
    CopyDefines(r, rows);
    append(entries, r);

    // Filled by the first row with flag 10 and reused after that. An optional can tell "not looked
    // up yet" from an account that was looked up and is empty.
    std::optional<QString> defaultAccount;
    // There is no moveFirst on purpose of position: the cursor still stands on the receipt's row,
    // so a row in front of it produces no entry.
    for (; !rows.eof(); rows.moveNext()) {
        const int flag = rows[QStringLiteral("iFlag")].toInt();
        const bool prepay = rows[QStringLiteral("bPrePay")].toBool();
        const QString rowCoType = text(rows, "cCoVouchType");
        // What both entries of the row share.
        auto rowEntry = [&] {
            // Each call uses up a number, so the entries must be appended in the order in which
            // they are created.
            clsFL e = newEntry(request, inid++);
            e.doutdate = rows[QStringLiteral("dVouchDate")].toDate();
            e.coutbillsign = text(rows, "cVouchType");
            e.coutid = text(rows, "cVouchID");
            e.cDigest = text(rows, "cDigest");
            fromRow(s, e, rows);
            e.cn_id = noteNo;
            e.csettle = text(rows, "cSSCode");
            e.dt_date = rows[QStringLiteral("dVouchDate")].toDate();
            if (rowCoType == QLatin1String("48") || rowCoType == QLatin1String("49"))
                linkTo(e, QStringLiteral("AP_CloseBills"), QStringLiteral("ID"), text(rows, "iClosesID"));
            else
                linkTo(e, QStringLiteral("AP_Detail"), QStringLiteral("Auto_ID"), text(rows, "Auto_ID"));
            e.bPrePay = prepay;
            e.iLink = flag;
            CopyDefines(e, rows);
            return e;
        };

        // The flags variable is shared by both entries of a row, so it is loaded anew before each
        // of them.
        GetEditFlags(s, request.cProcStyle, flag == 10 ? QStringLiteral("KZ") : QStringLiteral("AR"), flags);
        clsFL a = rowEntry();
        // The receipt line gives the item, and the account unless the row
        // is the receipt's other expense.
        const RecordSet line = k.db().query(QStringLiteral("SELECT cKm, cXmClass, cXm FROM Ap_CloseBills WHERE ID = ?"),
                                            {rows[QStringLiteral("iCoClosesID")].toInt64()});
        // The item is taken even for the other-expense row with flag 10; only the account is
        // chosen separately there.
        if (!line.isEmpty()) {
            a.cItem_Class = text(line, "cXmClass");
            a.citem_id = text(line, "cXm");
        }
        if (flag == 10) {
            if (!defaultAccount) defaultAccount = k.DefaultAccount();
            a.cCode = *defaultAccount;
        } else {
            // Account order for an ordinary row: the receipt line's own, then for an advance the
            // advance account of this row's partner and currency, otherwise the receipt partner's
            // account.
            a.cCode = line.isEmpty() ? QString() : text(line, "cKm").trimmed();
            if (a.cCode.isEmpty())
                a.cCode = prepay ? k.AdvanceAccount(text(rows, "cDwCode"), text(rows, "cExch_Name")) : partnerAccount;
        }
        // A row may carry either side, so both columns are copied as posted instead of going
        // through SetDebit or SetCredit.
        a.md = amount(rows, "iDAmount");
        a.mc = amount(rows, "iCAmount");
        a.md_f = amount(rows, "iDAmount_f");
        a.mc_f = amount(rows, "iCAmount_f");
        ApplyEditFlags(a, flags);
        append(entries, a);

        // Only the local debit amount decides. A row without one reinstates no receivable and
        // needs no counter-entry on the provision account.
        if (amount(rows, "iDAmount").isZero()) continue;
        // The receivable reinstated goes back to the provision.
        GetEditFlags(s, request.cProcStyle, QStringLiteral("KZ"), flags);
        clsFL b = rowEntry();
        b.cCode = provision;
        // Both columns are added so that the credit covers the row's full amount: a debit of 300
        // with a credit of 0 gives 300 on the provision account.
        SetCredit(b, amount(rows, "iCAmount") + amount(rows, "iDAmount"),
                  amount(rows, "iCAmount_f") + amount(rows, "iDAmount_f"));
        ApplyEditFlags(b, flags);
        append(entries, b);
    }
}

}  // namespace arap
