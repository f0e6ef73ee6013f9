#pragma once
// Card printing of the card layer with its design action: the print
// template of the card number opens in the bill design.
#include "shell/CardPrintStore.h"

namespace arap {

class CardTemplatePrint : public CardPrintStore {
public:
    bool designTemplate(const QString& cardNum) override;
};

// Opens the bill design modally on the card number's templates of the
// kind (without a card number: the side's other-document card).
int OpenBillDesign(const QString& cardNum = QString(), int kind = 0);

}  // namespace arap
