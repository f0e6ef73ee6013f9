#include "platform/contract/CBusJSD.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/RowColumns.h"
#include "platform/docsvc/StoredCardTemplates.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/suite/VoucherTemplate.h"

namespace arap {

namespace {

struct RowField {
    const char* name;
    ColumnKind kind;
};

// The head: the settlement's columns with the names of its partner and contract.
const QList<RowField> kHead{
    {"cBalanceID", ColumnKind::Code},   {"cFlag", ColumnKind::Code},         {"dtProduceDate", ColumnKind::Date},
    {"cDwCode", ColumnKind::Code},      {"cDwName", ColumnKind::Text},       {"strContractID", ColumnKind::Code},
    {"strContractName", ColumnKind::Text}, {"cExch_Name", ColumnKind::Text}, {"iExchRate", ColumnKind::Real},
    {"cAdmin", ColumnKind::Text},       {"dCheckDate", ColumnKind::Date},    {"intPre", ColumnKind::Flag},
    {"cDeptCode", ColumnKind::Code},    {"cPerson", ColumnKind::Code},       {"cAccountPDate", ColumnKind::Date},
    {"cDigest", ColumnKind::Text},      {"cPZID", ColumnKind::Text},         {"cOperator", ColumnKind::Text},
    {"intTemplateShowID", ColumnKind::Int}, {"intTemplatePrintID", ColumnKind::Int}, {"Modifytamp", ColumnKind::Int},
};

const QList<RowField> kBody{
    {"balancesguid", ColumnKind::Code}, {"cBalanceID", ColumnKind::Code}, {"bd_c", ColumnKind::Flag},
    {"cInvCode", ColumnKind::Code},     {"cKmCode", ColumnKind::Code},    {"iQuantity", ColumnKind::Real},
    {"iMoney", ColumnKind::Amount},     {"iNatMoney", ColumnKind::Amount}, {"iRAmount_f", ColumnKind::Amount},
    {"iRAmount", ColumnKind::Amount},   {"cItem_Class", ColumnKind::Code}, {"cItemCode", ColumnKind::Code},
    {"cItemName", ColumnKind::Text},    {"cDigest", ColumnKind::Text},
};

QStringList namesOf(const QList<RowField>& fields)
{
    QStringList out;
    for (const RowField& f : fields) out << QString::fromLatin1(f.name);
    return out;
}

QList<RowValues> rowsOf(const RecordSet& rs, const QList<RowField>& fields)
{
    QList<RowValues> rows;
    for (int r = 0; r < rs.recordCount(); ++r) {
        RowValues v;
        for (const RowField& f : fields) {
            const QString name = QString::fromLatin1(f.name);
            v.set(name, columnText(rs.at(r, name), f.kind));
        }
        rows << v;
    }
    return rows;
}

}  // namespace

const Session& CBusJSD::session() const
{
    if (!isConfigured()) throw Error(50461, QStringLiteral("CBusJSD"), QStringLiteral("合同结算组件尚未配置。"));
    return *m_s;
}

QString CBusJSD::cardNum() const
{
    return sideText(m_s ? m_s->side : Side::AR) + kBalanceType;
}

QStringList CBusJSD::headFields() { return namesOf(kHead); }
QStringList CBusJSD::bodyFields() { return namesOf(kBody); }

bool CBusJSD::GetBalanceData(const QString& number, QDomDocument& head, QDomDocument& body, QString& errText) const
{
    errText.clear();
    if (!isConfigured()) {
        errText = QStringLiteral("合同结算组件尚未配置。");
        return false;
    }
    const QString n = number.trimmed();
    if (n.isEmpty() || n == QLatin1String("0")) {
        head = makeRowset(headFields(), {});
        body = makeRowset(bodyFields(), {});
        return true;
    }
    const Session& s = session();
    const ContractBalanceBO bo(s);
    const RecordSet h = s.db->query(
        QStringLiteral("SELECT b.*, %1 AS cDwName, k.strContractName FROM CM_Balance b "
                       "LEFT JOIN %2 p ON p.%3 = b.cDwCode "
                       "LEFT JOIN arap_Contract k ON k.strContractID = b.strContractID "
                       "WHERE b.cFlag = ? AND b.cBalanceID = ? ORDER BY b.cBalanceID LIMIT 1")
            .arg(s.isAp() ? QStringLiteral("p.cVenName") : QStringLiteral("p.cCusName"),
                 s.isAp() ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                 s.isAp() ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode")),
        {s.sysId(), n});
    if (h.isEmpty()) {
        errText = QStringLiteral("合同结算单[%1]不存在。").arg(n);
        return false;
    }
    head = makeRowset(headFields(), rowsOf(h, kHead));
    body = makeRowset(bodyFields(), rowsOf(bo.bodyRows(n), kBody));
    return true;
}

RecordSet CBusJSD::GetTemplateData(int vtId) const
{
    const Session& s = session();
    if (vtId == 0) return RecordSet();
    if (s.templates) return cardTemplateOf(s, cardNum(), vtId);
    return clsVoucherTemplate().GetTemplateData2(*s.db, cardNum(), vtId);
}

RecordSet CBusJSD::GetTemplatePrnData(int vtId) const
{
    const Session& s = session();
    if (vtId == 0) return RecordSet();
    return clsVoucherTemplate().GetTemplateData2(*s.db, cardNum(), vtId);
}

}  // namespace arap
