#include "vouchers/VoucherWriteBack.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/RecordSet.h"
#include "platform/ledger/VoucherRows.h"
#include "platform/session/Session.h"
#include "platform/suite/ItemClass.h"
#include "platform/text/ByteText.h"
#include "vouchers/VoucherSql.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <vector>
#include <optional>

namespace arap {

namespace {

using vouchersql::dbOf;
using vouchersql::requireTableName;
using vouchersql::textOrNull;
using vouchersql::write;

QString text(const RecordSet& rows, int r, const char* name)
{
    const int i = rows.fieldIndex(QString::fromLatin1(name));
    return i < 0 ? QString() : rows.at(r, i).toString();
}

bool isNull(const RecordSet& rows, int r, const char* name)
{
    const int i = rows.fieldIndex(QString::fromLatin1(name));
    return i < 0 || rows.at(r, i).isNull();
}

// The voucher date of a stored line as "yyyy-MM-dd".
QString voucherDate(const RecordSet& rows, int r)
{
    QString d = text(rows, r, "doutbilldate");
    if (d.isEmpty()) d = text(rows, r, "dbill_date");
    return d.left(10);
}

QString itemName(Db& db, const QString& itemClass, const QString& item)
{
    if (item.isEmpty()) return QString();
    return ItemNameIn(db, itemClass, item).value_or(QString());
}

// The name of an item class given by its code or name; empty when none.
QString itemClassName(Db& db, const QString& itemClass)
{
    if (itemClass.isEmpty()) return QString();
    return db.scalar(QStringLiteral("SELECT citem_name FROM fitem WHERE citem_name = ? OR citem_class = ? LIMIT 1"),
                     {itemClass, itemClass})
        .toString();
}

}  // namespace

bool WriteBackZDTmp(const Session& s, const RecordSet& savedLines, const QString& workTable1)
{
    requireTableName(workTable1, "WriteBackZDTmp");
    Db& db = dbOf(s, "WriteBackZDTmp");
    if (savedLines.isEmpty()) return true;
    const QString voucher = text(savedLines, 0, "coutno_id");
    // Type, number, period and date are the voucher's, for all its rows;
    // each merge group takes its line's own edits (the last line of a group
    // wins, as it would one statement a line). A group's rows take both in
    // one write, the voucher's other rows the voucher's part in the same
    // statement: each row is rewritten once.
    const SqlParams whole{text(savedLines, 0, "csign"), savedLines.at(0, QStringLiteral("ino_id")).toInt(),
                          savedLines.at(0, QStringLiteral("ioutperiod")).toInt(), voucherDate(savedLines, 0)};
    QHash<QString, int> slot;
    std::vector<SqlParams> edits;
    QHash<QString, QString> names;
    // Each column found once, not once a line.
    const auto column = [&](const char* name) { return savedLines.fieldIndex(QString::fromLatin1(name)); };
    const int cOutId = column("coutid"), cClass = column("citem_class"), cItem = column("citem_id"),
              cCode = column("ccode"), cDigest = column("cdigest"), cDept = column("cdept_id"), cLine = column("inid");
    const auto at = [&](int r, int c) { return c < 0 ? QString() : savedLines.at(r, c).toString(); };
    for (int r = 0; r < savedLines.recordCount(); ++r) {
        if (cOutId < 0 || savedLines.at(r, cOutId).isNull()) continue;
        const QString merge = MidByte(at(r, cOutId), 31).trimmed();
        const QString itemClass = at(r, cClass);
        const QString item = at(r, cItem);
        SqlValue name = kNull;
        if (!item.isEmpty()) {
            const QString key = itemClass + QChar(0x1f) + item;
            auto found = names.constFind(key);
            if (found == names.constEnd()) found = names.insert(key, itemName(db, itemClass, item));
            name = *found;
        }
        SqlParams values{at(r, cCode), textOrNull(itemClass), textOrNull(item), name, at(r, cDigest),
                         textOrNull(at(r, cDept)),
                         (cLine < 0 ? savedLines.at(r, QStringLiteral("inid")) : savedLines.at(r, cLine)).toInt(), merge};
        const auto taken = slot.constFind(merge);
        if (taken == slot.constEnd()) {
            slot.insert(merge, int(edits.size()));
            edits.push_back(std::move(values));
        } else {
            edits[size_t(*taken)] = std::move(values);
        }
    }
    // The groups' rows: each takes its line's edits (CASE by merge number)
    // and the voucher's part, by a plain UPDATE (SQLite ran the UPDATE
    // joined to a list of values at about twice its cost). On SQLite a
    // statement stays within marks that prepare cheaply; a full chunk's
    // text is kept and run again. The last statement also gives the
    // voucher's part to every other row of the voucher not holding it yet
    // (a row already holding it would be written the same; the edits keep
    // a row of no group as it is).
    static const char* const edited[] = {"ccode", "citem_class", "citem_id", "cItemName", "cdigest", "cdept_id", "inid"};
    const size_t perStatement = db.isSqlite() ? 16 : 200;
    size_t from = 0;
    do {
        const size_t to = std::min(edits.size(), from + perStatement);
        const bool last = to == edits.size();
        QStringList sets;
        SqlParams params;
        if (to > from) {
            for (size_t c = 0; c < std::size(edited); ++c) {
                const QString column = QLatin1String(edited[c]);
                QString expr = QStringLiteral("%1 = CASE cmergeno").arg(column);
                for (size_t g = from; g < to; ++g) {
                    expr += QStringLiteral(" WHEN ? THEN ?");
                    params.push_back(edits[g][7]);
                    params.push_back(edits[g][c]);
                }
                sets << expr + QStringLiteral(" ELSE %1 END").arg(column);
            }
        }
        sets << QStringLiteral("csign = ?, ino_id = ?, ioutperiod = ?, doutbilldate = ?");
        params.insert(params.end(), whole.begin(), whole.end());
        params.push_back(voucher);
        QStringList rows;
        if (to > from) {
            for (size_t g = from; g < to; ++g) params.push_back(edits[g][7]);
            rows << QStringLiteral("cmergeno IN (%1)")
                        .arg(QStringList(int(to - from), QStringLiteral("?")).join(QLatin1Char(',')));
        }
        if (last) {
            rows << QStringLiteral("NOT (COALESCE(csign = ?, FALSE) AND COALESCE(ino_id = ?, FALSE) "
                                   "AND COALESCE(ioutperiod = ?, FALSE) AND COALESCE(doutbilldate = ?, FALSE))");
            params.insert(params.end(), whole.begin(), whole.end());
        }
        write(s,
              QStringLiteral("UPDATE %1 SET %2 WHERE coutno_id = ? AND (%3)")
                  .arg(workTable1, sets.join(QStringLiteral(", ")), rows.join(QStringLiteral(" OR "))),
              params);
        from = to;
    } while (from < edits.size());
    return true;
}

namespace {

// The processings posted on both sides under one number.
const char* const kBothSides = "('TP', '9E', '9I', '9J')";
bool postedOnBothSides(const QString& style)
{
    for (const char* both : {"TP", "9E", "9I", "9J"})
        if (style == QLatin1String(both)) return true;
    return false;
}

// Whether a detail-ledger row (columns under prefix) belongs to a
// processing of the voucher: its side's rows, or both sides' for the
// processings posted on both. From the processings when known, else from
// the voucher's rows in work table 1.
QString processingRows(const Session& s, const QString& t1, const QString& voucherId, const VoucherKnown& known,
                       const QString& prefix, SqlParams& params)
{
    if (!known.processings) {
        params.push_back(s.sysId());
        params.push_back(voucherId);
        return QStringLiteral("(%1cFlag, %1cProcStyle, %1cCancelNo) IN (SELECT f.side, k.cprocstyle, k.ccancelno "
                              "FROM %2 k JOIN (SELECT 'AR' AS side UNION ALL SELECT 'AP') f "
                              "ON (k.cprocstyle IN %3 OR f.side = ?) WHERE k.ino_id IS NOT NULL AND k.coutno_id = ?)")
            .arg(prefix, t1, QLatin1String(kBothSides));
    }
    QStringList terms;
    for (const VoucherProcessing& p : *known.processings) {
        const bool both = postedOnBothSides(p.style);
        terms << QStringLiteral("(%1cProcStyle = ? AND %1cCancelNo = ? AND %1cFlag %2)")
                     .arg(prefix, both ? QStringLiteral("IN ('AR', 'AP')") : QStringLiteral("= ?"));
        params.push_back(p.style);
        params.push_back(p.cancelNo);
        if (!both) params.push_back(s.sysId());
    }
    return terms.isEmpty() ? QStringLiteral("FALSE") : QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The row's business code is none of the invoices' (NOT IN the codes,
// as a row selects it): a chain of comparisons, since SQLite builds a
// table of a list of constants at each run of the statement.
QString notInvoiceCode()
{
    static const QString text = [] {
        QString t = QStringLiteral("(Ap_Detail.cCoVouchType IS NOT NULL AND CASE Ap_Detail.cCoVouchType");
        for (const char* code : {"01", "02", "03", "04", "05", "06", "26", "27", "28", "29", "11", "12", "13"})
            t += QStringLiteral(" WHEN '%1' THEN 0").arg(QLatin1String(code));
        return t + QStringLiteral(" ELSE 1 END = 1)");
    }();
    return text;
}

}  // namespace

bool UpdateDetailByPz(const Session& s, const QString& workTable1, const QString& voucherId,
                      const VoucherKnown& known)
{
    requireTableName(workTable1, "UpdateDetailByPz");
    dbOf(s, "UpdateDetailByPz");
    const QString t1 = workTable1;
    // Processings whose rows are known, none of them: nothing to stamp.
    const bool noProcessing = known.processings && known.processings->empty();
    // The rows behind each entry: document, processing, partner, flag and
    // side agree, and the receipt line, invoice line or contract row where
    // the entry names one. The table name is compared as the builders
    // spell it in any case. A row of a processing of the voucher takes the
    // voucher here too, so the stamp below rewrites only the rows no entry
    // found (each row written once, not twice).
    SqlParams matchParams;
    const QString ownRow = processingRows(s, t1, voucherId, known, QStringLiteral("Ap_Detail."), matchParams);
    matchParams.push_back(voucherId);
    matchParams.push_back(voucherId);
    write(s,
          QStringLiteral(
              "UPDATE Ap_Detail SET cCode = b.ccode, iSignSeq = b.ioutperiod, cItem_Class = b.citem_class, "
              "cItemCode = b.citem_id, cItemName = b.cItemName, "
              "cDigest = CASE WHEN b.idoc > 1 AND COALESCE(Ap_Detail.cDigest, '') <> '' THEN Ap_Detail.cDigest "
              "ELSE b.cdigest END, cDeptCode = COALESCE(b.cdept_id, Ap_Detail.cDeptCode), ino_id = b.inid, "
              "cGLSign = b.csign, iGLno_id = b.ino_id, dPZDate = b.doutbilldate, "
              "cPZID = CASE WHEN %2 THEN ? ELSE Ap_Detail.cPZID END "
              "FROM %1 b JOIN code c ON c.ccode = b.ccode "
              "WHERE Ap_Detail.cCoVouchType = b.coutbillsign AND Ap_Detail.cCoVouchID = b.coutid "
              "AND Ap_Detail.cCancelNo = b.ccancelno "
              "AND ((Ap_Detail.cFlag = 'AR' AND Ap_Detail.cDwCode = b.ccus_id) "
              "OR (Ap_Detail.cFlag = 'AP' AND Ap_Detail.cDwCode = b.csup_id)) "
              "AND Ap_Detail.iFlag = b.iLink AND Ap_Detail.cFlag = b.ccodecontrol AND b.ino_id IS NOT NULL "
              "AND b.coutno_id = ? "
              "AND (COALESCE(CAST(Ap_Detail.iCoClosesID AS TEXT), '') = b.iBillno_id "
              "OR UPPER(COALESCE(b.cTableName, '')) <> 'AP_CLOSEBILLS') "
              "AND (CAST(Ap_Detail.iBVid AS TEXT) = b.iBillno_id OR %3) "
              "AND (Ap_Detail.BalancesGUID = SUBSTR(b.iBillno_id, 2, 36) OR Ap_Detail.cCoVouchType <> '60')")
              .arg(t1, ownRow, notInvoiceCode()),
          matchParams);
    // Controlled lines standing for no row of their own: the ledger
    // layer's writer.
    if (!known.noOwnRows) {
        if (s.beforeWrite) s.beforeWrite(QStringLiteral("InsertVoucherRows"));
        InsertVoucherRows(*s.db, t1, voucherId, s.localCurrency);
    }
    // Note processings.
    if (!known.noNotes)
        write(s,
          QStringLiteral("UPDATE Ap_Note_Sub SET cPZID = b.coutno_id, cCode = b.ccode "
                         "FROM %1 b JOIN code c ON c.ccode = b.ccode "
                         "WHERE Ap_Note_Sub.cLink = b.iBillno_id AND Ap_Note_Sub.cProcStyle = b.cprocstyle "
                         "AND Ap_Note_Sub.cCancelNo = b.ccancelno AND (b.ccodecontrol = 'AR' OR b.ccodecontrol = 'AP') "
                         "AND b.ino_id IS NOT NULL AND b.coutno_id = ?")
              .arg(t1),
          {voucherId});
    // Every row of each processing of the voucher: its own side, or both
    // for the processings that post both sides under one number. The
    // voucher's rows share type, number and period.
    VoucherHead head;
    if (known.head) {
        head = *known.head;
    } else {
        const RecordSet rows = s.db->query(
            QStringLiteral("SELECT ioutperiod, csign, ino_id FROM %1 WHERE ino_id IS NOT NULL AND coutno_id = ? LIMIT 1")
                .arg(t1),
            {voucherId});
        if (rows.isEmpty()) return true;
        head = {rows.at(0, 0).toInt(), rows.at(0, 1).toString(), rows.at(0, 2).toInt()};
    }
    // By side, business code and number, so the ledger's index finds them;
    // a row holding the stamp already (an entry found it above, or it was
    // added with it) is left alone.
    if (!noProcessing) {
        SqlParams stampParams{voucherId, head.period, head.csign, head.number};
        const QString rows = processingRows(s, t1, voucherId, known, QString(), stampParams);
        stampParams.insert(stampParams.end(), {voucherId, head.period, head.csign, head.number});
        write(s,
              QStringLiteral("UPDATE Ap_Detail SET cPZID = ?, iSignSeq = ?, cGLSign = ?, iGLno_id = ? WHERE %1 "
                             "AND NOT (COALESCE(cPZID = ?, FALSE) AND COALESCE(iSignSeq = ?, FALSE) "
                             "AND COALESCE(cGLSign = ?, FALSE) AND COALESCE(iGLno_id = ?, FALSE))")
                  .arg(rows),
              stampParams);
    }
    if (!known.noBadDebts)
        write(s,
          QStringLiteral("UPDATE Ar_BadPara SET cPZID = ? WHERE cCancelNo IN (SELECT b.ccancelno FROM %1 b "
                         "WHERE b.ino_id IS NOT NULL AND b.coutno_id = ?)")
              .arg(t1),
          {voucherId, voucherId});
    return true;
}

namespace {

// The source tables a line may name, upper case, with the key columns the
// entry builders give for them.
const QHash<QString, QStringList>& sourceKeys()
{
    static const QHash<QString, QStringList> keys{
        // A returned note's payable is named by its cLink.
        {QStringLiteral("AP_VOUCH"), {QStringLiteral("Auto_ID"), QStringLiteral("cLink")}},
        {QStringLiteral("SALEBILLVOUCHS"), {QStringLiteral("AutoID")}},
        {QStringLiteral("PURBILLVOUCHS"), {QStringLiteral("ID")}},
        {QStringLiteral("OM_PURBILLVOUCHS"), {QStringLiteral("ID")}},
        {QStringLiteral("AP_CLOSEBILLS"), {QStringLiteral("ID")}},
        {QStringLiteral("CM_BALANCES"), {QStringLiteral("balancesguid")}},
    };
    return keys;
}

// The key column as the fixed list spells it; empty for any other.
QString keyColumn(const QString& table, const QString& field)
{
    for (const QString& k : sourceKeys().value(table))
        if (k.compare(field.trimmed(), Qt::CaseInsensitive) == 0) return k;
    return QString();
}

// A balance line's key as the lines keep it: the builders give it in
// braces.
QString bareGuid(const QString& key)
{
    const QString k = key.trimmed();
    return k.startsWith(QLatin1Char('{')) && k.endsWith(QLatin1Char('}')) ? k.mid(1, k.size() - 2) : k;
}

// A whole-number key binds as a number, so it compares on both databases.
SqlValue keyValue(const QString& key)
{
    bool ok = false;
    const qlonglong n = key.trimmed().toLongLong(&ok);
    return ok ? SqlValue(n) : SqlValue(key);
}

}  // namespace

bool WriteBackBills(const Session& s, const QString& workTable1, const QString& voucherId)
{
    requireTableName(workTable1, "WriteBackBills");
    Db& db = dbOf(s, "WriteBackBills");
    const QString sys = s.sysId();
    const RecordSet rows = db.query(
        QStringLiteral(
            "SELECT a.iLink AS iFlag, a.cprocstyle, a.cTableName, a.cFieldName, a.iBillno_id, a.coutno_id, a.ccode, "
            "a.citem_class, a.citem_id, a.cItemName, a.doutbilldate, a.coutbillsign, a.coutid, "
            "CASE WHEN a.ccus_id IS NULL THEN a.csup_id ELSE a.ccus_id END AS cDwCode, "
            "CASE WHEN a.ccodecontrol = 'AR' OR a.ccodecontrol = 'AP' THEN 1 ELSE 0 END AS bCtrl, a.bprepay, "
            "a.ccodecontrol AS cFlag FROM %1 a JOIN code b ON a.ccode = b.ccode "
            "WHERE a.ino_id IS NOT NULL AND (a.iLink = 0 OR a.iLink = 1 OR a.iLink = 5 OR a.iLink = 6) "
            "AND (a.ccodecontrol = 'AR' OR a.ccodecontrol = 'AP' OR a.coutbillsign LIKE '4%' OR a.cprocstyle = 'XJ') "
            "AND a.coutno_id = ? AND (a.cprocstyle LIKE '0%' OR a.cprocstyle LIKE '1%' OR a.cprocstyle LIKE '2%' "
            "OR a.cprocstyle LIKE 'R%' OR a.cprocstyle LIKE 'P%' OR a.cprocstyle LIKE '4%' "
            "OR a.cprocstyle = '9P' OR a.cprocstyle = 'XJ' OR a.cprocstyle = 'TP' OR a.cprocstyle = '9H' "
            "OR a.cprocstyle = '9I' OR a.cprocstyle = '9J' OR a.cprocstyle = '9E' OR a.cprocstyle = '9C' "
            "OR a.cprocstyle = '60') ORDER BY a.iPos")
            .arg(workTable1),
        {voucherId});

    // Invoice lines given the same values in a row (the lines of one
    // invoice) are written by one statement: their keys are gathered and
    // written before any other statement runs, so the order stays.
    QString linesSql;
    SqlParams linesValues;
    SqlParams linesKeys;
    auto writeLines = [&] {
        if (linesKeys.empty()) return;
        SqlParams params = linesValues;
        params.insert(params.end(), linesKeys.begin(), linesKeys.end());
        write(s, linesSql.arg(QStringList(int(linesKeys.size()), QStringLiteral("?")).join(QStringLiteral(", "))),
              params);
        linesKeys.clear();
    };
    auto sameValues = [](const SqlParams& a, const SqlParams& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].variant().metaType() != b[i].variant().metaType() || a[i].variant() != b[i].variant()) return false;
        return true;
    };

    for (int r = 0; r < rows.recordCount(); ++r) {
        const int link = rows.at(r, QStringLiteral("iFlag")).toInt();
        const QString style = text(rows, r, "cprocstyle");
        const QString table = text(rows, r, "cTableName").trimmed().toUpper();
        const QString key = text(rows, r, "iBillno_id");
        const QString account = text(rows, r, "ccode");
        const QString itemClass = text(rows, r, "citem_class");
        const QString item = text(rows, r, "citem_id");
        const QString name = text(rows, r, "cItemName");
        const QString date = text(rows, r, "doutbilldate").left(10);
        const QString billSign = text(rows, r, "coutbillsign");
        const QString billId = text(rows, r, "coutid");
        const QString partner = text(rows, r, "cDwCode");
        const bool controlled = rows.at(r, QStringLiteral("bCtrl")).toInt() == 1;
        const bool prepay = rows.at(r, QStringLiteral("bprepay")).toBool();
        const QString control = text(rows, r, "cFlag");
        if (table != QLatin1String("SALEBILLVOUCHS") && table != QLatin1String("PURBILLVOUCHS")
            && table != QLatin1String("OM_PURBILLVOUCHS"))
            writeLines();
        const SqlParams itemPart{textOrNull(itemClass), textOrNull(item), textOrNull(name)};
        auto withItem = [&](SqlParams head, const SqlParams& tail) {
            head.insert(head.end(), itemPart.begin(), itemPart.end());
            head.insert(head.end(), tail.begin(), tail.end());
            return head;
        };

        // The statement of the row, run at its end.
        QString sql;
        SqlParams params;
        if (style == QLatin1String("9C")) {
            sql = QStringLiteral("UPDATE Ap_Vouch SET cCode = ?, cPZID = ?, cItem_Class = ?, cItemCode = ?, cItemName = ? "
                                 "WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ?");
            params = withItem({account, voucherId}, {billSign, billId, sys});
        }
        const QString column = keyColumn(table, text(rows, r, "cFieldName"));
        if (table == QLatin1String("AP_VOUCH")) {
            if (controlled && !column.isEmpty()
                && (style == QLatin1String("TP") || link == 1 || style.startsWith(QLatin1Char('P'))
                    || style.startsWith(QLatin1Char('R')))) {
                sql = QStringLiteral("UPDATE Ap_Vouch SET cCode = ?, cPZID = ?, cItem_Class = ?, cItemCode = ?, "
                                     "cItemName = ? WHERE %1 = ? AND cPZID IS NULL")
                          .arg(column);
                params = withItem({account, voucherId}, {keyValue(key)});
            }
        } else if (table == QLatin1String("SALEBILLVOUCHS") || table == QLatin1String("PURBILLVOUCHS")
                   || table == QLatin1String("OM_PURBILLVOUCHS")) {
            if (!column.isEmpty()
                && (style == QLatin1String("XJ") || style.startsWith(QLatin1Char('0'))
                    || style.startsWith(QLatin1Char('1')) || style.startsWith(QLatin1Char('2')))) {
                const bool sales = table == QLatin1String("SALEBILLVOUCHS");
                sql = QStringLiteral("UPDATE %1 SET cClue = ?, dSignDate = ?").arg(table);
                params = {voucherId, date};
                if (controlled) {
                    sql += sales ? QStringLiteral(", cIncomeSub = ?") : QStringLiteral(", cDebitHead = ?");
                    params.push_back(account);
                    if (!item.isEmpty()) {
                        sql += QStringLiteral(", cItem_Class = ?");
                        params.push_back(textOrNull(itemClass));
                        if (sales) {
                            sql += QStringLiteral(", cItem_CName = ?");
                            params.push_back(itemClassName(db, itemClass));
                        }
                        sql += QStringLiteral(", cItemCode = ?, cItemName = ?");
                        params.push_back(item);
                        params.push_back(name);
                    }
                }
                sql += QStringLiteral(" WHERE %1 IN (%2)").arg(column);
                if (linesKeys.empty() || sql != linesSql || !sameValues(params, linesValues)) {
                    writeLines();
                    linesSql = sql;
                    linesValues = params;
                }
                linesKeys.push_back(keyValue(key));
                continue;
            }
        } else if (table == QLatin1String("AP_CLOSEBILL")) {
            if (link == 6) {
                if (controlled)
                    write(s,
                          QStringLiteral("UPDATE Ap_Note SET cCode = ?, cItem_Class = ?, cItemCode = ?, cItemName = ? "
                                         "WHERE iCloseID = (SELECT MIN(iID) FROM Ap_CloseBill WHERE cVouchType = ? "
                                         "AND cVouchID = ? AND cFlag = ?)"),
                          withItem({account}, {billSign, billId, sys}));
                sql = QStringLiteral("UPDATE Ap_CloseBill SET cPZID = ?, cCode = ?, cItemCode = ?, cItemName = ? "
                                     "WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ?");
                params = {voucherId, account, textOrNull(item), textOrNull(name), billSign, billId, sys};
            } else if (prepay) {
                const bool bothSides =
                    style == QLatin1String("9I") || style == QLatin1String("9J") || style == QLatin1String("9E");
                sql = QStringLiteral("UPDATE Ap_CloseBill SET cPZID = ?, cPreCode = ?, cItem_Class = ?, cItemCode = ?, "
                                     "cItemName = ? WHERE cVouchType = ? AND cVouchID = ? "
                                     "AND (cDwCode = ? OR iPayForOther = 0) AND iPayForOther <> 1 AND cFlag = ? "
                                     "AND cPZID IS NULL");
                params = withItem({voucherId, account}, {billSign, billId, partner, bothSides ? control : sys});
            } else if (link == 5) {
                sql = QStringLiteral("UPDATE Ap_CloseBill SET cPZID = ?, cCode = ?, cItemCode = ?, cItemName = ? "
                                     "WHERE cVouchType = ? AND cVouchID = ? AND iPayForOther <> 1 AND cFlag = ?");
                params = {voucherId, account, textOrNull(item), textOrNull(name), billSign, billId, sys};
            }
        } else if (table == QLatin1String("AP_CLOSEBILLS")) {
            if (controlled && !column.isEmpty() && (link == 1 || style.startsWith(QLatin1Char('4')))) {
                sql = QStringLiteral("UPDATE Ap_CloseBills SET cKm = ?, cXmClass = ?, cXm = ?, cItemName = ? WHERE %1 = ?")
                          .arg(column);
                params = withItem({account}, {keyValue(key)});
                if (link == 1) {
                    write(s, sql, params);
                    sql = QStringLiteral("UPDATE Ap_CloseBill SET cPZID = ? WHERE cVouchType = ? AND cVouchID = ? "
                                         "AND cFlag = ? AND cPZID IS NULL");
                    params = {voucherId, billSign, billId, control};
                }
            }
        } else if (table == sys + QStringLiteral("_V_BALANCE")) {
            if (style == QLatin1String("60") && controlled) {
                write(s, QStringLiteral("UPDATE CM_Balance SET cPZID = ? WHERE cBalanceID = ?"), {voucherId, billId});
                const QString balanceKey = keyColumn(QStringLiteral("CM_BALANCES"), text(rows, r, "cFieldName"));
                if (!balanceKey.isEmpty()) {
                    sql = QStringLiteral("UPDATE CM_Balances SET cKmCode = ? WHERE %1 = ?").arg(balanceKey);
                    params = {account, bareGuid(key)};
                }
            }
        }
        writeLines();
        if (!sql.isEmpty()) write(s, sql, params);
    }
    writeLines();
    return true;
}

bool WriteBackPz(const Session& s, const RecordSet& savedLines, const QString& voucherId)
{
    Db& db = dbOf(s, "WriteBackPz");
    // Every row of the voucher by its line before the modification, taken
    // before any row is renumbered.
    QHash<int, QList<qint64>> rowsOfLine;
    const RecordSet linked =
        db.query(QStringLiteral("SELECT Auto_ID, ino_id FROM Ap_Detail WHERE cPZID = ? ORDER BY Auto_ID"), {voucherId});
    for (int r = 0; r < linked.recordCount(); ++r)
        rowsOfLine[linked.at(r, 1).toInt()].push_back(linked.at(r, 0).toInt64());

    for (int r = 0; r < savedLines.recordCount(); ++r) {
        if (isNull(savedLines, r, "coutid")) continue;
        const QString outId = text(savedLines, r, "coutid");
        bool ok = false;
        const int oldLine = outId.mid(SumPos(outId, QStringLiteral(" "))).trimmed().toInt(&ok);
        if (!ok) continue;
        const QList<qint64> ids = rowsOfLine.take(oldLine);
        if (ids.isEmpty()) continue;
        const QString itemClass = text(savedLines, r, "citem_class");
        const QString item = text(savedLines, r, "citem_id");
        const QString dept = text(savedLines, r, "cdept_id");
        QString sql = QStringLiteral("UPDATE Ap_Detail SET ino_id = ?, cCode = ?, cItem_Class = ?, cItemCode = ?, ");
        SqlParams params{savedLines.at(r, QStringLiteral("inid")).toInt(), text(savedLines, r, "ccode"),
                         textOrNull(itemClass), textOrNull(item)};
        if (!item.isEmpty()) {
            sql += QStringLiteral("cItemName = ?, ");
            params.push_back(itemName(db, itemClass, item));
        }
        sql += QStringLiteral("cGLSign = ?, iGLno_id = ?, dPZDate = ?, cDigest = ?, cDeptCode = COALESCE(?, cDeptCode) "
                              "WHERE cPZID = ? AND Auto_ID IN (");
        params.insert(params.end(), {text(savedLines, r, "csign"), savedLines.at(r, QStringLiteral("ino_id")).toInt(),
                                     voucherDate(savedLines, r), text(savedLines, r, "cdigest"), textOrNull(dept),
                                     voucherId});
        QStringList marks;
        for (qint64 id : ids) {
            marks << QStringLiteral("?");
            params.push_back(SqlValue(qlonglong(id)));
        }
        write(s, sql + marks.join(QLatin1Char(',')) + QLatin1Char(')'), params);
    }
    return true;
}

}  // namespace arap
