#pragma once
// The document-type chooser ("单据类别"): asks for the document name, type
// and direction of a new document and opens the matching empty card. In
// daily mode it fills its own name list and claims the card's function; in
// opening mode the caller fills the name list and no claim is taken. The
// cards open through the window registry by name with their members, so a
// card nobody has registered yet answers that it is not provided.
#include <QDialog>
#include <QString>
#include <QVariantMap>

class QComboBox;
class QPushButton;

namespace arap {

class WindowRegistry;

class frmTypeSel : public QDialog {
    Q_OBJECT
public:
    explicit frmTypeSel(QWidget* parent = nullptr);

    // True = opening mode, false = daily mode; set before Start().
    bool bFirst = false;

    // Window load: the daily name list, the directions, the first name and
    // the visual style. Opening-mode callers fill CboVouchName afterwards.
    void Start();
    // Confirm (cmdSure) and cancel (cmdCancel).
    void Confirm();

    // The card a type code opens and the members it is given; an empty
    // name for a code of no known kind.
    struct CardRequest {
        QString window;
        QVariantMap members;
    };
    static CardRequest CardFor(const QString& sysId, const QString& typeCode, bool positive, bool opening);

    QComboBox* CboVouchName = nullptr;
    QComboBox* CboVouchType = nullptr;
    QComboBox* CboDir = nullptr;
    QPushButton* cmdSure = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void nameChosen();
    void typeChosen();
    void setDirection(bool positive);
    bool isAr() const;

    QString m_sysId;
};

// The chooser's names of one side: invoices, other documents, advances and
// notes ("销售发票", "应收单", "预收款", "应收票据" on the receivables side).
QString InvoiceName(const QString& sysId);
QString DocumentName(const QString& sysId);
QString AdvanceName(const QString& sysId);
QString NoteName(const QString& sysId);

// Enters "frmTypeSel" into the registry: shown modally, in the mode of the
// request's member bFirst; in opening mode the member "names" (a string
// list) fills the name list.
void RegisterTypeChooser(WindowRegistry& registry);

}  // namespace arap
