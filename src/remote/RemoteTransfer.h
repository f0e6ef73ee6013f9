#pragma once
// The two runs of the remote transfer the list window starts while it
// holds the run's claim: the import of the marked bills of a received
// exchange file and the export of the marked local bills into a new one;
// and the send query that lists the local bills the export offers.
#include "platform/db/Money.h"
#include "platform/mail/MailMessage.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace arap {

class Db;
struct Session;

// ---- Sending ---------------------------------------------------------

// What the send conditions ask for. Empty texts and unset values add no
// condition. Each mask is 1 (first state), 2 (second) or 3 (both): audit
// 1 unaudited / 2 audited, verification 1 not verified / 2 verified,
// sending 1 not yet sent / 2 sent.
struct SendCondition {
    QString vouchType;  // "48" / "49"
    QString vouchId1;
    QString vouchId2;
    QString currency;
    std::optional<Money> amount1;  // on the stored amount in the bill's currency
    std::optional<Money> amount2;
    std::optional<Money> open1;    // on the stored open amount in the bill's currency
    std::optional<Money> open2;
    QDate date1;
    QDate date2;
    QString partner;      // exact
    QString department;   // the code and every code below it
    QString settleStyle;  // the code and every code below it
    QString person;       // exact
    QString enteredBy;
    QString verifiedBy;
    QString auditedBy;
    int auditMask = 1;
    int verifyMask = 1;
    int sendMask = 1;
};

// One bill of the send list; the amounts signed (the side's own type
// positive, the other negative).
struct SendBill {
    qint64 iID = 0;
    QString vouchType;
    QString typeName;
    QString vouchId;
    QString date;  // "yyyy-MM-dd"
    QString partnerName;
    QString settleName;
    QString code;
    QString currency;
    std::optional<double> rate;
    Money amountF;
    Money amount;
    QString bankAccount;
    QString noteNo;
    QString itemName;  // only with an account and an item
    QString depName;
    QString personName;
    QString operatorName;
    QString digest;
};

struct SendList {
    std::vector<SendBill> bills;  // by date, partner code and type
    Money sumF;                   // sums of the listed signed amounts
    Money sum;
};

// The bills of the side the condition and the user's data rights allow,
// not paid for others and no start-up bills. Throws Error (a database
// error) on failure.
SendList SendQuery(const Session& s, const SendCondition& c);

// The master data that travel with the bills (the send conditions'
// choice); only the side's partner pair is ever set.
struct SendChoice {
    bool bCustomer = false;
    bool bVendor = false;
    bool bCustomerClass = false;
    bool bVendorClass = false;
    bool bDepartment = false;
    bool bPerson = false;
    bool bCode = false;
    bool bSettleStyle = false;
    bool bItem = false;
    bool bForeigncurrency = false;
    bool bDistrictClass = false;
};

// A bill row of the list window, sending or receiving: marked or not, its
// type name ("收款单" is a receipt "48", anything else a payment "49") and
// number.
struct SendRow {
    bool marked = false;
    QString typeName;
    QString number;
};

// The error number of a failure while one bill's lines are copied; its
// description is the cause.
constexpr int kExportLinesError = 52601;

// Writes the marked bills, their lines and the chosen master data into the
// new exchange file and marks them sent, in one transaction on the file
// and one on the account database. progress(n) is called with 0 first and
// then once for every row, marked or not. False, with nothing done, when
// there is no row. On any failure both are rolled back, the file is left
// without tables, and Error is thrown (kExportLinesError for a bill's
// lines).
bool ExportBills(const Session& s, Db& file, const QList<SendRow>& rows, const SendChoice& choice,
                 const std::function<void(int)>& progress = {});

// ---- Receiving -------------------------------------------------------

// What the list window shows while an import runs: the status text ("" to
// clear), the progress bar shown with its maximum, its value, hidden.
struct ImportFeedback {
    std::function<void(const QString&)> status;
    std::function<void(int)> begin;
    std::function<void(int)> progress;
    std::function<void()> end;
};

// A run's answer: committed or not, and the message to show with its
// flags (empty after a commit).
struct ImportOutcome {
    bool ok = false;
    QString message;
    int flags = 0;
};

// Imports the marked bills of a received exchange file (opened with
// OpenExchangeFile), after its settings were found equal to this account
// set's and its missing master data were added; refused bills are marked
// with their reason. One transaction on the account database; the file's
// marks (iImported, cMsg) are written in one transaction on the file,
// committed right after it. A settings difference or a failure answers
// false with its message, the account database and the file as they were.
// With the mail it came in (origin), each bill imported is remembered with
// the mail's date per sending site, and a bill a newer mail of that site
// brought already is refused: an older mail put back never brings an older
// copy back. The same mail again replaces its copies as before.
ImportOutcome ImportBills(const Session& s, Db& file, const QList<SendRow>& rows, const ImportFeedback& feedback = {},
                          const std::optional<MailOrigin>& origin = std::nullopt);

}  // namespace arap
