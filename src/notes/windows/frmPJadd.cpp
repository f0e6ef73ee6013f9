#include "notes/windows/frmPJadd.h"

#include "notes/windows/frmPJsign.h"
#include "platform/db/Db.h"
#include "platform/db/Money.h"
#include "platform/suite/PubSvc.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arap {

frmPJadd::frmPJadd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPJadd"));
    setWindowTitle(QStringLiteral("票据"));
    auto* form = new QFormLayout;
    const auto field = [&](const char* name, const char* caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    txtReceiptDate = field("txtReceiptDate", "收到日期");
    txtVouchID = field("txtVouchID", "票据编号");
    txtDw = field("txtDw", "出票单位");
    txtBank = field("txtBank", "付款银行");
    txtEndorser = field("txtEndorser", "背书单位");
    txtEndorAmount = field("txtEndorAmount", "背书金额");
    txtAmount = field("txtAmount", "金    额");
    txtRate = field("txtRate", "票面利率");
    txtSignDate = field("txtSignDate", "签发日期");
    txtExpireDate = field("txtExpireDate", "到期日");
    txtDept = field("txtDept", "部    门");
    txtPerson = field("txtPerson", "业 务 员");
    txtDigest = field("txtDigest", "摘    要");
    cmdOk = new QPushButton(QStringLiteral("确定"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void ShowNoteCard(const QString& sysId, const QString& type, const QString& number)
{
    if (!hasGlobals() || !globals().gDb.Conn) return;
    RecordSet note;
    if (!Guarded(QStringLiteral("票据查询"), [&] {
            note = globals().gDb.Conn->query(QStringLiteral("SELECT * FROM Ap_Note WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ?"),
                                             {type, number, sysId});
        }))
        return;
    if (note.isEmpty()) return;
    const std::shared_ptr<PubSvc> pub = globals().gPubSvc;
    const auto text = [&](const char* column) { return note.at(0, QLatin1String(column)).toString(); };
    const auto name = [&](PubSvc::Archive archive, const char* column, int mode) {
        const QString code = text(column);
        return pub && !code.isEmpty() ? pub->CodeName(archive, code, mode) : QString();
    };
    const auto amount = [&](const char* column) {
        return Money::fromVariant(note.at(0, QLatin1String(column)).value()).toString(2);
    };
    frmPJadd card;
    card.bPjcx = true;
    card.setWindowTitle(QStringLiteral("票据查询"));
    card.txtReceiptDate->setText(text("dReceiptDate"));
    card.txtVouchID->setText(text("cVouchID"));
    card.txtDw->setText(name(PubSvc::Archive::Unit, "cDwCode", PubSvc::kCodeToShortName));
    card.txtBank->setText(text("cBank"));
    card.txtEndorser->setText(name(PubSvc::Archive::Unit, "cEndorser", PubSvc::kCodeToShortName));
    card.txtEndorAmount->setText(amount("iEndorAmount"));
    card.txtAmount->setText(amount("iAmount"));
    card.txtRate->setText(text("iRate"));
    card.txtSignDate->setText(text("dSignDate"));
    card.txtExpireDate->setText(text("dExpireDate"));
    card.txtDept->setText(name(PubSvc::Archive::Department, "cDeptCode", PubSvc::kCodeToName));
    card.txtPerson->setText(name(PubSvc::Archive::Person, "cPerson", PubSvc::kCodeToName));
    card.txtDigest->setText(text("cDigest"));
    card.cmdOk->setEnabled(false);
    ShowModal(&card);
    card.bPjcx = false;
}

void RegisterNoteWindows(WindowRegistry& registry)
{
    RegisterNoteRegisterWindows(registry);
    registry.add(QStringLiteral("frmPJadd"), [](const WindowRequest& r) {
        ReleaseWindowClaim(r.claim);
        ShowNoteCard(r.members.value(QStringLiteral("cFlag")).toString(), r.members.value(QStringLiteral("cVouchType")).toString(),
                     r.members.value(QStringLiteral("cVouchID")).toString());
        return 1;
    });
}

}  // namespace arap
