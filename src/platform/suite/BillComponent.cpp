/*
 * Builds the one-element XML text that tells a card how a document type is numbered. InitBill
 * begins with fixed defaults, overlays the stored rule of the type if there is one, and keeps the
 * text for GetBillFormat, so it has to run first. A failed read still leaves a text behind.
 */
#include "platform/suite/BillComponent.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

#include <QDomDocument>

namespace arap {

namespace {

QString flag(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

// Only a type that reads as a number can leave the fallback: "01" becomes 1 and gives cPBVCode,
// "07" becomes 7, lies in no range and gives cVouchID, and "RR" does not convert at all.
QString clsBillComponent::NumberField(const QString& vouchType)
{
    const QString t = vouchType.trimmed();
    bool numeric = false;
    const int n = t.toInt(&numeric);
    if (numeric && n >= 26 && n <= 29) return QStringLiteral("cSBVCode");
    if (numeric && ((n >= 1 && n <= 6) || (n >= 11 && n <= 13))) return QStringLiteral("cPBVCode");
    return QStringLiteral("cVouchID");
}

bool clsBillComponent::InitBill(Db& conn, const QString& vouchType)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("单据编号"));
    e.setAttribute(QStringLiteral("单据类型"), vouchType.trimmed());
    e.setAttribute(QStringLiteral("编号字段"), NumberField(vouchType));
    e.setAttribute(QStringLiteral("允许手工修改"), flag(false));
    e.setAttribute(QStringLiteral("重号自动重取"), flag(false));
    doc.appendChild(e);
    bool ok = true;
    try {
        // The rules belong to the document services; a type without one
        // numbers automatically.
        if (conn.tableExists(QStringLiteral("arap_NumberRule"))) {
            const RecordSet rs = conn.query(
                QStringLiteral("SELECT bManual, bRetake, cPrefix, iSerialLen FROM arap_NumberRule WHERE CardNumber = ?"),
                {vouchType.trimmed()});
            if (!rs.isEmpty()) {
                // setAttribute replaces the default of the same name, and e still refers to the
                // element already inside doc, so the change reaches the text.
                e.setAttribute(QStringLiteral("允许手工修改"), flag(rs[QStringLiteral("bManual")].toBool()));
                e.setAttribute(QStringLiteral("重号自动重取"), flag(rs[QStringLiteral("bRetake")].toBool()));
                e.setAttribute(QStringLiteral("前缀"), rs[QStringLiteral("cPrefix")].toString());
                e.setAttribute(QStringLiteral("流水号长度"), rs[QStringLiteral("iSerialLen")].toInt());
            }
        }
    } catch (const Error&) {
        ok = false;
    }
    m_format = doc.toString(-1);
    return ok;
}

}  // namespace arap
