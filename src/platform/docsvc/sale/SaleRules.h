#pragma once
// The rules of sales invoices (SaleBillVouch and its lines SaleBillVouchs)
// over the common row layer: their columns, the kinds of invoice, the line
// arithmetic and the fields a head check derives, the checks before a
// save, and what an audit writes. SaleBillBO is the service that runs
// them; nothing else should call them.
#include "platform/docsvc/DocFields.h"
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

namespace arap::salebill {

// ---- columns and kinds (SaleColumns.cpp)

const Columns& headColumns();
const Columns& lineColumns();
QStringList headFields();
QStringList bodyFields();

inline const HeadTable kHead{DocTable::SaleHead, QStringLiteral("SBVID"), QStringLiteral("Zorvts"),
                             QStringLiteral("cVerifier")};
LineTable lineTable();

// An invoice kind as the cards hand it to the service: its type and
// colour. False for a value that is no kind.
bool kindOf(int voucherType, QString& type, bool& blue);
// The card number of the type ("07", "13", "14", "15"); "" for others.
QString cardNumberOf(const QString& type);
inline const QString kOrdinarySale = QStringLiteral("普通销售");

// ---- fields (SaleFields.cpp)

// A new card of the kind: the login date, the maker, the local currency at
// rate 1, the type, the colour and the business type.
RowValues blankHead(const Session& s, const QString& type, bool blue);
// The head of a copy: number, key, version, auditor, reviewer and
// invalidation cleared, the maker the operator; the lines lose their keys
// and their settled and voucher columns.
void clearForCopy(const Session& s, DocRows& d);
// A head field and what it derives (customer names, department, person,
// payment condition and due date; currency rate; lines' local amounts);
// "" when accepted, else the refusal (the rows are then unchanged).
QString applyHeadField(const Session& s, DocRows& d, const QString& key);
// A line cell and what it derives: quantity, prices, tax rate and the
// foreign amounts, then the local amounts by the head's rate.
QString applyLineField(const Session& s, const RowValues& head, RowValues& line, const QString& key);
// The line's local amounts (and local unit price) from its foreign ones at
// the head's currency and rate.
void deriveLocal(const Session& s, const RowValues& head, RowValues& line);

// ---- checks (SaleFields.cpp)

inline const QString kDuplicateNumber = QStringLiteral("单据编号重复");
inline const QString kNoLines = QStringLiteral("表体必须至少录入一行存货，请检查！");
inline const QString kBlueNegative = QStringLiteral("蓝字发票金额不能为负数！");
inline const QString kRedPositive = QStringLiteral("红字发票金额不能为正数！");

// The first reason the invoice may not be saved, "" when it may; the head's
// rate and the lines' local amounts are set as they will be stored.
QString checkInvoice(const Session& s, DocRows& d, bool blue);

// ---- audit (SaleAudit.cpp)

// A stored invoice as a condition or a head located it.
struct Located {
    RecordSet row;
    RecordSet lines;  // read with the head when the head came from a save; else read by the audit
    qint64 id = 0;
    QString type;
    QString number;
    qint64 version = 0;
    QString verifier;
    QString customer;
    QString department;
    // The connection's work mark right after the save that inserted it
    // (Db::workMark); none for an invoice read from the database.
    std::optional<qint64> savedMark;
};
// The head row a search or an insert gave (its first row); none when empty.
std::optional<Located> locatedOf(const RecordSet& head);
std::optional<Located> locateById(const Session& s, qint64 id);
std::optional<Located> locateByNumber(const Session& s, const QString& type, const QString& number);

// The own posting of an invoice: one row per line on the debit side,
// amounts as stored, "F" on return invoices.
clsBill OwnBillOfSalesInvoice(const Session& s, const RecordSet& head, const RecordSet& lines, int period,
                              const QDate& regDate);
// Audits the located invoice; the reply carries the posting's code and
// number for voucher making.
DocAnswer auditInvoice(const Session& s, const Located& loc, bool cashSettled, QString& reply);
// Audits the invoice a save just inserted from what the save holds (its row
// and lines), while it is still stored so (markSavedAudited; `untouched`
// when nothing ran since the save in its transaction); nullopt when it is
// not or the audit would refuse it: audit it as stored then.
std::optional<DocAnswer> auditSaved(const Session& s, const Located& saved, bool untouched, QString& reply);
// Audits located invoices as a set in the caller's transaction, their
// lines read by one statement: each keeps auditInvoice's refusals and is
// passed over untouched. The keys (SBVID) audited.
QList<qint64> auditInvoiceSet(const Session& s, const QList<Located>& invoices, const QSet<qint64>& cashSettled);
DocAnswer cancelAuditInvoice(const Session& s, const Located& loc);
// Signs a located opening invoice: refused while a month is closed; rows
// of period 0 on its date, each line posting what is open of it.
DocAnswer auditOpeningInvoice(const Session& s, const Located& loc, QString& reply);

}  // namespace arap::salebill
