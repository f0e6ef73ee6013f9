#pragma once
// What the undo list offers and how one marked processing is undone from
// it. The list: the processings of a kind still without voucher (the
// write-offs, bad debts, transfers, exchange differences and merges after
// the last closed period, note processings from the first day of that
// period), one row each, latest first, filtered by partner, department,
// person, date and amount and by the operator's data rights. The run of
// one row: every partner of the processing locked ("90"/"91"), the undo,
// the locks given back.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "posting/UndoChecks.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

struct Session;

enum class UndoKind { WriteOff, BadDebt, Transfer, Exchange, Note, Merge };

inline const QString kProvisionTypeName = QStringLiteral("坏账计提");

// The kinds' texts in the order the condition offers them ("坏账处理" on
// the receivables side only), and the kind of a text.
QStringList undoKindTexts(const Session& s);
std::optional<UndoKind> undoKindOf(const QString& text);

struct UndoListCondition {
    UndoKind kind = UndoKind::WriteOff;
    QString partner, department, person;  // codes; empty: any
    QDate from, to;                       // invalid: open
    std::optional<Money> low, high;
};

// The rows of the list: cCancelNo, cMark (empty), cTypeName, cVouchID (the
// note's number for note processings), dDate ("yyyy-MM-dd"), cDwName,
// iAmount, cDeptName, cPersonName, cProcStyle. Values are bound; the
// rights condition is the public service's.
RecordSet UndoListRows(const Session& s, const UndoListCondition& c);

// The code of a list row: "9F" for the provision booking, else the code of
// the type name on this side ("" when unknown).
QString undoCodeOfTypeName(const Session& s, const QString& typeName);

// One marked row undone: the partners locked with the operation text, the
// undo (the provision booking by UndoAccrual), the locks released.
struct UndoRunAnswer {
    enum Outcome { Undone, NotUndone, Locked, Failed } outcome = NotUndone;
    UndoAnswer answer;  // the refusal or error (text and flags)
};
UndoRunAnswer UndoMarkedRow(const Session& s, const QString& code, const QString& cancelNo, const QString& operation);

}  // namespace arap
