#pragma once
// The messages between a card and its document service, read and written
// with the XML DOM only, so a value holding an apostrophe, an angle bracket
// or an ampersand travels and is stored as typed: load, audit and delete
// conditions, field-change cells, and the head and body rowsets in the
// persisted rowset form (rs:data with one z:row per row).
#include <QDomDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

// The attributes of one row (or of a condition element), found by name
// without regard to case; an attribute never set reads as "".
class RowValues {
public:
    static RowValues fromElement(const QDomElement& e);

    bool has(const QString& name) const;
    QString value(const QString& name) const;
    void set(const QString& name, const QString& value);
    // set() of a name that none of the values from place `searched` on
    // holds (the columns of one table, set one after another): only the
    // first `searched` values are looked through.
    void setAmongFirst(int searched, const QString& name, const QString& value);
    void remove(const QString& name);
    // Room for n values, set one after another.
    void reserve(qsizetype n) { m_items.reserve(n); }
    const QList<QPair<QString, QString>>& items() const { return m_items; }

private:
    int indexOf(const QString& name) const;
    QList<QPair<QString, QString>> m_items;
};

// A rowset document with the fields in its schema and one z:row per row;
// an empty value is left out of the row (read back as "").
QDomDocument makeRowset(const QStringList& fields, const QList<RowValues>& rows);
// Makes doc what makeRowset(fields, rows) makes: in place when doc is a
// rowset document whose schema can stay (every handle to doc then sees
// the new rows), else as a new document.
void fillRowset(QDomDocument& doc, const QStringList& fields, const QList<RowValues>& rows);
// The rows of a rowset document, in order.
QList<RowValues> rowsetValues(const QDomDocument& doc);
// Sets one value on the first row of a rowset document (none: nothing).
void setFirstRowValue(QDomDocument& doc, const QString& key, const QString& value);

// Boolean text as the messages carry it: "1", "-1" and "true" in any case
// are true.
bool xmlFlag(const QString& text);

// Load condition: root "conditon", keytype 0 new / 1 by cLink; bplus only
// when given.
QString loadCondition(int keyType, const QString& cLink, std::optional<bool> bplus, const QString& vouchType,
                      int location);
// Audit and cancel-audit condition of an other document.
QString auditCondition(const QString& cLink, const QString& zorvts, const QString& vouchType, const QString& vouchId);
// Audit and cancel-audit condition of a sales invoice; cCancelNo carries
// its settled-on-the-spot flag (bpayment).
QString saleAuditCondition(const QString& sbvId, const QString& zorvts, const QString& vouchType, const QString& number,
                           const QString& bpayment);
// Delete condition of an other document.
QString deleteCondition(const QString& cLink);
// Load condition of a receipt or payment: keytype 0 new / 2 by iID;
// bFirst (True) only for opening-balance bills.
QString billLoadCondition(int keyType, const QString& iID, const QString& vouchType, int location, bool opening);
// Audit and cancel-audit condition of a receipt or payment.
QString billAuditCondition(const QString& iID, const QString& zorvts, const QString& vouchType, const QString& vouchId);
// Delete condition of a receipt or payment; bNote (True) when a note
// deletes its own bill.
QString billDeleteCondition(const QString& iID, bool note);
// Field-change cell: a head field (row 0) or a body cell (row from 1).
QString headCell(const QString& key, const QString& value);
QString bodyCell(int row, const QString& key, const QString& value);

// The document element of a message, or a null element when the text is
// no XML.
QDomElement messageElement(const QString& text, QDomDocument& holder);

// The fields whose values differ, as R elements (name, value) under the
// document element: what a field check derived, for the card to show.
void appendChanges(QDomDocument& doc, const RowValues& before, const RowValues& after);

}  // namespace arap
