#pragma once
// A fresh account database, a session on it, and small builders of the
// posting records the ledger writers take.
#include "platform/db/Db.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/session/Session.h"
#include "support/TestDatabase.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// QString in failure messages.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os);
QT_END_NAMESPACE

namespace arap::test {

Money amountOf(const char* text);

// A bill of the side with every field filled: a transfer row ("9I") of a
// receivables document R0 0000000001 in dollars, counter document a receipt.
clsBill fullBill(Side side);
// A line with every field filled.
std::shared_ptr<clsBillInv> fullLine();
// A ledger-row image with every field filled.
ClsDetail fullDetail();

class LedgerFixture : public ::testing::Test {
protected:
    LedgerFixture();

    // A session of the side with three quantity decimals.
    Session session(Side side = Side::AR) const;
    // The rows of the ledger in the order they were stored.
    RecordSet rows() const;
    int rowCount() const;
    // A stored value as text: "<null>" for Null, amounts with four decimals.
    static QString cell(const RecordSet& rs, int row, const QString& column);

    // Runs the writes in a transaction of their own and commits it.
    template <typename F>
    void committed(F&& write)
    {
        Transaction t(*conn);
        write();
        t.commit();
    }

    TestDatabase account{SchemaKind::Account};
    std::shared_ptr<Db> conn;
};

}  // namespace arap::test
