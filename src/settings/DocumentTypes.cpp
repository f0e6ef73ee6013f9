/*
 * Turns the rows of Ap_VouchType into the lines of the settings page and adds, renames and deletes
 * the side's own types. The page order is invoices, own types, then a spare line, and the kind
 * text is what tells the three apart later. Each writer opens a transaction, changes the table,
 * passes the same code and name to Ap_Proc_VoucherNumber and commits last, so the type and its
 * numbering change together. The writers ask neither DocTypeNameTaken nor DocTypeDeleteRefusal, so
 * a caller that needs those answers has to ask beforehand.
 */
#include "settings/DocumentTypes.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocNumbering.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"

namespace arap {

namespace {

bool inUse(const Session& s, const char* system)
{
    // Without system information a system counts as not in use, so its invoice types stay hidden.
    return s.sysInfo && s.sysInfo->StartDate(QLatin1String(system)).isValid();
}

// Invoice types shown only while their system is in use. The purchasing
// ones are the seeded names.
bool hiddenInvoice(const Session& s, const QString& name)
{
    if (s.isAp()) {
        static const QStringList purchasing{QStringLiteral("其他收据"), QStringLiteral("农副产品收购凭证"),
                                            QStringLiteral("废旧物资收购凭证"), QStringLiteral("运费发票")};
        return purchasing.contains(name) && !inUse(s, "PU");
    }
    static const QStringList sales{QStringLiteral("销售调拨单"), QStringLiteral("销售日报")};
    return sales.contains(name) && !inUse(s, "SA");
}

}  // namespace

QString InvoiceKindText() { return QStringLiteral("发票"); }

QString OwnKindText(const Session& s) { return s.isAp() ? QStringLiteral("应付单") : QStringLiteral("应收单"); }

// The built-in type is known by its digit alone: "R0" or "P0" is fixed whatever its name says.
bool IsFixedDocType(const Session& s, const DocTypeLine& line)
{
    return line.kind == InvoiceKindText() || line.code == s.letter() + QLatin1Char('0');
}

QList<DocTypeLine> LoadDocTypeLines(const Session& s)
{
    QList<DocTypeLine> out;
    for (RecordSet rs = s.db->query(QStringLiteral("SELECT cTypeCode, cTypeName FROM Ap_VouchType WHERE cTypeClass = '1' "
                                                   "AND cFlag = ? AND cTypeCode <> 'ZZ' ORDER BY cTypeCode"),
                                    {s.letter()});
         !rs.eof(); rs.moveNext()) {
        const QString name = rs[QStringLiteral("cTypeName")].toString();
        if (!hiddenInvoice(s, name)) out.append({rs[QStringLiteral("cTypeCode")].toString(), InvoiceKindText(), name});
    }
    // Counts the own types read, hidden or shown invoices left out, to decide whether there is
    // room for the spare line.
    int own = 0;
    for (RecordSet rs = s.db->query(QStringLiteral("SELECT cTypeCode, cTypeName FROM Ap_VouchType WHERE cTypeClass = '2' "
                                                   "AND cFlag = ? AND cTypeCode <> 'ZZ' ORDER BY cTypeCode"),
                                    {s.letter()});
         !rs.eof(); rs.moveNext(), ++own)
        out.append({rs[QStringLiteral("cTypeCode")].toString(), OwnKindText(s), rs[QStringLiteral("cTypeName")].toString()});
    if (own != kMaxOwnDocTypes) out.append(DocTypeLine{});
    return out;
}

int CountOwnDocTypes(const QList<DocTypeLine>& lines)
{
    int n = 0;
    // The spare line has an empty kind and invoices carry their own word, so whatever remains is
    // an own type.
    for (const DocTypeLine& l : lines)
        if (!l.kind.isEmpty() && l.kind != InvoiceKindText()) ++n;
    return n;
}

// The text is tested against codes as well as names, so naming a type "R1" is refused while a type
// with the code R1 exists on the side. The LIKE also matches rows whose flag holds the side letter
// among others. Passing over ownCode lets a line keep the name it already has.
bool DocTypeNameTaken(const Session& s, const QString& name, const QString& ownCode)
{
    const QString value = name.trimmed();
    return s.db
        ->scalar(QStringLiteral("SELECT 1 FROM Ap_VouchType WHERE (cTypeCode = ? OR cTypeName = ?) AND cFlag LIKE ? "
                                "AND cTypeCode <> ? LIMIT 1"),
                 {value, value, u'%' + s.letter() + u'%', ownCode.trimmed()})
        .isValid();
}

QString DocTypeDeleteRefusal(const Session& s, const QString& code)
{
    const QString c = code.trimmed();
    // The setting for this refusal belongs to the receivables side, so payables go straight to the
    // test for use.
    if (!s.isAp()) {
        const QVariant chosen = s.db->scalar(
            QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AR' AND cName = 'ExpenseType'"));
        if (chosen.toString().trimmed() == c) return QStringLiteral("此单据类型已被设置为代垫费用单，不能删除");
    }
    // A type counts as used when a document carries it, or when the session's system information
    // names it as the expense type.
    const bool used = s.db->scalar(QStringLiteral("SELECT 1 FROM Ap_Vouch WHERE cVouchType = ? LIMIT 1"), {c}).isValid();
    if (used || (s.sysInfo && s.sysInfo->ExpenseType().trimmed() == c))
        return QStringLiteral("此单据类型已使用，不能删除");
    return QString();
}

// Takes the lowest free digit, so the gap left by a deleted type is filled again: with R1 and R3
// present the next code is R2.
QString NextOwnDocTypeCode(const Session& s)
{
    QStringList codes;
    for (RecordSet rs = s.db->query(QStringLiteral("SELECT cTypeCode FROM Ap_VouchType WHERE cTypeCode LIKE ?"),
                                    {s.letter() + u'%'});
         !rs.eof(); rs.moveNext())
        codes << rs[QStringLiteral("cTypeCode")].toString().trimmed();
    for (int n = 1; n <= 9; ++n)
        if (!codes.contains(s.letter() + QString::number(n))) return s.letter() + QString::number(n);
    return s.letter() + QLatin1Char('0');
}

namespace {

constexpr int kDocTypeNameBytes = 20;
constexpr int kDocTypeNameError = 50920;

// Turns a refusal into an Error before the caller opens its transaction; source names the function
// that refused.
void checkName(const QString& name, const char* source)
{
    if (const QString why = DocTypeNameRefusal(name); !why.isEmpty())
        throw Error(kDocTypeNameError, QLatin1String(source), why);
}

}  // namespace

QString DocTypeNameRefusal(const QString& name)
{
    const QString t = name.trimmed();
    if (t.isEmpty()) return QStringLiteral("类别名称不能为空。");
    for (const QChar c : t)
        if (c.category() == QChar::Other_Control) return QStringLiteral("类别名称不能含有控制字符。");
    // The limit is in bytes, not characters: ten Chinese characters make 20 and pass, eleven make
    // 22 and are refused.
    if (LenByte(t) > kDocTypeNameBytes)
        return QStringLiteral("类别名称不能超过%1个字节（汉字算两个）。").arg(kDocTypeNameBytes);
    return QString();
}

QString AddOwnDocType(const Session& s, const QString& name)
{
    checkName(name, "AddOwnDocType");
    // The free code is looked up inside the same transaction that inserts it. Leaving before the
    // commit, for instance through an error of the numbering call, takes the inserted row back as
    // well.
    Transaction t(*s.db);
    const QString code = NextOwnDocTypeCode(s);
    docWrite(s, QStringLiteral("INSERT INTO Ap_VouchType (cTypeCode, cTypeName, cTypeClass, cFlag) VALUES (?, ?, '2', ?)"),
             {code, name.trimmed(), s.letter()});
    Ap_Proc_VoucherNumber(*s.db, code, name.trimmed());
    t.commit();
    return code;
}

void RenameOwnDocType(const Session& s, const QString& code, const QString& name)
{
    checkName(name, "RenameOwnDocType");
    Transaction t(*s.db);
    docWrite(s, QStringLiteral("UPDATE Ap_VouchType SET cTypeName = ? WHERE cTypeCode = ?"), {name.trimmed(), code});
    // The last argument tells the numbering what happened: 1 for a rename, 2 for a delete; an
    // added type leaves it at its default.
    Ap_Proc_VoucherNumber(*s.db, code, name.trimmed(), 1);
    t.commit();
}

// The name is not checked here, since it is not stored; it is merely handed on to the numbering.
void DeleteOwnDocType(const Session& s, const QString& code, const QString& name)
{
    Transaction t(*s.db);
    docWrite(s, QStringLiteral("DELETE FROM Ap_VouchType WHERE cTypeCode = ?"), {code});
    Ap_Proc_VoucherNumber(*s.db, code, name.trimmed(), 2);
    t.commit();
}

}  // namespace arap
