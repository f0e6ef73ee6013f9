// The pass over a received file's bills: each marked bill read once in
// the file's order with its lines, checked against the account set as
// after this run's master data, and staged in the connection's temporary
// tables; then the write, which moves the staged bills into the account
// set together and checks again one by one only what changed meanwhile.
#include "remote/BillImporter.h"

#include "platform/db/ForwardReader.h"
#include "platform/session/Writes.h"

#include <algorithm>

namespace arap::billimport {

namespace {

// The columns a staged bill carries to the write, beside its values: the
// order met and the local copy it replaces as checked (id, version). The
// ids new bills get are kept apart, in arap_stage_id, rather than written
// back into the wide staged rows.
const char* const kStageHeadExtra = "seq BIGINT, localId BIGINT, localTs BIGINT";

// Bills read before their local copies are looked up together; as many
// as fill whole statements of staged rows when each bill has one line.
constexpr int kPendingBills = 256;
// Staged rows stored by one statement (their values stay under 999).
constexpr int kHeadsPerInsert = 16;
constexpr int kLinesPerInsert = 32;
// File rows marked by one statement.
constexpr int kMarksPerUpdate = 200;

QString marksOf(int columns, int rows)
{
    QString one = QStringLiteral("(?");
    for (int i = 1; i < columns; ++i) one += QStringLiteral(",?");
    one += QLatin1Char(')');
    QStringList all;
    for (int i = 0; i < rows; ++i) all << one;
    return all.join(u',');
}

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(u',');
}

}  // namespace

void Importer::openStage()
{
    dropStage();
    // SQLite stages outside any transaction, a commit per statement: the
    // connection's private temporary store needs no journal on disk.
    if (m_db.isSqlite()) m_db.query(QStringLiteral("PRAGMA temp.journal_mode = MEMORY"));
    // Same columns and types as the local tables, none of their keys.
    QStringList headColumns;
    for (const char* c : kHead) headColumns << QLatin1String(c);
    for (const char* c : kHeadSet) headColumns << QLatin1String(c);
    m_headColumns = headColumns;
    m_lineColumns.clear();
    for (const char* c : kLine) m_lineColumns << QLatin1String(c);
    for (const char* c : kLineSet) m_lineColumns << QLatin1String(c);
    m_db.exec(QStringLiteral("CREATE TEMP TABLE arap_stage_bill AS SELECT %1 FROM Ap_CloseBill WHERE 1 = 0").arg(headColumns.join(u',')));
    for (const QString& extra : QString::fromLatin1(kStageHeadExtra).split(QStringLiteral(", ")))
        m_db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(stageName("arap_stage_bill"), extra));
    m_db.exec(QStringLiteral("CREATE TEMP TABLE arap_stage_line AS SELECT %1 FROM Ap_CloseBills WHERE 1 = 0").arg(m_lineColumns.join(u',')));
    m_db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN seq BIGINT").arg(stageName("arap_stage_line")));
    const QString indexSchema = m_db.isSqlite() ? QStringLiteral("temp.") : QString();
    m_db.exec(QStringLiteral("CREATE INDEX %1ix_arap_stage_line ON arap_stage_line (seq)").arg(indexSchema));
    m_db.exec(QStringLiteral("CREATE UNIQUE INDEX %1ix_arap_stage_bill ON arap_stage_bill (seq)").arg(indexSchema));
    m_db.exec(QStringLiteral("CREATE TEMP TABLE arap_stage_id (seq BIGINT PRIMARY KEY, iID BIGINT)"));
    m_staging = true;
}

void Importer::dropStage()
{
    m_stagedHeads.clear();
    m_stagedLines.clear();
    m_staging = false;
    for (const char* t : {"arap_stage_bill", "arap_stage_line", "arap_stage_id"})
        m_db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(stageName(t)));
}

void Importer::unstage()
{
    m_left.clear();
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(stageName("arap_stage_bill")));
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(stageName("arap_stage_line")));
}

void Importer::StageBills(const QList<SendRow>& rows, const std::function<void(int)>& progress)
{
    const int total = int(rows.size());
    // The marked bills; a number the list names again is checked after
    // the first copy is written.
    int marked = 0;
    for (int i = 0; i < total; ++i) {
        const SendRow& row = rows.at(i);
        if (!row.marked) continue;
        const QString type = row.typeName == QStringLiteral("收款单") ? QStringLiteral("48") : QStringLiteral("49");
        const QString key = billKey(type, row.number);
        if (m_wanted.contains(key)) {
            m_left.push_back({i, {type, row.number}});
            continue;
        }
        m_wanted.insert(key, Wanted{i, type, row.number});
        ++marked;
    }
    // Bills a newer mail of the site brought: few, read at once.
    if (!m_site.isEmpty())
        for (RecordSet rs = m_db.query(QStringLiteral("SELECT cVouchType, cVouchID, dMailDate FROM arap_RemoteReceived WHERE cFlag = ? AND "
                                                      "cSite = ? AND dMailDate > ?"),
                                       {m_s.sysId(), m_site, m_mailDate});
             !rs.eof(); rs.moveNext())
            m_newer.insert(billKey(rs.field(0).toString(), rs.field(1).toString()), rs.field(2).toString());

    // The file's bills and their lines, both in the order of the bills'
    // rows: a bill's lines are those that follow it with its row. CROSS
    // JOIN keeps the bills outside, so the lines come bill by bill through
    // their key instead of all sorted at once.
    ForwardReader heads(m_file, QStringLiteral("SELECT rowid AS %1, * FROM main.Ap_CloseBill ORDER BY rowid").arg(kRowIdColumn));
    ForwardReader lines(m_file, QStringLiteral("SELECT b.rowid AS %1, l.* FROM main.Ap_CloseBill b CROSS JOIN main.Ap_CloseBills l "
                                               "ON l.iID = b.iid ORDER BY b.rowid, l.rowid")
                                    .arg(kRowIdColumn));
    const int typeAt = heads.fieldIndex(QStringLiteral("cVouchType"));
    const int numberAt = heads.fieldIndex(QStringLiteral("cVouchID"));
    if (typeAt < 0 || numberAt < 0) fail(QStringLiteral("StageBills"), QStringLiteral("单据表缺少单据类型或单据号"));
    const int headColumns = int(heads.fields()->names.size());
    bool lineRead = lines.next();
    const int lineColumns = lineRead ? int(lines.fields()->names.size()) : 0;

    std::vector<Pending> pending;
    pending.reserve(kPendingBills);
    int met = 0;
    int shown = 0;
    const auto show = [&] {
        // The last value, the number of rows, only once every bill is checked.
        const int now = marked == 0 ? 0 : int(qint64(met) * total / marked);
        if (progress && now > shown && now < total) progress(shown = now);
    };
    while (met < marked && heads.next()) {
        const auto found = m_wanted.find(billKey(heads.value(typeAt).toString(), heads.value(numberAt).toString()));
        if (found == m_wanted.end()) continue;
        const qint64 row = heads.value(0).toInt64();
        found->fileRows.push_back(row);
        if (found->met) continue;
        found->met = true;
        QVariantList head;
        head.reserve(headColumns);
        for (int i = 0; i < headColumns; ++i) head.push_back(heads.value(i).value());
        QList<QVariantList> billLines;
        while (lineRead && lines.value(0).toInt64() < row) lineRead = lines.next();
        for (; lineRead && lines.value(0).toInt64() == row; lineRead = lines.next()) {
            QVariantList line;
            line.reserve(lineColumns);
            for (int i = 0; i < lineColumns; ++i) line.push_back(lines.value(i).value());
            billLines.push_back(std::move(line));
        }
        pending.push_back({&*found, RecordSet(heads.fields(), {head}),
                           lineColumns == 0 ? RecordSet() : RecordSet(lines.fields(), std::move(billLines))});
        ++met;
        if (int(pending.size()) >= kPendingBills) {
            checkPending(pending);
            show();
        }
    }
    checkPending(pending);
    // Rows of a bill met again further on carry its mark as well.
    for (; heads.next();) {
        const auto found = m_wanted.find(billKey(heads.value(typeAt).toString(), heads.value(numberAt).toString()));
        if (found != m_wanted.end()) found->fileRows.push_back(heads.value(0).toInt64());
    }
    heads.close();
    lines.close();
    if (met < marked) {
        const Wanted* first = nullptr;
        for (const Wanted& w : std::as_const(m_wanted))
            if (!w.met && (!first || w.seq < first->seq)) first = &w;
        fail(QStringLiteral("StageBills"), QStringLiteral("单据[%1]不存在").arg(first->number));
    }
    flushStage();
    std::sort(m_left.begin(), m_left.end());
    m_staging = false;
    m_undecided = false;
    if (progress && total > 0) progress(total);
}

void Importer::checkPending(std::vector<Pending>& pending)
{
    if (pending.empty()) return;
    // The local copies of these bills, one statement for all of them; the
    // list is padded so the statement's text stays the same.
    SqlParams params{m_s.sysId(), QStringLiteral("48"), QStringLiteral("49")};
    for (int i = 0; i < kPendingBills; ++i) params.push_back(pending.at(std::min<size_t>(i, pending.size() - 1)).wanted->number);
    const RecordSet local = m_db.query(QStringLiteral("SELECT * FROM Ap_CloseBill WHERE cFlag = ? AND cVouchType IN (?, ?) AND cVouchID IN (%1) "
                                                      "ORDER BY iID")
                                           .arg(placeholders(kPendingBills)),
                                       params);
    QHash<QString, int> localAt;
    for (int i = 0; i < local.recordCount(); ++i) {
        const QString key = billKey(local.at(i, QStringLiteral("cVouchType")).toString(), local.at(i, QStringLiteral("cVouchID")).toString());
        if (!localAt.contains(key)) localAt.insert(key, i);
    }
    for (const Pending& p : pending) {
        const auto at = localAt.constFind(billKey(p.wanted->type, p.wanted->number));
        if (at == localAt.constEnd()) {
            stageBill(p, RecordSet());
        } else {
            RecordSet copy = local;
            copy.moveTo(*at);
            stageBill(p, copy);
        }
    }
    pending.clear();
    // PostgreSQL: each batch of the stage is a transaction of the
    // connection's own temporary tables, locking nothing of others (on
    // SQLite a transaction would take the account set's write lock).
    if (m_db.isSqlite()) {
        flushStage();
    } else {
        Transaction batch(m_db);
        flushStage();
        batch.commit();
    }
}

void Importer::stageBill(const Pending& p, const RecordSet& local)
{
    const QString& type = p.wanted->type;
    const QString& number = p.wanted->number;
    m_undecided = false;
    std::vector<SqlValue> checked;
    QString refusal = billRefusal(p.head, local, p.lines, &checked);
    ColumnValues values;
    std::vector<ColumnValues> lineRows;
    if (refusal.isEmpty() && !m_undecided) {
        values = headValues(p.head, &checked);
        lineRows = lineValues(p.lines);
    }
    if (m_undecided) {
        m_left.push_back({p.wanted->seq, {type, number}});
        return;
    }
    if (refusal.isEmpty() && !m_site.isEmpty()) {
        const auto newer = m_newer.constFind(billKey(type, number));
        if (newer != m_newer.constEnd()) refusal = QStringLiteral("已导入过该单据%1的较新邮件，较早的邮件不能覆盖").arg(*newer);
    }
    if (!refusal.isEmpty()) {
        markFile(type, number, 0, refusal);
        return;
    }
    if (values.size() != size_t(m_headColumns.size()))
        fail(QStringLiteral("StageBills"), QStringLiteral("单据[%1]的列数不对").arg(number));
    const qint64 seq = p.wanted->seq + 1;
    SqlParams params;
    params.reserve(values.size() + 3);
    for (auto& [name, value] : values) params.push_back(std::move(value));
    params.push_back(SqlValue(seq));
    params.push_back(local.eof() ? SqlValue(kNull) : SqlValue(local[QStringLiteral("iID")].toInt64()));
    params.push_back(local.eof() ? SqlValue(kNull) : SqlValue(local[QStringLiteral("Zorvts")].toInt64()));
    m_stagedHeads.push_back(std::move(params));
    for (ColumnValues& line : lineRows) {
        SqlParams lp;
        lp.reserve(line.size() + 1);
        for (auto& [name, value] : line) lp.push_back(std::move(value));
        lp.push_back(SqlValue(seq));
        m_stagedLines.push_back(std::move(lp));
    }
    markFile(type, number, 1, local.eof() ? QStringLiteral("追加") : QStringLiteral("覆盖"));
}

void Importer::flushStage()
{
    const auto store = [&](std::vector<SqlParams>& rows, const QString& table, const QString& columns, int width, int perInsert) {
        size_t at = 0;
        const auto run = [&](int n) {
            SqlParams params;
            params.reserve(size_t(width) * n);
            for (int i = 0; i < n; ++i, ++at)
                for (SqlValue& v : rows[at]) params.push_back(std::move(v));
            m_db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, columns, marksOf(width, n)), params);
        };
        while (rows.size() - at >= size_t(perInsert)) run(perInsert);
        while (at < rows.size()) run(1);
        rows.clear();
    };
    store(m_stagedHeads, stageName("arap_stage_bill"), m_headColumns.join(u',') + QStringLiteral(",seq,localId,localTs"),
          int(m_headColumns.size()) + 3, kHeadsPerInsert);
    store(m_stagedLines, stageName("arap_stage_line"), m_lineColumns.join(u',') + QStringLiteral(",seq"), int(m_lineColumns.size()) + 1,
          kLinesPerInsert);
}

void Importer::WriteStaged()
{
    const QString bills = stageName("arap_stage_bill");
    const QString stagedLines = stageName("arap_stage_line");
    // A local copy entered, changed or worked on since it was checked: the
    // bill is checked again, in the write.
    std::vector<std::pair<int, std::pair<QString, QString>>> again;
    for (RecordSet rs = m_db.query(QStringLiteral("SELECT s.seq, s.cVouchType, s.cVouchID FROM %1 s LEFT JOIN Ap_CloseBill b ON "
                                                  "b.iID = (SELECT MIN(x.iID) FROM Ap_CloseBill x WHERE x.cFlag = ? AND "
                                                  "x.cVouchType = s.cVouchType AND x.cVouchID = s.cVouchID) "
                                                  "WHERE COALESCE(b.iID, 0) <> COALESCE(s.localId, 0) OR "
                                                  "COALESCE(b.Zorvts, 0) <> COALESCE(s.localTs, 0) OR (b.iID IS NOT NULL AND "
                                                  "(COALESCE(b.bReceived, 0) = 0 OR COALESCE(b.bToBank, 0) <> 0 OR "
                                                  "COALESCE(b.bFromBank, 0) <> 0 OR COALESCE(b.cCheckMan, '') <> '')) ORDER BY s.seq")
                                       .arg(bills),
                                   {m_s.sysId()});
         !rs.eof(); rs.moveNext()) {
        again.push_back({int(rs.field(0).toInt64() - 1), {rs.field(1).toString(), rs.field(2).toString()}});
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE seq = ?").arg(bills), {rs.field(0).toInt64()});
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE seq = ?").arg(stagedLines), {rs.field(0).toInt64()});
    }

    // Received copies replaced in place, each keeping its id.
    QStringList sets;
    for (const QString& c : m_headColumns) sets << QStringLiteral("%1 = s.%1").arg(c);
    const QString replace = QStringLiteral("UPDATE Ap_CloseBill SET %1, Zorvts = Ap_CloseBill.Zorvts + 1 FROM %2 s "
                                           "WHERE s.seq = ? AND Ap_CloseBill.iID = s.localId")
                                .arg(sets.join(u','), bills);
    for (RecordSet rs = m_db.query(QStringLiteral("SELECT seq, localId FROM %1 WHERE localId IS NOT NULL ORDER BY seq").arg(bills)); !rs.eof();
         rs.moveNext()) {
        docWrite(m_s, replace, {rs.field(0).toInt64()});
        docWrite(m_s, QStringLiteral("DELETE FROM Ap_CloseBills WHERE iID = ?"), {rs.field(1).toInt64()});
    }
    // New bills together, their ids drawn first in the list's order, so
    // each row is written once, Auto_ID with it. SQLite: the write holds
    // the only write lock, and the ids follow the largest ever given, as
    // the table's own would; PostgreSQL: from the table's own sequence.
    const QString ids = stageName("arap_stage_id");
    if (m_db.isSqlite())
        m_db.exec(QStringLiteral("INSERT INTO %1 (seq, iID) SELECT seq, (SELECT max(COALESCE((SELECT seq FROM sqlite_sequence WHERE "
                                 "lower(name) = 'ap_closebill'), 0), COALESCE((SELECT MAX(iID) FROM Ap_CloseBill), 0))) + "
                                 "ROW_NUMBER() OVER (ORDER BY seq) FROM %2 WHERE localId IS NULL")
                      .arg(ids, bills));
    else
        m_db.exec(QStringLiteral("INSERT INTO %1 (seq, iID) SELECT seq, nextval(pg_get_serial_sequence('ap_closebill', 'iid')) FROM "
                                 "(SELECT seq FROM %2 WHERE localId IS NULL ORDER BY seq) o")
                      .arg(ids, bills));
    const QString columns = m_headColumns.join(u',');
    QStringList fromBills;
    for (const QString& c : m_headColumns) fromBills << QStringLiteral("s.") + c;
    docWrite(m_s, QStringLiteral("INSERT INTO Ap_CloseBill (iID, Auto_ID, %1) SELECT n.iID, n.iID, %2 FROM %3 s JOIN %4 n ON n.seq = s.seq "
                                 "ORDER BY s.seq")
                      .arg(columns, fromBills.join(u','), bills, ids));
    const QString lineColumns = m_lineColumns.join(u',');
    QStringList fromLines;
    for (const QString& c : m_lineColumns) fromLines << QStringLiteral("l.") + c;
    docWrite(m_s, QStringLiteral("INSERT INTO Ap_CloseBills (iID, %1) SELECT COALESCE(s.localId, n.iID), %2 FROM %3 l JOIN %4 s ON s.seq = l.seq "
                                 "LEFT JOIN %5 n ON n.seq = l.seq ORDER BY l.seq")
                      .arg(lineColumns, fromLines.join(u','), stagedLines, bills, ids));
    if (!m_site.isEmpty()) {
        write(QStringLiteral("INSERT INTO arap_RemoteReceived"));
        m_db.exec(QStringLiteral("INSERT INTO arap_RemoteReceived (cFlag, cSite, cVouchType, cVouchID, dMailDate, cMessageId) "
                                 "SELECT ?, ?, cVouchType, cVouchID, ?, ? FROM %1 WHERE seq > 0 ON CONFLICT (cFlag, cSite, cVouchType, cVouchID) "
                                 "DO UPDATE SET dMailDate = excluded.dMailDate, cMessageId = excluded.cMessageId")
                      .arg(bills),
                  {m_s.sysId(), m_site, m_mailDate, m_messageId.left(255)});
    }
    // Checked again, then those left, in the order the list names them.
    for (const auto& [seq, bill] : again) ImportOneBill(bill.first, bill.second);
    for (const auto& [seq, bill] : m_left) ImportOneBill(bill.first, bill.second);
}

QString Importer::staleRefusal(const QString& type, const QString& number)
{
    if (m_site.isEmpty()) return QString();
    RecordSet seen = m_db.query(QStringLiteral("SELECT dMailDate, cMessageId FROM arap_RemoteReceived WHERE cFlag = ? AND cSite = ? "
                                               "AND cVouchType = ? AND cVouchID = ?"),
                                {m_s.sysId(), m_site, type, number});
    if (seen.eof()) return QString();
    const QString newest = textOf(seen, QStringLiteral("dMailDate"));
    if (newest <= m_mailDate) return QString();
    return QStringLiteral("已导入过该单据%1的较新邮件，较早的邮件不能覆盖").arg(newest);
}

void Importer::rememberMail(const QString& type, const QString& number)
{
    if (m_site.isEmpty()) return;
    write(QStringLiteral("INSERT INTO arap_RemoteReceived"));
    m_db.exec(QStringLiteral("INSERT INTO arap_RemoteReceived (cFlag, cSite, cVouchType, cVouchID, dMailDate, cMessageId) "
                             "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (cFlag, cSite, cVouchType, cVouchID) "
                             "DO UPDATE SET dMailDate = excluded.dMailDate, cMessageId = excluded.cMessageId"),
              {m_s.sysId(), m_site, type, number, m_mailDate, m_messageId.left(255)});
}

void Importer::markFile(const QString& type, const QString& number, int imported, const QString& msg)
{
    const auto found = m_wanted.find(billKey(type, number));
    if (found != m_wanted.end()) {
        found->imported = imported;
        found->msg = msg;
        found->written = false;
        return;
    }
    // A bill the list did not mark (never met by a run): marked by its number.
    indexFile();
    m_file.exec(QStringLiteral("UPDATE main.Ap_CloseBill SET iImported = ?, cMsg = ? WHERE rowid IN "
                               "(SELECT rid FROM temp.arap_bill_keys WHERE cVouchType = ? AND cVouchID = ?)"),
                {imported, msg, type, number});
}

void Importer::writeMarks()
{
    // The file rows by outcome, each outcome's rows a batch at a time.
    QHash<std::pair<int, QString>, std::vector<qint64>> byOutcome;
    for (Wanted& w : m_wanted) {
        if (w.imported < 0 || w.written) continue;
        auto& rowsOf = byOutcome[{w.imported, w.msg}];
        rowsOf.insert(rowsOf.end(), w.fileRows.begin(), w.fileRows.end());
        w.written = true;
    }
    const QString sql = QStringLiteral("UPDATE main.Ap_CloseBill SET iImported = ?, cMsg = ? WHERE rowid IN (%1)").arg(placeholders(kMarksPerUpdate));
    for (auto it = byOutcome.cbegin(); it != byOutcome.cend(); ++it) {
        const std::vector<qint64>& rows = it.value();
        for (size_t at = 0; at < rows.size(); at += kMarksPerUpdate) {
            SqlParams params{it.key().first, it.key().second};
            for (size_t i = 0; i < size_t(kMarksPerUpdate); ++i) params.push_back(rows[std::min(at + i, rows.size() - 1)]);
            m_file.exec(sql, params);
        }
    }
}

}  // namespace arap::billimport
