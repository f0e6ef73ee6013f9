#pragma once
// One use of the reference dialog, without the window: what is listed
// (an archive kind, the items of an item class, or a prepared source), the
// conditions callers add, the data rights, the display style, the rows and
// classes read, the user's narrowing and the rows finally chosen. The
// dialog shows a session; tests drive one directly.
#include "platform/db/RecordSet.h"
#include "platform/refer/ReferFilter.h"
#include "platform/refer/ReferModel.h"
#include "platform/refer/ReferSource.h"

#include <functional>
#include <memory>
#include <optional>

namespace arap {

class Db;
class IReferRunner;
class ReferSession;

// The data-rights condition on an archive ("Customer", "Vendor",
// "Department") over the column its rights are kept by, as the rights
// service words it: empty when the operator may use every record, nothing
// when the service cannot judge that archive.
using ReferRightsCondition = std::function<std::optional<QString>(const QString& archive, const QString& column)>;

struct ReferContext {
    Db* account = nullptr;
    // Asked only when data rights are on for the archive listed. Without
    // an answer no record under data rights is listed.
    ReferRightsCondition rightsCondition;
    // The dialog the sessions run in.
    std::shared_ptr<IReferRunner> runner;
};

class ReferSession {
public:
    explicit ReferSession(ReferContext context);
    ~ReferSession();
    ReferSession(const ReferSession&) = delete;
    ReferSession& operator=(const ReferSession&) = delete;

    // Set-up, in the order the callers make it; each may throw Error.
    void SetKind(int kind);
    // The kind's archive, named by its table; with the rights flag only the
    // records the operator may use are listed. A text starts the dialog's
    // search with it.
    void ArchiveReference(const QString& table, const QString& text, bool rightsFlag);
    // The items: item classes from the class table ("fitem") beside the
    // items of the class chosen.
    void GridReference(const QString& classTable);
    // A prepared source (user-defined values, a table column, accounts).
    void StatementReference(ReferSource source);
    // Conditions the listed rows must meet, besides the dialog's own.
    void SetFilter(const ReferFilter& filter);
    // The text typed in the field, whose condition the filter carries, and
    // the filter without it: the dialog shows the text in its find box and
    // lists every row under the wider filter once the user changes it.
    void SetTypedText(const QString& typed, const ReferFilter& withoutText);
    QString typedText() const { return m_typed; }
    // Whether the rows still stand under the typed text's condition.
    bool narrowedByTyping() const { return !m_typed.isEmpty() && !m_widened; }
    // The find box's text: a text other than the typed one first lifts the
    // typed condition (rows read again), then narrows as setSearchText.
    void findText(const QString& text);
    // Display style: 2 shows the classes beside the rows when the source
    // has them, 1 and 0 a plain list. The mode is the dialog's own.
    void Show(int style, int mode);

    int kind() const { return m_kind; }
    int style() const { return m_style; }
    bool rightsOn() const { return m_rights; }
    const ReferFilter& filter() const { return m_filter; }
    bool hasSource() const { return m_source.has_value() || m_items; }
    QString title() const;

    // Reads the classes and rows under the set-up. Throws Error when
    // nothing was set up to list, or a condition names a column the source
    // does not have.
    void load();
    bool isLoaded() const { return m_loaded; }

    ReferModel& rows() { return *m_rows; }
    ReferModel& classes() { return *m_classes; }
    // Whether a class list stands beside the rows.
    bool showsClasses() const;
    QString classTitle() const;
    // Chooses the class of a row of classes(): the items of that class, or
    // the rows of that class and the classes below it (the first row,
    // "全部", lifts the narrowing).
    void selectClass(int classRow);
    int selectedClass() const { return m_selectedClass; }
    void setSearchText(const QString& text);

    // The shown rows the user chose; none chosen counts as cancelled.
    void choose(const QList<int>& rows);
    void cancel();
    // The chosen rows with every column of the source, or nothing when
    // the user cancelled.
    std::optional<RecordSet> chosenRows() const { return m_chosen; }

private:
    Db& db() const;
    // The rights condition the rows are read under; nothing when no row may be listed.
    std::optional<QString> rightsSql() const;
    void loadItems(const QString& itemClass);

    ReferContext m_ctx;
    int m_kind = 0;
    int m_style = 0;
    bool m_rights = false;
    bool m_items = false;
    QString m_initialSearch;
    QString m_typed;
    ReferFilter m_withoutTyped;
    bool m_widened = false;
    std::optional<ReferSource> m_source;
    ReferFilter m_filter;
    bool m_loaded = false;
    int m_selectedClass = -1;
    std::unique_ptr<ReferModel> m_rows;
    std::unique_ptr<ReferModel> m_classes;
    std::optional<RecordSet> m_chosen;
};

// Runs a session in the reference dialog, modally: true when the user
// chose rows (the session holds them). The desktop installs the dialog;
// tests install their own.
class IReferRunner {
public:
    virtual ~IReferRunner() = default;
    virtual bool run(ReferSession& session) = 0;
};

// Loads the session and runs it in the context's dialog; true when rows
// were chosen. Throws Error without a dialog or when loading fails.
bool RunReference(ReferSession& session, const ReferContext& context);

}  // namespace arap
