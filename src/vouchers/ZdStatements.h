#pragma once
// The selection statements of batch voucher making: for one voucher-making
// type ("SA", "PU", the system id, "RP", "HX", "PJ", "SY", "ZZ", "BZ",
// "XJ", "HZ") the statement that selects the side's documents and
// processings of that kind without a voucher, one row per document or
// processing, under the user's conditions and data rights. Every entered
// value is bound; the text is fixed per kind. ReadZdLines runs one.
#include "platform/db/Money.h"
#include "platform/db/SqlValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

struct Session;

// The conditions as the conditions window validated them; an empty text
// is a condition not given.
struct ZdCondition {
    QString partner, department, person, settleStyle;  // codes
    QString currency;                                   // a currency name, never "所有币种"
    QString number1, number2;                           // number range as typed
    QString date1, date2;                               // "yyyy-MM-dd"
    QString auditor, maker;                             // operator names
    QString typeCode;                                   // sale or purchase type code
    QString order1, order2;
    QString contractType, contract1, contract2;
    // Data rights: rows limited to the partners and departments of the
    // session's rights (arap_SessRight); see ZdRightsOf.
    bool partnerRights = false;
    bool deptRights = false;
};

// Which data rights limit the session's voucher making: none for a
// supervisor; partners with CustAuthCtrl (AR) or VendAuthCtrl (AP) on,
// departments with DeptAuthCtrl on, as the options read now.
void ZdRightsOf(const Session& s, ZdCondition& c);

// The condition of a query over the types ticked together: the notes'
// kind keeps the currency off every statement.
ZdCondition ZdConditionFor(const QStringList& types, ZdCondition c);

struct ZdStatement {
    QString sql;
    SqlParams params;
};

// The statements of the type (two for "HZ": the bad debts, then the
// provisions kept in the bad-debt settings); none for a type without one.
// Reads the options HXNeedZd, YscysNeedZd and RedStrikeNeedZd.
QList<ZdStatement> ZdStatements(const Session& s, const QString& type, const ZdCondition& c);

// One row of a statement.
struct ZdLine {
    QString cProcStyle, cProcStyle1, cCancelNo1, cVouchType1, cVouchID1, dVouchDate1;
    QString cDwCode1, cDeptCode1, cPerson1;
    Money iAmount1;
    QString cCoVouchType, cCoVouchID;
};

// The rows of the statement whose amount lies in the range (a bound not
// given is open). Raises the database's error.
QList<ZdLine> ReadZdLines(const Session& s, const ZdStatement& st, std::optional<Money> lower = std::nullopt,
                          std::optional<Money> upper = std::nullopt);

// The names (ctext) of the general ledger's voucher types in display
// order (iSignSeq). Raises the database's error.
QStringList ZdVoucherTypeNames(const Session& s);

}  // namespace arap
