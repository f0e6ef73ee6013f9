#pragma once
// The account of a settlement style in a currency, per side
// (Ap_SStyleCode): what the settings page reads, checks and stores line by
// line. Every statement binds its values, so a name or currency with a
// quote is stored and found like any other.
#include <QList>
#include <QString>
#include <QStringList>

namespace arap {

struct Session;

// Whether there is any settlement style at all.
bool HasSettleStyles(const Session& s);

struct SettleStyleAccountLine {
    qint64 id = 0;     // Auto_ID
    QString style;     // the settlement style's name; "" when its code is gone
    QString currency;  // cExch_Name
    QString account;   // cCode
};
// The side's rows, in the order they were stored.
QList<SettleStyleAccountLine> LoadSettleStyleAccounts(const Session& s);

// The names of the leaf settlement styles, in code order.
QStringList LeafSettleStyleNames(const Session& s);
// Whether the archive of foreign currencies holds a row.
bool HasCurrencyTable(const Session& s);
// The code of a settlement style by its name (trimmed); "" when none.
QString SettleStyleCodeOf(const Session& s, const QString& name);

// The check of a typed account: it exists, is a leaf and is controlled by
// neither side. An empty text passes. The refusal, or empty.
QString CheckSettleStyleAccount(const Session& s, const QString& text);

// The checks of a whole line (names, not codes, in style): another row of
// the side with the same style and currency (ownId: the line's own row, 0
// for a new line) gives "结算方式+币种重复"; an account whose currency
// is not the line's gives "科目币种不相同". The refusal, or empty; code
// is the chart's code of the account.
QString CheckSettleStyleLine(const Session& s, qint64 ownId, const QString& style, const QString& currency,
                             const QString& account, QString& code);

// Stores a checked line: a new row (id 0) whose Auto_ID is returned, or
// the row of the id; 0 when that row no longer exists. Throws the
// database's error.
qint64 StoreSettleStyleAccount(const Session& s, qint64 id, const QString& style, const QString& currency,
                               const QString& code);
// Deletes the row of the id; the rows deleted.
int DeleteSettleStyleAccount(const Session& s, qint64 id);

}  // namespace arap
