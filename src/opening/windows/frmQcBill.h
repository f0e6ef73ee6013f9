#pragma once
// The opening sales invoice card ("期初销售发票", receivables): the opening
// card pattern over the sales invoice service in opening mode. Special
// ("26") and ordinary ("27") invoices are added, copied, changed and
// deleted while the first month is open; kinds "28" and "29" are shown
// only. A save stores the invoice signed as an opening balance in one
// write, a delete takes the sign back with it. The field events share the
// daily invoice card's pieces and add the opening rules: the account and
// item of the head and lines, a date before the first period.
#include "opening/windows/QcCard.h"
#include "platform/docsvc/sale/SaleBillBO.h"

#include <QDate>
#include <QDomDocument>
#include <functional>
#include <memory>

namespace arap {

class WindowRegistry;

class frmQcBill : public QcCard {
    Q_OBJECT
public:
    explicit frmQcBill(QWidget* parent = nullptr);
    ~frmQcBill() override;

    // Set by the opener with the pattern's members: the service's kind
    // (0/1 "26", 2/3 "27", 5/6 "29", 7/8 "28"; odd red).
    int VoucherType = 0;

    bool LoadQcVouch(int location) override;
    // CheckQcBillEditable: false with the reason (an invoice the inventory
    // system brought in, a line settled).
    bool CheckQcUntouched(QString& text) override;
    // The number the rule gives a new card, unless the operator typed one
    // the rule lets stand.
    void SetVoucherNo();
    // Whether the kind takes entries: the first month open, kind 26 or 27.
    bool kindEditable() const;

    SaleBillBO& service() { return *m_bo; }

    // The day before the first period a new invoice is dated: the first
    // period is the start date's month when the side started in the login
    // year, else period 1; firstDay gives a period's first date.
    static QDate DayBeforeFirstPeriod(int loginYear, const QDate& start, const std::function<QDate(int)>& firstDay);

    // --- the card control's events
    void headCellCheck(const QString& key, QString& value, int& cancel) override;
    void bodyCellCheck(QString& value, int& cancel, int line, int column) override;
    void headReference(const QString& key, QString& text) override;
    void bodyReference(int line, int column, QString& text) override;
    void headList(const QString& key, QStringList& items) override;
    void newBodyLine(int line) override;
    void numberWanted() override { SetVoucherNo(); }

protected:
    // The title's colour again once shown: the window's polish resets it.
    void showEvent(QShowEvent* event) override;

private:
    bool initService(QString& err) override;
    void enableNumberField() override;
    void numberOnCard() override { SetVoucherNo(); }
    bool writeOpening(bool modify, QString& text) override;
    bool deleteOpening(QString& text) override;
    void cardTools() override;
    qint64 helpContext() const override;
    QStringList ownKeys() const override { return {QStringLiteral("addline"), QStringLiteral("delline")}; }
    void copyShown() override;
    void showTemplateChoice(int index) override;

    void applyTemplate(int vtId);
    QDate newInvoiceDate() const;
    // The card's checks before the service's write: lines without
    // inventory (removed when empty, refused with an amount), the lines'
    // items and account currencies, the due date.
    bool checkLines(QString& text);
    // The account rule on a head account or a line's income account:
    // false after saying the refusal; put fills the name, item class and
    // currency of an accepted account.
    bool checkAccount(const QString& code, const std::function<void(const QString& key, const QString& value)>& put);
    // The item rule on the head's or a line's item (class itemClass).
    bool checkItem(const QString& itemClass, const QString& key, QString& value,
                   const std::function<void(const QString& key, const QString& value)>& put);
    // The date rule: a date before the first period; false after saying why.
    bool checkDate(QString& value);
    // The head's fields the service checks, with what follows a currency,
    // rate or customer change.
    void serviceHeadCheck(const QString& key, QString& value, int& cancel);
    void referHead(const QString& key, QString& text);
    void referBody(int line, int column, QString& text);

    std::unique_ptr<SaleBillBO> m_bo;
    QDomDocument m_head;
    QDomDocument m_body;
    QDomDocument m_rule;
    QString m_lastDrawn;
};

// Enters the opening sales invoice card ("frmQcBill") into the registry.
void RegisterOpeningInvoiceCard(WindowRegistry& registry);

}  // namespace arap
