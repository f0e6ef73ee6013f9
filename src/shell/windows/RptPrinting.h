#pragma once
// The report manager's windows print through the module's grid printing:
// the grid print control with the operator's stored format under the
// report's key, kept again whenever the user changes it.
#include "platform/print/PrintTable.h"

#include <QString>

class QWidget;

namespace arap {

// mode 0 prints, 1 previews, 2 outputs to a PDF or CSV file. The title's
// first line is printed as the title, each further line (the period and
// conditions) under it on every page.
void PrintReportTable(int mode, const print::PrintTable& table, const QString& title, const QString& key, QWidget* owner);

}  // namespace arap
