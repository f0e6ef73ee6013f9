#pragma once
// Data-rights checks right after a partner or department is typed: a
// refusal is shown (64), the field emptied and the focus put back into it.
#include <QString>

class QLineEdit;

namespace arap {

// sysId: "AR" customers, "AP" vendors, empty the module's side; access "R"
// read, anything else write. True when allowed or the field is blank.
bool CheckDwAuth(QLineEdit* field, const QString& sysId, const QString& access);
bool CheckDeptAuth(QLineEdit* field, const QString& access);

}  // namespace arap
