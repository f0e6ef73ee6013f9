#pragma once
// The payables window "冲销应付账款" the endorsement opens to offset the
// endorsee's payables; it works on the endorsement's hand-over.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace arap {

class NoteRegister;
class SuperGrid;
class SuperGridView;
struct EndorsementHandOver;

// The payables of the endorsee with the amount to offset against each.
class frmBackAP : public QDialog {
    Q_OBJECT
public:
    frmBackAP(EndorsementHandOver& handOver, NoteRegister* reg, QWidget* parent = nullptr);
    ~frmBackAP() override;

    SuperGridView* SuperGrid1 = nullptr;
    QLabel* Label1 = nullptr;  // the payables side's verification level
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    SuperGrid& grid() const;
    QString cell(int row, int col) const;
    // Data rows (the total row not counted).
    int dataRows() const;
    // Types the amount into the row's offset cell; false when refused.
    bool enterAmount(int row, const QString& text);
    // The double-click: the row's amount between blank and its balance.
    void toggleRow(int row);
    void OkClick();

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void checkEntry(const QString& text, bool& cancel, int row, int col);
    void netDocument(int row);
    void total();

    EndorsementHandOver& m_handOver;
    NoteRegister* m_register;
    int m_row = 0;
};

}  // namespace arap
