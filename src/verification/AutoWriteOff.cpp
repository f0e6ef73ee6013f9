// The automatic write-off run. The partners come from one grouped
// statement per side into the connection's work tables and one join read
// once; per partner two ordered reads of the ledger and one engine call.
// At most one partner lock is held at a time.
#include "verification/AutoWriteOff.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Guards.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "verification/WriteOffBatch.h"

namespace arap {

namespace {

const QString kSettleOperation = QStringLiteral("结算");

QString partnerName(const Session& s, const QString& code)
{
    if (s.pub) return s.pub->CodeName(PubSvc::Archive::Unit, code, PubSvc::kCodeToShortName);
    const QString sql = s.isAp() ? QStringLiteral("SELECT cVenAbbName FROM Vendor WHERE cVenCode = ?")
                                 : QStringLiteral("SELECT cCusAbbName FROM Customer WHERE cCusCode = ?");
    return s.db->scalar(sql, {code}).toString();
}

QString text(const RecordSet& rs, int row, const char* field) { return rs.at(row, QString::fromLatin1(field)).toString(); }

// The settlement line of the current row, keyed and filled as the
// engine reads it; rate 0 posts as 1.
std::shared_ptr<clsClose> addClose(cLsCancel& batch, const RecordSet& lines, int row)
{
    const QString key = text(lines, row, "cDwCode") + text(lines, row, "cCoVouchType") + text(lines, row, "cCoVouchID") +
                        QString::number(lines.at(row, QStringLiteral("ID")).toInt64());
    auto c = batch.oCloses->Add(key);
    c->cDwCode = text(lines, row, "cDwCode");
    c->cExchName = text(lines, row, "cExch_Name");
    c->cJSDNum = text(lines, row, "cCoVouchID");
    c->cRPFlag = text(lines, row, "cCoVouchType");
    c->dJSDDate = lines.at(row, QStringLiteral("dVouchDate")).toDate();
    c->bPrePay = lines.at(row, QStringLiteral("bPrePay")).toBool();
    const double rate = lines.at(row, QStringLiteral("iExchRate")).toDouble();
    c->iExchRate = rate == 0 ? 1 : rate;
    c->ID = lines.at(row, QStringLiteral("ID")).toInt64();
    return c;
}

void addVouch(const Session& s, clsClose& c, const RecordSet& bills, int row, Money portion)
{
    const QString type = text(bills, row, "cCoVouchType");
    const QString inv = type == QLatin1String("60") ? QString() : text(bills, row, "cInvCode");
    const qint64 id = bills.at(row, QStringLiteral("ID")).toInt64();
    const QString guid = text(bills, row, "balancesguid");
    auto v = c.vouchs().Add(text(bills, row, "cDwCode") + type + text(bills, row, "cCoVouchID") +
                            text(bills, row, "cInvCode") + QString::number(id) + guid);
    v->cVouchType = type;
    v->cVouchCode = text(bills, row, "cCoVouchID");
    v->dVouchDate = bills.at(row, QStringLiteral("dVouchDate")).toDate();
    v->cInvCode = inv;
    v->cDeptCode = text(bills, row, "cDeptCode");
    v->cPerson = text(bills, row, "cPerson");
    v->cDigest = text(bills, row, "cDigest");
    v->iInvID = id;
    if (!guid.isEmpty()) v->GUID = guid;
    v->cExchName = text(bills, row, "cExch_Name");
    // Local amounts at the settlement line's rate, not the bill's.
    v->iExchRate = c.iExchRate;
    v->iCancelAmount_f = portion;
    v->iCancelAmount = ToNatAmount(s, portion, c.cExchName, c.iExchRate, 2);
}

// Oldest settlement line first against bills by due date: each line takes
// bills until it or they run out; a bill left over carries its rest to
// the next line. The running total of what was written off.
Money pair(const Session& s, cLsCancel& batch, const RecordSet& lines, const RecordSet& bills,
           const std::vector<int>& billRows)
{
    Money total;
    Money billRest;
    size_t b = 0;
    for (int row = 0; row < lines.recordCount() && b < billRows.size(); ++row) {
        const Money start = lines.at(row, QStringLiteral("iRAmount_f")).toMoney();
        Money rest = start;
        auto c = addClose(batch, lines, row);
        while (b < billRows.size() && rest > Money()) {
            if (billRest <= Money()) billRest = bills.at(billRows[b], QStringLiteral("iRAmount_f")).toMoney();
            const Money portion = billRest < rest ? billRest : rest;
            addVouch(s, *c, bills, billRows[b], portion);
            rest -= portion;
            billRest -= portion;
            if (billRest.isZero()) ++b;
        }
        c->iJsdHxAmount_f = start - rest;
        c->iJsdHxAmount = ToNatAmount(s, c->iJsdHxAmount_f, c->cExchName, c->iExchRate, 2);
        total += c->iJsdHxAmount_f;
    }
    return total;
}

}  // namespace

AutoHxResult AutoWriteOff(const Session& s, const AutoHxConditions& c, const AutoHxProgress& progress)
{
    AutoHxResult result;
    const QString lockType = s.isAp() ? QStringLiteral("91") : QStringLiteral("90");
    const QString partnerWord = s.isAp() ? QStringLiteral("供应商") : QStringLiteral("客户");
    QString held;  // the partner whose lock this run holds
    const auto release = [&] {
        if (!held.isEmpty() && s.locks) s.locks->unlock(lockType, held);
        held.clear();
    };
    if (progress) progress(0, 0, QString());
    if (!s.locks) {
        result.error = QStringLiteral("不能锁定单位，自动核销没有执行。");
        return result;
    }
    try {
        const RecordSet partners = AutoHxPartners(s, c);
        const int n = partners.recordCount();
        for (int i = 0; i < n; ++i) {
            release();
            const QString code = partners.at(i, QStringLiteral("cDwCode1")).toString();
            const QString name = partnerName(s, code);
            if (progress) progress(i + 1, n, QStringLiteral("正在处理") + partnerWord + code + name);
            if (!s.locks->lock(lockType, kSettleOperation, s.operatorName, s.machineName, code)) {
                result.rows.push_back({code, name, kAutoHxLocked, false, Money()});
                continue;
            }
            held = code;

            cLsCancel batch;
            batch.dHxDate = c.hxDate;
            batch.cRPFlag = c.settleType;
            batch.cDwCode = code;
            ReferFilter settle = c.settle;
            settle.andEqual(QStringLiteral("cDwCode"), code);
            ReferFilter bills = c.bills;
            bills.andEqual(QStringLiteral("cDwCode"), code);
            const RecordSet lines = batch.getCloseRst2(s, settle, c.join, c.settleAmount);
            const RecordSet open = batch.getCancelRst2(s, bills, c.billCode, c.billAmount);
            // Receipts (payments) of the chosen type are never their own bills.
            std::vector<int> billRows;
            for (int r = 0; r < open.recordCount(); ++r)
                if (open.at(r, QStringLiteral("cCoVouchType")).toString() != c.settleType) billRows.push_back(r);
            const Money total = pair(s, batch, lines, open, billRows);
            if (batch.oCloses->count() == 0) continue;

            batch.bSameHx = true;
            QString err;
            const bool posted = batch.AP_JZ_HX(s, err, true);
            result.rows.push_back({code, name, posted ? total.toGroupedString(2) : err, posted, posted ? total : Money()});
        }
    } catch (const Error& e) {
        result.error = e.description();
    }
    release();
    return result;
}

}  // namespace arap
