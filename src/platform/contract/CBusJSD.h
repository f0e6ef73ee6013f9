#pragma once
// The contract settlement component as the settlement card uses it: a
// settlement's head and body rowsets (the card's read-only data) and the
// display and print templates of the side's card ("AR60" / "AP60").
#include "platform/db/RecordSet.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

inline const QString kContractLineMissing = QStringLiteral("合同结算单行不存在。");
inline const QString kContractRowsBad = QStringLiteral("合同结算行数据无效。");

class CBusJSD {
public:
    // The session whose connection and side the settlements are read on.
    void ConfigA(const Session& s) { m_s = s; }
    bool isConfigured() const { return m_s.has_value() && m_s->db; }

    // The card number of the side's settlement card.
    QString cardNum() const;
    static QStringList headFields();
    static QStringList bodyFields();

    // The head (one row) and body (one row per balance line, with its open
    // amounts) of the settlement; the number "0" gives both empty. False
    // with the reason when the component is not configured or no
    // settlement of the side has that number.
    bool GetBalanceData(const QString& number, QDomDocument& head, QDomDocument& body, QString& errText) const;
    // The layout of the side's display or print template (empty for 0).
    RecordSet GetTemplateData(int vtId) const;
    RecordSet GetTemplatePrnData(int vtId) const;

    // Records (add) or removes (undo) the movements a processing makes on
    // contract lines of the side, inside the caller's transaction on the
    // session's connection. Posting form: <root> with one <row> per line
    // and its movement (the settled amount in the line's own sign). Undo
    // form: one <row cProcStyle= cCancelNo=>; every movement of that
    // processing goes, none is fine. False with the reason, nothing
    // written, when a line is unknown (kContractLineMissing), an open
    // amount would leave 0 .. the line's amount (kBillHxShort) or the
    // rows cannot be read (kContractRowsBad).
    bool SetBalanceDetails(const QString& xml, bool add, QString& errText) const;

    // The opening settlements of the side (the system id) an import takes
    // up: dated before `before`, not yet imported, with a line still open;
    // one row each (cVouchID) by number.
    RecordSet ImportBalance(const QDate& before, const QString& sysId) const;

private:
    const Session& session() const;

    std::optional<Session> m_s;
};

}  // namespace arap
