/*
 * Builds the command list on first use and answers lookups from it. Rows are appended first, for
 * AR, AP or both, and then adjusted by code, so an adjustment must come after the call that added
 * its rows. The modal flag is set in one pass once the numbered commands are in, and the two tree
 * switches are appended after that pass. A caller finds a row by id and passes it on with the
 * system id to get the claim and the window of the running side. The finished list is const, so
 * rows can be handed out by pointer.
 */
#include "shell/CommandTable.h"
#include "platform/session/Side.h"

namespace arap {

namespace {

enum Sides { Both, OnlyAR, OnlyAP };

struct Builder {
    // Refers to the caller's list, so rows land there directly and the list must outlive the
    // builder.
    QList<CommandRow>& rows;

    // Adds the row once per side it exists on.
    CommandRow& add(Sides sides, const char* code, const char* function, CommandAction action,
                    const char* windowAR = nullptr, const char* windowAP = nullptr)
    {
        // No value of Sides skips both passes, so this is set before it is dereferenced below. The
        // reference returned is the last row added, the AP row for Both, and holds only until the
        // next append, which may move the rows in memory.
        CommandRow* last = nullptr;
        for (const char* side : {"AR", "AP"}) {
            // The second letter tells the sides apart: with OnlyAR the "AP" pass is skipped, so
            // code 1020601 gives AR1020601 and no AP row.
            if ((sides == OnlyAR && side[1] == 'P') || (sides == OnlyAP && side[1] == 'R')) continue;
            CommandRow r;
            r.id = QLatin1String(side) + QLatin1String(code);
            r.function = QString::fromUtf8(function);
            r.action = action;
            if (windowAR) r.windowAR = QLatin1String(windowAR);
            // Both rows of a pair carry both window names. One name serves both sides; 1010203
            // gives two, so AR gets CustomerClass.ICustomerClass and AP gets VendorCls.IVenClass.
            // With no name, as for 10501, both stay empty.
            r.windowAP = windowAP ? QLatin1String(windowAP) : r.windowAR;
            rows.append(r);
            last = &rows.last();
        }
        return *last;
    }
    // The same row under a further id of both sides or one.
    void alias(Sides sides, const char* code, const CommandRow& like)
    {
        for (const char* side : {"AR", "AP"}) {
            if ((sides == OnlyAR && side[1] == 'P') || (sides == OnlyAP && side[1] == 'R')) continue;
            // Copies every field and replaces only the id. The alias is a row of its own, so a
            // later change made under the first code does not reach it and has to name the alias's
            // code as well.
            CommandRow r = like;
            r.id = QLatin1String(side) + QLatin1String(code);
            rows.append(r);
        }
    }
};

// Sets the fields of every row added by one call (both sides).
template <typename F>
void each(QList<CommandRow>& rows, const QString& code, F&& f)
{
    // Compares the whole id after its two side letters, so "10207" does not match a longer code
    // that starts the same. Rows are matched by code and not by the call that added them: "10210"
    // reaches AR10210 and AP10210, which are different commands. A code with no row yet changes
    // nothing, without an error.
    for (CommandRow& r : rows)
        if (r.id.mid(2) == code) f(r);
}

QList<CommandRow> build()
{
    QList<CommandRow> rows;
    Builder b{rows};
    const auto W = CommandAction::Window;

    // Settings.
    b.add(Both, "10101", "初始设置", CommandAction::InitialSettings, "frmKmset");
    b.add(Both, "1010201", "地区分类", W, "DistrictClass.IDistrictClass");
    b.add(Both, "1010202", "存货分类", W, "InvenClass.IInvenClass");
    b.add(Both, "1010203", "客户分类/供应商分类", W, "CustomerClass.ICustomerClass", "VendorCls.IVenClass");
    b.add(Both, "1010301", "外币", CommandAction::ClaimedEditor, "WbSet.clsWbSet");
    b.add(Both, "1010302", "部门档案", W, "Depart.IDepart");
    b.add(Both, "1010303", "存货档案", W, "Inventory.IIventory");
    b.add(Both, "1010304", "结算方式", W, "SettleStyle.ISettleStyle");
    b.add(Both, "1010305", "付款条件", W, "PayCondition.IPayCon");
    b.add(Both, "1010306", "职员档案", W, "Person.IPerson");
    b.add(Both, "1010307", "客户档案/供应商档案", W, "Customer.clsCustomer", "Vendor.IVendor");
    b.add(Both, "1010308", "会计科目", CommandAction::ClaimedEditor, "KmSet.clsKMSet");
    b.add(Both, "10104", "单据设计", CommandAction::ClaimedEditor, "BillDesign.clsBillDesign");
    b.add(Both, "10105", "自定义项", W, "UserDef.IUserDef");
    b.add(Both, "10108", "单据编号设置", W, "ZorvBillComponent.clsBillComponent");
    b.add(Both, "10106", "期初余额", W, "frmbFilter");
    b.add(Both, "10107", "选项", CommandAction::Options, "frmAccParaSet");
    // With claimWhole set, the claim is the same on both sides, so AR and AP compete for the one
    // name AS028Q.
    each(rows, QStringLiteral("1010301"), [](CommandRow& r) {
        r.claim = QStringLiteral("AS028Q");
        r.claimWhole = true;
    });
    each(rows, QStringLiteral("1010308"), [](CommandRow& r) {
        r.claim = QStringLiteral("AS027Q");
        r.claimWhole = true;
    });
    each(rows, QStringLiteral("10104"), [](CommandRow& r) {
        r.claim = QStringLiteral("AS033");
        r.claimWhole = true;
        // Bill kind 1, opened with (0, "", True).
        r.members.insert(QStringLiteral("iBillKind"), 1);
    });
    // Without claimWhole the system id goes in front: the claim becomes AR0808 or AP0808, and the
    // two sides do not block each other.
    each(rows, QStringLiteral("10107"), [](CommandRow& r) { r.claim = QStringLiteral("0808"); });

    // Daily work.
    b.add(Both, "1020101", "单据录入", W, "frmTypeSel");
    each(rows, QStringLiteral("1020101"), [](CommandRow& r) { r.members.insert(QStringLiteral("bFirst"), false); });
    b.add(Both, "1020102", "单据处理", W, "frmVouchTJ");
    // Taken as a copy, because the alias calls append to the same list and could invalidate a
    // reference into it. It is the AP row, but it holds the windows of both sides and alias
    // replaces its id, so it serves for AR too.
    const CommandRow processing = rows.last();
    // The short codes differ by side: 10210 is this command on AR but the online bank on AP, where
    // this command has 10211. Code 10209 is the online bank on AR and the choice of payments on
    // AP.
    b.alias(OnlyAR, "10210", processing);
    b.alias(OnlyAP, "10211", processing);
    b.add(Both, "1020103", "合同结算单", W, "frmBalanceQuery");
    b.add(Both, "1020201", "收款单据录入/付款单据录入", CommandAction::ReceiptEntry, "frmCloseLr");
    each(rows, QStringLiteral("1020201"), [](CommandRow& r) { r.claim = QStringLiteral("22101"); });
    b.add(Both, "1020202", "收款单据审核/付款单据审核", W, "frmCloseTJ");
    b.add(Both, "1020301", "手工核销", W, "FrmHxTJ");
    // Manual and automatic settlement open the same window, FrmHxTJ; IsAuto is the one member that
    // differs between them. Assigning the whole map drops any members set earlier, whereas insert
    // keeps them.
    each(rows, QStringLiteral("1020301"), [](CommandRow& r) {
        r.members = {{QStringLiteral("IsAuto"), false}, {QStringLiteral("CancelMode"), 1},
                     {QStringLiteral("bSameHx"), true}};
    });
    b.add(Both, "1020302", "自动核销", W, "FrmHxTJ");
    each(rows, QStringLiteral("1020302"), [](CommandRow& r) {
        r.members = {{QStringLiteral("IsAuto"), true}, {QStringLiteral("CancelMode"), 1},
                     {QStringLiteral("bSameHx"), true}};
    });
    b.add(OnlyAR, "10209", "网上银行", W, "FrmExportData");
    b.add(OnlyAP, "10210", "网上银行", W, "FrmExportData");
    b.add(OnlyAP, "10209", "选择付款", W, "frmFilter");
    b.add(Both, "10204", "票据管理", W, "frmPjFind");
    b.add(Both, "1020501", "应收冲应收/应付冲应付", W, "frmBZ");
    each(rows, QStringLiteral("1020501"), [](CommandRow& r) { r.claim = QStringLiteral("050504"); });
    b.add(Both, "1020502", "预收冲应收/预付冲应付", W, "frmYscys");
    each(rows, QStringLiteral("1020502"), [](CommandRow& r) { r.claim = QStringLiteral("050501"); });
    b.add(Both, "1020503", "应收冲应付/应付冲应收", W, "frmYscyf");
    each(rows, QStringLiteral("1020503"), [](CommandRow& r) { r.claim = QStringLiteral("050502"); });
    b.add(Both, "102050401", "手工对冲", W, "FrmRedTJ");
    each(rows, QStringLiteral("102050401"), [](CommandRow& r) { r.members = {{QStringLiteral("IsAuto"), false}}; });
    b.add(Both, "102050402", "自动对冲", W, "FrmRedTJ");
    each(rows, QStringLiteral("102050402"), [](CommandRow& r) { r.members = {{QStringLiteral("IsAuto"), true}}; });
    b.add(Both, "10207", "汇兑损益", W, "FrmHdsy");
    each(rows, QStringLiteral("10207"), [](CommandRow& r) { r.claim = QStringLiteral("0507"); });
    b.add(OnlyAR, "1020601", "计提坏账准备", CommandAction::BadDebtProvision);
    b.add(OnlyAR, "1020602", "坏账发生", CommandAction::BadDebtOccurrence, "frmBoccur");
    b.add(OnlyAR, "1020603", "坏账收回", CommandAction::BadDebtRecovery, "frmBback");
    b.add(OnlyAR, "1020604", "坏账查询", CommandAction::BadDebtQuery, "frmBfind");
    b.add(Both, "10208", "制单处理", W, "frmZdCX");
    b.add(Both, "10502", "取消操作", W, "frmCancelTJ");
    // Runs after the rows above exist, aliases included, since the aliases were copied while
    // yearCheck was still false. Of the daily commands, 10204 and 1020604 are not listed and keep
    // false. A new command that must be refused after the carry-forward needs its code added here.
    for (const char* code : {"1020101", "1020102", "1020103", "1020201", "1020202", "1020301", "1020302", "10209",
                             "10210", "10211", "1020501", "1020502", "1020503", "102050401", "102050402", "10207",
                             "1020601", "1020602", "1020603", "10208", "10502"})
        each(rows, QLatin1String(code), [](CommandRow& r) { r.yearCheck = true; });

    // Queries, reports and analyses.
    b.add(Both, "10301", "发票查询", W, "FrmFindFP");
    b.add(Both, "10302", "应收单查询/应付单查询", W, "FrmFindDJ");
    b.add(Both, "10303", "收款单查询/付款单查询", W, "FrmFindJSD");
    b.add(Both, "10304", "凭证查询", W, "frmPZ");
    // A second id for the function and window of 10304, added as a full row and not through alias;
    // a change to one has to be made to the other.
    b.add(Both, "106", "凭证查询", W, "frmPZ");
    b.add(Both, "10305", "到期预警", W, "frmAlertTJ");
    b.add(Both, "10306", "信用预警", W, "frmAlertXyTJ");
    b.add(Both, "10307", "核销明细表", W, "ShowCancelDetail");
    b.add(Both, "10401", "我的账表", W, "frmTableManager");
    b.add(Both, "1040201", "业务总账", W, "ShowTotalReport");
    b.add(Both, "1040202", "业务余额表", W, "ShowBalanceReport");
    b.add(Both, "1040203", "业务明细账", W, "ShowDetailReport");
    b.add(Both, "1040204", "对账单", W, "ShowStatementReport");
    b.add(Both, "1040205", "与总账对账", CommandAction::Reconciliation, "frmDZTJ");
    b.add(Both, "1040301", "账龄分析", W, "RunAgeAnalysis");
    b.add(Both, "1040302", "收款账龄分析/付款账龄分析", W, "FrmYSSKFX1");
    each(rows, QStringLiteral("1040302"), [](CommandRow& r) {
        r.members = {{QStringLiteral("SCXform"), QStringLiteral("FrmYSSKFX2")}};
    });
    b.add(Both, "1040303", "欠款分析", W, "FrmYSQKFX1");
    b.add(Both, "1040304", "收款预测/付款预测", W, "frmSkyc");
    b.add(Both, "1040401", "科目明细账", W, "FrmYETJKH");
    // FrmYETJKH serves both 1040401 and 1040402, and SCXform is what tells them apart: FrmYEKMMXZ
    // for the first, FrmYEKMCX for the second.
    each(rows, QStringLiteral("1040401"), [](CommandRow& r) {
        r.members = {{QStringLiteral("SCXform"), QStringLiteral("FrmYEKMMXZ")}};
    });
    b.add(Both, "1040402", "科目余额表", W, "FrmYETJKH");
    each(rows, QStringLiteral("1040402"), [](CommandRow& r) {
        r.members = {{QStringLiteral("SCXform"), QStringLiteral("FrmYEKMCX")}};
    });

    // Period end and remote transfer.
    b.add(Both, "10501", "远程应用", CommandAction::RemoteTransfer);
    b.add(Both, "1050301", "月末结账", CommandAction::MonthEnd, "frmEnd");
    each(rows, QStringLiteral("1050301"), [](CommandRow& r) { r.claim = QStringLiteral("0509"); });
    b.add(Both, "1050302", "取消月结", CommandAction::CancelClosing, "frmQXJZ");
    each(rows, QStringLiteral("1050302"), [](CommandRow& r) { r.claim = QStringLiteral("0806"); });

    // Modal unless the row opens a modeless window or runs a routine.
    for (CommandRow& r : rows) {
        const QString code = r.id.mid(2);
        // The codes carry no side, so an entry covers AR and AP alike. A new row is modal unless
        // its code is added here.
        static const QStringList modeless{QStringLiteral("10101"),   QStringLiteral("1020201"), QStringLiteral("1020601"),
                                          QStringLiteral("1020604"), QStringLiteral("10307"),   QStringLiteral("10401"),
                                          QStringLiteral("1040201"), QStringLiteral("1040202"), QStringLiteral("1040203"),
                                          QStringLiteral("1040204"), QStringLiteral("1040301"), QStringLiteral("10501")};
        if (!modeless.contains(code)) r.modal = true;
    }

    // The command tree's own switches.
    for (const char* special : {"FIXME", "CLOSEME"}) {
        // These ids have no side prefix and exist once. They are added after the modal pass, so
        // modal stays false, and they are in upper case because FindCommand compares against an
        // upper-case id.
        CommandRow r;
        r.id = QLatin1String(special);
        r.function = QStringLiteral("显示命令窗口");
        r.action = CommandAction::TreeSwitch;
        rows.append(r);
    }
    return rows;
}

}  // namespace

const QList<CommandRow>& CommandTable()
{
    // Initialised once, at the first call, and kept until the program ends, which keeps the
    // pointers from FindCommand valid.
    static const QList<CommandRow> rows = build();
    return rows;
}

const CommandRow* FindCommand(const QString& cMenuId)
{
    // Case is evened out but blanks are not trimmed: "ar10101" finds AR10101, " AR10101" finds
    // nothing.
    const QString id = cMenuId.toUpper();
    for (const CommandRow& r : CommandTable())
        if (r.id == id) return &r;
    return nullptr;
}

QString CommandClaim(const CommandRow& row, const QString& sysId)
{
    // Tested first, because a row without a claim would otherwise yield the bare system id as its
    // claim.
    if (row.claim.isEmpty()) return QString();
    return row.claimWhole ? row.claim : sysId + row.claim;
}

QString CommandWindow(const CommandRow& row, const QString& sysId)
{
    // Any side other than AP takes the AR window. The result is empty for rows that name no
    // window.
    return sideOf(sysId) == Side::AP ? row.windowAP : row.windowAR;
}

}  // namespace arap
