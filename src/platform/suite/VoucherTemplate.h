#pragma once
// The voucher template server: the rule colours of the card templates, and
// what printing a card with a print template needs (the template's fields
// and its fixed data: title, page, the printer last used).
#include "platform/db/RecordSet.h"

#include <QString>
#include <QtGlobal>

namespace arap {

class Db;

// Colours are 0xRRGGBB.
inline constexpr quint32 kDefaultRuleColor1 = 0x808080;  // head rules
inline constexpr quint32 kDefaultRuleColor2 = 0xC0C0C0;  // body rules

class clsVoucherTemplate {
public:
    virtual ~clsVoucherTemplate() = default;
    // Fills the two rule colours of the card templates of the account set
    // (the defaults until the bill design sets them).
    virtual void GetRuleColor(Db& conn, quint32& ruleColor1, quint32& ruleColor2);
    // Stores the rule colours (bill design).
    void SetRuleColor(Db& conn, quint32 ruleColor1, quint32 ruleColor2);

    // The fields of a print template of the card number, as the card
    // control takes a template (CardTemplates::cardTemplate); empty when
    // the template is not the card number's.
    RecordSet GetTemplateData2(Db& conn, const QString& cardNum, int vtId);
    // One row: VT_ID, cTitle, iPaper (paper code as in PrintEx, 9 = A4),
    // bLandscape, iHeadColumns (head fields per printed line), cDevice (the
    // capabilities last reported); no row for an unknown template.
    RecordSet GetFixedData(Db& conn, int vtId);
    // Keeps the printer's capabilities reported by the card control
    // ("<device printer='' paper='' landscape=''/>") with the template; its
    // paper and orientation become the template's. False when the text is
    // not such a document or the template does not exist.
    bool SaveDeviceCapabilities(Db& conn, int vtId, const QString& capabilities);
};

}  // namespace arap
