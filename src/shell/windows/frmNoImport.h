#pragma once
// The list of documents a batch could not process (or a batch's report):
// one TAB-separated row per document under the heading row of its kind.
#include "shell/GridSheet.h"

#include <QDialog>
#include <QPointer>

class QTableView;

namespace arap {

class frmRmtMsg;

class frmNoImport : public QDialog {
    Q_OBJECT
public:
    // Kinds: 0 import, 1 audit, 2 cancel audit, 3 transfer, 4 audit report.
    explicit frmNoImport(QWidget* parent = nullptr);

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void finishClose();

    GridSheet m_grid;
    QTableView* m_view;
    bool m_loaded = false;
    QPointer<frmRmtMsg> m_resultWindow;
};

}  // namespace arap
