#pragma once
// The cheque register: cheques of bank accounts (code.bbank) registered by
// account and cheque number with what the bill says about them, open until
// used or made void (arap_Cheque). A card hands a request built from its
// head (chequeRequest) to ZPControl, asks zpcheck for the cheque's state
// and registers (StartZPDJ) or rewrites an open registration (UpdateZPDJ);
// zpmsg tells what happened. Writes go through the session's write door.
#include "platform/db/Money.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QString>
#include <functional>

namespace arap {

// What a registration holds, as the bill gives it.
struct ChequeValues {
    QString account;     // cCode
    QString number;      // cn_id
    QString settleStyle; // csettle
    Money amount;        // mc
    QDate date;          // bill_date
    QString department;  // cdept
    QString person;      // cperson
    QString remark;      // cremark
    QString payee;       // cget
};

// The request element "book" with the values as attributes; any text,
// quotes and brackets included, travels as typed.
QString chequeRequest(const ChequeValues& v);

enum class ChequeState { Open = 0, Used = 1, Void = 2 };

class clsZPDJ {
public:
    void init(const Session& s) { m_s = s; }

    // Reads the request; true when the register handles it: the account is
    // a bank account and a cheque number is given.
    bool ZPControl(const QString& request);
    // 1 a value is missing or refused (zpmsg says which), 2 not registered, 3 used,
    // 4 registered and open, 5 void.
    int zpcheck();
    // Registers the cheque; shown first (confirm, when set) when asked to,
    // and not registered when the confirmation declines. zpmsg says what
    // was done.
    bool StartZPDJ(bool show);
    // Rewrites an open registration with the request's values.
    bool UpdateZPDJ();
    // Marks a registered cheque used or void.
    bool setState(ChequeState state);

    QString zpmsg;
    // Shows the values to the user; true to register.
    std::function<bool(const ChequeValues&)> confirm;
    const ChequeValues& values() const { return m_v; }

private:
    // The refusal of a value the register cannot keep: a text beyond its
    // bytes or holding NUL, a negative or out-of-range amount, a date
    // outside the calendar's span; "" when none.
    QString valuesRefusal() const;

    Session m_s;
    ChequeValues m_v;
};

}  // namespace arap
