#pragma once
// Cancel closing ("取消结账"): the months with their closing state; 确定
// reopens the last closed month, 退出 leaves. The command's claim (system
// id + "0806") is held until the window unloads.
#include "shell/clsTask.h"

#include <QDialog>

class QPushButton;

namespace arap {

class MonthGrid;
class WindowRegistry;

class frmQXJZ : public QDialog {
    Q_OBJECT
public:
    explicit frmQXJZ(QWidget* parent = nullptr);

    void adoptClaim(const QString& claim) { m_claim = TaskClaim::adopt(claim); }
    void Start();
    void OkClick();
    void ExitClick() { reject(); }

    MonthGrid* SpGrid = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdExit = nullptr;

protected:
    void done(int r) override;

private:
    TaskClaim m_claim;
};

// Registers "frmQXJZ" (its claim in the request).
void RegisterCancelClosingWindow(WindowRegistry& registry);

}  // namespace arap
