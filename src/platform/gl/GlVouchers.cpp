/*
 * Reads rows of the waiting table arap_VouchWb and of GL_accvouch into vouchers, and writes
 * vouchers back to the ledger. Loading goes through group, which cuts ordered rows into vouchers,
 * and for stored ones through attachRemarks. Both saves call check first and then, inside
 * runWrite, prepareLines, insertLines and finish, in that order. They work on a copy, which
 * replaces the caller's voucher only after success. check leaves the type's order in m_checkedType
 * for prepareLines, which uses it up.
 */
#include "platform/gl/GlVouchers.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/WriteRunner.h"
#include "platform/gl/CodeRemarks.h"
#include "platform/gl/accounts/GlAccounts.h"

#include <QMap>

namespace arap {

namespace {

// The columns of GL_accvouch a line may write (i_id is the table's own).
const QStringList& glColumns()
{
    // This list decides what insertLines sends to GL_accvouch and in which column order. A line
    // may hold other keys, such as the code remarks, which are left out here and go to
    // GL_CodeRemark instead. A new ledger column must be added here to be saved.
    static const QStringList columns = [] {
        const QString all = QStringLiteral(
            "iperiod csign isignseq ino_id inid dbill_date idoc cbill ccheck cbook ibook ccashier iflag ctext1 ctext2 "
            "cdigest ccode cexch_name md mc md_f mc_f nfrat nd_s nc_s csettle cn_id dt_date cdept_id cperson_id "
            "ccus_id csup_id citem_id citem_class cname ccode_equal bvouchedit bvouchaddordele bvouchmoneyhold "
            "bvalueedit bcodeedit bpcsedit bdeptedit bitemedit bcussupinput ccodecontrol coutaccset ioutyear "
            "coutsysname coutsysver ioutperiod coutsign coutno_id doutbilldate doutdate coutbillsign coutid cdefine1 "
            "cdefine2 cdefine3 cdefine4 cdefine5 cdefine6 cdefine7 cdefine8 cdefine9 cdefine10 cdefine11 cdefine12 "
            "cdefine13 cdefine14 cdefine15 cdefine16");
        return all.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }();
    return columns;
}

const QStringList kMoneyColumns = {QStringLiteral("md"), QStringLiteral("mc"), QStringLiteral("md_f"),
                                   QStringLiteral("mc_f")};
// The edit switches a line carries. GlLine::added gives each of them a starting value; a switch
// left out here would not be set on a new line.
const QStringList kSwitches = {QStringLiteral("bvouchedit"), QStringLiteral("bvouchaddordele"),
                               QStringLiteral("bvouchmoneyhold"), QStringLiteral("bvalueedit"),
                               QStringLiteral("bcodeedit"), QStringLiteral("bpcsedit"),
                               QStringLiteral("bdeptedit"), QStringLiteral("bitemedit"),
                               QStringLiteral("bcussupinput")};

// The columns of a result as lines keep them: lower-case names, which are
// amounts, where i_id is (the table's own, not kept). Worked out once per
// result, not per line.
struct LineColumns {
    QStringList names;
    std::vector<bool> money;
    std::vector<bool> own;

    explicit LineColumns(const RecordSet& rs)
    {
        for (int c = 0; c < rs.fieldCount(); ++c) {
            names << rs.fieldNames().at(c).toLower();
            money.push_back(kMoneyColumns.contains(names.last()));
            own.push_back(names.last() == QLatin1String("i_id"));
        }
    }
};

// Amounts are kept as whole Money units instead of the database's own value, the same form as the
// zeros in GlLine::added. i_id is dropped, so a row read from one table never carries its key into
// another.
GlLine lineOf(const RecordSet& rs, int row, const LineColumns& columns)
{
    GlLine line;
    line.col.reserve(rs.fieldCount());
    for (int c = 0; c < rs.fieldCount(); ++c) {
        if (columns.own[size_t(c)]) continue;
        QVariant v = rs.at(row, c).value();
        if (columns.money[size_t(c)]) v = qlonglong(Money::fromVariant(v).units());
        line.col.insert(columns.names.at(c), v);
    }
    return line;
}


// A line with only a digest is not blank: it stays in the voucher, and check then refuses it for
// lack of an account. Foreign amounts and quantities do not count, so a line holding nothing else
// is dropped.
bool isBlank(const GlLine& l)
{
    return l.text(QStringLiteral("ccode")).isEmpty() && l.money(QStringLiteral("md")).isZero() &&
           l.money(QStringLiteral("mc")).isZero() && l.text(QStringLiteral("cdigest")).isEmpty();
}

QString lineRefusal(int n, const QString& code, const QString& tail)
{
    return QStringLiteral("第%1行科目[%2]%3").arg(n).arg(code, tail);
}

}  // namespace

QString GlLine::text(const QString& name) const
{
    const QVariant v = value(name);
    return v.isNull() || !v.isValid() ? QString() : v.toString().trimmed();
}

Money GlLine::money(const QString& name) const { return Money::fromVariant(value(name)); }

GlLine GlLine::added(const QString& controlText)
{
    GlLine l;
    // bvouchmoneyhold starts at 0 because it works the other way round: when set, it locks the
    // amounts. The other switches grant a right, so a new line may be edited throughout, within
    // its control text.
    for (const QString& sw : kSwitches) l.set(sw, sw == QStringLiteral("bvouchmoneyhold") ? 0 : 1);
    l.set(QStringLiteral("ccodecontrol"), controlText);
    l.set(QStringLiteral("md"), qlonglong(0));
    l.set(QStringLiteral("mc"), qlonglong(0));
    return l;
}

// Turns the stored switches into what may be edited on the line. check reads the same rights, and
// asks for a missing customer, supplier, department, person or item only where the line lets the
// user enter one.
GlLineRights GlLineRights::of(const GlLine& line)
{
    GlLineRights r;
    const bool pcs = line.flag(QStringLiteral("bPCSedit"));
    const bool input = line.flag(QStringLiteral("bCusSupInput"));
    const bool noPartner = line.text(QStringLiteral("ccus_id")).isEmpty() && line.text(QStringLiteral("csup_id")).isEmpty();
    r.account = line.flag(QStringLiteral("bcodeedit"));
    r.amounts = line.flag(QStringLiteral("bvalueedit")) && !line.flag(QStringLiteral("bvouchmoneyhold"));
    // Without bPCSedit, bCusSupInput still allows a partner to be filled in while both partner
    // columns are empty. As soon as either holds a code, the right is gone. The person follows the
    // same pattern with its own column.
    r.partner = pcs || (input && noPartner);
    r.person = pcs || (input && line.text(QStringLiteral("cperson_id")).isEmpty());
    r.department = line.flag(QStringLiteral("bDeptedit"));
    r.item = line.flag(QStringLiteral("bItemedit"));
    return r;
}

// One locked line locks the whole voucher; a voucher without lines is not read-only.
bool GlVoucher::readOnly() const
{
    for (const GlLine& l : lines)
        if (!l.flag(QStringLiteral("bvouchedit"))) return true;
    return false;
}

// Adding or deleting needs the consent of every line, since one line that forbids it fixes the set
// of lines for the voucher.
bool GlVoucher::mayAddOrDelete() const
{
    if (readOnly()) return false;
    for (const GlLine& l : lines)
        if (!l.flag(QStringLiteral("bvouchAddordele"))) return false;
    return true;
}

// Sums all lines, blank ones included; as those have zero debit and credit, the totals agree with
// the ones check compares.
Money GlVoucher::debit() const
{
    Money sum;
    for (const GlLine& l : lines) sum += l.money(QStringLiteral("md"));
    return sum;
}

Money GlVoucher::credit() const
{
    Money sum;
    for (const GlLine& l : lines) sum += l.money(QStringLiteral("mc"));
    return sum;
}

QString GlVoucherTypeName(Db& db, const QString& csign)
{
    return db.scalar(QStringLiteral("SELECT ctext FROM dsign WHERE cSign = ?"), {csign.trimmed()}).toString();
}

// Types without an i_id come last. The order matters beyond display: group takes the first entry
// as the type of a waiting voucher that names none.
QStringList GlVoucherTypes(Db& db)
{
    QStringList out;
    for (RecordSet rs = db.query(QStringLiteral(
             "SELECT cSign FROM dsign ORDER BY CASE WHEN i_id IS NULL THEN 1 ELSE 0 END, i_id, cSign")); !rs.eof(); rs.moveNext())
        out << rs[QStringLiteral("cSign")].toString();
    return out;
}

// An empty control text accepts any account. A leading "!" lists the marks that are refused, with
// blanks between them and an optional closing "#"; other texts name the one mark required. Case
// and outer blanks do not matter. With "!ab cd#", an account marked "Ab" is refused, while one
// marked "ef" or not marked passes. With "ab", an unmarked account is refused.
bool GlControlAllows(const QString& controlText, const QString& accountOther)
{
    const QString text = controlText.trimmed();
    const QString other = accountOther.trimmed().toUpper();
    if (text.isEmpty()) return true;
    if (text.startsWith(QLatin1Char('!'))) {
        QString ids = text.mid(1);
        if (ids.endsWith(QLatin1Char('#'))) ids.chop(1);
        const QStringList refused = ids.toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return other.isEmpty() || !refused.contains(other);
    }
    return other == text.toUpper();
}

int BookGlVouchers(Db& db, int upToPeriod, const QString& operatorName)
{
    // Shared by the count and the update, so both speak of the same lines: numbered, not yet
    // booked and with iflag 0 or Null. Lines with another iflag are passed over.
    static const QString kOpen = QStringLiteral(
        "iPeriod <= ? AND ino_id IS NOT NULL AND COALESCE(iflag, 0) = 0 AND COALESCE(cbook, '') = ''");
    Transaction t(db);
    // Counted before the update, because that fills cbook and the condition would no longer find
    // the lines. DISTINCT counts vouchers, not lines: two vouchers of three lines each give 2.
    const int vouchers =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT iPeriod, csign, ino_id FROM GL_accvouch WHERE ") +
                      kOpen + QStringLiteral(") v"),
                  {upToPeriod})
            .toInt();
    // A checker already entered is kept; only lines without one get the operator. The parameters
    // follow the statement's order: checker, booker, then the period of the condition.
    db.exec(QStringLiteral("UPDATE GL_accvouch SET ccheck = CASE WHEN COALESCE(ccheck, '') = '' THEN ? ELSE ccheck END, "
                           "cbook = ?, ibook = 1 WHERE ") +
                kOpen,
            {operatorName, operatorName, upToPeriod});
    t.commit();
    return vouchers;
}

// Starts a new voucher whenever the key differs from the row before, so the rows must arrive
// ordered by the key columns; a key that came back later would open a second voucher. The head
// values are taken from the first row of each group, and later rows only add lines.
std::vector<GlVoucher> GlVoucherStore::group(const RecordSet& rows, const QStringList& keys, bool stored)
{
    std::vector<GlVoucher> out;
    QString lastKey;
    // The types are read only for waiting rows, and once for the whole result.
    const QString firstType = stored ? QString() : GlVoucherTypes(*m_s.db).value(0);
    const LineColumns columns(rows);
    for (int r = 0; r < rows.recordCount(); ++r) {
        QStringList parts;
        for (const QString& k : keys) parts << rows.at(r, k).toString();
        const QString key = parts.join(QLatin1Char('|'));
        GlLine line = lineOf(rows, r, columns);
        if (out.empty() || key != lastKey) {
            lastKey = key;
            GlVoucher v;
            v.waiting = !stored;
            v.csign = line.text(QStringLiteral("csign"));
            if (v.csign.isEmpty()) v.csign = firstType;
            v.number = stored ? line.value(QStringLiteral("ino_id")).toInt() : 0;
            // The source document's date comes first, then the voucher date, then the login date,
            // so the voucher gets a date even when both columns are empty or unreadable.
            v.date = dateFromText(line.text(QStringLiteral("doutbilldate")));
            if (!v.date.isValid()) v.date = dateFromText(line.text(QStringLiteral("dbill_date")));
            if (!v.date.isValid()) v.date = m_s.loginDate;
            // A stored voucher keeps the period it is filed under, as that is part of its key; a
            // waiting one has none yet and gets it from the date just found.
            v.period = stored ? line.value(QStringLiteral("iperiod")).toInt() : m_s.calendar.periodOf(v.date);
            v.idoc = line.value(QStringLiteral("idoc")).toInt();
            v.maker = line.text(QStringLiteral("cbill"));
            v.checker = line.text(QStringLiteral("ccheck"));
            v.booker = line.text(QStringLiteral("cbook"));
            v.cashier = line.text(QStringLiteral("ccashier"));
            v.iflag = line.value(QStringLiteral("iflag")).toInt();
            v.outNoId = line.text(QStringLiteral("coutno_id"));
            v.outSysName = line.text(QStringLiteral("coutsysname"));
            v.outSign = line.text(QStringLiteral("coutsign"));
            out.push_back(std::move(v));
        }
        out.back().lines.push_back(std::move(line));
    }
    return out;
}

void GlVoucherStore::attachRemarks(std::vector<GlVoucher>& vouchers)
{
    if (vouchers.empty()) return;
    // The first code-remark row of each line.
    QMap<QString, GlLine> remarks;
    // A single voucher is read by its key. For several, the whole remark table is read once
    // instead of one query per voucher.
    const bool one = vouchers.size() == 1;
    const GlVoucher& v0 = vouchers.front();
    RecordSet rs = one ? m_s.db->query(QStringLiteral("SELECT * FROM GL_CodeRemark WHERE iPeriod = ? AND cSign = ? AND ino_id = ? "
                                                      "ORDER BY i_id"),
                                       {v0.period, v0.csign, v0.number})
                       : m_s.db->query(QStringLiteral("SELECT * FROM GL_CodeRemark ORDER BY i_id"));
    const LineColumns columns(rs);
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QString key = QStringLiteral("%1|%2|%3|%4")
                                .arg(rs.at(r, QStringLiteral("iPeriod")).toInt())
                                .arg(rs.at(r, QStringLiteral("cSign")).toString())
                                .arg(rs.at(r, QStringLiteral("ino_id")).toInt())
                                .arg(rs.at(r, QStringLiteral("inid")).toInt());
        // Inserting again would replace the entry, so the test is what keeps the row with the
        // lowest i_id.
        if (!remarks.contains(key)) remarks.insert(key, lineOf(rs, r, columns));
    }
    for (GlVoucher& v : vouchers)
        for (GlLine& l : v.lines) {
            const QString key = QStringLiteral("%1|%2|%3|%4")
                                    .arg(v.period)
                                    .arg(v.csign)
                                    .arg(v.number)
                                    .arg(l.value(QStringLiteral("inid")).toInt());
            const auto it = remarks.constFind(key);
            if (it == remarks.constEnd()) continue;
            // Once a row is found, all ten columns are set, empty ones too; a line without a row
            // is left as it was.
            for (const QString& c : CodeRemarkColumns()) l.set(c, it->value(c));
        }
}

// The order by coutno_id is what group relies on here; inid and i_id then fix the order of the
// lines within a voucher.
std::vector<GlVoucher> GlVoucherStore::loadWaiting()
{
    const RecordSet rows = m_s.db->query(QStringLiteral("SELECT * FROM arap_VouchWb ORDER BY coutno_id, inid, i_id"));
    return group(rows, {QStringLiteral("coutno_id")}, false);
}

std::optional<GlVoucher> GlVoucherStore::load(const QString& sysId, int period, const QString& outSign,
                                              const QString& outNoId)
{
    const RecordSet rows = m_s.db->query(
        QStringLiteral("SELECT * FROM GL_accvouch WHERE COALESCE(coutsysname, '') = ? AND iPeriod = ? "
                       "AND COALESCE(coutsign, '') = ? AND coutno_id = ? ORDER BY csign, ino_id, inid"),
        {sysId.trimmed(), period, outSign.trimmed(), outNoId.trimmed()});
    std::vector<GlVoucher> v = group(rows, {QStringLiteral("iperiod"), QStringLiteral("csign"), QStringLiteral("ino_id")}, true);
    if (v.empty()) return std::nullopt;
    // Several vouchers may share one source number; the first by type and number is taken. Cutting
    // the list before attachRemarks also lets that use its query for a single voucher.
    v.resize(1);
    attachRemarks(v);
    return v.front();
}

std::optional<GlVoucher> GlVoucherStore::load(int period, const QString& csign, int number)
{
    // Period and type are fixed by the condition, so ino_id alone is enough as the key and the
    // rows form at most one voucher.
    const RecordSet rows = m_s.db->query(
        QStringLiteral("SELECT * FROM GL_accvouch WHERE iPeriod = ? AND csign = ? AND ino_id = ? ORDER BY inid"),
        {period, csign, number});
    std::vector<GlVoucher> v = group(rows, {QStringLiteral("ino_id")}, true);
    if (v.empty()) return std::nullopt;
    attachRemarks(v);
    return v.front();
}

std::vector<GlVoucher> GlVoucherStore::loadYear()
{
    const RecordSet rows = m_s.db->query(QStringLiteral(
        "SELECT * FROM GL_accvouch WHERE ino_id IS NOT NULL ORDER BY iPeriod, csign, ino_id, inid"));
    std::vector<GlVoucher> v =
        group(rows, {QStringLiteral("iperiod"), QStringLiteral("csign"), QStringLiteral("ino_id")}, true);
    attachRemarks(v);
    return v;
}

void GlVoucherStore::setDate(GlVoucher& v, const QDate& date) const
{
    v.date = date;
    const int period = m_s.calendar.periodOf(date);
    // A stored voucher keeps its period even when the new date lies in another month, and
    // saveModified compares the two to refuse such a move. The lines below do take the new date's
    // period; prepareLines sets their iperiod back to the voucher's.
    if (!v.stored()) v.period = period;
    for (GlLine& l : v.lines) {
        l.set(QStringLiteral("dbill_date"), dateText(date));
        l.set(QStringLiteral("doutbilldate"), dateText(date));
        l.set(QStringLiteral("iperiod"), period);
        l.set(QStringLiteral("ioutperiod"), period);
    }
}

// Returns the first refusal found, or an empty text when the voucher may be saved. It changes
// nothing in the voucher, and both saves run it before they open the write. The tests go from the
// head to the lines: type, period, closing, accounts, balance, control and required entries.
QString GlVoucherStore::check(const GlVoucher& v)
{
    Db& db = *m_s.db;
    // Dropped at the start, so a refused type cannot leave the order of an earlier voucher behind
    // for prepareLines.
    m_checkedType.reset();
    const QString csign = v.csign.trimmed();
    if (csign.isEmpty()) return QStringLiteral("凭证类别不存在！");
    const int period = m_s.calendar.periodOf(v.date);
    // The type, its order for the lines and the period's closing in one
    // read: no row, no such type.
    const RecordSet type = db.query(
        QStringLiteral("SELECT iSignSeq, (SELECT bFlag_GL FROM GL_mend WHERE iPeriod = ?) FROM dsign WHERE cSign = ? LIMIT 1"),
        {period, csign});
    if (type.isEmpty()) return QStringLiteral("凭证类别不存在！");
    if (period == 0) return QStringLiteral("凭证日期不在本会计年度内！");
    if (type.at(0, 1).toInt() != 0) return QStringLiteral("凭证日期所在月份总账已结账，不能保存！");
    // Kept with the type's name, so that prepareLines can tell whether it belongs to the voucher
    // it is given.
    m_checkedType = std::make_pair(csign, type.at(0, 0).toInt());
    std::vector<const GlLine*> lines;
    // Blank lines are skipped here as prepareLines drops them, so the line numbers in the refusals
    // below are the inid values the lines would be stored with, not necessarily their positions in
    // the caller's voucher.
    for (const GlLine& l : v.lines)
        if (!isBlank(l)) lines.push_back(&l);
    if (lines.empty()) return QStringLiteral("凭证没有分录！");

    QStringList codes;
    for (const GlLine* l : lines) codes << l->text(QStringLiteral("ccode"));
    const std::vector<KmProperties> props = GlAccounts(db).properties(codes);
    // props runs parallel to codes and lines. An account must exist and be a lowest-level one,
    // which also catches a line with an amount or digest but no account.
    for (size_t i = 0; i < lines.size(); ++i)
        if (!props[i].found || !props[i].bEnd)
            return lineRefusal(int(i) + 1, codes[int(i)], QStringLiteral("不存在或不是末级科目！"));
    Money debit, credit;
    for (const GlLine* l : lines) {
        debit += l->money(QStringLiteral("md"));
        credit += l->money(QStringLiteral("mc"));
    }
    if (debit != credit) return QStringLiteral("借贷不平衡，不能保存！");
    for (size_t i = 0; i < lines.size(); ++i)
        if (!GlControlAllows(lines[i]->text(QStringLiteral("ccodecontrol")), props[i].cOther))
            return lineRefusal(int(i) + 1, lines[i]->text(QStringLiteral("ccode")), QStringLiteral("不符合本行的受控要求！"));
    // Each line reports one missing entry, the first in the order customer, supplier, department,
    // person, item. An entry counts as missing only when the account requires it and the line's
    // rights allow it to be typed.
    for (size_t i = 0; i < lines.size(); ++i) {
        const GlLine& l = *lines[i];
        const KmProperties& p = props[i];
        const GlLineRights r = GlLineRights::of(l);
        QString missing;
        if (p.AssCustomer && r.partner && l.text(QStringLiteral("ccus_id")).isEmpty()) missing = QStringLiteral("客户");
        else if (p.AssVendor && r.partner && l.text(QStringLiteral("csup_id")).isEmpty()) missing = QStringLiteral("供应商");
        else if (p.AssDept && r.department && l.text(QStringLiteral("cdept_id")).isEmpty()) missing = QStringLiteral("部门");
        else if (p.AssPerson && r.person && l.text(QStringLiteral("cperson_id")).isEmpty()) missing = QStringLiteral("个人");
        else if (!p.cAss_Item.isEmpty() && r.item && l.text(QStringLiteral("citem_id")).isEmpty())
            missing = QStringLiteral("项目");
        if (!missing.isEmpty()) return QStringLiteral("第%1行缺少%2！").arg(int(i) + 1).arg(missing);
    }
    return QString();
}

// Makes the lines ready for insertLines: drops blank ones, numbers the rest from 1 and copies the
// head values onto each. The voucher must already have its number, period and maker, because these
// are written into every line.
void GlVoucherStore::prepareLines(GlVoucher& v)
{
    Db& db = *m_s.db;
    std::vector<GlLine> kept;
    for (GlLine& l : v.lines)
        if (!isBlank(l)) kept.push_back(std::move(l));
    v.lines = std::move(kept);
    v.csign = v.csign.trimmed();
    // Must run before the loop: it gives the lines the period of the date, and the loop then
    // writes the voucher's own period into iperiod.
    setDate(v, v.date);
    // The check has just read the type's order.
    const int signSeq = m_checkedType && m_checkedType->first == v.csign
                            ? m_checkedType->second
                            : db.scalar(QStringLiteral("SELECT iSignSeq FROM dsign WHERE cSign = ?"), {v.csign}).toInt();
    // Used once; a later save has to read the order again, through check or the query above.
    m_checkedType.reset();
    GlAccounts accounts(db);
    for (size_t i = 0; i < v.lines.size(); ++i) {
        GlLine& l = v.lines[i];
        l.set(QStringLiteral("csign"), v.csign);
        l.set(QStringLiteral("ino_id"), v.number);
        l.set(QStringLiteral("inid"), int(i) + 1);
        l.set(QStringLiteral("iperiod"), v.period);
        l.set(QStringLiteral("isignseq"), signSeq);
        l.set(QStringLiteral("idoc"), v.idoc);
        l.set(QStringLiteral("cbill"), v.maker);
        l.set(QStringLiteral("ccode"), l.text(QStringLiteral("ccode")));
        // A line with a rate takes the currency of its account in place of the one it carries. If
        // the account has no currency, the line's own name stays.
        if (l.number(QStringLiteral("nfrat")) != 0) {
            const QString currency = accounts.properties(l.text(QStringLiteral("ccode"))).cExch_Name;
            if (!currency.isEmpty()) l.set(QStringLiteral("cexch_name"), currency);
        }
    }
}

// Writes the prepared lines and their remarks, and returns the ledger rows as a record set built
// from the values sent, without reading them back. The result therefore holds neither i_id nor the
// remark columns.
RecordSet GlVoucherStore::insertLines(const GlVoucher& v)
{
    Db& db = *m_s.db;
    // Lines of the same columns (all of a voucher made by a module) go in
    // one statement.
    QStringList columns;
    QStringList tuples;
    SqlParams params;
    // Sends the tuples gathered so far. It uses the column list as it stands, so it has to run
    // before that list is changed, and once more after the last line.
    auto flush = [&] {
        if (tuples.isEmpty()) return;
        db.exec(QStringLiteral("INSERT INTO GL_accvouch (%1) VALUES %2")
                    .arg(columns.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", "))),
                params);
        tuples.clear();
        params.clear();
    };
    // The values written, line by line, for the lines as stored.
    std::vector<std::vector<std::pair<int, QVariant>>> written;
    const QStringList& all = glColumns();
    std::vector<bool> used(size_t(all.size()), false);
    std::vector<int> at, columnsAt;
    // Each column looked up once a line; the column list and the marks'
    // text made once per column set.
    std::vector<const QVariant*> found;
    QString marks;
    for (const GlLine& l : v.lines) {
        at.clear();
        found.clear();
        for (int c = 0; c < all.size(); ++c) {
            const auto it = l.col.constFind(all.at(c));
            if (it == l.col.constEnd()) continue;
            at.push_back(c);
            found.push_back(&it.value());
        }
        // A different set of columns closes the running statement. Lines with the sets A, A, B
        // give two statements, one of two tuples and one of one; A, B, A gives three, since only
        // neighbours are joined and line order is kept.
        if (at != columnsAt || tuples.isEmpty()) {
            flush();
            columnsAt = at;
            columns.clear();
            for (int c : at) columns << all.at(c);
            marks = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))
                    + QLatin1Char(')');
        }
        auto& row = written.emplace_back();
        row.reserve(at.size());
        for (size_t i = 0; i < at.size(); ++i) {
            // The value is converted once and used for both the statement and the returned rows,
            // so the callback sees what was sent.
            const SqlValue value(*found[i]);
            row.emplace_back(at[i], value.variant());
            used[size_t(at[i])] = true;
            params.push_back(value);
        }
        tuples << marks;
    }
    flush();

    // The remark columns as lines key them (lower case).
    static const QStringList remarkKeys = [] {
        QStringList keys;
        for (const QString& c : CodeRemarkColumns()) keys << c.toLower();
        return keys;
    }();
    for (const GlLine& l : v.lines) {
        ColumnValues remark;
        for (qsizetype k = 0; k < remarkKeys.size(); ++k) {
            const auto it = l.col.constFind(remarkKeys.at(k));
            if (it == l.col.constEnd() || it->isNull() || !it->isValid()) continue;
            const QString text = it->toString().trimmed();
            if (!text.isEmpty()) remark.emplace_back(CodeRemarkColumns().at(k), SqlValue(text));
        }
        // Lines without any remark text get no row in GL_CodeRemark. The others get the voucher's
        // key and line number, by which attachRemarks finds them again.
        if (remark.empty()) continue;
        remark.insert(remark.begin(), {{QStringLiteral("iPeriod"), SqlValue(v.period)},
                                       {QStringLiteral("cSign"), SqlValue(v.csign)},
                                       {QStringLiteral("ino_id"), SqlValue(v.number)},
                                       {QStringLiteral("inid"), SqlValue(l.value(QStringLiteral("inid")).toInt())}});
        db.insertRow(QStringLiteral("GL_CodeRemark"), remark);
    }

    // The columns any line wrote; a column a line did not write is Null
    // in it, as the table keeps it.
    QStringList fields;
    // Maps a position in glColumns to one in the result, with -1 for columns no line wrote. If
    // positions 0, 2 and 5 were used, they become 0, 1 and 2.
    std::vector<int> slot(used.size(), -1);
    for (size_t c = 0; c < used.size(); ++c)
        if (used[c]) {
            slot[c] = int(fields.size());
            fields << glColumns().at(int(c));
        }
    QList<QVariantList> rows;
    rows.reserve(qsizetype(written.size()));
    for (const auto& line : written) {
        QVariantList row(fields.size(), QVariant(QMetaType::fromType<QString>()));
        for (const auto& [c, value] : line) row[slot[size_t(c)]] = value;
        rows << row;
    }
    return RecordSet(fields, std::move(rows));
}

// The last step of both saves, run within their write. The callback comes after the ledger rows
// are written, and when it returns false the save is answered with a refusal; without a callback
// this step cannot refuse.
DocAnswer GlVoucherStore::finish(const GlVoucher& v, const RecordSet& lines, const SaveCallback& callback)
{
    // Removes all waiting rows of the source number, including blank ones that were not stored, so
    // the voucher is not offered again by loadWaiting.
    if (v.waiting && !v.outNoId.isEmpty())
        m_s.db->exec(QStringLiteral("DELETE FROM arap_VouchWb WHERE coutno_id = ?"), {v.outNoId});
    // The lines as written, in line order: read back they would be the same.
    if (callback && !callback(lines)) return DocAnswer::refused(kWriteBackFailed);
    return DocAnswer::done();
}

DocAnswer GlVoucherStore::saveNew(GlVoucher& v, const SaveCallback& callback)
{
    const QString refusal = check(v);
    if (!refusal.isEmpty()) return DocAnswer::refused(refusal);
    // The number, maker and prepared lines go into a copy, so after a refusal the caller still
    // holds the voucher as entered and can save it again.
    GlVoucher work = v;
    work.maker = m_s.operatorName;
    const DocAnswer a = runWrite(m_s, [&] {
        // The period is part of the counter's key, so it is set before the number is drawn. With
        // 41 as the highest stored number and no counter row yet, the insert gives 42; the next
        // save meets the conflict and gets 43 from the counter itself.
        work.period = m_s.calendar.periodOf(work.date);
        // The counter starts past any voucher already stored in the period.
        work.number = m_s.db
                          ->scalar(QStringLiteral(
                                       "INSERT INTO arap_GlVouchNo (iPeriod, csign, iLast) VALUES (?, ?, "
                                       "(SELECT COALESCE(MAX(ino_id), 0) FROM GL_accvouch WHERE iPeriod = ? AND csign = ?) + 1) "
                                       "ON CONFLICT (iPeriod, csign) DO UPDATE SET iLast = arap_GlVouchNo.iLast + 1 "
                                       "RETURNING iLast"),
                                   {work.period, work.csign.trimmed(), work.period, work.csign.trimmed()})
                          .toInt();
        // Numbers start at 1, so 0 or less means that the statement returned nothing usable.
        // Throwing stops the save before any line is written.
        if (work.number <= 0)
            throw Error(-1, QStringLiteral("GlVoucherStore"), QStringLiteral("凭证号计数器没有应答。"));
        prepareLines(work);
        const RecordSet lines = insertLines(work);
        return finish(work, lines, callback);
    });
    if (a.ok) {
        // Cleared only now, since finish needs the mark to know that there are waiting rows to
        // delete.
        work.waiting = false;
        v = std::move(work);
    }
    return a;
}

// Replaces the stored voucher's lines under the same period, type and number: the old rows are
// deleted and the edited ones inserted. The maker stays the one the voucher was read with, unlike
// in saveNew.
DocAnswer GlVoucherStore::saveModified(GlVoucher& v, const SaveCallback& callback)
{
    if (!v.stored()) return DocAnswer::refused(QStringLiteral("凭证未发现！"));
    // The period is part of the voucher's key and its numbering, so a date in another month is
    // refused instead of moving the voucher.
    if (m_s.calendar.periodOf(v.date) != v.period) return DocAnswer::refused(kPeriodChanged);
    const QString refusal = check(v);
    if (!refusal.isEmpty()) return DocAnswer::refused(refusal);
    GlVoucher work = v;
    const DocAnswer a = runWrite(m_s, [&] {
        const SqlParams keys{work.period, work.csign, work.number};
        // What the ledger did with the voucher since it was read.
        const RecordSet now = m_s.db->query(QStringLiteral("SELECT cbook, ccheck, iflag FROM GL_accvouch WHERE iPeriod = ? "
                                                           "AND csign = ? AND ino_id = ? ORDER BY inid LIMIT 1"),
                                            keys);
        // Read inside the write, as the voucher in hand may be older than its rows. The first line
        // stands for the whole voucher. Booked is tested before checked, so a voucher that is both
        // is reported as booked.
        if (now.isEmpty()) return DocAnswer::refused(QStringLiteral("凭证未发现！"));
        if (!now[QStringLiteral("cbook")].toString().trimmed().isEmpty())
            return DocAnswer::refused(QStringLiteral("此凭证已记账,不能修改"));
        if (!now[QStringLiteral("ccheck")].toString().trimmed().isEmpty())
            return DocAnswer::refused(QStringLiteral("此凭证已审核，不能修改"));
        if (now[QStringLiteral("iflag")].toInt() == 1) return DocAnswer::refused(QStringLiteral("此凭证已作废,不能修改"));
        const int removed = m_s.db->exec(
            QStringLiteral("DELETE FROM GL_accvouch WHERE iPeriod = ? AND csign = ? AND ino_id = ?"), keys);
        // No rows removed means that the voucher is gone since the read above; inserting now would
        // bring it back.
        if (removed == 0) return DocAnswer::refused(QStringLiteral("凭证未发现！"));
        // The remarks go along with the lines, because insertLines adds new rows for them and
        // attachRemarks would otherwise find the old ones first.
        m_s.db->exec(QStringLiteral("DELETE FROM GL_CodeRemark WHERE iPeriod = ? AND cSign = ? AND ino_id = ?"), keys);
        prepareLines(work);
        const RecordSet lines = insertLines(work);
        return finish(work, lines, callback);
    });
    if (a.ok) v = std::move(work);
    return a;
}

}  // namespace arap
