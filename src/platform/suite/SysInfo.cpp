/*
 * Holds what a module needs to know about the account set it is logged in to: names, options,
 * start dates, calendar and closed periods. Init binds a Login and runs Refresh, which checks the
 * connections and lets load read both databases into members; the getters then answer from those
 * members without a query. RefreshOptions rereads just the module's own options, and SaveOptions
 * checks an XML document before it writes them. Database errors in these calls become a false
 * result with the text in m_lastError.
 */
#include "platform/suite/SysInfo.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/Login.h"

#include <QDomDocument>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLogin)

namespace arap {

namespace {

// Selects the check valueFits applies before an option is saved. Values are stored as text
// whatever their kind.
enum class Kind { Number, Flag, Text, Decimal };

struct OptionDef {
    const char* ar;  // name on AR
    const char* ap;  // name on AP (nullptr: AR only)
    Kind kind;
};

// The options document's order.
const OptionDef kOptions[] = {
    {"ApHXStyle", "ApHXStyle", Kind::Number},
    {"CtlKMRefer", "CtlKMRefer", Kind::Number},
    {"SaPuKMRefer", "SaPuKMRefer", Kind::Number},
    {"MakeShtFs", "MakeShtFs", Kind::Number},
    {"CtlMakeShtFs", "CtlMakeShtFs", Kind::Number},
    {"ExchStyle", "ExchStyle", Kind::Number},
    {"RegDateRefer", "RegDateRefer", Kind::Number},
    {"BadAccStyle", "BadAccStyle", Kind::Number},
    {"ExpenseType", nullptr, Kind::Text},
    {"SysAppStyle", "SysAppStyle", Kind::Number},
    {"DispCurAgio", "DispCurAgio", Kind::Flag},
    {"IsRemote", "IsRemote", Kind::Flag},
    {"RemoteID", "RemoteID", Kind::Text},
    {"AllZDMonthEnd", "AllZDMonthEnd", Kind::Flag},
    {"UniteDiffDirection", "UniteDiffDirection", Kind::Flag},
    {"HXNeedZd", "HXNeedZd", Kind::Flag},
    {"YscysNeedZd", "YscysNeedZd", Kind::Flag},
    {"RedStrikeNeedZd", "RedStrikeNeedZd", Kind::Flag},
    {"CustAuthCtrl", "VendAuthCtrl", Kind::Flag},
    {"DeptAuthCtrl", "DeptAuthCtrl", Kind::Flag},
    {"DispInfoONBill", "DispInfoONBill", Kind::Flag},
    {"CreditCtrl", "CreditCtrl", Kind::Flag},
    {"AlertType", "AlertType", Kind::Number},
    {"AlertDays", "AlertDays", Kind::Number},
    {"CreditAlertRefer", "CreditAlertRefer", Kind::Number},
    {"CreditRate", "CreditRate", Kind::Decimal},
    {"bCheckRegister", "bCheckRegister", Kind::Flag},
    {"bChangTaxRate", "bControlTax", Kind::Flag},
    {"cTaxBanlance", "iSingleTax", Kind::Decimal},
    {"cTotalTaxBan", "iSumTax", Kind::Decimal},
};

// Accepts "True" in any case, "1" and "-1"; anything else, empty text included, is false.
bool textIsTrue(const QString& text)
{
    const QString t = text.trimmed();
    return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")
        || t == QLatin1String("-1");
}

// Tells whether a text may be saved for an option of this kind. Empty text passes for each kind,
// and the getters then read it as their fallback, false or 0. For example "3.5" fails as Number
// but passes as Decimal.
bool valueFits(Kind kind, const QString& value)
{
    const QString v = value.trimmed();
    bool ok = true;
    switch (kind) {
    case Kind::Number:
        if (!v.isEmpty()) v.toInt(&ok);
        return ok;
    case Kind::Decimal:
        if (!v.isEmpty()) v.toDouble(&ok);
        return ok;
    case Kind::Flag:
        return v.isEmpty() || v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
            || v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1")
            || v == QLatin1String("0") || v == QLatin1String("-1");
    case Kind::Text:
        return v.size() <= 100;
    }
    return false;
}

QDate dateOf(const QString& text)
{
    // Ten characters cut off a time part, and the separators are unified: "2024/01/05 00:00:00"
    // becomes "2024-01-05".
    QString t = text.trimmed().left(10);
    t.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
    return dateFromText(t);
}

// Fixed list: "bFlag_" + system id names a column of GL_mend.
QString closingColumn(const QString& sys)
{
    static const QStringList known{QStringLiteral("AR"), QStringLiteral("AP"), QStringLiteral("GL"), QStringLiteral("SA"),
                                   QStringLiteral("PU")};
    // The result is placed into SQL text as a column name, which cannot be bound, so an id outside
    // the list gives an empty string and not a column.
    return known.contains(sys) ? QStringLiteral("bFlag_") + sys : QString();
}

}  // namespace

// Lists the option names valid for one side, in table order. An entry without an AP name is left
// out there, so later positions differ: SysAppStyle is tenth on AR and ninth on AP. SaveOptions
// derives cID from this position.
QStringList SysInfo::OptionNames(const QString& sysId)
{
    QStringList out;
    for (const OptionDef& d : kOptions) {
        const char* name = sideOf(sysId) == Side::AP ? d.ap : d.ar;
        if (name) out << QString::fromLatin1(name);
    }
    return out;
}

// Keys are lower-cased here and wherever m_options is filled, so lookups ignore case. A missing
// option reads as empty text.
QString SysInfo::option(const QString& name) const { return m_options.value(name.toLower()); }

int SysInfo::number(const QString& name, int fallback) const
{
    bool ok = false;
    const int v = option(name).trimmed().toInt(&ok);
    // Missing, empty and non-integer text all fail the conversion and give the fallback; a stored
    // "0" is a real value and is returned.
    return ok ? v : fallback;
}

bool SysInfo::flag(const QString& name) const { return textIsTrue(option(name)); }

int SysInfo::aaNumber(const QString& name, int fallback) const
{
    bool ok = false;
    const int v = AccountOption(name).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

double SysInfo::CreditRate() const { return option(QStringLiteral("CreditRate")).trimmed().toDouble(); }

bool SysInfo::PartnerAuthCtrl() const { return side() == Side::AP ? VendAuthCtrl() : CustAuthCtrl(); }

QString SysInfo::DataRightSwitchText() const
{
    const auto tf = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    // For example "vendor=True,department=False" on AP.
    return (side() == Side::AP ? QStringLiteral("vendor=") : QStringLiteral("customer=")) + tf(PartnerAuthCtrl())
        + QStringLiteral(",department=") + tf(DeptAuthCtrl());
}

bool SysInfo::RefreshOptions()
{
    Db* db = conn();
    if (!db || m_sysId.isEmpty()) return false;
    try {
        RecordSet rows = db->query(QStringLiteral("SELECT cName, cValue FROM AccInformation WHERE cSysID = ?"), {m_sysId});
        // The rows are collected in a local map and moved into place at the end, so a failed query
        // leaves the previous options usable.
        QHash<QString, QString> options;
        for (; !rows.eof(); rows.moveNext())
            options.insert(rows[QStringLiteral("cName")].toString().trimmed().toLower(),
                           rows[QStringLiteral("cValue")].toString());
        m_options = std::move(options);
        return true;
    } catch (const Error& e) {
        m_lastError = e.description();
        qCWarning(lcLogin).noquote() << "module options:" << e.description();
        return false;
    }
}

Db* SysInfo::conn() const
{
    // A connection of its own takes precedence over the login's account database.
    if (m_conn) return m_conn.get();
    if (m_login && m_login->accountDb()) return m_login->accountDb().get();
    return nullptr;
}

bool SysInfo::Init(Login& login)
{
    // Only the address is kept, so the Login must outlive the use of this object. Dropping m_conn
    // makes conn() fall back to the new login's database.
    m_login = &login;
    m_conn.reset();
    return Refresh();
}

bool SysInfo::Refresh()
{
    m_lastError.clear();
    // load dereferences the login and both databases without testing them, so they are checked
    // here.
    if (!m_login || !m_login->isLoggedIn() || !conn() || !m_login->systemDb()) {
        m_lastError = QStringLiteral("尚未登录。");
        return false;
    }
    try {
        return load();
    } catch (const Error& e) {
        m_lastError = e.description();
        qCWarning(lcLogin).noquote() << "system information:" << e.description();
        return false;
    }
}

bool SysInfo::load()
{
    Login& login = *m_login;
    Db& acc = *conn();
    Db& sys = *login.systemDb();
    m_sysId = login.SysID();
    m_accId = login.AccId();
    m_year = login.Year();
    m_operatorId = login.UserId();
    m_operatorName = login.UserName();
    m_loginDate = login.LoginDate();
    m_connectString = login.AccountConnectString();

    RecordSet set = sys.query(QStringLiteral("SELECT cAcc_Name, cCompany, cLocalExch FROM arap_AccountSet "
                                             "WHERE cAcc_Id = ? AND iYear = ?"),
                              {m_accId, m_year});
    if (set.isEmpty()) {
        m_lastError = QStringLiteral("账套[%1]没有[%2]年度。").arg(m_accId).arg(m_year);
        return false;
    }
    m_accName = set[QStringLiteral("cAcc_Name")].toString();
    m_company = set[QStringLiteral("cCompany")].toString();

    // These are emptied before the table test, so an account database without AccInformation does
    // not keep values of an earlier login.
    m_options.clear();
    m_apKeepInDate = false;
    m_aa.clear();
    m_startDates.clear();
    if (acc.tableExists(QStringLiteral("AccInformation"))) {
        RecordSet rows = acc.query(QStringLiteral("SELECT cSysID, cName, cValue FROM AccInformation"));
        for (; !rows.eof(); rows.moveNext()) {
            const QString sysCode = rows[QStringLiteral("cSysID")].toString().trimmed().toUpper();
            const QString name = rows[QStringLiteral("cName")].toString().trimmed();
            const QString value = rows[QStringLiteral("cValue")].toString();
            // One pass over the table serves several targets: the module's own options, the "AA"
            // options, one AP flag and the start dates of all systems.
            if (sysCode == m_sysId) m_options.insert(name.toLower(), value);
            if (sysCode == QLatin1String("AA")) m_aa.insert(name.toLower(), value);
            if (sysCode == QLatin1String("AP") && name.compare(QLatin1String("KeepInDate"), Qt::CaseInsensitive) == 0)
                m_apKeepInDate = textIsTrue(value);
            // The option name must contain the code of its own row: a row of system AR counts only
            // when it is named dARStartDate. Text that is no valid date is skipped, and StartDate
            // then returns an invalid date.
            if (name.compare(QStringLiteral("d%1StartDate").arg(sysCode), Qt::CaseInsensitive) == 0) {
                const QDate d = dateOf(value);
                if (d.isValid()) m_startDates.insert(sysCode, d);
            }
        }
    }
    m_localCurrency = m_aa.value(QStringLiteral("cbaseexch"));
    // The account set's currency is used only when the "AA" options name none.
    if (m_localCurrency.isEmpty()) m_localCurrency = set[QStringLiteral("cLocalExch")].toString();

    m_calendar = AccountCalendar::load(acc, m_year);

    m_lastClosed.clear();
    RecordSet state = sys.query(QStringLiteral("SELECT cSysID, iMaxCloseMonth FROM arap_SysState WHERE cAcc_Id = ? "
                                               "AND iYear = ?"),
                                {m_accId, m_year});
    for (; !state.eof(); state.moveNext()) {
        const QString s = state[QStringLiteral("cSysID")].toString().trimmed().toUpper();
        // The sides keep their closing through the login (code 202).
        if (s == QLatin1String("AR") || s == QLatin1String("AP"))
            m_lastClosed.insert(s, state[QStringLiteral("iMaxCloseMonth")].toInt());
    }
    if (acc.tableExists(QStringLiteral("GL_mend"))) {
        for (const QString& s : {QStringLiteral("GL"), QStringLiteral("SA"), QStringLiteral("PU")}) {
            // max over no rows is null, which is stored as 0, meaning no closed period.
            const QVariant v = acc.scalar(
                QStringLiteral("SELECT max(iPeriod) FROM GL_mend WHERE %1 = 1").arg(closingColumn(s)));
            m_lastClosed.insert(s, v.isNull() ? 0 : v.toInt());
        }
    }
    return true;
}

QDate SysInfo::StartDate(const QString& sys) const
{
    return m_startDates.value(sys.isEmpty() ? m_sysId : sys.trimmed().toUpper());
}

// Gives the first period of the loaded year in which a system is in use. A start that is missing
// or before the year gives 1, since the whole year counts; a start after the year's end gives 13.
// A start within the year gives its calendar period, or 1 if the calendar finds none.
int SysInfo::FirstPeriod(const QString& sys) const
{
    const QDate start = StartDate(sys);
    if (!start.isValid() || start < m_calendar.yearBegin()) return 1;
    if (start > m_calendar.yearEnd()) return 13;
    const int p = m_calendar.periodOf(start);
    return p > 0 ? p : 1;
}

int SysInfo::LastClosedPeriod(const QString& sys) const
{
    // 0 stands both for a system with nothing closed and for one that was not loaded.
    return m_lastClosed.value(sys.isEmpty() ? m_sysId : sys.trimmed().toUpper(), 0);
}

// Validates the whole document first and then writes all values in one transaction, so a single
// unknown name or bad value stops the save before anything is written. Options the document does
// not mention keep their values.
bool SysInfo::SaveOptions(const QString& optionsXml, Login& login)
{
    m_lastError.clear();
    Db* db = conn();
    // The rows are keyed by m_sysId in the database loaded earlier, so a login that has since
    // moved to another account set, year or module is refused.
    if (!db || !login.isLoggedIn() || login.AccId() != m_accId || login.Year() != m_year
        || login.SysID() != m_sysId) {
        m_lastError = QStringLiteral("登录与账套不符。");
        return false;
    }
    QDomDocument doc;
    if (!doc.setContent(optionsXml) || doc.documentElement().tagName() != QLatin1String("root")) {
        m_lastError = QStringLiteral("选项文档格式不正确。");
        return false;
    }
    QList<std::pair<QString, QString>> values;
    const QStringList names = OptionNames(m_sysId);
    for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("option")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("option"))) {
        const QString name = e.attribute(QStringLiteral("name"));
        // The match is case-sensitive, unlike option().
        const qsizetype at = names.indexOf(name);
        if (at < 0) {
            m_lastError = QStringLiteral("未知的选项[%1]。").arg(name);
            return false;
        }
        Kind kind = Kind::Text;
        // The name is compared with the spelling of the current side. The empty string standing in
        // for a missing AP name cannot match, because OptionNames leaves such entries out and an
        // empty name was refused above.
        for (const OptionDef& d : kOptions)
            if (QString::fromLatin1(side() == Side::AP ? (d.ap ? d.ap : "") : d.ar) == name) kind = d.kind;
        const QString value = e.attribute(QStringLiteral("value"));
        if (!valueFits(kind, value)) {
            m_lastError = QStringLiteral("选项[%1]的值[%2]无效。").arg(name, value);
            return false;
        }
        // An option given twice is kept twice; both are written in order, so the last value wins
        // in the table and in m_options.
        values.append({name, value});
    }
    try {
        Transaction t(*db);
        for (const auto& [name, value] : values) {
            const int n = db->exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = ? AND cName = ?"),
                                   {value, m_sysId, name});
            // No row updated means the option is not stored yet, so it is inserted, with its
            // 1-based position in OptionNames as cID: CtlKMRefer gets "2".
            if (n == 0)
                db->insertRow(QStringLiteral("AccInformation"),
                              {{QStringLiteral("cSysID"), m_sysId},
                               {QStringLiteral("cID"), QString::number(names.indexOf(name) + 1)},
                               {QStringLiteral("cName"), name},
                               {QStringLiteral("cCaption"), name},
                               {QStringLiteral("cValue"), value}});
        }
        t.commit();
    } catch (const Error& e) {
        m_lastError = e.description();
        return false;
    }
    // The members change only after the commit, so a failed save leaves the getters with the old
    // values.
    for (const auto& [name, value] : values) m_options.insert(name.toLower(), value);
    return true;
}

}  // namespace arap
