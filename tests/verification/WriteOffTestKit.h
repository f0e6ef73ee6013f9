#pragma once
// What the write-off engine's tests share: audited receipts and payments
// as settlement lines, a batch on 2024-07-15 (period 7), the entries of a
// built list as texts and the numbers drawn meanwhile.
#include "../posting/LoadTestKit.h"

#include "platform/ledger/PostingLookups.h"
#include "verification/WriteOffBatch.h"

namespace arap {
// Amounts as text in failure messages.
inline void PrintTo(const Money& v, std::ostream* os) { *os << v.toString(4).toStdString(); }
}  // namespace arap

namespace arap::test {

// One entry of a built list: the document and counter, the column (D/C),
// local/foreign amounts, cSign and iFlag; its lines as
// "local/foreign quantity" after a colon.
inline QString entryText(const clsBill& b)
{
    QString out = QStringLiteral("%1 %2 %3 %4/%5 %6 %7")
                      .arg(b.cVouchType, b.cCoVouchType, b.bd_c ? "D" : "C", b.iAmount.toString(),
                           b.iAmount_f.toString(), b.cSign.isEmpty() ? "-" : b.cSign, QString::number(b.iFlag));
    if (b.InvList->count() > 0) {
        QStringList lines;
        for (long k = 1; k <= b.InvList->count(); ++k) {
            const auto l = b.InvList->item(k);
            lines << QStringLiteral("%1/%2 %3").arg(l->iAmount.toString(), l->iAmount_f.toString(),
                                                    QString::number(l->iAmount_s == 0 ? 0.0 : l->iAmount_s, 'f', 2));
        }
        out += QStringLiteral(": ") + lines.join(QStringLiteral(", "));
    }
    return out;
}

inline QStringList entriesText(const clsBillList& list)
{
    QStringList out;
    for (long k = 1; k <= list.count(); ++k) out << entryText(*list.item(k));
    return out;
}

class WriteOffFixture : public LoadFixture {
protected:
    static QDate hxDate() { return QDate(2024, 7, 15); }

    Session at(Side side) const
    {
        Session s = LoadFixture::at(side);
        s.lastClosedPeriod = 0;
        s.operatorId = QStringLiteral("demo");
        s.operatorName = QStringLiteral("审核人");
        return s;
    }

    // An audited receipt or payment of partner C001 with one line; returns
    // the line id. The head carries digest, settlement style and date, the
    // line account, item and contract.
    qint64 settlementLine(const QString& type, const QString& number, Side side, const char* amount,
                          const QString& currency = QStringLiteral("人民币"), double rate = 1, bool audited = true)
    {
        const qint64 id = closeBill(type, number, side, {{0, amount, amount}}).front();
        conn->exec(QStringLiteral("UPDATE Ap_CloseBill SET cexch_name = ?, iExchRate = ?, cDigest = '收款', "
                                  "cSSCode = '1', dVouchDate = '2024-07-01', cCheckMan = ? WHERE cVouchID = ? "
                                  "AND cVouchType = ?"),
                   {currency, rate, audited ? QVariant(QStringLiteral("丁")) : QVariant(), number, type});
        conn->exec(QStringLiteral("UPDATE Ap_CloseBills SET cKm = '2203', cXmClass = '00', cXm = 'X9', "
                                  "cItemName = '项目九', cOrderID = 'SO9', cConID = 'K9', cDepCode = 'D9' WHERE ID = ?"),
                   {id});
        return id;
    }

    // A fresh engine of the batch date with one settlement line.
    std::shared_ptr<clsClose> line(cLsCancel& engine, qint64 id, const QString& type, const QString& number,
                                   const char* amount, const char* amountF = nullptr,
                                   const QString& currency = QStringLiteral("人民币"), double rate = 1)
    {
        engine.dHxDate = hxDate();
        engine.cRPFlag = type;
        auto c = engine.oCloses->Add(QString::number(engine.oCloses->count() + 1));
        c->ID = id;
        c->cRPFlag = type;
        c->cJSDNum = number;
        c->cDwCode = QStringLiteral("C001");
        c->cExchName = currency;
        c->iExchRate = rate;
        c->iJsdHxAmount = m(amount);
        c->iJsdHxAmount_f = m(amountF ? amountF : amount);
        return c;
    }

    static std::shared_ptr<Vouch> bill(clsClose& c, const QString& type, const QString& number, const char* amount,
                                       const char* amountF = nullptr, const QString& currency = QStringLiteral("人民币"),
                                       double rate = 1)
    {
        auto v = c.vouchs().Add(QString::number(c.vouchCount() + 1));
        v->cVouchType = type;
        v->cVouchCode = number;
        v->dVouchDate = QDate(2024, 7, 2);
        v->cAccountPDate = QDate(2024, 8, 2);
        v->cExchName = currency;
        v->iExchRate = rate;
        v->iCancelAmount = m(amount);
        v->iCancelAmount_f = m(amountF ? amountF : amount);
        return v;
    }

    // Builds the line's entries; a failure leaves the text in `error`.
    std::shared_ptr<clsBillList> build(const Session& s, cLsCancel& engine, clsClose& c)
    {
        error.clear();
        std::shared_ptr<clsBillList> list;
        built = engine.BuildCloseEntries(s, error, c, list);
        return list ? list : std::make_shared<clsBillList>();
    }

    // The next number of a kind, to tell how many were drawn.
    QString next(const Session& s, const char* kind) const { return GetCancelNo(s, QString::fromLatin1(kind)); }

    QString error;
    bool built = false;
};

}  // namespace arap::test
