#pragma once
// The side's aging intervals (Ap_BillAge) as the small editor the report
// filters open keeps them. The rows are those of the settings window's
// aging page, but the editor has rules of its own: its first interval
// starts at day 0 ("0-" + end), an empty side is seeded with the single
// open interval, and every accepted change writes single rows, each change
// in one transaction. A line added but not yet filled is held by a
// placeholder row (text "0", end 0) under the new highest number until its
// end is typed or it is dropped.
//
// Lines are counted from 1 (the grid's rows); an end of 0 is empty.
#include "platform/session/Session.h"
#include "settings/IntervalList.h"

#include <stdexcept>

namespace arap {

// A change the editor could not write: everything of it was rolled back
// and the editor's lines are as before it. The statement that failed
// decides what the editor says.
class AgingWriteError : public std::runtime_error {
public:
    enum class Step { Insert, Store, Delete };
    AgingWriteError(Step step, const QString& description);

    Step step() const { return m_step; }
    const QString& description() const { return m_description; }

private:
    Step m_step;
    QString m_description;
};

class AgingEditor {
public:
    explicit AgingEditor(Session s);

    // The count, the seed ('01', '0以上', 0) of an empty side, the rows by
    // number. Throws the database's error; the lines read so far stay.
    void Load();

    const IntervalLines& lines() const { return m_lines; }
    int count() const { return int(m_lines.size()); }
    const IntervalLine& line(int k) const { return m_lines.at(k - 1); }

    // Editing starts on line r.
    void EditStarted(int r);
    // The end x typed into line a: the refusal to show, empty when taken.
    QString CellCheck(int a, const QString& x) const;
    // Line a took the end x: the texts follow and the rows are stored. An
    // end outside the day rule is refused (AgingWriteError, nothing written).
    // Returns the line the cursor goes to: the new open line when the open
    // line got an end, else the line after a (0: none).
    int RowCommit(int a, const QString& x);
    // The current line is now r: a pending addition on another line is
    // dropped with its placeholder. Returns the current line afterwards
    // (the lines below the dropped one move up), or 0 when nothing changed.
    int SelectionChange(int r);
    // A new empty line at line r (line 1 when none), pending until its end
    // is taken. False when an addition is pending already.
    bool Add(int r);
    // Deletes line r; the refusal when r is the open last line (empty when
    // deleted).
    QString Delete(int r);
    // Closing: a pending addition dropped, every placeholder row removed.
    void Close();
    // "账龄区间已设置" with two intervals or more, else empty.
    QString Result() const;

    bool additionPending() const { return m_pendingAdd; }
    int addedLine() const { return m_added; }

    static QString FirstText(qint64 end);
    static QString MiddleText(qint64 previousEnd, qint64 end);
    static QString OpenText(qint64 previousEnd);
    static QString SingleText();

private:
    struct State;
    State state() const;
    void restore(const State& st);
    qint64 endOf(int k) const;
    QString derivedText(int k) const;
    void renumber(int from);
    void dropAddedLine();
    // Runs the writes in one transaction; a failure restores `before`.
    template <typename F>
    void change(const State& before, F&& writes);
    void insertRow(const IntervalLine& l);
    void storeRow(const IntervalLine& l);
    void deleteRow(const QString& num);
    void deletePlaceholders();

    Session m_s;
    IntervalLines m_lines;
    bool m_lastMark = false;
    bool m_pendingMark = false;
    int m_added = 0;
    bool m_pendingAdd = false;
};

}  // namespace arap
