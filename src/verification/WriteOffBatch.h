#pragma once
// A write-off batch: the receipt or payment lines written off (clsClose),
// each with the documents, invoice lines or contract rows it settles
// (Vouch), held by the write-off engine cLsCancel. The windows fill a batch
// and the engine turns each settlement line into ledger entries.
//
// Amounts are magnitudes: every direction and sign of the entries comes
// from the document types and the documents' own red flags.
#include "platform/db/Error.h"
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/refer/ReferFilter.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace arap {

struct Session;

// Number of the errors the batch collections raise.
inline constexpr int kWriteOffError = 50500;

namespace detail {
[[noreturn]] void batchKeyError(const char* collection, const QString& description);
}

// The refusal of a bill item that names an inventory line of a document
// that has no invoice lines.
inline QString notAnInvoiceLine(const QString& type, const QString& number, const QString& invCode)
{
    return QStringLiteral("单据%1（类型%2）不是发票，不能按存货%3核销。").arg(number, type, invCode);
}

// A collection of items under text keys, in order of adding; positions
// count from 1. An item added with an empty key is reached by position
// only. Reading an absent position or key gives null, never an error.
template <typename T>
class KeyedItems {
public:
    explicit KeyedItems(const char* name) : m_name(name) {}

    // A new item stored under the key; a key already present raises.
    std::shared_ptr<T> Add(const QString& key = QString())
    {
        if (!key.isEmpty() && m_byKey.contains(key))
            detail::batchKeyError(m_name, QStringLiteral("键 %1 已存在").arg(key));
        auto item = std::make_shared<T>();
        item->Key = key;
        m_items.push_back(item);
        if (!key.isEmpty()) m_byKey.insert(key, item);
        return item;
    }

    std::shared_ptr<T> item(long position) const
    {
        if (position < 1 || position > count()) return nullptr;
        return m_items[size_t(position - 1)];
    }
    std::shared_ptr<T> item(const QString& key) const { return key.isEmpty() ? nullptr : m_byKey.value(key); }

    long count() const { return long(m_items.size()); }

    void Remove(long position)
    {
        if (position < 1 || position > count()) return;
        const auto it = m_items.begin() + (position - 1);
        if (!(*it)->Key.isEmpty()) m_byKey.remove((*it)->Key);
        m_items.erase(it);
    }
    void Remove(const QString& key)
    {
        for (long i = 1; i <= count(); ++i)
            if (!key.isEmpty() && m_items[size_t(i - 1)]->Key == key) return Remove(i);
    }

    // Drops, from the last item to the first, every item whose foreign
    // amount is exactly 0.
    void Refresh()
    {
        for (long i = count(); i >= 1; --i)
            if (m_items[size_t(i - 1)]->foreignAmount().isZero()) Remove(i);
    }

    // The Key of the item stored under the key; "" when there is none.
    QString KeyValid(const QString& key) const
    {
        const auto found = item(key);
        return found ? found->Key : QString();
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    const char* m_name;
    std::vector<std::shared_ptr<T>> m_items;
    QHash<QString, std::shared_ptr<T>> m_byKey;
};

// One document, invoice line, contract row or receipt line written off
// against a settlement line.
struct Vouch {
    QString Key;
    QString cVouchType;
    QString cVouchCode;
    QString cInvCode;  // an invoice line; empty: the whole document
    qint64 iInvID = 0;  // the invoice line's id, or the receipt line's id for a receipt used as a bill
    QVariant GUID;      // a contract balance row; empty: the whole settlement
    QDate dVouchDate;
    QDate cAccountPDate;
    QString cDeptCode;
    QString cPerson;
    QString cExchName;
    double iExchRate = 0;
    QString cDigest;
    QString cOrderNo;
    Money iCancelAmount_f;
    Money iCancelAmount;
    Money iDisAmount_f;  // cash discount granted on the item; 0: none
    Money iDisAmount;
    int iFlag = 0;

    Money foreignAmount() const { return iCancelAmount_f; }
};

class Vouchs : public KeyedItems<Vouch> {
public:
    Vouchs() : KeyedItems("Vouchs") {}
};

// One line of a receipt "48" or payment "49" written off in the batch.
struct clsClose {
    QString Key;
    qint64 ID = 0;  // the line (Ap_CloseBills.ID)
    QString cRPFlag;
    QString cJSDNum;
    QDate dJSDDate;
    QString cDwCode;
    QString cExchName;
    double iExchRate = 0;
    bool bPrePay = false;
    Money iJsdHxAmount_f;
    Money iJsdHxAmount;
    Money ipreamount_f;  // the unmatched part split off as a new prepayment line; 0: none
    Money ipreamount;
    Money iConvertDiff;
    QString cCancelNo;  // written by the engine: the "HX" number the line is posted under

    // The bill items, created on first use.
    Vouchs& vouchs();
    const Vouchs* vouchsIfAny() const { return m_vouchs.get(); }
    long vouchCount() const { return m_vouchs ? m_vouchs->count() : 0; }

    // The sums of the bill items, rounded to two decimals.
    Money iJsSum_f() const;
    Money iJsSum() const;

    // Drops the bill items of foreign amount 0, then puts the local rounding
    // of the line onto its first bill item with a foreign amount: the local
    // amounts then add up to the foreign total at the line's rate.
    void RemoveRest(const Session& s);

    Money foreignAmount() const { return iJsdHxAmount_f; }

private:
    std::shared_ptr<Vouchs> m_vouchs;
};

class clsCloses : public KeyedItems<clsClose> {
public:
    clsCloses() : KeyedItems("clsCloses") {}
};

// The write-off engine: callers fill a fresh object per batch.
class cLsCancel {
public:
    std::shared_ptr<clsCloses> oCloses = std::make_shared<clsCloses>();
    bool bSameHx = false;  // true: the settlement document and its bills share a currency
    QDate dHxDate;
    QString cRPFlag;  // the settlement type the window shows
    QString cDwCode;

    // RemoveRest of every settlement line in order.
    void RemoveRest(const Session& s);

    // A different-currency batch posts every line under one "HX" number.
    const QString& batchNumber() const { return m_batchNo; }
    void drawBatchNumber(const Session& s);

    // The entries of one settlement line, in a new posting list: per bill
    // item its bill-side entry and its cash-discount pair, then the
    // currency difference (different-currency batch) and the settlement
    // side. False without a text for a line without bill items; false with
    // the reason otherwise. Reads only; numbers drawn stay used.
    bool BuildCloseEntries(const Session& s, QString& errMsg, clsClose& item, std::shared_ptr<clsBillList>& list);

    // Posts the batch under "SYSLOCK2": same currency first RemoveRest and
    // one "HX" number per line, different currency one for the batch. Per
    // line: entries, ledger rows, open amounts, the split of an unmatched
    // rest (ipreamount_f) into a new advance line. bTrans: each line in a
    // transaction of its own, begun before its entries are read; otherwise
    // the caller's transaction holds everything (none open: a failure).
    // A line that cannot be built or written stops the batch (earlier
    // lines stay); one whose open amounts are refused is rolled back and
    // the batch goes on. True when every line was posted; false with the
    // reason in errMsg (kept when the caller put one there).
    bool AP_JZ_HX(const Session& s, QString& errMsg, const bool& bTrans);

    // The open amounts the entries of one line settle (entries of iFlag
    // below 3): invoice lines one by one with their signed amounts, other
    // documents and receipt lines by magnitude, all as one change list at
    // each entry's rate; the write-off mark on the bills whose lines were
    // settled; contract lines through the contract-balance component.
    // False with the reason in errMsg when empty.
    bool HX_AdjustBillNew(const Session& s, const clsBillList& list, QString& errMsg) const;

    // The open settlement lines of the side (view Ar_Hxjsd / Ap_Hxjsd):
    // the columns of a layout's select list under the condition, in the
    // layout's order, then by type, number and line. Select and order name
    // columns of the view only.
    RecordSet getCloseRst(const Session& s, const QString& select, const ReferFilter& condition,
                          const QString& order) const;
    // The open bills of the side with a positive open amount, by document
    // or by line as ApHXStyle says, but the settlement type cRPFlag; on
    // receivables with the dispatch number cDLCode.
    RecordSet getCancelRst(const Session& s, const ReferFilter& condition, const QString& order) const;
    // The open settlement lines as the ledger gives them. join: the
    // condition's date, number and head account are the bill head's. The
    // amount condition names iAmount_f, the line's own posted amount.
    RecordSet getCloseRst2(const Session& s, const ReferFilter& condition, bool join, const ReferFilter& amount) const;
    // The open bills (or bill lines) as the ledger gives them, earliest
    // due first. The code condition names cCode (the highest account of
    // the unit's rows), the amount condition iAmount_f (the unit's own
    // posted amount).
    RecordSet getCancelRst2(const Session& s, const ReferFilter& condition, const ReferFilter& code,
                            const ReferFilter& amount) const;

private:
    QString m_batchNo;
};

}  // namespace arap
