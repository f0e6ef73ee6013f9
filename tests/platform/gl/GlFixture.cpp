/*
 * Builds general ledger vouchers from short line descriptions and reads tables back for the tests.
 * lineValues() turns a WbLine into the full set of interface columns; wait() inserts these into
 * arap_VouchWb, while voucher() sets them on a GlVoucher in memory and stored() saves that one
 * through GlVoucherStore. Both routes share the same columns, so a waiting voucher and a stored
 * one differ in how they arrive, not in what their lines say. SetUp() has to run first, as the
 * helpers work on the logged-in session's database.
 */
#include "GlFixture.h"

#include <QDate>

namespace arap::test {

namespace {

// Each of these is written as 1, edit allowed, unless the line lists it in `off`.
const QStringList kSwitchColumns = {QStringLiteral("bvouchedit"), QStringLiteral("bvouchAddordele"),
                                    QStringLiteral("bvalueedit"),  QStringLiteral("bcodeedit"),
                                    QStringLiteral("bPCSedit"),    QStringLiteral("bDeptedit"),
                                    QStringLiteral("bItemedit"),   QStringLiteral("bCusSupInput")};

// The year is fixed at 2025 while the period follows the date's month (2025-03-15 gives 3), so
// dates passed in should lie in 2025.
ColumnValues lineValues(const QString& outNoId, int inid, const WbLine& l, const QString& date)
{
    ColumnValues v = {
        {QStringLiteral("coutaccset"), SqlValue(QStringLiteral("001"))},
        {QStringLiteral("ioutyear"), SqlValue(2025)},
        {QStringLiteral("coutsysname"), SqlValue(QStringLiteral("AR"))},
        {QStringLiteral("doutbilldate"), SqlValue(date)},
        {QStringLiteral("ioutperiod"), SqlValue(QDate::fromString(date, Qt::ISODate).month())},
        {QStringLiteral("coutsign"), SqlValue(QStringLiteral("26"))},
        {QStringLiteral("coutno_id"), SqlValue(outNoId)},
        {QStringLiteral("inid"), SqlValue(inid)},
        {QStringLiteral("doutdate"), SqlValue(date)},
        {QStringLiteral("coutbillsign"), SqlValue(QStringLiteral("26"))},
        {QStringLiteral("coutid"), SqlValue(QStringLiteral("D") + outNoId)},
        {QStringLiteral("csign"), SqlValue(QStringLiteral("记"))},
        {QStringLiteral("idoc"), SqlValue(1)},
        {QStringLiteral("cdigest"), SqlValue(l.digest)},
        {QStringLiteral("ccode"), SqlValue(l.code)},
        {QStringLiteral("md"), SqlValue(Money::fromCents(qint64(l.md * 100)))},
        {QStringLiteral("mc"), SqlValue(Money::fromCents(qint64(l.mc * 100)))},
        {QStringLiteral("ccodecontrol"), l.control.isEmpty() ? SqlValue(kNull) : SqlValue(l.control)},
        {QStringLiteral("ccus_id"), l.customer.isEmpty() ? SqlValue(kNull) : SqlValue(l.customer)},
    };
    for (const QString& sw : kSwitchColumns) v.emplace_back(sw, SqlValue(l.off.contains(sw, Qt::CaseInsensitive) ? 0 : 1));
    // This switch works the other way round: 1 holds the amounts. It is therefore 0 by default,
    // and "!bvouchmoneyhold" in `off` turns it on.
    v.emplace_back(QStringLiteral("bvouchmoneyhold"), SqlValue(l.off.contains(QStringLiteral("!bvouchmoneyhold")) ? 1 : 0));
    for (const auto& e : l.extra) v.push_back(e);
    return v;
}

}  // namespace

void GlFixture::SetUp()
{
    DemoSessionFixture::SetUp();
    loginSupervisor();
}

void GlFixture::wait(const QString& outNoId, const std::vector<WbLine>& lines, const QString& date)
{
    int inid = 0;
    for (const WbLine& l : lines) db().insertRow(QStringLiteral("arap_VouchWb"), lineValues(outNoId, ++inid, l, date));
}

GlVoucher GlFixture::voucher(const std::vector<WbLine>& lines, const QString& date)
{
    GlVoucher v;
    v.csign = QStringLiteral("记");
    v.date = QDate::fromString(date, Qt::ISODate);
    v.idoc = 1;
    for (const WbLine& l : lines) {
        GlLine line;
        for (const auto& [name, value] : lineValues(QStringLiteral("V"), 0, l, date)) line.set(name, value.variant());
        // The 0 passed above is a placeholder; these lines carry no interface line number.
        line.col.remove(QStringLiteral("inid"));
        v.lines.push_back(line);
    }
    return v;
}

GlVoucher GlFixture::stored(const std::vector<WbLine>& lines, const QString& date)
{
    GlVoucher v = voucher(lines, date);
    const DocAnswer a = GlVoucherStore(session()).saveNew(v, {});
    // A refusal is recorded without ending the test, and the voucher is returned after saveNew has
    // worked on it, so callers can use its number.
    EXPECT_TRUE(a.ok) << a.reason.toStdString();
    return v;
}

int GlFixture::count(const QString& table, const QString& where, const SqlParams& p)
{
    // Table and condition are joined into the statement as they are; values belong in the
    // parameters.
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + where, p).toInt();
}

QStringList GlFixture::rows(const QString& table)
{
    QStringList out;
    const RecordSet rs = db().query(QStringLiteral("SELECT * FROM ") + table);
    for (const QVariantList& r : rs.rows()) {
        QStringList cells;
        // NULL becomes "~" so that it differs from an empty text when two snapshots are compared.
        for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("~") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    // The query names no order, so sorting makes two snapshots comparable.
    out.sort();
    return out;
}

}  // namespace arap::test
