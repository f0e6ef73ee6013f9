// arapctl: administration of the module's databases from the command line.
#include "Commands.h"

#include "platform/suite/ProgramStart.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    arap::startProgram();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("arapctl"));
    return arapctl::run(QCoreApplication::arguments().mid(1));
}
