#pragma once
// The plain records a posting travels in: the documents a processing picks
// (clsDJ), the sides it posts (clsBill with its lines clsBillInv), finished
// ledger-row images (ClsDetail), merge rows (ClsNewDJ), the requests of the
// processings (clsZZ, clsHzfs, clsHzsh, clsNoteCL) and the open-amount
// request BillHxInfo. Records carry no behaviour beyond their defaults.
//
// Lists hold their members shared: a member changed by one holder is
// changed for all. Keys run 1, 2, 3 ... in order of addition.
#include "platform/db/Error.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>

namespace arap {

class Session;

// Number of the errors the posting records and writers raise.
inline constexpr int kLedgerError = 50400;

namespace detail {
[[noreturn]] void listKeyError(const char* list, const char* operation, const QString& description);
}

// A keyed list of shared members: Add stores under count + 1, item reads a
// stored key. Reading an absent key or adding onto a key still taken (after
// a Remove) raises an Error.
template <typename T, bool Removable>
class PostingList {
public:
    explicit PostingList(const char* name) : m_name(name) {}

    std::shared_ptr<T> Add(std::shared_ptr<T> member)
    {
        const long key = count() + 1;
        if (m_items.count(key))
            detail::listKeyError(m_name, "Add", QStringLiteral("键 %1 已被占用").arg(key));
        m_items.emplace(key, member);
        return member;
    }

    std::shared_ptr<T> item(long key) const
    {
        const auto it = m_items.find(key);
        if (it == m_items.end()) detail::listKeyError(m_name, "item", QStringLiteral("没有键 %1").arg(key));
        return it->second;
    }

    long count() const { return long(m_items.size()); }

    void Remove(long key)
        requires Removable
    {
        if (!m_items.erase(key)) detail::listKeyError(m_name, "Remove", QStringLiteral("没有键 %1").arg(key));
    }

private:
    const char* m_name;
    std::map<long, std::shared_ptr<T>> m_items;
};

// A document, or one line of it, picked for a processing.
struct clsDJ {
    // cFlag starts as the session's system id.
    explicit clsDJ(const Session& s);

    QString cFlag;
    QString cVouchType;
    QString cVouchID;
    QString cDwCode;
    QString cExch_Name;
    QString cInvCode;  // empty: the whole document
    qint64 iInvID = 0;
    Money iAmount;
    Money iAmount_f;  // zero: the whole open amount
    // The local rounding rest this entry took although its document had no
    // local room for it: the posting lets the local open amount pass
    // 0 .. its amount by this much.
    Money iLocalRest;
    QVariant GUID;
};

struct clsDJList : PostingList<clsDJ, true> {
    clsDJList() : PostingList("clsDJList") {}
};

// One line of a clsBill.
struct clsBillInv {
    QString cInvCode;
    qint64 iInvID = 0;  // written to the row's iBVid
    Money iPrice;
    Money iAmount;
    Money iAmount_f;
    double iAmount_s = 0;
    QVariant cCode;
    QVariant cItem_Class;
    QVariant cItemCode;
    QVariant cItemName;
    QString cOrderNo;
    QString cContractType;
    QString cContractID;
    QVariant GUID;  // written to BalancesGUID when the bill's counter type is "60"
    long iFlag = 0;
    QVariant cPZID;  // a voucher the line is linked to already (made elsewhere)
};

struct clsBillInvList : PostingList<clsBillInv, true> {
    clsBillInvList() : PostingList("clsBillInvList") {}
};

// One side of a posting: a head row of its own, or one row per line.
struct clsBill {
    int iPeriod = 0;
    QString cVouchType;
    QString cVouchID;
    QDate dVouchDate;
    QDate cAccountPDate;
    QDate dRegDate;  // also the row's dPZDate
    QString cDigest;
    QString cDwCode;
    QString cDeptCode;
    QString cPerson;
    QString cExch_Name;
    double iExchRate = 0;
    QString cFlag;
    bool bd_c = false;  // true: the debit columns
    Money iAmount;      // ignored when there are lines
    Money iAmount_f;
    double iAmount_s = 0;
    QString cOrderNo;
    QString cPayCode;
    QString cProcStyle;
    QString cCancelNo;
    bool bPrePay = false;
    bool bCashSale = false;
    int iFlag = 0;
    QString cSSCode;
    QString cCoVouchType;  // empty: the row's own document
    QString cCoVouchID;
    QString cSign;  // "Z" blue, "F" red
    QVariant cCode;
    QVariant cItem_Class;
    QVariant cItemCode;
    QVariant cItemName;
    QVariant cDefine[16];  // cDefine1 ... cDefine16
    qint64 iClosesID = 0;
    qint64 iCoClosesID = 0;
    QString cContractType;
    QString cContractID;
    Money iLocalRest;  // as clsDJ::iLocalRest
    std::shared_ptr<clsBillInvList> InvList = std::make_shared<clsBillInvList>();
};

struct clsBillList : PostingList<clsBill, true> {
    clsBillList() : PostingList("clsBillList") {}
};

// A finished ledger-row image, written as it is.
struct ClsDetail {
    int iPeriod = 0;
    QString cVouchType;
    QString cVouchID;
    QString cVouchSType;  // not read: the writer derives it from cVouchType
    QDate dVouchDate;
    QDate dRegDate;
    QDate cAccountPDate;
    QString cDigest;
    QString cDwCode;
    QString cDeptCode;
    QString cPerson;
    QString cInvCode;
    qint64 iBVid = 0;
    double iPrice = 0;
    QString cExch_Name;
    double iExchRate = 0;
    Money iDAmount;
    Money iDAmount_f;
    double iDAmount_s = 0;
    Money iCAmount;
    Money iCAmount_f;
    double iCAmount_s = 0;
    QString cFlag;
    QString cOrderNo;
    QString cPayCode;
    QString cSSCode;
    QString cProcStyle;
    QString cCancelNo;
    QString cCoVouchType;  // empty: the row's own document
    QString cCoVouchID;
    qint64 iClosesID = 0;
    QVariant GUID;
    QString cContractType;
    QString cContractID;
    QString cSign;
    bool bPrePay = false;
    int iFlag = 0;
    int ino_id = 0;
    QString cCode;
    QString cItem_Class;
    QString cItemCode;
    QVariant cItemName;
    QVariant cDefine[16];
};

struct ClsDetailList : PostingList<ClsDetail, false> {
    ClsDetailList() : PostingList("ClsDetailList") {}
};

// One source row of a merge of partners.
struct ClsNewDJ {
    QString cVouchType;
    QString cVouchID;
    QString cDwCode;
    QString cExch_Name;
    QString cInvCode;
    qint64 iBVid = 0;
    qint64 iClosesID = 0;
    QVariant GUID;
    QDate dVouchDate;
    QDate dRegDate;
    double iExchRate = 0;
    Money iAmount;
    Money iAmount_f;
    double iAmount_s = 0;
};

struct clsNewDJList : PostingList<ClsNewDJ, true> {
    clsNewDJList() : PostingList("clsNewDJList") {}
};

// A transfer request; its lists exist from creation.
struct clsZZ {
    std::shared_ptr<clsDJList> CDJlist1 = std::make_shared<clsDJList>();
    std::shared_ptr<clsDJList> CDJlist2 = std::make_shared<clsDJList>();
    std::shared_ptr<clsDJList> CJSDList = std::make_shared<clsDJList>();
    bool bPre = false;
    QString cCustCode;
    QString cVendCode;
    QString cDeptCode;
    QString cPerson;
    QString cExch_Name;
    double iExchRate = 0;
    QDate dDate;
};

// A bad-debt occurrence request.
struct clsHzfs {
    std::shared_ptr<clsDJList> CDJs;  // assigned by the caller
    QString cCustCode;
    QString cDeptCode;
    QString cPerson;
    QString cExch_Name;
    double iExchRate = 0;
    QDate dDate;
};

// A bad-debt recovery request.
struct clsHzsh {
    std::shared_ptr<clsDJ> CJsd;  // assigned by the caller
    QString Zorvts;
    QString cCustCode;
    QString cDeptCode;
    QString cPerson;
    QString cExch_Name;
    double iExchRate = 0;
    QDate dDate;
    Money iAmount;
    Money iAmount_f;
};

// A note-processing request; CJsd and CApVouchs exist from creation.
struct clsNoteCL {
    explicit clsNoteCL(const Session& s);

    std::shared_ptr<clsDJ> cNote;  // assigned by the caller
    std::shared_ptr<clsDJ> CJsd;
    std::shared_ptr<clsDJList> CApVouchs = std::make_shared<clsDJList>();
    QString cVouchType;
    QDate dDate;
    Money iJE;
    Money iLX;
    Money iFY;
    double iTXL = 0;
    QString cCode;
    QString cDwCode;
    QString cDeptCode;
    QString cPerson;
    QString cSSCode;
    QVariant cDigest;
    qint64 iCoClosesID = 0;
};

// The request to lower or restore the open amounts of one source document.
struct BillHxInfo {
    QString cVouchType;
    QString cVouchID;
    QString cInvCode;  // "UnHx" on receipts and payments asks for a restore
    bool bOneLine = false;  // an invoice: only the line iInvID, whatever cInvCode holds
    Money iAmount;     // zero: the whole open amount
    Money iAmount_f;
    bool bPrePay = false;
    bool bHx = false;
    QString cDwCode;
    qint64 iInvID = 0;
    double iAmount_s = 0;
    QString cFlag;
    // How far the local open amount may pass 0 .. its amount: a netting's
    // rounding rest no document had local room for.
    Money localSlack;
};

}  // namespace arap
