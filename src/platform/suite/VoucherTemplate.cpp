#include "platform/suite/VoucherTemplate.h"

namespace arap {

void clsVoucherTemplate::GetRuleColor(Db& conn, quint32& ruleColor1, quint32& ruleColor2)
{
    // No template of the account set sets its own colours yet.
    (void)conn;
    ruleColor1 = kDefaultRuleColor1;
    ruleColor2 = kDefaultRuleColor2;
}

}  // namespace arap
