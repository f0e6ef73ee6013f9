#pragma once
// One run of the exchange-difference revaluation ("9M", "汇兑损益"): the
// open foreign-currency document lines of the side's detail ledger go into
// a work table, are revalued at the rates the user entered (module option
// ExchStyle 2) or cleared of their residual local balance (ExchStyle 1),
// answered grouped for the wizard's result page, marked as the user
// selects them, and posted: one local-only ledger row per selected line,
// one processing number per document, the documents' open amounts and the
// contract lines following the difference.
//
// The work table is a temporary table of the session's connection with a
// name of its own per run: no other connection sees it, and a run that is
// left (a new run, the engine released) drops it. Every value of the
// condition and selection documents is bound. The engine shows nothing:
// Save answers its refusal as text and the voucher requests as a list for
// the caller to offer.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/session/Session.h"
#include "vouchers/VoucherRecords.h"

#include <QDate>
#include <QDomDocument>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace arap {

// The grouping of the result page.
enum class HdsyGrouping { Document = 0, PartnerCurrency = 1, Currency = 2, Account = 3 };

// One row of the rate grid the user marked: rates by account carry the
// account, rates by currency leave it empty. A rate of 0 is taken as 1;
// bcal set: local = foreign x rate, clear: local = foreign / rate.
struct HdsyRate {
    QString account;
    QString currency;
    double rate = 0;
    bool bcal = true;
};

// The conditions of a run as the wizard gathers them; empty texts and
// invalid dates add no condition.
struct HdsyCondition {
    QDate regDate;              // ledger rows registered on or before
    int typeClass = 0;          // 0 all, 1 invoices, 2 other documents, 3 receipts and payments, 4 contract settlements
    QString vouchType;          // one document type; overrides typeClass
    QString partnerFrom, partnerTo;
    QString department;         // code prefix
    QString person;
    QString numberFrom, numberTo;
    QDate dateFrom, dateTo;     // document date
    QString contractType;
    QString contractFrom, contractTo;
    QList<HdsyRate> rates;
};

// The condition document PrepareTmpData reads, built through the DOM.
QString hdsyConditionXml(const HdsyCondition& c);

// One line of the result page the user selected.
struct HdsySelected {
    QString vtype, vid, partner;
    QString account;  // only when the rates were entered by account
    QString currency;
    bool debit = true;  // the line's direction: "借"
};

// The selection document UpdateSelection reads, built through the DOM.
QString hdsySelectionXml(HdsyGrouping grouping, const QList<HdsySelected>& rows);

// What a posting did: posted when it committed (the work table is then
// gone; a selection whose lines all round to 0.00 commits nothing and
// draws no number); the text to show (empty when none: also when nothing
// was selected); one voucher request per processing, in posting order.
struct HdsySaveResult {
    bool posted = false;
    QString refusal;
    std::shared_ptr<clsZDList> requests = std::make_shared<clsZDList>();
    QStringList numbers;  // the processing numbers drawn and posted
};

class clsHdsy {
public:
    explicit clsHdsy(Session s);
    ~clsHdsy();
    clsHdsy(const clsHdsy&) = delete;
    clsHdsy& operator=(const clsHdsy&) = delete;

    // ExchStyle of the module options as it stands now (1 or 2).
    int exchStyle() const;

    // Starts a run: drops the previous run's table, creates a new empty
    // one and fills it from the condition document. True; a document that
    // does not parse or a database failure raises Error. Without a
    // currency in the document the table stays empty.
    bool PrepareTmpData(const QString& conditionXml);

    // The current table grouped for the result page (columns in the order
    // the wizard's grids read), groups of zero total left out, every row
    // counted whether selected or not. Raises Error without a run.
    RecordSet GetHdsyRst(HdsyGrouping grouping, bool byAccount) const;
    RecordSet GetHdsyRst(int grouping, int byStyle) const
    {
        return GetHdsyRst(static_cast<HdsyGrouping>(grouping), byStyle == 1);
    }

    // Marks the rows the selection document names; marks are only added.
    // Raises Error on a document that does not parse.
    void UpdateSelection(const QString& selectionXml);
    // Clears every mark of the current run (a selection made again after
    // a refused posting starts afresh); nothing without a run.
    void ClearSelection();

    // Posts the marked rows on the date under "SYSLOCK2", in one
    // transaction; the table is dropped after the commit. Any failure is
    // rolled back and answered "记账失败，原因是[...]"; a refused lock is
    // answered with the lock's refusal.
    HdsySaveResult Save(const QDate& date);

    // The current work table; empty before the first run and after a
    // posting dropped it.
    const QString& tableName() const { return m_table; }

private:
    void dropTables() noexcept;
    void createTable();
    void insertRows(const QDomDocument& doc);
    void post(const QDate& date, HdsySaveResult& result);

    Session m_s;
    QString m_table;
    QString m_rates;  // the run's rates, beside the work table
};

// One row of the wizard's rate grid: a currency (account empty) or one of
// the side's accounts kept in a currency.
struct HdsyRateRow {
    QString account, accountName;
    QString currency;
    double rate = 0;    // the month-end rate proposed; 0 when none
    bool bcal = false;  // the currency's bCal
    QDate lastDate;     // the side's latest "9M" row of the currency (and account)
};

// The rate grid's rows: by currency the currencies in use (iotherused not
// -1), by account the side's accounts with a currency. The rate proposed
// is the month-end rate (exch iType 3) of the date's period; an invalid
// date proposes none.
QList<HdsyRateRow> HdsyRateRows(const Session& s, bool byAccount, const QDate& date);
// The month-end rate of the currency for the date's period, when kept.
std::optional<double> HdsyProposedRate(const Session& s, const QString& currency, const QDate& date);

// The calculation date the wizard opens with: the last day of the first
// open month, or the login date when that is later or not to be had.
QDate HdsyDefaultDate(const Session& s);

// The calculation date's checks, in order; the first refusal's text. On
// a refusal the date box gets the focus, with its text selected unless
// selectText is false.
struct HdsyDateAnswer {
    bool ok = true;
    QString text;
    bool selectText = true;
};
HdsyDateAnswer CheckHdsyDate(const Session& s, const QDate& date);

}  // namespace arap
