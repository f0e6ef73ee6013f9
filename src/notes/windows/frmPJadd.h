#pragma once
// The note card ("票据") as voucher making shows a note: read only, under
// the caption "票据查询", its fields filled by the opener, "确定" disabled,
// nothing saved. The note entry itself is not built yet; it will take this
// card's place.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace arap {

class WindowRegistry;

class frmPJadd : public QDialog {
    Q_OBJECT
public:
    explicit frmPJadd(QWidget* parent = nullptr);

    // Set before the card loads: the card does not read a current note.
    bool bPjcx = false;

    // Fields in card order; the opener fills them.
    QLineEdit* txtReceiptDate = nullptr;
    QLineEdit* txtVouchID = nullptr;
    QLineEdit* txtDw = nullptr;
    QLineEdit* txtBank = nullptr;
    QLineEdit* txtEndorser = nullptr;
    QLineEdit* txtEndorAmount = nullptr;
    QLineEdit* txtAmount = nullptr;
    QLineEdit* txtRate = nullptr;
    QLineEdit* txtSignDate = nullptr;
    QLineEdit* txtExpireDate = nullptr;
    QLineEdit* txtDept = nullptr;
    QLineEdit* txtPerson = nullptr;
    QLineEdit* txtDigest = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
};

// Shows the side's note (type "50"/"51", number) read only; nothing when
// there is no such note.
void ShowNoteCard(const QString& sysId, const QString& type, const QString& number);

// Registers the query dialog "frmPjFind", and "frmPJadd" as voucher making
// opens it: members cVouchType, cVouchID and cFlag (the side).
void RegisterNoteWindows(WindowRegistry& registry);

}  // namespace arap
