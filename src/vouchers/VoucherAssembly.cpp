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
#include <algorithm>
#include <cmath>
#include <optional>

namespace arap {

namespace {

const QString kStagePrepare = QStringLiteral("正在准备制单数据，请稍候...");
const QString kStageClear = QStringLiteral("正在处理凭证分录，请稍候...");
const QString kStageMerge = QStringLiteral("正在合并凭证分录，请稍候...");
const QString kStageOrder = QStringLiteral("正在调整凭证分录行序，请稍候...");
const QString kNoLines = QStringLiteral("有效凭证分录数为0，不能生成凭证");
const QString kEntriesCancel = QStringLiteral("分录借贷相抵，无需生成凭证");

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

// Which auxiliaries an account clears, as the account table says: a
// switch clears only when it is 0 (Null clears nothing), the item when the
// account names no item class; an account not in the table (or none)
// clears nothing. Whether it keeps quantities (a unit of measure).
struct AccountAuxiliaries {
    bool found = false;
    bool dropsCustomer = false, dropsSupplier = false, dropsDept = false, dropsPerson = false, dropsItem = false;
    bool keepsQuantity = false;
};
AccountAuxiliaries ReadAccountAuxiliaries(const Session& s, const QString& account)
{
    AccountAuxiliaries a;
    if (account.isEmpty()) return a;
    const RecordSet r = dbOf(s).query(QStringLiteral("SELECT bcus, bsup, bdept, bperson, cass_item IS NULL, "
                                                     "COALESCE(cmeasure, '') FROM code WHERE ccode = ? LIMIT 1"),
                                      {account});
    if (r.isEmpty()) return a;
    auto zero = [&](int c) { return !r.at(0, c).isNull() && r.at(0, c).toInt() == 0; };
    a.found = true;
    a.dropsCustomer = zero(0);
    a.dropsSupplier = zero(1);
    a.dropsPerson = zero(3);
    a.dropsDept = zero(2) && a.dropsPerson;
    a.dropsItem = r.at(0, 4).toBool();
    a.keepsQuantity = !r.at(0, 5).toString().trimmed().isEmpty();
    return a;
}

// A write-off whose entries net to nothing on every account and on the
// auxiliaries the account keeps (those it clears merge in the voucher):
// a receipt and an invoice booked on the same account. Only entries that
// all name an account count: an empty account is a missing setting, not
// a cancelling pair. Quantities count only on accounts kept in
// quantities: an invoice's row carries its goods' quantity, the
// receipt's none, and on a receivable account that is no line.
bool entriesCancel(const Session& s, const clsZD& request, const clsFLList& entries)
{
    if (request.cProcStyle != QLatin1String("9P") || entries.count() == 0) return false;
    struct Net {
        AccountAuxiliaries account;
        Money local, foreign;
        double quantity = 0;
    };
    QHash<QString, AccountAuxiliaries> accounts;
    QHash<QString, Net> nets;
    for (long i = 1; i <= entries.count(); ++i) {
        const clsFL& e = *entries.item(i);
        const QString code = e.cCode.trimmed();
        if (code.isEmpty()) return false;
        auto known = accounts.constFind(code);
        if (known == accounts.constEnd()) known = accounts.insert(code, ReadAccountAuxiliaries(s, code));
        const AccountAuxiliaries& a = *known;
        const QString key = QStringList{code,
                                        a.dropsCustomer ? QString() : e.ccus_id,
                                        a.dropsSupplier ? QString() : e.csup_id,
                                        a.dropsDept ? QString() : e.cdept_id,
                                        a.dropsPerson ? QString() : e.cPerson_id,
                                        a.dropsItem ? QString() : e.cItem_Class,
                                        a.dropsItem ? QString() : e.citem_id}
                                .join(QChar(0x1f));
        Net& n = nets[key];
        n.account = a;
        n.local = n.local + e.md - e.mc;
        n.foreign = n.foreign + e.md_f - e.mc_f;
        n.quantity += e.nd_s - e.nc_s;
    }
    for (const Net& n : std::as_const(nets))
        if (!n.local.isZero() || !n.foreign.isZero() || (n.account.keepsQuantity && std::abs(n.quantity) > 1e-9))
            return false;
    return true;
}

// Marks the processing's own rows still without voucher as needing none.
void markNoVoucher(const Session& s, const clsZD& request, const QString& reason)
{
    s.db->exec(QStringLiteral("INSERT INTO arap_NoVoucher (Auto_ID, cReason) SELECT d.Auto_ID, ? FROM Ap_Detail d "
                              "WHERE d.cProcStyle = ? AND d.cCancelNo = ? AND d.cFlag = ? AND d.cPZID IS NULL "
                              "AND NOT EXISTS (SELECT 1 FROM arap_NoVoucher m WHERE m.Auto_ID = d.Auto_ID)"),
               {reason, request.cProcStyle, request.cCancelNo, s.sysId()});
}

// Stage 1: one work-table row per entry that moves anything.
class EntryWriter {
public:
    EntryWriter(const Session& s, const QString& table, const CodeRemarkSetup& remarks, EntryLookups& lookups,
                const MergeOptions& options)
        : m_s(s), m_remarks(remarks), m_reads(lookups), m_options(options)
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
        // The auxiliaries the row's account does not carry are written
        // empty at once (stage 2), not written and then cleared.
        const AccountAuxiliaries& carries = auxiliariesOf(e.cCode);
        const bool keepPartner = !carries.found || m_options.makeShtFs != 3;
        // Values in column order, each made once in place.
        SqlParams p;
        p.reserve(size_t(m_columns.size()));
        auto add = [&p](SqlValue v) { p.push_back(std::move(v)); };
        add(m_accId);
        add(m_s.calendar.year());
        add(m_s.sysId());
        add(dateValue(request.dBillDate));
        add(period);
        add(m_s.operatorName);
        add(e.coutsign);
        add(QString::number(e.coutno_id));
        add(e.inid);
        add(dateValue(e.doutdate));
        add(e.coutbillsign);
        add(e.coutid);
        add(e.cSign);
        add(idoc);
        add(textOrNull(e.cname));
        add(digest);
        add(textOrNull(e.cCode));
        add(e.md);
        add(e.mc);
        add(foreign ? e.md_f : Money());
        add(foreign ? e.mc_f : Money());
        add(e.nfrat);
        // Quantities go only to accounts that keep them (a unit of
        // measure): the ledger rows of a discount or a settlement carry
        // the invoice's quantities whatever account the entry lands on.
        const bool quantities = !carries.found || carries.keepsQuantity;
        add(quantities ? e.nd_s : 0.0);
        add(quantities ? e.nc_s : 0.0);
        add(textOrNull(e.csettle));
        add(textOrNull(e.cn_id));
        add(dateValue(e.dt_date));
        add(carries.dropsDept ? kNull : textOrNull(e.cdept_id));
        add(keepPartner || !carries.dropsCustomer ? textOrNull(e.ccus_id) : kNull);
        add(keepPartner || !carries.dropsSupplier ? textOrNull(e.csup_id) : kNull);
        add(carries.dropsItem ? kNull : textOrNull(e.citem_id));
        add(carries.dropsItem ? kNull : textOrNull(e.cItem_Class));
        add(carries.dropsPerson ? kNull : textOrNull(e.cPerson_id));
        for (int i = 0; i < 16; ++i) add(defineValue(i + 1, e.cDefine[size_t(i)]));
        bool procNoOk = false;
        const int procNo = e.cProcNo.trimmed().toInt(&procNoOk);
        // Partner, person and entering a partner follow the amount switch.
        for (SqlValue v : {SqlValue(e.bvouchedit), SqlValue(e.bvouchAddordele), SqlValue(e.bvouchmoneyhold),
                           SqlValue(e.bvalueedit), SqlValue(e.bcodeedit), SqlValue(e.bDeptedit), SqlValue(e.bItemedit),
                           SqlValue(e.bvalueedit), SqlValue(e.bvalueedit)})
            add(std::move(v));
        add(e.ccodecontrol);
        add(e.cBlueID);
        add(e.cTableName);
        add(e.cFieldName);
        add(e.iBillno_id);
        add(procNoOk ? SqlValue(procNo) : SqlValue(kNull));
        add(e.bTaxFlag);
        add(e.cProcStyle);
        add(e.cCancelNo);
        add(e.bPrePay);
        add(e.iLink);
        QHash<QString, QVariant> remarks;
        if (!e.cCode.isEmpty()) FillRemark(e, remarks, m_remarks, m_reads);
        for (const CodeRemarkField& f : m_remarks.fields) add(remarks.value(f.column));
        p.push_back(++m_position);
        m_pending.push_back(std::move(p));
    }

    // Writes the rows added since the last flush: a request's rows go in
    // one batch.
    void flush()
    {
        insertChunked(m_s, m_table, m_columns, std::move(m_pending));
        m_pending.clear();
    }

private:
    const AccountAuxiliaries& auxiliariesOf(const QString& account)
    {
        auto it = m_accounts.constFind(account);
        if (it != m_accounts.constEnd()) return *it;
        return *m_accounts.insert(account, ReadAccountAuxiliaries(m_s, account));
    }

    // A date as bound (its text made once: a batch has few dates).
    SqlValue dateValue(const QDate& d)
    {
        if (!d.isValid()) return kNull;
        auto it = m_dates.constFind(d);
        if (it == m_dates.constEnd()) it = m_dates.insert(d, SqlValue(d));
        return *it;
    }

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
    QHash<QString, AccountAuxiliaries> m_accounts;
    QHash<QDate, SqlValue> m_dates;
    const MergeOptions m_options;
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

// How many rows are alone in their merge group, how many share one.
struct GroupRows {
    int alone = 0;
    int merged = 0;
};

// Stage 3: the decisive merge walk; every row's merge number by position.
GroupRows mergeNumbers(const Session& s, const QString& t1, const MergeOptions& o, const CodeRemarkSetup& remarks)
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

    std::vector<int> positions, groupOfRow;
    positions.reserve(size_t(rows.recordCount()));
    groupOfRow.reserve(size_t(rows.recordCount()));
    std::vector<int> groupSizes{0};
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
            groupSizes.push_back(0);
            group = k;
        }
        ++groupSizes.back();
        before = remarksNow;
        positions.push_back(rows.at(r, cPos).toInt());
        groupOfRow.push_back(counter);
    }
    // Whether a row is its group's only one (the row is then copied, not
    // summed); the merge numbers as text.
    GroupRows kinds;
    std::vector<SqlParams> numbers;
    numbers.reserve(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        const int n = groupOfRow[i];
        const bool alone = groupSizes[size_t(n)] == 1;
        ++(alone ? kinds.alone : kinds.merged);
        numbers.push_back({positions[i], QString::number(n), alone ? 1 : 0});
    }

    makeHelper(s, kMergeMap, QStringLiteral("iPos INTEGER PRIMARY KEY, cmergeno TEXT, alone INTEGER"));
    // The groups are summed walking the map by merge number.
    dbOf(s).exec(QStringLiteral("CREATE INDEX ix_%1_no ON %1 (cmergeno, iPos)").arg(kMergeMap));
    // The numbers reach work table 1 with the final voucher numbers, in
    // one rewrite of its rows (numberVouchers).
    insertChunked(s, kMergeMap, {QStringLiteral("iPos"), QStringLiteral("cmergeno"), QStringLiteral("alone")},
                  std::move(numbers), vouchersql::kHelperMarks);
    return kinds;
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
void sumGroups(const Session& s, const QString& t1, const QString& t2, const QStringList& columns, const GroupRows& kinds)
{
    // Work table 1's rows by their merge numbers, from the merge walk's
    // map. A group of one row takes the row's own values, as its sums and
    // greatest values would be.
    QStringList items{QStringLiteral("m.cmergeno")};
    QStringList alone{QStringLiteral("m.cmergeno")};
    for (const QString& c : columns) {
        if (c == QLatin1String("md") || c == QLatin1String("mc") || c == QLatin1String("md_f") || c == QLatin1String("mc_f")) {
            items << QStringLiteral("CAST(SUM(%1) AS BIGINT) AS t_%1").arg(c);
            alone << QStringLiteral("CAST(w.%1 AS BIGINT)").arg(c);
        } else if (isSumColumn(c)) {
            items << QStringLiteral("SUM(%1) AS t_%1").arg(c);
            alone << QStringLiteral("w.") + c;
        } else if (isFlagColumn(c)) {
            items << QStringLiteral("MAX(CAST(%1 AS INTEGER)) AS t_%1").arg(c);
            alone << QStringLiteral("CAST(w.%1 AS INTEGER)").arg(c);
        } else if (c == QLatin1String("nfrat")) {
            // One rate in a merge group: the walk joins rows of one rate.
            items << QStringLiteral("MAX(w.nfrat) AS t_nfrat");
            alone << QStringLiteral("w.nfrat");
        } else {
            items << QStringLiteral("MAX(%1) AS t_%1").arg(c);
            alone << QStringLiteral("w.") + c;
        }
    }
    items << QStringLiteral("MIN(cprocno) AS t_cprocno") << QStringLiteral("MIN(w.iPos) AS t_ipos");
    alone << QStringLiteral("w.cprocno") << QStringLiteral("w.iPos");
    dbOf(s).exec(QStringLiteral("DROP TABLE IF EXISTS ") + t2);
    const QString summed = QStringLiteral("SELECT %1 FROM %3 m JOIN %2 w ON w.iPos = m.iPos %4 GROUP BY m.cmergeno")
                               .arg(items.join(QLatin1Char(',')), t1, kMergeMap);
    if (dbOf(s).isSqlite() && kinds.alone > 0) {
        // SQLite sums every column of every row: the groups of one row
        // (most, where documents merge little) are copied instead. The
        // table takes the summing statement's columns, and its rows come
        // in merge-number order as the summing alone would give them (the
        // map's index gives that order when no group is summed).
        write(s, QStringLiteral("CREATE TEMP TABLE %1 AS %2").arg(t2, summed.arg(QStringLiteral("WHERE FALSE"))));
        const QString copied = QStringLiteral("SELECT %1 FROM %3 m JOIN %2 w ON w.iPos = m.iPos WHERE m.alone = 1")
                                   .arg(alone.join(QLatin1Char(',')), t1, kMergeMap);
        write(s, kinds.merged == 0
                     ? QStringLiteral("INSERT INTO %1 %2 ORDER BY m.cmergeno").arg(t2, copied)
                     : QStringLiteral("INSERT INTO %1 SELECT * FROM (%2 UNION ALL %3) ORDER BY 1")
                           .arg(t2, summed.arg(QStringLiteral("WHERE m.alone = 0")), copied));
    } else {
        write(s, QStringLiteral("CREATE TEMP TABLE %1 AS %2").arg(t2, summed.arg(QString())));
    }
    // No index: every reader of the table reads it whole, and the numbering
    // rewrites every row's voucher number.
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
    // Columns by position: the walks read every row.
    const int cMerge = rows.fieldIndex(QStringLiteral("cmergeno")), cVoucher = rows.fieldIndex(QStringLiteral("t_coutno_id")),
              cSign = rows.fieldIndex(QStringLiteral("t_coutsign")), cOutId = rows.fieldIndex(QStringLiteral("t_coutid"));

    struct Line {
        QString merge, voucher, sign, outId;
        int inid = 0;
    };
    std::vector<Line> lines;
    std::vector<SqlParams> vouchers;
    QHash<QString, QString> numberOf;  // provisional -> final
    QSet<QString> numbered;
    QHash<QString, int> lastLine;
    // The numbers of the vouchers, drawn at once in the order the vouchers
    // first come.
    QStringList order;
    {
        QSet<QString> seen;
        for (int r = 0; r < rows.recordCount(); ++r) {
            const QString p = rows.at(r, cVoucher).toString();
            if (!seen.contains(p)) {
                seen.insert(p);
                order << p;
            }
        }
    }
    const QStringList drawn = GetCancelNos(s, QStringLiteral("PZ"), int(order.size()));
    for (qsizetype i = 0; i < order.size(); ++i) numberOf.insert(order.at(i), drawn.at(i));
    QString provisional, number, firstSign;
    size_t voucherStart = 0;
    bool mixed = false;
    auto close = [&] {
        if (!mixed) return;
        for (size_t i = voucherStart; i < lines.size(); ++i) lines[i].sign = s.sysId();
        mixed = false;
    };
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString p = rows.at(r, cVoucher).toString();
        const QString sign = rows.at(r, cSign).toString();
        if (r == 0 || p != provisional) {
            if (r > 0) close();
            provisional = p;
            // One number per provisional voucher, even should its lines not
            // come together.
            if (!numbered.contains(p)) {
                numbered.insert(p);
                vouchers.push_back({p, numberOf.value(p)});
            }
            number = numberOf.value(p);
            firstSign = sign;
            voucherStart = lines.size();
        }
        if (sign != firstSign) mixed = true;
        const QString merge = rows.at(r, cMerge).toString();
        lines.push_back({merge, number, sign, LongOutId(rows.at(r, cOutId).toString(), merge),
                         ++lastLine[p]});
    }
    close();

    // Every provisional voucher is renumbered at once, so a final number
    // equal to another provisional one mixes nothing.
    makeHelper(s, kVoucherMap, QStringLiteral("p TEXT PRIMARY KEY, n TEXT"));
    insertChunked(s, kVoucherMap, {QStringLiteral("p"), QStringLiteral("n")}, std::move(vouchers),
                  vouchersql::kHelperMarks);
    // Merge numbers and final voucher numbers onto work table 1 in one
    // rewrite; a voucher left without lines keeps its provisional number.
    // SQLite rewrites the rows in one pass, each finding its merge number
    // by key, instead of first gathering the join's rows.
    write(s, (dbOf(s).isSqlite()
                  ? QStringLiteral("UPDATE %1 SET cmergeno = (SELECT m.cmergeno FROM %3 m WHERE m.iPos = %1.iPos), "
                                   "coutno_id = COALESCE((SELECT v.n FROM %2 v WHERE v.p = %1.coutno_id), %1.coutno_id) "
                                   "WHERE iPos IN (SELECT iPos FROM %3)")
                  : QStringLiteral("UPDATE %1 SET cmergeno = m.cmergeno, coutno_id = COALESCE((SELECT v.n FROM %2 v "
                                   "WHERE v.p = %1.coutno_id), %1.coutno_id) FROM %3 m WHERE m.iPos = %1.iPos"))
                 .arg(t1, kVoucherMap, kMergeMap));

    std::vector<SqlParams> lineRows;
    lineRows.reserve(lines.size());
    for (const Line& l : lines) lineRows.push_back({l.merge, l.voucher, l.inid, l.sign, l.outId});
    makeHelper(s, kLineMap, QStringLiteral("cmergeno TEXT PRIMARY KEY, coutno_id TEXT, inid INTEGER, coutsign TEXT, coutid TEXT"));
    insertChunked(s, kLineMap,
                  {QStringLiteral("cmergeno"), QStringLiteral("coutno_id"), QStringLiteral("inid"),
                   QStringLiteral("coutsign"), QStringLiteral("coutid")},
                  std::move(lineRows), vouchersql::kHelperMarks);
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
    // A number of one-byte characters only: bytes are characters.
    if (std::all_of(documentNumber.cbegin(), documentNumber.cend(), [](QChar c) { return c.unicode() <= 0x7F; }))
        return documentNumber.left(30).leftJustified(30, QLatin1Char(' ')) + mergeNo;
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
    // Every statement on the table after assembly selects a voucher's rows
    // (assembly itself reads or rewrites them all): one index, which
    // assembly makes once the rows hold their final voucher numbers (made
    // here, the rows' insert and rewrite would each keep it). Each other
    // index would cost every row's insert and rewrite and serve no plan.
    // Assembly sums the rows of each merge group found by position.
    db.exec(QStringLiteral("CREATE INDEX ix_%1_pos ON %1 (iPos)").arg(name));
}

AssemblyAnswer AssemblePZ(const Session& s, clsZDList& requests, const QString& workTable1, const QString& workTable2,
                          const BuildEntries& builder, const AssemblyProgress& progress)
{
    requireTableName(workTable1);
    requireTableName(workTable2);
    Db& db = dbOf(s);
    auto show = [&](const QString& text, int done, int total) {
        if (progress) progress(done, total, text);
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
    QStringList passedOver;
    const int total = int(requests.count());
    show(kStagePrepare, 0, total);
    {
        EntryWriter writer(s, workTable1, remarks, *lookups, options);
        // The summary settings of each voucher-making type, read once.
        QHash<QString, RecordSet> digestSettings;
        for (long i = 1; i <= requests.count(); ++i) {
            const clsZD& request = *requests.item(i);
            clsFLList entries;
            auto digestItems = digestSettings.constFind(request.cProcSign);
            if (digestItems == digestSettings.constEnd())
                digestItems = digestSettings.insert(request.cProcSign, GetDigSet(s, request.cProcSign));
            if (!build(s, request, entries)) return {};
            if (entriesCancel(s, request, entries)) {
                markNoVoucher(s, request, kEntriesCancel);
                // Named as 制单处理 lists it (its document number), with the
                // processing number the undo window shows.
                passedOver << (request.cVouchID.isEmpty()
                                   ? QStringLiteral("核销 处理号 %1").arg(request.cCancelNo)
                                   : QStringLiteral("核销 单据号 %1，处理号 %2").arg(request.cVouchID, request.cCancelNo));
                show(kStagePrepare, int(i), total);
                continue;
            }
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

    show(kStageMerge, 0, 0);
    const GroupRows kinds = mergeNumbers(s, workTable1, options, remarks);
    sumGroups(s, workTable1, workTable2, columns, kinds);

    show(kStageOrder, 0, 0);
    if (!numberVouchers(s, workTable1, workTable2, columns)) {
        if (passedOver.isEmpty()) return {false, kNoLines, mb::Information};
        // Nothing left to voucher, but the marks stay.
        dropHelpers(s);
        scope.commit();
        return {false, QString(), mb::Information, passedOver};
    }
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_voucher ON %1 (coutno_id)").arg(workTable1));
    dropHelpers(s);
    scope.commit();
    return {true, QString(), 0, passedOver};
}

}  // namespace arap
