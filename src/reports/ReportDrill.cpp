/*
 * Carries out the action picked in a report: it either shows and hides columns of the open format
 * or drills down to another report or viewer. Control enters at GetSubReport, which first puts the
 * picked partner into the current filter, then resets the grouping columns and stores the action
 * for the report's kind. A format action ends in ApplyRepFormat. Other actions go from a balance
 * table to the detail ledger, or from a detail ledger or statement through the chooser in choose.
 * The partner must be set before the drill-down, because openWith hands on a copy of that filter.
 */
#include "reports/ReportDrill.h"

#include "platform/db/Db.h"
#include "platform/reportmgr/RptManager.h"
#include "platform/suite/PubSvc.h"
#include "reports/ReportCallBack.h"

namespace arap {

namespace {

// Must equal the "dgst" text that computeDetail writes on a group's opening row; choose recognises
// that row by this text alone.
const QString kOpening = QStringLiteral("期初余额");

bool isAction(const QString& a, const char* utf8) { return a == QString::fromUtf8(utf8); }

bool isDetailLedger(const QString& name) { return name == QStringLiteral("应收明细账") || name == QStringLiteral("应付明细账"); }
bool isBalanceTable(const QString& name) { return name == QStringLiteral("应收余额表") || name == QStringLiteral("应付余额表"); }
bool isStatement(const QString& name) { return name == QStringLiteral("应收对账单") || name == QStringLiteral("应付对账单"); }

// The kind of a standard report, its name compared exactly.
std::optional<StdReportKind> exactKind(const QString& name)
{
    // StdReportOf trims the name and ignores case, so the name is rebuilt from its side and kind
    // and compared again. A name with a leading space is found here but refused on the next line.
    const std::optional<StdReport> r = StdReportOf(name);
    if (!r || StdReportName(r->side, r->kind) != name) return std::nullopt;
    return r->kind;
}

void show(RptFormat& f, const QString& column, bool visible) { f.colVisible(f.GetColByname(column), visible); }

// The grouping columns, hidden before the group columns show theirs.
const QStringList& groupingColumns()
{
    // Entries are in lower case because showGroups lower-cases a column's name before looking it
    // up; an entry with a capital would never match.
    static const QStringList names{
        QStringLiteral("cdwcode"),   QStringLiteral("cdwname"),      QStringLiteral("cdwabbname"),
        QStringLiteral("cdeptcode"), QStringLiteral("cdepname"),     QStringLiteral("cperson"),
        QStringLiteral("cpersonname"), QStringLiteral("cinvcode"),   QStringLiteral("cinvname"),
        QStringLiteral("cdwccode"),  QStringLiteral("cdwcname"),     QStringLiteral("cdwdcode"),
        QStringLiteral("cdcname"),   QStringLiteral("chdwcode"),     QStringLiteral("chdwname"),
        QStringLiteral("chdptcode"), QStringLiteral("chdepname"),    QStringLiteral("chpsncode"),
        QStringLiteral("chpersonname"), QStringLiteral("cinvccode"), QStringLiteral("cinvcname"),
        QStringLiteral("ccode"),     QStringLiteral("ccode_name"),   QStringLiteral("csysid")};
    return names;
}

// The columns a group column shows.
QStringList groupOf(const QString& lower)
{
    // The keys are lower case like the lookup. "csysid" is among the grouping columns but has no
    // entry here, so showGroups hides it and does not show it again; cell can still read it.
    static const QList<QPair<QString, QStringList>> groups{
        {QStringLiteral("cdwcode"), {QStringLiteral("cDwCode"), QStringLiteral("cDwName"), QStringLiteral("cDwAbbName")}},
        {QStringLiteral("cdeptcode"), {QStringLiteral("cDeptCode"), QStringLiteral("cDepName")}},
        {QStringLiteral("cperson"), {QStringLiteral("cperson"), QStringLiteral("cPersonName")}},
        {QStringLiteral("cinvcode"), {QStringLiteral("cinvcode"), QStringLiteral("cInvName")}},
        {QStringLiteral("cdwccode"), {QStringLiteral("cdwccode"), QStringLiteral("cdwcname")}},
        {QStringLiteral("cdwdcode"), {QStringLiteral("cdwdcode"), QStringLiteral("cdcname")}},
        {QStringLiteral("chdwcode"), {QStringLiteral("chdwcode"), QStringLiteral("chdwname")}},
        {QStringLiteral("chdptcode"), {QStringLiteral("chdptcode"), QStringLiteral("chdepname")}},
        {QStringLiteral("chpsncode"), {QStringLiteral("chpsncode"), QStringLiteral("chpersonname")}},
        {QStringLiteral("cinvccode"), {QStringLiteral("cinvccode"), QStringLiteral("cinvcname")}},
        {QStringLiteral("ccode"), {QStringLiteral("ccode"), QStringLiteral("ccode_name")}}};
    for (const auto& g : groups)
        if (g.first == lower) return g.second;
    return {};
}

void showGroups(RptFormat& f)
{
    // Hiding comes first and showing second, so columns left visible by an earlier grouping
    // disappear. With "cDeptCode" as the only group column, just the department code and name come
    // back.
    for (RptColumn& c : f.cols)
        if (groupingColumns().contains(c.Name.toLower())) c.visible = false;
    // The loop runs over a copy because show changes the format while the columns are being
    // walked.
    const QList<RptColumn> cols = f.cols;
    for (const RptColumn& c : cols)
        if (c.TpyGroup == 2)
            for (const QString& shown : groupOf(c.Name.toLower())) show(f, shown, true);
}

// The document type code of a type name on a side (its letter).
QString typeCodeOf(const Session& s, const QString& typeName, const QString& letter)
{
    // The session's own side is answered by its service. A related partner's row carries the other
    // side's letter, so its type is looked up in the table instead, where the lowest code wins if
    // several types share the name.
    if (s.pub && letter == s.letter()) return s.pub->VouchType(typeName, 1);
    if (!s.db || typeName.trimmed().isEmpty()) return QString();
    return s.db
        ->scalar(QStringLiteral("SELECT cTypeCode FROM Ap_VouchType WHERE cTypeName = ? AND cFlag LIKE ? "
                                "ORDER BY cTypeCode LIMIT 1"),
                 {typeName.trimmed(), QStringLiteral("%") + letter + QStringLiteral("%")})
        .toString();
}

// The document a row names: a processing's row is listed under the
// processing's kind and the number of the document it settles, whose type
// the ledger knows.
QString documentTypeOf(const Session& s, const QString& code, const QString& number, const QString& source)
{
    if (!s.db || code.isEmpty()) return code;
    // Only these codes mark a processing; any other code already is the document's own type and
    // goes back unchanged.
    const bool processing = code.startsWith(u'9') || code == QLatin1String("XJ") || code == QLatin1String("BZ")
        || code == QLatin1String("TP") || code == QLatin1String("ZZ");
    if (!processing) return code;
    // Finds the type of the settled document from ledger rows of the same system and number that
    // carry this processing code in either column. MIN picks one type when several match; when
    // none does, the processing's code is returned.
    const QString settled = s.db
                                ->scalar(QStringLiteral("SELECT MIN(cCoVouchType) FROM Ap_Detail WHERE cFlag = ? AND cCoVouchID = ? "
                                                        "AND cCoVouchType IS NOT NULL AND (cProcStyle = ? OR cVouchType = ?)"),
                                         {source, number, code, code})
                                .toString();
    return settled.isEmpty() ? code : settled;
}

}  // namespace

StdLayoutFlags StdReportLayoutFlags(const RptFilter& filter)
{
    StdLayoutFlags f;
    // Filter items count from 1. Their order matters: showmode can only keep or clear the split
    // that an earlier codw item set, and a codw item without showmode leaves the split on.
    // extrasOf reads the same flag, so the figures land in the columns shown here.
    for (int i = 1; i <= filter.count(); ++i) {
        const RptFilterItem& item = filter.item(i);
        const QString name = item.Name.toLower();
        const QString value = item.varValue.toString();
        if (name == QLatin1String("codw")) f.split = value == QStringLiteral("包含");
        else if (name == QLatin1String("showmode")) f.split = f.split && value == QStringLiteral("应收应付分列");
        else if (name == QLatin1String("dzmode")) f.detail = value == QStringLiteral("明细");
    }
    return f;
}

void ApplyRepFormat(const QString& action, const QString& reportName, bool split, bool detail, RptFormat& f)
{
    const bool amounts = isAction(action, "金额式");
    const bool foreignAmounts = isAction(action, "外币金额式");
    const bool quantityForeign = isAction(action, "数量外币式");
    const bool quantityAmounts = isAction(action, "数量金额式");
    // An unknown or empty action leaves the format as it is, so a stored drill-down name does no
    // harm when it is passed in.
    if (!amounts && !foreignAmounts && !quantityForeign && !quantityAmounts) return;
    // The four actions reduce to two switches: "金额式" sets neither, "外币金额式" foreign only, "数量金额式"
    // quantity only and "数量外币式" both. Local amounts show in all four.
    const bool foreign = foreignAmounts || quantityForeign;
    const bool quantity = quantityForeign || quantityAmounts;
    // One block: its foreign, quantity and local column, in this order.
    const auto block = [&](const QString& stem, const QString& tail) {
        // The tail follows the suffix, as in the data columns: stem "jf" with tail "2" gives
        // "jf_f2", "jf_s2" and "jf2".
        show(f, stem + QStringLiteral("_f") + tail, foreign);
        show(f, stem + QStringLiteral("_s") + tail, quantity);
        show(f, stem + tail, true);
    };
    show(f, QStringLiteral("rate"), foreign);
    show(f, QStringLiteral("price"), quantity);
    block(QStringLiteral("qc"), QString());
    block(QStringLiteral("jf"), QString());
    block(QStringLiteral("df"), QString());
    // Without a split the second debit and credit blocks are not touched, so they keep the
    // visibility they had.
    if (split) {
        block(QStringLiteral("jf"), QStringLiteral("2"));
        block(QStringLiteral("df"), QStringLiteral("2"));
    }
    block(QStringLiteral("ye"), QString());
    if (!isStatement(reportName)) return;
    // Overrides what the balance block has just set, so it must come after it. The foreign and
    // quantity columns are changed only when their switch is on; otherwise a statement without
    // detail would show columns the action hides.
    show(f, QStringLiteral("ye"), !detail);
    if (foreign) show(f, QStringLiteral("ye_f"), !detail);
    if (quantity) show(f, QStringLiteral("ye_s"), !detail);
    // computeDetail puts a statement's balance in the second block, so this one stays visible
    // whatever the detail flag says.
    show(f, QStringLiteral("ye2"), true);
    show(f, QStringLiteral("ye_f2"), foreign);
    show(f, QStringLiteral("ye_s2"), quantity);
}

clsGetSub::clsGetSub(StdDrillContext context) : m_ctx(std::move(context)) {}

clsGetSub::~clsGetSub()
{
    if (m_contract) m_contract->ShutDown();
}

void clsGetSub::GetSubReport(QString& cDbcRowIndex)
{
    if (!ObjReportManager) return;
    RptManager& mgr = *ObjReportManager;
    const QString current = PrvReportTitle;
    RptFormat* format = mgr.ReportFormatByName(current);
    const std::shared_ptr<RptFilter> filter = mgr.ReportFilterByName(current);

    // A detail ledger keeps the partner range it was opened with; in other reports the range is
    // replaced by the row picked in the balance table.
    if (!isDetailLedger(current)) takePartner(mgr, filter.get(), cDbcRowIndex);
    const StdLayoutFlags flags = filter ? StdReportLayoutFlags(*filter) : StdLayoutFlags{};
    if (format) showGroups(*format);

    const std::optional<StdReportKind> kind = exactKind(current);
    // Stored before the action is examined, so drill-down names and an empty name replace the last
    // format too. The test is needed because calling an empty std::function throws.
    if (kind && m_ctx.actions) m_ctx.actions().of(*kind) = ActionName;

    if (isAction(ActionName, "金额式") || isAction(ActionName, "外币金额式") || isAction(ActionName, "数量外币式")
        || isAction(ActionName, "数量金额式")) {
        if (format) ApplyRepFormat(ActionName, current, flags.split, flags.detail, *format);
        return;
    }
    // Past this point only drill-downs remain. A total table matches neither branch below and does
    // nothing.
    if (ActionName.isEmpty() || !kind) return;
    if (*kind == StdReportKind::Balance) DrillToDetail();
    else if ((*kind == StdReportKind::Detail || *kind == StdReportKind::Statement) && format) choose(*format);
}

// The partner of the picked row of the first open balance table goes into
// both ends of the current report's "cDwCode" item.
void clsGetSub::takePartner(RptManager& mgr, RptFilter* filter, const QString& rowIndex)
{
    if (rowIndex.isEmpty()) return;
    // Stays empty when no balance table is open or its header has no partner code column; both
    // ends of the filter item are then emptied. An empty row index returns earlier and leaves the
    // filter alone.
    QString partner;
    for (const auto& open : mgr.Reports()) {
        if (!isBalanceTable(open->strReportName())) continue;
        const RptListForm& list = open->ObjReportListForm;
        for (int c = 0; c < list.GridTitle.cols(); ++c) {
            // A column whose two header rows say the same shows the text once.
            const QString top = list.GridTitle.TextMatrix(0, c);
            const QString low = list.GridTitle.TextMatrix(1, c);
            // A header split into "客户" above "编码" joins to "客户编码", the same text as a header
            // merged over both rows.
            const QString head = top == low ? low : top + low;
            if (head == QStringLiteral("客户编码") || head == QStringLiteral("供应商编码")) {
                partner = list.MSHFlexGrid1.TextMatrix(rowIndex.toInt(), c);
                break;
            }
        }
        break;
    }
    if (!filter) return;
    for (int i = 1; i <= filter->count(); ++i) {
        RptFilterItem& item = filter->item(i);
        if (item.Name != QLatin1String("cDwCode")) continue;
        // Equal ends make baseOf test for exactly this one partner.
        item.setValue1(partner);
        item.setValue2(partner);
        return;
    }
}

void clsGetSub::DrillToDetail() { openWith(StdReportKind::Detail); }

void clsGetSub::DrillToBalance() { openWith(StdReportKind::Balance); }

// Opens the side's report of the kind under the current report's filter;
// its stored action is left as it is.
void clsGetSub::openWith(StdReportKind kind)
{
    if (!ObjReportManager || !m_ctx.session) return;
    // The side comes from the session, not from the name of the current report.
    const Session s = m_ctx.session();
    const std::shared_ptr<RptFilter> current = ObjReportManager->ReportFilterByName(PrvReportTitle);
    // A copy: the two reports' filters are edited apart from here on.
    std::shared_ptr<RptFilter> handed = current ? std::make_shared<RptFilter>(*current) : nullptr;
    const QString sysId = s.sysId();
    // The digits must agree with authDigits in the report sources. Only detail and balance are
    // told apart, so a further kind would need its own code here.
    const QString auth = sysId + (kind == StdReportKind::Detail ? QStringLiteral("060202") : QStringLiteral("060204"));
    QString operatorId = s.operatorId;
    std::shared_ptr<Db> connection = s.db;
    ObjReportManager->OpenReport(StdReportName(s.side, kind), sysId, auth, operatorId, connection, {}, {}, {}, handed,
                                 {}, false, true, {}, 0);
}

QString clsGetSub::cell(const RptFormat& format, const char* column) const
{
    const int c = format.GetColByname(QLatin1String(column));
    // A missing column, a missing grid and an empty cell all give an empty string; callers that
    // must tell them apart test the column themselves.
    if (c < 0 || !objgrid) return QString();
    return objgrid->TextMatrix(objgrid->Row, c);
}

void clsGetSub::choose(const RptFormat& format)
{
    if (!m_ctx.viewers || !m_ctx.session) return;
    IStdDrillViewers& v = *m_ctx.viewers;
    // The answer is compared with these same texts, so a line's wording must change in both
    // places. A closed chooser returns an empty string and matches no branch.
    const QString line = v.choose({QStringLiteral("联查余额表"), QStringLiteral("联查单据"), QStringLiteral("联查凭证"),
                                   QStringLiteral("联查合同")});
    const Session s = m_ctx.session();
    if (line == QStringLiteral("联查余额表")) {
        DrillToBalance();
    } else if (line == QStringLiteral("联查单据")) {
        // The opening row sums earlier entries and stands for no single document.
        if (cell(format, "dgst") == kOpening) return;
        // A related partner's row belongs to the other side, so the row's own system is preferred;
        // the session's serves only when the format lacks the column.
        const QString source = format.GetColByname(QStringLiteral("cSysId")) >= 0 ? cell(format, "cSysId") : s.sysId();
        const QString number = cell(format, "vid");
        // The type name becomes a code first, using the last letter of the system ("AR" gives
        // "R"), and a processing's code then becomes that of the document it settles.
        v.showDocuments(source, documentTypeOf(s, typeCodeOf(s, cell(format, "vType"), source.right(1)), number, source), number);
    } else if (line == QStringLiteral("联查凭证")) {
        const QString id = cell(format, "cPzid");
        if (id.isEmpty() || !s.db) return;
        const RecordSet rs = s.db->query(
            QStringLiteral("SELECT coutsysname, ioutperiod, coutsign FROM GL_accvouch WHERE coutno_id = ? LIMIT 1"), {id});
        // A voucher number without a ledger entry opens nothing.
        if (rs.isEmpty()) return;
        v.showVoucher(s.sysId(), rs.at(0, 0).toString(), rs.at(0, 1).toInt(), rs.at(0, 2).toString(), id);
    } else if (line == QStringLiteral("联查合同")) {
        const QString function = s.sysId() + QStringLiteral("060108");
        // A refused claim returns without a release; once granted, the claim is given back on each
        // path below, including an exception from the viewer.
        if (!v.claim(function)) return;
        const QString contract = cell(format, "cContractID");
        if (cell(format, "dgst") != kOpening && !contract.isEmpty()) {
            try {
                // A null result keeps the viewer already held, which the destructor still has to
                // shut down.
                if (std::shared_ptr<StdContractView> viewer = v.showContract(contract)) m_contract = std::move(viewer);
            } catch (...) {
                v.release(function);
                throw;
            }
        }
        v.release(function);
    }
}

}  // namespace arap
