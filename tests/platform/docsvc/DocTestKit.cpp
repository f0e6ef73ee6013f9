/*
 * Supplies the seeded account set, the sessions and the card steps that the document tests share,
 * with locks and rights kept in memory. SetUp fills the tables, session() wraps a connection with
 * user, calendar, locks and rights, and the services made from it are driven by fill, save, audit
 * and remove. Sessions of one fixture share a single lockBook, which is how one session number can
 * block another. A Session copies the login date, the closed period and the rights pointer when it
 * is built, so a test must set these before it asks for a session or service.
 */
#include "DocTestKit.h"

#include "platform/docsvc/DocXml.h"
#include "platform/db/AccountCalendar.h"

namespace arap::test {

// A lock is known by type and key together, so the same key under two types is two locks. If
// session 1 holds a pair, session 2 gets false, while session 1 asking again gets true. Repeats
// are not counted: one unlock frees the pair.
bool LockBook::lock(int session, const QString& type, const QString& key)
{
    // Held over both the lookup and the insert, so two threads cannot both find the same pair
    // free.
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto k = qMakePair(type, key);
    const auto it = m_held.constFind(k);
    if (it != m_held.constEnd() && *it != session) return false;
    m_held.insert(k, session);
    return true;
}

// Returns false when nobody holds the pair and also when another session does; in the second case
// that session keeps its lock.
bool LockBook::unlock(int session, const QString& type, const QString& key)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto k = qMakePair(type, key);
    const auto it = m_held.constFind(k);
    if (it == m_held.constEnd() || *it != session) return false;
    m_held.remove(k);
    return true;
}

// Iterating the map yields its values, which are the session numbers of the holders.
int LockBook::heldBy(int session) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    int n = 0;
    for (int s : m_held) n += s == session ? 1 : 0;
    return n;
}

// Counts the locks of all sessions together, so 0 after a test's last step shows that none was
// left behind.
int LockBook::held() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return int(m_held.size());
}

// An empty code passes even when partners are restricted. The two sets are independent: with C001
// only in readPartners, reading it is allowed and writing it is refused, and a code only in
// writePartners cannot be read.
bool TableRights::partner(const QString& code, bool write)
{
    if (!partnersRestricted || code.isEmpty()) return true;
    return write ? writePartners.contains(code) : readPartners.contains(code);
}

// Follows the partner rule with a flag and sets of its own, so restricting partners leaves
// departments open.
bool TableRights::department(const QString& code, bool write)
{
    if (!departmentsRestricted || code.isEmpty()) return true;
    return write ? writeDepartments.contains(code) : readDepartments.contains(code);
}

// The rowset is parsed on each call, so the value follows every change made to the head. A head
// without rows gives an empty string.
QString Card::value(const QString& field) const
{
    const QList<RowValues> rows = rowsetValues(head);
    return rows.isEmpty() ? QString() : rows.first().value(field);
}

// Rows count from 1, as in bodyCell. A row outside the body gives an empty string rather than an
// error, so check lineCount() where a missing line must not pass for an empty field.
QString Card::line(int row, const QString& field) const
{
    const QList<RowValues> rows = rowsetValues(body);
    return row < 1 || row > rows.size() ? QString() : rows.at(row - 1).value(field);
}

int Card::lineCount() const { return int(rowsetValues(body).size()); }

namespace {

// Table and column names go through fromLatin1 and so must be plain Latin text; Chinese text
// belongs in the values, which are handed on as given.
void add(Db& db, const char* table, std::initializer_list<std::pair<const char*, SqlValue>> values)
{
    ColumnValues cv;
    for (const auto& [k, v] : values) cv.emplace_back(QString::fromLatin1(k), v);
    db.insertRow(QString::fromLatin1(table), cv);
}

}  // namespace

// The base must run first, since conn is taken from the connection it leaves in g, and everything
// below is inserted through conn.
void DocFixture::SetUp()
{
    SessionFixture::SetUp();
    conn = g.gDb.Conn;
    Db& d = *conn;
    // The end is the first of the next month less one day, which handles months of any length: for
    // February, 2024-02-01 becomes 2024-03-01 and then 2024-02-29.
    for (int m = 1; m <= 12; ++m)
        add(d, "arap_Period", {{"iPeriod", m}, {"dBegin", QDate(2024, m, 1)}, {"dEnd", QDate(2024, m, 1).addMonths(1).addDays(-1)}});
    // The two currencies differ in bcal, so tests can meet both settings.
    add(d, "foreigncurrency", {{"cexch_name", "美元"}, {"cexch_code", "USD"}, {"bcal", 1}, {"idec", 4}});
    add(d, "foreigncurrency", {{"cexch_name", "日元"}, {"cexch_code", "JPY"}, {"bcal", 0}, {"idec", 4}});
    // Here cdate holds the month number as text, "1" to "12", not a date. The rate is the same in
    // every month, so moving a test's date within the year does not change its amounts.
    for (int m = 1; m <= 12; ++m) {
        add(d, "exch", {{"cexch_name", "美元"}, {"iType", 2}, {"cdate", QString::number(m)}, {"nflat", 7.1}});
        add(d, "exch", {{"cexch_name", "日元"}, {"iType", 2}, {"cdate", QString::number(m)}, {"nflat", 20.0}});
    }
    add(d, "Department", {{"cDepCode", "01"}, {"cDepName", "销售部"}, {"iDepGrade", 1}, {"bDepEnd", 1}});
    add(d, "Department", {{"cDepCode", "02"}, {"cDepName", "采购部"}, {"iDepGrade", 1}, {"bDepEnd", 1}});
    add(d, "Person", {{"cPersonCode", "P01"}, {"cPersonName", "李销售"}, {"cDepCode", "01"}});
    add(d, "Person", {{"cPersonCode", "P02"}, {"cPersonName", "王采购"}, {"cDepCode", "02"}});
    add(d, "AccountPeriod", {{"cAccountPID", "Z45"}, {"cAccountPName", "四十五天"}, {"iDays", 45}});
    add(d, "PayCondition", {{"cPayCode", "01"}, {"cPayName", "月结30天"}, {"iPayCreDays", 30}});
    // Condition 02 has 10 days of its own and also names Z45, which has 45, so a due date tells
    // which of the two was used. Condition 01 has just its 30 days.
    add(d, "PayCondition", {{"cPayCode", "02"}, {"cPayName", "账期45天"}, {"iPayCreDays", 10}, {"cAccountPID", "Z45"}});
    add(d, "Customer", {{"cCusCode", "C001"}, {"cCusName", "华东机电有限公司"}, {"cCusAbbName", "华东机电"},
                        {"cCusDepart", "01"}, {"cCusPPerson", "P01"}, {"cCusPayCond", "01"}, {"iid", 1}});
    // Has no department, person or payment condition, unlike C001, for tests where the partner
    // brings no such defaults.
    add(d, "Customer", {{"cCusCode", "C002"}, {"cCusName", "北方重工"}, {"cCusAbbName", "北方"}, {"iid", 2}});
    // The quote, angle brackets and ampersand show up any SQL or XML that is put together without
    // binding or escaping.
    add(d, "Customer", {{"cCusCode", "C'03"}, {"cCusName", "O'Neil <Trading> & Co"}, {"cCusAbbName", "O'Neil"}, {"iid", 3}});
    add(d, "Vendor", {{"cVenCode", "V001"}, {"cVenName", "宝山钢材"}, {"cVenAbbName", "宝钢"}, {"cVenDepart", "02"},
                      {"cVenPPerson", "P02"}, {"cVenPayCond", "02"}, {"iid", 11}});
    add(d, "Vendor", {{"cVenCode", "V002"}, {"cVenName", "江南电机"}, {"cVenAbbName", "江南"}, {"iid", 12}});
    add(d, "code", {{"ccode", "1122"}, {"ccode_name", "应收账款"}, {"cother", "AR"}, {"bend", 1}});
    add(d, "code", {{"ccode", "2202"}, {"ccode_name", "应付账款"}, {"cother", "AP"}, {"bend", 1}});
    add(d, "code", {{"ccode", "6001"}, {"ccode_name", "主营业务收入"}, {"bend", 1}});
    add(d, "code", {{"ccode", "6051"}, {"ccode_name", "其他业务收入"}, {"bend", 1}});
    // The only account seeded here with bend 0; 6601 below it extends its number and has bend 1.
    add(d, "code", {{"ccode", "66"}, {"ccode_name", "期间费用"}, {"bend", 0}});
    add(d, "code", {{"ccode", "6601"}, {"ccode_name", "销售费用"}, {"bend", 1}});
}

// SetUp does not call this, so a test that wants these accounts must do so itself. The UPDATE
// statements only change rows that already exist; with no matching row they do nothing.
void DocFixture::setPartnerAccounts()
{
    Db& d = *conn;
    d.exec("UPDATE AccInformation SET cValue = '2' WHERE cName = 'CtlKMRefer'");
    add(d, "Ap_CtrlCode", {{"itag", 2}, {"cKeyCode", "C001"}, {"cFlag", "AR"}, {"cCtrlCode", "112211"},
                           {"cCtrlCode_f", "人民币"}, {"cprecode_f", "人民币"}});
    add(d, "Ap_CtrlCode", {{"itag", 2}, {"cKeyCode", "V001"}, {"cFlag", "AP"}, {"cCtrlCode", "220211"},
                           {"cCtrlCode_f", "人民币"}, {"cPreCode", "112311"}, {"cprecode_f", "人民币"}});
    // The values are bound in the order of the placeholders, with cNum last, not in the order of
    // the parameters. One name serves both the receivable and the payable column.
    const auto basic = [&d](const char* cNum, const char* ar, const char* ap, const char* name) {
        d.exec("UPDATE Ap_InputCode SET cArCode = ?, cArCodeName = ?, cApCode = ?, cApCodeName = ? WHERE cNum = ?",
               {ar, name, ap, name, cNum});
    };
    basic("31", "112201", "220201", "人民币");
    basic("32", "112202", "220202", "美元");
    basic("41", "2203", "1123", "人民币");
    basic("50", "660303", "660301", "人民币");
}

// Session 1 works on conn, so the fixture's own queries see its uncommitted writes; any other
// number opens a new connection at each call. Two sessions built with the same number still count
// as one holder of locks.
Session DocFixture::session(const QString& side, int sessionNo) const
{
    Session s;
    s.db = sessionNo == 1 ? conn : std::shared_ptr<Db>(account->connect());
    s.side = sideOf(side);
    s.operatorId = QStringLiteral("u%1").arg(sessionNo);
    s.operatorName = sessionNo == 1 ? QStringLiteral("张会计") : QStringLiteral("刘出纳");
    s.machineName = QStringLiteral("WS%1").arg(sessionNo);
    s.loginDate = m_loginDate;
    // Loads 2024, the year of the periods SetUp adds and of the default login date.
    s.calendar = AccountCalendar::load(*s.db, 2024);
    s.lastClosedPeriod = m_lastClosed;
    s.regDateRefer = m_regDateRefer;
    s.locks = std::make_shared<BookLocks>(lockBook, sessionNo);
    s.rights = rights;
    return s;
}

std::unique_ptr<ApVouchBO> DocFixture::service(const QString& side, int sessionNo) const
{
    auto bo = std::make_unique<ApVouchBO>();
    bo->init(session(side, sessionNo));
    return bo;
}

// Fields left empty in the spec are not typed and keep what the blank card holds. A default
// DocSpec has no lines, so it gives partner C001 and 100.00 in the head and an empty body.
Card DocFixture::fill(ApVouchBO& bo, const DocSpec& spec)
{
    Card c;
    int vtId = 0;
    QString err;
    EXPECT_TRUE(bo.load(loadCondition(0, QString(), spec.blue, typeOf(spec.side), 0), c.head, c.body, vtId, err)) << err;
    const auto change = [&](const QString& cell) {
        QString e;
        EXPECT_TRUE(bo.fieldChange(cell, c.head, c.body, e)) << cell << " " << e;
    };
    const QString partner =
        spec.partner.isEmpty() ? (spec.side == QLatin1String("AP") ? QStringLiteral("V001") : QStringLiteral("C001")) : spec.partner;
    change(headCell(QStringLiteral("cDwCode"), partner));
    if (!spec.date.isEmpty()) change(headCell(QStringLiteral("dVouchDate"), spec.date));
    if (!spec.currency.isEmpty()) change(headCell(QStringLiteral("cexch_name"), spec.currency));
    if (!spec.rate.isEmpty()) change(headCell(QStringLiteral("iExchRate"), spec.rate));
    // Typed after currency and rate, so the change meets a head that already has both.
    change(headCell(QStringLiteral("iAmount_f"), spec.amountF));
    if (!spec.digest.isEmpty()) change(headCell(QStringLiteral("cDigest"), spec.digest));
    if (!spec.number.isEmpty()) change(headCell(QStringLiteral("cVouchID"), spec.number));
    int row = 0;
    for (const LineSpec& l : spec.lines) {
        ++row;
        // A copy again, so that row still addresses the new line's cells after the call.
        int line = row;
        bo.newBodyLine(c.head, c.body, line);
        change(bodyCell(row, QStringLiteral("cDirection"), l.debit ? QStringLiteral("借") : QStringLiteral("贷")));
        change(bodyCell(row, QStringLiteral("cCode"), l.account));
        change(bodyCell(row, QStringLiteral("iAmount_f"), l.amountF));
    }
    return c;
}

// One transaction spans check and save, and save is not reached when check refuses. Both report
// through the same err.
bool DocFixture::save(ApVouchBO& bo, Card& card, bool isNew, QString& err)
{
    Transaction t(*bo.session().db);
    if (!bo.check(card.head, card.body, err, isNew)) return false;
    if (!bo.save(card.head, card.body, err, isNew)) return false;
    t.commit();
    return true;
}

// Reads cLink from the head after the save, so it depends on save filling it in.
QString DocFixture::create(ApVouchBO& bo, const DocSpec& spec)
{
    Card c = fill(bo, spec);
    QString err;
    EXPECT_TRUE(save(bo, c, true, err)) << err;
    return c.value(QStringLiteral("cLink"));
}

// The first two characters of the link serve as the document type, R0 or P0 as typeOf gives them.
// A failed load is not reported, so the caller has to look at the card.
Card DocFixture::load(ApVouchBO& bo, const QString& link, int location, std::optional<bool> bplus)
{
    Card c;
    int vtId = 0;
    QString err;
    bo.load(loadCondition(1, link, bplus, link.left(2), location), c.head, c.body, vtId, err);
    return c;
}

QString DocFixture::storedVersion(const QString& link)
{
    return conn->scalar(QStringLiteral("SELECT Zorvts FROM Ap_Vouch WHERE cLink = ?"), {link}).toString();
}

namespace {

// Drops the two type characters: "R00000000001" gives "0000000001".
QString numberOf(const QString& link) { return link.mid(2); }

}  // namespace

bool DocFixture::audit(ApVouchBO& bo, const QString& link, QString& text, const QString& version)
{
    // Any text but the star, even an empty one, is passed on as it is, so a test can present an
    // outdated version.
    const QString v = version == QLatin1String("*") ? storedVersion(link) : version;
    Transaction t(*bo.session().db);
    if (!bo.audit(auditCondition(link, v, link.left(2), numberOf(link)), text)) return false;
    t.commit();
    return true;
}

bool DocFixture::cancelAudit(ApVouchBO& bo, const QString& link, QString& text, const QString& version)
{
    const QString v = version == QLatin1String("*") ? storedVersion(link) : version;
    Transaction t(*bo.session().db);
    if (!bo.cancelAudit(auditCondition(link, v, link.left(2), numberOf(link)), text)) return false;
    t.commit();
    return true;
}

// Here the version travels as an argument of its own, while for audit it is part of the condition.
bool DocFixture::remove(ApVouchBO& bo, const QString& link, QString& err, const QString& version)
{
    const QString v = version == QLatin1String("*") ? storedVersion(link) : version;
    Transaction t(*bo.session().db);
    if (!bo.deleteVouch(deleteCondition(link), err, v)) return false;
    t.commit();
    return true;
}

// Covers invoices, contracts and notes besides the documents themselves, so a side effect in those
// tables shows up too. Each table's rows follow its SQL text, which tells where a difference lies.
// A table not in the list is not compared.
QString DocFixture::snapshot()
{
    QString out;
    for (const char* sql : {"SELECT * FROM Ap_Vouch ORDER BY Auto_ID", "SELECT * FROM Ap_Vouchs ORDER BY Auto_id",
                            "SELECT * FROM Ap_Detail ORDER BY Auto_ID", "SELECT * FROM arap_Attachment ORDER BY ID",
                            "SELECT * FROM SaleBillVouch ORDER BY SBVID", "SELECT * FROM SaleBillVouchs ORDER BY AutoID",
                            "SELECT * FROM Ap_CloseBill ORDER BY iID", "SELECT * FROM Ap_CloseBills ORDER BY ID",
                            "SELECT * FROM PurBillVouch ORDER BY PBVID", "SELECT * FROM PurBillVouchs ORDER BY ID",
                            "SELECT * FROM OM_PurBillVouch ORDER BY PBVID", "SELECT * FROM OM_PurBillVouchs ORDER BY ID",
                            "SELECT * FROM CM_Balance ORDER BY cBalanceID", "SELECT * FROM CM_Balances ORDER BY balancesguid",
                            "SELECT * FROM arap_ContractMove ORDER BY ID", "SELECT * FROM Ap_Note ORDER BY Auto_ID",
                            "SELECT * FROM Ap_Note_Sub ORDER BY ID"}) {
        const RecordSet rs = conn->query(QString::fromLatin1(sql));
        out += QString::fromLatin1(sql) + QLatin1Char('\n');
        for (const QVariantList& row : rs.rows()) {
            QStringList cells;
            for (const QVariant& v : row) cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

}  // namespace arap::test
