#pragma once
// The side's default general-ledger accounts (Ap_InputCode, one row per
// role, shared by both sides): which box of the settings page keeps which
// row, the checks an account must pass for its box, and the one update that
// stores it. Each side reads and writes only its own two columns; rows are
// never inserted here.
#include "platform/session/Side.h"

#include <QMap>
#include <QString>
#include <optional>

namespace arap {

struct Session;

// How a box's account is checked.
enum class BasicAccountGroup { Other, Note, LocalPartner, ForeignPartner };

// The row (cNum) a box keeps on the side; empty when the box serves no row
// there (box 16 on the payables side).
QString BasicAccountRow(Side side, int box);
// The box of a row on the side; -1 for a row the side does not show.
int BasicAccountBox(Side side, const QString& cNum);
BasicAccountGroup BasicAccountGroupOf(int box);
// The boxes 7-9 and 11-13: their accounts are in foreign currencies and
// differ from each other.
bool IsForeignBox(int box);
// The highest box index.
inline constexpr int kBasicAccountBoxes = 29;

// Box -> the side's stored code (NULL as empty); nothing when the table has
// no row at all.
std::optional<QMap<int, QString>> LoadBasicAccounts(const Session& s);

struct BasicAccountCheck {
    QString refusal;   // empty: accepted
    QString code;      // the account's code, as the chart spells it
    QString currency;  // the name column's value
};

// Checks the text typed into a box. boxes holds the texts of the page's
// other boxes (the foreign boxes are checked against each other); an empty
// text is accepted and clears the row. simpleModel: partner boxes need the
// partner's auxiliary accounting instead of the side's control.
BasicAccountCheck CheckBasicAccount(const Session& s, bool simpleModel, int box, const QString& text,
                                    const QMap<int, QString>& boxes);

// Stores the checked account of the box into the side's two columns (an
// empty code: both NULL). Throws the database's error.
void StoreBasicAccount(const Session& s, int box, const QString& code, const QString& currency);

}  // namespace arap
