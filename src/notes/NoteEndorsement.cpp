/*
 * Turns what an endorsement or return window holds into codes, checks and a filled posting
 * request. Text typed for a vendor or customer is resolved to a code, and the two account checks
 * only fill a rule and leave the testing to CheckNoteAccount. OpenPayablesOf gives the rows an
 * offset can choose from, and FillEndorseRequest copies the window's fields and the chosen rows
 * into the request. It looks up no names, so the codes in the fields must be resolved before it is
 * called. The functions keep no state of their own and read the database through the session.
 */
#include "notes/NoteEndorsement.h"

#include "platform/db/Db.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/refer/ReferFilter.h"
#include "platform/session/Session.h"
#include "platform/suite/SysInfo.h"
#include "transfers/OpenVouchQuery.h"

namespace arap {

namespace {

// Kinds the offset lists: invoices, other payables, contract settlements.
constexpr int kOffsetKinds = kOpenInvoices | kOpenOtherDocs | kOpenContracts;

// Takes the first column of the first row, so the caller's ORDER BY decides which record wins. No
// row and an empty value both come back as an empty string.
QString firstText(const Session& s, const QString& sql, const SqlParams& params)
{
    const RecordSet rs = s.db->query(sql, params);
    return rs.isEmpty() ? QString() : rs.at(0, 0).toString();
}

// A partner by code, then name, then short name (column names fixed here).
QString partnerCode(const Session& s, bool vendor, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return QString();
    // The first column of each list is the code that is selected and sorted by. Table and column
    // names are pasted into the SQL, so they must stay constants; only the text is bound.
    const char* const vendorCols[] = {"cVenCode", "cVenName", "cVenAbbName"};
    const char* const customerCols[] = {"cCusCode", "cCusName", "cCusAbbName"};
    const char* const* cols = vendor ? vendorCols : customerCols;
    // An earlier column beats a later one: "100" as one vendor's code wins over another vendor
    // named "100". Among several partners with the same name the lowest code is taken.
    for (int i = 0; i < 3; ++i) {
        const QString code = firstText(s,
                                       QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1")
                                           .arg(QLatin1String(cols[0]), vendor ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                                QLatin1String(cols[i])),
                                       {t});
        if (!code.isEmpty()) return code;
    }
    return QString();
}

}  // namespace

bool PayablesOffsetAvailable(const Session& s)
{
    if (!s.sysInfo || !s.sysInfo->StartDate(QStringLiteral("AP")).isValid()) return false;
    // A missing setting gives an empty text, which is not "1", so the offset stays available.
    const QString simple = firstText(
        s, QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AP' AND cName = 'SysAppStyle'"), {});
    return simple.trimmed() != QLatin1String("1");
}

NoteRefusal CheckEndorseAccount(const Session& s, const QString& code, bool payablesChecked)
{
    NoteAccountRule r;
    // An account that has a currency and is also controlled by receivables is refused for its
    // currency.
    r.currencyFirst = true;
    r.notEnd = QStringLiteral("对应科目应为末级科目");
    r.foreign = QStringLiteral("对应科目应为本币科目");
    r.arControlled = QStringLiteral("对应科目不应是应收受控科目");
    // Left empty, this text switches the payables test off in CheckNoteAccount.
    if (payablesChecked) r.apControlled = QStringLiteral("对应科目不应是应付受控科目");
    return CheckNoteAccount(s, code, r);
}

NoteRefusal CheckReturnAccount(const Session& s, const QString& code)
{
    NoteAccountRule r;
    r.ownSideControlled = true;
    // Named outright because an empty side would mean the session's own, and the return always
    // needs a payables account.
    r.controllingSide = QStringLiteral("AP");
    r.notEnd = QStringLiteral("本科目应为末级科目");
    r.notOwn = QStringLiteral("本科目应是应付受控类型");
    r.foreign = QStringLiteral("本科目应为本币科目");
    return CheckNoteAccount(s, code, r);
}

QString EndorseeCode(const Session& s, const QString& text) { return partnerCode(s, true, text); }

QString NoteUnitCustomerCode(const Session& s, const QString& text) { return partnerCode(s, false, text); }

QString EndorseeName(const Session& s, const QString& text)
{
    // Goes through the code first, so a short name or a code typed in comes back as the vendor's
    // full name.
    const QString code = EndorseeCode(s, text);
    if (code.isEmpty()) return QString();
    return firstText(s, QStringLiteral("SELECT cVenName FROM Vendor WHERE cVenCode = ?"), {code});
}

NotePeople NoteOwnPeople(const Session& s, qint64 autoId)
{
    const RecordSet rs = s.db->query(QStringLiteral("SELECT cDeptCode, cPerson FROM Ap_Note WHERE Auto_ID = ?"), {autoId});
    if (rs.isEmpty()) return {};
    return {rs["cDeptCode"].toString(), rs["cPerson"].toString()};
}

std::optional<NotePeople> EndorseePeople(const Session& s, const QString& endorseeName, qint64 noteId)
{
    const QString name = endorseeName.trimmed();
    // The left joins keep a vendor whose department or person is unset or no longer on file, so an
    // empty result means only that the name matched nobody. Unlike partnerCode, this does not
    // match by vendor code, and name and short name rank equally: the lowest vendor code wins.
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT d.cDepCode, p.cPersonCode FROM Vendor v LEFT JOIN Department d ON v.cVenDepart = d.cDepCode "
                       "LEFT JOIN Person p ON v.cVenPPerson = p.cPersonCode WHERE v.cVenName = ? OR v.cVenAbbName = ? "
                       "ORDER BY v.cVenCode"),
        {name, name});
    if (rs.isEmpty()) return std::nullopt;
    NotePeople p{rs["cDepCode"].toString(), rs["cPersonCode"].toString()};
    // The note's people step in only when both are empty. A vendor with a department but no person
    // keeps the empty person; the two sources are never mixed.
    if (p.department.isEmpty() && p.person.isEmpty()) return NoteOwnPeople(s, noteId);
    return p;
}

NoteBillStyle NoteBillStyleOf(const Session& s, const QString& cVouchID, const QString& noteTypeCode)
{
    NoteBillStyle b;
    // With several bills for the note, the one with the lowest iID supplies style and summary.
    const RecordSet rs = s.db->query(QStringLiteral("SELECT cSSCode, cDigest FROM Ap_CloseBill WHERE cCoVouchID = ? "
                                                    "AND cCoVouchType = ? AND cFlag = ? ORDER BY iID"),
                                     {cVouchID, noteTypeCode, s.sysId()});
    if (!rs.isEmpty()) {
        b.found = true;
        b.ssCode = rs["cSSCode"].toString();
        b.digest = rs["cDigest"].toString();
        return b;
    }
    // found stays false here, which tells a proposed style from one read off a bill. The code is
    // empty when no end-level style exists.
    b.ssCode = firstText(s, QStringLiteral("SELECT cSSCode FROM SettleStyle WHERE bSSEnd = 1 ORDER BY cSSCode"), {});
    return b;
}

EndorseePayables OpenPayablesOf(const Session& s, const QString& vendorCode, const QDate& date)
{
    EndorseePayables out;
    out.level = OpenVouchLevel(s, QStringLiteral("AP"), 2);
    // The local currency condition matters beyond the list: FillEndorseRequest writes one amount
    // as both the local and the currency amount of a payable.
    ReferFilter condition = ReferFilter::equal(QStringLiteral("cDwCode"), vendorCode);
    condition.andEqual(QStringLiteral("cexch_name"), s.localCurrency)
        .andAtMost(QStringLiteral("dVouchDate"), date)
        .andEqual(QStringLiteral("cSign"), QStringLiteral("Z"));
    // The same level goes to the query and into the answer, so byLine() agrees with the detail the
    // rows were asked for.
    const RecordSet rs = GetOpenVouchRst(s, condition, QStringLiteral("AP"), kOffsetKinds, out.level);
    for (int r = 0; r < rs.recordCount(); ++r) {
        EndorseePayable p;
        p.vouchType = rs.at(r, QStringLiteral("cVouchType")).toString();
        p.typeName = rs.at(r, QStringLiteral("cTypeName")).toString();
        p.vouchId = rs.at(r, QStringLiteral("cVouchID")).toString();
        p.date = rs.at(r, QStringLiteral("dVouchDate")).toDate();
        p.balance = rs.at(r, QStringLiteral("iRAmount_f")).toMoney();
        // At other levels subId and invName stay empty, and an offset built from such a row refers
        // to the whole document.
        if (out.byLine()) {
            p.subId = p.vouchType == QLatin1String("60") ? rs.at(r, QStringLiteral("BalancesGUID")).toString()
                                                          : rs.at(r, QStringLiteral("ID")).toString();
            p.invName = rs.at(r, QStringLiteral("cInvName")).toString();
        }
        out.rows << p;
    }
    return out;
}

QString GetEndorseeUnit(const Session& s, qint64 autoId)
{
    // The descending ID picks the newest endorsement: with "9E" rows 12 and 30, row 30 answers.
    // Other processing rows are not looked at, so a code found here does not prove that the
    // endorsement still stands.
    return firstText(s,
                     QStringLiteral("SELECT b.cBank FROM Ap_Note a INNER JOIN Ap_Note_Sub b ON a.cLink = b.cLink "
                                    "WHERE a.Auto_ID = ? AND b.cProcStyle = '9E' ORDER BY b.ID DESC"),
                     {autoId});
}

QList<QPair<QString, QString>> ReturnPayableTypes(const Session& s)
{
    QList<QPair<QString, QString>> out;
    // The side is fixed to payables, whatever side the session is on; NoteTransferTypes follows
    // the session instead.
    const RecordSet rs = s.db->query(QStringLiteral("SELECT cTypeCode, cTypeName FROM Ap_VouchType WHERE cFlag = 'P' "
                                                    "AND cTypeClass = '2' ORDER BY cTypeCode"));
    for (int r = 0; r < rs.recordCount(); ++r) out.append({rs.at(r, 0).toString(), rs.at(r, 1).toString()});
    return out;
}

void FillEndorseRequest(const Session& s, clsNoteCL& request, const EndorsementFields& f, bool offset,
                        const QList<EndorseOffset>& payables)
{
    // The settlement document is created anew, while CApVouchs is used as it comes: it must
    // already exist, and entries are added to what it holds.
    request.CJsd = std::make_shared<clsDJ>(s);
    request.CJsd->cVouchType = s.isAp() ? QStringLiteral("49") : QStringLiteral("48");
    request.iJE = f.amount;
    request.iLX = f.interest;
    request.iFY = f.expense;
    request.dDate = f.date;
    // Trimmed as in CheckNoteAccount, so the code posted is the code that was checked.
    request.cCode = f.account.trimmed();
    request.cDeptCode = f.people.department;
    request.cPerson = f.people.person;
    // Without an offset the endorsee itself is the request's unit, and customerCode, ssCode,
    // digest and the payables are ignored.
    if (!offset) {
        request.cDwCode = f.vendorCode;
        return;
    }
    // In an offset the request's unit is the note's customer; the vendor moves to the entries in
    // CApVouchs.
    request.cDwCode = f.customerCode;
    request.cSSCode = f.ssCode;
    request.cDigest = f.digest;
    // The entry carries only the vendor, with its type cleared and no amount set here.
    if (payables.isEmpty()) {
        auto advance = std::make_shared<clsDJ>(s);
        advance->cVouchType.clear();
        advance->cDwCode = f.vendorCode;
        request.CApVouchs->Add(advance);
        return;
    }
    for (const EndorseOffset& p : payables) {
        auto d = std::make_shared<clsDJ>(s);
        d->cVouchType = p.vouchType;
        d->cVouchID = p.vouchId;
        d->cDwCode = f.vendorCode;
        d->iAmount = d->iAmount_f = p.amount;
        d->cFlag = QStringLiteral("AP");
        // The type decides how subId is read: a GUID text for "60", else a number, so "4711"
        // becomes iInvID 4711. The inventory code goes along only with a numeric line id.
        if (!p.subId.isEmpty()) {
            if (p.vouchType == QLatin1String("60")) {
                d->GUID = p.subId;
            } else {
                d->iInvID = p.subId.toLongLong();
                d->cInvCode = p.invCode;
            }
        }
        request.CApVouchs->Add(d);
    }
}

}  // namespace arap
