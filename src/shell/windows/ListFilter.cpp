/*
 * Lets the user enter the range, partner and status of an order list and turns them into a
 * ListCondition. The constructor builds the boxes and fills them from the values kept for this
 * user and key. OK runs CheckInput, keeps the values and accepts; Condition then reads the boxes
 * again, so the dialog must still exist when it is called. The list key decides between purchase
 * and sales throughout: titles, archives and the field names of the condition.
 */
#include "shell/windows/ListFilter.h"

#include "platform/docsvc/VoucherListSaPu.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/Refer.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/UserSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// The user's values of a key: the group is named by fixed words, the user
// id and the key, which come from the login and the caller, never typed.
QString groupOf(const QString& key, const QString& userId)
{
    // The user id is written in hex, so a slash or other special character in it cannot split the
    // settings group. User ab with key 88 gives ListFilter/6162_88.
    return QStringLiteral("ListFilter/") + QString::fromLatin1(userId.toUtf8().toHex()) + QLatin1Char('_') + key.trimmed();
}

// Without globals the user id is empty, and the values are kept under a group shared by all such
// runs.
QString currentUser() { return hasGlobals() ? globals().userId : QString(); }

}  // namespace

ListFilter::ListFilter(const QString& key, const QString& sysId, bool settings, QWidget* parent)
    : QDialog(parent), m_key(key.trimmed()), m_sysId(sysId), m_settings(settings)
{
    setObjectName(QStringLiteral("ListFilter"));
    // The settings use differs only in this title; confirm and Condition do not look at the flag.
    // m_key is already set and trimmed here, which purchase() relies on.
    setWindowTitle(m_settings ? QStringLiteral("过滤设置") : (purchase() ? QStringLiteral("采购订单过滤") : QStringLiteral("销售订单过滤")));
    auto* grid = new QGridLayout;
    const auto box = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    txtCode1 = box("txtCode1");
    txtCode2 = box("txtCode2");
    txtDate1 = box("txtDate1");
    txtDate2 = box("txtDate2");
    txtPartner = box("txtPartner");
    const auto button = [this](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QStringLiteral("..."));
        return b;
    };
    cmdCode1 = button("cmdCode1");
    cmdCode2 = button("cmdCode2");
    cmdPartner = button("cmdPartner");
    cboStatus = new QComboBox(this);
    cboStatus->setObjectName(QStringLiteral("cboStatus"));
    // The order of kStatuses matters: Condition compares with entries 0 and 1, and setValues falls
    // back to index 0.
    cboStatus->addItems(kStatuses);

    grid->addWidget(new QLabel(QStringLiteral("订单号"), this), 0, 0);
    grid->addWidget(txtCode1, 0, 1);
    grid->addWidget(cmdCode1, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("到"), this), 0, 3);
    grid->addWidget(txtCode2, 0, 4);
    grid->addWidget(cmdCode2, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("订单日期"), this), 1, 0);
    grid->addWidget(txtDate1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("到"), this), 1, 3);
    grid->addWidget(txtDate2, 1, 4);
    grid->addWidget(new QLabel(purchase() ? QStringLiteral("供应商") : QStringLiteral("客户"), this), 2, 0);
    grid->addWidget(txtPartner, 2, 1);
    grid->addWidget(cmdPartner, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("状态"), this), 3, 0);
    grid->addWidget(cboStatus, 3, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, &ListFilter::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdPartner, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtPartner, purchase() ? 12 : 11); });
    connect(cmdCode1, &QToolButton::clicked, this, [this] { referOrder(txtCode1); });
    connect(cmdCode2, &QToolButton::clicked, this, [this] { referOrder(txtCode2); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // Comes last because setValues writes to the boxes and the status list, which must all exist
    // by then.
    setValues(LastValues(m_key, currentUser()));
}

void ListFilter::referOrder(QLineEdit* box)
{
    if (!HasCurrentSession()) return;
    const ReferSource source = VoucherListSaPu::OrderReference(CurrentSession(), m_key);
    // Only the first chosen row is used. When the reference gives no rows the box keeps its text,
    // and the focus returns to it either way.
    if (const auto rows = ReferStatement(source)) box->setText(rows->at(0, source.codeColumn).toString());
    box->setFocus();
}

// Exactly 88 means purchase; every other key, not just 17, is treated as sales.
bool ListFilter::purchase() const { return m_key == QStringLiteral("88"); }

ListFilter::Values ListFilter::values() const
{
    Values v;
    v.numberFrom = txtCode1->text().trimmed();
    v.numberTo = txtCode2->text().trimmed();
    v.dateFrom = txtDate1->text().trimmed();
    v.dateTo = txtDate2->text().trimmed();
    v.partner = txtPartner->text().trimmed();
    v.status = cboStatus->currentText();
    return v;
}

void ListFilter::setValues(const Values& v)
{
    txtCode1->setText(v.numberFrom);
    txtCode2->setText(v.numberTo);
    txtDate1->setText(v.dateFrom);
    txtDate2->setText(v.dateTo);
    txtPartner->setText(v.partner);
    // A status that is not in the list selects the first entry, 已审核, rather than leaving the box
    // without a choice.
    const int i = cboStatus->findText(v.status);
    cboStatus->setCurrentIndex(i < 0 ? 0 : i);
}

bool ListFilter::CheckInput()
{
    const PubSvc::Archive partner = purchase() ? PubSvc::Archive::Vendor : PubSvc::Archive::Customer;
    // The checks stop at the first refusal, so the user sees one message at a time, the partner
    // before the dates.
    return CheckArchiveBox(txtPartner, partner, (purchase() ? QStringLiteral("供应商") : QStringLiteral("客户")) + QStringLiteral("非法！"))
           && CheckDateBox(txtDate1) && CheckDateBox(txtDate2);
}

ListCondition ListFilter::Condition() const
{
    const Values v = values();
    ListCondition c;
    c.setAttribute(QStringLiteral("type"), QStringLiteral("1"));
    c.addRange(purchase() ? QStringLiteral("cPOID") : QStringLiteral("csocode"), v.numberFrom, v.numberTo);
    c.addRange(purchase() ? QStringLiteral("dPODate") : QStringLiteral("dDate"), v.dateFrom, v.dateTo);
    // A blank partner adds no condition at all, whereas the status below is handed over even when
    // its value is empty.
    if (!v.partner.isEmpty()) c.addValue(purchase() ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode"), v.partner);
    // 已审核 audited, 未审核 not audited, 全部 any.
    const QString state = v.status == kStatuses[0] ? QStringLiteral("1") : v.status == kStatuses[1] ? QStringLiteral("0") : QString();
    c.addValue(purchase() ? QStringLiteral("cState") : QStringLiteral("istatus"), state);
    return c;
}

void ListFilter::confirm()
{
    if (!CheckInput()) return;
    // The values are read only after CheckInput, which may have rewritten the boxes, so the
    // normalised texts are kept. Cancel and a refused check keep nothing.
    KeepValues(m_key, currentUser(), values());
    accept();
}

ListFilter::Values ListFilter::LastValues(const QString& key, const QString& userId)
{
    auto s = OpenUserSettings();
    s->beginGroup(groupOf(key, userId));
    Values v;
    v.numberFrom = s->value(QStringLiteral("NumberFrom")).toString();
    v.numberTo = s->value(QStringLiteral("NumberTo")).toString();
    v.dateFrom = s->value(QStringLiteral("DateFrom")).toString();
    v.dateTo = s->value(QStringLiteral("DateTo")).toString();
    v.partner = s->value(QStringLiteral("Partner")).toString();
    const QString status = s->value(QStringLiteral("Status")).toString();
    // A missing or unknown stored status leaves the default of Values, 已审核, while the other fields
    // simply come back empty.
    if (kStatuses.contains(status)) v.status = status;
    return v;
}

// The names written here must match those LastValues reads. Blank fields are written too, so they
// replace earlier entries instead of letting them return.
void ListFilter::KeepValues(const QString& key, const QString& userId, const Values& v)
{
    auto s = OpenUserSettings();
    s->beginGroup(groupOf(key, userId));
    s->setValue(QStringLiteral("NumberFrom"), v.numberFrom);
    s->setValue(QStringLiteral("NumberTo"), v.numberTo);
    s->setValue(QStringLiteral("DateFrom"), v.dateFrom);
    s->setValue(QStringLiteral("DateTo"), v.dateTo);
    s->setValue(QStringLiteral("Partner"), v.partner);
    s->setValue(QStringLiteral("Status"), v.status);
}

}  // namespace arap
