/*
 * Answers the entry builders' questions about accounts, settings and inventories, and remembers
 * many of the answers. The basic and product accounts are loaded whole at first need, while
 * partners, chart accounts, inventories and general statements are cached key by key. Other
 * lookups go to the database at each call. Cached answers are never refreshed, so a reader suits
 * one run, and serves() tells whether it still fits a session.
 */
#include "vouchers/EntryLookups.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/ledger/accounts/InputCodes.h"
#include "platform/lookups/ArchiveLookups.h"

namespace arap {

namespace {

// The separator keeps tag and code apart: tag 1 with "23" and tag 12 with "3" would otherwise both
// give "123".
QString invKey(int tag, const QString& code) { return QString::number(tag) + QChar(0x1f) + code; }

}  // namespace

// Keeps its own copy of the session, so later changes to the caller's object show only through
// serves().
EntryLookups::EntryLookups(const Session& s) : m_s(s) {}

Db& EntryLookups::db() const
{
    // A missing connection becomes an Error here, which spares the lookups a check of their own.
    if (!m_s.db) throw Error(-1, QStringLiteral("EntryLookups"), QStringLiteral("数据库连接未打开"));
    return *m_s.db;
}

bool EntryLookups::serves(const Session& s) const
{
    // Connection and side decide which rows the caches hold, and the local currency enters the
    // choice of account, so a change in any of them calls for a new reader.
    return s.db == m_s.db && s.side == m_s.side && s.localCurrency == m_s.localCurrency && s.SaPuKMRefer == m_s.SaPuKMRefer;
}

// Reads a partner's book on the first question and keeps it. Use the returned reference at once,
// because a later insert into the hash may move its values.
const PartnerAccountBook& EntryLookups::book(const QString& partner)
{
    auto it = m_books.find(partner);
    if (it == m_books.end()) it = m_books.insert(partner, PartnerAccountBook::read(db(), m_s.side, partner));
    return *it;
}

QString EntryLookups::PartnerAccount(const QString& partner, const QString& currency)
{
    return book(partner).account(PartnerAccountKind::Receivable, m_s.localCurrency, currency);
}

QString EntryLookups::AdvanceAccount(const QString& partner, const QString& currency)
{
    return book(partner).account(PartnerAccountKind::Advance, m_s.localCurrency, currency);
}

QString EntryLookups::DefaultAccount() { return InputCode(QStringLiteral("50")).trimmed(); }

QString EntryLookups::SettleStyleAccount(const QString& style, const QString& currency)
{
    // An empty currency is replaced by the local one before the call. The result is not cached
    // here.
    return settleStyleAccount(db(), m_s.sysId(), style, currency.isEmpty() ? m_s.localCurrency : currency);
}

KmProperties EntryLookups::Account(const QString& account)
{
    // Trimming lets "1122 " and "1122" share one cache entry. An unknown account is cached too, so
    // it is looked up only once.
    const QString code = account.trimmed();
    auto it = m_accounts.find(code);
    if (it == m_accounts.end()) it = m_accounts.insert(code, GlAccounts(db()).properties(code));
    return *it;
}

QString EntryLookups::AccountAttribute(const QString& account, int number)
{
    // Other numbers return before the chart is read.
    if (number != 9 && number != 12) return QString();
    const KmProperties a = Account(account);
    return number == 9 ? a.cAss_Item : a.cOther;
}

QString EntryLookups::KmCodeToProperty(const QString& account, int property)
{
    // Number 19 here and number 9 in AccountAttribute lead to the same field, cAss_Item.
    if (property != 19) return QString();
    return Account(account).cAss_Item;
}

QString EntryLookups::InputCode(const QString& cNum)
{
    // The codes are gathered in a local hash and moved in only when complete. If the read throws,
    // m_inputCodes stays unset and the next call tries again.
    if (!m_inputCodes) {
        QHash<QString, QString> codes;
        for (const InputCodeRow& row : ReadInputCodes(db(), m_s.side)) codes.insert(row.cNum, row.code);
        m_inputCodes = std::move(codes);
    }
    return m_inputCodes->value(cNum.trimmed());
}

std::optional<ProductAccounts> EntryLookups::InvCodeRow(int iTag, const QString& key)
{
    // Loaded in the same way as the basic accounts, for this side only. A failed read leaves
    // nothing behind.
    if (!m_invCodes) {
        QHash<QString, ProductAccounts> rows;
        const RecordSet rs =
            db().query(QStringLiteral("SELECT itag, cKeyCode, cInpCode1, cInpCode2, cInpCode3 FROM Ap_InvCode WHERE cFlag = ?"),
                       {m_s.sysId()});
        for (int r = 0; r < rs.recordCount(); ++r)
            rows.insert(invKey(rs.at(r, 0).toInt(), rs.at(r, 1).toString()),
                        {rs.at(r, 2).toString(), rs.at(r, 3).toString(), rs.at(r, 4).toString()});
        m_invCodes = std::move(rows);
    }
    const auto it = m_invCodes->constFind(invKey(iTag, key));
    // No row gives nullopt, while a row with blank accounts is returned as it is, so a caller can
    // tell the two apart.
    if (it == m_invCodes->constEnd()) return std::nullopt;
    return *it;
}

// One read serves both class and size. An unknown code is kept as an empty record and not queried
// again, and an empty code never reaches the database.
const EntryLookups::Inventory& EntryLookups::inventory(const QString& code)
{
    auto it = m_inventories.find(code);
    if (it == m_inventories.end()) {
        Inventory inv;
        if (!code.isEmpty()) {
            const RecordSet rs =
                db().query(QStringLiteral("SELECT cInvCCode, cInvStd FROM Inventory WHERE cInvCode = ?"), {code});
            if (!rs.isEmpty()) {
                inv.cls = rs.at(0, 0).toString();
                inv.std = rs.at(0, 1).toString();
            }
        }
        it = m_inventories.insert(code, inv);
    }
    return *it;
}

QString EntryLookups::InvClass(const QString& inventoryCode) { return inventory(inventoryCode).cls; }

QString EntryLookups::InvStd(const QString& inventoryCode) { return inventory(inventoryCode).std; }

RecordSet EntryLookups::Rows(const QString& sql, const SqlParams& params)
{
    // The key is the statement followed by its values as text, so the number 1 and the text "1"
    // share an entry.
    QString key = sql;
    for (const SqlValue& p : params) key += QChar(0x1f) + p.variant().toString();
    auto it = m_rows.find(key);
    if (it == m_rows.end()) it = m_rows.insert(key, db().query(sql, params));
    return *it;
}

// ---- lookups of the processing builders ------------------------------------

QString EntryLookups::GetBadKm()
{
    // Only the row with the lowest ID counts.
    const RecordSet rs = db().query(QStringLiteral("SELECT cHzCode FROM Ar_BadPara ORDER BY ID"));
    return rs.isEmpty() ? QString() : rs.at(0, 0).toString();
}

QString EntryLookups::GetCtrlKm(const QString& account, const QString& sysId)
{
    if (account.isEmpty()) return QString();
    // In this mode the account is returned without a look at the chart. Otherwise its controlling
    // system must match: an account with cOther "AP" asked for with "AR" gives an empty text.
    if (m_s.SysAppStyle) return account;
    const QString system = sysId.isEmpty() ? m_s.sysId() : sysId;
    return AccountAttribute(account, 12) == system ? account : QString();
}

QString EntryLookups::GetProcVouchId(const QString& code, const QString& number)
{
    const RecordSet rs = db().query(
        QStringLiteral("SELECT cVouchID FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ? ORDER BY Auto_ID LIMIT 1"),
        {code, number});
    return rs.isEmpty() ? QString() : rs.at(0, 0).toString();
}

QString EntryLookups::GetVouchKm(const QString& type, const QString& number)
{
    const RecordSet rs = db().query(
        QStringLiteral("SELECT cCode FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ? ORDER BY Auto_ID LIMIT 1"),
        {type, number});
    return rs.isEmpty() ? QString() : rs.at(0, 0).toString();
}

const PartnerAccountBook& EntryLookups::sideBook(Side side, const QString& partner)
{
    // The side is part of the key because the same partner code can be asked for on both sides.
    const QString key = sideText(side) + QChar(0x1f) + partner;
    auto it = m_sideBooks.find(key);
    if (it == m_sideBooks.end()) it = m_sideBooks.insert(key, PartnerAccountBook::read(db(), side, partner));
    return *it;
}

QString EntryLookups::PartnerAccountOn(Side side, const QString& partner, const QString& currency)
{
    // The session's own side goes through PartnerAccount, so its book comes from m_books and is
    // not read a second time into m_sideBooks.
    if (side == m_s.side) return PartnerAccount(partner, currency);
    return sideBook(side, partner).account(PartnerAccountKind::Receivable, m_s.localCurrency, currency);
}

QString EntryLookups::AdvanceAccountOn(Side side, const QString& partner, const QString& currency)
{
    // The own side again uses the main cache; only the other side's books land in m_sideBooks.
    if (side == m_s.side) return AdvanceAccount(partner, currency);
    return sideBook(side, partner).account(PartnerAccountKind::Advance, m_s.localCurrency, currency);
}

}  // namespace arap
