/*
 * Supplies the report manager tests with predictable data and with doubles that record what
 * reaches them. PartnerSource streams a fixed partner list through the filter's limits into a sink
 * and closes with a subtotal and a total. The callback and drill-down doubles append one text per
 * call, so a test can compare the whole sequence at once. The library hands its one drill-down
 * object to whichever report asks, and the definition builder describes a report whose fields and
 * filter items match what the source computes.
 */
#include "RptKit.h"

namespace arap::test {

QStringList PartnerSource::columns() const
{
    // Same order as the cells of each row given to the sink in compute(); a column moved here has
    // to move there too.
    return {QStringLiteral("cDwCode"), QStringLiteral("cDwName"), QStringLiteral("me"), QStringLiteral("qty"),
            QStringLiteral("dLast"), QStringLiteral("cMemo")};
}

void PartnerSource::compute(const Session&, const RptFilter& filter, const RptFormat&,
                            const std::function<void(RptRow&&)>& sink)
{
    ++runs;
    seenValues.clear();
    // Filter items count from 1, the list from 0: item 2 ("me") is found at seenValues[1].
    for (int i = 1; i <= filter.count(); ++i) seenValues << filter.item(i).varValue;
    const RptFilterItem* code = filter.itemByName(QStringLiteral("cDwCode"));
    const RptFilterItem* least = filter.itemByName(QStringLiteral("me"));
    struct P { const char* code; const char* name; qint64 cents; double qty; };
    // Amounts are in cents: 123450 shows as 1,234.50.
    QList<P> partners{{"A01", "甲公司", 123450, 2.5, }, {"A02", "乙公司", 0, 0}, {"A03", "丙公司", 1000, 1}};
    for (int i = 0; i < extraRows; ++i) partners.append({"Z99", "批量", 100, 1});
    Money sum;
    for (const P& p : partners) {
        const QString c = QString::fromUtf8(p.code);
        // Codes compare as text with both ends included, and an empty end sets no limit: A03 to
        // A03 leaves only A03.
        if (code && !RptFilterItem::isEmpty(code->varValue) && c < code->varValue.toString()) continue;
        if (code && !RptFilterItem::isEmpty(code->varValue2) && c > code->varValue2.toString()) continue;
        const Money m = Money::fromCents(p.cents);
        // The limit works only on a value already typed as a number; text is passed over. With 5.0
        // the limit is 500 cents, so A02 (0) drops out and A03 (1000) stays.
        if (least && least->varValue.typeId() == QMetaType::Double && m < Money::fromCents(qint64(least->varValue.toDouble() * 100)))
            continue;
        sum += m;
        sink({RptRowKind::Data,
              {c, QString::fromUtf8(p.name), m, p.qty, QDate(2026, 3, 5), QStringLiteral("memo")}});
    }
    // Both closing rows come even when no partner passed, and both carry the same sum.
    sink({RptRowKind::Subtotal, {QString(), QStringLiteral("小计"), sum, {}, {}, {}}});
    sink({RptRowKind::Total, {QString(), QStringLiteral("合计"), sum, {}, {}, {}}});
}

void RecordingCallBack::On_InitFilter(const QString& reportName, RptFilter& filter, RptFormat*)
{
    calls << QStringLiteral("init:") + reportName;
    // Fills an empty first end only, so a value already in the filter wins over the default.
    if (RptFilterItem* code = filter.itemByName(QStringLiteral("cdwcode")))
        if (RptFilterItem::isEmpty(code->varValue) && !initPartner.isEmpty()) code->setValue1(initPartner);
}

void RecordingCallBack::On_FilterOk(const QString& reportName, RptFilter&, bool& Cancel)
{
    calls << QStringLiteral("ok:") + reportName;
    // Counts down: with 1, the first confirmation is refused and the second goes through.
    if (refuseTimes > 0) {
        --refuseTimes;
        Cancel = true;
    }
}

void RecordingGetSub::GetSubReport(QString& cDbcRowIndex)
{
    // -2 marks a call that came without a grid; -1 is left for a grid without a chosen row.
    const int row = objgrid ? objgrid->Row : -2;
    calls << QStringList{PrvReportTitle, ActionName, cDbcRowIndex, QString::number(row),
                         objgrid ? objgrid->TextMatrix(row, 0) : QString()}
                 .join(u'|');
}

bool TestLibrary::GetCallBackPoint(const QString& strReportName, std::shared_ptr<IRptDataObject>&,
                                   std::shared_ptr<IRptGetSub>& objGetSub, std::shared_ptr<RptRefInterface>&,
                                   std::shared_ptr<RptFilter>&, QVariant&, bool&,
                                   std::shared_ptr<RptActionList>& objAction, bool&)
{
    asked << strReportName;
    // One object for all reports, so its calls list holds the drill-downs of every report in
    // order.
    objGetSub = getSub;
    objAction = std::make_shared<RptActionList>();
    objAction->AddAction(QStringLiteral("..."));
    objAction->AddAction(QStringLiteral("金额式"));
    return true;
}

RptDefinition PartnerReport(const QString& name, const QString& sysId)
{
    RptDefinition d;
    d.sysId = sysId;
    d.name = name;
    d.title = name;
    d.group = QStringLiteral("测试");
    d.source = QStringLiteral("test.partners");
    d.fields = {
        {QStringLiteral("cDwCode"), QString(), QStringLiteral("客户编码"), 1200, QString(), 2, true, true, 0},
        {QStringLiteral("cDwName"), QString(), QStringLiteral("客户名称"), 2000, QString(), 0, true, true, 0},
        {QStringLiteral("me"), QStringLiteral("金额"), QStringLiteral("本币"), 1500, QString(), 0, false, true, 1},
        {QStringLiteral("qty"), QStringLiteral("金额"), QStringLiteral("数量"), 1000, QString(), 0, false, true, 1},
        {QStringLiteral("dLast"), QString(), QStringLiteral("最后日期"), 1200, QString(), 0, false, true, 2},
        {QStringLiteral("cMemo"), QString(), QStringLiteral("备注"), 1500, QString(), 0, false, false, 0},
    };
    // Tests address these items by position (1 to 6) as well as by name, so their order counts.
    d.filters = {
        {QStringLiteral("cDwCode"), QStringLiteral("客户"), RptItemKind::Code, {}, true, 0, QStringLiteral("11")},
        {QStringLiteral("me"), QStringLiteral("最低金额"), RptItemKind::Number, {}, false, 0, QString()},
        {QStringLiteral("dDate"), QStringLiteral("日期"), RptItemKind::Date, {}, true, 0, QString()},
        {QStringLiteral("showmode"), QStringLiteral("显示方式"), RptItemKind::Option,
         {QStringLiteral("明细"), QStringLiteral("汇总")}, false, 0, QString()},
        {QStringLiteral("cItem"), QStringLiteral("项目"), RptItemKind::Code, {}, false, 0, kRptReferInterface},
        {QStringLiteral("cMemo"), QStringLiteral("备注"), RptItemKind::Text, {}, false, 0, QString()},
    };
    return d;
}

}  // namespace arap::test
