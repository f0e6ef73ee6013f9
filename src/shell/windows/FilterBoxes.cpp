/*
 * Checks, builds and couples the controls of filter dialogs, and passes a finished condition on to
 * its list. The checks trim the typed text, let a blank box pass, and either write the normalised
 * value back or go through refuse, which shows the message and returns the focus. The reference
 * functions open a chooser on the box's text, and PressButtonOnF2 reaches them through the button
 * beside the box. Once the checks have passed, HandToList renews the claim before it hides the
 * filter.
 */
#include "shell/windows/FilterBoxes.h"

#include "platform/contract/CRef.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/text/AmountText.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/RsHelpers.h"
#include "shell/clsTask.h"
#include "shell/windows/WindowRegistry.h"

#include "platform/text/AmountText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace arap {

namespace {

bool refuse(QLineEdit* box, const QString& text)
{
    SysMsgBox(text, mb::Information);
    box->setFocus();
    return false;
}

}  // namespace

bool CheckArchiveBox(QLineEdit* box, PubSvc::Archive archive, const QString& refusal)
{
    const QString typed = box->text().trimmed();
    if (typed.isEmpty()) return true;
    // Without globals or a public service the code stays empty, so whatever was typed is refused
    // rather than accepted unchecked.
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    const QString code = pub ? pub->CodeName(archive, typed, PubSvc::kToCode) : QString();
    if (code.isEmpty()) return refuse(box, refusal);
    box->setText(code);
    return true;
}

bool CheckAccountBox(QLineEdit* box, const QString& refusal)
{
    const QString typed = box->text().trimmed();
    if (typed.isEmpty()) return true;
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    const QString code = pub ? AccountProperty(pub->conn(), typed, 0) : QString();
    if (code.isEmpty()) return refuse(box, refusal);
    box->setText(code);
    return true;
}

bool CheckDateBox(QLineEdit* box)
{
    const QString typed = box->text().trimmed();
    if (typed.isEmpty()) return true;
    const QString date = CheckDateText(typed, false);
    if (date.isEmpty()) return refuse(box, QStringLiteral("日期非法！"));
    box->setText(date);
    return true;
}

bool CheckAmountBox(QLineEdit* box)
{
    const QString typed = box->text().trimmed();
    // The text stays as typed here; ConditionAmount does the conversion when the condition is
    // built.
    if (typed.isEmpty() || IsAmount(typed)) return true;
    return refuse(box, QStringLiteral("金额不合法！"));
}

void ReferArchiveBox(QLineEdit* box, int kind)
{
    QString text = box->text();
    // A chooser that reports no choice, or hands back an empty text, leaves what was typed in
    // place.
    if (ReferCore(kind, text) && !text.isEmpty()) box->setText(text);
    box->setFocus();
}

namespace {

// A contract reference on the box's text: a chosen code replaces it, and
// the focus returns to the box.
void referContractKind(QLineEdit* box, int kind, const ReferFilter& filter)
{
    Guarded(QStringLiteral("合同参照"), [&] {
        QString text = box->text();
        if (CRef(CurrentReferContext()).RefRet(kind, filter, text) && !text.isEmpty()) box->setText(text);
    });
    box->setFocus();
}

}  // namespace

void ReferContractTypeBox(QLineEdit* box, Side side)
{
    referContractKind(box, kRefContractTypes, ContractTypeFilter(ContractKinds(side, true)));
}

void ReferContractBox(QLineEdit* box, Side side, const QLineEdit* typeBox)
{
    ContractFilterArgs args;
    args.kinds = ContractKinds(side, true);
    args.type = typeBox->text();
    args.typeByName = true;
    referContractKind(box, kRefContracts, ContractFilter(args));
}

QString ConditionAmount(const QLineEdit* box) { return ConditionAmount(box->text()); }

bool PressButtonOnF2(QObject* watched, QEvent* event, const QList<QPair<QLineEdit*, QToolButton*>>& boxes)
{
    // The type is tested first because the cast to QKeyEvent is valid only for a key event.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F2) return false;
    for (const auto& [box, button] : boxes) {
        if (watched == box) {
            // A disabled button ignores click(), yet the key still counts as handled.
            button->click();
            return true;
        }
    }
    return false;
}

QLineEdit* NewFilterBox(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Room for a whole date ("2026-12-16") however tight the row.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-000")) + 12);
    return e;
}

QToolButton* NewReferButton(const char* name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    // Clicking the button leaves the keyboard focus in the box, and Tab passes the button by.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QComboBox* NewFilterList(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    return c;
}

QCheckBox* NewFilterCheck(const char* name, const char* caption, QWidget* parent)
{
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Columns are fixed: caption 0, box 1, button 2, word between 3, second box 4, its button 5. A
// missing part leaves its column empty, so the rows stay aligned.
void AddFilterRow(QGridLayout* grid, const QString& caption, QWidget* a, QWidget* aButton, QWidget* b, QWidget* bButton,
                  const QString& between)
{
    // rowCount() is the index after the last row: with rows 0 to 2 in use it gives 3. A new grid
    // already counts one row, so its first filter row lands in row 1.
    const int r = grid->rowCount();
    grid->addWidget(new QLabel(caption, grid->parentWidget()), r, 0);
    grid->addWidget(a, r, 1);
    if (aButton) grid->addWidget(aButton, r, 2);
    if (b) {
        grid->addWidget(new QLabel(between, grid->parentWidget()), r, 3);
        grid->addWidget(b, r, 4);
    }
    if (bButton) grid->addWidget(bButton, r, 5);
}

void FillWithBlank(QComboBox* combo, const QStringList& names)
{
    combo->clear();
    // The blank entry takes index 0, so names[0] is found at index 1. CoupleAuditBoxes relies on
    // this when it resets the auditor.
    combo->addItem(QString());
    combo->addItems(names);
    combo->setCurrentIndex(0);
}

QString ConditionAmount(const QString& typed)
{
    if (typed.trimmed().isEmpty()) return QString();
    const std::optional<Money> m = readAmount(plainNumberText(typed));
    // Text that cannot be read as an amount goes through trimmed, so it is not mistaken for an
    // empty box.
    return m ? FormatNum(*m, 4, false) : typed.trimmed();
}

void CoupleBoxes(QCheckBox* a, QCheckBox* b)
{
    // Only unticking acts, so the tick it causes in the other box does not bounce back. Nothing is
    // set when connecting: at least one box must be ticked beforehand for the rule to hold from
    // the start.
    QObject::connect(a, &QCheckBox::toggled, b, [b](bool on) {
        if (!on) b->setChecked(true);
    });
    QObject::connect(b, &QCheckBox::toggled, a, [a](bool on) {
        if (!on) a->setChecked(true);
    });
}

void CoupleAuditBoxes(QCheckBox* noCheck, QCheckBox* checked, QComboBox* auditor)
{
    CoupleBoxes(noCheck, checked);
    // This runs on a change only, so the list's enabled state must match the tick box when the
    // pair is coupled. Index -1 covers a list that has no entries yet.
    QObject::connect(checked, &QCheckBox::toggled, auditor, [auditor](bool on) {
        auditor->setEnabled(on);
        if (!on) auditor->setCurrentIndex(auditor->count() > 0 ? 0 : -1);
    });
}

bool HandToList(QDialog* filter, const QString& claim, const QString& listWindow, const QString& condition,
                const std::function<void(const QString&)>& opener)
{
    clsTask task;
    task.TaskEnd(claim);
    // The claim is taken before the filter is hidden, so a refusal leaves the dialog open with its
    // entries.
    if (!task.TaskBegin(claim)) return false;
    filter->hide();
    if (opener) {
        opener(condition);
        return true;
    }
    WindowRequest r;
    r.name = listWindow;
    r.members.insert(QStringLiteral("XmlCondition"), condition);
    r.claim = claim;
    OpenWindow(r);
    return true;
}

void SizeTabsToShownPage(QTabWidget* tabs)
{
    // The tab widget asks for its tallest page whatever the pages' policies;
    // its height is bounded to the shown page's instead.
    const auto follow = [tabs](int shown) {
        // The index is -1 when there are no tabs, and there is no page to measure.
        if (shown < 0) return;
        tabs->setMaximumHeight(QWIDGETSIZE_MAX);
        int tallest = 0;
        for (int i = 0; i < tabs->count(); ++i) tallest = qMax(tallest, tabs->widget(i)->sizeHint().height());
        // With pages 300 and 180 high and a hint of 340, the surround is 40, so showing the lower
        // page bounds the tabs to 220.
        const int around = tabs->sizeHint().height() - tallest;  // the tab bar and the frame
        tabs->setMaximumHeight(around + tabs->widget(shown)->sizeHint().height());
        QWidget* window = tabs->window();
        // Before the window is shown only the bound is set; there is no shown size to correct yet.
        if (!window->isVisible() || !window->layout()) return;
        // The layout has to take in the new bound first, or the window's size hint could still
        // reflect the previous page. The width is kept as the user left it.
        window->layout()->activate();
        window->resize(window->width(), window->sizeHint().height());
    };
    // Run once by hand, since currentChanged does not fire for the page already shown.
    follow(tabs->currentIndex());
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, follow);
}

}  // namespace arap
