-- The verification detail reports of both sides as the report manager's
-- definitions: a filter and nothing else (no columns, kept out of the
-- report list). The report window asks the filter dialog for the
-- condition and the verification-detail server for the rows; the data
-- source names no registered object and is never computed by the manager.

INSERT INTO RPT_GlbDEF (cSysID, cName, cGroup, cTitle, cSource, cAuthID, bSystem, bFilterOnly) VALUES ('AR', '应收核销明细表', '业务报表', '应收核销明细表', '应收核销明细表', 'AR10307', 1, 1);
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cDwCode', '客户', 1, 'code', '', 1, 0, '11' FROM RPT_GlbDEF WHERE cSysID = 'AR' AND cName = '应收核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cDwCCode', '客户分类', 2, 'code', '', 1, 0, '26' FROM RPT_GlbDEF WHERE cSysID = 'AR' AND cName = '应收核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cDwDCode', '地区分类', 3, 'code', '', 1, 0, '28' FROM RPT_GlbDEF WHERE cSysID = 'AR' AND cName = '应收核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cDeptCode', '部门', 4, 'code', '', 1, 0, '1' FROM RPT_GlbDEF WHERE cSysID = 'AR' AND cName = '应收核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cPerson', '业务员', 5, 'code', '', 1, 0, '2' FROM RPT_GlbDEF WHERE cSysID = 'AR' AND cName = '应收核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cInvCode', '存货', 6, 'code', '', 1, 0, '13' FROM RPT_GlbDEF WHERE cSysID = 'AR' AND cName = '应收核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cCode', '科目', 7, 'code', '', 1, 0, '3' FROM RPT_GlbDEF WHERE cSysID = 'AR' AND cName = '应收核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'dDate', '日期', 8, 'date', '', 1, 0, '' FROM RPT_GlbDEF WHERE cSysID = 'AR' AND cName = '应收核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cExch_Name', '币种', 9, 'code', '', 0, 0, '18' FROM RPT_GlbDEF WHERE cSysID = 'AR' AND cName = '应收核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'UnVerify', '未核销单据', 10, 'option', '包含|不包含', 0, 0, '' FROM RPT_GlbDEF WHERE cSysID = 'AR' AND cName = '应收核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'includezero', '包含已结清', 11, 'option', '是|否', 0, 0, '' FROM RPT_GlbDEF WHERE cSysID = 'AR' AND cName = '应收核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'spreadstyle', '展开方式', 12, 'option', '根据应收展开其回款|根据回款展开其应收', 0, 0, '' FROM RPT_GlbDEF WHERE cSysID = 'AR' AND cName = '应收核销明细表';

INSERT INTO RPT_GlbDEF (cSysID, cName, cGroup, cTitle, cSource, cAuthID, bSystem, bFilterOnly) VALUES ('AP', '应付核销明细表', '业务报表', '应付核销明细表', '应付核销明细表', 'AP10307', 1, 1);
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cDwCode', '供应商', 1, 'code', '', 1, 0, '12' FROM RPT_GlbDEF WHERE cSysID = 'AP' AND cName = '应付核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cDwCCode', '供应商分类', 2, 'code', '', 1, 0, '27' FROM RPT_GlbDEF WHERE cSysID = 'AP' AND cName = '应付核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cDwDCode', '地区分类', 3, 'code', '', 1, 0, '28' FROM RPT_GlbDEF WHERE cSysID = 'AP' AND cName = '应付核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cDeptCode', '部门', 4, 'code', '', 1, 0, '1' FROM RPT_GlbDEF WHERE cSysID = 'AP' AND cName = '应付核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cPerson', '业务员', 5, 'code', '', 1, 0, '2' FROM RPT_GlbDEF WHERE cSysID = 'AP' AND cName = '应付核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cInvCode', '存货', 6, 'code', '', 1, 0, '13' FROM RPT_GlbDEF WHERE cSysID = 'AP' AND cName = '应付核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cCode', '科目', 7, 'code', '', 1, 0, '3' FROM RPT_GlbDEF WHERE cSysID = 'AP' AND cName = '应付核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'dDate', '日期', 8, 'date', '', 1, 0, '' FROM RPT_GlbDEF WHERE cSysID = 'AP' AND cName = '应付核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'cExch_Name', '币种', 9, 'code', '', 0, 0, '18' FROM RPT_GlbDEF WHERE cSysID = 'AP' AND cName = '应付核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'UnVerify', '未核销单据', 10, 'option', '包含|不包含', 0, 0, '' FROM RPT_GlbDEF WHERE cSysID = 'AP' AND cName = '应付核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'includezero', '包含已结清', 11, 'option', '是|否', 0, 0, '' FROM RPT_GlbDEF WHERE cSysID = 'AP' AND cName = '应付核销明细表';
INSERT INTO RPT_FltDEF (ID, name, cCaption, iPos, cKind, cOptions, bRange, ModeEx, expression) SELECT ID, 'spreadstyle', '展开方式', 12, 'option', '根据应付展开其付款|根据付款展开其应付', 0, 0, '' FROM RPT_GlbDEF WHERE cSysID = 'AP' AND cName = '应付核销明细表';
