/*
 * Builds an empty, fixed-size alarm list and fills it from alarm text. One column table drives the
 * constructor, which takes captions, widths and keys from it, and AddData, which takes attribute
 * names and alignment from it, so both must go through it by the same index. AddData appends
 * without clearing, so a second call adds to the rows already there.
 */
#include "settlements/windows/frmCMPayResult.h"

#include "shell/Globals.h"
#include "shell/windows/ShellWindows.h"

#include <QDomDocument>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace arap {

namespace {

struct ColumnDef {
    // The key is stored as user data on the header item, where code can find a column without its
    // caption.
    const char* key;
    const char* caption;
    // Kept apart from the caption because the two can differ: the column headed "主合同收/付款" reads
    // the attribute "主合同收款".
    const char* attribute;
    int twips;
    bool right;
};

// The control mode is carried but not shown.
const ColumnDef kColumns[] = {
    {"CMChild", "子合同", "子合同", 1200, false},         {"CMParent", "主合同", "主合同", 1200, false},
    {"cCtrl", "控制方式", "控制方式", 0, false},          {"Rate", "比率", "比率", 800, true},
    {"Pay", "子合同付款", "子合同付款", 1600, true},      {"Receive", "主合同收/付款", "主合同收款", 1600, true},
    {"CurRate", "实际比率", "实际比率", 800, true},
};

// Counts 1440 twips to the inch at 96 pixels. The product comes before the integer division, which
// drops the fraction: 1600 twips give 106 pixels and 100 give 6.
int pixels(int twips) { return twips * 96 / 1440; }

}  // namespace

frmCMPayResult::frmCMPayResult(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmCMPayResult"));
    setWindowTitle(QStringLiteral("合同付款报警"));
    if (hasGlobals()) setWindowIcon(ModuleIcon(globals().sysId));
    lsvResult = new QTreeWidget(this);
    lsvResult->setObjectName(QStringLiteral("lsvResult"));
    lsvResult->setRootIsDecorated(false);
    lsvResult->header()->setStretchLastSection(false);
    QStringList captions;
    for (const ColumnDef& c : kColumns) captions << QString::fromUtf8(c.caption);
    lsvResult->setHeaderLabels(captions);
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        lsvResult->setColumnWidth(i, pixels(kColumns[i].twips));
        if (kColumns[i].twips == 0) lsvResult->header()->resizeSection(i, 0);
        lsvResult->headerItem()->setData(i, Qt::UserRole, QString::fromLatin1(kColumns[i].key));
    }
    auto* layout = new QVBoxLayout(this);
    // The list sits 100 twips from the window's edges.
    const int margin = pixels(100);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(lsvResult);
    setFixedSize(pixels(7400), pixels(3600));
}

bool frmCMPayResult::AddData(const QString& sXml)
{
    QDomDocument doc;
    // A text that does not parse leaves before a row is made, so the list stays as it was.
    if (!doc.setContent(sXml)) return false;
    const QDomNodeList alarms = doc.elementsByTagName(QStringLiteral("合同"));
    for (int i = 0; i < alarms.size(); ++i) {
        const QDomElement e = alarms.at(i).toElement();
        // Building the item on the list appends it and gives the list ownership.
        auto* row = new QTreeWidgetItem(lsvResult);
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            row->setText(c, e.attribute(QString::fromUtf8(kColumns[c].attribute)));
            if (kColumns[c].right) row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    return true;
}

}  // namespace arap
