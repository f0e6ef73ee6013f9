#pragma once
#include <QDialog>
#include <QString>

class QListWidget;

namespace arap {

// "联查对话框": a list of lines; a click on one hides the window with that
// line chosen, closing it chooses nothing.
class FrmMsg : public QDialog {
    Q_OBJECT
public:
    explicit FrmMsg(QWidget* parent = nullptr);
    QListWidget* List1 = nullptr;
    const QString& chosen() const { return m_chosen; }

private:
    QString m_chosen;
};

}  // namespace arap
