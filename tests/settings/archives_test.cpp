// The archive store: codes, coding schemes, grade and leaf flags,
// references and the refusal to delete a code in use.
#include "platform/db/Db.h"
#include "settings/Archives.h"
#include "support/SessionFixture.h"

namespace arap::test {
namespace {

// Tests the archive store on the fixture's database, both by the texts it returns and by the rows
// it leaves. Stores are built from catalogue entries; add, change, remove and saveRates answer
// with a refusal text, or an empty string when the change was made. Several tests start from the
// small class tree of addCustomerClasses, and levelOf reads grades and leaf flags straight from
// the table, past the store. Coding schemes live in AccInformation, so a test changes the rules by
// updating that table. Many steps reuse codes from refused calls, which works because a refusal
// stores nothing.
class ArchiveStoreTest : public SessionFixture {
protected:
    // Builds a new store at each call. The catalogue lookup is dereferenced unchecked, so the key
    // has to be a known one.
    ArchiveStore store(const char* key) { return ArchiveStore(db(), *FindArchive(QLatin1String(key))); }

    // The grade and leaf flag stored for a code.
    std::pair<int, bool> levelOf(const char* key, const QString& code)
    {
        // The grade and leaf columns come from the catalogue entry, so this suits archives that
        // have them.
        const ArchiveDef& s = *FindArchive(QLatin1String(key));
        const RecordSet rs = db().query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                            .arg(s.gradeColumn, s.endColumn, s.table, s.codeColumn),
                                        {code});
        // Row 0 is read without looking whether there is one: the code must already be stored.
        return {rs.at(0, 0).toInt(), rs.at(0, 1).toBool()};
    }

    void addCustomerClasses()
    {
        ArchiveStore classes = store("CustomerClass");
        // A parent has to be stored before its child, so 01 comes before 0101. A failing ASSERT
        // here leaves this helper but not the test that called it.
        ASSERT_EQ(classes.add({{"cCCCode", "01"}, {"cCCName", "批发"}}), QString());
        ASSERT_EQ(classes.add({{"cCCCode", "0101"}, {"cCCName", "华东批发"}}), QString());
        ASSERT_EQ(classes.add({{"cCCCode", "02"}, {"cCCName", "零售"}}), QString());
    }
};

TEST(CodingSchemeTest, GradesAndParentsFollowTheLevelLengths)
{
    // Each digit is the length of one level, so "4222" allows codes of 4, 6, 8 and 10 characters.
    const CodingScheme s = CodingScheme::fromDigits(QStringLiteral("4222"));
    EXPECT_EQ(s.text(), QStringLiteral("4-2-2-2"));
    struct Case {
        const char* code;
        int grade;
        const char* parent;
    };
    // "112201" has 4 + 2 characters: grade 2, with its first four as parent. "11220" ends inside a
    // level and the last code is longer than 10, so both get grade 0. Their parent is empty, just
    // as for a first-level code, so it takes gradeOf to tell the two apart.
    const Case cases[] = {{"1122", 1, ""}, {"112201", 2, "1122"}, {"11220102", 3, "112201"},
                          {"1122010203", 4, "11220102"}, {"11", 0, ""}, {"11220", 0, ""}, {"112201020304", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(s.gradeOf(QLatin1String(c.code)), c.grade);
        EXPECT_EQ(s.parentOf(QLatin1String(c.code)), QLatin1String(c.parent));
    }
    // A scheme that is not one digit 1-9 per level is none: any code is a
    // first-level code.
    for (const char* bad : {"", "40", "4a2", "4-2"}) {
        SCOPED_TRACE(bad);
        const CodingScheme none = CodingScheme::fromDigits(QLatin1String(bad));
        // "40" has a level of no length, "4a2" a letter, and "4-2" is the form that text() writes,
        // which is not read back as digits.
        EXPECT_TRUE(none.isEmpty());
        EXPECT_EQ(none.gradeOf(QStringLiteral("ABC")), 1);
        EXPECT_EQ(none.parentOf(QStringLiteral("ABC")), QString());
    }
}

TEST_F(ArchiveStoreTest, EveryArchiveOfTheSettingsCommandsIsCatalogued)
{
    // The catalogue is asked for these component names here, while the other tests use short keys
    // such as "Customer".
    for (const char* component :
         {"DistrictClass.IDistrictClass", "InvenClass.IInvenClass", "CustomerClass.ICustomerClass",
          "VendorCls.IVenClass", "WbSet.clsWbSet", "Depart.IDepart", "Inventory.IIventory", "SettleStyle.ISettleStyle",
          "PayCondition.IPayCon", "Person.IPerson", "Customer.clsCustomer", "Vendor.IVendor", "UserDef.IUserDef",
          "KmSet.clsKMSet"}) {
        SCOPED_TRACE(component);
        const ArchiveDef* s = FindArchive(QLatin1String(component));
        // Fatal on purpose, since the lines below dereference the entry.
        ASSERT_TRUE(s);
        // Every column the catalogue names exists: the empty list reads them all.
        EXPECT_NO_THROW(ArchiveStore(db(), *s).list(s->groups.value(0)));
        for (const ArchiveUsage& u : s->usages) {
            // A usage may name a table that this database does not have, and its query could not
            // run here.
            if (!db().tableExists(u.table)) continue;
            // The code "x" need not exist: the point is that the SQL fits the tables and takes one
            // parameter.
            EXPECT_NO_THROW(db().scalar(u.sql, {QStringLiteral("x")})) << u.sql.toStdString();
        }
    }
}

TEST_F(ArchiveStoreTest, ClassCodesFollowTheSchemeAndKeepGradesAndLeavesInStep)
{
    addCustomerClasses();
    // Adding 0101 took the leaf flag from 01. The code 02 has no child and is still a leaf.
    EXPECT_EQ(levelOf("CustomerClass", QStringLiteral("01")), std::make_pair(1, false));
    EXPECT_EQ(levelOf("CustomerClass", QStringLiteral("0101")), std::make_pair(2, true));
    EXPECT_EQ(levelOf("CustomerClass", QStringLiteral("02")), std::make_pair(1, true));

    ArchiveStore classes = store("CustomerClass");
    struct Case {
        const char* name;
        ArchiveValues values;
        const char* refusal;
    };
    // The blank code and "0 " show that codes are trimmed before they are checked and named in the
    // text. The code of 21 characters breaks the scheme 2-2 as well, but the text speaks of its
    // length, so that check comes first.
    const Case cases[] = {
        {"length outside the scheme", {{"cCCCode", "013"}, {"cCCName", "x"}}, "分类编码[013]不符合编码规则[2-2]！"},
        {"no parent", {{"cCCCode", "0301"}, {"cCCName", "x"}}, "上级编码[03]不存在，请先增加上级！"},
        {"duplicate", {{"cCCCode", "0101"}, {"cCCName", "x"}}, "分类编码[0101]已存在！"},
        {"no code", {{"cCCCode", " "}, {"cCCName", "x"}}, "分类编码不能为空！"},
        {"no name", {{"cCCCode", "03"}, {"cCCName", ""}}, "分类名称不能为空！"},
        {"blank inside", {{"cCCCode", "0 "}, {"cCCName", "x"}}, "分类编码[0]不符合编码规则[2-2]！"},
        {"too long", {{"cCCCode", QString(21, QLatin1Char('1'))}, {"cCCName", "x"}}, "分类编码长度不能超过20位！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classes.add(c.values), QString::fromUtf8(c.refusal));
    }

    // Deleting the last child makes the parent a leaf again; a parent with
    // children cannot go.
    EXPECT_EQ(classes.remove(QStringLiteral("01")), QStringLiteral("分类编码[01]有下级，不能删除！"));
    EXPECT_EQ(classes.remove(QStringLiteral("0101")), QString());
    EXPECT_EQ(levelOf("CustomerClass", QStringLiteral("01")), std::make_pair(1, true));
    EXPECT_EQ(classes.remove(QStringLiteral("01")), QString());
    EXPECT_FALSE(classes.find(QStringLiteral("01")).has_value());
}

TEST_F(ArchiveStoreTest, ASchemeChangedInTheAccountSetIsFollowed)
{
    // "13" stands for levels of 1 and 3 characters, so valid department codes are 1 or 4 long, as
    // "1" and "1001" below.
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = '13' WHERE cSysID = 'AA' AND cName = 'cDepLevel'"));
    ArchiveStore depts = store("Department");
    EXPECT_EQ(depts.scheme().text(), QStringLiteral("1-3"));
    EXPECT_EQ(depts.add({{"cDepCode", "1"}, {"cDepName", "总经办"}}), QString());
    EXPECT_EQ(depts.add({{"cDepCode", "1001"}, {"cDepName", "行政"}}), QString());
    // Two characters end inside the second level, so the code is refused although "1" exists.
    EXPECT_EQ(depts.add({{"cDepCode", "10"}, {"cDepName", "x"}}), QStringLiteral("部门编码[10]不符合编码规则[1-3]！"));
    EXPECT_EQ(levelOf("Department", QStringLiteral("1001")), std::make_pair(2, true));
    // Without a scheme every code is a first-level leaf.
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = '' WHERE cSysID = 'AA' AND cName = 'cDepLevel'"));
    // This store was built while the scheme was 1-3, which would refuse a code of 3 characters.
    // Taking "ABC" shows that it follows the setting as it is now.
    EXPECT_EQ(depts.add({{"cDepCode", "ABC"}, {"cDepName", "x"}}), QString());
    EXPECT_EQ(depts.add({{"cDepCode", "AB"}, {"cDepName", "y"}}), QString());
    // "AB" is the beginning of "ABC", but without a scheme that makes no parent: it stays a
    // first-level leaf and can be removed.
    EXPECT_EQ(levelOf("Department", QStringLiteral("AB")), std::make_pair(1, true));
    EXPECT_EQ(depts.remove(QStringLiteral("AB")), QString());
}

TEST_F(ArchiveStoreTest, ReferencesMustNameAnExistingLeafCode)
{
    addCustomerClasses();
    ArchiveStore customers = store("Customer");
    const auto customer = [](const char* code, const char* cls) {
        return ArchiveValues{{"cCusCode", code}, {"cCusName", "上海华东机电有限公司"}, {"cCusAbbName", "华东机电"},
                             {"cCCCode", cls}};
    };
    // 01 has the child 0101, so a customer may not be filed under it. The same customer code is
    // tried three times, as the first two attempts store nothing.
    EXPECT_EQ(customers.add(customer("C001", "01")), QStringLiteral("所属分类[01]不是末级！"));
    EXPECT_EQ(customers.add(customer("C001", "09")), QStringLiteral("所属分类[09]不存在！"));
    EXPECT_EQ(customers.add(customer("C001", "0101")), QString());
    // Only leaf classes are offered.
    QStringList offered;
    // Each choice is a pair of code and name; the codes are enough to see that 01 is not among
    // them.
    for (const auto& [code, name] : customers.referenceChoices(QStringLiteral("cCCCode"))) offered << code;
    EXPECT_EQ(offered, (QStringList{QStringLiteral("0101"), QStringLiteral("02")}));
    // A class that customers name cannot have classes below it or go away.
    EXPECT_EQ(store("CustomerClass").add({{"cCCCode", "010101"}, {"cCCName", "x"}}),
              QStringLiteral("分类编码[010101]不符合编码规则[2-2]！"));
    // Under 2-2 a code of six characters is refused by the scheme before its parent is looked at.
    // A third level lets the next add get as far as the check for customers that use 0101.
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = '222' WHERE cSysID = 'AA' AND cName = 'cCustClass'"));
    EXPECT_EQ(store("CustomerClass").add({{"cCCCode", "010101"}, {"cCCName", "x"}}),
              QStringLiteral("上级编码[0101]已被客户档案使用，不能增加下级！"));
    EXPECT_EQ(store("CustomerClass").remove(QStringLiteral("0101")),
              QStringLiteral("分类编码[0101]已被客户档案使用，不能删除！"));
    // Each customer gets its own serial number.
    EXPECT_EQ(customers.add(customer("C002", "02")), QString());
    // Two customers are stored, so two distinct numbers mean that none is shared.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(DISTINCT iid) FROM Customer")).toInt(), 2);
}

TEST_F(ArchiveStoreTest, FieldsAreCheckedAndStoredInTheirKinds)
{
    ArchiveStore customers = store("Customer");
    // The values are corrected one field at a time, so each refusal can be traced to the single
    // field that is still wrong.
    ArchiveValues v{{"cCusCode", "C001"}, {"cCusName", "甲"}, {"cCusAbbName", "甲"}, {"iCusCreLine", "x"}};
    EXPECT_EQ(customers.add(v), QStringLiteral("信用额度必须是金额！"));
    v["iCusCreLine"] = "12,345.67";
    v["iCusCreDate"] = "3.5";
    EXPECT_EQ(customers.add(v), QStringLiteral("信用期限必须是整数！"));
    v["iCusCreDate"] = "30";
    // The form is right but February has no day 30, so the calendar is checked as well as the
    // pattern.
    v["dCusDevDate"] = "2025-02-30";
    EXPECT_EQ(customers.add(v), QStringLiteral("发展日期不是有效的日期！"));
    v["dCusDevDate"] = "2025-02-28";
    EXPECT_EQ(customers.add(v), QString());
    // Amounts are stored as whole ten-thousandths: 12,345.67 times 10000 is 123456700.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT iCusCreLine FROM Customer WHERE cCusCode = 'C001'")).toLongLong(),
              123456700);
    const ArchiveValues back = *customers.find(QStringLiteral("C001"));
    // Read back with its two decimals but without the grouping comma that was sent.
    EXPECT_EQ(back.value("iCusCreLine"), QStringLiteral("12345.67"));
    EXPECT_EQ(back.value("dCusDevDate"), QStringLiteral("2025-02-28"));
    EXPECT_EQ(back.value("cCCCode"), QString());

    // A change keeps the code and takes the rest; an empty field is Null.
    v["cCusName"] = "甲有限公司";
    // An empty amount is stored as Null and not as 0, which the query below tells apart.
    v["iCusCreLine"] = "";
    EXPECT_EQ(customers.change(v), QString());
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT iCusCreLine FROM Customer WHERE cCusCode = 'C001'")).isNull());
    EXPECT_EQ(customers.find(QStringLiteral("C001"))->value("cCusName"), QStringLiteral("甲有限公司"));
    // The code picks the row to change, so a new code is not taken as renaming C001 but refused as
    // unknown.
    v["cCusCode"] = "C999";
    EXPECT_EQ(customers.change(v), QStringLiteral("客户编码[C999]不存在！"));

    // Accounts keep their balance direction in both columns.
    ArchiveStore accounts = store("code");
    EXPECT_EQ(accounts.add({{"ccode", "1122"}, {"ccode_name", "应收账款"}, {"bproperty", "1"}, {"cother", "AR"},
                            {"cclass", "资产"}}),
              QString());
    // The account was sent with bproperty alone; bd_c is filled from it by the store.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT bd_c FROM code WHERE ccode = '1122'")).toInt(), 1);
    EXPECT_EQ(accounts.add({{"ccode", "2202"}, {"ccode_name", "应付账款"}, {"cother", "GL"}}),
              QStringLiteral("受控系统[GL]不是可选的值！"));
}

TEST_F(ArchiveStoreTest, ACodeThatADocumentOrLedgerRowNamesCannotBeDeleted)
{
    ArchiveStore customers = store("Customer");
    ArchiveStore vendors = store("Vendor");
    // Both archives get the same code, so a row that names "001" can be told apart only by whose
    // documents it belongs to.
    for (ArchiveStore* s : {&customers, &vendors}) {
        const bool cus = s == &customers;
        ASSERT_EQ(s->add({{cus ? "cCusCode" : "cVenCode", "001"},
                          {cus ? "cCusName" : "cVenName", "同码单位"},
                          {cus ? "cCusAbbName" : "cVenAbbName", "同码"}}),
                  QString());
    }
    struct Case {
        const char* name;
        const char* sql;
        const char* refusal;  // for the customer; the vendor "001" stays free
    };
    // A null refusal means that the row does not hold the customer. The two ledger rows differ in
    // cFlag alone: AR blocks customer 001, while AP concerns the vendor.
    const Case cases[] = {
        {"receivable document",
         "INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, cDwCode) VALUES ('ARR0001', 'AR', 'R0', '0001', '001')",
         "客户编码[001]已被应收单使用，不能删除！"},
        {"receipt line",
         "INSERT INTO Ap_CloseBills (iID, cCusVen) VALUES (1, '001')", nullptr},
        {"sales invoice",
         "INSERT INTO SaleBillVouch (cSBVCode, cVouchType, cCusCode) VALUES ('S1', '27', '001')",
         "客户编码[001]已被销售发票使用，不能删除！"},
        {"ledger row", "INSERT INTO Ap_Detail (cFlag, cDwCode) VALUES ('AR', '001')",
         "客户编码[001]已被应收明细账使用，不能删除！"},
        {"payables ledger row only", "INSERT INTO Ap_Detail (cFlag, cDwCode) VALUES ('AP', '001')", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QLatin1String(c.sql));
        if (c.refusal) {
            EXPECT_EQ(customers.remove(QStringLiteral("001")), QString::fromUtf8(c.refusal));
        } else {
            // usedBy is asked instead of remove, because a removal that succeeded would take away
            // the customer the later cases need.
            EXPECT_EQ(customers.usedBy(QStringLiteral("001")), QString());
        }
        // Clears the four tables so that the next case is judged by its own row.
        for (const char* t : {"Ap_Vouch", "Ap_CloseBills", "SaleBillVouch", "Ap_Detail"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    // The vendor of the same code was named by the payables row only.
    db().exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, cDwCode) VALUES ('AP', '001')"));
    EXPECT_EQ(vendors.remove(QStringLiteral("001")), QStringLiteral("供应商编码[001]已被应付明细账使用，不能删除！"));
    // The payables row is still there, and the customer can be deleted all the same.
    EXPECT_EQ(customers.remove(QStringLiteral("001")), QString());
}

TEST_F(ArchiveStoreTest, CurrenciesKeepTheirRatesAndLoseThemWithTheCurrency)
{
    ArchiveStore currencies = store("foreigncurrency");
    ASSERT_EQ(currencies.add({{"cexch_name", "美元"}, {"cexch_code", "USD"}, {"bcal", "1"}, {"idec", "4"}}), QString());
    QList<ExchRate> rates;
    // Twelve rates of kind 2 for periods 1 to 12, from 7.11 to 7.22. With one of kind 3 and one of
    // kind 1 the list has 14.
    for (int p = 1; p <= 12; ++p) rates.append({2, QString::number(p), 7.1 + p / 100.0});
    rates.append({3, QStringLiteral("12"), 7.25});
    rates.append({1, QStringLiteral("2025-03-05"), 7.13});
    ASSERT_EQ(currencies.saveRates(QStringLiteral("美元"), {1, 2, 3}, rates), QString());
    // Comes back by kind, and within kind 2 by period as a number: period 12 is at index 12.
    // Sorted as text, "10" would follow "1" and index 12 would hold "9".
    const QList<ExchRate> back = currencies.rates(QStringLiteral("美元"));
    ASSERT_EQ(back.size(), 14);
    EXPECT_EQ(back.at(0).type, 1);
    EXPECT_EQ(back.at(1).date, QStringLiteral("1"));
    EXPECT_EQ(back.at(12).date, QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(back.at(13).rate, 7.25);

    // Refused lists change nothing.
    EXPECT_EQ(currencies.saveRates(QStringLiteral("美元"), {2}, {{2, QStringLiteral("13"), 7.0}}),
              QStringLiteral("会计期间[13]无效！"));
    // A rate of kind 1 is dated by day, so month 13 makes no date. Kind 2 carries an accounting
    // period instead, and the call above was refused for period 13.
    EXPECT_EQ(currencies.saveRates(QStringLiteral("美元"), {1}, {{1, QStringLiteral("2025-13-01"), 7.0}}),
              QStringLiteral("日期[2025-13-01]不是有效的日期！"));
    EXPECT_EQ(currencies.rates(QStringLiteral("美元")).size(), 14);
    // Replacing one kind leaves the others.
    ASSERT_EQ(currencies.saveRates(QStringLiteral("美元"), {1}, {}), QString());
    // An empty list for kind 1 deletes its one rate, 14 - 1 = 13, and the kinds not listed are
    // left alone.
    EXPECT_EQ(currencies.rates(QStringLiteral("美元")).size(), 13);

    // An account in the currency keeps it; without one it goes with its rates.
    db().insertRow(QStringLiteral("code"), {{QStringLiteral("ccode"), QStringLiteral("112202")},
                                            {QStringLiteral("cexch_name"), QStringLiteral("美元")}});
    EXPECT_EQ(currencies.remove(QStringLiteral("美元")), QStringLiteral("币名[美元]已被会计科目使用，不能删除！"));
    // With the account gone nothing names the currency any more, and the removal below goes
    // through.
    db().exec(QStringLiteral("DELETE FROM code"));
    EXPECT_EQ(currencies.remove(QStringLiteral("美元")), QString());
    // Counted in the table itself, since the rates must go along with the currency.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM exch WHERE cexch_name = '美元'")).toInt(), 0);
}

TEST_F(ArchiveStoreTest, UserDefinedItemsAreKeptPerClass)
{
    ArchiveStore items = store("userdef");
    // A row is known by class and item together, so cDefine1 may stand under both classes but not
    // twice under one.
    EXPECT_EQ(items.add({{"cClass", "单据头"}, {"cItem", "cDefine1"}, {"CitemName", "合同号"}}), QString());
    EXPECT_EQ(items.add({{"cClass", "单据体"}, {"cItem", "cDefine1"}, {"CitemName", "批次"}}), QString());
    EXPECT_EQ(items.add({{"cClass", "单据头"}, {"cItem", "cDefine1"}, {"CitemName", "x"}}),
              QStringLiteral("项目[cDefine1]已存在！"));
    EXPECT_EQ(items.add({{"cClass", ""}, {"cItem", "cDefine2"}, {"CitemName", "x"}}), QStringLiteral("类别不能为空！"));
    EXPECT_EQ(items.list(QStringLiteral("单据体")).size(), 1);
    // The class is passed along with the item, because the item code alone fits two rows here.
    EXPECT_EQ(items.remove(QStringLiteral("cDefine1"), QStringLiteral("单据体")), QString());
    // The item of the same code under the other class is still there with its own name.
    EXPECT_EQ(items.find(QStringLiteral("cDefine1"), QStringLiteral("单据头"))->value("CitemName"),
              QStringLiteral("合同号"));
}

}  // namespace
}  // namespace arap::test
