/*
 * Fills a read-only grid with the twelve accounting periods and their first and last days, and
 * adds one button that closes the dialog. All the work is done in the constructor, so the dates
 * are those of the ledger's calendar when the dialog was made. The column widths settled for the
 * grid also decide the width of the dialog.
 */
#include "shell/windows/frmKJYL.h"

#include "platform/gl/ZzPub.h"
#include "shell/Globals.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arap {

frmKJYL::frmKJYL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKJYL"));
    setWindowTitle(QStringLiteral("会计日历"));
    if (hasGlobals()) setWindowIcon(ModuleIcon(globals().sysId));

    MsGrid1 = new QTableWidget(12, 3, this);
    MsGrid1->setObjectName(QStringLiteral("MsGrid1"));
    MsGrid1->setHorizontalHeaderLabels({QStringLiteral("期间"), QStringLiteral("开始日期"), QStringLiteral("结束日期")});
    MsGrid1->verticalHeader()->hide();
    MsGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MsGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    SetGridStyle(MsGrid1);
    // 500, 1080 and 1080 twips at least; the heading row 400 twips high.
    const int widths[] = {500, 1080, 1080};
    MsGrid1->horizontalHeader()->setMinimumHeight(400 / 15);

    // Without a session or its ledger object the twelve rows still appear, with both date columns
    // empty.
    const ZzPub* gl = hasGlobals() ? globals().gZzPub.get() : nullptr;
    for (int p = 1; p <= 12; ++p) {
        QString first;
        QString last;
        if (gl) {
            // AccDate takes the period counted from 0, then 0 for the first day or 1 for the last,
            // so period 12 is asked for as 11.
            first = gl->AccountYMD().AccDate(p - 1, 0).toString(QStringLiteral("yyyy.MM.dd"));
            last = gl->AccountYMD().AccDate(p - 1, 1).toString(QStringLiteral("yyyy.MM.dd"));
        }
        const QString texts[] = {QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0')), first, last};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setTextAlignment(Qt::AlignCenter);
            MsGrid1->setItem(p - 1, c, item);
        }
    }
    MsGrid1->resizeColumnsToContents();
    for (int c = 0; c < 3; ++c) {
        MsGrid1->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignCenter);
        // The fitted width gets 16 pixels of room but no less than the twips minimum: 500 / 15
        // gives 33 pixels, 1080 / 15 gives 72.
        MsGrid1->setColumnWidth(c, qMax(MsGrid1->columnWidth(c) + 16, widths[c] / 15));
    }
    MsGrid1->setCurrentCell(0, 1);

    Command1 = new QPushButton(QStringLiteral("退出"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(MsGrid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    lay->addLayout(buttons);
    int width = 40;
    for (int c = 0; c < 3; ++c) width += MsGrid1->columnWidth(c);
    resize(width, 420);
}

}  // namespace arap
