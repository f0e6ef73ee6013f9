/*
 * Keeps the register's grid, current row and heading totals, and signals changes of row and totals
 * to its listeners; row 0 is the caption, so data rows start at 1 and a current row of 0 means
 * none.
 */
#include "notes/windows/NoteRegister.h"

#include "shell/windows/WindowRegistry.h"

namespace arap {

NoteRegister::NoteRegister(QObject* parent) : QObject(parent)
{
    m_sheet.setTypeName(GridSheet::kSuperGrid);
    m_sheet.setCols(NoteCol::Count);
    m_sheet.setRows(1);
    m_sheet.setFixedRows(1);
}

void NoteRegister::setCurrentRow(int row)
{
    if (row < 1 || row > dataRows()) row = 0;
    m_current = row;
    emit currentRowChanged(row, false);
}

void NoteRegister::moveCurrentRow()
{
    emit currentRowChanged(m_current, true);
    emit repaintWanted();
}

int NoteRegister::appendRow()
{
    // The old row count is the new row's index: with three data rows, rows() is 4 and row 4 is
    // added.
    const int row = m_sheet.rows();
    m_sheet.setRows(row + 1);
    m_sheet.setText(row, NoteCol::RowNo, QString::number(row));
    return row;
}

void NoteRegister::clearRows()
{
    m_sheet.setRows(1);
    m_current = 0;
}

void NoteRegister::setTotals(int count, Money face, Money balance)
{
    m_count = count;
    m_face = face;
    m_balance = balance;
    emit totalsChanged();
}

Money NoteRegister::cellMoney(const QString& text)
{
    return Money::parse(QString(text).remove(u',').trimmed()).value_or(Money());
}

NoteRegister* NoteRegisterOf(const WindowRequest& request)
{
    return qobject_cast<NoteRegister*>(request.members.value(kNoteRegisterMember).value<QObject*>());
}

}  // namespace arap
