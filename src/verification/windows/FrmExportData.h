#pragma once
// "付款单导出": the condition of an export of payments to online banking.
// "导出" checks the entries, builds the condition (XML), takes the export's
// claim (system id + "231") again and hands the condition to the export
// list, which keeps this window hidden for its "过滤" until it closes.
#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class FrmExportData : public QDialog {
    Q_OBJECT
public:
    explicit FrmExportData(QWidget* parent = nullptr);
    ~FrmExportData() override;

    // Window load: captions, help and icon of the side, the currencies, the
    // first date of the login period, every button hidden.
    void Start();
    // The condition of the entries; false after the refusal was shown (the
    // focus in the refused field). Codes and dates found are written back.
    bool BuildExportCondition(QString& xml);
    // "导出" and "取消".
    void Export();
    void CancelClick();

    // Each field's button shows only while the field has the focus: keys
    // "DW1", "DW2", "DEP", "PSN", "DATE1", "DATE2", "Code", "SS".
    void HideReferButtons();
    void ShowReferButton(const QString& key);
    // A field left for `next`: the lookup of a reference field (refused:
    // the message, and the focus stays), the buttons hidden.
    void LeaveField(QLineEdit* box, QWidget* next);

    // Where "导出" sends its condition once the claim is held.
    std::function<void(const QString& condition)> listOpener;

    QLineEdit* txtDwCode1 = nullptr;
    QLineEdit* txtDwCode2 = nullptr;
    QToolButton* cmdDw1 = nullptr;
    QToolButton* cmdDw2 = nullptr;
    QLineEdit* txtVouchDate1 = nullptr;
    QLineEdit* txtVouchDate2 = nullptr;
    QToolButton* cmdDate1 = nullptr;
    QToolButton* cmdDate2 = nullptr;
    QLineEdit* txtVouchID1 = nullptr;
    QLineEdit* txtVouchID2 = nullptr;
    QLineEdit* txtAmount_f1 = nullptr;
    QLineEdit* txtAmount_f2 = nullptr;
    QLineEdit* txtAmount1 = nullptr;
    QLineEdit* txtAmount2 = nullptr;
    QLineEdit* txtDep = nullptr;
    QToolButton* cmdDep = nullptr;
    QLineEdit* txtPsn = nullptr;
    QToolButton* cmdPsn = nullptr;
    QLineEdit* txtSettleStyle = nullptr;
    QToolButton* cmdSettleStyle = nullptr;
    QLineEdit* txtNoteNo1 = nullptr;
    QLineEdit* txtNoteNo2 = nullptr;
    QLineEdit* txtCode = nullptr;
    QToolButton* cmdCode = nullptr;
    QLineEdit* txtBankAccount = nullptr;
    QComboBox* CboExchName = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ap() const;
    QString partnerRefusal() const;
    // The field's button and key, or none.
    QToolButton* buttonOf(const QLineEdit* box) const;
    QString keyOf(const QLineEdit* box) const;

    QString m_sysId;
    bool m_leaving = false;
};

}  // namespace arap
