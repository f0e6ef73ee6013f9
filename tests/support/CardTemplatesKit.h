#pragma once
// A second display template for a card number, and choosing a template in
// a card's template box as the operator does.
#include "platform/suite/CardTemplates.h"

#include <QApplication>
#include <QComboBox>
#include <QWidget>
#include <gtest/gtest.h>

namespace arap::test {

// A copy of the card number's default display template under its own name
// and title; its id.
inline int addDisplayTemplate(Db& db, const QString& cardNum, const QString& name, const QString& title)
{
    CardTemplates t(db, QStringLiteral("demo"), true);
    const int id = t.copyTemplate(t.defaultTemplate(cardNum), name);
    CardTemplateInfo info = t.info(id).value();
    info.title = title;
    t.save(info, t.items(id));
    return id;
}

// Picks the template in the window's display template box; false when the
// box does not offer it.
inline bool chooseDisplayTemplate(QWidget& window, int vtId)
{
    auto* box = window.findChild<QComboBox*>(QStringLiteral("cboShowTemplate"));
    if (!box) return false;
    const int i = box->findData(vtId);
    if (i < 0) return false;
    box->setCurrentIndex(i);
    emit box->activated(i);
    QApplication::processEvents();
    return true;
}

}  // namespace arap::test
