#pragma once
// The bill-format component: the numbering format of a document type (or
// of a number kind such as "RR"), handed to the card control as a text.
// The format is one element "单据编号" whose attributes say which head field
// holds the number, whether it may be typed ("允许手工修改"), whether a
// duplicate is drawn afresh ("重号自动重取"), and its prefix and serial
// length, so the rule-flag helpers of the cards read it as they read a
// bill-number rule document.
#include <QString>

namespace arap {

class Db;

class clsBillComponent {
public:
    // Reads the numbering rule of the type; false (and the format of a
    // type without a rule) when it cannot be read.
    bool InitBill(Db& conn, const QString& vouchType);
    QString GetBillFormat() const { return m_format; }

    // The head field that holds the number of a document type.
    static QString NumberField(const QString& vouchType);

private:
    QString m_format;
};

}  // namespace arap
