#pragma once
// The rules of purchase and outsourcing invoices over the common row
// layer. Both families keep the same columns in their own tables
// (PurBillVouch(s), OM_PurBillVouch(s)); a Family names the pair from a
// fixed list. The tables store the type code in cPBVBillType, the rowsets
// carry the type's name there. PurBillBO runs these rules; nothing else
// should call them.
#include "platform/docsvc/DocAnswer.h"
#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/RowColumns.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap::purbill {

enum class Family { Purchase, Outsourcing };

const Columns& headColumns();
const Columns& lineColumns();
QStringList headFields();
QStringList bodyFields();
HeadTable headTable(Family f);
LineTable lineTable(Family f);

// The kinds of invoice: type code, type name, kind word, family.
struct Kind {
    QString type;
    QString name;
    QString word;
    Family family;
};
// The kind of a type code or a type name ("其他票据" reads as "06");
// none for any other text.
std::optional<Kind> kindOfType(const QString& typeOrName);
// The types a kind word covers ("appurp": "02", "04"-"06"); empty for an
// unknown word.
QStringList typesOfWord(const QString& word);
// Whether the kind's line cost is kept without tax.
bool costWithoutTax(const QString& word);
// The tax rates the kind offers, the default first.
QStringList taxRateChoices(const QString& word);
// The tax rates the card's list offers: the special and the ordinary
// purchase kinds their own, every other kind "7".
QStringList cardTaxRateChoices(const QString& word);
// The service kind numbers: 4 purchase, 6 outsourcing.
std::optional<Family> familyOfKind(int kind);

inline const QString kSourcePayable = QStringLiteral("应付");
inline const QString kOrdinaryPurchase = QStringLiteral("普通采购");
inline const QString kNoLines = QStringLiteral("表体必须至少录入一行存货，请检查！");
inline const QString kBlueNegative = QStringLiteral("蓝字发票金额不能为负数！");
inline const QString kRedPositive = QStringLiteral("红字发票金额不能为正数！");
inline const QString kDuplicateNumber = QStringLiteral("单据编号重复");

// A new card: the login date, the maker, the local currency at rate 1, the
// type name, source, business type, colour and the first tax rate of the
// kind.
RowValues blankHead(const Session& s, const Kind& k, bool blue);
// The line's amounts from its quantity, cost and tax rate: foreign money,
// tax and sum (money + tax = sum), then the local ones at the head's rate.
void deriveLine(const Session& s, const RowValues& head, RowValues& line, bool costHasTax);
// The first reason the invoice may not be saved, "" when it may; lines and
// the head's rate are left as they will be stored.
QString checkInvoice(const Session& s, DocRows& d, bool blue, bool costHasTax);

// A stored invoice as a key or a number located it.
struct Located {
    RecordSet row;
    RecordSet lines;  // set when the head came from the save's inserts; else the audit reads them
    qint64 id = 0;
    QString type;
    QString number;
    qint64 version = 0;
    QString verifier;
    QString vendor;
    QString department;
    bool opening = false;
    // The connection's work mark right after the save that inserted it
    // (Db::workMark); none for an invoice read from the database.
    std::optional<qint64> savedMark;
};
// The head row a search or an insert gave (its first row); none when empty.
std::optional<Located> locatedOf(const RecordSet& head);
std::optional<Located> locateById(const Session& s, Family f, qint64 id);
std::optional<Located> locateByNumber(const Session& s, Family f, const QString& type, const QString& number);

// The own posting of an invoice: one credit row per line, amounts as
// stored, "F" on red invoices.
clsBill OwnBillOfPurchaseInvoice(const Session& s, const RecordSet& head, const RecordSet& lines, int period,
                                 const QDate& regDate);
// Audits the located invoice. An opening one posts its open amount in
// period 0 on its own date, refused once a month is closed.
// An invoice settled on the spot (the condition's cCancelNo or the stored
// bpayment) is refused.
DocAnswer auditInvoice(const Session& s, Family f, const Located& loc, bool cashSettled, QString& reply);
// Audits the daily invoice a save just inserted from what the save holds
// (its row and lines), while it is still stored so (markSavedAudited;
// `untouched` when nothing ran since the save in its transaction); nullopt
// when it is not or the audit would refuse it: audit it as stored then.
std::optional<DocAnswer> auditSaved(const Session& s, Family f, const Located& saved, bool untouched, QString& reply);
// Audits located invoices (none an opening one) as a set in the caller's
// transaction, their lines read by one statement: each keeps
// auditInvoice's refusals and is passed over untouched. The keys audited.
QList<qint64> auditInvoiceSet(const Session& s, Family f, const QList<Located>& invoices, const QSet<qint64>& cashSettled);
DocAnswer cancelAuditInvoice(const Session& s, Family f, const Located& loc);
// Cancels the audit of an opening invoice by its type and number; the
// invoice may be gone already (deleted before), its rows are removed all
// the same.
DocAnswer cancelOpeningAudit(const Session& s, Family f, const QString& type, const QString& number,
                             const std::optional<Located>& loc);

}  // namespace arap::purbill
