/*
 * Fills an account set with sample documents, first for receivables and then for payables, by
 * driving the document services the way a card does. For each side a login yields a session, and
 * through its database the opening documents, the ledger openings and the documents of the working
 * month are entered in that order. The helpers build head and body rowsets cell by cell, let the
 * service check each cell, save, and hand back the key that an audit needs. A refusal at any step
 * is thrown as an Error and ends the run, while documents already committed stay. The ledger
 * openings are summed from period 0 detail rows, so they must follow the opening documents.
 */
#include "platform/docsvc/batch/DemoDocuments.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/DocumentOps.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/note/ApNoteBO.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/docsvc/pur/PurBillBO.h"
#include "platform/docsvc/pur/PurRules.h"
#include "platform/docsvc/sale/SaleBillBO.h"
#include "platform/docsvc/sale/SaleRules.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"

namespace arap {

namespace {

// Names the partner, document number or side concerned, together with the service's own reason.
// Nothing in these functions catches the Error, so the remaining documents are not entered.
[[noreturn]] void refuse(const QString& what, const QString& why)
{
    throw Error(50290, QStringLiteral("AddDemoDocuments"), QStringLiteral("演示单据[%1]未能录入：%2").arg(what, why));
}

// The reason is taken by reference and read after the tested call has returned. That lets callers
// write check(bo.save(head, body, why, true), partner, why), where the first argument fills the
// string passed as the third; taken by value, it could be copied while still empty.
void check(bool ok, const QString& what, const QString& why)
{
    if (!ok) refuse(what, why);
}

// One write as a card's save or audit: committed only when it went through.
template <typename F>
void inTransaction(Db& db, F&& f)
{
    // A failed check inside f throws past the commit, so f must report a refusal by throwing; a
    // false it merely returned would be ignored and the transaction committed.
    Transaction t(db);
    f();
    t.commit();
}

// Audits one saved document: the type picks the service and the key names the document. The number
// also goes into the message if it is refused. Unlike a batch, which passes over a refused
// document, a refusal here stops the run.
void audit(const Session& s, const QString& type, const QString& key, const QString& number)
{
    const std::unique_ptr<DocumentOps> ops = documentOps(type, s);
    check(bool(ops), number, QStringLiteral("没有单据类型") + type);
    QString text;
    inTransaction(*s.db, [&] {
        const DocAnswer a = ops->audit(DocRef{key, number, QString(), QStringLiteral("0")}, text);
        check(a.ok, number, a.reason);
    });
}

// A sales invoice of lines (inventory, quantity, price) at 13 %.
QString salesInvoice(const Session& s, const QString& customer, const QDate& date,
                     const QList<std::tuple<const char*, const char*, const char*>>& lines, int kind = 0, bool opening = false,
                     const QString& currency = QString())
{
    // Returns the link of the saved invoice, which is the SBVID the callers look up and audit by.
    // An empty currency leaves the one the prepared card came with.
    SaleBillBO bo;
    check(bo.init(kind, s), customer, QStringLiteral("销售发票服务未能启动"));
    bo.setOpening(opening);
    QDomDocument head, body;
    bo.prepareCard(head, false, &body);
    // Writes the value into the head and then has the service check that field against the whole
    // card, as leaving the field on a card would. An empty answer means accepted.
    const auto field = [&](const QString& key, const QString& value) {
        setFirstRowValue(head, key, value);
        const QString why = bo.headFieldCheck(key, head, body);
        check(why.isEmpty(), customer, why);
    };
    field(QStringLiteral("cCusCode"), customer);
    field(QStringLiteral("dDate"), date.toString(Qt::ISODate));
    if (!currency.isEmpty()) field(QStringLiteral("cexch_name"), currency);
    QList<RowValues> rows;
    int row = 0;
    // Row numbers passed to the service count from 1, while the list counts from 0, hence
    // rows.at(row - 1).
    for (const auto& [inv, qty, price] : lines) {
        ++row;
        rows << RowValues();
        // Enters one line in four steps, a check after each. For {"R001", "120", "86.5"} these are
        // inventory R001, tax rate 13, quantity 120 and unit price 86.5. The inventory comes
        // first, so the later cells are checked on a line that already has its item.
        for (const auto& [key, value] : {std::pair{"cInvCode", inv}, {"iTaxRate", "13"}, {"iQuantity", qty}, {"iUnitPrice", price}}) {
            RowValues line = rows.at(row - 1);
            line.set(QLatin1String(key), QString::fromUtf8(value));
            // The check works on a rowset holding just this line, though it is told the line's
            // true number.
            QDomDocument one = makeRowset(salebill::bodyFields(), {line});
            const QString why = bo.bodyFieldCheck(QLatin1String(key), one, head, row);
            check(why.isEmpty(), customer, why);
            // The line is read back from the checked rowset, so whatever the service filled in or
            // recalculated is kept for the next cell. Keeping the local copy instead would lose
            // it.
            rows[row - 1] = rowsetValues(one).value(0);
        }
    }
    body = makeRowset(salebill::bodyFields(), rows);
    QString link;
    // An opening takes its own save, called outside inTransaction, and reports by a bool with the
    // reason in why. The ordinary save below returns the reason itself, empty when the invoice was
    // saved.
    if (opening) {
        QString why;
        check(bo.saveOpening(head, body, false, QString(), link, why), customer, why);
        return link;
    }
    inTransaction(*s.db, [&] {
        const QString why = bo.save(head, body, false, link);
        check(why.isEmpty(), customer, why);
    });
    return link;
}

// A purchase invoice (ordinary) of lines (inventory, quantity, cost).
QString purchaseInvoice(const Session& s, const QString& vendor, const QDate& date,
                        const QList<std::tuple<const char*, const char*, const char*>>& lines,
                        const QString& word = QStringLiteral("appurp"), bool opening = false,
                        const QString& currency = QString())
{
    // Works like salesInvoice but on the purchase service, with its own field names and no tax
    // rate cell. The word goes to init, so it must be settled before the service starts; the
    // returned key is the PBVID.
    PurBillBO bo;
    check(bo.init(4, s, true, word), vendor, QStringLiteral("采购发票服务未能启动"));
    // Tells the service whether it handles openings before it is asked for a new card.
    bo.SetMoveCondition(PurMoveCondition{opening});
    QDomDocument defaults;
    bo.AddNew(defaults);
    RowValues h;
    // AddNew answers with one element per default value, carrying key and value attributes. They
    // are gathered into a single row, because the checks and the save take the head as a rowset.
    for (QDomElement e = defaults.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        h.set(e.attribute(QStringLiteral("key")), e.attribute(QStringLiteral("value")));
    QDomDocument head = makeRowset(purbill::headFields(), {h});
    QDomDocument body = makeRowset(purbill::bodyFields(), {});
    const auto field = [&](const QString& key, const QString& value) {
        setFirstRowValue(head, key, value);
        const QString why = bo.HeadCheck(key, head, body);
        check(why.isEmpty(), vendor, why);
    };
    field(QStringLiteral("cVenCode"), vendor);
    field(QStringLiteral("dPBVDate"), date.toString(Qt::ISODate));
    if (!currency.isEmpty()) field(QStringLiteral("cExch_Name"), currency);
    QList<RowValues> rows;
    int row = 0;
    for (const auto& [inv, qty, cost] : lines) {
        ++row;
        rows << RowValues();
        // Three checked steps here: inventory, quantity, original cost. As with sales lines, the
        // line is read back after each one so the service's changes carry over.
        for (const auto& [key, value] : {std::pair{"cInvCode", inv}, {"iPBVQuantity", qty}, {"iOriCost", cost}}) {
            RowValues line = rows.at(row - 1);
            line.set(QLatin1String(key), QString::fromUtf8(value));
            QDomDocument one = makeRowset(purbill::bodyFields(), {line});
            const QString why = bo.BodyCheck(QLatin1String(key), one, head, row);
            check(why.isEmpty(), vendor, why);
            rows[row - 1] = rowsetValues(one).value(0);
        }
    }
    body = makeRowset(purbill::bodyFields(), rows);
    QString key;
    if (opening) {
        QString why;
        check(bo.SaveOpening(head, body, false, QString(), 0, key, why), vendor, why);
        return key;
    }
    // VoucherSave2 fills key inside the transaction, and the key is returned after the commit, so
    // a caller never receives the key of an invoice that was rolled back.
    inTransaction(*s.db, [&] {
        const QString why = bo.VoucherSave2(head, body, 2, key);
        check(why.isEmpty(), vendor, why);
    });
    return key;
}

// Fills a card of a service that changes one cell at a time.
template <typename Bo>
void change(Bo& bo, QDomDocument& head, QDomDocument& body, const QString& cell, const QString& what)
{
    // Serves both ApVouchBO and CloseBillBO, whose fieldChange takes the same arguments. The
    // service may change other cells of head and body as well, so the order in which callers fill
    // cells matters.
    QString why;
    check(bo.fieldChange(cell, head, body, why), what, why);
}

// The document's one line, of the whole amount.
template <typename Bo>
void oneLine(Bo& bo, QDomDocument& head, QDomDocument& body, const QString& amountKey, const QString& amount, const QString& what)
{
    if (rowsetValues(body).isEmpty()) {
        int line = 1;
        bo.newBodyLine(head, body, line);
    }
    change(bo, head, body, bodyCell(1, amountKey, amount), what);
}

// An other document (receivable or payable) of a whole amount; its line on
// `lineAccount` when given, so that its voucher is complete.
QString otherDocument(const Session& s, const QString& partner, const QDate& date, const QString& amount, const QString& digest,
                      QString& number, const QString& lineAccount = QString(), const QString& currency = QString())
{
    // Gives back two identities: the cLink as the result and the document number through the
    // reference. An audit needs both.
    ApVouchBO bo;
    bo.init(s);
    QDomDocument head, body;
    int vtId = 0;
    QString why;
    // Loads with no key to start from a blank card of type P0 or R0. The true is the blue flag,
    // which openingOther passes as a parameter.
    check(bo.load(loadCondition(0, QString(), true, s.isAp() ? QStringLiteral("P0") : QStringLiteral("R0"), 0), head, body, vtId, why),
          partner, why);
    change(bo, head, body, headCell(QStringLiteral("cDwCode"), partner), partner);
    change(bo, head, body, headCell(QStringLiteral("dVouchDate"), date.toString(Qt::ISODate)), partner);
    // The currency precedes the amount, so that iAmount_f is entered in the document's own
    // currency.
    if (!currency.isEmpty()) change(bo, head, body, headCell(QStringLiteral("cexch_name"), currency), partner);
    change(bo, head, body, headCell(QStringLiteral("iAmount_f"), amount), partner);
    change(bo, head, body, headCell(QStringLiteral("cDigest"), digest), partner);
    oneLine(bo, head, body, QStringLiteral("iAmount_f"), amount, partner);
    if (!lineAccount.isEmpty()) change(bo, head, body, bodyCell(1, QStringLiteral("cCode"), lineAccount), partner);
    // The check and the save share one transaction, and a refusal by either leaves nothing
    // committed.
    inTransaction(*s.db, [&] {
        check(bo.check(head, body, why, true), partner, why);
        check(bo.save(head, body, why, true), partner, why);
    });
    // This function sets neither number nor link; both are read from the head after the save.
    const RowValues saved = rowsetValues(head).value(0);
    number = saved.value(QStringLiteral("cVouchID"));
    return saved.value(QStringLiteral("cLink"));
}

// A receipt (type 48) or payment (49) of a whole amount, by telegraphic
// transfer: the style gives the bank account its voucher needs.
QString receipt(const Session& s, const QString& partner, const QDate& date, const QString& amount, QString& number,
                const QString& currency = QString())
{
    // The side decides the type: payables make a payment, receivables a receipt. The result is the
    // iID, by which these bills are audited, where other documents use cLink.
    CloseBillBO bo;
    bo.init(s);
    const QString type = s.isAp() ? QStringLiteral("49") : QStringLiteral("48");
    QDomDocument head, body;
    int vtId = 0;
    QString why;
    check(bo.load(billLoadCondition(0, QString(), type, 0, false), head, body, vtId, why), partner, why);
    change(bo, head, body, headCell(QStringLiteral("cDwCode"), partner), partner);
    change(bo, head, body, headCell(QStringLiteral("dVouchDate"), date.toString(Qt::ISODate)), partner);
    change(bo, head, body, headCell(QStringLiteral("cSSCode"), QStringLiteral("3")), partner);
    if (!currency.isEmpty()) change(bo, head, body, headCell(QStringLiteral("cexch_name"), currency), partner);
    // The company's own bank of the currency, as the bank reference fills
    // it on the card: a payment goes to the bank with it.
    const RecordSet bank = s.db->query(QStringLiteral("SELECT cBName, cBAccount FROM Bank WHERE cBCode = ?"),
                                       {currency.isEmpty() ? QStringLiteral("01") : QStringLiteral("02")});
    // Bank 01 is looked up when no currency is given and bank 02 for any given currency. If the
    // record does not exist the cells stay as the card has them, and the service decides whether
    // the bill may be saved without them.
    if (!bank.isEmpty()) {
        change(bo, head, body, headCell(QStringLiteral("cNatBank"), bank[QStringLiteral("cBName")].toString()), partner);
        change(bo, head, body, headCell(QStringLiteral("cNatBankAccount"), bank[QStringLiteral("cBAccount")].toString()),
               partner);
    }
    // The partner's bank and account from its archive, so a payment can
    // name whom the bank pays.
    const RecordSet theirs =
        s.isAp() ? s.db->query(QStringLiteral("SELECT cVenBank AS cBank, cVenAccount AS cAccount FROM Vendor WHERE cVenCode = ?"), {partner})
                 : s.db->query(QStringLiteral("SELECT cCusBank AS cBank, cCusAccount AS cAccount FROM Customer WHERE cCusCode = ?"),
                               {partner});
    // Both queries rename their columns to cBank and cAccount, so the lines below serve a vendor
    // and a customer alike.
    if (!theirs.isEmpty()) {
        change(bo, head, body, headCell(QStringLiteral("cBank"), theirs[QStringLiteral("cBank")].toString()), partner);
        change(bo, head, body, headCell(QStringLiteral("cBankAccount"), theirs[QStringLiteral("cAccount")].toString()), partner);
    }
    // The head amount is set before the line, which then receives the same whole amount.
    change(bo, head, body, headCell(QStringLiteral("iAmount_f"), amount), partner);
    oneLine(bo, head, body, QStringLiteral("iAmt_f"), amount, partner);
    inTransaction(*s.db, [&] {
        check(bo.check(head, body, why, true), partner, why);
        check(bo.save(head, body, why, true), partner, why);
    });
    const RowValues saved = rowsetValues(head).value(0);
    number = saved.value(QStringLiteral("cVouchID"));
    return saved.value(QStringLiteral("iID"));
}

// The opening documents: entered and signed as the opening cards do, dated
// the day before the year.
void openingOther(const Session& s, const QString& partner, const QDate& date, const QString& amount, bool blue,
                  const QString& digest)
{
    // The direction comes from the blue flag in the load condition and not from the sign of the
    // amount: the 800 allowance is passed as a positive number with blue false. Only head cells
    // are filled here.
    ApVouchBO bo;
    // The opening mode is set before init, so the service starts up already knowing it.
    bo.setOpening(true);
    bo.init(s);
    QDomDocument head, body;
    int vtId = 0;
    QString why;
    check(bo.load(loadCondition(0, QString(), blue, s.isAp() ? QStringLiteral("P0") : QStringLiteral("R0"), 0), head, body, vtId, why),
          partner, why);
    change(bo, head, body, headCell(QStringLiteral("cDwCode"), partner), partner);
    change(bo, head, body, headCell(QStringLiteral("dVouchDate"), date.toString(Qt::ISODate)), partner);
    change(bo, head, body, headCell(QStringLiteral("iAmount_f"), amount), partner);
    change(bo, head, body, headCell(QStringLiteral("cDigest"), digest), partner);
    check(bo.saveOpening(head, body, false, QString(), why), partner, why);
}

// Enters an opening receipt or payment split over two lines, so there is a bill with more than one
// line to work with. Both amounts must be text that Money::parse accepts, because the results are
// used directly.
void openingBill(const Session& s, const QString& partner, const QDate& date, const QString& first, const QString& second)
{
    CloseBillBO bo;
    bo.setOpening(true);
    bo.init(s);
    const QString type = s.isAp() ? QStringLiteral("49") : QStringLiteral("48");
    QDomDocument head, body;
    int vtId = 0;
    QString why;
    check(bo.load(billLoadCondition(0, QString(), type, 0, true), head, body, vtId, why), partner, why);
    change(bo, head, body, headCell(QStringLiteral("cDwCode"), partner), partner);
    change(bo, head, body, headCell(QStringLiteral("dVouchDate"), date.toString(Qt::ISODate)), partner);
    change(bo, head, body, headCell(QStringLiteral("cSSCode"), QStringLiteral("3")), partner);
    // The head must carry the sum of the lines: 2000 and 1000 give a head of 3000.
    const Money total = *Money::parse(first) + *Money::parse(second);
    change(bo, head, body, headCell(QStringLiteral("iAmount_f"), total.toString()), partner);
    int line = 1;
    bo.newBodyLine(head, body, line);
    change(bo, head, body, bodyCell(1, QStringLiteral("iAmt_f"), first), partner);
    line = 2;
    bo.newBodyLine(head, body, line);
    change(bo, head, body, bodyCell(2, QStringLiteral("iAmt_f"), second), partner);
    check(bo.saveOpening(head, body, false, QString(), why), partner, why);
}

// Unlike the other documents, a note gets its number from the caller. It has no body, so its cells
// go through a fieldChange of its own and not through change().
void openingNote(const Session& s, const QString& type, const QString& number, const QString& partner, const QDate& date,
                 const QString& amount, const QString& bank)
{
    ApNoteBO bo;
    bo.init(s);
    QDomDocument head;
    int vtId = 0;
    QString why;
    // A note has no blue or red side, hence the nullopt in place of the flag.
    check(bo.load(loadCondition(0, QString(), std::nullopt, type, 0), head, vtId, why), number, why);
    const auto field = [&](const QString& key, const QString& value) {
        check(bo.fieldChange(headCell(key, value), head, why), number, why);
    };
    field(QStringLiteral("cVouchID"), number);
    field(QStringLiteral("cDwCode"), partner);
    // The dates surround the opening day, so the note is already held and not yet due when the
    // year starts. From 31 December 2023 it is signed and received on 31 October 2023 and expires
    // on 30 April 2024, since addMonths falls back to the last day of a shorter month.
    field(QStringLiteral("dSignDate"), date.addMonths(-2).toString(Qt::ISODate));
    field(QStringLiteral("dReceiptDate"), date.addMonths(-2).toString(Qt::ISODate));
    field(QStringLiteral("dExpireDate"), date.addMonths(4).toString(Qt::ISODate));
    field(QStringLiteral("iAmount"), amount);
    if (!bank.isEmpty()) field(QStringLiteral("cBank"), bank);
    check(bo.saveOpening(head, false, why), number, why);
}

void enterOpenings(const Session& s)
{
    // The day before the year begins puts these documents ahead of the first period. Both sides
    // get the same mix: two other documents of opposite direction, a two-line bill, two notes and
    // two invoices.
    const QDate day = s.calendar.yearBegin().addDays(-1);
    if (!s.isAp()) {
        openingOther(s, QStringLiteral("C001"), day, QStringLiteral("5000"), true, QStringLiteral("期初代垫运费"));
        openingOther(s, QStringLiteral("C002"), day, QStringLiteral("800"), false, QStringLiteral("期初折让"));
        openingBill(s, QStringLiteral("C001"), day, QStringLiteral("2000"), QStringLiteral("1000"));
        openingNote(s, QStringLiteral("50"), QStringLiteral("QC-YH-001"), QStringLiteral("C001"), day, QStringLiteral("30000"),
                    QStringLiteral("中国工商银行上海分行"));
        openingNote(s, QStringLiteral("51"), QStringLiteral("QC-SY-001"), QStringLiteral("C002"), day, QStringLiteral("12000"),
                    QString());
        salesInvoice(s, QStringLiteral("C001"), day, {{"R001", "50", "88"}}, 0, true);
        salesInvoice(s, QStringLiteral("C002"), day, {{"R004", "4", "1200"}}, 2, true);
    } else {
        openingOther(s, QStringLiteral("V001"), day, QStringLiteral("4200"), true, QStringLiteral("期初运费"));
        openingOther(s, QStringLiteral("V002"), day, QStringLiteral("600"), false, QStringLiteral("期初折让"));
        openingBill(s, QStringLiteral("V001"), day, QStringLiteral("1500"), QStringLiteral("500"));
        openingNote(s, QStringLiteral("50"), QStringLiteral("QC-YH-101"), QStringLiteral("V001"), day, QStringLiteral("25000"),
                    QStringLiteral("中国建设银行上海分行"));
        openingNote(s, QStringLiteral("51"), QStringLiteral("QC-SY-101"), QStringLiteral("V002"), day, QStringLiteral("9000"),
                    QString());
        purchaseInvoice(s, QStringLiteral("V001"), day, {{"R001", "200", "43"}}, QStringLiteral("appurz"), true);
        purchaseInvoice(s, QStringLiteral("V002"), day, {{"R004", "10", "600"}}, QStringLiteral("appurp"), true);
    }
}

// The general ledger's openings of the accounts the side controls, as the
// side's opening documents left them, but for the first account: its
// ledger opening is 100.00 higher, so the reconciliation has one to show.
void ledgerOpenings(const Session& s, int period)
{
    Db& db = *s.db;
    // The conditions on Ap_Detail stand in the join and not in the WHERE, so an account without
    // opening rows still comes back, with zero sums. Ordering by code fixes which account is the
    // first one.
    const RecordSet rs = db.query(
        QStringLiteral("SELECT k.ccode, k.cexch_name, COALESCE(SUM(d.iDAmount - d.iCAmount), 0) AS l, "
                       "COALESCE(SUM(d.iDAmount_f - d.iCAmount_f), 0) AS f FROM code k LEFT JOIN Ap_Detail d "
                       "ON d.cCode = k.ccode AND d.iPeriod = 0 AND COALESCE(d.iFlag, 0) <> 3 "
                       "WHERE k.cother = ? AND k.bend <> 0 GROUP BY k.ccode, k.cexch_name ORDER BY k.ccode"),
        {s.sysId()});
    // All accounts are written in one transaction, so the ledger never keeps the openings of just
    // some of them.
    inTransaction(db, [&] {
        for (int r = 0; r < rs.recordCount(); ++r) {
            Money local = rs.at(r, 2).toMoney();
            Money foreign = rs.at(r, 3).toMoney();
            const QString currency = rs.at(r, 1).toString().trimmed();
            // Balances are debit minus credit, so a payables balance is normally negative and is
            // raised by subtracting: -8600 becomes -8700, stored as a credit of 8700. On the
            // receivables side 3000 becomes a debit of 3100.
            if (r == 0) local += Money::fromWhole(s.isAp() ? -100 : 100);
            // An account without a currency repeats its local amount in the foreign column. This
            // comes after the adjustment above, so that both columns agree.
            if (currency.isEmpty()) foreign = local;
            // The ledger keeps a direction and an amount, so a credit balance has its sign turned.
            // A zero balance counts as debit.
            const bool debit = local >= Money();
            // Any row already there for the account and period is removed first, so that the
            // insert replaces the opening and does not add a second one.
            db.exec(QStringLiteral("DELETE FROM GL_accsum WHERE ccode = ? AND iperiod = ?"), {rs.at(r, 0).toString(), period});
            db.insertRow(QStringLiteral("GL_accsum"),
                         {{QStringLiteral("ccode"), rs.at(r, 0).toString()},
                          {QStringLiteral("iperiod"), period},
                          {QStringLiteral("cexch_name"), currency.isEmpty() ? SqlValue(SqlNull{}) : SqlValue(currency)},
                          {QStringLiteral("cbegind_c"), debit ? QStringLiteral("借") : QStringLiteral("贷")},
                          {QStringLiteral("mb"), debit ? local : -local},
                          {QStringLiteral("mb_f"), debit ? foreign : -foreign}});
        }
    });
}

// Reads one column of a saved invoice. The statement must have a single placeholder for the
// numeric id; the services hand that id out as text, so it is converted here.
QString stored(Db& db, const char* sql, const QString& key)
{
    return db.scalar(QString::fromLatin1(sql), {key.toLongLong()}).toString();
}

// Enters the side's current documents and audits some of them, leaving the rest unaudited so that
// both states can be seen. The date must be the first day of a month.
void enterSide(const Session& s, const QDate& first)
{
    Db& db = *s.db;
    // With 1 May as the first day these are 2, 5 and 9 May, all before the login date of 11 May
    // that AddDemoDocuments uses.
    const QDate d1 = first.addDays(1), d2 = first.addDays(4), d3 = first.addDays(8);
    QString number;
    if (!s.isAp()) {
        const QString a = salesInvoice(s, QStringLiteral("C001"), d1, {{"R001", "120", "86.5"}, {"R004", "8", "1260"}});
        const QString b = salesInvoice(s, QStringLiteral("C002"), d2, {{"R004", "25", "1180"}});
        salesInvoice(s, QStringLiteral("C003"), d3, {{"R001", "300", "84"}});
        // The save returned just the link, so the type and number the audit asks for are read from
        // the stored invoice. The third invoice is left out of the list and stays unaudited.
        for (const QString& link : {a, b})
            audit(s, stored(db, "SELECT cVouchType FROM SaleBillVouch WHERE SBVID = ?", link), link,
                  stored(db, "SELECT cSBVCode FROM SaleBillVouch WHERE SBVID = ?", link));
    } else {
        const QString a = purchaseInvoice(s, QStringLiteral("V001"), d1, {{"R001", "500", "42.8"}});
        purchaseInvoice(s, QStringLiteral("V002"), d3, {{"R004", "40", "615"}});
        audit(s, stored(db, "SELECT cPBVBillType FROM PurBillVouch WHERE PBVID = ?", a), a,
              stored(db, "SELECT cPBVCode FROM PurBillVouch WHERE PBVID = ?", a));
    }
    const QString p1 = s.isAp() ? QStringLiteral("V001") : QStringLiteral("C001");
    const QString p2 = s.isAp() ? QStringLiteral("V002") : QStringLiteral("C002");
    const QString other = otherDocument(s, p1, d1, QStringLiteral("3600"), QStringLiteral("代垫运费"), number,
                                        s.isAp() ? QStringLiteral("6601") : QStringLiteral("100201"));
    // The number variable is shared by the calls below, and each overwrites it. A document must
    // therefore be audited before the next one is entered, or the wrong number would go with its
    // key.
    audit(s, s.isAp() ? QStringLiteral("P0") : QStringLiteral("R0"), other, number);
    otherDocument(s, p2, d2, QStringLiteral("1500"), QStringLiteral("质保金"), number);
    const QString paid = receipt(s, p1, d2, QStringLiteral("10000"), number);
    audit(s, s.isAp() ? QStringLiteral("49") : QStringLiteral("48"), paid, number);
    receipt(s, p2, d3, QStringLiteral("20000"), number);
    // A dollar invoice and a dollar receipt of the first partner, open, in
    // the first month of the year: its month-end rate revalues them while
    // no month is closed yet.
    const QString dollars = QStringLiteral("美元");
    // These dates follow the start of the year and not the month passed in: the invoice falls nine
    // days after it and the receipt fourteen, so on 10 and 15 January in a calendar year.
    const QDate january = s.calendar.yearBegin();
    if (!s.isAp()) {
        const QString link = salesInvoice(s, p1, january.addDays(9), {{"R001", "10", "100"}}, 0, false, dollars);
        audit(s, stored(db, "SELECT cVouchType FROM SaleBillVouch WHERE SBVID = ?", link), link,
              stored(db, "SELECT cSBVCode FROM SaleBillVouch WHERE SBVID = ?", link));
    } else {
        const QString key = purchaseInvoice(s, p1, january.addDays(9), {{"R001", "20", "50"}}, QStringLiteral("appurp"), false,
                                            dollars);
        audit(s, stored(db, "SELECT cPBVBillType FROM PurBillVouch WHERE PBVID = ?", key), key,
              stored(db, "SELECT cPBVCode FROM PurBillVouch WHERE PBVID = ?", key));
    }
    // The 300 received is well below the invoice of 10 at 100 or 20 at 50, so neither document can
    // fully settle the invoice.
    const QString foreignPaid = receipt(s, p1, january.addDays(14), QStringLiteral("300"), number, dollars);
    audit(s, s.isAp() ? QStringLiteral("49") : QStringLiteral("48"), foreignPaid, number);
}

}  // namespace

void AddDemoDocuments(const QString& systemUrl, const QString& accId, int year, const QString& userId, const QString& password,
                      const QDate& day)
{
    // Chooses the month to fill: that of the given day if it lies in the year, otherwise December.
    // For 17 May 2024 and year 2024 it is 1 May 2024; for year 2023 it is 1 December 2023.
    const QDate first = day.year() == year ? QDate(year, day.month(), 1) : QDate(year, 12, 1);
    // Each side logs in separately, since the session's side decides which documents, types and
    // accounts the functions above use.
    for (const char* side : {"AR", "AP"}) {
        Login login(systemUrl);
        login.setMachineName(QStringLiteral("demo"));
        LoginFields fields{accId, year, userId, password, first.addDays(10)};
        check(login.LogInWith(QLatin1String(side), fields), QLatin1String(side), login.LastErrorText());
        SysInfo info;
        check(info.Init(login), QLatin1String(side), QStringLiteral("系统信息未能读取"));
        QString why;
        // The session is built from the login and the system information, so both are declared
        // before it and outlive it. An empty result is a refusal, with its reason in why.
        std::optional<Session> s = SessionOfLogin(login, nullptr, info, why);
        check(bool(s), QLatin1String(side), why);
        enterOpenings(*s);
        ledgerOpenings(*s, info.FirstPeriod());
        enterSide(*s, first);
        login.LogOut();
    }
}

}  // namespace arap
