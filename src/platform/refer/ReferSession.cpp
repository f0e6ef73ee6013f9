/*
 * Turns the set-up of one reference into rows and classes held by two models, and keeps what the
 * user picks. The set-up calls only record what to list; load reads it from the database, under
 * the filter and the data rights for an archive, or class by class for items. After that, choosing
 * a class either narrows the rows in memory or, for items, reads them again. RunReference ties the
 * steps together: load, run the dialog, then see whether rows were chosen.
 */
#include "platform/refer/ReferSession.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/refer/ReferArchives.h"

#include <QLoggingCategory>

namespace arap {

namespace {

Q_LOGGING_CATEGORY(lcRefer, "arap.refer")

QStringList columnNames(const QList<ReferColumn>& columns)
{
    QStringList names;
    for (const ReferColumn& c : columns) names << c.name;
    return names;
}

}  // namespace

ReferSession::ReferSession(ReferContext context)
    : m_ctx(std::move(context)), m_rows(std::make_unique<ReferModel>()), m_classes(std::make_unique<ReferModel>())
{
}

ReferSession::~ReferSession() = default;

// Queries go through here, so a context without a connection ends in an Error instead of a null
// dereference.
Db& ReferSession::db() const
{
    if (!m_ctx.account)
        throw Error(kReferError, QStringLiteral("ReferDlg"), QStringLiteral("参照没有数据库连接"));
    return *m_ctx.account;
}

// Comes before the source is set up, because it drops the source and ArchiveReference checks its
// table against this kind.
void ReferSession::SetKind(int kind)
{
    m_kind = kind;
    m_source.reset();
    m_items = false;
    m_loaded = false;
}

// The table only confirms the kind and must match it, ignoring case. Items are refused here
// because they have no single table; GridReference lists them.
void ReferSession::ArchiveReference(const QString& table, const QString& text, bool rightsFlag)
{
    const ReferArchive* archive = FindReferArchive(m_kind);
    if (!archive || archive->kind == kReferItems || archive->table.compare(table, Qt::CaseInsensitive) != 0)
        throw Error(kReferError, QStringLiteral("ReferDlg"),
                    QStringLiteral("参照档案[%1]与参照类型[%2]不符").arg(table).arg(m_kind));
    m_source = ArchiveSource(db(), m_kind);
    m_items = false;
    m_rights = rightsFlag;
    m_initialSearch = text;
}

// No source is kept for items: load builds the class list and loadItems a source for the class
// chosen.
void ReferSession::GridReference(const QString& classTable)
{
    if (classTable.compare(QLatin1String("fitem"), Qt::CaseInsensitive) != 0)
        throw Error(kReferError, QStringLiteral("ReferDlg"), QStringLiteral("没有参照档案[%1]").arg(classTable));
    m_source.reset();
    m_items = true;
    m_rights = false;
}

void ReferSession::StatementReference(ReferSource source)
{
    m_source = std::move(source);
    m_items = false;
}

void ReferSession::SetFilter(const ReferFilter& filter) { m_filter = filter; }

void ReferSession::SetTypedText(const QString& typed, const ReferFilter& withoutText)
{
    m_typed = typed;
    m_withoutTyped = withoutText;
    m_widened = false;
}

// With "01" typed, finding "01" keeps the rows the SQL already selected. Finding "02" reads all
// rows under the wider filter and then narrows them in memory. From then on every text, "01"
// included, narrows in memory only.
void ReferSession::findText(const QString& text)
{
    if (narrowedByTyping()) {
        // The statement already holds the typed text's condition.
        if (text == m_typed) {
            // Searching the model for the same text could hide rows that the SQL condition let
            // through.
            setSearchText(QString());
            return;
        }
        m_widened = true;
        m_filter = m_withoutTyped;
        load();
    }
    setSearchText(text);
}

// Must be set before load, which reads the class table only when showsClasses holds.
void ReferSession::Show(int style, int /*mode*/) { m_style = style; }

QString ReferSession::title() const
{
    if (m_items) return QStringLiteral("项目参照");
    if (m_source) return m_source->title;
    return QStringLiteral("参照");
}

bool ReferSession::showsClasses() const
{
    return m_style == 2 && (m_items || (m_source && m_source->classes));
}

QString ReferSession::classTitle() const
{
    if (m_items) return QStringLiteral("项目大类");
    return m_source && m_source->classes ? m_source->classes->title : QString();
}

// An empty text means no restriction, a text is the condition to add, and nothing means no row may
// be listed. Callers must keep the first and last apart.
std::optional<QString> ReferSession::rightsSql() const
{
    if (!m_rights || !m_source || m_source->rightsArchive.isEmpty()) return QString();
    std::optional<QString> condition;
    if (m_ctx.rightsCondition) condition = m_ctx.rightsCondition(m_source->rightsArchive, m_source->rightsColumn);
    if (!condition)
        qCWarning(lcRefer) << "data rights on" << m_source->rightsArchive << "cannot be judged; nothing is listed";
    return condition;
}

void ReferSession::load()
{
    // Cleared first, so that a load ending in an Error leaves the session unloaded and selectClass
    // ignores calls.
    m_loaded = false;
    m_chosen.reset();
    m_selectedClass = -1;
    if (m_items) {
        const ReferSource classes = ItemClassSource();
        SqlParams params;
        const QString sql = classes.selectSql({}, params, db());
        m_classes->reset(classes.columns, classes.searchColumns, db().query(sql, params));
        // Gives the rows their column headings even when there is no item class to select.
        m_rows->reset(ItemColumns(), {}, RecordSet(columnNames(ItemColumns()), {}));
        // Has to precede selectClass, which returns at once while the session is not loaded.
        m_loaded = true;
        if (m_classes->rowCount() > 0) selectClass(0);
    } else {
        if (!m_source)
            throw Error(kReferError, QStringLiteral("ReferDlg"), QStringLiteral("没有参照档案[%1]").arg(m_kind));
        SqlParams params;
        const std::optional<QString> rights = rightsSql();
        // Built even when the rights give no answer, so a wrong column in the filter still raises
        // its Error; the query itself is then skipped and an empty record set is shown.
        const QString sql = m_source->selectSql(m_filter, params, db(), rights.value_or(QString()));
        m_rows->reset(m_source->columns, m_source->searchColumns,
                      rights ? db().query(sql, params) : RecordSet(m_source->selectedColumns(), {}));
        if (showsClasses()) {
            const ReferClasses& c = *m_source->classes;
            const RecordSet read = db().query(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                                                  .arg(c.codeColumn, c.nameColumn, c.table));
            // The first row carries an empty code. selectClass passes it on as the prefix, and an
            // empty prefix shows every row.
            QList<QVariantList> list{{QString(), QStringLiteral("全部")}};
            list.append(read.rows());
            const QList<ReferColumn> columns{{c.codeColumn, QStringLiteral("分类编码")},
                                             {c.nameColumn, QStringLiteral("分类名称")}};
            m_classes->reset(columns, columnNames(columns), RecordSet(columnNames(columns), list));
            // Row 0 needs no selectClass call, because reset has just cleared the prefix.
            m_selectedClass = 0;
        } else {
            m_classes->reset({}, {}, RecordSet());
        }
        m_loaded = true;
    }
    // Comes last because reset clears the model's search text.
    if (!m_initialSearch.isEmpty()) setSearchText(m_initialSearch);
}

// The session's filter applies to each class's items. The search text is saved and set again
// around reset, so it survives a change of class.
void ReferSession::loadItems(const QString& itemClass)
{
    ReferSource items = ItemSource(db(), itemClass);
    SqlParams params;
    const QString sql = items.selectSql(m_filter, params, db());
    const QString search = m_rows->searchText();
    m_rows->reset(items.columns, items.searchColumns, db().query(sql, params));
    m_rows->setSearchText(search);
}

// A class code also covers the codes below it: class "01" keeps members of "01" and "0102".
void ReferSession::selectClass(int classRow)
{
    if (!m_loaded || classRow < 0 || classRow >= m_classes->rowCount()) return;
    m_selectedClass = classRow;
    if (m_items) {
        loadItems(m_classes->text(classRow, QStringLiteral("citem_class")));
        return;
    }
    if (!m_source || !m_source->classes) return;
    const ReferClasses& c = *m_source->classes;
    m_rows->setPrefixFilter(c.memberColumn, m_classes->text(classRow, c.codeColumn));
}

void ReferSession::setSearchText(const QString& text) { m_rows->setSearchText(text); }

// Takes row numbers as shown at this moment and copies the records, so later narrowing does not
// alter the choice. If every number is out of range, nothing is chosen.
void ReferSession::choose(const QList<int>& rows)
{
    RecordSet chosen = m_rows->rowsAt(rows);
    if (chosen.isEmpty())
        m_chosen.reset();
    else
        m_chosen = std::move(chosen);
}

void ReferSession::cancel() { m_chosen.reset(); }

// The dialog comes from the context given here, while the session reads through the context it was
// built with. A dialog that reports success without chosen rows still gives false.
bool RunReference(ReferSession& session, const ReferContext& context)
{
    if (!context.runner)
        throw Error(kReferError, QStringLiteral("ReferDlg"), QStringLiteral("参照窗口不可用"));
    session.load();
    return context.runner->run(session) && session.chosenRows().has_value();
}

}  // namespace arap
