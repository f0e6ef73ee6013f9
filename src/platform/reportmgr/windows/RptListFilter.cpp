/*
 * Runs a report's filter dialog, from the starting values to a confirmed filter kept under the
 * report's name. ShowFilter prepares a filter through the manager and hands it to edit, which
 * builds the lines and runs the dialog modally. The widgets are found by object name alone, the
 * item's name plus the end, so build, the reference lookup and the reading back must all use the
 * same naming. While the dialog runs, m_filter points at the caller's filter. It is written only
 * when accept has passed the check, so a cancelled dialog leaves it as it was.
 */
#include "platform/reportmgr/windows/RptListFilter.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/modal/ExecModal.h"
#include "platform/refer/ReferArchives.h"
#include "platform/refer/ReferSession.h"
#include "platform/reportmgr/RptManager.h"
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/session/MessageSink.h"
#include "platform/ui/DateRef.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// The suffix is two characters for either end, and eventFilter cuts exactly two to get the item's
// name back. An item "code" gives "code_1" and "code_2".
QString editName(const QString& item, int end) { return item + (end == 1 ? QStringLiteral("_1") : QStringLiteral("_2")); }

// Dates use the same dashes that refer sets for the calendar. Fifteen significant digits hide
// binary rounding, so 0.30000000000000004 shows as 0.3.
QString shownText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

}  // namespace

RptListFilter::RptListFilter(RptDesk& desk, QWidget* parent) : QDialog(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("ListFilter"));
    setWindowTitle(QStringLiteral("过滤条件"));
    // A default that callers may replace or empty; accept tests it before the call.
    beep = [] { QApplication::beep(); };
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_lines = new QGridLayout(m_body);
    // Columns from 0: caption, first end, its button, dash, second end, its button. Only the two
    // ends share the spare width.
    m_lines->setColumnStretch(1, 1);
    m_lines->setColumnStretch(4, 1);
    scroll->setWidget(m_body);
    outer->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &RptListFilter::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RptListFilter::reject);
    outer->addWidget(buttons);
    resize(620, 360);
}

RptListFilter::~RptListFilter() = default;

// Forgets the filters confirmed so far, whatever the mode, and returns 0.
int RptListFilter::Init(int mode)
{
    Q_UNUSED(mode);
    m_confirmed.clear();
    return 0;
}

// Returns 1 only after a confirmed edit, and 0 for an unknown report or a cancelled dialog. A
// cancel also leaves a filter confirmed earlier for the same report in place.
int RptListFilter::ShowFilter(const QString& reportName, const QString& sysId, std::shared_ptr<Db>& connection,
                              std::shared_ptr<RptRefInterface> refer, bool flag1, bool flag2,
                              const QString& operatorId, std::shared_ptr<Login>& login)
{
    Q_UNUSED(flag1);
    Q_UNUSED(flag2);
    Q_UNUSED(operatorId);
    Q_UNUSED(login);
    RptManager& mgr = m_desk.manager();
    const Session s = mgr.session();
    // The caller's connection is replaced before the dialog opens, so the change stays even when
    // the user cancels. Without a session database it is left alone.
    if (s.db) connection = s.db;
    const std::optional<RptDefinition> def = mgr.definition(sysId, reportName);
    if (!def) {
        if (s.messages) s.messages->show(QStringLiteral("报表[") + reportName + QStringLiteral("]不存在。"), 48, s.appTitle, false);
        return 0;
    }
    // The last values go in before initFilter, so the module sees them when it sets up the filter.
    // The format passed along is a local one that ends with this call.
    auto filter = std::make_shared<RptFilter>(mgr.filterWithLastValues(*def));
    RptFormat format = def->format();
    mgr.initFilter(reportName, *filter, &format);
    if (!edit(reportName, *filter, std::move(refer))) return 0;
    mgr.rememberValues(*def, *filter);
    // Replaces an earlier filter of the same name; whoever still holds the old shared pointer
    // keeps the old values.
    m_confirmed.insert(reportName, filter);
    return 1;
}

std::shared_ptr<RptFilter> RptListFilter::FilterByName(const QString& reportName) const
{
    return m_confirmed.value(reportName);
}

// Drops this dialog's own references only; a filter fetched through FilterByName lives on with its
// holder.
void RptListFilter::Release(const QString& unused, bool flag)
{
    Q_UNUSED(unused);
    Q_UNUSED(flag);
    m_confirmed.clear();
}

// The filter is borrowed, so it must outlive the modal run. m_filter has to be set before build,
// which reads it, and is cleared afterwards so that refer does nothing outside a run.
bool RptListFilter::edit(const QString& reportName, RptFilter& filter, std::shared_ptr<RptRefInterface> refer)
{
    m_reportName = reportName;
    m_filter = &filter;
    m_refer = std::move(refer);
    setWindowTitle(reportName + QStringLiteral(" - 过滤条件"));
    build();
    const bool confirmed = ExecModal(*this) == QDialog::Accepted;
    m_filter = nullptr;
    return confirmed;
}

// Makes the lines anew for each edit, since the dialog can be run for one report after another.
void RptListFilter::build()
{
    // A layout item does not own its widget, so both are deleted. The widget goes later, through
    // the event loop, and is hidden meanwhile.
    while (QLayoutItem* it = m_lines->takeAt(0)) {
        // Unnamed at once: the new lines take the same names.
        if (QWidget* w = it->widget()) {
            w->setObjectName(QString());
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
    const RptFilter& f = *m_filter;
    // Items count from 1 and grid rows from 0, so item 3 stands in row 2.
    for (int i = 1; i <= f.count(); ++i) {
        const RptFilterItem& item = f.item(i);
        const int row = i - 1;
        auto* caption = new QLabel(item.strcaption, m_body);
        m_lines->addWidget(caption, row, 0);
        if (item.kind == RptItemKind::Option) {
            auto* box = new QComboBox(m_body);
            box->setObjectName(editName(item.Name, 1));
            // The blank first entry stands for no choice. With options A and B, a stored "B"
            // selects index 2, and a value not in the list falls back to the blank.
            box->addItem(QString());
            box->addItems(item.options);
            const int at = box->findText(item.varValue.toString());
            box->setCurrentIndex(at < 0 ? 0 : at);
            m_lines->addWidget(box, row, 1);
            continue;
        }
        for (int end = 1; end <= (item.range ? 2 : 1); ++end) {
            const int col = end == 1 ? 1 : 4;
            auto* edit = new QLineEdit(shownText(end == 1 ? item.varValue : item.varValue2), m_body);
            edit->setObjectName(editName(item.Name, end));
            // Lets eventFilter see F2 typed in this edit.
            edit->installEventFilter(this);
            m_lines->addWidget(edit, row, col);
            if (item.kind == RptItemKind::Code || item.kind == RptItemKind::Date) {
                auto* button = new QToolButton(m_body);
                button->setObjectName(QStringLiteral("ref_") + editName(item.Name, end));
                button->setText(QStringLiteral("..."));
                // A click on the button leaves the keyboard focus where it was, and Tab passes it
                // by.
                button->setFocusPolicy(Qt::NoFocus);
                // The click comes after this loop, so the lambda keeps its own copy of the name,
                // not a reference to the item.
                const QString name = item.Name;
                connect(button, &QToolButton::clicked, this, [this, name, end] { refer(name, end); });
                m_lines->addWidget(button, row, col + 1);
            }
            if (end == 1 && item.range) m_lines->addWidget(new QLabel(QStringLiteral("——"), m_body), row, 3);
        }
    }
    // The empty row below the last item takes the spare height.
    m_lines->setRowStretch(f.count(), 1);
}

// Null for an unknown item, for the second end of an item without a range, and for an option,
// whose widget is a combo box.
QLineEdit* RptListFilter::endEdit(const QString& itemName, int end) const
{
    return m_body->findChild<QLineEdit*>(editName(itemName, end));
}

QComboBox* RptListFilter::optionBox(const QString& itemName) const
{
    return m_body->findChild<QComboBox*>(editName(itemName, 1));
}

// Works out the item and end from the edit's object name: "code_2" asks for item "code", end 2. F2
// is consumed even when refer finds nothing to open.
bool RptListFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        const QString name = watched->objectName();
        if (name.size() > 2 && m_filter) {
            refer(name.left(name.size() - 2), name.endsWith(QStringLiteral("_2")) ? 2 : 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Picks the reference in a fixed order: calendar for a date, then the module's own reference, then
// the archive of the item's kind. The edit's text changes only when something was chosen, and an
// Error thrown on the way is shown as a message with the dialog still open.
void RptListFilter::refer(const QString& itemName, int end)
{
    if (!m_filter) return;
    const RptFilterItem* item = m_filter->itemByName(itemName);
    QLineEdit* edit = endEdit(itemName, end);
    if (!item || !edit) return;
    const Session s = m_desk.manager().session();
    auto tell = [&](const QString& text) {
        if (s.messages && !text.isEmpty()) s.messages->show(text, 48, s.appTitle, false);
    };
    try {
        if (item->kind == RptItemKind::Date) {
            DateRef ref(this);
            ref.setSeparator(QStringLiteral("-"));
            ref.setInitialText(edit->text());
            ref.placeAt(edit);
            if (ExecModal(ref) == QDialog::Accepted && !ref.dateText().isEmpty()) edit->setText(ref.dateText());
        } else if (item->referInterface) {
            if (!m_refer) return;
            // Goes in as the current text and comes back as the chosen one. The message is shown
            // whether or not anything was chosen.
            QString result = edit->text();
            QString message;
            const bool chosen = m_refer->RefInterface(item->Name, result, message);
            tell(message);
            if (chosen) edit->setText(result);
        } else if (const ReferArchive* archive = FindReferArchive(item->referKind)) {
            if (!s.db) return;
            ReferContext ctx;
            ctx.account = s.db.get();
            ctx.runner = m_desk.referRunner();
            ReferSession session(ctx);
            session.SetKind(archive->kind);
            session.ArchiveReference(archive->table, edit->text(), false);
            session.Show(archive->style, 0);
            if (!RunReference(session, ctx)) return;
            const std::optional<RecordSet> rows = session.chosenRows();
            // Only the first chosen row counts, and only the archive's return field of it.
            if (rows && !rows->isEmpty()) edit->setText(rows->at(0, archive->returnField).toString());
        }
    } catch (const Error& e) {
        tell(e.description());
    }
    edit->setFocus();
}

// An option has a first end only. Typed text is trimmed, and a missing widget reads as an empty
// string.
QVariant RptListFilter::endValue(const RptFilterItem& item, int end) const
{
    if (item.kind == RptItemKind::Option) {
        const QComboBox* box = optionBox(item.Name);
        return end == 1 && box ? box->currentText() : QString();
    }
    const QLineEdit* edit = endEdit(item.Name, end);
    return edit ? edit->text().trimmed() : QString();
}

void RptListFilter::readBack(RptFilter& filter) const
{
    for (int i = 1; i <= filter.count(); ++i) {
        RptFilterItem& item = filter.item(i);
        item.setValue1(endValue(item, 1));
        // Without a range the second end is emptied, so no value from before stays behind in it.
        item.setValue2(item.range ? endValue(item, 2) : QVariant(QString()));
    }
}

// Outside an edit run there is nothing to check and the dialog just closes.
void RptListFilter::accept()
{
    if (!m_filter) return QDialog::accept();
    // The module checks a copy: a refusal keeps the dialog and its values.
    RptFilter checked = *m_filter;
    readBack(checked);
    if (!m_desk.manager().filterOk(m_reportName, checked)) {
        if (beep) beep();
        return;
    }
    *m_filter = checked;
    // Closes only after the checked values are in the caller's filter, because edit reports the
    // confirmation as soon as the modal run returns.
    QDialog::accept();
}

}  // namespace arap
