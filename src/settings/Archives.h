#pragma once
// The archives an accountant keeps beside the documents (departments,
// persons, customers, vendors and their classes, districts, inventories and
// their classes, settlement styles, payment conditions, user-defined items,
// currencies with their rates, accounts) and the one editor engine behind
// all of them: add, change and delete with unique codes, codes that follow
// the account set's coding scheme, grade and leaf flags kept in step, and a
// refusal to delete a code that a document, a ledger row or another archive
// still names.
//
//   const ArchiveDef* def = FindArchive("Customer.clsCustomer");
//   ArchiveStore store(db, *def);
//   QString refusal = store.add({{"cCusCode", "0001"}, {"cCusName", "..."}, ...});
//
// Values travel as text, as the editor's fields hold them; the store
// converts and checks them. Table and column names come from the catalogue
// only.
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

class Db;

// The levels of a coding scheme: one digit per level, the length of that
// level's part of the code ("4222": 4-2-2-2). An empty scheme takes any
// code as a first-level one.
class CodingScheme {
public:
    CodingScheme() = default;
    // Digits 1-9 only; anything else gives the empty scheme.
    static CodingScheme fromDigits(const QString& digits);

    bool isEmpty() const { return m_ends.isEmpty(); }
    int levels() const { return int(m_ends.size()); }
    // The grade of a code (1 = top); 0 when its length fits no level.
    int gradeOf(const QString& code) const;
    // The code one grade up; empty at the top or for a code that fits no level.
    QString parentOf(const QString& code) const;
    // "2-2-2".
    QString text() const;
    // Total length of the codes of a grade (1-based).
    int lengthOf(int grade) const;

private:
    QList<int> m_ends;  // cumulative lengths
};

enum class FieldKind { Text, Integer, Number, Money, Flag, Date, Reference, Choice };

struct ArchiveField {
    QString column;
    QString caption;
    FieldKind kind = FieldKind::Text;
    // Reference: the key of the archive referred to (its leaf codes only
    // when it keeps grades). Choice: the values offered.
    QString reference;
    QStringList choices;
    bool required = false;
    // Shown as a column of the editor's list.
    bool inList = false;
    // A second column that always takes the same value.
    QString copyTo;
    // Number: where its decimals come from, a column of the same record (a
    // currency's "idec") or an 'AA' option of AccInformation (prices:
    // "iStrsPriDecDgt"); empty: as entered.
    QString decimalsFrom;
};

// A statement telling whether a code is in use: one '?' for the code. The
// table named must exist for the statement to run (later work adds some).
struct ArchiveUsage {
    QString what;   // shown in the refusal: "应收单", "客户档案", ...
    QString table;  // the table the statement reads
    QString sql;
};

struct ArchiveDef {
    QString key;        // "Customer"
    QString component;  // the name the commands open it by: "Customer.clsCustomer"
    QString caption;    // "客户档案"
    QString table;
    QString codeColumn;
    QString nameColumn;
    QString codeCaption;
    QString nameCaption;
    // A second key column chosen before the code (user-defined items: the
    // class); empty when the code alone is the key.
    QString groupColumn;
    QString groupCaption;
    QStringList groups;
    // Grade and leaf columns, and the 'AA' row of AccInformation holding
    // the coding scheme; empty for archives without levels.
    QString gradeColumn;
    QString endColumn;
    QString scheme;
    int codeMaxLength = 20;
    // An identity number column the store fills (max + 1) on insert.
    QString serialColumn;
    QList<ArchiveField> fields;  // besides code and name
    QList<ArchiveUsage> usages;
    // Currencies: the rates of the year are kept with the currency.
    bool hasRates = false;

    bool graded() const { return !endColumn.isEmpty(); }
    const ArchiveField* field(const QString& column) const;
};

// Every archive, in the order of the settings menu.
const QList<ArchiveDef>& ArchiveCatalog();
// By key ("Customer") or component name ("Customer.clsCustomer"), any case.
const ArchiveDef* FindArchive(const QString& keyOrComponent);

// Column -> text.
using ArchiveValues = QMap<QString, QString>;

// One exchange rate of a currency: kind 1 daily (date "yyyy-MM-dd"), 2 the
// period's rate, 3 the period-end adjustment rate (date = the period "1".."12").
struct ExchRate {
    int type = 2;
    QString date;
    double rate = 0;
};

class ArchiveStore {
public:
    ArchiveStore(Db& db, const ArchiveDef& def);

    const ArchiveDef& def() const { return m_def; }
    Db& database() const { return m_db; }
    // The account set's scheme of this archive (empty without one).
    CodingScheme scheme() const;

    // Every record of the group (ignored without a group column), ordered
    // by code; each holds every field of the def plus grade and leaf flag.
    QList<ArchiveValues> list(const QString& group = QString()) const;
    std::optional<ArchiveValues> find(const QString& code, const QString& group = QString()) const;

    // Each returns the refusal, or an empty text when the change is saved.
    QString add(const ArchiveValues& values);
    QString change(const ArchiveValues& values);
    QString remove(const QString& code, const QString& group = QString());

    // What uses the code ("应收单"), or empty when nothing does.
    QString usedBy(const QString& code) const;
    bool hasChildren(const QString& code) const;

    // The codes and names an editor offers for a reference field: leaf
    // codes of a graded archive, every code otherwise.
    QList<QPair<QString, QString>> referenceChoices(const QString& column) const;

    // Currencies.
    QList<ExchRate> rates(const QString& currency) const;
    // Replaces the currency's rates of the kinds given by the list (a rate
    // of 0 is no rate).
    QString saveRates(const QString& currency, const QList<int>& kinds, const QList<ExchRate>& rates);

private:
    QString check(const ArchiveValues& values, bool adding, QMap<QString, QVariant>* out) const;
    QString checkReference(const ArchiveField& f, const QString& code) const;
    bool exists(const QString& code, const QString& group) const;
    void setLeaf(const QString& code, bool leaf);

    Db& m_db;
    const ArchiveDef& m_def;
};

}  // namespace arap
