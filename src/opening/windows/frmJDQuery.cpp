/*
 * Finds one opening document in the open list from the conditions typed here. The fields come from
 * the filter window it derives from; LocateInput collects them and BuildLocateCriterion turns them
 * into a condition. Confirm searches within the list's own conditions, then looks for the result
 * among the grid's rows and selects it. Confirming and cancelling both leave through unload.
 */
#include "opening/windows/frmJDQuery.h"

#include "opening/windows/frmBegin.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/text/AmountText.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/MessageBox.h"
#include "shell/windows/WindowHelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace arap {

frmJDQuery::frmJDQuery(QWidget* parent) : frmbFilter(true, parent)
{
    // Both names now point to the same widget, so the base's handling of the contract field also
    // applies here.
    txtContractID = txtContractID1;
    txtContractID->setObjectName(QStringLiteral("txtContractID"));
    cmdContractID = cmdContractID1;
    cmdContractID->setObjectName(QStringLiteral("cmdContractID"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
}

OpeningLocateInput frmJDQuery::LocateInput() const
{
    const auto typed = [](const QLineEdit* e) { return e->text().trimmed(); };
    OpeningLocateInput in;
    in.kind = CboVouchName->currentText();
    // Index 0 or no selection sets no condition; the currency below follows the same rule.
    if (CboVouchType->currentIndex() > 0) in.typeCode = QcTypeCode(CboVouchType->currentText());
    in.number = typed(txtVouchCode);
    if (!typed(txtVouchDate).isEmpty())
        in.date = QDate::fromString(CheckDateText(typed(txtVouchDate), false), QStringLiteral("yyyy/MM/dd"));
    in.account = typed(txtKm);
    if (cboExchName->currentIndex() > 0) in.currency = cboExchName->currentText();
    // A cleared field drops its condition, whatever code it held.
    if (!typed(txtDwName).isEmpty()) in.unit = heldUnit();
    in.direction = CboDirection->currentText();
    // An amount that is typed but unreadable becomes a default Money rather than dropping the
    // condition.
    if (!typed(txtWbAmount).isEmpty()) in.foreign = readAmount(typed(txtWbAmount)).value_or(Money());
    if (!typed(txtBaseAmount).isEmpty()) in.local = readAmount(typed(txtBaseAmount)).value_or(Money());
    if (!typed(txtItem).isEmpty()) in.item = heldItem();
    if (!typed(txtDept).isEmpty()) in.department = heldDept();
    if (!typed(txtPsn).isEmpty()) in.person = heldPerson();
    in.contractType = typed(txtContractType);
    in.contractId = typed(txtContractID);
    return in;
}

SqlCondition frmJDQuery::BuildLocateCriterion() const { return arap::BuildLocateCriterion(ap(), LocateInput()); }

// The result is Accepted even after cancelling, so a caller cannot tell the two apart by it.
void frmJDQuery::unload()
{
    ClearHeld();
    done(QDialog::Accepted);
    hide();
}

void frmJDQuery::Confirm()
{
    if (!CheckFields()) return;
    const SqlCondition criterion = BuildLocateCriterion();
    // With nothing to search for, the dialog simply closes and the selection in the list stays.
    if (criterion.where.isEmpty()) {
        unload();
        return;
    }
    frmBegin* list = OpeningList();
    std::optional<LocatedOpening> found;
    QString name;
    if (!Guarded(QStringLiteral("期初余额--定位"), [&] {
            const Session s = CurrentSession();
            // Without an open list nothing is found, so a found document implies that the list
            // pointer below is not null.
            found = list ? LocateOpening(s, list->cVouchWhere, list->cVouchFilter, criterion) : std::nullopt;
            // The grid shows type names, not codes, so the code is translated before rows are
            // compared.
            if (found && s.pub) name = s.pub->VouchType(found->typeCode, 0);
        }))
        return;
    if (found) {
        // Data rows start at 1, below the header. Type and number must both match, and the first
        // such row is taken.
        for (int r = 1; r <= list->dataRows(); ++r) {
            if (list->sheet().text(r, BeginCol::TypeName) != name || list->sheet().text(r, BeginCol::Number) != found->number)
                continue;
            list->setCurrentRow(r);
            list->Grid->scrollTo(list->sheet().index(r, 0), QAbstractItemView::PositionAtTop);
            unload();
            return;
        }
    }
    // Also reached when the query finds a document that has no matching row in the grid. The
    // dialog stays open for another try.
    SysMsgBox(kLocateNotFound, mb::Exclamation);
}

void frmJDQuery::CancelClick()
{
    unload();
    if (frmBegin* list = OpeningList()) list->Grid->setFocus();
}

}  // namespace arap
