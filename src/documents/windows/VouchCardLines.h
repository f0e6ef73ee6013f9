#pragma once
// The lines of an other-document card, answered alike on the daily card
// and on its opening card: a new line takes its defaults from the head, an
// edited cell goes through the document service and the head follows
// what the service changed, and a line's references and lists.
#include <QString>
#include <QStringList>

class QDomDocument;

namespace arap {
class ApVouchBO;
class ctlVoucher;
}

namespace arap::vouchcard {

// A line just added: direction, currency, rate, account, department,
// person and the rest from the head, unless it has a direction already.
void fillNewVouchLine(ctlVoucher& card, ApVouchBO& bo, int line);

// After the service took a line's cell (key): the head takes what the
// service changed (its totals), and a line in a foreign currency shows
// its rate with the currency's decimals.
void showVouchLineChange(ctlVoucher& card, int line, const QString& key, const QDomDocument& head,
                         const QDomDocument& body);

// The reference of a line's cell: items of the line's class, accounts,
// user-defined items, the side's archives.
void referVouchLine(ctlVoucher& card, int line, int column, QString& text, bool ar);

// The list of a line's cell: the two directions.
void vouchLineList(const ctlVoucher& card, int column, QStringList& items);

}  // namespace arap::vouchcard
