#pragma once
// The grid print control: prints, previews and exports a data document
// with a format document, and lets the user change the format (page
// setup, format window). A changed format is handed back through
// formatChanged in two parts, which the window stores joined.
#include "platform/print/ReportDocument.h"

#include <QDomDocument>
#include <QObject>
#include <QPointer>
#include <memory>

class QPrinter;
class QWidget;

namespace arap::print {

// The save dialog of output: the formats printing writes (PDF, CSV), opened
// in the user's documents folder. The chosen path, with the format's ending
// when the user typed none; empty when cancelled.
QString AskOutputFile(QWidget* owner);
// True when the path names a CSV file, else it is written as PDF.
bool IsCsvPath(const QString& path);

class PrintControl : public QObject {
    Q_OBJECT
public:
    explicit PrintControl(QObject* parent = nullptr);
    ~PrintControl() override;

    // The data and format documents, as texts (or file paths when the flag
    // says so). False when either does not read as XML.
    bool SetDataStyleXML(const QString& data, bool dataIsFile, const QString& format, bool formatIsFile,
                         const QString& style);
    // Prints after the print dialog.
    void DoPrint();
    // The window the control's windows belong to.
    void SetOwner(QWidget* owner);
    void PrintPreview();
    // Asks for a file and writes the report as PDF or CSV by its ending;
    // answer 0 when written, 1002 when cancelled, -1 when it failed.
    void ExportToFile(int& answer, const QString& kind = QString(), const QString& size = QString(),
                      const QString& unused1 = QString(), const QString& unused2 = QString());
    // The page setup dialog; an accepted change goes into the format.
    void PageSetup();
    // The format window; an accepted change goes into the format.
    void FormatSetup();

    ReportDocument document() const;
    int pageCount() const { return document().pageCount(); }
    bool exportPdf(const QString& path) const;
    bool exportCsv(const QString& path) const;
    // The whole format document and its stored form (the root's content).
    QString formatText() const { return m_format.toString(-1); }
    QString formatContent() const;
    const QDomDocument& formatDocument() const { return m_format; }
    QPrinter& printer() { return *m_printer; }

signals:
    void formatChanged(const QString& part1, const QString& part2);

private:
    void setFormat(const QDomDocument& format);
    void applyLayoutToPrinter();
    bool writeFile(const QString& path) const;

    QDomDocument m_data;
    QDomDocument m_format;
    QPointer<QWidget> m_owner;
    std::unique_ptr<QPrinter> m_printer;
};

}  // namespace arap::print
