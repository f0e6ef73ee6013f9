// What auditing an other document writes: the checker on the head and the
// document's own detail-ledger row (processing code = type, number "JZ" +
// type + number), posted in the side's natural column on the login date or
// the document date as RegDateRefer says; and its undo through the common
// cancel-audit routine.
#include "platform/docsvc/DocSql.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/other/VouchRules.h"
#include "platform/session/Direction.h"

namespace arap::otherdoc {

namespace {

const QString kNextYear = QStringLiteral("下年度单据不能在本年度审核，若想审核请修改选项中的[单据审核日期依据]。");
const QString kPeriodClosedSuffix = QStringLiteral("月份已结账，请修改选项中的[单据审核日期依据]。");
const QString kNoLocks = QStringLiteral("没有记录锁服务，不能弃审。");

// The document's own row; the ledger's single writer takes it from here.
void writeOwnRow(const Session& s, const ColumnValues& row) { docWrite(s, insertSql(DocTable::Detail, row), paramsOf(row)); }

// The own row of the audited document in the period of its posting date.
ColumnValues ownRow(const Session& s, const Located& loc, int period, const QDate& regDate, const QVariant& typeClass)
{
    const RecordSet& v = loc.row;
    const bool blue = blueOf(v[QStringLiteral("bd_c")].toBool(), s.side);
    const Field qf = v[QStringLiteral("iAmount_s")];
    const SqlValue quantity = qf.isNull() ? SqlValue(kNull) : SqlValue(signedQuantity(qf.toDouble(), blue));
    const QString column = naturalColumn(s.side);
    const OwnPosting own{s.side, loc.type, loc.number};
    // Blank text is stored as Null.
    const auto text = [&v](const char* name) {
        const Field f = v[QString::fromLatin1(name)];
        return f.isNull() || f.toString().isEmpty() ? SqlValue(kNull) : SqlValue(f.value());
    };
    ColumnValues row{
        {QStringLiteral("cFlag"), s.sysId()},
        {QStringLiteral("iPeriod"), period},
        {QStringLiteral("cVouchType"), loc.type},
        {QStringLiteral("cVouchSType"), typeClass.isValid() ? SqlValue(typeClass) : SqlValue(kNull)},
        {QStringLiteral("cVouchID"), loc.number},
        {QStringLiteral("dVouchDate"), v[QStringLiteral("dVouchDate")].toDate()},
        {QStringLiteral("cAccountPDate"), text("cAccountPDate")},
        {QStringLiteral("dRegDate"), regDate},
        {QStringLiteral("dPZDate"), regDate},
        {QStringLiteral("cDigest"), text("cDigest")},
        {QStringLiteral("cDwCode"), loc.partner},
        {QStringLiteral("cDeptCode"), text("cDeptCode")},
        {QStringLiteral("cPerson"), text("cPerson")},
        {QStringLiteral("cExch_Name"), text("cexch_name")},
        {QStringLiteral("iExchRate"), v[QStringLiteral("iExchRate")].value()},
        {QStringLiteral("i") + column + QStringLiteral("Amount"), signedAmount(v[QStringLiteral("iAmount")].toMoney(), blue)},
        {QStringLiteral("i") + column + QStringLiteral("Amount_f"), signedAmount(v[QStringLiteral("iAmount_f")].toMoney(), blue)},
        {QStringLiteral("i") + column + QStringLiteral("Amount_s"), quantity},
        {QStringLiteral("cPayCode"), text("cPayCode")},
        {QStringLiteral("cProcStyle"), loc.type},
        {QStringLiteral("cCancelNo"), own.cancelNo()},
        {QStringLiteral("bPrePay"), 0},
        {QStringLiteral("iFlag"), 0},
        {QStringLiteral("cCoVouchType"), loc.type},
        {QStringLiteral("cCoVouchID"), loc.number},
        {QStringLiteral("cSign"), signText(blue)},
        {QStringLiteral("cCode"), text("cCode")},
        {QStringLiteral("cItem_Class"), text("cItem_Class")},
        {QStringLiteral("cItemCode"), text("cItemCode")},
        {QStringLiteral("cItemName"), text("cItemName")},
        {QStringLiteral("iClosesID"), 0},
        {QStringLiteral("iCoClosesID"), 0},
    };
    for (int i = 1; i <= 16; ++i) {
        const QString name = QStringLiteral("cDefine%1").arg(i);
        const Field f = v[name];
        row.emplace_back(name, f.isNull() ? SqlValue(kNull) : SqlValue(f.value()));
    }
    return row;
}

}  // namespace

DocAnswer auditDoc(const Session& s, const Located& loc, const QVariant& typeClass)
{
    const QDate docDate = loc.row[QStringLiteral("dVouchDate")].toDate();
    const QDate regDate = s.regDateRefer == 1 ? s.loginDate : docDate;
    const int period = s.calendar.periodOf(regDate);
    if (period == 0) return DocAnswer::refused(kNextYear);
    if (period <= s.lastClosedPeriod) return DocAnswer::refused(QString::number(period) + kPeriodClosedSuffix);

    const ColumnValues row = ownRow(s, loc, period, regDate, typeClass);
    const QString checker = s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
    if (!updateAtVersion(s, kHead, {{QStringLiteral("cCheckMan"), checker}}, loc.autoId, loc.version)) return DocAnswer::refused();
    writeOwnRow(s, row);
    return DocAnswer::done();
}

DocAnswer cancelAuditDoc(const Session& s, const Located& loc)
{
    if (!s.locks) return DocAnswer::refused(kNoLocks);
    CancelAuditRequest r;
    r.posting = OwnPosting{s.side, loc.type, loc.number};
    r.checker = loc.checker;
    r.voucherMark = loc.row[QStringLiteral("cPZID")].toString();
    r.partner = loc.partner;
    const qint64 autoId = loc.autoId;
    const qint64 version = loc.version;
    r.clearMarks = [&s, autoId, version] {
        return updateAtVersion(s, kHead, {{QStringLiteral("cCheckMan"), SqlValue(kNull)}}, autoId, version, Audited::Yes);
    };
    return CancelOwnPosting(s, r);
}

}  // namespace arap::otherdoc
