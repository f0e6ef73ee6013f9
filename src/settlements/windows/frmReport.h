#pragma once
// "审核报告": how many documents a batch audit by condition audited, per
// kind, and on ">>" the audited documents with partner, currency and
// amounts in the report list (kind 4) with a totals line. The filter shows
// it modeless while its batch runs, then fills it and shows it modally.
#include "platform/db/Money.h"
#include "platform/docsvc/batch/BatchSign.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace arap {

class frmNoImport;

class frmReport : public QDialog {
    Q_OBJECT
public:
    explicit frmReport(QWidget* parent = nullptr);
    ~frmReport() override;

    // The side whose words the report uses ("AR"/"AP"; the session's by default).
    QString sysId;

    // The invoice, document and outsourcing-invoice results (rowsets, or
    // texts that are none when a batch failed or did not run).
    void getVchList(const QString& sXmlBill, const QString& sXmlVouch, const QString& sXmlOMBill);
    // The reasons of batches that failed (empty for one that ran), each
    // shown under its count line: invoices, documents, outsourcing invoices.
    void addFailures(const QString& bill, const QString& vouch, const QString& omBill);
    // The result of a receipt and payment batch.
    void getCloseList(const QString& sXml);

    // ">>": a new report list of the kept rows, shown modally.
    void cmdDetail_Click();
    // Fills a new report list (kind 4) with the kept rows and the totals
    // line, without showing it.
    void FillDetail();
    // The report list ">>" fills (the last one), for the caller's own use.
    frmNoImport* detailList() const { return m_detail.get(); }
    Money sumF() const { return m_sumF; }
    Money sum() const { return m_sum; }

    QLabel* lblMsg = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdDetail = nullptr;

private:
    struct Row {
        QString typeName, vouchId, dwCode, dwName, exchName, rate, amountF, amount;
    };
    QList<Row> rowsOf(const QString& xml) const;
    void showCounts();

    // Invoices, outsourcing invoices, documents, receipts and payments.
    QList<Row> m_lists[4];
    bool m_omShown = false;
    QString m_failures[3];
    Money m_sumF;
    Money m_sum;
    std::unique_ptr<frmNoImport> m_detail;
};

// A filter's batch audit by condition: hides the filter, shows the report
// "单据批审" with its wait text while `run` audits and fills it (current
// points at it meanwhile), then shows it modally and the filter again.
void ShowBatchReport(QWidget* filter, frmReport*& current, const std::function<void(frmReport&)>& run);
// The question a filter asks before its batch audit.
QString BatchAuditQuestion(int documents);
// Counts the documents a filter's batch audit would take up and asks
// first; true to go on. Nothing to audit, or a count that failed, goes on
// without asking: the report then says so.
bool ConfirmBatchAudit(const std::function<int(const Session&)>& count);
// One batch of the login's session in a transaction of its own, committed
// when it ran and rolled back otherwise; an error thrown is shown and
// answers a failed batch.
BatchAnswer RunBatchAudit(const std::function<BatchAnswer(const Session&)>& batch);

}  // namespace arap
