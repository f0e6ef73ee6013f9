#pragma once
// "远程应用": the one list window of the remote transfer. Receiving, it
// lists the bills of a received exchange file, all marked, with their
// totals; "导入" imports the marked ones. Sending, it lists the local bills
// the send conditions chose; "导出" writes the marked ones into the mail's
// file. Closing tells the mail component, once, whether the attachment was
// done or given up, and shows its mail list again.
#include "remote/RemoteTransfer.h"
#include "shell/GridSheet.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QProgressBar;
class QTableView;
class QToolBar;

namespace arap {

class BigButtonBar;
class Db;
class MailComponent;
class WindowRegistry;
namespace print {
class ReportPrinter;
}

class frmRmtLst : public QWidget {
    Q_OBJECT
public:
    explicit frmRmtLst(QWidget* parent = nullptr);
    ~frmRmtLst() override;

    // Set before the window loads.
    bool bImport = false;
    bool bOk = false;
    QString cDBName;
    bool bCustomer = false;
    bool bVendor = false;
    bool bCustomerClass = false;
    bool bVendorClass = false;
    bool bDepartment = false;
    bool bPerson = false;
    bool bCode = false;
    bool bSettleStyle = false;
    bool bItem = false;
    bool bForeigncurrency = false;
    bool bDistrictClass = false;
    // Bills marked now; "导入"/"导出" is enabled exactly while above 0.
    int iNum = 0;
    // The mail component the window reports to (the main window's).
    QPointer<MailComponent> farMail;

    // Margins, captions, columns and buttons by direction, the file opened,
    // the mail list hidden and the window shown (once).
    void Form_Load();
    bool isLoaded() const { return m_loaded; }
    // The received file's bills, all marked, and their totals.
    void FillGrid();
    // 1 print, 2 preview, 3 output of the list.
    void PrnSet(int n);
    void Form_Resize();
    void ButtonClick(const QString& key);
    // A click on a cell: column 0 of a bill row toggles its mark.
    void ClickCell(int row, int col);
    // The send list: one marked row per bill and, when any is listed, the
    // totals row; iNum and "导出" follow.
    void FillSend(const SendList& list);
    // "导出": the marked bills with the chosen master data into the file.
    // A failure is shown and answers false; the window then stays.
    bool ExportBills();
    // "导入": the marked bills of the received file, with the status text
    // and progress; a settings difference or failure is shown and answers
    // false, and the window then stays.
    bool ImportBills();

    GridSheet& ZORVGrid1() { return *m_grid; }
    QTableView* gridView() const { return m_view; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    QLabel* titleLabel() const { return lblTitle; }
    QLabel* statusLabel() const { return LblCaption; }
    QProgressBar* progressBar() const { return ProgressBar1; }
    print::ReportPrinter* printer() const { return RTPrn1; }
    // Whether the exchange file is open.
    bool fileOpen() const { return bool(m_exchange); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // One call of the output's column set-up (0 the whole list, 1 column 9,
    // 2 column 10); not 0 refuses.
    virtual int ColumnSetUp(int step);

private:
    bool QueryUnload();
    void closeFile();
    void setInOut();
    void Form_Unload();
    int helpContextId() const;
    QString sysId() const;

    GridSheet* m_grid = nullptr;
    QTableView* m_view = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QWidget* Picture1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* LblCaption = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    print::ReportPrinter* RTPrn1 = nullptr;
    QHash<QString, QAction*> m_buttons;
    std::unique_ptr<Db> m_exchange;
    QString m_openError;
    bool m_loaded = false;
    bool m_unloaded = false;
};

// The list window (the open one, else a new one) loaded for sending into
// the new mail's file with the master-data choice.
frmRmtLst* OpenRemoteSendList(const QString& file, const SendChoice& choice, MailComponent* mail);

// "frmRmtLst" (one instance; members cDBName, bImport, the flags and
// "FillGrid" to fill from the file at once) and "frmRemoteTJ", the send
// conditions.
void RegisterRemoteWindows(WindowRegistry& registry);

}  // namespace arap
