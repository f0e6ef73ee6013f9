#pragma once
// The About box: the module's icon, title and version, the database in use,
// the legal texts, and the system information of the machine.
#include <QDialog>

class QLabel;
class QPushButton;

namespace arap {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Shows the machine's system information; "此时系统信息不可用" when
    // there is none to show.
    void StartSysInfo();

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblSQL = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblCompanyName = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
};

// The system information the About box shows: operating system, processor,
// host, screens and the Qt in use. Empty when nothing can be found out.
QString SystemInformationText();

}  // namespace arap
