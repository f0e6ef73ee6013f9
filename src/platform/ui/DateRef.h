#pragma once
// The calendar reference of a date box: a month calendar that starts on the
// date typed in the box (today when the text is no date) and answers the
// chosen day as "yyyy", separator, "MM", separator, "dd". Enter or a double
// click takes the day, Escape cancels. The caller shows it modally and
// reads the answer.
#include <QDialog>
#include <QString>

class QCalendarWidget;
class QPushButton;

namespace arap {

class DateRef : public QDialog {
    Q_OBJECT
public:
    explicit DateRef(QWidget* parent = nullptr);

    // The separator of the answer ("-" unless set).
    void setSeparator(const QString& separator) { m_separator = separator; }
    // The day the calendar starts on, as typed.
    void setInitialText(const QString& text);
    // Places the dialog just below the widget (or above it when there is
    // no room below on its screen).
    void placeAt(const QWidget* widget);

    // The chosen day once accepted; empty while open and after a cancel.
    QString dateText() const { return m_answer; }
    QCalendarWidget* calendar() const { return m_calendar; }

    void accept() override;
    void reject() override;

private:
    QCalendarWidget* m_calendar = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_separator = QStringLiteral("-");
    QString m_answer;
};

}  // namespace arap
