#pragma once
// The approval of bills before their audit: a flow per side and bill kind
// ("10" payments) names its approvers in order (arap_ApprovalFlow; no flow
// unless one is set), and every decision is kept in arap_ApprovalLog. A bill
// passes when every approver of the flow agreed in turn; a disagreement is
// logged and the bill waits for the same approver again.
//
// The component's members keep the names the cards call; the window that
// shows the steps and takes the opinion is the card side's (LoadEAUI), the
// engine records what it decided. Writes go through the session's write
// door and join the caller's transaction.
#include "platform/session/Session.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace arap {

inline const QString kPaymentBillKind = QStringLiteral("10");
inline const QString kNotCurrentApprover = QStringLiteral("您不是该单据当前的审批人。");
inline const QString kApprovalGoesOn = QStringLiteral("该单据尚需继续审批。");
inline const QString kApprovalRefused = QStringLiteral("审批未通过。");

struct ApprovalStep {
    int step = 0;  // 1-based place in the flow
    QString user;
    QString opinion;
    bool agreed = false;
    QDateTime when;
};

// Replaces the side's flow for the kind by the approvers in order; an empty
// list removes the flow.
void SetApprovalFlow(const Session& s, const QString& kind, const QStringList& approvers);

class clsJorbExamine {
public:
    void init(const Session& s) { m_s = s; }
    // The user deciding (the session's operator id).
    const QString& operatorId() const { return m_s.operatorId; }

    // The approvers of the side's flow for the kind, in order.
    QStringList approvers(const QString& kind) const;
    // Whether the bill must still pass approval: a flow exists and, for a
    // key, the bill carries bEAFControl and some approver has not agreed.
    // With an empty key: whether a flow exists.
    bool NeedEAFControl(const QString& kind, const QString& key) const;
    // The decisions on the bill so far, oldest first.
    QList<ApprovalStep> steps(const QString& kind, const QString& key) const;
    // The approver whose turn it is; "" when none remains.
    QString nextApprover(const QString& kind, const QString& key) const;
    // Records the operator's decision on the bill. True when the operator
    // agreed and no approver remains; otherwise false with Errnum 1 (not
    // the operator's turn, nothing recorded), 2 (agreed, approval goes on)
    // or 3 (disagreed); 4 (nothing recorded) when the key or opinion holds
    // NUL.
    bool decide(const QString& kind, const QString& key, const QString& opinion, bool agreed);
    // Forgets the decisions on the bill (a changed bill is approved anew).
    void clearLog(const QString& kind, const QString& key);

    int Errnum = 0;
    QString ErrDescript;
    void ClearError()
    {
        Errnum = 0;
        ErrDescript.clear();
    }

private:
    int agreedSteps(const QString& kind, const QString& key) const;
    Session m_s;
};

}  // namespace arap
