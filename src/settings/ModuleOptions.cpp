/*
 * Moves the module options between their stored form and the dialog's, and stores them again.
 * OptionFormOf turns stored values into list positions and flags; BuildOptionXml does the reverse,
 * checks the changes that are restricted, and stops at the first refusal. Values are matched to
 * names by position alone, so its steps must follow the order of SysInfo::OptionNames for the
 * side. Nothing is stored until SaveOptionXml runs. Offsets and packed flags are coded once for
 * reading and once for writing, and the two must stay in step.
 */
#include "settings/ModuleOptions.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Procedures.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"

#include <QDomDocument>
#include <QRegularExpression>

namespace arap {

namespace {

const QString kProvisionMade = QStringLiteral("本年度已计提过坏账，不能修改坏账计提参数。");
const QString kHasData = QStringLiteral("系统已有业务数据，不能改为详细核算方式。");
const QString kSimpleQuestion = QStringLiteral("您一旦设为简单核算则不能再改为详细核算，是否继续？");
const QString kNotChanged = QStringLiteral("选项修改未成功。");
const QString kNoRemoteId = QStringLiteral("远程标志号不能为空。");

// Positions outside a list show its first entry.
int positionOf(int stored, int offset, int count)
{
    // With offset 2 and count 2, a stored 3 gives position 1; a stored 5 gives 3, which is
    // outside, so 0. Such a value is replaced at the next save, because the form then holds
    // position 0 and writes 2.
    const int p = stored - offset;
    return p >= 0 && p < count ? p : 0;
}

QString tf(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// The leading number of a text, 0 when there is none ("12天" gives 12).
double leadingNumber(const QString& text)
{
    // Anchored at the start, so "abc12" gives 0, while "-.5x" gives -0.5. There is no exponent
    // part: "1e3" gives 1.
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

// Up to 15 significant digits without trailing zeros: 12.50 becomes "12.5". From 1e15 on, the 'g'
// format switches to exponent notation.
QString numberText(double v) { return QString::number(v, 'g', 15); }

// A tolerance as the dialog shows it: two decimals when it is a number.
QString toleranceText(const QString& stored)
{
    bool ok = false;
    const double v = stored.trimmed().toDouble(&ok);
    return ok ? QString::number(v, 'f', 2) : (stored.trimmed().isEmpty() ? QStringLiteral("0.00") : stored);
}

// The remote id formatted "00": a number of one digit gets its zero, any
// other text stays as typed.
QString remoteIdText(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    // "5" becomes "05", "007" becomes "07", and "123" keeps its three digits. Blank text fails the
    // conversion and comes back empty, which BuildOptionXml relies on to notice a missing id.
    if (!ok || n < 0) return t;
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Pairs values with option names purely by call order. Each add uses up one name, so a skipped or
// extra call puts the later values under the wrong names.
class OptionDoc {
public:
    explicit OptionDoc(const QStringList& names) : m_names(names)
    {
        m_root = m_doc.createElement(QStringLiteral("root"));
        m_doc.appendChild(m_root);
    }
    void add(const QString& value)
    {
        QDomElement e = m_doc.createElement(QStringLiteral("option"));
        // value() returns an empty string past the end of the list, so an add too many gives an
        // option with an empty name instead of an out-of-range access.
        e.setAttribute(QStringLiteral("name"), m_names.value(m_next++));
        e.setAttribute(QStringLiteral("value"), value);
        m_root.appendChild(e);
    }
    // An indent of -1 writes the document without line breaks or added blanks.
    QString text() const { return m_doc.toString(-1); }

private:
    QStringList m_names;
    int m_next = 0;
    QDomDocument m_doc;
    QDomElement m_root;
};

// The bad-debt method may change only while no provision was made and no
// bad debt occurred or was recovered.
QString badDebtRefusal(const Session& s)
{
    if (!s.db->query(QStringLiteral("SELECT 1 FROM Ar_BadPara WHERE dJtDate IS NOT NULL LIMIT 1")).isEmpty())
        return kProvisionMade;
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT cProcStyle FROM Ap_Detail WHERE cProcStyle IN (?, ?) LIMIT 1"),
        {QStringLiteral("9G"), QStringLiteral("9H")});
    if (rs.isEmpty()) return QString();
    const QString code = rs.field(0).toString().trimmed();
    // Without pub, or when the code has no name, the refusal shows the code itself.
    const QString name = s.pub ? s.pub->VouchType(code, 0) : QString();
    return QStringLiteral("本年度已做过") + (name.isEmpty() ? code : name) + QStringLiteral("，不能修改坏账计提参数。");
}

}  // namespace

QStringList ExpenseTypeNames(const PubSvc& pub) { return pub.OtherVouchTypeNames(); }

OptionForm OptionFormOf(const SysInfo& info, const PubSvc* pub)
{
    OptionForm f;
    f.hxStyle = positionOf(info.ApHXStyle(), 2, 2);
    f.ctlKmRefer = positionOf(info.CtlKMRefer(), 1, 3);
    f.saPuKmRefer = positionOf(info.SaPuKMRefer(), 1, 2);
    f.makeShtFs = positionOf(info.MakeShtFs(), 1, 3);
    f.ctlMakeShtFs = positionOf(info.CtlMakeShtFs(), 1, 2);
    f.exchStyle = positionOf(info.ExchStyle(), 1, 2);
    f.regDateRefer = positionOf(info.RegDateRefer(), 0, 2);
    f.badAccStyle = positionOf(info.BadAccStyle(), 1, 4);
    if (pub && info.side() == Side::AR) f.expenseTypeName = pub->VouchType(info.ExpenseType(), 0);
    f.simpleModel = info.SysAppStyle();
    f.dispCurAgio = info.DispCurAgio();
    f.isRemote = info.IsRemote();
    f.remoteId = info.RemoteID();
    f.allZdMonthEnd = info.AllZDMonthEnd();
    f.uniteDiffDirection = info.UniteDiffDirection();
    f.hxNeedZd = info.HXNeedZd();
    f.yscysNeedZd = info.YscysNeedZd();
    f.redStrikeNeedZd = info.RedStrikeNeedZd();
    f.partnerAuth = info.PartnerAuthCtrl();
    f.deptAuth = info.DeptAuthCtrl();
    f.dispInfoOnBill = info.DispInfoONBill();
    f.creditCtrl = info.CreditCtrl();
    const int alert = info.AlertType();
    // Two flags share one number: below 2 means on, odd means by discount. So 0 is on by credit
    // terms, 1 on by discount, and 3 is off but still remembers the discount choice.
    f.alertOn = alert < 2;
    f.alertByDiscount = alert % 2 != 0;
    f.alertDays = info.option(QStringLiteral("AlertDays")).trimmed();
    const int credit = info.CreditAlertRefer();
    f.creditAlertOn = credit < 2;
    // The parity is the reverse of the document alert's: even includes zero limits, so 0 is on
    // with them and 1 on without.
    f.zeroCredit = credit % 2 == 0;
    f.creditRate = info.option(QStringLiteral("CreditRate")).trimmed();
    f.checkRegister = info.bCheckRegister();
    const bool ap = info.side() == Side::AP;
    // The two sides keep the tax check under different options, but share the same three form
    // fields.
    f.ctrlTax = ap ? info.bControlTax() : info.bChangTaxRate();
    f.singleTax = toleranceText(ap ? info.iSingleTax() : info.cTaxBanlance());
    f.totalTax = toleranceText(ap ? info.iSumTax() : info.cTotalTaxBan());
    return f;
}

bool HasStartData(const Session& s, const QString& sysId)
{
    return sp_sysStart_haddata(*s.db, sysId.isEmpty() ? s.sysId() : sysId);
}

QDate ClosedUpTo(const SysInfo& info, const PubSvc& pub)
{
    const int closed = info.LastClosedPeriod();
    if (closed > 0) return pub.PeriodLastDate(closed);
    const QDate first = pub.PeriodFirstDate(1);
    // If the first period starts on 1 January, the result is 31 December of the year before. An
    // unknown start gives a null date.
    return first.isValid() ? first.addDays(-1) : QDate();
}

QString BuildOptionXml(const Session& s, OptionForm& form, QString& message, bool& modelChanged)
{
    message.clear();
    modelChanged = false;
    const SysInfo& info = *s.sysInfo;
    const bool ar = s.side == Side::AR;
    OptionDoc doc(SysInfo::OptionNames(s.sysId()));

    doc.add(QString::number(form.hxStyle + 2));
    doc.add(QString::number(form.ctlKmRefer + 1));
    doc.add(QString::number(form.saPuKmRefer + 1));
    doc.add(QString::number(form.makeShtFs + 1));
    doc.add(QString::number(form.ctlMakeShtFs + 1));
    doc.add(QString::number(form.exchStyle + 1));

    // Only the move from position 1 back to 0 is checked; keeping the basis or moving from 0 to 1
    // passes without a call.
    if (form.regDateRefer == 0 && info.RegDateRefer() == 1 && s.pub) {
        QString why;
        if (!s.pub->CheckRegDateRefer(ClosedUpTo(info, *s.pub), why)) {
            message = why;
            return QString();
        }
    }
    doc.add(QString::number(form.regDateRefer));

    // The position plus 1 is the stored value again, so an unchanged method skips the queries and
    // can be saved even after a provision was made.
    if (form.badAccStyle + 1 != info.BadAccStyle()) {
        if (const QString why = badDebtRefusal(s); !why.isEmpty()) {
            message = why;
            return QString();
        }
    }
    doc.add(QString::number(form.badAccStyle + 1));
    // Added for receivables only, because on the other side it would push the later values one
    // name further. Without pub an empty value still holds the place.
    if (ar) doc.add(s.pub ? s.pub->VouchType(form.expenseTypeName, 1) : QString());

    // Going to the detailed model is refused outright once there is business data. Going to the
    // simple one is merely confirmed, and without data it passes with no question.
    if (!form.simpleModel && info.SysAppStyle()) {
        if (HasStartData(s)) {
            message = kHasData;
            return QString();
        }
        modelChanged = true;
    } else if (form.simpleModel && !info.SysAppStyle()) {
        if (HasStartData(s) && SysMsgBox(s, kSimpleQuestion, mb::YesNo | mb::Question) != mb::IdYes) {
            message = kNotChanged;
            return QString();
        }
        modelChanged = true;
    }
    doc.add(form.simpleModel ? QStringLiteral("1") : QStringLiteral("0"));
    doc.add(tf(form.dispCurAgio));
    doc.add(tf(form.isRemote));

    // Formatted before the test, so an id of blanks counts as empty. The form keeps the formatted
    // text even when the test refuses.
    form.remoteId = remoteIdText(form.remoteId);
    if (form.isRemote && form.remoteId.isEmpty()) {
        // The model step above may already have set this, and a refusal must not report a change.
        modelChanged = false;
        message = kNoRemoteId;
        return QString();
    }
    doc.add(form.remoteId);
    // The order in the braces is the document's order; swapping two flags would store each under
    // the other's name.
    for (const bool on : {form.allZdMonthEnd, form.uniteDiffDirection, form.hxNeedZd, form.yscysNeedZd,
                          form.redStrikeNeedZd, form.partnerAuth, form.deptAuth, form.dispInfoOnBill, form.creditCtrl})
        doc.add(tf(on));
    // The reverse of the reading in OptionFormOf: off and by discount gives 2 + 1 = 3.
    doc.add(QString::number((form.alertOn ? 0 : 2) + (form.alertByDiscount ? 1 : 0)));
    doc.add(numberText(leadingNumber(form.alertDays)));
    doc.add(QString::number((form.creditAlertOn ? 0 : 2) + (form.zeroCredit ? 0 : 1)));
    doc.add(numberText(leadingNumber(form.creditRate)));
    doc.add(tf(form.checkRegister));
    doc.add(tf(form.ctrlTax));
    doc.add(form.singleTax);
    doc.add(form.totalTax);
    return doc.text();
}

bool SaveOptionXml(const Session& s, const QString& xml)
{
    if (!s.sysInfo || !s.login || !s.db) return false;
    bool saved = false;
    try {
        // The transaction lives inside the try block, so it has ended before the options are
        // refreshed below.
        Transaction t(*s.db);
        saved = s.sysInfo->SaveOptions(xml, *s.login);
        if (saved) t.commit();
    } catch (const Error&) {
        // The flag is already true when commit runs, so a commit that throws must reset it here.
        saved = false;
    }
    // What SysInfo holds follows what is stored.
    if (!saved) s.sysInfo->RefreshOptions();
    return saved;
}

}  // namespace arap
