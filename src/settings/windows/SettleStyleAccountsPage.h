#pragma once
// "结算方式科目设置": the account of a settlement style in a currency, per
// side (Ap_SStyleCode). Each line is a settlement style and a currency
// chosen from lists and an account; a line is checked and stored the
// moment it is left, and the grid keeps an empty spare line below the
// stored ones on which a new line is entered.
#include <QObject>
#include <QString>
#include <QStringList>

namespace arap {

class frmKmset;
class SuperGrid;

class SettleStyleAccountsPage : public QObject {
    Q_OBJECT
public:
    explicit SettleStyleAccountsPage(frmKmset& window);

    SuperGrid& grid() { return m_grid; }
    // Asked on every selection: refused without any settlement style.
    bool Guard();
    bool Load();
    // The tool bar's add and delete.
    void Add();
    void Delete();

private:
    void listRequest(int row, int col, QStringList& list);
    void referButton(QString& text, int row, int col);
    void validateCell(const QString& text, bool& cancel, int row, int col);
    void validateRow(bool& cancel, int row, int& col);
    void editStateChanged(bool editing);
    // Takes the line out of the grid, keeping a spare line below.
    void removeLine(int row);
    void keepSpareLine();
    void setCommands(bool on);

    frmKmset& m_window;
    SuperGrid& m_grid;
    bool m_loading = false;
};

}  // namespace arap
