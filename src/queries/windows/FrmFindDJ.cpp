/*
 * Serves the receivable and the payable side with one dialog: onAp() picks the caption and the
 * codes given to startCommon(). Start() prepares the controls, conditions() turns them into
 * DocumentConditions, and OkClick() runs the checks, adds the data rights and hands the finished
 * condition to the list. The first check that fails ends OkClick() before anything is handed over.
 */
#include "queries/windows/FrmFindDJ.h"

#include "platform/suite/PubSvc.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace arap {

FrmFindDJ::FrmFindDJ(QWidget* parent) : HeadQueryDialog(QStringLiteral("ComdQR"), QStringLiteral("ComdQX"), parent)
{
    setObjectName(QStringLiteral("FrmFindDJ"));
    // The tick rules: one of each pair always ticked; the auditor only
    // while "已 审 核" is.
    connect(ChkWshh, &QCheckBox::clicked, this, [this] { ChkShH->setChecked(!ChkWshh->isChecked()); });
    // Both boxes of this pair may be ticked together; unticking this one ticks ChkWshh, so the
    // pair is not left empty. setChecked() does not emit clicked, so the handlers do not set each
    // other off.
    connect(ChkShH, &QCheckBox::clicked, this, [this] {
        if (!ChkShH->isChecked()) ChkWshh->setChecked(true);
    });
    connect(chkNoCheck, &QCheckBox::clicked, this, [this] {
        if (chkNoCheck->isChecked()) return;
        chkChecked->setChecked(true);
        EdtSHR->setCurrentIndex(-1);
        EdtSHR->setEnabled(true);
    });
    connect(chkChecked, &QCheckBox::clicked, this, [this] {
        if (!chkChecked->isChecked()) chkNoCheck->setChecked(true);
        EdtSHR->setEnabled(chkChecked->isChecked());
    });
}

void FrmFindDJ::Start()
{
    const bool ap = onAp();
    setWindowTitle(ap ? QStringLiteral("应付单查询") : QStringLiteral("应收单查询"));
    startCommon(ap ? 99300011 : 99350011, QStringLiteral("2"), ap ? QStringLiteral("P") : QStringLiteral("R"), {});
    EdtSHR->setCurrentIndex(-1);
    EdtSHR->setEnabled(chkChecked->isChecked());
    m_chain = {Combtype, CombExch, EdtDj1, EdtDj2, EdtJe1, EdtJe2, EdtYe1, EdtYe2, edtDate1, edtDate2, edtDw,
               EdtFK,    EdtBM,    EdtYWY, EdtCZY, EdtSHR};
    for (int n = 1; n <= 16; ++n) m_chain << EdtHead[n];
    m_chain << ChkShH;
}

DocumentConditions FrmFindDJ::conditions() const
{
    DocumentConditions c;
    readCommon(c);
    c.payCode = EdtFK->text().trimmed();
    // Index 0 counts as no choice, just like -1, and a disabled box adds no condition whatever it
    // shows.
    if (EdtSHR->isEnabled() && EdtSHR->currentIndex() > 0) c.auditor = EdtSHR->currentText().trimmed();
    return c;
}

void FrmFindDJ::OkClick()
{
    // 1. – 2. the codes, in their order; the dates and amounts once more.
    for (QLineEdit* box : {edtDw, EdtBM, EdtYWY, EdtFK})
        if (!checkCode(box)) return;
    for (QLineEdit* box : {edtDate1, edtDate2, EdtJe1, EdtJe2, EdtYe1, EdtYe2, EdtHead[4], EdtHead[5], EdtHead[6], EdtHead[7],
                           EdtHead[15], EdtHead[16]})
        if (!checkOnLeaving(box, nullptr)) return;
    // 3. the voucher pair.
    if ((combPzType->currentIndex() > 0 && !combPzType->currentText().trimmed().isEmpty()) != !EdtPZ1->text().trimmed().isEmpty()) {
        // Reached when just one of the two is given: a type at index 2 with an empty number makes
        // true != false and is refused, while both or neither pass.
        refuse(combPzType, QStringLiteral("凭证号和凭证类别字必须同时选择！"), mb::Information);
        return;
    }
    // 4. the data rights.
    DocumentConditions c = conditions();
    if (hasGlobals() && globals().gPubSvc)
        Guarded(windowTitle(), [&] { c.rights = globals().gPubSvc->AuthCondition(QStringLiteral("cAuthID"), QStringLiteral("cDeptCode")); });
    // 5. – 7.
    handToList(int(QueryKind::Documents), documentQueryCondition(c, sideOf(m_sysId)));
}

}  // namespace arap
