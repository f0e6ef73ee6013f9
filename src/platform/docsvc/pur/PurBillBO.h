#pragma once
// The purchase and outsourcing invoice service: invoices of one family
// (purchase types "01"-"06" in PurBillVouch(s), outsourcing "11"-"13" in
// OM_PurBillVouch(s)) for one kind word and colour. The invoice card makes
// one per window and talks to it in the persisted rowset form: load and
// navigation within a move condition, a new card, the number, save and
// delete. Audit and cancel audit are the entries below the class, which
// the public service's purchase-invoice audit reaches.
//
// Every write runs through the write runner: in the caller's transaction
// when one is open. Save writes no ledger row; every change raises the row
// version Zorvts and a request carrying an older one changes nothing.
#include "platform/db/RecordSet.h"
#include "platform/docsvc/DocService.h"
#include "platform/docsvc/DocumentOps.h"
#include "platform/docsvc/pur/PurRules.h"

#include <QDomDocument>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace arap {

class Login;
class SysInfo;

// What the card pages through, as a structure (never SQL text): the kind
// word and colour choose the types ("appurz": "01", "appurp": "02" and
// "04"-"06", both of the colour; other words every type of the family),
// the opening flag the opening or the daily invoices. Department rights
// are the service's.
struct PurMoveCondition {
    bool opening = false;
};

class PurBillBO : public DocService {
public:
    PurBillBO();
    ~PurBillBO() override;

    // kind 4 purchase, 6 outsourcing; positive: blue; billType the kind
    // word. False with the reason for an unknown kind or word.
    bool init(int kind, Login& login, std::shared_ptr<Db>& conn, std::shared_ptr<SysInfo>& sysInfo, bool positive,
              const QString& billType, QString& errText);
    bool init(int kind, Session session, bool positive, const QString& billType);
    // Data rights on vendors and departments (the other flags are unused).
    void SetAuthMode(bool vendorRights, bool unused1, bool departmentRights, bool unused2);

    purbill::Family family() const { return m_family; }
    QString billType() const { return m_word; }
    bool isBlue() const { return m_blue; }

    // The invoice of the key within the condition; without a key the last
    // one. A head without fields when there is none.
    bool GetVoucherData(QDomDocument& head, QDomDocument& body, const PurMoveCondition& cond, const QString& key);
    bool GetVoucherData(QDomDocument& head, QDomDocument& body, const PurMoveCondition& cond);
    // Gives the condition without loading (a new card: its opening flag is
    // the new invoice's).
    void SetMoveCondition(const PurMoveCondition& cond) { m_cond = cond; }
    bool MoveFirst(QDomDocument& head, QDomDocument& body);
    bool MovePrevious(QDomDocument& head, QDomDocument& body);
    bool MoveNext(QDomDocument& head, QDomDocument& body);
    // No invoice before / after the one shown (EOF is the C library's
    // macro, hence the spelling).
    bool Bof() const { return atFirst(); }
    bool Eof() const { return atLast(); }

    // The next number of the head's type, not taken; the numbering rule's
    // document comes back in rule.
    bool GetVoucherNO(const QDomDocument& head, QString& number, QDomDocument& rule);
    // The defaults of a new card as <root><e key value/>...</root>.
    void AddNew(QDomDocument& head);
    // Field checks: "" when accepted, the rowsets then carrying what the
    // field derives (vendor names and unit, rate, the lines' amounts), each
    // changed field also as an R element (name, value) under the document
    // element; else the refusal, the rowsets unchanged.
    QString HeadCheck(const QString& key, QDomDocument& head, QDomDocument& body);
    QString BodyCheck(const QString& key, QDomDocument& row, const QDomDocument& head, int rowNo);
    // editMode 2 adds, 1 modifies; "" when saved, key then the invoice's
    // key and the rowsets the stored invoice.
    QString VoucherSave2(QDomDocument& head, QDomDocument& body, int editMode, QString& key);
    // The audit by the condition as Sign_PurBill gives it; right after this
    // service saved a new invoice, from what the save holds while the
    // invoice is stored so (nothing searched again).
    bool Sign(const QString& condition, QString& text);
    // Deletes the unaudited invoice of the head at its version.
    QString Delete(QDomDocument& head, QDomDocument& body);

    // Opening invoices: audited inside their own save, unaudited inside a
    // modify or delete. The lines are checked first: a line whose account
    // keeps items names its item, and the account's currency (none: the
    // local one) is the head's; "第N行..." for the last line refused.
    QString OpeningLinesRefusal(const QDomDocument& head, const QDomDocument& body) const;
    // One write: the lines checked, the audit of a modified invoice
    // cancelled (by its number as loaded), the invoice saved with the
    // template vtId, its account date and its bill date, then audited.
    // True when done, key then the invoice's key and the rowsets the stored
    // invoice; else nothing stays and text says why (maybe nothing).
    bool SaveOpening(QDomDocument& head, QDomDocument& body, bool modify, const QString& loadedNumber, int vtId,
                     QString& key, QString& text);
    // One write: the audit cancelled, then the invoice deleted; else
    // nothing stays, text says why and auditRefused whether the cancel of
    // the audit refused it.
    bool DeleteOpening(QDomDocument& head, QDomDocument& body, const QString& loadedNumber, QString& text,
                       bool& auditRefused);
    // The same as an answer; a fault raises, after the rollback.
    DocAnswer RemoveOpening(QDomDocument& head, QDomDocument& body, const QString& loadedNumber, bool& auditRefused);
    // The stored row version of the invoice of the key ("" when gone).
    QString StoredVersion(const QString& key) const;
    // The refusal of an account a head or line names, "" when it is a leaf
    // account this side controls.
    QString AccountRefusal(const QString& code) const;
    // Whether the account's currency (none: the local one) is currency.
    bool AccountCurrencyMatches(const QString& account, const QString& currency) const;

    // The last ten prices of an inventory on this family's invoices from a
    // vendor, newest first: 发票号, 开票日期, 供货单位, 存货名称, 原币单价
    // (without tax: the stored price of a special invoice, else the price
    // divided by 1 + its tax rate / 100). The statement binds both codes.
    QString priceHistorySql(SqlParams& params, const QString& vendor, const QString& invCode) const;
    RecordSet priceHistory(const QString& vendor, const QString& invCode) const;
    // The leaf accounts this side controls in a currency (the local one:
    // accounts without a currency), as cCode, cCode_name.
    QString lineAccountSql(SqlParams& params, const QString& currency, bool local) const;

private:
    void afterInit() override;
    bool readStored(qint64 id, DocRows& d) const;
    // The invoice from its head row (with the names the load reads) and its
    // lines as stored.
    void readStored(const RecordSet& head, const RecordSet& lines, DocRows& d) const;
    void writeDoc(const DocRows& d, QDomDocument& head, QDomDocument& body) const;
    QString neighbour(qint64 fromId, bool forward);
    bool show(const QString& id, QDomDocument& head, QDomDocument& body);
    bool moveTo(bool first, bool forward, QDomDocument& head, QDomDocument& body);
    DocAnswer saveDoc(DocRows& d, bool modify);
    // Whether the head's kind keeps its line cost with tax.
    bool costHasTax(const RowValues& head) const;

    Login* m_login = nullptr;
    purbill::Family m_family = purbill::Family::Purchase;
    QString m_word;
    bool m_blue = true;
    PurMoveCondition m_cond;
    qint64 m_current = 0;
    // The invoice the last save inserted, as its inserts gave it back.
    std::optional<purbill::Located> m_saved;
};

// The purchase-invoice audit and cancel audit by the condition (type 0,
// PBVID, Zorvts, cVouchType, cVouchID, cCancelNo; bFirst for an opening
// invoice); the family follows the type code. The audit's text is then the
// reply <root cProcStyle cCancelNo/>; a refusal's text its reason, empty
// for a stale, net-locked or already (un)audited invoice.
bool Sign_PurBill(const Session& s, const QString& condition, QString& text);
// The audit condition of the invoice of the head; an opening one carries
// bFirst and, when cancelled, the number as loaded.
QString PurAuditCondition(const QDomDocument& head, bool opening, bool cancel, const QString& loadedNumber);
bool CancelSign_PurBill(const Session& s, const QString& condition, QString& text);
// The batch audit's form, in one transaction: the invoices of the family
// of the references' keys (PBVID) read by one statement and audited as a
// set, each keeping the refusals Sign_PurBill has (passed over untouched;
// an opening invoice is not a batch's). The keys audited; `unknown` gets
// the references whose key found no invoice of their number.
QSet<qint64> AuditPurBillBatch(const Session& s, purbill::Family f, const QList<DocRef>& refs,
                               QList<DocRef>* unknown = nullptr);

}  // namespace arap
