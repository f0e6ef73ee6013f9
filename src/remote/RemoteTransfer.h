#pragma once
// The two runs of the remote transfer the list window starts while it
// holds the run's claim: the import of the marked bills of a received
// exchange file and the export of the marked local bills into a new one.
// Each answers true only when its work was committed.
#include <QString>
#include <QStringList>

namespace arap {

class Db;
struct Session;

// The marked bills as the list shows them: type code and number.
struct MarkedBill {
    QString type;
    QString number;
};

// Not built yet: both say "此功能暂未提供。" and answer false, so the list
// window stays open with its file.
bool ImportBills(const Session& s, Db& file, const QList<MarkedBill>& marked);
bool ExportBills(const Session& s, Db& file, const QList<MarkedBill>& marked);

}  // namespace arap
