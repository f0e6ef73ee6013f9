#pragma once
// Code-remark items of voucher lines: a fixed list of columns, in the
// general ledger's code-remark table, in the voucher interface table and in
// the work tables copied from it. Only these names ever become a column
// name in a statement; a definition naming anything else is passed over.
#include <QString>
#include <QStringList>
#include <vector>

namespace arap {

class Db;

// cCodeRemark01 ... cCodeRemark10.
const QStringList& CodeRemarkColumns();
// The column of the list the name stands for (case ignored, blanks around
// dropped); empty when the list has none.
QString CodeRemarkColumn(const QString& name);

// A code-remark field in use ('CodeRemark' rows of AutoSetFieldInf with
// isDefined 0).
struct CodeRemarkField {
    QString column;  // as the fixed list spells it
    QString caption;
    QString defaultValue;
    QString archive;
    QString archiveField;
};

// The fields in use in definition order (AutoID); a row whose column is not
// in the list, or repeats one already taken, is left out.
std::vector<CodeRemarkField> CodeRemarkFields(Db& db);

}  // namespace arap
