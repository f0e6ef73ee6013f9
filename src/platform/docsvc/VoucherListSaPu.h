#pragma once
// The paged list of sales orders (list key "17", view SaleOrderQ) and
// purchase orders ("88", view zpurpoheader) the order picker shows: open,
// audited orders of the filter's condition within the login's data rights
// (customers on "17", vendors on "88", and departments), copied once per
// filter into a work table of the connection and read a page at a time.
#include "platform/db/RecordSet.h"
#include "platform/docsvc/DocList.h"
#include "platform/refer/ReferSource.h"
#include "platform/session/Session.h"

#include <QString>
#include <memory>
#include <optional>

namespace arap {

class ColSet;

class VoucherListSaPu {
public:
    static inline const QString kSalesKey = QStringLiteral("17");
    static inline const QString kPurchaseKey = QStringLiteral("88");

    explicit VoucherListSaPu(const Session& session);
    ~VoucherListSaPu();
    VoucherListSaPu(const VoucherListSaPu&) = delete;
    VoucherListSaPu& operator=(const VoucherListSaPu&) = delete;

    struct Page {
        bool ok = false;
        QString message;  // why the query was refused
        int page = 1;     // the page given (page 1 for one beyond the count)
        int pageCount = 1;
        int rowCount = 0;
        RecordSet rows;
    };

    // One page of the key's orders. `build` makes the work table of the
    // condition (the first query of a filter; an earlier one is dropped);
    // otherwise the page comes from the work table made before. A refusal
    // (unknown key, a condition the list does not know, no work table, a
    // failing statement) answers ok false with its message.
    Page QueryPage(const QString& key, const QString& conditionXml, int pageSize, int page, bool build);
    bool isBuilt() const;
    QString workTable() const;
    void DropWorkTable();

    // The view, fixed columns and own order of a key; nullopt for a key
    // that is neither "17" nor "88".
    static std::optional<ListSource> SourceOf(const QString& key);
    // The list's own condition: open, audited orders.
    static SqlCondition StatusCondition(const QString& key);
    // The number column the picker hands back: "csocode" or "cPOID".
    static QString NumberField(const QString& key);
    // The list format of the key: loads the key's layout into the column
    // set; false when it has none.
    static bool ListFormat(const QString& key, ColSet& colSet);
    // The orders the filter's number boxes offer: the key's orders without
    // a closer, within the login's data rights; a chosen row's code is its
    // number. An unknown key lists sales orders.
    static ReferSource OrderReference(const Session& session, const QString& key);

private:
    Session m_session;
    QString m_key;
    std::unique_ptr<DocListQuery> m_query;
};

}  // namespace arap
