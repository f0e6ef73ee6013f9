/*
 * Fills, checks and looks up the lines of a document card for the windows that show one. Each
 * function reads the card, lets the document service or a reference dialog do the work, and puts
 * the outcome back on the card or into the caller's text. Lines count from 1 on the card and from
 * 0 in the lists read from a rowset, so an index is shifted by one wherever the two meet.
 */
#include "documents/windows/VouchCardLines.h"

#include "documents/windows/CardWindowParts.h"
#include "documents/windows/VouchCardParts.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/Refer.h"
#include "shell/windows/VoucherHelpers.h"

#include <QDomDocument>

namespace arap::vouchcard {

namespace {

bool isItemKey(const QString& key)
{
    return key.compare(QLatin1String("cItemCode"), Qt::CaseInsensitive) == 0
           || key.compare(QLatin1String("cItemName"), Qt::CaseInsensitive) == 0;
}

}  // namespace

void fillNewVouchLine(ctlVoucher& card, ApVouchBO& bo, int line)
{
    if (!card.bodyText(line, QStringLiteral("cDirection")).isEmpty()) return;
    QDomDocument head, body;
    card.getVoucherData(head, body);
    // The service gets the complete body, but just the one line is put back; a line number outside
    // the body changes nothing.
    bo.newBodyLine(head, body, line);
    const QList<RowValues> lines = rowsetValues(body);
    if (line >= 1 && line <= lines.size()) card.replaceLine(line, makeRowset(ApVouchBO::bodyFields(), {lines[line - 1]}));
}

void showVouchLineChange(ctlVoucher& card, int line, const QString& key, const QDomDocument& head,
                         const QDomDocument& body)
{
    const QList<RowValues> lines = rowsetValues(body);
    const QList<RowValues> heads = rowsetValues(head);
    if (!heads.isEmpty())
        for (const auto& [k, v] : heads.first().items()) card.setHeadText(k, v);
    if (line >= 1 && line <= lines.size()
        && (key.compare(QLatin1String("cexch_name"), Qt::CaseInsensitive) == 0
            || key.compare(QLatin1String("cCode"), Qt::CaseInsensitive) == 0)) {
        // Read from the checked body, so a currency that came with the account code counts as well
        // as a typed one.
        const QString currency = lines[line - 1].value(QStringLiteral("cExch_Name"));
        if (!isLoginCurrency(currency)) card.setFieldDecimals(1, QStringLiteral("iExchRate"), rateDecimalsOf(currency));
    }
}

void referVouchLine(ctlVoucher& card, int line, int column, QString& text, bool ar)
{
    const QString key = card.bodyField(column).key;
    if (isItemKey(key)) {
        ReferItem(card.bodyText(line, QStringLiteral("cItem_Class")), text);
        return;
    }
    if (key.compare(QLatin1String("cCode"), Qt::CaseInsensitive) == 0) {
        ReferAccount(text, true);
        return;
    }
    if (startsWithCi(key, "cdefine")) {
        // "cdefine22" leaves "22" after its seven letters. A tail that is no number gives 0, which
        // falls outside the range, so the text stays as typed.
        const int n = key.mid(7).toInt();
        if (n >= 22 && n <= 37) ReferUserDefItem(card, key, text, 1);
        return;
    }
    const int kind = referKindOf(key, false, ar);
    if (kind != 0) text = Refer(kind, text);
}

void vouchLineList(const ctlVoucher& card, int column, QStringList& items)
{
    if (card.bodyField(column).key.compare(QLatin1String("cDirection"), Qt::CaseInsensitive) == 0)
        items = {QStringLiteral("借"), QStringLiteral("贷")};
}

}  // namespace arap::vouchcard
