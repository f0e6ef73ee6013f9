/*
 * Shows a customer's credit figures in six read-only boxes. The constructor builds the boxes and
 * the closing button; Start then reads the figures through the session, so cCusCode must be set
 * before it is called.
 */
#include "documents/windows/frmKh.h"

#include "platform/docsvc/PartnerCredit.h"
#include "platform/session/Session.h"
#include "platform/text/AmountText.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace arap {

namespace {

// The parent owns the box and deletes it, so the pointers kept in the dialog must not be deleted
// separately.
QLineEdit* box(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

QString dateText_(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

}  // namespace

frmKh::frmKh(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmKh"));
    auto* grid = new QGridLayout(this);
    const struct {
        const char* label;
        QLineEdit* frmKh::*box;
        const char* name;
    } rows[] = {{"信用额度", &frmKh::txtCreLine, "txtCreLine"},   {"欠款金额", &frmKh::txtQkAmount, "txtQkAmount"},
                {"最后交易日期", &frmKh::txtJyDate, "txtJyDate"}, {"交易金额", &frmKh::txtJyAmount, "txtJyAmount"},
                {"最后付款日期", &frmKh::txtPayDate, "txtPayDate"}, {"付款金额", &frmKh::txtPayAmount, "txtPayAmount"}};
    int i = 0;
    // Two label and box pairs share a grid row. For i = 3 that gives row 1, with the label in
    // column 2 and the box in column 3. Six entries fill rows 0 to 2, which leaves row 3 for the
    // button.
    for (const auto& r : rows) {
        this->*r.box = box(this, r.name);
        grid->addWidget(new QLabel(QString::fromUtf8(r.label), this), i / 2, (i % 2) * 2);
        grid->addWidget(this->*r.box, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    cmdSure = new QPushButton(this);
    cmdSure->setObjectName(QStringLiteral("cmdSure"));
    cmdSure->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    grid->addWidget(cmdSure, 3, 3, Qt::AlignRight);
    connect(cmdSure, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(412, 128);
}

void frmKh::Start(const Session& s)
{
    // The credit line as the number it is (10000, 10000.5), not as an amount.
    txtCreLine->setText(FormatNum(GetCreLine(s, cCusCode), 4, false));
    txtQkAmount->setText(GetCusBalance(s, cCusCode).toGroupedString(2));
    // A customer without sales or receipts shows nothing there.
    const QDate sale = GetLastSaleDate(s, cCusCode);
    // Amounts are read only when there is a valid date; otherwise both boxes keep their initial
    // empty text.
    if (sale.isValid()) {
        txtJyDate->setText(dateText_(sale));
        txtJyAmount->setText(GetSaleAmount(s, cCusCode).toGroupedString(2));
    }
    const QDate pay = GetLastPayDate(s, cCusCode);
    if (pay.isValid()) {
        txtPayDate->setText(dateText_(pay));
        txtPayAmount->setText(GetLastPayAmount(s, cCusCode).toGroupedString(2));
    }
}

}  // namespace arap
