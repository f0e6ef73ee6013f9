#pragma once
// What the report manager hands the module and what the module hands back:
// a report's filter and its items, its column format, the actions offered
// in its window, the reference a filter item may ask the module for, the
// host's context, and the module's callbacks and data objects.
#include "platform/db/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace arap {

class Db;
class Login;
class RptManager;
struct Session;

// The kinds of a filter item as the definitions store them.
enum class RptItemKind { Text, Number, Date, Option, Code };
RptItemKind RptItemKindOf(const QString& stored);  // unknown texts are Text
QString RptItemKindText(RptItemKind kind);

// The expression of a code item that asks the report's reference
// interface instead of an archive reference.
inline const QString kRptReferInterface = QStringLiteral("refer interface");

class RptFilterItem {
public:
    QString Name;
    QString strcaption;
    RptItemKind kind = RptItemKind::Text;
    bool range = false;
    QStringList options;  // the choices of an option item
    // A code item's reference: the archive kind, or 0 with referInterface.
    int referKind = 0;
    bool referInterface = false;

    // The two ends; an end not given holds the empty text.
    QVariant varValue = QString();
    QVariant varValue2 = QString();
    QVariant ListValue1 = QString();
    QVariant ListValue2 = QString();

    // Each end is written to its value and list value together.
    void setValue1(const QVariant& v);
    void setValue2(const QVariant& v);
    static bool isEmpty(const QVariant& v);
};

class RptFilter {
public:
    int count() const { return int(m_items.size()); }
    // 1-based, as the module reads them; throws Error outside 1..count.
    RptFilterItem& item(int index);
    const RptFilterItem& item(int index) const;
    // By name without regard to case; null when there is none.
    RptFilterItem* itemByName(const QString& name);
    const RptFilterItem* itemByName(const QString& name) const;
    void add(RptFilterItem item) { m_items.push_back(std::move(item)); }

    // Made before the items are read: each end becomes a value of its
    // item's kind (numbers as double, dates as QDate, others trimmed text);
    // an end that does not read as its kind stays empty text.
    void prepare(bool typed);

    // The given ends as "caption: a —— b" pieces, for the report's title.
    QString summary() const;

private:
    std::vector<RptFilterItem> m_items;
};

struct RptColumn {
    QString Name;
    QString caption;
    QString captionPar;  // the header's first row; the caption when empty
    int TpyGroup = 0;
    bool CodeName = false;  // set by the module on code and name columns
    int width = -1;         // twips; -1 the default
    int align = 0;          // 0 left, 1 right, 2 centre
    QString format;
    bool visible = true;
};

class RptFormat {
public:
    QList<RptColumn> cols;
    // The handle of a column by name without regard to case; -1 when the
    // report has no such column.
    int GetColByname(const QString& name) const;
    void colVisible(int handle, bool visible);
    bool isVisible(int handle) const;
};

class RptActionList {
public:
    void AddAction(const QString& text) { m_actions.append(text); }
    const QStringList& actions() const { return m_actions; }

private:
    QStringList m_actions;
};

// The module's own reference for a filter item: true with the looked-up
// value in result; a message to show may come back either way.
class RptRefInterface {
public:
    virtual ~RptRefInterface() = default;
    virtual bool RefInterface(const QString& itemName, QString& result, QString& message) = 0;
};

// The host's context the module hands over before it opens a report. The
// connection is the login's open database; its URL stays inside it.
class HostSys {
public:
    void SetSysID(const QString& sysId) { m_sysId = sysId; }
    void SetConnection(std::shared_ptr<Db> db) { m_db = std::move(db); }
    void SetLogin(std::shared_ptr<Login> login) { m_login = std::move(login); }
    void SetHelpPath(const QString& path) { m_help = path; }
    const QString& sysId() const { return m_sysId; }
    const std::shared_ptr<Db>& connection() const { return m_db; }
    const std::shared_ptr<Login>& login() const { return m_login; }
    const QString& helpPath() const { return m_help; }

private:
    QString m_sysId;
    std::shared_ptr<Db> m_db;
    std::shared_ptr<Login> m_login;
    QString m_help;
};

// A grid of an open report: columns, rows, cell texts and the current row.
class RptGrid {
public:
    int cols() const { return m_cols; }
    int rows() const { return int(m_cells.size()); }
    QString TextMatrix(int row, int col) const;
    int Row = -1;

    void setCols(int n) { m_cols = n; }
    void clear() { m_cells.clear(); Row = -1; }
    void addRow(QStringList cells) { m_cells.append(std::move(cells)); }

private:
    int m_cols = 0;
    QList<QStringList> m_cells;
};

// The report's list as the module reads it: the header rows 0 (the upper
// captions) and 1 (the captions), and the data rows.
struct RptListForm {
    RptGrid GridTitle;
    RptGrid MSHFlexGrid1;
};

// A computed value: empty, text, number, date or amount.
using RptValue = std::variant<std::monostate, QString, double, QDate, Money>;

enum class RptRowKind { Data, Subtotal, Total };

struct RptRow {
    RptRowKind kind = RptRowKind::Data;
    std::vector<RptValue> values;  // in the order of the data object's columns
};

// A data object: its columns, and the rows of the report under a filter,
// handed to the sink one by one.
class IRptDataObject {
public:
    virtual ~IRptDataObject() = default;
    virtual QStringList columns() const = 0;
    virtual void compute(const Session& session, const RptFilter& filter, const RptFormat& format,
                         const std::function<void(RptRow&&)>& sink) = 0;
};

// The module's filter callbacks.
class IRptCallBack {
public:
    virtual ~IRptCallBack() = default;
    virtual void On_InitFilter(const QString& reportName, RptFilter& filter, RptFormat* format) = 0;
    virtual void On_FilterOk(const QString& reportName, RptFilter& filter, bool& Cancel) = 0;
};

// The drill-down object: the manager fills its fields before each action.
class IRptGetSub {
public:
    virtual ~IRptGetSub() = default;
    virtual void GetSubReport(QString& cDbcRowIndex) = 0;

    QString PrvReportTitle;
    const RptGrid* objgrid = nullptr;
    RptManager* ObjReportManager = nullptr;
    QString ActionName;
};

// The module's data library.
class IRptDataLibrary {
public:
    virtual ~IRptDataLibrary() = default;
    virtual bool GetCallBackPoint(const QString& strReportName, std::shared_ptr<IRptDataObject>& objDataAccess,
                                  std::shared_ptr<IRptGetSub>& objGetSub,
                                  std::shared_ptr<RptRefInterface>& objRefinterface,
                                  std::shared_ptr<RptFilter>& objFilter, QVariant& objUserFunc,
                                  bool& blnShieldListForm, std::shared_ptr<RptActionList>& objAction,
                                  bool& blnShowHightFilter) = 0;
};

// The data objects by key, registered at start-up; definitions name them.
class RptSources {
public:
    using Factory = std::function<std::shared_ptr<IRptDataObject>()>;
    void add(const QString& key, Factory factory);
    bool has(const QString& key) const;
    // Null for an unknown key.
    std::shared_ptr<IRptDataObject> make(const QString& key) const;

private:
    QList<QPair<QString, Factory>> m_sources;
};

// A value as the report shows it: amounts "#,##0.00" and empty for 0,
// numbers with up to the given decimals, dates "yyyy-MM-dd".
QString RptCellText(const RptValue& value);

}  // namespace arap
