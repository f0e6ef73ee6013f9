#pragma once
// The public service's reconciliation with the general ledger: for a
// request (one XML element, read and written back through the DOM) the
// side's opening balance, debit, credit and closing balance per partner
// beside the general ledger's, each as quantity, foreign and local amount,
// summed on the server in one grouped statement; the entries behind one
// partner's figures; and the grid layouts of both lists. Every value is
// bound; only fixed column names reach a statement.
#include "platform/db/RecordSet.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QList>
#include <QString>

namespace arap {

// The request's attributes as the condition dialog writes them.
struct DzRequest {
    int style = 0;  // 0 per partner and currency, 1 per partner of one account
    QString ccode;
    QString cexch_name;
    QDate startdate, enddate;
    QString cdwcode1, cdwcode2;
    bool bnobal = false;
    bool binc = false;
    bool bfirst = false;
    // The detail's partner (cwlcode) and its name.
    QString cwlcode, cwlname;
};

// Reads the element; false for a text that is no element "root" or whose
// dates are missing.
bool ParseDzRequest(const QString& xml, DzRequest& r);
// Sets (or adds) attributes of the request's root element.
QString SetDzAttributes(const QString& xml, const QList<std::pair<QString, QString>>& values);
// One attribute of the request; empty when missing.
QString DzAttribute(const QString& xml, const QString& name);

// The reconciliation query. Records: WLCode, WLName, WLAbbName, FZcode,
// FZName, cExch_Name and the 24 figures BA_s, BA_f, BA, DA_s … qm (amounts
// in Money units, quantities as doubles), ordered by partner. Balances are
// debit minus credit on AR, credit minus debit on AP, on both sides alike.
// The request comes back with cexch_name, cmeasure, bdept and bitem. An
// error text, empty on success.
QString DzQuery(const Session& s, QString& request, RecordSet& records);

// The entries behind one partner (cwlcode) of the request: the side's rows
// without voucher first (when the request counts them), then the general
// ledger's voucher lines that the side's rows do not match (lines made by
// another system or by hand, and lines of this side's vouchers whose sums
// differ from the side's rows). Columns dbill_date, coutbillsign, coutid,
// ino_id, cSign, cCode, cDigest, nd_s, md_f, md, nc_s, mc_f, mc,
// coutsysname, ibook, coutsign, coutno_id. An error text, empty on success.
QString DzDetailQuery(const Session& s, const QString& request, RecordSet& records);

// A grid layout: columns, fixed rows (always 2) and columns, header cells
// (a text over a span) and each column's width (twips) and alignment (0
// left, 1 right, 2 centre).
struct DzGridLayout {
    struct Head {
        int row1, col1, row2, col2;
        QString text;
    };
    int cols = 0;
    int fixedCols = 0;
    QList<Head> heads;
    QList<int> widths;
    QList<int> aligns;
};

// The result grid: the leading captions, then "应收系统"/"应付系统",
// "总账系统" and "差额" over the four figures, each over "数量", "外币",
// "本币". The request as handed back by DzQuery.
DzGridLayout DzLayout(const Session& s, const QString& request);
// The detail grid: date, type, number, voucher, (account in style 0),
// summary, debit and credit triples, source, drill text.
DzGridLayout DzDetailLayout(const Session& s, const QString& request);

// "应收", "应付" or "总账" (empty or "GL") for a system id; the id itself
// otherwise.
QString DzSystemName(const QString& sysId);

}  // namespace arap
