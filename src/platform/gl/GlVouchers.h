#pragma once
// The general ledger's voucher store: the vouchers waiting in the interface
// table, the stored vouchers (GL_accvouch) with their code remarks, the
// checks a voucher passes before it is stored, and the two saves (new,
// modified), each in one transaction that the caller's save callback joins:
// the voucher stays only when the callback answers true.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/docsvc/DocAnswer.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace arap {

// One voucher line: its columns by lower-case name, as the interface table
// or GL_accvouch gave them, code-remark columns included. Amounts (md, mc,
// md_f, mc_f) are Money units.
struct GlLine {
    QHash<QString, QVariant> col;

    QVariant value(const QString& name) const { return col.value(name.toLower()); }
    QString text(const QString& name) const;
    Money money(const QString& name) const;
    double number(const QString& name) const { return value(name).toDouble(); }
    bool flag(const QString& name) const { return value(name).toLongLong() != 0; }
    void set(const QString& name, const QVariant& v) { col.insert(name.toLower(), v); }
    // Every edit switch on and the account-control text: a line the user adds.
    static GlLine added(const QString& controlText);
};

// The edit switches of a line, as the window applies them.
struct GlLineRights {
    bool account = false;     // bcodeedit
    bool amounts = false;     // bvalueedit and not bvouchmoneyhold
    bool partner = false;     // bPCSedit, or bCusSupInput while empty
    bool person = false;      // the same
    bool department = false;  // bDeptedit
    bool item = false;        // bItemedit
    // With the line's own partner and person (bCusSupInput lets an empty
    // one be filled in).
    static GlLineRights of(const GlLine& line);
};

struct GlVoucher {
    QString csign;
    int number = 0;  // ino_id; 0 until stored
    int period = 0;  // iPeriod
    QDate date;      // doutbilldate (= dbill_date)
    int idoc = 0;
    QString maker, checker, booker, cashier;
    int iflag = 0;      // 1 void, 2 marked in error
    QString outNoId;    // coutno_id
    QString outSysName; // coutsysname
    QString outSign;    // coutsign
    std::vector<GlLine> lines;
    // Read from the interface table: its rows go when it is stored.
    bool waiting = false;

    bool stored() const { return number > 0; }
    bool isVoid() const { return iflag == 1; }
    bool booked() const { return !booker.isEmpty(); }
    // bvouchedit False on any line: only saving is left.
    bool readOnly() const;
    bool mayAddOrDelete() const;
    Money debit() const;
    Money credit() const;
};

// The voucher type's name from dsign ("记账凭证"), empty when unknown.
QString GlVoucherTypeName(Db& db, const QString& csign);
// The voucher types (cSign) in dsign order: by i_id, types without one last.
QStringList GlVoucherTypes(Db& db);

// Whether the account code satisfies the line's account-control text: a
// system id asks an account that system controls, "! AR AP #" one neither
// controls, "! id #" one that id does not; empty asks nothing.
bool GlControlAllows(const QString& controlText, const QString& accountOther);

// Audits and books every valid (not void, not in error) unbooked voucher
// of periods 1 … upToPeriod in the operator's name, keeping an auditor
// already there; the number of vouchers booked.
int BookGlVouchers(Db& db, int upToPeriod, const QString& operatorName);

class GlVoucherStore {
public:
    // The answer of the caller's save callback, given the stored lines (as
    // written: the columns the lines fill, in line order).
    using SaveCallback = std::function<bool(const RecordSet& storedLines)>;

    static inline const QString kWriteBackFailed = QStringLiteral("凭证回写失败，凭证未保存。");
    static inline const QString kPeriodChanged = QStringLiteral("修改凭证不能改变会计期间！");

    explicit GlVoucherStore(Session s) : m_s(std::move(s)) {}

    // The vouchers waiting in the interface table, by coutno_id, lines by
    // inid.
    std::vector<GlVoucher> loadWaiting();
    // A stored voucher by system, period, coutsign and voucher id.
    std::optional<GlVoucher> load(const QString& sysId, int period, const QString& outSign, const QString& outNoId);
    // By its own keys.
    std::optional<GlVoucher> load(int period, const QString& csign, int number);
    // Every voucher of the year by period, type and number.
    std::vector<GlVoucher> loadYear();

    // Moves the voucher to the date: dbill_date, doutbilldate, iPeriod and
    // ioutperiod of every line alike (period 0 outside the year).
    void setDate(GlVoucher& v, const QDate& date) const;

    // The first refusal, empty when the voucher may be stored.
    QString check(const GlVoucher& v);

    // Stores a new voucher: its number from the counter of its period and
    // type, lines 1 … n in shown order, then the callback. Refused: the
    // check's text, or kWriteBackFailed when the callback answers false;
    // nothing is stored then. Done, v carries its number and lines.
    DocAnswer saveNew(GlVoucher& v, const SaveCallback& callback);
    // Replaces the stored voucher's lines; type, number and period stay.
    DocAnswer saveModified(GlVoucher& v, const SaveCallback& callback);

private:
    std::vector<GlVoucher> group(const RecordSet& rows, const QStringList& keys, bool stored);
    void attachRemarks(std::vector<GlVoucher>& vouchers);
    void prepareLines(GlVoucher& v);
    // Writes the lines; the lines as written (the table's columns they
    // fill, in line order).
    RecordSet insertLines(const GlVoucher& v);
    DocAnswer finish(const GlVoucher& v, const RecordSet& lines, const SaveCallback& callback);

    Session m_s;
    // The type the last check found and its iSignSeq, for the save after it.
    std::optional<std::pair<QString, int>> m_checkedType;
};

}  // namespace arap
