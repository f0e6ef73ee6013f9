#pragma once
// What the document card windows read of the installed login alike.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QComboBox;
class QDomDocument;
class QLabel;

namespace arap {
class ctlVoucher;
class RecordSet;
}

namespace arap::vouchcard {

// The installed login's side ("AR" without a login) and whether a
// currency is its local one (a blank name is).
QString cardSysId();
bool isLoginCurrency(const QString& currency);

// The exchange-rate decimals a card shows a currency's rate with: none
// for the local currency, else the currency's own (the account set's when
// it has none).
int rateDecimalsOf(const QString& currency);

// The changes a service's field check answered: its R elements (name,
// value) under the document element, and the value of one of them.
QList<std::pair<QString, QString>> checkChanges(const QDomDocument& doc);
QString checkChange(const QDomDocument& doc, const QString& name);
// Sets a field of the first row of a rowset (made when there is none).
void setFirstRowValue(QDomDocument& doc, const QStringList& fields, const QString& key, const QString& value);

// A document date that is no date, typed on an invoice card.
inline const QString kBadDocumentDate = QStringLiteral("该日期不合法，请重新输入。");

// The texts a document date is refused with: outside the login year,
// before this side's start in its first year, in a closed month.
struct DateRefusals {
    QString outsideYear;
    QString beforeStart;
    QString closed;
};
// A typed document date ("T" and what follows cut off): date the date
// read; "" when taken, else the refusal ("该日期不合法，请重新输入。" for
// no date). The year, start and closed months count only while postings
// follow the document date (RegDateRefer 0).
QString documentDateRefusal(const QString& text, QDate& date, const DateRefusals& texts);

// A head field checked by the document's service: the head (with the typed
// value) and the body go to check; a refusal is shown and cancels (cancel
// 1), else the other fields it changed go on the card and value takes the
// field's own change. head and body come back as checked. User-defined
// items are checked by their own rule. takes, when given, chooses which
// of the other changed fields go on the card. False when refused.
bool checkHeadField(ctlVoucher& card, const QStringList& fields, const QString& key, QString& value, int& cancel,
                    QDomDocument& head, QDomDocument& body,
                    const std::function<QString(QDomDocument& head, QDomDocument& body)>& check,
                    const std::function<bool(const QString& name)>& takes = {});
// A body cell likewise: the line with the typed value goes to check with
// the head; the line takes what it changed.
bool checkBodyCell(ctlVoucher& card, const QStringList& fields, QString& value, int& cancel, int line, int column,
                   const std::function<QString(const QString& key, QDomDocument& row, const QDomDocument& head)>& check);

// Puts a display template's layout on the hidden card; the card's title,
// with its font, moves to the title label.
void applyCardLayout(ctlVoucher& card, QLabel& title, const RecordSet& layout);

// The archive a field's reference lists (0: none of them), by the side's
// partners.
int referKindOf(const QString& key, bool head, bool ar);
// The head reference of the kind: persons of the department in the head
// field departmentKey when one is filled in, account periods whose code
// or name holds the period field's text; the chosen row's return field
// replaces the text.
void referHeadKind(const ctlVoucher& card, int kind, const QString& departmentKey, QString& text);

// The item reference of a head or line item field (citemcode or
// citemname, key): the items of the class, or without a class the items
// beside their classes, the chosen class then going into citem_class and
// its name into classNameKey. The chosen item's code and name fill the
// two fields through put; text takes the key's own.
void referItem(const QString& itemClass, const QString& key, QString& text, const QString& classNameKey,
               const std::function<void(const QString& key, const QString& value)>& put);

// Runs a reference; one that cannot be shown (an item class without
// items, a broken source) says why and leaves the text as typed.
void referKeepingTyped(QString& text, const std::function<void()>& refer);

}  // namespace arap::vouchcard
