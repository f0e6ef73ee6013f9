/*
 * Keeps the ordered approvers of each bill kind and works a bill through them one decision at a
 * time. No current step is stored: the number of agreeing log rows is the position in the approver
 * list, so the turn follows from the two tables together. Recording an agreement therefore moves a
 * bill on, and clearing its log sends it back to the first approver. Statements are limited to the
 * session's sysId, so init has to supply the session before the class is asked anything else.
 */
#include "platform/workflow/ApprovalFlow.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Writes.h"
#include "platform/text/FieldRules.h"

namespace arap {

namespace {

// No text of a flow holds NUL (PostgreSQL cannot bind it); a bill key with
// one names no bill.
bool hasNul(const QString& text) { return text.contains(QChar(0)); }

}  // namespace

void SetApprovalFlow(const Session& s, const QString& kind, const QStringList& approvers)
{
    // The names and the kind are checked before the DELETE below, so a refused text throws while
    // the old flow is still whole.
    for (const QString& user : approvers)
        if (const QString r = textRefusal(QStringLiteral("审批人"), user, 20); !r.isEmpty())
            throw Error(kDbErrorNumber, QStringLiteral("SetApprovalFlow"), r);
    if (const QString r = textRefusal(QStringLiteral("单据类型"), kind, 2); !r.isEmpty())
        throw Error(kDbErrorNumber, QStringLiteral("SetApprovalFlow"), r);
    docWrite(s, QStringLiteral("DELETE FROM arap_ApprovalFlow WHERE cFlag = ? AND cBillKind = ?"), {s.sysId(), kind});
    // Steps count from 1 in list order: approvers A and B are stored as steps 1 and 2.
    int step = 0;
    for (const QString& user : approvers)
        docWrite(s, QStringLiteral("INSERT INTO arap_ApprovalFlow (cFlag, cBillKind, iStep, cUser) VALUES (?, ?, ?, ?)"),
                 {s.sysId(), kind, ++step, user.trimmed()});
}

QStringList clsJorbExamine::approvers(const QString& kind) const
{
    if (hasNul(kind)) return {};
    const RecordSet rs = m_s.db->query(
        QStringLiteral("SELECT cUser FROM arap_ApprovalFlow WHERE cFlag = ? AND cBillKind = ? ORDER BY iStep"), {m_s.sysId(), kind});
    QStringList users;
    for (int r = 0; r < rs.recordCount(); ++r) users << rs.at(r, QStringLiteral("cUser")).toString();
    return users;
}

// Counts agreements only, so a disagreement leaves the position where it was. The key is compared
// as passed; callers trim it first because decide stores it trimmed.
int clsJorbExamine::agreedSteps(const QString& kind, const QString& key) const
{
    if (hasNul(kind) || hasNul(key)) return 0;
    return m_s.db
        ->scalar(QStringLiteral("SELECT COUNT(*) FROM arap_ApprovalLog WHERE cFlag = ? AND cBillKind = ? AND cKey = ? AND bAgreed = 1"),
                 {m_s.sysId(), kind, key})
        .toInt();
}

bool clsJorbExamine::NeedEAFControl(const QString& kind, const QString& key) const
{
    const int flow = int(approvers(kind).size());
    if (flow == 0) return false;
    if (key.trimmed().isEmpty()) return true;
    bool isKey = false;
    // The key is matched to the numeric iID of Ap_CloseBill, so one that does not parse, such as
    // "A12", is answered with false.
    const qint64 id = key.trimmed().toLongLong(&isKey);
    if (!isKey) return false;
    const bool controlled = m_s.db
                                ->scalar(QStringLiteral("SELECT 1 FROM Ap_CloseBill WHERE iID = ? AND cFlag = ? AND bEAFControl = 1"),
                                         {id, m_s.sysId()})
                                .isValid();
    return controlled && agreedSteps(kind, key.trimmed()) < flow;
}

QList<ApprovalStep> clsJorbExamine::steps(const QString& kind, const QString& key) const
{
    if (hasNul(kind) || hasNul(key)) return {};
    // Ordered by ID because iStep can repeat: a disagreement and the later agreement of the same
    // approver carry the same step.
    const RecordSet rs = m_s.db->query(QStringLiteral("SELECT iStep, cUser, cOpinion, bAgreed, dWhen FROM arap_ApprovalLog "
                                                      "WHERE cFlag = ? AND cBillKind = ? AND cKey = ? ORDER BY ID"),
                                       {m_s.sysId(), kind, key.trimmed()});
    QList<ApprovalStep> out;
    for (int r = 0; r < rs.recordCount(); ++r)
        out << ApprovalStep{rs.at(r, QStringLiteral("iStep")).toInt(), rs.at(r, QStringLiteral("cUser")).toString(),
                            rs.at(r, QStringLiteral("cOpinion")).toString(), rs.at(r, QStringLiteral("bAgreed")).toBool(),
                            QDateTime::fromString(rs.at(r, QStringLiteral("dWhen")).toString(), Qt::ISODate)};
    return out;
}

QString clsJorbExamine::nextApprover(const QString& kind, const QString& key) const
{
    const QStringList flow = approvers(kind);
    // The count of agreements serves as a zero-based index: with two approvers and one agreement,
    // done is 1 and flow.at(1) is the second approver.
    const int done = agreedSteps(kind, key.trimmed());
    return done < flow.size() ? flow.at(done) : QString();
}

bool clsJorbExamine::decide(const QString& kind, const QString& key, const QString& opinion, bool agreed)
{
    ClearError();
    // Nothing a decision stores may hold NUL; the opinion is the log's text.
    const std::pair<QString, QString> texts[] = {{QStringLiteral("单据"), key}, {QStringLiteral("审批意见"), opinion}};
    for (const auto& [caption, text] : texts)
        if (const QString r = textRefusal(caption, text, 0); !r.isEmpty()) {
            Errnum = 4;
            ErrDescript = r;
            return false;
        }
    const QStringList flow = approvers(kind);
    const int done = agreedSteps(kind, key.trimmed());
    // The size test has to stand first, since flow.at(done) has no element once everyone agreed.
    // It also covers a kind without a flow, where 0 >= 0.
    if (done >= flow.size() || flow.at(done) != m_s.operatorId) {
        Errnum = 1;
        ErrDescript = kNotCurrentApprover;
        return false;
    }
    // The row is written before the outcome is judged, so a disagreement is kept too. The step is
    // done + 1 because stored steps start at 1.
    docWrite(m_s,
             QStringLiteral("INSERT INTO arap_ApprovalLog (cFlag, cBillKind, cKey, iStep, cUser, cOpinion, bAgreed, dWhen) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {m_s.sysId(), kind, key.trimmed(), done + 1, m_s.operatorId, opinion, agreed ? 1 : 0,
              QDateTime::currentDateTime().toString(Qt::ISODate)});
    if (!agreed) {
        Errnum = 3;
        ErrDescript = kApprovalRefused;
        return false;
    }
    // False here, as after a disagreement, comes with a row already written. A caller that rolls
    // back on every false would lose the decision, so it has to look at Errnum.
    if (done + 1 < flow.size()) {
        Errnum = 2;
        ErrDescript = kApprovalGoesOn;
        return false;
    }
    return true;
}

void clsJorbExamine::clearLog(const QString& kind, const QString& key)
{
    if (hasNul(kind) || hasNul(key)) return;
    docWrite(m_s, QStringLiteral("DELETE FROM arap_ApprovalLog WHERE cFlag = ? AND cBillKind = ? AND cKey = ?"),
             {m_s.sysId(), kind, key.trimmed()});
}

}  // namespace arap
