#pragma once
// The demo company: a machine and drive maker in Shanghai with customers and
// vendors at home and abroad, for trying the module and for tests that need
// a full account set.
#include <QString>

namespace arap {

class Db;

// The company name to record with the demo account set.
QString DemoCompanyName();

// Fills an already migrated account database, in one transaction, with the
// demo company of the year: partner classes and districts, 30 customers and
// 30 vendors, departments and persons, inventories, the chart of accounts,
// US dollar and euro rates for every month and day of the year, settlement
// styles, payment conditions with cash-discount terms, banks, summaries,
// one item class with its items, the accounting calendar, and the
// receivables, payables and general ledger started on the first day of the
// year. Customer and department data rights are switched on for the
// receivables side (customer data-rights keys are the customers' iid 1-30).
// Throws Error when the database already holds partners or accounts, and
// leaves it unchanged.
void BuildDemoAccountData(Db& account, int year);

// The basic accounts of both sides and the settlement-style accounts, from
// the demo chart, in one transaction: what the voucher entries of the demo
// documents are made on.
void AddDemoAccountSettings(Db& account);

}  // namespace arap
