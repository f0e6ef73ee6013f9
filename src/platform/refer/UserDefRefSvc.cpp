/*
 * Answers a field's value by way of a reference the user picks from: init keeps the context and
 * reports whether it has an account, and reference builds a source, runs a session on it and reads
 * the first chosen row. init has to succeed first, because reference dereferences the account.
 */
#include "platform/refer/UserDefRefSvc.h"

#include "platform/db/Error.h"
#include "platform/refer/ReferArchives.h"

namespace arap {

bool UserDefRefSvc::init(int /*mode*/, ReferContext context, const QString& userId)
{
    // The account is tested before the context is moved away.
    m_ready = context.account != nullptr;
    m_ctx = std::move(context);
    m_userId = userId;
    return m_ready;
}

QString UserDefRefSvc::reference(int dataSource, int /*reserved*/, const QString& fieldName, const QString& table,
                                 const QString& column, const QString& sourceName, const QString& value, int /*flags*/,
                                 int /*rows*/, int /*mode*/)
{
    if (!m_ready)
        throw Error(kReferError, QStringLiteral("UserDefRefSvc"), QStringLiteral("自定义项参照服务未初始化"));
    UserDefItemSource s = MakeUserDefItemSource(*m_ctx.account, dataSource, fieldName, table, column, sourceName);
    ReferSession session(m_ctx);
    session.StatementReference(s.source);
    session.Show(1, 0);
    if (!RunReference(session, m_ctx)) return value;
    return session.chosenRows()->at(0, s.returnColumn).toString();
}

}  // namespace arap
