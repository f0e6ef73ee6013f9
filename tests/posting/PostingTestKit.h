#pragma once
// A fresh account database, a session of either side on it with messages
// going to a scripted sink, and builders of the documents the posting
// engine settles.
#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "support/ScriptedSink.h"
#include "support/TestDatabase.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

namespace arap::test {

Money m(const char* text);

// One invoice line: totals and what is settled of them, local and foreign.
struct LineSpec {
    const char* total;
    const char* totalF;
    const char* settled = "0";
    const char* settledF = "0";
};

enum class InvoiceKind { Sales, Purchase, Outsourcing };

class PostingFixture : public ::testing::Test {
protected:
    PostingFixture();

    Session session(Side side = Side::AR) const;

    // An other document (cLink = type + number); returns its Auto_ID.
    qint64 otherDoc(const QString& type, const QString& number, Side side, bool debit, const char* amount,
                    const char* open, double quantity = 0, const char* amountF = nullptr, const char* openF = nullptr);
    // A receipt or payment with one line per (kind, amount, open) triple;
    // returns the line ids in order.
    struct CloseLine { int kind; const char* amount; const char* open; };
    std::vector<qint64> closeBill(const QString& type, const QString& number, Side side,
                                  const std::vector<CloseLine>& lines);
    // An invoice with its lines; returns the line ids in order.
    std::vector<qint64> invoice(InvoiceKind kind, const QString& type, const QString& number,
                                const std::vector<LineSpec>& lines, bool red = false,
                                const QString& currency = QStringLiteral("人民币"), const QString& payCode = QString());
    void currency(const QString& name, bool multiply);

    // Settled local and foreign of an invoice's lines, in line order, as
    // "local/foreign" texts.
    QStringList settledOf(InvoiceKind kind, const QString& type, const QString& number) const;
    qint64 versionOf(const QString& table, const QString& keyColumn, qint64 key) const;
    // Every row of the document tables as text, to compare before/after.
    QString snapshot() const;

    TestDatabase account{SchemaKind::Account};
    std::shared_ptr<Db> conn;
    std::shared_ptr<ScriptedSink> sink = std::make_shared<ScriptedSink>();
};

const char* linesTable(InvoiceKind kind);
const char* headTable(InvoiceKind kind);

}  // namespace arap::test
