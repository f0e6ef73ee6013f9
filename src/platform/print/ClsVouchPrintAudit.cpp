/*
 * Gates the printing of a document and logs each print it allows. init must come first and
 * vouchNum must be set before a call, since the right check, the log row and the count all use the
 * current card number.
 */
#include "platform/print/ClsVouchPrintAudit.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

#include <QDateTime>

namespace arap::print {

void ClsVouchPrintAudit::init(Db& session, const QString& sysId, RightCheck check)
{
    m_db = &session;
    m_sysId = sysId;
    m_check = std::move(check);
}

bool ClsVouchPrintAudit::printAudit(const QString& key, const QString& userId)
{
    m_refusal.clear();
    if (!m_db) throw Error(50200, QStringLiteral("printAudit"), QStringLiteral("打印审计尚未初始化"));
    if (vouchNum.isEmpty() || userId.isEmpty() || !m_check || !m_check(userId, vouchNum)) {
        m_refusal = QStringLiteral("您没有打印该单据的权限！");
        return false;
    }
    // The row goes in before true is returned, so when the insert throws the caller gets no leave
    // to print.
    m_db->insertRow(QStringLiteral("arap_PrintLog"), {{QStringLiteral("cSysID"), m_sysId},
                                                      {QStringLiteral("cCardNum"), vouchNum},
                                                      {QStringLiteral("cKey"), key},
                                                      {QStringLiteral("cUser_Id"), userId},
                                                      {QStringLiteral("dPrinted"), QDateTime::currentDateTime()}});
    return true;
}

int ClsVouchPrintAudit::printCount(const QString& key) const
{
    // Without a session the count is 0, where printAudit throws.
    if (!m_db) return 0;
    return m_db
        ->scalar(QStringLiteral("SELECT count(*) FROM arap_PrintLog WHERE cSysID = ? AND cCardNum = ? AND cKey = ?"),
                 {m_sysId, vouchNum, key})
        .toInt();
}

}  // namespace arap::print
