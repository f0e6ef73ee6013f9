/*
 * Runs a calendar dialog whose result is kept as text. A caller sets the separator and the
 * starting date, may place the dialog by a widget, shows it, then reads the answer. The calendar's
 * activation and the OK button both end in accept, which writes the answer; reject empties it.
 */
#include "platform/text/DateText.h"
#include "platform/ui/DateRef.h"

#include "platform/db/SqlValue.h"
#include "platform/text/DateText.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace arap {

DateRef::DateRef(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DateRef"));
    setWindowTitle(QStringLiteral("日历参照"));
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setGridVisible(true);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setSelectedDate(QDate::currentDate());
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addLayout(buttons);

    connect(m_calendar, &QCalendarWidget::activated, this, &DateRef::accept);
    connect(m_ok, &QPushButton::clicked, this, &DateRef::accept);
    connect(m_cancel, &QPushButton::clicked, this, &DateRef::reject);
}

void DateRef::setInitialText(const QString& text)
{
    const QDate d = readDate(text, {.firstYear = 0, .time = false});
    m_calendar->setSelectedDate(d.isValid() ? d : QDate::currentDate());
}

void DateRef::placeAt(const QWidget* widget)
{
    if (!widget) return;
    // The size has to be settled first, because the checks below use height and width.
    adjustSize();
    QPoint at = widget->mapToGlobal(QPoint(0, widget->height()));
    if (const QScreen* screen = widget->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + height() > area.bottom()) at.setY(widget->mapToGlobal(QPoint(0, 0)).y() - height());
        // For a dialog wider than the screen the upper bound would fall below the left edge; qMax
        // keeps the dialog at the left.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - width())));
    }
    move(at);
}

void DateRef::accept()
{
    const QDate d = m_calendar->selectedDate();
    // The parts are joined by hand so the separator is never read as a format code: 5 March 2024
    // gives "2024-03-05" with "-".
    m_answer = d.toString(QStringLiteral("yyyy")) + m_separator + d.toString(QStringLiteral("MM")) + m_separator
               + d.toString(QStringLiteral("dd"));
    QDialog::accept();
}

void DateRef::reject()
{
    // A dialog used again after an earlier OK must not hand out that older day.
    m_answer.clear();
    QDialog::reject();
}

}  // namespace arap
