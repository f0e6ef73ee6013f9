/*
 * Posts a transfer between documents: it turns the picked documents into ledger rows, lowers their
 * open amounts and reports contract lines to the contract component. JZ_ZZ drives the run under
 * the system lock and inside one transaction, and a Transfer object carries the request, the
 * number and the write list from step to step. The list has to be built before it is saved and
 * before the contract lines are read from it. When the two sides of a "9I" or "9J" differ, a
 * further bill is created for the difference. A step that fails throws Refusal or returns false,
 * and neither way reaches the commit.
 */
#include "posting/TransferPosting.h"

#include "platform/contract/CBusJSD.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/session/Session.h"
#include "posting/GeneratedBills.h"
#include "posting/LoadBill.h"
#include "posting/OpenAmounts.h"
#include "posting/PostMarks.h"
#include "posting/SystemLock.h"

#include <QDomDocument>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLoad)

namespace arap {

namespace {

Money absOf(Money m) { return m < Money() ? -m : m; }
QString flag(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
QString amountText(Money m) { return m.toString(2); }

// What sets one processing code apart: kind and side go to GetCancelNo to draw the number, and
// digest is the text for bills that bring none of their own.
struct TransferCode {
    const char* code;
    const char* kind;
    const char* side;  // the side the number is drawn under; "": the system id
    const char* digest;
};

const TransferCode kCodes[] = {
    {"9I", "YCF", "AP", "应收冲应付"},
    {"9J", "FCY", "AR", "应付冲应收"},
    {"9K", "YCY", "", "预收冲应收"},
    {"9L", "FCF", "", "预付冲应付"},
};

// Gives nullptr for an unknown code, which JZ_ZZ turns into an empty answer before it takes the
// lock.
const TransferCode* transferCode(const QString& code)
{
    for (const TransferCode& c : kCodes)
        if (code == QLatin1String(c.code)) return &c;
    return nullptr;
}

// A failure that ends the posting with its text.
struct Refusal {
    QString text;
};

// One run of a transfer. It keeps references to the session, the code entry and the request, so
// these must outlive it. The period comes from the request's date, and the same number and period
// go onto the rows of a generated bill.
class Transfer {
public:
    Transfer(const Session& s, const TransferCode& code, clsZZ& r, QString number)
        : m_s(s), m_code(code), m_r(r), m_number(std::move(number)),
          m_period(s.calendar.periodOf(r.dDate)), m_procStyle(QString::fromLatin1(code.code))
    {
    }

    void buildWriteList();
    // Creates a bill and its ledger rows when the two sides of a pair do not match in local money.
    void settleDifference();
    // Lowers the open amounts; false when one could not be lowered.
    bool lowerOpenAmounts(QString& errText);
    void postContractLines();
    // The pair codes set CDJlist1 against CDJlist2; the other codes set CJSDList against CDJlist1.
    bool pair() const { return m_procStyle == QLatin1String("9I") || m_procStyle == QLatin1String("9J"); }

    // Filled by buildWriteList, then read by the saving of the ledger rows and by
    // postContractLines.
    clsBillList list;

private:
    bool isAp() const { return m_s.isAp(); }
    std::shared_ptr<clsBill> load(const clsDJ& pick);
    void add(const std::shared_ptr<clsBill>& side);
    void adjustLines(clsBill& side, const clsDJ& pick);
    void defaultDigest(clsBill& side) const
    {
        if (side.cDigest.isEmpty()) side.cDigest = QString::fromUtf8(m_code.digest);
    }

    const Session& m_s;
    const TransferCode& m_code;
    clsZZ& m_r;
    QString m_number;
    int m_period;
    QString m_procStyle;
};

// Turns a failed load into a Refusal, so one document that cannot be read ends the whole posting.
std::shared_ptr<clsBill> Transfer::load(const clsDJ& pick)
{
    auto side = std::make_shared<clsBill>();
    QString message;
    if (!LoadBill(m_s, m_number, pick, *side, m_r.iExchRate, QString(), message)) throw Refusal{message};
    return side;
}

// The list gets a copy made by CopyBill, not the loaded bill itself.
void Transfer::add(const std::shared_ptr<clsBill>& side)
{
    auto copy = std::make_shared<clsBill>();
    CopyBill(m_s, *side, *copy);
    list.Add(copy);
}

// Makes the lines of a bill agree with the amount picked for it. The line list counts from 1, and
// a bill without lines is left as it is.
void Transfer::adjustLines(clsBill& side, const clsDJ& pick)
{
    const long lines = side.InvList->count();
    if (lines == 0) return;
    const std::shared_ptr<clsBillInv> first = side.InvList->item(1);
    // A pick that names a line code carries the amounts of that line, so they replace those of the
    // first line and no rest is spread.
    if (!pick.cInvCode.isEmpty()) {
        first->iAmount = pick.iAmount;
        first->iAmount_f = pick.iAmount_f;
        return;
    }
    // The rest from rounding goes onto the first line. Three lines of 33.33 against a pick of
    // 100.00 add up to 99.99, so the first becomes 33.34. The foreign amounts are not touched
    // here.
    Money sum;
    for (long i = 1; i <= lines; ++i) sum += side.InvList->item(i)->iAmount.rounded(2);
    const Money rest = pick.iAmount - sum;
    if (!rest.isZero()) first->iAmount = (first->iAmount + rest).rounded(2);
}

void Transfer::buildWriteList()
{
    const bool ar = m_s.sysId() == QLatin1String("AR");
    // Runs after the load because it overwrites fields of the loaded bill with those of the
    // request. The digest is the exception: it is set when the bill has none.
    const auto common = [&](clsBill& side, const clsDJ& pick) {
        side.iPeriod = m_period;
        side.dRegDate = m_r.dDate;
        side.cDwCode = pick.cDwCode;
        defaultDigest(side);
        side.cProcStyle = m_procStyle;
        side.iExchRate = m_r.iExchRate;
    };
    // Both lists are written with the same bd_c here, so the opposite signs do the offsetting:
    // 500.00 moved gives -500.00 on the CJSDList document and +500.00 on the CDJlist1 document.
    if (!pair()) {
        for (long i = 1; i <= m_r.CJSDList->count(); ++i) {
            const clsDJ& pick = *m_r.CJSDList->item(i);
            const auto side = load(pick);
            common(*side, pick);
            side->iAmount = -pick.iAmount;
            side->iAmount_f = -pick.iAmount_f;
            side->bd_c = isAp();
            side->bPrePay = true;
            // Both links point at the picked line of the money document, so this row stays tied to
            // it.
            side->iClosesID = side->iCoClosesID = pick.iInvID;
            add(side);
        }
        for (long i = 1; i <= m_r.CDJlist1->count(); ++i) {
            const clsDJ& pick = *m_r.CDJlist1->item(i);
            const auto side = load(pick);
            common(*side, pick);
            side->bd_c = isAp();
            side->iAmount = pick.iAmount;
            side->iAmount_f = pick.iAmount_f;
            adjustLines(*side, pick);
            add(side);
        }
        return;
    }
    const auto each = [&](const clsDJList& picks, bool debit) {
        for (long i = 1; i <= picks.count(); ++i) {
            const clsDJ& pick = *picks.item(i);
            // A pick of zero writes no row, and lowerOpenAmounts passes over the same picks.
            if (pick.iAmount.isZero()) continue;
            const auto side = load(pick);
            common(*side, pick);
            side->bd_c = debit;
            if (m_r.bPre) side->iClosesID = pick.iInvID;
            side->iAmount = pick.iAmount;
            side->iAmount_f = pick.iAmount_f;
            adjustLines(*side, pick);
            add(side);
        }
    };
    // The two lists get opposite values of bd_c in each combination. On receivables without bPre
    // the first list gets false and the second true; bPre swaps them, and so does running on
    // payables.
    each(*m_r.CDJlist1, ar != !m_r.bPre);
    each(*m_r.CDJlist2, ar != m_r.bPre);
}

void Transfer::settleDifference()
{
    const bool sysAr = m_s.sysId() == QLatin1String("AR");
    // CDJlist1 belongs to the session's own side, so which list holds the receivables depends on
    // the system. From here on a and af are receivable totals, p and pf payable totals, whichever
    // side posts.
    const clsDJList& receivables = sysAr ? *m_r.CDJlist1 : *m_r.CDJlist2;
    const clsDJList& payables = sysAr ? *m_r.CDJlist2 : *m_r.CDJlist1;
    Money a, af, p, pf;
    for (long i = 1; i <= receivables.count(); ++i) {
        a += receivables.item(i)->iAmount;
        af += receivables.item(i)->iAmount_f;
    }
    for (long i = 1; i <= payables.count(); ++i) {
        p += payables.item(i)->iAmount;
        pf += payables.item(i)->iAmount_f;
    }
    // Local totals alone decide, compared without their signs; equal ones need no bill.
    if (absOf(a) == absOf(p)) return;
    // The bill goes to the smaller side. Receivables of 800.00 against payables of 1000.00 give a
    // receivable bill of 200.00.
    const bool arBill = absOf(a) < absOf(p);
    const QString billSide = arBill ? QStringLiteral("AR") : QStringLiteral("AP");
    // cCustCode names the partner on the session's own side, so on payables it holds the vendor
    // and the two codes change places.
    const QString customer = sysAr ? m_r.cCustCode : m_r.cVendCode;
    const QString vendor = sysAr ? m_r.cVendCode : m_r.cCustCode;
    const QString partner = arBill ? customer : vendor;
    // The bill carries the difference without a sign; the ledger rows further down keep the signed
    // one.
    const Money amount = (arBill ? absOf(p - a) : absOf(a - p)).rounded(2);
    const Money amountF = (arBill ? absOf(pf - af) : absOf(af - pf)).rounded(2);
    const bool pre = m_r.bPre;

    QString type;
    // The type follows the signed totals. With 800.00 against 1000.00 a is below p and the bill is
    // a "48"; with -800.00 against -1000.00 a is above p and it becomes a "49".
    if (arBill) type = pre ? QStringLiteral("R0") : (a < p ? QStringLiteral("48") : QStringLiteral("49"));
    else type = pre ? QStringLiteral("P0") : (p < a ? QStringLiteral("49") : QStringLiteral("48"));
    QString digest;
    if (sysAr) {
        if (arBill) digest = pre ? QStringLiteral("预收冲预付形成应收款") : QStringLiteral("应收冲应付形成预收款");
        else digest = pre ? QStringLiteral("预收冲预付形成应付款") : QStringLiteral("应收冲应付形成预付款");
    } else {
        if (arBill) digest = pre ? QStringLiteral("预付冲预收形成应收款") : QStringLiteral("应付冲应收形成预收款");
        else digest = pre ? QStringLiteral("预付冲预收形成应付款") : QStringLiteral("应付冲应收形成预付款");
    }
    const QString operatorName = m_s.operatorName.isEmpty() ? m_s.operatorId : m_s.operatorName;
    // Takes the lowest code with bSSEnd = 1. Bills made with bPre carry no settlement style, and
    // an empty result leaves the attribute out below.
    const QString settleStyle =
        pre ? QString() : m_s.db->scalar(QStringLiteral("SELECT MIN(cSSCode) FROM SettleStyle WHERE bSSEnd = 1")).toString();

    QDomDocument head;
    QDomElement h = head.createElement(QStringLiteral("row"));
    head.appendChild(h);
    h.setAttribute(QStringLiteral("cVouchType"), type);
    h.setAttribute(QStringLiteral("cDigest"), digest);
    if (pre) {
        h.setAttribute(QStringLiteral("bd_c"), flag(a < p));
        h.setAttribute(QStringLiteral("cCoVouchType"), m_procStyle);
    } else {
        h.setAttribute(QStringLiteral("cSrcFlag"), QStringLiteral("A"));
        h.setAttribute(QStringLiteral("bPrepay"), flag(true));
        h.setAttribute(QStringLiteral("iPeriod"), QString::number(m_period));
        if (!settleStyle.isEmpty()) h.setAttribute(QStringLiteral("cSSCode"), settleStyle);
    }
    h.setAttribute(QStringLiteral("cDwCode"), partner);
    h.setAttribute(QStringLiteral("dVouchDate"), dateText(m_r.dDate));
    if (!arBill) h.setAttribute(QStringLiteral("cAccountPDate"), dateText(m_r.dDate));
    // Fifteen significant digits keep the rate from being cut to the six digits that are the
    // default for number texts.
    h.setAttribute(QStringLiteral("iExchRate"), QString::number(m_r.iExchRate, 'g', 15));
    h.setAttribute(QStringLiteral("cexch_name"), m_r.cExch_Name);
    h.setAttribute(QStringLiteral("cFlag"), billSide);
    h.setAttribute(QStringLiteral("iAmount_f"), amountText(amountF));
    h.setAttribute(QStringLiteral("iRAmount_f"), amountText(amountF));
    h.setAttribute(QStringLiteral("iAmount"), amountText(amount));
    h.setAttribute(QStringLiteral("iRAmount"), amountText(amount));
    h.setAttribute(QStringLiteral("cDeptCode"), m_r.cDeptCode);
    h.setAttribute(QStringLiteral("cPerson"), m_r.cPerson);
    h.setAttribute(QStringLiteral("cOperator"), operatorName);
    h.setAttribute(QStringLiteral("cCheckMan"), operatorName);
    h.setAttribute(QStringLiteral("bPerform"), flag(true));

    QDomDocument body;
    // Just the receipt or payment gets a line; with bPre the body is passed on as an empty
    // document.
    if (!pre)
        AddGeneratedLine(body, {{QStringLiteral("iType"), QStringLiteral("1")},
                                {QStringLiteral("bPrepay"), QStringLiteral("1")},
                                {QStringLiteral("cCusVen"), partner},
                                {QStringLiteral("iAmt_f"), amountText(amountF)},
                                {QStringLiteral("iRAmt_f"), amountText(amountF)},
                                {QStringLiteral("iAmt"), amountText(amount)},
                                {QStringLiteral("iRAmt"), amountText(amount)},
                                {QStringLiteral("cDepCode"), m_r.cDeptCode},
                                {QStringLiteral("cPersonCode"), m_r.cPerson}});
    GeneratedBill bill;
    QString errText;
    // The side is passed explicitly because the bill may belong to the system opposite to the
    // session's. A failure throws, since the ledger rows saved earlier must not stay without it.
    if (!CreateBillByBO(m_s, pre ? kGeneratedOtherDocument : kGeneratedCloseBill, head, body, bill, errText, billSide))
        throw Refusal{errText};

    // Built after the bill because the rows need its number and the id of its first line.
    ClsDetailList rows;
    // The row is put into the list before its amounts are known; callers fill them in through the
    // returned pointer, which has to happen before WriteDetails.
    const auto row = [&](int iFlag) {
        auto d = std::make_shared<ClsDetail>();
        d->cFlag = billSide;
        d->cDwCode = partner;
        d->cVouchType = type;
        d->cVouchID = bill.cVouchID;
        d->cProcStyle = m_procStyle;
        d->cCancelNo = m_number;
        d->cDigest = digest;
        d->dRegDate = d->dVouchDate = d->cAccountPDate = m_r.dDate;
        d->cExch_Name = m_r.cExch_Name;
        d->iExchRate = m_r.iExchRate;
        d->cDeptCode = m_r.cDeptCode;
        d->cPerson = m_r.cPerson;
        d->iPeriod = m_period;
        d->iClosesID = pre ? 0 : bill.firstLineId;
        d->iFlag = iFlag;
        rows.Add(d);
        return d;
    };
    if (pre) {
        // One row is enough with bPre: debit on receivables, credit on payables. cSign comes from
        // the foreign difference, "Z" when it is above zero and "F" otherwise.
        const auto d = row(1);
        if (arBill) {
            d->iDAmount = p - a;
            d->iDAmount_f = pf - af;
            d->cSign = af < pf ? QStringLiteral("Z") : QStringLiteral("F");
        } else {
            d->iCAmount = a - p;
            d->iCAmount_f = af - pf;
            d->cSign = pf < af ? QStringLiteral("Z") : QStringLiteral("F");
        }
    } else if (arBill) {
        // The same difference is written twice, on opposite sides. For 200.00 the row with iFlag 1
        // has it as credit and the row with iFlag 6 as debit, so the two cancel out; the iFlag
        // keeps them apart for whoever sums the ledger.
        const auto first = row(1);
        first->iCAmount = p - a;
        first->iCAmount_f = pf - af;
        first->bPrePay = true;
        first->cSSCode = settleStyle;
        const auto second = row(6);
        second->iDAmount = p - a;
        second->iDAmount_f = pf - af;
    } else {
        // The mirror image for payables: here the row with iFlag 1 is the debit.
        const auto first = row(1);
        first->iDAmount = a - p;
        first->iDAmount_f = af - pf;
        first->bPrePay = true;
        const auto second = row(6);
        second->iCAmount = a - p;
        second->iCAmount_f = af - pf;
    }
    WriteDetails(m_s, rows);
}

// Goes through the picks of the request, not the write list, and stops at the first that
// UpdateBillHx turns down. Documents lowered before that stay changed until JZ_ZZ rolls back.
bool Transfer::lowerOpenAmounts(QString& errText)
{
    // Adds the document's identity and slack to an info whose amounts the caller has already set,
    // and lets UpdateBillHx fill errText.
    const auto lower = [&](const clsDJ& pick, BillHxInfo& info, int signMode, double rate) {
        info.cVouchType = pick.cVouchType;
        info.cVouchID = pick.cVouchID;
        info.cFlag = pick.cFlag;
        info.localSlack = pick.iLocalRest;
        return UpdateBillHx(m_s, info, signMode, rate, errText);
    };
    // Documents of type "60" have their amounts reported by postContractLines and are passed over
    // here.
    const auto skip = [](const clsDJ& pick) { return pick.cVouchType == QLatin1String("60"); };
    if (pair()) {
        for (const clsDJList* picks : {m_r.CDJlist1.get(), m_r.CDJlist2.get()})
            for (long i = 1; i <= picks->count(); ++i) {
                const clsDJ& pick = *picks->item(i);
                // A pick of nothing posted no row; 0 would lower the whole open amount.
                if (skip(pick) || pick.iAmount.isZero()) continue;
                BillHxInfo info;
                info.cInvCode = pick.cInvCode;
                info.iInvID = pick.iInvID;
                // A "48" on payables and a "49" on receivables run against the usual direction of
                // their side, so a pick of 100.00 is handed on as -100.00.
                const bool reverse = (pick.cVouchType == QLatin1String("48") && pick.cFlag == QLatin1String("AP"))
                                     || (pick.cVouchType == QLatin1String("49") && pick.cFlag == QLatin1String("AR"));
                info.iAmount = reverse ? -pick.iAmount : pick.iAmount;
                info.iAmount_f = reverse ? -pick.iAmount_f : pick.iAmount_f;
                info.bPrePay = info.bHx = true;
                if (!lower(pick, info, 1, m_r.iExchRate)) return false;
            }
        return true;
    }
    for (long i = 1; i <= m_r.CJSDList->count(); ++i) {
        const clsDJ& pick = *m_r.CJSDList->item(i);
        if (skip(pick)) continue;
        BillHxInfo info;
        // Signs are dropped in this list, and sign mode 0 goes with that; the documents below keep
        // their signs and use mode 1.
        info.iAmount = absOf(pick.iAmount);
        info.iAmount_f = absOf(pick.iAmount_f);
        info.iInvID = pick.iInvID;
        info.cDwCode = pick.cDwCode;
        info.bPrePay = info.bHx = true;
        if (!lower(pick, info, 0, 0)) return false;
    }
    for (long i = 1; i <= m_r.CDJlist1->count(); ++i) {
        const clsDJ& pick = *m_r.CDJlist1->item(i);
        if (skip(pick)) continue;
        BillHxInfo info;
        info.cInvCode = pick.cInvCode;
        // The line id is passed on together with a line code. Without a code the info names the
        // whole document.
        if (!pick.cInvCode.isEmpty()) info.iInvID = pick.iInvID;
        info.iAmount = pick.iAmount;
        info.iAmount_f = pick.iAmount_f;
        // A pick of a whole document passes the request's rate, a pick of one line passes 0.
        if (!lower(pick, info, 1, pick.cInvCode.isEmpty() ? m_r.iExchRate : 0)) return false;
    }
    return true;
}

// Without contract lines the component is not even set up. A refusal from it throws before the
// commit, so the posting does not go through without the contract side.
void Transfer::postContractLines()
{
    const QString xml = ContractMovesXml(list, m_r.dDate);
    if (xml.isEmpty()) return;
    CBusJSD component;
    component.ConfigA(m_s);
    QString errText;
    if (!component.SetBalanceDetails(xml, true, errText)) throw Refusal{errText};
}

}  // namespace

// Writes one row element for each line of the bills that stand for a contract, with amounts and
// quantity as text.
QString ContractMovesXml(const clsBillList& bills, const QDate& date)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("root"));
    doc.appendChild(root);
    bool any = false;
    for (long b = 1; b <= bills.count(); ++b) {
        const clsBill& bill = *bills.item(b);
        // The counter document's type decides when there is one; otherwise the bill's own type is
        // used. A bill thus counts as a contract bill through either field.
        const QString coType = bill.cCoVouchType.isEmpty() ? bill.cVouchType : bill.cCoVouchType;
        if (coType != QLatin1String("60")) continue;
        for (long i = 1; i <= bill.InvList->count(); ++i) {
            const clsBillInv& line = *bill.InvList->item(i);
            QDomElement r = doc.createElement(QStringLiteral("row"));
            r.setAttribute(QStringLiteral("balancesguid"), line.GUID.toString());
            // decmoney takes the foreign amount and decrmb the local one, both with four decimals.
            r.setAttribute(QStringLiteral("decmoney"), line.iAmount_f.toString(4));
            r.setAttribute(QStringLiteral("decrmb"), line.iAmount.toString(4));
            r.setAttribute(QStringLiteral("cbill"), bill.cVouchID);
            r.setAttribute(QStringLiteral("citem"), flag(bill.bPrePay));
            r.setAttribute(QStringLiteral("cbalance"), bill.cSSCode);
            r.setAttribute(QStringLiteral("dtbalancedate"), dateText(date));
            r.setAttribute(QStringLiteral("cbillclass"), bill.cVouchType);
            r.setAttribute(QStringLiteral("iquantity"), QString::number(line.iAmount_s, 'g', 15));
            r.setAttribute(QStringLiteral("cbalanceid"), bill.cCoVouchID);
            r.setAttribute(QStringLiteral("cprocstyle"), bill.cProcStyle);
            r.setAttribute(QStringLiteral("ccancelno"), bill.cCancelNo);
            r.setAttribute(QStringLiteral("decexchangerate"), QStringLiteral("1"));
            root.appendChild(r);
            any = true;
        }
    }
    // An empty text tells the caller that there is nothing to report, instead of a root without
    // rows. The -1 leaves out indentation and line breaks.
    return any ? doc.toString(-1) : QString();
}

// Answers the number of the transfer once it is committed and an empty text in the other cases, so
// an empty answer means that nothing was posted.
QString JZ_ZZ(const Session& s, const QString& code, clsZZ& request, bool show, QString& errText)
{
    const TransferCode* tc = transferCode(code);
    if (!tc) return QString();
    QString number;
    bool ok = false;
    try {
        // Declared outside the transaction's block, so the lock is given back after the commit or
        // rollback and the next holder sees the finished state.
        SystemLock lock(s);
        if (!lock.held()) return QString();
        number = GetCancelNo(s, QString::fromLatin1(tc->kind), QString::fromLatin1(tc->side));
        Transfer t(s, *tc, request, number);
        {
            Transaction tx(*s.db);
            t.buildWriteList();
            QString listText;
            // The picked documents' rows are saved first; the difference bill and the lowered
            // amounts follow in the same transaction.
            if (!SaveBillListDetail(s, t.list, listText)) throw Refusal{listText};
            // The codes that are not pairs get no difference bill.
            if (t.pair()) t.settleDifference();
            ok = t.lowerOpenAmounts(errText);
            if (ok) {
                t.postContractLines();
                tx.commit();
            } else {
                tx.rollback();
            }
        }
        // Stands behind the inner block so that no transaction is open while the message box
        // waits. A posting that ended by an exception skips it, and its caller has errText to
        // show.
        if (show) ShowPostResult(s, ok);
    } catch (const Refusal& r) {
        // An empty refusal text does not wipe out what an earlier step left in errText.
        if (!r.text.isEmpty()) errText = r.text;
        qCInfo(lcLoad).noquote() << "transfer" << code << number << "not posted:" << errText;
        return QString();
    } catch (const Error& e) {
        // A text already set by a step is kept in preference to the database's description, which
        // goes to the log in either case.
        if (errText.isEmpty()) errText = e.description();
        qCWarning(lcLoad).noquote() << "transfer" << code << number << "failed:" << e.description();
        return QString();
    }
    return ok ? number : QString();
}

}  // namespace arap
