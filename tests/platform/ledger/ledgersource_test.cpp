// Only the ledger layer inserts detail-ledger rows: a source file elsewhere
// that inserts into Ap_Detail fails this check.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// An INSERT statement into Ap_Detail, or the table named to an insert
// helper, in any case.
bool insertsIntoLedger(const QString& text)
{
    // The word boundary after ap_detail keeps longer names out: Ap_DetailArchive has a letter
    // right after the l, so it does not match. Because \s+ also takes line breaks, a statement
    // split after INTO is still found, and one opening quote, bracket or backtick may stand before
    // the name.
    static const QRegularExpression statement(QStringLiteral(R"(\binsert\s+into\s+["\[`]?ap_detail\b(?!\w))"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Needs the table name as the first argument, bare or inside a Qt literal wrapper, so both
    // insertSql(QStringLiteral("Ap_Detail") and insertRow("ap_detail" match.
    static const QRegularExpression helper(
        QStringLiteral(R"(\binsert\w*\s*\(\s*(QStringLiteral\s*\(\s*|QLatin1String\s*\(\s*)?u?"ap_detail")"),
        QRegularExpression::CaseInsensitiveOption);
    return statement.match(text).hasMatch() || helper.match(text).hasMatch();
}

TEST(LedgerSourceTest, TheMatcherFindsInsertsIntoTheLedgerOnly)
{
    // The x delimiter is needed because several samples contain )" themselves, which would end a
    // plain raw string early. The third sample is an ordinary literal so that its \n is a real
    // line break.
    const std::pair<const char*, bool> cases[] = {
        {R"x(db.exec("INSERT INTO Ap_Detail (cFlag) VALUES (?)"))x", true},
        {R"x(QStringLiteral("insert   into ap_detail(cflag) values (1)"))x", true},
        {"INSERT INTO\n    AP_DETAIL (cFlag)x", true},
        {R"x(INSERT INTO "Ap_Detail" (cFlag))x", true},
        {R"x(docWrite(m_s, insertSql(QStringLiteral("Ap_Detail"), row, QString()), params))x", true},
        {R"x(db.insertRow("ap_detail", values))x", true},
        {R"x(SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ?)x", false},
        {R"x(DELETE FROM Ap_Detail WHERE cCancelNo = ?)x", false},
        {R"x(INSERT INTO Ap_DetailArchive (cFlag))x", false},
        {R"x(UPDATE Ap_Detail SET cPZID = ?)x", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(insertsIntoLedger(QString::fromUtf8(text)), expected) << text;
}

TEST(LedgerSourceTest, NoSourceOutsideTheLedgerLayerInsertsLedgerRows)
{
    const QDir root(QStringLiteral(ARAP_SOURCE_DIR));
    // The closing slash limits the exemption to this folder; without it a sibling whose name
    // merely begins with "ledger" would be exempt too.
    const QString ledger = root.filePath(QStringLiteral("src/platform/ledger")) + QLatin1Char('/');
    QStringList offenders;
    int files = 0;
    for (const char* folder : {"src", "apps"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.sql")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Counted before the ledger folder is skipped, so the total shows whether the tree was
            // found at all.
            ++files;
            if (path.startsWith(ledger)) continue;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            if (insertsIntoLedger(QString::fromUtf8(f.readAll()))) offenders << root.relativeFilePath(path);
        }
    }
    // With a wrong root the iterators find nothing and the offender list stays empty, which would
    // look like a pass; this floor turns that into a failure.
    EXPECT_GT(files, 100) << "the sources were not found under " << ARAP_SOURCE_DIR;
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
