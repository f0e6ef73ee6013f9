/*
 * Builds a reference context from the current login, runs a selection dialog on it and hands back
 * the chosen rows or a text. The dialogs built on ReferSession follow one order: kind or source,
 * then filter, then Show, then RunReference, and only after that the chosen rows. ReferCore wraps
 * its steps so that a failure is logged and mostly looks like a cancelled reference, while the
 * account, item, statement and user-defined references let errors pass to the caller. The Refer
 * overloads are ReferCore reduced to its text.
 */
#include "shell/Refer.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/gl/KmRef.h"
#include "platform/refer/DefPro.h"
#include "platform/refer/ReferArchives.h"
#include "platform/refer/UserDefRefSvc.h"
#include "platform/suite/PubSvc.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"

#include <QLoggingCategory>

namespace arap {

namespace {

Q_LOGGING_CATEGORY(lcRefer, "arap.refer")

// Runs one step of a reference; a failure is logged and the next step
// runs all the same.
template <typename F>
void step(const char* what, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        qCWarning(lcRefer) << what << "failed:" << e.what();
    }
}

// The value of the return field in the first chosen row: a field given as
// a number is the column at that position.
QString returnValue(const RecordSet& rows, const QString& field)
{
    // "2" reads the third column, while "cCode" or an empty field fails toInt and is looked up by
    // name. A column whose name is itself a number can therefore not be reached by name.
    bool isIndex = false;
    const int index = field.toInt(&isIndex);
    if (isIndex) return rows.at(0, index).toString();
    return rows.at(0, field).toString();
}

// Splits at the first comma only and trims nothing: "a,b,c" gives "a" and "b,c". Without a comma
// the whole text is the first part and the second is empty.
void splitSource(const QString& source, QString& before, QString& after)
{
    const qsizetype comma = source.indexOf(QLatin1Char(','));
    before = comma < 0 ? source : source.left(comma);
    after = comma < 0 ? QString() : source.mid(comma + 1);
}

}  // namespace

ReferContext CurrentReferContext()
{
    const Session s = CurrentSession();
    ReferContext ctx;
    // The connection stays open with the login; the session is a copy.
    ctx.account = s.db.get();
    ctx.runner = globals().gReferRunner;
    if (std::shared_ptr<PubSvc> pub = s.pub) {
        const QString partner = s.side == Side::AP ? QStringLiteral("Vendor") : QStringLiteral("Customer");
        // The condition captures the service by value, which keeps it alive after the session copy
        // is gone. AuthCondition takes the partner's column first and the department's second. On
        // the AP side "Vendor" gets a condition and "Customer" gets none.
        ctx.rightsCondition = [pub, partner](const QString& archive, const QString& column) -> std::optional<QString> {
            if (archive == QLatin1String("Department")) return pub->AuthCondition(QString(), column);
            if (archive == partner) return pub->AuthCondition(column, QString());
            return std::nullopt;  // the service keeps rights on the side's partner only
        };
    }
    return ctx;
}

std::optional<RecordSet> ReferCore(int kind, ReferFilter& extraFilter, const QString& returnField, QString& text)
{
    // Free system resources ran short only on old 16-bit based systems;
    // there is always enough here.
    const QString typed = text;
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');

    if (kind == kReferNoDialog) {
        text = returnField;
        return std::nullopt;
    }
    // The account reference has its own dialog and answers through the text alone, so even a
    // successful choice returns no rows.
    if (kind == kReferAccounts) {
        step("account reference", [&] { ReferAccount(text); });
        return std::nullopt;
    }

    const ReferContext ctx = CurrentReferContext();
    // A pointer, so that a constructor failing inside the step can be told by null. If only
    // SetKind fails, the session exists and the run goes on with it.
    std::unique_ptr<ReferSession> dlg;
    step("create", [&] {
        dlg = std::make_unique<ReferSession>(ctx);
        dlg->SetKind(kind);
    });
    if (!dlg) return std::nullopt;

    QString field = returnField;
    int style = 0;
    if (const ReferArchive* archive = FindReferArchive(kind)) {
        if (field.isEmpty()) field = archive->returnField;
        style = archive->style;
        if (!archive->textColumns.isEmpty()) {
            // For the typed text "01" each text column is searched for "%01%"; on an archive
            // marked leafOnly the leaf column must also be 1.
            ReferFilter condition = ReferFilter::like(archive->textColumns, pattern);
            if (archive->leafOnly) condition.andEqual(archive->leafColumn, 1);
            // The dialog may drop the typed text's condition, never the
            // caller's nor the leaf one.
            if (!typed.isEmpty() && kind != kReferItems) {
                // Copied before the text condition is added to extraFilter below. Taken after
                // that, the copy would contain the typed text and the dialog could no longer drop
                // it.
                ReferFilter withoutText = extraFilter;
                if (archive->leafOnly) {
                    ReferFilter leaf;
                    leaf.andEqual(archive->leafColumn, 1);
                    withoutText.andFilter(leaf);
                }
                step("typed", [&] { dlg->SetTypedText(typed, withoutText); });
            }
            // This changes the caller's object: a filter reused for a second call still carries
            // the condition of the first text, so pass a fresh one each time.
            extraFilter.andFilter(condition);
        }
        step("archive", [&] {
            if (kind == kReferItems)
                dlg->GridReference(archive->table);
            else
                dlg->ArchiveReference(archive->table, QString(),
                                      !archive->rightsOption.isEmpty() && OptionOn(archive->rightsOption));
        });
    }
    text = typed;

    // The item reference lists the items of the class the user picks; the
    // typed text does not narrow it.
    if (kind != kReferItems && !extraFilter.isEmpty()) step("filter", [&] { dlg->SetFilter(extraFilter); });
    step("show", [&] { dlg->Show(style, 0); });
    // Stays false when RunReference throws, so a failed run ends like a cancelled one.
    bool chosen = false;
    step("run", [&] { chosen = RunReference(*dlg, ctx); });
    if (!chosen) return std::nullopt;

    std::optional<RecordSet> rows = dlg->chosenRows();
    if (!rows || rows->isEmpty()) return std::nullopt;
    // If reading the field throws, the text stays as typed but the chosen rows are still returned.
    step("return field", [&] { text = returnValue(*rows, field); });
    return rows;
}

std::optional<RecordSet> ReferCore(int kind, QString& text)
{
    // A named object is needed because ReferCore takes the filter by non-const reference and
    // appends to it.
    ReferFilter none;
    return ReferCore(kind, none, QString(), text);
}

QString Refer(int kind, const QString& returnField, QString& text)
{
    ReferFilter none;
    ReferCore(kind, none, returnField, text);
    return text;
}

QString Refer(int kind, QString& text) { return Refer(kind, QString(), text); }

// The view carries data both ways: the typed text goes in through DRSetAttrib before the dialog
// runs, and DRGetAttrib fetches the answer afterwards. Without Isreturn the text is left alone.
void ReferAccount(QString& text, bool lineAccounts)
{
    clsKmRef ref(CurrentReferContext());
    clsViewAbout view;
    view.Viewpara1 = text;
    ref.DRSetAttrib(view);
    ref.DRSetLineAccounts(lineAccounts);
    ref.DRReference();
    ref.DRGetAttrib(view);
    if (view.Isreturn) text = view.Viewreturn1;
}

std::optional<RecordSet> ReferItemRow(const QString& itemClass, const QString& text)
{
    if (itemClass.trimmed().isEmpty()) return std::nullopt;
    const ReferContext ctx = CurrentReferContext();
    if (!ctx.account) return std::nullopt;
    ReferSession session(ctx);
    session.SetKind(kReferItems);
    session.StatementReference(ItemSource(*ctx.account, itemClass.trimmed()));
    // Matches from the start, unlike ReferCore: "10" finds 1001 but not 2010. An empty text gives
    // "%", which does not narrow the list.
    const QString start = text + QLatin1Char('%');
    session.SetFilter(ReferFilter::like({QStringLiteral("citemcode"), QStringLiteral("citemname")}, start));
    session.Show(1, 0);
    if (!RunReference(session, ctx)) return std::nullopt;
    std::optional<RecordSet> rows = session.chosenRows();
    if (!rows || rows->isEmpty()) return std::nullopt;
    return rows;
}

bool ReferItem(const QString& itemClass, QString& text)
{
    const std::optional<RecordSet> row = ReferItemRow(itemClass, text);
    if (!row) return false;
    // Reached only with a chosen row, so a cancelled reference leaves the caller's text as it was.
    text = row->at(0, QStringLiteral("citemcode")).toString();
    return true;
}

std::optional<RecordSet> ReferStatement(ReferSource source) { return ReferStatement(std::move(source), ReferFilter()); }

std::optional<RecordSet> ReferStatement(ReferSource source, const ReferFilter& filter)
{
    const ReferContext ctx = CurrentReferContext();
    if (!ctx.account) return std::nullopt;
    ReferSession session(ctx);
    session.StatementReference(std::move(source));
    if (!filter.isEmpty()) session.SetFilter(filter);
    session.Show(1, 0);
    if (!RunReference(session, ctx)) return std::nullopt;
    std::optional<RecordSet> rows = session.chosenRows();
    if (!rows || rows->isEmpty()) return std::nullopt;
    return rows;
}

std::optional<RecordSet> ReferItemClass() { return ReferStatement(ItemClassSource()); }

std::optional<RecordSet> ReferAccountTable(const ReferFilter& filter)
{
    const ReferContext ctx = CurrentReferContext();
    // ArchiveSource dereferences the account, so the test must come before it; the one in
    // ReferStatement would be too late.
    if (!ctx.account) return std::nullopt;
    return ReferStatement(ArchiveSource(*ctx.account, kReferAccounts), filter);
}

// The source text is read by dataSource: "a,b" means table a and column b for 1, but source name a
// and column b for 2, and is ignored for 0. Other numbers pass all three names on empty. The
// result is always false, so callers have to look at value.
bool ReferDefine(const QString& fieldName, QString& value, int dataSource, const QString& sourceText)
{
    UserDefRefSvc svc;
    svc.init(0, CurrentReferContext(), CurrentSession().operatorId);
    QString table;
    QString column;
    QString sourceName;
    QString before;
    QString after;
    splitSource(sourceText, before, after);
    switch (dataSource) {
    case 0:
        table = QStringLiteral("UserDefine");
        column = QStringLiteral("cValue");
        break;
    case 1:
        table = before;
        column = after;
        break;
    case 2:
        column = after;
        sourceName = before;
        break;
    default:
        break;
    }
    value = svc.reference(dataSource, 0, fieldName, table, column, sourceName, value, 0, 5, 1);
    return false;
}

bool GetUserDefRefVal(const QString& itemName, QString& value)
{
    clsDefPro pro;
    if (!pro.init(false, CurrentReferContext(), CurrentSession().operatorId)) {
        SysMsgBox(QStringLiteral("Init Failed in (JorbDefPro.clsDefPro)"), mb::Critical);
        return false;
    }
    const QString answer = pro.GetRefVal(0, 0, itemName, QStringLiteral("UserDefine"), QStringLiteral("cValue"),
                                         QString(), value, true, 100, 1);
    // An empty answer keeps the old value. The true returned afterwards says only that the
    // component started, not that something was chosen.
    if (!answer.isEmpty()) value = answer;
    return true;
}

}  // namespace arap
