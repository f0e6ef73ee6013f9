/*
 * Stores, lists, hands out and deletes the files attached to a document in arap_Attachment. Each
 * public call clears errText, parses the request into a card number and key, and stops there when
 * that fails. Its statements on the table bind both values, so a call reaches the attachments of
 * that one document. Adding and removing ask closedReason before they write; reading does not. An
 * Error raised by a statement comes back as text in errText instead of passing on.
 */
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/VouchAttach.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"

#include <QDateTime>

namespace arap {

namespace {

const QString kBadRequest = QStringLiteral("附件请求格式不正确。");
const QString kReadOnly = QStringLiteral("单据已审核，不能修改附件。");

// The name without any folder, as typed on either kind of system.
QString baseName(const QString& path)
{
    QString name = path.trimmed();
    // Whichever separator comes last decides: "C:\docs/a.pdf" gives "a.pdf". A path that ends in a
    // separator gives an empty name, which add refuses.
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) name = name.mid(cut + 1);
    // The first 200 characters are kept, so a longer name loses its end, extension included.
    return name.left(200);
}

}  // namespace

std::optional<AttachRequest> AttachRequest::parse(const QString& xml)
{
    QDomDocument holder;
    const QDomElement e = messageElement(xml, holder);
    if (e.isNull()) return std::nullopt;
    const RowValues v = RowValues::fromElement(e);
    AttachRequest r;
    r.cardNum = v.value(QStringLiteral("strcardnum")).trimmed();
    bool ok = false;
    r.keyId = v.value(QStringLiteral("ikeyid")).trimmed().toLongLong(&ok);
    // A failed conversion also yields 0, so `ok` and not the value tells a missing or non-numeric
    // key from a real 0.
    if (r.cardNum.isEmpty() || !ok) return std::nullopt;
    r.red = xmlFlag(v.value(QStringLiteral("bredflag")));
    r.closed = xmlFlag(v.value(QStringLiteral("bclosecard")));
    return r;
}

QString AttachRequest::toXml() const
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("z:row"));
    e.setAttribute(QStringLiteral("xmlns:z"), QStringLiteral("#RowsetSchema"));
    e.setAttribute(QStringLiteral("strcardnum"), cardNum);
    e.setAttribute(QStringLiteral("ikeyid"), QString::number(keyId));
    e.setAttribute(QStringLiteral("bredflag"), red ? QStringLiteral("1") : QStringLiteral("0"));
    e.setAttribute(QStringLiteral("bclosecard"), closed ? QStringLiteral("1") : QStringLiteral("0"));
    doc.appendChild(e);
    return doc.toString(-1).trimmed();
}

std::optional<AttachRequest> VouchAttach::request(const QString& xml, QString& errText) const
{
    const auto r = AttachRequest::parse(xml);
    if (!r) errText = kBadRequest;
    return r;
}

QString VouchAttach::closedReason(const AttachRequest& r) const
{
    // The caller's flag is enough to close the document. When it is unset, only the other-document
    // cards are looked up below; for other cards the request's word stands.
    if (r.closed) return kReadOnly;
    // The other-document cards: the document itself says whether it is audited.
    if (r.cardNum.endsWith(familyKind(DocFamily::OtherDocument).card.cardNum)) {
        // A document without a row gives an invalid value and a blank checker counts as not
        // audited; both leave the attachments open to change.
        const QVariant checker =
            m_db->scalar(QStringLiteral("SELECT cCheckMan FROM Ap_Vouch WHERE Auto_ID = ?"), {r.keyId});
        if (checker.isValid() && !checker.toString().trimmed().isEmpty()) return kReadOnly;
    }
    return QString();
}

bool VouchAttach::HasAttachments(const QString& xml, QString& errText, bool& flag)
{
    errText.clear();
    flag = false;
    const auto r = request(xml, errText);
    if (!r) return false;
    try {
        flag = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM arap_Attachment WHERE cardnum = ? AND iKeyID = ?"),
                            {r->cardNum, r->keyId})
                   .toInt()
               > 0;
        return true;
    } catch (const Error& e) {
        errText = e.description();
        return false;
    }
}

// An empty list means that there are no attachments only while errText is empty too.
QList<Attachment> VouchAttach::list(const QString& xml, QString& errText)
{
    errText.clear();
    QList<Attachment> out;
    const auto r = request(xml, errText);
    if (!r) return out;
    try {
        // The size is worked out in the statement, so listing does not fetch the contents; a null
        // content counts as 0.
        const RecordSet rs = m_db->query(
            QStringLiteral("SELECT ID, cFileName, dAdded, COALESCE(length(bContent), 0) AS iSize FROM arap_Attachment WHERE cardnum = ? AND iKeyID = ? "
                           "ORDER BY ID"),
            {r->cardNum, r->keyId});
        for (int i = 0; i < rs.recordCount(); ++i)
            out << Attachment{rs.at(i, QStringLiteral("ID")).toInt64(), rs.at(i, QStringLiteral("cFileName")).toString(),
                              rs.at(i, QStringLiteral("iSize")).toInt64(),
                              rs.at(i, QStringLiteral("dAdded")).toString()};
    } catch (const Error& e) {
        errText = e.description();
    }
    return out;
}

bool VouchAttach::add(const QString& xml, const QString& fileName, const QByteArray& content, QString& errText)
{
    errText.clear();
    const auto r = request(xml, errText);
    if (!r) return false;
    const QString name = baseName(fileName);
    if (name.isEmpty()) {
        errText = QStringLiteral("附件文件名不能为空。");
        return false;
    }
    // The limit itself still passes: 20971520 bytes are taken, one more is refused.
    if (content.size() > kMaxAttachmentBytes) {
        errText = QStringLiteral("附件不能超过20MB。");
        return false;
    }
    try {
        // closedReason queries the database, so it is called inside the try; an empty text means
        // the document may be changed.
        errText = closedReason(*r);
        if (!errText.isEmpty()) return false;
        m_db->exec(QStringLiteral("INSERT INTO arap_Attachment (cardnum, iKeyID, cFileName, bContent, dAdded) VALUES (?, ?, ?, ?, ?)"),
                   {r->cardNum, r->keyId, name, QVariant(content), QDateTime::currentDateTime()});
        return true;
    } catch (const Error& e) {
        errText = e.description();
        return false;
    }
}

bool VouchAttach::remove(const QString& xml, qint64 id, QString& errText)
{
    errText.clear();
    const auto r = request(xml, errText);
    if (!r) return false;
    try {
        errText = closedReason(*r);
        if (!errText.isEmpty()) return false;
        // Card number and key stand beside the id, so an id that belongs to another document
        // deletes nothing and is answered like one already gone.
        const int n = m_db->exec(QStringLiteral("DELETE FROM arap_Attachment WHERE ID = ? AND cardnum = ? AND iKeyID = ?"),
                                 {id, r->cardNum, r->keyId});
        if (n != 1) errText = QStringLiteral("附件已不存在。");
        return n == 1;
    } catch (const Error& e) {
        errText = e.description();
        return false;
    }
}

std::optional<QByteArray> VouchAttach::content(const QString& xml, qint64 id, QString& errText)
{
    errText.clear();
    const auto r = request(xml, errText);
    if (!r) return std::nullopt;
    try {
        const RecordSet rs = m_db->query(
            QStringLiteral("SELECT bContent FROM arap_Attachment WHERE ID = ? AND cardnum = ? AND iKeyID = ?"),
            {id, r->cardNum, r->keyId});
        // A missing row gives nullopt with a reason, while a stored file of no bytes gives an
        // empty array; callers must test the optional and not the array's size.
        if (rs.isEmpty()) {
            errText = QStringLiteral("附件已不存在。");
            return std::nullopt;
        }
        return rs[QStringLiteral("bContent")].value().toByteArray();
    } catch (const Error& e) {
        errText = e.description();
        return std::nullopt;
    }
}

}  // namespace arap
