/*
 * Shared steps of the card windows: checking an edited head field or body cell, testing a document
 * date, applying a layout and choosing values from reference lists. A field check copies the card
 * into row documents, sets the new value, runs the caller's check and writes the changes it
 * reports back to the card. Those changes are read as R elements with a name and a value. A
 * refusal shows a message and sets cancel to 1. The date and currency helpers read the globals,
 * which must exist before they are called.
 */
#include "documents/windows/CardWindowParts.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/VoucherTemplate.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/DateText.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/windows/RateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/VoucherHelpers.h"

#include "platform/docsvc/DocXml.h"
#include "platform/suite/PubSvc.h"

#include <QComboBox>
#include <QDomDocument>
#include <QLabel>

namespace arap::vouchcard {

QString cardSysId() { return hasGlobals() ? globals().sysId : QStringLiteral("AR"); }

// A blank currency counts as the local one, so a card on which none has been entered yet is
// handled as local.
bool isLoginCurrency(const QString& currency)
{
    const Globals& g = globals();
    const QString local = g.gSysInfo ? g.gSysInfo->LocalCurrency() : QStringLiteral("人民币");
    return currency.isEmpty() || currency == local;
}

int rateDecimalsOf(const QString& currency)
{
    return ExchRateDecimals(currency);
}

QList<std::pair<QString, QString>> checkChanges(const QDomDocument& doc)
{
    // Takes the R elements directly below the root, in document order. A document without them
    // gives an empty list, which callers treat as no changes.
    QList<std::pair<QString, QString>> out;
    for (QDomElement r = doc.documentElement().firstChildElement(QStringLiteral("R")); !r.isNull();
         r = r.nextSiblingElement(QStringLiteral("R")))
        out.append({r.attribute(QStringLiteral("name")), r.attribute(QStringLiteral("value"))});
    return out;
}

QString checkChange(const QDomDocument& doc, const QString& name)
{
    // The first match wins, whatever its case. An empty result can mean that the field is absent
    // or that its value is blank; callers cannot tell the two apart.
    for (const auto& [n, v] : checkChanges(doc))
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return QString();
}

void setFirstRowValue(QDomDocument& doc, const QStringList& fields, const QString& key, const QString& value)
{
    QList<RowValues> rows = rowsetValues(doc);
    // A card without data still gets one row, so the check sees the new value. The document is
    // then rebuilt from the field list, with any further rows kept.
    if (rows.isEmpty()) rows << RowValues();
    rows.first().set(key, value);
    doc = makeRowset(fields, rows);
}

QString documentDateRefusal(const QString& text, QDate& date, const DateRefusals& texts)
{
    const Globals& g = globals();
    QString typed = text;
    // Cuts off a time part: 2024-03-05T00:00:00 is read as 2024-03-05.
    if (const qsizetype t = typed.indexOf(QLatin1Char('T')); t >= 0) typed = typed.left(t);
    // The caller's date is set even if a later test refuses it, so the returned text, empty for
    // accepted, is what decides.
    date = readDate(typed);
    if (!date.isValid()) return kBadDocumentDate;
    // The period tests run only when RegDateRefer is 0 and both services are present; otherwise a
    // readable date is enough.
    if (!g.gSysInfo || g.gSysInfo->RegDateRefer() != 0 || !g.gPubSvc) return QString();
    const int period = g.gPubSvc->DateToPeriod(date);
    const QDate start = g.gSysInfo->StartDate();
    // Only in the year this side started do its earlier months not count.
    const bool startYear = start.isValid() && start.year() == g.gSysInfo->Year();
    if (period == 0) return texts.outsideYear;
    // Tested before the closed periods, so that a date before the start gets its own message even
    // if its period also counts as closed.
    if (startYear && date < g.gPubSvc->PeriodFirstDate(g.gSysInfo->FirstPeriod())) return texts.beforeStart;
    // With period 3 as the last closed one, a date in period 3 is refused and one in period 4
    // passes.
    if (period <= g.gSysInfo->LastClosedPeriod()) return texts.closed;
    return QString();
}

bool checkHeadField(ctlVoucher& card, const QStringList& fields, const QString& key, QString& value, int& cancel,
                    QDomDocument& head, QDomDocument& body,
                    const std::function<QString(QDomDocument& head, QDomDocument& body)>& check,
                    const std::function<bool(const QString& name)>& takes)
{
    try {
        // User-defined fields have a check of their own, which sets cancel itself; the caller's
        // check is not run for them.
        if (key.startsWith(QLatin1String("cdefine"), Qt::CaseInsensitive)) {
            CheckUserDefItem(card, key, value, cancel, 0);
            return cancel == 0;
        }
        card.getVoucherData(head, body);
        setFirstRowValue(head, fields, key, value);
        // The check has to leave its reported changes in head, because the lines below read them
        // from there.
        if (const QString refusal = check(head, body); !refusal.isEmpty()) {
            SysMsgBox(refusal, mb::Information);
            cancel = 1;
            return false;
        }
        // The other fields are written to the card at once, limited by takes if one is given. The
        // edited field goes back through value instead, and a blank answer for it leaves the typed
        // value standing.
        for (const auto& [name, v] : checkChanges(head))
            if (name.compare(key, Qt::CaseInsensitive) != 0 && (!takes || takes(name))) card.setHeadText(name, v);
        if (const QString changed = checkChange(head, key); !changed.isEmpty()) value = changed;
        return true;
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
        cancel = 1;
        return false;
    }
}

bool checkBodyCell(ctlVoucher& card, const QStringList& fields, QString& value, int& cancel, int line, int column,
                   const std::function<QString(const QString& key, QDomDocument& row, const QDomDocument& head)>& check)
{
    try {
        const QString key = card.bodyField(column).key;
        if (key.startsWith(QLatin1String("cdefine"), Qt::CaseInsensitive)) {
            CheckUserDefItem(card, key, value, cancel, 1);
            return cancel == 0;
        }
        QDomDocument head, body;
        card.getVoucherData(head, body);
        const QList<RowValues> lines = rowsetValues(body);
        RowValues row = line >= 1 && line <= lines.size() ? lines.at(line - 1) : RowValues();
        row.set(key, value);
        // Only the edited row goes to the check, together with the whole head; the other body rows
        // are not passed on.
        QDomDocument one = makeRowset(fields, {row});
        if (const QString refusal = check(key, one, head); !refusal.isEmpty()) {
            SysMsgBox(refusal, mb::Information);
            cancel = 1;
            return false;
        }
        for (const auto& [name, v] : checkChanges(one)) {
            // Unlike in the head, a blank answer for the edited cell does replace the typed value.
            if (name.compare(key, Qt::CaseInsensitive) == 0) value = v;
            else card.setBodyText(line, name, v);
        }
        return true;
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
        cancel = 1;
        return false;
    }
}

void applyCardLayout(ctlVoucher& card, QLabel& title, const RecordSet& layout)
{
    // The card stays hidden when this returns; showing it again is up to the caller.
    card.hide();
    card.setTemplate(layout);
    title.setText(card.title());
    title.setFont(card.titleFont());
    // Cleared only after its text and font have gone to the label, so the title does not appear
    // twice.
    card.setTitle(QString());
}

int referKindOf(const QString& key, bool head, bool ar)
{
    // Keys are compared in lower case, so entries added here must be lower case too. Some keys
    // count only in the head: cDepCode gives 1 there but 0, meaning no reference list, in the
    // body.
    const QString k = key.toLower();
    static const QStringList partner = {"cdwcode", "ccuscode", "ccusabbname", "cvencode", "cvenabbname"};
    static const QStringList headPartner = {"cunitcode", "cvenabbname_1"};
    if (partner.contains(k) || (head && headPartner.contains(k))) return ar ? 11 : 12;
    if (k == QLatin1String("cdeptcode") || k == QLatin1String("cdepname") || (head && k == QLatin1String("cdepcode"))) return 1;
    if (k == QLatin1String("cperson") || k == QLatin1String("cpersonname") || (head && k == QLatin1String("cpersoncode"))) return 2;
    if (k == QLatin1String("cexch_name")) return 18;
    if (head && (k == QLatin1String("cpaycode") || k == QLatin1String("cpayname"))) return 22;
    if (k == QLatin1String("cdigest") || (head && (k == QLatin1String("cmemo") || k == QLatin1String("cpbvmemo")))) return 17;
    if (head && k == QLatin1String("caccountpname")) return 37;
    if (head && (k == QLatin1String("citemcode") || k == QLatin1String("citemname"))) return 4;
    if (head && k == QLatin1String("cstname")) return 6;
    return 0;
}

void referHeadKind(const ctlVoucher& card, int kind, const QString& departmentKey, QString& text)
{
    ReferFilter filter;
    // Once a department is filled in, the list of persons is narrowed to it; with a blank
    // department the filter stays empty.
    if (kind == 2 && !card.headText(departmentKey).isEmpty()) {
        filter = ReferFilter::equal(QStringLiteral("cDepCode"), card.headText(departmentKey));
    } else if (kind == 37) {
        // Searches by what the card holds in this field: 30 becomes %30%, so it is found anywhere
        // in the code or name.
        const QString term = card.headText(QStringLiteral("caccountpname"));
        if (!term.isEmpty())
            filter = ReferFilter::like({QStringLiteral("AccountPeriod.cAccountPID"), QStringLiteral("AccountPeriod.cAccountPName")},
                                       QLatin1Char('%') + term + QLatin1Char('%'));
    }
    ReferCore(kind, filter, QString(), text);
}

void referItem(const QString& itemClass, const QString& key, QString& text, const QString& classNameKey,
               const std::function<void(const QString& key, const QString& value)>& put)
{
    std::optional<RecordSet> rows;
    if (itemClass.trimmed().isEmpty()) {
        // Without a class the item is chosen beside its class, which the row takes.
        ReferFilter none;
        // A copy, so the caller's text stays unchanged if nothing is chosen.
        QString chosen = text;
        rows = ReferCore(4, none, QString(), chosen);
        if (!rows) return;
        const QString chosenClass = rows->at(0, QStringLiteral("citem_class")).toString();
        put(QStringLiteral("citem_class"), chosenClass);
        if (const Globals& g = globals(); g.gPubSvc) {
            const RecordSet f = g.gPubSvc->GetRows(QStringLiteral("fitem"), {{QStringLiteral("citem_class"), chosenClass}});
            // The class name is filled in only if the class is found; the class code has already
            // been put by then.
            if (!f.isEmpty()) put(classNameKey, f[QStringLiteral("citem_name")].toString());
        }
    } else {
        rows = ReferItemRow(itemClass, text);
    }
    // No row chosen: text and the item fields stay as they were.
    if (!rows) return;
    const bool byCode = key.compare(QLatin1String("citemcode"), Qt::CaseInsensitive) == 0;
    const QString code = rows->at(0, QStringLiteral("citemcode")).toString();
    const QString name = rows->at(0, QStringLiteral("citemname")).toString();
    // The edited field receives its own half of the item and put receives the other. For
    // citemcode, text becomes the code and citemname is put; for another key it is the reverse.
    text = byCode ? code : name;
    put(byCode ? QStringLiteral("citemname") : QStringLiteral("citemcode"), byCode ? name : code);
}

void referKeepingTyped(QString& text, const std::function<void()>& refer)
{
    const QString typed = text;
    try {
        refer();
    } catch (const Error& e) {
        // The callback may have changed the text before it failed, so the typed text is put back
        // before the message. Only Error is caught; other exceptions pass on to the caller.
        text = typed;
        SysMsgBox(e.description(), mb::Information);
    }
}

}  // namespace arap::vouchcard
