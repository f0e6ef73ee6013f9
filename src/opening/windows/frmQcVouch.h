#pragma once
// The opening card of other receivable ("R0"-"R9") and other payable
// ("P0"-"P9") documents ("单据录入"): the opening card pattern over the
// document service ApVouchBO in opening mode. A save stores the document
// checked and signed as an opening balance in one write; a delete takes
// the sign back with it.
#include "opening/windows/QcCard.h"
#include "platform/docsvc/other/ApVouchBO.h"

#include <QDomDocument>
#include <memory>

namespace arap {

class WindowRegistry;

class frmQcVouch : public QcCard {
    Q_OBJECT
public:
    explicit frmQcVouch(QWidget* parent = nullptr);
    ~frmQcVouch() override;

    bool LoadQcVouch(int location) override;
    bool CheckQcUntouched(QString& text) override;
    // E35: the provisional number, unless the operator typed one the rule
    // lets stand.
    void SetVoucherNo();

    ApVouchBO& service() { return *m_bo; }

    // --- the card control's events
    void headCellCheck(const QString& key, QString& value, int& cancel) override;
    void bodyCellCheck(QString& value, int& cancel, int line, int column) override;
    void headReference(const QString& key, QString& text) override;
    void bodyReference(int line, int column, QString& text) override;
    void headList(const QString& key, QStringList& items) override;
    void bodyList(int line, int column, QStringList& items) override;
    void newBodyLine(int line) override;
    void numberWanted() override { SetVoucherNo(); }
    void titleXml(QDomDocument& doc) override;

private:
    bool initService(QString& err) override;
    void enableNumberField() override;
    void numberOnCard() override { SetVoucherNo(); }
    bool writeOpening(bool modify, QString& text) override;
    bool deleteOpening(QString& text) override;
    void cardTools() override;
    qint64 helpContext() const override;
    void copyShown() override;
    void showTemplateChoice(int index) override;

    void applyTemplate(int vtId);
    void referHead(const QString& key, QString& text);
    bool ar() const;

    std::unique_ptr<ApVouchBO> m_bo;
    QDomDocument m_head;
    QDomDocument m_body;
    QString m_lastProvisional;
};

// Enters the opening cards into the registry: the document card
// ("frmQcVouch"), the note card ("frmQcNote") and the receipt and payment
// card ("frmQcClose").
void RegisterOpeningCardWindows(WindowRegistry& registry);

}  // namespace arap
