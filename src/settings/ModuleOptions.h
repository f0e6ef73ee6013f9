#pragma once
// The module options as the options dialog holds them, and the rules that
// turn the dialog's values into the options document: every option of the
// side in the document's order, or a refusal. The dialog fills an
// OptionForm from the stored options, lets the user change it, and hands
// it here; saving writes the document through SysInfo in one transaction.
//
//   OptionForm f = OptionFormOf(*s.sysInfo, s.pub.get());
//   f.hxStyle = 1;                                    // "by document line"
//   QString why; bool modelChanged = false;
//   const QString xml = BuildOptionXml(s, f, why, modelChanged);
//   if (xml.isEmpty()) show(why); else SaveOptionXml(s, xml);
#include <QDate>
#include <QString>
#include <QStringList>

namespace arap {

class PubSvc;
class SysInfo;
struct Session;

// What the dialog's controls hold. The lists hold positions: the stored
// value less the list's offset (2 for the verification method, 0 for the
// posting date basis, 1 for the others).
struct OptionForm {
    int hxStyle = 0;       // list 0
    int ctlKmRefer = 0;    // list 1
    int saPuKmRefer = 0;   // list 2
    int makeShtFs = 0;     // list 3
    int ctlMakeShtFs = 0;  // list 4
    int exchStyle = 0;     // list 5
    int regDateRefer = 0;  // list 6
    int badAccStyle = 0;   // list 7
    // The name of the expense document type (receivables only).
    QString expenseTypeName;
    bool simpleModel = false;
    bool dispCurAgio = false;
    bool isRemote = false;
    QString remoteId;
    bool allZdMonthEnd = false;
    bool uniteDiffDirection = false;
    bool hxNeedZd = false;
    bool yscysNeedZd = false;
    bool redStrikeNeedZd = false;
    bool partnerAuth = false;  // customers on AR, vendors on AP
    bool deptAuth = false;
    bool dispInfoOnBill = false;
    bool creditCtrl = false;
    // The document alert: on, and by discount terms (else credit terms).
    bool alertOn = false;
    bool alertByDiscount = false;
    QString alertDays;
    // The credit alert: on, and with zero limits included.
    bool creditAlertOn = false;
    bool zeroCredit = false;
    QString creditRate;
    bool checkRegister = false;
    bool ctrlTax = false;
    QString singleTax;  // shown "0.00"
    QString totalTax;
};

// Each stored option as the dialog shows it when it opens. The expense
// type's name comes from pub (none: empty).
OptionForm OptionFormOf(const SysInfo& info, const PubSvc* pub);

// The list of the expense type: the names of the side's own document types.
QStringList ExpenseTypeNames(const PubSvc& pub);

// The options document of the form: root "root", one "option" per option
// of the side in the document's order with "name" and "value". Empty, with
// the reason in message, when a rule refuses the change; the change to the
// simple model may ask the user (through the session's messages). The
// remote id is written back formatted "00". modelChanged tells whether the
// accounting model changes.
QString BuildOptionXml(const Session& s, OptionForm& form, QString& message, bool& modelChanged);

// Whether the system (default: the session's side) already holds business
// data (sp_sysStart_haddata).
bool HasStartData(const Session& s, const QString& sysId = QString());

// The last day of the months closed on the side: the last day of the last
// closed period, or the day before the first period when none is closed.
QDate ClosedUpTo(const SysInfo& info, const PubSvc& pub);

// Saves the document through SysInfo with the session's login in one
// transaction. False when it was not saved: everything rolled back and the
// options read again as they are stored.
bool SaveOptionXml(const Session& s, const QString& xml);

}  // namespace arap
