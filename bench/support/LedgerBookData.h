#pragma once
// A general ledger the size of a real company's: N voucher lines of
// twelve periods and the opening period over the receivable and payable
// accounts (one in a foreign currency with quantities), spread over
// customers and vendors, departments, persons and items, and one own
// opening row of each side per partner. Written as sets over a row
// counter in one transaction; the balance benchmark and the ledger
// query-plan test read it.
#include <QString>

namespace arap {
class Db;
}

namespace arap::bench {

struct LedgerBookSize {
    int lines = 1000000;
    int customers = 10000;
    int vendors = 2500;
};

// Customer i's code ("K100000" + i) and vendor i's ("S100000" + i).
QString bookCustomer(int i);
QString bookVendor(int i);

// Fills an account database that holds no accounts, partners or lines yet.
void fillLedgerBook(Db& db, const LedgerBookSize& size);

}  // namespace arap::bench
