// Values an attacker or a careless import would send to the archive
// editor: each is stored and read back exactly, or refused with a text
// naming the field, and a refusal leaves the archive as it was.
#include "platform/db/Db.h"
#include "settings/Archives.h"
#include "support/SessionFixture.h"

#include <limits>

namespace arap::test {
namespace {

// Sends awkward values through the archive store's add and change and compares what comes back
// with what was sent. A case names the archive, the values, the column to compare and the refusal
// expected, empty when the value is to be stored. For a refusal, rowsOf is taken before and after
// to show that the table did not move; an accepted value is read back, changed with the same
// values and read again. Accepted rows stay in the table from case to case, and the deletion check
// at the end of the first test builds on them.
class ArchiveValuesTest : public SessionFixture {
protected:
    // Every row of the table, as text, in code order.
    QString rowsOf(const ArchiveDef& def)
    {
        // Table and column names cannot be bound as SQL parameters, so they are put into the text
        // from the catalogue entry. SELECT * also brings in columns the catalogue does not name.
        const RecordSet rs = db().query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(def.table, def.codeColumn));
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c) cells << rs.at(r, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n'));
    }
};

// Counted at two bytes a character: 50 of them fill the 100 bytes of a customer name, one more "x"
// makes 101, and 11 make 22 against the 20 bytes of a code.
QString chinese(int n) { return QString(n, QChar(0x6C49)); }  // 汉

struct Case {
    const char* name;
    const char* archive;
    ArchiveValues values;
    QString column;   // the field whose stored text is compared
    QString refusal;  // empty: stored exactly as sent
};

TEST_F(ArchiveValuesTest, HostileValuesAreStoredExactlyOrRefusedByName)
{
    // The NUL sits between two characters: a text cut off there would still read 甲, which looks
    // like a proper name, so the case asks for a refusal.
    const QString nul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    // Fills the code and both names, so that nothing but the value under test can cause a refusal.
    // That value is written last and may replace one of the defaults.
    const auto customer = [](const QString& code, const QString& column, const QString& value) {
        ArchiveValues v{{"cCusCode", code}, {"cCusName", "客户"}, {"cCusAbbName", "客"}};
        v[column] = value;
        return v;
    };
    const auto currency = [](const QString& code, const QString& column, const QString& value) {
        ArchiveValues v{{"cexch_name", code}, {"cexch_code", "X"}};
        v[column] = value;
        return v;
    };
    // The amount cases stand on both sides of the limit: 999,999,999,999.99 is stored and one cent
    // more is refused. "1e999" has the form of a number but is too large for a double. "美元$"
    // counts 2 + 2 + 1 = 5 bytes against the 4 allowed for a currency code.
    const Case cases[] = {
        {"apostrophes", "Customer", customer("A1", "cCusName", "O'Neil's ''Trading'' Co"), "cCusName", {}},
        {"angle brackets", "Customer", customer("A2", "cCusName", "<b>x</b> & <script>"), "cCusName", {}},
        {"end of a character data section", "Customer", customer("A3", "cCusAddress", "a]]>b<![CDATA[c"), "cCusAddress", {}},
        {"percent and underscore", "Customer", customer("A_%", "cCusName", "100%_off"), "cCusName", {}},
        {"emoji", "Customer", customer("A5", "cCusName", QStringLiteral("客户😀🇨🇳")), "cCusName", {}},
        {"name of exactly its bytes", "Customer", customer("A6", "cCusName", chinese(50)), "cCusName", {}},
        {"name one byte over", "Customer", customer("A7", "cCusName", chinese(50) + "x"), "cCusName",
         QStringLiteral("客户名称不能超过100个字节(一个汉字占两个字节)！")},
        {"ten thousand characters", "Customer", customer("A8", "cCusAddress", QString(10000, QLatin1Char('x'))),
         "cCusAddress", QStringLiteral("地址不能超过200个字节(一个汉字占两个字节)！")},
        {"code over its bytes", "Customer", customer(chinese(11), "cCusName", "x"), "cCusName",
         QStringLiteral("客户编码不能超过20个字节(一个汉字占两个字节)！")},
        {"NUL in a name", "Customer", customer("A9", "cCusName", nul), "cCusName",
         QStringLiteral("客户名称中不能含有空字符！")},
        {"NUL in a code", "Customer", customer(QStringLiteral("B") + QChar(0), "cCusName", "x"), "cCusName",
         QStringLiteral("客户编码中不能含有空字符！")},
        {"NUL in a reference", "Customer", customer("B1", "cCCCode", nul), "cCCCode",
         QStringLiteral("所属分类中不能含有空字符！")},
        {"largest amount", "Customer", customer("B2", "iCusCreLine", "999,999,999,999.99"), "iCusCreLine", {}},
        {"largest negative amount", "Customer", customer("B3", "iCusCreLine", "-999999999999.99"), "iCusCreLine", {}},
        {"amount one cent over", "Customer", customer("B4", "iCusCreLine", "1,000,000,000,000.00"), "iCusCreLine",
         QStringLiteral("信用额度超出金额范围，绝对值不能超过999,999,999,999.99！")},
        {"amount that breaks ledger sums", "Customer", customer("B5", "iCusCreLine", "900000000000000.00"),
         "iCusCreLine", QStringLiteral("信用额度超出金额范围，绝对值不能超过999,999,999,999.99！")},
        {"nan", "foreigncurrency", currency("N1", "nerror", "nan"), "nerror", QStringLiteral("最大误差必须是数字！")},
        {"infinity", "foreigncurrency", currency("N2", "nerror", "inf"), "nerror", QStringLiteral("最大误差必须是数字！")},
        {"negative infinity", "foreigncurrency", currency("N3", "nerror", "-Infinity"), "nerror",
         QStringLiteral("最大误差必须是数字！")},
        {"number beyond doubles", "foreigncurrency", currency("N4", "nerror", "1e999"), "nerror",
         QStringLiteral("最大误差必须是数字！")},
        {"small number", "foreigncurrency", currency("N5", "nerror", "0.0001"), "nerror", {}},
        {"currency code over its bytes", "foreigncurrency", currency("N6", "cexch_code", "美元$"), "cexch_code",
         QStringLiteral("币符不能超过4个字节(一个汉字占两个字节)！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ArchiveDef& def = *FindArchive(QLatin1String(c.archive));
        ArchiveStore store(db(), def);
        // Taken anew for each case, because rows accepted earlier are still in the table.
        const QString before = rowsOf(def);
        // add returns an empty string on success and the refusal text otherwise, so one comparison
        // serves both kinds of case.
        EXPECT_EQ(store.add(c.values), c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(rowsOf(def), before);
            continue;
        }
        const auto back = store.find(c.values.value(def.codeColumn));
        ASSERT_TRUE(back.has_value());
        // An amount sent as "999,999,999,999.99" has to come back as "999999999999.99". A plain
        // number is compared by value, because its stored text may be written differently.
        const QString sent = c.values.value(c.column);
        // Amounts come back in their own form; the rest as sent.
        if (def.field(c.column) && def.field(c.column)->kind == FieldKind::Money)
            EXPECT_EQ(back->value(c.column), QString(sent).remove(QLatin1Char(',')));
        else if (def.field(c.column) && def.field(c.column)->kind == FieldKind::Number)
            EXPECT_EQ(back->value(c.column).toDouble(), sent.toDouble());
        else
            EXPECT_EQ(back->value(c.column), sent);
        // A change with the same hostile value is refused or kept the same way.
        EXPECT_EQ(store.change(c.values), QString());
        // Compared with the text read after the add, so a second write that altered the value
        // again, for instance by doubling an apostrophe, would show.
        EXPECT_EQ(store.find(c.values.value(def.codeColumn))->value(c.column), back->value(c.column));
    }

    // Pattern characters in a code are plain characters: deleting "A_%"
    // leaves codes it would match as a pattern.
    ArchiveStore customers(db(), *FindArchive(QStringLiteral("Customer")));
    // Read as a LIKE pattern, "A_%" means A, one character, then anything. That fits both "AB%"
    // and "A1", so the two of them must outlive the removal.
    ASSERT_EQ(customers.add(customer("AB%", "cCusName", "x")), QString());
    EXPECT_EQ(customers.remove(QStringLiteral("A_%")), QString());
    EXPECT_TRUE(customers.find(QStringLiteral("AB%")).has_value());
    EXPECT_TRUE(customers.find(QStringLiteral("A1")).has_value());
}

TEST_F(ArchiveValuesTest, RatesThatAreNoNumbersAreRefusedAndChangeNothing)
{
    ArchiveStore currencies(db(), *FindArchive(QStringLiteral("foreigncurrency")));
    ASSERT_EQ(currencies.add({{"cexch_name", "美元"}, {"cexch_code", "USD"}}), QString());
    // A good rate of 7.1 for period 1 is stored first, so that the refusals below have something
    // to lose.
    ASSERT_EQ(currencies.saveRates(QStringLiteral("美元"), {2}, {{2, QStringLiteral("1"), 7.1}}), QString());
    // NaN compares false with every number, so a check such as "rate <= 0" would let it through;
    // infinity passes that check as well.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(currencies.saveRates(QStringLiteral("美元"), {2}, {{2, QStringLiteral("2"), bad}}),
                  QStringLiteral("汇率必须是数字！"));
        // A save replaces the rates of the kinds it lists. Had the old rate been removed before
        // the refusal, this list would be empty.
        const QList<ExchRate> kept = currencies.rates(QStringLiteral("美元"));
        ASSERT_EQ(kept.size(), 1);
        EXPECT_DOUBLE_EQ(kept.first().rate, 7.1);
    }
}

}  // namespace
}  // namespace arap::test
