#pragma once
// The attachment service: files kept with a document in the account
// database (arap_Attachment), keyed by the card number and the document's
// numeric id. A request is one "z:row" element with strcardnum, ikeyid,
// bredflag and, from the attachment window, bclosecard (1: the document is
// audited and its attachments are read only).
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace arap {

class Db;

struct AttachRequest {
    QString cardNum;
    qint64 keyId = 0;
    bool red = false;
    bool closed = false;

    // Null when the text is no request.
    static std::optional<AttachRequest> parse(const QString& xml);
    QString toXml() const;
};

struct Attachment {
    qint64 id = 0;
    QString fileName;
    qint64 size = 0;
    QString added;  // "yyyy-MM-dd HH:mm:ss"
};

inline constexpr qint64 kMaxAttachmentBytes = 20 * 1024 * 1024;

class VouchAttach {
public:
    explicit VouchAttach(std::shared_ptr<Db> db) : m_db(std::move(db)) {}

    // Whether the document has attachments; false with the reason when the
    // request is not understood.
    bool HasAttachments(const QString& request, QString& errText, bool& flag);
    QList<Attachment> list(const QString& request, QString& errText);
    // Adds a file under its own name (any folder part is dropped); refused
    // for a closed or audited document and for files over 20 MB.
    bool add(const QString& request, const QString& fileName, const QByteArray& content, QString& errText);
    bool remove(const QString& request, qint64 id, QString& errText);
    std::optional<QByteArray> content(const QString& request, qint64 id, QString& errText);

private:
    std::optional<AttachRequest> request(const QString& xml, QString& errText) const;
    QString closedReason(const AttachRequest& r) const;

    std::shared_ptr<Db> m_db;
};

}  // namespace arap
