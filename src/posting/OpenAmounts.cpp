/*
 * Turns a request to settle or restore amounts into a list of changes for the open-items writer,
 * and answers what is still open on a document. Planning and writing are kept apart: planBillHx
 * picks a handler by document family, the handler appends its changes to the caller's list, and
 * writeChanges hands that list over in one step, so a request that cannot be placed stops before
 * anything is written. The single and the list form of UpdateBillHx both follow this path.
 * LocalOpenAmount only reads, and CopyBill fills one posting side from another, asking GetPayCond
 * for terms the source lacks.
 */
#include "posting/OpenAmounts.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/openitems/OpenItems.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"

#include <QLoggingCategory>
#include <vector>

Q_LOGGING_CATEGORY(lcOpenAmounts, "arap.posting")

namespace arap {

namespace {

Money abs(Money m) { return m < Money() ? -m : m; }

// Through the open-items writer; a lone call is made atomic.
bool writeChanges(const Session& s, const QList<OpenChange>& changes, bool checkLocal, QString& errText)
{
    // An empty list counts as success and opens no transaction: a lone contract settlement, or a
    // receipt line asked for neither direction, ends here.
    if (changes.isEmpty()) return true;
    Transaction t(*s.db);
    const DocAnswer a = applyOpenChanges(s, changes, {checkLocal});
    // A refusal wrote nothing: the caller's transaction goes on.
    t.commit();
    if (!a.ok) errText = a.reason;
    return a.ok;
}

// ---- other documents -------------------------------------------------

bool updateOtherDoc(const Session& s, const BillHxInfo& info, Money a, Money f, int signMode,
                    QList<OpenChange>& out, QString& errText)
{
    // What the writer needs is read here too, so it reads nothing again.
    const DocKind& k = *docKind(info.cVouchType);
    // cLink is type and number run together, so type "R0" with number "0001" is looked up as
    // "R00001". The two leading columns take places 0 and 1, so the stored columns start at place
    // 2; a column added in front moves that offset in openStoredAt as well.
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT h.cFlag, h.bd_c, %1 FROM Ap_Vouch h WHERE h.cLink = ?").arg(openStoredColumns(k)),
        {info.cVouchType + info.cVouchID});
    if (rs.isEmpty()) {
        errText = kBillHxNotFound;
        return false;
    }
    // Judged by the local amount alone: a zero there asks for the whole document even when a
    // foreign amount came with it.
    const bool whole = a.isZero();
    const bool debit = rs.at(0, 1).toBool();
    const bool onAr = rs.at(0, 0).toString() == QLatin1String("AR");
    // The usual direction is bd_c set for an AR document and bd_c clear for any other. In mode 1 a
    // document of the opposite direction has both amounts turned: 50 on an AR document with bd_c
    // clear goes out as -50.
    if (signMode == 1 && debit != onAr) {
        a = -a;
        f = -f;
    }
    OpenChange c;
    c.type = info.cVouchType;
    c.stored = openStoredAt(k, rs, 0, 2);
    c.lineKey = c.stored->lineKey;
    c.amount = a;
    c.amountF = f;
    c.whole = whole;
    out << c;
    return true;
}

// ---- receipt and payment lines ---------------------------------------

bool updateReceiptLine(const BillHxInfo& info, Money a, Money f, int signMode, QList<OpenChange>& out)
{
    if (!info.bHx) {
        if (info.cInvCode != QLatin1String("UnHx")) return true;
        // Any non-zero mode drops the sign, so -30 and 30 both restore 30. In mode 0 the sign
        // counts, and a restore of -30 lowers the line by 30.
        if (signMode != 0) {
            a = abs(a);
            f = abs(f);
        }
    } else {
        // This minus and the one in c.amount cancel out: settling 30 goes out as 30, restoring 30
        // as -30. A positive change lowers the open amount.
        a = -a;
        f = -f;
    }
    OpenChange c;
    c.type = info.cVouchType;
    c.lineKey = info.iInvID;
    c.amount = -a;
    c.amountF = -f;
    out << c;
    return true;
}

// ---- invoices ---------------------------------------------------------

struct InvoiceLine {
    OpenStored stored;  // as read, for the writer
    Money total, totalF;
    Money settled, settledF;  // as stored
    // These start equal to the stored amounts and hold the plan; the difference between the two is
    // what goes to the writer.
    Money newSettled, newSettledF;
};

// The settled amounts of an invoice's lines; table and column names come
// from the table of kinds only.
bool updateInvoice(const Session& s, const DocKind& t, const BillHxInfo& info, Money a, Money f, int signMode,
                   double rate, QList<OpenChange>& out, QString& errText)
{
    // The lines with what the writer needs, so it reads nothing again.
    QString sql = QStringLiteral("SELECT h.%1, h.%2, %3 FROM %4 h INNER JOIN %5 l ON h.%6 = l.%6 WHERE h.%7 = ? AND h.%8 = ?")
                      .arg(t.redColumn, t.currencyColumn, openStoredColumns(t), t.headTableName(), t.lineTableName(),
                           t.headKey, t.typeColumn, t.numberColumn);
    SqlParams params{info.cVouchType, info.cVouchID};
    // Either mark narrows the request to one line, and iInvID must then hold that line's key. With
    // neither, the amount is spread over the whole invoice.
    const bool oneLine = info.bOneLine || !info.cInvCode.isEmpty();
    if (oneLine) {
        sql += QStringLiteral(" AND l.%1 = ?").arg(t.lineKey);
        params.push_back(info.iInvID);
    }
    // The order decides which lines are settled first and which one takes a rounding rest, so it
    // must be the same on every call.
    sql += QStringLiteral(" ORDER BY l.%1").arg(t.lineKey);
    const RecordSet rs = s.db->query(sql, params);
    if (rs.isEmpty()) {
        errText = kBillHxNotFound;
        return false;
    }
    const bool red = rs.at(0, 0).toBool();
    const QString currency = rs.at(0, 1).toString();
    std::vector<InvoiceLine> lines;
    lines.reserve(size_t(rs.recordCount()));
    for (int r = 0; r < rs.recordCount(); ++r) {
        InvoiceLine line;
        line.stored = openStoredAt(t, rs, r, 2);
        line.total = line.stored.amount;
        line.totalF = line.stored.amountF;
        // For an invoice line the stored open column is taken as what is settled so far, not as
        // what is left.
        line.settled = line.newSettled = line.stored.open;
        line.settledF = line.newSettledF = line.stored.openF;
        lines.push_back(line);
    }

    const bool whole = a.isZero();
    // The settled amount of a red invoice runs below zero, so a settlement of 40 becomes -40 here
    // and a restore of -40 becomes 40.
    if (signMode != 1 && red) {
        a = -a;
        f = -f;
    }
    const bool multiply = rate != 0 && multipliesRate(*s.db, currency);
    // Call this only with a rate other than 0, as each use below does; with 0 it would divide by
    // zero. At rate 7, 10.00 foreign gives 70.00 for a currency that multiplies and 1.43 for one
    // that divides.
    const auto localOf = [&](Money foreign) {
        return multiply ? foreign.multipliedBy(rate, 2) : foreign.dividedBy(rate, 2);
    };

    if (oneLine) {
        InvoiceLine& line = lines.front();
        // In full means up to the line's own total, whatever is settled already. A part is simply
        // added, with no limit tested at this point.
        if (whole) {
            line.newSettled = line.total.rounded(2);
            line.newSettledF = line.totalF.rounded(2);
        } else {
            line.newSettled = (line.settled + a).rounded(2);
            line.newSettledF = (line.settledF + f).rounded(2);
        }
    } else {
        // The invoice's direction: lines of the other sign are settled (or,
        // on a restore, re-opened) in full first, then the rest is spread
        // over the lines of the direction in line order.
        const Money zero;
        const bool dirUp = !red;
        // The foreign amount tells the direction; the local one stands in only when the foreign
        // amount is zero, as in a change of the local side alone.
        const Money lead = !f.isZero() ? f : a;
        const bool restoring = !whole && (dirUp ? lead < zero : lead > zero);
        const auto against = [&](const InvoiceLine& x) { return dirUp ? x.totalF < zero : x.totalF > zero; };

        // Lines of the other sign enlarge what the rest can take. With lines of 100, -20 and 50,
        // nothing settled and a request of 60, the -20 line is settled first and the rest grows to
        // 80, which the 100 line then takes: 80 - 20 = 60. A restore of -60 reverses this: the -20
        // line goes back to 0, the rest becomes -80, and the 100 line gives back its 80.
        for (InvoiceLine& line : lines) {
            if (!against(line)) continue;
            const Money targetF = restoring ? zero : line.totalF.rounded(2);
            // A line whose foreign part is already at the target is passed over, so its local part
            // stays as stored.
            if (line.settledF == targetF) continue;
            line.newSettledF = targetF;
            line.newSettled = restoring ? zero : rate != 0 ? localOf(line.totalF) : line.total.rounded(2);
            f = (f - (line.newSettledF - line.settledF)).rounded(2);
            a = (a - (line.newSettled - line.settled)).rounded(2);
        }
        for (InvoiceLine& line : lines) {
            if (against(line)) continue;
            if (whole) {
                line.newSettledF = line.totalF.rounded(2);
                line.newSettled = rate != 0 ? localOf(line.newSettledF) : line.total.rounded(2);
                continue;
            }
            // On a settlement the local amounts decide whether a line still has room; on a
            // restore, anything settled in either currency makes it eligible.
            const bool takes = restoring ? !line.settled.isZero() || !line.settledF.isZero() : line.total != line.settled;
            if (takes) {
                const Money room = restoring ? -line.settledF : line.totalF - line.settledF;
                Money part = restoring ? -line.settled : line.total - line.settled;
                Money partF = room;
                // Compared by size because room and rest are both negative on a restore. A line
                // with more room than the rest takes all of it, local amount included; otherwise
                // the line is used up and the loop goes on.
                if (abs(room) > abs(f)) {
                    part = a;
                    partF = f;
                }
                if (rate != 0) part = localOf(partF);
                a = (a - part).rounded(2);
                f = (f - partF).rounded(2);
                line.newSettled = (line.settled + part).rounded(2);
                line.newSettledF = (line.settledF + partF).rounded(2);
            }
            // Local parts rounded line by line may not add up to the request. Two lines of 1.00
            // foreign at a multiplying rate of 0.333 get 0.33 each; if 0.67 local was asked for,
            // 0.01 is left when the foreign rest reaches 0, and the first line ends at 0.34.
            if (f.isZero()) {
                // A local rest the rounding left goes onto the first line.
                if (!a.isZero()) {
                    lines.front().newSettled = (lines.front().newSettled + a).rounded(2);
                    a = Money();
                }
                break;
            }
        }
        // The lines ran out before the amount did: 130 against an unsettled invoice of 100 leaves
        // 30. A request in full is exempt, as its a and f are no real rest. Nothing has been added
        // to out yet, so the refusal leaves the list as it was.
        if (!whole && (!f.isZero() || !a.isZero())) {
            errText = kBillHxShort;
            return false;
        }
    }

    // The writer checks every line and writes those that changed.
    for (const InvoiceLine& line : lines) {
        if (line.newSettled == line.settled && line.newSettledF == line.settledF) continue;
        OpenChange c;
        c.type = info.cVouchType;
        c.lineKey = line.stored.lineKey;
        c.stored = line.stored;
        // The change is how far the settled amount moves, not its new value: from 30 to 80 goes
        // out as 50.
        c.amount = line.newSettled - line.settled;
        c.amountF = line.newSettledF - line.settledF;
        out << c;
    }
    return true;
}

// The changes of one request, appended to out; false with the reason
// when it cannot be placed.
bool planBillHx(const Session& s, const BillHxInfo& info, int signMode, double rate, QList<OpenChange>& out,
                QString& errText)
{
    // Rounding comes before the handlers compare with zero, so they work on whole cents and their
    // running rests can reach exactly 0.
    const Money a = info.iAmount.rounded(2);
    const Money f = info.iAmount_f.rounded(2);
    const DocKind* kind = docKind(info.cVouchType);
    // An unknown type is refused with errText untouched. The handlers rely on this test, since
    // updateOtherDoc uses its kind without another check.
    if (!kind) return false;
    const qsizetype first = out.size();
    bool ok = false;
    switch (kind->family) {
    case DocFamily::OtherDocument: ok = updateOtherDoc(s, info, a, f, signMode, out, errText); break;
    case DocFamily::ReceiptPayment: ok = updateReceiptLine(info, a, f, signMode, out); break;
    case DocFamily::ContractSettlement: return true;  // contract balances live with the contract service
    case DocFamily::SalesInvoice:
    case DocFamily::PurchaseInvoice:
    case DocFamily::OutsourcingInvoice: ok = updateInvoice(s, *kind, info, a, f, signMode, rate, out, errText); break;
    case DocFamily::Note: break;
    }
    // Starts at first because out may already hold changes of earlier requests, which keep their
    // own slack.
    for (qsizetype i = first; ok && i < out.size(); ++i) out[i].localSlack = info.localSlack;
    return ok;
}

bool updateBillHx(const Session& s, const BillHxInfo& info, int signMode, double rate, QString& errText)
{
    QList<OpenChange> changes;
    if (!planBillHx(s, info, signMode, rate, changes, errText)) return false;
    // With a rate the local parts are derived from the foreign ones, so the local limit is
    // switched off.
    return writeChanges(s, changes, rate == 0, errText);
}

}  // namespace

DocAnswer updateOpenAmounts(const Session& s, BillHxInfo& info, int signMode, double rate)
{
    QString errText;
    const bool ok = updateBillHx(s, info, signMode, rate, errText);
    if (!ok) qCInfo(lcOpenAmounts).noquote() << "open amounts of" << info.cVouchType << info.cVouchID << "refused:" << errText;
    return ok ? DocAnswer::done() : DocAnswer::refused(errText);
}

bool UpdateBillHx(const Session& s, BillHxInfo& info, int signMode, double rate, QString& errText)
{
    const DocAnswer a = updateOpenAmounts(s, info, signMode, rate);
    errText = a.reason;
    return a.ok;
}

bool UpdateBillHx(const Session& s, const QList<BillHxRequest>& requests, QString& errText)
{
    // Nothing is written until every request is placed, so each one is planned from the amounts
    // stored before the call, not from the result of the requests ahead of it.
    QList<OpenChange> changes;
    bool checkLocal = true;
    for (const BillHxRequest& r : requests) {
        if (!planBillHx(s, r.info, r.signMode, r.rate, changes, errText)) {
            qCInfo(lcOpenAmounts).noquote() << "open amounts of" << r.info.cVouchType << r.info.cVouchID
                                            << "refused:" << errText;
            return false;
        }
        // The writer takes one setting for the whole list: a single request with a rate lifts the
        // local check for the others too.
        if (r.rate != 0 || !r.checkLocal) checkLocal = false;
    }
    // A successful plan and a successful write both leave errText alone, so a text the caller
    // passed in would otherwise survive.
    errText.clear();
    return writeChanges(s, changes, checkLocal, errText);
}

std::optional<Money> LocalOpenAmount(const Session& s, const QString& type, const QString& number, qint64 lineId)
{
    const DocKind* k = docKind(type);
    if (!k) return std::nullopt;
    switch (k->family) {
    case DocFamily::OtherDocument: {
        const RecordSet rs = s.db->query(QStringLiteral("SELECT %1 FROM Ap_Vouch h WHERE h.cLink = ?").arg(openStoredColumns(*k)),
                                         {type + number});
        if (rs.isEmpty()) return std::nullopt;
        return abs(openStoredAt(*k, rs, 0, 0).open);
    }
    case DocFamily::ReceiptPayment: {
        // A receipt or payment is answered by line only; without a line key there is no amount to
        // give.
        if (lineId == 0) return std::nullopt;
        const RecordSet rs = s.db->query(QStringLiteral("SELECT iRAmt FROM Ap_CloseBills WHERE ID = ?"), {lineId});
        if (rs.isEmpty()) return std::nullopt;
        return abs(rs.at(0, 0).toMoney());
    }
    case DocFamily::SalesInvoice:
    case DocFamily::PurchaseInvoice:
    case DocFamily::OutsourcingInvoice: {
        QString sql = QStringLiteral("SELECT %1 FROM %2 h INNER JOIN %3 l ON h.%4 = l.%4 WHERE h.%5 = ? AND h.%6 = ?")
                          .arg(openStoredColumns(*k), k->headTableName(), k->lineTableName(), k->headKey, k->typeColumn,
                               k->numberColumn);
        SqlParams params{type, number};
        if (lineId != 0) {
            sql += QStringLiteral(" AND l.%1 = ?").arg(k->lineKey);
            params.push_back(lineId);
        }
        const RecordSet rs = s.db->query(sql, params);
        if (rs.isEmpty()) return std::nullopt;
        Money open;
        for (int r = 0; r < rs.recordCount(); ++r) {
            const OpenStored line = openStoredAt(*k, rs, r, 0);
            // Invoice lines may keep what is settled: the open amount is the rest.
            open += k->open.settledStored ? line.amount - line.open : line.open;
        }
        // The sign is dropped after the sum, so lines of opposite sign offset each other: 70 and
        // -20 open give 50, not 90.
        return abs(open);
    }
    case DocFamily::ContractSettlement:
    case DocFamily::Note: break;
    }
    return std::nullopt;
}

void CopyBill(const Session& s, const clsBill& src, clsBill& dst)
{
    dst.bCashSale = src.bCashSale;
    dst.bd_c = src.bd_c;
    dst.bPrePay = src.bPrePay;
    dst.cCancelNo = src.cCancelNo;
    dst.cCoVouchType = src.cCoVouchType.isEmpty() ? src.cVouchType : src.cCoVouchType;
    dst.cCoVouchID = src.cCoVouchID.isEmpty() ? src.cVouchID : src.cCoVouchID;
    dst.iClosesID = src.iClosesID;
    dst.iCoClosesID = src.iCoClosesID;
    for (int i = 0; i < 16; ++i) dst.cDefine[i] = src.cDefine[i];
    dst.cDeptCode = src.cDeptCode;
    dst.cDigest = src.cDigest;
    dst.cDwCode = src.cDwCode;
    dst.cExch_Name = src.cExch_Name;
    dst.cFlag = src.cFlag;
    dst.cOrderNo = src.cOrderNo;
    dst.cPayCode = src.cPayCode;
    // Must come after the counter document has been filled in above, because the lookup uses the
    // target's values. This step may query the database, so a copy is not always free.
    if (dst.cPayCode.isEmpty() && !isFamily(dst.cCoVouchType, DocFamily::ReceiptPayment))
        dst.cPayCode = GetPayCond(s, dst.cCoVouchType, dst.cCoVouchID);
    dst.cPerson = src.cPerson;
    dst.cProcStyle = src.cProcStyle;
    dst.cSSCode = src.cSSCode;
    dst.cVouchID = src.cVouchID;
    dst.cVouchType = src.cVouchType;
    dst.dRegDate = src.dRegDate;
    dst.dVouchDate = src.dVouchDate;
    dst.cAccountPDate = src.cAccountPDate;
    dst.iAmount = src.iAmount;
    dst.iAmount_f = src.iAmount_f;
    dst.iAmount_s = src.iAmount_s;
    dst.iExchRate = src.iExchRate;
    dst.iFlag = src.iFlag;
    dst.InvList = src.InvList;
    dst.iPeriod = src.iPeriod;
    dst.cSign = src.cSign;
    dst.cCode = src.cCode;
    dst.cItem_Class = src.cItem_Class;
    dst.cItemCode = src.cItemCode;
    dst.cItemName = src.cItemName;
    dst.cContractType = src.cContractType;
    dst.cContractID = src.cContractID;
    dst.iLocalRest = src.iLocalRest;
}

QString GetPayCond(const Session& s, const QString& type, const QString& number)
{
    // Invoices (outsourcing ones aside) and other documents carry terms.
    const DocKind* kind = docKind(type);
    // Table and column names are put into the SQL text from the table of kinds, so a kind without
    // a terms column has to leave before the statement is built.
    if (!kind || kind->payCodeColumn.isEmpty() || kind->family == DocFamily::OutsourcingInvoice) return QString();
    const QVariant v = s.db->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                        .arg(kind->payCodeColumn, kind->headTableName(), kind->numberColumn,
                                             kind->typeColumn),
                                    {number, type});
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

}  // namespace arap
