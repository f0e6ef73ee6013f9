/*
 * Keeps the register of cheques in arap_Cheque, where an entry is found by account and cheque
 * number. A cheque travels as XML with a single book element: chequeRequest writes it and
 * ZPControl reads it into m_v, which the other methods then work on, so a request has to be read
 * first. zpcheck sorts the cheque into a numbered case; StartZPDJ inserts only on 2 and UpdateZPDJ
 * changes only on 4. Texts for the user are left in zpmsg.
 */
#include "platform/bank/ChequeRegister.h"

#include "platform/db/Db.h"
#include "platform/docsvc/RowColumns.h"
#include "platform/session/Writes.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"
#include "platform/text/FieldRules.h"

#include <QDomDocument>

namespace arap {

// The attribute names must match those ZPControl reads. An invalid date is sent as an empty
// attribute, and the indent of -1 keeps the XML free of added line breaks.
QString chequeRequest(const ChequeValues& v)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("book"));
    e.setAttribute(QStringLiteral("cCode"), v.account);
    e.setAttribute(QStringLiteral("cn_id"), v.number);
    e.setAttribute(QStringLiteral("csettle"), v.settleStyle);
    e.setAttribute(QStringLiteral("mc"), v.amount.toString());
    e.setAttribute(QStringLiteral("bill_date"), v.date.isValid() ? v.date.toString(Qt::ISODate) : QString());
    e.setAttribute(QStringLiteral("cdept"), v.department);
    e.setAttribute(QStringLiteral("cperson"), v.person);
    e.setAttribute(QStringLiteral("cremark"), v.remark);
    e.setAttribute(QStringLiteral("cget"), v.payee);
    doc.appendChild(e);
    return doc.toString(-1);
}

bool clsZPDJ::ZPControl(const QString& request)
{
    zpmsg.clear();
    // Emptied before parsing, so that a request that cannot be read does not leave the previous
    // cheque's values in place.
    m_v = ChequeValues();
    QDomDocument doc;
    if (!doc.setContent(request)) return false;
    const QDomElement e = doc.documentElement();
    if (e.tagName() != QLatin1String("book")) return false;
    m_v.account = e.attribute(QStringLiteral("cCode")).trimmed();
    m_v.number = e.attribute(QStringLiteral("cn_id")).trimmed();
    m_v.settleStyle = e.attribute(QStringLiteral("csettle")).trimmed();
    // An unreadable amount becomes zero and an unreadable date stays invalid; neither fails here,
    // but zpcheck then reports them as missing.
    m_v.amount = readAmount(e.attribute(QStringLiteral("mc"))).value_or(Money());
    m_v.date = readDate(e.attribute(QStringLiteral("bill_date")));
    m_v.department = e.attribute(QStringLiteral("cdept"));
    m_v.person = e.attribute(QStringLiteral("cperson"));
    m_v.remark = e.attribute(QStringLiteral("cremark"));
    m_v.payee = e.attribute(QStringLiteral("cget"));
    if (m_v.account.isEmpty() || m_v.number.isEmpty()) return false;
    // The look-up binds the account: one with NUL is no account.
    if (const QString r = textRefusal(QStringLiteral("结算科目"), m_v.account, 0); !r.isEmpty()) {
        zpmsg = r;
        return false;
    }
    // True only for an account marked as a bank account. A false from here leaves zpmsg empty,
    // though m_v is already filled.
    return m_s.db->scalar(QStringLiteral("SELECT 1 FROM code WHERE ccode = ? AND bbank = 1"), {m_v.account}).isValid();
}

// Returns 1 for missing or refused values, with the reason in zpmsg; 2 when the cheque is not
// registered; 4, 3 or 5 when it is registered as open, used or void.
int clsZPDJ::zpcheck()
{
    zpmsg.clear();
    const QList<std::pair<bool, QString>> required{
        {m_v.account.isEmpty(), QStringLiteral("结算科目")},
        {m_v.number.isEmpty(), QStringLiteral("支票号")},
        {m_v.settleStyle.isEmpty(), QStringLiteral("结算方式")},
        {m_v.amount.isZero(), QStringLiteral("金额")},
        {!m_v.date.isValid(), QStringLiteral("日期")},
    };
    // The first gap in list order is the one named: with both number and amount missing, the
    // message speaks of the number.
    for (const auto& [missing, name] : required) {
        if (missing) {
            zpmsg = QStringLiteral("支票登记缺少%1。").arg(name);
            return 1;
        }
    }
    if (zpmsg = valuesRefusal(); !zpmsg.isEmpty()) return 1;
    const QVariant state = m_s.db->scalar(QStringLiteral("SELECT iState FROM arap_Cheque WHERE cAccount = ? AND cChequeNo = ?"),
                                          {m_v.account, m_v.number});
    if (!state.isValid()) return 2;
    switch (ChequeState(state.toInt())) {
    case ChequeState::Open: return 4;
    case ChequeState::Used: return 3;
    case ChequeState::Void: return 5;
    }
    // Reached when the stored state is none of the known ones; the cheque is then treated like a
    // void one, neither registered anew nor changed.
    return 5;
}

// Returns the first refusal, or an empty text when every value fits. The table refers to the texts
// in m_v instead of copying them, which holds because it does not outlive the call.
QString clsZPDJ::valuesRefusal() const
{
    // The sizes of the bill's columns the values come from.
    const struct {
        QString caption;
        const QString& text;
        int bytes;
    } texts[] = {
        {QStringLiteral("结算科目"), m_v.account, 15}, {QStringLiteral("支票号"), m_v.number, 30},
        {QStringLiteral("结算方式"), m_v.settleStyle, 3}, {QStringLiteral("部门"), m_v.department, 12},
        {QStringLiteral("业务员"), m_v.person, 8},      {QStringLiteral("备注"), m_v.remark, 60},
        {QStringLiteral("收款人"), m_v.payee, 100},
    };
    for (const auto& t : texts)
        if (const QString r = textRefusal(t.caption, t.text, t.bytes); !r.isEmpty()) return r;
    // zpcheck has already turned away zero as missing, so only negative amounts are caught here.
    if (m_v.amount < Money()) return QStringLiteral("金额[%1]不正确！").arg(rowAmountText(m_v.amount));
    if (const QString r = amountRefusal(QStringLiteral("金额"), m_v.amount); !r.isEmpty()) return r;
    if (m_v.date < QDate(kFirstYear, 1, 1) || m_v.date > lastDocumentDate(m_s.calendar))
        return QStringLiteral("日期[%1]不正确！").arg(m_v.date.toString(Qt::ISODate));
    return QString();
}

bool clsZPDJ::StartZPDJ(bool show)
{
    zpmsg.clear();
    // Case 1 brings its own message; 3, 4 and 5 share the one set here.
    if (zpcheck() != 2) {
        if (zpmsg.isEmpty()) zpmsg = QStringLiteral("此支票已被登记过");
        return false;
    }
    // Declining returns false with zpmsg empty, which sets it apart from a refusal.
    if (show && confirm && !confirm(m_v)) return false;
    docWrite(m_s,
             QStringLiteral("INSERT INTO arap_Cheque (cAccount, cChequeNo, cSettleStyle, iAmount, dDate, cDepartment, cPerson, "
                            "cRemark, cPayee, cUser, iState) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
             {m_v.account, m_v.number, m_v.settleStyle, m_v.amount, m_v.date.toString(Qt::ISODate), m_v.department, m_v.person,
              m_v.remark, m_v.payee, m_s.operatorName});
    zpmsg = QStringLiteral("支票登记成功。");
    return true;
}

bool clsZPDJ::UpdateZPDJ()
{
    zpmsg.clear();
    // Only an open cheque may change. The statement below asks for iState = 0 again, so one whose
    // state changed after this check is not rewritten. Account and number identify the entry and
    // are never altered.
    if (zpcheck() != 4) return false;
    docWrite(m_s,
             QStringLiteral("UPDATE arap_Cheque SET cSettleStyle = ?, iAmount = ?, dDate = ?, cDepartment = ?, cPerson = ?, "
                            "cRemark = ?, cPayee = ?, cUser = ? WHERE cAccount = ? AND cChequeNo = ? AND iState = 0"),
             {m_v.settleStyle, m_v.amount, m_v.date.toString(Qt::ISODate), m_v.department, m_v.person, m_v.remark, m_v.payee,
              m_s.operatorName, m_v.account, m_v.number});
    return true;
}

// Applies no check of the present state; the result says whether an entry with this account and
// number was updated.
bool clsZPDJ::setState(ChequeState state)
{
    return docWrite(m_s, QStringLiteral("UPDATE arap_Cheque SET iState = ? WHERE cAccount = ? AND cChequeNo = ?"),
                    {int(state), m_v.account, m_v.number})
           > 0;
}

}  // namespace arap
