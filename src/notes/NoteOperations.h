#pragma once
// The rules of the note operation windows (settle "9A", accrue interest
// "9B"): the date chain and the account checks of OK, the proposals the
// windows make (suggested interest) and the new balances, the posting
// with the reason of a failure, and the reads the register refresh needs.
// The windows keep the fields; every check answers the refusal to show
// and the field to return to.
#include "platform/db/Money.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

struct Session;
struct clsNoteCL;

inline const QString kNoteSettleCode = QStringLiteral("9A");
inline const QString kNoteInterestCode = QStringLiteral("9B");
inline const QString kNoteSettleWord = QStringLiteral("结算");
inline const QString kNoteInterestWord = QStringLiteral("计息");
inline const QString kNoteTransferCode = QStringLiteral("9C");
inline const QString kNoteTransferWord = QStringLiteral("转出");
inline const QString kNoteDiscountCode = QStringLiteral("9D");
inline const QString kNoteDiscountWord = QStringLiteral("贴现");

// The field a refusal returns to.
enum class NoteField { None, Date, Amount, Interest, Fee, Account, Bank, Unit };

// An accepted check has an empty text.
struct NoteRefusal {
    QString text;
    int flags = 48;
    NoteField focus = NoteField::None;
    bool refused() const { return !text.isEmpty(); }
};

// The operation date against the login year, the module's start month,
// the last closed month and the login date; word is the window's ("结算").
NoteRefusal CheckNoteOperationDate(const Session& s, const QString& word, const QDate& date);

// How an account of the window must be kept.
struct NoteAccountRule {
    bool ownSideControlled = false;  // transfer out: the side's own controlled account
    QString controllingSide;         // the side that must control it; empty: the session's
    bool currencyFirst = false;      // the currency is checked before the controlling side
    QString notEnd;                  // not an end-level account
    QString arControlled;            // neutral accounts: controlled by receivables
    QString apControlled;            // neutral accounts: controlled by payables
    QString notOwn;                  // own-side accounts: not controlled by the side
    QString foreign;                 // an account with a currency
};
// The rule of the settlement window.
NoteAccountRule SettleAccountRule();

// The rule of the discount.
NoteAccountRule DiscountAccountRule();
// The rule of the transfer out: the side's own controlled account.
NoteAccountRule TransferAccountRule(const Session& s);

// A blank code passes; an unknown one gives "科目" + code + "不存在".
NoteRefusal CheckNoteAccount(const Session& s, const QString& code, const NoteAccountRule& rule);

// An amount field's value: blank is 0, a text that is no amount none
// (thousands separators allowed).
std::optional<Money> NoteAmountText(const QString& text);

// The settlement's new balance: stored - amount + interest - fee.
Money SettledBalance(Money stored, Money amount, Money interest, Money fee);
// Accepted down to the tolerance of 0.001 below zero.
bool SettledBalanceAccepted(Money balance);
// The note's stored balance (iRAmount); none when the note is gone.
std::optional<Money> NoteStoredBalance(const Session& s, qint64 autoId);

// Interest on the face for the days from..to on a 360-day year, rounded
// to the cent; negative when to lies before from.
Money NoteInterest(Money face, double ratePercent, const QDate& from, const QDate& to);
// The proposal of the interest window: from the latest accrual ("9B") of
// the note, or from the sign date when there is none or the date lies
// before it; never below 0.
Money SuggestedNoteInterest(const Session& s, qint64 autoId, Money face, double ratePercent, const QDate& signDate,
                            const QDate& date);

// The discount's proposal: the maturity value M (the balance with the
// note's own interest from start to expiry), the discount interest on M
// for the days from the login date to expiry at the discount rate, and
// the net M - interest; all on a 360-day year.
struct NoteDiscount {
    Money maturity;
    Money interest;
    Money net;
};
NoteDiscount DiscountOf(Money balance, double noteRatePercent, const QDate& start, const QDate& expire,
                        double discountRatePercent, const QDate& loginDate);
// The same for the stored note of the side (type "50"/"51" and number): its
// interest starts at its discount date, else its sign date; none when the
// note is not there.
std::optional<NoteDiscount> NoteDiscountOf(const Session& s, const QString& cVouchType, const QString& cVouchID,
                                           double discountRatePercent);

// An amount set against the balance: what the balance lacks is interest,
// what is left over a fee, so balance + interest - fee = amount.
struct NoteSplit {
    Money interest;
    Money fee;
};
NoteSplit SplitAgainstBalance(Money balance, Money amount);

// The document types a note is transferred out to (other receivables or
// payables of the side): code and name, in code order.
QList<QPair<QString, QString>> NoteTransferTypes(const Session& s);
// The bank names (table order) the discount offers.
QStringList NoteBanks(const Session& s);
// The note's expiry date; invalid when the note is gone.
QDate NoteExpiryDate(const Session& s, qint64 autoId);

// The note's row version as the register keeps it; "" when the note is gone.
QString NoteVersionText(const Session& s, qint64 autoId);

struct NotePostAnswer {
    QString number;  // the processing number; "" when not posted
    QString reason;  // why not, unless the posting showed it itself
    bool posted() const { return !number.isEmpty(); }
};
// Posts the request silently under the code.
NotePostAnswer PostNoteOperation(const Session& s, const QString& code, clsNoteCL& request);

}  // namespace arap
