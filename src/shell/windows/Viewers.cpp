/*
 * Opens the documents and vouchers that queries point at, and shows database errors in a message
 * box instead of passing them on. The document viewers end in OpenViewedDocument, which picks the
 * note window or the document's card, or else in a modal list filled by a read function. The
 * voucher viewer instead copies its login and system object into a clsPz and starts that.
 */
#include "shell/windows/Viewers.h"

#include "platform/db/Error.h"
#include "platform/gl/windows/clsPz.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/DocumentCards.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmDjList.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>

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
    // Blank keys open nothing. The type is trimmed before it is passed on because isNote compares
    // the code exactly; the number goes on as it came.
    if (typeCode.trimmed().isEmpty() || documentNo.trimmed().isEmpty()) return;
    OpenViewedDocument(systemId, typeCode.trimmed(), documentNo);
}

void DocumentListViewer::showList(const QString& systemId,
                                  const std::function<QList<ViewedDocument>(const Session&)>& read) const
{
    if (!m_session.db) return;
    QList<ViewedDocument> documents;
    try {
        // Only the reading is guarded: after a failed read no list window appears, while an empty
        // result still opens an empty list.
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
    // A code that names a document or note is already a single target; any other code names a
    // processing, whose documents have to be looked up first.
    if (IsDocumentCode(typeCode) || isNote(typeCode)) {
        OpenViewedDocument(systemId, typeCode, documentNo);
        return;
    }
    // Capturing by reference is sound because showList calls the function before it returns and
    // does not keep it.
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
    // The destructor restores the cursor on each way out, also for an exception the handler below
    // does not catch. Override cursors stack, so each set needs its own restore.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    try {
        // An empty book becomes "CN". The second key travels as text but is needed as a number: "
        // 12 " gives 12, and text that is no number gives 0.
        pz.StartUpPz(caller, authority, mode, book.isEmpty() ? QStringLiteral("CN") : book, key1, key2.trimmed().toInt(),
                     key3, key4);
    } catch (const Error& e) {
        refused(e);
    }
}

void OpenViewedDocument(const QString& sysId, const QString& type, const QString& number)
{
    if (isNote(type)) {
        // Notes go through the window registry, so the window gets its keys as named members of
        // the request and not as arguments.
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
