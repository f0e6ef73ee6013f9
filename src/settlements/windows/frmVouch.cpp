#include "settlements/windows/frmVouch.h"

#include "documents/windows/VouchCardParts.h"
#include "platform/db/Db.h"
#include "platform/docsvc/DocList.h"
#include "platform/docsvc/batch/BatchSign.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/docsvc/pur/PurBillBO.h"
#include "platform/docsvc/sale/SaleBillBO.h"
#include "platform/suite/ListCondition.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ColSetDialog.h"
#include "platform/ui/VouchList.h"
#include "settlements/windows/frmVouchTJ.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"

#include <QAction>
#include <QCloseEvent>
#include <QDomDocument>
#include <QKeyEvent>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

using vouchcard::headValue;

const QString kCardClaim = QStringLiteral("21101");
const QString kDeleteClaim = QStringLiteral("0501");

bool isOtherDocument(const QString& type)
{
    return type.startsWith(QLatin1Char('R'), Qt::CaseInsensitive) || type.startsWith(QLatin1Char('P'), Qt::CaseInsensitive);
}

bool isOutsourcing(const QString& type)
{
    return type == QStringLiteral("11") || type == QStringLiteral("12") || type == QStringLiteral("13");
}

bool systemInUse(const char* sys)
{
    const Globals& g = globals();
    return g.gSysInfo && g.gSysInfo->StartDate(QLatin1String(sys)).isValid();
}

// The card window and members of an invoice type; the key comes from its
// table by type and number.
struct InvoiceCard {
    QString table, keyColumn, flagColumn, typeColumn, numberColumn;
    QString window, cardNum, billType;
    bool sales = false;
};

InvoiceCard invoiceCardOf(const QString& type)
{
    InvoiceCard c;
    if (type.startsWith(QLatin1Char('2'))) {
        c = {QStringLiteral("SaleBillVouch"), QStringLiteral("SBVID"), QStringLiteral("bReturnFlag"),
             QStringLiteral("cVouchType"), QStringLiteral("cSBVCode"), QStringLiteral("frmBill"), QString(), QString(), true};
        c.cardNum = type == QStringLiteral("26")   ? QStringLiteral("07")
                    : type == QStringLiteral("27") ? QStringLiteral("13")
                    : type == QStringLiteral("28") ? QStringLiteral("15")
                                                   : QStringLiteral("14");
        return c;
    }
    const bool om = isOutsourcing(type);
    c = {om ? QStringLiteral("Om_PurBillVouch") : QStringLiteral("PurBillVouch"), QStringLiteral("PBVID"),
         QStringLiteral("bNegative"), QStringLiteral("cPBVBillType"), QStringLiteral("cPBVCode"), QStringLiteral("frmBillPur"),
         QString(), QString(), false};
    if (type == QStringLiteral("01")) c.cardNum = QStringLiteral("25"), c.billType = QStringLiteral("appurz");
    else if (type == QStringLiteral("03")) c.cardNum = QStringLiteral("2502"), c.billType = QStringLiteral("ypurbill");
    else if (type == QStringLiteral("11")) c.cardNum = QStringLiteral("OM04"), c.billType = QStringLiteral("wwappurz");
    else if (type == QStringLiteral("12")) c.cardNum = QStringLiteral("OM03"), c.billType = QStringLiteral("wwappurp");
    else if (type == QStringLiteral("13")) c.cardNum = QStringLiteral("OM10"), c.billType = QStringLiteral("wwypurbill");
    else c.cardNum = QStringLiteral("2501"), c.billType = QStringLiteral("appurp");
    return c;
}

// The voucher-type number of a sales invoice card: the return flag picks
// the red one of each pair.
int salesVoucherType(const QString& type, bool returned)
{
    if (type == QStringLiteral("26")) return returned ? 1 : 0;
    if (type == QStringLiteral("27")) return returned ? 3 : 2;
    if (type == QStringLiteral("28")) return returned ? 8 : 7;
    return returned ? 6 : 5;
}

ListWindow::Keys documentListKeys()
{
    const bool ap = hasGlobals() && globals().sysId == QStringLiteral("AP");
    return {ap ? QStringLiteral("AP_DJCL") : QStringLiteral("AR_DJCL"), ap ? QStringLiteral("lst_AP_AP04") : QStringLiteral("lst_AR_AR04"),
            ap ? 99300004 : 99350004, QStringLiteral("单据处理")};
}

}  // namespace

frmVouch::frmVouch(QWidget* parent) : ListWindow(QStringLiteral("frmVouch"), QStringLiteral("单据处理"), documentListKeys(), parent) {}

frmVouch::~frmVouch() = default;

void frmVouch::prepare()
{
    const Globals& g = globals();
    // The simple accounting model enters no documents here.
    const bool detailed = !(g.gSysInfo && g.gSysInfo->SysAppStyle());
    for (const char* key : {"Add", "Delete", "S1"}) button(QLatin1String(key))->setVisible(detailed);
}

RecordSet frmVouch::query(const QString& conditionXml) { return DocListQuery(*globals().gPubSvc).Query(conditionXml); }

void frmVouch::afterBind() { fillItemNames(); }

void frmVouch::fillItemNames()
{
    VouchListModel& m = m_grid->model();
    if (m.columnOf(QStringLiteral("cItem_Class")) < 0) return;
    const Globals& g = globals();
    for (int row = 1; row < m.Rows(); ++row) {
        const QString cls = m.text(row, QStringLiteral("cItem_Class"));
        if (cls.isEmpty()) continue;
        const QString name = g.gPubSvc->ItemName(cls, m.text(row, QStringLiteral("cItemCode")));
        if (name.isEmpty()) {
            m.setText(row, QStringLiteral("cItem_Class"), QString());
            m.setText(row, QStringLiteral("cItemCode"), QString());
        }
        m.setText(row, QStringLiteral("cItemName"), name);
    }
}

int frmVouch::ColumnOf(const QString& field) const
{
    const VouchListModel& m = m_grid->model();
    int col = m.columnOf(field);
    if (col >= 0) return col;
    for (const char* k : {"Auto_ID", "SBVID", "PBVID"})
        if (field.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return m.columnOf(QStringLiteral("LinkID"));
    for (const char* k : {"cCusName", "cCusAbbName", "cVenName", "cVenAbbName"})
        if (field.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return m.columnOf(QStringLiteral("cDwName"));
    return -1;
}

void frmVouch::addBill()
{
    WindowRequest r;
    r.name = QStringLiteral("frmTypeSel");
    r.modal = true;
    OpenWindow(r);
}

void frmVouch::showFilter()
{
    frmVouchTJ filter(this);
    filter.listOpener = [this](const QString& condition) {
        XmlCondition = condition;
        LoadVDate();
    };
    filter.Start();
    ShowModal(&filter);
}

void frmVouch::OpenVouchCard()
{
    const VouchListModel& m = m_grid->model();
    const int row = m_grid->currentRow();
    if (!m.isDataRow(row)) return;
    TaskClaim claim = TaskClaim::take(sysId() + kCardClaim);
    if (!claim.held()) return;
    const QString type = m.text(row, QStringLiteral("cVouchType")).trimmed();
    const QString number = m.text(row, QStringLiteral("cVouchID")).trimmed();
    if (type.isEmpty()) return;

    WindowRequest r;
    r.members.insert(QStringLiteral("iVoucherState"), 0);
    r.members.insert(QStringLiteral("cVouchType"), type);
    if (isOtherDocument(type)) {
        r.name = QStringLiteral("frmVouchLr");
        r.members.insert(QStringLiteral("sCardNum"), sysId() + QStringLiteral("04"));
        r.members.insert(QStringLiteral("LinkID"), type + number);
        r.members.insert(QStringLiteral("bDir"), true);
    } else {
        const InvoiceCard c = invoiceCardOf(type);
        // The table and columns come from the fixed list above.
        const RecordSet rs = globals().gDb.Conn->query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %5 = ?")
                                                           .arg(c.keyColumn, c.flagColumn, c.table, c.typeColumn, c.numberColumn),
                                                       {type, number});
        if (rs.isEmpty()) {
            // The invoice is gone: no card to show it in.
            SysMsgBox(QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。"), mb::Information);
            return;
        }
        const bool flag = rs.at(0, 1).toBool();
        r.name = c.window;
        r.members.insert(QStringLiteral("sCardNum"), c.cardNum);
        r.members.insert(QStringLiteral("LinkID"), rs.at(0, 0).toString());
        if (c.sales) {
            r.members.insert(QStringLiteral("VoucherType"), salesVoucherType(type, flag));
            r.members.insert(QStringLiteral("bDir"), !flag);
        } else {
            r.members.insert(QStringLiteral("sBillType"), c.billType);
            r.members.insert(QStringLiteral("bPositive"), !flag);
        }
    }
    // The card releases the claim when it closes.
    r.claim = claim.handOver();
    OpenWindow(r);
}

void frmVouch::Delete()
{
    VouchListModel& m = m_grid->model();
    const int row = m_grid->currentRow();
    if (!m.isDataRow(row)) return;
    const QString checker = m.text(row, QStringLiteral("cCheckMan")).trimmed();
    const QString type = m.text(row, QStringLiteral("cVouchType")).trimmed();
    const QString link = m.text(row, QStringLiteral("LinkID")).trimmed();
    // Invoices of a system in use are deleted there.
    if (type.startsWith(QLatin1Char('0')) && systemInUse("PU")) return;
    if (type.startsWith(QLatin1Char('2')) && systemInUse("SA")) return;
    if (link.isEmpty()) return;
    if (!checker.isEmpty()) {
        SysMsgBox(QStringLiteral("不能删除已审核单据。"), mb::Information);
        return;
    }
    if (SysMsgBox(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::YesNo | mb::Question) != mb::IdYes) return;
    TaskClaim claim = TaskClaim::take(sysId() + kDeleteClaim);
    if (!claim.held()) return;

    Globals& g = globals();
    if (isOtherDocument(type)) {
        const RecordSet rs = g.gPubSvc->GetRows(QStringLiteral("Ap_Vouch"), {{QStringLiteral("cLink"), link}});
        if (!rs.isEmpty() && rs.at(0, QStringLiteral("cCoVouchType")).toString().trimmed().compare(QLatin1String("ZZ"), Qt::CaseInsensitive) == 0) {
            SysMsgBox(QStringLiteral("代垫费用生成的应收单不能删除。"), mb::Information);
            return;
        }
        ApVouchBO bo;
        QString err;
        if (!g.gLogin || !bo.init(*g.gLogin, g.gDb.Conn, g.gSysInfo, err)) {
            SysMsgBox(err, mb::Information);
            return;
        }
        QDomDocument doc;
        QDomElement c = doc.createElement(QStringLiteral("condition"));
        c.setAttribute(QStringLiteral("keytype"), QStringLiteral("1"));
        c.setAttribute(QStringLiteral("cLink"), link);
        doc.appendChild(c);
        bool ok = false;
        {
            Transaction t(*g.gDb.Conn);
            ok = bo.DeleteVouch(doc.toString(-1), err);
            if (ok) t.commit();
            else t.rollback();
        }
        if (!ok) {
            SysMsgBox(err, mb::Information);
            return;
        }
    } else if (isOutsourcing(type)) {
        SysMsgBox(QStringLiteral("委外发票请到委外系统中处理。"), mb::Information);
        return;
    } else if (!deleteInvoice(type, link)) {
        return;
    }
    claim.release();
    m.removeDataRow(row);
}

bool frmVouch::deleteInvoice(const QString& type, const QString& linkId)
{
    const Session s = CurrentSession();
    const QString processed = QStringLiteral("该单据已进行过其他处理,,请执行刷新功能后再试。");
    const QString gone = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
    QDomDocument head, body;
    QString text;
    std::function<QString()> remove;
    std::unique_ptr<PurBillBO> pur;
    std::unique_ptr<SaleBillBO> sale;
    if (type.startsWith(QLatin1Char('0'))) {
        pur = std::make_unique<PurBillBO>();
        const QString word = type == QStringLiteral("01") ? QStringLiteral("appurz") : QStringLiteral("appurp");
        if (!pur->init(4, s, true, word) || !pur->GetVoucherData(head, body, PurMoveCondition{}, linkId) ||
            rowsetValues(head).isEmpty()) {
            SysMsgBox(gone, mb::Information);
            return false;
        }
        if (!headValue(head, QStringLiteral("cpbvverifier")).trimmed().isEmpty()) {
            SysMsgBox(processed, mb::Information);
            return false;
        }
        remove = [&] { return pur->Delete(head, body); };
    } else {
        sale = std::make_unique<SaleBillBO>();
        if (!sale->init(type == QStringLiteral("26") ? 0 : 2, s) || !sale->loadByKey(head, body, linkId) ||
            rowsetValues(head).isEmpty()) {
            SysMsgBox(gone, mb::Information);
            return false;
        }
        if (!headValue(head, QStringLiteral("cverifier")).trimmed().isEmpty()) {
            SysMsgBox(processed, mb::Information);
            return false;
        }
        remove = [&] { return sale->deleteBill(head); };
    }
    {
        Transaction t(*s.db);
        text = remove();
        if (text.isEmpty()) t.commit();
        else t.rollback();
    }
    if (!text.isEmpty()) {
        SysMsgBox(QStringLiteral("删除未成功,原因为[") + text + QStringLiteral("]"), mb::Information);
        return false;
    }
    return true;
}

bool frmVouch::SignOneVouch(const QString& type, const QString& key, bool isInvoice, QString& message, bool cancel)
{
    QDomDocument doc;
    QDomElement c = doc.createElement(QStringLiteral("condition"));
    c.setAttribute(QStringLiteral("type"), QStringLiteral("0"));
    const QString keyName = !isInvoice ? QStringLiteral("cLink") : ap() ? QStringLiteral("PBVID") : QStringLiteral("SBVID");
    c.setAttribute(keyName, key);
    c.setAttribute(QStringLiteral("cVouchType"), type);
    c.setAttribute(QStringLiteral("cVouchID"), key);
    doc.appendChild(c);
    const QString family = !isInvoice ? QStringLiteral("ApVouch") : ap() ? QStringLiteral("PurBill") : QStringLiteral("SaleBill");
    const SignEntry entry = FindSignEntry((cancel ? QStringLiteral("CancelSign_") : QStringLiteral("Sign_")) + family);
    const Session s = CurrentSession();
    Transaction t(*s.db);
    const bool ok = entry && entry(s, doc.toString(-1), message);
    if (ok) t.commit();
    else t.rollback();
    return ok;
}

void frmVouch::BatchSign(bool cancel)
{
    const VouchListModel& m = m_grid->model();
    signTicked(cancel, [&](int row, QString& message) {
        const QString type = m.text(row, QStringLiteral("cVouchType")).trimmed();
        const QString key = m.text(row, cancel ? QStringLiteral("cVouchID") : QStringLiteral("LinkID")).trimmed();
        return SignOneVouch(type, key, !isOtherDocument(type), message, cancel);
    });
}

void RegisterDocumentListWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmVouch"), [](const WindowRequest& r) {
        return OpenListWindow(r, [](QWidget* owner) { return std::make_unique<frmVouch>(owner); });
    });
}

}  // namespace arap
