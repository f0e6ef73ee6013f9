#pragma once
// The export of payments to online banking: the export service lists the
// payments of a condition that may still go to the bank and flags one as
// exported under its row version (clsNetEntry); the import component
// checks what a transfer needs and keeps the transfer (ClsAP, table
// arap_BankTransfer); ExportPayment runs both for one payment in a
// transaction of its own; WriteBankFile puts the transfers not yet filed
// into one credit-transfer file (pain.001.001.09) in the outbox folder.
// BankConfirm records the bank's confirmation, after which the payment
// may be audited.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/session/Session.h"

#include <QDateTime>
#include <QDomDocument>
#include <QList>
#include <QString>

namespace arap {

// The view the export reads on a side: "AR_CloseR" or "AP_CloseP".
QString BankExportView(Side side);

inline const QString kBankGone = QStringLiteral("单据已不存在。");

class clsNetEntry {
public:
    void init(const Session& s) { m_s = s; }

    // The side's payments ("49") of the condition (the condition window's
    // XML) that are not audited, not exported and not from the bank, with
    // LinkID the bill's key. False with the prompt when the condition is
    // not one this side can read.
    bool ExportBill(const QString& conditionXml, RecordSet& result, QString& prompt);

    // The row version the next WriteExportFlag expects.
    qint64 Zorvts = 0;
    // Flags the payment exported while it is still stored at Zorvts (the
    // version raised); false with the reason otherwise. Joins the caller's
    // transaction.
    bool WriteExportFlag(qint64 key, QString& err);

private:
    Session m_s;
};

class ClsAP {
public:
    void init(const Session& s) { m_s = s; }
    // Checks that the payment's row (of the export view) holds what a
    // transfer needs and keeps the transfer, in the caller's transaction.
    // side: 1 receivables, 0 payables. False with the gap otherwise.
    bool ImportBill(int side, const RecordSet& row, QString& err);

private:
    Session m_s;
};

// One payment exported: read again by key, then approval test, import and
// flag in a transaction of its own, committed only when all passed. found
// is false when the payment is no longer stored; row is what was read.
struct BankExportOutcome {
    bool found = false;
    bool ok = false;
    QString reason;
    RecordSet row;
};
BankExportOutcome ExportPayment(const Session& s, qint64 key);

// A transfer as kept at export and as the file states it.
struct BankTransfer {
    qint64 id = 0;
    QString number;  // the payment's number: the end-to-end id
    QString debtorAccount, debtorBank;
    QString creditorName, creditorAccount, creditorBank;
    QString currency;  // ISO 4217
    Money amount;
    QString remittance;
};

// The credit-transfer document of the transfers: one payment information
// block per own account and currency, in the order of first appearance.
QDomDocument BuildCreditTransfer(const QList<BankTransfer>& transfers, const QString& msgId, const QDateTime& created,
                                 const QDate& execution, const QString& company);
// Whether the text (spaces ignored) is an IBAN with a valid check.
bool IsIban(const QString& account);

struct BankFile {
    QString msgId;  // empty: nothing was waiting, no file written
    QString path;
    int transfers = 0;
    Money total;
};
// The outbox folder of a user's data folder when none is set.
QString DefaultBankOutbox(const QString& dataDir);
// Writes every transfer of the side kept and not yet in a file into one
// file of the outbox (made 0700; the file 0600), first under a temporary
// name, then renamed to the message id + ".xml" once the transfers carry
// the id. Throws Error when the file cannot be written; the transfers then
// wait for the next file.
BankFile WriteBankFile(const Session& s, const QString& outbox, const QString& company);

// The bank's confirmation of the side's exported payment of the number
// (bSure, version raised); false with the reason when there is no such
// exported payment or it is confirmed already.
bool BankConfirm(const Session& s, const QString& number, QString& err);

}  // namespace arap
