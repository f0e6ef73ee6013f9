// The purchase invoice card's events about its fields: an edited head
// field or body cell goes through the invoice service, accounts and items
// through their archives; references and lists offer what a field holds.
#include "documents/windows/frmBillPur.h"
#include "documents/windows/CardWindowParts.h"
#include "documents/windows/VouchCardParts.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/CardHelpers.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/clsTask.h"
#include "shell/windows/CardAudit.h"
#include "shell/windows/CardController.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/VoucherHelpers.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

namespace arap {

using vouchcard::headValue;
using vouchcard::startsWithCi;

// Checks what the user types into the invoice card and answers requests for a lookup or a list. A
// check takes the text by reference: it may rewrite it, fills dependent fields through m_card, and
// sets cancel to 1 to refuse it. Special fields are settled here, while the remaining ones go to
// m_bo through the vouchcard helpers. Head checks can call each other: a vendor brings in an
// account, and an account brings in a currency, which recalculates the lines. Lookups write the
// choice into the text they were given. The code relies on m_bo, m_card and the shared globals
// being set up beforehand.
QString frmBillPur::accountRefusal(const QString& code) const { return m_bo->AccountRefusal(code); }

// Serves head and lines alike: the caller passes the class and a put that writes to the right
// place. Code and name are both written through put, and value receives whichever of the two is
// being edited, so typing a name still fills in the code. On refusal neither put nor value is
// touched.
bool frmBillPur::checkItem(const QString& itemClass, const QString& key, QString& value,
                           const std::function<void(const QString& key, const QString& value)>& put)
{
    const bool byCode = key.compare(QLatin1String("citemcode"), Qt::CaseInsensitive) == 0;
    // Clearing comes before the class test, so an item can be emptied even when no class is set.
    if (value.trimmed().isEmpty()) {
        put(QStringLiteral("citemcode"), QString());
        put(QStringLiteral("citemname"), QString());
        return true;
    }
    if (itemClass.trimmed().isEmpty()) {
        SysMsgBox(QStringLiteral("项目大类为空，不能输入项目。"), mb::Information);
        return false;
    }
    // Without the public service the lookup counts as not found, so the item is refused instead of
    // being accepted unchecked.
    const auto item = globals().gPubSvc ? globals().gPubSvc->ItemOf(itemClass, value) : std::nullopt;
    if (!item) {
        SysMsgBox(QStringLiteral("该项目不合法，请重新输入。"), mb::Information);
        return false;
    }
    put(QStringLiteral("citemcode"), item->first);
    put(QStringLiteral("citemname"), item->second);
    value = byCode ? item->first : item->second;
    return true;
}

// On success value is rewritten in the uniform date text; on refusal it keeps what was typed. The
// daily card passes its own three messages to the shared date check, while the opening card passes
// none and applies its own period rule afterwards.
bool frmBillPur::checkInvoiceDate(QString& value)
{
    const Globals& g = globals();
    QDate date;
    QString refusal;
    if (bFirst) {
        // Opening invoices lie before the first month this side keeps.
        refusal = vouchcard::documentDateRefusal(value, date, {});
        if (refusal.isEmpty() && date.isValid() && g.gPubSvc && g.gSysInfo) {
            // The comparison is by period, not by day. With a first period of 3, a date in period
            // 3 or later is refused and one in period 2 passes. The message depends on whether the
            // start date falls in the current accounting year.
            const int period = g.gPubSvc->DateToPeriod(date);
            const QDate start = g.gSysInfo->StartDate();
            if (period >= g.gSysInfo->FirstPeriod())
                refusal = start.isValid() && start.year() == g.gSysInfo->Year()
                              ? QStringLiteral("开票日期应小于系统启用日期，请重新输入。")
                              : QStringLiteral("开票日期应小于本会计年度的期初，请重新输入。");
        }
    } else {
        refusal = vouchcard::documentDateRefusal(value, date,
                                                 {QStringLiteral("开票日期应在本会计年度内，请重新输入。"),
                                                  QStringLiteral("开票日期应大于等于系统启用日期，请重新输入。"),
                                                  QStringLiteral("开票日期所在月已经结账，请重新输入。")});
    }
    // date is filled by the shared check, so an opening entry that yields no valid date is also
    // answered in the plain box.
    if (!refusal.isEmpty()) {
        // The opening rules answer in the module's box, the others plainly.
        if (bFirst && date.isValid()) SysMsgBox(refusal, mb::Information);
        else PlainMsgBox(refusal, QString(), mb::Information);
        return false;
    }
    value = dateText(date);
    return true;
}

// Branches run from special fields to the general service check, and most special ones return
// early. The method calls itself for dependent fields: cvencode leads to cheadcode, and cheadcode
// to cexch_name. The chain ends there because the currency branch starts no further check; keep it
// that way, or the calls could go round in a circle.
void frmBillPur::headCellCheck(const QString& key, QString& value, int& cancel)
{
    const Globals& g = globals();
    const QString k = key.toLower();
    // A field the current card layout does not have is left alone, with neither a check nor a
    // refusal.
    if (m_card->voucherField(key).key.isEmpty()) return;
    if (k == QLatin1String("cpbvcode")) {
        value = GetRefName(value);
        return;
    }
    if (k == QLatin1String("cpbvmemo")) return;
    if (k == QLatin1String("ivtid")) {
        // A template typed by its id: the card takes its layout, keeping what was entered.
        const int id = value.trimmed().toInt();
        if (id == m_vtId) return;
        // The lookup gets a copy, so id keeps the typed number for the calls that follow.
        int probe = id;
        if (cboShowTemplate->findData(id) < 0 || m_bo->cardTemplate(sCardNum, probe).isEmpty()) {
            PlainMsgBox(QStringLiteral("单据模板号录入错误，请检查！"));
            cancel = 1;
            return;
        }
        switchTemplate(id);
        if (const int i = cboShowTemplate->findData(id); i >= 0) cboShowTemplate->setCurrentIndex(i);
        value = QString::number(id);
        return;
    }
    const auto refuse = [&cancel](const QString& text) {
        SysMsgBox(text, mb::Information);
        cancel = 1;
    };
    if (k == QLatin1String("cheadcode")) {
        // Only the part before the first blank is the code: "2202 name" becomes "2202". Trimming
        // must come first, since a leading blank would make the first section empty.
        value = value.trimmed().section(QLatin1Char(' '), 0, 0);
        // The item belongs to the class of the previous account, so it cannot stay when the
        // account changes.
        m_card->setHeadText(QStringLiteral("citemcode"), QString());
        m_card->setHeadText(QStringLiteral("citemname"), QString());
        if (value.isEmpty()) {
            m_card->setHeadText(QStringLiteral("citem_class"), QString());
            m_card->setHeadText(QStringLiteral("ccode_name"), QString());
            // Undoes the lock set at the end of this branch: without an account the currency may
            // be chosen freely again.
            m_card->enableField(QStringLiteral("cexch_name"), true);
            return;
        }
        if (const QString r = accountRefusal(value); !r.isEmpty()) return refuse(r);
        const QString itemClass = AccountProperty(g.gPubSvc->conn(), value, 9).trimmed();
        m_card->setHeadText(QStringLiteral("ccode_name"), AccountProperty(g.gPubSvc->conn(), value, 1));
        m_card->setHeadText(QStringLiteral("citem_class"), itemClass);
        // Items can be entered only when the account has an item class; checkItem would refuse
        // them without one.
        m_card->enableField(QStringLiteral("citemcode"), !itemClass.isEmpty());
        m_card->enableField(QStringLiteral("citemname"), !itemClass.isEmpty());
        // The account's currency is the invoice's (the local one for an account without).
        QString currency = AccountProperty(g.gPubSvc->conn(), value, 3).trimmed();
        if (currency.isEmpty() && g.gSysInfo) currency = g.gSysInfo->LocalCurrency();
        // The currency goes through its own check so that lines and rate follow it. The nested
        // call changes only the string it is given, so the head field is written afterwards, and
        // only if accepted. A separate refused flag keeps a refused currency from cancelling the
        // account.
        int refused = 0;
        headCellCheck(QStringLiteral("cexch_name"), currency, refused);
        if (refused == 0) m_card->setHeadText(QStringLiteral("cexch_name"), currency);
        m_card->enableField(QStringLiteral("cexch_name"), false);
        return;
    }
    if (k == QLatin1String("citemcode") || k == QLatin1String("citemname")) {
        if (!checkItem(m_card->headText(QStringLiteral("citem_class")), key, value,
                       [this](const QString& f, const QString& v) { m_card->setHeadText(f, v); }))
            cancel = 1;
        return;
    }
    // Unlike the branches above, an accepted date does not return: it goes on to the service check
    // in its rewritten form.
    if (k == QLatin1String("dpbvdate") && !checkInvoiceDate(value)) {
        cancel = 1;
        return;
    }
    QDomDocument head, body;
    // A vendor's short name brings its code; other fields only where still empty.
    const bool shortName = k == QLatin1String("cvenabbname_1");
    const auto takes = [this, shortName](const QString& name) {
        return !shortName || name.compare(QLatin1String("cvencode"), Qt::CaseInsensitive) == 0
               || m_card->headText(name).isEmpty();
    };
    // The service receives head and body and may change both; takes decides which returned head
    // fields are written to the card. A refusal ends the method here. User-defined fields also
    // stop here after their check, because nothing else depends on them.
    if (!vouchcard::checkHeadField(*m_card, purbill::headFields(), key, value, cancel, head, body,
                                   [&](QDomDocument& h, QDomDocument& b) { return m_bo->HeadCheck(key, h, b); }, takes)
        || startsWithCi(key, "cdefine"))
        return;
    if (k == QLatin1String("cexch_name") || k == QLatin1String("cexchrate") || k == QLatin1String("ipbvtaxrate")) {
        // The lines' amounts follow the currency, rate and tax rate.
        const QList<RowValues> lines = rowsetValues(body);
        for (int i = 0; i < lines.size(); ++i) m_card->replaceLine(i + 1, makeRowset(purbill::bodyFields(), {lines.at(i)}));
        // While the currency itself is being checked, the new one is in value and the head may
        // still show the old one.
        const QString currency = k == QLatin1String("cexch_name") ? value : m_card->headText(QStringLiteral("cexch_name"));
        // The rate can be edited only while adding or modifying (state 1 or 2), and only for a
        // currency other than the login one.
        m_card->enableField(QStringLiteral("cexchrate"), iVoucherState != 0 && !vouchcard::isLoginCurrency(currency));
        m_card->setFieldDecimals(0, QStringLiteral("cexchrate"), vouchcard::rateDecimalsOf(currency));
    }
    static const QStringList vendorKeys{"cvencode", "cvenabbname", "cvenabbname_1", "cvenname", "cunitcode"};
    // cunitcode must be settled before the account is looked up. A typed cvencode is copied from
    // value; for cvenabbname_1 the code is read from the head, where the service check has just
    // placed it.
    if (vendorKeys.contains(k) && g.gPubSvc) {
        // The vendor's account in the invoice's currency becomes the head account.
        if (k == QLatin1String("cvencode")) m_card->setHeadText(QStringLiteral("cunitcode"), value);
        else if (k == QLatin1String("cvenabbname_1"))
            m_card->setHeadText(QStringLiteral("cunitcode"), m_card->headText(QStringLiteral("cvencode")));
        const QString unit = k == QLatin1String("cunitcode") ? value : m_card->headText(QStringLiteral("cunitcode"));
        QString account = g.gPubSvc->UnitAccount(unit, m_card->headText(QStringLiteral("cexch_name")));
        // The account runs through the full cheadcode branch, which also sets name, item class and
        // currency. Its refusal is kept in a local flag, so a vendor whose account is unusable is
        // still accepted and the head account is not replaced.
        int refused = 0;
        if (!account.isEmpty()) headCellCheck(QStringLiteral("cheadcode"), account, refused);
        if (!account.isEmpty() && refused == 0) m_card->setHeadText(QStringLiteral("cheadcode"), account);
    }
}

// Follows the same convention as the head: value may be rewritten and cancel set to 1 refuses. The
// column is turned into a field key first, and put writes neighbouring cells of the same line.
void frmBillPur::bodyCellCheck(QString& value, int& cancel, int line, int column)
{
    const Globals& g = globals();
    const QString key = m_card->bodyField(column).key;
    const QString k = key.toLower();
    const auto put = [this, line](const QString& f, const QString& v) { m_card->setBodyText(line, f, v); };
    if (k == QLatin1String("cdebithead")) {
        // As on the head, the old item goes with the old account, because its class may no longer
        // apply.
        put(QStringLiteral("citemcode"), QString());
        put(QStringLiteral("citemname"), QString());
        value = value.trimmed();
        if (value.isEmpty()) {
            put(QStringLiteral("citem_class"), QString());
            put(QStringLiteral("ccode_name"), QString());
            return;
        }
        QString refusal = accountRefusal(value);
        // A head account sets the invoice's currency, but a line account must fit the one already
        // there. The currency is compared only after the account itself has passed, so at most one
        // reason is shown.
        if (refusal.isEmpty() && !m_bo->AccountCurrencyMatches(value, m_card->headText(QStringLiteral("cexch_name"))))
            refusal = QStringLiteral("受限科目相关的币种与表头的币种不符！");
        if (!refusal.isEmpty()) {
            SysMsgBox(refusal, mb::Information);
            cancel = 1;
            return;
        }
        const QString itemClass = AccountProperty(g.gPubSvc->conn(), value, 9).trimmed();
        put(QStringLiteral("ccode_name"), AccountProperty(g.gPubSvc->conn(), value, 1));
        put(QStringLiteral("citem_class"), itemClass);
        // The line also shows the name of the class, which is read from fitem. If no row is found,
        // as for an account without a class, the name is emptied so that no old one remains.
        const RecordSet f = g.gPubSvc->GetRows(QStringLiteral("fitem"), {{QStringLiteral("citem_class"), itemClass}});
        put(QStringLiteral("citem_name"), f.isEmpty() ? QString() : f[QStringLiteral("citem_name")].toString());
        return;
    }
    if (k == QLatin1String("citemcode") || k == QLatin1String("citemname")) {
        if (!checkItem(m_card->bodyText(line, QStringLiteral("citem_class")), key, value, put)) cancel = 1;
        return;
    }
    if (k.startsWith(QLatin1String("cfree"))) {
        const QString inventory = m_card->bodyText(line, QStringLiteral("cinvcode"));
        if (inventory.isEmpty()) {
            // Said, not refused: the line may get its inventory afterwards.
            SysMsgBox(QStringLiteral("请先录入存货!"), mb::Information);
            return;
        }
        QDomDocument doc;
        // Besides the verdict, the check fills doc with rows whose attributes are field names and
        // values for this line.
        if (const QString refusal = CheckFreeItem(key, value, inventory, doc); !refusal.isEmpty()) {
            SysMsgBox(refusal, mb::Information);
            cancel = 1;
            return;
        }
        const QDomNodeList rows = doc.elementsByTagName(QStringLiteral("z:row"));
        for (int r = 0; r < rows.size(); ++r) {
            const QDomNamedNodeMap attrs = rows.at(r).attributes();
            for (int a = 0; a < attrs.size(); ++a) {
                const QDomAttr attr = attrs.item(a).toAttr();
                // The edited cell is handed back through value, the others are written directly.
                // When cfree1 is edited and the row holds cfree1 and cfree2, the first goes to
                // value and the second through put.
                if (attr.name().compare(key, Qt::CaseInsensitive) == 0) value = attr.value();
                else put(attr.name(), attr.value());
            }
        }
        return;
    }
    // Only the dependent item is cleared here; the class itself continues to the service check
    // below.
    if (k == QLatin1String("citem_class")) {
        put(QStringLiteral("citemcode"), QString());
        put(QStringLiteral("citemname"), QString());
    }
    // The helper supplies the field, the line as a row and the head; the lambda adds the line
    // number that the service also expects. The row can be changed by the service, the head
    // cannot.
    vouchcard::checkBodyCell(*m_card, purbill::bodyFields(), value, cancel, line, column,
                             [this, line](const QString& field, QDomDocument& row, const QDomDocument& head) {
                                 return m_bo->BodyCheck(field, row, head, line);
                             });
}

void frmBillPur::headList(const QString& key, QStringList& items)
{
    const QString k = key.toLower();
    // Fields not named here keep the items they came with. The account list tests m_bo because the
    // service is released when the window unloads.
    if (k == QLatin1String("ipbvtaxrate")) items = purbill::cardTaxRateChoices(sBillType);
    else if (k == QLatin1String("cheadcode") && m_bo) items = m_bo->sideAccounts();
    else if (k == QLatin1String("cbustype")) items = QStringList{QStringLiteral("普通采购")};
}

void frmBillPur::newBodyLine(int line)
{
    // A new line takes the head's account and item.
    const QString account = m_card->headText(QStringLiteral("cheadcode"));
    // Copying stops at the first missing part: no account leaves the new line untouched, and an
    // account without a class brings only its code and name.
    if (account.isEmpty()) return;
    m_card->setBodyText(line, QStringLiteral("cdebithead"), account);
    m_card->setBodyText(line, QStringLiteral("ccode_name"), m_card->headText(QStringLiteral("ccode_name")));
    const QString itemClass = m_card->headText(QStringLiteral("citem_class"));
    if (itemClass.isEmpty()) return;
    m_card->setBodyText(line, QStringLiteral("citem_class"), itemClass);
    // The class name is looked up because the head supplies only the class code.
    if (const Globals& g = globals(); g.gPubSvc) {
        const RecordSet f = g.gPubSvc->GetRows(QStringLiteral("fitem"), {{QStringLiteral("citem_class"), itemClass}});
        m_card->setBodyText(line, QStringLiteral("citem_name"), f.isEmpty() ? QString() : f[QStringLiteral("citem_name")].toString());
    }
    m_card->setBodyText(line, QStringLiteral("citemcode"), m_card->headText(QStringLiteral("citemcode")));
    m_card->setBodyText(line, QStringLiteral("citemname"), m_card->headText(QStringLiteral("citemname")));
}

// Picks the lookup by field key. text is both the starting text and the place for the choice, and
// a field without a lookup leaves it unchanged.
void frmBillPur::referHead(const QString& key, QString& text)
{
    const QString k = key.toLower();
    if (k.startsWith(QLatin1String("cdefine"))) {
        // The head's items cdefine1 to cdefine16, compared as text.
        if ((k >= QLatin1String("cdefine1") && k <= QLatin1String("cdefine9"))
            || (k >= QLatin1String("cdefine10") && k <= QLatin1String("cdefine16")))
            ReferUserDefItem(*m_card, key, text, 0);
        return;
    }
    if (k == QLatin1String("citemcode") || k == QLatin1String("citemname")) {
        vouchcard::referItem(m_card->headText(QStringLiteral("citem_class")), key, text, QStringLiteral("citem_name"),
                             [this](const QString& f, const QString& v) { m_card->setHeadText(f, v); });
        return;
    }
    if (k == QLatin1String("ctaxhead") || k == QLatin1String("cdebithead") || k == QLatin1String("cheadcode")) {
        ReferAccount(text);
        return;
    }
    // Kind 0 means the field has no lookup. The last argument tells the mapping whether the card
    // works for the receivables side.
    const int kind = vouchcard::referKindOf(key, true, sysId() == QLatin1String("AR"));
    if (kind != 0) vouchcard::referHeadKind(*m_card, kind, QStringLiteral("cDepCode"), text);
}

void frmBillPur::referPriceHistory(int line, QString& text)
{
    // The price query is limited to one inventory, so the line must name it before prices can be
    // offered.
    const QString inventory = m_card->bodyText(line, QStringLiteral("cinvcode"));
    if (inventory.isEmpty()) {
        SysMsgBox(QStringLiteral("参照单价时，请先填写相关存货！"), mb::Exclamation);
        return;
    }
    ReferSource source;
    source.title = QStringLiteral("历史单价");
    source.table = QStringLiteral("prices");
    // The call returns the statement and fills fromParams with its values, so the two must come
    // from the same call.
    source.fromSql = m_bo->priceHistorySql(source.fromParams, m_card->headText(QStringLiteral("cvencode")), inventory);
    // The headings double as column names, so they must match the columns the statement returns,
    // as must the names used for code, sorting and price below.
    for (const char* c : {"发票号", "开票日期", "供货单位", "存货名称", "原币单价"})
        source.columns << ReferColumn{QString::fromUtf8(c), QString::fromUtf8(c)};
    source.codeColumn = QStringLiteral("发票号");
    source.nameColumn = QStringLiteral("存货名称");
    source.orderBy = QStringLiteral("开票日期 DESC");
    // Only the price is taken over from the chosen row. If nothing is chosen, text stays as it
    // was.
    if (const auto rows = ReferStatement(std::move(source))) text = rows->at(0, QStringLiteral("原币单价")).toString();
}

// The line supplies what narrows a lookup, such as its item class or inventory, so those cells
// have to be filled first.
void frmBillPur::referBody(int line, int column, QString& text)
{
    const QString key = m_card->bodyField(column).key;
    const QString k = key.toLower();
    const auto put = [this, line](const QString& f, const QString& v) { m_card->setBodyText(line, f, v); };
    if (k == QLatin1String("cinvcode") || k == QLatin1String("cinvname")) {
        ReferFilter none;
        ReferCore(13, none, k == QLatin1String("cinvname") ? QStringLiteral("cInvName") : QString(), text);
    } else if (k == QLatin1String("cdigest") || k == QLatin1String("cmemo") || k == QLatin1String("pbvmemo")) {
        text = Refer(17, text);
    } else if (k == QLatin1String("ioricost")) {
        referPriceHistory(line, text);
    } else if (k == QLatin1String("citemcode") || k == QLatin1String("citemname")) {
        vouchcard::referItem(m_card->bodyText(line, QStringLiteral("citem_class")), key, text, QStringLiteral("citem_name"), put);
    } else if (k == QLatin1String("citem_class") || k == QLatin1String("citem_name")) {
        // A class only for a line without account, and never on an opening invoice.
        if (bFirst || !m_card->bodyText(line, QStringLiteral("cdebithead")).isEmpty()) return;
        if (const auto rows = ReferItemClass()) {
            // Either column can open this lookup. Both cells are written, then text is read back
            // from the edited one, so it receives the code or the name as fits.
            put(QStringLiteral("citem_class"), rows->at(0, QStringLiteral("citem_class")).toString());
            put(QStringLiteral("citem_name"), rows->at(0, QStringLiteral("citem_name")).toString());
            text = m_card->bodyText(line, key);
        }
    } else if (k == QLatin1String("cdebithead")) {
        // The leaf accounts of this side in the invoice's currency.
        const QString currency = m_card->headText(QStringLiteral("cexch_name"));
        ReferSource source;
        source.title = QStringLiteral("科目");
        source.table = QStringLiteral("accounts");
        // The statement depends on the head's currency and on whether that is the login currency,
        // matching the currency test in bodyCellCheck.
        source.fromSql = m_bo->lineAccountSql(source.fromParams, currency, vouchcard::isLoginCurrency(currency));
        source.columns = {{QStringLiteral("cCode"), QStringLiteral("科目编码")}, {QStringLiteral("cCode_name"), QStringLiteral("科目名称")}};
        source.codeColumn = QStringLiteral("cCode");
        source.nameColumn = QStringLiteral("cCode_name");
        source.searchColumns = {QStringLiteral("cCode"), QStringLiteral("cCode_name")};
        if (const auto rows = ReferStatement(std::move(source))) text = rows->at(0, QStringLiteral("cCode")).toString();
    } else if (k.startsWith(QLatin1String("cdefine"))) {
        if (k >= QLatin1String("cdefine22") && k <= QLatin1String("cdefine37")) ReferUserDefItem(*m_card, key, text, 1);
    } else if (k.startsWith(QLatin1String("cfree"))) {
        const QString inventory = m_card->bodyText(line, QStringLiteral("cinvcode"));
        // The same precondition as in bodyCellCheck: free items make sense only for a known
        // inventory.
        if (inventory.isEmpty()) {
            SysMsgBox(QStringLiteral("请先录入存货!"), mb::Information);
            return;
        }
        std::optional<RecordSet> chosen;
        ReferFreeItem(key, text, ReferFilter(), chosen);
    }
}

void frmBillPur::headReference(const QString& key, QString& text)
{
    // The wrapper surrounds the whole dispatch, so it covers every early return in referHead. The
    // lambda works on the caller's text by reference, which lets the wrapper see the outcome.
    vouchcard::referKeepingTyped(text, [&] { referHead(key, text); });
}

void frmBillPur::bodyReference(int line, int column, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referBody(line, column, text); });
}

}  // namespace arap
