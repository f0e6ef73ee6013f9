#pragma once
// Class look-ups: a partner, district or inventory class (or an inventory)
// given by its code or its name, turned into its name (flag 0) or its code
// (any other flag). The text is bound as typed, an apostrophe included.
// Where a text is one entry's code and another's name, the code match
// wins, then the lowest code. "" when nothing matches or the value is
// Null. Database failures pass to the caller.
#include <QString>

namespace arap {

class Db;
struct Session;

QString GetCusClass(Db& db, const QString& text, int flag);
QString GetVenClass(Db& db, const QString& text, int flag);
// The partner classes of the session's side: vendors on payables.
QString GetDwClass(const Session& s, const QString& text, int flag);
QString GetDistrictClass(Db& db, const QString& text, int flag);
QString GetInvClass(Db& db, const QString& text, int flag);
// An inventory by its code, name or additional code.
QString GetInvCodeName(Db& db, const QString& text, int flag);

}  // namespace arap
