#pragma once
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;

namespace arap {

// The new mail's dialog: the receiving site and the subject.
class frmNewMail : public QDialog {
    Q_OBJECT
public:
    frmNewMail(const QStringList& sites, QWidget* parent = nullptr);
    QComboBox* cboSite = nullptr;
    QLineEdit* txtSubject = nullptr;
};

}  // namespace arap
