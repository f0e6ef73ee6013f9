#pragma once
// The customer's credit window: credit line, balance, last sale and last
// receipt of the customer, read-only, closed with its one button. The
// sales invoice card opens it modally when a customer is chosen; the
// caller sets cCusCode and the caption (the customer's short name).
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace arap {

struct Session;

class frmKh : public QDialog {
    Q_OBJECT
public:
    explicit frmKh(QWidget* parent = nullptr);

    QString cCusCode;

    // Fills the boxes from the session's account set.
    void Start(const Session& s);

    QLineEdit* txtCreLine = nullptr;
    QLineEdit* txtQkAmount = nullptr;
    QLineEdit* txtJyDate = nullptr;
    QLineEdit* txtJyAmount = nullptr;
    QLineEdit* txtPayDate = nullptr;
    QLineEdit* txtPayAmount = nullptr;
    QPushButton* cmdSure = nullptr;
};

}  // namespace arap
