#pragma once
// The sales invoice card ("销售发票"): one invoice of a kind (专用发票,
// 普通发票, 销售日报, 销售调拨单; blue or red) on the card control, through the
// sales invoice service. It browses the reviewed invoices of the kind,
// adds, copies, modifies, saves (with the customer's credit check) and
// deletes them. The opener sets the public members and calls Start().
#include "platform/docsvc/sale/SaleBillBO.h"
#include "platform/ui/VoucherModel.h"
#include "shell/clsTask.h"
#include "shell/windows/CardController.h"
#include "shell/windows/CardWindow.h"

#include <QDomDocument>
#include <QHash>
#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace arap {

class ctlVoucher;
class WindowRegistry;

class frmBill : public CardWindow, private CardKind {
    Q_OBJECT
public:
    explicit frmBill(QWidget* parent = nullptr);
    ~frmBill() override;

    // Set by the opener before Start().
    int iVoucherState = 0;  // 0 view, 1 modify, 2 add
    QString LinkID;         // SBVID of the invoice to show
    QString cVouchType;     // "26" ... "29"
    int VoucherType = 0;  // the service's kind
    bool bDir = true;     // blue
    // The claim the opener took for the window; given back at unload.
    QString windowClaim;

    // Window load; false (the window claim then given back) when the card
    // cannot work, after saying why.
    bool Start();
    // The display template the card shows.
    int templateId() const { return curTemplateId; }

    bool LoadVoucher(int location);
    void LoadTemplateList();
    void SetVoucherNo();
    bool SaveVoucher();
    // "" when the invoice may be saved against the customer's credit.
    QString CheckCreditLine();
    void Add();
    void Copy();
    void Modify();
    void Delete();
    void CancelEntry();
    void SetToolbarState();
    void ButtonClick(const QString& key) override;
    // Audits (or with cancel cancels the audit of) the shown invoice; false
    // when refused or not claimed.
    bool SignVoucher(bool cancel);
    void PrintByTemplate(bool preview, bool output);

    SaleBillBO* service() const { return billService.get(); }
    bool entryClaimed() const { return m_ctl.entryClaimed(); }
    bool windowClaimed() const { return m_ctl.windowClaimed(); }

    // --- the card control's events
    void headCellCheck(const QString& key, QString& value, int& cancel) override;
    void bodyCellCheck(QString& value, int& cancel, int line, int column) override;
    void numberWanted() override { SetVoucherNo(); }
    void headReference(const QString& key, QString& text) override;
    void bodyReference(int line, int column, QString& text) override;

private:
    // --- the controller's hooks
    bool showAt(int location) override { return LoadVoucher(location); }
    void refreshTools() override { SetToolbarState(); }
    QString dateRefusal() const override;
    void newCardShown() override;
    void copyShown() override;
    void modifying() override;
    bool saveShown() override;
    bool deleteClaimsEntry() const override { return true; }
    bool deleteShown(QString& shown) override;
    bool signShown(bool cancel, QString& text) override;
    void afterSign(bool cancel, const QString& reply) override;
    void unloaded() override { billService.reset(); }

    void applyTemplate(int vtId);
    void showTemplateChoice(int index) override;
    void enableNumberField();
    bool isLocalCurrency(const QString& currency) const;
    QString sysId() const;
    bool unload() override;
    void referHead(const QString& key, QString& text);
    void referBody(int line, int column, QString& text);

    std::unique_ptr<SaleBillBO> billService;
    QDomDocument domHead;
    QDomDocument domBody;
    QDomDocument domShowTpl;
    QDomDocument domPrintTpl;
    QDomDocument domNoRule;
    int curTemplateId = 0;
    QString billNo;
    QString lastDrawnNo;
    // Last: its operations borrow the service.
    CardController m_ctl;

};

// Enters the sales invoice card ("frmBill") into the registry.
void RegisterSalesInvoiceWindows(WindowRegistry& registry);

}  // namespace arap
