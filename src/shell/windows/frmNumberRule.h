#pragma once
// The bill number set-up: the numbering rule of each document type — its
// prefix, the length of its serial, whether a typed number may stay and
// whether a duplicate is replaced by a fresh one.
#include <QDialog>

class QTableWidget;

namespace arap {

class Db;
struct WindowRequest;

class frmNumberRule : public QDialog {
    Q_OBJECT
public:
    enum Column { Type, Name, Prefix, SerialLen, Manual, Retake, Sample, ColumnCount };

    explicit frmNumberRule(Db& db, QWidget* parent = nullptr);

    // Stores every rule as shown; false (with the refusal shown) when one
    // is refused, and then nothing is stored.
    bool Save();
    void Load();
    QTableWidget* grid() const { return grdRules; }

private:
    Db& m_db;
    QTableWidget* grdRules = nullptr;
    bool m_loading = false;
};

// Opens the set-up modally on the session's account database and gives
// back the request's claim when it closes.
int OpenNumberRules(const WindowRequest& request);

}  // namespace arap
