#pragma once
#include <QDate>
// The contract settlement service ("60"): settlements come from the
// contract component; this module shows them, audits a daily one (its own
// detail-ledger rows, one per balance line), cancels that audit through the
// common cancel-audit routine, and imports or removes an opening one
// (period-0 rows at the open amount). Every operation runs in the caller's
// transaction on the session's connection and locates the settlement by
// side and bound number.
#include "platform/docsvc/DocKinds.h"
#include "platform/db/RecordSet.h"
#include "platform/db/RowFeed.h"
#include "platform/docsvc/DocAnswer.h"
#include "platform/session/Session.h"
#include "platform/suite/ListCondition.h"

#include "platform/db/Money.h"
#include "platform/session/Side.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace arap {

inline const QString kBalanceType = familyKind(DocFamily::ContractSettlement).code;
inline const QString kBalanceCarriedOver = QStringLiteral("不能删除上年结转的合同结算单。");

// What an audit or cancel-audit condition names: root "condition" with
// cVouchID, bFirst ("1"/"True": an opening settlement) and, from a card,
// Zorvts (the head's Modifytamp; absent from a batch list, which then
// skips the version test).
struct BalanceRequest {
    QString number;
    bool opening = false;
    std::optional<qint64> version;

    // None when the text is no condition or names no settlement.
    static std::optional<BalanceRequest> fromCondition(const QString& xml);
    QString toCondition() const;
};

// What a settlement names and carries, as its checks read it: from the
// recorder before it is stored, from the tables before its audit.
struct SettlementValues {
    struct Line {
        Money amount_f;
        Money amount;
        QString invCode;
        QString account;
        QString digest;
    };
    QString number;
    QDate date;
    QString partner;
    QString contract;
    QString currency;
    double rate = 1;
    QString department;
    QString person;
    QString digest;
    QString maker;
    bool opening = false;
    QList<Line> lines;

    static SettlementValues fromRows(const RecordSet& head, const RecordSet& lines);
};

// The dates a settlement may carry: from the account set's first day (an
// opening one from 1753; invalid when the year is unknown) to the end of
// the year after it.
struct SettlementDates {
    QDate yearBegin;
    QDate last;
};

// The first refusal of a settlement, naming the field by its caption: a
// text beyond its bytes or holding NUL, an amount beyond the range, a date
// outside its span (an earlier year only for an opening one), a rate that
// is no positive number, or a partner of the side, contract, currency,
// department or person the archives do not hold. "" when none.
QString SettlementRefusal(Db& db, Side side, const SettlementValues& v, const SettlementDates& dates);
// The refusal of a settlement number a request names: NUL, which no
// stored number holds and the database cannot bind; "" otherwise.
QString SettlementNumberRefusal(const QString& number);
// The dates a settlement of the account set may carry, read from its
// periods (the recorder has no login and so no calendar).
SettlementDates SettlementDateSpan(Db& db);

class ContractBalanceBO {
public:
    explicit ContractBalanceBO(Session s);
    const Session& session() const { return m_s; }

    // The side's list view and line view: "AR_BalanceList" / "AR_V_Balance".
    QString listView() const;
    QString lineView() const;

    // Card paging: the number of the first (move 1), previous (2), next (3)
    // or last (4) settlement from `from`; "" when none. Opening paging
    // visits the audited settlements dated before `enable`, daily paging
    // those on or after it, wholly open, without a voucher, not opening.
    QString neighbour(const QString& from, int move, bool opening, const QDate& enable) const;

    // Whether the operator may read the settlement of the head row.
    bool mayRead(const RecordSet& head) const;

    // The head row (CM_Balance) and the lines (CM_Balances with their open
    // amounts iRAmount, iRAmount_f) of the side's settlement; empty when
    // there is none or the user may not read its partner or department.
    RecordSet headRows(const QString& number) const;
    RecordSet bodyRows(const QString& number) const;

    // Audit of a daily settlement: refused (empty reason) when gone, stale,
    // audited or opening; refused with the option's text when its posting
    // date lies outside the year or in a closed month. Writes one own row
    // per line, sets the auditor and audit date and raises the version.
    // reply is "" (a voucher may be made) or "FALSE".
    DocAnswer audit(const BalanceRequest& r, QString& reply);
    // Cancel audit of a daily settlement (also refused when a movement
    // names one of its lines); for an opening one the removal: refused for
    // a settlement carried over from an earlier year, otherwise its
    // period-0 rows are deleted and the auditor cleared.
    DocAnswer cancelAudit(const BalanceRequest& r);
    // The opening import: period-0 own rows at each line's open amount,
    // dated on the settlement's date, auditor set. Refused (empty reason)
    // when gone, already imported or not an opening settlement; refused
    // with the opening text once a month is closed.
    DocAnswer importOpening(const QString& number);

    // The public-service form of the three: a condition text in, the
    // reply or the reason in message.
    bool Audit(const QString& condition, QString& message);
    bool CancelAudit(const QString& condition, QString& message);
    bool ImportOpening(const QString& condition, QString& message);

    // The side's settlements under the list condition (Order elements
    // sort, else the number), limited by the rights condition given (the
    // public service's own text, empty: none).
    RecordSet list(const ListCondition& condition, const QString& rightsSql = QString()) const;
    // The same rows read on demand, with their totals.
    RowFeed listFeed(const ListCondition& condition, const QString& rightsSql = QString()) const;

private:
    RecordSet locate(const QString& number) const;
    // The refusal of a write to the settlement: the read right first (its
    // refusal names nothing), then the write right, then its values.
    QString writeRefusal(const RecordSet& head, const RecordSet& lines) const;
    bool updateHead(const QString& sets, const SqlParams& values, const QString& number, qint64 version,
                    bool audited) const;

    DocAnswer ownWrite(const std::function<DocAnswer()>& operation) const;

    Session m_s;
};

}  // namespace arap
