/*
 * Reports the outcome of a batch audit as counts and, on request, as a grid with totals. Result
 * XML enters through getVchList or getCloseList, is parsed by rowsOf and kept in m_lists, from
 * which both the count text and FillDetail are made. The free functions at the end carry the batch
 * itself: ConfirmBatchAudit asks, ShowBatchReport keeps a report on screen during the run, and
 * RunBatchAudit does the write.
 */
#include "settlements/windows/frmReport.h"

#include "platform/db/RowsetXml.h"
#include "platform/session/Side.h"
#include "platform/text/AmountText.h"
#include "platform/db/Db.h"
#include "platform/docsvc/WriteRunner.h"
#include "shell/windows/RateText.h"
#include "shell/CurrentSession.h"
#include "shell/GridSheet.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"

#include <QApplication>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr int kReportKind = 4;

// A head "X" with 3 rows gives "X:[3]张".
QString countLine(const QString& head, qsizetype n) { return head + QStringLiteral(":[%1]张").arg(n); }

}  // namespace

frmReport::frmReport(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("审核报告"));
    sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    lblMsg = new QLabel(QStringLiteral("正在审核单据,请稍侯..."), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    cmdOK = new QPushButton(QStringLiteral("确认"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdDetail = new QPushButton(QStringLiteral(">>"), this);
    cmdDetail->setObjectName(QStringLiteral("cmdDetail"));
    // Stays hidden until the caller has results and shows it.
    cmdDetail->setVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDetail);
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMsg, 1);
    layout->addLayout(buttons);
    setMinimumWidth(320);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdDetail, &QPushButton::clicked, this, [this] { cmdDetail_Click(); });
}

frmReport::~frmReport() = default;

// Empty or unparsable XML gives an empty list and so a count of 0. An attribute missing from a row
// becomes an empty string; the partner's name is read from a different attribute on each side.
QList<frmReport::Row> frmReport::rowsOf(const QString& xml) const
{
    QList<Row> out;
    QDomDocument doc;
    if (xml.isEmpty() || !doc.setContent(xml)) return out;
    const QString partner = sideOf(sysId) == Side::AP ? QStringLiteral("cVenName") : QStringLiteral("cCusName");
    for (const QDomElement& e : RowsetRows(doc)) {
        const auto a = [&e](const QString& name) { return e.attribute(name); };
        out << Row{a(QStringLiteral("cTypeName")), a(QStringLiteral("cVouchID")), a(QStringLiteral("cDwCode")), a(partner),
                   a(QStringLiteral("cexch_name")), a(QStringLiteral("iExchRate")), a(QStringLiteral("iAmount_f")),
                   a(QStringLiteral("iAmount"))};
    }
    return out;
}

void frmReport::getVchList(const QString& sXmlBill, const QString& sXmlVouch, const QString& sXmlOMBill)
{
    m_lists[0] = rowsOf(sXmlBill);
    // The slots do not follow the parameter order: 0 is bill, 1 is omBill and 2 is vouch, which is
    // also the row order in the grid.
    m_lists[1] = rowsOf(sXmlOMBill);
    m_lists[2] = rowsOf(sXmlVouch);
    m_lists[3].clear();
    // Depends on the XML being present, not on its rows, so a result without rows still gets its
    // line with a count of 0.
    m_omShown = !sXmlOMBill.isEmpty();
    for (QString& f : m_failures) f.clear();
    showCounts();
}

// Call it after getVchList, which clears the failures. The slots here run bill, vouch, omBill and
// so differ from m_lists; showCounts pairs list 1 with failure 2 and list 2 with failure 1.
void frmReport::addFailures(const QString& bill, const QString& vouch, const QString& omBill)
{
    m_failures[0] = bill;
    m_failures[1] = vouch;
    m_failures[2] = omBill;
    showCounts();
}

void frmReport::showCounts()
{
    const bool ap = sideOf(sysId) == Side::AP;
    QStringList lines;
    // A failed batch says why under its count, rather than a bare 0.
    const auto add = [&lines](const QString& line, const QString& failure) {
        lines << line;
        if (!failure.isEmpty()) lines << QStringLiteral("审核未成功,原因为[") + failure + u']';
    };
    add(countLine(QStringLiteral("本次审核成功") + (ap ? QStringLiteral("采购") : QStringLiteral("销售")) + QStringLiteral("发票"),
                  m_lists[0].size()),
        m_failures[0]);
    if (m_omShown || !m_failures[2].isEmpty())
        add(countLine(QStringLiteral("本次审核成功委外发票"), m_lists[1].size()), m_failures[2]);
    add(countLine(ap ? QStringLiteral("本次审核成功应付单") : QStringLiteral("本次审核成功应收单"), m_lists[2].size()),
        m_failures[1]);
    lblMsg->setText(lines.join(QStringLiteral("\r\n")));
}

// Clears the other lists too, because FillDetail walks through all of them and would otherwise mix
// in rows from an earlier result.
void frmReport::getCloseList(const QString& sXml)
{
    for (QList<Row>& l : m_lists) l.clear();
    m_lists[3] = rowsOf(sXml);
    lblMsg->setText(countLine(QStringLiteral("本次审核成功结算单"), m_lists[3].size()));
}

// Builds a new detail window from the stored rows; assigning it destroys the previous one. The
// totals restart at zero, so repeated clicks do not add up.
void frmReport::FillDetail()
{
    m_detail = std::make_unique<frmNoImport>(this);
    m_detail->iType = kReportKind;
    GridSheet& grid = m_detail->ZORVGrid1();
    m_sumF = Money();
    m_sum = Money();
    QHash<QString, int> places;
    for (const QList<Row>& list : m_lists) {
        for (const Row& r : list) {
            // An amount that cannot be read counts as zero, and the row is still listed.
            const Money f = readAmount(r.amountF).value_or(Money());
            const Money n = readAmount(r.amount).value_or(Money());
            const double rate = readNumber(r.rate).value_or(0.0);
            // The decimals are looked up once per currency and reused for further rows with the
            // same one.
            if (!places.contains(r.exchName)) places.insert(r.exchName, ExchRateDecimals(r.exchName));
            grid.addItem(QStringList{QString::number(grid.rows()), r.typeName, r.vouchId, r.dwCode, r.dwName, r.exchName,
                                     ExchRateText(rate, places.value(r.exchName)), f.toGroupedString(2), n.toGroupedString(2)}
                             .join(u'\t'));
            m_sumF += f;
            m_sum += n;
        }
    }
    // Seven tabs after the caption in column 0 put the two totals in columns 7 and 8, under the
    // amounts.
    grid.addItem(QStringLiteral("合计") + QString(7, u'\t') + m_sumF.toGroupedString(2) + u'\t' + m_sum.toGroupedString(2));
}

void frmReport::cmdDetail_Click()
{
    FillDetail();
    m_detail->Show();
}

void ShowBatchReport(QWidget* filter, frmReport*& current, const std::function<void(frmReport&)>& run)
{
    filter->hide();
    frmReport report(filter->parentWidget());
    report.setWindowTitle(QStringLiteral("单据批审"));
    report.lblMsg->setText(QStringLiteral("正在成批审核单据,请稍侯..."));
    report.show();
    // Lets the report paint its waiting text before run blocks the event loop.
    QApplication::processEvents();
    // Points at a local of this function, so it is valid only during the run and the modal display
    // and is reset before the filter returns.
    current = &report;
    run(report);
    // The report was shown without blocking; it is hidden so that it can be shown again modally
    // and wait for the user.
    report.hide();
    ShowModal(&report);
    current = nullptr;
    filter->show();
}

QString BatchAuditQuestion(int documents)
{
    return QStringLiteral("本次将审核符合条件的单据[%1]张，是否继续？").arg(documents);
}

bool ConfirmBatchAudit(const std::function<int(const Session&)>& count)
{
    int documents = 0;
    try {
        documents = count(CurrentSession());
    } catch (const std::exception&) {
        return true;  // the batch itself says what went wrong
    }
    // With nothing to audit there is no question; the batch runs and its answer supplies the
    // message.
    if (documents <= 0) return true;
    return SysMsgBox(BatchAuditQuestion(documents), mb::YesNo | mb::Question) == mb::IdYes;
}

// Runs the batch as one guarded write. The answer is declared outside, so it reaches the caller
// after a refusal too, and stays default-constructed if the batch throws.
BatchAnswer RunBatchAudit(const std::function<BatchAnswer(const Session&)>& batch)
{
    BatchAnswer answer;
    Guarded(QStringLiteral("单据批审"), [&] {
        // One write: the batch keeps a savepoint per document inside it.
        const Session s = CurrentSession();
        runWrite(s, [&] {
            answer = batch(s);
            return answer.ok ? DocAnswer::done() : DocAnswer::refused(answer.error);
        });
    });
    return answer;
}

}  // namespace arap
