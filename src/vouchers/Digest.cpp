/*
 * Turns a ledger entry into the summary text of its voucher line and into values for the
 * code-remark columns of its account, and reads and stores the summary settings. For a summary,
 * GetDigSet supplies the selected items and MakeDigest asks itemValue for each one; for remarks,
 * ReadCodeRemarkSetup supplies the definitions and FillRemark asks a RemarkRow. Both paths look
 * things up through a DigestReads, which turns database errors into empty values, so a failed
 * lookup costs a piece of text instead of raising. ReadDigestItems and SaveDigestItems serve the
 * settings and let errors through.
 */
#include "vouchers/Digest.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "platform/suite/ItemClass.h"
#include "platform/text/ByteText.h"
#include "platform/text/DateText.h"
#include "vouchers/EntryLookups.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherSql.h"

#include <optional>

namespace arap {

namespace {

// Measured with LenByte, so it counts bytes and not characters: 30 double-byte characters already
// fill it.
constexpr int kDigestBytes = 60;

// The columns of the contract-settlement view a summary item may name;
// compared as spelled.
const QStringList& contractColumns()
{
    static const QStringList list{QStringLiteral("cContractID"),  QStringLiteral("cContractName"),
                                  QStringLiteral("dSignDate"),    QStringLiteral("dCheckDate"),
                                  QStringLiteral("cCheckMan"),    QStringLiteral("cContractType"),
                                  QStringLiteral("cContractTypeName")};
    return list;
}

QString dotted(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd")) : QString(); }

// Tests the digits after a numbered column name. Empty text and numbers beyond 64 bits fail, but a
// leading sign passes, so the callers check the range of the number afterwards.
bool isWhole(const QString& text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// The value of a summary item for the entry; nullopt when it contributes
// nothing. `contract` holds the entry's contract row once read.
std::optional<QString> itemValue(const QString& id, const clsFL& e, DigestReads& reads,
                                 std::optional<RecordSet>& contract)
{
    // These ids match in any case, so CDEPT_ID works like cdept_id; the contract columns further
    // down must match exactly.
    auto is = [&](const char* name) { return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    auto nonEmpty = [](const QString& v) -> std::optional<QString> {
        if (v.isEmpty()) return std::nullopt;
        return v;
    };
    // The partner items fall back on the other partner when the entry has
    // none of the kind named.
    auto partner = [&](bool vendorFirst, int mode) -> std::optional<QString> {
        // With both partners set, each item gets the kind it names; with one set, both kinds of
        // item get that one. An entry with only a supplier therefore answers ccus_id with the
        // supplier's code, and the name is then read from the vendor archive too. Mode -1 asks for
        // the bare code.
        const bool vendor = vendorFirst ? !e.csup_id.isEmpty() : e.ccus_id.isEmpty();
        const QString code = vendor ? e.csup_id : e.ccus_id;
        if (code.isEmpty()) return std::nullopt;
        if (mode < 0) return code;
        return nonEmpty(vendor ? reads.vendorName(code, mode) : reads.customerName(code, mode));
    };

    if (is("coutbillsign")) {
        // An unknown type still takes its place in the summary.
        if (e.coutbillsign.isEmpty()) return std::nullopt;
        // A document of the other ledger (a transfer across ledgers) is
        // named by its own partner's letter when this side has no such type.
        const QString letter = !e.csup_id.isEmpty() && e.ccus_id.isEmpty()   ? QStringLiteral("P")
                               : !e.ccus_id.isEmpty() && e.csup_id.isEmpty() ? QStringLiteral("R")
                                                                             : QString();
        // The name is returned even when empty, without nonEmpty, and that is what keeps its
        // place: MakeDigest adds a separator for any value that is not nullopt. An entry with both
        // partners or neither passes no letter and gets no second lookup.
        return reads.vouchTypeName(e.coutbillsign, letter);
    }
    if (is("coutid")) return nonEmpty(e.coutid);
    // An invalid date gives an empty string and not nullopt, so it keeps its place too: coutid
    // "A", no date and cdigest "B" give "A__B".
    if (is("doutdate")) return dotted(e.doutdate);
    if (is("ccus_id")) return partner(false, -1);
    if (is("cCusAbbName")) return partner(false, 2);
    if (is("cCusName")) return partner(false, 0);
    if (is("csup_id")) return partner(true, -1);
    if (is("cVenAbbName")) return partner(true, 2);
    if (is("cVenName")) return partner(true, 0);
    if (is("cdept_id")) return nonEmpty(e.cdept_id);
    if (is("cDepName")) return e.cdept_id.isEmpty() ? std::nullopt : nonEmpty(reads.departmentName(e.cdept_id));
    if (is("cname")) return nonEmpty(e.cname);
    if (is("cPersonCode")) return nonEmpty(e.cPerson_id);
    if (is("citem_id")) return nonEmpty(e.citem_id);
    if (is("cItemName"))
        return e.citem_id.isEmpty() ? std::nullopt : nonEmpty(reads.itemName(e.cItem_Class, e.citem_id));
    if (is("cn_id")) return nonEmpty(e.cn_id);
    if (is("cdigest")) return nonEmpty(e.cDigest);

    // Items cDefine1 to cDefine16 map to array slots 0 to 15, so the range check must come before
    // the slot is read. A suffix too large for int converts to 0 and is turned away by the same
    // check.
    if (id.size() > 7 && id.left(7).compare(QLatin1String("cDefine"), Qt::CaseInsensitive) == 0 && isWhole(id.mid(7))) {
        const int n = id.mid(7).toInt();
        if (n < 1 || n > 16) return std::nullopt;
        const QString v = e.cDefine[size_t(n - 1)].value_or(QString());
        // Slots 4 and 6 are handled as dates: they are reformatted with dots, and text that does
        // not read as a date contributes nothing, not even a separator.
        if (n == 4 || n == 6) {
            if (v.trimmed() == QLatin1String("0.00.00")) return std::nullopt;
            const QDate d = readDate(v, DateForms{.firstYear = 0});
            return d.isValid() ? std::optional<QString>(dotted(d)) : std::nullopt;
        }
        // Slots 5 and 7 are handled as numbers, and zero or unreadable text contributes nothing.
        // The number is parsed just for this test; the text goes into the summary as stored, so
        // "12.50" stays "12.50".
        if (n == 5 || n == 7) {
            bool ok = false;
            const double number = v.trimmed().toDouble(&ok);
            return ok && number != 0 ? std::optional<QString>(v) : std::nullopt;
        }
        return nonEmpty(v);
    }

    if (contractColumns().contains(id)) {
        // Contract columns have a value just for entries of document type "60"; other entries skip
        // the view read altogether.
        if (e.coutbillsign != QLatin1String("60")) return std::nullopt;
        // The row is kept in the caller's variable, so several contract items of one entry share a
        // read. An empty result counts as read as well, and a failed read is not repeated for the
        // next item.
        if (!contract) contract = reads.contractRow(e.coutid);
        if (contract->isEmpty() || !contract->hasField(id)) return std::nullopt;
        const Field f = contract->at(0, id);
        if (f.isNull()) return std::nullopt;
        // The leading "d" picks out dSignDate and dCheckDate, the two dates in the list. They are
        // written with hyphens, unlike doutdate, which is written with dots.
        if (id.startsWith(QLatin1Char('d'))) {
            const QDate d = f.toDate();
            return d.isValid() ? std::optional<QString>(d.toString(QStringLiteral("yyyy-MM-dd"))) : std::nullopt;
        }
        return nonEmpty(f.toString());
    }
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- reads

DigestReads::DigestReads(EntryLookups& lookups) : m_lookups(lookups) {}

const Session& DigestReads::session() const { return m_lookups.session(); }

RecordSet DigestReads::rows(const QString& sql, const SqlParams& params)
{
    try {
        return m_lookups.Rows(sql, params);
    } catch (const Error&) {
        // A failing read leaves the value as it was.
        return RecordSet();
    }
}

bool DigestReads::hasItemTable(const QString& table)
{
    // A missing table is remembered like a present one, so a class without an items table costs
    // one check and no failing SELECT for each entry.
    auto it = m_tables.find(table);
    if (it == m_tables.end()) {
        bool exists = false;
        try {
            exists = m_lookups.db().tableExists(table);
        } catch (const Error&) {
        }
        it = m_tables.insert(table, exists);
    }
    return *it;
}

// Missing row, missing column and failed read all come back as "", so a caller cannot tell them
// apart; firstRead exists for callers that must know whether the read worked.
QString DigestReads::first(const QString& sql, const SqlParams& params, const QString& column)
{
    const RecordSet r = rows(sql, params);
    if (r.isEmpty() || !r.hasField(column)) return QString();
    return r.at(0, column).toString().trimmed();
}

// False means just that the read raised. A row or column that is not there gives true with an
// empty value, which lets callers remember a known absence and still retry after an error.
bool DigestReads::firstRead(const QString& sql, const SqlParams& params, const QString& column, QString& value)
{
    value.clear();
    RecordSet r;
    try {
        r = m_lookups.Rows(sql, params);
    } catch (const Error&) {
        return false;
    }
    if (!r.isEmpty() && r.hasField(column)) value = r.at(0, column).toString().trimmed();
    return true;
}

QString DigestReads::partnerName(bool vendor, const QString& code, int mode)
{
    // Slot 1 holds short names and slot 0 full names; a mode other than 2 is treated as the full
    // name. Customers and vendors have separate memos because the same code may exist in both
    // archives.
    QHash<QString, QString>& memo = (vendor ? m_vendorNames : m_customerNames)[mode == 2 ? 1 : 0];
    const auto it = memo.constFind(code);
    if (it != memo.constEnd()) return *it;
    QString name;
    const bool read =
        vendor ? firstRead(QStringLiteral("SELECT * FROM Vendor WHERE cVenCode = ?"), {code},
                           mode == 2 ? QStringLiteral("cVenAbbName") : QStringLiteral("cVenName"), name)
               : firstRead(QStringLiteral("SELECT * FROM Customer WHERE cCusCode = ?"), {code},
                           mode == 2 ? QStringLiteral("cCusAbbName") : QStringLiteral("cCusName"), name);
    // An unknown partner is stored with an empty name and not looked up again.
    if (read) memo.insert(code, name);
    return name;
}

QString DigestReads::customerName(const QString& code, int mode) { return partnerName(false, code, mode); }

QString DigestReads::vendorName(const QString& code, int mode) { return partnerName(true, code, mode); }

QString DigestReads::customerProperty(const QString& code, const QString& field)
{
    // Same statement text and values as in partnerName, so a customer's name and properties come
    // from one statement in EntryLookups. Selecting all columns also lets a field the table lacks
    // read as "" where naming it would fail the statement.
    return first(QStringLiteral("SELECT * FROM Customer WHERE cCusCode = ?"), {code}, field);
}

QString DigestReads::vendorProperty(const QString& code, const QString& field)
{
    return first(QStringLiteral("SELECT * FROM Vendor WHERE cVenCode = ?"), {code}, field);
}

QString DigestReads::departmentName(const QString& code)
{
    return first(QStringLiteral("SELECT cDepName FROM Department WHERE cDepCode = ?"), {code},
                 QStringLiteral("cDepName"));
}

QString DigestReads::itemName(const QString& itemClass, const QString& itemCode)
{
    // Class "ch" stands for inventory, which has its own archive, so it is handled before the
    // class check and the per-class tables.
    if (itemClass == QLatin1String("ch"))
        return first(QStringLiteral("SELECT cInvName FROM Inventory WHERE cInvCode = ?"), {itemCode},
                     QStringLiteral("cInvName"));
    // The table name is built from the class and placed in the SQL text, where a parameter cannot
    // be bound. The class must therefore pass this check before itemTableName is used.
    if (!isValidItemClass(itemClass)) return QString();
    const QString table = itemTableName(itemClass);
    if (!hasItemTable(table)) return QString();
    return first(QStringLiteral("SELECT * FROM %1 WHERE citemcode = ?").arg(table), {itemCode},
                 QStringLiteral("citemname"));
}

QString DigestReads::itemCategory(const QString& itemClass, const QString& itemCode)
{
    if (itemClass == QLatin1String("ch")) return inventoryClass(itemCode);
    if (!isValidItemClass(itemClass)) return QString();
    const QString table = itemTableName(itemClass);
    if (!hasItemTable(table)) return QString();
    return first(QStringLiteral("SELECT * FROM %1 WHERE citemcode = ?").arg(table), {itemCode},
                 QStringLiteral("citemccode"));
}

QString DigestReads::vouchTypeName(const QString& code, const QString& otherLetter)
{
    const QString t = code.trimmed();
    // Type "9E" is looked up under R whichever side is running; other types start with the
    // session's letter.
    const QString letter = t == QLatin1String("9E") ? QStringLiteral("R") : session().letter();
    const auto named = [&](const QString& l) {
        // The separator character keeps code and letter apart in the key, so that two different
        // pairs cannot run together into the same text.
        const QString key = t + QChar(0x1f) + l;
        const auto it = m_typeNames.constFind(key);
        if (it != m_typeNames.constEnd()) return *it;
        QString name;
        // The code may match either the type's code or its name, and the letter may stand anywhere
        // in cFlag, so one row can serve several sides. Ordering by cTypeCode makes the choice
        // stable when several rows match.
        if (firstRead(QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE (cTypeCode = ? OR cTypeName = ?) "
                                     "AND cFlag LIKE ? ORDER BY cTypeCode"),
                      {t, t, QStringLiteral("%") + l + QStringLiteral("%")}, QStringLiteral("cTypeName"), name))
            m_typeNames.insert(key, name);
        return name;
    };
    const QString name = named(letter);
    // The second letter is tried just when the first gave no name. With a session letter of R and
    // P passed in, a type flagged for P alone is found on the second try; if both letters are
    // equal the repeat is skipped.
    if (!name.isEmpty() || otherLetter.isEmpty() || otherLetter == letter) return name;
    return named(otherLetter);
}

QString DigestReads::inventoryClass(const QString& invCode)
{
    try {
        return m_lookups.InvClass(invCode).trimmed();
    } catch (const Error&) {
        return QString();
    }
}

QString DigestReads::saleHead(const QString& type, const QString& number, const QString& column)
{
    return first(QStringLiteral("SELECT * FROM SaleBillVouch WHERE cSBVCode = ? AND cVouchType = ?"), {number, type},
                 column);
}

QString DigestReads::saleLine(qint64 id, const QString& column)
{
    return first(QStringLiteral("SELECT * FROM SaleBillVouchs WHERE AutoID = ?"), {id}, column);
}

QString DigestReads::purchaseHead(const QString& type, const QString& number, const QString& column)
{
    return first(QStringLiteral("SELECT * FROM PurBillVouch WHERE cPBVBillType = ? AND cPBVCode = ?"), {type, number},
                 column);
}

QString DigestReads::purchaseLine(qint64 id, const QString& column)
{
    return first(QStringLiteral("SELECT * FROM PurBillVouchs WHERE ID = ?"), {id}, column);
}

QString DigestReads::otherHead(const QString& type, const QString& number, const QString& column)
{
    return first(QStringLiteral("SELECT * FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ?"), {type, number},
                 column);
}

QString DigestReads::closeHead(const QString& type, const QString& number, const QString& flag, const QString& column)
{
    return first(QStringLiteral("SELECT * FROM Ap_CloseBill WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ?"),
                 {type, number, flag}, column);
}

RecordSet DigestReads::contractRow(const QString& number)
{
    // Each entry reads its settlement's contract once; the view is the
    // side's, named from a fixed pair.
    try {
        // This goes to the database directly and not through rows(), so nothing is kept here;
        // itemValue holds the row for its entry. The number is bound, while the view name is one
        // of two literals.
        return m_lookups.db().query(QStringLiteral("SELECT cContractID, cContractName, dSignDate, dCheckDate, cCheckMan, "
                                                   "cContractType, cContractTypeName FROM %1 WHERE cVouchID = ?")
                                        .arg(session().isAp() ? QStringLiteral("AP_V_Balance") : QStringLiteral("AR_V_Balance")),
                                    {number});
    } catch (const Error&) {
        return RecordSet();
    }
}

// ---------------------------------------------------------------- setup

CodeRemarkSetup ReadCodeRemarkSetup(const Session& s)
{
    // The result is both parts or neither: an error while reading the items also discards fields
    // already loaded, so FillRemark does not work from half a setup.
    CodeRemarkSetup setup;
    if (!s.db) return setup;
    try {
        setup.fields = CodeRemarkFields(*s.db);
        // The order by i_id within an account carries over into its list. It matters when two
        // items of an account lead to the same column, because FillRemark lets the later one
        // overwrite the earlier.
        const RecordSet items =
            s.db->query(QStringLiteral("SELECT ccode, remarkitem FROM gl_coderemarkitem ORDER BY ccode, i_id"));
        for (int i = 0; i < items.recordCount(); ++i)
            setup.itemsByAccount[items.at(i, 0).toString()] << items.at(i, 1).toString();
    } catch (const Error&) {
        // Unreadable definitions leave the lines without remarks.
        setup = CodeRemarkSetup{};
    }
    return setup;
}

// ---------------------------------------------------------------- summary

RecordSet GetDigSet(const Session& s, const QString& procSign)
{
    const VoucherKind* kind = voucherKind(procSign);
    // zdType is optional and is dereferenced below, so a kind without one has to leave here.
    if (!kind || !kind->zdType || !s.db) return RecordSet();
    try {
        // Id is the position SaveDigestItems writes, so the summary follows the order stored by
        // the settings. MakeDigest reads cId by position 0; it must stay the first column.
        return s.db->query(QStringLiteral("SELECT cId FROM Ap_DigSet WHERE cFlag = ? AND iZdType = ? AND bSelect = 1 "
                                          "ORDER BY Id"),
                           {s.sysId(), *kind->zdType});
    } catch (const Error&) {
        return RecordSet();
    }
}

QString MakeDigest(const clsFL& entry, const RecordSet& items, DigestReads& reads)
{
    QString text;
    std::optional<RecordSet> contract;
    for (int i = 0; i < items.recordCount(); ++i) {
        const QString id = items.at(i, 0).toString().trimmed();
        // Each contributing value is followed by its separator, and nullopt adds neither. This is
        // why the optional is tested and not the text: an empty value still adds "_".
        if (const std::optional<QString> v = itemValue(id, entry, reads, contract))
            text += *v + QLatin1Char('_');
    }
    // Removes the last separator; on empty text it does nothing. If the sole contribution was an
    // empty value, the text was "_" and is empty now, so the business-code name below is used.
    text.chop(1);
    // The cut keeps whole characters: a double-byte one on the 60th byte
    // leaves 59.
    if (LenByte(text) > kDigestBytes) text = LeftByte(text, kDigestBytes);
    if (text.isEmpty()) text = reads.vouchTypeName(entry.cProcStyle);
    return text;
}

// ---------------------------------------------------------------- settings

std::vector<DigestItem> ReadDigestItems(const Session& s, int zdType)
{
    // Unselected items are returned too, since the settings show them all. cItem settles the order
    // of rows that share an Id. Unlike GetDigSet, an error here reaches the caller.
    const RecordSet r = vouchersql::dbOf(s, "ReadDigestItems").query(
        QStringLiteral("SELECT cItem, bSelect FROM Ap_DigSet WHERE cFlag = ? AND iZdType = ? ORDER BY Id, cItem"),
        {s.sysId(), zdType});
    std::vector<DigestItem> out;
    for (int i = 0; i < r.recordCount(); ++i) out.push_back({r.at(i, 0).toString(), r.at(i, 1).toInt() == 1});
    return out;
}

void SaveDigestItems(const Session& s, int zdType, const std::vector<DigestItem>& items)
{
    Db& db = vouchersql::dbOf(s, "SaveDigestItems");
    const QString sql = QStringLiteral("UPDATE Ap_DigSet SET Id = ?, bSelect = ? WHERE cFlag = ? AND iZdType = ? AND cItem = ?");
    // The new positions make sense just as a set, so all updates share one transaction and the
    // commit comes after the last. An error part way leaves the function before the commit.
    Transaction t(db);
    int position = 0;
    for (const DigestItem& item : items) {
        // The position is raised before use, so items A, B, C get Ids 1, 2, 3. Rows are found by
        // side, type and caption and are just updated: a caption without a row changes nothing,
        // and rows not in the list keep their Id and mark.
        vouchersql::write(s, sql, {++position, item.selected ? 1 : 0, s.sysId(), zdType, item.caption});
    }
    t.commit();
}

// ---------------------------------------------------------------- code remarks

namespace {

// What one row's remark items look up, at most once each.
class RemarkRow {
public:
    // Holds references to the row, session and reads, so all three must outlive it. It is built
    // for one row because the memoized category and inventory belong to that row.
    RemarkRow(const clsFL& row, const Session& s, DigestReads& reads) : e(row), m_s(s), m_reads(reads) {}

    // The value the archive gives the row; nullopt keeps the column.
    std::optional<QString> value(const QString& archiveName)
    {
        // The literals below are lower case, so the archive name must be lowered before it is
        // compared.
        const QString a = archiveName.trimmed().toLower();
        const QString t = e.coutbillsign;
        auto some = [](const QString& v) -> std::optional<QString> {
            if (v.isEmpty()) return std::nullopt;
            return v;
        };
        if (a == QLatin1String("fitem")) return some(e.cItem_Class);
        if (a == QLatin1String("fitemss")) return some(e.citem_id);
        if (a == QLatin1String("fitemssclass")) return some(itemCategory());
        if (a == QLatin1String("department")) return some(e.cdept_id);
        if (a == QLatin1String("person")) return some(e.cPerson_id);
        if (a == QLatin1String("customer")) return some(e.ccus_id);
        if (a == QLatin1String("customerclass"))
            return e.ccus_id.isEmpty() ? std::nullopt : some(m_reads.customerProperty(e.ccus_id, QStringLiteral("cCCCode")));
        if (a == QLatin1String("vendor")) return some(e.csup_id);
        if (a == QLatin1String("vendorclass"))
            return e.csup_id.isEmpty() ? std::nullopt : some(m_reads.vendorProperty(e.csup_id, QStringLiteral("cVCCode")));
        if (a == QLatin1String("districtclass")) {
            // The customer's district wins when both partners are set. Once a customer is present,
            // an empty district does not fall through to the vendor.
            if (!e.ccus_id.isEmpty()) return some(m_reads.customerProperty(e.ccus_id, QStringLiteral("cDCCode")));
            if (!e.csup_id.isEmpty()) return some(m_reads.vendorProperty(e.csup_id, QStringLiteral("cDCCode")));
            return std::nullopt;
        }
        if (a == QLatin1String("inventory")) return some(inventory());
        if (a == QLatin1String("inventoryclass"))
            return inventory().isEmpty() ? std::nullopt : some(m_reads.inventoryClass(inventory()));
        // The first character of the document type selects the source table: "2" for sales
        // invoices, "0" for purchase invoices, "4" for receipts and payments. A type of another
        // group has no such value and keeps the column.
        if (a == QLatin1String("saletype"))
            return t.startsWith(QLatin1Char('2')) ? some(m_reads.saleHead(t, e.coutid, QStringLiteral("cSTCode")))
                                                  : std::nullopt;
        if (a == QLatin1String("purchasetype"))
            return t.startsWith(QLatin1Char('0')) ? some(m_reads.purchaseHead(t, e.coutid, QStringLiteral("cPTCode")))
                                                  : std::nullopt;
        if (a == QLatin1String("warehouse"))
            return t.startsWith(QLatin1Char('2')) && lineId() ? some(m_reads.saleLine(*lineId(), QStringLiteral("cWhCode")))
                                                              : std::nullopt;
        if (a == QLatin1String("settlestyle")) {
            // The entry's own settlement style comes first; the receipt or payment is read just
            // when the entry has none.
            if (!e.csettle.isEmpty()) return e.csettle;
            return t.startsWith(QLatin1Char('4')) ? some(closeHead(QStringLiteral("cSSCode"))) : std::nullopt;
        }
        if (a == QLatin1String("bank"))
            return t.startsWith(QLatin1Char('4')) ? some(closeHead(QStringLiteral("cNatBankAccount"))) : std::nullopt;
        if (a == QLatin1String("paycondition")) {
            // Needed because head() would send a type starting with "4" to the receipts and
            // payments.
            if (t.startsWith(QLatin1Char('4'))) return std::nullopt;
            return some(head(QStringLiteral("cPayCode")));
        }
        // Returned without the empty check, so this value replaces a column default in every case.
        if (a == QLatin1String("code")) return e.cCode;
        if (a.size() == 13 && a.startsWith(QLatin1String("userdefinea")) && isWhole(a.right(2))) {
            // Both texts have 13 characters, so comparing them as text orders them by number. It
            // also turns away "00" and signed suffixes, which isWhole lets through.
            if (a < QLatin1String("userdefinea01") || a > QLatin1String("userdefinea39")) return std::nullopt;
            int n = a.right(2).toInt();
            // Suffixes 01 to 10 name the head column of the same number, and higher ones are
            // shifted down by 25: 36 gives cDefine11 and 39 gives cDefine14. Suffixes 11 to 25
            // land at 0 or below and are rejected by the next check.
            if (n > 10) n -= 25;
            if (n < 1 || n > 16) return std::nullopt;
            return some(head(QStringLiteral("cDefine%1").arg(n)));
        }
        if (a.size() == 13 && a.startsWith(QLatin1String("userdefineb")) && isWhole(a.right(2))) {
            if (a < QLatin1String("userdefineb22") || a > QLatin1String("userdefineb47")) return std::nullopt;
            int n = a.right(2).toInt();
            // Suffixes 22 to 27 name the line column of the same number, and higher ones are
            // shifted down by 14: 42 gives cDefine28 and 47 gives cDefine33.
            if (n > 27) n -= 14;
            return some(line(QStringLiteral("cDefine%1").arg(n)));
        }
        return std::nullopt;
    }

private:
    // The line id is held as text in the entry. Empty or non-numeric text means there is no source
    // line, and the line-based values are then left out without a query.
    std::optional<qint64> lineId() const
    {
        bool ok = false;
        const qint64 id = e.iBillno_id.trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(id) : std::nullopt;
    }
    // The flag of the receipt or payment: the controlling side when the
    // account is one side's, else this side.
    QString closeHead(const QString& column)
    {
        const QString flag = e.ccodecontrol.startsWith(QLatin1Char('A')) ? e.ccodecontrol : m_s.sysId();
        return m_reads.closeHead(e.coutbillsign, e.coutid, flag, column);
    }
    // A column of the document's head by the kind of its type.
    QString head(const QString& column)
    {
        // Types starting with "R" or "P" are found in Ap_Vouch. A type outside these groups reads
        // as "", which value() turns into no value.
        const QString& t = e.coutbillsign;
        if (t.startsWith(QLatin1Char('2'))) return m_reads.saleHead(t, e.coutid, column);
        if (t.startsWith(QLatin1Char('0'))) return m_reads.purchaseHead(t, e.coutid, column);
        if (t.startsWith(QLatin1Char('R')) || t.startsWith(QLatin1Char('P'))) return m_reads.otherHead(t, e.coutid, column);
        if (t.startsWith(QLatin1Char('4'))) return closeHead(column);
        return QString();
    }
    QString line(const QString& column)
    {
        const auto id = lineId();
        if (!id) return QString();
        if (e.coutbillsign.startsWith(QLatin1Char('2'))) return m_reads.saleLine(*id, column);
        if (e.coutbillsign.startsWith(QLatin1Char('0'))) return m_reads.purchaseLine(*id, column);
        return QString();
    }
    QString itemCategory()
    {
        // An empty answer is stored as well, so an item without a category is asked for once per
        // row.
        if (!m_category) m_category = e.cItem_Class.isEmpty() ? QString() : m_reads.itemCategory(e.cItem_Class, e.citem_id);
        return *m_category;
    }
    QString inventory()
    {
        // Both the inventory and its class need this code, and value() calls it twice for the
        // class; the memo keeps that to one lookup of the line.
        if (!m_inventory) m_inventory = line(QStringLiteral("cInvCode"));
        return *m_inventory;
    }

    const clsFL& e;
    const Session& m_s;
    DigestReads& m_reads;
    std::optional<QString> m_category;
    std::optional<QString> m_inventory;
};

}  // namespace

void FillRemark(const clsFL& row, QHash<QString, QVariant>& remarks, const CodeRemarkSetup& setup, DigestReads& reads)
{
    // The account code must match exactly. An account without remark items leaves the caller's map
    // untouched.
    const auto items = setup.itemsByAccount.constFind(row.cCode);
    if (items == setup.itemsByAccount.constEnd()) return;
    RemarkRow source(row, reads.session(), reads);
    for (const QString& item : *items) {
        // Only the ledger's own code-remark columns are written.
        const QString column = CodeRemarkColumn(item);
        if (column.isEmpty()) continue;
        const CodeRemarkField* field = nullptr;
        for (const CodeRemarkField& f : setup.fields)
            if (f.column == column) {
                field = &f;
                break;
            }
        // An item whose column is not among the fields in use is passed over, since without the
        // field there is no default and no archive to ask.
        if (!field) continue;
        // The default goes in first so that a value found for the row can replace it. With neither
        // a default nor a value, the column is not added, and an entry already in the map stays.
        if (!field->defaultValue.isEmpty()) remarks[column] = field->defaultValue;
        if (const std::optional<QString> v = source.value(field->archive)) remarks[column] = *v;
    }
}

}  // namespace arap
