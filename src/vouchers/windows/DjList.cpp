/*
 * Turns a document code and number, or a voucher id, into an open card. Document and note codes go
 * straight to OpenViewedDocument; a processing code or a voucher is first resolved to a list of
 * documents, shown in a modal grid whose double click leads to the same OpenViewedDocument. The
 * side in sysId is passed along unchanged at each step. An Error raised while reading the list or
 * opening a document card ends in a message box here instead of reaching the caller.
 */
#include "vouchers/windows/DjList.h"

#include "platform/db/Error.h"
#include "shell/CurrentSession.h"
#include "shell/MessageBox.h"
#include "shell/windows/DocumentCards.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arap {

namespace {

bool isNote(const QString& code) { return code == QLatin1String("50") || code == QLatin1String("51"); }

// Runs the read before the window is built, so a failed read shows only the message. An empty
// result still opens the list, with no rows.
void showList(const QString& sysId, const std::function<QList<ViewedDocument>(const Session&)>& read)
{
    if (!HasCurrentSession()) return;
    QList<ViewedDocument> documents;
    try {
        documents = read(CurrentSession());
    } catch (const Error& e) {
        SysMsgBox(QStringLiteral("查询单据出现异常，原因为[") + e.description() + QStringLiteral("]"), mb::Exclamation);
        return;
    }
    frmDjList w(sysId, documents);
    ShowModal(&w);
}

}  // namespace

frmDjList::frmDjList(QString sysId, QList<ViewedDocument> documents, QWidget* parent)
    : QDialog(parent), m_sysId(std::move(sysId)), m_documents(std::move(documents))
{
    setObjectName(QStringLiteral("frmDjList"));
    setWindowTitle(QStringLiteral("单据"));
    Grid = new QTableWidget(int(m_documents.size()), 2, this);
    Grid->setHorizontalHeaderLabels({QStringLiteral("单据类型"), QStringLiteral("单据号")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->setVisible(false);
    Grid->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < m_documents.size(); ++r) {
        const ViewedDocument& d = m_documents[r];
        // A document without a type name shows its raw type code. Grid row r must stay entry r of
        // m_documents because OpenRow indexes the list by the row clicked, so sorting the grid
        // alone would open the wrong card.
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

void frmDjList::OpenRow(int row)
{
    if (row < 0 || row >= m_documents.size()) return;
    OpenViewedDocument(m_sysId, m_documents[row].type, m_documents[row].number);
}

void OpenViewedDocument(const QString& sysId, const QString& type, const QString& number)
{
    // Notes are opened by window name, with their input passed as named members; the other types
    // go through OpenDocumentCard, the one call the catch below covers.
    if (isNote(type)) {
        WindowRequest r;
        r.name = QStringLiteral("frmPJadd");
        r.modal = true;
        r.members.insert(QStringLiteral("cVouchType"), type);
        r.members.insert(QStringLiteral("cVouchID"), number);
        r.members.insert(QStringLiteral("cFlag"), sysId);
        OpenWindow(r);
        return;
    }
    try {
        OpenDocumentCard(sysId, type, number);
    } catch (const Error& e) {
        SysMsgBox(QStringLiteral("查询单据出现异常，原因为[") + e.description() + QStringLiteral("]"), mb::Exclamation);
    }
}

void DjList2(const QString& sysId, const QString& code, const QString& number)
{
    // The code decides the route: "50" is a note and opens at once, while a code that is neither a
    // document nor a note is taken as a processing and looked up through ProcessingDocuments.
    if (IsDocumentCode(code) || isNote(code)) {
        OpenViewedDocument(sysId, code, number);
        return;
    }
    showList(sysId, [&](const Session& s) { return ProcessingDocuments(s, sysId, code, number); });
}

void DjList(const QString& sysId, const QString& voucherId)
{
    // The lambda captures by reference, which holds because showList calls it before returning and
    // does not keep it.
    showList(sysId, [&](const Session& s) { return VoucherDocuments(s, sysId, voucherId); });
}

}  // namespace arap
