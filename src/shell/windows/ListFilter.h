#pragma once
// The list filter of the order lists: a modal dialog per list key ("17"
// sales orders, "88" purchase orders) with the order-number range, the
// date range, the partner and the status (已审核, 未审核, 全部). It starts
// with the user's last values of the key and keeps them at "确定"; in its
// settings use ("滤设") it only keeps them. Its result is a list-query
// condition for the key's view.
#include "platform/suite/ListCondition.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace arap {

class ListFilter : public QDialog {
    Q_OBJECT
public:
    struct Values {
        QString numberFrom, numberTo;
        QString dateFrom, dateTo;
        QString partner;
        QString status = QStringLiteral("已审核");
        bool operator==(const Values&) const = default;
    };
    static inline const QStringList kStatuses{QStringLiteral("已审核"), QStringLiteral("未审核"), QStringLiteral("全部")};

    // settings: the "滤设" use, which keeps the values and gives no condition.
    ListFilter(const QString& key, const QString& sysId, bool settings = false, QWidget* parent = nullptr);

    QString key() const { return m_key; }
    QString sysId() const { return m_sysId; }
    Values values() const;
    void setValues(const Values& v);
    // The condition of the values (after a confirmed dialog).
    ListCondition Condition() const;
    // Checks and normalises the boxes; the first refusal is shown and false
    // answered.
    bool CheckInput();

    // The user's last values of the key (the defaults when none are kept).
    static Values LastValues(const QString& key, const QString& userId);
    static void KeepValues(const QString& key, const QString& userId, const Values& v);

    QLineEdit* txtCode1 = nullptr;
    QLineEdit* txtCode2 = nullptr;
    // The orders without a closer, for either number box.
    QToolButton* cmdCode1 = nullptr;
    QToolButton* cmdCode2 = nullptr;
    QLineEdit* txtDate1 = nullptr;
    QLineEdit* txtDate2 = nullptr;
    QLineEdit* txtPartner = nullptr;
    QToolButton* cmdPartner = nullptr;
    QComboBox* cboStatus = nullptr;

private:
    bool purchase() const;
    void confirm();
    void referOrder(QLineEdit* box);

    QString m_key;
    QString m_sysId;
    bool m_settings;
};

}  // namespace arap
