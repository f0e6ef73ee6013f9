#pragma once
// The automatic red-letter offset: every partner of the conditions whose
// open red documents and open blue documents both have a positive balance
// is locked in turn, the lesser of the two balances is spent over each
// side's documents by due date and posted as one offset ("9N") per
// partner; one report row per partner tried, and one voucher request per
// posted partner when the option RedStrikeNeedZd asks for vouchers.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/refer/ReferFilter.h"
#include "platform/session/Progress.h"
#include "vouchers/VoucherRecords.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace arap {

struct Session;

inline const QString kRedAutoNothing = QStringLiteral("没有可以结算的单据！");
inline const QString kRedAutoLocked = QStringLiteral("被其他用户锁定");
inline const QString kRedAutoCaption = QStringLiteral("自动红冲报告");
inline const QString kRedAutoHeading = QStringLiteral("红冲金额或错误原因");

// What the conditions window hands over.
struct RedAutoConditions {
    ReferFilter red;   // the red documents (names of the conditions)
    ReferFilter blue;  // the blue documents
    QString currency;
    double rate = 1;  // 0 posts at 1
    QDate date;       // of the offsets
    int direction = 0;  // 0 documents, 1 receipts and payments
};

struct RedAutoRow {
    QString code;
    QString name;
    QString text;  // the offset "#,###,###.00", the posting's reason or the lock refusal
    bool posted = false;
    Money amount;
    QString number;  // the processing
};

struct RedAutoResult {
    std::vector<RedAutoRow> rows;
    // One request per posted partner, batch "1", when vouchers are asked for.
    std::shared_ptr<clsZDList> vouchers = std::make_shared<clsZDList>();
    // No partner had both open red and open blue documents.
    bool nothing = false;
    // A failure that stopped the run before its partners (the partner query).
    QString error;
};

// Called before each partner: partners begun, partners in all, the label
// ("正在处理客户C001 name").
using RedAutoProgress = Progress;

// The partners with a positive red and a positive blue balance under the
// conditions and the user's rights, in code order (columns cDwCode1,
// iRAmount_f1, cDwCode2, iRAmount_f2); one grouped statement per side
// joined on the partner.
RecordSet RedAutoPartners(const Session& s, const RedAutoConditions& c);

RedAutoResult AutoRedOffset(const Session& s, const RedAutoConditions& c, const RedAutoProgress& progress = {});

}  // namespace arap
