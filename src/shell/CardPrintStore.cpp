/*
 * Supplies card printing with a template's layout and with the texts of one stored document. The
 * card number picks a registered reader, which loads head and lines as raw strings; cardData then
 * formats them by the types of the template items and copies them under the template's own field
 * names. Layout and texts both start from printTemplateId, so they follow the same choice of
 * template. A reader must store its keys in lower case, or its values are neither formatted nor
 * found.
 */
#include "shell/CardPrintStore.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/close/CloseRules.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/VoucherTemplate.h"
#include "shell/CurrentSession.h"

namespace arap {

namespace {

Db& conn()
{
    // The connection stays open with the login; the session is a copy.
    const std::shared_ptr<Db> c = CurrentSession().db;
    // Throwing here lets callers use a plain reference without a null test; printTemplate and
    // cardData pass the error on.
    if (!c) throw Error(50250, QStringLiteral("CardPrintStore"), QStringLiteral("数据库连接未打开"));
    return *c;
}

CardTemplates templatesOfOperator()
{
    const Session s = CurrentSession();
    const bool supervisor = s.login && s.login->IsSupervisor();
    // With no login the session's operator is used, and never with supervisor rights.
    const QString user = s.login ? s.login->UserId() : s.operatorId;
    return CardTemplates(conn(), user, supervisor);
}

// The printed text of a value by its field's type.
QString printed(const CardTemplateItem& item, const QString& value)
{
    if (value.isEmpty()) return value;
    const QString type = item.type.trimmed().toUpper();
    if (type == QLatin1String("M")) {
        const std::optional<Money> m = Money::parse(value.trimmed());
        if (!m) return value;
        // Negative decimals count as not set and give 2; others are held to 0 through 4, the
        // digits amountText keeps. A setting of 6 prints 4.
        const int d = qBound(0, item.decimals < 0 ? 2 : item.decimals, 4);
        return m->toGroupedString(d);
    }
    // "12.5" with two decimals prints as "12.50"; with negative decimals the number falls through
    // and prints as stored.
    if (type == QLatin1String("N") && item.decimals >= 0) {
        bool ok = false;
        const double v = value.trimmed().toDouble(&ok);
        return ok ? QString::number(v, 'f', item.decimals) : value;
    }
    if (type == QLatin1String("D")) return value.left(10);
    return value;
}

// Fixes amounts at four decimals before printed shortens them; Null becomes an empty text, not a
// zero amount.
QString amountText(const Field& f)
{
    return f.isNull() ? QString() : f.toMoney().toString(4);
}

}  // namespace

std::optional<CardValues> ReadOtherDocument(Db& db, const QString& cardNum, const QString& key)
{
    const bool ap = cardNum.startsWith(QLatin1String("AP"), Qt::CaseInsensitive);
    const QString side = ap ? QStringLiteral("AP") : QStringLiteral("AR");
    const QString partner = ap ? QStringLiteral("Vendor") : QStringLiteral("Customer");
    const QString code = ap ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode");
    const QString prefix = ap ? QStringLiteral("cVen") : QStringLiteral("cCus");
    // Left joins keep the document when its partner, department or person is missing. The cFlag
    // condition makes a key of the other side give nothing.
    const RecordSet h = db.query(QStringLiteral("SELECT v.*, w.%1Name AS partnerName, w.%1AbbName AS partnerAbbr, d.cDepName, "
                                                "s.cPersonName FROM Ap_Vouch v LEFT JOIN %2 w ON w.%3 = v.cDwCode "
                                                "LEFT JOIN Department d ON d.cDepCode = v.cDeptCode "
                                                "LEFT JOIN Person s ON s.cPersonCode = v.cPerson WHERE v.cLink = ? AND v.cFlag = ?")
                                     .arg(prefix, partner, code),
                                 {key, side});
    if (h.isEmpty()) return std::nullopt;
    CardValues v;
    for (int c = 0; c < h.fieldCount(); ++c) {
        const QString name = h.fieldNames().at(c).toLower();
        v.head.insert(name, h.field(c).toString());
    }
    // Must follow the loop above: insert replaces the plain text that the loop stored under the
    // same key.
    for (const char* amount : {"iamount", "iamount_f", "iramount", "iramount_f"})
        v.head.insert(QLatin1String(amount), amountText(h[QLatin1String(amount)]));
    // The partner's name is stored under the side's field name: "cvenname" for payables,
    // "ccusname" for receivables.
    v.head.insert(prefix.toLower() + QStringLiteral("name"), h[QStringLiteral("partnerName")].toString());
    v.head.insert(prefix.toLower() + QStringLiteral("abbname"), h[QStringLiteral("partnerAbbr")].toString());
    const RecordSet l = db.query(QStringLiteral("SELECT * FROM Ap_Vouchs WHERE cLink = ? ORDER BY Auto_id"), {key});
    for (int r = 0; r < l.recordCount(); ++r) {
        QHash<QString, QString> line;
        for (int c = 0; c < l.fieldCount(); ++c) line.insert(l.fieldNames().at(c).toLower(), l.at(r, c).toString());
        for (const char* amount : {"iamount", "iamount_f"})
            line.insert(QLatin1String(amount), amountText(l.at(r, QLatin1String(amount))));
        // Built from bd_c: true gives the word for debit, anything else the word for credit.
        line.insert(QStringLiteral("cdirection"), l.at(r, QStringLiteral("bd_c")).toBool() ? QStringLiteral("借") : QStringLiteral("贷"));
        v.body << line;
    }
    return v;
}

std::optional<CardValues> ReadCloseBill(Db& db, const QString& cardNum, const QString& key)
{
    bool numeric = false;
    const qint64 id = key.trimmed().toLongLong(&numeric);
    // The document is found by a numeric id, so "12a" or an empty key counts as no document and no
    // statement runs; " 12 " is read as 12.
    if (!numeric) return std::nullopt;
    const bool ap = cardNum.startsWith(QLatin1String("AP"), Qt::CaseInsensitive);
    const Side side = ap ? Side::AP : Side::AR;
    const QString partner = ap ? QStringLiteral("Vendor") : QStringLiteral("Customer");
    const QString prefix = ap ? QStringLiteral("cVen") : QStringLiteral("cCus");
    const RecordSet h = db.query(QStringLiteral("SELECT b.*, w.%1Name AS partnerName, w.%1AbbName AS partnerAbbr, d.cDepName, "
                                                "s.cPersonName, t.cSSName FROM Ap_CloseBill b LEFT JOIN %2 w ON w.%1Code = b.cDwCode "
                                                "LEFT JOIN Department d ON d.cDepCode = b.cDeptCode "
                                                "LEFT JOIN Person s ON s.cPersonCode = b.cPerson "
                                                "LEFT JOIN SettleStyle t ON t.cSSCode = b.cSSCode WHERE b.iID = ? AND b.cFlag = ?")
                                     .arg(prefix, partner),
                                 {id, ap ? QStringLiteral("AP") : QStringLiteral("AR")});
    if (h.isEmpty()) return std::nullopt;
    CardValues v;
    for (int c = 0; c < h.fieldCount(); ++c) v.head.insert(h.fieldNames().at(c).toLower(), h.field(c).toString());
    for (const char* amount : {"iamount", "iamount_f", "iramount", "iramount_f"})
        v.head.insert(QLatin1String(amount), amountText(h[QLatin1String(amount)]));
    v.head.insert(prefix.toLower() + QStringLiteral("name"), h[QStringLiteral("partnerName")].toString());
    v.head.insert(prefix.toLower() + QStringLiteral("abbname"), h[QStringLiteral("partnerAbbr")].toString());
    // Each line has its own partner in cCusVen, which can differ from the head's, hence the second
    // join.
    const RecordSet l = db.query(QStringLiteral("SELECT b.*, w.%1AbbName AS partnerAbbr FROM Ap_CloseBills b "
                                                "LEFT JOIN %2 w ON w.%1Code = b.cCusVen WHERE b.iID = ? ORDER BY b.ID")
                                     .arg(prefix, partner),
                                 {id});
    for (int r = 0; r < l.recordCount(); ++r) {
        QHash<QString, QString> line;
        for (int c = 0; c < l.fieldCount(); ++c) line.insert(l.fieldNames().at(c).toLower(), l.at(r, c).toString());
        for (const char* amount : {"iamt", "iamt_f", "iramt", "iramt_f"})
            line.insert(QLatin1String(amount), amountText(l.at(r, QLatin1String(amount))));
        line.insert(QStringLiteral("ctype"), closebill::kindName(side, l.at(r, QStringLiteral("iType")).toInt()));
        line.insert(prefix.toLower() + QStringLiteral("abbname"), l.at(r, QStringLiteral("partnerAbbr")).toString());
        v.body << line;
    }
    return v;
}

CardPrintStore::CardPrintStore()
{
    setReader(QStringLiteral("AR04"), ReadOtherDocument);
    setReader(QStringLiteral("AP04"), ReadOtherDocument);
    for (const char* card : {"AR_R", "AR_P", "AP_R", "AP_P"}) setReader(QString::fromLatin1(card), ReadCloseBill);
}

void CardPrintStore::setReader(const QString& cardNum, Reader reader)
{
    // Replaces a reader already set for the card, the built-in ones included. cardData trims and
    // upper-cases in the same way, so both must change together.
    m_readers.insert(cardNum.trimmed().toUpper(), std::move(reader));
}

int CardPrintStore::printTemplateId(const QString& cardNum)
{
    // Takes the id from the first row and first column, so the order of templateList decides which
    // template prints.
    const RecordSet list = templatesOfOperator().templateList(cardNum, -1);
    return list.isEmpty() ? 0 : list.at(0, 0).toInt();
}

std::optional<CardPrintTemplate> CardPrintStore::printTemplate(const QString& cardNum)
{
    const int id = printTemplateId(cardNum);
    if (id == 0) return std::nullopt;
    CardTemplates store = templatesOfOperator();
    clsVoucherTemplate server;
    const RecordSet fixed = server.GetFixedData(conn(), id);
    CardPrintTemplate t;
    const std::optional<CardTemplateInfo> info = store.info(id);
    t.title = info ? info->title : QString();
    // The title of the fixed data wins when it is not empty; otherwise the one from info stays.
    // With no fixed data, the defaults of CardPrintTemplate hold for paper, orientation and head
    // columns.
    if (!fixed.isEmpty()) {
        if (!fixed.at(0, QStringLiteral("cTitle")).toString().isEmpty()) t.title = fixed.at(0, QStringLiteral("cTitle")).toString();
        t.paperCode = fixed.at(0, QStringLiteral("iPaper")).toInt();
        t.landscape = fixed.at(0, QStringLiteral("bLandscape")).toBool();
        t.headColumns = fixed.at(0, QStringLiteral("iHeadColumns")).toInt();
    }
    for (const CardTemplateItem& i : store.items(id)) {
        if (!i.visible) continue;
        // Section 1 is the table of lines and section 2 the tail; every other number lands in the
        // head.
        if (i.section == 1) {
            const QString type = i.type.trimmed().toUpper();
            const bool numeric = type == QLatin1String("M") || type == QLatin1String("N");
            t.body.append({i.fieldName, i.shownCaption(), i.width > 0 ? i.width : 250, numeric ? 1 : 0});
        } else {
            // Head and tail captions get a full-width colon because the value is printed after
            // them; column captions do not.
            CardPrintField f{i.fieldName, i.shownCaption() + QStringLiteral("：")};
            (i.section == 2 ? t.tail : t.head).append(f);
        }
    }
    return t;
}

// Works in two passes: first it formats each value the reader returned, then it keeps only the
// fields the template names, under the template's spelling. Nothing comes back when the card has
// no reader or the reader finds no document.
std::optional<CardPrintData> CardPrintStore::cardData(const QString& cardNum, const QString& key)
{
    const auto reader = m_readers.constFind(cardNum.trimmed().toUpper());
    if (reader == m_readers.constEnd()) return std::nullopt;
    const std::optional<CardValues> values = (*reader)(conn(), cardNum, key);
    if (!values) return std::nullopt;
    QHash<QString, CardTemplateItem> items;
    // The digit in front keeps a line field apart from a head field of the same name: "1iamount"
    // and "0iamount". Tail items share 0 with the head, because readers put both into head.
    if (const int id = printTemplateId(cardNum))
        for (const CardTemplateItem& i : templatesOfOperator().items(id))
            items.insert(QString::number(i.section == 1 ? 1 : 0) + i.fieldName.toLower(), i);
    const auto text = [&items](int section, const QString& field, const QString& value) {
        const auto it = items.constFind(QString::number(section) + field);
        return it == items.constEnd() ? value : printed(it.value(), value);
    };
    CardPrintData d;
    for (auto it = values->head.constBegin(); it != values->head.constEnd(); ++it)
        d.head.insert(it.key(), text(0, it.key(), it.value()));
    for (const auto& line : values->body) {
        QHash<QString, QString> row;
        for (auto it = line.constBegin(); it != line.constEnd(); ++it) row.insert(it.key(), text(1, it.key(), it.value()));
        d.body << row;
    }
    // The print template names its fields as the cards do; the values are
    // found by the same keys in any case.
    CardPrintData keyed;
    if (const std::optional<CardPrintTemplate> t = printTemplate(cardNum)) {
        const auto put = [](QHash<QString, QString>& to, const QHash<QString, QString>& from, const QString& field) {
            // A template field "iAmount" takes the value under "iamount" and is stored as
            // "iAmount"; a field the reader did not supply gets an empty text.
            to.insert(field, from.value(field.toLower()));
        };
        for (const CardPrintField& f : t->head) put(keyed.head, d.head, f.key);
        for (const CardPrintField& f : t->tail) put(keyed.head, d.head, f.key);
        for (const auto& line : d.body) {
            QHash<QString, QString> row;
            for (const CardPrintColumn& c : t->body) put(row, line, c.key);
            keyed.body << row;
        }
        return keyed;
    }
    // Without a template, all values go out unformatted under the reader's lower-case keys.
    return d;
}

bool CardPrintStore::designTemplate(const QString& cardNum)
{
    (void)cardNum;
    return false;
}

}  // namespace arap
