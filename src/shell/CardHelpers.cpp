/*
 * Turns field names, codes and numbers from a card into lookups on the account set and hands back
 * captions, filters, flags or refusal texts. The free item functions build on one another:
 * CheckFreeItem asks GetInvInfo whether the item is switched on, takes captions from
 * GetFreeItemName and matches the value through BuildLikeFilter, which ReferFreeItem also uses.
 * GetFreeItemName, GetInvInfo, LoadDecDigits and IsVouchBalanced swallow standard exceptions,
 * while the other lookups let them pass. LoadDecDigits reads from the connection in the Globals it
 * is given, not the session's.
 */
#include "shell/CardHelpers.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaInfo.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/refer/ReferArchives.h"
#include "platform/refer/ReferSession.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/Refer.h"
#include "shell/RsHelpers.h"

#include <QDomElement>

namespace arap {

namespace {

bool isFreeItem(const QString& fieldName) { return fieldName.trimmed().toLower().startsWith(QLatin1String("cfree")); }

// An attribute read as a flag: "True"/"False" or a number (0 is false).
bool flagAttribute(const QDomDocument& doc, const QString& name)
{
    const QString v = doc.documentElement().attribute(name).trimmed();
    if (v.isEmpty()) return false;
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    bool ok = false;
    // "1" and "-1" count as set; "False" does not parse as a number, leaves ok false and so ends
    // as not set.
    const double n = v.toDouble(&ok);
    return ok && n != 0;
}

QDomDocument rowDocument(const QString& attribute, const QString& value)
{
    QDomDocument doc;
    QDomElement row = doc.createElement(QStringLiteral("z:row"));
    row.setAttribute(attribute, value);
    doc.appendChild(row);
    return doc;
}

}  // namespace

QString FreeItemFields(const QString& fieldName) { return UserDefineId(fieldName); }

QString GetFreeItemName(const QString& fieldName)
{
    if (!isFreeItem(fieldName)) return QString();
    try {
        // Five letters are cut from the trimmed name and the rest is put behind the item text:
        // "cfree3" looks for "自由项3".
        const RecordSet rs = OpenRs(QStringLiteral("SELECT citem, COALESCE(citemname, '') AS citemname FROM userdef "
                                                   "WHERE cclass = ? AND citem = ? LIMIT 1"),
                                    {QStringLiteral("存货"), QStringLiteral("自由项") + fieldName.trimmed().mid(5)});
        if (rs.eof()) return QString();
        const QString name = rs[QStringLiteral("citemname")].toString();
        return name.isEmpty() ? rs[QStringLiteral("citem")].toString() : name;
    } catch (const std::exception&) {
        return QString();
    }
}

bool GetInvInfo(const QString& invCode, const QString& column)
{
    try {
        Db& db = *CurrentSession().db;
        // A column name cannot be bound like a value, so it enters the statement only in the
        // spelling SchemaColumn returned for Inventory.
        const QString spelled = SchemaColumn(db, QStringLiteral("Inventory"), column);
        if (spelled.isEmpty()) return false;
        const RecordSet rs = OpenRs(QStringLiteral("SELECT %1 FROM Inventory WHERE cInvCode = ?").arg(spelled), {invCode});
        return !rs.eof() && rs.field(0).toBool();
    } catch (const std::exception&) {
        return false;
    }
}

ReferFilter BuildLikeFilter(const QString& value, const QString& f1, const QString& f2, const QString& f3, bool like)
{
    QStringList fields{f1, f2};
    if (!f3.isEmpty()) fields << f3;
    // "A0" becomes "A0%"; an empty value becomes "%", which matches each row where one of the
    // fields is not Null.
    if (like) return ReferFilter::like(fields, value + QLatin1Char('%'));
    return ReferFilter().andEqualAny(fields, value);
}

void ReferFreeItem(const QString& fieldName, QString& value, const ReferFilter& extra,
                   std::optional<RecordSet>& chosen)
{
    const QString field = fieldName.trimmed().toLower();
    const QString id = FreeItemFields(field);
    // The prefix is tested besides the id because other card fields can have an archive id too.
    if (!field.startsWith(QLatin1String("cfree")) || id.isEmpty()) {
        value.clear();
        return;
    }
    const ReferContext ctx = CurrentReferContext();
    ReferSession dlg(ctx);
    dlg.StatementReference(UserDefineSource(id));
    ReferFilter filter = BuildLikeFilter(value, QStringLiteral("calias"), QStringLiteral("cvalue"), QString(), true);
    filter.andFilter(extra);
    dlg.SetFilter(filter);
    dlg.Show(1, 0);
    // When the reference yields no choice, value and chosen both stay as they were.
    if (!RunReference(dlg, ctx)) return;
    chosen = dlg.chosenRows();
    value = chosen->at(0, QStringLiteral("cValue")).toString();
}

// The item must be switched on for the inventory before the value is looked up in the archive. doc
// is written only on acceptance.
QString CheckFreeItem(const QString& fieldName, const QString& value, const QString& invCode, QDomDocument& doc)
{
    if (!isFreeItem(fieldName)) return QString();
    const QString field = fieldName.trimmed().toLower();
    QString flagColumn = field;
    // Replaces each "c" in the name, of which "cfree3" has one, giving "bfree3".
    flagColumn.replace(QLatin1Char('c'), QLatin1Char('b'));
    // An empty value passes even when the item is off. GetInvInfo also answers false after a
    // failed read, so a non-empty value is refused with this text then too.
    if (!GetInvInfo(invCode, flagColumn) && !value.isEmpty())
        return QStringLiteral("该存货没有启用") + QStringLiteral("[") + GetFreeItemName(field)
               + QStringLiteral("]设置，不能输入！");

    // The value must be an alias or a value of the item's archive.
    const ReferSource source = UserDefineSource(FreeItemFields(field));
    SqlParams params;
    const std::shared_ptr<Db> conn = CurrentSession().db;
    Db& db = *conn;
    const QString sql = source.selectSql(
        BuildLikeFilter(value, QStringLiteral("cAlias"), QStringLiteral("cValue"), QString(), false), params, db);
    const RecordSet rs = db.query(sql, params);
    if (!rs.eof()) {
        // The archive's cValue goes out instead of the typed text, so a typed alias comes back as
        // its value.
        doc = rowDocument(field, rs[QStringLiteral("cValue")].toString());
        return QString();
    }
    if (!value.isEmpty()) return QStringLiteral("[") + GetFreeItemName(field) + QStringLiteral("]录入错误，请检查！");
    // Reached only by an empty value with no archive row: it is accepted and handed back as an
    // empty attribute.
    doc = rowDocument(field, QString());
    return QString();
}

bool IsRetakeNo(const QDomDocument& rule) { return flagAttribute(rule, QStringLiteral("重号自动重取")); }

bool IsAllowManualNo(const QDomDocument& rule)
{
    return flagAttribute(rule, QStringLiteral("允许手工修改")) || flagAttribute(rule, QStringLiteral("重号自动重取"));
}

void LoadDecDigits(Globals& g)
{
    struct Digits {
        const char* id;
        const char* name;
        QString Globals::*format;
    };
    // Each entry ties an option to the format member it fills. The order counts, because a failure
    // leaves the formats after it unchanged.
    static constexpr Digits kDigits[] = {
        {"19", "iStrsQuanDecDgt", &Globals::gQuanFmt},  {"20", "iStrsPriDecDgt", &Globals::gPriceFmt},
        {"21", "iBillPrice", &Globals::gBillPriceFmt},  {"42", "iNumDecDgt", &Globals::gNumFmt},
        {"43", "iExchRateDecDgt", &Globals::gExchRateFmt}, {"48", "iRateDecDgt", &Globals::gRateFmt},
    };
    try {
        if (!g.gDb.Conn) throw Error(50000, QStringLiteral("OpenRs"), QStringLiteral("数据库连接未打开"));
        for (const Digits& d : kDigits) {
            const RecordSet rs = g.gDb.Conn->query(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AA' "
                                                       "AND cID = ? AND cName = ?"),
                                        {QLatin1String(d.id), QLatin1String(d.name)});
            if (rs.eof()) {
                g.*d.format = QStringLiteral("#,##0.00");
                continue;
            }
            bool ok = false;
            const int n = rs[QStringLiteral("cValue")].toString().trimmed().toInt(&ok);
            if (!ok || n < 0) return;  // an unreadable setting ends the reading
            // "3" gives "#,##0.000"; "0" gives "#,##0" with no decimal point left hanging.
            g.*d.format = n == 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.") + QString(n, QLatin1Char('0'));
        }
    } catch (const std::exception&) {
        // the formats read so far stay
    }
}

void InvoiceTypeName(QString& typeName, const QString& sysId)
{
    const bool receivables = (sysId.isEmpty() ? CurrentSession().side : sideOf(sysId)) == Side::AR;
    if (const DocKind* k = invoiceKindOfName(typeName, receivables ? Side::AR : Side::AP)) typeName = k->code;
}

QString GetRefName(const QString& text)
{
    if (text.isEmpty()) return QString();
    const RecordSet rs = OpenRs(QStringLiteral("SELECT ctext FROM GL_bDigest WHERE cid = ?"), {text});
    const QString name = rs.eof() ? QString() : rs[QStringLiteral("ctext")].toString();
    return name.isEmpty() ? text : name;
}

QString CheckInitInvoice(const QString& vouchType, const QString& number)
{
    // The session's side, not the document type, picks the table, so a purchase invoice type on
    // the receivables side passes with an empty text.
    if (CurrentSession().side != Side::AP) {
        if (!isFamily(vouchType, DocFamily::SalesInvoice)) return QString();
        const RecordSet rs = OpenRs(QStringLiteral("SELECT COALESCE(bIAFirst, 0) AS bIAFirst FROM SaleBillVouch "
                                                   "WHERE cSBVCode = ? AND cVouchType = ?"),
                                    {number, vouchType});
        if (!rs.eof() && rs[QStringLiteral("bIAFirst")].toBool()) return QStringLiteral("此发票为存货系统期初，不能删改。");
        return QString();
    }
    if (!isFamily(vouchType, DocFamily::PurchaseInvoice)) return QString();
    const RecordSet rs = OpenRs(QStringLiteral("SELECT COALESCE(bOriginal, 0) AS bOriginal, COALESCE(bIAFirst, 0) AS bIAFirst "
                                               "FROM PurBillVouch WHERE cPBVBillType = ? AND cPBVCode = ?"),
                                {vouchType, number});
    if (rs.eof()) return QString();
    // Tested before bOriginal, so an invoice with both flags set gets the inventory system's
    // refusal.
    if (rs[QStringLiteral("bIAFirst")].toBool()) return QStringLiteral("此发票为存货系统期初，不能删改。");
    if (rs[QStringLiteral("bOriginal")].toBool()) return QStringLiteral("此发票为采购系统期初，不能删改。");
    return QString();
}

// Each statement built here selects the voucher id as column 0 and the opening flag as column 1,
// because the reading at the end goes by position.
QString GetSrcPzID(const QString& vouchType, const QString& number, const QString& flag)
{
    QString sql;
    SqlParams params{vouchType, number};
    const DocKind* kind = docKind(vouchType);
    // An unknown type falls to the Note family, which keeps a null kind from being dereferenced in
    // the branches below.
    const DocFamily family = kind ? kind->family : DocFamily::Note;
    // Names from the table of kinds only.
    if (family == DocFamily::SalesInvoice || family == DocFamily::PurchaseInvoice) {
        // The id is kept on the lines, so the line with the lowest key supplies it. The inner join
        // means an invoice without lines finds no row and gives an empty text.
        sql = QStringLiteral("SELECT b.cClue, a.bFirst FROM %1 a INNER JOIN %2 b ON a.%3 = b.%3 "
                             "WHERE a.%4 = ? AND a.%5 = ? ORDER BY b.%6 LIMIT 1")
                  .arg(kind->headTableName(), kind->lineTableName(), kind->headKey, kind->typeColumn,
                       kind->numberColumn, kind->lineKey);
    } else if (family == DocFamily::OtherDocument || family == DocFamily::ReceiptPayment) {
        sql = QStringLiteral("SELECT cPZID, bStartFlag FROM %1 WHERE %2 = ? AND %3 = ?")
                  .arg(kind->headTableName(), kind->typeColumn, kind->numberColumn);
        if (kind->sides == KindSides::Both && !kind->sideColumn.isEmpty()) {
            // The condition and its parameter must be added together, since values are bound by
            // position: type, number, then side.
            sql += QStringLiteral(" AND %1 = ?").arg(kind->sideColumn);
            params.emplace_back(flag);
        }
        sql += QStringLiteral(" LIMIT 1");
    } else if (vouchType == QLatin1String("50") || vouchType == QLatin1String("51")) {
        sql = QStringLiteral("SELECT cPZID, bStartFlag FROM Ap_Note WHERE cVouchType = ? AND cVouchID = ? "
                             "AND cFlag = ? LIMIT 1");
        params.emplace_back(flag);
    } else {
        return QStringLiteral("No cPZID");
    }
    const RecordSet rs = OpenRs(sql, params);
    if (rs.eof()) return QString();
    if (rs.field(1).toBool()) return QStringLiteral("期初");
    return rs.field(0).toString();
}

bool IsVouchBalanced(qint64 autoId)
{
    try {
        const RecordSet head = OpenRs(QStringLiteral("SELECT cLink, bd_c, iAmount FROM Ap_Vouch WHERE Auto_ID = ?"), {autoId});
        if (head.eof()) return false;
        // Head and lines share the same two columns, so one rule signs both. A debit head of
        // 100.00 with credit lines of 60.00 and 40.00 gives 100.00 - 60.00 - 40.00 = 0 and
        // balances.
        const auto signedAmount = [](const RecordSet& rs, int row) {
            const Money m = rs.at(row, QStringLiteral("iAmount")).toMoney();
            return rs.at(row, QStringLiteral("bd_c")).toBool() ? m : -m;
        };
        Money sum = signedAmount(head, 0);
        const RecordSet lines = OpenRs(QStringLiteral("SELECT bd_c, iAmount FROM Ap_Vouchs WHERE cLink = ?"),
                                       {head[QStringLiteral("cLink")].toString()});
        for (int r = 0; r < lines.recordCount(); ++r) sum += signedAmount(lines, r);
        // Rounded once, after adding: a rest of 0.004 passes, one of 0.01 does not. A document
        // without lines balances only when its own amount rounds to zero.
        return sum.rounded(2).isZero();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace arap
