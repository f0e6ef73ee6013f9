#pragma once
// Invoices of three lines as the cards hand them to the invoice services,
// and their save and audit through the services as the cards do: sales
// invoices of quantity × price with 13 % tax on top, purchase invoices of
// quantity × cost with 17 %.
#include "platform/db/Money.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <memory>

namespace arap {
class PurBillBO;
class SaleBillBO;
}  // namespace arap

namespace arap::bench {

constexpr int kInvoiceLines = 3;

// Line k of invoice i as the field checks leave it.
struct InvoiceLine {
    double qty;
    double price;  // without tax
    Money money, tax, sum;
};
InvoiceLine invoiceLine(int i, int k, int taxPercent);

// Whom and what the invoices of a benchmark name: invoice i goes to
// partners[i % 4] (customers or vendors), line k is inventories[k]; memo
// is the head's memo, "%1" taking i.
struct InvoiceParties {
    int year = 2024;
    QStringList partners;
    QStringList inventories;
    QString department;
    QString memo;

    QDate dateOf(int i) const { return QDate(year, 1 + i % 12, 1 + i % 28); }
    QString memoOf(int i) const { return memo.contains(QLatin1String("%1")) ? memo.arg(i) : memo; }
};

void saleCard(const InvoiceParties& p, int i, QDomDocument& head, QDomDocument& body);
void purchaseCard(const InvoiceParties& p, int i, QDomDocument& head, QDomDocument& body);

struct SavedInvoice {
    QString key;     // SBVID / PBVID
    QString number;  // cSBVCode / cPBVCode
};

// Saves and audits invoice i of the session's side through one service,
// in the caller's transaction, as one card does. A refusal ends the
// benchmark.
class InvoiceDesk {
public:
    InvoiceDesk(const Session& s, InvoiceParties parties);
    ~InvoiceDesk();
    SavedInvoice saveAudited(int i);

private:
    InvoiceParties m_parties;
    std::unique_ptr<SaleBillBO> m_sale;
    std::unique_ptr<PurBillBO> m_purchase;
};

}  // namespace arap::bench
