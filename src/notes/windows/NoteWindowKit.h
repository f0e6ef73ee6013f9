#pragma once
// What the note operation windows share: reading their boxes.
#include "notes/NoteOperations.h"
#include "platform/db/Money.h"
#include "shell/DateText.h"

#include <QDate>
#include <QLineEdit>
#include <QString>

namespace arap {

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");

inline QString boxText(const QLineEdit* e) { return e->text().trimmed(); }

inline QDate normalizedDate(const QString& text)
{
    return QDate::fromString(CheckDateText(text.trimmed(), false), QStringLiteral("yyyy/MM/dd"));
}

inline Money amountOf(const QLineEdit* e) { return NoteAmountText(e->text()).value_or(Money()); }

}  // namespace

}  // namespace arap
