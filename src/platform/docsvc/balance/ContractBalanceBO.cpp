/*
 * Audits contract settlements, cancels their audit, takes in opening ones and lists them, for the
 * payable or the receivable side of the session. Audit and opening import follow one path: locate
 * the head, read its lines, check rights and values, mark the head through updateHead at the
 * version read, and only then write the bills ownBills makes of the lines. Cancelling gives
 * CancelOwnPosting the same version and a set of callbacks. Modifytamp is that version; updateHead
 * raises it with each write, so a head changed in between is not overwritten.
 */
#include "platform/docsvc/balance/ContractBalanceBO.h"

#include "platform/docsvc/WriteRunner.h"

#include "platform/db/Db.h"
#include "platform/db/SqlValue.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/DocSql.h"
#include "platform/docsvc/RowColumns.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/suite/AccountYear.h"
#include "platform/text/DateText.h"
#include "platform/text/FieldRules.h"

#include <cmath>

namespace arap {

namespace {

const QString kName = QStringLiteral("合同结算单");

// Takes "1", "-1" and "true" in any case, with blanks around them; other texts, the empty one
// included, are false.
bool flagText(const QString& text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
           || t == QLatin1String("-1");
}

// A blank text is handed on as null; a filled value passes as it is, with its own blanks.
QVariant orNull(const QVariant& v) { return v.toString().trimmed().isEmpty() ? QVariant() : v; }

// The own posting of a settlement: one bill per balance line, in the side
// column, the line's amount as stored (red lines negative, "F"); an
// opening one posts each line's open amount in period 0.
clsBillList ownBills(const Session& s, const RecordSet& head, const RecordSet& lines, int period, const QDate& regDate,
                     bool opening)
{
    const auto h = [&head](const char* name) { return head[QString::fromLatin1(name)]; };
    const QString number = h("cBalanceID").toString();
    clsBillList bills;
    for (int r = 0; r < lines.recordCount(); ++r) {
        const auto l = [&lines, r](const char* name) { return lines.at(r, QString::fromLatin1(name)); };
        auto b = std::make_shared<clsBill>();
        b->iPeriod = period;
        b->cVouchType = kBalanceType;
        b->cVouchID = number;
        // The cCo pair repeats the settlement's own type and number, so the bill refers to itself
        // and to no other document.
        b->cCoVouchType = kBalanceType;
        b->cCoVouchID = number;
        b->dVouchDate = h("dtProduceDate").toDate();
        // A head without cAccountPDate takes the document date set just above, so that assignment
        // has to come first.
        b->cAccountPDate = h("cAccountPDate").isNull() ? b->dVouchDate : h("cAccountPDate").toDate();
        b->dRegDate = regDate;
        // A line's own digest wins; a line without one takes the head's.
        b->cDigest = l("cDigest").toString().isEmpty() ? h("cDigest").toString() : l("cDigest").toString();
        b->cDwCode = h("cDwCode").toString();
        b->cDeptCode = h("cDeptCode").toString();
        b->cPerson = h("cPerson").toString();
        // A settlement in local currency may leave currency and rate unset: they become the
        // session's currency and 1. SettlementValues::fromRows uses the same default rate, so the
        // checks judge the rate that is posted.
        b->cExch_Name = h("cExch_Name").toString().isEmpty() ? s.localCurrency : h("cExch_Name").toString();
        b->iExchRate = h("iExchRate").isNull() ? 1.0 : h("iExchRate").toDouble();
        b->cFlag = s.sysId();
        b->bd_c = !s.isAp();  // the side column: AR debit, AP credit
        b->cProcStyle = kBalanceType;
        // cancelAudit builds its posting from the same side, type and number. The two must stay
        // alike, or the cancellation would look for other rows than those written here.
        b->cCancelNo = OwnPosting{s.side, kBalanceType, number}.cancelNo();
        // This bd_c is the line's and sets the sign mark: 0 gives "F", another value an empty
        // text. The bill's bd_c above comes from the side alone.
        b->cSign = l("bd_c").toInt() == 0 ? QStringLiteral("F") : QString();
        b->cContractType = h("cContractType").toString();
        b->cContractID = h("strContractID").toString();
        // The array counts from 0 and the columns from 1: cDefine[0] takes cDefine1 and
        // cDefine[15] takes cDefine16.
        for (int i = 0; i < 16; ++i) b->cDefine[i] = lines.at(r, QStringLiteral("cDefine%1").arg(i + 1)).value();
        auto line = std::make_shared<clsBillInv>();
        line->cInvCode = l("cInvCode").toString();
        // iRAmount and iRAmount_f are not columns of the stored line but come from the line view
        // bodyRows joins. A line of 1000 with 400 still open posts 400 as an opening one and 1000
        // otherwise; the quantity below is the stored one in both cases.
        line->iAmount = opening ? l("iRAmount").toMoney() : l("iNatMoney").toMoney();
        line->iAmount_f = opening ? l("iRAmount_f").toMoney() : l("iMoney").toMoney();
        line->iAmount_s = l("iQuantity").toDouble();
        line->cCode = orNull(l("cKmCode").value());
        line->cItem_Class = orNull(l("cItem_Class").value());
        line->cItemCode = orNull(l("cItemCode").value());
        line->cItemName = orNull(l("cItemName").value());
        line->cContractType = b->cContractType;
        line->cContractID = b->cContractID;
        // The line's key goes into the ledger line, so a posted row can be matched to the
        // settlement line it came from.
        line->GUID = l("balancesguid").value();
        b->InvList->Add(line);
        bills.Add(b);
    }
    return bills;
}

QString notFound(const QString& caption, const QString& code) { return caption + u'[' + code + QStringLiteral("]不存在！"); }

// The refusal of the settlement's texts; the limits are those of the
// ledger columns they are posted into.
QString textsRefusal(Side side, const SettlementValues& v)
{
    const QString partner = side == Side::AP ? QStringLiteral("供应商") : QStringLiteral("客户");
    // The text member refers into `v` and copies nothing, so the table must not outlive this call.
    const struct {
        QString caption;
        const QString& text;
        int bytes;
    } texts[] = {
        {QStringLiteral("结算单号"), v.number, 30},  {partner, v.partner, 20},
        {QStringLiteral("合同编号"), v.contract, 64}, {QStringLiteral("币种"), v.currency, 8},
        {QStringLiteral("部门"), v.department, 12},  {QStringLiteral("业务员"), v.person, 8},
        {QStringLiteral("摘要"), v.digest, 60},      {QStringLiteral("制单人"), v.maker, 40},
    };
    // The first refusal found is the answer, head texts before line texts, in the order of the
    // table.
    for (const auto& t : texts)
        if (const QString r = textRefusal(t.caption, t.text, t.bytes); !r.isEmpty()) return r;
    for (const SettlementValues::Line& l : v.lines) {
        if (const QString r = textRefusal(QStringLiteral("存货编码"), l.invCode, 20); !r.isEmpty()) return r;
        if (const QString r = textRefusal(QStringLiteral("科目"), l.account, 15); !r.isEmpty()) return r;
        if (const QString r = textRefusal(QStringLiteral("摘要"), l.digest, 60); !r.isEmpty()) return r;
    }
    return QString();
}

}  // namespace

SettlementValues SettlementValues::fromRows(const RecordSet& head, const RecordSet& lines)
{
    const auto h = [&head](const char* name) { return head[QString::fromLatin1(name)].toString(); };
    SettlementValues v;
    v.number = h("cBalanceID");
    v.date = head[QStringLiteral("dtProduceDate")].toDate();
    v.partner = h("cDwCode");
    v.contract = h("strContractID");
    v.currency = h("cExch_Name");
    // A missing rate reads as 1 and passes the check for a positive rate; a stored 0 stays 0 and
    // is refused.
    v.rate = head[QStringLiteral("iExchRate")].isNull() ? 1.0 : head[QStringLiteral("iExchRate")].toDouble();
    v.department = h("cDeptCode");
    v.person = h("cPerson");
    v.digest = h("cDigest");
    v.maker = h("cOperator");
    v.opening = head[QStringLiteral("intPre")].toInt() != 0;
    // The braces fill Line by position, original-currency amount (iMoney) before local amount
    // (iNatMoney); swapping them would still compile and exchange the two.
    for (int r = 0; r < lines.recordCount(); ++r)
        v.lines << Line{lines.at(r, QStringLiteral("iMoney")).toMoney(), lines.at(r, QStringLiteral("iNatMoney")).toMoney(),
                        lines.at(r, QStringLiteral("cInvCode")).toString(), lines.at(r, QStringLiteral("cKmCode")).toString(),
                        lines.at(r, QStringLiteral("cDigest")).toString()};
    return v;
}

SettlementDates SettlementDateSpan(Db& db)
{
    // Without a period table there is no lower bound, shown by an invalid date, and practically no
    // upper one.
    if (!db.tableExists(QStringLiteral("arap_Period"))) return {QDate(), QDate(9999, 12, 31)};
    const RecordSet span = db.query(QStringLiteral("SELECT MIN(dBegin) AS dBegin, MAX(dEnd) AS dEnd FROM arap_Period"));
    const QDate last = span[QStringLiteral("dEnd")].toDate();
    // Documents may run to the end of the year after the last period: periods ending 2024-12-31
    // allow dates up to 2025-12-31. A table without rows gives no valid end and falls back to the
    // far date.
    return {span[QStringLiteral("dBegin")].toDate(), last.isValid() ? QDate(last.year() + 1, 12, 31) : QDate(9999, 12, 31)};
}

QString SettlementRefusal(Db& db, Side side, const SettlementValues& v, const SettlementDates& dates)
{
    // Checks that need no database come first, the archive lookups last, and the first refusal is
    // returned.
    if (const QString r = textsRefusal(side, v); !r.isEmpty()) return r;
    // A daily settlement of an earlier year is refused here, where its
    // date is wrong, and not at audit as a document of the next year.
    const QDate first = !v.opening && dates.yearBegin.isValid() ? dates.yearBegin : QDate(kFirstYear, 1, 1);
    // Both bounds are themselves allowed. An opening settlement, or any settlement while the start
    // of the year is unknown, is held below only by 1 January of kFirstYear. An invalid date
    // leaves the brackets in the message empty.
    if (!v.date.isValid() || v.date < first || v.date > dates.last)
        return QStringLiteral("结算日期[%1]不正确！").arg(v.date.isValid() ? dateText(v.date) : QString());
    // The finite test is needed beside the comparison: NaN <= 0 is false, so NaN would pass, and
    // so would infinity.
    if (!std::isfinite(v.rate) || v.rate <= 0) return QStringLiteral("汇率[%1]不正确！").arg(v.rate);
    for (const SettlementValues::Line& l : v.lines) {
        if (const QString r = amountRefusal(QStringLiteral("原币金额"), l.amount_f); !r.isEmpty()) return r;
        if (const QString r = amountRefusal(QStringLiteral("本币金额"), l.amount); !r.isEmpty()) return r;
    }
    const QString partner = side == Side::AP ? QStringLiteral("供应商") : QStringLiteral("客户");
    // The partner is required; contract, currency, department and person may stay blank and are
    // looked up only when filled.
    if (v.partner.trimmed().isEmpty()) return partner + QStringLiteral("不能为空！");
    if (!archiveHas(db, partnerArchive(side == Side::AP), v.partner)) return notFound(partner, v.partner);
    // The statement selects a constant, so a valid result means no more than that the contract has
    // a row.
    if (!v.contract.trimmed().isEmpty()
        && !db.scalar(QStringLiteral("SELECT 1 FROM arap_Contract WHERE strContractID = ?"), {v.contract}).isValid())
        return notFound(QStringLiteral("合同编号"), v.contract);
    if (!v.currency.trimmed().isEmpty() && !archiveHas(db, Archive::Currency, v.currency))
        return notFound(QStringLiteral("币种"), v.currency);
    if (!v.department.trimmed().isEmpty() && !archiveHas(db, Archive::Department, v.department))
        return notFound(QStringLiteral("部门"), v.department);
    if (!v.person.trimmed().isEmpty() && !archiveHas(db, Archive::Person, v.person))
        return notFound(QStringLiteral("业务员"), v.person);
    return QString();
}

std::optional<BalanceRequest> BalanceRequest::fromCondition(const QString& xml)
{
    const std::optional<ListCondition> c = ListCondition::fromXml(xml);
    if (!c) return std::nullopt;
    BalanceRequest r;
    r.number = c->attribute(QStringLiteral("cVouchID")).trimmed();
    if (r.number.isEmpty()) return std::nullopt;
    r.opening = flagText(c->attribute(QStringLiteral("bFirst")));
    const QString version = c->attribute(QStringLiteral("Zorvts")).trimmed();
    // Without Zorvts the version stays unset, and audit and cancelAudit then do not compare it
    // with the stored one.
    if (!version.isEmpty()) {
        bool ok = false;
        const qint64 v = version.toLongLong(&ok);
        // A version that reads as none matches no stored one.
        r.version = ok ? v : -1;
    }
    return r;
}

QString BalanceRequest::toCondition() const
{
    // fromCondition reads back number, opening flag and version from this text; the type is
    // written but not read there. An unset version is left out, so it is still unset after the
    // round trip.
    ListCondition c;
    c.setAttribute(QStringLiteral("type"), QStringLiteral("0"));
    c.setAttribute(QStringLiteral("cVouchID"), number);
    c.setAttribute(QStringLiteral("bFirst"), opening ? QStringLiteral("1") : QStringLiteral("0"));
    if (version) c.setAttribute(QStringLiteral("Zorvts"), QString::number(*version));
    return c.toXml();
}

ContractBalanceBO::ContractBalanceBO(Session s) : m_s(std::move(s)) {}

QString ContractBalanceBO::listView() const
{
    return m_s.isAp() ? QStringLiteral("AP_BalanceList") : QStringLiteral("AR_BalanceList");
}

// This view has a row per settlement line with its open amounts; bodyRows joins it and neighbour
// filters on it.
QString ContractBalanceBO::lineView() const
{
    return m_s.isAp() ? QStringLiteral("AP_V_Balance") : QStringLiteral("AR_V_Balance");
}

// Move 2 gives the nearest lower number, 3 the nearest higher, 4 the last, and another value the
// first. From A3 among A1, A3 and A5 these are A1, A5, A5 and A1. The order is the database's
// order of cVouchID.
QString ContractBalanceBO::neighbour(const QString& from, int move, bool opening, const QDate& enable) const
{
    // A number with NUL is none any settlement has.
    if (!SettlementNumberRefusal(from).isEmpty()) return QString();
    const QString view = lineView();
    QString filter;
    // Values are bound by position: the date belongs to the first placeholder of either filter,
    // and `from` is appended with the condition that uses it.
    SqlParams params{dateText(enable)};
    if (opening) {
        filter = QStringLiteral("dVouchDate < ? AND cCheckMan IS NOT NULL");
    } else {
        // The inner select works on lines, so one line whose open amount differs from its full
        // amount, in either currency, takes the whole settlement out. One that carries a cPZID is
        // left out as well.
        filter = QStringLiteral("dVouchDate >= ? AND intPre = 0 AND COALESCE(cPZID, '') = '' AND cVouchID NOT IN "
                                "(SELECT o.cVouchID FROM %1 o WHERE o.iRAmount <> o.iAmount OR o.iRAmount_f <> o.iAmount_f)")
                     .arg(view);
    }
    QString order = QStringLiteral("cVouchID");
    if (move == 2) {
        filter += QStringLiteral(" AND cVouchID < ?");
        params.emplace_back(from);
        // Descending order puts the nearest lower number first, which is where the search for a
        // readable one starts.
        order += QStringLiteral(" DESC");
    } else if (move == 3) {
        filter += QStringLiteral(" AND cVouchID > ?");
        params.emplace_back(from);
    } else if (move == 4) {
        order += QStringLiteral(" DESC");
    }
    // Settlements the operator may not read are passed over.
    ReadableCache readable;
    return firstReadable(m_s,
                         QStringLiteral("SELECT cVouchID, cDwCode, cDeptCode FROM %1 WHERE %2 ORDER BY %3")
                             .arg(view, filter, order),
                         params, QStringLiteral("cVouchID"), [this, &readable](const QString& p, const QString& d) {
                             return readable.mayRead(m_s, p, d);
                         });
}

bool ContractBalanceBO::mayRead(const RecordSet& head) const
{
    return readRightRefusal(m_s, head[QStringLiteral("cDwCode")].toString(), head[QStringLiteral("cDeptCode")].toString())
        .isEmpty();
}

QString ContractBalanceBO::writeRefusal(const RecordSet& head, const RecordSet& lines) const
{
    // Rights are judged before values, so an operator without the right learns nothing about the
    // document's contents.
    if (const QString r = storedWriteRefusal(m_s, head[QStringLiteral("cDwCode")].toString(),
                                             head[QStringLiteral("cDeptCode")].toString());
        !r.isEmpty())
        return r;
    // An empty calendar leaves the start of the year invalid, which SettlementRefusal takes as no
    // such bound. The stored rows then pass through the shared checks again, so values that have
    // since become invalid are caught before posting.
    const SettlementDates dates{m_s.calendar.isEmpty() ? QDate() : m_s.calendar.yearBegin(), lastDocumentDate(m_s.calendar)};
    return SettlementRefusal(*m_s.db, m_s.side, SettlementValues::fromRows(head, lines), dates);
}

RecordSet ContractBalanceBO::locate(const QString& number) const
{
    // The left join brings the contract type ownBills posts and keeps settlements without a
    // contract. Read rights are not applied here, unlike in headRows; the operations that locate a
    // head judge write rights themselves. cFlag keeps the two sides apart.
    return m_s.db->query(QStringLiteral("SELECT h.*, k.strContractType AS cContractType FROM CM_Balance h "
                                        "LEFT JOIN arap_Contract k ON k.strContractID = h.strContractID "
                                        "WHERE h.cFlag = ? AND h.cBalanceID = ? ORDER BY h.cBalanceID LIMIT 1"),
                         {m_s.sysId(), number.trimmed()});
}

RecordSet ContractBalanceBO::headRows(const QString& number) const
{
    // A settlement of a partner or department outside the user's read
    // rights has no rows for him, as in every list.
    RecordSet head = m_s.db->query(QStringLiteral("SELECT * FROM CM_Balance WHERE cFlag = ? AND cBalanceID = ? "
                                                  "ORDER BY cBalanceID LIMIT 1"),
                                   {m_s.sysId(), number.trimmed()});
    // A refused read gives a set without rows that still has the table's columns, the same as for
    // a number not found.
    if (!head.isEmpty() && !mayRead(head))
        return m_s.db->query(QStringLiteral("SELECT * FROM CM_Balance WHERE 1 = 0"));
    return head;
}

RecordSet ContractBalanceBO::bodyRows(const QString& number) const
{
    // Going through headRows applies the read rights to the lines too. The empty answer selects
    // the same columns as the real one, iRAmount and iRAmount_f included.
    if (headRows(number).isEmpty())
        return m_s.db->query(QStringLiteral("SELECT l.*, v.iRAmount, v.iRAmount_f FROM CM_Balances l "
                                            "JOIN %1 v ON v.BalancesGUID = l.balancesguid WHERE 1 = 0")
                                 .arg(lineView()));
    // The inner join with the view supplies the open amounts, so a line the view does not show is
    // left out of the result.
    return m_s.db->query(QStringLiteral("SELECT l.*, v.iRAmount, v.iRAmount_f FROM CM_Balances l "
                                        "JOIN CM_Balance h ON h.cBalanceID = l.cBalanceID "
                                        "JOIN %1 v ON v.BalancesGUID = l.balancesguid "
                                        "WHERE h.cFlag = ? AND l.cBalanceID = ? ORDER BY l.balancesguid")
                             .arg(lineView()),
                         {m_s.sysId(), number.trimmed()});
}

bool ContractBalanceBO::updateHead(const QString& sets, const SqlParams& values, const QString& number,
                                   qint64 version, bool audited) const
{
    // The values of `sets` come first because its placeholders stand before those of the WHERE
    // clause; side, number and version follow in that order.
    SqlParams params = values;
    params.emplace_back(m_s.sysId());
    params.emplace_back(number);
    params.emplace_back(version);
    // `audited` is the state the head must have now, not the one it gets: false when marks are
    // set, true when they are cleared.
    const QString state = audited ? QStringLiteral("<>") : QStringLiteral("=");
    // The update hits one row or none. A head at version 7 goes to 8, so a second call still
    // holding 7 changes nothing and answers false.
    return docWrite(m_s,
                    QStringLiteral("UPDATE CM_Balance SET %1, Modifytamp = Modifytamp + 1 WHERE cFlag = ? AND "
                                   "cBalanceID = ? AND Modifytamp = ? AND COALESCE(cAdmin, '') %2 ''")
                        .arg(sets, state),
                    params)
           == 1;
}

// Audit, cancelAudit, importOpening and neighbour put a number through this check before it goes
// into a statement.
QString SettlementNumberRefusal(const QString& number) { return textRefusal(QStringLiteral("结算单号"), number, 0); }

DocAnswer ContractBalanceBO::audit(const BalanceRequest& r, QString& reply)
{
    // No voucher-need rule is kept yet: every audited settlement may get one.
    reply.clear();
    if (const QString refusal = SettlementNumberRefusal(r.number); !refusal.isEmpty()) return DocAnswer::refused(refusal);
    const RecordSet head = locate(r.number);
    // An unknown number, a wrong state and a changed version are refused without a reason; the
    // number, rights, value and posting date checks give one.
    if (head.isEmpty()) return DocAnswer::refused();
    // From here on the number is the stored one and not the request's text, so lines, update and
    // ledger rows agree on it.
    const QString number = head[QStringLiteral("cBalanceID")].toString();
    const RecordSet lines = bodyRows(number);
    if (const QString refusal = writeRefusal(head, lines); !refusal.isEmpty()) return DocAnswer::refused(refusal);
    // Opening settlements go through importOpening. The request's flag is refused here and the
    // stored intPre below, so neither alone can bring one into a current period.
    if (r.opening) return DocAnswer::refused();
    const qint64 version = head[QStringLiteral("Modifytamp")].toInt64();
    // Compares what the caller saw with what is stored. A caller without a version is still
    // covered by updateHead, which uses the version read above.
    if (r.version && *r.version != version) return DocAnswer::refused();
    if (!head[QStringLiteral("cAdmin")].toString().trimmed().isEmpty() || head[QStringLiteral("intPre")].toInt() != 0)
        return DocAnswer::refused();
    // The posting date is settled before the head is marked, so a refusal here has written
    // nothing.
    const PostingDate when = OwnPostingDate(m_s, head[QStringLiteral("dtProduceDate")].toDate());
    if (!when.refusal.isEmpty()) return DocAnswer::refused(when.refusal);

    const QString checker = m_s.operatorName.isEmpty() ? m_s.operatorId : m_s.operatorName;
    // The mark comes before the ledger rows: of two audits running at once only one finds the head
    // unaudited at this version, and the other stops here without posting.
    if (!updateHead(QStringLiteral("cAdmin = ?, dCheckDate = ?"), {checker, m_s.loginDate}, number, version, false))
        return DocAnswer::refused();
    WriteOwnRows(m_s, ownBills(m_s, head, lines, when.period, when.regDate, false));
    return DocAnswer::done();
}

DocAnswer ContractBalanceBO::cancelAudit(const BalanceRequest& r)
{
    if (const QString refusal = SettlementNumberRefusal(r.number); !refusal.isEmpty()) return DocAnswer::refused(refusal);
    const RecordSet head = locate(r.number);
    if (head.isEmpty()) return DocAnswer::refused();
    // Rights before state; a settlement with values the checks refuse
    // stays cancellable, so that it can be mended.
    if (const QString refusal = storedWriteRefusal(m_s, head[QStringLiteral("cDwCode")].toString(),
                                                   head[QStringLiteral("cDeptCode")].toString());
        !refusal.isEmpty())
        return DocAnswer::refused(refusal);
    const qint64 version = head[QStringLiteral("Modifytamp")].toInt64();
    if (r.version && *r.version != version) return DocAnswer::refused();
    const bool opening = head[QStringLiteral("intPre")].toInt() != 0;
    // The caller has to name the kind that is stored; an ordinary request does not cancel an
    // opening settlement, nor the reverse.
    if (opening != r.opening) return DocAnswer::refused();
    if (opening) {
        // Opening settlements stay once the year was carried forward.
        const QDate start = SystemStartDate(*m_s.db, m_s.sysId());
        // With a start in 2023 and a calendar in 2024 the cancellation is refused; without a valid
        // start date this check does not apply.
        if (start.isValid() && start.year() != m_s.calendar.year()) return DocAnswer::refused(kBalanceCarriedOver);
    }
    const QString number = head[QStringLiteral("cBalanceID")].toString();
    CancelAuditRequest c;
    // Side, type and number must be those ownBills posted under, since they identify the rows to
    // take back.
    c.posting = OwnPosting{m_s.side, kBalanceType, number};
    c.checker = head[QStringLiteral("cAdmin")].toString();
    c.voucherMark = head[QStringLiteral("cPZID")].toString();
    c.partner = head[QStringLiteral("cDwCode")].toString();
    c.documentName = kName;
    const Session& s = m_s;
    // One line with a contract move is enough to refuse; an empty text means no objection.
    c.familyChecks = [&s, number] {
        const bool moved = s.db->scalar(QStringLiteral("SELECT 1 FROM arap_ContractMove m JOIN CM_Balances l "
                                                       "ON l.balancesguid = m.balancesguid WHERE l.cBalanceID = ? "
                                                       "ORDER BY m.ID LIMIT 1"),
                                        {number})
                               .isValid();
        return moved ? kProcessedFurther : QString();
    };
    // Passing true lets the update touch only a head that is still audited at the version located.
    // It raises the version, so stillAsLocated no longer holds once this has succeeded.
    c.clearMarks = [this, number, version] {
        return updateHead(QStringLiteral("cAdmin = NULL, dCheckDate = NULL"), {}, number, version, true);
    };
    // Tests key and version without writing, for a caller that has to know whether the head is
    // unchanged.
    c.stillAsLocated = [&s, number, version] {
        return s.db->scalar(QStringLiteral("SELECT 1 FROM CM_Balance WHERE cFlag = ? AND cBalanceID = ? AND Modifytamp = ?"),
                            {s.sysId(), number, version})
            .isValid();
    };
    return CancelOwnPosting(m_s, c);
}

DocAnswer ContractBalanceBO::importOpening(const QString& number)
{
    if (const QString refusal = SettlementNumberRefusal(number); !refusal.isEmpty()) return DocAnswer::refused(refusal);
    const RecordSet head = locate(number);
    if (head.isEmpty()) return DocAnswer::refused();
    const RecordSet lines = bodyRows(head[QStringLiteral("cBalanceID")].toString());
    if (const QString refusal = writeRefusal(head, lines); !refusal.isEmpty()) return DocAnswer::refused(refusal);
    // The reverse of audit's test: a settlement not stored as an opening one is refused here.
    if (head[QStringLiteral("intPre")].toInt() == 0) return DocAnswer::refused();
    if (!head[QStringLiteral("cAdmin")].toString().trimmed().isEmpty()) return DocAnswer::refused();
    // Opening amounts belong before period 1, so they can no longer come in once that period is
    // closed.
    if (m_s.lastClosedPeriod >= 1) return DocAnswer::refused(kOpeningClosed);
    const qint64 version = head[QStringLiteral("Modifytamp")].toInt64();
    const QString checker = m_s.operatorName.isEmpty() ? m_s.operatorId : m_s.operatorName;
    const QString key = head[QStringLiteral("cBalanceID")].toString();
    // Same guard as in audit: a head changed or audited since it was located is refused before a
    // ledger row is written.
    if (!updateHead(QStringLiteral("cAdmin = ?, dCheckDate = ?"), {checker, m_s.loginDate}, key, version, false))
        return DocAnswer::refused();
    const QDate date = head[QStringLiteral("dtProduceDate")].toDate();
    // No posting date is asked for: the period is fixed at 0 and the settlement's own date serves
    // as registration date. The last argument selects the open amounts.
    WriteOwnRows(m_s, ownBills(m_s, head, lines, 0, date, true));
    return DocAnswer::done();
}

// A lone call (a card's) is one write of its own; inside the caller's
// transaction it joins it, a refusal leaving the rest of it standing.
DocAnswer ContractBalanceBO::ownWrite(const std::function<DocAnswer()>& operation) const
{
    if (m_s.db->inTransaction()) return operation();
    return runWrite(m_s, operation);
}

bool ContractBalanceBO::Audit(const QString& condition, QString& message)
{
    const std::optional<BalanceRequest> r = BalanceRequest::fromCondition(condition);
    message.clear();
    // A condition that cannot be read, or one without a number, gives false with an empty message.
    if (!r) return false;
    QString reply;
    // The lambda runs before ownWrite returns, so capturing the locals by reference holds. An
    // Error is not caught here and passes on to the caller.
    const DocAnswer a = ownWrite([&] { return audit(*r, reply); });
    message = a.ok ? reply : a.reason;
    return a.ok;
}

bool ContractBalanceBO::CancelAudit(const QString& condition, QString& message)
{
    const std::optional<BalanceRequest> r = BalanceRequest::fromCondition(condition);
    message.clear();
    if (!r) return false;
    const DocAnswer a = ownWrite([&] { return cancelAudit(*r); });
    message = a.reason;
    return a.ok;
}

bool ContractBalanceBO::ImportOpening(const QString& condition, QString& message)
{
    const std::optional<BalanceRequest> r = BalanceRequest::fromCondition(condition);
    message.clear();
    if (!r) return false;
    // Only the number is taken from the condition; whether the settlement is an opening one is
    // decided by the stored row.
    const DocAnswer a = importOpening(r->number);
    message = a.reason;
    return a.ok;
}

RowFeed ContractBalanceBO::listFeed(const ListCondition& condition, const QString& rightsSql) const
{
    const QString view = listView();
    const SqlCondition c = TranslateListCondition(condition, view);
    QString sql = QStringLiteral("SELECT * FROM ") + view + QStringLiteral(" WHERE ") + c.whereOrTrue();
    // The brackets keep an OR inside the rights text from widening the condition before it. That
    // text must hold its values itself, as only the condition's parameters are bound.
    if (!rightsSql.trimmed().isEmpty()) sql += QStringLiteral(" AND (") + rightsSql + QLatin1Char(')');
    const QString order = ListOrderSql(condition, view);
    // The number is the last sort key, so rows equal in the chosen columns still come in order of
    // their numbers.
    return RowFeed(*m_s.db, sql, order.isEmpty() ? QStringLiteral("cVouchID") : order + QStringLiteral(", cVouchID"), c.params);
}

RecordSet ContractBalanceBO::list(const ListCondition& condition, const QString& rightsSql) const
{
    // Reads the whole feed at once; listFeed itself is the way to take the rows without gathering
    // them first.
    return listFeed(condition, rightsSql).all();
}

}  // namespace arap
