#include "platform/ledger/LedgerWriter.h"

#include "platform/db/Db.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"

#include <QHash>
#include <QLocale>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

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
    "cContractID", "BalancesGUID", "iBVid",       "ino_id",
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

QString insertSql()
{
    QStringList names, marks;
    for (std::string_view c : kColumns) {
        names << QString::fromLatin1(c.data(), qsizetype(c.size()));
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO Ap_Detail (%1) VALUES (%2)")
        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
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

// A quantity rounded half away from zero on the decimal the double stands
// for: the point is moved in its shortest text, so 4.0005 scales to exactly
// 4000.5 where multiplying gives 4000.4999...
double roundedQuantity(double q, int decimals)
{
    if (!std::isfinite(q) || decimals < 0) return q;
    const QString shortest = QString::number(q, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = shortest.indexOf(u'e');
    const int exponent = shortest.mid(e + 1).toInt() + decimals;
    const double scaled = (shortest.left(e) + u'e' + QString::number(exponent)).toDouble();
    return std::round(scaled) / std::pow(10.0, decimals);
}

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

// One writer call: checks the transaction, prepares the insert once and
// looks each type class up once.
class RowWriter {
public:
    RowWriter(const Session& s, const char* routine) : m_s(s)
    {
        if (!s.db->inTransaction())
            throw Error(kLedgerError, QString::fromLatin1(routine), QStringLiteral("明细账只能在事务中写入。"));
    }

    void write(const Row& r)
    {
        if (!m_insert) m_insert.emplace(m_s.db->prepare(insertSql()));
        SqlParams params;
        params.reserve(r.size());
        for (const QVariant& v : r) params.emplace_back(v);
        docWrite(m_s, *m_insert, params);
    }

    QString typeClass(const QString& type)
    {
        const auto it = m_typeClass.constFind(type);
        if (it != m_typeClass.constEnd()) return *it;
        return *m_typeClass.insert(type, GetTypeClass(m_s, type));
    }

    int quantityDecimals() const { return m_s.quantityDecimals; }

private:
    const Session& m_s;
    std::optional<Statement> m_insert;
    QHash<QString, QString> m_typeClass;
};

// The row of a bill's head (line null) or of one of its lines.
Row billRow(RowWriter& w, BillWriter kind, const clsBill& b, const clsBillInv* line)
{
    Row r = blankRow();
    const auto set = [&r](int c, QVariant v) { r[size_t(c)] = std::move(v); };
    const bool head = line == nullptr;
    const QString coType = b.cCoVouchType.isEmpty() ? b.cVouchType : b.cCoVouchType;

    set(col("iPeriod"), b.iPeriod);
    set(col("cVouchType"), asIs(b.cVouchType));
    if (kind != BillWriter::List) set(col("cVouchSType"), asIs(w.typeClass(b.cVouchType)));
    set(col("cVouchID"), asIs(b.cVouchID));
    set(col("dVouchDate"), b.dVouchDate);
    set(col("cAccountPDate"), b.cAccountPDate);
    set(col("dRegDate"), b.dRegDate);
    set(col("dPZDate"), b.dRegDate);
    set(col("cDigest"), orNull(b.cDigest));
    set(col("cDwCode"), head ? orNull(b.cDwCode) : asIs(b.cDwCode));
    set(col("cDeptCode"), orNull(b.cDeptCode));
    set(col("cPerson"), orNull(b.cPerson));
    set(col("cExch_Name"), asIs(b.cExch_Name));
    set(col("iExchRate"), b.iExchRate);
    if (b.bd_c) {
        set(col("iDAmount"), amount(head ? b.iAmount : line->iAmount));
        set(col("iDAmount_f"), amount(head ? b.iAmount_f : line->iAmount_f));
        set(col("iDAmount_s"), head ? roundedQuantity(b.iAmount_s, w.quantityDecimals()) : line->iAmount_s);
    } else {
        set(col("iCAmount"), amount(head ? b.iAmount : line->iAmount));
        set(col("iCAmount_f"), amount(head ? b.iAmount_f : line->iAmount_f));
        set(col("iCAmount_s"), head ? roundedQuantity(b.iAmount_s, w.quantityDecimals()) : line->iAmount_s);
    }
    set(col("cFlag"), asIs(b.cFlag));
    if (head) set(col("cOrderNo"), orNull(b.cOrderNo));
    else if (kind == BillWriter::List) set(col("cOrderNo"), orNull(line->cOrderNo.isEmpty() ? b.cOrderNo : line->cOrderNo));
    else set(col("cOrderNo"), asIs(b.cOrderNo));
    set(col("cPayCode"), orNull(b.cPayCode));
    set(col("cProcStyle"), asIs(b.cProcStyle));
    set(col("cCancelNo"), asIs(b.cCancelNo));
    if (head && b.bPrePay) set(col("bPrePay"), 1);
    if (head || (kind == BillWriter::List && b.cVouchType == QLatin1String("9O"))) set(col("iFlag"), b.iFlag);
    else set(col("iFlag"), qlonglong(line->iFlag));
    set(col("cSSCode"), orNull(b.cSSCode));
    set(col("cCoVouchType"), asIs(coType));
    set(col("cCoVouchID"), asIs(b.cCoVouchID.isEmpty() ? b.cVouchID : b.cCoVouchID));
    set(col("cSign"), orNull(b.cSign));
    set(col("cCode"), orNull(head ? b.cCode : line->cCode));
    set(col("cItem_Class"), trimmedOrNull(head ? b.cItem_Class : line->cItem_Class));
    set(col("cItemCode"), trimmedOrNull(head ? b.cItemCode : line->cItemCode));
    set(col("cItemName"), orNull(head ? b.cItemName : line->cItemName));
    for (int i = 0; i < 16; ++i) set(col("cDefine1") + i, orNull(b.cDefine[i]));
    set(col("iClosesID"), b.iClosesID);
    if (kind != BillWriter::List) set(col("iCoClosesID"), b.iCoClosesID);
    else if (coType.startsWith(u'4')) set(col("iCoClosesID"), b.iCoClosesID != 0 ? b.iCoClosesID : b.iClosesID);
    else set(col("iCoClosesID"), 0);
    set(col("cContractType"), orNull(head ? b.cContractType : line->cContractType));
    set(col("cContractID"), orNull(head ? b.cContractID : line->cContractID));
    if (!head) {
        set(col("cInvCode"), orNull(line->cInvCode));
        set(col("iPrice"), double(line->iPrice.units()) / Money::kScale);
        set(col("iBVid"), line->iInvID);
        if (b.cCoVouchType == QLatin1String("60")) set(col("BalancesGUID"), orNull(line->GUID));
    }
    return r;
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

Row detailRow(RowWriter& w, const ClsDetail& d)
{
    Row r = blankRow();
    const auto set = [&r](int c, QVariant v) { r[size_t(c)] = std::move(v); };
    const QString coType = d.cCoVouchType.isEmpty() ? d.cVouchType : d.cCoVouchType;

    set(col("iPeriod"), d.iPeriod);
    set(col("cVouchType"), asIs(d.cVouchType));
    set(col("cVouchSType"), asIs(w.typeClass(d.cVouchType)));
    set(col("cVouchID"), asIs(d.cVouchID));
    set(col("dVouchDate"), d.dVouchDate);
    set(col("dRegDate"), d.dRegDate);
    set(col("cAccountPDate"), d.cAccountPDate);
    set(col("dPZDate"), d.dRegDate);
    set(col("cDigest"), orNull(d.cDigest));
    set(col("cDwCode"), asIs(d.cDwCode));
    set(col("cDeptCode"), orNull(d.cDeptCode));
    set(col("cPerson"), orNull(d.cPerson));
    set(col("cInvCode"), orNull(d.cInvCode));
    set(col("cCode"), orNull(d.cCode));
    set(col("cItem_Class"), orNull(d.cItem_Class.trimmed()));
    set(col("cItemCode"), orNull(d.cItemCode.trimmed()));
    set(col("cItemName"), orNull(d.cItemName));
    set(col("cExch_Name"), asIs(d.cExch_Name));
    set(col("iExchRate"), d.iExchRate);
    set(col("iPrice"), d.iPrice);
    set(col("iDAmount"), amount(d.iDAmount));
    set(col("iDAmount_f"), amount(d.iDAmount_f));
    set(col("iDAmount_s"), d.iDAmount_s);
    set(col("iCAmount"), amount(d.iCAmount));
    set(col("iCAmount_f"), amount(d.iCAmount_f));
    set(col("iCAmount_s"), d.iCAmount_s);
    set(col("cFlag"), asIs(d.cFlag));
    set(col("iBVid"), d.iBVid);
    set(col("cOrderNo"), orNull(d.cOrderNo));
    set(col("cPayCode"), orNull(d.cPayCode));
    set(col("cCoVouchType"), asIs(coType));
    set(col("cCoVouchID"), asIs(d.cCoVouchID.isEmpty() ? d.cVouchID : d.cCoVouchID));
    set(col("iClosesID"), d.iClosesID);
    if (coType.startsWith(u'4')) set(col("iCoClosesID"), d.iClosesID);
    if (coType == QLatin1String("60")) set(col("BalancesGUID"), orNull(d.GUID));
    set(col("cContractType"), orNull(d.cContractType));
    set(col("cContractID"), orNull(d.cContractID));
    set(col("cProcStyle"), asIs(d.cProcStyle));
    set(col("cCancelNo"), asIs(d.cCancelNo));
    set(col("cSSCode"), orNull(d.cSSCode));
    set(col("cSign"), orNull(d.cSign));
    set(col("ino_id"), d.ino_id);
    if (d.bPrePay) set(col("bPrePay"), 1);
    set(col("iFlag"), d.iFlag);
    for (int i = 0; i < 16; ++i) set(col("cDefine1") + i, orNull(d.cDefine[i]));
    return r;
}

}  // namespace

bool WriteBillDetail(const Session& s, const clsBill& bill)
{
    RowWriter w(s, "WriteBillDetail");
    writeBill(w, BillWriter::Single, bill);
    return true;
}

bool SaveBillListDetail(const Session& s, const clsBillList& bills, QString& errText)
{
    RowWriter w(s, "SaveBillListDetail");
    try {
        for (long i = 1; i <= bills.count(); ++i) writeBill(w, BillWriter::List, *bills.item(i));
        return true;
    } catch (const Error& e) {
        errText = e.description();
        return false;
    }
}

bool WriteDetails(const Session& s, const ClsDetailList& rows)
{
    RowWriter w(s, "WriteDetails");
    for (long i = 1; i <= rows.count(); ++i) w.write(detailRow(w, *rows.item(i)));
    return true;
}

bool OwnRowsExist(const Session& s, const OwnPosting& p)
{
    return s.db
               ->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ?"),
                        {sideText(p.side), p.type, p.cancelNo()})
               .toInt()
           > 0;
}

void WriteOwnRows(const Session& s, const clsBill& bill)
{
    RowWriter w(s, "WriteOwnRows");
    const std::optional<Side> side = sideFromText(bill.cFlag);
    const OwnPosting own{side.value_or(Side::AR), bill.cVouchType, bill.cVouchID};
    if (!side || bill.cFlag != sideText(*side) || bill.cProcStyle != bill.cVouchType || bill.cCancelNo != own.cancelNo())
        throw Error(kLedgerError, QStringLiteral("WriteOwnRows"),
                    QStringLiteral("单据%1%2的记账不是它自身的记账（%3 %4）。")
                        .arg(bill.cVouchType, bill.cVouchID, bill.cProcStyle, bill.cCancelNo));
    if (OwnRowsExist(s, own))
        throw Error(kLedgerError, QStringLiteral("WriteOwnRows"),
                    QStringLiteral("单据%1%2已经记账。").arg(bill.cVouchType, bill.cVouchID));
    writeBill(w, BillWriter::Own, bill);
}

}  // namespace arap
