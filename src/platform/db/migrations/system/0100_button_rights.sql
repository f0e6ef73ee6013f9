-- The function right a tool-bar button needs, per button-rights key: a
-- user without the right does not see the button. A button without a row
-- is always shown.
CREATE TABLE arap_ButtonRight (
    cKey TEXT NOT NULL,
    cButton TEXT NOT NULL,
    cAuth_ID TEXT NOT NULL,
    PRIMARY KEY (cKey, cButton)
);

-- The other-document cards: entry needs the document entry right, audit
-- and cancel audit their own rights.
INSERT INTO arap_ButtonRight (cKey, cButton, cAuth_ID) VALUES
    ('Vou_AR_AR04', 'Add', 'AR0501'),
    ('Vou_AR_AR04', 'Copy', 'AR0501'),
    ('Vou_AR_AR04', 'Modify', 'AR0501'),
    ('Vou_AR_AR04', 'Delete', 'AR0501'),
    ('Vou_AR_AR04', 'Save', 'AR0501'),
    ('Vou_AR_AR04', 'Cancel', 'AR0501'),
    ('Vou_AR_AR04', 'AddLine', 'AR0501'),
    ('Vou_AR_AR04', 'DelLine', 'AR0501'),
    ('Vou_AR_AR04', 'Sign', 'AR050101'),
    ('Vou_AR_AR04', 'CancelSign', 'AR050102'),
    ('Vou_AP_AP04', 'Add', 'AP0501'),
    ('Vou_AP_AP04', 'Copy', 'AP0501'),
    ('Vou_AP_AP04', 'Modify', 'AP0501'),
    ('Vou_AP_AP04', 'Delete', 'AP0501'),
    ('Vou_AP_AP04', 'Save', 'AP0501'),
    ('Vou_AP_AP04', 'Cancel', 'AP0501'),
    ('Vou_AP_AP04', 'AddLine', 'AP0501'),
    ('Vou_AP_AP04', 'DelLine', 'AP0501'),
    ('Vou_AP_AP04', 'Sign', 'AP050101'),
    ('Vou_AP_AP04', 'CancelSign', 'AP050102');
