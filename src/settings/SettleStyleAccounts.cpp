/*
 * Keeps the account that belongs to a settlement style and currency on the session's side. Callers
 * pass style names while the rows hold codes, so the line check and the store both translate
 * through SettleStyleCodeOf. The store checks nothing itself. CheckSettleStyleAccount tests the
 * account alone and CheckSettleStyleLine tests duplicates and currency; neither covers the other,
 * so a line needs both before it is stored.
 */
#include "settings/SettleStyleAccounts.h"

#include "platform/db/Db.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"

namespace arap {

bool HasSettleStyles(const Session& s) { return !s.db->query(QStringLiteral("SELECT 1 FROM SettleStyle LIMIT 1")).isEmpty(); }

QList<SettleStyleAccountLine> LoadSettleStyleAccounts(const Session& s)
{
    // The left join keeps a row whose style no longer exists; an inner join would drop it from the
    // list.
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT a.Auto_ID, st.cSSName, a.cExch_Name, a.cCode FROM Ap_SStyleCode a "
                       "LEFT JOIN SettleStyle st ON st.cSSCode = a.cSettleStyle WHERE a.cFlag = ? ORDER BY a.Auto_ID"),
        {s.sysId()});
    QList<SettleStyleAccountLine> lines;
    for (int r = 0; r < rs.recordCount(); ++r)
        lines.append({rs.at(r, 0).toInt64(), rs.at(r, 1).toString(), rs.at(r, 2).toString(), rs.at(r, 3).toString()});
    return lines;
}

QStringList LeafSettleStyleNames(const Session& s)
{
    const RecordSet rs = s.db->query(QStringLiteral("SELECT cSSName FROM SettleStyle WHERE bSSEnd = 1 ORDER BY cSSCode"));
    QStringList names;
    for (int r = 0; r < rs.recordCount(); ++r) names << rs.at(r, 0).toString();
    return names;
}

bool HasCurrencyTable(const Session& s)
{
    return !s.db->query(QStringLiteral("SELECT 1 FROM foreigncurrency LIMIT 1")).isEmpty();
}

QString SettleStyleCodeOf(const Session& s, const QString& name)
{
    // When several styles share a name the lowest code wins, so the check and the store settle on
    // the same one.
    return s.db->scalar(QStringLiteral("SELECT cSSCode FROM SettleStyle WHERE cSSName = ? ORDER BY cSSCode LIMIT 1"),
                        {name.trimmed()})
        .toString();
}

QString CheckSettleStyleAccount(const Session& s, const QString& text)
{
    if (text.trimmed().isEmpty()) return QString();
    const GlAccounts chart(*s.db);
    const QString code = chart.check(text.trimmed());
    // The message quotes the text as typed, while the properties below are read by the code the
    // chart returned.
    if (code.isEmpty()) return QStringLiteral("科目") + text + QStringLiteral("不存在");
    const KmProperties p = chart.properties(code);
    if (!p.bEnd) return QStringLiteral("科目应为末级科目");
    if (p.cOther == QLatin1String("AR")) return QStringLiteral("科目不应是应收受控科目");
    if (p.cOther == QLatin1String("AP")) return QStringLiteral("科目不应是应付受控科目");
    return QString();
}

QString CheckSettleStyleLine(const Session& s, qint64 ownId, const QString& style, const QString& currency,
                             const QString& account, QString& code)
{
    const QString styleCode = SettleStyleCodeOf(s, style);
    const RecordSet same = s.db->query(
        QStringLiteral("SELECT Auto_ID FROM Ap_SStyleCode WHERE cSettleStyle = ? AND cExch_Name = ? AND cFlag = ?"),
        {styleCode, currency, s.sysId()});
    for (int r = 0; r < same.recordCount(); ++r)
        if (same.at(r, 0).toInt64() != ownId) return QStringLiteral("结算方式+币种重复");
    const GlAccounts chart(*s.db);
    // Set only once the duplicate test has passed; after that refusal the caller's code is
    // unchanged.
    code = chart.check(account.trimmed());
    const KmProperties p = chart.properties(code);
    // An account without a currency of its own counts as one in the local currency. The comparison
    // is exact, so case and blanks matter.
    const QString wanted = p.cExch_Name.isEmpty() ? s.localCurrency : p.cExch_Name;
    if (currency != wanted) return QStringLiteral("科目币种不相同");
    return QString();
}

qint64 StoreSettleStyleAccount(const Session& s, qint64 id, const QString& style, const QString& currency,
                               const QString& code)
{
    const QString styleCode = SettleStyleCodeOf(s, style);
    // Id 0 marks a new line; the database assigns the number and RETURNING hands it back in the
    // same statement.
    if (id == 0)
        return docWriteScalar(s,
                              QStringLiteral("INSERT INTO Ap_SStyleCode (cSettleStyle, cExch_Name, cCode, cFlag) "
                                             "VALUES (?, ?, ?, ?) RETURNING Auto_ID"),
                              {styleCode, currency, code, s.sysId()})
            .toLongLong();
    // cFlag is not updated, so an existing row stays with the side it was created for.
    const int n = docWrite(s,
                           QStringLiteral("UPDATE Ap_SStyleCode SET cSettleStyle = ?, cExch_Name = ?, cCode = ? "
                                          "WHERE Auto_ID = ?"),
                           {styleCode, currency, code, id});
    return n > 0 ? id : 0;
}

int DeleteSettleStyleAccount(const Session& s, qint64 id)
{
    return docWrite(s, QStringLiteral("DELETE FROM Ap_SStyleCode WHERE Auto_ID = ?"), {id});
}

}  // namespace arap
