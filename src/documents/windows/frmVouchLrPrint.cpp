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
    const QString k = key.toLower();
    if (m_card->summaryMode()) {
        PlainMsgBox(QStringLiteral("请先取消单据汇总，然后进行业务操作!"), QStringLiteral("系统提示"));
        return;
    }
    try {
        const bool ready = m_printSet && m_printSet->isReady();
        if (k == QLatin1String("printold") || k == QLatin1String("previewold")) {
            const bool print = k == QLatin1String("printold");
            if (ready) {
                if (print) m_printSet->setPrintEngine(PrintSet::kOld);
                else m_printSet->setPreviewEngine(PrintSet::kOld);
                markEngines();
            }
            printOld(print ? 0 : 1);
            return;
        }
        QString action;
        if (k == QLatin1String("printnew") || k == QLatin1String("previewnew")) {
            const bool print = k == QLatin1String("printnew");
            if (ready) {
                if (print) m_printSet->setPrintEngine(PrintSet::kNew);
                else m_printSet->setPreviewEngine(PrintSet::kNew);
                markEngines();
            }
            action = print ? QStringLiteral("print") : QStringLiteral("preview");
        } else if (k == QLatin1String("designnew")) {
            action = QStringLiteral("design");
        } else {
            return;
        }
        CardKeyInfo(sCardNum);
        QString docKey = LinkID;
        PrintCard(docKey, action, this);
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
    }
}

void frmVouchLr::markEngines()
{
    if (!m_printSet || !m_printSet->isReady()) return;
    const QString print = m_printSet->printEngine();
    const QString preview = m_printSet->previewEngine();
    auto mark = [this](const char* oldKey, const char* newKey, const QString& engine) {
        QAction* o = dropItem(QString::fromLatin1(oldKey));
        QAction* n = dropItem(QString::fromLatin1(newKey));
        o->setText(o->data().toString() + (engine == PrintSet::kOld ? QStringLiteral("   √") : QString()));
        n->setText(n->data().toString() + (engine == PrintSet::kNew ? QStringLiteral(" √") : QString()));
    };
    mark("PrintOld", "PrintNew", print);
    mark("PreviewOld", "PreviewNew", preview);
}

void frmVouchLr::printOld(int action) { vouchcard::printByTemplate(*m_card, *cboPrintTemplate, sCardNum, action); }

void frmVouchLr::printAudit(int& cancel)
{
    if (!VouchPrintAudit(sCardNum, m_shownNumber)) cancel = -1;
}

void frmVouchLr::deviceCapabilities(const QString& capabilities)
{
    vouchcard::saveDeviceCapabilities(*cboPrintTemplate, capabilities);
}

void frmVouchLr::titleXml(QDomDocument& doc)
{
    if (bDir) return;
    const QDomNodeList nodes = doc.elementsByTagName(QStringLiteral("标题"));
    for (int i = 0; i < nodes.count(); ++i) {
        QDomElement e = nodes.item(i).toElement();
        const QString text = QStringLiteral("(红字)") + e.text();
        while (e.hasChildNodes()) e.removeChild(e.firstChild());
        e.appendChild(doc.createTextNode(text));
    }
}

}  // namespace arap
