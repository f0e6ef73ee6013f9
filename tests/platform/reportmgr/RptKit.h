#pragma once
// A report of the tests' own for the report manager: a data source of
// partners and amounts, a stored definition over it, scripted callbacks, a
// data library with a recording drill-down object and scripted views.
#include "platform/reportmgr/RptManager.h"
#include "support/ScriptedSink.h"
#include "support/TestDatabase.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace arap::test {

// Partners A01..A03 with amounts 1234.5, 0 and 10, a subtotal and a total;
// narrowed by the items "cDwCode" (range) and "me" (number, lowest amount).
class PartnerSource : public IRptDataObject {
public:
    QStringList columns() const override;
    void compute(const Session& session, const RptFilter& filter, const RptFormat& format,
                 const std::function<void(RptRow&&)>& sink) override;
    int runs = 0;
    QList<QVariant> seenValues;  // the typed first ends of the last run, by item
    int extraRows = 0;           // further data rows after A03
};

class RecordingCallBack : public IRptCallBack {
public:
    void On_InitFilter(const QString& reportName, RptFilter& filter, RptFormat* format) override;
    void On_FilterOk(const QString& reportName, RptFilter& filter, bool& Cancel) override;
    QStringList calls;            // "init:<name>", "ok:<name>"
    QString initPartner;          // written into an empty first end of cDwCode
    int refuseTimes = 0;          // On_FilterOk refuses this many times
};

class RecordingGetSub : public IRptGetSub {
public:
    void GetSubReport(QString& cDbcRowIndex) override;
    QStringList calls;  // "<report>|<action>|<row index>|<grid row>|<cell 0 of grid row>"
};

class TestLibrary : public IRptDataLibrary {
public:
    bool GetCallBackPoint(const QString& strReportName, std::shared_ptr<IRptDataObject>& objDataAccess,
                          std::shared_ptr<IRptGetSub>& objGetSub, std::shared_ptr<RptRefInterface>& objRefinterface,
                          std::shared_ptr<RptFilter>& objFilter, QVariant& objUserFunc, bool& blnShieldListForm,
                          std::shared_ptr<RptActionList>& objAction, bool& blnShowHightFilter) override;
    std::shared_ptr<RecordingGetSub> getSub = std::make_shared<RecordingGetSub>();
    QStringList asked;
};

// The definition of a report over PartnerSource: two-row captions (金额
// over 本币/数量), a hidden column, filter items of every kind.
RptDefinition PartnerReport(const QString& name, const QString& sysId = QStringLiteral("AR"));

}  // namespace arap::test
