#pragma once
// How one document was settled, read from its detail-ledger rows: an
// invoice or other document lists its settlement events by date; a
// receipt or payment lists the processings it took part in and, per
// processing, the documents it settled. Each line carries its amounts and
// the balance left of the document's start amounts after it. Reads only.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/db/SqlValue.h"
#include "platform/session/Session.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace arap {

class Db;

// 1 invoice, 2 other document, 3 receipt or payment.
enum class SettledKind { Invoice = 1, Document = 2, Receipt = 3 };

struct SettlementRequest {
    SettledKind kind = SettledKind::Invoice;
    QString typeCode;
    QString number;
    // The document's partner: what the cash settlements of a receipt are
    // read by.
    QString partner;
    // The document's amounts as the result list gives them (local, the
    // document's currency); a red document's, given positive, take the
    // negative sign its own posting has in the ledger.
    Money amount;
    Money amountF;
};

struct HistoryLine {
    // Invoices and other documents: the date ("yyyy/MM/dd") and, for cash
    // settlements and write-offs, the settling document's number.
    QString date;
    QString settleNumber;
    // Receipts: the partner's name, the type name and number of the
    // document the processing settled.
    QString partnerName;
    QString typeName;
    QString number;
    // The processing's name ("预收款"/"预付款"/"现结" for cash settlements).
    QString style;
    QString currency;
    Money amountF;
    Money balanceF;
    Money amount;
    Money balance;
};

struct SettlementResult {
    QList<HistoryLine> lines;
    // The database's text when a statement was refused; the lines are
    // those built before it.
    std::optional<QString> error;
};

class SettlementHistory {
public:
    explicit SettlementHistory(const Session& session);

    SettlementResult lines(const SettlementRequest& request);

    // The statements a history reads with and the values a request (and
    // one processing number) binds to them: what the plan checks read.
    struct Statement {
        QString name;
        QString sql;
        SqlParams params;
    };
    QList<Statement> statements(const SettlementRequest& request, const QString& cancelNo) const;

private:
    struct Group;
    struct Running;

    static QString ownColumns();
    SqlParams ownParams(const SettlementRequest& r) const;
    static QString firstSql(SettledKind kind);
    SqlParams firstParams(const SettlementRequest& r) const;
    static QString receiptSql();
    SqlParams receiptParams(const SettlementRequest& r) const;
    static QString cashSql();
    static QString processingSql();
    void signStart(const RecordSet& rs, Running& run);
    void documentLines(const SettlementRequest& r, Running& run, QList<HistoryLine>& out);
    void receiptLines(const SettlementRequest& r, Running& run, QList<HistoryLine>& out);
    void cashLines(const SettlementRequest& r, Running& run, QList<HistoryLine>& out);
    void writeOffLines(const SettlementRequest& r, const QList<Group>& groups, Running& run, QList<HistoryLine>& out);
    void processingLines(const SettlementRequest& r, const QString& cancelNo, Running& run, QList<HistoryLine>& out);

    // The amounts of a group whose counter document is a note ("9Q").
    std::pair<Money, Money> noteAmounts(const Group& g) const;
    HistoryLine receiptLine(const Group& g, const QString& style, const QString& typeCode, const QString& number,
                               const Running& run);
    // The receipt or payment whose write-off granted a cash discount.
    QString discountReceipt(const Group& g);
    QString typeName(const QString& code);
    QString partnerName(const QString& code);

    const Session& m_session;
    Db& m_db;
    QString m_flag;
    QHash<QString, QString> m_typeNames;
    QHash<QString, QString> m_partnerNames;
};

}  // namespace arap
