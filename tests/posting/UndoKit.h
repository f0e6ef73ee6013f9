#pragma once
// Real processings made by the landed postings on the processing kit's
// account set, to be undone: write-offs, transfers, merges, note
// operations and bad debts; and the state of every table an undo restores,
// versions left out (a quantity held as none reads 0).
#include "ProcessingKit.h"

#include "platform/ledger/PostingRecords.h"

#include <QString>
#include <initializer_list>

namespace arap::test {

// Every row of the tables the statements read, in their order, without the
// row versions; a quantity held as none reads 0 (the open-items writer
// keeps a quantity it was given as 0 where the document held none).
QString TableState(Db& db, std::initializer_list<const char*> statements);

class UndoFixture : public ProcessingFixture {
protected:
    UndoFixture();

    // Every row of the tables a processing or its undo writes, without
    // the row versions.
    QString state() const;

    std::shared_ptr<clsDJ> pick(Side side, const QString& type, const QString& number, const QString& partner,
                                const char* amount, qint64 line = 0) const;

    // A write-off of the receipt's first line against the bills (type,
    // number, amount, invoice line id), a rest split off as an advance;
    // its number.
    struct BillPick {
        QString type, number;
        const char* amount;
        qint64 line = 0;
    };
    QString writeOff(Side side, const QString& receiptType, const GeneratedBill& receipt, const char* amount,
                     const std::vector<BillPick>& bills, const QString& partner = QString(), const char* rest = nullptr);
    // A transfer of the code with the picks of both lists; its number.
    QString transfer(Side side, const QString& code, const std::vector<std::shared_ptr<clsDJ>>& first,
                     const std::vector<std::shared_ptr<clsDJ>>& second, bool advances = false);
    // Merges the customer's whole balance on an other document to C002.
    QString merge(const QString& type, const QString& number, const char* amount);
    // A note of the side with its open amount, and an operation on it.
    void note(Side side, const QString& number, const char* open);
    QString noteOperation(Side side, const QString& code, const QString& number, const char* amount = "0",
                          const char* interest = "0", const char* expense = "0",
                          const std::vector<std::shared_ptr<clsDJ>>& payables = {});
    // A bad-debt occurrence of C001's picks, and a recovery of an unaudited
    // receipt of C001 (one line per kind and amount); each plays the
    // window's change of the reserve.
    QString occurrence(const std::vector<std::shared_ptr<clsDJ>>& picks);
    GeneratedBill recoveryReceipt(const std::vector<std::pair<int, const char*>>& lines);
    QString recovery(const GeneratedBill& receipt);

public:
    // One unit a revaluation or a red-letter offset posts on: a document
    // (with the invoice line), a receipt or payment line, a contract line.
    struct Unit {
        QString type, number;
        const char* amount;
        qint64 line = 0;
        QString guid;
        bool red = false;  // an offset's red side
    };

protected:
    // An exchange difference on one unit as the revaluation posts it (that
    // posting is not built): one local-only "9M" row, receipts on credit,
    // payments on debit, anything else on the side's own column (receivables
    // debit, payables credit), so that the amount is the change of the
    // unit's signed open amount; the open amount raised by it, a contract
    // line's movement -amount. Its number.
    QString exchange(Side side, const QString& partner, const Unit& unit);
    // A red-letter offset as its poster would leave it (not built): a
    // document's row on the side's own column carrying the change of its
    // signed open amount (+ on the red side, - on the blue), a receipt's
    // or payment's row the amount against its own column; the open amounts
    // lowered through the open-amount update (flag 1, rate 0), contract
    // lines by their settled movement. Its number.
    QString redOffset(Side side, const QString& partner, const std::vector<Unit>& units);

    Money reserve() const;
    Money noteOpen(const QString& number) const;
};

}  // namespace arap::test
