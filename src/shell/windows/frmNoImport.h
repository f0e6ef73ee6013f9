#pragma once
// The list of documents a batch could not process (or a batch's report):
// one TAB-separated row per document under the heading row of its kind.
#include "shell/GridSheet.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QPushButton;
class QTableView;

namespace arap {

class frmRmtMsg;
namespace print {
class PrintControl;
}

class frmNoImport : public QDialog {
    Q_OBJECT
public:
    // Kinds: 0 import, 1 audit, 2 cancel audit, 3 transfer, 4 audit report.
    explicit frmNoImport(QWidget* parent = nullptr);
    ~frmNoImport() override;

    // The kind; set it before the grid is first touched.
    int iType = 0;

    // The grid. The first access loads the window with the caption and
    // columns of its kind and the heading row.
    GridSheet& ZORVGrid1();
    bool isLoaded() const { return m_loaded; }
    // Shows the list modally.
    int Show();
    // Forgets the rows and the kind, as a closed window does.
    void Unload();
    // The result window that opened the list; while it is open, closing
    // the list only hides it.
    void setResultWindow(frmRmtMsg* window) { m_resultWindow = window; }

    void reject() override;

    // "打印" and "输出" print or export the rows through the grid printing;
    // "关闭" closes the list.
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdOutput = nullptr;
    QPushButton* cmdClose = nullptr;
    // Prints (0), previews (1) or exports (2) the rows.
    void PrintList(int mode);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void finishClose();

    GridSheet m_grid;
    QTableView* m_view;
    bool m_loaded = false;
    QPointer<frmRmtMsg> m_resultWindow;
    std::unique_ptr<print::PrintControl> m_print;
};

}  // namespace arap
