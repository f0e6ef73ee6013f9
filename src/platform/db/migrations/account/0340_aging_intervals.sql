-- The aging intervals of each side, numbered by position; the open last
-- interval has iCount 0. The settings page and the aging-interval editor
-- keep them, the aging analyses read them.

CREATE TABLE Ap_BillAge (
    cFlag TEXT NOT NULL,
    cNum TEXT NOT NULL,
    iCount INTEGER DEFAULT 0,
    cDays TEXT,
    PRIMARY KEY (cFlag, cNum)
);
