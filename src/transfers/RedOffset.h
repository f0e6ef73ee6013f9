#pragma once
// Red-letter offset ("9N"): the open balance of a partner's red documents
// set against the open balance of its blue ones, without cash.
//
// The queries list the open red and blue documents (or lines, when the
// side verifies by line) of the open-document views for the manual offset
// and of the detail ledger for the automatic one; conditions are filters
// whose values stay bound (transfers/RedConditions.h).
//
// The posting holds "SYSLOCK2" from its first step to its last and runs in
// one transaction that begins before the picks are loaded. Rows follow the
// "9N" sign rules the undo reads: a document's row on the side's own
// column, positive on the red side and negative on the blue one; a
// receipt's or payment's row against the bill's own column; a contract
// line's movement is minus its row's amount. Every failure rolls
// everything back and answers "" with the reason.
#include "platform/db/RecordSet.h"
#include "platform/db/SqlValue.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/refer/ReferFilter.h"

#include <QDate>
#include <QString>
#include <memory>

namespace arap {

struct Session;

inline const QString kRedOffsetCode = QStringLiteral("9N");
inline const QString kRedDigest = QStringLiteral("红票对冲");
inline const QString kBlueDigest = QStringLiteral("红票对冲1");

class clsHpdc {
public:
    // The documents to offset: amounts positive on both sides.
    clsDJList& CRedVouchs() { return *m_red; }
    clsDJList& CBlueVouchs() { return *m_blue; }
    // Handed to the loader; 0 posts at rate 1.
    double iExchRate = 0;
    // Registration date of the rows and date of the contract movements;
    // its period is the posting's.
    QDate dDate;

    // The open rows of the side's open-document view (by line when the
    // side verifies by line) under the condition, with an open foreign
    // amount above 0 and within the user's rights, ordered by view columns
    // ("dVouchDate desc, cVouchID"; empty: date). Names outside the views
    // raise before any SQL runs.
    static RecordSet getRedRst(const Session& s, const ReferFilter& filter, const QString& order = QString());
    static RecordSet getBlueRst(const Session& s, const ReferFilter& filter, const QString& order = QString())
    {
        return getRedRst(s, filter, order);
    }

    // One row per open red (blue) document or line of the detail ledger
    // (columns cDwCode, cCoVouchType, cCoVouchID, dVouchDate, cExch_Name,
    // iExchRate, iRAmount_f, cInvCode, ID, BalancesGUID; the blue query also
    // cDeptCode, cPerson, cDigest), ordered by the latest document date
    // plus the payment terms' credit days. The filter names ledger columns
    // through RedLedgerColumn; the red one must not be empty.
    static RecordSet getRedRst2(const Session& s, const ReferFilter& filter);
    static RecordSet getBlueRst2(const Session& s, const ReferFilter& filter);
    // The statement either of them runs, with its bound values.
    struct LedgerStatement {
        QString sql;
        SqlParams params;
    };
    static LedgerStatement ledgerStatement(const Session& s, const ReferFilter& filter, bool red);

    // Posts the offset; its processing number, or "" with the reason in
    // errMsg ("" and errMsg untouched for two empty lists, drawing no
    // number). bAuto (the automatic offset) changes nothing: by document
    // both offsets spread a document's amount over its lines.
    QString AP_JZ_HPDC(const Session& s, QString& errMsg, bool bAuto);

private:
    std::shared_ptr<clsDJList> m_red = std::make_shared<clsDJList>();
    std::shared_ptr<clsDJList> m_blue = std::make_shared<clsDJList>();
};

}  // namespace arap
