/*
 * Serves one login's general-ledger needs from the connection and calendar that InitPubs2 stores,
 * so that call comes first. The account, currency and balance methods pass the connection to
 * GlAccounts and the ledger functions and keep no results here. Without a connection the lookups
 * fall back to empty, zero or not-found answers, whereas creating the interface table or running
 * SQL through DataMdb throws. Voucher locking stands apart: it uses the lock service, operator and
 * machine of the Session passed in, not the stored state.
 */
#include "platform/gl/ZzPub.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/gl/CodeRemarks.h"
#include "platform/session/MessageSink.h"
#include "platform/session/Session.h"
#include "platform/suite/DbHelper.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/text/ByteText.h"

namespace arap {

namespace {

// The voucher lines waiting for the voucher editor: the source columns of
// GL_accvouch, then the code-remark columns.
QString interfaceTableDdl(const Db& db)
{
    // The edit switches default to 0, so a row inserted without them permits no edit; whoever
    // fills the table must set those it wants open. IF NOT EXISTS keeps a table already on the
    // connection as it is, so a changed column list shows only on a connection that has none yet.
    QString ddl = QStringLiteral(
        "CREATE TEMP TABLE IF NOT EXISTS arap_VouchWb (i_id @ID@, coutaccset TEXT, ioutyear INTEGER, "
        "coutsysname TEXT, coutsysver TEXT, doutbilldate TEXT, ioutperiod INTEGER, cbill TEXT, coutsign TEXT, "
        "coutno_id TEXT, inid INTEGER, ino_id INTEGER, doutdate TEXT, coutbillsign TEXT, coutid TEXT, csign TEXT, "
        "idoc INTEGER, ctext1 TEXT, ctext2 TEXT, cdigest TEXT, ccode TEXT, md BIGINT DEFAULT 0, mc BIGINT DEFAULT 0, "
        "md_f BIGINT DEFAULT 0, mc_f BIGINT DEFAULT 0, nfrat DOUBLE PRECISION, nd_s DOUBLE PRECISION, "
        "nc_s DOUBLE PRECISION, csettle TEXT, cn_id TEXT, dt_date TEXT, cdept_id TEXT, cperson_id TEXT, ccus_id TEXT, "
        "csup_id TEXT, citem_id TEXT, citem_class TEXT, cname TEXT, ccode_equal TEXT, cexch_name TEXT, ccashier TEXT, "
        "iflag INTEGER, bvouchedit INTEGER DEFAULT 0, bvouchAddordele INTEGER DEFAULT 0, "
        "bvouchmoneyhold INTEGER DEFAULT 0, bvalueedit INTEGER DEFAULT 0, bcodeedit INTEGER DEFAULT 0, "
        "bPCSedit INTEGER DEFAULT 0, bDeptedit INTEGER DEFAULT 0, bItemedit INTEGER DEFAULT 0, "
        "bCusSupInput INTEGER DEFAULT 0, ccodecontrol TEXT, cDefine1 TEXT, cDefine2 TEXT, cDefine3 TEXT, "
        "cDefine4 TEXT, cDefine5 INTEGER, cDefine6 TEXT, cDefine7 DOUBLE PRECISION, cDefine8 TEXT, cDefine9 TEXT, "
        "cDefine10 TEXT, cDefine11 TEXT, cDefine12 TEXT, cDefine13 TEXT, cDefine14 TEXT, cDefine15 INTEGER, "
        "cDefine16 DOUBLE PRECISION");
    // The remark columns come from CodeRemarkColumns, so the table follows that list; the closing
    // parenthesis has to wait until they are appended.
    for (const QString& column : CodeRemarkColumns()) ddl += QStringLiteral(", ") + column + QStringLiteral(" TEXT");
    ddl += QLatin1Char(')');
    return db.dialect().expandDdl(ddl);
}

Db& connectionOf(const std::shared_ptr<Db>& db)
{
    if (!db) throw Error(-1, QStringLiteral("ZzPub"), QStringLiteral("总账公共对象尚未初始化"));
    return *db;
}

DocLockSvc& lockServiceOf(const Session& s)
{
    // Throwing, instead of answering false, lets a caller of LockOldVouch tell a missing service
    // from a voucher that someone else holds.
    if (!s.lockService) throw Error(kLockSessionLost, QStringLiteral("LockOldVouch"), QStringLiteral("记录锁服务未启动"));
    return *s.lockService;
}

}  // namespace

int GlDataMdb::Execute(const QString& sql, const SqlParams& values) { return connectionOf(m_db).exec(sql, values); }

RecordSet GlDataMdb::OpenRecordset(const QString& sql, const SqlParams& values, int option)
{
    Q_UNUSED(option);
    return connectionOf(m_db).query(sql, values);
}

QDate AccountYmdTable::AccDate(int periodIndex, int which) const
{
    // The index counts from 0 and the calendar from 1: AccDate(0, 0) is the first day of period 1.
    // Any which other than 0 gives the last day.
    return which == 0 ? m_calendar.firstDay(periodIndex + 1) : m_calendar.lastDay(periodIndex + 1);
}

bool ZzPub::InitPubs2(const QString& sysId, const DatabaseObject& database, DbHelper& dbHelper, const QString& accId,
                      int year, const QString& operatorName, const QDate& loginDate, const QString& glStartText)
{
    Q_UNUSED(database);
    // Both ways of answering false come before a member is assigned, so a failed call leaves an
    // earlier initialisation in force, calendar included.
    if (!dbHelper.Connection() || year < 1900 || year > 9999) return false;
    try {
        m_ymd.m_calendar = AccountCalendar::load(*dbHelper.Connection(), year);
    } catch (const Error&) {
        return false;
    }
    m_db = dbHelper.Connection();
    // The same shared connection as m_db. A temporary table belongs to its connection, so
    // DataMdb() could not see the interface table through another one.
    m_dataMdb.m_db = m_db;
    m_sysId = sysId;
    m_accId = accId;
    m_year = year;
    m_operator = operatorName;
    m_loginDate = loginDate;
    m_glStartText = glStartText;
    return true;
}

void CreateVoucherInterfaceTable(Db& db)
{
    // The table goes first because the index names it. Both statements pass over what already
    // exists, so the function can be repeated.
    db.exec(interfaceTableDdl(db));
    // By voucher, in the order the editor loads the waiting lines: the load
    // walks the index instead of sorting every waiting row.
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_arap_VouchWb_out ON arap_VouchWb (coutno_id, inid, i_id)"));
}

void ZzPub::InitPzTempTbl() { CreateVoucherInterfaceTable(connectionOf(m_db)); }

QString ZzPub::kmCheck(const QString& text, int mode) const
{
    if (mode != 2 || !m_db) return QString();
    return GlAccounts(*m_db).check(text);
}

bool ZzPub::kmCodeToProperties(const QString& code, KmProperties& props) const
{
    props = m_db ? GlAccounts(*m_db).properties(code) : KmProperties{};
    return props.found;
}

QVariant ZzPub::kmCodeToProperty(const QString& code, int property) const
{
    // Other numbers are turned away before the database is read, which also means that the default
    // branch below can only be 29.
    if (property != 6 && property != 7 && property != 10 && property != 19 && property != 29) return QVariant();
    const KmProperties p = m_db ? GlAccounts(*m_db).properties(code) : KmProperties{};
    switch (property) {
    case 6: return p.igrade;
    case 7: return p.bProperty;
    case 10: return p.cExch_Name;
    case 19: return p.cAss_Item;
    // Testing found first makes an unknown code answer false, whatever the empty record holds in
    // bEnd.
    default: return p.found && p.bEnd;
    }
}

QString ZzPub::kmCodeToName(const QString& code) const { return m_db ? GlAccounts(*m_db).name(code) : QString(); }

QString ZzPub::ZyCheck(const QString& text) const
{
    const QString t = text.trimmed();
    if (!m_db || t.isEmpty()) return QString();
    // The code is tried before the name, so a text that is one person's code and another's name
    // finds the first. Of several persons sharing a name, the lowest code wins. Only these fixed
    // column names enter the SQL text; the user's text is bound.
    for (const char* column : {"cPersonCode", "cPersonName"}) {
        const QVariant code = m_db->scalar(
            QStringLiteral("SELECT cPersonCode FROM Person WHERE %1 = ? ORDER BY cPersonCode LIMIT 1").arg(QLatin1String(column)), {t});
        if (code.isValid() && !code.isNull()) return code.toString();
    }
    return QString();
}

bool ZzPub::wbNameToProperties(const QString& currency, WbProperties& props) const
{
    props = m_db ? GlAccounts(*m_db).currency(currency) : WbProperties{};
    return props.found;
}

int ZzPub::iCodeGradedef() const { return m_db ? int(GlAccounts(*m_db).gradeLengths().size()) : 0; }

int ZzPub::iCodeGrade(int i) const
{
    if (!m_db) return 0;
    const QList<int> lengths = GlAccounts(*m_db).gradeLengths();
    // With grade lengths 3, 2, 2, iCodeGrade(1) is 2 and iCodeGrade(3) is 0, so a caller may run
    // past the last grade.
    return i >= 0 && i < lengths.size() ? lengths.at(i) : 0;
}

QStringList ZzPub::kmAssToCombo(int kind) const
{
    if (!m_db || (kind != 15 && kind != 16)) return {};
    QStringList out;
    // The code stands before the first space, then the name.
    for (const KmEntry& e : GlAccounts(*m_db).partnerAccounts(kind == 16)) out << e.code + QLatin1Char(' ') + e.name;
    return out;
}

QStringList ZzPub::kmBooktypeToBombo(const QString& code) const
{
    if (code.trimmed().isEmpty()) return BookTypes();
    // An unknown code leaves currency and measure empty, so both flags passed on are false. That
    // differs from the call without arguments above, used when no code is given.
    const KmProperties p = m_db ? GlAccounts(*m_db).properties(code) : KmProperties{};
    return BookTypes(!p.cExch_Name.isEmpty(), !p.cMeasure.isEmpty());
}

QStringList ZzPub::AcccountMonthToCombo(bool withYear) const
{
    Q_UNUSED(withYear);
    // Before InitPubs2 the calendar is empty and twelve months are assumed; afterwards its own
    // period count decides.
    const int count = m_ymd.m_calendar.isEmpty() ? 12 : m_ymd.m_calendar.periodCount();
    return AccMonthTexts(m_year, count);
}

QString ZzPub::MonthTotalMsg(int period) const
{
    // Without a connection the last closed period counts as 0, so period 1 and later get the
    // caption of an open period.
    return MonthTotalText(period, m_db ? GlLastClosedPeriod(*m_db) : 0);
}

QString ZzPub::YearTotalMsg(int period, int lastPeriod, bool leaf) const
{
    Q_UNUSED(leaf);
    return YearTotalText(period, lastPeriod);
}

bool ZzPub::KhFsYeMonth(const QString& code, int period, GlBalanceRecord& balance, const QString& customer,
                        bool notFirst, bool includeUnposted) const
{
    // On false the balance record is left as the caller passed it.
    if (!m_db) return false;
    FillPartnerBalance(*m_db, Side::AR, code, period, balance, customer, notFirst, includeUnposted);
    return true;
}

bool ZzPub::GysFsYeMonth(const QString& code, int period, GlBalanceRecord& balance, const QString& vendor,
                         bool notFirst, bool includeUnposted) const
{
    if (!m_db) return false;
    FillPartnerBalance(*m_db, Side::AP, code, period, balance, vendor, notFirst, includeUnposted);
    return true;
}

int ZzPub::GenLen(const QString& text) const { return LenByte(text); }

QString ZzPub::VoucherLockKey(int period, const QString& sign, int number)
{
    // Locking and unlocking both build the key here, so they agree on it. The sign is trimmed:
    // period 3, sign "记 " and number 15 give "3|记|15", the same as without the space.
    return QStringLiteral("%1|%2|%3").arg(period).arg(sign.trimmed()).arg(number);
}

bool ZzPub::LockOldVouch(const Session& s, int period, const QString& sign, int number, const QString& operation)
{
    DocLockSvc& svc = lockServiceOf(s);
    if (svc.lock(VoucherLockType(), operation, s.operatorName, s.machineName, {VoucherLockKey(period, sign, number)}))
        return true;
    // A session without a message sink still gets the false answer, but the refusal text is not
    // shown.
    if (s.messages) s.messages->show(svc.lastRefusal(), 48, s.appTitle, false);
    return false;
}

bool ZzPub::UnLockVouch(const Session& s, int period, const QString& sign, int number)
{
    // Without a lock service nothing can have been locked.
    if (!s.lockService) return true;
    // The operation given at locking is not needed here: type and key alone name the lock.
    return s.lockService->unlock(VoucherLockType(), {VoucherLockKey(period, sign, number)});
}

}  // namespace arap
