#pragma once
// The suite's menu builder: the command tree of a side from the function
// list (UA_Auth), as far as the user's function rights reach.
//
// A command shows when the user holds a right on it, on a node above it or
// on a right below it (a supervisor sees everything); a group shows when a
// command below it shows. The document: <Menu SysID="AR"> with nested
// <node id name auth cmdline/>, groups and commands in the order of their
// ids.
#include <QDomDocument>
#include <QString>

namespace arap {

class Db;

QDomDocument BuildMenuXml(Db& sys, const QString& sysId, const QString& accId, const QString& userId);

}  // namespace arap
