#pragma once
// The side's document types as the settings page keeps them (Ap_VouchType):
// the invoice types, shown and never changed, and up to ten own types of
// other receivable or payable documents, "R0"-"R9" / "P0"-"P9", the first
// of them built in. Every add, rename and delete of an own type keeps the
// numbering rules in step (Ap_Proc_VoucherNumber) in the same transaction.
#include <QList>
#include <QString>

namespace arap {

struct Session;

struct DocTypeLine {
    QString code;  // empty: the spare line for a new type
    QString kind;  // "发票", "应收单" / "应付单", or empty
    QString name;

    bool operator==(const DocTypeLine&) const = default;
};

inline constexpr int kMaxOwnDocTypes = 10;

// "发票".
QString InvoiceKindText();
// "应收单" / "应付单".
QString OwnKindText(const Session& s);
// An invoice line or the side's built-in type: shown, never changed.
bool IsFixedDocType(const Session& s, const DocTypeLine& line);

// The page's lines: the side's invoice types (those of sales or purchasing
// only while that system is in use), the own types by code, and a spare
// line unless ten own types exist.
QList<DocTypeLine> LoadDocTypeLines(const Session& s);
// Lines of own types (neither an invoice nor the spare line).
int CountOwnDocTypes(const QList<DocTypeLine>& lines);

// A type of the side already has the text as its code or name; the row of
// ownCode (the line's own stored type) is passed over.
bool DocTypeNameTaken(const Session& s, const QString& name, const QString& ownCode);
// Why the own type cannot be deleted; empty when it can.
QString DocTypeDeleteRefusal(const Session& s, const QString& code);
// The code of a new own type: the side letter and the first free digit
// 1 ... 9, else 0.
QString NextOwnDocTypeCode(const Session& s);

// Why a typed name cannot be a type's name (the column's 20 bytes, no
// control characters); empty when it can.
QString DocTypeNameRefusal(const QString& name);

// Each in one transaction with its numbering rule; they refuse a name
// DocTypeNameRefusal refuses (Error, nothing written) and throw the
// database's error after rolling back.
QString AddOwnDocType(const Session& s, const QString& name);
void RenameOwnDocType(const Session& s, const QString& code, const QString& name);
void DeleteOwnDocType(const Session& s, const QString& code, const QString& name);

}  // namespace arap
