#include "queries/SettlementHistory.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/text/DateText.h"

#include <tuple>

namespace arap {

namespace {

// The sums every line statement reads, under the names the groups take.
const QString kSums = QStringLiteral("SUM(iDAmount) AS iDAmount, SUM(iCAmount) AS iCAmount, SUM(iDAmount_f) AS iDAmount_f, "
                                     "SUM(iCAmount_f) AS iCAmount_f");

// The document type of a cash discount's ledger rows.
const QString kDiscountType = QStringLiteral("9O");

// The credit when it is not zero, else the debit.
Money rowAmount(Money debit, Money credit) { return credit.isZero() ? debit : credit; }

Money absolute(Money m) { return m < Money() ? -m : m; }

}  // namespace

// One row or group of detail-ledger rows.
struct SettlementHistory::Group {
    QString type, number, partner, currency, code, coType, coNumber, date, cancelNo;
    bool prepay = false;
    Money debit, credit, debitF, creditF;

    Money amount() const { return rowAmount(debit, credit); }
    Money amountF() const { return rowAmount(debitF, creditF); }

    // The positions of a result's columns, found once for all its rows
    // (-1 for a column the statement does not read).
    struct Columns {
        int type, number, partner, currency, code, coType, coNumber, date, cancelNo, prepay, debit, credit, debitF, creditF;
        explicit Columns(const RecordSet& rs)
            : type(rs.fieldIndex(QStringLiteral("cVouchType"))),
              number(rs.fieldIndex(QStringLiteral("cVouchID"))),
              partner(rs.fieldIndex(QStringLiteral("cDwCode"))),
              currency(rs.fieldIndex(QStringLiteral("cexch_name"))),
              code(rs.fieldIndex(QStringLiteral("cProcStyle"))),
              coType(rs.fieldIndex(QStringLiteral("cCoVouchType"))),
              coNumber(rs.fieldIndex(QStringLiteral("cCoVouchID"))),
              date(rs.fieldIndex(QStringLiteral("dRegDate"))),
              cancelNo(rs.fieldIndex(QStringLiteral("cCancelNo"))),
              prepay(rs.fieldIndex(QStringLiteral("bPrePay"))),
              debit(rs.fieldIndex(QStringLiteral("iDAmount"))),
              credit(rs.fieldIndex(QStringLiteral("iCAmount"))),
              debitF(rs.fieldIndex(QStringLiteral("iDAmount_f"))),
              creditF(rs.fieldIndex(QStringLiteral("iCAmount_f")))
        {
        }
    };

    static Group of(const RecordSet& rs, int row, const Columns& c)
    {
        Group g;
        const auto text = [&](int column) { return column < 0 ? QString() : rs.at(row, column).toString(); };
        const auto money = [&](int column) { return column < 0 ? Money() : rs.at(row, column).toMoney(); };
        g.type = text(c.type);
        g.number = text(c.number);
        g.partner = text(c.partner);
        g.currency = text(c.currency);
        g.code = text(c.code);
        g.coType = text(c.coType);
        g.coNumber = text(c.coNumber);
        g.date = text(c.date);
        g.cancelNo = text(c.cancelNo);
        g.prepay = c.prepay >= 0 && rs.at(row, c.prepay).toInt() == 1;
        g.debit = money(c.debit);
        g.credit = money(c.credit);
        g.debitF = money(c.debitF);
        g.creditF = money(c.creditF);
        return g;
    }
};

// The start amounts and what the lines so far settled of them.
struct SettlementHistory::Running {
    Money start, startF;
    Money total, totalF;

    void add(Money amount, Money amountF)
    {
        total += amount;
        totalF += amountF;
    }
    Money balance() const { return start - total; }
    Money balanceF() const { return startF - totalF; }
};

SettlementHistory::SettlementHistory(const Session& session)
    : m_session(session), m_db(*session.db), m_flag(sideText(session.side))
{
}

SettlementResult SettlementHistory::lines(const SettlementRequest& request)
{
    SettlementResult result;
    Running run;
    run.start = request.amount;
    run.startF = request.amountF;
    try {
        if (request.kind == SettledKind::Receipt) receiptLines(request, run, result.lines);
        else documentLines(request, run, result.lines);
    } catch (const Error& e) {
        result.error = e.description();
    }
    return result;
}

// The document's own posting summed, as two columns ("iOwn", "iOwn_f")
// the first statement of a history reads beside its rows, and its values.
QString SettlementHistory::ownColumns()
{
    // Found by its processing number alone, the flag and style checked on
    // its rows: sought through the flag and style first, SQLite took many
    // times as long inside the larger statement.
    const QString where = QStringLiteral("FROM Ap_Detail o WHERE o.cCancelNo = ? AND o.cFlag || '' = ? AND o.cProcStyle || '' = ? "
                                         "AND o.cVouchType = ? AND o.cVouchID = ?");
    return QStringLiteral("(SELECT SUM(o.iDAmount + o.iCAmount) ") + where + QStringLiteral(") AS iOwn, ") +
           QStringLiteral("(SELECT SUM(o.iDAmount_f + o.iCAmount_f) ") + where + QStringLiteral(") AS iOwn_f");
}

SqlParams SettlementHistory::ownParams(const SettlementRequest& r) const
{
    const SqlParams one{QStringLiteral("JZ") + r.typeCode + r.number, m_flag, r.typeCode, r.typeCode, r.number};
    SqlParams both = one;
    both.insert(both.end(), one.begin(), one.end());
    return both;
}

// The first statement of an invoice's or other document's history: its
// settlement rows (an invoice's grouped by event), the own posting beside.
QString SettlementHistory::firstSql(SettledKind kind)
{
    if (kind == SettledKind::Invoice)
        return QStringLiteral("SELECT MAX(cVouchType) AS cVouchType, MAX(cVouchID) AS cVouchID, dRegDate, cDwCode, "
                              "MAX(cexch_name) AS cexch_name, ") + kSums + QStringLiteral(", ") + ownColumns() +
               QStringLiteral(", cProcStyle, cCancelNo, cCoVouchType, cCoVouchID FROM Ap_Detail "
                              "WHERE cCoVouchType = ? AND cCoVouchID = ? AND cProcStyle >= '48' AND cProcStyle <> 'BZ' "
                              "AND iFlag <> 4 AND iFlag <> 7 AND (cProcStyle <> 'XJ' OR iFlag = 5) "
                              "GROUP BY dRegDate, cDwCode, cProcStyle, cCancelNo, cCoVouchType, cCoVouchID, "
                              "CASE WHEN cVouchType = '9O' THEN 1 ELSE 0 END "
                              "ORDER BY dRegDate, MIN(Auto_ID)");
    return QStringLiteral("SELECT Ap_Detail.*, ") + ownColumns() +
           QStringLiteral(" FROM Ap_Detail WHERE cCoVouchType = ? AND cCoVouchID = ? "
                          "AND (cProcStyle < 'P0' OR cProcStyle > 'R9') AND cProcStyle <> '9C' AND cProcStyle <> 'BZ' "
                          "AND cProcStyle <> 'TP' AND iFlag <> 4 AND iFlag <> 1 AND iFlag <> 7 "
                          "ORDER BY dRegDate, Auto_ID");
}

SqlParams SettlementHistory::firstParams(const SettlementRequest& r) const
{
    SqlParams params = ownParams(r);
    params.insert(params.end(), {r.typeCode, r.number});
    return params;
}

// A receipt's processings and its write-offs in one statement: first the
// events, one row per event with the own posting beside ("iPart" 0, in
// the order dRegDate, cProcStyle, cCancelNo), then every write-off's
// groups ("iPart" 1, grouped by write-off first, each write-off's groups
// as its own statement would give them).
QString SettlementHistory::receiptSql()
{
    const QString events =
        QStringLiteral("SELECT DISTINCT 0 AS iPart, dRegDate, cProcStyle, cCancelNo, ") + ownColumns() +
        QStringLiteral(", CAST(NULL AS TEXT) AS cVouchType, CAST(NULL AS TEXT) AS cVouchID, CAST(NULL AS TEXT) AS cDwCode, "
                       "CAST(NULL AS TEXT) AS cexch_name, CAST(NULL AS BIGINT) AS iDAmount, CAST(NULL AS BIGINT) AS iCAmount, "
                       "CAST(NULL AS BIGINT) AS iDAmount_f, CAST(NULL AS BIGINT) AS iCAmount_f, CAST(NULL AS INTEGER) AS bPrePay, "
                       "CAST(NULL AS TEXT) AS cCoVouchType, CAST(NULL AS TEXT) AS cCoVouchID FROM Ap_Detail "
                       "WHERE ((cCoVouchType = ? AND cCoVouchID = ?) OR (cVouchType = ? AND cVouchID = ?)) "
                       "AND (cProcStyle IN ('9P', '9H', '9K', '9L', '9M', '9I', '9J', '9N', 'XJ') OR iFlag = 5) AND cFlag = ?");
    const QString writeOffs =
        QStringLiteral("SELECT 1, MAX(dRegDate), MAX(cProcStyle), cCancelNo, NULL, NULL, cVouchType, cVouchID, cDwCode, "
                       "MAX(cexch_name), SUM(iDAmount), SUM(iCAmount), SUM(iDAmount_f), SUM(iCAmount_f), "
                       "CAST(bPrePay AS INTEGER), cCoVouchType, cCoVouchID "
                       "FROM Ap_Detail WHERE ((cCoVouchType = ? AND cCoVouchID = ?) OR (cVouchType = ? AND cVouchID = ?)) "
                       "AND iFlag < 6 AND iFlag <> 1 AND iFlag <> 3 AND cProcStyle = '9P' "
                       "AND (cVouchType <> '9O' OR (cCoVouchType = ? AND cCoVouchID = ?)) AND cFlag = ? "
                       "GROUP BY cCancelNo, cDwCode, CAST(bPrePay AS INTEGER), cVouchType, cVouchID, cCoVouchType, cCoVouchID");
    // The events' order keys are NULL on the write-offs' rows.
    return QStringLiteral("SELECT * FROM (") + events + QStringLiteral(" UNION ALL ") + writeOffs +
           QStringLiteral(") u ORDER BY iPart, CASE WHEN iPart = 0 THEN dRegDate END, CASE WHEN iPart = 0 THEN cProcStyle END, "
                          "cCancelNo, cDwCode, bPrePay, cVouchType, cVouchID, cCoVouchType, cCoVouchID");
}

SqlParams SettlementHistory::receiptParams(const SettlementRequest& r) const
{
    SqlParams params = ownParams(r);
    params.insert(params.end(), {r.typeCode, r.number, r.typeCode, r.number, m_flag});
    params.insert(params.end(), {r.typeCode, r.number, r.typeCode, r.number, r.typeCode, r.number, m_flag});
    return params;
}

// A receipt's cash settlements, keyed by the receipt and its partner.
QString SettlementHistory::cashSql()
{
    return QStringLiteral("SELECT MAX(cVouchType) AS cVouchType, MAX(cVouchID) AS cVouchID, cDwCode, MAX(cexch_name) AS cexch_name, ") +
           kSums +
           QStringLiteral(", CAST(bPrePay AS INTEGER) AS bPrePay, cCoVouchType, cCoVouchID FROM Ap_Detail "
                          "WHERE cVouchType = ? AND cVouchID = ? AND cDwCode = ? AND cProcStyle = 'XJ' "
                          "AND (iFlag = 5 OR bPrePay = 1) AND cFlag = ? "
                          "GROUP BY cDwCode, CAST(bPrePay AS INTEGER), cCoVouchType, cCoVouchID "
                          "ORDER BY cDwCode, CAST(bPrePay AS INTEGER), cCoVouchType, cCoVouchID");
}

// One processing's rows by its number.
QString SettlementHistory::processingSql()
{
    return QStringLiteral("SELECT MAX(cVouchType) AS cVouchType, MAX(cVouchID) AS cVouchID, MAX(dRegDate) AS dRegDate, cDwCode, "
                          "MAX(cexch_name) AS cexch_name, ") + kSums +
           QStringLiteral(", MAX(cProcStyle) AS cProcStyle, CAST(bPrePay AS INTEGER) AS bPrePay, cCoVouchType, cCoVouchID "
                          "FROM Ap_Detail WHERE cCancelNo = ? AND iFlag < 6 AND iFlag <> 1 AND iFlag <> 3 "
                          "AND ((cProcStyle <> '9I' AND cProcStyle <> '9J') OR cVouchType LIKE '4%') AND cProcStyle <> '9E' "
                          "AND (cProcStyle <> '9H' OR iDAmount <> 0) AND cFlag = ? "
                          "GROUP BY cDwCode, CAST(bPrePay AS INTEGER), cCoVouchType, cCoVouchID "
                          "ORDER BY cDwCode, CAST(bPrePay AS INTEGER), cCoVouchType, cCoVouchID");
}

QList<SettlementHistory::Statement> SettlementHistory::statements(const SettlementRequest& r, const QString& cancelNo) const
{
    return {{QStringLiteral("invoice's settlements"), firstSql(SettledKind::Invoice), firstParams(r)},
            {QStringLiteral("document's settlements"), firstSql(SettledKind::Document), firstParams(r)},
            {QStringLiteral("receipt's processings and write-offs"), receiptSql(), receiptParams(r)},
            {QStringLiteral("receipt's cash settlements"), cashSql(), {r.typeCode, r.number, r.partner, m_flag}},
            {QStringLiteral("one processing"), processingSql(), {cancelNo, m_flag}}};
}

void SettlementHistory::signStart(const RecordSet& rs, Running& run)
{
    // The list gives a red document's amounts (a credit other document of
    // receivables, a refund) as positive, while its own posting and every
    // settlement of it are negative in the ledger: the start takes the
    // posting's sign, or the balance would grow with each settlement.
    // The first row carries the posting (a receipt's first event).
    if (rs.eof() || (rs.hasField(QStringLiteral("iPart")) && rs.at(0, QStringLiteral("iPart")).toInt() != 0)) return;
    const Money own = rs.at(0, QStringLiteral("iOwn")).toMoney();
    const Money ownF = rs.at(0, QStringLiteral("iOwn_f")).toMoney();
    if (own < Money() && run.start > Money()) run.start = -run.start;
    if (ownF < Money() && run.startF > Money()) run.startF = -run.startF;
}

void SettlementHistory::documentLines(const SettlementRequest& r, Running& run, QList<HistoryLine>& out)
{
    // Neither statement asks the side: the document's type and number name
    // its counter rows. Rows of one date keep the order they were written in.
    // The document's own posting comes with the rows (its sign turns the
    // start), so one statement serves the whole history. A cash discount is
    // a line of its own beside the receipt that granted it.
    const RecordSet rs = m_db.query(firstSql(r.kind), firstParams(r));
    signStart(rs, run);
    const Group::Columns columns(rs);
    for (int i = 0; i < rs.recordCount(); ++i) {
        const Group g = Group::of(rs, i, columns);
        const bool negated = g.code == QLatin1String("9M") || g.code == QLatin1String("9N");
        const Money amount = negated ? -g.amount() : g.amount();
        const Money amountF = negated ? -g.amountF() : g.amountF();
        run.add(amount, amountF);
        HistoryLine l;
        const QDate d = readDate(g.date, {.time = false, .oneSeparator = true});
        l.date = d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
        if (g.type == kDiscountType) {
            // Named for what it is, with the receipt that granted it.
            l.style = typeName(kDiscountType);
            l.settleNumber = discountReceipt(g);
        } else {
            l.style = typeName(g.code);
            if (g.code == QLatin1String("XJ") || g.code == QLatin1String("9P")) l.settleNumber = g.number;
        }
        l.currency = g.currency;
        l.amountF = amountF;
        l.balanceF = run.balanceF();
        l.amount = amount;
        l.balance = run.balance();
        out << l;
    }
}

void SettlementHistory::receiptLines(const SettlementRequest& r, Running& run, QList<HistoryLine>& out)
{
    const RecordSet rs = m_db.query(receiptSql(), receiptParams(r));
    signStart(rs, run);
    // The write-offs' groups handed out event by event.
    QList<std::pair<QString, QString>> events;
    QHash<QString, QList<Group>> writeOffs;
    const Group::Columns columns(rs);
    const int part = rs.fieldIndex(QStringLiteral("iPart"));
    for (int i = 0; i < rs.recordCount(); ++i) {
        if (rs.at(i, part).toInt() == 0) {
            events.append({rs.at(i, columns.code).toString(), rs.at(i, columns.cancelNo).toString()});
        } else {
            Group g = Group::of(rs, i, columns);
            writeOffs[g.cancelNo] << std::move(g);
        }
    }
    for (const auto& [code, cancelNo] : events) {
        if (code == QLatin1String("XJ")) cashLines(r, run, out);
        else if (code == QLatin1String("9P")) writeOffLines(r, writeOffs.value(cancelNo), run, out);
        else processingLines(r, cancelNo, run, out);
    }
}

void SettlementHistory::cashLines(const SettlementRequest& r, Running& run, QList<HistoryLine>& out)
{
    // Keyed by the receipt, not by the processing.
    const RecordSet rs = m_db.query(cashSql(), {r.typeCode, r.number, r.partner, m_flag});
    const Group::Columns columns(rs);
    for (int i = 0; i < rs.recordCount(); ++i) {
        const Group g = Group::of(rs, i, columns);
        QString style;
        if (g.prepay) {
            style = m_session.side == Side::AP ? QStringLiteral("预付款") : QStringLiteral("预收款");
            run.add(-g.amount(), -g.amountF());
        } else {
            style = QStringLiteral("现结");
            run.add(g.amount(), g.amountF());
        }
        HistoryLine l = receiptLine(g, style, g.coType.isEmpty() ? g.type : g.coType,
                                       g.coNumber.isEmpty() ? g.number : g.coNumber, run);
        l.amountF = g.amountF();
        l.amount = g.amount();
        out << l;
    }
}

std::pair<Money, Money> SettlementHistory::noteAmounts(const Group& g) const
{
    const auto one = [&](Money debit, Money credit) {
        if (m_session.side == Side::AP) return credit.isZero() ? debit : -credit;
        return credit.isZero() ? -debit : credit;
    };
    return {one(g.debit, g.credit), one(g.debitF, g.creditF)};
}

HistoryLine SettlementHistory::receiptLine(const Group& g, const QString& style, const QString& typeCode,
                                              const QString& number, const Running& run)
{
    HistoryLine l;
    l.partnerName = partnerName(g.partner);
    l.style = style;
    l.typeName = typeName(typeCode);
    l.number = number;
    l.currency = g.currency;
    l.balanceF = run.balanceF();
    l.balance = run.balance();
    return l;
}

void SettlementHistory::writeOffLines(const SettlementRequest& r, const QList<Group>& groups, Running& run,
                                      QList<HistoryLine>& out)
{
    for (const Group& g : groups) {
        const bool own = g.type == r.typeCode && g.number == r.number;
        const bool pointsAtReceipt = g.coType == r.typeCode && g.coNumber == r.number;
        if (own && pointsAtReceipt) continue;
        auto [amount, amountF] = g.coType == QLatin1String("9Q") ? noteAmounts(g) : std::pair{g.amount(), g.amountF()};
        QString typeCode = g.coType.isEmpty() ? g.type : g.coType;
        QString number = g.coNumber.isEmpty() ? g.number : g.coNumber;
        if (!own && pointsAtReceipt) {
            amount = -amount;
            amountF = -amountF;
            typeCode = g.type;
            number = g.number;
        }
        run.add(amount, amountF);
        HistoryLine l = receiptLine(g, typeName(QStringLiteral("9P")), typeCode, number, run);
        l.amountF = amountF;
        l.amount = amount;
        out << l;
    }
}

void SettlementHistory::processingLines(const SettlementRequest& r, const QString& cancelNo, Running& run,
                                        QList<HistoryLine>& out)
{
    // In a stable order, so the share of a "9N", "9L" or "9K" processing
    // goes to the same documents on every run and database.
    const RecordSet rs = m_db.query(processingSql(), {cancelNo, m_flag});
    if (rs.isEmpty()) return;
    const bool ap = m_session.side == Side::AP;
    const auto own = [&](const Group& g) { return g.type == r.typeCode && g.number == r.number; };
    const auto shared = [&](const QString& code) {
        return code == QLatin1String("9N") || (code == QLatin1String("9L") && ap) || (code == QLatin1String("9K") && !ap);
    };
    QList<Group> groups;
    const Group::Columns columns(rs);
    for (int i = 0; i < rs.recordCount(); ++i) groups << Group::of(rs, i, columns);

    // The receipt's share: what its own groups moved, to be handed out.
    Money left, leftF;
    const QString first = groups.front().code;
    if (first == QLatin1String("9N") || first == QLatin1String("9L") || first == QLatin1String("9K")) {
        for (const Group& g : groups)
            if (own(g)) {
                left -= g.amount();
                leftF -= g.amountF();
            }
    }
    for (const Group& g : groups) {
        const bool isOwn = own(g);
        const bool pointsAtReceipt = g.coType == r.typeCode && g.coNumber == r.number;
        if (g.type.startsWith(QLatin1Char('4')) && (g.code == QLatin1String("9K") || g.code == QLatin1String("9L"))) continue;
        if (!isOwn && (g.code == QLatin1String("9M") || g.code == QLatin1String("9I") || g.code == QLatin1String("9J"))) continue;
        if (isOwn && g.code == QLatin1String("9P") && pointsAtReceipt) continue;
        if (g.code == QLatin1String("9N") && pointsAtReceipt) continue;
        Money amount, amountF;
        if (g.coType == QLatin1String("9Q")) {
            std::tie(amount, amountF) = noteAmounts(g);
        } else if (shared(g.code)) {
            if (leftF.isZero()) continue;
            amount = g.amount();
            amountF = g.amountF();
            if (absolute(left) < absolute(amount)) amount = left;
            if (absolute(leftF) < absolute(amountF)) amountF = leftF;
            left -= amount;
            leftF -= amountF;
        } else {
            amount = g.amount();
            amountF = g.amountF();
            const bool receiptType = g.type == (ap ? QLatin1String("49") : QLatin1String("48"));
            if (g.code == QLatin1String("9M") && receiptType) {
                amount = -amount;
                amountF = -amountF;
            }
        }
        QString typeCode = g.coType.isEmpty() ? g.type : g.coType;
        QString number = g.coNumber.isEmpty() ? g.number : g.coNumber;
        if (g.code == QLatin1String("9P") && !isOwn && pointsAtReceipt) {
            amount = -amount;
            amountF = -amountF;
            typeCode = g.type;
            number = g.number;
        }
        run.add(amount, amountF);
        HistoryLine l = receiptLine(g, typeName(g.code), typeCode, number, run);
        l.amountF = amountF;
        l.amount = amount;
        out << l;
    }
}

QString SettlementHistory::discountReceipt(const Group& g)
{
    // The discount's own number is the processing's "ZK" number; the
    // receipt or payment of the same write-off of the document is the
    // one the user knows.
    const QString receipt = m_db.scalar(QStringLiteral("SELECT MAX(cVouchID) FROM Ap_Detail WHERE cCancelNo = ? AND cProcStyle = ? "
                                                       "AND cCoVouchType = ? AND cCoVouchID = ? AND cDwCode = ? "
                                                       "AND cVouchType <> ?"),
                                        {g.cancelNo, g.code, g.coType, g.coNumber, g.partner, kDiscountType})
                                .toString();
    return receipt.isEmpty() ? g.number : receipt;
}

QString SettlementHistory::typeName(const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty()) return QString();
    const auto it = m_typeNames.constFind(c);
    if (it != m_typeNames.cend()) return *it;
    // Endorsement is a receivables processing whatever the side.
    const QString letter = c == QLatin1String("9E") ? QStringLiteral("R") : sideLetter(m_session.side);
    const QString name = m_db.scalar(QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode = ? AND cFlag LIKE ? "
                                                    "ORDER BY cTypeCode LIMIT 1"),
                                     {c, QStringLiteral("%") + letter + QStringLiteral("%")})
                             .toString();
    m_typeNames.insert(c, name);
    return name;
}

QString SettlementHistory::partnerName(const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty()) return QString();
    const auto it = m_partnerNames.constFind(c);
    if (it != m_partnerNames.cend()) return *it;
    // The partner's short name, as the public service's unit lookup gives it.
    const QString name = m_session.side == Side::AP
        ? m_db.scalar(QStringLiteral("SELECT cVenAbbName FROM Vendor WHERE cVenCode = ?"), {c}).toString()
        : m_db.scalar(QStringLiteral("SELECT cCusAbbName FROM Customer WHERE cCusCode = ?"), {c}).toString();
    m_partnerNames.insert(c, name);
    return name;
}

}  // namespace arap
