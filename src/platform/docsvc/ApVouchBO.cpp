#include "platform/docsvc/ApVouchBO.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DocNumbering.h"
#include "platform/docsvc/DocSql.h"
#include "platform/docsvc/DueDateSvc.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/StoredCardTemplates.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/ItemClass.h"
#include "platform/suite/Login.h"
#include "platform/suite/RightsSvc.h"
#include "platform/suite/SysInfo.h"

#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace arap {

namespace {

enum class Kind { Code, Text, Date, Amount, Real, Int, Flag };

struct Col {
    QString name;
    Kind kind;
};

Col col(const char* name, Kind kind) { return {QString::fromLatin1(name), kind}; }

// Head columns the card fills; the rowset spells them as the table does
// (caccountpdate as the cards read it).
const std::vector<Col>& headInputColumns()
{
    static const std::vector<Col> cols = [] {
        std::vector<Col> c{
            col("cVouchType", Kind::Code),     col("cVouchID", Kind::Code),      col("dVouchDate", Kind::Date),
            col("cDwCode", Kind::Code),        col("cDeptCode", Kind::Code),     col("cPerson", Kind::Code),
            col("cCode", Kind::Code),          col("cDigest", Kind::Text),       col("bd_c", Kind::Flag),
            col("cexch_name", Kind::Code),     col("iExchRate", Kind::Real),     col("iAmount", Kind::Amount),
            col("iAmount_f", Kind::Amount),    col("iAmount_s", Kind::Real),     col("cPayCode", Kind::Code),
            col("cPayName", Kind::Text),       col("caccountpid", Kind::Code),   col("caccountpname", Kind::Text),
            col("caccountpdate", Kind::Date),  col("cItem_Class", Kind::Code),   col("cItemCode", Kind::Code),
            col("cItemName", Kind::Text),      col("cCoVouchType", Kind::Code),  col("cCoVouchID", Kind::Code),
            col("cSrcNo", Kind::Code),         col("cVouchID1", Kind::Code),     col("bChecked", Kind::Flag),
            col("VT_ID", Kind::Int),
        };
        for (int i = 1; i <= 16; ++i) {
            Kind k = Kind::Text;
            if (i == 4 || i == 6) k = Kind::Date;
            else if (i == 5 || i == 15) k = Kind::Int;
            else if (i == 7 || i == 16) k = Kind::Real;
            c.push_back({QStringLiteral("cDefine%1").arg(i), k});
        }
        return c;
    }();
    return cols;
}

// Head columns only the service writes.
const std::vector<Col>& headServiceColumns()
{
    static const std::vector<Col> cols{
        col("cLink", Kind::Code),       col("cFlag", Kind::Code),       col("iRAmount", Kind::Amount),
        col("iRAmount_f", Kind::Amount), col("iRAmount_s", Kind::Real),  col("cOperator", Kind::Text),
        col("cCheckMan", Kind::Text),   col("cPZID", Kind::Code),       col("bStartFlag", Kind::Flag),
        col("bPerform", Kind::Flag),    col("Zorvts", Kind::Int),
    };
    return cols;
}

const std::vector<Col>& lineColumns()
{
    static const std::vector<Col> cols = [] {
        std::vector<Col> c{
            col("bd_c", Kind::Flag),        col("cCode", Kind::Code),       col("cDigest", Kind::Text),
            col("iAmount", Kind::Amount),   col("iAmount_f", Kind::Amount), col("iAmount_s", Kind::Real),
            col("cExch_Name", Kind::Code),  col("iExchRate", Kind::Real),   col("cDwCode", Kind::Code),
            col("cDeptCode", Kind::Code),   col("cPerson", Kind::Code),     col("cItem_Class", Kind::Code),
            col("cItemCode", Kind::Code),   col("cItemName", Kind::Text),
        };
        for (int i = 22; i <= 37; ++i) c.push_back({QStringLiteral("cDefine%1").arg(i), Kind::Text});
        return c;
    }();
    return cols;
}

const QString kGone = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
const QString kStale = QStringLiteral("该单据已被其他人修改，请执行刷新功能后再试。");
const QString kAuditedNoModify = QStringLiteral("该单据已审核，不能修改。");
const QString kAuditedNoDelete = QStringLiteral("该单据已审核，不能删除。");
const QString kDuplicateNumber = QStringLiteral("单据编号重复");
const QString kUnbalanced = QStringLiteral("表头金额与表体金额不平衡。");
const QString kDateMonthClosed = QStringLiteral("单据日期所在月已结账，请重新输入日期");
const QString kAdvanceExpenseNoDelete = QStringLiteral("代垫费用生成的应收单不能删除。");
const QString kAttachmentsFirst = QStringLiteral("请先请删除单据附件！");
const QString kNextYear = QStringLiteral("下年度单据不能在本年度审核，若想审核请修改选项中的[单据审核日期依据]。");
const QString kPeriodClosedSuffix = QStringLiteral("月份已结账，请修改选项中的[单据审核日期依据]。");
const QString kNoLocks = QStringLiteral("没有记录锁服务，不能弃审。");

constexpr int kMaxNumberTries = 20;
// The earliest date the date columns take.
constexpr int kFirstYear = 1753;

QString amountText(Money m)
{
    // Two decimals at least; the third and fourth only when they are used.
    QString t = m.toString(4);
    while (t.endsWith(QLatin1Char('0')) && t.indexOf(QLatin1Char('.')) < t.size() - 3) t.chop(1);
    return t;
}

std::optional<Money> parseAmount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return Money();
    if (auto m = Money::parse(t)) return m;
    return Money::parse(t, QLocale::c());
}

std::optional<double> parseReal(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok) return v;
    const double w = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional<double>(w) : std::nullopt;
}

// "yyyy-MM-dd", "yyyy/MM/dd" or "yyyy.MM.dd", a time after "T" or a blank
// left out.
QDate parseDate(const QString& text)
{
    static const QRegularExpression timePart(QStringLiteral("[T ]"));
    QString t = text.trimmed();
    const int cut = t.indexOf(timePart);
    if (cut > 0) t = t.left(cut);
    t.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    if (!d.isValid() || d.year() < kFirstYear) return QDate();
    return d;
}

QString flagText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

QString fieldText(const Field& f, Kind k)
{
    if (f.isNull()) return QString();
    switch (k) {
    case Kind::Amount: return amountText(f.toMoney());
    case Kind::Real: return QString::number(f.toDouble(), 'g', 15);
    case Kind::Int: return QString::number(f.toInt64());
    case Kind::Flag: return flagText(f.toBool());
    case Kind::Date: return dateText(parseDate(f.toString()));
    case Kind::Code:
    case Kind::Text: return f.toString();
    }
    return f.toString();
}

// The value to store for a rowset text; false when the text is no value of
// the kind. Codes are trimmed; free text is kept as typed; empty is Null
// (amounts 0).
bool toSql(const QString& text, Kind k, SqlValue& out)
{
    const QString t = text.trimmed();
    switch (k) {
    case Kind::Code:
        out = t.isEmpty() ? SqlValue(kNull) : SqlValue(t);
        return true;
    case Kind::Text:
        out = text.isEmpty() ? SqlValue(kNull) : SqlValue(text);
        return true;
    case Kind::Date: {
        if (t.isEmpty()) {
            out = kNull;
            return true;
        }
        const QDate d = parseDate(t);
        if (!d.isValid()) return false;
        out = d;
        return true;
    }
    case Kind::Amount: {
        const auto m = parseAmount(t);
        if (!m) return false;
        out = *m;
        return true;
    }
    case Kind::Real: {
        if (t.isEmpty()) {
            out = kNull;
            return true;
        }
        const auto v = parseReal(t);
        if (!v) return false;
        out = *v;
        return true;
    }
    case Kind::Int: {
        if (t.isEmpty()) {
            out = kNull;
            return true;
        }
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (!ok) return false;
        out = SqlValue(v);
        return true;
    }
    case Kind::Flag:
        out = xmlFlag(t);
        return true;
    }
    return false;
}

// The stored form of a value, to tell a changed column from an unchanged one.
QString canonical(const QVariant& v, Kind k)
{
    if (v.isNull() || !v.isValid()) return QString();
    switch (k) {
    case Kind::Amount: return QString::number(Money::fromVariant(v).units());
    case Kind::Real: return QString::number(v.toDouble(), 'g', 15);
    case Kind::Int:
    case Kind::Flag: return QString::number(v.toLongLong());
    default: return v.toString();
    }
}

bool isOwnType(const QString& type, const QString& sideLetter)
{
    return type.size() == 2 && type.at(0) == sideLetter.at(0) && type.at(1).isDigit();
}

// The text before the first blank: lists show "code name".
QString codePart(const QString& text)
{
    const QString t = text.trimmed();
    const int blank = t.indexOf(QLatin1Char(' '));
    return blank < 0 ? t : t.left(blank);
}

struct PartnerColumns {
    QString table, code, name, abbr, depart, person, payCond, nameKey, abbrKey;
};

PartnerColumns partnerColumns(bool ap)
{
    if (ap)
        return {QStringLiteral("Vendor"),      QStringLiteral("cVenCode"),    QStringLiteral("cVenName"),
                QStringLiteral("cVenAbbName"), QStringLiteral("cVenDepart"),  QStringLiteral("cVenPPerson"),
                QStringLiteral("cVenPayCond"), QStringLiteral("cVenName"),    QStringLiteral("cVenAbbName")};
    return {QStringLiteral("Customer"),    QStringLiteral("cCusCode"),   QStringLiteral("cCusName"),
            QStringLiteral("cCusAbbName"), QStringLiteral("cCusDepart"), QStringLiteral("cCusPPerson"),
            QStringLiteral("cCusPayCond"), QStringLiteral("cCusName"),   QStringLiteral("cCusAbbName")};
}

// blue on AR is a debit document, blue on AP a credit one.
bool debitFor(bool blue, bool ap) { return blue != ap; }

// A line deleted on the card.
bool isDeleted(const RowValues& l)
{
    return l.value(QStringLiteral("editprop")).trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
}

// Debit +, credit -.
Money signedAmount(const RowValues& r, const QString& field)
{
    const Money m = parseAmount(r.value(field)).value_or(Money());
    return xmlFlag(r.value(QStringLiteral("bd_c"))) ? m : -m;
}

}  // namespace

struct ApVouchBO::Doc {
    RowValues head;
    QList<RowValues> lines;  // every body row, those marked "D" included
};

struct ApVouchBO::Located {
    RecordSet row;
    qint64 autoId = 0;
    QString cLink;
    QString type;
    QString number;
    qint64 version = 0;
    QString checker;
    QString partner;
    QString department;
};

ApVouchBO::ApVouchBO() = default;
ApVouchBO::~ApVouchBO() = default;

bool ApVouchBO::init(Login& login, std::shared_ptr<Db>& conn, std::shared_ptr<SysInfo>& sysInfo, QString& errText)
{
    errText.clear();
    if (!login.isLoggedIn()) {
        errText = QStringLiteral("尚未登录。");
        return false;
    }
    if (!conn) conn = login.accountDb();
    if (!sysInfo) {
        sysInfo = std::make_shared<SysInfo>();
        if (!sysInfo->Init(login)) {
            errText = sysInfo->LastError();
            return false;
        }
    }
    DocSession s;
    s.db = conn;
    s.sysId = sysInfo->SysID();
    s.operatorId = login.UserId();
    s.operatorName = sysInfo->OperatorName().isEmpty() ? login.UserName() : sysInfo->OperatorName();
    s.machineName = login.MachineName();
    s.loginDate = sysInfo->LoginDate();
    s.calendar = sysInfo->Calendar();
    s.lastClosedPeriod = qMax(0, sysInfo->LastClosedPeriod());
    if (!sysInfo->LocalCurrency().isEmpty()) s.localCurrency = sysInfo->LocalCurrency();
    s.regDateRefer = sysInfo->RegDateRefer();
    s.fixedExch = sysInfo->AccountOption(QStringLiteral("bFixedExch")).compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;

    try {
        // The caller keeps the login for the service's life.
        const std::shared_ptr<Login> held(&login, [](Login*) {});
        s.rights = std::make_shared<RightsSvcDocRights>(
            std::make_shared<RightsSvc>(login.systemDb(), conn,
                                        RightsScope{login.AccId(), login.UserId(), login.IsSupervisor(), s.sysId}),
            s.sysId, sysInfo->PartnerAuthCtrl(), sysInfo->DeptAuthCtrl());
        s.locks = std::make_shared<DocLockSvcLocks>(std::make_shared<DocLockSvc>(held));
    } catch (const Error& e) {
        errText = e.description();
        return false;
    }
    s.templates = std::make_shared<StoredCardTemplates>(conn, login.UserId(), login.IsSupervisor());
    init(std::move(s));
    return true;
}

void ApVouchBO::init(DocSession session)
{
    m_s = std::move(session);
    m_readable.clear();
    m_provisional.clear();
    m_typeClass.clear();
}

QStringList ApVouchBO::headFields() const
{
    const PartnerColumns p = partnerColumns(m_s.isAp());
    QStringList f{QStringLiteral("auto_id"), QStringLiteral("cLink"), QStringLiteral("cFlag"),
                  QStringLiteral("cVouchType"), QStringLiteral("cVouchID"), QStringLiteral("dVouchDate"),
                  QStringLiteral("cDwCode"), p.abbrKey, p.nameKey, QStringLiteral("cDeptCode"),
                  QStringLiteral("cDepName"), QStringLiteral("cPerson"), QStringLiteral("cPersonName")};
    for (const Col& c : headInputColumns())
        if (!f.contains(c.name, Qt::CaseInsensitive)) f << c.name;
    for (const Col& c : headServiceColumns())
        if (!f.contains(c.name, Qt::CaseInsensitive)) f << c.name;
    return f;
}

QStringList ApVouchBO::bodyFields()
{
    QStringList f{QStringLiteral("Auto_id"), QStringLiteral("cLink"), QStringLiteral("cDirection")};
    for (const Col& c : lineColumns()) f << c.name;
    f << QStringLiteral("editprop");
    return f;
}

// ---------------------------------------------------------------- reading

ApVouchBO::Doc ApVouchBO::readDoc(const QDomDocument& head, const QDomDocument& body) const
{
    Doc d;
    const QList<RowValues> heads = rowsetValues(head);
    if (!heads.isEmpty()) d.head = heads.first();
    d.lines = rowsetValues(body);
    return d;
}

void ApVouchBO::writeDoc(const Doc& d, QDomDocument& head, QDomDocument& body) const
{
    head = makeRowset(headFields(), {d.head});
    body = makeRowset(bodyFields(), d.lines);
}

bool ApVouchBO::loadStored(const QString& cLink, RowValues& head, QList<RowValues>& lines) const
{
    Db& db = *m_s.db;
    const PartnerColumns p = partnerColumns(m_s.isAp());
    const RecordSet rs = db.query(
        QStringLiteral("SELECT v.*, w.%1 AS partnerName, w.%2 AS partnerAbbr, d.cDepName, s.cPersonName "
                       "FROM Ap_Vouch v LEFT JOIN %3 w ON w.%4 = v.cDwCode "
                       "LEFT JOIN Department d ON d.cDepCode = v.cDeptCode "
                       "LEFT JOIN Person s ON s.cPersonCode = v.cPerson "
                       "WHERE v.cLink = ? AND v.cFlag = ?")
            .arg(p.name, p.abbr, p.table, p.code),
        {cLink, m_s.sysId});
    if (rs.isEmpty()) return false;
    head = RowValues();
    head.set(QStringLiteral("auto_id"), rs[QStringLiteral("Auto_ID")].toString());
    for (const auto* list : {&headInputColumns(), &headServiceColumns()})
        for (const Col& c : *list) head.set(c.name, fieldText(rs[c.name], c.kind));
    head.set(p.nameKey, rs[QStringLiteral("partnerName")].toString());
    head.set(p.abbrKey, rs[QStringLiteral("partnerAbbr")].toString());
    head.set(QStringLiteral("cDepName"), rs[QStringLiteral("cDepName")].toString());
    head.set(QStringLiteral("cPersonName"), rs[QStringLiteral("cPersonName")].toString());

    lines.clear();
    const RecordSet ls = db.query(QStringLiteral("SELECT * FROM Ap_Vouchs WHERE cLink = ? ORDER BY Auto_id"), {cLink});
    for (int r = 0; r < ls.recordCount(); ++r) {
        RowValues l;
        l.set(QStringLiteral("Auto_id"), ls.at(r, QStringLiteral("Auto_id")).toString());
        l.set(QStringLiteral("cLink"), cLink);
        for (const Col& c : lineColumns()) l.set(c.name, fieldText(ls.at(r, c.name), c.kind));
        l.set(QStringLiteral("cDirection"),
              ls.at(r, QStringLiteral("bd_c")).toBool() ? QStringLiteral("借") : QStringLiteral("贷"));
        lines << l;
    }
    return true;
}

RowValues ApVouchBO::blankHead(const RowValues& condition) const
{
    RowValues h;
    const bool blue = condition.value(QStringLiteral("bplus")).trimmed().isEmpty() || xmlFlag(condition.value(QStringLiteral("bplus")));
    h.set(QStringLiteral("cFlag"), m_s.sysId);
    h.set(QStringLiteral("cVouchType"), condition.value(QStringLiteral("cVouchType")).trimmed());
    h.set(QStringLiteral("bd_c"), flagText(debitFor(blue, m_s.isAp())));
    h.set(QStringLiteral("dVouchDate"), dateText(m_s.loginDate));
    h.set(QStringLiteral("cOperator"), m_s.operatorName);
    h.set(QStringLiteral("cexch_name"), m_s.localCurrency);
    h.set(QStringLiteral("iExchRate"), QStringLiteral("1"));
    h.set(QStringLiteral("bStartFlag"), flagText(false));
    h.set(QStringLiteral("bChecked"), flagText(false));
    refreshDueDate(h);
    return h;
}

bool ApVouchBO::mayRead(const QString& partner, const QString& department) const
{
    if (!m_s.rights) return true;
    const QString key = partner + QChar(0x1f) + department;
    auto it = m_readable.constFind(key);
    if (it != m_readable.constEnd()) return *it;
    const bool ok = m_s.rights->partner(partner, false) && m_s.rights->department(department, false);
    m_readable.insert(key, ok);
    return ok;
}

QString ApVouchBO::writeRefusal(const QString& partner, const QString& department) const
{
    if (!m_s.rights) return QString();
    if (!m_s.rights->partner(partner, true)) return partnerRightRefusal(*m_s.db, m_s.isAp(), partner, true);
    if (!m_s.rights->department(department, true)) return departmentRightRefusal(*m_s.db, department, true);
    return QString();
}

QString ApVouchBO::neighbour(const QString& type, int direction, const QString& fromNumber, bool forward,
                             bool fromEdge) const
{
    QString sql = QStringLiteral("SELECT cLink, cDwCode, cDeptCode FROM Ap_Vouch WHERE cFlag = ? AND cVouchType = ?");
    SqlParams params{m_s.sysId, type};
    if (direction >= 0) {
        sql += QStringLiteral(" AND bd_c = ?");
        params.push_back(direction);
    }
    if (!fromEdge) {
        sql += forward ? QStringLiteral(" AND cVouchID > ?") : QStringLiteral(" AND cVouchID < ?");
        params.push_back(fromNumber);
    }
    sql += forward ? QStringLiteral(" ORDER BY cVouchID ASC") : QStringLiteral(" ORDER BY cVouchID DESC");
    sql += QStringLiteral(" LIMIT 64 OFFSET ?");
    // Documents the operator may not read are passed over, a page at a time.
    for (int offset = 0;; offset += 64) {
        SqlParams p = params;
        p.push_back(offset);
        const RecordSet rs = m_s.db->query(sql, p);
        for (int r = 0; r < rs.recordCount(); ++r)
            if (mayRead(rs.at(r, QStringLiteral("cDwCode")).toString(), rs.at(r, QStringLiteral("cDeptCode")).toString()))
                return rs.at(r, QStringLiteral("cLink")).toString();
        if (rs.recordCount() < 64) return QString();
    }
}

// ---------------------------------------------------------------- templates

bool ApVouchBO::newCardTemplate(const QString& cardNum, int& vtId, QString& errText)
{
    errText.clear();
    try {
        vtId = m_s.templates ? m_s.templates->newCardTemplate(cardNum) : 0;
        return true;
    } catch (const Error& e) {
        errText = e.description();
        vtId = 0;
        return false;
    }
}

RecordSet ApVouchBO::cardTemplate(const QString& cardNum, int& vtId)
{
    if (!m_s.templates || vtId == 0) return RecordSet();
    return m_s.templates->cardTemplate(cardNum, vtId);
}

// ---------------------------------------------------------------- load

bool ApVouchBO::load(const QString& condition, QDomDocument& head, QDomDocument& body, int& vtId, QString& errText)
{
    errText.clear();
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) {
        errText = QStringLiteral("单据条件格式不正确。");
        writeDoc(Doc{RowValues(), {}}, head, body);
        return false;
    }
    const RowValues c = RowValues::fromElement(e);
    const QString type = c.value(QStringLiteral("cVouchType")).trimmed();
    const int keyType = c.value(QStringLiteral("keytype")).trimmed().toInt();
    const int location = c.value(QStringLiteral("location")).trimmed().toInt();
    try {
        if (keyType == 0) {
            RowValues h = blankHead(c);
            if (vtId != 0) h.set(QStringLiteral("VT_ID"), QString::number(vtId));
            writeDoc(Doc{h, {}}, head, body);
            return true;
        }
        const QString key = c.value(QStringLiteral("cLink")).trimmed();
        int direction = -1;
        const QString bplus = c.value(QStringLiteral("bplus")).trimmed();
        if (location != 0 && !bplus.isEmpty()) direction = debitFor(xmlFlag(bplus), m_s.isAp()) ? 1 : 0;
        const QString keyNumber = key.startsWith(type) ? key.mid(type.size()) : key;

        QString target;
        switch (location) {
        case 1: target = neighbour(type, direction, QString(), true, true); break;
        case 4: target = neighbour(type, direction, QString(), false, true); break;
        case 2:
        case 3:
            target = neighbour(type, direction, keyNumber, location == 3, false);
            if (target.isEmpty()) target = key;
            break;
        default: target = key; break;
        }

        Doc d;
        bool found = !target.isEmpty() && loadStored(target, d.head, d.lines);
        if (found && !mayRead(d.head.value(QStringLiteral("cDwCode")), d.head.value(QStringLiteral("cDeptCode")))) {
            errText = partnerRightRefusal(*m_s.db, m_s.isAp(), d.head.value(QStringLiteral("cDwCode")), false);
            if (m_s.rights && m_s.rights->partner(d.head.value(QStringLiteral("cDwCode")), false))
                errText = departmentRightRefusal(*m_s.db, d.head.value(QStringLiteral("cDeptCode")), false);
            found = false;
        }
        if (!found) {
            vtId = 0;
            m_atFirst = m_atLast = true;
            writeDoc(Doc{RowValues(), {}}, head, body);
            return errText.isEmpty();
        }
        vtId = d.head.value(QStringLiteral("VT_ID")).toInt();
        const int flagDirection = location != 0 ? direction : (xmlFlag(d.head.value(QStringLiteral("bd_c"))) ? 1 : 0);
        const QString number = d.head.value(QStringLiteral("cVouchID"));
        m_atFirst = neighbour(type, flagDirection, number, false, false).isEmpty();
        m_atLast = neighbour(type, flagDirection, number, true, false).isEmpty();
        writeDoc(d, head, body);
        return true;
    } catch (const Error& ex) {
        errText = ex.description();
        writeDoc(Doc{RowValues(), {}}, head, body);
        return false;
    }
}

bool ApVouchBO::GetVouchData(const QString& condition, QDomDocument& head, QDomDocument& body, int, QString& errText)
{
    int vtId = 0;
    return load(condition, head, body, vtId, errText);
}

// ---------------------------------------------------------------- numbers

QString ApVouchBO::provisionalNumber(const QString& vouchType, const QDomDocument&, const QString&)
{
    const QString type = vouchType.trimmed();
    const NumberRule rule = readNumberRule(*m_s.db, type);
    Db& db = *m_s.db;
    const QString number = peekNumber(db, rule, m_s.sysId, [&](const QString& n) {
        return db.scalar(QStringLiteral("SELECT 1 FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ?"), {type, n}).isValid();
    });
    m_provisional.insert(type, number);
    return number;
}

bool ApVouchBO::allowManualNumber(const QString& vouchType)
{
    return readNumberRule(*m_s.db, vouchType.trimmed()).allowsTyping();
}

bool ApVouchBO::retakeNumber(const QString& vouchType) { return readNumberRule(*m_s.db, vouchType.trimmed()).retake; }

// ---------------------------------------------------------------- field change

double ApVouchBO::currentRate(const QString& currency, const QString& date) const
{
    if (isLocal(currency)) return 1.0;
    const QDate d = parseDate(date);
    QVariant v;
    if (m_s.fixedExch) {
        const int period = m_s.calendar.periodOf(d);
        v = m_s.db->scalar(QStringLiteral("SELECT nflat FROM exch WHERE cexch_name = ? AND iType = 2 AND cdate = ?"),
                           {currency, QString::number(period)});
    } else {
        v = m_s.db->scalar(QStringLiteral("SELECT nflat FROM exch WHERE cexch_name = ? AND iType = 1 AND cdate <= ? "
                                          "ORDER BY cdate DESC LIMIT 1"),
                           {currency, dateText(d)});
    }
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

bool ApVouchBO::isLocal(const QString& currency) const
{
    const QString c = currency.trimmed();
    return c.isEmpty() || c == m_s.localCurrency;
}

bool ApVouchBO::currencyExists(const QString& currency) const
{
    if (isLocal(currency)) return true;
    return m_s.db->scalar(QStringLiteral("SELECT 1 FROM foreigncurrency WHERE cexch_name = ?"), {currency.trimmed()}).isValid();
}

bool ApVouchBO::multipliesRate(const QString& currency) const
{
    return m_s.db->scalar(QStringLiteral("SELECT bcal FROM foreigncurrency WHERE cexch_name = ?"), {currency.trimmed()})
               .toInt()
           != 0;
}

void ApVouchBO::toLocal(RowValues& r, const QString& currency, const QString& rateText) const
{
    const auto f = parseAmount(r.value(QStringLiteral("iAmount_f")));
    if (!f) return;
    if (isLocal(currency)) {
        r.set(QStringLiteral("iAmount"), amountText(*f));
        return;
    }
    // Without a rate the local amount stays as it is; the check asks for one.
    const auto rate = parseReal(rateText);
    if (!rate || *rate <= 0) return;
    const Money local = multipliesRate(currency) ? f->multipliedBy(*rate, m_s.amountDecimals)
                                                 : f->dividedBy(*rate, m_s.amountDecimals);
    r.set(QStringLiteral("iAmount"), amountText(local));
}

void ApVouchBO::recomputeLocal(Doc& d) const
{
    RowValues& h = d.head;
    toLocal(h, h.value(QStringLiteral("cexch_name")), h.value(QStringLiteral("iExchRate")));
    for (RowValues& l : d.lines) {
        if (isDeleted(l)) continue;
        const QString cur = l.value(QStringLiteral("cExch_Name")).isEmpty() ? h.value(QStringLiteral("cexch_name"))
                                                                               : l.value(QStringLiteral("cExch_Name"));
        const QString rate = l.value(QStringLiteral("iExchRate")).isEmpty() ? h.value(QStringLiteral("iExchRate"))
                                                                              : l.value(QStringLiteral("iExchRate"));
        toLocal(l, cur, rate);
    }
}

void ApVouchBO::refreshDueDate(RowValues& h) const
{
    const QDate date = parseDate(h.value(QStringLiteral("dVouchDate")));
    if (!date.isValid()) return;
    const QDate due = DueDateSvc(*m_s.db).DueDate(h.value(QStringLiteral("caccountpid")), date,
                                                   h.value(QStringLiteral("cPayName")));
    h.set(QStringLiteral("caccountpdate"), dateText(due));
}

void ApVouchBO::fillPartner(RowValues& h, const QString& code) const
{
    Db& db = *m_s.db;
    const PartnerColumns p = partnerColumns(m_s.isAp());
    const RecordSet pr = db.query(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ?")
                                      .arg(p.name, p.abbr, p.depart, p.person, p.payCond, p.table, p.code),
                                  {code});
    h.set(QStringLiteral("cDwCode"), code);
    if (pr.isEmpty()) return;
    h.set(p.nameKey, pr[p.name].toString());
    h.set(p.abbrKey, pr[p.abbr].toString());
    const QString dept = pr[p.depart].toString();
    if (!dept.isEmpty() && (!m_s.rights || m_s.rights->department(dept, true))) {
        h.set(QStringLiteral("cDeptCode"), dept);
        h.set(QStringLiteral("cDepName"),
              db.scalar(QStringLiteral("SELECT cDepName FROM Department WHERE cDepCode = ?"), {dept}).toString());
    }
    const QString person = pr[p.person].toString();
    if (!person.isEmpty()) {
        h.set(QStringLiteral("cPerson"), person);
        h.set(QStringLiteral("cPersonName"),
              db.scalar(QStringLiteral("SELECT cPersonName FROM Person WHERE cPersonCode = ?"), {person}).toString());
    }
    const QString pay = pr[p.payCond].toString();
    if (!pay.isEmpty()) {
        const RecordSet pc =
            db.query(QStringLiteral("SELECT cPayCode, cPayName, cAccountPID FROM PayCondition WHERE cPayCode = ?"), {pay});
        if (!pc.isEmpty()) {
            h.set(QStringLiteral("cPayCode"), pc[QStringLiteral("cPayCode")].toString());
            h.set(QStringLiteral("cPayName"), pc[QStringLiteral("cPayName")].toString());
            const QString pid = pc[QStringLiteral("cAccountPID")].toString();
            h.set(QStringLiteral("caccountpid"), pid);
            h.set(QStringLiteral("caccountpname"),
                  pid.isEmpty() ? QString()
                                : db.scalar(QStringLiteral("SELECT cAccountPName FROM AccountPeriod WHERE cAccountPID = ?"),
                                            {pid})
                                      .toString());
        }
    }
    refreshDueDate(h);
}

namespace {

// A code typed as code, name or short name; "" when none matches.
QString resolve(Db& db, const QString& table, const QString& code, const QStringList& names, const QString& text)
{
    const QString t = text.trimmed();
    for (const QString& column : QStringList{code} + names) {
        const QVariant v = db.scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1 LIMIT 1").arg(code, table, column), {t});
        if (v.isValid() && !v.isNull()) return v.toString();
    }
    return QString();
}

}  // namespace

bool ApVouchBO::applyHeadField(Doc& d, const QString& key, const QString& value, QString& errText)
{
    Db& db = *m_s.db;
    RowValues& h = d.head;
    const PartnerColumns p = partnerColumns(m_s.isAp());
    const QString k = key.toLower();
    const QString t = value.trimmed();

    if (k == QLatin1String("cdwcode") || k == p.abbrKey.toLower() || k == p.nameKey.toLower()
        || k == QLatin1String("cdwname")) {
        if (t.isEmpty()) {
            for (const QString& f : {QStringLiteral("cDwCode"), p.abbrKey, p.nameKey}) h.set(f, QString());
            return true;
        }
        const QString code = resolve(db, p.table, p.code, {p.name, p.abbr}, t);
        if (code.isEmpty()) {
            errText = (m_s.isAp() ? QStringLiteral("供应商[") : QStringLiteral("客户[")) + t + QStringLiteral("]不存在！");
            return false;
        }
        if (m_s.rights && !m_s.rights->partner(code, true)) {
            errText = partnerRightRefusal(db, m_s.isAp(), code, true);
            return false;
        }
        fillPartner(h, code);
        return true;
    }
    if (k == QLatin1String("cdeptcode") || k == QLatin1String("cdepname")) {
        if (t.isEmpty()) {
            h.set(QStringLiteral("cDeptCode"), QString());
            h.set(QStringLiteral("cDepName"), QString());
            return true;
        }
        const QString code = resolve(db, QStringLiteral("Department"), QStringLiteral("cDepCode"), {QStringLiteral("cDepName")}, t);
        if (code.isEmpty()) {
            errText = QStringLiteral("部门[") + t + QStringLiteral("]不存在！");
            return false;
        }
        if (m_s.rights && !m_s.rights->department(code, true)) {
            errText = departmentRightRefusal(db, code, true);
            return false;
        }
        h.set(QStringLiteral("cDeptCode"), code);
        h.set(QStringLiteral("cDepName"),
              db.scalar(QStringLiteral("SELECT cDepName FROM Department WHERE cDepCode = ?"), {code}).toString());
        return true;
    }
    if (k == QLatin1String("cperson") || k == QLatin1String("cpersonname")) {
        if (t.isEmpty()) {
            h.set(QStringLiteral("cPerson"), QString());
            h.set(QStringLiteral("cPersonName"), QString());
            return true;
        }
        const QString code = resolve(db, QStringLiteral("Person"), QStringLiteral("cPersonCode"), {QStringLiteral("cPersonName")}, t);
        if (code.isEmpty()) {
            errText = QStringLiteral("业务员[") + t + QStringLiteral("]不存在！");
            return false;
        }
        const RecordSet ps =
            db.query(QStringLiteral("SELECT cPersonName, cDepCode FROM Person WHERE cPersonCode = ?"), {code});
        h.set(QStringLiteral("cPerson"), code);
        h.set(QStringLiteral("cPersonName"), ps[QStringLiteral("cPersonName")].toString());
        const QString dept = ps[QStringLiteral("cDepCode")].toString();
        if (h.value(QStringLiteral("cDeptCode")).isEmpty() && !dept.isEmpty()
            && (!m_s.rights || m_s.rights->department(dept, true))) {
            h.set(QStringLiteral("cDeptCode"), dept);
            h.set(QStringLiteral("cDepName"),
                  db.scalar(QStringLiteral("SELECT cDepName FROM Department WHERE cDepCode = ?"), {dept}).toString());
        }
        return true;
    }
    if (k == QLatin1String("cexch_name")) {
        QString name = t;
        if (!isLocal(t)) {
            name = resolve(db, QStringLiteral("foreigncurrency"), QStringLiteral("cexch_name"), {QStringLiteral("cexch_code")}, t);
            if (name.isEmpty()) {
                errText = QStringLiteral("币种[") + t + QStringLiteral("]不存在！");
                return false;
            }
        }
        if (name.isEmpty()) name = m_s.localCurrency;
        const QString old = h.value(QStringLiteral("cexch_name"));
        const double rate = currentRate(name, h.value(QStringLiteral("dVouchDate")));
        const QString rateText = rate > 0 ? QString::number(rate, 'g', 15) : QString();
        h.set(QStringLiteral("cexch_name"), name);
        h.set(QStringLiteral("iExchRate"), rateText);
        for (RowValues& l : d.lines) {
            const QString lc = l.value(QStringLiteral("cExch_Name"));
            if (lc.isEmpty() || lc == old) {
                l.set(QStringLiteral("cExch_Name"), name);
                l.set(QStringLiteral("iExchRate"), rateText);
            }
        }
        recomputeLocal(d);
        return true;
    }
    if (k == QLatin1String("iexchrate")) {
        const auto rate = parseReal(t);
        if (!rate || *rate < 0) {
            errText = QStringLiteral("汇率[") + t + QStringLiteral("]不正确！");
            return false;
        }
        const QString rateText = t.isEmpty() ? QString() : QString::number(*rate, 'g', 15);
        h.set(QStringLiteral("iExchRate"), rateText);
        for (RowValues& l : d.lines)
            if (l.value(QStringLiteral("cExch_Name")).isEmpty()
                || l.value(QStringLiteral("cExch_Name")) == h.value(QStringLiteral("cexch_name")))
                l.set(QStringLiteral("iExchRate"), rateText);
        recomputeLocal(d);
        return true;
    }
    if (k == QLatin1String("iamount_f") || k == QLatin1String("iamount")) {
        const auto m = parseAmount(t);
        if (!m) {
            errText = QStringLiteral("金额[") + t + QStringLiteral("]不正确！");
            return false;
        }
        if (k == QLatin1String("iamount_f")) {
            h.set(QStringLiteral("iAmount_f"), amountText(*m));
            recomputeLocal(d);
        } else {
            h.set(QStringLiteral("iAmount"), amountText(*m));
            if (isLocal(h.value(QStringLiteral("cexch_name")))) h.set(QStringLiteral("iAmount_f"), amountText(*m));
        }
        return true;
    }
    if (k == QLatin1String("dvouchdate") || k == QLatin1String("caccountpdate")) {
        const QDate date = parseDate(t);
        if (!date.isValid()) {
            errText = QStringLiteral("日期[") + t + QStringLiteral("]不正确！");
            return false;
        }
        h.set(k == QLatin1String("dvouchdate") ? QStringLiteral("dVouchDate") : QStringLiteral("caccountpdate"), dateText(date));
        if (k == QLatin1String("dvouchdate")) refreshDueDate(h);
        return true;
    }
    if (k == QLatin1String("cpaycode") || k == QLatin1String("cpayname")) {
        if (t.isEmpty()) {
            for (const char* f : {"cPayCode", "cPayName", "caccountpid", "caccountpname"}) h.set(QString::fromLatin1(f), QString());
            refreshDueDate(h);
            return true;
        }
        const QString code = resolve(db, QStringLiteral("PayCondition"), QStringLiteral("cPayCode"), {QStringLiteral("cPayName")}, t);
        if (code.isEmpty()) {
            errText = QStringLiteral("付款条件[") + t + QStringLiteral("]不存在！");
            return false;
        }
        const RecordSet pc =
            db.query(QStringLiteral("SELECT cPayName, cAccountPID FROM PayCondition WHERE cPayCode = ?"), {code});
        const QString pid = pc[QStringLiteral("cAccountPID")].toString();
        h.set(QStringLiteral("cPayCode"), code);
        h.set(QStringLiteral("cPayName"), pc[QStringLiteral("cPayName")].toString());
        h.set(QStringLiteral("caccountpid"), pid);
        h.set(QStringLiteral("caccountpname"),
              pid.isEmpty() ? QString()
                            : db.scalar(QStringLiteral("SELECT cAccountPName FROM AccountPeriod WHERE cAccountPID = ?"), {pid})
                                  .toString());
        refreshDueDate(h);
        return true;
    }
    if (k == QLatin1String("caccountpid") || k == QLatin1String("caccountpname")) {
        QString pid;
        if (!t.isEmpty()) {
            pid = resolve(db, QStringLiteral("AccountPeriod"), QStringLiteral("cAccountPID"), {QStringLiteral("cAccountPName")}, t);
            if (pid.isEmpty()) {
                errText = QStringLiteral("账期[") + t + QStringLiteral("]不存在！");
                return false;
            }
        }
        h.set(QStringLiteral("caccountpid"), pid);
        h.set(QStringLiteral("caccountpname"),
              pid.isEmpty() ? QString()
                            : db.scalar(QStringLiteral("SELECT cAccountPName FROM AccountPeriod WHERE cAccountPID = ?"), {pid})
                                  .toString());
        refreshDueDate(h);
        return true;
    }
    if (k == QLatin1String("ccode")) {
        const QString code = codePart(value);
        if (!code.isEmpty() && !db.scalar(QStringLiteral("SELECT 1 FROM code WHERE ccode = ?"), {code}).isValid()) {
            errText = QStringLiteral("科目[") + code + QStringLiteral("]不存在！");
            return false;
        }
        h.set(QStringLiteral("cCode"), code);
        return true;
    }
    if (k == QLatin1String("citem_class")) {
        if (t != h.value(QStringLiteral("cItem_Class"))) {
            h.set(QStringLiteral("cItemCode"), QString());
            h.set(QStringLiteral("cItemName"), QString());
        }
        h.set(QStringLiteral("cItem_Class"), t);
        return true;
    }
    if (k == QLatin1String("citemcode")) {
        const QString cls = h.value(QStringLiteral("cItem_Class")).trimmed();
        h.set(QStringLiteral("cItemCode"), t);
        if (!t.isEmpty() && isValidItemClass(cls) && db.tableExists(itemTableName(cls)))
            h.set(QStringLiteral("cItemName"),
                  db.scalar(QStringLiteral("SELECT citemname FROM %1 WHERE citemcode = ?").arg(itemTableName(cls)), {t})
                      .toString());
        return true;
    }
    if (k == QLatin1String("bd_c")) {
        h.set(QStringLiteral("bd_c"), flagText(xmlFlag(t)));
        return true;
    }
    // Any other field is kept as typed.
    h.set(key, value);
    return true;
}

bool ApVouchBO::applyBodyField(Doc& d, int row, const QString& key, const QString& value, QString& errText)
{
    Db& db = *m_s.db;
    if (row < 1 || row > 100000) {
        errText = QStringLiteral("行号[") + QString::number(row) + QStringLiteral("]不正确！");
        return false;
    }
    while (d.lines.size() < row) d.lines << RowValues();
    RowValues& l = d.lines[row - 1];
    const RowValues& h = d.head;
    const QString k = key.toLower();
    const QString t = value.trimmed();

    const auto lineCurrency = [&] {
        return l.value(QStringLiteral("cExch_Name")).isEmpty() ? h.value(QStringLiteral("cexch_name"))
                                                                : l.value(QStringLiteral("cExch_Name"));
    };
    const auto recomputeLine = [&] {
        toLocal(l, lineCurrency(),
                l.value(QStringLiteral("iExchRate")).isEmpty() ? h.value(QStringLiteral("iExchRate"))
                                                                : l.value(QStringLiteral("iExchRate")));
    };

    if (k == QLatin1String("cdirection") || k == QLatin1String("bd_c")) {
        bool debit = false;
        if (k == QLatin1String("bd_c")) debit = xmlFlag(t);
        else if (t == QStringLiteral("借")) debit = true;
        else if (t == QStringLiteral("贷")) debit = false;
        else {
            errText = QStringLiteral("方向[") + t + QStringLiteral("]不正确！");
            return false;
        }
        l.set(QStringLiteral("bd_c"), flagText(debit));
        l.set(QStringLiteral("cDirection"), debit ? QStringLiteral("借") : QStringLiteral("贷"));
        return true;
    }
    if (k == QLatin1String("ccode")) {
        const QString code = codePart(value);
        if (!code.isEmpty() && !db.scalar(QStringLiteral("SELECT 1 FROM code WHERE ccode = ?"), {code}).isValid()) {
            errText = QStringLiteral("科目[") + code + QStringLiteral("]不存在！");
            return false;
        }
        l.set(QStringLiteral("cCode"), code);
        return true;
    }
    if (k == QLatin1String("iamount_f") || k == QLatin1String("iamount")) {
        const auto m = parseAmount(t);
        if (!m) {
            errText = QStringLiteral("金额[") + t + QStringLiteral("]不正确！");
            return false;
        }
        if (k == QLatin1String("iamount_f")) {
            l.set(QStringLiteral("iAmount_f"), amountText(*m));
            recomputeLine();
        } else {
            l.set(QStringLiteral("iAmount"), amountText(*m));
            if (isLocal(lineCurrency())) l.set(QStringLiteral("iAmount_f"), amountText(*m));
        }
        return true;
    }
    if (k == QLatin1String("cexch_name")) {
        QString name = t;
        if (!isLocal(t)) {
            name = resolve(db, QStringLiteral("foreigncurrency"), QStringLiteral("cexch_name"), {QStringLiteral("cexch_code")}, t);
            if (name.isEmpty()) {
                errText = QStringLiteral("币种[") + t + QStringLiteral("]不存在！");
                return false;
            }
        }
        if (name.isEmpty()) name = m_s.localCurrency;
        const double rate = currentRate(name, h.value(QStringLiteral("dVouchDate")));
        l.set(QStringLiteral("cExch_Name"), name);
        l.set(QStringLiteral("iExchRate"), rate > 0 ? QString::number(rate, 'g', 15) : QString());
        recomputeLine();
        return true;
    }
    if (k == QLatin1String("iexchrate")) {
        const auto rate = parseReal(t);
        if (!rate || *rate < 0) {
            errText = QStringLiteral("汇率[") + t + QStringLiteral("]不正确！");
            return false;
        }
        l.set(QStringLiteral("iExchRate"), t.isEmpty() ? QString() : QString::number(*rate, 'g', 15));
        recomputeLine();
        return true;
    }
    if (k == QLatin1String("cdwcode")) {
        QString code;
        if (!t.isEmpty()) {
            const PartnerColumns p = partnerColumns(m_s.isAp());
            code = resolve(db, p.table, p.code, {p.name, p.abbr}, t);
            if (code.isEmpty()) {
                errText = (m_s.isAp() ? QStringLiteral("供应商[") : QStringLiteral("客户[")) + t + QStringLiteral("]不存在！");
                return false;
            }
        }
        l.set(QStringLiteral("cDwCode"), code);
        return true;
    }
    if (k == QLatin1String("cdeptcode")) {
        QString code;
        if (!t.isEmpty()) {
            code = resolve(db, QStringLiteral("Department"), QStringLiteral("cDepCode"), {QStringLiteral("cDepName")}, t);
            if (code.isEmpty()) {
                errText = QStringLiteral("部门[") + t + QStringLiteral("]不存在！");
                return false;
            }
        }
        l.set(QStringLiteral("cDeptCode"), code);
        return true;
    }
    if (k == QLatin1String("cperson")) {
        QString code;
        if (!t.isEmpty()) {
            code = resolve(db, QStringLiteral("Person"), QStringLiteral("cPersonCode"), {QStringLiteral("cPersonName")}, t);
            if (code.isEmpty()) {
                errText = QStringLiteral("业务员[") + t + QStringLiteral("]不存在！");
                return false;
            }
        }
        l.set(QStringLiteral("cPerson"), code);
        return true;
    }
    l.set(key, value);
    return true;
}

bool ApVouchBO::fieldChange(const QString& cell, QDomDocument& head, QDomDocument& body, QString& errText)
{
    errText.clear();
    QDomDocument holder;
    const QDomElement e = messageElement(cell, holder);
    if (e.isNull() || e.tagName() != QLatin1String("cell")) {
        errText = QStringLiteral("字段变化格式不正确。");
        return false;
    }
    const RowValues c = RowValues::fromElement(e);
    const QString key = c.value(QStringLiteral("key")).trimmed();
    if (!Db::isPlainIdentifier(key)) {
        errText = QStringLiteral("字段[") + key + QStringLiteral("]不正确。");
        return false;
    }
    try {
        Doc d = readDoc(head, body);
        const bool ok = c.value(QStringLiteral("location")).trimmed().toInt() == 1
                            ? applyBodyField(d, c.value(QStringLiteral("row")).trimmed().toInt(), key,
                                             c.value(QStringLiteral("value")), errText)
                            : applyHeadField(d, key, c.value(QStringLiteral("value")), errText);
        if (ok) writeDoc(d, head, body);
        return ok;
    } catch (const Error& ex) {
        errText = ex.description();
        return false;
    }
}

bool ApVouchBO::CellCheck(const QString& cell, QDomDocument& head, QString& errText)
{
    QDomDocument body = makeRowset(bodyFields(), {});
    return fieldChange(cell, head, body, errText);
}

// ---------------------------------------------------------------- new line

void ApVouchBO::fillLineDefaults(Doc& d, int row) const
{
    RowValues& l = d.lines[row - 1];
    const RowValues& h = d.head;
    const auto fill = [&l](const QString& field, const QString& value) {
        if (l.value(field).isEmpty() && !value.isEmpty()) l.set(field, value);
    };
    const bool headDebit = xmlFlag(h.value(QStringLiteral("bd_c")));
    if (l.value(QStringLiteral("bd_c")).isEmpty()) l.set(QStringLiteral("bd_c"), flagText(!headDebit));
    const bool debit = xmlFlag(l.value(QStringLiteral("bd_c")));
    l.set(QStringLiteral("cDirection"), debit ? QStringLiteral("借") : QStringLiteral("贷"));
    fill(QStringLiteral("cDigest"), h.value(QStringLiteral("cDigest")));
    fill(QStringLiteral("cExch_Name"), h.value(QStringLiteral("cexch_name")));
    fill(QStringLiteral("iExchRate"), h.value(QStringLiteral("iExchRate")));
    fill(QStringLiteral("cDeptCode"), h.value(QStringLiteral("cDeptCode")));
    fill(QStringLiteral("cPerson"), h.value(QStringLiteral("cPerson")));
    fill(QStringLiteral("cItem_Class"), h.value(QStringLiteral("cItem_Class")));
    fill(QStringLiteral("cItemCode"), h.value(QStringLiteral("cItemCode")));
    fill(QStringLiteral("cItemName"), h.value(QStringLiteral("cItemName")));
    // The amount that balances the lines against the head.
    for (const QString& field : {QStringLiteral("iAmount"), QStringLiteral("iAmount_f")}) {
        if (!l.value(field).isEmpty()) continue;
        Money sum = signedAmount(h, field);
        for (int i = 0; i < d.lines.size(); ++i)
            if (i != row - 1 && !isDeleted(d.lines.at(i))) sum += signedAmount(d.lines.at(i), field);
        const Money rest = debit ? -sum : sum;
        l.set(field, amountText(rest > Money() ? rest : Money()));
    }
}

void ApVouchBO::newBodyLine(QDomDocument& head, QDomDocument& body, int& line)
{
    Doc d = readDoc(head, body);
    if (line < 1) line = int(d.lines.size()) + 1;
    while (d.lines.size() < line) d.lines << RowValues();
    try {
        fillLineDefaults(d, line);
    } catch (const Error&) {
        // Defaults are a help; a line without them is still a line.
    }
    writeDoc(d, head, body);
}

// ---------------------------------------------------------------- check

QString ApVouchBO::checkDoc(Doc& d, bool isNew)
{
    Db& db = *m_s.db;
    RowValues& h = d.head;
    const PartnerColumns p = partnerColumns(m_s.isAp());

    const QString type = h.value(QStringLiteral("cVouchType")).trimmed();
    const QString partner = h.value(QStringLiteral("cDwCode")).trimmed();
    const QString dept = h.value(QStringLiteral("cDeptCode")).trimmed();
    const QString person = h.value(QStringLiteral("cPerson")).trimmed();
    // One look at the archives the head names.
    const RecordSet known = db.query(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM Ap_VouchType WHERE cTypeCode = ?) AS nType, "
                       "(SELECT COUNT(*) FROM %1 WHERE %2 = ?) AS nPartner, "
                       "(SELECT COUNT(*) FROM Department WHERE cDepCode = ?) AS nDept, "
                       "(SELECT COUNT(*) FROM Person WHERE cPersonCode = ?) AS nPerson")
            .arg(p.table, p.code),
        {type, partner, dept, person});
    if (!isOwnType(type, m_s.sideLetter()) || known[QStringLiteral("nType")].toInt() == 0)
        return QStringLiteral("单据类型[") + type + QStringLiteral("]不正确！");

    const QString dateText_ = h.value(QStringLiteral("dVouchDate")).trimmed();
    if (dateText_.isEmpty()) return QStringLiteral("单据日期不能为空！");
    const QDate date = parseDate(dateText_);
    if (!date.isValid()) return QStringLiteral("单据日期[") + dateText_ + QStringLiteral("]不正确！");
    for (const Col& c : headInputColumns()) {
        SqlValue v{kNull};
        if (!toSql(h.value(c.name), c.kind, v))
            return QStringLiteral("[") + c.name + QStringLiteral("]的值[") + h.value(c.name) + QStringLiteral("]不正确！");
    }
    if (m_s.regDateRefer == 0) {
        const int period = m_s.calendar.periodOf(date);
        if (period > 0 && period <= m_s.lastClosedPeriod) return kDateMonthClosed;
    }
    const QString number = h.value(QStringLiteral("cVouchID")).trimmed();
    if (number.size() > 30) return QStringLiteral("单据编号不能超过30个字符！");

    if (partner.isEmpty()) return m_s.isAp() ? QStringLiteral("供应商不能为空！") : QStringLiteral("客户不能为空！");
    if (known[QStringLiteral("nPartner")].toInt() == 0)
        return (m_s.isAp() ? QStringLiteral("供应商[") : QStringLiteral("客户[")) + partner + QStringLiteral("]不存在！");
    if (!dept.isEmpty() && known[QStringLiteral("nDept")].toInt() == 0) return QStringLiteral("部门[") + dept + QStringLiteral("]不存在！");
    if (!person.isEmpty() && known[QStringLiteral("nPerson")].toInt() == 0)
        return QStringLiteral("业务员[") + person + QStringLiteral("]不存在！");
    const QString rights = writeRefusal(partner, dept);
    if (!rights.isEmpty()) return rights;

    // The accounts of head and lines, read at once.
    struct AccountInfo {
        bool leaf = false;
        QString controlledBy;
    };
    QHash<QString, AccountInfo> accounts;
    {
        QStringList codes;
        const QString headAccount = h.value(QStringLiteral("cCode")).trimmed();
        if (!headAccount.isEmpty()) codes << headAccount;
        for (const RowValues& l : d.lines) {
            const QString c = l.value(QStringLiteral("cCode")).trimmed();
            if (!isDeleted(l) && !c.isEmpty() && !codes.contains(c)) codes << c;
        }
        if (!codes.isEmpty()) {
            SqlParams params;
            QStringList marks;
            for (const QString& c : codes) {
                params.push_back(c);
                marks << QStringLiteral("?");
            }
            const RecordSet a = db.query(
                QStringLiteral("SELECT ccode, bend, cother FROM code WHERE ccode IN (%1)").arg(marks.join(QStringLiteral(", "))),
                params);
            for (int r = 0; r < a.recordCount(); ++r)
                accounts.insert(a.at(r, QStringLiteral("ccode")).toString(),
                                {a.at(r, QStringLiteral("bend")).toBool(), a.at(r, QStringLiteral("cother")).toString()});
        }
    }
    const QString account = h.value(QStringLiteral("cCode")).trimmed();
    if (!account.isEmpty()) {
        if (!accounts.contains(account)) return QStringLiteral("科目[") + account + QStringLiteral("]不存在！");
        if (!accounts.value(account).leaf) return QStringLiteral("科目[") + account + QStringLiteral("]不是末级科目！");
        if (!accounts.value(account).controlledBy.contains(m_s.sysId, Qt::CaseInsensitive))
            return QStringLiteral("科目[") + account + QStringLiteral("]不是本系统的受控科目！");
    }

    QString currency = h.value(QStringLiteral("cexch_name")).trimmed();
    if (currency.isEmpty()) return QStringLiteral("币种不能为空！");
    if (!currencyExists(currency)) return QStringLiteral("币种[") + currency + QStringLiteral("]不存在！");
    const double rate = parseReal(h.value(QStringLiteral("iExchRate"))).value_or(0);
    if (isLocal(currency)) {
        h.set(QStringLiteral("iExchRate"), QStringLiteral("1"));
    } else if (rate <= 0) {
        return QStringLiteral("外币单据必须输入汇率！");
    }

    const Money amount = parseAmount(h.value(QStringLiteral("iAmount"))).value_or(Money());
    const Money amountF = parseAmount(h.value(QStringLiteral("iAmount_f"))).value_or(Money());
    if (amount.isZero() || amountF.isZero()) return QStringLiteral("金额不能为零！");
    if (amount < Money() || amountF < Money()) return QStringLiteral("金额不能为负数！");

    int lineNo = 0;
    bool hasLines = false;
    Money sum = signedAmount(h, QStringLiteral("iAmount"));
    Money sumF = signedAmount(h, QStringLiteral("iAmount_f"));
    for (RowValues& l : d.lines) {
        if (isDeleted(l)) continue;
        ++lineNo;
        hasLines = true;
        const QString at = QStringLiteral("第") + QString::number(lineNo) + QStringLiteral("行");
        for (const Col& c : lineColumns()) {
            SqlValue v{kNull};
            if (!toSql(l.value(c.name), c.kind, v))
                return at + QStringLiteral("[") + c.name + QStringLiteral("]的值[") + l.value(c.name) + QStringLiteral("]不正确！");
        }
        if (l.value(QStringLiteral("bd_c")).isEmpty()) l.set(QStringLiteral("bd_c"), flagText(!xmlFlag(h.value(QStringLiteral("bd_c")))));
        l.set(QStringLiteral("cDirection"), xmlFlag(l.value(QStringLiteral("bd_c"))) ? QStringLiteral("借") : QStringLiteral("贷"));
        if (l.value(QStringLiteral("cExch_Name")).trimmed().isEmpty()) {
            l.set(QStringLiteral("cExch_Name"), currency);
            l.set(QStringLiteral("iExchRate"), h.value(QStringLiteral("iExchRate")));
        }
        const QString la = l.value(QStringLiteral("cCode")).trimmed();
        if (!la.isEmpty()) {
            if (!accounts.contains(la)) return at + QStringLiteral("科目[") + la + QStringLiteral("]不存在！");
            if (!accounts.value(la).leaf) return at + QStringLiteral("科目[") + la + QStringLiteral("]不是末级科目！");
        }
        const Money lm = parseAmount(l.value(QStringLiteral("iAmount"))).value_or(Money());
        const Money lf = parseAmount(l.value(QStringLiteral("iAmount_f"))).value_or(Money());
        if (lm.isZero() && lf.isZero()) return at + QStringLiteral("金额不能为零！");
        sum += signedAmount(l, QStringLiteral("iAmount"));
        sumF += signedAmount(l, QStringLiteral("iAmount_f"));
    }
    if (hasLines && (!sum.isZero() || !sumF.isZero())) return kUnbalanced;

    if (isNew && !number.isEmpty()) {
        const NumberRule rule = readNumberRule(db, type);
        const bool typed = rule.allowsTyping() && number != m_provisional.value(type);
        if (typed && !rule.retake
            && db.scalar(QStringLiteral("SELECT 1 FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ?"), {type, number}).isValid())
            return kDuplicateNumber;
    }
    return QString();
}

bool ApVouchBO::check(QDomDocument& head, QDomDocument& body, QString& errText, bool isNew)
{
    errText.clear();
    try {
        Doc d = readDoc(head, body);
        if (!isNew) {
            const RecordSet rs = m_s.db->query(QStringLiteral("SELECT cCheckMan FROM Ap_Vouch WHERE cLink = ? AND cFlag = ?"),
                                               {d.head.value(QStringLiteral("cLink")).trimmed(), m_s.sysId});
            if (rs.isEmpty()) errText = kGone;
            else if (!rs[QStringLiteral("cCheckMan")].toString().trimmed().isEmpty()) errText = kAuditedNoModify;
            if (!errText.isEmpty()) return false;
        }
        errText = checkDoc(d, isNew);
        if (!errText.isEmpty()) return false;
        body = makeRowset(bodyFields(), d.lines);
        return true;
    } catch (const Error& e) {
        errText = e.description();
        return false;
    }
}

// ---------------------------------------------------------------- save

namespace {

// The column values of the head as the table stores them.
ColumnValues headValues(const RowValues& h)
{
    ColumnValues out;
    for (const Col& c : headInputColumns()) {
        SqlValue v{kNull};
        toSql(h.value(c.name), c.kind, v);
        out.emplace_back(c.name, v);
    }
    return out;
}

ColumnValues lineValues(const RowValues& l)
{
    ColumnValues out;
    for (const Col& c : lineColumns()) {
        SqlValue v{kNull};
        toSql(l.value(c.name), c.kind, v);
        out.emplace_back(c.name, v);
    }
    return out;
}

Kind kindOf(const QString& name)
{
    for (const auto* list : {&headInputColumns(), &headServiceColumns(), &lineColumns()})
        for (const Col& c : *list)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) return c.kind;
    return Kind::Text;
}

QString insertSql(const QString& table, const ColumnValues& values, const QString& returning)
{
    QStringList cols;
    QStringList marks;
    for (const auto& [name, value] : values) {
        cols << name;
        marks << QStringLiteral("?");
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")),
                                                                        marks.join(QStringLiteral(", ")));
    if (!returning.isEmpty()) sql += QStringLiteral(" ON CONFLICT DO NOTHING RETURNING ") + returning;
    return sql;
}

SqlParams paramsOf(const ColumnValues& values)
{
    SqlParams p;
    for (const auto& cv : values) p.push_back(cv.second);
    return p;
}

}  // namespace

bool ApVouchBO::saveDoc(Doc& d, bool isNew, QString& errText)
{
    Db& db = *m_s.db;
    RowValues& h = d.head;
    const QString type = h.value(QStringLiteral("cVouchType")).trimmed();
    const NumberRule rule = readNumberRule(db, type);
    const auto inUse = [&](const QString& n) {
        return db.scalar(QStringLiteral("SELECT 1 FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ?"), {type, n}).isValid();
    };
    const Money amount = parseAmount(h.value(QStringLiteral("iAmount"))).value_or(Money());
    const Money amountF = parseAmount(h.value(QStringLiteral("iAmount_f"))).value_or(Money());
    const QString quantity = h.value(QStringLiteral("iAmount_s"));

    ColumnValues values = headValues(h);
    const auto setValue = [&values](const QString& name, const SqlValue& v) {
        for (auto& cv : values)
            if (cv.first.compare(name, Qt::CaseInsensitive) == 0) {
                cv.second = v;
                return;
            }
        values.emplace_back(name, v);
    };
    setValue(QStringLiteral("iRAmount"), amount);
    setValue(QStringLiteral("iRAmount_f"), amountF);
    setValue(QStringLiteral("iRAmount_s"), quantity.trimmed().isEmpty() ? SqlValue(kNull) : SqlValue(parseReal(quantity).value_or(0)));
    setValue(QStringLiteral("cFlag"), m_s.sysId);

    QString link;
    if (isNew) {
        QString number = h.value(QStringLiteral("cVouchID")).trimmed();
        const bool typed = rule.allowsTyping() && !number.isEmpty() && number != m_provisional.value(type);
        if (!typed) number = drawNumber(db, rule, m_s.sysId, inUse);
        setValue(QStringLiteral("cOperator"), m_s.operatorName.isEmpty() ? SqlValue(kNull) : SqlValue(m_s.operatorName));
        setValue(QStringLiteral("bStartFlag"), false);
        setValue(QStringLiteral("bPerform"), false);
        setValue(QStringLiteral("Zorvts"), 0);

        Transaction t(db);
        QVariant id;
        for (int attempt = 0; attempt < kMaxNumberTries; ++attempt) {
            link = type + number;
            setValue(QStringLiteral("cVouchID"), number);
            setValue(QStringLiteral("cLink"), link);
            id = docWriteScalar(m_s, insertSql(QStringLiteral("Ap_Vouch"), values, QStringLiteral("Auto_ID")), paramsOf(values));
            if (id.isValid() && !id.isNull()) break;
            // The number is taken: retake it, or refuse a typed one.
            if (typed && !rule.retake) {
                errText = kDuplicateNumber;
                return false;
            }
            number = drawNumber(db, rule, m_s.sysId, inUse);
        }
        if (!id.isValid() || id.isNull()) {
            errText = kDuplicateNumber;
            return false;
        }
        for (const RowValues& l : d.lines) {
            if (isDeleted(l)) continue;
            ColumnValues lv = lineValues(l);
            lv.emplace_back(QStringLiteral("cLink"), link);
            docWrite(m_s, insertSql(QStringLiteral("Ap_Vouchs"), lv, QString()), paramsOf(lv));
        }
        t.commit();
    } else {
        const QString oldLink = h.value(QStringLiteral("cLink")).trimmed();
        const RecordSet stored = db.query(QStringLiteral("SELECT * FROM Ap_Vouch WHERE cLink = ? AND cFlag = ?"), {oldLink, m_s.sysId});
        if (stored.isEmpty()) {
            errText = kGone;
            return false;
        }
        const qint64 version = stored[QStringLiteral("Zorvts")].toInt64();
        const QString sent = h.value(QStringLiteral("Zorvts")).trimmed();
        if (!sent.isEmpty() && sent.toLongLong() != version) {
            errText = kStale;
            return false;
        }
        if (!stored[QStringLiteral("cCheckMan")].toString().trimmed().isEmpty()) {
            errText = kAuditedNoModify;
            return false;
        }
        const QString storedRights =
            writeRefusal(stored[QStringLiteral("cDwCode")].toString(), stored[QStringLiteral("cDeptCode")].toString());
        if (!storedRights.isEmpty()) {
            errText = storedRights;
            return false;
        }
        const QString oldNumber = stored[QStringLiteral("cVouchID")].toString();
        const QString storedType = stored[QStringLiteral("cVouchType")].toString();
        QString number = h.value(QStringLiteral("cVouchID")).trimmed();
        if (number.isEmpty() || !rule.allowsTyping() || type != storedType) number = oldNumber;
        if (number != oldNumber && inUse(number)) {
            errText = kDuplicateNumber;
            return false;
        }
        link = type + number;
        setValue(QStringLiteral("cVouchType"), storedType);
        setValue(QStringLiteral("cVouchID"), number);
        setValue(QStringLiteral("cLink"), link);

        // Nothing changed: nothing is written and the version stays.
        bool changed = false;
        for (const auto& [name, value] : values)
            if (canonical(value.variant(), kindOf(name)) != canonical(stored[name].value(), kindOf(name))) changed = true;
        const RecordSet storedLines =
            db.query(QStringLiteral("SELECT * FROM Ap_Vouchs WHERE cLink = ? ORDER BY Auto_id"), {oldLink});
        QHash<qint64, int> storedRow;
        for (int r = 0; r < storedLines.recordCount(); ++r) storedRow.insert(storedLines.at(r, QStringLiteral("Auto_id")).toInt64(), r);
        QSet<qint64> kept;
        for (const RowValues& l : d.lines) {
            if (isDeleted(l)) continue;
            const qint64 id = l.value(QStringLiteral("Auto_id")).toLongLong();
            if (!storedRow.contains(id) || kept.contains(id)) {
                changed = true;
                continue;
            }
            kept.insert(id);
            const int r = storedRow.value(id);
            for (const auto& [name, value] : lineValues(l))
                if (canonical(value.variant(), kindOf(name)) != canonical(storedLines.at(r, name).value(), kindOf(name)))
                    changed = true;
        }
        if (kept.size() != storedRow.size()) changed = true;
        if (!changed) {
            if (!loadStored(link, d.head, d.lines)) errText = kGone;
            return errText.isEmpty();
        }

        Transaction t(db);
        QStringList sets;
        SqlParams params;
        for (const auto& [name, value] : values) {
            sets << name + QStringLiteral(" = ?");
            params.push_back(value);
        }
        params.push_back(stored[QStringLiteral("Auto_ID")].toInt64());
        params.push_back(version);
        const int n = docWrite(m_s,
                               QStringLiteral("UPDATE Ap_Vouch SET %1, Zorvts = Zorvts + 1 WHERE Auto_ID = ? AND Zorvts = ? "
                                              "AND COALESCE(cCheckMan, '') = ''")
                                   .arg(sets.join(QStringLiteral(", "))),
                               params);
        if (n != 1) {
            errText = kStale;
            return false;
        }
        QSet<qint64> written;
        for (const RowValues& l : d.lines) {
            if (isDeleted(l)) continue;
            const qint64 id = l.value(QStringLiteral("Auto_id")).toLongLong();
            ColumnValues lv = lineValues(l);
            lv.emplace_back(QStringLiteral("cLink"), link);
            if (storedRow.contains(id) && !written.contains(id)) {
                written.insert(id);
                QStringList ls;
                SqlParams lp;
                for (const auto& [name, value] : lv) {
                    ls << name + QStringLiteral(" = ?");
                    lp.push_back(value);
                }
                lp.push_back(id);
                lp.push_back(oldLink);
                docWrite(m_s, QStringLiteral("UPDATE Ap_Vouchs SET %1 WHERE Auto_id = ? AND cLink = ?").arg(ls.join(QStringLiteral(", "))), lp);
            } else {
                docWrite(m_s, insertSql(QStringLiteral("Ap_Vouchs"), lv, QString()), paramsOf(lv));
            }
        }
        for (auto it = storedRow.constBegin(); it != storedRow.constEnd(); ++it)
            if (!written.contains(it.key()))
                docWrite(m_s, QStringLiteral("DELETE FROM Ap_Vouchs WHERE Auto_id = ? AND cLink = ?"), {it.key(), oldLink});
        t.commit();
    }
    if (!loadStored(link, d.head, d.lines)) {
        errText = kGone;
        return false;
    }
    return true;
}

bool ApVouchBO::save(QDomDocument& head, QDomDocument& body, QString& errText, bool isNew)
{
    errText.clear();
    try {
        Doc d = readDoc(head, body);
        if (!isNew) {
            // Modify: the stored document's state decides before the fields do.
            const RecordSet rs = m_s.db->query(QStringLiteral("SELECT cCheckMan FROM Ap_Vouch WHERE cLink = ? AND cFlag = ?"),
                                               {d.head.value(QStringLiteral("cLink")).trimmed(), m_s.sysId});
            if (rs.isEmpty()) errText = kGone;
            else if (!rs[QStringLiteral("cCheckMan")].toString().trimmed().isEmpty()) errText = kAuditedNoModify;
            if (!errText.isEmpty()) return false;
        }
        errText = checkDoc(d, isNew);
        if (!errText.isEmpty()) return false;
        if (!saveDoc(d, isNew, errText)) return false;
        writeDoc(d, head, body);
        return true;
    } catch (const Error& e) {
        errText = e.description();
        return false;
    }
}

// ---------------------------------------------------------------- lists

QStringList ApVouchBO::sideAccounts() const
{
    QStringList items;
    if (!m_s.db) return items;
    const RecordSet rs = m_s.db->query(
        QStringLiteral("SELECT cCode, cCode_name FROM Code WHERE cOther = ? AND bend = 1 ORDER BY cCode"), {m_s.sysId});
    for (int r = 0; r < rs.recordCount(); ++r)
        items << rs.at(r, QStringLiteral("cCode")).toString() + QLatin1Char(' ') + rs.at(r, QStringLiteral("cCode_name")).toString();
    return items;
}

// ---------------------------------------------------------------- locate

std::optional<ApVouchBO::Located> ApVouchBO::locate(const RowValues& c) const
{
    Db& db = *m_s.db;
    const QString link = c.value(QStringLiteral("cLink")).trimmed();
    const QString type = c.value(QStringLiteral("cVouchType")).trimmed();
    const QString number = c.value(QStringLiteral("cVouchID")).trimmed();
    // The key first; a batch list may send the number as key or the key as
    // number, so each is tried as the other too.
    const QList<QPair<QString, SqlParams>> tries{
        {QStringLiteral("cLink = ?"), {link}},
        {QStringLiteral("cVouchType = ? AND cVouchID = ?"), {type, number}},
        {QStringLiteral("cVouchType = ? AND cVouchID = ?"), {type, link}},
        {QStringLiteral("cLink = ?"), {number}},
    };
    for (const auto& [where, params] : tries) {
        bool empty = false;
        for (const SqlValue& v : params) empty = empty || v.variant().toString().isEmpty();
        if (empty) continue;
        SqlParams p = params;
        p.push_back(m_s.sysId);
        const RecordSet rs = db.query(QStringLiteral("SELECT * FROM Ap_Vouch WHERE %1 AND cFlag = ?").arg(where), p);
        if (rs.isEmpty()) continue;
        Located l;
        l.row = rs;
        l.autoId = rs[QStringLiteral("Auto_ID")].toInt64();
        l.cLink = rs[QStringLiteral("cLink")].toString();
        l.type = rs[QStringLiteral("cVouchType")].toString();
        l.number = rs[QStringLiteral("cVouchID")].toString();
        l.version = rs[QStringLiteral("Zorvts")].toInt64();
        l.checker = rs[QStringLiteral("cCheckMan")].toString().trimmed();
        l.partner = rs[QStringLiteral("cDwCode")].toString();
        l.department = rs[QStringLiteral("cDeptCode")].toString();
        return l;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- delete

bool ApVouchBO::deleteVouch(const QString& condition, QString& errText, const QString& zorvts)
{
    errText.clear();
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) {
        errText = QStringLiteral("单据条件格式不正确。");
        return false;
    }
    try {
        const auto loc = locate(RowValues::fromElement(e));
        if (!loc) {
            errText = kGone;
            return false;
        }
        if (!zorvts.trimmed().isEmpty() && zorvts.trimmed().toLongLong() != loc->version) {
            errText = kStale;
            return false;
        }
        if (!loc->checker.isEmpty()) {
            errText = kAuditedNoDelete;
            return false;
        }
        if (loc->row[QStringLiteral("cCoVouchType")].toString().trimmed() == QLatin1String("ZZ")) {
            errText = kAdvanceExpenseNoDelete;
            return false;
        }
        if (m_s.db->scalar(QStringLiteral("SELECT COUNT(*) FROM arap_Attachment WHERE cardnum = ? AND iKeyID = ?"),
                           {cardNumber(), loc->autoId})
                .toInt()
            > 0) {
            errText = kAttachmentsFirst;
            return false;
        }
        errText = writeRefusal(loc->partner, loc->department);
        if (!errText.isEmpty()) return false;

        Transaction t(*m_s.db);
        const int n = docWrite(m_s,
                               QStringLiteral("DELETE FROM Ap_Vouch WHERE Auto_ID = ? AND Zorvts = ? AND COALESCE(cCheckMan, '') = ''"),
                               {loc->autoId, loc->version});
        if (n != 1) {
            errText = kStale;
            return false;
        }
        docWrite(m_s, QStringLiteral("DELETE FROM Ap_Vouchs WHERE cLink = ?"), {loc->cLink});
        t.commit();
        return true;
    } catch (const Error& ex) {
        errText = ex.description();
        return false;
    }
}

// ---------------------------------------------------------------- audit

// The document an audit condition names, as long as it is still the
// version the condition was read from.
std::optional<ApVouchBO::Located> ApVouchBO::auditTarget(const QString& condition) const
{
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) return std::nullopt;
    const RowValues c = RowValues::fromElement(e);
    auto loc = locate(c);
    if (!loc) return std::nullopt;
    const QString sent = c.value(QStringLiteral("Zorvts")).trimmed();
    if (!sent.isEmpty() && sent.toLongLong() != loc->version) return std::nullopt;
    return loc;
}

bool ApVouchBO::audit(const QString& condition, QString& text)
{
    text.clear();
    try {
        const auto loc = auditTarget(condition);
        if (!loc) return false;
        if (!loc->checker.isEmpty()) return false;
        text = writeRefusal(loc->partner, loc->department);
        if (!text.isEmpty()) return false;

        const RecordSet& v = loc->row;
        const QDate docDate = v[QStringLiteral("dVouchDate")].toDate();
        const QDate regDate = m_s.regDateRefer == 1 ? m_s.loginDate : docDate;
        const int period = m_s.calendar.periodOf(regDate);
        if (period == 0) {
            text = kNextYear;
            return false;
        }
        if (period <= m_s.lastClosedPeriod) {
            text = QString::number(period) + kPeriodClosedSuffix;
            return false;
        }

        const bool blue = debitFor(true, m_s.isAp()) == v[QStringLiteral("bd_c")].toBool();
        const Money amount = blue ? v[QStringLiteral("iAmount")].toMoney() : -v[QStringLiteral("iAmount")].toMoney();
        const Money amountF = blue ? v[QStringLiteral("iAmount_f")].toMoney() : -v[QStringLiteral("iAmount_f")].toMoney();
        const Field qf = v[QStringLiteral("iAmount_s")];
        const SqlValue quantity = qf.isNull() ? SqlValue(kNull) : SqlValue(blue ? qf.toDouble() : -qf.toDouble());
        const QString side = m_s.isAp() ? QStringLiteral("C") : QStringLiteral("D");
        const OwnPosting own{m_s.sysId, loc->type, loc->number};
        if (!m_typeClass.contains(loc->type))
            m_typeClass.insert(loc->type, m_s.db->scalar(QStringLiteral("SELECT cTypeClass FROM Ap_VouchType WHERE cTypeCode = ?"),
                                                         {loc->type}));
        const QVariant typeClass = m_typeClass.value(loc->type);
        const auto text_ = [&v](const char* name) {
            const Field f = v[QString::fromLatin1(name)];
            return f.isNull() || f.toString().isEmpty() ? SqlValue(kNull) : SqlValue(f.value());
        };

        ColumnValues row{
            {QStringLiteral("cFlag"), m_s.sysId},
            {QStringLiteral("iPeriod"), period},
            {QStringLiteral("cVouchType"), loc->type},
            {QStringLiteral("cVouchSType"), typeClass.isValid() ? SqlValue(typeClass) : SqlValue(kNull)},
            {QStringLiteral("cVouchID"), loc->number},
            {QStringLiteral("dVouchDate"), docDate},
            {QStringLiteral("cAccountPDate"), text_("cAccountPDate")},
            {QStringLiteral("dRegDate"), regDate},
            {QStringLiteral("dPZDate"), regDate},
            {QStringLiteral("cDigest"), text_("cDigest")},
            {QStringLiteral("cDwCode"), loc->partner},
            {QStringLiteral("cDeptCode"), text_("cDeptCode")},
            {QStringLiteral("cPerson"), text_("cPerson")},
            {QStringLiteral("cExch_Name"), text_("cexch_name")},
            {QStringLiteral("iExchRate"), v[QStringLiteral("iExchRate")].value()},
            {QStringLiteral("i") + side + QStringLiteral("Amount"), amount},
            {QStringLiteral("i") + side + QStringLiteral("Amount_f"), amountF},
            {QStringLiteral("i") + side + QStringLiteral("Amount_s"), quantity},
            {QStringLiteral("cPayCode"), text_("cPayCode")},
            {QStringLiteral("cProcStyle"), loc->type},
            {QStringLiteral("cCancelNo"), own.cancelNo()},
            {QStringLiteral("bPrePay"), 0},
            {QStringLiteral("iFlag"), 0},
            {QStringLiteral("cCoVouchType"), loc->type},
            {QStringLiteral("cCoVouchID"), loc->number},
            {QStringLiteral("cSign"), blue ? QStringLiteral("Z") : QStringLiteral("F")},
            {QStringLiteral("cCode"), text_("cCode")},
            {QStringLiteral("cItem_Class"), text_("cItem_Class")},
            {QStringLiteral("cItemCode"), text_("cItemCode")},
            {QStringLiteral("cItemName"), text_("cItemName")},
            {QStringLiteral("iClosesID"), 0},
            {QStringLiteral("iCoClosesID"), 0},
        };
        for (int i = 1; i <= 16; ++i) {
            const QString name = QStringLiteral("cDefine%1").arg(i);
            const Field f = v[name];
            row.emplace_back(name, f.isNull() ? SqlValue(kNull) : SqlValue(f.value()));
        }

        Transaction t(*m_s.db);
        const int n = docWrite(m_s,
                               QStringLiteral("UPDATE Ap_Vouch SET cCheckMan = ?, Zorvts = Zorvts + 1 "
                                              "WHERE Auto_ID = ? AND Zorvts = ? AND COALESCE(cCheckMan, '') = ''"),
                               {m_s.operatorName.isEmpty() ? m_s.operatorId : m_s.operatorName, loc->autoId, loc->version});
        if (n != 1) return false;
        docWrite(m_s, insertSql(QStringLiteral("Ap_Detail"), row, QString()), paramsOf(row));
        t.commit();
        return true;
    } catch (const Error& ex) {
        text = ex.description();
        return false;
    }
}

bool ApVouchBO::cancelAudit(const QString& condition, QString& text)
{
    text.clear();
    try {
        const auto loc = auditTarget(condition);
        if (!loc) return false;
        if (loc->checker.isEmpty()) {
            text = kNotAudited;
            return false;
        }
        text = writeRefusal(loc->partner, loc->department);
        if (!text.isEmpty()) return false;
        if (!m_s.locks) {
            text = kNoLocks;
            return false;
        }
        CancelAuditRequest r;
        r.posting = OwnPosting{m_s.sysId, loc->type, loc->number};
        r.checker = loc->checker;
        r.voucherMark = loc->row[QStringLiteral("cPZID")].toString();
        r.partner = loc->partner;
        const DocSession& s = m_s;
        const qint64 autoId = loc->autoId;
        const qint64 version = loc->version;
        r.clearMarks = [&s, autoId, version] {
            return docWrite(s,
                            QStringLiteral("UPDATE Ap_Vouch SET cCheckMan = NULL, Zorvts = Zorvts + 1 "
                                           "WHERE Auto_ID = ? AND Zorvts = ? AND COALESCE(cCheckMan, '') <> ''"),
                            {autoId, version})
                   == 1;
        };
        const DocAnswer a = CancelOwnPosting(m_s, r);
        text = a.reason;
        return a.ok;
    } catch (const Error& ex) {
        text = ex.description();
        return false;
    }
}

}  // namespace arap
