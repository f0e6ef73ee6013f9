#pragma once
// The contract viewer: one contract's fields and the settlements recorded
// against it on the login's side, read-only. The settlement list holds the
// last one it opened and shuts it down when it unloads.
#include "platform/session/Session.h"

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QTableWidget;

namespace arap {

class PVisit : public QWidget {
    Q_OBJECT
public:
    explicit PVisit(QWidget* parent = nullptr);

    // The session the contract is read on.
    void Login(const Session& s) { m_s = s; }
    // Only a read-only viewer is offered: false is refused.
    void IsReadOnly(bool readOnly) { m_readOnly = readOnly || m_readOnly; }
    bool readOnly() const { return m_readOnly; }
    // Shows the contract and its settlements; false when there is no
    // login or no such contract (the window then stays hidden).
    bool LoadContract(const QString& contractId);
    void ShutDown();

    QString field(const QString& name) const;
    QTableWidget* settlements() const { return m_rows; }

private:
    std::optional<Session> m_s;
    bool m_readOnly = true;
    QList<QPair<QString, QLabel*>> m_fields;
    QTableWidget* m_rows = nullptr;
};

}  // namespace arap
