// Values an attacker or a broken client would put into a document's head
// or lines, past every card: each is stored and read back exactly, or
// refused with a text that names the field by its caption, and a refusal
// writes nothing.
#include "DocTestKit.h"

#include "platform/docsvc/DocXml.h"
#include "shell/RsHelpers.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

enum class Where { Head, Line };

struct ValueCase {
    const char* name;
    Where where;
    QString field;
    QString value;
    QString refusal;  // empty: stored and read back as sent
    QString currency = QString();  // the head's, before the value goes in
};

QString chinese(int n) { return QString(n, QChar(0x6C49)); }  // 汉

class DocumentValuesTest : public DocFixture {
protected:
    // A one-line document whose field carries the value, saved as the
    // card would save it; the refusal, or "" when saved.
    QString saveWith(const ValueCase& c, QString& link)
    {
        auto bo = service("AR");
        DocSpec spec;
        spec.currency = c.currency;
        spec.lines = {{QStringLiteral("6001"), QStringLiteral("100.00"), false}};
        Card card = fill(*bo, spec);
        const QList<QDomElement> rows = RowsetRows(c.where == Where::Head ? card.head : card.body);
        QDomElement row = rows.first();
        row.setAttribute(c.field, c.value);
        // Amounts travel together: the lines keep balancing the head, and
        // a local document's local amount is its amount.
        if (c.field.startsWith(QLatin1String("iAmount")) && c.where == Where::Head) {
            QStringList fields{c.field};
            if (c.field == QLatin1String("iAmount_f") && c.currency.isEmpty()) fields << QStringLiteral("iAmount");
            for (const QString& f : fields) {
                row.setAttribute(f, c.value);
                for (QDomElement l : RowsetRows(card.body)) l.setAttribute(f, c.value);
            }
        }
        QString err;
        if (!save(*bo, card, true, err)) return err;
        link = card.value(QStringLiteral("cLink"));
        return QString();
    }

    QString stored(const ValueCase& c, const QString& link)
    {
        auto bo = service("AR");
        const Card back = load(*bo, link);
        return c.where == Where::Head ? back.value(c.field) : back.line(1, c.field);
    }
};

TEST_F(DocumentValuesTest, HostileValuesAreStoredExactlyOrRefusedByTheirCaption)
{
    const QString nul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    const QString overRange = QStringLiteral("超出金额范围，绝对值不能超过999,999,999,999.99！");
    const ValueCase cases[] = {
        {"apostrophes", Where::Head, "cDigest", "O'Neil's ''order''", {}},
        {"angle brackets and ampersand", Where::Head, "cDigest", "<b>a&amp;b</b> & <x/>", {}},
        {"end of a character data section", Where::Line, "cDigest", "a]]>b<![CDATA[", {}},
        {"percent and underscore", Where::Head, "cDigest", "100%_off _%", {}},
        {"emoji", Where::Head, "cDigest", QStringLiteral("收款😀🇨🇳"), {}},
        {"summary of exactly its bytes", Where::Head, "cDigest", chinese(30), {}},
        {"summary one byte over", Where::Head, "cDigest", chinese(30) + "x", "摘要不能超过60个字节(一个汉字占两个字节)！"},
        {"ten thousand characters", Where::Head, "cDigest", QString(10000, QLatin1Char('y')),
         "摘要不能超过60个字节(一个汉字占两个字节)！"},
        {"line item of ten thousand characters", Where::Line, "cDefine22", QString(10000, QLatin1Char('z')),
         "第1行表体自定义项1不能超过120个字节(一个汉字占两个字节)！"},
        {"user item over its bytes", Where::Head, "cDefine1", QString(21, QLatin1Char('q')),
         "表头自定义项1不能超过20个字节(一个汉字占两个字节)！"},
        {"NUL in the summary", Where::Head, "cDigest", nul, "摘要中不能含有空字符！"},
        {"NUL in a line's summary", Where::Line, "cDigest", nul, "第1行摘要中不能含有空字符！"},
        {"NUL in a code", Where::Head, "cItemCode", QStringLiteral("A") + QChar(0), "项目编码中不能含有空字符！"},
        {"nan in a real field", Where::Head, "cDefine7", "nan", "表头自定义项7[nan]不正确！"},
        {"infinity in a real field", Where::Head, "cDefine16", "inf", "表头自定义项16[inf]不正确！"},
        {"negative infinity as quantity", Where::Head, "iAmount_s", "-inf", "数量[-inf]不正确！"},
        {"number beyond doubles as rate", Where::Head, "iExchRate", "1e999", "汇率[1e999]不正确！"},
        {"nan as a line's rate", Where::Line, "iExchRate", "NaN", "第1行汇率[NaN]不正确！"},
        {"largest amount", Where::Head, "iAmount_f", "999999999999.99", {}},
        // A local document's amount is its local amount too, checked first.
        {"amount one cent over", Where::Head, "iAmount_f", "1000000000000.00", "本币金额" + overRange},
        {"amount that breaks ledger sums", Where::Head, "iAmount_f", "900000000000000.00", "本币金额" + overRange},
        {"foreign amount over", Where::Head, "iAmount_f", "-1000000000000.00", "金额" + overRange, "美元"},
        {"local amount over", Where::Head, "iAmount", "-1000000000000.00", "本币金额" + overRange},
        {"date the calendar does not know", Where::Head, "dVouchDate", "9999-12-31", "单据日期[9999-12-31]不正确！"},
        {"date two years ahead", Where::Head, "dVouchDate", "2026-01-01", "单据日期[2026-01-01]不正确！"},
        {"date of next year", Where::Head, "dVouchDate", "2025-12-31", {}},
        {"due date before every calendar", Where::Head, "caccountpdate", "0001-01-01", "到期日[0001-01-01]不正确！"},
        {"user date of five digits", Where::Head, "cDefine4", "10000-01-01", "表头自定义项4[10000-01-01]不正确！"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        QString link;
        EXPECT_EQ(saveWith(c, link), c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        ASSERT_FALSE(link.isEmpty());
        EXPECT_EQ(stored(c, link), c.value);
    }
}

// A foreign amount within range whose local amount is not: the card's
// field change refuses it by the local amount's caption, and so does the
// save of a head that carries both.
TEST_F(DocumentValuesTest, AnAmountBeyondRangeAfterConversionIsRefusedByTheLocalAmount)
{
    auto bo = service("AR");
    DocSpec spec;
    spec.currency = QStringLiteral("美元");
    Card card = fill(*bo, spec);
    QString err;
    const QString before = card.value("iAmount");
    EXPECT_FALSE(bo->fieldChange(headCell("iAmount_f", "999999999999.99"), card.head, card.body, err));
    EXPECT_EQ(err, "本币金额超出金额范围，绝对值不能超过999,999,999,999.99！");
    EXPECT_EQ(card.value("iAmount"), before);
    EXPECT_FALSE(bo->fieldChange(headCell("iExchRate", "1e300"), card.head, card.body, err));
    EXPECT_EQ(err, "本币金额超出金额范围，绝对值不能超过999,999,999,999.99！");
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Vouch").toInt(), 0);
}

}  // namespace
