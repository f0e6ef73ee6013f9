/*
 * Opens the bill design on a card number's templates, either directly or as the design action of
 * card printing.
 */
#include "shell/windows/CardTemplatePrint.h"

#include "platform/docsvc/DocKinds.h"
#include "platform/suite/CardTemplates.h"
#include "shell/Globals.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmBillDesign.h"

#include <memory>

namespace arap {

int OpenBillDesign(const QString& cardNum, int kind)
{
    const auto design = std::make_unique<frmBillDesign>();
    // Without a card number the side's own document card comes first.
    design->selectCard(cardNum.isEmpty() ? familyKind(DocFamily::OtherDocument).card.number(globals().sysId) : cardNum, kind);
    return ShowModal(design.get());
}

bool CardTemplatePrint::designTemplate(const QString& cardNum)
{
    const Globals& g = globals();
    // Without a connection, or when the default print template is 0, no window opens and the false
    // answer lets PrintCard raise its error.
    if (!g.gDb.Conn || CardTemplates(*g.gDb.Conn, g.userId, true).defaultTemplate(cardNum, kPrintTemplate) == 0) return false;
    OpenBillDesign(cardNum, kPrintTemplate);
    return true;
}

}  // namespace arap
