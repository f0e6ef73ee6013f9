#include "platform/ledger/LedgerWriter.h"

#include "platform/db/Db.h"
#include "platform/db/NullLiterals.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/ledger/accounts/PartnerAccounts.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "platform/text/AmountText.h"

#include <QHash>
#include <QSet>
#include <QLoggingCategory>
#include <QPair>
#include <algorithm>
#include <vector>
#include <array>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcLedger, "arap.ledger")

namespace arap {

namespace {

// Every column a writer fills, in the order of the one INSERT. A column a
// row does not set is bound with the column's default (blankRow).
constexpr std::string_view kColumns[] = {
    "iPeriod",     "cVouchType",   "cVouchSType", "cVouchID",     "dVouchDate",  "cAccountPDate", "dRegDate",
    "dPZDate",     "cDigest",      "cDwCode",     "cDeptCode",    "cPerson",     "cInvCode",      "cExch_Name",
    "iExchRate",   "iPrice",       "iDAmount",    "iDAmount_f",   "iDAmount_s",  "iCAmount",      "iCAmount_f",
    "iCAmount_s",  "cFlag",        "cOrderNo",    "cPayCode",     "cProcStyle",  "cCancelNo",     "bPrePay",
    "iFlag",       "cSSCode",      "cCoVouchType", "cCoVouchID",  "cSign",       "cCode",         "cItem_Class",
    "cItemCode",   "cItemName",    "cDefine1",    "cDefine2",     "cDefine3",    "cDefine4",      "cDefine5",
    "cDefine6",    "cDefine7",     "cDefine8",    "cDefine9",     "cDefine10",   "cDefine11",     "cDefine12",
    "cDefine13",   "cDefine14",    "cDefine15",   "cDefine16",    "iClosesID",   "iCoClosesID",   "cContractType",
    "cContractID", "BalancesGUID", "iBVid",       "ino_id",      "cPZID",       "cOperator",
};
constexpr int kColumnCount = int(std::size(kColumns));

// The position of a column; a misspelt name does not compile.
consteval int col(std::string_view name)
{
    for (int i = 0; i < kColumnCount; ++i)
        if (kColumns[i] == name) return i;
    throw "not a ledger column";
}

using Row = std::array<QVariant, kColumnCount>;

// The columns' defaults: amounts, bPrePay and iFlag 0, everything else Null.
Row blankRow()
{
    Row r;
    for (int c : {col("iDAmount"), col("iDAmount_f"), col("iCAmount"), col("iCAmount_f"), col("bPrePay"), col("iFlag")})
        r[size_t(c)] = 0;
    return r;
}

// The column list, for the INSERTs below.
const QString& columnNames()
{
    static const QString names = [] {
        QStringList list;
        for (std::string_view c : kColumns) list << QString::fromLatin1(c.data(), qsizetype(c.size()));
        return list.join(QStringLiteral(", "));
    }();
    return names;
}

// Rows per INSERT: enough that a batch of documents costs a handful of
// statements, few enough to prepare quickly: SQLite looks up every value
// mark of a statement among those before it while it prepares, so a
// statement's preparation grows with the square of its marks (with 200
// rows of 61 columns the batch audit of receipts took 1.7 times as long).
constexpr size_t kRowsPerInsert = 100;

// The columns Null in every row, written NULL into the text (most of a
// row's 61 are); the other values go onto params. One text per count of
// rows and set of Null columns, each kept prepared.
QString valuesOf(std::span<const Row> rows, SqlParams& params)
{
    NullColumns nulls(kColumnCount);
    for (const Row& r : rows)
        for (int c = 0; c < kColumnCount; ++c) nulls.see(size_t(c), r[size_t(c)]);
    const QString one = nulls.marks();
    QString text;
    text.reserve((one.size() + 4) * qsizetype(rows.size()));
    for (const Row& r : rows) {
        if (!text.isEmpty()) text += QStringLiteral(", ");
        text += QLatin1Char('(') + one + QLatin1Char(')');
        for (int c = 0; c < kColumnCount; ++c)
            if (!nulls.isNull(size_t(c))) params.emplace_back(r[size_t(c)]);
    }
    return text;
}

// The INSERT of the rows.
QString insertSql(const std::vector<Row>& rows, SqlParams& params)
{
    params.reserve(params.size() + rows.size() * size_t(kColumnCount));
    return QStringLiteral("INSERT INTO Ap_Detail (") + columnNames() + QStringLiteral(") VALUES ") + valuesOf(rows, params);
}

// The insert of a document's first own row: it writes nothing when the
// document already has own rows, so the check costs no statement of its own.
// The guard's three values follow the row's.
QString guardedInsertSql(const Row& r, SqlParams& params)
{
    QString values = valuesOf(std::span<const Row>(&r, 1), params);
    // "(marks)" without its brackets for the SELECT list.
    values = values.mid(1, values.size() - 2);
    return QStringLiteral("INSERT INTO Ap_Detail (") + columnNames() + QStringLiteral(") SELECT ") + values
        + QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ?)");
}

// A text as it is (an unset text is empty, not Null).
QVariant asIs(const QString& s) { return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s); }
// Empty → Null.
QVariant orNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
QVariant orNull(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QVariant();
    if (v.metaType() == QMetaType::fromType<QString>() && v.toString().isEmpty()) return QVariant();
    return v;
}
// Blanks around removed, then empty → Null.
QVariant trimmedOrNull(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<QString>()) return orNull(v.toString().trimmed());
    return orNull(v);
}

QVariant amount(Money m) { return qlonglong(m.rounded(2).units()); }

// A head row's quantity as the quantity decimals show it, rounded half away
// from zero on the decimal the double stands for (4.0005 gives 4.001).
double roundedQuantity(double q, int decimals) { return FormatNum(q, decimals, true).toDouble(); }

// Both amounts below half a cent: no row.
bool belowHalfCent(Money local, Money foreign)
{
    constexpr int64_t kHalfCent = Money::kScale / 200;
    return std::llabs(local.units()) < kHalfCent && std::llabs(foreign.units()) < kHalfCent;
}

enum class BillWriter {
    Single,  // WriteBillDetail
    List,    // SaveBillListDetail
    Own,     // a document's own posting: WriteBillDetail without the filter
};

// One writer call: checks the transaction and looks each type class up
// once. The insert is the connection's kept statement, so a writer of one
// row prepares nothing either.
class RowWriter {
public:
    RowWriter(const Session& s, const char* routine) : m_s(s)
    {
        if (!s.db->inTransaction())
            throw Error(kLedgerError, QString::fromLatin1(routine), QStringLiteral("明细账只能在事务中写入。"));
    }

    // Rows of own postings wait and go in multi-row INSERTs (flush); the
    // first row of an own posting goes at once, alone, as it carries the
    // posting's guard.
    void write(Row r)
    {
        // Every row names the operator who posted it.
        r[size_t(col("cOperator"))] = orNull(m_s.operatorName);
        if (!m_firstOwn) {
            m_pending.push_back(r);
            if (!m_batched || m_pending.size() >= kRowsPerInsert) flush();
            return;
        }
        flush();
        const OwnPosting own = *std::exchange(m_firstOwn, std::nullopt);
        SqlParams params;
        const QString sql = guardedInsertSql(r, params);
        params.emplace_back(sideText(own.side));
        params.emplace_back(own.type);
        params.emplace_back(own.cancelNo());
        if (docWrite(m_s, sql, params) == 0)
            throw Error(kLedgerError, QStringLiteral("WriteOwnRows"),
                        QStringLiteral("单据%1%2已经记账。").arg(own.type, own.number));
    }

    // Stores the rows still waiting; every writer call ends with it.
    void flush()
    {
        if (m_pending.empty()) return;
        SqlParams params;
        const QString sql = insertSql(m_pending, params);
        docWrite(m_s, sql, params);
        m_pending.clear();
    }

    // Own postings go in multi-row INSERTs; the other writers keep one
    // statement (and one pass of the write hook) per row.
    void batchRows() { m_batched = true; }

    // The next row is the first of a document's own posting, refused when
    // the document has own rows already.
    void guardFirstOwnRow(const OwnPosting& own) { m_firstOwn = own; }

    QString typeClass(const QString& type)
    {
        const auto it = m_typeClass.constFind(type);
        if (it != m_typeClass.constEnd()) return *it;
        return *m_typeClass.insert(type, GetTypeClass(m_s, type));
    }

    int quantityDecimals() const { return m_s.quantityDecimals; }

    // The account of an own row whose document names none (document
    // lifecycle, own rows): fees lines (iFlag 10) the default account,
    // advance lines the partner's advance account, every other row the
    // partner's account in the document's currency. Settlement and note
    // rows (iFlag 6) keep their own. Each answer is looked up once.
    QString ownAccount(const clsBill& b, int iFlag, bool prePay)
    {
        if (iFlag == 6) return QString();
        const Side side = sideOf(b.cFlag);
        const QString key = sideText(side) + QChar(0x1f) + b.cDwCode;
        auto it = m_books.constFind(key);
        if (it == m_books.constEnd()) it = m_books.insert(key, PartnerAccountBook::read(*m_s.db, side, b.cDwCode));
        if (iFlag == 10) return it->defaultAccount();
        return it->account(prePay ? PartnerAccountKind::Advance : PartnerAccountKind::Receivable, m_s.localCurrency,
                           b.cExch_Name);
    }

private:
    const Session& m_s;
    QHash<QString, QString> m_typeClass;
    // One book of partner accounts per side and partner, read once per call.
    QHash<QString, PartnerAccountBook> m_books;
    std::optional<OwnPosting> m_firstOwn;
    std::vector<Row> m_pending;
    bool m_batched = false;
};

// A ledger row being filled; a column left alone keeps its default.
struct RowImage {
    Row r = blankRow();
    void set(int c, QVariant v) { r[size_t(c)] = std::move(v); }
};

// The columns whose rule is the same for a bill (head or line rows) and for
// a ledger-row image: the record's fields, its own document as counter
// document when it names none.
template <typename Record>
void setShared(RowImage& row, const Record& rec)
{
    row.set(col("iPeriod"), rec.iPeriod);
    row.set(col("cVouchType"), asIs(rec.cVouchType));
    row.set(col("cVouchID"), asIs(rec.cVouchID));
    row.set(col("dVouchDate"), rec.dVouchDate);
    row.set(col("cAccountPDate"), rec.cAccountPDate);
    row.set(col("dRegDate"), rec.dRegDate);
    row.set(col("dPZDate"), rec.dRegDate);
    row.set(col("cDigest"), orNull(rec.cDigest));
    row.set(col("cDeptCode"), orNull(rec.cDeptCode));
    row.set(col("cPerson"), orNull(rec.cPerson));
    row.set(col("cExch_Name"), asIs(rec.cExch_Name));
    row.set(col("iExchRate"), rec.iExchRate);
    row.set(col("cFlag"), asIs(rec.cFlag));
    row.set(col("cPayCode"), orNull(rec.cPayCode));
    row.set(col("cProcStyle"), asIs(rec.cProcStyle));
    row.set(col("cCancelNo"), asIs(rec.cCancelNo));
    row.set(col("cSSCode"), orNull(rec.cSSCode));
    row.set(col("cCoVouchType"), asIs(rec.cCoVouchType.isEmpty() ? rec.cVouchType : rec.cCoVouchType));
    row.set(col("cCoVouchID"), asIs(rec.cCoVouchID.isEmpty() ? rec.cVouchID : rec.cCoVouchID));
    row.set(col("cSign"), orNull(rec.cSign));
    for (int i = 0; i < 16; ++i) row.set(col("cDefine1") + i, orNull(rec.cDefine[i]));
    row.set(col("iClosesID"), rec.iClosesID);
}

// The row of a bill's head (line null) or of one of its lines.
Row billRow(RowWriter& w, BillWriter kind, const clsBill& b, const clsBillInv* line)
{
    RowImage row;
    setShared(row, b);
    const bool head = line == nullptr;
    const QString coType = b.cCoVouchType.isEmpty() ? b.cVouchType : b.cCoVouchType;

    if (kind != BillWriter::List) row.set(col("cVouchSType"), asIs(w.typeClass(b.cVouchType)));
    row.set(col("cDwCode"), head ? orNull(b.cDwCode) : asIs(b.cDwCode));
    const QVariant quantity = head ? roundedQuantity(b.iAmount_s, w.quantityDecimals()) : line->iAmount_s;
    row.set(b.bd_c ? col("iDAmount") : col("iCAmount"), amount(head ? b.iAmount : line->iAmount));
    row.set(b.bd_c ? col("iDAmount_f") : col("iCAmount_f"), amount(head ? b.iAmount_f : line->iAmount_f));
    row.set(b.bd_c ? col("iDAmount_s") : col("iCAmount_s"), quantity);
    if (head) row.set(col("cOrderNo"), orNull(b.cOrderNo));
    else if (kind == BillWriter::List) row.set(col("cOrderNo"), orNull(line->cOrderNo.isEmpty() ? b.cOrderNo : line->cOrderNo));
    else row.set(col("cOrderNo"), asIs(b.cOrderNo));
    if (head && b.bPrePay) row.set(col("bPrePay"), 1);
    if (head || (kind == BillWriter::List && b.cVouchType == QLatin1String("9O"))) row.set(col("iFlag"), b.iFlag);
    else row.set(col("iFlag"), qlonglong(line->iFlag));
    QVariant account = orNull(head ? b.cCode : line->cCode);
    if (kind == BillWriter::Own && trimmedOrNull(account).isNull())
        account = orNull(w.ownAccount(b, head ? b.iFlag : int(line->iFlag), head && b.bPrePay));
    row.set(col("cCode"), account);
    row.set(col("cItem_Class"), trimmedOrNull(head ? b.cItem_Class : line->cItem_Class));
    row.set(col("cItemCode"), trimmedOrNull(head ? b.cItemCode : line->cItemCode));
    row.set(col("cItemName"), orNull(head ? b.cItemName : line->cItemName));
    if (kind != BillWriter::List) row.set(col("iCoClosesID"), b.iCoClosesID);
    else if (coType.startsWith(u'4')) row.set(col("iCoClosesID"), b.iCoClosesID != 0 ? b.iCoClosesID : b.iClosesID);
    else row.set(col("iCoClosesID"), 0);
    row.set(col("cContractType"), orNull(head ? b.cContractType : line->cContractType));
    row.set(col("cContractID"), orNull(head ? b.cContractID : line->cContractID));
    if (!head) {
        row.set(col("cInvCode"), orNull(line->cInvCode));
        row.set(col("iPrice"), double(line->iPrice.units()) / Money::kScale);
        row.set(col("iBVid"), line->iInvID);
        row.set(col("cPZID"), trimmedOrNull(line->cPZID));
        if (b.cCoVouchType == QLatin1String("60")) row.set(col("BalancesGUID"), orNull(line->GUID));
    }
    return row.r;
}

void writeBill(RowWriter& w, BillWriter kind, const clsBill& b)
{
    const bool filtered = kind != BillWriter::Own;
    const long lines = b.InvList ? b.InvList->count() : 0;
    if (lines == 0) {
        if (!filtered || !belowHalfCent(b.iAmount, b.iAmount_f)) w.write(billRow(w, kind, b, nullptr));
        return;
    }
    for (long i = 1; i <= lines; ++i) {
        const std::shared_ptr<clsBillInv> line = b.InvList->item(i);
        if (!filtered || !belowHalfCent(line->iAmount, line->iAmount_f)) w.write(billRow(w, kind, b, line.get()));
    }
}

// The row of a ledger-row image: every amount and quantity as it is
// (amounts rounded to cents), no filter.
Row detailRow(RowWriter& w, const ClsDetail& d)
{
    RowImage row;
    setShared(row, d);
    const QString coType = d.cCoVouchType.isEmpty() ? d.cVouchType : d.cCoVouchType;

    row.set(col("cVouchSType"), asIs(w.typeClass(d.cVouchType)));
    row.set(col("cDwCode"), asIs(d.cDwCode));
    row.set(col("cInvCode"), orNull(d.cInvCode));
    row.set(col("cCode"), orNull(d.cCode));
    row.set(col("cItem_Class"), orNull(d.cItem_Class.trimmed()));
    row.set(col("cItemCode"), orNull(d.cItemCode.trimmed()));
    row.set(col("cItemName"), orNull(d.cItemName));
    row.set(col("iPrice"), d.iPrice);
    row.set(col("iDAmount"), amount(d.iDAmount));
    row.set(col("iDAmount_f"), amount(d.iDAmount_f));
    row.set(col("iDAmount_s"), d.iDAmount_s);
    row.set(col("iCAmount"), amount(d.iCAmount));
    row.set(col("iCAmount_f"), amount(d.iCAmount_f));
    row.set(col("iCAmount_s"), d.iCAmount_s);
    row.set(col("iBVid"), d.iBVid);
    row.set(col("cOrderNo"), orNull(d.cOrderNo));
    if (coType.startsWith(u'4')) row.set(col("iCoClosesID"), d.iClosesID);
    if (coType == QLatin1String("60")) row.set(col("BalancesGUID"), orNull(d.GUID));
    row.set(col("cContractType"), orNull(d.cContractType));
    row.set(col("cContractID"), orNull(d.cContractID));
    row.set(col("ino_id"), d.ino_id);
    if (d.bPrePay) row.set(col("bPrePay"), 1);
    row.set(col("iFlag"), d.iFlag);
    return row.r;
}

// A copy of a stored row: every column as stored but those given.
int copyRow(const Session& s, qint64 autoId, const std::vector<std::pair<int, QVariant>>& given)
{
    QStringList names, values;
    SqlParams params;
    for (int c = 0; c < kColumnCount; ++c) {
        const QString name = QString::fromLatin1(kColumns[c].data(), qsizetype(kColumns[c].size()));
        names << name;
        const auto it = std::find_if(given.begin(), given.end(), [c](const auto& g) { return g.first == c; });
        if (it == given.end()) {
            values << name;
            continue;
        }
        values << QStringLiteral("?");
        params.emplace_back(it->second);
    }
    params.emplace_back(autoId);
    return docWrite(s,
                    QStringLiteral("INSERT INTO Ap_Detail (%1) SELECT %2 FROM Ap_Detail WHERE Auto_ID = ?")
                        .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                    params);
}

}  // namespace

bool SplitLineRow(const Session& s, const LineSplit& split)
{
    RowWriter check(s, "SplitLineRow");
    const RecordSet own = s.db->query(
        QStringLiteral("SELECT Auto_ID, cPZID, iPeriod, bPrePay FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? "
                       "AND cCoVouchType = ? AND cCoVouchID = ? AND iClosesID = ? AND iFlag < 3 ORDER BY Auto_ID"),
        {s.sysId(), split.type, split.type, split.number, split.lineId});
    if (own.isEmpty())
        throw Error(kLedgerError, QStringLiteral("SplitLineRow"),
                    QStringLiteral("结算单%1的第%2行没有记账。").arg(split.number).arg(split.lineId));
    const qint64 row = own.at(0, 0).toInt64();
    // The side's own kind posts as it is, the other kind negated.
    const bool ownKind = split.type == QLatin1String(s.isAp() ? "49" : "48");
    const Money rest = ownKind ? split.rest : -split.rest;
    const Money restF = ownKind ? split.restF : -split.restF;
    // Own rows of a bill line stand in the counter column.
    const int counter = s.isAp() ? col("iDAmount") : col("iCAmount");
    const int counterF = s.isAp() ? col("iDAmount_f") : col("iCAmount_f");
    const int sideCol = s.isAp() ? col("iCAmount") : col("iDAmount");
    const int sideColF = s.isAp() ? col("iCAmount_f") : col("iDAmount_f");
    const auto amounts = [&](int c, int cf) {
        std::vector<std::pair<int, QVariant>> v{{col("iDAmount"), 0},     {col("iDAmount_f"), 0}, {col("iCAmount"), 0},
                                                {col("iCAmount_f"), 0},   {col("iDAmount_s"), QVariant()},
                                                {col("iCAmount_s"), QVariant()}};
        for (auto& [k, value] : v) {
            if (k == c) value = amount(rest);
            if (k == cf) value = amount(restF);
        }
        return v;
    };
    const auto forLine = [](std::vector<std::pair<int, QVariant>> v, qint64 line, bool prePay) {
        v.push_back({col("iClosesID"), line});
        v.push_back({col("iCoClosesID"), line});
        v.push_back({col("bPrePay"), prePay ? 1 : 0});
        return v;
    };

    const bool frozen = !trimmedOrNull(own.at(0, 1).value()).isNull() || own.at(0, 2).toInt() <= s.lastClosedPeriod;
    if (!frozen) {
        copyRow(s, row, forLine(amounts(counter, counterF), split.newLineId, true));
        const QString c = QString::fromLatin1(kColumns[counter].data());
        const QString cf = QString::fromLatin1(kColumns[counterF].data());
        docWrite(s, QStringLiteral("UPDATE Ap_Detail SET %1 = %1 - ?, %2 = %2 - ? WHERE Auto_ID = ?").arg(c, cf),
                 {amount(rest), amount(restF), row});
        qCDebug(lcLedger) << "moved" << rest.toString(2) << "of line" << split.lineId << "to line" << split.newLineId;
        return true;
    }
    // History stays; the write-off carries the reclassification.
    const auto writeOff = [&](std::vector<std::pair<int, QVariant>> v) {
        v.push_back({col("cProcStyle"), QStringLiteral("9P")});
        v.push_back({col("cCancelNo"), split.cancelNo});
        v.push_back({col("iPeriod"), split.period});
        v.push_back({col("dRegDate"), split.regDate});
        v.push_back({col("dPZDate"), split.regDate});
        v.push_back({col("cPZID"), QVariant()});
        v.push_back({col("ino_id"), QVariant()});
        v.push_back({col("iFlag"), 0});
        return v;
    };
    const bool oldPrePay = own.at(0, 3).toBool();
    copyRow(s, row, writeOff(forLine(amounts(sideCol, sideColF), split.lineId, oldPrePay)));
    copyRow(s, row, writeOff(forLine(amounts(counter, counterF), split.newLineId, true)));
    qCDebug(lcLedger) << "split" << rest.toString(2) << "of line" << split.lineId << "under" << split.cancelNo;
    return false;
}

bool WriteBillDetail(const Session& s, const clsBill& bill)
{
    RowWriter w(s, "WriteBillDetail");
    writeBill(w, BillWriter::Single, bill);
    w.flush();
    return true;
}

void writeBillList(const Session& s, const clsBillList& bills)
{
    RowWriter w(s, "SaveBillListDetail");
    for (long i = 1; i <= bills.count(); ++i) writeBill(w, BillWriter::List, *bills.item(i));
    w.flush();
    qCDebug(lcLedger) << "wrote the rows of" << bills.count() << "bills";
}

bool SaveBillListDetail(const Session& s, const clsBillList& bills, QString& errText)
{
    if (!s.db->inTransaction()) writeBillList(s, bills);  // raises: no transaction to write in
    try {
        writeBillList(s, bills);
        return true;
    } catch (const Error& e) {
        qCWarning(lcLedger).noquote() << "list of" << bills.count() << "bills not written:" << e.description();
        errText = e.description();
        return false;
    }
}

bool WriteDetails(const Session& s, const ClsDetailList& rows, bool batched)
{
    RowWriter w(s, "WriteDetails");
    if (batched) w.batchRows();
    for (long i = 1; i <= rows.count(); ++i) w.write(detailRow(w, *rows.item(i)));
    w.flush();
    return true;
}

void WriteOwnRows(const Session& s, const clsBill& bill)
{
    clsBillList one;
    one.Add(std::make_shared<clsBill>(bill));
    WriteOwnRows(s, one);
}

namespace {

// The own posting a list of bills is; raises unless every bill is that
// same own posting.
OwnPosting ownPostingOf(const clsBillList& bills)
{
    if (bills.count() == 0) throw Error(kLedgerError, QStringLiteral("WriteOwnRows"), QStringLiteral("没有要记账的单据。"));
    const clsBill& first = *bills.item(1);
    const std::optional<Side> side = sideFromText(first.cFlag);
    const OwnPosting own{side.value_or(Side::AR), first.cVouchType, first.cVouchID};
    for (long i = 1; i <= bills.count(); ++i) {
        const clsBill& bill = *bills.item(i);
        if (!side || bill.cFlag != sideText(*side) || bill.cVouchType != own.type || bill.cVouchID != own.number
            || bill.cProcStyle != bill.cVouchType || bill.cCancelNo != own.cancelNo())
            throw Error(kLedgerError, QStringLiteral("WriteOwnRows"),
                        QStringLiteral("单据%1%2的记账不是它自身的记账（%3 %4）。")
                            .arg(bill.cVouchType, bill.cVouchID, bill.cProcStyle, bill.cCancelNo));
    }
    return own;
}

QString postingKey(Side side, const QString& type, const QString& cancelNo)
{
    return sideText(side) + QChar(0x1f) + type + QChar(0x1f) + cancelNo;
}

}  // namespace

void WriteOwnRows(const Session& s, const clsBillList& bills)
{
    RowWriter w(s, "WriteOwnRows");
    w.batchRows();
    w.guardFirstOwnRow(ownPostingOf(bills));
    for (long i = 1; i <= bills.count(); ++i) writeBill(w, BillWriter::Own, *bills.item(i));
    w.flush();
}

QList<OwnPosting> ownPostingsWithRows(const Session& s, const QList<OwnPosting>& postings)
{
    // One look per side and type, the numbers in slices the bound-value
    // limits allow.
    constexpr qsizetype kSlice = 500;
    QHash<QString, QStringList> numbers;  // side|type → cancel numbers
    QHash<QString, OwnPosting> byKey;
    for (const OwnPosting& p : postings) {
        numbers[sideText(p.side) + QChar(0x1f) + p.type] << p.cancelNo();
        byKey.insert(postingKey(p.side, p.type, p.cancelNo()), p);
    }
    QSet<QString> found;
    for (auto it = numbers.constBegin(); it != numbers.constEnd(); ++it) {
        const QStringList sideAndType = it.key().split(QChar(0x1f));
        for (qsizetype at = 0; at < it->size(); at += kSlice) {
            const QStringList slice = it->mid(at, kSlice);
            SqlParams params{sideAndType.at(0), sideAndType.at(1)};
            QStringList marks;
            for (const QString& n : slice) {
                params.emplace_back(n);
                marks << QStringLiteral("?");
            }
            const RecordSet rs = s.db->query(
                QStringLiteral("SELECT DISTINCT cCancelNo FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo IN (%1)")
                    .arg(marks.join(QStringLiteral(", "))),
                params);
            for (int r = 0; r < rs.recordCount(); ++r)
                found.insert(postingKey(sideOf(sideAndType.at(0)), sideAndType.at(1), rs.at(r, 0).toString()));
        }
    }
    QList<OwnPosting> out;
    for (const OwnPosting& p : postings)
        if (found.contains(postingKey(p.side, p.type, p.cancelNo()))) out << p;
    return out;
}

void WriteOwnRows(const Session& s, const QList<clsBillList>& postings)
{
    RowWriter w(s, "WriteOwnRows");
    w.batchRows();
    QList<OwnPosting> owns;
    for (const clsBillList& bills : postings) owns << ownPostingOf(bills);
    if (const QList<OwnPosting> posted = ownPostingsWithRows(s, owns); !posted.isEmpty())
        throw Error(kLedgerError, QStringLiteral("WriteOwnRows"),
                    QStringLiteral("单据%1%2已经记账。").arg(posted.first().type, posted.first().number));
    for (const clsBillList& bills : postings)
        for (long i = 1; i <= bills.count(); ++i) writeBill(w, BillWriter::Own, *bills.item(i));
    w.flush();
}

}  // namespace arap
