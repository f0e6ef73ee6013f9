#pragma once
// The entry into voucher making: the date check the cards run before the
// "是否立即制单？" question, the immediate voucher of one processing or
// document (MakeProcPZ, under the voucher-making claims), and the driver
// of a request list (MakePZ): it checks and locks every request, builds the
// work tables, assembles the vouchers and runs the voucher editor's host on
// them, then unlocks. What it shows besides messages (the wait window, the
// editor) comes from a VoucherMakingHost, so tests script it.
#include "vouchers/EntryBuilding.h"
#include "vouchers/VoucherRecords.h"

#include <QString>

namespace arap {

struct Session;

// Names of the two work tables: temporary tables of the session's own
// connection, so a fixed name never meets another login's.
inline QString ZDWorkTable1() { return QStringLiteral("TmpZD1"); }
inline QString ZDWorkTable2() { return QStringLiteral("TmpZD2"); }

// False with "制单日期不能小于单据日期！" in message when the voucher date
// lies before the document date; otherwise true with an empty message.
// Both texts are read as typed dates ("yyyy-MM-dd", "yyyy/MM/dd" or
// "yyyy.MM.dd"); a text that is no date gives nothing to compare, so the
// answer is true. Shows nothing.
bool CheckZDDate(const QString& voucherDate, const QString& documentDate, QString& message);

// Whether a detail-ledger row of the session's side for the processing
// (business code, number) carries a voucher. Raises the database's error.
bool HasVoucher(const Session& s, const QString& cProcStyle, const QString& cCancelNo);

// The voucher id of the processing's first row ("" when it has none), or
// "已进行取消操作" when the processing is gone. Reads the bad-debt
// settings for "9F", the note processings for "9A"-"9E" and "TP", else the
// detail ledger of the session's side. Raises the database's error.
QString GetProcPzId(const Session& s, const QString& cProcStyle, const QString& cCancelNo);

// What the driver shows of itself and the voucher editor it runs. The
// desktop's host is the wait window and the editor host window; tests
// script both and hand their own entry builder.
class VoucherMakingHost {
public:
    virtual ~VoucherMakingHost() = default;
    // The wait window: a text over a bar of the given steps (0: no bar).
    virtual void showWait(const QString& text, int steps)
    {
        (void)text;
        (void)steps;
    }
    virtual void stepWait() {}
    virtual void closeWait() {}
    // Progress of assembly's stages.
    virtual void assemblyProgress(const QString& text, int done, int total)
    {
        (void)text;
        (void)done;
        (void)total;
    }
    // The busy pointer while the work tables are built.
    virtual void busy(bool on) { (void)on; }
    // Runs the voucher editor's host in new mode on the vouchers waiting in
    // the interface table and unloads it; returns when the user closed the
    // editor.
    virtual void runEditorHost(const Session& s) = 0;

    // Empty: the run's own EntryBuilder.
    BuildEntries builder;
};

// Makes the vouchers of the requests. Per request in order: the
// processing must still be there without voucher ("已被其他人生成凭证或
// 取消操作"), its "ZD" lock is taken ("该客户已被锁定！" /
// "该供应商已被锁定！") and the check repeated under the lock; a request
// without date gets the login date. Then the work tables are made anew,
// assembly runs (its refusal shown) and on success the editor's host. Every
// lock is released before the answer, on every path; a database error
// shows "制单出现异常，原因为[...]" and answers false. True when the
// editor was opened, saved in or not. Callers from other subsystems take
// no claim for it.
bool MakePZ(const Session& s, clsZDList& requests, VoucherMakingHost& host);

// The voucher of one processing (business code, processing number) or
// document at once. An existing voucher: "凭证已生成,不能重复制单。"
// (information), nothing claimed. Otherwise one request (batch "1", the
// remembered voucher type, the voucher-making type) under the claims
// system id + "0402" and, on the payables side for codes beginning "0" and
// "XJ", + "0403" (a refusal gives back what was taken), then MakePZ.
// Always answers false; the callers use no result. The windows' form on
// the installed session is in shell/Vouchers.h.
bool MakeProcPZ(const Session& s, const QString& cProcStyle, const QString& cCancelNo, const QString& cVouchID,
                VoucherMakingHost& host);

}  // namespace arap
