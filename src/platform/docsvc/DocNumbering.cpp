/*
 * Turns a counter row kept per type and side into document numbers, or previews of them.
 * drawNumber raises the counter and so uses up a serial, while peekNumber only reads it, so a
 * peeked number may go to another session before it is drawn. Both reach the counter through
 * db.counterConnection(), while the rules that shape the number are read and changed on the
 * caller's own connection.
 */
#include "platform/docsvc/DocNumbering.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"

namespace arap {

namespace {

// One upsert both creates and raises the counter, so two sessions cannot draw the same value: the
// first draw for a type and side answers 1, the next 2.
qint64 drawSerial(Db& db, const QString& type, const QString& side)
{
    Db& counter = db.counterConnection();
    for (int attempt = 0;; ++attempt) {
        try {
            const QVariant n = counter.scalar(
                QStringLiteral("INSERT INTO Ap_CancelNo (cType, cFlag, cID, iCancelNo) VALUES (?, ?, '', 1) "
                               "ON CONFLICT (cType, cFlag, cID) DO UPDATE SET iCancelNo = Ap_CancelNo.iCancelNo + 1 "
                               "RETURNING iCancelNo"),
                {type, side});
            if (!n.isValid() || n.isNull())
                throw Error(kNumberingError, QStringLiteral("drawNumber"), QStringLiteral("单据编号计数器没有应答。"));
            return n.toLongLong();
        } catch (const DbError& e) {
            // A busy database is tried again at once, four tries in all (attempt 0 to 3); other
            // database errors go straight to the caller.
            if (!e.isBusy() || attempt >= 3) throw;
        }
    }
}

}  // namespace

NumberRule readNumberRule(const Session& s, const QString& type)
{
    return s.typeMemo ? s.typeMemo->rule(*s.db, type) : readNumberRule(*s.db, type);
}

QString saveNumberRule(Db& db, const NumberRule& rule)
{
    const QString name = rule.name.isEmpty() ? rule.type : rule.name;
    if (rule.prefix.size() > 10) return QStringLiteral("[%1]的编号前缀不能超过10个字符。").arg(name);
    if (rule.serialLen < 1 || rule.serialLen > 12) return QStringLiteral("[%1]的流水号长度必须在1到12之间。").arg(name);
    const int n = db.exec(QStringLiteral("UPDATE arap_NumberRule SET bManual = ?, bRetake = ?, cPrefix = ?, iSerialLen = ? "
                                         "WHERE CardNumber = ?"),
                          {rule.manual ? 1 : 0, rule.retake ? 1 : 0, rule.prefix, rule.serialLen, rule.type});
    // No row changed means the type has no rule; none is created here.
    return n == 1 ? QString() : QStringLiteral("单据类型[%1]没有编号规则。").arg(rule.type);
}

QString peekNumber(Db& db, const NumberRule& rule, const QString& side, const NumberInUse& inUse)
{
    const QVariant last = db.counterConnection().scalar(
        QStringLiteral("SELECT iCancelNo FROM Ap_CancelNo WHERE cType = ? AND cFlag = ? AND cID = ''"), {rule.type, side});
    // With 41 as the last serial the search starts at 42, without a counter row at 1.
    qint64 serial = (last.isValid() && !last.isNull() ? last.toLongLong() : 0) + 1;
    for (int i = 0; i < kMaxNumberSkips; ++i, ++serial) {
        const QString number = rule.format(serial);
        if (!inUse || !inUse(number)) return number;
    }
    return rule.format(serial);
}

QString drawNumber(Db& db, const NumberRule& rule, const QString& side, const NumberInUse& inUse)
{
    // A serial whose number is in use stays spent, so the series can show gaps.
    for (int i = 0; i < kMaxNumberSkips; ++i) {
        const QString number = rule.format(drawSerial(db, rule.type, side));
        if (!inUse || !inUse(number)) return number;
    }
    throw Error(kNumberingError, QStringLiteral("drawNumber"),
                QStringLiteral("单据类型[%1]没有可用的单据编号。").arg(rule.type));
}

void Ap_Proc_VoucherNumber(Db& db, const QString& cardNumber, const QString& cardName, int action)
{
    if (action == 1) {
        db.exec(QStringLiteral("UPDATE arap_NumberRule SET CardName = ? WHERE CardNumber = ?"), {cardName, cardNumber});
    } else if (action == 2) {
        db.exec(QStringLiteral("DELETE FROM arap_NumberRule WHERE CardNumber = ?"), {cardNumber});
    } else {
        db.exec(QStringLiteral("INSERT INTO arap_NumberRule (CardNumber, CardName, bManual, bRetake, cPrefix, iSerialLen) "
                               "VALUES (?, ?, 1, 1, '', 8) ON CONFLICT (CardNumber) DO NOTHING"),
                {cardNumber, cardName});
    }
}

}  // namespace arap
