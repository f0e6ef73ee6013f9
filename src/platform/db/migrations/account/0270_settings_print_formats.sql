-- The print templates of the settings window's grids: control accounts
-- (23), product accounts (24), settlement-style accounts (25), aging
-- intervals (26), alarm levels (27) and document types (28), on both sides.
INSERT INTO PrintEx (csystemname, ntablenum, ititleres, crespathhead, crespathtail, cpapertype, borientation) VALUES
    ('AR', 23, 2, 'Title23.xml', 'Tail.xml', '9', 0),
    ('AR', 24, 2, 'Title24.xml', 'Tail.xml', '9', 0),
    ('AR', 25, 2, 'Title25.xml', 'Tail.xml', '9', 0),
    ('AR', 26, 2, 'Title26.xml', 'Tail.xml', '9', 0),
    ('AR', 27, 2, 'Title27.xml', 'Tail.xml', '9', 0),
    ('AR', 28, 2, 'Title28.xml', 'Tail.xml', '9', 0),
    ('AP', 23, 2, 'Title23.xml', 'Tail.xml', '9', 0),
    ('AP', 24, 2, 'Title24.xml', 'Tail.xml', '9', 0),
    ('AP', 25, 2, 'Title25.xml', 'Tail.xml', '9', 0),
    ('AP', 26, 2, 'Title26.xml', 'Tail.xml', '9', 0),
    ('AP', 27, 2, 'Title27.xml', 'Tail.xml', '9', 0),
    ('AP', 28, 2, 'Title28.xml', 'Tail.xml', '9', 0);
