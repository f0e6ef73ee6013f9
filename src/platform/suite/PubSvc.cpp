/*
 * Answers the lookups that documents and lists share, and builds the SQL conditions that limit
 * rows to the user's data rights. Init has to succeed first: it stores the login, the connection
 * and the system info, and copies the user's rights into the temp table arap_SessRight. The
 * conditions and the right checks then query that table on the same connection. The side in the
 * system info, AR or AP, decides whether a partner means a customer or a vendor. A condition comes
 * back as text for the caller's WHERE clause, and an empty one means no limit.
 */
#include "platform/suite/PubSvc.h"

#include "platform/db/Error.h"
#include "platform/ledger/accounts/PartnerAccounts.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/ItemClass.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"

#include <QRegularExpression>

namespace arap {

namespace {

// Shared by the errors thrown here; their second argument names the place.
constexpr int kPubSvcError = 50220;

// These names are spliced into SQL text, where a table or column cannot be a bound parameter, so
// they come from the literals in columnsOf.
struct ArchiveColumns {
    const char* table;
    const char* code;
    const char* name;
    const char* shortName;  // nullptr: none
};

// The ap flag matters for Unit alone, the partner of whichever side is running; the other archives
// map to one fixed table.
ArchiveColumns columnsOf(PubSvc::Archive a, bool ap)
{
    switch (a) {
    case PubSvc::Archive::Customer: return {"Customer", "cCusCode", "cCusName", "cCusAbbName"};
    case PubSvc::Archive::Vendor: return {"Vendor", "cVenCode", "cVenName", "cVenAbbName"};
    case PubSvc::Archive::Unit:
        return ap ? ArchiveColumns{"Vendor", "cVenCode", "cVenName", "cVenAbbName"}
                  : ArchiveColumns{"Customer", "cCusCode", "cCusName", "cCusAbbName"};
    case PubSvc::Archive::Department: return {"Department", "cDepCode", "cDepName", nullptr};
    case PubSvc::Archive::Person: return {"Person", "cPersonCode", "cPersonName", nullptr};
    case PubSvc::Archive::SettleStyle: return {"SettleStyle", "cSSCode", "cSSName", nullptr};
    case PubSvc::Archive::Currency: return {"foreigncurrency", "cexch_code", "cexch_name", nullptr};
    case PubSvc::Archive::PayCondition: return {"PayCondition", "cPayCode", "cPayName", nullptr};
    case PubSvc::Archive::Bank: return {"Bank", "cBCode", "cBName", nullptr};
    case PubSvc::Archive::Inventory: return {"Inventory", "cInvCode", "cInvName", nullptr};
    case PubSvc::Archive::ContractType: return {"cm_type", "cTypeCode", "cTypeName", nullptr};
    }
    // Reached when the value matches no case above; the customer archive then serves as the
    // default.
    return {"Customer", "cCusCode", "cCusName", "cCusAbbName"};
}

// The tables GetRows may read. A name has to match an entry here, without regard to case, before
// it becomes part of a statement.
const QStringList& readableTables()
{
    static const QStringList list{
        QStringLiteral("Customer"),       QStringLiteral("Vendor"),         QStringLiteral("CustomerClass"),
        QStringLiteral("VendorClass"),    QStringLiteral("DistrictClass"),  QStringLiteral("Department"),
        QStringLiteral("Person"),         QStringLiteral("Inventory"),      QStringLiteral("InventoryClass"),
        QStringLiteral("fitem"),          QStringLiteral("fitemstructure"), QStringLiteral("foreigncurrency"),
        QStringLiteral("exch"),           QStringLiteral("SettleStyle"),    QStringLiteral("AccountPeriod"),
        QStringLiteral("PayCondition"),   QStringLiteral("Bank"),           QStringLiteral("SaleType"),
        QStringLiteral("PurchaseType"),   QStringLiteral("userdef"),        QStringLiteral("UserDefine"),
        QStringLiteral("code"),           QStringLiteral("GL_bDigest"),     QStringLiteral("GL_mend"),
        QStringLiteral("arap_Period"),    QStringLiteral("AccInformation"), QStringLiteral("Ap_VouchType"),
        QStringLiteral("Ap_InputCode"),   QStringLiteral("Ap_CtrlCode"),    QStringLiteral("Ap_InvCode"),
        QStringLiteral("Ap_SStyleCode"),  QStringLiteral("Ap_BillAge"),     QStringLiteral("Ap_AlarmSet"),
        QStringLiteral("Ar_BadPara"),     QStringLiteral("Ar_BadAge"),      QStringLiteral("Ap_Vouch"),
        QStringLiteral("Ap_Vouchs"),      QStringLiteral("Ap_CloseBill"),   QStringLiteral("Ap_CloseBills"),
        QStringLiteral("SaleBillVouch"),  QStringLiteral("SaleBillVouchs"), QStringLiteral("PurBillVouch"),
        QStringLiteral("PurBillVouchs"),  QStringLiteral("OM_PurBillVouch"), QStringLiteral("OM_PurBillVouchs"),
        QStringLiteral("Ap_Note"),        QStringLiteral("Ap_Detail"),
    };
    return list;
}

// A column name, optionally with a table alias: "cDeptCode", "v.cDeptCode".
bool isFieldName(const QString& field)
{
    // At most one dot is accepted: "v.cDeptCode" passes, while "a.b.c", "1x" and "a b" do not. The
    // callers splice the field into SQL text, so this check has to come before that.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(field).hasMatch();
}

}  // namespace

// conn and sysInfo are in-out: a null one is created here and handed back, so that the caller can
// share it with other objects. On false the reason is in m_lastError. The address of login is
// kept, so login has to outlive this object.
bool PubSvc::Init(Login& login, std::shared_ptr<Db>& conn, std::shared_ptr<SysInfo>& sysInfo)
{
    m_lastError.clear();
    if (!login.isLoggedIn()) {
        m_lastError = QStringLiteral("尚未登录。");
        return false;
    }
    if (!conn) conn = login.accountDb();
    if (!sysInfo) {
        sysInfo = std::make_shared<SysInfo>();
        if (!sysInfo->Init(login)) {
            m_lastError = sysInfo->LastError();
            return false;
        }
    }
    // Done for a passed-in sysInfo as well, so that both objects work on one connection.
    sysInfo->setConnection(conn);
    m_login = &login;
    m_conn = conn;
    m_sysInfo = sysInfo;
    try {
        // The rights live in the system database; a copy on this connection
        // lets the data-rights condition be a plain subquery.
        m_conn->exec(QStringLiteral("DROP TABLE IF EXISTS arap_SessRight"));
        // The drop before it lets Init run again on the same connection. A temp table is visible
        // to its own connection only, so the conditions built from it have to run on m_conn.
        m_conn->exec(QStringLiteral("CREATE TEMP TABLE arap_SessRight (cArchive TEXT NOT NULL, cAuthID TEXT NOT NULL, "
                                    "bWrite INTEGER NOT NULL DEFAULT 0)"));
        // A row with bWrite = 1 is copied even when bRead = 0, so writing includes reading. In the
        // copy, the presence of a row means read and bWrite = 1 means write.
        RecordSet rights = login.systemDb()->query(
            QStringLiteral("SELECT cArchive, cAuthID, bWrite FROM arap_DataRight WHERE cUser_Id = ? AND cAcc_Id = ? "
                           "AND (bRead = 1 OR bWrite = 1)"),
            {login.UserId(), login.AccId()});
        // One transaction spans the loop, so the copied rows are committed together.
        Transaction t(*m_conn);
        for (; !rights.eof(); rights.moveNext())
            m_conn->exec(QStringLiteral("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES (?, ?, ?)"),
                         {rights[QStringLiteral("cArchive")].toString(), rights[QStringLiteral("cAuthID")].toString(),
                          rights[QStringLiteral("bWrite")].toInt()});
        t.commit();
    } catch (const Error& e) {
        m_lastError = e.description();
        return false;
    }
    return true;
}

// With kToCode the text may be a code, a name or a short name and the code comes back; with the
// other modes the text is a code and a name comes back. Blank text or no match gives an empty
// string.
QString PubSvc::CodeName(Archive archive, const QString& text, int mode) const
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return QString();
    const ArchiveColumns c = columnsOf(archive, m_sysInfo && m_sysInfo->side() == Side::AP);
    const QString table = QString::fromLatin1(c.table);
    const QString code = QString::fromLatin1(c.code);
    const QString name = QString::fromLatin1(c.name);
    if (mode == kToCode) {
        // A code first; else a name; else a short name.
        for (const QString& col : {code, name, c.shortName ? QString::fromLatin1(c.shortName) : QString()}) {
            // An archive without a short name leaves an empty third entry in the list.
            if (col.isEmpty()) continue;
            // Names need not be unique: if C01 and C07 carry the same name, the ordering makes C01
            // the answer each time. Since the code column is tried first, text that is one
            // partner's code and another's name resolves to the code.
            const QVariant v = m_conn->scalar(
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1 LIMIT 1").arg(code, table, col), {t});
            if (v.isValid()) return v.toString();
        }
        return QString();
    }
    // Asking for the short name of an archive that has none, such as Department, falls back to the
    // full name.
    const QString wanted = mode == kCodeToShortName && c.shortName ? QString::fromLatin1(c.shortName) : name;
    return m_conn->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(wanted, table, code), {t}).toString();
}

// Reads one class or district column of a partner. Other archives, unlisted fields, a blank code
// and an unknown partner all give an empty string.
QString PubSvc::PartnerAttribute(Archive archive, const QString& code, const QString& field) const
{
    const bool ap = side() == Side::AP;
    // Has to agree with the choice columnsOf makes for Unit, or the field list would belong to the
    // other table.
    const bool vendors = archive == Archive::Vendor || (archive == Archive::Unit && ap);
    if (archive != Archive::Customer && archive != Archive::Vendor && archive != Archive::Unit) return QString();
    // Fixed list: the field names a column.
    static const QStringList customerFields{QStringLiteral("cCCCode"), QStringLiteral("cDCCode")};
    static const QStringList vendorFields{QStringLiteral("cVCCode"), QStringLiteral("cDCCode")};
    QString column;
    // The list's spelling goes into the statement, not the caller's: " cdccode " selects cDCCode.
    for (const QString& f : vendors ? vendorFields : customerFields)
        if (f.compare(field.trimmed(), Qt::CaseInsensitive) == 0) column = f;
    if (column.isEmpty() || code.trimmed().isEmpty()) return QString();
    const ArchiveColumns c = columnsOf(archive, ap);
    return m_conn
        ->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, QString::fromLatin1(c.table),
                                                                      QString::fromLatin1(c.code)),
                 {code.trimmed()})
        .toString();
}

// Returns true when no unaudited document is dated on or before closedUpTo; otherwise false with
// the message filled. With 31 March, an open document of 31 March blocks the change and one of 1
// April does not.
bool PubSvc::CheckRegDateRefer(const QDate& closedUpTo, QString& message) const
{
    message.clear();
    // Without a valid date there is no closed range to look into, so no query runs.
    if (!closedUpTo.isValid()) return true;
    const QString sysId = sideText(side());
    const QString day = dateText(closedUpTo);
    // Voided sales invoices are never audited.
    const QString invoices = side() == Side::AP
        ? QStringLiteral("EXISTS (SELECT 1 FROM PurBillVouch WHERE COALESCE(cPBVVerifier, '') = '' AND dPBVDate <= ?) "
                         "OR EXISTS (SELECT 1 FROM OM_PurBillVouch WHERE COALESCE(cPBVVerifier, '') = '' "
                         "AND dPBVDate <= ?)")
        : QStringLiteral("EXISTS (SELECT 1 FROM SaleBillVouch WHERE COALESCE(cVerifier, '') = '' "
                         "AND COALESCE(cInvalider, '') = '' AND dDate <= ?)");
    // The values follow the order of the placeholders: side and day for Ap_Vouch, side and day for
    // Ap_CloseBill, then one day per invoice table. AR reads one invoice table and binds five
    // values; AP reads two and binds six.
    SqlParams params{sysId, day, sysId, day, day};
    if (side() == Side::AP) params.emplace_back(day);
    const bool found =
        m_conn
            ->scalar(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM Ap_Vouch WHERE cFlag = ? "
                                    "AND COALESCE(cCheckMan, '') = '' AND dVouchDate <= ?) "
                                    "OR EXISTS (SELECT 1 FROM Ap_CloseBill WHERE cFlag = ? "
                                    "AND COALESCE(cCheckMan, '') = '' AND dVouchDate <= ?) OR %1 THEN 1 ELSE 0 END")
                         .arg(invoices),
                     params)
            .toInt()
        != 0;
    // A blank auditor and a NULL one both counted as unaudited, through COALESCE in each subquery.
    if (!found) return true;
    message = QStringLiteral("已结账月份存在未审核的单据，不能将单据审核日期依据改为单据日期。");
    return false;
}

// Direction 0 turns a type code into its name, any other value a name into its code. Blank or
// unknown text gives an empty string.
QString PubSvc::VouchType(const QString& text, int direction) const
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return QString();
    // The last letter of the system id stands for the side: "AR" gives "R" and the pattern "%R%".
    // Matching by LIKE lets a type whose flag holds both letters serve both sides.
    const QString side = m_sysInfo ? m_sysInfo->SysID().right(1) : QStringLiteral("R");
    const QString sql = direction == 0
        ? QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode = ? AND cFlag LIKE ? ORDER BY cTypeCode LIMIT 1")
        : QStringLiteral("SELECT cTypeCode FROM Ap_VouchType WHERE cTypeName = ? AND cFlag LIKE ? ORDER BY cTypeCode LIMIT 1");
    return m_conn->scalar(sql, {t, QStringLiteral("%") + side + QStringLiteral("%")}).toString();
}

// A result of 0 or less means the date lies in no known period, and ok then becomes false. ok may
// be null for callers that test the number themselves.
int PubSvc::DateToPeriod(const QDate& date, bool* ok) const
{
    const int p = m_sysInfo ? m_sysInfo->Calendar().periodOf(date) : 0;
    if (ok) *ok = p > 0;
    return p;
}

// An invalid date comes back when there is no system info, so callers should test isValid before
// using it.
QDate PubSvc::PeriodFirstDate(int period) const
{
    return m_sysInfo ? m_sysInfo->Calendar().firstDay(period) : QDate();
}

QDate PubSvc::PeriodLastDate(int period) const
{
    return m_sysInfo ? m_sysInfo->Calendar().lastDay(period) : QDate();
}

// A blank side means the side of this object. The parameter hides the method of the same name,
// which is why the call needs this->.
QString PubSvc::UnitAccount(const QString& partner, const QString& currency, const QString& side) const
{
    return PartnerAccount(*m_conn, side.trimmed().isEmpty() ? this->side() : sideOf(side),
                          m_sysInfo ? m_sysInfo->LocalCurrency() : QString(),
                          PartnerAccountKind::Receivable, partner, currency);
}

// Resolves the side just as UnitAccount does; the account kind is what differs, so a change to one
// usually belongs in both.
QString PubSvc::AdvanceAccount(const QString& partner, const QString& currency, const QString& side) const
{
    return PartnerAccount(*m_conn, side.trimmed().isEmpty() ? this->side() : sideOf(side),
                          m_sysInfo ? m_sysInfo->LocalCurrency() : QString(),
                          PartnerAccountKind::Advance, partner, currency);
}

// The arap:: prefix is needed: without it the name would find this member instead of the free
// function.
QString PubSvc::DefaultAccount() const { return arap::DefaultAccount(*m_conn, side()); }

// False means the currency is unknown, and decimals then keeps the caller's value.
bool PubSvc::ExchRateDecimals(const QString& currency, int& decimals) const
{
    RecordSet rs = m_conn->query(QStringLiteral("SELECT idec FROM foreigncurrency WHERE cexch_name = ?"),
                                 {currency.trimmed()});
    if (rs.isEmpty()) return false;
    // Keeps the low byte, so the result lies between 0 and 255: a stored 260 would give 4. A NULL
    // counts as 0.
    decimals = rs.field(0).toInt() & 0xFF;
    return true;
}

// True when another settlement document of this side carries the note number under the same
// settlement style. A blank style or number is never reported as used.
bool PubSvc::NoteNoUsed(const QString& settleStyleName, const QString& noteNo, const QString& billId) const
{
    const QString style = settleStyleName.trimmed();
    const QString number = noteNo.trimmed();
    if (style.isEmpty() || number.isEmpty()) return false;
    // The documents store the style's code while the caller passes its name, hence the join.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM Ap_CloseBill b JOIN SettleStyle s ON s.cSSCode = b.cSSCode "
                                 "WHERE b.cFlag = ? AND s.cSSName = ? AND b.cNoteNo = ?");
    SqlParams values{side() == Side::AP ? QStringLiteral("AP") : QStringLiteral("AR"), style, number};
    bool numeric = false;
    // A numeric billId takes that document out of the count, so saving it again does not collide
    // with its own number. A blank or non-numeric one leaves numeric false, and every matching
    // document counts.
    const qint64 own = billId.trimmed().toLongLong(&numeric);
    if (numeric) {
        sql += QStringLiteral(" AND b.iID <> ?");
        values.emplace_back(static_cast<long long>(own));
    }
    return m_conn->scalar(sql, values).toLongLong() > 0;
}

// An unknown item and a blank code both give an empty string; use ItemOf where the caller has to
// tell that an item was not found.
QString PubSvc::ItemName(const QString& itemClass, const QString& itemCode) const
{
    if (itemCode.trimmed().isEmpty()) return QString();
    return ItemNameIn(*m_conn, itemClass, itemCode.trimmed()).value_or(QString());
}

// Code and name are matched in one query, and the row with the lowest code is taken. Returns the
// code and name as stored, or nullopt when there is no match.
std::optional<std::pair<QString, QString>> PubSvc::ItemOf(const QString& itemClass, const QString& codeOrName) const
{
    const QString text = codeOrName.trimmed();
    // This is a SELECT text used below as a subquery, so it has to supply citemcode and citemname.
    // An empty text is treated as a class without items.
    const QString items = ItemRowsSql(*m_conn, itemClass);
    if (items.isEmpty() || text.isEmpty()) return std::nullopt;
    const RecordSet rs = m_conn->query(
        QStringLiteral("SELECT citemcode, citemname FROM (%1) i WHERE citemcode = ? OR citemname = ? ORDER BY citemcode").arg(items),
        {text, text});
    if (rs.isEmpty()) return std::nullopt;
    return std::pair{rs[QStringLiteral("citemcode")].toString(), rs[QStringLiteral("citemname")].toString()};
}

// Applies the same comparison as GetRows, so a caller can ask first and avoid the exception.
bool PubSvc::isReadableTable(const QString& table)
{
    for (const QString& t : readableTables())
        if (t.compare(table.trimmed(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Reads whole rows that meet all the given conditions; with no condition the entire table is
// returned. An unlisted table or an invalid column name throws before anything is read.
RecordSet PubSvc::GetRows(const QString& table, const ColumnValues& condition) const
{
    // Takes the spelling from the list, so the caller's text does not reach the statement.
    QString name;
    for (const QString& t : readableTables())
        if (t.compare(table.trimmed(), Qt::CaseInsensitive) == 0) name = t;
    if (name.isEmpty())
        throw Error(kPubSvcError, QStringLiteral("GetRows"), QStringLiteral("不能读取表[%1]。").arg(table));
    QStringList where;
    SqlParams params;
    for (const auto& [column, value] : condition) {
        // Column names are spliced in and have to be checked here; the values are bound.
        if (!Db::isPlainIdentifier(column))
            throw Error(kPubSvcError, QStringLiteral("GetRows"), QStringLiteral("非法的列名[%1]。").arg(column));
        // In SQL "= NULL" is not true for any row, so a null value needs IS NULL. It adds no
        // parameter, which keeps placeholders and values in step: a flag of "AR" plus a null
        // auditor gives two conditions but one bound value.
        if (value.variant().isNull()) {
            where << column + QStringLiteral(" IS NULL");
        } else {
            where << column + QStringLiteral(" = ?");
            params.push_back(value);
        }
    }
    QString sql = QStringLiteral("SELECT * FROM ") + name;
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return m_conn->query(sql, params);
}

// Chooses the partner archive from the side; use the other overload when a list shows the partners
// of a given archive.
QString PubSvc::AuthCondition(const QString& idField, const QString& deptField) const
{
    return AuthCondition(m_sysInfo && m_sysInfo->side() == Side::AP ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                         idField, deptField);
}

// Builds the read condition from a partner part and a department part joined by AND. A blank
// field, or an archive without data rights in force, leaves its part out. A supervisor, or an
// object without a login, gets an empty text. The result reads arap_SessRight and so belongs to a
// query on m_conn.
QString PubSvc::AuthCondition(const QString& partnerArchive, const QString& idField, const QString& deptField) const
{
    if (!m_login || m_login->IsSupervisor()) return QString();
    // Whatever is passed, one of two literals results, because the archive name is spliced into
    // the condition below.
    const QString partner = partnerArchive.trimmed().compare(QLatin1String("Vendor"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral("Vendor")
                                : QStringLiteral("Customer");
    QStringList parts;
    // If rights are in force but the user holds none, the IN list is empty and no row passes.
    if (!idField.trimmed().isEmpty() && m_login->DataRightsOn(partner)) {
        if (!isFieldName(idField.trimmed()))
            throw Error(kPubSvcError, QStringLiteral("AuthCondition"), QStringLiteral("非法的列名[%1]。").arg(idField));
        // cAuthID is text while the id field may be a number; the cast makes 12 compare equal to
        // '12'.
        parts << QStringLiteral("CAST(%1 AS TEXT) IN (SELECT cAuthID FROM arap_SessRight WHERE cArchive = '%2')")
                     .arg(idField.trimmed(), partner);
    }
    // Departments are named in the rights by code, so the column is compared directly, without a
    // cast.
    if (!deptField.trimmed().isEmpty() && m_login->DataRightsOn(QStringLiteral("Department"))) {
        const QString f = deptField.trimmed();
        if (!isFieldName(f))
            throw Error(kPubSvcError, QStringLiteral("AuthCondition"), QStringLiteral("非法的列名[%1]。").arg(deptField));
        // A row without a department is limited by the partner right alone.
        parts << QStringLiteral("(%1 IS NULL OR %1 = '' OR %1 IN (SELECT cAuthID FROM arap_SessRight "
                                "WHERE cArchive = 'Department'))")
                     .arg(f);
    }
    if (parts.isEmpty()) return QString();
    // The outer parentheses let a caller combine the text with conditions of its own, including
    // OR.
    return QStringLiteral("(") + parts.join(QStringLiteral(" AND ")) + QStringLiteral(")");
}

namespace {

// True when the field is the column (without regard to case), alone or
// after a table alias.
bool isGlColumn(const QString& field, const QString& column)
{
    const QString f = field.trimmed();
    if (!isFieldName(f)) return false;
    // Without a dot indexOf gives -1 and mid(0) keeps the whole text; for "v.ccus_id" the dot is
    // at 1 and mid(2) leaves "ccus_id".
    const qsizetype dot = f.indexOf(QLatin1Char('.'));
    return f.mid(dot + 1).compare(column, Qt::CaseInsensitive) == 0;
}

}  // namespace

// The read condition for ledger lines. The partner column itself tells the archive: ccus_id means
// customers, csup_id vendors. Either column may be blank, which drops its part.
QString PubSvc::GlAuthCondition(const QString& partnerColumn, const QString& deptColumn) const
{
    const QString p = partnerColumn.trimmed();
    const QString d = deptColumn.trimmed();
    QString archive;
    if (!p.isEmpty()) {
        if (isGlColumn(p, QStringLiteral("ccus_id")))
            archive = QStringLiteral("Customer");
        else if (isGlColumn(p, QStringLiteral("csup_id")))
            archive = QStringLiteral("Vendor");
        else
            throw Error(kPubSvcError, QStringLiteral("GlAuthCondition"), QStringLiteral("非法的列名[%1]。").arg(partnerColumn));
    }
    if (!d.isEmpty() && !isGlColumn(d, QStringLiteral("cdept_id")))
        throw Error(kPubSvcError, QStringLiteral("GlAuthCondition"), QStringLiteral("非法的列名[%1]。").arg(deptColumn));
    // Comes after the column checks, so a wrong column name throws for a supervisor too and not
    // just for limited users.
    if (!m_login || m_login->IsSupervisor()) return QString();
    QStringList parts;
    if (!archive.isEmpty() && m_login->DataRightsOn(archive)) {
        // The rights name partners by iid, the lines by code.
        const bool vendor = archive == QLatin1String("Vendor");
        // Lines without a partner pass. For the others the inner query turns rights on iids into
        // codes: a right on iid 12 admits ccus_id 'C01' if customer 12 has that code. The archive
        // name serves both as table name and as cArchive value.
        parts << QStringLiteral("(%1 IS NULL OR %1 = '' OR %1 IN (SELECT %2 FROM %3 WHERE CAST(iid AS TEXT) IN "
                                "(SELECT cAuthID FROM arap_SessRight WHERE cArchive = '%3')))")
                     .arg(p, vendor ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode"), archive);
    }
    if (!d.isEmpty() && m_login->DataRightsOn(QStringLiteral("Department")))
        parts << QStringLiteral("(%1 IS NULL OR %1 = '' OR %1 IN (SELECT cAuthID FROM arap_SessRight "
                                "WHERE cArchive = 'Department'))")
                     .arg(d);
    // No part means no data rights apply to the given columns, so nothing is limited.
    if (parts.isEmpty()) return QString();
    return QStringLiteral("(") + parts.join(QStringLiteral(" AND ")) + QStringLiteral(")");
}

// The counterpart of AuthCondition for changing data: a row the user may read but not write fails
// it, because bWrite has to be 1. It is a single IN test and needs no outer parentheses. Empty
// again means no limit.
QString PubSvc::WriteAuthCondition(const QString& partnerArchive, const QString& idField) const
{
    if (!m_login || m_login->IsSupervisor() || idField.trimmed().isEmpty()) return QString();
    const QString partner = partnerArchive.trimmed().compare(QLatin1String("Vendor"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral("Vendor")
                                : QStringLiteral("Customer");
    if (!m_login->DataRightsOn(partner)) return QString();
    if (!isFieldName(idField.trimmed()))
        throw Error(kPubSvcError, QStringLiteral("WriteAuthCondition"), QStringLiteral("非法的列名[%1]。").arg(idField));
    return QStringLiteral("CAST(%1 AS TEXT) IN (SELECT cAuthID FROM arap_SessRight WHERE cArchive = '%2' AND bWrite = 1)")
        .arg(idField.trimmed(), partner);
}

// Falls back to AR when there is no system info.
Side PubSvc::side() const { return m_sysInfo && m_sysInfo->side() == Side::AP ? Side::AP : Side::AR; }

// The target names the view or table the condition is meant for; the placeholders in the text go
// with the params of the same result.
SqlCondition PubSvc::ListConditionSql(const ListCondition& condition, const QString& target) const
{
    return TranslateListCondition(condition, target);
}

// Returns the cLink of the first document that meets the condition and that the user may read, or
// an empty string when there is none.
QString PubSvc::LocateVouch(const ListCondition& condition) const
{
    if (!m_conn) throw Error(kPubSvcError, QStringLiteral("LocateVouch"), QStringLiteral("公共服务尚未初始化"));
    const bool ap = m_sysInfo && m_sysInfo->side() == Side::AP;
    const QString view = ap ? QStringLiteral("AP_ApVouch") : QStringLiteral("AR_ApVouch");
    const SqlCondition c = ListConditionSql(condition, view);
    // A predicate has to follow WHERE even for an empty condition, since the rights are appended
    // with AND.
    QString sql = QStringLiteral("SELECT cLink FROM ") + view + QStringLiteral(" WHERE ") + c.whereOrTrue();
    // Never a document the card would refuse to show.
    const QString rights = AuthCondition(QStringLiteral("cAuthID"), QStringLiteral("cDeptCode"));
    // The rights text holds no placeholders, so c.params still fits the finished statement.
    if (!rights.isEmpty()) sql += QStringLiteral(" AND ") + rights;
    // cLink breaks ties between equal voucher numbers, so repeated calls find the same document.
    sql += QStringLiteral(" ORDER BY cVouchID, cLink LIMIT 1");
    return m_conn->scalar(sql, c.params).toString();
}

// Answers -1 for allowed and 0 for refused. Access "R" asks for reading, where a row is enough;
// any other text, blank included, asks for writing.
int PubSvc::archiveRight(const QString& archive, const QString& key, const QString& access) const
{
    const bool write = access.trimmed().compare(QLatin1String("R"), Qt::CaseInsensitive) != 0;
    const QString sql = write ? QStringLiteral("SELECT count(*) FROM arap_SessRight WHERE cArchive = ? AND cAuthID = ? "
                                               "AND bWrite = 1")
                              : QStringLiteral("SELECT count(*) FROM arap_SessRight WHERE cArchive = ? AND cAuthID = ?");
    return m_conn->scalar(sql, {archive, key}).toInt() > 0 ? -1 : 0;
}

// Users without limits get -1 before the code is looked up, even for an unknown partner. For the
// others the code is first turned into the iid, as the rights name partners by iid.
int PubSvc::PartnerRight(const QString& code, const QString& access) const
{
    const bool ap = m_sysInfo && m_sysInfo->side() == Side::AP;
    const QString archive = ap ? QStringLiteral("Vendor") : QStringLiteral("Customer");
    if (!m_login || m_login->IsSupervisor() || !m_login->DataRightsOn(archive)) return -1;
    const QVariant iid = m_conn->scalar(ap ? QStringLiteral("SELECT iid FROM Vendor WHERE cVenCode = ?")
                                           : QStringLiteral("SELECT iid FROM Customer WHERE cCusCode = ?"),
                                        {code.trimmed()});
    // An unknown partner has no iid to hold a right on, so it is refused.
    if (!iid.isValid() || iid.isNull()) return 0;
    return archiveRight(archive, iid.toString(), access);
}

// Works like PartnerRight but without a lookup, since the rights name departments by code.
int PubSvc::DeptRight(const QString& code, const QString& access) const
{
    if (!m_login || m_login->IsSupervisor() || !m_login->DataRightsOn(QStringLiteral("Department"))) return -1;
    return archiveRight(QStringLiteral("Department"), code.trimmed(), access);
}

// The local currency comes first, even if the table lacks it; the others follow by name.
QStringList PubSvc::CurrencyNames() const
{
    QStringList out;
    if (m_sysInfo && !m_sysInfo->LocalCurrency().isEmpty()) out << m_sysInfo->LocalCurrency();
    // A NULL iotherused counts as 0, so such a currency stays in the list; rows with -1 are left
    // out.
    RecordSet rs = m_conn->query(QStringLiteral("SELECT cexch_name FROM foreigncurrency WHERE COALESCE(iotherused, 0) <> -1 "
                                                "ORDER BY cexch_name"));
    for (; !rs.eof(); rs.moveNext())
        if (!out.contains(rs.field(0).toString())) out << rs.field(0).toString();
    return out;
}

// Lists the types of this side in code order, with the same flag pattern as VouchType. Type 'ZZ'
// and types without a class are left out.
QStringList PubSvc::VouchTypeNames() const
{
    QStringList out;
    const QString side = m_sysInfo ? m_sysInfo->SysID().right(1) : QStringLiteral("R");
    RecordSet rs = m_conn->query(QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cFlag LIKE ? AND cTypeCode <> 'ZZ' "
                                                "AND cTypeClass IS NOT NULL ORDER BY cTypeCode"),
                                 {QStringLiteral("%") + side + QStringLiteral("%")});
    for (; !rs.eof(); rs.moveNext()) out << rs.field(0).toString();
    return out;
}

// Here the type code has to begin with the side's letter as well: on AR, "R%" for the code and
// "%R%" for the flag. Unlike VouchTypeNames it does not ask for a class.
QStringList PubSvc::OtherVouchTypeNames() const
{
    QStringList out;
    const QString side = m_sysInfo ? m_sysInfo->SysID().right(1) : QStringLiteral("R");
    RecordSet rs = m_conn->query(QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode LIKE ? AND cFlag LIKE ? "
                                                "ORDER BY cTypeCode"),
                                 {side + QStringLiteral("%"), QStringLiteral("%") + side + QStringLiteral("%")});
    for (; !rs.eof(); rs.moveNext()) out << rs.field(0).toString();
    return out;
}

// The users are in the system database, not in the one behind m_conn. Without a login or that
// database the list is empty.
QStringList PubSvc::OperatorNames() const
{
    QStringList out;
    if (!m_login || !m_login->systemDb()) return out;
    RecordSet rs = m_login->systemDb()->query(QStringLiteral("SELECT cUser_Name FROM UA_User ORDER BY cUser_Id"));
    for (; !rs.eof(); rs.moveNext()) out << rs.field(0).toString();
    return out;
}

// Each entry is the code, a space and the name; trimming removes the space left behind when the
// name is blank.
QStringList PubSvc::ContractTypeNames() const
{
    QStringList out;
    RecordSet rs = m_conn->query(QStringLiteral("SELECT cTypeCode, cTypeName FROM cm_type ORDER BY cTypeCode"));
    for (; !rs.eof(); rs.moveNext())
        out << (rs.field(0).toString() + QLatin1Char(' ') + rs.field(1).toString()).trimmed();
    return out;
}

// The template methods below go through here, so each throws when Init has not run. The helper is
// built per call and takes the user and supervisor state as they are at that moment.
CardTemplates PubSvc::templates() const
{
    if (!m_conn || !m_login)
        throw Error(kPubSvcError, QStringLiteral("PubSvc"), QStringLiteral("公共服务尚未初始化"));
    return CardTemplates(*m_conn, m_login->UserId(), m_login->IsSupervisor());
}

int PubSvc::GetNewCardTemplate(const QString& cardNum) const { return templates().newCardTemplate(cardNum); }

// Fixes the kind to display templates; GetTemplateList leaves the kind to the caller.
int PubSvc::GetDefaultTemplate(const QString& cardNum) const
{
    return templates().defaultTemplate(cardNum, kDisplayTemplate);
}

RecordSet PubSvc::GetTemplateList(const QString& cardNum, int kind) const { return templates().templateList(cardNum, kind); }

RecordSet PubSvc::GetCardTemplate(const QString& cardNum, int vtId) const { return templates().cardTemplate(cardNum, vtId); }

}  // namespace arap
