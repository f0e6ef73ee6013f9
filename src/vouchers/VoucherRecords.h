#pragma once
// The records voucher making passes around: a voucher request (clsZD) names
// one document or processing to make a general-ledger voucher of, a voucher
// entry (clsFL) is one line of that voucher as the entry builders make it.
// Requests travel in a clsZDList from whoever asks for vouchers to the
// driver; each request's entries gather in a clsFLList. Records carry no
// behaviour; the lists are the ledger's keyed lists (keys 1, 2, 3 ... in
// order of addition, members shared).
#include "platform/db/Money.h"
#include "platform/ledger/PostingRecords.h"

#include <QDate>
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace arap {

// A voucher request.
struct clsZD {
    QString cProcStyle;  // business code: document type or processing code
    QString cCancelNo;   // processing number ("JZ" + type + number for a document's own posting)
    QString cVouchID;    // document number; empty for transfers, offsets, exchange differences
    QString cDwCode;     // partner; kept for the callers, voucher making does not read it
    QString cPH;         // batch: requests of one batch make one voucher
    QString cPzlb;       // general-ledger voucher type (dsign.cSign)
    QString cProcSign;   // voucher-making type (VoucherKinds.h)
    QDate dBillDate;     // voucher date; invalid: the login date
};

// A voucher entry. Amounts local (md, mc) and in the entry's currency
// (md_f, mc_f); one side only is filled.
struct clsFL {
    QString coutsign;     // voucher-making type of the entry
    int coutno_id = 0;    // provisional voucher number (the request's batch)
    int inid = 0;         // entry number within the request, 1, 2, 3 ...
    QDate doutdate;       // business date of the source row
    QString coutbillsign; // code of the document the entry stands for
    QString coutid;       // number of that document
    QString cSign;        // general-ledger voucher type (the request's cPzlb)
    int idoc = 0;         // attached documents proposed by the builder
    QString cDigest;      // summary proposed by the builder
    QString cCode;        // account; empty when none was found
    Money md;
    Money mc;
    Money md_f;
    Money mc_f;
    double nfrat = 0;     // rate; 0: local currency, foreign amounts written as 0
    double nd_s = 0;      // debit and credit quantities
    double nc_s = 0;
    QString csettle;      // settlement style
    QString cn_id;        // note or cheque number
    QDate dt_date;        // settlement date; invalid: none
    QString cdept_id;
    QString cPerson_id;
    QString ccus_id;
    QString csup_id;
    QString citem_id;
    QString cItem_Class;
    QString cname;        // the person's name, filled by assembly
    std::array<std::optional<QString>, 16> cDefine;  // cDefine1 ... cDefine16
    // Edit switches handed to the voucher editor.
    bool bvouchedit = false;
    bool bvouchAddordele = false;
    bool bvouchmoneyhold = false;
    bool bvalueedit = false;  // false: bound to an account the module controls
    bool bcodeedit = false;
    bool bPCSedit = false;
    bool bDeptedit = false;
    bool bItemedit = false;
    bool bCusSupInput = false;
    QString ccodecontrol;  // account-control text: the system id, "! AR AP #" or "! <id> #"
    QString cProcStyle;    // the request's processing
    QString cCancelNo;
    QString cProcNo;       // the request's batch
    int iLink = 0;         // Ap_Detail.iFlag of the rows the entry stands for
    bool bPrePay = false;
    bool bTaxFlag = false;
    QString cBlueID;       // blue document a red one refers to
    QString cTableName;    // source row the saved account is written back to
    QString cFieldName;
    QString iBillno_id;
};

struct clsZDList : PostingList<clsZD, true> {
    clsZDList() : PostingList("clsZDList") {}
};

struct clsFLList : PostingList<clsFL, true> {
    clsFLList() : PostingList("clsFLList") {}
    // Stores the entry under count + 1.
    void AddFL(std::shared_ptr<clsFL> entry) { Add(std::move(entry)); }
};

}  // namespace arap
