/*
 * Reads a list window's layout from a head row and its column rows, then serves it as SQL
 * fragments and as XML. Init supplies the database and the user, Load fills the head fields and
 * the column list, and the getters and SaveWidths work on that loaded state. Reading may fall back
 * to the default owner, but saving writes under the user's own id.
 */
#include "platform/suite/ColSet.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

#include <QDomDocument>
#include <QRegularExpression>

namespace arap {

QString NormalSort(const QString& sort)
{
    const QString s = sort.trimmed().toLower();
    return s == QLatin1String("asc") || s == QLatin1String("desc") ? s : QString(QLatin1String(""));
}

// The pointer leads into the list itself, so setItems or another Load makes it invalid.
ColItem* ColList::Item(int index)
{
    return index >= 1 && index <= m_items.size() ? &m_items[index - 1] : nullptr;
}

ColItem* ColList::Item(const QString& fieldName)
{
    for (ColItem& c : m_items)
        if (c.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

bool ColSet::Init(std::shared_ptr<Db> systemDb, const QString& userId)
{
    // A new database or user withdraws the loaded state, so SaveWidths refuses until Load has
    // succeeded again.
    m_db = std::move(systemDb);
    m_userId = userId;
    m_loaded = false;
    return m_db != nullptr;
}

bool ColSet::Init(const QString& systemConnectString, const QString& userId)
{
    try {
        return Init(std::shared_ptr<Db>(Db::open(systemConnectString)), userId);
    } catch (const Error&) {
        // A failed opening also drops the connection of an earlier Init, so a later Load returns
        // false instead of reading the old database.
        m_db.reset();
        return false;
    }
}

bool ColSet::Load(const QString& listKey, int mode)
{
    Q_UNUSED(mode);
    // Cleared before anything can fail: after an unsuccessful Load there are no columns, and
    // SaveWidths cannot store a half-read layout.
    m_loaded = false;
    m_cols.m_items.clear();
    m_key = listKey;
    if (!m_db) return false;
    QString owner = m_userId;
    m_fixedCols = 0;
    m_twoLevel = false;
    m_layoutXml.clear();
    const QString headSql = QStringLiteral("SELECT cOrderText, iPageSize, bTwoLevel, iFixedCols, cLayoutXml FROM arap_ColLayout "
                                           "WHERE cUser_Id = ? AND cListKey = ?");
    RecordSet head = m_db->query(headSql,
                                 {owner, listKey});
    if (head.isEmpty()) {
        // The owner changes together with the head, because the column query below uses it too; a
        // layout never mixes the user's head with default columns.
        owner = QString(QLatin1String(""));
        head = m_db->query(headSql, {owner, listKey});
        if (head.isEmpty()) return false;
    }
    m_orderText = head[QStringLiteral("cOrderText")].toString();
    m_pageSize = head[QStringLiteral("iPageSize")].toInt();
    m_twoLevel = head[QStringLiteral("bTwoLevel")].toBool();
    m_fixedCols = qMax(0, head[QStringLiteral("iFixedCols")].toInt());
    m_layoutXml = head[QStringLiteral("cLayoutXml")].toString();
    // The field name breaks ties between equal positions, so the column order is the same at each
    // load.
    RecordSet items = m_db->query(QStringLiteral("SELECT cFieldName, iPos, cCaption, bVisible, iWidth, iAlign, bSum, bSelect, cSort "
                                                 "FROM arap_ColLayoutItem WHERE cUser_Id = ? AND cListKey = ? "
                                                 "ORDER BY iPos, cFieldName"),
                                  {owner, listKey});
    for (; !items.eof(); items.moveNext()) {
        ColItem c;
        c.FieldName = items[QStringLiteral("cFieldName")].toString();
        c.Pos = items[QStringLiteral("iPos")].toInt();
        c.Caption = items[QStringLiteral("cCaption")].toString();
        c.Visible = items[QStringLiteral("bVisible")].toBool();
        c.Width = items[QStringLiteral("iWidth")].toInt();
        c.Align = items[QStringLiteral("iAlign")].toInt();
        c.Sum = items[QStringLiteral("bSum")].toBool();
        c.Select = items[QStringLiteral("bSelect")].toBool();
        c.Sort = NormalSort(items[QStringLiteral("cSort")].toString());
        m_cols.m_items.append(c);
    }
    m_loaded = true;
    return true;
}

// Follows the list order and leaves out columns without Select. The names go into SQL as text and
// cannot be bound as values, hence the identifier check.
QString ColSet::SelectList() const
{
    QStringList out;
    for (const ColItem& c : m_cols.items())
        if (c.Select && Db::isPlainIdentifier(c.FieldName)) out << c.FieldName;
    return out.join(QStringLiteral(", "));
}

QString ColSet::OrderText() const
{
    // The pattern must match the whole text, since it becomes part of a statement: "dVouchDate
    // DESC, cVouchID" passes, while "a.cVouchID" or anything after a semicolon gives an empty
    // result.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*[A-Za-z_][A-Za-z0-9_]*(\\s+(ASC|DESC))?(\\s*,\\s*[A-Za-z_][A-Za-z0-9_]*(\\s+(ASC|DESC))?)*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(m_orderText).hasMatch() ? m_orderText.trimmed() : QString();
}

QString ColSet::ListFormat() const
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("ListFormat"));
    root.setAttribute(QStringLiteral("key"), m_key);
    doc.appendChild(root);
    for (const ColItem& c : m_cols.items()) {
        QDomElement e = doc.createElement(QStringLiteral("Column"));
        e.setAttribute(QStringLiteral("FieldName"), c.FieldName);
        e.setAttribute(QStringLiteral("Pos"), c.Pos);
        e.setAttribute(QStringLiteral("Caption"), c.Caption);
        e.setAttribute(QStringLiteral("Width"), c.Width);
        e.setAttribute(QStringLiteral("Visible"), c.Visible ? 1 : 0);
        e.setAttribute(QStringLiteral("Align"), c.Align);
        e.setAttribute(QStringLiteral("Sum"), c.Sum ? 1 : 0);
        root.appendChild(e);
    }
    // An indent of -1 writes the document without line breaks or added spaces.
    return doc.toString(-1);
}

void ColList::setItems(QList<ColItem> items)
{
    // Pos counts from 0 while Item(int) counts from 1: the column found by Item(3) has Pos 2.
    for (int i = 0; i < items.size(); ++i) items[i].Pos = i;
    m_items = std::move(items);
}

bool ColSet::SaveWidths()
{
    if (!m_db || !m_loaded) return false;
    // Head and columns are replaced in one transaction, so that the head never goes with another
    // save's columns.
    Transaction t(*m_db);
    const int n = m_db->exec(QStringLiteral("UPDATE arap_ColLayout SET cOrderText = ?, iPageSize = ? WHERE cUser_Id = ? "
                                            "AND cListKey = ?"),
                             {m_orderText, m_pageSize, m_userId, m_key});
    // No row changed means the user was seeing the default. His new head then also takes over the
    // header levels, fixed columns and layout document loaded from it, which the update above
    // leaves alone.
    if (n == 0)
        m_db->insertRow(QStringLiteral("arap_ColLayout"), {{QStringLiteral("cUser_Id"), m_userId},
                                                           {QStringLiteral("cListKey"), m_key},
                                                           {QStringLiteral("cOrderText"), m_orderText},
                                                           {QStringLiteral("iPageSize"), m_pageSize},
                                                           {QStringLiteral("bTwoLevel"), m_twoLevel ? 1 : 0},
                                                           {QStringLiteral("iFixedCols"), m_fixedCols},
                                                           {QStringLiteral("cLayoutXml"), m_layoutXml}});
    // The columns are deleted and written anew, so one dropped by setItems disappears from the
    // stored layout too.
    m_db->exec(QStringLiteral("DELETE FROM arap_ColLayoutItem WHERE cUser_Id = ? AND cListKey = ?"), {m_userId, m_key});
    for (const ColItem& c : m_cols.items())
        m_db->insertRow(QStringLiteral("arap_ColLayoutItem"), {{QStringLiteral("cUser_Id"), m_userId},
                                                               {QStringLiteral("cListKey"), m_key},
                                                               {QStringLiteral("cFieldName"), c.FieldName},
                                                               {QStringLiteral("iPos"), c.Pos},
                                                               {QStringLiteral("cCaption"), c.Caption},
                                                               {QStringLiteral("bVisible"), c.Visible},
                                                               {QStringLiteral("iWidth"), c.Width},
                                                               {QStringLiteral("iAlign"), c.Align},
                                                               {QStringLiteral("bSum"), c.Sum},
                                                               {QStringLiteral("bSelect"), c.Select},
                                                               {QStringLiteral("cSort"), NormalSort(c.Sort)}});
    t.commit();
    return true;
}

}  // namespace arap
