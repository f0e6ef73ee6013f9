/*
 * Deletes, modifies and reverses vouchers chosen from the voucher list. Each of the three list
 * operations first refuses when December is closed and then reads the voucher's first line.
 * Deletion and reversal go on under a VoucherLock and, inside it, a VoucherClaim. Deletion marks
 * the ledger lines and clears the links in one transaction, while modification and reversal run
 * VoucherEditorHost and afterwards remove the rows left in the interface table. Database errors
 * from the reads and writes prepared here end as a message and a false answer.
 */
#include "vouchers/VoucherUndo.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/gl/CodeRemarks.h"
#include "platform/gl/ZzPub.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/suite/SysInfo.h"
#include "vouchers/VoucherAssembly.h"
#include "vouchers/VoucherClaim.h"
#include "vouchers/VoucherEditorHost.h"
#include "vouchers/VoucherQuery.h"
#include "vouchers/VoucherSql.h"

#include <QLoggingCategory>
#include <optional>

namespace arap {

namespace {

Q_LOGGING_CATEGORY(lcVoucherUndo, "arap.vouchers.undo")

using vouchersql::write;

// What the refusals of deletion and modification say, in the order tested.
struct RefusalTexts {
    // Both sets of texts below are filled by position, so a field that is moved or added here must
    // be moved or added in both.
    QString booked, audited, cashier, closed, marked, supervisor;
};

const RefusalTexts kDeleteRefusals{
    QStringLiteral("此凭证已记账,不能删除"),         QStringLiteral("此凭证已审核，不能删除"),
    QStringLiteral("此凭证已经出纳签字,不能删除"),   QStringLiteral("此凭证所在期间已结账,不能删除"),
    QStringLiteral("此凭证为标错凭证,请去掉标错后再删除"), QStringLiteral("此凭证已经主管签字,不能删除")};
const RefusalTexts kModifyRefusals{
    QStringLiteral("此凭证已记账,不能修改"),         QStringLiteral("此凭证已审核，不能修改"),
    QStringLiteral("此凭证已经出纳签字,不能修改"),   QStringLiteral("此凭证所在期间已结账,不能修改"),
    QStringLiteral("此凭证为标错凭证,请去掉标错后再修改"), QStringLiteral("此凭证已经主管签字,不能修改")};

// The first line of the listed voucher (its id and the date it lists).
RecordSet firstLine(const Session& s, const ListedVoucher& v)
{
    // The date has to match as well as the id: a voucher whose dbill_date no longer equals the
    // listed one counts as not found. The state is read from the line with the lowest inid alone.
    return s.db->query(QStringLiteral("SELECT iPeriod, csign, ino_id, isignseq, dbill_date, cbook, ccheck, ccashier, iflag "
                                      "FROM GL_accvouch WHERE coutno_id = ? AND dbill_date = ? ORDER BY inid LIMIT 1"),
                       {v.id, dateText(v.date)});
}

// Null, an empty text and blanks all count as not filled.
bool filled(const Field& f) { return !f.toString().trimmed().isEmpty(); }

// The first refusal of the voucher's state, empty when none.
QString refusalOf(const Session& s, const RecordSet& line, const RefusalTexts& t)
{
    // Only the first reason that applies is reported, so a voucher both booked and audited is
    // refused as booked.
    if (filled(line.at(0, QStringLiteral("cbook")))) return t.booked;
    if (filled(line.at(0, QStringLiteral("ccheck")))) return t.audited;
    if (filled(line.at(0, QStringLiteral("ccashier")))) return t.cashier;
    const int period = s.calendar.periodOf(line.at(0, QStringLiteral("dbill_date")).toDate());
    // The period is worked out from the voucher's date by the session's calendar. The last closed
    // period itself is closed too: with 3 closed, a voucher of period 3 is refused and one of
    // period 4 passes.
    if (period <= s.lastClosedPeriod) return t.closed;
    if (line.at(0, QStringLiteral("iflag")).toInt() == 2) return t.marked;
    // The supervisor's signature is kept in another table, so this test costs a query and comes
    // last. The statement selects a constant, so a valid result means just that a signed row
    // exists.
    const bool signedByMaster =
        s.db->scalar(QStringLiteral("SELECT 1 FROM gl_ltdata1 WHERE iperiod = ? AND isignseq = ? AND ino_id = ? "
                                    "AND cMaster IS NOT NULL LIMIT 1"),
                     {line.at(0, QStringLiteral("iPeriod")).toInt(), line.at(0, QStringLiteral("isignseq")).toInt(),
                      line.at(0, QStringLiteral("ino_id")).toInt()})
            .isValid();
    return signedByMaster ? t.supervisor : QString();
}

// The general ledger's lock of one voucher for the span of the guard; a
// refusal is shown by the lock itself.
class VoucherLock {
public:
    // A refused lock raises nothing, so the caller must ask held() before it goes on.
    VoucherLock(const Session& s, int period, const QString& sign, int number, const QString& operation)
        : m_s(s), m_period(period), m_sign(sign), m_number(number)
    {
        m_held = ZzPub().LockOldVouch(s, period, sign, number, operation);
    }
    ~VoucherLock()
    {
        // A lock that was refused belongs to somebody else and must not be released here.
        if (!m_held) return;
        // An exception leaving a destructor would end the program, so a failed unlock is only
        // logged.
        try {
            ZzPub().UnLockVouch(m_s, m_period, m_sign, m_number);
        } catch (const std::exception& e) {
            // The lock then goes with the session.
            qCWarning(lcVoucherUndo).noquote() << "unlock of" << m_sign << m_number << "failed:" << VoucherErrorText(e);
        }
    }
    // A copy would release the same lock a second time.
    VoucherLock(const VoucherLock&) = delete;
    VoucherLock& operator=(const VoucherLock&) = delete;
    bool held() const { return m_held; }

private:
    // Kept by reference for the unlock, so the session must outlive the guard.
    const Session& m_s;
    int m_period;
    QString m_sign;
    int m_number;
    bool m_held = false;
};

bool decemberClosed(const Session& s, const QString& text)
{
    // 12 means the whole year is closed. With 11 or less the operation goes on, and for deletion
    // and modification refusalOf then tests the voucher's own period.
    if (s.lastClosedPeriod < 12) return false;
    SysMsgBox(s, text, mb::Information);
    return true;
}

// The summary of a reversing line.
QString reversalSummary(const QString& sign, int number)
{
    // For sign "记" and number 12 the summary reads "冲销凭证(记-0012)".
    return QStringLiteral("冲销凭证(") + VoucherNumberText(sign, number) + QLatin1Char(')');
}

void removeInterfaceRows(const Session& s, const QString& voucherId)
{
    // By the time this runs the voucher's outcome is settled, so a failure to tidy up is logged
    // and does not change the answer.
    try {
        write(s, QStringLiteral("DELETE FROM %1 WHERE coutno_id = ?").arg(VoucherInterfaceTable()), {voucherId});
    } catch (const std::exception& e) {
        qCWarning(lcVoucherUndo).noquote() << "interface rows of" << voucherId << "stay:" << VoucherErrorText(e);
    }
}

}  // namespace

// Asks the user, reads the voucher, locks it, tests its state, takes the claim and then writes.
// True is returned only after the commit; every refusal, a "no" and every caught error answer
// false.
bool DeleteVoucher(const Session& s, const ListedVoucher& v)
{
    if (decemberClosed(s, QStringLiteral("本年度十二月份已经结账,不能凭证删除功能！"))) return false;
    if (SysMsgBox(s, QStringLiteral("确定要删除此凭证吗"), mb::YesNo | mb::Question) != mb::IdYes) return false;
    // Declared outside the try block so that the catch branch can release the lock before it shows
    // its message.
    std::optional<VoucherLock> lock;
    try {
        // Read before locking, because the lock is taken by the period, sign and number found
        // here.
        const RecordSet line = firstLine(s, v);
        if (line.isEmpty()) {
            SysMsgBox(s, QStringLiteral("数据库中已查不到此凭证,删除失败"), mb::Information);
            return false;
        }
        lock.emplace(s, line.at(0, QStringLiteral("iPeriod")).toInt(), line.at(0, QStringLiteral("csign")).toString(),
                     line.at(0, QStringLiteral("ino_id")).toInt(), QStringLiteral("凭证删除"));
        // The lock has already told the user why, so no second message follows.
        if (!lock->held()) return false;
        if (const QString refusal = refusalOf(s, line, kDeleteRefusals); !refusal.isEmpty()) {
            // Released first, so that the voucher is not kept locked while the message waits for
            // the user.
            lock.reset();
            SysMsgBox(s, refusal, mb::Information);
            return false;
        }
        // Taken after the lock and declared inside the block, so it goes out of scope before the
        // lock does.
        const VoucherClaim claim(s, s.sysId() + QStringLiteral("31101"));
        if (!claim.held()) return false;
        // The mark on the voucher and the cleared links belong together: one without the other
        // would leave documents pointing at a deleted voucher, or a live voucher without its
        // documents.
        Transaction t(*s.db);
        // The lines stay in the ledger; iflag 1 on all of them marks the deletion, and
        // QueryVouchers leaves such vouchers out.
        write(s, QStringLiteral("UPDATE GL_accvouch SET iflag = 1 WHERE coutno_id = ?"), {v.id});
        ClearDeletedVoucherLinks(s, v.id);
        t.commit();
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcVoucherUndo).noquote() << "deletion of" << v.id << "failed:" << VoucherErrorText(e);
        lock.reset();
        SysMsgBox(s, QStringLiteral("凭证删除失败，请稍侯再试"), mb::Information);
        return false;
    }
}

// Does more than check: when nothing speaks against it, CheckPzEdit runs the editor before this
// returns. True means the editor was run, not that the user saved.
bool CheckVoucherModifiable(const Session& s, const ListedVoucher& v, VoucherEditor& editor)
{
    if (decemberClosed(s, QStringLiteral("本年度十二月份已经结账,不能修改凭证！"))) return false;
    QString refusal;
    try {
        const RecordSet line = firstLine(s, v);
        // A missing voucher and a refused state share one variable with the errors below, so a
        // single message box at the end serves them all.
        refusal = line.isEmpty() ? QStringLiteral("数据库中已查不到此凭证,修改失败") : refusalOf(s, line, kModifyRefusals);
    } catch (const std::exception& e) {
        refusal = QStringLiteral("凭证修改失败,原因为[") + VoucherErrorText(e) + QLatin1Char(']');
    }
    // Reached with an empty text only when the voucher's state allows the change, so a refused
    // voucher is neither written to nor opened.
    if (refusal.isEmpty()) refusal = CheckPzEdit(s, v.id, editor);
    if (refusal.isEmpty()) return true;
    SysMsgBox(s, refusal, mb::Information);
    return false;
}

QString CheckPzEdit(const Session& s, const QString& voucherId, VoucherEditor& editor)
{
    try {
        const RecordSet row = s.db->query(
            QStringLiteral("SELECT ino_id FROM Ap_Detail WHERE cPZID = ? AND iFlag < 5 ORDER BY Auto_ID LIMIT 1"), {voucherId});
        // Only a ledger row found with a Null number is refused; a voucher without such a ledger
        // row passes.
        if (!row.isEmpty() && row.at(0, 0).isNull())
            return QStringLiteral("该凭证为V3.01或更早期版本填制的凭证，不能修改");
        // Each line a document number of its own for the editor; a suffix
        // of the line's own number left by a run that never finished goes
        // first, so the suffixes never pile up.
        write(s, QStringLiteral("UPDATE GL_accvouch SET coutid = CASE WHEN coutid LIKE '% ' || CAST(inid AS TEXT) "
                                "THEN SUBSTR(coutid, 1, LENGTH(coutid) - LENGTH(CAST(inid AS TEXT)) - 1) ELSE coutid END "
                                "|| ' ' || CAST(inid AS TEXT) WHERE coutno_id = ? AND coutid IS NOT NULL"),
              {voucherId});
    } catch (const std::exception& e) {
        return QStringLiteral("凭证修改失败,原因为[") + VoucherErrorText(e) + QLatin1Char(']');
    }
    VoucherEditorHost host(s);
    // The host learns what to open from these members, so they are set before LoadZZPz.
    host.bModify = true;
    host.cPZID = voucherId;
    host.LoadZZPz(editor);
    // Runs whether or not the user saved, so nothing of this voucher waits in the interface table
    // for the next run.
    removeInterfaceRows(s, voucherId);
    return QString();
}

// The lock and the claim are both held until the editor has closed, since MakeHCPZ returns only
// then. The answer is true when the reversing voucher was saved.
bool ReverseVoucher(const Session& s, const ListedVoucher& v, VoucherEditor& editor)
{
    if (decemberClosed(s, QStringLiteral("本年度十二月份已经结账,不能执行冲销功能！"))) return false;
    std::optional<VoucherLock> lock;
    try {
        // A comparison with Null is never true, so the cbook condition drops both Null and empty
        // values and leaves booked vouchers only. A voucher that is not found at all gets the same
        // message as an unbooked one.
        const RecordSet line = s.db->query(
            QStringLiteral("SELECT ioutperiod, csign, ino_id FROM GL_accvouch WHERE coutno_id = ? AND dbill_date = ? "
                           "AND cbook <> '' ORDER BY inid LIMIT 1"),
            {v.id, dateText(v.date)});
        if (line.isEmpty()) {
            SysMsgBox(s, QStringLiteral("未记账凭证不能执行冲销功能！"), mb::Information);
            return false;
        }
        lock.emplace(s, line.at(0, 0).toInt(), line.at(0, 1).toString(), line.at(0, 2).toInt(), QStringLiteral("凭证红冲"));
    } catch (const std::exception& e) {
        // As in deletion, the lock goes before the message is shown.
        lock.reset();
        SysMsgBox(s, QStringLiteral("凭证冲销失败,原因为[") + VoucherErrorText(e) + QLatin1Char(']'), mb::Critical);
        return false;
    }
    if (!lock->held()) return false;
    // Asked with the lock already held, so the lock stays in place while the user decides. A "no"
    // releases it on return.
    if (SysMsgBox(s, QStringLiteral("确定要冲销凭证[") + v.number + QStringLiteral("]吗"), mb::YesNo | mb::Question) !=
        mb::IdYes)
        return false;
    const VoucherClaim claim(s, s.sysId() + QStringLiteral("31102"));
    // A refused claim ends here with false, and MakeHCPZ is not called.
    return claim.held() && MakeHCPZ(s, v.id, editor);
}

// Copies all lines of the voucher into the interface table under a new id and opens the editor on
// them. Amounts and quantities change their sign but keep their side: a debit of 100 becomes a
// debit of -100, not a credit. The copies carry no voucher number and take the login date, its
// period and the present operator, while accounts, partners and items stay as they were.
bool MakeHCPZ(const Session& s, const QString& voucherId, VoucherEditor& editor)
{
    // Stays empty until a number is drawn, which tells the catch branch whether there can be rows
    // to remove.
    QString newId;
    try {
        // Shows that the voucher exists and supplies the sign and number for the summary of the
        // reversing lines.
        const RecordSet v = s.db->query(
            QStringLiteral("SELECT iPeriod, csign, ino_id FROM GL_accvouch WHERE coutno_id = ? ORDER BY inid LIMIT 1"),
            {voucherId});
        if (v.isEmpty()) {
            SysMsgBox(s, QStringLiteral("该凭证不存在！"), mb::Critical);
            return false;
        }
        QString targets;
        QString values;
        // The remark columns are read from the database, so the statement's column list and its
        // value list are built in one loop. A column x adds ",x" to one and ",b.x" to the other,
        // and both must keep the same order; without such columns both stay empty.
        for (const CodeRemarkField& f : CodeRemarkFields(*s.db)) {
            targets += QLatin1Char(',') + f.column;
            values += QStringLiteral(",b.") + f.column;
        }
        // Comes before the insert below, which needs the table to be there.
        CreateVoucherInterfaceTable(*s.db);
        newId = GetCancelNo(s, QStringLiteral("APHC"));
        const QString accId = s.sysInfo ? s.sysInfo->AccId() : QString();
        // The first code-remark row of each line is picked in the statement.
        write(s,
              QStringLiteral(
                  "INSERT INTO %1 (csign,ino_id,inid,cbill,doutbilldate,ccashier,idoc,ctext1,ctext2,cexch_name,cdigest,"
                  "ccode,md,mc,md_f,mc_f,nfrat,nd_s,nc_s,csettle,cn_id,dt_date,cdept_id,cperson_id,ccus_id,csup_id,"
                  "citem_id,citem_class,cname,ccode_equal,bvouchedit,bvouchaddordele,bvouchmoneyhold,bvalueedit,"
                  "bcodeedit,ccodecontrol,bpcsedit,bdeptedit,bitemedit,bcussupinput,coutaccset,ioutyear,coutsysname,"
                  "coutsysver,ioutperiod,coutsign,coutno_id,doutdate,coutbillsign,coutid,iflag,cDefine1,cDefine2,"
                  "cDefine3,cDefine4,cDefine5,cDefine6,cDefine7,cDefine8,cDefine9,cDefine10,cDefine11,cDefine12,"
                  "cDefine13,cDefine14,cDefine15,cDefine16%2) "
                  "SELECT a.csign,NULL,a.inid,CAST(? AS TEXT),CAST(? AS TEXT),NULL,a.idoc,a.ctext1,a.ctext2,a.cexch_name,CAST(? AS TEXT),a.ccode,-a.md,-a.mc,"
                  "-a.md_f,-a.mc_f,a.nfrat,-a.nd_s,-a.nc_s,a.csettle,a.cn_id,a.dt_date,a.cdept_id,a.cperson_id,"
                  "a.ccus_id,a.csup_id,a.citem_id,a.citem_class,a.cname,a.ccode_equal,a.bvouchedit,"
                  "a.bvouchaddordele,a.bvouchmoneyhold,a.bvalueedit,a.bcodeedit,a.ccodecontrol,a.bpcsedit,"
                  "a.bdeptedit,a.bitemedit,a.bcussupinput,CAST(? AS TEXT),CAST(? AS INTEGER),CAST(? AS TEXT),NULL,"
                  "CAST(? AS INTEGER),a.coutsign,CAST(? AS TEXT),a.doutdate,a.coutbillsign,"
                  "a.coutid,a.iflag,a.cDefine1,a.cDefine2,a.cDefine3,a.cDefine4,a.cDefine5,a.cDefine6,a.cDefine7,"
                  "a.cDefine8,a.cDefine9,a.cDefine10,a.cDefine11,a.cDefine12,a.cDefine13,a.cDefine14,a.cDefine15,"
                  "a.cDefine16%3 FROM GL_accvouch a LEFT JOIN GL_CodeRemark b ON b.i_id = (SELECT MIN(r.i_id) FROM "
                  "GL_CodeRemark r WHERE r.iPeriod = a.iPeriod AND r.cSign = a.csign AND r.ino_id = a.ino_id AND "
                  "r.inid = a.inid) WHERE a.coutno_id = ? ORDER BY a.inid")
                  .arg(VoucherInterfaceTable(), targets, values),
              {s.operatorName, dateText(s.loginDate),
               reversalSummary(v.at(0, 1).toString(), v.at(0, 2).toInt()), accId, s.calendar.year(), s.sysId(),
               s.calendar.periodOf(s.loginDate), newId, voucherId});
    } catch (const std::exception& e) {
        qCWarning(lcVoucherUndo).noquote() << "reversal of" << voucherId << "failed:" << VoucherErrorText(e);
        if (!newId.isEmpty()) removeInterfaceRows(s, newId);
        SysMsgBox(s, QStringLiteral("凭证冲销失败,原因为[") + VoucherErrorText(e) + QLatin1Char(']'), mb::Critical);
        return false;
    }
    VoucherEditorHost host(s);
    host.bHC = true;
    // This is the id of the voucher being reversed; the prepared lines stand in the interface
    // table under newId.
    host.cPZID = voucherId;
    host.LoadZZPz(editor);
    // Removes by the new id, since the copied lines were written under it and not under the
    // original's.
    removeInterfaceRows(s, newId);
    return host.bSave;
}

}  // namespace arap
