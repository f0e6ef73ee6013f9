/*
 * Serves sales invoices of one type and colour to a card: it loads and navigates them, checks
 * fields, saves, deletes, audits and handles opening invoices. An init must come first, as it
 * supplies the session, type and colour that the other methods use. Rowsets are turned into
 * DocRows, the rules in salebill work on those, and the result is written back as rowsets. Writes
 * run inside runWrite and compare the stored version before they touch a head. A save leaves a new
 * invoice in m_saved so that the next audit can use it without reading it again; the other writing
 * operations drop it.
 */
#include "platform/docsvc/sale/SaleBillBO.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DocNumbering.h"
#include "platform/docsvc/OpeningPosting.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/docsvc/SetAudit.h"
#include "platform/docsvc/WriteRunner.h"
#include "platform/suite/BillComponent.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"

#include <utility>

namespace arap {

using salebill::Located;

namespace {

const QString kInitialInvoice = QStringLiteral("此发票为存货系统期初，不能删改。");
const QString kUnknownKind = QStringLiteral("发票类型不正确。");
// Rows that neighbour reads per query while it looks for an invoice the operator may read.
constexpr int kPage = 64;

// The names the card shows beside the head's codes; `alias` is the head
// table's name or alias.
QString headNames(const QString& alias)
{
    // Subselects rather than joins, so the same text serves a query with an alias and the column
    // list returned by an insert. An unknown code gives a null name and keeps the row. auditSaved
    // counts on exactly five names here, through kSavedNames.
    return QStringLiteral("(SELECT c.cCusName FROM Customer c WHERE c.cCusCode = %1.cCusCode) AS cusName, "
                          "(SELECT c.cCusAbbName FROM Customer c WHERE c.cCusCode = %1.cCusCode) AS cusAbbName, "
                          "(SELECT dp.cDepName FROM Department dp WHERE dp.cDepCode = %1.cDepCode) AS depName, "
                          "(SELECT p.cPersonName FROM Person p WHERE p.cPersonCode = %1.cPersonCode) AS personName, "
                          "(SELECT pc.cPayName FROM PayCondition pc WHERE pc.cPayCode = %1.cPayCode) AS payName")
        .arg(alias);
}


}  // namespace

SaleBillBO::SaleBillBO() = default;
SaleBillBO::~SaleBillBO() = default;

// Builds the session from the login, adds the operator's rights and passes it to the other init.
// Each failure leaves its reason in errText; an Error thrown while the rights are read is turned
// into text as well.
bool SaleBillBO::init(int voucherType, Login& login, std::shared_ptr<Db>& conn, std::shared_ptr<SysInfo>& sysInfo,
                      const SaleBillContext& context, QString& errText)
{
    std::optional<Session> s = ServiceSessionOfLogin(login, conn, sysInfo, errText);
    if (!s) return false;
    try {
        s->rights = RightsOfLogin(login, conn, s->side, context.customerRights, context.departmentRights);
    } catch (const Error& e) {
        errText = e.description();
        return false;
    }
    if (!init(voucherType, std::move(*s))) {
        errText = kUnknownKind;
        return false;
    }
    return true;
}

// Forgets what belonged to the previous session: the saved invoice, the cached read rights, the
// offered number and the current position. The result is false for a voucher type that kindOf does
// not know, although the session has been taken over by then.
bool SaleBillBO::init(int voucherType, Session session)
{
    m_s = std::move(session);
    m_s.typeMemo = std::make_shared<DocTypeMemo>();
    m_saved.reset();
    m_readable.clear();
    m_provisional.clear();
    m_currentNumber.clear();
    return salebill::kindOf(voucherType, m_type, m_blue);
}

// ---------------------------------------------------------------- reading

void SaleBillBO::writeDoc(const DocRows& d, QDomDocument& head, QDomDocument& body) const
{
    writeRows(d, salebill::headFields(), salebill::bodyFields(), head, body);
}

// When no head is found the result is false and `d` keeps its former content.
bool SaleBillBO::readStored(qint64 id, DocRows& d) const
{
    Db& db = *m_s.db;
    const RecordSet rs =
        db.query(QStringLiteral("SELECT h.*, %1 FROM SaleBillVouch h WHERE h.SBVID = ?").arg(headNames(QStringLiteral("h"))),
                 {id});
    if (rs.isEmpty()) return false;
    const RecordSet ls = db.query(QStringLiteral("SELECT l.*, %1 FROM SaleBillVouchs l WHERE l.SBVID = ? ORDER BY l.AutoID")
                                      .arg(inventoryNameColumn(QStringLiteral("l"))),
                                  {id});
    readStored(rs, ls, d);
    return true;
}

// Shared by a normal read and by insertDoc, which passes what its inserts returned. Both record
// sets must therefore carry the extra name columns, head names from headNames and invName on the
// lines. Previous content of `d` is replaced.
void SaleBillBO::readStored(const RecordSet& rs, const RecordSet& ls, DocRows& d) const
{
    d.head = RowValues();
    d.head.set(QStringLiteral("SBVID"), rs[QStringLiteral("SBVID")].toString());
    d.head.set(QStringLiteral("Zorvts"), rs[QStringLiteral("Zorvts")].toString());
    readColumns(d.head, rs, 0, salebill::headColumns());
    d.head.set(QStringLiteral("cCusName"), rs[QStringLiteral("cusName")].toString());
    d.head.set(QStringLiteral("cCusAbbName"), rs[QStringLiteral("cusAbbName")].toString());
    d.head.set(QStringLiteral("cDepName"), rs[QStringLiteral("depName")].toString());
    d.head.set(QStringLiteral("cPersonName"), rs[QStringLiteral("personName")].toString());
    d.head.set(QStringLiteral("cPayName"), rs[QStringLiteral("payName")].toString());

    d.lines.clear();
    for (int r = 0; r < ls.recordCount(); ++r) {
        RowValues l;
        l.set(QStringLiteral("AutoID"), ls.at(r, QStringLiteral("AutoID")).toString());
        l.set(QStringLiteral("SBVID"), ls.at(r, QStringLiteral("SBVID")).toString());
        l.set(QStringLiteral("cInvName"), ls.at(r, QStringLiteral("invName")).toString());
        readColumns(l, ls, r, salebill::lineColumns());
        d.lines << l;
    }
}

// Without a rights object everything is readable. Otherwise both the customer and the department
// must be allowed, and the answer is cached until the next init because neighbour asks for many
// rows.
bool SaleBillBO::mayRead(const QString& customer, const QString& department) const
{
    if (!m_s.rights) return true;
    // The control character keeps the two codes apart: customer "A1" with department "2" and
    // customer "A" with department "12" would otherwise share a key.
    const QString key = customer + QChar(0x1f) + department;
    auto it = m_readable.constFind(key);
    if (it != m_readable.constEnd()) return *it;
    const bool ok = m_s.rights->partner(customer, false) && m_s.rights->department(department, false);
    m_readable.insert(key, ok);
    return ok;
}

// Gives the key of the nearest readable invoice in number order, or an empty text. From "002"
// among "001", "002" and "003", forward gives "003" and backward "001". An empty start number
// leaves out the comparison, so forward finds the first invoice and backward the last.
QString SaleBillBO::neighbour(const QString& fromNumber, bool forward) const
{
    QString sql = QStringLiteral("SELECT SBVID, cCusCode, cDepCode FROM SaleBillVouch "
                                 "WHERE cVouchType = ? AND COALESCE(bReturnFlag, 0) = ?");
    SqlParams params{m_type, m_blue ? 0 : 1};
    // Leaves out opening invoices and those without a reviewer; a null bFirst counts as not
    // opening.
    if (m_reviewedOnly) sql += QStringLiteral(" AND COALESCE(bFirst, 0) = 0 AND cChecker IS NOT NULL");
    if (m_opening) sql += QStringLiteral(" AND bFirst = 1");
    if (!fromNumber.isEmpty()) {
        sql += forward ? QStringLiteral(" AND cSBVCode > ?") : QStringLiteral(" AND cSBVCode < ?");
        params.push_back(fromNumber);
    }
    sql += forward ? QStringLiteral(" ORDER BY cSBVCode ASC") : QStringLiteral(" ORDER BY cSBVCode DESC");
    sql += QStringLiteral(" LIMIT %1 OFFSET ?").arg(kPage);
    // Invoices the operator may not read are passed over, a page at a time.
    for (int offset = 0;; offset += kPage) {
        // A fresh copy per page, because the offset must be the single last parameter: 0, then 64,
        // then 128.
        SqlParams p = params;
        p.push_back(offset);
        const RecordSet rs = m_s.db->query(sql, p);
        for (int r = 0; r < rs.recordCount(); ++r)
            if (mayRead(rs.at(r, QStringLiteral("cCusCode")).toString(), rs.at(r, QStringLiteral("cDepCode")).toString()))
                return rs.at(r, QStringLiteral("SBVID")).toString();
        // A page with fewer than 64 rows was the last one. If exactly 64 unreadable rows exist,
        // one more query returns none and ends the loop.
        if (rs.recordCount() < kPage) return QString();
    }
}

// An empty document does not move the position: m_currentNumber stays, and the two end marks are
// worked out from it. Each mark searches with neighbour, so invoices the operator may not read do
// not count as a further one.
void SaleBillBO::showLoaded(const DocRows& d, QDomDocument& head, QDomDocument& body)
{
    writeDoc(d, head, body);
    const QString number = d.head.value(QStringLiteral("cSBVCode"));
    if (!number.isEmpty()) m_currentNumber = number;
    m_atBegin = m_currentNumber.isEmpty() || neighbour(m_currentNumber, false).isEmpty();
    m_atEnd = m_currentNumber.isEmpty() || neighbour(m_currentNumber, true).isEmpty();
}

// Reports true even when nothing can be shown. A key that is no number reads as 0, and like a
// missing or unreadable invoice it yields an empty document, so the caller cannot tell these cases
// apart.
bool SaleBillBO::loadByKey(QDomDocument& head, QDomDocument& body, const QString& key)
{
    DocRows d;
    const qint64 id = key.trimmed().toLongLong();
    if (id == 0 || !readStored(id, d)
        || !mayRead(d.head.value(QStringLiteral("cCusCode")), d.head.value(QStringLiteral("cDepCode"))))
        d = DocRows();
    showLoaded(d, head, body);
    return true;
}

bool SaleBillBO::loadAt(Location where, QDomDocument& head, QDomDocument& body)
{
    QString target;
    // With no current number, Previous behaves like Last and Next like First, since neighbour then
    // searches without a start.
    switch (where) {
    case Location::First: target = neighbour(QString(), true); break;
    case Location::Last: target = neighbour(QString(), false); break;
    case Location::Previous: target = neighbour(m_currentNumber, false); break;
    case Location::Next: target = neighbour(m_currentNumber, true); break;
    }
    // Example: Next on the last invoice finds no target and shows that invoice again. If it has
    // been deleted meanwhile, the target stays empty and loadByKey shows an empty document.
    if (target.isEmpty() && !m_currentNumber.isEmpty()) {
        // Nothing that way: the current invoice again, while it is stored.
        if (const auto loc = salebill::locateByNumber(m_s, m_type, m_currentNumber)) target = QString::number(loc->id);
    }
    return loadByKey(head, body, target);
}

// ---------------------------------------------------------------- cards

int SaleBillBO::newCardTemplate(const QString& cardNum) const
{
    // Gives 0 when the session has no template service.
    return m_s.templates ? m_s.templates->newCardTemplate(cardNum) : 0;
}

RecordSet SaleBillBO::templateRecordSet(const QString& vtId, const QString& cardNum) const
{
    // A text that is no number reads as 0 and gives an empty record set, as a missing template
    // service does.
    const int id = vtId.trimmed().toInt();
    if (!m_s.templates || id == 0) return RecordSet();
    return m_s.templates->cardTemplate(cardNum, id);
}

// Prepares the rowsets without storing anything. A copy keeps the given rows apart from what
// clearForCopy changes; a new card starts from blankHead with no lines.
void SaleBillBO::prepareCard(QDomDocument& head, bool copy, QDomDocument* body)
{
    QDomDocument noBody;
    // Callers may leave out the body; a local document then takes its place for reading and
    // writing.
    QDomDocument& b = body ? *body : noBody;
    DocRows d = readRows(head, b);
    if (copy) {
        salebill::clearForCopy(m_s, d);
    } else {
        // A new card reads the numbering rule afresh.
        if (m_s.typeMemo) m_s.typeMemo->forgetRules();
        // Read before `d` is replaced: the template is the one value of the old head that a new
        // card keeps.
        const QString template_ = d.head.value(QStringLiteral("ivtid"));
        d = DocRows{salebill::blankHead(m_s, m_type, m_blue), {}};
        if (m_opening) d.head.set(QStringLiteral("bFirst"), QStringLiteral("1"));
        if (!template_.isEmpty()) d.head.set(QStringLiteral("ivtid"), template_);
    }
    writeDoc(d, head, b);
}

// Offers a number that no stored invoice of this type has and remembers it in m_provisional.
// insertDoc compares against it to see whether the operator typed a number or left the offered
// one. `rule` receives the number format for the card.
QString SaleBillBO::number(const QDomDocument& head, QDomDocument& rule)
{
    Q_UNUSED(head);
    Db& db = *m_s.db;
    clsBillComponent format;
    format.InitBill(db, m_type);
    rule.setContent(format.GetBillFormat());
    const QString type = m_type;
    m_provisional = peekNumber(db, readNumberRule(m_s, m_type), m_s.sysId(), [&db, &type](const QString& n) {
        return db.scalar(QStringLiteral("SELECT 1 FROM SaleBillVouch WHERE cVouchType = ? AND cSBVCode = ?"), {type, n})
            .isValid();
    });
    return m_provisional;
}

// Applies the change of one head field and may alter lines too. On a refusal or an Error the
// method returns before writeDoc, so both rowsets stay as the caller gave them.
QString SaleBillBO::headFieldCheck(const QString& key, QDomDocument& head, QDomDocument& body)
{
    DocRows d = readRows(head, body);
    // Copied before the rule runs, because appendChanges reports the differences between this
    // state and the final one.
    const RowValues before = d.head;
    try {
        if (const QString refusal = salebill::applyHeadField(m_s, d, key); !refusal.isEmpty()) return refusal;
        // Rounding comes before the rowsets are written, so the card and the list of changes show
        // the same rounded values.
        roundAmounts(d, salebill::headColumns(), salebill::lineColumns(), m_s.amountDecimals);
    } catch (const Error& e) {
        return e.description();
    }
    writeDoc(d, head, body);
    appendChanges(head, before, d.head);
    return QString();
}

// The counterpart for one line: the head is read but not changed, and `row` is replaced when the
// field is accepted.
QString SaleBillBO::bodyFieldCheck(const QString& key, QDomDocument& row, const QDomDocument& head, int rowNo)
{
    Q_UNUSED(rowNo);
    RowValues line = rowsetValues(row).value(0);
    const RowValues h = rowsetValues(head).value(0);
    const RowValues before = line;
    try {
        if (const QString refusal = salebill::applyLineField(m_s, h, line, key); !refusal.isEmpty()) return refusal;
        roundAmounts(line, salebill::lineColumns(), m_s.amountDecimals);
    } catch (const Error& e) {
        return e.description();
    }
    // The new rowset must exist before the changes are appended, since this assignment replaces
    // the old document.
    row = makeRowset(salebill::bodyFields(), {line});
    appendChanges(row, before, line);
    return QString();
}

// ---------------------------------------------------------------- writes

DocAnswer SaleBillBO::saveDoc(DocRows& d, bool modify)
{
    // Runs inside the caller's write. A changed invoice is located and tested for type, rights,
    // version and state; then the content is checked, and a new invoice branches off to insertDoc.
    // The tests come before the first write, and the version is compared once more by the update
    // itself.
    Db& db = *m_s.db;
    RowValues& h = d.head;
    // Amounts as the ledger will post them.
    roundAmounts(d, salebill::headColumns(), salebill::lineColumns(), m_s.amountDecimals);
    std::optional<Located> stored;
    if (modify) {
        stored = salebill::locateById(m_s, h.value(QStringLiteral("SBVID")).toLongLong());
        // The number may be typed anew; the type never changes.
        if (!stored || !namesStored({}, {}, h.value(QStringLiteral("cVouchType")), stored->type))
            return DocAnswer::refused(kGone);
        if (const QString r = storedWriteRefusal(m_s, stored->customer, stored->department); !r.isEmpty())
            return DocAnswer::refused(r);
        // The version the card was loaded with must still be the stored one, so an older card
        // cannot overwrite a newer change.
        if (isStale(h.value(QStringLiteral("Zorvts")), stored->version)) return DocAnswer::refused(kStale);
        if (!stored->verifier.trimmed().isEmpty()) return DocAnswer::refused(kAuditedNoModify);
        if (stored->row[QStringLiteral("bIAFirst")].toBool()) return DocAnswer::refused(kInitialInvoice);
    }
    // On a change the colour comes from the stored row, not from the card or this object's own
    // colour, so the sign rules in checkInvoice match the invoice being changed.
    const bool blue = stored ? !stored->row[QStringLiteral("bReturnFlag")].toBool() : m_blue;
    // The opening mark is the stored invoice's, or the service's for a new one.
    h.set(QStringLiteral("bFirst"), flagText(stored ? stored->row[QStringLiteral("bFirst")].toBool() : m_opening));
    if (const QString r = salebill::checkInvoice(m_s, d, blue); !r.isEmpty()) return DocAnswer::refused(r);
    if (!stored) return insertDoc(d, blue);

    const QString type = stored->type;
    const auto inUse = [&db, &type](const QString& n) {
        return db.scalar(QStringLiteral("SELECT 1 FROM SaleBillVouch WHERE cVouchType = ? AND cSBVCode = ?"), {type, n})
            .isValid();
    };
    const QString number = h.value(QStringLiteral("cSBVCode")).trimmed();
    ColumnValues values = editableValues(h, salebill::headColumns());
    const LineTable lines = salebill::lineTable();
    // An emptied number field keeps the stored number. A different number is looked up among those
    // in use; the invoice's own is not, because the lookup would find the invoice itself.
    if (number.isEmpty()) setColumnValue(values, QStringLiteral("cSBVCode"), stored->number);
    else if (number != stored->number && inUse(number)) return DocAnswer::refused(salebill::kDuplicateNumber);
    const QString link = QString::number(stored->id);
    const RecordSet storedLines =
        db.query(QStringLiteral("SELECT * FROM SaleBillVouchs WHERE SBVID = ? ORDER BY AutoID"), {stored->id});
    // Compared against the stored lines by the line table's columns; writeLines later uses this
    // same diff to decide what to write.
    const LineDiff diff = diffLines(d.lines, storedLines, lines);
    // A save that changes nothing writes nothing and keeps the version.
    if (!diff.changed() && sameAsStored(values, stored->row, 0, {&salebill::headColumns()})) return DocAnswer::done();
    // Set after the test for an unchanged invoice, so the amounts carried from the lines to the
    // head take no part in that comparison.
    setLinesAmounts(values, d.lines, QStringLiteral("iSum"), QStringLiteral("iNatSum"));
    // The head goes first: if its version has moved on, the save is refused before a line is
    // written.
    if (!updateAtVersion(m_s, salebill::kHead, values, stored->id, stored->version)) return DocAnswer::refused(kStale);
    writeLines(m_s, lines, d.lines, diff, link, link);
    return DocAnswer::done();
}

// A new invoice comes back from its own inserts, names and all.
DocAnswer SaleBillBO::insertDoc(DocRows& d, bool blue)
{
    // Stores the head under a free number, then its lines, and refills `d` from the returned rows.
    // The caller thereby gets the key, number and version without another read.
    RowValues& h = d.head;
    const QString type = m_type;
    const NumberRule rule = readNumberRule(m_s, type);
    const QString number = h.value(QStringLiteral("cSBVCode")).trimmed();
    // Three conditions make a number count as typed. If "0012" was offered and comes back
    // unchanged it does not; if it comes back as "0050" and the rule allows typing, it does.
    const bool typed = rule.allowsTyping() && !number.isEmpty() && number != m_provisional;
    ColumnValues values = editableValues(h, salebill::headColumns());
    // Until the sales system keeps its own invoices, a saved invoice
    // counts as reviewed by its maker.
    const QString maker = m_s.operatorName.isEmpty() ? m_s.operatorId : m_s.operatorName;
    // These columns are set here over whatever the card sent, so a card cannot choose its own
    // type, colour, maker or reviewer.
    setColumnValue(values, QStringLiteral("cVouchType"), type);
    setColumnValue(values, QStringLiteral("bReturnFlag"), blue ? 0 : 1);
    setColumnValue(values, QStringLiteral("cMaker"), maker);
    setColumnValue(values, QStringLiteral("cChecker"), maker);
    setColumnValue(values, QStringLiteral("bFirst"), m_opening ? 1 : 0);
    setColumnValue(values, QStringLiteral("bIAFirst"), 0);
    setColumnValue(values, QStringLiteral("Zorvts"), 0);
    setLinesAmounts(values, d.lines, QStringLiteral("iSum"), QStringLiteral("iNatSum"));
    // The unique number of the type finds a number in use.
    const auto row = insertNumberedRow(
        m_s, salebill::kHead, values, rule, number, typed, NumberInUse(),
        [](ColumnValues& v, const QString& n) { setColumnValue(v, QStringLiteral("cSBVCode"), n); },
        QStringLiteral("*, ") + headNames(tableName(salebill::kHead.table)));
    // No row means that no number could be used for the insert, which is reported as a duplicate.
    if (!row) return DocAnswer::refused(salebill::kDuplicateNumber);
    const LineTable lines = salebill::lineTable();
    // Lines need the key the database gave the head, so they can be inserted only after it.
    const RecordSet stored = insertLines(m_s, lines, d.lines, (*row)[QStringLiteral("SBVID")].toString(),
                                         QStringLiteral("*, ") + inventoryNameColumn(tableName(lines.table)));
    readStored(*row, stored, d);
    // Kept for the audit that usually follows a save. The lines are added as well, since locatedOf
    // fills in just the head.
    m_saved = salebill::locatedOf(*row);
    m_saved->lines = stored;
    return DocAnswer::done();
}

// Gives an empty text on success and the reason otherwise. On success the rowsets are replaced by
// the stored state and linkId receives the key; on a refusal both rowsets and linkId stay
// unchanged.
QString SaleBillBO::save(QDomDocument& head, QDomDocument& body, bool modify, QString& linkId)
{
    m_saved.reset();
    DocRows d = readRows(head, body);
    QString refusal;
    const bool ok = answerText([&] { return runWrite(m_s, [&] { return saveDoc(d, modify); }); }, refusal);
    if (!ok) {
        // insertDoc may have set this before the write failed, and an invoice that was not kept
        // must not be offered to the audit.
        m_saved.reset();
        // An empty text would read as success, so a refusal without wording is reported as a stale
        // document.
        return refusal.isEmpty() ? kStale : refusal;
    }
    linkId = d.head.value(QStringLiteral("SBVID"));
    // The card reloads and navigates afresh; the rowsets only show what is
    // stored: a new invoice as its inserts gave it back, a changed one read
    // again.
    DocRows stored;
    if (m_saved) {
        // Taken right after the write has ended. audit later hands this mark to untouchedSince to
        // learn whether the connection has done other work in between.
        m_saved->savedMark = m_s.db->workMark();
        writeDoc(d, head, body);
        m_currentNumber = d.head.value(QStringLiteral("cSBVCode"));
    } else if (readStored(linkId.toLongLong(), stored)) {
        writeDoc(stored, head, body);
        m_currentNumber = stored.head.value(QStringLiteral("cSBVCode"));
    }
    return QString();
}

// Deletes an invoice that is still unaudited and unchanged since it was loaded, with its lines.
// Number and type in the rowset must fit the stored ones, so a wrong key does not remove another
// invoice.
QString SaleBillBO::deleteBill(const QDomDocument& head)
{
    m_saved.reset();
    const RowValues h = rowsetValues(head).value(0);
    QString refusal;
    const bool ok = answerText(
        [&] {
            return runWrite(m_s, [&] {
                const auto loc = salebill::locateById(m_s, h.value(QStringLiteral("SBVID")).toLongLong());
                if (!loc
                    || !namesStored(h.value(QStringLiteral("cSBVCode")), loc->number, h.value(QStringLiteral("cVouchType")),
                                    loc->type))
                    return DocAnswer::refused(kGone);
                if (const QString r = storedWriteRefusal(m_s, loc->customer, loc->department); !r.isEmpty())
                    return DocAnswer::refused(r);
                if (isStale(h.value(QStringLiteral("Zorvts")), loc->version)) return DocAnswer::refused(kStale);
                if (!loc->verifier.trimmed().isEmpty()) return DocAnswer::refused(kAuditedNoDelete);
                if (loc->row[QStringLiteral("bIAFirst")].toBool()) return DocAnswer::refused(kInitialInvoice);
                // The version is tested by the delete itself, and the lines are removed once the
                // head is gone.
                if (!deleteAtVersion(m_s, salebill::kHead, loc->id, loc->version)) return DocAnswer::refused(kStale);
                deleteLines(m_s, salebill::lineTable(), QString::number(loc->id));
                return DocAnswer::done();
            });
        },
        refusal);
    if (!ok) return refusal.isEmpty() ? kStale : refusal;
    return QString();
}

// Finds the stored invoice a condition names, first by key and then by type and number.
// `cashSettled` is filled from cCancelNo as soon as the condition can be read, even if no invoice
// is found.
std::optional<Located> SaleBillBO::auditTarget(const QString& condition, bool& cashSettled) const
{
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) return std::nullopt;
    const RowValues c = RowValues::fromElement(e);
    cashSettled = xmlFlag(c.value(QStringLiteral("cCancelNo")));
    const QString key = c.value(QStringLiteral("SBVID")).trimmed();
    const QString type = c.value(QStringLiteral("cVouchType")).trimmed();
    const QString number = c.value(QStringLiteral("cVouchID")).trimmed();
    // Example: a list sends "123" as both key and number. The number is then ignored in the
    // comparison, and the type alone must fit the invoice with key 123. If it does not, "123" is
    // tried as an invoice number.
    std::optional<Located> loc = salebill::locateById(m_s, key.toLongLong());
    // A key that finds another invoice than the one named found none (a
    // list sends its key as the number too).
    if (loc && !namesStored(number == key ? QString() : number, loc->number, type, loc->type)) loc.reset();
    // The batch list may send the number as the key.
    if (!loc) loc = salebill::locateByNumber(m_s, type, number.isEmpty() ? key : number);
    // A changed version gives the same empty result as an unknown invoice, so the callers refuse
    // both in the same way.
    if (!loc || isStale(c.value(QStringLiteral("Zorvts")), loc->version)) return std::nullopt;
    return loc;
}

// Hands out the invoice of the last save once: it leaves m_saved even when the condition does not
// fit. It fits if version, key, number and type agree and the invoice is not settled on the spot.
std::optional<Located> SaleBillBO::savedTarget(const QString& condition)
{
    std::optional<Located> saved = std::exchange(m_saved, std::nullopt);
    if (!saved) return std::nullopt;
    const auto c = conditionAtSavedVersion(condition, saved->version);
    if (!c || c->value(QStringLiteral("SBVID")).trimmed().toLongLong() != saved->id
        || xmlFlag(c->value(QStringLiteral("cCancelNo")))
        || !namesStored(c->value(QStringLiteral("cVouchID")), saved->number, c->value(QStringLiteral("cVouchType")), saved->type))
        return std::nullopt;
    return saved;
}

bool SaleBillBO::audit(const QString& condition, QString& text)
{
    // Opening invoices have their own way through signOpening and never use the saved one, so that
    // is dropped first.
    if (const auto c = readSignCondition(condition, QStringLiteral("SBVID")); c && c->opening) {
        m_saved.reset();
        QString reply;
        const bool ok =
            answerText([&] { return runWrite(m_s, [&] { return signOpening(condition, false, reply); }); }, text);
        if (ok) text = reply;
        return ok;
    }
    QString reply;
    // Taken outside the write because savedTarget empties m_saved and `untouched` needs its mark.
    const std::optional<Located> saved = savedTarget(condition);
    // Taken before the audit runs anything of its own.
    const bool untouched = saved && m_s.db->untouchedSince(saved->savedMark);
    const bool ok = answerText(
        [&] {
            return runWrite(m_s, [&] {
                // The short way is tried first for the invoice just saved. If the rights refuse it
                // or auditSaved gives no answer, the invoice is located afresh below and the
                // refusal, if any, comes from there.
                if (saved && storedWriteRefusal(m_s, saved->customer, saved->department).isEmpty())
                    if (const auto done = salebill::auditSaved(m_s, *saved, untouched, reply)) return *done;
                bool cash = false;
                const auto loc = auditTarget(condition, cash);
                if (!loc) return DocAnswer::refused();
                if (const QString r = storedWriteRefusal(m_s, loc->customer, loc->department); !r.isEmpty())
                    return DocAnswer::refused(r);
                return salebill::auditInvoice(m_s, *loc, cash, reply);
            });
        },
        text);
    // On success the text carries the XML reply with the cancel number; on failure answerText has
    // put the reason there.
    if (ok) text = reply;
    return ok;
}

// Audits a list in one transaction and returns the keys that were audited; an invoice missing from
// the result was passed over. The heads are read together, and invoicesOfRefs turns them into
// located invoices, collecting the keys settled on the spot and the references it does not know.
QSet<qint64> SaleBillBO::auditBatch(const QList<DocRef>& refs, QList<DocRef>* unknown)
{
    m_saved.reset();
    Transaction t(*m_s.db);
    const QHash<qint64, RecordSet> heads = headsByKey(m_s, QStringLiteral("SaleBillVouch"), QStringLiteral("SBVID"), refs);
    QSet<qint64> cash;
    const QList<salebill::Located> invoices =
        invoicesOfRefs(m_s, refs, heads, &salebill::locatedOf, &salebill::Located::customer, cash, unknown);
    QSet<qint64> audited;
    for (const qint64 id : salebill::auditInvoiceSet(m_s, invoices, cash)) audited.insert(id);
    // The commit comes after the whole set, so the audits of one batch become permanent together.
    t.commit();
    return audited;
}

// Undoes an audit for daily and opening invoices alike; opening ones are recognised by the
// condition and go through signOpening. The saved invoice is dropped first because the undo
// changes the head it describes.
bool SaleBillBO::cancelAudit(const QString& condition, QString& text)
{
    m_saved.reset();
    if (const auto c = readSignCondition(condition, QStringLiteral("SBVID")); c && c->opening) {
        QString reply;
        return answerText([&] { return runWrite(m_s, [&] { return signOpening(condition, true, reply); }); }, text);
    }
    return answerText(
        [&] {
            return runWrite(m_s, [&] {
                bool cash = false;
                const auto loc = auditTarget(condition, cash);
                if (!loc) return DocAnswer::refused();
                if (const QString r = storedWriteRefusal(m_s, loc->customer, loc->department); !r.isEmpty())
                    return DocAnswer::refused(r);
                // Tested here because cancelAuditInvoice takes an existing auditor for granted.
                if (loc->verifier.trimmed().isEmpty()) return DocAnswer::refused(kNotAudited);
                return salebill::cancelAuditInvoice(m_s, *loc);
            });
        },
        text);
}

// A blank or unreadable key to leave out is passed on as 0.
CustomerCredit SaleBillBO::creditFigures(const QString& customer, const QString& leftOutKey) const
{
    return CustomerCreditFigures(m_s, customer.trimmed(), leftOutKey.trimmed().toLongLong());
}

// ---------------------------------------------------------------- opening

namespace {

// Type and number are used when both are given, otherwise the key. The bFirst condition keeps
// daily invoices out, even if the key or the number belongs to one.
std::optional<Located> openingInvoice(const Session& s, const QString& type, const QString& number, const QString& key)
{
    const RecordSet rs =
        !type.isEmpty() && !number.isEmpty()
            ? s.db->query(QStringLiteral("SELECT * FROM SaleBillVouch WHERE cVouchType = ? AND cSBVCode = ? AND bFirst = 1"),
                          {type, number})
            : s.db->query(QStringLiteral("SELECT * FROM SaleBillVouch WHERE SBVID = ? AND bFirst = 1"), {key.toLongLong()});
    return salebill::locatedOf(rs);
}

}  // namespace

// Signs or unsigns an opening invoice within the write its callers have started.
DocAnswer SaleBillBO::signOpening(const QString& condition, bool cancel, QString& reply)
{
    const auto c = readSignCondition(condition, QStringLiteral("SBVID"));
    if (!c) return DocAnswer::refused();
    const auto loc = openingInvoice(m_s, c->type, c->number, c->key);
    // A deleted invoice may still have opening rows in the ledger. Cancelling removes them by type
    // and number, while auditing needs the invoice itself and is refused.
    if (!loc) {
        if (!cancel) return DocAnswer::refused();
        return cancelOpeningRows(m_s, c->type, c->number, QStringLiteral("发票") + c->number);
    }
    if (isStale(c->version, loc->version)) return DocAnswer::refused();
    if (const QString r = storedWriteRefusal(m_s, loc->customer, loc->department); !r.isEmpty()) return DocAnswer::refused(r);
    if (!cancel) return salebill::auditOpeningInvoice(m_s, *loc, reply);
    if (loc->verifier.trimmed().isEmpty()) return DocAnswer::refused(kNotAudited);
    return salebill::cancelAuditInvoice(m_s, *loc);
}

// Gives the reason why an opening invoice can no longer be changed or removed, or an empty text.
QString SaleBillBO::openingRefusal(const QString& key) const
{
    const auto loc = salebill::locateById(m_s, key.trimmed().toLongLong());
    if (!loc) return kGone;
    if (loc->row[QStringLiteral("bIAFirst")].toBool()) return kInitialInvoice;
    // One line with a settled amount in either currency is enough. Null counts as 0, so lines that
    // were never settled do not match.
    const bool settled =
        m_s.db
            ->scalar(QStringLiteral("SELECT 1 FROM SaleBillVouchs WHERE SBVID = ? AND (COALESCE(iMoneySum, 0) <> 0 "
                                    "OR COALESCE(iExchSum, 0) <> 0)"),
                     {loc->id})
            .isValid();
    return settled ? kOpeningProcessed : QString();
}

namespace {

// The closing `true` marks the condition as an opening one, which leads audit and cancelAudit into
// signOpening.
QString saleSignCondition(const QString& key, const QString& type, const QString& number)
{
    return signConditionText(QStringLiteral("SBVID"), SignCondition{key, type, number, QString(), true});
}

}  // namespace

// Saves and signs an opening invoice as one write. A changed one has its audit cancelled first,
// since saveDoc refuses audited invoices; then it is saved and audited again. A refusal at one
// step ends the sequence with that step's text.
bool SaleBillBO::saveOpening(QDomDocument& head, QDomDocument& body, bool modify, const QString& loadedNumber,
                             QString& key, QString& text)
{
    // save and the methods below it read m_opening to mark and check the invoice, so it is
    // switched on for the whole sequence and put back at the end, whether the write succeeded or
    // not.
    const bool wasOpening = std::exchange(m_opening, true);
    // The steps work on copies, so the caller's rowsets and key stay as they were when a later
    // step refuses.
    QDomDocument h = head.cloneNode(true).toDocument();
    QDomDocument b = body.cloneNode(true).toDocument();
    QString savedKey = key;
    const bool ok = answerText(
        [&] {
            return runWrite(m_s, [&] {
                if (const QString r = openingClosedRefusal(m_s); !r.isEmpty()) return DocAnswer::refused(r);
                QString out;
                if (modify) {
                    const RowValues values = rowsetValues(h).value(0);
                    // Searched by the number the card was loaded with, because the rowset may
                    // already hold a newly typed one.
                    const auto loc = openingInvoice(m_s, m_type, loadedNumber, values.value(QStringLiteral("SBVID")));
                    if (!loc) return DocAnswer::refused(kGone);
                    if (isStale(values.value(QStringLiteral("Zorvts")), loc->version)) return DocAnswer::refused(kStale);
                    if (const QString r = openingRefusal(QString::number(loc->id)); !r.isEmpty()) return DocAnswer::refused(r);
                    if (!cancelAudit(saleSignCondition(QString::number(loc->id), loc->type, loc->number), out))
                        return DocAnswer::refused(out);
                    // The cancel raised the version the save must carry.
                    setFirstRowValue(h, QStringLiteral("Zorvts"),
                                     QString::number(salebill::locateById(m_s, loc->id)->version));
                }
                setFirstRowValue(h, QStringLiteral("bFirst"), QStringLiteral("1"));
                out = save(h, b, modify, savedKey);
                if (!out.isEmpty()) return DocAnswer::refused(out);
                const RowValues saved = rowsetValues(h).value(0);
                // The number is read from the saved rowset, since the insert may have given
                // another than the card showed.
                if (!audit(saleSignCondition(savedKey, m_type, saved.value(QStringLiteral("cSBVCode"))), out))
                    return DocAnswer::refused(out);
                return DocAnswer::done();
            });
        },
        text);
    m_saved.reset();
    if (ok) {
        key = savedKey;
        DocRows d;
        // Read once more because the audit changed the head after save had filled the copies; the
        // caller needs the present version for the next change.
        if (readStored(savedKey.toLongLong(), d)) writeDoc(d, head, body);
    }
    m_opening = wasOpening;
    return ok;
}

// Removes an opening invoice together with its ledger rows, provided opening entries are still
// accepted and nothing of it has been settled.
DocAnswer SaleBillBO::removeOpening(const QString& key, const QString& version)
{
    m_saved.reset();
    return runWrite(m_s, [&] {
        if (const QString r = openingClosedRefusal(m_s); !r.isEmpty()) return DocAnswer::refused(r);
        // With no type or number given, the search goes by key. The result is not const because it
        // is located again after a cancelled audit.
        auto loc = openingInvoice(m_s, QString(), QString(), key.trimmed());
        if (!loc) return DocAnswer::refused(kGone);
        if (const QString r = storedWriteRefusal(m_s, loc->customer, loc->department); !r.isEmpty())
            return DocAnswer::refused(r);
        if (isStale(version, loc->version)) return DocAnswer::refused(kStale);
        if (const QString r = openingRefusal(key); !r.isEmpty()) return DocAnswer::refused(r);
        // The sign goes first: a signed head is not deleted.
        if (!loc->verifier.trimmed().isEmpty()) {
            const DocAnswer a = salebill::cancelAuditInvoice(m_s, *loc);
            if (!a.ok) return a;
            // Cancelling raised the version, so the delete below would fail with the one located
            // before.
            loc = salebill::locateById(m_s, loc->id);
            if (!loc) return DocAnswer::refused(kGone);
        }
        if (!deleteAtVersion(m_s, salebill::kHead, loc->id, loc->version)) return DocAnswer::refused(kStale);
        deleteLines(m_s, salebill::lineTable(), QString::number(loc->id));
        return DocAnswer::done();
    });
}

// Gives the outcome of removeOpening as a flag, with the reason for a refusal in `text`.
bool SaleBillBO::deleteOpening(const QString& key, const QString& version, QString& text)
{
    return answerText([&] { return removeOpening(key, version); }, text);
}

}  // namespace arap
