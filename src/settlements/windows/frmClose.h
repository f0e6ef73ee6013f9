#pragma once
// "收付款单列表": the receipts and payments of the receipt filter's
// condition in the list control. A bill opens in the receipt card, a new
// one is added, an unaudited one deleted, and the ticked rows are audited
// (payments under approval with the approver's opinion) or their audit
// cancelled one by one, the failures listed. The filter's "确认" sets
// XmlCondition and calls LoadVDate.
#include "settlements/windows/ListWindow.h"

namespace arap {

class frmClose : public ListWindow {
    Q_OBJECT
public:
    explicit frmClose(QWidget* parent = nullptr);
    ~frmClose() override;

    void OpenVouchCard() override;
    void Delete() override;
    void BatchSign(bool cancel) override;
    // Whether the stored bill may be deleted; a refusal is shown.
    bool CheckModifyRight(const QString& linkId, const QString& type);
    // Audits or cancels the audit of one bill in its own transaction; the
    // message carries the service's answer or the refusal.
    bool SignBill(const QString& id, const QString& type, const QString& number, QString& message, bool cancel,
                  bool underApproval, const QString& opinion);

protected:
    RowFeed feed(const QString& conditionXml) override;
    void addBill() override;
    void showFilter() override;

private:
    void openCard(int state, const QString& type, const QString& linkId);
};

// Opens the receipt and payment card ("frmCloseLr") of the side on the
// bill of the key (state 0) or a new bill of the type (state 2) under the
// card's claim, which the card gives back when it closes.
void OpenReceiptCard(const QString& sysId, int state, const QString& type, const QString& linkId);

class WindowRegistry;
// The window "frmClose" of the registry (the receipt filter's "确认" opens it).
void RegisterReceiptListWindow(WindowRegistry& registry);

}  // namespace arap
