/*
 * Posts one processing step of a note: its open amount changes, a row is added to Ap_Note_Sub and,
 * for some codes, bills and ledger details are written too. JZ_PJ checks the code, takes the lock,
 * draws the number and runs a NoteProcessing inside one transaction. The note is read, the amounts
 * are worked out, the extra step for 9C, 9E or TP runs, and writeNote comes last because it stores
 * what the others produced. The object carries the note, the amounts and the pending settlements
 * between steps. A step gives up by throwing Refusal, which JZ_PJ turns into an error text and an
 * empty number.
 */
#include "posting/NotePosting.h"

#include "platform/contract/CBusJSD.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "posting/GeneratedBills.h"
#include "posting/LoadBill.h"
#include "posting/LoadOthers.h"
#include "posting/OpenAmounts.h"
#include "posting/PostMarks.h"
#include "posting/PostingQueries.h"
#include "posting/SystemLock.h"
#include "posting/TransferPosting.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLoad)

namespace arap {

namespace {

// Ties a processing code to the kind under which GetCancelNo draws its number.
struct NoteCode {
    const char* code;
    const char* kind;
};

const NoteCode kNoteCodes[] = {
    {"9A", "PJJ"}, {"9B", "PJX"}, {"9C", "CL"}, {"9D", "PJT"}, {"9E", "PJB"}, {"TP", "PTP"},
};

// Matches exactly, case included. Null for a code outside the table, which makes JZ_PJ refuse
// before it takes the lock.
const NoteCode* noteCode(const QString& code)
{
    for (const NoteCode& c : kNoteCodes)
        if (code == QLatin1String(c.code)) return &c;
    return nullptr;
}

// A failure that ends the posting with its text; a box of these flags
// says it first when flags is not 0.
struct Refusal {
    // May be empty, in which case no box is shown whatever the flags say.
    QString text;
    int flags = 0;
};

// The note as the posting read it, inside its transaction.
struct NoteRow {
    qint64 id = 0;
    // Row version at reading; writeNote changes the note only while the stored one is still the
    // same.
    qint64 version = 0;
    QString cLink;
    QString cVouchType;
    QString cEndorser;
    QString cDwCode;
    QString cDeptCode;
    QString cPerson;
    Money open;
};

// Carries one processing from step to step. It needs an open transaction and the order readNote,
// computeAmounts, at most one of the three special steps, writeNote. Session and request are held
// by reference and must outlive it; the request is also handed to the bill generators.
class NoteProcessing {
public:
    // The bill reference is copied before any step runs, so writeNote can store it as given even
    // if a step changes the request. CJsd may be null here.
    NoteProcessing(const Session& s, const QString& code, clsNoteCL& r, QString number)
        : m_s(s), m_code(code), m_r(r), m_number(std::move(number)), m_period(s.calendar.periodOf(r.dDate)),
          m_coVouchID(r.CJsd ? r.CJsd->cVouchID : QString())
    {
    }

    void readNote();
    void computeAmounts();
    void transferOut();
    void endorse();
    void returnNote();
    void writeNote();

private:
    std::shared_ptr<clsBill> endorsedSide(const clsDJ& item);
    void addRequest(const clsBill& side, const QString& invCode, qint64 invId, Money amount, Money amountF);

    const Session& m_s;
    QString m_code;
    clsNoteCL& m_r;
    QString m_number;
    int m_period;
    QString m_coVouchID;  // the request's bill reference as the window set it
    NoteRow m_note;
    Money m_open;  // R
    // Amount, interest and expense as writeNote records them in Ap_Note_Sub; the steps before it
    // may replace the requested values.
    Money m_je, m_lx, m_fy;
    clsBillList m_list;
    // Settlements still to be marked on the documents: gathered while the sides load, carried out
    // only after the ledger details are written.
    QList<BillHxInfo> m_requests;
    // Local total of the gathered requests; whatever it falls short of m_je becomes an advance.
    Money m_offset;  // S
};

// Fetches the note afresh by type, number and side instead of relying on the request's copy, so
// the later sums start from the stored open amount.
void NoteProcessing::readNote()
{
    if (!m_r.cNote) throw Refusal{kNoteGone};
    const RecordSet rs = m_s.db->query(
        QStringLiteral("SELECT Auto_ID, Zorvts, cLink, iRAmount, cVouchType, cEndorser, cDwCode, cDeptCode, cPerson "
                       "FROM Ap_Note WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ?"),
        {m_r.cNote->cVouchType, m_r.cNote->cVouchID, m_s.sysId()});
    if (rs.isEmpty()) throw Refusal{kNoteGone};
    m_note.id = rs[QStringLiteral("Auto_ID")].toInt64();
    m_note.version = rs[QStringLiteral("Zorvts")].toInt64();
    m_note.cLink = rs[QStringLiteral("cLink")].toString();
    m_note.open = rs[QStringLiteral("iRAmount")].toMoney();
    m_note.cVouchType = rs[QStringLiteral("cVouchType")].toString();
    m_note.cEndorser = rs[QStringLiteral("cEndorser")].toString();
    m_note.cDwCode = rs[QStringLiteral("cDwCode")].toString();
    m_note.cDeptCode = rs[QStringLiteral("cDeptCode")].toString();
    m_note.cPerson = rs[QStringLiteral("cPerson")].toString();
}

// Works out the new open amount and the amounts to record. Take 1000 open, interest 20 and expense
// 5. 9A with an amount of 1015 leaves 1000 - 1015 + 20 - 5 = 0. 9B raises the open amount to 1020
// and clears amount and expense. 9C, 9D and 9E ignore the requested amount, record 1000 + 20 - 5 =
// 1015 and leave 0 open.
void NoteProcessing::computeAmounts()
{
    m_open = m_note.open;
    m_je = m_r.iJE;
    m_lx = m_r.iLX;
    m_fy = m_r.iFY;
    if (m_code == QLatin1String("9A")) {
        m_open = m_open - m_je + m_lx - m_fy;
    } else if (m_code == QLatin1String("9B")) {
        m_open = m_open + m_lx;
        m_je = Money();
        m_fy = Money();
    } else if (m_code != QLatin1String("TP")) {
        m_je = m_open + m_lx - m_fy;
        m_open = Money();
    }
    // TP arrives here with the open amount as read, since writeNote works out its new value; for
    // 9C, 9D and 9E it is already zero.
    if (m_open < Money()) throw Refusal{kNoteShort};
}

// Creates the transfer-out bill, then writes a matching ledger side for m_je under the note's own
// system.
void NoteProcessing::transferOut()
{
    InputCodeSet codes;
    GetInputCodes(m_s, codes);
    const QString noteAccount = m_note.cVouchType == QLatin1String("50") ? codes.cInput06 : codes.cInput07;
    const QString noteNumber = m_r.cNote->cVouchID;
    QString text;
    // Has to come before the side is built, because the side takes its type and number from the
    // request's CJsd afterwards.
    if (!CreateTransferOutBill(m_s, text, m_r, m_note.cEndorser, m_note.cDwCode, m_note.cDeptCode, m_note.cPerson, noteNumber,
                               m_je, m_lx, m_fy, noteAccount, codes.cInput03, codes.cInput04))
        throw Refusal{text, mb::Information};
    const QDate date = m_r.dDate;
    clsBill side;
    side.cCancelNo = m_number;
    side.iPeriod = m_period;
    side.cVouchType = m_r.CJsd->cVouchType;
    side.cVouchID = side.cCoVouchID = m_r.CJsd->cVouchID;
    side.cCoVouchType = side.cVouchType;
    side.dVouchDate = side.cAccountPDate = side.dRegDate = date;
    side.cDigest = QStringLiteral("票据转出") + noteNumber;
    // The endorser stands as the partner when the note has one; a blank one falls back to the
    // note's own partner.
    side.cDwCode = m_note.cEndorser.trimmed().isEmpty() ? m_note.cDwCode : m_note.cEndorser;
    side.cCode = m_r.cCode.isEmpty() ? QVariant() : QVariant(m_r.cCode);
    side.cDeptCode = m_note.cDeptCode;
    side.cPerson = m_note.cPerson;
    side.cExch_Name = m_s.localCurrency;
    side.iExchRate = 1;
    side.bd_c = m_s.sysId() == QLatin1String("AR");
    // Local currency at rate 1, so the foreign amount equals the local one.
    side.iAmount = side.iAmount_f = m_je;
    side.cFlag = m_s.sysId();
    side.cProcStyle = QStringLiteral("9C");
    side.cSign = QStringLiteral("Z");
    clsBill copy;
    CopyBill(m_s, side, copy);
    WriteBillDetail(m_s, copy);
}

// Queues one settlement and adds its local amount to m_offset. endorse compares that sum with
// m_je, so a side that was written but not queued would be booked a second time as an advance.
void NoteProcessing::addRequest(const clsBill& side, const QString& invCode, qint64 invId, Money amount, Money amountF)
{
    BillHxInfo info;
    info.cVouchType = side.cVouchType;
    info.cVouchID = side.cVouchID;
    info.cInvCode = invCode;
    info.iInvID = invId;
    info.iAmount = amount;
    info.iAmount_f = amountF;
    info.cFlag = QStringLiteral("AP");
    m_offset += amount;
    m_requests << info;
}

// Turns one picked document into an AP posting side by one of three routes: types starting with P
// from the Ap_Vouch head, an item that names a line from the purchase invoice, the rest through
// LoadBill. Each route queues its own requests; the fields common to all three are set at the end.
std::shared_ptr<clsBill> NoteProcessing::endorsedSide(const clsDJ& item)
{
    auto side = std::make_shared<clsBill>();
    const bool lineGiven = !item.cInvCode.isEmpty() || item.iInvID != 0;
    if (item.cVouchType.startsWith(u'P')) {
        // Only descriptive values come from the table; the amounts stay those of the picked item.
        // This route and the next do not pass through LoadBill, so they check for the auditor
        // themselves.
        const RecordSet rs = m_s.db->query(
            QStringLiteral("SELECT cVouchType, cVouchID, dVouchDate, cAccountPDate, cDeptCode, cPerson, cexch_name, iExchRate, "
                           "cCheckMan FROM Ap_Vouch WHERE cFlag = 'AP' AND cVouchType = ? AND cVouchID = ?"),
            {item.cVouchType, item.cVouchID});
        if (rs.isEmpty()) throw Refusal{kBillHxNotFound};
        if (rs[QStringLiteral("cCheckMan")].toString().trimmed().isEmpty()) throw Refusal{kPickNotAudited};
        side->cVouchType = rs[QStringLiteral("cVouchType")].toString();
        side->cVouchID = rs[QStringLiteral("cVouchID")].toString();
        side->dVouchDate = dateFromText(rs[QStringLiteral("dVouchDate")].toString());
        side->cAccountPDate = dateFromText(rs[QStringLiteral("cAccountPDate")].toString());
        side->cDeptCode = rs[QStringLiteral("cDeptCode")].toString();
        side->cPerson = rs[QStringLiteral("cPerson")].toString();
        side->cExch_Name = rs[QStringLiteral("cexch_name")].toString();
        side->iExchRate = rs[QStringLiteral("iExchRate")].toDouble();
        side->iAmount = item.iAmount;
        side->iAmount_f = item.iAmount_f;
        side->cSign = QStringLiteral("Z");
        addRequest(*side, QString(), 0, side->iAmount, side->iAmount_f);
    } else if (lineGiven) {
        const bool outsourcing = item.cVouchType == QLatin1String("11") || item.cVouchType == QLatin1String("12")
                                 || item.cVouchType == QLatin1String("13");
        // The line table is the head's name with an added s, so one of two fixed names fills both
        // places in the statement, while the line id is bound as a parameter.
        const QString head = outsourcing ? QStringLiteral("OM_PurBillVouch") : QStringLiteral("PurBillVouch");
        const RecordSet rs = m_s.db->query(
            QStringLiteral("SELECT h.cPBVBillType, h.dPBVDate, h.cPBVCode, h.cAccountPDate, h.cVenCode, h.cDepCode, "
                           "h.cPersonCode, h.cExch_Name, h.cExchRate, h.cPBVVerifier FROM %1 h JOIN %1s l ON l.PBVID = h.PBVID "
                           "WHERE l.ID = ?")
                .arg(head),
            {item.iInvID});
        if (rs.isEmpty()) throw Refusal{kBillHxNotFound};
        if (rs[QStringLiteral("cPBVVerifier")].toString().trimmed().isEmpty()) throw Refusal{kPickNotAudited};
        side->cVouchType = rs[QStringLiteral("cPBVBillType")].toString();
        side->dVouchDate = dateFromText(rs[QStringLiteral("dPBVDate")].toString());
        side->cVouchID = rs[QStringLiteral("cPBVCode")].toString();
        side->cAccountPDate = dateFromText(rs[QStringLiteral("cAccountPDate")].toString());
        side->cDeptCode = rs[QStringLiteral("cDepCode")].toString();
        side->cPerson = rs[QStringLiteral("cPersonCode")].toString();
        side->cExch_Name = rs[QStringLiteral("cExch_Name")].toString();
        side->iExchRate = rs[QStringLiteral("cExchRate")].toDouble();
        side->iAmount = item.iAmount;
        side->iAmount_f = item.iAmount_f;
        side->cSign = QStringLiteral("Z");
        // The single line carries the full picked amount, so line and head agree.
        auto line = std::make_shared<clsBillInv>();
        line->cInvCode = item.cInvCode;
        line->iInvID = item.iInvID;
        line->iAmount = item.iAmount;
        line->iAmount_f = item.iAmount_f;
        side->InvList->Add(line);
        addRequest(*side, item.cInvCode, item.iInvID, side->iAmount, side->iAmount_f);
    } else {
        clsDJ pick = item;
        pick.cFlag = QStringLiteral("AP");
        QString message;
        if (!LoadBill(m_s, m_number, pick, *side, 0, QString(), message))
            throw Refusal{message.isEmpty() ? kBillHxNotFound : message};
        // Queued once for the head or once per line, not both, or m_offset would count the same
        // amount twice.
        if (side->InvList->count() == 0) {
            addRequest(*side, QString(), 0, side->iAmount, side->iAmount_f);
        } else {
            for (long i = 1; i <= side->InvList->count(); ++i) {
                const clsBillInv& line = *side->InvList->item(i);
                addRequest(*side, line.cInvCode, line.iInvID, line.iAmount, line.iAmount_f);
            }
        }
    }
    // Set after loading so that they replace whatever the route put there: the partner is the
    // picked item's, and number, period and date are those of this processing.
    side->cDwCode = item.cDwCode;
    side->cCancelNo = m_number;
    side->iPeriod = m_period;
    side->dRegDate = m_r.dDate;
    side->cDigest = QStringLiteral("背书冲应付");
    side->bd_c = true;
    side->cFlag = QStringLiteral("AP");
    side->cProcStyle = QStringLiteral("9E");
    return side;
}

// Settles the note against payable documents. All sides are loaded and copied first, then written,
// then the documents are marked, contract balances moved and the shortfall booked as an advance,
// so a refusal while loading comes before the first ledger write. An empty list does nothing here.
void NoteProcessing::endorse()
{
    const clsDJList& items = *m_r.CApVouchs;
    if (items.count() == 0) return;
    for (long i = 1; i <= items.count(); ++i) {
        const clsDJ& item = *items.item(i);
        // The window's item for an endorsement wholly taken as advance.
        if (item.cVouchType.trimmed().isEmpty() && item.iAmount.isZero() && item.iAmount_f.isZero()) continue;
        const auto side = endorsedSide(item);
        auto copy = std::make_shared<clsBill>();
        CopyBill(m_s, *side, *copy);
        m_list.Add(copy);
    }
    for (long i = 1; i <= m_list.count(); ++i) WriteBillDetail(m_s, *m_list.item(i));
    for (BillHxInfo& info : m_requests) {
        QString text;
        if (!UpdateBillHx(m_s, info, 0, 0, text)) throw Refusal{text.isEmpty() ? kBillHxNotFound : text};
    }
    // With an empty text there is nothing to move, and the component is not set up at all.
    if (const QString xml = ContractMovesXml(m_list, m_s.loginDate); !xml.isEmpty()) {
        CBusJSD component;
        component.ConfigA(m_s);
        QString text;
        if (!component.SetBalanceDetails(xml, true, text)) throw Refusal{text, mb::Critical};
    }
    // No advance arises when the settlements reach or exceed the amount. With m_je 1000 and 700
    // settled, the code goes on with a rest of 300.
    if (!(m_offset < m_je)) return;
    QString text;
    if (!CreateEndorsePrepay(m_s, text, m_r, m_period, m_je, m_offset)) throw Refusal{text, mb::Critical};
    const clsDJ& first = *items.item(1);
    const Money rest = (m_je - m_offset).rounded(2);
    ClsDetailList rows;
    // Two details of equal amount on opposite sides. For a rest of 300, iFlag 1 puts 300 in debit
    // and is marked as prepayment; iFlag 6 puts 300 in credit and is not.
    for (const int iFlag : {1, 6}) {
        auto d = std::make_shared<ClsDetail>();
        d->cVouchType = QStringLiteral("49");
        d->cVouchID = first.cVouchID;
        d->cDwCode = first.cDwCode;
        d->bPrePay = iFlag == 1;
        d->cSSCode = m_r.cSSCode;
        d->cDigest = QStringLiteral("背书冲应付形成预付款");
        d->cFlag = QStringLiteral("AP");
        d->cProcStyle = QStringLiteral("9E");
        d->cCancelNo = m_number;
        d->dRegDate = d->dVouchDate = d->cAccountPDate = m_r.dDate;
        if (iFlag == 1) d->iDAmount = d->iDAmount_f = rest;
        else d->iCAmount = d->iCAmount_f = rest;
        d->cExch_Name = m_s.localCurrency;
        d->iExchRate = 1;
        d->iFlag = iFlag;
        d->iPeriod = m_period;
        d->iClosesID = m_r.iCoClosesID;
        d->cDeptCode = m_r.cDeptCode;
        d->cPerson = m_r.cPerson;
        rows.Add(d);
    }
    WriteDetails(m_s, rows);
}

// An empty text from CreateReturnBill means success. A return records no interest or expense, so
// both are cleared for writeNote, and the amount is the requested one.
void NoteProcessing::returnNote()
{
    if (const QString text = CreateReturnBill(m_s, m_number, m_r); !text.isEmpty()) throw Refusal{text, mb::Information};
    m_lx = Money();
    m_fy = Money();
    m_je = m_r.iJE;
}

// Stores the new open amount and adds the history row. It relies on the earlier steps: 9C needs
// the bill in CJsd, and TP at least one item in CApVouchs.
void NoteProcessing::writeNote()
{
    const bool tp = m_code == QLatin1String("TP");
    // A return gives its amount back to the note: 0 open and 1000 returned make 1000 open again.
    // The other codes use the result of computeAmounts.
    const Money open = tp ? m_note.open + m_r.iJE : m_open;
    // Only the note as read: another session's change meanwhile refuses.
    if (docWrite(m_s, QStringLiteral("UPDATE Ap_Note SET iRAmount = ?, Zorvts = Zorvts + 1 WHERE Auto_ID = ? AND Zorvts = ?"),
                 {open, m_note.id, m_note.version})
        != 1)
        throw Refusal{kNoteGone};

    // The document recorded beside the step: by default type 48 or 49 with the reference the
    // request came with, for 9C the transfer-out bill, for TP the first picked document.
    QString coType = m_s.sysId() == QLatin1String("AR") ? QStringLiteral("48") : QStringLiteral("49");
    QString coId = m_coVouchID;
    if (m_code == QLatin1String("9C")) {
        coType = m_r.CJsd->cVouchType;
        coId = m_r.CJsd->cVouchID;
    } else if (tp) {
        const clsDJ& first = *m_r.CApVouchs->item(1);
        coType = first.cVouchType;
        coId = first.cVouchID;
    }
    // Both stay NULL for most codes. Only 9D fills the first; 9D and 9E fill the second, 9E taking
    // the first item's partner and turning to the request's only when the list is empty.
    SqlValue disct(kNull);
    SqlValue bank(kNull);
    if (m_code == QLatin1String("9D")) {
        disct = m_r.iTXL;
        if (!m_r.cDwCode.isEmpty()) bank = m_r.cDwCode;
    } else if (m_code == QLatin1String("9E")) {
        const QString b = m_r.CApVouchs->count() > 0 ? m_r.CApVouchs->item(1)->cDwCode : m_r.cDwCode;
        if (!b.isEmpty()) bank = b;
    }
    // Empty texts are stored as NULL and not as empty strings.
    const auto orNull = [](const QString& t) { return t.isEmpty() ? SqlValue(kNull) : SqlValue(t); };
    docWrite(m_s,
             QStringLiteral("INSERT INTO Ap_Note_Sub (cLink, cProcStyle, cCancelNo, dDate, iIntrest, iExpense, iAmount, cOperator, "
                            "cCoVouchType, cCoVouchID, cCode, cFlag, iDisctIntrest, cBank) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {m_note.cLink, m_code, m_number, m_r.dDate, m_lx, m_fy, m_je,
              m_s.operatorName.isEmpty() ? m_s.operatorId : m_s.operatorName, orNull(coType), orNull(coId), orNull(m_r.cCode),
              m_s.sysId(), disct, bank});
}

}  // namespace

// Returns the processing number, or an empty string with the reason in errText; on success errText
// is left as the caller passed it.
QString JZ_PJ(const Session& s, const QString& code, clsNoteCL& request, bool show, QString& errText)
{
    const NoteCode* nc = noteCode(code);
    if (!nc) {
        errText = kNoteUnknownCode;
        return QString();
    }
    // Declared outside the try block so that both handlers can log it; it is still empty if
    // drawing it failed.
    QString number;
    try {
        SystemLock lock(s);
        if (!lock.held()) {
            errText = lock.refusal();
            return QString();
        }
        number = GetCancelNo(s, QString::fromLatin1(nc->kind), s.sysId());
        NoteProcessing p(s, code, request, number);
        {
            // The inner block ends the transaction before the result is shown; the lock lasts
            // until the try block is left.
            Transaction tx(*s.db);
            p.readNote();
            p.computeAmounts();
            if (code == QLatin1String("9C")) p.transferOut();
            else if (code == QLatin1String("9E")) p.endorse();
            else if (code == QLatin1String("TP")) p.returnNote();
            p.writeNote();
            tx.commit();
        }
        if (show) ShowPostResult(s, true);
    } catch (const Refusal& r) {
        errText = r.text;
        // The box comes after the roll-back and with the lock given back.
        if (r.flags != 0 && !r.text.isEmpty()) SysMsgBox(s, r.text, r.flags);
        qCInfo(lcLoad).noquote() << "note" << code << number << "not posted:" << r.text;
        return QString();
    } catch (const Error& e) {
        // Errors raised from below reach the caller as text and go to the log as a warning,
        // without a box.
        errText = e.description();
        qCWarning(lcLoad).noquote() << "note" << code << number << "failed:" << e.description();
        return QString();
    }
    return number;
}

}  // namespace arap
