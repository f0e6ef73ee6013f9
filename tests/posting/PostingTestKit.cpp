/*
 * Fills a test account's database with documents and reads them back as comparable text, so that
 * tests can state what a piece of posting code changed. The fixture opens one connection, and the
 * sessions it hands out and its own queries all use it. Builders insert a document head first,
 * because its generated key is needed for the lines, and return the keys of the rows a test will
 * refer to. After the code under test has run, settledOf and versionOf look at single documents,
 * while snapshot covers the main document tables at once.
 */
#include "PostingTestKit.h"

#include <stdexcept>

namespace arap::test {

// Throws on text that does not parse, so a mistyped amount stops the test instead of entering the
// database as some other value.
Money m(const char* text)
{
    const auto v = Money::parse(QString::fromLatin1(text));
    if (!v) throw std::invalid_argument(text);
    return *v;
}

// The name is spliced into SQL text, since a table name can't be a bound parameter. The empty
// string is reached only by a value outside the three kinds, and a query built with it would fail.
const char* linesTable(InvoiceKind kind)
{
    switch (kind) {
    case InvoiceKind::Sales: return "SaleBillVouchs";
    case InvoiceKind::Purchase: return "PurBillVouchs";
    case InvoiceKind::Outsourcing: return "OM_PurBillVouchs";
    }
    return "";
}

const char* headTable(InvoiceKind kind)
{
    switch (kind) {
    case InvoiceKind::Sales: return "SaleBillVouch";
    case InvoiceKind::Purchase: return "PurBillVouch";
    case InvoiceKind::Outsourcing: return "OM_PurBillVouch";
    }
    return "";
}

PostingFixture::PostingFixture() : conn(std::shared_ptr<Db>(account.connect())) {}

// Each call makes a fresh Session, but all of them share the fixture's connection and message
// sink. Messages from several sessions therefore arrive in one place.
Session PostingFixture::session(Side side) const
{
    Session s;
    s.db = conn;
    s.side = side;
    // A fixed login date keeps results independent of the day the tests run.
    s.loginDate = QDate(2024, 6, 30);
    s.quantityDecimals = 2;
    s.messages = sink;
    return s;
}

// Leaving out amountF or openF takes the local figure for the foreign one. The quantity is written
// as wholly open even when the amount is partly settled. Type "T" with number "12" gives cLink
// "T12" and cPayCode "P2".
qint64 PostingFixture::otherDoc(const QString& type, const QString& number, Side side, bool debit,
                                const char* amount, const char* open, double quantity, const char* amountF,
                                const char* openF)
{
    conn->insertRow(QStringLiteral("Ap_Vouch"),
                    {{"cLink", type + number},
                     {"cFlag", sideText(side)},
                     {"cVouchType", type},
                     {"cVouchID", number},
                     {"cDwCode", "C001"},
                     {"bd_c", debit},
                     {"cexch_name", "人民币"},
                     {"iAmount", m(amount)},
                     {"iAmount_f", m(amountF ? amountF : amount)},
                     {"iAmount_s", quantity},
                     {"iRAmount", m(open)},
                     {"iRAmount_f", m(openF ? openF : open)},
                     {"iRAmount_s", quantity},
                     {"cPayCode", "P" + number.right(1)},
                     {"cOperator", "甲"},
                     {"cCheckMan", "乙"}});
    // The new key is found through cLink, so a pair of type and number should be used only once
    // per account.
    return conn->scalar(QStringLiteral("SELECT Auto_ID FROM Ap_Vouch WHERE cLink = ?"), {type + number}).toLongLong();
}

std::vector<qint64> PostingFixture::closeBill(const QString& type, const QString& number, Side side,
                                              const std::vector<CloseLine>& lines)
{
    // Lines of kind 2 stay out of the head's sums but are still inserted below. A line of 100 with
    // 40 open and a kind 2 line of 50 give a head of 100 with 40 open, and two line rows.
    Money head, headOpen;
    for (const CloseLine& l : lines)
        if (l.kind != 2) {
            head += m(l.amount);
            headOpen += m(l.open);
        }
    conn->insertRow(QStringLiteral("Ap_CloseBill"), {{"cFlag", sideText(side)},
                                                     {"cVouchType", type},
                                                     {"cVouchID", number},
                                                     {"cDwCode", "C001"},
                                                     {"cexch_name", "人民币"},
                                                     {"iAmount", head},
                                                     {"iAmount_f", head},
                                                     {"iRAmount", headOpen},
                                                     {"iRAmount_f", headOpen},
                                                     {"cOperator", "丙"},
                                                     {"cCheckMan", "丁"}});
    // The highest key is the head just inserted only as long as nothing else writes to the table
    // in between.
    const qint64 id = conn->scalar(QStringLiteral("SELECT MAX(iID) FROM Ap_CloseBill")).toLongLong();
    std::vector<qint64> ids;
    for (const CloseLine& l : lines) {
        conn->insertRow(QStringLiteral("Ap_CloseBills"), {{"iID", id},
                                                          {"iType", l.kind},
                                                          {"cCusVen", "C001"},
                                                          {"iAmt", m(l.amount)},
                                                          {"iAmt_f", m(l.amount)},
                                                          {"iRAmt", m(l.open)},
                                                          {"iRAmt_f", m(l.open)}});
        // Keys are collected in the order of the lines given, so ids[i] belongs to lines[i]; no
        // lines give a head of zero and an empty result.
        ids.push_back(conn->scalar(QStringLiteral("SELECT MAX(ID) FROM Ap_CloseBills")).toLongLong());
    }
    return ids;
}

// The red flag only marks the head; amounts are stored as given, so a caller wanting negative
// lines has to pass negative texts.
std::vector<qint64> PostingFixture::invoice(InvoiceKind kind, const QString& type, const QString& number,
                                            const std::vector<LineSpec>& lines, bool red, const QString& currency,
                                            const QString& payCode)
{
    const bool sales = kind == InvoiceKind::Sales;
    const QString head = QString::fromLatin1(headTable(kind));
    const QString key = sales ? QStringLiteral("SBVID") : QStringLiteral("PBVID");
    // Sales invoices have their own key and column names. Purchase and outsourcing invoices share
    // theirs and differ only in the tables.
    if (sales)
        conn->insertRow(head, {{"cSBVCode", number}, {"cVouchType", type}, {"cCusCode", "C001"},
                               {"cexch_name", currency}, {"bReturnFlag", red}, {"cPayCode", payCode},
                               {"cMaker", "戊"}, {"cVerifier", "己"}});
    else
        conn->insertRow(head, {{"cPBVCode", number}, {"cPBVBillType", type}, {"cVenCode", "V001"},
                               {"cExch_Name", currency}, {"bNegative", red}, {"cPayCode", payCode},
                               {"cPBVMaker", "庚"}, {"cPBVVerifier", "辛"}});
    const qint64 headId = conn->scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, head)).toLongLong();
    const QString lineKey = sales ? QStringLiteral("AutoID") : QStringLiteral("ID");
    std::vector<qint64> ids;
    for (const LineSpec& l : lines) {
        // Mind iSum: in a sales line it holds the foreign total and iNatSum the local one, while
        // in a purchase line iSum is the local total and iOriSum the foreign one.
        if (sales)
            conn->insertRow(QStringLiteral("SaleBillVouchs"), {{"SBVID", headId}, {"cInvCode", "I1"},
                                                               {"iNatSum", m(l.total)}, {"iSum", m(l.totalF)},
                                                               {"iMoneySum", m(l.settled)},
                                                               {"iExchSum", m(l.settledF)}});
        else
            conn->insertRow(QString::fromLatin1(linesTable(kind)),
                            {{"PBVID", headId}, {"cInvCode", "I1"}, {"iSum", m(l.total)}, {"iOriSum", m(l.totalF)},
                             {"iTotal", m(l.settled)}, {"iOriTotal", m(l.settledF)}});
        ids.push_back(
            conn->scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(lineKey, QLatin1String(linesTable(kind))))
                .toLongLong());
    }
    return ids;
}

void PostingFixture::currency(const QString& name, bool multiply)
{
    conn->insertRow(QStringLiteral("foreigncurrency"), {{"cexch_name", name}, {"bcal", multiply}, {"idec", 2}});
}

// Gives one "local/foreign" text per line. Ordering by the line key matches the order in which
// invoice() inserted the lines, so a test can compare against a plain list. An unknown document
// gives an empty list.
QStringList PostingFixture::settledOf(InvoiceKind kind, const QString& type, const QString& number) const
{
    const bool sales = kind == InvoiceKind::Sales;
    const QString sql =
        sales ? QStringLiteral("SELECT l.iMoneySum, l.iExchSum FROM SaleBillVouch h JOIN SaleBillVouchs l ON "
                               "h.SBVID = l.SBVID WHERE h.cVouchType = ? AND h.cSBVCode = ? ORDER BY l.AutoID")
              : QStringLiteral("SELECT l.iTotal, l.iOriTotal FROM %1 h JOIN %2 l ON h.PBVID = l.PBVID "
                               "WHERE h.cPBVBillType = ? AND h.cPBVCode = ? ORDER BY l.ID")
                    .arg(QLatin1String(headTable(kind)), QLatin1String(linesTable(kind)));
    RecordSet rs = conn->query(sql, {type, number});
    QStringList out;
    for (; !rs.eof(); rs.moveNext())
        out << rs.field(0).toMoney().toString() + "/" + rs.field(1).toMoney().toString();
    return out;
}

// Only the key is bound; table and column names go into the SQL as they are, so they must be real
// identifiers.
qint64 PostingFixture::versionOf(const QString& table, const QString& keyColumn, qint64 key) const
{
    return conn->scalar(QStringLiteral("SELECT Zorvts FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key}).toLongLong();
}

// Selects all columns, so a change to any stored value of these ten tables shows when two
// snapshots are compared. Tables not listed, such as foreigncurrency, go unnoticed.
QString PostingFixture::snapshot() const
{
    // Each table is paired with its key column for sorting. Without a fixed order two reads of
    // unchanged rows might differ.
    static const char* tables[][2] = {
        {"Ap_Vouch", "Auto_ID"},        {"Ap_Vouchs", "Auto_id"},       {"Ap_CloseBill", "iID"},
        {"Ap_CloseBills", "ID"},        {"SaleBillVouch", "SBVID"},     {"SaleBillVouchs", "AutoID"},
        {"PurBillVouch", "PBVID"},      {"PurBillVouchs", "ID"},        {"OM_PurBillVouch", "PBVID"},
        {"OM_PurBillVouchs", "ID"},
    };
    QString out;
    for (const auto& t : tables) {
        RecordSet rs = conn->query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(t[0], t[1]));
        out += QString::fromLatin1(t[0]) + ":\n";
        for (; !rs.eof(); rs.moveNext()) {
            for (int i = 0; i < rs.fieldCount(); ++i) out += rs.field(i).toString() + "|";
            out += "\n";
        }
    }
    return out;
}

}  // namespace arap::test
