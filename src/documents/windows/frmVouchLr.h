#pragma once
// The card of other receivable ("应收单") and other payable ("应付单")
// documents: shows one document of the side on the card control, adds,
// copies, modifies and saves through the document service ApVouchBO, and
// carries the tool bar, template lists and printing. The opener sets the
// public members and calls Start().
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/ui/VoucherModel.h"
#include "shell/clsTask.h"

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

class frmVouchLr : public QWidget, public VoucherEvents {
    Q_OBJECT
public:
    explicit frmVouchLr(QWidget* parent = nullptr);
    ~frmVouchLr() override;

    // Set by the opener before Start().
    QString sCardNum;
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
    // A tool-bar button (key as in the tool bar) or drop-down item.
    void ButtonClick(const QString& key);
    void DropClick(const QString& key);

    bool CheckBodyDefineForValid(int column, int line, QString& value);

    ctlVoucher* card() const { return m_card; }
    // The card's one location dialog, made at the first Locate.
    frmVouchLoc* locateDialog() const { return m_locate; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    QAction* dropItem(const QString& key) const { return m_drops.value(key.toLower()); }
    ApVouchBO& service() { return *m_bo; }
    QLabel* titleLabel() const { return lblTitle; }
    int templateId() const { return m_vtId; }
    bool entryClaimed() const { return m_entryClaim.held(); }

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
    void deviceCapabilities(const QString& capabilities) override;
    void autoFill(const QString& key, const QString& value) override;
    void printAudit(int& cancel) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void referHead(const QString& key, QString& text);
    void referBody(int line, int column, QString& text);
    void loadTemplateLists();
    void applyTemplate(int vtId);
    void showTemplateChoice(int index);
    void enableNumberField();
    bool claimEntry();
    void releaseEntry();
    void applyTitleColour();
    void printOld(int action);  // 0 print, 1 preview, 2 output
    void markEngines();
    QString sysId() const;
    Side side() const { return sideOf(sysId()); }
    bool isLocalCurrency(const QString& currency) const;
    int exchDecimals(const QString& currency) const;
    bool unload();

    std::unique_ptr<ApVouchBO> m_bo;
    std::unique_ptr<PrintSet> m_printSet;
    QDomDocument m_head;
    QDomDocument m_body;
    int m_vtId = 0;
    QString m_shownNumber;
    QString m_lastProvisional;
    TaskClaim m_entryClaim;
    TaskClaim m_windowClaim;
    bool m_unloaded = false;
    bool m_choosing = false;

    QToolBar* Toolbar1 = nullptr;
    QHash<QString, QAction*> m_buttons;  // by lower-case key
    QHash<QString, QAction*> m_drops;
    QLabel* lblTitle = nullptr;
    QLabel* lblShow = nullptr;
    QLabel* lblPrint = nullptr;
    QComboBox* cboShowTemplate = nullptr;
    QComboBox* cboPrintTemplate = nullptr;
    ctlVoucher* m_card = nullptr;
    frmVouchLoc* m_locate = nullptr;
};

// Enters the card ("frmVouchLr"), the document-type chooser ("frmTypeSel")
// and the sales invoice card ("frmBill") into the registry.
void RegisterDocumentWindows(WindowRegistry& registry);

}  // namespace arap
