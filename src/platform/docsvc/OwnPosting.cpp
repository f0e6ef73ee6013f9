/*
 * Builds and takes back a document's own rows in Ap_Detail, which are found by side, type and
 * cancel number. An audit gets its date and period from OwnPostingDate and, for an Ap_Vouch head,
 * its bill from OwnBillOfOtherDocument. CancelOwnPosting works in a fixed order: ledger checks,
 * locks, the same checks again, then the marks and the delete under one transaction object. That
 * object is declared after the held locks, so it is destroyed before they are given back.
 */
#include "platform/docsvc/OwnPosting.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DocSql.h"
#include "platform/session/Direction.h"

#include <QLoggingCategory>
#include <vector>

Q_LOGGING_CATEGORY(lcDocSvc, "arap.docsvc")

namespace arap {

namespace {

// A lock taken for the rest of the operation (one write) and given back at
// its end, also when the operation fails.
class HeldLocks {
public:
    explicit HeldLocks(DocLocks& locks) : m_locks(locks) {}
    ~HeldLocks()
    {
        // Locks go back in the reverse order of taking. A failed unlock is logged and not passed
        // on, because an exception leaving a destructor ends the program and the remaining locks
        // still have to be released.
        for (auto it = m_held.rbegin(); it != m_held.rend(); ++it) {
            try {
                m_locks.unlock(it->first, it->second);
            } catch (const std::exception& e) {
                qCWarning(lcDocSvc) << "unlock" << it->first << it->second << e.what();
            }
        }
    }
    HeldLocks(const HeldLocks&) = delete;
    HeldLocks& operator=(const HeldLocks&) = delete;

    bool take(const QString& type, const QString& operation, const QString& who, const QString& machine,
              const QString& key)
    {
        // A lock this session holds for longer (the undo list's partner
        // lock) stays with whoever took it.
        if (m_locks.holds(type, key)) return true;
        if (!m_locks.lockForWrite(type, operation, who, machine, key)) return false;
        m_held.emplace_back(type, key);
        return true;
    }

private:
    DocLocks& m_locks;
    std::vector<std::pair<QString, QString>> m_held;
};

// Steps that only read: what the document and the ledger say now.
QString ledgerRefusal(const Session& s, const CancelAuditRequest& r)
{
    const OwnPosting& p = r.posting;
    if (r.checker.trimmed().isEmpty()) return kNotAudited;
    // An aggregate without GROUP BY returns one row even when nothing matches, so n can be read
    // without an isEmpty test, and 0 means that the document has no own posting.
    const RecordSet own = s.db->query(
        QStringLiteral("SELECT COUNT(*) AS n, "
                       "SUM(CASE WHEN COALESCE(cPZID, '') <> '' THEN 1 ELSE 0 END) AS vouchered, "
                       "MIN(iPeriod) AS firstPeriod "
                       "FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ?"),
        {sideText(p.side), p.type, p.cancelNo()});
    if (own[QStringLiteral("n")].toInt() == 0) return kAuditedByProcessing;
    if (own[QStringLiteral("vouchered")].toInt() > 0 || !r.voucherMark.trimmed().isEmpty()) return kVouchered;

    // The order of the tests decides which text the operator sees when several apply: voucher,
    // later posting, family check, closed month.
    const LedgerSearch search = LaterPostingSearch(p);
    const RecordSet later = s.db->query(search.sql, search.params);
    if (!later.isEmpty()) return LaterPostingRefusal(later[QStringLiteral("cProcStyle")].toString());
    if (r.familyChecks) {
        const QString family = r.familyChecks();
        if (!family.isEmpty()) return family;
    }
    const int first = own[QStringLiteral("firstPeriod")].toInt();
    // Period 0 needs its own branch: with lastClosedPeriod 0 the test below would read 0 <= 0 and
    // refuse opening rows while no month is closed. With lastClosedPeriod 3, rows starting in
    // period 3 are refused and those starting in period 4 pass.
    if (first == 0) return s.lastClosedPeriod >= 1 ? kOpeningClosed : QString();
    if (first <= s.lastClosedPeriod) return kPostingMonthClosed;
    return QString();
}

// The refusal of the ledger's state, unless the document changed since it
// was located (each statement sees what is committed at its start).
QString refusalAsLocated(const Session& s, const CancelAuditRequest& r)
{
    const QString refusal = ledgerRefusal(s, r);
    // An empty result here does not allow the cancel audit. It drops a text that no longer fits
    // the document, and control goes on to clearMarks, which reports the change and ends the
    // operation with a refusal without text.
    if (!refusal.isEmpty() && r.stillAsLocated && !r.stillAsLocated()) return QString();
    return refusal;
}

}  // namespace

LedgerSearch LaterPostingSearch(const OwnPosting& p)
{
    // One search per index (rows processing the document, rows numbered as
    // it): an OR of the two would read the side's ledger in key order.
    const QString notOwn = QStringLiteral("AND NOT (COALESCE(cProcStyle, '') = ? AND COALESCE(cCancelNo, '') = ?)");
    // One arg() call fills both %1 places, so each half binds side, type, number, type and cancel
    // number, in that order. COALESCE keeps rows whose code or cancel number is null, since NOT
    // over a null comparison would drop them. A row matching both halves comes twice through UNION
    // ALL, which does no harm because only the lowest Auto_ID is read.
    return {QStringLiteral("SELECT cProcStyle FROM ("
                           "SELECT Auto_ID, cProcStyle FROM Ap_Detail WHERE cFlag = ? AND cCoVouchType = ? AND cCoVouchID = ? %1 "
                           "UNION ALL "
                           "SELECT Auto_ID, cProcStyle FROM Ap_Detail WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ? %1"
                           ") later ORDER BY Auto_ID LIMIT 1")
                .arg(notOwn),
            {sideText(p.side), p.type, p.number, p.type, p.cancelNo(), sideText(p.side), p.type, p.number, p.type,
             p.cancelNo()}};
}

QString LaterPostingRefusal(const QString& procStyle)
{
    const QString code = procStyle.trimmed().toUpper();
    if (code == QLatin1String("9I") || code == QLatin1String("9J") || code == QLatin1String("9K")
        || code == QLatin1String("9L") || code == QLatin1String("9N"))
        return QStringLiteral("已转账,不能恢复");
    if (code == QLatin1String("9P")) return QStringLiteral("已核销,不能恢复");
    if (code == QLatin1String("9G")) return QStringLiteral("已做坏账发生,不能恢复");
    if (code == QLatin1String("9E")) return QStringLiteral("已被背书冲销,不能恢复");
    if (code == QLatin1String("9M")) return QStringLiteral("已做汇兑损益,不能恢复");
    if (code == QLatin1String("BZ")) return QStringLiteral("已做并账,不能恢复");
    return kProcessedFurther;
}

PostingDate OwnPostingDate(const Session& s, const QDate& documentDate)
{
    PostingDate d;
    d.regDate = s.regDateRefer == 1 ? s.loginDate : documentDate;
    // Period 0 has to be refused first, as the closed-month test would also catch it and name
    // month 0. With lastClosedPeriod 5, a date in period 5 is refused and one in period 6 passes.
    d.period = s.calendar.periodOf(d.regDate);
    if (d.period == 0)
        d.refusal = QStringLiteral("下年度单据不能在本年度审核，若想审核请修改选项中的[单据审核日期依据]。");
    else if (d.period <= s.lastClosedPeriod)
        d.refusal = QString::number(d.period) + QStringLiteral("月份已结账，请修改选项中的[单据审核日期依据]。");
    return d;
}

clsBill OwnBillOfOtherDocument(const Session& s, const RecordSet& head, int period, const QDate& regDate)
{
    const auto text = [&head](const char* name) { return head[QString::fromLatin1(name)].toString(); };
    // The stored bd_c only settles the sign. The ledger column is fixed by the side further down,
    // so a red document lands in the same column as a blue one, with its amounts negated.
    const bool blue = blueOf(head[QStringLiteral("bd_c")].toBool(), s.side);
    clsBill b;
    b.iPeriod = period;
    b.cVouchType = text("cVouchType");
    b.cVouchID = text("cVouchID");
    b.dVouchDate = head[QStringLiteral("dVouchDate")].toDate();
    b.cAccountPDate = head[QStringLiteral("cAccountPDate")].toDate();
    b.dRegDate = regDate;
    b.cDigest = text("cDigest");
    b.cDwCode = text("cDwCode");
    b.cDeptCode = text("cDeptCode");
    b.cPerson = text("cPerson");
    b.cExch_Name = text("cexch_name");
    b.iExchRate = head[QStringLiteral("iExchRate")].toDouble();
    b.cFlag = s.sysId();
    b.bd_c = debitOf(true, s.side);  // the side's natural column, red or blue
    b.iAmount = signedAmount(head[QStringLiteral("iAmount")].toMoney(), blue);
    b.iAmount_f = signedAmount(head[QStringLiteral("iAmount_f")].toMoney(), blue);
    b.iAmount_s = signedQuantity(head[QStringLiteral("iAmount_s")].toDouble(), blue);
    b.cPayCode = text("cPayCode");
    // Together with the side, these two values are the key by which CancelOwnPosting finds the
    // rows again, so both must come from the document's own type and number.
    b.cProcStyle = b.cVouchType;
    b.cCancelNo = OwnPosting{s.side, b.cVouchType, b.cVouchID}.cancelNo();
    b.cSign = signText(blue);
    b.cCode = head[QStringLiteral("cCode")].value();
    b.cItem_Class = head[QStringLiteral("cItem_Class")].value();
    b.cItemCode = head[QStringLiteral("cItemCode")].value();
    b.cItemName = head[QStringLiteral("cItemName")].value();
    // The array counts from 0 and the columns from 1: index 0 takes cDefine1 and index 15 takes
    // cDefine16.
    for (int i = 0; i < 16; ++i) b.cDefine[i] = head[QStringLiteral("cDefine%1").arg(i + 1)].value();
    return b;
}

DocAnswer CancelOwnPosting(const Session& s, const CancelAuditRequest& r)
{
    QString refusal = refusalAsLocated(s, r);
    if (!refusal.isEmpty()) return DocAnswer::refused(refusal);

    const QString name = r.documentName.isEmpty() ? QStringLiteral("该单据") : r.documentName;
    // Without a lock service nothing keeps a write-off or voucher making
    // away while the rows go, so the cancel audit is not done blind.
    if (!s.locks) return DocAnswer::refused(name + kLockedSuffix);
    HeldLocks held(*s.locks);
    // A blank partner skips the partner lock, but the voucher-making lock is required in each
    // case. When the second lock is not granted, the return releases the first through the
    // destructor of held.
    const QString partnerType = s.isAp() ? QStringLiteral("91") : QStringLiteral("90");
    if (!r.partner.trimmed().isEmpty()
        && !held.take(partnerType, kCancelAuditOperation, s.operatorName, s.machineName, r.partner.trimmed()))
        return DocAnswer::refused(name + kLockedSuffix);
    if (!held.take(QStringLiteral("ZD"), kCancelAuditOperation, s.operatorName, s.machineName, r.posting.cancelNo()))
        return DocAnswer::refused(name + kLockedSuffix);

    // A processing may have posted between the first look and the locks.
    refusal = refusalAsLocated(s, r);
    if (!refusal.isEmpty()) return DocAnswer::refused(refusal);

    Transaction t(*s.db);
    // The marks come before the delete because clearing them is also the last test that the
    // document is as located. A false answer, or no function at all, returns while the ledger rows
    // are still in place.
    if (!r.clearMarks || !r.clearMarks()) return DocAnswer::refused();
    docWrite(s, QStringLiteral("DELETE FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ?"),
             {sideText(r.posting.side), r.posting.type, r.posting.cancelNo()});
    t.commit();
    return DocAnswer::done();
}

}  // namespace arap
