/*
 * Creates bills for other postings by taking the document services through the steps of entering
 * one: a blank document, the head, a row for each line, then the save. The bill to be made is
 * described as XML, a head element with attributes and a body of "row" elements, which is merged
 * into the blank. The request-driven functions further down build such a description from a note
 * operation and, once the bill is saved, put its keys back into the request. Later steps of the
 * caller read the new number there, so the order of creating and using it matters.
 */
#include "posting/GeneratedBills.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/RowsetXml.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/session/Session.h"
#include "platform/suite/SysInfo.h"

namespace arap {

namespace {

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

QString flag(bool b) { return b ? kTrue : kFalse; }
// Amounts go into the XML as text with two decimals.
QString amountText(Money m) { return m.toString(2); }

// The operator's name is preferred; the id stands in when the session has no name.
QString operatorOf(const Session& s) { return s.operatorName.isEmpty() ? s.operatorId : s.operatorName; }

// Sets an attribute whatever the case the element spells it in, so a
// name is never carried twice.
void setAttr(QDomElement& e, const QString& name, const QString& value)
{
    const QDomNamedNodeMap attrs = e.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
        const QString existing = attrs.item(i).nodeName();
        if (existing.compare(name, Qt::CaseInsensitive) == 0 && existing != name) e.removeAttribute(existing);
    }
    e.setAttribute(name, value);
}

void copyAttributes(const QDomElement& from, QDomElement& to)
{
    const QDomNamedNodeMap attrs = from.attributes();
    for (int i = 0; i < attrs.count(); ++i) setAttr(to, attrs.item(i).nodeName(), attrs.item(i).nodeValue());
}

// Finds the attribute whatever its case. A missing attribute and an empty one both give "", so
// callers cannot tell them apart.
QString attrOf(const QDomElement& e, const QString& name)
{
    const QDomNamedNodeMap attrs = e.attributes();
    for (int i = 0; i < attrs.count(); ++i)
        if (attrs.item(i).nodeName().compare(name, Qt::CaseInsensitive) == 0) return attrs.item(i).nodeValue();
    return QString();
}

// The indent of -1 makes the text come out without added line breaks or spaces.
QString blankCardCondition(const QString& type)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("condition"));
    e.setAttribute(QStringLiteral("cVouchType"), type);
    doc.appendChild(e);
    return doc.toString(-1);
}

// The service steps every kind takes alike.
template <typename Service>
bool createWith(Service& bo, bool closeBill, const QDomDocument& given, const QDomDocument& givenBody, QString& errText,
                QDomElement& savedHead)
{
    const QString type = attrOf(given.documentElement(), QStringLiteral("cVouchType"));
    QDomDocument head;
    QDomDocument body;
    if (!bo.GetVouchData(blankCardCondition(type), head, body, 0, errText)) return false;
    QList<QDomElement> heads = RowsetRows(head);
    // Thrown rather than returned: CreateBillByBO catches Error and passes its description on in
    // errText.
    if (heads.isEmpty()) throw Error(kLedgerError, QStringLiteral("CreateBillByBO"), QStringLiteral("空白单据没有表头行。"));
    QDomElement h = heads.first();
    // The head is filled before any line is added, because AutoAddBodyRecord is handed the head as
    // well.
    copyAttributes(given.documentElement(), h);

    const QDomElement root = givenBody.documentElement();
    int line = 0;
    // A null body document has no root and no rows, so the loop does not run and the bill is saved
    // without given lines.
    for (QDomElement r = root.firstChildElement(QStringLiteral("row")); !r.isNull();
         r = r.nextSiblingElement(QStringLiteral("row"))) {
        // The call gets its own variable, so line keeps counting the given rows whatever happens
        // to n.
        int n = ++line;
        bo.AutoAddBodyRecord(head, body, n);
        // The rows are fetched again after every addition instead of being kept from the last
        // round, as the service works on the document in between.
        QList<QDomElement> rows = RowsetRows(body);
        if (rows.size() < line)
            throw Error(kLedgerError, QStringLiteral("CreateBillByBO"), QStringLiteral("表体行未能增加。"));
        // The third given row has line = 3 and lands in rows.at(2). The size check above protects
        // this access. QDomElement refers to the node in the document, so copying into target
        // changes body itself.
        QDomElement target = rows.at(line - 1);
        copyAttributes(r, target);
    }
    h = RowsetRows(head).first();
    // Close bills also have their cDwCode cell checked. The answer and its text are not used, so
    // the check does not stop the creation.
    if (closeBill) {
        QDomDocument cell;
        QDomElement c = cell.createElement(QStringLiteral("cell"));
        c.setAttribute(QStringLiteral("location"), QStringLiteral("0"));
        c.setAttribute(QStringLiteral("key"), QStringLiteral("cDwCode"));
        c.setAttribute(QStringLiteral("value"), attrOf(h, QStringLiteral("cDwCode")));
        c.setAttribute(QStringLiteral("bOneItem"), kFalse);
        cell.appendChild(c);
        QString ignored;
        bo.CellCheck(cell.toString(-1), head, ignored);
    }
    // The services rewrite the head by their own fields as lines are added
    // and cells checked: what the caller gave is put back last.
    h = RowsetRows(head).first();
    copyAttributes(given.documentElement(), h);
    // A payment marked by its source (payment selection) keeps the mark,
    // which the card's save would drop, and stays for its caller to audit.
    const bool generated = !attrOf(h, QStringLiteral("cCheckMan")).trimmed().isEmpty() ||
                           (closeBill && !attrOf(h, QStringLiteral("cSrcFlag")).trimmed().isEmpty());
    // A cCheckMan that is not blank is enough to choose saveGenerated, and the note functions
    // below set it to the operator for that path. cSrcFlag counts for close bills only.
    const bool saved = generated ? bo.saveGenerated(head, body, errText) : bo.SaveVouch(head, body, errText, true);
    if (!saved) return false;
    // Read again after the save, because the callers take the saved bill's number, id and link
    // from this element.
    savedHead = RowsetRows(head).first();
    return true;
}

}  // namespace

bool CreateBillByBO(const Session& s, int kind, const QDomDocument& head, const QDomDocument& body, GeneratedBill& bill,
                    QString& errText, const QString& side)
{
    // Cleared first, so an empty text after a false answer means that the service gave no reason.
    errText.clear();
    // A copy, so that switching the side below stays within this call and the caller's session is
    // untouched.
    Session gs = s;
    // A blank side, or the session's own, leaves the copy as it is.
    if (!side.trimmed().isEmpty() && sideOf(side.trimmed()) != s.side) {
        // The other side's service checks against that side's closing.
        gs.side = sideOf(side.trimmed());
        // Follows the change of side because it asks with gs.sysId(). Without sysInfo, or with a
        // negative answer, the closed period is taken as 0.
        gs.lastClosedPeriod = s.sysInfo ? qMax(0, s.sysInfo->LastClosedPeriod(gs.sysId())) : 0;
    }
    try {
        QDomElement saved;
        // Bill is filled only once the save succeeded; after a false answer it still holds what
        // the caller put in.
        if (kind == kGeneratedCloseBill) {
            CloseBillBO bo;
            bo.init(gs);
            if (!createWith(bo, true, head, body, errText, saved)) return false;
            bill.cVouchID = attrOf(saved, QStringLiteral("cVouchID"));
            bill.iID = attrOf(saved, QStringLiteral("iID")).toLongLong();
            // A close bill is linked by its iID as text, whereas the other documents bring a cLink
            // of their own.
            bill.cLink = QString::number(bill.iID);
            // The lowest line ID counts as the first line. MIN over no rows is null, which becomes
            // 0, and CreateEndorsePrepay then falls back on the bill's iID.
            const QVariant first =
                gs.db->scalar(QStringLiteral("SELECT MIN(ID) FROM Ap_CloseBills WHERE iID = ?"), {bill.iID});
            bill.firstLineId = first.isNull() ? 0 : first.toLongLong();
        } else {
            ApVouchBO bo;
            bo.init(gs);
            if (!createWith(bo, false, head, body, errText, saved)) return false;
            bill.cVouchID = attrOf(saved, QStringLiteral("cVouchID"));
            bill.cLink = attrOf(saved, QStringLiteral("cLink"));
        }
        return true;
    } catch (const Error& e) {
        errText = e.description();
        return false;
    }
}

// The names are set as spelled here; differences in case from the blank document are settled
// later, when createWith merges the attributes.
QDomDocument GeneratedHead(const QList<QPair<QString, QString>>& attributes)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("row"));
    for (const auto& [name, value] : attributes) e.setAttribute(name, value);
    doc.appendChild(e);
    return doc;
}

void AddGeneratedLine(QDomDocument& body, const QList<QPair<QString, QString>>& attributes)
{
    // The first line creates the root, so callers can start from a default QDomDocument. The lines
    // must be "row" elements directly under it, as createWith visits no others.
    if (body.documentElement().isNull()) body.appendChild(body.createElement(QStringLiteral("data")));
    QDomElement e = body.createElement(QStringLiteral("row"));
    for (const auto& [name, value] : attributes) e.setAttribute(name, value);
    body.documentElement().appendChild(e);
}

namespace {

// The request's date decides, and the login date takes its place when none is valid.
QDate operationDate(const Session& s, const clsNoteCL& r) { return r.dDate.isValid() ? r.dDate : s.loginDate; }

// The list counts from 1. The Error for an empty list is turned into errText by
// CreateEndorsePrepay, but CreateReturnBill lets it through to its caller.
std::shared_ptr<clsDJ> firstPayable(const clsNoteCL& r)
{
    if (r.CApVouchs->count() < 1)
        throw Error(kLedgerError, QStringLiteral("CreateBillByBO"), QStringLiteral("没有应付单据。"));
    return r.CApVouchs->item(1);
}

}  // namespace

bool CreateTransferOutBill(const Session& s, QString& errText, clsNoteCL& request, const QString& endorser,
                           const QString& partner, const QString& department, const QString& person,
                           const QString& noteNumber, Money amount, Money interest, Money expense,
                           const QString& noteAccount, const QString& interestAccount, const QString& expenseAccount)
{
    const QString type = request.CJsd->cVouchType;
    const bool ar = s.sysId() == QLatin1String("AR");
    const QString noteType = request.cNote ? request.cNote->cVouchType : QString();
    // Without a note object the note number passed in serves as the source number, and the note
    // type stays empty.
    const QString noteId = request.cNote ? request.cNote->cVouchID : noteNumber;
    // The party is the endorser, or the partner when the endorser is blank. The bill is in local
    // currency at rate 1, so all four amounts are equal, and bd_c is True only on the AR side.
    const QDomDocument head = GeneratedHead({
        {QStringLiteral("cLink"), type + request.CJsd->cVouchID},
        {QStringLiteral("cVouchType"), type},
        {QStringLiteral("dVouchDate"), dateText(operationDate(s, request))},
        {QStringLiteral("cDwCode"), endorser.trimmed().isEmpty() ? partner : endorser},
        {QStringLiteral("cDeptCode"), department},
        {QStringLiteral("cPerson"), person},
        {QStringLiteral("cDigest"), QStringLiteral("转出票据") + noteNumber},
        {QStringLiteral("cexch_name"), s.localCurrency},
        {QStringLiteral("iExchRate"), QStringLiteral("1")},
        {QStringLiteral("bd_c"), flag(ar)},
        {QStringLiteral("iAmount"), amountText(amount)},
        {QStringLiteral("iRAmount"), amountText(amount)},
        {QStringLiteral("iAmount_f"), amountText(amount)},
        {QStringLiteral("iRAmount_f"), amountText(amount)},
        {QStringLiteral("cCode"), request.cCode},
        {QStringLiteral("cCoVouchType"), noteType},
        {QStringLiteral("cSrcNo"), noteId},
        {QStringLiteral("cOperator"), operatorOf(s)},
        {QStringLiteral("bPerform"), kTrue},
        {QStringLiteral("cCheckMan"), operatorOf(s)},
    });
    const QString digest = QStringLiteral("票据转出");
    QDomDocument body;
    // Chosen so that the lines come back to the head amount: 1000 with interest 30 and expense 10
    // gives 980, and 980 + 30 - 10 is 1000.
    const Money principal = amount - interest + expense;
    // The note's own line carries the note account, so the document's
    // lines name every account its voucher needs.
    AddGeneratedLine(body, {{QStringLiteral("cDigest"), digest},
                  {QStringLiteral("cCode"), noteAccount},
                  {QStringLiteral("iAmount"), amountText(principal)},
                  {QStringLiteral("iAmount_f"), amountText(principal)}});
    // Parts that are zero get no line, so the bill may consist of the note's line alone.
    if (!interest.isZero())
        AddGeneratedLine(body, {{QStringLiteral("cDigest"), digest},
                      {QStringLiteral("cCode"), interestAccount},
                      {QStringLiteral("iAmount"), amountText(interest)},
                      {QStringLiteral("iAmount_f"), amountText(interest)}});
    // The only line given a bd_c, with the same value as the head, as the expense was added to the
    // principal and has to be taken off again.
    if (!expense.isZero())
        AddGeneratedLine(body, {{QStringLiteral("cDigest"), digest},
                      {QStringLiteral("cCode"), expenseAccount},
                      {QStringLiteral("iAmount"), amountText(expense)},
                      {QStringLiteral("iAmount_f"), amountText(expense)},
                      {QStringLiteral("bd_c"), flag(ar)}});
    GeneratedBill bill;
    // The side passed is the session's own, so no switch takes place. On failure CJsd keeps the
    // number it had.
    if (!CreateBillByBO(s, kGeneratedOtherDocument, head, body, bill, errText, s.sysId())) return false;
    request.CJsd->cVouchID = bill.cVouchID;
    return true;
}

bool CreateEndorsePrepay(const Session& s, QString& errText, clsNoteCL& request, int period, Money amount, Money offset)
{
    try {
        const std::shared_ptr<clsDJ> payable = firstPayable(request);
        // What the endorsement exceeds the offset by: 1000 against 700 leaves 300. It is rounded
        // once here, and the same value goes into all four amount attributes.
        const Money rest = (amount - offset).rounded(2);
        const QString style = request.cSSCode.trimmed();
        // The prepayment is an AP bill whatever side the session is on. The period comes from the
        // caller, while the date is taken from the request or the login.
        QList<QPair<QString, QString>> attrs{
            {QStringLiteral("cVouchType"), QStringLiteral("49")},
            {QStringLiteral("cDwCode"), payable->cDwCode},
            {QStringLiteral("dVouchDate"), dateText(operationDate(s, request))},
            {QStringLiteral("iPeriod"), QString::number(period)},
            {QStringLiteral("cDigest"), QStringLiteral("背书冲应付形成预付款")},
            {QStringLiteral("iExchRate"), QStringLiteral("1")},
            {QStringLiteral("cexch_name"), s.localCurrency},
            {QStringLiteral("cFlag"), QStringLiteral("AP")},
            {QStringLiteral("iAmount_f"), amountText(rest)},
            {QStringLiteral("iRAmount_f"), amountText(rest)},
            {QStringLiteral("iAmount"), amountText(rest)},
            {QStringLiteral("iRAmount"), amountText(rest)},
            {QStringLiteral("cCoVouchType"), request.cNote ? request.cNote->cVouchType : QString()},
            {QStringLiteral("cCoVouchID"), request.cNote ? request.cNote->cVouchID : QString()},
            {QStringLiteral("iPayForOther"), QStringLiteral("0")},
            {QStringLiteral("cCode"), settleStyleAccount(*s.db, QStringLiteral("AP"), style, s.localCurrency)},
            {QStringLiteral("cOperator"), operatorOf(s)},
            {QStringLiteral("cSrcFlag"), QStringLiteral("C")},
            {QStringLiteral("cDeptCode"), request.cDeptCode},
            {QStringLiteral("cPerson"), request.cPerson},
            {QStringLiteral("bPrepay"), kTrue},
            {QStringLiteral("bPerform"), kTrue},
            {QStringLiteral("cCheckMan"), operatorOf(s)},
        };
        // Added only when there is a code, since an empty attribute would overwrite the value the
        // blank card brings.
        if (!style.isEmpty()) attrs.append({QStringLiteral("cSSCode"), style});
        GeneratedBill bill;
        if (!CreateBillByBO(s, kGeneratedCloseBill, GeneratedHead(attrs), QDomDocument(), bill, errText, QStringLiteral("AP")))
            return false;
        // From here on the request's first payable carries the number of the new bill instead of
        // its former one.
        payable->cVouchID = bill.cVouchID;
        // Prefers the first line's id and uses the bill's own iID when no line was found.
        request.iCoClosesID = bill.firstLineId != 0 ? bill.firstLineId : bill.iID;
        return true;
    } catch (const Error& e) {
        errText = e.description();
        return false;
    }
}

// Answers "" on success and the reason otherwise, the reverse of the bool functions above. It
// opens no transaction, so a caller that needs the bill and its ledger row to stand or fall
// together has to hold one.
QString CreateReturnBill(const Session& s, const QString& cancelNo, clsNoteCL& request)
{
    const QDate date = operationDate(s, request);
    const int period = s.calendar.periodOf(date);
    // The closing that counts is that of AP. Without sysInfo the session's own closed period is
    // used if it is an AP session, and otherwise 0.
    const int closed = s.sysInfo ? s.sysInfo->LastClosedPeriod(QStringLiteral("AP")) : (s.isAp() ? s.lastClosedPeriod : 0);
    // The closed period itself is refused too: with 5 closed, a date in period 5 fails and one in
    // period 6 passes. Nothing has been written at this point.
    if (closed >= period) return kReturnPeriodClosed;

    const std::shared_ptr<clsDJ> payable = firstPayable(request);
    const QString type = payable->cVouchType;
    const QString amount = amountText(payable->iAmount);
    const QDomDocument head = GeneratedHead({
        {QStringLiteral("cVouchType"), type},
        {QStringLiteral("dVouchDate"), dateText(date)},
        {QStringLiteral("cDwCode"), payable->cDwCode},
        {QStringLiteral("cDigest"), QStringLiteral("票据退回")},
        {QStringLiteral("cexch_name"), s.localCurrency},
        {QStringLiteral("iExchRate"), QStringLiteral("1")},
        {QStringLiteral("bd_c"), kFalse},
        {QStringLiteral("iAmount"), amount},
        {QStringLiteral("iRAmount"), amount},
        {QStringLiteral("iAmount_f"), amount},
        {QStringLiteral("iRAmount_f"), amount},
        {QStringLiteral("cCode"), request.cCode},
        {QStringLiteral("cOperator"), operatorOf(s)},
        {QStringLiteral("bPerform"), kTrue},
        {QStringLiteral("cCheckMan"), operatorOf(s)},
    });
    GeneratedBill bill;
    QString errText;
    if (!CreateBillByBO(s, kGeneratedOtherDocument, head, QDomDocument(), bill, errText, QStringLiteral("AP")))
        return errText.isEmpty() ? QStringLiteral("单据保存失败。") : errText;
    // Both the settlement document and the payable take the new number, so either leads to the
    // return bill.
    request.CJsd->cVouchID = bill.cVouchID;
    payable->cVouchID = bill.cVouchID;

    // The ledger row is written after the save because it needs the bill's number. Its
    // cCoVouchType and cCoVouchID repeat its own type and number, so the row refers to itself.
    clsBill row;
    row.cCancelNo = cancelNo;
    row.iPeriod = period;
    row.cVouchType = row.cCoVouchType = type;
    row.cVouchID = row.cCoVouchID = bill.cVouchID;
    row.dVouchDate = row.cAccountPDate = row.dRegDate = date;
    row.cDigest = QStringLiteral("票据退回") + bill.cVouchID;
    row.cDwCode = payable->cDwCode;
    // An empty account code is passed as an invalid QVariant instead of an empty text.
    row.cCode = request.cCode.isEmpty() ? QVariant() : QVariant(request.cCode);
    row.cExch_Name = s.localCurrency;
    row.iExchRate = 1;
    row.bd_c = false;
    row.iAmount = row.iAmount_f = payable->iAmount;
    row.cFlag = QStringLiteral("AP");
    row.cProcStyle = QStringLiteral("TP");
    row.cSign = QStringLiteral("Z");
    WriteBillDetail(s, row);
    return QString();
}

}  // namespace arap
