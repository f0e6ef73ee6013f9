#pragma once
// The command-link object (one per session): the command line of the
// command being dispatched. A linked call from another module of the suite
// carries "FromFunction=<id>" and "VouchNo=<number>" among its
// TAB-separated fields, e.g. "FromFunction=SAM030401\tVouchNo=0000012".
#include <QString>

namespace arap {

class CmdLink {
public:
    // The facade hands over each command's line; windows clear it with "".
    void SetCmdLine(const QString& cmdLine) { m_cmdLine = cmdLine; }
    QString CmdLine() const { return m_cmdLine; }
    // A linked call is pending: the line names its calling function.
    bool IsLinked() const { return !FromFunction().isEmpty(); }
    QString FromFunction() const { return field(QStringLiteral("FromFunction")); }
    QString VouchNo() const { return field(QStringLiteral("VouchNo")); }

private:
    QString field(const QString& key) const;
    QString m_cmdLine;
};

}  // namespace arap
