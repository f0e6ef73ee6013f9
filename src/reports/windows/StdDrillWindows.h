#pragma once
// The windows of the standard reports' drill-downs: the chooser "联查对话框"
// and the viewers it leads to (the documents' list, the general ledger's
// voucher, the contract viewer), installed with the module's callbacks in
// the desktop's report manager. Also the aging-interval reference of a
// report filter (clsRef).
#include "reports/ReportDrill.h"

#include <memory>

namespace arap {

class RptManager;
class RptRefInterface;

// The desktop's viewers for the drill-downs.
class DeskDrillViewers : public IStdDrillViewers {
public:
    QString choose(const QStringList& lines) override;
    void showDocuments(const QString& sysId, const QString& typeCode, const QString& documentNo) override;
    void showVoucher(const QString& sysId, const QString& outSysName, int period, const QString& outSign,
                     const QString& outId) override;
    bool claim(const QString& function) override;
    void release(const QString& function) override;
    std::shared_ptr<StdContractView> showContract(const QString& contractId) override;
};

// Installs the module's callbacks in the manager with the desktop's
// viewers and the current login's stored actions.
void InstallStandardReportWindows(RptManager& manager);

// The aging-interval reference of a filter item: the interval editor on the
// session's connection, its result handed to the filter's interface.
class clsRef {
public:
    void OpenRefresh(const QString& StrFilterName, int lngtxtWidth, int top, int left, int width, int height,
                     const QString& strValue, RptRefInterface* objRefinterface);
};

}  // namespace arap
