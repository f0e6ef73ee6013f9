#pragma once
// What the document card windows read of the installed login alike.
#include <QString>
#include <functional>

class QComboBox;

namespace arap {
class ctlVoucher;
}

namespace arap::vouchcard {

// The installed login's side ("AR" without a login) and whether a
// currency is its local one (a blank name is).
QString cardSysId();
bool isLoginCurrency(const QString& currency);

// Audit (or cancel audit) of the shown document: takes the claim side +
// "050101" ("050102") for the service's work only and runs it in one
// transaction on the shared connection, committed when run answers true.
// A refusal is rolled back and shown framed ("审核未成功,原因为[...]"), a
// blank reason standing as the common one. False when refused or not
// claimed.
bool signShownDocument(bool audit, const std::function<bool(QString& text)>& run);
// After an audit: when a voucher may carry the login date for the
// document date, asks "是否立即制单？"; true on Yes.
bool voucherWanted(const QString& documentDate);

// The archive a field's reference lists (0: none of them), by the side's
// partners.
int referKindOf(const QString& key, bool head, bool ar);
// The head reference of the kind: persons of the department in the head
// field departmentKey when one is filled in, account periods whose code
// or name holds the period field's text; the chosen row's return field
// replaces the text.
void referHeadKind(const ctlVoucher& card, int kind, const QString& departmentKey, QString& text);

// Runs a reference; one that cannot be shown (an item class without
// items, a broken source) says why and leaves the text as typed.
void referKeepingTyped(QString& text, const std::function<void()>& refer);

// Prints (action 0), previews (1) or outputs (2) the card with the print
// template chosen in the list; without one "对不起，您没有打印模版权限。".
void printByTemplate(ctlVoucher& card, const QComboBox& printList, const QString& cardNum, int action);
// Keeps the printer's capabilities with the chosen print template.
void saveDeviceCapabilities(const QComboBox& printList, const QString& capabilities);

}  // namespace arap::vouchcard
