/*
 * Holds the column names of the two lists and picks the set that belongs to a list, along with
 * small text helpers. The unnamed namespace gives each including source file its own copy, so the
 * definitions do not clash at link time.
 */
#pragma once
// What the two files of the advance transfer window share: the fields of
// its two lists and the words of a result.
#include "transfers/windows/frmYscys.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>

namespace arap {

namespace {

// The advances carry an ID column, while the documents below are named by cMain and cSub instead.
const QStringList kPreFields{QStringLiteral("cVouchID"),    QStringLiteral("dVouchDate"),  QStringLiteral("cSSName"),
                             QStringLiteral("cOrderNo"),    QStringLiteral("cContractID"), QStringLiteral("cContractName"),
                             QStringLiteral("iAmount_f"),   QStringLiteral("iRAmount_f"),  QStringLiteral("cTransAmount"),
                             QStringLiteral("ID")};
const QStringList kDocFields{QStringLiteral("cMain"),        QStringLiteral("cSub"),         QStringLiteral("cTypeName"),
                             QStringLiteral("cVouchID"),     QStringLiteral("dVouchDate"),   QStringLiteral("dExpireDate"),
                             QStringLiteral("cInvName"),     QStringLiteral("cOrderNo"),     QStringLiteral("cContractID"),
                             QStringLiteral("cContractName"), QStringLiteral("iAmount_f"),   QStringLiteral("iRAmount_f"),
                             QStringLiteral("cTransAmount")};
const QString kSuccess = QStringLiteral("成功");
const QString kFailure = QStringLiteral("失败");
inline QString boxText(const QLineEdit* e) { return e->text().trimmed(); }
// Any list other than Advances gets the document fields. The reference points to a constant of
// this file, so callers may keep it.
inline const QStringList& fieldsOf(YscysList list) { return list == YscysList::Advances ? kPreFields : kDocFields; }

}  // namespace

}  // namespace arap
