#pragma once
// The numbering rules of the document types (arap_NumberRule) and what a
// document service keeps of each type while it lives. Drawing numbers is
// the document layer's (platform/docsvc/DocNumbering.h).
#include "platform/db/RecordSet.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace arap {

class Db;

struct NumberRule {
    QString type;
    QString name;
    bool manual = false;  // "允许手工修改": a typed number may stay
    bool retake = false;  // "重号自动重取": a duplicate is replaced by a fresh number
    QString prefix;
    int serialLen = 8;

    // Whether the card lets the number be typed (either flag).
    bool allowsTyping() const { return manual || retake; }
    QString format(qint64 serial) const;
};

// The rule of the type; a type without a row numbers automatically.
NumberRule readNumberRule(Db& db, const QString& type);

// What a document service reads once of each document type and keeps
// while it lives: the numbering rule and the type's class
// (Ap_VouchType.cTypeClass). Only the rule and type editors change them;
// a new service (a new card window) reads them afresh, and a card starting
// a new document forgets the rules it kept. Beside them, the document the
// service's last save inserted.
class DocTypeMemo {
public:
    const NumberRule& rule(Db& db, const QString& type);
    QString typeClass(Db& db, const QString& type);
    void forgetRules() { m_rules.clear(); }

    // The document the service's last save inserted, as its inserts gave
    // it back: an audit right after it (by the service, or by an entry
    // given the service's session) reads nothing again. Taken once; every
    // write of the audit still guards the version.
    struct Inserted {
        int table = -1;  // the head table (DocTable)
        qint64 id = 0;
        RecordSet head, lines;
    };
    void keepInserted(Inserted doc) { m_inserted = std::move(doc); }
    std::optional<Inserted> takeInserted() { return std::exchange(m_inserted, std::nullopt); }

private:
    QHash<QString, NumberRule> m_rules;
    QHash<QString, QString> m_typeClasses;
    std::optional<Inserted> m_inserted;
};

// Every rule, by type code.
QList<NumberRule> readNumberRules(Db& db);

}  // namespace arap
