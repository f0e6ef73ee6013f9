#pragma once
// The viewers the queries and voucher making open on one document or one
// general-ledger voucher. Each is made per request, given the login's
// session and the keys, and shows what it was asked for; none reports a
// failure to its caller (what went wrong it has shown itself), and none
// hands back a login to replace the session's.
#include "platform/session/Session.h"
#include "vouchers/VoucherDocuments.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace arap {

class ZzPub;

// One document in its card's browse state; a note on the read-only note
// card.
class DocumentViewer {
public:
    explicit DocumentViewer(Session session) : m_session(std::move(session)) {}
    void ShowData(const QString& typeCode, const QString& documentNo, const QString& systemId) const;

private:
    Session m_session;
};

// The list "单据" of the documents a processing's or a voucher's ledger rows
// name; a document code (or a note) opens its own card instead.
class DocumentListViewer {
public:
    explicit DocumentListViewer(Session session) : m_session(std::move(session)) {}
    void DjList2(const QString& systemId, const QString& typeCode, const QString& documentNo) const;
    void DjList(const QString& systemId, const QString& voucherId) const;

private:
    void showList(const QString& systemId, const std::function<QList<ViewedDocument>(const Session&)>& read) const;
    Session m_session;
};

// The general ledger's voucher window, to view one voucher: the caller
// sets zzLogin and zzSys, then StartUpPz. Other systems' vouchers are named
// by the source columns of their first line (caller = the system id, key1
// to key4 coutsysname, iPeriod, coutsign, coutno_id); the general
// ledger's own (caller "GL", book "CN") by posted flag, period, sign and
// number.
class GlVoucherViewer {
public:
    std::optional<Session> zzLogin;
    std::shared_ptr<ZzPub> zzSys;

    void StartUpPz(const QString& caller, const QString& authority, int mode, const QString& book, const QString& key1,
                   const QString& key2, const QString& key3, const QString& key4) const;
};

// Opens the card of one listed document: a note on the note card, read
// only ("frmPJadd"), any other document on the card its type opens.
void OpenViewedDocument(const QString& sysId, const QString& type, const QString& number);

}  // namespace arap
