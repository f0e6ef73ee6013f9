/*
 * Carries a payment from the bill view to a bank file in two stages that meet in the table
 * arap_BankTransfer. ExportPayment copies one bill into that table and sets bToBank on the bill,
 * both in one transaction. WriteBankFile later gathers the side's transfers that bear no message
 * id yet, has BuildCreditTransfer render them as XML and stamps them with the id of the new file.
 * BankConfirm ends the path by setting bSure on a bill that carries bToBank. Bills are updated
 * against the row version read earlier, so a change made in between stops the step instead of
 * being overwritten.
 */
#include "platform/bank/BankExport.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/PrivateFiles.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/close/CloseRules.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Writes.h"
#include "platform/workflow/ApprovalFlow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace arap {

namespace {

const QString kNamespace = QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.001.09");
// Both sides ask for this one type; the side only picks the view.
const QString kPayment = ownReceiptType(Side::AP);
const QString kSource = QStringLiteral("BankExport");
// Length limits of the message's fields. Ids and texts are cut to fit, but a longer account is
// refused in ImportBill, since a shortened account would be a different one.
constexpr int kMaxId = 35;
constexpr int kMaxText = 140;
constexpr int kMaxAccount = 34;

// The condition's elements and the view's columns they ask for; no other
// name reaches the statement.
enum class Ask { Range, Text, Date, Amount, Flag, Value };
// The column is joined into the SQL as text, because a placeholder can stand for a value but not
// for a name; ask decides how the element's content is read and bound.
struct Element {
    const char* name;
    const char* column;
    Ask ask;
};
const Element kElements[] = {
    {"cDwCode", "cDwCode", Ask::Range},       {"dVouchDate", "dVouchDate", Ask::Date},   {"cNoteNo", "cNoteNo", Ask::Range},
    {"iAmount_f", "iAmount_f", Ask::Amount},  {"iAmount", "iAmount", Ask::Amount},       {"cDeptCode", "cDeptCode", Ask::Value},
    {"cPerson", "cPerson", Ask::Value},       {"cSSCode", "cSSCode", Ask::Value},        {"cExch_Name", "cexch_name", Ask::Value},
    {"cCode", "cCode", Ask::Value},           {"cVouchID", "cVouchID", Ask::Range},      {"cBankAccount", "cBankAccount", Ask::Value},
    {"cVouchType", "cVouchType", Ask::Value}, {"bChecked", "bChecked", Ask::Flag},       {"bToBank", "bToBank", Ask::Flag},
    {"bFromBank", "bFromBank", Ask::Flag},
};

// Matches without regard to case. The null for an unknown name makes ExportBill refuse the whole
// condition: skipping the element would quietly list more payments than were asked for.
const Element* elementOf(const QString& name)
{
    for (const Element& e : kElements)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

// A bound of a condition as the view holds it; false when it is none.
bool boundValue(Ask ask, const QString& text, QVariant& value)
{
    // Both spellings end in one form, so 2024/03/05 and 2024-03-05 bind the same value, and in
    // that form text order is also date order.
    if (ask == Ask::Date) {
        QDate d = QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
        if (!d.isValid()) d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) return false;
        value = d.toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    }
    if (ask == Ask::Amount) {
        const std::optional<Money> m = Money::parse(text);
        if (!m) return false;
        value = m->toVariant();
        return true;
    }
    value = text;
    return true;
}

// "", "False", "0": not set; "True", "1": set.
std::optional<int> flagValue(const QString& text)
{
    // An empty flag still counts as a condition: it yields 0 and so asks for rows where the flag
    // is not set. Text that is neither form gives nullopt, which the caller refuses.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")) return 0;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")) return 1;
    return std::nullopt;
}

// Trimmed, so that a field holding only blanks counts as empty in the checks of ImportBill.
QString text(const RecordSet& rs, const char* field) { return rs.field(QLatin1String(field)).toString().trimmed(); }

QString clip(const QString& s, int max) { return s.left(max); }

// Returns the new element so that calls can nest: the inner call makes the parent of the outer
// one. A null value, the default, leaves the element without a text node. The parent comes by
// value, but a QDomElement is a handle to a shared node, so the document itself changes.
QDomElement add(QDomDocument& doc, QDomElement parent, const QString& name, const QString& value = QString())
{
    QDomElement e = doc.createElement(name);
    if (!value.isNull()) e.appendChild(doc.createTextNode(value));
    parent.appendChild(e);
    return e;
}

// Id/IBAN for an IBAN, else Id/Othr/Id.
void addAccount(QDomDocument& doc, QDomElement parent, const QString& account)
{
    // An IBAN goes out without spaces and in capitals, the form IsIban tests. Another account
    // loses only its outer blanks, since nothing is known of what its inner ones mean.
    QDomElement id = add(doc, parent, QStringLiteral("Id"));
    const QString compact = QString(account).remove(QLatin1Char(' ')).toUpper();
    if (IsIban(compact)) add(doc, id, QStringLiteral("IBAN"), compact);
    else add(doc, add(doc, id, QStringLiteral("Othr")), QStringLiteral("Id"), account.trimmed());
}

// Reads back the columns ImportBill inserted, so a column renamed there must change here too. The
// id is kept because WriteBankFile stamps each transfer by it.
BankTransfer transferOf(const RecordSet& rs, int r)
{
    BankTransfer t;
    t.id = rs.at(r, QStringLiteral("iTransferID")).toInt64();
    t.number = rs.at(r, QStringLiteral("cVouchID")).toString();
    t.debtorAccount = rs.at(r, QStringLiteral("cDebtorAccount")).toString();
    t.debtorBank = rs.at(r, QStringLiteral("cDebtorBank")).toString();
    t.creditorName = rs.at(r, QStringLiteral("cCreditorName")).toString();
    t.creditorAccount = rs.at(r, QStringLiteral("cCreditorAccount")).toString();
    t.creditorBank = rs.at(r, QStringLiteral("cCreditorBank")).toString();
    t.currency = rs.at(r, QStringLiteral("cCurrencyCode")).toString();
    t.amount = rs.at(r, QStringLiteral("iAmount")).toMoney();
    t.remittance = rs.at(r, QStringLiteral("cRemittance")).toString();
    return t;
}

}  // namespace

QString BankExportView(Side side) { return side == Side::AP ? QStringLiteral("AP_CloseP") : QStringLiteral("AR_CloseR"); }

// Builds one statement from fixed tests plus one " AND column op ?" for each bound or value given.
// Text and params grow together, as the placeholders are matched by position. The result is filled
// only when the whole condition could be read.
bool clsNetEntry::ExportBill(const QString& conditionXml, RecordSet& result, QString& prompt)
{
    prompt.clear();
    QDomDocument doc;
    if (!doc.setContent(conditionXml) || doc.documentElement().tagName() != QLatin1String("condition")) {
        prompt = QStringLiteral("导出条件格式不正确。");
        return false;
    }
    const QDomElement root = doc.documentElement();
    // A condition made for the other side is refused before any of its elements is read.
    if (root.attribute(QStringLiteral("cFlag")).compare(m_s.sysId(), Qt::CaseInsensitive) != 0) {
        prompt = QStringLiteral("导出条件不属于本系统。");
        return false;
    }
    // What the service never lists, whatever the condition says.
    QString sql = QStringLiteral("SELECT * FROM ") + BankExportView(m_s.side)
                  + QStringLiteral(" WHERE cVouchType = ? AND bChecked = 0 AND bToBank = 0 AND bFromBank = 0");
    SqlParams params{kPayment};
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const Element* known = elementOf(e.tagName());
        if (!known) {
            prompt = QStringLiteral("导出条件中的[") + e.tagName() + QStringLiteral("]不能识别。");
            return false;
        }
        const QString column = QLatin1String(known->column);
        // Returns false itself, so that a caller can set the prompt and leave in one statement.
        const auto refuse = [&] {
            prompt = QStringLiteral("导出条件中的[") + e.tagName() + QStringLiteral("]不正确。");
            return false;
        };
        // A flag is added to the fixed tests and does not replace them: bToBank given as True adds
        // "bToBank = 1" beside "bToBank = 0", and the list comes back empty.
        if (known->ask == Ask::Flag) {
            const std::optional<int> flag = flagValue(e.text());
            if (!flag) return refuse();
            sql += QStringLiteral(" AND ") + column + QStringLiteral(" = ?");
            params.push_back(*flag);
        } else if (known->ask == Ask::Value) {
            const QString value = e.text().trimmed();
            // An empty value means no restriction, unlike an empty flag.
            if (value.isEmpty()) continue;
            sql += QStringLiteral(" AND ") + column + QStringLiteral(" = ?");
            params.push_back(value);
        } else {
            // Each bound is optional and inclusive. dVouchDate with start 2024/01/01 and no end
            // adds only " AND dVouchDate >= ?" bound to 2024-01-01.
            for (const auto& [attribute, op] : {std::pair{"start", " >= ?"}, std::pair{"end", " <= ?"}}) {
                const QString bound = e.attribute(QLatin1String(attribute)).trimmed();
                if (bound.isEmpty()) continue;
                QVariant value;
                if (!boundValue(known->ask, bound, value)) return refuse();
                sql += QStringLiteral(" AND ") + column + QLatin1String(op);
                params.push_back(value);
            }
        }
    }
    // iID comes last to settle ties, since several rows may share one bill number.
    sql += QStringLiteral(" ORDER BY dVouchDate, cVouchID, iID");
    result = m_s.db->query(sql, params);
    return true;
}

// The caller must set Zorvts to the version of the row it read before calling this. The flags are
// read afresh here, so a payment exported in the meantime is refused with its own reason.
bool clsNetEntry::WriteExportFlag(qint64 key, QString& err)
{
    err.clear();
    const RecordSet row = m_s.db->query(QStringLiteral("SELECT cVouchType, bToBank, bFromBank FROM ") + BankExportView(m_s.side)
                                            + QStringLiteral(" WHERE iID = ?"),
                                        {key});
    if (row.isEmpty()) {
        err = kBankGone;
        return false;
    }
    if (text(row, "cVouchType") != kPayment || row[QStringLiteral("bToBank")].toBool() || row[QStringLiteral("bFromBank")].toBool()) {
        err = QStringLiteral("该单据不能导出到网上银行。");
        return false;
    }
    // Fails when the stored version is no longer Zorvts, that is, when the bill changed after the
    // caller read it.
    if (!updateAtVersion(m_s, closebill::kHead, {{QStringLiteral("bToBank"), 1}}, key, Zorvts)) {
        err = kStale;
        return false;
    }
    return true;
}

// The checks run in order and the first gap is the one reported. Nothing is written until all have
// passed, so a refusal leaves no transfer behind.
bool ClsAP::ImportBill(int side, const RecordSet& row, QString& err)
{
    err.clear();
    const auto refuse = [&err](const QString& gap) {
        err = gap + QStringLiteral("，不能导出到网上银行。");
        return false;
    };
    if (row.isEmpty()) {
        err = kBankGone;
        return false;
    }
    // Side 1 means receivables and any other number payables; both the session and the row itself
    // must belong to that side.
    if ((side == 1 ? Side::AR : Side::AP) != m_s.side || text(row, "cFlag") != m_s.sysId()) return refuse(QStringLiteral("单据不属于本系统"));
    const QString own = text(row, "cNatBankAccount");
    const QString partner = text(row, "cBankAccount");
    const QString payee = text(row, "cDwName");
    const Money amount = row[QStringLiteral("iAmount_f")].toMoney();
    if (own.isEmpty()) return refuse(QStringLiteral("本单位银行账号为空"));
    if (partner.isEmpty()) return refuse(QStringLiteral("对方银行账号为空"));
    if (own.size() > kMaxAccount || partner.size() > kMaxAccount) return refuse(QStringLiteral("银行账号超过34位"));
    if (payee.isEmpty()) return refuse(QStringLiteral("收款人名称为空"));
    if (amount <= Money()) return refuse(QStringLiteral("金额不大于零"));
    // The file states amounts with two decimals. An amount of 10.005 would be stated differently
    // from what is stored, so it is refused rather than rounded.
    if (amount.rounded(2) != amount) return refuse(QStringLiteral("金额超过两位小数"));
    const QString currency = text(row, "cexch_name");
    const QString code = currencyIsoCode(*m_s.db, currency);
    static const QRegularExpression iso(QStringLiteral("^[A-Z]{3}$"));
    // The bill holds the currency by its own name, while the file needs the three-letter code; a
    // lookup that yields anything but three capitals stops the export here.
    if (!iso.match(code).hasMatch()) return refuse(QStringLiteral("币种[") + currency + QStringLiteral("]没有ISO代码"));

    // The own account becomes the debtor and the partner the creditor. The message id starts
    // empty, which is what marks the transfer as waiting for WriteBankFile.
    docWrite(m_s,
             QStringLiteral("INSERT INTO arap_BankTransfer (cFlag, iBillID, cVouchID, dExport, dExecute, cOperator, cDebtorAccount, "
                            "cDebtorBank, cCreditorName, cCreditorAccount, cCreditorBank, cCurrencyCode, iAmount, cRemittance, "
                            "cMsgId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')"),
             {m_s.sysId(), row[QStringLiteral("iID")].toInt64(), text(row, "cVouchID"),
              QDateTime::currentDateTime().toString(Qt::ISODate), m_s.loginDate.toString(QStringLiteral("yyyy-MM-dd")),
              m_s.operatorName.isEmpty() ? m_s.operatorId : m_s.operatorName, own, text(row, "cNatBank"), payee, partner,
              text(row, "cBank"), code, amount.toVariant(), text(row, "cDigest")});
    return true;
}

// Reads the bill before the transaction opens and carries the version of that read into
// WriteExportFlag, so the data copied to the transfer and the bill being flagged are the same
// state of the row.
BankExportOutcome ExportPayment(const Session& s, qint64 key)
{
    BankExportOutcome out;
    out.row = s.db->query(QStringLiteral("SELECT * FROM ") + BankExportView(s.side) + QStringLiteral(" WHERE iID = ?"), {key});
    if (out.row.isEmpty()) {
        out.reason = kBankGone;
        return out;
    }
    out.found = true;
    // A payment still under approval goes nowhere.
    if (s.isAp()) {
        clsJorbExamine approval;
        approval.init(s);
        if (approval.NeedEAFControl(kPaymentBillKind, QString::number(key))) {
            out.reason = kApprovalGoesOn;
            return out;
        }
    }
    Transaction t(*s.db);
    ClsAP import;
    import.init(s);
    clsNetEntry net;
    net.init(s);
    // Taken from the row that was read and not fetched again: a fresh version would hide a change
    // made since.
    net.Zorvts = out.row[QStringLiteral("Zorvts")].toInt64();
    // The import goes first and the flag is tried only if it succeeded. When the flag fails, the
    // rollback takes the inserted transfer away too, and reason holds the text of whichever step
    // refused.
    if (!import.ImportBill(s.isAp() ? 0 : 1, out.row, out.reason) || !net.WriteExportFlag(key, out.reason)) {
        t.rollback();
        return out;
    }
    t.commit();
    out.ok = true;
    return out;
}

// Tests the form first, two letters, two digits and 11 to 30 more characters, thus 15 to 34 in
// all, and then the check digits.
bool IsIban(const QString& account)
{
    const QString a = QString(account).remove(QLatin1Char(' ')).toUpper();
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    if (!form.match(a).hasMatch()) return false;
    // ISO 13616: the country and check digits moved to the end, letters as
    // 10..35, the number modulo 97 is 1.
    const QString moved = a.mid(4) + a.left(4);
    // The number is far too long for an integer, so only its remainder is carried. A letter shifts
    // by two decimal places, a digit by one: W (32) gives 32, then E (14) gives 3214 % 97 = 13.
    // The remainder stays below 97, so no step exceeds 96 * 100 + 35.
    int rest = 0;
    for (const QChar c : moved) {
        const int v = c.isDigit() ? c.digitValue() : c.unicode() - 'A' + 10;
        rest = v >= 10 ? (rest * 100 + v) % 97 : (rest * 10 + v) % 97;
    }
    return rest == 1;
}

// The schema fixes the sequence of elements, so the order of the add calls is part of the format
// and must not be rearranged. Counts and sums appear twice, for the whole message in the header
// and for each block.
QDomDocument BuildCreditTransfer(const QList<BankTransfer>& transfers, const QString& msgId, const QDateTime& created,
                                 const QDate& execution, const QString& company)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Document"));
    root.setAttribute(QStringLiteral("xmlns"), kNamespace);
    doc.appendChild(root);
    QDomElement initiation = add(doc, root, QStringLiteral("CstmrCdtTrfInitn"));

    Money total;
    for (const BankTransfer& t : transfers) total += t.amount;
    QDomElement header = add(doc, initiation, QStringLiteral("GrpHdr"));
    add(doc, header, QStringLiteral("MsgId"), clip(msgId, kMaxId));
    add(doc, header, QStringLiteral("CreDtTm"), created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    add(doc, header, QStringLiteral("NbOfTxs"), QString::number(transfers.size()));
    add(doc, header, QStringLiteral("CtrlSum"), total.toString(2));
    add(doc, add(doc, header, QStringLiteral("InitgPty")), QStringLiteral("Nm"), clip(company, kMaxText));

    // One block per own account and currency, in the order they first come.
    QList<QPair<QString, QString>> blocks;
    // Accounts and currencies are compared as exact text. Transfers on A/CNY, B/CNY, A/CNY and
    // A/USD give three blocks, the first with two transfers.
    for (const BankTransfer& t : transfers) {
        const QPair<QString, QString> k{t.debtorAccount, t.currency};
        if (!blocks.contains(k)) blocks << k;
    }
    for (int b = 0; b < blocks.size(); ++b) {
        QList<BankTransfer> mine;
        Money sum;
        for (const BankTransfer& t : transfers)
            if (t.debtorAccount == blocks[b].first && t.currency == blocks[b].second) {
                mine << t;
                sum += t.amount;
            }
        QDomElement info = add(doc, initiation, QStringLiteral("PmtInf"));
        // The message id is cut to make room for the suffix, not the other way round, so block ids
        // stay distinct: "-1" leaves 33 characters for the id, "-10" leaves 32.
        const QString suffix = QLatin1Char('-') + QString::number(b + 1);
        add(doc, info, QStringLiteral("PmtInfId"), clip(msgId, kMaxId - int(suffix.size())) + suffix);
        add(doc, info, QStringLiteral("PmtMtd"), QStringLiteral("TRF"));
        add(doc, info, QStringLiteral("NbOfTxs"), QString::number(mine.size()));
        add(doc, info, QStringLiteral("CtrlSum"), sum.toString(2));
        add(doc, add(doc, info, QStringLiteral("ReqdExctnDt")), QStringLiteral("Dt"), execution.toString(QStringLiteral("yyyy-MM-dd")));
        add(doc, add(doc, info, QStringLiteral("Dbtr")), QStringLiteral("Nm"), clip(company, kMaxText));
        addAccount(doc, add(doc, info, QStringLiteral("DbtrAcct")), blocks[b].first);
        QDomElement agent = add(doc, add(doc, info, QStringLiteral("DbtrAgt")), QStringLiteral("FinInstnId"));
        // mine has at least one entry, because each key was taken from a transfer. The block
        // states one debtor bank, that of its first transfer.
        const QString bank = mine.first().debtorBank.trimmed();
        // The debtor's agent is written even when the bank is unknown, with NOTPROVIDED in place
        // of a name; the creditor's agent below is left out instead.
        if (!bank.isEmpty()) add(doc, agent, QStringLiteral("Nm"), clip(bank, kMaxText));
        else add(doc, add(doc, agent, QStringLiteral("Othr")), QStringLiteral("Id"), QStringLiteral("NOTPROVIDED"));
        for (const BankTransfer& t : mine) {
            QDomElement tx = add(doc, info, QStringLiteral("CdtTrfTxInf"));
            add(doc, add(doc, tx, QStringLiteral("PmtId")), QStringLiteral("EndToEndId"), clip(t.number, kMaxId));
            QDomElement amount = add(doc, add(doc, tx, QStringLiteral("Amt")), QStringLiteral("InstdAmt"), t.amount.toString(2));
            amount.setAttribute(QStringLiteral("Ccy"), t.currency);
            if (!t.creditorBank.trimmed().isEmpty())
                add(doc, add(doc, add(doc, tx, QStringLiteral("CdtrAgt")), QStringLiteral("FinInstnId")), QStringLiteral("Nm"),
                    clip(t.creditorBank.trimmed(), kMaxText));
            add(doc, add(doc, tx, QStringLiteral("Cdtr")), QStringLiteral("Nm"), clip(t.creditorName, kMaxText));
            addAccount(doc, add(doc, tx, QStringLiteral("CdtrAcct")), t.creditorAccount);
            if (!t.remittance.trimmed().isEmpty())
                add(doc, add(doc, tx, QStringLiteral("RmtInf")), QStringLiteral("Ustrd"), clip(t.remittance.trimmed(), kMaxText));
        }
    }
    return doc;
}

QString DefaultBankOutbox(const QString& dataDir) { return QDir(dataDir).filePath(QStringLiteral("bank-outbox")); }

// The order of steps keeps table and folder in agreement: write the temporary file, stamp the
// transfers, rename, commit. A failure before the rename leaves no file under the final name, and
// one at the commit removes it again, so the transfers stay waiting.
BankFile WriteBankFile(const Session& s, const QString& outbox, const QString& company)
{
    BankFile file;
    const RecordSet rows = s.db->query(
        QStringLiteral("SELECT * FROM arap_BankTransfer WHERE cFlag = ? AND COALESCE(cMsgId, '') = '' ORDER BY iTransferID"),
        {s.sysId()});
    // With nothing waiting, the outbox is not even created and the empty msgId tells the caller
    // so.
    if (rows.isEmpty()) return file;
    QList<BankTransfer> transfers;
    for (int r = 0; r < rows.recordCount(); ++r) {
        transfers << transferOf(rows, r);
        file.total += transfers.last().amount;
    }
    // Each file takes every waiting transfer, so the side and its last
    // transfer name the file alone; the time tells files of other sets apart.
    const QDateTime now = QDateTime::currentDateTime();
    // The time takes 15 characters, 240305140709123 for 14:07:09.123 on 5 March 2024. Beyond 35
    // characters in all, BuildCreditTransfer would clip the id, and the document would no longer
    // agree with the file name and the table.
    file.msgId = s.sysId() + now.toString(QStringLiteral("yyMMddHHmmsszzz")) + QLatin1Char('-')
                 + QString::number(transfers.last().id);
    file.transfers = int(transfers.size());
    if (!MakePrivateDir(outbox)) throw Error(1, kSource, QStringLiteral("不能建立网上银行文件夹：") + outbox);
    const QDir dir(outbox);
    file.path = dir.filePath(file.msgId + QStringLiteral(".xml"));
    // Kept in the same folder as the final file, so that the rename stays within one file system
    // and the file appears there whole.
    const QString temp = dir.filePath(QLatin1Char('.') + file.msgId + QStringLiteral(".tmp"));
    const QByteArray bytes = BuildCreditTransfer(transfers, file.msgId, now, s.loginDate, company).toByteArray(2);
    QFile::remove(temp);
    {
        // The enclosing block closes the file before it is renamed. The private file is created
        // before it is opened for writing, so its access is already restricted when the payment
        // data go in.
        QFile f(temp);
        if (!CreatePrivateFile(temp) || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()
            || !f.flush()) {
            QFile::remove(temp);
            throw Error(2, kSource, QStringLiteral("不能写入网上银行文件：") + temp);
        }
    }
    try {
        Transaction t(*s.db);
        // Each update must hit exactly one row. A count of 0 means another session has stamped the
        // transfer since it was read; the throw then leaves before the commit, so that no transfer
        // goes out in two files.
        for (const BankTransfer& b : transfers)
            if (docWrite(s, QStringLiteral("UPDATE arap_BankTransfer SET cMsgId = ? WHERE iTransferID = ? AND COALESCE(cMsgId, '') = ''"),
                         {file.msgId, b.id})
                != 1)
                throw Error(3, kSource, QStringLiteral("网上银行的转账已由其他人写入文件。"));
        if (QFileInfo::exists(file.path) || !QFile::rename(temp, file.path))
            throw Error(4, kSource, QStringLiteral("不能写入网上银行文件：") + file.path);
        // The file already bears its final name here. If the commit fails, the transfers are still
        // waiting and would go into the next file as well, so this one must be removed.
        try {
            t.commit();
        } catch (...) {
            QFile::remove(file.path);
            throw;
        }
    } catch (...) {
        // After a successful rename there is nothing left under this name, and the removal does
        // nothing.
        QFile::remove(temp);
        throw;
    }
    return file;
}

// An unknown number and a payment not yet exported get the same message. The versions come from
// this read, so a row changed before its update counts as stale.
bool BankConfirm(const Session& s, const QString& number, QString& err)
{
    err.clear();
    const RecordSet row = s.db->query(QStringLiteral("SELECT iID, Zorvts, bToBank, bSure FROM ") + BankExportView(s.side)
                                          + QStringLiteral(" WHERE cVouchType = ? AND cVouchID = ? ORDER BY iID"),
                                      {kPayment, number});
    if (row.isEmpty() || !row[QStringLiteral("bToBank")].toBool()) {
        err = QStringLiteral("没有导出到网上银行的付款单[") + number + QStringLiteral("]。");
        return false;
    }
    if (row[QStringLiteral("bSure")].toBool()) {
        err = QStringLiteral("付款单[") + number + QStringLiteral("]已经支付确认。");
        return false;
    }
    // The rows are confirmed together or not at all: a stale one returns before the commit.
    Transaction t(*s.db);
    // A bill paid for several partners repeats its number: each row is the
    // one payment the bank confirmed.
    for (int r = 0; r < row.recordCount(); ++r)
        if (!updateAtVersion(s, closebill::kHead, {{QStringLiteral("bSure"), 1}}, row.at(r, QStringLiteral("iID")).toInt64(),
                             row.at(r, QStringLiteral("Zorvts")).toInt64())) {
            err = kStale;
            return false;
        }
    t.commit();
    return true;
}

}  // namespace arap
