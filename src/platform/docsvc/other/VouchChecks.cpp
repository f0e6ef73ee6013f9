// What an other document must be before it is saved: its type is one of
// the side's, its fields hold values of their kinds, its month is open,
// the archives it names exist and the operator may write them, its
// accounts are leaves (the head's one of the side's own), a foreign
// currency has a rate, and its lines balance the head.
#include "platform/docsvc/DocFields.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/other/VouchRules.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"

#include <QHash>

namespace arap::otherdoc {

namespace {

const QString kUnbalanced = QStringLiteral("表头金额与表体金额不平衡。");

// leaf comes from bend and controlledBy from cother in the code table.
struct AccountInfo {
    bool leaf = false;
    QString controlledBy;
};

// What the head names and the accounts of the head and the lines, in one
// statement: the first row counts the head's archives, one row follows per
// known account.
struct Archives {
    // A count of 0 means that no archive row has the code, which is also the result for a field
    // left blank; headRefusal tells the two apart.
    int types = 0;
    int partners = 0;
    int departments = 0;
    int persons = 0;
    QHash<QString, AccountInfo> accounts;
};

// Reads everything checkDoc needs to know about archives in one query, so the later checks work on
// this result and need no query for each line.
Archives readArchives(const Session& s, const DocRows& d)
{
    const RowValues& h = d.head;
    const PartnerColumns p = partnerColumns(s.isAp());
    const QString headAccount = h.value(QStringLiteral("cCode")).trimmed();
    // The head's account, if there is one, is handed over as the starting list, so head and line
    // accounts are looked up together.
    const QStringList codes =
        keptLineValues(d.lines, QStringLiteral("cCode"), headAccount.isEmpty() ? QStringList() : QStringList{headAccount});
    // The order must follow the question marks in the statement: type, partner, department,
    // person, and after them the account codes of the IN list.
    SqlParams params{h.value(QStringLiteral("cVouchType")).trimmed(), h.value(QStringLiteral("cDwCode")).trimmed(),
                     h.value(QStringLiteral("cDeptCode")).trimmed(), h.value(QStringLiteral("cPerson")).trimmed()};
    QString sql = QStringLiteral("SELECT 0 AS isAccount, NULL AS ccode, NULL AS bend, NULL AS cother, "
                                 "(SELECT COUNT(*) FROM Ap_VouchType WHERE cTypeCode = ?) AS nType, "
                                 "(SELECT COUNT(*) FROM %1 WHERE %2 = ?) AS nPartner, "
                                 "(SELECT COUNT(*) FROM Department WHERE cDepCode = ?) AS nDept, "
                                 "(SELECT COUNT(*) FROM Person WHERE cPersonCode = ?) AS nPerson")
                      .arg(p.table, p.code);
    // Without codes the second SELECT is left out, since an empty IN () is not valid SQL; accounts
    // then stays empty.
    if (!codes.isEmpty())
        sql += QStringLiteral(" UNION ALL SELECT 1, ccode, bend, cother, 0, 0, 0, 0 FROM code WHERE ccode IN (%1)")
                   .arg(valueMarks(codes, params));
    const RecordSet rs = s.db->query(sql, params);
    Archives a;
    // UNION ALL promises no row order, so isAccount tells the rows apart and not their position.
    for (int r = 0; r < rs.recordCount(); ++r) {
        if (rs.at(r, QStringLiteral("isAccount")).toInt() == 0) {
            a.types = rs.at(r, QStringLiteral("nType")).toInt();
            a.partners = rs.at(r, QStringLiteral("nPartner")).toInt();
            a.departments = rs.at(r, QStringLiteral("nDept")).toInt();
            a.persons = rs.at(r, QStringLiteral("nPerson")).toInt();
        } else {
            a.accounts.insert(rs.at(r, QStringLiteral("ccode")).toString(),
                              {rs.at(r, QStringLiteral("bend")).toBool(), rs.at(r, QStringLiteral("cother")).toString()});
        }
    }
    return a;
}

// "" when the account is a known leaf; at names the line.
QString accountRefusal(const QHash<QString, AccountInfo>& accounts, const QString& account, const QString& at)
{
    // Existence is tested first: value() on an unknown key gives a default AccountInfo with leaf
    // false, which would be reported as an account that is not a leaf.
    if (!accounts.contains(account)) return at + QStringLiteral("科目[") + account + QStringLiteral("]不存在！");
    if (!accounts.value(account).leaf) return at + QStringLiteral("科目[") + account + QStringLiteral("]不是末级科目！");
    return QString();
}

// The head's archives, its month and its own rights.
QString headRefusal(const Session& s, const RowValues& h, const Archives& known)
{
    const QString type = h.value(QStringLiteral("cVouchType")).trimmed();
    const QString partner = h.value(QStringLiteral("cDwCode")).trimmed();
    const QString dept = h.value(QStringLiteral("cDeptCode")).trimmed();
    const QString person = h.value(QStringLiteral("cPerson")).trimmed();
    // The type must both have the side's form and be found in Ap_VouchType; either failure gives
    // the same message.
    if (!isOwnType(type, s.letter()) || known.types == 0)
        return QStringLiteral("单据类型[") + type + QStringLiteral("]不正确！");
    const Columns& columns = headColumns(s.side);
    // Required fields come before the date test, so an empty date is reported as missing and not
    // as an incorrect date.
    if (const QString missing = missingRefusal(h, columns); !missing.isEmpty()) return missing;

    const QString dateText_ = h.value(QStringLiteral("dVouchDate")).trimmed();
    const QDate date = readDate(dateText_);
    // Opening documents are dated before the year.
    if (!documentDateAllowed(s.calendar, date, xmlFlag(h.value(QStringLiteral("bStartFlag")))))
        return QStringLiteral("单据日期[") + dateText_ + QStringLiteral("]不正确！");
    if (const QString bad = valueRefusal(h, columns); !bad.isEmpty()) return bad;
    // The closed month matters here only when regDateRefer is 0. With lastClosedPeriod 3, a date
    // in period 3 is refused and one in period 4 passes; a period of 0 or less is not tested.
    if (s.regDateRefer == 0) {
        const int period = s.calendar.periodOf(date);
        if (period > 0 && period <= s.lastClosedPeriod) return kDocumentMonthClosed;
    }
    // Measured after trimming, so blanks around the number do not count towards the 30.
    if (h.value(QStringLiteral("cVouchID")).trimmed().size() > 30) return QStringLiteral("单据编号不能超过30个字符！");

    // The partner is a required column and was tested above, so a count of 0 means an unknown
    // code. Department and person are optional, so their counts matter only when a code was given.
    if (known.partners == 0)
        return (s.isAp() ? QStringLiteral("供应商[") : QStringLiteral("客户[")) + partner + QStringLiteral("]不存在！");
    if (!dept.isEmpty() && known.departments == 0) return QStringLiteral("部门[") + dept + QStringLiteral("]不存在！");
    if (!person.isEmpty() && known.persons == 0)
        return QStringLiteral("业务员[") + person + QStringLiteral("]不存在！");
    // Rights come last, when partner and department are known to exist or the department is blank.
    return writeRightRefusal(s, partner, dept);
}

// The currency and its rate; a local document's rate is set to 1.
QString currencyRefusal(const Session& s, RowValues& h)
{
    const QString currency = h.value(QStringLiteral("cexch_name")).trimmed();
    if (!isLocalCurrency(s, currency) && !foreignCurrencyExists(*s.db, currency))
        return QStringLiteral("币种[") + currency + QStringLiteral("]不存在！");
    // A missing or unreadable rate counts as 0, which a foreign currency refuses below.
    const double rate = readNumber(h.value(QStringLiteral("iExchRate"))).value_or(0);
    // Overwrites whatever rate was typed. This has to happen before linesRefusal, which copies the
    // head's rate into lines that name no currency.
    if (isLocalCurrency(s, currency)) h.set(QStringLiteral("iExchRate"), QStringLiteral("1"));
    else if (rate <= 0) return QStringLiteral("外币单据必须输入汇率！");
    return QString();
}

// The lines, each tidied (direction, currency), and their balance.
QString linesRefusal(DocRows& d, const QHash<QString, AccountInfo>& accounts)
{
    RowValues& h = d.head;
    const QString currency = h.value(QStringLiteral("cexch_name")).trimmed();
    int lineNo = 0;
    // The sums start with the head's signed amounts and each line adds its own, so a balanced
    // document ends at zero. A debit head of 100 with credit lines of 60 and 40 gives 100 - 60 -
    // 40 = 0.
    Money sum = signedByDirection(h, QStringLiteral("iAmount"));
    Money sumF = signedByDirection(h, QStringLiteral("iAmount_f"));
    for (RowValues& l : d.lines) {
        // Skipped before counting, so the line number in a refusal counts only the lines that are
        // kept.
        if (isDeletedLine(l)) continue;
        ++lineNo;
        const QString at = QStringLiteral("第") + QString::number(lineNo) + QStringLiteral("行");
        if (const QString bad = valueRefusal(l, lineColumns()); !bad.isEmpty()) return at + bad;
        // A line without a direction takes the opposite of the head's, credit under a debit head.
        // It must be set before the sums below, because signedByDirection takes the sign from
        // bd_c.
        if (l.value(QStringLiteral("bd_c")).isEmpty())
            l.set(QStringLiteral("bd_c"), flagText(!xmlFlag(h.value(QStringLiteral("bd_c")))));
        l.set(QStringLiteral("cDirection"), xmlFlag(l.value(QStringLiteral("bd_c"))) ? QStringLiteral("借") : QStringLiteral("贷"));
        // Currency and rate are taken over together: a rate typed on a line that names no currency
        // is replaced by the head's.
        if (l.value(QStringLiteral("cExch_Name")).trimmed().isEmpty()) {
            l.set(QStringLiteral("cExch_Name"), currency);
            l.set(QStringLiteral("iExchRate"), h.value(QStringLiteral("iExchRate")));
        }
        const QString account = l.value(QStringLiteral("cCode")).trimmed();
        // A line may go without an account; only a named one must exist and be a leaf.
        if (!account.isEmpty())
            if (const QString bad = accountRefusal(accounts, account, at); !bad.isEmpty()) return bad;
        const Money lm = readAmount(l.value(QStringLiteral("iAmount"))).value_or(Money());
        const Money lf = readAmount(l.value(QStringLiteral("iAmount_f"))).value_or(Money());
        // Only a line with both amounts zero is refused, so a line of local 5 and foreign 0
        // passes. The head is stricter and needs both.
        if (lm.isZero() && lf.isZero()) return at + QStringLiteral("金额不能为零！");
        sum += signedByDirection(l, QStringLiteral("iAmount"));
        sumF += signedByDirection(l, QStringLiteral("iAmount_f"));
    }
    // A document without kept lines is not asked to balance. With lines, local and foreign amounts
    // must each come to zero; one does not make up for the other.
    if (lineNo > 0 && (!sum.isZero() || !sumF.isZero())) return kUnbalanced;
    return QString();
}

}  // namespace

// Returns the first refusal, or an empty text when the document may be saved. It also changes d:
// the rate of a local document, and the directions, currencies and rates of lines. A refusal can
// come after some of these were set, so d may be partly tidied even then.
QString checkDoc(const Session& s, DocRows& d)
{
    RowValues& h = d.head;
    const Archives known = readArchives(s, d);
    if (const QString r = headRefusal(s, h, known); !r.isEmpty()) return r;

    const QHash<QString, AccountInfo>& accounts = known.accounts;
    const QString account = h.value(QStringLiteral("cCode")).trimmed();
    // The head's account is optional too. When given, its cother must contain the side's system id
    // in upper or lower case, a condition that line accounts do not have.
    if (!account.isEmpty()) {
        if (const QString bad = accountRefusal(accounts, account, QString()); !bad.isEmpty()) return bad;
        if (!accounts.value(account).controlledBy.contains(s.sysId(), Qt::CaseInsensitive))
            return QStringLiteral("科目[") + account + QStringLiteral("]不是本系统的受控科目！");
    }
    // Must come before linesRefusal, which relies on the head's currency and rate being settled.
    if (const QString r = currencyRefusal(s, h); !r.isEmpty()) return r;

    const Money amount = readAmount(h.value(QStringLiteral("iAmount"))).value_or(Money());
    const Money amountF = readAmount(h.value(QStringLiteral("iAmount_f"))).value_or(Money());
    // Direction is carried by bd_c and not by a minus sign, so both head amounts must be above
    // zero.
    if (amount.isZero() || amountF.isZero()) return QStringLiteral("金额不能为零！");
    if (amount < Money() || amountF < Money()) return QStringLiteral("金额不能为负数！");
    return linesRefusal(d, accounts);
}

// Asks the database only for a number the user typed: the rule must allow typing, the number must
// differ from provisional, and retake must be off. In the other cases, and for an empty number, it
// returns no refusal.
QString duplicateNumberRefusal(const Session& s, const RowValues& h, const QString& provisional)
{
    Db& db = *s.db;
    const QString type = h.value(QStringLiteral("cVouchType")).trimmed();
    const QString number = h.value(QStringLiteral("cVouchID")).trimmed();
    if (number.isEmpty()) return QString();
    const NumberRule rule = readNumberRule(s, type);
    const bool typed = rule.allowsTyping() && number != provisional;
    if (typed && !rule.retake
        && db.scalar(QStringLiteral("SELECT 1 FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ?"), {type, number}).isValid())
        return kDuplicateNumber;
    return QString();
}

}  // namespace arap::otherdoc
