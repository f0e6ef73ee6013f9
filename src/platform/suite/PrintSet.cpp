/*
 * Keeps one operator's engine choices per card number in arap_PrintSet. init and setCardNum have
 * to supply their values first; until then a read answers "old" and a write throws.
 */
#include "platform/suite/PrintSet.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

namespace arap {

bool PrintSet::init(std::shared_ptr<Db> conn, const QString& userId)
{
    m_conn = std::move(conn);
    m_userId = userId.trimmed();
    return isReady();
}

QString PrintSet::read(const QString& column) const
{
    if (!isReady() || m_cardNum.isEmpty()) return kOld;
    // column is one of the two engine columns, never outside input
    const QVariant v = m_conn->scalar(QStringLiteral("SELECT %1 FROM arap_PrintSet WHERE cUser_Id = ? AND cardnum = ?").arg(column),
                                      {m_userId, m_cardNum});
    const QString engine = v.toString().trimmed();
    return v.isValid() && !v.isNull() && !engine.isEmpty() ? engine : kOld;
}

void PrintSet::write(const QString& column, const QString& engine)
{
    if (!isReady() || m_cardNum.isEmpty())
        throw Error(50240, QStringLiteral("PrintSet"), QStringLiteral("打印设置尚未初始化"));
    // " New " is stored as "new", so a later read compares equal to kNew.
    const QString value = engine.trimmed().toLower();
    Transaction t(*m_conn);
    // The upsert touches one engine column, so storing the print engine leaves an existing row's
    // preview engine as it was. It relies on (cUser_Id, cardnum) being unique.
    m_conn->exec(QStringLiteral("INSERT INTO arap_PrintSet (cUser_Id, cardnum, %1) VALUES (?, ?, ?) "
                                "ON CONFLICT (cUser_Id, cardnum) DO UPDATE SET %1 = excluded.%1")
                     .arg(column),
                 {m_userId, m_cardNum, value});
    t.commit();
}

}  // namespace arap
