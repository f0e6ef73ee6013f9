/*
 * Lists documents by type and number, and a double click on a row opens that document in its
 * viewer. The dialog keeps its own list of the documents, and the row number in the grid is the
 * index into it.
 */
#include "shell/windows/frmDjList.h"

#include "shell/windows/Viewers.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arap {

frmDjList::frmDjList(QString sysId, QList<ViewedDocument> documents, QWidget* parent)
    : QDialog(parent), m_sysId(std::move(sysId)), m_documents(std::move(documents))
{
    setObjectName(QStringLiteral("frmDjList"));
    setWindowTitle(QStringLiteral("单据"));
    // The grid is never sorted, which OpenRow() needs: sorting would break the match between row
    // and document.
    Grid = new QTableWidget(int(m_documents.size()), 2, this);
    Grid->setHorizontalHeaderLabels({QStringLiteral("单据类型"), QStringLiteral("单据号")});
    // Without this a double click would start editing the cell as well as open the document.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->setVisible(false);
    Grid->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < m_documents.size(); ++r) {
        const ViewedDocument& d = m_documents[r];
        // A document without a type name shows its type code instead.
        Grid->setItem(r, 0, new QTableWidgetItem(d.typeName.isEmpty() ? d.type : d.typeName));
        Grid->setItem(r, 1, new QTableWidgetItem(d.number));
    }
    Grid->resizeColumnsToContents();
    if (!m_documents.isEmpty()) Grid->setCurrentCell(0, 0);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OpenRow(row); });
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("退出"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid);
    layout->addWidget(buttons);
    resize(420, 300);
}

// Rows outside the list, such as -1 for none, are ignored.
void frmDjList::OpenRow(int row)
{
    if (row < 0 || row >= m_documents.size()) return;
    // Passes the type code, not the name that the grid may be showing.
    OpenViewedDocument(m_sysId, m_documents[row].type, m_documents[row].number);
}

}  // namespace arap
