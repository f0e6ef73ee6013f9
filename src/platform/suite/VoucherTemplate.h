#pragma once
// The voucher template server: display and print templates of the cards.
// It starts with the rule colours; the card templates come with the card
// control.
#include <QtGlobal>

namespace arap {

class Db;

// Colours are 0xRRGGBB.
inline constexpr quint32 kDefaultRuleColor1 = 0x808080;  // head rules
inline constexpr quint32 kDefaultRuleColor2 = 0xC0C0C0;  // body rules

class clsVoucherTemplate {
public:
    virtual ~clsVoucherTemplate() = default;
    // Fills the two rule colours of the card templates of the account set.
    virtual void GetRuleColor(Db& conn, quint32& ruleColor1, quint32& ruleColor2);
};

}  // namespace arap
