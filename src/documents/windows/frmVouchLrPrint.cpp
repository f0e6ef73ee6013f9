// The card's printing: the old and the new print engines, the print
// templates, the print audit and the red document's title.
#include "documents/windows/CardWindowParts.h"
#include "documents/windows/VouchCardParts.h"
#include "documents/windows/frmVouchLr.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/PrintSet.h"
#include "platform/suite/VoucherTemplate.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/CardPrinting.h"

#include <QAction>
#include <QComboBox>

namespace arap {

using vouchcard::headValue;
using vouchcard::startsWithCi;

void frmVouchLr::DropClick(const QString& key)
{
    // The key is lowercased once here, so printDrop receives it in lower case whatever the tool
    // bar's spelling.
    const QString k = key.toLower();
    // Tested before anything is printed: a card in summary mode refuses every drop-down command
    // until the summary is cancelled.
    if (m_card->summaryMode()) {
        PlainMsgBox(QStringLiteral("请先取消单据汇总，然后进行业务操作!"), QStringLiteral("系统提示"));
        return;
    }
    try {
        printDrop(k, LinkID);
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
    }
}

// Marks the title of a negative document: "应收单" becomes "(红字)应收单". A positive one keeps its title.
// Each call adds the mark again, so it must run once per title document.
void frmVouchLr::titleXml(QDomDocument& doc)
{
    if (bDir) return;
    const QDomNodeList nodes = doc.elementsByTagName(QStringLiteral("标题"));
    for (int i = 0; i < nodes.count(); ++i) {
        QDomElement e = nodes.item(i).toElement();
        // The text has to be read before the children are removed, because it is gathered from
        // them.
        const QString text = QStringLiteral("(红字)") + e.text();
        while (e.hasChildNodes()) e.removeChild(e.firstChild());
        e.appendChild(doc.createTextNode(text));
    }
}

}  // namespace arap
