#pragma once
// "单据处理": the side's other documents and invoices of the document
// filter's condition in the list control. From here a document opens in
// its card, a new one is added, an unaudited one deleted, and the ticked
// rows are audited or their audit cancelled one by one, the failures
// listed. The filter's "确认" sets XmlCondition and calls LoadVDate.
#include "settlements/windows/ListWindow.h"

namespace arap {

class frmVouch : public ListWindow {
    Q_OBJECT
public:
    explicit frmVouch(QWidget* parent = nullptr);
    ~frmVouch() override;

    void OpenVouchCard() override;
    void Delete() override;
    void BatchSign(bool cancel) override;
    bool SignOneVouch(const QString& type, const QString& key, bool isInvoice, QString& message, bool cancel);
    // The grid position of a field, with the list's fallbacks; −1 none.
    int ColumnOf(const QString& field) const;

protected:
    RowFeed feed(const QString& conditionXml) override;
    void afterRows(int first, int last) override;
    void addBill() override;
    void showFilter() override;
    void prepare() override;

private:
    void fillItemNames(int first, int last);
    bool deleteInvoice(const QString& type, const QString& linkId);
};

class WindowRegistry;
// The window "frmVouch" of the registry (the filter's "确认" opens it).
void RegisterDocumentListWindow(WindowRegistry& registry);

}  // namespace arap
