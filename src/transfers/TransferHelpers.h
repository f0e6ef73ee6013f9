#pragma once
// What every transfer window shares: the check of a transfer date, the
// rate of a chosen currency, the lock of the partner whose documents are
// listed, the first-row rounding of local amounts and the contract
// filters of the own side and of the counterpart.
#include "platform/db/Money.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/refer/ReferFilter.h"
#include "platform/session/Side.h"

#include <QDate>
#include <QString>
#include <optional>

namespace arap {

struct Session;

// The texts a window gives its date refusals; each begins with the
// window's own date word. The start-date text is followed by the first day
// of the start month ("yyyy-mm-dd").
struct TransferDateWords {
    QString notInYear = QStringLiteral("转账日期应在本会计年内");
    QString beforeStart = QStringLiteral("转账日期应大于等于系统启用日期");
    QString closed = QStringLiteral("转账日期所在月已结账，请重新输入日期");
    QString afterLogin = QStringLiteral("转账日期应小于等于本会计日");
};

// A refusal the window shows (flags for the message box) and the field
// the focus goes to; ok with everything else empty when accepted.
struct TransferAnswer {
    bool ok = true;
    QString text;
    int flags = 48;
    QString focus;

    static TransferAnswer refuse(const QString& text, const QString& focus = QString(), int flags = 48)
    {
        return TransferAnswer{false, text, flags, focus};
    }
};

// The transfer date, in this order: inside the login year; not before the
// first day of the start month of the side when the side started in the
// login year; not in a closed month of the side; not after the login date.
// sysId names the side whose start and closing count (empty: the
// session's). A refusal names focusField.
TransferAnswer CheckTransferDate(const Session& s, const QDate& date, const TransferDateWords& words,
                                 const QString& focusField, const QString& sysId = QString());

// The highest closed period of a side ("AR"/"AP"); 0 when none is.
int ClosedPeriodOf(const Session& s, const QString& side);

// The rate field after a currency was chosen.
struct TransferRate {
    bool local = false;  // the local currency: the field emptied and disabled
    // The rate to show; none when the field keeps its text (no rate kept
    // for the currency, or no currency).
    std::optional<double> rate;
    QString text;      // the rate shown with every decimal of the currency
    int decimals = 0;  // of the field: the currency's iDec
    int digits = 8;    // 8 + iDec
};

// The local currency gives no rate; another one its rate on the date (the
// login date when invalid): the day's rate when the account set keeps
// daily rates ('AA' '23' holds "False"), else the period's.
TransferRate RateOfCurrency(const Session& s, const QString& currency, const QDate& date);

// The record lock of the partner whose documents a transfer window lists
// ("90" customers, "91" vendors; operation "转账"), held until another
// partner is listed or the window closes.
class PartnerLock {
public:
    // The archive the partners come from: customers or vendors.
    explicit PartnerLock(Side partnerSide, QString operation = QStringLiteral("转账"));
    static QString typeOf(Side partnerSide);

    // Locks the partner: the same one again needs nothing; a new one is
    // locked before the one held is let go, so a refusal leaves the old
    // lock (and the window's list) as it was. False when another user
    // holds it. Throws Error without a lock service.
    bool take(const Session& s, const QString& code);
    // Lets the partner go (nothing when none is held).
    void release(const Session& s);
    const QString& held() const { return m_held; }
    const QString& type() const { return m_type; }

private:
    QString m_type;
    QString m_operation;
    QString m_held;
};

// Places the rounding of a foreign-currency list: when the entries' local
// amounts do not add up to the local value of the foreign total (signed
// as the entries are), the first entry whose document (or line) has the
// local open amount to take the difference takes it; when none has, the
// first entry. Nothing for an empty list or the local currency.
void PlaceLocalRest(const Session& s, clsDJList& list, Money foreignTotal, const QString& currency, double rate);

// The product of a document line listed by line, from the line's own
// table (sales lines on AR; purchase lines on AP, outsourcing lines for
// "11"-"13"); the product of that name when the line is gone.
QString ProductOfLine(const Session& s, Side side, const QString& type, const QString& key, const QString& name);

// An amount of a run's report, "#,###,###.00": no digit before the point
// below 1.
QString ReportAmountText(Money m);

// Posts a transfer through JZ_ZZ without its own message: the processing
// number, or "" with the reason ("记账失败！" when the posting gave none).
QString PostTransfer(const Session& s, const QString& code, clsZZ& request, QString& reason);

// The contract reference's filters of the transfer windows: the own side's
// contracts (its own kind and its trade kind) and the counterpart's.
ReferFilter OwnContractFilter(Side side);
ReferFilter CounterpartContractFilter(Side side);

}  // namespace arap
