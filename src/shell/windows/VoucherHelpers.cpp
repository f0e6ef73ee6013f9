/*
 * Connects voucher cards with the user-defined items: choosing a value from its reference,
 * checking a typed one, and checking a body cell. Each call makes its own clsDefPro, which must be
 * initialised with the refer context and the operator before use, and reads the item's source
 * number and rule from the card. ValidateUserDefValue is the check shared by the header and body
 * paths, which differ in how they report a refusal. The cards' data source is kept once in the
 * globals and handed to each card.
 */
#include "shell/windows/VoucherHelpers.h"

#include "platform/db/Error.h"
#include "platform/suite/DataSource.h"
#include "platform/refer/DefPro.h"
#include "platform/suite/Login.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"

#include <QDate>
#include <QLoggingCategory>

namespace arap {

Q_LOGGING_CATEGORY(lcVoucherHelpers, "arap.cards.helpers")

namespace {

const QString kInitFailed = QStringLiteral("Init Failed in (JorbDefPro.clsDefPro)");

QString operatorId()
{
    const Globals& g = globals();
    return g.gLogin ? g.gLogin->UserId() : g.userId;
}

// "X,Y" cut at the first comma.
QPair<QString, QString> ruleParts(const QString& rule)
{
    // "A,B,C" gives "A" and "B,C", as only the first comma divides. Without a comma the whole rule
    // is the first part and the second is empty.
    const int comma = rule.indexOf(QLatin1Char(','));
    if (comma < 0) return {rule.trimmed(), QString()};
    return {rule.left(comma).trimmed(), rule.mid(comma + 1).trimmed()};
}

}  // namespace

// False means only that clsDefPro could not be initialised. True does not promise a choice: the
// value is also left unchanged when the item has no reference, the source fails or the answer is
// empty.
bool ReferUserDefItem(ctlVoucher& card, const QString& key, QString& value, int section)
{
    clsDefPro pro;
    if (!pro.init(false, CurrentReferContext(), operatorId())) {
        SysMsgBox(kInitFailed, mb::Critical);
        return false;
    }
    const ItemState s = card.itemState(key, section);
    const auto [x, y] = ruleParts(s.sDataRule);
    QString answer;
    try {
        // The source number decides where the rule's parts go. For the rule "A,B", source 1 passes
        // "A" and then "B", while source 2 leaves the first place empty, passes "B" and puts "A"
        // after it. Source 0 ignores the rule and reads the user-defined values under the item's
        // field name.
        switch (s.nDataSource) {
        case 0:
            answer = pro.GetRefVal(0, 0, s.sFieldName, QStringLiteral("UserDefine"), QStringLiteral("cValue"), QString(), value,
                                   true, 100, 1);
            break;
        case 1:
            answer = pro.GetRefVal(1, 0, s.sFieldName, x, y, QString(), value, true, 100, 1);
            break;
        case 2:
            answer = pro.GetRefVal(2, 0, s.sFieldName, QString(), y, x, value, true, 100, 1);
            break;
        default:
            return true;
        }
    } catch (const std::exception& e) {
        // A source that names nothing the account set has: no reference.
        ShowException(QStringLiteral("参照"), e);
        return true;
    }
    if (!answer.isEmpty()) value = answer;
    return true;
}

// The cancel flag is only ever set here, never cleared, so the caller has to start it at 0. It is
// set when the value is refused; a failed initialisation returns false and leaves it alone.
bool CheckUserDefItem(ctlVoucher& card, const QString& key, const QString& value, int& cancel, int section)
{
    if (value.isEmpty()) return true;
    clsDefPro pro;
    const bool ready = pro.init(false, CurrentReferContext(), operatorId());
    const ItemState s = card.itemState(key, section);
    if (!s.bValidityCheck) {
        if (ready && s.nDataSource == 0) {
            try {
                pro.UsrDefCodeToValue(0, s.sFieldName, value);
            } catch (const Error&) {
                // Only a look-up on the way; the value stands as typed.
            }
        }
        return ready;
    }
    if (!ready) {
        SysMsgBox(kInitFailed, mb::Critical);
        return false;
    }
    // Messages name the item by sCardFormula1 when that is filled, otherwise by its item name.
    const QString caption = s.sCardFormula1.isEmpty() ? s.sCardItemName : s.sCardFormula1;
    int answer = clsDefPro::kValid;
    try {
        answer = ValidateUserDefValue(pro, s, value);
    } catch (const std::exception& e) {
        // A source the account set does not have cannot vouch for the value.
        ShowException(caption, e, mb::Information);
        cancel = 1;
        return false;
    }
    if (answer == clsDefPro::kIllegal) {
        SysMsgBox(caption + QStringLiteral("非法，请重新输入。"), mb::Information);
        cancel = 1;
        return false;
    }
    if (answer == clsDefPro::kAddFailed) {
        SysMsgBox(caption + QStringLiteral("非法，且建档失败。"), mb::Information);
        cancel = 1;
        return false;
    }
    return true;
}

int ValidateUserDefValue(clsDefPro& pro, const ItemState& item, const QString& value)
{
    // The rule's parts are placed as in ReferUserDefItem, except that for source 2 the first part
    // follows the value. The two have to stay in step, or a value picked from the reference could
    // fail its own check.
    const auto [x, y] = ruleParts(item.sDataRule);
    switch (item.nDataSource) {
    case 0:
        return pro.ValidateAr(0, 0, item.sFieldName, QStringLiteral("UserDefine"), QStringLiteral("cValue"), value, QString(),
                              QString(), item.bBuildArchives);
    case 1:
        return pro.ValidateAr(1, 0, item.sFieldName, x, y, value, QString(), QString(), item.bBuildArchives);
    case 2:
        return pro.ValidateAr(2, 0, item.sFieldName, QString(), y, value, x, QString(), item.bBuildArchives);
    // Other source numbers are passed through without a rule, leaving the decision to ValidateAr.
    default:
        return pro.ValidateAr(item.nDataSource, 0, item.sFieldName, QString(), QString(), value, QString(), QString(),
                              item.bBuildArchives);
    }
}

void SetVoucherDataSource(ctlVoucher& card, const QString& unused)
{
    (void)unused;
    Globals& g = globals();
    if (!g.gDataSource) g.gDataSource = std::make_shared<DefaultDataSource>();
    // The login is set on each call, not only when the source is made, so that a source kept from
    // before follows the present login.
    g.gDataSource->SetLogin(g.gLogin);
    card.setDataSource(g.gDataSource);
}

bool CheckBodyDefineForValid(ctlVoucher& card, int column, int line, QString& value)
{
    const VoucherField field = card.bodyField(column);
    // The name tests below use lower case, so the key is folded once here; look-ups on the card
    // and in clsDefPro keep the key as the field has it.
    const QString key = field.key.toLower();
    const QString bad = QStringLiteral("第") + QString::number(line) + QStringLiteral("行") + field.title()
                        + QStringLiteral("录入错误，请检查！");
    if (value.isEmpty()) return true;
    if (key.startsWith(QLatin1String("cdefine"))) {
        clsDefPro pro;
        const bool ready = pro.init(false, CurrentReferContext(), operatorId());
        const ItemState item = card.itemState(field.key, 1);
        // A failed initialisation is not reported here; the value then goes on to the number and
        // date tests alone.
        if (ready && item.bValidityCheck) {
            int answer = clsDefPro::kValid;
            try {
                answer = ValidateUserDefValue(pro, item, value);
            } catch (const Error& e) {
                // A source the account set lacks cannot vouch for the value.
                qCWarning(lcVoucherHelpers).noquote() << "user-defined source of" << field.key << ":" << e.description();
                answer = clsDefPro::kIllegal;
            }
            if (answer == clsDefPro::kIllegal || answer == clsDefPro::kAddFailed) {
                PlainMsgBox(QStringLiteral("第") + QString::number(line) + QStringLiteral("行") + field.title()
                                + QStringLiteral("录入错误或建档失败或录入内容超长，请检查！"),
                            QStringLiteral("错误"), mb::Information);
                return false;
            }
            // A value its source accepts is final and skips the number and date tests below.
            return true;
        }
        if (ready && item.nDataSource == 0) {
            try {
                // The look-up may replace the caller's value, and the tests below then judge the
                // replacement.
                value = pro.UsrDefCodeToValue(0, field.key, value);
            } catch (const Error& e) {
                // Only a look-up on the way; the value stands as typed.
                qCWarning(lcVoucherHelpers).noquote() << "user-defined value of" << field.key << ":" << e.description();
            }
        }
    }
    static const QStringList numeric = {"cdefine26", "cdefine27", "cdefine34", "cdefine35"};
    static const QStringList dates = {"cdefine36", "cdefine37"};
    if (numeric.contains(key)) {
        bool ok = false;
        value.trimmed().toDouble(&ok);
        if (!ok) {
            PlainMsgBox(bad, QStringLiteral("错误"), mb::Information);
            return false;
        }
    } else if (dates.contains(key)) {
        // A time part after "T" is cut off first, so "2024-03-05T00:00:00" is tested as
        // "2024-03-05". The day has to exist in the calendar: "2024-02-30" is refused.
        const QString day = value.section(QLatin1Char('T'), 0, 0).trimmed();
        if (!QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).isValid()) {
            PlainMsgBox(bad, QStringLiteral("错误"), mb::Information);
            return false;
        }
    }
    return true;
}

}  // namespace arap
