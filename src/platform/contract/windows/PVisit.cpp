/*
 * Fills a top-level window with one contract and the settlements recorded against it. Two tables
 * of column names and captions drive both the layout built in the constructor and the cells filled
 * by LoadContract. Login has to set a session first; ShutDown drops it again, and loading then
 * fails until the next login.
 */
#include "platform/contract/windows/PVisit.h"

#include "platform/db/Db.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <iterator>

namespace arap {

namespace {

struct Shown {
    const char* column;
    const char* caption;
};

// Each column name serves three times: as the label's object name, as the key that field() looks
// up and as the column read from the contract view.
const Shown kFields[] = {
    {"strContractID", "合同编号"},  {"strContractName", "合同名称"}, {"strContractKind", "合同性质"},
    {"cTypeName", "合同类型"},      {"strBisectionUnit", "对方单位"}, {"dSignDate", "签订日期"},
};

// The names must also stand in the settlement SELECT of LoadContract, where their first letter
// decides how a cell is formatted.
const Shown kColumns[] = {
    {"cVouchID", "结算单号"}, {"dVouchDate", "结算日期"}, {"iAmount", "本币金额"},
    {"iRAmount", "本币余额"}, {"cCheckMan", "审核人"},
};

}  // namespace

PVisit::PVisit(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PVisit"));
    setWindowTitle(QStringLiteral("合同"));
    auto* form = new QFormLayout;
    for (const Shown& f : kFields) {
        auto* value = new QLabel(this);
        value->setObjectName(QLatin1String(f.column));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromUtf8(f.caption), value);
        m_fields << qMakePair(QString::fromLatin1(f.column), value);
    }
    m_rows = new QTableWidget(0, int(std::size(kColumns)), this);
    m_rows->setObjectName(QStringLiteral("settlements"));
    QStringList captions;
    for (const Shown& c : kColumns) captions << QString::fromUtf8(c.caption);
    m_rows->setHorizontalHeaderLabels(captions);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->verticalHeader()->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_rows, 1);
    resize(640, 420);
}

QString PVisit::field(const QString& name) const
{
    for (const auto& [column, label] : m_fields)
        if (column.compare(name, Qt::CaseInsensitive) == 0) return label->text();
    return QString();
}

bool PVisit::LoadContract(const QString& contractId)
{
    if (!m_s || !m_s->db) return false;
    Db& db = *m_s->db;
    const RecordSet c = db.query(QStringLiteral("SELECT * FROM v_CM_ContractForAPAR WHERE strContractID = ? "
                                                "ORDER BY strContractID LIMIT 1"),
                                 {contractId.trimmed()});
    // No widget has been touched up to here, so a failed load leaves the earlier contents as they
    // were.
    if (c.isEmpty()) return false;
    for (const auto& [column, label] : m_fields) label->setText(c.at(0, column).toString());
    // A view name cannot be bound as a parameter, so one of two constants goes into the text; the
    // contract number stays bound.
    const QString view = m_s->isAp() ? QStringLiteral("AP_BalanceList") : QStringLiteral("AR_BalanceList");
    const RecordSet rows = db.query(
        QStringLiteral("SELECT cVouchID, dVouchDate, iAmount, iRAmount, cCheckMan FROM %1 WHERE cContractID = ? ORDER BY cVouchID")
            .arg(view),
        {contractId.trimmed()});
    m_rows->setRowCount(rows.recordCount());
    for (int r = 0; r < rows.recordCount(); ++r) {
        for (int col = 0; col < int(std::size(kColumns)); ++col) {
            const QString name = QString::fromLatin1(kColumns[col].column);
            const Field v = rows.at(r, name);
            // iAmount and iRAmount get their text through Money; the c and d columns use the
            // field's own text.
            const QString text = name.startsWith(QLatin1Char('i')) ? v.toMoney().toString() : v.toString();
            m_rows->setItem(r, col, new QTableWidgetItem(text));
        }
    }
    setWindowTitle(QStringLiteral("合同 ") + c.at(0, QStringLiteral("strContractID")).toString());
    show();
    return true;
}

void PVisit::ShutDown()
{
    m_s.reset();
    close();
}

}  // namespace arap
