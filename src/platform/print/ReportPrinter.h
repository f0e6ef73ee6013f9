#pragma once
// The report printer (RTPrn1 on a window): prints a grid under a title
// template and above a tail template, both filled from a one-row table of
// the temporary database. Set the properties, then print, preview, print to
// a file or open the page setup.
//
// Answers: 0 done; 67 no output data; -1 no printer; 1002 cancelled;
// -2 a template that cannot be read. The page setup answers the paper code
// + 65536 x the orientation (1 landscape).
#include "platform/print/PrintTable.h"
#include "platform/print/ReportDocument.h"

#include <QHash>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace arap::print {

class ReportPrinter : public QObject {
    Q_OBJECT
public:
    explicit ReportPrinter(QObject* parent = nullptr);
    ~ReportPrinter() override;

    // Starts a print job for the side and template number: every property
    // returns to its default; page settings, margins and the output's
    // column formats (defined before the job) stay.
    void InitPrnEnv(const QString& sysId, const QString& tableNum);

    QString strrtpTempBase;           // SQLite file of the title table
    QString strrtpTitleTempletFile;   // title template file ("" none)
    QString strrtpTailTempletFile;    // tail template file ("" none)
    QString strrtpTitleTempTable;     // table the title prints from
    QString strrtpTailTempTable;      // table the tail prints from
    PrintTable objrtpBodyGrid;
    std::optional<PrintTable> objrtpHeader;  // column header rows; none: the body's fixed rows
    int lngrtpType = 1;               // 1 columns, 5 rows
    int lngrtpBorderType = 1;         // 0 no lines
    int lngrtpPaperSize = 9;          // paper code, 256 user size
    QSize paperUserSize;              // tenths of a mm, for code 256
    int lngrtpPaperOrient = 0;        // 1 landscape
    bool brtpDelRowHeightIs0 = false; // leave out rows of height 0
    int lngrtpBodyRepeatBegin = -1;   // columns repeated on every page
    int lngrtpBodyRepeatEnd = -1;
    bool brtpUseSetupDialog = true;
    // Each row prints on one line, names cut with "…" (a ledger's page); a
    // setting of the window, kept from job to job.
    bool oneLineRows = false;

    QString sysId() const { return m_sysId; }
    QString tableNum() const { return m_tableNum; }
    // The printer the job goes to; empty when none is installed.
    QString printerName() const;
    QPrinter& printer() { return *m_printer; }

    int rtpPrinting();
    int rtpPrintPreview();
    // Asks for a file and writes the visible columns (CSV, or PDF by the
    // file's ending).
    int rtpPrintToFile(int mode, const QString& text, int kind, int columns);
    // The page setup; with readBack only the current settings are reported.
    int rtpPageSetup(int& customWidth, int& customHeight, QString& printerName, bool readBack = false);
    void rtpSetParent(QWidget* parent) { m_parent = parent; }
    QWidget* parentWindow() const { return m_parent; }
    // Margins in tenths of a millimetre.
    void rtpGetMargins(int& left, int& top, int& right, int& bottom) const;
    void rtpSetMargins(int left, int top, int right, int bottom);
    // The output format of a visible column (-1: all of them, forgetting
    // those set before); 0 when taken. A file output heads a column with
    // its title when it has one and writes a column of kind 7 as plain
    // figures.
    int rtpSetColFormat(int visibleCol, const QString& text, int kind, int size);
    // Ends the column formats of a job.
    void clearColFormats();
    // The title given to a visible column's output format.
    QString colFormatTitle(int visibleCol) const { return m_colFormats.value(visibleCol).text; }

    // The report as it prints now; nothing when a template cannot be read.
    std::optional<ReportDocument> document() const;
    QByteArray csv() const;

private:
    QPageLayout pageLayout() const;
    QHash<QString, QString> tableRow(const QString& table) const;

    QString m_sysId;
    QString m_tableNum;
    QMarginsF m_margins{18, 20, 18, 18};  // mm
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QWidget> m_parent;
    struct ColFormat {
        QString text;
        int kind = 0;
        int size = 0;
    };
    QHash<int, ColFormat> m_colFormats;
};

}  // namespace arap::print
