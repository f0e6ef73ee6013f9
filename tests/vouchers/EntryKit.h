#pragma once
// What the tests of the entry builders share: a request of a business code
// and number, and entries as one line of text each.
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherRecords.h"

#include <QStringList>

namespace arap::test {

// A request of batch `batch` with the code's voucher-making type, voucher
// type "记" and the bill date 2025-06-30.
inline clsZD entryRequest(const char* type, const char* number, const char* batch)
{
    clsZD r;
    r.cProcStyle = QString::fromUtf8(type);
    r.cVouchID = QString::fromUtf8(number);
    r.cCancelNo = QStringLiteral("JZ") + r.cProcStyle + r.cVouchID;
    r.cPH = QString::fromUtf8(batch);
    r.cPzlb = QStringLiteral("记");
    r.cProcSign = GetZDSign(r.cProcStyle);
    r.dBillDate = QDate(2025, 6, 30);
    return r;
}

// A request of a processing: its code and number, batch `batch`, the
// code's voucher-making type, voucher type "记", the bill date 2025-06-30.
inline clsZD processingRequest(const QString& code, const QString& cancelNo, const char* batch = "3")
{
    clsZD r;
    r.cProcStyle = code;
    r.cCancelNo = cancelNo;
    r.cPH = QString::fromUtf8(batch);
    r.cPzlb = QStringLiteral("记");
    r.cProcSign = GetZDSign(code);
    r.dBillDate = QDate(2025, 6, 30);
    return r;
}

// The entries as assembly writes them: no foreign amounts at the local
// currency's rate 0.
inline clsFLList entriesAsWritten(const clsFLList& entries)
{
    clsFLList out;
    for (long i = 1; i <= entries.count(); ++i) {
        auto e = std::make_shared<clsFL>(*entries.item(i));
        if (e->nfrat == 0) e->md_f = e->mc_f = Money();
        out.AddFL(e);
    }
    return out;
}

// Number, account, side and amounts (local/foreign), quantity, rate, code
// control, then " tax" on tax entries; with `switches`, " v" when the
// amount is editable and the ledger-row flag.
inline QString entryBrief(const clsFL& e, bool switches = false)
{
    const bool debit = !e.md.isZero() || !e.md_f.isZero() || e.nd_s != 0;
    QString out = QStringLiteral("%1 %2 %3%4/%5 q%6 r%7 %8%9")
                      .arg(e.inid)
                      .arg(e.cCode.isEmpty() ? QStringLiteral("-") : e.cCode)
                      .arg(debit ? QStringLiteral("D") : QStringLiteral("C"))
                      .arg((debit ? e.md : e.mc).toString(2), (debit ? e.md_f : e.mc_f).toString(2))
                      .arg(debit ? e.nd_s : e.nc_s)
                      .arg(e.nfrat)
                      .arg(e.ccodecontrol, e.bTaxFlag ? QStringLiteral(" tax") : QString());
    if (switches) out += (e.bvalueedit ? QStringLiteral(" v") : QString()) + QStringLiteral(" L%1").arg(e.iLink);
    return out;
}

inline QStringList entryBriefs(const clsFLList& list, bool switches = false)
{
    QStringList out;
    for (long i = 1; i <= list.count(); ++i) out << entryBrief(*list.item(i), switches);
    return out;
}

}  // namespace arap::test
