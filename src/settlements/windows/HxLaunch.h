#pragma once
// What the receipt and payment card hands the verification windows when it
// starts the verification of the shown bill: the partners of its lines,
// the bill and its currency, and the two filters (the bill itself, and the
// partner's open documents) as condition objects whose values are bound.
#include "platform/refer/ReferFilter.h"
#include "platform/session/Side.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariantMap>

namespace arap {

class RowValues;
class SysInfo;

struct HxRequest {
    QString rpFlag;        // the bill's type, "48" or "49"
    QStringList partners;  // "code name", each partner once, in line order
    QString partner;       // the first partner's code
    QString number;
    QString currency;
    QString rate;          // handed over for a different-currency verification only
    QDate hxDate;          // the login date
    bool sameCurrency = true;
    // "Z": the bill's own direction (a receipt on AR, a payment on AP);
    // "F": the counter direction, verified against red documents.
    QString sign;
    int typeEntry = 0;  // the condition window's type list: 0 own direction, 1 the other
    ReferFilter settlementFilter;
    ReferFilter billFilter;

    // The members of the condition window ("FrmHxTJ"), the verification
    // window's own ("FrmHx") under that name.
    QVariantMap members() const;
};

// The request for the bill (head and lines as the card shows them); the
// caller has checked that a line other than "其他费用" exists.
HxRequest BuildHxRequest(Side side, const RowValues& head, const QList<RowValues>& lines, const QDate& loginDate,
                         bool sameCurrency);

// Why the bill cannot be verified at the login date, "" when it can: the
// login period before this side's start, a closed login month, or only
// "其他费用" lines.
QString HxRefusal(const SysInfo& info, const QList<RowValues>& lines);

// Starts the verification of the bill (its head and lines as the card
// shows them; audited or signed already) at the login date: a refusal of
// HxRefusal is said; else the verification claim (side + "050201") is
// taken afresh, the mode kept and the condition window opened modally
// with the request, holding the claim. False when nothing opened.
bool LaunchHx(Side side, const RowValues& head, const QList<RowValues>& lines, bool sameCurrency);

// The verification mode last chosen ("SameHx" of the user settings,
// section "Options": true same currency, the default).
bool LastHxSameCurrency();
void KeepHxSameCurrency(bool same);

}  // namespace arap

Q_DECLARE_METATYPE(arap::ReferFilter)
