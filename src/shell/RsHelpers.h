#pragma once
// Record sets on the shared connection and the XML helpers the services'
// documents need.
#include "platform/db/RecordSet.h"
#include "platform/db/RowsetXml.h"
#include "platform/db/SqlValue.h"
#include "platform/text/XmlAttr.h"

#include <QDomDocument>
#include <QDomElement>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace arap {

class Db;
class GridModel;

// The session's account connection; throws when none is open.
Db& OpenDb();
// A record set on the session's account connection; values are bound.
RecordSet OpenRs(const QString& sql, const SqlParams& params = {});

// A new rowset document holding only the n-th (1-based) z:row of doc, placed
// after an empty rs:data; a null document when there is no such row.
QDomDocument GetXmlRow(const QDomDocument& doc, int n);

// The five XML special characters escaped, '&' first.
QString XmlEncode(const QString& text);

QVariant NullToZero(const QVariant& value);

// True when the text is a currency amount under the locale.
bool IsAmount(const QString& text, const QLocale& locale = QLocale());

// Fills the grid with the record set's rows (Null as empty text). Without
// append: noHeader gives exactly the record count of rows, else one header
// row more; with append the grid grows by the record count. Columns beyond
// the grid's are dropped; a grid without columns takes the record's.
void LoadGridFromRs(const RecordSet& rs, GridModel& grid, bool noHeader, bool append = false);

}  // namespace arap
