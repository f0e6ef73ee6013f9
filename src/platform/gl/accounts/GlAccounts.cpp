/*
 * Answers questions about the chart of accounts and its currencies by querying `code`,
 * `foreigncurrency` and `AccInformation`. Lookups by code or name trim the text first and give an
 * empty result for blank text without asking the database. Full property records go through one
 * column list and one row reader, whose orders must agree. fullName cuts a code into its upper
 * levels with the lengths that gradeLengths reads and GradeLengths parses. Nothing is cached, so a
 * changed chart shows at the next call.
 */
#include "platform/gl/accounts/GlAccounts.h"

#include "platform/db/Db.h"

#include <QHash>

namespace arap {

QString GlAccounts::check(const QString& text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return QString();
    // The account of the code comes first; without it, a second row means
    // the name is shared.
    const RecordSet rs = m_db.query(QStringLiteral("SELECT ccode FROM code WHERE ccode = ? OR ccode_name = ? "
                                                   "ORDER BY CASE WHEN ccode = ? THEN 0 ELSE 1 END, ccode LIMIT 2"),
                                    {t, t, t});
    if (rs.isEmpty()) return QString();
    const QString first = rs.field(0).toString();
    // The ordering puts a code match in the first row, so it wins even when another account bears
    // the same text as its name. Without a code match, one row is an unshared name, while two
    // rows, say 1001 and 1002 both named 现金, answer empty. LIMIT 2 is enough to tell these cases
    // apart.
    if (first == t || rs.recordCount() == 1) return first;
    return QString();
}

namespace {

// propertiesAt reads these columns by position, so a column added or moved here must be added or
// moved there too. The trailing space lets the callers append their WHERE clause directly.
const QString kColumns = QStringLiteral(
    "SELECT ccode, ccode_name, igrade, bend, cother, bcus, bsup, bdept, bperson, cexch_name, cass_item, bitem, "
    "bproperty, cmeasure, bcDefine1, bcDefine2, bcDefine3, bcDefine4, bcDefine5, bcDefine6, bcDefine7, bcDefine8, "
    "bcDefine9, bcDefine10 FROM code ");

// The code and the name are kept as stored; the other texts are trimmed, so a column that holds
// just blanks reads as none.
KmProperties propertiesAt(const RecordSet& rs, int r)
{
    KmProperties p;
    p.found = true;
    p.ccode = rs.at(r, 0).toString();
    p.ccode_name = rs.at(r, 1).toString();
    p.igrade = rs.at(r, 2).toInt();
    p.bEnd = rs.at(r, 3).toBool();
    p.cOther = rs.at(r, 4).toString().trimmed();
    p.AssCustomer = rs.at(r, 5).toBool();
    p.AssVendor = rs.at(r, 6).toBool();
    p.AssDept = rs.at(r, 7).toBool();
    p.AssPerson = rs.at(r, 8).toBool();
    p.cExch_Name = rs.at(r, 9).toString().trimmed();
    p.cAss_Item = rs.at(r, 10).toString().trimmed();
    p.AssItem = rs.at(r, 11).toBool();
    p.bProperty = rs.at(r, 12).toBool();
    p.cMeasure = rs.at(r, 13).toString().trimmed();
    // The ten flags start at column 14: bcDefine1 goes to index 0 and bcDefine10, in column 23, to
    // index 9.
    for (int k = 0; k < 10; ++k) p.bcDefine[size_t(k)] = rs.at(r, 14 + k).toBool();
    return p;
}

}  // namespace

KmProperties GlAccounts::properties(const QString& code) const
{
    const QString c = code.trimmed();
    if (c.isEmpty()) return {};
    const RecordSet rs = m_db.query(kColumns + QStringLiteral("WHERE ccode = ?"), {c});
    if (rs.isEmpty()) return {};
    return propertiesAt(rs, 0);
}

// The result has one entry per requested code at the same index, repeats included; a blank or
// unknown code gets a default record with found false. For "1001", " 1001" and "" one placeholder
// is bound and three entries come back, the last not found.
std::vector<KmProperties> GlAccounts::properties(const QStringList& codes) const
{
    // Each account once, in one statement.
    QStringList distinct;
    for (const QString& code : codes) {
        const QString c = code.trimmed();
        if (!c.isEmpty() && !distinct.contains(c)) distinct << c;
    }
    QHash<QString, KmProperties> known;
    // With nothing but blank codes there is no placeholder for the IN list, so the query is
    // skipped.
    if (!distinct.isEmpty()) {
        SqlParams params(distinct.cbegin(), distinct.cend());
        const RecordSet rs = m_db.query(
            kColumns + QStringLiteral("WHERE ccode IN (%1)").arg(QStringList(distinct.size(), QStringLiteral("?")).join(',')),
            params);
        for (int r = 0; r < rs.recordCount(); ++r) {
            KmProperties p = propertiesAt(rs, r);
            // The key is trimmed like the requested codes, so a code stored with padding is still
            // found below.
            known.insert(p.ccode.trimmed(), std::move(p));
        }
    }
    std::vector<KmProperties> out;
    out.reserve(size_t(codes.size()));
    for (const QString& code : codes) out.push_back(known.value(code.trimmed()));
    return out;
}

QString GlAccounts::name(const QString& code) const
{
    const QString c = code.trimmed();
    if (c.isEmpty()) return QString();
    return m_db.scalar(QStringLiteral("SELECT ccode_name FROM code WHERE ccode = ?"), {c}).toString();
}

// With level ends 4, 6 and 8, the code 10020101 looks up 1002, 100201 and itself. A length equal
// to the code's own is passed over because the code is appended last. When the scheme gives no
// lengths, the path is just the account's own name.
QString GlAccounts::fullName(const QString& code) const
{
    const QString c = code.trimmed();
    if (c.isEmpty()) return QString();
    QStringList codes;
    for (int length : gradeLengths())
        if (length < c.size()) codes << c.left(length);
    codes << c;
    QString marks;
    SqlParams params;
    for (const QString& k : codes) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        params.push_back(k);
    }
    const RecordSet rs =
        m_db.query(QStringLiteral("SELECT ccode, ccode_name FROM code WHERE ccode IN (%1)").arg(marks), params);
    // IN returns the rows in no promised order, so the names are collected by code and the path is
    // built by walking the codes from the top.
    QHash<QString, QString> names;
    for (int r = 0; r < rs.recordCount(); ++r) names.insert(rs.at(r, 0).toString().trimmed(), rs.at(r, 1).toString());
    if (!names.contains(c)) return QString();
    QStringList path;
    for (const QString& k : codes)
        if (names.contains(k)) path << names.value(k);
    return path.join(QLatin1Char('/'));
}

WbProperties GlAccounts::currency(const QString& name) const
{
    const QString n = name.trimmed();
    if (n.isEmpty()) return {};
    const RecordSet rs = m_db.query(
        QStringLiteral("SELECT cexch_name, cexch_code, idec, bcal, nerror FROM foreigncurrency WHERE cexch_name = ?"), {n});
    if (rs.isEmpty()) return {};
    WbProperties w;
    w.found = true;
    w.cexch_name = rs.at(0, 0).toString();
    w.cexch_code = rs.at(0, 1).toString();
    // A missing number of decimals counts as 2, while a stored 0 is kept.
    w.idec = rs.at(0, 2).isNull() ? 2 : rs.at(0, 2).toInt();
    w.bcal = rs.at(0, 3).toBool();
    w.nerror = rs.at(0, 4).toDouble();
    return w;
}

// With hyphens each part is a number, so a level may be longer than nine: "12-2" gives 12 and 14.
// Without hyphens each digit is one level. One bad part, as in "4--2" or "402", empties the whole
// result instead of giving a partial scheme.
QList<int> GradeLengths(const QString& scheme)
{
    const QString t = scheme.trimmed();
    QList<int> parts;
    if (t.contains(QLatin1Char('-'))) {
        for (const QString& part : t.split(QLatin1Char('-'))) {
            bool ok = false;
            const int n = part.trimmed().toInt(&ok);
            if (!ok || n <= 0) return {};
            parts << n;
        }
    } else {
        for (QChar c : t) {
            if (!c.isDigit() || c.digitValue() == 0) return {};
            parts << c.digitValue();
        }
    }
    QList<int> ends;
    int total = 0;
    for (int n : parts) ends << (total += n);
    return ends;
}

QList<int> GlAccounts::gradeLengths() const
{
    return GradeLengths(m_db.scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AA' AND "
                                                   "cName = 'cGradeLevel'"))
                            .toString());
}

namespace {

// Expects the code in column 0 and the name in column 1, as the list queries below select them.
QList<KmEntry> entriesOf(const RecordSet& rs)
{
    QList<KmEntry> out;
    out.reserve(rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r) out.append({rs.at(r, 0).toString(), rs.at(r, 1).toString()});
    return out;
}

}  // namespace

QList<KmEntry> GlAccounts::partnerAccounts(bool vendors) const
{
    return entriesOf(m_db.query(vendors ? QStringLiteral("SELECT ccode, ccode_name FROM code WHERE bsup = 1 ORDER BY ccode")
                                        : QStringLiteral("SELECT ccode, ccode_name FROM code WHERE bcus = 1 ORDER BY ccode")));
}

QList<KmEntry> GlAccounts::controlledAccounts(const QString& sysId, bool leafOnly) const
{
    QString sql = QStringLiteral("SELECT ccode, ccode_name FROM code WHERE cother = ?");
    // The filter has to go in before ORDER BY, which is why the statement is put together in three
    // steps.
    if (leafOnly) sql += QStringLiteral(" AND bend = 1");
    sql += QStringLiteral(" ORDER BY ccode");
    return entriesOf(m_db.query(sql, {sysId.trimmed()}));
}

QString AccountProperty(Db& db, const QString& code, int property)
{
    const KmProperties a = GlAccounts(db).properties(code);
    // Without this test an unknown code would answer "0" for the grade and "False" for the last
    // level instead of an empty text.
    if (!a.found) return QString();
    switch (property) {
    case 0: return a.ccode;
    case 1: return a.ccode_name;
    case 2: return QString::number(a.igrade);
    case 3: return a.cExch_Name;
    case 4: return a.bEnd ? QStringLiteral("True") : QStringLiteral("False");
    case 9: return a.cAss_Item;
    case 12: return a.cOther;
    default: return QString();
    }
}

}  // namespace arap
