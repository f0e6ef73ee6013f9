/*
 * Answers what a voucher-making type or a business code stands for, from one static table built on
 * first use. The look-ups walk its rows in order and take the first match, so where two rows could
 * answer, their order decides. The pointers handed out lead into that table, which is not changed
 * once built. GetPzlb takes the codes of a row to the database for the remembered voucher type,
 * and the request functions at the end join both answers in one clsZD.
 */
#include "vouchers/VoucherKinds.h"

#include "platform/db/Db.h"
#include "platform/gl/GlVouchers.h"
#include "platform/session/Session.h"
#include "vouchers/VoucherRecords.h"

namespace arap {

namespace {

QStringList codes(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* c : list) out << QLatin1String(c);
    return out;
}

struct Entry {
    int number;
    const char* text;
    KindSides sides;
};

// Without an entry, listEntry stays unset, so kindListEntry cannot find the row, and sides keeps
// its default of both. Titles and entry texts are Chinese and need fromUtf8; types and codes are
// plain ASCII.
VoucherKind kind(const char* type, QStringList typeCodes, bool pzlbByCodes, QList<int> signKinds,
                 QStringList signCodes, std::optional<int> zdType, std::optional<Entry> entry, const char* title)
{
    VoucherKind k;
    k.type = QLatin1String(type);
    k.codes = std::move(typeCodes);
    k.pzlbByCodes = pzlbByCodes;
    k.signKinds = std::move(signKinds);
    k.signCodes = std::move(signCodes);
    k.zdType = zdType;
    if (entry) {
        k.listEntry = entry->number;
        k.entryText = QString::fromUtf8(entry->text);
        k.sides = entry->sides;
    }
    k.title = QString::fromUtf8(title);
    return k;
}

VoucherKind prefixed(VoucherKind k, const char* prefix)
{
    k.codePrefix = QLatin1String(prefix);
    return k;
}

constexpr auto AR = KindSides::Receivables;
constexpr auto AP = KindSides::Payables;
constexpr auto Both = KindSides::Both;

}  // namespace

bool VoucherKind::hasCode(const QString& code) const
{
    // An empty prefix must be ruled out first: every text starts with the empty text, so a type
    // without a prefix would otherwise claim every code.
    return codes.contains(code) || (!codePrefix.isEmpty() && code.startsWith(codePrefix));
}

const QList<VoucherKind>& voucherKinds()
{
    static const QList<VoucherKind> kinds = [] {
        QList<VoucherKind> k;
        k << kind("SA", codes({"26", "27", "28", "29"}), true, {1}, {}, 0, Entry{0, "发票制单", AR}, "销售发票制单");
        k << kind("PU", codes({"01", "02", "03", "04", "05", "06", "11", "12", "13"}), true, {2, 9}, {}, 0,
                  Entry{0, "发票制单", AP}, "采购发票制单");
        // Other documents of both sides are "AR" to GetZDSign; the kind
        // list gives them the side's own type.
        k << prefixed(kind("AR", {}, true, {3, 4}, {}, 1, Entry{1, "应收单制单", AR}, "应收单制单"), "R");
        k << prefixed(kind("AP", {}, true, {}, {}, 1, Entry{1, "应付单制单", AP}, "应付单制单"), "P");
        // pzlbByCodes is false, so GetPzlb("RP") looks for a cTypeCode of "RP" itself, not for
        // "48" or "49"; those serve hasCode.
        k << kind("RP", codes({"48", "49"}), false, {5, 6}, {}, 9, Entry{2, "收付款单制单", Both}, "收付款单制单");
        k << kind("HX", codes({"9P"}), true, {}, codes({"9P"}), 2, Entry{3, "核销制单", Both}, "核销制单");
        // Notes themselves ("50", "51") and returns ("TP") are "PJ" to
        // GetZDSign; the remembered voucher type is the processings'.
        k << kind("PJ", codes({"9A", "9B", "9C", "9D", "9E"}), true, {7}, {}, 5, Entry{4, "票据处理制单", Both},
                  "票据处理制单");
        k << kind("SY", codes({"9M"}), true, {}, codes({"9M"}), 7, Entry{5, "汇兑损益制单", Both}, "汇兑损益制单");
        // A merge made at once is a transfer; the batch list makes it "BZ".
        k << kind("ZZ", codes({"9I", "9J", "9K", "9L", "9N"}), true, {}, codes({"9I", "9J", "9K", "9L", "BZ", "9N"}),
                  3, Entry{6, "转账制单", Both}, "转账制单");
        k << kind("BZ", codes({"BZ"}), true, {}, {}, 4, Entry{7, "并账制单", Both}, "并账制单");
        k << kind("XJ", codes({"XJ"}), true, {}, {}, 6, Entry{8, "现结制单", Both}, "现结制单");
        k << kind("HZ", codes({"9F", "9G", "9H"}), true, {}, codes({"9G", "9H"}), 8, Entry{9, "坏账处理制单", AR},
                  "坏账制单");
        // The provision made at once; in the batch it is "HZ".
        k << kind("JT", codes({"9F"}), false, {}, codes({"9F"}), 8, std::nullopt, "");
        k << kind("HT", codes({"60"}), false, {8}, {}, 10, std::nullopt, "");
        // "9N" stands in the "ZZ" row too. This row has no sign kinds or codes, so GetZDSign does
        // not pick it; it lets GetPzlb("HP") read "9N" alone.
        k << kind("HP", codes({"9N"}), true, {}, {}, std::nullopt, std::nullopt, "");
        return k;
    }();
    return kinds;
}

const VoucherKind* voucherKind(const QString& type)
{
    for (const VoucherKind& k : voucherKinds())
        if (k.type == type) return &k;
    return nullptr;
}

const VoucherKind* kindListEntry(Side side, int entry)
{
    // Entries 0 and 1 have one row for each side, so the number alone is not enough: entry 0 is
    // "SA" for receivables and "PU" for payables.
    for (const VoucherKind& k : voucherKinds())
        if (k.listEntry == entry && k.onSide(side)) return &k;
    return nullptr;
}

QList<const VoucherKind*> kindList(Side side)
{
    QList<const VoucherKind*> list;
    // Ends at the first number the side does not offer, so a side's entries must run from 0
    // without a gap. Receivables get ten rows, 0 to 9; payables stop at 9 and get nine.
    for (int entry = 0;; ++entry) {
        const VoucherKind* k = kindListEntry(side, entry);
        if (!k) return list;
        list << k;
    }
}

QString GetZDSign(const QString& code)
{
    const int number = GetVouchKind(code);
    for (const VoucherKind& k : voucherKinds()) {
        // A code with a number is matched by number alone, and signCodes count only for number 0.
        // If "9F" has number 0, it passes the "HZ" row, which signs only "9G" and "9H", and gives
        // "JT".
        if (number != 0 ? k.signKinds.contains(number) : k.signCodes.contains(code)) return k.type;
    }
    return code;
}

QString GetPzlb(const Session& s, const QString& value)
{
    Db& db = *s.db;
    // A value that is no type finds no row and is looked up as a code. "AR" thus asks for codes
    // LIKE 'R%', "SA" for its four codes with IN, and "48" for exactly "48".
    const VoucherKind* k = voucherKind(value);
    QString where;
    SqlParams params;
    if (k && k->pzlbByCodes && !k->codePrefix.isEmpty()) {
        where = QStringLiteral("cTypeCode LIKE ?");
        params.push_back(k->codePrefix + QLatin1Char('%'));
    } else if (k && k->pzlbByCodes) {
        QStringList marks;
        for (const QString& c : k->codes) {
            marks << QStringLiteral("?");
            params.push_back(c);
        }
        where = QStringLiteral("cTypeCode IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        where = QStringLiteral("cTypeCode = ?");
        params.push_back(value);
    }
    // Only the lowest code found counts. If its sign is blank, the general ledger's first type is
    // proposed, even when a higher code has a sign.
    const QString remembered =
        db.scalar(QStringLiteral("SELECT cSign FROM Ap_VouchType WHERE ") + where +
                      QStringLiteral(" ORDER BY cTypeCode LIMIT 1"),
                  params)
            .toString()
            .trimmed();
    if (!remembered.isEmpty()) return remembered;
    return GlVoucherTypes(db).value(0);
}

QString GetSign(const Session& s, const QString& name)
{
    // Where several types share the name, the lowest i_id wins; rows without an i_id come last.
    return s.db
        ->scalar(QStringLiteral("SELECT cSign FROM dsign WHERE ctext = ? "
                                "ORDER BY CASE WHEN i_id IS NULL THEN 1 ELSE 0 END, i_id, cSign LIMIT 1"),
                 {name})
        .toString();
}

std::shared_ptr<clsZD> ProcessingVoucherRequest(const Session& s, const QString& cProcStyle,
                                                const QString& cCancelNo, const QString& partner)
{
    auto zd = std::make_shared<clsZD>();
    zd->cPH = QStringLiteral("1");
    // The business code is passed, not its voucher-making type, so the type remembered for exactly
    // this processing is proposed: "9I" reads "9I" and not the other transfers.
    zd->cPzlb = GetPzlb(s, cProcStyle);
    zd->cProcSign = GetZDSign(cProcStyle);
    zd->cProcStyle = cProcStyle;
    zd->cCancelNo = cCancelNo;
    zd->cDwCode = partner;
    return zd;
}

std::shared_ptr<clsZD> NeededVoucherRequest(const Session& s, const QString& cProcStyle, const QString& cCancelNo,
                                            const QString& partner)
{
    // Asked first, so a processing that needs no voucher costs no look-up of its voucher type.
    if (!IsPZNeeded(s, cProcStyle, cCancelNo)) return nullptr;
    return ProcessingVoucherRequest(s, cProcStyle, cCancelNo, partner);
}

}  // namespace arap
