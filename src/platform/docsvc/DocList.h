#pragma once
// The list query of one family: the document processing list's other
// documents and invoices (views AR_DocList / AP_DocList), or the receipts
// and payments (views AR_CloseList / AP_CloseList), that match a list
// condition of the family's filter or location, within the operator's data
// rights, sorted by the condition's "Order" elements. A location
// (attribute bLocate "True") sorts by number alone. Whole, or paged: the rows are copied once
// per filter into a work table of the connection (a temporary table, so
// other sessions never see it) and read a page at a time; a new filter or
// close drops it.
#include "platform/db/Db.h"
#include "platform/db/RowFeed.h"
#include "platform/session/Side.h"
#include "platform/suite/ListCondition.h"

#include <QString>

namespace arap {

class PubSvc;

// What a list reads: a view of the condition targets (ListCondition.h),
// the columns it copies ("v.*" all, else "v.a, v.b" of a fixed list) and
// its own order after the user's sort columns, which keeps pages apart.
struct ListSource {
    QString view;
    QString columns;
    QString tailOrder;
};
enum class ListFamily { Documents, Receipts };

class DocListQuery {
public:
    // On the public service's connection, side and data rights.
    explicit DocListQuery(const PubSvc& pub, ListFamily family = ListFamily::Documents);
    // rights: an SQL condition on the view's columns built from fixed
    // names (PubSvc::AuthCondition on "cAuthID" and "cDeptCode"); "" none.
    DocListQuery(Db& db, Side side, QString rights, ListFamily family = ListFamily::Documents);
    DocListQuery(Db& db, ListSource source, QString rights);
    ~DocListQuery();
    DocListQuery(const DocListQuery&) = delete;
    DocListQuery& operator=(const DocListQuery&) = delete;

    static QString viewOf(Side side, ListFamily family = ListFamily::Documents);
    // The views of a list view's summed and filtered columns alone, which
    // its totals row reads when the condition tests only their columns,
    // narrowest first; none for a view without them.
    struct SumsView {
        QString view;
        QStringList columns;
    };
    static QList<SumsView> sumsViewsOf(const QString& view);

    // The LinkID of the first row of the condition, "" when none.
    QString First(const QString& conditionXml) const;

    // Every row of the condition. Throws Error for a condition that is not
    // one or holds what the list does not know.
    RecordSet Query(const QString& conditionXml) const;
    // The rows of the condition read on demand (a window at a time) and
    // its totals; the same errors as Query.
    RowFeed Feed(const QString& conditionXml, const SqlCondition& fixed = {}) const;

    // --- paged
    // Makes the work table of the condition (the previous one dropped) and
    // answers its row count; `fixed` is the list's own condition on the
    // view, joined to the user's.
    int Open(const QString& conditionXml, int pageSize, const SqlCondition& fixed = {});
    bool isOpen() const { return !m_work.isEmpty(); }
    QString workTable() const { return m_work; }
    int RowCount() const { return m_rows; }
    int PageSize() const { return m_pageSize; }
    int PageCount() const;
    void SetPageSize(int pageSize);
    // The rows of page n (1-based, held to 1 … PageCount()), in the list's
    // order; the column iListRow numbers them through all pages.
    RecordSet Page(int page) const;
    void Close();

private:
    // SELECT … FROM the view WHERE … ORDER BY … and its values.
    QString selectSql(const QString& conditionXml, SqlParams& params, bool numbered, const SqlCondition& fixed) const;
    // The SELECT without its order, the order apart.
    QString selectSql(const QString& conditionXml, SqlParams& params, const SqlCondition& fixed, QString& order) const;

    Db& m_db;
    ListSource m_source;
    QString m_rights;
    QString m_work;
    int m_rows = 0;
    int m_pageSize = 100;
};

}  // namespace arap
