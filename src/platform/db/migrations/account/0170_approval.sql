-- The approval of payments: the ordered approvers of a side's flow per bill
-- kind (no row: no flow) and the decisions taken on each bill.
CREATE TABLE arap_ApprovalFlow (
    cFlag TEXT NOT NULL,
    cBillKind TEXT NOT NULL,
    iStep INTEGER NOT NULL,
    cUser TEXT NOT NULL,
    PRIMARY KEY (cFlag, cBillKind, iStep)
);

CREATE TABLE arap_ApprovalLog (
    ID @ID@,
    cFlag TEXT NOT NULL,
    cBillKind TEXT NOT NULL,
    cKey TEXT NOT NULL,
    iStep INTEGER NOT NULL,
    cUser TEXT NOT NULL,
    cOpinion TEXT,
    bAgreed INTEGER NOT NULL,
    dWhen TEXT NOT NULL
);
CREATE INDEX arap_ApprovalLog_key ON arap_ApprovalLog (cFlag, cBillKind, cKey);
