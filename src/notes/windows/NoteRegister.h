#pragma once
// The rows of the note register as the windows working on them see them:
// the grid of one caption row and one row per note and processing, its
// columns addressed by number (NoteCol), the current row, and the count
// and totals of the heading. The register window shows it; the entry and
// operation windows opened from the register get it with their request
// (NoteRegisterOf) and write the rows they change back into it.
#include "platform/db/Money.h"
#include "shell/GridSheet.h"

#include <QObject>
#include <QString>

namespace arap {

struct WindowRequest;

// The columns of the register's grid.
namespace NoteCol {
enum : int {
    RowNo = 0,
    ReceiptDate = 1,
    TypeName = 2,
    Number = 3,
    Unit = 4,
    Bank = 5,
    Endorser = 6,
    EndorseAmount = 7,
    Face = 8,
    Rate = 9,
    Balance = 10,
    SignDate = 11,
    ExpireDate = 12,
    Department = 13,
    Person = 14,
    ProcName = 15,
    ProcDate = 16,
    DiscountBank = 17,
    Endorsee = 18,
    DiscountRate = 19,
    Interest = 20,
    Expense = 21,
    ProcAmount = 22,
    ProcOperator = 23,
    AutoId = 24,
    Version = 25,
    Count = 26
};
}

class NoteRegister : public QObject {
    Q_OBJECT
public:
    explicit NoteRegister(QObject* parent = nullptr);

    GridSheet& sheet() { return m_sheet; }
    const GridSheet& sheet() const { return m_sheet; }

    // Data rows (the caption row not counted).
    int dataRows() const { return m_sheet.rows() - 1; }
    // The current row; 0 when no data row is current.
    int currentRow() const { return m_current; }
    // Makes the row current (out of range: none); the window's row rule
    // runs when the row differs from the one it last handled.
    void setCurrentRow(int row);
    // Moves the current row one up and back down, as after a change of
    // its cells: the row rule runs again and the grid repaints.
    void moveCurrentRow();

    QString text(int row, int col) const { return m_sheet.text(row, col); }
    void setText(int row, int col, const QString& text) { m_sheet.setText(row, col, text); }
    // Appends a row (numbered in column 0) and answers its number.
    int appendRow();
    // Back to the caption row alone, no row current.
    void clearRows();

    // The heading: count of notes, face total and balance total.
    int noteCount() const { return m_count; }
    Money faceTotal() const { return m_face; }
    Money balanceTotal() const { return m_balance; }
    void setTotals(int count, Money face, Money balance);
    void setBalanceTotal(Money balance) { setTotals(m_count, m_face, balance); }

    // The amount a money cell shows ("##,##0.00"; blank reads as 0).
    static Money cellMoney(const QString& text);

signals:
    // The current row changed, or was moved to run the row rule again.
    void currentRowChanged(int row, bool again);
    void totalsChanged();
    // The caller should repaint after many cells changed.
    void repaintWanted();

private:
    GridSheet m_sheet;
    int m_current = 0;
    int m_count = 0;
    Money m_face;
    Money m_balance;
};

// The member of a window request that carries the register.
inline const QString kNoteRegisterMember = QStringLiteral("NoteRegister");
// The register handed over with the request; null for a window opened
// without one (voucher making's view of a note).
NoteRegister* NoteRegisterOf(const WindowRequest& request);

}  // namespace arap
