#pragma once
// An account set filled to the size of a real company's receivables: N
// documents of the AR side (two fifths sales invoices of one line, one
// fifth other documents of one line, two fifths receipts of one line),
// nine in ten audited with their own ledger row, spread over customers
// of about fifty documents each and over the twelve months. Written as
// sets (INSERT … SELECT over a row counter) in one transaction, the
// columns the services fill; the benchmark of the lists and partner
// figures and the query-plan test read it.
#include <QString>

namespace arap {
class Db;
}

namespace arap::bench {

struct ScaleSet {
    int documents = 0;
    int customers = 0;
    int year = 2024;
    // The codes of customer i (0-based) and of the documents of a kind.
    static QString customer(int i);
    static QString vendor(int i);
};

// How many documents of each kind over how many customers, and whether
// every one is audited (else nine in ten).
struct ScaleMix {
    int customers = 1;
    int invoices = 0;
    int others = 0;
    int receipts = 0;
    bool allAudited = false;
    // The usual set of size documents: customers of about fifty each.
    static ScaleMix ofSize(int size);
};

// Fills documents 0 … size − 1 (the tables empty of them before). The
// customers have a credit line so the credit check runs in full. With
// payables, the payables side gets as many of its own (vendors of the
// same codes but "ZV", purchase invoices, other documents, payments).
ScaleSet fillScaleSet(Db& db, int size, bool payables = false);
// The same with a mix of one's own.
ScaleSet fillScaleSet(Db& db, const ScaleMix& mix, bool payables = false);
// Removes what fillScaleSet wrote.
void clearScaleSet(Db& db);

}  // namespace arap::bench
