#pragma once
// The public service (gPubSvc): code and name lookups of the archives,
// document-type names, periods, account properties, exchange-rate
// decimals, rows of a table by a condition and the data-rights checks, over
// the session's account connection. A code that does not exist gives an
// empty text, not an error.
#include "platform/db/Db.h"
#include "platform/session/Side.h"
#include "platform/suite/ListCondition.h"

#include <QDate>
#include <QString>
#include <optional>
#include <utility>
#include <QStringList>
#include <memory>

namespace arap {

class CardTemplates;
class Login;
class SysInfo;

class PubSvc {
public:
    enum class Archive {
        Customer,
        Vendor,
        Unit,  // the side's partner: customers on AR, vendors on AP
        Department,
        Person,
        SettleStyle,
        Currency,
        PayCondition,
        Bank,
        Inventory,
        ContractType,
    };
    // Lookup modes: code to name, text (code or name) to code, code to the
    // partner's short name.
    static constexpr int kCodeToName = 0;
    static constexpr int kToCode = 1;
    static constexpr int kCodeToShortName = 2;

    // Initialises with the login, the connection and the system information;
    // a null connection becomes the login's account connection and a null
    // SysInfo a new one, both handed back. SysInfo then reads and writes on
    // that connection. The user's data rights are copied into the
    // connection-local table arap_SessRight.
    bool Init(Login& login, std::shared_ptr<Db>& conn, std::shared_ptr<SysInfo>& sysInfo);
    QString LastError() const { return m_lastError; }
    Db& conn() const { return *m_conn; }
    // The side of the login (the receivables side before Init).
    Side side() const;

    QString CodeName(Archive archive, const QString& text, int mode) const;
    // An attribute of a customer or vendor (Unit: the side's partner) by
    // field name: "cCCCode" (customer class), "cVCCode" (vendor class),
    // "cDCCode" (district class). Empty for an unknown partner or a field
    // the archive does not have.
    QString PartnerAttribute(Archive archive, const QString& code, const QString& field) const;
    // The check before the posting-date basis (RegDateRefer) goes from the
    // login date (1) back to the document date (0), given the last day of
    // the closed months: refused, with the reason in message, while an
    // unaudited document of the side is dated on or before that day (it
    // could never be audited again).
    bool CheckRegDateRefer(const QDate& closedUpTo, QString& message) const;
    // Document types of the side: direction 0 code to name, 1 name to code.
    QString VouchType(const QString& text, int direction) const;
    // The period of a date; 0 and ok false outside the year.
    int DateToPeriod(const QDate& date, bool* ok = nullptr) const;
    QDate PeriodFirstDate(int period) const;
    QDate PeriodLastDate(int period) const;
    // The partner's receivable (payable) account in a currency on a side
    // ("AR"/"AP"; empty: the login's): its control account when the side's
    // control row for the partner's class, the partner or its district
    // (CtlKMRefer) is kept in that currency, else the side's basic account
    // of the currency (ledger/accounts/PartnerAccounts.h). Empty when none.
    QString UnitAccount(const QString& partner, const QString& currency, const QString& side = QString()) const;
    // The same for the advance account.
    QString AdvanceAccount(const QString& partner, const QString& currency, const QString& side = QString()) const;
    // The login side's account of income and expense fees (basic row 50).
    QString DefaultAccount() const;
    // The rate decimals of a currency (low byte of its setting); false when
    // the currency is unknown, decimals then unchanged.
    bool ExchRateDecimals(const QString& currency, int& decimals) const;
    // Whether another receipt or payment of the side (not the bill billId,
    // when given) carries the note number under the settlement style of
    // the name. False when the style or the number is empty.
    bool NoteNoUsed(const QString& settleStyleName, const QString& noteNo, const QString& billId = QString()) const;
    // The name of a project item of an item class.
    QString ItemName(const QString& itemClass, const QString& itemCode) const;
    // The item of an item class whose code or name is the text: its code
    // and name, or none.
    std::optional<std::pair<QString, QString>> ItemOf(const QString& itemClass, const QString& codeOrName) const;
    // The rows of a table of a fixed list whose columns equal the values
    // (all bound); throws Error for a table outside the list.
    RecordSet GetRows(const QString& table, const ColumnValues& condition) const;
    static bool isReadableTable(const QString& table);

    // An SQL condition limiting rows to the user's partner rights (on the
    // partner key field, the partner's iid) and department rights; empty
    // when the rights are off or the user is a supervisor. Fields are plain
    // column names, optionally with a table alias; an empty field is left out.
    QString AuthCondition(const QString& idField, const QString& deptField) const;
    // The same on the partners of the archive "Customer" or "Vendor",
    // whichever side the list shows.
    QString AuthCondition(const QString& partnerArchive, const QString& idField, const QString& deptField) const;
    // The same on general-ledger voucher lines, which name partners and
    // departments by code: the partner column ("ccus_id" customers,
    // "csup_id" vendors) and the department column ("cdept_id"), each
    // optionally with a table alias; an empty column is left out. A line
    // without a partner (department) is limited by the other column alone.
    // Empty when the rights are off or the user is a supervisor. Throws
    // Error for any other column name.
    QString GlAuthCondition(const QString& partnerColumn, const QString& deptColumn) const;
    // The partners of the archive the user may write (on the partner key
    // field); empty when the rights are off or the user is a supervisor.
    QString WriteAuthCondition(const QString& partnerArchive, const QString& idField) const;
    // -1 when the user may use the side's partner (by code) or the
    // department, 0 when not; access "R" or "W".
    int PartnerRight(const QString& code, const QString& access = QStringLiteral("R")) const;
    int DeptRight(const QString& code, const QString& access = QStringLiteral("R")) const;

    // The SQL condition of a list condition over a target of the fixed
    // list (ListCondition.h); throws Error for an unknown target or
    // element.
    SqlCondition ListConditionSql(const ListCondition& condition, const QString& target) const;
    // The key (cLink) of the first other document of the side that matches
    // the location condition and that the user may read: the lowest
    // number. Empty when none matches.
    QString LocateVouch(const ListCondition& condition) const;

    // Card templates, for the logged-in operator (CardTemplates.h): the
    // display template a new card starts with (0: the operator may use
    // none), the same for a copy of the shown card, the card number's
    // default display template whoever asks, the lists of a card window
    // (kind 0 display, -1 print: VT_ID and VT_Name of the templates the
    // operator may use, the default first) and the layout of a template for
    // the card control.
    int GetNewCardTemplate(const QString& cardNum) const;
    int GetCopyTemplate(const QString& cardNum) const { return GetNewCardTemplate(cardNum); }
    int GetDefaultTemplate(const QString& cardNum) const;
    RecordSet GetTemplateList(const QString& cardNum, int kind) const;
    RecordSet GetCardTemplate(const QString& cardNum, int vtId) const;

    // Texts for the windows' lists.
    QStringList CurrencyNames() const;
    QStringList VouchTypeNames() const;
    // The side's other-document types ("R…" on AR, "P…" on AP) in code order.
    QStringList OtherVouchTypeNames() const;
    QStringList OperatorNames() const;
    // The contract types, each "code name", in code order.
    QStringList ContractTypeNames() const;

private:
    CardTemplates templates() const;
    int archiveRight(const QString& archive, const QString& key, const QString& access) const;

    Login* m_login = nullptr;
    std::shared_ptr<Db> m_conn;
    std::shared_ptr<SysInfo> m_sysInfo;
    QString m_lastError;
};

}  // namespace arap
