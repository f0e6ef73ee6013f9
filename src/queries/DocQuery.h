#pragma once
// The document query: the three kinds of query (invoices, other documents,
// receipts and payments), the condition a condition window hands to the
// result list, and the statement the list reads its rows with.
//
// A condition is no SQL text: it is an ordered list of terms, each a fixed
// fragment written in this folder with the values bound to its "?"
// placeholders, so nothing typed ever becomes part of a statement.
#include "platform/db/Money.h"
#include "platform/db/RowFeed.h"
#include "platform/db/SqlValue.h"
#include "platform/session/Side.h"

#include <QList>
#include <QString>
#include <optional>

namespace arap {

class Db;

struct QueryTerm {
    QString sql;
    SqlParams params;
};

class QueryCondition {
public:
    void add(QString sql, SqlParams params = {}) { m_terms.append({std::move(sql), std::move(params)}); }
    // A term of the grouped receipt query tested on the document's sums.
    void addHaving(QString sql, SqlParams params = {}) { m_having.append({std::move(sql), std::move(params)}); }
    const QList<QueryTerm>& terms() const { return m_terms; }
    const QList<QueryTerm>& having() const { return m_having; }
    bool isEmpty() const { return m_terms.isEmpty() && m_having.isEmpty(); }
    // The terms joined by AND ("" when none) and their values in order.
    static QString joined(const QList<QueryTerm>& terms, SqlParams& params);

private:
    QList<QueryTerm> m_terms;
    QList<QueryTerm> m_having;
};

// DisplayType "FP", "DJ", "JSD"; indxfrm 0, 1, 2.
enum class QueryKind { Invoices = 0, Documents = 1, Receipts = 2 };

std::optional<QueryKind> queryKindOfDisplay(const QString& displayType);
QString displayTypeOf(QueryKind kind);

// What a query kind is on one side: the layout key (also the view of the
// invoices and documents), the help context, the key of its button rights
// and the claim code its condition window takes (after the system id).
struct QueryKindInfo {
    QString layoutKey;
    qint64 helpId = 0;
    QString rightsKey;
    QString claimCode;
};
QueryKindInfo queryKindInfo(QueryKind kind, Side side);
// The claim codes of the three queries: a condition window releases them
// all before it claims its own.
QStringList queryClaimCodes();

// The statement of one load of the result list.
struct DocQueryStatement {
    // "SELECT … FROM … WHERE …" without its order.
    QString select;
    // The layout's order text and the columns that make it total; empty
    // when the layout has no order text (the statement is then read whole,
    // in no order).
    QString order;
    SqlParams params;
    // The columns apart from "FROM …" (views only): the totals read only
    // the summed columns.
    QString columns;
    QString from;

    // The statement as it runs whole.
    QString text() const;
    // The rows read a window at a time (a non-empty order only).
    RowFeed feed(Db& db) const;
};

// The grouped statement of receipts and payments of the side without any
// condition: one row per document, amounts summed over its lines with the
// sign of the side ("48" positive on AR, "49" on AP, all others negative),
// joined to the first line of its general-ledger voucher.
QString receiptQuerySelect(Side side);
QString receiptQueryGroupBy(Side side);

// The statement for a kind, side, the layout's select list and order
// text, and the condition. Throws Error for a select list that is no
// list of plain column names.
DocQueryStatement composeDocQuery(QueryKind kind, Side side, const QString& selectList, const QString& orderText,
                                  const QueryCondition& condition);

// Terms the condition windows share. A code prefix found as typed ('%'
// and '_' are no wildcards): the code and every code that begins with it.
void addCodePrefix(QueryCondition& q, const QString& column, const QString& prefix);
// The audit boxes and the auditor list: only unaudited, only audited (by
// the auditor when one is chosen), or both with an auditor (unaudited or
// audited by them). An empty auditor counts as unaudited.
void addAuditTerms(QueryCondition& q, const QString& column, bool audited, bool unaudited, const QString& auditor);

// "记-0007": a voucher sign and number as the views write them.
QString voucherNumberText(const QString& sign, int number);
// SQL of a number column left-padded with zeros to four digits.
QString paddedNumberSql(const QString& column);

// The general-ledger voucher of a list row ("凭证"): the cPZNum of the row
// split at its first "-" and its voucher date. The four keys of the
// voucher's first line found, none when the row names no voucher (no
// date, no "-") or the ledger no longer holds it.
struct GlVoucherKeys {
    QString coutsysname;
    int period = 0;
    QString coutsign;
    QString coutno_id;
};
// Whether the row's cPZNum and date name a voucher at all.
bool splitVoucherNumber(const QString& pzNum, QString& sign, int& number);
std::optional<GlVoucherKeys> findListedVoucher(Db& db, const QString& voucherDate, const QString& sign, int number);

// The opening amounts of a document entered as an opening balance: the
// sums of its ledger rows of period 0 (local, foreign). None when it has
// none; one sum without value counts as 0.
struct OpeningSums {
    Money amount;
    Money amountF;
};
std::optional<OpeningSums> openingSums(Db& db, const QString& sysId, const QString& typeCode, const QString& number);

}  // namespace arap
