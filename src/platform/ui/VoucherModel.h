#pragma once
// The data of the card control (ctlVoucher), without a view: the template
// (head fields, body columns, fields below the body), the document's head
// and lines as they travel in the persisted rowset form, the edit mode,
// the user's edits with the checks the card window answers, lines added,
// deleted and replaced, totals and the summarised view of the lines.
//
// Lines are counted from 1, body columns from 0 (the shown columns of the
// template, in order). A line deleted from a stored document stays in the
// body rowset, after the shown lines, with the attribute editprop "D"; a
// line added on the card and deleted again leaves nothing. Fields are found
// by key without regard to case; attributes the template does not show
// travel unchanged.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/suite/AutoFill.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDomDocument>
#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace arap {

class DefaultDataSource;
class VoucherBodyModel;

enum class VoucherFieldType { Text, Number, Amount, Date };

// The definition of a head field or body column.
struct VoucherField {
    QString key;
    QString caption;     // the caption the user gave; may be empty
    QString otherTitle;  // the item's own name
    int section = 0;     // 0 head, 1 body, 2 below the body
    int order = 0;
    int width = 0;
    bool visible = true;
    bool editable = true;
    bool required = false;
    bool reference = false;
    bool list = false;
    bool sum = false;
    int decimals = -1;  // -1: by type
    int maxLength = 0;  // bytes, a character above U+007F counting two
    // "1,n": the value must be exactly n bytes long.
    QString fixedLengthRule;
    VoucherFieldType type = VoucherFieldType::Text;
    // User-defined items: where their values come from (0 the archive of
    // user-defined values, 1 "table,column", 2 "archive,column").
    int sourceKind = 0;
    QString source;
    bool validityCheck = false;
    bool buildArchives = false;

    bool isNull() const { return key.isEmpty(); }
    QString title() const { return caption.isEmpty() ? otherTitle : caption; }
    bool isNumeric() const { return type == VoucherFieldType::Number || type == VoucherFieldType::Amount; }
};

// What the card helpers read of a user-defined item.
struct ItemState {
    int nDataSource = 0;
    QString sFieldName;
    QString sDataRule;
    bool bValidityCheck = false;
    bool bBuildArchives = false;
    QString sCardFormula1;
    QString sCardItemName;
};

// The card window's answers to the control. Every handler may leave the
// default (nothing happens, nothing is refused).
class VoucherEvents {
public:
    virtual ~VoucherEvents() = default;
    // A head field's new text: the handler may change the value, or set
    // cancel to 1 to refuse the edit.
    virtual void headCellCheck(const QString& key, QString& value, int& cancel)
    {
        (void)key, (void)value, (void)cancel;
    }
    virtual void bodyCellCheck(QString& value, int& cancel, int line, int column)
    {
        (void)value, (void)cancel, (void)line, (void)column;
    }
    // A reference asked for (the button, F4, or a typed text that is not a
    // code): the text typed comes in; a chosen value replaces it.
    virtual void headReference(const QString& key, QString& text) { (void)key, (void)text; }
    virtual void bodyReference(int line, int column, QString& text) { (void)line, (void)column, (void)text; }
    // Entries of a head field's list and of a body column's list.
    virtual void headList(const QString& key, QStringList& items) { (void)key, (void)items; }
    virtual void bodyList(int line, int column, QStringList& items) { (void)line, (void)column, (void)items; }
    // The number field was emptied: the card may draw a number.
    virtual void numberWanted() {}
    // The title about to be printed (element "标题"); the card may change it.
    virtual void titleXml(QDomDocument& doc) { (void)doc; }
    virtual void newBodyLine(int line) { (void)line; }
    // The printer chosen for a print: "<device printer paper landscape/>".
    virtual void deviceCapabilities(const QString& capabilities) { (void)capabilities; }
    // A head field that others hang on changed (auto-fill relations).
    virtual void autoFill(const QString& key, const QString& value) { (void)key, (void)value; }
    // Before printing: cancel -1 stops the print.
    virtual void printAudit(int& cancel) { (void)cancel; }
    virtual void layoutChanged() {}
};

class VoucherModel : public QObject, public IAutoFillTarget {
    Q_OBJECT
public:
    // Edit modes: viewing, modifying a stored document, a new card (or a
    // copy) being entered.
    static constexpr int kView = 0;
    static constexpr int kEdit = 1;
    static constexpr int kNew = 2;
    // New-card modes of NewVoucher.
    static constexpr int kNewCard = 0;
    static constexpr int kCopyCard = 3;

    explicit VoucherModel(QObject* parent = nullptr);
    ~VoucherModel() override;

    // --- template
    // Takes a template record set (CardTemplates::cardTemplate). The data
    // shown stays; fields the template lacks keep travelling.
    void setTemplate(const RecordSet& layout);
    const RecordSet& templateData() const { return m_layout; }
    int templateId() const { return m_vtId; }
    QList<VoucherField> headFields() const;    // shown head fields, in order
    QList<VoucherField> bodyFields() const;    // shown body columns, in order
    QList<VoucherField> footFields() const;    // shown fields below the body
    // The field of a head key (also a field below the body), or of a body
    // column by position; a null field when there is none.
    VoucherField voucherField(const QString& key) const;
    VoucherField bodyField(int column) const;
    VoucherField bodyFieldByKey(const QString& key) const;
    int bodyColumn(const QString& key) const;  // -1 when not shown
    int bodyColumnCount() const;
    ItemState itemState(const QString& key, int section) const;

    // --- rowsets
    void setVoucherData(const QDomDocument& head, const QDomDocument& body);
    void getVoucherData(QDomDocument& head, QDomDocument& body) const;
    QDomDocument headDocument() const;
    QDomDocument bodyDocument() const;
    // Adds the lines deleted on this card, marked "D", to a body rowset the
    // service handed back (checked, maybe tidied), so its save deletes them.
    void addDeletedLines(QDomDocument& body) const;
    // Starts a new card (kNewCard) or a copy of the shown one (kCopyCard)
    // from the rowsets: every line counts as new, deleted lines of a copy
    // are dropped; the card is then being entered (kNew).
    void newVoucher(int mode, const QDomDocument& head, const QDomDocument& body);

    // --- modes
    int editMode() const { return m_editMode; }
    void setEditMode(int mode);
    // 2 while the card is being edited, 0 otherwise.
    int voucherState() const { return m_editMode == kView ? 0 : 2; }
    bool isEditing() const { return m_editMode != kView; }

    // --- fields
    // Overrides the template's editable flag of the key (head and body).
    void enableField(const QString& key, bool enabled);
    bool isFieldEnabled(const VoucherField& field) const;
    // Whether the user may edit the field now.
    bool canEdit(const VoucherField& field) const;
    void setFieldDecimals(int section, const QString& key, int places);
    int decimals(const VoucherField& field) const;

    // Reads and writes by the card window: no checks, no events.
    QString headText(const QString& key) const override;
    void setHeadText(const QString& key, const QString& value) override;
    int rowCount() const { return int(m_lines.size()); }
    QString bodyText(int line, const QString& key) const;
    void setBodyText(int line, const QString& key, const QString& value);
    // The line's attributes as a one-row rowset.
    QDomDocument lineDocument(int line) const;

    // Lines (only while editing): the new line's number, or 0; a deleted
    // line of a stored document is kept marked "D".
    int addLine();
    bool deleteLine(int line);
    // Replaces the line's values by those of a one-row rowset.
    bool replaceLine(int line, const QDomDocument& oneRow);
    int deletedCount() const { return int(m_deleted.size()); }

    // --- the user's edits
    // The text as typed into a head field or a body cell (typed), or a
    // value chosen in its reference: checked for its type and length, then
    // handed to the card's check; true when the value (perhaps changed by
    // the check) was taken. refusal receives the control's own reason
    // (empty when the card refused). A typed text in a reference field of
    // an archive code that is not a code of the archive goes to the
    // field's reference first, the chosen code replacing it.
    bool editHead(const QString& key, const QString& text, QString* refusal = nullptr, bool typed = true);
    bool editBody(int line, int column, const QString& text, QString* refusal = nullptr, bool typed = true);
    // The reference of a head field or body cell, as the button asks it:
    // the card's answer (the text unchanged when nothing was chosen).
    QString referHead(const QString& key, const QString& text);
    QString referBody(int line, int column, const QString& text);
    // The entries of a field's list, as the card fills them.
    QStringList headListItems(const QString& key);
    QStringList bodyListItems(int line, int column);
    // The value a typed text stands for in the field: normalised numbers
    // and dates; nothing when it is not one.
    std::optional<QString> normalise(const VoucherField& field, const QString& text, QString* refusal = nullptr) const;
    // How the value shows: amounts grouped with their decimals, numbers
    // with theirs, dates as "yyyy-MM-dd".
    QString displayText(const VoucherField& field, const QString& value) const;

    // --- checks before saving: required head fields, then required body
    // cells of every line (user-defined items are left to the card).
    bool headCheck(QString& message) const;
    bool bodyCheck(QString& message) const;

    // --- totals and summary
    bool hasTotals() const;
    QString totalText(const QString& key) const;
    Money total(const QString& key) const;
    // While lines are summarised the body shows one line per distinct
    // combination of the shown non-summed columns; nothing can be edited.
    bool summaryMode() const { return m_summary; }
    void setSummaryMode(bool on);
    // The summarised lines (texts per shown column) of summary mode.
    QList<QStringList> summaryLines() const;

    // --- title, colours, format, relations
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont& font);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& color);
    void setRuleColors(quint32 head, quint32 body);
    quint32 ruleColor1() const { return m_rule1; }
    quint32 ruleColor2() const { return m_rule2; }
    void setBillFormat(const QString& format);
    QString billFormat() const { return m_billFormat; }
    // The head field that holds the document number (from the bill format).
    QString numberField() const { return m_numberField; }
    void setAutoFillRelations(const RecordSet& relations) { m_relations = relations; }
    RecordSet autoFillRelations() const override { return m_relations; }
    bool isAutoFillSource(const QString& key) const;
    // The refusal of a date that cannot be read; empty: the control's own
    // "[title]不是正确的日期，请检查！".
    void setDateRefusal(const QString& text) { m_dateRefusal = text; }

    // --- the window's answers and the login's data
    void setEvents(VoucherEvents* events) { m_events = events; }
    VoucherEvents* events() const { return m_events; }
    void setDataSource(std::shared_ptr<DefaultDataSource> source) { m_source = std::move(source); }
    std::shared_ptr<DefaultDataSource> dataSource() const { return m_source; }

    VoucherBodyModel* bodyModel() const { return m_body; }

signals:
    void templateChanged();
    void dataReset();
    void headValueChanged(const QString& key);
    void linesChanged();
    void modeChanged(int mode);
    void titleChanged();
    void summaryModeChanged(bool on);
    void fieldStateChanged();

private:
    friend class VoucherBodyModel;

    struct Row {
        QList<QPair<QString, QString>> items;
        bool fresh = false;  // added on the card, never stored
        int find(const QString& key) const;
        QString value(const QString& key) const;
        void set(const QString& key, const QString& value);
    };

    static QList<Row> readRows(const QDomDocument& doc, QStringList& fields);
    static QDomDocument writeRows(const QStringList& fields, const QList<Row>& rows, bool markDeleted,
                                  const QList<Row>& deleted);
    const VoucherField* fieldOf(int section, const QString& key) const;
    // A typed code completed through the reference when it is not one.
    bool needsCompletion(const VoucherField& field, const QString& text) const;
    void noteField(QStringList& fields, const QString& key) const;
    bool lineOk(int line) const { return line >= 1 && line <= rowCount(); }

    RecordSet m_layout;
    int m_vtId = 0;
    QList<VoucherField> m_fields;  // every field of the template, shown or not

    QStringList m_headFields;  // attribute order of the head rowset
    Row m_head;
    QStringList m_bodyFields;
    QList<Row> m_lines;
    QList<Row> m_deleted;

    int m_editMode = kView;
    QHash<QString, bool> m_enabled;       // by lower-case key
    QHash<QString, int> m_decimals;       // by section + lower-case key
    bool m_summary = false;

    QString m_title;
    QFont m_titleFont;
    QColor m_titleColor = Qt::black;
    quint32 m_rule1 = 0x808080;
    quint32 m_rule2 = 0xC0C0C0;
    QString m_billFormat;
    QString m_numberField;
    int m_numberLength = 0;
    QString m_dateRefusal;
    RecordSet m_relations;

    VoucherEvents* m_events = nullptr;
    std::shared_ptr<DefaultDataSource> m_source;
    VoucherBodyModel* m_body = nullptr;
};

// The lines as a table for the grid: one row per line (per summarised
// line in summary mode) and, when the template sums columns, a totals row
// "合计" last. Editing a cell goes through VoucherModel::editBody.
class VoucherBodyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kRawRole = Qt::UserRole + 1;  // the stored value

    explicit VoucherBodyModel(VoucherModel& card);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    bool isTotalsRow(int row) const;
    int lineRows() const;
    // The last refusal of setData (empty when the card refused itself).
    QString lastRefusal() const { return m_refusal; }

    void reset();
    void lineChanged(int line);

private:
    VoucherModel& m_card;
    QString m_refusal;
};

}  // namespace arap
