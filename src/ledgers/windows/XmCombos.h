#pragma once
// The item range of the ledger conditions: the items of one item class
// between two codes, each bound chosen from the class's items (an empty
// bound is open). It answers the chosen items' codes as a structured
// selection; no text of it reaches a statement.
#include "platform/session/Session.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;

namespace arap {

class XmCombos : public QWidget {
    Q_OBJECT
public:
    explicit XmCombos(QWidget* parent = nullptr);

    // The class whose items are offered ("" none).
    void setItemClass(const QString& itemClass) { m_class = itemClass.trimmed(); }
    QString itemClass() const { return m_class; }
    // Reads the class's items into both bounds; the bounds start open.
    void load(const Session& s);
    // Reads them again, keeping the bounds that still name an item.
    void refresh(const Session& s);
    // The codes of the class's items within the bounds, in code order;
    // none without a class or an item table. Errors pass to the caller.
    QStringList chosenCodes(const Session& s) const;

    QComboBox* From = nullptr;
    QComboBox* To = nullptr;

private:
    void fill(const Session& s, bool keep);
    QString m_class;
};

}  // namespace arap
