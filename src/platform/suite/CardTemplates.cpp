/*
 * Reads and writes card templates, each of which is a head row in arap_CardTemplate, field rows in
 * voucheritems and an optional list of operators in arap_TemplateRight. The card side picks a
 * template through the rights check in mayUse and then gets its layout as a record set built from
 * info and items. The design side replaces, copies and marks templates, with checks made before a
 * transaction opens. Column names and their order are shared between the reading, copying and
 * layout code, so a new field has to be added in several places together.
 */
#include "platform/suite/CardTemplates.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

namespace arap {

namespace {

constexpr int kTemplateError = 50230;

// Used by the SELECT of items and by both halves of the INSERT in copyTemplate, so a column added
// here is read and copied at once. save and readItem name their columns themselves and must be
// extended separately.
const QString kItemColumns = QStringLiteral(
    "fieldname, cardsection, CardItemName, cCardFormula, iPos, iWidth, iIsNull, numpoint, MaxLength, bCanModify, bRef, "
    "bList, bSum, cFieldType, bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch");

// The order is binding: layoutRecordSet fills its rows by position, five template values first and
// then twenty per field. The required flag is called IsNull here but iIsNull in the stored table.
const QStringList& layoutFields()
{
    static const QStringList f{
        QStringLiteral("VT_ID"),        QStringLiteral("cardnum"),    QStringLiteral("VT_Name"),
        QStringLiteral("iKind"),        QStringLiteral("cTitle"),     QStringLiteral("fieldname"),
        QStringLiteral("cardsection"),  QStringLiteral("CardItemName"), QStringLiteral("cCardFormula"),
        QStringLiteral("iPos"),         QStringLiteral("iWidth"),     QStringLiteral("IsNull"),
        QStringLiteral("numpoint"),     QStringLiteral("MaxLength"),  QStringLiteral("bCanModify"),
        QStringLiteral("bRef"),         QStringLiteral("bList"),      QStringLiteral("bSum"),
        QStringLiteral("cFieldType"),   QStringLiteral("bVisible"),   QStringLiteral("cFixLen"),
        QStringLiteral("cSourceKind"),  QStringLiteral("cSource"),    QStringLiteral("bValidity"),
        QStringLiteral("bBuildArch")};
    return f;
}

// Maps the kind a caller asks for to the stored one: 0 stays display, while anything else, so both
// -1 and 1, means print.
int storedKind(int listKind) { return listKind == 0 ? kDisplayTemplate : kPrintTemplate; }

// Expects a row with all seven head columns, so the SELECT lists in info and templates have to
// stay in step with it.
CardTemplateInfo infoAt(const RecordSet& rs, int r)
{
    CardTemplateInfo i;
    i.vtId = rs.at(r, QStringLiteral("VT_ID")).toInt();
    i.cardNum = rs.at(r, QStringLiteral("cardnum")).toString();
    i.name = rs.at(r, QStringLiteral("VT_Name")).toString();
    i.kind = rs.at(r, QStringLiteral("iKind")).toInt();
    i.isDefault = rs.at(r, QStringLiteral("bDefault")).toBool();
    i.title = rs.at(r, QStringLiteral("cTitle")).toString();
    i.fixedData = rs.at(r, QStringLiteral("cFixedData")).toString();
    return i;
}

}  // namespace

CardTemplates::CardTemplates(Db& db, QString userId, bool supervisor)
    : m_db(db), m_userId(std::move(userId)), m_supervisor(supervisor)
{
}

// Checks existence first, so an unknown id is refused even to a supervisor. After that, a template
// without rights rows is open, and one with rows needs a row for this operator.
bool CardTemplates::mayUse(int vtId) const
{
    if (vtId <= 0) return false;
    // A scalar that is not valid stands for no row found; the selected 1 itself carries no
    // meaning.
    if (!m_db.scalar(QStringLiteral("SELECT 1 FROM arap_CardTemplate WHERE VT_ID = ?"), {vtId}).isValid()) return false;
    if (m_supervisor) return true;
    const int listed = m_db.scalar(QStringLiteral("SELECT count(*) FROM arap_TemplateRight WHERE VT_ID = ?"), {vtId}).toInt();
    if (listed == 0) return true;
    return m_db.scalar(QStringLiteral("SELECT 1 FROM arap_TemplateRight WHERE VT_ID = ? AND cUser_Id = ?"), {vtId, m_userId})
        .isValid();
}

// Each template of the kind goes through mayUse, which costs further queries per row. The sort
// order survives the filter, and newCardTemplate relies on it when it takes row 0.
RecordSet CardTemplates::templateList(const QString& cardNum, int kind) const
{
    const RecordSet all = m_db.query(QStringLiteral("SELECT VT_ID, VT_Name FROM arap_CardTemplate WHERE cardnum = ? AND iKind = ? "
                                                    "ORDER BY bDefault DESC, VT_ID"),
                                     {cardNum, storedKind(kind)});
    QList<QVariantList> rows;
    for (int r = 0; r < all.recordCount(); ++r) {
        const int id = all.at(r, 0).toInt();
        if (mayUse(id)) rows.append({id, all.at(r, 1).toString()});
    }
    return RecordSet({QStringLiteral("VT_ID"), QStringLiteral("VT_Name")}, rows);
}

// With templates 5 and 9, flagged 0 and 1, the sort puts 9 first; with both flagged 0 the lower
// id, 5, wins. No row at all converts to 0, the "none" that newCardTemplate tests for.
int CardTemplates::defaultTemplate(const QString& cardNum, int kind) const
{
    return m_db
        .scalar(QStringLiteral("SELECT VT_ID FROM arap_CardTemplate WHERE cardnum = ? AND iKind = ? "
                               "ORDER BY bDefault DESC, VT_ID LIMIT 1"),
                {cardNum, storedKind(kind)})
        .toInt();
}

int CardTemplates::newCardTemplate(const QString& cardNum) const
{
    const int preferred = defaultTemplate(cardNum, kDisplayTemplate);
    if (preferred == 0) return 0;
    if (mayUse(preferred)) return preferred;
    // Reached only when the default exists but is closed to this operator; the first row left is
    // then the usable template with the lowest id among equal flags.
    const RecordSet usable = templateList(cardNum, 0);
    return usable.isEmpty() ? 0 : usable.at(0, 0).toInt();
}

std::optional<CardTemplateInfo> CardTemplates::info(int vtId) const
{
    const RecordSet rs = m_db.query(
        QStringLiteral("SELECT VT_ID, cardnum, VT_Name, iKind, bDefault, cTitle, cFixedData FROM arap_CardTemplate WHERE VT_ID = ?"),
        {vtId});
    if (rs.isEmpty()) return std::nullopt;
    return infoAt(rs, 0);
}

// Applies no rights check, unlike templateList, and returns display and print templates together.
QList<CardTemplateInfo> CardTemplates::templates(const QString& cardNum) const
{
    const QString sql = QStringLiteral("SELECT VT_ID, cardnum, VT_Name, iKind, bDefault, cTitle, cFixedData FROM arap_CardTemplate");
    const RecordSet rs = cardNum.isEmpty()
                             ? m_db.query(sql + QStringLiteral(" ORDER BY cardnum, iKind, VT_ID"))
                             : m_db.query(sql + QStringLiteral(" WHERE cardnum = ? ORDER BY iKind, VT_ID"), {cardNum});
    QList<CardTemplateInfo> out;
    for (int r = 0; r < rs.recordCount(); ++r) out.append(infoAt(rs, r));
    return out;
}

namespace {

// One item from a row of the stored items (required flag iIsNull) or of a
// template record set (required flag IsNull, visibility optional).
CardTemplateItem readItem(const RecordSet& rs, int r, const QString& requiredColumn, bool visibleWhenMissing)
{
    CardTemplateItem i;
    i.fieldName = rs.at(r, QStringLiteral("fieldname")).toString();
    i.section = rs.at(r, QStringLiteral("cardsection")).toInt();
    i.itemName = rs.at(r, QStringLiteral("CardItemName")).toString();
    i.caption = rs.at(r, QStringLiteral("cCardFormula")).toString();
    i.pos = rs.at(r, QStringLiteral("iPos")).toInt();
    i.width = rs.at(r, QStringLiteral("iWidth")).toInt();
    i.required = rs.at(r, requiredColumn).toBool();
    // NULL and 0 differ: NULL becomes -1, which leaves the decimals to the type, while a stored 0
    // really means no decimals.
    i.decimals = rs.at(r, QStringLiteral("numpoint")).isNull() ? -1 : rs.at(r, QStringLiteral("numpoint")).toInt();
    i.maxLength = rs.at(r, QStringLiteral("MaxLength")).toInt();
    i.canModify = rs.at(r, QStringLiteral("bCanModify")).toBool();
    i.reference = rs.at(r, QStringLiteral("bRef")).toBool();
    i.list = rs.at(r, QStringLiteral("bList")).toBool();
    i.sum = rs.at(r, QStringLiteral("bSum")).toBool();
    i.type = rs.at(r, QStringLiteral("cFieldType")).toString().trimmed().toUpper();
    // A blank type counts as text, so later code can rely on a non-empty upper-case letter code.
    if (i.type.isEmpty()) i.type = QStringLiteral("C");
    // The column test must come first, because a layout may lack bVisible altogether and the value
    // may be read only when the column exists. A missing or NULL flag hides a stored item but
    // shows a layout item, according to the caller's last argument.
    const bool missing = !rs.hasField(QStringLiteral("bVisible")) || rs.at(r, QStringLiteral("bVisible")).isNull();
    i.visible = missing ? visibleWhenMissing : rs.at(r, QStringLiteral("bVisible")).toBool();
    i.fixedLength = rs.at(r, QStringLiteral("cFixLen")).toString();
    i.sourceKind = rs.at(r, QStringLiteral("cSourceKind")).toString();
    i.source = rs.at(r, QStringLiteral("cSource")).toString();
    i.validity = rs.at(r, QStringLiteral("bValidity")).toBool();
    i.buildArchive = rs.at(r, QStringLiteral("bBuildArch")).toBool();
    return i;
}

}  // namespace

// The reverse of layoutRecordSet for one row: it reads the flag under its layout name IsNull and
// treats an item without a visibility as shown.
CardTemplateItem CardTemplates::itemFromLayout(const RecordSet& rs, int r)
{
    return readItem(rs, r, QStringLiteral("IsNull"), true);
}

// The field name is the last sort key, so two items at the same position in a section still come
// back in a stable order.
QList<CardTemplateItem> CardTemplates::items(int vtId) const
{
    const RecordSet rs = m_db.query(QStringLiteral("SELECT %1 FROM voucheritems WHERE VT_ID = ? ORDER BY cardsection, iPos, fieldname")
                                        .arg(kItemColumns),
                                    {vtId});
    QList<CardTemplateItem> out;
    for (int r = 0; r < rs.recordCount(); ++r) out.append(readItem(rs, r, QStringLiteral("iIsNull"), false));
    return out;
}

// Works from its arguments alone and does not touch the database, so the template need not be
// stored. The values must follow layoutFields exactly; swapping two lines here would put values
// under the wrong column names without any error.
RecordSet CardTemplates::layoutRecordSet(const CardTemplateInfo& info, const QList<CardTemplateItem>& items)
{
    QList<QVariantList> rows;
    for (const CardTemplateItem& i : items) {
        rows.append({info.vtId,
                     info.cardNum,
                     info.name,
                     info.kind,
                     info.title,
                     i.fieldName,
                     i.section,
                     i.itemName,
                     i.caption,
                     i.pos,
                     i.width,
                     i.required ? 1 : 0,
                     i.decimals,
                     i.maxLength,
                     i.canModify ? 1 : 0,
                     i.reference ? 1 : 0,
                     i.list ? 1 : 0,
                     i.sum ? 1 : 0,
                     i.type,
                     i.visible ? 1 : 0,
                     i.fixedLength,
                     i.sourceKind,
                     i.source,
                     i.validity ? 1 : 0,
                     i.buildArchive ? 1 : 0});
    }
    return RecordSet(layoutFields(), rows);
}


RecordSet CardTemplates::cardTemplate(const QString& cardNum, int vtId) const
{
    const std::optional<CardTemplateInfo> i = info(vtId);
    // The card number is matched without regard to case, so "ar04" finds a template of "AR04". An
    // unknown id or another card's template gives a record set that has its columns but no rows.
    if (!i || i->cardNum.compare(cardNum, Qt::CaseInsensitive) != 0) return RecordSet(layoutFields(), {});
    return layoutRecordSet(*i, items(vtId));
}

// The field list is replaced as a whole, so items must be complete: a field left out is deleted,
// and an empty list leaves a template without fields. Of info only the id, name and title are
// used; kind, default flag and fixed data have their own paths and stay as stored.
void CardTemplates::save(const CardTemplateInfo& info, const QList<CardTemplateItem>& items)
{
    const std::optional<CardTemplateInfo> stored = this->info(info.vtId);
    if (!stored) throw Error(kTemplateError, QStringLiteral("CardTemplates"), QStringLiteral("模版不存在"));
    if (info.name.trimmed().isEmpty())
        throw Error(kTemplateError + 1, QStringLiteral("CardTemplates"), QStringLiteral("模版名称不能为空"));
    QStringList seen;
    for (const CardTemplateItem& i : items) {
        // The section is part of the key, so cCode may appear in head and body as "0.ccode" and
        // "1.ccode", while cCode and CCODE in one section collide.
        const QString key = QString::number(i.section) + QLatin1Char('.') + i.fieldName.toLower();
        if (i.fieldName.trimmed().isEmpty() || seen.contains(key))
            throw Error(kTemplateError + 2, QStringLiteral("CardTemplates"),
                        QStringLiteral("模版项目[%1]重复或为空").arg(i.fieldName));
        seen << key;
    }
    Transaction t(m_db);
    m_db.exec(QStringLiteral("UPDATE arap_CardTemplate SET VT_Name = ?, cTitle = ? WHERE VT_ID = ?"),
              {info.name.trimmed(), info.title, info.vtId});
    // The old rows go before the new ones are inserted, inside the same transaction, so the
    // template is not committed half written.
    m_db.exec(QStringLiteral("DELETE FROM voucheritems WHERE VT_ID = ?"), {info.vtId});
    for (const CardTemplateItem& i : items) {
        // The card number comes from the stored head row, not from the caller's info, which keeps
        // items and template under the same card number.
        m_db.insertRow(QStringLiteral("voucheritems"),
                       {{QStringLiteral("cardnum"), stored->cardNum},
                        {QStringLiteral("VT_ID"), info.vtId},
                        {QStringLiteral("fieldname"), i.fieldName.trimmed()},
                        {QStringLiteral("cardsection"), i.section},
                        {QStringLiteral("CardItemName"), i.itemName},
                        {QStringLiteral("cCardFormula"), i.caption},
                        {QStringLiteral("iPos"), i.pos},
                        {QStringLiteral("iWidth"), i.width},
                        {QStringLiteral("iIsNull"), i.required},
                        {QStringLiteral("numpoint"), i.decimals},
                        {QStringLiteral("MaxLength"), i.maxLength},
                        {QStringLiteral("bCanModify"), i.canModify},
                        {QStringLiteral("bRef"), i.reference},
                        {QStringLiteral("bList"), i.list},
                        {QStringLiteral("bSum"), i.sum},
                        {QStringLiteral("cFieldType"), i.type},
                        {QStringLiteral("bVisible"), i.visible},
                        {QStringLiteral("cFixLen"), i.fixedLength},
                        {QStringLiteral("cSourceKind"), i.sourceKind},
                        {QStringLiteral("cSource"), i.source},
                        {QStringLiteral("bValidity"), i.validity},
                        {QStringLiteral("bBuildArch"), i.buildArchive}});
    }
    t.commit();
}

// The copy starts with default flag 0, so it does not displace the current default. Rights rows
// are not copied, which means mayUse treats the new template as open until setUsers lists
// operators for it.
int CardTemplates::copyTemplate(int vtId, const QString& name)
{
    const std::optional<CardTemplateInfo> from = info(vtId);
    if (!from) throw Error(kTemplateError, QStringLiteral("CardTemplates"), QStringLiteral("模版不存在"));
    if (name.trimmed().isEmpty())
        throw Error(kTemplateError + 1, QStringLiteral("CardTemplates"), QStringLiteral("模版名称不能为空"));
    Transaction t(m_db);
    // RETURNING hands back the new id in the same statement, and the item copy below needs it.
    const int id = m_db
                       .scalar(QStringLiteral("INSERT INTO arap_CardTemplate (cardnum, VT_Name, iKind, bDefault, cTitle, cFixedData) "
                                              "VALUES (?, ?, ?, 0, ?, ?) RETURNING VT_ID"),
                               {from->cardNum, name.trimmed(), from->kind, from->title,
                                from->fixedData.isNull() ? SqlValue(kNull) : SqlValue(from->fixedData)})
                       .toInt();
    // arg fills both places of %1 with the same column list, so source and target columns line up.
    // The first parameter is the new id, the second the template copied from.
    m_db.exec(QStringLiteral("INSERT INTO voucheritems (cardnum, VT_ID, %1) SELECT cardnum, ?, %1 FROM voucheritems WHERE VT_ID = ?")
                  .arg(kItemColumns),
              {id, vtId});
    t.commit();
    return id;
}

void CardTemplates::setDefault(int vtId)
{
    const std::optional<CardTemplateInfo> i = info(vtId);
    if (!i) throw Error(kTemplateError, QStringLiteral("CardTemplates"), QStringLiteral("模版不存在"));
    Transaction t(m_db);
    // One statement sets the chosen template to 1 and its siblings to 0, so at most one default
    // remains per card number and kind. Display and print defaults do not affect each other.
    m_db.exec(QStringLiteral("UPDATE arap_CardTemplate SET bDefault = CASE WHEN VT_ID = ? THEN 1 ELSE 0 END "
                             "WHERE cardnum = ? AND iKind = ?"),
              {vtId, i->cardNum, i->kind});
    t.commit();
}

// Does not check the id: with an unknown one the update matches no row and nothing is reported.
void CardTemplates::setFixedData(int vtId, const QString& fixedData)
{
    m_db.exec(QStringLiteral("UPDATE arap_CardTemplate SET cFixedData = ? WHERE VT_ID = ?"), {fixedData, vtId});
}

QStringList CardTemplates::users(int vtId) const
{
    const RecordSet rs =
        m_db.query(QStringLiteral("SELECT cUser_Id FROM arap_TemplateRight WHERE VT_ID = ? ORDER BY cUser_Id"), {vtId});
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, 0).toString();
    return out;
}

// Replaces the whole list. An empty list, or one of blanks only, removes all rows and so opens the
// template to every operator instead of closing it.
void CardTemplates::setUsers(int vtId, const QStringList& userIds)
{
    Transaction t(m_db);
    m_db.exec(QStringLiteral("DELETE FROM arap_TemplateRight WHERE VT_ID = ?"), {vtId});
    QStringList done;
    for (const QString& u : userIds) {
        const QString id = u.trimmed();
        // Blanks and repeats are dropped after trimming: " u1 ", "u1" and "" leave a single row
        // for u1.
        if (id.isEmpty() || done.contains(id)) continue;
        m_db.insertRow(QStringLiteral("arap_TemplateRight"), {{QStringLiteral("VT_ID"), vtId}, {QStringLiteral("cUser_Id"), id}});
        done << id;
    }
    t.commit();
}

}  // namespace arap
