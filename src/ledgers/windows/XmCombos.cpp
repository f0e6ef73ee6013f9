/*
 * Offers two combos that bound a range of one class's items and turns the chosen bounds into item
 * codes. Both loading paths go through one fill, which differs only in whether the old bounds are
 * restored. The class must be set before loading, since setting it does not refill the lists.
 */
#include "ledgers/windows/XmCombos.h"

#include "ledgers/LedgerLists.h"
#include "platform/text/ByteText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace arap {

XmCombos::XmCombos(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("XmCombos"));
    From = new QComboBox(this);
    From->setObjectName(QStringLiteral("XmFrom"));
    To = new QComboBox(this);
    To->setObjectName(QStringLiteral("XmTo"));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("项目范围"), this), 0, 0);
    g->addWidget(From, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("━━━"), this), 0, 2);
    g->addWidget(To, 0, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
}

void XmCombos::load(const Session& s) { fill(s, false); }

void XmCombos::refresh(const Session& s) { fill(s, true); }

void XmCombos::fill(const Session& s, bool keep)
{
    // The codes must be taken before the lists are cleared, as clearing loses the current texts.
    const QString from = keep ? GetItemCode(From->currentText()) : QString();
    const QString to = keep ? GetItemCode(To->currentText()) : QString();
    From->clear();
    To->clear();
    From->addItem(QString());
    To->addItem(QString());
    for (const ListEntry& e : ReadClassItems(s, m_class)) {
        From->addItem(e.text(2));
        To->addItem(e.text(2));
    }
    // Row 0 is the blank, open bound; a code that no longer matches a row falls back to it.
    auto reselect = [](QComboBox* c, const QString& code) {
        c->setCurrentIndex(0);
        if (code.isEmpty()) return;
        for (int i = 1; i < c->count(); ++i)
            if (GetItemCode(c->itemText(i)) == code) c->setCurrentIndex(i);
    };
    reselect(From, from);
    reselect(To, to);
}

QStringList XmCombos::chosenCodes(const Session& s) const
{
    QStringList out;
    // The items are read again with the two bounds, so the answer reflects the data at the time of
    // the call rather than the rows in the lists.
    for (const ListEntry& e : ReadClassItems(s, m_class, GetItemCode(From->currentText()), GetItemCode(To->currentText())))
        out << e.code;
    return out;
}

}  // namespace arap
