#pragma once
// The archive editor: one window for every archive of the catalogue. A list
// of the archive's records beside a card of the selected one; the tool bar
// adds, changes, deletes, saves and abandons. The store checks every change
// (codes, coding scheme, references, use) and its refusal is shown as it
// comes. Currencies keep their rates of the year on a second card.
#include "settings/Archives.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace arap {

namespace print {
class PrintControl;
}

class frmArchive : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Browse, Adding, Changing };

    frmArchive(Db& db, const ArchiveDef& def, QWidget* parent = nullptr);
    ~frmArchive() override;

    const ArchiveDef& def() const { return m_store.def(); }
    Mode mode() const { return m_mode; }
    // The code of the record on the card (empty when none).
    QString currentCode() const;
    // Selects the record of the code in the list; false when it is not there.
    bool selectCode(const QString& code);
    int recordCount() const;

    // The tool bar's commands.
    void Add();
    void Modify();
    void Delete();
    bool Save();
    void Cancel();
    void Refresh();
    // Selects the next record below the current one (from the top again at
    // the end) holding the find box's text in any column; false when none.
    bool FindNext();
    // The list through the grid printing: 0 print, 1 preview, 2 output.
    void PrintList(int mode);
    // The list's key, and with the operator's id the key of its print
    // format and remembered layout.
    QString listKey() const;
    QString operatorKey() const;

    // The card's editor of a column: a QLineEdit, QCheckBox or QComboBox.
    QWidget* editor(const QString& column) const;
    // Puts a text into a column's editor as the user would (a reference or
    // choice by its code, a flag by "1"/"0").
    void setFieldText(const QString& column, const QString& text);
    QString fieldText(const QString& column) const;

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void restoreLayout();
    void saveLayout() const;
    // The list's text of a field and the decimals of a number.
    QString listText(const ArchiveField& f, const ArchiveValues& row) const;
    int decimalsOf(const ArchiveField& f, const ArchiveValues& row) const;
    int optionNumber(const QString& name, int fallback) const;
    void buildCard();
    void buildRates();
    void loadList(const QString& select = QString());
    void showCurrent();
    void showRecord(const ArchiveValues& values);
    void clearCard();
    void setMode(Mode mode);
    ArchiveValues cardValues() const;
    void showRates(const QString& currency);
    QList<ExchRate> cardRates() const;
    QString group() const;
    QString referenceText(const QString& column, const QString& code) const;

    ArchiveStore m_store;
    Mode m_mode = Mode::Browse;
    QList<ArchiveValues> m_rows;
    QHash<QString, QWidget*> m_editors;
    QHash<QString, QHash<QString, QString>> m_refNames;  // column -> code -> name

    QToolBar* Toolbar1 = nullptr;
    QAction* tbAdd = nullptr;
    QAction* tbModify = nullptr;
    QAction* tbDelete = nullptr;
    QAction* tbSave = nullptr;
    QAction* tbCancel = nullptr;
    QAction* tbRefresh = nullptr;
    QAction* tbPrint = nullptr;
    QAction* tbPreview = nullptr;
    QAction* tbOutput = nullptr;
    QLineEdit* txtFind = nullptr;
    QAction* tbQuit = nullptr;
    QComboBox* cboGroup = nullptr;
    QLabel* lblScheme = nullptr;
    QLabel* lblCount = nullptr;
    QTableWidget* grdList = nullptr;
    QTabWidget* tabRates = nullptr;
    QTableWidget* grdRates = nullptr;
    QTableWidget* grdDayRates = nullptr;
    bool m_filling = false;
    bool m_layoutRestored = false;
    bool m_placed = false;
    std::unique_ptr<print::PrintControl> m_print;
};

// Enters every archive editor into the window openers under its component
// name; each opens modally over the session's account database.
class WindowRegistry;
void RegisterArchiveWindows(WindowRegistry& registry);

}  // namespace arap
