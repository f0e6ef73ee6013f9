-- Purchase and outsourcing invoice lines settled from the receivables side
-- (a transfer, an endorsement) were left without their settlement date.
-- They get the date of the first processing that settled them, unless the
-- payables keep their dates.
UPDATE PurBillVouchs SET dInDate = (
    SELECT MIN(d.dRegDate) FROM Ap_Detail d JOIN PurBillVouch h ON h.PBVID = PurBillVouchs.PBVID
    WHERE d.cCoVouchType = h.cPBVBillType AND d.cCoVouchID = h.cPBVCode AND d.iBVid = PurBillVouchs.ID
      AND COALESCE(d.cCancelNo, '') <> '' AND d.cCancelNo NOT LIKE 'JZ%')
WHERE COALESCE(dInDate, '') = '' AND COALESCE(iOriTotal, 0) <> 0
  AND EXISTS (
    SELECT 1 FROM Ap_Detail d JOIN PurBillVouch h ON h.PBVID = PurBillVouchs.PBVID
    WHERE d.cCoVouchType = h.cPBVBillType AND d.cCoVouchID = h.cPBVCode AND d.iBVid = PurBillVouchs.ID
      AND d.cProcStyle IN ('9I', '9E'))
  AND NOT EXISTS (SELECT 1 FROM AccInformation WHERE cSysID = 'AP' AND cName = 'KeepInDate'
                  AND LOWER(TRIM(cValue)) IN ('true', '1'));

UPDATE OM_PurBillVouchs SET dInDate = (
    SELECT MIN(d.dRegDate) FROM Ap_Detail d JOIN OM_PurBillVouch h ON h.PBVID = OM_PurBillVouchs.PBVID
    WHERE d.cCoVouchType = h.cPBVBillType AND d.cCoVouchID = h.cPBVCode AND d.iBVid = OM_PurBillVouchs.ID
      AND COALESCE(d.cCancelNo, '') <> '' AND d.cCancelNo NOT LIKE 'JZ%')
WHERE COALESCE(dInDate, '') = '' AND COALESCE(iOriTotal, 0) <> 0
  AND EXISTS (
    SELECT 1 FROM Ap_Detail d JOIN OM_PurBillVouch h ON h.PBVID = OM_PurBillVouchs.PBVID
    WHERE d.cCoVouchType = h.cPBVBillType AND d.cCoVouchID = h.cPBVCode AND d.iBVid = OM_PurBillVouchs.ID
      AND d.cProcStyle IN ('9I', '9E'))
  AND NOT EXISTS (SELECT 1 FROM AccInformation WHERE cSysID = 'AP' AND cName = 'KeepInDate'
                  AND LOWER(TRIM(cValue)) IN ('true', '1'));
