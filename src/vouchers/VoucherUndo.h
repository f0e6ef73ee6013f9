#pragma once
// Deleting, modifying and reversing a voucher of the voucher list. Each
// asks and tells through the session's messages, holds the general
// ledger's voucher lock and its function claim only for its own span and
// gives both back on every path. Deletion voids the voucher and clears its
// links in one transaction; modification and reversal run the voucher
// editor's host (on the editor given) in their mode.
#include <QDate>
#include <QString>

namespace arap {

struct Session;
class VoucherEditor;

// The voucher of a list row: its id and the voucher date it lists.
struct ListedVoucher {
    QString id;
    QDate date;
    QString number;  // as listed, "记-0012"
};

// Deletes the voucher: the December, the question, the voucher read, its
// lock ("凭证删除"), the refusals of a booked, audited, cashier-signed,
// closed-period, marked or supervisor-signed voucher, the claim system id +
// "31101", then in one transaction the voucher made void and every link
// cleared (the detail rows' accounts kept). True when it was deleted.
bool DeleteVoucher(const Session& s, const ListedVoucher& v);

// The "update" command: the refusals as deletion words them for a
// modification (no lock), then CheckPzEdit, whose text is shown.
bool CheckVoucherModifiable(const Session& s, const ListedVoucher& v, VoucherEditor& editor);

// Prepares and runs the modification: refused for a voucher whose rows
// carry no line number; the lines' document numbers get " " + line
// number (a suffix of that form left by an interrupted run cut first);
// the editor's host in modify mode; the voucher's interface rows removed.
// "" when the editor ran, else the text to show.
QString CheckPzEdit(const Session& s, const QString& voucherId, VoucherEditor& editor);

// The "hc" command: the December, the voucher booked, its lock
// ("凭证红冲", in the period it was made), the question, the claim system
// id + "31102", MakeHCPZ. True when the reversing voucher was saved.
bool ReverseVoucher(const Session& s, const ListedVoucher& v, VoucherEditor& editor);

// The reversing voucher of the voucher into the interface table (negated
// amounts and quantities, the summary "冲销凭证(记-0007)", the login's
// date, period, year and operator, the first code-remark row of each
// line), under a new number of kind "APHC"; then the host in reversal
// mode and the new number's interface rows removed. True when it was
// saved. A failure before the editor opens is shown ("凭证冲销失败,原因为
// [...]", 16) and leaves no interface row.
bool MakeHCPZ(const Session& s, const QString& voucherId, VoucherEditor& editor);

}  // namespace arap
