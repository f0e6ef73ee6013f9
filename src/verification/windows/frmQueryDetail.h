#pragma once
#include "platform/db/Money.h"

#include <QDialog>
#include <QString>

class QTreeWidget;

namespace arap {

// "导出报告": the successes (bSuccess) or the failures with their reasons.
class frmQueryDetail : public QDialog {
    Q_OBJECT
public:
    explicit frmQueryDetail(QWidget* parent = nullptr);
    bool bSuccess = true;
    // Sets the columns of the list asked for.
    void Start();
    void AddData(const QString& number, const QString& type, const QString& who, const QString& account,
                 const QString& currency, Money amount, const QString& reason);
    void ClearContent();
    // Widens the columns to their texts (a reason is read whole) and the
    // window to its columns, within the screen.
    void FitToRows();
    QTreeWidget* lsvResult = nullptr;
};

}  // namespace arap
