// The receiving side of the remote transfer: the settings compared, the
// master data added, each marked bill checked against the account set and
// written as a received copy or refused with its reason, all in one run
// that a failure undoes whole.
#include "remote/BillImporter.h"

#include "platform/session/Writes.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/ItemClass.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/FieldRules.h"
#include "remote/ExchangeFile.h"

#include <cmath>
#include <limits>

namespace arap {

namespace billimport {

// The suite's own information wins; the session's value serves when there is none or it is empty.
QString localCurrencyOf(const Session& s)
{
    const QString fromInfo = s.sysInfo ? s.sysInfo->LocalCurrency() : QString();
    return fromInfo.isEmpty() ? s.localCurrency : fromInfo;
}

// Any other letter, and a character outside Latin-1, which toLatin1 turns into 0, counts as a
// whole number.
Kind kindOfType(QChar t)
{
    switch (t.toLatin1()) {
    case 't': return Kind::Text;
    case 'd': return Kind::Date;
    case 'm': return Kind::Amount;
    case 'r': return Kind::Real;
    default: return Kind::Number;
    }
}

namespace {

// A whole number as the file holds it: stored integers as they are, any
// other value by its text.
bool wholeNumber(const QVariant& v, qlonglong* n)
{
    // A real 3.0 still passes by its text "3", while 2.5 and 1e20 ("1e+20") fail. On failure *n is
    // left at 0.
    const int type = v.typeId();
    if (type == QMetaType::LongLong || type == QMetaType::Int) {
        *n = v.toLongLong();
        return true;
    }
    bool ok = false;
    *n = v.toString().trimmed().toLongLong(&ok);
    return ok;
}

}  // namespace

// A null passes without a refusal. For text and amounts the value is set even when there is a
// refusal, so callers must test refusal before they use value.
Checked checkValue(const QString& column, Kind kind, int maxBytes, const QVariant& v)
{
    Checked out;
    if (v.isNull() || !v.isValid()) return out;
    // Quotes at most 20 characters of the bad value, to keep the message short.
    const auto wrong = [&] {
        out.refusal = column + QLatin1Char('[') + v.toString().left(20) + QStringLiteral("]不正确！");
        return out;
    };
    switch (kind) {
    case Kind::Text: {
        // With maxBytes 20, ten characters are at most 20 bytes and pass unmeasured, while eleven
        // go to textRefusal to be decided. A limit of 0 or less skips the length test, but an
        // embedded null character is still passed on to textRefusal.
        const QString text = v.toString();
        // No character takes more than two bytes: a short text fits.
        if (text.contains(QChar(0)) || (maxBytes > 0 && text.size() * 2 > maxBytes)) out.refusal = textRefusal(column, text, maxBytes);
        out.value = SqlValue(text);
        return out;
    }
    case Kind::Date: {
        // Blank text counts as null. The time part is dropped: "2024-03-05 10:20" gives
        // 2024-03-05, and "2024-03-051" is refused because its eleventh character is neither a
        // space nor T.
        const QString text = v.toString().trimmed();
        if (text.isEmpty()) return out;
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (!d.isValid() || (text.size() > 10 && text.at(10) != QLatin1Char(' ') && text.at(10) != QLatin1Char('T'))) return wrong();
        out.value = SqlValue(d.toString(Qt::ISODate));
        return out;
    }
    case Kind::Number: {
        qlonglong n = 0;
        // Read as 64 bits but held to the range of int, so a larger value is refused here instead
        // of being cut later.
        if (!wholeNumber(v, &n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return wrong();
        out.value = SqlValue(n);
        return out;
    }
    case Kind::Amount: {
        qlonglong n = 0;
        // Amounts travel as whole Money units, so a text such as "12.50" is refused rather than
        // rounded.
        if (!wholeNumber(v, &n)) return wrong();
        const Money m = Money::fromUnits(n);
        out.refusal = amountRefusal(column, m);
        out.value = SqlValue(m);
        return out;
    }
    case Kind::Real: {
        bool ok = v.typeId() == QMetaType::Double;
        const double d = ok ? v.toDouble() : v.toString().trimmed().toDouble(&ok);
        // Text like "nan" or "inf" converts without an error, so finiteness has to be tested as
        // well.
        if (!ok || !std::isfinite(d)) return wrong();
        out.value = SqlValue(d);
        return out;
    }
    }
    return out;
}

Checked checkValue(const QString& table, const QString& column, Kind kind, const QVariant& v)
{
    return checkValue(column, kind, ColumnByteLimit(table, column), v);
}

// A column the file lacks reads as empty text, so the checks below treat it like a field that was
// not filled in.
QString textOf(const RecordSet& rs, const QString& column)
{
    const int i = rs.fieldIndex(column);
    return i < 0 ? QString() : rs.field(i).toString();
}

bool flagOf(const RecordSet& rs, const QString& column)
{
    const int i = rs.fieldIndex(column);
    return i >= 0 && rs.field(i).toBool();
}

Importer::Importer(const Session& s, Db& file, const std::optional<MailOrigin>& origin) : m_s(s), m_db(*s.db), m_file(file)
{
    // A mail without a readable date cannot be ordered: nothing is
    // compared or remembered for it.
    if (origin && origin->date.isValid() && !origin->site.isEmpty()) {
        m_site = origin->site;
        // UTC takes out the sender's time zone, and text in this form sorts in order of time.
        m_mailDate = origin->date.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        m_messageId = origin->messageId;
    }
}

// Tells whether the code's own row carries the end-level flag. While staging, the trial's master
// data has been rolled back, so rows it would add are read from m_added and the rest from the
// database.
bool Importer::endLevel(const QString& table, const QString& key, const QString& end, const QString& code)
{
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(end, table, key);
    if (!m_staging) return m_db.scalar(sql, {code}).toLongLong() != 0;
    // The separator character keeps table and column apart in the key, so that two different pairs
    // cannot run together.
    QHash<QString, bool>& known = m_leafCache[table + QChar(0x1f) + end];
    const auto hit = known.constFind(code);
    if (hit != known.constEnd()) return *hit;
    bool leaf = false;
    const QHash<QString, Row> added = m_added.value(table.toLower());
    // m_cleared is asked first and overrides the flag in an added row or in the database.
    if (m_cleared.value(table.toLower()).contains(code)) leaf = false;
    else if (const auto row = added.constFind(code); row != added.constEnd()) leaf = row->value(end.toLower()).toLongLong() != 0;
    else leaf = m_db.scalar(sql, {code}).toLongLong() != 0;
    known.insert(code, leaf);
    return leaf;
}

bool Importer::exists(const QString& table, const QString& key, const QString& code)
{
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, key);
    if (!m_staging) return !m_db.query(sql, {code}).eof();
    // The cache is keyed by table and code but not by the key column, so a table must be asked by
    // the same column throughout, as the calls in billRefusal do.
    QHash<QString, bool>& known = m_existsCache[table];
    const auto hit = known.constFind(code);
    if (hit != known.constEnd()) return *hit;
    const bool found = m_added.value(table.toLower()).contains(code) || !m_db.query(sql, {code}).eof();
    known.insert(code, found);
    return found;
}

// Names are lowered here, so look-ups in a Row must use lower case, such as "bend" or "cass_item".
// A set at its end gives an empty Row, which accountRefusal reads as "no such account".
Importer::Row Importer::rowOf(const RecordSet& rs)
{
    Row out;
    if (rs.eof()) return out;
    for (int i = 0; i < rs.fieldCount(); ++i) out.insert(rs.fieldNames().at(i).toLower(), rs.field(i).value());
    return out;
}

QString Importer::itemName(const QString& itemClass, const QString& itemCode)
{
    if (itemCode.isEmpty()) return QString();
    if (!m_staging) return ItemNameIn(m_db, itemClass, itemCode).value_or(QString());
    if (itemClassUndecided(itemClass)) return QString();
    const QString cacheKey = itemClass + QChar(0x1f) + itemCode;
    auto hit = m_itemNames.find(cacheKey);
    // An item without a name is cached as empty text too, so it is not searched for again on the
    // next line that names it.
    if (hit == m_itemNames.end()) hit = m_itemNames.insert(cacheKey, ItemNameIn(m_db, itemClass, itemCode).value_or(QString()));
    return *hit;
}

RecordSet Importer::localBill(const QString& type, const QString& number)
{
    // Limited to the session's own side, so a bill with the same type and number on the other side
    // is no duplicate. Callers use the first row, the one with the lowest iID.
    return m_db.query(QStringLiteral("SELECT * FROM Ap_CloseBill WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ? ORDER BY iID"),
                      {type, number, m_s.sysId()});
}

// Works out kinds, limits and positions once per row shape instead of once per value. Table and
// copied list are not compared on reuse, so a plan must be passed with the same two each time:
// m_headPlan with Ap_CloseBill and kHead, m_linePlan with Ap_CloseBills and kLine.
const ColumnPlan& Importer::planOf(ColumnPlan& plan, const QString& table, const RecordSet& rows, std::span<const char* const> copied)
{
    if (plan.shape == rows.fields() || (plan.shape && rows.fields() && plan.shape->names == rows.fieldNames())) return plan;
    plan.shape = rows.fields();
    plan.columns.clear();
    // The row id column stays in the list, merely unchecked, so that columns[i] still belongs to
    // field i of a row.
    for (const QString& name : rows.fieldNames())
        plan.columns.push_back({name, fixedKind(table, name), ColumnByteLimit(table, name), name.compare(kRowIdColumn, Qt::CaseInsensitive) != 0});
    plan.copied.clear();
    // A column the rows lack is kept as a negative position, which headValues and lineValues test
    // for.
    for (const char* c : copied) plan.copied.push_back(rows.fieldIndex(QLatin1String(c)));
    return plan;
}

Importer::Row Importer::accountRow(const QString& code)
{
    if (!m_staging) return rowOf(m_db.query(QStringLiteral("SELECT * FROM code WHERE ccode = ?"), {code}));
    const auto added = m_added.value(QStringLiteral("code")).constFind(code);
    if (added != m_added.value(QStringLiteral("code")).constEnd()) return *added;
    auto hit = m_accountCache.find(code);
    // An unknown account is cached as an empty Row, so it also costs one query.
    if (hit == m_accountCache.end())
        hit = m_accountCache.insert(code, rowOf(m_db.query(QStringLiteral("SELECT * FROM code WHERE ccode = ?"), {code})));
    return *hit;
}

// The reasons are tried in order: the account is unknown here, differs from the one sent, or is
// not at the end level. An empty result means it can be used.
QString Importer::accountRefusal(const QString& code)
{
    const Row local = accountRow(code);
    if (local.isEmpty()) return QStringLiteral("科目不合法");
    // Turns null into empty text, so that a null here and an empty text in the file do not count
    // as a difference.
    const auto localText = [&](const char* c) {
        const QVariant v = local.value(QLatin1String(c));
        return v.isNull() || !v.isValid() ? QString() : v.toString();
    };
    const auto localFlag = [&](const char* c) {
        const QVariant v = local.value(QLatin1String(c));
        return !(v.isNull() || !v.isValid()) && v.toLongLong() != 0;
    };
    // Asked once per importer. A file without account rows, as when the sender did not choose
    // them, skips the comparison; in a file that has some, an account that is missing counts as
    // differing.
    if (!m_fileHasCodes) m_fileHasCodes = !m_file.query(QStringLiteral("SELECT 1 FROM Code LIMIT 1")).eof();
    if (*m_fileHasCodes) {
        RecordSet sent = m_file.query(QStringLiteral("SELECT * FROM Code WHERE ccode = ?"), {code});
        bool differs = sent.eof();
        if (!differs) {
            for (const char* t : {"ccode", "ccode_name", "cclass", "cexch_name", "cmeasure", "cass_item", "cother"})
                if (localText(t) != textOf(sent, QLatin1String(t))) differs = true;
            for (const char* f : {"bdept", "bperson", "bcus", "bsup"})
                if (localFlag(f) != flagOf(sent, QLatin1String(f))) differs = true;
        }
        if (differs) return QStringLiteral("科目不合法或其辅助信息不一致");
    }
    // The end level is judged by the receiving account set alone; the sender's flag is not among
    // those compared above.
    if (!localFlag("bend")) return QStringLiteral("科目非末级");
    return QString();
}

// Returns the first reason found, or empty text when none applies. When checked is given, it
// receives the head's converted values in the order of the head plan, which spares headValues a
// second conversion.
QString Importer::billRefusal(const RecordSet& head, const RecordSet& local, const RecordSet& lines, std::vector<SqlValue>* checked)
{
    const bool ar = textOf(head, QStringLiteral("cFlag")) == QLatin1String("AR");
    const QString partnerTable = ar ? QStringLiteral("Customer") : QStringLiteral("Vendor");
    const QString partnerKey = ar ? QStringLiteral("cCusCode") : QStringLiteral("cVenCode");
    const QString partnerText = (ar ? QStringLiteral("客户") : QStringLiteral("供应商")) + QStringLiteral("不合法");

    if (!local.eof()) {
        // An existing bill may be overwritten just when it is itself a received copy, has not gone
        // to or come from the bank, and has no cCheckMan yet. One entered here with the same
        // number is a duplicate.
        if (!flagOf(local, QStringLiteral("bReceived"))) return QStringLiteral("单据号重复");
        if (flagOf(local, QStringLiteral("bToBank"))) return QStringLiteral("该单据已导出到网上银行，不能重复导入。");
        if (flagOf(local, QStringLiteral("bFromBank"))) return QStringLiteral("该单据来源网上银行，不能重复导入。");
        if (!textOf(local, QStringLiteral("cCheckMan")).isEmpty()) return QStringLiteral("单据做过后续处理");
    }
    const QDate date = QDate::fromString(textOf(head, QStringLiteral("dVouchDate")).left(10), Qt::ISODate);
    // An unreadable date gives period 0, which the test p < 1 below refuses.
    const int p = date.isValid() ? m_s.calendar.periodOf(date) : 0;
    const int first = m_s.sysInfo ? m_s.sysInfo->FirstPeriod() : 1;
    // The period sent must be the one this calendar gives for the date, and it must still be open.
    // With period 3 closed last and 1 the first, a bill in period 3 is refused and one in period 4
    // passes.
    if (head[QStringLiteral("iPeriod")].isNull() || head[QStringLiteral("iPeriod")].toInt() != p || p <= m_s.lastClosedPeriod || p < first ||
        p < 1)
        return QStringLiteral("会计月份不合法");
    // The partner is looked up even when its code is empty, unlike the optional fields that
    // follow.
    if (!exists(partnerTable, partnerKey, textOf(head, QStringLiteral("cDwCode")))) return partnerText;
    const auto departmentRefusal = [&](const QString& dept) -> QString {
        if (dept.isEmpty()) return QString();
        if (!exists(QStringLiteral("Department"), QStringLiteral("cDepCode"), dept)) return QStringLiteral("部门不合法");
        if (!endLevel(QStringLiteral("Department"), QStringLiteral("cDepCode"), QStringLiteral("bDepEnd"), dept))
            return QStringLiteral("部门非末级");
        return QString();
    };
    if (QString r = departmentRefusal(textOf(head, QStringLiteral("cDeptCode"))); !r.isEmpty()) return r;
    const QString person = textOf(head, QStringLiteral("cPerson"));
    if (!person.isEmpty() && !exists(QStringLiteral("Person"), QStringLiteral("cPersonCode"), person)) return QStringLiteral("业务员不合法");
    const QString code = textOf(head, QStringLiteral("cCode"));
    if (!code.isEmpty())
        if (QString r = accountRefusal(code); !r.isEmpty()) return r;
    const QString settle = textOf(head, QStringLiteral("cSSCode"));
    if (!settle.isEmpty()) {
        if (!exists(QStringLiteral("SettleStyle"), QStringLiteral("cSSCode"), settle)) return QStringLiteral("结算方式不合法");
        if (!endLevel(QStringLiteral("SettleStyle"), QStringLiteral("cSSCode"), QStringLiteral("bSSEnd"), settle))
            return QStringLiteral("结算方式非末级");
    }
    const QString currency = textOf(head, QStringLiteral("cexch_name"));
    // The local currency is compared first because it needs no row in foreigncurrency; an empty
    // name passes.
    if (!currency.isEmpty() && currency != localCurrencyOf(m_s) &&
        !exists(QStringLiteral("foreigncurrency"), QStringLiteral("cexch_name"), currency))
        return QStringLiteral("币种不合法");
    // A rate no account set keeps would turn the amounts into nonsense.
    if (const QVariant rate = head[QStringLiteral("iExchRate")].value(); !rate.isNull() && rate.isValid()) {
        bool read = false;
        const double r = rate.toString().trimmed().toDouble(&read);
        if (!read) return QStringLiteral("汇率不合法");
        if (QString why = rateRefusal(QStringLiteral("汇率"), r); !why.isEmpty()) return why;
    }
    const QString item = textOf(head, QStringLiteral("cItemCode"));
    if (!item.isEmpty()) {
        // The class is that of the bill's account here, not the cItem_Class sent with the head.
        const QString itemClass = code.isEmpty() ? QString() : accountRow(code).value(QStringLiteral("cass_item")).toString();
        if (itemClassUndecided(itemClass)) return QString();
        const QString cacheKey = itemClass + QChar(0x1f) + item;
        auto hit = m_itemCache.find(cacheKey);
        // A cached answer counts during staging only. Otherwise the items are queried afresh, and
        // the result merely replaces the entry.
        if (!m_staging || hit == m_itemCache.end()) {
            const QString rows = ItemRowsSql(m_db, itemClass);
            const bool found = !rows.isEmpty() && !m_db.query(QStringLiteral("SELECT 1 FROM (%1) i WHERE citemcode = ?").arg(rows), {item}).eof();
            hit = m_itemCache.insert(cacheKey, found);
        }
        if (!*hit) return QStringLiteral("项目不合法");
    }
    // Walks a copy, because the lines are gone through again below for their values and sums.
    for (RecordSet l = lines; !l.eof(); l.moveNext()) {
        if (!exists(partnerTable, partnerKey, textOf(l, QStringLiteral("cCusVen")))) return partnerText;
        if (QString r = departmentRefusal(textOf(l, QStringLiteral("cDepCode"))); !r.isEmpty()) return r;
        const QString linePerson = textOf(l, QStringLiteral("cPersonCode"));
        if (!linePerson.isEmpty() && !exists(QStringLiteral("Person"), QStringLiteral("cPersonCode"), linePerson))
            return QStringLiteral("业务员不合法");
        const QString km = textOf(l, QStringLiteral("cKm"));
        if (!km.isEmpty())
            if (QString r = accountRefusal(km); !r.isEmpty()) return r;
    }

    // What no bill may store: values beyond their columns, a bill without
    // lines or whose lines do not make up its amounts.
    const ColumnPlan& headPlan = planOf(m_headPlan, QStringLiteral("Ap_CloseBill"), head, kHead);
    const QVariantList& headRow = head.rows().at(head.position());
    // Filled with nulls up front, so that columns left out of the check still have their place.
    if (checked) checked->assign(headPlan.columns.size(), SqlValue(kNull));
    for (size_t i = 0; i < headPlan.columns.size(); ++i) {
        const ColumnPlan::Column& c = headPlan.columns[i];
        // Every other column in the file's row is checked, including those that are not copied.
        if (!c.checked) continue;
        Checked one = checkValue(c.name, c.kind, c.maxBytes, headRow.at(qsizetype(i)));
        if (!one.refusal.isEmpty()) return one.refusal.left(80);
        if (checked) (*checked)[i] = std::move(one.value);
    }
    // Without this a bill with both amounts zero and no lines would pass the comparison of sums.
    if (lines.isEmpty()) return kNotAddingUp;
    const ColumnPlan& linePlan = planOf(m_linePlan, QStringLiteral("Ap_CloseBills"), lines, kLine);
    Money sum, sumF;
    for (RecordSet l = lines; !l.eof(); l.moveNext()) {
        const QVariantList& lineRow = l.rows().at(l.position());
        for (size_t i = 0; i < linePlan.columns.size(); ++i) {
            const ColumnPlan::Column& c = linePlan.columns[i];
            if (!c.checked) continue;
            const Checked one = checkValue(c.name, c.kind, c.maxBytes, lineRow.at(qsizetype(i)));
            if (!one.refusal.isEmpty()) return one.refusal.left(80);
        }
        // Added after the row's columns have passed, so the amounts are known to be readable. A
        // head of 100.00 with lines of 60.00 and 40.00 passes; 60.00 and 39.99 do not.
        sum += l[QStringLiteral("iAmt")].toMoney();
        sumF += l[QStringLiteral("iAmt_f")].toMoney();
    }
    // Both the local and the foreign sums must match exactly; Money is compared without a
    // tolerance.
    if (sum != head[QStringLiteral("iAmount")].toMoney() || sumF != head[QStringLiteral("iAmount_f")].toMoney()) return kNotAddingUp;
    return QString();
}

// Copies the kHead columns and then adds the fields the receiver decides itself. The refusal of a
// value is not looked at here, so billRefusal has to come first.
ColumnValues Importer::headValues(const RecordSet& head, const std::vector<SqlValue>* checked)
{
    static const QStringList names = [] {
        QStringList out;
        for (const char* c : kHead) out << QLatin1String(c);
        return out;
    }();
    const ColumnPlan& plan = planOf(m_headPlan, QStringLiteral("Ap_CloseBill"), head, kHead);
    // A vector of another size, such as one billRefusal returned too early to fill, is ignored and
    // the values are converted again.
    const bool reuse = checked && checked->size() == plan.columns.size();
    const QVariantList& row = head.rows().at(head.position());
    ColumnValues values;
    values.reserve(std::size(kHead) + std::size(kHeadSet));
    for (qsizetype k = 0; k < names.size(); ++k) {
        const int i = plan.copied[size_t(k)];
        // field is called for its failure alone; the next line needs a position that is not
        // negative.
        if (i < 0) head.field(names[k]);  // a column the file lacks fails the run
        const ColumnPlan::Column& c = plan.columns[size_t(i)];
        values.emplace_back(names[k], reuse ? (*checked)[size_t(i)] : checkValue(c.name, c.kind, c.maxBytes, row.at(i)).value);
    }
    const QString type = textOf(head, QStringLiteral("cVouchType"));
    // The side is the session's own, whatever the file holds in cFlag.
    values.emplace_back(QStringLiteral("cFlag"), m_s.sysId());
    values.emplace_back(QStringLiteral("bReceived"), 1);
    // A new copy has nothing settled yet, so its remaining amounts start at the full ones: 100.00
    // sent gives 100.00 remaining.
    values.emplace_back(QStringLiteral("iRAmount"), head[QStringLiteral("iAmount")].toMoney());
    values.emplace_back(QStringLiteral("iRAmount_f"), head[QStringLiteral("iAmount_f")].toMoney());
    values.emplace_back(QStringLiteral("cSrcFlag"), QStringLiteral("A"));
    // Type 48 takes the receipt template and any other type the payment one. A template of 0 means
    // none and is stored as NULL.
    const int vt = type == QLatin1String("48") ? m_receiptTemplate : m_paymentTemplate;
    values.emplace_back(QStringLiteral("VT_ID"), vt == 0 ? SqlValue(kNull) : SqlValue(vt));
    const QString item = textOf(head, QStringLiteral("cItemCode"));
    values.emplace_back(QStringLiteral("cItemName"),
                        item.isEmpty() ? SqlValue(kNull) : SqlValue(itemName(textOf(head, QStringLiteral("cItem_Class")), item)));
    return values;
}

std::vector<ColumnValues> Importer::lineValues(const RecordSet& lines)
{
    static const QStringList names = [] {
        QStringList out;
        for (const char* c : kLine) out << QLatin1String(c);
        return out;
    }();
    std::vector<ColumnValues> out;
    // Leaves before planOf, as the empty set fileBill gives for a head without iid has no columns
    // to plan.
    if (lines.eof()) return out;
    const ColumnPlan& plan = planOf(m_linePlan, QStringLiteral("Ap_CloseBills"), lines, kLine);
    for (RecordSet l = lines; !l.eof(); l.moveNext()) {
        ColumnValues line;
        // The extra place is for the iID that WriteImportedBill puts in front, because the bill's
        // key is not known here.
        line.reserve(std::size(kLine) + std::size(kLineSet) + 1);
        const QVariantList& row = l.rows().at(l.position());
        for (qsizetype k = 0; k < names.size(); ++k) {
            const int i = plan.copied[size_t(k)];
            if (i < 0) l.field(names[k]);  // a column the file lacks fails the run
            const ColumnPlan::Column& c = plan.columns[size_t(i)];
            line.emplace_back(names[k], checkValue(c.name, c.kind, c.maxBytes, row.at(i)).value);
        }
        line.emplace_back(QStringLiteral("iRAmt"), l[QStringLiteral("iAmt")].toMoney());
        line.emplace_back(QStringLiteral("iRAmt_f"), l[QStringLiteral("iAmt_f")].toMoney());
        const QString xm = textOf(l, QStringLiteral("cXm"));
        line.emplace_back(QStringLiteral("cItemName"),
                          xm.isEmpty() ? SqlValue(kNull) : SqlValue(itemName(textOf(l, QStringLiteral("cXmClass")), xm)));
        out.push_back(std::move(line));
    }
    return out;
}

// Inserts the bill when local has no row; otherwise overwrites that row and replaces its lines.
// Values are bound in the same order as the names are joined, so the two lists must grow together.
void Importer::WriteImportedBill(const RecordSet& head, const RecordSet& local, const RecordSet& lines)
{
    const ColumnValues values = headValues(head);
    qint64 id = 0;
    if (local.eof()) {
        QStringList names, marks;
        SqlParams params;
        for (const auto& [name, value] : values) {
            names << name;
            marks << QStringLiteral("?");
            params.push_back(value);
        }
        // RETURNING hands back the new key in the same statement; it is needed at once for Auto_ID
        // and the lines.
        const QString sql = QStringLiteral("INSERT INTO Ap_CloseBill (%1) VALUES (%2) RETURNING iID").arg(names.join(u','), marks.join(u','));
        id = docWriteScalar(m_s, sql, params).toLongLong();
        if (id == 0) fail(QStringLiteral("WriteImportedBill"), QStringLiteral("单据[%1]未能写入").arg(textOf(head, QStringLiteral("cVouchID"))));
        docWrite(m_s, QStringLiteral("UPDATE Ap_CloseBill SET Auto_ID = iID WHERE iID = ?"), {id});
    } else {
        id = local[QStringLiteral("iID")].toInt64();
        QStringList sets;
        SqlParams params;
        for (const auto& [name, value] : values) {
            sets << name + QStringLiteral(" = ?");
            params.push_back(value);
        }
        // Goes in last because it binds the question mark of the WHERE clause, after those of the
        // SET list.
        params.push_back(SqlValue(id));
        docWrite(m_s, QStringLiteral("UPDATE Ap_CloseBill SET %1, Zorvts = Zorvts + 1 WHERE iID = ?").arg(sets.join(u',')), params);
        // The row keeps its iID, so the old lines have to go before the new ones are inserted
        // under the same key.
        docWrite(m_s, QStringLiteral("DELETE FROM Ap_CloseBills WHERE iID = ?"), {id});
    }
    // Each line is taken by value because the key is inserted into it.
    for (ColumnValues line : lineValues(lines)) {
        line.insert(line.begin(), {QStringLiteral("iID"), SqlValue(id)});
        insert(QStringLiteral("Ap_CloseBills"), line);
    }
}

std::pair<RecordSet, RecordSet> Importer::fileBill(const QString& type, const QString& number)
{
    indexFile();
    // If the file holds the same type and number twice, the row with the lowest rowid is used.
    RecordSet head = m_file.query(QStringLiteral("SELECT b.* FROM main.Ap_CloseBill b WHERE b.rowid = (SELECT rid FROM "
                                                 "temp.arap_bill_keys WHERE cVouchType = ? AND cVouchID = ? ORDER BY rid LIMIT 1)"),
                                  {type, number});
    // A listed bill that the file does not hold stops the whole run; it is not marked as refused.
    if (head.eof()) fail(QStringLiteral("ImportOneBill"), QStringLiteral("单据[%1]不存在").arg(number));
    RecordSet lines;
    // A head without iid gets no lines, and billRefusal then turns it down as not adding up.
    if (!head[QStringLiteral("iid")].isNull())
        lines = m_file.query(QStringLiteral("SELECT l.* FROM temp.arap_line_keys k JOIN main.Ap_CloseBills l ON l.rowid = k.rid "
                                            "WHERE k.iID = ? ORDER BY k.rid"),
                             {head[QStringLiteral("iid")].toInt64()});
    return {head, lines};
}

// Checks a single bill and writes it at once, leaving its result in the file: 0 with the reason,
// or 1 with whether it replaced a bill or was added. The mail is remembered for written bills
// only, after the check for a staler mail.
void Importer::ImportOneBill(const QString& type, const QString& number)
{
    RecordSet local = localBill(type, number);
    auto [head, lines] = fileBill(type, number);
    QString refusal = billRefusal(head, local, lines);
    if (refusal.isEmpty()) refusal = staleRefusal(type, number);
    if (!refusal.isEmpty()) {
        markFile(type, number, 0, refusal);
        return;
    }
    const bool replaced = !local.eof();
    WriteImportedBill(head, local, lines);
    rememberMail(type, number);
    markFile(type, number, 1, replaced ? QStringLiteral("覆盖") : QStringLiteral("追加"));
}

void Importer::indexFile()
{
    // The keys are a snapshot taken once per importer. They stay right because the run changes
    // marks in the file but adds or removes no bill rows.
    if (m_fileIndexed) return;
    // The file keys its bills by iid alone and is never changed here: the
    // keys a bill and its lines are found by go into temporary tables of
    // the file's connection, so each bill costs a look-up, not a scan.
    for (const char* sql : {"DROP TABLE IF EXISTS temp.arap_bill_keys", "DROP TABLE IF EXISTS temp.arap_line_keys",
                            "CREATE TEMP TABLE arap_bill_keys AS SELECT rowid AS rid, cVouchType, cVouchID FROM main.Ap_CloseBill",
                            "CREATE INDEX temp.ix_arap_bill_keys ON arap_bill_keys (cVouchType, cVouchID, rid)",
                            "CREATE TEMP TABLE arap_line_keys AS SELECT rowid AS rid, iID FROM main.Ap_CloseBills",
                            "CREATE INDEX temp.ix_arap_line_keys ON arap_line_keys (iID, rid)"})
        m_file.exec(QString::fromLatin1(sql));
    m_fileIndexed = true;
}

// The file's caption of a setting (its name when the file has none) and
// whether both sides hold it with the same value.
static std::pair<QString, bool> CheckExchangeSetting(const Session& s, Db& file, const QString& name)
{
    RecordSet sent = file.query(QStringLiteral("SELECT cCaption, cValue FROM AccInformation WHERE cSysID = 'AA' AND cName = ?"), {name});
    const QString caption = sent.eof() || textOf(sent, QStringLiteral("cCaption")).isEmpty() ? name : textOf(sent, QStringLiteral("cCaption"));
    // A setting that is missing or null in the file counts as different, even when it is missing
    // here too.
    if (sent.eof() || sent[QStringLiteral("cValue")].isNull()) return {caption, false};
    std::optional<QString> mine;
    if (name == QLatin1String("cBaseExch")) {
        // Taken from the same source as the currency check of the bills, and not straight from
        // AccInformation.
        mine = localCurrencyOf(s);
    } else {
        RecordSet rs = s.db->query(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AA' AND cName = ?"), {name});
        if (!rs.eof() && !rs[QStringLiteral("cValue")].isNull()) mine = rs[QStringLiteral("cValue")].toString();
    }
    return {caption, mine && *mine == textOf(sent, QStringLiteral("cValue"))};
}

}  // namespace billimport

using namespace billimport;

// Must agree with the mapping in ExportBills, since bills are looked up in the file by this type.
static QString typeOf(const SendRow& row) { return row.typeName == QStringLiteral("收款单") ? QStringLiteral("48") : QStringLiteral("49"); }

// Runs in stages: compare the settings, try out the master data, check and stage the bills, then
// write everything in one account transaction. Refused bills do not make the run fail; they are
// marked in the file. A std::exception is turned into an outcome with its cause and does not reach
// the caller.
ImportOutcome ImportBills(const Session& s, Db& file, const QList<SendRow>& rows, const ImportFeedback& feedback,
                          const std::optional<MailOrigin>& origin)
{
    const QStringList settings = {QStringLiteral("cBaseExch"), s.isAp() ? QStringLiteral("cProvClass") : QStringLiteral("cCustClass"),
                                  QStringLiteral("cAreaClass"), QStringLiteral("cDepLevel"), QStringLiteral("cSettleLevel"),
                                  QStringLiteral("cGradeLevel")};
    const auto status = [&](const QString& text) {
        if (feedback.status) feedback.status(text);
    };
    // Remembers that begin was called without its end, so the handler below closes the progress
    // display when needed and not twice.
    bool progressShown = false;
    try {
        for (const QString& name : settings) {
            const auto [caption, equal] = CheckExchangeSetting(s, file, name);
            // The first setting that differs ends the run before anything is written to either
            // database.
            if (!equal) return {false, caption + QStringLiteral("不一致，不能导入！"), 64};
        }
        status(QStringLiteral("正在导入基础数据，请稍侯..."));
        const CardTemplates templates(*s.db, s.operatorId, false);
        Importer importer(s, file, origin);
        importer.setTemplates(templates.defaultTemplate(s.sysId() + QStringLiteral("_R")),
                              templates.defaultTemplate(s.sysId() + QStringLiteral("_P")));
        // Declared after the importer and before the transactions below, so on any way out it runs
        // once those are gone and while the importer still exists. The destructor holds errors
        // back because it may run while another exception is on its way.
        struct StageGone {
            Importer& i;
            ~StageGone()
            {
                try {
                    i.dropStage();
                } catch (const Error&) {
                    // The connection's temporary tables go with it anyway.
                }
            }
        } stageGone{importer};

        // The account set is written in one short transaction at the end:
        // what the master data would add is found first in a transaction
        // that is undone, and every bill is checked against it and staged
        // in this connection's temporary tables meanwhile, locking nothing
        // other sessions write.
        QStringList plan;
        {
            Transaction trial(*s.db);
            // The returned plan is kept to be compared with what the real write reports later.
            plan = importer.ImportMasterData(true);
            trial.rollback();
        }
        status(QStringLiteral("正在导入单据信息，请稍侯..."));
        if (feedback.begin) feedback.begin(int(rows.size()));
        progressShown = true;

        // The marks of this run, all or none, kept with the account's commit.
        Transaction fileWork(file);
        // Clears the marks of an earlier import, so that a bill left out this time shows none.
        file.exec(QStringLiteral("UPDATE Ap_CloseBill SET iImported = NULL"));
        importer.openStage();
        importer.StageBills(rows, feedback.progress);
        // The marks as checked go into the file before the account set is
        // locked; the write then adds only those of bills it checked again.
        importer.writeMarks();

        Transaction accountWork(*s.db);
        // This call writes the master data in either case. An equal plan means the staged checks
        // were made against the same additions and still hold.
        if (importer.ImportMasterData(false) == plan) {
            importer.WriteStaged();
        } else {
            // The master data changed while the bills were checked: each
            // bill is checked again against what was written.
            importer.unstage();
            for (const SendRow& row : rows)
                if (row.marked) importer.ImportOneBill(typeOf(row), row.number);
        }
        importer.writeMarks();
        if (feedback.end) feedback.end();
        progressShown = false;
        // A hook that throws here leaves both transactions uncommitted.
        if (s.beforeWrite) s.beforeWrite(QStringLiteral("COMMIT"));
        // The account goes first, so the file does not get marks for bills whose commit failed.
        accountWork.commit();
        fileWork.commit();
        status(QString());
        return {true, QString(), 0};
    } catch (const std::exception& e) {
        // Both transactions were declared inside the try block and are already gone when this
        // runs.
        if (progressShown && feedback.end) feedback.end();
        status(QString());
        const QString cause = dynamic_cast<const Error*>(&e) ? static_cast<const Error&>(e).description() : QString::fromLocal8Bit(e.what());
        return {false, QStringLiteral("数据导入未成功,原因是[") + cause + QLatin1Char(']'), 64};
    }
}

}  // namespace arap

