/*
 * Turns the terms of a red-letter offset into two filters, one for the red side and one for the
 * blue. BuildRedConditions gathers the terms both sides share, adds each side's own terms from
 * sideFilter, and ends with the sign and type terms that tell red from blue. The filters use the
 * column names of the open-document views. RedLedgerColumn translates those names when a filter
 * runs against the detail ledger, so a new term for the automatic road needs a name it knows.
 */
#include "transfers/RedConditions.h"

#include "platform/session/Session.h"

namespace arap {

namespace {

const QString kType = QStringLiteral("cVouchType");

// Blank texts and invalid dates add no term, so an untouched side gives an empty filter. Bounds
// are inclusive and each end stands alone.
ReferFilter sideFilter(const RedSideTerms& t, bool automatic)
{
    ReferFilter f;
    if (!t.numberFrom.trimmed().isEmpty()) f.andAtLeast(QStringLiteral("cVouchID"), t.numberFrom.trimmed());
    if (!t.numberTo.trimmed().isEmpty()) f.andAtMost(QStringLiteral("cVouchID"), t.numberTo.trimmed());
    if (t.dateFrom.isValid()) f.andAtLeast(QStringLiteral("dVouchDate"), t.dateFrom);
    if (t.dateTo.isValid()) f.andAtMost(QStringLiteral("dVouchDate"), t.dateTo);
    // RedLedgerColumn answers an empty string for iAmount_f, so an amount bound must not get into
    // a filter meant for the ledger.
    if (!automatic) {
        if (t.amountFrom) f.andAtLeast(QStringLiteral("iAmount_f"), t.amountFrom->toVariant());
        if (t.amountTo) f.andAtMost(QStringLiteral("iAmount_f"), t.amountTo->toVariant());
    }
    if (!t.contractFrom.trimmed().isEmpty()) f.andAtLeast(QStringLiteral("cContractID"), t.contractFrom.trimmed());
    if (!t.contractTo.trimmed().isEmpty()) f.andAtMost(QStringLiteral("cContractID"), t.contractTo.trimmed());
    if (!t.itemClass.trimmed().isEmpty() && !t.item.trimmed().isEmpty()) {
        f.andEqual(QStringLiteral("cItem_Class"), t.itemClass.trimmed());
        f.andEqual(QStringLiteral("cItemCode"), t.item.trimmed());
    }
    return f;
}

// The kinds a side's document name asks for (documents direction only).
void nameTerms(ReferFilter& f, int name, bool ap)
{
    // kRedNameAll falls to the default and adds no term, which leaves the kinds to the sign and
    // type terms of the caller.
    switch (name) {
    case kRedNameInvoices:
        f.andIn(kType, ap ? QStringList{"01", "02", "03", "04", "05", "06", "11", "12", "13"}
                          : QStringList{"26", "27", "28", "29"});
        break;
    case kRedNameOthers:
        f.andLike({kType}, ap ? QStringLiteral("P%") : QStringLiteral("R%"));
        break;
    case kRedNameContracts:
        f.andEqual(kType, QStringLiteral("60"));
        break;
    default: break;
    }
}

}  // namespace

RedConditionPair BuildRedConditions(const Session& s, const RedConditionTerms& t)
{
    const bool ap = s.isAp();
    ReferFilter common;
    // This term is added without a check, unlike the dates of the sides, so the caller has to
    // supply a valid date.
    common.andAtMost(QStringLiteral("dVouchDate"), t.date);
    const QString from = t.partner.trimmed();
    const QString to = t.partnerTo.trimmed();
    // On the automatic road C001 to C005 gives two bounds and an empty start gives the upper bound
    // alone, while C001 to C001 drops to the equality below. The manual road ignores partnerTo.
    if (t.automatic && (from.isEmpty() || from != to)) {
        if (!from.isEmpty()) common.andAtLeast(QStringLiteral("cDwCode"), from);
        if (!to.isEmpty()) common.andAtMost(QStringLiteral("cDwCode"), to);
    } else if (!from.isEmpty()) {
        // A range of one partner asks for the same rows by the partner's key.
        common.andEqual(QStringLiteral("cDwCode"), from);
    }
    if (!t.deptFrom.trimmed().isEmpty()) common.andAtLeast(QStringLiteral("cDeptCode"), t.deptFrom.trimmed());
    if (!t.deptTo.trimmed().isEmpty()) common.andAtMost(QStringLiteral("cDeptCode"), t.deptTo.trimmed());
    if (!t.personFrom.trimmed().isEmpty()) common.andAtLeast(QStringLiteral("cPerson"), t.personFrom.trimmed());
    if (!t.personTo.trimmed().isEmpty()) common.andAtMost(QStringLiteral("cPerson"), t.personTo.trimmed());
    if (!t.currency.isEmpty()) common.andEqual(QStringLiteral("cExch_Name"), t.currency);

    RedConditionPair out;
    out.red = common;
    out.red.andFilter(sideFilter(t.red, t.automatic));
    out.blue = common;
    out.blue.andFilter(sideFilter(t.blue, t.automatic));
    // Among documents the sign separates the sides, F for red and Z for blue, with types 48 and 49
    // kept out. Among receipts and payments the type does it: red is 48 on AP and 49 otherwise,
    // blue the reverse, and the document name is not looked at.
    if (t.direction == 0) {
        out.red.andNotIn(kType, {QStringLiteral("48"), QStringLiteral("49")}).andEqual(QStringLiteral("cSign"), QStringLiteral("F"));
        out.blue.andNotIn(kType, {QStringLiteral("48"), QStringLiteral("49")}).andEqual(QStringLiteral("cSign"), QStringLiteral("Z"));
        nameTerms(out.red, t.red.name, ap);
        nameTerms(out.blue, t.blue.name, ap);
    } else {
        out.red.andEqual(kType, ap ? QStringLiteral("48") : QStringLiteral("49"));
        out.blue.andEqual(kType, ap ? QStringLiteral("49") : QStringLiteral("48"));
    }
    // The type narrows the terms above and does not replace them: type 26 together with the
    // contract name, which asks for type 60, matches no row.
    if (!t.red.type.trimmed().isEmpty()) out.red.andEqual(kType, t.red.type.trimmed());
    if (!t.blue.type.trimmed().isEmpty()) out.blue.andEqual(kType, t.blue.type.trimmed());
    return out;
}

// Matching ignores case and outer blanks, but the answer carries the spelling of the list: "
// cdwcode " becomes "d.cDwCode". Text from a filter therefore never reaches the SQL as a column
// name itself.
QString RedLedgerColumn(const QString& name)
{
    static const QStringList columns{"dVouchDate",  "cDwCode",     "cDeptCode", "cPerson",  "cExch_Name",
                                     "cContractID", "cItem_Class", "cItemCode", "cSign",    "cInvCode",
                                     "cCoVouchType", "cCoVouchID", "iBVid",     "iCoClosesID", "BalancesGUID"};
    const QString n = name.trimmed();
    // A document's type and number are the counter columns of its rows.
    if (n.compare(QLatin1String("cVouchType"), Qt::CaseInsensitive) == 0) return QStringLiteral("d.cCoVouchType");
    if (n.compare(QLatin1String("cVouchID"), Qt::CaseInsensitive) == 0) return QStringLiteral("d.cCoVouchID");
    for (const QString& c : columns)
        if (c.compare(n, Qt::CaseInsensitive) == 0) return QStringLiteral("d.") + c;
    return QString();
}

}  // namespace arap
