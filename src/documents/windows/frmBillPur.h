#pragma once
// The purchase and outsourcing invoice card ("采购发票"): one invoice of a
// kind word and colour on the card control, through the purchase invoice
// service. It pages through the invoices of its kind, adds, modifies,
// saves, audits, cancels the audit of and deletes them. In opening mode
// (bFirst) it keeps opening invoices, audited inside their own save and
// unaudited inside a modify or delete. The opener sets the public members
// and calls Start().
#include "platform/docsvc/pur/PurBillBO.h"
#include "platform/ui/VoucherModel.h"
#include "shell/clsTask.h"
#include "shell/windows/CardController.h"
#include "shell/windows/CardWindow.h"

#include <QDomDocument>
#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;

namespace arap {

class ctlVoucher;
class WindowRegistry;

class frmBillPur : public CardWindow, private CardKind {
    Q_OBJECT
public:
    explicit frmBillPur(QWidget* parent = nullptr);
    ~frmBillPur() override;

    // Set by the opener before Start().
    // sCardNum: "25", "2501", "2502", "OM04", "OM03", "OM10", "BP01", "BP02"
    QString cVouchType;      // "01"-"06", "11"-"13"
    QString LinkID;          // PBVID of the invoice to show
    int iVoucherState = 0;   // 0 view, 1 modify, 2 add
    bool bPositive = true;   // blue
    QString sBillType;       // the service's kind word
    bool bFirst = false;     // opening invoices
    // The claim the opener took for the window; given back at unload
    // (an opening card is opened without one).
    QString windowClaim;

    // Window load; false (the window claim then given back) when the card
    // cannot work, after saying why.
    bool Start();

    bool LoadVoucher(int location);
    void SetVoucherNo();
    // An opening invoice is saved as opening mode saves it.
    bool SaveVoucher();
    void Add();
    void Copy();
    void Modify();
    void Delete();
    void CancelEntry();
    void SetToolbarState();
    void ButtonClick(const QString& key) override;
    // mode 0 audits, -1 cancels the audit of the invoice on show.
    bool SignVoucher(int mode);
    // True when the opening invoice on show may be modified or deleted;
    // else the reason in message.
    bool CheckOpeningProcessed(QString& message);
    // Prints, previews or outputs the invoice on show with the chosen print
    // template; an opening one under its print ("050103") or output
    // ("050105") claim, held while it prints.
    void PrintByTemplate(bool preview, bool output);

    PurBillBO* service() const { return m_bo.get(); }
    bool entryClaimed() const { return m_ctl.entryClaimed(); }
    bool windowClaimed() const { return m_ctl.windowClaimed(); }
    int templateId() const { return m_vtId; }

    // --- the card control's events
    void headCellCheck(const QString& key, QString& value, int& cancel) override;
    void bodyCellCheck(QString& value, int& cancel, int line, int column) override;
    void numberWanted() override { SetVoucherNo(); }
    void headReference(const QString& key, QString& text) override;
    void bodyReference(int line, int column, QString& text) override;
    void headList(const QString& key, QStringList& items) override;
    void newBodyLine(int line) override;

private:
    // --- the controller's hooks
    QString entryClaim() const override { return bFirst ? QStringLiteral("0306") : QStringLiteral("0501"); }
    bool showAt(int location) override { return LoadVoucher(location); }
    void refreshTools() override { SetToolbarState(); }
    QString dateRefusal() const override;
    void copyShown() override;
    bool mayModify() override { return openingMayChange(); }
    bool saveShown() override;
    bool mayDelete() override { return openingMayChange(); }
    bool deleteClaimsEntry() const override { return true; }
    bool showLastAfterDelete() const override { return true; }
    bool deleteShown(QString& shown) override;
    void deleteRefused() override;
    bool signShown(bool cancel, QString& text) override;
    void afterSign(bool cancel, const QString& reply) override;
    void unloaded() override { m_bo.reset(); }

    bool saveDaily();
    bool saveOpening();
    bool checkTemplateRight(int& vtId);
    void applyTemplate(int vtId);
    void showTemplateChoice(int index) override;
    // The card laid out in another display template, keeping what was entered.
    bool switchTemplate(int vtId);
    void fillNames();
    // Daily invoices always; an opening one when CheckOpeningProcessed
    // lets it, else its reason is shown.
    bool openingMayChange();
    // The refusal of an account a head or line names ("" when it is a
    // leaf account this side controls).
    QString accountRefusal(const QString& code) const;
    // An item typed by code or name within the class; put fills the item
    // code and name. False (after saying why) when refused.
    bool checkItem(const QString& itemClass, const QString& key, QString& value,
                   const std::function<void(const QString& key, const QString& value)>& put);
    // The invoice date typed, as the daily or the opening card takes it.
    bool checkInvoiceDate(QString& value);
    bool cardChecks();
    bool dropEmptyLines();
    QString sysId() const;
    // The audit condition of the head on show; opening: with bFirst, and
    // cancelling by the number as loaded.
    QString auditCondition(bool opening, bool cancel) const;
    // Takes the stored row version of the invoice on show into the head
    // (its opening audit changed it within the transaction).
    void takeStoredVersion(QDomDocument& head);
    bool unload() override;
    void referHead(const QString& key, QString& text);
    void referBody(int line, int column, QString& text);
    // The last prices of the line's inventory from the head's vendor; the
    // chosen price replaces the text.
    void referPriceHistory(int line, QString& text);

    std::unique_ptr<PurBillBO> m_bo;
    QDomDocument domHead;
    QDomDocument domBody;
    QDomDocument domNoRule;
    int m_vtId = 0;
    QString billNo;  // the number as loaded
    // Last: its operations borrow the service.
    CardController m_ctl;

};

// Enters the purchase invoice card ("frmBillPur") into the registry.
void RegisterPurchaseInvoiceWindows(WindowRegistry& registry);

}  // namespace arap
