/*
 * Checks field values and answers with a refusal text, an empty string meaning accepted. The
 * amount checks share one range test, and the two readers of typed numbers first pass
 * plainDecimalText, so the number parsers meet nothing but a sign, digits and a point. Column
 * sizes are kept as compact strings, expanded into a hash on the first lookup. ColumnByteLimit
 * gives 0 for an unlisted column, the same 0 that textRefusal takes as no limit, so its result can
 * be passed straight on.
 */
#include "platform/text/FieldRules.h"

#include "platform/text/ByteText.h"

#include <QHash>
#include <cmath>
#include <QStringList>

namespace arap {

QString textRefusal(const QString& caption, const QString& text, int maxBytes)
{
    // Tested before the length and whatever maxBytes is, so a column without a limit still refuses
    // NUL.
    if (text.contains(QChar(0))) return QStringLiteral("%1中不能含有空字符！").arg(caption);
    // Counts bytes, not characters: eleven Chinese characters are 22 bytes and exceed a limit of
    // 20, while ten just fit.
    if (maxBytes > 0 && LenByte(text) > maxBytes)
        return QStringLiteral("%1不能超过%2个字节(一个汉字占两个字节)！").arg(caption).arg(maxBytes);
    return QString();
}

// Both ends are inclusive, so exactly 999,999,999,999.99 passes with either sign.
bool amountInRange(Money amount) { return amount <= kMaxAmount && amount >= -kMaxAmount; }

// Kept apart from amountRefusal because centsAmountRefusal also needs it for a text that gave no
// Money at all. The figure is written out in the message and has to follow kMaxAmount when that
// changes.
QString amountRangeText(const QString& caption)
{
    return QStringLiteral("%1超出金额范围，绝对值不能超过999,999,999,999.99！").arg(caption);
}

QString amountRefusal(const QString& caption, Money amount)
{
    return amountInRange(amount) ? QString() : amountRangeText(caption);
}

QString controlCharRefusal(const QString& caption, const QString& text)
{
    // Tabs and line breaks fall below U+0020 and are refused too; U+007F and everything above it
    // pass.
    for (const QChar c : text)
        if (c.unicode() < 0x20) return QStringLiteral("%1中不能含有控制字符！").arg(caption);
    return QString();
}

namespace {

QString wrongText(const QString& caption, const QString& text)
{
    // Quotes at most 20 characters of the input, so a long pasted text cannot swell the message.
    return QStringLiteral("%1[%2]不正确！").arg(caption, text.left(20));
}

// Digits with at most one point and an optional sign; nothing else.
bool plainDecimalText(const QString& t)
{
    // The sign is skipped only in first place; anywhere else it ends in the false branch below.
    qsizetype i = (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) ? 1 : 0;
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        // Compared by code unit rather than isDigit, which would also accept full-width and other
        // Unicode digits.
        const char16_t c = t.at(i).unicode();
        if (c == u'.' && !point) point = true;
        else if (c >= u'0' && c <= u'9') ++digits;
        else return false;
    }
    // One digit on either side of the point is enough: ".5" and "5." pass, while "-", "." and an
    // empty text do not.
    return digits > 0;
}

}  // namespace

// Works in steps that rely on each other: group separators go first, then the shape is checked,
// then the decimals, and only then is the text parsed and held against the range and the sign. The
// out pointer may be null when only the verdict is wanted.
QString centsAmountRefusal(const QString& caption, const QString& text, bool negativeAllowed, Money* out)
{
    QString t = text.trimmed();
    // Cleared before any check, so after a refusal out holds zero and not the value of an earlier
    // call.
    if (out) *out = Money();
    if (t.isEmpty()) return QString();
    // Commas are dropped wherever they stand; their grouping is not checked, so "1,2,3" reads as
    // 123.
    t.remove(u',');
    if (!plainDecimalText(t)) return wrongText(caption, text.trimmed());
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0 && t.size() - dot - 1 > 2) {
        // Trailing zeros are no decimals of the amount.
        qsizetype end = t.size();
        while (end > dot + 3 && t.at(end - 1) == u'0') --end;
        // The loop stops at two decimals or at the last digit that is not zero. "1.2300" shrinks
        // to "1.23" and is accepted; "1.2340" stops at "1.234", where end is still beyond dot + 3,
        // and is refused.
        if (end > dot + 3) return QStringLiteral("%1最多两位小数！").arg(caption);
        t.truncate(end);
    }
    const std::optional<Money> m = Money::parse(t);
    // The shape is already known to be good, so a text that Money cannot parse is reported as out
    // of range too. The test of *m must come after the test of m.
    if (!m || !amountInRange(*m)) return amountRangeText(caption);
    if (!negativeAllowed && *m < Money()) return QStringLiteral("%1不能为负数！").arg(caption);
    if (out) *out = *m;
    return QString();
}

QString rateRefusal(const QString& caption, double rate)
{
    // The finite test is needed for NaN, which compares false with both bounds and would otherwise
    // be accepted.
    if (!std::isfinite(rate) || rate <= 0 || rate > kLargestRate)
        return QStringLiteral("%1必须是大于0且不超过1000000的数。").arg(caption);
    return QString();
}

// Unlike centsAmountRefusal, this refuses an empty text, takes no group separators, and leaves out
// untouched unless the rate is accepted.
QString rateTextRefusal(const QString& caption, const QString& text, double* out)
{
    const QString t = text.trimmed();
    if (!plainDecimalText(t)) return wrongText(caption, t);
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return wrongText(caption, t);
    if (const QString why = rateRefusal(caption, v); !why.isEmpty()) return why;
    if (out) *out = v;
    return QString();
}

namespace {

// Text columns with the longest value the schema allows, in bytes; a
// range "cDefine1-3" sizes cDefine1, cDefine2 and cDefine3.
struct TableLimits {
    const char* table;
    const char* columns;
};

// Each entry is a name, exactly one blank and a number, with commas between entries. A second
// blank would make the size read as 0, which means no limit. Adjacent literals are joined by the
// compiler, so a line that continues must end in its comma.
const TableLimits kLimits[] = {
    {"Ap_Vouch",
     "cLink 32, cFlag 2, cVouchType 2, cVouchID 30, cDwCode 20, cDeptCode 12, cPerson 8, cCode 15, cDigest 60, "
     "cexch_name 8, cPayCode 3, cPayName 20, caccountpid 20, caccountpname 40, cItem_Class 2, cItemCode 20, "
     "cItemName 60, cOperator 40, cCheckMan 40, cCoVouchType 2, cCoVouchID 30, cSrcNo 30, cVouchID1 30, cPZID 40, "
     "cDefine1-3 20, cDefine8 4, cDefine9 8, cDefine10 60, cDefine11-14 120"},
    {"Ap_Vouchs",
     "cLink 32, cCode 15, cDigest 60, cExch_Name 8, cDwCode 20, cDeptCode 12, cPerson 8, cItem_Class 2, "
     "cItemCode 20, cItemName 60, cDefine22-37 120"},
    {"Ap_CloseBill",
     "cFlag 2, cVouchType 2, cVouchID 30, cDwCode 20, cDeptCode 12, cPerson 8, cItem_Class 2, cItemCode 20, "
     "cItemName 60, cSSCode 3, cNoteNo 30, cCoVouchType 2, cCoVouchID 30, cDigest 60, cBank 100, cBankAccount 50, "
     "cNatBank 100, cNatBankAccount 50, cexch_name 8, cCode 15, cOperator 40, cCheckMan 40, cOrderNo 30, "
     "cContractType 10, cContractID 64, cDefine1-3 20, cDefine8 4, cDefine9 8, cDefine10 60, cDefine11-14 120"},
    {"Ap_CloseBills",
     "cCusVen 20, cKm 15, cXmClass 2, cXm 20, cItemName 60, cDepCode 12, cPersonCode 8, cOrderID 30, "
     "cConType 10, cConID 64, cDefine22-37 120"},
    {"Ap_Detail",
     "cFlag 2, cVouchType 2, cVouchSType 1, cVouchID 30, cDigest 60, cDwCode 20, cDeptCode 12, cPerson 8, "
     "cInvCode 20, cExch_Name 8, cOrderNo 30, cPayCode 3, cSSCode 3, cProcStyle 2, cCancelNo 40, cCoVouchType 2, "
     "cCoVouchID 30, cSign 1, cCode 15, cItem_Class 2, cItemCode 20, cItemName 60, cContractType 10, "
     "cContractID 64, BalancesGUID 36, cPZID 40, cGLSign 4, cDefine1-3 20, cDefine8 4, cDefine9 8, cDefine10 60, "
     "cDefine11-14 120"},
    {"SaleBillVouch",
     "cSBVCode 30, cVouchType 2, cCusCode 20, cDepCode 12, cPersonCode 8, cSTCode 2, cBusType 20, cSOCode 30, "
     "cDLCode 30, cPayCode 3, cexch_name 8, cHeadCode 15, cMemo 60, cbaccount 50, cbname 50, cMaker 40, "
     "cVerifier 40, cChecker 40, cInvalider 40, cDefine1-3 20, cDefine8 4, cDefine9 8, cDefine10 60, "
     "cDefine11-14 120"},
    {"SaleBillVouchs",
     "cInvCode 20, cIncomeSub 15, cMemo 60, cSOCode 30, cWhCode 10, cFree1-10 20, cClue 40, cDefine22-37 120"},
    {"PurBillVouch",
     "cPBVCode 30, cPBVBillType 2, cUnitCode 20, cVenCode 20, cDepCode 12, cPersonCode 8, cPTCode 2, cOrderCode 30, "
     "cPayCode 3, cExch_Name 8, cHeadCode 15, cPBVMemo 60, cInCode 30, cBusType 20, cPBVMaker 40, cPBVVerifier 40, "
     "cAccounter 40, cDefine1-3 20, cDefine8 4, cDefine9 8, cDefine10 60, cDefine11-14 120"},
    {"PurBillVouchs", "cInvCode 20, cDebitHead 15, cTaxHead 15, cItem_Class 2, cItemCode 20, cItemName 60, cItem_Name 60"},
    {"Customer",
     "cCusCode 20, cCusName 100, cCusAbbName 60, cCCCode 12, cDCCode 12, cCusDepart 12, cCusPPerson 10, "
     "cCusPayCond 20, cCusCreGrade 6, cCusHeadCode 20, cRelVendor 20, cTrade 10, cCusAddress 200, cCusPostCode 6, "
     "cCusRegCode 18, cCusBank 100, cCusAccount 50, cCusLPerson 10, cCusEmail 30, cCusPerson 10, cCusPhone 100, "
     "cCusFax 20, cCusBP 20, cCusHand 20, cCusOAddress 200, cCusOType 10, cCusWhCode 10, cCreatePerson 20, "
     "cModifyPerson 20, cofferGrade 20, cCusDefine1-3 20, cCusDefine4-6 60, cCusDefine7-10 120"},
    {"Vendor",
     "cVenCode 20, cVenName 100, cVenAbbName 60, cVCCode 12, cDCCode 12, cVenDepart 12, cVenPPerson 10, "
     "cVenPayCond 20, iVenCreGrade 6, cVenHeadCode 20, cRelCustomer 20, cTrade 10, cVenAddress 200, "
     "cVenPostCode 6, cVenRegCode 18, cVenBank 100, cVenAccount 50, cVenLPerson 10, cVenEmail 30, cVenPerson 10, "
     "cVenPhone 100, cVenFax 20, cVenBP 20, cVenHand 20, cVenIAddress 200, cVenIType 10, cVenWhCode 10, "
     "cCreatePerson 20, cModifyPerson 20, cBarCode 30, cVenDefine1-2 20, cVenDefine3 30, cVenDefine4-6 60, "
     "cVenDefine7-10 120"},
    {"CustomerClass", "cCCCode 12, cCCName 20"},
    {"VendorClass", "cVCCode 12, cVCName 20"},
    {"DistrictClass", "cDCCode 12, cDCName 20"},
    {"Department",
     "cDepCode 12, cDepName 20, cDepPerson 10, cDepProp 10, cDepPhone 20, cDepAddress 30, cDepMemo 20"},
    {"Person", "cPersonCode 8, cPersonName 20, cDepCode 12, cPersonProp 10"},
    {"Inventory", "cInvCode 20, cInvName 60, cInvAddCode 20, cInvStd 60, cInvCCode 12"},
    {"InventoryClass", "cInvCCode 12, cInvCName 20"},
    {"foreigncurrency", "cexch_name 8, cexch_code 4"},
    {"exch", "cexch_name 8, cdate 10"},
    {"SettleStyle", "cSSCode 3, cSSName 12"},
    {"PayCondition", "cPayCode 3, cPayName 20, cAccountPID 20"},
    {"userdef", "cClass 20, cItem 20, CitemName 40"},
    {"code",
     "ccode 15, ccode_name 40, cother 10, cexch_name 8, cmeasure 6, cass_item 2, cclass 14, cclassany 14, "
     "cbook_type 10, chelp 6, cgather 15, cclass_engl 50, cclassany_engl 50, ccode_engl 100, cbook_type_engl 50"},
};

// Used for both filling and lookup; lowering the case here is what makes names match in any case.
QString key(const QString& table, const QString& column) { return (table + QLatin1Char('.') + column).toLower(); }

// Expands kLimits into one hash entry per column. A name listed twice in a table, even in
// different case, keeps the later size.
QHash<QString, int> buildLimits()
{
    QHash<QString, int> out;
    for (const TableLimits& t : kLimits) {
        const QString table = QLatin1String(t.table);
        for (const QString& entry : QString::fromLatin1(t.columns).split(QLatin1Char(','))) {
            const QStringList parts = entry.trimmed().split(QLatin1Char(' '));
            const int bytes = parts.value(1).toInt();
            const QString name = parts.value(0);
            const qsizetype dash = name.indexOf(QLatin1Char('-'));
            if (dash < 0) {
                out.insert(key(table, name), bytes);
                continue;
            }
            // "cDefine11-14": the stem, then the numbers from 11 to 14.
            qsizetype digits = dash;
            while (digits > 0 && name.at(digits - 1).isDigit()) --digits;
            // In "cDefine11-14" the dash is at index 9 and digits walks back to 7, which leaves
            // the stem "cDefine". Both ends of the range are included, giving four entries.
            const QString stem = name.left(digits);
            for (int n = name.mid(digits, dash - digits).toInt(); n <= name.mid(dash + 1).toInt(); ++n)
                out.insert(key(table, stem + QString::number(n)), bytes);
        }
    }
    return out;
}

}  // namespace

int ColumnByteLimit(const QString& table, const QString& column)
{
    // Built once on the first call, under the language's thread-safe initialisation of local
    // statics, and only read afterwards.
    static const QHash<QString, int> limits = buildLimits();
    return limits.value(key(table, column), 0);
}

}  // namespace arap
