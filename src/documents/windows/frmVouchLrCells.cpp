// The card's events about its fields: an edited head field or body cell
// goes through the document service, user-defined items through their own
// rules; references and drop-down lists offer what a field may hold.
#include "documents/windows/CardWindowParts.h"
#include "documents/windows/VouchCardLines.h"
#include "documents/windows/VouchCardParts.h"
#include "documents/windows/frmVouchLr.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "platform/suite/AutoFill.h"
#include "platform/refer/DefPro.h"
#include "platform/suite/Login.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/ByteText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/VoucherHelpers.h"

#include <QDate>

namespace arap {

using vouchcard::headValue;
using vouchcard::startsWithCi;

// Sends a changed head field through the document service and shows the service's answer on the
// card. The service works on copies of the card's head and body and may change other fields and
// lines in them, so the whole answer is written back. A refusal or a thrown Error sets cancel to 1
// and leaves m_head and m_body as they were, since they are read anew only at the very end.
void frmVouchLr::headCellCheck(const QString& key, QString& value, int& cancel)
{
    try {
        // While modifying a document whose cCoVouchType is ZZ, only the fields listed here may
        // change. The key is lowercased before the lookup, so a new entry must be written in lower
        // case or it will never match.
        if (iVoucherState == 1
            && headValue(m_head, QStringLiteral("cCoVouchType")).compare(QLatin1String("ZZ"), Qt::CaseInsensitive) == 0) {
            static const QStringList allowed = {"ccode", "cdigest", "iamount_s", "citemcode", "citemname", "cpaycode", "cpayname"};
            if (!allowed.contains(key.toLower())) {
                SysMsgBox(QStringLiteral("代垫应收单不允许修改此项目。"), mb::Information);
                cancel = 1;
                return;
            }
        }
        // User-defined items have their own check and return here: the service is not asked, and
        // m_head and m_body are not read anew.
        if (startsWithCi(key, "cdefine")) {
            CheckUserDefItem(*m_card, key, value, cancel, 0);
            return;
        }
        QString text = value;
        if (key.compare(QLatin1String("cCode"), Qt::CaseInsensitive) == 0) {
            // Only the part before the first blank goes to the service: "1122 abc" is sent as
            // "1122".
            const int blank = text.indexOf(QLatin1Char(' '));
            if (blank >= 0) text = text.left(blank);
        }
        QDomDocument head, body;
        m_card->getVoucherData(head, body);
        QString err;
        if (!m_bo->fieldChange(headCell(key, text), head, body, err)) {
            SysMsgBox(err, mb::Information);
            cancel = 1;
            return;
        }
        const QList<RowValues> heads = rowsetValues(head);
        const RowValues row = heads.isEmpty() ? RowValues() : heads.first();
        // The edited field is left out because its new text goes back to the control through value
        // at the end.
        for (const auto& [k, v] : row.items())
            if (k.compare(key, Qt::CaseInsensitive) != 0) m_card->setHeadText(k, v);
        const QList<RowValues> lines = rowsetValues(body);
        for (int i = 0; i < lines.size(); ++i)
            for (const auto& [k, v] : lines[i].items()) m_card->setBodyText(i + 1, k, v);
        // The rate can be edited only for a foreign currency, and not while the card is merely
        // viewing (state 0).
        const bool foreign = !isLocalCurrency(row.value(QStringLiteral("cexch_name")));
        m_card->enableField(QStringLiteral("iExchRate"), foreign && iVoucherState != 0);
        if (foreign && (key.compare(QLatin1String("cexch_name"), Qt::CaseInsensitive) == 0
                        || key.compare(QLatin1String("cCode"), Qt::CaseInsensitive) == 0)) {
            // The loop above already wrote the rate, but under the decimals of the former
            // currency. It is written once more after the decimals are set.
            m_card->setFieldDecimals(0, QStringLiteral("iExchRate"), exchDecimals(row.value(QStringLiteral("cexch_name"))));
            m_card->setHeadText(QStringLiteral("iExchRate"), row.value(QStringLiteral("iExchRate")));
        }
        value = row.value(key);
        // The ZZ test above reads m_head at the next edit, so the kept copies must follow the card
        // after each accepted change.
        m_card->getVoucherData(m_head, m_body);
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
        cancel = 1;
    }
}

// The shared changeBodyCell drives the check and gets the service call as a function, together
// with the list of body fields the service knows. When it answers false nothing is redrawn;
// otherwise head and body hold the changed document and the line is shown from them.
void frmVouchLr::bodyCellCheck(QString& value, int& cancel, int line, int column)
{
    try {
        const QString key = m_card->bodyField(column).key;
        QDomDocument head, body;
        if (!changeBodyCell(line, column, value, cancel, ApVouchBO::bodyFields(),
                            [this](const QString& cell, QDomDocument& h, QDomDocument& b, QString& err) {
                                return m_bo->fieldChange(cell, h, b, err);
                            },
                            head, body))
            return;
        vouchcard::showVouchLineChange(*m_card, line, key, head, body);
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
        cancel = 1;
    }
}

bool frmVouchLr::CheckBodyDefineForValid(int column, int line, QString& value)
{
    // The arap:: prefix is needed: without it the name would find this member, which hides the
    // free function of the same name.
    return arap::CheckBodyDefineForValid(*m_card, column, line, value);
}

void frmVouchLr::newBodyLine(int line) { vouchcard::fillNewVouchLine(*m_card, *m_bo, line); }

namespace {

bool isItemKey(const QString& key)
{
    return key.compare(QLatin1String("cItemCode"), Qt::CaseInsensitive) == 0
           || key.compare(QLatin1String("cItemName"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Picks the reference by the field's key, special fields first: user-defined items, items, the
// account, then the kinds known to referKindOf. The chosen value comes back in text.
void frmVouchLr::referHead(const QString& key, QString& text)
{
    // Head user-defined items cDefine1-16 have their own reference.
    if (startsWithCi(key, "cdefine")) {
        // The number follows the seven letters of "cdefine": "cDefine12" gives 12. A tail that is
        // no number gives 0 and opens nothing.
        const int n = key.mid(7).toInt();
        if (n >= 1 && n <= 16) ReferUserDefItem(*m_card, key, text, 0);
        return;
    }
    if (isItemKey(key)) {
        // The item is looked up within the class the head holds in cItem_Class at this moment.
        ReferItem(m_card->headText(QStringLiteral("cItem_Class")), text);
        return;
    }
    if (key.compare(QLatin1String("cCode"), Qt::CaseInsensitive) == 0) {
        ReferAccount(text);
        return;
    }
    // Which kind a key stands for depends on the side as well. Kind 0 means the field has no
    // reference, and text stays untouched.
    const int kind = vouchcard::referKindOf(key, true, side() == Side::AR);
    if (kind != 0) vouchcard::referHeadKind(*m_card, kind, QStringLiteral("cDeptCode"), text);
}

void frmVouchLr::headReference(const QString& key, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referHead(key, text); });
}

void frmVouchLr::bodyReference(int line, int column, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { vouchcard::referVouchLine(*m_card, line, column, text, side() == Side::AR); });
}

void frmVouchLr::headList(const QString& key, QStringList& items)
{
    // Cleared before the key is tested, so a field other than cCode gets an empty list and not
    // leftover entries.
    items.clear();
    if (key.compare(QLatin1String("cCode"), Qt::CaseInsensitive) != 0) return;
    items = m_bo->sideAccounts();
}

void frmVouchLr::bodyList(int, int column, QStringList& items) { vouchcard::vouchLineList(*m_card, column, items); }

void frmVouchLr::autoFill(const QString& key, const QString& value)
{
    QString err;
    // Related fields are filled straight in the card's model over the shared connection; the
    // document service takes no part in it.
    clsAutoFill().AutoFillRelations(*globals().gDb.Conn, m_card->model(), key, value, err);
}

}  // namespace arap
