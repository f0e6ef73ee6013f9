/*
 * Builds the conditions and list sources for picking contract types and contracts, and runs them
 * through the reference dialog or as a plain query. CRef::Source turns a kind into its table and
 * columns; both RefRet and List start from it, so dialog and plain list agree. The filter
 * functions name columns of these sources, so a column renamed in one place has to be renamed in
 * the other.
 */
#include "platform/contract/CRef.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

namespace arap {

namespace {

QString kindOf(const QString& word) { return word + QStringLiteral("类合同"); }

}  // namespace

// The side's own kind is always in the list and comes first, so the result is never empty.
QStringList ContractKinds(Side side, bool withTradeKind)
{
    QStringList kinds{kindOf(side == Side::AP ? QStringLiteral("应付") : QStringLiteral("应收"))};
    if (withTradeKind) kinds << kindOf(side == Side::AP ? QStringLiteral("采购") : QStringLiteral("销售"));
    return kinds;
}

ReferFilter ContractTypeFilter(const QStringList& kinds)
{
    return ReferFilter().andIn(QStringLiteral("cCharacter"), kinds);
}

ReferFilter ContractFilter(const ContractFilterArgs& args)
{
    ReferFilter f;
    f.andIn(QStringLiteral("strContractKind"), args.kinds);
    const QString type = args.type.trimmed();
    // A blank type or partner adds no condition, which widens the list rather than emptying it.
    if (!type.isEmpty()) {
        if (args.typeByName)
            f.andEqualAny({QStringLiteral("strContractType"), QStringLiteral("cTypeName")}, type);
        else
            f.andEqual(QStringLiteral("strContractType"), type);
    }
    const QString partner = args.partner.trimmed();
    if (!partner.isEmpty()) f.andEqual(QStringLiteral("strBisectionUnit"), partner);
    return f;
}

CRef::CRef(ReferContext context) : m_ctx(std::move(context)) {}

ReferSource CRef::Source(int kind)
{
    ReferSource s;
    if (kind == kRefContractTypes) {
        s.title = QStringLiteral("合同类型参照");
        s.table = QStringLiteral("cm_type");
        s.columns = {{QStringLiteral("cTypeCode"), QStringLiteral("类型编码")},
                     {QStringLiteral("cTypeName"), QStringLiteral("类型名称")},
                     {QStringLiteral("cCharacter"), QStringLiteral("合同性质")}};
        s.codeColumn = QStringLiteral("cTypeCode");
        s.nameColumn = QStringLiteral("cTypeName");
        s.searchColumns = {s.codeColumn, s.nameColumn};
        return s;
    }
    if (kind == kRefContracts) {
        s.title = QStringLiteral("合同参照");
        s.table = QStringLiteral("v_CM_ContractForAPAR");
        s.columns = {{QStringLiteral("strContractID"), QStringLiteral("合同编号")},
                     {QStringLiteral("strContractName"), QStringLiteral("合同名称")},
                     {QStringLiteral("strContractType"), QStringLiteral("合同类型")},
                     {QStringLiteral("cTypeName"), QStringLiteral("类型名称")},
                     {QStringLiteral("strBisectionUnit"), QStringLiteral("对方单位")},
                     {QStringLiteral("strContractKind"), QStringLiteral("合同性质")},
                     {QStringLiteral("dSignDate"), QStringLiteral("签订日期")}};
        // These are not shown in the list; they are named separately so that a filter, such as the
        // one from ContractTypeFilter or one on closed contracts, can use them.
        s.filterColumns = {QStringLiteral("cCharacter"), QStringLiteral("bClosed")};
        s.codeColumn = QStringLiteral("strContractID");
        s.nameColumn = QStringLiteral("strContractName");
        s.searchColumns = {s.codeColumn, s.nameColumn};
        return s;
    }
    throw Error(kReferError, QStringLiteral("CRef"), QStringLiteral("不支持的合同参照类型[%1]").arg(kind));
}

std::optional<RecordSet> CRef::RefRet(int kind, const ReferFilter& filter, QString& value)
{
    // Comes first so that an unknown kind throws before a dialog session is set up.
    ReferSource source = Source(kind);
    ReferFilter all = filter;
    // Typed text "12" becomes the pattern "%12%" on code or name, on top of the caller's filter;
    // blank text leaves that filter as it is.
    const QString typed = value.trimmed();
    if (!typed.isEmpty())
        all.andLike({source.codeColumn, source.nameColumn}, QLatin1Char('%') + typed + QLatin1Char('%'));
    // Copied now because the source is moved into the session below, yet the column is needed
    // again to read the chosen row.
    const QString code = source.codeColumn;
    ReferSession session(m_ctx);
    session.SetKind(kind);
    session.StatementReference(std::move(source));
    session.SetFilter(all);
    session.Show(1, 0);
    // Without a choice the caller's value keeps the text as typed.
    if (!RunReference(session, m_ctx)) return std::nullopt;
    std::optional<RecordSet> rows = session.chosenRows();
    if (!rows || rows->isEmpty()) return std::nullopt;
    // When several rows are chosen, the value takes the code of the first and the recordset still
    // returns them all.
    value = rows->at(0, code).toString();
    return rows;
}

RecordSet CRef::List(int kind, const ReferFilter& filter) const
{
    if (!m_ctx.account) throw Error(kReferError, QStringLiteral("CRef"), QStringLiteral("合同参照没有连接"));
    const ReferSource source = Source(kind);
    // selectSql fills these along with the text's placeholders, so the two must go to the query
    // together.
    SqlParams params;
    const QString sql = source.selectSql(filter, params, *m_ctx.account);
    return m_ctx.account->query(sql, params);
}

}  // namespace arap
