/*
 * Shows a mail component's entries in two read-only tables and turns button clicks into calls on
 * that component. refresh() is the single path from component to screen: it splits the rows into
 * inbox and sent, refills both tables and sets the buttons. m_inbox mirrors the inbox table row by
 * row, so a row number finds its entry. The link to the component can end at any time, so handlers
 * test m_mail again after calls that may run other code.
 */
#include "platform/mail/windows/frmMailList.h"

#include "platform/mail/windows/frmNewMail.h"
#include "platform/modal/ExecModal.h"
#include "platform/session/MessageSink.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arap {

namespace {

// The column order here must match the cells built in fill(). The table has no parent yet;
// addTab() hands it to the tab widget.
QTableWidget* mailTable(const QString& name)
{
    auto* t = new QTableWidget(0, 5);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels({QStringLiteral("状态"), QStringLiteral("对方站点"), QStringLiteral("主题"),
                                  QStringLiteral("日期"), QStringLiteral("大小")});
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    t->setColumnWidth(0, 70);
    t->setColumnWidth(1, 70);
    t->setColumnWidth(3, 150);
    t->setColumnWidth(4, 90);
    return t;
}

// 1023 gives "1023 B" and 1536 gives "1.5 KB". The C locale keeps the decimal point whatever the
// system language.
QString sizeText(qint64 bytes)
{
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    return QLocale::c().toString(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

}  // namespace

frmMailList::frmMailList(MailComponent& mail, QWidget* parent) : QWidget(parent, Qt::Window), m_mail(&mail)
{
    setObjectName(QStringLiteral("frmMailList"));
    setWindowTitle(QStringLiteral("远程邮件"));
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    cmdNew = button("cmdNew", QStringLiteral("新邮件"));
    cmdGet = button("cmdGet", QStringLiteral("接收"));
    cmdRefresh = button("cmdRefresh", QStringLiteral("刷新"));
    cmdExit = button("cmdExit", QStringLiteral("退出"));
    buttons->addStretch();
    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("tabs"));
    tblInbox = mailTable(QStringLiteral("tblInbox"));
    tblSent = mailTable(QStringLiteral("tblSent"));
    tabs->addTab(tblInbox, QStringLiteral("收件箱"));
    tabs->addTab(tblSent, QStringLiteral("已发送"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(tabs);
    resize(720, 420);

    connect(cmdNew, &QPushButton::clicked, this, &frmMailList::cmdNew_Click);
    connect(cmdGet, &QPushButton::clicked, this, &frmMailList::cmdGet_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmMailList::refresh);
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(tblInbox, &QTableWidget::cellDoubleClicked, this, [this] { cmdGet_Click(); });
    // Connected after both addTab() calls, because adding the first tab already emits
    // currentChanged. Switching tabs must refresh, since cmdGet depends on the current tab.
    connect(tabs, &QTabWidget::currentChanged, this, &frmMailList::refresh);
}

// m_mail is null after release() or once the component is destroyed, so only a window still
// attached signs itself off.
frmMailList::~frmMailList()
{
    if (m_mail) m_mail->DetachView(this);
}

void frmMailList::showList()
{
    refresh();
    show();
    raise();
}

void frmMailList::hideList() { hide(); }

// The pointer is cleared first, so the destructor does not call back into the component.
// deleteLater() lets a handler of this window that is still on the stack return before the object
// goes.
void frmMailList::release()
{
    m_mail = nullptr;
    hide();
    deleteLater();
}

// setRowCount() drops surplus rows, and setItem() takes ownership of each new item and deletes the
// one it replaces.
void frmMailList::fill(QTableWidget* table, const QList<MailEntry>& rows)
{
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const MailEntry& e = rows.at(r);
        const QStringList cells{MailStateText(e.state), e.peer, e.subject,
                                e.date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), sizeText(e.size)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(r, c, item);
        }
    }
}

void frmMailList::refresh()
{
    const bool busy = !m_mail || m_mail->busy();
    QList<MailEntry> inbox;
    QList<MailEntry> sent;
    if (m_mail)
        for (const MailEntry& e : m_mail->rows()) (e.sent ? sent : inbox) << e;
    // The row is read before the refill and restored by number, not by mail: row 2 stays row 2
    // while the table has at least three rows, otherwise the first row is selected.
    const int row = tblInbox->currentRow();
    m_inbox = inbox;
    fill(tblInbox, inbox);
    fill(tblSent, sent);
    if (row >= 0 && row < tblInbox->rowCount()) tblInbox->selectRow(row);
    else if (tblInbox->rowCount() > 0) tblInbox->selectRow(0);
    for (QPushButton* b : {cmdNew, cmdGet, cmdRefresh, cmdExit}) b->setEnabled(!busy);
    // Overrides the loop above for this one button: receiving works only from the inbox tab.
    cmdGet->setEnabled(!busy && tabs->currentWidget() == tblInbox);
}

void frmMailList::tell(const QString& text)
{
    if (m_mail && m_mail->messages()) m_mail->messages()->show(text, 64, QString(), false);
}

void frmMailList::cmdNew_Click()
{
    if (!m_mail || m_mail->busy()) return;
    frmNewMail dlg(m_mail->otherSites(), this);
    // The dialog runs its own event loop, in which the component may go away, hence the second
    // test of m_mail.
    if (ExecModal(dlg) != QDialog::Accepted || !m_mail) return;
    if (!m_mail->NewMail(dlg.cboSite->currentText(), dlg.txtSubject->text())) tell(m_mail->lastError());
    else if (m_mail && !m_mail->lastError().isEmpty()) tell(m_mail->lastError());  // delivery failed
    if (m_mail) refresh();
}

void frmMailList::cmdGet_Click()
{
    if (!m_mail || m_mail->busy()) return;
    const int row = tblInbox->currentRow();
    if (tabs->currentWidget() != tblInbox || row < 0 || row >= m_inbox.size()) return;
    // A copy, not a reference: a refresh() during Receive would replace m_inbox under it.
    const MailEntry entry = m_inbox.at(row);
    if (entry.state != MailState::Waiting) return;
    // A refusal without a reason text stays silent.
    if (!m_mail->Receive(entry) && !m_mail->lastError().isEmpty()) tell(m_mail->lastError());
    if (m_mail) refresh();
}

// The component may refuse the close, and the window then stays open. After release() there is no
// component to ask and the close is accepted.
void frmMailList::closeEvent(QCloseEvent* event)
{
    if (m_mail && !m_mail->CloseMailList()) {
        event->ignore();
        return;
    }
    event->accept();
}

// The factory runs per component, not here. If the component's parent is no widget, the cast gives
// null and the window has no parent.
void InstallMailListWindow()
{
    MailComponent::InstallListView([](MailComponent& mail) -> IMailListView* {
        return new frmMailList(mail, qobject_cast<QWidget*>(mail.parent()));
    });
}

}  // namespace arap
