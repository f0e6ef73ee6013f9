#pragma once
// The ordered lists of contiguous intervals the settings pages keep: the
// aging intervals in days (Ap_BillAge), the alarm levels in per cent with a
// level name (Ap_AlarmSet) and the bad-debt provision rates by age
// (Ar_BadAge). Every line but the last has an end; the last is open. The
// pages hold the lines in their grids and hand them here for each grid
// event: the list says what the event does to the lines, what it tells the
// user, where the cursor goes, and whether the lines are to be written.
//
// Numbers inside the texts: aging and alarm write the end's numeric value,
// the bad-debt grid the end as typed.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace arap {

struct Session;

enum class IntervalKind { Aging, Alarm, BadDebt };

// One grid line: number, derived text, end (last day or upper per cent),
// and the level name (alarm) or the rate in per cent (bad debt).
struct IntervalLine {
    QString num;
    QString text;
    QString end;
    QString extra;

    bool operator==(const IntervalLine&) const = default;
};
using IntervalLines = QList<IntervalLine>;

// Shows a message (SysMsgBox flags) and returns the button pressed.
using IntervalAsk = std::function<int(const QString& prompt, int flags)>;

// What one event did. Lines are counted from 1 (the grid's rows).
struct IntervalOutcome {
    bool cancel = false;              // the cell or the row is not left
    std::optional<bool> valid;        // the pending edit afterwards; unset: unchanged
    bool save = false;                // the lines are to be written
    int row = 0;                      // the current line afterwards; 0: unchanged
    int col = -1;                     // its column; -1: unchanged
    bool startEdit = false;
    std::optional<bool> addDelete;    // add and delete enabled or disabled
    bool changed = false;             // the lines changed
    QString message;                  // the last message shown, with its flags
    int flags = 0;
};

class IntervalList {
public:
    explicit IntervalList(IntervalKind kind, IntervalLines lines = {});

    IntervalKind kind() const { return m_kind; }
    const IntervalLines& lines() const { return m_lines; }
    int count() const { return int(m_lines.size()); }
    // Line k (from 1).
    const IntervalLine& line(int k) const { return m_lines.at(k - 1); }

    // "01" ... "09", then "10", "11" ...
    static QString Number(int k);
    // The writer's code of the kind: "ZL", "BJ", "Bad".
    static QString Code(IntervalKind kind);

    // The texts of the kind: the first line's, a middle line's from the
    // previous end, the open last line's ("以上", or " 以上" with blank).
    QString FirstText(const QString& end) const;
    QString MiddleText(const QString& previousEnd, const QString& end) const;
    QString OpenText(const QString& previousEnd, bool blank = false) const;

    // The check of a committed cell (the typed text is taken into the line
    // first): aging runs the row check for its end; alarm and bad debt as
    // their pages check a cell.
    IntervalOutcome CellCheck(int r, int col, const QString& text, const IntervalAsk& ask);
    // Line r is left; col is the current column.
    IntervalOutcome RowCheck(int r, int col, const IntervalAsk& ask);
    // The current line changed to `current`: a bounded line left without
    // an end (or, on the alarm page, without a name) is offered for removal.
    IntervalOutcome SelectionChange(int current, const IntervalAsk& ask);
    // A new empty line at the current one (0: line 1); nothing is written
    // until its end is accepted.
    IntervalOutcome Add(int current);
    // Removes the current line; its days join the following interval.
    IntervalOutcome Delete(int current, const IntervalAsk& ask);

    // Bad debt: a rate was refused since the page was loaded.
    bool rateError = false;

private:
    IntervalLine& at(int k) { return m_lines[k - 1]; }
    QString endText(const QString& cell) const;
    void renumber();
    // Re-derives the text of line k after a line was removed before it.
    void rederive(int k);
    void removeLine(int r);
    void single(IntervalLine& l) const;
    // The text of line k from the ends as they stand.
    QString derivedText(int k, bool blankOpen = false) const;
    int say(IntervalOutcome& o, const IntervalAsk& ask, const QString& prompt, int flags) const;
    // A refusal: shown, the row kept, the pending edit not valid.
    IntervalOutcome refuse(const IntervalAsk& ask, const QString& prompt, int col = -1) const;
    // A typed value outside the rule of its column (ours: information).
    IntervalOutcome refuseRule(const IntervalAsk& ask, const QString& rule, int col) const;
    // The line was accepted and the list is to be written; the cursor goes
    // to line `row`, column 2.
    IntervalOutcome accepted(int row) const;
    // The question whether to remove line r; Yes removes and saves.
    IntervalOutcome offerRemoval(int r, const QString& prompt, int col, bool cancelOnNo, const IntervalAsk& ask);

    IntervalOutcome agingRowCheck(int r, const IntervalAsk& ask);
    IntervalOutcome alarmRowCheck(int r, int col, const IntervalAsk& ask);
    IntervalOutcome badRowCheck(int r, int col, const IntervalAsk& ask);
    bool duplicateName(int r) const;

    IntervalKind m_kind;
    IntervalLines m_lines;
};

// The numeric value of the start of a text, as the lists read their cells
// ("31-60" -> 31, "10%以上" -> 10, "" -> 0).
double IntervalValue(const QString& text);

// What a typed bounded end and a provision rate may be: a whole number of
// days from 1 to 99,999, a rate from 0 to 100 with at most two decimals.
// The leading-number reading above would take "12.34567" as 12 and pass a
// number no column holds on to the database.
inline const QString kDayCountRule = QStringLiteral("天数必须是1到99999之间的整数。");
inline const QString kRateRule = QStringLiteral("比率必须是0到100之间的数。");
inline constexpr int kIntervalRuleError = 50910;
// Digits only, at most five ("0" is whole; the lists refuse it with their
// own texts).
bool IsWholeDayCount(const QString& text);
// A plain decimal with at most two decimals (a sign allowed, so that the
// lists' own texts answer a negative rate or one above 100).
bool IsRateText(const QString& text);

// The side's list as the page shows it when loaded (a new list: the single
// line of the kind).
IntervalLines LoadIntervalLines(const Session& s, IntervalKind kind);

// Writes the lines to the kind's table ("ZL" Ap_BillAge, "BJ" Ap_AlarmSet,
// "Bad" Ar_BadAge) in one transaction: "ZL" replaces the side's rows (a
// single line leaves none); "BJ" and "Bad" rewrite the stored rows in
// number order from the lines, add the further lines and delete the
// surplus. A bounded end or a rate outside its rule is refused with the
// rule's text before anything is written. Throws the database's error
// after rolling back.
void SaveIntervalGrid(const Session& s, const QString& kind, const IntervalLines& lines);

}  // namespace arap
