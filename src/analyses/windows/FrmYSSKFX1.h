#pragma once
// The condition dialog of the receipts (payments) aging. It stays loaded,
// hidden, while FrmYSSKFX2 lives: every run reads its dates and options.
#include "analyses/RcptAging.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace arap {

class FrmYSSKFX1 : public QDialog {
    Q_OBJECT
public:
    explicit FrmYSSKFX1(QWidget* parent = nullptr);
    static FrmYSSKFX1* instance();
    static FrmYSSKFX1* openInstance();

    // The result window the dialog fills and shows.
    QString SCXform = QStringLiteral("FrmYSSKFX2");

    QComboBox *CombItem, *CombItem1, *CombExch;
    QLineEdit *TxtItem, *TxtItem1, *Txtstart, *TxtEnd, *TxtJZRQ, *TxtFXYS;
    QToolButton *Command1_0, *Command1_1, *ComdCZ1, *ComdCZ2, *ComdCZ3;
    QCheckBox* ChkRange1;
    QSpinBox* UpDown1;
    QLabel* LabFXYS;
    QRadioButton *OptTJ1, *OptTJ2, *OptQJ1, *OptQJ2, *OptQJ3, *OptFX1, *OptFX2, *OptFX3;
    QTableWidget* grdQJ;
    QPushButton *ComdQR, *ComdQX, *ComdZL;

    // The objects the lists offer (inventory only with verification by line).
    int objectCount() const { return int(m_objects.size()); }
    AgingObject object() const;
    AgingDetail detail() const;
    // The layout chosen: "账龄", "月份" or "单据".
    QString layoutText() const;

    void ChkRange1Click();
    void OptQJClick();
    void Command1Click(int index);
    void ComdCZClick(int index);
    void UpDown1Change();
    void ComdZLClick();
    // The checks, the claim and the hand-over; false when one stopped it.
    bool ComdQRClick();
    void ComdQXClick();

    // Shows the dialog modally; afterwards it stays loaded, hidden, while
    // the result window is open.
    static int ShowDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool dateBox(QLineEdit* box, bool required, const QString& missing, const QString& invalid);
    bool question(const QString& text, QLineEdit* box, const QString& objectText);
    void settingsWindow();
    void unload();
    QString m_sysId;
    std::vector<AgingObject> m_objects;
    std::vector<AgingDetail> m_details;
    bool m_unloading = false;
};

}  // namespace arap
