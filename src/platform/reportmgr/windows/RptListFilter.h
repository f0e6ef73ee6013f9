#pragma once
// The report filter dialog: one line per filter item of the report (its
// caption, the first end, "——" and the second end for ranges), a
// reference button (F2) for codes, a drop-down for options and the
// calendar for dates. Values start from the report's last confirmed ones
// in this login, then the module fills the empty ones; "确定" runs the
// module's check and keeps the dialog open with every value when it
// refuses.
#include "platform/reportmgr/RptTypes.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QGridLayout;
class QLineEdit;
class QComboBox;

namespace arap {

class RptDesk;
struct RptDefinition;

class RptListFilter : public QDialog {
    Q_OBJECT
public:
    explicit RptListFilter(RptDesk& desk, QWidget* parent = nullptr);
    ~RptListFilter() override;

    // --- as the module calls it
    int Init(int mode);
    // > 0 when the user confirmed. The login comes back unchanged.
    int ShowFilter(const QString& reportName, const QString& sysId, std::shared_ptr<Db>& connection,
                   std::shared_ptr<RptRefInterface> refer, bool flag1, bool flag2, const QString& operatorId,
                   std::shared_ptr<Login>& login);
    // The confirmed filter of the report; null for a name without one.
    std::shared_ptr<RptFilter> FilterByName(const QString& reportName) const;
    void Release(const QString& unused, bool flag);

    // --- for the report manager: edits the filter in place; true when confirmed
    bool edit(const QString& reportName, RptFilter& filter, std::shared_ptr<RptRefInterface> refer);

    // The edit of an item's end (1 or 2) and an option's drop-down, for tests.
    QLineEdit* endEdit(const QString& itemName, int end) const;
    QComboBox* optionBox(const QString& itemName) const;
    // The reference of an item's end (F2, or its button).
    void refer(const QString& itemName, int end);

    void accept() override;

    // Sounded when the module refuses the confirmed filter.
    std::function<void()> beep;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void readBack(RptFilter& filter) const;
    QVariant endValue(const RptFilterItem& item, int end) const;

    RptDesk& m_desk;
    QString m_reportName;
    RptFilter* m_filter = nullptr;
    std::shared_ptr<RptRefInterface> m_refer;
    QGridLayout* m_lines = nullptr;
    QWidget* m_body = nullptr;
    QHash<QString, std::shared_ptr<RptFilter>> m_confirmed;
};

}  // namespace arap
