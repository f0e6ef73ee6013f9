#include "platform/ledger/accounts/PartnerAccounts.h"

#include "platform/db/Db.h"
#include "platform/ledger/accounts/InputCodes.h"

namespace arap {

int ControlAccountMode(Db& db, Side side)
{
    const QVariant v = db.scalar(
        QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = ? AND LOWER(cName) = 'ctlkmrefer'"),
        {sideText(side)});
    bool ok = false;
    const int mode = v.toString().trimmed().toInt(&ok);
    return ok ? mode : 1;
}

QString ControlAccountKey(Db& db, Side side, int mode, const QString& partner)
{
    const QString code = partner.trimmed();
    if (code.isEmpty()) return QString();
    if (mode == 2) return code;
    const bool ap = side == Side::AP;
    QString sql;
    if (mode == 1)
        sql = ap ? QStringLiteral("SELECT cVCCode FROM Vendor WHERE cVenCode = ?")
                 : QStringLiteral("SELECT cCCCode FROM Customer WHERE cCusCode = ?");
    else if (mode == 3)
        sql = ap ? QStringLiteral("SELECT cDCCode FROM Vendor WHERE cVenCode = ?")
                 : QStringLiteral("SELECT cDCCode FROM Customer WHERE cCusCode = ?");
    else
        return QString();
    return db.scalar(sql, {code}).toString().trimmed();
}

QString PartnerAccount(Db& db, Side side, const QString& localCurrency, PartnerAccountKind kind,
                       const QString& partner, const QString& currency)
{
    const QString local = localCurrency.trimmed();
    const QString wanted = currency.trimmed().isEmpty() ? local : currency.trimmed();
    const bool receivable = kind == PartnerAccountKind::Receivable;

    const int mode = ControlAccountMode(db, side);
    const QString key = ControlAccountKey(db, side, mode, partner);
    if (!key.isEmpty()) {
        const RecordSet rs = db.query(
            receivable ? QStringLiteral("SELECT cCtrlCode, cCtrlCode_f FROM Ap_CtrlCode WHERE itag = ? AND cKeyCode = ? "
                                        "AND cFlag = ?")
                       : QStringLiteral("SELECT cPreCode, cprecode_f FROM Ap_CtrlCode WHERE itag = ? AND cKeyCode = ? "
                                        "AND cFlag = ?"),
            {mode, key, sideText(side)});
        if (!rs.isEmpty()) {
            const QString code = rs.at(0, 0).toString().trimmed();
            // A row stored without a currency name holds a local account.
            QString of = rs.at(0, 1).toString().trimmed();
            if (of.isEmpty()) of = local;
            if (!code.isEmpty() && of == wanted) return code;
        }
    }

    const QString localRow = receivable ? QStringLiteral("31") : QStringLiteral("41");
    const QChar tens = receivable ? u'3' : u'4';
    for (const InputCodeRow& row : ReadInputCodes(db, side, true)) {
        if (row.cNum.size() != 2 || row.cNum.at(0) != tens) continue;
        const QString code = row.code.trimmed();
        if (code.isEmpty()) continue;
        if (wanted == local) {
            if (row.cNum == localRow) return code;
        } else if (row.cNum >= QString(tens) + u'2' && row.cNum <= QString(tens) + u'4'
                   && row.currency.trimmed() == wanted) {
            return code;
        }
    }
    return QString();
}

QString DefaultAccount(Db& db, Side side)
{
    for (const InputCodeRow& row : ReadInputCodes(db, side))
        if (row.cNum == QLatin1String("50")) return row.code.trimmed();
    return QString();
}

}  // namespace arap
