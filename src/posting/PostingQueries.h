#pragma once
// Small look-ups and one conversion the postings, the undo of processings
// and their windows share. They read and write on the session's connection,
// open no transaction (a write belongs to the caller's) and pass database
// errors up.
#include "platform/db/Money.h"
#include "platform/docsvc/DocAnswer.h"

#include <QString>

namespace arap {

struct Session;

// The basic accounts of this side, one field per role code of Ap_InputCode.
struct InputCodeSet {
    QString cInput01, cInput02, cInput03, cInput04, cInput06, cInput07, cInput08;
    QString cInput31, cInput32, cInput33, cInput34;
    QString cInput41, cInput42, cInput43, cInput44;
    QString cInput05;
    QString cInput11;  // "11" on receivables, "21" on payables
    QString cInput12;  // "12" on receivables, "22" on payables
    QString cInput13;  // "13", receivables only
    QString cInput49;
};

// Fills the record from the side's column (cArCode / cApCode, Null as "");
// codes of no field are skipped, a code read twice keeps the later value.
void GetInputCodes(const Session& s, InputCodeSet& codes);

// The local amount of a foreign amount: times the rate when the currency's
// bcal is set, else divided by it, to two decimals; a rate of 0 gives 0.
// The local currency without a row of its own gives the amount as it is.
// An unknown currency shows "非法的币名！" and gives 0.
Money CalcNatMoney(const Session& s, Money amount, const QString& currency, double rate);

// Deletes a document a processing created on this side, with its lines:
// an other document ("R…"/"P…") with its Ap_Vouchs, or every receipt or
// payment ("48"/"49") of that number with its Ap_CloseBills. False, with
// nothing deleted, for a missing other document or any other type.
bool DeleteGeneratedDoc(const Session& s, const QString& type, const QString& number);

// The maker and checker of a source document (Null as ""); both stay as
// they were for a document not found or a type not covered.
void GetMakerChecker(const Session& s, const QString& type, const QString& number, QString& maker,
                     QString& checker);

inline const QString kNoteProcGone = QStringLiteral("此处理未发现或已被其他人取消。");
inline const QString kNoteProcLater = QStringLiteral("此票据已做过其他处理，请先取消后续操作。");

// Whether a note processing may be undone: settlement and interest unless
// the note was later transferred out, discounted or endorsed; endorsement
// and return only while nothing later was done with the note; transfer out
// and discount always. Refused with kNoteProcGone or kNoteProcLater.
DocAnswer noteCancelAllowed(const Session& s, const QString& procStyle, const QString& cancelNo);
// The same as a flag; the refusals are shown when show is set.
bool CheckNoteCancel(const Session& s, const QString& procStyle, const QString& cancelNo, bool show);

// The amount the undo window shows for a transfer ("9I"-"9L"), red-letter
// offset ("9N") or merge ("BZ") processing; 0 for any other code.
Money GetCancelAmount(const Session& s, const QString& procStyle, const QString& cancelNo);
// The same for the transfer and offset codes as an aggregate over ledger
// rows of alias `d` (grouped by processing), for lists of many.
QString transferAmountAggregate();

}  // namespace arap
