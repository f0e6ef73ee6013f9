/*
 * Reads a stored contract settlement out as head and body rowsets, and books or takes back the
 * movements that processings make on settlement lines. The field lists below decide which columns
 * a rowset holds and how each value is written. A posting or undo text is parsed into rows, its
 * changes are summed per line, the sums are checked against the side's balance view, and only then
 * does a transaction touch arap_ContractMove. ConfigA has to supply a session with a connection
 * first: calls with an errText report its absence there, while those returning a recordset throw.
 */
#include "platform/contract/CBusJSD.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/RowColumns.h"
#include "platform/docsvc/StoredCardTemplates.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/ledger/OpenAmountMessages.h"
#include "platform/session/Writes.h"
#include "platform/suite/VoucherTemplate.h"

#include <QHash>
#include <map>

namespace arap {

namespace {

// The name is both the column looked up in the recordset and the field's name in the rowset, so a
// field added to a list needs a column of that name in the query that feeds it.
struct RowField {
    const char* name;
    ColumnKind kind;
};

// The head: the settlement's columns with the names of its partner and contract.
const QList<RowField> kHead{
    {"cBalanceID", ColumnKind::Code},   {"cFlag", ColumnKind::Code},         {"dtProduceDate", ColumnKind::Date},
    {"cDwCode", ColumnKind::Code},      {"cDwName", ColumnKind::Text},       {"strContractID", ColumnKind::Code},
    {"strContractName", ColumnKind::Text}, {"cExch_Name", ColumnKind::Text}, {"iExchRate", ColumnKind::Real},
    {"cAdmin", ColumnKind::Text},       {"dCheckDate", ColumnKind::Date},    {"intPre", ColumnKind::Flag},
    {"cDeptCode", ColumnKind::Code},    {"cPerson", ColumnKind::Code},       {"cAccountPDate", ColumnKind::Date},
    {"cDigest", ColumnKind::Text},      {"cPZID", ColumnKind::Text},         {"cOperator", ColumnKind::Text},
    {"intTemplateShowID", ColumnKind::Int}, {"intTemplatePrintID", ColumnKind::Int}, {"Modifytamp", ColumnKind::Int},
};

// These rows come from ContractBalanceBO::bodyRows, not from a query in this file, so a new name
// must be one that method returns.
const QList<RowField> kBody{
    {"balancesguid", ColumnKind::Code}, {"cBalanceID", ColumnKind::Code}, {"bd_c", ColumnKind::Flag},
    {"cInvCode", ColumnKind::Code},     {"cKmCode", ColumnKind::Code},    {"iQuantity", ColumnKind::Real},
    {"iMoney", ColumnKind::Amount},     {"iNatMoney", ColumnKind::Amount}, {"iRAmount_f", ColumnKind::Amount},
    {"iRAmount", ColumnKind::Amount},   {"cItem_Class", ColumnKind::Code}, {"cItemCode", ColumnKind::Code},
    {"cItemName", ColumnKind::Text},    {"cDigest", ColumnKind::Text},
};

QStringList namesOf(const QList<RowField>& fields)
{
    QStringList out;
    for (const RowField& f : fields) out << QString::fromLatin1(f.name);
    return out;
}

// Rows are read by index, so the recordset's own cursor plays no part; no records give an empty
// list, which makes a rowset without rows.
QList<RowValues> rowsOf(const RecordSet& rs, const QList<RowField>& fields)
{
    QList<RowValues> rows;
    for (int r = 0; r < rs.recordCount(); ++r) {
        RowValues v;
        for (const RowField& f : fields) {
            const QString name = QString::fromLatin1(f.name);
            v.set(name, columnText(rs.at(r, name), f.kind));
        }
        rows << v;
    }
    return rows;
}

// A row's attributes by lower-case name: the posting form spells them in
// lower case, the undo form in mixed case.
QHash<QString, QString> attributesOf(const QDomElement& row)
{
    QHash<QString, QString> out;
    const QDomNamedNodeMap attrs = row.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
        const QDomAttr a = attrs.item(i).toAttr();
        // Names differing only in case share one key, and the attribute read last wins.
        out.insert(a.name().toLower(), a.value());
    }
    return out;
}

// The "row" children of the "root" element; nullopt when the text is no
// such document.
std::optional<QList<QHash<QString, QString>>> rowsOfXml(const QString& xml)
{
    QDomDocument doc;
    if (!doc.setContent(xml)) return std::nullopt;
    const QDomElement root = doc.documentElement();
    if (root.tagName().compare(QLatin1String("root"), Qt::CaseInsensitive) != 0) return std::nullopt;
    QList<QHash<QString, QString>> rows;
    // Text and comments between the rows are skipped, but one element of another name rejects the
    // whole text. A root without children gives an empty list, which callers can tell from an
    // unreadable text.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName().compare(QLatin1String("row"), Qt::CaseInsensitive) != 0) return std::nullopt;
        rows << attributesOf(e);
    }
    return rows;
}

std::optional<Money> moneyOf(const QString& text)
{
    const QString t = text.trimmed();
    // A missing amount counts as zero; a text that does not parse gives nullopt, so the caller can
    // refuse the row instead of booking zero.
    if (t.isEmpty()) return Money();
    return Money::parse(t);
}

std::optional<double> realOf(const QString& text, double empty)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return empty;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Accepts a digit or a word in any case and takes a blank as 0; another value such as "2" gives
// nullopt, which makes movementOf reject the row.
std::optional<int> flagOf(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false")) return 0;
    if (t == QLatin1String("1") || t == QLatin1String("true")) return 1;
    return std::nullopt;
}

// One movement of the posting form, checked and converted.
struct Movement {
    QString guid;
    Money foreign, local;
    double quantity = 0;
    // Unset when the row gives no date, which is allowed; a date that is given but unreadable
    // rejects the row.
    std::optional<QDate> date;
    QString bill, billClass, balanceId, balance, procStyle, cancelNo;
    int item = 0;
    double rate = 1;
};

// Only balancesguid is required; blank amounts, quantity, rate and flag take their defaults. The
// keys are lower case because attributesOf stores them so.
std::optional<Movement> movementOf(const QHash<QString, QString>& a)
{
    Movement m;
    m.guid = a.value(QStringLiteral("balancesguid")).trimmed();
    const auto foreign = moneyOf(a.value(QStringLiteral("decmoney")));
    const auto local = moneyOf(a.value(QStringLiteral("decrmb")));
    const auto quantity = realOf(a.value(QStringLiteral("iquantity")), 0);
    const auto rate = realOf(a.value(QStringLiteral("decexchangerate")), 1);
    const auto item = flagOf(a.value(QStringLiteral("citem")));
    const QString dateText = a.value(QStringLiteral("dtbalancedate")).trimmed();
    if (!dateText.isEmpty()) m.date = QDate::fromString(dateText, Qt::ISODate);
    // QDate::fromString answers unreadable text with an invalid date, so "set but invalid" marks a
    // bad value and "unset" a missing one.
    const bool dateOk = !m.date || m.date->isValid();
    if (m.guid.isEmpty() || !foreign || !local || !quantity || !rate || !item || !dateOk) return std::nullopt;
    m.foreign = *foreign;
    m.local = *local;
    m.quantity = *quantity;
    m.rate = *rate;
    m.item = *item;
    m.bill = a.value(QStringLiteral("cbill"));
    m.billClass = a.value(QStringLiteral("cbillclass"));
    m.balanceId = a.value(QStringLiteral("cbalanceid"));
    m.balance = a.value(QStringLiteral("cbalance"));
    m.procStyle = a.value(QStringLiteral("cprocstyle"));
    m.cancelNo = a.value(QStringLiteral("ccancelno"));
    return m;
}

// Open within 0 .. amount, on the amount's side of zero.
bool within(Money open, Money amount)
{
    // For an amount of -5000 the open amount must lie in -5000 .. 0, so -2000 fits and 100 does
    // not. For an amount of zero only zero fits.
    return amount >= Money() ? open >= Money() && open <= amount : open <= Money() && open >= amount;
}

// The local and foreign change a call makes to the open amount of a line.
struct Change {
    // Both are subtracted from the open amount: a posting in the line's own sign lowers what is
    // open, and an undo carries the opposite sign and raises it.
    Money local, foreign;
};

// Checks that every line exists on the side and stays in range after its
// change (open - change); the reason on failure. A change of the local
// amount alone (an exchange difference, or taking one back) revalues the
// line: its local open amount may then pass the line's local amount, as a
// document's does, so only the foreign one is held.
QString checkLines(const Session& s, const std::map<QString, Change>& changes)
{
    // Only the view's name is put into the text, the GUID is bound. A line of the other side is
    // not in this view and so counts as missing.
    const QString sql = QStringLiteral("SELECT iAmount, iAmount_f, iRAmount, iRAmount_f FROM %1 WHERE BalancesGUID = ?")
                            .arg(s.isAp() ? QStringLiteral("AP_V_Balance") : QStringLiteral("AR_V_Balance"));
    for (const auto& [guid, c] : changes) {
        const RecordSet r = s.db->query(sql, {guid});
        if (r.isEmpty()) return kContractLineMissing;
        // With foreign 0 and local 50 only the foreign range is tested. When both are zero nothing
        // is revalued and both ranges are held.
        const bool revalued = c.foreign.isZero() && !c.local.isZero();
        // A line of 1000 with 400 open refuses a change of 500, which would leave -100, and also a
        // change of -700, which would leave 1100.
        if ((!revalued && !within(r.at(0, "iRAmount").toMoney() - c.local, r.at(0, "iAmount").toMoney()))
            || !within(r.at(0, "iRAmount_f").toMoney() - c.foreign, r.at(0, "iAmount_f").toMoney()))
            return kBillHxShort;
    }
    return QString();
}

// The side's contract lines, for statements on movements.
QString sideLines()
{
    // The side is kept on the head, hence the join. The text carries one placeholder of its own,
    // so a statement embedding it at its end must bind the side's id as the last value.
    return QStringLiteral("SELECT l.balancesguid FROM CM_Balances l JOIN CM_Balance h ON h.cBalanceID = l.cBalanceID "
                          "WHERE h.cFlag = ?");
}

}  // namespace

const Session& CBusJSD::session() const
{
    if (!isConfigured()) throw Error(50461, QStringLiteral("CBusJSD"), QStringLiteral("合同结算组件尚未配置。"));
    return *m_s;
}

QString CBusJSD::cardNum() const
{
    // Before ConfigA has been called this answers with the receivable side's card instead of
    // throwing.
    return sideText(m_s ? m_s->side : Side::AR) + kBalanceType;
}

QStringList CBusJSD::headFields() { return namesOf(kHead); }
QStringList CBusJSD::bodyFields() { return namesOf(kBody); }

// On failure head and body stay as the caller passed them, since they are assigned only on the
// paths that return true.
bool CBusJSD::GetBalanceData(const QString& number, QDomDocument& head, QDomDocument& body, QString& errText) const
{
    errText.clear();
    if (!isConfigured()) {
        errText = QStringLiteral("合同结算组件尚未配置。");
        return false;
    }
    const QString n = number.trimmed();
    // A blank number is treated like "0": the card gets both rowsets with their fields and no
    // rows.
    if (n.isEmpty() || n == QLatin1String("0")) {
        head = makeRowset(headFields(), {});
        body = makeRowset(bodyFields(), {});
        return true;
    }
    if (const QString refusal = SettlementNumberRefusal(n); !refusal.isEmpty()) {
        errText = refusal;
        return false;
    }
    const Session& s = session();
    const ContractBalanceBO bo(s);
    // The left joins keep a settlement whose partner or contract is no longer found; only the name
    // is then empty. Because of the cFlag condition, a number of the other side is reported as not
    // existing.
    const RecordSet h = s.db->query(
        QStringLiteral("SELECT b.*, %1 AS cDwName, k.strContractName FROM CM_Balance b "
                       "LEFT JOIN %2 p ON p.%3 = b.cDwCode "
                       "LEFT JOIN arap_Contract k ON k.strContractID = b.strContractID "
                       "WHERE b.cFlag = ? AND b.cBalanceID = ? ORDER BY b.cBalanceID LIMIT 1")
            .arg(s.isAp() ? QStringLiteral("p.cVenName") : QStringLiteral("p.cCusName"),
                 s.isAp() ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                 s.isAp() ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode")),
        {s.sysId(), n});
    if (h.isEmpty()) {
        errText = QStringLiteral("合同结算单[%1]不存在。").arg(n);
        return false;
    }
    // The right is judged on the head row that was read, so this must follow the test for an empty
    // result.
    if (!bo.mayRead(h)) {
        errText = kNoReadRight;
        return false;
    }
    head = makeRowset(headFields(), rowsOf(h, kHead));
    body = makeRowset(bodyFields(), rowsOf(bo.bodyRows(n), kBody));
    return true;
}

RecordSet CBusJSD::GetTemplateData(int vtId) const
{
    const Session& s = session();
    if (vtId == 0) return RecordSet();
    // A session with its own templates takes the display layout from there. The print layout below
    // does not look at them.
    if (s.templates) return cardTemplateOf(s, cardNum(), vtId);
    return clsVoucherTemplate().GetTemplateData2(*s.db, cardNum(), vtId);
}

RecordSet CBusJSD::GetTemplatePrnData(int vtId) const
{
    const Session& s = session();
    if (vtId == 0) return RecordSet();
    return clsVoucherTemplate().GetTemplateData2(*s.db, cardNum(), vtId);
}

bool CBusJSD::SetBalanceDetails(const QString& xml, bool add, QString& errText) const
{
    errText.clear();
    if (!isConfigured()) {
        errText = QStringLiteral("合同结算组件尚未配置。");
        return false;
    }
    const Session& s = session();
    const auto rows = rowsOfXml(xml);
    if (!rows) {
        errText = kContractRowsBad;
        return false;
    }
    if (add) {
        QList<Movement> moves;
        std::map<QString, Change> changes;
        for (const auto& a : *rows) {
            const auto m = movementOf(a);
            if (!m) {
                errText = kContractRowsBad;
                return false;
            }
            moves << *m;
            // Rows for the same line are added up before the check: two rows of 600 on a line with
            // 1000 open would each fit alone but fail together.
            changes[m->guid].local += m->local;
            changes[m->guid].foreign += m->foreign;
        }
        errText = checkLines(s, changes);
        // Nothing has been written up to here, so a refusal needs no rollback; a text without rows
        // is a success.
        if (!errText.isEmpty() || moves.isEmpty()) return errText.isEmpty();
        // Joins the caller's transaction; alone it keeps the call whole.
        Transaction t(*s.db);
        Statement insert = s.db->prepare(QStringLiteral(
            "INSERT INTO arap_ContractMove (balancesguid, decmoney, decrmb, iquantity, cbill, cbillclass, cbalanceid, "
            "citem, cbalance, dtbalancedate, cprocstyle, ccancelno, decexchangerate) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const Movement& m : moves)
            docWrite(s, insert,
                     {m.guid, m.foreign, m.local, m.quantity, m.bill, m.billClass, m.balanceId, m.item, m.balance,
                      m.date, m.procStyle, m.cancelNo, m.rate});
        t.commit();
        return true;
    }
    // Taking processings' movements back must leave the lines in range too
    // (a later processing may lean on them).
    std::map<QString, Change> changes;
    // Holds only the processings that have movements on this side; they are the ones deleted at
    // the end.
    QList<std::pair<QString, QString>> processings;
    for (const auto& a : *rows) {
        const QString code = a.value(QStringLiteral("cprocstyle")).trimmed();
        const QString number = a.value(QStringLiteral("ccancelno")).trimmed();
        if (code.isEmpty() || number.isEmpty()) {
            errText = kContractRowsBad;
            return false;
        }
        // A processing named twice would otherwise be subtracted twice, so a movement of 300 would
        // be checked as if 600 came back.
        if (processings.contains(std::pair{code, number})) continue;
        RecordSet r = s.db->query(
            QStringLiteral("SELECT balancesguid, CAST(SUM(decrmb) AS BIGINT), CAST(SUM(decmoney) AS BIGINT) "
                           "FROM arap_ContractMove WHERE cprocstyle = ? AND ccancelno = ? AND balancesguid IN (%1) "
                           "GROUP BY balancesguid")
                .arg(sideLines()),
            {code, number, s.sysId()});
        if (!r.isEmpty()) processings << std::pair{code, number};
        for (; !r.eof(); r.moveNext()) {
            // The sign is turned because a movement goes away: with 700 open of 1000, taking back
            // 300 gives a change of -300, and 700 - (-300) = 1000 still fits. The sums have no
            // column names, so they are read by position.
            changes[r.field(0).toString()].local -= r.field(1).toMoney();
            changes[r.field(0).toString()].foreign -= r.field(2).toMoney();
        }
    }
    // If no movements were found there are no changes, the check passes and the call succeeds
    // without deleting a row.
    errText = checkLines(s, changes);
    if (!errText.isEmpty()) return false;
    Transaction t(*s.db);
    // The condition is the one the sums were read with, so the rows removed are those whose effect
    // was checked, and movements of the same processing on the other side stay.
    for (const auto& [code, number] : processings)
        docWrite(s,
                 QStringLiteral("DELETE FROM arap_ContractMove WHERE cprocstyle = ? AND ccancelno = ? "
                                "AND balancesguid IN (%1)")
                     .arg(sideLines()),
                 {code, number, s.sysId()});
    t.commit();
    return true;
}

RecordSet CBusJSD::ImportBalance(const QDate& before, const QString& sysId) const
{
    const Session& s = session();
    // The view follows the argument, not the session's side; whatever is not "AP" reads the
    // receivable view.
    const QString view = sysId.trimmed().toUpper() == QLatin1String("AP") ? QStringLiteral("AP_V_Balance")
                                                                          : QStringLiteral("AR_V_Balance");
    // The view has a row per line, so grouping gives each settlement once, and one line open in
    // either currency is enough to keep it. A settlement dated on `before` itself is left out.
    return s.db->query(QStringLiteral("SELECT cVouchID FROM %1 WHERE dVouchDate < ? AND intPre <> 0 AND cCheckMan IS NULL "
                                      "GROUP BY cVouchID HAVING SUM(CASE WHEN iRAmount <> 0 OR iRAmount_f <> 0 THEN 1 ELSE 0 END) > 0 "
                                      "ORDER BY cVouchID")
                           .arg(view),
                       {before.toString(QStringLiteral("yyyy-MM-dd"))});
}

}  // namespace arap
