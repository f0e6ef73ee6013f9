/*
 * Keeps the opening notes of one side in Ap_Note (rows with bStartFlag = 1) and signs them into
 * the ledger as a period-0 row of Ap_Detail. The card's rowset is turned into RowValues, checked
 * against one column list, written, and read back so that the card shows the stored state. A note
 * moves between unsigned and signed: signing writes the ledger row, and the row has to be
 * cancelled again before the note can be changed or deleted. Writes run inside runWrite and carry
 * the version Zorvts in their WHERE clause, so a change by another session ends in a refusal. The
 * opening-card methods chain the same private steps (cancel, save or remove, sign) within a single
 * runWrite.
 */
#include "platform/docsvc/note/ApNoteBO.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/DocSql.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/RowColumns.h"
#include "platform/docsvc/WriteRunner.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/ledger/accounts/InputCodes.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Direction.h"
#include "platform/text/AmountText.h"

namespace arap {

namespace {

using K = ColumnKind;

// saveHead accepts just these two types. noteAccount treats whatever is not "50" as the second
// kind, so a further type has to be added in both places.
const QString kBankNote = QStringLiteral("50");
const QString kTradeNote = QStringLiteral("51");
const QString kUnknownType = QStringLiteral("票据类型不正确。");

// This one list drives the rowset fields, the reading of a stored row, the checks and the values
// written, so a column added here takes part in all of them. The service columns at the end get
// their values from saveHead and raiseVersion. The caption of cDwCode depends on the side because
// refusal texts name the field by it.
Columns makeColumns(Side side)
{
    const QString partner = side == Side::AP ? QStringLiteral("供应商") : QStringLiteral("客户");
    return {
        requiredColumn("cVouchType", K::Code, QStringLiteral("票据类型")),
        requiredColumn("cVouchID", K::Code, QStringLiteral("票据编号")),
        requiredColumn("cDwCode", K::Code, partner),
        plainColumn("cBank", K::Text),
        plainColumn("cEndorser", K::Code),
        plainColumn("iAmount", K::Amount),
        plainColumn("iRate", K::Real),
        plainColumn("dSignDate", K::Date),
        plainColumn("dExpireDate", K::Date),
        requiredColumn("dReceiptDate", K::Date, QStringLiteral("收到日期")),
        plainColumn("cDeptCode", K::Code),
        plainColumn("cPerson", K::Code),
        plainColumn("cDigest", K::Text),
        plainColumn("cCode", K::Code),
        plainColumn("cItem_Class", K::Code),
        plainColumn("cItemCode", K::Code),
        plainColumn("cItemName", K::Text),
        plainColumn("cexch_name", K::Code),
        plainColumn("iExchRate", K::Real),
        serviceColumn("cLink", K::Code),
        serviceColumn("cFlag", K::Code),
        serviceColumn("iRAmount", K::Amount),
        serviceColumn("cOperator", K::Text),
        serviceColumn("bStartFlag", K::Flag),
        serviceColumn("Zorvts", K::Int),
    };
}

// Built on first use and kept for the life of the process, so the references stay valid;
// fieldChange holds a pointer to a column inside the list.
const Columns& columns(Side side)
{
    static const Columns ar = makeColumns(Side::AR);
    static const Columns ap = makeColumns(Side::AP);
    return side == Side::AP ? ap : ar;
}

// In sign and cancelSign a parameter of the same name hides this helper.
QString text(const RecordSet& rs, const char* name) { return rs[QString::fromLatin1(name)].toString(); }

// The period-0 row of the note's sign, as the ledger's own rows are.
OwnPosting postingOf(const Session& s, const QString& type, const QString& number) { return OwnPosting{s.side, type, number}; }

// This is the only test for "signed": the note itself carries no such mark, it counts as signed
// while Ap_Detail holds a row with its cancel number. The three values compared here must stay the
// same as the cFlag, cProcStyle and cCancelNo that signNote writes, or a signed note would look
// unsigned and could be edited.
bool signedRowsExist(const Session& s, const QString& type, const QString& number)
{
    return s.db
        ->scalar(QStringLiteral("SELECT 1 FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ?"),
                 {sideText(s.side), type, postingOf(s, type, number).cancelNo()})
        .isValid();
}

// One row in Ap_Note_Sub is enough to bar saving, deleting and cancelling the sign.
bool processed(const Session& s, const QString& cLink)
{
    return s.db->scalar(QStringLiteral("SELECT 1 FROM Ap_Note_Sub WHERE cLink = ?"), {cLink}).isValid();
}

// The note account of the type: basic row "06" for bank, "07" for
// commercial acceptance notes.
QString noteAccount(const Session& s, const QString& type)
{
    const QString row = type == kBankNote ? QStringLiteral("06") : QStringLiteral("07");
    for (const InputCodeRow& r : ReadInputCodes(*s.db, s.side))
        if (r.cNum == row) return r.code.trimmed();
    // With no matching row the account is empty, just as with a blank code; signNote then posts
    // with a null cCode and does not refuse.
    return QString();
}

// Succeeds only while the row still has the version the caller read. If two sessions both read
// version 3, the first update makes it 4; the second finds no row with 3, changes nothing and gets
// false.
bool raiseVersion(const Session& s, const QString& cLink, qint64 version)
{
    return docWrite(s, QStringLiteral("UPDATE Ap_Note SET Zorvts = Zorvts + 1 WHERE cLink = ? AND Zorvts = ?"),
                    {cLink, version})
           == 1;
}

}  // namespace

ApNoteBO::ApNoteBO() = default;
ApNoteBO::~ApNoteBO() = default;

// The rowset carries more than the table: the four names at the end are looked up for display and
// are not columns of Ap_Note. readStored and fieldChange set them under the same keys, which must
// match this list.
QStringList ApNoteBO::headFields() const
{
    const PartnerColumns p = partnerColumns(m_s.isAp());
    QStringList fields;
    for (const Column& c : columns(m_s.side)) fields << c.name;
    fields << p.name << QStringLiteral("cEndorserName") << QStringLiteral("cDepName") << QStringLiteral("cPersonName");
    return fields;
}

// An empty head still goes out as one row without values, so the card receives a row in either
// case.
void ApNoteBO::writeHead(const RowValues& head, QDomDocument& doc) const
{
    fillRowset(doc, headFields(), head.items().isEmpty() ? QList<RowValues>{RowValues()} : QList<RowValues>{head});
}

// The side and the opening flag are part of the lookup. A link of the other side, or of a note
// that is not an opening note, therefore comes back empty, which the write methods treat as a
// missing note.
RecordSet ApNoteBO::stored(const QString& cLink) const
{
    return m_s.db->query(QStringLiteral("SELECT * FROM Ap_Note WHERE cLink = ? AND cFlag = ? AND bStartFlag = 1"),
                         {cLink, m_s.sysId()});
}

RecordSet ApNoteBO::storedByNumber(const QString& type, const QString& number) const
{
    return m_s.db->query(
        QStringLiteral("SELECT * FROM Ap_Note WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ? AND bStartFlag = 1"),
        {m_s.sysId(), type, number});
}

// The names come from subqueries and not from joins, so a note whose partner, endorser, department
// or person is absent from its archive is still returned, only without that name. When the note is
// not found, head keeps what the caller passed in.
bool ApNoteBO::readStored(const QString& cLink, RowValues& head) const
{
    const PartnerColumns p = partnerColumns(m_s.isAp());
    const RecordSet rs = m_s.db->query(
        QStringLiteral("SELECT n.*, (SELECT w.%1 FROM %2 w WHERE w.%3 = n.cDwCode) AS partnerName, "
                       "(SELECT w.%1 FROM %2 w WHERE w.%3 = n.cEndorser) AS endorserName, "
                       "(SELECT d.cDepName FROM Department d WHERE d.cDepCode = n.cDeptCode) AS depName, "
                       "(SELECT s.cPersonName FROM Person s WHERE s.cPersonCode = n.cPerson) AS personName "
                       "FROM Ap_Note n WHERE n.cLink = ? AND n.cFlag = ? AND n.bStartFlag = 1")
            .arg(p.name, p.table, p.code),
        {cLink, m_s.sysId()});
    if (rs.isEmpty()) return false;
    head = RowValues();
    readColumns(head, rs, 0, columns(m_s.side));
    head.set(p.name, text(rs, "partnerName"));
    head.set(QStringLiteral("cEndorserName"), text(rs, "endorserName"));
    head.set(QStringLiteral("cDepName"), text(rs, "depName"));
    head.set(QStringLiteral("cPersonName"), text(rs, "personName"));
    return true;
}

// Finds the link of the note next to fromNumber within one type, or the first or last one when
// fromEdge is set; empty when there is none. Partner and department are selected along with the
// link because the read right is tested on them: with 001, 002 and 003, where 002 may not be read,
// stepping back from 003 gives 001.
QString ApNoteBO::neighbour(const QString& type, const QString& fromNumber, bool forward, bool fromEdge) const
{
    QString sql = QStringLiteral("SELECT cLink, cDwCode, cDeptCode FROM Ap_Note WHERE cFlag = ? AND cVouchType = ? "
                                 "AND bStartFlag = 1");
    SqlParams params{m_s.sysId(), type};
    // The comparison is strict, so the starting note never finds itself; load relies on this to
    // recognise the edges.
    if (!fromEdge) {
        sql += forward ? QStringLiteral(" AND cVouchID > ?") : QStringLiteral(" AND cVouchID < ?");
        params.push_back(fromNumber);
    }
    sql += forward ? QStringLiteral(" ORDER BY cVouchID ASC") : QStringLiteral(" ORDER BY cVouchID DESC");
    return firstReadable(m_s, sql, params, QStringLiteral("cLink"), [this](const QString& partner, const QString& dept) {
        return m_readable.mayRead(m_s, partner, dept);
    });
}

// ---------------------------------------------------------------- load

bool ApNoteBO::load(const QString& condition, QDomDocument& head, int& vtId, QString& errText)
{
    // The template id is the card's: a note keeps none of its own.
    (void)vtId;
    // keytype 0 asks for a blank new card. Otherwise location chooses the note: 1 the first, 4 the
    // last, 2 the one before the key, 3 the one after it, and another value the key itself.
    errText.clear();
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) {
        errText = kBadCondition;
        writeHead(RowValues(), head);
        return false;
    }
    const RowValues c = RowValues::fromElement(e);
    const QString type = c.value(QStringLiteral("cVouchType")).trimmed();
    const int keyType = c.value(QStringLiteral("keytype")).trimmed().toInt();
    const int location = c.value(QStringLiteral("location")).trimmed().toInt();
    try {
        if (keyType == 0) {
            RowValues h;
            h.set(QStringLiteral("cFlag"), m_s.sysId());
            h.set(QStringLiteral("cVouchType"), type);
            h.set(QStringLiteral("dReceiptDate"), m_s.loginDate.toString(QStringLiteral("yyyy-MM-dd")));
            h.set(QStringLiteral("cOperator"), m_s.operatorName);
            h.set(QStringLiteral("cexch_name"), m_s.localCurrency);
            h.set(QStringLiteral("iExchRate"), QStringLiteral("1"));
            h.set(QStringLiteral("bStartFlag"), flagText(true));
            writeHead(h, head);
            return true;
        }
        const QString key = c.value(QStringLiteral("cLink")).trimmed();
        // neighbour compares numbers while the card sends a link, so the prefix that saveHead put
        // in front is cut off. With sysId "AP", type "50" and key "AP50001" the number is "001"; a
        // key without the prefix is taken as a number as it stands.
        const QString prefix = m_s.sysId() + type;
        const QString keyNumber = key.startsWith(prefix) ? key.mid(prefix.size()) : key;
        QString target;
        switch (location) {
        case 1: target = neighbour(type, QString(), true, true); break;
        case 4: target = neighbour(type, QString(), false, true); break;
        case 2:
        case 3:
            target = neighbour(type, keyNumber, location == 3, false);
            // Past the last or first readable note the card stays where it is.
            if (target.isEmpty()) target = key;
            break;
        default: target = key; break;
        }
        RowValues h;
        bool found = !target.isEmpty() && readStored(target, h);
        // A note reached by its own key has not passed through neighbour, so the read right must
        // be tested here as well.
        if (found && !m_readable.mayRead(m_s, h.value(QStringLiteral("cDwCode")), h.value(QStringLiteral("cDeptCode")))) {
            errText = kNoReadRight;
            found = false;
        }
        if (!found) {
            m_atFirst = m_atLast = true;
            writeHead(RowValues(), head);
            // A note that is simply not found counts as success with an empty card; false is
            // returned only when the read right was refused.
            return errText.isEmpty();
        }
        const QString number = h.value(QStringLiteral("cVouchID"));
        // Both edges are worked out over readable notes, so a note followed only by unreadable
        // ones counts as the last.
        m_atFirst = neighbour(type, number, false, false).isEmpty();
        m_atLast = neighbour(type, number, true, false).isEmpty();
        writeHead(h, head);
        return true;
    } catch (const Error& ex) {
        errText = ex.description();
        writeHead(RowValues(), head);
        return false;
    }
}

// ---------------------------------------------------------------- field change

bool ApNoteBO::fieldChange(const QString& cell, QDomDocument& head, QString& errText)
{
    // Applies one edited cell to the card's head and stores nothing in the database. The rowset is
    // rewritten only at the end, so a refused value leaves it as it was.
    errText.clear();
    QDomDocument holder;
    const QDomElement e = messageElement(cell, holder);
    if (e.isNull()) {
        errText = kBadCondition;
        return false;
    }
    const RowValues c = RowValues::fromElement(e);
    const QString key = c.value(QStringLiteral("key"));
    const QString value = c.value(QStringLiteral("value"));
    const Column* column = findColumn(columns(m_s.side), key);
    // A missing location converts to 0 and so passes as the head. Looked-up names such as
    // cEndorserName are not in the column list and are refused here, as are columns that are not
    // editable.
    if (c.value(QStringLiteral("location")).trimmed().toInt() != 0 || !column || !column->editable) {
        errText = kBadCondition;
        return false;
    }
    RowValues h = rowsetValues(head).value(0);
    RowValues one;
    one.set(column->name, value);
    // The value is checked on its own against a list of one column, so other fields still unfilled
    // on the card cannot block the edit; required fields are tested in saveHead.
    if (const QString r = valueRefusal(one, Columns{*column}); !r.isEmpty()) {
        errText = r;
        return false;
    }
    const QString code = value.trimmed();
    Db& db = *m_s.db;
    try {
        const PartnerColumns p = partnerColumns(m_s.isAp());
        const Archive partners = m_s.isAp() ? Archive::Vendor : Archive::Customer;
        const QString name = column->name;
        if (name == QLatin1String("cDwCode") || name == QLatin1String("cEndorser")) {
            // An empty code skips the archive test so that the field can be cleared. The endorser
            // is looked up in the same archive as the partner, vendors on the payables side and
            // customers on the other.
            if (!code.isEmpty() && !archiveHas(db, partners, code)) {
                errText = (m_s.isAp() ? QStringLiteral("供应商[") : QStringLiteral("客户[")) + code + QStringLiteral("]不存在。");
                return false;
            }
            h.set(name == QLatin1String("cDwCode") ? p.name : QStringLiteral("cEndorserName"), archiveName(db, partners, code));
        } else if (name == QLatin1String("cDeptCode")) {
            if (!code.isEmpty() && !archiveHas(db, Archive::Department, code)) {
                errText = QStringLiteral("部门[") + code + QStringLiteral("]不存在。");
                return false;
            }
            h.set(QStringLiteral("cDepName"), archiveName(db, Archive::Department, code));
        } else if (name == QLatin1String("cPerson")) {
            if (!code.isEmpty() && !archiveHas(db, Archive::Person, code)) {
                errText = QStringLiteral("业务员[") + code + QStringLiteral("]不存在。");
                return false;
            }
            h.set(QStringLiteral("cPersonName"), archiveName(db, Archive::Person, code));
        } else if (name == QLatin1String("cexch_name")) {
            // The local currency is accepted without a row in the currency archive.
            if (!code.isEmpty() && code != m_s.localCurrency && !archiveHas(db, Archive::Currency, code)) {
                errText = QStringLiteral("币种[") + code + QStringLiteral("]不存在。");
                return false;
            }
            // A foreign currency takes the rate of the period of the login date, not of the note's
            // receipt date, and replaces a rate already on the card. The rate is written with at
            // most ten significant digits: 6.12345678912 becomes 6.123456789.
            const double rate = code.isEmpty() || code == m_s.localCurrency
                                    ? 1.0
                                    : periodRate(db, code, m_s.calendar.periodOf(m_s.loginDate));
            h.set(QStringLiteral("iExchRate"), QString::number(rate, 'g', 10));
        }
        // Codes are kept trimmed, free text as typed.
        h.set(name, column->kind == K::Code ? code : value);
    } catch (const Error& ex) {
        errText = ex.description();
        return false;
    }
    writeHead(h, head);
    return true;
}

// ---------------------------------------------------------------- save

DocAnswer ApNoteBO::saveHead(RowValues& h, bool isNew)
{
    // Inserts or updates one note and has to be called inside runWrite. The checks up to the write
    // right serve both paths; after an insert h holds the new cLink, which the callers need to
    // read the note back.
    const Columns& cols = columns(m_s.side);
    if (const QString r = missingRefusal(h, cols); !r.isEmpty()) return DocAnswer::refused(r);
    if (const QString r = valueRefusal(h, cols); !r.isEmpty()) return DocAnswer::refused(r);
    const QString type = h.value(QStringLiteral("cVouchType")).trimmed();
    if (type != kBankNote && type != kTradeNote) return DocAnswer::refused(kUnknownType);
    // This tests the partner and department as entered. The update path tests the stored ones too,
    // so moving a note to another partner needs the right on both.
    if (const QString r = storedWriteRefusal(m_s, h.value(QStringLiteral("cDwCode")).trimmed(),
                                             h.value(QStringLiteral("cDeptCode")).trimmed());
        !r.isEmpty())
        return DocAnswer::refused(r);
    ColumnValues values = editableValues(h, cols);
    // The remaining amount is reset to the full amount at each save, which is consistent only
    // because the update path refuses notes with rows in Ap_Note_Sub. signNote posts iRAmount, so
    // an amount that cannot be read is posted as Money()'s default.
    const Money amount = readAmount(h.value(QStringLiteral("iAmount"))).value_or(Money());
    setColumnValue(values, QStringLiteral("iRAmount"), amount);
    setColumnValue(values, QStringLiteral("cVouchType"), type);

    if (isNew) {
        const QString number = h.value(QStringLiteral("cVouchID")).trimmed();
        // storedByNumber sees opening notes only. The second query leaves out bStartFlag, so a
        // number already used by another note of this side and type is refused as well.
        if (!storedByNumber(type, number).isEmpty()
            || m_s.db->scalar(QStringLiteral("SELECT 1 FROM Ap_Note WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ?"),
                              {m_s.sysId(), type, number})
                   .isValid())
            return DocAnswer::refused(kDuplicateNoteNumber);
        // The link is side, type and number joined without separators; load takes it apart by the
        // same rule, so both must change together.
        const QString link = m_s.sysId() + type + number;
        setColumnValue(values, QStringLiteral("cVouchID"), number);
        setColumnValue(values, QStringLiteral("cLink"), link);
        setColumnValue(values, QStringLiteral("cFlag"), m_s.sysId());
        setColumnValue(values, QStringLiteral("cOperator"), m_s.operatorName.isEmpty() ? SqlValue(kNull) : SqlValue(m_s.operatorName));
        setColumnValue(values, QStringLiteral("bStartFlag"), 1);
        setColumnValue(values, QStringLiteral("Zorvts"), 0);
        // Names, marks and parameters are filled in the same loop, so their positions agree: cLink
        // and cFlag alone would give "cLink, cFlag" with "?, ?".
        QStringList names, marks;
        SqlParams params;
        for (const auto& [name, value] : values) {
            names << name;
            marks << QStringLiteral("?");
            params.push_back(value);
        }
        // Another session may take the number meanwhile: the unique key says so.
        if (docWrite(m_s, QStringLiteral("INSERT INTO Ap_Note (%1) VALUES (%2) ON CONFLICT DO NOTHING")
                              .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     params)
            != 1)
            return DocAnswer::refused(kDuplicateNoteNumber);
        h.set(QStringLiteral("cLink"), link);
        return DocAnswer::done();
    }

    const QString link = h.value(QStringLiteral("cLink")).trimmed();
    const RecordSet note = stored(link);
    if (note.isEmpty()) return DocAnswer::refused(kGone);
    if (const QString r = storedWriteRefusal(m_s, text(note, "cDwCode"), text(note, "cDeptCode")); !r.isEmpty())
        return DocAnswer::refused(r);
    const qint64 version = note[QStringLiteral("Zorvts")].toInt64();
    // Two guards work together. isStale compares the version the card was loaded with against the
    // row just read; the version in the UPDATE's WHERE clause catches a change made after that
    // read.
    if (isStale(h.value(QStringLiteral("Zorvts")), version)) return DocAnswer::refused(kStale);
    if (processed(m_s, link)) return DocAnswer::refused(kNoteProcessed);
    if (signedRowsExist(m_s, text(note, "cVouchType"), text(note, "cVouchID"))) return DocAnswer::refused(kAuditedNoModify);
    // The key names the note: type and number stay as stored.
    setColumnValue(values, QStringLiteral("cVouchType"), text(note, "cVouchType"));
    setColumnValue(values, QStringLiteral("cVouchID"), text(note, "cVouchID"));
    QStringList sets;
    SqlParams params;
    for (const auto& [name, value] : values) {
        sets << name + QStringLiteral(" = ?");
        params.push_back(value);
    }
    // The key and version must follow the SET values, as their marks come last in the statement.
    params.push_back(link);
    params.push_back(version);
    if (docWrite(m_s, QStringLiteral("UPDATE Ap_Note SET %1, Zorvts = Zorvts + 1 WHERE cLink = ? AND Zorvts = ?")
                          .arg(sets.join(QStringLiteral(", "))),
                 params)
        != 1)
        return DocAnswer::refused(kStale);
    return DocAnswer::done();
}

// saveHead works on h by reference, so the link of a new note is known here. Reading the note back
// gives the card the raised version; with the old one its next save would be refused as stale.
bool ApNoteBO::save(QDomDocument& head, QString& errText, bool isNew)
{
    RowValues h = rowsetValues(head).value(0);
    const bool ok = answerText([&] { return runWrite(m_s, [&] { return saveHead(h, isNew); }); }, errText);
    if (!ok) return false;
    RowValues storedHead;
    if (readStored(h.value(QStringLiteral("cLink")), storedHead)) writeHead(storedHead, head);
    return true;
}

// ---------------------------------------------------------------- delete

DocAnswer ApNoteBO::removeNote(const RecordSet& note)
{
    // The caller must already have tested the write right and the version. A signed note is
    // refused, since deleting it would leave its ledger row behind; removeOpening cancels the sign
    // first for that reason.
    const QString link = text(note, "cLink");
    if (processed(m_s, link)) return DocAnswer::refused(kNoteProcessed);
    if (signedRowsExist(m_s, text(note, "cVouchType"), text(note, "cVouchID"))) return DocAnswer::refused(kAuditedNoDelete);
    if (docWrite(m_s, QStringLiteral("DELETE FROM Ap_Note WHERE cLink = ? AND Zorvts = ?"),
                 {link, note[QStringLiteral("Zorvts")].toInt64()})
        != 1)
        return DocAnswer::refused(kStale);
    return DocAnswer::done();
}

// The note is read inside the write, so the right, the version and the delete all refer to the
// same stored row.
bool ApNoteBO::deleteNote(const QString& condition, QString& errText, const QString& zorvts)
{
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) {
        errText = kBadCondition;
        return false;
    }
    const QString link = RowValues::fromElement(e).value(QStringLiteral("cLink")).trimmed();
    return answerText(
        [&] {
            return runWrite(m_s, [&] {
                const RecordSet note = stored(link);
                if (note.isEmpty()) return DocAnswer::refused(kGone);
                if (const QString r = storedWriteRefusal(m_s, text(note, "cDwCode"), text(note, "cDeptCode")); !r.isEmpty())
                    return DocAnswer::refused(r);
                if (isStale(zorvts, note[QStringLiteral("Zorvts")].toInt64())) return DocAnswer::refused(kStale);
                return removeNote(note);
            });
        },
        errText);
}

// ---------------------------------------------------------------- sign

DocAnswer ApNoteBO::signNote(const SignCondition& c)
{
    if (const QString r = openingClosedRefusal(m_s); !r.isEmpty()) return DocAnswer::refused(r);
    // Type and number take precedence when both are given; the link is used only when one of them
    // is empty.
    const RecordSet note = !c.type.isEmpty() && !c.number.isEmpty() ? storedByNumber(c.type, c.number) : stored(c.key);
    if (note.isEmpty() || isStale(c.version, note[QStringLiteral("Zorvts")].toInt64())) return DocAnswer::refused();
    if (const QString r = storedWriteRefusal(m_s, text(note, "cDwCode"), text(note, "cDeptCode")); !r.isEmpty())
        return DocAnswer::refused(r);
    const QString type = text(note, "cVouchType");
    const QString number = text(note, "cVouchID");
    if (signedRowsExist(m_s, type, number)) return DocAnswer::refused();
    // The version is raised before the ledger row is written. Of two sessions signing the same
    // note at once, only one still finds the version it read, so the other stops here and no
    // second row is posted.
    if (!raiseVersion(m_s, text(note, "cLink"), note[QStringLiteral("Zorvts")].toInt64())) return DocAnswer::refused();

    clsBill b;
    b.iPeriod = 0;
    b.cVouchType = type;
    b.cVouchID = number;
    b.dVouchDate = note[QStringLiteral("dReceiptDate")].toDate();
    b.cAccountPDate = note[QStringLiteral("dExpireDate")].toDate();
    b.dRegDate = b.dVouchDate;
    b.cDigest = text(note, "cDigest");
    // An endorser takes the partner's place in the ledger row: a note of C01 with endorser C07 is
    // posted under C07.
    const QString endorser = text(note, "cEndorser").trimmed();
    b.cDwCode = endorser.isEmpty() ? text(note, "cDwCode") : endorser;
    b.cDeptCode = text(note, "cDeptCode");
    b.cPerson = text(note, "cPerson");
    // The row is posted in local currency at rate 1, which is why iAmount_f equals iAmount. The
    // note's own currency and rate do not reach the ledger row.
    b.cExch_Name = m_s.localCurrency;
    b.iExchRate = 1;
    b.cFlag = m_s.sysId();
    b.bd_c = debitOf(true, m_s.side);  // the side column
    b.iAmount = note[QStringLiteral("iRAmount")].toMoney();
    b.iAmount_f = b.iAmount;
    b.cProcStyle = type;
    // signedRowsExist searches by this number, so both build it through postingOf.
    b.cCancelNo = postingOf(m_s, type, number).cancelNo();
    b.cSign = QStringLiteral("Z");
    b.iFlag = 6;  // on the note account, outside the partner's balance
    const QString account = noteAccount(m_s, type);
    b.cCode = account.isEmpty() ? QVariant() : QVariant(account);
    // Blank item fields are stored as null; others keep their text untrimmed.
    const auto orNull = [](const QString& v) { return v.trimmed().isEmpty() ? QVariant() : QVariant(v); };
    b.cItem_Class = orNull(text(note, "cItem_Class"));
    b.cItemCode = orNull(text(note, "cItemCode"));
    b.cItemName = orNull(text(note, "cItemName"));
    WriteOwnRows(m_s, b);
    return DocAnswer::done();
}

DocAnswer ApNoteBO::cancelSignNote(const SignCondition& c)
{
    const RecordSet note = !c.type.isEmpty() && !c.number.isEmpty() ? storedByNumber(c.type, c.number) : stored(c.key);
    // Ledger rows can still be cancelled by type and number when the note itself is not found.
    if (note.isEmpty()) return cancelOpeningRows(m_s, c.type, c.number, QString());
    if (isStale(c.version, note[QStringLiteral("Zorvts")].toInt64())) return DocAnswer::refused();
    if (const QString r = storedWriteRefusal(m_s, text(note, "cDwCode"), text(note, "cDeptCode")); !r.isEmpty())
        return DocAnswer::refused(r);
    const QString link = text(note, "cLink");
    if (processed(m_s, link)) return DocAnswer::refused(kNoteProcessed);
    const QString type = text(note, "cVouchType");
    const QString number = text(note, "cVouchID");
    if (!signedRowsExist(m_s, type, number)) return DocAnswer::refused(kNotAudited);
    const DocAnswer a = cancelOpeningRows(m_s, type, number, QString());
    if (!a.ok) return a;
    // Cancelling raises the version too, so a card loaded while the note was signed becomes stale.
    // A caller that goes on to write the same note has to read the new version first.
    if (!raiseVersion(m_s, link, note[QStringLiteral("Zorvts")].toInt64())) return DocAnswer::refused();
    return a;
}

bool ApNoteBO::sign(const QString& condition, QString& text)
{
    // The condition is parsed before runWrite is entered, so a malformed one is refused without
    // starting a write; the optional is dereferenced only after this test.
    const auto c = readSignCondition(condition, QStringLiteral("cLink"));
    if (!c) {
        text = kBadCondition;
        return false;
    }
    return answerText([&] { return runWrite(m_s, [&] { return signNote(*c); }); }, text);
}

bool ApNoteBO::cancelSign(const QString& condition, QString& text)
{
    const auto c = readSignCondition(condition, QStringLiteral("cLink"));
    if (!c) {
        text = kBadCondition;
        return false;
    }
    return answerText([&] { return runWrite(m_s, [&] { return cancelSignNote(*c); }); }, text);
}

// ---------------------------------------------------------------- opening card

bool ApNoteBO::saveOpening(QDomDocument& head, bool modify, QString& errText)
{
    // Cancel, save and sign run as one write. Modifying a note at version 4, the cancel makes it
    // 5, the save 6 and the sign 7; a new note is inserted at 0 and signed to 1.
    RowValues h = rowsetValues(head).value(0);
    const bool ok = answerText(
        [&] {
            return runWrite(m_s, [&] {
                if (const QString r = openingClosedRefusal(m_s); !r.isEmpty()) return DocAnswer::refused(r);
                if (modify) {
                    const QString link = h.value(QStringLiteral("cLink")).trimmed();
                    const RecordSet note = stored(link);
                    if (note.isEmpty()) return DocAnswer::refused(kGone);
                    if (isStale(h.value(QStringLiteral("Zorvts")), note[QStringLiteral("Zorvts")].toInt64()))
                        return DocAnswer::refused(kStale);
                    if (processed(m_s, link)) return DocAnswer::refused(kNoteProcessed);
                    const DocAnswer a =
                        cancelSignNote(SignCondition{link, text(note, "cVouchType"), text(note, "cVouchID"), QString(), false});
                    if (!a.ok) return a;
                    // The cancel has just raised the version, so the card's number is out of date;
                    // without this refresh saveHead would refuse the save as stale.
                    h.set(QStringLiteral("Zorvts"), stored(link)[QStringLiteral("Zorvts")].toString());
                }
                const DocAnswer saved = saveHead(h, !modify);
                if (!saved.ok) return saved;
                // Signing works from the stored type and number, because on a modify saveHead
                // keeps those and ignores what the card holds.
                const RecordSet note = stored(h.value(QStringLiteral("cLink")).trimmed());
                if (note.isEmpty()) return DocAnswer::refused(kGone);
                return signNote(SignCondition{text(note, "cLink"), text(note, "cVouchType"), text(note, "cVouchID"), QString(), false});
            });
        },
        errText);
    if (!ok) return false;
    RowValues storedHead;
    if (readStored(h.value(QStringLiteral("cLink")).trimmed(), storedHead)) writeHead(storedHead, head);
    return true;
}

// Tests the closed opening, the write right, the version and Ap_Note_Sub before anything is
// changed, then removes the ledger row if there is one, and last the note.
DocAnswer ApNoteBO::removeOpening(const QString& cLink, const QString& version)
{
    return runWrite(m_s, [&] {
        if (const QString r = openingClosedRefusal(m_s); !r.isEmpty()) return DocAnswer::refused(r);
        RecordSet note = stored(cLink.trimmed());
        if (note.isEmpty()) return DocAnswer::refused(kGone);
        if (const QString r = storedWriteRefusal(m_s, text(note, "cDwCode"), text(note, "cDeptCode")); !r.isEmpty())
            return DocAnswer::refused(r);
        if (isStale(version, note[QStringLiteral("Zorvts")].toInt64())) return DocAnswer::refused(kStale);
        if (processed(m_s, cLink.trimmed())) return DocAnswer::refused(kNoteProcessed);
        // The sign goes first (a signed note is not deleted).
        if (signedRowsExist(m_s, text(note, "cVouchType"), text(note, "cVouchID"))) {
            const DocAnswer a = cancelSignNote(
                SignCondition{text(note, "cLink"), text(note, "cVouchType"), text(note, "cVouchID"), QString(), false});
            if (!a.ok) return a;
            // removeNote deletes at the version held in note. The cancel has raised the stored
            // one, say from 4 to 5, so a delete with the old row would match nothing.
            note = stored(cLink.trimmed());
            if (note.isEmpty()) return DocAnswer::refused(kGone);
        }
        return removeNote(note);
    });
}

bool ApNoteBO::deleteOpening(const QString& cLink, const QString& version, QString& errText)
{
    return answerText([&] { return removeOpening(cLink, version); }, errText);
}

// ---------------------------------------------------------------- entries

namespace {

// Each call gets its own ApNoteBO, and init must come first because the sign methods take side,
// database and rights from its session.
bool forwardNote(const Session& s, const QString& condition, QString& text, bool cancel)
{
    ApNoteBO bo;
    bo.init(s);
    return cancel ? bo.cancelSign(condition, text) : bo.sign(condition, text);
}

}  // namespace

bool Sign_ApNote(const Session& s, const QString& condition, QString& text) { return forwardNote(s, condition, text, false); }

bool CancelSign_ApNote(const Session& s, const QString& condition, QString& text)
{
    return forwardNote(s, condition, text, true);
}

}  // namespace arap
