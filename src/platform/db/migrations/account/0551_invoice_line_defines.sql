-- The code-remark items of invoice lines (userdefineb28 and on) name the
-- lines' user-defined items 14 to 21, which the lines lacked.
ALTER TABLE SaleBillVouchs ADD COLUMN cDefine14 TEXT;
ALTER TABLE SaleBillVouchs ADD COLUMN cDefine15 TEXT;
ALTER TABLE SaleBillVouchs ADD COLUMN cDefine16 TEXT;
ALTER TABLE SaleBillVouchs ADD COLUMN cDefine17 TEXT;
ALTER TABLE SaleBillVouchs ADD COLUMN cDefine18 TEXT;
ALTER TABLE SaleBillVouchs ADD COLUMN cDefine19 TEXT;
ALTER TABLE SaleBillVouchs ADD COLUMN cDefine20 TEXT;
ALTER TABLE SaleBillVouchs ADD COLUMN cDefine21 TEXT;
ALTER TABLE PurBillVouchs ADD COLUMN cDefine14 TEXT;
ALTER TABLE PurBillVouchs ADD COLUMN cDefine15 TEXT;
ALTER TABLE PurBillVouchs ADD COLUMN cDefine16 TEXT;
ALTER TABLE PurBillVouchs ADD COLUMN cDefine17 TEXT;
ALTER TABLE PurBillVouchs ADD COLUMN cDefine18 TEXT;
ALTER TABLE PurBillVouchs ADD COLUMN cDefine19 TEXT;
ALTER TABLE PurBillVouchs ADD COLUMN cDefine20 TEXT;
ALTER TABLE PurBillVouchs ADD COLUMN cDefine21 TEXT;
