// The card control as the user meets it: the seeded other-document card
// of the demo company, keyboard entry, references, printing.
#include "platform/db/Db.h"
#include "platform/print/PreviewDialog.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/DemoCompany.h"
#include "platform/suite/VoucherTemplate.h"
#include "platform/ui/ExecModal.h"
#include "platform/ui/VoucherPrint.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/RsHelpers.h"
#include "support/PdfTools.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace arap;

namespace {

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The other-document card of the demo company: the seeded display and
// print templates of "AR04" and a receivable for freight and goods.
class CtlVoucherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account = std::make_unique<test::TestDatabase>(SchemaKind::Account);
        conn = account->connect();
        BuildDemoAccountData(*conn, 2025);
        CardTemplates templates(*conn, QStringLiteral("lixy"), true);
        displayId = templates.defaultTemplate(QStringLiteral("AR04"), kDisplayTemplate);
        printId = templates.defaultTemplate(QStringLiteral("AR04"), kPrintTemplate);
        card.setTemplate(templates.cardTemplate(QStringLiteral("AR04"), displayId));
        card.setVoucherData(demoHead(), demoBody());
        card.resize(card.sizeHint().expandedTo(QSize(980, 640)));
    }

    QString archive(const char* sql, const QString& code)
    {
        return conn->scalar(QString::fromUtf8(sql), {code}).toString();
    }

    QDomDocument demoHead()
    {
        const QString cus = QStringLiteral("C001");
        const QString dep = archive("SELECT cCusDepart FROM Customer WHERE cCusCode = ?", cus);
        const QString person = archive("SELECT cCusPPerson FROM Customer WHERE cCusCode = ?", cus);
        return RecordSetToXml(RecordSet(
            {"cLink", "cVouchType", "cVouchID", "dVouchDate", "cDwCode", "cCusAbbName", "cCusName", "cDeptCode", "cDepName",
             "cPerson", "cPersonName", "cexch_name", "iExchRate", "cCode", "iAmount_f", "iAmount", "cPayName", "caccountpdate",
             "cDigest", "cOperator", "cCheckMan", "bd_c", "Zorvts"},
            {{"R00000000017", "R0", "0000000017", "2025-03-05", cus,
              archive("SELECT cCusAbbName FROM Customer WHERE cCusCode = ?", cus),
              archive("SELECT cCusName FROM Customer WHERE cCusCode = ?", cus), dep,
              archive("SELECT cDepName FROM Department WHERE cDepCode = ?", dep), person,
              archive("SELECT cPersonName FROM Person WHERE cPersonCode = ?", person), "人民币", "1", "1122", "58760.00",
              "58760.00", "", "2025-04-04", "代垫运费及设备调试费", "李秀英", "", "1", "0"}}));
    }

    static QDomDocument demoBody()
    {
        return RecordSetToXml(RecordSet({"Auto_id", "cDirection", "cCode", "cDigest", "cExch_Name", "iExchRate", "iAmount_f",
                                         "iAmount", "cDeptCode", "cPerson"},
                                        {{"41", "贷", "6051", "设备安装调试费", "人民币", "1", "45000.00", "45000.00", "0301", ""},
                                         {"42", "贷", "2221", "应交增值税（销项税额）", "人民币", "1", "2700.00", "2700.00", "", ""},
                                         {"43", "贷", "6051", "代垫运费", "人民币", "1", "10000.00", "10000.00", "0301", ""},
                                         {"44", "贷", "6051", "代垫保险费", "人民币", "1", "1060.00", "1060.00", "", ""}}));
    }

    std::unique_ptr<test::TestDatabase> account;
    std::unique_ptr<Db> conn;
    int displayId = 0;
    int printId = 0;
    ctlVoucher card;
};

// A picture of the card for a look without a display: saved when
// ARAP_SCREENSHOT_DIR names a folder.
TEST_F(CtlVoucherTest, Screenshot)
{
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    card.grid()->setCurrentIndex(card.grid()->model()->index(1, 2));
    const QImage image = card.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("应收单"));
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(dir).filePath(QStringLiteral("ctlvoucher.png"))));
    }
}

}  // namespace
