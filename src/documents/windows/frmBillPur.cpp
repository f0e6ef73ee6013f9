#include "documents/windows/frmBillPur.h"

#include "documents/windows/CardWindowParts.h"
#include "documents/windows/VouchCardParts.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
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

namespace {

const QString kVanished = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
const QString kNoDefaultTemplate = QStringLiteral("用户没有缺省模板的权限！");
const QString kProcessed = QStringLiteral("该单据本年或上年已做过核销或其他处理。");
constexpr qint64 kHelpDaily = 99300003;
constexpr qint64 kHelpOpening = 35001006;

// The tool bar in its order; "S0" and "S1" are the separators that hide
// with the buttons after them.
const CardButton kButtons[] = {
    {"Print", "打印"},  {"Preview", "预览"},   {"Output", "输出"},         {"S0", ""},       {"Copy", "复制"},
    {"Add", "增加"},    {"Modify", "修改"},    {"Delete", "删除"},         {"Save", "保存"}, {"Cancel", "放弃"},
    {"Sign", "审核"},   {"CancelSign", "弃审"}, {"S1", ""},                {"AddLine", "增行"}, {"DelLine", "删行"},
    {"", ""},           {"First", "首张"},     {"Previous", "上张"},       {"Next", "下张"}, {"Last", "末张"},
    {"", ""},           {"Update", "刷新"},    {"", ""},                   {"Help", "帮助"}, {"Quit", "退出"},
};

// Head fields the operator never types.
const QStringList kReadOnlyHead{"csource", "ivtid", "cpbvbilltype", "cpbvmaker", "cpbvverifier", "caccounter", "dsdate"};

// Body columns the operator may type; the user-defined items cdefine22 to
// cdefine37 too.
const QStringList kEditableColumns{
    "cinvcode", "cinvname",  "ipbvquantity", "ioricost",  "iorimoney", "ioritaxprice", "iorisum",   "itaxrate",
    "icost",    "imoney",    "itaxprice",    "isum",      "citem_class", "citemcode",  "citemname", "citem_name",
    "inum",     "iinvexchrate", "ctaxhead",  "cdebithead", "cheadcode"};

bool editableColumn(const QString& key)
{
    const QString k = key.toLower();
    return kEditableColumns.contains(k) || (k >= QLatin1String("cdefine22") && k <= QLatin1String("cdefine37"));
}

QString typeOfName(const QString& typeOrName)
{
    const auto kind = purbill::kindOfType(typeOrName);
    return kind ? kind->type : QString();
}

bool isZero(const QString& amount) { return readAmount(amount).value_or(Money()) == Money(); }

}  // namespace

frmBillPur::frmBillPur(QWidget* parent) : CardWindow(parent, kButtons, QStringLiteral("Voucher1"))
{
    setObjectName(QStringLiteral("frmBillPur"));
    setWindowTitle(QStringLiteral("采购发票"));
    resize(1100, 720);
}

frmBillPur::~frmBillPur() = default;

QString frmBillPur::sysId() const { return vouchcard::cardSysId(); }

bool frmBillPur::Start()
{
    m_windowClaim = TaskClaim::adopt(windowClaim);
    Globals& g = globals();
    m_card->setRuleColors(g.gRuleColor1, g.gRuleColor2);
    setWindowIcon(ModuleIcon(sysId()));
    setProperty("HelpContextID", bFirst ? kHelpOpening : kHelpDaily);
    QString err;
    try {
        // The kind word and the type follow each other when the opener gave one only.
        if (cVouchType.isEmpty()) cVouchType = purbill::typesOfWord(sBillType).value(0);
        const auto kind = purbill::kindOfType(cVouchType);
        if (sBillType.isEmpty() && kind) sBillType = kind->word;
        FillTemplateLists(sCardNum, cboShowTemplate, cboPrintTemplate, 0);
        m_bo = std::make_unique<PurBillBO>();
        const int family = kind && kind->family == purbill::Family::Outsourcing ? 6 : 4;
        if (!g.gLogin) err = QStringLiteral("尚未登录。");
        else if (m_bo->init(family, *g.gLogin, g.gDb.Conn, g.gSysInfo, bPositive, sBillType, err))
            m_bo->SetAuthMode(g.gSysInfo && g.gSysInfo->VendAuthCtrl(), false, g.gSysInfo && g.gSysInfo->DeptAuthCtrl(), false);
        if (err.isEmpty()) {
            if (iVoucherState == 0) LoadVoucher(0);
            SetToolbarState();
            if (LinkID.isEmpty()) {
                button(QStringLiteral("First"))->setEnabled(false);
                button(QStringLiteral("Previous"))->setEnabled(false);
            }
            SetVoucherDataSource(*m_card);
            if (iVoucherState == 2) Add();
        }
    } catch (const Error& e) {
        err = e.description();
    }
    if (!err.isEmpty()) {
        CloseWait();
        SysMsgBox(err, mb::Information);
        m_unloaded = true;
        m_windowClaim.release();
        return false;
    }
    return true;
}

bool frmBillPur::checkTemplateRight(int& vtId)
{
    if (cboShowTemplate->count() == 0) {
        CloseWait();
        PlainMsgBox(kNoDefaultTemplate);
        return false;
    }
    if (cboShowTemplate->findData(vtId) < 0) vtId = cboShowTemplate->itemData(0).toInt();
    return true;
}

void frmBillPur::applyTemplate(int vtId)
{
    const Globals& g = globals();
    int id = vtId;
    vouchcard::applyCardLayout(*m_card, *lblTitle, m_bo->cardTemplate(sCardNum, id));
    QString number;
    m_bo->GetVoucherNO(domHead, number, domNoRule);
    m_card->setBillFormat(domNoRule.toString(-1));
    m_card->enableField(QStringLiteral("cpbvcode"), IsAllowManualNo(domNoRule));
    if (g.gSysInfo) {
        m_card->setFieldDecimals(0, QStringLiteral("ipbvtaxrate"), g.gSysInfo->TaxRateDecimals());
        m_card->setFieldDecimals(1, QStringLiteral("itaxrate"), g.gSysInfo->TaxRateDecimals());
        m_card->setFieldDecimals(1, QStringLiteral("ipbvquantity"), g.gSysInfo->QuantityDecimals());
        m_card->setFieldDecimals(1, QStringLiteral("ioricost"), g.gSysInfo->PriceDecimals());
        m_card->setFieldDecimals(1, QStringLiteral("icost"), g.gSysInfo->PriceDecimals());
        // The rate decimals of purchases, on the card only (the stored
        // templates stay as they are).
        if (m_bo->family() == purbill::Family::Purchase)
            m_card->setFieldDecimals(1, QStringLiteral("iinvexchrate"), g.gSysInfo->ExchRateDecimals());
    }
    for (const QString& key : kReadOnlyHead) m_card->enableField(key, false);
    for (int c = 0;; ++c) {
        const VoucherField f = m_card->bodyField(c);
        if (f.key.isEmpty()) break;
        m_card->enableField(f.key, editableColumn(f.key));
    }
}

bool frmBillPur::LoadVoucher(int location)
{
    ShowWait(QStringLiteral("正在加载数据，请稍侯..."));
    const Globals& g = globals();
    const PurMoveCondition cond{bFirst};
    QDomDocument head, body;
    const bool adding = iVoucherState == 2;
    if (!adding) {
        switch (location) {
        case 1: m_bo->MoveFirst(head, body); break;
        case 2: m_bo->MovePrevious(head, body); break;
        case 3: m_bo->MoveNext(head, body); break;
        case 4: m_bo->GetVoucherData(head, body, cond); break;
        default: m_bo->GetVoucherData(head, body, cond, LinkID.isEmpty() ? QStringLiteral("0") : LinkID);
        }
    }
    int vtId = 0;
    const int stored = headValue(head, QStringLiteral("ivtid")).toInt();
    const CardTemplates templates(*g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor());
    if (bFirst) {
        vtId = templates.defaultTemplate(sCardNum);
        if (!checkTemplateRight(vtId) && iVoucherState != 0) return false;
    } else {
        vtId = stored > 0 && !adding ? stored : templates.defaultTemplate(sCardNum);
        if (adding && !checkTemplateRight(vtId)) return false;
    }
    // While adding, a template chosen in the list stands.
    if (adding && m_vtId != 0 && cboShowTemplate->findData(m_vtId) >= 0) vtId = m_vtId;
    if (vtId != m_vtId || m_card->bodyField(0).key.isEmpty()) {
        m_vtId = vtId;
        applyTemplate(vtId);
    }
    if (adding) {
        m_bo->SetMoveCondition(cond);
        QDomDocument defaults;
        m_bo->AddNew(defaults);
        RowValues h;
        for (QDomElement e = defaults.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            h.set(e.attribute(QStringLiteral("key")), e.attribute(QStringLiteral("value")));
        h.set(QStringLiteral("ivtid"), QString::number(vtId));
        if (bFirst) {
            // Opening invoices are dated before the first month this side keeps.
            const QDate start = g.gSysInfo ? g.gSysInfo->StartDate() : QDate();
            const int period = start.isValid() && g.gSysInfo && start.year() == g.gSysInfo->Year() ? start.month() : 1;
            if (g.gPubSvc) h.set(QStringLiteral("dPBVDate"), dateText(g.gPubSvc->PeriodFirstDate(period).addDays(-1)));
            h.set(QStringLiteral("bFirst"), QStringLiteral("1"));
        }
        head = makeRowset(purbill::headFields(), {h});
        body = makeRowset(purbill::bodyFields(), {});
        m_card->newVoucher(VoucherModel::kNewCard, head, body);
    } else if (!LinkID.isEmpty()) {
        m_card->setFieldDecimals(0, QStringLiteral("cexchrate"), vouchcard::rateDecimalsOf(headValue(head, QStringLiteral("cexch_name"))));
    }
    m_card->setVoucherData(head, body);
    m_card->getVoucherData(domHead, domBody);
    if (const int i = cboShowTemplate->findData(m_vtId); i >= 0) cboShowTemplate->setCurrentIndex(i);

    if (adding) {
        SetVoucherNo();
    } else {
        const QString key = headValue(domHead, QStringLiteral("pbvid"));
        if (location == 0 && key.isEmpty() && LinkID.toLongLong() != 0) {
            m_card->show();
            LinkID.clear();
            CloseWait();
            SysMsgBox(kVanished, mb::Information);
            return false;
        }
        LinkID = key;
        billNo = headValue(domHead, QStringLiteral("cpbvcode"));
        fillNames();
    }
    QPalette pal = lblTitle->palette();
    pal.setColor(QPalette::WindowText, bPositive ? m_card->titleColor() : QColor(255, 0, 0));
    lblTitle->setPalette(pal);
    if (bFirst) {
        // An opening card lies over the title strip and shows its own title.
        lblTitle->parentWidget()->hide();
        if (m_card->title().isEmpty()) m_card->setTitle(lblTitle->text());
        if (!bPositive) m_card->setTitleColor(QColor(255, 0, 0));
    }
    m_card->setFocus();
    m_card->show();
    CloseWait();
    return true;
}

void frmBillPur::fillNames()
{
    const Globals& g = globals();
    if (!g.gPubSvc) return;
    if (const QString item = m_card->headText(QStringLiteral("citemcode")); !item.isEmpty())
        m_card->setHeadText(QStringLiteral("citemname"),
                            g.gPubSvc->ItemName(m_card->headText(QStringLiteral("citem_class")), item));
    if (const QString account = m_card->headText(QStringLiteral("cheadcode")); !account.isEmpty())
        m_card->setHeadText(QStringLiteral("ccode_name"), g.gPubSvc->AccountProperty(account, 1));
    for (int line = 1; line <= m_card->rowCount(); ++line)
        if (const QString account = m_card->bodyText(line, QStringLiteral("cdebithead")); !account.isEmpty())
            m_card->setBodyText(line, QStringLiteral("ccode_name"), g.gPubSvc->AccountProperty(account, 1));
}

void frmBillPur::showTemplateChoice(int index)
{
    if (iVoucherState != 2 || index < 0 || m_choosing) return;
    const int vtId = cboShowTemplate->itemData(index).toInt();
    if (vtId == m_vtId) return;
    m_choosing = true;
    m_vtId = vtId;
    vouchcard::switchNewCardTemplate(*m_card, purbill::headFields(), vtId, [this](int id) { applyTemplate(id); });
    m_card->getVoucherData(domHead, domBody);
    m_choosing = false;
}

void frmBillPur::SetVoucherNo()
{
    if (iVoucherState == 0 || !m_bo) return;
    QDomDocument head, body, rule;
    m_card->getVoucherData(head, body);
    QString number;
    if (m_bo->GetVoucherNO(head, number, rule)) m_card->setHeadText(QStringLiteral("cpbvcode"), number);
}

bool frmBillPur::claimEntry()
{
    if (m_entryClaim.held()) return true;
    if (!globals().gLogin) return false;
    m_entryClaim = TaskClaim::take(sysId() + (bFirst ? QStringLiteral("0306") : QStringLiteral("0501")));
    return m_entryClaim.held();
}

void frmBillPur::Add()
{
    if (cboShowTemplate->count() == 0) {
        iVoucherState = 0;
        LoadVoucher(0);
        SetToolbarState();
        SysMsgBox(kNoCardTemplateRight, mb::Information);
        return;
    }
    if (!claimEntry()) {
        if (iVoucherState == 2) {
            // Opened for adding: it falls back to viewing.
            iVoucherState = 0;
            m_card->setEditMode(VoucherModel::kView);
            LoadVoucher(0);
            cboShowTemplate->setCurrentIndex(0);
        }
        return;
    }
    iVoucherState = 2;
    if (!LoadVoucher(0)) {
        iVoucherState = 0;
        m_entryClaim.release();
        return;
    }
    m_card->focusFirstField();
}

void frmBillPur::Copy()
{
    if (cboShowTemplate->count() == 0) {
        SysMsgBox(kNoCardTemplateRight, mb::Information);
        return;
    }
    if (iVoucherState != 0 || !claimEntry()) return;
    const Globals& g = globals();
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    // The copy is a new invoice: no key, number, audit, voucher or source
    // of the original goes with it.
    RowValues h = rowsetValues(head).value(0);
    for (const char* f : {"PBVID", "caccounter", "bpayment", "cincode", "zorvts", "cpbvcode", "cpbvverifier", "dsdate"})
        h.set(QString::fromLatin1(f), QString());
    h.set(QStringLiteral("cpbvmaker"), g.gLogin ? g.gLogin->UserName() : g.userName);
    h.set(QStringLiteral("biafirst"), QStringLiteral("0"));
    h.set(QStringLiteral("boriginal"), QStringLiteral("0"));
    h.set(QStringLiteral("csource"), QStringLiteral("应付"));
    if (sBillType == QLatin1String("appurz")) h.set(QStringLiteral("cpbvbilltype"), QStringLiteral("专用发票"));
    else if (sBillType == QLatin1String("appurp")) h.set(QStringLiteral("cpbvbilltype"), QStringLiteral("普通发票"));
    QList<RowValues> lines = rowsetValues(body);
    for (RowValues& l : lines) {
        for (const char* f : {"ID", "PBVID", "cclue", "iposid", "isbsid", "rdsid", "dsdate", "dindate", "dsigndate"})
            l.set(QString::fromLatin1(f), QString());
        l.set(QStringLiteral("itotal"), QStringLiteral("0"));
        l.set(QStringLiteral("ioritotal"), QStringLiteral("0"));
    }
    m_card->newVoucher(VoucherModel::kCopyCard, makeRowset(purbill::headFields(), {h}),
                       makeRowset(purbill::bodyFields(), lines));
    iVoucherState = 2;
    const int vtId = g.gPubSvc ? g.gPubSvc->GetCopyTemplate(sCardNum) : 0;
    if (vtId != 0 && vtId != m_vtId) {
        if (const int i = cboShowTemplate->findData(vtId); i >= 0) {
            cboShowTemplate->setCurrentIndex(i);
            showTemplateChoice(i);
        }
    }
    m_card->getVoucherData(domHead, domBody);
    SetVoucherNo();
}

void frmBillPur::Modify()
{
    if (iVoucherState != 0 || LinkID.isEmpty()) return;
    if (!openingMayChange()) return;
    if (!claimEntry()) return;
    m_card->setEditMode(VoucherModel::kEdit);
    iVoucherState = 1;
}

bool frmBillPur::dropEmptyLines()
{
    for (int line = m_card->rowCount(); line >= 1; --line)
        if (m_card->bodyText(line, QStringLiteral("cinvcode")).trimmed().isEmpty()) m_card->deleteLine(line);
    if (m_card->rowCount() > 0) return true;
    PlainMsgBox(purbill::kNoLines, QString(), mb::Information);
    return false;
}

bool frmBillPur::cardChecks()
{
    QString message;
    if (m_card->headCheck(message) && m_card->bodyCheck(message)) return true;
    SysMsgBox(message);
    m_card->setFocus();
    return false;
}

bool frmBillPur::SaveVoucher()
{
    if ((iVoucherState != 1 && iVoucherState != 2) || m_card->voucherState() != 2) return false;
    QString message;
    if (!m_card->headCheck(message) || !m_card->bodyCheck(message)) {
        SysMsgBox(message, mb::Information);
        return false;
    }
    if (!dropEmptyLines() || !cardChecks()) return false;
    m_card->getVoucherData(domHead, domBody);
    vouchcard::setFirstRowValue(domHead, purbill::headFields(), QStringLiteral("dSDate"),
                                headValue(domHead, QStringLiteral("dpbvdate")));
    QString refusal;
    {
        Transaction t(*m_bo->session().db);
        QString key = LinkID;
        refusal = m_bo->VoucherSave2(domHead, domBody, iVoucherState == 2 ? 2 : 1, key);
        if (refusal.isEmpty()) {
            t.commit();
            LinkID = key;
        }
    }
    if (!refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Information);
        return false;
    }
    m_card->setEditMode(VoucherModel::kView);
    iVoucherState = 0;
    LoadVoucher(0);
    return true;
}

bool frmBillPur::SaveOpeningVoucher()
{
    const Globals& g = globals();
    if ((iVoucherState != 1 && iVoucherState != 2) || m_card->voucherState() != 2) return false;
    if (!dropEmptyLines() || !cardChecks()) return false;
    const QString currency = m_card->headText(QStringLiteral("cexch_name"));
    for (int line = m_card->rowCount(); line >= 1; --line) {
        const auto text = [&](const char* key) { return m_card->bodyText(line, QLatin1String(key)).trimmed(); };
        QString refusal;
        if (!text("citem_class").isEmpty() && text("citemcode").isEmpty()) {
            refusal = QStringLiteral("第") + QString::number(line) + QStringLiteral("行科目为项目核算，请输入项目。");
        } else if (const QString account = text("cdebithead"); !account.isEmpty() && g.gPubSvc) {
            // An account kept in no foreign currency is one of the local currency.
            const QString accountCurrency = g.gPubSvc->AccountProperty(account, 3).trimmed();
            const bool same = accountCurrency.isEmpty() ? vouchcard::isLoginCurrency(currency) : accountCurrency == currency;
            if (!same) refusal = QStringLiteral("第") + QString::number(line) + QStringLiteral("行科目相关的币种与表头的币种不符！");
        }
        if (!refusal.isEmpty()) {
            SysMsgBox(refusal, mb::Information);
            return false;
        }
    }
    QString text;
    bool saved = false;
    {
        Transaction t(*m_bo->session().db);
        const bool modify = iVoucherState == 1;
        bool ok = !modify || SignOpeningInvoice(-1, text);
        if (ok) {
            m_card->getVoucherData(domHead, domBody);
            if (modify) takeStoredVersion(domHead);
            const QString type = typeOfName(headValue(domHead, QStringLiteral("cPBVBillType")));
            const QStringList fields = purbill::headFields();
            // Opening invoices keep the template of the daily card of their kind.
            const DocKind* kind = docKind(type);
            const int vtId = g.gPubSvc && kind ? g.gPubSvc->GetDefaultTemplate(kind->card.cardNum) : 0;
            vouchcard::setFirstRowValue(domHead, fields, QStringLiteral("ivtid"), QString::number(vtId));
            const QString date = headValue(domHead, QStringLiteral("dpbvdate"));
            if (kind && kind->offered
                && headValue(domHead, QStringLiteral("caccountpdate")).trimmed().isEmpty())
                vouchcard::setFirstRowValue(domHead, fields, QStringLiteral("cAccountPDate"), date);
            vouchcard::setFirstRowValue(domHead, fields, QStringLiteral("dSDate"), date);
            QString key = LinkID;
            text = m_bo->VoucherSave2(domHead, domBody, modify ? 1 : 2, key);
            ok = text.isEmpty();
            if (ok) {
                LinkID = key;
                if (!modify) m_card->setHeadText(QStringLiteral("pbvid"), key);
                ok = SignOpeningInvoice(0, text);
            }
        }
        if (ok) {
            t.commit();
            saved = true;
        }
    }
    if (!saved) {
        // What the transaction took back: the key of a new invoice, the
        // version a modified one's cancel sign raised.
        if (iVoucherState == 2) LinkID.clear();
        else takeStoredVersion(domHead);
        SysMsgBox(QStringLiteral("保存单据失败,原因为[") + text + QStringLiteral("]"));
        return false;
    }
    m_card->setEditMode(VoucherModel::kView);
    iVoucherState = 0;
    LoadVoucher(0);
    return true;
}

void frmBillPur::takeStoredVersion(QDomDocument& head)
{
    QDomDocument storedHead, storedBody;
    PurBillBO reader;
    reader.init(m_bo->family() == purbill::Family::Outsourcing ? 6 : 4, m_bo->session(), m_bo->isBlue(), m_bo->billType());
    reader.GetVoucherData(storedHead, storedBody, PurMoveCondition{bFirst}, LinkID);
    vouchcard::setFirstRowValue(head, purbill::headFields(), QStringLiteral("Zorvts"),
                                headValue(storedHead, QStringLiteral("Zorvts")));
}

QString frmBillPur::auditCondition(bool opening, bool cancel) const
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("condition"));
    e.setAttribute(QStringLiteral("type"), QStringLiteral("0"));
    e.setAttribute(QStringLiteral("PBVID"), headValue(domHead, QStringLiteral("PBVID")));
    e.setAttribute(QStringLiteral("Zorvts"), headValue(domHead, QStringLiteral("Zorvts")));
    e.setAttribute(QStringLiteral("cVouchType"), typeOfName(headValue(domHead, QStringLiteral("cPBVBillType"))));
    e.setAttribute(QStringLiteral("cVouchID"), opening && cancel ? billNo : headValue(domHead, QStringLiteral("cPBVCode")));
    if (opening) e.setAttribute(QStringLiteral("bFirst"), QStringLiteral("true"));
    else e.setAttribute(QStringLiteral("cCancelNo"), headValue(domHead, QStringLiteral("bpayment")));
    doc.appendChild(e);
    return doc.toString(-1);
}

bool frmBillPur::SignVoucher(int mode)
{
    const bool cancel = mode != 0;
    return SignAndOfferProcessVoucher(
        !cancel,
        [&](QString& text) {
            m_card->getVoucherData(domHead, domBody);
            const QString condition = auditCondition(false, cancel);
            const Session& session = m_bo->session();
            return cancel ? CancelSign_PurBill(session, condition, text) : Sign_PurBill(session, condition, text);
        },
        [this] {
            LoadVoucher(0);
            SetToolbarState();
        },
        [this] { return headValue(domHead, QStringLiteral("dpbvdate")); }, [this] { return billNo; });
}

bool frmBillPur::SignOpeningInvoice(int mode, QString& message)
{
    const QString condition = auditCondition(true, mode != 0);
    const Session& session = m_bo->session();
    return mode != 0 ? CancelSign_PurBill(session, condition, message) : Sign_PurBill(session, condition, message);
}

bool frmBillPur::openingMayChange()
{
    QString message;
    if (!bFirst || CheckOpeningProcessed(message)) return true;
    SysMsgBox(message, mb::Information);
    return false;
}

bool frmBillPur::CheckOpeningProcessed(QString& message)
{
    message = CheckInitInvoice(typeOfName(headValue(domHead, QStringLiteral("cPBVBillType"))), billNo);
    if (!message.isEmpty()) return false;
    for (const RowValues& line : rowsetValues(domBody)) {
        if (!isZero(line.value(QStringLiteral("iOriTotal"))) || !isZero(line.value(QStringLiteral("iTotal")))) {
            message = kProcessed;
            return false;
        }
    }
    return true;
}

void frmBillPur::Delete()
{
    if (iVoucherState != 0 || LinkID.isEmpty()) return;
    if (!openingMayChange()) return;
    if (!claimEntry()) return;
    if (SysMsgBox(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::YesNo | mb::Information) != mb::IdYes) {
        m_entryClaim.release();
        return;
    }
    QString text;
    bool openingRefused = false;
    {
        Transaction t(*m_bo->session().db);
        bool ok = true;
        if (bFirst) {
            ok = SignOpeningInvoice(-1, text);
            openingRefused = !ok;
            if (ok) takeStoredVersion(domHead);
        }
        if (ok) {
            text = m_bo->Delete(domHead, domBody);
            ok = text.isEmpty();
        }
        if (ok) t.commit();
    }
    m_entryClaim.release();
    if (!text.isEmpty()) {
        SysMsgBox(openingRefused ? text : QStringLiteral("删除未成功,原因为[") + text + QStringLiteral("]"), mb::Information);
        if (bFirst) LoadVoucher(0);  // the version the refused cancel left
        return;
    }
    LoadVoucher(4);
    SetToolbarState();
}

void frmBillPur::CancelEntry()
{
    if (SysMsgBox(QStringLiteral("是否放弃该单据的录入？"), mb::YesNo | mb::Question) != mb::IdYes) return;
    m_entryClaim.release();
    m_card->setEditMode(VoucherModel::kView);
    iVoucherState = 0;
    LoadVoucher(0);
}

void frmBillPur::SetToolbarState()
{
    const Globals& g = globals();
    const int s = iVoucherState;
    const QString shownType = LinkID.isEmpty() ? cVouchType : typeOfName(headValue(domHead, QStringLiteral("cPBVBillType")));
    bool e = true;
    if (g.gSysInfo) {
        // Opening invoices change until a month is closed, and only the two
        // kinds the opening list enters; daily ones while purchases are kept
        // here in the detailed model.
        if (bFirst)
            e = g.gSysInfo->LastClosedPeriod() < g.gSysInfo->FirstPeriod()
                && docKind(shownType) && docKind(shownType)->offered;
        else e = !g.gSysInfo->StartDate(QStringLiteral("PU")).isValid() && !g.gSysInfo->SysAppStyle();
    }
    const bool v = s == 0 && !LinkID.isEmpty();
    const bool a = headValue(domHead, QStringLiteral("cpbvverifier")).isEmpty();
    const auto set = [this](const char* key, bool enabled) {
        if (QAction* b = button(QString::fromLatin1(key))) b->setEnabled(enabled);
    };
    const auto show = [this](const char* key, bool visible) {
        if (QAction* b = button(QString::fromLatin1(key))) b->setVisible(visible);
    };
    for (const char* key : {"Copy", "Add", "Modify", "Delete", "Save", "Cancel", "S1", "AddLine", "DelLine"}) show(key, e);
    for (const char* key : {"Print", "Preview", "Output", "Copy"}) set(key, v);
    set("Add", s == 0);
    // Opening invoices are signed by their save, never from the tool bar.
    const bool sign = !bFirst && v && a;
    const bool cancelSign = !bFirst && v && !a;
    set("Modify", v && (bFirst || a));
    set("Delete", v && (bFirst || a));
    // A hidden action reads as disabled: shown first, then enabled.
    show("Sign", sign);
    show("CancelSign", cancelSign);
    set("Sign", sign);
    set("CancelSign", cancelSign);
    for (const char* key : {"AddLine", "DelLine", "Save", "Cancel"}) set(key, s != 0);
    set("First", s == 0 && !m_bo->Bof());
    set("Previous", s == 0 && !m_bo->Bof());
    set("Next", s == 0 && !m_bo->Eof());
    set("Last", s == 0 && !m_bo->Eof());
    set("Update", s == 0);
    show("S0", e || sign || cancelSign);
    lblShow->setVisible(s == 2);
    cboShowTemplate->setVisible(s == 2);
    const bool print = button(QStringLiteral("Print"))->isEnabled();
    lblPrint->setVisible(print);
    cboPrintTemplate->setVisible(print);
    const QString currency = m_card->headText(QStringLiteral("cexch_name"));
    m_card->enableField(QStringLiteral("cexchrate"), s != 0 && !vouchcard::isLoginCurrency(currency));
    m_card->setFieldDecimals(0, QStringLiteral("cexchrate"), vouchcard::rateDecimalsOf(currency));
}

void frmBillPur::ButtonClick(const QString& key)
{
    const QString k = key.toUpper();
    try {
        if (k == QLatin1String("ADD")) {
            Add();
        } else if (k == QLatin1String("MODIFY")) {
            Modify();
        } else if (k == QLatin1String("SAVE")) {
            if (bFirst ? SaveOpeningVoucher() : SaveVoucher()) m_entryClaim.release();
        } else if (k == QLatin1String("CANCEL")) {
            CancelEntry();
        } else if (k == QLatin1String("DELETE")) {
            Delete();
        } else if (k == QLatin1String("FIRST") || k == QLatin1String("PREVIOUS") || k == QLatin1String("NEXT")
                   || k == QLatin1String("LAST")) {
            LoadVoucher(k == QLatin1String("FIRST") ? 1 : k == QLatin1String("PREVIOUS") ? 2 : k == QLatin1String("NEXT") ? 3 : 4);
        } else if (k == QLatin1String("UPDATE")) {
            LoadVoucher(LinkID.isEmpty() ? 4 : 0);
        } else if (k == QLatin1String("SIGN")) {
            SignVoucher(0);
        } else if (k == QLatin1String("CANCELSIGN")) {
            if (SysMsgBox(QStringLiteral("是否弃审该当前单据？"), mb::YesNo | mb::Question) == mb::IdYes) SignVoucher(-1);
        } else if (commonButton(k)) {
            if (k == QLatin1String("QUIT")) return;
        } else if (k == QLatin1String("COPY")) {
            Copy();
        } else if (k == QLatin1String("PRINT") || k == QLatin1String("PREVIEW") || k == QLatin1String("OUTPUT")) {
            PrintByTemplate(k == QLatin1String("PREVIEW"), k == QLatin1String("OUTPUT"));
        }
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
    }
    if (!m_unloaded) SetToolbarState();
}

QString frmBillPur::accountRefusal(const QString& code) const
{
    const Globals& g = globals();
    if (!g.gPubSvc || g.gPubSvc->AccountProperty(code, 0).isEmpty()) return QStringLiteral("该科目不合法，请重新输入。");
    if (g.gPubSvc->AccountProperty(code, 4) != QLatin1String("True")) return QStringLiteral("该科目非末级，请重新输入。");
    if (g.gPubSvc->AccountProperty(code, 12).trimmed() != sysId())
        return sysId() == QLatin1String("AP") ? QStringLiteral("此处应为应付系统受控科目，请重新输入。")
                                              : QStringLiteral("此处应为应收系统受控科目，请重新输入。");
    return QString();
}

bool frmBillPur::checkItem(const QString& itemClass, const QString& key, QString& value,
                           const std::function<void(const QString& key, const QString& value)>& put)
{
    const bool byCode = key.compare(QLatin1String("citemcode"), Qt::CaseInsensitive) == 0;
    if (value.trimmed().isEmpty()) {
        put(QStringLiteral("citemcode"), QString());
        put(QStringLiteral("citemname"), QString());
        return true;
    }
    if (itemClass.trimmed().isEmpty()) {
        SysMsgBox(QStringLiteral("项目大类为空，不能输入项目。"), mb::Information);
        return false;
    }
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

bool frmBillPur::checkInvoiceDate(QString& value)
{
    const Globals& g = globals();
    QDate date;
    QString refusal;
    if (bFirst) {
        // Opening invoices lie before the first month this side keeps.
        refusal = vouchcard::documentDateRefusal(value, date, {});
        if (refusal.isEmpty() && date.isValid() && g.gPubSvc && g.gSysInfo) {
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
    if (!refusal.isEmpty()) {
        // The opening rules answer in the module's box, the others plainly.
        if (bFirst && date.isValid()) SysMsgBox(refusal, mb::Information);
        else PlainMsgBox(refusal, QString(), mb::Information);
        return false;
    }
    value = dateText(date);
    return true;
}

void frmBillPur::headCellCheck(const QString& key, QString& value, int& cancel)
{
    const Globals& g = globals();
    const QString k = key.toLower();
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
        int probe = id;
        if (cboShowTemplate->findData(id) < 0 || m_bo->cardTemplate(sCardNum, probe).isEmpty()) {
            PlainMsgBox(QStringLiteral("单据模板号录入错误，请检查！"));
            cancel = 1;
            return;
        }
        m_vtId = id;
        vouchcard::switchNewCardTemplate(*m_card, purbill::headFields(), id, [this](int t) { applyTemplate(t); });
        if (const int i = cboShowTemplate->findData(id); i >= 0) cboShowTemplate->setCurrentIndex(i);
        value = QString::number(id);
        return;
    }
    const auto refuse = [&cancel](const QString& text) {
        SysMsgBox(text, mb::Information);
        cancel = 1;
    };
    if (k == QLatin1String("cheadcode")) {
        value = value.trimmed().section(QLatin1Char(' '), 0, 0);
        m_card->setHeadText(QStringLiteral("citemcode"), QString());
        m_card->setHeadText(QStringLiteral("citemname"), QString());
        if (value.isEmpty()) {
            m_card->setHeadText(QStringLiteral("citem_class"), QString());
            m_card->setHeadText(QStringLiteral("ccode_name"), QString());
            m_card->enableField(QStringLiteral("cexch_name"), true);
            return;
        }
        if (const QString r = accountRefusal(value); !r.isEmpty()) return refuse(r);
        const QString itemClass = g.gPubSvc->AccountProperty(value, 9).trimmed();
        m_card->setHeadText(QStringLiteral("ccode_name"), g.gPubSvc->AccountProperty(value, 1));
        m_card->setHeadText(QStringLiteral("citem_class"), itemClass);
        m_card->enableField(QStringLiteral("citemcode"), !itemClass.isEmpty());
        m_card->enableField(QStringLiteral("citemname"), !itemClass.isEmpty());
        // The account's currency is the invoice's (the local one for an account without).
        QString currency = g.gPubSvc->AccountProperty(value, 3).trimmed();
        if (currency.isEmpty() && g.gSysInfo) currency = g.gSysInfo->LocalCurrency();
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
    if (!vouchcard::checkHeadField(*m_card, purbill::headFields(), key, value, cancel, head, body,
                                   [&](QDomDocument& h, QDomDocument& b) { return m_bo->HeadCheck(key, h, b); }, takes)
        || startsWithCi(key, "cdefine"))
        return;
    if (k == QLatin1String("cexch_name") || k == QLatin1String("cexchrate") || k == QLatin1String("ipbvtaxrate")) {
        // The lines' amounts follow the currency, rate and tax rate.
        const QList<RowValues> lines = rowsetValues(body);
        for (int i = 0; i < lines.size(); ++i) m_card->replaceLine(i + 1, makeRowset(purbill::bodyFields(), {lines.at(i)}));
        const QString currency = k == QLatin1String("cexch_name") ? value : m_card->headText(QStringLiteral("cexch_name"));
        m_card->enableField(QStringLiteral("cexchrate"), iVoucherState != 0 && !vouchcard::isLoginCurrency(currency));
        m_card->setFieldDecimals(0, QStringLiteral("cexchrate"), vouchcard::rateDecimalsOf(currency));
    }
    static const QStringList vendorKeys{"cvencode", "cvenabbname", "cvenabbname_1", "cvenname", "cunitcode"};
    if (vendorKeys.contains(k) && g.gPubSvc) {
        // The vendor's account in the invoice's currency becomes the head account.
        if (k == QLatin1String("cvencode")) m_card->setHeadText(QStringLiteral("cunitcode"), value);
        else if (k == QLatin1String("cvenabbname_1"))
            m_card->setHeadText(QStringLiteral("cunitcode"), m_card->headText(QStringLiteral("cvencode")));
        const QString unit = k == QLatin1String("cunitcode") ? value : m_card->headText(QStringLiteral("cunitcode"));
        QString account = g.gPubSvc->UnitAccount(unit, m_card->headText(QStringLiteral("cexch_name")));
        int refused = 0;
        if (!account.isEmpty()) headCellCheck(QStringLiteral("cheadcode"), account, refused);
        if (!account.isEmpty() && refused == 0) m_card->setHeadText(QStringLiteral("cheadcode"), account);
    }
}

void frmBillPur::bodyCellCheck(QString& value, int& cancel, int line, int column)
{
    const Globals& g = globals();
    const QString key = m_card->bodyField(column).key;
    const QString k = key.toLower();
    const auto put = [this, line](const QString& f, const QString& v) { m_card->setBodyText(line, f, v); };
    if (k == QLatin1String("cdebithead")) {
        put(QStringLiteral("citemcode"), QString());
        put(QStringLiteral("citemname"), QString());
        value = value.trimmed();
        if (value.isEmpty()) {
            put(QStringLiteral("citem_class"), QString());
            put(QStringLiteral("ccode_name"), QString());
            return;
        }
        QString refusal = accountRefusal(value);
        if (refusal.isEmpty()) {
            const QString accountCurrency = g.gPubSvc->AccountProperty(value, 3).trimmed();
            const QString currency = m_card->headText(QStringLiteral("cexch_name"));
            const bool same = accountCurrency.isEmpty() ? vouchcard::isLoginCurrency(currency) : accountCurrency == currency;
            if (!same) refusal = QStringLiteral("受限科目相关的币种与表头的币种不符！");
        }
        if (!refusal.isEmpty()) {
            SysMsgBox(refusal, mb::Information);
            cancel = 1;
            return;
        }
        const QString itemClass = g.gPubSvc->AccountProperty(value, 9).trimmed();
        put(QStringLiteral("ccode_name"), g.gPubSvc->AccountProperty(value, 1));
        put(QStringLiteral("citem_class"), itemClass);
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
                if (attr.name().compare(key, Qt::CaseInsensitive) == 0) value = attr.value();
                else put(attr.name(), attr.value());
            }
        }
        return;
    }
    if (k == QLatin1String("citem_class")) {
        put(QStringLiteral("citemcode"), QString());
        put(QStringLiteral("citemname"), QString());
    }
    vouchcard::checkBodyCell(*m_card, purbill::bodyFields(), value, cancel, line, column,
                             [this, line](const QString& field, QDomDocument& row, const QDomDocument& head) {
                                 return m_bo->BodyCheck(field, row, head, line);
                             });
}

void frmBillPur::PrintByTemplate(bool preview, bool output)
{
    // An opening invoice prints under its claim, given back when the print ends.
    TaskClaim claim;
    if (bFirst) {
        claim = TaskClaim::take(sysId() + (output ? QStringLiteral("050105") : QStringLiteral("050103")));
        if (!claim.held()) return;
    }
    printOld(output ? 2 : preview ? 1 : 0);
}

void frmBillPur::headList(const QString& key, QStringList& items)
{
    const QString k = key.toLower();
    if (k == QLatin1String("ipbvtaxrate")) items = purbill::cardTaxRateChoices(sBillType);
    else if (k == QLatin1String("cheadcode") && m_bo) items = m_bo->sideAccounts();
    else if (k == QLatin1String("cbustype")) items = QStringList{QStringLiteral("普通采购")};
}

void frmBillPur::newBodyLine(int line)
{
    // A new line takes the head's account and item.
    const QString account = m_card->headText(QStringLiteral("cheadcode"));
    if (account.isEmpty()) return;
    m_card->setBodyText(line, QStringLiteral("cdebithead"), account);
    m_card->setBodyText(line, QStringLiteral("ccode_name"), m_card->headText(QStringLiteral("ccode_name")));
    const QString itemClass = m_card->headText(QStringLiteral("citem_class"));
    if (itemClass.isEmpty()) return;
    m_card->setBodyText(line, QStringLiteral("citem_class"), itemClass);
    if (const Globals& g = globals(); g.gPubSvc) {
        const RecordSet f = g.gPubSvc->GetRows(QStringLiteral("fitem"), {{QStringLiteral("citem_class"), itemClass}});
        m_card->setBodyText(line, QStringLiteral("citem_name"), f.isEmpty() ? QString() : f[QStringLiteral("citem_name")].toString());
    }
    m_card->setBodyText(line, QStringLiteral("citemcode"), m_card->headText(QStringLiteral("citemcode")));
    m_card->setBodyText(line, QStringLiteral("citemname"), m_card->headText(QStringLiteral("citemname")));
}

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
    const int kind = vouchcard::referKindOf(key, true, sysId() == QLatin1String("AR"));
    if (kind != 0) vouchcard::referHeadKind(*m_card, kind, QStringLiteral("cDepCode"), text);
}

void frmBillPur::referPriceHistory(int line, QString& text)
{
    const QString inventory = m_card->bodyText(line, QStringLiteral("cinvcode"));
    if (inventory.isEmpty()) {
        SysMsgBox(QStringLiteral("参照单价时，请先填写相关存货！"), mb::Exclamation);
        return;
    }
    ReferSource source;
    source.title = QStringLiteral("历史单价");
    source.table = QStringLiteral("prices");
    source.fromSql = m_bo->priceHistorySql(source.fromParams, m_card->headText(QStringLiteral("cvencode")), inventory);
    for (const char* c : {"发票号", "开票日期", "供货单位", "存货名称", "原币单价"})
        source.columns << ReferColumn{QString::fromUtf8(c), QString::fromUtf8(c)};
    source.codeColumn = QStringLiteral("发票号");
    source.nameColumn = QStringLiteral("存货名称");
    source.orderBy = QStringLiteral("开票日期 DESC");
    if (const auto rows = ReferStatement(std::move(source))) text = rows->at(0, QStringLiteral("原币单价")).toString();
}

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
    vouchcard::referKeepingTyped(text, [&] { referHead(key, text); });
}

void frmBillPur::bodyReference(int line, int column, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referBody(line, column, text); });
}

bool frmBillPur::unload()
{
    if (m_unloaded) return true;
    if (!ConfirmCardUnload(iVoucherState, [this] { return bFirst ? SaveOpeningVoucher() : SaveVoucher(); })) return false;
    m_entryClaim.release();
    m_unloaded = true;
    m_bo.reset();
    // An opening card holds no window claim.
    m_windowClaim.release();
    return true;
}

void RegisterPurchaseInvoiceWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmBillPur"), [](const WindowRequest& r) {
        QWidget* owner = nullptr;
        if (!CardOwner(r, owner)) return 0;
        auto w = std::make_unique<frmBillPur>(owner);
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->windowClaim = r.claim;
        w->iVoucherState = r.members.value(QStringLiteral("iVoucherState"), 0).toInt();
        w->LinkID = r.members.value(QStringLiteral("LinkID")).toString();
        w->cVouchType = r.members.value(QStringLiteral("cVouchType")).toString();
        w->sCardNum = r.members.value(QStringLiteral("sCardNum")).toString();
        w->sBillType = r.members.value(QStringLiteral("sBillType")).toString();
        w->bPositive = r.members.value(QStringLiteral("bPositive"), true).toBool();
        w->bFirst = r.members.value(QStringLiteral("bFirst"), false).toBool();
        if (!w->Start()) return 0;
        w->setWindowState(Qt::WindowMaximized);
        ShowModeless(w.release());
        return 1;
    });
}

}  // namespace arap
