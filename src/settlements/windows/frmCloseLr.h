#pragma once
// The receipt and payment card ("收付款单录入"): shows one receipt ("48")
// or payment ("49") of the side on the card control, adds, copies,
// modifies, deletes and saves it through the receipt and payment service
// CloseBillBO, switches between the two types and shows the contract
// payment alarms a save raises. The opener sets the public members and
// calls Start().
#include "platform/docsvc/close/CloseBillBO.h"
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
class PrintSet;
class WindowRegistry;

class frmCloseLr : public CardWindow, private CardKind {
    Q_OBJECT
public:
    explicit frmCloseLr(QWidget* parent = nullptr);
    ~frmCloseLr() override;

    // Set by the opener before Start(), with sCardNum.
    QString cVouchType;
    QString LinkID;
    int iVoucherState = 0;  // 0 view, 1 modify, 2 add (also a copy)
    bool bFirst = false;    // opening-balance bills
    // The claim the opener took for the window; released at unload.
    QString windowClaim;

    void Start();

    // True when a bill or a new card is shown.
    bool LoadVoucher(int location);
    void Add();
    void Copy();
    void Modify();
    bool SaveVoucher();
    void CancelEntry();
    void Delete();
    void SwitchType();
    void SetVoucherNo();
    void SetToolbarState();
    // Whether the shown bill may be modified (bDelete false) or deleted;
    // else false with the refusal in message.
    bool CheckModifyRight(const QString& key, QString& message, bool bDelete);
    // Registers the cheque of the shown payment (the button), or after a
    // save when the option bCheckRegister is on: a new cheque is
    // registered (shown first from the button), an open one rewritten after
    // a save; the button says when it is registered already.
    void RegisterCheque(bool bAfterSave);
    // Audits (bCancel false) or cancels the audit of the shown bill; true
    // when the service did it, whatever the voucher question's outcome.
    bool SignVoucher(bool bCancel);
    // The online-bank refusal of the operation on the shown bill, "" when
    // none.
    QString CheckBankState(bool bCancel) const;
    // Starts the verification of the shown bill in the same currency or
    // across currencies (audited first when it is not), remembering the
    // choice for the plain button.
    void Verify(bool sameCurrency);
    // Shows the approval decisions on the shown payment.
    void ViewApproval();
    void ButtonClick(const QString& key) override;
    void DropClick(const QString& key) override;
    bool CheckBodyDefineForValid(int column, int line, QString& value);

    CloseBillBO& service() { return *m_bo; }
    int templateId() const { return m_vtId; }
    bool entryClaimed() const { return m_ctl.entryClaimed(); }
    // The recorded enabled states of the nine key head fields ("<enabled
    // .../>"), kept as the card control's tag.
    QString enabledRecord() const;

    // --- the card control's events
    void headCellCheck(const QString& key, QString& value, int& cancel) override;
    void bodyCellCheck(QString& value, int& cancel, int line, int column) override;
    void headReference(const QString& key, QString& text) override;
    void bodyReference(int line, int column, QString& text) override;
    void bodyList(int line, int column, QStringList& items) override;
    void numberWanted() override { SetVoucherNo(); }
    void newBodyLine(int line) override;

private:
    // --- the controller's hooks
    QString entryClaim() const override { return QStringLiteral("0502"); }
    bool showAt(int location) override { return LoadVoucher(location); }
    void refreshTools() override { SetToolbarState(); }
    void newCardShown() override;
    void copyShown() override;
    bool mayModify() override;
    void modifying() override;
    bool saveShown() override;
    void saved() override { RegisterCheque(true); }
    bool mayDelete() override;
    bool deleteShown(QString& shown) override;
    QString signClaim(bool cancel) const override { return cancel ? QStringLiteral("22104") : QStringLiteral("22103"); }
    bool maySign(bool cancel) override;
    bool signGate(bool cancel) override;
    bool signShown(bool cancel, QString& text) override;
    void afterSign(bool cancel, const QString& reply) override;

    // The location dialog's bill shown.
    void locate();
    void loadTemplateLists();
    void applyTemplate(int vtId);
    void recordEnabledStates();
    void applyKeyFieldStates();
    void showTemplateChoice(int index) override;
    void enableNumberField();
    void applyTitleColour();
    void checkHeadCell(const QString& key, QString& value, int& cancel);
    bool noteNumberAccepted(const QString& key, const QString& text);
    void referHead(const QString& key, QString& text);
    void referBody(int line, int column, QString& text);
    void referContract(const QString& type, const QString& partner, QString& text);
    void referContractType(QString& text);
    // The order picker; false when the order system or the right refused
    // it (the text then stays as typed).
    bool referOrder(QString& text);
    QString orderPickerRefusal(bool purchase) const;
    QString sysId() const;
    Side side() const { return sideOf(sysId()); }
    QString headValue(const QString& key) const;
    bool isLocalCurrency(const QString& currency) const;
    bool unload() override;

    std::unique_ptr<CloseBillBO> m_bo;
    QDomDocument m_head;
    QDomDocument m_body;
    int m_vtId = 0;
    QString m_lastProvisional;
    // Last: its operations borrow the service.
    CardController m_ctl;

};

// Enters the card ("frmCloseLr") into the registry.
void RegisterSettlementWindows(WindowRegistry& registry);

}  // namespace arap
