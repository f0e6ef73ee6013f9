/*
 * Supplies the sums of a write-off batch's bill items and the rounding step that makes their local
 * amounts agree with their foreign total.
 */
#include "verification/WriteOffBatch.h"

#include "platform/ledger/PostingLookups.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Session.h"

namespace arap {

namespace detail {
void batchKeyError(const char* collection, const QString& description)
{
    throw Error(kWriteOffError, QString::fromLatin1(collection), description);
}
}  // namespace detail

Vouchs& clsClose::vouchs()
{
    if (!m_vouchs) m_vouchs = std::make_shared<Vouchs>();
    return *m_vouchs;
}

Money clsClose::iJsSum_f() const
{
    Money sum;
    if (m_vouchs)
        for (const auto& v : *m_vouchs) sum += v->iCancelAmount_f;
    return sum.rounded(2);
}

Money clsClose::iJsSum() const
{
    Money sum;
    if (m_vouchs)
        for (const auto& v : *m_vouchs) sum += v->iCancelAmount;
    return sum.rounded(2);
}

void clsClose::RemoveRest(const Session& s)
{
    if (!m_vouchs) return;
    m_vouchs->Refresh();
    const Money target = ToNatAmount(s, iJsSum_f(), cExchName, iExchRate, 2);
    const Money sum = iJsSum();
    // The whole gap lands on one item. At a multiplying rate of 1.1, two items of 0.33 are 0.36
    // each, 0.72 together, while 0.66 converts to 0.73, so the first becomes 0.37. With no items
    // left nothing changes.
    for (const auto& v : *m_vouchs)
        if (!v->iCancelAmount_f.isZero()) {
            v->iCancelAmount += target - sum;
            return;
        }
}

void cLsCancel::RemoveRest(const Session& s)
{
    for (const auto& c : *oCloses) c->RemoveRest(s);
}

void cLsCancel::drawBatchNumber(const Session& s) { m_batchNo = GetCancelNo(s, QStringLiteral("HX")); }

}  // namespace arap
