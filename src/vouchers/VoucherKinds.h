#pragma once
// The voucher-making types as data: one row per type ("SA" sales invoices,
// "ZZ" transfers, "HX" write-offs ...) saying which business codes it
// stands for, its summary-settings number, its entry in the kind list of
// the voucher-making conditions and the title of the voucher-making list.
// Every "which voucher-making type is this" question is a look-up here.
//
// Beside it the lookups of types and general-ledger voucher types:
// GetZDSign, GetPzlb, GetSign and IsPZNeeded.
#include "platform/docsvc/DocKinds.h"
#include "platform/session/Side.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace arap {

struct Session;
struct clsZD;

struct VoucherKind {
    QString type;               // cProcSign
    QStringList codes;          // the business codes it stands for
    QString codePrefix;         // or every code beginning with it ("R", "P")
    // GetPzlb of the type reads the remembered voucher type over these
    // codes; otherwise over the type as a code.
    bool pzlbByCodes = false;
    // GetZDSign: the codes of these GetVouchKind numbers, and these codes
    // of number 0, give this type.
    QList<int> signKinds;
    QStringList signCodes;
    std::optional<int> zdType;  // iZdType of the summary settings
    // Kind list of the conditions: entry 0-9, its text, the sides offering it.
    std::optional<int> listEntry;
    QString entryText;
    KindSides sides = KindSides::Both;
    QString title;              // the list's title when it is the only kind chosen

    bool onSide(Side s) const
    {
        return sides == KindSides::Both || (sides == KindSides::Receivables) == (s == Side::AR);
    }
    // Whether the business code is one the type stands for.
    bool hasCode(const QString& code) const;
};

// Every type, in kind-list order, the types without an entry last.
const QList<VoucherKind>& voucherKinds();
// The row of a type; null for none.
const VoucherKind* voucherKind(const QString& type);
// The row behind an entry of the side's kind list (0-9); null when the
// side has no such entry (9 is receivables only).
const VoucherKind* kindListEntry(Side side, int entry);
// The side's kind list: the rows of entries 0, 1, 2 ... in order.
QList<const VoucherKind*> kindList(Side side);

// The voucher-making type of a business code: "SA" sales invoices, "PU"
// purchase and outsourcing invoices, "AR" every other document of either
// side, "RP" receipts and payments, "PJ" notes and note processings, "HT"
// contract settlements, "HX" write-off, "HZ" bad-debt occurrence and
// recovery, "JT" provision, "ZZ" transfers, merges and red-letter offsets,
// "SY" exchange differences; any other code is its own type.
QString GetZDSign(const QString& code);

// The general-ledger voucher type to propose for a voucher-making type or a
// business code: the voucher type remembered for the first of its codes (in
// code order) in Ap_VouchType, else the first of dsign (by i_id), else
// empty. Raises the database's error.
QString GetPzlb(const Session& s, const QString& value);

// The sign (cSign) of the general-ledger voucher type of that name; empty
// when no type has it. Raises the database's error.
QString GetSign(const Session& s, const QString& name);

// Whether the processing (business code, number) needs a voucher: false
// when it has no ledger rows, or when every row resolves to one and the
// same non-empty account; true otherwise. A row's account comes from the
// counter document it moves: the invoice line's account, the other
// document's, the receipt line's, the contract row's, else the partner's
// receivable (payable) or advance account; a note or processing as counter
// document has none. Reads the rows of the session's side, but of the
// processings that post both sides under one number ("9I", "9J", "9E",
// "TP"). Raises the database's error.
bool IsPZNeeded(const Session& s, const QString& cProcStyle, const QString& cCancelNo);

// The voucher request of one processing (business code, number) of a
// partner, batch "1", with its proposed voucher type. Raises the database's
// error.
std::shared_ptr<clsZD> ProcessingVoucherRequest(const Session& s, const QString& cProcStyle,
                                                const QString& cCancelNo, const QString& partner = {});
// The same while the processing still needs its voucher (IsPZNeeded);
// null otherwise.
std::shared_ptr<clsZD> NeededVoucherRequest(const Session& s, const QString& cProcStyle, const QString& cCancelNo,
                                            const QString& partner);

}  // namespace arap
