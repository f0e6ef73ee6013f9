#pragma once
// The summary text of a voucher line and its code-remark values: the
// summary items chosen for a voucher-making type, the summary made of them
// for an entry, and the code-remark columns of a line's account. Assembly
// reads the selected items once per request, the code-remark setup once
// per run, and asks names, archive values and source documents through one
// DigestReads per run, so a batch reads each of them once.
#include "platform/db/RecordSet.h"
#include "platform/db/SqlValue.h"
#include "platform/gl/CodeRemarks.h"
#include "vouchers/VoucherRecords.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace arap {

struct Session;

// The code-remark fields in use and the remark items of every account, in
// their order (gl_coderemarkitem by i_id), read once per assembly.
struct CodeRemarkSetup {
    std::vector<CodeRemarkField> fields;
    QHash<QString, QStringList> itemsByAccount;
};

// Reads the setup; a failing read leaves it empty.
CodeRemarkSetup ReadCodeRemarkSetup(const Session& s);

class EntryLookups;

// What the summary and the code-remark values read besides the entry:
// archive names and properties, document-type names, the heads and lines
// of the source documents, each read once per run through the run's
// EntryLookups. Reads answer "" for what is missing and never raise.
class DigestReads {
public:
    explicit DigestReads(EntryLookups& lookups);

    // Partner names: mode 0 the full name, 2 the short name.
    QString customerName(const QString& code, int mode);
    QString vendorName(const QString& code, int mode);
    QString departmentName(const QString& code);
    QString itemName(const QString& itemClass, const QString& itemCode);
    // A property of a customer or vendor ("cCCCode", "cVCCode", "cDCCode").
    QString customerProperty(const QString& code, const QString& field);
    QString vendorProperty(const QString& code, const QString& field);
    // The name of a document type on this side ("9E" on receivables).
    // By this side's letter, else by `otherLetter` (R or P) when given.
    QString vouchTypeName(const QString& code, const QString& otherLetter = QString());
    // The inventory's class; the category of a project item of a class.
    QString inventoryClass(const QString& invCode);
    QString itemCategory(const QString& itemClass, const QString& itemCode);

    // A column of the first row of a source document (a column the table
    // lacks reads as ""): the sales and purchase invoice heads by type and
    // number, their lines by id, the other documents by type and number,
    // the receipts and payments by type, number and side.
    QString saleHead(const QString& type, const QString& number, const QString& column);
    QString saleLine(qint64 id, const QString& column);
    QString purchaseHead(const QString& type, const QString& number, const QString& column);
    QString purchaseLine(qint64 id, const QString& column);
    QString otherHead(const QString& type, const QString& number, const QString& column);
    QString closeHead(const QString& type, const QString& number, const QString& flag, const QString& column);
    // The contract columns of a settlement of this side (first line).
    RecordSet contractRow(const QString& number);

    const Session& session() const;

private:
    // The rows of a statement, read once per run for each text and values.
    RecordSet rows(const QString& sql, const SqlParams& params);
    QString first(const QString& sql, const SqlParams& params, const QString& column);
    // Whether the items table of the class exists (asked once).
    bool hasItemTable(const QString& table);

    // A column of the first row as first() gives it, the read failing
    // giving "" (false).
    bool firstRead(const QString& sql, const SqlParams& params, const QString& column, QString& value);
    // Names asked for nearly every entry, kept by their codes once read (a
    // failed read is not kept).
    QString partnerName(bool vendor, const QString& code, int mode);

    EntryLookups& m_lookups;
    QHash<QString, bool> m_tables;
    QHash<QString, QString> m_typeNames, m_customerNames[2], m_vendorNames[2];
};

// The summary items selected for the voucher-making type, column cId in
// their order; empty for a type without summary settings or when the read
// fails.
RecordSet GetDigSet(const Session& s, const QString& procSign);
// The summary of the entry made of the selected items, joined by "_" and
// cut to 60 bytes without splitting a character; the name of the entry's
// business code when nothing contributes.
QString MakeDigest(const clsFL& entry, const RecordSet& items, DigestReads& reads);
// Fills the code-remark columns (column -> value) of a new work-table row
// of the entry, for the remark items of its account (entry.cCode).
void FillRemark(const clsFL& row, QHash<QString, QVariant>& remarks, const CodeRemarkSetup& setup,
                DigestReads& reads);

// One summary item of a voucher-making type as the settings show it.
struct DigestItem {
    QString caption;  // cItem
    bool selected = false;
};
// The items the side offers for the summary-settings number, in their
// stored order. Raises the database's error.
std::vector<DigestItem> ReadDigestItems(const Session& s, int zdType);
// Stores the order shown (positions 1, 2, 3 ...) and the marks of the
// items, all or none. Raises the database's error.
void SaveDigestItems(const Session& s, int zdType, const std::vector<DigestItem>& items);

}  // namespace arap
