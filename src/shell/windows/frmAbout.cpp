/*
 * Builds the about dialog and, on request, a second box listing facts about the machine. The
 * constructor takes title, version and database text from the globals when there are any, and
 * makes do with defaults when there are none. StartSysInfo gets its text from
 * SystemInformationText, which is a free function and needs no dialog.
 */
#include "shell/windows/frmAbout.h"

#include "platform/suite/Login.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ProductFacade.h"
#include "shell/windows/ShellWindows.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QVBoxLayout>

namespace arap {

QString SystemInformationText()
{
    QStringList lines;
    // Blank values are left out, label and all, so a fact the platform cannot give leaves no empty
    // line.
    const auto add = [&lines](const QString& label, const QString& value) {
        if (!value.trimmed().isEmpty()) lines << label + QStringLiteral("：") + value;
    };
    add(QStringLiteral("操作系统"), QSysInfo::prettyProductName());
    add(QStringLiteral("内核"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion());
    add(QStringLiteral("处理器架构"), QSysInfo::currentCpuArchitecture());
    add(QStringLiteral("计算机名"), QSysInfo::machineHostName());
    // Screens and the platform name belong to the application object; without one these lines are
    // skipped and the others still come.
    if (qApp) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (int i = 0; i < screens.size(); ++i) {
            // Screens are numbered from 1. A first screen of 1920 by 1080 at 95.8 DPI reads
            // "显示器1：1920×1080，96 DPI".
            const QScreen* s = screens.at(i);
            add(QStringLiteral("显示器%1").arg(i + 1),
                QStringLiteral("%1×%2，%3 DPI").arg(s->size().width()).arg(s->size().height()).arg(qRound(s->logicalDotsPerInch())));
        }
        add(QStringLiteral("界面平台"), QGuiApplication::platformName());
    }
    // qVersion gives the Qt library the program is running with, which can differ from the one it
    // was built against.
    add(QStringLiteral("Qt 版本"), QString::fromLatin1(qVersion()));
    return lines.join(QLatin1Char('\n'));
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    // The dialog can open before the globals exist, so g may be null and each use below has to
    // test it.
    const Globals* g = hasGlobals() ? &globals() : nullptr;
    const QString sysId = g ? g->sysId : QStringLiteral("AR");
    const QIcon icon = ModuleIcon(sysId);
    setWindowIcon(icon);
    setWindowTitle(QStringLiteral("关于 OrvellePelo-中小企业管理软件"));

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(icon.pixmap(64, 64));
    picIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // Makes each text label a child of the dialog, which deletes it, and names it so that it can
    // be found by object name. Wrapping lets long texts grow downwards instead of widening the
    // dialog.
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(true);
        return l;
    };
    lblTitle = label("lblTitle", QStringLiteral("Jorb-") + (g ? g->appTitle + g->gAppInfo.Version : QString()));
    QFont big = lblTitle->font();
    // Larger relative to the dialog's own font, so it follows the user's setting: 9 points become
    // 14.
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    lblTitle->setFont(big);
    lblVersion = label("lblVersion", (g ? g->appTitle : QString()) + QStringLiteral("模块 ") + (g ? g->gAppInfo.Version : QString()));
    // Both the globals and the login are tested, since either may be missing; DatabaseInUseText
    // then gets an empty string.
    const QString url = g && g->gLogin ? g->gLogin->AccountConnectString() : QString();
    lblSQL = label("lblSQL", DatabaseInUseText(url));
    lblDescription = label("lblDescription", QStringLiteral("版权所有 (C) Orvelle。保留所有权利。"));
    lblCompanyName = label("lblCompanyName", QStringLiteral("Orvelle"));
    lblDisclaimer = label("lblDisclaimer", QStringLiteral("警告：本程序受著作权法和国际条约保护。未经授权擅自复制或传播本程序"
                                                          "的全部或部分，将受到法律的追究。"));
    // A changed copy of the label's own palette, so the grey text stays with this one label.
    QPalette muted = lblDisclaimer->palette();
    muted.setColor(QPalette::WindowText, QColor(0x55, 0x5f, 0x6b));
    lblDisclaimer->setPalette(muted);

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("系统信息(&S)…"), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(18, 18, 18, 14);
    grid->setHorizontalSpacing(16);
    // The icon spans the first four rows of the left column, beside the labels in the right one.
    grid->addWidget(picIcon, 0, 0, 4, 1);
    grid->addWidget(lblTitle, 0, 1);
    grid->addWidget(lblVersion, 1, 1);
    grid->addWidget(lblSQL, 2, 1);
    grid->addWidget(lblDescription, 3, 1);
    grid->addWidget(lblCompanyName, 4, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 5, 0, 1, 2);
    auto* bottom = new QHBoxLayout;
    // The stretch of 1 gives spare width to the disclaimer, while the buttons keep their natural
    // size.
    bottom->addWidget(lblDisclaimer, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    bottom->addLayout(buttons);
    grid->addLayout(bottom, 6, 0, 1, 2);
    resize(520, 300);
}

void frmAbout::StartSysInfo()
{
    const QString text = SystemInformationText();
    if (text.isEmpty()) {
        SysMsgBox(QStringLiteral("此时系统信息不可用"), mb::Exclamation);
        return;
    }
    // The box lives on the stack and owns the widgets made below, so they all go when this method
    // returns; ShowModal must not come back before the box is closed.
    QDialog box(this);
    box.setObjectName(QStringLiteral("frmSysInfo"));
    box.setWindowTitle(QStringLiteral("系统信息"));
    auto* lay = new QVBoxLayout(&box);
    auto* txt = new QPlainTextEdit(text, &box);
    txt->setObjectName(QStringLiteral("txtSysInfo"));
    txt->setReadOnly(true);
    lay->addWidget(txt);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, &box);
    // A Close button has the reject role, so its click arrives as rejected, not accepted.
    connect(close, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    lay->addWidget(close);
    box.resize(460, 280);
    ShowModal(&box);
}

}  // namespace arap
