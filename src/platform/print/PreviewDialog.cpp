/*
 * Wraps Qt's print preview widget in a dialog with a tool bar. No page is drawn or kept here: the
 * widget asks for its pages, and the paint callback given at construction draws them. The tool bar
 * starts with zoom, fit and close, and the owner adds further buttons through addButton, each of
 * which runs its callback and then has the pages painted again.
 */
#include "platform/print/PreviewDialog.h"

#include "platform/modal/ScreenRoom.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap::print {

PreviewDialog::PreviewDialog(QPrinter& printer, Paint paint, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    // A page's height where the screen has it; never taller than the screen.
    ResizeWithinScreen(*this, QSize(900, 1000));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("Toolbar1"));
    layout->addWidget(m_bar);
    // The widget uses the printer without owning it, so the printer must outlive this dialog.
    m_preview = new QPrintPreviewWidget(&printer, this);
    m_preview->setObjectName(QStringLiteral("PreviewWidget"));
    layout->addWidget(m_preview, 1);
    // The callback is captured by copy, because requests keep coming after the constructor has
    // returned.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [paint](QPrinter* p) {
        if (p) paint(*p);
    });

    QAction* zoomIn = m_bar->addAction(QStringLiteral("放大"));
    zoomIn->setObjectName(QStringLiteral("ZoomIn"));
    connect(zoomIn, &QAction::triggered, m_preview, [this] { m_preview->zoomIn(); });
    QAction* zoomOut = m_bar->addAction(QStringLiteral("缩小"));
    zoomOut->setObjectName(QStringLiteral("ZoomOut"));
    connect(zoomOut, &QAction::triggered, m_preview, [this] { m_preview->zoomOut(); });
    QAction* fit = m_bar->addAction(QStringLiteral("整页"));
    fit->setObjectName(QStringLiteral("FitPage"));
    connect(fit, &QAction::triggered, m_preview, &QPrintPreviewWidget::fitInView);
    m_bar->addSeparator();
    m_close = m_bar->addAction(QStringLiteral("关闭"));
    m_close->setObjectName(QStringLiteral("Quit"));
    connect(m_close, &QAction::triggered, this, &QDialog::accept);
    m_preview->fitToWidth();
}

QAction* PreviewDialog::addButton(const QString& objectName, const QString& text, std::function<void()> run)
{
    auto* action = new QAction(text, m_bar);
    action->setObjectName(objectName);
    // Inserting before m_close keeps added buttons in the order of the calls, with 关闭 last.
    m_bar->insertAction(m_close, action);
    connect(action, &QAction::triggered, this, [this, run] {
        run();
        // Runs after the callback returns, so a format changed in a modal window is already in
        // place when the pages are repainted.
        refresh();
    });
    return action;
}

void PreviewDialog::refresh() { m_preview->updatePreview(); }

}  // namespace arap::print
