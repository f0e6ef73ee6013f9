/*
 * Writes the credit alert's condition as XML, reads it back and runs the partner query it asks
 * for. A condition starts from the session's login date and side, toXml turns it into a document,
 * and ReadCreditAlertCondition gives typed values or nothing. CreditAlert sums a balance per
 * partner from ledger rows and, on request, unaudited documents, then joins the partner archive to
 * set balance against credit line. Values are bound by position and collected while the SQL text
 * grows, so text and values must keep the same order.
 */
#include "analyses/CreditAlert.h"

#include "analyses/AlertQuery.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/PubSvc.h"
#include "queries/VerifyDetailServer.h"

#include <QDate>
#include <QDomDocument>
#include <QRegularExpression>
#include <QStringList>

namespace arap {

CreditAlertCondition CreditAlertCondition::forSession(const Session& s)
{
    CreditAlertCondition c;
    c.dDate = s.loginDate.toString(Qt::ISODate);
    c.cFlag = s.sysId();
    return c;
}

QString CreditAlertCondition::toXml() const
{
    QDomDocument doc;
    doc.setContent(QStringLiteral("<condition/>"));
    QDomElement root = doc.documentElement();
    const auto put = [&](const char* name, const QString& text) {
        QDomElement e = doc.createElement(QLatin1String(name));
        e.appendChild(doc.createTextNode(text));
        root.appendChild(e);
    };
    put("cDwCode1", cDwCode1);
    put("cDwCode2", cDwCode2);
    put("dDate", dDate);
    put("iBill", QString::number(iBill));
    put("iCheck", QString::number(iCheck));
    // The record holds a percentage and the document a fraction: 80 is written as 0.8. Fifteen
    // significant digits keep binary rounding noise out of the text.
    put("fCreditRate", QString::number(fCreditRate / 100, 'g', 15));
    put("bZeroCredit", QString::number(iZeroCredit));
    put("cFlag", cFlag);
    put("cExchName", cExchName);
    return doc.toString(-1);
}

std::optional<CreditAlertRequest> ReadCreditAlertCondition(const QString& xml)
{
    QDomDocument doc;
    if (!doc.setContent(xml)) return std::nullopt;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("condition")) return std::nullopt;
    bool ok = true;
    // A missing element refuses the document, while an empty one is accepted as empty text. The
    // order of the elements is not checked.
    const auto text = [&](const char* name) {
        const QDomElement e = root.firstChildElement(QLatin1String(name));
        if (e.isNull()) ok = false;
        return e.text();
    };
    // Accepts exactly one ASCII digit between low and high inclusive; "12", "-1" or an empty text
    // clears ok, and the value returned then goes unused.
    const auto digit = [&](const char* name, int low, int high) {
        static const QRegularExpression one(QStringLiteral("^[0-9]$"));
        const QString t = text(name).trimmed();
        if (!one.match(t).hasMatch() || t.toInt() < low || t.toInt() > high) ok = false;
        return t.toInt();
    };
    CreditAlertRequest r;
    r.from = text("cDwCode1");
    r.to = text("cDwCode2");
    r.date = text("dDate").trimmed();
    r.bill = digit("iBill", 0, 3);
    r.check = digit("iCheck", 1, 3);
    bool number = false;
    r.rate = text("fCreditRate").trimmed().toDouble(&number);
    if (!number && !text("fCreditRate").trimmed().isEmpty()) ok = false;
    r.zeroCredit = digit("bZeroCredit", 0, 1) == 1;
    r.flag = text("cFlag").trimmed();
    r.currency = text("cExchName");
    if (!ok || (r.flag != QLatin1String("AR") && r.flag != QLatin1String("AP"))) return std::nullopt;
    if (!r.date.isEmpty()) {
        // One-digit months and days are accepted and padded: "2024-3-5" becomes "2024-03-05". An
        // empty date skips this and means no cut-off.
        QDate d = QDate::fromString(r.date, QStringLiteral("yyyy-M-d"));
        if (!d.isValid()) return std::nullopt;
        r.date = d.toString(Qt::ISODate);
    }
    return r;
}

std::optional<RecordSet> ArReportServer::CreditAlert(const Session& session, const QString& condition)
{
    const std::optional<CreditAlertRequest> r = ReadCreditAlertCondition(condition);
    if (!r || !session.db) return std::nullopt;
    const bool ap = r->flag == QLatin1String("AP");
    // Every value is bound; the side picks among fixed texts.
    SqlParams p;
    // The flag can go into the text unbound because the reader lets only AR or AP through.
    QStringList posted{QStringLiteral("cFlag = '%1'").arg(r->flag), QStringLiteral("iFlag < 3")};
    const auto bound = [&](QStringList& where, const QString& expr, const SqlValue& v) {
        where << expr;
        p.push_back(v);
    };
    if (!r->from.isEmpty()) bound(posted, QStringLiteral("cDwCode >= ?"), r->from);
    if (!r->to.isEmpty()) bound(posted, QStringLiteral("cDwCode <= ?"), r->to);
    if (!r->date.isEmpty()) bound(posted, QStringLiteral("dRegDate <= ?"), r->date);
    if (!r->currency.isEmpty()) bound(posted, QStringLiteral("cExch_Name = ?"), r->currency);
    // Choice 3 adds no condition, so rows with and without a voucher both count.
    if (r->bill == 1) posted << QStringLiteral("COALESCE(cPZID, '') <> ''");
    if (r->bill == 2) posted << QStringLiteral("COALESCE(cPZID, '') = ''");
    // An always false condition empties only the ledger half; the unaudited documents added below
    // can still give a balance.
    if (r->bill == 0) posted << QStringLiteral("1 = 0");
    QString balances = QStringLiteral("SELECT cDwCode, %1 AS b FROM Ap_Detail WHERE %2 GROUP BY cDwCode")
                           .arg(ap ? QStringLiteral("SUM(COALESCE(iCAmount, 0)) - SUM(COALESCE(iDAmount, 0))")
                                   : QStringLiteral("SUM(COALESCE(iDAmount, 0)) - SUM(COALESCE(iCAmount, 0))"),
                                posted.join(QStringLiteral(" AND ")));
    // Unaudited documents have no voucher, so the voucher choice, which
    // sorts posted rows, cannot leave them out: the tick alone counts them.
    QString with;
    // The bit test holds for 2 and 3. These values are pushed after the ledger's because this
    // SELECT follows the ledger's in the text.
    if (r->check & 2) {
        QStringList open{QStringLiteral("1 = 1")};
        if (!r->from.isEmpty()) bound(open, QStringLiteral("cDwCode >= ?"), r->from);
        if (!r->to.isEmpty()) bound(open, QStringLiteral("cDwCode <= ?"), r->to);
        if (!r->date.isEmpty()) bound(open, QStringLiteral("dVouchDate <= ?"), r->date);
        if (!r->currency.isEmpty()) bound(open, QStringLiteral("cExch_Name = ?"), r->currency);
        with = QStringLiteral("WITH u (%1) AS (%2) ")
                   .arg(QLatin1String(AlertDocumentColumns()), AlertDocumentsSql(r->flag, false, true));
        // A partner can now have two rows, one from each half; the outer query adds them into one
        // balance.
        balances += QStringLiteral(" UNION ALL SELECT cDwCode, SUM(iAmount) FROM u WHERE %1 GROUP BY cDwCode")
                        .arg(open.join(QStringLiteral(" AND ")));
    }
    const QString line = ap ? QStringLiteral("p.iVenCreLine") : QStringLiteral("p.iCusCreLine");
    // With a rate of 0.8, a balance of 900 against a line of 1000 gives 0.9 and is listed. A NULL
    // line counts as zero, and a negative line meets neither branch.
    QStringList where{QStringLiteral("((COALESCE(%1, 0) > 0 AND CAST(x.b AS DOUBLE PRECISION) / %1 >= ?) "
                                     "OR (%2 AND COALESCE(%1, 0) = 0 AND x.b > 0))")
                          .arg(line, r->zeroCredit ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0"))};
    // Pushed last because the outer WHERE stands behind both balance halves in the final text.
    p.push_back(r->rate);
    if (session.pub) {
        const QString rights = session.pub->AuthCondition(ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                                          QStringLiteral("p.iid"), QString());
        // The brackets keep an OR inside the rights text from widening the whole WHERE.
        if (!rights.isEmpty()) where << QLatin1Char('(') + rights + QLatin1Char(')');
    }
    // Both sides return the same column names, so the reader of the rows needs no case for
    // vendors. The inner join leaves out balances whose partner has no archive row.
    const QString sql =
        with + QStringLiteral(
            "SELECT p.%1 AS \"cDwCode\", p.%2 AS \"cDwName\", p.%3 AS \"cDwAbbName\", COALESCE(%4, 0) AS \"iCreLine\", "
            "x.b AS \"iRAmount\", COALESCE(%4, 0) - x.b AS \"iRCredit\", "
            "CASE WHEN COALESCE(%4, 0) > 0 THEN CAST(x.b AS DOUBLE PRECISION) / %4 ELSE 0 END AS \"iCreRate\" "
            "FROM (SELECT cDwCode, CAST(SUM(b) AS BIGINT) AS b FROM (%5) y GROUP BY cDwCode) x "
            "JOIN %6 p ON p.%1 = x.cDwCode WHERE %7 ORDER BY p.%1")
            .arg(ap ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode"),
                 ap ? QStringLiteral("cVenName") : QStringLiteral("cCusName"),
                 ap ? QStringLiteral("cVenAbbName") : QStringLiteral("cCusAbbName"), line, balances,
                 ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"), where.join(QStringLiteral(" AND ")));
    try {
        return session.db->query(sql, p);
    } catch (const Error&) {
        // The caller gets the same empty result for a refused condition, a session without a
        // database and a failed query.
        return std::nullopt;
    }
}

}  // namespace arap
