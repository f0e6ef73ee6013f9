// The entries of one settlement line of a write-off batch: per bill item
// its bill-side entry (spread over invoice lines or contract rows) and its
// cash-discount pair, the currency difference of a different-currency
// batch, and the settlement side.
#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Direction.h"
#include "platform/session/Session.h"
#include "platform/suite/ItemClass.h"
#include "platform/suite/PubSvc.h"
#include "posting/LoadInvoice.h"
#include "posting/LoadOthers.h"
#include "posting/OpenAmounts.h"
#include "verification/WriteOffBatch.h"

namespace arap {

namespace {

// Stamped on the entries by Line::entry and handed to the contract and settlement-line loaders in
// their LoadRequest, so loading and posting run under the same processing style.
const QString kProcStyle = QStringLiteral("9P");

// Stops building with the reason.
struct Refused {
    // Ends up in errMsg: BuildCloseEntries catches Refused and returns false, so a helper deep in
    // the build can stop it without passing a result back through its callers.
    QString text;
};

// Lets red and blue amounts be compared by size: a red line of -100 with -40 settled has 60 open,
// just as a blue line of 100 with 40 settled has.
Money magnitude(Money v) { return v < Money() ? -v : v; }

// part × quantity ÷ total, 0 for a total of 0.
double share(Money part, double quantity, Money total)
{
    // Both amounts are read in units, so their scale cancels out: 50.00 of a 200.00 line with
    // quantity 10 gives 2.5. The zero test keeps a line without an amount from dividing by zero.
    return total.isZero() ? 0 : quantity * double(part.units()) / double(total.units());
}

// Local amount, foreign amount and quantity turn together; a line with only some of them turned
// would contradict itself.
void negate(clsBillInv& line)
{
    line.iAmount = -line.iAmount;
    line.iAmount_f = -line.iAmount_f;
    line.iAmount_s = -line.iAmount_s;
}

QString itemName(const Session& s, const QVariant& itemClass, const QVariant& itemCode)
{
    const QString cls = itemClass.toString().trimmed();
    const QString code = itemCode.toString().trimmed();
    // The session's item service answers when there is one, otherwise the database does. On the
    // database path an empty code gives an empty name without a query, and an unknown code gives
    // an empty name rather than an error.
    if (s.pub) return s.pub->ItemName(cls, code);
    if (code.isEmpty()) return QString();
    return ItemNameIn(*s.db, cls, code).value_or(QString());
}

// What the entries of one settlement line share.
struct Line {
    // The session, engine and item are borrowed from the BuildCloseEntries call, so a Line must
    // not outlive it. The item is not const because it belongs to the caller and is shared with
    // the batch.
    const Session& s;
    const cLsCancel& engine;
    clsClose& item;
    QString cancelNo;
    int period = 0;
    bool reverses = false;
    // Empty when the Line is made and filled by the loader before the first entry is built.
    // entry() and the builders below copy from it, so that order must stay.
    clsBill row;  // the settlement document and its line

    // Applied to the head amounts of the entries. With reverses set, 100 is entered as -100;
    // sign() then passes the opposite flag to signText, so sign text and amounts turn together.
    Money rv(Money m) const { return reverses ? -m : m; }
    QString sign() const { return signText(!reverses); }

    // An entry with what every entry of the line carries: processing code
    // and number, period, posting date, partner, settlement style, side.
    clsBill entry() const
    {
        // The remaining fields keep their defaults and are the caller's to set. The settlement
        // style comes from row, which therefore has to be loaded already.
        clsBill e;
        e.cCancelNo = cancelNo;
        e.iPeriod = period;
        e.dRegDate = engine.dHxDate;
        e.cDwCode = item.cDwCode;
        e.cSSCode = row.cSSCode;
        e.cFlag = s.sysId();
        e.cProcStyle = kProcStyle;
        return e;
    }
};

// A bill's local amount of a foreign one at the bill item's rate.
class BillRate {
public:
    // A rate of 0 counts as 1, which also keeps the division in local() defined. Whether the rate
    // multiplies or divides depends on the bill's currency and is looked up once here.
    BillRate(const Session& s, const Vouch& v)
        : m_rate(v.iExchRate == 0 ? 1 : v.iExchRate), m_multiply(multipliesRate(*s.db, v.cExchName))
    {
    }
    double rate() const { return m_rate; }
    Money local(Money foreign) const
    {
        // Rounded to 2 places: 100.00 at a rate of 7 gives 700.00 for a currency that multiplies
        // and 14.29 for one that divides.
        return m_multiply ? foreign.multipliedBy(m_rate, 2) : foreign.dividedBy(m_rate, 2);
    }

private:
    double m_rate;
    bool m_multiply;
};

// The discount line of an invoice line.
std::shared_ptr<clsBillInv> invoiceDiscount(const StoredInvoiceLine& l, const Vouch& v)
{
    auto d = std::make_shared<clsBillInv>();
    d->cInvCode = l.fields.cInvCode;
    d->iInvID = l.fields.iInvID;
    d->iAmount = v.iDisAmount;
    d->iAmount_f = v.iDisAmount_f;
    // Priced from the whole line, not from its open part: a discount of 5.00 on a 200.00 line with
    // quantity 10 stands for 0.25 of it.
    d->iAmount_s = share(d->iAmount_f, l.quantity, l.totalF);
    d->cItem_Class = l.fields.cItem_Class;
    d->cItemCode = l.fields.cItemCode;
    d->cItemName = l.fields.cItemName;
    d->cCode = l.fields.cCode;
    return d;
}

StoredInvoice readInvoice(const Line& c, const Vouch& v, const QString& invCode, qint64 lineId)
{
    // An empty invoice code with line id 0 is how wholeInvoice asks for the full document. An
    // invoice without lines is refused like a missing one, so callers may use lines.front()
    // without a test.
    std::optional<StoredInvoice> inv = readStoredInvoice(c.s, v.cVouchType, v.cVouchCode, invCode, lineId);
    if (!inv || inv->lines.empty()) throw Refused{kBillHxNotFound};
    if (inv->auditor.trimmed().isEmpty()) throw Refused{kPickNotAudited};
    return std::move(*inv);
}

// What every open invoice line gives the entry.
void fromInvoice(clsBill& e, const StoredInvoice& inv, int kind)
{
    // Runs after billItem has filled the entry from the bill item, so the due date here replaces
    // the one set there. The order number is replaced for kind 2 alone; the other invoice kinds
    // keep the bill item's.
    e.cAccountPDate = inv.due;
    if (kind == 2) e.cOrderNo = inv.headOrder;
    for (int i = 0; i < 16; ++i) e.cDefine[i] = inv.defines[i];
}

// A: one invoice line.
void invoiceLine(const Line& c, const Vouch& v, int kind, clsBill& e, std::shared_ptr<clsBillInv>& discount)
{
    const StoredInvoice inv = readInvoice(c, v, v.cInvCode, v.iInvID);
    const StoredInvoiceLine& l = inv.lines.front();
    // Starts as a copy of the stored line's fields, so account, item and order data come along;
    // the amounts, the quantity, the id and the flag are then replaced with those of this
    // write-off.
    auto line = std::make_shared<clsBillInv>(l.fields);
    line->iInvID = v.iInvID;
    line->iAmount = v.iCancelAmount;
    line->iAmount_f = v.iCancelAmount_f;
    line->iAmount_s = share(line->iAmount_f, l.quantity, l.totalF);
    if (c.reverses) negate(*line);
    line->iFlag = v.iFlag;
    // Without a discount the pointer stays null, and billItem then leaves before it builds the
    // discount pair.
    if (!v.iDisAmount_f.isZero()) discount = invoiceDiscount(l, v);
    fromInvoice(e, inv, kind);
    e.InvList->Add(line);
}

// B: a whole invoice, spread over its open lines in line order; the line
// that takes what is left takes the local rest.
void wholeInvoice(const Line& c, const Vouch& v, int kind, clsBill& e, std::shared_ptr<clsBillInv>& discount)
{
    const StoredInvoice inv = readInvoice(c, v, QString(), 0);
    const BillRate rate(c.s, v);
    // The amount to cancel turns negative for a red invoice so that it runs in the direction of
    // the lines. With lines of 100 (40 settled) and 80 and 90 to cancel, the first gives its open
    // 60 and the second the remaining 30.
    RestSpread spread{inv.red ? -v.iCancelAmount : v.iCancelAmount, inv.red ? -v.iCancelAmount_f : v.iCancelAmount_f};
    for (const StoredInvoiceLine& l : inv.lines) {
        // Lines running against the invoice's own direction take no part: negative ones on a blue
        // invoice, positive ones on a red one.
        if (inv.red ? l.totalF > Money() : l.totalF < Money()) continue;
        if (magnitude(l.totalF) > magnitude(l.settledF)) {
            auto line = std::make_shared<clsBillInv>(l.fields);
            // Open amounts are passed to the spread as sizes, with the line's direction given
            // separately as the last argument.
            const Money openF = magnitude(l.totalF - l.settledF);
            const bool tookRest = spread.take(*line, openF, rate.local(openF), l.totalF < Money());
            line->iAmount_s = share(line->iAmount_f, l.quantity, l.totalF);
            fromInvoice(e, inv, kind);
            // The discount hangs on the single line that took the rest. Attached to each line it
            // would be counted once per line.
            if (tookRest && !v.iDisAmount_f.isZero()) {
                discount = invoiceDiscount(l, v);
                discount->cOrderNo = l.fields.cOrderNo;
                if (c.reverses) negate(*discount);
            }
            e.InvList->Add(line);
        }
        // The rest moves towards zero from above for a blue invoice and from below for a red one,
        // so the test for being used up differs.
        if (inv.red ? spread.restF >= Money() : spread.restF <= Money()) break;
    }
    // What the open lines cannot take is refused, not kept on the entry.
    if (!spread.restF.isZero() || !spread.rest.isZero()) throw Refused{kBillHxShort};
    // The amounts now stand on the list lines, so the entry's head is emptied of what billItem put
    // there.
    e.iAmount = e.iAmount_f = Money();
}

// C: an other receivable or payable document.
void otherDocument(const Line& c, const Vouch& v, clsBill& e)
{
    // The 16 user-defined columns are numbered from 1 in the table and from 0 in the entry's
    // array, hence the shift by one when they are read back below.
    QStringList columns{QStringLiteral("cAccountPDate"), QStringLiteral("cCode"),     QStringLiteral("cItem_Class"),
                        QStringLiteral("cItemCode"),     QStringLiteral("cItemName"), QStringLiteral("iAmount_f"),
                        QStringLiteral("iAmount_s"),     QStringLiteral("cCheckMan")};
    for (int i = 1; i <= 16; ++i) columns << QStringLiteral("cDefine%1").arg(i);
    const RecordSet rs = c.s.db->query(
        QStringLiteral("SELECT %1 FROM Ap_Vouch WHERE cLink = ?").arg(columns.join(QStringLiteral(", "))),
        {v.cVouchType + v.cVouchCode});
    // The document is found by its type and number joined into cLink. A missing document and one
    // without a checker are refused with different texts.
    if (rs.isEmpty()) throw Refused{kBillHxNotFound};
    if (rs[QStringLiteral("cCheckMan")].toString().trimmed().isEmpty()) throw Refused{kPickNotAudited};
    const Money docF = rs[QStringLiteral("iAmount_f")].toMoney();
    // The quantity covers cancelled amount and discount together: 450 plus 50 of a 1000 document
    // with quantity 20 gives 10. A document amount of 0 leaves the entry's quantity as it was.
    if (!docF.isZero())
        e.iAmount_s = share(v.iCancelAmount_f + v.iDisAmount_f, rs[QStringLiteral("iAmount_s")].toDouble(), docF);
    e.cAccountPDate = rs[QStringLiteral("cAccountPDate")].toDate();
    e.cCode = rs[QStringLiteral("cCode")].value();
    e.cItem_Class = rs[QStringLiteral("cItem_Class")].value();
    e.cItemCode = rs[QStringLiteral("cItemCode")].value();
    e.cItemName = rs[QStringLiteral("cItemName")].value();
    for (int i = 0; i < 16; ++i) e.cDefine[i] = rs[QStringLiteral("cDefine%1").arg(i + 1)].value();
}

// The account, item and user-defined fields a bill gives its entry.
void takeItemFields(clsBill& e, const clsBill& from)
{
    e.cCode = from.cCode;
    e.cItem_Class = from.cItem_Class;
    e.cItemCode = from.cItemCode;
    e.cItemName = from.cItemName;
    for (int i = 0; i < 16; ++i) e.cDefine[i] = from.cDefine[i];
}

// D: the rows of a contract settlement, the one its GUID names or spread
// over its open rows by the contract loader.
void contractRows(const Line& c, const Vouch& v, clsBill& e, std::shared_ptr<clsBillInv>& discount)
{
    // The request carries both the document number and the GUID; an empty GUID leaves the loader
    // to spread the amount over the open rows.
    clsDJ pick(c.s);
    pick.cVouchType = v.cVouchType;
    pick.cVouchID = v.cVouchCode;
    pick.GUID = v.GUID;
    pick.cExch_Name = v.cExchName;
    pick.iAmount = v.iCancelAmount;
    pick.iAmount_f = v.iCancelAmount_f;
    const BillRate rate(c.s, v);
    clsBill rows;
    QString message;
    // The loader's own message goes to the user when it gives one; otherwise the general text for
    // a bill not found is used.
    if (!LoadContractRows(c.s, LoadRequest{c.cancelNo, kProcStyle, rate.rate()}, pick, rows, message))
        throw Refused{message.isEmpty() ? kBillHxNotFound : message};

    const bool blue = rows.cSign == QLatin1String("Z");
    Money placedF;
    for (long k = 1; k <= rows.InvList->count(); ++k) placedF += rows.InvList->item(k)->iAmount_f;
    // The rows have to carry the whole amount: with 100 to cancel they must add up to 100 on a
    // blue contract and to -100 otherwise. The test for an empty list comes first and is what
    // makes reading the last row below valid; the list counts from 1.
    if (rows.InvList->count() == 0 || placedF != (blue ? v.iCancelAmount_f : -magnitude(v.iCancelAmount_f)))
        throw Refused{kBillHxShort};

    e.cDeptCode = rows.cDeptCode;
    e.cPerson = rows.cPerson;
    takeItemFields(e, rows);
    const std::shared_ptr<clsBillInv> last = rows.InvList->item(rows.InvList->count());
    e.cContractType = last->cContractType;
    e.cContractID = last->cContractID;

    // The row's quantity per foreign unit, from the line the loader made.
    const double perUnit = last->iAmount_f.isZero() ? 0 : last->iAmount_s / double(last->iAmount_f.units());
    const bool byGuid = !v.GUID.toString().trimmed().isEmpty();
    if (byGuid) {
        // The one row takes the whole amount as given.
        last->iAmount = v.iCancelAmount;
        last->iAmount_f = v.iCancelAmount_f;
        last->iAmount_s = perUnit * double(last->iAmount_f.units());
        if (c.reverses) negate(*last);
    }
    if (!v.iDisAmount_f.isZero()) {
        // Copied from the last row so that contract, item and account fields carry over. The two
        // amounts and the quantity are all set anew, so nothing of the row's own value stays in
        // the discount.
        discount = std::make_shared<clsBillInv>(*last);
        discount->iAmount = v.iDisAmount;
        discount->iAmount_f = v.iDisAmount_f;
        discount->iAmount_s = perUnit * double(v.iDisAmount_f.units());
        if (!byGuid) discount->cItemName = itemName(c.s, last->cItem_Class, last->cItemCode);
        if (c.reverses) negate(*discount);
    }
    // The list is handed over, not rebuilt, so changes made to the last row above are in the entry
    // as well.
    e.InvList = rows.InvList;
}

// E: a receipt or payment line used as a bill.
void closeLine(const Line& c, const Vouch& v, clsBill& e)
{
    // Uses the same loader as the settlement line in BuildCloseEntries, here with the bill item's
    // type, number and line id. Item, order and contract fields then come from that line and
    // replace those of the bill item.
    clsDJ pick(c.s);
    pick.cVouchType = v.cVouchType;
    pick.cVouchID = v.cVouchCode;
    pick.iInvID = v.iInvID;
    clsBill line;
    QString message;
    if (!LoadCloseLineBill(c.s, LoadRequest{c.cancelNo, kProcStyle, 0}, pick, line, message))
        throw Refused{message.isEmpty() ? kBillHxNotFound : message};
    // Ties the entry to the receipt or payment line that is used up as a bill, while iClosesID,
    // set in billItem, names the settlement line.
    e.iCoClosesID = v.iInvID;
    e.bPrePay = line.bPrePay;
    takeItemFields(e, line);
    e.cOrderNo = line.cOrderNo;
    e.cContractType = line.cContractType;
    e.cContractID = line.cContractID;
}

void enter(const Session& s, clsBillList& list, const clsBill& entry)
{
    // The list gets a new object for each call. billItem depends on this: it changes its discount
    // entry after the first call and enters it a second time.
    auto copy = std::make_shared<clsBill>();
    CopyBill(s, entry, *copy);
    list.Add(copy);
}

// The bill-side entry of a bill item and, with a discount, its pair.
void billItem(const Line& c, const Vouch& v, clsBillList& list)
{
    const Session& s = c.s;
    // First the fields common to all kinds are set, then the loader for the kind adds to them or
    // replaces some. The order matters, since the loaders overwrite due date, order number and
    // item fields.
    clsBill e = c.entry();
    e.cCoVouchType = v.cVouchType;
    e.cCoVouchID = v.cVouchCode;
    e.cVouchType = c.row.cVouchType;
    e.cVouchID = c.row.cVouchID;
    e.dVouchDate = v.dVouchDate;
    e.cAccountPDate = v.cAccountPDate;
    e.cDigest = c.row.cDigest.isEmpty() ? QStringLiteral("核销") : c.row.cDigest;
    e.cDeptCode = v.cDeptCode;
    e.cPerson = v.cPerson;
    e.cExch_Name = v.cExchName;
    e.iExchRate = v.iExchRate == 0 ? 1 : v.iExchRate;
    e.bd_c = s.isAp();
    e.iAmount = c.rv(v.iCancelAmount);
    e.iAmount_f = c.rv(v.iCancelAmount_f);
    e.cOrderNo = v.cOrderNo;
    e.iClosesID = c.item.ID;

    std::shared_ptr<clsBillInv> discount;
    // The kind picks the loader. A kind without a case of its own is entered with the bill item's
    // fields alone.
    const int kind = GetVouchKind(v.cVouchType);
    switch (kind) {
    case 1:
    case 2:
    case 9:
        // An empty invoice code means that the bill item stands for the whole invoice; a filled
        // one names a single line of it.
        if (v.cInvCode.isEmpty())
            wholeInvoice(c, v, kind, e, discount);
        else
            invoiceLine(c, v, kind, e, discount);
        break;
    case 3:
    case 4: otherDocument(c, v, e); break;
    case 8: contractRows(c, v, e, discount); break;
    case 5:
    case 6: closeLine(c, v, e); break;
    default: break;
    }
    e.cSign = c.sign();
    enter(s, list, e);

    // The ZK number is requested only beyond this point, so a bill item without a discount asks
    // for none.
    if (v.iDisAmount_f.isZero()) return;
    const QString zk = GetCancelNo(s, QStringLiteral("ZK"));
    auto lines = std::make_shared<clsBillInvList>();
    // Other documents and receipt or payment lines give no discount line; the pair then goes in
    // with an empty list.
    if (discount) lines->Add(discount);
    clsBill d = c.entry();
    d.cVouchType = QStringLiteral("9O");
    d.cVouchID = zk;
    d.cCoVouchType = v.cVouchType;
    d.cCoVouchID = v.cVouchCode;
    d.cSign = c.sign();
    d.dVouchDate = v.dVouchDate;
    d.cAccountPDate = v.cAccountPDate;
    d.cDeptCode = v.cDeptCode;
    d.cPerson = v.cPerson;
    d.cExch_Name = v.cExchName;
    d.iExchRate = v.iExchRate;
    d.InvList = lines;
    d.iAmount = c.rv(v.iDisAmount);
    d.iAmount_f = c.rv(v.iDisAmount_f);
    d.cOrderNo = v.cOrderNo;
    d.iClosesID = c.item.ID;
    if (v.cVouchType.startsWith(u'4')) d.iCoClosesID = v.iInvID;
    // The first lowers the bill with the bill side; the second stands for
    // the discount granted.
    d.cDigest = QStringLiteral("核销");
    d.bd_c = s.isAp();
    d.iFlag = 0;
    enter(s, list, d);
    d.cDigest = QStringLiteral("现金折扣");
    // Same amount, opposite side: a discount of 20 lowers the bill by 20 in the first entry and
    // stands against it with 20 in the second. Text, side and flag are the only fields that differ
    // between the two.
    d.bd_c = !s.isAp();
    d.iFlag = 7;
    enter(s, list, d);
}

// The local difference of a different-currency line, in local currency.
void currencyDifference(const Line& c, clsBillList& list)
{
    const Session& s = c.s;
    const Money diff = c.item.iJsdHxAmount - c.item.iJsSum();
    // Left before the CY number is requested, so a line that comes out even gets neither entry nor
    // number.
    if (diff.isZero()) return;
    clsBill e = c.entry();
    e.cVouchType = c.row.cVouchType;
    e.cVouchID = c.row.cVouchID;
    e.dVouchDate = c.row.dVouchDate;
    e.cCoVouchType = QStringLiteral("9Q");
    e.cCoVouchID = GetCancelNo(s, QStringLiteral("CY"));
    e.cDigest = QStringLiteral("币种兑换差异");
    e.cDeptCode = c.row.cDeptCode;
    e.cPerson = c.row.cPerson;
    e.cExch_Name = s.localCurrency;
    e.iExchRate = 1;
    e.iAmount = c.rv(magnitude(diff));
    // The amount is entered by size, so the side carries the direction. On receivables a
    // difference of 5 gives false and one of -5 gives true; on payables it is the other way round.
    e.bd_c = !((!s.isAp() && diff > Money()) || (s.isAp() && diff < Money()));
    e.cOrderNo = c.row.cOrderNo;
    e.iFlag = 4;
    enter(s, list, e);
}

void settlementSide(const Line& c, clsBillList& list)
{
    const Session& s = c.s;
    // Stands on the same side as the bill entries but with the amount turned: bill entries of 60
    // and 40 face one settlement entry of -100. On a reversing line both turn.
    clsBill e = c.entry();
    e.cVouchType = c.row.cVouchType;
    e.cVouchID = c.row.cVouchID;
    e.dVouchDate = c.row.dVouchDate;
    e.cAccountPDate = c.row.dVouchDate;
    e.cDigest = c.row.cDigest;
    e.cDeptCode = c.row.cDeptCode;
    e.cPerson = c.row.cPerson;
    e.cExch_Name = c.item.cExchName;
    e.iExchRate = c.item.iExchRate;
    e.bPrePay = c.item.bPrePay;
    e.bd_c = s.isAp();
    e.iAmount = c.rv(-c.item.iJsdHxAmount);
    e.iAmount_f = c.rv(-c.item.iJsdHxAmount_f);
    e.cOrderNo = c.row.cOrderNo;
    // Both ids name the settlement line itself, as this entry has no bill at its other end.
    e.iClosesID = e.iCoClosesID = c.item.ID;
    takeItemFields(e, c.row);
    e.cContractType = c.row.cContractType;
    e.cContractID = c.row.cContractID;
    enter(s, list, e);
}

}  // namespace

bool cLsCancel::BuildCloseEntries(const Session& s, QString& errMsg, clsClose& item,
                                  std::shared_ptr<clsBillList>& list)
{
    // Returns false with errMsg untouched, so a caller can't count on a text for a line without
    // bill items.
    if (item.vouchCount() == 0) return false;
    // Only invoices have lines to name.
    for (const auto& v : item.vouchs()) {
        // Runs through all bill items before a number is requested or anything is loaded, so a
        // wrong one stops the line early.
        const int kind = GetVouchKind(v->cVouchType);
        if (!v->cInvCode.isEmpty() && kind != 1 && kind != 2 && kind != 9) {
            errMsg = notAnInvoiceLine(v->cVouchType, v->cVouchCode, v->cInvCode);
            return false;
        }
    }
    try {
        Line c{s, *this, item, QString(), s.calendar.periodOf(dHxDate), writeOffReverses(item.cRPFlag, s.side), {}};
        // With a batch number set, the lines of the batch share it; without one each line requests
        // its own. The number is stored on the item before loading, so it stays there even when
        // the build fails later.
        c.cancelNo = m_batchNo.isEmpty() ? GetCancelNo(s, QStringLiteral("HX")) : m_batchNo;
        item.cCancelNo = c.cancelNo;

        clsDJ pick(s);
        pick.cVouchType = item.cRPFlag;
        pick.cVouchID = item.cJSDNum;
        pick.iInvID = item.ID;
        QString message;
        if (!LoadCloseLineBill(s, LoadRequest{c.cancelNo, kProcStyle, 0}, pick, c.row, message)) {
            errMsg = message.isEmpty() ? QStringLiteral("结算单") + item.cJSDNum + QStringLiteral("不存在！") : message;
            return false;
        }

        // Collected in a list of its own and given to the caller at the end. When a bill item is
        // refused halfway, the caller's list stays as it was.
        auto built = std::make_shared<clsBillList>();
        for (const auto& v : item.vouchs()) billItem(c, *v, *built);
        // In a same-currency batch no difference entry is made at all, whatever the local amounts
        // add up to.
        if (!bSameHx) currencyDifference(c, *built);
        settlementSide(c, *built);
        list = built;
        return true;
    } catch (const Refused& r) {
        errMsg = r.text;
    } catch (const Error& e) {
        errMsg = e.description();
    }
    return false;
}

}  // namespace arap
