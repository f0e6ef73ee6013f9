/*
 * Turns the stored rows of one request into voucher entries, for other documents and for receipts
 * and payments. In both cases a reader runs the SQL, a maker works only on the rows handed to it,
 * and a thin builder chains the two. A maker appends the head or settlement entry first with inid
 * 1, then the line entries from inid 2 in row order. Edit flags are fetched, adjusted where the
 * case needs it and then applied to each entry, so the adjustments have to come before
 * ApplyEditFlags.
 */
#include "vouchers/DocumentEntries.h"

#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "vouchers/EntryRules.h"

#include <memory>

namespace arap {

namespace {

// Lists the sixteen define columns for a SELECT: alias "h." gives "h.cDefine1, h.cDefine2" and so
// on, an empty alias the bare names. There is no trailing comma, so callers put the list last,
// straight before FROM.
QString defines(const char* alias)
{
    QStringList out;
    for (int i = 1; i <= 16; ++i) out << QStringLiteral("%1cDefine%2").arg(QLatin1String(alias)).arg(i);
    return out.join(QStringLiteral(", "));
}

// Stores a copy of the entry, so a field set after this call no longer reaches the list.
void append(clsFLList& entries, const clsFL& e) { entries.AddFL(std::make_shared<clsFL>(e)); }

QString text(const RecordSet& rows, const char* column) { return rows[QLatin1String(column)].toString(); }

// A partner column of a row, empty when the column is Null or blank.
QString partnerOf(const RecordSet& rows, const char* column) { return text(rows, column).trimmed(); }

// The head or settlement entry: the first of its request, linked to its
// table by the key column.
clsFL firstEntry(const clsZD& request, const QString& table, const QString& field, int link)
{
    clsFL e = NewEntry(request);
    e.inid = 1;
    e.cTableName = table;
    e.cFieldName = field;
    e.iLink = link;
    return e;
}

// A document or bill not found: its first entry alone, without amounts,
// which assembly drops.
void appendNotFound(clsFLList& entries, clsFL e, const EditFlags& flags)
{
    ApplyEditFlags(e, flags);
    append(entries, e);
}

}  // namespace

// ---- other documents ------------------------------------------------------

DocumentRows ReadDocumentRows(EntryLookups& k, const clsZD& request)
{
    // Style and number are joined without a separator, so "R0" and "0001" give the link "R00001".
    // The same link finds the head and its lines.
    const QString link = request.cProcStyle + request.cVouchID;
    DocumentRows rows;
    rows.head = k.db().query(
        QStringLiteral("SELECT cLink, dVouchDate, cDigest, cCode, cDwCode, cexch_name AS cExch_Name, iExchRate, bd_c, "
                       "iAmount, iAmount_f, iAmount_s, cDeptCode, cPerson, cFlag, cItemCode, cItem_Class, cVouchID1, "
                       "Auto_ID, ")
            + defines("") + QStringLiteral(" FROM Ap_Vouch WHERE cLink = ?"),
        {link});
    // Without a head the lines are not queried. The maker returns on an empty head before it
    // touches them.
    if (rows.head.isEmpty()) return rows;
    rows.lines = k.db().query(
        QStringLiteral("SELECT cLink, cDigest, cCode, bd_c, iAmount, iAmount_f, cExch_Name, iExchRate, cDeptCode, cPerson, "
                       "cDwCode, cItemCode, cItem_Class, Auto_id FROM Ap_Vouchs WHERE cLink = ? ORDER BY Auto_id"),
        {link});
    return rows;
}

// The head entry takes its side from the session and its sign from the direction, while a line
// takes its side from its own direction.
void MakeDocumentEntries(EntryLookups& k, const clsZD& request, DocumentRows rows, clsFLList& entries)
{
    const Session& s = k.session();
    EditFlags flags;
    GetEditFlags(s, request.cProcStyle, QStringLiteral("AR"), flags);

    clsFL h = firstEntry(request, QStringLiteral("AP_Vouch"), QStringLiteral("Auto_id"), 0);
    RecordSet& head = rows.head;
    if (head.isEmpty()) {
        appendNotFound(entries, h, flags);
        return;
    }
    head.moveFirst();
    const QString flag = text(head, "cFlag");
    const QString partner = partnerOf(head, "cDwCode");
    const QDate date = head[QStringLiteral("dVouchDate")].toDate();
    h.doutdate = date;
    h.cDigest = text(head, "cDigest");
    h.cCode = text(head, "cCode").trimmed();
    // A blank account on the head is filled from the partner's account in the head's currency. The
    // lookup gets the trimmed partner code.
    if (h.cCode.isEmpty()) h.cCode = k.PartnerAccount(partner, text(head, "cExch_Name"));

    // Always on the partner's side of the system; the direction signs it
    // (a Null direction counts as credit).
    const bool debit = head[QStringLiteral("bd_c")].toBool();
    Money amount = head[QStringLiteral("iAmount")].toMoney();
    Money foreign = head[QStringLiteral("iAmount_f")].toMoney();
    double quantity = head[QStringLiteral("iAmount_s")].toDouble();
    // On payables a debit head of 100 becomes a credit of -100, and on receivables a credit head
    // of 100 becomes a debit of -100. The other two cases keep their sign. All three figures turn
    // together, so amount, foreign amount and quantity agree.
    if (s.isAp() ? debit : !debit) {
        amount = -amount;
        foreign = -foreign;
        quantity = -quantity;
    }
    if (s.isAp())
        SetCredit(h, amount, foreign, quantity);
    else
        SetDebit(h, amount, foreign, quantity);
    h.nfrat = EntryRate(s, text(head, "cExch_Name"), head[QStringLiteral("iExchRate")].toDouble());
    h.cdept_id = text(head, "cDeptCode");
    h.cPerson_id = text(head, "cPerson");
    SetPartner(h, flag, text(head, "cDwCode"));
    h.citem_id = text(head, "cItemCode");
    h.cItem_Class = text(head, "cItem_Class");
    ApplyEditFlags(h, flags);
    const QString blue = text(head, "cVouchID1").trimmed();
    // A blank cVouchID1 leaves cBlueID as NewEntry set it.
    if (!blue.isEmpty()) h.cBlueID = blue;
    h.iBillno_id = text(head, "Auto_ID");
    CopyDefines(h, head);
    append(entries, h);

    // Lines: free of both sides' controlled accounts, amount and account
    // editable.
    GetEditFlags(s, request.cProcStyle, QString(), flags);
    // Set only after the head entry has been appended, so this control text applies to the lines
    // alone.
    flags.ccodecontrol = QStringLiteral("! AR AP #");
    RecordSet& lines = rows.lines;
    // Numbers follow Auto_id, since the reader sorts the lines by it.
    int inid = 2;
    for (lines.moveFirst(); !lines.eof(); lines.moveNext()) {
        clsFL e = NewEntry(request);
        e.inid = inid++;
        e.doutdate = date;
        e.cDigest = text(lines, "cDigest");
        e.cCode = text(lines, "cCode");
        const Money lineAmount = lines[QStringLiteral("iAmount")].toMoney();
        const Money lineForeign = lines[QStringLiteral("iAmount_f")].toMoney();
        // Here the direction picks the side and the amount keeps its stored sign: 100 with bd_c
        // true is a debit of 100, otherwise a credit of 100. A receivables head debited with 100
        // is thus met by a credit line of 100.
        if (lines[QStringLiteral("bd_c")].toBool())
            SetDebit(e, lineAmount, lineForeign);
        else
            SetCredit(e, lineAmount, lineForeign);
        e.nfrat = EntryRate(s, text(lines, "cExch_Name"), lines[QStringLiteral("iExchRate")].toDouble());
        e.cdept_id = text(lines, "cDeptCode");
        e.cPerson_id = text(lines, "cPerson");
        const QString own = partnerOf(lines, "cDwCode");
        // A line without a partner of its own takes the head's. The trimmed text serves only for
        // the blank test, and the flag is the head's in both cases.
        SetPartner(e, flag, own.isEmpty() ? text(head, "cDwCode") : text(lines, "cDwCode"));
        e.citem_id = text(lines, "cItemCode");
        e.cItem_Class = text(lines, "cItem_Class");
        ApplyEditFlags(e, flags);
        e.cTableName = QStringLiteral("AP_Vouchs");
        e.cFieldName = QStringLiteral("Auto_id");
        e.iBillno_id = text(lines, "Auto_id");
        e.iLink = 0;
        append(entries, e);
    }
}

void BuildDocumentFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    MakeDocumentEntries(k, request, ReadDocumentRows(k, request), entries);
}

// ---- receipts and payments ------------------------------------------------

RecordSet ReadReceiptRows(EntryLookups& k, const clsZD& request)
{
    // The join repeats the head's columns on each line's row. A bill without lines gives no rows
    // at all, so the maker treats it like a bill that was not found.
    return k.db().query(
        QStringLiteral("SELECT h.cVouchType, h.cVouchID, h.cFlag, h.dVouchDate, h.cDigest, h.cCode, h.cCoVouchType, "
                       "h.cSSCode, h.cNoteNo, h.cexch_name AS cExch_Name, h.iExchRate, h.iAmount, h.iAmount_f, "
                       "h.cDeptCode, h.cPerson, h.cDwCode, h.cRPMan, h.cItemCode, h.cItem_Class, h.iID, l.ID, l.iType, "
                       "l.cCusVen, l.cKm, l.iAmt, l.iAmt_f, l.cDepCode, l.cPersonCode, l.cXm, l.cXmClass, ")
            + defines("h.")
            + QStringLiteral(" FROM Ap_CloseBill h JOIN Ap_CloseBills l ON h.iID = l.iID "
                             "WHERE h.cVouchType = ? AND h.cVouchID = ? AND h.cFlag = ? ORDER BY h.iID, l.ID"),
        {request.cProcStyle, request.cVouchID, k.session().sysId()});
}

// One row set feeds both parts: the settlement entry is made from the first row, then the loop
// goes over all rows again for the lines.
void MakeReceiptEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries)
{
    const Session& s = k.session();
    const bool payment = request.cProcStyle == QLatin1String("49");
    // A receipt on receivables and a payment on payables keep their
    // amounts; the opposite flow is negated.
    const bool negate = s.isAp() ? !payment : payment;
    // Signs the settlement amount and the line amounts alike, so both sides of the voucher turn
    // together. On receivables a "48" of 100 gives debit 100 and credit 100, while a "49" of 100
    // gives debit -100 and credit -100.
    auto signedAmount = [negate](Money m) { return negate ? -m : m; };

    EditFlags flags;
    GetEditFlags(s, request.cProcStyle, QStringLiteral("JS"), flags);
    clsFL b = firstEntry(request, QStringLiteral("AP_CloseBill"), QStringLiteral("iID"), 6);
    if (rows.isEmpty()) {
        appendNotFound(entries, b, flags);
        return;
    }

    // The head's values are the same on every row, so they are read once here and reused for the
    // lines.
    rows.moveFirst();
    const QString flag = text(rows, "cFlag");
    const QString currency = text(rows, "cExch_Name");
    const double rate = rows[QStringLiteral("iExchRate")].toDouble();
    const QDate date = rows[QStringLiteral("dVouchDate")].toDate();
    const QString noteType = text(rows, "cCoVouchType").trimmed();
    // Decides where a blank account comes from, which accounts may be chosen and whether cRPMan
    // counts. A blank type is not a note.
    const bool fromNote = noteType.startsWith(u'5');
    b.doutdate = date;
    b.cDigest = text(rows, "cDigest");
    b.cCode = text(rows, "cCode").trimmed();
    // An account stored on the bill wins. Only a blank one is looked up, by note type for a note
    // and otherwise by settlement style in the bill's currency.
    if (b.cCode.isEmpty())
        b.cCode = fromNote ? GetInputKm(k, noteType) : k.SettleStyleAccount(text(rows, "cSSCode"), currency);
    // A note's account is one this side controls; its amount stays
    // editable.
    if (fromNote) flags.ccodecontrol = s.sysId();
    b.csettle = text(rows, "cSSCode");
    b.cn_id = text(rows, "cNoteNo");
    b.dt_date = date;
    const Money amount = signedAmount(rows[QStringLiteral("iAmount")].toMoney());
    const Money foreign = signedAmount(rows[QStringLiteral("iAmount_f")].toMoney());
    if (s.isAp())
        SetCredit(b, amount, foreign);
    else
        SetDebit(b, amount, foreign);
    b.nfrat = EntryRate(s, currency, rate);
    b.cdept_id = text(rows, "cDeptCode");
    b.cPerson_id = text(rows, "cPerson");
    SetPartner(b, flag, text(rows, "cDwCode"));
    // Comes after SetPartner so that cRPMan has the last word on ccus_id. Only Null is tested, so
    // an empty text is taken over as well.
    if (!s.isAp() && fromNote && !rows[QStringLiteral("cRPMan")].isNull()) b.ccus_id = text(rows, "cRPMan");
    b.citem_id = text(rows, "cItemCode");
    b.cItem_Class = text(rows, "cItem_Class");
    ApplyEditFlags(b, flags);
    b.iBillno_id = text(rows, "iID");
    CopyDefines(b, rows);
    append(entries, b);

    // Lines on the opposite side, each with the switches of its own type.
    int inid = 2;
    // Goes back to the first row, which carries the first line besides the head. Starting from the
    // second row would lose that line.
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const int type = rows[QStringLiteral("iType")].toInt();
        const QString partner = text(rows, "cCusVen");
        clsFL e = NewEntry(request);
        e.inid = inid++;
        e.doutdate = date;
        // The query selects only the head's digest, so every line repeats it.
        e.cDigest = text(rows, "cDigest");
        e.cCode = text(rows, "cKm").trimmed();
        // A blank line account depends on the type: 0 takes the partner's account, 1 the advance
        // account and any other value the side's default account.
        if (e.cCode.isEmpty()) {
            if (type == 0)
                e.cCode = k.PartnerAccount(partner, currency);
            else if (type == 1)
                e.cCode = k.AdvanceAccount(partner, currency);
            else
                e.cCode = k.DefaultAccount();
        }
        const Money lineAmount = signedAmount(rows[QStringLiteral("iAmt")].toMoney());
        const Money lineForeign = signedAmount(rows[QStringLiteral("iAmt_f")].toMoney());
        // The mirror of the settlement entry: on payables a "49" of 100 credits the settlement
        // account with 100 and debits the line with 100.
        if (s.isAp())
            SetDebit(e, lineAmount, lineForeign);
        else
            SetCredit(e, lineAmount, lineForeign);
        e.cn_id = text(rows, "cNoteNo");
        e.dt_date = date;
        e.nfrat = EntryRate(s, currency, rate);
        e.cdept_id = text(rows, "cDepCode");
        e.cPerson_id = text(rows, "cPersonCode");
        SetPartner(e, flag, partner);
        e.citem_id = text(rows, "cXm");
        e.cItem_Class = text(rows, "cXmClass");
        // Fetched anew for each line because type 2 overwrites two of the flags. Fetched once
        // before the loop, those values would carry over to the lines that follow.
        GetEditFlags(s, request.cProcStyle, QStringLiteral("KZ"), flags);
        if (type == 2) {
            flags.ccodecontrol = QStringLiteral("! AR AP #");
            flags.bvalueedit = true;
            e.iLink = 10;
        } else {
            e.iLink = 0;
        }
        ApplyEditFlags(e, flags);
        e.cTableName = QStringLiteral("AP_CloseBills");
        e.cFieldName = QStringLiteral("ID");
        e.iBillno_id = text(rows, "ID");
        // The rows hold only the head's define columns, so each line gets the same values as the
        // settlement entry.
        CopyDefines(e, rows);
        append(entries, e);
    }
}

void BuildReceiptFL(EntryLookups& k, const clsZD& request, clsFLList& entries)
{
    MakeReceiptEntries(k, request, ReadReceiptRows(k, request), entries);
}

}  // namespace arap
