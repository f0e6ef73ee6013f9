/*
 * Fills an empty account database with the records of a demonstration company: classes, partners,
 * accounts, rates, contracts and orders. The rows stand in constant tables, and DemoBuilder writes
 * them so that a record follows the ones it names by code. Grades and end flags are worked out
 * from the codes; phones, tax numbers, bank accounts and dates from a row's position, so the same
 * year gives the same values again. A second entry adds default accounts, settlement accounts and
 * aging intervals, which rely on codes written by the first. Each entry works in one transaction.
 */
#include "platform/suite/DemoCompany.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/ItemClass.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <span>
#include <utility>

namespace arap {

namespace {

constexpr int kDemoError = 50033;

// A null pointer gives a null string. Where a column must hold a database NULL, the callers choose
// kNull themselves instead of passing this result.
QString u(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// A class-like row: code, name; grade and end flag follow from the codes.
struct Coded {
    const char* code;
    const char* name;
};

// A code begins with the code of its parent, so the list needs no parent column. "01" has "0101"
// to "0103" below it and is no end node, while "02" and "03" are end nodes of grade 1.
constexpr Coded kCustomerClasses[] = {
    {"01", "批发客户"}, {"0101", "华东经销商"}, {"0102", "华北经销商"}, {"0103", "华南经销商"},
    {"02", "直销客户"}, {"03", "海外客户"},
};

// The partners name these codes in their cls field. The vendors V027 to V030, whose districts lie
// abroad, are the ones in class "04".
constexpr Coded kVendorClasses[] = {
    {"01", "原材料供应商"}, {"0101", "金属材料供应商"}, {"0102", "电子元件供应商"}, {"0103", "包装材料供应商"},
    {"02", "设备供应商"},   {"03", "服务供应商"},     {"04", "境外供应商"},
};

struct District {
    const char* code;
    const char* name;
    // partners() takes a null region as the sign of a partner abroad. A row with a region also
    // needs the post code and the telephone code, because all three are then used.
    const char* region;    // administrative code for tax numbers; null abroad
    const char* postCode;
    const char* areaCode;  // telephone
};

// The group rows such as "01" have no region either, so a partner must point to a district below
// them. A partner placed directly in "01" would be handled as one abroad, with no post code and no
// tax number.
constexpr District kDistricts[] = {
    {"01", "华东", nullptr, nullptr, nullptr},
    {"0101", "上海", "310115", "200120", "021"},
    {"0102", "江苏", "320500", "215000", "0512"},
    {"0103", "浙江", "330100", "310000", "0571"},
    {"0104", "安徽", "340100", "230000", "0551"},
    {"02", "华北", nullptr, nullptr, nullptr},
    {"0201", "北京", "110108", "100080", "010"},
    {"0202", "天津", "120116", "300450", "022"},
    {"0203", "河北", "130100", "050000", "0311"},
    {"03", "华南", nullptr, nullptr, nullptr},
    {"0301", "广东", "440300", "518000", "0755"},
    {"0302", "福建", "350200", "361000", "0592"},
    {"04", "西南", nullptr, nullptr, nullptr},
    {"0401", "四川", "510100", "610000", "028"},
    {"0402", "重庆", "500000", "400000", "023"},
    {"05", "海外", nullptr, nullptr, nullptr},
    {"0501", "北美", nullptr, nullptr, nullptr},
    {"0502", "欧洲", nullptr, nullptr, nullptr},
    {"0503", "东南亚", nullptr, nullptr, nullptr},
    {"0504", "东亚", nullptr, nullptr, nullptr},
};

struct Department {
    const char* code;
    const char* name;
    // The manager is kept by name, not by person code, so a change of name in kPersons has to be
    // repeated here.
    const char* manager;
    const char* kind;
};

// The codes "0301", "0302", "0303" and "04" also stand as literals in salesOwner(), partners() and
// orders(). Renumbering a department means changing those places and the department column of
// kPersons.
constexpr Department kDepartments[] = {
    {"01", "总经理办公室", "王建国", "管理"}, {"02", "财务部", "李秀英", "管理"},
    {"03", "销售部", "刘洋", "销售"},         {"0301", "销售一部", "刘洋", "销售"},
    {"0302", "销售二部", "杨帆", "销售"},     {"0303", "国际业务部", "黄志强", "销售"},
    {"04", "采购部", "吴强", "采购"},         {"05", "仓储部", "郑红", "仓储"},
    {"06", "生产部", "马超", "生产"},         {"0601", "一车间", "马超", "生产"},
    {"0602", "二车间", "徐峰", "生产"},       {"07", "研发中心", "胡斌", "研发"},
};

struct Person {
    const char* code;
    const char* name;
    const char* department;
    const char* kind;
};

// Persons "004" to "009" are assigned to customers in pairs by salesOwner(), "010" and "011" to
// vendors by partners(). Each pair must stay in the department it is assigned with: "004" and
// "005" belong to "0301", "006" and "007" to "0302", "008" and "009" to "0303".
constexpr Person kPersons[] = {
    {"001", "王建国", "01", "总经理"},  {"002", "李秀英", "02", "会计"},   {"003", "张伟", "02", "出纳"},
    {"004", "刘洋", "0301", "业务员"},  {"005", "陈静", "0301", "业务员"}, {"006", "杨帆", "0302", "业务员"},
    {"007", "赵磊", "0302", "业务员"},  {"008", "黄志强", "0303", "业务员"}, {"009", "周丽", "0303", "业务员"},
    {"010", "吴强", "04", "采购员"},    {"011", "孙涛", "04", "采购员"},   {"012", "郑红", "05", "仓管员"},
    {"013", "马超", "0601", "车间主任"}, {"014", "徐峰", "0602", "车间主任"}, {"015", "胡斌", "07", "工程师"},
};

// A partner: code, full and short name, class, district, street address,
// payment condition, credit line in ten thousands, credit days.
struct Partner {
    const char* code;
    const char* name;
    const char* abbr;
    const char* cls;
    const char* district;
    const char* address;
    // A code of kPayConditions. The credit days below are a value of their own and need not agree
    // with it: C028 has 90 days on condition "04", whose term is 60.
    const char* payCond;
    int creditWan;
    int creditDays;
};

// The position in the list matters, since salesman, phone, bank, account digits and development
// date are derived from it. A row inserted in the middle changes these values for the rows after
// it, so new customers are best added at the end. contracts() and orders() name some customers by
// code, among them C001, C003 and C012.
constexpr Partner kCustomers[] = {
    {"C001", "上海东方机电设备有限公司", "东方机电", "0101", "0101", "上海市浦东新区张江路1288号", "01", 200, 30},
    {"C002", "上海浦江自动化工程有限公司", "浦江自动化", "0101", "0101", "上海市闵行区虹梅南路4999号", "01", 150, 30},
    {"C003", "苏州新区精密机械有限公司", "苏州精机", "0101", "0102", "苏州市高新区长江路368号", "02", 120, 60},
    {"C004", "南京华宁电气设备有限公司", "华宁电气", "0101", "0102", "南京市江宁区胜太路77号", "01", 100, 30},
    {"C005", "无锡太湖工业控制有限公司", "太湖工控", "0101", "0102", "无锡市新吴区长江北路58号", "03", 80, 30},
    {"C006", "杭州钱塘机电贸易有限公司", "钱塘机电", "0101", "0103", "杭州市钱塘区下沙路688号", "02", 120, 60},
    {"C007", "宁波港城五金机电有限公司", "港城五金", "0101", "0103", "宁波市北仑区新碶街道明州路9号", "03", 60, 30},
    {"C008", "合肥徽商电器有限公司", "徽商电器", "0101", "0104", "合肥市蜀山区长江西路189号", "04", 50, 60},
    {"C009", "北京中关村科技发展有限公司", "中关村科技", "0102", "0201", "北京市海淀区中关村大街27号", "01", 180, 30},
    {"C010", "北京燕山机械设备有限公司", "燕山机械", "0102", "0201", "北京市房山区燕房路15号", "02", 100, 60},
    {"C011", "天津滨海重工有限公司", "滨海重工", "0102", "0202", "天津市滨海新区黄海路276号", "02", 150, 60},
    {"C012", "石家庄华北电机销售有限公司", "华北电机", "0102", "0203", "石家庄市长安区中山东路508号", "03", 60, 30},
    {"C013", "广州珠江电气有限公司", "珠江电气", "0103", "0301", "广州市黄埔区科学大道182号", "01", 150, 30},
    {"C014", "深圳鹏城智能装备有限公司", "鹏城智能", "0103", "0301", "深圳市南山区科技园高新南一道8号", "01", 200, 30},
    {"C015", "东莞南方五金制品有限公司", "南方五金", "0103", "0301", "东莞市长安镇振安中路22号", "03", 50, 30},
    {"C016", "厦门海峡机电有限公司", "海峡机电", "0103", "0302", "厦门市湖里区枋湖北二路1501号", "02", 80, 60},
    {"C017", "福州闽江实业有限公司", "闽江实业", "0103", "0302", "福州市仓山区浦上大道216号", "04", 60, 60},
    {"C018", "成都天府自动化设备有限公司", "天府自动化", "02", "0401", "成都市高新区天府大道中段666号", "02", 100, 60},
    {"C019", "重庆山城机械制造有限公司", "山城机械", "02", "0402", "重庆市九龙坡区科园四路88号", "04", 80, 60},
    {"C020", "上海申达设备安装有限公司", "申达安装", "02", "0101", "上海市宝山区蕴川路1688号", "03", 50, 30},
    {"C021", "江苏恒力纺织机械有限公司", "恒力纺机", "02", "0102", "常州市武进区湖塘镇人民路35号", "02", 90, 60},
    {"C022", "浙江瓯江电器有限公司", "瓯江电器", "02", "0103", "温州市鹿城区车站大道599号", "01", 70, 30},
    {"C023", "安徽皖北农机有限公司", "皖北农机", "02", "0104", "蚌埠市龙子湖区东海大道1288号", "04", 40, 60},
    {"C024", "天津港湾物流设备有限公司", "港湾物流", "02", "0202", "天津市东疆保税港区亚洲路6865号", "03", 60, 30},
    {"C025", "广东粤海水务设备有限公司", "粤海水务", "02", "0301", "佛山市南海区桂城街道南海大道北39号", "02", 100, 60},
    {"C026", "四川蜀道工程机械有限公司", "蜀道工程", "02", "0401", "成都市龙泉驿区车城东六路9号", "04", 80, 60},
    {"C027", "美国太平洋机电贸易公司", "太平洋机电", "03", "0501", "1200 Harbor Blvd, Long Beach, CA, USA", "02", 300, 60},
    {"C028", "加州联合工业公司", "加州联合", "03", "0501", "455 Market St, San Francisco, CA, USA", "04", 200, 90},
    {"C029", "德国莱茵机械贸易有限公司", "莱茵机械", "03", "0502", "Rheinallee 88, 40549 Düsseldorf, Germany", "02", 250, 60},
    {"C030", "新加坡南洋电气有限公司", "南洋电气", "03", "0503", "21 Jurong Port Road, Singapore 619114", "04", 150, 90},
};

// As with the customers, the derived values depend on a row's position. V001, V002, V003 and V005
// are named by the contracts or purchase orders and must remain.
constexpr Partner kVendors[] = {
    {"V001", "上海宝联钢材贸易有限公司", "宝联钢材", "0101", "0101", "上海市宝山区长江西路1658号", "03", 300, 30},
    {"V002", "江苏沙洲钢铁销售有限公司", "沙洲钢铁", "0101", "0102", "张家港市锦丰镇沙钢大道1号", "04", 500, 60},
    {"V003", "天津华冶金属材料有限公司", "华冶金属", "0101", "0202", "天津市北辰区京津公路西侧88号", "03", 200, 30},
    {"V004", "河北冀中钢材有限公司", "冀中钢材", "0101", "0203", "石家庄市栾城区裕翔街166号", "04", 200, 60},
    {"V005", "深圳华芯电子元件有限公司", "华芯电子", "0102", "0301", "深圳市福田区华强北路1019号", "01", 150, 30},
    {"V006", "苏州恒通电子有限公司", "恒通电子", "0102", "0102", "苏州市吴中区郭巷街道东方大道88号", "01", 100, 30},
    {"V007", "厦门鹭岛继电器有限公司", "鹭岛继电器", "0102", "0302", "厦门市集美区孙坂南路91号", "02", 80, 60},
    {"V008", "杭州西湖半导体有限公司", "西湖半导体", "0102", "0103", "杭州市滨江区江南大道3850号", "02", 120, 60},
    {"V009", "东莞长安电子配件厂", "长安电子", "0102", "0301", "东莞市长安镇乌沙兴四路13号", "03", 40, 30},
    {"V010", "上海金桥包装材料有限公司", "金桥包装", "0103", "0101", "上海市浦东新区金桥路1399号", "03", 30, 30},
    {"V011", "浙江绿源纸业有限公司", "绿源纸业", "0103", "0103", "嘉兴市海盐县武原街道盐北路211号", "03", 30, 30},
    {"V012", "江苏苏南木业包装有限公司", "苏南包装", "0103", "0102", "昆山市周市镇青阳北路55号", "04", 20, 60},
    {"V013", "北京精工数控设备有限公司", "精工数控", "02", "0201", "北京市经济技术开发区科创十三街19号", "02", 200, 60},
    {"V014", "上海申江机床有限公司", "申江机床", "02", "0101", "上海市嘉定区嘉松北路6988号", "02", 150, 60},
    {"V015", "南京宁达测试仪器有限公司", "宁达仪器", "02", "0102", "南京市雨花台区软件大道101号", "01", 80, 30},
    {"V016", "天津津门起重设备有限公司", "津门起重", "02", "0202", "天津市西青区中北镇星光路73号", "04", 100, 60},
    {"V017", "重庆长江压缩机有限公司", "长江压缩机", "02", "0402", "重庆市渝北区空港大道588号", "04", 120, 60},
    {"V018", "上海顺达物流有限公司", "顺达物流", "03", "0101", "上海市青浦区华新镇华腾路1288号", "03", 20, 30},
    {"V019", "上海浦东电力安装工程有限公司", "浦东电力", "03", "0101", "上海市浦东新区川沙路5558号", "03", 30, 30},
    {"V020", "苏州信诚会计师事务所", "信诚会计", "03", "0102", "苏州市姑苏区人民路3118号", "03", 10, 30},
    {"V021", "杭州天成软件有限公司", "天成软件", "03", "0103", "杭州市西湖区文三路478号", "01", 20, 30},
    {"V022", "广州羊城设备维修有限公司", "羊城维修", "03", "0301", "广州市白云区机场路1962号", "03", 10, 30},
    {"V023", "成都锦城检测技术有限公司", "锦城检测", "03", "0401", "成都市武侯区武科西一路6号", "03", 10, 30},
    {"V024", "北京京华广告有限公司", "京华广告", "03", "0201", "北京市朝阳区建国路93号", "03", 10, 30},
    {"V025", "宁波甬江模具有限公司", "甬江模具", "02", "0103", "宁波市鄞州区金达路688号", "02", 60, 60},
    {"V026", "合肥科大自动化有限公司", "科大自动化", "0102", "0104", "合肥市高新区望江西路800号", "01", 60, 30},
    {"V027", "德国汉堡精密轴承公司", "汉堡轴承", "04", "0502", "Wendenstraße 120, 20537 Hamburg, Germany", "04", 200, 90},
    {"V028", "日本大阪电子株式会社", "大阪电子", "04", "0504", "2-3-1 Umeda, Kita-ku, Osaka, Japan", "04", 150, 90},
    {"V029", "美国底特律电机公司", "底特律电机", "04", "0501", "3000 Woodward Ave, Detroit, MI, USA", "02", 150, 60},
    {"V030", "韩国汉江电子株式会社", "汉江电子", "04", "0504", "55 Gasan-ro, Geumcheon-gu, Seoul, Korea", "04", 100, 90},
};

// These codes use two characters a level, which classes() relies on when it works out the grade
// without a coding scheme.
constexpr Coded kInventoryClasses[] = {
    {"01", "原材料"}, {"0101", "金属材料"}, {"0102", "电子元件"}, {"0103", "包装材料"},
    {"02", "产成品"}, {"0201", "电动机"},   {"0202", "控制设备"}, {"0203", "变频器"},
    {"03", "配件"},
};

struct InventoryItem {
    const char* code;
    const char* name;
    const char* spec;
    const char* cls;
    double cost;
    double price;
    bool saleable;
};

// The class codes must be end classes of the list above. The materials, R001 to R010, are not for
// sale; the products and accessories are, and each price lies above its cost.
constexpr InventoryItem kInventories[] = {
    {"R001", "冷轧钢板", "1.5mm", "0101", 4.80, 5.20, false},
    {"R002", "热轧圆钢", "Φ40", "0101", 4.20, 4.60, false},
    {"R003", "硅钢片", "50W470", "0101", 7.50, 8.00, false},
    {"R004", "漆包铜线", "QZ-2 1.0mm", "0101", 68.00, 72.00, false},
    {"R005", "IGBT模块", "1200V/100A", "0102", 260.00, 285.00, false},
    {"R006", "单片机", "32位 72MHz", "0102", 12.50, 14.00, false},
    {"R007", "电解电容", "450V/470μF", "0102", 3.20, 3.60, false},
    {"R008", "继电器", "24VDC 10A", "0102", 6.80, 7.50, false},
    {"R009", "包装纸箱", "600×400×400", "0103", 8.50, 9.00, false},
    {"R010", "木托盘", "1200×1000", "0103", 45.00, 50.00, false},
    {"P001", "三相异步电动机", "Y2-132M-4 7.5kW", "0201", 1850.00, 2600.00, true},
    {"P002", "三相异步电动机", "Y2-160M-4 11kW", "0201", 2650.00, 3700.00, true},
    {"P003", "三相异步电动机", "Y2-180M-4 18.5kW", "0201", 4100.00, 5600.00, true},
    {"P004", "永磁同步电机", "PMSM 5.5kW", "0201", 3200.00, 4500.00, true},
    {"P005", "PLC控制器", "HT-200", "0202", 1300.00, 1980.00, true},
    {"P006", "电机控制柜", "HTK-15", "0202", 5200.00, 7800.00, true},
    {"P007", "变频器", "HV-7.5kW", "0203", 1500.00, 2200.00, true},
    {"P008", "变频器", "HV-15kW", "0203", 2600.00, 3800.00, true},
    {"P009", "变频器", "HV-30kW", "0203", 4800.00, 6900.00, true},
    {"A001", "电机轴承", "6308-2RS", "03", 38.00, 52.00, true},
    {"A002", "冷却风扇", "Y2-132", "03", 25.00, 36.00, true},
    {"A003", "接线盒", "Y2系列", "03", 15.00, 22.00, true},
};

// Auxiliary accounting and kind of an account.
enum AccountFlag : unsigned {
    // Each flag has a bit of its own, so an account can carry several: account 1221 has kPerson |
    // kDept, which is 8 + 4 = 12. accounts() turns each bit into a column of its own.
    kCus = 1u << 0,
    kSup = 1u << 1,
    kDept = 1u << 2,
    kPerson = 1u << 3,
    kCash = 1u << 4,
    kBank = 1u << 5,
};

struct Account {
    const char* code;
    const char* name;
    const char* cls;
    // The balance side belongs to each account and is not taken from the parent: 2221 is a credit
    // account, yet 22210101 below it is a debit one.
    bool debit;
    unsigned flags;
    // Must be spelled as in kCurrencies, because the name itself is the key that links accounts,
    // rates and settings.
    const char* currency;  // null: local currency
    const char* system;    // controlling system
};

// The codes have 4, 6 or 8 characters, such as 1002, 100201 and 22210101, so the account's grade
// scheme needs levels ending at these lengths; otherwise gradeOf() throws and nothing is built.
// AddDemoAccountSettings names many of the end accounts by code, so a code changed here has to be
// changed there too.
constexpr Account kAccounts[] = {
    {"1001", "库存现金", "资产", true, kCash, nullptr, nullptr},
    {"1002", "银行存款", "资产", true, kBank, nullptr, nullptr},
    {"100201", "工商银行人民币户", "资产", true, kBank, nullptr, nullptr},
    {"100202", "中国银行美元户", "资产", true, kBank, "美元", nullptr},
    {"100203", "中国银行欧元户", "资产", true, kBank, "欧元", nullptr},
    {"1012", "其他货币资金", "资产", true, 0, nullptr, nullptr},
    {"1121", "应收票据", "资产", true, kCus, nullptr, "AR"},
    {"1122", "应收账款", "资产", true, 0, nullptr, nullptr},
    {"112201", "人民币", "资产", true, kCus, nullptr, "AR"},
    {"112202", "美元", "资产", true, kCus, "美元", "AR"},
    {"112203", "欧元", "资产", true, kCus, "欧元", "AR"},
    {"1123", "预付账款", "资产", true, kSup, nullptr, "AP"},
    {"1221", "其他应收款", "资产", true, kPerson | kDept, nullptr, nullptr},
    {"1231", "坏账准备", "资产", false, 0, nullptr, nullptr},
    {"1402", "在途物资", "资产", true, 0, nullptr, nullptr},
    {"1403", "原材料", "资产", true, 0, nullptr, nullptr},
    {"1405", "库存商品", "资产", true, 0, nullptr, nullptr},
    {"1601", "固定资产", "资产", true, 0, nullptr, nullptr},
    {"1602", "累计折旧", "资产", false, 0, nullptr, nullptr},
    {"2001", "短期借款", "负债", false, 0, nullptr, nullptr},
    {"2201", "应付票据", "负债", false, kSup, nullptr, "AP"},
    {"2202", "应付账款", "负债", false, 0, nullptr, nullptr},
    {"220201", "人民币", "负债", false, kSup, nullptr, "AP"},
    {"220202", "美元", "负债", false, kSup, "美元", "AP"},
    {"220203", "欧元", "负债", false, kSup, "欧元", "AP"},
    {"2203", "预收账款", "负债", false, kCus, nullptr, "AR"},
    {"2211", "应付职工薪酬", "负债", false, 0, nullptr, nullptr},
    {"2221", "应交税费", "负债", false, 0, nullptr, nullptr},
    {"222101", "应交增值税", "负债", false, 0, nullptr, nullptr},
    {"22210101", "进项税额", "负债", true, 0, nullptr, nullptr},
    {"22210102", "销项税额", "负债", false, 0, nullptr, nullptr},
    {"2241", "其他应付款", "负债", false, 0, nullptr, nullptr},
    {"4001", "实收资本", "权益", false, 0, nullptr, nullptr},
    {"4103", "本年利润", "权益", false, 0, nullptr, nullptr},
    {"4104", "利润分配", "权益", false, 0, nullptr, nullptr},
    {"5001", "生产成本", "成本", true, 0, nullptr, nullptr},
    {"6001", "主营业务收入", "损益", false, kDept, nullptr, nullptr},
    {"6051", "其他业务收入", "损益", false, 0, nullptr, nullptr},
    {"6401", "主营业务成本", "损益", true, 0, nullptr, nullptr},
    {"6601", "销售费用", "损益", true, kDept, nullptr, nullptr},
    {"6602", "管理费用", "损益", true, kDept, nullptr, nullptr},
    {"6603", "财务费用", "损益", true, 0, nullptr, nullptr},
    {"660301", "利息支出", "损益", true, 0, nullptr, nullptr},
    {"660302", "汇兑损益", "损益", true, 0, nullptr, nullptr},
    {"660303", "手续费", "损益", true, 0, nullptr, nullptr},
    {"660304", "现金折扣", "损益", true, 0, nullptr, nullptr},
    {"6701", "资产减值损失", "损益", true, 0, nullptr, nullptr},
    {"6711", "营业外支出", "损益", true, 0, nullptr, nullptr},
};

struct Currency {
    const char* name;
    const char* code;
    // Index 0 is January. The rate of the following month also serves as the adjustment rate of
    // the current one, which is why December needs the separate yearEnd value.
    double monthly[12];  // period rates
    double yearEnd;      // adjustment rate of the last period
};

// Yuan per unit, moving gently through the year.
constexpr Currency kCurrencies[] = {
    {"美元", "USD", {7.1000, 7.1150, 7.1050, 7.1200, 7.1300, 7.1250, 7.1400, 7.1350, 7.1200, 7.1100, 7.1050, 7.0950}, 7.0900},
    {"欧元", "EUR", {7.7800, 7.7500, 7.7900, 7.8200, 7.8600, 7.9000, 7.9300, 7.9100, 7.8800, 7.8500, 7.8300, 7.8100}, 7.8000},
};

// The codes have one character at the first level and three at the second. "2" is a group with
// "201" and "202" below it, which is why the settings name those two and not "2".
constexpr Coded kSettleStyles[] = {
    {"1", "现金结算"}, {"2", "支票结算"}, {"201", "现金支票"}, {"202", "转账支票"},
    {"3", "电汇"},     {"4", "银行承兑汇票"}, {"5", "商业承兑汇票"}, {"6", "其他"},
};

struct PayTerm {
    const char* code;
    const char* name;
    int creditDays;
    // Entry i of days belongs to entry i of rates: paying within days[i] days earns rates[i] per
    // cent. "2/10,1/20,n/30" is held as days 10, 20 and rates 2, 1, with the full amount due after
    // 30 days; unused places are 0.
    int days[4];
    double rates[4];
    // A code of kAccountPeriods, or null where no period fits: condition "05" runs for 45 days,
    // and there are only periods of 30, 60 and 0 days.
    const char* accountPeriod;
};

constexpr PayTerm kPayConditions[] = {
    {"01", "2/10,1/20,n/30", 30, {10, 20, 0, 0}, {2, 1, 0, 0}, "01"},
    {"02", "3/10,2/20,1/30,n/60", 60, {10, 20, 30, 0}, {3, 2, 1, 0}, "02"},
    {"03", "n/30", 30, {0, 0, 0, 0}, {0, 0, 0, 0}, "01"},
    {"04", "n/60", 60, {0, 0, 0, 0}, {0, 0, 0, 0}, "02"},
    {"05", "2/15,n/45", 45, {15, 0, 0, 0}, {2, 0, 0, 0}, nullptr},
};

struct AccountPeriodRow {
    const char* code;
    const char* name;
    int days;
};

constexpr AccountPeriodRow kAccountPeriods[] = {
    {"01", "月结30天", 30}, {"02", "月结60天", 60}, {"03", "货到付款", 0},
};

constexpr Coded kBanks[] = {
    {"01", "中国工商银行上海张江支行"}, {"02", "中国银行上海浦东分行"}, {"03", "招商银行上海陆家嘴支行"},
};

constexpr Coded kSaleTypes[] = {{"01", "普通销售"}, {"02", "分期收款销售"}, {"03", "出口销售"}};
constexpr Coded kPurchaseTypes[] = {{"01", "普通采购"}, {"02", "进口采购"}};

constexpr Coded kDigests[] = {
    {"01", "收到货款"}, {"02", "支付货款"}, {"03", "销售商品"}, {"04", "采购材料"},
    {"05", "预收货款"}, {"06", "预付货款"}, {"07", "计提坏账准备"}, {"08", "汇兑损益调整"},
    {"09", "票据贴现"}, {"10", "现金折扣"},
};

constexpr Coded kItemCategories[] = {{"01", "基建工程"}, {"02", "技改项目"}};

struct ItemRow {
    const char* code;
    const char* name;
    const char* category;
};

constexpr ItemRow kItems[] = {
    {"001", "新厂房建设", "01"}, {"002", "成品仓库扩建", "01"},
    {"003", "电机生产线改造", "02"}, {"004", "变频器测试平台", "02"},
};

// Grades of a coding scheme ("4222": levels of 4, 2, 2 and 2 characters).
class CodingScheme {
public:
    // Turns the digits into the code length at which each level ends: "4222" gives 4, 6, 8 and 10.
    // An empty text gives no levels and passes here, but then every code is refused by gradeOf().
    CodingScheme(QString name, const QString& digits) : m_name(std::move(name))
    {
        int total = 0;
        for (QChar c : digits) {
            // A level of 0 characters would end at the same length as the one before it, and the
            // grade could no longer be told from the length.
            if (!c.isDigit() || c.digitValue() == 0)
                throw Error(kDemoError, QStringLiteral("BuildDemoAccountData"),
                            QStringLiteral("编码方案[%1]不合法: %2").arg(m_name, digits));
            total += c.digitValue();
            m_ends.append(total);
        }
    }
    int gradeOf(const QString& code) const
    {
        // The place of the code's length among the level ends, counted from 1. With "4222" the
        // code "100201" has 6 characters, found at index 1, so its grade is 2. A length of 5 is
        // not found; -1 + 1 gives 0, which is refused. Only the length is checked, not whether the
        // parent exists.
        const int grade = int(m_ends.indexOf(int(code.size()))) + 1;
        if (grade == 0)
            throw Error(kDemoError, QStringLiteral("BuildDemoAccountData"),
                        QStringLiteral("编码[%1]不符合%2的编码方案").arg(code, m_name));
        return grade;
    }

private:
    QString m_name;
    QList<int> m_ends;
};

// True when another code of the list starts with the code: it is not a leaf.
template <typename Row, std::size_t N>
bool hasChild(const Row (&rows)[N], const QString& code)
{
    for (const Row& r : rows) {
        const QString other = u(r.code);
        // The length test keeps a code from counting as its own child. Comparing beginnings is
        // enough because the levels have fixed widths: "0101" lies below "01". The whole list is
        // searched, so the order of the rows does not affect the end flag.
        if (other.size() > code.size() && other.startsWith(code)) return true;
    }
    return false;
}

// Writes the demonstration records for one year into one database. It holds only a reference to
// the database and opens no transaction; BuildDemoAccountData provides that and commits after
// build() returns. Its one piece of state passed between steps is the district map.
class DemoBuilder {
public:
    DemoBuilder(Db& db, int year) : m_db(db), m_year(year) {}

    // The order follows the codes the rows refer to. Persons need departments; partners need
    // classes, districts, persons and payment conditions; accounts name currencies; contracts and
    // orders name partners. districts() must in any case run before partners(), which looks its
    // districts up in the map filled there and throws when one is missing.
    void build()
    {
        requireEmpty();
        BuildAccountCalendar(m_db, m_year);
        options();
        classes();
        districts();
        departments();
        persons();
        terms();
        partners();
        inventories();
        currencies();
        accounts();
        smallArchives();
        items();
        contracts();
        orders();
        // Receivables, payables and the general ledger all start on 1 January of the account year,
        // the same year in which the contracts, orders and rates are dated.
        const QDate first(m_year, 1, 1);
        for (const char* sys : {"AR", "AP", "GL"}) SetSystemStartDate(m_db, QLatin1String(sys), first);
    }

private:
    // Runs before the first write, so a database already in use is refused untouched. Four main
    // archives stand for the rest: one row in any of them is enough to refuse, while the other
    // tables are not looked at.
    void requireEmpty()
    {
        for (const char* table : {"Customer", "Vendor", "code", "Department"}) {
            if (m_db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt() > 0)
                throw Error(kDemoError, QStringLiteral("BuildDemoAccountData"),
                            QStringLiteral("账套中已有基础档案，不能生成演示数据。"));
        }
    }

    // Gives an empty text when the option is not there. A missing coding scheme therefore shows up
    // later, as the refusal of the first code that asks for its grade.
    QString aa(const char* name)
    {
        return m_db.scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AA' AND cName = ?"),
                           {QLatin1String(name)}).toString();
    }

    CodingScheme scheme(const char* name) { return CodingScheme(QLatin1String(name), aa(name)); }

    // Changes an existing option row only. An option that the account database does not hold is
    // not added, and the result of the update is not looked at.
    void setOption(const char* sysId, const char* name, const char* value)
    {
        m_db.updateRows(QStringLiteral("AccInformation"), {{QStringLiteral("cValue"), QLatin1String(value)}},
                        {{QStringLiteral("cSysID"), QLatin1String(sysId)}, {QStringLiteral("cName"), QLatin1String(name)}});
    }

    void options()
    {
        // Cash discounts follow the payment conditions; receivables users see
        // only the customers and departments they are granted.
        setOption("AR", "DispCurAgio", "True");
        setOption("AP", "DispCurAgio", "True");
        setOption("AR", "CustAuthCtrl", "True");
        setOption("AR", "DeptAuthCtrl", "True");
    }

    // Writes a list of codes into one of the class tables, which differ only in their column
    // names. Grade and end flag are worked out for each row: with a scheme starting "22", "0101"
    // gets grade 2 and is an end node, while "01" gets grade 1 and is none. A code that does not
    // fit the scheme stops the whole build.
    template <std::size_t N>
    void codedTree(const Coded (&rows)[N], const char* schemeName, const char* table, const char* codeCol,
                   const char* nameCol, const char* gradeCol, const char* endCol)
    {
        const CodingScheme s = scheme(schemeName);
        for (const Coded& r : rows) {
            const QString code = u(r.code);
            m_db.insertRow(QLatin1String(table), {{QLatin1String(codeCol), code},
                                                  {QLatin1String(nameCol), u(r.name)},
                                                  {QLatin1String(gradeCol), s.gradeOf(code)},
                                                  {QLatin1String(endCol), !hasChild(rows, code)}});
        }
    }

    void classes()
    {
        codedTree(kCustomerClasses, "cCustClass", "CustomerClass", "cCCCode", "cCCName", "iCCGrade", "bCCEnd");
        codedTree(kVendorClasses, "cProvClass", "VendorClass", "cVCCode", "cVCName", "iVCGrade", "bVCEnd");
        codedTree(kSettleStyles, "cSettleLevel", "SettleStyle", "cSSCode", "cSSName", "iSSGrade", "bSSEnd");
        // Inventory classes have no scheme row of their own: two characters a level.
        for (const Coded& r : kInventoryClasses) {
            // The grade is the length divided by two: "01" gives 1 and "0203" gives 2. A code of
            // odd length would be rounded down without an error, as no scheme checks it.
            const QString code = u(r.code);
            m_db.insertRow(QStringLiteral("InventoryClass"), {{QStringLiteral("cInvCCode"), code},
                                                              {QStringLiteral("cInvCName"), u(r.name)},
                                                              {QStringLiteral("iInvCGrade"), int(code.size() / 2)},
                                                              {QStringLiteral("bInvCEnd"), !hasChild(kInventoryClasses, code)}});
        }
    }

    void districts()
    {
        const CodingScheme s = scheme("cAreaClass");
        for (const District& d : kDistricts) {
            const QString code = u(d.code);
            m_db.insertRow(QStringLiteral("DistrictClass"), {{QStringLiteral("cDCCode"), code},
                                                             {QStringLiteral("cDCName"), u(d.name)},
                                                             {QStringLiteral("iDCGrade"), s.gradeOf(code)},
                                                             {QStringLiteral("bDCEnd"), !hasChild(kDistricts, code)}});
            // Keeps the address of the table entry, not a copy. This holds because d is a
            // reference into the constant array, which lives as long as the program; a loop
            // variable taken by value would leave the map with dangling pointers.
            m_district.insert(code, &d);
        }
    }

    // Like codedTree(), but with more columns. The phone extension is counted up in the order of
    // the list: n is raised before use, so the first department gets 1100 + 10 = 1110 and the
    // twelfth 1100 + 120 = 1220.
    void departments()
    {
        const CodingScheme s = scheme("cDepLevel");
        int n = 0;
        for (const Department& d : kDepartments) {
            const QString code = u(d.code);
            m_db.insertRow(QStringLiteral("Department"),
                           {{QStringLiteral("cDepCode"), code},
                            {QStringLiteral("cDepName"), u(d.name)},
                            {QStringLiteral("iDepGrade"), s.gradeOf(code)},
                            {QStringLiteral("bDepEnd"), !hasChild(kDepartments, code)},
                            {QStringLiteral("cDepPerson"), u(d.manager)},
                            {QStringLiteral("cDepProp"), u(d.kind)},
                            {QStringLiteral("cDepPhone"), QStringLiteral("021-5080%1").arg(1100 + 10 * ++n)},
                            {QStringLiteral("cDepAddress"), QStringLiteral("上海市浦东新区张江路1号")}});
        }
    }

    void persons()
    {
        for (const Person& p : kPersons)
            m_db.insertRow(QStringLiteral("Person"), {{QStringLiteral("cPersonCode"), u(p.code)},
                                                      {QStringLiteral("cPersonName"), u(p.name)},
                                                      {QStringLiteral("cDepCode"), u(p.department)},
                                                      {QStringLiteral("cPersonProp"), u(p.kind)}});
    }

    void terms()
    {
        // The periods are written first, since the payment conditions below refer to them by code.
        for (const AccountPeriodRow& a : kAccountPeriods)
            m_db.insertRow(QStringLiteral("AccountPeriod"), {{QStringLiteral("cAccountPID"), u(a.code)},
                                                             {QStringLiteral("cAccountPName"), u(a.name)},
                                                             {QStringLiteral("iDays"), a.days}});
        for (const PayTerm& t : kPayConditions) {
            // The optional period is stored as NULL when the condition has none, so that it does
            // not look like a reference to an unnamed period.
            ColumnValues row{{QStringLiteral("cPayCode"), u(t.code)},
                             {QStringLiteral("cPayName"), u(t.name)},
                             {QStringLiteral("iPayCreDays"), t.creditDays},
                             {QStringLiteral("cAccountPID"), t.accountPeriod ? SqlValue(u(t.accountPeriod)) : SqlValue(kNull)}};
            // The columns are numbered from 1 and the arrays from 0: days[0] goes to iPayFaDays1
            // and rates[0] to iPayFaRate1. All four pairs are written, the unused ones as 0.
            for (int i = 0; i < 4; ++i) {
                row.emplace_back(QStringLiteral("iPayFaDays%1").arg(i + 1), t.days[i]);
                row.emplace_back(QStringLiteral("iPayFaRate%1").arg(i + 1), t.rates[i]);
            }
            m_db.insertRow(QStringLiteral("PayCondition"), row);
        }
    }

    // Where a partner is served from: sales department and salesman by
    // region for customers, purchasing for vendors.
    static std::pair<const char*, const char*> salesOwner(const QString& district, int index)
    {
        // Even positions get the first salesman of a department and odd ones the second, which
        // spreads the customers over both.
        const bool second = index % 2 == 1;
        // District and department codes look alike but are different lists. C013 stands at index
        // 12 in district "0301"; that begins with neither "05" nor "01", so it falls to the last
        // line and gets department "0302" and, the index being even, person "006".
        if (district.startsWith(QLatin1String("05"))) return {"0303", second ? "009" : "008"};
        if (district.startsWith(QLatin1String("01"))) return {"0301", second ? "005" : "004"};
        return {"0302", second ? "007" : "006"};
    }

    // Digits that look like a bank account, the same every run.
    static QString accountDigits(int seed, int length)
    {
        QString s;
        // The arithmetic is unsigned, so it wraps at 64 bits by definition and gives the same
        // digits on each platform. The seed goes through one step before use, so neighbouring
        // seeds do not start from neighbouring values.
        quint64 x = 6364136223846793005ULL * quint64(seed + 1) + 1442695040888963407ULL;
        while (s.size() < length) {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            // The digit is taken from the upper bits, because the low bits of such a generator
            // repeat after short cycles. Shifting by 33 leaves 31 bits, and the remainder by 10
            // makes one digit.
            s += QChar(QLatin1Char(char('0' + (x >> 33) % 10)));
        }
        return s;
    }

    void partners()
    {
        static const char* const banks[] = {"中国建设银行", "中国农业银行", "交通银行", "上海浦东发展银行", "兴业银行"};
        static const char* const contacts[] = {"陈经理", "王经理", "李主任", "张总", "赵经理", "孙经理"};
        // Customers and vendors go through the same loop, customers first. The tables differ in
        // the column prefix and in a few columns that do not follow it; those are chosen one by
        // one in the row below.
        for (int customer = 0; customer < 2; ++customer) {
            const bool isCustomer = customer == 0;
            // A span hides the array length, so the two lists may have different numbers of rows.
            const std::span<const Partner> list = isCustomer ? std::span<const Partner>(kCustomers)
                                                             : std::span<const Partner>(kVendors);
            const QString p = isCustomer ? QStringLiteral("cCus") : QStringLiteral("cVen");
            // Starts again at 0 for the vendors. It drives all the alternating values below and is
            // raised only after the row has been written.
            int index = 0;
            for (const Partner& r : list) {
                const QString district = u(r.district);
                const District* d = m_district.value(district);
                // A wrong district code in the partner tables ends the build with that code as the
                // message, instead of a partner without a district.
                if (!d) throw Error(kDemoError, QStringLiteral("BuildDemoAccountData"), district);
                const bool abroad = d->region == nullptr;
                // The offset keeps the vendors' digits apart from the customers': the first
                // customer has seed 0, the first vendor 100. This holds for up to 100 customers;
                // the next one would share its digits with the first vendor. The offsets of 500
                // and 1000 further down separate tax numbers and bank accounts from the phone
                // digits in the same way.
                const int seed = (isCustomer ? 0 : 100) + index;
                // Vendors all belong to purchasing, department "04", and alternate between its two
                // buyers; for customers the district decides.
                const auto [dept, person] = isCustomer ? salesOwner(district, index)
                                                       : std::pair<const char*, const char*>{"04", index % 2 ? "011" : "010"};
                // Partners abroad get a running number instead of generated digits: C027 has seed
                // 26 and ends in 1026, V027 has seed 126 and ends in 1126.
                const QString phone = abroad ? QStringLiteral("+1-555-%1").arg(1000 + seed)
                                             : QStringLiteral("%1-%2").arg(QLatin1String(d->areaCode), accountDigits(seed, 8));
                // The credit line turns ten thousands into yuan: 200 becomes 2,000,000, and 150 or
                // more earns grade A. A tax number has 2 + 6 + 2 + 7 + 1 = 18 characters.
                // Development dates lie one to six years before the account year, and the day
                // stays within 1 to 28, so each month is valid: for 2024, index 7 gives
                // 2022-08-08. The post code and tax number of a partner abroad are NULL.
                ColumnValues row{
                    {p + QStringLiteral("Code"), u(r.code)},
                    {p + QStringLiteral("Name"), u(r.name)},
                    {p + QStringLiteral("AbbName"), u(r.abbr)},
                    {isCustomer ? QStringLiteral("cCCCode") : QStringLiteral("cVCCode"), u(r.cls)},
                    {QStringLiteral("cDCCode"), district},
                    {p + QStringLiteral("Depart"), QLatin1String(dept)},
                    {p + QStringLiteral("PPerson"), QLatin1String(person)},
                    {p + QStringLiteral("PayCond"), u(r.payCond)},
                    {isCustomer ? QStringLiteral("cCusCreGrade") : QStringLiteral("iVenCreGrade"),
                     r.creditWan >= 150 ? QStringLiteral("A") : QStringLiteral("B")},
                    {isCustomer ? QStringLiteral("iCusCreLine") : QStringLiteral("iVenCreLine"),
                     Money::fromWhole(qint64(r.creditWan) * 10000)},
                    {isCustomer ? QStringLiteral("iCusCreDate") : QStringLiteral("iVenCreDate"), r.creditDays},
                    {QStringLiteral("iid"), index + 1},
                    {QStringLiteral("cTrade"), isCustomer ? QStringLiteral("制造业") : QStringLiteral("批发业")},
                    {p + QStringLiteral("Address"), u(r.address)},
                    {p + QStringLiteral("PostCode"), abroad ? SqlValue(kNull) : SqlValue(QLatin1String(d->postCode))},
                    {p + QStringLiteral("RegCode"),
                     abroad ? SqlValue(kNull)
                            : SqlValue(QStringLiteral("91") + QLatin1String(d->region) + QStringLiteral("MA") +
                                       accountDigits(seed + 500, 7) + QLatin1Char('X'))},
                    {p + QStringLiteral("Bank"), abroad ? QStringLiteral("中国银行上海浦东分行")
                                                        : u(banks[index % 5]) + u(d->name) + QStringLiteral("分行")},
                    {p + QStringLiteral("Account"), accountDigits(seed + 1000, 19)},
                    {isCustomer ? QStringLiteral("dCusDevDate") : QStringLiteral("dVenDevDate"),
                     QDate(m_year - 1 - index % 6, 1 + index % 12, 1 + index % 28)},
                    {p + QStringLiteral("Person"), u(contacts[index % 6])},
                    {p + QStringLiteral("Phone"), phone},
                };
                // Added separately because only the vendor row has this column; it is true for
                // vendors within the country.
                if (!isCustomer) row.emplace_back(QStringLiteral("bVenTax"), !abroad);
                m_db.insertRow(isCustomer ? QStringLiteral("Customer") : QStringLiteral("Vendor"), row);
                ++index;
            }
        }
    }

    void inventories()
    {
        for (const InventoryItem& i : kInventories)
            m_db.insertRow(QStringLiteral("Inventory"), {{QStringLiteral("cInvCode"), u(i.code)},
                                                         {QStringLiteral("cInvName"), u(i.name)},
                                                         {QStringLiteral("cInvStd"), u(i.spec)},
                                                         {QStringLiteral("cInvCCode"), u(i.cls)},
                                                         {QStringLiteral("iInvSCost"), i.cost},
                                                         {QStringLiteral("iInvSPrice"), i.price},
                                                         {QStringLiteral("bsale"), i.saleable}});
    }

    // Rounds to four decimals, the number also stored for the currencies in idec; halves go away
    // from zero.
    static double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

    void currencies()
    {
        // Each currency gets three kinds of rates: type 2 is the month's rate, type 3 its
        // adjustment rate and type 1 a rate for each day. That makes 12 + 12 + 365 rows, or 366
        // daily ones in a leap year.
        for (const Currency& c : kCurrencies) {
            const QString name = u(c.name);
            m_db.insertRow(QStringLiteral("foreigncurrency"), {{QStringLiteral("cexch_name"), name},
                                                               {QStringLiteral("cexch_code"), QLatin1String(c.code)},
                                                               {QStringLiteral("bcal"), true},
                                                               {QStringLiteral("idec"), 4},
                                                               {QStringLiteral("nerror"), 0.05},
                                                               {QStringLiteral("iotherused"), 0}});
            for (int m = 0; m < 12; ++m) {
                // The adjustment rate is the next month's rate, and for December the year-end
                // rate. For the dollar, January has 7.1000 as type 2 and 7.1150 as type 3, and
                // December has 7.0950 and 7.0900.
                const double next = m < 11 ? c.monthly[m + 1] : c.yearEnd;
                rate(name, 2, QString::number(m + 1), c.monthly[m]);
                rate(name, 3, QString::number(m + 1), next);
                // Daily rates drift from this month's rate towards the next.
                const QDate first(m_year, m + 1, 1);
                // Taken from the calendar, so February has 29 daily rates in a leap year. The
                // count also divides the drift, so the next month's rate is reached on its first
                // day and not before. For the dollar, 1 January has 7.1000, 2 January 7.1000 +
                // 0.0150 / 31, rounded to 7.1005, and 31 January 7.1145.
                const int days = first.daysInMonth();
                for (int day = 0; day < days; ++day)
                    rate(name, 1, dateText(first.addDays(day)), round4(c.monthly[m] + (next - c.monthly[m]) * day / days));
            }
        }
    }

    // The date column holds two kinds of text: a full date for type 1 and the bare month number,
    // "1" to "12", for types 2 and 3.
    void rate(const QString& currency, int type, const QString& date, double value)
    {
        m_db.insertRow(QStringLiteral("exch"), {{QStringLiteral("cexch_name"), currency},
                                                {QStringLiteral("iType"), type},
                                                {QStringLiteral("cdate"), date},
                                                {QStringLiteral("nflat"), value}});
    }

    void accounts()
    {
        const CodingScheme s = scheme("cGradeLevel");
        for (const Account& a : kAccounts) {
            const QString code = u(a.code);
            // A currency decides three columns together: the currency name, the bexchange flag and
            // the book form with foreign amounts. Accounts without one store NULL as the name.
            const bool foreign = a.currency != nullptr;
            // The debit side is written to both bproperty and bd_c, and br is set for cash as well
            // as bank accounts. These pairs must be kept in step when a row is changed.
            m_db.insertRow(QStringLiteral("code"),
                           {{QStringLiteral("ccode"), code},
                            {QStringLiteral("ccode_name"), u(a.name)},
                            {QStringLiteral("igrade"), s.gradeOf(code)},
                            {QStringLiteral("bend"), !hasChild(kAccounts, code)},
                            {QStringLiteral("cother"), a.system ? SqlValue(QLatin1String(a.system)) : SqlValue(kNull)},
                            {QStringLiteral("cexch_name"), foreign ? SqlValue(u(a.currency)) : SqlValue(kNull)},
                            {QStringLiteral("bperson"), (a.flags & kPerson) != 0},
                            {QStringLiteral("bcus"), (a.flags & kCus) != 0},
                            {QStringLiteral("bsup"), (a.flags & kSup) != 0},
                            {QStringLiteral("bdept"), (a.flags & kDept) != 0},
                            {QStringLiteral("bitem"), false},
                            {QStringLiteral("bproperty"), a.debit},
                            {QStringLiteral("bd_c"), a.debit},
                            {QStringLiteral("cclass"), u(a.cls)},
                            {QStringLiteral("cbook_type"), foreign ? QStringLiteral("外币金额式") : QStringLiteral("金额式")},
                            {QStringLiteral("br"), (a.flags & (kCash | kBank)) != 0},
                            {QStringLiteral("be"), true},
                            {QStringLiteral("bexchange"), foreign},
                            {QStringLiteral("bcash"), (a.flags & kCash) != 0},
                            {QStringLiteral("bbank"), (a.flags & kBank) != 0},
                            {QStringLiteral("iotherused"), 0}});
        }
    }

    void smallArchives()
    {
        // Numbers the banks so that their accounts use seeds 900 to 902, which no partner uses:
        // theirs lie at 0 to 129, 500 to 629 and 1000 to 1129.
        int n = 0;
        for (const Coded& b : kBanks)
            m_db.insertRow(QStringLiteral("Bank"), {{QStringLiteral("cBCode"), u(b.code)},
                                                    {QStringLiteral("cBName"), u(b.name)},
                                                    {QStringLiteral("cBAccount"), accountDigits(900 + n++, 19)}});
        for (const Coded& t : kSaleTypes)
            m_db.insertRow(QStringLiteral("SaleType"), {{QStringLiteral("cSTCode"), u(t.code)},
                                                        {QStringLiteral("cSTName"), u(t.name)}});
        for (const Coded& t : kPurchaseTypes)
            m_db.insertRow(QStringLiteral("PurchaseType"), {{QStringLiteral("cPTCode"), u(t.code)},
                                                            {QStringLiteral("cPTName"), u(t.name)}});
        for (const Coded& d : kDigests)
            m_db.insertRow(QStringLiteral("GL_bDigest"), {{QStringLiteral("cid"), u(d.code)},
                                                          {QStringLiteral("ctext"), u(d.name)}});
    }

    void items()
    {
        const QString cls = QStringLiteral("01");
        // The class comes first, because the rows below go into tables whose names are derived
        // from its code.
        AddItemClass(m_db, cls, QStringLiteral("工程项目"), QStringLiteral("22"));
        // Both categories stand at the top level and have nothing below them, so grade 1 and the
        // end flag are written as fixed values.
        for (const Coded& c : kItemCategories)
            m_db.insertRow(itemCategoryTable(cls), {{QStringLiteral("cItemCcode"), u(c.code)},
                                                    {QStringLiteral("cItemCname"), u(c.name)},
                                                    {QStringLiteral("iItemCgrade"), 1},
                                                    {QStringLiteral("bItemCend"), true}});
        for (const ItemRow& i : kItems)
            m_db.insertRow(itemTableName(cls), {{QStringLiteral("citemcode"), u(i.code)},
                                                {QStringLiteral("citemname"), u(i.name)},
                                                {QStringLiteral("bclose"), false},
                                                {QStringLiteral("citemccode"), u(i.category)},
                                                {QStringLiteral("iotherused"), 0}});
    }

    // Contract types of each kind and a few contracts per side, one of
    // them closed.
    void contracts()
    {
        struct Type {
            const char* code;
            const char* name;
            const char* kind;
        };
        // The kind is stored as text in each contract too, so the spelling here decides what the
        // contracts carry. Types "01" and "02" are used with customers, "03" and "04" with
        // vendors.
        static const Type kTypes[] = {{"01", "产品销售", "销售类合同"},
                                      {"02", "工程服务", "应收类合同"},
                                      {"03", "原料采购", "采购类合同"},
                                      {"04", "外协加工", "应付类合同"}};
        for (const Type& t : kTypes)
            m_db.insertRow(QStringLiteral("cm_type"), {{QStringLiteral("cTypeCode"), u(t.code)},
                                                       {QStringLiteral("cTypeName"), u(t.name)},
                                                       {QStringLiteral("cCharacter"), u(t.kind)}});
        struct Contract {
            const char* id;
            const char* name;
            const char* type;
            // A customer or a vendor code, according to the type; both go into the same column.
            const char* partner;
            int month;
            bool closed;
        };
        static const Contract kContracts[] = {
            {"XS-001", "数控机床销售合同", "01", "C001", 1, false},
            {"XS-002", "伺服驱动器供货合同", "01", "C003", 2, false},
            {"YS-001", "生产线安装调试合同", "02", "C002", 1, false},
            {"CG-001", "冷轧钢板采购合同", "03", "V001", 1, false},
            {"YF-001", "机架外协加工合同", "04", "V002", 2, false},
            {"YF-002", "铸件外协加工合同", "04", "V003", 1, true},
        };
        const QString year = QString::number(m_year);
        for (const Contract& c : kContracts) {
            // Points to the contract's type, from which the kind is read below, so each type code
            // in kContracts must also stand in kTypes. The codes are compared as text, not by
            // address.
            const Type* type = nullptr;
            for (const Type& t : kTypes)
                if (qstrcmp(t.code, c.type) == 0) type = &t;
            // The number carries the year: for 2024 the first contract is HT2024-XS-001. The kind
            // goes into two columns, strContractKind and cCharacter, and each contract is signed
            // on the 5th of its month.
            m_db.insertRow(QStringLiteral("arap_Contract"),
                           {{QStringLiteral("strContractID"), QStringLiteral("HT%1-").arg(year) + u(c.id)},
                            {QStringLiteral("strContractName"), u(c.name)},
                            {QStringLiteral("strContractKind"), u(type->kind)},
                            {QStringLiteral("strContractType"), u(c.type)},
                            {QStringLiteral("strBisectionUnit"), u(c.partner)},
                            {QStringLiteral("cCharacter"), u(type->kind)},
                            {QStringLiteral("dSignDate"), QDate(m_year, c.month, 5).toString(Qt::ISODate)},
                            {QStringLiteral("bClosed"), c.closed}});
        }
    }

    // A few sales and purchase orders for the order picker: audited and
    // open, not yet audited, and closed after the audit.
    void orders()
    {
        struct Order {
            const char* number;
            int month, day;
            const char* partner;
            const char* dept;
            const char* person;
            qint64 money;  // whole yuan, tax 13 % on top
            // The state of an order lies in two names: with a verifier and no closer it is audited
            // and open, with neither it is not yet audited, and with both it is closed.
            const char* verifier;
            const char* closer;
            const char* memo;
        };
        // The list covers each state the picker has to tell apart: SO0004 is not audited, SO0005
        // is closed, and the others are audited and open.
        static const Order kSales[] = {
            {"SO0001", 1, 8, "C001", "0301", "004", 120000, "李秀英", "", "伺服电机 40 台"},
            {"SO0002", 2, 14, "C002", "0301", "005", 86500, "李秀英", "", "变频器及附件"},
            {"SO0003", 3, 3, "C009", "0302", "006", 254000, "李秀英", "", "控制柜 5 套"},
            {"SO0004", 3, 21, "C003", "0301", "004", 43200, "", "", "减速机"},
            {"SO0005", 4, 2, "C004", "0302", "007", 67800, "李秀英", "李秀英", "已全部发货"},
            {"SO0006", 5, 16, "C012", "0303", "008", 158000, "李秀英", "", "出口电机"},
        };
        // The person is left blank here, as the purchase order rows below have no column for it.
        // PO0003 is the order without an audit and PO0004 the closed one.
        static const Order kPurchases[] = {
            {"PO0001", 1, 5, "V001", "04", "", 98000, "李秀英", "", "冷轧板"},
            {"PO0002", 2, 10, "V002", "04", "", 215000, "李秀英", "", "螺纹钢"},
            {"PO0003", 3, 12, "V005", "04", "", 36500, "", "", "电子元件"},
            {"PO0004", 4, 1, "V003", "04", "", 72000, "李秀英", "李秀英", "已到货结清"},
        };
        // Works in whole yuan and multiplies before dividing: 120000 * 13 / 100 gives a tax of
        // 15600 and a total of 135600. The division drops fractions of a yuan, so amounts should
        // be multiples of 100, as they are in both lists; 150 would give 19 and not 19.50.
        const auto amounts = [](qint64 money) {
            const Money m = Money::fromWhole(money);
            const Money tax = Money::fromWhole(money * 13 / 100);
            return std::pair{m, tax};
        };
        for (const Order& o : kSales) {
            // These names hide the money field of the order: from here on money is the converted
            // amount and tax the amount on top of it.
            const auto [money, tax] = amounts(o.money);
            m_db.insertRow(QStringLiteral("so_somain"), {{QStringLiteral("cSOCode"), u(o.number)},
                                                         {QStringLiteral("dDate"), QDate(m_year, o.month, o.day)},
                                                         {QStringLiteral("cCusCode"), u(o.partner)},
                                                         {QStringLiteral("cDepCode"), u(o.dept)},
                                                         {QStringLiteral("cPersonCode"), u(o.person)},
                                                         {QStringLiteral("cexch_name"), QStringLiteral("人民币")},
                                                         {QStringLiteral("iExchRate"), 1.0},
                                                         {QStringLiteral("iMoney"), money},
                                                         {QStringLiteral("iTax"), tax},
                                                         {QStringLiteral("iSum"), money + tax},
                                                         {QStringLiteral("cMemo"), u(o.memo)},
                                                         {QStringLiteral("cMaker"), QStringLiteral("刘洋")},
                                                         {QStringLiteral("cVerifier"), u(o.verifier)},
                                                         {QStringLiteral("cCloser"), u(o.closer)}});
        }
        for (const Order& o : kPurchases) {
            const auto [money, tax] = amounts(o.money);
            // The arrival date is counted from this date over the end of a month where needed:
            // PO0001 of 5 January arrives on the 25th, PO0003 of 12 March on 1 April.
            const QDate date(m_year, o.month, o.day);
            m_db.insertRow(QStringLiteral("arap_PurOrder"), {{QStringLiteral("cPOID"), u(o.number)},
                                                             {QStringLiteral("dPODate"), date},
                                                             {QStringLiteral("cVenCode"), u(o.partner)},
                                                             {QStringLiteral("cDepCode"), u(o.dept)},
                                                             {QStringLiteral("cexch_name"), QStringLiteral("人民币")},
                                                             {QStringLiteral("iExchRate"), 1.0},
                                                             {QStringLiteral("iMoney"), money},
                                                             {QStringLiteral("iTax"), tax},
                                                             {QStringLiteral("iSum"), money + tax},
                                                             {QStringLiteral("dArriveDate"), date.addDays(20)},
                                                             {QStringLiteral("cMemo"), u(o.memo)},
                                                             {QStringLiteral("cMaker"), QStringLiteral("李秀英")},
                                                             {QStringLiteral("cVerifier"), u(o.verifier)},
                                                             {QStringLiteral("cCloser"), u(o.closer)}});
        }
    }

    Db& m_db;
    int m_year;
    // Filled by districts() and read by partners(); the pointers lead into kDistricts.
    QHash<QString, const District*> m_district;
};

}  // namespace

QString DemoCompanyName() { return QStringLiteral("上海恒远机电有限公司"); }

void BuildDemoAccountData(Db& account, int year)
{
    // Checked before the transaction starts. The limits themselves, 1900 and 9998, are accepted.
    if (year < 1900 || year > 9998)
        throw Error(kDemoError, QStringLiteral("BuildDemoAccountData"), QStringLiteral("会计年度[%1]不合法").arg(year));
    // The commit is reached only when every step has succeeded. A refused database, a code outside
    // its scheme or an unknown district throws before it.
    Transaction t(account);
    DemoBuilder(account, year).build();
    t.commit();
}

// Meant to follow BuildDemoAccountData, whose accounts, currencies and settlement styles it names
// by code. It belongs to a fresh account: the first part updates existing rows and could be
// repeated, but the other two insert and would add their rows again.
void AddDemoAccountSettings(Db& account)
{
    // Row, receivables' account and currency name, payables' account and
    // currency name (foreign rows name their currency).
    struct Basic {
        const char *num, *ar, *arName, *ap, *apName;
    };
    // Each row overwrites both sides of the entry with that number, also where a side is blank:
    // "05" sets an account for receivables only. Rows "31" to "33" give one account per currency,
    // for instance 112202 and 220202 for the dollar. A number without an entry in the table
    // changes nothing.
    static constexpr Basic kBasic[] = {
        {"01", "660304", "", "660304", ""},     {"02", "660302", "", "660302", ""},
        {"03", "660301", "", "660301", ""},     {"04", "660303", "", "660303", ""},
        {"05", "1231", "", "", ""},             {"06", "1121", "", "2201", ""},
        {"07", "1121", "", "2201", ""},         {"11", "6001", "", "", ""},
        {"12", "22210102", "", "", ""},         {"13", "6001", "", "", ""},
        {"21", "", "", "1402", ""},             {"22", "", "", "22210101", ""},
        {"31", "112201", "", "220201", ""},     {"32", "112202", "美元", "220202", "美元"},
        {"33", "112203", "欧元", "220203", "欧元"}, {"41", "2203", "", "1123", ""},
        {"50", "660303", "", "660303", ""},
    };
    // Settlement styles paid from the bank in each currency, cash from cash.
    static constexpr const char* kBankStyles[] = {"201", "202", "3", "4", "5", "6"};
    // The accounts must be held in the currency they are paired with: 100202 is the dollar account
    // in kAccounts and 100203 the euro one.
    static constexpr const char* kBankAccounts[][2] = {{"人民币", "100201"}, {"美元", "100202"}, {"欧元", "100203"}};

    Transaction t(account);
    for (const Basic& b : kBasic)
        account.exec(QStringLiteral("UPDATE Ap_InputCode SET cArCode = ?, cArCodeName = ?, cApCode = ?, cApCodeName = ? "
                                    "WHERE cNum = ?"),
                     {QString::fromUtf8(b.ar), QString::fromUtf8(b.arName), QString::fromUtf8(b.ap),
                      QString::fromUtf8(b.apName), QString::fromUtf8(b.num)});
    // Both sides get the same accounts and differ only in the flag. Each has one cash row and 6
    // styles times 3 currencies, so 19 rows, or 38 in all.
    for (const char* side : {"AR", "AP"}) {
        // Cash is set up in the local currency only, as the account list has no cash account for a
        // foreign one.
        account.insertRow(QStringLiteral("Ap_SStyleCode"), {{QStringLiteral("cSettleStyle"), QStringLiteral("1")},
                                                            {QStringLiteral("cExch_Name"), QStringLiteral("人民币")},
                                                            {QStringLiteral("cCode"), QStringLiteral("1001")},
                                                            {QStringLiteral("cFlag"), QString::fromLatin1(side)}});
        for (const char* style : kBankStyles)
            for (const auto& [currency, code] : kBankAccounts)
                account.insertRow(QStringLiteral("Ap_SStyleCode"),
                                  {{QStringLiteral("cSettleStyle"), QString::fromLatin1(style)},
                                   {QStringLiteral("cExch_Name"), QString::fromUtf8(currency)},
                                   {QStringLiteral("cCode"), QString::fromLatin1(code)},
                                   {QStringLiteral("cFlag"), QString::fromLatin1(side)}});
    }
    // Aging intervals as a company sets them up in its first month, worded
    // as the interval editor words them; the last one is open.
    static constexpr std::pair<int, const char*> kAging[] = {{30, "1-30"},    {60, "31-60"},    {90, "61-90"},
                                                             {180, "91-180"}, {360, "181-360"}, {0, "361以上"}};
    // The count is the last day of an interval, and the next interval starts a day later: 30
    // closes "1-30" and "31-60" follows. The open interval has no last day and stores 0. Numbers
    // are padded to two digits, "01" to "06", so they also sort correctly as text.
    for (const char* side : {"AR", "AP"})
        for (int i = 0; i < int(std::size(kAging)); ++i)
            account.insertRow(QStringLiteral("Ap_BillAge"),
                              {{QStringLiteral("cFlag"), QString::fromLatin1(side)},
                               {QStringLiteral("cNum"), QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))},
                               {QStringLiteral("iCount"), kAging[i].first},
                               {QStringLiteral("cDays"), QString::fromUtf8(kAging[i].second)}});
    t.commit();
}

}  // namespace arap
