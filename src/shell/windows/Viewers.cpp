#include "shell/windows/Viewers.h"

#include "platform/db/Error.h"
#include "platform/gl/windows/clsPz.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/DocumentCards.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arap {

namespace {

bool isNote(const QString& code) { return code == QLatin1String("50") || code == QLatin1String("51"); }

void refused(const Error& e)
{
    SysMsgBox(QStringLiteral("查询单据出现异常，原因为[") + e.description() + QStringLiteral("]"), mb::Exclamation);
}

}  // namespace

void DocumentViewer::ShowData(const QString& typeCode, const QString& documentNo, const QString& systemId) const
{
    if (typeCode.trimmed().isEmpty() || documentNo.trimmed().isEmpty()) return;
    OpenViewedDocument(systemId, typeCode.trimmed(), documentNo);
}

void DocumentListViewer::showList(const QString& systemId,
                                  const std::function<QList<ViewedDocument>(const Session&)>& read) const
{
    if (!m_session.db) return;
    QList<ViewedDocument> documents;
    try {
        documents = read(m_session);
    } catch (const Error& e) {
        refused(e);
        return;
    }
    frmDjList w(systemId, documents);
    ShowModal(&w);
}

void DocumentListViewer::DjList2(const QString& systemId, const QString& typeCode, const QString& documentNo) const
{
    if (IsDocumentCode(typeCode) || isNote(typeCode)) {
        OpenViewedDocument(systemId, typeCode, documentNo);
        return;
    }
    showList(systemId, [&](const Session& s) { return ProcessingDocuments(s, systemId, typeCode, documentNo); });
}

void DocumentListViewer::DjList(const QString& systemId, const QString& voucherId) const
{
    showList(systemId, [&](const Session& s) { return VoucherDocuments(s, systemId, voucherId); });
}

void GlVoucherViewer::StartUpPz(const QString& caller, const QString& authority, int mode, const QString& book,
                                const QString& key1, const QString& key2, const QString& key3,
                                const QString& key4) const
{
    if (!zzLogin) return;
    clsPz pz;
    pz.zzLogin = zzLogin;
    pz.zzSys = zzSys;
    if (hasGlobals()) pz.referRunner = globals().gReferRunner;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    try {
        pz.StartUpPz(caller, authority, mode, book.isEmpty() ? QStringLiteral("CN") : book, key1, key2.trimmed().toInt(),
                     key3, key4);
    } catch (const Error& e) {
        refused(e);
    }
}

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
        refused(e);
    }
}

}  // namespace arap
