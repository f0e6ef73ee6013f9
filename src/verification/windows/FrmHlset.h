#pragma once
// The rate window "对应币种汇率" (FrmHlset) keeps the rates of
// different-currency verification per middle currency.
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

namespace arap {

class VouchList;

class FrmHlset : public QDialog {
    Q_OBJECT
public:
    explicit FrmHlset(QWidget* parent = nullptr);

    QString cJSDExchName;
    double iJSDExchRate = 0;
    bool bOk = false;

    // The middle currencies and the grid of the chosen one.
    void Start();
    // The rows of the middle currency, then the defaults.
    void LoadRateGrid();
    void FillDefaultRates();
    // "确定": true when the rates were written.
    bool Sure();

    QComboBox* CombMid = nullptr;
    QLineEdit* txtError = nullptr;
    VouchList& Grid() const { return *m_grid; }

private:
    bool checkCell(int row, const QString& field, QString& text);
    int rowOf(const QString& currency) const;

    VouchList* m_grid = nullptr;
    QString m_local;
};

// The middle currency chosen ("Options/cMidExch"; the local currency when
// none is).
QString MidExchSetting(const QString& localCurrency);
void KeepMidExch(const QString& middle);

}  // namespace arap
