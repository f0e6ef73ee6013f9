/*
 * Turns a list of voucher requests into general ledger vouchers. MakePZ checks that each
 * processing still waits for its voucher, locks it, checks all again, assembles the entries in two
 * work tables and hands over to the editor; the locks taken are given back afterwards, also after
 * a refusal or a caught error. MakeProcPZ does this for a single processing and holds the module's
 * claims meanwhile. The queries before them tell whether a processing has a voucher, was undone or
 * is marked as needing none.
 */
#include "vouchers/VoucherMaking.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Guards.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/suite/Login.h"
#include "platform/text/DateText.h"
#include "vouchers/VoucherAssembly.h"
#include "vouchers/VoucherClaim.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/NoVoucher.h"

#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace arap {

namespace {

Q_LOGGING_CATEGORY(lcVoucherMaking, "arap.vouchers.making")

const QString kLockType = QStringLiteral("ZD");
const QString kLockOperation = QStringLiteral("制单");
const QString kTakenMeanwhile = QStringLiteral("已被其他人生成凭证或取消操作");
// Returned in place of a voucher id when the processing has no row. It must not be empty, since an
// empty answer means that the processing still waits for its voucher.
const QString kGone = QStringLiteral("已进行取消操作");
// Requests a statement of the driver's checks on SQLite (two marks each).
constexpr int kRequestsPerCheck = 64;

// Gives one of three answers: kGone without a row, an empty text when the first row has no voucher
// (a Null reads as empty), else the voucher's id.
QString firstVoucher(const Session& s, const QString& sql, const SqlParams& params)
{
    const RecordSet r = s.db->query(sql, params);
    if (r.isEmpty()) return kGone;
    return r.at(0, 0).toString();
}

// These codes keep their voucher id in Ap_Note_Sub, so the ledger query in stillWaiting cannot
// answer for them.
const QStringList kNoteCodes = {QStringLiteral("9A"), QStringLiteral("9B"), QStringLiteral("9C"),
                                QStringLiteral("9D"), QStringLiteral("9E"), QStringLiteral("TP")};

// Whether each request still waits for its voucher, as GetProcPzId answers
// it: the processings of the ledger many a statement, the others one by one.
std::vector<bool> stillWaiting(const Session& s, const clsZDList& requests)
{
    const long n = requests.count();
    // Slot i - 1 belongs to request i, as the list counts from 1. The ledger vector below keeps
    // these list positions, so the grouped answers find their way back to the right slot.
    std::vector<bool> open(size_t(n), false);
    std::vector<long> ledger;
    for (long i = 1; i <= n; ++i) {
        const clsZD& r = *requests.item(i);
        if (r.cProcStyle == QLatin1String("9F") || kNoteCodes.contains(r.cProcStyle))
            open[size_t(i - 1)] = GetProcPzId(s, r.cProcStyle, r.cCancelNo).isEmpty();
        else
            ledger.push_back(i);
    }
    // Two marks a request: on SQLite few enough to prepare cheaply.
    const size_t perStatement = s.db->isSqlite() ? size_t(kRequestsPerCheck) : 200;
    // On SQLite 130 ledger requests make three statements, of 64, 64 and 2 requests; the full ones
    // carry 129 marks, two a request and one for the system id.
    for (size_t from = 0; from < ledger.size(); from += perStatement) {
        const size_t to = std::min(ledger.size(), from + perStatement);
        QStringList tuples;
        SqlParams params;
        for (size_t k = from; k < to; ++k) {
            const clsZD& r = *requests.item(ledger[k]);
            tuples << QStringLiteral("(?, ?)");
            params.push_back(r.cProcStyle);
            params.push_back(r.cCancelNo);
        }
        // Goes last because the mark for cFlag stands after all the pairs in the statement's text.
        params.push_back(s.sysId());
        // The voucher on the first row of each processing, as GetProcPzId
        // reads it, '' for none; Null when the processing has no row (undone).
        const RecordSet rows = s.db->query(
            QStringLiteral("WITH k(s, n) AS (VALUES %1) SELECT k.s, k.n, "
                           "(SELECT COALESCE(d.cPZID, '') FROM Ap_Detail d WHERE d.cProcStyle = k.s AND d.cCancelNo = k.n "
                           "AND d.cFlag = ? ORDER BY d.Auto_ID LIMIT 1) FROM k")
                .arg(tuples.join(QStringLiteral(", "))),
            params);
        // Keyed by code and number, so the order of the returned rows does not matter and a
        // request listed twice gets the same answer twice. The separator keeps pairs apart that
        // would join to the same text, such as "9" with "P1" and "9P" with "1".
        QSet<QString> waiting;
        for (int r = 0; r < rows.recordCount(); ++r)
            if (!rows.at(r, 2).isNull() && rows.at(r, 2).toString().isEmpty())
                waiting.insert(rows.at(r, 0).toString() + QChar(0x1f) + rows.at(r, 1).toString());
        for (size_t k = from; k < to; ++k) {
            const clsZD& r = *requests.item(ledger[k]);
            open[size_t(ledger[k] - 1)] = waiting.contains(r.cProcStyle + QChar(0x1f) + r.cCancelNo);
        }
    }
    return open;
}

}  // namespace

QString PassedOverReport(const QStringList& passedOver)
{
    return QStringLiteral("以下处理的分录借贷相抵，无需生成凭证，已移出制单列表：\n") + passedOver.join(QLatin1Char('\n'));
}

// One marked ledger row is enough. Without a database the answer is false, where HasVoucher and
// GetProcPzId raise an error.
bool MarkedNoVoucher(const Session& s, const QString& cProcStyle, const QString& cCancelNo)
{
    if (!s.db) return false;
    return s.db
        ->scalar(QStringLiteral("SELECT 1 FROM Ap_Detail d JOIN arap_NoVoucher m ON m.Auto_ID = d.Auto_ID "
                                "WHERE d.cFlag = ? AND d.cProcStyle = ? AND d.cCancelNo = ? LIMIT 1"),
                 {s.sysId(), cProcStyle, cCancelNo})
        .isValid();
}

bool CheckZDDate(const QString& voucherDate, const QString& documentDate, QString& message)
{
    // Cleared first so that a date that passes leaves no text from an earlier call.
    message.clear();
    // Read as the date boxes take them; a text that is no date compares
    // with nothing.
    const DateForms typed{.time = false, .oneSeparator = true};
    const QDate voucher = readDate(voucherDate, typed);
    const QDate document = readDate(documentDate, typed);
    if (!voucher.isValid() || !document.isValid()) return true;
    // The same day passes; a voucher dated one day before its document is refused.
    if (voucher < document) {
        message = QStringLiteral("制单日期不能小于单据日期！");
        return false;
    }
    return true;
}

bool HasVoucher(const Session& s, const QString& cProcStyle, const QString& cCancelNo)
{
    if (!s.db) throw Error(-1, QStringLiteral("HasVoucher"), QStringLiteral("数据库连接未打开"));
    return s.db
        ->scalar(QStringLiteral("SELECT 1 FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ? "
                                "AND cPZID IS NOT NULL LIMIT 1"),
                 {s.sysId(), cProcStyle, cCancelNo})
        .isValid();
}

// The first row by id speaks for the whole processing. The provision and the notes are read by
// code and number alone, the ledger by system id as well. stillWaiting repeats the ledger query
// for many requests, so its filter and order must change together with this one.
QString GetProcPzId(const Session& s, const QString& cProcStyle, const QString& cCancelNo)
{
    if (!s.db) throw Error(-1, QStringLiteral("GetProcPzId"), QStringLiteral("数据库连接未打开"));
    if (cProcStyle == QLatin1String("9F"))
        return firstVoucher(s, QStringLiteral("SELECT cPZID FROM Ar_BadPara WHERE cProcStyle = ? AND cCancelNo = ? "
                                              "ORDER BY ID LIMIT 1"),
                            {cProcStyle, cCancelNo});
    if (kNoteCodes.contains(cProcStyle))
        return firstVoucher(s, QStringLiteral("SELECT cPZID FROM Ap_Note_Sub WHERE cProcStyle = ? AND cCancelNo = ? "
                                              "ORDER BY ID LIMIT 1"),
                            {cProcStyle, cCancelNo});
    return firstVoucher(s, QStringLiteral("SELECT cPZID FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ? AND cFlag = ? "
                                          "ORDER BY Auto_ID LIMIT 1"),
                        {cProcStyle, cCancelNo, s.sysId()});
}

// True means that the entries were assembled and the editor host returned, not that the user saved
// a voucher. Requests without a valid document date are given the login date.
bool MakePZ(const Session& s, clsZDList& requests, VoucherMakingHost& host)
{
    // Holds only the numbers this run locked itself, so the unlocking at the end does not release
    // a lock that was refused here.
    std::vector<QString> locked;
    bool result = false;
    // A message closes the wait window first, as the module's box does.
    auto tell = [&](const QString& text, int flags) {
        host.closeWait();
        SysMsgBox(s, text, flags);
    };
    try {
        bool allLocked = true;
        host.showWait(QStringLiteral("正在对单据加锁"), int(requests.count()));
        // Whether each processing still waits for its voucher, read for all
        // requests at once: the requests before the first that does not are
        // locked, then the run ends there.
        const std::vector<bool> open = stillWaiting(s, requests);
        for (long i = 1; i <= requests.count() && allLocked; ++i) {
            clsZD& r = *requests.item(i);
            if (!open[size_t(i - 1)]) {
                tell(kTakenMeanwhile, mb::Information);
                allLocked = false;
                break;
            }
            // A session without a lock service counts as a refused lock: nothing is assembled
            // without locks.
            if (!s.locks || !s.locks->lock(kLockType, kLockOperation, s.operatorName, s.machineName, r.cCancelNo)) {
                tell(s.isAp() ? QStringLiteral("该供应商已被锁定！") : QStringLiteral("该客户已被锁定！"), mb::Information);
                allLocked = false;
                break;
            }
            // Noted at once, so that an error in a later step still finds the lock in the list.
            locked.push_back(r.cCancelNo);
            if (!r.dBillDate.isValid()) r.dBillDate = s.loginDate;
            host.stepWait();
        }
        // Someone may have made a voucher or undone a processing before
        // its lock: all read again once all are locked.
        if (allLocked) {
            const std::vector<bool> still = stillWaiting(s, requests);
            if (std::find(still.begin(), still.end(), false) != still.end()) {
                tell(kTakenMeanwhile, mb::Information);
                allLocked = false;
            }
        }
        if (allLocked) {
            host.busy(true);
            // Tables left from an earlier run would mix their rows into this one. Only the first
            // is created here; the name of the second goes to AssemblePZ.
            s.db->exec(QStringLiteral("DROP TABLE IF EXISTS ") + ZDWorkTable1());
            s.db->exec(QStringLiteral("DROP TABLE IF EXISTS ") + ZDWorkTable2());
            CreateZDTmp(s, ZDWorkTable1());
            const AssemblyAnswer a =
                AssemblePZ(s, requests, ZDWorkTable1(), ZDWorkTable2(), host.builder,
                           [&](int done, int total, const QString& text) { host.assemblyProgress(text, done, total); });
            host.closeWait();
            host.busy(false);
            // Shown before the outcome is looked at, so the user learns of the processings passed
            // over even when assembly then refuses.
            if (!a.passedOver.isEmpty()) SysMsgBox(s, PassedOverReport(a.passedOver), mb::Information);
            if (!a.ok) {
                if (!a.refusal.isEmpty()) SysMsgBox(s, a.refusal, a.flags);
            } else {
                // Set before the editor runs; an error out of the editor host lands in the handler
                // below, which sets it back to false.
                result = true;
                host.runEditorHost(s);
            }
        }
    } catch (const std::exception& e) {
        // The error may have come while the host was marked busy, so this is lifted before the
        // message box opens.
        host.busy(false);
        qCWarning(lcVoucherMaking).noquote() << "voucher making failed:" << VoucherErrorText(e);
        tell(QStringLiteral("制单出现异常，原因为[") + VoucherErrorText(e) + QLatin1Char(']'), mb::Critical);
        result = false;
    }

    // Reached after success, refusal and caught error alike. On success the editor host has
    // returned by now, so the processings stay locked while the user edits.
    host.showWait(QStringLiteral("正在解锁单据"), int(locked.size()));
    for (const QString& key : locked) {
        // Caught for each key, so one failed unlock does not keep the remaining ones locked. The
        // lock service is present here, since a key enters the list only after locking through it.
        try {
            s.locks->unlock(kLockType, key);
        } catch (const std::exception& e) {
            // The lock then goes with the session.
            qCWarning(lcVoucherMaking).noquote() << "unlock" << key << "failed:" << VoucherErrorText(e);
        }
        host.stepWait();
    }
    host.closeWait();
    host.busy(false);
    return result;
}

bool MakeProcPZ(const Session& s, const QString& cProcStyle, const QString& cCancelNo, const QString& cVouchID,
                VoucherMakingHost& host)
{
    if (!s.db) return false;
    clsZDList list;
    try {
        // Checked before any claim is taken, so a repeated request ends with a message alone.
        // MakePZ checks again under its locks.
        if (HasVoucher(s, cProcStyle, cCancelNo)) {
            SysMsgBox(s, QStringLiteral("凭证已生成,不能重复制单。"), mb::Information);
            return false;
        }
        auto r = ProcessingVoucherRequest(s, cProcStyle, cCancelNo);
        r->cVouchID = cVouchID;
        list.Add(r);
    } catch (const std::exception& e) {
        SysMsgBox(s, QStringLiteral("制单出现异常，原因为[") + VoucherErrorText(e) + QLatin1Char(']'), mb::Critical);
        return false;
    }

    // Lives until the function returns and so spans the whole of MakePZ, the editor included.
    const VoucherClaim making(s, s.sysId() + QStringLiteral("0402"));
    if (!making.held()) return false;
    // Declared outside the condition so that the second claim, taken only for payables codes
    // beginning with "0" or "XJ", outlives the block and also covers MakePZ.
    std::optional<VoucherClaim> purchases;
    if (s.isAp() && (cProcStyle.startsWith(QLatin1Char('0')) || cProcStyle == QLatin1String("XJ"))) {
        purchases.emplace(s, s.sysId() + QStringLiteral("0403"));
        if (!purchases->held()) return false;
    }
    MakePZ(s, list, host);
    return false;
}

}  // namespace arap
