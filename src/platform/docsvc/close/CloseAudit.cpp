// What auditing a receipt or payment writes: the checker on the head and
// the bill's own detail-ledger rows (processing code = type, number "JZ" +
// type + number): one row per line in the counter column and, for a daily
// bill, one settlement row in the side column, all on the bill's date and
// in its period; and its undo through the common cancel-audit routine.
#include "platform/db/Db.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/OpeningPosting.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/SetAudit.h"
#include "platform/docsvc/close/CloseRules.h"
#include "platform/lookups/ArchiveLookups.h"

#include <QHash>
#include <QSet>

namespace arap::closebill {

namespace {

QString text(const RecordSet& rs, int r, const char* name) { return rs.at(r, QString::fromLatin1(name)).toString(); }

// The columns every row of the posting shares, from the head.
clsBill postingBase(const Session& s, const RecordSet& head, bool opening)
{
    clsBill b;
    b.cFlag = s.sysId();
    b.cVouchType = text(head, 0, "cVouchType");
    b.cVouchID = text(head, 0, "cVouchID");
    b.cProcStyle = b.cVouchType;
    // The number is derived from side, type and document number alone. cancelAuditBill builds its
    // OwnPosting from the same three values, and that is how the undo finds these rows; both
    // places must change together.
    b.cCancelNo = OwnPosting{s.side, b.cVouchType, b.cVouchID}.cancelNo();
    b.dVouchDate = head[QStringLiteral("dVouchDate")].toDate();
    b.cAccountPDate = b.dVouchDate;
    b.dRegDate = b.dVouchDate;
    // Opening postings belong to period 0, before the first period of the year.
    b.iPeriod = opening ? 0 : head[QStringLiteral("iPeriod")].toInt();
    b.cDigest = text(head, 0, "cDigest");
    b.cExch_Name = text(head, 0, "cexch_name");
    b.iExchRate = head[QStringLiteral("iExchRate")].toDouble();
    b.cSSCode = text(head, 0, "cSSCode");
    // The columns are numbered from 1 and the array from 0: cDefine1 goes to cDefine[0], cDefine16
    // to cDefine[15].
    for (int i = 0; i < 16; ++i) b.cDefine[i] = head[QStringLiteral("cDefine%1").arg(i + 1)].value();
    return b;
}

// A blank code becomes a database null instead of an empty string; any other text is kept as it
// is, untrimmed.
QVariant orNull(const QString& v) { return v.trimmed().isEmpty() ? QVariant() : QVariant(v); }

}  // namespace

// Builds the rows without storing them, so the single audit and the set audit share it. On
// receivables a daily receipt with lines of 80 and 20 and a head total of 100 gives rows of 80 and
// 20 in the credit column and one of 100 in the debit column. styleAccounts may be null; it is a
// memo for callers that post many bills.
clsBillList ownBillsOfBill(const Session& s, const RecordSet& head, const RecordSet& lines, bool opening,
                           QHash<QString, QString>* styleAccounts)
{
    // The side's own kind (receipts on receivables, payments on payables)
    // posts as it is, the other kind negated.
    const bool ownKind = text(head, 0, "cVouchType") == (s.isAp() ? kPayment : kReceipt);
    // On receivables a receipt of 100 posts as 100 and a payment of 100 as -100, in the same
    // column.
    const auto sign = [ownKind](const Money& m) { return ownKind ? m : -m; };
    clsBillList bills;
    for (int r = 0; r < lines.recordCount(); ++r) {
        auto b = std::make_shared<clsBill>(postingBase(s, head, opening));
        const int kind = lines.at(r, QStringLiteral("iType")).toInt();
        b->bd_c = s.isAp();  // the counter column: AR credit, AP debit
        // An opening line posts what is open of it.
        b->iAmount = sign(lines.at(r, opening ? QStringLiteral("iRAmt") : QStringLiteral("iAmt")).toMoney());
        b->iAmount_f = sign(lines.at(r, opening ? QStringLiteral("iRAmt_f") : QStringLiteral("iAmt_f")).toMoney());
        // Expense lines are set apart by flag 10; other lines carry 0, and an advance is told by
        // bPrePay.
        b->iFlag = kind == kExpenseKind ? 10 : 0;
        b->bPrePay = kind == kAdvanceKind;
        // Both ids point at the line itself, which ties the ledger row to its bill line.
        b->iClosesID = b->iCoClosesID = lines.at(r, QStringLiteral("ID")).toInt64();
        b->cDwCode = text(lines, r, "cCusVen");
        b->cDeptCode = text(lines, r, "cDepCode");
        b->cPerson = text(lines, r, "cPersonCode");
        b->cCode = orNull(text(lines, r, "cKm"));
        b->cItem_Class = orNull(text(lines, r, "cXmClass"));
        b->cItemCode = orNull(text(lines, r, "cXm"));
        b->cItemName = orNull(text(lines, r, "cItemName"));
        b->cOrderNo = text(lines, r, "cOrderID");
        b->cContractType = text(lines, r, "cConType");
        b->cContractID = text(lines, r, "cConID");
        bills.Add(b);
    }
    if (opening) return bills;  // opening bills carry no settlement row

    auto b = std::make_shared<clsBill>(postingBase(s, head, opening));
    b->bd_c = !s.isAp();  // the side column
    // Taken from the head and not added up from the lines, so the posting balances as long as the
    // head total equals the sum of the lines.
    b->iAmount = sign(head[QStringLiteral("iAmount")].toMoney());
    b->iAmount_f = sign(head[QStringLiteral("iAmount_f")].toMoney());
    b->iFlag = 6;
    b->cDwCode = text(head, 0, "cDwCode");
    b->cDeptCode = text(head, 0, "cDeptCode");
    b->cPerson = text(head, 0, "cPerson");
    // The head's own account wins; the account of the settlement style in the bill's currency is
    // the fallback.
    QString account = text(head, 0, "cCode").trimmed();
    if (account.isEmpty()) {
        // The separator keeps joined codes apart: without it style "1" with currency "23" and
        // style "12" with currency "3" would share one key.
        const QString key = b->cSSCode + QChar(0x1f) + b->cExch_Name;
        if (styleAccounts && styleAccounts->contains(key)) account = styleAccounts->value(key);
        else {
            account = settleStyleAccount(*s.db, s.sysId(), b->cSSCode, b->cExch_Name);
            // A style without an account is remembered as well, so it is not looked up again for
            // the next bill.
            if (styleAccounts) styleAccounts->insert(key, account);
        }
    }
    b->cCode = orNull(account);
    b->cItem_Class = orNull(text(head, 0, "cItem_Class"));
    b->cItemCode = orNull(text(head, 0, "cItemCode"));
    b->cItemName = orNull(text(head, 0, "cItemName"));
    b->cContractType = text(head, 0, "cContractType");
    b->cContractID = text(head, 0, "cContractID");
    bills.Add(b);
    return bills;
}

// No value means the audit may go on. The tests read the head passed in, so the caller must have
// read it freshly.
std::optional<DocAnswer> auditRefusal(const Session& s, const RecordSet& head, bool opening)
{
    // An audited or cash-settled bill, or one of a closed month: the card's
    // own words.
    if (!text(head, 0, "cCheckMan").trimmed().isEmpty() || !text(head, 0, "cCancelNo").trimmed().isEmpty())
        return DocAnswer::refused();
    // With period 3 closed last, a bill of period 3 is refused and one of period 4 passes. Opening
    // bills have period 0 in the ledger and are judged by their own rule below.
    if (!opening && head[QStringLiteral("iPeriod")].toInt() <= s.lastClosedPeriod) return DocAnswer::refused();
    if (opening) {
        if (const QString r = openingClosedRefusal(s); !r.isEmpty()) return DocAnswer::refused(r);
    }
    // A bill meant for the bank waits until the bank has confirmed it.
    if (head[QStringLiteral("bToBank")].toBool() && !head[QStringLiteral("bSure")].toBool())
        return DocAnswer::refused(kBankUnconfirmed);
    return std::nullopt;
}

// Writes the head first and the ledger rows after it, so it has to run inside the caller's
// transaction.
DocAnswer auditBill(const Session& s, const RecordSet& head, bool opening)
{
    if (const std::optional<DocAnswer> refusal = auditRefusal(s, head, opening)) return *refusal;

    const qint64 id = head[QStringLiteral("iID")].toInt64();
    const qint64 version = head[QStringLiteral("Zorvts")].toInt64();
    const QString checker = s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
    // Succeeds only while the head still has the version that was read. If the bill was changed
    // meanwhile, the audit stops here, before a ledger row is written.
    if (!updateAtVersion(s, kHead, {{QStringLiteral("cCheckMan"), checker}}, id, version)) return DocAnswer::refused();
    const RecordSet lines = s.db->query(QStringLiteral("SELECT * FROM Ap_CloseBills WHERE iID = ? ORDER BY ID"), {id});
    WriteOwnRows(s, ownBillsOfBill(s, head, lines, opening));
    return DocAnswer::done();
}

// Returns the ids that were audited. Bills that fail auditRefusal are passed over without a
// reason, so callers find them by what is absent from the result.
QList<qint64> auditBillSet(const Session& s, const QList<StoredBill>& bills, bool opening)
{
    QHash<QString, QString> styleAccounts;  // the settlement styles' accounts, read once each
    QList<SetAuditItem> items;
    for (const StoredBill& b : bills) {
        if (auditRefusal(s, b.head, opening)) continue;
        // The rows are built when auditSet calls the function. It refers to the bill and the
        // account memo by reference, so both must live until auditSet returns.
        items.append({b.head[QStringLiteral("iID")].toInt64(), b.head[QStringLiteral("Zorvts")].toInt64(),
                      OwnPosting{s.side, text(b.head, 0, "cVouchType"), text(b.head, 0, "cVouchID")},
                      [&s, &b, opening, &styleAccounts] { return ownBillsOfBill(s, b.head, b.lines, opening, &styleAccounts); }});
    }
    const QString checker = s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
    return auditSet(s, kHead, {{QStringLiteral("cCheckMan"), checker}}, items);
}

// Collects what the common routine needs and leaves the order of the steps to CancelOwnPosting. Id
// and version are copied into the functions below, so they keep to the head as it was read here.
DocAnswer cancelAuditBill(const Session& s, const RecordSet& head)
{
    if (text(head, 0, "cCheckMan").trimmed().isEmpty()) return DocAnswer::refused(kNotAudited);
    // The audit of a bill that came from the bank cannot be taken back here.
    if (head[QStringLiteral("bFromBank")].toBool()) return DocAnswer::refused(kBankNoCancel);
    const qint64 id = head[QStringLiteral("iID")].toInt64();
    const qint64 version = head[QStringLiteral("Zorvts")].toInt64();
    CancelAuditRequest r;
    r.posting = OwnPosting{s.side, text(head, 0, "cVouchType"), text(head, 0, "cVouchID")};
    r.checker = text(head, 0, "cCheckMan");
    r.voucherMark = text(head, 0, "cPZID");
    r.partner = text(head, 0, "cDwCode");
    // A line of 100 of which 60 is still open has been used in a verification; undoing the audit
    // would take away the posting that verification rests on.
    r.familyChecks = [&s, id] {
        // A line already verified, or a verification mark on the head.
        const bool touched =
            s.db->scalar(QStringLiteral("SELECT 1 FROM Ap_CloseBills WHERE iID = ? AND (iRAmt <> iAmt OR iRAmt_f <> iAmt_f) "
                                        "UNION ALL SELECT 1 FROM Ap_CloseBill WHERE iID = ? AND COALESCE(cCancelMan, '') <> ''"),
                         {id, id})
                .isValid();
        return touched ? kProcessedFurther : QString();
    };
    // Clears the checker under the same version. Audited::Yes is passed because the head still
    // bears its audit mark at this point.
    r.clearMarks = [&s, id, version] {
        return updateAtVersion(s, kHead, {{QStringLiteral("cCheckMan"), SqlValue(kNull)}}, id, version, Audited::Yes);
    };
    r.stillAsLocated = [&s, id, version] { return isAtVersion(s, kHead, id, version); };
    return CancelOwnPosting(s, r);
}

}  // namespace arap::closebill
