#pragma once
// The print preview window of the print components: the pages of a
// report with a tool bar to print, set up the page, change the format,
// export and close. The owner paints the pages and answers the buttons.
#include <QDialog>
#include <functional>

class QPrinter;
class QPrintPreviewWidget;
class QToolBar;

namespace arap::print {

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    using Paint = std::function<void(QPrinter&)>;
    PreviewDialog(QPrinter& printer, Paint paint, QWidget* parent = nullptr);

    QPrintPreviewWidget* previewWidget() const { return m_preview; }
    // A tool-bar button before "关闭"; its action runs the callback and
    // refreshes the pages.
    QAction* addButton(const QString& objectName, const QString& text, std::function<void()> run);
    void refresh();

private:
    QPrintPreviewWidget* m_preview;
    QToolBar* m_bar;
    QAction* m_close;
};

}  // namespace arap::print
