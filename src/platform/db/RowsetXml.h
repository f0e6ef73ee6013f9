#pragma once
// The persisted rowset form in which heads and bodies of documents travel:
// a schema naming the fields, then one z:row per record inside rs:data with
// each field's value as an attribute (Null: no attribute).
#include "platform/db/RecordSet.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QStringList>

namespace arap {

// A rowset document with the schema of the fields and an empty rs:data,
// which is handed back through data for the caller's rows. Its schema
// element may be one a document of the same fields made on this thread
// had before it was gone (exactly as built: checked), so a handle to a
// schema element is not kept past its document, and a rowset is let go
// on the thread that made it.
QDomDocument NewRowsetDocument(const QStringList& fields, QDomElement& data);
// Makes doc the document NewRowsetDocument(fields) makes, in place, when
// it already is one of that form whose fields are the first of `fields`:
// the missing fields are added to its schema, its rows removed, and its
// rs:data handed back through data. False, with doc untouched, for any
// other document. (A schema costs more to build and to free than the rows
// of a document.)
bool ReuseRowsetDocument(QDomDocument& doc, const QStringList& fields, QDomElement& data);
// A row element ("z:row", with or without namespace processing).
bool IsRowsetRow(const QDomElement& e);
// The rows of a rowset document, in document order.
QList<QDomElement> RowsetRows(const QDomDocument& doc);

QDomDocument RecordSetToXml(const RecordSet& rs);
RecordSet RecordSetFromXml(const QDomDocument& doc);

}  // namespace arap
