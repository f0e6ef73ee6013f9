/*
 * Moves values between a bill card and the services behind it. A typed note number or settlement
 * style is checked against other bills, a head and body handed back by the service are written
 * over the card, and a new line is sent out with the whole voucher and put back alone. The
 * functions keep no state of their own; card lines count from 1, while the rowset lists count from
 * 0.
 */
#include "settlements/windows/CloseCardParts.h"

#include "platform/contract/CRef.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/suite/PubSvc.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"

namespace arap {

bool NoteNumberAccepted(const ctlVoucher& card, const QString& key, const QString& text, const QString& ownKey)
{
    const Globals& g = globals();
    // Without the suite service there is nothing to look the number up in, so the entry passes
    // unasked.
    if (!g.gPubSvc) return true;
    QString style;
    QString number;
    if (key.compare(QLatin1String("cNoteNo"), Qt::CaseInsensitive) == 0) {
        style = card.headText(QStringLiteral("cSSName"));
        number = text;
    } else {
        // The style typed by code or by name.
        const QString code = g.gPubSvc->CodeName(PubSvc::Archive::SettleStyle, text, PubSvc::kToCode);
        // Going to the code and back to the name gives the same style name whichever of the two
        // was typed. The card is read only for the field not being edited; the edited one comes
        // from the text.
        style = g.gPubSvc->CodeName(PubSvc::Archive::SettleStyle, code, PubSvc::kCodeToName);
        number = card.headText(QStringLiteral("cNoteNo"));
    }
    // A number repeats only within a style, so while either half is blank there is no question to
    // ask.
    if (style.trimmed().isEmpty() || number.trimmed().isEmpty()) return true;
    if (!g.gPubSvc->NoteNoUsed(style, number, ownKey)) return true;
    const QString question = QStringLiteral("结算方式为[") + style + QStringLiteral("]的票据号[") + number + QStringLiteral("]重复，是否继续？");
    return SysMsgBox(question, mb::YesNo | mb::Question) == mb::IdYes;
}

void ShowBillChange(ctlVoucher& card, const QString& editing, const QDomDocument& head, const QDomDocument& body,
                    const QStringList& headFields)
{
    // An empty head rowset gives a default row here. The edited field is skipped in both loops, so
    // the user's own entry is not overwritten.
    const RowValues row = rowsetValues(head).value(0);
    for (const auto& [name, v] : row.items())
        if (name.compare(editing, Qt::CaseInsensitive) != 0) card.setHeadText(name, v);
    // The rowset leaves an emptied value out: a name the service cleared
    // with its code is cleared on the card too.
    for (const QString& name : headFields)
        if (!row.has(name) && name.compare(editing, Qt::CaseInsensitive) != 0 && !card.headText(name).isEmpty())
            card.setHeadText(name, QString());
    const QList<RowValues> lines = rowsetValues(body);
    // The shorter of the two lists ends the loop, so surplus lines from the service add no rows to
    // the card.
    for (int i = 0; i < lines.size() && i < card.rowCount(); ++i)
        for (const auto& [name, v] : lines[i].items()) card.setBodyText(i + 1, name, v);
}

void FillNewBillLine(ctlVoucher& card, CloseBillBO& bo, int line)
{
    // A line the card already typed keeps what it has.
    if (!card.bodyText(line, QStringLiteral("cType")).isEmpty()) return;
    QDomDocument head, body;
    card.getVoucherData(head, body);
    int l = line;
    bo.newBodyLine(head, body, l);
    const QList<RowValues> lines = rowsetValues(body);
    if (l >= 1 && l <= lines.size()) card.replaceLine(l, makeRowset(bo.bodyFields(), {lines[l - 1]}));
}

void ReferBillContract(Side side, const QString& type, const QString& partner, QString& text)
{
    ContractFilterArgs args;
    args.kinds = ContractKinds(side, true);
    args.type = type;
    args.partner = partner;
    CRef(CurrentReferContext()).RefRet(kRefContracts, ContractFilter(args), text);
}

void ReferBillContractType(Side side, QString& text)
{
    CRef(CurrentReferContext()).RefRet(kRefContractTypes, ContractTypeFilter(ContractKinds(side, true)), text);
}

}  // namespace arap
