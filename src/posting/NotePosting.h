#pragma once
// Operations on a commercial note: "9A" settle, "9B" accrue interest,
// "9C" transfer out into a receivable or payable document, "9D" discount,
// "9E" endorse against payables, "TP" an endorsed note returned.
//
// One posting holds "SYSLOCK2" from its first step to its last and runs in
// one transaction that begins before the note and the picked payables are
// read, so what it checks is what it writes. Every operation sets the
// note's open amount (written only while the note is at the version read)
// and adds one row to its history; "9C", "9E" and "TP" also create their
// documents (audited by the operator) and ledger rows. Every failure rolls
// everything back (the number drawn stays used) and answers "" with the
// reason in errText.
#include "platform/ledger/PostingRecords.h"

#include <QString>

namespace arap {

struct Session;

inline const QString kNoteGone = QStringLiteral("票据不存在或已被其他人操作。");
inline const QString kNoteShort = QStringLiteral("票据余额不足，不能处理。");
inline const QString kNoteUnknownCode = QStringLiteral("不能识别的票据处理类型。");

// The processing number, or "" with the reason in errText. The refusals of
// the contract-balance service and of the endorsement's advance are shown
// as errors (16), those of the transferred-out and returned documents as
// information (64); show ends a posting with "记账完毕！".
QString JZ_PJ(const Session& s, const QString& code, clsNoteCL& request, bool show, QString& errText);
inline QString JZ_PJ(const Session& s, const QString& code, clsNoteCL& request, QString& errText)
{
    return JZ_PJ(s, code, request, true, errText);
}

}  // namespace arap
