/*
 * Pages through stored purchase invoices, checks edits made on a card, and saves, deletes, audits
 * and un-audits invoices. A card travels as XML rowsets that are read into DocRows, checked,
 * written to the head and line tables of one family, and turned back into rowsets. A successful
 * init must come first, since it fixes the session, family, type word and colour the other calls
 * rely on; the condition given at loading then steers paging and whether a new invoice is an
 * opening one. Writes run inside runWrite and compare Zorvts, the head's version, with the stored
 * one. A newly saved daily invoice is kept in m_saved for the next Sign, while opening invoices
 * chain cancel, save and audit.
 */
#include "platform/docsvc/pur/PurBillBO.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/DocFields.h"
#include "platform/docsvc/DocNumbering.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/SetAudit.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/docsvc/WriteRunner.h"
#include "platform/suite/BillComponent.h"
#include "platform/suite/Login.h"
#include "platform/text/AmountText.h"

namespace arap {

using purbill::Family;
using purbill::Located;

namespace {

const QString kUnknownKind = QStringLiteral("发票类型不正确。");
// Refuses both a change and a deletion of an invoice whose stored bIAFirst flag is set.
const QString kInitialInvoice = QStringLiteral("此发票为存货系统期初，不能删改。");

QString tableOf(Family f) { return tableName(purbill::headTable(f).table); }

// Whether the head's type (code or name) is the stored one; blank is any.
bool sameKind(const QString& sent, const QString& storedType)
{
    // A non-blank text that names no known kind gives an empty result here and so counts as a
    // different type.
    const auto kind = purbill::kindOfType(sent);
    return sent.trimmed().isEmpty() || (kind && kind->type == storedType);
}

// The names the card shows beside the head's codes; `alias` is the head
// table's name or alias.
QString headNames(const QString& alias)
{
    // Scalar subqueries instead of joins, so the same text fits a SELECT with alias h and the
    // column list an insert hands back, where the table's own name is the qualifier. A code
    // without an archive row gives a null name and does not lose the invoice.
    return QStringLiteral("(SELECT v.cVenName FROM Vendor v WHERE v.cVenCode = %1.cVenCode) AS venName, "
                          "(SELECT v.cVenAbbName FROM Vendor v WHERE v.cVenCode = %1.cVenCode) AS venAbbName, "
                          "(SELECT dp.cDepName FROM Department dp WHERE dp.cDepCode = %1.cDepCode) AS depName")
        .arg(alias);
}


// Numbers are compared within one type, so two types in the same head table may carry the same
// number. The scalar is valid exactly when a row was found.
bool numberInUse(Db& db, Family f, const QString& type, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE cPBVBillType = ? AND cPBVCode = ?").arg(tableOf(f)),
                     {type, number})
        .isValid();
}

}  // namespace

PurBillBO::PurBillBO() = default;
PurBillBO::~PurBillBO() = default;

// Drops what belongs to the former session: the invoice paging starts from and the one kept for
// Sign.
void PurBillBO::afterInit()
{
    m_current = 0;
    m_saved.reset();
}

// Builds the session from the login and hands it to the other init. errText carries either the
// session's own reason or the unknown-kind message.
bool PurBillBO::init(int kind, Login& login, std::shared_ptr<Db>& conn, std::shared_ptr<SysInfo>& sysInfo, bool positive,
                     const QString& billType, QString& errText)
{
    std::optional<Session> s = ServiceSessionOfLogin(login, conn, sysInfo, errText);
    if (!s) return false;
    if (!init(kind, std::move(*s), positive, billType)) {
        errText = kUnknownKind;
        return false;
    }
    // Set after the inner init, which clears m_login. The pointer is not owned, so the login must
    // outlive its use in SetAuthMode.
    m_login = &login;
    return true;
}

// Takes a ready session. The number picks the family and billType the types within it; both must
// agree, otherwise it returns false with the session already replaced but the family, word and
// colour as they were.
bool PurBillBO::init(int kind, Session session, bool positive, const QString& billType)
{
    DocService::init(std::move(session));
    m_login = nullptr;
    const auto family = purbill::familyOfKind(kind);
    const QStringList types = purbill::typesOfWord(billType.trimmed());
    // The types of one word are taken to share a family, so testing the first is enough. The
    // empty-list test must come before first().
    if (!family || types.isEmpty() || purbill::kindOfType(types.first())->family != *family) return false;
    m_family = *family;
    m_word = billType.trimmed();
    m_blue = positive;
    return true;
}

void PurBillBO::SetAuthMode(bool vendorRights, bool unused1, bool departmentRights, bool unused2)
{
    Q_UNUSED(unused1);
    Q_UNUSED(unused2);
    // What was gathered here was judged under the former rights, so it is emptied before new ones
    // are set.
    m_readable.clear();
    if (!m_login) return;  // a session made by the caller keeps its rights
    m_s.rights = RightsOfLogin(*m_login, m_s.db, m_s.side, vendorRights, departmentRights);
}

// ---------------------------------------------------------------- reading

void PurBillBO::writeDoc(const DocRows& d, QDomDocument& head, QDomDocument& body) const
{
    writeRows(d, purbill::headFields(), purbill::bodyFields(), head, body);
}

// Reads head and lines with two queries and leaves the filling of d to the overload below.
bool PurBillBO::readStored(qint64 id, DocRows& d) const
{
    Db& db = *m_s.db;
    const RecordSet rs =
        db.query(QStringLiteral("SELECT h.*, %1 FROM %2 h WHERE h.PBVID = ?").arg(headNames(QStringLiteral("h")), tableOf(m_family)),
                 {id});
    // Nothing has been written to d yet, so a missing invoice returns false and leaves the
    // caller's rows untouched.
    if (rs.isEmpty()) return false;
    const RecordSet ls = db.query(QStringLiteral("SELECT l.*, %1 FROM %2 l WHERE l.PBVID = ? ORDER BY l.ID")
                                      .arg(inventoryNameColumn(QStringLiteral("l")), tableName(purbill::lineTable(m_family).table)),
                                  {id});
    readStored(rs, ls, d);
    return true;
}

// Fills d from a head record and its lines, whether they were queried or came back from an insert.
// Both sources must therefore supply the aliases venName, venAbbName, depName and invName besides
// the table columns.
void PurBillBO::readStored(const RecordSet& rs, const RecordSet& ls, DocRows& d) const
{
    d.head = RowValues();
    // Key and version are set by hand next to the editable columns: later saves, deletes and
    // audits find the invoice by PBVID and compare Zorvts.
    d.head.set(QStringLiteral("PBVID"), rs[QStringLiteral("PBVID")].toString());
    d.head.set(QStringLiteral("Zorvts"), rs[QStringLiteral("Zorvts")].toString());
    readColumns(d.head, rs, 0, purbill::headColumns());
    // The rowsets carry the type's name, the table its code.
    if (const auto k = purbill::kindOfType(d.head.value(QStringLiteral("cPBVBillType"))))
        d.head.set(QStringLiteral("cPBVBillType"), k->name);
    d.head.set(QStringLiteral("cVenName"), rs[QStringLiteral("venName")].toString());
    d.head.set(QStringLiteral("cVenAbbName"), rs[QStringLiteral("venAbbName")].toString());
    d.head.set(QStringLiteral("cDepName"), rs[QStringLiteral("depName")].toString());

    d.lines.clear();
    for (int r = 0; r < ls.recordCount(); ++r) {
        RowValues l;
        l.set(QStringLiteral("ID"), ls.at(r, QStringLiteral("ID")).toString());
        l.set(QStringLiteral("PBVID"), ls.at(r, QStringLiteral("PBVID")).toString());
        l.set(QStringLiteral("cInvName"), ls.at(r, QStringLiteral("invName")).toString());
        readColumns(l, ls, r, purbill::lineColumns());
        d.lines << l;
    }
}

// Returns the PBVID of the nearest invoice the user may read, or an empty text when there is none.
// A fromId of 0 means no starting point, so forward yields the lowest key and backward the
// highest.
QString PurBillBO::neighbour(qint64 fromId, bool forward)
{
    // Partner and department are selected along with the key because the rights callback judges a
    // candidate by them.
    QString sql = QStringLiteral("SELECT PBVID, cUnitCode AS cDwCode, cDepCode AS cDeptCode FROM %1 "
                                 "WHERE COALESCE(bFirst, 0) = ?")
                      .arg(tableOf(m_family));
    // The parameters must be appended in the order their marks appear in the SQL: opening flag,
    // colour, types, starting key. A null bFirst counts as a daily invoice.
    SqlParams params{m_cond.opening ? 1 : 0};
    // The special and the ordinary kinds page by colour within their types;
    // the others through every invoice of the family.
    if (m_word == QLatin1String("appurz") || m_word == QLatin1String("appurp")) {
        sql += QStringLiteral(" AND COALESCE(bNegative, 0) = ?");
        // Blue is stored as bNegative 0 and red as 1, the same coding saveDoc writes.
        params.push_back(m_blue ? 0 : 1);
        sql += QStringLiteral(" AND cPBVBillType IN (") + valueMarks(purbill::typesOfWord(m_word), params) + u')';
    }
    if (fromId != 0) {
        // With invoices 10, 20 and 30 and a start at 20, forward leaves 30 and backward leaves 10.
        sql += forward ? QStringLiteral(" AND PBVID > ?") : QStringLiteral(" AND PBVID < ?");
        params.push_back(fromId);
    }
    // The sort direction follows the move, so the first readable row is also the nearest one.
    sql += forward ? QStringLiteral(" ORDER BY PBVID ASC") : QStringLiteral(" ORDER BY PBVID DESC");
    return firstReadable(m_s, sql, params, QStringLiteral("PBVID"),
                         [this](const QString& vendor, const QString& dept) { return m_readable.mayRead(m_s, vendor, dept); });
}

// Shows one invoice and settles the paging state. A missing or unreadable invoice gives an empty
// card, not a failure, so the result is true in either case.
bool PurBillBO::show(const QString& id, QDomDocument& head, QDomDocument& body)
{
    DocRows d;
    // A blank or non-numeric id converts to 0, which is how an empty result from neighbour ends up
    // as an empty card.
    const qint64 key = id.trimmed().toLongLong();
    // The rights are checked on the stored partner and department, hence after reading. A refusal
    // replaces d with empty rows, so none of the invoice reaches the card.
    if (key == 0 || !readStored(key, d)
        || !m_readable.mayRead(m_s, d.head.value(QStringLiteral("cUnitCode")), d.head.value(QStringLiteral("cDepCode"))))
        d = DocRows();
    writeDoc(d, head, body);
    if (!d.head.value(QStringLiteral("PBVID")).isEmpty()) m_current = key;
    else m_current = 0;
    // Looks one step in both directions to learn whether the invoice is an end. With no current
    // invoice both flags are true.
    m_atFirst = m_current == 0 || neighbour(m_current, false).isEmpty();
    m_atLast = m_current == 0 || neighbour(m_current, true).isEmpty();
    return true;
}

bool PurBillBO::GetVoucherData(QDomDocument& head, QDomDocument& body, const PurMoveCondition& cond, const QString& key)
{
    // The condition is kept beyond this call: its opening flag filters neighbour and decides
    // whether saveDoc stores a new invoice as opening.
    m_cond = cond;
    return show(key, head, body);
}

bool PurBillBO::GetVoucherData(QDomDocument& head, QDomDocument& body, const PurMoveCondition& cond)
{
    m_cond = cond;
    // Without a key the card opens on the last invoice, the readable one with the highest PBVID.
    return show(neighbour(0, false), head, body);
}

bool PurBillBO::moveTo(bool first, bool forward, QDomDocument& head, QDomDocument& body)
{
    // With m_current at 0 the step starts from an end: MoveNext then goes to the first invoice and
    // MovePrevious to the last.
    QString target = neighbour(first ? 0 : m_current, forward);
    // Nothing that way: the current invoice again.
    if (target.isEmpty() && m_current != 0) target = QString::number(m_current);
    return show(target, head, body);
}

bool PurBillBO::MoveFirst(QDomDocument& head, QDomDocument& body) { return moveTo(true, true, head, body); }
bool PurBillBO::MovePrevious(QDomDocument& head, QDomDocument& body) { return moveTo(false, false, head, body); }
bool PurBillBO::MoveNext(QDomDocument& head, QDomDocument& body) { return moveTo(false, true, head, body); }

// ---------------------------------------------------------------- cards

bool PurBillBO::GetVoucherNO(const QDomDocument& head, QString& number, QDomDocument& rule)
{
    // Offers a number for the head's type, or for the first type of the service's word when the
    // head names none. The number is peeked at, not reserved; saveDoc settles the final one at the
    // insert.
    const RowValues h = rowsetValues(head).value(0);
    const auto kind = purbill::kindOfType(h.value(QStringLiteral("cPBVBillType")));
    const QString type = kind ? kind->type : purbill::typesOfWord(m_word).value(0);
    Db& db = *m_s.db;
    clsBillComponent format;
    format.InitBill(db, type);
    rule.setContent(format.GetBillFormat());
    const Family f = m_family;
    number = peekNumber(db, readNumberRule(m_s, type), m_s.sysId(),
                        [&db, f, &type](const QString& n) { return numberInUse(db, f, type, n); });
    // Remembered per type so that saveDoc can tell an offered number left in the head from one the
    // user typed.
    m_provisional.insert(type, number);
    return !number.isEmpty();
}

// Hands out a blank head as a root element with one e element per field, holding its key and
// value. Nothing is stored.
void PurBillBO::AddNew(QDomDocument& head)
{
    // A new document reads the numbering rules afresh.
    if (m_s.typeMemo) m_s.typeMemo->forgetRules();
    // The kind is used below without a test, so init must have accepted the service's word
    // beforehand.
    const auto kind = purbill::kindOfType(purbill::typesOfWord(m_word).value(0));
    const RowValues h = purbill::blankHead(m_s, *kind, m_blue);
    head = QDomDocument();
    QDomElement root = head.createElement(QStringLiteral("root"));
    head.appendChild(root);
    for (const auto& [key, value] : h.items()) {
        QDomElement e = head.createElement(QStringLiteral("e"));
        e.setAttribute(QStringLiteral("key"), key);
        e.setAttribute(QStringLiteral("value"), value);
        root.appendChild(e);
    }
}

// Tells whether a line's unit cost includes tax. The head's own type decides; the service's word
// stands in when the head names no known type.
bool PurBillBO::costHasTax(const RowValues& head) const
{
    const auto kind = purbill::kindOfType(head.value(QStringLiteral("cPBVBillType")));
    return !purbill::costWithoutTax(kind ? kind->word : m_word);
}

// Applies what an edited head field brings with it, then returns an empty text, or the reason for
// a refusal. The rowsets are written at the end, so on a refusal or a database error the caller's
// documents stay as sent.
QString PurBillBO::HeadCheck(const QString& key, QDomDocument& head, QDomDocument& body)
{
    DocRows d = readRows(head, body);
    RowValues& h = d.head;
    // Kept so that appendChanges can compare the head before and after the edit.
    const RowValues before = h;
    const QString k = key.trimmed().toLower();
    try {
        // The key is matched in lower case, while the values are set under the column's own
        // spelling.
        if (k == QLatin1String("cvencode") || k == QLatin1String("cunitcode")) {
            const QString column = k == QLatin1String("cvencode") ? QStringLiteral("cVenCode") : QStringLiteral("cUnitCode");
            QString refusal;
            const auto code = typedArchiveCode(*m_s.db, Archive::Vendor, h.value(column), QStringLiteral("供应商"), refusal);
            if (!code) return refusal;
            h.set(column, *code);
            // The vendor brings the ledger partner along; the partner alone
            // leaves a typed vendor as it is.
            if (column == QLatin1String("cVenCode")) {
                h.set(QStringLiteral("cUnitCode"), *code);
                const RecordSet v = m_s.db->query(
                    QStringLiteral("SELECT cVenName, cVenAbbName FROM Vendor WHERE cVenCode = ?"), {*code});
                h.set(QStringLiteral("cVenName"), v[QStringLiteral("cVenName")].toString());
                h.set(QStringLiteral("cVenAbbName"), v[QStringLiteral("cVenAbbName")].toString());
            }
        } else if (k == QLatin1String("cexch_name") || k == QLatin1String("cexchrate") || k == QLatin1String("ipbvtaxrate")) {
            if (k == QLatin1String("cexch_name")) {
                // The rate is looked up for the invoice date. For the local currency the result is
                // put aside and 1 is used.
                const double rate = currentRate(m_s, h.value(QStringLiteral("cExch_Name")), h.value(QStringLiteral("dPBVDate")));
                h.set(QStringLiteral("cExchRate"), rateText(isLocalCurrency(m_s, h.value(QStringLiteral("cExch_Name"))) ? 1.0 : rate));
            }
            const bool withTax = costHasTax(h);
            // Currency, rate and head tax rate all bear on line amounts, so the lines are derived
            // again after a change of any of the three. Deleted lines are left alone.
            for (RowValues& l : d.lines)
                if (!isDeletedLine(l)) purbill::deriveLine(m_s, h, l, withTax);
        }
    } catch (const Error& e) {
        return e.description();
    }
    writeDoc(d, head, body);
    appendChanges(head, before, h);
    return QString();
}

// Checks one edited line against the head and returns it with what the edit derives. As in
// HeadCheck, the row is replaced at the end, so a refusal leaves it as sent.
QString PurBillBO::BodyCheck(const QString& key, QDomDocument& row, const QDomDocument& head, int rowNo)
{
    Q_UNUSED(rowNo);
    RowValues line = rowsetValues(row).value(0);
    const RowValues h = rowsetValues(head).value(0);
    const RowValues before = line;
    const QString k = key.trimmed().toLower();
    try {
        if (k == QLatin1String("cinvcode")) {
            const QString code = line.value(QStringLiteral("cInvCode")).trimmed();
            if (!code.isEmpty()) {
                const RecordSet inv = m_s.db->query(QStringLiteral("SELECT cInvName FROM Inventory WHERE cInvCode = ?"), {code});
                if (inv.isEmpty()) return QStringLiteral("存货[") + code + QStringLiteral("]不存在！");
                line.set(QStringLiteral("cInvName"), inv[QStringLiteral("cInvName")].toString());
            }
        }
        // Written in lower case because they are compared with the lowered key.
        static const QStringList kAmounts{QStringLiteral("ipbvquantity"), QStringLiteral("ioricost"), QStringLiteral("itaxrate"),
                                          QStringLiteral("iorimoney"), QStringLiteral("ioritaxprice")};
        if (kAmounts.contains(k)) {
            // A blank amount is accepted; text that is not a number is refused under the column's
            // caption, or under the raw key when no column matches.
            if (!line.value(key).trimmed().isEmpty() && !readNumber(line.value(key)))
                return (findColumn(purbill::lineColumns(), key) ? findColumn(purbill::lineColumns(), key)->caption : key)
                       + u'[' + line.value(key) + QStringLiteral("]不正确！");
            // A typed money or tax stands: only the sums follow it.
            const bool typedAmount = k == QLatin1String("iorimoney") || k == QLatin1String("ioritaxprice");
            const QString cost = line.value(QStringLiteral("iOriCost"));
            // The unit cost is emptied while deriveLine runs and put back afterwards, so it cannot
            // overrule the typed amount. With quantity 10, cost 5 and a typed money of 49.90, the
            // money stays 49.90 and does not turn back into 50.
            if (typedAmount) line.set(QStringLiteral("iOriCost"), QString());
            purbill::deriveLine(m_s, h, line, costHasTax(h));
            if (typedAmount) line.set(QStringLiteral("iOriCost"), cost);
        }
    } catch (const Error& e) {
        return e.description();
    }
    row = makeRowset(purbill::bodyFields(), {line});
    appendChanges(row, before, line);
    return QString();
}

// ---------------------------------------------------------------- writes

DocAnswer PurBillBO::saveDoc(DocRows& d, bool modify)
{
    // Stores a new or changed invoice; VoucherSave2 runs it inside runWrite. A change must pass
    // the tests on the stored row before the sent values are looked at. For a new invoice d comes
    // back filled with what the inserts stored, while after a change the caller has to read it
    // again.
    Db& db = *m_s.db;
    RowValues& h = d.head;
    std::optional<Located> stored;
    if (modify) {
        stored = purbill::locateById(m_s, m_family, h.value(QStringLiteral("PBVID")).toLongLong());
        // The number may be typed anew; the type never changes.
        if (!stored || !sameKind(h.value(QStringLiteral("cPBVBillType")), stored->type))
            return DocAnswer::refused(kGone);
        // Rights are judged by the stored vendor and department, so sending other codes in the
        // head does not open someone else's invoice.
        if (const QString r = storedWriteRefusal(m_s, stored->vendor, stored->department); !r.isEmpty())
            return DocAnswer::refused(r);
        if (isStale(h.value(QStringLiteral("Zorvts")), stored->version)) return DocAnswer::refused(kStale);
        if (!stored->verifier.trimmed().isEmpty()) return DocAnswer::refused(kAuditedNoModify);
        if (stored->row[QStringLiteral("bIAFirst")].toBool()) return DocAnswer::refused(kInitialInvoice);
    }
    // The type: as stored, else the head's name within the service's kind.
    const auto kind = purbill::kindOfType(stored ? stored->type : h.value(QStringLiteral("cPBVBillType")));
    // A new invoice must be of a type the service's word covers. A stored one may be of another
    // word as long as it lies in the same family.
    if (!kind || kind->family != m_family || (!stored && !purbill::typesOfWord(m_word).contains(kind->type)))
        return DocAnswer::refused(kUnknownKind);
    // Colour and opening flag of a stored invoice are taken from its row, so a save cannot turn
    // red into blue or an opening invoice into a daily one.
    const bool blue = stored ? !stored->row[QStringLiteral("bNegative")].toBool() : m_blue;
    const bool opening = stored ? stored->opening : m_cond.opening;
    // Put into the head before checkInvoice runs, so the check sees the settled flag and not the
    // one sent.
    h.set(QStringLiteral("bFirst"), flagText(opening));
    if (const QString r = purbill::checkInvoice(m_s, d, blue, !purbill::costWithoutTax(kind->word)); !r.isEmpty())
        return DocAnswer::refused(r);

    const QString type = kind->type;
    const Family f = m_family;
    const auto inUse = [&db, f, &type](const QString& n) { return numberInUse(db, f, type, n); };
    const QString number = h.value(QStringLiteral("cPBVCode")).trimmed();
    ColumnValues values = editableValues(h, purbill::headColumns());
    const LineTable lines = purbill::lineTable(m_family);
    // The settled columns are the service's: new lines start at 0 and a
    // save never writes them (only unaudited, so unsettled, invoices save).
    if (!stored) {
        const NumberRule rule = readNumberRule(m_s, type);
        // A number counts as typed when the rule allows typing and it differs from the offer. If
        // 0007 was offered and the head still says 0007, it is not typed; A15 is. A type with no
        // offer yet compares with an empty text, so a filled number is typed.
        const bool typed = rule.allowsTyping() && !number.isEmpty() && number != m_provisional.value(type);
        setColumnValue(values, QStringLiteral("cPBVBillType"), type);
        setColumnValue(values, QStringLiteral("bNegative"), blue ? 0 : 1);
        // The operator's id stands in when the session has no name.
        setColumnValue(values, QStringLiteral("cPBVMaker"), m_s.operatorName.isEmpty() ? m_s.operatorId : m_s.operatorName);
        setColumnValue(values, QStringLiteral("bFirst"), opening ? 1 : 0);
        setColumnValue(values, QStringLiteral("bIAFirst"), 0);
        setColumnValue(values, QStringLiteral("bOriginal"), 0);
        setColumnValue(values, QStringLiteral("iNetLock"), 0);
        setColumnValue(values, QStringLiteral("cSource"), purbill::kSourcePayable);
        setColumnValue(values, QStringLiteral("Zorvts"), 0);
        // The head's totals in original and local currency are set from the lines, so they must be
        // in place before the head is inserted.
        setLinesAmounts(values, d.lines, QStringLiteral("iOriSum"), QStringLiteral("iSum"));
        // A new invoice comes back from its own inserts, names and all; the
        // unique number of the type finds a number in use.
        const HeadTable headTable = purbill::headTable(m_family);
        // No in-use test is handed over, as the table's unique key does that work. The callback
        // writes the number chosen into the head's values, and an empty result means the number
        // was taken.
        const auto row = insertNumberedRow(
            m_s, headTable, values, rule, number, typed, NumberInUse(),
            [](ColumnValues& v, const QString& n) { setColumnValue(v, QStringLiteral("cPBVCode"), n); },
            QStringLiteral("*, ") + headNames(tableName(headTable.table)));
        if (!row) return DocAnswer::refused(purbill::kDuplicateNumber);
        // The lines need the PBVID of the inserted head, so the head goes first.
        const RecordSet storedLines = insertLines(m_s, lines, d.lines, (*row)[QStringLiteral("PBVID")].toString(),
                                                  QStringLiteral("*, ") + inventoryNameColumn(tableName(lines.table)));
        readStored(*row, storedLines, d);
        // Opening invoices are not kept for Sign, since savedTarget turns down conditions that
        // carry bFirst.
        if (!opening) {
            m_saved = purbill::locatedOf(*row);
            m_saved->lines = storedLines;
        }
        return DocAnswer::done();
    }

    // A blank number keeps the stored one. An unchanged number skips the in-use test, because the
    // invoice would find itself there.
    if (number.isEmpty()) setColumnValue(values, QStringLiteral("cPBVCode"), stored->number);
    else if (number != stored->number && inUse(number)) return DocAnswer::refused(purbill::kDuplicateNumber);
    const QString link = QString::number(stored->id);
    const RecordSet storedLines =
        db.query(QStringLiteral("SELECT * FROM %1 WHERE PBVID = ? ORDER BY ID").arg(tableName(lines.table)), {stored->id});
    const LineDiff diff = diffLines(d.lines, storedLines, lines);
    // An unchanged invoice ends here as a success without an UPDATE, so its version stays the same
    // for others who have it open.
    if (!diff.changed() && sameAsStored(values, stored->row, 0, {&purbill::headColumns()})) return DocAnswer::done();
    setLinesAmounts(values, d.lines, QStringLiteral("iOriSum"), QStringLiteral("iSum"));
    // The version is tested again by the UPDATE itself, which catches a change made since the
    // invoice was located. The lines are written afterwards, so a lost race touches none of them.
    if (!updateAtVersion(m_s, purbill::headTable(m_family), values, stored->id, stored->version))
        return DocAnswer::refused(kStale);
    writeLines(m_s, lines, d.lines, diff, link, link);
    return DocAnswer::done();
}

// Saves the card; an editMode of 1 changes the stored invoice, other values create one. Returns an
// empty text on success, with key set and the rowsets rewritten, otherwise the reason.
QString PurBillBO::VoucherSave2(QDomDocument& head, QDomDocument& body, int editMode, QString& key)
{
    const bool modify = editMode == 1;
    // Forgets the invoice of an earlier save first, so a later Sign cannot take it for this one.
    m_saved.reset();
    DocRows d = readRows(head, body);
    QString refusal;
    const bool ok = answerText([&] { return runWrite(m_s, [&] { return saveDoc(d, modify); }); }, refusal);
    if (!ok) {
        // saveDoc may have filled this before the write as a whole failed, so it must not survive
        // a failure.
        m_saved.reset();
        return refusal.isEmpty() ? kStale : refusal;
    }
    // The mark is taken once the write has ended, so the save's own work does not count as a
    // change when Sign asks whether the connection has been untouched since.
    if (m_saved) m_saved->savedMark = m_s.db->workMark();
    key = d.head.value(QStringLiteral("PBVID"));
    // The rowsets show what is stored: a new invoice as its inserts gave it
    // back, a changed one read again.
    DocRows stored;
    if (!modify) {
        writeDoc(d, head, body);
        m_current = key.toLongLong();
    } else if (readStored(key.toLongLong(), stored)) {
        writeDoc(stored, head, body);
        m_current = key.toLongLong();
    }
    return QString();
}

// Deletes an unaudited invoice with its lines and returns an empty text on success. The head must
// agree with the stored row in number and type as well as key; a mismatch is answered as if the
// invoice were gone.
QString PurBillBO::Delete(QDomDocument& head, QDomDocument& body)
{
    Q_UNUSED(body);
    const RowValues h = rowsetValues(head).value(0);
    QString refusal;
    const bool ok = answerText(
        [&] {
            return runWrite(m_s, [&] {
                const auto loc = purbill::locateById(m_s, m_family, h.value(QStringLiteral("PBVID")).toLongLong());
                if (!loc
                    || !namesStored(h.value(QStringLiteral("cPBVCode")), loc->number)
                    || !sameKind(h.value(QStringLiteral("cPBVBillType")), loc->type))
                    return DocAnswer::refused(kGone);
                if (const QString r = storedWriteRefusal(m_s, loc->vendor, loc->department); !r.isEmpty())
                    return DocAnswer::refused(r);
                if (isStale(h.value(QStringLiteral("Zorvts")), loc->version)) return DocAnswer::refused(kStale);
                if (!loc->verifier.trimmed().isEmpty()) return DocAnswer::refused(kAuditedNoDelete);
                if (loc->row[QStringLiteral("bIAFirst")].toBool()) return DocAnswer::refused(kInitialInvoice);
                // The head goes first, at its version. If someone changed it meanwhile the refusal
                // comes before deleteLines, so no lines are lost.
                if (!deleteAtVersion(m_s, purbill::headTable(m_family), loc->id, loc->version))
                    return DocAnswer::refused(kStale);
                deleteLines(m_s, purbill::lineTable(m_family), QString::number(loc->id));
                return DocAnswer::done();
            });
        },
        refusal);
    if (!ok) return refusal.isEmpty() ? kStale : refusal;
    return QString();
}

// ---------------------------------------------------------------- audit

namespace {

// A parsed condition together with the invoice it found. An empty loc is a valid outcome, which
// the cancelling of an opening audit depends on.
struct AuditCondition {
    purbill::Kind kind;
    QString number;
    bool opening = false;
    QString version;
    std::optional<Located> loc;  // none: no such invoice
    bool cashSettled = false;
};

// Returns nothing when the text is no message or its type is unknown. When only the invoice is
// missing, the condition still comes back, with loc empty.
std::optional<AuditCondition> readCondition(const Session& s, const QString& condition)
{
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) return std::nullopt;
    const RowValues c = RowValues::fromElement(e);
    const auto kind = purbill::kindOfType(c.value(QStringLiteral("cVouchType")));
    if (!kind) return std::nullopt;
    AuditCondition a{*kind, c.value(QStringLiteral("cVouchID")).trimmed(), xmlFlag(c.value(QStringLiteral("bFirst"))),
                     c.value(QStringLiteral("Zorvts")), std::nullopt};
    // An opening invoice is sought by its number as loaded.
    a.loc = a.opening ? purbill::locateByNumber(s, kind->family, kind->type, a.number)
                      : purbill::locateById(s, kind->family, c.value(QStringLiteral("PBVID")).trimmed().toLongLong());
    // A daily invoice whose key finds nothing is sought once more by type and number.
    if (!a.loc && !a.opening) a.loc = purbill::locateByNumber(s, kind->family, kind->type, a.number);
    // The flag comes from cCancelNo and is taken for daily invoices; an opening condition leaves
    // it false.
    a.cashSettled = !a.opening && xmlFlag(c.value(QStringLiteral("cCancelNo")));
    // A key that finds another invoice than the one named found none (a
    // list sends its key as the number too).
    const QString key = c.value(QStringLiteral("PBVID")).trimmed();
    // Type, opening flag and number must all agree with the row found. For a list that sends PBVID
    // 42 and cVouchID 42, the number is treated as blank and not compared with the invoice's real
    // one.
    if (a.loc
        && (a.loc->type != kind->type || a.loc->opening != a.opening
            || !namesStored(a.number == key ? QString() : a.number, a.loc->number)))
        a.loc.reset();
    return a;
}

struct AuditTarget {
    Family family;
    Located loc;
    bool cashSettled = false;
};

// Narrows a condition to an invoice that exists at the version named. A bad condition, a missing
// invoice and a stale version all give nothing, which the callers answer with a refusal without
// text.
std::optional<AuditTarget> auditTarget(const Session& s, const QString& condition)
{
    const auto a = readCondition(s, condition);
    if (!a || !a->loc || isStale(a->version, a->loc->version)) return std::nullopt;
    return AuditTarget{a->kind.family, *a->loc, a->cashSettled};
}

// The ordinary audit path, used by Sign_PurBill and, when the saved invoice cannot be used, by
// PurBillBO::Sign. It must run inside the caller's write.
DocAnswer auditByCondition(const Session& s, const QString& condition, QString& reply)
{
    const auto t = auditTarget(s, condition);
    if (!t) return DocAnswer::refused();
    if (const QString r = storedWriteRefusal(s, t->loc.vendor, t->loc.department); !r.isEmpty()) return DocAnswer::refused(r);
    return purbill::auditInvoice(s, t->family, t->loc, t->cashSettled, reply);
}

// The saved invoice when the condition names it, daily, at the version
// saved and not settled on the spot; one without a version means the
// invoice as stored now.
std::optional<Located> savedTarget(std::optional<Located> saved, const QString& condition)
{
    // A condition that fails any of these tests makes Sign locate the invoice in the database as
    // usual; it is not a refusal.
    if (!saved) return std::nullopt;
    const auto c = conditionAtSavedVersion(condition, saved->version);
    if (!c) return std::nullopt;
    // The type as code or name, as the condition's readers take it.
    const auto kind = purbill::kindOfType(c->value(QStringLiteral("cVouchType")));
    if (c->value(QStringLiteral("PBVID")).trimmed().toLongLong() != saved->id || xmlFlag(c->value(QStringLiteral("bFirst")))
        || xmlFlag(c->value(QStringLiteral("cCancelNo"))) || !kind || kind->type != saved->type
        || !namesStored(c->value(QStringLiteral("cVouchID")), saved->number))
        return std::nullopt;
    return saved;
}

}  // namespace

// Audits without a service object. On success text holds the audit's reply, on failure the reason.
bool Sign_PurBill(const Session& s, const QString& condition, QString& text)
{
    QString reply;
    const bool ok = answerText([&] { return runWrite(s, [&] { return auditByCondition(s, condition, reply); }); }, text);
    if (ok) text = reply;
    return ok;
}

// Audits like Sign_PurBill, but can spare reading back an invoice this service has just saved.
bool PurBillBO::Sign(const QString& condition, QString& text)
{
    // The exchange empties m_saved whatever the outcome, so a saved invoice serves one Sign at
    // most, even if the condition names another.
    const std::optional<Located> saved = savedTarget(std::exchange(m_saved, std::nullopt), condition);
    // Taken before the audit runs anything of its own.
    const bool untouched = saved && m_s.db->untouchedSince(saved->savedMark);
    QString reply;
    const bool ok = answerText(
        [&] {
            return runWrite(m_s, [&] {
                // If the rights refuse or auditSaved gives no answer, control falls to the
                // ordinary path, which reads the stored row and gives its own reason.
                if (saved && storedWriteRefusal(m_s, saved->vendor, saved->department).isEmpty())
                    if (const auto done = purbill::auditSaved(m_s, m_family, *saved, untouched, reply)) return *done;
                return auditByCondition(m_s, condition, reply);
            });
        },
        text);
    if (ok) text = reply;
    return ok;
}

// Audits a list of invoices of one family in a single transaction and returns the keys actually
// audited; a document may be passed over without failing the rest.
QSet<qint64> AuditPurBillBatch(const Session& s, purbill::Family f, const QList<DocRef>& refs, QList<DocRef>* unknown)
{
    Transaction t(*s.db);
    const QHash<qint64, RecordSet> heads =
        headsByKey(s, tableName(purbill::headTable(f).table), QStringLiteral("PBVID"), refs);
    // Filled by invoicesOfRefs and handed to the set audit, to mark the invoices settled on the
    // spot.
    QSet<qint64> cash;
    const QList<Located> invoices = invoicesOfRefs(s, refs, heads, &purbill::locatedOf, &Located::vendor, cash, unknown);
    QSet<qint64> audited;
    for (const qint64 id : purbill::auditInvoiceSet(s, f, invoices, cash)) audited.insert(id);
    t.commit();
    return audited;
}

// Cancels an audit. Opening invoices branch off first, because auditTarget would refuse when the
// invoice itself no longer exists.
bool CancelSign_PurBill(const Session& s, const QString& condition, QString& text)
{
    return answerText(
        [&] {
            return runWrite(s, [&] {
                // Opening invoices: by type and number, the invoice maybe deleted already.
                if (const auto a = readCondition(s, condition); a && a->opening) {
                    // Version and verifier can be tested only when the invoice is still there;
                    // without it the cancel goes ahead by type and number.
                    if (a->loc && isStale(a->version, a->loc->version)) return DocAnswer::refused();
                    if (a->loc && a->loc->verifier.trimmed().isEmpty()) return DocAnswer::refused(kNotAudited);
                    return purbill::cancelOpeningAudit(s, a->kind.family, a->kind.type, a->number, a->loc);
                }
                const auto t = auditTarget(s, condition);
                if (!t) return DocAnswer::refused();
                if (const QString r = storedWriteRefusal(s, t->loc.vendor, t->loc.department); !r.isEmpty())
                    return DocAnswer::refused(r);
                // Without this test an invoice that carries no verifier would reach the cancel
                // routine.
                if (t->loc.verifier.trimmed().isEmpty()) return DocAnswer::refused(kNotAudited);
                return purbill::cancelAuditInvoice(s, t->family, t->loc);
            });
        },
        text);
}

// ---------------------------------------------------------------- lookups

QString PurBillBO::priceHistorySql(SqlParams& params, const QString& vendor, const QString& invCode) const
{
    // The vendor must come before the inventory code, as the marks stand in the WHERE clause.
    // Lists the ten latest lines for the pair, and brings the price to one without tax: type 01 is
    // taken as stored, others are divided by the tax, so 113 at a rate of 13 shows 100. A null
    // rate counts as 0.
    params = {vendor, invCode};
    return QStringLiteral("SELECT h.cPBVCode AS 发票号, h.dPBVDate AS 开票日期, v.cVenName AS 供货单位, i.cInvName AS 存货名称, "
                          "CASE h.cPBVBillType WHEN '01' THEN b.iOriCost "
                          "ELSE b.iOriCost / (1 + COALESCE(b.iTaxRate, 0) / 100) END AS 原币单价 "
                          "FROM %1 h INNER JOIN %2 b ON b.PBVID = h.PBVID "
                          "LEFT JOIN Vendor v ON v.cVenCode = h.cVenCode "
                          "LEFT JOIN Inventory i ON i.cInvCode = b.cInvCode "
                          "WHERE h.cVenCode = ? AND b.cInvCode = ? "
                          "ORDER BY h.dPBVDate DESC, h.PBVID DESC, b.ID DESC LIMIT 10")
        .arg(tableName(purbill::headTable(m_family).table), tableName(purbill::lineTable(m_family).table));
}

RecordSet PurBillBO::priceHistory(const QString& vendor, const QString& invCode) const
{
    SqlParams params;
    const QString sql = priceHistorySql(params, vendor, invCode);
    return m_s.db->query(sql, params);
}

// Selects the lowest-level accounts controlled by the session's system. For the local currency
// these are the accounts that carry no currency of their own, otherwise those kept in the given
// one.
QString PurBillBO::lineAccountSql(SqlParams& params, const QString& currency, bool local) const
{
    params = {m_s.sysId()};
    if (local)
        return QStringLiteral("SELECT cCode, cCode_name FROM Code WHERE cOther = ? AND bend = 1 "
                              "AND (cexch_name IS NULL OR cexch_name = '')");
    // Added after the local branch has returned, since that statement has a single mark.
    params.push_back(currency);
    return QStringLiteral("SELECT cCode, cCode_name FROM Code WHERE cOther = ? AND bend = 1 AND cexch_name = ?");
}

}  // namespace arap

namespace arap {

namespace {

QString headText(const QDomDocument& head, const QString& key) { return rowsetValues(head).value(0).value(key); }

// Sets one field of the first head row, adding the row when the rowset is empty. The document is
// rebuilt as a whole, so elements taken from it earlier no longer belong to it.
void setHeadText(QDomDocument& head, const QString& key, const QString& value)
{
    QList<RowValues> rows = rowsetValues(head);
    if (rows.isEmpty()) rows << RowValues();
    rows.first().set(key, value);
    head = makeRowset(purbill::headFields(), rows);
}

// The texts passed in begin with the word for line, so 3 yields a message opening with 第3行.
QString lineRefusal(int line, const QString& what) { return QStringLiteral("第") + QString::number(line) + what; }

}  // namespace

// Builds the condition text that readCondition takes apart again. An unknown type is sent as
// blank, which the reader rejects.
QString PurAuditCondition(const QDomDocument& head, bool opening, bool cancel, const QString& loadedNumber)
{
    const auto kind = purbill::kindOfType(headText(head, QStringLiteral("cPBVBillType")));
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("condition"));
    e.setAttribute(QStringLiteral("type"), QStringLiteral("0"));
    e.setAttribute(QStringLiteral("PBVID"), headText(head, QStringLiteral("PBVID")));
    e.setAttribute(QStringLiteral("Zorvts"), headText(head, QStringLiteral("Zorvts")));
    e.setAttribute(QStringLiteral("cVouchType"), kind ? kind->type : QString());
    // When an opening audit is cancelled the head may already carry a newly typed number while the
    // table still has the old one, so the number as loaded is sent. In the other cases the head's
    // number is right.
    e.setAttribute(QStringLiteral("cVouchID"), opening && cancel ? loadedNumber : headText(head, QStringLiteral("cPBVCode")));
    // A daily condition carries cCancelNo from the head's bpayment instead, which the reader turns
    // into cashSettled.
    if (opening) e.setAttribute(QStringLiteral("bFirst"), QStringLiteral("true"));
    else e.setAttribute(QStringLiteral("cCancelNo"), headText(head, QStringLiteral("bpayment")));
    doc.appendChild(e);
    // An indent of -1 adds no whitespace, so the condition stays on one line.
    return doc.toString(-1);
}

// Returns the first reason a line may not use the account: blank or unknown, not at the lowest
// level, or not controlled by this system. An empty text means it may.
QString PurBillBO::AccountRefusal(const QString& code) const
{
    const RecordSet rs = m_s.db->query(QStringLiteral("SELECT bend, cother FROM code WHERE ccode = ?"), {code.trimmed()});
    if (code.trimmed().isEmpty() || rs.isEmpty()) return QStringLiteral("该科目不合法，请重新输入。");
    if (!rs[QStringLiteral("bend")].toBool()) return QStringLiteral("该科目非末级，请重新输入。");
    if (rs[QStringLiteral("cother")].toString().trimmed() != m_s.sysId())
        return m_s.sysId() == QLatin1String("AP") ? QStringLiteral("此处应为应付系统受控科目，请重新输入。")
                                                  : QStringLiteral("此处应为应收系统受控科目，请重新输入。");
    return QString();
}

// An account without a currency goes with a blank or local currency; one kept in USD goes with USD
// alone. An unknown account reads as having no currency, so its existence has to be tested
// elsewhere, as AccountRefusal does.
bool PurBillBO::AccountCurrencyMatches(const QString& account, const QString& currency) const
{
    const QString kept =
        m_s.db->scalar(QStringLiteral("SELECT cexch_name FROM code WHERE ccode = ?"), {account.trimmed()}).toString().trimmed();
    if (kept.isEmpty()) return currency.isEmpty() || currency == m_s.localCurrency;
    return kept == currency;
}

// Finds a line with an item class but no item, or with an account whose currency differs from the
// head's.
QString PurBillBO::OpeningLinesRefusal(const QDomDocument& head, const QDomDocument& body) const
{
    const QString currency = headText(head, QStringLiteral("cexch_name"));
    const QList<RowValues> lines = rowsetValues(body);
    for (int line = int(lines.size()); line >= 1; --line) {
        const auto text = [&](const char* key) { return lines[line - 1].value(QLatin1String(key)).trimmed(); };
        if (!text("citem_class").isEmpty() && text("citemcode").isEmpty())
            return lineRefusal(line, QStringLiteral("行科目为项目核算，请输入项目。"));
        if (const QString account = text("cdebithead"); !account.isEmpty() && !AccountCurrencyMatches(account, currency))
            return lineRefusal(line, QStringLiteral("行科目相关的币种与表头的币种不符！"));
    }
    return QString();
}

// Reads the current version afresh; an invoice that is gone gives an empty text.
QString PurBillBO::StoredVersion(const QString& key) const
{
    const auto loc = purbill::locateById(m_s, m_family, key.toLongLong());
    return loc ? QString::number(loc->version) : QString();
}

// Saves an opening invoice and audits it at once, cancelling the earlier audit first when it is a
// change, because an audited invoice is refused by the save. One outer runWrite encloses the
// steps, and a refusal in one ends the rest.
bool PurBillBO::SaveOpening(QDomDocument& head, QDomDocument& body, bool modify, const QString& loadedNumber, int vtId,
                            QString& key, QString& text)
{
    text = OpeningLinesRefusal(head, body);
    if (!text.isEmpty()) return false;
    // The save works on a copy, so the caller's key changes only when the audit has succeeded too.
    QString savedKey = key;
    const bool ok = answerText(
        [&] {
            return runWrite(m_s, [&] {
                if (modify) {
                    if (!CancelSign_PurBill(m_s, PurAuditCondition(head, true, true, loadedNumber), text))
                        return DocAnswer::refused(text);
                    // The cancel raised the version the save must carry.
                    setHeadText(head, QStringLiteral("Zorvts"), StoredVersion(savedKey));
                }
                setHeadText(head, QStringLiteral("ivtid"), QString::number(vtId));
                const QString date = headText(head, QStringLiteral("dpbvdate"));
                // An unknown type falls back to an empty Kind, so there is something to look up;
                // the result may be null and is tested below.
                const DocKind* kind = docKind(purbill::kindOfType(headText(head, QStringLiteral("cPBVBillType")))
                                                  .value_or(purbill::Kind{})
                                                  .type);
                if (kind && kind->offered && headText(head, QStringLiteral("caccountpdate")).trimmed().isEmpty())
                    setHeadText(head, QStringLiteral("cAccountPDate"), date);
                // Overwritten from the invoice date on each save, unlike cAccountPDate, which is
                // filled only when blank.
                setHeadText(head, QStringLiteral("dSDate"), date);
                // Rewrites head with the stored key and version, which the audit condition below
                // must carry. Calling Sign_PurBill with the head as it was sent would name no
                // invoice when it is new.
                text = VoucherSave2(head, body, modify ? 1 : 2, savedKey);
                if (!text.isEmpty()) return DocAnswer::refused(text);
                if (!Sign_PurBill(m_s, PurAuditCondition(head, true, false, loadedNumber), text))
                    return DocAnswer::refused(text);
                return DocAnswer::done();
            });
        },
        text);
    if (ok) key = savedKey;
    return ok;
}

// Cancels the audit and then deletes, in that order, since Delete refuses an invoice with a
// verifier. auditRefused tells the caller that the cancel was turned down and not the deletion.
DocAnswer PurBillBO::RemoveOpening(QDomDocument& head, QDomDocument& body, const QString& loadedNumber, bool& auditRefused)
{
    auditRefused = false;
    return runWrite(m_s, [&] {
        QString text;
        if (!CancelSign_PurBill(m_s, PurAuditCondition(head, true, true, loadedNumber), text)) {
            auditRefused = true;
            return DocAnswer::refused(text);
        }
        // The cancel raised the stored version, so Delete would take the head's old one as stale.
        setHeadText(head, QStringLiteral("Zorvts"), StoredVersion(headText(head, QStringLiteral("PBVID"))));
        text = Delete(head, body);
        return text.isEmpty() ? DocAnswer::done() : DocAnswer::refused(text);
    });
}

// Gives RemoveOpening's answer as a result and a text, for callers that do not handle a DocAnswer.
bool PurBillBO::DeleteOpening(QDomDocument& head, QDomDocument& body, const QString& loadedNumber, QString& text,
                              bool& auditRefused)
{
    return answerText([&] { return RemoveOpening(head, body, loadedNumber, auditRefused); }, text);
}

}  // namespace arap
