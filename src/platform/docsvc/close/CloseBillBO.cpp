/*
 * Keeps receipts and payments: heads in Ap_CloseBill, lines in Ap_CloseBills, exchanged with the
 * cards as two rowset documents. A request is read into DocRows, checked and written inside
 * runWrite, then read back so that the card gets the stored values; answerText turns the answer
 * into a bool and a text. The version in Zorvts guards changes, deletions and audits against a
 * bill altered since it was read. m_opening decides whether the general queries see daily or
 * opening bills. An opening bill is saved as a chain: its sign is taken back, it is checked and
 * stored, and then signed again.
 */
#include "platform/docsvc/close/CloseBillBO.h"

#include "platform/docsvc/SetAudit.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DocNumbering.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/docsvc/SetAudit.h"
#include "platform/docsvc/StoredCardTemplates.h"
#include "platform/docsvc/WriteRunner.h"
#include "platform/docsvc/close/CloseRules.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Writes.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"
#include "platform/workflow/ApprovalFlow.h"

#include <utility>

namespace arap {

namespace {

using namespace closebill;

// The query does not look at the opening flag, so a number taken by an opening bill is also taken
// for daily bills of that side and type. The returned function holds the database by reference and
// must not outlive it.
NumberInUse numberInUse(Db& db, const QString& side, const QString& type)
{
    return [&db, side, type](const QString& n) {
        return db.scalar(QStringLiteral("SELECT 1 FROM Ap_CloseBill WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ?"),
                         {side, type, n})
            .isValid();
    };
}

// An empty or unreadable amount counts as zero.
Money amountOf(const RowValues& row, const QString& field) { return readAmount(row.value(field)).value_or(Money()); }

// A line the card left untouched: nothing typed in it beyond its kind.
bool isBlankLine(const RowValues& l)
{
    // These fields are filled without the user typing. A line with just iType "0" and its kind
    // name is blank, while any other filled field, such as a partner or a stored ID, makes it
    // count.
    static const QStringList untyped{QStringLiteral("editprop"), QStringLiteral("iType"), QStringLiteral("cType"),
                                     QStringLiteral("bPrePay")};
    for (const auto& [name, value] : l.items())
        if (!value.trimmed().isEmpty() && !untyped.contains(name, Qt::CaseInsensitive)) return false;
    return true;
}

}  // namespace

CloseBillBO::CloseBillBO() = default;
CloseBillBO::~CloseBillBO() = default;

QStringList CloseBillBO::headFields() const { return closebill::headFields(m_s.side); }
QStringList CloseBillBO::bodyFields() const { return closebill::bodyFields(m_s.side); }

// ---------------------------------------------------------------- reading

void CloseBillBO::writeBill(const DocRows& d, QDomDocument& head, QDomDocument& body) const
{
    writeRows(d, headFields(), bodyFields(), head, body);
}

// Finds a bill only on the session's side and of the kind m_opening selects; a missing flag counts
// as a daily bill. The key of an opening bill therefore yields an empty set in daily mode.
RecordSet CloseBillBO::storedHead(qint64 id) const
{
    return m_s.db->query(
        QStringLiteral("SELECT * FROM Ap_CloseBill WHERE iID = ? AND cFlag = ? AND COALESCE(bStartFlag, 0) = ?"),
        {id, m_s.sysId(), m_opening ? 1 : 0});
}

// Fills d with the stored bill and the names that belong to its codes. When the bill is not found
// it returns false before touching d. It does not check rights, which is up to the caller.
bool CloseBillBO::loadStored(qint64 id, DocRows& d) const
{
    Db& db = *m_s.db;
    // Table and column names cannot be bound as parameters, so they are put into the text from the
    // side's fixed set; the values are bound.
    const PartnerColumns p = partnerColumns(m_s.isAp());
    // Left joins keep the bill readable when a code is empty or no longer in its archive; the name
    // then comes back empty.
    const RecordSet rs = db.query(
        QStringLiteral("SELECT b.*, w.%1 AS partnerName, w.%2 AS partnerAbbr, d.cDepName, s.cPersonName, ss.cSSName, "
                       "k.strContractName, ty.cTypeName "
                       "FROM Ap_CloseBill b LEFT JOIN %3 w ON w.%4 = b.cDwCode "
                       "LEFT JOIN Department d ON d.cDepCode = b.cDeptCode "
                       "LEFT JOIN Person s ON s.cPersonCode = b.cPerson "
                       "LEFT JOIN SettleStyle ss ON ss.cSSCode = b.cSSCode "
                       "LEFT JOIN arap_Contract k ON k.strContractID = b.cContractID "
                       "LEFT JOIN cm_type ty ON ty.cTypeCode = b.cContractType "
                       "WHERE b.iID = ? AND b.cFlag = ? AND COALESCE(b.bStartFlag, 0) = ?")
            .arg(p.name, p.abbr, p.table, p.code),
        {id, m_s.sysId(), m_opening ? 1 : 0});
    if (rs.isEmpty()) return false;
    RowValues& head = d.head;
    // Starts from an empty row so that nothing of the card's earlier input survives the reload.
    head = RowValues();
    head.set(QStringLiteral("iID"), rs[QStringLiteral("iID")].toString());
    readColumns(head, rs, 0, headColumns(m_s.side));
    flagsAsText(head);
    head.set(p.name, rs[QStringLiteral("partnerName")].toString());
    head.set(p.abbr, rs[QStringLiteral("partnerAbbr")].toString());
    head.set(QStringLiteral("cDepName"), rs[QStringLiteral("cDepName")].toString());
    head.set(QStringLiteral("cPersonName"), rs[QStringLiteral("cPersonName")].toString());
    head.set(QStringLiteral("cSSName"), rs[QStringLiteral("cSSName")].toString());
    head.set(QStringLiteral("cContractName"), rs[QStringLiteral("strContractName")].toString());
    head.set(QStringLiteral("cContractTypeName"), rs[QStringLiteral("cTypeName")].toString());

    d.lines.clear();
    // Ordered by ID, so the lines come in the same order at each load.
    const RecordSet ls = db.query(QStringLiteral("SELECT l.*, w.%1 AS partnerAbbr, ty.cTypeName, d.cDepName, s.cPersonName "
                                                 "FROM Ap_CloseBills l "
                                                 "LEFT JOIN %2 w ON w.%3 = l.cCusVen "
                                                 "LEFT JOIN cm_type ty ON ty.cTypeCode = l.cConType "
                                                 "LEFT JOIN Department d ON d.cDepCode = l.cDepCode "
                                                 "LEFT JOIN Person s ON s.cPersonCode = l.cPersonCode "
                                                 "WHERE l.iID = ? ORDER BY l.ID")
                                      .arg(p.abbr, p.table, p.code),
                                  {id});
    for (int r = 0; r < ls.recordCount(); ++r) {
        RowValues l;
        l.set(QStringLiteral("ID"), ls.at(r, QStringLiteral("ID")).toString());
        l.set(QStringLiteral("iID"), QString::number(id));
        readColumns(l, ls, r, lineColumns());
        // The kind's name depends on the side, so it is worked out from iType at reading.
        l.set(QStringLiteral("cType"), kindName(m_s.side, ls.at(r, QStringLiteral("iType")).toInt()));
        l.set(p.abbr, ls.at(r, QStringLiteral("partnerAbbr")).toString());
        l.set(QStringLiteral("cContractTypeName"), ls.at(r, QStringLiteral("cTypeName")).toString());
        for (const QString& name : {QStringLiteral("cDepName"), QStringLiteral("cPersonName")})
            l.set(name, ls.at(r, name).toString());
        d.lines << l;
    }
    return true;
}

// Gives the key of the nearest bill the operator may read, or an empty string when there is none.
// Of the numbers 0001, 0003 and 0005, going forward from 0003 gives 0005 and backward 0001. With
// fromEdge the number is ignored: forward gives the first bill, backward the last.
QString CloseBillBO::neighbour(const QString& type, const QString& fromNumber, bool forward, bool fromEdge) const
{
    QString sql = QStringLiteral("SELECT iID, cDwCode, cDeptCode FROM Ap_CloseBill WHERE cFlag = ? AND cVouchType = ? "
                                 "AND COALESCE(bStartFlag, 0) = ?");
    SqlParams params{m_s.sysId(), type, m_opening ? 1 : 0};
    if (!fromEdge) {
        sql += forward ? QStringLiteral(" AND cVouchID > ?") : QStringLiteral(" AND cVouchID < ?");
        params.push_back(fromNumber);
    }
    // The sort must run in the direction of the move, because the first readable row is taken as
    // the neighbour.
    sql += forward ? QStringLiteral(" ORDER BY cVouchID ASC") : QStringLiteral(" ORDER BY cVouchID DESC");
    // Bills the operator may not read are stepped over, so they neither stop a move nor show that
    // they exist.
    return firstReadable(m_s, sql, params, QStringLiteral("iID"), [this](const QString& partner, const QString& dept) {
        return m_readable.mayRead(m_s, partner, dept);
    });
}

// Key type 0 fills a blank new bill; other key types load a stored one, moved by the location. A
// bill that is not found is no error: the result is true with an empty head, and callers must look
// at the head. False comes with a text for a bad condition, a missing read right or a database
// error.
bool CloseBillBO::load(const QString& condition, QDomDocument& head, QDomDocument& body, int& vtId, QString& errText)
{
    errText.clear();
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) {
        errText = kBadCondition;
        writeBill(DocRows(), head, body);
        return false;
    }
    const RowValues c = RowValues::fromElement(e);
    const QString type = c.value(QStringLiteral("cVouchType")).trimmed();
    const int keyType = c.value(QStringLiteral("keytype")).trimmed().toInt();
    const int location = c.value(QStringLiteral("location")).trimmed().toInt();
    try {
        if (keyType == 0) {
            // A new document reads the numbering rules afresh.
            if (m_s.typeMemo) m_s.typeMemo->forgetRules();
            RowValues h = blankHead(m_s, type, m_opening);
            // A template chosen by the caller overrides the one the blank head brought; zero means
            // none was chosen.
            if (vtId != 0) h.set(QStringLiteral("VT_ID"), QString::number(vtId));
            // One line of the first kind, nothing typed in it yet.
            RowValues line;
            line.set(QStringLiteral("iType"), QString::number(kOwnKind));
            line.set(QStringLiteral("cType"), kindName(m_s.side, kOwnKind));
            writeBill(DocRows{h, {line}}, head, body);
            return true;
        }
        const QString key = c.value(QStringLiteral("iID")).trimmed();
        // The key is looked up first to learn its number, since neighbours are found by number and
        // not by id.
        const RecordSet keyed = key.isEmpty() ? RecordSet() : storedHead(key.toLongLong());
        // A bill deleted since it was shown still has its place by number.
        const QString keyNumber = keyed.isEmpty() ? m_shownNumbers.value(key.toLongLong()) : keyed[QStringLiteral("cVouchID")].toString();

        QString target;
        // Location 1 is the first bill, 4 the last, 2 the previous and 3 the next; any other value
        // means the bill of the key itself.
        switch (location) {
        case 1: target = neighbour(type, QString(), true, true); break;
        case 4: target = neighbour(type, QString(), false, true); break;
        case 2:
        case 3:
            if (!keyNumber.isEmpty()) target = neighbour(type, keyNumber, location == 3, false);
            // At either end there is no neighbour, so the move stays on the bill it started from.
            if (target.isEmpty()) target = key;
            break;
        default: target = key; break;
        }

        DocRows d;
        bool found = !target.isEmpty() && loadStored(target.toLongLong(), d);
        // A bill opened directly by its key has not passed through neighbour(), so the read right
        // must be asked here too.
        if (found && !m_readable.mayRead(m_s, d.head.value(QStringLiteral("cDwCode")), d.head.value(QStringLiteral("cDeptCode")))) {
            errText = kNoReadRight;
            found = false;
        }
        if (!found) {
            vtId = 0;
            // With nothing on show, both ends are reported as reached.
            m_atFirst = m_atLast = true;
            writeBill(DocRows(), head, body);
            return errText.isEmpty();
        }
        vtId = d.head.value(QStringLiteral("VT_ID")).toInt();
        const QString number = d.head.value(QStringLiteral("cVouchID"));
        // Remembered by id so that a later move can start from this bill's number even after
        // someone has deleted the bill.
        m_shownNumbers.insert(d.head.value(QStringLiteral("iID")).toLongLong(), number);
        const QString storedType = d.head.value(QStringLiteral("cVouchType"));
        // The ends are found by looking for a readable neighbour on each side. The stored type is
        // used, so the flags fit the bill on show even if the condition named another type.
        m_atFirst = neighbour(storedType, number, false, false).isEmpty();
        m_atLast = neighbour(storedType, number, true, false).isEmpty();
        writeBill(d, head, body);
        return true;
    } catch (const Error& ex) {
        errText = ex.description();
        writeBill(DocRows(), head, body);
        return false;
    }
}

// A shorter entry to load for callers that need no template id; the integer argument is not used.
bool CloseBillBO::GetVouchData(const QString& condition, QDomDocument& head, QDomDocument& body, int, QString& errText)
{
    int vtId = 0;
    return load(condition, head, body, vtId, errText);
}

// ---------------------------------------------------------------- numbers

QString CloseBillBO::provisionalNumber(const QString& vouchType, const QDomDocument&, const QString&)
{
    const QString type = vouchType.trimmed();
    Db& db = *m_s.db;
    // Peeking shows the number the rule would give next without taking it, so two open cards may
    // show the same one. The number is settled in insertBill.
    const QString number =
        peekNumber(db, readNumberRule(m_s, numberKind(m_s.side, type)), m_s.sysId(), numberInUse(db, m_s.sysId(), type));
    // insertBill and checkBill compare with this to tell an untouched proposal from a number the
    // user typed.
    m_provisional.insert(type, number);
    return number;
}

bool CloseBillBO::allowManualNumber(const QString& vouchType)
{
    return readNumberRule(*m_s.db, numberKind(m_s.side, vouchType)).allowsTyping();
}

bool CloseBillBO::retakeNumber(const QString& vouchType) { return readNumberRule(*m_s.db, numberKind(m_s.side, vouchType)).retake; }

// ---------------------------------------------------------------- field change

bool CloseBillBO::fieldChange(const QString& cell, QDomDocument& head, QDomDocument& body, QString& errText)
{
    // applyCell works out which cell is meant and calls back with the rows. The function below
    // sends it to the head or line rules and reports a refusal through err.
    return applyCell(
        cell, head, body,
        [this](DocRows& d, bool line, int row, const QString& key, const QString& value, QString& err) {
            const bool ok = line ? applyBodyField(m_s, d, row, key, value, err) : applyHeadField(m_s, d, key, value, err);
            // Amounts as the ledger will post them.
            if (ok) roundAmounts(d, headColumns(m_s.side), lineColumns(), m_s.amountDecimals);
            return ok;
        },
        headFields(), bodyFields(), errText);
}

// Checks a head field for callers that have no lines. The body is an empty stand-alone rowset, so
// changes the rules make to lines are dropped.
bool CloseBillBO::CellCheck(const QString& cell, QDomDocument& head, QString& errText)
{
    QDomDocument body = makeRowset(bodyFields(), {});
    return fieldChange(cell, head, body, errText);
}

// Line numbers count from 1 and the chosen one is handed back through line. With two lines, 0
// becomes 3; asking for 5 adds empty rows up to the fifth.
void CloseBillBO::newBodyLine(QDomDocument& head, QDomDocument& body, int& line)
{
    DocRows d = readRows(head, body);
    if (line < 1) line = int(d.lines.size()) + 1;
    while (d.lines.size() < line) d.lines << RowValues();
    fillLineDefaults(m_s, d, line);
    writeBill(d, head, body);
}

// ---------------------------------------------------------------- check and save

QString CloseBillBO::checkBill(DocRows& d, bool isNew) const
{
    // Lines nothing was typed into are no lines.
    d.lines.erase(std::remove_if(d.lines.begin(), d.lines.end(), isBlankLine), d.lines.end());
    // The rows are altered in place: the caller gets them back without blank lines and with
    // rounded amounts, and those are what is stored. Rounding comes first so that the checks judge
    // the amounts to be written.
    roundAmounts(d, headColumns(m_s.side), lineColumns(), m_s.amountDecimals);
    if (!isNew) {
        // The lookup keeps to the current side and kind, so a daily save cannot reach an opening
        // bill by its key.
        const RecordSet stored = storedHead(d.head.value(QStringLiteral("iID")).trimmed().toLongLong());
        // The number may be typed anew; the type never changes.
        if (stored.isEmpty()
            || !namesStored({}, {}, d.head.value(QStringLiteral("cVouchType")), stored[QStringLiteral("cVouchType")].toString()))
            return kGone;
        // The read right comes before the version and audit tests, so an operator without it
        // learns nothing of the bill's state.
        if (const QString r = readRightRefusal(m_s, stored[QStringLiteral("cDwCode")].toString(),
                                               stored[QStringLiteral("cDeptCode")].toString());
            !r.isEmpty())
            return r;
        if (isStale(d.head.value(QStringLiteral("Zorvts")), stored[QStringLiteral("Zorvts")].toInt64())) return kStale;
        if (!stored[QStringLiteral("cCheckMan")].toString().trimmed().isEmpty()) return kAuditedNoModify;
        if (const QString r = sourceRefusal(stored, false, false); !r.isEmpty()) return r;
    }
    // The bill is stored as the service's kind, whatever the head says.
    d.head.set(QStringLiteral("bStartFlag"), m_opening ? QStringLiteral("True") : QStringLiteral("False"));
    // The number last proposed for this type goes along, so the rules can tell it from one typed
    // by hand.
    return closebill::checkBill(m_s, d, isNew, m_provisional.value(d.head.value(QStringLiteral("cVouchType")).trimmed()));
}

// Nothing is stored. The body is returned as the check left it, with blank lines gone and amounts
// rounded, while the head document stays as it came.
bool CloseBillBO::check(QDomDocument& head, QDomDocument& body, QString& errText, bool isNew)
{
    return answerText(
        [&] {
            DocRows d = readRows(head, body);
            if (const QString refusal = checkBill(d, isNew); !refusal.isEmpty()) return DocAnswer::refused(refusal);
            body = makeRowset(bodyFields(), d.lines);
            return DocAnswer::done();
        },
        errText);
}

bool CloseBillBO::save(QDomDocument& head, QDomDocument& body, QString& text, bool isNew)
{
    return answerText(
        [&] {
            DocRows d = readRows(head, body);
            // The check runs inside the same write as the storing, so what it found still holds
            // when the rows are written.
            const DocAnswer a = runWrite(m_s, [&] {
                if (const QString refusal = checkBill(d, isNew); !refusal.isEmpty()) return DocAnswer::refused(refusal);
                const DocAnswer w = isNew ? insertBill(d) : updateBill(d);
                if (!w.ok) return w;
                const qint64 id = d.head.value(QStringLiteral("iID")).toLongLong();
                // The bill is read back because number, version, period and open amounts are
                // settled during the write, and the card needs them for its next save.
                if (!loadStored(id, d)) return DocAnswer::refused(kGone);
                // Done, with the alarm of the saved payment as the text.
                return DocAnswer{true, contractAlarm(m_s, id)};
            });
            // After a refusal the card's documents are left alone, so the user's input is kept.
            if (a.ok) writeBill(d, head, body);
            return a;
        },
        text);
}

bool CloseBillBO::saveGenerated(QDomDocument& head, QDomDocument& body, QString& text)
{
    return answerText(
        [&] {
            // The bill must stand or fall with the processing that made it, so a call outside an
            // open transaction is a program error and throws instead of being refused.
            if (!m_s.db->inTransaction())
                throw Error(kLedgerError, QStringLiteral("saveGenerated"), QStringLiteral("处理生成的单据只能在处理的事务中保存。"));
            DocRows d = readRows(head, body);
            // checkBill does this as well, but here it has to come before the test for no lines: a
            // body of blank lines must also get the line made from the head.
            d.lines.erase(std::remove_if(d.lines.begin(), d.lines.end(), isBlankLine), d.lines.end());
            const RowValues& h = d.head;
            // A generated head may come without lines. Its partner, amounts, department and person
            // then become a single line: a head of 500 for one partner gives one line of 500, an
            // advance when bPrepay is set.
            if (d.lines.isEmpty()) {
                RowValues l;
                l.set(QStringLiteral("iType"), xmlFlag(h.value(QStringLiteral("bPrepay"))) ? QStringLiteral("1") : QStringLiteral("0"));
                l.set(QStringLiteral("cCusVen"), h.value(QStringLiteral("cDwCode")));
                l.set(QStringLiteral("iAmt"), h.value(QStringLiteral("iAmount")));
                l.set(QStringLiteral("iAmt_f"), h.value(QStringLiteral("iAmount_f")));
                l.set(QStringLiteral("cDepCode"), h.value(QStringLiteral("cDeptCode")));
                l.set(QStringLiteral("cPersonCode"), h.value(QStringLiteral("cPerson")));
                d.lines << l;
            }
            // Read from the incoming head before the write, because loadStored later replaces that
            // head with the stored values.
            const bool performed = xmlFlag(h.value(QStringLiteral("bPerform")));
            const QString source = h.value(QStringLiteral("cSrcFlag")).trimmed();
            const DocAnswer a = runWrite(m_s, [&] {
                if (const QString refusal = checkBill(d, true); !refusal.isEmpty()) return DocAnswer::refused(refusal);
                if (const DocAnswer w = insertBill(d); !w.ok) return w;
                const qint64 id = d.head.value(QStringLiteral("iID")).toLongLong();
                // These marks need a second step: storedValues clears the checker and keeps the
                // source flag only for bills made from a note.
                ColumnValues marks{{QStringLiteral("bPerform"), performed},
                                   {QStringLiteral("cSrcFlag"), source.isEmpty() ? SqlValue(kNull) : SqlValue(source)}};
                // Payment selection's payments stay unaudited here: their
                // caller audits them with their own rows.
                if (!h.value(QStringLiteral("cCheckMan")).trimmed().isEmpty())
                    marks.push_back({QStringLiteral("cCheckMan"), m_s.operatorName.isEmpty() ? m_s.operatorId : m_s.operatorName});
                // insertBill stores the new head at version 0, so 0 is what this update must find.
                // The name written is the operator's, whatever name the incoming head carried.
                if (!updateAtVersion(m_s, kHead, marks, id, 0)) return DocAnswer::refused(kStale);
                if (!loadStored(id, d)) return DocAnswer::refused(kGone);
                return DocAnswer::done();
            });
            if (a.ok) writeBill(d, head, body);
            return a;
        },
        text);
}

// Marks the bill as audited and writes no ledger rows; those are left to the processing that calls
// it. Use auditBill where the bill posts its own rows.
DocAnswer CloseBillBO::auditByProcessing(qint64 iID, qint64 version)
{
    // The mark and the caller's ledger rows belong together, so a transaction must already be
    // open.
    if (!m_s.db->inTransaction())
        throw Error(kLedgerError, QStringLiteral("auditByProcessing"), QStringLiteral("处理审核的单据只能在处理的事务中审核。"));
    return runWrite(m_s, [&] {
        const RecordSet stored = storedHead(iID);
        if (stored.isEmpty()) return DocAnswer::refused();
        if (const QString r = rightRefusal(stored); !r.isEmpty()) return DocAnswer::refused(r);
        const QString checker = m_s.operatorName.isEmpty() ? m_s.operatorId : m_s.operatorName;
        // The version is the one the caller read, so a bill changed since then is refused here.
        if (!updateAtVersion(m_s, kHead, {{QStringLiteral("cCheckMan"), checker}}, iID, version)) return DocAnswer::refused();
        return DocAnswer::done();
    });
}

bool CloseBillBO::saveEntered(QDomDocument& head, QDomDocument& body, QString& text, bool isNew)
{
    // The marks are set on the card's head itself before save() reads it; the second one is meant
    // for payments on the payables side and for no other bill.
    setFirstRowValue(head, QStringLiteral("bChecked"), QStringLiteral("True"));
    const QString type = rowsetValues(head).value(0).value(QStringLiteral("cVouchType")).trimmed();
    if (m_s.side == Side::AP && type == closebill::kPayment)
        setFirstRowValue(head, QStringLiteral("bEAFControl"), QStringLiteral("True"));
    return save(head, body, text, isNew);
}

namespace {

// The head's values as stored, with what only the service writes.
ColumnValues storedValues(const Session& s, const DocRows& d)
{
    const RowValues& h = d.head;
    ColumnValues values = editableValues(h, headColumns(s.side));
    // The open amount of the head is the sum of its own-kind and advance lines. With 80 of the own
    // kind, an advance of 20 and an expense of 5 it is 100, and bPrePay becomes true. Lines marked
    // as deleted count for nothing.
    Money open;
    Money openF;
    bool advance = false;
    for (const RowValues& l : d.lines) {
        if (isDeletedLine(l)) continue;
        const int kind = l.value(QStringLiteral("iType")).toInt();
        if (kind == kOwnKind || kind == kAdvanceKind) {
            open += amountOf(l, QStringLiteral("iAmt"));
            openF += amountOf(l, QStringLiteral("iAmt_f"));
        }
        advance = advance || kind == kAdvanceKind;
    }
    setColumnValue(values, QStringLiteral("cFlag"), s.sysId());
    // The period follows from the bill's date, so a period sent by the card is overruled.
    setColumnValue(values, QStringLiteral("iPeriod"), s.calendar.periodOf(readDate(h.value(QStringLiteral("dVouchDate")))));
    setColumnValue(values, QStringLiteral("iRAmount"), open);
    setColumnValue(values, QStringLiteral("iRAmount_f"), openF);
    setColumnValue(values, QStringLiteral("bPrePay"), advance);
    // A saved bill is always unaudited, unverified and without a voucher. This is sound because
    // checkBill has already refused to change an audited one.
    setColumnValue(values, QStringLiteral("cCheckMan"), kNull);
    setColumnValue(values, QStringLiteral("cCancelMan"), kNull);
    setColumnValue(values, QStringLiteral("cPZID"), kNull);
    // A note's bill keeps the mark of its source, which voucher making reads.
    const QString source = h.value(QStringLiteral("cSrcFlag")).trimmed();
    if (h.value(QStringLiteral("cCoVouchType")).trimmed().startsWith(QLatin1Char('5')) && !source.isEmpty())
        setColumnValue(values, QStringLiteral("cSrcFlag"), source);
    return values;
}

}  // namespace

// Stores head and lines of a new bill and puts its key into d, through which save() and
// saveGenerated() read it back. It checks nothing itself beyond the number, so checkBill must have
// run first.
DocAnswer CloseBillBO::insertBill(DocRows& d)
{
    Db& db = *m_s.db;
    RowValues& h = d.head;
    const QString type = h.value(QStringLiteral("cVouchType")).trimmed();
    const NumberRule rule = readNumberRule(m_s, numberKind(m_s.side, type));
    ColumnValues values = storedValues(m_s, d);
    setColumnValue(values, QStringLiteral("cOperator"), m_s.operatorName.isEmpty() ? SqlValue(kNull) : SqlValue(m_s.operatorName));
    setColumnValue(values, QStringLiteral("bStartFlag"), m_opening);
    // New bills start at version 0, which saveGenerated counts on.
    setColumnValue(values, QStringLiteral("Zorvts"), 0);

    const QString number = h.value(QStringLiteral("cVouchID")).trimmed();
    // With 0007 proposed, a head that still says 0007 is not taken as typed, so insertNumbered may
    // settle on another number if 0007 has gone meanwhile. 0100 in its place counts as typed,
    // provided the rule allows typing.
    const bool typed = rule.allowsTyping() && !number.isEmpty() && number != m_provisional.value(type);
    // The last argument writes the number into the values once insertNumbered has settled it.
    const auto id = insertNumbered(m_s, kHead, values, rule, number, typed, numberInUse(db, m_s.sysId(), type),
                                   [](ColumnValues& v, const QString& n) { setColumnValue(v, QStringLiteral("cVouchID"), n); });
    if (!id) return DocAnswer::refused(kDuplicateNumber);
    const qint64 key = id->toLongLong();
    // Auto_ID repeats the key, which is not known until the row has been inserted.
    docWrite(m_s, QStringLiteral("UPDATE Ap_CloseBill SET Auto_ID = iID WHERE iID = ?"), {key});
    const QString link = QString::number(key);
    // Compared with an empty set of stored lines, the lines given all count as new.
    writeLines(m_s, lineTable(), d.lines, diffLines(d.lines, RecordSet(), lineTable()), link, link);
    h.set(QStringLiteral("iID"), link);
    return DocAnswer::done();
}

// Writes the differences between the card's rows and the stored bill. The bill is read again here,
// because the stored type, number and lines are needed and not just the card's version of them.
DocAnswer CloseBillBO::updateBill(DocRows& d)
{
    Db& db = *m_s.db;
    RowValues& h = d.head;
    const qint64 id = h.value(QStringLiteral("iID")).trimmed().toLongLong();
    const RecordSet stored = storedHead(id);
    if (stored.isEmpty()) return DocAnswer::refused(kGone);
    const qint64 version = stored[QStringLiteral("Zorvts")].toInt64();
    const QString link = QString::number(id);
    const LineTable lines = lineTable();
    const RecordSet storedLines = db.query(QStringLiteral("SELECT * FROM Ap_CloseBills WHERE iID = ? ORDER BY ID"), {id});
    // The rights are asked for the partners stored so far, head and lines. Otherwise an operator
    // could replace a partner's line without having any right to that partner.
    QStringList storedPartners;
    for (int r = 0; r < storedLines.recordCount(); ++r) storedPartners << storedLines.at(r, QStringLiteral("cCusVen")).toString();
    if (const QString r = billRightRefusal(m_s, stored[QStringLiteral("cDwCode")].toString(),
                                           stored[QStringLiteral("cDeptCode")].toString(), storedPartners);
        !r.isEmpty())
        return DocAnswer::refused(r);

    // A typed number may change while the type stays; the type never does.
    const QString storedType = stored[QStringLiteral("cVouchType")].toString();
    const NumberRule rule = readNumberRule(m_s, numberKind(m_s.side, storedType));
    const QString oldNumber = stored[QStringLiteral("cVouchID")].toString();
    QString number = h.value(QStringLiteral("cVouchID")).trimmed();
    // An emptied number, or one typed where the rule forbids typing, falls back to the stored
    // number.
    if (number.isEmpty() || !rule.allowsTyping()) number = oldNumber;
    // Tested only when the number has changed, since the bill would otherwise find itself and be
    // refused.
    if (number != oldNumber && numberInUse(db, m_s.sysId(), storedType)(number)) return DocAnswer::refused(kDuplicateNumber);
    ColumnValues values = storedValues(m_s, d);
    // Type and number are set last, over whatever the head sent.
    setColumnValue(values, QStringLiteral("cVouchType"), storedType);
    setColumnValue(values, QStringLiteral("cVouchID"), number);

    const LineDiff diff = diffLines(d.lines, storedLines, lines);
    // Nothing changed: nothing is written and the version stays.
    if (sameAsStored(values, stored, 0, {&headColumns(m_s.side)}) && !diff.changed()) return DocAnswer::done();
    // The card's version was compared in checkBill; this guards the time between reading the bill
    // above and writing it.
    if (!updateAtVersion(m_s, kHead, values, id, version)) return DocAnswer::refused(kStale);
    writeLines(m_s, lines, d.lines, diff, link, link);
    // A changed payment is approved anew.
    if (storedType == kPayment) {
        clsJorbExamine approval;
        approval.init(m_s);
        approval.clearLog(kPaymentBillKind, link);
    }
    return DocAnswer::done();
}

// ---------------------------------------------------------------- delete

bool CloseBillBO::deleteBill(const QString& condition, QString& errText, const QString& zorvts)
{
    // The condition names the bill by iID and may add its number and type, which must then agree
    // with the stored ones. The version comes as a separate argument.
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) {
        errText = kBadCondition;
        return false;
    }
    const RowValues c = RowValues::fromElement(e);
    const qint64 id = c.value(QStringLiteral("iID")).trimmed().toLongLong();
    // Tells sourceRefusal that the deletion comes from the note the bill was made from.
    const bool byNote = xmlFlag(c.value(QStringLiteral("bNote")));
    return answerText(
        [&] {
            return runWrite(m_s, [&] {
                const RecordSet stored = storedHead(id);
                if (stored.isEmpty()
                    || !namesStored(c.value(QStringLiteral("cVouchID")), stored[QStringLiteral("cVouchID")].toString(),
                                    c.value(QStringLiteral("cVouchType")), stored[QStringLiteral("cVouchType")].toString()))
                    return DocAnswer::refused(kGone);
                // Rights are tested before version and audit state, so the answer gives away
                // nothing about a bill the operator may not see.
                if (const QString r = rightRefusal(stored); !r.isEmpty()) return DocAnswer::refused(r);
                const qint64 version = stored[QStringLiteral("Zorvts")].toInt64();
                if (isStale(zorvts, version)) return DocAnswer::refused(kStale);
                if (!stored[QStringLiteral("cCheckMan")].toString().trimmed().isEmpty()) return DocAnswer::refused(kAuditedNoDelete);
                if (const QString r = sourceRefusal(stored, true, byNote); !r.isEmpty()) return DocAnswer::refused(r);
                // The head goes first because its version is the guard: if it has changed, no line
                // has been touched yet.
                if (!deleteAtVersion(m_s, kHead, id, version)) return DocAnswer::refused(kStale);
                deleteLines(m_s, lineTable(), QString::number(id));
                return DocAnswer::done();
            });
        },
        errText);
}

// Tests a stored bill against the rights of the operator. The line partners are fetched only after
// the head has passed the read test.
QString CloseBillBO::rightRefusal(const RecordSet& stored) const
{
    // One the operator may not read is not named further.
    if (const QString r = readRightRefusal(m_s, stored[QStringLiteral("cDwCode")].toString(),
                                           stored[QStringLiteral("cDeptCode")].toString());
        !r.isEmpty())
        return r;
    QStringList partners;
    // A bill may hold lines of several partners, and the right is needed for them as well as for
    // the head's partner.
    const RecordSet ls = m_s.db->query(QStringLiteral("SELECT DISTINCT cCusVen FROM Ap_CloseBills WHERE iID = ?"),
                                       {stored[QStringLiteral("iID")].toInt64()});
    for (int r = 0; r < ls.recordCount(); ++r) partners << ls.at(r, QStringLiteral("cCusVen")).toString();
    return rightRefusal(stored, partners);
}

// For callers that already hold the lines, such as auditBatch, which saves a query per bill. The
// read test is repeated because this overload is also called directly.
QString CloseBillBO::rightRefusal(const RecordSet& stored, const QStringList& linePartners) const
{
    if (const QString r = readRightRefusal(m_s, stored[QStringLiteral("cDwCode")].toString(),
                                           stored[QStringLiteral("cDeptCode")].toString());
        !r.isEmpty())
        return r;
    return billRightRefusal(m_s, stored[QStringLiteral("cDwCode")].toString(), stored[QStringLiteral("cDeptCode")].toString(),
                            linePartners);
}

// ---------------------------------------------------------------- audit

RecordSet CloseBillBO::auditTarget(const QString& condition) const
{
    // Finds the bill a sign condition means. A condition that cannot be read, a missing bill and
    // an outdated version all give an empty set, which callers answer with a plain refusal.
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) return RecordSet();
    const RowValues c = RowValues::fromElement(e);
    const QString key = c.value(QStringLiteral("iID")).trimmed();
    const QString type = c.value(QStringLiteral("cVouchType")).trimmed();
    const QString number = c.value(QStringLiteral("cVouchID")).trimmed();
    RecordSet stored;
    bool isKey = false;
    // A number sent as key may look like an id: "0000000012" reads as 12 and could find the
    // unrelated bill with that id. The type and number are therefore compared before the bill is
    // accepted.
    const qint64 id = key.toLongLong(&isKey);
    if (isKey) stored = storedHead(id);
    // A batch list may send the number as key: a key that finds a bill of
    // another type or number found the wrong one.
    if (!stored.isEmpty() && ((!type.isEmpty() && stored[QStringLiteral("cVouchType")].toString() != type)
                              || (!number.isEmpty() && stored[QStringLiteral("cVouchID")].toString() != number)))
        stored = RecordSet();
    // The number is tried first, then the key taken as a number. Without a type neither is tried,
    // because numbers repeat from one type to another.
    for (const QString& n : {number, key}) {
        if (!stored.isEmpty() || type.isEmpty() || n.isEmpty()) continue;
        stored = m_s.db->query(QStringLiteral("SELECT * FROM Ap_CloseBill WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ? "
                                              "AND COALESCE(bStartFlag, 0) = ?"),
                               {m_s.sysId(), type, n, m_opening ? 1 : 0});
    }
    // The version is compared whichever way the bill was found.
    if (stored.isEmpty() || isStale(c.value(QStringLiteral("Zorvts")), stored[QStringLiteral("Zorvts")].toInt64())) return RecordSet();
    return stored;
}

bool CloseBillBO::audit(const QString& condition, QString& text, const std::optional<QString>& opinion)
{
    // A condition marked as opening goes its own way, since the opening bill must be found
    // whatever m_opening says.
    if (const auto c = readSignCondition(condition, QStringLiteral("iID")); c && c->opening)
        return answerText([&] { return runWrite(m_s, [&] { return signOpening(*c); }); }, text);
    return answerText(
        [&] {
            return runWrite(m_s, [&] {
                const RecordSet stored = auditTarget(condition);
                if (stored.isEmpty()) return DocAnswer::refused();
                if (const QString r = rightRefusal(stored); !r.isEmpty()) return DocAnswer::refused(r);
                // A second audit ends here, before the approval flow is asked and could take
                // another opinion.
                if (!stored[QStringLiteral("cCheckMan")].toString().trimmed().isEmpty()) return DocAnswer::refused();
                clsJorbExamine approval;
                approval.init(m_s);
                const QString key = stored[QStringLiteral("iID")].toString();
                // Payments may be under an approval flow; receipts are audited at once.
                const bool approving = stored[QStringLiteral("cVouchType")].toString() == kPayment
                                       && approval.NeedEAFControl(kPaymentBillKind, key);
                if (!approving) return auditBill(m_s, stored, m_opening);
                // Under approval an audit without an opinion decides nothing, so it is refused
                // with the hint that approval goes on.
                if (!opinion) return DocAnswer::refused(kApprovalGoesOn);
                if (!approval.decide(kPaymentBillKind, key, *opinion, true)) {
                    // This is a success although the bill is not audited yet. Callers must read
                    // the text: kApprovalGoesOn means more approval is needed, "TRUE" that the
                    // bill has been audited.
                    if (approval.Errnum == 2) return DocAnswer{true, kApprovalGoesOn};
                    return DocAnswer::refused(approval.ErrDescript);
                }
                const DocAnswer a = auditBill(m_s, stored, m_opening);
                return a.ok ? DocAnswer{true, QStringLiteral("TRUE")} : a;
            });
        },
        text);
}

// Audits many bills in one transaction, reading heads and lines in sets instead of bill by bill.
// Bills that fail a test are skipped and do not stop the rest. The result holds the ids audited;
// references that match no bill go to unknown, if given, so the caller can tell them from refused
// ones.
QSet<qint64> CloseBillBO::auditBatch(const QList<DocRef>& refs, QList<DocRef>* unknown)
{
    Transaction t(*m_s.db);
    const QHash<qint64, RecordSet> heads = headsByKey(m_s, QStringLiteral("Ap_CloseBill"), QStringLiteral("iID"), refs,
                                                      QStringLiteral("cFlag = ? AND COALESCE(bStartFlag, 0) = ?"),
                                                      {m_s.sysId(), m_opening ? 1 : 0});
    QList<qint64> ids;
    for (auto it = heads.cbegin(); it != heads.cend(); ++it) ids << it.key();
    // Sorted by bill and then by line ID, so each bill's lines keep the order a single audit would
    // post them in.
    const QHash<qint64, RecordSet> lines = rowsByKey(m_s, QStringLiteral("Ap_CloseBills"), QStringLiteral("iID"), ids, QStringLiteral("iID, ID"));

    clsJorbExamine approval;
    approval.init(m_s);
    QList<closebill::StoredBill> bills;
    QSet<qint64> taken;
    for (const DocRef& ref : refs) {
        bool isKey = false;
        const qint64 id = ref.key.trimmed().toLongLong(&isKey);
        const auto head = heads.constFind(id);
        // A key that finds a bill of another number found none of its own.
        const QString number = ref.number.trimmed();
        if (!isKey || head == heads.cend()
            || (!number.isEmpty() && number != ref.key.trimmed() && (*head)[QStringLiteral("cVouchID")].toString() != number)) {
            // Handed back instead of dropped: the reference may carry a number as its key, which
            // the single audit can still resolve through auditTarget.
            if (unknown) unknown->append(ref);
            continue;
        }
        // A bill named twice is taken once; a second posting would double its ledger rows.
        if (taken.contains(id)) continue;
        taken.insert(id);
        closebill::StoredBill b{*head, lines.value(id)};
        // An outdated reference is left out without a word and is simply absent from the result.
        if (isStale(ref.version, b.head[QStringLiteral("Zorvts")].toInt64())) continue;
        // Gathered from the lines already in memory, which is why the overload with partners is
        // used below.
        QStringList partners;
        for (int r = 0; r < b.lines.recordCount(); ++r) {
            const QString p = b.lines.at(r, QStringLiteral("cCusVen")).toString();
            if (!partners.contains(p)) partners << p;
        }
        if (!rightRefusal(b.head, partners).isEmpty()) continue;
        // A payment under approval needs an opinion, which a batch has none of.
        if (b.head[QStringLiteral("cVouchType")].toString() == kPayment
            && approval.NeedEAFControl(kPaymentBillKind, QString::number(id)))
            continue;
        // b is moved from here, so nothing may read it afterwards.
        bills << std::move(b);
    }
    QSet<qint64> audited;
    for (const qint64 id : closebill::auditBillSet(m_s, bills, m_opening)) audited.insert(id);
    // Without reaching this commit, none of the audits above would last.
    t.commit();
    return audited;
}

// Takes the same two ways as audit(): opening conditions to cancelSignOpening, others through
// auditTarget. Whether the bill is audited at all is tested in cancelAuditBill.
bool CloseBillBO::cancelAudit(const QString& condition, QString& text)
{
    if (const auto c = readSignCondition(condition, QStringLiteral("iID")); c && c->opening)
        return answerText([&] { return runWrite(m_s, [&] { return cancelSignOpening(*c); }); }, text);
    return answerText(
        [&] {
            return runWrite(m_s, [&] {
                const RecordSet stored = auditTarget(condition);
                if (stored.isEmpty()) return DocAnswer::refused();
                if (const QString r = rightRefusal(stored); !r.isEmpty()) return DocAnswer::refused(r);
                return cancelAuditBill(m_s, stored);
            });
        },
        text);
}

// ---------------------------------------------------------------- opening

QString CloseBillBO::keyOf(const QString& type, const QString& number) const
{
    const QVariant id = m_s.db->scalar(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cFlag = ? AND cVouchType = ? "
                                                      "AND cVouchID = ? AND COALESCE(bStartFlag, 0) = ?"),
                                       {m_s.sysId(), type.trimmed(), number.trimmed(), m_opening ? 1 : 0});
    // An empty string means that no such bill exists among the kind m_opening selects.
    return id.isValid() && !id.isNull() ? id.toString() : QString();
}

// Looks among opening bills whatever m_opening says. Type and number take precedence when both are
// given; the key is used only when one of them is missing.
RecordSet CloseBillBO::openingHead(const QString& type, const QString& number, const QString& iID) const
{
    if (!type.isEmpty() && !number.isEmpty())
        return m_s.db->query(QStringLiteral("SELECT * FROM Ap_CloseBill WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ? "
                                            "AND bStartFlag = 1"),
                             {m_s.sysId(), type, number});
    return m_s.db->query(QStringLiteral("SELECT * FROM Ap_CloseBill WHERE iID = ? AND cFlag = ? AND bStartFlag = 1"),
                         {iID.toLongLong(), m_s.sysId()});
}

// Passes true to auditBill, so the lines post their open amounts in period 0 and no settlement row
// is written. A bill already signed is refused inside auditBill.
DocAnswer CloseBillBO::signOpening(const SignCondition& c)
{
    const RecordSet stored = openingHead(c.type, c.number, c.key);
    if (stored.isEmpty() || isStale(c.version, stored[QStringLiteral("Zorvts")].toInt64())) return DocAnswer::refused();
    if (const QString r = rightRefusal(stored); !r.isEmpty()) return DocAnswer::refused(r);
    return auditBill(m_s, stored, true);
}

DocAnswer CloseBillBO::cancelSignOpening(const SignCondition& c)
{
    const RecordSet stored = openingHead(c.type, c.number, c.key);
    // Ledger rows can exist for an opening whose bill is not stored; they are then cancelled by
    // type and number alone.
    if (stored.isEmpty()) return cancelOpeningRows(m_s, c.type, c.number, QString());
    if (isStale(c.version, stored[QStringLiteral("Zorvts")].toInt64())) return DocAnswer::refused();
    if (const QString r = rightRefusal(stored); !r.isEmpty()) return DocAnswer::refused(r);
    return cancelAuditBill(m_s, stored);
}

namespace {

// A line of the bill that is no longer open in full.
bool openMoved(const Session& s, qint64 id)
{
    // Nulls count as zero on both sides. A line of 100 with 40 still open has been moved; one with
    // 100 open has not.
    return s.db
        ->scalar(QStringLiteral("SELECT 1 FROM Ap_CloseBills WHERE iID = ? AND (COALESCE(iRAmt, 0) <> COALESCE(iAmt, 0) "
                                "OR COALESCE(iRAmt_f, 0) <> COALESCE(iAmt_f, 0))"),
                 {id})
        .isValid();
}

}  // namespace

// Saves an opening bill and signs it in one step, since its ledger rows have to match what is
// stored. loadedNumber is the number the card was loaded with, which finds the bill even after the
// user has typed a new one.
bool CloseBillBO::saveOpening(QDomDocument& head, QDomDocument& body, bool modify, const QString& loadedNumber,
                              QString& errText)
{
    // The general queries used by check() and save() go by m_opening, so it is switched on for the
    // whole call and put back at the end.
    const bool wasOpening = std::exchange(m_opening, true);
    // Copies of a QDomDocument share their content, so a deep clone is needed: the steps below
    // change the head, and a refusal must leave the card's own as it was.
    QDomDocument h = head.cloneNode(true).toDocument();
    const bool ok = answerText(
        [&] {
            return runWrite(m_s, [&] {
                if (const QString r = openingClosedRefusal(m_s); !r.isEmpty()) return DocAnswer::refused(r);
                const RowValues values = rowsetValues(h).value(0);
                const QString type = values.value(QStringLiteral("cVouchType")).trimmed();
                QString text;
                if (modify) {
                    const RecordSet stored = openingHead(type, loadedNumber, values.value(QStringLiteral("iID")));
                    if (stored.isEmpty()) return DocAnswer::refused(kGone);
                    const qint64 id = stored[QStringLiteral("iID")].toInt64();
                    if (isStale(values.value(QStringLiteral("Zorvts")), stored[QStringLiteral("Zorvts")].toInt64()))
                        return DocAnswer::refused(kStale);
                    // Tested before the sign is taken back, so that the user gets the reason that
                    // fits an opening already used in later processing.
                    if (openMoved(m_s, id)) return DocAnswer::refused(kOpeningProcessed);
                    // The version is left empty because it was compared just above.
                    const SignCondition sign{QString::number(id), type, stored[QStringLiteral("cVouchID")].toString(), QString(), true};
                    if (!answerText([&] { return runWrite(m_s, [&] { return cancelSignOpening(sign); }); }, text))
                        return DocAnswer::refused(text);
                    // The cancel raised the version the save must carry.
                    setFirstRowValue(h, QStringLiteral("Zorvts"),
                                     openingHead(QString(), QString(), QString::number(id))[QStringLiteral("Zorvts")].toString());
                }
                // The check takes a copy of the body; the lines deleted on
                // the card go to the save beside what the check kept.
                QList<RowValues> kept, deleted;
                // For lines A, B and a deleted C, the check sees A and B, while the save gets A, B
                // and C. Without C the save would not be told that the user removed it.
                for (const RowValues& l : rowsetValues(body)) (isDeletedLine(l) ? deleted : kept) << l;
                QDomDocument copy = makeRowset(bodyFields(), kept);
                if (!check(h, copy, text, !modify)) return DocAnswer::refused(text);
                QList<RowValues> lines = rowsetValues(copy) + deleted;
                copy = makeRowset(bodyFields(), lines);
                setFirstRowValue(h, QStringLiteral("bChecked"), QStringLiteral("True"));
                if (!save(h, copy, text, !modify)) return DocAnswer::refused(text);
                const RowValues saved = rowsetValues(h).value(0);
                // Key and number come from the saved head: a new bill gets both during the save.
                // The version stays empty, as the bill was stored a moment ago in this same write.
                const SignCondition sign{saved.value(QStringLiteral("iID")), type, saved.value(QStringLiteral("cVouchID")),
                                         QString(), true};
                if (!answerText([&] { return runWrite(m_s, [&] { return signOpening(sign); }); }, text))
                    return DocAnswer::refused(text);
                return DocAnswer::done();
            });
        },
        errText);
    DocRows d;
    // Read back after signing, so the card holds the final version and the checker. This must come
    // before m_opening is restored, because loadStored finds opening bills only while it is set.
    if (ok && loadStored(rowsetValues(h).value(0).value(QStringLiteral("iID")).toLongLong(), d)) writeBill(d, head, body);
    m_opening = wasOpening;
    return ok;
}

// Deletes an opening bill together with its sign and ledger rows. Closed opening, rights, version
// and processed lines are tested first, before anything is written.
DocAnswer CloseBillBO::removeOpening(const QString& iID, const QString& version)
{
    return runWrite(m_s, [&] {
        if (const QString r = openingClosedRefusal(m_s); !r.isEmpty()) return DocAnswer::refused(r);
        RecordSet stored = openingHead(QString(), QString(), iID.trimmed());
        if (stored.isEmpty()) return DocAnswer::refused(kGone);
        if (const QString r = rightRefusal(stored); !r.isEmpty()) return DocAnswer::refused(r);
        const qint64 id = stored[QStringLiteral("iID")].toInt64();
        if (isStale(version, stored[QStringLiteral("Zorvts")].toInt64())) return DocAnswer::refused(kStale);
        if (openMoved(m_s, id)) return DocAnswer::refused(kOpeningProcessed);
        // The sign goes first: a signed head is not deleted.
        if (!stored[QStringLiteral("cCheckMan")].toString().trimmed().isEmpty()) {
            const DocAnswer a = cancelAuditBill(m_s, stored);
            if (!a.ok) return a;
            // Cancelling the audit changed the version, so the head is read again; deleting with
            // the earlier version would be refused as stale.
            stored = openingHead(QString(), QString(), QString::number(id));
            if (stored.isEmpty()) return DocAnswer::refused(kGone);
        }
        if (!deleteAtVersion(m_s, kHead, id, stored[QStringLiteral("Zorvts")].toInt64())) return DocAnswer::refused(kStale);
        deleteLines(m_s, lineTable(), QString::number(id));
        return DocAnswer::done();
    });
}

bool CloseBillBO::deleteOpening(const QString& iID, const QString& version, QString& errText)
{
    return answerText([&] { return removeOpening(iID, version); }, errText);
}

}  // namespace arap
