/*
 * Answers what card controls ask about the login: decimals, currency, date, and whether a text is
 * an archive code. SetLogin keeps the login and a SysInfo read from it; the getters fall back to
 * fixed values while there is no SysInfo. The code checks map a field key to a table and column
 * through archiveOf, with the login's side deciding between customer and vendor.
 */
#include "platform/suite/DataSource.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"

#include <optional>

namespace arap {

namespace {

struct CodeArchive {
    const char* table;
    const char* code;
};

// The archive behind a field key; partners by the side of the login.
std::optional<CodeArchive> archiveOf(const QString& key, bool ap)
{
    const QString k = key.trimmed().toLower();
    if (k == QLatin1String("cdwcode") || k == QLatin1String("cunitcode"))
        return ap ? CodeArchive{"Vendor", "cVenCode"} : CodeArchive{"Customer", "cCusCode"};
    if (k == QLatin1String("ccuscode")) return CodeArchive{"Customer", "cCusCode"};
    if (k == QLatin1String("cvencode")) return CodeArchive{"Vendor", "cVenCode"};
    if (k == QLatin1String("cdeptcode") || k == QLatin1String("cdepcode")) return CodeArchive{"Department", "cDepCode"};
    if (k == QLatin1String("cperson") || k == QLatin1String("cpersoncode")) return CodeArchive{"Person", "cPersonCode"};
    if (k == QLatin1String("ccode")) return CodeArchive{"code", "ccode"};
    if (k == QLatin1String("cexch_name")) return CodeArchive{"foreigncurrency", "cexch_name"};
    if (k == QLatin1String("cpaycode")) return CodeArchive{"PayCondition", "cPayCode"};
    if (k == QLatin1String("csscode")) return CodeArchive{"SettleStyle", "cSSCode"};
    return std::nullopt;
}

}  // namespace

void DefaultDataSource::SetLogin(std::shared_ptr<Login> login)
{
    // The SysInfo is kept while the same login object comes back, but a missing one is tried again
    // at each call, so a login completed later is picked up.
    if (login != m_login || !m_info) {
        m_info.reset();
        if (login && login->isLoggedIn()) {
            auto info = std::make_shared<SysInfo>();
            if (info->Init(*login)) m_info = info;
        }
    }
    m_login = std::move(login);
}

int DefaultDataSource::quantityDecimals() const { return m_info ? m_info->QuantityDecimals() : 2; }
int DefaultDataSource::priceDecimals() const { return m_info ? m_info->PriceDecimals() : 2; }
int DefaultDataSource::exchRateDecimals() const { return m_info ? m_info->ExchRateDecimals() : 6; }
QString DefaultDataSource::localCurrency() const { return m_info ? m_info->LocalCurrency() : QString(); }
QDate DefaultDataSource::loginDate() const { return m_login ? m_login->LoginDate() : QDate(); }

bool DefaultDataSource::isCodeField(const QString& key) const
{
    return archiveOf(key, m_login && m_login->side() == Side::AP).has_value();
}

bool DefaultDataSource::isArchiveCode(const QString& key, const QString& text) const
{
    // Without an open account database, or for blank text, nothing counts as a code.
    if (!m_login || !m_login->accountDb() || text.trimmed().isEmpty()) return false;
    const auto a = archiveOf(key, m_login->side() == Side::AP);
    if (!a) return false;
    try {
        // Table and column come from archiveOf's fixed list; only the typed text is bound as a
        // value.
        return m_login->accountDb()
            ->scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(QLatin1String(a->table), QLatin1String(a->code)),
                     {text.trimmed()})
            .isValid();
    } catch (const Error&) {
        // A failed query counts as "not a code" instead of raising an error in the control.
        return false;
    }
}

}  // namespace arap
