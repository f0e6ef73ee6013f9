// Whether a processing needs a voucher: not when every ledger row of it
// lands on one and the same account.
#include "vouchers/VoucherKinds.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/ledger/accounts/PartnerAccounts.h"
#include "platform/session/Session.h"

#include <QHash>

namespace arap {

namespace {

// The processings that post both sides under one number.
bool postsBothSides(const QString& code)
{
    // These codes make IsPZNeeded read the rows of both sides together, because the two accounts
    // to compare may stand on rows with different cFlag values.
    static const QStringList codes{QStringLiteral("9I"), QStringLiteral("9J"), QStringLiteral("9E"),
                                   QStringLiteral("TP")};
    return codes.contains(code);
}

// Finds the account of one ledger row at a time and keeps the partner accounts it has read. It
// holds references to the session and its connection, so it must not outlive them, and the session
// needs an open connection when it is built.
class RowAccounts {
public:
    explicit RowAccounts(const Session& s) : m_s(s), m_db(*s.db) {}

    // The account a ledger row lands on; empty when it has none.
    QString of(const RecordSet& row)
    {
        const QString coType = row[QStringLiteral("cCoVouchType")].toString().trimmed();
        const DocKind* k = docKind(coType);
        const Side rowSide = sideOf(row[QStringLiteral("cFlag")].toString());
        // The kind of the counter document, not of the processing, decides where the account is
        // stored: on a line, on a head, on a settlement line or in a balance view.
        switch (GetVouchKind(coType)) {
        case 1:
        case 2:
        case 9: {
            // Sales lines name their revenue account, purchase lines their debit account.
            const bool sales = k->family == DocFamily::SalesInvoice;
            // The side follows the family of the counter document here. The settlement and balance
            // cases below take it from the row's cFlag instead.
            const Side side = sales ? Side::AR : Side::AP;
            const QString column = sales ? QStringLiteral("cIncomeSub") : QStringLiteral("cDebitHead");
            // Table and column names cannot be bound, so they come from the document's own
            // description; the line's id is bound as a value.
            const QVariant account = m_db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                                     .arg(column, k->lineTableName(), k->lineKey),
                                                 {row[QStringLiteral("iBVid")].toInt64()});
            return orPartner(account, PartnerAccountKind::Receivable, side, row);
        }
        case 3:
        case 4: {
            // The head is found by type and number together, as one number may occur under several
            // types.
            const QVariant account = m_db.scalar(QStringLiteral("SELECT cCode FROM %1 WHERE %2 = ? AND %3 = ? LIMIT 1")
                                                     .arg(k->headTableName(), k->typeColumn, k->numberColumn),
                                                 {coType, row[QStringLiteral("cCoVouchID")].toString()});
            return orPartner(account, PartnerAccountKind::Receivable,
                             coType.startsWith(u'P') ? Side::AP : Side::AR, row);
        }
        case 5:
        case 6: {
            const RecordSet line = m_db.query(QStringLiteral("SELECT iType, cKm FROM %1 WHERE %2 = ?")
                                                  .arg(k->lineTableName(), k->lineKey),
                                              {row[QStringLiteral("iCoClosesID")].toInt64()});
            // Without its settlement line a row is taken to land on the partner's receivable
            // account.
            if (line.isEmpty()) return partner(PartnerAccountKind::Receivable, rowSide, row);
            const QString km = line[QStringLiteral("cKm")].toString().trimmed();
            // An account entered on the line wins over the one its iType would choose.
            if (!km.isEmpty()) return km;
            switch (line[QStringLiteral("iType")].toInt()) {
            case 0: return partner(PartnerAccountKind::Receivable, rowSide, row);
            case 1: return partner(PartnerAccountKind::Advance, rowSide, row);
            // A line of another type without an account gives an empty text, which IsPZNeeded
            // takes as a reason for a voucher.
            default: return QString();
            }
        }
        case 8: {
            const QString view = rowSide == Side::AP ? QStringLiteral("AP_V_Balance") : QStringLiteral("AR_V_Balance");
            const QVariant account =
                m_db.scalar(QStringLiteral("SELECT cCode FROM %1 WHERE BalancesGUID = ? LIMIT 1").arg(view),
                            {row[QStringLiteral("BalancesGUID")].toString()});
            return orPartner(account, PartnerAccountKind::Receivable, rowSide, row);
        }
        default:
            // A note or another processing as counter document.
            return QString();
        }
    }

private:
    // The stored account when there is one (an absent row or a Null), else
    // the partner's.
    QString orPartner(const QVariant& account, PartnerAccountKind kind, Side side, const RecordSet& row)
    {
        // The result is invalid when no row was found and Null when the row holds no account; both
        // send the search to the partner.
        if (account.isValid() && !account.isNull()) return account.toString().trimmed();
        return partner(kind, side, row);
    }

    // The partner's accounts, read once per partner, currency and side.
    QString partner(PartnerAccountKind kind, Side side, const RecordSet& row)
    {
        const QString dw = row[QStringLiteral("cDwCode")].toString();
        const QString currency = row[QStringLiteral("cExch_Name")].toString();
        // The last two parts are filled in one call, so a percent sign inside a partner code is
        // not taken for a place mark. Kind and side belong to the key because one partner can have
        // a different account for each.
        const QString key = QStringLiteral("%1|%2|%3|%4").arg(int(kind)).arg(int(side)).arg(dw, currency);
        const auto found = m_partners.constFind(key);
        // An empty account is kept as well, so a partner without one is not looked up again for
        // the next row.
        if (found != m_partners.cend()) return *found;
        const QString account = PartnerAccount(m_db, side, m_s.localCurrency, kind, dw, currency).trimmed();
        m_partners.insert(key, account);
        return account;
    }

    const Session& m_s;
    Db& m_db;
    QHash<QString, QString> m_partners;
};

}  // namespace

// Walks the rows in posting order and stops at the first one that settles the answer. Rows on 1122
// and 1122 give false; 1122 and 2203 give true; one row without an account gives true, since
// equality cannot be shown.
bool IsPZNeeded(const Session& s, const QString& cProcStyle, const QString& cCancelNo)
{
    QString sql = QStringLiteral(
        "SELECT cFlag, cCoVouchType, cCoVouchID, iBVid, iCoClosesID, BalancesGUID, cDwCode, cExch_Name "
        "FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ?");
    SqlParams params{cProcStyle, cCancelNo};
    // Own postings and processing numbers are unique per side.
    if (!postsBothSides(cProcStyle)) {
        // The condition and its value are added together, so the marks in the text and the bound
        // values stay in step.
        sql += QStringLiteral(" AND cFlag = ?");
        params.push_back(s.sysId());
    }
    RecordSet rows = s.db->query(sql + QStringLiteral(" ORDER BY Auto_ID"), params);
    if (rows.isEmpty()) return false;

    RowAccounts accounts(s);
    const QString first = accounts.of(rows);
    for (; !rows.eof(); rows.moveNext()) {
        // The first row's account is already known, so it is not searched a second time. That row
        // still passes through the loop, where an empty account answers true even if it is the
        // only row.
        const QString account = rows.position() == 0 ? first : accounts.of(rows);
        if (account.isEmpty() || first.isEmpty() || account != first) return true;
    }
    return false;
}

}  // namespace arap
