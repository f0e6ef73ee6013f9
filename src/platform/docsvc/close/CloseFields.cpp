// The fields of a receipt or payment as the card edits them: the partner
// brings its names, department and person; a currency its rate; foreign
// amounts their local ones (lines at the head's currency and rate); a
// settlement style its name and account; a line's kind its name; a
// contract type, of the head or a line, its name.
#include "platform/docsvc/DocFieldRules.h"
#include "platform/docsvc/DocFields.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/close/CloseRules.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/text/AmountText.h"
#include "platform/text/ByteText.h"
#include "platform/text/DateText.h"

namespace arap::closebill {

namespace {

using namespace fieldrules;

const QString kCurrency = QStringLiteral("cexch_name");
const QString kRate = QStringLiteral("iExchRate");

// The local amount of a row from its foreign one at the head's currency
// and rate; without a rate it stays as it is (the check asks for one).
void toLocal(const Session& s, const RowValues& head, RowValues& row, const QString& foreignField, const QString& localField)
{
    const auto f = readAmount(row.value(foreignField));
    if (!f) return;
    if (const auto local = localAmount(s, *f, head.value(kCurrency), head.value(kRate)))
        row.set(localField, rowAmountText(*local));
}

void recomputeAll(const Session& s, DocRows& d)
{
    toLocal(s, d.head, d.head, QStringLiteral("iAmount_f"), QStringLiteral("iAmount"));
    for (RowValues& l : d.lines)
        if (!isDeletedLine(l)) toLocal(s, d.head, l, QStringLiteral("iAmt_f"), QStringLiteral("iAmt"));
}

// A new currency keeps what the bill is worth, its local amounts (the due
// amount proposed for a partner is one), and restates the foreign ones at
// the new currency's rate; the lines' rounding goes onto the first line so
// they still add up to the head. Without a rate they stay as they are.
void restateForeign(const Session& s, DocRows& d)
{
    const QString currency = d.head.value(kCurrency);
    const bool local = isLocalCurrency(s, currency);
    const auto given = readNumber(d.head.value(kRate));
    if (!local && (!given || *given <= 0)) return;
    const bool multiply = !local && multipliesRate(*s.db, currency.trimmed());
    const auto restate = [&](RowValues& row, const QString& foreignField, const QString& localField) -> std::optional<Money> {
        const auto m = readAmount(row.value(localField));
        if (!m) return std::nullopt;
        const Money f = local ? *m : convertedToLocal(*m, !multiply, *given, s.amountDecimals, QStringLiteral("金额"));
        row.set(foreignField, rowAmountText(f));
        return f;
    };
    const auto head = restate(d.head, QStringLiteral("iAmount_f"), QStringLiteral("iAmount"));
    RowValues* first = nullptr;
    Money sum;
    for (RowValues& l : d.lines) {
        if (isDeletedLine(l)) continue;
        if (const auto f = restate(l, QStringLiteral("iAmt_f"), QStringLiteral("iAmt"))) {
            sum += *f;
            if (!first) first = &l;
        }
    }
    if (head && first && sum != *head)
        first->set(QStringLiteral("iAmt_f"), rowAmountText(readAmount(first->value(QStringLiteral("iAmt_f"))).value_or(Money()) + *head - sum));
}

// A line without department or salesman takes the head's, the name with
// the code.
void fillLineStaff(const RowValues& head, RowValues& line)
{
    const struct {
        QString headCode, headName, lineCode;
    } staff[] = {{QStringLiteral("cDeptCode"), QStringLiteral("cDepName"), QStringLiteral("cDepCode")},
                 {QStringLiteral("cPerson"), QStringLiteral("cPersonName"), QStringLiteral("cPersonCode")}};
    for (const auto& f : staff) {
        if (!line.value(f.lineCode).isEmpty() || head.value(f.headCode).isEmpty()) continue;
        line.set(f.lineCode, head.value(f.headCode));
        line.set(f.headName, head.value(f.headName));
    }
}

bool headPartner(Edit& e)
{
    const PartnerColumns p = partnerColumns(e.s.isAp());
    const auto code = headPartnerCode(e);
    if (!code) return false;
    if (code->isEmpty()) return true;
    const QString old = e.row.value(QStringLiteral("cDwCode")).trimmed();
    fillPartnerBasics(e.s, e.row, *code);
    // Lines of no partner, or of the head's old one, follow the head.
    for (RowValues& l : e.d.lines) {
        const QString linePartner = l.value(QStringLiteral("cCusVen")).trimmed();
        if (isDeletedLine(l) || (!linePartner.isEmpty() && linePartner != old)) continue;
        l.set(QStringLiteral("cCusVen"), *code);
        l.set(p.abbr, e.row.value(p.abbr));
        fillLineStaff(e.row, l);
    }
    return true;
}

bool currency(Edit& e)
{
    QString name = e.t;
    if (!isLocalCurrency(e.s, e.t)) {
        name = findArchiveCode(e.db(), Archive::Currency, e.t);
        if (name.isEmpty()) return e.notFound(QStringLiteral("币种"), e.t);
    }
    if (name.isEmpty()) name = e.s.localCurrency;
    const double rate = currentRate(e.s, name, e.d.head.value(QStringLiteral("dVouchDate")));
    e.d.head.set(kCurrency, name);
    e.d.head.set(kRate, rate > 0 ? rateText(rate) : QString());
    // The settlement account follows the currency.
    const QString style = e.d.head.value(QStringLiteral("cSSCode")).trimmed();
    if (!style.isEmpty()) {
        const QString account = settleStyleAccount(e.db(), e.s.sysId(), style, name);
        if (!account.isEmpty()) e.d.head.set(QStringLiteral("cCode"), account);
    }
    restateForeign(e.s, e.d);
    return true;
}

bool rate(Edit& e)
{
    const auto r = readNumber(e.t);
    if (!r || *r < 0) return e.wrong(QStringLiteral("汇率"));
    e.row.set(kRate, e.t.isEmpty() ? QString() : rateText(*r));
    recomputeAll(e.s, e.d);
    return true;
}

// A foreign amount and its local one; a local amount, and in the local
// currency the foreign one with it.
template <const char* Foreign, const char* Local>
bool foreignAmount(Edit& e)
{
    const auto m = readAmount(e.t);
    if (!m) return e.wrong(QStringLiteral("金额"));
    e.row.set(QLatin1String(Foreign), rowAmountText(*m));
    toLocal(e.s, e.d.head, e.row, QLatin1String(Foreign), QLatin1String(Local));
    return true;
}

template <const char* Foreign, const char* Local>
bool localAmountRule(Edit& e)
{
    const auto m = readAmount(e.t);
    if (!m) return e.wrong(QStringLiteral("本币金额"));
    e.row.set(QLatin1String(Local), rowAmountText(*m));
    if (isLocalCurrency(e.s, e.d.head.value(kCurrency))) e.row.set(QLatin1String(Foreign), rowAmountText(*m));
    return true;
}

constexpr char kHeadF[] = "iAmount_f";
constexpr char kHeadL[] = "iAmount";
constexpr char kLineF[] = "iAmt_f";
constexpr char kLineL[] = "iAmt";

// A bill of one line: that line is the whole bill, its amounts follow the
// head's (a new card's line has none, and the check wants them equal).
void onlyLineFollowsHead(DocRows& d)
{
    RowValues* only = nullptr;
    for (RowValues& l : d.lines) {
        if (isDeletedLine(l)) continue;
        if (only) return;
        only = &l;
    }
    if (!only) return;
    only->set(QLatin1String(kLineF), d.head.value(QLatin1String(kHeadF)));
    only->set(QLatin1String(kLineL), d.head.value(QLatin1String(kHeadL)));
}

bool headForeignAmount(Edit& e)
{
    if (!foreignAmount<kHeadF, kHeadL>(e)) return false;
    onlyLineFollowsHead(e.d);
    return true;
}

bool headLocalAmount(Edit& e)
{
    if (!localAmountRule<kHeadF, kHeadL>(e)) return false;
    onlyLineFollowsHead(e.d);
    return true;
}

bool documentDate(Edit& e)
{
    const auto d = date(e, QStringLiteral("单据日期"));
    if (!d) return false;
    if (*d > lastDocumentDate(e.s.calendar)) return e.wrong(QStringLiteral("单据日期"));
    e.row.set(QStringLiteral("dVouchDate"), dateText(*d));
    return true;
}

bool settleStyle(Edit& e)
{
    const auto code = archiveCode(e, Archive::SettleStyle, QStringLiteral("结算方式"));
    if (!code) return false;
    e.row.set(QStringLiteral("cSSCode"), *code);
    e.row.set(QStringLiteral("cSSName"), code->isEmpty() ? QString() : archiveName(e.db(), Archive::SettleStyle, *code));
    if (!code->isEmpty()) {
        const QString account = settleStyleAccount(e.db(), e.s.sysId(), *code, e.row.value(kCurrency).trimmed());
        if (!account.isEmpty()) e.row.set(QStringLiteral("cCode"), account);
    }
    return true;
}

bool lineKind(Edit& e)
{
    const int kind = kindOf(e.s.side, e.t);
    if (kind < 0) return e.wrong(QStringLiteral("款项类型"));
    e.row.set(QStringLiteral("iType"), QString::number(kind));
    e.row.set(QStringLiteral("cType"), kindName(e.s.side, kind));
    e.row.set(QStringLiteral("bPrePay"), kind == kAdvanceKind ? QStringLiteral("1") : QStringLiteral("0"));
    return true;
}

bool linePartner(Edit& e)
{
    const auto code = archiveCode(e, partnerArchive(e.s.isAp()), partnerWord(e.s));
    if (!code) return false;
    if (!code->isEmpty() && e.s.rights && !e.s.rights->partner(*code, true))
        return e.refuse(partnerRightRefusal(e.db(), e.s.isAp(), *code, true));
    e.row.set(QStringLiteral("cCusVen"), *code);
    const auto partner = code->isEmpty() ? std::nullopt : readPartner(e.db(), e.s.isAp(), *code);
    e.row.set(partnerColumns(e.s.isAp()).abbr, partner ? partner->abbr : QString());
    return true;
}

bool lineAccount(Edit& e)
{
    const QString code = GetCodePart(e.value.trimmed());
    if (!code.isEmpty() && !archiveHas(e.db(), Archive::Account, code)) return e.notFound(QStringLiteral("科目"), code);
    e.row.set(QStringLiteral("cKm"), code);
    return true;
}

// A contract type, typed as code or name; its name comes with it. The head
// keeps the code in cContractType, a line in cConType.
template <const char* CodeField>
bool contractType(Edit& e)
{
    const auto code = archiveCode(e, Archive::ContractType, QStringLiteral("合同类型"));
    if (!code) return false;
    e.row.set(QLatin1String(CodeField), *code);
    e.row.set(QStringLiteral("cContractTypeName"),
              code->isEmpty() ? QString() : archiveName(e.db(), Archive::ContractType, *code));
    return true;
}

constexpr char kHeadContractType[] = "cContractType";
constexpr char kLineContractType[] = "cConType";

// A line's department or salesman, typed as code or name; the line shows
// the name, as the head does.
bool lineNamedArchive(Edit& e, Archive archive, const QString& what, const QString& codeField, const QString& nameField)
{
    if (!lineArchive(e, archive, what, codeField)) return false;
    const QString code = e.row.value(codeField);
    e.row.set(nameField, code.isEmpty() ? QString() : archiveName(e.db(), archive, code));
    return true;
}

bool lineDepartment(Edit& e)
{
    return lineNamedArchive(e, Archive::Department, QStringLiteral("部门"), QStringLiteral("cDepCode"), QStringLiteral("cDepName"));
}
bool linePerson(Edit& e)
{
    return lineNamedArchive(e, Archive::Person, QStringLiteral("业务员"), QStringLiteral("cPersonCode"),
                            QStringLiteral("cPersonName"));
}

RuleTable makeHeadRules(Side side)
{
    const PartnerColumns p = partnerColumns(side == Side::AP);
    RuleTable t;
    add(t, {QStringLiteral("cDwCode"), p.abbr, p.name, QStringLiteral("cDwName")}, headPartner);
    add(t, {QStringLiteral("cDeptCode"), QStringLiteral("cDepName")}, headDepartment);
    add(t, {QStringLiteral("cPerson"), QStringLiteral("cPersonName")}, headPerson);
    add(t, {kCurrency}, currency);
    add(t, {kRate}, rate);
    add(t, {QStringLiteral("iAmount_f")}, headForeignAmount);
    add(t, {QStringLiteral("iAmount")}, headLocalAmount);
    add(t, {QStringLiteral("dVouchDate")}, documentDate);
    add(t, {QStringLiteral("cSSCode"), QStringLiteral("cSSName")}, settleStyle);
    add(t, {QStringLiteral("cCode")}, account);
    add(t, {QStringLiteral("cItem_Class")}, itemClass);
    add(t, {QStringLiteral("cItemCode")}, itemCode);
    add(t, {QStringLiteral("cContractType"), QStringLiteral("cContractTypeName")}, contractType<kHeadContractType>);
    return t;
}

const RuleTable& headRules(Side side)
{
    static const RuleTable ar = makeHeadRules(Side::AR);
    static const RuleTable ap = makeHeadRules(Side::AP);
    return side == Side::AP ? ap : ar;
}

RuleTable makeLineRules(Side side)
{
    RuleTable r;
    add(r, {QStringLiteral("cType"), QStringLiteral("iType")}, lineKind);
    add(r, {QStringLiteral("cCusVen"), partnerColumns(side == Side::AP).abbr}, linePartner);
    add(r, {QStringLiteral("iAmt_f")}, foreignAmount<kLineF, kLineL>);
    add(r, {QStringLiteral("iAmt")}, localAmountRule<kLineF, kLineL>);
    add(r, {QStringLiteral("cKm")}, lineAccount);
    add(r, {QStringLiteral("cDepCode"), QStringLiteral("cDepName")}, lineDepartment);
    add(r, {QStringLiteral("cPersonCode"), QStringLiteral("cPersonName")}, linePerson);
    add(r, {QStringLiteral("cConType"), QStringLiteral("cContractTypeName")}, contractType<kLineContractType>);
    return r;
}

const RuleTable& lineRules(Side side)
{
    static const RuleTable ar = makeLineRules(Side::AR);
    static const RuleTable ap = makeLineRules(Side::AP);
    return side == Side::AP ? ap : ar;
}

Money amountOf(const RowValues& row, const QString& field) { return readAmount(row.value(field)).value_or(Money()); }

}  // namespace

RowValues blankHead(const Session& s, const QString& type, bool opening)
{
    RowValues h;
    h.set(QStringLiteral("cFlag"), s.sysId());
    h.set(QStringLiteral("cVouchType"), type);
    h.set(QStringLiteral("dVouchDate"), dateText(s.loginDate));
    h.set(QStringLiteral("cOperator"), s.operatorName);
    h.set(kCurrency, s.localCurrency);
    h.set(kRate, QStringLiteral("1"));
    for (const QString& f : headFlags()) h.set(f, QStringLiteral("False"));
    h.set(QStringLiteral("bStartFlag"), opening ? QStringLiteral("True") : QStringLiteral("False"));
    return h;
}

bool applyHeadField(const Session& s, DocRows& d, const QString& key, const QString& value, QString& errText)
{
    return applyHead(headRules(s.side), s, d, key, value, errText);
}

bool applyBodyField(const Session& s, DocRows& d, int row, const QString& key, const QString& value, QString& errText)
{
    return applyLine(lineRules(s.side), s, d, row, key, value, errText);
}

void fillLineDefaults(const Session& s, DocRows& d, int row)
{
    RowValues& l = d.lines[row - 1];
    const RowValues& h = d.head;
    const auto fill = [&l](const QString& field, const QString& value) {
        if (l.value(field).isEmpty() && !value.isEmpty()) l.set(field, value);
    };
    if (l.value(QStringLiteral("iType")).isEmpty()) {
        l.set(QStringLiteral("iType"), QString::number(kOwnKind));
        l.set(QStringLiteral("cType"), kindName(s.side, kOwnKind));
        l.set(QStringLiteral("bPrePay"), QStringLiteral("0"));
    }
    const PartnerColumns p = partnerColumns(s.isAp());
    if (l.value(QStringLiteral("cCusVen")).isEmpty()) {
        fill(QStringLiteral("cCusVen"), h.value(QStringLiteral("cDwCode")));
        fill(p.abbr, h.value(p.abbr));
    }
    fillLineStaff(h, l);
    // The head amount not yet on the other lines.
    const QList<QPair<QString, QString>> pairs{{QStringLiteral("iAmount"), QStringLiteral("iAmt")},
                                               {QStringLiteral("iAmount_f"), QStringLiteral("iAmt_f")}};
    for (const auto& [headField, lineField] : pairs) {
        if (!l.value(lineField).isEmpty()) continue;
        Money rest = amountOf(h, headField);
        for (int i = 0; i < d.lines.size(); ++i)
            if (i != row - 1 && !isDeletedLine(d.lines.at(i))) rest -= amountOf(d.lines.at(i), lineField);
        l.set(lineField, rowAmountText(rest > Money() ? rest : Money()));
    }
}

void flagsAsText(RowValues& head)
{
    for (const QString& f : headFlags()) head.set(f, xmlFlag(head.value(f)) ? QStringLiteral("True") : QStringLiteral("False"));
}

}  // namespace arap::closebill
