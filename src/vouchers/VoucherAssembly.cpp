#include "vouchers/VoucherAssembly.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/gl/ZzPub.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "vouchers/Digest.h"
#include "vouchers/VoucherSql.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace arap {

namespace {

const QString kStagePrepare = QStringLiteral("正在准备制单数据，请稍候...");
const QString kStageClear = QStringLiteral("正在处理凭证分录，请稍候...");
const QString kStageMerge = QStringLiteral("正在合并凭证分录，请稍候...");
const QString kStageOrder = QStringLiteral("正在调整凭证分录行序，请稍候...");
const QString kNoLines = QStringLiteral("有效凭证分录数为0，不能生成凭证");

// Helper tables of one assembly, keyed by position, merge number or
// provisional voucher: numbers reach the work tables in one statement each.
const QString kMergeMap = QStringLiteral("arap_ZDMerge");
const QString kVoucherMap = QStringLiteral("arap_ZDVouch");
const QString kLineMap = QStringLiteral("arap_ZDLine");

using vouchersql::insertChunked;
using vouchersql::makeHelper;
using vouchersql::textOrNull;
using vouchersql::write;

void requireTableName(const QString& name) { vouchersql::requireTableName(name, "AssemblePZ"); }
Db& dbOf(const Session& s) { return vouchersql::dbOf(s, "AssemblePZ"); }

SqlValue dateOrNull(const QDate& d) { return d.isValid() ? SqlValue(d) : SqlValue(kNull); }

// A user-defined item into its column's kind: 5 and 15 are whole numbers,
// 7 and 16 numbers; a text that is not one becomes Null.
SqlValue defineValue(int index, const std::optional<QString>& value)
{
    if (!value || value->isEmpty()) return kNull;
    bool ok = false;
    if (index == 5 || index == 15) {
        const qlonglong n = value->trimmed().toLongLong(&ok);
        return ok ? SqlValue(n) : SqlValue(kNull);
    }
    if (index == 7 || index == 16) {
        const double n = value->trimmed().toDouble(&ok);
        return ok ? SqlValue(n) : SqlValue(kNull);
    }
    return *value;
}

void dropHelpers(const Session& s)
{
    for (const QString& t : {kMergeMap, kVoucherMap, kLineMap}) dbOf(s).exec(QStringLiteral("DROP TABLE IF EXISTS ") + t);
}

// Options of merging, read at each assembly.
struct MergeOptions {
    int makeShtFs = 1;
    int ctlMakeShtFs = 1;
    bool uniteDiffDirection = false;
};

MergeOptions optionsOf(const Session& s)
{
    MergeOptions o;
    if (s.sysInfo) {
        o.makeShtFs = s.sysInfo->MakeShtFs();
        o.ctlMakeShtFs = s.sysInfo->CtlMakeShtFs();
        o.uniteDiffDirection = s.sysInfo->UniteDiffDirection();
    }
    return o;
}

// One transaction of its own, or a savepoint inside the caller's.
class Scope {
public:
    explicit Scope(Db& db)
    {
        if (db.inTransaction())
            m_savepoint.emplace(db);
        else
            m_transaction.emplace(db);
    }
    void commit()
    {
        if (m_savepoint) m_savepoint->release();
        if (m_transaction) m_transaction->commit();
    }

private:
    std::optional<Transaction> m_transaction;
    std::optional<Savepoint> m_savepoint;
};

// Stage 1: one work-table row per entry that moves anything.
class EntryWriter {
public:
    EntryWriter(const Session& s, const QString& table, const CodeRemarkSetup& remarks, EntryLookups& lookups)
        : m_s(s), m_remarks(remarks), m_reads(lookups)
    {
        m_columns = QStringList{QStringLiteral("coutaccset"), QStringLiteral("ioutyear"), QStringLiteral("coutsysname"),
                                QStringLiteral("doutbilldate"), QStringLiteral("ioutperiod"), QStringLiteral("cbill"),
                                QStringLiteral("coutsign"), QStringLiteral("coutno_id"), QStringLiteral("inid"),
                                QStringLiteral("doutdate"), QStringLiteral("coutbillsign"), QStringLiteral("coutid"),
                                QStringLiteral("csign"), QStringLiteral("idoc"), QStringLiteral("cname"),
                                QStringLiteral("cdigest"), QStringLiteral("ccode"), QStringLiteral("md"),
                                QStringLiteral("mc"), QStringLiteral("md_f"), QStringLiteral("mc_f"),
                                QStringLiteral("nfrat"), QStringLiteral("nd_s"), QStringLiteral("nc_s"),
                                QStringLiteral("csettle"), QStringLiteral("cn_id"), QStringLiteral("dt_date"),
                                QStringLiteral("cdept_id"), QStringLiteral("ccus_id"), QStringLiteral("csup_id"),
                                QStringLiteral("citem_id"), QStringLiteral("citem_class"), QStringLiteral("cperson_id")};
        for (int i = 1; i <= 16; ++i) m_columns << QStringLiteral("cDefine%1").arg(i);
        m_columns << QStringList{QStringLiteral("bvouchedit"), QStringLiteral("bvouchAddordele"),
                                 QStringLiteral("bvouchmoneyhold"), QStringLiteral("bvalueedit"),
                                 QStringLiteral("bcodeedit"), QStringLiteral("bDeptedit"), QStringLiteral("bItemedit"),
                                 QStringLiteral("bPCSedit"), QStringLiteral("bCusSupInput"),
                                 QStringLiteral("ccodecontrol"), QStringLiteral("cBlueID"), QStringLiteral("cTableName"),
                                 QStringLiteral("cFieldName"), QStringLiteral("iBillno_id"), QStringLiteral("cProcNo"),
                                 QStringLiteral("bTaxFlag"), QStringLiteral("cProcStyle"), QStringLiteral("cCancelNo"),
                                 QStringLiteral("bPrePay"), QStringLiteral("iLink")};
        for (const CodeRemarkField& f : remarks.fields) m_columns << f.column;
        m_columns << QStringLiteral("iPos");
        m_table = table;
        m_accId = s.sysInfo ? s.sysInfo->AccId() : QString();
    }

    static bool movesNothing(const clsFL& e)
    {
        return e.mc.isZero() && e.mc_f.isZero() && e.md.isZero() && e.md_f.isZero() && e.nd_s == 0 && e.nc_s == 0;
    }

    void add(const clsZD& request, clsFL& e, int period, int idoc, const RecordSet& digestItems)
    {
        e.cname = personName(e.cPerson_id);
        const QString digest = MakeDigest(e, digestItems, m_reads);
        const bool foreign = e.nfrat != 0;
        SqlParams p{m_accId,
                    m_s.calendar.year(),
                    m_s.sysId(),
                    SqlValue(request.dBillDate),
                    period,
                    m_s.operatorName,
                    e.coutsign,
                    QString::number(e.coutno_id),
                    e.inid,
                    dateOrNull(e.doutdate),
                    e.coutbillsign,
                    e.coutid,
                    e.cSign,
                    idoc,
                    textOrNull(e.cname),
                    digest,
                    textOrNull(e.cCode),
                    e.md,
                    e.mc,
                    foreign ? e.md_f : Money(),
                    foreign ? e.mc_f : Money(),
                    e.nfrat,
                    e.nd_s,
                    e.nc_s,
                    textOrNull(e.csettle),
                    textOrNull(e.cn_id),
                    dateOrNull(e.dt_date),
                    textOrNull(e.cdept_id),
                    textOrNull(e.ccus_id),
                    textOrNull(e.csup_id),
                    textOrNull(e.citem_id),
                    textOrNull(e.cItem_Class),
                    textOrNull(e.cPerson_id)};
        for (int i = 0; i < 16; ++i) p.push_back(defineValue(i + 1, e.cDefine[size_t(i)]));
        bool procNoOk = false;
        const int procNo = e.cProcNo.trimmed().toInt(&procNoOk);
        // Partner, person and entering a partner follow the amount switch.
        p.insert(p.end(), {e.bvouchedit, e.bvouchAddordele, e.bvouchmoneyhold, e.bvalueedit, e.bcodeedit, e.bDeptedit,
                           e.bItemedit, e.bvalueedit, e.bvalueedit, e.ccodecontrol, e.cBlueID, e.cTableName,
                           e.cFieldName, e.iBillno_id, procNoOk ? SqlValue(procNo) : SqlValue(kNull), e.bTaxFlag,
                           e.cProcStyle, e.cCancelNo, e.bPrePay, e.iLink});
        QHash<QString, QVariant> remarks;
        if (!e.cCode.isEmpty()) FillRemark(e, remarks, m_remarks, m_reads);
        for (const CodeRemarkField& f : m_remarks.fields) p.push_back(remarks.value(f.column));
        p.push_back(++m_position);
        m_pending.push_back(std::move(p));
    }

    // Writes the rows added since the last flush: a request's rows go in
    // one batch.
    void flush()
    {
        insertChunked(m_s, m_table, m_columns, m_pending);
        m_pending.clear();
    }

private:
    QString personName(const QString& code)
    {
        if (code.isEmpty()) return QString();
        const auto it = m_names.constFind(code);
        if (it != m_names.constEnd()) return *it;
        const QString name =
            dbOf(m_s)
                .scalar(QStringLiteral("SELECT cPersonName FROM Person WHERE cPersonCode = ?"), {code})
                .toString();
        m_names.insert(code, name);
        return name;
    }

    const Session& m_s;
    const CodeRemarkSetup& m_remarks;
    DigestReads m_reads;
    QStringList m_columns;
    QString m_table;
    std::vector<SqlParams> m_pending;
    QString m_accId;
    QHash<QString, QString> m_names;
    int m_position = 0;
};

// idoc of every row: the number of requests when the first batch is empty
// or a request repeats the batch of the one before, else 1.
int attachedDocuments(const clsZDList& requests)
{
    const long n = requests.count();
    if (n == 0) return 1;
    if (requests.item(1)->cPH.isEmpty()) return int(n);
    for (long i = 2; i <= n; ++i)
        if (requests.item(i)->cPH == requests.item(i - 1)->cPH) return int(n);
    return 1;
}

// Stage 2: auxiliaries the row's account does not carry.
void clearAuxiliaries(const Session& s, const QString& t1, const MergeOptions& o)
{
    const QString on = QStringLiteral(" WHERE EXISTS (SELECT 1 FROM code c WHERE c.ccode = %1.ccode AND %2)");
    // Rows already without the item are left alone (no write, no index work).
    if (o.makeShtFs == 3) {
        write(s, QStringLiteral("UPDATE %1 SET ccus_id = NULL").arg(t1)
                     + on.arg(t1, QStringLiteral("c.bcus = 0")) + QStringLiteral(" AND ccus_id IS NOT NULL"));
        write(s, QStringLiteral("UPDATE %1 SET csup_id = NULL").arg(t1)
                     + on.arg(t1, QStringLiteral("c.bsup = 0")) + QStringLiteral(" AND csup_id IS NOT NULL"));
    }
    write(s, QStringLiteral("UPDATE %1 SET cdept_id = NULL").arg(t1)
                 + on.arg(t1, QStringLiteral("c.bdept = 0 AND c.bperson = 0")) + QStringLiteral(" AND cdept_id IS NOT NULL"));
    write(s, QStringLiteral("UPDATE %1 SET cperson_id = NULL").arg(t1) + on.arg(t1, QStringLiteral("c.bperson = 0"))
                 + QStringLiteral(" AND cperson_id IS NOT NULL"));
    write(s, QStringLiteral("UPDATE %1 SET citem_class = NULL, citem_id = NULL").arg(t1)
                 + on.arg(t1, QStringLiteral("c.cass_item IS NULL"))
                 + QStringLiteral(" AND (citem_class IS NOT NULL OR citem_id IS NOT NULL)"));
}

// Stage 3: the decisive merge walk; every row's merge number by position.
void mergeNumbers(const Session& s, const QString& t1, const MergeOptions& o, const CodeRemarkSetup& remarks)
{
    QString remarkCols;
    QString remarkOrder;
    for (const CodeRemarkField& f : remarks.fields) {
        remarkCols += QLatin1Char(',') + f.column;
        remarkOrder += QStringLiteral(",COALESCE(%1,'')").arg(f.column);
    }
    // Nulls sort as empty texts on both databases; the position last keeps
    // the walk the same on both.
    const RecordSet rows = dbOf(s).query(
        QStringLiteral("SELECT iPos,cProcStyle,bvalueedit,ccode,md,mc,nd_s,coutno_id,ccus_id,csup_id,cdept_id,"
                       "cperson_id,citem_id,nfrat,coutbillsign,coutid%2 FROM %1 ORDER BY coutno_id,"
                       "COALESCE(ccus_id,''),COALESCE(csup_id,''),CASE WHEN bvalueedit=0 THEN 1 ELSE 0 END,"
                       "COALESCE(ccode,''),CASE WHEN md=0 THEN 0 ELSE 1 END,COALESCE(cdept_id,''),"
                       "COALESCE(cperson_id,''),COALESCE(citem_id,'')%3,COALESCE(cexch_name,''),nfrat,"
                       "COALESCE(coutbillsign,''),COALESCE(coutid,''),iPos")
            .arg(t1, remarkCols, remarkOrder));

    struct Key {
        QString voucher, account, customer, supplier, dept, person, item, billSign, billId;
        bool editable = false;
        bool debit = false;
        double rate = 0;
    };
    // Columns by position: the walk reads every row.
    auto at = [&](const char* name) { return rows.fieldIndex(QString::fromLatin1(name)); };
    const int cPos = at("iPos"), cStyle = at("cProcStyle"), cEdit = at("bvalueedit"), cCode = at("ccode"),
              cMd = at("md"), cMc = at("mc"), cNd = at("nd_s"), cVoucher = at("coutno_id"), cCus = at("ccus_id"),
              cSup = at("csup_id"), cDept = at("cdept_id"), cPerson = at("cperson_id"), cItem = at("citem_id"),
              cRate = at("nfrat"), cBillSign = at("coutbillsign"), cBillId = at("coutid");
    std::vector<int> remarkIndex;
    for (const CodeRemarkField& f : remarks.fields) remarkIndex.push_back(rows.fieldIndex(f.column));
    auto keyOf = [&](int r) {
        Key k;
        k.voucher = rows.at(r, cVoucher).toString();
        k.editable = rows.at(r, cEdit).toBool();
        k.account = rows.at(r, cCode).toString();
        const Money md = rows.at(r, cMd).toMoney();
        const Money mc = rows.at(r, cMc).toMoney();
        k.debit = !md.isZero() || (mc.isZero() && rows.at(r, cNd).toDouble() != 0);
        k.customer = rows.at(r, cCus).toString();
        k.supplier = rows.at(r, cSup).toString();
        k.dept = rows.at(r, cDept).toString();
        k.person = rows.at(r, cPerson).toString();
        k.item = rows.at(r, cItem).toString();
        k.billSign = rows.at(r, cBillSign).toString();
        k.billId = rows.at(r, cBillId).toString();
        k.rate = rows.at(r, cRate).toDouble();
        return k;
    };
    auto remarkValues = [&](int r) {
        QStringList values;
        for (int i : remarkIndex) values << rows.at(r, i).toString();
        return values;
    };

    std::vector<SqlParams> numbers;
    numbers.reserve(size_t(rows.recordCount()));
    int counter = 0;
    Key group;
    QStringList before;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const Key k = keyOf(r);
        const QString style = rows.at(r, cStyle).toString();
        const QStringList remarksNow = remarkValues(r);
        bool joins = counter > 0;
        if (joins) {
            const bool boundNoAccount = !k.editable && (style.startsWith(QLatin1Char('0')) || style.startsWith(QLatin1Char('2'))
                                                        || style == QLatin1String("60"));
            const bool sideOk = k.debit == group.debit
                                || (o.uniteDiffDirection && style != QLatin1String("9F") && style != QLatin1String("9G")
                                    && style != QLatin1String("9H"));
            const int mode = k.editable ? o.makeShtFs : o.ctlMakeShtFs;
            const bool documentOk = mode != 2 || (k.billSign == group.billSign && k.billId == group.billId);
            joins = k.voucher == group.voucher && k.editable == group.editable && k.account == group.account
                    && (!k.account.isEmpty() || boundNoAccount) && sideOk && k.customer == group.customer
                    && k.supplier == group.supplier && k.dept == group.dept && k.person == group.person
                    && k.item == group.item && k.rate == group.rate && documentOk && remarksNow == before;
        }
        if (!joins) {
            ++counter;
            group = k;
        }
        before = remarksNow;
        numbers.push_back({rows.at(r, cPos).toInt(), QString::number(counter)});
    }

    makeHelper(s, kMergeMap, QStringLiteral("iPos INTEGER PRIMARY KEY, cmergeno TEXT"));
    insertChunked(s, kMergeMap, {QStringLiteral("iPos"), QStringLiteral("cmergeno")}, numbers, vouchersql::kHelperMarks);
    write(s, QStringLiteral("UPDATE %1 SET cmergeno = m.cmergeno FROM %2 m WHERE m.iPos = %1.iPos").arg(t1, kMergeMap));
}

bool isSumColumn(const QString& c)
{
    static const QSet<QString> sums{QStringLiteral("md"), QStringLiteral("mc"), QStringLiteral("md_f"),
                                    QStringLiteral("mc_f"), QStringLiteral("nd_s"), QStringLiteral("nc_s")};
    return sums.contains(c);
}

bool isFlagColumn(const QString& c)
{
    static const QSet<QString> flags{QStringLiteral("bvouchedit"), QStringLiteral("bvouchaddordele"),
                                     QStringLiteral("bvouchmoneyhold"), QStringLiteral("bvalueedit"),
                                     QStringLiteral("bcodeedit"), QStringLiteral("bpcsedit"),
                                     QStringLiteral("bdeptedit"), QStringLiteral("bitemedit"),
                                     QStringLiteral("bcussupinput")};
    return flags.contains(c);
}

// The interface table's columns in table order, lower case, i_id left out.
QStringList interfaceColumns(const Session& s)
{
    QStringList columns;
    const RecordSet empty =
        dbOf(s).query(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(VoucherInterfaceTable()));
    for (const QString& name : empty.fieldNames())
        if (name.compare(QLatin1String("i_id"), Qt::CaseInsensitive) != 0) columns << name.toLower();
    return columns;
}

// Stage 4: the groups summed into work table 2, empty groups dropped, the
// two-sided ones netted.
void sumGroups(const Session& s, const QString& t1, const QString& t2, const QStringList& columns)
{
    QStringList items{QStringLiteral("cmergeno")};
    for (const QString& c : columns) {
        if (c == QLatin1String("md") || c == QLatin1String("mc") || c == QLatin1String("md_f") || c == QLatin1String("mc_f"))
            items << QStringLiteral("CAST(SUM(%1) AS BIGINT) AS t_%1").arg(c);
        else if (isSumColumn(c))
            items << QStringLiteral("SUM(%1) AS t_%1").arg(c);
        else if (isFlagColumn(c))
            items << QStringLiteral("MAX(CAST(%1 AS INTEGER)) AS t_%1").arg(c);
        else if (c == QLatin1String("nfrat"))
            items << QStringLiteral("nfrat AS t_nfrat");
        else
            items << QStringLiteral("MAX(%1) AS t_%1").arg(c);
    }
    items << QStringLiteral("MIN(cprocno) AS t_cprocno") << QStringLiteral("MIN(iPos) AS t_ipos");
    dbOf(s).exec(QStringLiteral("DROP TABLE IF EXISTS ") + t2);
    write(s, QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2 FROM %3 GROUP BY cmergeno, nfrat")
                 .arg(t2, items.join(QLatin1Char(',')), t1));
    dbOf(s).exec(QStringLiteral("CREATE INDEX ix_%1_out ON %1 (t_coutno_id)").arg(t2));
    write(s, QStringLiteral("DELETE FROM %1 WHERE t_md = 0 AND t_mc = 0").arg(t2));
    write(s, QStringLiteral(
                 "UPDATE %1 SET t_md = CASE WHEN t_md > t_mc THEN t_md - t_mc ELSE 0 END,"
                 "t_mc = CASE WHEN t_mc > t_md THEN t_mc - t_md ELSE 0 END,"
                 "t_md_f = CASE WHEN t_md_f > t_mc_f THEN t_md_f - t_mc_f ELSE 0 END,"
                 "t_mc_f = CASE WHEN t_mc_f > t_md_f THEN t_mc_f - t_md_f ELSE 0 END,"
                 "t_nd_s = CASE WHEN t_nd_s > t_nc_s THEN t_nd_s - t_nc_s ELSE 0 END,"
                 "t_nc_s = CASE WHEN t_nc_s > t_nd_s THEN t_nc_s - t_nd_s ELSE 0 END "
                 "WHERE t_md <> 0 AND t_mc <> 0")
                 .arg(t2));
}

// Stage 5: voucher numbers, line numbers, the mixed-type rule and the rows
// of the interface table. False when no line is left.
bool numberVouchers(const Session& s, const QString& t1, const QString& t2, const QStringList& columns)
{
    const RecordSet rows = dbOf(s).query(
        QStringLiteral("SELECT cmergeno,t_coutno_id,t_coutsign,t_coutid FROM %1 ORDER BY t_cprocno,"
                       "CASE WHEN t_md=0 THEN 1 ELSE 0 END,COALESCE(t_coutbillsign,''),COALESCE(t_coutid,''),"
                       "t_inid,t_ipos")
            .arg(t2));
    if (rows.isEmpty()) return false;

    struct Line {
        QString merge, voucher, sign, outId;
        int inid = 0;
    };
    std::vector<Line> lines;
    std::vector<SqlParams> vouchers;
    QHash<QString, QString> numberOf;  // provisional -> final
    QHash<QString, int> lastLine;
    QString provisional, number, firstSign;
    size_t voucherStart = 0;
    bool mixed = false;
    auto close = [&] {
        if (!mixed) return;
        for (size_t i = voucherStart; i < lines.size(); ++i) lines[i].sign = s.sysId();
        mixed = false;
    };
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString p = rows.at(r, QStringLiteral("t_coutno_id")).toString();
        const QString sign = rows.at(r, QStringLiteral("t_coutsign")).toString();
        if (r == 0 || p != provisional) {
            if (r > 0) close();
            provisional = p;
            // One number per provisional voucher, even should its lines not
            // come together.
            if (!numberOf.contains(p)) {
                numberOf.insert(p, GetCancelNo(s, QStringLiteral("PZ")));
                vouchers.push_back({p, numberOf.value(p)});
            }
            number = numberOf.value(p);
            firstSign = sign;
            voucherStart = lines.size();
        }
        if (sign != firstSign) mixed = true;
        const QString merge = rows.at(r, QStringLiteral("cmergeno")).toString();
        lines.push_back({merge, number, sign, LongOutId(rows.at(r, QStringLiteral("t_coutid")).toString(), merge),
                         ++lastLine[p]});
    }
    close();

    // Every provisional voucher is renumbered at once, so a final number
    // equal to another provisional one mixes nothing.
    makeHelper(s, kVoucherMap, QStringLiteral("p TEXT PRIMARY KEY, n TEXT"));
    insertChunked(s, kVoucherMap, {QStringLiteral("p"), QStringLiteral("n")}, vouchers, vouchersql::kHelperMarks);
    write(s, QStringLiteral("UPDATE %1 SET coutno_id = v.n FROM %2 v WHERE v.p = %1.coutno_id").arg(t1, kVoucherMap));

    std::vector<SqlParams> lineRows;
    lineRows.reserve(lines.size());
    for (const Line& l : lines) lineRows.push_back({l.merge, l.voucher, l.inid, l.sign, l.outId});
    makeHelper(s, kLineMap, QStringLiteral("cmergeno TEXT PRIMARY KEY, coutno_id TEXT, inid INTEGER, coutsign TEXT, coutid TEXT"));
    insertChunked(s, kLineMap,
                  {QStringLiteral("cmergeno"), QStringLiteral("coutno_id"), QStringLiteral("inid"),
                   QStringLiteral("coutsign"), QStringLiteral("coutid")},
                  lineRows, vouchersql::kHelperMarks);
    write(s, QStringLiteral("UPDATE %1 SET t_coutno_id = l.coutno_id, t_inid = l.inid, t_coutsign = l.coutsign "
                            "FROM %2 l WHERE l.cmergeno = %1.cmergeno")
                 .arg(t2, kLineMap));

    QStringList sources;
    for (const QString& c : columns)
        sources << (c == QLatin1String("coutid") ? QStringLiteral("l.coutid") : QStringLiteral("w.t_") + c);
    write(s, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 w JOIN %5 l ON l.cmergeno = w.cmergeno")
                 .arg(VoucherInterfaceTable(), columns.join(QLatin1Char(',')), sources.join(QLatin1Char(',')), t2,
                      kLineMap));
    return true;
}

}  // namespace

QString VoucherInterfaceTable() { return QStringLiteral("arap_VouchWb"); }

QString LongOutId(const QString& documentNumber, const QString& mergeNo)
{
    QString cut = LeftByte(documentNumber + QString(30, QLatin1Char(' ')), 30);
    // A double-byte character split at byte 30 is left out; a blank keeps
    // the merge number at byte 31.
    while (LenByte(cut) < 30) cut += QLatin1Char(' ');
    return cut + mergeNo;
}

void CreateZDTmp(const Session& s, const QString& name)
{
    requireTableName(name);
    Db& db = dbOf(s);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + name);
    CreateVoucherInterfaceTable(db);
    db.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM %2 WHERE 1=0").arg(name, VoucherInterfaceTable()));
    static const char* const added[] = {"cBlueID TEXT",    "ctag TEXT",       "cTableName TEXT", "cFieldname TEXT",
                                        "iBillno_id TEXT", "cprocstyle TEXT", "ccancelno TEXT",  "cprocno INTEGER",
                                        "cmergeno TEXT",   "btaxflag INTEGER", "iLink INTEGER",  "bprepay INTEGER",
                                        "cItemName TEXT",  "iPos INTEGER"};
    for (const char* column : added)
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(name, QLatin1String(column)));
    static const char* const indexes[][2] = {
        {"iBillno_id", "iBillno_id"},
        {"coutid", "coutbillsign,coutid,cCancelNo,ccus_id,iLink,ino_id,coutno_id"},
        {"cTableName", "cTableName"},
        {"cmergeno", "cmergeno"},
        {"cprocstyle", "cprocstyle"},
        {"voucher", "coutno_id"}};
    for (const auto& index : indexes)
        db.exec(QStringLiteral("CREATE INDEX ix_%1_%2 ON %1 (%3)")
                    .arg(name, QLatin1String(index[0]), QLatin1String(index[1])));
}

AssemblyAnswer AssemblePZ(const Session& s, clsZDList& requests, const QString& workTable1, const QString& workTable2,
                          const BuildEntries& builder, const AssemblyProgress& progress)
{
    requireTableName(workTable1);
    requireTableName(workTable2);
    Db& db = dbOf(s);
    auto show = [&](const QString& text, int done, int total) {
        if (progress) progress(text, done, total);
    };
    // One reader of settings and archives for the whole run.
    const auto lookups = std::make_shared<EntryLookups>(s);
    const BuildEntries build = builder ? builder : BuildEntries(EntryBuilder(lookups));
    const MergeOptions options = optionsOf(s);
    const CodeRemarkSetup remarks = ReadCodeRemarkSetup(s);

    for (long i = 1; i <= requests.count(); ++i)
        if (!requests.item(i)->dBillDate.isValid()) requests.item(i)->dBillDate = s.loginDate;
    const int period = requests.count() > 0 ? s.calendar.periodOf(requests.item(1)->dBillDate) : 0;
    const int idoc = attachedDocuments(requests);

    Scope scope(db);
    const int total = int(requests.count());
    show(kStagePrepare, 0, total);
    {
        EntryWriter writer(s, workTable1, remarks, *lookups);
        // The summary settings of each voucher-making type, read once.
        QHash<QString, RecordSet> digestSettings;
        for (long i = 1; i <= requests.count(); ++i) {
            const clsZD& request = *requests.item(i);
            clsFLList entries;
            auto digestItems = digestSettings.constFind(request.cProcSign);
            if (digestItems == digestSettings.constEnd())
                digestItems = digestSettings.insert(request.cProcSign, GetDigSet(s, request.cProcSign));
            if (!build(s, request, entries)) return {};
            for (long e = 1; e <= entries.count(); ++e) {
                clsFL& entry = *entries.item(e);
                if (EntryWriter::movesNothing(entry)) continue;
                writer.add(request, entry, period, idoc, *digestItems);
            }
            writer.flush();
            show(kStagePrepare, int(i), total);
        }
    }

    show(kStageClear, 0, 0);
    const QStringList columns = interfaceColumns(s);
    clearAuxiliaries(s, workTable1, options);

    show(kStageMerge, 0, 0);
    mergeNumbers(s, workTable1, options, remarks);
    sumGroups(s, workTable1, workTable2, columns);

    show(kStageOrder, 0, 0);
    if (!numberVouchers(s, workTable1, workTable2, columns)) return {false, kNoLines, mb::Information};
    dropHelpers(s);
    scope.commit();
    return {true, QString(), 0};
}

}  // namespace arap
