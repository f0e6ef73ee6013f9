/*
 * Lists the vouchers made from this side's ledger rows and turns each into a display row with a
 * key. QueryVouchers builds a grouped statement over the detail ledger and, on the receivables
 * side, a second one over the bad-debt settings; both share the voucher and number conditions, get
 * their amounts from withAmount and end in appendRows. Each condition adds its text and its bound
 * value in the same step, and that order must be kept because the marks are matched by position.
 * The key written into a row is what VoucherKeyParts and VoucherIdOfKey later take apart.
 */
#include "vouchers/VoucherQuery.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "platform/text/ByteText.h"
#include "vouchers/VoucherKinds.h"

namespace arap {

namespace {

// The position in this list is the business type: typeCondition's cases and kQueryBadDebts count
// on it, so a type that moves here must move there too.
const QStringList kTypes = {
    QStringLiteral("全部"),         QStringLiteral("发票制单"),     QStringLiteral("应收单制单"),
    QStringLiteral("合同结算单制单"), QStringLiteral("收付款单制单"), QStringLiteral("核销制单"),
    QStringLiteral("票据处理制单"), QStringLiteral("汇兑损益制单"), QStringLiteral("转账制单"),
    QStringLiteral("并账制单"),     QStringLiteral("现结制单"),     QStringLiteral("坏账处理制单")};

// The detail-ledger condition of a business type.
QString typeCondition(const Session& s, int type)
{
    // The answer holds only fixed text and no marks, so it can be appended at any point without
    // shifting the bound values.
    const bool ap = s.isAp();
    switch (type) {
    case 1:
        return ap ? QStringLiteral(" AND a.cProcStyle IN ('01','02','03','04','05','06') AND a.cFlag = 'AP'")
                  : QStringLiteral(" AND a.cProcStyle IN ('26','27','28','29') AND a.cFlag = 'AR'");
    case 2:
        return ap ? QStringLiteral(" AND a.cProcStyle LIKE 'P%' AND a.cFlag = 'AP'")
                  : QStringLiteral(" AND a.cProcStyle LIKE 'R%' AND a.cFlag = 'AR'");
    // Conditions without cFlag rely on the voucher's coutsysname, which QueryVouchers tests, to
    // keep the other side's vouchers out.
    case 3: return QStringLiteral(" AND a.cProcStyle = '60'");
    case 4: return QStringLiteral(" AND a.cProcStyle IN ('48','49')");
    case 5: return QStringLiteral(" AND a.cProcStyle = '9P'");
    case 6: return QStringLiteral(" AND a.cProcStyle IN ('9A','9B','9C','9D','9E','TP')");
    case 7: return QStringLiteral(" AND a.cProcStyle = '9M'");
    case 8:
        return ap ? QStringLiteral(" AND a.cProcStyle IN ('9L','9J','9N') AND a.cFlag = 'AP'")
                  : QStringLiteral(" AND a.cProcStyle IN ('9K','9I','9N') AND a.cFlag = 'AR'");
    case 9: return QStringLiteral(" AND a.cProcStyle = 'BZ'");
    case 10: return QStringLiteral(" AND a.cProcStyle = 'XJ'");
    // The payables offer no such type, so the condition matches nothing there.
    case 11: return ap ? QStringLiteral(" AND 1 = 0") : QStringLiteral(" AND a.cProcStyle IN ('9G','9H')");
    // Type 0 and unknown numbers add no restriction.
    default: return QString();
    }
}

// The conditions both queries share, on the voucher's first line b.
void voucherConditions(const VoucherQueryConditions& c, QString& sql, SqlParams& params)
{
    if (!c.voucherType.isEmpty()) {
        sql += QStringLiteral(" AND b.csign = ?");
        params.push_back(c.voucherType);
    }
    // The stored dates are "YYYY-MM-DD" texts.
    if (c.dateFrom.isValid()) {
        // Texts of this form sort as their dates do: "2024-02-09" comes before "2024-02-10". Both
        // ends of the range are included.
        sql += QStringLiteral(" AND b.doutbilldate >= ?");
        params.push_back(c.dateFrom.toString(Qt::ISODate));
    }
    if (c.dateTo.isValid()) {
        sql += QStringLiteral(" AND b.doutbilldate <= ?");
        params.push_back(c.dateTo.toString(Qt::ISODate));
    }
    // The limit is optional rather than 0 when unset, so 0 remains a usable limit.
    if (c.voucherFrom) {
        sql += QStringLiteral(" AND b.ino_id >= ?");
        params.push_back(*c.voucherFrom);
    }
    if (c.voucherTo) {
        sql += QStringLiteral(" AND b.ino_id <= ?");
        params.push_back(*c.voucherTo);
    }
}

// Limits the business number, both ends included; a blank end stays open. The comparison is by
// text, so "10" comes before "9" and numbers of unequal length do not sort by value.
void range(const QString& column, const VoucherQueryConditions& c, QString& sql, SqlParams& params)
{
    if (!c.numberFrom.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND %1 >= ?").arg(column);
        params.push_back(c.numberFrom.trimmed());
    }
    if (!c.numberTo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND %1 <= ?").arg(column);
        params.push_back(c.numberTo.trimmed());
    }
}

QString dateText(const Field& f)
{
    // A value that cannot be read as a date is shown as its first ten characters, the length of
    // "YYYY-MM-DD".
    const QDate d = f.toDate();
    return d.isValid() ? d.toString(Qt::ISODate) : f.toString().left(10);
}

// The vouchers of a grouped statement with each one's amount, the sum of
// its debits, read by voucher id through the index.
QString withAmount(const QString& grouped)
{
    // The sum is taken outside the grouped statement because that one joins only the voucher's
    // first line and repeats it for each ledger row. The inner statement must therefore supply
    // cPZID. It is put in by a single replacement, so the percent sign of a LIKE pattern inside it
    // is left alone.
    return QStringLiteral("SELECT q.*, (SELECT SUM(g.md) FROM GL_accvouch g WHERE g.coutno_id = q.cPZID) AS mMoney "
                          "FROM (%1) q")
        .arg(grouped);
}

void appendRows(const Session& s, const RecordSet& r, const QString& typeName, QList<QVariantList>& rows)
{
    for (int i = 0; i < r.recordCount(); ++i) {
        const auto f = [&](const char* name) { return r.at(i, QLatin1String(name)); };
        // Booked is tested first, so a voucher both audited and booked shows only the booked mark.
        const QString mark = f("bSign").toInt() ? QStringLiteral("已记账") : f("bSH").toInt() ? QStringLiteral("已审核") : QString();
        // The cells must stand in the order of the column names at the end of QueryVouchers. A
        // given typeName replaces the one read, for statements that select no cTypeName.
        rows.push_back({dateText(f("dRegDate")), typeName.isEmpty() ? f("cTypeName").toString() : typeName,
                        f("cVouchID").toString(), f("cBill").toString(), dateText(f("doutbilldate")),
                        VoucherNumberText(f("cSign").toString(), f("ino_id").toInt()), mark,
                        VoucherKey(s.sysId(), f("iPeriod").toInt(), f("coutsign").toString(), f("cPZID").toString()),
                        f("mMoney").toMoney().toVariant()});
    }
}

}  // namespace

QStringList VoucherQueryTypes(const Session& s)
{
    QStringList out = kTypes;
    if (s.isAp()) {
        // Entry 2 changes its name and the last entry goes, so the numbers 0 to 10 keep their
        // meaning on both sides.
        out[2] = QStringLiteral("应付单制单");
        out.removeLast();
    }
    return out;
}

RecordSet QueryVouchers(const Session& s, const VoucherQueryConditions& c)
{
    if (!s.db) throw Error(-1, QStringLiteral("QueryVouchers"), QStringLiteral("数据库连接未打开"));
    QList<QVariantList> rows;

    QString a = QStringLiteral(
        "SELECT MAX(a.iSignSeq) AS iSignSeq, MAX(b.iPeriod) AS iPeriod, MAX(b.csign) AS cSign, MAX(b.ino_id) AS ino_id, MAX(a.cPZID) AS cPZID, "
        "MAX(a.dRegDate) AS dRegDate, MAX(c.cTypeName) AS cTypeName, MAX(a.cVouchID) AS cVouchID, MAX(b.cbill) AS cBill, "
        "MAX(b.doutbilldate) AS doutbilldate, MAX(b.coutsign) AS coutsign, "
        "CASE WHEN MAX(b.ccheck) IS NULL THEN 0 ELSE 1 END AS bSH, CASE WHEN MAX(b.cbook) IS NULL THEN 0 ELSE 1 END AS bSign "
        "FROM (Ap_Detail a INNER JOIN GL_accvouch b ON a.cPZID = b.coutno_id) "
        "LEFT JOIN Ap_VouchType c ON a.cProcStyle = c.cTypeCode "
        "WHERE (b.iflag IS NULL OR b.iflag = 2) AND b.coutsysname = ? AND b.inid = 1");
    SqlParams pa{s.sysId()};
    a += typeCondition(s, c.businessType);
    voucherConditions(c, a, pa);
    // The range is tested on ledger rows before grouping: one fitting document is enough to list
    // the voucher, and its amount is still that of the whole voucher.
    range(QStringLiteral("a.cVouchID"), c, a, pa);
    if (!c.partner.isEmpty()) {
        a += QStringLiteral(" AND a.cDwCode = ?");
        pa.push_back(c.partner);
    }
    if (!c.maker.isEmpty()) {
        a += QStringLiteral(" AND b.cbill = ?");
        pa.push_back(c.maker);
    }
    a += QStringLiteral(" GROUP BY a.cPZID");
    appendRows(s, s.db->query(withAmount(a) + QStringLiteral(" ORDER BY q.iSignSeq, q.cSign, q.ino_id"), pa), QString(), rows);

    // Provision vouchers are found through Ar_BadPara, so they need a statement of their own.
    if (!s.isAp() && (c.businessType == kQueryAllTypes || c.businessType == kQueryBadDebts)) {
        QString b = QStringLiteral(
            "SELECT MAX(b.iPeriod) AS iPeriod, MAX(b.csign) AS cSign, MAX(b.ino_id) AS ino_id, MAX(a.cPZID) AS cPZID, "
            "MAX(a.dJtDate) AS dRegDate, MAX(a.cCancelNo) AS cVouchID, MAX(b.cbill) AS cBill, "
            "MAX(b.doutbilldate) AS doutbilldate, MAX(b.coutsign) AS coutsign, "
            "CASE WHEN MAX(b.ccheck) IS NULL THEN 0 ELSE 1 END AS bSH, "
            "CASE WHEN MAX(b.cbook) IS NULL THEN 0 ELSE 1 END AS bSign "
            "FROM Ar_BadPara a INNER JOIN GL_accvouch b ON a.cPZID = b.coutno_id "
            "WHERE (b.iflag IS NULL OR b.iflag = 2) AND b.coutsysname = 'AR' AND b.inid = 1");
        // Starts empty because this statement has the system id in its text, where the first one
        // binds it.
        SqlParams pb;
        voucherConditions(c, b, pb);
        range(QStringLiteral("a.cCancelNo"), c, b, pb);
        if (!c.partner.isEmpty()) {
            // The partner is taken from the customer on the voucher's first line here, not from
            // the settings row.
            b += QStringLiteral(" AND b.ccus_id = ?");
            pb.push_back(c.partner);
        }
        if (!c.maker.isEmpty()) {
            b += QStringLiteral(" AND b.cbill = ?");
            pb.push_back(c.maker);
        }
        b += QStringLiteral(" GROUP BY a.cPZID");
        appendRows(s, s.db->query(withAmount(b), pb), QStringLiteral("计提坏账"), rows);
    }
    // Built even when no voucher was found, so the caller gets the columns in any case.
    return RecordSet({QStringLiteral("dRegDate"), QStringLiteral("cTypeName"), QStringLiteral("cVouchID"),
                      QStringLiteral("cBill"), QStringLiteral("doutbilldate"), QStringLiteral("cPZNo"),
                      QStringLiteral("cMark"), QStringLiteral("cKey"), QStringLiteral("mMoney")},
                     rows);
}

QString VoucherKey(const QString& sysId, int period, const QString& outSign, const QString& voucherId)
{
    // Period 3 of "AR" with sign "R" and id "X12" gives "AR,3,R,X12".
    return QStringLiteral("%1,%2,%3,%4").arg(sysId).arg(period).arg(outSign, voucherId);
}

// Empty parts are kept, so a key without a coutsign still splits into four.
QStringList VoucherKeyParts(const QString& key) { return key.split(QLatin1Char(',')); }

QString VoucherIdOfKey(const QString& key)
{
    // In "AR,3,R,X12" the last comma is the seventh character, and mid(7), which counts from 0,
    // starts at "X12". A text without a comma is returned whole.
    const int last = SumPos(key, QStringLiteral(","));
    return last > 0 ? key.mid(last) : key;
}

QStringList VoucherTypeTexts(const Session& s)
{
    // The CASE puts types without i_id last on both databases, which by themselves place Nulls at
    // opposite ends.
    const RecordSet r = s.db->query(QStringLiteral(
        "SELECT ctext FROM dsign ORDER BY CASE WHEN i_id IS NULL THEN 1 ELSE 0 END, i_id, cSign"));
    QStringList out;
    for (int i = 0; i < r.recordCount(); ++i) out << r.at(i, 0).toString();
    return out;
}

QString GetVoucherTypeCode(const Session& s, const QString& text)
{
    try {
        return GetSign(s, text);
    } catch (const Error&) {
        return QString();
    }
}

QString VoucherNumberText(const QString& sign, int number)
{
    // Four is the least width, not a limit: 12 becomes "0012" and 12345 stays as it is.
    return sign + QLatin1Char('-') + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

}  // namespace arap
