#pragma once
// The opening card of receipts ("48") and payments ("49") with their lines
// ("期初单据录入"): the opening card pattern over the receipt and payment
// service CloseBillBO in opening mode, keyed by iID. A save signs the bill
// as an opening balance in one write, a delete takes the sign back with
// it; 核销 starts the verification of the shown bill against documents in
// the same currency or across currencies.
#include "opening/windows/QcCard.h"
#include "platform/docsvc/close/CloseBillBO.h"

#include <QDomDocument>
#include <memory>

namespace arap {

class frmQcClose : public QcCard {
    Q_OBJECT
public:
    explicit frmQcClose(QWidget* parent = nullptr);
    ~frmQcClose() override;

    bool LoadQcVouch(int location) override;
    bool CheckQcUntouched(QString& text) override;
    // E35: the provisional number of the number kind, unless the operator
    // typed one the rule lets stand.
    void SetVoucherNo();
    // V1-V11: the shown bill (signed first when it is not) handed to the
    // verification in the same currency or across currencies.
    void Verify(bool sameCurrency);
    void DropClick(const QString& key) override;

    CloseBillBO& service() { return *m_bo; }

    // --- the card control's events
    void headCellCheck(const QString& key, QString& value, int& cancel) override;
    void bodyCellCheck(QString& value, int& cancel, int line, int column) override;
    void headReference(const QString& key, QString& text) override;
    void bodyReference(int line, int column, QString& text) override;
    void bodyList(int line, int column, QStringList& items) override;
    void numberWanted() override { SetVoucherNo(); }
    void newBodyLine(int line) override;

private:
    bool initService(QString& err) override;
    void enableNumberField() override;
    void numberOnCard() override { SetVoucherNo(); }
    bool writeOpening(bool modify, QString& text) override;
    bool deleteOpening(QString& text) override;
    void cardTools() override;
    qint64 helpContext() const override;
    bool titleRed() const override;
    QStringList ownKeys() const override;
    void copyShown() override;
    void showTemplateChoice(int index) override;

    void applyTemplate(int vtId);
    void referHead(const QString& key, QString& text);
    void referBody(int line, int column, QString& text);
    Side side() const;
    QString numberKind() const;

    std::unique_ptr<CloseBillBO> m_bo;
    QDomDocument m_head;
    QDomDocument m_body;
    QString m_lastProvisional;
};

}  // namespace arap
