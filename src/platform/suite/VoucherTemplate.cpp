/*
 * Keeps the two rule colours of an account set and the fixed page data of its print templates. The
 * colours are decimal text in AccInformation rows, and reading falls back to a default wherever a
 * row is unusable. The page data is a small XML text stored with the template: GetFixedData turns
 * it into a row, and SaveDeviceCapabilities parses the same text, changes parts of it and writes
 * it back.
 */
#include "platform/suite/VoucherTemplate.h"

#include "platform/db/Db.h"
#include "platform/suite/CardTemplates.h"

#include <QDomDocument>

namespace arap {

namespace {

const QString kRuleColor1 = QStringLiteral("iRuleColor1");
const QString kRuleColor2 = QStringLiteral("iRuleColor2");

quint32 storedColor(Db& conn, const QString& name, quint32 fallback)
{
    const QVariant v =
        conn.scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AA' AND cName = ?"), {name});
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    // A missing row, text that is no number and a value outside 0..0xFFFFFF all give the fallback.
    return ok && n >= 0 && n <= 0xFFFFFF ? quint32(n) : fallback;
}

void storeColor(Db& conn, const QString& name, const QString& caption, quint32 colour)
{
    // An existing row gets the new value only and keeps its caption. The mask holds the value to
    // the range storedColor accepts; 0x808080 is stored as "8421504".
    conn.exec(QStringLiteral("INSERT INTO AccInformation (cSysID, cID, cName, cCaption, cValue) VALUES ('AA', NULL, ?, ?, ?) "
                             "ON CONFLICT (cSysID, cName) DO UPDATE SET cValue = excluded.cValue"),
              {name, caption, QString::number(colour & 0xFFFFFF)});
}

// The fixed data of a print template: <fixed paper landscape headColumns><device/></fixed>.
QDomDocument fixedDocument(const QString& text)
{
    QDomDocument doc;
    // Blank, malformed or foreign text becomes an empty "fixed" element, so callers can rely on
    // the root and on their attribute defaults.
    if (text.trimmed().isEmpty() || !doc.setContent(text) || doc.documentElement().tagName() != QLatin1String("fixed")) {
        doc = QDomDocument();
        doc.appendChild(doc.createElement(QStringLiteral("fixed")));
    }
    return doc;
}

int intAttribute(const QDomElement& e, const QString& name, int fallback)
{
    bool ok = false;
    const int v = e.attribute(name).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

}  // namespace

void clsVoucherTemplate::GetRuleColor(Db& conn, quint32& ruleColor1, quint32& ruleColor2)
{
    ruleColor1 = storedColor(conn, kRuleColor1, kDefaultRuleColor1);
    ruleColor2 = storedColor(conn, kRuleColor2, kDefaultRuleColor2);
}

void clsVoucherTemplate::SetRuleColor(Db& conn, quint32 ruleColor1, quint32 ruleColor2)
{
    // One commit covers both rows, so the pair is not stored half changed.
    Transaction t(conn);
    storeColor(conn, kRuleColor1, QStringLiteral("单据表头线颜色"), ruleColor1);
    storeColor(conn, kRuleColor2, QStringLiteral("单据表体线颜色"), ruleColor2);
    t.commit();
}

RecordSet clsVoucherTemplate::GetTemplateData2(Db& conn, const QString& cardNum, int vtId)
{
    return CardTemplates(conn, QString(), true).cardTemplate(cardNum, vtId);
}

RecordSet clsVoucherTemplate::GetFixedData(Db& conn, int vtId)
{
    const QStringList fields{QStringLiteral("VT_ID"),     QStringLiteral("cTitle"),       QStringLiteral("iPaper"),
                             QStringLiteral("bLandscape"), QStringLiteral("iHeadColumns"), QStringLiteral("cDevice")};
    const std::optional<CardTemplateInfo> info = CardTemplates(conn, QString(), true).info(vtId);
    if (!info) return RecordSet(fields, {});
    const QDomDocument doc = fixedDocument(info->fixedData);
    const QDomElement fixed = doc.documentElement();
    const QDomElement device = fixed.firstChildElement(QStringLiteral("device"));
    QString deviceText;
    if (!device.isNull()) {
        QDomDocument d;
        // A DOM node belongs to its document, so a deep copy is imported to write the device
        // element out alone.
        d.appendChild(d.importNode(device, true));
        deviceText = d.toString(-1);
    }
    // Head columns are held to 1..6: a missing value gives 3, 0 gives 1 and 9 gives 6.
    return RecordSet(fields, {{vtId, info->title, intAttribute(fixed, QStringLiteral("paper"), 9),
                               intAttribute(fixed, QStringLiteral("landscape"), 0) != 0 ? 1 : 0,
                               qBound(1, intAttribute(fixed, QStringLiteral("headColumns"), 3), 6), deviceText}});
}

bool clsVoucherTemplate::SaveDeviceCapabilities(Db& conn, int vtId, const QString& capabilities)
{
    QDomDocument caps;
    if (!caps.setContent(capabilities) || caps.documentElement().tagName() != QLatin1String("device")) return false;
    CardTemplates store(conn, QString(), true);
    const std::optional<CardTemplateInfo> info = store.info(vtId);
    if (!info) return false;
    // Starting from the stored document keeps what the printer does not report, such as
    // headColumns.
    QDomDocument doc = fixedDocument(info->fixedData);
    QDomElement fixed = doc.documentElement();
    const QDomElement device = caps.documentElement();
    bool ok = false;
    const int paper = device.attribute(QStringLiteral("paper")).toInt(&ok);
    // A missing, non-numeric or non-positive paper code leaves the stored paper as it was.
    if (ok && paper > 0) fixed.setAttribute(QStringLiteral("paper"), paper);
    const QString landscape = device.attribute(QStringLiteral("landscape")).trimmed();
    if (!landscape.isEmpty()) fixed.setAttribute(QStringLiteral("landscape"), landscape == QLatin1String("1") ? 1 : 0);
    // The old element goes first, because GetFixedData reads the first device child and would
    // otherwise still find it.
    QDomElement old = fixed.firstChildElement(QStringLiteral("device"));
    if (!old.isNull()) fixed.removeChild(old);
    fixed.appendChild(doc.importNode(device, true));
    store.setFixedData(vtId, doc.toString(-1));
    return true;
}

}  // namespace arap
