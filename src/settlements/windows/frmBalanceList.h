#pragma once
// "合同结算单列表": the contract settlements of the filter's condition in
// the list control. A settlement opens in its card, its contract in the
// contract viewer, and the ticked rows are audited or their audit
// cancelled one by one, each in its own transaction, the failures listed.
// It adds and deletes nothing and has no button rights.
#include "platform/contract/windows/PVisit.h"
#include "settlements/windows/ListWindow.h"

#include <QPointer>

namespace arap {

class PVisit;
class WindowRegistry;

class frmBalanceList : public ListWindow {
    Q_OBJECT
public:
    explicit frmBalanceList(QWidget* parent = nullptr);
    ~frmBalanceList() override;

    void OpenVouchCard() override;
    void OpenContract();
    void BatchSign(bool cancel) override;
    bool SignBalance(const QString& number, QString& message, bool cancel);

    PVisit* contractViewer() const { return m_viewer; }

protected:
    RowFeed feed(const QString& conditionXml) override;
    void showFilter() override;
    void otherButton(const QString& key) override;
    void unloaded() override;
    QString failureHead(int row) const override;

private:
    QPointer<PVisit> m_viewer;
};

// Opens the list with the condition (the one loaded already queries
// again), handing it the claim "21102" the filter took.
void OpenBalanceList(const QString& condition, const QString& claim);
void RegisterBalanceListWindow(WindowRegistry& registry);

}  // namespace arap
