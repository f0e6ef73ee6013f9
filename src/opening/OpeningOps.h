#pragma once
// What the opening-balance list does beyond showing rows: the tests before
// an opening document is deleted, its removal through its family's service
// in one write, the import of the contract settlements from before this
// system's first period, the locate criterion and its query, and the
// comparison of the module's openings with the general ledger's.
#include "opening/OpeningList.h"
#include "platform/docsvc/DocAnswer.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace arap {

struct Session;

inline const QString kQcProcessed = QStringLiteral("该单据已做核销或其他处理。");
inline const QString kQcSettled = QStringLiteral("该单据本年或上年已做过核销或其他处理。");
inline const QString kQcNoteProcessed = QStringLiteral("该单据已做过后续处理，不能删改。");
inline const QString kQcDeleteAsk = QStringLiteral("单据删除后不能恢复，是否继续？");
inline const QString kQcDeleteFailed = QStringLiteral("删除未成功，请稍候再试。");
inline const QString kQcDeleteClaim = QStringLiteral("0306");
inline const QString kQcCompareClaim = QStringLiteral("0307");

// The type code of a type text: the part before its first blank ("48  预收款"
// gives "48").
QString QcTypeCode(const QString& vouchType);

// Whether the opening document has been processed: rows of a later
// processing that name it as counter document (other than its own type and
// "XJ"), or a remainder settled on the stored document. True with the
// refusal text in msg.
bool CheckQcProcessed(const Session& s, const QString& vouchType, const QString& number, QString& msg);
// The internal key of a stored invoice ("26"-"29", "01"-"06") or other
// document; 0 when none is stored.
qint64 GetQcVouchID(const Session& s, const QString& vouchType, const QString& number);
// Whether a processing row of the note of the link (system id + type +
// number) exists.
bool NoteLinkExists(const Session& s, const QString& link);

// The opening document of the type code and number removed with its lines
// and its period-0 ledger rows through its family's service, all in one
// write; a refusal leaves everything and says why. A document another
// session already deleted leaves its period-0 rows behind: they are taken
// back in the same write and *orphanRows says so (the list is stale). A
// fault raises Error after the rollback.
DocAnswer RemoveOpeningDocument(const Session& s, const QString& code, const QString& number,
                                bool* orphanRows = nullptr);

// The side's opening contract settlements dated before `before`, still
// open and not yet imported, by number.
QStringList OpeningSettlementsToImport(const Session& s, const QDate& before);
struct SettlementImport {
    int imported = 0;
    // The number and the reason of each settlement refused (its write
    // rolled back alone).
    QList<QPair<QString, QString>> refused;
};
// Each settlement imported in its own write; `step` hears each number
// before its write.
SettlementImport ImportOpeningSettlements(const Session& s, const QStringList& numbers,
                                          const std::function<void(const QString&)>& step = {});
// The import's question: before the start month, the side's word, the
// subsystem's name.
QString ImportSettlementsQuestion(bool ap, int startMonth, const QString& subsystem);

// What the locate dialog describes: single values, matched exactly, the
// account and the department by prefix.
struct OpeningLocateInput {
    QString kind;        // "" for none
    QString typeCode;    // "" for none
    QString number;
    QDate date;
    QString account;
    QString currency;
    QString unit;
    QString direction;   // "", "正向" or "负向"
    std::optional<Money> foreign;
    std::optional<Money> local;
    QString item;
    QString department;
    QString person;
    QString contractType;
    QString contractId;
};
// Up to fifteen fragments in their fixed order joined by " And ", every
// value bound; empty when nothing was given.
SqlCondition BuildLocateCriterion(bool ap, const OpeningLocateInput& in);

struct LocatedOpening {
    QString typeCode;
    QString number;
};
// The first document, in the order of each document's last ledger row,
// among the list's (its where, the rights, its filter) that meets the
// criterion; none when there is none.
std::optional<LocatedOpening> LocateOpening(const Session& s, const SqlCondition& where, const SqlCondition& filter,
                                            const SqlCondition& criterion);
// The statement of the same with the rights condition given.
OpeningListStatement LocateOpeningQuery(bool ap, const SqlCondition& where, const SqlCondition& filter,
                                        const QString& rights, const SqlCondition& criterion);

// One account of the opening reconciliation: the module's and the general
// ledger's openings signed so that the side's normal direction is positive.
struct OpeningCompareRow {
    QString code;
    QString name;
    Money module_f, module;
    Money ledger_f, ledger;
    bool differs() const { return module != ledger || module_f != ledger_f; }
};
// The leaf accounts this side controls, by code, with their openings: the
// period-0 ledger rows of the account (no general-ledger copies), and the
// general ledger's opening of the period (a row without currency counts
// its local amount as foreign too).
QList<OpeningCompareRow> OpeningCompareRows(const Session& s, int period);
// How many currencies the openings compared are in: the period-0 ledger
// rows and the general ledger's accounts of those the side controls (a row
// without a currency is in the local one).
int OpeningCurrencyCount(const Session& s);
// The statement of the same, one row per account (cCode, cCode_Name,
// module, module_f, ledger, ledger_f, debit positive).
QString OpeningCompareSql();

// The request of the general-ledger reconciliation of one account over one
// date, and the date: the first date of the start month in the start year,
// else of period 1.
QString OpeningDrillXml(const QString& account, const QDate& date);

}  // namespace arap
