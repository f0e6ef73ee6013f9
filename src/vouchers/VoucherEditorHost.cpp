#include "vouchers/VoucherEditorHost.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Messages.h"
#include "platform/text/ByteText.h"
#include "vouchers/VoucherAssembly.h"
#include "vouchers/VoucherMaking.h"
#include "vouchers/VoucherSql.h"
#include "vouchers/VoucherWriteBack.h"

#include <QLoggingCategory>
#include <QSet>
#include <algorithm>

namespace arap {

namespace {

Q_LOGGING_CATEGORY(lcEditorHost, "arap.vouchers.editorhost")

using vouchersql::insertChunked;
using vouchersql::makeHelper;
using vouchersql::textOrNull;
using vouchersql::write;

const QString kAccountControl = QStringLiteral("! AR AP #");
const QString kOutIdMap = QStringLiteral("arap_ZDOutId");

// One statement of the clean-up after the editor closed: its error is
// logged and the next one runs.
void quietly(const char* what, const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& e) {
        qCWarning(lcEditorHost) << what << "failed:" << e.what();
    }
}

QString voucherOf(const RecordSet& lines)
{
    return lines.isEmpty() ? QString() : lines.at(0, QStringLiteral("coutno_id")).toString();
}

// The document number before the line-number suffix the voucher list adds
// for a modification (" " + line number), trailing blanks cut.
QString withoutLineSuffix(const QString& outId)
{
    const int blank = outId.lastIndexOf(QLatin1Char(' '));
    if (blank < 0) return outId;
    bool number = false;
    outId.mid(blank + 1).toInt(&number);
    if (!number) return outId;
    QString cut = outId.left(blank);
    while (cut.endsWith(QLatin1Char(' '))) cut.chop(1);
    return cut;
}

}  // namespace

namespace {

// The links of the voucher in the documents and the detail ledger; a
// deletion also clears the advance account of the receipts it linked.
void clearLinks(const Session& s, const QString& voucherId, bool deletion)
{
    const SqlParams v{voucherId};
    if (s.isAp()) {
        write(s, QStringLiteral("UPDATE PurBillVouchs SET cClue = NULL, dSignDate = NULL WHERE cClue = ?"), v);
        // Outsourcing invoice lines carry the link as purchase lines do.
        write(s, QStringLiteral("UPDATE OM_PurBillVouchs SET cClue = NULL, dSignDate = NULL WHERE cClue = ?"), v);
    } else {
        write(s, QStringLiteral("UPDATE SaleBillVouchs SET cClue = NULL, dSignDate = NULL WHERE cClue = ?"), v);
        write(s, QStringLiteral("UPDATE Ar_BadPara SET cPZID = NULL WHERE cPZID = ?"), v);
    }
    write(s, QStringLiteral("UPDATE Ap_Vouch SET cPZID = NULL WHERE cPZID = ?"), v);
    write(s, deletion ? QStringLiteral("UPDATE Ap_CloseBill SET cPZID = NULL, cPreCode = NULL WHERE cPZID = ?")
                      : QStringLiteral("UPDATE Ap_CloseBill SET cPZID = NULL WHERE cPZID = ?"),
          v);
    write(s, QStringLiteral("UPDATE Ap_Note_Sub SET cPZID = NULL, cCode = NULL WHERE cPZID = ?"), v);
    write(s, QStringLiteral("UPDATE CM_Balance SET cPZID = NULL WHERE cPZID = ?"), v);
    write(s, QStringLiteral("DELETE FROM Ap_Detail WHERE cPZID = ? AND iFlag = 3"), v);
    // The account a row was posted to stays: the account lists read it.
    write(s, QStringLiteral("UPDATE Ap_Detail SET cPZID = NULL, cGLSign = NULL, iGLno_id = NULL WHERE cPZID = ?"), v);
}

}  // namespace

void ClearVoucherLinks(const Session& s, const QString& voucherId)
{
    clearLinks(s, voucherId, false);
    write(s, QStringLiteral("UPDATE GL_accvouch SET coutsysname = NULL WHERE coutno_id = ?"), {voucherId});
}

void ClearDeletedVoucherLinks(const Session& s, const QString& voucherId) { clearLinks(s, voucherId, true); }

void VoucherEditorHost::ShowMsg(const QString& text)
{
    if (m_editor) m_editor->ShowMsg(text);
}

bool VoucherEditorHost::LoadZZPz(VoucherEditor& editor)
{
    m_editor = &editor;
    struct Done {
        VoucherEditorHost& h;
        ~Done() { h.m_editor = nullptr; }
    } done{*this};
    bSave = false;
    m_saved.clear();
    m_facts.reset();
    editor.prepare(m_s, kAccountControl);
    editor.setSaveHandler([this](const RecordSet& lines) {
        bool ok = false;
        ARPZ_Save(lines, ok);
        return ok;
    });

    const QString sys = m_s.sysId();
    if (bModify) {
        const RecordSet v = m_s.db->query(
            QStringLiteral("SELECT coutsysname, iPeriod, coutsign FROM GL_accvouch WHERE coutno_id = ? ORDER BY inid LIMIT 1"),
            {cPZID});
        if (v.isEmpty()) {
            SysMsgBox(m_s, QStringLiteral("凭证未发现！"), mb::Critical);
            return false;
        }
        editor.StartUpPz(sys, sys + QStringLiteral("31101"), 2, QStringLiteral("CN"), sys,
                         v.at(0, QStringLiteral("iPeriod")).toInt(), v.at(0, QStringLiteral("coutsign")).toString(),
                         cPZID);
    } else {
        editor.StartUpPz(sys, sys + QStringLiteral("0508"), 0, QStringLiteral("CN"));
    }
    finish();
    return true;
}

void VoucherEditorHost::finish()
{
    // Only what was committed counts: a save rolled back left no lines.
    QStringList stored;
    quietly("saved vouchers", [&] {
        // Many vouchers a statement; on SQLite few enough marks to prepare
        // cheaply.
        const qsizetype perStatement = m_s.db->isSqlite() ? vouchersql::kHelperMarks : 200;
        QSet<QString> found;
        for (qsizetype from = 0; from < m_saved.size(); from += perStatement) {
            const QStringList ids = m_saved.mid(from, perStatement);
            const RecordSet rs = m_s.db->query(
                QStringLiteral("SELECT DISTINCT coutno_id FROM GL_accvouch WHERE coutno_id IN (%1)")
                    .arg(QStringList(ids.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                SqlParams(ids.cbegin(), ids.cend()));
            for (int r = 0; r < rs.recordCount(); ++r) found.insert(rs.at(r, 0).toString());
        }
        for (const QString& id : std::as_const(m_saved))
            if (found.contains(id)) stored << id;
    });
    if (!m_saved.isEmpty() && !stored.contains(m_saved.last())) bSave = false;
    m_saved = stored;

    const QString t2 = ZDWorkTable2();
    if (!bModify && !bHC && !m_saved.isEmpty()) {
        // Every line of the vouchers saved gets its whole document number
        // back: the long form is known per merge group.
        quietly("document numbers", [&] {
            const QSet<QString> saved(m_saved.cbegin(), m_saved.cend());
            const RecordSet groups =
                m_s.db->query(QStringLiteral("SELECT cmergeno, t_coutno_id, t_coutid FROM %1").arg(t2));
            std::vector<SqlParams> rows;
            for (int r = 0; r < groups.recordCount(); ++r) {
                const QString voucher = groups.at(r, QStringLiteral("t_coutno_id")).toString();
                if (!saved.contains(voucher)) continue;
                const QString whole = groups.at(r, QStringLiteral("t_coutid")).toString();
                rows.push_back({voucher, LongOutId(whole, groups.at(r, QStringLiteral("cmergeno")).toString()),
                                textOrNull(whole)});
            }
            makeHelper(m_s, kOutIdMap, QStringLiteral("coutno_id TEXT, longid TEXT, coutid TEXT"));
            insertChunked(m_s, kOutIdMap, {QStringLiteral("coutno_id"), QStringLiteral("longid"), QStringLiteral("coutid")},
                          std::move(rows), vouchersql::kHelperMarks);
            // The lines are found from the map by voucher: the system's
            // name compared as an expression leaves its index (all the
            // system's lines) out of the plan.
            write(m_s, QStringLiteral("UPDATE GL_accvouch SET coutid = m.coutid FROM %1 m WHERE GL_accvouch.coutno_id = "
                                      "m.coutno_id AND GL_accvouch.coutid = m.longid "
                                      "AND COALESCE(GL_accvouch.coutsysname, '') = ?")
                           .arg(kOutIdMap),
                  {m_s.sysId()});
            m_s.db->exec(QStringLiteral("DROP TABLE IF EXISTS ") + kOutIdMap);
        });
    }
    if (bModify) {
        // The voucher list's line numbers go whether or not it was saved.
        quietly("line numbers", [&] {
            const RecordSet ids = m_s.db->query(
                QStringLiteral("SELECT DISTINCT coutid FROM GL_accvouch WHERE coutno_id = ? AND coutid IS NOT NULL"), {cPZID});
            for (int r = 0; r < ids.recordCount(); ++r) {
                const QString id = ids.at(r, 0).toString();
                const QString cut = withoutLineSuffix(id);
                if (cut != id)
                    write(m_s, QStringLiteral("UPDATE GL_accvouch SET coutid = ? WHERE coutno_id = ? AND coutid = ?"),
                          {textOrNull(cut), cPZID, id});
            }
        });
    }
    if (bHC && bSave) {
        quietly("detach", [&] {
            write(m_s, QStringLiteral("UPDATE GL_accvouch SET coutsysname = NULL WHERE coutno_id IN (?, ?)"),
                  {cPZID, coutno_id});
        });
    }
    quietly("interface table", [&] { write(m_s, QStringLiteral("DELETE FROM ") + VoucherInterfaceTable()); });
    quietly("work table 1", [&] { m_s.db->exec(QStringLiteral("DROP TABLE IF EXISTS ") + ZDWorkTable1()); });
    quietly("work table 2", [&] { m_s.db->exec(QStringLiteral("DROP TABLE IF EXISTS ") + t2); });
}

void VoucherEditorHost::writeBackNew(const RecordSet& lines)
{
    const QString t1 = ZDWorkTable1();
    const QString v = voucherOf(lines);
    ShowMsg(QStringLiteral("正在将凭证分录信息回写到临时表中,请稍候..."));
    if (!WriteBackZDTmp(m_s, lines, t1)) throw Error(-1, QStringLiteral("WriteBackZDTmp"), QStringLiteral("回写临时表失败"));
    ShowMsg(QStringLiteral("正在更新应收应付科目账,请稍候..."));
    // The type, number and period WriteBackZDTmp has just written to the
    // voucher's rows; whether note or bad-debt rows can match them, whether
    // it has lines for rows of flag 3.
    VoucherKnown known;
    known.head = VoucherHead{lines.at(0, QStringLiteral("ioutperiod")).toInt(),
                             lines.at(0, QStringLiteral("csign")).toString(),
                             lines.at(0, QStringLiteral("ino_id")).toInt()};
    readRunFacts();
    known.noNotes = !m_facts->withNotes.contains(v);
    known.noBadDebts = !m_facts->withBadDebts.contains(v);
    known.noOwnRows = !m_facts->withOwnRows.contains(v);
    known.processings = m_facts->processings.value(v);
    if (!UpdateDetailByPz(m_s, t1, v, known)) throw Error(-1, QStringLiteral("UpdateDetailByPz"), QStringLiteral("更新科目账失败"));
    ShowMsg(QStringLiteral("正在回写单据的科目及辅助项信息,请稍候..."));
    if (!WriteBackBills(m_s, t1, v)) throw Error(-1, QStringLiteral("WriteBackBills"), QStringLiteral("回写单据失败"));
    // The voucher type used stays the proposal for its business codes
    // (a row holding it already is left alone). The rows of vouchers saved before carry what their saves wrote, so
    // this voucher's rows are enough (a run's work table holds them all): WriteBackZDTmp has just given each of
    // them the voucher's type, so the codes of its rows and that type are what they hold.
    const QStringList styles = m_facts->styles.value(v);
    if (!styles.isEmpty()) {
        SqlParams params{known.head->csign};
        params.insert(params.end(), styles.cbegin(), styles.cend());
        params.push_back(known.head->csign);
        write(m_s,
              QStringLiteral("UPDATE Ap_VouchType SET cSign = ? WHERE cTypeCode IN (%1) AND cSign IS DISTINCT FROM ?")
                  .arg(QStringList(styles.size(), QStringLiteral("?")).join(QLatin1Char(','))),
              params);
    }
    if (batchSaved) {
        const QVariant batch = m_facts->batches.value(v);
        if (batch.isValid() && !batch.isNull()) batchSaved(batch.toString());
    }
}

void VoucherEditorHost::readRunFacts()
{
    // Read at the first save of a run. The work tables' voucher ids and
    // processings stay as assembly left them, and the processings are
    // locked, so no note or bad-debt row of theirs comes meanwhile.
    if (m_facts) return;
    RunFacts f;
    const QString t1 = ZDWorkTable1();
    // The batch of each voucher: its first group.
    const RecordSet groups = m_s.db->query(QStringLiteral("SELECT t_coutno_id, t_cprocno FROM %1").arg(ZDWorkTable2()));
    for (int r = 0; r < groups.recordCount(); ++r) {
        const QString voucher = groups.at(r, 0).toString();
        if (!f.batches.contains(voucher)) f.batches.insert(voucher, groups.at(r, 1).value());
    }
    // Vouchers whose processings have note rows (by business code and
    // number) or whose numbers are bad-debt processings': a superset of
    // what the write-back's statements match.
    // And vouchers with controlled rows of link 3 or 6 (flag-3 rows).
    const RecordSet rows = m_s.db->query(
        QStringLiteral("SELECT p.coutno_id, EXISTS (SELECT 1 FROM Ap_Note_Sub n WHERE n.cProcStyle = p.cprocstyle "
                       "AND n.cCancelNo = p.ccancelno), p.ccancelno IN (SELECT cCancelNo FROM Ar_BadPara), p.own, p.cprocstyle, "
                       "p.ccancelno "
                       "FROM (SELECT DISTINCT coutno_id, cprocstyle, ccancelno, CASE WHEN (iLink = 3 OR iLink = 6) "
                       "AND (ccodecontrol = 'AR' OR ccodecontrol = 'AP') THEN 1 ELSE 0 END AS own FROM %1) p")
            .arg(t1));
    for (int r = 0; r < rows.recordCount(); ++r) {
        // A processing with no style or number has no rows to stamp.
        const QString style = rows.at(r, 4).toString();
        const QString cancelNo = rows.at(r, 5).toString();
        std::vector<VoucherProcessing>& processings = f.processings[rows.at(r, 0).toString()];
        QStringList& styles = f.styles[rows.at(r, 0).toString()];
        if (!rows.at(r, 4).isNull() && !styles.contains(style)) styles << style;
        if (!rows.at(r, 4).isNull() && !rows.at(r, 5).isNull()
            && std::none_of(processings.cbegin(), processings.cend(),
                            [&](const VoucherProcessing& p) { return p.style == style && p.cancelNo == cancelNo; }))
            processings.push_back({style, cancelNo});
        if (rows.at(r, 1).toBool()) f.withNotes.insert(rows.at(r, 0).toString());
        if (rows.at(r, 2).toBool()) f.withBadDebts.insert(rows.at(r, 0).toString());
        if (rows.at(r, 3).toInt() != 0) f.withOwnRows.insert(rows.at(r, 0).toString());
    }
    m_facts = std::move(f);
}

void VoucherEditorHost::ARPZ_Save(const RecordSet& rstCurrentVouch, bool& IsSuccess)
{
    IsSuccess = false;
    const QString v = voucherOf(rstCurrentVouch);
    try {
        if (v.isEmpty()) throw Error(-1, QStringLiteral("ARPZ_Save"), QStringLiteral("凭证没有分录"));
        if (bHC) {
            ShowMsg(QStringLiteral("正在清除应收应付科目账信息,请稍候..."));
            coutno_id = v;
            ClearVoucherLinks(m_s, cPZID);
            // The reversing voucher leaves the module with the reversed one.
            write(m_s, QStringLiteral("UPDATE GL_accvouch SET coutsysname = NULL WHERE coutno_id = ?"), {coutno_id});
        } else if (bModify) {
            ShowMsg(QStringLiteral("正在更新应收应付科目账,请稍候..."));
            if (!WriteBackPz(m_s, rstCurrentVouch, cPZID))
                throw Error(-1, QStringLiteral("WriteBackPz"), QStringLiteral("更新科目账失败"));
        } else {
            writeBackNew(rstCurrentVouch);
        }
        IsSuccess = true;
    } catch (const std::exception& e) {
        const auto* err = dynamic_cast<const Error*>(&e);
        const QString why = err ? err->description() : QString::fromUtf8(e.what());
        qCWarning(lcEditorHost).noquote() << "write-back of" << v << "failed:" << why;
        ShowMsg(why);
    }
    bSave = IsSuccess;
    if (IsSuccess && !bModify && !bHC) m_saved << v;
    if (IsSuccess && bModify) m_saved << cPZID;
    if (IsSuccess && bHC) m_saved << coutno_id;
}

}  // namespace arap
