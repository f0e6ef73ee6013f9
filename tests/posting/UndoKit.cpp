/*
 * Carries out processings on documents already in the account and returns the number each was
 * posted under, so that a test can undo it and compare the tables as text. Write-offs, transfers,
 * merges, note operations and bad debts fill the request object of the matching posting function
 * and call it. Exchange differences and red offsets instead write their ledger rows and open
 * amounts here, with unitRow() and contractMove() as shared helpers. Processings are dated June
 * 20, and a refusal is thrown as an exception.
 */
#include "UndoKit.h"

#include "platform/contract/CBusJSD.h"
#include "platform/docsvc/DocXml.h"
#include "platform/ledger/PostingLookups.h"
#include "posting/OpenAmounts.h"
#include "posting/BadDebtPosting.h"
#include "posting/MergePosting.h"
#include "posting/NotePosting.h"
#include "posting/TransferPosting.h"
#include "verification/WriteOffBatch.h"

#include <QDomDocument>
#include <stdexcept>

namespace arap::test {

UndoFixture::UndoFixture()
{
    // Sets the receivable and payable accounts of four existing entries to accounts the base
    // fixture has inserted. Being an update, it changes nothing for a number that has no row.
    for (const auto& [num, ar, ap] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"03", "6603", "6603"}, {"04", "6603", "6603"}, {"06", "1121", "2201"}, {"07", "1121", "2201"}})
        conn->exec("UPDATE Ap_InputCode SET cArCode = ?, cApCode = ? WHERE cNum = ?", {ar, ap, num});
    // The one row of the reserve, starting at 1000. occurrence() lowers it, recovery() raises it,
    // and their updates have no condition because they count on this single row.
    conn->insertRow("Ar_BadPara", {{"ID", 1}, {"iRemainAmount", money("1000")}, {"iJtAmount", Money()}});
}

// Writes each field as name=value, so a difference between two states names its column. Rows come
// in the order the statement gives, so a table with several rows needs an ORDER BY to compare
// reliably.
QString TableState(Db& db, std::initializer_list<const char*> statements)
{
    QString out;
    for (const char* sql : statements) {
        const RecordSet rs = db.query(QString::fromLatin1(sql));
        for (int r = 0; r < rs.recordCount(); ++r) {
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QString& name = rs.fieldNames().at(c);
                // This column is left out, so two states that differ in it alone still compare
                // equal.
                if (name.compare(QLatin1String("Zorvts"), Qt::CaseInsensitive) == 0) continue;
                const bool quantity = name.endsWith(QLatin1String("_s"), Qt::CaseInsensitive);
                // In columns ending in _s a NULL is written as 0, so a quantity that was empty
                // before and is zero after an undo does not count as a change. In other columns
                // NULL and 0 stay different.
                out += name + u'=' + (quantity && rs.at(r, c).isNull() ? QStringLiteral("0") : rs.at(r, c).toString()) + u'|';
            }
            out += u'\n';
        }
        out += QStringLiteral("--\n");
    }
    return out;
}

QString UndoFixture::state() const
{
    // Covers more than snapshot(): notes, the reserve, and sales and purchase invoices are
    // included. A change in a table that is not listed here goes unnoticed by the comparison.
    return TableState(*conn, {"SELECT * FROM Ap_Detail ORDER BY Auto_ID", "SELECT * FROM Ap_Vouch ORDER BY Auto_ID",
                              "SELECT * FROM Ap_Vouchs ORDER BY Auto_id", "SELECT * FROM Ap_CloseBill ORDER BY iID",
                              "SELECT * FROM Ap_CloseBills ORDER BY ID",
                              "SELECT * FROM arap_ContractMove ORDER BY balancesguid",
                              "SELECT * FROM Ap_Note ORDER BY Auto_ID", "SELECT * FROM Ap_Note_Sub ORDER BY ID",
                              "SELECT * FROM Ar_BadPara", "SELECT * FROM SaleBillVouch ORDER BY SBVID",
                              "SELECT * FROM SaleBillVouchs ORDER BY AutoID", "SELECT * FROM PurBillVouch ORDER BY PBVID",
                              "SELECT * FROM PurBillVouchs ORDER BY ID"});
}

// Describes a document for a posting without reading it from the database, so type, number and
// partner must match an existing one. Local and foreign amounts are set equal, which fits
// documents in local currency only.
std::shared_ptr<clsDJ> UndoFixture::pick(Side side, const QString& type, const QString& number, const QString& partner,
                                         const char* amount, qint64 line) const
{
    auto p = std::make_shared<clsDJ>(session(side));
    p->cFlag = sideText(side);
    p->cVouchType = type;
    p->cVouchID = number;
    p->cDwCode = partner;
    p->iAmount = p->iAmount_f = money(amount);
    p->iInvID = line;
    return p;
}

// Settles bills against the first line of the receipt; other lines of it are not touched by this
// request. The amount and the bills' amounts are passed as given, with no check here that they add
// up.
QString UndoFixture::writeOff(Side side, const QString& receiptType, const GeneratedBill& receipt, const char* amount,
                              const std::vector<BillPick>& bills, const QString& partnerGiven, const char* rest)
{
    // An empty partner means the usual one of the side, C001 for receivables and V001 for
    // payables.
    const QString partner =
        !partnerGiven.isEmpty() ? partnerGiven : side == Side::AR ? QStringLiteral("C001") : QStringLiteral("V001");
    cLsCancel e;
    e.bSameHx = true;
    e.dHxDate = day(6, 20);
    e.cRPFlag = receiptType;
    auto c = e.oCloses->Add();
    c->ID = receipt.firstLineId;
    c->cRPFlag = receiptType;
    c->cJSDNum = receipt.cVouchID;
    c->cDwCode = partner;
    c->cExchName = QStringLiteral("人民币");
    c->iExchRate = 1;
    c->iJsdHxAmount = c->iJsdHxAmount_f = money(amount);
    // Left at its default unless a rest is given, which is different from passing "0" only in that
    // nothing is assigned.
    if (rest) c->ipreamount = c->ipreamount_f = money(rest);
    for (const BillPick& b : bills) {
        auto v = c->vouchs().Add();
        v->cVouchType = b.type;
        v->cVouchCode = b.number;
        v->iInvID = b.line;
        if (b.line != 0 && !b.type.startsWith(u'4')) v->cInvCode = QStringLiteral("I001");
        v->dVouchDate = day(3, 10);
        v->cAccountPDate = day(3, 10);
        v->cExchName = QStringLiteral("人民币");
        v->iExchRate = 1;
        v->iCancelAmount = v->iCancelAmount_f = money(b.amount);
    }
    QString err;
    if (!e.AP_JZ_HX(session(side), err, true)) throw std::runtime_error(("write-off: " + err).toStdString());
    // The number is not set here but read back from the close after posting, so it is valid only
    // once the call above has succeeded.
    return c->cCancelNo;
}

// Builds the request from two lists of picks; what the second one means depends on the code.
QString UndoFixture::transfer(Side side, const QString& code, const std::vector<std::shared_ptr<clsDJ>>& first,
                              const std::vector<std::shared_ptr<clsDJ>>& second, bool advances)
{
    clsZZ r;
    // The two partner fields swap with the side: for payables cCustCode holds V001 and cVendCode
    // C001, so the first field is the side's own partner.
    r.cCustCode = side == Side::AR ? QStringLiteral("C001") : QStringLiteral("V001");
    r.cVendCode = side == Side::AR ? QStringLiteral("V001") : QStringLiteral("C001");
    r.cDeptCode = QStringLiteral("01");
    r.cPerson = QStringLiteral("P01");
    r.cExch_Name = QStringLiteral("人民币");
    r.iExchRate = 1;
    r.dDate = day(6, 20);
    r.bPre = advances;
    for (const auto& p : first) r.CDJlist1->Add(p);
    // For 9K and 9L the second picks go into CJSDList, for other codes into CDJlist2. The
    // parentheses choose the list before Add is called on it.
    for (const auto& p : second) (code == QLatin1String("9K") || code == QLatin1String("9L") ? r.CJSDList : r.CDJlist2)->Add(p);
    QString err;
    const QString no = JZ_ZZ(session(side), code, r, false, err);
    // An empty number is the sign of refusal; err only supplies the text.
    if (no.isEmpty()) throw std::runtime_error(("transfer: " + err).toStdString());
    return no;
}

// Posts a single receivable document of C001 with C002 given as the other customer. The document
// must belong to C001, as that code is fixed on the row.
QString UndoFixture::merge(const QString& type, const QString& number, const char* amount)
{
    clsNewDJList rows;
    auto m = std::make_shared<ClsNewDJ>();
    m->cVouchType = type;
    m->cVouchID = number;
    m->cDwCode = QStringLiteral("C001");
    m->cExch_Name = QStringLiteral("人民币");
    m->iExchRate = 1;
    m->iAmount = m->iAmount_f = money(amount);
    m->dVouchDate = day(3, 10);
    m->dRegDate = day(6, 20);
    rows.Add(m);
    bool flag = false;
    // This posting hands back no error text, so the exception below can only say that it was
    // refused.
    const QString no = JZ_BZ(session(Side::AR), rows, QStringLiteral("C002"), flag);
    if (no.isEmpty()) throw std::runtime_error("merge refused");
    return no;
}

// Inserts the note directly, with no service and no audit. The total and the open amount are both
// set to the given value, so the note starts unsettled; its link is side, type and number, as in
// AR50N1 for a receivable note N1.
void UndoFixture::note(Side side, const QString& number, const char* open)
{
    const Money base = money(open);
    conn->insertRow("Ap_Note", {{"cLink", sideText(side) + "50" + number}, {"cVouchType", "50"}, {"cVouchID", number},
                                {"cFlag", sideText(side)}, {"cDwCode", side == Side::AR ? "C001" : "V001"},
                                {"iAmount", base}, {"iRAmount", base}, {"cDeptCode", "01"}, {"cPerson", "P01"},
                                {"dSignDate", day(3, 1)}});
}

// Fills one request for whichever operation the code names. Interest and expense go through
// money(), so they must be parsable text, "0" when there is none.
QString UndoFixture::noteOperation(Side side, const QString& code, const QString& number, const char* amount,
                                   const char* interest, const char* expense,
                                   const std::vector<std::shared_ptr<clsDJ>>& payables)
{
    clsNoteCL r(session(side));
    // The note's document has to be created before its fields are set, while CJsd and CApVouchs
    // are used as the request's constructor leaves them.
    r.cNote = std::make_shared<clsDJ>(session(side));
    r.cNote->cVouchType = QStringLiteral("50");
    r.cNote->cVouchID = number;
    r.dDate = day(6, 20);
    r.iJE = money(amount);
    r.iLX = money(interest);
    r.iFY = money(expense);
    r.cDeptCode = QStringLiteral("01");
    r.cPerson = QStringLiteral("P01");
    r.cSSCode = QStringLiteral("2");
    // Only 9C gets a document type for the other side of the entry, R0 or P0 by side, and an
    // account; other codes leave both untouched.
    if (code == QLatin1String("9C")) {
        r.CJsd->cVouchType = side == Side::AR ? QStringLiteral("R0") : QStringLiteral("P0");
        r.cCode = QStringLiteral("1122");
    }
    for (const auto& p : payables) r.CApVouchs->Add(p);
    QString err;
    const QString no = JZ_PJ(session(side), code, r, false, err);
    if (no.isEmpty()) throw std::runtime_error(("note " + code + ": " + err).toStdString());
    return no;
}

// Posts the picked documents as bad debts and then lowers the reserve by their sum: picks of 300
// and 200 take a reserve of 1000 down to 500. The reserve is changed only after the posting
// succeeded, so a refusal leaves it as it was.
QString UndoFixture::occurrence(const std::vector<std::shared_ptr<clsDJ>>& picks)
{
    clsHzfs r;
    // The list is not there until it is created here, and the loop below adds to it.
    r.CDJs = std::make_shared<clsDJList>();
    r.cCustCode = QStringLiteral("C001");
    r.cDeptCode = QStringLiteral("01");
    r.cExch_Name = QStringLiteral("人民币");
    r.iExchRate = 1;
    r.dDate = day(6, 20);
    Money total;
    for (const auto& p : picks) {
        r.CDJs->Add(p);
        total += p->iAmount;
    }
    QString err;
    const QString no = JZ_HZFS(session(Side::AR), r, err);
    if (no.isEmpty()) throw std::runtime_error(("occurrence: " + err).toStdString());
    // The window uses the reserve up.
    conn->exec("UPDATE Ar_BadPara SET iRemainAmount = iRemainAmount - ?", {total});
    return no;
}

// Creates a receipt of C001 dated June 15, before the processing date. Unlike closeBill() it does
// not audit the bill, which is left as creation made it.
GeneratedBill UndoFixture::recoveryReceipt(const std::vector<std::pair<int, const char*>>& lines)
{
    QDomDocument body;
    Money total;
    for (const auto& [kind, amount] : lines) {
        AddGeneratedLine(body, {{"iType", QString::number(kind)}, {"cCusVen", "C001"}, {"iAmt", amount}, {"iAmt_f", amount},
                                {"cDepCode", "01"}});
        total += money(amount);
    }
    GeneratedBill bill;
    QString err;
    {
        // The inner block ends the transaction before the function returns, so a posting that
        // follows starts with none open from here.
        Transaction t(*conn);
        if (!CreateBillByBO(session(Side::AR), kGeneratedCloseBill,
                            GeneratedHead({{"cVouchType", "48"}, {"dVouchDate", "2025-06-15"}, {"cDwCode", "C001"},
                                           {"cexch_name", "人民币"}, {"iExchRate", "1"}, {"iAmount", total.toString(2)},
                                           {"iAmount_f", total.toString(2)}, {"cSSCode", "2"}}),
                            body, bill, err, QStringLiteral("AR")))
            throw std::runtime_error(("receipt: " + err).toStdString());
        t.commit();
    }
    return bill;
}

// Posts a recovery for the receipt and raises the reserve by the amount booked. With lines of 500
// of kind 0 and 80 of kind 1, 500 is booked and a reserve of 1000 becomes 1500.
QString UndoFixture::recovery(const GeneratedBill& bill)
{
    QString err;
    clsHzsh r;
    r.CJsd = std::make_shared<clsDJ>(session(Side::AR));
    r.CJsd->cVouchType = QStringLiteral("48");
    r.CJsd->cVouchID = bill.cVouchID;
    // Read just before the posting, so the request carries the value the bill's row has now, not
    // one from when the bill was created.
    r.Zorvts = conn->scalar("SELECT Zorvts FROM Ap_CloseBill WHERE iID = ?", {bill.iID}).toString();
    r.cCustCode = QStringLiteral("C001");
    r.cExch_Name = QStringLiteral("人民币");
    r.iExchRate = 1;
    r.dDate = day(6, 20);
    // Booked for the receipt's receivable lines, the reserve raised by it
    // as the window does.
    r.iAmount = r.iAmount_f = Money::fromVariant(
        conn->scalar("SELECT COALESCE(SUM(iAmt), 0) FROM Ap_CloseBills WHERE iID = ? AND iType = 0", {bill.iID}));
    const QString no = JZ_HZSH(session(Side::AR), r, err);
    if (no.isEmpty()) throw std::runtime_error(("recovery: " + err).toStdString());
    // Uses the same amount as the request, and only after the posting returned a number.
    conn->exec("UPDATE Ar_BadPara SET iRemainAmount = iRemainAmount + ?", {r.iAmount});
    return no;
}

namespace {

// A ledger row of a processing on a unit, posted on June 20.
ColumnValues unitRow(const Session& s, const QString& code, const QString& number, const QString& partner,
                     const UndoFixture::Unit& u, const QString& digest)
{
    const QDate date(2025, 6, 20);
    // The unit is entered as both the document and its counterpart, so the row refers to itself.
    // The amounts and the rate are left out, since the two callers work out the debit or credit
    // column differently and append them.
    ColumnValues row{{"cFlag", s.sysId()},        {"cProcStyle", code},     {"cCancelNo", number},
                     {"cVouchType", u.type},      {"cVouchID", u.number},   {"cCoVouchType", u.type},
                     {"cCoVouchID", u.number},    {"cDwCode", partner},     {"cDigest", digest},
                     {"iPeriod", s.calendar.periodOf(date)},                {"dRegDate", date.toString(Qt::ISODate)},
                     {"dVouchDate", date.toString(Qt::ISODate)},            {"cDeptCode", "01"},
                     {"iFlag", 0}};
    if (u.type.startsWith(u'4')) {
        row.push_back({"iClosesID", u.line});
        row.push_back({"iCoClosesID", u.line});
    } else if (u.type == QLatin1String("60")) {
        row.push_back({"BalancesGUID", u.guid});
    } else if (u.line != 0) {
        row.push_back({"iBVid", u.line});
        row.push_back({"cInvCode", "I001"});
    }
    return row;
}

// The movement of a processing on a contract line, settled in the line's sign.
void contractMove(const Session& s, const QString& code, const QString& number, const UndoFixture::Unit& u, Money settled)
{
    // Passes one movement as a single-row XML text. The amount goes into decrmb with its sign, and
    // the foreign amount and quantity stay 0.
    QDomDocument xml;
    QDomElement root = xml.createElement("root");
    QDomElement r = xml.createElement("row");
    r.setAttribute("balancesguid", u.guid);
    r.setAttribute("decmoney", "0");
    r.setAttribute("cbill", u.number);
    r.setAttribute("citem", "0");
    r.setAttribute("cbalance", "");
    r.setAttribute("dtbalancedate", "2025-06-20");
    r.setAttribute("cbillclass", "60");
    r.setAttribute("iquantity", "0");
    r.setAttribute("cbalanceid", u.number);
    r.setAttribute("decrmb", settled.toString(2));
    r.setAttribute("cprocstyle", code);
    r.setAttribute("ccancelno", number);
    r.setAttribute("decexchangerate", "1");
    root.appendChild(r);
    xml.appendChild(root);
    CBusJSD c;
    // The session has to be set before the call below. It holds the connection on which the caller
    // has opened its transaction, so a throw here also keeps the caller's ledger row from being
    // committed.
    c.ConfigA(s);
    QString err;
    if (!c.SetBalanceDetails(xml.toString(-1), true, err)) throw std::runtime_error(("contract move: " + err).toStdString());
}

}  // namespace

// Books an exchange difference on one unit: a ledger row with the amount, then the matching change
// of the open amount, both in one transaction. A positive amount raises what is open on a receipt,
// a payment or an invoice line; a negative one lowers it.
QString UndoFixture::exchange(Side side, const QString& partner, const Unit& u)
{
    const Session s = session(side);
    const bool ar = side == Side::AR;
    const Money a = money(u.amount);
    const bool bill = u.type.startsWith(u'4');
    // The column follows the document's own direction. For 30 on a receivable invoice the debit is
    // 30; on a receipt of type 48 the credit is 30, and on type 49 the debit again.
    const bool debit = bill ? u.type == QLatin1String("49") : ar;
    Transaction t(*conn);
    const QString no = GetCancelNo(s, ar ? QStringLiteral("SYR") : QStringLiteral("SYP"));
    ColumnValues row = unitRow(s, "9M", no, partner, u, QStringLiteral("汇兑损益"));
    row.push_back({"iDAmount", debit ? a : Money()});
    row.push_back({"iCAmount", debit ? Money() : a});
    row.push_back({"iExchRate", 0});
    conn->insertRow("Ap_Detail", row);
    // The open amounts as the revaluation's statements change them; a bill's
    // head follows its line.
    if (bill) {
        // Line and head take the same amount, so the head stays the sum of its lines if it was so
        // before.
        conn->exec("UPDATE Ap_CloseBills SET iRAmt = iRAmt + ? WHERE ID = ?", {a, u.line});
        conn->exec("UPDATE Ap_CloseBill SET iRAmount = iRAmount + ? WHERE iID = (SELECT iID FROM Ap_CloseBills WHERE ID = ?)",
                   {a, u.line});
    } else if (u.type == QLatin1String("60")) {
        // The helper takes a settled amount, so raising the open amount by 30 is passed as -30.
        contractMove(s, "9M", no, u, -a);
    } else if (u.type.startsWith(u'R') || u.type.startsWith(u'P')) {
        // Raised by A on the side's own direction, by -A on the other.
        const bool debitDoc = conn->scalar("SELECT bd_c FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ?",
                                           {u.type, u.number, s.sysId()})
                                  .toBool();
        // For 20 on a payable document that is a debit, debitDoc is true and ar false, so the open
        // amount falls by 20; on a payable credit document both are false and it rises by 20.
        conn->exec("UPDATE Ap_Vouch SET iRAmount = iRAmount + ? WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ?",
                   {debitDoc == ar ? a : -a, u.type, u.number, s.sysId()});
    } else if (ar) {
        // Invoice lines store what is settled, not what is open, so the amount is subtracted. A
        // line with nothing settled yet may hold NULL, which counts as 0: a difference of 30
        // leaves -30.
        conn->exec("UPDATE SaleBillVouchs SET iMoneySum = COALESCE(iMoneySum, 0) - ? WHERE AutoID = ?", {a, u.line});
    } else {
        conn->exec("UPDATE PurBillVouchs SET iTotal = COALESCE(iTotal, 0) - ? WHERE ID = ?", {a, u.line});
    }
    t.commit();
    return no;
}

// Offsets red units against others under one number. Each unit gets its ledger row in the loop;
// contract lines are moved at once, while the other units are collected and settled together at
// the end.
QString UndoFixture::redOffset(Side side, const QString& partner, const std::vector<Unit>& units)
{
    const Session s = session(side);
    const bool ar = side == Side::AR;
    Transaction t(*conn);
    const QString no = GetCancelNo(s, ar ? QStringLiteral("HR") : QStringLiteral("HP"));
    QList<BillHxRequest> requests;
    for (const Unit& u : units) {
        const Money x = money(u.amount);
        const bool bill = u.type.startsWith(u'4');
        ColumnValues row = unitRow(s, "9N", no, partner, u, u.red ? QStringLiteral("红票对冲") : QStringLiteral("红票对冲1"));
        // A bill's own column: receipts credit, payments debit; the offset
        // writes the other.
        const bool debit = bill ? u.type == QLatin1String("48") : ar;
        // Outside receipts and payments the sign tells red from blue. A receivable invoice of 100
        // offset by a red one of 100 gives debits of -100 and 100, so the pair adds up to zero in
        // the ledger.
        const Money amount = bill ? x : u.red ? x : -x;
        row.push_back({"iDAmount", debit ? amount : Money()});
        row.push_back({"iCAmount", debit ? Money() : amount});
        row.push_back({"iExchRate", 1});
        conn->insertRow("Ap_Detail", row);
        if (u.type == QLatin1String("60")) {
            // The settled amount is the ledger amount reversed: a blue line of 100 has -100 in the
            // ledger and 100 settled. Its open amount is dealt with here, so no request is made
            // for it.
            contractMove(s, "9N", no, u, -amount);
            continue;
        }
        BillHxRequest q;
        q.signMode = 1;
        q.info.cVouchType = u.type;
        q.info.cVouchID = u.number;
        q.info.cFlag = s.sysId();
        q.info.iInvID = u.line;
        if (bill) {
            // Bills are marked as such and keep the plain amount, whatever the red flag says.
            q.info.bHx = true;
            q.info.iAmount = x;
        } else {
            // A line id limits the request to that line; without one it is for the whole document.
            q.info.bOneLine = u.line != 0;
            // Opposite in sign to the ledger row: a red unit of 100 asks for -100 and a blue one
            // for 100.
            q.info.iAmount = u.red ? -x : x;
        }
        requests << q;
    }
    QString err;
    // Runs before the commit, so a refusal here also leaves the ledger rows and contract movements
    // uncommitted.
    if (!UpdateBillHx(s, requests, err)) throw std::runtime_error(("offset: " + err).toStdString());
    t.commit();
    return no;
}

// Reads without a condition and so relies on the single row the constructor inserted.
Money UndoFixture::reserve() const
{
    return Money::fromVariant(conn->scalar("SELECT iRemainAmount FROM Ar_BadPara"));
}

Money UndoFixture::noteOpen(const QString& number) const
{
    // Looks the note up by number alone, so a test should not give a receivable and a payable note
    // the same number.
    return Money::fromVariant(conn->scalar("SELECT iRAmount FROM Ap_Note WHERE cVouchID = ?", {number}));
}

}  // namespace arap::test
