#pragma once
// The contract reference: contract types (kind 91) and contracts (kind 94)
// in the reference dialog. Callers narrow the lists with condition objects
// (ContractTypeFilter, ContractFilter) over the columns of the contract
// view; every value is bound.
#include "platform/db/RecordSet.h"
#include "platform/refer/ReferFilter.h"
#include "platform/refer/ReferSession.h"
#include "platform/refer/ReferSource.h"
#include "platform/session/Side.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

inline constexpr int kRefContractTypes = 91;
inline constexpr int kRefContracts = 94;

// The contract kinds a side's references admit: its own subsystem's
// ("应收类合同"/"应付类合同") and, with the trade kind, the kind of the
// side's trade ("销售类合同"/"采购类合同").
QStringList ContractKinds(Side side, bool withTradeKind);

// Contract types of the kinds.
ReferFilter ContractTypeFilter(const QStringList& kinds);

// Contracts of the kinds; a type when given (its code, or with typeByName
// also its name) and a partner when given.
struct ContractFilterArgs {
    QStringList kinds;
    QString type;
    bool typeByName = false;
    QString partner;
};
ReferFilter ContractFilter(const ContractFilterArgs& args);

class CRef {
public:
    explicit CRef(ReferContext context);

    // The source a kind lists; throws Error for any other kind.
    static ReferSource Source(int kind);

    // Shows the reference of the kind under the filter in the context's
    // dialog. The value starts the search (its text in the code or the
    // name) and, when a row is chosen, becomes the chosen row's code (type
    // code, contract number). The chosen rows, or nothing when none was
    // chosen. Throws Error for an unknown kind or a filter naming a column
    // the list does not have.
    std::optional<RecordSet> RefRet(int kind, const ReferFilter& filter, QString& value);

    // The rows the kind lists under the filter, without a dialog.
    RecordSet List(int kind, const ReferFilter& filter) const;

private:
    ReferContext m_ctx;
};

}  // namespace arap
