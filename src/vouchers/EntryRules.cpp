/*
 * Small building blocks that fill one entry step by step: header fields from the request, an
 * amount on one side, partner, rate, project item, user-defined texts and edit switches, plus the
 * search for product accounts. They keep no changing state between calls; they alter the entry or
 * accounts passed in and take settings from the session or through EntryLookups. A builder starts
 * with NewEntry, sets the account before the project item, and applies the edit switches before it
 * stores the entry.
 */
#include "vouchers/EntryRules.h"

#include "platform/docsvc/DocKinds.h"
#include "platform/session/Session.h"

namespace arap {

namespace {

// GetEditFlags writes this text and ApplyEditFlags compares against it, so both must use the one
// constant: a differing spelling in either place would silently leave bPCSedit off.
const QString kFreeOfBoth = QStringLiteral("! AR AP #");

bool isSideSelector(const QString& selector)
{
    return selector == QLatin1String("AR") || selector == QLatin1String("AP");
}

}  // namespace

// Each switch is assigned, so flags can be reused from an earlier call without leftovers. With
// system id "AR", a code of kind 1 and selector "AR" give bvalueedit false and ccodecontrol "AR";
// an empty selector gives true and "! AR AP #".
void GetEditFlags(const Session& s, const QString& code, const QString& selector, EditFlags& flags)
{
    flags.bvouchedit = true;
    flags.bvouchAddordele = true;
    flags.bvouchmoneyhold = false;
    flags.bPCSedit = false;
    flags.bDeptedit = true;
    flags.bItemedit = true;
    flags.bCusSupInput = false;
    flags.bcodeedit = true;

    const QString own = s.sysId();
    bool bound = false;
    QString free = kFreeOfBoth;
    switch (GetVouchKind(code)) {
    case 1:
    case 2:
    case 9:
        bound = isSideSelector(selector);
        break;
    case 3:
    case 4:
    case 8:
        bound = isSideSelector(selector);
        // A free entry of these kinds is barred from the session's own side alone, e.g. "! AP #"
        // with system id "AP". That text differs from kFreeOfBoth, so ApplyEditFlags leaves
        // bPCSedit off for them.
        free = QStringLiteral("! ") + own + QStringLiteral(" #");
        break;
    case 5:
    case 6:
        // An empty selector binds here, the opposite of the kinds above, where it means a free
        // entry.
        bound = selector == QLatin1String("KZ") || selector.isEmpty();
        break;
    default:
        bound = selector != QLatin1String("KZ");
        break;
    }
    flags.bvalueedit = !bound;
    flags.ccodecontrol = bound ? own : free;
}

void ApplyEditFlags(clsFL& entry, const EditFlags& flags)
{
    entry.bvouchedit = flags.bvouchedit;
    entry.bvouchAddordele = flags.bvouchAddordele;
    entry.bvouchmoneyhold = flags.bvouchmoneyhold;
    entry.bvalueedit = flags.bvalueedit;
    entry.bcodeedit = flags.bcodeedit;
    entry.ccodecontrol = flags.ccodecontrol;
    entry.bPCSedit = flags.bPCSedit;
    entry.bDeptedit = flags.bDeptedit;
    entry.bItemedit = flags.bItemedit;
    entry.bCusSupInput = flags.bCusSupInput;
    // Must come after the plain copy of bPCSedit, which would overwrite it with the false that
    // GetEditFlags sets.
    if (entry.ccodecontrol == kFreeOfBoth) entry.bPCSedit = true;
}

QString ProcessingLedgerColumns()
{
    QStringList c{QStringLiteral("Auto_ID"),     QStringLiteral("cFlag"),       QStringLiteral("iFlag"),
                  QStringLiteral("cVouchType"),  QStringLiteral("cCoVouchType"), QStringLiteral("cCoVouchID"),
                  QStringLiteral("dVouchDate"),  QStringLiteral("cDigest"),     QStringLiteral("cDwCode"),
                  QStringLiteral("cExch_Name"),  QStringLiteral("iExchRate"),   QStringLiteral("iDAmount"),
                  QStringLiteral("iCAmount"),    QStringLiteral("iDAmount_f"),  QStringLiteral("iCAmount_f"),
                  QStringLiteral("iDAmount_s"),  QStringLiteral("iCAmount_s"),  QStringLiteral("cSSCode"),
                  QStringLiteral("cOrderNo"),    QStringLiteral("cDeptCode"),   QStringLiteral("cPerson"),
                  QStringLiteral("bPrePay"),     QStringLiteral("iCoClosesID"), QStringLiteral("iBVid"),
                  QStringLiteral("BalancesGUID"), QStringLiteral("cItem_Class"), QStringLiteral("cItemCode"),
                  QStringLiteral("cInvCode")};
    for (int i = 1; i <= 16; ++i) c << QStringLiteral("cDefine%1").arg(i);
    return c.join(QStringLiteral(", "));
}

void CopyDefines(clsFL& entry, const RecordSet& row)
{
    // The names made once: every entry of a batch copies them.
    static const QStringList names = [] {
        QStringList n;
        for (int i = 1; i <= 16; ++i) n << QStringLiteral("cDefine%1").arg(i);
        return n;
    }();
    // Slot i takes column i + 1, so slot 0 is cDefine1 and slot 15 is cDefine16. All sixteen slots
    // are written, so texts the entry already held are replaced.
    for (int i = 0; i < 16; ++i) {
        const int column = row.fieldIndex(names.at(i));
        entry.cDefine[size_t(i)] = column < 0 ? QString() : row.field(column).toString();
    }
}

clsFL NewEntry(const clsZD& request)
{
    clsFL e;
    e.coutsign = request.cProcSign;
    // A batch that is not a number becomes 0 here, while cProcNo below keeps the text as it came.
    e.coutno_id = request.cPH.trimmed().toInt();
    e.coutbillsign = request.cProcStyle;
    e.coutid = request.cVouchID;
    e.cSign = request.cPzlb;
    e.idoc = 1;
    e.cProcNo = request.cPH;
    e.cProcStyle = request.cProcStyle;
    e.cCancelNo = request.cCancelNo;
    return e;
}

// The sign is kept: a negative amount stays a negative debit and is not turned into a credit.
// Clearing the other side means a copied entry cannot end up with amounts on both.
void SetDebit(clsFL& entry, Money local, Money foreign, double quantity)
{
    entry.md = local;
    entry.md_f = foreign;
    entry.mc = entry.mc_f = Money();
    entry.nd_s = quantity;
    entry.nc_s = 0;
}

void SetCredit(clsFL& entry, Money local, Money foreign, double quantity)
{
    entry.mc = local;
    entry.mc_f = foreign;
    entry.md = entry.md_f = Money();
    entry.nc_s = quantity;
    entry.nd_s = 0;
}

double EntryRate(const Session& s, const QString& currency, double rate)
{
    // A local-currency invoice with a stored rate of 1 therefore still gets 0.
    return currency == s.localCurrency ? 0.0 : rate;
}

void SetPartner(clsFL& entry, const QString& flag, const QString& partner)
{
    if (flag == QLatin1String("AR"))
        entry.ccus_id = partner;
    else
        entry.csup_id = partner;
}

void GetInvItem(const QString& itemCode, QString& itemClass, QString& code, bool flag, const QString& account)
{
    // No project-management component: the item stays as the row has it.
    (void)itemCode;
    (void)itemClass;
    (void)code;
    (void)flag;
    (void)account;
}

void SetEntryItem(clsFL& entry, const QString& accountClass, const QString& rowClass, const QString& rowCode,
                  const QString& inventory)
{
    QString cls = accountClass;
    QString code = rowCode;
    // GetInvItem leaves its arguments alone, so a "97" item "P1" on an account of class "05" ends
    // as class "05" with item "P1". An empty class and "ch" are settled by the two steps below.
    if (rowClass == QLatin1String("97") && !cls.isEmpty() && cls != QLatin1String("97") && cls != QLatin1String("ch"))
        GetInvItem(rowCode, cls, code, true, entry.cCode);
    // Comes after the mapping so that the inventory wins: class "ch", row item "P1" and inventory
    // "A100" give item "A100".
    if (cls == QLatin1String("ch")) code = inventory;
    if (cls.isEmpty()) cls = rowClass;
    entry.cItem_Class = cls;
    entry.citem_id = code;
}

void FillBasicProductAccounts(EntryLookups& k, ProductAccounts& accounts)
{
    const bool ap = k.session().isAp();
    auto fill = [&](QString& code, const char* row) {
        if (code.isEmpty()) code = k.InputCode(QLatin1String(row));
    };
    fill(accounts.first, ap ? "21" : "11");
    fill(accounts.second, ap ? "22" : "12");
    if (!ap) fill(accounts.third, "13");
}

void GetInvKmCode(EntryLookups& k, const QString& inventory, ProductAccounts& accounts)
{
    // Starts from empty codes, so nothing of a previous inventory carries over when the caller
    // reuses accounts.
    accounts = ProductAccounts();
    const Side side = k.session().side;
    const int option = k.session().SaPuKMRefer;
    if (option == 2) {
        if (const std::optional<ProductAccounts> row = k.InvCodeRow(option, inventory)) accounts = *row;
        return;
    }
    QString cls = k.InvClass(inventory);
    // Shortens the class by one character per turn: "0102", "010", "01", "0". A prefix without a
    // row is skipped. If "0102" holds just the first code and "01" holds the first and second, the
    // first stays from "0102" and the second comes from "01". The loop ends when the codes are
    // complete for the side or the class is used up.
    while (!cls.isEmpty()) {
        if (const std::optional<ProductAccounts> row = k.InvCodeRow(option, cls)) {
            if (accounts.first.isEmpty()) accounts.first = row->first;
            if (accounts.second.isEmpty()) accounts.second = row->second;
            if (side == Side::AR && accounts.third.isEmpty()) accounts.third = row->third;
            if (accounts.complete(side)) return;
        }
        cls.chop(1);
    }
}

void GetInvKmCodes(EntryLookups& k, const QString& inventory, ProductAccounts& accounts)
{
    GetInvKmCode(k, inventory, accounts);
    if (!accounts.complete(k.session().side)) FillBasicProductAccounts(k, accounts);
}

QString GetInputKm(EntryLookups& k, const QString& noteType)
{
    if (noteType == QLatin1String("50")) return k.InputCode(QStringLiteral("06"));
    if (noteType == QLatin1String("51")) return k.InputCode(QStringLiteral("07"));
    return QString();
}

}  // namespace arap
