#pragma once
// The contract payment alarm list ("合同付款报警"): the alarms a saved
// payment raised, one row per element "合同" of the alarm text, shown by
// the receipt and payment card after its save was committed.
#include <QDialog>

class QTreeWidget;

namespace arap {

class frmCMPayResult : public QDialog {
    Q_OBJECT
public:
    explicit frmCMPayResult(QWidget* parent = nullptr);

    // Adds one row per element "合同" of the text, in document order; a
    // text that is no XML adds none.
    bool AddData(const QString& sXml);

    QTreeWidget* list() const { return lsvResult; }

private:
    QTreeWidget* lsvResult = nullptr;
};

}  // namespace arap
