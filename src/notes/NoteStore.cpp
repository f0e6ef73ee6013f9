/*
 * Adds, changes and deletes notes together with the receipt or payment bill that belongs to each.
 * SaveNote checks the entry, then in one runWrite checks the stored note and its number, saves the
 * bill through CloseBillBO and writes the note row with the new bill's key in iCloseID. A modify
 * replaces the bill instead of editing it. Zorvts is the note's version: an update raises it by
 * one, and updates and deletes name the version they read, so a row changed in between is not
 * overwritten. DeleteNote removes the note first and its bill second.
 */
#include "notes/NoteStore.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/RecordSet.h"
#include "platform/db/RowsetXml.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/WriteRunner.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/note/ApNoteBO.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "platform/text/FieldRules.h"

#include <QDomDocument>
#include <QStringList>
#include <cmath>

namespace arap {

namespace {

const QString kNoteGone = QStringLiteral("单据不存在！");

QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }
QString amountText(Money m) { return m.toString(2); }
SqlValue textOrNull(const QString& t) { return t.trimmed().isEmpty() ? SqlValue(kNull) : SqlValue(t.trimmed()); }

// An endorser entered on the payables side is ignored. The partner, the amount and the stored
// endorser columns all go by this one test, so they cannot disagree.
bool hasEndorser(const Session& s, const NoteEntry& e) { return !s.isAp() && !e.endorserCode.trimmed().isEmpty(); }
// What the bill and the balance carry: the endorsed amount when endorsed.
Money billAmount(const Session& s, const NoteEntry& e) { return hasEndorser(s, e) ? e.endorseAmount : e.face; }
// The payables side uses the sign date both for the bill and for the note's dReceiptDate column.
QDate billDate(const Session& s, const NoteEntry& e) { return s.isAp() ? e.signDate : e.receiptDate; }

// XML names are case-sensitive: without the removal, an old iamount would stay beside the new
// iAmount with its former value.
void setAttr(QDomElement& e, const QString& name, const QString& value)
{
    // The rowset's attribute of that name, whatever its case.
    const QDomNamedNodeMap attrs = e.attributes();
    for (int i = 0; i < attrs.count(); ++i)
        if (attrs.item(i).nodeName().compare(name, Qt::CaseInsensitive) == 0 && attrs.item(i).nodeName() != name)
            e.removeAttribute(attrs.item(i).nodeName());
    e.setAttribute(name, value);
}

// A missing attribute gives an empty string, which saveBill turns into key 0 and treats as a
// failed save.
QString attrOf(const QDomElement& e, const QString& name)
{
    const QDomNamedNodeMap attrs = e.attributes();
    for (int i = 0; i < attrs.count(); ++i)
        if (attrs.item(i).nodeName().compare(name, Qt::CaseInsensitive) == 0) return attrs.item(i).nodeValue();
    return QString();
}

// The note's bill through the service, inside the open transaction: the
// old bill deleted as the note's first on a modify. The new bill's key.
DocAnswer saveBill(const Session& s, const NoteEntry& e, const QString& account, qint64 oldBill, qint64& newBill)
{
    CloseBillBO bo;
    bo.init(s);
    const QString billType = s.isAp() ? QStringLiteral("49") : QStringLiteral("48");
    QDomDocument head;
    QDomDocument body;
    QString err;
    // Loading with key 0 yields a blank bill of this kind, which serves as the template for the
    // new one. A failure here is an answer for the user and not a fault.
    if (!bo.GetVouchData(billLoadCondition(0, QString(), billType, 0, false), head, body, 0, err)) return DocAnswer::refused(err);
    QList<QDomElement> heads = RowsetRows(head);
    // A template without a header row is a fault and not a user's mistake, so it is thrown;
    // SaveNote catches it and sets fault.
    if (heads.isEmpty()) throw Error(kLedgerError, QStringLiteral("SaveNote"), QStringLiteral("空白单据没有表头行。"));
    const QString partner = hasEndorser(s, e) ? e.endorserCode.trimmed() : e.unitCode.trimmed();
    const QString amount = amountText(billAmount(s, e));
    const QDate date = billDate(s, e);
    // A QDomElement refers to the node inside its document, so what is set through h arrives in
    // head, which SaveVouch receives.
    QDomElement h = heads.first();
    setAttr(h, QStringLiteral("dVouchDate"), dateText(date));
    // The period follows the bill's date, not the login date.
    setAttr(h, QStringLiteral("iPeriod"), QString::number(s.calendar.periodOf(date)));
    setAttr(h, QStringLiteral("cDwCode"), partner);
    setAttr(h, QStringLiteral("cRPMan"), partner);
    setAttr(h, QStringLiteral("cSSCode"), e.ssCode);
    setAttr(h, QStringLiteral("cCoVouchType"), e.cVouchType);
    setAttr(h, QStringLiteral("cCoVouchID"), e.cVouchID);
    setAttr(h, QStringLiteral("cNoteNo"), e.cVouchID);
    // All four amounts start out equal, and the bill's currency is the local one. A face of 1200.5
    // without an endorser is written as 1200.50.
    for (const char* a : {"iAmount", "iRAmount", "iAmount_f", "iRAmount_f"}) setAttr(h, QLatin1String(a), amount);
    setAttr(h, QStringLiteral("cexch_name"), s.localCurrency);
    // Blank department, person and account are skipped, so whatever the template holds for them
    // stays.
    if (!e.deptCode.trimmed().isEmpty()) setAttr(h, QStringLiteral("cDeptCode"), e.deptCode.trimmed());
    if (!e.personCode.trimmed().isEmpty()) setAttr(h, QStringLiteral("cPerson"), e.personCode.trimmed());
    setAttr(h, QStringLiteral("cOperator"), s.operatorName);
    setAttr(h, QStringLiteral("bStartFlag"), QStringLiteral("0"));
    if (!account.trimmed().isEmpty()) setAttr(h, QStringLiteral("cCode"), account.trimmed());
    setAttr(h, QStringLiteral("cVouchType"), billType);
    setAttr(h, QStringLiteral("cFlag"), s.sysId());
    setAttr(h, QStringLiteral("cSrcFlag"), QStringLiteral("C"));
    setAttr(h, QStringLiteral("bPrepay"), QStringLiteral("0"));
    setAttr(h, QStringLiteral("cDigest"), e.digest.trimmed());
    // A bill is open through its lines: the template's line takes the
    // note's partner and amount.
    QList<QDomElement> lines = RowsetRows(body);
    // A template without lines is saved as it came; only the first line is filled in.
    if (!lines.isEmpty()) {
        QDomElement l = lines.first();
        setAttr(l, QStringLiteral("cCusVen"), partner);
        setAttr(l, QStringLiteral("iAmt"), amount);
        setAttr(l, QStringLiteral("iAmt_f"), amount);
        if (!e.deptCode.trimmed().isEmpty()) setAttr(l, QStringLiteral("cDepCode"), e.deptCode.trimmed());
        if (!e.personCode.trimmed().isEmpty()) setAttr(l, QStringLiteral("cPersonCode"), e.personCode.trimmed());
        if (!account.trimmed().isEmpty()) setAttr(l, QStringLiteral("cKm"), account.trimmed());
    }
    // On an add oldBill is 0 and nothing is deleted. On a modify the bill gets a new key each
    // time, which noteColumns then writes to iCloseID.
    if (oldBill != 0 && !bo.DeleteVouch(billDeleteCondition(QString::number(oldBill), true), err)) return DocAnswer::refused(err);
    if (!bo.SaveVouch(head, body, err, true)) return DocAnswer::refused(err);
    // The rows are read again after the save, because the new bill's key is expected in the header
    // that SaveVouch has worked on.
    heads = RowsetRows(head);
    newBill = heads.isEmpty() ? 0 : attrOf(heads.first(), QStringLiteral("iID")).toLongLong();
    // Stops here so that no note is written pointing to bill 0.
    if (newBill == 0) throw Error(kLedgerError, QStringLiteral("SaveNote"), QStringLiteral("结算单未能保存。"));
    return DocAnswer::done();
}

// The columns both an add and a modify write.
ColumnValues noteColumns(const Session& s, const NoteEntry& e, qint64 bill)
{
    const bool endorsed = hasEndorser(s, e);
    // cLink joins side, kind and number: AR, 50 and 123 give AR50123. Rows of Ap_Note_Sub refer to
    // the note by this key; a modify may still change it because SaveNote refuses notes that have
    // such rows. Without an endorser, cEndorser becomes NULL and iEndorAmount zero, which clears
    // what an earlier version of the note held.
    ColumnValues values{
        {QStringLiteral("cVouchType"), e.cVouchType},
        {QStringLiteral("cLink"), s.sysId() + e.cVouchType + e.cVouchID},
        {QStringLiteral("cVouchID"), e.cVouchID},
        {QStringLiteral("cDwCode"), e.unitCode.trimmed()},
        {QStringLiteral("cBank"), textOrNull(e.bank)},
        {QStringLiteral("cEndorser"), endorsed ? SqlValue(e.endorserCode.trimmed()) : SqlValue(kNull)},
        {QStringLiteral("iEndorAmount"), endorsed ? e.endorseAmount : Money()},
        {QStringLiteral("iRAmount"), billAmount(s, e)},
        {QStringLiteral("iAmount"), e.face},
        // An add writes the rate only when one was typed; a modify clears it to 0.
        {QStringLiteral("iRate"), e.rate ? SqlValue(*e.rate) : e.modify ? SqlValue(0.0) : SqlValue(kNull)},
        {QStringLiteral("dSignDate"), e.signDate},
        {QStringLiteral("dExpireDate"), e.expireDate},
        {QStringLiteral("dReceiptDate"), billDate(s, e)},
        {QStringLiteral("cDeptCode"), textOrNull(e.deptCode)},
        {QStringLiteral("cPerson"), textOrNull(e.personCode)},
        {QStringLiteral("iCloseID"), bill},
        {QStringLiteral("cDigest"), e.modify ? SqlValue(e.digest.trimmed()) : textOrNull(e.digest)},
    };
    // The note account, both on an add and a modify; none keeps the stored one.
    if (!e.account.trimmed().isEmpty()) values.push_back({QStringLiteral("cCode"), e.account.trimmed()});
    return values;
}

// The result tells unreadable text from a real 0. This matters because a new note starts at
// version 0, and a failed conversion also leaves 0 in value.
bool numberKnown(const QString& text, qint64& value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

// Reads the stored version back after the write: 0 after an add, and 4 after a modify that found
// 3.
QString versionOf(const Session& s, qint64 autoId)
{
    return s.db->scalar(QStringLiteral("SELECT Zorvts FROM Ap_Note WHERE Auto_ID = ?"), {autoId}).toString();
}

// 30 bytes: the accepting bank's column.
constexpr int kBankBytes = 30;

}  // namespace

// Returns the message of the first check that fails, or an empty text when the entry passes. It
// needs no session and no database, so these rules can be tested before a write begins.
QString NoteEntryRefusal(const NoteEntry& e)
{
    const auto money = [](const QString& caption, Money m) -> QString {
        if (QString why = amountRefusal(caption, m); !why.isEmpty()) return why;
        // Two decimals correspond to multiples of 100 units, so a unit is a ten-thousandth: 12.34
        // is 123400 units and passes, 12.345 is 123450 units and is refused.
        if (m.units() % 100 != 0) return QStringLiteral("%1最多两位小数！").arg(caption);
        return QString();
    };
    if (QString why = money(QStringLiteral("票据面值"), e.face); !why.isEmpty()) return why;
    // Checked even when there is no endorser, although noteColumns then stores zero instead of
    // this amount.
    if (QString why = money(QStringLiteral("背书金额"), e.endorseAmount); !why.isEmpty()) return why;
    // The finite test is needed for NaN, which compares false with both limits and would otherwise
    // pass.
    if (e.rate && (!std::isfinite(*e.rate) || *e.rate < 0 || *e.rate > kLargestRate))
        return QStringLiteral("票面利率必须是0到1000000之间的数。");
    if (!e.signDate.isValid()) return QStringLiteral("签发日期非法");
    if (!e.expireDate.isValid()) return QStringLiteral("到期日非法");
    if (QString why = textRefusal(QStringLiteral("承兑银行"), e.bank, kBankBytes); !why.isEmpty()) return why;
    return controlCharRefusal(QStringLiteral("承兑银行"), e.bank);
}

// A refusal leaves ok false with its reason in text; a thrown Error sets fault as well, so a
// caller can tell a rule from a failure.
NoteSaveAnswer SaveNote(const Session& s, const NoteEntry& e)
{
    NoteSaveAnswer out;
    if (const QString why = NoteEntryRefusal(e); !why.isEmpty()) {
        out.text = why;
        return out;
    }
    try {
        // The lambda fills out by reference while it runs, so a later failure can leave keys in
        // it; they are cleared after the catch.
        const DocAnswer a = runWrite(s, [&] {
            qint64 oldBill = 0;
            qint64 version = 0;
            // Used as entered on an add. A modify replaces it for the bill only, while noteColumns
            // still writes a newly entered account to the note.
            QString account = e.account;
            if (e.modify) {
                const RecordSet note = s.db->query(
                    QStringLiteral("SELECT Auto_ID, iCloseID, bStartFlag, cLink, cCode, Zorvts FROM Ap_Note WHERE Auto_ID = ? AND cFlag = ?"),
                    {e.autoId, s.sysId()});
                if (note.isEmpty()) return DocAnswer::refused(kNoteGone);
                // This version is also the condition of the UPDATE below, which catches a change
                // made between this read and the write.
                version = note[QStringLiteral("Zorvts")].toInt64();
                // A blank versionText skips the comparison on a modify, while text that is no
                // number is refused.
                qint64 shown = 0;
                // A note processed, signed as opening or changed since the
                // window opened is not rewritten.
                if (note[QStringLiteral("bStartFlag")].toBool()
                    || (!e.versionText.trimmed().isEmpty() && (!numberKnown(e.versionText, shown) || shown != version))
                    || s.db->scalar(QStringLiteral("SELECT 1 FROM Ap_Note_Sub WHERE cLink = ?"), {note[QStringLiteral("cLink")].toString()})
                           .isValid())
                    return DocAnswer::refused(kNoteChanged);
                oldBill = note[QStringLiteral("iCloseID")].toInt64();
                // The new bill keeps the note's stored account.
                account = note[QStringLiteral("cCode")].toString();
            }
            // Runs before saveBill, so a duplicate number is refused without touching a bill. A
            // modify passes its own key to keep the note from colliding with itself.
            if (NoteNumberTaken(s, e.cVouchType, e.cVouchID, e.modify ? e.autoId : 0)) return DocAnswer::refused(kDuplicateNoteNumber);
            qint64 bill = 0;
            // The bill comes first because the note row needs its key.
            if (const DocAnswer b = saveBill(s, e, account, oldBill, bill); !b.ok) return b;
            ColumnValues values = noteColumns(s, e, bill);
            // These four columns are written only on an add, so a modify keeps the side, the
            // opening flag and the first operator.
            if (!e.modify) {
                values.push_back({QStringLiteral("cFlag"), s.sysId()});
                values.push_back({QStringLiteral("bStartFlag"), 0});
                values.push_back({QStringLiteral("cOperator"), s.operatorName});
                values.push_back({QStringLiteral("Zorvts"), 0});
                QStringList names, marks;
                SqlParams params;
                // Names, marks and values are collected in one pass, which keeps the nth mark
                // matched to the nth value.
                for (const auto& [name, value] : values) {
                    names << name;
                    marks << QStringLiteral("?");
                    params.push_back(value);
                }
                const QVariant id = docWriteScalar(
                    s, QStringLiteral("INSERT INTO Ap_Note (%1) VALUES (%2) ON CONFLICT DO NOTHING RETURNING Auto_ID")
                           .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    params);
                // A conflict inserts nothing and returns no row. A number taken by another session
                // since the check above therefore ends in the same refusal and not in a database
                // error.
                if (!id.isValid() || id.isNull()) return DocAnswer::refused(kDuplicateNoteNumber);
                out.autoId = id.toLongLong();
            } else {
                QStringList sets;
                SqlParams params;
                for (const auto& [name, value] : values) {
                    sets << name + QStringLiteral(" = ?");
                    params.push_back(value);
                }
                // The key and the version come after the column values, because their placeholders
                // stand in the WHERE part behind the SET list.
                params.push_back(e.autoId);
                params.push_back(version);
                // When version 3 was read, the row moves to 4. If another write has raised it
                // already, no row matches, the count is 0 and the change is refused.
                if (docWrite(s, QStringLiteral("UPDATE Ap_Note SET %1, Zorvts = Zorvts + 1 WHERE Auto_ID = ? AND Zorvts = ?")
                                    .arg(sets.join(QStringLiteral(", "))),
                             params)
                    != 1)
                    return DocAnswer::refused(kNoteChanged);
                out.autoId = e.autoId;
            }
            out.closeId = bill;
            out.version = versionOf(s, out.autoId);
            return DocAnswer::done();
        });
        out.ok = a.ok;
        out.text = a.reason;
    } catch (const Error& err) {
        out.ok = false;
        out.fault = true;
        out.text = err.description();
    }
    // A failed save reports no keys and no version, even when the lambda had set some before it
    // failed.
    if (!out.ok) {
        out.autoId = 0;
        out.closeId = 0;
        out.version.clear();
    }
    return out;
}

// The version is mandatory here: blank or unreadable text is refused, whereas SaveNote accepts a
// blank one.
NoteDeleteAnswer DeleteNote(const Session& s, qint64 autoId, const QString& versionText)
{
    NoteDeleteAnswer out;
    const bool done = answerText(
        [&] {
            return runWrite(s, [&] {
                const RecordSet note = s.db->query(
                    QStringLiteral("SELECT cLink, iCloseID, bStartFlag, Zorvts FROM Ap_Note WHERE Auto_ID = ? AND cFlag = ?"),
                    {autoId, s.sysId()});
                if (note.isEmpty()) return DocAnswer::refused(kNoteGone);
                qint64 shown = 0;
                const qint64 version = note[QStringLiteral("Zorvts")].toInt64();
                if (note[QStringLiteral("bStartFlag")].toBool() || !numberKnown(versionText, shown) || shown != version
                    || s.db->scalar(QStringLiteral("SELECT 1 FROM Ap_Note_Sub WHERE cLink = ?"), {note[QStringLiteral("cLink")].toString()})
                           .isValid())
                    return DocAnswer::refused(kNoteChanged);
                // Naming the version again means that a row changed or removed since the read
                // above is not deleted, and the bill is then left alone.
                if (docWrite(s, QStringLiteral("DELETE FROM Ap_Note WHERE Auto_ID = ? AND Zorvts = ?"), {autoId, version}) != 1)
                    return DocAnswer::refused(kNoteGone);
                CloseBillBO bo;
                bo.init(s);
                QString err;
                // The key comes from the row read before the delete, since the note itself is no
                // longer there to ask.
                if (!bo.DeleteVouch(billDeleteCondition(QString::number(note[QStringLiteral("iCloseID")].toInt64()), true), err))
                    return DocAnswer::refused(err);
                return DocAnswer::done();
            });
        },
        out.text);
    out.ok = done;
    return out;
}

// The kind picks the row of Ap_InputCode and the side picks the column. A missing row or a NULL
// gives an empty account.
QString NoteAccount(const Session& s, const QString& cVouchType)
{
    const QString num = cVouchType == kNoteBank ? QStringLiteral("06") : QStringLiteral("07");
    const QVariant v = s.db->scalar(s.isAp() ? QStringLiteral("SELECT cApCode FROM Ap_InputCode WHERE cNum = ?")
                                             : QStringLiteral("SELECT cArCode FROM Ap_InputCode WHERE cNum = ?"),
                                    {num});
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Returns a date in every case. A blank code, or a partner without a valid end date, gives
// 9999-12-31, so a caller comparing dates needs no special case for open partners.
QDate GetDwEndDate(const Session& s, const QString& code, const QString& side)
{
    static const QDate kOpen(9999, 12, 31);
    if (code.trimmed().isEmpty()) return kOpen;
    // A blank side means the session's own. Any side other than AR is looked up in Vendor.
    const QString which = side.trimmed().isEmpty() ? s.sysId() : side.trimmed();
    const RecordSet rs = s.db->query(which == QLatin1String("AR")
                                         ? QStringLiteral("SELECT dEndDate FROM Customer WHERE cCusCode = ?")
                                         : QStringLiteral("SELECT dEndDate FROM Vendor WHERE cVenCode = ?"),
                                     {code.trimmed()});
    // An unknown code gets a date far in the past, so in a comparison it looks long ended, unlike
    // a known partner without an end date.
    if (rs.isEmpty()) return QDate(1899, 12, 30);
    const QDate end = rs[QStringLiteral("dEndDate")].toDate();
    return end.isValid() ? end : kOpen;
}

bool NoteNumberTaken(const Session& s, const QString& cVouchType, const QString& number, qint64 exceptAutoId)
{
    // Only the first note found counts, as the window compares it.
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT Auto_ID FROM Ap_Note WHERE cVouchID = ? AND cFlag = ? AND cVouchType = ? ORDER BY Auto_ID"),
        {number, s.sysId(), cVouchType});
    if (rs.isEmpty()) return false;
    // An add passes 0, so a note found under the number counts as taken. If the first note found
    // is 15, a modify of 15 passes and a modify of 16 is refused.
    return rs[QStringLiteral("Auto_ID")].toInt64() != exceptAutoId;
}

}  // namespace arap
