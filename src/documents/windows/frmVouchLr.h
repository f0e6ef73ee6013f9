#pragma once
// The card of other receivable ("应收单") and other payable ("应付单")
// documents: shows one document of the side on the card control, adds,
// copies, modifies and saves through the document service ApVouchBO, and
// carries the tool bar, template lists and printing. The opener sets the
// public members and calls Start().
#include "platform/docsvc/other/ApVouchBO.h"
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
class QToolButton;

namespace arap {

class ctlVoucher;
class frmVouchLoc;
class PrintSet;
class WindowRegistry;

class frmVouchLr : public CardWindow, private CardKind {
    Q_OBJECT
public:
    explicit frmVouchLr(QWidget* parent = nullptr);
    ~frmVouchLr() override;

    // Set by the opener before Start(), with sCardNum.
    QString cVouchType;
    QString LinkID;
    int iVoucherState = 0;  // 0 view, 1 modify, 2 add
    bool bDir = true;       // positive (blue) or negative (red)
    // The claim the opener took for the window; released at unload.
    QString windowClaim;

    // Window load.
    void Start();

    void LoadVoucher(int location);
    void Add();
    void Copy();
    void Modify();
    bool SaveVoucher();
    void CancelEntry();
    void SetVoucherNo();
    void SetToolbarState();
    // Audit (mode 0) or cancel audit (mode -1) of the shown document under
    // its claim; true when the service did it. After an audit the card may
    // offer the document's voucher.
    bool SignVoucher(int mode);
    // Deletes the shown, unaudited document after asking and shows the
    // next document, else the previous one, else an empty card.
    void Delete();
    // Opens the attachment window of the shown document; strErr receives
    // the attachment service's error text. Answers false.
    bool Appendix(QString& strErr);
    // Asks the location dialog for a document of the card's type and
    // direction and shows the one found.
    void Locate();
    void ButtonClick(const QString& key) override;
    void DropClick(const QString& key) override;

    bool CheckBodyDefineForValid(int column, int line, QString& value);

    // The card's one location dialog, made at the first Locate.
    frmVouchLoc* locateDialog() const { return m_locate; }
    ApVouchBO& service() { return *m_bo; }
    int templateId() const { return m_vtId; }
    bool entryClaimed() const { return m_ctl.entryClaimed(); }

    // --- the card control's events
    void headCellCheck(const QString& key, QString& value, int& cancel) override;
    void bodyCellCheck(QString& value, int& cancel, int line, int column) override;
    void headReference(const QString& key, QString& text) override;
    void bodyReference(int line, int column, QString& text) override;
    void headList(const QString& key, QStringList& items) override;
    void bodyList(int line, int column, QStringList& items) override;
    void numberWanted() override { SetVoucherNo(); }
    void titleXml(QDomDocument& doc) override;
    void newBodyLine(int line) override;
    void autoFill(const QString& key, const QString& value) override;

private:
    // --- the controller's hooks
    bool showAt(int location) override
    {
        LoadVoucher(location);
        return true;
    }
    void refreshTools() override { SetToolbarState(); }
    void newCardShown() override;
    void copyShown() override;
    void modifying() override { enableNumberField(); }
    bool saveShown() override;
    bool mayDelete() override;
    bool deleteShown(QString& shown) override;
    bool signShown(bool cancel, QString& text) override;
    void afterSign(bool cancel, const QString& reply) override;

    void referHead(const QString& key, QString& text);
    void loadTemplateLists();
    void applyTemplate(int vtId);
    void showTemplateChoice(int index) override;
    void enableNumberField();
    void applyTitleColour();
    QString sysId() const;
    Side side() const { return sideOf(sysId()); }
    bool isLocalCurrency(const QString& currency) const;
    int exchDecimals(const QString& currency) const;
    bool unload() override;

    std::unique_ptr<ApVouchBO> m_bo;
    QDomDocument m_head;
    QDomDocument m_body;
    int m_vtId = 0;
    QString m_lastProvisional;

    frmVouchLoc* m_locate = nullptr;
    // Last: its operations borrow the service.
    CardController m_ctl;
};

// Enters the card ("frmVouchLr"), the document-type chooser ("frmTypeSel")
// and the sales invoice card ("frmBill") into the registry.
void RegisterDocumentWindows(WindowRegistry& registry);

}  // namespace arap
