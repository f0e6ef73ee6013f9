#pragma once
// The due-date and discount alert: the condition record the dialog fills
// (every text property a ready literal, quotes included), the "Alert"
// element written from it, the builder that turns the element and the
// data-rights text into a statement, and the query that runs it.
//
// The builder never runs a literal as SQL: each attribute is read by a
// small grammar ("''" empty, a quoted text with doubled quotes, "NULL",
// plain decimal digits) and its value is bound; an attribute outside the
// grammar gives no statement at all.
#include "platform/db/Dialect.h"
#include "platform/db/RecordSet.h"
#include "platform/db/SqlValue.h"
#include "platform/session/Session.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <optional>

namespace arap {

// The condition record of the alert list (clsAlert).
struct AlertCondition {
    int iAlertType = 0;  // 0 credit term, 1 discount term
    int iAlertDays = 0;  // days ahead
    QString cDwCode1 = QStringLiteral("''");
    QString cDwCode2 = QStringLiteral("''");
    QString cVouchClass = QStringLiteral("''");
    QString cVouchType = QStringLiteral("''");
    QString cVouchID1 = QStringLiteral("''");
    QString cVouchID2 = QStringLiteral("''");
    QString dVouchDate1 = QStringLiteral("'1900-1-1'");
    QString dVouchDate2 = QStringLiteral("'3000-1-1'");
    QString dRegDate1 = QStringLiteral("'1900-1-1'");
    QString dRegDate2 = QStringLiteral("'3000-1-1'");
    QString cExchName = QStringLiteral("''");
    QString iAmount1 = QStringLiteral("NULL");
    QString iAmount2 = QStringLiteral("NULL");
    QString iRAmount1 = QStringLiteral("NULL");
    QString iRAmount2 = QStringLiteral("NULL");
    QString cDepCode = QStringLiteral("''");
    QString cPersonCode = QStringLiteral("''");
    QString cCode = QStringLiteral("''");
    QString cItemCode = QStringLiteral("''");
    int iCheck = 1;  // 1 audited, 2 unaudited, 3 both
    int iBill = 3;   // 1 with voucher, 2 without, 3 both
    QString cFlag;     // "'AR'" / "'AP'"
    QString dCurDate;  // "'yyyy-mm-dd'": the alert date

    // The defaults of a new record for the session's side and login date.
    static AlertCondition forSession(const Session& s);
};

// A text as a quoted literal: "'" + the text with its quotes doubled + "'".
QString AlertLiteral(const QString& text);

// The element "Alert" with one attribute per property, in the record's
// order (WriteAlertCondition).
QDomElement WriteAlertCondition(QDomDocument& doc, const AlertCondition& c);

struct AlertStatement {
    QString sql;
    SqlParams params;
};

// The statement of the alert list: the columns cTypeName, cVouchID,
// dVouchDate, cDwCode, cDwName, cDwAbbName, cDepName, cPersonName,
// cItemCode, cItem_Class, cExch_Name, iExchRate, iAmount_f, iRAmount_f,
// iAmount, iRAmount, cPayName, dExpireDate, cDigest, iCreLine, ordered by
// due date, partner and document. The rights text is the public service's
// condition on the fields cAuthID (partner) and cDeptCode. Nothing for an
// element that is not "Alert", a missing attribute or one outside the
// grammar.
std::optional<AlertStatement> AlertSqlBuilder(const Dialect& dialect, const QString& rights, const QDomElement& alert);

// The side's documents ("AR"/"AP", a fixed text) the alerts look at, as a
// union with the columns of AlertDocumentColumns: audited ones open in
// the open-document views (receipts and advances left out), unaudited
// invoices, other documents and contract settlements whole.
QString AlertDocumentsSql(const QString& flag, bool audited, bool unaudited);
const char* AlertDocumentColumns();

// Runs the builder's statement on the session's connection with the
// session's data rights (QueryAlerts). Nothing when the builder refused or
// the database failed.
std::optional<RecordSet> QueryAlerts(const Session& s, const AlertCondition& c);

}  // namespace arap
