/*
 * Shows the attachments of one document in a table and lets the user add, remove or save them
 * through the attachment service. Button handlers gather a path or the current row and pass it to
 * addFile, removeRow or saveRow, which can also be called without any chooser. After a change the
 * list is read again from the service. Table rows and m_files share their index, so the table must
 * not be sorted or filtered on its own.
 */
#include "platform/ui/AttachmentDialog.h"

#include "platform/modal/ExecModal.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arap {

AttachmentDialog::AttachmentDialog(std::shared_ptr<Db> db, QString request, QWidget* parent)
    : QDialog(parent), m_service(std::move(db)), m_request(std::move(request))
{
    setObjectName(QStringLiteral("frmAttachment"));
    setWindowTitle(QStringLiteral("附件"));
    const auto parsed = AttachRequest::parse(m_request);
    // Set once for the life of the window; updateButtons keeps adding and removing disabled while
    // it is true.
    m_readOnly = parsed && parsed->closed;

    auto* layout = new QVBoxLayout(this);
    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("lstFiles"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("文件名"), QStringLiteral("大小"), QStringLiteral("添加时间")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->verticalHeader()->hide();
    layout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    auto makeButton = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default otherwise, and Enter would press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_add = makeButton("cmdAdd", QStringLiteral("添加"));
    m_remove = makeButton("cmdRemove", QStringLiteral("删除"));
    m_save = makeButton("cmdSave", QStringLiteral("另存为"));
    buttons->addStretch(1);
    QPushButton* close = makeButton("cmdClose", QStringLiteral("关闭"));
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &AttachmentDialog::chooseAndAdd);
    connect(m_remove, &QPushButton::clicked, this, &AttachmentDialog::removeCurrent);
    connect(m_save, &QPushButton::clicked, this, &AttachmentDialog::chooseAndSave);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QTableWidget::itemSelectionChanged, this, &AttachmentDialog::updateButtons);
    resize(560, 320);
    // Comes last because it fills the table and sets the state of the buttons. A refusal at this
    // point is emitted before an owner can connect to refused(), but lastError() still holds it
    // afterwards.
    refresh();
}

// Returns false in every case so that callers can record, report and leave in one statement. An
// empty text is stored but not emitted.
bool AttachmentDialog::fail(const QString& text)
{
    m_error = text;
    if (!text.isEmpty()) emit refused(text);
    return false;
}

bool AttachmentDialog::refresh()
{
    QString err;
    m_files = m_service.list(m_request, err);
    // Dropping all rows also deletes their items, which the table owns.
    m_list->setRowCount(0);
    for (const Attachment& a : m_files) {
        const int row = m_list->rowCount();
        m_list->insertRow(row);
        m_list->setItem(row, 0, new QTableWidgetItem(a.fileName));
        auto* size = new QTableWidgetItem(QLocale::system().formattedDataSize(a.size));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_list->setItem(row, 1, size);
        m_list->setItem(row, 2, new QTableWidgetItem(a.added));
    }
    if (!m_files.isEmpty()) m_list->selectRow(0);
    // Called directly as well, since an empty list selects nothing and may send no selection
    // signal.
    updateButtons();
    // Reported only after the table matches m_files again, so slots of refused() see a consistent
    // window.
    if (!err.isEmpty()) return fail(err);
    m_error.clear();
    return true;
}

void AttachmentDialog::updateButtons()
{
    // currentRow() is -1 without a current cell. The upper bound matters while refresh() has
    // replaced m_files but not yet the rows.
    const bool chosen = m_list->currentRow() >= 0 && m_list->currentRow() < m_files.size();
    m_add->setEnabled(!m_readOnly);
    m_remove->setEnabled(!m_readOnly && chosen);
    m_save->setEnabled(chosen);
}

bool AttachmentDialog::addFile(const QString& path)
{
    const QFileInfo info(path);
    // Refused before a large file is read into memory.
    if (info.size() > kMaxAttachmentBytes) return fail(QStringLiteral("附件不能超过20MB。"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("文件[") + info.fileName() + QStringLiteral("]不能读取。"));
    const QByteArray content = f.readAll();
    QString err;
    if (!m_service.add(m_request, info.fileName(), content, err)) return fail(err);
    // Success depends on the service's add alone; if reading the list again fails, refresh()
    // reports that itself.
    refresh();
    m_list->selectRow(int(m_files.size()) - 1);
    return true;
}

// Removes without asking; the question belongs to removeCurrent. A row outside the list gives
// false without a message and leaves lastError() as it was.
bool AttachmentDialog::removeRow(int row)
{
    if (row < 0 || row >= m_files.size()) return false;
    QString err;
    if (!m_service.remove(m_request, m_files.at(row).id, err)) return fail(err);
    refresh();
    return true;
}

bool AttachmentDialog::saveRow(int row, const QString& path)
{
    if (row < 0 || row >= m_files.size()) return false;
    QString err;
    const auto content = m_service.content(m_request, m_files.at(row).id, err);
    if (!content) return fail(err);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves an existing file at path intact.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(*content) != content->size() || !out.commit())
        return fail(QStringLiteral("文件[") + path + QStringLiteral("]不能写入。"));
    return true;
}

void AttachmentDialog::chooseAndAdd()
{
    QFileDialog chooser(this, QStringLiteral("添加附件"));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    if (ExecModal(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    // The result can be ignored because addFile has already reported a failure through fail().
    addFile(chooser.selectedFiles().constFirst());
}

void AttachmentDialog::removeCurrent()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_files.size()) return;
    // The callback is tested first because calling an empty std::function throws.
    if (confirmRemove && !confirmRemove(m_files.at(row).fileName)) return;
    removeRow(row);
}

void AttachmentDialog::chooseAndSave()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_files.size()) return;
    QFileDialog chooser(this, QStringLiteral("附件另存为"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    // Proposes the attachment's own name, which the user may change.
    chooser.selectFile(m_files.at(row).fileName);
    if (ExecModal(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    saveRow(row, chooser.selectedFiles().constFirst());
}

}  // namespace arap
