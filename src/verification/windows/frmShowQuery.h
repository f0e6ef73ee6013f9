#pragma once
#include "platform/db/Money.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;

namespace arap {

// One payment of an export pass as the result windows show it.
struct ExportResultRow {
    QString number;
    QString partner;
    QString bankAccount;
    QString currency;
    Money amount;
    QString reason;  // empty on success
};

// "导出结果": the counts of a pass and ">>" to the report of each kind.
class frmShowQuery : public QDialog {
    Q_OBJECT
public:
    explicit frmShowQuery(QWidget* parent = nullptr);
    int AccountAll = 0;
    int AccountSuccess = 0;
    int AccountFailure = 0;
    QList<ExportResultRow> oSuccess;
    QList<ExportResultRow> oFailure;
    // The bank file written after the pass ("" when none).
    QString bankFile;
    // The labels from the counts.
    void Start();
    // ">>": the report of the kind; nothing while its count is 0.
    void ShowDetail(bool success);

    QLabel* lblAll = nullptr;
    QLabel* lblSuccess = nullptr;
    QLabel* lblFailure = nullptr;
    QLabel* lblFile = nullptr;
    QPushButton* cmdSuccess = nullptr;
    QPushButton* cmdFailure = nullptr;
    QPushButton* cmdClose = nullptr;
};

}  // namespace arap
