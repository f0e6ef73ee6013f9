#pragma once
// The numbering rules of the document types (arap_NumberRule) and what a
// document service keeps of each type while it lives. Drawing numbers is
// the document layer's (platform/docsvc/DocNumbering.h).
#include <QHash>
#include <QList>
#include <QString>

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
// a new document forgets the rules it kept.
class DocTypeMemo {
public:
    const NumberRule& rule(Db& db, const QString& type);
    QString typeClass(Db& db, const QString& type);
    void forgetRules() { m_rules.clear(); }

private:
    QHash<QString, NumberRule> m_rules;
    QHash<QString, QString> m_typeClasses;
};

// Every rule, by type code.
QList<NumberRule> readNumberRules(Db& db);

}  // namespace arap
