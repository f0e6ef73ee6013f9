#include "transfers/OpenVouchQuery.h"

#include "platform/db/Db.h"
#include "platform/db/Dialect.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"

#include <QRegularExpression>

namespace arap {

namespace {

// The columns the views keep and the callers may name.
const QStringList kColumns{
    "cVouchType", "cVouchID",     "ID",          "cInvCode",   "cInvName",    "BalancesGUID", "bPrePay",
    "iRAmount_f", "iRAmount",     "iAmount_f",   "iAmount",    "cDwCode",     "cDwName",      "cDeptCode",
    "cDepName",   "cPerson",      "cPersonName", "cExch_Name", "iExchRate",   "cSign",        "dVouchDate",
    "dExpireDate", "cAccountPDate", "cContractID", "cContractName", "cContractType", "cOrderNo", "cAuthID",
    "cTypeName",  "cItem_Class",  "cItemCode",   "cSSCode",    "cSSName",     "cPayCode",     "cDigest",
    "cCode"};

[[noreturn]] void noColumn(const QString& owner, const QString& name)
{
    throw Error(kReferError, owner, QStringLiteral("%1没有列[%2]").arg(owner, name));
}

// The kinds of the mask: bits 1, 2, 4, 8 in that order joined by " or ";
// 0 the receipts and payments; no known bit no clause.
QString kindClause(const QString& sysId, int mask)
{
    if (mask == 0) return QStringLiteral(" v.cVouchType Like '4%' ");
    const bool ap = sysId == QLatin1String("AP");
    QString clause;
    const auto add = [&](const QString& part) {
        if (!clause.isEmpty()) clause += QStringLiteral(" or ");
        clause += part;
    };
    if (mask & kOpenInvoices)
        add(ap ? QStringLiteral(" v.cVouchType IN ('01','02','03','04','05','06','11','12','13') ")
               : QStringLiteral(" v.cVouchType IN ('26','27','28','29') "));
    if (mask & kOpenOtherDocs) add(ap ? QStringLiteral(" v.cVouchType Like 'P%' ") : QStringLiteral(" v.cVouchType Like 'R%' "));
    if (mask & kOpenAdvances) add(QStringLiteral(" v.bPrePay=1 "));
    if (mask & kOpenContracts) add(QStringLiteral(" v.cVouchType='60' "));
    return clause;
}

// The open views with each partner's moved part of a document (merges move
// balances in the ledger only), so a moved document is listed under the
// partner that holds it. While a side has no live merge rows those views
// give the rows of the plain open views, which read no merge row for each
// document and cost a fraction to plan and run.
QString viewOf(const QString& sysId, int level, bool moved)
{
    const bool byLine = level == kLevelByLine;
    if (moved) return sysId + (byLine ? QStringLiteral("_open3") : QStringLiteral("_open1"));
    return sysId + (byLine ? QStringLiteral("_cancel3") : QStringLiteral("_cancel1"));
}

// The relation read for a view and the kinds asked for. Receipts and
// payments are the kinds 48 and 49 alone, so a list of invoices, other
// documents or contract settlements without advances reads the
// by-document rows without them and seeks no receipt line.
QString relationOf(const QString& view, int kinds)
{
    const bool byDocument = view.endsWith(QLatin1String("_cancel1"));
    const bool documents = (kinds & (kOpenInvoices | kOpenOtherDocs | kOpenContracts)) != 0;
    if (byDocument && documents && !(kinds & kOpenAdvances)) return view + QStringLiteral("_documents");
    return view;
}

// What the statement depends on besides the caller's: whether the side has
// live merge rows, and its AccInformation level row, read together.
struct SideState {
    bool moved = true;
    QVariant levelRow;
};

SideState sideState(const Session& s, const QString& side)
{
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM Ap_Detail d WHERE d.cFlag = ? AND d.cProcStyle = 'BZ' "
                       "AND COALESCE(d.iFlag, 0) < 3) THEN 1 ELSE 0 END AS bMoved, "
                       "(SELECT a.cValue FROM AccInformation a WHERE a.cSysID = ? AND a.cID = '01') AS cLevel"),
        {side, side});
    SideState st;
    if (rs.eof()) return st;
    st.moved = rs.at(0, 0).toInt() != 0;
    st.levelRow = rs.at(0, 1).value();
    return st;
}

int levelOf(const Session& s, const QString& side, const SideState& st, int missingOther)
{
    if (side == s.sysId() && s.sysInfo) return s.sysInfo->ApHXStyle();
    const QVariant& v = st.levelRow;
    if (!v.isValid() || v.isNull()) return side == s.sysId() ? 2 : missingOther;
    bool ok = false;
    const int level = v.toString().trimmed().toInt(&ok);
    return ok ? level : 0;
}

OpenVouchStatement build(const Session& s, const ReferFilter& condition, const QString& sysId, int kindMask, int level,
                         bool moved, const QString& owner)
{
    // An empty condition would leave the kinds straight after WHERE; the
    // callers always name at least the partner.
    if (condition.isEmpty())
        throw Error(kOpenVouchError, owner, QStringLiteral("%1: 查询条件不能为空").arg(owner));
    OpenVouchStatement st;
    st.sysId = sysId;
    st.view = viewOf(sysId, level, moved);
    st.from = QStringLiteral(" FROM %1 v Where ").arg(relationOf(st.view, kindMask & 0xFF));
    st.from += ReferFilterSql(condition, OpenVouchColumn, s.db->dialect(), st.params, owner);
    const QString kinds = kindClause(sysId, kindMask & 0xFF);
    if (!kinds.isEmpty()) st.from += QStringLiteral(" And (") + kinds + QStringLiteral(") ");
    st.from += QStringLiteral(" And v.iRAmount_f<>0 ");
    if (s.pub) {
        const QString rights = s.pub->AuthCondition(sysId == QLatin1String("AP") ? QStringLiteral("Vendor")
                                                                                 : QStringLiteral("Customer"),
                                                    QStringLiteral("v.cAuthID"), QStringLiteral("v.cDeptCode"));
        if (!rights.isEmpty()) st.from += QStringLiteral(" And ") + rights;
    }
    return st;
}

const QStringList kTieBreakers{QStringLiteral("v.cVouchType"), QStringLiteral("v.cVouchID"), QStringLiteral("v.ID"),
                               QStringLiteral("v.BalancesGUID")};

QString orderText(const QString& owner, const QString& order, const QStringList& last)
{
    static const QRegularExpression item(QStringLiteral(R"(^\s*(\S+)(?:\s+(asc|desc))?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& part : order.split(u',', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = item.match(part);
        const QString c = m.hasMatch() ? OpenVouchColumn(m.captured(1)) : QString();
        if (c.isEmpty()) noColumn(owner, part.trimmed());
        const bool down = m.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        out << c + (down ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST"));
    }
    for (const QString& c : last) out << c + QStringLiteral(" NULLS FIRST");
    return out.join(QStringLiteral(", "));
}

}  // namespace

QString OpenVouchColumn(const QString& name)
{
    const QString n = name.trimmed();
    for (const QString& c : kColumns)
        if (c.compare(n, Qt::CaseInsensitive) == 0) return QStringLiteral("v.") + c;
    return QString();
}

QString OpenVouchSide(const Session& s, const QString& sysId)
{
    const QString id = sysId.trimmed().toUpper();
    return id == QLatin1String("AR") || id == QLatin1String("AP") ? id : s.sysId();
}

int OpenVouchLevel(const Session& s, const QString& sysId, int missingOther)
{
    const QString side = OpenVouchSide(s, sysId);
    if (side == s.sysId() && s.sysInfo) return s.sysInfo->ApHXStyle();
    const QVariant v = s.db->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = ? AND cID = '01'"), {side});
    if (!v.isValid() || v.isNull()) return side == s.sysId() ? 2 : missingOther;
    bool ok = false;
    const int level = v.toString().trimmed().toInt(&ok);
    return ok ? level : 0;
}

OpenVouchStatement GetOpenVouchSql(const Session& s, const ReferFilter& condition, const QString& sysId, int kindMask)
{
    const QString side = OpenVouchSide(s, sysId);
    const QString owner = QStringLiteral("GetOpenVouchSql");
    if (condition.isEmpty()) return build(s, condition, side, kindMask, 0, true, owner);
    const SideState state = sideState(s, side);
    return build(s, condition, side, kindMask, levelOf(s, side, state, 0), state.moved, owner);
}

RecordSet GetOpenVouchRst(const Session& s, const ReferFilter& condition, const QString& sysId, int kindMask,
                          std::optional<int> level)
{
    const QString side = OpenVouchSide(s, sysId);
    const QString owner = QStringLiteral("GetOpenVouchRst");
    if (condition.isEmpty()) build(s, condition, side, kindMask, 0, true, owner);
    const SideState state = sideState(s, side);
    const OpenVouchStatement st =
        build(s, condition, side, kindMask, level ? *level : levelOf(s, side, state, 2), state.moved, owner);
    return s.db->query(QStringLiteral("SELECT v.*") + st.from + QStringLiteral(" ORDER BY ") +
                           orderText(owner, QStringLiteral("dVouchDate"), kTieBreakers),
                       st.params);
}

RecordSet OpenVouchStatement::open(const Session& s, const QString& select, const QString& order) const
{
    const QString owner = QStringLiteral("GetOpenVouchSql");
    QStringList columns;
    for (const QString& part : select.split(u',', Qt::SkipEmptyParts)) {
        if (part.trimmed() == QLatin1String("*")) {
            columns << QStringLiteral("v.*");
            continue;
        }
        const QString c = OpenVouchColumn(part);
        if (c.isEmpty()) noColumn(owner, part.trimmed());
        columns << c;
    }
    if (columns.isEmpty()) noColumn(owner, select);
    return s.db->query(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + from + QStringLiteral(" ORDER BY ") +
                           orderText(owner, order, kTieBreakers),
                       params);
}

}  // namespace arap
