// The export of payments to online banking: which payments a condition
// lists, one payment exported in its own transaction (refusals, approval,
// injected failures leave nothing behind), the credit-transfer file read
// back, transfers waiting for the next file, and the bank's confirmation
// that lets an exported payment be audited.
#include "DocTestKit.h"

#include "platform/bank/BankExport.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/BatchSign.h"
#include "platform/docsvc/close/CloseRules.h"
#include "platform/workflow/ApprovalFlow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// A payment as the tests store it; the defaults make an exportable one.
struct Pay {
    QString side = QStringLiteral("AP");
    QString type = QStringLiteral("49");
    QString number;
    QString date = QStringLiteral("2024-03-10");
    QString partner = QStringLiteral("V001");
    QString dept, person, settle, note, account;
    // The bank and account here are the partner's, who gets the money; the two "nat" fields below
    // are the paying side's own. The refusal cases and the debtor and creditor parts of the file
    // rest on this split.
    QString bank = QStringLiteral("工商银行上海分行");
    QString bankAccount = QStringLiteral("6222021001123456");
    QString natBank = QStringLiteral("建设银行浦东支行");
    QString natAccount = QStringLiteral("31001520313050012345");
    QString currency = QStringLiteral("人民币");
    Money amountF = Money::fromWhole(100);
    Money amount;  // zero: as amountF
    QString digest = QStringLiteral("货款");
    QString checker;
    // Stored as bToBank, bFromBank and bEAFControl: already exported, come from the bank, and
    // subject to approval.
    int toBank = 0, fromBank = 0, approval = 0;
};

// The root of an exported document's element path ("GrpHdr/NbOfTxs").
QDomElement at(const QDomElement& from, const QString& path)
{
    QDomElement e = from;
    // A missing step yields a null element, and the steps after it stay null. Its text is empty,
    // so a wrong path shows as a failed comparison and not as a crash.
    for (const QString& name : path.split(QLatin1Char('/'))) e = e.firstChildElement(name);
    return e;
}

// Keeps document order, so comparing the list checks the sequence of the elements as well as their
// presence; the payment format prescribes both.
QStringList childNames(const QDomElement& e)
{
    QStringList names;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) names << c.tagName();
    return names;
}

// Adds to the shared document fixture the master rows these tests need and a way to put payments
// straight into the table. Storing them directly, without the document's own saving, lets a test
// create states such as an empty account or a payment already exported.
class BankExportTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        // The name carries an ampersand and angle brackets, so it survives the file only if the
        // writer escapes it.
        conn->insertRow("Vendor", {{"cVenCode", "V003"}, {"cVenName", "上海A&B<精密>机械"}, {"cVenAbbName", "AB"}, {"iid", 13}});
        // A currency the books know but for which the export has no ISO code; one of the refusals
        // needs it.
        conn->insertRow("foreigncurrency", {{"cexch_name", "港币"}, {"bcal", 1}, {"idec", 4}});
        conn->insertRow("SettleStyle", {{"cSSCode", "3"}, {"cSSName", "电汇"}});
    }

    // Returns the new row's iID, looked up by side, type and number. A test must therefore not
    // reuse a number within one side and type, or the lookup could find the earlier row. The
    // version Zorvts starts at 1, from which the tests count later writes.
    QString store(const Pay& p)
    {
        conn->insertRow("Ap_CloseBill", {{"cFlag", p.side},
                                         {"cVouchType", p.type},
                                         {"cVouchID", p.number},
                                         {"dVouchDate", p.date},
                                         {"iPeriod", 3},
                                         {"cDwCode", p.partner},
                                         {"cDeptCode", p.dept},
                                         {"cPerson", p.person},
                                         {"cSSCode", p.settle},
                                         {"cNoteNo", p.note},
                                         {"cCode", p.account},
                                         {"cBank", p.bank},
                                         {"cBankAccount", p.bankAccount},
                                         {"cNatBank", p.natBank},
                                         {"cNatBankAccount", p.natAccount},
                                         {"cexch_name", p.currency},
                                         {"iExchRate", 1.0},
                                         {"iAmount_f", p.amountF},
                                         {"iAmount", p.amount.isZero() ? p.amountF : p.amount},
                                         {"cDigest", p.digest},
                                         {"cCheckMan", p.checker},
                                         {"bToBank", p.toBank},
                                         {"bFromBank", p.fromBank},
                                         {"bEAFControl", p.approval},
                                         {"Zorvts", 1}});
        return conn->scalar("SELECT iID FROM Ap_CloseBill WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ?", {p.side, p.type, p.number})
            .toString();
    }
    Pay pay(const QString& number) const
    {
        Pay p;
        p.number = number;
        return p;
    }
    // The column name is put into the text because a name cannot be a bound parameter; the id is
    // bound.
    QString bill(const QString& id, const char* column)
    {
        return conn->scalar(QStringLiteral("SELECT %1 FROM Ap_CloseBill WHERE iID = ?").arg(QLatin1String(column)), {id.toLongLong()})
            .toString();
    }
    // Counts over both sides and over filed and waiting transfers alike, so zero means that no
    // import was kept.
    int transfers() { return conn->scalar("SELECT COUNT(*) FROM arap_BankTransfer").toInt(); }

    // Gives the numbers in the order the export returns them. A refusal becomes the single entry
    // "refused", which keeps it apart from a condition that is accepted and lists nothing. On the
    // way it checks that LinkID repeats iID in every row.
    QStringList listed(const QString& side, const QString& condition, QString* prompt = nullptr)
    {
        clsNetEntry net;
        net.init(session(side));
        RecordSet rs;
        QString p;
        const bool ok = net.ExportBill(condition, rs, p);
        if (prompt) *prompt = p;
        if (!ok) return {QStringLiteral("refused")};
        QStringList numbers;
        for (int r = 0; r < rs.recordCount(); ++r) {
            EXPECT_EQ(rs.at(r, "LinkID").toString(), rs.at(r, "iID").toString());
            numbers << rs.at(r, "cVouchID").toString();
        }
        return numbers;
    }
    // The window's condition around the given elements.
    static QString condition(const QString& elements, const QString& side = QStringLiteral("AP"))
    {
        // The empty elements stand for fields left blank and must not narrow the list. A case that
        // adds its own cDwCode or cVouchID makes the element occur twice, before or after the
        // blank one, and the filled one has to count.
        return "<condition cFlag=\"" + side + "\"><cDwCode/><cNoteNo/>" + elements
               + "<cVouchID/><cVouchType>49</cVouchType><bChecked/><bToBank>False</bToBank><bFromBank>False</bFromBank></condition>";
    }

    QTemporaryDir outbox;
};

TEST_F(BankExportTest, TheConditionListsOnlyUnauditedUnexportedPaymentsOfItsBounds)
{
    Pay a = pay("0001");
    a.date = "2024-03-01";
    a.dept = "02";
    a.person = "P02";
    a.settle = "3";
    a.note = "N1";
    a.account = "100201";
    store(a);
    Pay b = pay("0002");
    b.partner = "V002";
    b.currency = "美元";
    b.amountF = Money::fromWhole(50);
    // Foreign and local amount differ here, 50 against 355, which tells the two filters apart: up
    // to 99.99 in iAmount_f finds this payment by its 50, and from 300 in iAmount finds it by its
    // 355.
    b.amount = Money::fromWhole(355);
    b.note = "N2";
    b.bankAccount = "998877";
    store(b);
    Pay c = pay("0003");
    c.date = "2024-03-20";
    c.amountF = Money::fromWhole(300);
    store(c);
    // Never listed: audited, exported, from the bank, a receipt, the other side.
    Pay audited = pay("0004");
    audited.checker = "张会计";
    store(audited);
    Pay exported = pay("0005");
    exported.toBank = 1;
    store(exported);
    Pay fromBank = pay("0006");
    fromBank.fromBank = 1;
    store(fromBank);
    Pay receipt = pay("0007");
    receipt.type = "48";
    store(receipt);
    Pay ar = pay("0008");
    ar.side = "AR";
    ar.partner = "C001";
    store(ar);

    struct Case {
        const char* name;
        QString elements;
        QStringList expected;
    };
    const QStringList all{"0001", "0002", "0003"};
    // Bounds include their end: payment 0002 is dated 2024-03-10 and appears both from and to that
    // day. The window writes dates with slashes while the rows hold dashes, so a plain text
    // comparison would not do.
    const Case cases[] = {
        {"no entries", "", all},
        {"partner from", "<cDwCode start=\"V002\"/>", {"0002"}},
        {"partner to", "<cDwCode end=\"V001\"/>", {"0001", "0003"}},
        {"partner both", "<cDwCode start=\"V001\" end=\"V001\"/>", {"0001", "0003"}},
        {"date from", "<dVouchDate start=\"2024/03/10\"/>", {"0002", "0003"}},
        {"date to", "<dVouchDate end=\"2024/03/10\"/>", {"0001", "0002"}},
        {"equal dates", "<dVouchDate start=\"2024/03/10\" end=\"2024/03/10\"/>", {"0002"}},
        {"note", "<cNoteNo start=\"N2\" end=\"N2\"/>", {"0002"}},
        {"amount exact", "<iAmount_f start=\"100\" end=\"100\"/>", {"0001"}},
        {"amount to", "<iAmount_f end=\"99.99\"/>", {"0002"}},
        {"local amount from", "<iAmount start=\"300\"/>", {"0002", "0003"}},
        {"department", "<cDeptCode>02</cDeptCode>", {"0001"}},
        {"person", "<cPerson>P02</cPerson>", {"0001"}},
        {"settlement style", "<cSSCode>3</cSSCode>", {"0001"}},
        {"currency", "<cExch_Name>美元</cExch_Name>", {"0002"}},
        {"account", "<cCode>100201</cCode>", {"0001"}},
        {"number from", "<cVouchID start=\"0002\"/>", {"0002", "0003"}},
        {"bank account", "<cBankAccount>998877</cBankAccount>", {"0002"}},
        {"quote in a value", "<cPerson>P'02</cPerson>", {}},
    };
    // The last case holds a quote within the value. It must be compared as data and find nobody;
    // were it to end the literal, the query would fail instead of returning an empty list.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(listed("AP", condition(k.elements)), k.expected);
    }
    // The condition's own flags cannot bring back what is never listed.
    EXPECT_EQ(listed("AP", "<condition cFlag=\"AP\"><bToBank>True</bToBank></condition>"), QStringList());
    // The receivables side asks for payments ("49") as well.
    EXPECT_EQ(listed("AR", condition("", "AR")), QStringList{"0008"});

    QString prompt;
    // An unknown element is refused and named in the prompt. Passing over it would list more
    // payments than the user asked for.
    EXPECT_EQ(listed("AP", condition("<cColour>red</cColour>"), &prompt), QStringList{"refused"});
    EXPECT_TRUE(prompt.contains("cColour")) << prompt;
    // In turn: a day that does not exist, an amount that is no number, a condition for the other
    // side than the session's, XML that is not closed, and a flag that is neither true nor false.
    for (const QString& bad : {condition("<dVouchDate start=\"2024/02/30\"/>"), condition("<iAmount end=\"12x\"/>"),
                               condition("", "AR"), QStringLiteral("<condition cFlag=\"AP\">"), condition("<bChecked>maybe</bChecked>")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(listed("AP", bad, &prompt), QStringList{"refused"});
        EXPECT_FALSE(prompt.isEmpty());
    }
}

// The three payments are chosen to differ in what shapes the file: the first and third share one
// own account, an IBAN, and so form one group; the second has another account and no bank names;
// the third has a text too long for the format.
TEST_F(BankExportTest, ThreePaymentsGoIntoOneFileThatReadsBackAsSent)
{
    Pay a = pay("FK-0001");
    a.natAccount = "DE89 3704 0044 0532 0130 00";  // an IBAN
    a.amountF = Money::fromCents(1234'56);
    a.partner = "V003";
    a.digest = "预付<模具>款 & 运费";
    Pay b = pay("FK-0002");
    b.partner = "V002";
    b.amountF = Money::fromCents(99'99);
    b.bank = "";
    b.natBank = "";
    Pay c = pay("FK-0003");
    c.natAccount = a.natAccount;
    c.amountF = Money::fromCents(1'00);
    // 200 characters, of which the file may keep 140.
    c.digest = QString(200, QChar(u'款'));
    const QList<Pay> pays{a, b, c};
    QStringList ids;
    for (const Pay& p : pays) ids << store(p);
    for (const QString& id : ids) {
        const BankExportOutcome out = ExportPayment(session("AP"), id.toLongLong());
        ASSERT_TRUE(out.ok) << out.reason;
        EXPECT_EQ(bill(id, "bToBank"), "1");
        // Stored with version 1; the export's single counted write makes it 2.
        EXPECT_EQ(bill(id, "Zorvts"), "2");
    }

    // Neither level of this folder exists yet, so the writer has to make both.
    const QString folder = QDir(outbox.path()).filePath("out/bank");
    const BankFile file = WriteBankFile(session("AP"), folder, QStringLiteral("上海恒远机电有限公司"));
    ASSERT_FALSE(file.msgId.isEmpty());
    EXPECT_LE(file.msgId.size(), 35);
    EXPECT_EQ(file.transfers, 3);
    // 1234.56 + 99.99 + 1.00 = 1335.55.
    EXPECT_EQ(file.total, Money::fromCents(1335'55));
    EXPECT_EQ(QFileInfo(file.path).fileName(), file.msgId + ".xml");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{file.msgId + ".xml"}) << "no temporary file left";
    // 0600 and 0700: the user's alone.
    EXPECT_EQ(QFileInfo(file.path).permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
    // The file's id in cMsgId is what marks a transfer as sent; the last checks of this test
    // depend on it.
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM arap_BankTransfer WHERE cMsgId = ?", {file.msgId}).toInt(), 3);

    QFile f(file.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QDomDocument doc;
    // Read without namespace processing, so xmlns can be fetched below as an ordinary attribute
    // and the tag names are compared as written.
    ASSERT_TRUE(doc.setContent(bytes));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "Document");
    EXPECT_EQ(root.attribute("xmlns"), "urn:iso:std:iso:20022:tech:xsd:pain.001.001.09");
    const QDomElement init = root.firstChildElement("CstmrCdtTrfInitn");
    // Two payment groups for three payments, one per own account.
    EXPECT_EQ(childNames(init), (QStringList{"GrpHdr", "PmtInf", "PmtInf"}));
    const QDomElement head = init.firstChildElement("GrpHdr");
    EXPECT_EQ(childNames(head), (QStringList{"MsgId", "CreDtTm", "NbOfTxs", "CtrlSum", "InitgPty"}));
    EXPECT_EQ(at(head, "MsgId").text(), file.msgId);
    EXPECT_EQ(at(head, "NbOfTxs").text(), "3");
    EXPECT_EQ(at(head, "CtrlSum").text(), "1335.55");
    EXPECT_EQ(at(head, "InitgPty/Nm").text(), QStringLiteral("上海恒远机电有限公司"));
    EXPECT_TRUE(QDateTime::fromString(at(head, "CreDtTm").text(), Qt::ISODate).isValid());

    const QDomElement iban = init.firstChildElement("PmtInf");
    const QDomElement other = iban.nextSiblingElement("PmtInf");
    // Two transfers in this group, the first and the third payment, though the second was exported
    // between them.
    EXPECT_EQ(childNames(iban), (QStringList{"PmtInfId", "PmtMtd", "NbOfTxs", "CtrlSum", "ReqdExctnDt", "Dbtr", "DbtrAcct",
                                             "DbtrAgt", "CdtTrfTxInf", "CdtTrfTxInf"}));
    EXPECT_LE(at(iban, "PmtInfId").text().size(), 35);
    EXPECT_NE(at(iban, "PmtInfId").text(), at(other, "PmtInfId").text());
    EXPECT_EQ(at(iban, "PmtMtd").text(), "TRF");
    EXPECT_EQ(at(iban, "NbOfTxs").text(), "2");
    // 1234.56 + 1.00; the remaining 99.99 belongs to the other group, and both together make the
    // header's sum.
    EXPECT_EQ(at(iban, "CtrlSum").text(), "1235.56");
    // Not the payments' own date, which is 2024-03-10.
    EXPECT_EQ(at(iban, "ReqdExctnDt/Dt").text(), "2024-03-15");
    // The account was entered in blocks of four; the file carries it without the spaces.
    EXPECT_EQ(at(iban, "DbtrAcct/Id/IBAN").text(), "DE89370400440532013000");
    EXPECT_EQ(at(iban, "DbtrAgt/FinInstnId/Nm").text(), QStringLiteral("建设银行浦东支行"));
    const QDomElement first = iban.firstChildElement("CdtTrfTxInf");
    EXPECT_EQ(childNames(first), (QStringList{"PmtId", "Amt", "CdtrAgt", "Cdtr", "CdtrAcct", "RmtInf"}));
    EXPECT_EQ(at(first, "PmtId/EndToEndId").text(), "FK-0001");
    EXPECT_EQ(at(first, "Amt/InstdAmt").text(), "1234.56");
    EXPECT_EQ(at(first, "Amt/InstdAmt").attribute("Ccy"), "CNY");
    EXPECT_EQ(at(first, "Cdtr/Nm").text(), QStringLiteral("上海A&B<精密>机械"));
    // An account that is no IBAN goes under Othr, here for the partner and further down for the
    // own account.
    EXPECT_EQ(at(first, "CdtrAcct/Id/Othr/Id").text(), "6222021001123456");
    EXPECT_EQ(at(first, "RmtInf/Ustrd").text(), QStringLiteral("预付<模具>款 & 运费"));
    EXPECT_EQ(at(first.nextSiblingElement("CdtTrfTxInf"), "RmtInf/Ustrd").text().size(), 140);

    EXPECT_EQ(at(other, "NbOfTxs").text(), "1");
    EXPECT_EQ(at(other, "CtrlSum").text(), "99.99");
    EXPECT_EQ(at(other, "DbtrAcct/Id/Othr/Id").text(), "31001520313050012345");
    // The own bank's name is empty, but the debtor's agent stays in the file, so a fixed word
    // fills its place. The creditor's agent is left out altogether, as the child list below shows.
    EXPECT_EQ(at(other, "DbtrAgt/FinInstnId/Othr/Id").text(), "NOTPROVIDED");
    const QDomElement second = other.firstChildElement("CdtTrfTxInf");
    EXPECT_EQ(childNames(second), (QStringList{"PmtId", "Amt", "Cdtr", "CdtrAcct", "RmtInf"})) << "no creditor bank, no agent";
    EXPECT_EQ(at(second, "Cdtr/Nm").text(), QStringLiteral("江南电机"));

    // Nothing waits any more: no second file.
    EXPECT_TRUE(WriteBankFile(session("AP"), folder, "x").msgId.isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

// Each case spoils one field of an exportable payment, so the reason can come from that field
// alone. An account of a single space counts as empty.
TEST_F(BankExportTest, RefusedPaymentsStoreNothing)
{
    struct Case {
        const char* name;
        std::function<void(Pay&)> change;
        QString reason;
    };
    const Case cases[] = {
        {"no own account", [](Pay& p) { p.natAccount = ""; }, "本单位银行账号为空，不能导出到网上银行。"},
        {"no partner account", [](Pay& p) { p.bankAccount = " "; }, "对方银行账号为空，不能导出到网上银行。"},
        {"unknown payee", [](Pay& p) { p.partner = "V999"; }, "收款人名称为空，不能导出到网上银行。"},
        {"zero amount", [](Pay& p) { p.amountF = Money(); }, "金额不大于零，不能导出到网上银行。"},
        {"below a cent", [](Pay& p) { p.amountF = Money::fromUnits(1'0005); }, "金额超过两位小数，不能导出到网上银行。"},
        {"currency without code", [](Pay& p) { p.currency = "港币"; }, "币种[港币]没有ISO代码，不能导出到网上银行。"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new number for every case, so that store finds the row it has just written.
        Pay p = pay(QString::number(++n));
        k.change(p);
        const QString id = store(p);
        const BankExportOutcome out = ExportPayment(session("AP"), id.toLongLong());
        EXPECT_TRUE(out.found);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.reason, k.reason);
        // Flag and version both stay as stored: a refused payment is not written to at all, and
        // can be exported once it is corrected.
        EXPECT_EQ(bill(id, "bToBank"), "0");
        EXPECT_EQ(bill(id, "Zorvts"), "1");
    }
    EXPECT_EQ(transfers(), 0);

    // A version another write passed: the flag is refused, and with it the
    // import of the same transaction.
    const QString id = store(pay("S1"));
    clsNetEntry net;
    net.init(session("AP"));
    // The row was stored with version 1, so 0 stands for a reader whose copy is out of date.
    net.Zorvts = 0;
    QString err;
    {
        // Not committed: leaving the block rolls the import back together with the refused flag.
        // The import itself succeeds, so the count of zero transfers afterwards comes from the
        // rollback.
        Transaction t(*conn);
        ClsAP import;
        import.init(session("AP"));
        ASSERT_TRUE(import.ImportBill(0, conn->query("SELECT * FROM AP_CloseP WHERE iID = ?", {id.toLongLong()}), err)) << err;
        EXPECT_FALSE(net.WriteExportFlag(id.toLongLong(), err));
    }
    EXPECT_EQ(err, kStale);
    EXPECT_EQ(bill(id, "bToBank"), "0");
    EXPECT_EQ(transfers(), 0);
    // The wrong side's import is refused.
    ClsAP import;
    import.init(session("AP"));
    // The first argument names the side, 0 for the one this session works on; the same row passed
    // above with 0.
    EXPECT_FALSE(import.ImportBill(1, conn->query("SELECT * FROM AP_CloseP WHERE iID = ?", {id.toLongLong()}), err));

    // An id without a row is told apart by found being false, where the refusals above had it
    // true.
    const BankExportOutcome gone = ExportPayment(session("AP"), 999999);
    EXPECT_FALSE(gone.found);
    EXPECT_EQ(gone.reason, "单据已不存在。");
}

TEST_F(BankExportTest, AFailureAtTheImportOrTheFlagLeavesNeitherFlagNorTransfer)
{
    // One round fails at the transfer, the other at the payment's flag. Whichever write comes
    // first, the round that fails at the second proves that the first is undone.
    for (const char* failing : {"arap_BankTransfer", "Ap_CloseBill"}) {
        SCOPED_TRACE(failing);
        const QString id = store(pay(QLatin1String(failing)));
        Session s = session("AP");
        // The hook sees the SQL of a write before it runs and throws when the text names the
        // table. The comparison ignores case, as the statements may spell the table differently.
        s.beforeWrite = [failing](const QString& sql) {
            if (sql.contains(QLatin1String(failing), Qt::CaseInsensitive)) throw Error(99, "test", "injected");
        };
        EXPECT_THROW(ExportPayment(s, id.toLongLong()), Error);
        // The exception must also have closed the transaction; one left open would take in the
        // writes that follow on this connection.
        EXPECT_FALSE(conn->inTransaction());
        EXPECT_EQ(bill(id, "bToBank"), "0");
        EXPECT_EQ(transfers(), 0);
    }
}

TEST_F(BankExportTest, APaymentUnderApprovalIsReportedAndNotImported)
{
    SetApprovalFlow(session("AP"), kPaymentBillKind, {"u2"});
    Pay p = pay("A1");
    // The mark on the payment goes with the flow set up above, whose one approver has not acted
    // yet.
    p.approval = 1;
    const QString id = store(p);
    const BankExportOutcome out = ExportPayment(session("AP"), id.toLongLong());
    EXPECT_TRUE(out.found);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.reason, kApprovalGoesOn);
    EXPECT_EQ(transfers(), 0);
    EXPECT_EQ(bill(id, "bToBank"), "0");
    // The receivables side has no approval of payments.
    Pay r = pay("A2");
    r.side = "AR";
    r.partner = "C002";
    r.approval = 1;
    // The same mark is set on this payment, yet it is exported at once.
    EXPECT_TRUE(ExportPayment(session("AR"), store(r).toLongLong()).ok);
}

TEST_F(BankExportTest, TransfersLeftWithoutAFileGoIntoTheNextOne)
{
    ASSERT_TRUE(ExportPayment(session("AP"), store(pay("W1")).toLongLong()).ok);
    // A folder that cannot be made: a file stands in its place.
    const QString blocked = QDir(outbox.path()).filePath("blocked");
    QFile block(blocked);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    EXPECT_THROW(WriteBankFile(session("AP"), blocked + "/inside", "公司"), Error);
    // The transfer is still there without a file id, which is what makes it wait; null and empty
    // count alike.
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM arap_BankTransfer WHERE COALESCE(cMsgId, '') = ''").toInt(), 1);

    // A failure while the transfers take the file's id leaves no file.
    Session failing = session("AP");
    // Fails at a statement that names cMsgId, so it strikes when the transfers are to be marked
    // and not during the export.
    failing.beforeWrite = [](const QString& sql) {
        if (sql.contains("cMsgId")) throw Error(99, "test", "injected");
    };
    const QString folder = QDir(outbox.path()).filePath("files");
    EXPECT_THROW(WriteBankFile(failing, folder, "公司"), Error);
    // Hidden files are listed too, so a temporary file left under a dotted name would be noticed.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());

    ASSERT_TRUE(ExportPayment(session("AP"), store(pay("W2")).toLongLong()).ok);
    const BankFile file = WriteBankFile(session("AP"), folder, "公司");
    // W1, left over from both failed attempts, and W2. Had a failure marked W1 as sent, the count
    // would be 1 and that payment would not reach the bank.
    EXPECT_EQ(file.transfers, 2);
    // The other side's transfers wait for a file of their own.
    Pay r = pay("W3");
    r.side = "AR";
    r.partner = "C001";
    ASSERT_TRUE(ExportPayment(session("AR"), store(r).toLongLong()).ok);
    // One transfer is waiting at this moment, but it is the receivables side's, so the payables
    // session gets no file.
    EXPECT_TRUE(WriteBankFile(session("AP"), folder, "公司").msgId.isEmpty());
    EXPECT_EQ(WriteBankFile(session("AR"), folder, "公司").transfers, 1);
}

// Walks one payment through its whole order: export, confirmation, audit. At each stage the step
// that comes too early is tried first and must be refused.
TEST_F(BankExportTest, AnExportedPaymentIsAuditedOnlyAfterTheBanksConfirmation)
{
    const QString id = store(pay("C1"));
    const QString condition = billAuditCondition(id, QString(), "49", "C1");
    QString err;
    EXPECT_FALSE(BankConfirm(session("AP"), "C1", err)) << "not exported yet";
    ASSERT_TRUE(ExportPayment(session("AP"), id.toLongLong()).ok);

    const auto audit = [&](QString& text) {
        Transaction t(*conn);
        // Returning before the commit rolls back whatever the refused audit wrote, so the second
        // attempt starts from the same state.
        if (!Sign_CloseBill(session("AP"), condition, text)) return false;
        t.commit();
        return true;
    };
    QString text;
    EXPECT_FALSE(audit(text));
    EXPECT_EQ(text, closebill::kBankUnconfirmed);
    EXPECT_FALSE(BankConfirm(session("AR"), "C1", err)) << "the other side has no such payment";
    ASSERT_TRUE(BankConfirm(session("AP"), "C1", err)) << err;
    EXPECT_EQ(bill(id, "bSure"), "1");
    // Stored as 1, exported as 2, confirmed as 3. The refused calls in between did not raise it.
    EXPECT_EQ(bill(id, "Zorvts"), "3");
    EXPECT_FALSE(BankConfirm(session("AP"), "C1", err)) << "confirmed once";
    // Still holds the first refusal, which would otherwise be printed if the second audit failed.
    text.clear();
    EXPECT_TRUE(audit(text)) << text;
    EXPECT_FALSE(bill(id, "cCheckMan").isEmpty());
}

// The check moves the first four characters to the end, reads letters as numbers (D is 13, E is
// 14) and wants a remainder of 1 on division by 97. With 89 the German number gives 1; with 88 it
// is one smaller and gives 0. The bare account number fails by its form, having no country
// letters.
TEST(BankIban, ChecksTheFormAndTheCheckDigits)
{
    EXPECT_TRUE(IsIban("DE89 3704 0044 0532 0130 00"));
    EXPECT_TRUE(IsIban("GB82WEST12345698765432"));
    EXPECT_FALSE(IsIban("DE88370400440532013000")) << "wrong check digits";
    EXPECT_FALSE(IsIban("6222021001123456"));
    EXPECT_FALSE(IsIban(""));
}

}  // namespace
