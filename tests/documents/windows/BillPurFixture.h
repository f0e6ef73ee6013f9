#pragma once
// The purchase invoice card opened on the demo company as a payables clerk,
// with the kinds of card, the clicks and edits and what the clerk was told.
#include "CardFixture.h"
#include "documents/windows/frmBillPur.h"
#include "platform/db/Db.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/ctlVoucher.h"
#include "support/DemoSession.h"

#include <QApplication>
#include <QDir>

// Names of their own, apart from the other cards' tests of the program.
namespace arap::test::billpur {

struct CardKind {
    const char* type;
    const char* cardNum;
    const char* word;
    bool blue = true;
    bool opening = false;
};

inline constexpr CardKind kSpecial{"01", "25", "appurz"};
inline constexpr CardKind kOrdinary{"02", "2501", "appurp"};

class BillPurTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        loginSupervisor(QStringLiteral("AP"));
        // Purchases are kept here: the card may enter invoices.
        g.gSysInfo->setStartDate(QStringLiteral("PU"), QDate());
        for (const char* table : {"PurBillVouchs", "PurBillVouch", "OM_PurBillVouchs", "OM_PurBillVouch"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
    void TearDown() override
    {
        closeCard();
        DemoSessionFixture::TearDown();
    }

    void closeCard()
    {
        if (!w) return;
        w->iVoucherState = 0;  // no question at teardown
        w->close();
        w.reset();
    }
    frmBillPur& open(const CardKind& k, int state, const QString& link = QString())
    {
        closeCard();
        w = std::make_unique<frmBillPur>();
        w->cVouchType = QLatin1String(k.type);
        w->sCardNum = QLatin1String(k.cardNum);
        w->sBillType = QLatin1String(k.word);
        w->bPositive = k.blue;
        w->bFirst = k.opening;
        w->iVoucherState = state;
        w->LinkID = link;
        started = w->Start();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    void click(const char* key) { clickEnabled(w->button(QLatin1String(key)), key); }
    bool enabled(const char* key) { return w->button(QLatin1String(key))->isEnabled(); }
    bool visible(const char* key) { return w->button(QLatin1String(key))->isVisible(); }
    bool editHead(const char* key, const QString& text) { return editCardHead(*w->card(), key, text); }
    bool editBody(int line, const char* key, const QString& text) { return editCardBody(*w->card(), line, key, text); }
    // One line for the vendor: 10 of R001 at 4.80, the kind's tax rate.
    void enterLine(const QString& quantity = QStringLiteral("10"))
    {
        ASSERT_TRUE(editHead("cVenCode", QStringLiteral("V001")));
        click("AddLine");
        ASSERT_TRUE(editBody(1, "cInvCode", QStringLiteral("R001")));
        ASSERT_TRUE(editBody(1, "iPBVQuantity", quantity));
        ASSERT_TRUE(editBody(1, "iOriCost", QStringLiteral("4.8")));
    }
    // A saved invoice of the kind, its key.
    QString saved(const CardKind& k, const QString& quantity = QStringLiteral("10"))
    {
        open(k, 2);
        enterLine(quantity);
        click("Save");
        EXPECT_EQ(w->iVoucherState, 0) << sink().prompts().join(u'|').toStdString();
        sink().clear();
        return w->LinkID;
    }
    QVariant stored(const char* column, const QString& key, const char* table = "PurBillVouch")
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE PBVID = ?").arg(QLatin1String(column), QLatin1String(table)),
                           {key.toLongLong()});
    }
    // The own rows of the invoice of a number (types "01", "02", "11").
    int ownRows(const QString& number, int period = -1)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cVouchID = ? AND cVouchType IN ('01', '02', '11') "
                                          "AND (? < 0 OR iPeriod = ?)"),
                           {number, period, period})
            .toInt();
    }
    int openingRows()
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE iPeriod = 0")).toInt();
    }
    QString said() { return sink().prompts().join(u'|'); }
    // The head's item fields and the line's class name on the ordinary
    // card's template, shaped as the account fields; the line's item
    // fields shown.
    void addItemFields()
    {
        for (const auto& [field, like] : {std::pair{"cItem_Class", "cHeadCode"}, {"cItemCode", "cHeadCode"},
                                          {"cItemName", "cHeadCode"}, {"citem_name", "cDebitHead"}})
            db().exec(QStringLiteral("INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, "
                                     "iPos, iWidth, iIsNull, numpoint, MaxLength, bCanModify, bRef, bList, bSum, cFieldType, "
                                     "bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch) "
                                     "SELECT cardnum, VT_ID, ?, cardsection, ?, cCardFormula, iPos + 50, iWidth, iIsNull, numpoint, "
                                     "MaxLength, bCanModify, bRef, 0, bSum, cFieldType, 1, cFixLen, cSourceKind, cSource, "
                                     "bValidity, bBuildArch FROM voucheritems WHERE cardnum = '2501' AND fieldname = ?"),
                      {QString::fromLatin1(field), QString::fromLatin1(field), QString::fromLatin1(like)});
        db().exec(QStringLiteral("UPDATE voucheritems SET bVisible = 1 WHERE cardnum = '2501' AND fieldname IN "
                                 "('cItem_Class', 'cItemCode', 'cItemName')"));
    }
    // A new ordinary invoice whose head account 1123 keeps the item class.
    void openOnItemAccount(const char* itemClass)
    {
        db().exec(QStringLiteral("UPDATE code SET cass_item = ?, cOther = 'AP', bend = 1 WHERE cCode = '1123'"),
                  {QString::fromLatin1(itemClass)});
        addItemFields();
        open(kOrdinary, 2);
        QString account = QStringLiteral("1123");
        int cancel = 0;
        w->headCellCheck(QStringLiteral("cHeadCode"), account, cancel);
        ASSERT_EQ(cancel, 0) << said().toStdString();
        w->card()->setHeadText(QStringLiteral("cHeadCode"), account);
    }
    // ARAP_SCREENSHOTS names a folder for pictures of the card.
    void picture(const char* name)
    {
        if (!qEnvironmentVariableIsSet("ARAP_SCREENSHOTS")) return;
        w->resize(1280, 720);
        QApplication::processEvents();
        w->grab().save(QDir(qEnvironmentVariable("ARAP_SCREENSHOTS")).filePath(QLatin1String(name)));
    }

    std::unique_ptr<frmBillPur> w;
    bool started = false;
};

}  // namespace arap::test::billpur
