#pragma once
// The boxes of the filter and location dialogs: each check shows its
// refusal (information), puts the focus into the box and answers false;
// a partner, department or person box holds the code found afterwards, a
// date box the normalised date. Empty boxes pass.
#include "platform/session/Side.h"
#include "platform/suite/PubSvc.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QEvent;
class QGridLayout;
class QLineEdit;
class QObject;
class QTabWidget;
class QToolButton;
class QWidget;

namespace arap {

// The reference kinds of the filter and location boxes.
enum FilterReferKind : int {
    kReferDepartments = 1,
    kReferPersons = 2,
    kReferAccounts = 3,
    kReferCustomers = 11,
    kReferVendors = 12,
    kReferSettleStyles = 23,
};

bool CheckArchiveBox(QLineEdit* box, PubSvc::Archive archive, const QString& refusal);
// An account box: the code of an existing account (the public service's
// account property 0).
bool CheckAccountBox(QLineEdit* box, const QString& refusal);
bool CheckDateBox(QLineEdit* box);
bool CheckAmountBox(QLineEdit* box);
// The reference of the kind on the box's text: a chosen code replaces the
// text, and the focus returns to the box.
void ReferArchiveBox(QLineEdit* box, int kind);
// The contract-type reference of the box (the side's own and trade
// kinds); a chosen type's code replaces the text.
void ReferContractTypeBox(QLineEdit* box, Side side);
// The contract reference of the box: contracts of the side's own and trade
// kinds, and of the type box's type (its code or name) when it is filled.
void ReferContractBox(QLineEdit* box, Side side, const QLineEdit* typeBox);
// An amount box's text as a condition carries it: a plain currency value
// ("" for an empty box; a text that is no amount as typed).
QString ConditionAmount(const QLineEdit* box);
// F2 in one of the boxes presses its button; true when it did.
bool PressButtonOnF2(QObject* watched, QEvent* event, const QList<QPair<QLineEdit*, QToolButton*>>& boxes);

// The dialogs' controls, named as the windows address them.
QLineEdit* NewFilterBox(const char* name, QWidget* parent);
QToolButton* NewReferButton(const char* name, QWidget* parent);
QComboBox* NewFilterList(const char* name, QWidget* parent);
QCheckBox* NewFilterCheck(const char* name, const char* caption, QWidget* parent);
// A row of a filter's grid: the caption, the box and its button, then
// (when given) the word between, the second box and its button.
void AddFilterRow(QGridLayout* grid, const QString& caption, QWidget* a, QWidget* aButton, QWidget* b = nullptr,
                  QWidget* bButton = nullptr, const QString& between = QStringLiteral("到"));
// A list of an empty entry followed by the names, the empty one chosen.
void FillWithBlank(QComboBox* combo, const QStringList& names);
// A typed amount as a condition carries it: a plain currency value ("" for
// an empty box).
QString ConditionAmount(const QString& typed);
// Two boxes of which one always stays ticked: unticking either ticks the
// other.
void CoupleBoxes(QCheckBox* a, QCheckBox* b);
// The audit-state pair: as CoupleBoxes, and the auditor list is enabled
// exactly while "已审核" is ticked, reset to its empty entry when it is
// unticked.
void CoupleAuditBoxes(QCheckBox* noCheck, QCheckBox* checked, QComboBox* auditor);
// A tabbed dialog as tall as the page it shows, not as its tallest page
// (which left the shorter pages nearly half empty); the window follows a
// change of page.
void SizeTabsToShownPage(QTabWidget* tabs);

// A filter's "确认" after its checks: takes the list's claim again (so the
// open list's own claim never refuses its filter), hides the filter and
// hands the condition to the open list (opener), or opens the list window
// with the condition and the claim. False when the claim was refused.
bool HandToList(QDialog* filter, const QString& claim, const QString& listWindow, const QString& condition,
                const std::function<void(const QString&)>& opener);

}  // namespace arap
