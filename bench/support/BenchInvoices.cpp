/*
 * Builds invoice cards from an index and puts them through the sales or the purchase service.
 * invoiceLine computes the figures, saleCard and purchaseCard turn them into head and body
 * rowsets, and InvoiceDesk saves and audits the result with the one service its session's side
 * calls for. Figures, partner and date follow from the invoice's index, so a repeated run hands
 * over the same cards. The audit needs what the save wrote back into the head, so the two steps
 * cannot change places.
 */
#include "support/BenchInvoices.h"

#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/pur/PurBillBO.h"
#include "platform/docsvc/sale/SaleBillBO.h"
#include "platform/text/DateText.h"
#include "support/BenchStatements.h"

namespace arap::bench {

InvoiceLine invoiceLine(int i, int k, int taxPercent)
{
    InvoiceLine l;
    l.qty = 1 + (i + k) % 5;
    l.price = 10 + (i * 3 + k) % 7;
    l.money = Money::fromWhole(qint64(l.qty * l.price));
    l.tax = l.money.multipliedBy(taxPercent / 100.0);
    l.sum = l.money + l.tax;
    return l;
}

void saleCard(const InvoiceParties& p, int i, QDomDocument& head, QDomDocument& body)
{
    RowValues h;
    h.set(QStringLiteral("dDate"), dateText(p.dateOf(i)));
    // The parties need at least four partners and three inventories, since both lists are indexed
    // without a check.
    h.set(QStringLiteral("cCusCode"), p.partners[i % 4]);
    h.set(QStringLiteral("cDepCode"), p.department);
    h.set(QStringLiteral("cexch_name"), QStringLiteral("人民币"));
    h.set(QStringLiteral("iExchRate"), QStringLiteral("1"));
    h.set(QStringLiteral("iTaxRate"), QStringLiteral("13"));
    h.set(QStringLiteral("cBusType"), salebill::kOrdinarySale);
    h.set(QStringLiteral("cMemo"), p.memoOf(i));
    QList<RowValues> lines;
    for (int k = 0; k < kInvoiceLines; ++k) {
        const InvoiceLine a = invoiceLine(i, k, 13);
        RowValues l;
        l.set(QStringLiteral("cInvCode"), p.inventories[k]);
        l.set(QStringLiteral("iQuantity"), QString::number(a.qty));
        l.set(QStringLiteral("iUnitPrice"), QString::number(a.price));
        // Fifteen significant digits hide the binary remainder of the product: 15 × 1.13 is
        // written as 16.95.
        l.set(QStringLiteral("iTaxUnitPrice"), QString::number(a.price * 1.13, 'g', 15));
        l.set(QStringLiteral("iTaxRate"), QStringLiteral("13"));
        l.set(QStringLiteral("iMoney"), a.money.toString(2));
        l.set(QStringLiteral("iTax"), a.tax.toString(2));
        l.set(QStringLiteral("iSum"), a.sum.toString(2));
        lines << l;
    }
    head = makeRowset(salebill::headFields(), {h});
    body = makeRowset(salebill::bodyFields(), lines);
}

// Besides the inventory, the lines carry only quantity, cost and tax rate; the money, tax and sum
// from invoiceLine stay out of this card.
void purchaseCard(const InvoiceParties& p, int i, QDomDocument& head, QDomDocument& body)
{
    RowValues h;
    h.set(QStringLiteral("cPBVBillType"), QStringLiteral("专用发票"));
    h.set(QStringLiteral("dPBVDate"), dateText(p.dateOf(i)));
    h.set(QStringLiteral("cVenCode"), p.partners[i % 4]);
    h.set(QStringLiteral("cDepCode"), p.department);
    h.set(QStringLiteral("cExch_Name"), QStringLiteral("人民币"));
    h.set(QStringLiteral("cExchRate"), QStringLiteral("1"));
    h.set(QStringLiteral("iPBVTaxRate"), QStringLiteral("17"));
    h.set(QStringLiteral("cPBVMemo"), p.memoOf(i));
    QList<RowValues> lines;
    for (int k = 0; k < kInvoiceLines; ++k) {
        const InvoiceLine a = invoiceLine(i, k, 17);
        RowValues l;
        l.set(QStringLiteral("cInvCode"), p.inventories[k]);
        l.set(QStringLiteral("iPBVQuantity"), QString::number(a.qty));
        l.set(QStringLiteral("iOriCost"), QString::number(a.price));
        l.set(QStringLiteral("iTaxRate"), QStringLiteral("17"));
        lines << l;
    }
    head = makeRowset(purbill::headFields(), {h});
    body = makeRowset(purbill::bodyFields(), lines);
}

namespace {

// The audit condition of a saved invoice, as the card hands it over.
QString auditCondition(const QString& keyName, const QString& key, const QString& version, const QString& type,
                       const QString& number)
{
    QDomDocument condition;
    QDomElement e = condition.createElement(QStringLiteral("condition"));
    e.setAttribute(QStringLiteral("type"), 0);
    e.setAttribute(keyName, key);
    e.setAttribute(QStringLiteral("Zorvts"), version);
    e.setAttribute(QStringLiteral("cVouchType"), type);
    e.setAttribute(QStringLiteral("cVouchID"), number);
    e.setAttribute(QStringLiteral("cCancelNo"), 0);
    condition.appendChild(e);
    // An indent of -1 writes the XML without line breaks or indentation.
    return condition.toString(-1);
}

}  // namespace

// Exactly one of the two services is created, and saveAudited tells the sides apart by whether
// m_sale is set. If init() fails, the benchmark ends through die().
InvoiceDesk::InvoiceDesk(const Session& s, InvoiceParties parties) : m_parties(std::move(parties))
{
    if (s.isAp()) {
        m_purchase = std::make_unique<PurBillBO>();
        if (!m_purchase->init(4, s, true, QStringLiteral("appurz"))) die(QStringLiteral("no such kind"));
    } else {
        m_sale = std::make_unique<SaleBillBO>();
        if (!m_sale->init(0, s)) die(QStringLiteral("no such kind"));
    }
}

// Defined here, where both service types are complete: the header only declares them, and
// unique_ptr needs the full type to delete its object.
InvoiceDesk::~InvoiceDesk() = default;

SavedInvoice InvoiceDesk::saveAudited(int i)
{
    QDomDocument head, body;
    QString key, text;
    if (m_sale) {
        saleCard(m_parties, i, head, body);
        const QString refusal = m_sale->save(head, body, false, key);
        if (!refusal.isEmpty()) die(QStringLiteral("save %1: %2").arg(i).arg(refusal));
        // The head is read only after save(), because the invoice number and the Zorvts value for
        // the audit condition come from the saved head.
        const RowValues saved = rowsetValues(head).value(0);
        const QString number = saved.value(QStringLiteral("cSBVCode"));
        if (!m_sale->audit(auditCondition(QStringLiteral("SBVID"), key, saved.value(QStringLiteral("Zorvts")),
                                          QStringLiteral("26"), number),
                           text))
            die(QStringLiteral("audit %1: %2").arg(i).arg(text));
        return {key, number};
    }
    purchaseCard(m_parties, i, head, body);
    // The save returns its refusal as text, empty on success, while Sign() returns false and
    // leaves the reason in text.
    const QString refusal = m_purchase->VoucherSave2(head, body, 2, key);
    if (!refusal.isEmpty()) die(QStringLiteral("save %1: %2").arg(i).arg(refusal));
    const RowValues saved = rowsetValues(head).value(0);
    const QString number = saved.value(QStringLiteral("cPBVCode"));
    if (!m_purchase->Sign(auditCondition(QStringLiteral("PBVID"), key, saved.value(QStringLiteral("Zorvts")),
                                         QStringLiteral("01"), number),
                          text))
        die(QStringLiteral("audit %1: %2").arg(i).arg(text));
    return {key, number};
}

}  // namespace arap::bench
