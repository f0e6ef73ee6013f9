#include "ledgers/windows/XmCombos.h"

#include "ledgers/LedgerKinds.h"
#include "ledgers/LedgerLists.h"
#include "platform/db/Db.h"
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
    const QString from = keep ? GetItemCode(From->currentText()) : QString();
    const QString to = keep ? GetItemCode(To->currentText()) : QString();
    From->clear();
    To->clear();
    From->addItem(QString());
    To->addItem(QString());
    if (m_class.isEmpty() || !s.db) return;
    const std::optional<DimensionMaster> items = ItemMaster(*s.db, m_class);
    if (!items) return;
    const RecordSet rs = s.db->query(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(items->code, items->name, items->table));
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QString entry = rs.at(r, 0).toString().trimmed() + QStringLiteral("  ") + rs.at(r, 1).toString().trimmed();
        From->addItem(entry);
        To->addItem(entry);
    }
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
    if (m_class.isEmpty() || !s.db) return out;
    const std::optional<DimensionMaster> items = ItemMaster(*s.db, m_class);
    if (!items) return out;
    const SqlCondition range = CodeRangeClause(items->code, GetItemCode(From->currentText()), GetItemCode(To->currentText()));
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(items->code, items->table);
    if (!range.where.isEmpty()) sql += QStringLiteral(" WHERE ") + range.where;
    sql += QStringLiteral(" ORDER BY ") + items->code;
    const RecordSet rs = s.db->query(sql, range.params);
    for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, 0).toString().trimmed();
    return out;
}

}  // namespace arap
