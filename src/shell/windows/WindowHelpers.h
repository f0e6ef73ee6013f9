#pragma once
// Helpers every window calls for its behaviour and look.
#include <QString>

class QAbstractItemView;
class QLineEdit;
class QWidget;

class QTableView;

namespace arap {

// Sets the module's six number formats from the account set's decimals
// (CardHelpers.h: LoadDecDigits).
void LoadDecDigits();

// The message when there is no help file.
QString NoHelpText();
// Opens the help file at the topic of the context id in the help window
// ("frmHelp", one for the module, kept open); without a help file (none
// set, or missing) shows NoHelpText() and returns false.
bool ShowHelp(QWidget* window, const QString& helpFile, qint64 contextId);
// The same with the session's help file.
bool ShowHelp(QWidget* window, qint64 contextId);

// Brings the open module window of that name (any case) to the front:
// false when none is open.
bool ActivateForm(const QString& name);
// The same for a window at hand.
void BringFormToFront(QWidget* form);

// Moves the input focus from the control to the next one of its window in
// tab order.
void FocusNext(QWidget* control, QWidget* window);

// The calendar button of a date box: the calendar reference (captioned
// "日历参照" unless given, separator "-") starts from the box's text and
// shows at the box; the chosen date replaces the text. The focus returns
// to the box. False when the user cancelled.
bool ReferDate(QLineEdit* box, const QString& caption = QStringLiteral("日历参照"));

// The uniform grid look: a light selection with black text, white cells,
// fixed cells in the button colour and centred, and a column of width 0
// without header text and aligned right. Grids of other kinds are left
// alone.
void SetGridStyle(QWidget* grid);
// Widens each shown figure column (right-aligned) of a grid to its widest
// text, and every other column to its widest date, number or code, over
// the rows from firstRow on (the first thousand and the last); a narrower
// one would cut them.
void FitFigureColumns(QTableView* view, int firstRow = 0);
// The main window's options command: claims system id + "0808" and shows
// the module options modally (the window releases the claim). True when
// the module has a start date.
bool OpenOptions();

// The grid's selection colour (red 247, green 237, blue 236).
inline constexpr unsigned kGridSelectionRgb = 0xF7EDEC;

}  // namespace arap
