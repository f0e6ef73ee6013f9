#pragma once
// Data-rights checks of a partner or department typed into a field: the
// engine half (the windows clear the field and refocus it, see
// windows/FieldGuards.h). Rights are checked only when the account set's
// option for the archive is on (CustAuthCtrl, VendAuthCtrl, DeptAuthCtrl).
#include <QString>
#include <memory>

namespace arap {

class RightsSvc;

struct AuthAnswer {
    bool allowed = true;
    QString code;     // of the partner or department typed, "" when unknown
    QString name;
    QString message;  // the refusal to show (64)
};

// The partner in the text on the side of sysId (empty: the module's):
// customers on "AR", vendors on "AP"; access "R" reads, anything else writes.
AuthAnswer CheckDwAuthText(const QString& text, const QString& sysId, const QString& access);
// The department in the text.
AuthAnswer CheckDeptAuthText(const QString& text, const QString& access);

// The rights service for one check, made from the session's login; throws
// when no one is logged in.
std::unique_ptr<RightsSvc> NewRightsSvc();

}  // namespace arap
