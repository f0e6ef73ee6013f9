#pragma once
// What the entry builders look up besides their source rows: the partner
// accounts, the chart's account facts, the basic and product accounts of
// the settings and the inventory archive. One reader per voucher-making run
// (the entry builder keeps it): settings are read once, partners, accounts
// and inventories once each, all inside the run's transaction. Missing rows
// and Null columns give empty texts; a database error passes to the caller.
#include "platform/db/RecordSet.h"
#include "platform/db/SqlValue.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/ledger/accounts/PartnerAccounts.h"
#include "platform/session/Session.h"

#include <QHash>
#include <QString>
#include <optional>

namespace arap {

class Db;

// The product accounts of an inventory or inventory class: revenue
// (receivables) or purchase (payables), tax, and sales return (receivables
// only).
struct ProductAccounts {
    QString first;
    QString second;
    QString third;

    // Receivables need all three, payables the first two.
    bool complete(Side side) const
    {
        return !first.isEmpty() && !second.isEmpty() && (side == Side::AP || !third.isEmpty());
    }
};

class EntryLookups {
public:
    explicit EntryLookups(const Session& s);

    const Session& session() const { return m_s; }
    Db& db() const;
    // Whether the reader was made for this session's connection and side.
    bool serves(const Session& s) const;

    // The partner's receivable account (payable on the payables side) and
    // advance account in a currency (empty: the local currency), and the
    // side's default account (basic row 50).
    QString PartnerAccount(const QString& partner, const QString& currency);
    QString AdvanceAccount(const QString& partner, const QString& currency);
    QString DefaultAccount();
    // The account of a settlement style in a currency (empty: the local
    // currency) on this side; empty when none is set.
    QString SettleStyleAccount(const QString& style, const QString& currency);

    // An account's attribute as the public service numbers them: 9 its
    // item class, 12 the system that controls it; empty for other numbers
    // and unknown accounts.
    QString AccountAttribute(const QString& account, int number);
    // An account's property as the general ledger numbers them: 19 its
    // item class; empty otherwise.
    QString KmCodeToProperty(const QString& account, int property);
    // The chart's row of an account (found false when unknown).
    KmProperties Account(const QString& account);

    // The side's basic account of a row of Ap_InputCode ("11", "06" ...).
    QString InputCode(const QString& cNum);
    // The side's row of Ap_InvCode under the tag (1 inventory class, 2
    // inventory) and key; none when there is no such row.
    std::optional<ProductAccounts> InvCodeRow(int iTag, const QString& key);

    // The inventory's class (cInvCCode) and size and model (cInvStd).
    QString InvClass(const QString& inventory);
    QString InvStd(const QString& inventory);

    // The rows of a read-only statement with its values, read once per run
    // (the names, archive values and source documents of the summaries and
    // code remarks).
    RecordSet Rows(const QString& sql, const SqlParams& params);

    // Lookups of the processing builders (bad debts, notes, merges,
    // exchange differences), read at each call.
    // The provision account of the bad-debt parameters (cHzCode); empty
    // without a row.
    QString GetBadKm();
    // The account when the given system (empty: this side's) controls it,
    // else empty; in the simple accounting model the account as it is.
    QString GetCtrlKm(const QString& account, const QString& sysId = QString());
    // The document of a processing's first ledger row (lowest Auto_ID);
    // empty when it has none.
    QString GetProcVouchId(const QString& code, const QString& number);
    // The account of an other document (Ap_Vouch.cCode); empty when there
    // is none.
    QString GetVouchKm(const QString& type, const QString& number);
    // The partner's receivable (payable) and advance account on a named
    // side, for the entries that stand on the other side's partners.
    QString PartnerAccountOn(Side side, const QString& partner, const QString& currency);
    QString AdvanceAccountOn(Side side, const QString& partner, const QString& currency);

    // -- exchange differences, merges, red-letter offsets, cash settlements
    // Whether the currency's local amount is its foreign amount times the
    // rate (false: divided by it); false for an unknown currency.
    bool GetExchCal(const QString& currency);

private:
    struct Inventory {
        QString cls;
        QString std;
    };
    const PartnerAccountBook& book(const QString& partner);
    const Inventory& inventory(const QString& code);

    Session m_s;
    QHash<QString, PartnerAccountBook> m_books;
    QHash<QString, KmProperties> m_accounts;
    std::optional<QHash<QString, QString>> m_inputCodes;
    std::optional<QHash<QString, ProductAccounts>> m_invCodes;  // key: tag + '\x1f' + code
    QHash<QString, Inventory> m_inventories;
    QHash<QString, RecordSet> m_rows;
    // The partners' books of a named side (key: side + '\x1f' + partner).
    const PartnerAccountBook& sideBook(Side side, const QString& partner);
    QHash<QString, PartnerAccountBook> m_sideBooks;
};

}  // namespace arap
