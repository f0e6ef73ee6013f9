// The smaller services beside the document service: attachments, due
// dates and the side views of the detail ledger.
#include "DocTestKit.h"

#include "platform/docsvc/DueDateSvc.h"
#include "platform/docsvc/VouchAttach.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

class ServicesTest : public DocFixture {};

TEST_F(ServicesTest, AttachmentsAreKeptInTheAccountDatabaseByCardAndDocument)
{
    auto bo = service("AR");
    const QString link = create(*bo, DocSpec{});
    const qint64 id = conn->scalar("SELECT Auto_ID FROM Ap_Vouch WHERE cLink = ?", {link}).toLongLong();
    // The request names card AR04 and the row's Auto_ID, not the cLink, so the number has to be
    // read from Ap_Vouch once the document exists. The same string is reused after the audit
    // below.
    const QString request = AttachRequest{"AR04", id, false, false}.toXml();
    VouchAttach attach(conn);
    QString err;
    bool has = true;
    ASSERT_TRUE(attach.HasAttachments(request, err, has)) << err;
    EXPECT_FALSE(has);

    // The length is given because a NUL follows %PDF, where a constructor without a length would
    // stop. Four letters, three escapes and the seven characters of " binary" make 14, so 15 also
    // takes in the literal's closing NUL. The size and content checks below expect all 15 bytes
    // back.
    QByteArray bytes("%PDF\x00\xff\x01 binary", 15);
    // A name that arrives with a path is cut to its last part, for slashes here and for
    // backslashes in the next call, while the quote and the Chinese characters are kept.
    ASSERT_TRUE(attach.add(request, "../../etc/合同 O'Neil.pdf", bytes, err)) << err;
    ASSERT_TRUE(attach.add(request, "C:\\单据\\发票.jpg", QByteArray("jpg"), err)) << err;
    ASSERT_TRUE(attach.HasAttachments(request, err, has));
    EXPECT_TRUE(has);
    const QList<Attachment> files = attach.list(request, err);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].fileName, "合同 O'Neil.pdf");
    EXPECT_EQ(files[0].size, 15);
    EXPECT_EQ(files[1].fileName, "发票.jpg");
    EXPECT_EQ(attach.content(request, files[0].id, err).value_or(QByteArray()), bytes);
    // Another document sees none of them.
    EXPECT_TRUE(attach.list(AttachRequest{"AR04", id + 1, false, false}.toXml(), err).isEmpty());

    // The document with attachments cannot be deleted; an audited one keeps them as they are.
    QString text;
    EXPECT_FALSE(remove(*bo, link, err));
    EXPECT_EQ(err, "请先请删除单据附件！");
    ASSERT_TRUE(audit(*bo, link, text)) << text;
    // The request still reads as it did before the audit, so the refusal comes from the document's
    // present state and not from the request.
    EXPECT_FALSE(attach.remove(request, files[1].id, err));
    EXPECT_EQ(err, "单据已审核，不能修改附件。");
    EXPECT_FALSE(attach.add(AttachRequest{"AR04", id, false, true}.toXml(), "b.txt", "b", err));
    // The order matters: the audit blocks removing attachments, and the attachments block deleting
    // the document, so each has to go before the next step works.
    ASSERT_TRUE(cancelAudit(*bo, link, text)) << text;
    for (const Attachment& a : files) EXPECT_TRUE(attach.remove(request, a.id, err)) << err;
    EXPECT_TRUE(remove(*bo, link, err)) << err;

    // The element is never closed, so the request cannot be parsed and the call fails instead of
    // answering "none".
    EXPECT_FALSE(attach.HasAttachments("<z:row strcardnum='AR04'", err, has));
    EXPECT_EQ(err, "附件请求格式不正确。");
    // One byte over the limit is refused. So is "dir/" below, which has no file name after its
    // slash.
    EXPECT_FALSE(attach.add(request, "big.bin", QByteArray(kMaxAttachmentBytes + 1, 'x'), err));
    EXPECT_FALSE(attach.add(request, "dir/", QByteArray("x"), err));
}

TEST_F(ServicesTest, DueDateFollowsTermsPeriodThenPaymentCondition)
{
    struct Case {
        const char* name;
        QString pid, payName;
        QDate due;
    };
    // From 15 March 2024, 45 days lead to 29 April and 30 days to 14 April.
    const QDate date(2024, 3, 15);
    const Case cases[] = {
        {"terms period", "Z45", "", date.addDays(45)},
        {"condition's credit days", "", "月结30天", date.addDays(30)},
        {"condition's terms period wins over its days", "", "账期45天", date.addDays(45)},
        {"condition by code", "", "01", date.addDays(30)},
        {"nothing known", "Z99", "无此条件", date},
    };
    DueDateSvc svc(*conn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The terms id is tried first, then the payment condition by name or code. When neither is
        // known, the document's own date comes back, not an invalid one.
        EXPECT_EQ(svc.DueDate(c.pid, date, c.payName), c.due);
    }
}

TEST_F(ServicesTest, LedgerViewsShowEachSideWithItsPartners)
{
    auto ar = service("AR");
    auto ap = service("AP");
    DocSpec s;
    s.side = "AP";
    const QString a = create(*ar, DocSpec{});
    const QString p = create(*ap, s);
    QString text;
    ASSERT_TRUE(audit(*ar, a, text)) << text;
    ASSERT_TRUE(audit(*ap, p, text)) << text;
    const RecordSet cust = conn->query("SELECT cVouchID, cDwName, cDwAbbName, cDepName, cPersonName, cTypeName, bD_c, cAuthID "
                                       "FROM Ap_DetailCust");
    ASSERT_EQ(cust.recordCount(), 1);
    // The link carries two characters ahead of the voucher number, which the view shows without
    // them.
    EXPECT_EQ(cust["cVouchID"].toString(), a.mid(2));
    EXPECT_EQ(cust["cDwName"].toString(), "华东机电有限公司");
    EXPECT_EQ(cust["cDepName"].toString(), "销售部");
    EXPECT_EQ(cust["cPersonName"].toString(), "李销售");
    EXPECT_EQ(cust["cTypeName"].toString(), "应收单");
    // The sides differ in this flag: 1 for the receivable here, 0 for the payable in the vendor
    // view below.
    EXPECT_EQ(cust["bD_c"].toInt(), 1);
    EXPECT_EQ(cust["cAuthID"].toString(), "1");
    const RecordSet vend = conn->query("SELECT cVouchID, cDwName, cTypeName, bD_c, cAuthID FROM Ap_DetailVend");
    ASSERT_EQ(vend.recordCount(), 1);
    EXPECT_EQ(vend["cDwName"].toString(), "宝山钢材");
    EXPECT_EQ(vend["cTypeName"].toString(), "应付单");
    EXPECT_EQ(vend["bD_c"].toInt(), 0);
    EXPECT_EQ(vend["cAuthID"].toString(), "11");
}

}  // namespace
