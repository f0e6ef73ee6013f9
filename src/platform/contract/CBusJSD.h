#pragma once
// The contract settlement component as the settlement card uses it: a
// settlement's head and body rowsets (the card's read-only data) and the
// display and print templates of the side's card ("AR60" / "AP60").
#include "platform/db/RecordSet.h"
#include "platform/session/Session.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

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

private:
    const Session& session() const;

    std::optional<Session> m_s;
};

}  // namespace arap
