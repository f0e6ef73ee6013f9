/*
 * Carries out the operations on opening documents: testing whether one was already processed,
 * removing it, importing contract settlements, locating a document and comparing the balances with
 * the general ledger. The type text is first cut down to its code, and the code selects the table
 * to query or the business object that does the work. Removal and import go through runWrite and
 * report a DocAnswer; a removal that finds the document gone falls back to taking back its
 * leftover ledger rows. Locating and comparing only read, the former with a grouped statement that
 * takes the same two conditions as the opening list.
 */
#include "opening/OpeningOps.h"

#include "platform/contract/CBusJSD.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/OpeningPosting.h"
#include "platform/docsvc/WriteRunner.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/note/ApNoteBO.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/docsvc/pur/PurBillBO.h"
#include "platform/docsvc/sale/SaleBillBO.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

namespace arap {

namespace {

// Both limits are included. The length test keeps longer codes out, since as text "011" would lie
// between "01" and "06".
bool inRange(const QString& code, const char* low, const char* high)
{
    return code.size() == 2 && code >= QLatin1String(low) && code <= QLatin1String(high);
}

// "R0"-"R9", "P0"-"P9".
bool otherDocumentCode(const QString& code)
{
    return code.size() == 2 && (code.at(0) == QLatin1Char('R') || code.at(0) == QLatin1Char('P')) && code.at(1).isDigit();
}

// Only the existence of a row counts, which is why the statements passed here end in LIMIT 1.
bool found(Db& db, const QString& sql, const SqlParams& params) { return !db.query(sql, params).isEmpty(); }

// One empty element with its attributes in the order given, every value
// escaped by the writer.
QString attributesXml(const QString& name, const QList<QPair<QString, QString>>& attributes)
{
    QString out;
    QXmlStreamWriter w(&out);
    w.writeEmptyElement(name);
    for (const auto& [key, value] : attributes) w.writeAttribute(key, value);
    // The empty element's tag stays open to take attributes until this call closes it. No XML
    // declaration precedes it, because no document start is written.
    w.writeEndDocument();
    return out;
}

}  // namespace

// Accepts a bare code as well as a code followed by a space and a name: "48 预收款" and "48" both
// give "48".
QString QcTypeCode(const QString& vouchType) { return vouchType.trimmed().section(QLatin1Char(' '), 0, 0); }

// Works in two stages: first the ledger is searched for rows that name this document as their
// counterpart, then the document's own amounts are tested for settlement. True means processed,
// with the matching message in msg; false leaves msg empty, as it is cleared before the first
// query.
bool CheckQcProcessed(const Session& s, const QString& vouchType, const QString& number, QString& msg)
{
    const QString code = QcTypeCode(vouchType);
    Db& db = *s.db;
    msg.clear();
    // The counterpart columns point at the document from the rows of a processing. Rows whose
    // processing style equals their own document type, and those of style 'XJ', do not count as
    // one.
    if (found(db,
              QStringLiteral("SELECT Auto_ID FROM Ap_Detail WHERE cCoVouchType = ? AND cCoVouchID = ? AND cProcStyle <> cVouchType "
                             "AND cProcStyle <> 'XJ' AND cFlag = ? LIMIT 1"),
              {code, number, s.sysId()})) {
        msg = kQcProcessed;
        return true;
    }
    QString sql;
    SqlParams params;
    // Settlement shows as a difference between the two stored amounts, in local or foreign
    // currency: iAmount 1000 with iRAmount 400 is a hit, 1000 with 1000 is not. These documents
    // are found by the joined key, type code directly followed by number.
    if (otherDocumentCode(code)) {
        sql = QStringLiteral("SELECT cLink FROM Ap_Vouch WHERE cLink = ? AND (iRAmount <> iAmount OR iRAmount_f <> iAmount_f) LIMIT 1");
        params = {code + number};
    } else if (code == QLatin1String("48") || code == QLatin1String("49")) {
        // The amounts are kept per line here, so a single line that differs is enough to count the
        // whole document as settled.
        sql = QStringLiteral("SELECT l.ID FROM Ap_CloseBills l INNER JOIN Ap_CloseBill h ON l.iID = h.iID WHERE h.cVouchType = ? "
                             "AND h.cVouchID = ? AND h.cFlag = ? AND (l.iRAmt <> l.iAmt OR l.iRAmt_f <> l.iAmt_f) LIMIT 1");
        params = {code, number, s.sysId()};
    } else if (inRange(code, "01", "06")) {
        // Invoice lines are tested against zero instead of against an original amount: these
        // columns stay at 0 until something is booked on the line.
        sql = QStringLiteral("SELECT l.ID FROM PurBillVouchs l INNER JOIN PurBillVouch h ON l.PBVID = h.PBVID WHERE "
                             "h.cPBVBillType = ? AND h.cPBVCode = ? AND (l.iTotal <> 0 OR l.iOriTotal <> 0) LIMIT 1");
        params = {code, number};
    } else if (inRange(code, "26", "29")) {
        sql = QStringLiteral("SELECT l.AutoID FROM SaleBillVouchs l INNER JOIN SaleBillVouch h ON l.SBVID = h.SBVID WHERE "
                             "h.cSBVCode = ? AND h.cVouchType = ? AND (l.iMoneySum <> 0 OR l.iExchSum <> 0) LIMIT 1");
        // This statement names the number before the type, the reverse of the purchase one, so the
        // values are swapped to match.
        params = {number, code};
    } else if (code == QLatin1String("60")) {
        // A view name cannot be bound as a value, so it is put into the text; it comes from the
        // session's side and not from the caller's input.
        sql = QStringLiteral("SELECT cVouchID FROM %1 WHERE cVouchID = ? AND (iRAmount <> iAmount OR iRAmount_f <> iAmount_f) LIMIT 1")
                  .arg(s.isAp() ? QStringLiteral("AP_V_Balance") : QStringLiteral("AR_V_Balance"));
        params = {number};
    } else {
        // A type without a settlement test, such as a note ("50", "51"), is judged by the ledger
        // search alone.
        return false;
    }
    if (!found(db, sql, params)) return false;
    msg = kQcSettled;
    return true;
}

// Zero stands both for a type without a lookup here and for a document that is not stored, so a
// caller that needs to tell them apart has to check the type first. Each statement takes the type
// before the number, which lets one query call serve them all.
qint64 GetQcVouchID(const Session& s, const QString& vouchType, const QString& number)
{
    const QString code = QcTypeCode(vouchType);
    QString sql;
    if (inRange(code, "26", "29")) sql = QStringLiteral("SELECT SBVID FROM SaleBillVouch WHERE cVouchType = ? AND cSBVCode = ?");
    else if (inRange(code, "01", "06")) sql = QStringLiteral("SELECT PBVID FROM PurBillVouch WHERE cPBVBillType = ? AND cPBVCode = ?");
    else if (inRange(code, "11", "13"))
        sql = QStringLiteral("SELECT PBVID FROM OM_PurBillVouch WHERE cPBVBillType = ? AND cPBVCode = ?");
    else if (otherDocumentCode(code)) sql = QStringLiteral("SELECT Auto_ID FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ?");
    else return 0;
    const RecordSet rs = s.db->query(sql, {code, number});
    return rs.isEmpty() ? 0 : rs.at(0, 0).toInt64();
}

bool NoteLinkExists(const Session& s, const QString& link)
{
    return found(*s.db, QStringLiteral("SELECT cLink FROM Ap_Note_Sub WHERE cLink = ? LIMIT 1"), {link});
}

namespace {

// The key and the sign are read before the business object is set up, because init needs the sign:
// an invoice with bNegative set, or with a null that counts as not set, decides which variant is
// loaded. The loaded head and body are then handed back to the same object for removal.
DocAnswer removePurchaseInvoice(const Session& s, const DocKind& kind, const QString& code, const QString& number)
{
    // Outsourcing invoices have their own header table with the same column names, so only the
    // name is switched.
    const QString table = kind.family == DocFamily::OutsourcingInvoice ? QStringLiteral("OM_PurBillVouch")
                                                                       : QStringLiteral("PurBillVouch");
    const RecordSet rs = s.db->query(QStringLiteral("SELECT PBVID, COALESCE(bNegative, 0) AS bNegative FROM %1 "
                                                    "WHERE cPBVBillType = ? AND cPBVCode = ?")
                                         .arg(table),
                                     {code, number});
    // The reason matters and not just the refusal: RemoveOpeningDocument goes on to the leftover
    // ledger rows only when it sees kGone.
    if (rs.isEmpty()) return DocAnswer::refused(kGone);
    PurBillBO bo;
    if (!bo.init(kind.serviceKind, s, !rs[QStringLiteral("bNegative")].toBool(), kind.billWord)) return DocAnswer::refused();
    QDomDocument head, body;
    const PurMoveCondition opening{true};
    bo.GetVoucherData(head, body, opening, rs[QStringLiteral("PBVID")].toString());
    const QList<RowValues> rows = rowsetValues(head);
    // Loading can still find nothing although the key was read a moment before. An empty header is
    // therefore answered like a missing key.
    if (rows.isEmpty() || rows.first().items().isEmpty()) return DocAnswer::refused(kGone);
    bool auditRefused = false;
    return bo.RemoveOpening(head, body, number, auditRefused);
}

// Chooses the business object by document family and brings the number into the key form that
// object expects. It opens no write of its own and leaves undoing a partial removal to
// RemoveOpeningDocument, so it should be called from there. Where a key has to be looked up first,
// a failed lookup is answered with kGone.
DocAnswer removeByFamily(const Session& s, const QString& code, const QString& number)
{
    const DocKind* kind = docKind(code);
    if (!kind) return DocAnswer::refused();
    switch (kind->family) {
    case DocFamily::OtherDocument: {
        ApVouchBO bo;
        bo.init(s);
        // The object has to be switched to opening mode before the removal is called; the receipt
        // and sales invoice branches keep the same order.
        bo.setOpening(true);
        return bo.removeOpening(code + number, QString());
    }
    case DocFamily::ReceiptPayment: {
        CloseBillBO bo;
        bo.init(s);
        bo.setOpening(true);
        // The key of a receipt or payment cannot be put together from type and number and has to
        // be asked for; an empty one means that no such document is stored.
        const QString key = bo.keyOf(code, number);
        if (key.isEmpty()) return DocAnswer::refused(kGone);
        return bo.removeOpening(key, QString());
    }
    case DocFamily::Note: {
        ApNoteBO bo;
        bo.init(s);
        // Notes are keyed with the system id in front, so "AR", "50" and "0001" give "AR500001".
        // The other documents use type and number without it.
        return bo.removeOpening(s.sysId() + code + number, QString());
    }
    case DocFamily::SalesInvoice: {
        // Sales invoices are removed by their numeric key; 0 can only mean not stored here, since
        // the family already fixes a type the lookup supports.
        const qint64 key = GetQcVouchID(s, code, number);
        if (key == 0) return DocAnswer::refused(kGone);
        SaleBillBO bo;
        if (!bo.init(kind->blueVoucherType, s)) return DocAnswer::refused();
        bo.setOpening(true);
        return bo.removeOpening(QString::number(key), QString());
    }
    case DocFamily::PurchaseInvoice:
    case DocFamily::OutsourcingInvoice: return removePurchaseInvoice(s, *kind, code, number);
    case DocFamily::ContractSettlement: {
        // A contract settlement is not removed like the others: its audit is cancelled, with the
        // request marked as an opening one.
        ContractBalanceBO bo(s);
        BalanceRequest r;
        r.number = number;
        r.opening = true;
        return bo.cancelAudit(r);
    }
    }
    return DocAnswer::refused();
}

}  // namespace

// Removes the document, or, when it no longer exists, the period-0 ledger rows it left behind.
// orphanRows may be null; otherwise it is reset first and becomes true only when leftover rows
// were actually taken back, so a caller can tell the two successes apart.
DocAnswer RemoveOpeningDocument(const Session& s, const QString& code, const QString& number, bool* orphanRows)
{
    if (orphanRows) *orphanRows = false;
    // Reduced once here because both the family dispatch and the ledger queries compare the bare
    // code.
    const QString type = QcTypeCode(code);
    return runWrite(s, [&] {
        // The family's refusal must not doom the write the orphan rows go in.
        Savepoint family(*s.db);
        const DocAnswer a = removeByFamily(s, type, number);
        if (a.ok && family.release()) return a;
        // Undoes whatever the family wrote before it refused, so that the orphan search starts
        // from the state before the attempt.
        family.rollback();
        // Only a document that is gone leads on to the orphan rows. Any other refusal is final,
        // since the document still exists and its ledger rows belong to it.
        if (a.ok || a.reason != kGone) return a;
        // Another session deleted the document; its period-0 rows stay
        // behind until taken back here, as the tolerant cancel sign does.
        const bool rows = found(*s.db,
                                QStringLiteral("SELECT 1 FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ? "
                                               "AND iPeriod = 0 LIMIT 1"),
                                {s.sysId(), type, OwnPosting{s.side, type, number}.cancelNo()});
        // Without leftover rows there is nothing to take back, and the caller gets the original
        // answer that the document is gone.
        if (!rows) return a;
        const DocKind* kind = docKind(type);
        // Only the three invoice families pass a text along, "发票" followed by the number, such as
        // "发票0001"; the others pass an empty one.
        const bool invoice = kind && (kind->family == DocFamily::SalesInvoice || kind->family == DocFamily::PurchaseInvoice
                                      || kind->family == DocFamily::OutsourcingInvoice);
        const DocAnswer c = cancelOpeningRows(s, type, number, invoice ? QStringLiteral("发票") + number : QString());
        // Set only after the cancelling succeeded, so a refusal there leaves the flag false.
        if (c.ok && orphanRows) *orphanRows = true;
        return c;
    });
}

// The bus object is configured from the session before it is asked. The numbers come back in the
// order of the record set, ready to be passed to ImportOpeningSettlements.
QStringList OpeningSettlementsToImport(const Session& s, const QDate& before)
{
    CBusJSD bus;
    bus.ConfigA(s);
    QStringList out;
    const RecordSet rs = bus.ImportBalance(before, s.sysId());
    for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, QStringLiteral("cVouchID")).toString();
    return out;
}

// Each settlement is imported in a write of its own, so a refusal does not undo those imported
// before it. Of three numbers with the second refused, imported ends at 2 and refused holds the
// second with its reason. The step callback is optional and runs before each attempt, including
// one that then fails.
SettlementImport ImportOpeningSettlements(const Session& s, const QStringList& numbers,
                                          const std::function<void(const QString&)>& step)
{
    SettlementImport out;
    ContractBalanceBO bo(s);
    for (const QString& number : numbers) {
        if (step) step(number);
        // Building the condition through the XML writer keeps it well-formed even when a number
        // contains a quote or an ampersand.
        const QString condition = attributesXml(QStringLiteral("condition"), {{QStringLiteral("type"), QStringLiteral("0")},
                                                                               {QStringLiteral("cVouchID"), number},
                                                                               {QStringLiteral("bFirst"), QStringLiteral("1")}});
        // Declared inside the loop so that the reason of one settlement cannot carry over to the
        // next.
        QString reason;
        bool ok = false;
        // A database error ends only the current settlement: its description becomes the reason
        // and the loop goes on. Exceptions of other types still leave the function.
        try {
            ok = runWrite(s, [&] {
                     return bo.ImportOpening(condition, reason) ? DocAnswer::done() : DocAnswer::refused(reason);
                 }).ok;
        } catch (const Error& err) {
            reason = err.description();
        }
        if (ok) ++out.imported;
        else out.refused.append({number, reason});
    }
    return out;
}

// The month is printed without a leading zero, and the verb follows the side: payables ask about
// amounts not yet paid ("付"), receivables about amounts not yet received ("收").
QString ImportSettlementsQuestion(bool ap, int startMonth, const QString& subsystem)
{
    return QStringLiteral("是否将合同系统中") + QString::number(startMonth) + QStringLiteral("月份之前的合同结算单\r\n未")
           + (ap ? QStringLiteral("付") : QStringLiteral("收")) + QStringLiteral("金额全部生成") + subsystem
           + QStringLiteral("系统的期初余额？");
}

// The conditions are tested against the grouped rows of LocateOpeningQuery, so each column named
// here has to appear in that statement's select list; a new criterion needs its column there too.
// Unlike the list filter, number, date and amounts are matched exactly instead of by range.
SqlCondition BuildLocateCriterion(bool ap, const OpeningLocateInput& in)
{
    QStringList parts;
    SqlParams params;
    const auto add = [&](const QString& text) { parts << text; };
    const auto bind = [&](const QString& text, const SqlValue& value) {
        parts << text;
        params.push_back(value);
    };
    const QString kind = in.kind;
    if (!kind.isEmpty()) {
        // The ranges need no brackets of their own, as every part is joined by And and none
        // contains an Or.
        if (kind == InvoiceKind(ap))
            add(ap ? QStringLiteral("cVouchType >='01' and cVouchType <='06'")
                   : QStringLiteral("cVouchType >='26' and cVouchType <='29'"));
        else if (kind == VouchKind(ap))
            bind(QStringLiteral("cVouchType Like ?"), (ap ? QStringLiteral("P") : QStringLiteral("R")) + QLatin1Char('%'));
        else if (kind == AdvanceKind(ap))
            add(QStringLiteral("cVouchType >='48' And cVouchType <='49'"));
        else if (kind == NoteKind(ap))
            add(QStringLiteral("cVouchType >='50' And cVouchType <='51'"));
        // The contract settlement: its type "60" restricts.
    }
    if (!in.typeCode.isEmpty()) bind(QStringLiteral("cVouchType =?"), in.typeCode);
    if (!in.number.isEmpty()) bind(QStringLiteral("cVouchID =?"), in.number);
    if (in.date.isValid()) bind(QStringLiteral("dVouchDate =?"), in.date);
    if (!in.account.isEmpty()) bind(QStringLiteral("cCode LIKE ?"), in.account + QLatin1Char('%'));
    if (!in.currency.isEmpty()) bind(QStringLiteral("cExch_Name =?"), in.currency);
    if (!in.unit.isEmpty()) bind(QStringLiteral("cDwCode =?"), in.unit);
    // The zero is written into the text, so a direction adds no value to the parameters.
    if (in.direction == kPositive) add(QStringLiteral("iAmount_f >0"));
    else if (in.direction == kNegative) add(QStringLiteral("iAmount_f <0"));
    // The amounts are optional rather than compared with zero, so searching for an amount of
    // exactly 0 is possible.
    if (in.foreign) bind(QStringLiteral("iAmount_f =?"), *in.foreign);
    if (in.local) bind(QStringLiteral("iAmount =?"), *in.local);
    if (!in.item.isEmpty()) bind(QStringLiteral("cItemCode =?"), in.item);
    if (!in.department.isEmpty()) bind(QStringLiteral("cDeptCode LIKE ?"), in.department + QLatin1Char('%'));
    if (!in.person.isEmpty()) bind(QStringLiteral("cPerson =?"), in.person);
    if (!in.contractType.isEmpty()) bind(QStringLiteral("cContractType =?"), in.contractType);
    if (!in.contractId.isEmpty()) bind(QStringLiteral("cContractID =?"), in.contractId);
    return {parts.join(QStringLiteral(" And ")), params};
}

// Rows are grouped by type, number and side but not by partner, so a document with rows for two
// partners is one row here and two in the opening list. There is no Having clause either: a
// document whose debits and credits cancel stays in the result. Where and rights act on the ledger
// rows, filter and criterion on the grouped ones.
OpeningListStatement LocateOpeningQuery(bool ap, const SqlCondition& where, const SqlCondition& filter, const QString& rights,
                                        const SqlCondition& criterion)
{
    // The documents' sides are decided by the foreign debit total here.
    QString grouped = QStringLiteral(
        "Select cVouchType,cVouchID,Max(dVouchDate) As dVouchDate,Max(cDwCode) as cDwCode,Max(cCode) As cCode,"
        "Max(cExch_Name) As cExch_Name,CASE WHEN sum(iDAmount_f)<>0 THEN 1 ELSE 0 END As bD_c,"
        "CASE WHEN sum(iDAmount_f)<>0 THEN sum(iDAmount_f) ELSE sum(iCAmount_f) END As iAmount_f,"
        "CASE WHEN SUM(iDAmount_f)<>0 THEN sum(iDAmount) ELSE sum(iCAmount) END As iAmount,Max(cDeptCode) As cDeptCode,"
        "Max(cItem_Class) As cItem_Class,Max(cItemCode) As cItemCode,Max(cPerson) As cPerson,"
        "Max(cContractType) As cContractType,Max(cContractID) As cContractID,Max(Auto_ID) As iLastID From ");
    // The side's ledger rows, with the partner's right id when the rights
    // ask for it: every column the conditions name is the ledger's own, and
    // the side's list view joins a dozen archives for its names, which only
    // cost planning here.
    if (rights.isEmpty())
        grouped += ap ? QStringLiteral("(SELECT * FROM Ap_Detail WHERE cFlag = 'AP') v")
                      : QStringLiteral("(SELECT * FROM Ap_Detail WHERE cFlag = 'AR') v");
    else
        grouped += ap ? QStringLiteral("(SELECT d.*, p.iid AS cAuthID FROM Ap_Detail d LEFT JOIN Vendor p ON p.cVenCode = d.cDwCode "
                                       "WHERE d.cFlag = 'AP') v")
                      : QStringLiteral("(SELECT d.*, p.iid AS cAuthID FROM Ap_Detail d LEFT JOIN Customer p ON p.cCusCode = d.cDwCode "
                                       "WHERE d.cFlag = 'AR') v");
    // Applied to the derived table v, whose cFlag condition has already limited the rows to one
    // side.
    grouped += QStringLiteral(" Where iPeriod=0");
    SqlParams params;
    const auto append = [&params](const SqlParams& more) { params.insert(params.end(), more.begin(), more.end()); };
    // Bracketed because the condition may contain an Or, which would otherwise bypass the period
    // test.
    if (!where.where.isEmpty()) {
        grouped += QStringLiteral(" and (") + where.where + QLatin1Char(')');
        append(where.params);
    }
    if (!rights.isEmpty()) grouped += QStringLiteral(" and (") + rights + QLatin1Char(')');
    grouped += QStringLiteral(" Group By cVouchType,cVouchID,cFlag");
    // The constant condition lets filter and criterion each be appended with a leading And,
    // whether both, one or none is present.
    QString select = QStringLiteral("SELECT * FROM (") + grouped + QStringLiteral(") q WHERE 1=1");
    if (!filter.where.isEmpty()) {
        select += QStringLiteral(" AND (") + filter.where + QLatin1Char(')');
        append(filter.params);
    }
    // Comes last in the text, so its values have to be appended after those of where and filter.
    if (!criterion.where.isEmpty()) {
        select += QStringLiteral(" AND (") + criterion.where + QLatin1Char(')');
        append(criterion.params);
    }
    return {select, QStringLiteral("iLastID"), params};
}

// Reads a single row, so when several documents match, the first in iLastID order is the one
// found. The type is trimmed so that it can be compared as a bare code; the number is returned as
// stored.
std::optional<LocatedOpening> LocateOpening(const Session& s, const SqlCondition& where, const SqlCondition& filter,
                                            const SqlCondition& criterion)
{
    const QString rights = s.pub ? s.pub->AuthCondition(QStringLiteral("cAuthID"), QStringLiteral("cDeptCode")) : QString();
    const RecordSet rs = LocateOpeningQuery(s.isAp(), where, filter, rights, criterion).feed(*s.db).window(0, 1);
    if (rs.isEmpty()) return std::nullopt;
    return LocatedOpening{rs.at(0, QStringLiteral("cVouchType")).toString().trimmed(),
                          rs.at(0, QStringLiteral("cVouchID")).toString()};
}

// Takes two values in the order of the text: the ledger period, then the system id that marks the
// controlled accounts. Both sums are debit minus credit, so credit balances come out negative.
QString OpeningCompareSql()
{
    // The query starts from the accounts, so one with no rows on either side still appears, with
    // zeros. Each side is summed before the join; joining the raw rows would multiply them. The
    // ledger's foreign sum falls back to the local amount when no currency is named: a "贷" balance
    // of 500 without one counts -500 in both. COALESCE around iFlag keeps rows where it is null,
    // which a plain comparison with 3 would drop.
    return QStringLiteral(
        "SELECT k.cCode AS cCode, k.cCode_Name AS cCode_Name, COALESCE(m.iLocal, 0) AS module, COALESCE(m.iForeign, 0) AS module_f, "
        "COALESCE(g.iLocal, 0) AS ledger, COALESCE(g.iForeign, 0) AS ledger_f FROM Code k "
        "LEFT JOIN (SELECT cCode, SUM(iDAmount - iCAmount) AS iLocal, SUM(iDAmount_f - iCAmount_f) AS iForeign FROM Ap_Detail "
        "WHERE iPeriod = 0 AND COALESCE(iFlag, 0) <> 3 GROUP BY cCode) m ON m.cCode = k.cCode "
        "LEFT JOIN (SELECT ccode, SUM(CASE WHEN cbegind_c = '借' THEN mb ELSE -mb END) AS iLocal, "
        "SUM(CASE WHEN COALESCE(cexch_name, '') = '' THEN (CASE WHEN cbegind_c = '借' THEN mb ELSE -mb END) "
        "ELSE (CASE WHEN cbegind_c = '借' THEN mb_f ELSE -mb_f END) END) AS iForeign FROM GL_accsum WHERE iperiod = ? "
        "GROUP BY ccode) g ON g.ccode = k.cCode "
        "WHERE k.cOther = ? AND k.bEnd <> 0 ORDER BY k.cCode");
}

// Counts the different currencies over the opening rows and the controlled accounts themselves. An
// empty currency counts as the base currency, so rows in "美元" and rows without a name give 2. If
// no base currency is stored, the empty ones become null and are not counted.
int OpeningCurrencyCount(const Session& s)
{
    // Inserted at both %1 marks as a subquery, so the base currency is read within the same
    // statement and needs no value bound.
    const QString local = QStringLiteral("(SELECT x.cValue FROM AccInformation x WHERE x.cSysID = 'AA' AND x.cName = 'cBaseExch')");
    return s.db
        ->scalar(QStringLiteral("SELECT COUNT(DISTINCT x) FROM ("
                                "SELECT COALESCE(NULLIF(d.cExch_Name, ''), %1) AS x FROM Ap_Detail d JOIN Code k ON k.cCode = d.cCode "
                                "WHERE d.iPeriod = 0 AND COALESCE(d.iFlag, 0) <> 3 AND k.cOther = ? AND k.bEnd <> 0 "
                                "UNION SELECT COALESCE(NULLIF(k.cExch_Name, ''), %1) FROM Code k WHERE k.cOther = ? AND k.bEnd <> 0) c")
                     .arg(local),
                 {s.sysId(), s.sysId()})
        .toInt();
}

// The period applies only to the general ledger; this system's own side is fixed to period 0 in
// the statement.
QList<OpeningCompareRow> OpeningCompareRows(const Session& s, int period)
{
    const RecordSet rs = s.db->query(OpeningCompareSql(), {period, s.sysId()});
    // Debit is positive in the statement; the payables side turns it.
    const auto signedOf = [&s](const Money& m) { return s.isAp() ? -m : m; };
    QList<OpeningCompareRow> out;
    for (int r = 0; r < rs.recordCount(); ++r) {
        OpeningCompareRow row;
        row.code = rs.at(r, QStringLiteral("cCode")).toString();
        row.name = rs.at(r, QStringLiteral("cCode_Name")).toString();
        // All four amounts are turned the same way, so the two sides stay comparable: a payables
        // credit of 500 arrives as -500 and is shown as 500.
        row.module = signedOf(rs.at(r, QStringLiteral("module")).toMoney());
        row.module_f = signedOf(rs.at(r, QStringLiteral("module_f")).toMoney());
        row.ledger = signedOf(rs.at(r, QStringLiteral("ledger")).toMoney());
        row.ledger_f = signedOf(rs.at(r, QStringLiteral("ledger_f")).toMoney());
        out << row;
    }
    return out;
}

// The one date serves as start and end, so the drill covers a single day. An invalid date gives
// empty attributes.
QString OpeningDrillXml(const QString& account, const QDate& date)
{
    const QString d = date.toString(QStringLiteral("yyyy-MM-dd"));
    return attributesXml(QStringLiteral("root"), {{QStringLiteral("style"), QStringLiteral("1")},
                                                  {QStringLiteral("ccode"), account},
                                                  {QStringLiteral("startdate"), d},
                                                  {QStringLiteral("enddate"), d},
                                                  {QStringLiteral("bnobal"), QStringLiteral("0")},
                                                  {QStringLiteral("binc"), QStringLiteral("0")},
                                                  {QStringLiteral("bfirst"), QStringLiteral("1")}});
}

}  // namespace arap
