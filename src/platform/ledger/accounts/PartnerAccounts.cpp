/*
 * Chooses a partner's account in two steps: the control row kept under the key of the side's mode,
 * then the basic accounts. PartnerAccountBook::read gathers the mode, the partner's codes and the
 * candidate rows in one statement, and account() and defaultAccount() then choose in memory
 * without the database. The free functions ask the database at each call, and PartnerAccount does
 * so by reading a book for one answer. The mode logic is shared, so both ways agree on the key.
 */
#include "platform/ledger/accounts/PartnerAccounts.h"

#include "platform/db/Db.h"
#include "platform/ledger/accounts/InputCodes.h"

#include <algorithm>
#include <utility>

namespace arap {

namespace {

// A missing option or a text that is no whole number gives 1. Another number is kept: 7 stays 7,
// and keyOfMode then gives an empty key, so that only the basic accounts are left.
int modeOf(const QVariant& stored)
{
    bool ok = false;
    const int mode = stored.toString().trimmed().toInt(&ok);
    return ok ? mode : 1;
}

// The key a mode keeps the partner's control row under, from the
// partner's code and its class and district codes.
QString keyOfMode(int mode, const QString& partner, const QString& classCode, const QString& districtCode)
{
    // Without a partner there is no key in any mode, which makes account() skip the control rows.
    if (partner.isEmpty()) return QString();
    switch (mode) {
    case 1: return classCode.trimmed();
    case 2: return partner;
    case 3: return districtCode.trimmed();
    default: return QString();
    }
}

struct PartnerArchive {
    QString table, code, classCode;
};
PartnerArchive archiveOf(Side side)
{
    if (side == Side::AP) return {QStringLiteral("Vendor"), QStringLiteral("cVenCode"), QStringLiteral("cVCCode")};
    return {QStringLiteral("Customer"), QStringLiteral("cCusCode"), QStringLiteral("cCCCode")};
}

}  // namespace

int ControlAccountMode(Db& db, Side side)
{
    return modeOf(db.scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = ? AND LOWER(cName) = 'ctlkmrefer'"),
                            {sideText(side)}));
}

QString ControlAccountKey(Db& db, Side side, int mode, const QString& partner)
{
    const QString code = partner.trimmed();
    // Mode 2 uses the partner code itself and other modes have no key, so only modes 1 and 3 need
    // the archive.
    if (code.isEmpty() || (mode != 1 && mode != 3)) return keyOfMode(mode, code, QString(), QString());
    const PartnerArchive a = archiveOf(side);
    const QString column = mode == 1 ? a.classCode : QStringLiteral("cDCCode");
    const QString stored =
        db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, a.table, a.code), {code}).toString();
    // The one value read is passed as both class and district; keyOfMode uses just the one that
    // belongs to the mode.
    return keyOfMode(mode, code, stored, stored);
}

PartnerAccountBook PartnerAccountBook::read(Db& db, Side side, const QString& partner)
{
    const QString code = partner.trimmed();
    const PartnerArchive a = archiveOf(side);
    const QString basic = side == Side::AP ? QStringLiteral("cApCode") : QStringLiteral("cArCode");
    // Every part gives text columns: part, then up to five values. Of the
    // basic rows only those account() and defaultAccount() choose from.
    const QString sql =
        QStringLiteral(
            "SELECT 'm' AS part, cValue AS v1, NULL AS v2, NULL AS v3, NULL AS v4, NULL AS v5 FROM AccInformation "
            "WHERE cSysID = ? AND LOWER(cName) = 'ctlkmrefer' "
            "UNION ALL SELECT 'p', %2, cDCCode, NULL, NULL, NULL FROM %1 WHERE %3 = ? "
            "UNION ALL SELECT 'c' || CAST(itag AS TEXT), cKeyCode, cCtrlCode, cCtrlCode_f, cPreCode, cprecode_f "
            "FROM Ap_CtrlCode WHERE cFlag = ? AND cKeyCode IN (?, (SELECT TRIM(%2) FROM %1 WHERE %3 = ?), "
            "(SELECT TRIM(cDCCode) FROM %1 WHERE %3 = ?)) "
            "UNION ALL SELECT 'b', cNum, %4, %4Name, NULL, NULL FROM Ap_InputCode "
            "WHERE TRIM(cNum) IN ('31', '32', '33', '34', '41', '42', '43', '44', '50')")
            .arg(a.table, a.classCode, a.code, basic);
    // The bound values follow the question marks through the union: the option's side, the
    // partner's archive row, the control rows' side, then the partner code three times for the IN
    // list (itself, its class, its district). The mode is not known until the statement has run,
    // so the control rows for all three possible keys are fetched.
    const QString flag = sideText(side);
    const RecordSet rs = db.query(sql, {flag, code, flag, code, code, code});
    PartnerAccountBook book;
    QString classCode, districtCode;
    bool modeSeen = false;
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QString part = rs.at(r, 0).toString();
        const auto v = [&rs, r](int c) { return rs.at(r, c).toString(); };
        if (part == QLatin1String("m")) {
            // The first option row sets the mode; a further one is ignored.
            if (!std::exchange(modeSeen, true)) book.m_mode = modeOf(rs.at(r, 1).value());
        } else if (part == QLatin1String("p")) {
            classCode = v(1);
            districtCode = v(2);
        } else if (part == QLatin1String("b")) {
            book.m_basic.append({v(1).trimmed(), v(2), v(3)});
        } else {
            // The part carries the itag after its letter: "c3" gives itag 3.
            book.m_control.append({part.mid(1).toInt(), v(1), v(2), v(3), v(4), v(5)});
        }
    }
    // The union promises no order, while account() takes the first row that fits, so the rows are
    // put in cNum order here.
    std::sort(book.m_basic.begin(), book.m_basic.end(),
              [](const InputCodeRow& x, const InputCodeRow& y) { return x.cNum < y.cNum; });
    // Worked out after the loop because the option and partner rows may arrive in either order.
    book.m_key = keyOfMode(book.m_mode, code, classCode, districtCode);
    return book;
}

QString PartnerAccountBook::account(PartnerAccountKind kind, const QString& localCurrency, const QString& currency) const
{
    const QString local = localCurrency.trimmed();
    const QString wanted = currency.trimmed().isEmpty() ? local : currency.trimmed();
    const bool receivable = kind == PartnerAccountKind::Receivable;

    if (!m_key.isEmpty()) {
        for (const ControlRow& row : m_control) {
            // The itag must match as well as the key: a class and a partner may share a code such
            // as "01", and both rows are then in the book.
            if (row.itag != m_mode || row.key != m_key) continue;
            const QString code = (receivable ? row.code : row.advance).trimmed();
            // A row stored without a currency name holds a local account.
            QString of = (receivable ? row.codeCurrency : row.advanceCurrency).trimmed();
            // With local currency RMB, a row with a blank currency answers a request for RMB but
            // not one for USD.
            if (of.isEmpty()) of = local;
            if (!code.isEmpty() && of == wanted) return code;
            // The first row of the key decides. If its account is empty or in another currency,
            // the search goes on in the basic accounts, not in further control rows.
            break;
        }
    }

    const QString localRow = receivable ? QStringLiteral("31") : QStringLiteral("41");
    const QChar tens = receivable ? u'3' : u'4';
    for (const InputCodeRow& row : m_basic) {
        // The length test keeps the text comparisons below sound, since both sides then have two
        // characters.
        if (row.cNum.size() != 2 || row.cNum.at(0) != tens) continue;
        const QString code = row.code.trimmed();
        if (code.isEmpty()) continue;
        if (wanted == local) {
            // For a receivable in the local currency only row 31 counts. In a foreign currency
            // rows "32" to "34" are tried in order, and the first with an account and that
            // currency's name wins.
            if (row.cNum == localRow) return code;
        } else if (row.cNum >= QString(tens) + u'2' && row.cNum <= QString(tens) + u'4'
                   && row.currency.trimmed() == wanted) {
            return code;
        }
    }
    return QString();
}

QString PartnerAccountBook::defaultAccount() const
{
    // The first row 50 decides, even when its account is empty.
    for (const InputCodeRow& row : m_basic)
        if (row.cNum == QLatin1String("50")) return row.code.trimmed();
    return QString();
}

QString PartnerAccount(Db& db, Side side, const QString& localCurrency, PartnerAccountKind kind,
                       const QString& partner, const QString& currency)
{
    return PartnerAccountBook::read(db, side, partner).account(kind, localCurrency, currency);
}

QString DefaultAccount(Db& db, Side side)
{
    for (const InputCodeRow& row : ReadInputCodes(db, side))
        if (row.cNum == QLatin1String("50")) return row.code.trimmed();
    return QString();
}

}  // namespace arap
