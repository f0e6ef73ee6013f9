#pragma once
// The document-type page of the settings window ("单据类型设置",
// SuperGrid7, the detailed accounting model only): the side's invoice
// types, read only, then its own types, whose names are typed, and a spare
// line for a new one. A name is stored when its line is committed or left;
// add and delete serve the own types but the built-in one.
#include <QList>
#include <QObject>
#include <functional>

namespace arap {

class SuperGrid;
struct DocTypeLine;

class DocTypesPage : public QObject {
    Q_OBJECT
public:
    explicit DocTypesPage(SuperGrid& grid, QObject* parent = nullptr);

    // The window's parts: add and delete together, delete alone, the
    // tool-bar control's refresh, the pending-edit flag.
    std::function<void(bool)> setAddDelete;
    std::function<void(bool)> setDelete;
    std::function<void()> refreshBar;
    bool* pendingEditValid = nullptr;

    bool Load();
    void Add();
    void Delete();

private:
    void show(const QList<DocTypeLine>& lines);
    DocTypeLine line(int row) const;
    void setLine(int row, const DocTypeLine& line);
    void removeLine(int row);
    void appendSpare();
    int ownTypes(int except = 0) const;
    bool fixed(int row) const;
    void setValid(bool valid);
    // The row check of a line with the name given; false: the line is kept
    // (cancel).
    bool checkRow(int row, const QString& name);
    bool deleteStored(int row);
    void onValidateCell(const QString& text, bool& cancel, int row, int col);
    void onValidateRow(bool& cancel, int row, int& col);
    void onSelectionChanged();
    void onEditState(bool editing);

    SuperGrid& m_grid;
    bool m_busy = false;
};

}  // namespace arap
