#pragma once
// The host of the general ledger's voucher editor: opens it on the
// vouchers assembly left waiting (new), on one stored voucher (modify) or
// on a reversing voucher (reversal), handles each save inside the save's
// transaction (the write-back, or for a reversal the clearing of the
// reversed voucher's links) and finishes the voucher rows and work tables
// when the editor closes. The window FrmZDKJ (vouchers/windows) is this
// host with the general ledger's editor; tests give it a scripted one.
#include "platform/db/RecordSet.h"
#include "platform/session/Session.h"
#include "vouchers/VoucherWriteBack.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace arap {

// The general ledger's voucher editor as the host drives it.
class VoucherEditor {
public:
    // The stored lines of the voucher just saved; the voucher stays only
    // when the handler answers true.
    using SaveHandler = std::function<bool(const RecordSet& lines)>;

    virtual ~VoucherEditor() = default;
    // Login, the general ledger's public object and the account-control
    // text, then the editor's own tables (InitPzTempTbl).
    virtual void prepare(const Session& s, const QString& accountControl) = 0;
    // Called on every save inside the save's transaction.
    virtual void setSaveHandler(SaveHandler handler) = 0;
    // Opens the editor and returns when the user closed it.
    virtual bool StartUpPz(const QString& sysId, const QString& functionId, int mode, const QString& language,
                           const QString& coutsysname = QString(), int period = 0, const QString& coutsign = QString(),
                           const QString& id = QString()) = 0;
    // A progress text inside the editor.
    virtual void ShowMsg(const QString& text) = 0;
};

// Clears what links the module to the voucher (invoice lines, bad-debt
// settings, documents, receipts, note rows, contract balances, detail
// rows; its flag-3 rows deleted; the accounts kept) and detaches it from the
// module, as reversal and deletion do. Raises the database's error.
void ClearVoucherLinks(const Session& s, const QString& voucherId);
// The same links as deletion clears them, the receipts' advance account
// with them; the voucher stays attached (deletion makes it void).
void ClearDeletedVoucherLinks(const Session& s, const QString& voucherId);

class VoucherEditorHost {
public:
    explicit VoucherEditorHost(Session s) : m_s(std::move(s)) {}
    virtual ~VoucherEditorHost() = default;

    // The voucher to modify, or the voucher being reversed.
    QString cPZID;
    bool bModify = false;
    bool bHC = false;
    // The last save of the run went through and was stored.
    bool bSave = false;
    // The reversing voucher's id, from its saved lines.
    QString coutno_id;
    // After a new voucher's write-back: the batch whose list rows go.
    std::function<void(const QString& batch)> batchSaved;

    // Runs the editor in the mode set and returns when the user closed it.
    // Modify on a voucher that is not there: "凭证未发现！" and false, the
    // editor not opened. Afterwards (errors ignored): the document numbers
    // of every voucher saved in the run are given back whole from work
    // table 2; in modify mode the line-number suffixes are cut; a stored
    // reversal detaches both vouchers; the interface table is emptied and
    // both work tables dropped.
    bool LoadZZPz(VoucherEditor& editor);
    // The editor's save: reversal clears the reversed voucher's links,
    // modify rewrites its detail rows, new writes the voucher back and
    // remembers its voucher types. Any error answers IsSuccess false.
    void ARPZ_Save(const RecordSet& rstCurrentVouch, bool& IsSuccess);
    void ShowMsg(const QString& text);

    // The vouchers stored in the last run, in order of saving.
    const QStringList& savedVouchers() const { return m_saved; }

protected:
    const Session& session() const { return m_s; }

private:
    void finish();
    void writeBackNew(const RecordSet& lines);

    Session m_s;
    VoucherEditor* m_editor = nullptr;
    // Voucher ids whose callback went through, then those found stored.
    QStringList m_saved;
    // What the saves of a run look up once: each voucher's batch
    // (t_cprocno), the vouchers that note or bad-debt rows may concern, those
    // with controlled rows of link 3 or 6.
    struct RunFacts {
        QHash<QString, QVariant> batches;
        QSet<QString> withNotes, withBadDebts, withOwnRows;
        // The processings of each voucher's rows, and their business codes.
        QHash<QString, std::vector<VoucherProcessing>> processings;
        QHash<QString, QStringList> styles;
    };
    void readRunFacts();
    std::optional<RunFacts> m_facts;
};

}  // namespace arap
