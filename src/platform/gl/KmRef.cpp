/*
 * Lists the chart of accounts in the reference dialog, filters it by the starting text and copies
 * the chosen account's code and name back. The caller hands its parameters in with DRSetAttrib,
 * runs DRReference and fetches the result with DRGetAttrib; all three work on the one m_view.
 */
#include "platform/gl/KmRef.h"

#include "platform/db/Error.h"
#include "platform/refer/ReferArchives.h"

#include <QRegularExpression>

namespace arap {

clsKmRef::clsKmRef(ReferContext context) : m_ctx(std::move(context)) {}

bool clsKmRef::DRReference()
{
    // Cleared before anything can fail. A cancelled dialog leaves it false, while Viewreturn1 and
    // Viewreturn2 keep whatever DRSetAttrib brought in, so test Isreturn first.
    m_view.Isreturn = false;
    if (!m_ctx.account)
        throw Error(kReferError, QStringLiteral("KmRef.clsKmRef"), QStringLiteral("科目参照没有数据库连接"));
    ReferSession session(m_ctx);
    session.SetKind(kReferAccounts);
    ReferSource accounts = ArchiveSource(*m_ctx.account, kReferAccounts);
    // The IS NULL test is needed: in SQL a NULL cOther makes NOT IN unknown, which would drop the
    // ordinary accounts.
    if (m_lineAccounts)
        accounts.fromSql = QStringLiteral("SELECT * FROM code WHERE (cOther IS NULL OR cOther NOT IN ('AR', 'AP')) AND bend = 1");
    session.StatementReference(std::move(accounts));
    // Digits are the start of an account code; any other text is looked for
    // in the names.
    const QString text = m_view.Viewpara1.trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (digits.match(text).hasMatch())
        session.SetFilter(ReferFilter::like({QStringLiteral("ccode")}, text + QLatin1Char('%')));
    else if (!text.isEmpty())
        session.SetFilter(ReferFilter::like({QStringLiteral("ccode_name")}, QLatin1Char('%') + text + QLatin1Char('%')));
    session.Show(1, 0);
    if (!RunReference(session, m_ctx)) return false;
    const RecordSet rows = *session.chosenRows();
    m_view.Isreturn = true;
    m_view.Viewreturn1 = rows.at(0, QStringLiteral("ccode")).toString();
    m_view.Viewreturn2 = rows.at(0, QStringLiteral("ccode_name")).toString();
    return true;
}

}  // namespace arap
