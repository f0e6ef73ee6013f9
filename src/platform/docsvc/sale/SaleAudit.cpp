// What auditing a sales invoice writes: the auditor on the head and the
// invoice's own detail-ledger rows, one per line on the debit side with the
// amounts as stored (negative on return invoices), posted on the date
// OwnPostingDate chooses; and its undo through the common cancel-audit
// routine.
#include "platform/db/Db.h"
#include "platform/docsvc/OpeningPosting.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/SetAudit.h"
#include "platform/docsvc/sale/SaleRules.h"
#include "platform/session/Direction.h"
#include "platform/text/AmountText.h"

#include <QDomDocument>
#include <QHash>

namespace arap::salebill {

namespace {

const QString kNotReviewed = QStringLiteral("此发票尚未在销售系统复核，暂时不能审核。");
const QString kNoLocks = QStringLiteral("没有记录锁服务，不能弃审。");

// The AutoID order carries meaning: auditOpeningInvoice pairs these rows by position with the bill
// items built from them.
RecordSet linesOf(const Session& s, qint64 id)
{
    return s.db->query(QStringLiteral("SELECT * FROM SaleBillVouchs WHERE SBVID = ? ORDER BY AutoID"), {id});
}

}  // namespace

// Keeps the version together with the row it was read with. Later updates compare against that
// version, so a Located goes stale as soon as the stored head changes. The lines stay unset here:
// insertDoc adds them for a fresh insert, and auditInvoice reads them itself when they are empty.
std::optional<Located> locatedOf(const RecordSet& rs)
{
    if (rs.isEmpty()) return std::nullopt;
    Located l;
    l.row = rs;
    l.id = rs[QStringLiteral("SBVID")].toInt64();
    l.type = rs[QStringLiteral("cVouchType")].toString();
    l.number = rs[QStringLiteral("cSBVCode")].toString();
    l.version = rs[QStringLiteral("Zorvts")].toInt64();
    l.verifier = rs[QStringLiteral("cVerifier")].toString();
    l.customer = rs[QStringLiteral("cCusCode")].toString();
    l.department = rs[QStringLiteral("cDepCode")].toString();
    return l;
}

std::optional<Located> locateById(const Session& s, qint64 id)
{
    return locatedOf(s.db->query(QStringLiteral("SELECT * FROM SaleBillVouch WHERE SBVID = ?"), {id}));
}

// The number is looked up together with the type because numbers are checked for duplicates within
// a type, so the number alone need not identify an invoice.
std::optional<Located> locateByNumber(const Session& s, const QString& type, const QString& number)
{
    return locatedOf(
        s.db->query(QStringLiteral("SELECT * FROM SaleBillVouch WHERE cVouchType = ? AND cSBVCode = ?"), {type, number}));
}

// Builds the bill in memory; WriteOwnRows stores it afterwards. The daily audits pass the period
// and date that OwnPostingDate chose, the opening audit passes period 0 and the invoice's own
// date. auditInvoiceSet hands this function on as a callback, so a changed signature must still
// fit auditPassedInvoices.
clsBill OwnBillOfSalesInvoice(const Session& s, const RecordSet& head, const RecordSet& lines, int period,
                              const QDate& regDate)
{
    const auto text = [&head](const char* name) { return head[QString::fromLatin1(name)].toString(); };
    const bool blue = !head[QStringLiteral("bReturnFlag")].toBool();
    clsBill b;
    b.iPeriod = period;
    b.cVouchType = text("cVouchType");
    b.cVouchID = text("cSBVCode");
    b.dVouchDate = head[QStringLiteral("dDate")].toDate();
    b.cAccountPDate = head[QStringLiteral("cAccountPDate")].toDate();
    b.dRegDate = regDate;
    b.cDigest = text("cMemo");
    b.cDwCode = text("cCusCode");
    b.cDeptCode = text("cDepCode");
    b.cPerson = text("cPersonCode");
    b.cExch_Name = text("cexch_name");
    b.iExchRate = head[QStringLiteral("iExchRate")].toDouble();
    b.cFlag = s.sysId();
    b.bd_c = true;  // invoices post on the debit side, red ones negative there
    b.cPayCode = text("cPayCode");
    b.cOrderNo = text("cSOCode");
    b.cProcStyle = b.cVouchType;
    // Built from the same side, type and number as the audit's reply and the request in
    // cancelAuditInvoice. These must stay in step, or the undo would name another posting than the
    // one written here.
    b.cCancelNo = OwnPosting{s.side, b.cVouchType, b.cVouchID}.cancelNo();
    b.cSign = signText(blue);
    b.cCode = head[QStringLiteral("cHeadCode")].value();
    // Slots count from 0 and columns from 1: cDefine[0] takes cDefine1 and cDefine[15] takes
    // cDefine16.
    for (int i = 0; i < 16; ++i) b.cDefine[i] = head[QStringLiteral("cDefine%1").arg(i + 1)].value();
    for (int r = 0; r < lines.recordCount(); ++r) {
        const auto field = [&lines, r](const char* name) { return lines.at(r, QString::fromLatin1(name)); };
        auto inv = std::make_shared<clsBillInv>();
        inv->cInvCode = field("cInvCode").toString();
        inv->iInvID = field("AutoID").toInt64();
        // The price passes through a text with four decimals, so 12.34567 is posted as 12.3457; a
        // text that readAmount cannot read counts as zero.
        inv->iPrice = readAmount(QString::number(field("iTaxUnitPrice").toDouble(), 'f', 4)).value_or(Money());
        // iNatSum is the local amount and iSum the one in the invoice's currency. Both keep their
        // stored sign: a return line of -113.00 is posted as -113.00.
        inv->iAmount = field("iNatSum").toMoney();
        inv->iAmount_f = field("iSum").toMoney();
        inv->iAmount_s = field("iQuantity").toDouble();
        inv->cCode = b.cCode;
        inv->cItem_Class = field("cItem_Class").value();
        inv->cItemCode = field("cItemCode").value();
        inv->cItemName = field("cItemName").value();
        inv->cOrderNo = field("cSOCode").toString();
        b.InvList->Add(inv);
    }
    return b;
}

namespace {

// The audit's refusal of the invoice as located; none (and the posting
// date) when it may be audited.
std::optional<DocAnswer> refusalOf(const Session& s, const Located& loc, bool cashSettled, PostingDate& when)
{
    // Judges the row as it was located, without reading it again; the version test of the later
    // update catches a change in between. The posting date comes last, so `when` may be used just
    // when no refusal is returned.
    const RecordSet& h = loc.row;
    if (!loc.verifier.trimmed().isEmpty()) return DocAnswer::refused();
    if (!h[QStringLiteral("cInvalider")].toString().trimmed().isEmpty()) return DocAnswer::refused();
    if (h[QStringLiteral("cChecker")].toString().trimmed().isEmpty()) return DocAnswer::refused(kNotReviewed);
    // Either source is enough: the caller's flag from the condition or the mark stored on the
    // head.
    if (cashSettled || h[QStringLiteral("bpayment")].toBool()) return DocAnswer::refused(kCashSettledNotYet);
    when = OwnPostingDate(s, h[QStringLiteral("dDate")].toDate());
    if (!when.refusal.isEmpty()) return DocAnswer::refused(when.refusal);
    return std::nullopt;
}

// The own rows of the invoice whose head was just marked, and the reply.
DocAnswer posted(const Session& s, const Located& loc, const RecordSet& lines, const PostingDate& when, QString& reply)
{
    // Expects the head to carry its auditor already, since nothing is tested here. The reply names
    // the type and the cancel number of the rows just written, as one XML text without added line
    // breaks.
    WriteOwnRows(s, OwnBillOfSalesInvoice(s, loc.row, lines, when.period, when.regDate));
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("root"));
    root.setAttribute(QStringLiteral("cProcStyle"), loc.type);
    root.setAttribute(QStringLiteral("cCancelNo"), OwnPosting{s.side, loc.type, loc.number}.cancelNo());
    doc.appendChild(root);
    reply = doc.toString(-1);
    return DocAnswer::done();
}

// The names the save's insert gives beside the head's columns.
constexpr int kSavedNames = 5;

}  // namespace

// Three steps in a fixed order: judge the located row, mark the head, then write the ledger rows.
// Marking first means that an invoice changed by someone else is refused before a ledger row
// exists for it.
DocAnswer auditInvoice(const Session& s, const Located& loc, bool cashSettled, QString& reply)
{
    PostingDate when;
    if (auto refusal = refusalOf(s, loc, cashSettled, when)) return *refusal;
    const QString auditor = s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
    // Succeeds while the head still has the version it was located with. The refusal carries no
    // text, so the caller supplies the wording.
    if (!updateAtVersion(s, kHead, {{QStringLiteral("cVerifier"), auditor}}, loc.id, loc.version)) return DocAnswer::refused();
    return posted(s, loc, loc.lines.isEmpty() ? linesOf(s, loc.id) : loc.lines, when, reply);
}

// No value means "not by this short way" rather than a refusal; SaleBillBO::audit then locates the
// stored invoice and lets auditInvoice give the answer. The cash flag is passed as false because
// savedTarget already turns away conditions that set cCancelNo.
std::optional<DocAnswer> auditSaved(const Session& s, const Located& saved, bool untouched, QString& reply)
{
    PostingDate when;
    if (refusalOf(s, saved, false, when)) return std::nullopt;
    const QString auditor = s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
    // kSavedNames has to equal the number of name columns headNames appends to the insert's result
    // in SaleBillBO.cpp, five at present. A name added there needs the same change here.
    if (!markSavedAudited(s, kHead, {{QStringLiteral("cVerifier"), auditor}}, untouched, saved.row, kSavedNames, lineTable(),
                          saved.lines, QStringLiteral("cClue")))
        return std::nullopt;
    return posted(s, saved, saved.lines, when, reply);
}

// Repeats the tests of refusalOf, but passes over a failing invoice instead of answering for it.
// With three invoices of which one is unreviewed, the other two go on to auditPassedInvoices.
QList<qint64> auditInvoiceSet(const Session& s, const QList<Located>& invoices, const QSet<qint64>& cashSettled)
{
    QList<PassedInvoice<Located>> passed;
    for (const Located& loc : invoices) {
        const RecordSet& h = loc.row;
        if (!loc.verifier.trimmed().isEmpty() || !h[QStringLiteral("cInvalider")].toString().trimmed().isEmpty()) continue;
        if (h[QStringLiteral("cChecker")].toString().trimmed().isEmpty()) continue;
        if (cashSettled.contains(loc.id) || h[QStringLiteral("bpayment")].toBool()) continue;
        const PostingDate when = OwnPostingDate(s, h[QStringLiteral("dDate")].toDate());
        if (!when.refusal.isEmpty()) continue;
        // Holds a pointer into `invoices`, so that list must stay alive and unchanged until
        // auditPassedInvoices returns.
        passed.append({&loc, when});
    }
    // Ordering by SBVID and then AutoID keeps the lines of one invoice together and in the order
    // linesOf gives them.
    return auditPassedInvoices(s, kHead, QStringLiteral("cVerifier"), QStringLiteral("SaleBillVouchs"),
                               QStringLiteral("SBVID"), QStringLiteral("SBVID, AutoID"), passed, OwnBillOfSalesInvoice);
}

// Posts in period 0 on the invoice's own dDate, so OwnPostingDate is not asked.
// openingClosedRefusal decides instead whether opening entries are still accepted.
DocAnswer auditOpeningInvoice(const Session& s, const Located& loc, QString& reply)
{
    if (!loc.verifier.trimmed().isEmpty()) return DocAnswer::refused();
    if (const QString r = openingClosedRefusal(s); !r.isEmpty()) return DocAnswer::refused(r);
    const QString auditor = s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
    if (!updateAtVersion(s, kHead, {{QStringLiteral("cVerifier"), auditor}}, loc.id, loc.version)) return DocAnswer::refused();
    const RecordSet lines = linesOf(s, loc.id);
    const QDate date = loc.row[QStringLiteral("dDate")].toDate();
    // The bill first takes the full line amounts; the loop below replaces both amounts of each
    // item with what is still open.
    clsBill b = OwnBillOfSalesInvoice(s, loc.row, lines, 0, date);
    // What is open of each line (carried over invoices may be partly settled).
    for (int r = 0; r < lines.recordCount() && r < b.InvList->count(); ++r) {
        // Bill items count from 1, record rows from 0.
        auto inv = b.InvList->item(r + 1);
        // A line with iNatSum 1000 and iMoneySum 300 is posted with 700; the foreign amount is
        // reduced in the same way by iExchSum.
        inv->iAmount = lines.at(r, QStringLiteral("iNatSum")).toMoney() - lines.at(r, QStringLiteral("iMoneySum")).toMoney();
        inv->iAmount_f = lines.at(r, QStringLiteral("iSum")).toMoney() - lines.at(r, QStringLiteral("iExchSum")).toMoney();
    }
    WriteOwnRows(s, b);
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("root"));
    root.setAttribute(QStringLiteral("cProcStyle"), loc.type);
    root.setAttribute(QStringLiteral("cCancelNo"), OwnPosting{s.side, loc.type, loc.number}.cancelNo());
    doc.appendChild(root);
    reply = doc.toString(-1);
    return DocAnswer::done();
}

// Describes the posting to undo and leaves the work to CancelOwnPosting, which gets the two head
// operations as callbacks. Callers test beforehand that the invoice has an auditor.
DocAnswer cancelAuditInvoice(const Session& s, const Located& loc)
{
    if (!s.locks) return DocAnswer::refused(kNoLocks);
    CancelAuditRequest r;
    r.posting = OwnPosting{s.side, loc.type, loc.number};
    r.checker = loc.verifier;
    // The highest non-empty cClue among the lines stands for the whole invoice; lines with a null
    // or empty one are left out.
    r.voucherMark = s.db->scalar(QStringLiteral("SELECT MAX(cClue) FROM SaleBillVouchs WHERE SBVID = ? AND COALESCE(cClue, '') <> ''"),
                                 {loc.id})
                        .toString();
    r.partner = loc.customer;
    r.documentName = QStringLiteral("发票") + loc.number;
    // The callbacks copy these two values and so do not depend on `loc`. The session is captured
    // by reference and must outlive the request.
    const qint64 id = loc.id;
    const qint64 version = loc.version;
    // Clears the auditor on condition of the located version; Audited::Yes tells the update that
    // this head is a signed one.
    r.clearMarks = [&s, id, version] {
        return updateAtVersion(s, kHead, {{QStringLiteral("cVerifier"), SqlValue(kNull)}}, id, version, Audited::Yes);
    };
    r.stillAsLocated = [&s, id, version] { return isAtVersion(s, kHead, id, version); };
    return CancelOwnPosting(s, r);
}

}  // namespace arap::salebill
