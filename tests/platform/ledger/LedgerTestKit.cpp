/*
 * Supplies the ledger tests with filled posting records and with ways to read back what was
 * stored. The builders return fixed values, so a test can change the one field it is about and
 * compare the rest literally. The fixture opens one connection to its own account database and
 * shares it between the sessions it hands out and its own queries, so both work on the same data.
 */
#include "LedgerTestKit.h"

#include <QSet>

namespace arap::test {

// Text that does not parse throws and so fails the test, where a silent zero could let a wrong
// amount pass.
Money amountOf(const char* text)
{
    const auto m = Money::parse(QString::fromLatin1(text));
    if (!m) throw std::invalid_argument(text);
    return *m;
}

clsBill fullBill(Side side)
{
    clsBill b;
    b.iPeriod = 3;
    b.cVouchType = QStringLiteral("R0");
    b.cVouchID = QStringLiteral("0000000001");
    b.dVouchDate = QDate(2024, 3, 5);
    b.cAccountPDate = QDate(2024, 4, 4);
    b.dRegDate = QDate(2024, 3, 15);
    b.cDigest = QStringLiteral("转账");
    b.cDwCode = QStringLiteral("C001");
    b.cDeptCode = QStringLiteral("01");
    b.cPerson = QStringLiteral("P01");
    b.cExch_Name = QStringLiteral("美元");
    b.iExchRate = 7.1;
    b.cFlag = sideText(side);
    // The direction follows the side: true for AR, false for any other side.
    b.bd_c = side == Side::AR;
    // The amounts agree with the rate: 100.00 at 7.1 gives 710.00.
    b.iAmount = amountOf("710.00");
    b.iAmount_f = amountOf("100.00");
    b.iAmount_s = 2.5;
    b.cOrderNo = QStringLiteral("SO-1");
    b.cPayCode = QStringLiteral("01");
    b.cProcStyle = QStringLiteral("9I");
    b.cCancelNo = QStringLiteral("ZZ0000000001");
    b.bPrePay = true;
    b.iFlag = 1;
    b.cSSCode = QStringLiteral("3");
    b.cCoVouchType = QStringLiteral("48");
    b.cCoVouchID = QStringLiteral("SK0001");
    b.cSign = QStringLiteral("Z");
    b.cCode = QStringLiteral("1122");
    // The spaces around the three item fields belong to the values, so a stored row shows whether
    // a writer trimmed them.
    b.cItem_Class = QStringLiteral(" 01 ");
    b.cItemCode = QStringLiteral(" X1 ");
    b.cItemName = QStringLiteral(" 项目一 ");
    // Slot 0 holds text and slot 4 a number; the other slots keep their initial state.
    b.cDefine[0] = QStringLiteral("甲");
    b.cDefine[4] = 7;
    b.iClosesID = 11;
    b.iCoClosesID = 0;
    b.cContractType = QStringLiteral("销售");
    b.cContractID = QStringLiteral("HT-1");
    return b;
}

std::shared_ptr<clsBillInv> fullLine()
{
    auto l = std::make_shared<clsBillInv>();
    l->cInvCode = QStringLiteral("I001");
    l->iInvID = 501;
    l->iPrice = amountOf("12.3456");
    // Half of the amounts in fullBill(): 50.00 at 7.1 gives 355.00, so two such lines add up to
    // the bill.
    l->iAmount = amountOf("355.00");
    l->iAmount_f = amountOf("50.00");
    l->iAmount_s = 4;
    l->cCode = QStringLiteral("6001");
    l->cItem_Class = QStringLiteral(" 02 ");
    l->cItemCode = QStringLiteral(" X2 ");
    l->cItemName = QStringLiteral(" 项目二 ");
    // Order, contract and item differ from those in fullBill(), so a stored row tells whether line
    // or bill supplied the value.
    l->cOrderNo = QStringLiteral("LO-1");
    l->cContractType = QStringLiteral("采购");
    l->cContractID = QStringLiteral("HT-2");
    l->GUID = QStringLiteral("g-1");
    l->iFlag = 4;
    return l;
}

ClsDetail fullDetail()
{
    ClsDetail d;
    d.iPeriod = 4;
    d.cVouchType = QStringLiteral("26");
    d.cVouchID = QStringLiteral("FP0001");
    d.cVouchSType = QStringLiteral("9");
    d.dVouchDate = QDate(2024, 4, 1);
    d.dRegDate = QDate(2024, 4, 20);
    d.cAccountPDate = QDate(2024, 5, 1);
    d.cDigest = QStringLiteral("并账");
    d.cDwCode = QStringLiteral("C002");
    d.cDeptCode = QStringLiteral("02");
    d.cPerson = QStringLiteral("P02");
    d.cInvCode = QStringLiteral("I002");
    d.iBVid = 77;
    d.iPrice = 3.14159;
    d.cExch_Name = QStringLiteral("人民币");
    d.iExchRate = 1;
    // The amounts lie around a rounding edge at two decimals: 1.2349 goes down to 1.23, 1.2350 is
    // an exact half, and 0.0049 vanishes to 0.00. The negative foreign debit covers the half below
    // zero.
    d.iDAmount = amountOf("1.2349");
    d.iDAmount_f = amountOf("-1.2350");
    // With the session's three quantity decimals this becomes 1.235.
    d.iDAmount_s = 1.23456;
    d.iCAmount = amountOf("1.2350");
    d.iCAmount_f = amountOf("0.0049");
    d.iCAmount_s = 0.5;
    d.cFlag = QStringLiteral("AR");
    d.cOrderNo = QStringLiteral("SO-2");
    d.cPayCode = QStringLiteral("02");
    d.cSSCode = QStringLiteral("1");
    d.cProcStyle = QStringLiteral("BZ");
    d.cCancelNo = QStringLiteral("BZ0000000007");
    d.iClosesID = 9;
    d.GUID = QStringLiteral("g-9");
    d.cContractType = QStringLiteral("销售");
    d.cContractID = QStringLiteral("HT-9");
    d.cSign = QStringLiteral("F");
    d.bPrePay = true;
    d.iFlag = 6;
    d.cCode = QStringLiteral("1122");
    d.cItem_Class = QStringLiteral(" 03 ");
    d.cItemCode = QStringLiteral(" X3 ");
    d.cItemName = QStringLiteral(" 项目三 ");
    d.cDefine[15] = 2.5;
    return d;
}

// Members are built in declaration order, so account must stay declared before conn. Destruction
// runs in reverse and drops this reference to the connection first.
LedgerFixture::LedgerFixture() : conn(account.connect()) {}

Session LedgerFixture::session(Side side) const
{
    Session s;
    s.db = conn;
    s.side = side;
    s.quantityDecimals = 3;
    return s;
}

// Without the ORDER BY the database may return rows in any order, and tests that index rows would
// become unreliable.
RecordSet LedgerFixture::rows() const { return conn->query(QStringLiteral("SELECT * FROM Ap_Detail ORDER BY Auto_ID")); }

int LedgerFixture::rowCount() const { return conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail")).toInt(); }

QString LedgerFixture::cell(const RecordSet& rs, int row, const QString& column)
{
    // The names are kept in lower case and the column is lowered before the lookup, so callers may
    // write iDAmount as the schema does.
    static const QSet<QString> amounts{QStringLiteral("idamount"), QStringLiteral("idamount_f"), QStringLiteral("icamount"),
                                       QStringLiteral("icamount_f")};
    const Field f = rs.at(row, column);
    // Null is tested first so that a missing amount reads "<null>" and not as a zero amount.
    if (f.isNull()) return QStringLiteral("<null>");
    if (amounts.contains(column.toLower())) return f.toMoney().toString(4);
    return f.toString();
}

}  // namespace arap::test
