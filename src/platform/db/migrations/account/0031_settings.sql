-- Account-set options of every system and the names of the document and
-- processing types.

CREATE TABLE AccInformation (
    cSysID TEXT NOT NULL,
    cID TEXT,
    cName TEXT NOT NULL,
    cCaption TEXT,
    cValue TEXT,
    PRIMARY KEY (cSysID, cName)
);
CREATE INDEX ix_AccInformation_cID ON AccInformation (cSysID, cID);

-- The account set: decimals, rate basis, whether partner dealings are kept
-- in the general ledger, local currency and coding schemes (one digit per
-- level, the length of that level's part of the code).
INSERT INTO AccInformation (cSysID, cID, cName, cCaption, cValue) VALUES
    ('AA', '01', 'cBaseExch', '本位币', '人民币'),
    ('AA', '02', 'cGradeLevel', '科目编码级次', '4222'),
    ('AA', '03', 'cCustClass', '客户分类编码级次', '22'),
    ('AA', '04', 'cProvClass', '供应商分类编码级次', '22'),
    ('AA', '05', 'cAreaClass', '地区分类编码级次', '22'),
    ('AA', '06', 'cDepLevel', '部门编码级次', '22'),
    ('AA', '07', 'cSettleLevel', '结算方式编码级次', '12'),
    ('AA', '19', 'iStrsQuanDecDgt', '存货数量小数位', '2'),
    ('AA', '20', 'iStrsPriDecDgt', '存货单价小数位', '2'),
    ('AA', '21', 'iBillPrice', '开票单价小数位', '2'),
    ('AA', '23', 'bFixedExch', '固定汇率', 'True'),
    ('AA', '24', 'iCtlStlCust', '客户往来款项在总账核算', 'False'),
    ('AA', '25', 'iCtlStlProvid', '供应商往来款项在总账核算', 'False'),
    ('AA', '42', 'iNumDecDgt', '件数小数位', '2'),
    ('AA', '43', 'iExchRateDecDgt', '汇率小数位', '4'),
    ('AA', '48', 'iRateDecDgt', '税率小数位', '2');

-- Start dates of the systems: empty while a system is not in use.
INSERT INTO AccInformation (cSysID, cID, cName, cCaption, cValue) VALUES
    ('AR', '11', 'dARStartDate', '应收款管理启用日期', ''),
    ('AP', '09', 'dAPStartDate', '应付款管理启用日期', ''),
    ('GL', '00', 'dGLStartDate', '总账启用日期', ''),
    ('SA', '00', 'dSAStartDate', '销售管理启用日期', ''),
    ('PU', '00', 'dPUStartDate', '采购管理启用日期', ''),
    ('CM', '00', 'dCMStartDate', '合同管理启用日期', '');

-- Module options of the receivables side ('01' is the verification level
-- the payables side reads; '11' is taken by the start date).
INSERT INTO AccInformation (cSysID, cID, cName, cCaption, cValue) VALUES
    ('AR', '01', 'ApHXStyle', '应收款核销方式', '2'),
    ('AR', '02', 'CtlKMRefer', '控制科目依据', '1'),
    ('AR', '03', 'SaPuKMRefer', '销售科目依据', '1'),
    ('AR', '04', 'MakeShtFs', '制单方式', '1'),
    ('AR', '05', 'CtlMakeShtFs', '受控科目制单方式', '1'),
    ('AR', '06', 'ExchStyle', '汇兑损益方式', '1'),
    ('AR', '07', 'RegDateRefer', '单据审核日期依据', '0'),
    ('AR', '08', 'BadAccStyle', '坏账处理方式', '1'),
    ('AR', '10', 'ExpenseType', '代垫费用类型', 'R0'),
    ('AR', '12', 'SysAppStyle', '应收账款核算模型', '0'),
    ('AR', '13', 'DispCurAgio', '自动计算现金折扣', 'False'),
    ('AR', '14', 'IsRemote', '是否远程', 'False'),
    ('AR', '15', 'RemoteID', '远程标志号', ''),
    ('AR', '16', 'AllZDMonthEnd', '月结前全部生成凭证', 'False'),
    ('AR', '17', 'UniteDiffDirection', '方向相反的分录合并', 'False'),
    ('AR', '18', 'HXNeedZd', '核销生成凭证', 'True'),
    ('AR', '19', 'YscysNeedZd', '预收冲应收是否生成凭证', 'True'),
    ('AR', '20', 'RedStrikeNeedZd', '红票对冲生成凭证', 'True'),
    ('AR', '21', 'CustAuthCtrl', '是否启用客户权限', 'False'),
    ('AR', '22', 'DeptAuthCtrl', '是否启用部门权限', 'False'),
    ('AR', '23', 'DispInfoONBill', '录入发票显示提示信息', 'False'),
    ('AR', '24', 'CreditCtrl', '信用额度控制', 'False'),
    ('AR', '25', 'AlertType', '单据报警', '2'),
    ('AR', '26', 'AlertDays', '提前天数', '7'),
    ('AR', '27', 'CreditAlertRefer', '信用额度报警', '2'),
    ('AR', '28', 'CreditRate', '信用比率', '100'),
    ('AR', '29', 'bCheckRegister', '登记支票', 'False'),
    ('AR', '30', 'bChangTaxRate', '改变税额是否反算税率', 'False'),
    ('AR', '31', 'cTaxBanlance', '单笔容差', '0.06'),
    ('AR', '32', 'cTotalTaxBan', '整单容差', '0.36');

-- Module options of the payables side (no expense type; '09' is taken by
-- the start date).
INSERT INTO AccInformation (cSysID, cID, cName, cCaption, cValue) VALUES
    ('AP', '01', 'ApHXStyle', '应付款核销方式', '2'),
    ('AP', '02', 'CtlKMRefer', '控制科目依据', '1'),
    ('AP', '03', 'SaPuKMRefer', '采购科目依据', '1'),
    ('AP', '04', 'MakeShtFs', '制单方式', '1'),
    ('AP', '05', 'CtlMakeShtFs', '受控科目制单方式', '1'),
    ('AP', '06', 'ExchStyle', '汇兑损益方式', '1'),
    ('AP', '07', 'RegDateRefer', '单据审核日期依据', '0'),
    ('AP', '08', 'BadAccStyle', '坏账处理方式', '1'),
    ('AP', '12', 'SysAppStyle', '应付账款核算模型', '0'),
    ('AP', '13', 'DispCurAgio', '自动计算现金折扣', 'False'),
    ('AP', '14', 'IsRemote', '是否远程', 'False'),
    ('AP', '15', 'RemoteID', '远程标志号', ''),
    ('AP', '16', 'AllZDMonthEnd', '月结前全部生成凭证', 'False'),
    ('AP', '17', 'UniteDiffDirection', '方向相反的分录合并', 'False'),
    ('AP', '18', 'HXNeedZd', '核销生成凭证', 'True'),
    ('AP', '19', 'YscysNeedZd', '预付冲应付是否生成凭证', 'True'),
    ('AP', '20', 'RedStrikeNeedZd', '红票对冲生成凭证', 'True'),
    ('AP', '21', 'VendAuthCtrl', '是否启用供应商权限', 'False'),
    ('AP', '22', 'DeptAuthCtrl', '是否启用部门权限', 'False'),
    ('AP', '23', 'DispInfoONBill', '录入发票显示提示信息', 'False'),
    ('AP', '24', 'CreditCtrl', '信用额度控制', 'False'),
    ('AP', '25', 'AlertType', '单据报警', '2'),
    ('AP', '26', 'AlertDays', '提前天数', '7'),
    ('AP', '27', 'CreditAlertRefer', '信用额度报警', '2'),
    ('AP', '28', 'CreditRate', '信用比率', '100'),
    ('AP', '29', 'bCheckRegister', '登记支票', 'False'),
    ('AP', '30', 'bControlTax', '修改税额时是否改变税率', 'False'),
    ('AP', '31', 'iSingleTax', '单行容差', '0.06'),
    ('AP', '32', 'iSumTax', '合计容差', '0.36');

-- cTypeClass: 1 invoice, 2 other document, 3 receipt or payment,
-- 4 contract settlement; none for notes and processing codes. cFlag: the
-- side letters that use the code.
CREATE TABLE Ap_VouchType (
    cTypeCode TEXT NOT NULL PRIMARY KEY,
    cTypeName TEXT,
    cTypeClass TEXT,
    cFlag TEXT,
    cSign TEXT
);

INSERT INTO Ap_VouchType (cTypeCode, cTypeName, cTypeClass, cFlag) VALUES
    ('01', '专用发票', '1', 'P'),
    ('02', '普通发票', '1', 'P'),
    ('03', '运费发票', '1', 'P'),
    ('04', '废旧物资收购凭证', '1', 'P'),
    ('05', '农副产品收购凭证', '1', 'P'),
    ('06', '其他收据', '1', 'P'),
    ('11', '委外专用发票', '1', 'P'),
    ('12', '委外普通发票', '1', 'P'),
    ('13', '委外运费发票', '1', 'P'),
    ('26', '专用发票', '1', 'R'),
    ('27', '普通发票', '1', 'R'),
    ('28', '销售调拨单', '1', 'R'),
    ('29', '销售日报', '1', 'R'),
    ('48', '收款单', '3', 'RP'),
    ('49', '付款单', '3', 'RP'),
    ('50', '银行承兑汇票', NULL, 'RP'),
    ('51', '商业承兑汇票', NULL, 'RP'),
    ('60', '合同结算单', '4', 'RP'),
    ('R0', '应收单', '2', 'R'),
    ('P0', '应付单', '2', 'P');

INSERT INTO Ap_VouchType (cTypeCode, cTypeName, cTypeClass, cFlag) VALUES
    ('9A', '票据结算', NULL, 'RP'),
    ('9B', '票据计息', NULL, 'RP'),
    ('9C', '票据转出', NULL, 'RP'),
    ('9D', '票据贴现', NULL, 'RP'),
    ('9E', '票据背书', NULL, 'RP'),
    ('9F', '计提坏账', NULL, 'R'),
    ('9G', '坏账发生', NULL, 'R'),
    ('9H', '坏账收回', NULL, 'R'),
    ('9I', '应收冲应付', NULL, 'RP'),
    ('9J', '应付冲应收', NULL, 'RP'),
    ('9K', '预收冲应收', NULL, 'R'),
    ('9L', '预付冲应付', NULL, 'P'),
    ('9M', '汇兑损益', NULL, 'RP'),
    ('9N', '红票对冲', NULL, 'RP'),
    ('9O', '现金折扣', NULL, 'RP'),
    ('9P', '核销', NULL, 'RP'),
    ('9Q', '汇率差异', NULL, 'RP'),
    ('TP', '票据退回', NULL, 'RP'),
    ('XJ', '现结', NULL, 'RP'),
    ('BZ', '并账', NULL, 'RP'),
    ('ZZ', '代垫费用', NULL, 'R');
