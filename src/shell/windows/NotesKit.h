#pragma once
// What the notebook and today's notes share: a note as a tickable row.
#include "platform/suite/Reminders.h"

#include <QListWidget>

namespace arap {

namespace {

inline QListWidgetItem* noteItem(const Reminder& r, QListWidget* list)
{
    auto* item = new QListWidgetItem(r.text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(r.done ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, r.id);
    return item;
}

}  // namespace

}  // namespace arap
