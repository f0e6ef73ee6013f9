// The calendar reference: where it starts and what it answers.
#include "platform/ui/DateRef.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QApplication>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// The text goes in before the dialog is shown or answered, and only the calendar's selected day is
// compared.
TEST(DateRefTest, StartsOnTheTypedDateOrToday)
{
    struct Case {
        const char* typed;
        QDate start;
    };
    // Dashes, slashes and dots all parse, with or without leading zeros. An empty text, a text
    // that is no date, and a day that does not exist all fall back to today: 2026.2.30 is not
    // rolled over into March.
    const Case cases[] = {
        {"2026-03-05", QDate(2026, 3, 5)}, {"2026/3/5", QDate(2026, 3, 5)}, {"2026.12.31", QDate(2026, 12, 31)},
        {"", QDate::currentDate()},        {"2026.2.30", QDate::currentDate()}, {"abc", QDate::currentDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DateRef d;
        d.setInitialText(QString::fromUtf8(c.typed));
        EXPECT_EQ(d.calendar()->selectedDate(), c.start);
    }
}

TEST(DateRefTest, AnswersTheChosenDayWithTheSeparatorOrNothingWhenCancelled)
{
    struct Case {
        const char* separator;  // nullptr: the default
        bool take;
        const char* answer;
    };
    const Case cases[] = {{nullptr, true, "2026-03-07"}, {"/", true, "2026/03/07"}, {nullptr, false, ""}};
    for (const Case& c : cases) {
        DateRef d;
        if (c.separator) d.setSeparator(QString::fromUtf8(c.separator));
        d.setInitialText(QStringLiteral("2026-03-05"));
        // The chosen day differs from the initial text, so an answer of the 7th can only come from
        // the calendar.
        d.calendar()->setSelectedDate(QDate(2026, 3, 7));
        if (c.take) d.accept();
        else d.reject();
        EXPECT_EQ(d.dateText(), QString::fromUtf8(c.answer));
        EXPECT_EQ(d.result(), c.take ? QDialog::Accepted : QDialog::Rejected);
    }
    // Escape cancels an answer taken before.
    DateRef d;
    // With no text set the answer is a day all the same, so the emptiness checked after Escape is
    // the key's doing.
    d.accept();
    ASSERT_FALSE(d.dateText().isEmpty());
    d.show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d, &esc);
    EXPECT_TRUE(d.dateText().isEmpty());
}

}  // namespace
