/*
 * Draws the module icon in memory and enters the shell's windows in the registry as openers keyed
 * by window name. Registering builds no window: each opener makes its own when it runs and looks
 * up the owner, login and database in the globals at that moment. The modal dialogs live on the
 * opener's stack until ShowModal returns, while the web window is allocated and stays after its
 * opener has returned.
 */
#include "shell/windows/ShellWindows.h"

#include "platform/suite/Login.h"
#include "shell/CommandTable.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/CardTemplatePrint.h"
#include "shell/windows/Forms.h"
#include "shell/windows/Notes.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmAbout.h"
#include "shell/windows/frmBrowser.h"
#include "shell/windows/frmKJYL.h"
#include "shell/windows/frmNumberRule.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace arap {

QIcon ModuleIcon(const QString& sysId)
{
    const bool ap = sideOf(sysId) == Side::AP;
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.fillPath(box, ap ? QColor(0x2e, 0x7d, 0x5b) : QColor(0x2f, 0x5d, 0x8c));
    QFont f = p.font();
    f.setPixelSize(36);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 60, 60), Qt::AlignCenter, ap ? QStringLiteral("付") : QStringLiteral("收"));
    // The painter has to let go of the pixmap before the pixmap is copied into the icon.
    p.end();
    return QIcon(pm);
}

namespace {

// Null before the globals or the main window exist; a dialog opened then simply has no parent.
QWidget* owner() { return hasGlobals() && globals().gFrmProxy ? globals().gFrmProxy->frameWindow() : nullptr; }

}  // namespace

void RegisterShellWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmAbout"), [](const WindowRequest&) {
        frmAbout w(owner());
        return ShowModal(&w);
    });
    registry.add(QStringLiteral("frmKJYL"), [](const WindowRequest&) {
        frmKJYL w(owner());
        return ShowModal(&w);
    });
    registry.add(QStringLiteral("frmBrowser"), [](const WindowRequest&) {
        if (ActivateForm(QStringLiteral("frmBrowser"))) return 1;
        ShowModeless(new frmBrowser);
        return 1;
    });
    // The notebook of the tools menu.
    registry.add(QStringLiteral("frmNote"), [](const WindowRequest&) {
        Globals& g = globals();
        // The notebook needs the system database of the login, so without either nothing opens and
        // the opener answers 0.
        if (!g.gLogin || !g.gLogin->systemDb()) return 0;
        NoteTool(*g.gLogin->systemDb(), g.gLogin->UserId(), g.gLogin->LoginDate());
        return 1;
    });
    // The bill design (templates of the cards; a card number among the
    // members opens its templates of the kind given) and the bill number
    // set-up (the numbering rules).
    const WindowOpener billDesign = [](const WindowRequest& r) {
        if (!globals().gDb.Conn) return 0;
        const int result = OpenBillDesign(r.members.value(QStringLiteral("cardNum")).toString(),
                                          r.members.value(QStringLiteral("iKind")).toInt());
        // The claim is given back only after OpenBillDesign has returned, so it covers the whole
        // call whatever its result.
        ReleaseWindowClaim(r.claim);
        return result;
    };
    registry.add(kBillDesignWindow, billDesign);
    registry.add(kBillSetupWindow, OpenNumberRules);
}

}  // namespace arap
