/*
 * Keeps the documents of Ap_Vouch and their lines in Ap_Vouchs: reading, moving between them,
 * editing by cell, numbering, saving, auditing and deleting. The card's XML is turned into rows,
 * worked on, and written back to the XML after success. check, save and audit are meant to follow
 * one another: check leaves the rows it passed and save leaves the head it stored, each used once
 * by the next step to spare a second look. Writes go through the write runner and carry the row
 * version Zorvts, so a document changed meanwhile is refused. Opening documents share the tables
 * and are told apart by bStartFlag, which m_opening selects; saving, signing and removing them has
 * its own methods at the end.
 */
#include "platform/docsvc/other/ApVouchBO.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DocNumbering.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/docsvc/StoredCardTemplates.h"
#include "platform/docsvc/WriteRunner.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/session/Direction.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"

#include <utility>

namespace arap {

using otherdoc::Located;

namespace {

// The refusal of deleteVouch for a head whose cCoVouchType is "ZZ".
const QString kAdvanceExpenseNoDelete = QStringLiteral("代垫费用生成的应收单不能删除。");
const QString kAttachmentsFirst = QStringLiteral("请先请删除单据附件！");
// Fields the card sets on a checked head before it saves it.
const QStringList kMarkedAfterCheck{QStringLiteral("bChecked")};

// The head row a search found.
Located locatedOf(const RecordSet& rs)
{
    // Reads the first row of the record set, so the caller makes sure there is one. The whole row
    // is kept beside the picked values because later steps look at further columns, such as
    // cCoVouchType before a delete and the open amounts of an opening document. The checker is
    // trimmed, since a non-empty checker is what marks a document as audited.
    Located l;
    l.row = rs;
    l.autoId = rs[QStringLiteral("Auto_ID")].toInt64();
    l.cLink = rs[QStringLiteral("cLink")].toString();
    l.type = rs[QStringLiteral("cVouchType")].toString();
    l.number = rs[QStringLiteral("cVouchID")].toString();
    l.version = rs[QStringLiteral("Zorvts")].toInt64();
    l.checker = rs[QStringLiteral("cCheckMan")].toString().trimmed();
    l.partner = rs[QStringLiteral("cDwCode")].toString();
    l.department = rs[QStringLiteral("cDeptCode")].toString();
    return l;
}

}  // namespace

ApVouchBO::ApVouchBO() = default;
ApVouchBO::~ApVouchBO() = default;

// Drops what an earlier check or save left behind, so that a later save or audit does not rely on
// rows handled before this initialisation.
void ApVouchBO::afterInit()
{
    m_checked.reset();
    m_saved.reset();
}

QStringList ApVouchBO::headFields() const { return otherdoc::headFields(m_s.side); }

QStringList ApVouchBO::bodyFields() { return otherdoc::bodyFields(); }

// ---------------------------------------------------------------- reading

void ApVouchBO::writeDoc(const DocRows& d, QDomDocument& head, QDomDocument& body) const
{
    writeRows(d, headFields(), bodyFields(), head, body);
}

namespace {

// The names the card shows beside the head's codes, read with the head:
// `alias` is the head table's name or alias.
QString headNames(const PartnerColumns& p, const QString& alias)
{
    // Subqueries rather than joins: a code without an archive row gives a null name and the head
    // row stays, and the head is not multiplied. MAX makes a single value where a type code has
    // several rows in Ap_VouchType. The alias is "v" in loadStored and the bare table name in
    // insertDoc, where the inserted row is read back with the same name columns.
    return QStringLiteral("(SELECT w.%1 FROM %3 w WHERE w.%4 = %5.cDwCode) AS partnerName, "
                          "(SELECT w.%2 FROM %3 w WHERE w.%4 = %5.cDwCode) AS partnerAbbr, "
                          "(SELECT d.cDepName FROM Department d WHERE d.cDepCode = %5.cDeptCode) AS cDepName, "
                          "(SELECT s.cPersonName FROM Person s WHERE s.cPersonCode = %5.cPerson) AS cPersonName, "
                          "(SELECT MAX(t.cTypeName) FROM Ap_VouchType t WHERE t.cTypeCode = %5.cVouchType) AS cTypeName")
        .arg(p.name, p.abbr, p.table, p.code, alias);
}

}  // namespace

// Finds the document by key within the system and the opening flag of this object, so an opening
// document is not found while m_opening is false. The left join keeps a head that has no lines.
// The constant column arap_lines stands between the head's columns and the line's, because both
// tables carry names such as cLink, and the split is made at it.
bool ApVouchBO::loadStored(const QString& cLink, DocRows& d, Located* located) const
{
    // The head and its lines in one statement.
    const HeadAndLines stored = splitHeadAndLines(
        m_s.db->query(QStringLiteral("SELECT v.*, %1, 1 AS arap_lines, l.* "
                                     "FROM Ap_Vouch v LEFT JOIN Ap_Vouchs l ON l.cLink = v.cLink "
                                     "WHERE v.cLink = ? AND v.cFlag = ? AND COALESCE(v.bStartFlag, 0) = ? ORDER BY l.Auto_id")
                          .arg(headNames(partnerColumns(m_s.isAp()), QStringLiteral("v"))),
                      {cLink, m_s.sysId(), m_opening ? 1 : 0}),
        QStringLiteral("arap_lines"), QStringLiteral("Auto_id"));
    // A miss leaves d and located as the caller passed them.
    if (stored.head.isEmpty()) return false;
    readStored(stored.head, stored.lines, d, located);
    return true;
}

// Fills the rows from a head record and its line records. It serves both loadStored and insertDoc,
// so both must supply the name columns that headNames selects.
void ApVouchBO::readStored(const RecordSet& rs, const RecordSet& ls, DocRows& d, Located* located) const
{
    const PartnerColumns p = partnerColumns(m_s.isAp());
    if (located) *located = locatedOf(rs);
    const QString cLink = rs[QStringLiteral("cLink")].toString();
    RowValues& head = d.head;
    // Starts from an empty head, so nothing the caller had in d, such as an edited value or an old
    // name, survives beside the stored values.
    head = RowValues();
    head.set(QStringLiteral("auto_id"), rs[QStringLiteral("Auto_ID")].toString());
    readColumns(head, rs, 0, otherdoc::headColumns(m_s.side));
    head.set(p.name, rs[QStringLiteral("partnerName")].toString());
    head.set(p.abbr, rs[QStringLiteral("partnerAbbr")].toString());
    head.set(QStringLiteral("cDepName"), rs[QStringLiteral("cDepName")].toString());
    head.set(QStringLiteral("cPersonName"), rs[QStringLiteral("cPersonName")].toString());
    head.set(QStringLiteral("cTypeName"), rs[QStringLiteral("cTypeName")].toString());

    d.lines.clear();
    for (int r = 0; r < ls.recordCount(); ++r) {
        RowValues l;
        // The line's own Auto_id is carried along with its values; the link is taken from the
        // head, not from the line record.
        l.set(QStringLiteral("Auto_id"), ls.at(r, QStringLiteral("Auto_id")).toString());
        l.set(QStringLiteral("cLink"), cLink);
        readColumns(l, ls, r, otherdoc::lineColumns());
        // The shown direction is not stored as text but derived from the line's debit flag: bd_c
        // true gives 借, false gives 贷.
        l.set(QStringLiteral("cDirection"),
              ls.at(r, QStringLiteral("bd_c")).toBool() ? QStringLiteral("借") : QStringLiteral("贷"));
        d.lines << l;
    }
}

bool ApVouchBO::mayRead(const QString& partner, const QString& department) const
{
    return m_readable.mayRead(m_s, partner, department);
}

// Gives the key of the nearest document of the type that the operator may read, or an empty string
// when there is none. Unreadable ones are passed over: going forward from "0005", with "0006" not
// readable, the answer is "0007". With fromEdge the starting number is ignored and the search
// begins at the first or last document.
QString ApVouchBO::neighbour(const QString& type, int direction, const QString& fromNumber, bool forward,
                             bool fromEdge) const
{
    QString sql = QStringLiteral("SELECT cLink, cDwCode, cDeptCode FROM Ap_Vouch WHERE cFlag = ? AND cVouchType = ? "
                                 "AND COALESCE(bStartFlag, 0) = ?");
    SqlParams params{m_s.sysId(), type, m_opening ? 1 : 0};
    // A direction of -1 means both debit and credit documents; 0 or 1 restricts the search to one
    // of them.
    if (direction >= 0) {
        sql += QStringLiteral(" AND bd_c = ?");
        params.push_back(direction);
    }
    // The comparison is strict, so the document started from is not its own neighbour.
    if (!fromEdge) {
        sql += forward ? QStringLiteral(" AND cVouchID > ?") : QStringLiteral(" AND cVouchID < ?");
        params.push_back(fromNumber);
    }
    // The sort follows the way of the search, so the first row that qualifies is the nearest one.
    // With fromEdge, ascending starts at the lowest number and descending at the highest.
    sql += forward ? QStringLiteral(" ORDER BY cVouchID ASC") : QStringLiteral(" ORDER BY cVouchID DESC");
    return firstReadable(m_s, sql, params, QStringLiteral("cLink"),
                         [this](const QString& partner, const QString& dept) { return mayRead(partner, dept); });
}

// ---------------------------------------------------------------- templates

// ---------------------------------------------------------------- load

bool ApVouchBO::load(const QString& condition, QDomDocument& head, QDomDocument& body, int& vtId, QString& errText)
{
    // Works in two modes: keytype 0 builds a blank head, other values read a stored document by
    // key or by its place among its neighbours. A failure gives empty rowsets together with the
    // reason, so the card does not go on showing an earlier document.
    errText.clear();
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) {
        errText = kBadCondition;
        writeDoc(DocRows(), head, body);
        return false;
    }
    const RowValues c = RowValues::fromElement(e);
    const QString type = c.value(QStringLiteral("cVouchType")).trimmed();
    // toInt gives 0 for missing or non-numeric text, so a condition without a keytype asks for a
    // new document and one without a location reads by key.
    const int keyType = c.value(QStringLiteral("keytype")).trimmed().toInt();
    const int location = c.value(QStringLiteral("location")).trimmed().toInt();
    try {
        if (keyType == 0) {
            // A new document reads the numbering rules afresh.
            if (m_s.typeMemo) m_s.typeMemo->forgetRules();
            RowValues h = otherdoc::blankHead(m_s, c);
            h.set(QStringLiteral("bStartFlag"), flagText(m_opening));
            // A template already chosen by the caller overrides what the blank head holds; 0 means
            // none was chosen.
            if (vtId != 0) h.set(QStringLiteral("VT_ID"), QString::number(vtId));
            writeDoc(DocRows{h, {}}, head, body);
            return true;
        }
        const QString key = c.value(QStringLiteral("cLink")).trimmed();
        // Stays -1, meaning no restriction, unless the condition moves between documents and says
        // which sign it wants. What that sign means as debit or credit depends on the side, hence
        // debitOf.
        int direction = -1;
        const QString bplus = c.value(QStringLiteral("bplus")).trimmed();
        if (location != 0 && !bplus.isEmpty()) direction = debitOf(xmlFlag(bplus), m_s.side) ? 1 : 0;
        // The key is the type followed by the number, while neighbours are compared by number.
        // With type "R0", the key "R00012" gives "0012"; a key that does not begin with the type
        // is taken as the number itself.
        const QString keyNumber = key.startsWith(type) ? key.mid(type.size()) : key;

        QString target;
        // 1 is the first document, 4 the last, 2 the previous and 3 the next one from the key;
        // other values read the key itself.
        switch (location) {
        case 1: target = neighbour(type, direction, QString(), true, true); break;
        case 4: target = neighbour(type, direction, QString(), false, true); break;
        case 2:
        case 3:
            target = neighbour(type, direction, keyNumber, location == 3, false);
            // At either end there is no neighbour, so the card stays on the document it shows.
            if (target.isEmpty()) target = key;
            break;
        default: target = key; break;
        }

        DocRows d;
        // The rights are tested again after loading, because a key given directly did not pass
        // through neighbour and its filter.
        bool found = !target.isEmpty() && loadStored(target, d);
        const QString partner = d.head.value(QStringLiteral("cDwCode"));
        const QString department = d.head.value(QStringLiteral("cDeptCode"));
        // The refusal names neither partner nor department: the document
        // is one the operator may not read, so is what it names.
        if (found && !mayRead(partner, department)) {
            errText = kNoReadRight;
            found = false;
        }
        if (!found) {
            vtId = 0;
            // With no document on the card both ends count as reached.
            m_atFirst = m_atLast = true;
            writeDoc(DocRows(), head, body);
            // A key that finds nothing is not an error: the result is true with empty rowsets. It
            // is false when the document was found but may not be read.
            return errText.isEmpty();
        }
        vtId = d.head.value(QStringLiteral("VT_ID")).toInt();
        // After a move the ends are judged with the same restriction as the move. A document read
        // by key has no such restriction, so its own bd_c decides and it is placed among documents
        // of the same direction.
        const int flagDirection = location != 0 ? direction : (xmlFlag(d.head.value(QStringLiteral("bd_c"))) ? 1 : 0);
        const QString number = d.head.value(QStringLiteral("cVouchID"));
        // An end is reached when no readable neighbour is left, which can be so although further
        // documents exist in the table.
        m_atFirst = neighbour(type, flagDirection, number, false, false).isEmpty();
        m_atLast = neighbour(type, flagDirection, number, true, false).isEmpty();
        writeDoc(d, head, body);
        return true;
    } catch (const Error& ex) {
        // A database fault is handed to the card as text instead of being raised further.
        errText = ex.description();
        writeDoc(DocRows(), head, body);
        return false;
    }
}

bool ApVouchBO::GetVouchData(const QString& condition, QDomDocument& head, QDomDocument& body, int, QString& errText)
{
    // Starts with no template, so a new document keeps the one its blank head brings; the template
    // number that load gives back is dropped.
    int vtId = 0;
    return load(condition, head, body, vtId, errText);
}

// ---------------------------------------------------------------- numbers

namespace {

NumberInUse numberInUse(Db& db, const QString& type)
{
    // Looks at type and number alone, without the system or the opening flag, so a number held by
    // an opening document also counts as used. The function keeps a reference to db and must not
    // outlive it.
    return [&db, type](const QString& n) {
        return db.scalar(QStringLiteral("SELECT 1 FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ?"), {type, n}).isValid();
    };
}

}  // namespace

QString ApVouchBO::provisionalNumber(const QString& vouchType, const QDomDocument&, const QString&)
{
    const QString type = vouchType.trimmed();
    Db& db = *m_s.db;
    const QString number = peekNumber(db, readNumberRule(m_s, type), m_s.sysId(), numberInUse(db, type));
    // Remembered per type, because insertDoc must later tell a number the operator typed from the
    // one merely offered here. passedCheck also compares it, so a number offered anew makes an
    // earlier check void.
    m_provisional.insert(type, number);
    return number;
}

bool ApVouchBO::allowManualNumber(const QString& vouchType)
{
    return readNumberRule(*m_s.db, vouchType.trimmed()).allowsTyping();
}

bool ApVouchBO::retakeNumber(const QString& vouchType) { return readNumberRule(*m_s.db, vouchType.trimmed()).retake; }

// ---------------------------------------------------------------- field change

bool ApVouchBO::fieldChange(const QString& cell, QDomDocument& head, QDomDocument& body, QString& errText)
{
    // applyCell reads the cell and the rowsets and calls back with the place and value. The
    // callback chooses between line and head, and both rules may change further fields of the
    // document.
    return applyCell(
        cell, head, body,
        [this](DocRows& d, bool line, int row, const QString& key, const QString& value, QString& err) {
            const bool ok =
                line ? otherdoc::applyBodyField(m_s, d, row, key, value, err) : otherdoc::applyHeadField(m_s, d, key, value, err);
            // Amounts as the ledger will post them.
            if (ok) roundAmounts(d, otherdoc::headColumns(m_s.side), otherdoc::lineColumns(), m_s.amountDecimals);
            return ok;
        },
        headFields(), bodyFields(), errText);
}

bool ApVouchBO::CellCheck(const QString& cell, QDomDocument& head, QString& errText)
{
    // For a head cell checked without its lines: an empty body stands in, and whatever the change
    // would do to lines is dropped with it.
    QDomDocument body = makeRowset(bodyFields(), {});
    return fieldChange(cell, head, body, errText);
}

void ApVouchBO::newBodyLine(QDomDocument& head, QDomDocument& body, int& line)
{
    DocRows d = readRows(head, body);
    if (line < 1) line = int(d.lines.size()) + 1;
    while (d.lines.size() < line) d.lines << RowValues();
    otherdoc::fillLineDefaults(d, line);
    writeDoc(d, head, body);
}

// ---------------------------------------------------------------- check and save

QString ApVouchBO::modifyRefusal(const RowValues& head) const
{
    // Tests only that the document still exists and is not audited. Rights and version are left to
    // updateDoc, which reads the stored head again inside the write.
    const RecordSet rs = m_s.db->query(
        QStringLiteral("SELECT cCheckMan FROM Ap_Vouch WHERE cLink = ? AND cFlag = ? AND COALESCE(bStartFlag, 0) = ?"),
        {head.value(QStringLiteral("cLink")).trimmed(), m_s.sysId(), m_opening ? 1 : 0});
    if (rs.isEmpty()) return kGone;
    if (!rs[QStringLiteral("cCheckMan")].toString().trimmed().isEmpty()) return kAuditedNoModify;
    return QString();
}

bool ApVouchBO::passedCheck(const DocRows& d, bool isNew)
{
    // The remembered check is taken away whatever the answer, so it serves one save at most and
    // the next one checks afresh.
    const std::optional<Checked> c = std::exchange(m_checked, std::nullopt);
    // The check counts only for the same kind of save, the same offered number and the same rows.
    // bChecked is left out of the comparison because the card sets it between check and save;
    // without that exception the rows would differ in that field.
    return c && c->isNew == isNew
           && c->provisional == m_provisional.value(d.head.value(QStringLiteral("cVouchType")).trimmed())
           && sameDocument(d, c->rows, kMarkedAfterCheck);
}

bool ApVouchBO::check(QDomDocument& head, QDomDocument& body, QString& errText, bool isNew)
{
    // Cleared first, so a check that is refused or fails leaves nothing for save to rely on.
    m_checked.reset();
    return answerText(
        [&] {
            DocRows d = readRows(head, body);
            // The flag and the rounding are applied here exactly as in save. Both must stay alike,
            // or sameDocument finds a difference and the save checks a second time.
            d.head.set(QStringLiteral("bStartFlag"), flagText(m_opening));
            roundAmounts(d, otherdoc::headColumns(m_s.side), otherdoc::lineColumns(), m_s.amountDecimals);
            const QString provisional = m_provisional.value(d.head.value(QStringLiteral("cVouchType")).trimmed());
            // Modify: the stored document's state decides before the fields do.
            QString refusal = isNew ? QString() : modifyRefusal(d.head);
            if (refusal.isEmpty()) refusal = otherdoc::checkDoc(m_s, d);
            // Asked last and for new documents only. The offered number goes along so that it can
            // be told from a typed one.
            if (refusal.isEmpty() && isNew) refusal = otherdoc::duplicateNumberRefusal(m_s, d.head, provisional);
            if (!refusal.isEmpty()) return DocAnswer::refused(refusal);
            // The card gets the lines back as they stand after rounding and checking, so the save
            // that follows reads the same lines that are remembered below.
            fillRowset(body, bodyFields(), d.lines);
            // Moves the rows out of d, so this must remain their last use.
            m_checked = Checked{std::move(d), isNew, provisional};
            return DocAnswer::done();
        },
        errText);
}

bool ApVouchBO::save(QDomDocument& head, QDomDocument& body, QString& errText, bool isNew)
{
    // Forgets an earlier save at once: if this one is refused, a following audit must not find the
    // head of the one before.
    m_saved.reset();
    return answerText(
        [&] {
            DocRows d = readRows(head, body);
            // The opening flag comes from the object, not from what the card sent.
            d.head.set(QStringLiteral("bStartFlag"), flagText(m_opening));
            roundAmounts(d, otherdoc::headColumns(m_s.side), otherdoc::lineColumns(), m_s.amountDecimals);
            // The card checks right before it saves; what that check passed
            // is not read again. A number in use is the insert's to find.
            const bool checked = passedCheck(d, isNew);
            const DocAnswer a = runWrite(m_s, [&] {
                // Runs inside the write, so the state is judged in the same transaction that
                // changes it. After a passed check both tests are skipped; for a changed document
                // updateDoc still tests existence, rights, version and audit against the stored
                // row.
                QString refusal = checked || isNew ? QString() : modifyRefusal(d.head);
                if (refusal.isEmpty() && !checked) refusal = otherdoc::checkDoc(m_s, d);
                if (!refusal.isEmpty()) return DocAnswer::refused(refusal);
                return saveDoc(d, isNew);
            });
            // The card's rowsets are replaced only after success; after a refusal they still hold
            // what the operator entered.
            if (a.ok) writeDoc(d, head, body);
            return a;
        },
        errText);
}

bool ApVouchBO::saveGenerated(QDomDocument& head, QDomDocument& body, QString& errText)
{
    // Stores a new document that counts as audited from the start. The checker is written straight
    // onto the head and auditDoc is not called, so the posting that goes with an audit is not made
    // here.
    m_saved.reset();
    m_checked.reset();
    return answerText(
        [&] {
            // Raised as a fault, not answered as a refusal: outside the caller's transaction the
            // document could remain stored although the processing that made it is undone.
            if (!m_s.db->inTransaction())
                throw Error(kLedgerError, QStringLiteral("saveGenerated"), QStringLiteral("处理生成的单据只能在处理的事务中保存。"));
            DocRows d = readRows(head, body);
            roundAmounts(d, otherdoc::headColumns(m_s.side), otherdoc::lineColumns(), m_s.amountDecimals);
            // Must be read before the insert. insertDoc stores bPerform as false and then replaces
            // the head with the stored row, so a 1 sent by the caller would be lost; it is put
            // back by the update below.
            const bool performed = xmlFlag(d.head.value(QStringLiteral("bPerform")));
            const DocAnswer a = runWrite(m_s, [&] {
                if (const QString refusal = otherdoc::checkDoc(m_s, d); !refusal.isEmpty()) return DocAnswer::refused(refusal);
                Located stored;
                const DocAnswer w = insertDoc(d, stored);
                if (!w.ok) return w;
                // Falls back to the operator's id when there is no name, because an empty checker
                // would make the document count as unaudited.
                const QString checker = m_s.operatorName.isEmpty() ? m_s.operatorId : m_s.operatorName;
                if (!updateAtVersion(m_s, otherdoc::kHead,
                                     {{QStringLiteral("cCheckMan"), checker}, {QStringLiteral("bPerform"), performed}},
                                     stored.autoId, stored.version))
                    return DocAnswer::refused(kStale);
                // Read again, because the rows given back by the insert are older than the checker
                // and bPerform just written.
                if (!loadStored(stored.cLink, d)) return DocAnswer::refused(kGone);
                return DocAnswer::done();
            });
            if (a.ok) writeDoc(d, head, body);
            return a;
        },
        errText);
}

bool ApVouchBO::saveEntered(QDomDocument& head, QDomDocument& body, QString& errText, bool isNew)
{
    // The mark may differ from what check saw without costing a second check, since passedCheck
    // leaves this field out.
    setFirstRowValue(head, QStringLiteral("bChecked"), QStringLiteral("1"));
    return save(head, body, errText, isNew);
}

DocAnswer ApVouchBO::saveDoc(DocRows& d, bool isNew)
{
    // The card goes on with the document as stored: a new one as its
    // inserts gave it back, a changed one read again.
    Located stored;
    const DocAnswer a = isNew ? insertDoc(d, stored) : updateDoc(d);
    if (!a.ok) return a;
    // updateDoc has put the new key into the head by now, so a document whose number was changed
    // is found under its new key.
    if (!isNew && !loadStored(d.head.value(QStringLiteral("cLink")), d, &stored)) return DocAnswer::refused(kGone);
    // Kept for an audit that follows directly, which can then do without searching for the head.
    m_saved = std::move(stored);
    return a;
}

namespace {

// The head's values as stored, with what only the service writes.
ColumnValues storedHead(const Session& s, const RowValues& h)
{
    // The open amounts start out equal to the full ones: an iAmount of 1000.00 gives an iRAmount
    // of 1000.00. An update sets them again in the same way, which holds because updateDoc refuses
    // an audited document. An amount that cannot be read becomes zero.
    ColumnValues values = editableValues(h, otherdoc::headColumns(s.side));
    const QString quantity = h.value(QStringLiteral("iAmount_s"));
    setColumnValue(values, QStringLiteral("iRAmount"), readAmount(h.value(QStringLiteral("iAmount"))).value_or(Money()));
    setColumnValue(values, QStringLiteral("iRAmount_f"), readAmount(h.value(QStringLiteral("iAmount_f"))).value_or(Money()));
    // An empty quantity stays null, while text that is not a number becomes 0.
    setColumnValue(values, QStringLiteral("iRAmount_s"),
                   quantity.trimmed().isEmpty() ? SqlValue(kNull) : SqlValue(readNumber(quantity).value_or(0)));
    setColumnValue(values, QStringLiteral("cFlag"), s.sysId());
    return values;
}

void placeNumber(ColumnValues& values, const QString& type, const QString& number)
{
    // Number and key are set together because the key contains the number: type "R0" and number
    // "0012" give the key "R00012", and the lines are joined to the head by that key.
    setColumnValue(values, QStringLiteral("cVouchID"), number);
    setColumnValue(values, QStringLiteral("cLink"), type + number);
}

}  // namespace

// Writes the head first, since its final number decides the key the lines need. The stored rows
// then replace d, so the caller sees the number and row version actually written.
DocAnswer ApVouchBO::insertDoc(DocRows& d, Located& stored)
{
    RowValues& h = d.head;
    const QString type = h.value(QStringLiteral("cVouchType")).trimmed();
    const NumberRule rule = readNumberRule(m_s, type);
    // The columns set below follow the card's values, so operator, opening flag, perform flag and
    // version come from the service whatever the card sent.
    ColumnValues values = storedHead(m_s, h);
    setColumnValue(values, QStringLiteral("cOperator"), m_s.operatorName.isEmpty() ? SqlValue(kNull) : SqlValue(m_s.operatorName));
    setColumnValue(values, QStringLiteral("bStartFlag"), m_opening);
    setColumnValue(values, QStringLiteral("bPerform"), false);
    setColumnValue(values, QStringLiteral("Zorvts"), 0);

    const QString number = h.value(QStringLiteral("cVouchID")).trimmed();
    // A number counts as typed when the rule allows typing and it is neither empty nor the one
    // offered. If "0007" was offered, leaving it there is not typing, while "0100" is.
    const bool typed = rule.allowsTyping() && !number.isEmpty() && number != m_provisional.value(type);
    QString link;
    // The number is settled inside the insert, so the callback places it in the values and also
    // catches the key for the lines. No test for used numbers is passed in; a number already taken
    // shows up as a missing row below.
    const auto row = insertNumberedRow(
        m_s, otherdoc::kHead, values, rule, number, typed, NumberInUse(),
        [&](ColumnValues& v, const QString& n) {
            placeNumber(v, type, n);
            link = type + n;
        },
        QStringLiteral("*, ") + headNames(partnerColumns(m_s.isAp()), tableName(otherdoc::kHead.table)));
    if (!row) return DocAnswer::refused(otherdoc::kDuplicateNumber);
    const RecordSet lines = insertLines(m_s, otherdoc::lineTable(), d.lines, link);
    // Head and lines come from what the inserts gave back, names included, so no further query is
    // needed.
    readStored(*row, lines, d, &stored);
    return DocAnswer::done();
}

DocAnswer ApVouchBO::updateDoc(DocRows& d)
{
    Db& db = *m_s.db;
    RowValues& h = d.head;
    // The key the card loaded. It is kept apart from the new key, because the stored lines still
    // hang on the old one when the number changes.
    const QString oldLink = h.value(QStringLiteral("cLink")).trimmed();
    const RecordSet stored =
        db.query(QStringLiteral("SELECT * FROM Ap_Vouch WHERE cLink = ? AND cFlag = ? AND COALESCE(bStartFlag, 0) = ?"),
                 {oldLink, m_s.sysId(), m_opening ? 1 : 0});
    if (stored.isEmpty()) return DocAnswer::refused(kGone);
    // Judged on the stored partner and department, not on those in the edited head, which may have
    // been changed on the card.
    const QString rights =
        storedWriteRefusal(m_s, stored[QStringLiteral("cDwCode")].toString(), stored[QStringLiteral("cDeptCode")].toString());
    if (!rights.isEmpty()) return DocAnswer::refused(rights);
    const qint64 version = stored[QStringLiteral("Zorvts")].toInt64();
    // The version is compared before the audit state, so a document audited since it was loaded is
    // reported as changed when its version has moved on.
    if (isStale(h.value(QStringLiteral("Zorvts")), version)) return DocAnswer::refused(kStale);
    if (!stored[QStringLiteral("cCheckMan")].toString().trimmed().isEmpty()) return DocAnswer::refused(kAuditedNoModify);

    // A typed number may change while the type stays; the type never does.
    const QString type = h.value(QStringLiteral("cVouchType")).trimmed();
    const NumberRule rule = readNumberRule(m_s, type);
    const QString oldNumber = stored[QStringLiteral("cVouchID")].toString();
    const QString storedType = stored[QStringLiteral("cVouchType")].toString();
    QString number = h.value(QStringLiteral("cVouchID")).trimmed();
    if (number.isEmpty() || !rule.allowsTyping() || type != storedType) number = oldNumber;
    // Asked only for a changed number; an unchanged one would find the document's own row and be
    // refused as a duplicate.
    if (number != oldNumber && numberInUse(db, type)(number)) return DocAnswer::refused(otherdoc::kDuplicateNumber);
    const QString link = type + number;
    ColumnValues values = storedHead(m_s, h);
    setColumnValue(values, QStringLiteral("cVouchType"), storedType);
    placeNumber(values, type, number);

    const LineTable lines = otherdoc::lineTable();
    // The lines are compared with the stored ones, so that the write below deals with the
    // differences and an untouched document can be recognised.
    const RecordSet storedLines =
        db.query(QStringLiteral("SELECT * FROM Ap_Vouchs WHERE cLink = ? ORDER BY Auto_id"), {oldLink});
    const LineDiff diff = diffLines(d.lines, storedLines, lines);
    // Set before the early return, because saveDoc reads the document again by this key in either
    // case.
    h.set(QStringLiteral("cLink"), link);
    // Nothing changed: nothing is written and the version stays.
    if (sameAsStored(values, stored, 0, {&otherdoc::headColumns(m_s.side)}) && !diff.changed()) return DocAnswer::done();

    // The version read above goes into the update, so a change made between that read and this
    // write ends in a refusal instead of being overwritten.
    if (!updateAtVersion(m_s, otherdoc::kHead, values, stored[QStringLiteral("Auto_ID")].toInt64(), version))
        return DocAnswer::refused(kStale);
    // Takes both keys so that the lines can follow a renumbered head: from "0012" to "0015" under
    // type "R0", they go from "R00012" to "R00015".
    writeLines(m_s, lines, d.lines, diff, link, oldLink);
    return DocAnswer::done();
}

// ---------------------------------------------------------------- locate

std::optional<Located> ApVouchBO::locate(const RowValues& c) const
{
    // Gives the first document one of the tries finds, so their order matters. With type "R0", a
    // key field holding "0012" is found by the third try, and a number field holding "R00012" by
    // the fourth.
    Db& db = *m_s.db;
    const QString link = c.value(QStringLiteral("cLink")).trimmed();
    const QString type = c.value(QStringLiteral("cVouchType")).trimmed();
    const QString number = c.value(QStringLiteral("cVouchID")).trimmed();
    // The key first; a batch list may send the number as key or the key as
    // number, so each is tried as the other too.
    const QList<QPair<QString, SqlParams>> tries{
        {QStringLiteral("cLink = ?"), {link}},
        {QStringLiteral("cVouchType = ? AND cVouchID = ?"), {type, number}},
        {QStringLiteral("cVouchType = ? AND cVouchID = ?"), {type, link}},
        {QStringLiteral("cLink = ?"), {number}},
    };
    for (const auto& [where, params] : tries) {
        bool empty = false;
        // A try with an empty part is skipped, so an empty condition finds nothing instead of
        // matching rows with blank columns.
        for (const SqlValue& v : params) empty = empty || v.variant().toString().isEmpty();
        if (empty) continue;
        SqlParams p = params;
        // These follow the try's own values because their placeholders stand after its condition
        // in the statement.
        p.push_back(m_s.sysId());
        p.push_back(m_opening ? 1 : 0);
        const RecordSet rs =
            db.query(QStringLiteral("SELECT * FROM Ap_Vouch WHERE %1 AND cFlag = ? AND COALESCE(bStartFlag, 0) = ?").arg(where), p);
        if (!rs.isEmpty()) return locatedOf(rs);
    }
    return std::nullopt;
}

// The document an audit condition names, as long as it is still the
// version the condition was read from.
std::optional<Located> ApVouchBO::auditTarget(const QString& condition) const
{
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) return std::nullopt;
    const RowValues c = RowValues::fromElement(e);
    auto loc = locate(c);
    // An unreadable condition, a missing document and a stale version all give the same empty
    // result; audit and cancelAudit answer it with a refusal without text.
    if (!loc || isStale(c.value(QStringLiteral("Zorvts")), loc->version)) return std::nullopt;
    return loc;
}

std::optional<Located> ApVouchBO::savedTarget(const QString& condition)
{
    // Taken away even when it does not fit, so a saved head serves one audit at most.
    std::optional<Located> saved = std::exchange(m_saved, std::nullopt);
    if (!saved) return std::nullopt;
    const auto c = conditionAtSavedVersion(condition, saved->version);
    // The condition must name the very document just saved. Otherwise the result is empty and
    // audit looks for the document in the database.
    if (!c || c->value(QStringLiteral("cLink")).trimmed() != saved->cLink) return std::nullopt;
    return saved;
}

// ---------------------------------------------------------------- delete, audit

bool ApVouchBO::deleteVouch(const QString& condition, QString& errText, const QString& zorvts)
{
    // The head of an earlier save may be the one deleted here, so it is forgotten.
    m_saved.reset();
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) {
        errText = kBadCondition;
        return false;
    }
    return answerText(
        [&] {
            return runWrite(m_s, [&] {
                // Located inside the write, so the tests below and the delete work on the row as
                // this transaction sees it.
                const auto loc = locate(RowValues::fromElement(e));
                if (!loc) return DocAnswer::refused(kGone);
                if (const QString r = storedWriteRefusal(m_s, loc->partner, loc->department); !r.isEmpty())
                    return DocAnswer::refused(r);
                if (isStale(zorvts, loc->version)) return DocAnswer::refused(kStale);
                // An audited document has to have its audit cancelled before it can be deleted.
                if (!loc->checker.isEmpty()) return DocAnswer::refused(kAuditedNoDelete);
                if (loc->row[QStringLiteral("cCoVouchType")].toString().trimmed() == QLatin1String("ZZ"))
                    return DocAnswer::refused(kAdvanceExpenseNoDelete);
                // Attachments refer to the head by card number and Auto_ID, and would be left
                // pointing at a missing document if it went first.
                if (m_s.db->scalar(QStringLiteral("SELECT COUNT(*) FROM arap_Attachment WHERE cardnum = ? AND iKeyID = ?"),
                                   {cardNumber(), loc->autoId})
                        .toInt()
                    > 0)
                    return DocAnswer::refused(kAttachmentsFirst);
                // The head goes first and only at the version read above. If it has changed
                // meanwhile, the write is refused before a line is touched.
                if (!deleteAtVersion(m_s, otherdoc::kHead, loc->autoId, loc->version)) return DocAnswer::refused(kStale);
                deleteLines(m_s, otherdoc::lineTable(), loc->cLink);
                return DocAnswer::done();
            });
        },
        errText);
}

bool ApVouchBO::audit(const QString& condition, QString& text)
{
    // A condition marked as opening takes its own way whatever m_opening says, so opening
    // documents can be signed through an object that is not set to them.
    if (const auto c = readSignCondition(condition, QStringLiteral("cLink")); c && c->opening) {
        m_saved.reset();
        return answerText([&] { return runWrite(m_s, [&] { return signOpening(*c); }); }, text);
    }
    // Right after a save the head is known: the audit's own write checks
    // that it is still stored at that version.
    std::optional<Located> saved = savedTarget(condition);
    return answerText(
        [&] {
            return runWrite(m_s, [&] {
                // A head known from the save is used as it is; otherwise the document is searched
                // and its version compared with the condition's.
                const auto loc = saved ? saved : auditTarget(condition);
                // A stale, missing or audited document: the card's own words.
                if (!loc) return DocAnswer::refused();
                const QString rights = storedWriteRefusal(m_s, loc->partner, loc->department);
                if (!rights.isEmpty()) return DocAnswer::refused(rights);
                if (!loc->checker.isEmpty()) return DocAnswer::refused();
                return otherdoc::auditDoc(m_s, *loc);
            });
        },
        text);
}

QSet<QString> ApVouchBO::auditBatch(const QList<DocRef>& refs, QList<DocRef>* unknown)
{
    // Audits several documents in one transaction and gives back the keys that were audited.
    // References that find no document go to unknown when the caller passes a list. Stale ones and
    // those the operator may not write are merely absent from the result.
    m_saved.reset();
    Db& db = *m_s.db;
    Transaction t(db);
    QSet<QString> audited;
    // The system id comes first because its placeholder stands before the key list in the
    // statement.
    SqlParams params{m_s.sysId()};
    QStringList marks;
    QSet<QString> asked;
    for (const DocRef& ref : refs) {
        const QString key = ref.key.trimmed();
        // Blank and repeated keys are left out, so each key has one placeholder and one parameter.
        if (key.isEmpty() || asked.contains(key)) continue;
        asked.insert(key);
        params.emplace_back(key);
        marks << QStringLiteral("?");
    }
    RecordSet heads;
    // An empty list in IN () is not valid SQL. Without keys the record set stays empty and the
    // references end up as unknown.
    if (!marks.isEmpty())
        heads = db.query(QStringLiteral("SELECT * FROM Ap_Vouch WHERE cFlag = ? AND cLink IN (%1)").arg(marks.join(QStringLiteral(", "))),
                         params);
    QHash<QString, int> rowOf;
    const int linkAt = heads.fieldIndex(QStringLiteral("cLink"));
    // Keys are trimmed here as they are in the references, otherwise padding in the column would
    // make them miss each other.
    for (int r = 0; r < heads.recordCount(); ++r) rowOf.insert(heads.at(r, linkAt).toString().trimmed(), r);

    QList<Located> docs;
    QHash<qint64, QString> keyOf;
    QSet<QString> taken;
    for (const DocRef& ref : refs) {
        const QString key = ref.key.trimmed();
        const auto found = rowOf.constFind(key);
        // Stands before the test for repeats, so an unknown key given twice is reported twice.
        if (found == rowOf.constEnd()) {
            if (unknown) unknown->append(ref);
            continue;
        }
        // A repeated key is audited once, judged by the version of its first reference.
        if (taken.contains(key)) continue;
        taken.insert(key);
        // Wraps the one row in a record set of its own, because locatedOf reads the first row of
        // what it gets.
        Located loc = locatedOf(RecordSet(heads.fields(), {heads.rows().at(*found)}));
        if (isStale(ref.version, loc.version)) continue;
        if (!storedWriteRefusal(m_s, loc.partner, loc.department).isEmpty()) continue;
        // auditDocSet answers with Auto_IDs while the caller asked by key, so the way back is
        // noted here, before loc is moved away.
        keyOf.insert(loc.autoId, key);
        docs << std::move(loc);
    }
    for (const qint64 id : otherdoc::auditDocSet(m_s, docs)) audited.insert(keyOf.value(id));
    // The keys are returned only after the commit, so they name documents whose audit is stored.
    t.commit();
    return audited;
}

bool ApVouchBO::cancelAudit(const QString& condition, QString& text)
{
    // Cancelling changes the state of the document, so a head remembered from a save must not
    // serve a later audit.
    m_saved.reset();
    if (const auto c = readSignCondition(condition, QStringLiteral("cLink")); c && c->opening)
        return answerText([&] { return runWrite(m_s, [&] { return cancelSignOpening(*c); }); }, text);
    return answerText(
        [&] {
            return runWrite(m_s, [&] {
                const auto loc = auditTarget(condition);
                if (!loc) return DocAnswer::refused();
                const QString rights = storedWriteRefusal(m_s, loc->partner, loc->department);
                if (!rights.isEmpty()) return DocAnswer::refused(rights);
                // Says why, unlike the empty refusal above for a document that is missing or
                // stale.
                if (loc->checker.isEmpty()) return DocAnswer::refused(kNotAudited);
                return otherdoc::cancelAuditDoc(m_s, *loc);
            });
        },
        text);
}

// ---------------------------------------------------------------- opening

std::optional<Located> ApVouchBO::locateOpening(const QString& type, const QString& number, const QString& cLink) const
{
    // Type and number together take precedence; if either is empty the key is used. The opening
    // flag is fixed to 1 in the statement instead of following m_opening, so the search works for
    // callers that have not switched it.
    const bool byNumber = !type.isEmpty() && !number.isEmpty();
    const RecordSet rs = m_s.db->query(
        QStringLiteral("SELECT * FROM Ap_Vouch WHERE %1 AND cFlag = ? AND bStartFlag = 1")
            .arg(byNumber ? QStringLiteral("cVouchType = ? AND cVouchID = ?") : QStringLiteral("cLink = ?")),
        byNumber ? SqlParams{type, number, m_s.sysId()} : SqlParams{cLink, m_s.sysId()});
    if (rs.isEmpty()) return std::nullopt;
    return locatedOf(rs);
}

DocAnswer ApVouchBO::signOpening(const SignCondition& c)
{
    // The same order of tests as in audit, but on an opening document and with its own posting
    // through auditOpeningDoc.
    const auto loc = locateOpening(c.type, c.number, c.key);
    // A stale, missing or signed document: the card's own words.
    if (!loc || isStale(c.version, loc->version)) return DocAnswer::refused();
    if (const QString r = storedWriteRefusal(m_s, loc->partner, loc->department); !r.isEmpty()) return DocAnswer::refused(r);
    if (!loc->checker.isEmpty()) return DocAnswer::refused();
    return otherdoc::auditOpeningDoc(m_s, *loc);
}

DocAnswer ApVouchBO::cancelSignOpening(const SignCondition& c)
{
    const auto loc = locateOpening(c.type, c.number, c.key);
    // With the document gone there is no head to test, but rows it left may still have to be taken
    // back, so they are sought by type and number.
    if (!loc) return cancelOpeningRows(m_s, c.type, c.number, QString());
    if (isStale(c.version, loc->version)) return DocAnswer::refused();
    if (const QString r = storedWriteRefusal(m_s, loc->partner, loc->department); !r.isEmpty()) return DocAnswer::refused(r);
    if (loc->checker.isEmpty()) return DocAnswer::refused(kNotAudited);
    return otherdoc::cancelAuditDoc(m_s, *loc);
}

namespace {

bool openMoved(const RecordSet& row)
{
    // An opening document counts as processed once an open amount differs from the full one. With
    // an iAmount of 1000.00 and an iRAmount of 400.00, 600.00 has been used and the document may
    // not be changed or removed. Local and foreign amounts are both compared, quantities are not.
    return row[QStringLiteral("iRAmount")].toMoney() != row[QStringLiteral("iAmount")].toMoney()
           || row[QStringLiteral("iRAmount_f")].toMoney() != row[QStringLiteral("iAmount_f")].toMoney();
}

}  // namespace

// Cancels the sign when modifying, checks, saves and signs, all inside one outer write, so a
// refusal at a late step also undoes the earlier ones. The inner steps are the ordinary methods;
// m_opening is switched on meanwhile so that they read and write opening documents.
bool ApVouchBO::saveOpening(QDomDocument& head, QDomDocument& body, bool modify, const QString& loadedNumber,
                            QString& errText)
{
    const bool wasOpening = std::exchange(m_opening, true);
    // The steps work on copies, so the caller's rowsets stay as entered unless everything
    // succeeds.
    QDomDocument h = head.cloneNode(true).toDocument();
    QDomDocument b = body.cloneNode(true).toDocument();
    const bool ok = answerText(
        [&] {
            return runWrite(m_s, [&] {
                if (const QString r = openingClosedRefusal(m_s); !r.isEmpty()) return DocAnswer::refused(r);
                const RowValues values = rowsetValues(h).value(0);
                const QString type = values.value(QStringLiteral("cVouchType")).trimmed();
                QString text;
                if (modify) {
                    // Searched by the number the card loaded, because the head may already hold a
                    // newly typed one. Without a loaded number the key is used.
                    const auto loc = locateOpening(type, loadedNumber, values.value(QStringLiteral("cLink")).trimmed());
                    if (!loc) return DocAnswer::refused(kGone);
                    // The card's version has to be compared here, before the cancel, because the
                    // head is given a newer one below.
                    if (isStale(values.value(QStringLiteral("Zorvts")), loc->version)) return DocAnswer::refused(kStale);
                    if (openMoved(loc->row)) return DocAnswer::refused(kOpeningProcessed);
                    // The version is left empty, since it has just been compared.
                    const SignCondition sign{loc->cLink, type, loc->number, QString(), true};
                    // The inner answer becomes text, and a refusal is passed on as the outer one,
                    // so the whole write is refused with the words of the step that failed.
                    if (!answerText([&] { return runWrite(m_s, [&] { return cancelSignOpening(sign); }); }, text))
                        return DocAnswer::refused(text);
                    // The cancel raised the version the save must carry.
                    setFirstRowValue(h, QStringLiteral("Zorvts"),
                                     QString::number(locateOpening(type, loc->number, QString())->version));
                }
                // Comes after the cancel, because modifyRefusal turns away a document that still
                // has a checker. What passes here is remembered, and the save below uses it.
                if (!check(h, b, text, !modify)) return DocAnswer::refused(text);
                setFirstRowValue(h, QStringLiteral("bChecked"), QStringLiteral("1"));
                if (!save(h, b, text, !modify)) return DocAnswer::refused(text);
                // Read from the saved head, because a new document may have received another
                // number and key than the card had.
                const RowValues saved = rowsetValues(h).value(0);
                const SignCondition sign{saved.value(QStringLiteral("cLink")), type, saved.value(QStringLiteral("cVouchID")),
                                         QString(), true};
                if (!answerText([&] { return runWrite(m_s, [&] { return signOpening(sign); }); }, text))
                    return DocAnswer::refused(text);
                return DocAnswer::done();
            });
        },
        errText);
    // The signing came after the save, so the remembered head no longer shows the stored state.
    m_saved.reset();
    // The document as stored and signed.
    DocRows d;
    // Must run before m_opening is restored, because loadStored searches by that flag. The caller
    // then holds the version left by the signing.
    if (ok && loadStored(rowsetValues(h).value(0).value(QStringLiteral("cLink")), d)) writeDoc(d, head, body);
    m_opening = wasOpening;
    return ok;
}

DocAnswer ApVouchBO::removeOpening(const QString& cLink, const QString& version)
{
    m_saved.reset();
    // Cancelling the sign and deleting are one write, so a document whose delete is refused keeps
    // its sign.
    return runWrite(m_s, [&] {
        if (const QString r = openingClosedRefusal(m_s); !r.isEmpty()) return DocAnswer::refused(r);
        // Type and number are left empty so that the search goes by the key.
        const auto loc = locateOpening(QString(), QString(), cLink.trimmed());
        if (!loc) return DocAnswer::refused(kGone);
        if (const QString r = storedWriteRefusal(m_s, loc->partner, loc->department); !r.isEmpty())
            return DocAnswer::refused(r);
        if (isStale(version, loc->version)) return DocAnswer::refused(kStale);
        if (openMoved(loc->row)) return DocAnswer::refused(kOpeningProcessed);
        // The sign goes first: a signed head is not deleted.
        qint64 at = loc->version;
        // An unsigned document skips this and is deleted at the version already read. For a signed
        // one the version is read again after the cancel: read at 3 and raised to 4, it must be
        // deleted at 4, or the delete would find it stale.
        if (!loc->checker.isEmpty()) {
            const DocAnswer a = otherdoc::cancelAuditDoc(m_s, *loc);
            if (!a.ok) return a;
            const auto now = locateOpening(QString(), QString(), loc->cLink);
            if (!now) return DocAnswer::refused(kGone);
            at = now->version;
        }
        if (!deleteAtVersion(m_s, otherdoc::kHead, loc->autoId, at)) return DocAnswer::refused(kStale);
        deleteLines(m_s, otherdoc::lineTable(), loc->cLink);
        return DocAnswer::done();
    });
}

bool ApVouchBO::deleteOpening(const QString& cLink, const QString& version, QString& errText)
{
    // The same removal for callers that expect a flag and a text instead of an answer.
    return answerText([&] { return removeOpening(cLink, version); }, errText);
}

}  // namespace arap
