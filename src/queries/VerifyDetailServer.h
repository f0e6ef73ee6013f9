#pragma once
// The verification detail report: the condition document the report window
// builds from the report's filter, the row request it builds from its
// column layout, and the server (ArReportServer) that answers them with
// one row per document and settlement event of it. The condition carries
// terms (field, ends, value), never SQL: the server binds every value and
// takes every column from its own list.
#include "platform/db/RecordSet.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvcFilter.h"
#include "queries/DocQuery.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

class RptFilter;

// What the report's filter items say, in the filter's order.
struct VerifyDetailCondition {
    Side side = Side::AR;
    QList<FilterTerm> where;          // code and name items, and the currency
    std::optional<FilterTerm> date;   // the date item
    QString currency;                 // the currency item's value (gRptExch)
    bool includeUnverified = false;   // "unverify" 包含
    bool includeZero = false;         // "includezero" 是
    bool spreadStyle = false;         // by receipts (payments)
    int page = 1;
    int pageSize = 100000;

    // The document as the report window hands it to the server; every
    // text escaped.
    QString toXml() const;
    // Nothing, with the refused element in error, for a malformed
    // document or a term outside the fixed list.
    static std::optional<VerifyDetailCondition> fromXml(const QString& xml, QString* error = nullptr);
};

// The report name of the side: "应收核销明细表" / "应付核销明细表".
QString VerifyDetailReportName(Side side);
// The spread-style option value by receipts (payments) of the side.
QString VerifyDetailSpreadByReceipts(Side side);
// The column layout's key: "ar_DetailCancel" / "ap_DetailCancel", with "1"
// in spread style.
QString VerifyDetailLayoutKey(Side side, bool spreadStyle);

// Reads the confirmed filter's items in order (each by its lower-cased
// name): code and name items and the currency become terms, the date its
// term, the options their flags; other items are ignored. The currency
// and the spread style are handed back in the module's kept values: the
// currency is emptied first, the spread style keeps an earlier value when
// the filter has no such item.
VerifyDetailCondition CancelConditionOf(Side side, const RptFilter& filter, QString& gRptExch, bool& gSpreadStyle);

// The row request: the layout's select list and ORDER BY text.
QString VerifyDetailRowRequest(const QString& selectList, const QString& orderText);

// The fields a row request may name, lower-cased.
const QStringList& VerifyDetailFields();

// The voucher a report line names by its id (GL_accvouch.coutno_id, bound):
// the source columns of its first line; nothing when the ledger has none.
std::optional<GlVoucherKeys> VerifyDetailVoucher(Db& db, const QString& voucherId);

class ArReportServer {
public:
    // Parses and checks the condition and prepares the rows: false with the
    // prompt "核销明细表条件错误：" + the element for a malformed document
    // or a term the server does not know. The mode is accepted for the
    // callers' sake.
    bool prepare(const Session& session, const QString& condition, QString& prompt, int mode = 4);
    // The rows with exactly the requested fields in the requested order,
    // the rows of one document following each other. Nothing (the prompt
    // in lastPrompt) before a prepared condition, for a malformed request
    // or a field outside the list.
    std::optional<RecordSet> Rows(const QString& rowRequest);
    const QString& lastPrompt() const { return m_prompt; }

    // The credit alert: from the condition document of the credit alert
    // list (analyses/CreditAlert.h), one row per partner whose balance has
    // reached the asked share of its credit line (cDwCode, cDwName,
    // cDwAbbName, iCreLine, iRAmount, iRCredit, iCreRate). Nothing for a
    // malformed condition or a failing database.
    std::optional<RecordSet> CreditAlert(const Session& session, const QString& condition);

private:
    Session m_session;
    std::optional<VerifyDetailCondition> m_condition;
    QString m_prompt;
};

}  // namespace arap
